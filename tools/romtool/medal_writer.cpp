// Medal and happening writer: `build` writes rom/medal.bin, the medal condition table
// (our own icons, order and text ids with the conditions' thresholds, ended by a row
// whose index word is -1), and rom/happening.bin, the demo stage's happening drop points.
#include <cstdio>

#include "field/happening.h"
#include "score/medal.h"
#include "romtool.h"
#include "romtool_io.h"

namespace fs = std::filesystem;

namespace {

int write_medal(const fs::path& rom) {
    if (!romtool_write(rom / "medal.bin", medal_table_write(medal_default_table()))) return 1;
    return romtool_write(rom / "happening.bin", happening_points_write(happening_points_demo())) ? 0 : 1;
}

}  // namespace

int medal_build(const fs::path&, const fs::path& rom) { return write_medal(rom); }

int medal_run(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: romtool medal OUT_ROM_DIR\n");
        return 2;
    }
    return write_medal(argv[1]);
}
