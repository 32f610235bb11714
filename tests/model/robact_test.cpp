// Part actions: the pool and its handles, the props catalogue, the common requests
// (set-up, level, shots, poses, charge), every kind stepping with fake effects and the real
// sound layer's silent cues,
// and the part-action stack of the robot models.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "base/mtxstack.h"
#include "base/bytes.h"
#include "model/motctl.h"
#include "model/props.h"
#include "model/robattack.h"
#include "model/robact.h"
#include "model/robbody.h"
#include "model/robdata_write.h"
#include "model/robmodel.h"
#include "model/scnobj.h"
#include "model/model_imports.h"
#include "support/scoped_imports.h"
#include "support/test_cues.h"

namespace {

// What the fake effect and player links saw.
struct Seen {
    std::vector<int32_t> spawned;  // effect words bound at nodes
    // The counters and flags below start fresh with every Seen{}, so one assignment puts the fakes
    // back to nothing detached, no chain, no firing and a 30 frame charge.
    int detached = 0;
    uint32_t chain = 0;
    bool chain_alive = false;
    bool firing = false;
    float charge_frames = 30.0f;
};
// The fake links capture nothing, so they report through this global. SetUp clears it per test and
// KindsStep clears it again per case.
Seen g_seen;
// Only the address matters: it gives the effect fake a non-null pointer to hand out, and nothing
// reads the value.
int g_fake_effect = 0;

// The effect table, players and weapon table the part actions ask about.
void fake_links(ModelImports& l) {
    // The result encodes both arguments, so a recorded spawn tells which row and word were asked
    // for: id 97 with word 2 gives 972.
    l.effect_row_word = [](int id, int word) { return int32_t(id * 10 + word); };
    l.effect_row_type = [](int) { return 94; };
    l.player_firing = [](int, int, bool) { return g_seen.firing; };
    l.player_here = [](int) { return true; };
    // Only word 57 has a value here, which is how a test sets the charge time; every other weapon
    // word reads as 0.
    l.weapon_float = [](int, int word) { return word == 57 ? g_seen.charge_frames : 0.0f; };
    l.chain_spawn = [](int, uint32_t, uint32_t, uint32_t) -> uint32_t {
        // The chain stays alive until a test clears the flag by hand, which lets the drone case
        // play out the end of a link.
        g_seen.chain_alive = true;
        return g_seen.chain = 77;
    };
    l.chain_alive = [](uint32_t) { return g_seen.chain_alive; };
}

// The node effects the kinds start and end.
void fake_effects(ModelImports& t) {
    t.oso_effect_spawn = [](uint32_t, int, const float rec[6], int) -> void* {
        int32_t e;
        // The first float slot of the record carries an integer effect word, so its bytes are
        // copied out as they are; converting the float would give another number.
        std::memcpy(&e, rec, 4);
        g_seen.spawned.push_back(e);
        return &g_fake_effect;
    };
    t.oso_effect_detach = [](void*) { ++g_seen.detached; };
}

OsoWriteNode node(const char* name, float y = 0) {
    OsoWriteNode n;
    n.name = name;
    n.pos[1] = y;
    return n;
}

// One piece that carries every node the kinds look for. Node numbers: root 1, then the
// children in order from 2.
const char* const kNodes[] = {"GRIP", "BOOSTER_L", "BOOSTER_R", "CENTER_BODY", "JIKU", "BIT", "BODY2", "BITMOD",
                              "BIT_DUMMY01", "BIT_DUMMY02", "CTR", "ROT", "BODY", "LOCATOR1", "EFF", "EFX02",
                              "EFX03", "GUN", "S12", "S15", "S16", "S17", "S18", "S19"};
// Turns a node name into its number in the test piece. The root takes 1, so kNodes[0], GRIP, is 2
// and S12 at index 18 is 20. An unknown name gives 0, the value the index table also uses for an
// empty slot.
int node_no(const std::string& name) {
    for (int i = 0; i < int(std::size(kNodes)); ++i)
        if (name == kNodes[i]) return i + 2;
    return 0;
}

// Builds the description of one test piece: a root with all of kNodes as direct children, the
// motion list and the slot table. The two flags only add a motion, so pieces built with different
// flags show which motion a request falls back to.
OsoWriteDesc piece(const char* name, bool with_charge1, bool with_hold2) {
    OsoWriteNode root = node("PIECE");
    // Each child rests at a height of 0.5, which the launcher recall test counts on when it checks
    // how far the piece is lifted.
    for (const char* n : kNodes) root.children.push_back(node(n, 0.5f));
    // What is left out matters as much as what is listed: there is no "landing0", and "charge1"
    // and "hold2" exist only on request, so tests can see what a request does without its motion.
    std::vector<std::string> motions = {"hold0", "catch0", "setup0", "shoot0", "shoot1", "normal0",
                                        "charge0", "reload0", "mount0", "dash0"};
    if (with_charge1) motions.push_back("charge1");
    if (with_hold2) motions.push_back("hold2");
    // All motions share the same times, and the charge test works out its expected speed from a
    // length of one second.
    std::vector<std::array<float, 3>> times(motions.size(), {0, 0, 1});
    OsoWriteEntry e{0, {root}, motions, times};
    // Sixty-four slots, all empty at first. Slots 54 to 59 stay empty, and 64 is the first index
    // past the table; both facts are used by the muzzle and locator test.
    e.index_table.assign(64, 0);
    e.index_table[12] = uint8_t(node_no("S12"));
    e.index_table[15] = uint8_t(node_no("S15"));
    e.index_table[16] = uint8_t(node_no("S16"));
    e.index_table[17] = uint8_t(node_no("S17"));
    e.index_table[18] = uint8_t(node_no("S18"));
    e.index_table[19] = uint8_t(node_no("S19"));
    // Slot 0 names the same node as slot 17, so the muzzle matrix and the slot 17 query can be
    // compared byte for byte.
    e.index_table[0] = uint8_t(node_no("S17"));  // one muzzle
    OsoWriteDesc d;
    d.name = name;
    d.entries.push_back(e);
    return d;
}

// The file number sits from bit 20 and the piece number from bit 8. File 4 is the one SetUp
// installs, and pieces 0, 1 and 2 follow the order given to oso_file_write there, so reordering
// that list changes what these ids mean.
constexpr OsoObjectId kFull = 4u << 20, kBare = (4u << 20) | (1u << 8), kHold2 = (4u << 20) | (2u << 8);

// The sounds go to the real sound layer (silent cues): the cues of the one-shot requests it
// holds now, and the live held requests of a cue.
std::vector<int32_t> one_shots() {
    std::vector<int32_t> v;
    // A request with holders belongs to a loop somebody still keeps, so only active requests with
    // no holder count as one-shots. The order is that of the node pool.
    for (const SoundRequest& r : snd_state().nodes)
        if (r.active && r.holders == 0) v.push_back(r.cue);
    return v;
}
int held(int32_t cue) { return TestCues::requests(cue, true); }
// Drops all requests still in the sound layer and starts it again, so the exact comparisons on
// one_shots() see only the cues of the case that runs next.
void fresh_sounds() {
    snd_teardown_core();
    snd_setup_core(true);
}

class RobActTest : public ::testing::Test {
protected:
    TestCues cues;
    // Members are destroyed after TearDown has run, so the fakes are still in place while the
    // models and part actions are taken down.
    ScopedImports<ModelImports> effects{model_imports()};  // the node effects, put back after the test
    // Installs the three test pieces as file 4, starts the pools and the fake links, then makes
    // the one robot model the tests hang parts on. A failed ASSERT here makes the framework skip
    // the test body, but TearDown still runs.
    void SetUp() override {
        g_seen = Seen{};
        mtx_init();
        const std::vector<uint8_t> img =
            oso_file_write({piece("PROPS_FULL", true, false), piece("PROPS_BARE", false, false),
                            piece("PROPS_HOLD2", true, true)});
        ASSERT_TRUE(oso_install_file(4, img.data(), img.size()));
        oso_pool_init();
        fake_effects(*effects);
        fake_links(*effects);
        ASSERT_TRUE(rob_act_pool_init());
        motion_bodies_init();
        m = rob_model_create();
        ASSERT_NE(m, nullptr);
        // Kind 2 is the starting point for every test; the pose test later switches to 3 to reach
        // the other style.
        rob_model_set_kind(m, 2);
    }
    void TearDown() override {
        // The whole pool is walked instead of destroying m alone, because a test may have
        // destroyed the model itself and set m to null.
        for (int i = 0; i < ROB_MODEL_POOL; ++i) rob_model_destroy(rob_model_at(i));
        rob_act_pool_free();
        motion_bodies_free_all();
        oso_pool_exit();
        // Catalogue rows outlive a single test, so the rows that were given test pieces end with
        // zeroed object ids. Row 797, whose object id CatalogueRows checks, is not overwritten by
        // any test here.
        for (int r : touched) rob_props_set_objects(r, kNone);
    }
    // Points a catalogue row at a test piece and creates a part action from it on the model. The
    // piece goes into slots 0 and 2, which node_of reaches as pair 0 and pair 1. The row is
    // remembered first, so TearDown clears it even if the creation fails.
    RobActHandle make(int row, OsoObjectId obj = kFull, int argument = 0) {
        const OsoObjectId ids[6] = {obj, 0, obj, 0, 0, 0};
        rob_props_set_objects(row, ids);
        touched.push_back(row);
        return rob_act_create(row, m, argument);
    }
    void step(RobActHandle h, int frames = 1) {
        for (int i = 0; i < frames; ++i) rob_act_update(h);
    }
    // Finds a named node in one of the action's pieces; pair 1 reads instances[2]. The handle must
    // be live, since the looked-up action is used without a check.
    OsoNode* node_of(RobActHandle h, const char* name, int pair = 0) {
        return oso_get_node_matrix(node_no(name), rob_act_get(h)->instances[2 * pair]);
    }
    static constexpr OsoObjectId kNone[6] = {0, 0, 0, 0, 0, 0};
    std::vector<int> touched;
    RobModel* m = nullptr;
};

// Checks the limits of the row number, the full pool, and that a handle to a reused slot no longer
// works.
TEST_F(RobActTest, PoolHandlesClampAndGenerations) {
    // Row numbers are clamped instead of refused: 0 becomes 1, the dummy row, and 900 becomes 851,
    // the last row.
    const RobActHandle dummy = rob_act_create(0, m, -1), last = rob_act_create(900, m, -1);
    EXPECT_EQ(rob_act_get_props(dummy), 1);
    EXPECT_STREQ(rob_act_get(dummy)->props_row->name, "PROPS_DUMMY");
    EXPECT_EQ(rob_act_get_props(last), 851);
    rob_act_destroy(dummy);
    rob_act_destroy(last);
    std::vector<RobActHandle> all;
    // Both earlier actions are gone, so the pool is empty and exactly ROB_ACT_POOL creations must
    // succeed before the next one returns 0.
    for (int i = 0; i < ROB_ACT_POOL; ++i) all.push_back(rob_act_create(3, m, -1));
    for (RobActHandle h : all) ASSERT_NE(h, 0u);
    EXPECT_EQ(rob_act_create(3, m, -1), 0u);  // the 385th
    EXPECT_EQ(rob_act_live_count(), ROB_ACT_POOL);
    const RobActHandle old = all[7];
    rob_act_destroy(old);
    const RobActHandle again = rob_act_create(3, m, -1);
    // The freed slot is the only free one, so the new action has to land there. The low 16 bits of
    // a handle are the slot and the high 16 bits a generation, which goes up by one on reuse and
    // makes the old handle differ.
    EXPECT_EQ(again & 0xFFFF, old & 0xFFFF);
    EXPECT_EQ(again >> 16, (old >> 16) + 1);
    // The old handle is refused everywhere.
    EXPECT_EQ(rob_act_get(old), nullptr);
    EXPECT_FALSE(rob_act_update(old));
    EXPECT_FALSE(rob_act_set_level(1, old));
    EXPECT_EQ(rob_act_get_props(old), 0);
    // Destroying through the stale handle must not free the action that now lives in the slot, so
    // the live count stays at the full pool.
    rob_act_destroy(old);
    EXPECT_EQ(rob_act_live_count(), ROB_ACT_POOL);
}

// Pins row numbers by name and the fields of chosen rows, since other tests and the kind tables
// refer to rows by number.
TEST_F(RobActTest, CatalogueRows) {
    EXPECT_EQ(rob_props_index("PROPS_WP_SMG001A"), 3);
    EXPECT_EQ(rob_props_index(""), 0);
    // Null and unknown names both give 0 instead of failing, so 0 works as the answer for "no such
    // row".
    EXPECT_EQ(rob_props_index(nullptr), 0);
    EXPECT_EQ(rob_props_index("PROPS_WP_XYZ"), 0);
    EXPECT_EQ(rob_props_index("PROPS_CP_TETSUZAN"), 481);
    EXPECT_EQ(rob_props_index("PROPS_WP_ASC051C"), 686);
    EXPECT_EQ(rob_props_index("PROPS_WP_LSG042D"), 851);
    int32_t sets[8];
    // Row 852 is one past the last row, so its model list is empty, and rob_props_row gives null
    // for it further down.
    EXPECT_EQ(rob_props_model_list(852, sets, 8), 0);
    struct Row {
        int row;
        uint32_t flags;
        int type, kind;
        uint8_t attach[6];
    } rows[] = {
        {2, 0x1880, 2, 0, {1, 12, 255, 0, 255, 255}},  {3, 0, 1, -1, {1, 27, 255, 1, 26, 255}},
        {129, 0, 1, 1, {1, 27, 28, 1, 3, 3}},          {232, 0x0, 3, 1, {1, 27, 255, 1, 26, 255}},
        {373, 0x10b, 1, -1, {1, 27, 255, 1, 26, 255}}, {451, 0x0, 3, 1, {1, 18, 255, 0, 255, 255}},
        {515, 0x11, 1, 10, {1, 27, 255, 1, 26, 255}},  {797, 0x0, 1, 5, {1, 27, 255, 1, 26, 255}},  {790, 0xb, 1, -1, {1, 27, 255, 1, 26, 255}},
        {0, 0, 0, -1, {0, 255, 255, 0, 255, 255}},
    };
    for (const Row& r : rows) {
        const PropsDef* d = rob_props_row(r.row);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->flags, r.flags) << r.row;
        EXPECT_EQ(d->type, r.type) << r.row;
        // A kind of -1 marks a row without a stepping kind; KindsStep asserts that none of its
        // rows has it.
        EXPECT_EQ(d->kind, r.kind) << r.row;
        for (int k = 0; k < 6; ++k) EXPECT_EQ(d->attach[k], r.attach[k]) << r.row << " " << k;
    }
    EXPECT_EQ(rob_props_row(797)->objects[0], 0x440e00u);
    EXPECT_EQ(rob_props_row(852), nullptr);
}

