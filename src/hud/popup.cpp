// The popup task: the window queue, set-up, the front window's frame, buttons, drawing,
// and the closing of windows whose owner screen has ended.
#include "hud/popup.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "base/task.h"
#include "card/prices.h"
#include "hud/closing_notice.h"
#include "hud/lifecycle.h"
#include "hud/overlay_env.h"
#include "ui2d/aet_obj.h"
#include "ui2d/touch.h"

namespace {

// The one popup queue, shared by the whole API below. head is the oldest living window and the
// only one that is updated, so later windows wait behind it with their timers standing still.
// count and blocking are derived by recount() after a window is added or freed. While open is
// false, popup_open refuses and the update does nothing.
struct PopupTask {
    bool open = false;
    PopupWindow* head = nullptr;
    int count = 0;
    int blocking = 0;
};
PopupTask g;

// Indexed by PopupWindow::size: 0, 1 and 2 stand for the three sized frames, and -1 means the
// plain layout, which must not index these tables.
const char* const kSizeNames[3] = {"4", "6", "8"};
const char* const kBare[3] = {"waku_base_no_S", "waku_base_no_M", "waku_base_no_L"};
// Indexed by style 0 to 8. Styles 5 and 8 reuse the frames of styles 2 and 1.
const char* const kStyleFrames[9] = {"continue",   "game_end01", "game_end02",     "game_end03", "game_end04",
                                     "game_end02", "staffroll",  "return_to_menu", "game_end01"};
// Indexed by button number, which is also the answer a button gives. Number 3, the game-point
// button, has no entry and is handled apart.
const char* const kKinds[3] = {"ok", "no", "yes"};

// Indexed by the credit state. State 2 is also the one lamp_lit() requires, so the last prompt
// goes with a button that can light.
const char* kCoinTexts[3] = {"コインを投入してください", "コインを追加してください", "ＧＰ購入ボタンを押して下さい"};
const char* kNoPurchase = "現在、ＧＰ追加購入はできません";
const char* kLampText = "ゲームを再開できます";
const char* kCardText = "ゲーム終了の際はＩＣカードを忘れずにお持ち帰りください";

bool purchase_allowed() { return hud_gp_purchase_allowed(); }
bool error_pending() { return hud_error_pending(); }
int credit_state() { return hud_gp_credit_state(); }

uint32_t frame_layout(const PopupWindow* w) { return w->size >= 0 ? POPUP_SIZED_LAYOUT : POPUP_LAYOUT; }

// The answer for a window that closes without a press. If several default bits are set, OK wins
// over NO and NO over YES; with none the result stays -1, the same as unanswered.
int default_answer(uint32_t o) {
    if (o & POPUP_DEFAULT_OK) return POPUP_ANSWER_OK;
    if (o & POPUP_DEFAULT_NO) return POPUP_ANSWER_NO;
    if (o & POPUP_DEFAULT_YES) return POPUP_ANSWER_YES;
    return -1;
}

// At most one icon is shown; the first bit in this order wins.
const char* icon_name(uint32_t o) {
    if (o & POPUP_ICON_RENEWAL) return "renewal";
    if (o & POPUP_ICON_SUP) return "sup";
    if (o & POPUP_ICON_SNIPE) return "snipe";
    if (o & POPUP_ICON_HEAVY) return "heavy";
    return nullptr;
}

// The frame's text box: the window's own text and callback, or the coin prompt.
bool draw_text(SprDraw* sprite, uintptr_t user) {
    const PopupWindow* w = reinterpret_cast<const PopupWindow*>(user);
    // Style 0 ignores the window's own text and shows the coin prompt, chosen anew at each draw so
    // that it follows the credit state.
    if (w->style != 0) {
        bool drawn = false;
        if ((w->flags & POPUP_W_TEXT) && w->text) drawn = aet_node_text_callback(sprite, uintptr_t(w->text));
        if ((w->flags & POPUP_W_TEXT) && w->text_cb) w->text_cb(sprite, w->text_value);
        return drawn;
    }
    if (!closing_notice_allows_play() || error_pending()) return false;
    // The clamp keeps the table index valid: a state of -1 reads entry 0 and a state of 5 reads
    // entry 2.
    const char* text = purchase_allowed() ? kCoinTexts[std::clamp(credit_state(), 0, 2)] : kNoPurchase;
    // The coin prompt prints at 24 pixels, larger than the node's own texts.
    const AetNode* node = aet_current_node();
    if (!node) return aet_node_text_callback(sprite, uintptr_t(text));
    // The parameters are copied so that the larger size applies to this text only and the node
    // keeps its own.
    AetNodeParams prompt = node->params;
    prompt.size = 24;
    aet_node_draw_text(&prompt, text, sprite);
    return true;
}
bool draw_lamp_text(SprDraw* sprite, uintptr_t) {
    return purchase_allowed() && aet_node_text_callback(sprite, uintptr_t(kLampText));
}

// Sets up one button from a window that already has its size and priority. Buttons 0 to 2 get
// their plate here; the game-point button gets its picture from button_update, once the lamp is
// known.
void button_setup(PopupWindow* w, int i) {
    PopupButton& b = w->buttons[i];
    b.enabled = 1;
    b.index = i;
    b.step = 0;
    // -1 equals neither lit (1) nor dark (0), so the first update is sure to load a lamp picture.
    b.lamp = -1;
    char name[32];
    if (i < 3) {
        if (w->size >= 0)
            std::snprintf(name, sizeof name, "btn_%s_%s", kKinds[i], kSizeNames[w->size]);
        else
            std::snprintf(name, sizeof name, "btn_%s", kKinds[i]);
        // Size 1 and button 2 give "btn_yes_6"; without a size the same button is "btn_yes".
        hud_loop_in(&b.slots[0].obj, frame_layout(w), name, w->priority);
    }
    if (i < 3) {
        if (w->size >= 0)
            std::snprintf(name, sizeof name, "t_%s_%s", kKinds[i], kSizeNames[w->size]);
        else
            std::snprintf(name, sizeof name, "t_%s", kKinds[i]);
    } else if (w->size < 0) {
        std::snprintf(name, sizeof name, "t_gp_button");
    } else {
        return;  // sized windows: the game-point button has no region
    }
    // The group ties the region to the popups, so it stays usable when popup_task_update restricts
    // touch to that group.
    if (touch_region_create(&b.region, frame_layout(w), name) && b.region) b.region->group = int32_t(POPUP_TOUCH_GROUP);
}

// Resets a window and builds its picture from style, options, seconds and owner, which popup_open
// fills in first. It drops any text, so text, callback and cursor have to be set after opening.
void window_setup(PopupWindow* w) {
    w->result = -1;
    w->selected = -1;
    w->size = -1;
    w->priority = 24.0f;
    w->state = 0;
    std::free(w->text);
    w->text = nullptr;
    w->text_cb = nullptr;
    w->text_value = 0;
    w->countdown_pending = 0;
    w->time_left = 0;
    w->countdown_seconds = 0;
    w->flags &= ~(POPUP_W_CLOSE | POPUP_W_REMOVE | POPUP_W_ANSWERED | POPUP_W_PUSHED | POPUP_W_TEXT);
    w->flags |= POPUP_W_ALIVE | POPUP_W_BLOCKING;
    const uint32_t o = w->options;
    if (o & POPUP_NOT_BLOCKING) w->flags &= ~POPUP_W_BLOCKING;
    float t = w->seconds;
    // A given time beats the default: COUNT10 with 0 seconds becomes 10, while COUNT10 with 7
    // seconds stays 7.
    if (o & (POPUP_COUNT10 | POPUP_COUNT20)) {
        const float given = t;
        if ((o & POPUP_COUNT10) && given <= 0) t = 10;
        if ((o & POPUP_COUNT20) && given <= 0) t = 20;
        w->countdown_pending = 1;
        w->countdown_seconds = t;
    } else if (t <= 0) {
        // Without a countdown or a given time, a yes/no question gets 10 seconds and a window with
        // OK gets 5. Other windows keep 0, and with auto-close they start to leave on their first
        // update.
        if ((o & POPUP_NO) && (o & POPUP_YES))
            t = 10;
        else if (o & POPUP_OK)
            t = 5;
    }
    w->seconds = t;
    // Time is kept in frames: 10 seconds at 60 frames a second are 600.
    w->time_left = int(t * hud_frame_rate());
    // If several size bits are set, the largest wins, because the later lines overwrite the
    // earlier ones.
    if (o & POPUP_SIZE4) w->size = 0;
    if (o & POPUP_SIZE6) w->size = 1;
    if (o & POPUP_SIZE8) w->size = 2;
    const bool any_button = (o & (POPUP_OK | POPUP_NO | POPUP_YES | POPUP_GP)) != 0;
    if (w->size >= 0) {
        hud_loop_in(&w->slots[0].obj, POPUP_SIZED_LAYOUT, "waku_bg", w->priority);
        char name[32];
        if (any_button)
            std::snprintf(name, sizeof name, "waku_base_%s", kSizeNames[w->size]);
        else
            std::snprintf(name, sizeof name, "%s", kBare[w->size]);
        hud_loop_in(&w->slots[1].obj, POPUP_SIZED_LAYOUT, name, w->priority);
    } else {
        // A style outside 0 to 8 borrows the frame of style 0, but w->style keeps its value, so
        // draw_text still treats the window as one with its own text.
        const int st = w->style >= 0 && w->style <= 8 ? w->style : 0;
        hud_loop_in(&w->slots[1].obj, POPUP_LAYOUT, kStyleFrames[st], w->priority);
    }
    // The window itself is the callback's argument, so it must outlive its frame object;
    // free_window releases the objects before it deletes the window.
    aet_node_set_callback("txt_DM", &w->slots[1].obj, draw_text, uintptr_t(w));
    if (o & POPUP_CARD) {
        hud_loop_in(&w->slots[4].obj, POPUP_LAYOUT, "card", w->priority);
        aet_node_set_callback("card_DM", &w->slots[4].obj, aet_node_text_callback, uintptr_t(kCardText));
    }
    // The icon is left out for good if its sprite bank is not ready at this moment; nothing tries
    // again later.
    if (const char* icon = icon_name(o))
        if (hud_sprite_bank_ready(64)) hud_loop_in(&w->slots[5].obj, POPUP_ICON_LAYOUT, icon, w->priority);
    aet_obj_setup_comp(POPUP_LAYOUT, 0, &w->slots[6].obj, "open", w->priority);
    // Option bits 0 to 3 switch on the buttons of the same number, so bits 0 and 2 give OK and
    // yes.
    for (int i = 0; i < 4; ++i)
        if (o & (1u << i)) button_setup(w, i);
    // One opening cue per window: the first bit found in this order decides, and 0x100D4 plays
    // when none is set.
    const int32_t cue = (o & POPUP_CUE_D0) ? 0x100D0 : (o & POPUP_CUE_CF) ? 0x100CF : (o & POPUP_CUE_1F) ? 0x1001F : 0x100D4;
    hud_cue(cue, 32);
}

// True while a game-point purchase is possible right now. A negative limit means no limit; with a
// limit of 300, 299 points light the lamp and 300 do not.
bool lamp_lit() {
    if (!closing_notice_allows_play() || error_pending() || !purchase_allowed() || credit_state() != 2) return false;
    const int limit = closing_notice_gp_limit();
    return limit < 0 || hud_game_points() < limit;
}

// Runs one button for one frame, before the window's own state step. Steps 0 and 1 wait for a
// press, 2 plays the press, 10 starts the way out, 11 waits for its end and 12 is finished.
void button_update(PopupWindow* w, PopupButton& b) {
    // The first answer stays: once result is set, neither another button nor the cursor replaces
    // it. A selected button counts as pressed here, which is how popup_set_cursor answers for the
    // player.
    if (w->state == 1 && !(w->flags & POPUP_W_CLOSE) && w->result == -1)
        if (hud_region_completed(b.region) || b.index == w->selected) w->result = b.index;
    const bool gp = b.index == POPUP_ANSWER_GP;
    if (gp) {
        const int lit = lamp_lit() ? 1 : 0;
        // The picture is reloaded only when the lamp changes; doing it each frame would restart
        // its loop.
        if (lit != b.lamp) {
            b.lamp = lit;
            hud_loop_in(&b.slots[0].obj, POPUP_LAYOUT, lit ? "tama_on" : "tama_off", w->priority);
            if (lit) aet_node_set_callback("game_DM", &b.slots[0].obj, draw_lamp_text, 0);
        }
    }
    // A closing window sends each button out, whatever step it had reached below 10.
    if (w->state == 3 && b.step < 10) b.step = 10;
    switch (b.step) {
    case 0:
    case 1:
        // The game-point button plays its press only while lit; the others need just the matching
        // result.
        if (w->result == b.index && (!gp || b.lamp == 1)) {
            hud_cue(0x100BE, 32);
            hud_play_segment(&b.slots[0].obj, "loop_end", "point");
            b.step = 2;
        }
        break;
    case 2:
        // The end of the press animation, not the press itself, lets the window leave state 2.
        if (hud_obj_done(&b.slots[0].obj)) w->flags |= POPUP_W_ANSWERED;
        break;
    case 10:
        // The region goes first, so a button on its way out can no longer be touched.
        touch_region_destroy(&b.region);
        if (gp && b.lamp != 1)
            hud_play_out(&b.slots[0].obj);
        else
            hud_play_segment(&b.slots[0].obj, "point", nullptr);
        b.step = 11;
        break;
    case 11:
        if (hud_obj_done(&b.slots[0].obj)) {
            aet_obj_stop(&b.slots[0].obj);
            b.step = 12;
        }
        break;
    default: break;
    }
    // The purchase effect starts once per window, guarded by its slot's step, and only if the
    // purchase is allowed and affordable.
    if (gp && b.slots[1].step == 0 && w->result == POPUP_ANSWER_GP && purchase_allowed() &&
        gp_cost_affordable(4)) {
        aet_obj_setup_comp(POPUP_LAYOUT, 0, &b.slots[1].obj, "tama_ef", w->priority);
        b.slots[1].step = 1;
    }
}

// Advances the front window by one frame. States: 0 new, 1 waiting for an answer, 2 answered with
// the press playing, 3 closing, 4 closed. Buttons run first, so an answer given this frame moves
// the window from 1 to 2 in the same frame.
void window_update(PopupWindow* w) {
    if (!(w->flags & POPUP_W_ALIVE)) return;
    if (w->time_left > 0) w->time_left -= hud_frames_elapsed();
    for (PopupButton& b : w->buttons)
        if (b.enabled) button_update(w, b);
    // Kept so that the closing work below runs once, on the frame state 3 is entered.
    const int before = w->state;
    if (w->state == 0) w->state = 1;
    switch (w->state) {
    case 1:
        // The order matters: an answer beats the timeout, and a close request beats being pushed,
        // so only a pushed window nobody has closed takes the default answer.
        if (w->result != -1)
            w->state = 2;
        else if ((w->options & POPUP_AUTO_CLOSE) && w->time_left <= 0)
            w->state = 3;
        else if (w->flags & POPUP_W_CLOSE)
            w->state = 3;
        else if (w->flags & POPUP_W_PUSHED) {
            w->selected = w->result = default_answer(w->options);
            w->time_left = 0;
            w->state = 3;
        }
        break;
    case 2:
        if (w->flags & (POPUP_W_CLOSE | POPUP_W_ANSWERED)) w->state = 3;
        break;
    case 3:
        if (hud_obj_done(&w->slots[1].obj)) w->state = 4;
        break;
    case 4:
        // A closed window stays at the head, holding up the queue, until its owner calls
        // popup_close, so that the result can still be read. Auto-close windows do not wait for
        // that.
        if ((w->flags & POPUP_W_REMOVE) || (w->options & POPUP_AUTO_CLOSE)) w->flags &= ~POPUP_W_ALIVE;
        break;
    default: break;
    }
    if (w->state == 3 && before != 3) {
        hud_cue(0x100E5, 32);
        // The backdrop, frame and icon play out, while the card, countdown and opening effect are
        // cut at once. State 3 then waits for the frame in slot 1 alone.
        for (int s : {0, 1, 5}) hud_play_out(&w->slots[s].obj);
        aet_obj_stop(&w->slots[2].obj);
        aet_obj_stop(&w->slots[3].obj);
        aet_obj_stop(&w->slots[6].obj);
    }
    PopupSlot& cd = w->slots[3];
    // The countdown starts on the window's first update rather than at opening, so a queued window
    // does not count down unseen.
    if (cd.step == 0 && w->countdown_pending && w->countdown_seconds >= 1 && w->state < 3) {
        const char* comp = !(w->options & POPUP_COUNT10) ? "countdown_20"
                           : (w->style == 1 || w->style == 2) ? "countdown_10b" : "countdown_10";
        char marker[16];
        // The animation starts at the marker named after the whole seconds: 7.5 seconds give "07".
        std::snprintf(marker, sizeof marker, "%02d", std::clamp(int(w->countdown_seconds), 0, 99));
        aet_obj_setup_segment(POPUP_LAYOUT, 0, &cd.obj, comp, marker, nullptr, w->priority);
        w->countdown_pending = 0;
        cd.step = 1;
    }
    if (w->slots[6].obj && w->slots[6].obj->flags && hud_obj_done(&w->slots[6].obj)) aet_obj_stop(&w->slots[6].obj);
    for (PopupSlot& s : w->slots) aet_obj_update(s.obj);
    for (PopupButton& b : w->buttons)
        if (b.enabled)
            for (PopupSlot& s : b.slots) aet_obj_update(s.obj);
}

bool owner_gone(const PopupWindow* w);

// Releases what a window owns. The window must already be out of the list, or be unlinked by the
// caller using a saved next pointer.
void free_window(PopupWindow* w) {
    // A window that goes by itself (auto-close) while its live owner's slot still names it
    // leaves that slot empty rather than dangling. An ended owner's memory is not touched.
    if (w->slot_ref && !owner_gone(w) && *w->slot_ref == w) *w->slot_ref = nullptr;
    for (PopupSlot& s : w->slots) aet_obj_release(&s.obj);
    for (PopupButton& b : w->buttons) {
        for (PopupSlot& s : b.slots) aet_obj_release(&s.obj);
        touch_region_destroy(&b.region);
    }
    std::free(w->text);
    delete w;
}

// Counts the whole queue, so a blocking window still waiting behind the front one also makes
// popup_is_busy true.
void recount() {
    g.count = 0;
    g.blocking = 0;
    for (PopupWindow* w = g.head; w; w = w->next) {
        ++g.count;
        if (w->flags & POPUP_W_BLOCKING) ++g.blocking;
    }
}

// An owner screen that has ended can no longer close its window: close it for it.
bool owner_gone(const PopupWindow* w) {
    // Without an owner, a tid of -1 is the mark popup_task_update leaves for an owner that ended.
    if (!w->owner) return w->owner_tid < 0;
    // Tagged tasks share one tid: they are found by their tag.
    const TaskInfo* t = w->owner_tid == TASK_TID_TAGGED ? find_task_by_uid(w->owner_uid) : find_task(w->owner_tid);
    // A task found under the same tid may be a new one, so pointer, uid and work must all match.
    // The pointer test comes first, which keeps a null t from being read.
    return t != w->owner || t->uid != w->owner_uid || t->work != w->owner_work || !(t->flags & TASK_ACTIVE) ||
           (t->flags & TASK_CLOSING);
}

void task_init(void*) {}
void task_update(void*) { popup_task_update(); }
void task_exit(void*) { popup_task_close(); }
void task_draw(void*) { popup_task_draw(); }

}  // namespace


