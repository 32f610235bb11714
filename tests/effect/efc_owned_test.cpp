// The long-lived effects their owners drive through effect ids: damage and status, cores,
// ports, markers, chains and the state-switched node effects.
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "arms/armstable.h"
#include "arms/arms_kinds.h"
#include "arms/bullet.h"
#include "base/objhandle.h"
#include "effect/efc_callbacks.h"
#include "effect/efc_chain.h"
#include "effect/efc_core.h"
#include "effect/efc_damage.h"
#include "core/gameflow.h"
#include "core/gamerule.h"
#include "effect/efc_env.h"
#include "effect/efc_links.h"
#include "effect/efc_marker.h"
#include "effect/efc_state.h"
#include "effect/efc_tables.h"
#include "efc_fixture.h"
#include "field/machine.h"
#include "effect/efc_rob.h"
#include "effect/efc_shot.h"
#include "model/props.h"
#include "model/robact.h"
#include "model/robdata_write.h"
#include "model/robmodel.h"
#include "render/camera/camera.h"
#include "support/scoped_imports.h"
#include "effect/effect_imports.h"

namespace {

struct SoundCall {
    char what;  // 'p' one-shot, 'h' held, 'm' moved, 'r' released
    int32_t cue;
    float level;
};
std::vector<SoundCall>& sounds() {
    static std::vector<SoundCall> v;
    return v;
}
int sound_count(char what, int32_t cue) {
    int n = 0;
    for (const SoundCall& c : sounds()) n += c.what == what && (cue < 0 || c.cue == cue);
    return n;
}
const SoundCall* last_sound(char what) {
    const SoundCall* f = nullptr;
    for (const SoundCall& c : sounds())
        if (c.what == what) f = &c;
    return f;
}

// The sound layer's entries of the effects' imports, recording what the effects ask.
void record_sounds(EffectImports& e) {
    e.sound_play_at = [](int32_t cue, const Vec3&, float level) { sounds().push_back({'p', cue, level}); };
    e.sound_hold_at = [](int32_t cue, const Vec3&, float level) {
        sounds().push_back({'h', cue, level});
        return reinterpret_cast<SoundRequest*>(uintptr_t(sounds().size()));
    };
    e.sound_move = [](SoundRequest*, const Vec3&, float level) { sounds().push_back({'m', -1, level}); };
    e.sound_release = [](SoundRequest** h) {
        sounds().push_back({'r', -1, 0.0f});
        *h = nullptr;
    };
}

// Cut-scene actors: actor n stands at x = n.
bool actor_matrix(int32_t actor, Mat4* out) {
    mat_identity(*out);
    mat_translate(*out, float(actor), 0, 0);
    return true;
}

OsoWriteNode node(const std::string& name, std::vector<OsoWriteNode> children = {}) {
    OsoWriteNode n;
    n.name = name;
    n.children = std::move(children);
    return n;
}

// File 3: the scene objects of these tests.
//   0 "T_RADAR01": effect nodes BODY, BODY1, DISH, IFF1 (nodes 2..5)
//   1 "T_HEAD": the chain head (LASER, IMP, SENTAN_CENTER), looping motions
//   2 "T_CHAIN": the chain, looping motions
//   3 "T_PORT": attach nodes 17, 20, 22, 60, 61, 62 (nodes 2..7), no 18; port motions
//   4 "NOUNDERSCORE"
//   5 "T_UNIT": a thrust unit's piece, attach codes 0 and 1 (nodes 2, 3), 48 (BODY)
constexpr OsoObjectId kRadar = 0x300000, kPort = 0x300300, kPlain = 0x300400, kUnit = 0x300500;
std::vector<uint8_t> test_objects() {
    std::vector<OsoWriteDesc> d(6);
    const std::array<float, 3> loop{1, 0, 10}, once{0, 0, 10};
    d[0].name = "T_RADAR01";
    d[0].entries.push_back(OsoWriteEntry{0, {node("ROOT", {node("BODY"), node("BODY1"), node("DISH"), node("IFF1")})}});
    d[1].name = "T_HEAD";
    d[1].entries.push_back(OsoWriteEntry{0, {node("ROOT", {node("LASER"), node("IMP"), node("SENTAN_CENTER")})},
                                         {"blank", "get", "send"}, {loop, loop, loop}});
    d[2].name = "T_CHAIN";
    d[2].entries.push_back(OsoWriteEntry{0, {node("ROOT")}, {"hold0", "recover0", "drain0"}, {loop, loop, loop}});
    d[3].name = "T_PORT";
    OsoWriteEntry port{0,
                       {node("ROOT", {node("V17"), node("V20"), node("L22"), node("G60"), node("G61"), node("G62")})},
                       {"shoot0", "shoot1", "shoot2", "shoot3", "shoot4", "default0"},
                       {once, loop, once, loop, once, loop}};
    port.index_table.assign(64, 0);
    port.index_table[17] = 2, port.index_table[20] = 3, port.index_table[22] = 4;
    port.index_table[60] = 5, port.index_table[61] = 6, port.index_table[62] = 7;
    d[3].entries.push_back(port);
    d[4].name = "NOUNDERSCORE";
    d[4].entries.push_back(OsoWriteEntry{0, {node("ROOT")}});
    d[5].name = "T_UNIT";
    OsoWriteEntry unit{0, {node("ROOT", {node("N0"), node("N1"), node("BODY")})}, {"hold0"}, {once}};
    unit.index_table.assign(64, 0);
    unit.index_table[0] = 2, unit.index_table[1] = 3, unit.index_table[48] = 4;
    d[5].entries.push_back(unit);
    return oso_file_write(d);
}

class EfcOwned : public EfcTest {
protected:
    ScopedImports<EffectImports> imports{effect_imports()};
    void SetUp() override {
        EfcTest::SetUp();
        const std::vector<uint8_t> img = test_objects();
        ASSERT_TRUE(oso_install_file(3, img.data(), img.size()));
        oso_pool_init();
        imports->actor_matrix = actor_matrix;
        record_sounds(*imports);
        rule_before = game_flow().rule;
        game_flow().rule = &rule;  // the battle kind the effects read
        efc_field_sounds(true);
        sounds().clear();
    }
    void TearDown() override {
        efc_field_sounds(false);
        camera_table.primary = nullptr;
        efc_set_frame_rate(0.0f);
        game_flow().rule = rule_before;
        EfcTest::TearDown();
        oso_pool_exit();
    }
    GameRuleRecord rule{};
    GameRuleRecord* rule_before = nullptr;
    Camera camera{};
    // The scene camera the effects read, its eye at `eye`.
    void camera_at(const Vec3& eye) {
        camera.in_use = 1;
        camera.eye[0] = eye.x, camera.eye[1] = eye.y, camera.eye[2] = eye.z;
        camera_table.primary = &camera;
    }
    static OsoHandle make(OsoObjectId id, Vec3 at = Vec3{0, 0, 0}) {
        OsoHandle h = oso_create(id, &at, nullptr);
        if (h) oso_update_instance(oso_get_instance(h), 1.0f);
        return h;
    }
    static uint32_t damage(int kind, int32_t owner) {
        EfcDamageArgs a;
        a.owner_kind = kind;
        a.owner = owner;
        return efc_damage_spawn(a);
    }
    // The effect id bound to attach node `slot` of h (0 none).
    static uint32_t bound_at(OsoHandle h, int slot) {
        const int n = oso_get_indexed_node(h, slot);
        const OsoNode* nd = n ? oso_get_node_matrix(n, h) : nullptr;
        return nd ? uint32_t(reinterpret_cast<uintptr_t>(nd->effect)) : 0;
    }
};

// ---- damage and status ----

TEST_F(EfcOwned, DamageStartRefusesWhatItCannotShow) {
    const OsoHandle radar = make(kRadar), plain = make(kPlain);
    ASSERT_NE(radar, 0u);
    ASSERT_NE(plain, 0u);
    OsoHandle gone = make(kRadar);
    const int32_t stale = int32_t(gone);
    oso_destroy(&gone);
    struct Case {
        int kind;
        int32_t owner;
        bool started;
    };
    const Case cases[] = {
        {2, 7, true},
        {3, int32_t(radar), true},
        {2, -1, false},              // no owner
        {4, 7, false},               // no such owner kind
        {3, 0, false},               // instance 0
        {3, int32_t(plain), false},  // a name without "_"
        {3, stale, false},           // a destroyed instance
        {3, 0x10300, false},         // slot 768: above the pool
    };
    for (const Case& c : cases) {
        uint32_t id = damage(c.kind, c.owner);
        EXPECT_EQ(id != 0, c.started) << c.kind << " " << c.owner;
        effect_kill_ref(&id);
    }
}

TEST_F(EfcOwned, StatusBitsAndLevelsStartTheirEmitters) {
    struct Case {
        const char* what;
        float life, level_gauge;
        uint32_t events;
        int state, battle_kind;
        int emitter, count;
    };
    const Case cases[] = {
        {"life level 1: two smokes, and the hit sparks", 0.5f, 0, 0, 1, 0, 85, 2},
        {"the hit that took the life", 0.5f, 0, 0, 1, 0, 89, 4},
        {"life above one half: nothing", 0.51f, 0, 0, 1, 0, 85, 0},
        {"life level 2", 0.25f, 0, 0, 1, 0, 86, 3},
        {"bit 0x80: spot 5", 1, 0, 0x80, 1, 0, 90, 1},
        {"bit 0x400000: spot 10 on four parts", 1, 0, 0x400000, 1, 0, 2016, 4},
        {"bit 0x40000000: spot 13", 1, 0, 0x40000000, 1, 0, 2556, 1},
        {"bit 0x80000000: spot 14", 1, 0, 0x80000000u, 1, 0, 2614, 1},
        {"bit 0x80000: the trail", 1, 0, 0x80000, 1, 0, 1850, 1},
        {"bit 0x2 in state 1: spot 1", 1, 0, 0x2, 1, 0, 88, 1},
        {"disabled with 0x1000000: spot 9 level 1", 1, 0, 0x1000000, 2, 0, 2041, 1},
        {"disabled with 0x2000000: spot 9 level 2", 1, 0, 0x2000000, 2, 0, 2042, 1},
        {"gauge 0.249: level 0", 1, 0.249f, 0, 1, 0, 2013, 0},
        {"gauge 0.25: level 1", 1, 0.25f, 0, 1, 0, 2013, 1},
        {"battle kind 6: the second variant", 1, 0.25f, 0, 1, 6, 2254, 1},
        {"battle kind 5: 0.20 reaches level 1", 1, 0.2f, 0, 1, 5, 2013, 1},
        {"hidden (bit 0x1) shows nothing", 0.1f, 0, 0x1 | 0x80, 1, 0, 90, 0},
    };
    for (const Case& c : cases) {
        rule.battle_kind = c.battle_kind;
        const uint32_t id = damage(2, 7);
        ASSERT_NE(id, 0u) << c.what;
        spawns_seen().clear();
        EfcDamageInput in;
        in.life = c.life;
        in.level_gauge = c.level_gauge;
        in.events = c.events;
        in.state = c.state;
        ASSERT_TRUE(efc_damage_write(id, in));
        frames(1);
        EXPECT_EQ(count_of(c.emitter), c.count) << c.what;
        uint32_t kill = id;
        effect_kill_ref(&kill);
        frames(1);
    }
}

TEST_F(EfcOwned, DamageLevelKeepsItsEmittersAndSpotsPickDistinctPoints) {
    const uint32_t id = damage(2, 7);
    ASSERT_NE(id, 0u);
    EfcDamageInput in;
    in.state = 1;
    in.life = 0.3f;
    efc_damage_write(id, in);
    frames(1);
    auto* e = dynamic_cast<EfcDamage*>(effect_from_id(id));
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->levels[0], 1);
    // Two emitters of 85 on two distinct parts of {3, 12, 6, 14}.
    const DamageSpot& s = e->spot[0];
    ASSERT_NE(s.slot[0].point.kind, 0);
    ASSERT_NE(s.slot[1].point.kind, 0);
    EXPECT_FALSE(s.slot[0].point == s.slot[1].point);
    // A steady level restarts nothing.
    spawns_seen().clear();
    for (int i = 0; i < 5; ++i) {
        efc_damage_write(id, in);
        frames(1);
    }
    EXPECT_EQ(count_of(85), 0);

