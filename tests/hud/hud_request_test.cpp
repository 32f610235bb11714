// The HUD request interface, the status banner, the warning pulse, the quit and
// disconnection dialogs and the counter callbacks.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/task.h"
#include "core/gameflow.h"
#include "card/card_services.h"
#include "card/pdata.h"
#include "support/scoped_imports.h"
#include "support/test_players.h"
#include "support/test_points.h"
#include "render/spr_queue.h"
#include "hud/hud_battle_facts.h"
#include "hud/hud_imports.h"
#include "hud/overlay_info.h"
#include "enemy/ene_data.h"
#include "enemy/ene_event.h"
#include "enemy/ene_links.h"
#include "enemy/object/ene_obj.h"
#include "enemy/ene_manager.h"
#include "chat_wire.h"
#include "ui2d/touch.h"
#include "hud/banner.h"
#include "hud/battle_hud.h"
#include "hud/feed.h"
#include "core/frame_clock.h"
#include "hud/hud_counters.h"
#include "hud/hud_request.h"
#include "hud/tabs.h"
#include "hud/info_panel.h"
#include "hud/overlay_env.h"
#include "hud/popup.h"
#include "netform/forms.h"
#include "player/player_work.h"
#include "stage/scnenv_data.h"

namespace {

struct World {
    bool lost = false;
    std::vector<int> server_requests;
};
World g;

std::vector<std::pair<int32_t, uint32_t>> g_cues;

class HudRequest : public testing::Test {
protected:
    TestPlayers players;
    ScopedImports<HudImports> imports{hud_imports()};
    BattleHudWork& w = battle_hud_work();

    void SetUp() override {
        g = World{};
        g_cues.clear();
        frame_clock_set_source(nullptr);
        frame_clock_reset();
        frame_clock_step();
        task_system_init();
        popup_task_open();
        for (int i = 0; i < 8; ++i) {
            players.records[i].id = i;
            players.records[i].team = i < 4 ? 0 : 1;
        }
        set_local_player(0);
        players.records[0].player_restart_frames = 600;  // down: the restart countdown
        w = BattleHudWork{};
        w.flags = HUD_NOT_TUTORIAL;
        w.remain_frames = seconds_to_frames(300);
        w.mouse_speed = 50;
        game_flow().flags = 0;
        game_flow().play_type = 7;  // a co-operative battle unless a test says otherwise
        hud_request_reset();
        hud_battle_facts_reset();
        game_flow().player_id = 0;  // this cabinet's pilot leads the co-op side
        // The network as the dialogs see it.
        imports->net_link_lost = [] { return g.lost; };
        imports->game_server_request = [](int code) { g.server_requests.push_back(code); };
        touch_region_task_open();
        hud_set_cue_sink([](int32_t cue, uint32_t flags) { g_cues.emplace_back(cue, flags); });
        hud_info_panel_init(&w);
    }
    // The solo quit's step for a battle of `play_type` at `step_ms` a step, with the quit
    // button's "t_solo" region (no layouts loaded here: a rectangle in its slot).
    HudBannerWork& open_solo_quit(int play_type, uint32_t step_ms) {
        game_flow().play_type = play_type;
        w.phase = PHASE_RUNNING;
        w.step_ms = step_ms;
        hud_solo_quit_init(&w);
        HudBannerWork& b = hud_banner_work();
        if (!b.solo_region) touch_region_create_rect(&b.solo_region, 0, 302, 74, 62, 0);
        return b;
    }
    // The quit button touched and let go.
    static void tap_solo_quit(HudBannerWork& b) {
        b.solo_region->prev_state = TOUCH_HELD_INSIDE;
        b.solo_region->state = TOUCH_RELEASED;
    }

