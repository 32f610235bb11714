// The hint task in a real battle world: a control point and a marker, this cabinet's player
// record, the game flow's beginner flag and the battle HUD's over flag; a camera moved along
// a path decides each frame what lies where relative to the eye and the sight, and a body of
// the collision world may stand in the way.
#include "attract/hint.h"

#include <gtest/gtest.h>

#include <vector>

#include "app/startup.h"
#include "attract/hint_search.h"
#include "base/task.h"
#include "core/battlesetup.h"
#include "core/frametiming.h"
#include "core/gamerule.h"
#include "enemy/enemy_imports.h"
#include "core/gameflow.h"
#include "fake_camera.h"
#include "field/marker.h"
#include "hud/battle_hud.h"
#include "model/colworld.h"
#include "support/scoped_imports.h"
#include "support/test_players.h"
#include "support/test_points.h"
#include "render/spr_queue.h"
#include "ui2d/touch.h"
#include "ui2d/ui2d_imports.h"

namespace {

constexpr uint32_t kBeginner = 0x2000000u, kHintFlag = 1u << 21, kOver = 0x100u;

// One leg of the path: from frame `from` the camera stands at `eye`, looking down -z, with or
// without the wall between it and the targets 100 m ahead of the origin.
struct Leg {
    int from;
    Vec3 eye;
    bool wall;
};

class Hint : public ::testing::Test {
protected:
    TestPlayers players;
    FakeCamera camera;
    ColWorld world;
    ColBody* wall = nullptr;
    std::vector<Leg> path;
    int frame = 0;
    MarkerTaskWork markers;

    void SetUp() override {
        frame_step_scale = 1;
        task_system_init();
        game_flow_reset();
        battle_setup().rule = GameRuleRecord{};  // a plain battle: points may be taken
        camera.focal = 200.0f;
        colworld_attach(&world);
        set_local_player(2);
        players.records[2].team = 0;
        set_hint_flag(true);
        set_beginner(true);
        battle_hud_work().flags &= ~kOver;
        marker_set_work_override(&markers);
        marker_task_init(&markers);
    }
    void TearDown() override {
        close_all_tasks();
        marker_task_exit(&markers);
        marker_set_work_override(nullptr);
        test_points_close();
        colbody_destroy(&wall);
        colworld_attach(nullptr);
        set_beginner(false);
        battle_hud_work().flags &= ~kOver;
    }
    void set_hint_flag(bool on) {
        if (on) players.records[2].flags |= kHintFlag;
        else players.records[2].flags &= ~kHintFlag;
    }
    static void set_beginner(bool on) {
        if (on) game_flow().flags |= kBeginner;
        else game_flow().flags &= ~kBeginner;
    }
    // A control point 100 m ahead (hint 0 when neutral, 1 when the enemy's), in plain view
    // from 20 m before it.
    void point(int owner = -1) {
        TestPoint p;
        p.pos = {0, 0, -100};
        p.owner = owner;
        test_points_open({p});
        path = {{0, {0, 0, -80}, false}};
    }
    // A bunker marker in the field 100 m ahead (hint 37 for the own side).
    void marker() {
        const int32_t key = marker_set(5, {0, 0, -100}, {0, 0, 0}, 1.0f, 2.0f, 1, 0);
        ASSERT_NE(key, -1);
        MarkerWork* m = marker_lookup(&markers, uint32_t(key));
        ASSERT_NE(m, nullptr);
        m->state = m->prev_state = 2;
        m->team = 0;
        path = {{0, {0, 0, -80}, false}};
    }
    void place_wall(bool on) {
        if (on == (wall != nullptr)) return;
        if (!on) return colbody_destroy(&wall);
        ASSERT_TRUE(colbody_create(&wall, 0, 0, -85, 1, 0x10));
        colbody_set_owner(&wall, 0x30000001u);  // a field object's body
        colbody_set_transform(nullptr, &wall, nullptr, nullptr);
    }
    void open() { ASSERT_NE(hint_task_open(), nullptr); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            ++frame;
            const Leg* now = nullptr;
            for (const Leg& leg : path)
                if (leg.from <= frame) now = &leg;
            if (now) {
                camera.place(now->eye, 0.0f);
                place_wall(now->wall);
            }
            run_tasks();
        }
    }
    HintWork* w() { return hint_work(); }
};

TEST_F(Hint, ShownOnceAlongTheWholePath) {
    point();
    path = {{0, {0, 0, -20}, false},   // too far
            {20, {24, 0, -70}, false},  // 160 pixels beside the sight
            {40, {0, 0, -70}, true},    // blocked
            {60, {0, 0, -70}, false}};  // plain view from frame 60 on
    open();
    frames(59);
    EXPECT_EQ(w()->opened, 0);
    frames(2);
    EXPECT_EQ(w()->opened, 1);
    EXPECT_EQ(w()->shown, 0);
    EXPECT_EQ(w()->shown_target, 0);
    frames(1000);  // still in view for the rest of the battle
    EXPECT_EQ(w()->opened, 1);
    EXPECT_EQ(w()->done[0], 1);
}

