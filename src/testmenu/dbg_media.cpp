// The sound test and the movie test screens.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "ui2d/debug_console.h"
#include "base/heap.h"
#include "base/rand.h"
#include "base/task.h"
#include "core/strtbl.h"
#include "hud/msg_db.h"
#include "input/input.h"
#include "input/pad_state.h"
#include "render/screen.h"
#include "ui2d/txt.h"
#include "sound/movie_task.h"
#include "sound/sound.h"
#include "sound/stream.h"
#include "testmenu/dbg_media.h"
#include "testmenu/dbg_menu.h"
#include "testmenu/tm_frame.h"

namespace {

// Runs three debug screens, for sound, movies and messages, each as a task whose init, update,
// exit and draw callbacks work on one block of task memory. The sound and message updates pass a
// pad to a step function that changes the state, while the draw callbacks read that state and the
// players and print them. The sound screen is a small state machine: a selection list leads into a
// music, cue or voice mode, and leaving a mode releases what it used before the list returns.
// Music, voices and message lines share stream player 0, so its state shows up in several places.
constexpr uint32_t kEnter = 0x100;
// Indexed by the selection cursor, giving the mode to enter. The last row gives 4, the leave mode,
// which snd_test_update turns into closing the task.
const int kModeRows[4] = {1, 2, 3, 4};
// Voice groups: where each of the 27 groups starts in the voice list.
const int kVoiceGroups[27] = {0,    674,  1348, 2006, 2664,  3322,  3980,  4638,  5813,  6471,  7129,  7787,  8445, 9725,
                              10109, 10493, 10877, 11261, 11645, 12395, 12779, 13163, 13547, 13931, 16016, 16974, 17011};

// A null player prints as time zero, so callers need no check of their own.
void play_time(const StreamPlayer* p) {
    const double rate = 48000.0;
    const double t = p ? double(p->play_samples) / rate : 0.0;
    // 4404000 samples are 91.75 seconds, which gives m = 1, s = 31 and h = 75. The last field is
    // hundredths of a second, and minutes do not wrap at 60.
    const int m = int(t / 60), s = int(t) % 60, h = int((t - double(int(t))) * 100);
    con_printf("  TIME: %02d:%02d:%2d\n", m, s, h);
}

// A player slot can exist without being active, so this also tests the flag and gives null for an
// idle one. Code that needs the volume of an idle player calls adx_get_player directly instead.
const StreamPlayer* playing(int slot) {
    const StreamPlayer* p = adx_get_player(slot);
    return p && (p->flags & ADX_F_ACTIVE) ? p : nullptr;
}

// ---- music ----

void music_start(SoundTestWork& w) {
    w.track = 0;
    w.shuffle = -1;
    w.order.clear();
}

// A negative shuffle means manual selection; otherwise shuffle counts down the pause between
// tracks. Switching shuffle off falls into the manual branch in the same step, where the same
// press also stops the stream.
void music_step(SoundTestWork& w, const PadState& pad) {
    // Zero skips the pause, so the next track is picked in this very step. Repeating the
    // combination while shuffling therefore jumps to the next track.
    if ((pad.held & 0x08) && (pad.pressed & kEnter)) w.shuffle = 0;
    if (pad.pressed & 0x200) w.shuffle = -1;
    if (w.shuffle < 0) {
        if (pad.repeat & 0xA0) --w.track;
        if (pad.repeat & 0x50) ++w.track;
        w.track = std::clamp(w.track, 0, ADX_MUSIC_COUNT - 1);
        if (pad.pressed & kEnter) adx_play_index(0, w.track);
        if (pad.pressed & 0x200) snd_stream_stop(0);
        // The volume lives in the player, not in the work block: it is read, nudged and written
        // back in each manual step, with 1.0 assumed when there is no player.
        StreamPlayer* p = adx_get_player(0);
        float v = p ? p->volume : 1.f;
        if (pad.repeat & 0xA000) v += 0.01f;
        if (pad.repeat & 0x5000) v -= 0.01f;
        snd_stream_set_volume(0, std::clamp(v, 0.f, 1.f));
        if (pad.pressed & 0x800) snd_stream_pause_toggle(0);
        return;
    }
    const StreamPlayer* p = playing(0);
    // The countdown moves only while the chosen track is not the one playing. After a track ends
    // this leaves a gap of 180 steps; steps spent waiting for a new track to become active come
    // off the same count.
    if (!p || p->track != w.track) --w.shuffle;
    if (w.shuffle > 0) return;
    // The order is built once and kept for the whole stay in music mode, so the shuffle repeats
    // the same sequence. music_start and leave_mode empty it, which forces a new one.
    if (w.order.empty()) {
        for (int i = 0; i < ADX_MUSIC_COUNT - 1; ++i) w.order.push_back(i);  // the last track never plays
        for (size_t i = 0; i < w.order.size(); ++i) std::swap(w.order[i], w.order[size_t(game_rand() % int(w.order.size()))]);
    }
    const auto at = std::find(w.order.begin(), w.order.end(), w.track);
    // Takes the entry after the current track and wraps at the end. With the order 2, 0, 1, track
    // 1 is followed by 2. A track missing from the order, such as the last one chosen by hand,
    // starts at the front.
    const int next = at == w.order.end() ? w.order.front() : *(at + 1 == w.order.end() ? w.order.begin() : at + 1);
    if (StreamPlayer* cur = adx_get_player(0)) cur->flags |= ADX_F_STOPPING;
    adx_stop(0);
    w.track = next;
    adx_play(0, next, nullptr, 16);
    if (StreamPlayer* np = adx_get_player(0)) {
        // Without track info the length counts as 0, so the fade begins after the extra 60 alone.
        TrackInfo info{};
        const float length = adx_track_info(next, &info) ? info.length : 0.f;
        np->flags |= ADX_F_FADE | ADX_F_FADE_STOP;
        np->fade_length = 420;
        // The delay is counted in frames: a length of 120 at a frame rate of 60 gives 7200 + 60 =
        // 7260 before the fade of 420 starts.
        np->fade_delay = int32_t(length * tm_frame_rate()) + 60;
        np->fade_target = 0.f;
    }
    // Refills the pause for the next change. This also overwrites the -1 that the decrement above
    // leaves when shuffle has just been set to 0.
    w.shuffle = 180;
}

// ---- cues ----

void cue_step(SoundTestWork& w, const PadState& pad) {
    // The 100 step wins when both modifiers are held.
    const int step = (pad.held & 0x2000) ? 100 : (pad.held & 0x8000) ? 10 : 1;
    const int before = w.cue_index;
    if (pad.repeat & 0xA0) w.cue_index -= step;
    if (pad.repeat & 0x50) w.cue_index += step;
    // Overshoot is not carried over: from cue 5, a step of -100 lands on 2163, the last cue, and
    // passing the end lands on 0.
    if (w.cue_index < 0) w.cue_index = SOUND_TEST_CUES - 1;
    if (w.cue_index > SOUND_TEST_CUES - 1) w.cue_index = 0;
    if (w.cue_index != before) w.level = 0, w.pan_lr = w.pan_fb = 0;
    // Remembers the volume before this step's changes, so a playing cue is sent a new volume only
    // when it really moved.
    const float vol = w.volume;
    if (pad.repeat & 0x4000) w.volume -= 0.01f;
    if (pad.repeat & 0x8000) w.volume += 0.01f;
    w.volume = std::clamp(w.volume, 0.f, 1.f);
    w.cue = sound_test_cue_id(w.cue_index);
    if (pad.pressed & kEnter) {
        // The work block holds one request at a time. The old one has to be released before the
        // pointer is overwritten, or its hold could no longer be given back.
        if (w.request) snd_handle_release(&w.request);
        w.request = snd_se_request(w.cue, w.volume, SND_MERGE, 0.f, 0.f);
        snd_handle_hold(w.request);
    }
    if (pad.pressed & 0x200) snd_stop_all(true);
    if (w.request) {
        // A cue that has finished by itself is released here; one still playing when the mode or
        // the task ends is released by leave_mode or snd_test_exit.
        if (!snd_handle_playing(w.request)) snd_handle_release(&w.request);
        else if (w.volume != vol) snd_handle_set_volume_pan(w.request, w.volume, 0.f);
    }
    if (pad.held & 0x400) {
        if (pad.repeat & (1u << 25)) ++w.level;
        if (pad.repeat & (1u << 24)) --w.level;
        w.level = std::clamp(w.level, 0, 255);
    }
    if (pad.held & 0x800) {
        // The pan follows the pad only while the button is held and then keeps its last value
        // until another cue is selected.
        w.pan_lr = pad.value[0];
        w.pan_fb = -pad.value[1];
    }
    w.balance_front = w.balance_rear = 1.f;
}

// ---- voices ----

int voice_group(int index) {
    // Finds the last group that starts at or before the index: 700 lies between 674 and 1348, so
    // it is in group 1. The starts must stay in ascending order for this scan to work.
    int g = 0;
    while (g + 1 < 27 && kVoiceGroups[g + 1] <= index) ++g;
    return g;
}

void voice_step(SoundTestWork& w, const PadState& pad) {
    const int step = (pad.held & (3u << 26)) ? 10 : 1;
    if (pad.repeat & 0x80) w.voice_index -= step;
    if (pad.repeat & 0x40) w.voice_index += step;
    w.voice_index = std::clamp(w.voice_index, 0, SOUND_TEST_VOICES - 1);
    const int g = voice_group(w.voice_index);
    // Moving between groups keeps the position within the group: index 700 is 26 into group 1, so
    // the next group gives 1348 + 26 = 1374.
    const int offset = w.voice_index - kVoiceGroups[g];
    if ((pad.repeat & 0x20) && g > 0) w.voice_index = kVoiceGroups[g - 1] + offset;
    if ((pad.repeat & 0x10) && g < 26) w.voice_index = kVoiceGroups[g + 1] + offset;
    // The kept offset can run past the list when the target group is short. Offset 900 in group 24
    // would give 16974 + 900 = 17874, which is brought back to 17341.
    w.voice_index = std::clamp(w.voice_index, 0, SOUND_TEST_VOICES - 1);
    if (pad.pressed & 0x400) w.english ^= 1;
    if (pad.pressed & kEnter) adx_play_voice(sound_test_voice_id(w.voice_index), 0, w.english != 0);
    if (pad.pressed & 0x200) adx_stop_voices();
    StreamPlayer* p = adx_get_player(0);
    float v = p ? p->volume : 1.f;
    if (pad.repeat & 0x8000) v += 0.01f;
    if (pad.repeat & 0x4000) v -= 0.01f;
    adx_set_player_volume(0, std::clamp(v, 0.f, 1.f));
    if (pad.repeat & 0x2000) ++w.pitch;
    if (pad.repeat & 0x1000) --w.pitch;
    adx_set_player_pitch(0, w.pitch);
    if (pad.pressed & 0x800) adx_pause_toggle(0);
}

// Gives back what the current mode holds and returns to the selection list. Resetting step to 0
// makes the next entry run its setup again; the cursor stays on the row that was chosen.
void leave_mode(SoundTestWork& w) {
    switch (w.mode) {
    case 1:
        if (playing(0)) adx_stop(0);
        w.order.clear();
        break;
    case 2:
        if (w.request) snd_handle_release(&w.request);
        snd_stop_all(true);
        break;
    case 3:
        if (playing(0)) adx_stop(0);
        break;
    default: break;
    }
    w.mode = 0;
    w.step = 0;
}

// The task memory is raw and the work block contains a vector, so it must be constructed in place.
// snd_test_exit runs the matching destructor.
void snd_test_init(void* p) { new (p) SoundTestWork(); }

void snd_test_update(void* p) {
    SoundTestWork& w = *static_cast<SoundTestWork*>(p);
    snd_test_step(w, tm_sys_pad(), dbg_exit_pressed());
    // The step function only marks the wish to leave with mode 4; closing the task is kept here,
    // so the step itself needs no running task.
    if (w.mode == 4) close_current_task();
}

void snd_test_exit(void* p) {
    SoundTestWork* w = static_cast<SoundTestWork*>(p);
    // Covers a task that is closed while still in cue mode, without passing through leave_mode.
    // The request must go before the destructor ends the life of the block that points to it.
    if (w->request) snd_handle_release(&w->request);
    snd_stop_all(true);
    w->~SoundTestWork();
    dbg_screen_wake_parent(p);
}

void snd_test_draw(void* p) {
    const SoundTestWork& w = *static_cast<SoundTestWork*>(p);
    con_locate_cell(5, 5);
    con_printf("[ SOUND TEST ]\n");
    con_printf("\n");
    const StreamPlayer* sp = playing(0);
    switch (w.mode) {
    case 0: {
        static const char* const kRows[4] = {"%s ADX    MODE\n", "%s SE     MODE\n", "%s VOICE  MODE\n", "%s EXIT\n"};
        for (int i = 0; i < 4; ++i) con_printf(kRows[i], i == w.cursor ? "> " : "  ");
        break;
    }
    case 1:
        con_printf("--- ADX MODE ---\n");
        con_printf("\n");
        con_printf("SELECT: %02d/%02d (%s)\n", w.track + 1, ADX_MUSIC_COUNT, adx_music_name(w.track));
        con_printf("\n");
        if (sp) {
            con_printf("    ID: %02d (%s)\n", sp->track, adx_music_name(sp->track));
            play_time(sp);
            con_printf("VOLUME: %d %%\n", int(sp->volume * 100.f));
            if (w.shuffle >= 0) {
                const int length = adx_get_track_length(0);
                // The length is split as sixtieths of a second: 7325 prints as 02:02:05.
                con_printf(" TOTAL: %02d:%02d:%02d\n", (length / 3600) % 60, (length / 60) % 60, length % 60);
            }
        }
        break;
    case 2: {
        con_printf("--- SE MODE ---\n");
        con_printf("\n");
        con_printf("SELECT: %d/%d\n", w.cue_index + 1, SOUND_TEST_CUES);
        // The upper 16 bits of a cue id are the sheet and the lower 16 the code, so 0x10005 shows
        // as sheet 1, code 5.
        con_printf("CUESHT: %d\n", int(uint32_t(w.cue) >> 16));
        con_printf("  CODE: %d (%s)\n", w.cue & 0xFFFF, "");
        con_printf(" VOICE: %d\n", int(snd_nodes_in_use()));
        con_printf("\n");
        con_printf("VOLUME: %.2f\n", double(w.volume));
        con_printf("\n");
        con_printf("   ICS: %d\n", w.level);
        con_printf("   PAN: LR=%.2f FB=%.2f\n", double(w.pan_lr), double(w.pan_fb));
        con_printf("\n");
        con_printf("BALANC: FR=%.2f RR=%.2f\n", double(w.balance_front), double(w.balance_rear));
        break;
    }
    case 3: {
        char name[256] = "";
        snd_voice_id_name(sound_test_voice_id(w.voice_index), name);
        con_printf("--- VOICE MODE ---\n");
        con_printf("\n");
        con_printf("SELECT: %d/%d (%s)\n", w.voice_index + 1, SOUND_TEST_VOICES, name);
        con_printf("   OPT: %d\n", w.english);
        con_printf(" PITCH: %d\n", w.pitch);
        con_printf("\n");
        if (sp) {
            con_printf("    ID: %d (%s)\n", sp->track, sp->name);
            play_time(sp);
            con_printf("VOLUME: %d %%\n", int(sp->volume * 100.f));
        }
        break;
    }
    default: break;
    }
}

// ---- movie test ----

struct MovieTestWork {
    // The selected movie, kept within 0 to 11.
    int32_t index;
    // The movie last started. It is separate from the selection, which can move on while that
    // movie still runs.
    int32_t started;
    uint8_t loop;
    // Nonzero shows the text; it can be switched off to leave the picture clear.
    uint8_t text;
};

void mov_test_init(void* p) {
    MovieTestWork& w = *static_cast<MovieTestWork*>(p);
    w = MovieTestWork{0, 0, 0, 1};
    movie_task_create();
}

void mov_test_update(void* p) {
    MovieTestWork& w = *static_cast<MovieTestWork*>(p);
    if (dbg_exit_pressed()) {
        close_current_child_tasks();
        close_current_task();
        return;
    }
    const PadState& pad = tm_sys_pad();
    if (pad.repeat & 0xA0) --w.index;
    if (pad.repeat & 0x50) ++w.index;
    w.index = std::clamp(w.index, 0, 11);
    if (pad.pressed & 0x200) movie_stop();
    // The loop choice is handed over only when a movie starts, so it is locked during playback to
    // keep the displayed setting true to the running movie.
    if ((pad.pressed & 0x400) && !movie_is_playing()) w.loop ^= 1;
    if (pad.pressed & 0x800) movie_pause(-1);
    if (pad.pressed & 0x08) w.text ^= 1;
    if (pad.pressed & kEnter) {
        movie_play(w.index, w.loop != 0, false);
        w.started = w.index;
    }
    float v = movie_get_volume();
    if (pad.repeat & 0xA000) v += 0.01f;
    if (pad.repeat & 0x5000) v -= 0.01f;
    movie_set_volume(std::clamp(v, 0.f, 1.f));
}

void mov_test_exit(void* p) {
    // Playback is stopped before dbg_screen_exit closes the child tasks.
    movie_stop();
    dbg_screen_exit(p);
}

void mov_test_draw(void* p) {
    const MovieTestWork& w = *static_cast<MovieTestWork*>(p);
    if (!w.text) return;
    con_locate_cell(5, 5);
    con_printf("[ MOVIE TEST ]\n");
    con_printf("\n");
    con_printf("SELECT: %d/%d\n", w.index + 1, 12);
    con_printf("\n");
    con_printf("ID    : %d (%s)\n", w.started, movie_name(w.started));
    con_printf("TIME  : %.2f\n", double(movie_get_position()));
    con_printf("VOLUME: %d %%\n", int(movie_get_volume() * 100.f));
    con_printf("LOOP  : %s\n", w.loop ? "ON" : "OFF");
}

// ---- message test ----

const MsgGroup& group_of_kind(int kind) {
    switch (kind) {
    case 0: return msgdb_chat_group();
    case 1: return msgdb_operator_group();
    case 2: return msgdb_system_group();
    case 3: return msgdb_mechanic_group();
    default: return msgdb_loader_group();
    }
}

// Character rows: (kind, set within the kind).
void chara_of_row(int row, int* kind, int* set) {
    // The kinds take 22, 2, 2, 2 and 8 rows, 36 in all, matching MESSAGE_TEST_CHARAS. Row 23 is
    // kind 1, set 1, and row 35 is kind 4, set 7.
    if (row < 22) *kind = 0, *set = row;
    else if (row < 24) *kind = 1, *set = row - 22;
    else if (row < 26) *kind = 2, *set = row - 24;
    else if (row < 28) *kind = 3, *set = row - 26;
    else *kind = 4, *set = row - 28;
}

// Unpacks four bytes, highest first: 0x410C4205 becomes A012B005. A letter byte outside A to Z
// prints as a question mark. The result has eight characters and a terminator, well within the 16
// bytes.
void message_code_text(uint32_t id, char out[16]) {
    const auto letter = [](uint32_t b) { return b >= 'A' && b <= 'Z' ? char(b) : '?'; };
    std::snprintf(out, 16, "%c%03u%c%03u", letter(id >> 24 & 0xFF), id >> 16 & 0xFF, letter(id >> 8 & 0xFF), id & 0xFF);
}

void msg_test_init(void* p) { new (p) MessageTestWork(); }

void msg_test_update(void* p) {
    MessageTestWork& w = *static_cast<MessageTestWork*>(p);
    msg_test_step(w, input_aux_pad());
    if (dbg_exit_pressed()) close_current_task();
}

void msg_test_exit(void* p) {
    static_cast<MessageTestWork*>(p)->~MessageTestWork();
    dbg_screen_exit(p);
}

void msg_test_draw(void* p) {
    const MessageTestWork& w = *static_cast<MessageTestWork*>(p);
    int kind = 0, set = 0;
    // Before the first step chara is still -1, which is drawn as row 0.
    chara_of_row(std::max(w.chara, 0), &kind, &set);
    char code[16];
    message_code_text(w.code, code);
    con_locate_cell(5, 5);
    con_printf("[ MESSAGE TEST ]\n");
    con_printf("\n");
    con_printf(" CHARA: %d/%d (%s)\n", w.chara + 1, MESSAGE_TEST_CHARAS, msgdb_set_name(group_of_kind(kind), set));
    con_printf("   MSG: %d/%d (%s)\n", w.index + 1, int(w.list.size()), code);
    con_printf("OPTION: %s", w.english ? "ON" : "OFF");
    if (w.index >= 0 && size_t(w.index) < w.list.size()) {
        const char* text = strtbl_get(w.list[size_t(w.index)]->text_id);
        if (text && *text) {
            txt_reset(10);
            txt_set_size(16, 16);
            txt_set_flags(TXT_CENTRE);
            txt_locate(screen_width() * 0.5f, 300.f);
            // The message goes in as an argument, so percent signs in it are not read as format
            // codes.
            txt_printf("\x02%s", text);
            // Clears the centring again so that it does not carry over to text printed later.
            txt_set_flags(0);
        }
    }
    if (const StreamPlayer* sp = playing(0)) {
        char name[256] = "";
        snd_voice_id_name(w.voice, name);
        con_locate_cell(5, 15);
        con_printf("-INFO-\n");
        con_printf("VOICE: %s\n", name);
        play_time(sp);
    }
}

}  // namespace

