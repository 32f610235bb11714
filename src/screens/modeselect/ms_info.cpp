// The event and co-operative information pages.
#include "screens/modeselect/ms_info.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "base/bytes.h"
#include "base/log.h"
#include "base/log_levels.h"
#include "base/rand.h"
#include "card/card_services.h"
#include "card/pdata.h"
#include "core/gameflow.h"
#include "core/genparam.h"
#include "hud/popup.h"
#include "platform/script.h"
#include "score/event_sched.h"
#include "score/score_tables.h"
#include "screens/modeselect/ms_callbacks.h"
#include "screens/modeselect/ms_main.h"
#include "screens/modeselect/mode_select.h"
#include "screens/screens_env.h"
#include "sound/sound.h"
#include "sound/stream.h"
#include "screens/screens_imports.h"
#include "stage/scene.h"
#include "ui2d/aet.h"
#include "render/spr.h"
#include "ui2d/touch.h"

// Runs the event page and the co-operative page as one class, with the constructor's flag choosing
// the banks, the object slots and the state machine. begin() loads the banks, turns the event
// record into display texts and binds them to layout nodes. update() then counts the timers,
// rechecks whether joining is allowed, steps update_event() or update_coop(), and refreshes the
// buttons, the warning and the notice. Results leave through the shared work block and the game
// flow: a choice or a pending screen is written first, then a wipe is requested. end() must follow
// begin(), since it releases what begin() and the update steps created.
const char* const MS_INFO_STORE_NOTICE =
    "店内のプレイヤーと一緒に出撃できます。\n"
    "\x1b" "C#0xffff0000" "\x1b" "?-1" "\x1d" "※作戦難度は作戦適性の低い参加者に合わせて調整されます。" "\x1b" "?0" "\x1d"
    "\n出撃しますか？\n\n現在の作戦適性：%s";

namespace {

constexpr int32_t kCueBack = 0x100DA, kCueJoin = 0x100CE, kCueRefused = 0x100BF, kCueSide = 0x102B1;
constexpr float kPriority = 7.0f;
// Row numbers of kButton, kRegion, buttons and regions. They are not the values of `chosen` on
// every page: the event page stores 1 for back, while the co-operative page stores 2.
enum { kJoin = 0, kStore = 1, kBack = 2 };

// What differs between the two pages: the layouts for the shared frame and the page itself, the
// two banks to load and free, and the voice played on entry.
struct PageLayout {
    uint32_t frame, page;
    int layout_bank, sprite_bank;
    int32_t voice;
};
const PageLayout kEvent = {0x100002, 0x100004, 16, 18, 0x44014B1F};
const PageLayout kCoop = {0x170001, 0x170007, 23, 135, 0x440156AF};

// Indexed by display_state. Entry 2, "now", is the one state in which join_allowed() lets the
// pilot join.
const char* const kStatus[4] = {"plan", "today", "now", "today_end"};
// The order matters: entry i goes to slot base + i, and other code relies on the positions 2 and 6
// (skipped at setup), 4 (the operator's loop) and 7 (the balloon).
const char* const kFrameComps[8] = {"hedda_base", "time_base", "mugen", "title_base",
                                    "ope01_loop", "ope01_talk", "ope01_touch", "hukidasi"};
// Rows follow kJoin, kStore, kBack; the second column is the dark variant shown while the button
// is refused.
const char* const kButton[3][2] = {
    {"btn_sanka", "btn_sanka_black"}, {"btn_store", "btn_store_black"}, {"btn_cancel", "btn_cancel_black"}};
const char* const kRegion[3] = {"t_btn_sanka", "t_btn_store", "t_btn_cancel"};
const char* const kGrade[4] = {"NORMAL", "HARD", "VERY HARD", "SUPER HARD"};
const char* const kWeekday[7] = {"日", "月", "火", "水", "木", "金", "土"};

// Copies up to n bytes, stopping at a zero byte or when one place is left for the terminator. A
// source field without a terminator is therefore fine, but cap must be at least 1.
void copy_text(char* out, size_t cap, const uint8_t* src, size_t n) {
    size_t i = 0;
    for (; i < n && i + 1 < cap && src[i]; ++i) out[i] = char(src[i]);
    out[i] = 0;
}

// A negative result from the lookup means the id is unknown; `out` is then not to be used.
bool event_record(uint16_t id, uint8_t (&out)[888]) { return gen_param_find_event(out, id) >= 0; }
bool card_play() { return (game_flow().flags & cflag::HAS_CARD) != 0; }

// Starts a composition in its loop and marks the slot as drawn. The AET_SLOT_DRAW flag is what
// update() checks before advancing an object, so a slot never set up stays idle.
void set_up(AetSlot& s, uint32_t layout, const char* comp) {
    aet_obj_setup_segment_loop(layout, 0, &s.obj, comp, "loop_st", "loop_end", "loop_st", "loop_end", kPriority);
    s.flags |= AET_SLOT_DRAW;
}
// Hands over the pointer, not a copy, so the text must live as long as the layout object. That is
// why the formatted texts are members of the page and not locals of begin().
void text_node(AetSlot& s, const char* node, const char* text) {
    if (s.obj) aet_node_set_callback(node, &s.obj, aet_node_text_callback, uintptr_t(text));
}
// An absent or failed object counts as played, so a missing animation cannot hold up a state that
// waits for it.
bool played(const AetSlot& s) { return !s.obj || s.obj->failed || aet_obj_is_finished(&s.obj); }

// The argument is an index instead of a text pointer; the text is looked up each time the node
// calls back.
bool cb_attack_rule(SprDraw* s, uintptr_t index) { return aet_node_text_callback(s, uintptr_t(ms_attack_rule_text(int(index)))); }
bool cb_coop_rule(SprDraw* s, uintptr_t index) { return aet_node_text_callback(s, uintptr_t(ms_coop_rule_text(int(index)))); }
bool cb_sprite(SprDraw* s, uintptr_t id) {
    if (s) aet_node_draw_sprite(nullptr, s, uint32_t(id));
    return true;
}

}  // namespace

