// The exercise settings: which rules a panel offers, how its buttons change the setting,
// the rule a started panel writes, and the page driven through the mode-select task (the
// notice before an exercise without CPU robots, a refused in-store panel, the settings kept
// across a visit to the main screen).
#include <gtest/gtest.h>

#include <vector>

#include "base/bytes.h"
#include "base/debugflags.h"
#include "base/task.h"
#include "card/card_services.h"
#include "core/battlesetup.h"
#include "core/core_imports.h"
#include "core/frametiming.h"
#include "core/gameflow.h"
#include "modes/gamemode.h"
#include "core/gamerule.h"
#include "core/genparam.h"
#include "support/test_card.h"
#include "hud/overlay_env.h"
#include "hud/popup.h"
#include "screens/modeselect/mode_select.h"
#include "screens/ms_touch.h"
#include "screens/modeselect/ms_exercise.h"
#include "hud/wipe.h"
#include "screens/screens_wipe.h"
#include "support/screen_probe.h"
#include "screens/screens_imports.h"
#include "support/scoped_imports.h"

namespace {

uint8_t* tpl(int r) { return gen_param_live() + GP_RULE_OFS + size_t(r) * GP_RULE_SIZE; }

// Rules: 1 union with the fourth difficulty, 2 kept out, 3 scramble without requests but
// with special orders, 4 a squad stage, 5 a conquest rule rotating its stages.
void write_exercise_rules() {
    bytes::put_u32le(tpl(1), 0x10);
    tpl(1)[23] = 3;
    bytes::put_u32le(tpl(1) + 56, 0x10000);
    bytes::put_u32le(tpl(2), 0x10 | 0x20);
    bytes::put_u32le(tpl(3), 0x10 | 0x40 | 0x80);
    tpl(3)[23] = 5;
    bytes::put_u32le(tpl(4), 0x10);
    tpl(4)[4] = 203;
    bytes::put_u32le(tpl(5), 0x10);
    bytes::put_u16le(tpl(5) + 32, 40);
    tpl(5)[30] = 1;
}

class ExerciseRules : public ::testing::Test {
protected:
    void SetUp() override { gen_param_build_defaults(gen_param_live()); }
    void TearDown() override { gen_param_build_defaults(gen_param_live()); }
};

TEST_F(ExerciseRules, ListsTheExerciseRulesOrTheNationalRule) {
    ExerciseList l;
    exercise_build_list(l, 10);
    ASSERT_EQ(l.count, 1);  // none marked: the national battle's rule of the class
    EXPECT_EQ(l.e[0].rule, 0);
    gen_param_live()[GP_RANK_RULE_OFS + 45] = 7;
    exercise_build_list(l, 99);  // class clamped to 45
    EXPECT_EQ(l.e[0].rule, 7);
    gen_param_live()[GP_RANK_RULE_OFS + 45] = 40;  // out of range: rule 0
    exercise_build_list(l, 45);
    EXPECT_EQ(l.e[0].rule, 0);

    write_exercise_rules();
    exercise_build_list(l, 10);
    ASSERT_EQ(l.count, 4);
    struct Want {
        int rule, kind, top, requests, orders, rotates;
    };
    const Want want[4] = {{1, 2, 4, 1, 0, 0}, {3, 3, 0, 0, 1, 0}, {4, 5, 0, 1, 0, 0}, {5, 6, 0, 1, 0, 1}};
    for (int i = 0; i < 4; ++i) {
        const ExerciseEntry& e = l.e[i];
        EXPECT_EQ(e.rule, want[i].rule) << i;
        EXPECT_EQ(e.kind, want[i].kind) << i;
        EXPECT_EQ(e.top, want[i].top) << i;
        EXPECT_EQ(e.requests, want[i].requests) << i;
        EXPECT_EQ(e.orders, want[i].orders) << i;
        EXPECT_EQ(e.rotates, want[i].rotates) << i;
    }
    bytes::put_u32le(tpl(1) + 56, 0);
    EXPECT_EQ(exercise_entry_of(1).top, 3);
}

TEST_F(ExerciseRules, ButtonsChangeTheSetting) {
    write_exercise_rules();
    ExerciseList l;
    exercise_build_list(l, 10);
    const int32_t ok = 0x100DC, refused = 0x100BF;
    struct Case {
        const char* name;
        int entry, strength, difficulty;
        bool enabled, holds;
        int button;
        int32_t cue;
        int want_entry, want_strength, want_difficulty, want_cpu;
    };
    const Case cases[] = {
        {"raise wraps OFF to AUTO", 1, 4, 0, true, false, 4, ok, 1, 0, 0, 1},
        {"lower wraps AUTO to OFF: CPU off", 1, 0, 0, true, false, 3, ok, 1, 4, 0, 0},
        {"union raise wraps above the top", 0, 0, 4, true, false, 4, ok, 0, 0, 0, 1},
        {"union lower wraps to the top", 0, 0, 0, true, false, 3, ok, 0, 0, 4, 1},
        {"previous wraps to the last", 0, 0, 0, true, false, 1, ok, 3, 0, 0, 1},
        {"next to the union rule clamps the difficulty", 3, 0, 9, true, false, 2, ok, 0, 0, 4, 1},
        {"disabled panel", 1, 0, 0, false, true, 2, refused, 1, 0, 0, 1},
        {"toggle 1 without a requested weapon", 0, 0, 0, true, false, 5, refused, 0, 0, 0, 1},
        {"toggle 1 on a rule refusing requests", 1, 0, 0, true, true, 5, refused, 1, 0, 0, 1},
        {"toggle 2 without special orders", 0, 0, 0, true, true, 6, refused, 0, 0, 0, 1},
    };
    for (const Case& c : cases) {
        ExerciseSetting s;
        s.rule_entry = c.entry;
        s.strength = c.strength;
        s.difficulty = c.difficulty;
        EXPECT_EQ(exercise_press(s, l, c.enabled, c.holds, c.button), c.cue) << c.name;
        EXPECT_EQ(s.rule_entry, c.want_entry) << c.name;
        EXPECT_EQ(s.strength, c.want_strength) << c.name;
        EXPECT_EQ(s.difficulty, c.want_difficulty) << c.name;
        EXPECT_EQ(s.cpu_on, c.want_cpu) << c.name;
    }
    ExerciseSetting s;
    s.rule_entry = 1;
    EXPECT_EQ(exercise_press(s, l, true, false, 6), ok);
    EXPECT_EQ(s.toggle2, 0);
    ExerciseList one;
    exercise_build_list(one, 0);
    one.count = 1;
    EXPECT_EQ(exercise_press(s, one, true, false, 2), refused);  // a single rule: no arrows
}

TEST(ExercisePlates, VisibleByKindOptionsAndPanel) {
    // Plates 0..16 of a panel by its entry's kind, options and the panel's state.
    struct Case {
        const char* what;
        bool enabled;
        uint8_t kind, requests, orders;
        bool holds;
        std::vector<int> shown;
    };
    const Case cases[] = {
        {"plain rule", true, 0, 1, 1, true, {0, 9, 11, 13}},
        {"attack and defence", true, 1, 1, 1, true, {0, 3, 9, 11, 13}},
        {"union: its info, difficulty, no CPU setting", true, 2, 1, 1, true, {1, 4, 9, 11, 14}},
        {"scramble without requests", true, 3, 0, 1, true, {2, 5, 9, 10, 11, 13}},
        {"team scramble, no special orders", true, 4, 1, 0, true, {2, 6, 9, 11, 12, 13}},
        {"squad, no requested weapon held", true, 5, 1, 1, false, {0, 7, 9, 10, 11, 13}},
        {"conquest on a disabled panel", false, 6, 1, 1, true, {8, 9, 11, 13, 15, 16}},
    };
    for (const Case& c : cases) {
        ExerciseEntry e;
        e.kind = c.kind;
        e.requests = c.requests;
        e.orders = c.orders;
        std::vector<int> shown;
        for (int k = 0; k < EXERCISE_PANEL_OBJECTS; ++k)
            if (exercise_plate_visible(k, c.enabled, e, c.holds)) shown.push_back(k);
        EXPECT_EQ(shown, c.shown) << c.what;
    }
    EXPECT_EQ(exercise_panel_object(1, 16), 37);
}

TEST(ExercisePlates, DarkButtons) {
    // Solo enabled with one rule and toggle 2 only; in-store disabled.
    const bool enabled[2] = {true, false};
    const int counts[2] = {1, 3};
    const bool toggles[2][2] = {{false, true}, {true, true}};
    std::vector<int> dark;
    for (int b = 0; b < 15; ++b)
        if (exercise_button_dark(b, enabled, counts, toggles)) dark.push_back(b);
    EXPECT_EQ(dark, (std::vector<int>{1, 2, 5, 7, 8, 9, 10, 11, 12, 13}));
}

TEST_F(ExerciseRules, StartedRuleCarriesStrengthDifficultyAndToggles) {
    write_exercise_rules();
    tpl(3)[24] = 12;  // bots
    GameRuleRecord r;
    GameOptionRecord o;
    // Union: the difficulty index 0 (AUTO) is the grade band, 1..4 are 0..3.
    const int difficulty[][3] = {{0, 2, 2}, {0, 7, 3}, {1, 2, 0}, {4, 0, 3}};
    for (const auto& d : difficulty) {
        ExerciseSetting s;
        s.difficulty = d[0];
        exercise_make_rule(exercise_entry_of(1), s, d[1], &r, &o);
        EXPECT_EQ(r.difficulty, d[2]) << d[0] << "," << d[1];
    }
    const int strength[][3] = {{0, 0, 12}, {1, 1, 12}, {3, 3, 12}, {4, 0, 0}};
    for (const auto& st : strength) {
        ExerciseSetting s;
        s.strength = st[0];
        s.cpu_on = st[0] != 4;
        exercise_make_rule(exercise_entry_of(3), s, 0, &r, &o);
        EXPECT_EQ(r.bot_level, st[1]) << st[0];
        EXPECT_EQ(r.max_bot, st[2]) << st[0];
        // Rule 3 refuses requests: toggle 1 is stored off; it has orders: toggle 2 kept on.
        EXPECT_EQ(s.toggle1, 0);
        EXPECT_EQ(s.toggle2, 1);
        EXPECT_EQ(r.flags & 0xC0000u, 0x40000u);
    }
    ExerciseSetting s;  // rule 4 allows requests, has no orders
    exercise_make_rule(exercise_entry_of(4), s, 0, &r, &o);
    EXPECT_EQ(r.flags & 0xC0000u, 0x80000u);
    EXPECT_EQ(s.toggle1, 1);
}

// The page inside the mode-select task.
class ExercisePage : public ::testing::Test {
protected:
    static inline ExercisePage* current = nullptr;
    ScopedImports<ScreensImports> screens_imp{screens_imports()};
    ScopedImports<CoreImports> core_imp{core_imports()};
    TestCard card;
    ScreenProbe sound;
    MsFinger finger;
    bool network = false;
    ModeSelectWork* w = nullptr;

