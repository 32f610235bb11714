// Demo texture set: rom/texture/demo.txs (a checker with mips, a DXT1 tile, a cube map),
// and demo_gz.txs with each texture stored as one gzip member.
// `romtool texset OUT [gz]` writes the same set by hand.
#include <cstdio>
#include <cstring>

#include "render/texset_write.h"
#include "romtool.h"
#include "romtool_io.h"

namespace fs = std::filesystem;

int texset_build(const fs::path&, const fs::path& rom) {
    const auto set = texset_demo();
    const bool ok = romtool_write(rom / "texture" / "demo.txs", texset_write(set, false)) &&
                    romtool_write(rom / "texture" / "demo_gz.txs", texset_write(set, true));
    return ok ? 0 : 1;
}

int texset_run(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: romtool texset OUT [gz]\n");
        return 2;
    }
    const bool gz = argc == 3 && std::strcmp(argv[2], "gz") == 0;
    return romtool_write(argv[1], texset_write(texset_demo(), gz)) ? 0 : 1;
}
