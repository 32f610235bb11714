// romtool: builds the demo data set (rom/) from the human-editable sources in data/.
// Each data format the game reads gets a writer here; `romtool build SRC DST`
// runs every writer over its part of SRC.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "romtool.h"

namespace fs = std::filesystem;

static int usage() {
    std::fprintf(stderr,
                 "usage: romtool build <data-dir> <rom-dir>\n"
                 "       romtool <writer> [args...]   (romtool list shows the writers)\n");
    return 2;
}

int main(int argc, char** argv) {
    if (argc < 2) return usage();
    std::string verb = argv[1];
    if (verb == "list") {
        for (const RomWriter* w = romtool_writers(); w && w->name; ++w) std::printf("%-12s %s\n", w->name, w->help);
        return 0;
    }
    if (verb == "build") {
        if (argc != 4) return usage();
        fs::path src = argv[2], dst = argv[3];
        std::error_code ec;
        fs::create_directories(dst, ec);
        if (ec) {
            std::fprintf(stderr, "romtool: cannot create %s: %s\n", dst.c_str(), ec.message().c_str());
            return 1;
        }
        int failures = 0, built = 0;
        for (const RomWriter* w = romtool_writers(); w && w->name; ++w) {
            if (!w->build) continue;
            if (w->build(src, dst) != 0) {
                std::fprintf(stderr, "romtool: writer %s failed\n", w->name);
                ++failures;
            } else {
                ++built;
            }
        }
        std::printf("romtool: %d writers ran into %s\n", built, dst.c_str());
        return failures ? 1 : 0;
    }
    for (const RomWriter* w = romtool_writers(); w && w->name; ++w)
        if (verb == w->name && w->run) return w->run(argc - 1, argv + 1);
    return usage();
}