    // More emitters than candidates: the extra slot stays empty and tries again.
    static const AttachPoint two[] = {{1, 3}, {1, 12}};
    static const EffectSet levels[5] = {EffectSet{}, EffectSet{two, 2, 3, 0, 1.0f, {40, 40}}};
    DamageSpot spot;
    spot.def = levels;
    spawns_seen().clear();
    efc_damage_spot_update(&spot, 1, 2, 7, 2);
    EXPECT_EQ(count_of(40), 2);
    EXPECT_EQ(spot.slot[2].point.kind, 0);
    EXPECT_EQ(spot.slot[2].handle, 0u);
    efc_damage_spot_update(&spot, 1, 2, 7, 2);
    EXPECT_EQ(count_of(40), 2);  // the two placed ones are kept
    efc_damage_spot_kill(&spot);
}

TEST_F(EfcOwned, DeathBurstOncePerDeathAndTheDeathLevel) {
    // The radar row: burst B is the ground burst 43 at its placement, and a death shows
    // spot 0 at level 4 (one 87 at scale 3.5). Event 0x400 drops the burst only.
    struct Case {
        uint32_t events;
        int bursts;
    };
    for (const Case& c : {Case{0, 1}, Case{0x400, 0}}) {
        OsoHandle radar = make(kRadar);
        const uint32_t id = damage(3, int32_t(radar));
        ASSERT_NE(id, 0u);
        EfcDamageInput in;
        in.state = 1;
        efc_damage_write(id, in);
        frames(1);
        spawns_seen().clear();
        in.state = 0;
        in.life = 0.0f;
        for (int i = 0; i < 3; ++i) {
            in.events = i == 0 ? c.events : 0;
            efc_damage_write(id, in);
            frames(1);
        }
        EXPECT_EQ(count_of(43), c.bursts) << c.events;
        EXPECT_EQ(count_of(87), 1) << c.events;
        const SpawnSeen* s = last_of(87);
        ASSERT_NE(s, nullptr);
        EXPECT_FLOAT_EQ(s->scale, 3.5f);
        uint32_t k = id;
        effect_kill_ref(&k);
        frames(1);
        oso_destroy(&radar);
    }
}

