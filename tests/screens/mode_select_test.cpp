// The mode select: which entries the main screen offers, the select time's beeps, the
// two-frame screen switch, and a choice carried through the wipe into the play type.
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "base/bytes.h"
#include "base/task.h"
#include "card/card_services.h"
#include "card/pdata.h"
#include "core/frametiming.h"
#include "core/gameflow.h"
#include "modes/gamemode.h"
#include "core/genparam.h"
#include "support/test_card.h"
#include "fakes/default_gen_param.h"
#include "hud/popup.h"
#include "ui2d/touch.h"
#include "screens/gameseq/end_play.h"
#include "screens/modeselect/mode_select.h"
#include "screens/modeselect/ms_info.h"
#include "screens/modeselect/ms_main.h"
#include "screens/modeselect/ms_profile.h"
#include "hud/wipe.h"
#include "screens/ms_touch.h"
#include "screens/screens_wipe.h"
#include "support/screen_probe.h"
#include "screens/event_clock.h"
#include "screens/screens_imports.h"
#include "support/scoped_imports.h"

namespace {

std::vector<int> usable_entries(const MsEntryRules& r) {
    std::vector<int> out;
    for (int e = 0; e < 8; ++e)
        if (r.usable(e)) out.push_back(e);
    return out;
}

MsEntryInputs everything_on() {
    MsEntryInputs in;
    in.network = true;
    in.second_schedule = 2;
    in.card_play = true;
    in.regular_event = 0x1001;
    in.coop_event = 0x2001;
    in.regular_state = in.coop_state = 2;
    in.title_link = true;
    in.team_word = 7;
    return in;
}

TEST(ModeSelectMainRules, EntriesByConditions) {
    struct Case {
        const char* name;
        MsEntryInputs in;
        std::vector<int> usable;
        int default_choice;
    };
    std::vector<Case> cases;
    cases.push_back({"network off, no card", MsEntryInputs{}, {0}, 0});
    {
        MsEntryInputs in;
        in.app_ctrl = 0x2 | 0x4 | 0x1000 | 0x1 | 0x8 | 0x10 | 0x800;
        in.op_flags = 0x20;
        cases.push_back({"all off by configuration", in, {0}, 0});
    }
    cases.push_back({"everything on", everything_on(), {0, 1, 2, 3, 4, 5, 6, 7}, 1});
    {
        MsEntryInputs in = everything_on();
        in.regular_min_class = 5;
        in.player_class = 4;
        in.coop_state = 1;  // today, before its hours
        in.movie_shown = true;
        cases.push_back({"class too low, co-op not open, movie shown", in, {0, 1, 2, 3, 5}, 1});
    }
    {
        MsEntryInputs in = everything_on();
        in.restriction = 0x2 | 0x8;
        in.second_schedule = 3;
        cases.push_back({"restricted national and clan", in, {0, 3, 4, 6, 7}, 0});
        in.restriction |= 0x1;  // the restriction block is switched off
        cases.push_back({"restrictions off", in, {0, 1, 3, 4, 5, 6, 7}, 1});
    }
    {
        MsEntryInputs in = everything_on();
        in.penalty = true;
        cases.push_back({"network bar", in, {0, 3, 7}, 0});
    }
    {
        MsEntryInputs in = everything_on();
        in.team_word = 0;
        in.app_ctrl = 0x200;
        in.app_ctrl |= 0x10;
        in.restriction = 0x10;
        cases.push_back({"no team, customise locked, exercise off", in, {1, 2, 4, 6, 7}, 1});
    }
    {
        MsEntryInputs in;
        in.card_play = true;
        in.app_ctrl = 0x10 | 0x800;
        cases.push_back({"only customise and movie", in, {3, 7}, 3});
    }
    for (const Case& c : cases) {
        const MsEntryRules r = ms_main_entry_rules(c.in);
        EXPECT_EQ(usable_entries(r), c.usable) << c.name;
        EXPECT_EQ(r.default_choice, c.default_choice) << c.name;
    }
    MsEntryInputs in = everything_on();
    in.team_word = 0;
    EXPECT_TRUE(ms_main_entry_rules(in).no_team);
    in.app_ctrl = 0x200;
    const MsEntryRules locked = ms_main_entry_rules(in);
    EXPECT_TRUE(locked.enabled[3]);
    EXPECT_TRUE(locked.locked[3]);
    in.gen_flags = 0x2;
    EXPECT_FALSE(ms_main_entry_rules(in).locked[3]);
}

TEST(ModeSelectMainRules, InformationPlatesByEntryRules) {
    struct Case {
        const char* name;
        MsEntryInputs in;
        std::vector<std::pair<int, const char*>> shown;  // objects with their compositions
    };
    std::vector<Case> cases;
    cases.push_back({"everything on", everything_on(),
                     {{19, "m_btn_zenkoku_1"}, {20, "m_btn_zenkoku_2"}, {49, "m_btn_event_now"}, {60, "m_btn_coop_now"}}});
    {
        MsEntryInputs in;  // network off, no card, no events
        cases.push_back({"nothing on", in,
                         {{19, "m_btn_zenkoku"}, {36, "m_btn_zen_info02"}, {43, "m_btn_custom_info02"},
                          {46, "m_btn_eve_info02"}, {52, "m_btn_clan_info03"}, {56, "m_btn_coop_info02"}}});
    }
    {
        MsEntryInputs in = everything_on();
        in.team_word = 0;      // no team: the clan's own plate
        in.app_ctrl = 0x8;     // customise off by the application control
        in.regular_state = 1;  // today, before its hours
        in.coop_state = 3;
        cases.push_back({"no team, customise off, events not open", in,
                         {{19, "m_btn_zenkoku_1"}, {20, "m_btn_zenkoku_2"}, {44, "m_btn_custom_info03"},
                          {49, "m_btn_event_today"}, {51, "m_btn_clan_info02"}, {60, "m_btn_coop_today_end"}}});
    }
    {
        MsEntryInputs in = everything_on();
        in.app_ctrl = 0x200;  // customise locked
        in.second_schedule = 0;
        cases.push_back({"customise locked, no second battle", in, {{19, "m_btn_zenkoku"}, {49, "m_btn_event_now"},
                                                                   {60, "m_btn_coop_now"}}});
    }
    const int plates[] = {19, 20, 35, 36, 39, 43, 44, 46, 47, 49, 51, 52, 56, 57, 60};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const MsEntryRules r = ms_main_entry_rules(c.in);
        for (int o : plates) {
            const char* want = nullptr;
            for (const auto& [obj, comp] : c.shown)
                if (obj == o) want = comp;
            const char* got = ms_main_object_comp(o, r, c.in);
            if (want)
                EXPECT_STREQ(got, want) << o;
            else
                EXPECT_EQ(got, nullptr) << o << " " << (got ? got : "");
        }
    }
    // Buttons loop only for usable entries; the special movie's only under its condition.
    const MsEntryRules off = ms_main_entry_rules(MsEntryInputs{});
    EXPECT_TRUE(ms_main_button_loops(18, off));
    EXPECT_FALSE(ms_main_button_loops(19, off));
    EXPECT_EQ(ms_main_object_comp(25, off, MsEntryInputs{}), nullptr);
    MsEntryInputs sp = everything_on();
    sp.gen_flags = 0x40;
    EXPECT_STREQ(ms_main_object_comp(25, ms_main_entry_rules(sp), sp), "btn_sp");
}

