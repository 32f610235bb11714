// Nickname table writer: data/nickname/parts.txt (lines "entry<TAB>weight<TAB>text",
// "#" comments) -> rom/nickname.bin. `romtool nickname OUT IN` does the same by hand.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "netservice/nickname.h"
#include "romtool.h"
#include "romtool_io.h"

namespace fs = std::filesystem;

namespace {

// Entries live in two tables of 1024 slots, and slots no line fills keep a null text and weight 0.
// A line that cannot be placed is skipped, not reported.
int write_table(const fs::path& in_path, const fs::path& out) {
    std::ifstream in(in_path);
    if (!in) return 1;
    // Sized once and never grown, because entries keeps raw c_str() pointers into these strings
    // until the table is written.
    std::vector<std::string> texts(1024);
    std::vector<NicknameFileEntry> entries(1024, NicknameFileEntry{nullptr, 0});
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        // For "12<TAB>3<TAB>abc", t1 is 2 and t2 is 4: strtol stops at the first tab, atoi at the
        // second.
        const size_t t1 = line.find('\t'), t2 = line.find('\t', t1 == std::string::npos ? 0 : t1 + 1);
        if (t1 == std::string::npos || t2 == std::string::npos) continue;
        const long entry = std::strtol(line.c_str(), nullptr, 10);
        if (entry < 0 || entry >= 1024) continue;
        texts[size_t(entry)] = line.substr(t2 + 1);
        // Taken after the text is stored, so a repeated entry number replaces both pointer and
        // weight.
        entries[size_t(entry)] = {texts[size_t(entry)].c_str(), uint8_t(std::atoi(line.c_str() + t1 + 1))};
    }
    return romtool_write(out, nickname_table_write(entries)) ? 0 : 1;
}

}  // namespace

int nickname_build(const fs::path& data, const fs::path& rom) {
    const fs::path src = data / "nickname" / "parts.txt";
    if (!fs::exists(src)) return 0;
    return write_table(src, rom / "nickname.bin");
}

int nickname_run(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: romtool nickname OUT IN\n");
        return 2;
    }
    // The command line names the output first, write_table the input.
    return write_table(argv[2], argv[1]);
}
