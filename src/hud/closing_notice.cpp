// The closing-time notice: schedules, the notice and status texts, the restart after
// maintenance.
#include "hud/closing_notice.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/log.h"
#include "base/numeric.h"
#include "base/task.h"
#include "card/card_services.h"
#include "core/gameflow.h"
#include "hud/hud_imports.h"
#include "core/modes.h"
#include "hud/lifecycle.h"
#include "hud/overlay_env.h"
#include "platform/clock.h"
#include "platform/reboot.h"
#include "ui2d/txt.h"
#include "ui2d/aet_obj.h"
#include "ui2d/spr_text.h"

namespace {

// One step toward a deadline, in force once no more than minutes * 60 seconds are left. The type
// selects the texts and the effects in apply. A card_only row limits or stops purchases only while
// a card is in use.
struct Row {
    int minutes;
    int limit;  // -1 none
    int type;
    bool card_only;
};
// Rows in each table run from the most minutes to the fewest, because sched_update keeps the last
// row that fits. With 2100 seconds to closing, the 70 and 50 minute rows fit (4200 and 3000) and
// the 30 minute row does not (1800), so type 2 with limit 800 applies.
const Row kClosing[] = {{70, 1800, 2, false}, {50, 800, 2, false}, {30, 0, 3, false},
                        {10, 0, 4, false},    {5, 0, 5, false},    {0, 0, 6, false}};
const Row kMaintenance[] = {{40, 1800, 9, false}, {20, 800, 9, false}, {0, 0, 10, false}, {-20, 0, 4, false},
                            {-25, 0, 5, false}};
const Row kNational[] = {{70, -1, 7, false}, {30, -1, 8, false}};
const Row kData[] = {{70, 1800, 12, true}, {50, 800, 12, true}, {30, 0, 13, true},
                     {10, 0, 14, true},    {5, 0, 15, true},    {0, 0, 16, true}};

// These values index g.sched, the bit apply sets in g.flags and ClosingView::type, so changing
// their order changes what callers read.
enum { S_CLOSING, S_MAINT, S_NATIONAL, S_DATA };

// One deadline's state. sched_init derives the stop thresholds once from the rows, a static table
// that is not owned here; sched_update rewrites the fields below them.
struct Schedule {
    const Row* rows = nullptr;
    int count = 0;
    // Stop thresholds in seconds (-1: the schedule has no such row).
    int new_play_stop = -1, purchase_stop = -1, reception_stop = -1;
    // Per update.
    bool active = false;
    int seconds = -1;
    // Row indices, -1 for none. The previous one lets the hold tell a new stop row from one
    // already taken, and lets the closing steps be logged once.
    int reached = -1, prev_reached = -1;
    int type = 0;
    int limit = -1;
    int min_new_play = 0, min_purchase = 0, min_deadline = 0, min_reception = 0;
};

// All state of the module, kept in the single instance g. Init replaces it whole, so a hold or a
// frozen national state set earlier ends there.
struct Notice {
    bool open = false;
    Schedule sched[4];
    int kind = 0;
    bool visible = false, show_frame = false, large = false, status = false;
    int flags = 0;
    bool allows_play = true, purchase_stopped = false;
    // The lowest limit among the reached rows. 0 is a real limit; -1 means there is none.
    int gp_limit = -1;
    bool hold = false, card = false, mode8 = false;
    bool frozen = false;
    int frozen_national = 0;
    // Restart.
    int countdown = 0, initial = 0, maximum = 0;
    bool maint_past_at_start = false, reboot_done = false, reboot_running = false;
    AetObj* frames[3] = {};  // waku_L, waku_S, waku_LL
    std::string text, status_text;
};

Notice g;
int system_mode() { return sysmode_state().mode; }
// A card in the reader that is in use, or a credit the game flow plays with a card.
bool card_in_use() { return card_is_in_use(0) || (game_flow().flags & cflag::HAS_CARD); }
// A venue cabinet's user mode (0: modes 1 and 2 are the developers'). No module keeps a
// maintenance time the network gave yet.
int user_mode() { return 0; }
bool network_maintenance() { return false; }

// Thresholds follow the row types, so moving a row moves its stop too: closing type 3 at 30
// minutes gives new_play_stop 1800, and type 5 at 5 minutes gives purchase_stop 300.
void sched_init(Schedule& s, const Row* rows, int count) {
    s = Schedule{};
    s.rows = rows;
    s.count = count;
    for (int i = 0; i < count; ++i) {
        const int t = rows[i].type;
        if (t == 3 || t == 10 || t == 13) s.new_play_stop = rows[i].minutes * 60;
        if (t == 5 || t == 15) s.purchase_stop = rows[i].minutes * 60;
        if (t == 8) s.reception_stop = rows[i].minutes * 60;
    }
}

// Whole minutes, rounded down and held at 0: 2150 seconds against a threshold of 1800 leaves 350,
// which reads as 5 minutes, and the last 59 seconds read as 0.
int minutes_to(int seconds, int threshold) {
    const int m = (seconds - threshold) / 60;
    return m < 0 ? 0 : m;
}

void sched_update(Schedule& s, int seconds, bool active) {
    s.active = active && seconds >= 0;
    // Stored even when the schedule is inactive, because update_reboot reads it while the
    // maintenance schedule is switched off.
    s.seconds = seconds;
    // Must be saved before reached is cleared; the hold check and the closing log both compare
    // against it.
    s.prev_reached = s.reached;
    s.reached = -1;
    s.type = 0;
    s.limit = -1;
    if (!s.active) return;
    // With the hold on and row 1 reached last, the loop ends at the closing table's type 3 row, so
    // the rows behind it wait too. If that row was already reached before the hold, the later rows
    // proceed as usual.
    for (int i = 0; i < s.count; ++i) {
        const Row& r = s.rows[i];
        // While an owner holds the notice, no new stop row is taken beyond the last one.
        if (g.hold && (r.type == 3 || r.type == 10 || r.type == 13) && i > s.prev_reached) break;
        if (r.minutes * 60 >= seconds) s.reached = i;
    }
    if (s.reached >= 0) {
        s.type = s.rows[s.reached].type;
        s.limit = s.rows[s.reached].limit;
    }
    s.min_new_play = minutes_to(seconds, s.new_play_stop);
    s.min_purchase = minutes_to(seconds, s.purchase_stop);
    s.min_deadline = minutes_to(seconds, 0);
    s.min_reception = minutes_to(seconds, s.reception_stop);
}

// The effects of the reached rows on play, purchase, limit and visibility.
void apply(const Schedule& s, int index) {
    // Expects g.card and g.mode8 to be current and the combined results to have been reset, since
    // each call only adds restrictions to what earlier schedules left.
    if (s.reached < 0) return;
    const Row& r = s.rows[s.reached];
    g.flags |= 1 << index;
    if (!(r.card_only && g.mode8 && !g.card)) g.visible = true;
    // The lowest limit wins: 1800 from closing and 800 from maintenance give 800. A card-only
    // limit is passed over while no card is in use.
    if (r.limit >= 0 && !(r.card_only && !g.card) && (g.gp_limit < 0 || r.limit < g.gp_limit)) g.gp_limit = r.limit;
    switch (s.type) {
    case 3: case 4: case 10: g.allows_play = false; break;
    case 5: case 6:
        g.allows_play = false;
        g.purchase_stopped = true;
        break;
    // The data schedule's stops bind card players only; without a card, play and purchases go on.
    case 13: case 14:
        if (g.card) g.allows_play = false;
        break;
    case 15: case 16:
        if (g.card) {
            g.allows_play = false;
            g.purchase_stopped = true;
        }
        break;
    default: break;
    }
}

// The format must take exactly one int. A result longer than 255 bytes is cut off.
std::string fmt(const char* f, int v) {
    char b[256];
    std::snprintf(b, sizeof b, f, v);
    return b;
}

// Builds a header with one piece per reached schedule, joined by slashes, then the detail lines.
// Closing, maintenance and data are handled in that order, and the first to report or announce a
// stop keeps the others from adding a second stop line.
void build_text(bool in_play) {
    std::vector<std::string> pieces, details;
    bool stop_line = false;  // a line that reports or announces a stop is there
    // The earliest new-play stop among the schedules still warning of one. Closing in 60 minutes
    // stops play in 30, maintenance in 35 minutes stops it in 35, so the announcement says 30
    // whichever schedule prints it.
    int soonest = -1;
    for (int i = 0; i < 4; ++i) {
        const Schedule& s = g.sched[i];
        if (s.reached < 0 || (i == S_DATA && g.mode8 && !g.card)) continue;
        if (s.type == 2 || s.type == 9 || s.type == 12)
            soonest = soonest < 0 ? s.min_new_play : std::min(soonest, s.min_new_play);
    }
    auto limit_line = [&](const char* f, int limit) {
        // Limits of 3000 or more, and -1 for none, get no line.
        if (limit >= 0 && limit < 3000) details.push_back(fmt(f, limit));
    };
    auto stopped = [&](const char* playing, const char* otherwise) {
        if (stop_line) return;
        details.emplace_back(in_play ? playing : otherwise);
        stop_line = true;
    };
    auto announce = [&](const char* f) {
        if (stop_line) return;
        details.push_back(fmt(f, soonest));
        stop_line = true;
    };
    const Schedule& c = g.sched[S_CLOSING];
    if (c.reached >= 0) {
        pieces.push_back(c.type == 6 ? std::string("閉店時間です") : fmt("閉店まで%d分", c.min_deadline));
        if (c.type <= 2) {
            limit_line("購入限界ＧＰ:%dＧＰ\n", c.limit);
            if (c.type == 2) announce("あと%d分で、新規プレイ・ＧＰ購入受付・コンティニューを停止します。\n");
        } else {
            stopped("ＧＰ購入受付・コンティニューを停止しました。\n", "本日のプレイ受付は終了しました。\n");
        }
    }
    const Schedule& m = g.sched[S_MAINT];
    if (m.reached >= 0) {
        if (m.type == 1 || m.type == 9) {
            pieces.push_back(fmt("メンテナンスまで%d分", m.min_deadline));
            limit_line("購入限界ＧＰ:%dＧＰ\n", m.limit);
            if (m.type == 9) announce("あと%d分で、新規プレイ・ＧＰ購入受付・コンティニューを停止します。\n");
        } else {
            pieces.emplace_back("メンテナンス時間です");
            stopped("ＧＰ購入受付・コンティニューを停止しました。\n", "しばらくお待ちください。\n");
        }
    }
    const Schedule& d = g.sched[S_DATA];
    if (d.reached >= 0 && !(g.mode8 && !g.card)) {
        pieces.push_back(d.type == 16 ? std::string("データ通信終了時間です") : fmt("データ通信終了まで%d分", d.min_deadline));
        if (d.type <= 12) {
            // The card limit gets its own line when neither other schedule has a limit or when it
            // is below the larger of theirs. With closing and data both at 1800 and no maintenance
            // limit, the line is left out.
            const int other = std::max(c.limit, m.limit);
            if (d.limit >= 0 && (other < 0 || d.limit < other)) details.push_back(fmt("カード使用時の購入限界ＧＰ:%dＧＰ\n", d.limit));
            if (d.type == 12) announce("あと%d分で、カード使用新規プレイ・ＧＰ購入受付・コンティニューを停止します。\n");
        } else {
            stopped("カード使用時のＧＰ購入受付・コンティニューを停止しました。\n", "カード使用プレイの受付は終了しました。\n");
        }
    }
    const Schedule& n = g.sched[S_NATIONAL];
    if (n.reached >= 0) {
        // Must be checked after the other schedules have added their lines: the national detail is
        // a fallback for an otherwise empty body, while its header piece is added either way.
        const bool none = details.empty();
        if (n.type == 7) {
            pieces.push_back(fmt("全国対戦受付あと%d分", n.min_reception));
            if (none) details.push_back(fmt("あと%d分で全国対戦の受付を終了します。\n", n.min_reception));
        } else {
            pieces.emplace_back("全国対戦受付終了");
            if (none) details.emplace_back("全国対戦の受付を終了しました。\n");
        }
    }
    std::string raw = "【$1";
    for (size_t i = 0; i < pieces.size(); ++i) raw += (i ? "/" : "") + pieces[i];
    raw += "$$】\n";
    for (const auto& l : details) raw += l;
    char out[2048];
    txt_expand_codes(raw.c_str(), out, sizeof out);
    g.text = out;
    // The header ends with one line break, so two detail lines make three and select the large
    // frame. At 50 minutes to closing, the limit and the announcement do so; at 30 minutes the
    // single stop line does not.
    g.large = std::count(raw.begin(), raw.end(), '\n') > 2;
}

void build_status() {
    std::string raw;
    // The nearest deadline.
    int best = -1;
    const char* name = nullptr;
    const struct {
        int index;
        const char* name;
    } order[] = {{S_CLOSING, "閉店時間まで"}, {S_MAINT, "メンテナンス"}, {S_DATA, "データ通信終了まで"}};
    for (const auto& o : order) {
        const Schedule& s = g.sched[o.index];
        if (s.reached < 0 || (o.index == S_DATA && !g.card)) continue;
        // The strict comparison leaves a tie with the earlier entry in the order above.
        if (best < 0 || s.min_deadline < best) {
            best = s.min_deadline;
            name = o.name;
        }
    }
    if (name) raw += std::string("$1") + name + fmt("\r:あと%d分\n", best) + "$$";
    int purchase = -1;
    // The earlier purchase stop counts. At 20 minutes to closing, (1200 - 300) / 60 gives 15
    // minutes.
    for (int i : {S_CLOSING, S_MAINT})
        if (g.sched[i].reached >= 0 && g.sched[i].purchase_stop >= 0)
            purchase = purchase < 0 ? g.sched[i].min_purchase : std::min(purchase, g.sched[i].min_purchase);
    if (g.purchase_stopped)
        raw += "ＧＰ購入受付\r:終了\n";
    else if (purchase >= 0)
        raw += fmt("ＧＰ購入受付\r:あと%d分\n", purchase);
    // Once purchases have stopped, the limit says nothing more and is dropped.
    if (!g.purchase_stopped && g.gp_limit >= 0) raw += fmt("購入限界ＧＰ\r:%dＧＰ\n", g.gp_limit);
    for (int i : {S_CLOSING, S_MAINT}) {
        const Schedule& s = g.sched[i];
        // The forced end is listed from types 4 and 5 on, and for the last row of a table. The
        // break keeps it to one line, closing before maintenance.
        if (s.reached < 0 || !(s.type == 4 || s.type == 5 || s.reached == s.count - 1)) continue;
        raw += std::string("$1") + fmt("強制終了まで\r:あと%d分\n", s.min_deadline) + "$$";
        break;
    }
    const Schedule& n = g.sched[S_NATIONAL];
    if (n.reached >= 0)
        raw += std::string("$1") + (n.type == 8 ? std::string("全国対戦受付\r:終了\n") : fmt("全国対戦受付\r:あと%d分\n", n.min_reception)) + "$$";
    char out[2048];
    txt_expand_codes(raw.c_str(), out, sizeof out);
    g.status_text = out;
}

// Runs once per update and takes one frame off the delay each time. The modes that allow a restart
// are chosen by closing_notice_update.
void update_reboot(bool mode_allows) {
    const Schedule& m = g.sched[S_MAINT];
    const int s = m.seconds;
    // Set when the notice started with the maintenance time already at zero. Without it, a cabinet
    // that had just restarted for maintenance would count down and restart again.
    if (g.maint_past_at_start) {
        if (s > 0) g.maint_past_at_start = false;  // the maintenance time lies ahead again
        g.reboot_running = false;
        return;
    }
    const bool come = s == 0 || (s < 0 && m.active);
    if (!come || !mode_allows) {
        // Entering a mode that forbids the restart puts back the full delay, so the countdown does
        // not resume where it stopped.
        g.countdown = g.initial;
        g.reboot_running = false;
        return;
    }
    g.reboot_running = true;
    if (network_maintenance() && g.countdown > g.maximum) g.countdown = g.maximum;
    if (g.countdown > 0) --g.countdown;
    if (g.countdown <= 0 && !g.reboot_done) {
        g.reboot_done = true;  // one request; a refused restart is not repeated every frame
        plat_reboot_request("maintenance time");
    }
}

const char* kFrameNames[3] = {"waku_L", "waku_S", "waku_LL"};
constexpr int kStatusFont = 10;
constexpr float kStatusSize = 10;

// The user value is the address of the string object in g, not of its characters, so a rebuild
// that moves the buffer is picked up the next time the node is drawn.
bool node_text(SprDraw* sprite, uintptr_t user) {
    const std::string* text = reinterpret_cast<const std::string*>(user);
    return aet_node_text_callback(sprite, uintptr_t(text->c_str()));
}
// The in-play status lines put their values in a column: character 13 jumps to the tab
// width, which a reset printer leaves at 0 (the value would print over its label), so the
// column is set past the longest label (six full-width characters and a gap).
bool status_node_text(SprDraw* sprite, uintptr_t user) {
    const std::string* text = reinterpret_cast<const std::string*>(user);
    txt_reset(kStatusFont);
    txt_set_size(kStatusSize, kStatusSize);
    txt_set_tab(7.0f);
    return spr_draw_text(-1, text->c_str(), sprite, kStatusSize, 0xFFFFFFFFu, 0, 0);
}

// These adapt the module's functions to the task callback signature; the task argument is not
// used.
void task_init(void*) { closing_notice_init(); }
void task_update(void*) { closing_notice_update(); }
void task_exit(void*) { closing_notice_exit(); }
void task_draw(void*) { closing_notice_draw(); }

}  // namespace


