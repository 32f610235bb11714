// The battle HUD task: the record, its life cycle, the panels' order and its own drawing
// (the sortie countdown, the start text, the entry-wait and end layouts).
#include "base/task_open.h"
#include "core/gamerule.h"
#include "hud/battle_hud.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "base/task.h"
#include "card/card_services.h"
#include "card/pdata.h"
#include "core/gameflow.h"
#include "core/modes.h"
#include "gamenet/net_session.h"
#include "hud/banner.h"
#include "hud/battle_clock.h"
#include "hud/chat_limits.h"
#include "hud/announce.h"
#include "hud/bgm.h"
#include "hud/campaign.h"
#include "hud/cmd_balloon.h"
#include "hud/console.h"
#include "hud/feed.h"
#include "hud/feed_display.h"
#include "core/frame_clock.h"
#include "hud/gauge_panel.h"
#include "hud/hud_request.h"
#include "hud/info_panel.h"
#include "hud/quick_msg.h"
#include "hud/radio.h"
#include "hud/tabs.h"
#include "hud/tgif.h"
#include "hud/team_info.h"
#include "hud/wave_rank.h"
#include "hud/hud_battle_facts.h"
#include "hud/hud_imports.h"
#include "player/player.h"
#include "player/player_work.h"
#include "ui2d/txt.h"
#include "ui2d/aet_obj.h"

