// Entry mode 2: the character selection.
#include "screens/entry/entry_chara.h"

#include <cstdio>

#include "base/log.h"
#include "card/card_services.h"
#include "card/pdata.h"
#include "customize/custom_data.h"
#include "hud/msg_window.h"
#include "model/avatar.h"
#include "screens/screens_env.h"
#include "sound/sound.h"
#include "sound/stream.h"
#include "ui2d/touch.h"

namespace {

// Lets the player pick one of a fixed set of characters, whose row index ties together preset,
// touch region, portrait and voices. begin starts the portraits loading with touch switched off,
// and update steps through phases from loading to choosing, confirming and storing. The chosen
// preset is written into the player data only at the end, after which the name entry is queued
// through the shared work block. The voice rows are also handed to the task, which plays the voice
// key's requests. end must run to give back regions and portraits, since the portraits live
// outside the mode object.
constexpr int32_t kCueSelect = 0x100CD, kCueDecide = 0x100CE;
constexpr int32_t kVoice = 0x44015733;
constexpr float kMsgPriority = 20.0f;
// This table, kCharas and kVoiceSets are read by the same row index, so a change of order has to
// be made in all three. Preset and character differ from row 9 on: preset 37 is character 10.
constexpr int32_t kPresets[ENTRY_CHARA_ROWS] = {0, 1, 2, 3, 4, 6, 7, 8, 9, 37, 38, 61, 62};
constexpr int32_t kCharas[ENTRY_CHARA_ROWS] = {0, 1, 2, 3, 4, 6, 7, 8, 9, 10, 11, 12, 13};
constexpr uint32_t kVoiceSets[ENTRY_CHARA_ROWS] = {0x01, 0x02, 0x03, 0x04, 0x05, 0x65, 0x66,
                                                   0x67, 0x68, 0x07, 0x69, 0x08, 0x6A};
constexpr uint32_t kVoiceBase[5] = {0x42004F01, 0x43004201, 0x4200491F, 0x42004929, 0x42004203};

struct Table {
    EntryModeCharaRow rows[ENTRY_CHARA_ROWS];
    Table() {
        for (int i = 0; i < ENTRY_CHARA_ROWS; ++i) {
            rows[i].preset = kPresets[i];
            rows[i].chara = kCharas[i];
            // The shift binds tighter than the OR. Bits 16 to 23 are zero in every base, so the
            // set number drops in there: base 0x42004F01 with set 0x65 gives 0x42654F01.
            for (int v = 0; v < 5; ++v) rows[i].voices[v] = int32_t(kVoiceBase[v] | kVoiceSets[i] << 16);
        }
    }
};
const Table& table() {
    // Built on first use, so it is ready even when the static constructor in the task's file asks
    // for the voice rows before main.
    static const Table t;
    return t;
}

AvatarInst* g_portraits[ENTRY_CHARA_ROWS] = {};

// The portraits come from the avatar pool; one that cannot be made counts as ready, without a
// picture.
void make_portrait(int row, int preset) {
    // A row that already has its portrait is left alone, so its avatar is not overwritten and
    // lost.
    if (row < 0 || row >= ENTRY_CHARA_ROWS || g_portraits[row]) return;
    uint16_t parts[6] = {};
    if (!cstm_avatar_preset_parts(preset, parts)) return;
    if (!avatar_create_for(&g_portraits[row], row, parts)) {
        g_portraits[row] = nullptr;
        return;
    }
    avatar_collect_sprites(g_portraits[row]);
    avatar_load(g_portraits[row], false);
}
bool portrait_ready(int row) {
    if (row < 0 || row >= ENTRY_CHARA_ROWS) return true;
    AvatarInst* a = g_portraits[row];
    // Two cases in one: no avatar returns true, so a failed portrait cannot block the screen; one
    // still loading returns false.
    if (!a || avatar_is_loading(a)) return !a;
    // Runs on each call, so a portrait that loads early is rendered again every frame until the
    // last one is ready.
    avatar_render_to_texture(a);
    return true;
}
void release_portrait(int row) {
    if (row >= 0 && row < ENTRY_CHARA_ROWS && g_portraits[row]) avatar_release(&g_portraits[row]);
}
// The chosen preset's avatar parts and character into the player data's customise block.
void store_character(int preset) {
    CustomData cd;
    // Works on a copy and writes it back last, so a failure in either lookup leaves the player
    // data unchanged.
    if (!pdata_get_custom(cd)) return;
    uint16_t parts[6] = {};
    if (!cstm_avatar_preset_parts(preset, parts)) return;
    // Six 16-bit parts, at byte offsets 0 to 10 from AVATAR.
    for (int s = 0; s < 6; ++s) cd_set_u16(cd, cdoff::AVATAR + 2 * size_t(s), parts[s]);
    cstm_custom_data_set_chara(cstm_avatar_chara_from_parts(parts), &cd);
    pdata_set_custom(cd);
}


// Free only once closed: a window opened while it is still resetting would lose the open.
bool msg_busy(const CardEntryWork* w) {
    const MsgWindow* m = w->msgwin;
    return m && m->state != MSGWIN_CLOSED;
}

void msg_open(CardEntryWork* w, uint32_t flags, const char* text) {
    // If the window does not open, neither the text nor the priority is touched.
    if (!msgwin_open(&w->msgwin, flags, -1, 0, int(60.0 * 10))) return;
    msgwin_set_text(text, &w->msgwin);
    w->msgwin->priority = kMsgPriority;
}

void voice(CardEntryWork* w, int32_t v) {
    snd_play_voice_exclusive(v);
    // card_entry_update counts this down each frame.
    w->status.talk_time = float(adx_get_voice_length(v));
}

}  // namespace