TEST(ModeSelectMainRules, RushAndInformationTextPlates) {
    struct Case {
        const char* name;
        MsEntryInputs in;
        int rush_state;
        bool qualifies;
        std::vector<int> shown;  // of 41, 42, 45, 55
    };
    std::vector<Case> cases;
    {
        MsEntryInputs in = everything_on();
        in.second_schedule = 0;
        cases.push_back({"rush without a second battle", in, 2, true, {41}});
        cases.push_back({"rush announced only (state 0)", in, 0, true, {}});
        cases.push_back({"player does not qualify", in, 2, false, {}});
    }
    cases.push_back({"rush with a second battle in its hours", everything_on(), 1, true, {42}});
    {
        MsEntryInputs in = everything_on();
        in.network = false;  // entries 1 and 2 off
        cases.push_back({"rush, no network battle", in, 2, true, {}});
    }
    {
        MsEntryInputs in = everything_on();
        in.regular_state = 1;  // today, before its hours: entry 4 off
        in.coop_state = 0;     // announced: entry 6 off
        cases.push_back({"events not open: their information texts", in, -1, false, {45, 55}});
        in.card_play = false;
        cases.push_back({"no card play: no texts", in, -1, false, {}});
        in = everything_on();
        in.regular_event = 0;
        in.penalty = true;  // entry 6 off, no regular event
        cases.push_back({"co-op closed by the penalty", in, -1, false, {55}});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const MsEntryRules r = ms_main_entry_rules(c.in);
        std::vector<int> shown;
        for (int o : {41, 42})
            if (ms_rush_plate_made(o, r, c.in, c.rush_state, c.qualifies)) shown.push_back(o);
        for (int o : {45, 55})
            if (ms_info_text_shown(o, r, c.in)) shown.push_back(o);
        EXPECT_EQ(shown, c.shown);
    }
    // Rule icons: byte 30 rotates, flag 0x40 no requested weapons, no 0x80 no special orders.
    uint8_t rule[320] = {};
    rule[30] = 2;
    rule[0] = 0x40;
    MsRuleIcons i = ms_rule_icons(rule);
    EXPECT_TRUE(i.rotates && i.no_requests && i.no_orders);
    rule[30] = 0x80;  // a negative count does not rotate
    rule[0] = 0x80;
    i = ms_rule_icons(rule);
    EXPECT_FALSE(i.rotates || i.no_requests || i.no_orders);
    i = ms_rule_icons(nullptr);
    EXPECT_FALSE(i.rotates || i.no_requests || i.no_orders);
    // The CPU button is the store's own while the venue sets a store battle up; the event
    // button follows the event's rule.
    struct Variant {
        uint32_t op;
        uint16_t store;
        int event_button;
        const char *cpu, *event;
    };
    const Variant variants[] = {{0x20, 50, 0, "m_btn_tenpo", "m_btn_event"},
                                {0x20, 0, 1, "m_btn_cpu", "m_btn_daikobo"},
                                {0x20, 200, 2, "m_btn_cpu", "m_btn_scramble"},
                                {0, 50, 3, "m_btn_cpu", "m_btn_squad"},
                                {0, 0, 4, "m_btn_cpu", "m_btn_seiatsu"},
                                {0, 0, 9, "m_btn_cpu", "m_btn_event"}};
    for (const Variant& v : variants) {
        MsEntryInputs in = everything_on();
        in.op_flags = v.op;
        in.store_word = v.store;
        in.event_button = v.event_button;
        const MsEntryRules r = ms_main_entry_rules(in);
        EXPECT_STREQ(ms_main_object_comp(18, r, in), v.cpu);
        EXPECT_STREQ(ms_main_object_comp(22, r, in), v.event);
    }
    uint8_t tpl[320] = {};
    EXPECT_EQ(ms_event_button_of(nullptr, true), 0);
    EXPECT_EQ(ms_event_button_of(tpl, false), 0);
    EXPECT_EQ(ms_event_button_of(tpl, true), 3);
    tpl[33] = 1;  // a conquest rule
    EXPECT_EQ(ms_event_button_of(tpl, false), 4);
    tpl[23] = 5;
    EXPECT_EQ(ms_event_button_of(tpl, true), 2);
    tpl[23] = 2;
    EXPECT_EQ(ms_event_button_of(tpl, true), 1);
    // First-win bonuses: kinds 29..34 with an amount, before the first award of the period.
    struct FirstWin {
        int daily, weekly;
        uint8_t gen[4];
        bool day, week;
    };
    const FirstWin wins[] = {{0, 0, {29, 1, 34, 5}, true, true},  {1, 0, {29, 1, 34, 5}, false, true},
                             {0, 2, {30, 1, 30, 1}, true, false}, {0, 0, {28, 1, 35, 1}, false, false},
                             {0, 0, {31, 0, 31, 0}, false, false}};
    for (const FirstWin& f : wins) {
        const MsFirstWin got = ms_first_win(f.daily, f.weekly, f.gen);
        EXPECT_EQ(got.daily, f.day) << f.daily << " " << int(f.gen[0]);
        EXPECT_EQ(got.weekly, f.week) << f.weekly << " " << int(f.gen[2]);
    }
    // The ribbon counters' effect markers by column; the grid's extra units (0) are plain.
    const std::pair<int, const char*> marks[] = {{1, "effect_1_big"}, {2, "effect_5"}, {3, "effect_10"},
                                                 {4, "effect_20"},    {5, "effect_50"}, {6, "effect_100"},
                                                 {8, "effect_1_1"},   {0, "effect_1"},  {7, "effect_1"}};
    for (const auto& [column, comp] : marks) EXPECT_STREQ(ms_effect_marker_comp(column), comp) << column;
}