namespace {
// Runs the battle HUD as a task whose four callbacks work on this one static record. Init puts the
// record into its starting state, loads the pilot's settings and builds the panels; update reads
// the battle clock, steps the phase machine and the clocks that depend on it, and then the panels,
// which thus see this update's values. Draw shows the start texts, the entry-wait or end layout
// and the panels on top; exit stores the settings and releases the objects. Several flags are
// requests for one update, cleared after the panels have read them.
BattleHudWork g_work;
// The panels' orders.
constexpr HudPanelId kInitOrder[] = {
    HUD_PANEL_GAUGE, HUD_PANEL_CAMPAIGN, HUD_PANEL_CONSOLE, HUD_PANEL_TABS, HUD_PANEL_OPTIONS, HUD_PANEL_QUICK_MSG,
    HUD_PANEL_BALLOON, HUD_PANEL_COMMAND_MENU, HUD_PANEL_RADIO, HUD_PANEL_NOTICE_FEED, HUD_PANEL_WAVE_RANKING,
    HUD_PANEL_TEAM_INFO, HUD_PANEL_INFO, HUD_PANEL_STATUS_BANNER};
constexpr HudPanelId kUpdateOrder[] = {
    HUD_PANEL_GAUGE, HUD_PANEL_CAMPAIGN, HUD_PANEL_MILESTONES, HUD_PANEL_CONSOLE, HUD_PANEL_TABS,
    HUD_PANEL_RANKING_WINDOW, HUD_PANEL_OPTIONS, HUD_PANEL_QUICK_MSG, HUD_PANEL_BALLOON, HUD_PANEL_COMMAND_MENU,
    HUD_PANEL_RADIO, HUD_PANEL_NOTICE_FEED, HUD_PANEL_WAVE_RANKING, HUD_PANEL_TEAM_INFO, HUD_PANEL_INFO,
    HUD_PANEL_STATUS_BANNER};
constexpr HudPanelId kExitOrder[] = {
    HUD_PANEL_GAUGE, HUD_PANEL_CAMPAIGN, HUD_PANEL_CONSOLE, HUD_PANEL_TABS, HUD_PANEL_OPTIONS, HUD_PANEL_RADIO,
    HUD_PANEL_NOTICE_FEED, HUD_PANEL_WAVE_RANKING, HUD_PANEL_TEAM_INFO, HUD_PANEL_COMMAND_MENU, HUD_PANEL_QUICK_MSG,
    HUD_PANEL_BALLOON, HUD_PANEL_INFO, HUD_PANEL_STATUS_BANNER};
constexpr HudPanelId kDrawOrder[] = {
    HUD_PANEL_GAUGE, HUD_PANEL_CAMPAIGN, HUD_PANEL_WAVE_RANKING, HUD_PANEL_TEAM_INFO, HUD_PANEL_RADIO,
    HUD_PANEL_CONSOLE, HUD_PANEL_TABS, HUD_PANEL_OPTIONS, HUD_PANEL_QUICK_MSG, HUD_PANEL_BALLOON,
    HUD_PANEL_COMMAND_MENU, HUD_PANEL_NOTICE_FEED, HUD_PANEL_INFO};

bool tutorial(const BattleHudWork* w) { return (w->flags & HUD_TUTORIAL) != 0; }

// Both are needed: a running tutorial outside the TUTORIAL mode is treated as a normal battle.
bool in_tutorial() {
    return hud_imports().tutorial_running() && game_flow().mode == TUTORIAL;
}

// The block's bytes as used here: 0 mouse speed, 1 volume, 2 and 3 a 16-bit flag word with the low
// byte first.
uint8_t* setting_block(CustomData& c) { return c.b + kCustomSettingOffset; }

// Only switches flags on, so battle_hud_init has to clear the window, cut-in and reverse flags and
// set the default volume and mouse speed beforehand. If the custom data cannot be read, those
// defaults stay.
void load_settings(BattleHudWork* w) {
    CustomData c;
    if (!pdata_get_custom(c)) return;
    uint8_t* s = setting_block(c);
    const uint16_t flag = uint16_t(s[2] | (s[3] << 8));
    if (flag & 0x02) w->flags |= HUD_BATTLE_WINDOW;
    if (flag & 0x04) w->flags |= HUD_CHAT_WINDOW;
    if (flag & 0x20) w->flags |= HUD_CUT_IN;
    if (flag & 0x10) w->flags |= HUD_INFO;
    if (flag & 0x01) w->flags |= HUD_REVERSE;
    // 255 marks a value that was never stored, and the default is kept.
    if (s[1] != 255) w->volume = s[1];
    if (s[0] != 255) w->mouse_speed = s[0];
    // A stored 0 becomes 1 and 90 becomes 70; the corrected speed goes back into the block, so the
    // stored value is in range as well.
    w->mouse_speed = std::clamp(w->mouse_speed, 1, 70);
    s[0] = uint8_t(w->mouse_speed);
    pdata_set_custom(c);
}

void save_settings(BattleHudWork* w) {
    CustomData c;
    if (!pdata_get_custom(c)) return;
    // The block is read afresh and changed in place, so the fields not written here keep what is
    // stored.
    uint8_t* s = setting_block(c);
    uint16_t flag = uint16_t(s[2] | (s[3] << 8));
    // In a solo battle a stored bit 3 survives even when the quick message mode is not 1; in the
    // other kinds the present mode alone decides it.
    const bool keep3 = w->rule.battle_kind == kBattleKindSolo && (flag & 0x08);
    // The bits in this mask are rebuilt from the HUD's state below; the rest of the word is
    // carried over.
    flag &= uint16_t(~(0x02 | 0x04 | 0x08 | 0x20));
    if (w->flags & HUD_BATTLE_WINDOW) flag |= 0x02;
    if (w->flags & HUD_CHAT_WINDOW) flag |= 0x04;
    if (w->flags & HUD_CUT_IN) flag |= 0x20;
    if (w->flags & HUD_INFO) flag |= 0x10;
    if (w->quick_msg.mode == 1 || keep3) flag |= 0x08;
    s[2] = uint8_t(flag & 0xFF);
    s[3] = uint8_t(flag >> 8);
    s[1] = uint8_t(std::clamp(w->volume, 0, 255));
    pdata_set_custom(c);
}

// Chooses the entry-wait composition and ties its text nodes to hud_entry_count_draw. The number
// beside each node name is handed to that callback, which picks the count and the style by it.
void setup_wait_layout(BattleHudWork* w) {
    AetObj** slot = &w->wait_obj;
    struct Node {
        const char* name;
        int kind;
    };
    const char* comp = "wait_entry";
    Node nodes[2] = {{"entry_DM", 0}, {nullptr, 0}};
    if (game_flow().play_type == 7 || w->rule.battle_kind == kBattleKindCoop) {
        comp = "uni_wait_entry";
        nodes[0] = {"entry_DM", 4};
    } else if (is_event_play()) {
        // The top digit of a 16-bit event code selects the two-sided layout: 0x1003 shifted by 12
        // gives 1. It has one count for each team, the other layouts a single total.
        if (game_flow().play_type == 6 && (event_play_code() >> 12) == 1) {
            comp = "ev2_wait_entry";
            nodes[0] = {"entry_vova_DM", 2};
            nodes[1] = {"entry_ziv_DM", 3};
        } else {
            comp = "ev1_wait_entry";
            nodes[0] = {"entry_ev_DM", 1};
        }
    }
    // Without the composition there are no nodes to tie, so the callbacks and the loop flag are
    // skipped.
    if (!aet_obj_setup_comp(kEntryWaitLayout, 0, slot, comp, 20.0f)) return;
    for (const Node& n : nodes)
        if (n.name) aet_node_set_callback(n.name, slot, hud_entry_count_draw, uintptr_t(n.kind));
    (*slot)->flags |= AET_OBJ_LOOP;
}

// The sortie countdown and the start text.
void draw_start_texts(BattleHudWork* w) {
    // The signed difference turns negative after the start, and the line below then shows 0. Whole
    // seconds are cut, so 4999 ms reads as 4.
    const int32_t to_start = int32_t(w->start_ms - w->now_ms);
    const int seconds_to_start = to_start >= 0 ? to_start / 1000 : 0;
    const int wait = int(float(w->sortie_wait_frames) / kFrameRate);
    if (w->flags & HUD_SORTIE_SHOWN) {
        txt_select_layer(11);
        txt_set_shadow(1, 0xFF000000u);
        txt_set_size(18, 18);
        txt_locate(418, 38);
        if (w->flags & HUD_SORTIE_LATE) {
            txt_set_color(0xFFFFFF00u);
            txt_print("出撃準備中\33A19\35あと\33A42\35秒");
        } else {
            txt_set_color(0xFFFFFFFFu);
            txt_print("作戦開始まであと\33A42\35秒");
        }
        txt_set_size(24, 24);
        txt_locate(590, 32);
        // The number is printed apart from the sentence, in a larger size and at its own place, so
        // a change of the wording must keep the gap. The longer wait is shown: 3 s to the start
        // and 8 s of sortie wait give 8.
        txt_printf("\2%d", std::max(seconds_to_start, wait));
    }
}

// While the sortie screen is up the pilot's robot is out of the field: the HUD's fade level
// goes to 0 (the cockpit's panels, the weapon display, the pointers and the hint window fade
// with it; the large map and the sortie countdown do not), and back to 1 once the screen
// closes. Only the changes are handed on, so a cut-scene that lowers the HUD keeps its own
// level meanwhile. The target markers (with their distance texts) fade out through the
// target-info list's one-frame suppress byte, asked again every frame the screen is up.
void hud_sortie_fade(BattleHudWork* w) {
    const bool open = game_sortie_screen_open();
    if (open) tgif_work().suppress = 1;
    if (open == (w->sortie_faded != 0)) return;
    hud_set_overlay_opacity(open ? 0.0f : 1.0f);
    w->sortie_faded = open ? 1 : 0;
}

// An id without a case does nothing. The balloon relies on that: its object is made in
// hud_panels_init.
void panel_init(HudPanelId id, BattleHudWork* w) {
    switch (id) {
    case HUD_PANEL_GAUGE: gauge_panel_init(&w->gauge_panel, w); break;
    case HUD_PANEL_CAMPAIGN: hud_campaign_init(w); break;
    case HUD_PANEL_CONSOLE: hud_console_init(w); break;
    case HUD_PANEL_TABS: hud_tabs_init(w); break;
    case HUD_PANEL_OPTIONS: hud_options_init(w); break;
    case HUD_PANEL_QUICK_MSG: hud_quick_init(w); break;
    case HUD_PANEL_COMMAND_MENU: hud_cmd_init(w); break;
    case HUD_PANEL_RADIO: radio_display_setup(w); break;
    case HUD_PANEL_NOTICE_FEED: notice_feed_setup(w); break;
    case HUD_PANEL_WAVE_RANKING: wave_rank_setup(w); break;
    case HUD_PANEL_TEAM_INFO: team_info_setup(w); break;
    case HUD_PANEL_INFO: hud_info_panel_init(w); break;
    case HUD_PANEL_STATUS_BANNER: hud_banner_create(w); break;
    default: break;
    }
}

void panel_update(HudPanelId id, BattleHudWork* w) {
    switch (id) {
    case HUD_PANEL_GAUGE: {
        // Co-operative battles count the event's time, the others the battle's.
        const GaugePanel* p = static_cast<const GaugePanel*>(w->gauge_panel);
        const bool coop = p && p->coop;
        // The conversion to an integer needs a finite value in range: a NaN or infinite time
        // becomes 0, and 99999 s times 60 still fits 32 bits. Before the gauge panel exists the
        // battle's own time is used.
        const float event = std::isfinite(w->event_remain_sec) ? std::clamp(w->event_remain_sec, 0.0f, 99999.0f) : 0.0f;
        const int32_t time = coop ? int32_t(event * 60.0f) : w->remain_frames;
        gauge_panel_update(time, &w->gauge_panel, w->flags & HUD_LIMIT_CHANGED, w->flags & HUD_GAUGE_REQ_A,
                           w->flags & HUD_GAUGE_REQ_B);
        break;
    }
    case HUD_PANEL_CAMPAIGN: hud_campaign_update(w); break;
    case HUD_PANEL_MILESTONES: hud_ffa_milestones(w); break;
    case HUD_PANEL_CONSOLE: hud_console_update(w); break;
    case HUD_PANEL_TABS: hud_tabs_update(w); break;
    case HUD_PANEL_RANKING_WINDOW: hud_rank_window_update(w); break;
    case HUD_PANEL_OPTIONS: hud_options_update(w); break;
    case HUD_PANEL_QUICK_MSG: hud_quick_update(w); break;
    case HUD_PANEL_BALLOON: comm_balloon_update(w); break;
    case HUD_PANEL_COMMAND_MENU: target_menu_update(w); break;
    case HUD_PANEL_RADIO: radio_display_update(w); break;
    case HUD_PANEL_NOTICE_FEED: notice_feed_update(w); break;
    case HUD_PANEL_WAVE_RANKING: wave_rank_update(w); break;
    case HUD_PANEL_TEAM_INFO: team_info_update(w); break;
    case HUD_PANEL_INFO: hud_info_panel_update(w); break;
    case HUD_PANEL_STATUS_BANNER: hud_banner_update(w); break;
    default: break;
    }
}

// Undoes panel_init; the balloon has no case here, as hud_panels_exit releases its object.
void panel_exit(HudPanelId id, BattleHudWork* w) {
    switch (id) {
    case HUD_PANEL_GAUGE: gauge_panel_release(&w->gauge_panel); break;
    case HUD_PANEL_CAMPAIGN: hud_campaign_exit(w); break;
    case HUD_PANEL_CONSOLE: hud_console_exit(w); break;
    case HUD_PANEL_TABS: hud_tabs_exit(w); break;
    case HUD_PANEL_OPTIONS: hud_options_exit(w); break;
    case HUD_PANEL_QUICK_MSG: hud_quick_exit(w); break;
    case HUD_PANEL_COMMAND_MENU: hud_cmd_exit(w); break;
    case HUD_PANEL_RADIO: radio_display_release(w); break;
    case HUD_PANEL_NOTICE_FEED: notice_feed_release(w); break;
    case HUD_PANEL_WAVE_RANKING: wave_rank_release(w); break;
    case HUD_PANEL_TEAM_INFO: team_info_release(w); break;
    case HUD_PANEL_INFO: hud_info_panel_exit(w); break;
    case HUD_PANEL_STATUS_BANNER: hud_banner_exit(w); break;
    default: break;
    }
}

void panel_draw(HudPanelId id, BattleHudWork* w) {
    switch (id) {
    case HUD_PANEL_GAUGE: gauge_panel_draw(w->gauge_panel); break;
    case HUD_PANEL_CAMPAIGN: hud_campaign_draw(w); break;
    case HUD_PANEL_CONSOLE: hud_console_draw(w); break;
    case HUD_PANEL_TABS: hud_tabs_draw(w); break;
    case HUD_PANEL_OPTIONS: hud_options_draw(w); break;
    case HUD_PANEL_QUICK_MSG: hud_quick_draw(w); break;
    case HUD_PANEL_COMMAND_MENU: hud_cmd_draw(w); break;
    case HUD_PANEL_RADIO: radio_display_draw(w); break;
    case HUD_PANEL_NOTICE_FEED: notice_feed_draw(w); break;
    case HUD_PANEL_WAVE_RANKING: wave_rank_draw(w); break;
    case HUD_PANEL_TEAM_INFO: team_info_draw(w); break;
    case HUD_PANEL_INFO: hud_info_panel_draw(w); break;
    default: break;
    }
}
}  // namespace