void closing_notice_open() {
    hud_task_open_now(CLOSING_NOTICE_TASK, 7, task_init, task_update, task_exit, task_draw);
}

void closing_notice_task_open() { closing_notice_open(); }

void closing_notice_close() {
    if (g.open) closing_notice_exit();
}

void closing_notice_init() {
    // The frames must be released before g is overwritten, or the pointers to them would be lost.
    closing_notice_exit();
    g = Notice{};
    g.open = true;
    sched_init(g.sched[S_CLOSING], kClosing, 6);
    sched_init(g.sched[S_MAINT], kMaintenance, 5);
    sched_init(g.sched[S_NATIONAL], kNational, 2);
    sched_init(g.sched[S_DATA], kData, 6);
    const uint32_t t = hud_imports().micro_clock();
    uint32_t seed = uint32_t(hud_imports().wall_time()) ^ t;
    const int r = std::clamp(rand_range_lcg(0, &seed, 10), 0, 10);
    const int user = user_mode();
    // With r from 0 to 10 the second formula gives 10 to 172 seconds; r = 4 and t % 5 = 2 give 10
    // + 60 + 6 = 76. hud_frames then turns the seconds into updates.
    const int seconds = (user == 1 || user == 2) ? r + 10 : 10 + 15 * r + 3 * int(t % 5);
    g.initial = g.countdown = hud_frames(float(seconds));
    g.maximum = hud_frames(float(t % 50 + 10));
    const int to_maint = hud_imports().seconds_to_maintenance();
    g.maint_past_at_start = to_maint == 0;
    for (int i = 0; i < 3; ++i) g.frames[i] = aet_obj_create();
}

