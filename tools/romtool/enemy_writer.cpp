// Enemy data writer: the demo stage's rom/enemy.bin, made from our own values. One stage
// row (the demo stage, enemies on team 1) with a patrol route, a two-triangle floor, two
// plant points, a side route, hopper points (not offered: see the row) and a step set for
// the patrol route; one group set whose four levels each hold robot, zako, phase, boss,
// object and named-robot groups.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <array>
#include <string>
#include <vector>

#include "enemy/ene_data.h"
#include "model/robdata_write.h"
#include "romtool.h"
#include "romtool_io.h"

namespace fs = std::filesystem;

namespace {

constexpr int kDemoStage = 0;   // the stage id a fresh game flow starts with

EneCurve line(float t1, float v0, float v1) {
    EneCurve c;
    c.keys = {{0.f, v0, 0.f, 0.f}, {t1, v1, 0.f, 0.f}};
    return c;
}

EneRoute route(float x0, float z0, float x1, float z1, float turn_deg, int length) {
    EneRoute r;
    r.length = length;
    r.divisor = 1;
    r.has_curves = true;
    const float t1 = float(length);
    r.curves[0] = line(t1, x0, x1);
    r.curves[1] = line(t1, 0.f, 0.f);
    r.curves[2] = line(t1, z0, z1);
    r.curves[4] = line(t1, 0.f, turn_deg);
    r.windows = {{1, length / 4, length / 2}, {2, 0, length}};
    return r;
}

EnePlacement point(float x, float z, float yaw, uint8_t group, uint8_t step) {
    EnePlacement p;
    p.pos[0] = x;
    p.pos[2] = z;
    p.rot[1] = yaw;
    p.group = group;
    p.step = step;
    return p;
}

EneGroup group(int event_type, uint8_t flags, uint8_t level, uint8_t weight, uint8_t size, uint8_t side,
               uint8_t mask, std::vector<EneGroupMember> members) {
    EneGroup g;
    g.event_type = event_type;
    g.flags = flags;
    g.level = level;
    g.weight = weight;
    g.size = size;
    g.side = side;
    g.subkind_mask = mask;
    g.members = std::move(members);
    return g;
}

// Route 0's walk: eight steps along (-40, -40) -> (40, -40), legs L_F, R_B, R_F, L_B in
// turn, the feet 15 either side of the line; then four resting candidates at its end.
std::vector<std::array<uint8_t, ENE_WALKER_STEP_SIZE>> walk_steps() {
    std::vector<std::array<uint8_t, ENE_WALKER_STEP_SIZE>> out;
    auto add = [&](float start, float end, int leg, float x, float z) {
        std::array<uint8_t, ENE_WALKER_STEP_SIZE> r{};
        const float f[7] = {start, end, 0, x, 0, z, 0};
        auto put = [&](size_t at, float v) {
            uint32_t u;
            std::memcpy(&u, &v, 4);
            for (int b = 0; b < 4; ++b) r[at + size_t(b)] = uint8_t(u >> (8 * b));
        };
        put(0, f[0]);
        put(4, f[1]);
        r[8] = uint8_t(leg);
        r[9] = 0;
        put(12, x);
        put(16, 0);
        put(20, z);
        put(24, 0);
        out.push_back(r);
    };
    for (int i = 0; i < 8; ++i) {
        const int leg = i % 4;
        const float side = (leg == 0 || leg == 3) ? -15.0f : 15.0f;
        add(float(i) / 8.0f, (float(i) + 0.8f) / 8.0f, leg, -40.0f + 80.0f * (float(i) + 0.5f) / 8.0f, -40.0f + side);
    }
    for (int leg = 0; leg < 4; ++leg) add(1.0f, 1.0f, leg, 40.0f + (leg < 2 ? 10.0f : -10.0f), -40.0f + (leg % 3 ? 15.0f : -15.0f));
    return out;
}

EneData demo_data() {
    EneData d;
    EneStageRow row;
    row.stage = kDemoStage;
    row.enemy_team = 1;
    row.stage_mode = 0;
    row.routes = {route(-40.f, -40.f, 40.f, -40.f, 90.f, 1200), route(40.f, 40.f, -40.f, 40.f, -90.f, 900)};
    row.floor = {-50, 0, -50, 50, 0, -50, 50, 0, 50, -50, 0, -50, 50, 0, 50, -50, 0, 50};
    row.has_b = true;
    row.b.entries = {point(-20, 10, 0.f, 0, 0), point(20, 10, float(M_PI), 0, 0)};
    row.b.count = 2;
    row.has_c = true;
    row.c.routes = {route(0.f, -60.f, 0.f, 60.f, 0.f, 600)};
    // The hoppers' points: route 0 (groups 0..9 are routes) in three steps from the boss's
    // side toward the field's middle, two variants a step, and the final group 10 (the loop
    // after the route) of two steps there.
    row.d.entries = {point(-30, -30, 0.5f, 0, 0),  point(30, -30, -0.5f, 0, 0), point(-25, -15, 0.5f, 0, 1),
                     point(25, -15, -0.5f, 0, 1),  point(-15, 0, 0.5f, 0, 2),   point(15, 0, -0.5f, 0, 2),
                     point(-10, 15, 0.f, 10, 0),   point(10, 15, 0.f, 10, 1)};
    row.d.count = int32_t(row.d.entries.size());
    // The demo stage offers no hopper appearance: a hopper stands 84,000 hit points at one
    // pilot (the enemy parameters'), and the demo arms' whole load (a machine gun's 300
    // rounds of 126) deals about 38,000, so an appearance of two could never be won and
    // every raid it came in would be lost. The points stay for a stage row that offers them.
    row.has_d = false;
    row.has_e = true;
    row.e.resize(row.routes.size());
    for (size_t n = 0; n < row.e.size(); ++n) row.e[n].steps.resize(2 + n);   // zeroed step records
    row.e[0].steps = walk_steps();
    d.stages.push_back(row);

    EneGroupSet set;
    for (uint8_t lv = 0; lv < 4; ++lv) {
        auto& g = set.levels[lv].groups;
        const int32_t v = 0;
        g.push_back(group(1, 1, lv, 10, 2, 0, 0, {{100, 0, 0, v}, {100, 0, 0, v}}));      // plain robots
        g.push_back(group(1, 0, lv, 5, 1, 0, 0, {{101, 0, 1, 0}}));                         // special robot
        g.push_back(group(1, 0, lv, 20, 3, 0, 0, {{200, 1, 0, 0}, {200, 1, 0, 1}, {201, 1, 1, 0}}));  // zako
        // The phase robot: weight 0, so it comes only as the battle phase's own choice (never
        // at random, with another appearance's units).
        g.push_back(group(2, 0, lv, 0, 1, 0, 0, {{102, 0, 7, 0}}));
        g.push_back(group(3, 0, lv, 1, 8, 0, 0, {{300, 2, 0, 0}, {301, 3, 0, 0}}));         // boss and core
        g.push_back(group(4, 0, lv, 4, 1, 0, 0x06, {{400, 4, 0, 0}}));                      // objects, sub-kinds 2, 3
        g.push_back(group(1, 2, lv, 1, 2, 0, 0, {{103, 0, 2, 0}}));                         // reserved
        // The named robots of a named-robot appearance (sub-kind 1): the spawner asks for
        // group levels 1..2, 2..4 or 4..5 by the main phase's time left (4..6 once the citadel
        // has come), so each level from 1 to 6 holds one, the special robot at the start and
        // the reinforced ones (states 2..6) as the clock runs down. The group asks for a
        // capacity of 13 of the appearance's 15: one named robot (cost 3) an appearance, not
        // a new one every five seconds while the cost allows (five of them kept the bots off
        // the boss for a whole raid).
        for (uint8_t at = 1; at <= 6; ++at)
            g.push_back(group(2, 0, at, 10, 13, 0, 0x01, {{int32_t(103 + at), 0, int32_t(at), 0}}));
        // Zako of the main phase: the spawner asks for levels 1..2, 2..4 or 4..5 by the
        // main phase's time left, so a short battle gets them too. One walker each: the
        // main phase's zako come for the players on the ground, where the bots' aim holds
        // them (a flyer hovers 10 up and is seldom hit).
        g.push_back(group(4, 0, 2, 20, 3, 0, 0, {{200, 1, 0, 0}}));
        g.push_back(group(4, 0, 4, 20, 3, 0, 0, {{200, 1, 0, 0}}));
        // The main phase's plain robot: the spawner asks for one whenever none is in play.
        g.push_back(group(4, 1, lv, 10, 1, 0, 0, {{100, 0, 0, v}}));
    }
    d.group_sets.push_back(set);
    return d;
}

OsoWriteNode zako_node(const char* name, const char* mesh, float sx, float sy, float sz, float y) {
    OsoWriteNode n;
    n.name = name;
    if (mesh) {
        n.mesh = mesh;
        n.flags = 0x40;  // drawn as a mesh
    }
    n.scale[0] = sx, n.scale[1] = sy, n.scale[2] = sz;
    n.pos[1] = y;
    return n;
}

// A zako unit's box: the "MOTION" node the body leans by, the body under it and the
// "TURRET" with its muzzle. Node numbers (depth first after the instance's root 0): MOTION
// 1, BODY 2, TURRET 3, MUZZLE 4; the muzzle is preset slot 0 (muzzles), the turret slot 8
// (the muzzles' root), the body the thruster slots 17 and 18.
OsoWriteDesc zako_model(const char* name, float size) {
    OsoWriteNode motion = zako_node("MOTION", nullptr, 1, 1, 1, 0);
    motion.children.push_back(zako_node("BODY", "props_demo_box", 1.6f * size, 1.6f * size, 1.6f * size, 1.4f));
    OsoWriteNode turret = zako_node("TURRET", "props_demo_box", 0.4f * size, 0.4f * size, 1.2f * size, 1.4f + 0.9f * size);
    OsoWriteNode muzzle = zako_node("MUZZLE", nullptr, 1, 1, 1, 0);
    muzzle.pos[2] = 0.8f * size;
    turret.children.push_back(muzzle);
    motion.children.push_back(turret);
    OsoWriteDesc d;
    d.name = name;
    OsoWriteEntry e(0, {motion}, {"default0"}, {{{1, 0, 60}}});
    e.index_table.assign(64, 0);
    e.index_table[0] = 4, e.index_table[8] = 3, e.index_table[17] = 2, e.index_table[18] = 2;
    d.entries.push_back(std::move(e));
    return d;
}

bool write_to(const fs::path& file) {
    return romtool_write(file, ene_data_write(demo_data()));
}

OsoWriteNode boss_node(const char* name, float x, float y, float z) {
    OsoWriteNode n;
    n.name = name;
    n.pos[0] = x, n.pos[1] = y, n.pos[2] = z;
    return n;
}

// A part's model: a box that rises out of the body to open ("open0", a second), stands
// ("atk0") and sinks to close ("close0"); "default0" holds it sunk.
OsoWriteDesc boss_part_model(const char* name, float sx, float sy, float sz) {
    OsoWriteNode box = zako_node("BODY", "props_demo_box", sx, sy, sz, 0);
    box.channels.push_back({1, 0, {{0, -sy, 0, 0}, {1, 0, 0, 0}, {2, 0, 0, 0}, {3, -sy, 0, 0}}});
    OsoWriteNode root = boss_node("ROOT", 0, 0, 0);
    root.children.push_back(box);
    OsoWriteDesc d;
    d.name = name;
    d.entries.push_back({0, {root}, {"default0", "open0", "atk0", "close0"}, {{0, 0, 0}, {0, 0, 1}, {1, 1, 2}, {0, 2, 3}}});
    return d;
}

// Where a robot boards the citadel in a down: the entry on the ground a stride off the front
// face (within the boarding radius of 30, outside the block's body) and the seat on the ground
// against that face, where a robot can stand (the block has no floor). Unturned, the seat
// faces the block's heart (a robot looks along its -z): a rider set there faces the core.
void citadel_boarding_nodes(OsoWriteNode& root) {
    root.children.push_back(boss_node("ENTRY01", 0, 0, 16));
    root.children.push_back(boss_node("RIDE01", 0, 0, 14));
}

// The citadel: a block of 24 by 10 by 24 on the ground with its crown on top, a sub-core on
// each side at a robot's shooting height and two guns on the roof; the node names are the
// ones the boss set-up looks for. The core sits in the block's heart near the ground, where
// rounds fired at the boss itself (its place on its route, on the ground) can meet it from
// every side: the block takes no shots.
OsoWriteDesc boss_citadel_model(const char* name) {
    OsoWriteNode body = zako_node("BODY", "props_demo_box", 24, 10, 24, 5);
    OsoWriteNode root = boss_node("ROOT", 0, 0, 0);
    root.children.push_back(body);
    root.children.push_back(zako_node("CROWN", "props_demo_box", 4, 4, 4, 12));
    root.children.push_back(boss_node("CORE01", 0, 2, 0));
    root.children.push_back(boss_node("EFX02", 0, 5, 0));
    root.children.push_back(boss_node("EFC_BOTTOM", 0, 0, 0));
    root.children.push_back(boss_node("DMZL01", 0, 12, 12));
    const float side = 12.5f;
    const float subcores[4][3] = {{0, 4, side}, {side, 4, 0}, {0, 4, -side}, {-side, 4, 0}};
    const float turns[4] = {0, 1.5707963f, 3.1415927f, -1.5707963f};
    for (int i = 0; i < 4; ++i) {
        char n[16];
        std::snprintf(n, sizeof n, "SUBCR%02d", i + 1);
        OsoWriteNode sc = boss_node(n, subcores[i][0], subcores[i][1], subcores[i][2]);
        sc.rot[1] = turns[i];
        root.children.push_back(sc);
    }
    root.children.push_back(boss_node("WEP_A_01_01", -6, 10, 6));
    root.children.push_back(boss_node("WEP_A_02_01", 6, 10, -6));
    citadel_boarding_nodes(root);
    OsoWriteDesc d;
    d.name = name;
    d.entries.push_back({0, {root}, {"default0"}, {{1, 0, 1}}});
    return d;
}

// The enemy objects' models. Each body carries a collision sphere, which is what the
// pilots' rounds hit (a model without one has no collision body and takes no shot); the
// sphere holds the object's origin, where the bots aim, as well as its hit centre.
OsoWriteNode with_sphere(OsoWriteNode n, float y, float r) {
    OsoWriteShape s;
    s.kind = 2;
    s.sphere[1] = y, s.sphere[3] = r;
    n.shapes.push_back(s);
    return n;
}

// The plant: a 3 x 4 x 3 column that rises out of the ground as it comes ("start0", a
// second) and then stands ("default0").
OsoWriteDesc plant_model() {
    OsoWriteNode body = with_sphere(zako_node("BODY", "props_demo_box", 3, 4, 3, 2), 0, 2.6f);
    body.channels.push_back({1, 0, {{0, -2, 0, 0}, {1, 2, 0, 0}}});
    OsoWriteNode root = boss_node("ROOT", 0, 0, 0);
    root.children.push_back(body);
    OsoWriteDesc d;
    d.name = "OSOENE_PLANT";
    d.entries.push_back({0, {root}, {"default0", "start0"}, {{0, 1, 1}, {0, 0, 1}}});
    return d;
}

// The missile: a long box along its flight (-z) with its warning motions.
OsoWriteDesc missile_model() {
    OsoWriteNode root = boss_node("ROOT", 0, 0, 0);
    root.children.push_back(with_sphere(zako_node("BODY", "props_demo_box", 2, 2, 8, 0), 0, 4.0f));
    OsoWriteDesc d;
    d.name = "OSOENE_MISSILE";
    d.entries.push_back({0, {root}, {"default0", "start0", "alertstart0", "alert0"}, {{1, 0, 1}, {0, 0, 1}, {0, 0, 1}, {1, 0, 1}}});
    return d;
}

// The hopper: a 6 x 4 x 6 body on two legs with a turret, its main weapon's muzzle and the
// beam's muzzle; the hop motions are still.
OsoWriteDesc hopper_model() {
    OsoWriteNode body = with_sphere(zako_node("BODY", "props_demo_box", 6, 4, 6, 5), -1.0f, 4.5f);
    OsoWriteNode turret = zako_node("TURRET", "props_demo_box", 2, 1.5f, 4, 2.8f);
    OsoWriteNode gun = boss_node("MAIN_WEAPON01", 0, 0, -2.5f);
    turret.children.push_back(gun);
    body.children.push_back(turret);
    body.children.push_back(boss_node("MMZL01", 0, 1, -3));
    OsoWriteNode root = boss_node("ROOT", 0, 0, 0);
    root.children.push_back(body);
    root.children.push_back(zako_node("ASI_L", "props_demo_box", 1, 3, 1, 1.5f));
    root.children.back().pos[0] = -2.5f;
    root.children.push_back(zako_node("ASI_R", "props_demo_box", 1, 3, 1, 1.5f));
    root.children.back().pos[0] = 2.5f;
    OsoWriteDesc d;
    d.name = "OSOENE_HOPPER";
    d.entries.push_back({0, {root}, {"default0", "jumpstart0", "jump0", "jumpend0"}, {{1, 0, 1}, {0, 0, 0.5f}, {1, 0, 1}, {0, 0, 0.5f}}});
    return d;
}

// Rom/oso/oso_enemy.bin (object ids 0x28nnn00): the citadel at 0 (the walker's id 7 and
// the variant rule's ids hold the same block), the gun part at 1 (and the variant's 0x1C),
// the core at 4, the sub-core at 0x0B (0x22), the enemy objects at 0x0E (missile), 0x0F
// (plant) and 0x10 (hopper).
std::vector<OsoWriteDesc> boss_descs() {
    std::vector<OsoWriteDesc> descs;
    auto put = [&](size_t at, OsoWriteDesc d) {
        while (descs.size() <= at) {
            OsoWriteDesc spare;
            spare.name = "OSOENE_BOSS_SPARE" + std::to_string(descs.size());
            spare.entries.push_back(OsoWriteEntry{0, {boss_node("ROOT", 0, 0, 0)}});
            descs.push_back(std::move(spare));
        }
        descs[at] = std::move(d);
    };
    put(0x00, boss_citadel_model("OSOENE_BOSS_CITADEL"));
    put(0x07, boss_citadel_model("OSOENE_BOSS_WALKER"));
    put(0x19, boss_citadel_model("OSOENE_BOSS_CITADEL_V"));
    put(0x1E, boss_citadel_model("OSOENE_BOSS_WALKER_V"));
    put(0x04, boss_part_model("OSOENE_BOSS_CORE", 4, 4, 4));
    put(0x01, boss_part_model("OSOENE_BOSS_GUN", 2, 2, 4));
    put(0x1C, boss_part_model("OSOENE_BOSS_GUN_V", 2, 2, 4));
    put(0x0B, boss_part_model("OSOENE_BOSS_SUBCORE", 4, 4, 2));
    put(0x22, boss_part_model("OSOENE_BOSS_SUBCORE_V", 4, 4, 2));
    put(0x0E, missile_model());
    put(0x0F, plant_model());
    put(0x10, hopper_model());
    return descs;
}

}  // namespace

