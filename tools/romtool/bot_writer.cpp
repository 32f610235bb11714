// Bot data writer: rom/bot/bot_data.bin from our own demo action scripts and tables
// (bot/script/bot_demo.cpp).
#include <cstdio>

#include "bot/script/bot_data.h"
#include "bot/script/bot_demo.h"
#include "romtool.h"
#include "romtool_io.h"

namespace fs = std::filesystem;

int bot_build(const fs::path&, const fs::path& rom) {
    return romtool_write(rom / "bot" / "bot_data.bin", bot_data_write(bot_data_demo())) ? 0 : 1;
}

int bot_run(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: romtool bot FILE\n");
        return 2;
    }
    return romtool_write(argv[1], bot_data_write(bot_data_demo())) ? 0 : 1;
}
