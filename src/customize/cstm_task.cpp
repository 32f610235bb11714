// The customise task (see cstm_task.h).
#include "customize/cstm_task.h"

#include <cstdio>
#include <cstring>

#include "base/bytes.h"
#include "base/heap.h"
#include "base/log.h"
#include "base/task.h"
#include "card/card_services.h"
#include "card/cardtask.h"
#include "core/gameflow.h"
#include "core/modes.h"
#include "customize/customize_imports.h"
#include "customize/cstm_records.h"
#include "customize/cstm_modes.h"
#include "customize/cstm_select.h"
#include "customize/cstm_sub.h"
#include "customize/item_work.h"
#include "customize/shop.h"
#include "hud/msg_window.h"
#include "hud/overlay_env.h"
#include "hud/popup.h"
#include "hud/wipe.h"
#include "platform/script.h"
#include "sound/movie_task.h"
#include "ui2d/aet.h"
#include "render/spr.h"
#include "ui2d/touch.h"

namespace {

constexpr uint32_t kTag = make_tag("CSTM");
constexpr uint32_t kStatusMenuRan = 0x100, kStatusMenuTime = 0x400;
constexpr uint32_t kFlowBlocking = cflag::PDATA_ACTIVE | cflag::PLAY_STOPPED | cflag::POINTS_OUT;
constexpr float kMsgDepth = 21.0f;

// Frames left, carried between visits: cstm_task_init copies it into the work and cstm_task_exit
// writes the remainder back.
int g_selection_time = 900;

// Rounds toward zero: 599 frames give 9 and 59 give 0, and a count slightly below zero also gives
// 0.
int seconds_of(int frames) { return int(float(frames) * (1.0f / 60.0f)); }

CustomizeTaskWork* as_work(void* p) { return static_cast<CustomizeTaskWork*>(p); }

// The shared block's pointers and copies of the task's fields.
void publish(CustomizeTaskWork& w) {
    CustomizeShared& s = w.shared;
    s.mode_id = w.mode_id;
    s.time_left = w.time_left;
    s.edited = w.edited;
    s.saved = w.saved;
    // From here on most fields are pointers into the work, so the sub screen's copy of the block
    // reads live data through them, while `edited` and `saved` above are snapshots of this call.
    // The pointers hold only as long as the work does.
    s.item_work = &w.item_work;
    s.stats = &w.stats;
    s.chip_slots_saved = w.chip_slots_saved;
    // Flattened to bytes: set i starts at i * CSTM_NET_SET_BYTES, so set 2 is at 168.
    s.net_sets = &w.net_sets[0][0];
    s.session_block = w.session_block;
    s.requested_items = w.requested_items;
}

// The table's order is the mode id's order. Ids outside 0..7, such as the -1 held before the first
// mode, give "none".
const char* mode_name(int id) {
    static const char* const kNames[8] = {"menu", "robot", "shop", "paint", "avatar", "token", "chip", "test"};
    return id >= 0 && id < 8 ? kNames[id] : "none";
}

// A run's log and its input script follow the visit: each mode as it begins, each question
// once its window is open for an answer (and the mode again once it has closed).
void report_mode(const CustomizeTaskWork& w) {
    char name[32];
    std::snprintf(name, sizeof name, "customize %s", mode_name(w.mode_id));
    log_print(13, "cstm: mode %d (%s), %.0f GP\n", int(w.mode_id), mode_name(w.mode_id), double(pdata_get_game_points()));
    plat_script_state_entered(name);
}
// `reported_tag` makes this fire once per question rather than once per frame. It returns to 0
// only when the window is fully closed with nothing pending, and that is also the moment the
// running mode is announced again.
void report_question(CustomizeTaskWork& w) {
    const MsgWindow* m = w.message_window;
    const bool open = m && !w.msg_pending && m->state == MSGWIN_OPEN && m->choice < 0;
    if (open && w.reported_tag != w.message_tag) {
        w.reported_tag = w.message_tag;
        log_print(13, "cstm: question %d\n", int(w.message_tag));
        plat_script_state_entered("customize question");
    } else if (!cstm_msg_is_open(w) && w.reported_tag != 0) {
        w.reported_tag = 0;
        report_mode(w);
    }
}

}  // namespace

// These strings must match what report_mode and report_question pass to plat_script_state_entered,
// so the mode names come from the same table.
std::vector<std::string> cstm_script_waits() {
    std::vector<std::string> out;
    for (int id = 0; id < 8; ++id) out.push_back(std::string("customize ") + mode_name(id));
    out.push_back("customize question");
    return out;
}

