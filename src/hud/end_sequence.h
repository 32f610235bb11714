// The end-of-battle sequence: run by the battle HUD in phase 3 until it reports that it
// has finished. The end message that fits the ending with its cue, then for the normal
// endings the status banner, the end voice, the end cut-scene and the music fade. Steps
// in BattleHudWork::end_step. Main thread only.
#pragma once
#include <cstdint>

struct BattleHudWork;

constexpr uint32_t END_MESSAGE_LAYOUT = 0x20003;
constexpr uint32_t END_SHORT_LAYOUT = 0x20045;


// One step: true while the sequence is still running.
bool end_sequence_step(BattleHudWork* w);

// What the sequence chose (tests): the end message, its cue, banner and cut-scene index
// (-1 none yet), lost and crush.
struct EndChoice {
    const char* message = nullptr;
    int32_t cue = 0;
    bool short_ending = false;
    int banner = -1, cutscene = -1, lost = -1, crush = -1, result = -1;
};
const EndChoice& end_sequence_choice();
