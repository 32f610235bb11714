// Name dictionary writer: `romtool dbhd OUT LAYOUT LIST.txt`, LAYOUT one of hashed1,
// hashed2, bucketed, wrapped; LIST holds "name value" lines. `build` turns every
// data/dbhd/<path>.txt into rom/<path>.bin; its first line may be "# layout: LAYOUT"
// (default hashed2).
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "base/dbhd.h"
#include "romtool.h"
#include "romtool_io.h"

namespace fs = std::filesystem;

namespace {

// Appends to entries and overwrites layout only when the list names one, so the caller's value
// serves as the default. False means the file could not be opened; an empty list still succeeds.
bool read_list(const fs::path& p, DbhdEntries& entries, std::string& layout) {
    std::ifstream in(p);
    if (!in) return false;
    std::string line;
    while (std::getline(in, line)) {
        // Must come before the '#' test below, which would drop this line as a comment. It matches
        // on any line, and the last one wins.
        if (line.rfind("# layout:", 0) == 0) {
            std::istringstream(line.substr(9)) >> layout;
            continue;
        }
        if (line.empty() || line[0] == '#') continue;
        std::istringstream ls(line);
        std::string name;
        long value;
        // A line that lacks a name followed by a decimal number adds no entry and raises no error.
        if (ls >> name >> value) entries.emplace_back(name, int32_t(value));
    }
    return true;
}

// An empty result stands for an unknown layout name; both callers turn it into exit code 1.
std::vector<uint8_t> encode(const DbhdEntries& e, const std::string& layout) {
    if (layout == "hashed1") return dbhd_write_hashed(e, 1);
    if (layout == "hashed2") return dbhd_write_hashed(e, 2);
    if (layout == "bucketed") return dbhd_write_bucketed(e, false);
    if (layout == "wrapped") return dbhd_write_bucketed(e, true);
    return {};
}

}  // namespace

int dbhd_build(const fs::path& data, const fs::path& rom) {
    const fs::path src = data / "dbhd";
    // Having no dictionaries is not an error, so the build goes on.
    if (!fs::is_directory(src)) return 0;
    for (const auto& f : fs::recursive_directory_iterator(src)) {
        if (!f.is_regular_file() || f.path().extension() != ".txt") continue;
        DbhdEntries entries;
        std::string layout = "hashed2";
        if (!read_list(f.path(), entries, layout)) return 1;
        std::vector<uint8_t> out = encode(entries, layout);
        // Subfolders are kept: data/dbhd/a/b.txt becomes rom/a/b.bin.
        fs::path rel = fs::relative(f.path(), src).replace_extension(".bin");
        if (out.empty() || !romtool_write(rom / rel, out)) return 1;
    }
    return 0;
}

int dbhd_run(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: romtool dbhd OUT hashed1|hashed2|bucketed|wrapped LIST.txt\n");
        return 2;
    }
    DbhdEntries entries;
    std::string layout = argv[2];
    if (!read_list(argv[3], entries, layout)) return 1;
    // The command line's layout wins over a "# layout:" line that read_list may have stored.
    layout = argv[2];
    std::vector<uint8_t> out = encode(entries, layout);
    if (out.empty()) {
        std::fprintf(stderr, "romtool dbhd: unknown layout %s\n", argv[2]);
        return 1;
    }
    return romtool_write(argv[1], out) ? 0 : 1;
}