namespace {

// Filters the five requested ids into the work's copy. With 9 owned, {5, 0, 9, 12, 0xFFFF} becomes
// {5, 12, 0, 0, 0}; the two bytes after the ids are kept as read.
void refresh_requested(CustomizeTaskWork& w) {
    uint8_t raw[12] = {};
    pdata_get_requested_items(raw);
    // Owned ids leave the list; the later ids move up.
    uint16_t ids[5] = {};
    int n = 0;
    for (int i = 0; i < 5; ++i) {
        const uint16_t id = bytes::get_u16le(raw + 2 * size_t(i));
        if (id != 0 && id != 0xFFFF && !cstm_item_work_is_owned(&w.item_work, id)) ids[n++] = id;
    }
    for (int i = 0; i < 5; ++i) bytes::put_u16le(raw + 2 * size_t(i), ids[i]);
    std::memcpy(w.requested_items, raw, sizeof raw);
}

bool flow_blocked() { return (game_flow().flags & kFlowBlocking) != 0; }

}  // namespace

int cstm_selection_time() { return g_selection_time; }
void cstm_set_selection_time(int frames) { g_selection_time = frames; }

uint16_t cstm_requested_item(const CustomizeTaskWork& w, int i) {
    return i >= 0 && i < 5 ? bytes::get_u16le(w.requested_items + 2 * size_t(i)) : 0;
}

bool cstm_is_requested(const CustomizeTaskWork& w, uint32_t id) {
    // 0 marks an empty slot, so without this test id 0 would match any list that isn't full.
    if (id == 0) return false;
    for (int i = 0; i < 5; ++i)
        if (cstm_requested_item(w, i) == id) return true;
    return false;
}

void cstm_cue(int32_t cue) { hud_cue(cue, 2); }

void cstm_red_line(char* out, size_t cap, const char* line) {
    // The literals are split because a hex escape takes every hex digit after it: "\x1bc" would
    // read the c as part of the number. `cap` must leave room for the markup too, since a cut line
    // loses the codes that end the red span.
    std::snprintf(out, cap, "\x1b" "c#0xffff0000" "\x1b" "?-1" "\x1d" "%s" "\x1b" "?0" "\x1d", line ? line : "");
}

// Returns true when the message was opened or queued, false when there is no window or the window
// refused to open. Only one message can wait: any new call drops the one still pending.
bool cstm_msg_open(CustomizeTaskWork& w, int tag, const char* text, uint32_t buttons, int timeout) {
    // The tag names the question even without a window, so that its answer (none) is
    // still taken for it.
    w.message_tag = tag;
    w.msg_pending = 0;
    if (!w.message_window) return false;
    MsgWindow* m = w.message_window;
    if (m->state != MSGWIN_CLOSED && m->state != MSGWIN_OPEN) {
        // The previous message is still closing; a new one now would be lost with it.
        w.msg_pending = 1;
        w.msg_pending_buttons = buttons;
        w.msg_pending_timeout = timeout;
        // The text is copied, so the caller's buffer need not outlive the call; it is cut to fit
        // the 1024-byte buffer.
        std::snprintf(w.msg_pending_text, sizeof w.msg_pending_text, "%s", text ? text : "");
        return true;
    }
    if (!msgwin_open(&w.message_window, buttons, -1, 0, timeout)) return false;
    msgwin_set_text(text, &w.message_window);
    m->priority = kMsgDepth;
    return true;
}

void cstm_msg_step(CustomizeTaskWork& w) {
    MsgWindow* m = w.message_window;
    if (!m) return;
    if (w.msg_pending && m->state == MSGWIN_CLOSED && !m->open_request) {
        // Cleared before the attempt, so a message the window refuses is dropped and not retried
        // every frame.
        w.msg_pending = 0;
        if (msgwin_open(&w.message_window, w.msg_pending_buttons, -1, 0, w.msg_pending_timeout)) {
            msgwin_set_text(w.msg_pending_text, &w.message_window);
            m->priority = kMsgDepth;
        }
    }
    msgwin_update(m);
}

bool cstm_msg_is_open(const CustomizeTaskWork& w) {
    const MsgWindow* m = w.message_window;
    // A queued message, a requested opening and a window still closing all count as open, so a
    // caller waiting for false waits until the window is completely gone.
    return m && (w.msg_pending || m->state != MSGWIN_CLOSED || m->open_request);
}

int cstm_msg_answer(const CustomizeTaskWork& w) {
    const MsgWindow* m = w.message_window;
    if (!m) return -2;
    // While a message waits, `choice` may still be the previous question's, so it must not be
    // taken as the answer to the new tag.
    if (w.msg_pending) return -1;
    return m->choice < 0 ? -1 : m->choice;
}

CustomizeTaskWork* cstm_task_work() {
    TaskInfo* t = find_task_by_uid(int32_t(kTag));
    return t && (t->flags & TASK_ACTIVE) && t->work ? as_work(t->work) : nullptr;
}

