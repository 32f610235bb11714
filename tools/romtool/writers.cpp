// The table of romtool's writers.
#include <cstdio>
#include <fstream>

#include "romtool.h"

namespace {
// Marks the data set with where it came from, so a reader can tell demo data.
int build_readme(const std::filesystem::path&, const std::filesystem::path& rom) {
    std::ofstream out(rom / "README.txt");
    out << "Demo data set written by romtool from data/. No original game data.\n";
    return out ? 0 : 1;
}

const RomWriter kWriters[] = {
    {"readme", "writes rom/README.txt", build_readme, nullptr},
    {nullptr, nullptr, nullptr, nullptr},
};
}  // namespace

const RomWriter* romtool_writers() { return kWriters; }