TEST(ModeSelectMainRules, EventDisplayStateAndPlayTypes) {
    const uint32_t masks[][2] = {{0x11, 1}, {0x1, 0}, {0x20, 3}, {0x22, 3}, {0x2, 2}, {0, uint32_t(-1)}};
    for (const auto& m : masks) EXPECT_EQ(ms_event_display_state(m[0]), int(m[1])) << m[0];
    const int types[][3] = {{0, -1, 3}, {0, 0, 3}, {0, 1, 4}, {1, -1, 1}, {2, -1, 2}, {3, -1, 8},
                            {4, -1, 6}, {5, -1, 5}, {6, -1, 7}, {7, -1, 9}, {8, -1, 3}, {-1, -1, 3}};
    for (const auto& t : types) EXPECT_EQ(mode_select_play_type(t[0], t[1]), t[2]) << t[0] << "," << t[1];
}

class ModeSelect : public ::testing::Test {
protected:
    ScopedImports<ScreensImports> screens_imp{screens_imports()};
    TestCard card;
    ScreenProbe sound;
    int touch = -1;  // the entry (0..7), tab (8, 9), end (10) or operator (11) region the finger is on
    MsFinger finger;
    int finger_on = -1;
    EventClock clock;
    std::vector<uint8_t> saved_events;