void popup_task_open() {
    if (!hud_task_open_now(POPUP_TASK, 6, task_init, task_update, task_exit, task_draw)) return;
    g.open = true;
}

// Frees all windows at once, without closing animations, and clears the owners' live slots on the
// way through free_window. The state is then back at its defaults, with open false.
void popup_task_close() {
    while (g.head) {
        PopupWindow* w = g.head;
        g.head = w->next;
        free_window(w);
    }
    g = PopupTask{};
}

// Appends a window and stores it in *slot. The slot's address is remembered, so it must stay valid
// until popup_close or until the owner task ends.
bool popup_open(PopupWindow** slot, int style, uint32_t options, float seconds) {
    if (!slot || !g.open) return false;
    // A slot names one window at a time: the old one is let go and closes by itself, and its
    // slot_ref is cleared so that freeing it cannot touch the new entry.
    if (*slot) {
        (*slot)->flags |= POPUP_W_CLOSE | POPUP_W_REMOVE;
        (*slot)->slot_ref = nullptr;
        *slot = nullptr;
    }
    // A new window pushes all earlier ones, including those still queued; each takes its default
    // answer when its turn comes, unless it was answered or closed.
    for (PopupWindow* w = g.head; w; w = w->next) w->flags |= POPUP_W_PUSHED;
    PopupWindow* w = new (std::nothrow) PopupWindow{};
    if (!w) return false;
    PopupWindow** end = &g.head;
    while (*end) end = &(*end)->next;
    *end = w;
    *slot = w;
    w->slot_ref = slot;
    w->style = style;
    w->options = options;
    w->seconds = seconds;
    // The owner is the task running now; its identity is stored so that owner_gone can later
    // notice its end.
    if (TaskInfo* t = task_current()) {
        w->owner = t;
        w->owner_tid = t->tid;
        w->owner_uid = t->uid;
        w->owner_work = t->work;
    }
    window_setup(w);
    recount();
    return true;
}

