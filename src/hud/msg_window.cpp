// The message window: open request, time-out, button choice, press and closing
// animations, reset.
#include "hud/msg_window.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "hud/overlay_env.h"
#include "ui2d/aet_obj.h"
#include "ui2d/touch.h"

namespace {

// Indexed by style 0, 1 and 2, whose names end in 4, 6 and 8; the tables below use the same first
// index.
const char* const kFrames[3] = {"waku_base_4", "waku_base_6", "waku_base_8"};
// The second index is the button number: it equals the choice value, the bit position in flags and
// disabled, and the offset into the slot groups starting at 3 and 6.
const char* const kButtons[3][3] = {{"btn_ok_4", "btn_yes_4", "btn_no_4"},
                                    {"btn_ok_6", "btn_yes_6", "btn_no_6"},
                                    {"btn_ok_8", "btn_yes_8", "btn_no_8"}};
const char* const kCovers[3][3] = {{"btn_ok_4_black", "btn_yes_4_black", "btn_no_4_black"},
                                   {"btn_ok_6_black", "btn_yes_6_black", "btn_no_6_black"},
                                   {"btn_ok_8_black", "btn_yes_8_black", "btn_no_8_black"}};
const char* const kRegions[3][3] = {{"t_ok_4", "t_yes_4", "t_no_4"},
                                    {"t_ok_6", "t_yes_6", "t_no_6"},
                                    {"t_ok_8", "t_yes_8", "t_no_8"}};

// The position is the text id, so an insertion in the middle renumbers what follows. The size 13
// is repeated in msgwin_builtin_text. Adjacent literals without a comma form a single entry.
const char* const kTexts[13] = {
    "",
    "認識できないカードが挿入されています。",
    "更新済みの旧カードは使用できません。",
    "カードの残り使用回数が０になりました。\n新規カードと２枚重ねて挿入し「カード更新」を行ってください。",
    "カードの読み込みに失敗しました。\n（カードを正しい方向に挿入しているか確認してください）",
    "フォーマットバージョンが違うカードです。",
    "カードデータが壊れています。",
    "カードの組み合わせが正しくありません。",
    "このカードは前回正常に終了していません。\n正常に終了しないと、クラスポイント(CP)やミッション時間に\n"
    "ペナルティが科せられる場合があります。",
    "カードの書き込みに失敗しました。\nカードは復旧できる場合があります。スタッフをお呼びください。",
    "カスタマイズデータ登録中\n\n",
    "入力したプレイヤー名は公開されます。\nランキングなどプレイに必要な表示のため、\n"
    "ゲーム画面と携帯サイト・PCサイトに\n表示されることがあります。",
    "現在のプレイヤー名は、使用できなくなりました。\nゲームをプレイするには、プレイヤー名の変更が必要になります。\n"
    "今すぐプレイヤー名の入力を行いますか？",
};

// A style above 2 falls back to row 0, keeping each table index in range.
uint32_t style_of(const MsgWindow* w) { return w->style <= 2 ? w->style : 0; }

// When several icon bits are set, heavy wins over sup and sup over snipe: flags 0xE0 give "heavy".
const char* icon_name(uint32_t flags) {
    if (flags & MSGWIN_ICON_HEAVY) return "heavy";
    if (flags & MSGWIN_ICON_SUP) return "sup";
    if (flags & MSGWIN_ICON_SNIPE) return "snipe";
    return nullptr;
}

const char* shown_text(const MsgWindow* w) {
    if (w->mode & 1) return w->text;
    return msgwin_builtin_text(w->text_id);
}

// The frame's text node draws the text buffer in text mode, else the text id's text.
bool text_node(SprDraw* sprite, uintptr_t user) {
    return aet_node_text_callback(sprite, uintptr_t(shown_text(reinterpret_cast<const MsgWindow*>(user))));
}

// Slot 0 is the background, 1 the framed text, 2 the icon. Steps: 0 waiting for an open request, 1
// looping, 2 playing out; only msgwin_reset or msgwin_init returns a slot to 0.
void update_frame_slots(MsgWindow* w) {
    for (int s = 0; s < 3; ++s) {
        MsgWinSlot& sl = w->slots[s];
        if (sl.step == 0 && w->open_request) {
            bool ok = false;
            if (s == 0) ok = hud_loop_in(&sl.obj, MSGWIN_LAYOUT, "waku_bg", w->priority);
            if (s == 1) {
                ok = hud_loop_in(&sl.obj, MSGWIN_LAYOUT, kFrames[style_of(w)], w->priority);
                // The node gets the window's address, not the text, so the callback picks the text
                // whenever it runs and a later msgwin_set_text still takes effect.
                if (ok) aet_node_set_callback("txt_DM", &sl.obj, text_node, uintptr_t(w));
            }
            if (s == 2) {
                const char* icon = icon_name(w->flags);
                // Leaving before the step advances makes the icon try again on each update until
                // its sprite bank is ready; without an icon bit the slot simply stays at 0.
                if (!icon || !hud_sprite_bank_ready(64)) continue;
                ok = hud_loop_in(&sl.obj, MSGWIN_ICON_LAYOUT, icon, w->priority);
            }
            (void)ok;
            sl.step = 1;
        } else if (sl.step == 1) {
            if (w->state == MSGWIN_CLOSING) {
                hud_play_out(&sl.obj);
                sl.step = 2;
            }
        }
    }
}

// Slots 3..5 are the buttons, 6..8 their covers, 9 the opening flash. Steps from 10 up belong to
// closing.
void update_button_slots(MsgWindow* w) {
    for (int i = 0; i < 3; ++i) {
        MsgWinSlot& sl = w->slots[3 + i];
        // The test against 10 makes closing start once: it cuts off whatever the slot was doing,
        // yet does not restart steps 10, 11 or 12.
        if (w->state == MSGWIN_CLOSING && sl.step < 10) sl.step = 10;
        switch (sl.step) {
        case 0:
            if (w->open_request && (w->flags & (1u << i))) {
                hud_loop_in(&sl.obj, MSGWIN_LAYOUT, kButtons[style_of(w)][i], w->priority);
                sl.step = 1;
            }
            break;
        case 1:
            // A time-out's default arrives here through choice as well, so it plays the same press
            // animation and cue as a touch.
            if (w->choice == i) {
                hud_cue(i == MSGWIN_CHOICE_NO ? 0x100C0 : 0x100CE, 32);
                hud_play_segment(&sl.obj, "loop_end", "point");
                sl.step = 2;
            }
            break;
        case 2:
            // This releases msgwin_update from MSGWIN_ANSWERED, so the window closes only after
            // the press has been seen.
            if (hud_obj_done(&sl.obj)) w->choice_shown = 1;
            break;
        case 10:
            hud_play_segment(&sl.obj, "point", nullptr);
            sl.step = 11;
            break;
        case 11:
            if (hud_obj_done(&sl.obj)) sl.step = 12;
            break;
        default: break;
        }
    }
    for (int i = 0; i < 3; ++i) {
        MsgWinSlot& sl = w->slots[6 + i];
        if (w->state == MSGWIN_CLOSING && sl.step < 10) sl.step = 10;
        switch (sl.step) {
        case 0:
            if (w->open_request && (w->flags & (1u << i))) {
                hud_loop_in(&sl.obj, MSGWIN_LAYOUT, kCovers[style_of(w)][i], w->priority);
                sl.step = 1;
            }
            break;
        case 1:
            // Followed on every update, so changing a disabled bit while the window is open shows
            // or hides the cover at once.
            aet_obj_set_visible(&sl.obj, (w->disabled >> i) & 1);
            break;
        case 10:
            hud_play_out(&sl.obj);
            sl.step = 11;
            break;
        case 11:
            if (hud_obj_done(&sl.obj)) sl.step = 12;
            break;
        default: break;
        }
    }
    MsgWinSlot& flash = w->slots[9];
    if (flash.step == 0 && w->open_request) {
        aet_obj_setup_comp(MSGWIN_LAYOUT, 0, &flash.obj, "open", w->priority);
        flash.step = 1;
    } else if (flash.step == 1 && hud_obj_done(&flash.obj)) {
        aet_obj_stop(&flash.obj);
        flash.step = 2;
    }
}

}  // namespace