// Gives other code the same static record that battle_hud_open hands to a task without work of its
// own.
BattleHudWork& battle_hud_work() { return g_work; }

void hud_panels_init(BattleHudWork* w) {
    for (HudPanelId id : kInitOrder) {
        if (id == HUD_PANEL_BALLOON) {
            // The communication balloon's area: cleared, its object made, drawn and advanced.
            aet_obj_release(&w->popup_area.slot.obj);
            // The old object has to be released before this, since the assignment drops the
            // pointer to it.
            w->popup_area = HudPopupArea{};
            w->popup_area.slot.obj = aet_obj_create();
            // Bit 0 is the one hud_panels_draw tests before it draws the area.
            w->popup_area.slot.flags = 3;
        }
        panel_init(id, w);
    }
}

void hud_panels_update(BattleHudWork* w) {
    // frame_count rises at the end of an update, so the first two updates after init do not set
    // the flag and the third does. This gives the panels time to be updated before they are first
    // drawn.
    if (w->frame_count > 1) w->flags |= HUD_DRAWN;
    for (HudPanelId id : kUpdateOrder)
        panel_update(id, w);
    // Cleared after the gauge panel has received them, so a request acts once.
    w->flags &= ~(HUD_GAUGE_REQ_A | HUD_GAUGE_REQ_B);
}

