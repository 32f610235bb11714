// Zako units, enemy objects, the recovery beam and the boss effect, driven through their
// effect ids as their owners drive them.
#include <cmath>
#include <memory>

#include "arms/bullet.h"
#include "effect/efc_boss.h"
#include "effect/efc_enemy.h"
#include "efc_enemy_fixture.h"
#include "render/exposure.h"
#include "cmac/cmac.h"
#include "model/colworld.h"
#include "model/fldcol.h"
#include "model/fldcol_write.h"
#include "stage/scnenv_data.h"
#include "stage/scnev.h"
#include "support/demo_field.h"

namespace {

constexpr OsoObjectId kZakoBig = 0x601700, kZakoSmall = 0x601900, kZakoType3 = 0x601800;

uint32_t zako(OsoHandle model) {
    EfcEneZakoArgs a;
    a.model = model;
    return efc_spawn_ene_zako(a);
}

// ---- zako units ----

TEST_F(EfcEnemyTest, ZakoStartsOnlyOnItsOwnLiveModels) {
    OsoHandle gone = make(kZakoBig);
    const OsoHandle stale = gone;
    oso_destroy(&gone);
    struct Case {
        OsoHandle model;
        int size_class;
    };
    const Case cases[] = {
        {make(0x601700), 2}, {make(0x601800), 2}, {make(0x601900), 1}, {make(0x601A00), 1},
        {make(0x601B00), 2}, {make(0x601600), 0},  // a model no zako uses
        {0, 0},              {stale, 0},
    };
    for (const Case& c : cases) {
        uint32_t id = zako(c.model);
        EXPECT_EQ(id != 0, c.size_class != 0) << std::hex << c.model;
        if (auto* e = dynamic_cast<EfcEneZako*>(effect_from_id(id))) {
            EXPECT_EQ(e->size_class, c.size_class);
        }
        effect_kill_ref(&id);
    }
}

// Ground tiles along x from 100, 10 wide: attribute 0x100 (dust 1590), then 0x1000 (1592).
class ZakoGround : public EfcEnemyTest {
protected:
    DemoFieldRoot root;
    uint32_t body = 0;
    void SetUp() override {
        EfcEnemyTest::SetUp();
        std::string err;
        ASSERT_TRUE(root.open("qvd_zako_", &err)) << err;
        FldWriteMesh m;
        m.name = "zako_ground";
        m.cell_size = 0;
        const uint32_t attrs[2] = {0x101, 0x1001};  // bit 0: the polygon takes part in queries
        for (int t = 0; t < 2; ++t) {
            const float x = 100.0f + 10.0f * float(t);
            fldw_add_quad(m, Vec3{x, 0, -5}, Vec3{x, 0, 5}, Vec3{x + 10, 0, 5}, Vec3{x + 10, 0, -5}, attrs[t]);
        }
        root.write_bytes("rom/fld/fld_test.bin", fldcol_write_file({m}));
        fldcol_init();
        ASSERT_EQ(fldcol_slot_load(2), 1);
        body = fldcol_body_create_part(2, 0, 0xFFFFFFFFu);
        ASSERT_NE(body, 0u);
    }
    void TearDown() override {
        if (body) {
            fldcol_body_destroy(body);
            fldcol_slot_release(2);
            fldcol_shutdown();
            root.close();
        }
        EfcEnemyTest::TearDown();
    }
    static uint32_t hit_below(float x) {
        FldColQuery q;
        fldcol_query_init(q);
        Vec3 h;
        if (!fldcol_segment_query(Vec3{x, -10, 0}, q, h, Vec3{x, 1, 0})) return 0;
        return fldcol_query_hit_id(q);
    }
};

TEST_F(ZakoGround, DustNeedsTheGroundWithinTwoAndSwitchesWithTheSurface) {
    const OsoHandle small = make(kZakoSmall), big = make(kZakoBig);
    const uint32_t s = zako(small), b = zako(big);
    ASSERT_NE(s, 0u);
    ASSERT_NE(b, 0u);
    struct Case {
        const char* what;
        uint32_t bits;
        bool grounded;
        float x, height;
        int dust;
        int spawned;  // dust spawns this frame
    };
    const Case cases[] = {
        {"hovering 2.5 above the ground: no dust", 3, true, 105, 2.5f, 0, 0},
        {"at 1.9 the dust appears", 3, true, 105, 1.9f, 1590, 1},
        {"steady: nothing new", 3, true, 105, 1.9f, 1590, 0},
        {"onto the other surface: switched in the same frame", 3, true, 115, 1.0f, 1592, 1},
        {"not grounded", 3, false, 115, 1.0f, 0, 0},
        {"dust not allowed (bit 1 clear)", 1, true, 115, 1.0f, 0, 0},
        {"no bits at all", 0, true, 115, 1.0f, 0, 0},
    };
    for (const Case& c : cases) {
        EfcEneZakoInput in;
        in.bits = c.bits;
        in.grounded = c.grounded;
        in.position = Vec3{c.x, c.height, 0};
        in.reference = Vec3{c.x, 0, 0};
        in.ground_hit = hit_below(c.x);
        ASSERT_NE(in.ground_hit, 0u) << c.what;
        ASSERT_TRUE(efc_ene_zako_write(s, in));
        ASSERT_TRUE(efc_ene_zako_write(b, in));
        spawns_seen().clear();
        frames(1);
        auto* e = dynamic_cast<EfcEneZako*>(effect_from_id(s));
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->dust_index, c.dust) << c.what;
        EXPECT_EQ(e->dust != 0, c.dust != 0) << c.what;
        EXPECT_EQ(count_of(1590) + count_of(1592), c.spawned) << c.what;
        // Size class 2 gets thrusters only, while bit 0 is set; once burning they stay.
        auto* big_fx = dynamic_cast<EfcEneZako*>(effect_from_id(b));
        ASSERT_NE(big_fx, nullptr);
        EXPECT_EQ(big_fx->thrusters.handle[0] != 0, (c.bits & 1u) != 0) << c.what;
        EXPECT_EQ(big_fx->dust, 0u) << c.what;
    }
}

