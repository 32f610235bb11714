// Object-set writer: `build` reads data/objset/objset.txt (lines "boxes <set name> <count>
// <half size>", "box <set name> <hx> <hy> <hz>" and "named <set name> <object> <hx> <hy>
// <hz>") and writes rom/objset/objset.bin, each set's object file and one-texture texture
// file, objdb.bin and texdb.bin.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "base/dbhd.h"
#include "model/objfile.h"
#include "model/objfile_write.h"
#include "romtool.h"
#include "romtool_io.h"

namespace fs = std::filesystem;

namespace {

struct DemoSet {
    std::string name;
    std::vector<ObjWriteObject> objects;
};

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
        if (!objset_name_is_safe(name)) {
            std::fprintf(stderr, "romtool objset: bad set name: %s\n", line.c_str());
            return 1;
        }
        DemoSet set{name, {}};
        if (word == "boxes") {
            int count = 0;
            float half = 0;
            s >> count >> half;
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
            o.sphere[3] = std::sqrt(h[0] * h[0] + h[1] * h[1] + h[2] * h[2]);
            for (int c = 0; c < 3; ++c) o.box[c] = h[c];
            o.meshes.push_back(obj_box_mesh({0, 0, 0}, h[0], h[1], h[2]));
            o.material_textures = {0};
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
            const auto same = std::find_if(sets.begin(), sets.end(), [&](const DemoSet& d) { return d.name == name; });
            DemoSet& into = same != sets.end() ? *same : set;
            ObjWriteObject o;
            o.name = object;
            o.sphere[3] = std::sqrt(h[0] * h[0] + h[1] * h[1] + h[2] * h[2]);
            for (int c = 0; c < 3; ++c) o.box[c] = h[c];
            o.meshes.push_back(obj_box_mesh({0, 0, 0}, h[0], h[1], h[2]));
            o.material_textures = {0};
            into.objects.push_back(o);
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
        textures.emplace_back(sets[si].name + "_tex0", int32_t(uint32_t(si) << 16));
        if (!romtool_write(out / (sets[si].name + "_obj.bin"), objfile_write(sets[si].objects))) return 1;
        if (!romtool_write(out / (sets[si].name + "_tex.bin"), objtex_write(1, {}))) return 1;
    }
    if (!romtool_write(out / "objset.bin", objset_table_write(names))) return 1;
    if (!romtool_write(out / "objdb.bin", dbhd_write_hashed(objects, 2))) return 1;
    return romtool_write(out / "texdb.bin", dbhd_write_hashed(textures, 2)) ? 0 : 1;
}

}  // namespace

int objset_build(const fs::path& data, const fs::path& rom) {
    const fs::path txt = data / "objset" / "objset.txt";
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
