// The zako model: made at spawn with its collision spheres and damage effect, placed about
// the point 1.0 above the body, hidden with its collision while not shown, jittered while
// disabled, the turret and lean nodes written, the other team's colour mark, and everything
// released at removal.
#include <cmath>

#include "base/mtxstack.h"
#include "effect/effect.h"
#include "enemy/zako/zako.h"
#include "ene_arms_fixture.h"
#include "ene_battle_fixture.h"
#include "effect/efc_damage.h"
#include "support/effect_probe.h"
#include "model/robdata_write.h"
#include "model/scnobj.h"
#include "player/player_work.h"
#include "model/colworld.h"

namespace {

EnemyId zako_id(int serial, int member) {
    return EnemyId(0xB0000000u | 1u << 23 | uint32_t(serial) << 15 | uint32_t(member) << 3 | 1u);
}

OsoWriteNode node(const char* name, float y) {
    OsoWriteNode n;
    n.name = name;
    n.pos[1] = y;
    return n;
}

// File 6 with a drone at every zako kind's index (0x17..0x1B): ROOT 1, MOTION 2, TURRET 3.
std::vector<uint8_t> drone_file() {
    std::vector<OsoWriteDesc> descs;
    for (int i = 0; i <= 0x1B; ++i) {
        OsoWriteDesc d;
        // The zako kinds carry a zako name: their damage effects have their rows.
        d.name = i >= 0x17 ? "OSODEMO_ENE_ZAKO_FLY_A01" : "OSODEMO_" + std::to_string(i);
        OsoWriteNode root = node("ROOT", 0);
        if (i >= 0x17) {
            OsoWriteNode motion = node("MOTION", 1.0f);
            motion.children.push_back(node("TURRET", 0.5f));
            root.children.push_back(motion);
        }
        // The zako kinds also open and close (the area weapon's motions).
        if (i >= 0x17)
            d.entries.emplace_back(0, std::vector<OsoWriteNode>{root},
                                   std::vector<std::string>{"default0", "open", "default1", "close"},
                                   std::vector<std::array<float, 3>>{{1, 0, 60}, {0, 0, 0.5f}, {1, 0, 60}, {0, 0, 0.5f}});
        else
            d.entries.emplace_back(0, std::vector<OsoWriteNode>{root}, std::vector<std::string>{"default0"},
                                   std::vector<std::array<float, 3>>{{1, 0, 60}});
        // Preset muzzles: TURRET and MOTION; the weapon's root: MOTION.
        if (i >= 0x17) d.entries.back().index_table = {3, 2, 0, 0, 0, 0, 0, 0, 2};
        descs.push_back(std::move(d));
    }
    return oso_file_write(descs);
}

// File 3 with the area weapons' objects at 0x0E and 0x0F: their "start", then "default".
std::vector<uint8_t> area_file() {
    std::vector<OsoWriteDesc> descs;
    for (int i = 0; i <= 0x0F; ++i) {
        OsoWriteDesc d;
        d.name = "OSODEMO_AREA_" + std::to_string(i);
        d.entries.emplace_back(0, std::vector<OsoWriteNode>{node("ROOT", 0)}, std::vector<std::string>{"start", "default"},
                               std::vector<std::array<float, 3>>{{0, 0, 0.3f}, {1, 0, 60}});
        descs.push_back(std::move(d));
    }
    return oso_file_write(descs);
}

class ZakoModel : public EneBattle {
protected:
    void SetUp() override {
        EneBattle::SetUp();
        mtx_init();
        const std::vector<uint8_t> f = drone_file();
        ASSERT_TRUE(oso_install_file(6, f.data(), f.size()));
        const std::vector<uint8_t> a = area_file();
        ASSERT_TRUE(oso_install_file(3, a.data(), a.size()));
        colworld_attach(&world);
        oso_pool_init();
        // This cabinet's player is on team 0, everyone else on team 1.
        for (size_t p = 0; p < players.records.size(); ++p) players.records[p].team = p == 0 ? 0 : 1;
        zako_list_create();
        players.records[0].flags |= pflag::HERE;
    }
    void TearDown() override {
        zako_list_destroy();
        oso_pool_exit();
        colworld_attach(nullptr);
        EneBattle::TearDown();
    }
    ZakoUnit* spawn(EnemyId id, int team) {
        if (EneRecord* r = ene_record_create(id)) r->category = 1;
        EXPECT_TRUE(zako_spawn(zako_list(), id, team, true));
        return ene_find_zako(zako_list(), id);
    }
    void tick(int n = 1) {
        for (int i = 0; i < n; ++i) zako_list_update(*zako_list());
    }
    static const OsoNode* root(const ZakoUnit& u) { return oso_get_node(0, oso_get_instance(u.model)); }
    static Vec3 node_rot(const ZakoUnit& u, const char* name) {
        Vec3 rot{0, 0, 0};
        oso_get_node_transform(oso_find_node_exact(u.model, name), u.model, nullptr, &rot, nullptr);
        return rot;
    }
    ScopedEffects effects{true};
    ColWorld world;
    static EfcDamageInput damage_input(const ZakoUnit& u) {
        const EfcDamage* d = live_effect<EfcDamage>(u.damage_effect);
        return d ? d->in : EfcDamageInput{};
    }
};

TEST_F(ZakoModel, MadeAtSpawnPlacedShownAndReleased) {
    ZakoUnit* u = spawn(zako_id(1, 0), 1);
    ASSERT_NE(u, nullptr);
    ASSERT_NE(u->model, 0u);
    EXPECT_EQ(zako_model_object_id(*u) & 0xFFF00u, oso_get_instance(u->model)->placement.id & 0xFFF00u);
    EXPECT_TRUE(oso_is_motion(u->model, "default0"));
    EXPECT_NE(u->damage_effect, 0u);
    ColBody** body = oso_get_collision_slot(u->model);
    ASSERT_TRUE(body && *body);
    Sphere s0{}, s1{};
    ASSERT_TRUE(colbody_shape_sphere(*body, 0, &s0) && colbody_shape_sphere(*body, 1, &s1));
    EXPECT_FLOAT_EQ(s0.r, 1.3f);
    EXPECT_FLOAT_EQ(s1.r, 0.9f);

    // Waiting to appear: hidden, no collision, the damage effect told so.
    EXPECT_EQ(u->visual_state, 0);
    u->body.pos = {10, 2, -4};
    u->body.angles = {0, 1.5707963f, 0};
    u->body.turret = {0.25f, 0.5f, 0};
    zako_set_visual_state(*u, 0, 0);
    tick();   // appears: visual state 3
    EXPECT_EQ(u->visual_state, 3);
    EXPECT_FALSE(root(*u)->flags & OSON_HIDDEN) << "shown while fading in";
    EXPECT_FALSE(damage_input(*u).events & 1u);
    EXPECT_NEAR(damage_input(*u).life, 1.0f, 1e-6f);

    // The model turns about the point 1.0 above the body: the root's origin stays under it.
    const Mat4& m = root(*u)->world;
    const Vec3 p = u->body.pos;
    EXPECT_NEAR(m.m[3], p.x, 1e-4f);
    EXPECT_NEAR(m.m[7], p.y, 1e-4f);
    EXPECT_NEAR(m.m[11], p.z, 1e-4f);
    EXPECT_NEAR(m.m[0], 0.0f, 1e-4f) << "turned a quarter about Y";
    const Vec3 turret = node_rot(*u, "TURRET");
    EXPECT_FLOAT_EQ(turret.x, u->body.turret.x);
    EXPECT_FLOAT_EQ(turret.y, u->body.turret.y);

    // Dead: hidden again with the collision off; the effect's mode 0.
    u->hp = 0;
    u->state = 2;
    u->visual_state = 1;
    tick();
    EXPECT_EQ(u->visual_state, 5);
    EXPECT_TRUE(root(*u)->flags & OSON_HIDDEN);
    EXPECT_TRUE(damage_input(*u).events & 1u);
    EXPECT_EQ(damage_input(*u).state, 0);
    EXPECT_FLOAT_EQ(damage_input(*u).life, 0.0f);

    const uint32_t h = u->model;
    zako_unit_gone(*u);
    EXPECT_EQ(oso_get_instance(h), nullptr) << "the model goes with the unit";
    EXPECT_EQ(u->damage_effect, 0u);
}

TEST_F(ZakoModel, DisabledUnitJittersAndFreezesItsEffect) {
    ZakoUnit* u = spawn(zako_id(1, 0), 1);
    ASSERT_NE(u, nullptr);
    tick(2);
    u->visual_state = 1;
    u->disable = 10;   // status bit 2 from the next frame
    float heights[2] = {};
    for (float& h : heights) {
        tick();
        h = root(*u)->world.m[7] - u->body.pos.y;
    }
    EXPECT_NEAR(std::fabs(heights[0] - heights[1]), 0.1f, 1e-4f) << "0.1 higher on odd disabled frames";
    EXPECT_TRUE(damage_input(*u).events & 0x80u) << "fire held";
    zako_set_visual_state(*u, 4, 0);
    EXPECT_EQ(u->damage_mode, 2);
    zako_reset_for_respawn(*u);
    EXPECT_EQ(u->damage_mode, 1);
}

TEST_F(ZakoModel, ColourMarkOnlyForTheOtherTeam) {
    struct Row {
        int team;
        bool marked;
    } rows[] = {{0, false}, {1, true}};
    int serial = 1;
    for (const Row& r : rows) {
        ZakoUnit* u = spawn(zako_id(serial++, 0), r.team);
        ASSERT_NE(u, nullptr);
        tick();
        const OsoInstance* inst = oso_get_instance(u->model);
        ASSERT_NE(inst, nullptr);
        EXPECT_EQ((inst->flags & OSO_MATERIAL_HOOKS) != 0, r.marked) << "team " << r.team;
    }
}

TEST(ZakoLean, AnglesByTable) {
    // The node's world matrix (identity rotation) at an offset from the previous position.
    struct Row {
        Vec3 offset;
        bool walking;
        int disabled;
        float x, z;
    } rows[] = {
        {{0, 1, 0}, false, 0, 0.0f, 0.0f},                 // straight above: no lean
        {{0, 1, 1}, false, 0, 0.7853982f * 1.7f, 0.0f},    // forward at 45 degrees, clamped below
        {{0, 1, 1}, true, 0, 0.34906587f, 0.0f},           // walking units lean less
        {{0, 1, 0}, false, 1, 0.08726647f, 0.0f},          // odd disabled count
        {{0, 1, 0}, false, 2, -0.08726647f, 0.0f},         // even
        {{0, 0, 0}, false, 0, 0.0f, 0.0f},                 // no offset: no lean, no NaN
    };
    for (const Row& r : rows) {
        Mat4 n;
        mat_identity(n);
        n.m[3] = r.offset.x, n.m[7] = r.offset.y, n.m[11] = r.offset.z;
        const Vec3 l = zako_lean_angles(n, Vec3{0, 0, 0}, r.walking, r.disabled);
        const float limit = r.walking ? 0.34906587f : 0.7853982f;
        EXPECT_NEAR(l.x, std::min(r.x, limit + (r.disabled ? 0.0873f : 0.0f)), 1e-4f)
            << r.offset.y << "," << r.offset.z << " walking " << r.walking << " disabled " << r.disabled;
        EXPECT_NEAR(l.z, r.z, 1e-4f);
        EXPECT_TRUE(std::isfinite(l.x) && std::isfinite(l.z));
    }
}

}  // namespace