// Lets go of the window at once, while the window itself stays queued until it has played out.
// Read the result before this call, since the slot is null afterwards.
bool popup_close(PopupWindow** slot) {
    if (!slot || !*slot) return false;
    (*slot)->flags |= POPUP_W_CLOSE | POPUP_W_REMOVE;
    (*slot)->slot_ref = nullptr;
    *slot = nullptr;
    return true;
}

// An empty slot counts as closed, so a caller can wait on this after an auto-close window has
// gone.
bool popup_is_closed(PopupWindow* const* slot) { return !slot || !*slot || (*slot)->state == 4; }
int popup_get_result(PopupWindow* const* slot) { return slot && *slot ? (*slot)->result : -1; }

// Objects that exist are changed directly; those created later, such as the countdown or a lamp
// picture, take the stored priority.
bool popup_set_priority(PopupWindow** slot, float priority) {
    if (!slot || !*slot) return false;
    PopupWindow* w = *slot;
    w->priority = priority;
    for (PopupSlot& s : w->slots)
        if (s.obj) s.obj->priority = priority;
    for (PopupButton& b : w->buttons)
        for (PopupSlot& s : b.slots)
            if (s.obj) s.obj->priority = priority;
    return true;
}

bool popup_set_text(PopupWindow** slot, const char* text) {
    if (!slot || !*slot) return false;
    PopupWindow* w = *slot;
    std::free(w->text);
    w->text = nullptr;
    if (!text) {
        w->flags &= ~POPUP_W_TEXT;
        return true;
    }
    // The window keeps its own copy, so the caller's string may go away after the call.
    w->text = strdup(text);
    if (w->text) w->flags |= POPUP_W_TEXT;
    return w->text != nullptr;
}