const EntryModeCharaRow* entry_chara_row(int i) {
    return i >= 0 && i < ENTRY_CHARA_ROWS ? &table().rows[i] : nullptr;
}

void entry_chara_voice_rows(EntryCharaVoice (&out)[ENTRY_CHARA_ROWS]) {
    for (int i = 0; i < ENTRY_CHARA_ROWS; ++i) {
        out[i].chara = table().rows[i].chara;
        for (int v = 0; v < 5; ++v) out[i].voices[v] = table().rows[i].voices[v];
    }
}

EntryModeBase* entry_select_chara_make() { return new EntryModeSelectChara; }

void EntryModeSelectChara::begin(CardEntryWork* w) {
    selected = 0;
    w->status.decided = 0;
    // 3600 frames, replacing the time left over from the mode before.
    w->time_left = int32_t(60.0 * 60);
    phase = 0;
    ready = 0;
    for (int i = 0; i < ENTRY_CHARA_ROWS; ++i)
        make_portrait(i, table().rows[i].preset);
    for (int i = 0; i < ENTRY_CHARA_ROWS; ++i) {
        char name[16];
        // Layout names count from 1: character 0 is t_01 and character 10 is t_11.
        std::snprintf(name, sizeof name, "t_%02d", table().rows[i].chara + 1);
        touch_region_create(&rows[i], ENTRY_CHARA_LAYOUT, name);
    }
    touch_region_create(&voice_key, 0xC0000, "t_voice");
    touch_region_create(&decide_key, ENTRY_CHARA_LAYOUT, "t_kettei");
    // Touches stay off until the portraits are ready; update then clears only the no-hits bit. A
    // region that could not be made is null and is skipped.
    for (TouchRegion* r : rows)
        if (r) r->attr |= TOUCH_ATTR_NO_HITS | TOUCH_ATTR_NO_FRONT;
    for (TouchRegion* r : {voice_key, decide_key})
        if (r) r->attr |= TOUCH_ATTR_NO_HITS | TOUCH_ATTR_NO_FRONT;
    w->status.balloon = 4;
    voice(w, kVoice);
}

bool EntryModeSelectChara::update(CardEntryWork* w) {
    EntryStatus& st = w->status;
    // Both last one frame, unlike selected and ready, which are members and keep their value.
    uint8_t pressed = 0, decided = 0;
    // The usual path is 0, 1, 2, 4, 5, with a refusal going from 2 back to 1. When time runs out
    // it is 1, 3, 4, 5. The time is tested only in phase 1, so a time that ends during loading
    // takes effect once the portraits are ready.
    switch (phase) {
    case 0: {
        int n = 0;
        for (int i = 0; i < ENTRY_CHARA_ROWS; ++i)
            if (portrait_ready(i)) ++n;
        if (n == ENTRY_CHARA_ROWS) {
            for (TouchRegion* r : rows)
                if (r) r->attr &= ~uint32_t(TOUCH_ATTR_NO_HITS);
            for (TouchRegion* r : {voice_key, decide_key})
                if (r) r->attr &= ~uint32_t(TOUCH_ATTR_NO_HITS);
            ready = 1;
            phase = 1;
        }
        break;
    }
    case 1:
        if (w->time_left <= 0) {
            msg_open(w, MSGWIN_OK, "\nキャラクターを決定しました。\n");
            phase = 3;
            // Leaves before the touches are read, so the last selection stands, or row 0 if none
            // was made.
            break;
        }
        for (int i = 0; i < ENTRY_CHARA_ROWS; ++i) {
            // Touching the selected row again does nothing. With several rows pressed in one
            // frame, the last one wins.
            if (i == selected || !scr_region_pressed(rows[i])) continue;
            voice(w, table().rows[i].voices[2]);
            scr_se(kCueSelect);
            pressed = 1;
            selected = i;
        }
        if (scr_region_pressed(voice_key)) {
            // Only a request: entry_voice_update serves it later in the same frame, with the row
            // selected just above.
            w->voice_wanted = 1;
            w->voice_chara = table().rows[selected].chara;
        }
        if (scr_region_pressed(decide_key)) {
            decided = 1;
            msg_open(w, MSGWIN_YES | MSGWIN_NO, "\nキャラクターを決定します。よろしいですか？");
            phase = 2;
            scr_se(kCueDecide);
        }
        break;
    case 2:
        if (msg_busy(w)) break;
        // Anything but a yes, a missing window included, returns to the selection with the
        // selected row kept.
        phase = (w->msgwin && w->msgwin->choice == MSGWIN_CHOICE_YES) ? 4 : 1;
        break;
    case 3:
        if (!msg_busy(w)) phase = 4;
        break;
    case 4:
        store_character(table().rows[selected].preset);
        w->voice_chara = table().rows[selected].chara;
        w->pending_mode = ENTRY_NAME_ENTRY;
        w->closing = 1;
        // Parks the mode in a phase that does nothing, so the character is stored once even if
        // update runs again before the switch.
        phase = 5;
        break;
    default:
        break;
    }
    st.selected = selected;
    st.decided = decided;
    st.pressed = pressed;
    st.portraits_ready = ready;
    // Returning true would make the task replace the pending name entry with the finished mode.
    return false;
}

void EntryModeSelectChara::end(CardEntryWork*) {
    for (TouchRegion*& r : rows) touch_region_destroy(&r);
    touch_region_destroy(&voice_key);
    touch_region_destroy(&decide_key);
    for (int i = 0; i < ENTRY_CHARA_ROWS; ++i)
        release_portrait(i);
    adx_stop_voices();
}
