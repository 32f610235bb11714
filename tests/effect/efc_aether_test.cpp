// Coins flying between robots, the field objects' emitter bank, and the cut-scene,
// tutorial and stage effects.
#include <cmath>
#include <numeric>

#include "attract/cutscene_ops.h"
#include "effect/efc_aether.h"
#include "effect/efc_scene.h"
#include "model/robbody.h"
#include "efc_enemy_fixture.h"
#include "support/scoped_imports.h"
#include "effect/effect_imports.h"

namespace {

// Runs coin flights, the field objects' bank and the cut-scene, tutorial and stage effects frame
// by frame, and checks what they leave behind: live effects, spawned emitters, sound cues and
// credited coins. A test places robots with robot_at, spawns an effect from its argument struct,
// advances it with frames and looks it up again by id, since an ended effect resolves to null. A
// pointer got from that lookup is therefore good only while the effect lives. The spawn and sound
// logs add up over a test, so tests clear them before counting afresh.
class EfcAetherTest : public EfcEnemyTest {
protected:
    // An alias, not a copy: what a test writes here lands in the fixture's own player table.
    RobotPlayers& coin_players = players;
    void SetUp() override {
        EfcEnemyTest::SetUp();
        set_local_player(2);  // the coins' target is this cabinet's pilot
    }
    void TearDown() override {
        for (PlayerWork& w : coin_players.records)
            if (w.robot_model) rob_model_destroy(w.robot_model), w.robot_model = nullptr;
        EfcEnemyTest::TearDown();
    }
    // Registers one new model for `player` in both the robot table and the player's record. Call
    // it once per player in a test, because a second call replaces both pointers without
    // destroying the earlier model.
    RobModel* robot_at(int player, Vec3 at) {
        RobModel* m = rob_model_create();
        rob_model_set_kind(m, 2);
        m->position = at;
        // Part 2 where the robot stands (a bare model's part matrices are not posed).
        if (MotionBody* b = rob_body_get(m->body)) {
            mat_identity(b->world[2]);
            mat_translate(b->world[2], at.x, at.y, at.z);
        }
        coin_players.robot[player] = m;
        coin_players.records[size_t(player)].robot_model = m;
        return m;
    }
    // Reads record 2, the local player set in SetUp, so a flight to any other target would not
    // show here.
    int credited() const { return coin_players.records[2].coin_value; }
};

// The rows fix the coin values at 1, 5 and 10: 7 is 2 + 5 and 12 is 2 + 10. The small split keeps
// up to five ones, so 20 is five ones, a five and a ten. Split that way, 80 would take five ones,
// a five and seven tens, 13 coins, so it becomes eight tens instead.
TEST(AetherCoinSplit, ByTable) {
    struct Case {
        int value;
        std::vector<int> kinds;  // counts of kinds 0, 1, 2
        int unpaid;
    };
    const Case cases[] = {
        {0, {0, 0, 0}, 0},
        {-3, {0, 0, 0}, 0},
        {5, {5, 0, 0}, 0},
        {7, {2, 1, 0}, 0},
        {12, {2, 0, 1}, 0},
        {20, {5, 1, 1}, 0},
        {23, {3, 0, 2}, 0},
        {75, {5, 0, 7}, 0},  // 12 coins: still the small split
        // Past 12 coins the large kinds come first; the rest rides on the last coin.
        {80, {0, 0, 8}, 0},
        {121, {0, 0, 12}, 1},
        {999, {0, 0, 12}, 879},
    };
    for (const Case& c : cases) {
        uint8_t kinds[AETHER_FLY_COINS];
        // Starts at a value no row expects, so a split that never writes the remainder fails the
        // check.
        int unpaid = -1;
        const int n = efc_aether_coin_split(c.value, kinds, &unpaid);
        int count[3] = {0, 0, 0}, sum = 0;
        for (int i = 0; i < n; ++i) ++count[kinds[i]], sum += efc_aether_coin_kind(kinds[i]).value;
        EXPECT_LE(n, AETHER_FLY_COINS) << c.value;
        EXPECT_EQ(count[0], c.kinds[0]) << c.value;
        EXPECT_EQ(count[1], c.kinds[1]) << c.value;
        EXPECT_EQ(count[2], c.kinds[2]) << c.value;
        EXPECT_EQ(unpaid, c.unpaid) << c.value;
        // A value of -3 gives no coins and no remainder, so the sum matches the value only for
        // positive ones.
        if (c.value > 0) {
            EXPECT_EQ(sum + unpaid, c.value) << c.value;
        }
    }
}

TEST_F(EfcAetherTest, FlightCreditsTheWholeValueOnceEachAndPlaysOneCuePerCoin) {
    robot_at(1, Vec3{0, 0, 0});
    robot_at(2, Vec3{0, 0, 40});
    // 7 splits into three coins with nothing over; 121 and 999 fill all twelve and leave 1 and 879
    // unpaid, which must still be credited in full.
    for (int value : {7, 121, 999}) {
        coin_players.records[2].coin_value = 0;
        enemy_sounds().clear();
        EfcAetherFlyArgs a;
        a.source = 1;
        a.target = 2;
        a.value = value;
        const uint32_t id = efc_spawn_aether_fly(a);
        ASSERT_NE(id, 0u) << value;
        // Read right after the spawn, because the id no longer resolves once the flight has ended.
        const int coins = dynamic_cast<EfcAetherFly*>(effect_from_id(id))->coin_count;
        for (int i = 0; i < 200; ++i) {
            frames(1);
            effect_manager_draw(nullptr);  // the coins are drawn (their object is not loaded here)
        }
        EXPECT_EQ(effect_from_id(id), nullptr) << value;
        EXPECT_EQ(credited(), value) << value;
        int pickups = 0;
        // Summing over the kinds relies on each having its own pickup cue; a shared cue would be
        // counted twice.
        for (int k = 0; k < 3; ++k) pickups += enemy_sound_count('p', efc_aether_coin_kind(k).pickup_cue);
        EXPECT_EQ(pickups, coins) << value;
        EXPECT_EQ(enemy_sound_count('p', 66957), 1) << value;
    }
}

TEST_F(EfcAetherTest, FarFlightJumpsAtHalfWayAndRestartsTheTrail) {
    robot_at(1, Vec3{0, 0, 0});
    robot_at(2, Vec3{0, 0, 200});
    EfcAetherFlyArgs a;
    a.source = 1;
    a.target = 2;
    // A value of 1 makes a single coin, so the trail count below belongs to that coin alone.
    a.value = 1;
    const uint32_t id = efc_spawn_aether_fly(a);
    ASSERT_NE(id, 0u);
    auto* e = dynamic_cast<EfcAetherFly*>(effect_from_id(id));
    EXPECT_FLOAT_EQ(e->far_factor, 0.4f);
    ASSERT_EQ(e->coin_count, 1);
    EXPECT_EQ(e->coins[0].far, 1);
    int trails = 0;
    for (int i = 0; i < 100 && effect_from_id(id); ++i) {
        frames(1);
        // Taken after each frame, the last one included, because the loop stops as soon as the
        // effect is gone.
        trails = count_of(2020);
    }
    EXPECT_EQ(trails, 2);  // launch, then the jump
    EXPECT_EQ(credited(), 1);
}

TEST_F(EfcAetherTest, StartRefusalsAndATargetThatGoes) {
    robot_at(1, Vec3{0, 0, 0});
    robot_at(2, Vec3{0, 0, 30});
    EfcAetherFlyArgs a;
    a.source = 1;
    a.target = 2;
    a.value = 0;
    EXPECT_EQ(efc_spawn_aether_fly(a), 0u);  // nothing to pay
    a.value = 5;
    a.target = 3;  // no robot
    EXPECT_EQ(efc_spawn_aether_fly(a), 0u);
    // The target is still 3, which was refused just above, so this spawn succeeds on the point
    // alone.
    a.mode = 1;    // to a point: no target robot needed, nobody credited
    a.point = Vec3{0, 0, 30};
    const uint32_t to_point = efc_spawn_aether_fly(a);
    EXPECT_NE(to_point, 0u);
    EXPECT_FLOAT_EQ(dynamic_cast<EfcAetherFly*>(effect_from_id(to_point))->arrival_scale, 1.5f);
    frames(200);
    EXPECT_EQ(credited(), 0);
    // A target robot vanishing mid-flight ends the effect at once; arrived coins stay paid.
    a.mode = 0;
    a.target = 2;
    a.value = 11;  // one coin of 1 (early), one of 10 (late)
    const uint32_t id = efc_spawn_aether_fly(a);
    ASSERT_NE(id, 0u);
    frames(80);
    const int paid = credited();
    rob_model_destroy(coin_players.robot[2]);
    coin_players.robot[2] = nullptr;
    frames(1);
    EXPECT_EQ(effect_from_id(id), nullptr);
    EXPECT_EQ(credited(), paid);
    // Less than the full 11 shows that a coin was still in the air when the robot went, so the
    // case did test a flight cut short.
    EXPECT_LT(paid, 11);
}

TEST_F(EfcAetherTest, CallersGateByBattleKindAndPlayerState) {
    robot_at(1, Vec3{0, 0, 0});
    robot_at(2, Vec3{0, 0, 30});
    struct Case {
        int kind, from, to, value, state;
        bool spawned;
    };
    // Kinds 5 and 6 spawn. The other rows each change one thing from the first: battle kind 0, a
    // player paying itself, a negative source, no value, and a payer in state 4.
    const Case cases[] = {
        {5, 1, 2, 5, 0, true},  {6, 1, 2, 5, 0, true},  {0, 1, 2, 5, 0, false}, {5, 1, 1, 5, 0, false},
        {5, -4, 2, 5, 0, false}, {5, 1, 2, 0, 0, false}, {5, 1, 2, 5, 4, false},
    };
    for (const Case& c : cases) {
        // Both fields are written for every row, so state 4 or an earlier battle kind cannot leak
        // into the next one.
        rule.battle_kind = c.kind;
        coin_players.records[1].state = c.state;
        const int before = effect_count();
        efc_aether_fly_between(c.from, c.to, c.value);
        EXPECT_EQ(effect_count() - before, c.spawned ? 1 : 0) << c.kind << " " << c.from << " " << c.value;
        // Lets a spawned flight run out, so its coins do not mix with the next row's.
        frames(200);
    }
}

TEST_F(EfcAetherTest, GateFadesInAndOutThenGoes) {
    EfcAetherObjArgs a;
    const uint32_t id = efc_spawn_aether_obj(a);
    ASSERT_NE(id, 0u);
    auto* e = dynamic_cast<EfcAetherObj*>(effect_from_id(id));
    // The bit has to be given again before each frame. Every frame with it raises the level by
    // one, so ten frames give 10 and an alpha of 10/30.
    for (int i = 0; i < 10; ++i) {
        efc_aether_obj_add_bits(id, 1u << 17);
        frames(1);
    }
    EXPECT_FLOAT_EQ(e->gate_level, 10.0f);
    ASSERT_NE(e->gate, 0u);
    EXPECT_FLOAT_EQ(oso_get_instance(e->gate)->colour[3], 10.0f / 30.0f);
    // Without the bit the level falls at the same rate: after nine frames the gate still stands,
    // and the tenth takes it away.
    frames(9);
    EXPECT_NE(e->gate, 0u);
    frames(1);
    EXPECT_EQ(e->gate, 0u);
    // Held emitters: spawned once while set, stopped on clear.
    spawns_seen().clear();
    for (int i = 0; i < 3; ++i) {
        efc_aether_obj_add_bits(id, 1u | (1u << 10));
        frames(1);
    }
    EXPECT_EQ(count_of(2021), 1);
    EXPECT_EQ(count_of(2035), 1);
    // One frame without the bits is enough to stop the held emitter, so a caller must set them
    // every frame.
    frames(1);
    EXPECT_EQ(e->emitter[0], 0u);
    EXPECT_FLOAT_EQ(e->light_angle, 0.0f);
}

// ---- cut-scene, tutorial and stage ----

TEST_F(EfcAetherTest, CutSceneEffectByItsRecord) {
    // Defaults: emitter 0 fired once at the origin, gone after one frame.
    {
        EfcAsArgs a;
        spawns_seen().clear();
        const uint32_t id = efc_spawn_as(a);
        ASSERT_NE(id, 0u);
        // Counted before any frame has run: the emitter is fired within the spawn call itself.
        EXPECT_EQ(count_of(0), 1);
        frames(1);
        EXPECT_EQ(effect_from_id(id), nullptr);
    }
    struct Case {
        const char* what;
        int kind, coin_kind;
        float scale;
        bool emitter;
    };
    const Case cases[] = {
        {"coin kind 3 keeps the argument scale", 0, 3, 3.0f, true},
        {"coin kind 1 takes the coin's second scale", 2, 1, 0.8f, true},
        {"kind 1 never makes an emitter", 1, 3, 3.0f, false},
    };
    for (const Case& c : cases) {
        EfcAsArgs a;
        a.base_word1 = c.kind;
        a.base_word2 = c.coin_kind;
        // Every row supplies an emitter, an object and a light together, so what appears shows
        // what base_word1 selects. Kind 1 takes the object and ignores the other two.
        a.effect_id = 700;
        a.scale = 3.0f;
        a.flag[1] = 1;  // keep
        a.spare[0] = 0x700000;  // the object of kind 1
        a.spare[1] = 1102;      // a light definition
        spawns_seen().clear();
        uint32_t id = efc_spawn_as(a);
        ASSERT_NE(id, 0u) << c.what;
        EXPECT_EQ(count_of(700), c.emitter ? 1 : 0) << c.what;
        if (c.emitter) {
            EXPECT_FLOAT_EQ(last_of(700)->scale, c.scale) << c.what;
        }
        auto* e = dynamic_cast<EfcAs*>(effect_from_id(id));
        ASSERT_NE(e, nullptr);
        if (c.kind == 1) {
            EXPECT_EQ(e->emitter, 0u) << c.what;
            EXPECT_EQ(e->light, 0u) << c.what;
            EXPECT_NE(e->object, 0u) << c.what;
        }
        frames(2);
        EXPECT_NE(effect_from_id(id), nullptr) << c.what;  // kept until its owner ends it
        effect_kill_ref(&id);
        frames(1);
    }
}

// Actor n of the cut-scene stands at x = n.
bool actor_at(int32_t actor, Mat4* out) {
    // The matrix is filled in even when the actor is reported as not placed. An effect that
    // ignored the false return would put its object at x = 6, and the test's check for 0 would
    // catch it.
    mat_identity(*out);
    mat_translate(*out, float(actor), 0, 0);
    return actor == 5;
}

TEST_F(EfcAetherTest, CutSceneEffectOnAnActorFollowsIt) {
    ScopedImports<EffectImports> imports(effect_imports());
    imports->actor_matrix = actor_at;
    EfcAsArgs a;
    a.base_word1 = 1;       // a motion object
    a.spare[0] = 0x700000;
    a.flag[1] = 1;
    a.object_id = 5;        // the actor
    uint32_t obj = efc_spawn_as(a);
    ASSERT_NE(obj, 0u);
    frames(1);
    auto* e = dynamic_cast<EfcAs*>(effect_from_id(obj));
    ASSERT_NE(e->object, 0u);
    EXPECT_FLOAT_EQ(oso_get_node_matrix(0, e->object)->world.m[3], 5.0f);
    // An actor that cannot be placed this frame skips the placement.
    a.object_id = 6;
    uint32_t lost = efc_spawn_as(a);
    frames(1);
    auto* l = dynamic_cast<EfcAs*>(effect_from_id(lost));
    EXPECT_FLOAT_EQ(oso_get_node_matrix(0, l->object)->world.m[3], 0.0f);
    // Counted while both objects are alive, so the drop of two covers the placed one and the
    // unplaced one.
    const int before = oso_live_count();
    effect_kill_ref(&obj);
    effect_kill_ref(&lost);
    frames(1);
    EXPECT_EQ(oso_live_count(), before - 2);  // kept objects go with their effects
}

TEST_F(EfcAetherTest, ReleasedCoinLosesItsParticlesOnlyWhenTheCameraJumps) {
    // One step on each side of the limit of 2 units: following ends in both, but only the jump of
    // 5 drops the emitter.
    for (float jump : {1.0f, 5.0f}) {
        EfcAsArgs a;
        a.base_word1 = 2;
        a.effect_id = 700;
        a.flag[1] = 1;
        const uint32_t id = efc_spawn_as(a);
        frames(1);
        auto* e = dynamic_cast<EfcAs*>(effect_from_id(id));
        ASSERT_NE(e->emitter, 0u);
        ASSERT_TRUE(efc_as_release(id));
        // The step is added to the current eye, so the second pass measures its own 5 units and
        // not the distance from the first position.
        camera_at(vec3_add(efc_camera_eye(), Vec3{jump, 0, 0}));
        frames(1);
        EXPECT_EQ(e->follow_enabled, 0) << jump;
        EXPECT_EQ(e->emitter == 0, jump > 2.0f) << jump;
        uint32_t kill = id;
        effect_kill_ref(&kill);
        frames(1);
    }
}

TEST_F(EfcAetherTest, TutorialGuideDoublesAndStageEmittersNeedInstanceAndIndex) {
    spawns_seen().clear();
    EfcTutArgs t;
    t.pos = Vec3{1, 2, 3};
    uint32_t tut = efc_spawn_tut(t);
    ASSERT_NE(tut, 0u);
    ASSERT_EQ(count_of(954), 1);
    EXPECT_FLOAT_EQ(last_of(954)->scale, 2.0f);
    EXPECT_NE(efc_tut_emitter(tut), 0u);
    effect_kill_ref(&tut);
    const OsoHandle obj = make(0x700000);
    struct Case {
        OsoHandle instance;
        int emitter;
        bool one_shot;
        bool spawned, kept;
    };
    // An instance and a non-zero emitter index are both needed to spawn. One-shot decides only
    // whether the effect outlives its first frame.
    const Case cases[] = {
        {0, 700, false, false, false},
        {obj, 0, false, false, false},
        {obj, 700, false, true, true},
        {obj, 700, true, true, false},
    };
    for (const Case& c : cases) {
        EfcStageFields f;
        f.instance = c.instance;
        f.emitter = c.emitter;
        f.node = 2;
        f.one_shot = c.one_shot;
        uint32_t id = efc_spawn_stage(f);
        EXPECT_EQ(id != 0, c.spawned);
        frames(1);
        // A refused spawn has id 0, which must resolve to null as well, so those rows expect
        // `kept` to be false.
        EXPECT_EQ(effect_from_id(id) != nullptr, c.kept);
        effect_kill_ref(&id);
        frames(1);
    }
}

}  // namespace