    void SetUp() override {
        frame_step_scale = 1;
        task_system_init();
        game_flow_reset();
        game_flow().mode = game_flow().next_mode = SELECT;
        gen_param_build_defaults(gen_param_live());
        write_exercise_rules();
        card.loaded = true;
        hud_set_cue_sink([](int32_t, uint32_t) {});
        popup_task_open();
        mode_select_reset_time();
        ms_art_load();  // the demo layouts: the pages' regions and the operator's closing part
        screens_wipe_open();  // after the layouts: their load resets the banks
        touch_region_task_open();
        current = this;
        screens_imp->net_battle_possible = [] { return current->network; };
        core_imp->grade_sum = [] { return 15; };   // grade band 1
    }
    void TearDown() override {
        close_all_tasks();
        popup_task_close();
        aet_banks_reset();
        game_flow_reset();
        gen_param_build_defaults(gen_param_live());
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) run_tasks();
    }
    // Runs frames until `done` holds (at most `limit`); whether it came to hold.
    template <class F>
    bool frames_until(F done, int limit = 120) {
        for (int i = 0; i < limit && !done(); ++i) frames(1);
        return done();
    }
    // A touch of button b (0..14) of the page for one frame.
    void press(int b) {
        static const char* const kButtons[15] = {"t_kojin", "t_KL1", "t_KR1", "t_KL2",  "t_KR2",
                                                 "t_Ktg1",  "t_Ktg2", "t_tennai", "t_TL1", "t_TR1",
                                                 "t_TL2",   "t_TR2", "t_Ttg1",  "t_Ttg2", "t_menu"};
        finger.press(MS_EXERCISE_LAYOUT, kButtons[b]);
        frames(1);
        finger.lift();
    }
    ModeSelectExercise* page() { return w ? dynamic_cast<ModeSelectExercise*>(w->screen) : nullptr; }
    // Opens the task and goes from the main screen to the exercise page.
    void to_exercise() {
        if (!w) {
            ASSERT_NE(gsms_open(), nullptr);
            frames(1);
            w = gsms_work();
            ASSERT_NE(w, nullptr);
        }
        for (int i = 0; i < 120 && !page(); ++i) {  // behind the wipe
            finger.press(MS_MENU_LAYOUT, "t_m_cpu");
            frames(1);
            finger.lift();
        }
        ASSERT_NE(page(), nullptr);
        frames(1);
    }
    int count(int32_t cue) { return sound.count(cue); }
};