// Each slot is 16 bytes and starts with the event id, whose top four bits are the category: 0x1005
// is category 1. Empty slots, categories 2 and 5 and unknown ids are skipped before the schedule
// is evaluated. The record read into `rec` is not used; only the lookup's success counts.
bool ms_info_ended_event_pending() {
    PlayerStats st;
    pdata_get_stats(st);
    uint8_t rec[888];
    for (int k = 0; k < PDATA_STATS_EVENT_SLOTS; ++k) {
        const uint16_t id = bytes::get_u16le(st.b + PDATA_STATS_EVENTS + 16 * size_t(k));
        const int category = id >> 12;
        if (id == 0 || category == 2 || category == 5 || gen_param_find_event(rec, id) < 0) continue;
        if (event_sched_eval_id(id) & 0x4u) return true;
    }
    return false;
}

// Byte 4 of the slot is taken only when it is 0 or 1. Any other value gives -1, as a missing slot
// does, and update_event() then draws a side.
int ms_info_stored_side(uint16_t id) {
    PlayerStats st;
    uint8_t slot[16];
    pdata_get_stats(st);
    if (!find_pair_by_key(slot, st.b + PDATA_STATS_EVENTS, id)) return -1;
    return slot[4] == 0 || slot[4] == 1 ? slot[4] : -1;
}

// Resets `out` before checking the input, so a null or short record leaves the defaults and not
// the fields of an earlier event. Numbers are little-endian.
bool ms_info_parse(const uint8_t* rec, size_t size, MsInfoRecord& out) {
    out = MsInfoRecord{};
    if (!rec || size < GP_EVENT_SIZE) return false;
    out.id = bytes::get_u16le(rec);
    out.start = int64_t(bytes::get_u64le(rec + GP_EVENT_START_OFS));
    out.end = int64_t(bytes::get_u64le(rec + GP_EVENT_END_OFS));
    out.open = bytes::get_u16le(rec + GP_EVENT_OPEN_OFS);
    out.close = bytes::get_u16le(rec + GP_EVENT_CLOSE_OFS);
    out.flags = rec[GP_EVENT_FLAGS_OFS];
    out.min_class = int8_t(rec[GP_EVENT_CLASS_OFS]);
    // Keeps the index in 0..15; 16 or more falls back to rule 0.
    out.rule = rec[GP_EVENT_RULE_INDEX_OFS] < 16 ? rec[GP_EVENT_RULE_INDEX_OFS] : 0;
    copy_text(out.title, sizeof out.title, rec + GP_EVENT_NAME_OFS, GP_EVENT_NAME_LEN);
    copy_text(out.catch_text, sizeof out.catch_text, rec + GP_EVENT_CATCH_OFS, GP_EVENT_CATCH_LEN);
    copy_text(out.info, sizeof out.info, rec + GP_EVENT_INFO_OFS, GP_EVENT_INFO_LEN);
    return true;
}

