// Object-set writer: `build` reads data/objset/objset.txt (lines "boxes <set name> <count>
// <half size>", "box <set name> <hx> <hy> <hz>", "named <set name> <object> <hx> <hy>
// <hz>", "part <set name> <object> <head|body|arms|legs>" and "arena <set name>") and writes rom/objset/objset.bin, each set's object file and
// texture file, objdb.bin and texdb.bin.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "base/dbhd.h"
#include "render/objfile.h"
#include "model/objfile_write.h"
#include "arena.h"
#include "robot_art.h"
#include "romtool.h"
#include "romtool_io.h"

namespace fs = std::filesystem;

namespace {

// One set being assembled. Its position in the list becomes its set number, and an object's
// position in objects becomes its object number, so the order of both decides the ids written to
// the databases.
struct DemoSet {
    std::string name;
    std::vector<ObjWriteObject> objects;
    std::vector<TexsetTexture> textures;  // empty: one white texture
};

TexsetTexture white_texture() {
    static const uint8_t kWhite[4] = {255, 255, 255, 255};
    TexsetTexture t;
    t.levels.push_back(texset_solid(2, 2, 2, kWhite));
    return t;
}

// Works in two passes: the whole text is parsed into sets first, since a later line may add to an
// earlier set, and only then is anything written. A bad line therefore leaves the output
// untouched, while a failed write stops the run with the files before it already in place.
int write_objsets(const fs::path& txt, const fs::path& out) {
    std::ifstream in(txt);
    if (!in) {
        std::fprintf(stderr, "romtool objset: cannot read %s\n", txt.c_str());
        return 1;
    }
    std::vector<DemoSet> sets;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream s(line);
        std::string word, name;
        if (!(s >> word) || word[0] == '#') continue;
        s >> name;
        // The name is checked before use because it becomes part of the set's two output file
        // names.
        if (!objset_name_is_safe(name)) {
            std::fprintf(stderr, "romtool objset: bad set name: %s\n", line.c_str());
            return 1;
        }
        // A scratch set for this line. It joins the list at the bottom of the loop, unless the
        // branch added to an existing set and continued past that.
        DemoSet set{name, {}, {}};
        if (word == "boxes") {
            int count = 0;
            float half = 0;
            s >> count >> half;
            // Written as !(half > 0) rather than half <= 0, so that a NaN is refused as well.
            if (!s || count < 1 || count > 1000 || !(half > 0)) {
                std::fprintf(stderr, "romtool objset: bad line: %s\n", line.c_str());
                return 1;
            }
            // One box per bone, named after the set and the bone number.
            for (int k = 0; k < count; ++k) {
                ObjWriteObject o;
                char buf[160];
                std::snprintf(buf, sizeof buf, "%s_bone%02d", name.c_str(), k);
                o.name = buf;
                // The bounding sphere must reach the cube's corners, which lie half times the
                // square root of 3 from its centre: a half size of 2 gives about 3.46.
                o.sphere[3] = half * 1.7320508f;
                o.box[0] = o.box[1] = o.box[2] = half;
                o.meshes.push_back(obj_box_mesh({0, 0, 0}, half, half, half));
                o.material_textures = {0};
                set.objects.push_back(o);
            }
        } else if (word == "box") {
            float h[3] = {0, 0, 0};
            s >> h[0] >> h[1] >> h[2];
            if (!s || !(h[0] > 0 && h[1] > 0 && h[2] > 0)) {
                std::fprintf(stderr, "romtool objset: bad line: %s\n", line.c_str());
                return 1;
            }
            ObjWriteObject o;
            o.name = name + "_box";
            // The distance from centre to corner, so the sphere encloses the box: half sizes 1, 2
            // and 2 give a radius of 3.
            o.sphere[3] = std::sqrt(h[0] * h[0] + h[1] * h[1] + h[2] * h[2]);
            for (int c = 0; c < 3; ++c) o.box[c] = h[c];
            o.meshes.push_back(obj_box_mesh({0, 0, 0}, h[0], h[1], h[2]));
            o.material_textures = {0};
            // The stand-in for cores, points, vehicles and enemies: like the arena's blocks, a
            // part of its grey glows of itself, so faces turned from the sun are not black.
            ObjWriteColour grey;
            for (int c = 0; c < 3; ++c) grey.emission[c] = 0.4f * grey.diffuse[c];
            o.material_colours = {grey};
            set.objects.push_back(o);
        } else if (word == "named") {
            // One box object with its own name (the demo robot's part objects).
            std::string object;
            float h[3] = {0, 0, 0};
            s >> object >> h[0] >> h[1] >> h[2];
            if (!s || object.empty() || object.size() > 63 || !(h[0] > 0 && h[1] > 0 && h[2] > 0)) {
                std::fprintf(stderr, "romtool objset: bad line: %s\n", line.c_str());
                return 1;
            }
            // The object goes into the first set already carrying this name, or into the scratch
            // set if there is none. The reference stays valid because sets does not grow before
            // the last use of it.
            const auto same = std::find_if(sets.begin(), sets.end(), [&](const DemoSet& d) { return d.name == name; });
            DemoSet& into = same != sets.end() ? *same : set;
            ObjWriteObject o;
            o.name = object;
            o.sphere[3] = std::sqrt(h[0] * h[0] + h[1] * h[1] + h[2] * h[2]);
            for (int c = 0; c < 3; ++c) o.box[c] = h[c];
            o.meshes.push_back(obj_box_mesh({0, 0, 0}, h[0], h[1], h[2]));
            o.material_textures = {0};
            into.objects.push_back(o);
            // The existing set already holds the object; falling through would append the still
            // empty scratch set under the same name.
            if (same != sets.end()) continue;
        } else if (word == "part") {
            // One of the demo robot's shaped part objects.
            std::string object, kind;
            ObjWriteObject o;
            s >> object >> kind;
            // The tests run left to right, so the part is built into o only once both words were
            // read and the name's length was accepted. A false result from the builder is reported
            // as a bad line.
            if (!s || object.empty() || object.size() > 63 || !robot_part_object(object, kind, o)) {
                std::fprintf(stderr, "romtool objset: bad line: %s\n", line.c_str());
                return 1;
            }
            const auto same = std::find_if(sets.begin(), sets.end(), [&](const DemoSet& d) { return d.name == name; });
            DemoSet& into = same != sets.end() ? *same : set;
            into.objects.push_back(o);
            if (same != sets.end()) continue;
        } else if (word == "arena") {
            // The demo arena's objects and textures join the set; texture 0 stays white for
            // the set's other objects.
            const auto same = std::find_if(sets.begin(), sets.end(), [&](const DemoSet& d) { return d.name == name; });
            DemoSet& into = same != sets.end() ? *same : set;
            // This has to come before arena_objects, whose first argument is the set's texture
            // count: in a set without textures the white one takes index 0 and the count passed is
            // 1.
            if (into.textures.empty()) into.textures.push_back(white_texture());
            arena_objects(int(into.textures.size()), into.objects, into.textures);
            if (same != sets.end()) continue;
        } else {
            std::fprintf(stderr, "romtool objset: unknown line: %s\n", line.c_str());
            return 1;
        }
        sets.push_back(set);
    }
    std::vector<std::string> names;
    DbhdEntries objects, textures;
    for (size_t si = 0; si < sets.size(); ++si) {
        names.push_back(sets[si].name);
        for (size_t k = 0; k < sets[si].objects.size(); ++k)
            objects.emplace_back(sets[si].objects[k].name, int32_t(uint32_t(si) << 16 | uint32_t(k)));
        // A set without textures still gets one name, ending in _tex0, to match the single texture
        // that objtex_write(1, {}) is asked for below.
        const size_t tex_count = std::max<size_t>(1, sets[si].textures.size());
        for (size_t k = 0; k < tex_count; ++k)
            textures.emplace_back(sets[si].name + "_tex" + std::to_string(k), int32_t(uint32_t(si) << 16 | uint32_t(k)));
        if (!romtool_write(out / (sets[si].name + "_obj.bin"), objfile_write(sets[si].objects))) return 1;
        const std::vector<uint8_t> tex =
            sets[si].textures.empty() ? objtex_write(1, {}) : objtex_write_textures(sets[si].textures);
        if (!romtool_write(out / (sets[si].name + "_tex.bin"), tex)) return 1;
    }
    // The names are in the same order as the set numbers packed into the ids above, so these three
    // files have to come from the same run.
    if (!romtool_write(out / "objset.bin", objset_table_write(names))) return 1;
    if (!romtool_write(out / "objdb.bin", dbhd_write_hashed(objects, 2))) return 1;
    return romtool_write(out / "texdb.bin", dbhd_write_hashed(textures, 2)) ? 0 : 1;
}

}  // namespace

int objset_build(const fs::path& data, const fs::path& rom) {
    const fs::path txt = data / "objset" / "objset.txt";
    // A data tree without this text is not an error: the step reports success and writes nothing.
    if (!fs::exists(txt)) return 0;
    return write_objsets(txt, rom / "objset");
}

int objset_run(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: romtool objset OUT_DIR objset.txt\n");
        return 2;
    }
    return write_objsets(argv[2], argv[1]);
}
