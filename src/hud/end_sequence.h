// The end-of-battle sequence: run by the battle HUD in phase 3 until it reports that it
// has finished. The end message that fits the ending with its cue, then for the normal
// endings the status banner, the end voice, the end cut-scene and the music fade. Steps
// in BattleHudWork::end_step. Main thread only.
#pragma once
#include <cstdint>
#include <functional>

struct BattleHudWork;

constexpr uint32_t END_MESSAGE_LAYOUT = 0x20003;
constexpr uint32_t END_SHORT_LAYOUT = 0x20045;

struct EndLinks {
    std::function<int()> own_team;
    std::function<int()> own_player;                 // -2
    std::function<bool()> coop;                      // is_coop_battle
    std::function<bool()> event_subtype;             // the event play sub-type
    std::function<bool(int player)> np_goal;         // score_kind5_complete
    std::function<int(int player)> grade;            // score_grade_of_player: 0 S, 1 A, ...
    std::function<bool()> first_in_roster;           // the own player heads the all-players roster
    std::function<int()> enemy_mode;                 // the battle-enemy mode
    std::function<uint8_t()> voice_option;           // bit 0 or 3 set: no victory voice
    std::function<void(int32_t voice)> play_voice;   // the co-op victory voice
    std::function<void(int32_t message)> play_message_voice;  // kind-5 voices, played exclusively
    std::function<void(int kind)> banner;            // the status banner, forced
    std::function<void(int index, int team)> cutscene_start;
    std::function<bool()> cutscene_running;          // a cut-scene plays and is not at its end
    std::function<void(int winner)> autoscene_end;   // the battle ended, which team won
    std::function<void(float volume)> music_fade;
    std::function<void(int kind)> overlay_notice;    // 14 won, 15 lost (flags 3, 300 s)
    std::function<void()> close_sortie;
    std::function<void()> mark_items;                // every field item gets flag bit 1
    std::function<void()> mark_places;               // score_mark_team_places
};
void end_sequence_set_links(const EndLinks& links);
void end_sequence_links_reset();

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
