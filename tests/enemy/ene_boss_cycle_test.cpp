// The boss parts' cycle on the virtual clock: opened by a request, destroyed (one
// destruction event, the boss's vital hurt once), sitting closed, repaired by the master
// until it has hit points, then opened again; a full part passes its repair at once; a
// sub-core ignores repairs; the master's refresh of a field object the room has not seen set;
// the motion-state table when held closed.
#include <map>

#include "ene_boss_comp_fixture.h"
#include "model/robdata_write.h"
#include "model/scnobj.h"
#include "model/colworld.h"
#include "objective/objective_imports.h"
#include "support/scoped_imports.h"

namespace {


class BossCycle : public CompBattle {
protected:
    void SetUp() override {
        CompBattle::SetUp();
        BossRecord& b = boss();
        b.flags |= BOSS_F_TARGETABLE | BOSS_F_MASTER;
        b.state = BOSS_ACTIVE;
        b.vital = b.vital_max = 100000.0f;
        b.part_damage_scale = 1.0f;
    }
    // A part held closed with its field object (plant serial n) at full hit points.
    BossPart& add(int kind, int n) {
        const int key = part_plant(n, 100.0f);
        auto* p = new BossPart();
        p->kind = kind, p->key = p->id = key, p->node = 1, p->phase = 3;
        p->flags = BOSS_PF_HELD_CLOSED;
        p->boss_damage = 100;
        if (kind == 5) p->state_bits |= BOSS_PS_SUBCORE;
        p->prev_hit_ratio = 1.0f;
        boss().parts->parts.push_back(p);
        return *p;
    }
    // The repairs asked of the plant registry for the part (each asks 7000 hit points, to be
    // applied by the game server), and the server's result giving the part hit points.
    static int repairs(const BossPart& p) {
        const PlantRecord* r = plant_find(p.key);
        return r ? int(r->repair_amount / 7000.0f + 0.5f) : -1;
    }
    static void server_sets(const BossPart& p, float hp) {
        NetForm_DamagePlant f;
        f.pid = 5;
        f.pltid = p.key;
        f.vital = hp;
        ASSERT_TRUE(plant_on_form(f));
    }
    // The server's repair result (a damage result never raises the hit points).
    static void server_repairs(const BossPart& p, float hp) {
        NetForm_RepairPlant f;
        f.pid = 5;
        f.pltid = p.key;
        f.vital_param = hp;
        ASSERT_TRUE(plant_on_form(f));
    }
    // Frames until the part reaches the phase (at most `limit`); -1 when it never does.
    int run_until(BossPart& p, int phase, int limit) {
        for (int i = 1; i <= limit; ++i) {
            wire.now += 16;
            ene_parts_update(boss().parts, false);
            if (p.phase == phase) return i;
        }
        return -1;
    }
};

TEST_F(BossCycle, DamageDestroyRepairOpen) {
    BossPart& p = add(0, 7);
    ene_parts_request_open(boss().parts, 0);
    ASSERT_GT(run_until(p, 0, 20), 0);
    EXPECT_EQ(p.motion_state, 0);
    EXPECT_FALSE(p.flags & BOSS_PF_HELD_CLOSED);
    // Destroyed: one event, the vital hurt once, closed in phase 3.
    const float vital = boss().vital;
    set_plant_hp(p.key, 0);
    ASSERT_GT(run_until(p, 3, 20), 0);
    EXPECT_EQ(p.motion_state, 1);
    EXPECT_EQ(p.destructions, 1);
    EXPECT_LT(boss().vital, vital);
    const float after = boss().vital;
    EXPECT_EQ(run_until(p, 4, 300), -1);   // never leaves on its own
    EXPECT_EQ(p.destructions, 1);
    EXPECT_EQ(boss().vital, after);
    // A repair request: the master repairs once a second until it has hit points; the part
    // opens once the server's result gives it some.
    ene_parts_request_repair(boss().parts, 0);
    ASSERT_EQ(run_until(p, 4, 2), 1);
    int frames = 0;
    while (repairs(p) == 0 && frames++ < 120) run_until(p, -1, 1);
    EXPECT_EQ(repairs(p), 1);
    EXPECT_EQ(p.phase, 4);   // still waiting: no hit points yet
    server_repairs(p, 10.0f);
    ASSERT_GT(run_until(p, 0, 600), 0);
    EXPECT_EQ(repairs(p), 1);
    EXPECT_EQ(p.destructions, 1);
}

// The part's place (its node on the boss model) is its field object's place too: the bots and
// the target info read the part there.
TEST_F(BossCycle, ThePartsPlaceIsWrittenIntoItsFieldObject) {
    // A boss object whose gun node stands at (4, 5, -6).
    std::vector<OsoWriteDesc> descs(1);
    descs[0].name = "OSODEMO_BOSS";
    OsoWriteNode root, gun;
    root.name = "ROOT";
    gun.name = "WEP_A_01_01";
    gun.pos[0] = 4, gun.pos[1] = 5, gun.pos[2] = -6;
    root.children.push_back(gun);
    descs[0].entries.emplace_back(0, std::vector<OsoWriteNode>{root});
    const std::vector<uint8_t> f = oso_file_write(descs);
    ASSERT_TRUE(oso_install_file(6, f.data(), f.size()));
    const bool pool = !oso_pool_ready();
    if (pool) oso_pool_init();
    const Vec3 origin{0, 0, 0};
    OsoHandle h = oso_create(0x600000u, &origin, nullptr);
    ASSERT_NE(h, 0u);
    oso_update_instance(oso_get_instance(h), 1.0f);
    BossPart& p = add(0, 9);
    p.boss_object = h;
    p.node = oso_find_node(h, "WEP_A_01_01");
    ASSERT_GT(p.node, 0);
    run_until(p, -1, 1);
    const PlantRecord* r = plant_find(p.key);
    ASSERT_NE(r, nullptr);
    EXPECT_NEAR(r->pos.x, 4.0f, 1e-4f);
    EXPECT_NEAR(r->pos.y, 5.0f, 1e-4f);
    EXPECT_NEAR(r->pos.z, -6.0f, 1e-4f);
    p.boss_object = 0;
    oso_destroy(&h);
    if (pool) oso_pool_exit();
}

// The boss core takes shots on a sphere of its radius at the boss's "CORE01" node, owned by
// the core's handle (the hit dispatch's boss core), and the sphere follows the node.
TEST_F(BossCycle, TheCoreTakesShotsOnASphereOwnedByItsHandle) {
    std::vector<OsoWriteDesc> boss(1), enemy(5);
    boss[0].name = "OSODEMO_BOSS";
    OsoWriteNode root, core;
    root.name = "ROOT";
    core.name = "CORE01";
    core.pos[0] = 4, core.pos[1] = 5, core.pos[2] = -6;
    root.children.push_back(core);
    boss[0].entries.emplace_back(0, std::vector<OsoWriteNode>{root});
    for (size_t i = 0; i < enemy.size(); ++i) {
        enemy[i].name = "OSODEMO_ENEMY" + std::to_string(i);
        OsoWriteNode r;
        r.name = "ROOT";
        enemy[i].entries.emplace_back(0, std::vector<OsoWriteNode>{r});
    }
    const std::vector<uint8_t> fb = oso_file_write(boss), fe = oso_file_write(enemy);
    ASSERT_TRUE(oso_install_file(6, fb.data(), fb.size()));
    ASSERT_TRUE(oso_install_file(0x28, fe.data(), fe.size()));
    const bool pool = !oso_pool_ready();
    if (pool) oso_pool_init();
    ColWorld world;
    colworld_attach(&world);
    const Vec3 origin{0, 0, 0};
    OsoHandle h = oso_create(0x600000u, &origin, nullptr);
    ASSERT_NE(h, 0u);
    oso_update_instance(oso_get_instance(h), 1.0f);
    BossCore c;
    ene_core_setup(c, h, 0);
    ASSERT_NE(c.object, 0u);
    ColBody** slot = oso_get_collision_slot(c.object);
    ASSERT_TRUE(slot && *slot);
    EXPECT_EQ((*slot)->owner, BOSS_CORE_HANDLE);
    Sphere sp{};
    ASSERT_EQ(colbody_shape_sphere(*slot, 0, &sp), 1);
    EXPECT_NEAR(sp.r, 4.5f, 1e-4f);
    EXPECT_NEAR(sp.x, 4.0f, 1e-3f);
    EXPECT_NEAR(sp.y, 5.0f, 1e-3f);
    EXPECT_NEAR(sp.z, -6.0f, 1e-3f);
    // The boss moves: the sphere goes with the node.
    const Vec3 moved{10, 0, 0};
    oso_set_node_pos_rot(0, h, &moved, nullptr);
    oso_update_instance(oso_get_instance(h), 1.0f);
    ene_core_update(c);
    ASSERT_EQ(colbody_shape_sphere(*slot, 0, &sp), 1);
    EXPECT_NEAR(sp.x, 14.0f, 1e-3f);
    ene_core_release(c);
    oso_destroy(&h);
    colworld_attach(nullptr);
    if (pool) oso_pool_exit();
}

TEST_F(BossCycle, FullPartPassesRepairAtOnceDamagedOneWaits) {
    BossPart& full = add(1, 8);
    BossPart& hurt = add(1, 9);
    ene_parts_request_open(boss().parts, 0);
    run_until(full, 0, 20);
    set_plant_hp(hurt.key, 50.0f);   // its repairs never come back from the server
    ene_parts_request_repair(boss().parts, 0);
    int full_open = -1, hurt_open = -1;
    bool full_left = false, hurt_left = false;
    for (int i = 1; i <= 400 && (full_open < 0 || hurt_open < 0); ++i) {
        wire.now += 16;
        ene_parts_update(boss().parts, false);
        full_left |= full.phase != 0;
        hurt_left |= hurt.phase != 0;
        if (full_left && full.phase == 0 && full_open < 0) full_open = i;
        if (hurt_left && hurt.phase == 0 && hurt_open < 0) hurt_open = i;
    }
    ASSERT_GT(full_open, 0);
    ASSERT_GT(hurt_open, 0);
    // The damaged part holds in phase 4 for its two seconds while it does not heal.
    EXPECT_GE(hurt_open - full_open, 110);
    EXPECT_GT(repairs(hurt), 0);
    EXPECT_EQ(repairs(full), 0);
}

TEST_F(BossCycle, SubcoreIgnoresRepair) {
    BossPart& sc = add(5, 10);
    set_plant_hp(sc.key, 0);
    sc.prev_hit_ratio = 0;
    ene_parts_request_repair(boss().parts, 0);
    for (int i = 0; i < 300; ++i) {
        wire.now += 16;
        ene_parts_update(boss().parts, false);
    }
    EXPECT_EQ(sc.phase, 3);
    EXPECT_EQ(repairs(sc), 0);
    EXPECT_FALSE(sc.state_bits & BOSS_PS_REPAIR);
}

// The refresh: the master sets again, with the part's full hit points, a field object the room
// has not seen set (a part attached before this cabinet became the master), and only that one;
// a set field object keeps the share the game server's results left it, refresh periods on.
std::vector<NetForm_SetPlant> g_sets;
TEST_F(BossCycle, MasterSetsAFieldObjectUntilTheRoomHasItThenKeepsItsDamage) {
    ScopedImports<ObjectiveImports> imp(objective_imports());
    imp->queue_form = [](AbstractNetForm& f, int) {
        if (f.kind() == NetForm_SetPlant::KIND) g_sets.push_back(static_cast<NetForm_SetPlant&>(f));
    };
    const struct {
        const char* what;
        bool room_set, master;
        size_t sets;
    } rows[] = {
        {"set by the room, this cabinet the master", true, true, 0},
        {"set by the room, another cabinet the master", true, false, 0},
        {"attached before this cabinet became the master", false, true, 1},
        {"not set yet, another cabinet the master", false, false, 0},
    };
    int index = 0;
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        g_sets.clear();
        set_master_player(r.master ? 0 : 5);
        BossPart& p = add(5, 5 * 32 + ++index);
        p.index = index, p.team = 1, p.hit_points = 100;
        PlantRecord* rec = plant_find(p.key);
        ASSERT_NE(rec, nullptr);
        if (!r.room_set) rec->flags &= ~PLF_SET;
        run_until(p, -1, 1);
        ASSERT_EQ(g_sets.size(), r.sets);
        if (r.sets) {
            EXPECT_EQ(g_sets[0].pltid, uint32_t(p.key));
            EXPECT_FLOAT_EQ(g_sets[0].vital, 100.0f);
            EXPECT_EQ(g_sets[0].team, 1);
        }
        if (!r.room_set && !r.master) {
            EXPECT_FALSE(p.state_bits & BOSS_PS_FIELD_SET);
            NetForm_SetPlant f;  // the master's set, relayed
            f.pid = 5, f.pltid = uint32_t(p.key), f.vital = 100.0f, f.team = 1;
            ASSERT_TRUE(plant_on_form(f));
        }
        run_until(p, -1, 1);  // the set seen
        EXPECT_TRUE(p.state_bits & BOSS_PS_FIELD_SET);
        // The server's result, then ten seconds: three refresh periods and more.
        server_sets(p, 60.0f);
        run_until(p, -1, 600);
        EXPECT_FLOAT_EQ(p.prev_hit_ratio, 0.6f);
        EXPECT_EQ(g_sets.size(), r.sets);
    }
    set_master_player(0);
}

TEST(BossPartMotion, HeldClosedTable) {
    struct Case {
        int from;
        float r;
        int to;
    };
    // Without a scene object every motion counts as settled.
    const Case cases[] = {{0, 1.0f, 2}, {0, 0.0f, 4}, {1, 0.0f, 4}, {1, 1.0f, 1}, {2, 1.0f, 1},
                          {3, 0.0f, 4}, {3, 1.0f, 2}, {4, 0.0f, 1}};
    for (const Case& c : cases) {
        BossPart p;
        p.flags = BOSS_PF_HELD_CLOSED;
        p.motion_state = c.from;
        ene_part_motion_step(p, c.r);
        EXPECT_EQ(p.motion_state, c.to) << c.from << " r=" << c.r;
    }
    for (auto [from, to] : {std::pair{1, 3}, {2, 3}, {4, 3}, {3, 0}, {0, 0}}) {
        BossPart p;
        p.motion_state = from;
        ene_part_motion_step(p, 1.0f);
        EXPECT_EQ(p.motion_state, to) << from;
    }
}

}  // namespace
