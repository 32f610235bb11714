// Control-point writer: `build` writes rom/ctpt.bin, the demo stage's control-point
// definitions (two cores, points A..C with sub-zones, one repair pod), its two plants and
// two recon facilities, its Aether placements (three crystals, two sprinklers, a gate), and
// rom/oso/oso_cmn.bin, the points', cores', rings' and capture
// burst's box models.
#include <cstdio>

#include "objective/ctpt_art.h"
#include "objective/ctpt_data.h"
#include "romtool.h"
#include "romtool_io.h"

namespace fs = std::filesystem;

namespace {
int write_ctpt(const fs::path& rom) {
    if (!romtool_write(rom / "ctpt.bin", ctpt_data_write(ctpt_data_demo()))) return 1;
    return romtool_write(rom / "oso" / "oso_cmn.bin", ctpt_demo_models()) ? 0 : 1;
}
}  // namespace

int ctpt_build(const fs::path&, const fs::path& rom) { return write_ctpt(rom); }

int ctpt_run(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: romtool ctpt OUT_ROM_DIR\n");
        return 2;
    }
    return write_ctpt(argv[1]);
}
