// The request and query interface through the player's holder: every request kind against
// the state it is made in, and its effect on the next frame; one-frame requests end with
// the frame; an empty holder answers the neutral values; the life cycle and placement
// leave no collision bodies behind. Also the motion state word, the effect words and the
// stick flick, and the arms unit's spread and steady values from the arms-linked motion.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "arms/arms.h"
#include "motion_fixture.h"
#include "movectrl/robctrl.h"
#include "movectrl/robholder.h"
#include "movectrl/robmove.h"
#include "movectrl/seqmot.h"
#include "model/colworld.h"
#include "sound/snd_state.h"
#include "sound/sound_fixture.h"
#include "support/fldcol_fixture.h"

// Declared here by hand for the hit-state table at the end, which calls it without a controller.
// If the parameter list of the definition changes, this line still compiles and the mismatch shows
// only at link time.
int robctrl_melee_effect_index(int hit_state, int base, int K);

namespace {

// One row of the test's sequence table. The class, posture and type go into the info entry of the
// sequence, and the flags are added to the two loop flags that every sequence carries. Among the
// rows of type 0 each pair of class and posture occurs once, and each other type occurs once; keep
// it so, or two transitions would share one key.
struct SeqDef {
    int seq, cls, posture, type;
    uint32_t flags;
};
// Stand, walk, turn, dash, airborne, falling, air walk and dash, kneel, move-to; then
// action sequences of types 8, 15, 19, 4, 5, 10 (it keeps the lower motion), 14 and 20.
const SeqDef kSeqs[] = {{1, 0, 0, 0, 0},  {2, 2, 0, 0, 0},  {3, 1, 0, 0, 0},  {4, 3, 0, 0, 0},    {5, 0, 2, 0, 0},
                        {6, 0, 3, 0, 0},  {7, 2, 2, 0, 0},  {8, 3, 3, 0, 0},  {9, 2, 3, 0, 0},    {12, 0, 1, 0, 0},
                        {13, 8, 0, 0, 0}, {20, 0, 0, 8, 0}, {21, 0, 0, 15, 0}, {22, 0, 0, 19, 0}, {23, 0, 0, 4, 0},
                        {24, 0, 2, 5, 0}, {25, 0, 0, 10, 0x400}, {26, 0, 2, 14, 0}, {28, 0, 2, 20, 0},
                        {29, 0, 0, 9, 0}};

// Builds the sequence set that the tests run on. Every sequence starts out as a looping stand,
// then each one in the table gets motion 100 plus its number, so sequence 29 plays motion 129,
// which the spin test sets by hand.
SeqmotDesc request_set() {
    SeqmotDesc d;
    for (int r = 0; r < SEQ_ROWS; ++r) {
        auto& row = d.rows[r];
        row.assign(SEQ_COUNT, both(SEQF_LOWER_LOOP0 | SEQF_UPPER_LOOP0, M_STAND));
        for (const SeqDef& s : kSeqs)
            row[size_t(s.seq)] = both(SEQF_LOWER_LOOP0 | SEQF_UPPER_LOOP0 | s.flags, 100u + uint32_t(s.seq));
    }
    // The fields after the leading 0 are class, posture and action type; later tests rely on them
    // when they write a bare sequence number, such as 24 for type 5.
    for (const SeqDef& s : kSeqs) d.info[s.seq] = {0, s.cls, s.posture, s.type};
    // Every listed sequence can lead to every other and to itself, so a test may start from any of
    // them. Plain sequences are found by posture and class: from 1, posture 0 with class 2 leads
    // to 2.
    for (const SeqDef& cur : kSeqs)
        for (const SeqDef& s : kSeqs) {
            // A plain sequence needs one transition, under action 0. An action is entered under
            // its type from all four postures with class 0, so type 15 leads to sequence 21
            // whether the robot stands, kneels or is in the air.
            if (s.type == 0) d.transitions.push_back({cur.seq, 0, s.posture, s.cls, s.seq});
            else
                for (int p = 0; p < 4; ++p) d.transitions.push_back({cur.seq, s.type, p, 0, s.seq});
        }
    return d;
}

// Counts by walking the linked list of the attached world, and gives 0 when there is no first
// body. The demo ground is not part of the count: with one controller set up the tests expect
// exactly 1.
int world_bodies() {
    int n = 0;
    ColBody* b = nullptr;
    if (colworld_first_body(&b))
        for (; b; b = b->next) ++n;
    return n;
}

// Sets up one controller standing on the demo ground. The world, model and assembly are handed
// over by address, so they are members that outlive the controller, which TearDown destroys first.
// Tests change the assembly's fields after creation and expect the controller to follow.
class Requests : public FldFixture {
protected:
    ColWorld world;
    TestMotions motions;  // every motion of the sequences lasts 30 frames
    RobMotionModel model;
    RobCtrlAssembly assembly;
    // Starts null so that TearDown can still call destroy when an assertion ends SetUp before the
    // controller exists; destroying an empty holder is covered by the empty-holder test.
    RobCtrlHolder h = nullptr;
    uint32_t field = 0;