const char* msgwin_builtin_text(int id) { return id >= 0 && id < 13 ? kTexts[id] : ""; }

// Must come before msgwin_init on new memory: init tests the object pointers, destroys the regions
// and keeps the upper mode bits, all of which would otherwise be indeterminate.
void msgwin_construct(MsgWindow* w) {
    std::memset(static_cast<void*>(w), 0, sizeof *w);
}

// If the allocation fails the slot becomes null. The slot's previous pointer is overwritten
// without being released, so it should be empty on entry.
void msgwin_create(MsgWindow** slot) {
    if (!slot) return;
    MsgWindow* w = new (std::nothrow) MsgWindow;
    if (w) {
        msgwin_construct(w);
        msgwin_init(w);
    }
    *slot = w;
}

void msgwin_init(MsgWindow* w) {
    if (!w) return;
    for (MsgWinSlot& s : w->slots) {
        // Existing objects are kept, so a second init does not allocate them again.
        if (!s.obj) s.obj = aet_obj_create();
        s.step = 0;
        s.spare = s.word = 0;
        s.flags = 3;
    }
    for (TouchRegion*& r : w->regions) touch_region_destroy(&r);
    w->state = MSGWIN_CLOSED;
    w->choice = -1;
    w->default_choice = -1;
    w->text_id = -1;
    w->open_request = w->choice_shown = w->close_request = 0;
    w->style = w->flags = w->disabled = 0;
    w->timeout = 0;
    w->spare = 0;
    w->priority = 7.0f;
    w->mode &= ~3u;
    std::memset(w->text, 0, sizeof w->text);
}

