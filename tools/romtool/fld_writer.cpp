// Field-collision writer: `romtool fld OUT.bin IN.txt` turns one text description into a
// collision file; a line "arena" adds the demo arena's blocks as one more part. `build` turns every data/fld/<name>.txt into rom/fld/fld_<name>.bin and
// writes rom/fld/flddb.bin, mapping each part name to its mesh id (slot << 16 | part).
#include <cstdio>
#include <fstream>
#include <sstream>

#include "base/dbhd.h"
#include "arena.h"
#include "romtool.h"
#include "romtool_io.h"
#include "model/fldcol.h"
#include "model/fldcol_write.h"

namespace fs = std::filesystem;

namespace {

bool read_text(const fs::path& p, std::string& out) {
    std::ifstream in(p);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    out = s.str();
    return true;
}

// The text's own parts, then the arena's blocks when a line says "arena".
bool parse(const std::string& text, std::vector<FldWriteMesh>& meshes, std::string& err) {
    std::istringstream in(text);
    std::string line, rest;
    bool arena = false;
    while (std::getline(in, line)) {
        std::istringstream s(line);
        std::string word;
        const bool is_arena = s >> word && word == "arena";
        arena |= is_arena;
        rest += (is_arena ? std::string() : line) + "\n";  // the lines keep their numbers
    }
    if (!fldcol_parse_text(rest, meshes, err)) return false;
    if (arena) meshes.push_back(arena_collision());
    return true;
}

int slot_of(const std::string& name) {
    const std::string want = "rom/fld/fld_" + name + ".bin";
    for (int s = 1; s < FLDCOL_SLOTS; ++s)
        if (want == fldcol_slot_file_name(s)) return s;
    return -1;
}

}  // namespace

int fld_build(const fs::path& data, const fs::path& rom) {
    const fs::path src = data / "fld";
    if (!fs::is_directory(src)) return 0;
    DbhdEntries names;
    for (const auto& f : fs::directory_iterator(src)) {
        if (!f.is_regular_file() || f.path().extension() != ".txt") continue;
        const std::string stem = f.path().stem().string();
        const int slot = slot_of(stem);
        std::string text, err;
        std::vector<FldWriteMesh> meshes;
        if (slot < 0 || !read_text(f.path(), text) || !parse(text, meshes, err)) {
            std::fprintf(stderr, "romtool fld: %s: %s\n", f.path().c_str(),
                         slot < 0 ? "no slot has this name" : err.c_str());
            return 1;
        }
        for (size_t i = 0; i < meshes.size(); ++i)
            names.emplace_back(meshes[i].name, int32_t(uint32_t(slot) << 16 | uint32_t(i)));
        if (!romtool_write(rom / "fld" / ("fld_" + stem + ".bin"), fldcol_write_file(meshes))) return 1;
    }
    const std::vector<uint8_t> db = dbhd_write_hashed(names, 2);
    return !db.empty() && romtool_write(rom / "fld" / "flddb.bin", db) ? 0 : 1;
}

int fld_run(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: romtool fld OUT.bin IN.txt\n");
        return 2;
    }
    std::string text, err;
    std::vector<FldWriteMesh> meshes;
    if (!read_text(argv[2], text) || !parse(text, meshes, err)) {
        std::fprintf(stderr, "romtool fld: %s: %s\n", argv[2], err.c_str());
        return 1;
    }
    return romtool_write(argv[1], fldcol_write_file(meshes)) ? 0 : 1;
}