// Follows the preview through the same name twice, a change of name and an unknown name, watching
// which instances live on and which are dropped.
TEST_F(RobActTest, PreviewKeepsRecreatesAndSpacesTwins) {
    // The same piece stands in the first two slots, so this row previews as two identical
    // instances that must be set apart.
    const OsoObjectId twin[6] = {kFull, kFull, 0, 0, 0, 0};
    rob_props_set_objects(55, twin);
    touched.push_back(55);
    // Called only to give row 3 a test piece, so that its preview has something to show; the
    // handle is not needed.
    make(3);
    rob_props_preview("PROPS_WP_SMG001A", 0);
    const OsoHandle first = rob_props_preview_instance(0);
    ASSERT_NE(first, 0u);
    // Asking for the same name with another second argument must keep the instance and not build a
    // new one, so the handle is unchanged.
    rob_props_preview("PROPS_WP_SMG001A", 0.5f);
    EXPECT_EQ(rob_props_preview_instance(0), first);
    rob_props_preview("PROPS_WP_HNG001A", 0);
    // A change of name drops the old instance, which makes the handle kept from before resolve to
    // null.
    EXPECT_EQ(oso_get_instance(first), nullptr);
    const OsoHandle a = rob_props_preview_instance(0), b = rob_props_preview_instance(1);
    ASSERT_NE(a, 0u);
    ASSERT_NE(b, 0u);
    const Mat4& wa = oso_get_node_matrix(0, a)->world;
    const Mat4& wb = oso_get_node_matrix(0, b)->world;
    // Elements 3, 7 and 11 are the translation. The full distance is measured, so the check holds
    // whichever direction the twins are moved apart.
    const float dx = wa.m[3] - wb.m[3], dy = wa.m[7] - wb.m[7], dz = wa.m[11] - wb.m[11];
    EXPECT_NEAR(std::sqrt(dx * dx + dy * dy + dz * dz), 0.58f, 1e-4f);
    // An unknown name resolves to row 0, which leaves no current preview and also removes the
    // twins shown before.
    rob_props_preview("PROPS_WP_NOSUCH", 0);
    EXPECT_EQ(rob_props_preview_current(), 0);
    EXPECT_EQ(oso_get_instance(a), nullptr);
    rob_props_preview_reset();
}