void hud_panels_exit(BattleHudWork* w) {
    for (HudPanelId id : kExitOrder) {
        panel_exit(id, w);
        if (id == HUD_PANEL_BALLOON) aet_obj_release(&w->popup_area.slot.obj);
    }
}

void hud_panels_draw(BattleHudWork* w) {
    if (!(w->flags & HUD_DRAWN)) return;
    for (HudPanelId id : kDrawOrder) {
        const AetSlot& area = w->popup_area.slot;
        // The area is drawn just before the balloon's turn, under the panels that follow, and only
        // while its first word is set.
        if (id == HUD_PANEL_BALLOON && w->popup_area.words[0] && (area.flags & 1) && area.obj) aet_obj_draw(area.obj);
        panel_draw(id, w);
    }
    // These lie above the ordered panels but below the banner.
    for (AetObj* o : w->top_objs)
        if (o) aet_obj_draw(o);
    // Last, over everything: the status banner's objects and the quit button.
    hud_banner_draw(w);
}

// Returns null when the task cannot be opened. Work already present on the task is kept; otherwise
// the callbacks get the static record.
TaskInfo* battle_hud_open() {
    TaskInfo* t = open_task_with(0, kBattleHudTaskId, kBattleHudTaskId, 5,
                                 {battle_hud_init, battle_hud_update, battle_hud_exit, battle_hud_draw});
    if (!t) return nullptr;
    if (!t->work) t->work = &g_work;
    t->flags |= TASK_HOLDABLE;
    return t;
}