void enemy_demo_add_zako_models(std::vector<OsoWriteDesc>& descs) {
    // The ids the zako kinds' models are created from: kind 0 (the walker) 0x601900 and,
    // for its second variant, 0x601A00; kind 1 0x601700, kind 2 0x601B00, kind 3 0x601800.
    const struct {
        size_t at;
        const char* name;
        float size;
    } zako[] = {{0x17, "OSOENE_ZAKO_K1", 1.2f}, {0x18, "OSOENE_ZAKO_K3", 1.0f}, {0x19, "OSOENE_ZAKO_K0", 1.0f},
                {0x1A, "OSOENE_ZAKO_K0B", 1.0f}, {0x1B, "OSOENE_ZAKO_K2", 1.0f}};
    for (const auto& z : zako) {
        while (descs.size() <= z.at) {
            OsoWriteDesc spare;
            spare.name = "OSOENE_SPARE" + std::to_string(descs.size());
            OsoWriteNode root;
            root.name = "ROOT";
            spare.entries.push_back(OsoWriteEntry{0, {root}});
            descs.push_back(std::move(spare));
        }
        descs[z.at] = zako_model(z.name, z.size);
    }
}

int enemy_build(const fs::path&, const fs::path& rom) {
    if (!write_to(rom / "enemy.bin")) return 1;
    return romtool_write(rom / "oso" / "oso_enemy.bin", oso_file_write(boss_descs())) ? 0 : 1;
}

int enemy_run(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: romtool enemy FILE\n");
        return 2;
    }
    return write_to(argv[1]) ? 0 : 1;
}