// The cut-scene's calls change one input each: a break (state word cleared with event 0x400)
// drops burst B but still shows the death level; the level is clamped; stale ids are ignored.
TEST_F(EfcOwned, CutSceneCallsSetLevelEventsAndState) {
    OsoHandle radar = make(kRadar);
    const uint32_t id = damage(3, int32_t(radar));
    ASSERT_NE(id, 0u);
    auto* e = dynamic_cast<EfcDamage*>(effect_from_id(id));
    ASSERT_NE(e, nullptr);
    efc_damage_set_state(id, 1);
    efc_damage_set_level(id, 2.0f);
    EXPECT_FLOAT_EQ(e->in.life, 1.0f);
    frames(1);
    spawns_seen().clear();
    efc_damage_set_level(id, -0.5f);
    EXPECT_FLOAT_EQ(e->in.life, 0.0f);
    efc_damage_add_events(id, 0x400);
    efc_damage_add_events(id, 0x10);
    EXPECT_EQ(e->in.events, 0x410u);
    efc_damage_set_state(id, 0);
    frames(3);
    EXPECT_EQ(count_of(43), 0);
    EXPECT_EQ(count_of(87), 1);
    efc_damage_set_state(id + 0x10000, 1);  // another generation: not this effect
    efc_damage_add_events(id + 0x10000, 0x1);
    EXPECT_EQ(e->in.state, 0);
    EXPECT_EQ(e->in.events, 0u);
    uint32_t k = id;
    effect_kill_ref(&k);
    frames(1);
    oso_destroy(&radar);
}

TEST_F(EfcOwned, OwnerRemovedWhileItsDamageEffectRuns) {
    // A player robot whose model goes away, then a scene object destroyed under its
    // effect: neither is read again, both effects stay until their owners kill them.
    RobModel* m = give_robot(3);
    ASSERT_NE(m, nullptr);
    const uint32_t robot = damage(0, 3);
    ASSERT_NE(robot, 0u);
    OsoHandle radar = make(kRadar);
    const uint32_t object = damage(3, int32_t(radar));
    ASSERT_NE(object, 0u);
    EfcDamageInput in;
    in.state = 1;
    in.life = 0.2f;
    in.events = 0x80000 | 0x4000 | 0x100000;  // trail, aura ramp, flash object
    for (int i = 0; i < 3; ++i) {
        efc_damage_write(robot, in);
        efc_damage_write(object, in);
        frames(1);
    }
    EXPECT_GT(count_of(89), 0);  // the object's hit sparks on its effect nodes
    rob_model_destroy(m);
    players.robot[3] = nullptr;
    players.records[3].robot_model = nullptr;
    oso_destroy(&radar);
    const OsoHandle other = make(kRadar);  // may take the freed slot
    ASSERT_NE(other, 0u);
    spawns_seen().clear();
    for (int i = 0; i < 5; ++i) {
        EXPECT_TRUE(efc_damage_write(robot, in));
        EXPECT_TRUE(efc_damage_write(object, in));
        frames(1);
    }
    EXPECT_TRUE(spawns_seen().empty());
    ASSERT_NE(effect_from_id(robot), nullptr);
    ASSERT_NE(effect_from_id(object), nullptr);
    uint32_t r = robot, o = object;
    effect_kill_ref(&r);
    effect_kill_ref(&o);
    frames(1);
    EXPECT_FALSE(efc_damage_write(robot, in));
    EXPECT_FALSE(efc_damage_write(object, in));
}