TEST_F(EfcEnemyTest, ZakoSpecialEmitterOnlyForTypeThree) {
    for (OsoObjectId id : {kZakoType3, OsoObjectId(0x601A00)}) {
        const OsoHandle m = make(id);
        uint32_t fx = zako(m);
        ASSERT_NE(fx, 0u);
        spawns_seen().clear();
        EfcEneZakoInput in;
        in.bits = 8;
        efc_ene_zako_write(fx, in);
        frames(1);
        EXPECT_EQ(count_of(1295), id == kZakoType3 ? 1 : 0) << std::hex << id;
        frames(1);  // no bits: stopped
        EXPECT_EQ(dynamic_cast<EfcEneZako*>(effect_from_id(fx))->special, 0u);
        effect_kill_ref(&fx);
    }
}

TEST_F(EfcEnemyTest, ZakoWithoutEmitterGroupsSpawnsNothingButStillStops) {
    const uint32_t fx = zako(make(kZakoType3));
    ASSERT_NE(fx, 0u);
    EfcEneZakoInput in;
    in.bits = 0xB;
    efc_ene_zako_write(fx, in);
    frames(1);
    auto* e = dynamic_cast<EfcEneZako*>(effect_from_id(fx));
    ASSERT_NE(e->special, 0u);
    ASSERT_NE(e->thrusters.handle[0], 0u);
    emitter_groups_exit();
    frames(1);  // no bits: everything stops
    EXPECT_EQ(e->special, 0u);
    EXPECT_EQ(e->thrusters.handle[0], 0u);
    spawns_seen().clear();
    efc_ene_zako_write(fx, in);
    frames(1);
    EXPECT_EQ(e->special, 0u);
    EXPECT_EQ(e->thrusters.handle[0], 0u);
    EXPECT_TRUE(spawns_seen().empty());
}

// The unit's model goes first while its effect still runs: the effect keeps only the
// handle, so nothing reaches the freed instance (ASan would see it), and writes through a
// killed effect's id reach nothing.
TEST_F(EfcEnemyTest, ZakoRemovedWhileItsEffectRuns) {
    OsoHandle m = make(kZakoType3);
    const uint32_t fx = zako(m);
    ASSERT_NE(fx, 0u);
    EfcEneZakoInput in;
    in.bits = 0xB;
    in.grounded = true;
    for (int i = 0; i < 3; ++i) {
        efc_ene_zako_write(fx, in);
        frames(1);
    }
    oso_destroy(&m);
    const OsoHandle other = make(kZakoSmall);  // may take the freed slot
    ASSERT_NE(other, 0u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(efc_ene_zako_write(fx, in));
        frames(1);
    }
    uint32_t kill = fx;
    effect_kill_ref(&kill);
    frames(1);
    EXPECT_FALSE(efc_ene_zako_write(fx, in));
    EXPECT_EQ(effect_from_id(fx), nullptr);
}

// ---- enemy objects ----

