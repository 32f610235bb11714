// Scene writer: the per-stage scene data rom/scene_data.bin and the scene environment
// rom/scnenv_data.bin of the demo stage (stage 0).
#include <cstdio>

#include "romtool.h"
#include "romtool_io.h"
#include "stage/scene_demo.h"

namespace fs = std::filesystem;

namespace {

int write_scene(const fs::path& rom) {
    std::vector<ScnEnvEntry> entries;
    std::vector<ScnEnvStageRecord> stages;
    scnenv_demo(entries, stages);
    if (!romtool_write(rom / "scene_data.bin", scn_table_write(scn_demo_rows()))) return 1;
    return romtool_write(rom / "scnenv_data.bin", scnenv_write(entries, stages)) ? 0 : 1;
}

}  // namespace

int scene_build(const fs::path&, const fs::path& rom) { return write_scene(rom); }

int scene_run(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: romtool scene OUT_ROM_DIR\n");
        return 2;
    }
    return write_scene(argv[1]);
}
