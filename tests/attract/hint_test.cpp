// The hint task on a scripted sight path: each frame the path says which target lies where
// relative to the camera and the sight; the task's search asks the visibility test of that.
#include "attract/hint.h"

#include <gtest/gtest.h>

#include <vector>

#include "base/task.h"
#include "core/frametiming.h"
#include "ui2d/spr_queue.h"

namespace {

// One leg of the path: from frame `from` the hint's target sits at these camera values.
struct Leg {
    int from;
    int hint;
    float eye_distance, sight_px;
    bool in_front, clear;
};
std::vector<Leg> g_path;
int g_frame = 0;
bool g_beginner = true, g_hint_flag = true, g_over = false, g_touch = false;

class Hint : public ::testing::Test {
protected:
    void SetUp() override {
        frame_step_scale = 1;
        task_system_init();
        g_path.clear();
        g_frame = 0;
        g_beginner = true;
        g_hint_flag = true;
        g_over = false;
        g_touch = false;
        HintLinks l;
        l.search = [](int hint, int32_t* target) {
            const Leg* now = nullptr;
            for (const Leg& leg : g_path)
                if (leg.from <= g_frame) now = &leg;
            if (!now || now->hint != hint) return false;
            *target = 7;
            return hint_visible(hint, now->eye_distance, now->in_front, now->sight_px, now->clear);
        };
        l.player_hint_flag = [] { return g_hint_flag; };
        l.beginner = [] { return g_beginner; };
        l.battle_over = [] { return g_over; };
        l.prompt_touched = [] { return g_touch; };
        hint_set_links(l);
    }
    void TearDown() override {
        close_all_tasks();
        hint_set_links(HintLinks());
    }
    void open() { ASSERT_NE(hint_task_open(), nullptr); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            ++g_frame;
            run_tasks();
        }
    }
    HintWork* w() { return hint_work(); }
};

TEST_F(Hint, ShownOnceAlongTheWholePath) {
    g_path = {{0, 2, 80.0f, 10.0f, true, true},   // too far
              {20, 2, 30.0f, 160.0f, true, true}, // too far from the sight
              {40, 2, 30.0f, 40.0f, true, false}, // blocked
              {60, 2, 30.0f, 40.0f, true, true}}; // plain view from frame 60 on
    open();
    frames(59);
    EXPECT_EQ(w()->opened, 0);
    frames(2);
    EXPECT_EQ(w()->opened, 1);
    EXPECT_EQ(w()->shown, 2);
    frames(1000);  // still in view for the rest of the battle
    EXPECT_EQ(w()->opened, 1);
    EXPECT_EQ(w()->done[2], 1);
}

struct OfferCase {
    const char* name;
    bool beginner, hint_flag;
    int hint;
    bool shown;
};
const OfferCase kOffers[] = {
    {"BeginnerHintForBeginner", true, true, 2, true},
    {"BeginnerHintOutsideBeginnerPlay", false, true, 2, false},
    {"HintFlagClearBlocksOthers", true, false, 3, false},
    {"NeverShown74", true, true, 74, false},
    {"NeverShown76", true, true, 76, false},
};
class HintOffer : public Hint, public ::testing::WithParamInterface<OfferCase> {};
TEST_P(HintOffer, OnlyTheHintsThisPilotMaySee) {
    const OfferCase& c = GetParam();
    g_beginner = c.beginner;
    g_hint_flag = c.hint_flag;
    g_path = {{0, c.hint, 10.0f, 5.0f, true, true}};
    open();
    frames(30);
    EXPECT_EQ(w()->opened, c.shown ? 1 : 0);
    EXPECT_EQ(w()->prompt_state, 0);  // no prompt either
}
INSTANTIATE_TEST_SUITE_P(Table, HintOffer, ::testing::ValuesIn(kOffers),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Hint, PromptTimesOutAndTheHintComesBack) {
    g_beginner = false;  // outside beginner play the prompt comes first
    g_path = {{0, 26, 10.0f, 5.0f, true, true}};
    open();
    frames(2);
    EXPECT_EQ(w()->prompt_state, 2);
    EXPECT_EQ(w()->opened, 0);
    frames(305);
    EXPECT_EQ(w()->done[26], 0);  // not marked shown
    frames(5);
    EXPECT_EQ(w()->prompt_state, 2);  // offered again
    g_touch = true;
    frames(1);
    EXPECT_EQ(w()->opened, 1);
    EXPECT_EQ(w()->shown, 26);
}