    void SetUp() override {
        frame_step_scale = 1;
        task_system_init();
        game_flow_reset();
        game_flow().flags = 0;
        game_flow().mode = game_flow().next_mode = SELECT;
        card.loaded = true;
        card.pd.custom.b[0] = card.pd.custom.b[1] = 0;  // display flags: the friend list first
        mode_select_reset_time();
        ms_art_load();  // the demo layouts: the screens' regions and the operator's closing part
        screens_wipe_open();  // after the layouts: their load resets the banks
        touch_region_task_open();
        // The schedule: one rush event, open now, its windows not yet set.
        uint8_t* events = gen_param_live() + GP_EVENT_OFS;
        saved_events.assign(events, events + GP_EVENT_COUNT * GP_EVENT_SIZE);
        std::fill(events, events + GP_EVENT_COUNT * GP_EVENT_SIZE, uint8_t(0));
        EventClock::open_event(0, 0x5003, 0x80);
        rush_windows({});
        screens_imp->net_battle_possible = [] { return true; };
    }
    void TearDown() override {
        close_all_tasks();
        std::copy(saved_events.begin(), saved_events.end(), gen_param_live() + GP_EVENT_OFS);
        aet_banks_reset();
        game_flow_reset();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            follow_touch();
            run_tasks();
        }
    }
    // The finger follows `touch`: down on its region when it changes, held while it stays,
    // lifted at -1.
    void follow_touch() {
        if (touch == finger_on) {
            if (touch >= 0) finger.hold();
            return;
        }
        finger_on = touch;
        if (touch < 0) {
            finger.lift();
            return;
        }
        static const char* const kRegions[12] = {"t_m_cpu",   "t_m_zenkoku", "t_m_zenkoku_2", "t_m_custom",
                                                 "t_m_event", "t_m_clan",    "t_m_coop",      "t_btn_sp",
                                                 "t_friend",  "t_sobi",      "t_m_end",       "t_op"};
        const bool frame = touch == 7 || touch == 11;
        finger.press(frame ? MS_FRAME_LAYOUT : MS_MENU_LAYOUT, kRegions[touch]);
    }
    // The rush event's windows that are open all day (the others unset).
    static void rush_windows(std::vector<int> open) {
        uint8_t* rec = gen_param_live() + GP_EVENT_OFS;
        for (int k = 0; k < 3; ++k) {
            const bool on = std::find(open.begin(), open.end(), k) != open.end();
            bytes::put_u16le(rec + GP_EVENT_WINDOWS_OFS + 4 * size_t(k), on ? 7 << 8 : 0x8000);
            bytes::put_u16le(rec + GP_EVENT_WINDOWS_OFS + 4 * size_t(k) + 2, on ? (6 << 8 | 59) : 0);
        }
    }
    int count(int32_t cue) {
        int n = 0;
        for (int32_t c : sound.cues()) n += c == cue;
        return n;
    }
    ModeSelectWork* open() {
        EXPECT_NE(gsms_open(), nullptr);
        frames(1);
        return gsms_work();
    }
};