TEST_F(EfcEnemyTest, PlantSmokeOncePerRiseAndBigGlowRestarts) {
    const OsoHandle m = make(0x700000);
    EfcEneObjArgs a;
    a.model = m;
    const uint32_t fx = efc_spawn_ene_obj(a);
    ASSERT_NE(fx, 0u);
    ASSERT_NE(dynamic_cast<EfcEneObjPlant*>(effect_from_id(fx)), nullptr);
    EXPECT_FLOAT_EQ(oso_get_instance(m)->placement.cull_size, 12.0f);  // the plant's shading value
    spawns_seen().clear();
    for (int i = 0; i < 5; ++i) {
        efc_ene_obj_add_bits(fx, 8);
        frames(1);
    }
    EXPECT_EQ(count_of(1816), 1);
    frames(1);
    efc_ene_obj_add_bits(fx, 8);
    frames(1);
    EXPECT_EQ(count_of(1816), 2);
    // Glowing (motion "default0"): the big glow restarts the glow emitter at 1.75.
    oso_play_motion("default0", m, 1.0f);
    frames(2);
    ASSERT_EQ(count_of(1815), 1);
    efc_plant_set_big(fx);
    frames(1);
    ASSERT_EQ(count_of(1815), 2);
    EXPECT_FLOAT_EQ(last_of(1815)->scale, 1.75f);
    frames(3);
    EXPECT_EQ(count_of(1815), 2);
}

TEST_F(EfcEnemyTest, MissileWarningAboveThreeQuartersAndBossObjectLaserNeedsThirtyFiveTicks) {
    EfcEneObjArgs a;
    a.sub_kind = 1;
    a.model = make(0x700100);
    const uint32_t missile = efc_spawn_ene_obj(a);
    ASSERT_NE(dynamic_cast<EfcEneObjMissile*>(effect_from_id(missile)), nullptr);
    for (float level : {0.5f, 0.8f, 0.9f, 0.75f}) {
        efc_ene_obj_set_level(missile, level);
        frames(1);
        EXPECT_EQ(dynamic_cast<EfcEneObjMissile*>(effect_from_id(missile))->warning != 0, level > 0.75f) << level;
    }
    EXPECT_EQ(count_of(1819), 1);  // spawned once, kept while above
    a.sub_kind = 2;
    a.model = make(0x700200);
    const uint32_t boss = efc_spawn_ene_obj(a);
    ASSERT_NE(dynamic_cast<EfcEneObjBoss*>(effect_from_id(boss)), nullptr);
    EXPECT_FLOAT_EQ(oso_get_instance(a.model)->placement.cull_size, 10.0f);
    for (int held : {20, 40}) {
        frames(2);  // bit 5 clear: the next setting rises
        spawns_seen().clear();
        for (int i = 0; i < held; ++i) {
            efc_ene_obj_add_bits(boss, 32);
            frames(1);
        }
        EXPECT_EQ(count_of(1834), held > 35 ? 1 : 0) << held;
    }
}

TEST_F(EfcEnemyTest, RecoveryBeamLastsTwoHundredTicksAndEndsWithItsRobot) {
    give_robot(5)->position = Vec3{0, 0, 10};
    EfcBossRecoverArgs a;
    a.player = 5;
    a.source = Vec3{0, 50, 0};
    const uint32_t fx = efc_spawn_boss_recover(a);
    ASSERT_NE(fx, 0u);
    frames(1);
    EXPECT_EQ(count_of(2696), 1);
    EXPECT_EQ(enemy_sound_count('p', 67253), 1);
    frames(199);
    EXPECT_NE(effect_from_id(fx), nullptr);
    frames(3);
    EXPECT_EQ(effect_from_id(fx), nullptr);
    // Its robot vanishing ends it on the next frame.
    const uint32_t fx2 = efc_spawn_boss_recover(a);
    ASSERT_NE(fx2, 0u);
    frames(5);
    rob_model_destroy(players.robot[5]);
    players.robot[5] = nullptr;
    frames(1);
    EXPECT_EQ(effect_from_id(fx2), nullptr);
    a.player = 6;  // no robot
    EXPECT_EQ(efc_spawn_boss_recover(a), 0u);
}

// ---- the boss ----

