// The demo stage's content.
#include "stage/scene_demo.h"

#include <cstring>
#include <string>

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
        object(5, 0, -37.5f, -27.5f, 0, 3, 0),  // moving floor "ELEV_A": the lift up to the deck
    };
}

namespace {

std::vector<uint8_t> launcher(float x, float z, float yaw, float apex, float elevation_deg) {
    std::vector<uint8_t> r(44, 0);
    const float y = 0;
    const uint32_t flags = 2;  // distance mode: the throw is given by its height
    put(r, 0, &x);
    put(r, 4, &y);
    put(r, 8, &z);
    put(r, 16, &yaw);
    put(r, 24, &flags);
    put(r, 28, &apex);
    put(r, 36, &elevation_deg);
    return r;
}

}  // namespace

std::vector<std::vector<uint8_t>> stgobj_demo_launchers() {
    // One behind each core (the cores at z -+90, their bases' walls at z -+108), beside the
    // core's line, aimed over the middle at the point that side makes for first: team 0's at
    // the middle point B (0, 27), team 1's at point A (-27, -36). A launcher carries its
    // robot to its aim point 170 m ahead (the bots weigh it by that landing), so a robot
    // lands some 40 m past the point, before the other base; the bots take it on a way of
    // over 100 m that it shortens. The throw rises 15 m: clear of the bases' towers.
    return {
        launcher(-14, -102, -3.0334f, 8, 40),  // team 0's side, towards point B
        launcher(14, 102, 0.2887f, 8, 40),     // team 1's side, towards point A
    };
}

void stgobj_demo_add_launcher_models(std::vector<OsoWriteDesc>& descs) {
    constexpr size_t kDistancePad = 0x20;  // model 0x602000
    while (descs.size() <= kDistancePad) {
        OsoWriteDesc spare;
        spare.name = "OSODEMO_SPARE" + std::to_string(descs.size());
        OsoWriteNode root;
        root.name = "ROOT";
        spare.entries.push_back(OsoWriteEntry{0, {root}});
        descs.push_back(std::move(spare));
    }
    // A low square pad (2.5 m across, as its body) with a raised arrow block at its front.
    OsoWriteNode pad;
    pad.name = "PAD";
    pad.mesh = "props_demo_box";
    pad.flags = 0x40;  // drawn as a mesh
    pad.scale[0] = 2.5f, pad.scale[1] = 0.3f, pad.scale[2] = 2.5f;
    pad.pos[1] = 0.15f;
    OsoWriteNode nose = pad;
    nose.name = "NOSE";
    nose.scale[0] = 0.8f, nose.scale[1] = 0.5f, nose.scale[2] = 0.6f;
    nose.pos[1] = 0.25f, nose.pos[2] = -1.0f;
    OsoWriteNode root;
    root.name = "ROOT";
    root.children = {pad, nose};
    OsoWriteDesc d;
    d.name = "OSOCMN_CATAPULT_D";
    d.entries.push_back(OsoWriteEntry{0, {root}, {"default0"}, {{1, 0, 60}}});
    descs[kDistancePad] = std::move(d);
}