// ---- robot controller: the part actions' triggers ----

TEST_F(EfcOwned, BoostTriggersReachTheThrustUnit) {
    // A thrust unit (props row 205) on the robot: a boost with A24 sets its first trigger
    // pair, and the unit then binds its emitter 1598 to attach codes 0 and 1.
    ASSERT_TRUE(rob_act_pool_init());
    const OsoObjectId ids[6] = {kUnit, 0, kUnit, 0, 0, 0};
    rob_props_set_objects(205, ids);
    struct Case {
        uint32_t a;
        int bound;
    };
    for (const Case& c : {Case{1u << 7 | 1u << 24, 2}, Case{1u << 7, 0}}) {
        RobModel* m = give_robot(4);
        ASSERT_NE(m, nullptr);
        const uint32_t unit = rob_model_push_part(m, 205, 0);
        ASSERT_NE(unit, 0u);
        EfcRobArgs a;
        a.model = m;
        a.player = 4;
        const uint32_t id = efc_spawn_rob(a);
        ASSERT_NE(id, 0u);
        spawns_seen().clear();
        efc_rob_set_flags(id, c.a, 0);
        frames(1);
        rob_act_update(unit);
        EXPECT_EQ(count_of(1598), c.bound) << c.a;
        uint32_t k = id;
        effect_kill_ref(&k);
        frames(1);
        rob_model_destroy(m);
        players.robot[4] = nullptr;
        players.records[4].robot_model = nullptr;
    }
    const OsoObjectId none[6] = {0, 0, 0, 0, 0, 0};
    rob_props_set_objects(205, none);
    rob_act_pool_free();
}

// A gun's spent case leaves by the firing part's muzzle: the part actions' reload record and a
// shot from a robot part both throw the arms row's case emitter there; a shot from a gun that
// is no robot part (an item's, a vehicle's) throws it where the bullet starts.
TEST_F(EfcOwned, AReloadAndAShotThrowTheCaseFromTheFiringMuzzle) {
    ASSERT_TRUE(rob_act_pool_init());
    const OsoObjectId ids[6] = {kUnit, 0, kUnit, 0, 0, 0};
    rob_props_set_objects(205, ids);
    effects->spawn_cartridge = efc_spawn_part_cartridge;
    RobModel* m = give_robot(4);
    ASSERT_NE(m, nullptr);
    m->position = Vec3{3, 0, -2};
    const uint32_t part = rob_model_push_part(m, 205, 4);
    ASSERT_NE(part, 0u);
    rob_act_update(part);
    Mat4 mz;
    ASSERT_TRUE(rob_act_get_muzzle_matrix(part, 0, &mz));
    auto thrown_at_muzzle = [&](const char* what) {
        const SpawnSeen* s = last_of(32);  // arms 0's case emitter
        ASSERT_NE(s, nullptr) << what;
        EXPECT_EQ(count_of(32), 1) << what;
        EXPECT_FLOAT_EQ(s->pos[0], mz.m[3]) << what;
        EXPECT_FLOAT_EQ(s->pos[1], mz.m[7]) << what;
        EXPECT_FLOAT_EQ(s->pos[2], mz.m[11]) << what;
    };
    // The reload: the slot's muzzle reference as words (the part, muzzle bytes 0, 0, 1).
    const int32_t port[5] = {int32_t(part), 1 << 16, 0, 0, 0};
    spawns_seen().clear();
    rob_act_reload(part, port, 4, 0, -1.0f, false);
    thrown_at_muzzle("reload");
    spawns_seen().clear();
    rob_act_reload(part, port, 4, 0, -1.0f, true);  // a reload without its case
    rob_act_reload(part, nullptr, 4, 0, -1.0f, false);
    EXPECT_EQ(count_of(32), 0);
    // A shot of the part.
    BulletWork shot{};
    shot.d.arms_id = 0;
    shot.d.owner = 4;
    shot.muzzle.user = part;
    spawns_seen().clear();
    efc_link_bullet_effect(BulletEffect::Cartridge, shot, false);
    thrown_at_muzzle("shot");
    // An item's gun: the bullet's own start.
    auto pool = std::make_unique<BulletPool>();
    bullet_pool_attach(pool.get());
    BulletWork& b = pool->rec[3];
    b.state = bstate::LIVE;
    b.slot_handle = 3u << 12 | 7u;
    mat_identity(b.world);
    b.world.m[3] = 5.0f, b.world.m[7] = 1.5f;
    b.d.arms_id = 0;
    b.muzzle.user = 0x7001;  // an item key: no part action
    spawns_seen().clear();
    efc_link_bullet_effect(BulletEffect::Cartridge, b, false);
    const SpawnSeen* s = last_of(32);
    ASSERT_NE(s, nullptr);
    EXPECT_FLOAT_EQ(s->pos[0], 5.0f);
    EXPECT_FLOAT_EQ(s->pos[1], 1.5f);
    bullet_pool_attach(nullptr);
    const OsoObjectId none[6] = {0, 0, 0, 0, 0, 0};
    rob_props_set_objects(205, none);
    rob_act_pool_free();
}

