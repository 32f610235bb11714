// Entry mode 3: the name entry.
#include "screens/entry/entry_name.h"

#include <cstdio>
#include <cstring>

#include "base/log.h"
#include "card/card_services.h"
#include "card/pdata.h"
#include "customize/custom_data.h"
#include "hud/msg_window.h"
#include "screens/entry/entry_notice.h"
#include "screens/screens_env.h"
#include "sound/sound.h"
#include "sound/stream.h"
#include "ui2d/touch.h"

namespace {

constexpr int32_t kCuePage = 0x100E0, kCueDelete = 0x100D7, kCueArrow = 0x100DC, kCueCursor = 0x100CD,
                  kCueChar = 0x100BE, kCueMessage = 0x100E1;
constexpr int32_t kVoice = 0x44015740;
constexpr float kMsgPriority = 20.0f;
// The order must match NameFunctionKey, since update compares the index of the pressed region with
// those values.
const char* const kFunctionRegions[NAME_FUNCTION_KEYS] = {
    "t_hankaku", "t_zenkaku", "t_h_kana", "t_k_kana", "t_kanji",   "t_eng",    "t_kigo",
    "t_delete",  "t_yaji_up", "t_yaji_dawn", "t_yaji_R", "t_yaji_L", "t_kettei", "t_kojin"};
// The page each page key shows.
constexpr int kPageOfKey[7] = {5, 4, 0, 1, 2, 4, 6};

// Free only once closed: a window opened while it is still resetting would lose the open.
bool msg_busy(const CardEntryWork* w) {
    // With no window there is nothing to wait for, so a null window counts as free.
    const MsgWindow* m = w->msgwin;
    return m && m->state != MSGWIN_CLOSED;
}

int msg_choice(const CardEntryWork* w) { return w->msgwin ? w->msgwin->choice : -1; }

// A non-null text replaces the one chosen by text_id, and such callers pass -1 as the id. When the
// window does not open, neither text nor priority is touched.
void msg_open(CardEntryWork* w, uint32_t flags, int text_id, uint32_t buttons, int frames, const std::string* text) {
    if (!msgwin_open(&w->msgwin, flags, text_id, buttons, frames)) return;
    if (text) msgwin_set_text(text->c_str(), &w->msgwin);
    w->msgwin->priority = kMsgPriority;
}

std::string warning_header() {
    static const char* const kChars[9] = {"！", "Ｗ", "Ａ", "Ｒ", "Ｎ", "Ｉ", "Ｎ", "Ｇ", "！"};
    std::string h;
    for (const char* c : kChars) {
        // Each character carries its own colour code and end mark. The literal is split after \x1b
        // because a hex escape takes as many hex digits as follow, and the C would be read as one
        // of them.
        h += "\x1b" "C#ffff0000";
        h += c;
        h += '\x1d';
    }
    return h;
}

}  // namespace

EntryModeBase* entry_name_entry_make() { return new EntryModeNameEntry; }

// Walks the UTF-8 text one space at a time, one byte for the narrow space and three for the wide
// one. strncmp stops at the terminator, so a name ending in the middle of the comparison is not
// read past its end. Null and empty names count as blank.
bool name_is_blank(const char* name) {
    if (!name) return true;
    for (const char* p = name; *p;) {
        if (*p == ' ') {
            ++p;
        } else if (std::strncmp(p, "　", 3) == 0) {
            p += 3;
        } else {
            return false;
        }
    }
    return true;
}

// Unlike the other three messages this one does not test for a busy window itself; update does so
// before calling it.
void name_msg_confirm(CardEntryWork* w, const char* name) {
    const std::string t = std::string(name ? name : "") + "\n\nこのプレイヤー名でよろしいですか？";
    msg_open(w, MSGWIN_YES | MSGWIN_NO, -1, 0, 600, &t);
    scr_se(kCueMessage);
}

void name_msg_ng_word(CardEntryWork* w, const char* name) {
    if (msg_busy(w)) return;
    // The message shows the name with the refused word masked, not as it was typed.
    const std::string t = warning_header() + "\n\n" + entry_mask_ng_word(name ? name : "") + "\n\nこの単語は使えません。";
    msg_open(w, 0x201, -1, 1, 600, &t);
}

void name_msg_decided(CardEntryWork* w, const char* name) {
    if (msg_busy(w)) return;
    const std::string t = std::string(name ? name : "") + "\n\nこのプレイヤー名で決定しました";
    msg_open(w, MSGWIN_OK, -1, 0, 300, &t);
    scr_se(kCueMessage);
}

void name_msg_empty(CardEntryWork* w) {
    if (msg_busy(w)) return;
    const std::string t =
        warning_header() + "\n\nプレイヤー名が入力されていません。\n" + "プレイヤー名を入力してください。";
    msg_open(w, MSGWIN_OK, -1, 1, 600, &t);
}

