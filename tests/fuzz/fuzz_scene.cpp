// Fuzz target: the scene data rows and the scene environment file. The first byte picks
// the reader (even: scene data, odd: environment); an accepted file is walked as the
// loaders and the environment step walk it.
#include <cstdint>
#include <string>
#include <vector>

#include "stage/scene.h"
#include "stage/scnenv_data.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    std::string err;
    volatile size_t sink = 0;
    if ((data[0] & 1) == 0) {
        std::vector<ScnRow> rows;
        if (!scn_table_parse(data + 1, size - 1, rows, err)) return 0;
        for (const ScnRow& r : rows) sink = sink + r.name.size() + r.code.size() + size_t(r.fld_slot[0] & 0xff);
        return 0;
    }
    ScnEnvFile f;
    if (!scnenv_parse(data + 1, size - 1, f, err)) return 0;
    scnenv_set_file(f);
    for (int mode : {4, 8, 2}) {
        const ScnEnvStageRecord& r = scnenv_find_stage_record(int(size % 237), mode);
        for (int e : r.entry) sink = sink + size_t(e & 0xff);
    }
    for (uint32_t t : {0u, 15000u, 70000u, 200000u}) {
        scn_timer_set(t, 0, 0);
        scnenv_update();
    }
    scnenv_free();
    return 0;
}
