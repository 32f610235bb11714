// The card entry's sub-monitor frame: set-up, per-frame switch of the sub screen, the
// operator, balloon, title, seconds and count-down slots, the per-second tick, and the
// draw order (base, sub screen, panel, the sub screen's late part).
#include "screens/entry/entry_sub.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "hud/overlay_env.h"
#include "ui2d/txt.h"
#include "screens/gameseq/free_info.h"
#include "screens/screens_env.h"
#include "ui2d/aet.h"
#include "render/spr.h"
#include "render/spr_queue.h"
#include "ui2d/touch.h"

namespace {

// Used for the base objects and pushed as the text priority for the whole of entry_sub_draw; the
// panel's objects take the higher value below.
constexpr float kBasePriority = 7.0f;
constexpr float kPanelPriority = 20.0f;
// Sprite of the digit 0. The ten digit sprites must have consecutive ids, since entry_cb_seconds
// adds the digit to this one: 7 gives 0x4001B2.
constexpr uint32_t kDigitSprite0 = 0x4001AB;
constexpr float kDigitAdvance = -33.0f;
// The status block's time_left counts frames, 60 to a second; this turns it into seconds.
constexpr float kFrameSeconds = 1.0f / 60.0f;

// Indexed by the status block's balloon number. A list shorter than ENTRY_SUB_BALLOONS would still
// compile, with null entries at its end that entry_balloon_text would hand on as text.
const char* const kBalloons[ENTRY_SUB_BALLOONS] = {
    "カードを挿入してください。\n使用しない場合は「カードなし」を選択してください。",
    "現在、カードは使用できません。",
    "カードを更新中です。\nしばらくお待ちください。",
    "カード登録中です。\nしばらくお待ちください。\n",
    "画面をタッチしてキャラクターを選択してください。\n※キャラクターによって能力の違いはありません。",
    "プレイヤー名を入力してください。",
    "コインを投入してください。\n",
    "コインを追加してください。\n",
    "コインを追加するか、購入するGPを選択してください。\n",
    "購入するGPを選択してください。\n",
    "カードを引継ぎ中です。\nしばらくお待ちください。 ",
    "暗証番号を入力してください。",
    "このカードは、現在Orvixへ登録申請されています。\nOrvixに登録してもよろしいですか？",
    "Orvix登録中です。\nしばらくお待ちください。",
    "Orvix登録申請を取り消し中です。\nしばらくお待ちください。",
    "このカードは、現在カード再発行先に申請されています。\n再発行手続きを行ってもよろしいですか？",
    "カード再発行中です。\nしばらくお待ちください。",
    "カード再発行申請を取り消し中です。\nしばらくお待ちください。",
};
// One title per main mode 0..9; modes 0, 4 and 5 share a sprite.
const int32_t kTitleSprites[10] = {0x400199, 0x4001A2, 0x4001A0, 0x4001A6, 0x400199,
                                   0x400199, 0x40019A, 0x40019B, 0x40019E, 0x40019D};

// Shared by every monitor and filled through entry_sub_register. A null entry means the mode has
// no sub screen, and the frame is then shown alone.
EntrySubMaker g_sub_makers[10] = {};


// Row i fills panel slot i, so the rows must keep the order of EntrySubPanel. The count-down row
// names no composition because play_countdown picks one by stage.
const AetSetupRow kPanelRows[SUB_PANEL_SLOTS + 1] = {
    {ENTRY_SUB_LAYOUT, "hedda_base", {nullptr, "loop_st", "loop_st", "loop_end", nullptr, nullptr}, AET_ROW_LOOP},
    {ENTRY_SUB_LAYOUT, "time_base", {nullptr, "loop_st", "loop_st", "loop_end", nullptr, nullptr}, AET_ROW_LOOP},
    {ENTRY_SUB_LAYOUT, "title_base", {nullptr, "loop_st", "loop_st", "loop_end", nullptr, nullptr}, AET_ROW_LOOP},
    {ENTRY_SUB_LAYOUT, "ope01_loop", {nullptr, "loop_st", "loop_st", "loop_end", nullptr, nullptr}, AET_ROW_LOOP},
    {ENTRY_SUB_LAYOUT, "ope01_talk", {nullptr, "loop_st", "loop_st", "loop_end", nullptr, nullptr},
     AET_ROW_LOOP | AET_ROW_PAUSE},
    {ENTRY_SUB_LAYOUT, "ope01_touch", {}, AET_ROW_PAUSE | AET_ROW_HIDE},
    {ENTRY_SUB_LAYOUT, "hukidasi", {nullptr, "loop_st", "loop_st", "loop_end", nullptr, nullptr}, AET_ROW_LOOP},
    {ENTRY_SUB_LAYOUT, nullptr, {}, AET_ROW_CREATE_ONLY},
    {ENTRY_SUB_LAYOUT, "title_text", {nullptr, "loop_st", "loop_st", "loop_end", nullptr, nullptr}, AET_ROW_LOOP},
    {0xFFFFFFFFu, nullptr, {}, 0},
};
const char* const kCountdown[4] = {"time_count_01", "time_count_02", "time_count_03", "time_count_04"};

// Ends and frees the current sub screen, if there is one. The pointer is cleared first, so while
// end runs the monitor already shows no current screen; end comes before the delete because it
// needs the object.
void release_screen(EntrySubMonitor* sub) {
    if (!sub->screen) return;
    EntrySubMode* old = sub->screen;
    sub->screen = nullptr;
    old->end(sub);
    delete old;
}

// Frees the objects, then puts each slot back to the start value that entry_sub_construct gives
// it.
void clear_slots(AetSlot* slots, int n) {
    aet_obj_free_array(slots, n);
    for (int i = 0; i < n; ++i) slots[i] = AetSlot{nullptr, 0, 0, 0, 3, 0};
}

bool clock_cb(SprDraw* node, uintptr_t) {
    const std::tm t = scr_local_time();
    char text[32];
    if (std::strftime(text, sizeof text, "%H:%M:%S", &t) == 0) return true;
    AetNode* n = aet_current_node();
    // Works on a copy of the node's parameters, so the layout's own values stay unchanged; without
    // a current node it falls back to defaults.
    AetNodeParams p = n ? n->params : AetNodeParams{};
    p.font = 10;
    aet_node_draw_text(&p, text, node);
    return true;
}

// A slot is stepped when bit 2 of its flags is set and it has an object, so slots left empty do no
// harm.
void step_slot(AetSlot& s) {
    if ((s.flags & 2) && s.obj) aet_obj_update(s.obj);
}

// Sets up the composition of stage 0..3 in the one count-down slot. The loop flag is set only on
// success, as the object may not exist otherwise.
void play_countdown(EntrySubMonitor* sub, int stage) {
    AetSlot& s = sub->panel[SUB_COUNTDOWN];
    if (aet_obj_setup_comp(ENTRY_SUB_LAYOUT, 0, &s.obj, kCountdown[stage], kPanelPriority))
        s.obj->flags |= AET_OBJ_LOOP;
}
// Step 0 also re-arms the count-down: update_countdown may start it again on the next frame whose
// time lies above 0 and at most 10 seconds.
void stop_countdown(EntrySubMonitor* sub) {
    aet_obj_stop(&sub->panel[SUB_COUNTDOWN].obj);
    sub->panel_step[SUB_COUNTDOWN] = 0;
}

// The count-down of the last ten seconds, stage by stage; a raised time starts it over.
void update_countdown(EntrySubMonitor* sub) {
    const float s = float(sub->status.time_left) * kFrameSeconds;
    // 0 while idle, otherwise 1..4 for the running stage; step n shows kCountdown[n - 1].
    int32_t& step = sub->panel_step[SUB_COUNTDOWN];
    static const float kUpper[5] = {0, 10, 5, 3, 1};  // the stage's own upper bound
    static const float kNext[5] = {10, 5, 3, 1, 0};   // where the next stage begins
    if (step == 0) {
        // Not at 0: a count-down that has stopped there stays stopped.
        if (s <= 10.0f && s > 0.0f) {
            play_countdown(sub, 0);
            step = 1;
        }
        return;
    }
    // The time went up past this stage's range. At step 2 (upper bound 5) a rise to 8 seconds
    // stops the count-down here, and the next frame starts it again from the first stage; after a
    // rise to 30 it stays idle until 10.
    if (s > kUpper[step]) {
        stop_countdown(sub);
        return;
    }
    // Moves on by at most one stage per call. A drop from 9 to 2 seconds goes from step 1 to 2 in
    // this frame and to 3 in the next, then rests there because 2 is above kNext[3] = 1.
    if (s <= kNext[step]) {
        if (step == 4) {
            stop_countdown(sub);
        } else {
            // The current step is also the index of the next composition, so it is passed before
            // being raised.
            play_countdown(sub, step);
            ++step;
        }
    }
}

}  // namespace