// The boss's neighbours, real: the scene camera the effects read (its eye and view), the
// camera task's shakes, the exposure's flash slots (the main gun's glare), the scene events'
// snow switch, the scene light override and the boss's scene environment record; and, when a
// case asks for it, a boss body of the collision world around the camera whose faces carry a
// material, owned by the boss's enemy handle, for the probe at the camera.
class EfcBossTest : public EfcEnemyTest {
protected:
    DemoFieldRoot root;
    ColWorld world;
    ColBody* shell = nullptr;
    TaskInfo* camera_task = nullptr;
    void SetUp() override {
        EfcEnemyTest::SetUp();
        efc_boss_scene_env_reset();
        scnev_snow_enable(true);
        scnenv_current().flags &= ~SCNENV_OVERRIDE;
        camera_task = cmac_task_open();
        ASSERT_NE(cmac_work(), nullptr);
        cmac_init(cmac_work());
        cmac_work()->state = 0;  // the battle camera, which takes shakes
        cmac_work()->requested = -1;
        gain_task_open();
        for (LightSlot& l : gain_state().flashes) l = LightSlot{};
        camera.forward[0] = camera.forward[1] = 0, camera.forward[2] = -1;
        camera_at(Vec3{0, 0, 0});
    }
    void TearDown() override {
        if (shell) colbody_destroy(&shell);
        if (root.dir.size()) {
            colworld_attach(nullptr);
            fldcol_slot_release(2);
            fldcol_shutdown();
            root.close();
        }
        cmac_exit(cmac_work());
        for (TaskInfo* t : {camera_task, find_task(GAIN_TASK_ID)})
            if (t) t->exit = nullptr, del_task_info(t);
        EfcEnemyTest::TearDown();
    }
    // A closed box of half-size 0.25 about `at` (both windings) of the material, the boss's.
    void boss_shell_at(const Vec3& at, int material) {
        std::string err;
        ASSERT_TRUE(root.open("qvd_boss_", &err)) << err;
        FldWriteMesh m;
        m.name = "fldcha_boss_shell";  // a character mesh (category 4)
        m.cell_size = 0;
        const uint32_t attr = uint32_t(material) << 24 | 1u;
        const float h = 0.25f;
        auto P = [&](float x, float y, float z) { return Vec3{at.x + x * h, at.y + y * h, at.z + z * h}; };
        const Vec3 faces[6][4] = {{P(-1, -1, -1), P(1, -1, -1), P(1, 1, -1), P(-1, 1, -1)},
                                  {P(-1, -1, 1), P(1, -1, 1), P(1, 1, 1), P(-1, 1, 1)},
                                  {P(-1, -1, -1), P(-1, 1, -1), P(-1, 1, 1), P(-1, -1, 1)},
                                  {P(1, -1, -1), P(1, 1, -1), P(1, 1, 1), P(1, -1, 1)},
                                  {P(-1, -1, -1), P(-1, -1, 1), P(1, -1, 1), P(1, -1, -1)},
                                  {P(-1, 1, -1), P(-1, 1, 1), P(1, 1, 1), P(1, 1, -1)}};
        for (const auto& f : faces) {
            fldw_add_quad(m, f[0], f[1], f[2], f[3], attr);
            fldw_add_quad(m, f[3], f[2], f[1], f[0], attr);
        }
        root.write_bytes("rom/fld/fld_test.bin", fldcol_write_file({m}));
        fldcol_init();
        ASSERT_EQ(fldcol_slot_load(2), 1);
        colworld_attach(&world);
        // A character body of the boss: object kind 11, enemy kind 2.
        ASSERT_TRUE(colbody_add_mesh(nullptr, &shell, {0, 2, 0, 0, false}));
        colbody_set_owner(&shell, 0xB0000002u);
        colbody_set_flags(&shell, 0x10);
        const Vec3 origin{0, 0, 0};
        colbody_set_matrix(&origin, &origin, &shell);
    }
    static bool shaking() {
        const CmacWork* w = cmac_work();
        return w && (w->camera_flags & 0x10u);
    }
    static void stop_shaking() {
        if (CmacWork* w = cmac_work()) w->camera_flags &= ~0x10u;
    }
    static const LightSlot& glare_slot(uint32_t handle) { return gain_state().flashes[handle & 0xFFFFu]; }
    uint32_t battle_boss(int type) {
        EfcEneBossArgs a;
        a.boss_type = type;
        a.main = make(type ? 0x2800700 : 0x2800000);
        a.second = make(type ? 0x2801300 : 0x2800300);
        a.third = make(type ? 0x2801100 : 0x2800500);
        return efc_spawn_ene_boss(a);
    }
    static void drive(uint32_t id, uint32_t bits, int n = 1, int phase = 0) {
        for (int i = 0; i < n; ++i) {
            EfcEneBossInput in;
            in.bits = bits;
            in.phase = phase;
            ASSERT_TRUE(efc_ene_boss_write(id, in));
            frames(1);
        }
    }
    static EfcEneBoss* boss(uint32_t id) { return dynamic_cast<EfcEneBoss*>(effect_from_id(id)); }
};

TEST_F(EfcBossTest, BattleBossNeedsAllThreeModels) {
    EfcEneBossArgs a;
    a.main = make(0x2800000);
    a.second = make(0x2800300);
    EXPECT_EQ(efc_spawn_ene_boss(a), 0u);  // the third model failed to load
    a.third = make(0x2800500);
    EXPECT_NE(efc_spawn_ene_boss(a), 0u);
}