// Writes only the fields of MsInfoRecord and leaves the other bytes of `rec` as they were, so a
// caller building a new record must clear it first. A null or short buffer is left untouched.
void ms_info_write(const MsInfoRecord& in, uint8_t* rec, size_t size) {
    if (!rec || size < GP_EVENT_SIZE) return;
    bytes::put_u16le(rec, in.id);
    bytes::put_u64le(rec + GP_EVENT_START_OFS, uint64_t(in.start));
    bytes::put_u64le(rec + GP_EVENT_END_OFS, uint64_t(in.end));
    bytes::put_u16le(rec + GP_EVENT_OPEN_OFS, in.open);
    bytes::put_u16le(rec + GP_EVENT_CLOSE_OFS, in.close);
    rec[GP_EVENT_FLAGS_OFS] = in.flags;
    rec[GP_EVENT_CLASS_OFS] = uint8_t(in.min_class);
    rec[GP_EVENT_RULE_INDEX_OFS] = in.rule;
    // Clearing the whole field first removes the rest of a longer old text. At most n - 1 bytes
    // are copied, so the field ends in a zero byte.
    auto put = [&](size_t at, const char* s, size_t n) {
        std::memset(rec + at, 0, n);
        std::memcpy(rec + at, s, std::min(std::strlen(s), n - 1));
    };
    put(GP_EVENT_NAME_OFS, in.title, GP_EVENT_NAME_LEN);
    put(GP_EVENT_CATCH_OFS, in.catch_text, GP_EVENT_CATCH_LEN);
    put(GP_EVENT_INFO_OFS, in.info, GP_EVENT_INFO_LEN);
}

// Shifts both times by 32400 seconds (9 hours) and then splits them as UTC, which makes the result
// independent of the machine's time zone. A start of 54000 (15:00 UTC on 1 January 1970) becomes
// 86400 and prints as 2 January, 金曜日. If either time cannot be converted the text is empty.
void ms_info_period_text(int64_t start, int64_t end, char* out, int cap) {
    if (!out || cap <= 0) return;
    std::tm a{}, b{};
    const std::time_t ta = std::time_t(start + 32400), tb = std::time_t(end + 32400);
    if (!gmtime_r(&ta, &a) || !gmtime_r(&tb, &b)) {
        out[0] = 0;
        return;
    }
    std::snprintf(out, size_t(cap), "%4d年%02d月%02d日(%s曜日)\n〜%4d年%02d月%02d日(%s曜日)", a.tm_year + 1900,
                  a.tm_mon + 1, a.tm_mday, kWeekday[a.tm_wday % 7], b.tm_year + 1900, b.tm_mon + 1, b.tm_mday,
                  kWeekday[b.tm_wday % 7]);
}

// The high byte is the hour and the low byte the minutes. With open 0x0A00 and close 0x021E the
// closing hour 2 becomes 26 and the text is "10:00〜26:30"; a closing hour of 7 stays "07". Only
// the closing hour is shifted.
void ms_info_hours_text(uint16_t open, uint16_t close, char* out, int cap) {
    if (!out || cap <= 0) return;
    int ch = close >> 8;
    if (ch < 7) ch += 24;
    std::snprintf(out, size_t(cap), "%02d:%02d〜%02d:%02d", open >> 8, open & 0xFF, ch, close & 0xFF);
}

// The name is looked up only for classes 0..45; outside that range, or when no name is found, the
// text reads "クラス-以上".
void ms_info_class_text(int min_class, const char* (*class_name)(int), char* out, int cap) {
    if (!out || cap <= 0) return;
    const char* name = (min_class >= 0 && min_class <= 45 && class_name) ? class_name(min_class) : nullptr;
    std::snprintf(out, size_t(cap), "クラス%s以上", name ? name : "-");
}

// `players` is the total of both sides. For 8 players the event page prints "4人vs4人", "4人vsCPU"
// for rule kind 1 and "8人" for kind 5; the co-operative page prints "4人". An odd total rounds
// down, so 7 gives 3 a side, and a negative one counts as 0.
void ms_info_team_text(bool event_page, int rule_kind, int players, char* out, int cap) {
    if (!out || cap <= 0) return;
    const int half = std::max(players, 0) / 2;
    if (!event_page)
        std::snprintf(out, size_t(cap), "%d人", half);
    else if (rule_kind == 1)
        std::snprintf(out, size_t(cap), "%d人vsCPU", half);
    else if (rule_kind == 5)
        std::snprintf(out, size_t(cap), "%d人", std::max(players, 0));
    else
        std::snprintf(out, size_t(cap), "%d人vs%d人", half, half);
}