struct OfferCase {
    const char* name;
    bool beginner, hint_flag;
    int point_owner;  // the point's owner; -2: no point, the hint is requested instead
    int hint;
    bool shown;
};
const OfferCase kOffers[] = {
    {"BeginnerHintForBeginner", true, true, -1, 0, true},
    {"BeginnerHintOutsideBeginnerPlay", false, true, -1, 0, false},
    {"HintFlagClearBlocksOthers", true, false, 1, 1, false},
    {"NeverShown74", true, true, -2, 74, false},
    {"NeverShown76", true, true, -2, 76, false},
};
class HintOffer : public Hint, public ::testing::WithParamInterface<OfferCase> {};
TEST_P(HintOffer, OnlyTheHintsThisPilotMaySee) {
    const OfferCase& c = GetParam();
    set_beginner(c.beginner);
    set_hint_flag(c.hint_flag);
    if (c.point_owner >= -1) point(c.point_owner);
    open();
    if (c.point_owner == -2) {
        ASSERT_TRUE(hint_request(0, c.hint));
    }
    frames(30);
    EXPECT_EQ(w()->opened, c.shown ? 1 : 0);
    if (c.shown) {
        EXPECT_EQ(w()->shown, c.hint);
    }
    EXPECT_EQ(w()->prompt_state, 0);  // no prompt either
}
INSTANTIATE_TEST_SUITE_P(Table, HintOffer, ::testing::ValuesIn(kOffers),
                         [](const auto& info) { return std::string(info.param.name); });

// The panel pressed at (120, 120) while `g_pressing`.
bool g_pressing = false;
bool panel(TouchDeviceState& out) {
    out = TouchDeviceState{};
    out.pressed = out.held = g_pressing ? 1 : 0;
    out.x = out.y = 120.0f;
    return true;
}

// Outside beginner play the prompt comes first: its "t_hinfo" region takes touches only while
// it waits, the window's rectangle only while the window shows; a press on the prompt
// through the touch task opens the window.
TEST_F(Hint, PromptTimesOutAndTheHintComesBack) {
    ScopedImports<Ui2dImports> imports(ui2d_imports());
    imports->touch_state = panel;
    g_pressing = false;
    touch_region_task_open();
    set_beginner(false);
    marker();
    open();
    ASSERT_NE(w()->touch[0], nullptr);
    ASSERT_NE(w()->touch[1], nullptr);
    EXPECT_NE(w()->touch[1]->attr & TOUCH_ATTR_NO_HITS, 0u);
    EXPECT_NE(w()->touch[0]->attr & TOUCH_ATTR_NO_HITS, 0u);
    // The prompt's place on the panel, as the layout's "t_hinfo" layer gives it.
    ASSERT_NE(touch_region_create_rect(&w()->touch[1], 100, 100, 50, 50, 0), nullptr);
    frames(2);
    EXPECT_EQ(w()->prompt_state, 2);
    EXPECT_EQ(w()->touch[1]->attr & TOUCH_ATTR_NO_HITS, 0u);
    EXPECT_EQ(w()->opened, 0);
    frames(305);
    EXPECT_EQ(w()->done[37], 0);  // not marked shown
    frames(5);
    EXPECT_EQ(w()->prompt_state, 2);  // offered again
    g_pressing = true;
    frames(2);
    g_pressing = false;
    EXPECT_EQ(w()->opened, 1);
    EXPECT_EQ(w()->shown, 37);
    EXPECT_EQ(w()->touch[0]->attr & TOUCH_ATTR_NO_HITS, 0u);
}

TEST_F(Hint, BattleOverShortensTheWindow) {
    point();
    open();
    frames(2);
    ASSERT_EQ(w()->window_state, 2);
    battle_hud_work().flags |= kOver;
    frames(4);
    EXPECT_EQ(w()->window_state, 0);
    EXPECT_EQ(w()->done[0], 1);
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

// An enemy event's announcement (the installed enemy import) opens the help window of its
// number; while that window is up the next one is refused, so the event asks again later.
TEST_F(Hint, AnEnemyAnnouncementOpensItsHelpWindowOnceTheWindowIsFree) {
    startup_install();  // the enemy import the program runs with
    open();
    EXPECT_FALSE(hint_busy());
    ASSERT_TRUE(enemy_imports().announce(53));
    frames(1);
    EXPECT_EQ(w()->shown, 53);
    EXPECT_TRUE(hint_busy());
    EXPECT_FALSE(enemy_imports().announce(59)) << "a window is up";
    frames(400);
    EXPECT_FALSE(hint_busy());
    EXPECT_EQ(w()->done[53], 1);
    EXPECT_TRUE(enemy_imports().announce(59));
    frames(1);
    EXPECT_EQ(w()->shown, 59);
    enemy_imports() = enemy_imports_defaults();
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
// and a found target (control point 0) that does not project in front of the (absent) camera.
TEST(HintMarker, PlacementByTable) {
    task_system_init();
    TestPoint p;
    test_points_open({p});
    struct Case {
        int hint;
        int32_t target;
        bool placed;
        float x, y;
    } cases[] = {{11, -1, true, 705, 525}, {86, 0, true, 705, 525}, {31, 3, false, 0, 0}, {40, 3, false, 0, 0},
                 {0, 4, false, 0, 0},      {-1, 3, false, 0, 0},   {88, 3, false, 0, 0},  {0, 0, false, 0, 0}};
    for (const Case& c : cases) {
        float at[2] = {-1, -1};
        EXPECT_EQ(hint_marker_place(c.hint, c.target, at), c.placed) << c.hint;
        if (c.placed) {
            EXPECT_EQ(at[0], c.x);
            EXPECT_EQ(at[1], c.y);
        }
    }
    float at[3];
    EXPECT_TRUE(hint_search_position(0, 0, at));  // found: only the camera is missing
    test_points_close();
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
