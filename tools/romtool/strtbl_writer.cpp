// String table writer: data/strtbl/table<N>.txt (N = 1..8, one string per line,
// UTF-8 as stored; table 6 defaults to the message table's texts) -> rom/string.bin. `romtool strtbl OUT DIR` does the same by hand.
#include <cstdio>
#include <fstream>
#include <string>

#include "core/strtbl.h"
#include "hud/msg_db.h"
#include "romtool.h"
#include "romtool_io.h"

namespace fs = std::filesystem;

namespace {

int write_tables(const fs::path& dir, const fs::path& out) {
    std::vector<std::vector<std::string>> tables(9);
    for (int t = 1; t <= 8; ++t) {
        std::ifstream in(dir / ("table" + std::to_string(t) + ".txt"));
        std::string line;
        while (in && std::getline(in, line)) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            tables[size_t(t)].push_back(line);
        }
    }
    // Table 6, the battle message texts, comes from the message table itself unless the
    // data folder gives its own.
    if (tables[6].empty()) tables[6] = msgdb_demo_texts();
    return romtool_write(out, strtbl_write(tables)) ? 0 : 1;
}

}  // namespace

int strtbl_build(const fs::path& data, const fs::path& rom) {
    const fs::path src = data / "strtbl";
    if (!fs::is_directory(src)) return 0;
    return write_tables(src, rom / "string.bin");
}

int strtbl_run(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: romtool strtbl OUT DIR\n");
        return 2;
    }
    return write_tables(argv[2], argv[1]);
}