namespace {

TEST_F(ZakoModel, MovingUnitLeansTowardsItsMovement) {
    ZakoUnit* u = spawn(zako_id(1, 0), 1);
    ASSERT_NE(u, nullptr);
    tick(2);
    u->visual_state = 1;
    u->body.vel = {0, 0, 0.5f};   // moving forward (+z)
    tick();
    ASSERT_GT(u->body.pos.z - u->body.prev_pos.z, 0.1f);
    EXPECT_GT(u->lean.x, 0.1f) << "leans forward";
    EXPECT_LE(u->lean.x, 0.7853982f + 1e-6f);
    EXPECT_NEAR(u->lean.z, 0.0f, 0.05f);
    const Vec3 rot = node_rot(*u, "MOTION");
    EXPECT_FLOAT_EQ(rot.x, u->lean.x);
    // A pending world-rotation request on the node would override the lean: none is left.
    OsoNode* motion = oso_get_node(oso_find_node_exact(u->model, "MOTION"), oso_get_instance(u->model));
    ASSERT_NE(motion, nullptr);
    motion->flags |= OSON_WORLD_ROT;
    tick();
    EXPECT_FALSE(motion->flags & OSON_WORLD_ROT);
    EXPECT_FLOAT_EQ(node_rot(*u, "MOTION").x, u->lean.x);
}

// The weapon asks the unit's model for its muzzles (preset table 0, taken round the model's
// two) and its root (table 2) by the unit's id; nothing for a unit without a model.
TEST_F(ZakoModel, WeaponNodesAreTheModelsPresetNodes) {
    ZakoUnit* u = spawn(zako_id(1, 0), 1);
    ASSERT_NE(u, nullptr);
    u->body.pos = {4, 3, 2};
    tick();
    oso_motion_step(oso_get_instance(u->model), 0.0f);
    const struct {
        int table, index;
        float height;
    } rows[] = {{0, 0, 1.5f}, {0, 1, 1.0f}, {0, 2, 1.5f}, {2, 0, 1.0f}};
    for (const auto& r : rows) {
        Mat4 m;
        ASSERT_TRUE(zako_weapon_node(r.table, uint32_t(u->id), uint8_t(r.index), &m)) << r.table << r.index;
        EXPECT_NEAR(m.m[7], u->body.pos.y + r.height, 0.05f) << r.table << " " << r.index;
    }
    Mat4 m;
    EXPECT_FALSE(zako_weapon_node(0, uint32_t(zako_id(5, 0)), 0, &m)) << "unknown unit";
    EXPECT_FALSE(zako_weapon_node(1, uint32_t(u->id), 0, &m)) << "no nodes in that table";
    zako_unit_gone(*u);
    EXPECT_FALSE(zako_weapon_node(0, uint32_t(u->id), 0, &m)) << "no model";
}

TEST_F(ZakoModel, TurretFrameFromTheModelsNode) {
    ZakoUnit* u = spawn(zako_id(1, 0), 1);
    ASSERT_NE(u, nullptr);
    u->body.pos = {4, 3, 2};
    tick();
    oso_motion_step(oso_get_instance(u->model), 0.0f);   // the tree placed under the new root
    Vec3 pos{}, angles{};
    zako_turret_frame(*u, pos, angles);
    // A unit that barely drifts hardly leans.
    EXPECT_NEAR(pos.x, u->body.pos.x, 0.02f);
    EXPECT_NEAR(pos.y, u->body.pos.y + 1.5f, 0.02f) << "MOTION 1.0 up, TURRET 0.5 above it";
    EXPECT_NEAR(pos.z, u->body.pos.z, 0.02f);
    EXPECT_TRUE(zako_model_motion_done(*u) == !oso_is_motion_playing(u->model));
    // Without a model the frame is the unit's own eye and turret angles.
    zako_unit_gone(*u);
    EXPECT_FALSE(zako_turret_node(*u, pos, angles));
}

// The area weapon on its model: opened while firing ("open", then "default1" once the open
// motion is over), its area object shown in the open state at a fifth of the area's reach
// ("start", then "default"), closed when the firing stops ("close", then "default0"), the
// area object gone with it; the cover query reaches the area's radius while open and firing.
TEST_F(ZakoModel, AreaWeaponOpensShowsItsAreaAndCloses) {
    EnemyArms::open({{462, 22, 12.0f}});   // kind 2's arms: an area of category 22
    table.groups[0].members[2].state = 2;
    ZakoUnit* u = spawn(zako_id(1, 2), 1);
    ASSERT_NE(u, nullptr);
    ASSERT_NE(u->model, 0u);
    ASSERT_FLOAT_EQ(u->area_radius, 12.0f);
    u->state = 2;
    u->visual_state = 1;   // active and fully shown
    auto settle = [](uint32_t h) {
        for (int i = 0; i < 200 && oso_is_motion_playing(h); ++i) oso_motion_step(oso_get_instance(h), 1.0f);
    };
    u->status |= ZAKO_S_FIRING;
    zako_update_open_state(*u);
    zako_update_area(*u);
    EXPECT_EQ(u->open_state, 1);
    EXPECT_TRUE(oso_is_motion(u->model, "open"));
    EXPECT_EQ(u->area_object, 0u) << "no area object while opening";
    u->status &= ~ZAKO_S_FIRING;   // stops firing while opening
    zako_update_open_state(*u);
    EXPECT_EQ(u->open_state, 1) << "the open motion finishes first";
    settle(u->model);
    zako_update_open_state(*u);
    zako_update_area(*u);
    EXPECT_EQ(u->open_state, 2);
    EXPECT_TRUE(oso_is_motion(u->model, "default1"));
    const OsoInstance* area = oso_get_instance(u->area_object);
    ASSERT_NE(area, nullptr) << "shown in the open state";
    EXPECT_EQ(area->placement.id, 0x300F00u);
    EXPECT_FLOAT_EQ(area->placement.scale.x, 2.4f);
    EXPECT_TRUE(oso_is_motion(u->area_object, "start"));
    settle(u->area_object);
    zako_update_area(*u);
    EXPECT_TRUE(oso_is_motion(u->area_object, "default"));
    // The cover query: firing, open and within reach only.
    u->status |= ZAKO_S_FIRING;
    EXPECT_TRUE(zako_area_covers(*u, vec3_add(u->body.pos, {13, 0, 0}), 1.0f, 22));
    EXPECT_FALSE(zako_area_covers(*u, vec3_add(u->body.pos, {13.5f, 0, 0}), 1.0f, 22));
    EXPECT_FALSE(zako_area_covers(*u, u->body.pos, 1.0f, 20)) << "another category";
    u->status &= ~ZAKO_S_FIRING;
    EXPECT_FALSE(zako_area_covers(*u, u->body.pos, 1.0f, 22));
    const uint32_t shown = u->area_object;
    zako_update_open_state(*u);
    zako_update_area(*u);
    EXPECT_EQ(u->open_state, 3);
    EXPECT_TRUE(oso_is_motion(u->model, "close"));
    EXPECT_EQ(u->area_object, 0u);
    EXPECT_EQ(oso_get_instance(shown), nullptr) << "the area object is destroyed";
    settle(u->model);
    zako_update_open_state(*u);
    EXPECT_EQ(u->open_state, 0);
    EXPECT_TRUE(oso_is_motion(u->model, "default0"));
    zako_list_destroy();   // its arms unit goes before the arms task
    EnemyArms::close();
}

}  // namespace