TEST_F(EfcOwned, SecondArmsGlowsWhileItsPartActionRuns) {
    ASSERT_TRUE(rob_act_pool_init());
    const OsoObjectId ids[6] = {kUnit, 0, kUnit, 0, 0, 0};
    rob_props_set_objects(205, ids);
    RobModel* m = give_robot(4);
    ASSERT_NE(m, nullptr);
    const uint32_t unit = rob_model_push_part(m, 205, 0);
    ASSERT_NE(unit, 0u);
    const OsoHandle piece = rob_act_get(unit)->instances[0];
    ASSERT_NE(oso_get_instance(piece), nullptr);
    EfcRobArgs a;
    a.model = m;
    a.player = 4;
    const uint32_t id = efc_spawn_rob(a);
    ASSERT_NE(id, 0u);
    auto* rob = dynamic_cast<EfcRob*>(effect_from_id(id));
    struct Case {
        const char* what;
        int arms;  // arms 2 (a beam) glows, arms 0 (a gun) does not
        bool playing;
        uint32_t a, b;
        bool glow;
    };
    const Case cases[] = {
        {"a beam's part action running", 2, true, 1u << 10, 0, true},
        {"without request words", 2, true, 0, 0, false},
        {"B9 hides it", 2, true, 1u << 10, 1u << 9, false},
        {"B15 hides it", 2, true, 1u << 10, 1u << 15, false},
        {"arms without a glow", 0, true, 1u << 10, 0, false},
        {"the part action stopped", 2, false, 1u << 10, 0, false},
    };
    for (const Case& c : cases) {
        oso_play_motion("hold0", piece, 1.0f);
        if (!c.playing) oso_get_instance(piece)->flags &= ~OSO_PLAYING;  // its motion has ended
        spawns_seen().clear();
        for (int i = 0; i < 2; ++i) {
            efc_rob_set_second_arms(id, c.arms, unit);
            efc_rob_set_flags(id, c.a, c.b);
            frames(1);
        }
        EXPECT_EQ(rob->glow != 0, c.glow) << c.what;
        EXPECT_EQ(count_of(1854), c.glow ? 1 : 0) << c.what;  // spawned once, then it follows
        frames(1);  // no request words: the glow stops before the next case
    }
    // A part action that went while the glow ran: its stale handle stops the glow.
    oso_play_motion("hold0", piece, 1.0f);
    efc_rob_set_second_arms(id, 2, unit);
    efc_rob_set_flags(id, 1u << 10, 0);
    frames(1);
    ASSERT_NE(rob->glow, 0u);
    rob_model_pop_part(m);
    efc_rob_set_second_arms(id, 2, unit);
    efc_rob_set_flags(id, 1u << 10, 0);
    frames(1);
    EXPECT_EQ(rob->glow, 0u);
    uint32_t k = id;
    effect_kill_ref(&k);
    frames(1);
    const OsoObjectId none[6] = {0, 0, 0, 0, 0, 0};
    rob_props_set_objects(205, none);
    rob_act_pool_free();
}

TEST_F(EfcOwned, BoosterProfileByPartActionAndPartFlags) {
    ASSERT_TRUE(rob_act_pool_init());
    const OsoObjectId ids[6] = {kUnit, 0, kUnit, 0, 0, 0};
    rob_props_set_objects(205, ids);
    struct Case {
        const char* what;
        bool thrust_unit;  // the model carries part action 205
        uint32_t flags, a;
        int booster;
        float offset_x, dir_x;
    };
    const Case cases[] = {
        {"A9, plain row", false, 0, 1u << 9, 56, 0, 0},
        {"A9 with A25, plain row: no alternate", false, 0, 1u << 9 | 1u << 25, 56, 0, 0},
        {"A9 with A25 on the thrust unit's row", true, 0, 1u << 9 | 1u << 25, 2282, 0, 0},
        {"A9 on the thrust unit's row", true, 0, 1u << 9, 57, 0, 0},
        {"A9 with A25 and the flag of 0x400", true, 0x400, 1u << 9 | 1u << 25, 57, 0.071f, 0},
        {"A7 with A25 turns the booster", false, 0x200, 1u << 7 | 1u << 25, 79, 0.071f, -0.7071f},
        {"A7 with A25 and the flag of 0x800", false, 0x800, 1u << 7 | 1u << 25, 56, 0, 0},
        {"0x2000 overrides the earlier offsets", false, 0x200 | 0x2000, 0, 0, -0.05f, -0.7071f},
    };
    for (const Case& c : cases) {
        RobModel* m = give_robot(4);
        ASSERT_NE(m, nullptr);
        if (c.thrust_unit) {
            ASSERT_NE(rob_model_push_part(m, 205, 0), 0u);
        }
        EfcPartEffects p;
        efc_part_effect_offsets(&p, m, c.flags);
        EXPECT_EQ(p.row.part_value, c.thrust_unit ? 205 : 0) << c.what;
        EXPECT_FLOAT_EQ(p.offset.x, c.offset_x) << c.what;
        EXPECT_FLOAT_EQ(p.dir.x, c.dir_x) << c.what;
        EfcRobArgs a;
        a.model = m;
        a.player = 4;
        const uint32_t id = efc_spawn_rob(a);
        ASSERT_NE(id, 0u);
        efc_rob_set_part_flags(id, c.flags);
        efc_rob_set_flags(id, c.a, 0);
        frames(1);
        EXPECT_EQ(dynamic_cast<EfcRob*>(effect_from_id(id))->booster_id, c.booster) << c.what;
        uint32_t k = id;
        effect_kill_ref(&k);
        frames(1);
        rob_model_destroy(m);
        players.robot[4] = nullptr;
        players.records[4].robot_model = nullptr;
    }
    const OsoObjectId none[6] = {0, 0, 0, 0, 0, 0};
    rob_props_set_objects(205, none);
    rob_act_pool_free();
}