// Evaluated again by update() while the page waits for input, since the network and title link can
// change. The record is tested first because min_class means nothing without one. An ended event
// with results waiting blocks the event page only.
bool ModeSelectInfo::join_allowed() const {
    if (!coop_ && ms_info_ended_event_pending()) return false;
    return have_record && pdata_get_class() >= record.min_class && card_play() &&
           screens_imports().net_battle_possible() && screens_imports().title_link_level() != 0 && display_state == 2;
}

void ModeSelectInfo::log_join() const {
    log_print(LOG_SEV_NOTICE,
              "mode select: the %s page's join %s (record %d, class %d of %d, card play %d, network %d, title link %d, "
              "display state %d)\n",
              coop_ ? "co-operative" : "event", join ? "lit" : "dark", int(have_record), pdata_get_class(),
              int(record.min_class), int(card_play()), int(screens_imports().net_battle_possible()),
              screens_imports().title_link_level(), int(display_state));
    // Reports the script state whenever the join is lit, both on entry and when update() lights it
    // later. Entry 0 is the event page, entry 1 the co-operative page.
    if (join) plat_script_state_entered(mode_select_script_waits()[coop_ ? 1 : 0].c_str());
}

// The order counts: the record and display state must be known before join_allowed() reads them,
// and the texts must be formatted before the nodes are bound to them. Without a record the page
// still opens, with its layouts but no event texts and the join dark.
void ModeSelectInfo::begin(ModeSelectWork* w) {
    const PageLayout& p = coop_ ? kCoop : kEvent;
    aet_load_bank(p.layout_bank);
    spr_load_bank(p.sprite_bank);
    w->decided = 0;
    w->confirmed = 0;
    state = 0;
    chosen = -1;
    rotation_timer = 180;
    cancel_lock = 30;
    const uint16_t id = coop_ ? w->coop_event : w->regular_event;
    uint8_t raw[888] = {};
    have_record = id && event_record(id, raw) && ms_info_parse(raw, sizeof raw, record);
    // An id of 0 gives -1, which matches no status composition and keeps the join dark.
    display_state = id ? ms_event_display_state(event_sched_eval_id(id)) : -1;
    join = join_allowed();
    log_join();
    if (have_record) {
        ms_info_period_text(record.start, record.end, period, sizeof period);
        ms_info_hours_text(record.open, record.close, hours, sizeof hours);
        ms_info_class_text(record.min_class, [](int c) { return class_row(c).name; }, klass, sizeof klass);
        // Rule bytes used here: 23 is the rule kind, 10 the player total, 4..7 the stage ids and
        // 30 the rotation switch. With no rule the stage ids keep their defaults of 255 and
        // nothing rotates.
        const uint8_t* rule = gen_param_rule(record.rule);
        ms_info_team_text(!coop_, rule ? rule[23] : 0, rule ? rule[10] : 0, team, sizeof team);
        if (rule) {
            for (int k = 0; k < 4; ++k) stage_ids[k] = rule[4 + k];
            rotates = rule[30] > 0;
        }
    }
    rotation_entry = 0;
    // Layout objects: frame, background, page, texts, operator.
    const int base = coop_ ? 7 : 10;
    set_up(objects[1], p.frame, "waku");
    set_up(objects[2], p.page, "bg");
    const int status = coop_ ? 4 : 5, info = coop_ ? 5 : 6, title = coop_ ? 3 : 7;
    if (display_state >= 0 && display_state <= 3) set_up(objects[status], p.page, kStatus[display_state]);
    set_up(objects[info], p.page, "info");
    if (have_record) {
        text_node(objects[info], "info_txt01_title_DM", "インフォメーション");
        text_node(objects[info], "info_txt01_DM", record.info);
        text_node(objects[info], "info_txt02_title_DM", "開催期間");
        text_node(objects[info], "info_txt02_DM", period);
        text_node(objects[info], "info_txt03_title_DM", "開催時間");
        text_node(objects[info], "info_txt03_DM", hours);
        text_node(objects[info], "info_txt04_title_DM", "参加資格");
        text_node(objects[info], "info_txt04_DM", klass);
        text_node(objects[info], "info_txt05_title_DM", "使用マップ");
        bind_stage();
        text_node(objects[info], "info_txt06_title_DM", "最大バトル人数");
        text_node(objects[info], "info_txt06_DM", team);
    }
    // Only the co-operative page has a default title plate, used when the event's flag 0x4 is
    // clear.
    set_up(objects[title], p.page, coop_ && !(record.flags & 0x4) ? "title_default" : "title");
    if (have_record) text_node(objects[title], "event_title_DM", record.title);
    if (!coop_) {
        set_up(objects[8], p.page, "title_catch");
        if (have_record) text_node(objects[8], "event_catch_DM", record.catch_text);
    }
    for (int i = 0; i < 8; ++i)
        if (i != 2 && i != 6) set_up(objects[base + i], p.frame, kFrameComps[i]);  // "mugen" and the touch on demand
    // The operator's balloon says what the page is (balloon 1 the event's, 2 the co-operative's).
    if (AetSlot& balloon = objects[base + 7]; balloon.obj)
        aet_node_set_callback("hukidasi_DM", &balloon.obj, aet_cb_balloon_text, uintptr_t(coop_ ? 2 : 1));
    // Rule texts: attack and defence (event page, rule kind 2) or the co-operative rules;
    // the "item" plate for the other event rules. The title text's sprite.
    if (!coop_) {
        // Without a record or a rule the pointer is null and the page falls back to the "item"
        // plate.
        const uint8_t* rule = have_record ? gen_param_rule(record.rule) : nullptr;
        if (rule && rule[23] == 2) {
            set_up(objects[4], p.page, "koubou");
            static const char* const kNodes[3] = {"koubou_info_txt01_DM", "koubou_info_txt02_DM", "koubou_info_txt03_DM"};
            for (int k = 0; k < 3; ++k)
                if (objects[4].obj) aet_node_set_callback(kNodes[k], &objects[4].obj, cb_attack_rule, uintptr_t(k));
        } else {
            set_up(objects[3], p.page, "item");
        }
    } else {
        set_up(objects[6], p.page, "info_union");
        static const char* const kNodes[4] = {"union_info_txt01_DM", "union_info_txt02_DM", "union_info_txt03_DM",
                                              "union_info_txt04_DM"};
        for (int k = 0; k < 4; ++k)
            if (objects[6].obj) aet_node_set_callback(kNodes[k], &objects[6].obj, cb_coop_rule, uintptr_t(k));
    }
    AetSlot& title_text = objects[coop_ ? 17 : 20];
    set_up(title_text, p.frame, "title_text");
    if (title_text.obj)
        aet_node_set_callback("title_txt_DM", &title_text.obj, cb_sprite, uintptr_t(coop_ ? 0x87014bu : 0x120073u));
    countdown = MsCountdownWarning{};
    consumption = MsConsumptionNotice{};
    // The event page has no in-store button. Its row stays empty here, and the later loops over
    // the buttons skip it as well.
    for (int b = 0; b < 3; ++b) {
        if (b == kStore && !coop_) continue;
        set_up(buttons[b][0], p.page, kButton[b][0]);
        touch_region_create(&regions[b], p.page, kRegion[b]);
        if (regions[b]) regions[b]->attr |= TOUCH_ATTR_NO_FRONT;
    }
    touch_region_create(&op_region, p.frame, "t_op");
    if (!scr_voice_muted()) {
        snd_play_voice_exclusive(p.voice);
        voice_left = float(adx_get_voice_length(p.voice));
    }
}