void EntryModeNameEntry::begin(CardEntryWork* w) {
    w->time_left = int32_t(60.0 * 350);
    w->status.decided = 0;
    typed.clear();
    default_name.clear();
    phase = cooldown = 0;
    cells = NameCells{};
    fixed = false;
    for (int k = 0; k < NAME_KEYS; ++k) {
        char name[8];
        // Twelve keys share a letter: key 0 is t_A01, key 11 t_A12 and key 12 t_B01. With its
        // terminator such a name takes six of the eight bytes.
        std::snprintf(name, sizeof name, "t_%c%02d", 'A' + k / 12, k % 12 + 1);
        touch_region_create(&char_keys[k], ENTRY_NAME_LAYOUT, name);
        if (char_keys[k]) char_keys[k]->attr |= TOUCH_ATTR_NO_FRONT;
    }
    for (int k = 0; k < NAME_FUNCTION_KEYS; ++k) {
        touch_region_create(&function_keys[k], ENTRY_NAME_LAYOUT, kFunctionRegions[k]);
        if (function_keys[k]) function_keys[k]->attr |= TOUCH_ATTR_NO_FRONT;
    }
    page = reading_key = variant = 0;
    // Labels and enables are needed before the first update, which reads the keys against them and
    // recomputes them only near its end.
    labels = name_key_labels(page, reading_key, variant, &variant_count);
    name_key_enables(enables, page, variant, variant_count, cells);
    w->status.balloon = 5;
    snd_play_voice_exclusive(kVoice);
    w->status.talk_time = float(adx_get_voice_length(kVoice));
    // A forced rename starts with the question instead of the keyboard. Yes leads to phase 0; any
    // other answer ends the mode with fixed still false.
    if (w->forced_rename) {
        phase = 4;
        msg_open(w, MSGWIN_YES | MSGWIN_NO, 12, 0, 600, nullptr);
    }
    // The voice key speaks with the player's own character (none above 20).
    CustomData cd;
    // When the custom data cannot be read, voice_chara keeps the value it had.
    if (pdata_get_custom(cd)) {
        const int c = cd_chara(cd);
        w->voice_chara = c <= 20 ? c : 255;
    }
    touch_region_create(&voice_key, ENTRY_VOICE_LAYOUT, "t_voice");
    if (voice_key) voice_key->attr |= TOUCH_ATTR_NO_FRONT;
}