TEST_F(ModeSelect, SelectTimeBeepsFromNineSecondsAndStopsWhilePaused) {
    ModeSelectWork* w = open();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(card.pd.status & 0x200);
    frames(899 - 600);  // 10 s left
    EXPECT_EQ(count(0x100E1), 0);
    game_flow().flags |= 0x4000;  // paused: the time stands
    frames(200);
    EXPECT_EQ(count(0x100E1), 0);
    game_flow().flags &= ~0x4000u;
    frames(601);
    EXPECT_EQ(count(0x100E1), 10);  // 9..0
    EXPECT_LE(w->select_time, 0);
    frames(60);
    EXPECT_EQ(count(0x100E1), 10);
    gsms_close();
    frames(1);
    EXPECT_LE(mode_select_time_left, 0);
    EXPECT_FALSE(card.pd.status & 0x200);
}

TEST_F(ModeSelect, SwitchTakesTwoFramesAndTheChoiceWaitsForTheWipe) {
    ModeSelectWork* w = open();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->current_screen, 0);
    ASSERT_NE(w->screen, nullptr);
    EXPECT_TRUE(gsms_is_on_main());
    EXPECT_EQ(w->choice, 1);  // the national battle is usable (network, no card)
    frames(1);
    // Exercise (entry 0): confirmed, then the exercise page behind a wipe.
    touch = 0;
    frames(1);
    touch = -1;
    EXPECT_TRUE(w->confirmed);
    EXPECT_EQ(count(0x100CE), 1);
    frames(1);  // state 5: pending screen 3 with the wipe request
    EXPECT_EQ(w->pending_screen, 3);
    EXPECT_TRUE(w->wipe_request);
    for (int i = 0; i < 60 && w->wipe_request; ++i) frames(1);  // the wipe covers
    EXPECT_FALSE(w->wipe_request);
    EXPECT_EQ(w->current_screen, 0);
    frames(1);  // the main screen ends
    EXPECT_EQ(w->screen, nullptr);
    EXPECT_EQ(w->current_screen, 0);
    frames(1);  // the exercise page begins
    EXPECT_EQ(w->current_screen, 3);
    EXPECT_FALSE(gsms_is_on_main());
    EXPECT_FALSE(w->decided);
    finger.press(MS_EXERCISE_LAYOUT, "t_kojin");  // the solo panel's start; it decides behind a wipe
    frames(1);
    finger.lift();
    // Chosen and the rule written at once; decided once the operator has played her closing part.
    int waited = 0;
    for (; waited < 120 && !w->decided; ++waited) frames(1);
    EXPECT_TRUE(w->decided);
    EXPECT_GT(waited, 3);
    EXPECT_EQ(game_flow().play_type, 0);
    for (int i = 0; i < 60 && game_flow().play_type == 0; ++i) frames(1);  // behind the wipe
    EXPECT_EQ(game_flow().play_type, 3);
    EXPECT_EQ(game_flow().result, 1);
    frames(1);
    EXPECT_EQ(gsms_work(), nullptr);
}

TEST_F(ModeSelect, RefusedTouchesAndTheRushEvent) {
    ModeSelectWork* w = open();
    frames(1);
    touch = 3;  // customise needs a card
    frames(1);
    EXPECT_EQ(count(0x100BF), 1);
    EXPECT_FALSE(w->confirmed);
    // The national battle with a rush window the player does not qualify for.
    rush_windows({0, 1});
    touch = 1;
    frames(1);
    EXPECT_TRUE(w->confirmed);
    EXPECT_TRUE(w->timer_hold);
    EXPECT_EQ(game_flow().pending_event_code, 0);
    touch = -1;
    // State 5 waits for the operator's closing part, then the wipe: decided.
    for (int f = 0; f < 120 && game_flow().play_type != 1; ++f) frames(1);
    EXPECT_EQ(game_flow().play_type, 1);
    EXPECT_EQ(game_flow().pending_event_code, 0);
}

