// Item writer: `build` writes rom/item.bin, the 160 item definitions and the 35
// behaviour kinds: every definition with its arms id and kind, the rows the game fixes
// as they stand, one sphere each, and the demo box scene object (oso_test, description
// 0) as every item's model.
#include <cstdio>

#include "field/item_table.h"
#include "romtool.h"
#include "romtool_io.h"

namespace fs = std::filesystem;

namespace {

constexpr uint32_t kDemoBoxModel = 2u << 20;  // rom/oso/oso_test.bin, description 0

int write_items(const fs::path& rom) {
    return romtool_write(rom / "item.bin", item_table_write(item_table_demo(kDemoBoxModel))) ? 0 : 1;
}

}  // namespace

int item_build(const fs::path&, const fs::path& rom) { return write_items(rom); }

int item_run(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: romtool item OUT_ROM_DIR\n");
        return 2;
    }
    return write_items(argv[1]);
}