// Called by begin() and again at each rotation. The name node keeps pointing at stage_name, so
// rewriting that buffer changes the shown text. A stage id of SCN_STAGES or more leaves both texts
// empty.
void ModeSelectInfo::bind_stage() {
    // The stage of the rotation entry: its name and subtitle (no stage: empty texts).
    const int id = stage_ids[std::clamp(int(rotation_entry), 0, 3)];
    stage_name[0] = stage_sub[0] = 0;
    if (id < SCN_STAGES) {
        std::snprintf(stage_name, sizeof stage_name, "%s", scn_row(id).name.c_str());
        const char* sub = scn_stage_subtitle(id);
        std::snprintf(stage_sub, sizeof stage_sub, "%s", sub ? sub : "");
    }
    AetSlot& info = objects[coop_ ? 5 : 6];
    text_node(info, "info_txt05_DM", stage_name);
    // The subtitle with the rule's icons (rotation, no requested weapons, no special orders).
    if (info.obj && id < SCN_STAGES)
        aet_node_set_callback("info_txt05_sub_DM", &info.obj, aet_cb_stage_sub_icons,
                              ms_stage_value(record.rule, std::clamp(int(rotation_entry), 0, 3)));
    else
        text_node(info, "info_txt05_sub_DM", stage_sub);
}