TEST_F(EfcOwned, BoostBlastsAndBoostersAtTheMainPartsNozzles) {
    // A main part action (owner value 2) whose piece has attach codes 0 and 1: nozzle group 0
    // holds two nozzles, groups 1 and 2 none. (The booster row takes its piece from the
    // robot's parts data; the test hands it the thrust unit's piece directly.)
    ASSERT_TRUE(rob_act_pool_init());
    RobModel* m = give_robot(4);
    ASSERT_NE(m, nullptr);
    const uint32_t main = rob_model_push_part(m, 2, 0);
    ASSERT_EQ(rob_act_find_by_value(m, 2), main);
    rob_act_get(main)->instances[0] = make(kUnit);
    ASSERT_NE(oso_get_indexed_node(rob_act_get(main)->instances[0], 1), 0);
    EfcRobArgs a;
    a.model = m;
    a.player = 4;
    const uint32_t id = efc_spawn_rob(a);
    ASSERT_NE(id, 0u);
    struct Case {
        const char* what;
        uint32_t a;
        int emitter, count;
        float rate;
    };
    const Case cases[] = {
        {"a boost blast at group 0's first nozzle only", 1u << 23, 125, 1, 1.0f},
        {"boosters at both nozzles of the pair", 1u << 7, 56, 2, 0.7f},
        {"the profile's booster with A9", 1u << 9, 56, 2, 0.7f},
    };
    for (const Case& c : cases) {
        frames(1);  // nothing asked: the boosters stop
        spawns_seen().clear();
        efc_rob_set_flags(id, c.a, 0);
        frames(1);
        EXPECT_EQ(count_of(c.emitter), c.count) << c.what;
        if (const SpawnSeen* s = last_of(c.emitter)) {
            EXPECT_FLOAT_EQ(s->rate, c.rate) << c.what;
        }
    }
    uint32_t k = id;
    effect_kill_ref(&k);
    frames(1);
    rob_act_pool_free();
}

TEST_F(EfcOwned, WeaponNodeRecordsByAttachCode) {
    // T_PORT has attach codes 17, 20, 22, 60, 61 and 62 (no 18, no 63).
    const OsoHandle port = make(kPort, Vec3{1, 2, 3});
    ASSERT_NE(port, 0u);
    struct Case {
        int slot;
        bool muzzles;
        int max, count;
    };
    const Case cases[] = {
        {0, false, 8, 2},  // 60 and 61
        {1, false, 8, 1},  // 62 only
        {0, false, 1, 1},  // capped by the caller's room
        {0, true, 5, 1},   // 17; muzzle 18 is missing, so the muzzles stop there
        {2, false, 8, 0},  // no such slot
        {0, false, 0, 0},
    };
    for (const Case& c : cases) {
        EmitterSpawnPoint out[8] = {};
        EXPECT_EQ(efc_node_records_of(port, c.slot, c.muzzles, out, c.max), c.count) << c.slot << c.muzzles;
        if (c.count) {
            EXPECT_FLOAT_EQ(out[0].position[1], 2.0f);  // the node's world position
        }
    }
    EmitterSpawnPoint out[8];
    OsoHandle gone = port;
    oso_destroy(&gone);
    EXPECT_EQ(efc_node_records_of(port, 0, false, out, 8), 0);  // a stale handle reads nothing
    EXPECT_EQ(efc_weapon_node_records(0, 0, 0, false, out, 8), 0);  // no part action reads nothing
}

// ---- cores and ports ----

TEST_F(EfcOwned, CoreStagesRiseByLifeAndNeverFall) {
    EXPECT_EQ(efc_core_stage_of(0.25f), 3);
    EXPECT_EQ(efc_core_stage_of(0.76f), 0);
    EXPECT_EQ(efc_core_stage_of(0.75f), 1);
    EXPECT_EQ(efc_core_stage_of(0.0f), 4);
    struct Step {
        float life;
        int stage;
        int emitter;  // the stage emitter started by this update (0: none)
    };
    const Step steps[] = {
        {1.0f, 0, 127},   // the first update shows stage 0
        {0.76f, 0, 0},
        {0.4f, 2, 129},   // two stages in one frame: only stage 2's look
        {0.9f, 2, 0},     // never goes down
        {0.25f, 3, 130},
        {0.0f, 4, 0},
    };
    EfcCoreArgs a;
    a.kind = 0;
    a.pos_a = Vec3{5, 0, 0};
    const uint32_t id = efc_core_spawn(a);
    ASSERT_NE(id, 0u);
    auto* e = dynamic_cast<EfcCore*>(effect_from_id(id));
    ASSERT_NE(e, nullptr);
    for (const Step& s : steps) {
        spawns_seen().clear();
        efc_core_set_life(id, s.life);
        frames(1);
        EXPECT_EQ(e->stage, s.stage) << s.life;
        for (int em : {127, 128, 129, 130}) EXPECT_EQ(count_of(em), em == s.emitter ? 1 : 0) << s.life << " " << em;
    }
    // Destroyed: three explosions a second apart, each with its sound.
    spawns_seen().clear();
    frames(200);
    EXPECT_EQ(count_of(131), 3);
    EXPECT_EQ(sound_count('p', 0x10019), 3);
    EXPECT_EQ(e->explosions, 3);
}

TEST_F(EfcOwned, CoreHitPulseRestartsAndDrops) {
    const uint32_t id = efc_core_spawn(EfcCoreArgs{});
    auto* e = dynamic_cast<EfcCore*>(effect_from_id(id));
    ASSERT_NE(e, nullptr);
    frames(1);
    efc_core_set_life(id, 0.9f);
    frames(5);
    efc_core_set_life(id, 0.8f);
    frames(1);
    EXPECT_FLOAT_EQ(e->pulse[0], 40.0f);
    EXPECT_NEAR(e->pulse[1], 2.8f, 1e-5f);  // the resting 3.0 less twice 0.1
    frames(40);
    EXPECT_FLOAT_EQ(e->pulse[1], 3.0f);  // the pulse settles
}