// Request bits in, what the stages hand on out: emitters, levels, and the dimming weight
// and light preset the scene receives.
TEST_F(EfcBossTest, StageTransitionsByRequestBits) {
    struct Case {
        const char* what;
        int type;
        uint32_t bits;
        int frames;
        int emitter;      // spawned at least once (0: none checked)
        float charge, beam, ring, swell;
        int env_preset;
    };
    const Case cases[] = {
        {"bit 3: the charge burns 360 ticks", 0, 0x8, 1, 1628, 359, 0, 0, 0, 1},
        {"bit 1 alone: the beam", 0, 0x2, 1, 1626, 0, 299, 0, 0, 1},
        {"bits 1 and 3: no beam while the charge burns", 0, 0xA, 1, 1628, 359, 299, 0, 0, 1},
        {"bit 8 for 10 ticks: the ring rises to 10", 0, 0x100, 10, 1631, 0, 0, 10, 0, 1},
        {"type 1 ring: the rising-edge particle", 1, 0x100, 1, 1814, 0, 0, 1, 0, 2},
        {"bit 16: a 120-tick swell", 0, 0x10000, 1, 0, 0, 0, 0, 119, 1},
        {"bit 5: the warning emitter", 1, 0x20, 1, 1849, 0, 0, 0, 0, 2},
    };
    for (const Case& c : cases) {
        const uint32_t id = battle_boss(c.type);
        ASSERT_NE(id, 0u) << c.what;
        spawns_seen().clear();
        drive(id, c.bits, c.frames);
        EfcEneBoss* e = boss(id);
        ASSERT_NE(e, nullptr);
        if (c.emitter) {
            EXPECT_GE(count_of(c.emitter), 1) << c.what;
        }
        if (c.bits == 0xA) {
            EXPECT_EQ(count_of(1626), 0) << c.what;
        }
        EXPECT_FLOAT_EQ(e->charge_level, c.charge) << c.what;
        EXPECT_FLOAT_EQ(e->beam_level, c.beam) << c.what;
        EXPECT_FLOAT_EQ(e->ring_level, c.ring) << c.what;
        EXPECT_FLOAT_EQ(e->swell_level, c.swell) << c.what;
        EXPECT_EQ(efc_boss_scene_env().preset, c.env_preset) << c.what;
        EXPECT_EQ(efc_boss_scene_env().priority, 0) << c.what;
        uint32_t kill = id;
        effect_kill_ref(&kill);
        frames(1);
    }
}

TEST_F(EfcBossTest, CameraInsideDarkensAtOnceOnAJumpAndRampsWhenSlow) {
    struct Case {
        const char* what;
        int type;
        Vec3 eye;
        bool jump;
        std::vector<float> weights;  // the first frames' dimming weights
        int preset;
    };
    // The camera stands 10 in front of the boss looking back at it (facing).
    const Case cases[] = {
        {"a jump inside: full darkening at once", 0, Vec3{0, 5, 10}, true, {1.0f, 1.0f, 1.0f}, 51},
        {"moving in slowly: a 20-tick ramp", 1, Vec3{0, 5, 10}, false, {0.0f, 0.05f, 0.1f}, 71},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The camera inside the boss's body (material 28), looking back at it.
        const Vec3 eye = c.jump ? c.eye : Vec3{c.eye.x, c.eye.y, c.eye.z - 0.001f};
        boss_shell_at(eye, 28);
        if (HasFatalFailure()) return;
        camera_at(eye);
        scnenv_current().flags &= ~SCNENV_OVERRIDE;
        scnev_snow_enable(true);
        const uint32_t id = battle_boss(c.type);
        ASSERT_NE(id, 0u);
        if (!c.jump) {
            // Already standing there: the first frame's step is slow.
            boss(id)->last_camera = eye;
        }
        int snow_switches = 0;
        bool snow = scnev_snow_switch();
        auto step = [&] {
            drive(id, 0, 1);
            snow_switches += scnev_snow_switch() != snow;
            snow = scnev_snow_switch();
        };
        for (int i = 0; i < 3; ++i) {
            step();
            EXPECT_NEAR(efc_boss_scene_env().dimming, c.weights[size_t(i)], 1e-5f) << i;
        }
        const bool override_on = scnenv_current().flags & SCNENV_OVERRIDE;
        EXPECT_EQ(override_on ? scnenv_current().override_index : -1, c.weights.back() > 0 ? c.preset : -1);
        // The facing bit switched the snow off once.
        EXPECT_EQ(snow_switches, 1);
        EXPECT_FALSE(snow);
        // Looking away ends it: the weight falls back by one twentieth a tick.
        camera.forward[2] = 1;
        step();
        EXPECT_LT(efc_boss_scene_env().dimming, c.weights.back() + 0.051f);
        EXPECT_EQ(snow_switches, 2);
        EXPECT_TRUE(snow);
        camera.forward[2] = -1;
        uint32_t kill = id;
        effect_kill_ref(&kill);
        frames(1);
        colbody_destroy(&shell);
        colworld_attach(nullptr);
        fldcol_slot_release(2);
        fldcol_shutdown();
        root.close();
        root.dir.clear();
    }
}