TEST_F(RobActTest, OneFrameSetupRequestPlaysSetupForwardThenBack) {
    const RobActHandle h = make(3);
    const OsoHandle i = rob_act_get_instance(h);
    // The request holds for a single step. The first step uses it and plays the set-up forward;
    // the second finds no new request and runs the same motion backward, which shows as a negative
    // speed.
    rob_act_set_setup_request(h);
    step(h);
    EXPECT_TRUE(oso_is_motion(i, "setup0"));
    EXPECT_GT(oso_get_motion_speed(i), 0);
    step(h);
    EXPECT_TRUE(oso_is_motion(i, "setup0"));
    EXPECT_LT(oso_get_motion_speed(i), 0);
}

TEST_F(RobActTest, LevelShotsAndPoses) {
    // Level 5 stores 2; a held piece with "hold2" replays it, one without falls back to "hold0".
    for (OsoObjectId obj : {kHold2, kFull}) {
        const RobActHandle h = make(3, obj);
        // The hold motions belong to a part in hand, so the part is put in hand and stepped once
        // before its level changes.
        rob_act_update_motion(h, true, 0);
        step(h);
        EXPECT_TRUE(rob_act_set_level(5, h));
        EXPECT_EQ(rob_act_get(h)->level, 2);
        step(h);
        EXPECT_TRUE(oso_is_motion(rob_act_get_instance(h), obj == kHold2 ? "hold2" : "hold0")) << obj;
        rob_act_destroy(h);
    }
    // Index 4 plays nothing; a single-use item's forward shot only hides it.
    const RobActHandle gun = make(3);
    const OsoHandle gi = rob_act_get_instance(gun);
    // The piece has shoot0 and shoot1 only, and index 4 must leave it with nothing playing, while
    // index 1 right after starts its motion.
    rob_act_shoot(gun, 4, true, -1);
    EXPECT_FALSE(oso_is_motion_playing(gi));
    rob_act_shoot(gun, 1, true, -1);
    EXPECT_TRUE(oso_is_motion(gi, "shoot1"));
    const RobActHandle nade = make(74);
    rob_act_update_motion(nade, true, 0);
    ASSERT_TRUE(rob_act_is_in_hand(nade));
    // The playing flag is cleared by hand, so the shot meets a held part whose motion has ended,
    // without stepping through the whole motion.
    oso_get_instance(rob_act_get_instance(nade))->flags &= ~OSO_PLAYING;
    rob_act_shoot(nade, 0, true, -1);
    EXPECT_FALSE(rob_act_is_in_hand(nade));
    EXPECT_FALSE(rob_act_get(nade)->flags & RA_ROOT_SHOWN);
    // The piece does have a "shoot0" motion, so its absence here shows that the shot took the
    // hiding path and was not just short of a motion.
    EXPECT_FALSE(oso_is_motion(rob_act_get_instance(nade), "shoot0"));
    // Poses: body type 1 folds; the current pose and pose 5 change nothing.
    rob_act_set_pose(gun, 1, false);
    // The pose number is kept inside the action's flags, from bit 12 up, so it is masked and
    // shifted down before the comparison.
    EXPECT_EQ((rob_act_get(gun)->flags & RA_POSE_MASK) >> 12, 1u);
    // The speed is noted so that a repeated pose 1 and the refused pose 5 can be seen to leave the
    // running motion alone, not only the stored number.
    const float speed = oso_get_motion_speed(gi);
    rob_act_set_pose(gun, 1, true);
    rob_act_set_pose(gun, 5, true);
    EXPECT_EQ((rob_act_get(gun)->flags & RA_POSE_MASK) >> 12, 1u);
    EXPECT_EQ(oso_get_motion_speed(gi), speed);
    // Another robot kind's style plays the posed motions.
    rob_model_set_kind(m, 3);
    rob_act_set_pose(gun, 2, false);
    EXPECT_EQ((rob_act_get(gun)->flags & RA_POSE_MASK) >> 12, 2u);
    rob_act_set_pose(gun, 4, true);  // "landing0" is missing: the pose is still recorded
    EXPECT_EQ((rob_act_get(gun)->flags & RA_POSE_MASK) >> 12, 4u);
}

