// Fuzz target: scene-object files. An accepted file's node links are followed the way an
// instance's build follows them: every index lies inside the description's node array.
#include <cstdint>
#include <string>

#include "model/scnobj.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    OsoFile f;
    std::string err;
    if (!oso_parse_file(data, size, {}, f, err)) return 0;
    volatile size_t sink = 0;
    for (const OsoDescription& d : f.descs) {
        if (d.nodes.size() > d.total_nodes) __builtin_trap();
        for (const OsoEntry& e : d.entries)
            if (e.root >= 0) sink = sink + d.nodes.at(size_t(e.root)).name.size();
        for (const OsoFileNode& n : d.nodes) {
            if (n.child >= 0) sink = sink + d.nodes.at(size_t(n.child)).flags;
            if (n.sibling >= 0) sink = sink + d.nodes.at(size_t(n.sibling)).flags;
            if (n.parent >= 0) sink = sink + d.nodes.at(size_t(n.parent)).flags;
            for (const OsoChannel& c : n.channels) sink = sink + c.keys.size();
        }
    }
    return 0;
}