void msg_test_step(MessageTestWork& w, const PadState& pad) {
    int step = (pad.held & 0x8000) ? 10 : 1;
    // The modifiers multiply: either one alone gives 10, both together give 100.
    if (pad.held & 0x2000) step *= 10;
    int chara = w.chara < 0 ? 0 : w.chara;
    if (pad.repeat & 0x80) chara -= step;
    if (pad.repeat & 0x40) chara += step;
    chara = std::clamp(chara, 0, MESSAGE_TEST_CHARAS - 1);
    // The initial -1 differs from every clamped row, so the first step builds a list even without
    // input. After that the list is rebuilt only when the row changes.
    if (chara != w.chara) {
        w.chara = chara;
        w.list.clear();
        int kind = 0, set = 0;
        chara_of_row(chara, &kind, &set);
        const MsgGroup& g = group_of_kind(kind);
        if (set < g.set_count && g.sets && g.sets[set])
            for (int r = 0; r < g.row_count; ++r) {
                const MsgRow& row = g.sets[set][r];
                // The list stores pointers into the message database and owns none of the lines,
                // so those rows must stay in place while the list is in use.
                for (int i = 0; i < row.count && row.lines; ++i) w.list.push_back(&row.lines[i]);
            }
        w.index = 0;
    }
    // With an empty list the upper bound below would be -1, and std::clamp requires the low bound
    // not to exceed the high one. The code and voice then keep their earlier values.
    if (!w.list.empty()) {
        if (pad.repeat & (1u << 27)) w.index -= step;
        if (pad.repeat & (1u << 26)) w.index += step;
        w.index = std::clamp(w.index, 0, int(w.list.size()) - 1);
        w.code = w.list[size_t(w.index)]->id;
        w.voice = int32_t(w.list[size_t(w.index)]->voice_id);
    }
    if (pad.pressed & 0x400) w.english ^= 1;
    if (pad.pressed & kEnter) adx_play_voice(w.voice, 0, w.english != 0);
    if (pad.pressed & 0x200) adx_stop_voices();
}