// ---- Tables and callbacks.
const char* entry_balloon_text(int32_t index) {
    // The empty string makes a balloon index such as -1 draw as a blank balloon.
    return index >= 0 && index < ENTRY_SUB_BALLOONS ? kBalloons[index] : "";
}
// The -1 for other modes is the value aet_cb_sprite_id treats as "draw nothing".
int32_t entry_title_sprite(int32_t mode) { return mode >= 0 && mode <= 9 ? kTitleSprites[mode] : -1; }

bool aet_cb_sprite_id(SprDraw* node, uintptr_t sprite_id) {
    // Callback arguments travel as uintptr_t. Cutting the value to 32 bits before the comparison
    // lets -1 be recognised where pointers are 64 bits wide, too.
    if (!node || int32_t(uint32_t(sprite_id)) == -1) return true;
    AetNode* n = aet_current_node();
    aet_node_draw_sprite(n ? &n->params : nullptr, node, uint32_t(sprite_id));
    return true;
}

// Whole seconds left, "%02d", the last digit at the node and the others to its left.
bool entry_cb_seconds(SprDraw* node, uintptr_t frames) {
    if (!node) return true;
    int32_t f = int32_t(uint32_t(frames));
    // Truncated, so 599 frames show as 09, not 10. Negative times are raised to 0 below, which
    // also keeps a minus sign out of the digit arithmetic.
    int32_t secs = int32_t(std::trunc(float(f) * kFrameSeconds));
    if (secs < 0) secs = 0;
    char text[16];
    const int len = std::snprintf(text, sizeof text, "%02d", int(secs));
    const uint32_t colour = color_apply_fade(node->color);
    // Walks the text from its last character while k counts places to the left. For "42" the 2 is
    // drawn at offset 0 and the 4 at -33; from 100 seconds on, a third digit follows at -66.
    for (int i = len - 1, k = 0; i >= 0; --i, ++k) {
        // Each digit is a copy of the node's draw with its link, texture and rectangle flag
        // dropped, so the sprite id set below selects the picture.
        SprDraw r = *node;
        r.next = nullptr;
        r.texture = nullptr;
        r.flags &= ~uint32_t(SPR_RECT_BOUND);
        r.sprite_id = kDigitSprite0 + uint32_t(text[i] - '0');
        r.color = colour;
        const float dx = kDigitAdvance * float(k);
        r.pos[0] += dx;
        // A draw that uses a matrix takes its place from the translation there, so the shift is
        // applied to both; otherwise the digits would lie on top of each other.
        if (r.flags & SPR_USE_MATRIX) r.matrix[12] += dx;
        spr_draw(&r);
    }
    return true;
}