void closing_notice_exit() {
    for (AetObj*& o : g.frames) aet_obj_release(&o);
    g.open = false;
}

void closing_notice_update() {
    if (!g.open) return;
    const int mode = system_mode();
    // The card state and mode 8 must be known before the schedules are updated and applied, since
    // both steps depend on them.
    g.card = card_in_use();
    g.mode8 = mode == 8;
    const HudImports& im = hud_imports();
    const bool active_close = im.closing_active();
    const int to_close = im.seconds_to_close();
    const int to_maint = im.seconds_to_maintenance();
    const int to_nat = im.seconds_to_national_end();
    const int to_data = im.seconds_to_data_end();
    sched_update(g.sched[S_CLOSING], to_close, active_close);
    sched_update(g.sched[S_MAINT], to_maint, !g.maint_past_at_start);
    sched_update(g.sched[S_NATIONAL], to_nat, true);
    sched_update(g.sched[S_DATA], to_data, !(g.mode8 && !g.card));
    // Start from no restriction on every update, because apply can only tighten these; a schedule
    // that has become inactive thereby loses its effect.
    g.flags = 0;
    g.visible = false;
    g.allows_play = true;
    g.purchase_stopped = false;
    g.gp_limit = -1;
    for (int i = 0; i < 4; ++i) apply(g.sched[i], i);
    // Each step of the closing schedule once, for the operator's log.
    const Schedule& closing = g.sched[S_CLOSING];
    // Comes after apply, since the message reports whether play is still allowed.
    if (closing.reached >= 0 && closing.reached != closing.prev_reached)
        log_print(12, "closing notice: %d minutes to the closing time%s\n", closing.min_deadline,
                  g.allows_play ? "" : ", no new play");
    bool reboot_mode = false;
    // Chooses where the notice appears and whether the maintenance restart may run. Modes 7 and 8
    // show it but hold the restart back; modes 1, 10 and 14 hide it but let the restart run.
    switch (mode) {
    case 0: case 11: case 13: case 15: g.kind = 0; break;
    case 1: case 10: case 14:
        g.kind = 0;
        reboot_mode = true;
        break;
    case 7: g.kind = 2; break;
    case 8: g.kind = 3; break;
    default:
        g.kind = 1;
        reboot_mode = true;
        break;
    }
    // This hides the display alone. The play stop, purchase stop and limit stay in force for
    // callers.
    if (g.kind == 0) g.visible = false;
    const bool in_play = g.kind == 3 && pdata_session_open();
    g.show_frame = g.visible && (g.kind == 1 || g.kind == 2);
    g.status = g.visible && in_play;
    // The texts are rebuilt only while shown, and before the frame is picked below, because
    // build_text decides whether the large frame is needed.
    if (g.visible && g.show_frame) build_text(g.kind == 3);
    if (g.status) build_status();
    update_reboot(reboot_mode);
    // The frames follow what is shown.
    const int want = g.show_frame ? (g.large ? 2 : 0) : -1;
    // Index 1 holds the in-play status, 0 and 2 the normal and large notice. When the text grows
    // from one size to the other, the old frame is stopped and the new one set up in the same
    // pass.
    for (int i = 0; i < 3; ++i) {
        const bool on = i == want || (i == 1 && g.status);
        AetObj*& o = g.frames[i];
        if (on && !aet_obj_is_active(&o)) {
            if (aet_obj_setup_comp(CLOSING_NOTICE_LAYOUT, AET_OBJ_LOOP, &o, kFrameNames[i], 25.0f))
                aet_node_set_callback("txt_DM", &o, i == 1 ? status_node_text : node_text,
                                      uintptr_t(i == 1 ? &g.status_text : &g.text));
        } else if (!on && aet_obj_is_active(&o)) {
            aet_obj_stop(&o);
        }
        aet_obj_update(o);
    }
}