int32_t sound_test_cue_id(int index) {
    if (index < 0 || index >= SOUND_TEST_CUES) return -1;
    if (index < 291) return index;                          // sheet 0
    // Sheet 1 holds 0x750 = 1872 cues, so indices 291 to 2162 map to 0x10000 to 0x1074F. Only 2163
    // is left for the single cue of sheet 2.
    if (index < 291 + 0x750) return 0x10000 + (index - 291);  // sheet 1, up to 0x1074F
    return 0x20000;
}

int32_t sound_test_voice_id(int index) {
    index = std::clamp(index, 0, SOUND_TEST_VOICES - 1);
    const int g = voice_group(index);
    // Index 1300 is 626 into group 1, giving the bytes B, 6, A, 26. The longest group has 2085
    // entries, so the third byte stays A with the present table.
    const int n = index - kVoiceGroups[g];
    // letter, number, letter, number: the group's letter and the position within it
    return int32_t(uint32_t('A' + g) << 24 | uint32_t(n / 100 % 256) << 16 | uint32_t('A' + n / 25600 % 26) << 8 |
                   uint32_t(n % 100));
}

// Advances the sound test by one step without touching the task system. An exit request closes the
// screen only from the selection list; inside a mode it leads back to the list.
void snd_test_step(SoundTestWork& w, const PadState& pad, bool exit_request) {
    if (w.mode == 0) {
        if (exit_request) {
            w.mode = 4;
            return;
        }
        if (pad.repeat & 0x20) --w.cursor;
        if (pad.repeat & 0x10) ++w.cursor;
        w.cursor = std::clamp(w.cursor, 0, 3);
        if (pad.pressed & kEnter) {
            w.mode = kModeRows[w.cursor];
            w.step = 0;
        }
        // Returns even when a mode was just chosen, so the press that selected it is not also
        // taken as a play command.
        return;
    }
    if (w.mode == 4) return;
    // Setup runs once per entry and then falls through, so the mode already handles input in the
    // same call.
    if (w.step == 0) {
        if (w.mode == 1) music_start(w);
        if (w.mode == 2) w.cue_index = 0, w.volume = 1.f, w.level = 0;
        if (w.mode == 3) w.voice_index = 0, w.english = 0, w.pitch = 0;
        w.step = 1;
    }
    if (exit_request) {
        w.step = 2;
        leave_mode(w);
        return;
    }
    if (w.mode == 1) music_step(w, pad);
    else if (w.mode == 2) cue_step(w, pad);
    else if (w.mode == 3) voice_step(w, pad);
}

// The work size must be that of the type that snd_test_init constructs in the task memory.
TaskInfo* snd_test_open() {
    return dbg_screen_open({int32_t(make_tag("SNDT")), 6, true, int(sizeof(SoundTestWork)), snd_test_init,
                            snd_test_update, snd_test_exit, snd_test_draw});
}

TaskInfo* msg_test_open() {
    return dbg_screen_open({int32_t(make_tag("MSGT")), 6, true, int(sizeof(MessageTestWork)), msg_test_init,
                            msg_test_update, msg_test_exit, msg_test_draw});
}

TaskInfo* mov_test_open() {
    return dbg_screen_open({int32_t(make_tag("MOVT")), 6, true, int(sizeof(MovieTestWork)), mov_test_init,
                            mov_test_update, mov_test_exit, mov_test_draw});
}