void battle_hud_init(void* p) {
    auto* w = static_cast<BattleHudWork*>(p);
    // The record outlives a battle, so these bits could still be set from the one before. Flags
    // not named here or set below carry over.
    const uint32_t cleared = (1u << 1) | (1u << 2) | HUD_BATTLE_OVER | HUD_LOSER_EMPTIED | HUD_SORTIE_LATE |
                             HUD_BATTLE_WINDOW | HUD_CHAT_WINDOW | HUD_CUT_IN | HUD_REVERSE;
    w->flags = (w->flags & ~cleared) | HUD_ONE_FRAME | HUD_INIT_DONE | HUD_NOT_TUTORIAL;
    w->phase = PHASE_PREPARING;
    w->end_step = 0;
    // The two flags are kept as opposites, and the tutorial test further down depends on them
    // being settled here.
    if (in_tutorial()) {
        w->flags |= HUD_TUTORIAL;
        w->flags &= ~HUD_NOT_TUTORIAL;
    } else {
        w->flags &= ~HUD_TUTORIAL;
    }
    // Set before load_settings, which replaces them only with values that were stored.
    w->volume = 30;
    w->mouse_speed = 50;
    w->mouse_speed_repeat[0] = 0;
    w->mouse_speed_repeat[1] = w->mouse_speed_repeat[2] = int32_t(kFrameRate * 0.5f);
    // A tutorial neither loads nor saves settings, so its defaults never overwrite the pilot's.
    if (!tutorial(w)) load_settings(w);
    w->stage_id = game_flow().stage_id;
    w->bgm_state = 0;
    w->bgm_id = w->bgm_late_id = -1;
    w->item_bgm_frames = 0;
    w->winner_team = -1;
    w->coop_clock_state = w->coop_clock_frames = 0;
    // An object left in the record is used again rather than replaced, which would lose it.
    if (!w->end_obj) w->end_obj = aet_obj_create();
    if (!w->wait_obj) w->wait_obj = aet_obj_create();
    setup_wait_layout(w);
    w->sortie_wait_frames = w->end_hold_frames = w->end_hold_ms = w->frame_count = 0;
    w->sortie_faded = 0;
    // One second in frames, during which hud_check_battle_end refuses to end the battle.
    w->start_guard_frames = int32_t(kFrameRate);
    w->result_resend_frames = 0;
    // Read here so that the first update measures its step from init and not from the last
    // battle's clock.
    w->now_ms = hud_battle_clock_ms();
    w->step_ms = 0;
    // Stands in until the phase machine has the rule's times; a value of 0 would look like time
    // up.
    w->time_limit_frames = w->remain_frames = w->prev_remain_frames = seconds_to_frames(600.0f);
    w->time_extension_sec = 0;
    w->elapsed_frames = w->prev_elapsed_frames = 0;
    // Full gauges and no points come first, and the resume block further down may replace them; in
    // the other order a resumed battle would start anew.
    for (HudTeamGauge& g : w->team_gauge) g = HudTeamGauge{1.0f, 0};
    get_game_rule(&w->rule);
    net_set_fallback_allowed(true);
    hud_take_resume(w);
    std::memset(w->announce, 0, sizeof w->announce);
    std::memset(w->event_flags, 0, sizeof w->event_flags);
    w->announce[0] = w->announce[1] = seconds_to_frames(10.0f);
    hud_request_reset();
    // Comes after the settings, the rule and the gauges, because the panels receive the record and
    // may read them while being set up.
    hud_panels_init(w);
    hud_announce_init(w);
    hud_solo_quit_init(w);
    hud_disconnect_init(w);
    hud_warning_pulse_init();
}