// Moves the effect state from step 0 to step 2 by hand and checks which charge motion starts and
// how fast. The full piece plays "charge1"; the bare one lacks it and falls back to "charge0".
TEST_F(RobActTest, ChargeStepPlaysTheChargeMotionOverItsTime) {
    for (OsoObjectId obj : {kFull, kBare}) {
        const RobActHandle h = make(3, obj);
        rob_act_update_motion(h, true, 0);
        // One step with no charge lets the part settle, so the playing state seen later can only
        // come from the charge.
        step(h);
        EXPECT_FALSE(rob_act_is_playing(h));
        RobPartAction* a = rob_act_get(h);
        a->effect[0].switch_flags = 1;
        // The motion starts on a change of step, so the previous step is set to differ from the
        // new one.
        a->effect[0].prev_step = 0;
        a->effect[0].step = 2;
        step(h);
        const OsoHandle i = rob_act_get_instance(h);
        EXPECT_TRUE(oso_is_motion(i, obj == kFull ? "charge1" : "charge0")) << obj;
        // The fake weapon table gives 30 frames, which is 0.5 seconds at 60 frames a second, so a
        // motion of one second has to run at speed 2.
        EXPECT_NEAR(oso_get_motion_speed(i), 1.0f / 0.5f, 1e-4f);  // one second over 30 frames
        EXPECT_TRUE(a->flags & RA_CHARGING);
        EXPECT_TRUE(rob_act_is_playing(h));
        rob_act_destroy(h);
        EXPECT_FALSE(rob_act_is_playing(h));  // a stale handle plays nothing
    }
}