// Draws the balloon text in the node's place, in black. The index is bound as an unsigned value
// and turned back into a signed one here, so -1 gives the empty text.
bool entry_cb_balloon(SprDraw* node, uintptr_t index) {
    AetNode* n = aet_current_node();
    AetNodeParams p = n ? n->params : AetNodeParams{};
    p.font = 10;
    p.size = 13;
    p.color = 0xFF000000u;
    p.align = 0;
    aet_node_draw_text(&p, entry_balloon_text(int32_t(uint32_t(index))), node);
    return true;
}

// ---- Sub screens.
void entry_sub_register(int32_t mode, EntrySubMaker maker) {
    // A mode outside 0..9 is ignored. A later call for the same mode replaces the earlier maker,
    // and a null maker removes it; a screen already running is not affected.
    if (mode >= 0 && mode <= 9) g_sub_makers[mode] = maker;
}
void entry_sub_modes_reset() {
    for (EntrySubMaker& m : g_sub_makers) m = nullptr;
}
// The caller owns the result. release_screen deletes it, so a maker must return an object made
// with new.
EntrySubMode* entry_sub_mode_create(int32_t mode) {
    if (mode < 0 || mode > 9 || !g_sub_makers[mode]) return nullptr;
    return g_sub_makers[mode](mode);
}