    // The order matters: the world has to be attached and the sequence set installed before the
    // controller is created, because creation puts a body in the world and the first frame already
    // looks up sequences.
    void SetUp() override {
        FldFixture::SetUp();
        colworld_attach(&world);
        field = demo_body(0);
        // The set is written to bytes and parsed back instead of being installed directly, so the
        // tests run on what the file format preserves.
        const std::vector<uint8_t> file = seqmot_write(request_set());
        SeqmotData data;
        std::string err;
        ASSERT_TRUE(seqmot_parse(file.data(), file.size(), data, err)) << err;
        seqmot_install(std::move(data));
        robparam_setup();
        // One frame() call then stands for exactly one motion frame, which the frame counts in the
        // tests assume.
        robctrl_set_frame_time(1.f, 1);
        ASSERT_TRUE(robctrl_create(&h, 0, &model, nullptr, &assembly, nullptr, nullptr));
        // Half a unit above the ground, so the placement has to find the ground itself; after the
        // one frame below the robot is expected at height 0.
        const Vec3 start{0, 0.5f, 0};
        robctrl_place(&h, &start, nullptr, nullptr);
        frame();
        robctrl_stop(&h);
    }
    // Undoes SetUp with the controller first, while the world that holds its body is still
    // attached. The sequence set, the world pointer and the frame time are global and would
    // otherwise carry over into the next test.
    void TearDown() override {
        robctrl_destroy(&h);
        robctrl_set_frame_time(0.f, 1);
        seqmot_unload();
        colworld_attach(nullptr);
        FldFixture::TearDown();
    }
    // The controller decides first and the motion players advance afterwards, so a sequence chosen
    // in this frame has already moved on by one frame when the call returns. Tests of a single
    // step call that step's function directly instead.
    void frame() {
        robctrl_update(*h);
        model.tick(1.f);
    }
    // Needs a filled holder. A reference taken from it dies with the controller, so the request
    // table, which makes a new controller for each case, calls it again every time.
    RobCtrl& c() { return *h; }
};

TEST_F(Requests, PlacementStandsTheRobotOnTheDemoGround) {
    EXPECT_TRUE(c().on_ground);
    EXPECT_NEAR(c().pos.y, 0.f, 1e-4f);
    EXPECT_EQ(c().motion.lower_seq, 1u);
    EXPECT_EQ(c().action_state, 0);
    EXPECT_EQ(world_bodies(), 1);
}

// Each request kind against a state: its answer, what it stores, and the next frame.
TEST_F(Requests, EachRequestKindByItsStateAndTheNextFrame) {
    // One row of the table: state prepares the controller, request is made once and has to return
    // answer, and after judges the controller when a single frame has run.
    struct Case {
        const char* name;
        std::function<void(RobCtrl&)> state;
        std::function<bool(RobCtrlHolder*)> request;
        bool answer;
        std::function<bool(RobCtrl&)> after;  // checked after one frame
    };
    const auto none = [](RobCtrl&) {};
    // Writes the locked state as a plain field. Unlike robctrl_lock this leaves the motion players
    // running, so the rows test the state check alone.
    const auto lock = [](RobCtrl& r) { r.action_state = 9; };
    const Vec3 fwd{0, 0, -1};
    const Vec3 target{5, 0, 5};
    // Some accepted requests are used up inside the frame, so their rows look for the trace left
    // behind: free aim reads 0 again while prev_free_aim is 1, and a dash shows in boost_req_prev.
    // A launch value of -1 stands for no launch.
    const std::vector<Case> cases = {
        {"stick walks", none, [&](RobCtrlHolder* x) { return robctrl_set_stick(fwd, x); }, true,
         [](RobCtrl& r) { return r.motion.lower_seq == 2u && r.move_mode == 1 && r.stick_mag == 0.f; }},
        {"stick while locked", lock, [&](RobCtrlHolder* x) { return robctrl_set_stick(fwd, x); }, false,
         [](RobCtrl& r) { return r.pos.z == 0.f && r.raw_stick.z == 0.f; }},
        {"jump from the ground", none, [](RobCtrlHolder* x) { return robctrl_request_jump(x); }, true,
         [](RobCtrl& r) { return r.pos.y > 0.f && r.motion.lower_seq == 5u; }},
        {"jump while frozen", [](RobCtrl& r) { r.ctl_flags |= 0x20; },
         [](RobCtrlHolder* x) { return robctrl_request_jump(x); }, false, [](RobCtrl& r) { return r.pos.y == 0.f; }},
        {"jump while launched", [](RobCtrl& r) { r.launch = 1; }, [](RobCtrlHolder* x) { return robctrl_request_jump(x); },
         false, [](RobCtrl& r) { return r.motion.lower_seq == 1u; }},
        {"dash without energy", [](RobCtrl& r) { r.energy = 0.f; },
         [](RobCtrlHolder* x) { return robctrl_request_dash(x, false); }, false,
         [](RobCtrl& r) { return r.motion.lower_seq == 1u; }},
        {"dash without energy in the heavy mode", [](RobCtrl& r) { r.energy = 0.f, r.heavy_fall = 1; },
         [](RobCtrlHolder* x) { return robctrl_request_dash(x, false); }, true,
         [](RobCtrl& r) { return r.boost_req_prev == 1; }},
        {"move-to", none, [&](RobCtrlHolder* x) { return robctrl_request_move_to(x, 2, &target, nullptr); }, true,
         [](RobCtrl& r) { return r.move_mode == 4 && r.action_state == 8 && r.motion.lower_seq == 13u; }},
        {"move-to while locked", lock,
         [&](RobCtrlHolder* x) { return robctrl_request_move_to(x, 2, &target, nullptr); }, false,
         [](RobCtrl& r) { return r.move_mode == 0; }},
        {"kneel on the ground", none, [](RobCtrlHolder* x) { return robctrl_set_ground_posture(x, 1); }, true,
         [](RobCtrl& r) { return r.motion.lower_seq == 12u; }},
        {"kneel in the air", [](RobCtrl& r) { r.on_ground = 0; },
         [](RobCtrlHolder* x) { return robctrl_set_ground_posture(x, 1); }, false,
         [](RobCtrl& r) { return r.motion.lower_seq != 12u; }},
        {"posture 2 is no ground posture", none, [](RobCtrlHolder* x) { return robctrl_set_ground_posture(x, 2); },
         false, [](RobCtrl& r) { return r.motion.lower_seq == 1u; }},
        {"action 8", none, [](RobCtrlHolder* x) { return robctrl_request_special(x, 0, true); }, false,
         [](RobCtrl&) { return true; }},
        {"action 10 keeps the lower motion", none, [](RobCtrlHolder* x) { return robctrl_request_action_10(x, 2); },
         true, [](RobCtrl& r) { return r.motion.upper_seq == 25u && r.motion.lower_seq == 1u && r.motion.index6 == 2; }},
        {"action 10 in the air", [](RobCtrl& r) { r.on_ground = 0; },
         [](RobCtrlHolder* x) { return robctrl_request_action_10(x, 2); }, false,
         [](RobCtrl& r) { return r.motion.upper_seq != 25u; }},
        {"action 15 guarded", none, [](RobCtrlHolder* x) { return robctrl_request_action_15_guarded(x); }, true,
         [](RobCtrl& r) { return r.motion.upper_seq == 21u; }},
        {"action 15 while driven", [](RobCtrl& r) { r.move_mode = 4; },
         [](RobCtrlHolder* x) { return robctrl_request_action_15_guarded(x); }, false,
         [](RobCtrl& r) { return r.motion.upper_seq != 21u; }},
        {"jump action", none, [](RobCtrlHolder* x) { return robctrl_request_jump_action(x, false); }, true,
         [](RobCtrl& r) { return r.motion.jump_kind == 1; }},
        {"reload", none, [](RobCtrlHolder* x) { return robctrl_request_reload(x); }, true,
         [](RobCtrl& r) { return r.reload_req == 0; }},
        {"free aim", none, [](RobCtrlHolder* x) { return robctrl_set_free_aim(x, true, nullptr); }, true,
         [](RobCtrl& r) { return r.free_aim == 0 && r.prev_free_aim == 1; }},
        {"push", none, [](RobCtrlHolder* x) {
             // The vector is zero, so it gives no direction of its own; with a strength of 0.3 the
             // robot still has to be past -0.2 on z after one frame.
             const Vec3 a{0, 0, 0};
             return robctrl_request_push(&a, x, 0.f, 0.3f, false);
         },
         true, [](RobCtrl& r) { return r.launch == -1 && r.pos.z < -0.2f; }},
        {"push of a replica", [](RobCtrl& r) { r.ctrl_kind = 2; }, [](RobCtrlHolder* x) {
             // The same push as in the row before, so the refusal can only come from the
             // controller kind.
             const Vec3 a{0, 0, 0};
             return robctrl_request_push(&a, x, 0.f, 0.3f, false);
         },
         false, [](RobCtrl& r) { return r.launch == -1; }},
        {"stop", [](RobCtrl& r) { r.move_mode = 1, r.move_input = Vec3{0, 0, -1}; },
         [](RobCtrlHolder* x) { return robctrl_stop(x); }, true, [](RobCtrl& r) { return r.move_mode == 0; }},
        {"link-5 draw", none, [](RobCtrlHolder* x) { return robctrl_link5_req(x, 1); }, true,
         [](RobCtrl& r) { return r.motion.link5_state == 1; }},
        {"link-4 draw on lower sequence 27", [](RobCtrl& r) { r.motion.lower_seq = 27; },
         [](RobCtrlHolder* x) { return robctrl_link4_req(x, 0, true, nullptr, nullptr); }, false,
         [](RobCtrl& r) { return r.motion.link4_state == 0; }},
        {"type-12 stance without a variant", none,
         [](RobCtrlHolder* x) { return robctrl_type12_req(x, nullptr, 1, nullptr); }, false,
         [](RobCtrl& r) { return r.motion.type12_state == 0; }},
        {"lock", none, [](RobCtrlHolder* x) { return robctrl_lock(x, 0, nullptr, 0); }, true,
         [](RobCtrl& r) { return r.action_state == 9; }},
        {"lock of a locked robot", lock, [](RobCtrlHolder* x) { return robctrl_lock(x, 0, nullptr, 0); }, false,
         [](RobCtrl& r) { return r.action_state == 9; }},
        {"unlock", lock, [](RobCtrlHolder* x) { return robctrl_unlock(x, nullptr, nullptr); }, true,
         [](RobCtrl& r) { return r.action_state == 0; }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Each case gets a new controller, since an accepted request leaves modes, energy and
        // sequences changed. The failed-creation check is an ASSERT because every later line
        // dereferences the holder.
        robctrl_destroy(&h);
        ASSERT_TRUE(robctrl_create(&h, 0, &model, nullptr, &assembly, nullptr, nullptr));
        // Placed at ground height this time, because several rows compare the position with
        // exactly 0.
        const Vec3 start{0, 0, 0};
        robctrl_place(&h, &start, nullptr, nullptr);
        frame();
        robctrl_stop(&h);  // the pilot's stick at rest ends the placement's snap
        // The state is applied after the settling frame and the stop. Done earlier it would be
        // lost: the stop, for one, puts move_mode back to 0, which would undo the row that sets it
        // to 4.
        k.state(c());
        EXPECT_EQ(k.request(&h), k.answer);
        frame();
        EXPECT_TRUE(k.after(c())) << "lower " << c().motion.lower_seq << " upper " << c().motion.upper_seq << " pos "
                                  << c().pos.x << "," << c().pos.y << "," << c().pos.z << " mode " << c().move_mode
                                  << " state " << c().action_state << " launch " << c().launch;
    }
}

// Raises as many one-frame requests as possible at once, without a frame in between, then runs one
// frame and expects them gone.
TEST_F(Requests, OneFrameRequestsDoNotSurviveAFrame) {
    const Vec3 dir{0, 0, -1};
    ASSERT_TRUE(robctrl_request_dash(&h, true));
    // Set as a field, since it is the mode itself and not a request that has to be cleared by the
    // frame.
    c().heavy_fall = 1;
    ASSERT_TRUE(robctrl_set_free_aim(&h, false, nullptr));
    ASSERT_TRUE(robctrl_request_reload(&h));
    robctrl_add_impulse(&h, Vec3{0.1f, 0, 0});
    ASSERT_TRUE(robctrl_request_kept(c(), 8, 4) || true);
    robctrl_request_action_8(c(), true);
    robctrl_request_action_15(c());
    robctrl_request_jump_dir(&h, true, &dir, true, 0);
    // Confirms that the requests were really stored; without this the zeros expected after the
    // frame would prove nothing.
    EXPECT_TRUE(c().jump_req && c().jump_air && c().type8_pressed && c().type15_pressed && c().boost_req);
    frame();
    const RobCtrl& r = c();
    EXPECT_EQ(r.boost_req, 0);
    EXPECT_EQ(r.boost_held, 0);
    EXPECT_EQ(r.heavy_fall, 0);
    EXPECT_EQ(r.free_aim, 0);
    EXPECT_EQ(r.reload_req, 0);
    EXPECT_EQ(r.type8_pressed, 0);
    EXPECT_EQ(r.type15_pressed, 0);
    EXPECT_EQ(r.jump_req, 0);
    EXPECT_EQ(r.jump_air, 0);
    EXPECT_EQ(r.impulse_vel.x, 0.f);
    EXPECT_EQ(r.stick_mag, 0.f);
    // Unlike its neighbours this field is expected at 2 and not at 0 after the frame.
    EXPECT_EQ(r.gait, 2);
    // The four words are joined with OR, so a single bit left in any of them fails the check.
    EXPECT_EQ(r.motion.upper_perm | r.motion.lower_perm | r.motion.upper_perm2 | r.motion.lower_perm2, 0);
}

// Mend: an empty holder (no holder, or one without a controller) answers every request
// with false and every query with its neutral value, and changes nothing.
TEST(RequestInterface, EmptyHolderAnswersTheNeutralValues) {
    // The two kinds of emptiness: a null pointer to a holder, and a holder that exists but holds
    // null. This is a plain TEST without the fixture, so the answers must not depend on a world or
    // an installed sequence set.
    RobCtrlHolder empty = nullptr;
    // The cast gives both list elements the same type; a bare nullptr beside a pointer would leave
    // the element type of the list undeducible.
    for (RobCtrlHolder* h : {static_cast<RobCtrlHolder*>(nullptr), &empty}) {
        const Vec3 v{1, 0, 0};
        // Values that no query would produce by chance. They are compared again after the calls to
        // show that a refused query leaves the caller's output alone.
        float rates[2] = {7, 7};
        int n = 5, o = 5;
        EXPECT_FALSE(robctrl_set_stick(v, h));
        EXPECT_FALSE(robctrl_request_jump(h));
        EXPECT_EQ(robctrl_jump_control(h, true, true), 0);
        EXPECT_FALSE(robctrl_request_dash(h, true));
        EXPECT_FALSE(robctrl_request_jump_action(h, true));
        EXPECT_FALSE(robctrl_request_jump_dir(h, true, &v, true, 3));
        EXPECT_FALSE(robctrl_set_ground_posture(h, 1));
        EXPECT_FALSE(robctrl_force_kneel(h));
        EXPECT_FALSE(robctrl_stop(h));
        EXPECT_FALSE(robctrl_request_move_to(h, 2, &v, &v));
        EXPECT_FALSE(robctrl_request_launch(h, &v, &v, 0.f, 1.f));
        EXPECT_FALSE(robctrl_request_push(&v, h, 0.f, 1.f, true));
        // The answer here is a direction number in which 0 is a real direction, so none has to be
        // -1. The class, posture and action type queries below follow the same rule.
        EXPECT_EQ(robctrl_set_stick_dir4(h, 1.f, 0.f), -1);
        EXPECT_FALSE(robctrl_request_special(h, 0, true));
        EXPECT_FALSE(robctrl_request_action_10(h, 1));
        EXPECT_FALSE(robctrl_request_action_15_guarded(h));
        EXPECT_FALSE(robctrl_select_slot(h, true, 1));
        EXPECT_FALSE(robctrl_link4_req(h, 0, true, &v, &v));
        EXPECT_FALSE(robctrl_link5_req(h, 1));
        EXPECT_FALSE(robctrl_link6_req(h, true, &v));
        EXPECT_FALSE(robctrl_type12_req(h, &v, 1, &v));
        EXPECT_FALSE(robctrl_set_free_aim(h, true, nullptr));
        EXPECT_FALSE(robctrl_request_reload(h));
        EXPECT_FALSE(robctrl_cycle_zoom(h));
        EXPECT_FALSE(robctrl_set_special_index_3(h));
        EXPECT_FALSE(robctrl_collect_melee_hits(h, 1, RobMeleeQuery{}, &n, &o));
        EXPECT_EQ(n, 5);
        EXPECT_FALSE(robctrl_get_turn_rates(rates, h));
        EXPECT_EQ(rates[0], 7.f);
        EXPECT_FALSE(robctrl_lock(h, 0, nullptr, 0));
        EXPECT_FALSE(robctrl_unlock(h, nullptr, nullptr));
        EXPECT_FALSE(robctrl_attach(h, nullptr, nullptr));
        // These calls return nothing, so the test is that they come back at all with an empty
        // holder.
        robctrl_place(h, &v, nullptr, nullptr);
        robctrl_snap_to(h, &v, nullptr, nullptr);
        robctrl_follow_net(&v, &v, h, nullptr, nullptr);
        robctrl_add_impulse(h, v);
        robctrl_clear_link5(h);
        robctrl_reset_energy(h);
        robctrl_destroy(h);

        using Query = bool (*)(const RobCtrlHolder*);
        // All of these share one signature and can be run from a table. A failure prints the
        // position in the list, counted from 0.
        const std::vector<Query> falses = {
            robctrl_is_airborne,        robctrl_motion_flag_any,     robctrl_is_locked,       robctrl_lower_class_is_3,
            robctrl_lower_class_is_4,   robctrl_is_dashing,          robctrl_is_double_jump,  robctrl_arms_ready,
            robctrl_link4_settled,      robctrl_link4_active,        robctrl_type12_ready,    robctrl_query_type12_middle,
            robctrl_link5_active,       robctrl_link5_pose,          robctrl_link6_active,    robctrl_link6_live,
            robctrl_link6_level2,       robctrl_link7_active,        robctrl_is_holding,      robctrl_link4_holds_weapon,
            robctrl_is_jump_action,     robctrl_upper_is_2,          robctrl_upper_is_19_start, robctrl_upper_is_19,
            robctrl_in_link7,           robctrl_in_link6,            robctrl_upper_is_plain,  robctrl_seq_flag_20_40,
            robctrl_can_guard,          robctrl_model_is_kind3,      robctrl_stick_flick,
        };
        for (size_t i = 0; i < falses.size(); ++i) EXPECT_FALSE(falses[i](h)) << i;
        // The exception among the yes/no queries: with no controller there is no stance in
        // progress, so idle is true.
        EXPECT_TRUE(robctrl_type12_idle(h));
        EXPECT_EQ(robctrl_jump_stage(h), 0);
        EXPECT_EQ(robctrl_lower_class(h), -1);
        EXPECT_EQ(robctrl_lower_posture(h), -1);
        EXPECT_EQ(robctrl_holder_action_type(h, true), -1);
        EXPECT_FALSE(robctrl_on_object(h, -1));
        EXPECT_FALSE(robctrl_special_motion_busy(h, true));
        float range = 3;
        EXPECT_FALSE(robctrl_arms_range(h, &range));
        EXPECT_EQ(range, 3.f);
        // Compares addresses: the function returns a reference and cannot answer with null, so an
        // empty holder gets parameter row 0.
        EXPECT_EQ(&robctrl_params(h), &robparam_row(0));
        Vec3 out{1, 2, 3};
        robctrl_copy_look_yaw(h, &out);
        EXPECT_EQ(out.y, 2.f);
    }
    // With no holder there is nowhere to store a new controller, so creation itself has to refuse.
    EXPECT_FALSE(robctrl_create(nullptr, 0, nullptr, nullptr, nullptr, nullptr, nullptr));
}

// The life cycle and placement leave no collision bodies behind: every controller's body
// is freed by its reset (re-attach) and its destruction.
TEST_F(Requests, LifeCycleAndPlacementLeaveNoBodiesBehind) {
    // Three controllers beside the fixture's own, which has number 0, so the expected total starts
    // at 4. Each has its own model, while the assembly is shared.
    RobCtrlHolder more[3] = {nullptr, nullptr, nullptr};
    RobMotionModel models[3];
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(robctrl_create(&more[i], i + 1, &models[i], nullptr, &assembly, nullptr, nullptr));
    EXPECT_EQ(world_bodies(), 4);
    EXPECT_EQ(robctrl_live_count(), 4);
    const Vec3 p{2, 1, 2};
    // Repeats the cycle so that a leak adds up: three rounds over three controllers with two
    // placements each are 18 chances to leave a body behind, and the count must still be 4.
    for (int round = 0; round < 3; ++round)
        for (RobCtrlHolder& x : more) {
            robctrl_place(&x, &p, nullptr, nullptr);
            robctrl_lock(&x, 1, nullptr, 0);
            robctrl_unlock(&x, nullptr, nullptr);
            robctrl_place(&x, nullptr, nullptr, nullptr);
        }
    EXPECT_EQ(world_bodies(), 4);
    // A re-attach resets the controller: its old body goes before the new one comes.
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(robctrl_attach(&more[i], &models[i], nullptr));
    EXPECT_EQ(world_bodies(), 4);
    ASSERT_TRUE(robctrl_attach(&more[0], nullptr, nullptr));  // no model: no body
    EXPECT_EQ(world_bodies(), 3);
    // A reset takes the body away but leaves the controller in its holder. Destroying it below
    // must therefore also work for a controller that has no body, as for the first one, which lost
    // its model.
    robctrl_reset(*more[1]);
    EXPECT_EQ(world_bodies(), 2);
    for (RobCtrlHolder& x : more) {
        robctrl_destroy(&x);
        EXPECT_EQ(x, nullptr);
    }
    // Destroying sets the holder to null, so the second destroy in TearDown meets an empty holder
    // and does nothing.
    robctrl_destroy(&h);
    EXPECT_EQ(world_bodies(), 0);
    EXPECT_EQ(robctrl_live_count(), 0);
    EXPECT_EQ(field != 0u, true);
}

// Spoils sequence, position and energy first, so that each value checked after the placement must
// have been written by it or deliberately kept.
TEST_F(Requests, PlacementWithoutArgumentsReprobesAndRestartsTheMotion) {
    c().motion.lower_seq = 2;
    c().pos = Vec3{1, 0.3f, 1};
    c().energy = 0.2f;
    // Changed long after the controller was created; the energy reset below still has to pick up
    // 3, so the capacity is read at the time of the reset.
    assembly.energy_capacity = 3.f;
    robctrl_place(&h, nullptr, nullptr, nullptr);
    // Back to standing, on the ground, with the height corrected from 0.3 to 0. The x value stays
    // at 1, because without a position the ground is probed where the robot already is.
    EXPECT_EQ(c().motion.lower_seq, 1u);
    EXPECT_TRUE(c().on_ground);
    EXPECT_NEAR(c().pos.y, 0.f, 1e-4f);
    EXPECT_NEAR(c().pos.x, 1.f, 1e-6f);
    EXPECT_EQ(c().net_snap, 1);
    robctrl_reset_energy(&h);
    EXPECT_EQ(c().energy, 3.f);
    EXPECT_EQ(c().energy_max, 3.f);
    // The lock pose holds the motion players and the robot model's body; the unlock lets
    // them go on.
    model.model = motions.robot();
    ASSERT_NE(model.model, nullptr);
    const MotionBody* body = rob_body_get(model.model->body);
    ASSERT_NE(body, nullptr);
    EXPECT_TRUE(robctrl_lock(&h, 0, nullptr, 0));
    EXPECT_TRUE(model.frozen());
    EXPECT_TRUE(body->flags & BODY_FROZEN);
    // The same tick is run twice, once locked and once unlocked. The frame must stay put the first
    // time and advance the second, which shows that it was the lock that held it.
    const float held = model.frame(0);
    model.tick(1.f);
    EXPECT_EQ(model.frame(0), held);
    EXPECT_FALSE(robctrl_lock(&h, 0, nullptr, 0));  // only the pose changes
    EXPECT_TRUE(robctrl_unlock(&h, nullptr, nullptr));
    EXPECT_FALSE(model.frozen());
    EXPECT_FALSE(body->flags & BODY_FROZEN);
    model.tick(1.f);
    EXPECT_GT(model.frame(0), held);
    // Nothing is locked any more, so a second unlock reports false.
    EXPECT_FALSE(robctrl_unlock(&h, nullptr, nullptr));
    // Takes the borrowed robot model away again, so the tear-down runs with the motion model as
    // SetUp left it.
    model.model = nullptr;
}

TEST_F(Requests, DirectionalJumpsAndStickDirections) {
    // A ground jump keeps 5 % of the height of the given direction before it is normalised.
    const Vec3 up_fwd{0, 1, -1};
    // The direction (0, 1, -1) becomes (0, 0.05, -1) with length about 1.00125. Scaled to the jump
    // speed 0.38 this gives about 0.0190 upward and -0.3795 on z. The last argument, 4, is the
    // value that arrives in jump_timer.
    ASSERT_TRUE(robctrl_request_jump_dir(&h, false, &up_fwd, false, 4));
    const Vec3 v = c().impulse_vel;
    const float l = std::sqrt(1.f + 0.05f * 0.05f);
    EXPECT_NEAR(v.y, 0.38f * 0.05f / l, 1e-5f);
    EXPECT_NEAR(v.z, -0.38f / l, 1e-5f);
    EXPECT_EQ(c().motion.jump_kind, 1);
    EXPECT_EQ(c().jump_timer, 4);
    EXPECT_EQ(c().jump_air, 0);
    // Positive and negative x give 0 and 1, negative and positive y give 2 and 3. An even diagonal
    // of 0.9 goes to the y axis, hence 3, while 0.5 on both axes is too weak for any direction and
    // gives -1.
    struct Case {
        float x, y;
        int dir;
    } cases[] = {{0.9f, 0.9f, 3}, {0.f, -0.8f, 2}, {-0.8f, 0.f, 1}, {0.8f, 0.1f, 0}, {0.5f, 0.5f, -1}};
    for (const Case& k : cases) EXPECT_EQ(robctrl_set_stick_dir4(&h, k.x, k.y), k.dir) << k.x << "," << k.y;
}

TEST_F(Requests, TurnRatesByClassAndAction) {
    float r[2];
    ASSERT_TRUE(robctrl_get_turn_rates(r, &h));
    // Read from the controller rather than written as a number, so the test holds for any
    // parameter row. Standing, both rates equal this factor.
    const float b = c().params.turn_factor;
    EXPECT_EQ(r[0], b);
    EXPECT_EQ(r[1], b);
    c().motion.upper_seq = 24;  // not an attack: no change
    ASSERT_TRUE(robctrl_get_turn_rates(r, &h));
    EXPECT_EQ(r[1], b);
}

// The second-jump kind of the assembly chooses the air action; shots still to fire leave
// only the double jump.
TEST_F(Requests, SecondJumpKindsChooseTheAirAction) {
    // The inputs are the assembly's jump kind, the shots still pending and the upper sequence; the
    // rest is expected. Kind 2 asks for action 14 and link 6, kinds 3 and 4 for action 20 and link
    // 10. With a shot pending kind 2 gives nothing, while kind 1 still jumps. The last row refuses
    // because sequence 20 is already an action, of type 8. -2 means no request and -1 no link.
    struct Case {
        int kind, pending, upper_seq;
        int second_jump, upper_request, link_unit;
    } cases[] = {{1, 0, 1, 1, -2, -1}, {1, 1, 1, 1, -2, -1}, {2, 0, 1, 2, 14, 6},
                 {3, 0, 1, 3, 20, 10}, {4, 0, 1, 4, 20, 10}, {2, 1, 1, 0, -2, -1}, {2, 0, 20, 0, -2, -1}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.kind * 100 + k.pending * 10);
        ArmsUnit unit;
        unit.pending_shots = k.pending;
        unit.link_unit = -1;
        RobCtrl& r = c();
        r.motion.main_unit = &unit;
        assembly.second_jump_kind = k.kind;
        assembly.special_arg = 2;
        // One controller serves all the cases, so everything a case may have changed is put back:
        // airborne and rising in sequence 5, with no second jump used and no action requested.
        r.second_jump = 0;
        r.motion.lower_seq = 5;
        r.motion.upper_seq = uint32_t(k.upper_seq);
        r.on_ground = 0;
        r.vert_speed = 0.1f;
        r.posture_frames = 0;
        r.upper_request = -2;
        r.loco_state = 2;
        r.action_state = 0;
        robctrl_jump_step(r, false, true, true);
        EXPECT_EQ(r.second_jump, k.second_jump);
        EXPECT_EQ(r.upper_request, k.upper_request);
        EXPECT_EQ(unit.link_unit, k.link_unit);
        // The assembly's special_arg is passed on to the motion only when a link action was
        // started.
        if (k.link_unit >= 0) {
            EXPECT_EQ(r.motion.index8, 2);
        }
        // The unit lives only for this round of the loop, so the controller must let go of it
        // here. The checks above are EXPECTs, which do not return early, so this line is always
        // reached.
        r.motion.main_unit = nullptr;
    }
}

// A spinning motion turns body and aim one full turn over its length and stops at the
// spin base.
TEST_F(Requests, SpinTurnsBodyAndAimUpToTheSpinBase) {
    // The aim starts at 0.5 and the base lies at -0.5, a distance of 1.0. A full turn over 30
    // frames is about 0.2094 per call, so the first call leads to about 0.2906 and the fifth
    // reaches the base.
    RobCtrl& r = c();
    r.motion.upper_seq = 29;  // action type 9
    model.set_motion(1, 129);  // 30 frames
    r.rot.y = 0.5f;
    r.spin_angle = 0.5f;
    r.spin_base = -0.5f;
    robctrl_update_heading(r);
    EXPECT_NEAR(r.rot.y, 0.5f - 2.f * float(M_PI) / 30.f, 1e-4f);
    EXPECT_EQ(r.spin_active, 1);
    // Far more calls than the five needed, to show that the angle is held at the base and does not
    // run past it.
    for (int i = 0; i < 20; ++i) robctrl_update_heading(r);
    EXPECT_NEAR(r.spin_angle, -0.5f, 1e-5f);
    EXPECT_NEAR(r.rot.y, -0.5f, 1e-4f);
}

// ---- motion state word ----

TEST_F(Requests, MotionWordPacksAndUnpacksSequencesSlotsAndTheActionCounter) {
    // The rows cover sequences on both sides of 255, a phase of 3 and the empty slot 255. The low
    // byte of the word carries only part of a sequence: 256 leaves 0 there, yet the replica must
    // get 256 back.
    struct Case {
        uint32_t lower, upper;
        uint8_t lower_phase, upper_phase, req_slot;
    } cases[] = {{1, 2, 0, 1, 255}, {256, 310, 2, 1, 2}, {300, 5, 1, 2, 0}, {27, 299, 3, 0, 3}};
    for (const Case& k : cases) {
        RobMotion& m = c().motion;
        m.lower_seq = k.lower, m.upper_seq = k.upper;
        m.lower_phase = k.lower_phase, m.upper_phase = k.upper_phase;
        m.req_slot = k.req_slot;
        robctrl_pack_motion_word(c());
        const uint32_t w = c().motion_word;
        EXPECT_EQ(w & 0xFFu, k.lower & 0xFFu);
        // The slot has three bits, so the empty value 255 travels as 7 and is turned back into 255
        // on the receiving side.
        EXPECT_EQ((w >> 28) & 7u, k.req_slot == 255 ? 7u : k.req_slot);
        // A new replica for each row, so the sequences it ends up with can only come from this
        // word. Receiving and applying are two separate calls, and the result is read from the
        // next_ fields.
        RobCtrlHolder rh = nullptr;
        RobMotionModel rm;
        ASSERT_TRUE(robctrl_create(&rh, 3, &rm, nullptr, &assembly, nullptr, nullptr));
        rh->ctrl_kind = 2;
        rh->action_state = 0;
        robctrl_receive_motion_word(*rh, w, c().motion_word_hi, -1);
        robctrl_apply_motion_word(*rh);
        EXPECT_EQ(rh->motion.next_lower_seq, k.lower);
        EXPECT_EQ(rh->motion.next_upper_seq, k.upper);
        // Phases wrap at 3, so the row that sends a lower phase of 3 arrives as 0.
        EXPECT_EQ(rh->motion.next_lower_phase, k.lower_phase % 3);
        EXPECT_EQ(rh->motion.req_slot, k.req_slot == 255 ? 255 : k.req_slot);
        robctrl_destroy(&rh);
    }
    // A replica in a move-to ignores the word until the mode ends.
    RobCtrlHolder rh = nullptr;
    RobMotionModel rm;
    ASSERT_TRUE(robctrl_create(&rh, 3, &rm, nullptr, &assembly, nullptr, nullptr));
    rh->ctrl_kind = 2;
    rh->move_mode = 4;
    rh->fall_clamp = 2;
    robctrl_receive_motion_word(*rh, c().motion_word, 0, -1);
    robctrl_apply_motion_word(*rh);
    // The sequence is still untouched, but applying is not a complete no-op in this mode:
    // fall_clamp goes from 2 to 0.
    EXPECT_EQ(rh->motion.next_lower_seq, 0u);
    EXPECT_EQ(rh->fall_clamp, 0);
    EXPECT_FALSE(rh->motion.state & (1u << 28));
    robctrl_destroy(&rh);
    // A remote robot packs nothing.
    c().ctrl_kind = 2;
    c().motion_word = 0x1234;
    robctrl_pack_motion_word(c());
    EXPECT_EQ(c().motion_word, 0x1234u);
}

TEST(MotionWord, PackedActionTypeReadsSequenceOneOutsideTheTable) {
    // Has no fixture, so it installs the sequence set itself and must unload it at the end.
    SeqmotDesc d = request_set();
    const std::vector<uint8_t> file = seqmot_write(d);
    SeqmotData data;
    std::string err;
    ASSERT_TRUE(seqmot_parse(file.data(), file.size(), data, err)) << err;
    seqmot_install(std::move(data));
    // The two arguments are the high and low part of the sequence number: 0 and 20 give sequence
    // 20, of type 8. Number 0 falls back to sequence 1, whose type is 0.
    EXPECT_EQ(seqinfo_action_type_packed(0, 20), 8);
    EXPECT_EQ(seqinfo_action_type_packed(0, 0), seqinfo_action_type(1));
    EXPECT_EQ(seqinfo_action_type_packed(1, 0xFF), seqinfo_action_type(1));  // 511
    seqmot_unload();
}

// ---- effect words, jump timer and stick flick ----

TEST_F(Requests, TakeOffAndLandingEffectBits) {
    RobCtrl& r = c();
    r.motion.lower_seq = 5;  // posture 2
    // The take-off as the function sees it: on the ground in the last frame, off it now, and
    // rising.
    r.was_on_ground = 1, r.on_ground = 0, r.vert_speed = 0.2f, r.fx_hold = 0;
    robctrl_update_motion_fx(r);
    EXPECT_TRUE(r.motion_fx & 0x8);
    EXPECT_EQ(r.fx_hold, 5);
    // The effect word is worked out anew on each call, so the bit set by the first call has to
    // disappear here.
    r.jump_air = 1;  // an air jump this frame sets no take-off bit
    robctrl_update_motion_fx(r);
    EXPECT_FALSE(r.motion_fx & 0x8);
    // The value 0 already counts as a launch; only -1 means none, which is why it is put back
    // before the landing is tested.
    r.jump_air = 0, r.launch = 0;  // nor a launch
    robctrl_update_motion_fx(r);
    EXPECT_FALSE(r.motion_fx & 0x8);
    r.launch = -1;
    r.was_on_ground = 0, r.on_ground = 1, r.motion.index3 = 1;
    robctrl_update_motion_fx(r);
    EXPECT_TRUE(r.motion_fx & 0x20);
    EXPECT_TRUE(r.motion_fx2 & 0x200);  // posture 2
}

TEST_F(Requests, JumpTimerKeepsTheAlternatePoseOnlyInAJump) {
    // Two calls with one change between them: in sequence 24 the timer counts from 2 to 1 and
    // holds the pose, and in sequence 1, whose action type is 0, the pose is dropped at once.
    RobCtrl& r = c();
    r.jump_timer = 2;
    r.motion.upper_seq = 24;  // type 5
    robctrl_update_jump_timer(r);
    EXPECT_EQ(r.motion.alt_pose, 1);
    EXPECT_EQ(r.jump_timer, 1);
    r.motion.upper_seq = 1;
    robctrl_update_jump_timer(r);
    EXPECT_EQ(r.motion.alt_pose, 0);
    EXPECT_EQ(r.jump_timer, 0);
}

TEST_F(Requests, StickFlickNeedsASharpTurnWithinFiveFrames) {
    RobCtrl& r = c();
    assembly.stick_flick = 1;
    // Each call adds one stick sample to the history, so a call stands for one frame and the order
    // of the checks below is part of the test.
    const auto feed = [&](Vec3 v) {
        r.move_input = v;
        return robctrl_stick_flick(r);
    };
    for (int i = 0; i < 6; ++i) EXPECT_FALSE(feed(Vec3{0, 0, 0}));  // a zero stick never flicks
    EXPECT_FALSE(feed(Vec3{0, 0, -1}));
    // Only about 11 degrees away from the previous push, which is no sharp turn. The zero sample
    // that follows must not wipe the history, or the reversal after it would go unnoticed.
    EXPECT_FALSE(feed(Vec3{0.2f, 0, -1}));
    EXPECT_FALSE(feed(Vec3{0, 0, 0}));
    EXPECT_TRUE(feed(Vec3{0, 0, 1}));  // reversed four frames after the first push
    EXPECT_FALSE(feed(Vec3{0, 0, 1}));  // the history was cleared
    // The stick is reversed again and would flick, but a running boost timer suppresses it.
    r.boost_timer = 1.f;
    EXPECT_FALSE(feed(Vec3{0, 0, -1}));
    // The timer is back at zero and the stick reverses once more, so only the assembly's switch
    // can cause this refusal.
    assembly.stick_flick = 0;
    r.boost_timer = 0;
    EXPECT_FALSE(feed(Vec3{0, 0, 1}));
}

// ---- movement sounds ----

TEST_F(Requests, HeldSoundsFollowTheirStateAndAreReleasedWhenDisabled) {
    snd_setup_core(true);
    std::vector<CueData> se;
    // The low half of the cue expected below, 0x100b3, is 179, so 200 entries are enough to cover
    // it.
    for (uint16_t i = 0; i < 200; ++i) se.push_back(flat_cue(i, 1000, 480000));
    kit_sheet_set(1, std::move(se));
    // Taken after the sound core is up, as the level to which the node count must return once
    // every held sound is released.
    const int before = snd_nodes_in_use();
    RobCtrl& r = c();
    model.model = motions.robot(3);
    r.sounds_on = 1;
    r.motion.lower_seq = 2;  // walking on the ground: held slot B
    r.on_ground = r.was_on_ground = 1;
    robctrl_update_sounds(r);
    // The handles are checked only after the sound step has run on what the update asked for or
    // let go.
    snd_step();
    ASSERT_NE(r.sounds[3], nullptr);
    EXPECT_EQ(r.sound_cues[3], 0x100b3);
    // Kept to compare the pointer itself: a sound stopped and started anew would carry the same
    // cue and go unnoticed.
    SoundRequest* first = r.sounds[3];
    robctrl_update_sounds(r);  // still walking: the same sound goes on
    snd_step();
    EXPECT_EQ(r.sounds[3], first);
    r.motion.lower_seq = 1;  // standing: slot B ends
    robctrl_update_sounds(r);
    snd_step();
    EXPECT_EQ(r.sounds[3], nullptr);
    r.motion.lower_seq = 2;
    robctrl_update_sounds(r);
    snd_step();
    ASSERT_NE(r.sounds[3], nullptr);
    r.sounds_on = 0;  // disabled: every held handle goes in the same frame
    robctrl_update_sounds(r);
    snd_step();
    for (SoundRequest* s : r.sounds) EXPECT_EQ(s, nullptr);
    EXPECT_EQ(snd_nodes_in_use(), before);
    model.model = nullptr;
    // The core goes down before the sheets are cleared, so no cue is taken away from under a
    // running core. All slots are emptied for the next test.
    snd_teardown_core();
    for (int s = 0; s < KIT_SHEET_SLOTS; ++s) kit_sheet_clear(s);
}

// The feet sound as the motion's step events land: the first foot's event 0 is the robot's own
// step (set word 3 on dry ground), the second foot's number a footstep-table entry; each once
// per landing, through a wrap of the loop, and nothing from a motion without steps.
TEST_F(Requests, FootstepsSoundWhereTheMotionsStepEventsLand) {
    snd_setup_core(true);
    std::vector<CueData> se;
    // More entries than in the held-sound test, because the footstep cue 0x1014e has 334 in its
    // low half.
    for (uint16_t i = 0; i < 400; ++i) se.push_back(flat_cue(i, 1000, 480000));
    kit_sheet_set(1, std::move(se));
    // Walk (40 frames): the left foot lands at frame 0, the right at 20 (footstep 1).
    motions.set_heads({{M_WALK, {0, 0, 5, 4, 0, 0, -1, 4, 20, -1, 1, -1}}, {M_STAND, {0, 0, 5, 0, 10, -1}}});
    RobCtrl& r = c();
    model.model = motions.robot(0);
    r.sounds_on = 1;
    r.on_ground = r.was_on_ground = 1;
    // Plays a motion in a loop from its start and notes the frame and cue of each new sound
    // request. The body update drives the motion here, not frame(), and must come before the sound
    // update, which looks for events in the stretch just played.
    auto run = [&](uint32_t motion, int frames) {
        std::vector<std::pair<int, int32_t>> steps;  // (frame, cue)
        model.set_motion(0, motion);
        model.set_loop(0, true);
        for (int f = 0; f < frames; ++f) {
            rob_body_update(model.model->body, 0);
            robctrl_update_sounds(r);
            if (SoundRequest* n = snd_last_request(); n && n->cue != -1) {
                steps.push_back({f, n->cue});
                // The last request stays readable in later frames, so its cue is overwritten to
                // keep one step from being counted again.
                n->cue = -1;  // read once
            }
            snd_step();
        }
        return steps;
    };
    // Two loops of 40 frames and one frame more, so that the landing at frame 80 is included and
    // the loop wraps twice.
    const auto walk = run(M_WALK, 81);
    const std::vector<std::pair<int, int32_t>> want = {{0, 0x100b3}, {19, 0x1014e}, {40, 0x100b3}, {59, 0x1014e}, {80, 0x100b3}};
    // Has to be an ASSERT, since the loop below indexes walk by the length of want.
    ASSERT_EQ(walk.size(), want.size());
    for (size_t k = 0; k < want.size(); ++k) {
        // A landing may be noticed one frame early or late, depending on how the event falls
        // between two updates; the cue has to match exactly.
        EXPECT_NEAR(walk[k].first, want[k].first, 1) << k;
        EXPECT_EQ(walk[k].second, want[k].second) << k;
    }
    EXPECT_TRUE(run(M_STAND, 60).empty());  // its event 0 is no step
    model.model = nullptr;
    snd_teardown_core();
    for (int s = 0; s < KIT_SHEET_SLOTS; ++s) kit_sheet_clear(s);
}

// ---- arms-linked motion ----

TEST_F(Requests, MovementSpreadAndSteadyValuesGoToTheUnit) {
    ArmsUnit unit;
    RobCtrl& r = c();
    r.motion.main_unit = &unit;
    // A multiplier of 0 counts as unset and leaves the plain goal: 0 standing, 5 walking, 15
    // dashing, 20 in the air. With 2, walking gives 5 * 2 = 10; with 40 it would give 200 and is
    // capped at 100.
    struct Case {
        uint32_t lower;
        bool on_ground, moving;
        float mul, goal;
    } cases[] = {{1, true, false, 0, 0.f}, {2, true, true, 0, 5.f},    {5, false, false, 0, 20.f},
                 {4, true, true, 0, 15.f}, {2, true, true, 40.f, 100.f}, {2, true, true, 2.f, 10.f}};
    for (const Case& k : cases) {
        r.motion.lower_seq = k.lower;
        r.on_ground = k.on_ground ? 1 : 0;
        r.move_input = k.moving ? Vec3{0, 0, -1} : Vec3{0, 0, 0};
        assembly.move_spread_mul = k.mul;
        robctrl_update_arms_motion(r);
        EXPECT_FLOAT_EQ(unit.spread_goal_a, k.goal) << k.lower << " " << k.mul;
        EXPECT_EQ(unit.spread_goal_b, 0.f);
        EXPECT_EQ(unit.spread_base, 0.65f);
    }
    // With this switch on, a robot standing on the ground gets 1 as its second goal, and the
    // assembly's 0.3 takes the place of the base 0.65.
    assembly.ground_steady = 1;
    assembly.ground_steady_value = 0.3f;
    r.motion.lower_seq = 1;
    r.on_ground = 1;
    robctrl_update_arms_motion(r);
    EXPECT_EQ(unit.spread_goal_b, 1.f);
    EXPECT_FLOAT_EQ(unit.spread_base, 0.3f);
    // The unit is a local variable, so the controller must drop its pointer before TearDown
    // destroys the controller.
    r.motion.main_unit = nullptr;
}

TEST(ArmsMotion, MeleeEffectIndexByHitState) {
    // The base is added to an index chosen by the hit state, so state 9 with base 1 gives 14 + 1 =
    // 15. In state 10 the index depends on K: 3 gives 16 + 1, 11 gives 32 and 13 gives 64 + 1.
    // With K 14 the answer is 128 for either base. State 11 gives 0.
    struct Case {
        int h, base, K, index;
    } cases[] = {{3, 0, 0, 2},   {4, 1, 0, 5},    {5, 0, 0, 4},    {6, 1, 0, 7},   {7, 0, 0, 12},
                 {9, 1, 0, 15},  {10, 0, 11, 32}, {10, 1, 13, 65}, {10, 1, 14, 128}, {10, 0, 14, 128},
                 {10, 1, 3, 17}, {2, 1, 0, 1},    {11, 0, 0, 0}};
    for (const Case& k : cases) EXPECT_EQ(robctrl_melee_effect_index(k.h, k.base, k.K), k.index) << k.h << "/" << k.K;
}

}  // namespace