// Stores the request; the art starts in the next msgwin_update. State and slot steps are
// untouched, so slots already past step 0 keep their present art until a reset.
bool overlay_entry_setup(int timeout, int text_id, MsgWindow* w, uint32_t style, uint32_t flags) {
    if (!w) return false;
    w->flags = flags;
    w->timeout = timeout;
    w->text_id = text_id;
    w->style = style;
    w->open_request = 1;
    w->choice_shown = 0;
    w->close_request = 0;
    w->choice = -1;
    // Only bit 1 changes. Text mode survives, so text_id stays ignored until msgwin_set_text is
    // given null. A timeout of 0 sets the bit but never counts down, as the update also requires a
    // value above 0.
    w->mode = (w->mode & ~2u) | (timeout >= 0 ? 2u : 0u);
    w->spare = 0;
    w->disabled = 0;
    w->priority = 7.0f;
    for (int i = 0; i < 3; ++i) {
        if (!(flags & (1u << i))) continue;
        touch_region_destroy(&w->regions[i]);
        if (touch_region_create(&w->regions[i], MSGWIN_LAYOUT, kRegions[style_of(w)][i]) && w->regions[i])
            w->regions[i]->attr |= TOUCH_ATTR_PRIORITY;
    }
    // NO overrides OK, and YES is never a default: YES with NO (0x6) gives 2, while YES alone
    // (0x2) leaves -1, so running out closes the window unanswered.
    w->default_choice = -1;
    if (flags & MSGWIN_OK) w->default_choice = MSGWIN_CHOICE_OK;
    if (flags & MSGWIN_NO) w->default_choice = MSGWIN_CHOICE_NO;
    return true;
}

bool msgwin_open(MsgWindow** slot, uint32_t flags, int text_id, uint32_t style, int timeout) {
    if (!slot || !*slot) return false;
    return overlay_entry_setup(timeout, text_id, *slot, style, flags);
}