// The order carries meaning: times first, then the phase machine, then the clocks and notices that
// follow it, the panels after those, and the clearing of one-update requests at the end.
void battle_hud_update(void* p) {
    auto* w = static_cast<BattleHudWork*>(p);
    const int old_phase = w->phase;
    const uint32_t now = hud_battle_clock_ms();
    const uint32_t prev = w->now_ms;
    // Cleared before the phase machine may set it, so the gauge panel sees a change of the limit
    // in that one update.
    w->flags &= ~HUD_LIMIT_CHANGED;
    w->prev_remain_frames = w->remain_frames;
    w->prev_elapsed_frames = w->elapsed_frames;
    // Unsigned subtraction stays right when the clock wraps. now_ms must still hold the old value
    // here.
    w->step_ms = now - w->now_ms;
    w->now_ms = now;
    w->prev_phase = w->phase;
    const int fe = frames_elapsed();
    hud_chat_limits_step(w, fe);
    // Stops at 0 even when one update covers several frames.
    if (w->start_guard_frames > 0) w->start_guard_frames = std::max(0, w->start_guard_frames - fe);
    // Counted down so that the free-for-all result form goes out again each second until
    // a decision with this battle's key arrives.
    if (w->result_resend_frames > 0) w->result_resend_frames = std::max(0, w->result_resend_frames - fe);
    hud_phase_machine(w, prev);
    hud_sortie_fade(w);
    hud_bgm_update(w);
    // Runs after the end check, which therefore works with the event time of the last update; once
    // the battle is over this call freezes that time.
    hud_coop_clock(w);
    hud_point_snapshot(w);
    hud_minute_notice(w);
    hud_announce_update(w);
    hud_panels_update(w);
    hud_pilot_avatars_update();
    hud_solo_quit_update(w);
    hud_disconnect_update(w);
    hud_warning_pulse_update(w);
    if (w->end_obj) aet_obj_update(w->end_obj);
    if (w->wait_obj) aet_obj_update(w->wait_obj);
    // A new phase starts its steps from 0. The machine first steps the end sequence in the update
    // after the change, so the reset is in place by then.
    if (w->phase != old_phase) w->end_step = 0;
    // The countdown stays up as long as the wait is requested anew for each update: the request is
    // turned into the shown flag here and cleared below, so it vanishes on the first update
    // without one.
    if (w->flags & HUD_SORTIE_WAIT) w->flags |= HUD_SORTIE_SHOWN;
    else w->flags &= ~HUD_SORTIE_SHOWN;
    w->frame_count += 1;
    w->flags &= ~(HUD_ONE_FRAME | HUD_SORTIE_WAIT);
    // Also good for one update; the panels and notices have had their turn by now.
    hud_request_work().notice_bits = 0;
}