TEST_F(Hint, BattleOverShortensTheWindow) {
    g_path = {{0, 2, 10.0f, 5.0f, true, true}};
    open();
    frames(2);
    ASSERT_EQ(w()->window_state, 2);
    g_over = true;
    frames(4);
    EXPECT_EQ(w()->window_state, 0);
    EXPECT_EQ(w()->done[2], 1);
}

TEST_F(Hint, RequestsNeedTheirTriggerAndAreRefusedOnceShown) {
    open();
    EXPECT_FALSE(hint_request(1011, 16));
    EXPECT_TRUE(hint_request(88, 16));
    frames(1);
    EXPECT_EQ(w()->shown, 16);
    frames(400);
    EXPECT_EQ(w()->done[16], 1);
    EXPECT_FALSE(hint_request(88, 16));
    EXPECT_TRUE(hint_request(5, 31));  // any trigger
    EXPECT_FALSE(hint_request(0, 88));
}

TEST_F(Hint, AWeaponInUseAsksForItsOwnHint) {
    open();
    EXPECT_FALSE(hint_weapon_used(1011));  // no weapon hint for "none"
    EXPECT_TRUE(hint_weapon_used(18));     // the kind hint 25 waits for
    EXPECT_EQ(w()->requested[25], 1);
    EXPECT_EQ(w()->requested[16], 0);
    EXPECT_TRUE(hint_weapon_used(84));
    EXPECT_EQ(w()->requested[87], 1);
}

TEST(HintNoTask, RequestsAnswerFalse) {
    task_system_init();
    EXPECT_FALSE(hint_request(88, 16));
}

TEST(HintVisible, Limits) {
    EXPECT_TRUE(hint_visible(2, 50.0f, true, 149.0f, true));
    EXPECT_FALSE(hint_visible(2, 50.5f, true, 10.0f, true));
    EXPECT_TRUE(hint_visible(63, 199.0f, true, 10.0f, true));
    EXPECT_TRUE(hint_visible(9, 5000.0f, true, 10.0f, true));  // cores: no distance limit
    EXPECT_FALSE(hint_visible(2, 10.0f, false, 10.0f, true));
    EXPECT_FALSE(hint_visible(2, 10.0f, true, 150.0f, true));
}

}  // namespace

namespace {

// Where the marker goes: fixed-point hints, hints without a position, targets not found,
// and found targets that do not project in front of the (absent) camera.
TEST(HintMarker, PlacementByTable) {
    HintLinks l;
    l.target_position = [](int hint, int32_t target, float out[3]) {
        out[0] = out[1] = out[2] = 0;
        return hint == 29 && target == 3;
    };
    hint_set_links(l);
    struct Case {
        int hint;
        int32_t target;
        bool placed;
        float x, y;
    } cases[] = {{11, -1, true, 705, 525}, {86, 0, true, 705, 525}, {31, 3, false, 0, 0}, {40, 3, false, 0, 0},
                 {29, 4, false, 0, 0},     {-1, 3, false, 0, 0},   {88, 3, false, 0, 0},  {29, 3, false, 0, 0}};
    for (const Case& c : cases) {
        float at[2] = {-1, -1};
        EXPECT_EQ(hint_marker_place(c.hint, c.target, at), c.placed) << c.hint;
        if (c.placed) {
            EXPECT_EQ(at[0], c.x);
            EXPECT_EQ(at[1], c.y);
        }
    }
    hint_set_links(HintLinks());
}

TEST(HintMarker, TextKindsOutsideTheTwoRangesDrawNothing) {
    SprDraw s{};
    EXPECT_TRUE(hint_text_draw(&s, 3));
    EXPECT_TRUE(hint_text_draw(&s, 0x10000 + 3));
    EXPECT_TRUE(hint_text_draw(&s, 0x10000 + 200));  // no such hint: nothing, still handled
    EXPECT_FALSE(hint_text_draw(&s, 0x20000));
    EXPECT_FALSE(hint_text_draw(nullptr, 3));
}

}  // namespace