void closing_notice_draw() {
    if (!g.open || !g.visible) return;
    for (AetObj* o : g.frames)
        if (o && o->flags) aet_obj_draw(o);
}

// While the notice is not open, play is allowed and no limit applies; the national and data
// queries below answer the other way and report closed.
bool closing_notice_allows_play() { return !g.open || g.allows_play; }
int closing_notice_gp_limit() { return g.open ? g.gp_limit : -1; }
bool closing_notice_has_gp_limit() { return closing_notice_gp_limit() >= 0; }
int closing_notice_get_flags() { return g.open ? g.flags : 0; }
void closing_notice_hold(bool on) { g.hold = on; }

// A frozen state answers for callers that do not ask for the live one, so a reception that was
// open at the freeze still counts as open after the 30 minute row is reached.
bool closing_notice_national_closed(bool live) {
    if (!g.open) return true;
    const int type = (g.frozen && !live) ? g.frozen_national : g.sched[S_NATIONAL].type;
    return type == 8;
}
void closing_notice_freeze_national() {
    g.frozen_national = g.sched[S_NATIONAL].type;
    g.frozen = true;
}
void closing_notice_unfreeze_national() { g.frozen = false; }

bool closing_notice_data_stopping() {
    if (!g.open) return true;
    const int t = g.sched[S_DATA].type;
    // True from the 30 minute row to the last one, whether or not a card is in use.
    return t >= 13 && t <= 16;
}

ClosingView closing_notice_view() {
    ClosingView v{};
    v.open = g.open;
    v.visible = g.visible;
    v.kind = g.kind;
    v.purchase_stopped = g.purchase_stopped;
    for (int i = 0; i < 4; ++i) v.type[i] = g.sched[i].type;
    v.reboot_frames = g.reboot_running ? g.countdown : -1;
    // Both text pointers lead into strings in g and hold only until the next rebuild or init, so
    // the view must not be kept across updates.
    v.text = g.text.c_str();
    v.status = g.status_text.c_str();
    v.frame = g.show_frame ? kFrameNames[g.large ? 2 : 0] : nullptr;
    return v;
}
