// Fuzz target: scene-object files. An accepted file's node links are followed the way an
// instance's build follows them (every index lies inside the description's node array),
// then a few instances are built, played, stepped through the kind-1 sequence and
// measured.
#include <cstdint>
#include <string>

#include "base/mtxstack.h"
#include "model/scnobj.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    OsoFile f;
    std::string err;
    if (!oso_parse_file(data, size, f, err)) return 0;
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
    static const bool ready = [] {
        mtx_init();
        oso_pool_init();
        return true;
    }();
    (void)ready;
    oso_reset_all();
    if (!oso_install_file(2, data, size)) return 0;
    for (size_t i = 0; i < f.descs.size() && i < 4; ++i) {
        const OsoHandle h = oso_create(2u << 20 | uint32_t(i) << 8, nullptr, nullptr);
        if (!h) continue;
        const OsoDescription& d = f.descs[i];
        if (!d.entries.empty() && !d.entries[0].motions.empty())
            oso_play_motion(d.entries[0].motions[0].name.c_str(), h, 1.0f);
        oso_set_blend_time(h, 3);
        oso_pause_motion(h);
        for (int k = 0; k < 8; ++k) oso_update_instance(oso_get_instance(h), 1.0f);
        float s[4];
        oso_get_bounds(s, h);
        oso_eval_node_bounds(1, h, true);
    }
    oso_reset_all();
    return 0;
}