// Shot and impact: the impact comes after the countdown, the aftermath lasts 240 ticks;
// no cue plays on the first update, and the held cue of type 0 is released at the end.
TEST_F(EfcBossTest, ImpactCuesFollowTheShotButNeverOnTheFirstUpdate) {
    struct Case {
        const char* what;
        int type;
        bool first_frame;
        char what_cue;
        int32_t cue;
        int count;
    };
    const Case cases[] = {
        {"type 0 on a later frame: a held cue", 0, false, 'h', 0x1042E, 1},
        {"type 1 on a later frame: a one-shot cue", 1, false, 'p', 0x104BE, 1},
        {"type 0 on the first update: none", 0, true, 'h', 0x1042E, 0},
        {"type 1 on the first update: none", 1, true, 'p', 0x104BE, 0},
    };
    for (const Case& c : cases) {
        enemy_sounds().clear();
        stop_shaking();
        const uint32_t id = battle_boss(c.type);
        ASSERT_NE(id, 0u);
        if (!c.first_frame) drive(id, 0, 2);
        EfcEneBossInput in;
        in.bits = 0x4;
        in.impact = true;
        mat_identity(in.impact_matrix);
        in.impact_countdown = c.first_frame ? 0.0f : 90.0f;
        efc_ene_boss_write(id, in);
        frames(c.first_frame ? 1 : 89);
        EXPECT_EQ(enemy_sound_count(c.what_cue, c.cue), 0) << c.what;
        if (!c.first_frame) frames(1);
        EXPECT_EQ(enemy_sound_count(c.what_cue, c.cue), c.count) << c.what;
        EXPECT_NEAR(boss(id)->impact_countdown, 240.0f, 1.01f) << c.what;
        EXPECT_GE(count_of(c.type ? 1793 : 1627), 1) << c.what;
        EXPECT_TRUE(shaking()) << c.what;
        const int released = enemy_sound_count('r');
        uint32_t kill = id;
        effect_kill_ref(&kill);
        frames(1);
        EXPECT_EQ(enemy_sound_count('r') - released, c.what_cue == 'h' ? c.count : 0) << c.what;
    }
}

// The hatches switch on the first update as on any other, but their cues wait for the next
// change.
TEST_F(EfcBossTest, HatchesSwitchWithoutCuesOnTheFirstUpdate) {
    const uint32_t id = battle_boss(0);
    ASSERT_NE(id, 0u);
    const OsoHandle second = boss(id)->args.second;
    oso_play_motion("default0", second, 0.0f);
    spawns_seen().clear();
    oso_set_motion_time(second, 0.0f);  // outside every "atkopen" range: state 1
    drive(id, 0, 1);
    EXPECT_EQ(count_of(1622), 16);
    EXPECT_EQ(enemy_sound_count('p', 0x10421), 0);
    oso_set_motion_time(second, 5.0f);  // inside: state 2
    drive(id, 0, 1);
    EXPECT_EQ(count_of(1623), 16);
    EXPECT_EQ(enemy_sound_count('p', 0x10422), 16);
    drive(id, 0, 1);
    EXPECT_EQ(count_of(1623), 16);  // steady: nothing new
}

// Type 1's legs: glow levels per leg bit, the overlay's emitters, hatches that open only
// with all four bits, and on a drop one shake for any number of legs (strong when all four
// were down).
TEST_F(EfcBossTest, LegBitsGlowOpenTheHatchesAndShakeOnce) {
    const uint32_t id = battle_boss(1);
    ASSERT_NE(id, 0u);
    spawns_seen().clear();
    drive(id, 0x7800, 5);
    EfcEneBoss* e = boss(id);
    for (const auto& L : e->legs) EXPECT_FLOAT_EQ(L.level, 5.0f);
    EXPECT_EQ(count_of(1791), 4);
    EXPECT_EQ(count_of(1813), 8);  // the eight hatches, state 2 from the first frame
    EXPECT_FLOAT_EQ(e->shake_timer, 0.0f);
    drive(id, 0x0800 | 0x1000, 1);  // two legs drop in the same frame
    EXPECT_FLOAT_EQ(e->shake_timer, 59.0f);
    EXPECT_EQ(e->strong_shake, 1);
    EXPECT_FLOAT_EQ(e->legs[2].level, 4.0f);
    EXPECT_FLOAT_EQ(e->legs[0].level, 6.0f);
    EXPECT_EQ(e->hatch[0].state, 1);
    EXPECT_TRUE(shaking());  // the camera stands at the leg
    // A lone leg dropping while the timer runs starts no second shake timer.
    drive(id, 0x0800, 1);
    EXPECT_FLOAT_EQ(e->shake_timer, 58.0f);
}

