// The demo stage's content.
#include "stage/scene_demo.h"

#include <cstring>

namespace {

void put(std::vector<uint8_t>& r, int at, const void* v) { std::memcpy(r.data() + at, v, 4); }

std::vector<uint8_t> object(int32_t kind, int32_t tmpl, float x, float z, float ry, int32_t link, uint32_t flags) {
    std::vector<uint8_t> r(48, 0);
    const float y = 0;
    put(r, 0, &kind);
    put(r, 4, &x);
    put(r, 8, &y);
    put(r, 12, &z);
    put(r, 20, &ry);
    put(r, 28, &flags);
    put(r, 32, &tmpl);
    put(r, 40, &link);
    return r;
}

void light(uint8_t* b, int i, int32_t id, float dx, float dy, float dz, const float rgb[3]) {
    uint8_t* l = b + SCNENV_LIGHT * uint32_t(i);
    scnenv_block_set_int(l, 0, id);
    scnenv_block_set_float(l, 8, dx);
    scnenv_block_set_float(l, 12, dy);
    scnenv_block_set_float(l, 16, dz);
    for (int c = 0; c < 4; ++c)
        for (int k = 0; k < 3; ++k) scnenv_block_set_float(l, 32 + 16 * uint32_t(c) + 4 * uint32_t(k), rgb[k] * (c == 0 ? 1.0f : 0.3f));
}

ScnEnvEntry env(int32_t id, uint32_t weather, const float sun[3], const float fog[3], float fog_end) {
    ScnEnvEntry e;
    e.id = id;
    e.flags = weather << 2;
    light(e.block, 0, 0, 0.3f, -1.0f, 0.2f, sun);
    scnenv_block_set_int(e.block, SCNENV_LIGHT, 255);
    scnenv_block_set_int(e.block, SCNENV_FOG, 1);
    for (int k = 0; k < 3; ++k) scnenv_block_set_float(e.block, 820 + 4 * uint32_t(k), fog[k]);
    scnenv_block_set_float(e.block, 832, 1.0f);
    scnenv_block_set_float(e.block, 836, 60.0f);
    scnenv_block_set_float(e.block, 840, fog_end);
    scnenv_block_set_float(e.block, 844, 1.0f);
    scnenv_block_set_float(e.block, 852, 2.0f);   // height band top
    scnenv_block_set_float(e.block, 856, -4.0f);  // and bottom
    return e;
}

}  // namespace

std::vector<ScnRow> scn_demo_rows() {
    ScnRow r;
    r.objset[0] = 2;       // props_demo: the meshes of the stage sets
    r.fld_slot[0] = 1;     // rom/fld/fld_view.bin
    r.stage_set[0] = 1;    // stg_test02
    // The map picture and the two teams' core pictures (spr_map_test02.bin), for the
    // briefing map and the minimap.
    r.sprite[0] = 0x230000;
    r.sprite[1] = 0x230001;
    r.sprite[2] = 0x230002;
    r.name = "Demo Field";
    r.weather = "Day";
    r.subtitle = "A field of boxes";
    r.code = "TEST01";
    return {r};
}

void scnenv_demo(std::vector<ScnEnvEntry>& entries, std::vector<ScnEnvStageRecord>& stages) {
    const float day[3] = {1.0f, 0.95f, 0.85f}, dusk[3] = {0.8f, 0.45f, 0.3f};
    const float haze[3] = {0.7f, 0.75f, 0.8f}, storm[3] = {0.35f, 0.35f, 0.4f};
    entries.assign(SCNENV_ID_MAX, env(0, 0, day, haze, 900.0f));
    for (int i = 0; i < SCNENV_ID_MAX; ++i) entries[size_t(i)].id = i;
    entries[1] = env(1, 1, dusk, storm, 400.0f);  // wet and stormy
    ScnEnvStageRecord demo;
    demo.stage = 0;
    demo.t1_start = 60;   // day turns to storm a minute into the battle
    demo.t1_end = 90;
    demo.entry[0] = 0;
    demo.entry[1] = 1;
    demo.entry[2] = 1;
    stages.assign(SCNENV_STAGE_RECORDS, ScnEnvStageRecord());
    stages[0] = demo;  // the rest: end records (entry 0 for every phase)
}

std::vector<std::vector<uint8_t>> stgobj_demo_records() {
    return {
        object(4, 0, 0, -40, 0, 1, 0),      // door "DOOR_A"
        object(1, 0, 12, -25, 1.2f, 2, 1),  // turret of team 0
        object(5, 0, -20, -30, 0, 3, 0),    // moving floor "ELEV_A"
    };
}
