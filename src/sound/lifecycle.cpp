// Start-up, the per-frame sound step and shutdown of the sound layer.
#include <cstdio>
#include <cstring>
#include <string>

#include "base/config.h"
#include "base/dbhd.h"
#include "base/faillog.h"
#include "base/file.h"
#include "base/heap.h"
#include "base/log.h"
#include "base/task.h"
#include "base/task_open.h"
#include "core/frametiming.h"
#include "platform/audio.h"
#include "sound/kit.h"
#include "sound/lifecycle.h"
#include "sound/snd_state.h"
#include "sound/sound.h"

namespace {
struct SheetFile {
    int slot;
    const char* file;
};
const SheetFile kSheets[] = {{0, "AUTH.csb"}, {1, "SE.csb"}, {2, "TEST.csb"}};
}  // namespace

// kit_mix adds to the samples already in out, so the buffer has to arrive cleared or holding sound
// that is meant to stay in the mix.
void snd_output_fill(float* out, int frames, void*) {
    if (out) kit_mix(out, frames);
    else kit_advance(frames);  // the dummy output: nobody hears it
}

// The teardown has to run before the memset: it releases the kit players and sheets of an earlier
// set-up through pointers and flags that the memset wipes. Values other than zero can be filled in
// only after it.
void snd_setup_core(bool pan_enabled) {
    SoundState& s = snd_state();
    snd_teardown_core();
    std::memset(&s, 0, sizeof s);
    s.pan_enabled = pan_enabled;
    s.cue_volume_scale = 0.75f;
    s.master_scale = 1.0f;
    s.second_pair_level = 0.15f;
    s.cue_output_factor = pan_enabled ? 0.17f : 0.11f;
    s.default_level = pan_enabled ? 0.7f : 1.0f;
    s.stream_scale = pan_enabled ? 0.7f : 0.6f;
    s.voice_factor = pan_enabled ? 0.83f : 0.8f;
    s.music_volume_factor = 1.0f;
    s.boost_a = 0.5f;
    s.boost_b = 0.8f;
    s.music_slot = -1;
    for (DelayedCue& d : s.delayed) d = DelayedCue{-1, 1.f, 0};
    for (int i = 0; i < SND_PLAYERS; ++i) {
        s.players[i].index = i;
        s.players[i].kit = kit_player_create();
    }
    snd_node_pool_init();
}

void snd_teardown_core() {
    SoundState& s = snd_state();
    kit_stop_all_cues();
    for (CuePlayer& p : s.players) {
        kit_player_release(p.kit);
        // Keeps a later teardown, such as the one snd_setup_core starts with, from releasing the
        // same kit player twice.
        p.kit = nullptr;
    }
    for (int i = 0; i < SND_SHEETS; ++i) snd_cuesheet_release(i);
}

// The poll made here does the whole load, so the result already tells whether the sheet was read
// and parsed. A slot out of range or a null name returns false and leaves the slots as they were.
bool snd_cuesheet_load(int slot, const char* file) {
    if (slot < 0 || slot >= SND_SHEETS || !file) return false;
    CueSheetSlot& c = snd_state().sheets[slot];
    std::snprintf(c.path, sizeof c.path, "rom/sound/%s", file);
    c.requested = 1;
    c.loaded = 0;
    snd_cuesheet_poll(slot);
    return c.loaded;
}

void snd_cuesheet_poll(int slot) {
    CueSheetSlot& c = snd_state().sheets[slot];
    if (!c.requested || c.loaded) return;
    // The sheets are small: read whole, synchronously, as the original's request ends.
    uint8_t* img = load_file(c.path);
    // Cleared before the outcome is known, so that snd_step does not retry an unreadable or
    // refused file at each frame; success sets it back to 1 together with loaded.
    c.requested = 0;
    if (!img) {
        fail_log(c.path, 3, "sound: cannot read %s\n", c.path);
        return;
    }
    std::vector<CueData> cues;
    std::string err;
    // file_last_size belongs to the latest load, so it has to be read before another file is
    // loaded.
    const bool ok = cuesheet_parse(img, fs_state()->file_last_size, cues, err);
    mem_free(img);
    if (!ok) {
        log_print(3, "sound: %s refused: %s\n", c.path, err.c_str());
        return;
    }
    kit_sheet_set(slot, std::move(cues));
    c.has_sheet = true;
    c.requested = 1;
    c.loaded = 1;
}

void snd_cuesheet_release(int slot) {
    if (slot < 0 || slot >= SND_SHEETS) return;
    CueSheetSlot& c = snd_state().sheets[slot];
    if (c.has_sheet) kit_sheet_clear(slot);
    // This also clears has_sheet, so releasing the slot again does not clear the kit's slot a
    // second time.
    std::memset(&c, 0, sizeof c);
}

void snd_init() {
    bool pan = true;
    if (config_has_key(config_holder(), "SoundPan2dEnable", 0)) {
        std::string v;
        config_get_string(config_holder(), v, "SoundPan2dEnable", 0);
        pan = config_parse_int(v.c_str()) != 0;
    }
    // Comes first because it zeroes the state, output_open and cue_db included, and creates the
    // players before audio_open hands the output its callback.
    snd_setup_core(pan);
    SoundState& s = snd_state();
    s.output_open = audio_open(snd_output_fill, nullptr);
    kit_stream_decoder_start();
    for (const SheetFile& f : kSheets) snd_cuesheet_load(f.slot, f.file);
    s.cue_db = dbhd_load("rom/sound/snddb.bin");
    adx_init();
    snd_set_master_volume(0.3f);
}

void snd_step() {
    SoundState& s = snd_state();
    // A request to unblock lasts one step: it lifts the blocked flag here and is then cleared
    // itself.
    if (s.flags & SND_ST_UNBLOCK) s.flags &= ~SND_ST_BLOCKED;
    s.flags &= ~SND_ST_UNBLOCK;
    for (int i = 0; i < SND_SHEETS; ++i)
        if (s.sheets[i].requested && !s.sheets[i].loaded) snd_cuesheet_poll(i);
    snd_delayed_step(frame_step_scale);
    snd_players_step();
    adx_step();
    kit_stream_server();
    snd_flush_requests();
}

namespace {
void snd_task_update(void*) { snd_step(); }
}  // namespace

void snd_task_create() {
    TaskInfo* t = open_task_with(0, 18, 18, 14, {nullptr, snd_task_update, nullptr, nullptr});
    if (!t) return;
    t->flags |= TASK_RUN_PAUSED;
}

void snd_exit() {
    SoundState& s = snd_state();
    kit_stop_all_cues();
    // The output thread must not mix while the players go away.
    if (s.output_open) audio_close();
    s.output_open = false;
    kit_stream_decoder_stop();
    snd_teardown_core();
    dbhd_free(s.cue_db);
    s.cue_db = nullptr;
}