    void TearDown() override {
        hud_info_panel_exit(&w);
        hud_banner_exit(&w);
        hud_solo_quit_exit(&w);
        hud_set_cue_sink(nullptr);
        hud_battle_facts_reset();
        ene_status_block() = EneBossStatus{};
        ene_data_set_context_override(false, 0, 0);
        info_overlay_close();
        hud_banner_set_boss_intro(false);
        pdata_set_stats(PlayerStats{});
        popup_task_close();
        game_flow().flags = 0;
        game_flow().play_type = 0;
        game_flow().player_id = 0;
        w = BattleHudWork{};
    }
};

TEST_F(HudRequest, TouchPointsAtTheEdgesOfTheReservedAreas) {
    struct Case {
        float x, y;
        bool solo, chat, overlay;
        bool in_view;
    };
    const Case cases[] = {
        {74, 330, true, false, false, false},   // the quit button's right edge
        {75, 330, true, false, false, true},
        {40, 302, true, false, false, false},   // its top edge
        {40, 301, true, false, false, true},
        {40, 364, true, false, false, false},   // its bottom edge
        {40, 365, true, false, false, true},
        {74, 330, false, false, false, true},   // not reserved while the button is not shown
        {400, 500, false, true, false, false},  // chat window
        {400, 500, false, false, false, true},
        {352, 420, false, true, false, false},  // its second rectangle
        {145, 80, false, false, true, false},   // the overlay's panel
        {146, 80, false, false, true, true},
        {19, 200, false, false, false, false},  // outside the view rectangles
        {20, 60, false, false, false, true},
        {1010, 420, false, false, false, true},
        {1011, 420, false, false, false, false},
        {600, 20, false, false, false, true},
        {600, 19, false, false, false, false},
        {830, 509, false, false, false, true},
        {831, 509, false, false, false, false},
    };
    HudBannerWork& b = hud_banner_work();
    for (const Case& c : cases) {
        b.solo_enabled = c.solo;
        b.solo_state = c.solo ? 1 : 0;
        hud_tabs().chat_open = c.chat;
        if (c.overlay)
            info_overlay_init();  // the information overlay is up
        else
            info_overlay_close();
        EXPECT_EQ(hud_touch_point_in_view(c.x, c.y), c.in_view) << c.x << "," << c.y;
    }
    hud_tabs().chat_open = 0;
    // The option window covers the same rectangles as the chat window.
    hud_tabs().options_visible = 1;
    EXPECT_FALSE(hud_touch_point_in_view(400, 500));
    hud_tabs().options_visible = 0;
    EXPECT_TRUE(hud_touch_point_in_view(400, 500));
    b.solo_enabled = 0;
}

TEST_F(HudRequest, EventFormCharactersOnlyWhenTheyExist) {
    HudRequestWork& r = hud_request_work();
    NetForm_AriseEvent f;
    struct Case {
        int8_t bytes[4];
        uint8_t slot0, slot1;
    };
    const Case cases[] = {
        {{'*', 'A', 0, 0}, 'A', 0},
        {{'+', 'B', 'x', 'y'}, 'A', 'B'},
        {{'*', 0, 'C', 0}, 'A', 'B'},   // nothing after the marker: the text ends
        {{'-', 'D', 0, 0}, 'A', 'B'},
        {{'+', -3, 0, 0}, 'A', 0xFD},
    };
    for (const Case& c : cases) {
        f.factor = c.bytes[0];
        f.subject = c.bytes[1];
        f.object = c.bytes[2];
        f.param = c.bytes[3];
        hud_on_event_form(f);
        EXPECT_EQ(r.event_chars[0], c.slot0);
        EXPECT_EQ(r.event_chars[1], c.slot1);
    }
    NetForm_AriseEvent4 f4;
    f4.factor = 19;
    EXPECT_FALSE(hud_on_event_form(f4));
    f4.factor = 20;
    EXPECT_TRUE(hud_on_event_form(f4));
    EXPECT_TRUE(w.flags & 0x8000000u);
    EXPECT_EQ(r.coop_timer_5, 180);
    r.coop_timer_5 = 7;
    hud_on_event_form(f4);
    EXPECT_EQ(r.coop_timer_5, 7) << "a running timer is kept";
    NetForm_Ping other;
    EXPECT_FALSE(hud_on_event_form(other));
}

TEST_F(HudRequest, AlertsSetTheirBits) {
    struct Case {
        int kind;
        uint32_t a, b;
    };
    const Case cases[] = {{0, 1u << 28, 0}, {3, 1u << 31, 0}, {4, 0, 1u << 2}, {9, 0, 1u << 7},
                          {10, 0, 1u << 21}, {11, 0, 1u << 22}, {12, 0, 1u << 24}, {13, 0, 1u << 23}};
    HudRequestWork& r = hud_request_work();
    for (const Case& c : cases) {
        r.alert_a = r.alert_b = 0;
        EXPECT_TRUE(hud_raise_alert(c.kind));
        EXPECT_EQ(r.alert_a, c.a) << c.kind;
        EXPECT_EQ(r.alert_b, c.b) << c.kind;
    }
    EXPECT_FALSE(hud_raise_alert(14));
    EXPECT_FALSE(hud_raise_alert(-1));
    // Captured points: own team bit 15, the other 16.
    r.alert_a = 0;
    hud_notify_point_captured(0);
    hud_notify_point_captured(1);
    hud_notify_point_captured(7);
    EXPECT_EQ(r.alert_a, (1u << 15) | (1u << 16));
    EXPECT_EQ(r.captured[0], 1);
}

TEST_F(HudRequest, ClockGaugesWinnerAndStick) {
    w.start_ms = 1000;
    w.end_ms = 61000;
    w.now_ms = 31000;
    EXPECT_FLOAT_EQ(hud_get_time_ratio(), 0.5f);
    w.now_ms = 500;
    EXPECT_FLOAT_EQ(hud_get_time_ratio(), 0.0f);
    w.end_ms = w.start_ms;
    EXPECT_FLOAT_EQ(hud_get_time_ratio(), 0.0f);
    w.team_gauge[1] = HudTeamGauge{0.25f, 40};
    EXPECT_FLOAT_EQ(hud_get_team_gauge(1), 0.25f);
    EXPECT_EQ(hud_get_team_points(1), 40);
    EXPECT_EQ(hud_get_team_points(2), 0);
    w.winner_team = 1;
    EXPECT_EQ(hud_get_winner_team(), -1);
    w.flags |= HUD_BATTLE_OVER;
    EXPECT_EQ(hud_get_winner_team(), 1);
    EXPECT_TRUE(hud_time_left_exceeds(100));
    w.remain_frames = 50;
    EXPECT_FALSE(hud_time_left_exceeds(100));
    EXPECT_TRUE(w.flags & 0x10000u);
    for (auto [speed, factor] : {std::pair{255, 0.0f}, {100, 1.0f}, {0, -1.0f}, {75, 0.5f}}) {
        w.mouse_speed = speed;
        EXPECT_FLOAT_EQ(hud_get_stick_factor(), factor) << speed;
    }
    w.flags |= HUD_TUTORIAL;
    EXPECT_FLOAT_EQ(hud_get_stick_factor(), 0.0f);
    HudRequestWork& r = hud_request_work();
    uint8_t pos[8];
    int32_t value = 0;
    EXPECT_EQ(hud_get_target_position(pos, &value), -1);
    r.target.enable = 4;
    EXPECT_EQ(hud_get_target_position(pos, &value), 0);
    r.target.present = 1;
    r.target.value = 77;
    r.target.pos[7] = 9;
    EXPECT_EQ(hud_get_target_position(pos, &value), 1);
    EXPECT_EQ(value, 77);
    EXPECT_EQ(pos[7], 9);
}

TEST_F(HudRequest, CoopEventsSetStateAndAnnounce) {
    HudRequestWork& r = hud_request_work();
    // The announcements go to every player as chat: the rows of the forms sent.
    ChatWire wire;
    auto posted = [] {
        std::vector<int> v;
        for (const ChatWire::Sent& s : ChatWire::sent()) v.push_back(s.kind);
        return v;
    };
    HudBattleFacts& facts = hud_battle_facts();
    // Kind 0: two announcements, then nothing; posted even by a follower.
    game_flow().player_id = 3;  // another pilot leads
    hud_coop_event(0, 0);
    hud_coop_event(0, 0);
    hud_coop_event(0, 0);
    EXPECT_EQ(posted(), (std::vector<int>{386, 387}));
    EXPECT_EQ(r.coop_flags, 0x800u | 0x1000u);
    // Other kinds announce only from the leader.
    hud_coop_event(15, 0);
    EXPECT_EQ(posted().size(), 2u);
    EXPECT_EQ(r.coop_state, 6);
    EXPECT_EQ(r.coop_timer_2_kind, 2);
    EXPECT_EQ(r.coop_timer_2, 300);
    game_flow().player_id = 0;
    ene_data_set_context_override(true, 0, 1u << 22);  // the enemies' variant rule
    hud_coop_event(28, 0);
    EXPECT_EQ(posted().back(), 370 + 15);
    EXPECT_EQ(r.coop_timer_1, 180);
    hud_coop_event(25, 0);
    EXPECT_EQ(posted().back(), 390 + 12);
    EXPECT_EQ(r.coop_order_count, 0) << "never below 0";
    // Kind 3 in the variant; kind 4 ends the order.
    r.coop_flags |= 0x10000000u;
    hud_coop_event(3, 42);
    EXPECT_EQ(r.order_key, 42);
    EXPECT_EQ(r.coop_flags & 0x10000000u, 0u);
    EXPECT_TRUE(r.coop_flags & 0x810000u);
    EXPECT_EQ(posted().back(), 403);
    hud_coop_event(4, 0);
    EXPECT_EQ(r.order_key, 0);
    EXPECT_EQ(r.coop_state, 4);
    // Kind 11: once per order state.
    facts.order_record_valid = true;
    facts.order_state = 1;
    hud_coop_event(11, 0);
    EXPECT_EQ(r.coop_timer_6, 120);
    r.coop_timer_6 = 0;
    hud_coop_event(11, 0);
    EXPECT_EQ(r.coop_timer_6, 0);
    // Union messages only with the enemy record: the enemies' order of the event's key.
    hud_coop_event(16, 5);
    EXPECT_EQ(hud_info_panel_work().union_request, kUnionNone);
    ene_situation_reset(nullptr);
    EneEvent order;
    order.key = 5;
    order.type = ENE_EV_APPEARANCE;
    order.sub_kind = 2;
    order.state = order.request_state = 3;
    ene_event_apply(order);
    hud_coop_event(16, 4);
    EXPECT_EQ(hud_info_panel_work().union_request, kUnionNone) << "no order of key 4";
    hud_coop_event(16, 5);
    EXPECT_EQ(hud_info_panel_work().union_request, 7);
    EXPECT_EQ(hud_info_panel_work().union_record, 5);
    ene_situation_free();
    // The battle over: no announcements.
    const size_t n = posted().size();
    w.flags |= HUD_BATTLE_OVER;
    hud_coop_event(17, 0);
    EXPECT_EQ(posted().size(), n);
    EXPECT_TRUE(hud_coop_event(99, 0));
    game_flow().play_type = 0;  // not a co-operative battle
    EXPECT_FALSE(hud_coop_event(0, 0));
}

TEST_F(HudRequest, BannerKindsAndTheirRefusals) {
    struct Row {
        int kind;
        std::vector<std::string> comps;
        int cue;
    };
    const Row rows[] = {
        {0, {"base", "down", "restart_time"}, 65574},
        {1, {"juice", "base", "dead", "restart_time"}, 65573},
        {2, {"base", "start"}, -1},
        {3, {"base", "restart"}, 65578},
        {4, {"base", "recover"}, 65577},
        {5, {"lose_sp"}, 65576},
        {6, {"lose"}, 65575},
        {7, {"win_sp"}, 65581},
        {8, {"win"}, 65580},
        {9, {"scr_comp"}, 66972},
        {10, {"scr_exce"}, 66974},
        {11, {"scr_cool"}, 66973},
        {12, {"scr_fin"}, 66975},
    };
    for (const Row& r : rows) {
        std::vector<std::string> comps;
        for (int i = 0; hud_banner_comp(r.kind, i); ++i) comps.push_back(hud_banner_comp(r.kind, i));
        EXPECT_EQ(comps, r.comps) << r.kind;
        EXPECT_EQ(hud_banner_cue(r.kind), r.cue) << r.kind;
    }
    hud_banner_create(&w);
    HudBannerWork& b = hud_banner_work();
    // While the boss intro hides the HUD only a forced banner shows.
    hud_banner_set_boss_intro(true);
    EXPECT_EQ(hud_show_banner(6, false), 0);
    EXPECT_EQ(b.state, 0);
    EXPECT_EQ(hud_show_banner(6, true), 1);
    EXPECT_EQ(b.kind, 6);
    hud_banner_set_boss_intro(false);
    // Kind -1 and unknown kinds leave the banner alone.
    EXPECT_EQ(hud_show_banner(-1, false), 0);
    EXPECT_EQ(hud_show_banner(13, false), 0);
    EXPECT_EQ(b.kind, 6);
    // The start banner starts its countdown and cue at once; the latest request wins.
    EXPECT_EQ(hud_show_banner(2, false), 1);
    EXPECT_EQ(b.start_countdown, 240);
    ASSERT_FALSE(g_cues.empty());
    EXPECT_EQ(g_cues.back(), (std::pair<int32_t, uint32_t>{65579, 2}));
    EXPECT_EQ(hud_show_banner(0, false), 1);
    EXPECT_EQ(b.restart_frames, 600);
    hud_banner_update(&w);
    EXPECT_EQ(g_cues.back().first, 65574);
    // Without its layouts nothing plays: the banner goes idle.
    hud_banner_update(&w);
    EXPECT_EQ(b.state, 0);
    EXPECT_EQ(b.kind, -1);
}

TEST_F(HudRequest, WarningPulseOnTimeMarksAndGaugeLevels) {
    hud_warning_pulse_init();
    HudBannerWork& b = hud_banner_work();
    int pulses = 0;  // updates that left a pulse for the screen filter
    auto step = [&] {
        hud_warning_pulse_update(&w);
        pulses += b.strength > 0.00001f;
    };
    w.team_gauge[0].gauge = 1.0f;
    w.remain_frames = 3700;  // 61.7 s: no mark
    step();
    EXPECT_EQ(b.time_mark, 13);
    EXPECT_EQ(pulses, 0) << "the first reading is no change";
    w.remain_frames = 3659;  // below 61 s: mark 12
    step();
    EXPECT_EQ(b.time_mark, 12);
    EXPECT_EQ(pulses, 0) << "sin(pi) at the pulse's start";
    for (int i = 0; i < 30; ++i) step();
    EXPECT_NEAR(b.strength, 1.0f, 1e-3) << "half way";
    EXPECT_EQ(pulses, 30);
    for (int i = 0; i < 40; ++i) step();
    EXPECT_EQ(pulses, 59) << "the pulse has run out after a second";
    const int quiet = pulses;
    w.team_gauge[0].gauge = 0.5f;  // level 1
    step();
    step();
    EXPECT_EQ(b.gauge_level[0], 1);
    EXPECT_EQ(pulses, quiet + 1);
    // After the battle the ramp rises to 3 over 4 seconds.
    w.flags |= HUD_BATTLE_OVER;
    for (int i = 0; i < 300; ++i) step();
    EXPECT_NEAR(b.strength, 3.0f, 1e-3);
}

// The pulse reaches the screen as the scene's blur effect, and only while no stronger
// screen effect wants the screen.
TEST_F(HudRequest, WarningPulseBlursTheScreenUnlessAStrongerEffectHoldsIt) {
    hud_warning_pulse_init();
    scrfx_reset();
    const HudBannerWork& b = hud_banner_work();
    w.team_gauge[0].gauge = 1.0f;
    w.remain_frames = 3700;
    auto frame = [&] {
        hud_warning_pulse_update(&w);
        scrfx_update();
    };
    frame();
    EXPECT_EQ(scrfx_current_kind(), 0) << "no pulse, no effect";
    w.remain_frames = 3659;  // mark 12: a pulse starts
    for (int i = 0; i < 12; ++i) frame();
    ASSERT_GT(b.strength, 0.1f);
    EXPECT_EQ(scrfx_current_kind(), 1);
    EXPECT_NEAR(scrfx_level(), 1.0f - b.strength, 1e-5f) << "the blur follows the pulse's strength";
    // A bullet's impact (a stronger effect) takes the screen; the pulse does not replace it.
    scrfx_request(10);
    frame();
    EXPECT_EQ(scrfx_current_kind(), 10);
    scrfx_reset();
}

TEST_F(HudRequest, SoloQuitDialog) {
    HudBannerWork& b = open_solo_quit(3, 1000);
    ASSERT_TRUE(b.solo_enabled);
    ASSERT_NE(b.solo_region, nullptr);
    auto tap = [&] { tap_solo_quit(b); };
    tap();
    for (int i = 0; i < 59; ++i) hud_solo_quit_update(&w);
    EXPECT_FALSE(hud_solo_quit_button_shown()) << "no button in the first minute";
    hud_solo_quit_update(&w);
    EXPECT_TRUE(hud_solo_quit_button_shown());
    hud_solo_quit_update(&w);
    PopupWindow* pw = hud_solo_quit_popup();
    ASSERT_NE(pw, nullptr);
    EXPECT_EQ(pw->style, 8);
    EXPECT_EQ(pw->options, 0x1206u);
    EXPECT_EQ(pw->priority, 24.0f);
    EXPECT_STREQ(pw->text, "演習バトルを終了しますか？\n報酬は獲得できません。\nまた、クラスB5未満限定のクラス評価も行いません。");
    // "No" goes back to the button once the window has closed.
    pw->result = POPUP_ANSWER_NO;
    hud_solo_quit_update(&w);
    EXPECT_EQ(b.solo_state, 4);
    pw->state = 4;
    hud_solo_quit_update(&w);
    EXPECT_EQ(b.solo_state, 1);
    EXPECT_EQ(hud_solo_quit_popup(), nullptr) << "the closed window is let go, not left in front";
    // "Yes": play type 3 asks the game server to end, once.
    tap();
    hud_solo_quit_update(&w);
    pw = hud_solo_quit_popup();
    ASSERT_NE(pw, nullptr);
    pw->result = POPUP_ANSWER_YES;
    hud_solo_quit_update(&w);
    EXPECT_EQ(b.solo_state, 3);
    pw->state = 4;
    hud_solo_quit_update(&w);
    hud_solo_quit_update(&w);
    EXPECT_EQ(g.server_requests, std::vector<int>{2});
    EXPECT_TRUE(game_flow().flags & cflag::BATTLE_QUIT);
    EXPECT_FALSE(game_flow().flags & cflag::BATTLE_END);
    hud_solo_quit_exit(&w);
    EXPECT_EQ(b.solo_region, nullptr);
}

// The quit dialog does not outlast the battle: once it is over (or while the boss intro
// hides the HUD) an open dialog answers no, and a touch on the button opens none.
TEST_F(HudRequest, SoloQuitDialogClosesWhenTheHudIsHidden) {
    HudBannerWork& b = open_solo_quit(3, 60000);
    auto tap = [&] { tap_solo_quit(b); };
    hud_solo_quit_update(&w);  // a minute: the button
    tap();
    hud_solo_quit_update(&w);
    PopupWindow* pw = hud_solo_quit_popup();
    ASSERT_NE(pw, nullptr);
    ASSERT_EQ(b.solo_state, 2);
    w.flags |= HUD_BATTLE_OVER;
    hud_solo_quit_update(&w);
    EXPECT_EQ(b.solo_state, 4);
    EXPECT_EQ(pw->selected, 1) << "the cursor on no";
    EXPECT_EQ(b.solo_hidden, 1);
    pw->state = 4;
    hud_solo_quit_update(&w);
    ASSERT_EQ(b.solo_state, 1);
    tap();
    hud_solo_quit_update(&w);
    EXPECT_EQ(b.solo_state, 1) << "no dialog after the battle";
    w.flags &= ~uint32_t(HUD_BATTLE_OVER);
    hud_banner_set_boss_intro(true);
    tap();
    hud_solo_quit_update(&w);
    EXPECT_EQ(b.solo_state, 1) << "none while the boss intro hides the HUD";
    hud_banner_set_boss_intro(false);
    tap();
    hud_solo_quit_update(&w);
    EXPECT_EQ(b.solo_state, 2);
    hud_solo_quit_exit(&w);
}

// Outside play type 3 a "yes" asks the game flow to end the battle, marked as a quit.
TEST_F(HudRequest, SoloQuitElsewhereRequestsTheBattleEnd) {
    HudBannerWork& b = open_solo_quit(4, 60000);
    hud_solo_quit_update(&w);  // a minute: the button
    tap_solo_quit(b);
    hud_solo_quit_update(&w);
    PopupWindow* pw = hud_solo_quit_popup();
    ASSERT_NE(pw, nullptr);
    pw->result = POPUP_ANSWER_YES;
    hud_solo_quit_update(&w);
    pw->state = 4;
    hud_solo_quit_update(&w);
    EXPECT_TRUE(g.server_requests.empty());
    EXPECT_TRUE(game_flow().flags & cflag::BATTLE_END);
    EXPECT_FALSE(game_flow().flags & cflag::BATTLE_END_ARG);
    hud_solo_quit_exit(&w);
}

TEST_F(HudRequest, DisconnectionDialogOncePerDay) {
    hud_disconnect_init(&w);
    HudBannerWork& b = hud_banner_work();
    // A national battle (play type 1) whose pilot already spent the daily end: bit 4 of the
    // stats block's first byte.
    game_flow().play_type = 1;
    PlayerStats st;
    st.b[0] = 0x10;
    pdata_set_stats(st);
    g.lost = true;
    for (int i = 0; i < 5; ++i) hud_disconnect_update(&w);
    EXPECT_EQ(hud_disconnect_popup(), nullptr) << "the daily end is spent";
    pdata_set_stats(PlayerStats{});
    w.remain_frames = seconds_to_frames(14);
    hud_disconnect_update(&w);
    EXPECT_EQ(hud_disconnect_popup(), nullptr) << "too close to the end";
    w.remain_frames = seconds_to_frames(15);
    hud_disconnect_update(&w);
    PopupWindow* pw = hud_disconnect_popup();
    ASSERT_NE(pw, nullptr);
    EXPECT_EQ(pw->options, 0x1101u);
    hud_disconnect_update(&w);
    EXPECT_EQ(b.disc_state, 3);
    hud_disconnect_update(&w);
    EXPECT_FALSE(game_flow().flags & cflag::BATTLE_END) << "waits for the window to close";
    pw->state = 4;
    hud_disconnect_update(&w);
    EXPECT_TRUE(game_flow().flags & cflag::BATTLE_END);
    EXPECT_TRUE(game_flow().flags & cflag::BATTLE_END_ARG) << "marked as ended by the disconnection";
    EXPECT_EQ(b.disc_state, 4);
}

TEST_F(HudRequest, InvasionCountersSlideIntoPlaceAndLeaveWhenTimeRunsOut) {
    game_flow().play_type = 7;
    hud_info_panel_init(&w);
    HudInfoPanelWork& p = hud_info_panel_work();
    std::vector<HudInvasion> invasions = {{0x100041, 30000}};
    hud_info_set_invasions(invasions.data(), int(invasions.size()));
    frame_clock_step();
    hud_info_panel_update(&w);
    ASSERT_TRUE(p.invasions[0].used);
    EXPECT_FLOAT_EQ(p.invasions[0].y, -35.0f + 3.5f);
    for (int i = 0; i < 20; ++i) hud_info_panel_update(&w);
    EXPECT_FLOAT_EQ(p.invasions[0].y, 0.0f) << "the first stops at 0";
    invasions.push_back({0x100042, 20000});
    hud_info_set_invasions(invasions.data(), int(invasions.size()));
    hud_info_panel_update(&w);
    ASSERT_TRUE(p.invasions[1].used);
    EXPECT_FLOAT_EQ(p.invasions[1].y, 70.0f - 3.5f) << "starts 70 below, moves up";
    for (int i = 0; i < 20; ++i) hud_info_panel_update(&w);
    EXPECT_FLOAT_EQ(p.invasions[1].y, 35.0f);
    EXPECT_EQ(p.invasions[1].remaining_ms, 20000);
    // The first point's time runs out: it plays out and leaves.
    invasions = {{0x100042, 10000}};
    hud_info_set_invasions(invasions.data(), int(invasions.size()));
    hud_info_panel_update(&w);
    hud_info_panel_update(&w);
    EXPECT_FALSE(p.invasions[0].used);
    EXPECT_TRUE(p.invasions[1].used);
    hud_info_set_invasions(nullptr, 0);
}

// The order the enemies run is the co-op panel's: its information composition by its kind
// with the enemies left and the time to its end, gone when the order ends; a finished order's
// union message shows its point, its success check and its reward.
TEST_F(HudRequest, TheEnemiesOrderIsTheCoopPanelsOrder) {
    game_flow().play_type = 7;
    hud_info_panel_init(&w);
    HudInfoPanelWork& p = hud_info_panel_work();
    ene_situation_reset(nullptr);
    ene_situation_set_now(20000);
    EneEvent e;
    e.key = 9;
    e.type = ENE_EV_APPEARANCE;
    e.sub_kind = 4;
    e.state = e.request_state = 2;
    e.start = e.finish = 10000;
    e.duration = 45;
    e.control_point = 2;
    e.object_total = 4;
    ene_event_apply(e);
    ene_obj_list_init();
    for (int i = 1; i <= 4; ++i) {
        EneObj o;
        o.id = EnemyId(0xB0000000u | 9u << 23 | uint32_t(i) << 15 | 5u);
        o.state = i == 4 ? 5 : 2;
        ene_obj_list()->objs.push_back(o);
    }
    ene_push_hud_orders();
    frame_clock_step();
    hud_info_panel_update(&w);
    EXPECT_EQ(p.order_kind, 4);
    EXPECT_EQ(p.order.enemies_left, 3);
    EXPECT_EQ(p.order.remaining_ms, 35000) << "45 s from 10 s, at 20 s";
    // It ends: the order information plays out.
    e.state = 3;
    e.flags = ENE_EVF_SUCCESS | ENE_EVF_CHECKED;
    e.result[0] = 120;  // EXP
    e.result[1] = 2;    // union cubes
    ene_event_apply(e);
    ene_find_event(9)->request_state = 3;
    ene_push_hud_orders();
    hud_info_panel_update(&w);
    EXPECT_EQ(p.order_kind, 0);
    // Its union message follows the order record of its key.
    ASSERT_TRUE(hud_set_union_message(&w, 13, 9));
    EXPECT_EQ(p.union_record, 9);
    EXPECT_FALSE(hud_set_union_message(&w, 13, 8)) << "no order of key 8";
    ene_obj_list_term();
    ene_situation_free();
}

// A union message or an invasion counter names its point by the control point's own name
// and letter; a core (no letter) and a point outside the field show nothing.
TEST(HudInfoTexts, PointNameAndLetterComeFromTheControlPoint) {
    test_points_open({{Vec3{0, 0, 0}, 0}, {Vec3{0, 0, 90}, 1, true}, {Vec3{0, 0, 180}, -1}});
    const struct {
        int point;
        const char* name;
        const char* letter;
    } cases[] = {
        {0, "プラントA", "A"}, {2, "プラントB", "B"}, {1, nullptr, nullptr}, {3, nullptr, nullptr}, {-1, nullptr, nullptr},
    };
    for (const auto& c : cases) {
        const char* name = hud_info_point_name(c.point);
        const char* letter = hud_info_point_letter(c.point);
        EXPECT_STREQ(name ? name : "(none)", c.name ? c.name : "(none)") << c.point;
        EXPECT_STREQ(letter ? letter : "(none)", c.letter ? c.letter : "(none)") << c.point;
        SprDraw s{};
        spr_draw_init(&s);
        EXPECT_EQ(hud_info_draw_point_name(&s, uintptr_t(c.point)), c.name != nullptr) << c.point;
        EXPECT_EQ(hud_info_draw_point_letter(&s, uintptr_t(c.point)), c.letter != nullptr) << c.point;
    }
    spr_queue_clear();
    test_points_close();
}

TEST(HudInfoTexts, RewardText) {
    struct Case {
        uint32_t packed;
        const char* text;
    };
    const Case cases[] = {
        {50, "報酬+50EXP"},
        {3u << 16, "報酬ユニオンキューブ×3"},
        {(2u << 16) | 40u, "報酬+40EXP ユニオンキューブ×2"},
        {0, ""},
    };
    for (const Case& c : cases) {
        char out[96];
        EXPECT_EQ(hud_info_reward_text(c.packed, out, sizeof out), c.text[0] != 0);
        EXPECT_STREQ(out, c.text);
    }
    EXPECT_STREQ(hud_info_union_comp(7, 1), "order_info04");
    EXPECT_EQ(hud_info_union_comp(8, 1), nullptr);
    EXPECT_EQ(hud_info_union_comp(18, 0), nullptr);
    EXPECT_EQ(hud_info_announce_comp(3), nullptr);
    EXPECT_STREQ(hud_info_announce_comp(27), "e_core_5");
}

TEST(HudCounters, PlansByKindAndValue) {
    struct Case {
        HudCounterKind kind;
        uintptr_t value;
        bool draws;
        const char* format;
        int shown;
        uint32_t digits;
    };
    const Case cases[] = {
        {HUD_COUNTER_RESTART, 120, true, "%d", 99, 0x20CB3},
        {HUD_COUNTER_RESTART, uintptr_t(uint32_t(-3)), true, "%d", 0, 0x20CB3},
        {HUD_COUNTER_EXTENSION, 0x10005, true, "\x02:%d", 5, 0x2068B},
        {HUD_COUNTER_EXTENSION, 0xFFFB, true, "\x02:%d", -5, 0x20680},
        {HUD_COUNTER_HAPPENING, (7u << 16) | 1u, true, "%02d", 7, 0x2060C},
        {HUD_COUNTER_HAPPENING, (12u << 16) | 0u, true, "%3d", 12, 0x2060C},
        {HUD_COUNTER_HAPPENING, (7u << 16) | 2u, false, "", 0, 0},
        {HUD_COUNTER_PORT_OFF, 1234, true, "\x02%d", 999, 0x204D7},
        {HUD_COUNTER_PORT_ON, 12, true, "\x02%d", 12, 0x204E2},
    };
    for (const Case& c : cases) {
        HudCounterPlan p{};
        ASSERT_EQ(hud_counter_plan(c.kind, c.value, &p), c.draws) << c.kind << " " << c.value;
        if (!c.draws) continue;
        EXPECT_STREQ(p.format, c.format);
        EXPECT_EQ(p.value, c.shown);
        EXPECT_EQ(p.digits, c.digits);
    }
    EXPECT_EQ(hud_happening_icon_sprite(1), 132632u);
    EXPECT_EQ(hud_happening_icon_sprite(5), 132592u);
    EXPECT_EQ(hud_happening_icon_sprite(6), 0u);
    EXPECT_FALSE(hud_draw_happening_icon(nullptr, 1));
}

}  // namespace

#include "hud/cmd_balloon.h"

// The request forwarded from the rest of the game opens the HUD's target command menu.
TEST_F(HudRequest, TargetMenuRequestReachesTheCommandMenu) {
    hud_menu_state() = HudMenuState{};
    hud_forward_target_menu_request(2, 5, 120.0f, 80.0f);
    const HudMenuState& m = hud_menu_state();
    EXPECT_EQ(m.state, 1);
    EXPECT_EQ(m.kind, 2);
    EXPECT_EQ(m.target, 5);
    EXPECT_FLOAT_EQ(m.x, 120.0f);
    EXPECT_FLOAT_EQ(m.y, 80.0f);
    hud_menu_state() = HudMenuState{};
}