// ---- The monitor.
void entry_sub_construct(EntrySubMonitor* sub) {
    if (!sub) return;
    std::memset(&sub->status, 0, sizeof sub->status);
    for (AetSlot& s : sub->base) s = AetSlot{nullptr, 0, 0, 0, 3, 0};
    for (AetSlot& s : sub->panel) s = AetSlot{nullptr, 0, 0, 0, 3, 0};
    for (int32_t& s : sub->panel_step) s = 0;
    sub->portrait = {13, 1, 0};
    sub->screen = nullptr;
    // No mode 0..9 equals -1, so the first entry_sub_update sees a change and begins the sub
    // screen, even for mode 0.
    sub->screen_number = -1;
    sub->changed = 0;
    sub->loader_state = 0;
    sub->last_second = 0;
    sub->busy = 0;
    sub->op_touch = nullptr;
    for (int32_t& a : sub->arms_parts) a = 0;
    sub->preview_robot = nullptr;
    sub->saved_view[0] = sub->saved_view[1] = 0;
    sub->balloon_bound = -1;
    sub->title_bound = -1;
}

// The status is copied in before the reset because the panel's set-up binds the balloon from it.
// The caller gets ownership through out and gives the monitor back with entry_sub_destroy.
void entry_sub_create(const EntryStatus* status, EntrySubMonitor** out) {
    EntrySubMonitor* sub = new EntrySubMonitor;
    entry_sub_construct(sub);
    if (status) sub->status = *status;
    if (out) *out = sub;
    entry_sub_reset(sub);
}

// Rebuilds the frame but keeps the status block. The sub screen is ended first, while the slots it
// may use still exist; with screen_number back at -1, the next update begins the screen of the
// current mode afresh.
void entry_sub_reset(EntrySubMonitor* sub) {
    if (!sub) return;
    release_screen(sub);
    clear_slots(sub->base, 3);
    clear_slots(sub->panel, SUB_PANEL_SLOTS);
    for (int32_t& s : sub->panel_step) s = 0;
    sub->screen_number = -1;
    sub->changed = 0;
    sub->last_second = 0;
    sub->loader_state = 0;
    sub->portrait = {13, 1, 0};
    entry_sub_frame_setup_base(sub);
    entry_sub_frame_setup_panel(sub);
}

// Base: the frame and the clock, with the background movie under them.
void entry_sub_frame_setup_base(EntrySubMonitor* sub) {
    // Slot 0 stays empty; the frame goes into slot 1 and the clock into slot 2.
    aet_obj_create_array(sub->base, 3);
    hud_loop_in(&sub->base[1].obj, ENTRY_SUB_LAYOUT, "waku", kBasePriority);
    // The flag and the callback need the object, so they are set only when the set-up succeeded.
    if (aet_obj_setup_comp(ENTRY_SUB_LAYOUT, 0, &sub->base[2].obj, "time_server", kBasePriority)) {
        sub->base[2].obj->flags |= AET_OBJ_LOOP;
        aet_node_set_callback("time_server_DM", &sub->base[2].obj, clock_cb, 0);
    }
    // Paired with scr_movie_stop in entry_sub_exit.
    scr_movie_start();
}

