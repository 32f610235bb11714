// String table writer: data/strtbl/table<N>.txt (N = 1..8, one string per line,
// UTF-8 as stored; table 5 defaults to the demo item table's display names, table 6 to the
// message table's texts) -> rom/string.bin. `romtool strtbl OUT DIR` does the same by hand.
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "customize/robot_assembly.h"
#include "core/strtbl.h"
#include "customize/cstm_table.h"
#include "hud/msg_db.h"
#include "model/emblem.h"
#include "romtool.h"
#include "romtool_io.h"

namespace fs = std::filesystem;

namespace {

// Weapon names by arms id from the arms source (the id, fourteen numbers, the name).
std::map<uint32_t, std::string> arms_names(const fs::path& txt) {
    std::map<uint32_t, std::string> names;
    std::ifstream in(txt);
    std::string line;
    while (in && std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream s(line);
        uint32_t id = 0;
        std::string field;
        if (!(s >> id)) continue;
        for (int i = 0; i < 14 && s >> field; ++i) {}
        if (s >> field) names[id] = field;
    }
    return names;
}

// The display names of the demo item table's rows by their text ids (table 5, item id - 1):
// every row the demo set offers has one, since the result pages and the event prizes show
// an item by this name. Robot parts as the parts data names them, weapons as the arms source
// does, emblems as their definitions are named; the other kinds by kind and number.
std::vector<std::string> item_names(const fs::path& arms_txt) {
    static const char* const kClasses[4] = {"強襲兵装", "重火力兵装", "狙撃兵装", "支援兵装"};
    static const char* const kAvatar[6] = {"ベース", "ヘア", "フェイス", "ボディ", "デコ", "アクセサリ"};
    const std::map<uint32_t, std::string> arms = arms_names(arms_txt);
    const CustomTableImage t = cstm_table_demo();
    const std::vector<std::string> emblems = emblem_demo_names();
    std::vector<std::string> names;
    for (const CustomItem& it : t.items) {
        if ((it.text_id >> 24) != 5 || it.id < 1 || it.id > CSTM_ID_MAX) continue;
        const size_t at = it.text_id & 0xFFFFFF;
        if (names.size() <= at) names.resize(at + 1);
        char n[64] = "";
        const unsigned v = unsigned(it.kind_value);
        switch (it.kind_word & CSTM_KIND_MASK) {
        case CSTM_KIND_PART:
            names[at] = robot_assembly_demo_part_name(int(it.kind_value & 0x1FFF), int(it.kind_value >> 13));
            break;
        case CSTM_KIND_CLASS: names[at] = v < 4 ? kClasses[v] : "兵装"; break;
        case CSTM_KIND_EQUIP: std::snprintf(n, sizeof n, "装備スロット%u", v + 1); break;
        case CSTM_KIND_ARMS: {
            const auto a = arms.find(it.kind_value);
            if (a != arms.end()) names[at] = a->second;
            else std::snprintf(n, sizeof n, "武装%03u", v);
            break;
        }
        case CSTM_KIND_COLOUR: std::snprintf(n, sizeof n, "カラー%03u", v); break;
        case CSTM_KIND_VOICE: std::snprintf(n, sizeof n, "ボイス%02u", v + 1); break;
        case CSTM_KIND_CHIP: std::snprintf(n, sizeof n, "チップ%03u", v); break;
        case CSTM_KIND_EMBLEM:  // as its definition is named
            if (v < emblems.size()) names[at] = emblems[v];
            break;
        case CSTM_KIND_NAME: std::snprintf(n, sizeof n, "称号ワード%04u", v); break;
        case CSTM_KIND_AVATAR: std::snprintf(n, sizeof n, "%s%02u", kAvatar[(it.own_index & 0x7FF) % 6], v); break;
        default: std::snprintf(n, sizeof n, "アイテム%05u", unsigned(it.id)); break;
        }
        if (n[0]) names[at] = n;
    }
    // The boxes' names at their text ids, rows the demo items leave free (a box by what it
    // holds: materials, or items drawn from a pool of colours, emblems or character items).
    for (const CstmBox& b : t.boxes) {
        if ((b.text_id >> 24) != 5) continue;
        const size_t at = b.text_id & 0xFFFFFF;
        if (names.size() <= at) names.resize(at + 1);
        names[at] = b.value >= 1 && b.value <= 4 ? "素材ボックス" : b.value == 5 ? "カラーボックス" : b.value == 6 ? "エンブレムボックス" : "アバターボックス";
    }
    return names;
}

int write_tables(const fs::path& dir, const fs::path& out) {
    const fs::path arms_txt = dir / ".." / "arms" / "arms.txt";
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
    if (tables[5].empty()) tables[5] = item_names(arms_txt);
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