// Null returns to the built-in text and reports false. Longer text is cut to 1023 bytes plus the
// terminator.
bool msgwin_set_text(const char* text, MsgWindow** slot) {
    if (!slot || !*slot) return false;
    MsgWindow* w = *slot;
    if (!text) {
        w->mode &= ~1u;
        return false;
    }
    std::snprintf(w->text, sizeof w->text, "%s", text);
    w->mode |= 1u;
    return true;
}

// Leaves choice alone, so the owner can still read the answer after closing; the next setup clears
// it.
void msgwin_reset(MsgWindow* w) {
    w->open_request = 0;
    w->spare = 0;
    for (MsgWinSlot& s : w->slots) {
        s.step = 0;
        aet_obj_stop(&s.obj);
    }
    for (TouchRegion*& r : w->regions) touch_region_destroy(&r);
}

// The order matters: time-out, then state, then slots, then objects. A state change thus reaches
// the slots in the same call.
void msgwin_update(MsgWindow* w) {
    if (!w) return;
    // The time-out runs in every state (an answered window's left-over time-out still
    // writes the default when it runs out).
    if ((w->mode & 2) && w->timeout > 0) {
        // Counted in elapsed frames: 10 with 3 per update goes 7, 4, 1, -2 and expires on the
        // fourth.
        w->timeout -= hud_frames_elapsed();
        if (w->timeout <= 0) {
            w->choice = w->default_choice;
            if (w->default_choice == -1) w->close_request = 1;
        }
    }
    switch (w->state) {
    case MSGWIN_CLOSED:
        if (!w->open_request) break;
        w->state = MSGWIN_OPEN;
        hud_cue((w->flags & MSGWIN_CUE_A) ? 0x100D0 : (w->flags & MSGWIN_CUE_B) ? 0x100CF : 0x100D4);
        [[fallthrough]];
    case MSGWIN_OPEN:
        // Runs after the time-out, so a touch completed in the same update replaces the default.
        // If two regions complete together, the higher index wins.
        for (int i = 0; i < 3; ++i)
            if (hud_region_completed(w->regions[i]) && !((w->disabled >> i) & 1)) w->choice = i;
        if (w->choice != -1)
            w->state = MSGWIN_ANSWERED;
        else if (w->close_request)
            w->state = MSGWIN_CLOSING;
        break;
    case MSGWIN_ANSWERED:
        if (w->choice_shown) {
            w->state = MSGWIN_CLOSING;
            hud_cue(0x100E5);
        }
        break;
    case MSGWIN_CLOSING:
        // Only the frame's closing animation is awaited. It was started by update_frame_slots in
        // the call that entered this state, so this check first runs one update later.
        if (hud_obj_done(&w->slots[1].obj)) w->state = MSGWIN_RESET;
        break;
    default:
        msgwin_reset(w);
        w->state = MSGWIN_CLOSED;
        break;
    }
    update_frame_slots(w);
    update_button_slots(w);
    for (MsgWinSlot& s : w->slots)
        if (s.flags & 2) aet_obj_update(s.obj);
}

void msgwin_draw(MsgWindow* w) {
    if (!w) return;
    for (MsgWinSlot& s : w->slots)
        if ((s.flags & 1) && s.obj && s.obj->flags) aet_obj_draw(s.obj);
}

// Objects and regions go first, while the window that holds their pointers still exists. Clearing
// the slot makes a second release a no-op.
void msgwin_release(MsgWindow** slot) {
    if (!slot || !*slot) return;
    MsgWindow* w = *slot;
    for (MsgWinSlot& s : w->slots) aet_obj_release(&s.obj);
    for (TouchRegion*& r : w->regions) touch_region_destroy(&r);
    // The window itself goes with its owner's slot (nothing else holds it).
    delete w;
    *slot = nullptr;
}