// Panel: header, seconds, title, operator, balloon, count-down, title text; the operator's
// touch region.
void entry_sub_frame_setup_panel(EntrySubMonitor* sub) {
    aet_obj_setup_table(kPanelRows, sub->panel, SUB_PANEL_SLOTS, kPanelPriority);
    // Remembers which index the node is bound to, so that the per-frame update binds again only
    // when the balloon changes.
    sub->balloon_bound = sub->status.balloon;
    aet_node_set_callback("hukidasi_DM", &sub->panel[SUB_BALLOON].obj, entry_cb_balloon,
                          uintptr_t(uint32_t(sub->balloon_bound)));
    touch_region_create(&sub->op_touch, ENTRY_SUB_LAYOUT, "t_op");
}

// Copies into the monitor's own block rather than swapping a pointer. Sub screens rely on this:
// the keypad binds addresses of single digits inside sub->status and the confirmation keeps a
// pointer to the block, and both see the new values without being bound again.
void entry_sub_set_status(EntrySubMonitor* sub, const EntryStatus& status) {
    if (sub) sub->status = status;
}

// Called once per frame. The mode switch comes first, so a new sub screen is begun and updated in
// the same frame, and the frame's parts then work with what it left behind.
void entry_sub_update(EntrySubMonitor* sub) {
    if (!sub) return;
    const int32_t mode = sub->status.mode;
    // True for just the one update in which the mode changes; the panel uses it to bind the new
    // title.
    sub->changed = 0;
    if (mode != sub->screen_number) {
        sub->changed = 1;
        // The old screen is ended and deleted before the new one is made, so two never exist
        // together.
        release_screen(sub);
        // The busy word is zeroed before the new screen begins, so a bit its begin sets
        // (the keypad's "still opening") reaches the main side.
        sub->busy = 0;
        sub->screen = entry_sub_mode_create(mode);
        if (sub->screen) sub->screen->begin(sub);
        // Stored even when the mode has no sub screen; otherwise each frame would count as a
        // change and clear the busy bits again.
        sub->screen_number = mode;
    }
    if (sub->screen) sub->screen->update(sub);
    entry_sub_frame_update_base(sub);
    entry_sub_frame_update_panel(sub);
}

// Base: the clock belongs to the card check and the game-point purchase.
void entry_sub_frame_update_base(EntrySubMonitor* sub) {
    // The unsigned comparison accepts modes 0 and 1 and turns -1 into a huge number, so the clock
    // is hidden for it as well.
    if (uint32_t(sub->status.mode) <= 1) sub->base[2].flags |= AET_SLOT_DRAW;
    else sub->base[2].flags &= ~uint32_t(AET_SLOT_DRAW);
    for (AetSlot& s : sub->base) step_slot(s);
}