// Phase 0 types, 1 waits for the confirmation, 2, 3 and 6 wait for a notice to close, 4 asks about
// the forced rename, 5 stores the name once its message has closed, and 7 idles. True is returned
// only for a declined rename; a decided name ends the mode through w->closing.
bool EntryModeNameEntry::update(CardEntryWork* w) {
    const int old_page = page;
    // The array sizes serve as "no key pressed" and go out in the status as such.
    int fkey = NAME_FUNCTION_KEYS, ckey = NAME_KEYS;
    switch (phase) {
    case 0:
        if (w->time_left <= 0) {
            phase = 5;
            char name[16];
            name_default(name, sizeof name);
            // The time-out's name needs its own string, because typed is rebuilt from the cells at
            // each update. Phase 5 prefers it, so letters typed but not decided are dropped.
            default_name = name;
            name_msg_decided(w, default_name.c_str());
            break;
        }
        if (cooldown <= 0) {
            // The first enabled function key wins and hides the character keys for this update.
            // Among character keys the last one pressed wins.
            for (int k = 0; k < NAME_FUNCTION_KEYS && fkey == NAME_FUNCTION_KEYS; ++k)
                if (enables[k] && scr_region_pressed(function_keys[k])) fkey = k;
            if (fkey == NAME_FUNCTION_KEYS)
                for (int k = 0; k < NAME_KEYS; ++k)
                    if (scr_region_pressed(char_keys[k])) ckey = k;
        }
        if (scr_region_pressed(voice_key)) w->voice_wanted = 1;
        if (fkey <= NAME_KEY_SYMBOL) {
            // This relies on the seven page keys coming first in the enum. No key leads to page 3,
            // which is reached by picking a reading on page 2.
            page = kPageOfKey[fkey];
            scr_se(kCuePage);
        } else if (fkey == NAME_KEY_DELETE) {
            name_delete_char(cells);
            scr_se(kCueDelete);
        } else if (fkey == NAME_KEY_UP || fkey == NAME_KEY_DOWN) {
            // The step has no limits of its own: name_key_enables receives the variant and its
            // count, and an arrow it disables is not read above.
            variant += fkey == NAME_KEY_UP ? -1 : 1;
            scr_se(kCueArrow);
        } else if (fkey == NAME_KEY_RIGHT) {
            // Inside the name the cursor moves right, up to 9, the last of the ten slots. At the
            // end a space is added instead: with length 3 and cursor 3, a fourth character
            // appears.
            if (cells.cursor < cells.length) cells.cursor = cells.cursor + 1 > 9 ? 9 : cells.cursor + 1;
            else name_insert_char(cells, " ");
            scr_se(kCueCursor);
        } else if (fkey == NAME_KEY_LEFT) {
            if (cells.cursor > 0) --cells.cursor;
            scr_se(kCueCursor);
        } else if (fkey == NAME_KEY_DECIDE) {
            // The window must be closed first, otherwise the new message would be lost while the
            // phase still moved on to wait for it.
            if (!msg_busy(w)) {
                if (name_is_blank(typed.c_str())) {
                    name_msg_empty(w);
                    phase = 6;
                } else if (!entry_name_check_typed(typed.c_str()).empty()) {
                    name_msg_ng_word(w, typed.c_str());
                    phase = 2;
                } else {
                    name_msg_confirm(w, typed.c_str());
                    phase = 1;
                }
            }
        } else if (fkey == NAME_KEY_PUBLISH) {
            if (!msg_busy(w)) {
                msg_open(w, MSGWIN_OK, 11, 0, 600, nullptr);
                phase = 3;
            }
        } else if (ckey < NAME_KEYS) {
            const char* label = labels ? labels[ckey] : "";
            // A key with a label on page 2 is a reading: it opens page 3 for that key and inserts
            // nothing. Picking a character there returns to page 2, while an empty key stays on
            // page 3.
            if (page == 2 && label && *label) {
                page = 3;
                reading_key = ckey;
                // Set to 20 and lowered at the end of this same update, so the next 19 updates
                // read no keyboard key.
                cooldown = 20;
                scr_se(kCuePage);
            } else {
                name_insert_char(cells, label);
                scr_se(kCueChar);
                if (page == 3 && label && *label) {
                    page = 2;
                    cooldown = 20;
                }
            }
        }
        break;
    case 1:
        if (msg_busy(w)) break;
        if (msg_choice(w) == MSGWIN_CHOICE_YES) {
            phase = 5;
            name_msg_decided(w, typed.c_str());
        } else {
            // The cells were not touched, so typing goes on with the same name and cursor.
            phase = 0;
        }
        break;
    case 2:
    case 3:
    case 6:
        if (!msg_busy(w)) phase = 0;
        break;
    case 4:
        if (msg_busy(w)) break;
        if (msg_choice(w) == MSGWIN_CHOICE_YES) phase = 0;
        else return true;
        break;
    case 5: {
        if (msg_busy(w)) break;
        const std::string& n = default_name.empty() ? typed : default_name;
        // The length is limited in bytes to leave room for the terminator written below.
        const size_t len = n.size() < sizeof w->name - 1 ? n.size() : sizeof w->name - 1;
        std::memcpy(w->name, n.data(), len);
        w->name[len] = 0;
        fixed = true;
        log_print(13, "entry: player name fixed\n");
        w->pending_mode = ENTRY_REGIST;
        w->closing = 1;
        // Phase 7 does nothing, so the name is handed over once even if updates continue while the
        // mode closes.
        phase = 7;
        break;
    }
    default:
        break;
    }
    // This must come before the labels are fetched: a variant of the old page means nothing on the
    // new one.
    if (page != old_page) variant = 0;
    labels = name_key_labels(page, reading_key, variant, &variant_count);
    name_key_enables(enables, page, variant, variant_count, cells);
    char buf[64];
    name_rebuild(buf, sizeof buf, cells);
    // The cells are the source of the name; typed is a copy that the next update checks and shows.
    typed = buf;

    EntryStatus& st = w->status;
    st.function_key = fkey;
    st.character_key = ckey;
    st.cursor = cells.cursor;
    std::snprintf(st.name_text, sizeof st.name_text, "%s", typed.c_str());
    for (int i = 0; i < 10; ++i) st.name_slots[i] = cells.cells[i];
    // During the cooldown the status keeps the old page, enables and labels, so the display
    // changes when the keys are read again.
    if (cooldown <= 0) {
        st.keyboard_page = page;
        std::memcpy(st.function_key_enables, enables, sizeof enables);
        st.key_labels = labels;
    }
    if (cooldown > 0) --cooldown;
    return false;
}

void EntryModeNameEntry::end(CardEntryWork* w) {
    // Only a name that was decided replaces the player's: a declined rename keeps it.
    if (fixed) pdata_set_name(w->name);
    for (TouchRegion*& r : char_keys) touch_region_destroy(&r);
    for (TouchRegion*& r : function_keys) touch_region_destroy(&r);
    touch_region_destroy(&voice_key);
    adx_stop_voices();
}
