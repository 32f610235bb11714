// String table writer: data/strtbl/table<N>.txt (N = 1..8, one string per line,
// UTF-8 as stored; table 5 defaults to the demo item table's display names, table 6 to the
// message table's texts) -> rom/string.bin. `romtool strtbl OUT DIR` does the same by hand.
#include <cstdio>
#include <fstream>
#include <string>

#include "attract/robot_assembly.h"
#include "core/strtbl.h"
#include "customize/cstm_table.h"
#include "hud/msg_db.h"
#include "romtool.h"
#include "romtool_io.h"

namespace fs = std::filesystem;

namespace {

// The display names of the demo item table's rows by their text ids (table 5, item id - 1):
// the robot parts as the parts data names them, the classes, colours and voice packs; the
// other kinds' names come from their own tables (arms, chips, emblems, avatar parts).
std::vector<std::string> item_names() {
    static const char* const kClasses[4] = {"強襲兵装", "重火力兵装", "狙撃兵装", "支援兵装"};
    const CustomTableImage t = cstm_table_demo();
    std::vector<std::string> names;
    for (const CustomItem& it : t.items) {
        if ((it.text_id >> 24) != 5 || it.id < 1 || it.id > CSTM_ID_MAX) continue;
        const size_t at = it.text_id & 0xFFFFFF;
        if (names.size() <= at) names.resize(at + 1);
        char n[32] = "";
        switch (it.kind_word & CSTM_KIND_MASK) {
        case CSTM_KIND_PART:
            names[at] = robot_assembly_demo_part_name(int(it.kind_value & 0x1FFF), int(it.kind_value >> 13));
            break;
        case CSTM_KIND_CLASS: names[at] = it.kind_value < 4 ? kClasses[it.kind_value] : ""; break;
        case CSTM_KIND_COLOUR:
            std::snprintf(n, sizeof n, "カラー%03u", unsigned(it.kind_value));
            names[at] = n;
            break;
        case CSTM_KIND_VOICE:
            std::snprintf(n, sizeof n, "ボイス%02u", unsigned(it.kind_value + 1));
            names[at] = n;
            break;
        default: break;
        }
    }
    return names;
}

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
    // Table 6, the battle message texts, comes from the message table itself, and table 5,
    // the items' names, from the demo item table, unless the data folder gives its own.
    if (tables[6].empty()) tables[6] = msgdb_demo_texts();
    if (tables[5].empty()) tables[5] = item_names();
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