TEST_F(EfcBossTest, PiecesWithoutACountBindNothing) {
    const uint32_t id = battle_boss(0);
    ASSERT_NE(id, 0u);
    EfcEneBossInput in;
    in.bits = 0x8000;
    in.piece_count = 0;
    ASSERT_TRUE(efc_ene_boss_write(id, in));
    frames(1);
    EfcEneBoss* e = boss(id);
    ASSERT_NE(e->pieces, 0u);
    for (int slot : {17, 18}) {
        const int n = oso_get_indexed_node(e->pieces, slot);
        ASSERT_NE(n, 0);
        EXPECT_EQ(oso_get_node_matrix(n, e->pieces)->effect, nullptr) << slot;
    }
    // With a count the first nodes get their emitters.
    frames(1);
    in.piece_count = 2;
    ASSERT_TRUE(efc_ene_boss_write(id, in));
    frames(1);
    ASSERT_NE(e->pieces, 0u);
    for (int slot : {17, 18}) EXPECT_NE(oso_get_node_matrix(oso_get_indexed_node(e->pieces, slot), e->pieces)->effect, nullptr);
}

// Cut-scene mode: the effect makes the models; the dissolve (style 8) follows the fade
// level the cut-scene writes, and level 1 passes no fade at all.
TEST_F(EfcBossTest, CutSceneDissolveFollowsTheFadeLevel) {
    EfcEneBossArgs a;
    a.cutscene = 1;
    a.spawn_group = 3;
    const int before = oso_live_count();
    const uint32_t id = efc_spawn_ene_boss(a);
    ASSERT_NE(id, 0u);
    EfcEneBoss* e = boss(id);
    ASSERT_NE(e, nullptr);
    ASSERT_NE(e->args.main, 0u);
    EXPECT_EQ(oso_get_instance(e->args.main)->placement.id, 0x2800000u);
    EXPECT_NE(e->core_effect, 0u);
    struct Step {
        float level;
        bool fade;
        float applied;
    };
    const Step steps[] = {{1.0f, false, 1.0f}, {0.7f, true, 0.7f}, {0.4f, true, 0.4f}, {0.0f, true, 0.0f},
                          {-0.5f, true, 0.0f}, {1.0f, false, 1.0f}};
    for (const Step& s : steps) {
        ASSERT_TRUE(efc_boss_set_fade_level(id, s.level));
        frames(1);
        EXPECT_EQ(e->fade_used, s.fade) << s.level;
        const OsoInstance* inst = oso_get_instance(e->args.main);
        ASSERT_NE(inst, nullptr);
        if (s.fade) {
            EXPECT_EQ(e->last_fade.current, 8) << s.level;
            EXPECT_FLOAT_EQ(e->last_fade.level, s.applied) << s.level;
            EXPECT_EQ(inst->fade.current, 8) << s.level;
            EXPECT_FLOAT_EQ(inst->fade.level, s.applied) << s.level;
        } else {
            EXPECT_EQ(inst->fade.current, 0) << s.level;
        }
    }
    // A part of the table moves its node; other names do nothing.
    EXPECT_TRUE(efc_boss_scene_set_transform(id, "bottom", Vec3{1, 2, 3}, Vec3{0, 0, 0}));
    EXPECT_FALSE(efc_boss_scene_set_transform(id, "wing", Vec3{1, 2, 3}, Vec3{0, 0, 0}));
    // The end destroys everything the effect made.
    uint32_t kill = id;
    effect_kill_ref(&kill);
    frames(2);
    EXPECT_EQ(oso_live_count(), before);
}

}  // namespace