bool popup_set_text_callback(PopupWindow** slot, PopupTextCallback cb, uintptr_t value) {
    if (!slot || !*slot) return false;
    PopupWindow* w = *slot;
    w->text_cb = cb;
    w->text_value = value;
    if (cb)
        w->flags |= POPUP_W_TEXT;
    else
        w->flags &= ~POPUP_W_TEXT;
    return true;
}

// Choice 4 stands for the window's default answer. The chosen button is pressed on the window's
// next update in state 1, without a touch.
bool popup_set_cursor(PopupWindow** slot, int choice) {
    if (!slot || !*slot) return false;
    (*slot)->selected = choice == 4 ? default_answer((*slot)->options) : choice;
    return true;
}

bool popup_set_countdown(PopupWindow** slot, float seconds) {
    if (!slot || !*slot) return false;
    PopupWindow* w = *slot;
    w->countdown_seconds = seconds;
    w->countdown_pending = 1;
    w->time_left = int(seconds * hud_frame_rate());
    return true;
}

// False for a window without a time of its own, although its time_left is 0 from the start.
bool popup_is_timed_out(PopupWindow* const* slot) {
    if (!slot || !*slot) return false;
    return (*slot)->seconds > 0 && (*slot)->time_left <= 0;
}

bool popup_is_busy() { return g.open && find_task(POPUP_TASK) && g.blocking > 0; }