TEST_F(ExercisePage, CpuOffAsksFirstAndNoReturnsToThePanel) {
    to_exercise();
    EXPECT_EQ(w->current_screen, 3);
    EXPECT_FALSE(w->confirmed);
    press(2);  // next rule: the scramble rule (CPU strength applies)
    press(3);  // lower: AUTO wraps to OFF
    EXPECT_EQ(w->solo_setting.strength, 4);
    EXPECT_EQ(w->solo_setting.cpu_on, 0);
    press(0);
    EXPECT_TRUE(w->confirmed);
    EXPECT_FALSE(w->timer_hold);  // the time runs until the notice is answered
    frames(2);
    ASSERT_NE(w->popup, nullptr);
    w->popup->result = POPUP_ANSWER_NO;
    w->popup->state = 4;
    frames(3);
    EXPECT_EQ(page()->state, 0);
    EXPECT_FALSE(w->confirmed);
    EXPECT_EQ(w->exercise_list, -1);
    EXPECT_FALSE(w->decided);

    press(0);  // again, answered yes this time
    frames(2);
    ASSERT_NE(w->popup, nullptr);
    w->popup->result = POPUP_ANSWER_YES;
    w->popup->state = 4;
    frames(1);
    EXPECT_TRUE(w->timer_hold);
    // Decided once the operator has played her closing part, then the wipe.
    EXPECT_TRUE(frames_until([] { return game_flow().play_type == 3; }));
    EXPECT_EQ(battle_setup().rule.index, 3);
    EXPECT_EQ(battle_setup().rule.max_bot, 0);  // no CPU robots
    for (int i = 0; i < 10 && gsms_work(); ++i) frames(1);
    EXPECT_EQ(gsms_work(), nullptr);
}

