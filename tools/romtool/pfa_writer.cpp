// .pfa packer: `romtool pfa OUT.pfa [-raw|-deflate|-gzip] FILE...` (the mode applies
// to the files after it). `build` packs each folder data/pfa/<name>/ into
// rom/<name>.pfa, gzip for members over 64 bytes.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include "base/filearc.h"
#include "romtool.h"
#include "romtool_io.h"

namespace fs = std::filesystem;

// Stops with 1 at the first read, pack or write failure; archives written for earlier folders stay
// in rom.
int pfa_build(const fs::path& data, const fs::path& rom) {
    const fs::path src = data / "pfa";
    // A data tree without a pfa folder counts as success with nothing to pack.
    if (!fs::is_directory(src)) return 0;
    for (const auto& dir : fs::directory_iterator(src)) {
        if (!dir.is_directory()) continue;
        std::vector<PfaMember> members;
        for (const auto& f : fs::directory_iterator(dir.path())) {
            // Only files directly in the folder become members; nested folders are skipped.
            if (!f.is_regular_file()) continue;
            std::vector<uint8_t> bytes;
            if (!romtool_read(f.path(), bytes)) return 1;
            // A 64-byte file is stored raw, a 65-byte one gzipped.
            members.push_back(pfa_member(f.path().filename().string(), bytes, bytes.size() > 64 ? PFA_GZIP : PFA_RAW));
        }
        std::vector<uint8_t> out = pfa_write(members);
        // The suffix is appended, not swapped in, so a folder a.b gives a.b.pfa.
        if (out.empty() || !romtool_write(rom / (dir.path().filename().string() + ".pfa"), out)) return 1;
    }
    return 0;
}

int pfa_run(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: romtool pfa OUT.pfa [-raw|-deflate|-gzip] FILE...\n");
        return 2;
    }
    // Files named before any mode flag are gzipped whatever their size.
    PfaStorage how = PFA_GZIP;
    std::vector<PfaMember> members;
    for (int i = 2; i < argc; ++i) {
        if (!std::strcmp(argv[i], "-raw")) { how = PFA_RAW; continue; }
        if (!std::strcmp(argv[i], "-deflate")) { how = PFA_DEFLATE; continue; }
        if (!std::strcmp(argv[i], "-gzip")) { how = PFA_GZIP; continue; }
        std::vector<uint8_t> bytes;
        if (!romtool_read(argv[i], bytes)) return 1;
        // Only the last path component is kept, so x/a.bin and y/a.bin both become a.bin and
        // clash.
        members.push_back(pfa_member(fs::path(argv[i]).filename().string(), bytes, how));
    }
    std::vector<uint8_t> out = pfa_write(members);
    // An empty result means failure, so nothing is written to OUT.pfa.
    if (out.empty()) {
        std::fprintf(stderr, "romtool pfa: duplicate member names\n");
        return 1;
    }
    return romtool_write(argv[1], out) ? 0 : 1;
}
