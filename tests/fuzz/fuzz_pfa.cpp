// Fuzz target: .pfa archives. The bytes become an archive file that is opened and
// whose members are all read; every member stream is also decoded in memory.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "base/filearc.h"
#include "base/heap.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = "/tmp/qvd_fuzz_pfa_" + std::to_string(getpid()) + ".pfa";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);

    arc_manager_create();
    if (open_archive(path.c_str())) {
        FileArc* a = arc_get(path.c_str(), false);
        const uint32_t n = arc_entry_count(a);
        for (uint32_t i = 0; i < n && i < 32; ++i) {
            const char* name = nullptr;
            uint32_t off = 0, msize = 0, stored = 0;
            if (!arc_entry(a, int32_t(i), &name, &off, &msize, &stored)) continue;
            arc_find_entry(a, name);
            FileArcRead* r = nullptr;
            if (open_archive_member(path.c_str(), &r, name)) {
                uint8_t* d = read_archive_member(r);
                if (d && r->size) {
                    volatile uint8_t sink = d[0] ^ d[r->size - 1];
                    (void)sink;
                }
                close_archive_member(&r);
            }
            if (off < size && msize <= (1u << 20)) {
                std::vector<uint8_t> out(msize ? msize : 1);
                uint32_t in = uint32_t(size - off) < stored ? uint32_t(size - off) : stored;
                arc_member_inflate(in, data + off, out.data(), msize, nullptr);
            }
        }
    }
    arc_manager_free();
    fs_flush_pending(fs_state());
    return 0;
}