TEST_F(ExercisePage, UnionStartsWithoutTheNoticeAndTheInStorePanelIsRefusedOffline) {
    to_exercise();
    const size_t before = sound.cues().size();
    for (int b : {7, 8, 10, 12}) press(b);  // in-store start, rule and strength arrows, toggle
    EXPECT_EQ(count(0x100BF), 4);
    EXPECT_EQ(sound.cues().size(), before + 4);
    EXPECT_FALSE(w->confirmed);
    w->solo_setting.strength = 4;  // even with the CPU off a union rule asks nothing
    w->solo_setting.cpu_on = 0;
    press(0);
    EXPECT_TRUE(w->timer_hold);
    EXPECT_TRUE(frames_until([] { return game_flow().play_type == 3; }));
    EXPECT_EQ(battle_setup().rule.index, 1);
    EXPECT_EQ(battle_setup().rule.difficulty, 1);  // AUTO: the grade band
}

TEST_F(ExercisePage, SettingsSurviveAVisitToTheMainScreen) {
    network = true;
    to_exercise();
    press(9);   // in-store: next rule
    press(9);
    press(11);  // raise the strength
    press(14);  // menu
    frames(1);
    EXPECT_EQ(w->pending_screen, 0);
    for (int i = 0; i < 60 && w->current_screen != 0; ++i) frames(1);  // behind the wipe
    ASSERT_EQ(w->current_screen, 0);
    frames(2);
    to_exercise();
    EXPECT_EQ(w->store_setting.rule_entry, 2);
    EXPECT_EQ(w->store_setting.strength, 1);
    EXPECT_EQ(page()->entry(w, 1).rule, 4);
    press(7);
    EXPECT_TRUE(frames_until([] { return game_flow().play_type == 4; }));
    EXPECT_EQ(battle_setup().rule.index, 4);
    EXPECT_EQ(battle_setup().rule.bot_level, 1);
}

}  // namespace
