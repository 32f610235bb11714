// The staff-roll screen: the movie sequence, the band and the player's information timed to
// it, the leave button with its confirmation popup, the wipe out.
#include "attract/staff_roll.h"

#include <cstdio>
#include <cstring>

#include "base/bytes.h"
#include "base/heap.h"
#include "base/log.h"
#include "base/task.h"
#include "base/task_open.h"
#include "card/card_services.h"
#include "card/custom_fields.h"
#include "card/pdata.h"
#include "core/frametiming.h"
#include "core/gameflow.h"
#include "core/modes.h"
#include "customize/cstm_preview.h"
#include "customize/custom_data.h"
#include "hud/popup.h"
#include "ui2d/touch_panel.h"
#include "hud/wipe.h"
#include "input/input.h"
#include "model/avatar.h"
#include "model/emblem.h"
#include "render/render_core.h"
#include "sound/movie_task.h"
#include "ui2d/aet.h"
#include "ui2d/aet_obj.h"
#include "render/spr.h"
#include "ui2d/touch.h"

namespace {
constexpr uint32_t kTag = make_tag("STFR");
constexpr int kMovieFirst = 10, kMovieSecond = 11;
// Movie positions, as movie_get_position gives them, at which the player information comes in and
// goes out, 15 units apart.
constexpr float kInfoStart = 174.52f, kInfoClose = 189.52f;
constexpr uint32_t kButtonBits = 0x700;
constexpr uint32_t kStatusRunning = 1u << 10, kStatusEnded = 1u << 25;
constexpr uint32_t kSecondMovieFlag = cflag::SERVER_STATUS;
// step_state has no case for this value, so the machine rests here until the task closes.
constexpr int kStateEnd = 6;
// The stats block's class points and its first play-time word (seconds).
constexpr size_t kStatsRankPoint = 8, kStatsPlaySeconds = 92;
// The avatar's and the emblem's key.
constexpr int32_t kPortraitKey = 0;
// Says that playback will end and the game goes back to mode selection, and asks whether that is
// all right.
constexpr const char* kConfirmText =
    "ムービーの再生を終了して、ゲームモード選択へ戻ります。\nよろしいですか？";

// Class icons by class 0..45 (sprites of bank 2).
constexpr uint16_t kClassIcons[46] = {263, 262, 261, 260, 259, 257, 256, 255, 254, 253, 252, 251, 250, 249, 248, 236,
                                      235, 234, 233, 232, 275, 274, 273, 272, 271, 280, 279, 278, 277, 276, 268, 267,
                                      266, 265, 264, 237, 238, 239, 240, 241, 242, 243, 244, 245, 246, 247};

// The order is fixed: slots[] and phase[] use the same indexes, 0 the band, 1 the player
// information, 2 the button. Each row starts paused and stays so until step_slots resumes it. The
// button's row names no segments, as step_slots sets them each time it shows or hides the button.
const AetSetupRow kRows[3] = {
    {STAFF_ROLL_LAYOUT, "obi", {nullptr, "loop_st", "loop_st", "loop_end", "loop_end", nullptr},
     AET_ROW_LOOP | AET_ROW_PAUSE},
    {STAFF_ROLL_LAYOUT, "player_staffroll_info", {nullptr, "loop_st", "loop_st", "loop_end", "loop_end", nullptr},
     AET_ROW_LOOP | AET_ROW_PAUSE},
    {STAFF_ROLL_LAYOUT, "btn_retrun_to_menu", {}, AET_ROW_PAUSE},
};

// Cleared with memset in task_init, so zero has to be a valid start for each field and no member
// may need a constructor.
struct Work {
    int32_t state;
    bool finish, wipe_requested, second_pending, leave_confirmed;
    AetSlot slots[3];
    // 0 waits and 1 is shown. The information ends at 2 and never returns, while the button swaps
    // between 0 and 1.
    int32_t phase[3];
    TouchRegion* button;
    PopupWindow* popup;  // the confirmation, null none (emptied when the window goes)
    AvatarInst* avatar;
    EmblemInst* emblem;
    char name[64];
    char title[114];
    // Frames left for the leave button to stay up, not seconds.
    float countdown;
    StaffRollCard card;
};

// Null unless the task exists, is active and has its memory, so the public getters can be called
// at any time.
Work* work() {
    TaskInfo* t = find_task_by_uid(int32_t(kTag));
    return t && (t->flags & TASK_ACTIVE) && t->work ? static_cast<Work*>(t->work) : nullptr;
}

// Without the wipe task nothing covers the screen, so nothing is waited for.
bool wipe_covered() { return !wipe_work() || wipe_is_covered(); }

// ---- node callbacks of the player information ----

bool draw_avatar(SprDraw* s, uintptr_t) {
    // The find is paired with a release in the same call; the reference in Work is a separate one,
    // kept until portraits_release.
    AvatarInst* a = avatar_find(kPortraitKey);
    if (!a) return true;
    if (a->flags & AV_COMPOSED) avatar_draw(a, s, 0x8000u);
    avatar_release(&a);
    return true;
}

bool draw_emblem(SprDraw* s, uintptr_t work) {
    Work* w = reinterpret_cast<Work*>(work);
    if (w && w->emblem && !emblem_is_empty(&w->emblem)) emblem_draw(w->emblem, s, 0);
    return true;
}

// A failed create leaves a null pointer, and the screen then runs without that portrait.
void portraits_create(Work* w) {
    const PlayerData& pd = pdata_current();
    uint16_t parts[6];
    for (int i = 0; i < 6; ++i) parts[i] = cd_avatar(pd.custom, i);
    if (avatar_create_for(&w->avatar, kPortraitKey, parts)) {
        avatar_collect_sprites(w->avatar);
        avatar_update(w->avatar, false);
    } else {
        w->avatar = nullptr;
    }
    EmblemItems items;
    cstm_emblem_items(pd.custom, &items);
    if (emblem_create_for(&w->emblem, kPortraitKey, items)) emblem_update(w->emblem, false);
    else w->emblem = nullptr;
}

void portraits_release(Work* w) {
    avatar_release(&w->avatar);
    emblem_release(&w->emblem);
}

bool draw_class_icon(SprDraw* s, uintptr_t cls) {
    const int32_t c = int32_t(cls);
    // The class is clamped to the table: -1 draws sprite 263 and 50 draws sprite 247.
    aet_node_draw_sprite(nullptr, s, spr_make_id(2, kClassIcons[c < 0 ? 0 : c > 45 ? 45 : c]));
    return true;
}

// The number travels in the callback argument itself. The casts keep its sign: -5 is passed as
// 0xFFFFFFFB and read back as -5.
bool draw_int(SprDraw* s, uintptr_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", int32_t(value));
    aet_node_draw_text(nullptr, text, s);
    return true;
}

bool draw_play_time(SprDraw* s, uintptr_t seconds) {
    char text[64];
    staff_roll_play_time_text(int32_t(seconds), text, sizeof text);
    aet_node_draw_text(nullptr, text, s);
    return true;
}

// Needs slots[1] already set up, since the callbacks hang on its nodes. The name and title
// callbacks keep pointers into Work, so those buffers must live as long as the layout object; the
// numbers are taken once, here.
void setup_info(Work* w) {
    AetObj** o = &w->slots[1].obj;
    pdata_get_name(w->name, sizeof w->name);
    staff_roll_card(w->card);
    // The literal is split after \x1b because the next letter, c, is a hex digit and would
    // otherwise be read as part of the escape. With no title the buffer stays empty from the
    // memset and its node gets no callback.
    if (w->card.title[0])
        std::snprintf(w->title, sizeof w->title, "\x1b" "c#0x%08x\x1b?-1\x1d%s\x1b?0\x1d",
                      unsigned(w->card.title_color), w->card.title);
    aet_node_set_callback("chara_DM", o, draw_avatar, 0);
    aet_node_set_callback("emblem_DM", o, draw_emblem, reinterpret_cast<uintptr_t>(w));
    aet_node_set_callback("name_DM", o, aet_node_text_callback, reinterpret_cast<uintptr_t>(w->name));
    if (w->title[0])
        aet_node_set_callback("torina_DM", o, aet_node_text_callback, reinterpret_cast<uintptr_t>(w->title));
    aet_node_set_callback("cls_icon_DM", o, draw_class_icon, uintptr_t(w->card.class_index));
    aet_node_set_callback("cp_num_DM", o, draw_int, uintptr_t(uint32_t(w->card.points)));
    aet_node_set_callback("play_time_DM", o, draw_play_time, uintptr_t(uint32_t(w->card.play_seconds)));
}

// ---- task ----

void task_init(void* p) {
    Work* w = static_cast<Work*>(p);
    const float black[4] = {0, 0, 0, 1};
    std::memcpy(game_display.clear_color, black, sizeof black);
    aet_load_bank(STAFF_ROLL_LAYOUT_BANK);
    spr_load_bank(STAFF_ROLL_SPRITE_BANK);
    // Must come before anything is stored in Work.
    std::memset(w, 0, sizeof *w);
    w->second_pending = (game_flow().flags & kSecondMovieFlag) != 0;
    for (int i = 0; i < 3; ++i) aet_obj_setup_table(&kRows[i], &w->slots[i], 1, 7.0f);
    setup_info(w);
    portraits_create(w);
    touch_region_create(&w->button, STAFF_ROLL_LAYOUT, "t_retrun_to_menu");
    // The region takes no hits until step_slots shows the button.
    if (w->button) w->button->attr |= TOUCH_ATTR_NO_HITS;
    movie_task_create();
}

bool input_seen() {
    const uint32_t* sw = input_switch_words();
    const bool buttons = sw && ((sw[0] | sw[1]) & kButtonBits);
    return buttons || tpdev_get_status() != 0;
}

void close_popup(Work* w) {
    if (w->popup) popup_close(&w->popup);
    w->popup = nullptr;
}

// The confirmation: yes and no, no the default, closed by itself after 10 s.
void open_popup(Work* w) {
    if (!popup_open(&w->popup, 8, POPUP_NO | POPUP_YES | POPUP_DEFAULT_NO | POPUP_SIZE4, 10.0f)) {
        w->popup = nullptr;
        return;
    }
    popup_set_priority(&w->popup, 25.0f);
    popup_set_text(&w->popup, kConfirmText);
}

// The path is 0, 1, then 3, 4, 5 for the confirmation, and back to 1 or on to kStateEnd. State 3
// is entered from step_slots, when the button is pressed.
void step_state(Work* w) {
    switch (w->state) {
    case 0:
        movie_play(kMovieFirst, false, false);
        movie_set_layer(7.0f);
        w->state = 1;
        break;
    case 1:
        // Each input restarts the full five seconds: at a nominal 60 frames per second, 300
        // frames.
        if (input_seen()) w->countdown = nominal_fps * 5.0f;
        if (!movie_is_playing()) {
            // The flag is cleared as the second movie starts, so the next time playback stops the
            // screen ends.
            if (w->second_pending) {
                movie_stop();
                movie_play(kMovieSecond, false, true);
                w->second_pending = false;
            } else {
                w->finish = w->wipe_requested = true;
                w->state = kStateEnd;
            }
        }
        break;
    case 3:
        open_popup(w);
        w->state = 4;
        break;
    case 4: {
        // Without a window (none could open, or it has gone with its default answer, no):
        // back to the movie.
        if (!w->popup) {
            w->state = 5;
            break;
        }
        const int answer = popup_get_result(&w->popup);
        // 0 and 2 leave, 1 stays; other values mean no choice yet, and the popup is asked again
        // next frame.
        if (answer == 0 || answer == 2) {
            w->leave_confirmed = true;
            w->state = 5;
        } else if (answer == 1) {
            w->state = 5;
        } else if (popup_is_timed_out(&w->popup) || !movie_is_playing()) {
            popup_set_cursor(&w->popup, 4);
        }
        break;
    }
    case 5:
        // Waits for the window to be gone before the wipe or the return to state 1. A movie that
        // ran out meanwhile is noticed there.
        if (popup_is_closed(&w->popup)) {
            close_popup(w);
            if (w->leave_confirmed) {
                w->finish = w->wipe_requested = true;
                w->state = kStateEnd;
            } else {
                w->state = 1;
            }
        }
        break;
    default:
        break;
    }
}

void set_button_hits(Work* w, bool on) {
    if (!w->button) return;
    if (on) w->button->attr &= ~TOUCH_ATTR_NO_HITS;
    else w->button->attr |= TOUCH_ATTR_NO_HITS;
}

void step_slots(Work* w) {
    const bool playing = movie_is_playing();
    const float at = movie_get_position();
    if (w->phase[0] == 0 && playing) {
        aet_obj_resume(&w->slots[0].obj);
        w->phase[0] = 1;
    }
    // One step per call: if the position jumps straight to 190, the information resumes in this
    // frame and closes in the next.
    if (w->phase[1] == 0 && at >= kInfoStart) {
        aet_obj_resume(&w->slots[1].obj);
        w->phase[1] = 1;
    } else if (w->phase[1] == 1 && at >= kInfoClose) {
        aet_obj_reset_segment(&w->slots[1].obj);
        w->phase[1] = 2;
    }
    AetObj** button = &w->slots[2].obj;
    if (w->phase[2] == 0) {
        if (playing && w->countdown > 0) {
            set_button_hits(w, true);
            aet_obj_set_segment_loop(button, nullptr, "loop_st", "loop_st", "loop_end");
            if (*button) (*button)->flags |= AET_OBJ_LOOP;
            aet_obj_resume(button);
            w->phase[2] = 1;
        }
    } else if (w->phase[2] == 1) {
        // Input is read only in state 1, so the count runs on behind the popup and the button can
        // go away while the question is open. Phase 0 lets a later input bring it back.
        if (w->countdown <= 0) {
            set_button_hits(w, false);
            aet_obj_set_segment(button, "end_st", nullptr);
            if (*button) (*button)->flags &= ~AET_OBJ_LOOP;
            w->phase[2] = 0;
        } else if (w->button && (w->button->state & TOUCH_PRESSED) && w->state == 1) {
            aet_obj_set_segment_loop(button, "loop_end", "end_st", "loop_st", "loop_end");
            w->state = 3;
        }
    }
}

// step_state runs first, so a countdown it restarts reaches step_slots before this frame's step is
// taken off.
void task_update(void* p) {
    Work* w = static_cast<Work*>(p);
    step_state(w);
    step_slots(w);
    for (AetSlot& s : w->slots)
        if (s.flags & AET_SLOT_DRAW) aet_obj_update(s.obj);
    w->countdown -= frame_step_scale;
    if (w->countdown < 0) w->countdown = 0;
    // Asked again each frame until the screen is covered; without a wipe task the request drops at
    // once.
    if (w->wipe_requested) {
        if (!wipe_is_active() && !wipe_covered()) wipe_start(1);
        if (wipe_covered()) w->wipe_requested = false;
    }
    pdata_current().status |= kStatusRunning;
    // The mode's result moves on only behind the covered screen, and only if the flow is still in
    // this mode.
    if (w->finish && wipe_covered()) {
        GameFlowState& g = game_flow();
        if (g.mode == STAFFROLL) ++g.result;
        if (TaskInfo* t = find_task_by_uid(int32_t(kTag))) {
            t->flags &= ~TASK_PROTECTED;
            t->flags |= TASK_CLOSING;
        }
    }
}

// The objects, portraits and region are released before the banks.
void task_exit(void* p) {
    Work* w = static_cast<Work*>(p);
    movie_stop();
    movie_task_end();
    portraits_release(w);
    close_popup(w);
    touch_region_destroy(&w->button);
    aet_obj_free_array(w->slots, 3);
    aet_free_bank(STAFF_ROLL_LAYOUT_BANK);
    spr_free_bank(STAFF_ROLL_SPRITE_BANK);
    pdata_current().status |= kStatusEnded;
}

void task_draw(void* p) {
    Work* w = static_cast<Work*>(p);
    aet_obj_draw_array(w->slots, 3);
}
}  // namespace