// The main gun's visual bullet: one per shot while none is held (kind 6, the row's arms,
// flags 0x2400) flying at the shot's aim point, none in the cut-scene mode or for a row
// without shot arms; it is ended at the impact and when the effect ends.
TEST_F(EfcBossTest, TheMainGunsGlareFliesWithTheShotAndGoesAfterTheAftermath) {
    auto pool = std::make_unique<BulletPool>();
    bullet_pool_reset(*pool);
    bullet_pool_attach(pool.get());
    auto live_glares = [] {
        int n = 0;
        for (const LightSlot& l : gain_state().flashes) n += l.lifetime >= 0.00001f;
        return n;
    };
    for (bool kill_early : {false, true}) {
        SCOPED_TRACE(kill_early);
        uint32_t id = battle_boss(1);
        ASSERT_NE(id, 0u);
        drive(id, 0, 2);
        EfcEneBossInput in;
        in.bits = 0x4;
        in.impact = true;
        mat_identity(in.impact_matrix);
        in.impact_countdown = 30.0f;
        in.aim = {3, 4, 5};
        efc_ene_boss_write(id, in);
        frames(1);
        ASSERT_EQ(live_glares(), 1);
        const uint32_t handle = boss(id)->glare;
        ASSERT_NE(handle, 0u);
        const LightSlot& g = glare_slot(handle);
        EXPECT_FLOAT_EQ(g.lifetime, 100000.0f / 60.0f);  // 100000 frames
        EXPECT_FLOAT_EQ(g.radius, 25.0f);
        EXPECT_FLOAT_EQ(g.position[2], 5.0f);  // with the bullet at the aim point
        efc_ene_boss_write(id, in);            // a second shot while the first flies: the same point
        frames(1);
        EXPECT_EQ(live_glares(), 1);
        EXPECT_EQ(boss(id)->glare, handle);
        drive(id, 0x1);  // hidden
        EXPECT_EQ(g.active, 0);
        if (kill_early) {
            effect_kill_ref(&id);
            frames(1);
            EXPECT_EQ(live_glares(), 0);  // the effect's end releases it
            continue;
        }
        drive(id, 0, 30 + 200);  // the impact, then most of the 240-frame aftermath
        EXPECT_EQ(live_glares(), 1);
        drive(id, 0, 45);
        EXPECT_EQ(live_glares(), 0);
        EXPECT_EQ(boss(id)->glare, 0u);
        effect_kill_ref(&id);
        frames(1);
    }
    bullet_pool_attach(nullptr);
}

TEST_F(EfcBossTest, TheMainGunFiresOneVisualBulletAtTheAimPoint) {
    auto pool = std::make_unique<BulletPool>();
    bullet_pool_reset(*pool);
    bullet_pool_attach(pool.get());
    auto live = [&] {
        int n = 0;
        for (const BulletWork& b : pool->rec)
            if ((b.state & bstate::LIVE) && !(b.state & bstate::END)) ++n;
        return n;
    };
    const struct {
        int type;
        int bullets;
    } rows[] = {{1, 1}, {0, 0}};  // type 0's row has no shot arms
    for (const auto& r : rows) {
        SCOPED_TRACE(r.type);
        const uint32_t id = battle_boss(r.type);
        ASSERT_NE(id, 0u);
        drive(id, 0, 2);
        EfcEneBossInput in;
        in.bits = 0x4;
        in.impact = true;
        mat_identity(in.impact_matrix);
        in.impact_countdown = 30.0f;
        in.aim = {3, 4, 5};
        efc_ene_boss_write(id, in);
        frames(1);
        EXPECT_EQ(live(), r.bullets);
        for (const BulletWork& b : pool->rec)
            if (b.state & bstate::LIVE) {
                EXPECT_EQ(b.d.kind, 6);
                EXPECT_EQ(b.d.arms_id, 553);
                EXPECT_EQ(b.d.flags & 0x2400u, 0x2400u);
                EXPECT_FLOAT_EQ(b.anchor_pos.z, 5.0f);
            }
        in.impact_countdown = 30.0f;
        efc_ene_boss_write(id, in);  // a second shot while the first flies
        frames(1);
        EXPECT_EQ(live(), r.bullets);
        frames(40);  // past the impact
        EXPECT_EQ(live(), 0);
        uint32_t kill = id;
        effect_kill_ref(&kill);
        frames(1);
        bullet_pool_reset(*pool);
    }
    // Cut-scene mode: no bullet.
    EfcEneBossArgs a;
    a.cutscene = 1;
    a.boss_type = 1;
    const uint32_t cs = efc_spawn_ene_boss(a);
    EXPECT_NE(cs, 0u);
    if (cs) {
        EfcEneBossInput in;
        in.bits = 0x4;
        efc_ene_boss_write(cs, in);
        frames(2);
        EXPECT_EQ(live(), 0);
        uint32_t kill = cs;
        effect_kill_ref(&kill);
        frames(1);
    }
    bullet_pool_attach(nullptr);
}