TEST_F(EfcOwned, PortFollowsItsStateAndAudibility) {
    struct Case {
        int type;
        bool audible;
        int closing;  // closing cues played on entering state 0
        float level;  // the held sounds' level
    };
    const Case cases[] = {{0, true, 1, 1.0f}, {0, false, 0, 0.0f}, {1, true, 0, 1.0f}};
    for (const Case& c : cases) {
        efc_field_sounds(c.audible);
        sounds().clear();
        OsoHandle h = make(kPort);
        ASSERT_NE(h, 0u);
        EfcPortArgs a;
        a.type = c.type;
        a.instance = h;
        const uint32_t id = efc_port_spawn(a);
        ASSERT_NE(id, 0u);
        auto* p = dynamic_cast<EfcPort*>(effect_from_id(id));
        EXPECT_EQ(p->vent_count, 1);  // 17 found, 18 missing: the walk stops there
        efc_port_write(id, 1, 0);
        frames(1);
        const int opening = c.type == 0 ? 66200 : 66382, venting = c.type == 0 ? 66201 : 66383;
        EXPECT_EQ(sound_count('h', opening), 1);
        EXPECT_FLOAT_EQ(last_sound('m')->level, c.level);
        EXPECT_EQ(bound_at(h, 17), 0u);
        efc_port_write(id, 2, 1);  // venting, light node on
        frames(1);
        EXPECT_EQ(sound_count('h', venting), 1);
        EXPECT_EQ(sound_count('r', -1), 1);  // the opening loop released
        const uint32_t vent = bound_at(h, 17);
        ASSERT_NE(vent, 0u);
        EXPECT_EQ(dynamic_cast<EfcOso*>(effect_from_id(vent))->args.desc.emitter, c.type == 0 ? 1061 : 1570);
        EXPECT_NE(bound_at(h, 22), 0u);
        EXPECT_EQ(bound_at(h, 20), 0u);  // beyond the missing 18
        frames(1);                         // the switch lapses: the light node goes
        EXPECT_EQ(bound_at(h, 22), 0u);
        efc_port_write(id, 0, 0);
        frames(1);
        EXPECT_EQ(sound_count('p', 66202), c.closing);
        EXPECT_EQ(bound_at(h, 17), 0u);
        uint32_t k = id;
        effect_kill_ref(&k);
        frames(1);
        EXPECT_EQ(sound_count('r', -1), 2);  // released at the state change, nothing held at finish
        oso_destroy(&h);
    }
}

// ---- state-switched node effects ----

TEST_F(EfcOwned, StateSwitchRebindsOnlyOnAChange) {
    const OsoHandle h = make(kPort);
    ASSERT_NE(h, 0u);
    static const EfcStateNode list_a[] = {{60, 0}, {61, 1}};
    static const EfcStateNode list_b[] = {{62, 0}};
    EfcStateHolder holder;
    EfcStateRequest r;
    r.arms = 2;  // a beam: colour columns
    r.instance = h;
    r.list_a = list_a, r.count_a = 2;
    r.list_b = list_b, r.count_b = 1;
    r.state = 1;
    r.alpha = 0.5f;
    efc_switch_state_effects(&holder, r);
    const uint32_t a0 = bound_at(h, 60), a1 = bound_at(h, 61);
    ASSERT_NE(a0, 0u);
    ASSERT_NE(a1, 0u);
    EXPECT_EQ(dynamic_cast<EfcOso*>(effect_from_id(a0))->args.desc.emitter, efc_arms_row_value(2, 0));
    EXPECT_EQ(dynamic_cast<EfcOso*>(effect_from_id(a1))->args.desc.emitter, efc_arms_node22_emitter(2, 0));
    efc_switch_state_effects(&holder, r);  // the same state: nothing rebound
    EXPECT_EQ(bound_at(h, 60), a0);
    r.state = 3;  // another column
    efc_switch_state_effects(&holder, r);
    EXPECT_NE(bound_at(h, 60), a0);
    EXPECT_EQ(dynamic_cast<EfcOso*>(effect_from_id(bound_at(h, 60)))->args.desc.emitter, efc_arms_row_value(2, 2));
    r.state = 4;
    efc_switch_state_effects(&holder, r);
    EXPECT_EQ(bound_at(h, 60), 0u);
    EXPECT_NE(bound_at(h, 62), 0u);
    r.state = 2;
    efc_switch_state_effects(&holder, r);
    EXPECT_EQ(bound_at(h, 62), 0u);
    EXPECT_NE(bound_at(h, 60), 0u);
    r.hidden = 1;  // hidden with a row that does not keep its effects: unbound
    efc_switch_state_effects(&holder, r);
    EXPECT_EQ(bound_at(h, 60), 0u);
    EXPECT_EQ(bound_at(h, 61), 0u);
    r.hidden = 0;
    r.state = 0;
    efc_switch_state_effects(&holder, r);
    EXPECT_EQ(holder.word & 0xFFFFu, 0x0002u);  // state 0, previous 2
}

// ---- markers ----

TEST_F(EfcOwned, MarkerWarningBoundsAndTheNearestMarkerRecord) {
    const OsoHandle h = make(kPort);
    ASSERT_NE(h, 0u);
    struct Case {
        float remaining;
        int warnings;
    };
    for (const Case& c : {Case{5.0f, 0}, Case{4.99f, 1}, Case{0.0f, 0}, Case{0.00001f, 0}}) {
        EfcMarkerArgs a;
        a.instance = h;
        const uint32_t id = efc_marker_spawn(a);
        ASSERT_NE(id, 0u);
        spawns_seen().clear();
        EfcMarkerInput in;
        in.state = 3;
        in.remaining = c.remaining;
        efc_marker_write(id, in);
        frames(1);
        EXPECT_EQ(count_of(1607), c.warnings) << c.remaining;
        uint32_t k = id;
        effect_kill_ref(&k);
        frames(1);
    }
    EfcMarkerArgs none;
    EXPECT_EQ(efc_marker_spawn(none), 0u);  // no instance

    // Two area markers: the record keeps the nearer, and is cleared each frame.
    camera_at(Vec3{0, 5, 0});
    EfcMarkerArgs a;
    a.instance = h;
    a.radius_a = 30.0f;
    const uint32_t far = efc_marker_spawn(a);
    a.radius_a = 12.0f;
    const uint32_t near = efc_marker_spawn(a);
    EfcMarkerInput in;
    in.state = 9;
    in.pos = Vec3{10, 0, 0};
    efc_marker_write(far, in);
    in.pos = Vec3{3, 0, 4};
    efc_marker_write(near, in);
    frames(1);
    ASSERT_TRUE(efc_nearest_marker().set);
    EXPECT_FLOAT_EQ(efc_nearest_marker().distance, 5.0f);
    EXPECT_FLOAT_EQ(efc_nearest_marker().radius, 12.0f);
    in.state = 0;
    efc_marker_write(far, in);
    efc_marker_write(near, in);
    frames(1);
    EXPECT_FALSE(efc_nearest_marker().set);
}

