// Demo cut-scene files: rom/as/as_test.bin (a camera flight over the demo stage with a
// robot, a motion, a sound, an effect and fades), rom/as/as_test2.bin (no items) and the
// Aether battles' lose and win scenes (rom/as/as_l090a000.bin, as_w090a000.bin); and the
// demo robot parts rom/robot_parts_data.bin that the robot assembly builds the demo table's
// robots from; and our demo ranking answers rom/ranking/*.bin (national, store, event and a
// half-empty list, the 13296-byte answer of "get_ranking"). `romtool as OUT_DIR` writes the
// same set by hand.
#include <cstdio>
#include <fstream>
#include <string>

#include "attract/as_demo.h"
#include "attract/autoscene.h"
#include "attract/rank_demo.h"
#include "customize/robot_assembly.h"
#include "romtool.h"

namespace fs = std::filesystem;

namespace {
int write_set(const fs::path& rom) {
    const fs::path dir = rom / "as";
    std::error_code ec;
    fs::create_directories(dir, ec);
    const struct {
        int id;
        AsScene scene;
    } scenes[] = {{1, autoscene_demo_flyover()},
                  {2, autoscene_demo_empty()},
                  {119, autoscene_demo_battle_end(false)},
                  {120, autoscene_demo_battle_end(true)}};
    for (const auto& s : scenes) {
        const std::vector<uint8_t> bytes = as_scene_write(s.scene);
        std::ofstream out(dir / autoscene_scene_file(s.id), std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        if (!out) {
            std::fprintf(stderr, "as: cannot write %s\n", autoscene_scene_file(s.id));
            return 1;
        }
    }
    fs::create_directories(rom / "ranking", ec);
    const struct {
        const char* name;
        int kind, rows;
    } rankings[] = {{"demo_national.bin", 0, 50}, {"demo_store.bin", 1, 50}, {"demo_event.bin", 2, 30},
                    {"demo_half.bin", 0, 25}};
    for (const auto& r : rankings) {
        const std::vector<uint8_t> bytes = rank_demo_answer(r.kind, r.rows);
        std::ofstream out(rom / "ranking" / r.name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        if (!out) {
            std::fprintf(stderr, "as: cannot write ranking/%s\n", r.name);
            return 1;
        }
    }
    const std::vector<uint8_t> parts = robot_assembly_demo_parts_file();
    std::ofstream out(rom / "robot_parts_data.bin", std::ios::binary);
    out.write(reinterpret_cast<const char*>(parts.data()), std::streamsize(parts.size()));
    if (!out) {
        std::fprintf(stderr, "as: cannot write robot_parts_data.bin\n");
        return 1;
    }
    return 0;
}
}  // namespace

int as_build(const fs::path&, const fs::path& rom) { return write_set(rom); }

int as_run(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: romtool as <out-dir>\n");
        return 2;
    }
    return write_set(argv[1]);
}
