// Customise writer: `build` writes rom/cstm_item.bin, our demo item table (sparse item
// rows of every kind, credit lines, the unlock list, condition rows and two boxes).
#include <cstdio>

#include "customize/cstm_table.h"
#include "romtool.h"
#include "romtool_io.h"

namespace fs = std::filesystem;

namespace {
int write_table(const fs::path& rom) {
    return romtool_write(rom / "cstm_item.bin", cstm_table_write(cstm_table_demo())) ? 0 : 1;
}
}  // namespace

int cstm_build(const fs::path&, const fs::path& rom) { return write_table(rom); }

int cstm_run(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: romtool cstm OUT_ROM_DIR\n");
        return 2;
    }
    return write_table(argv[1]);
}