void staff_roll_card(StaffRollCard& out) {
    std::memset(&out, 0, sizeof out);
    const PlayerData& pd = pdata_current();
    // The alias is the player's data: its control bytes are dropped, so only the screen's
    // own colour codes reach the text printer.
    size_t n = 0;
    // The cast lets bytes from 0x80 up through, so multi-byte characters survive. The loop also
    // stops at the array's end, and one byte is kept for the terminator.
    for (size_t i = 0; i < sizeof pd.nick && pd.nick[i] && n + 1 < sizeof out.title; ++i)
        if (uint8_t(pd.nick[i]) >= 0x20 && pd.nick[i] != 0x7F) out.title[n++] = pd.nick[i];
    out.title[n] = 0;
    out.title_color = 0xFFFFFFFFu;  // the player data keeps no colour word: white
    out.class_index = pdata_get_class();
    out.points = int32_t(bytes::get_u32le(pd.stats.b + kStatsRankPoint));
    out.play_seconds = int32_t(bytes::get_u32le(pd.stats.b + kStatsPlaySeconds));
}

TaskInfo* staff_roll_open() {
    TaskInfo* t = open_task_with(int(sizeof(Work)), TASK_TID_TAGGED, int32_t(kTag), 6,
                                 {task_init, task_update, task_exit, task_draw}, "stfr");
    if (!t) return nullptr;
    t->flags |= TASK_SCREEN;
    return t;
}

// -1 means the screen is not running, as 0 is a real state.
int staff_roll_state() {
    const Work* w = work();
    return w ? w->state : -1;
}

float staff_roll_countdown() {
    const Work* w = work();
    return w ? w->countdown : 0.f;
}

// Leftover seconds are dropped: 3725 gives 1時間02分. Negative times count as 0, and a short buffer
// cuts the text.
void staff_roll_play_time_text(int32_t seconds, char* out, int cap) {
    if (!out || cap <= 0) return;
    if (seconds < 0) seconds = 0;
    std::snprintf(out, size_t(cap), "%d時間%02d分", seconds / 3600, seconds / 60 % 60);
}