TaskInfo* cstm_task_open() {
    // Looked up before open_task, because afterwards the task would be found in either case.
    // Handlers are set only on a new task.
    const bool existed = find_task_by_uid(int32_t(kTag)) != nullptr;
    TaskInfo* t = open_task(int(sizeof(CustomizeTaskWork)), TASK_TID_TAGGED, int32_t(kTag), 6);
    if (!t) {
        log_print(3, "cstm: no free task record\n");
        return nullptr;
    }
    t->flags |= TASK_SCREEN;
    if (!existed) {
        t->init = cstm_task_init;
        t->update = cstm_task_update;
        t->exit = cstm_task_exit;
        t->draw = cstm_task_draw;
    }
    return t;
}

TaskInfo* cstm_task_close() {
    TaskInfo* t = find_task_by_uid(int32_t(kTag));
    // A protected task is left running, yet it is still returned, so a non-null result does not
    // mean that closing has begun. The task's own way out in cstm_task_update clears the
    // protection first.
    if (t && (t->flags & TASK_ACTIVE) && !(t->flags & TASK_PROTECTED)) t->flags |= TASK_CLOSING;
    return t;
}

void cstm_task_init(void* p) {
    CustomizeTaskWork& w = *as_work(p);
    cstm_exchange_list_build();
    aet_load_bank(18);
    spr_load_bank(64);
    aet_load_bank(int(CSTM_LAYOUT_BANK));
    for (int b : {11, 124, 94}) spr_load_bank(b);

    w.time_left = g_selection_time;
    // With no current mode and mode 0 pending, the first update creates the Menu through the same
    // path as any later switch.
    w.mode_id = -1;
    w.next_mode_id = 0;
    // Seeded with the current second so that a visit starting below ten seconds doesn't sound the
    // countdown cue at once.
    w.time_shown = seconds_of(w.time_left);
    w.finish_requested = w.closing = w.input_blocked = w.camera_button_enabled = w.camera_turned = 0;
    w.first_entry = 1;
    w.message_tag = 0;

    // The item block: refresh the ownership bits and the newly available items, store,
    // mark the new ones, keep the saved copies of the two ownership sets.
    pdata_copy_custom_block(w.item_work);
    cstm_item_work_eval_grants(&w.item_work, 0xFFFFFFFFu);
    cstm_item_work_eval_unlocks(&w.item_work, 0xFFFFFFFFu);
    pdata_set_items(w.item_work);
    pdata_copy_custom_block(w.item_work);
    cstm_item_work_collect_recent(&w.item_work);
    cstm_item_work_save(&w.item_work);
    pdata_set_items(w.item_work);

    CustomData cd;
    pdata_get_custom(cd);
    w.edited = w.saved = w.revert = cd;
    pdata_get_stats(w.stats);
    // A snapshot to compare with: `shared.stats` points at the live block, whose fab-chip words
    // may change during the visit.
    std::memcpy(w.chip_slots_saved, w.stats.b + CSTM_STATS_FAB_CHIPS, sizeof w.chip_slots_saved);
    std::memset(w.net_sets, 0, sizeof w.net_sets);
    cstm_imports().net_sets(w.net_sets);
    std::memset(w.session_block, 0, sizeof w.session_block);
    const bool session = cstm_imports().session_block(w.session_block);
    refresh_requested(w);

    w.mode = nullptr;
    std::memset(static_cast<void*>(&w.shared), 0, sizeof w.shared);
    // Must follow the memset above, which would wipe the bit; hence the result is held in
    // `session` until here.
    if (session) w.shared.events[2] |= 1u << 16;
    w.shared.view = -1;
    w.shared.voice_time = 0;
    publish(w);
    w.shared.mode_id = -1;

    w.sub_screen = customize_sub_create(w.shared);
    msgwin_create(&w.message_window);
    touch_enable_buttons(true);
    cstm::region_make(&w.camera_region, CSTM_LAYOUT_ROBOT, "t_camera_cust_kitai", TOUCH_ATTR_NO_FRONT | TOUCH_ATTR_NO_HITS);
}

