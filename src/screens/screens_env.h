// What the screens reach of their neighbours through one replaceable record: sound and
// music, the wipe, the popups, the save slot's record and
// the player data's server message. The defaults call the real modules (or answer "none" where the module has no such
// call yet); tests install recorders. Main thread only.
#pragma once
#include <cstdint>
#include <ctime>
#include <functional>
#include <string>

struct PlayerSaveRecord;
struct TouchRegion;

struct ScreensEnv {
    // Sound: a cue at volume 1.0, flag word 2; an operator voice played exclusively; the
    // entry music; the stop of the music player.
    std::function<void(int32_t cue)> se;
    std::function<bool(int32_t voice)> voice_exclusive;
    std::function<int(int32_t voice)> voice_length;  // frames, 0 unknown
    std::function<void()> voices_stop;
    std::function<void(int32_t track)> bgm_play;
    std::function<void()> bgm_stop;
    // The screen wipe.
    std::function<void(int kind)> wipe_start;
    std::function<bool()> wipe_running;
    std::function<bool()> wipe_covered;
    std::function<bool()> popup_busy;
    // Save slot 0's player record: copied out, and put back to the initial record.
    std::function<bool(PlayerSaveRecord& out)> save_slot_copy;
    std::function<void()> save_slot_reinit;
    // The current player data's server message: its number (0 none) and text.
    std::function<int(std::string& text)> server_message;
    // The running game's version (version_to_int form) and how many customise items were
    // added after a given version (the customise tables keep no such count yet: 0).
    std::function<uint32_t()> game_version;
    std::function<int(uint32_t version)> items_since;
    // A touch region pressed this frame (default its pressed bit; tests name the region).
    std::function<bool(const TouchRegion* region)> region_pressed;
};

ScreensEnv& screens_env();
void screens_env_reset();  // back to the defaults

// Shorthands.
void scr_se(int32_t cue);
// The operators' and navigators' voice lines are muted: the sound state's flag 1 or its
// blocked flag (8) is set.
bool scr_voice_muted();
// The touch-panel task's menu-input flag (on while a menu screen runs). The touch task keeps
// no such flag yet: its inputs do not depend on it, so this asks nothing of it.
void scr_touch_menu_input(bool on);
bool scr_region_pressed(const TouchRegion* region);
// The looping background movie of the sub-monitor (movie 6 at layer 7.0, its task made
// first) and its stop (the task ended with it).
void scr_movie_start();
// The screens' clocks (their imports): microseconds (wrapping) and the local time.
uint32_t scr_now_usec();
std::tm scr_local_time();
void scr_movie_stop();