// The regular event's entry opens only to pilots of its record's minimum class.
TEST_F(ModeSelect, TheEventEntryNeedsTheMinimumClassOfItsRecord) {
    std::vector<uint8_t> saved(gen_param_live(), gen_param_live() + GEN_PARAM_SIZE);
    load_default_gen_param();
    MsInfoRecord rec;
    rec.id = 0x3101;
    rec.min_class = 6;
    ms_info_write(rec, gen_param_live() + GP_EVENT_OFS, GP_EVENT_SIZE);
    EventClock::open_event(0, 0x3101);
    game_flow().flags |= 0x1000000;  // a card play
    for (const auto& [cls, open_entry] : {std::pair{5, false}, std::pair{6, true}}) {
        card.pd.stats.b[pdstats::RANK] = uint8_t(cls);
        ModeSelectWork* w = open();
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->regular_event, 0x3101);
        const auto* m = static_cast<ModeSelectMain*>(w->screen);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->inputs.regular_min_class, 6);
        EXPECT_EQ(m->rules.enabled[4], open_entry) << "class " << cls;
        gsms_close();
        frames(2);
    }
    std::copy(saved.begin(), saved.end(), gen_param_live());   // the other cases' block
}

TEST_F(ModeSelect, EndButtonAsksTheCreditOverlay) {
    touch_region_task_open();
    popup_task_open();
    ASSERT_NE(gsqt_open(), nullptr);
    ModeSelectWork* w = open();
    frames(2);
    ASSERT_TRUE(gsms_is_on_main());
    touch = 10;
    frames(2);
    touch = -1;
    // Greyed on the main page, yet the page's own button opens its dialog.
    ASSERT_NE(gsqt_work(), nullptr);
    EXPECT_NE(gsqt_work()->dialog, nullptr);
    EXPECT_EQ(popup_window_count(), 1);
    EXPECT_FALSE(w->confirmed);
    close_all_tasks();
    popup_task_close();
}

TEST_F(ModeSelect, ConfirmedChoiceHidesTheEndButtonAndHoldsTheTime) {
    ModeSelectWork* w = open();
    frames(1);
    const int before = w->select_time;
    touch = 1;
    frames(1);
    touch = -1;
    frames(2);
    EXPECT_EQ(w->select_time, before - 1);  // held from the confirming frame on
    EXPECT_TRUE(card.pd.status & 0x400);
}

TEST_F(ModeSelect, FriendPanelTabRefusalAndRemovalThroughTheWindow) {
    // Without the panel: the equipment tab, and the friends tab is refused.
    card.pd.friend_panel = 0;
    open();
    auto* m = static_cast<ModeSelectMain*>(gsms_work()->screen);
    EXPECT_EQ(m->tab, 1);
    frames(1);
    touch = 8;
    frames(1);
    touch = -1;
    EXPECT_EQ(m->tab, 1);
    EXPECT_EQ(count(0x100BF), 1);
    gsms_close();
    frames(1);

    // The equipment tab shown last is kept in the player's display flags; the friend list
    // is shown last for the next part.
    EXPECT_EQ(card.pd.custom.b[0] & 0x40, 0x40);
    card.pd.custom.b[0] = 0;
    // With the panel and two friends: yes takes the chosen one off and the list is built
    // again at once; a pending request keeps the list loading until it is done.
    card.pd.friend_panel = 1;
    card.pd.friend_requests[0].status = 2;
    card.pd.friends[0] = PdataFriend{21, 0};
    card.pd.friends[1] = PdataFriend{22, 0};
    open();
    m = static_cast<ModeSelectMain*>(gsms_work()->screen);
    EXPECT_EQ(m->tab, 0);
    EXPECT_TRUE(m->panel.loading);
    EXPECT_EQ(m->panel.count, 0);
    card.pd.friend_requests[0].status = 3;
    frames(1);
    EXPECT_FALSE(m->panel.loading);
    EXPECT_EQ(m->panel.count, 2);
    finger.press(MS_MENU_LAYOUT, "t_friend_btn_2");
    frames(1);
    finger.lift();
    EXPECT_EQ(m->panel.window_state, 1);
    EXPECT_EQ(m->panel.window_kind, 0);  // a friend the player may take off: yes or no
    finger.press(MS_MENU_LAYOUT, "t_friend_btn_yes_2");
    frames(1);
    finger.lift();
    EXPECT_EQ(m->panel.window_state, 2);
    for (int f = 0; f < 240 && m->panel.window_state != 0; ++f) frames(1);  // the buttons' and window's closing parts
    EXPECT_EQ(m->panel.window_state, 0);
    // The player data's list lost the chosen friend, and the panel was built again from it.
    EXPECT_EQ(card.pd.friends[0].id, 21u);
    EXPECT_EQ(card.pd.friends[1].id, 0u);
    EXPECT_EQ(m->panel.count, 1);
    EXPECT_EQ(m->panel.slots[0].key, 21u);
    EXPECT_EQ(count(0x100BE), 2);
}

}  // namespace