// The operator's idle loop has finished its closing part (or is absent).
bool ModeSelectInfo::operator_closed() const {
    // Slot base + 4 is the "ope01_loop" object. Its end counts only after `closing` is set,
    // because until then it is looping; an absent or failed object counts as closed at once, so
    // the join can go on without it.
    AetObj* const* o = &objects[(coop_ ? 7 : 10) + 4].obj;
    return !*o || (*o)->failed || (closing && (aet_obj_is_finished(o) || !aet_obj_is_active(o)));
}

// The page's state is stepped before the closing check, so a join that sets timer_hold starts the
// closing parts in the same call. The return value is always false; the page asks to leave through
// wipe_request.
bool ModeSelectInfo::update(ModeSelectWork* w) {
    if (cancel_lock > 0) --cancel_lock;
    if (rotation_timer > 0) --rotation_timer;
    // The timer restarts from 180 even when the rule does not rotate or no other stage is valid.
    if (rotation_timer == 0) {
        // A rotating rule shows its next stage every three seconds.
        if (rotates && have_record) {
            const int next = ms_rotation_next(rotation_entry, stage_ids);
            if (next != rotation_entry) {
                rotation_entry = next;
                bind_stage();
            }
        }
        rotation_timer = 180;
    }
    if (voice_left > 0) --voice_left;
    // The network battle may become possible (or be lost) while the page shows: the join
    // follows it until a button is chosen, so the buttons do not stay dark for the visit.
    if (state <= 1 && join_allowed() != join) {
        join = !join;
        log_join();
    }
    if (coop_)
        update_coop(w);
    else
        update_event(w);
    // Once the time is held the frame and the operator play their closing parts (after the
    // co-operative page's notice has closed).
    if (w->timer_hold && !closing && !notice) {
        closing = true;
        const int base = coop_ ? 7 : 10;
        for (int i : {0, 1, 2, 3, 4, 7})
            if (objects[base + i].obj) aet_obj_set_segment(&objects[base + i].obj, "loop_end", "end");
    }
    // Dark variants: join and in-store while the pilot cannot join, back during the lock.
    const PageLayout& p = coop_ ? kCoop : kEvent;
    for (int b = 0; b < 3; ++b) {
        if (b == kStore && !coop_) continue;
        // Back goes dark for the first 30 updates, while cancel_lock runs; the others follow
        // `join`. The draw flag of the dark slot shows whether it is already up, so setup and stop
        // happen only on a change.
        const bool dark = b == kBack ? cancel_lock > 0 : !join;
        AetSlot& d = buttons[b][1];
        if (dark && !(d.flags & AET_SLOT_DRAW)) set_up(d, p.page, kButton[b][1]);
        if (!dark && (d.flags & AET_SLOT_DRAW)) {
            aet_obj_stop(&d.obj);
            d.flags &= ~AET_SLOT_DRAW;
        }
    }
    // The countdown warning (hidden while the time is held) and the consumption notice, as on
    // the main screen.
    AetSlot& warn = objects[coop_ ? 15 : 18];
    bool stop = false;
    // select_time counts sixtieths of a second, so 600 is passed as 10.0 seconds.
    if (const char* comp = ms_countdown_warning_step(countdown, float(w->select_time) * (1.0f / 60.0f), &stop)) {
        set_up(warn, p.frame, comp);
    } else if (stop) {
        aet_obj_release(&warn.obj);
        warn.flags &= ~AET_SLOT_DRAW;
    }
    if (warn.obj) aet_obj_set_visible(&warn.obj, !w->timer_hold);
    AetSlot& cons = objects[coop_ ? 16 : 19];
    // Read before the step so that the notice's own state decides what to do with it. With no
    // notice object this is true, which lets a closing stage end.
    const bool cons_closed = played(cons);
    switch (ms_consumption_step(consumption, w->timer_hold != 0, w->select_time <= 0,
                                (game_flow().flags & cflag::HAS_CARD) != 0, pdata_get_free_time(), cons_closed)) {
    case MS_CONS_PLAY_SST: set_up(cons, p.frame, "cons_sst"); break;
    case MS_CONS_PLAY_GP: set_up(cons, p.frame, "cons_gp"); break;
    case MS_CONS_CLOSE_SST:
    case MS_CONS_CLOSE:
        if (cons.obj) aet_obj_set_segment(&cons.obj, "loop_end", "end");
        break;
    default: break;
    }
    for (AetSlot& s : objects)
        if (s.obj && (s.flags & AET_SLOT_DRAW)) aet_obj_update(s.obj);
    for (auto& b : buttons)
        for (AetSlot& s : b)
            if (s.obj && (s.flags & AET_SLOT_DRAW)) aet_obj_update(s.obj);
    return false;
}