// ---- chains ----

class EfcChainTest : public EfcOwned {
protected:
    uint32_t target = obj_handle_make(OBJ_KIND_MACHINE, 5);
    uint32_t owner = obj_handle_make(OBJ_KIND_PLAYER, 2);
    void SetUp() override {
        EfcOwned::SetUp();
        ArmsTableImage img;
        img.records.assign(ARMS_COUNT, arms_record_blank());
        img.alts.assign(ARMS_ALT_COUNT, arms_record_blank());
        img.records[5].range = 40.0f;  // arms 5's row has a head object (file 3, description 1)
        arms_table_install(img);
        RobModel* m = give_robot(2);
        ASSERT_NE(m, nullptr);
        m->position = Vec3{0, 0, 0};
        players.records[2].team = 0;
        machine_open_task();
        run_tasks();
        ASSERT_NE(machine_task_work(), nullptr);
        target_machine();
    }
    void TearDown() override {
        if (TaskInfo* t = find_task_by_uid(MACHINE_TASK_ID); t && t->tid == MACHINE_TASK_ID) {
            if (!(t->flags & TASK_INIT_PENDING) && t->exit) t->exit(t->work);
            t->exit = nullptr;
            del_task_info(t);
        }
        arms_table_clear();
        EfcOwned::TearDown();
    }
    // The target: an enemy machine (team 1) of the field's machine task, 30 m ahead.
    MachineWork& target_machine() {
        MachineWork* m = machine_find_record(target);
        if (!m) m = machine_add_record(*machine_task_work(), target);
        m->team = 1;
        m->pos = Vec3{0, 0, 30};
        return *m;
    }
    // The machine task lets the target go.
    void lose_target() {
        if (MachineWork* m = machine_find_record(target)) m->flags |= MF_REMOVE;
        machine_task_update(machine_task_work());
    }
    uint32_t throw_at(bool with_target) {
        EfcChainArgs a;
        a.arms = 5;
        a.owner = owner;
        a.target = with_target ? target : 0xFFFFFFFFu;
        a.chain_object = 0x300200;
        return efc_chain_spawn(a);
    }
};

TEST_F(EfcChainTest, TimelineByTable) {
    struct Case {
        const char* what;
        float rate;
        bool target;
        bool lose_target;  // instead of releasing
        int retracted_at;  // the update that finishes the pull-back
        int latched_at;    // 0: never latches
    };
    const Case cases[] = {
        {"no target: half the range, then 0.6 s back", 60.0f, false, false, 5 + 36, 0},
        {"latched then released", 60.0f, true, false, 10 + 36, 6},
        {"zero latch time", 5.0f, true, false, 10 + 3, 1},
        {"zero latch and pull-back times", 1.0f, true, false, 11, 1},
        {"target lost while latched", 60.0f, true, true, 10 + 36, 6},
    };
    for (const Case& c : cases) {
        efc_set_frame_rate(c.rate);
        target_machine();
        sounds().clear();
        const uint32_t id = throw_at(c.target);
        ASSERT_NE(id, 0u) << c.what;
        auto* e = dynamic_cast<EfcChain*>(effect_from_id(id));
        EXPECT_EQ(sound_count('p', 66994), 1) << c.what;
        int latched = 0, retracted = 0;
        for (int f = 1; f <= 120 && !retracted; ++f) {
            if (f == 11) {
                if (c.lose_target) lose_target();
                else efc_chain_write(id, false);
            }
            frames(1);
            ASSERT_TRUE(std::isfinite(e->head.x) && std::isfinite(e->head.y) && std::isfinite(e->head.z)) << c.what;
            if (!latched && e->phase == ECP_LATCHED) latched = f;
            if (efc_chain_retracted(id)) retracted = f;
        }
        EXPECT_EQ(latched, c.latched_at) << c.what;
        EXPECT_EQ(retracted, c.retracted_at) << c.what;
        EXPECT_EQ(sound_count('p', 66991), c.latched_at ? 1 : 0) << c.what;
        EXPECT_EQ(sound_count('p', 66995), 1) << c.what;
        // The drain loop (an enemy machine) held while latched and released after.
        EXPECT_EQ(sound_count('h', 66992), c.latched_at ? 1 : 0) << c.what;
        EXPECT_EQ(sound_count('h', 66993), 0) << c.what;
        uint32_t k = id;
        effect_kill_ref(&k);
        frames(1);
    }
}

TEST_F(EfcChainTest, RefusesOwnersThatAreNotPlayersAndAlliesAreRecovered) {
    EfcChainArgs a;
    a.arms = 5;
    a.owner = target;  // a machine
    a.chain_object = 0x300200;
    EXPECT_EQ(efc_chain_spawn(a), 0u);
    a.owner = owner;
    a.chain_object = 0;  // no chain object
    EXPECT_EQ(efc_chain_spawn(a), 0u);
    // A target without a team is an ally: the recover loop.
    machine_find_record(target)->team = -1;
    const uint32_t id = throw_at(true);
    ASSERT_NE(id, 0u);
    frames(8);
    EXPECT_EQ(sound_count('h', 66993), 1);
    EXPECT_EQ(sound_count('h', 66992), 0);
    EXPECT_FALSE(efc_chain_retracted(id));
}

}  // namespace
