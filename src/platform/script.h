// Input scripts for headless runs, demos and end-to-end tests (QVD_TEST_INPUT=FILE):
// frame-stamped events that press the cabinet's controls on the emulated board, move
// its sticks, touch the sub-monitor, capture frames and wait for a mode. Not a game
// option. The syntax is in docs/input-keys.md; a bad line is refused before the program
// starts, with its line number.
//
// The script has its own frame clock: it starts at 0 on the first frame of the main
// loop, advances once a frame and stands still while a wait-mode waits. A relaunch of
// the program (the test menu and back) carries the clock and the position over.
// A wait-mode's time-out is counted in the frames run while it waits (60 a second), never
// before its seconds have passed, with a wall-clock guard of ten times them.
#pragma once
#include <string>
#include <vector>

// Parses a script; on a bad line returns false with "line N: reason" in *error.
// mode_names: the system and game mode names a wait-mode may name (any spelling of
// case, ' ', '_' and '-'); empty accepts any name.
bool plat_script_load_text(const std::string& text, const std::vector<std::string>& mode_names, std::string* error);
// The file named by QVD_TEST_INPUT, when set (true and nothing loaded when not).
// *error gets "FILE: line N: reason" or "FILE: cannot be read".
bool plat_script_load_from_env(const std::vector<std::string>& mode_names, std::string* error);
bool plat_script_loaded();
// One frame of the main loop, before the frame's input is read: runs the events that
// are due. False once the script failed (a wait-mode timed out); the reason is logged.
bool plat_script_step();
// The system mode or game mode the program has just entered, for wait-mode.
void plat_script_mode_entered(const char* name, bool game_mode);
// A screen's state within the current game mode (a results page, a lit button), for
// wait-mode: it stands until the next state or mode change and leaves the game mode
// waitable meanwhile.
void plat_script_state_entered(const char* name);
// A touch target on screen (a region the pilot may touch, drawn where it moves), for
// touch-at NAME: shown at x,y in sub-monitor pixels, or gone (shown false). Only kept
// while a script runs.
void plat_script_note_target(const char* name, bool shown, float x, float y);
// Where the script stands, as the environment setting that a relaunched program
// resumes from ("" without a script); the relaunch sets it.
std::string plat_script_resume_setting();
void plat_script_reset();