namespace {
// A region that was not created, such as the event page's in-store one, never counts as touched.
bool touched(const ModeSelectInfo* page, int b) {
    return page->regions[b] && scr_region_pressed(page->regions[b]);
}
void play_voice(int32_t v) {
    if (scr_voice_muted()) return;
    snd_play_voice_exclusive(v);
}
}  // namespace

// State 1 waits for a button and 2 branches on it. A faction event without a stored side passes
// through 3, 4 and 5 for the animation; every join then waits in 6 for the operator to close, sets
// `decided` in 7 and rests in 8. Back goes straight from 2 to 8.
void ModeSelectInfo::update_event(ModeSelectWork* w) {
    switch (state) {
    case 0:
        state = 1;
        break;
    case 1:
        if (w->confirmed) break;
        // Only the first touched button is handled in one update, with join before back. A touch
        // on a dark button plays the refusal cue and changes nothing else.
        for (int b : {kJoin, kBack}) {
            if (!touched(this, b)) continue;
            if (b == kBack && cancel_lock <= 0) {
                scr_se(kCueBack);
                w->confirmed = 1;
                chosen = 1;
                state = 2;
            } else if (b == kJoin && join) {
                // timer_hold matters beyond the time itself: it starts the operator's closing
                // part, which state 6 waits for. Back does not set it.
                scr_se(kCueJoin);
                w->confirmed = 1;
                w->timer_hold = 1;
                chosen = 0;
                state = 2;
            } else {
                scr_se(kCueRefused);
            }
            break;
        }
        break;
    case 2:
        if (chosen == 1) {
            // Clearing `confirmed` undoes the mark set in state 1, because state 1 ignores input
            // while it is set.
            w->pending_screen = 0;
            w->confirmed = 0;
            w->wipe_request = 1;
            state = 8;
        } else if ((record.id >> 12) == 1) {
            const int stored = ms_info_stored_side(record.id);
            if (stored == 0 || stored == 1) {
                side = stored;
                state = 6;
            } else {
                side = (game_rand() & 1) ? 0 : 1;
                side_timer = 30;
                state = 3;
            }
        } else {
            state = 6;
        }
        break;
    case 3:
        // The test before the decrement makes the cue and the start flag happen once; at 0 the
        // timer stays put while state 3 waits for the first mark.
        if (side_timer > 0 && --side_timer == 0) {
            scr_se(kCueSide);
            side_flags |= 0x1;
        }
        step_side();
        if (side_flags & 0x2) {
            play_voice(side == 0 ? 0x41014F02 : 0x41024F02);
            state = 4;
        }
        break;
    case 4:
        step_side();
        if (side_flags & 0x4) {
            play_voice(side == 0 ? 0x4101581F : 0x4102581F);
            state = 5;
        }
        break;
    case 5:
        step_side();
        if (side_flags & 0x8) state = 6;
        break;
    case 6: {
        // The game flow is written only after the operator has closed. event_team is set for
        // category 1 alone and keeps its old value for other events.
        if (!operator_closed()) break;
        GameFlowState& g = game_flow();
        g.event_code = record.id;
        g.pending_event_code = record.id;
        if ((record.id >> 12) == 1) g.event_team = side;
        w->choice = 4;
        state = 7;
        break;
    }
    case 7:
        // Set one update after `choice`, so the choice is in place before the decision is
        // announced.
        w->decided = 1;
        w->wipe_request = 1;
        state = 8;
        break;
    default:
        break;
    }
}

// The side object: start to "point" (flag 0x1 given), "point" to "point2" (0x2 once the
// first part ends), then to the end (0x4), 0x8 when it is gone.
void ModeSelectInfo::step_side() {
    AetSlot& s = objects[9];
    const uint32_t page = kEvent.page;
    const char* comp = side == 0 ? "uteam_vova" : "uteam_ziv";
    if ((side_flags & 0x1) && !(s.flags & AET_SLOT_DRAW) && !(side_flags & 0x2)) {
        aet_obj_setup_segment(page, 0, &s.obj, comp, nullptr, "point", kPriority);
        s.flags |= AET_SLOT_DRAW;
        // Returns so that a segment just started is not judged finished in the same call.
        return;
    }
    if (!(s.flags & AET_SLOT_DRAW) || !played(s)) return;
    if (!(side_flags & 0x2)) {
        side_flags |= 0x2;
        aet_obj_set_segment(&s.obj, "point", "point2");
    } else if (!(side_flags & 0x4)) {
        side_flags |= 0x4;
        aet_obj_set_segment(&s.obj, "point2", nullptr);
    } else {
        side_flags |= 0x8;
    }
}