void battle_hud_draw(void* p) {
    auto* w = static_cast<BattleHudWork*>(p);
    draw_start_texts(w);
    // Relies on the ending phases having higher values than PHASE_RUNNING. Until then the
    // entry-wait layout appears only with setting bit 3, afterwards the end layout takes its
    // place.
    if (w->phase <= PHASE_RUNNING) {
        const uint32_t gs = hud_battle_facts().setting_flags;
        if ((gs & 8u) && w->wait_obj) aet_obj_draw(w->wait_obj);
    } else if (w->end_obj) {
        aet_obj_draw(w->end_obj);
    }
    hud_panels_draw(w);
}

void battle_hud_exit(void* p) {
    auto* w = static_cast<BattleHudWork*>(p);
    // Done first, while the record still holds the battle's state that save_settings reads.
    if (!tutorial(w)) save_settings(w);
    if (w->sortie_faded) hud_set_overlay_opacity(1.0f);  // the next battle starts with its HUD shown
    w->sortie_faded = 0;
    aet_obj_release(&w->end_obj);
    aet_obj_release(&w->wait_obj);
    if (w->effect_ref) {
        *w->effect_ref |= 0x6u;
        // Dropped after the write, so a second exit does not write through the old pointer.
        w->effect_ref = nullptr;
    }
    hud_panels_exit(w);
    hud_pilot_avatars_release();
    hud_solo_quit_exit(w);
}

// Counts the entered players among the 24 places and writes "count/capacity". With 7 players and a
// maximum of 24 the total reads 07/24; kinds 2 and 3 show one team against half the maximum, such
// as 04/12.
void hud_entry_count_text(int kind, char out[16]) {
    int total = 0, team[2] = {0, 0};
    for (int i = 0; i < 24; ++i) {
        const PlayerWork* pw = get_player_work(i);
        if (!pw || !is_player_present(i) || !(pw->flags & (1u << 26))) continue;
        // A player with bit 5 counts only if bit 0 of flags2 is set too.
        if ((pw->flags & (1u << 5)) && !(pw->flags2 & 1u)) continue;
        // Bit 4 exempts a player from this filter. Without it, bit 6 or 8 rules the player out,
        // and so does bit 5 together with status bit 9.
        if (!(pw->flags & (1u << 4)) &&
            ((pw->flags & ((1u << 6) | (1u << 8))) || ((pw->flags & (1u << 5)) && (pw->status_bits & (1u << 9)))))
            continue;
        total += 1;
        const int t = get_player_team(i);
        // A player of neither team is still in the total, so the two team counts may add up to
        // less.
        if (t == 0 || t == 1) team[t] += 1;
    }
    // Taken from the static record because the draw callback gets no HUD pointer.
    const int cap = g_work.rule.max_player;
    switch (kind) {
    // The remainders keep both numbers to two digits, so the text fits the 16 bytes.
    case 2: std::snprintf(out, 16, "%02d/%02d", team[0] % 100, (cap / 2) % 100); break;
    case 3: std::snprintf(out, 16, "%02d/%02d", team[1] % 100, (cap / 2) % 100); break;
    default: std::snprintf(out, 16, "%02d/%02d", total % 100, cap % 100); break;
    }
}

// Called while the layout is drawn, once for each tied node; kind is the number given in
// setup_wait_layout. Without a current node nothing is drawn.
bool hud_entry_count_draw(SprDraw* sprite, uintptr_t kind) {
    char text[16];
    hud_entry_count_text(int(kind), text);
    AetNode* node = aet_current_node();
    if (!node) return false;
    // Kind 4 keeps the look set in the layout; the others replace font, size, shadow, alignment
    // and colour.
    if (kind == 4) return aet_node_draw_text(&node->params, text, sprite);
    // A copy, so the node's own parameters stay unchanged for the next draw.
    AetNodeParams p = node->params;
    p.font = 10;
    p.size = 14.0f;
    p.shadow = 0xFF000000u;
    p.align = 2;
    p.color = kind == 0 ? 0xFF6CFF00u : 0xFFD3FFB3u;
    return aet_node_draw_text(&p, text, sprite);
}
