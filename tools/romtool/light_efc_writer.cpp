// Light-effect writer: `build` reads data/light_efc/light_efc.txt (one definition per
// id, level and variant) and writes rom/light_efc.bin.
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "romtool.h"
#include "romtool_io.h"
#include "stage/light_efc.h"

namespace fs = std::filesystem;

namespace {

// Parses light-effect definitions from text into a flat list plus an index from id, level and
// variant to a place in that list, then writes both as one binary. The build entry and the
// hand-run entry share this path. Output comes after the last line is accepted, so a bad line
// leaves an existing file untouched.
int write_light_efc(const fs::path& txt, const fs::path& out) {
    std::ifstream in(txt);
    if (!in) {
        std::fprintf(stderr, "romtool light_efc: cannot read %s\n", txt.c_str());
        return 1;
    }
    std::vector<LightEfcDef> defs(1);  // number 0 names no definition
    std::vector<std::vector<uint16_t>> index;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream s(line);
        int id = 0, level = 0, variant = 0, group = 0, fin = 0, fout = 0, period = 0, kind = 0, mode = 0;
        // A line that does not start with a number, blank ones included, is skipped without a
        // message; the checks below apply once an id was read.
        if (!(s >> id) || line[0] == '#') continue;
        LightEfcDef d{};
        s >> level >> variant >> group >> fin >> fout >> period >> kind >> mode;
        for (float& v : d.target) s >> v;
        // The stream test catches missing or non-numeric fields. The size limit keeps definition
        // numbers within the index's 16 bits.
        if (!s || id < 1 || id > 4000 || level < 0 || level > 2 || variant < 0 || variant > 3 || group < 0 ||
            group > 31 || defs.size() >= 65535) {
            std::fprintf(stderr, "romtool light_efc: bad line: %s\n", line.c_str());
            return 1;
        }
        d.group = uint8_t(group);
        d.fade_in = int16_t(fin);
        d.fade_out = int16_t(fout);
        d.pulse_period = int16_t(period);
        d.pulse_kind = int16_t(kind);
        d.mode = int16_t(mode);
        // Ids skipped on the way get rows of twelve zeros, and 0 means no definition.
        if (index.size() <= size_t(id)) index.resize(size_t(id) + 1, std::vector<uint16_t>(12, 0));
        // Four variants per level: level 2, variant 3 lands in slot 11, the last. The number is
        // taken before the push, so the first definition gets 1. A repeated id, level and variant
        // points to the later line.
        index[size_t(id)][size_t(level * 4 + variant)] = uint16_t(defs.size());
        defs.push_back(d);
    }
    return romtool_write(out / "light_efc.bin", light_efc_write(index, defs)) ? 0 : 1;
}

}  // namespace

int light_efc_build(const fs::path& data, const fs::path& rom) {
    const fs::path txt = data / "light_efc" / "light_efc.txt";
    if (!fs::exists(txt)) return 0;
    return write_light_efc(txt, rom);
}

int light_efc_run(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: romtool light_efc OUT_DIR light_efc.txt\n");
        return 2;
    }
    return write_light_efc(argv[2], argv[1]);
}