void popup_task_update() {
    if (!g.open) return;
    // Owners are checked for the whole queue, but a waiting window whose owner ended is removed
    // only after it has reached the front and played out.
    for (PopupWindow* w = g.head; w; w = w->next)
        if (w->owner && owner_gone(w)) {
            w->flags |= POPUP_W_CLOSE | POPUP_W_REMOVE;
            w->owner = nullptr;
            w->owner_tid = -1;  // gone for good: its slot is not touched again
        }
    if (g.head) window_update(g.head);
    // p points at the link that leads to the window, so removing the head and removing a later
    // window are the same step.
    for (PopupWindow** p = &g.head; *p;) {
        PopupWindow* w = *p;
        if (!(w->flags & POPUP_W_ALIVE)) {
            *p = w->next;
            free_window(w);
        } else {
            p = &w->next;
        }
    }
    recount();
    // Renewed on each update while a window is left, so that touches reach only the popups'
    // regions.
    if (g.head) touch_restrict_groups(POPUP_TOUCH_GROUP);
}

void popup_task_draw() {
    // Oldest first, so newer windows are drawn later. Waiting windows are drawn too, though their
    // animations stand still until they reach the front.
    for (PopupWindow* w = g.head; w; w = w->next) {
        if (!(w->flags & POPUP_W_ALIVE)) continue;
        for (PopupSlot& s : w->slots)
            if (s.obj && s.obj->flags) aet_obj_draw(s.obj);
        for (PopupButton& b : w->buttons)
            if (b.enabled)
                for (PopupSlot& s : b.slots)
                    if (s.obj && s.obj->flags) aet_obj_draw(s.obj);
    }
}

int popup_window_count() { return g.count; }
// Compares pointers without reading through w, so a pointer to a window already freed may be asked
// about.
bool popup_exists(const PopupWindow* w) {
    for (const PopupWindow* p = g.head; p; p = p->next)
        if (p == w) return true;
    return false;
}
PopupWindow* popup_front() { return g.head; }