void entry_sub_frame_update_panel(EntrySubMonitor* sub) {
    const int32_t mode = sub->status.mode;
    // The argument carries the time itself, not an address, so it has to be bound anew each frame.
    aet_node_set_callback("count_DM", &sub->panel[SUB_TIME].obj, entry_cb_seconds,
                          uintptr_t(uint32_t(sub->status.time_left)));
    const bool talking = sub->status.talk_time > 0.0f;
    AetSlot& talk = sub->panel[SUB_OP_TALK];
    int32_t& talk_step = sub->panel_step[SUB_OP_TALK];
    // Acts on the edges of talk_time. The talking operator was set up paused, so the start needs
    // both a restart from the first frame and a resume; the end pauses it again.
    if (talk_step == 0 && talking) {
        aet_obj_restart(&talk.obj);
        aet_obj_resume(&talk.obj);
        talk_step = 1;
    } else if (talk_step == 1 && !talking) {
        aet_obj_pause(&talk.obj);
        talk_step = 0;
    }
    aet_obj_set_visible(&talk.obj, talking);
    AetSlot& touched = sub->panel[SUB_OP_TOUCH];
    int32_t& touch_step = sub->panel_step[SUB_OP_TOUCH];
    // Step 0 waits for a touch, step 1 plays the reaction. Touches during the reaction are
    // ignored, and those inside the information window never start it.
    if (touch_step == 0) {
        const bool hit = sub->op_touch && (sub->op_touch->state & TOUCH_PRESSED);
        if (hit && !info_window_touch_inside()) {
            aet_obj_restart(&touched.obj);
            aet_obj_resume(&touched.obj);
            aet_obj_set_visible(&touched.obj, true);
            touch_step = 1;
        }
    } else if (hud_obj_done(&touched.obj)) {
        // Hidden again once the reaction has played, and ready for the next touch.
        aet_obj_set_visible(&touched.obj, false);
        touch_step = 0;
    }
    if (sub->status.balloon != sub->balloon_bound) {
        sub->balloon_bound = sub->status.balloon;
        aet_node_set_callback("hukidasi_DM", &sub->panel[SUB_BALLOON].obj, entry_cb_balloon,
                              uintptr_t(uint32_t(sub->balloon_bound)));
    }
    update_countdown(sub);
    // ENTRY_FINISHED and -1 have no title of their own, so the last one stays up while the entry
    // closes.
    if (sub->changed && mode != ENTRY_FINISHED && mode != -1) {
        sub->title_bound = entry_title_sprite(mode);
        aet_node_set_callback("title_txt_DM", &sub->panel[SUB_TITLE_TEXT].obj, aet_cb_sprite_id,
                              uintptr_t(uint32_t(sub->title_bound)));
    }
    // Stepped after all the decisions above, so an object set up or restarted in this frame
    // already moves in it.
    for (AetSlot& s : sub->panel) step_slot(s);
    // The tick of the last ten seconds: once per whole second, 9 down to 0.
    const int32_t w = int32_t(std::trunc(float(sub->status.time_left) * kFrameSeconds));
    // With 599 frames left w is 9 and the cue sounds; the following frames with the same second
    // stay silent. As last_second starts at 0, a monitor opened with no time left does not tick.
    if (w < 10 && w != sub->last_second) scr_se(ENTRY_SUB_CUE_TICK);
    // Kept up to date above ten seconds too, so when the time is raised and runs down again, the
    // ticks start again at 9.
    sub->last_second = w;
}

void entry_sub_draw(EntrySubMonitor* sub) {
    if (!sub) return;
    // The text priority must be popped again on every path, which is why the null check comes
    // before the push.
    txt_push_priority(kBasePriority);
    aet_obj_draw_array(sub->base, 3);
    if (sub->screen) sub->screen->draw(sub);
    aet_obj_draw_array(sub->panel, SUB_PANEL_SLOTS);
    // This is how the keypad gets its cancel button over the panel.
    if (sub->screen) sub->screen->draw_late(sub);
    txt_pop_priority();
}

// Takes the monitor's contents down but does not free the monitor itself. The sub screen is
// released before the panel, so its end still finds the panel's objects; the base is already gone
// by then.
void entry_sub_exit(EntrySubMonitor* sub) {
    if (!sub) return;
    aet_obj_free_array(sub->base, 3);
    scr_movie_stop();
    release_screen(sub);
    aet_obj_free_array(sub->panel, SUB_PANEL_SLOTS);
    touch_region_destroy(&sub->op_touch);
}

// Expects entry_sub_exit to have run: the sub screen, the movie and the touch region are let go
// there, not here.
void entry_sub_destruct(EntrySubMonitor* sub) {
    if (!sub) return;
    // The preview's loader is released by the card-information screen's own end.
    aet_obj_free_array(sub->base, 3);
    aet_obj_free_array(sub->panel, SUB_PANEL_SLOTS);
}

// Counterpart of the new in entry_sub_create. The caller's own pointer is not cleared and must not
// be used afterwards.
void entry_sub_destroy(EntrySubMonitor* sub) {
    if (!sub) return;
    entry_sub_destruct(sub);
    delete sub;
}