// Join goes 1, 2, 7, 8, 9. The in-store battle goes through the notice first: 3 opens it, 4 waits
// for the answer, 5 closes it after a yes and leads to 7, and 6 closes it after a no and leads
// back to 1.
void ModeSelectInfo::update_coop(ModeSelectWork* w) {
    switch (state) {
    case 0:
        state = 1;
        break;
    case 1:
        if (w->confirmed) break;
        for (int b : {kJoin, kStore, kBack}) {
            if (!touched(this, b)) continue;
            if (b == kBack && cancel_lock <= 0) {
                scr_se(kCueBack);
                w->confirmed = 1;
                chosen = 2;
                state = 2;
            } else if (b == kStore && join) {
                // Unlike join, this does not set `confirmed` or timer_hold yet; state 4 sets both
                // once the notice is answered with yes.
                scr_se(kCueJoin);
                chosen = 1;
                state = 2;
            } else if (b == kJoin && join) {
                scr_se(kCueJoin);
                w->confirmed = 1;
                w->timer_hold = 1;
                chosen = 0;
                state = 2;
            } else {
                scr_se(kCueRefused);
            }
            break;
        }
        break;
    case 2:
        if (chosen == 0) {
            state = 7;
        } else if (chosen == 1) {
            state = 3;
        } else {
            w->pending_screen = 0;
            w->confirmed = 0;
            w->wipe_request = 1;
            state = 9;
        }
        break;
    case 3: {
        // The clamp keeps the band inside the four entries of kGrade.
        const int band = std::clamp(ms_grade_band(), 0, 3);
        // Static, so the text outlives the call that opens the notice.
        static char text[512];
        std::snprintf(text, sizeof text, MS_INFO_STORE_NOTICE, kGrade[band]);
        if (popup_open(&notice, 8, 0x2206, 10.0f) && notice) {
            popup_set_priority(&notice, 8.0f);
            popup_set_text(&notice, text);
        }
        state = 4;
        break;
    }
    case 4: {
        // If the notice could not be opened this counts as a no, and the page returns to its
        // buttons instead of waiting for an answer that cannot come.
        const int r = notice ? popup_get_result(&notice) : POPUP_ANSWER_NO;
        if (r == POPUP_ANSWER_OK || r == POPUP_ANSWER_YES) {
            w->confirmed = 1;
            w->timer_hold = 1;
            state = 5;
        } else if (r == POPUP_ANSWER_NO) {
            // Forgets the in-store choice so that state 7 does not mistake a later join for one.
            chosen = -1;
            state = 6;
        } else if (popup_is_timed_out(&notice)) {
            popup_set_cursor(&notice, 4);
        }
        break;
    }
    case 5:
    case 6:
        // `notice` must become null here: update() holds back the closing parts while it is set,
        // and state 7 waits for the operator's closing part.
        if (!notice || popup_is_closed(&notice)) {
            if (notice) popup_close(&notice);
            notice = nullptr;
            state = state == 5 ? 7 : 1;
        }
        break;
    case 7: {
        if (!operator_closed()) break;
        // `chosen` is still 1 only when the notice was accepted; this is what separates the
        // in-store battle from a plain join, as both write the same event code and choice.
        if (chosen == 1) w->store_coop = 1;
        GameFlowState& g = game_flow();
        g.event_code = record.id;
        g.pending_event_code = record.id;
        w->choice = 6;
        state = 8;
        break;
    }
    case 8:
        w->decided = 1;
        w->wipe_request = 1;
        state = 9;
        break;
    default:
        break;
    }
}

// Releases objects, regions and the notice before the banks they were made from. A notice still
// open, for instance when the screen is left during state 4, is closed here too.
void ModeSelectInfo::end(ModeSelectWork*) {
    const PageLayout& p = coop_ ? kCoop : kEvent;
    aet_obj_free_array(objects, 21);
    for (auto& b : buttons) aet_obj_free_array(b, 2);
    for (TouchRegion*& r : regions)
        if (r) touch_region_destroy(&r);
    if (op_region) touch_region_destroy(&op_region);
    if (notice) popup_close(&notice);
    notice = nullptr;
    adx_stop_voices();
    aet_free_bank(p.layout_bank);
    spr_free_bank(p.sprite_bank);
}

void ModeSelectInfo::draw(ModeSelectWork*) {
    aet_obj_draw_array(objects, 21);
    for (auto& b : buttons) aet_obj_draw_array(b, 2);
}
