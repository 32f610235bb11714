// Stage-set writer: `build` reads data/stg/stg.txt ("place", "wall" and "arena" lines, see
// there) and writes one rom/stg/stg_<code>.bin per stage-set index named.
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "arena.h"
#include "romtool.h"
#include "romtool_io.h"
#include "stage/scene_stage.h"
#include "stage/scene_stage_write.h"

namespace fs = std::filesystem;

namespace {

int write_stages(const fs::path& txt, const fs::path& rom) {
    std::ifstream in(txt);
    if (!in) {
        std::fprintf(stderr, "romtool stage: cannot read %s\n", txt.c_str());
        return 1;
    }
    // Objects gather per set in the order of their lines, and nothing is written until the whole
    // text has parsed, so a bad line leaves the rom files as they were.
    std::map<int, std::vector<ScnsWriteObject>> sets;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream s(line);
        std::string word, name;
        int set = 0;
        float x = 0, y = 0, z = 0, extra = 0;
        if (!(s >> word) || word[0] == '#') continue;
        if (word == "arena") {
            if (!(s >> set) || !scnstg_file_name(set)) {
                std::fprintf(stderr, "romtool stage: bad line: %s\n", line.c_str());
                return 1;
            }
            for (const ScnsWriteObject& o : arena_placements()) sets[set].push_back(o);
            continue;
        }
        // All six fields must be present, even a zero extra: a short or non-numeric line fails the
        // stream and ends the run with 1.
        s >> set >> name >> x >> y >> z >> extra;
        if (!s || (word != "place" && word != "wall") || !scnstg_file_name(set) || name.empty()) {
            std::fprintf(stderr, "romtool stage: bad line: %s\n", line.c_str());
            return 1;
        }
        ScnsWriteObject o;
        o.name = name;
        o.matrix[3] = x;
        o.matrix[7] = y;
        o.matrix[11] = z;
        if (word == "place") {
            // For a place, extra holds bits; its fraction is dropped and it has to lie within 0 to
            // 65535.
            o.bits = uint16_t(extra);
        } else {
            ScnsOccluder q;
            q.normal = {0, 0, 1};
            // For a wall, extra is half the side of an upright square: x 10, y 5, extra 4 gives
            // corners from (6, 1) to (14, 9).
            const float h = extra;
            q.corner[0] = {x - h, y - h, z};
            q.corner[1] = {x + h, y - h, z};
            q.corner[2] = {x + h, y + h, z};
            q.corner[3] = {x - h, y + h, z};
            o.occluders.push_back(q);
        }
        sets[set].push_back(o);
    }
    for (const auto& [index, objects] : sets) {
        // The index passed scnstg_file_name before it entered the map, so the name is not null
        // here. Its leading rom gives way to the caller's folder.
        const fs::path p = rom / fs::path(scnstg_file_name(index)).lexically_relative("rom");
        if (!romtool_write(p, scnstg_write(objects, {}))) return 1;
    }
    return 0;
}

}  // namespace

int stage_build(const fs::path& data, const fs::path& rom) {
    const fs::path txt = data / "stg" / "stg.txt";
    // A data folder without the stage text counts as success, whereas stage_run reports a missing
    // file.
    if (!fs::exists(txt)) return 0;
    return write_stages(txt, rom);
}

int stage_run(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: romtool stage ROM_DIR stg.txt\n");
        return 2;
    }
    // The command line names the output folder first, so the arguments swap here.
    return write_stages(argv[2], argv[1]);
}
