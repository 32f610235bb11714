// The effect classes over a running manager: impacts by their arms rows, surface marks on
// collision triangles, locators on robot parts, the robot controller's foot effects, the
// bullet effect's stale handles, melee streaks and vehicle lights.
#include <cmath>
#include <cstring>
#include <memory>

#include "arms/armstable.h"
#include "arms/bullet.h"
#include "arms/atob.h"
#include "base/dbhd.h"
#include "base/task.h"
#include "base/objhandle.h"
#include "effect/efc_callbacks.h"
#include "effect/efc_impact.h"
#include "effect/efc_marks.h"
#include "effect/efc_melee.h"
#include "effect/efc_rob.h"
#include "effect/efc_shot.h"
#include "effect/efc_tables.h"
#include "efc_fixture.h"
#include "model/avatar.h"
#include "render/objset.h"
#include "model/robdata_write.h"
#include "model/fldcol.h"
#include "model/fldcol_write.h"
#include "support/demo_field.h"
#include "render/spr.h"
#include "render/spr_bank_parse.h"
#include "render/spr_write.h"

namespace {

// ---- collision: a triangle fan and attribute tiles in slot 2 of a temporary root ----

class EfcStage : public EfcTest {
protected:
    DemoFieldRoot root;
    uint32_t body = 0;
    // Part 0: a fan of `fan` triangles around the origin (radius 1, y 0); part 1: four
    // 10 x 10 tiles along x from 100 with the given attributes.
    void stage(int fan, const std::vector<uint32_t>& tiles = {}) {
        std::string err;
        ASSERT_TRUE(root.open("qvd_efc_", &err)) << err;
        FldWriteMesh m;
        m.name = "efc_fan";
        m.cell_size = 0;
        for (int i = 0; i < fan; ++i) {
            const float a0 = 2.0f * float(M_PI) * float(i) / float(fan), a1 = 2.0f * float(M_PI) * float(i + 1) / float(fan);
            fldw_add_tri(m, Vec3{0, 0, 0}, Vec3{std::cos(a1), 0, std::sin(a1)}, Vec3{std::cos(a0), 0, std::sin(a0)}, 1);
        }
        for (size_t t = 0; t < tiles.size(); ++t) {
            const float x = 100.0f + 10.0f * float(t);
            fldw_add_quad(m, Vec3{x, 0, -5}, Vec3{x, 0, 5}, Vec3{x + 10, 0, 5}, Vec3{x + 10, 0, -5}, tiles[t]);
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
        EfcTest::TearDown();
    }
    static uint32_t hit_below(const Vec3& p) {
        FldColQuery q;
        fldcol_query_init(q);
        Vec3 h;
        if (!fldcol_segment_query(Vec3{p.x, p.y - 10, p.z}, q, h, Vec3{p.x, p.y + 1, p.z})) return 0;
        return fldcol_query_hit_id(q);
    }
};

TEST_F(EfcStage, MarkCoversTheFanAndRefusesAFullTriangleList) {
    stage(8);
    const uint32_t hit = hit_below(Vec3{0.2f, 0, 0.05f});
    ASSERT_NE(hit, 0u);
    EfcMarkRequest r;
    efc_mark_request_init(&r);
    r.group = 2;  // the plain arms' group: every fan triangle qualifies
    r.layers = 1;
    r.size_scale = 6.0f;  // 3 x 3 box: the query radius reaches the whole fan
    r.hit_id = hit;
    r.arms = 0;
    ASSERT_EQ(efc_mark_place(&r), 1);
    EXPECT_EQ(r.triangle_count, 8);
    EXPECT_EQ(efc_marks_live(), 8);
    for (int i = 0; i < EFC_MARKS; ++i) {
        const EfcMark* m = efc_mark_at(i);
        if (!m) continue;
        ASSERT_GE(m->vertex_count, 4);
        for (int k = 0; k < m->vertex_count; ++k) {
            EXPECT_NEAR(m->pos[k].y, 0.0f, 1e-5f);
            EXPECT_LE(std::hypot(m->pos[k].x, m->pos[k].z), 1.0f + 1e-4f);
        }
    }
    // The body going away takes exactly its marks.
    efc_marks_remove_body(hit >> 16);
    EXPECT_EQ(efc_marks_live(), 0);
}

TEST_F(EfcStage, ThirtyTwoTrianglesAroundThePointDropTheRequest) {
    stage(32);
    EfcMarkRequest r;
    efc_mark_request_init(&r);
    r.group = 2;
    r.size_scale = 6.0f;
    r.hit_id = hit_below(Vec3{0.2f, 0, 0.05f});
    EXPECT_EQ(efc_mark_place(&r), 0);
    EXPECT_EQ(efc_marks_live(), 0);
}

TEST_F(EfcStage, MarksOfOneSecondFadeOutAndThePoolRecyclesTheOldest) {
    stage(4);
    EfcMarkRequest r;
    efc_mark_request_init(&r);
    r.group = 13;  // a flat row of one second; layers 1 and 2 of the group are empty
    r.layers = 3;
    ASSERT_EQ(efc_mark_place(&r), 1);
    EXPECT_EQ(efc_marks_live(), 1);
    frames(60);
    EXPECT_EQ(efc_marks_live(), 1);
    frames(1);
    EXPECT_EQ(efc_marks_live(), 0);
    // A full pool: the 1025th mark takes the record of the one that lived longest.
    for (int i = 0; i < EFC_MARKS; ++i) {
        r.position = Vec3{float(i), 0, 0};
        efc_mark_place(&r);
        if (i == 0) frames(1);
    }
    EXPECT_EQ(efc_marks_live(), EFC_MARKS);
    r.position = Vec3{-5, 0, 0};
    efc_mark_place(&r);
    EXPECT_EQ(efc_marks_live(), EFC_MARKS);
    bool first_left = true, newest = false;
    for (int i = 0; i < EFC_MARKS; ++i) {
        const EfcMark* m = efc_mark_at(i);
        if (m && m->centre.x == 0.0f) first_left = false;
        if (m && m->centre.x == -5.0f) newest = true;
    }
    EXPECT_TRUE(first_left);
    EXPECT_TRUE(newest);
}

// ---- impacts ----

class EfcObjects : public EfcTest {
protected:
    void SetUp() override {
        EfcTest::SetUp();
        // File 3: the impact objects of the table (descriptions 0, 1 and 2).
        std::vector<OsoWriteDesc> descs(3);
        for (int i = 0; i < 3; ++i) {
            OsoWriteNode n;
            n.name = "ROOT";
            descs[size_t(i)].name = "EFC_OBJ" + std::to_string(i);
            descs[size_t(i)].entries.push_back(OsoWriteEntry{0, {n}, {"hit0"}, {{0, 0, 1}}});
        }
        const std::vector<uint8_t> img = oso_file_write(descs);
        ASSERT_TRUE(oso_install_file(3, img.data(), img.size()));
        oso_pool_init();
    }
    void TearDown() override {
        EfcTest::TearDown();
        oso_pool_exit();
    }
};

TEST_F(EfcObjects, ImpactIsKeptOnlyWhenItsRowMakesAnObject) {
    struct Case {
        int arms;
        bool kept;
        int burst;  // the row's emitter B on a plain surface
    };
    const Case cases[] = {
        {0, false, 20},   // guns: particles only
        {1, true, 22},    // cannons: impact object with its sound
        {5, true, 20},    // sticking charges: impact object
        {1011, false, 20},
    };
    for (const Case& c : cases) {
        spawns_seen().clear();
        EfcImpactArgs a;
        a.arms = c.arms;
        a.life = 30;
        a.target = obj_handle_make(OBJ_KIND_MACHINE, 1);  // a target that is not a player
        const uint32_t id = efc_impact_spawn(a);
        EXPECT_EQ(id != 0, c.kept) << c.arms;
        EXPECT_EQ(count_of(c.burst), 1) << c.arms;
        if (!id) continue;
        auto* e = dynamic_cast<EfcImpact*>(effect_from_id(id));
        ASSERT_NE(e, nullptr);
        const uint32_t object = e->object;
        EXPECT_NE(oso_get_instance(object), nullptr);
        frames(29);
        EXPECT_NE(effect_from_id(id), nullptr) << c.arms;
        frames(2);
        EXPECT_EQ(effect_from_id(id), nullptr) << c.arms;
        EXPECT_EQ(oso_get_instance(object), nullptr) << c.arms;  // finish removed it
    }
}

TEST_F(EfcObjects, ImpactEndsWithItsTargetAndOnLiquid) {
    RobModel* m = give_robot(3);
    ASSERT_NE(m, nullptr);
    m->flags |= RM_DRAWN;
    EfcImpactArgs a;
    a.arms = 1;
    a.life = 1000;
    a.target = obj_handle_make(OBJ_KIND_PLAYER, 3);
    const uint32_t id = efc_impact_spawn(a);
    ASSERT_NE(id, 0u);
    frames(3);
    EXPECT_NE(effect_from_id(id), nullptr);
    m->flags &= ~RM_DRAWN;  // the robot is no longer drawn: its hit object goes
    frames(1);
    EXPECT_EQ(effect_from_id(id), nullptr);
    // No object on water or other liquids, whatever the row asks for.
    for (uint32_t attr : {0x20u, 0x20000u}) {
        a.attr_override = attr;
        EXPECT_EQ(efc_impact_spawn(a), 0u) << attr;
    }
    // Life 0: removed on the first update.
    a.attr_override = 0;
    a.life = 0;
    const uint32_t once = efc_impact_spawn(a);
    ASSERT_NE(once, 0u);
    frames(1);
    EXPECT_EQ(effect_from_id(once), nullptr);
}

// Sign arms (group 87) leave a sign whose face shows the shooter's picture, faded in
// between 20 and 30 from the camera; marking arms (group 95) keep their object only while
// the target carries their stacked-hit entry.
class EfcSigns : public EfcObjects {
protected:
    DemoFieldRoot root;
    static constexpr uint32_t kFace = 0x2A0;
    void SetUp() override {
        EfcObjects::SetUp();
        ArmsTableImage img;
        img.records.assign(ARMS_COUNT, arms_record_blank());
        img.alts.assign(ARMS_ALT_COUNT, arms_record_blank());
        img.records[644].group = img.records[645].group = 87;
        img.records[653].group = 95;  // a sticking charge's row: it makes an object
        arms_table_install(img);
        std::string err;
        ASSERT_TRUE(root.open("qvd_efcsign_", &err)) << err;
        root.write_bytes("rom/objset/texdb.bin", dbhd_write_hashed({{"ef_robo_sgn00", kFace}}, 2));
        objset_init();
        // The effects' sprite bank with the sign picture at index 0x131, in its texture 1.
        SprWriteBank bank;
        spr_w_add_cells(bank, "t0", {"first"}, [](int, uint32_t, uint32_t) { return 0xFFFFFFFFu; });
        spr_w_add_cells(bank, "t1", {"other"}, [](int, uint32_t, uint32_t) { return 0xFF0000FFu; });
        while (bank.sprites.size() < 0x131) bank.sprites.push_back(SprWriteSprite{"", 0, 0, 0, 1, 1});
        bank.sprites.push_back(SprWriteSprite{"sign", 1, 8, 8, 16, 16});
        spr_banks_reset();
        root.write_bytes("rom/2d/spr_effect.bin", spr_write_bank(bank));
        ASSERT_TRUE(spr_load_bank(8));
        task_system_init();
        atob_open();
    }
    void TearDown() override {
        close_all_tasks();
        spr_banks_reset();
        objset_term();
        arms_table_clear();
        root.close();
        EfcObjects::TearDown();
    }
};

TEST_F(EfcSigns, SignFaceAndFadeByArmsAndDistance) {
    struct Case {
        const char* what;
        int arms, shooter;
        float distance;
        uint32_t picture;  // the face's replacement; 0: the sign keeps its own texture
        float fade;
    };
    const Case cases[] = {
        {"the sign sprite's texture", 644, 1, 25.0f, spr_make_texture_id(8, 1), 0.5f},
        {"a shooter without a rendered avatar", 645, 1, 50.0f, 0, 1.0f},
        {"right at the camera", 645, 1, 5.0f, 0, 0.0f},
    };
    for (const Case& c : cases) {
        EfcImpactArgs a;
        a.arms = c.arms;
        a.shooter = c.shooter;
        a.life = 100;
        a.pos = Vec3{0, 0, c.distance};
        a.target = obj_handle_make(OBJ_KIND_MACHINE, 1);
        const uint32_t id = efc_impact_spawn(a);
        ASSERT_NE(id, 0u) << c.what;
        auto* e = dynamic_cast<EfcImpact*>(effect_from_id(id));
        ASSERT_NE(e, nullptr);
        const OsoInstance* inst = oso_get_instance(e->object);
        ASSERT_NE(inst, nullptr) << c.what;
        EXPECT_EQ(inst->desc, oso_description(0x300200)) << c.what;  // the sign, not the charge's object
        EXPECT_EQ(inst->overrides.count, c.picture ? 1u : 0u) << c.what;
        if (c.picture) {
            EXPECT_EQ(inst->overrides.pair[0][0], kFace) << c.what;
            EXPECT_EQ(inst->overrides.pair[0][1], c.picture) << c.what;
        }
        frames(1);
        EXPECT_NEAR(inst->extra_value, std::sin(0.99f * float(M_PI) * 0.5f) * c.fade, 1e-4f) << c.what;
        uint32_t k = id;
        effect_kill_ref(&k);
        frames(1);
    }
}

// The pilot's sign looks the shooter's avatar up in the pool each time and gives the
// reference back: a battle of signs would otherwise pin the avatar for good.
TEST_F(EfcSigns, ThePilotsSignGivesBackTheAvatarItLooksUp) {
    avatar_pool_construct();
    avatar_pool_enable();
    AvatarInst* shooter = avatar_create(avatar_player_key(3));
    ASSERT_NE(shooter, nullptr);
    const int refs = shooter->refs;
    for (int i = 0; i < 3; ++i) {
        EfcImpactArgs a;
        a.arms = 645;
        a.shooter = 3;
        a.life = 100;
        a.pos = Vec3{0, 0, 50.0f};
        a.target = obj_handle_make(OBJ_KIND_MACHINE, 1);
        uint32_t id = efc_impact_spawn(a);
        ASSERT_NE(id, 0u);
        EXPECT_EQ(shooter->refs, refs) << "sign " << i;
        effect_kill_ref(&id);
        frames(1);
    }
    EXPECT_EQ(efc_sign_texture(645, 3), 0u) << "an avatar not yet rendered has no picture";
    EXPECT_EQ(shooter->refs, refs);
    avatar_release(&shooter);
    EXPECT_EQ(avatar_pool_used(), 0) << "the avatar goes with its owner's release";
    avatar_pool_construct();
}

TEST_F(EfcSigns, MarkingObjectLivesWhileTheTargetCarriesItsEntry) {
    const uint32_t target = obj_handle_make(OBJ_KIND_MACHINE, 4);
    const int32_t key = 77;
    ASSERT_TRUE(atob_add(int32_t(target), key, 1, 1000.0f, 653, 0, 0, 0));
    EfcImpactArgs a;
    a.arms = 653;
    a.life = 1000;
    a.target = target;
    a.target_sub = key;
    const uint32_t id = efc_impact_spawn(a);
    ASSERT_NE(id, 0u);
    frames(3);
    ASSERT_NE(effect_from_id(id), nullptr);
    ASSERT_TRUE(atob_remove(int32_t(target), key, 1));
    frames(1);
    EXPECT_EQ(effect_from_id(id), nullptr);
}

TEST_F(EfcTest, TeamMateHitIsSmallAndWithoutFlash) {
    players.records[1].team = 0;
    players.records[2].team = 0;
    players.records[4].team = 1;
    ASSERT_NE(give_robot(2), nullptr);
    ASSERT_NE(give_robot(4), nullptr);
    for (int target : {2, 4}) {
        spawns_seen().clear();
        EfcImpactArgs a;
        a.arms = 1;  // scale 1.5
        a.mode = 1;  // robot hit with emitter 29
        a.shooter = 1;
        a.attach_mode = 2;
        a.attach_object = target;
        efc_impact_spawn(a);
        const SpawnSeen* s = last_of(29);
        ASSERT_NE(s, nullptr);
        EXPECT_FLOAT_EQ(s->scale, target == 2 ? 0.3f : 1.5f);
    }
}

// ---- locators on robot parts ----

TEST_F(EfcTest, LocatorFollowsTheRobotAndKeepsItsLastMatrixWhenTheRobotGoes) {
    RobModel* m = give_robot(0);
    ASSERT_NE(m, nullptr);
    LocatorTriple t;
    t.callback = efc_cb_robot_part;
    t.first = efc_rob_model_ref(m);
    t.second = uint32_t(-1);  // the placement
    const int32_t loc = locator_create(t);
    ASSERT_GT(loc, 0);
    for (float x : {1.0f, 4.0f}) {
        m->position = Vec3{x, 2, 0};
        effect_manager_draw(nullptr);
        EXPECT_FLOAT_EQ(locator_get_world(loc, 0).m[3], x);
    }
    rob_model_destroy(m);
    players.robot[0] = nullptr;
    float out[16];
    EXPECT_FALSE(efc_cb_robot_part(t.first, uint32_t(-1), out));
    effect_manager_draw(nullptr);
    EXPECT_FLOAT_EQ(locator_get_world(loc, 0).m[3], 4.0f);
    EXPECT_FLOAT_EQ(locator_get_world(loc, 0).m[7], 2.0f);
    // Parts outside -2..30 are refused.
    RobModel* n = give_robot(1);
    for (uint32_t part : {31u, uint32_t(-3)}) EXPECT_FALSE(efc_cb_robot_part(efc_rob_model_ref(n), part, out));
}

// ---- bullets ----

TEST_F(EfcTest, StaleBulletHandleEndsTheTrailInsteadOfReadingTheSlot) {
    auto pool = std::make_unique<BulletPool>();
    bullet_pool_attach(pool.get());
    BulletWork& b = pool->rec[3];
    b.state = bstate::LIVE;
    b.slot_handle = 3u << 12 | 7u;
    mat_identity(b.world);
    b.world.m[3] = 5.0f;
    EfcBulletArgs a;
    a.arms = 2;  // a trail row
    a.follow_mode = 0;
    a.follow_object = b.slot_handle;
    const uint32_t id = efc_bullet_spawn(a);
    ASSERT_NE(id, 0u);
    frames(2);
    EXPECT_NE(effect_from_id(id), nullptr);
    float out[16];
    EXPECT_TRUE(efc_cb_arms_object(b.slot_handle, 0, out));
    // The slot is taken by another bullet: the old handle names nothing.
    b.slot_handle = 3u << 12 | 8u;
    EXPECT_FALSE(efc_cb_arms_object(3u << 12 | 7u, 0, out));
    EXPECT_FALSE(efc_cb_arms_object(300u << 12, 0, out));
    frames(1);
    EXPECT_EQ(effect_from_id(id), nullptr);
    // A pool that is gone: the callback answers false without touching it.
    const uint32_t id2 = efc_bullet_spawn([&] {
        EfcBulletArgs c = a;
        c.follow_object = b.slot_handle;
        return c;
    }());
    ASSERT_NE(id2, 0u);
    bullet_pool_attach(nullptr);
    pool.reset();
    EXPECT_FALSE(efc_cb_arms_object(3u << 12 | 8u, 0, out));
    frames(1);
    effect_manager_draw(nullptr);
    EXPECT_EQ(effect_from_id(id2), nullptr);
}

// A scene moves a trail it took from its bullet by its head; any other reference is left.
TEST_F(EfcTest, SetPositionMovesATrailsHead) {
    EfcBulletArgs a;
    a.arms = 2;  // a trail row
    a.follow_mode = 9;
    uint32_t id = efc_bullet_spawn(a);
    ASSERT_NE(id, 0u);
    efc_set_position(id, Vec3{1, 2, 3});
    auto* b = dynamic_cast<EfcBullet*>(effect_from_id(id));
    ASSERT_NE(b, nullptr);
    EXPECT_FLOAT_EQ(b->last.x, 1.0f);
    EXPECT_FLOAT_EQ(b->last.y, 2.0f);
    EXPECT_FLOAT_EQ(b->last.z, 3.0f);
    efc_set_position(0, Vec3{4, 5, 6});
    EXPECT_FLOAT_EQ(b->last.z, 3.0f);
    effect_kill_ref(&id);
    efc_set_position(id, Vec3{4, 5, 6});  // gone: nothing to move
}

TEST_F(EfcTest, BulletCullsFollowItsSpeed) {
    struct Case {
        float speed;
        int speed_class;
        float spawn_cull, update_cull;
    };
    const Case cases[] = {{0, 0, 0, 0}, {100, 1, 150, 120}, {10, 0, 60, 60}, {200, 0, 220, 220}};
    for (const Case& c : cases) {
        EmitterParams seen;
        static EmitterParams* dst;
        dst = &seen;
        emitter_set_spawn_observer([](int, int32_t, const EmitterParams& p) { *dst = p; });
        EfcBulletArgs a;
        a.arms = 0;
        a.follow_mode = 9;
        a.speed = c.speed;
        a.speed_class = c.speed_class;
        uint32_t id = efc_bullet_spawn(a);
        ASSERT_NE(id, 0u);
        EXPECT_FLOAT_EQ(seen.spawn_cull, c.spawn_cull) << c.speed;
        EXPECT_FLOAT_EQ(seen.update_cull, c.update_cull) << c.speed;
        effect_kill_ref(&id);
    }
}

// ---- the robot controller's foot effects ----

class EfcRobStage : public EfcStage {};

TEST_F(EfcRobStage, FootEffectsFollowTheSurfaceTableAndTheBodyKind) {
    stage(4, {0x291, 0x1001, 0x20001, 0x1});  // bit 0: the polygon takes part in queries
    struct Case {
        int kind;
        float x;  // tile centre
        int dust, dust_n, step, step_n, landing_n;
    };
    const Case cases[] = {
        {2, 105, 93, 2, 98, 2, 2},    // class 1: dust at both feet, step puffs, landing burst
        {2, 115, 1063, 2, 99, 2, 2},  // class 4
        {2, 125, 94, 1, 101, 0, 0},   // standing in a liquid: one ripple instead of dust; steps suppressed
        {3, 105, 93, 0, 98, 2, 2},    // the hover body's row has no foot dust
        {0, 105, 0, 0, 0, 0, 0},      // crew: all-zero rows, nothing at all
    };
    for (const Case& c : cases) {
        spawns_seen().clear();
        RobModel* m = give_robot(5, c.kind);
        ASSERT_NE(m, nullptr);
        EfcRobArgs s;
        s.model = m;
        s.player = 5;
        uint32_t id = efc_spawn_rob(s);
        ASSERT_NE(id, 0u);
        for (int f = 0; f < 4; ++f) {
            const float step = 0.3f * float(f);
            const Vec3 centre{c.x + step, 0, 0}, left{c.x + step, 0, -1}, right{c.x, 0, 1};
            m->ground.point[0] = centre;
            m->ground.point[1] = left;
            m->ground.point[2] = right;
            for (int k = 0; k < 3; ++k) m->ground.hit_id[k] = hit_below(m->ground.point[k]);
            efc_rob_set_flags(id, 1u | 2u | (f == 2 ? 8u : 0u), 0);
            frames(1);
        }
        const std::string at = std::to_string(c.kind) + " @" + std::to_string(int(c.x));
        if (c.kind == 0) {
            EXPECT_TRUE(spawns_seen().empty()) << at;
        }
        if (c.dust) {
            EXPECT_EQ(count_of(c.dust), c.dust_n) << at;
        }
        if (c.step) {
            EXPECT_EQ(count_of(c.step), c.step_n) << at;
        }
        EXPECT_EQ(count_of(110), c.landing_n) << at;
        // Another cabinet's robot never gets skid puffs (row words 3 and 18 of class 1).
        EXPECT_EQ(count_of(103) + count_of(1513), 0) << at;
        effect_kill_ref(&id);
        frames(1);
        rob_model_destroy(m);
        players.robot[5] = nullptr;
    }
}

TEST_F(EfcTest, RobotControllerWithoutModelIsNotCreated) {
    EfcRobArgs s;
    EXPECT_EQ(efc_spawn_rob(s), 0u);
}

// ---- melee and vehicles ----

TEST_F(EfcTest, AttackRefusesBadPartsAndPlacesThrustAndSwing) {
    RobModel* att = give_robot(1);
    RobModel* tgt = give_robot(2);
    ASSERT_TRUE(att && tgt);
    EfcAttackArgs a;
    a.target = 2;
    a.attacker = 1;
    a.arms = 0;
    a.part = 31;
    EXPECT_EQ(efc_attack_spawn(a), 0u);  // a target part above 30 is refused
    a.arms = 4;
    a.part = 2;
    EXPECT_EQ(efc_attack_spawn(a), 0u);  // the arms row refuses streaks
    // Object target: a thrust of length 1 sits on the hit point and lives no frame.
    a.arms = 0;
    a.target = int32_t(obj_handle_make(OBJ_KIND_MACHINE, 5));
    a.pos = Vec3{3, 1, 2};
    a.mode = 1;
    spawns_seen().clear();
    const uint32_t thrust = efc_attack_spawn(a);
    ASSERT_NE(thrust, 0u);
    const SpawnSeen* s = last_of(123);
    ASSERT_NE(s, nullptr);
    EXPECT_FLOAT_EQ(s->pos[0], 3.0f);
    EXPECT_FLOAT_EQ(s->pos[2], 2.0f);
    frames(1);
    EXPECT_EQ(effect_from_id(thrust), nullptr);
    // A swing of length 0 keeps rate 1 and stays on the pivot for its 9 frames.
    a.mode = 0;
    a.length = 0.0f;
    spawns_seen().clear();
    const uint32_t swing = efc_attack_spawn(a);
    ASSERT_NE(swing, 0u);
    s = last_of(122);
    ASSERT_NE(s, nullptr);
    EXPECT_FLOAT_EQ(s->rate, 1.0f);
    EXPECT_NEAR(s->pos[1], 1.0f, 1e-5f);
    frames(8);
    EXPECT_NE(effect_from_id(swing), nullptr);
    frames(1);
    EXPECT_EQ(effect_from_id(swing), nullptr);
}

TEST_F(EfcTest, VehicleLightsKeepVehiclesApartAfterOthersGo) {
    uint32_t v1 = efc_spawn_vehicle(EfcVehicleArgs{}), v2 = efc_spawn_vehicle(EfcVehicleArgs{});
    ASSERT_TRUE(v1 && v2);
    effect_kill_ref(&v1);
    frames(1);
    const uint32_t v3 = efc_spawn_vehicle(EfcVehicleArgs{});  // the live count is what v2 had at its start
    ASSERT_NE(v3, 0u);
    const auto* a = dynamic_cast<EfcVehicle*>(effect_from_id(v2));
    const auto* b = dynamic_cast<EfcVehicle*>(effect_from_id(v3));
    ASSERT_TRUE(a && b);
    for (int k = 0; k < 6; ++k)
        for (int j = 0; j < 6; ++j) EXPECT_NE(a->light_byte(k), b->light_byte(j)) << k << " " << j;
    EXPECT_EQ(efc_vehicle_live_count(), 2);
}

// ---- tables ----

TEST(EfcTables, LookupsClampTheirIdsAndColumns) {
    EXPECT_EQ(efc_arms_row(-5).arms, 0);
    EXPECT_EQ(efc_arms_row(5000).arms, 1011);
    EXPECT_EQ(efc_lookup_row_param(-5), efc_arms_row(0).param);
    EXPECT_EQ(efc_arms_muzzle_emitter(2, 7), efc_arms_muzzle_emitter(2, 2));
    struct Surf {
        uint32_t attr;
        int material, liquid, cls;
    };
    const Surf s[] = {{0x20 | 0x20000, 0, 0, 0}, {0, 0, 2, 6}, {0, 25, 0, 7}, {0x10, 0, 0, 1}, {0x100, 0, 0, 2},
                      {0x8, 0, 0, 3},          {0x1000, 0, 0, 4}, {0x200000, 0, 0, 5}, {0, 3, 0, 1}, {0, 0, 0, 8}};
    for (const Surf& c : s) EXPECT_EQ(efc_surface_class(c.attr, c.material, c.liquid), c.cls) << c.attr;
    EXPECT_EQ(efc_surface_emitter(0x601000, 0x1000, 0), 1055);
    EXPECT_EQ(efc_surface_emitter(0x602000, 0x1000, 0), 0);
}

TEST(EfcHelpers, PointPairKeepsTheFirstPair) {
    EfcPointPair p;
    efc_point_pair_push(&p, Vec3{1, 2, 3}, Vec3{4, 5, 6});
    efc_point_pair_push(&p, Vec3{7, 7, 7}, Vec3{8, 8, 8});
    EXPECT_EQ(p.count, 1);
    EXPECT_FLOAT_EQ(p.a.x, 1.0f);
    EXPECT_FLOAT_EQ(p.b.z, 6.0f);
}

}  // namespace

namespace {

// Two lights on a robot 10 units in front of the camera (identity view: no camera is in
// use), the second one turned away when asked.
EfcGlintRequest glint_request(const Vec3& at, bool second_away) {
    EfcGlintRequest r;
    r.flags = 1;
    r.position = at;
    r.light_count = 2;
    for (int i = 0; i < 2; ++i) {
        mat_identity(r.lights[i]);
        mat_translate(r.lights[i], at.x + float(i), at.y, at.z);
    }
    if (second_away) mat_rot_y(r.lights[1], float(M_PI));
    return r;
}

TEST_F(EfcTest, GlintsShowOnMovingRobotsLightsThatFaceTheCamera) {
    EfcGlintState s;
    Vec3 at{0, 0, -10};
    efc_glint_update(&s, glint_request(at, true));
    spawns_seen().clear();
    // Standing still: none.
    efc_glint_update(&s, glint_request(at, true));
    EXPECT_TRUE(spawns_seen().empty());
    EXPECT_EQ(s.handle[0], 0u);
    // Moving one unit a frame: the light facing the camera streaks, the other does not.
    at.x += 1.0f;
    efc_glint_update(&s, glint_request(at, true));
    EXPECT_EQ(count_of(1604), 1);
    EXPECT_NE(s.handle[0], 0u);
    EXPECT_EQ(s.handle[1], 0u);
    // Near mode: a jump of more than 10 removes every glint at once.
    EfcGlintRequest near = glint_request(Vec3{at.x + 20.0f, 0, -10}, false);
    near.flags |= 2;
    efc_glint_update(&s, near);
    EXPECT_EQ(s.handle[0], 0u);
    EXPECT_EQ(s.handle[1], 0u);
}

}  // namespace

namespace {

TEST_F(EfcObjects, NodeEmitterFollowsItsNodeUntilRebound) {
    const Vec3 at{2, 0, 0};
    OsoHandle h = oso_create(0x300000, &at, nullptr);
    ASSERT_NE(h, 0u);
    oso_update_instance(oso_get_instance(h), 1.0f);
    // Emitter 0: a live effect that spawns nothing.
    EfcOsoDesc idle;
    efc_oso_bind(h, 0, idle, 2);
    const uint32_t first = uint32_t(reinterpret_cast<uintptr_t>(oso_get_node_matrix(0, h)->effect));
    ASSERT_NE(effect_from_id(first), nullptr);
    EXPECT_TRUE(spawns_seen().empty());
    // Rebinding the node ends it; the new one spawns at the node's position.
    EfcOsoDesc d;
    d.emitter = 40;
    d.absolute = 1;
    efc_oso_bind(h, 0, d, 2);
    frames(1);
    EXPECT_EQ(effect_from_id(first), nullptr);
    const SpawnSeen* s = last_of(40);
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(s->has_pos);
    EXPECT_FLOAT_EQ(s->pos[0], 2.0f);
    const uint32_t second = uint32_t(reinterpret_cast<uintptr_t>(oso_get_node_matrix(0, h)->effect));
    EXPECT_NE(effect_from_id(second), nullptr);
    // Destroying the object detaches its effects.
    oso_destroy(&h);
    frames(1);
    EXPECT_EQ(effect_from_id(second), nullptr);
}

}  // namespace

namespace {

bool port_matrix(uint32_t, uint32_t, float out[16]) {
    Mat4 m;
    mat_identity(m);
    mat_translate(m, 1, 2, 3);
    std::memcpy(out, m.m, sizeof m.m);
    return true;
}

TEST_F(EfcTest, CartridgeKeepsOnlyTheLocalPlayersDelayedCase) {
    set_local_player(1);
    struct Case {
        int arms, owner, shot;
        bool kept;
    };
    const Case cases[] = {
        {0, 1, 3, true},    // this cabinet's player, the row's shot
        {0, 2, 3, false},   // another cabinet's player
        {0, 1, 2, false},   // another shot
        {8, 1, 3, false},   // a chance of 0: never drawn, never divided by
    };
    for (const Case& c : cases) {
        spawns_seen().clear();
        EfcCartridgeSpawn a;
        a.arms = c.arms;
        a.owner = obj_handle_make(OBJ_KIND_PLAYER, uint32_t(c.owner));
        a.shot = c.shot;
        a.port.callback = port_matrix;
        a.delay = 3;
        const uint32_t id = efc_cartridge_spawn(a);
        EXPECT_EQ(id != 0, c.kept) << c.arms << " " << c.owner << " " << c.shot;
        const SpawnSeen* s = last_of(32);  // the case plays in every case
        ASSERT_NE(s, nullptr);
        EXPECT_FLOAT_EQ(s->pos[1], 2.0f);
        if (!id) continue;
        frames(3);
        EXPECT_EQ(count_of(936), 0);
        frames(1);
        EXPECT_EQ(count_of(936), 1);
        EXPECT_EQ(effect_from_id(id), nullptr);
    }
}

}  // namespace