void cstm_task_update(void* p) {
    CustomizeTaskWork& w = *as_work(p);
    const int elapsed = hud_frames_elapsed();

    // 1. The selection time runs only while the Menu shows.
    if (w.time_left > 0 && w.mode_id == 0) w.time_left -= elapsed;
    const int seconds = seconds_of(w.time_left);
    // Sounds once for each new second below ten: going from 600 to 599 frames turns 10 into 9 and
    // plays it. The clock stands still outside the Menu, so the value then doesn't change and no
    // cue repeats.
    if (seconds < 10 && seconds != w.time_shown) cstm_cue(0x100E1);
    w.time_shown = seconds;

    // 2. The voice line's remaining length.
    if (w.shared.voice_time > 0) w.shared.voice_time -= float(elapsed) * 1.0f;

    // 3. The camera-turn button.
    w.camera_toggled = 0;
    if (w.camera_button_enabled && !w.closing && !cstm_msg_is_open(w) && w.camera_region &&
        (w.camera_region->state & TOUCH_PRESSED)) {
        w.camera_turned ^= 1;
        cstm_cue(0x100BE);
        w.camera_toggled = 1;
    }

    // 4. Input blocked by a popup or the game flow.
    w.input_blocked = popup_is_busy() || flow_blocked();

    // 5. The confirmation's affordability, then the window.
    cstm_check_confirm_funds(&w);
    // Stepped before the mode's update further down, so the mode sees this frame's answer.
    cstm_msg_step(w);
    report_question(w);

    if (w.closing) {
        // 6. Behind the wipe.
        if (!wipe_cover(w.finish_requested ? 1 : 2)) w.closing = 0;
    } else {
        // 7. Mode switching and the running mode.
        if (w.next_mode_id != -1) {
            // The old mode is ended and destroyed before the next is created, so two modes never
            // exist together. After a wipe this runs on the update following the one that cleared
            // `closing`.
            if (w.mode) {
                w.mode->end(w);
                destroy_customize_mode(&w.mode);
            }
            movie_pause(1);
            w.mode = create_customize_mode(w.next_mode_id);
            w.mode_id = w.next_mode_id;
            // Cleared before begin(), so a switch requested from inside begin() is kept for the
            // next update.
            w.next_mode_id = -1;
            if (w.mode) w.mode->begin(w);
            report_mode(w);
        }
        if (w.mode && w.mode->update(w)) {
            // A finished mode 1..6 goes back to the Menu and mode 7 goes to mode 1. When the Menu
            // finishes, `next_mode_id` stays as it is, so the Menu's own choice of destination
            // stands.
            if (w.mode_id >= 1 && w.mode_id <= 6) w.next_mode_id = 0;
            else if (w.mode_id == 7) w.next_mode_id = 1;
            // Starts the wipe; until it has covered the screen, the mode is still drawn but no
            // longer updated.
            w.closing = 1;
        }
    }

    // 8. Hand-off to the sub screen.
    publish(w);
    uint32_t& ev3 = w.shared.events[3];
    // Only bits 10 to 14 belong to the task and are rebuilt each frame; the other bits of the word
    // pass through untouched.
    ev3 &= ~((1u << 10) | (1u << 11) | (1u << 12) | (1u << 13) | (1u << 14));
    if (w.closing) ev3 |= 1u << 10;
    if (cstm_msg_is_open(w)) ev3 |= 1u << 11;
    if (w.camera_button_enabled) ev3 |= 1u << 12;
    if (w.camera_turned) ev3 |= 1u << 13;
    if (w.camera_toggled) ev3 |= 1u << 14;
    if (w.sub_screen) {
        std::memcpy(static_cast<void*>(&w.sub_screen->shared), &w.shared, sizeof w.shared);
        customize_sub_update(w.sub_screen);
    }

    // 9. The player's status word.
    uint32_t& status = pdata_current().status;
    status |= kStatusMenuRan;
    if (w.time_left > 0 && w.mode_id == 0) status |= kStatusMenuTime;

    // 10. Leaving.
    if (w.finish_requested && !w.closing) {
        if (game_flow().mode == CUSTOMIZE) game_flow().result += 1;
        if (TaskInfo* t = find_task_by_uid(int32_t(kTag))) {
            t->flags &= ~TASK_PROTECTED;
            t->flags |= TASK_CLOSING;
        }
    }
}

void cstm_task_draw(void* p) {
    CustomizeTaskWork& w = *as_work(p);
    if (w.sub_screen) {
        // Copied again because the block may have changed since the update's copy.
        std::memcpy(static_cast<void*>(&w.sub_screen->shared), &w.shared, sizeof w.shared);
        customize_sub_draw(w.sub_screen);
    }
    if (w.mode) w.mode->draw(w);
    msgwin_draw(w.message_window);
}

void cstm_task_exit(void* p) {
    CustomizeTaskWork& w = *as_work(p);
    g_selection_time = w.time_left;
    aet_free_bank(int(CSTM_LAYOUT_BANK));
    spr_free_bank(11);
    aet_free_bank(18);
    for (int b : {64, 124, 94}) spr_free_bank(b);
    // Leaving does not end the running mode, so it is usually still alive here and must be ended
    // while the work it uses exists.
    if (w.mode) {
        w.mode->end(w);
        destroy_customize_mode(&w.mode);
    }
    customize_sub_exit(&w.sub_screen);
    msgwin_release(&w.message_window);
    touch_enable_buttons(false);
    touch_region_destroy(&w.camera_region);
    pdata_recalc_stats();
}