// Every kind steps as its table says, with fake effects and sounds.
TEST_F(RobActTest, KindsStep) {
    // Each case is run as act, then the given number of steps, then check. The callbacks are
    // std::function because some of them capture the fixture to reach its helpers.
    struct Case {
        const char* what;
        int row;
        std::function<void(RobActHandle)> act;
        int frames;
        std::function<void(RobActHandle)> check;
    };
    const Case cases[] = {
        {"1 axis spins by 2 degrees per charge step", 155,
         [](RobActHandle h) { rob_act_get(h)->effect[0].step = 2; }, 1,
         [&](RobActHandle h) { EXPECT_NEAR(node_of(h, "JIKU")->rot.z, 2 * 0.034906585f, 1e-5f); }},
        {"2 launcher flies out and arrives", 96,
         [](RobActHandle h) { rob_act_bit_launch(h, {5, 0, 0}, true); }, 40,
         [&](RobActHandle h) {
             // State 2 is the arrived launcher. The recall test shows the others: 3 while it comes
             // back and 0 at rest.
             EXPECT_EQ(rob_act_bit_state(h), 2);
             EXPECT_EQ(one_shots(), std::vector<int32_t>{65894});
             // The expected word is the fake table's id * 10 + word, here row 97 and word 2.
             // Comparing the whole list also proves that the effect was bound once, not on each of
             // the 40 steps.
             EXPECT_EQ(g_seen.spawned, std::vector<int32_t>{97 * 10 + 2});
             EXPECT_TRUE(rob_act_get(h)->flags & RA_DRAW_UNFORCED);
         }},
        {"3 effect while held", 241, [](RobActHandle h) { rob_act_update_motion(h, true, 0); }, 1,
         [](RobActHandle) { EXPECT_EQ(g_seen.spawned, std::vector<int32_t>{253 * 10 + 2}); }},
        {"4 set-up effect and sound", 610, [](RobActHandle h) { rob_act_set_setup_request(h); }, 1,
         [](RobActHandle) {
             EXPECT_EQ(g_seen.spawned, std::vector<int32_t>{731 * 10 + 2});
             EXPECT_EQ(one_shots(), std::vector<int32_t>{67110});
         }},
        {"5 bits taken and released", 270, [](RobActHandle) {}, 1,
         [](RobActHandle h) {
             EXPECT_EQ(rob_act_bits_free_count(h), 2);
             // Bits are handed out from the lowest index, and -1 means none is left. Giving bit 0
             // back raises the free count from 0 to 1.
             EXPECT_EQ(rob_act_bits_take(h), 0);
             EXPECT_EQ(rob_act_bits_take(h), 1);
             EXPECT_EQ(rob_act_bits_take(h), -1);
             EXPECT_TRUE(rob_act_bits_release(h, 0));
             EXPECT_EQ(rob_act_bits_free_count(h), 1);
             EXPECT_EQ(rob_act_bit_state(h), 4);  // not a launcher
         }},
        {"6 cannon turns while held", 140,
         [](RobActHandle h) {
             // The angle is set before the part is held; the single step afterwards must already
             // bring the node to the full 0.5.
             rob_act_cannon_set_angle(h, 0.5f);
             rob_act_update_motion(h, true, 0);
         },
         1, [&](RobActHandle h) { EXPECT_NEAR(node_of(h, "ROT")->rot.y, 0.5f, 1e-6f); }},
        {"7 thrust unit opens and binds its effect", 517,
         [](RobActHandle h) {
             rob_act_thrust_open(h, true);
             rob_act_thrust_request(h, 0, 3);
         },
         3,
         [&](RobActHandle h) {
             // The node turns by 0.034906585 radians, or 2 degrees, on each step, so three steps
             // give 6 degrees.
             EXPECT_NEAR(node_of(h, "LOCATOR1")->rot.y, 3 * 0.034906585f, 1e-5f);
             EXPECT_EQ(g_seen.spawned, std::vector<int32_t>{2008});
         }},
        {"8 gun unit deploys on the set-up request", 430, [](RobActHandle h) { rob_act_set_setup_request(h); },
         1,
         [](RobActHandle h) {
             EXPECT_EQ(rob_act_gun_state(h), 1);
             EXPECT_EQ(one_shots(), std::vector<int32_t>{66680});
         }},
        {"9 drone links and refuses a second target", 501,
         [](RobActHandle h) {
             rob_act_update_motion(h, true, 0);
             oso_get_instance(rob_act_get_instance(h))->motion = nullptr;
             // The request only stores a target; the step that follows makes the link through the
             // fake chain, whose number 77 is checked below.
             rob_act_drone_target(h, 1, 10, 20, false);
         },
         1,
         [](RobActHandle h) {
             EXPECT_EQ(g_seen.chain, 77u);
             EXPECT_TRUE(rob_act_drone_active(h));
             // The last argument differs from the first request, so this is a new target and is
             // refused while the chain lives. Once the fake reports the chain as dead, the same
             // request is accepted.
             EXPECT_FALSE(rob_act_drone_target(h, 1, 10, 30, false));
             g_seen.chain_alive = false;
             EXPECT_TRUE(rob_act_drone_target(h, 1, 10, 30, false));
         }},
        {"10 fades in over half a second", 515, [](RobActHandle) {}, 15,
         [](RobActHandle h) {
             // The fade takes 30 frames and the first step still shows 0, so 15 steps give 14/30
             // and not 15/30.
             EXPECT_NEAR(rob_act_get(h)->alpha_factor, 14.0f / 30.0f, 1e-4f);
             EXPECT_EQ(g_seen.spawned, std::vector<int32_t>{633 * 10 + 2});
         }},
        {"11 grip placed while firing", 511, [](RobActHandle) { g_seen.firing = true; }, 2,
         [&](RobActHandle h) { EXPECT_NEAR(node_of(h, "GRIP")->world.m[3], 0.22f, 1e-5f); }},
        {"12 fire cycle", 462,
         [](RobActHandle h) {
             rob_act_update_motion(h, true, 0);
             // With the playing flag cleared, the part counts as finished with its hold motion, so
             // one step is enough to reach the first state of the cycle.
             oso_get_instance(rob_act_get_instance(h))->flags &= ~OSO_PLAYING;
         },
         1,
         [&](RobActHandle h) {
             EXPECT_EQ(rob_act_blz_state(h), 1);
             EXPECT_EQ(held(66869), 1);  // the hold loop
             // The first flag alone moves the cycle from 1 to 2; only with the second flag set as
             // well does it go on to 3 and start the shot sound.
             rob_act_blz_fire(h, true, false);
             step(h);
             EXPECT_EQ(rob_act_blz_state(h), 2);
             rob_act_blz_fire(h, true, true);
             step(h);
             EXPECT_EQ(rob_act_blz_state(h), 3);
             EXPECT_EQ(held(66979), 1);  // the shot sound
             // Putting the part away from state 3 must return the cycle to 0 and let go of the
             // held sound, or the loop would keep running without an owner.
             rob_act_update_motion(h, false, 0);
             step(h);
             EXPECT_EQ(rob_act_blz_state(h), 0);
             // Both given back: the first loop, then the shot sound on putting away.
             EXPECT_EQ(held(66869), 0);
             EXPECT_EQ(held(66979), 0);
         }},
        {"13 set-up effect", 598, [](RobActHandle h) { rob_act_set_setup_request(h); }, 1,
         [](RobActHandle) { EXPECT_EQ(g_seen.spawned, std::vector<int32_t>{716 * 10 + 2}); }},
        {"14 grip placed while firing", 476, [](RobActHandle) { g_seen.firing = true; }, 2,
         [&](RobActHandle h) { EXPECT_NEAR(node_of(h, "GRIP")->world.m[3], 0.22f, 1e-5f); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // SetUp runs once for the whole table, so the record of the fakes and the sounds must be
        // cleared per case. Otherwise the firing flag or the cues of one case would show up in the
        // next.
        g_seen = Seen{};
        fresh_sounds();
        const RobActHandle h = make(c.row);
        ASSERT_NE(h, 0u);
        // A row without a kind would make the case's step meaningless, so the table is checked
        // before acting.
        ASSERT_NE(rob_act_kind_of(*rob_act_get(h)), -1);
        c.act(h);
        step(h, c.frames);
        c.check(h);
        // Each action is destroyed before the next case starts, so the cases do not step or sound
        // together on the same model.
        rob_act_destroy(h);
    }
}

// Recalls the launcher after 10 frames, well before it would arrive, so the way back starts from a
// point in flight.
TEST_F(RobActTest, LauncherRecalledEarlyComesBackAlongTheArc) {
    const RobActHandle h = make(96);
    rob_act_bit_launch(h, {8, 0, 0}, true);
    step(h, 10);
    // The flying piece is the second one, pair 1. Its position at the moment of recall is the
    // bound for the check half way back.
    const float out = node_of(h, "BIT", 1)->pos.x;
    EXPECT_GT(out, 0.5f);
    rob_act_bit_launch(h, {}, false);
    step(h);
    EXPECT_EQ(rob_act_bit_state(h), 3);
    // Half-way back the piece is between where it was and its rest place, lifted.
    step(h, 14);
    const OsoNode* bit = node_of(h, "BIT", 1);
    EXPECT_LT(bit->pos.x, out);
    // The node rests at 0.5, so a height above 1.5 means the path is lifted by more than 1 and is
    // not a straight line home.
    EXPECT_GT(bit->pos.y, 1.5f);
    step(h, 20);
    EXPECT_EQ(rob_act_bit_state(h), 0);
    const std::vector<int32_t> shots = one_shots();
    // The launch cue may still be in the list, so the return cue is counted and not compared with
    // the whole list; it must sound exactly once.
    EXPECT_EQ(std::count(shots.begin(), shots.end(), 65910), 1);
    // Once home, the node has to follow its parent again. With the world position flag left on, it
    // would stay at a fixed point while the robot moves.
    EXPECT_FALSE(bit->flags & OSON_WORLD_POS);
}

// Turns the body far beyond the limit and steps long enough for the centre node to settle, then
// checks where it stops.
TEST_F(RobActTest, BoosterCentrePitchStaysWithin30Degrees) {
    const RobActHandle h = rob_act_create(2, m, -1);
    RobPartAction* a = rob_act_get(h);
    ASSERT_NE(a, nullptr);
    // Without a booster part the pack has no object: give it the test piece.
    OsoDesc d;
    d.id = kFull;
    a->instances[0] = oso_create_desc(d);
    // The work data was made while the pack had no piece, so it is thrown away and created again
    // now that slot 0 holds an instance with the nodes to look up.
    delete a->kind_work;
    a->kind_work = nullptr;
    rob_act_kind_create(*a);  // kind 0, the booster
    // Both matrices are turned alike, so whichever side is read gives the same pitch. Only the
    // part is stepped, never the model, so they keep these values for all 200 steps.
    for (int s : {29, 30}) {
        Mat4& w = rob_body_get(m->body)->world[s];
        mat_identity(w);
        mat_rot_x(w, 1.4f);  // forward turned 80 degrees up
    }
    step(h, 200);
    const OsoNode* c = oso_get_node_matrix(node_no("CENTER_BODY"), a->instances[0]);
    // 0.5235988 radians is 30 degrees, so the 80 degree turn is held at the limit. The roll
    // checked next must stay at 0.
    EXPECT_NEAR(c->rot.x, 0.5235988f, 1e-5f);
    EXPECT_NEAR(c->rot.z, 0.0f, 1e-6f);
}

TEST_F(RobActTest, BitsCentreClosesOnItsTarget) {
    const RobActHandle h = make(270);
    rob_act_update_motion(h, true, 0);
    // The target is taken from this first step, so the centre is moved away only afterwards.
    step(h);  // records the offsets
    OsoNode* ctr = node_of(h, "CTR", 1);
    const Vec3 goal = ctr->pos;
    for (float dist : {10.0f, 0.4f}) {
        ctr->pos = {goal.x + dist, goal.y, goal.z};
        // The new position is a world position, and the flag makes the node use it as such instead
        // of as an offset from its parent.
        ctr->flags |= OSON_WORLD_POS;
        step(h);
        // The distance covered is the start distance less what remains: from 10 the centre ends at
        // 8.5 and has moved 1.5, while from 0.4 it closes the whole gap without passing the
        // target.
        const float moved = dist - (ctr->pos.x - goal.x);
        EXPECT_NEAR(moved, dist == 10.0f ? 1.5f : 0.4f, 1e-3f) << dist;
    }
}

// One attack entry for motion 7: key 0 on hand slot 27, carried by body slot 5, frames
// [start, 10].
std::vector<uint8_t> attack_file(float start) {
    // Eight bytes of header and one 16 byte entry at offset 8. The name and the record are
    // appended behind them, and their offsets are written into the entry last, at 12 and 20, when
    // they are known.
    std::vector<uint8_t> f(8 + 16, 0);
    bytes::put_u32le(&f[0], 1);
    bytes::put_u32le(&f[4], 8);
    const uint32_t name = uint32_t(f.size());
    f.insert(f.end(), {'a', 't', 'k', 0});
    const uint32_t rec = uint32_t(f.size());
    f.resize(f.size() + ROB_ATTACK_RECORD, 0);
    bytes::put_u32le(&f[rec], 5);
    bytes::put_u32le(&f[rec + 4], 27);
    bytes::put_u32le(&f[rec + 8], 0);
    bytes::put_u32le(&f[rec + 20], bytes::f32_bits(start));
    bytes::put_u32le(&f[rec + 24], bytes::f32_bits(10.0f));
    bytes::put_u32le(&f[12], name);
    bytes::put_u32le(&f[16], 1);
    bytes::put_u32le(&f[20], rec);
    return f;
}

// The blade sweep samples the blend from the last update's bone matrix to the carrying
// slot's matrix, one sample per frame length, ends included, and none past four.
TEST_F(RobActTest, BladeSweepSamples) {
    const RobActHandle h = make(65);  // a sword
    // The upper body's motion control is filled in by hand to look as if motion 7 were playing at
    // frame 0. No motion is loaded, and the sweep only needs the id and the current frame.
    MotionControl* up = motctl_get(rob_body_get(m->body)->upper);
    ASSERT_NE(up, nullptr);
    up->flags |= MOTCTL_IN_USE;
    up->current_id = 7;
    up->current = 0;
    up->length = 1;
    m->motion_id = 7;
    // The sweep starts from this matrix at x = 0 and ends at slot 5 at x = 10, so the x of a
    // sample tells directly how far along the blend it lies.
    mat_identity(m->bone12);
    Mat4& slot = rob_body_get(m->body)->world[5];
    mat_identity(slot);
    mat_translate(slot, 10, 0, 0);
    // With the current frame at 0, a previous frame of -1 gives 2 samples, -2 gives 3, and -4
    // gives none. In the last case the attack starts at -0.5, half way from -1 to 0, so the first
    // sample lies at x = 5 and not at 0.
    struct Case {
        float start, prev;
        int samples;
        float first_x;
    } cases[] = {
        {-10, -1, 2, 0}, {-10, -2, 3, 0}, {-10, -4, 0, 0}, {-0.5f, -1, 2, 5},
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> f = attack_file(c.start);
        // The resolver returns 7 for any name, which ties the entry to the motion set up above.
        // The file is loaded again for each case because the start frame is stored in it.
        ASSERT_TRUE(rob_attack_data_load_from(f.data(), f.size(), [](const char*) { return int32_t(7); }));
        m->motion_frame = c.prev;
        step(h);
        RobBladeSweepOut out{};
        const bool any = rob_act_get_blade_sweep(h, 0, &out);
        EXPECT_EQ(any, c.samples > 0) << c.prev;
        // The part counts as a weapon only while the step produced a sweep, so the refused case
        // has to clear what the case before left behind.
        EXPECT_EQ(rob_act_is_weapon(rob_act_get(h)), c.samples > 0);
        if (!any) continue;
        EXPECT_EQ(out.count, c.samples) << c.prev;
        // Blade node 0 sits where the grip node does, so a sample is the blended matrix.
        EXPECT_NEAR(out.samples[0].pos[0].x, c.first_x, 1e-4f) << c.prev;
        EXPECT_NEAR(out.samples[out.count - 1].pos[0].x, 10.0f, 1e-4f) << c.prev;
        EXPECT_FALSE(rob_act_get_blade_sweep(h, 1, &out));  // member 1 has no instance
    }
    // The attack data is global, so it is released here to keep it from reaching other tests.
    rob_attack_data_free();
}

// Muzzles come from preset table 0 (one per member here), the locators of rows with flag
// 0x80 from node slots 54..59 (none here), and the effect callback reaches the switcher
// only when a member has switch nodes or the second option byte asks for it.
TEST_F(RobActTest, MuzzlesLocatorsEffectsAndReload) {
    const RobActHandle h = make(3);
    step(h);
    EXPECT_EQ(rob_act_count_muzzles(h), 1);
    Mat4 mz, s17;
    ASSERT_TRUE(rob_act_get_muzzle_matrix(h, 0, &mz));
    ASSERT_TRUE(rob_act_indexed_node_query(h, 0, 17, &s17));
    // Slots 0 and 17 of the piece name the same node, so both routes must give the very same
    // bytes, not just close values.
    EXPECT_EQ(std::memcmp(mz.m, s17.m, sizeof mz.m), 0);
    EXPECT_TRUE(rob_act_get_muzzle_matrix(h, 5, &mz));  // past the presets: slot 16's node
    // The node query has no fallback: only the one muzzle node there is.
    Mat4 n0;
    ASSERT_TRUE(rob_act_get_node_matrix(h, 0, &n0));
    EXPECT_EQ(std::memcmp(n0.m, s17.m, sizeof n0.m), 0);
    for (int node : {1, -1, 2}) EXPECT_FALSE(rob_act_get_node_matrix(h, node, &n0)) << node;
    EXPECT_FALSE(rob_act_get_node_matrix(h, 0, nullptr));
    EXPECT_FALSE(rob_act_get_node_matrix(0, 0, &n0));
    EXPECT_TRUE(rob_act_has_indexed_node(h, 12));
    EXPECT_FALSE(rob_act_has_indexed_node(h, 64));
    EXPECT_EQ(rob_act_count_hand_nodes(h), 1);
    Mat4 locs[16];
    // Row 3 has no flags set and the piece fills none of the locator slots, yet all three matrices
    // asked for are delivered.
    EXPECT_EQ(rob_act_collect_locators(h, 3, locs), 3);
    static int switched = 0;
    // The initialiser of a static runs once per process, so this reset keeps the count right when
    // the test is repeated. Both fakes add to the same counter: the switch brings it to 1 and the
    // cartridge to 2.
    switched = 0;
    ModelImports& l = *effects;
    l.effect_switch = [](const RobEffectSwitchRequest& r, RobEffectState&) {
        ++switched;
        EXPECT_EQ(r.step, 4);
    };
    l.spawn_cartridge = [](const EfcCartridgeArgs& a) {
        // The expected values are those handed to rob_act_reload below: owner 7, arms 8, and the
        // first and last of the five ports, 10 and 50.
        EXPECT_EQ(a.owner, 7);
        EXPECT_EQ(a.arms, 8);
        EXPECT_EQ(a.shot, 1);
        EXPECT_EQ(a.port[0], 10);
        EXPECT_EQ(a.port5, 50);
        EXPECT_EQ(a.delay, 5.0f);
        ++switched;
    };
    RobEffectCallbackState st{1, {0, 0, 0}, 0, nullptr, 9};
    rob_act_effect_callback(h, st);
    EXPECT_EQ(switched, 0);  // no switch nodes and no option: nothing
    // Setting the second option is the only change between the two calls, so the switch that now
    // happens is due to it alone.
    st.options[1] = 1;
    rob_act_effect_callback(h, st);
    EXPECT_EQ(switched, 1);
    EXPECT_TRUE(rob_act_get(h)->flags & RA_FREEZE_CHARGE);
    const int32_t cart[5] = {10, 20, 30, 40, 50};
    rob_act_reload(h, cart, 7, 8, 0.5f, false);
    EXPECT_EQ(switched, 2);
    EXPECT_TRUE(oso_is_motion(rob_act_get_instance(h), "reload0"));
    rob_act_reload(h, cart, 7, 8, 0.5f, true);  // no cartridge this time
    EXPECT_EQ(switched, 2);
}

TEST_F(RobActTest, ModelActionStack) {
    std::vector<RobActHandle> pushed;
    // Rows 3 and 240 alternate until the stack is full, so the push after them must be refused
    // with 0 and leave the count as it is.
    for (int i = 0; i < ROB_ACTIONS_MAX; ++i) pushed.push_back(rob_model_push_part(m, i % 2 ? 240 : 3, -1));
    EXPECT_EQ(rob_model_push_part(m, 3, -1), 0u);  // a ninth
    EXPECT_EQ(m->action_count, ROB_ACTIONS_MAX);
    // One call empties the whole stack and not just the top entry, and it destroys the actions as
    // well, which the stale handles show.
    rob_model_pop_part(m);
    EXPECT_EQ(m->action_count, 0);
    for (RobActHandle h : pushed) EXPECT_EQ(rob_act_get(h), nullptr);
    // [a, b, c, d] with b and d of group 3 leaves [a, c].
    const RobActHandle a = rob_model_push_part(m, 3, -1), b = rob_model_push_part(m, 232, -1);
    const RobActHandle c = rob_model_push_part(m, 4, -1), d = rob_model_push_part(m, 451, -1);
    ASSERT_TRUE(a && b && c && d);
    rob_model_remove_part(m, 3);
    ASSERT_EQ(m->action_count, 2);
    // The remaining actions close up and keep their order, so c moves from index 2 to 1.
    EXPECT_EQ(m->actions[0], a);
    EXPECT_EQ(m->actions[1], c);
    EXPECT_EQ(rob_act_find_by_value(m, 4), c);
    EXPECT_EQ(rob_act_find_by_value(m, 232), 0u);
    // A held item of 9 takes the posture of 7 (row 481), set up and in hand.
    m->held_item = 9;
    rob_model_update(m);
    const RobActHandle held = rob_act_find_by_value(m, 481);
    ASSERT_NE(held, 0u);
    EXPECT_TRUE(rob_act_is_held(held));
    EXPECT_TRUE(rob_act_is_setup(held));
    EXPECT_EQ(m->held_item, 7);
    rob_model_update(m);
    // The second update sees the item already converted to 7 and must keep the same action instead
    // of pushing another.
    EXPECT_EQ(rob_act_find_by_value(m, 481), held);  // applied once
    EXPECT_TRUE(rob_model_destroy(m));
    // The model owns the actions on its stack, so destroying it makes their handles stale too.
    EXPECT_EQ(rob_act_get(held), nullptr);
    m = nullptr;
}

}  // namespace
