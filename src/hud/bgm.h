// Battle music: a small state machine of the battle HUD picks a music id from the battle
// kind, the stage, the pilot's music selection and the course of the battle, plus the
// special item's music, and asks the sound layer to play it when it is not playing.
// State in BattleHudWork (bgm_state, bgm_id, bgm_late_id, item_bgm_frames). Main thread only.
#pragma once
#include <cstdint>

struct BattleHudWork;

// What the choice reads of the battle outside the HUD's own work, read once per step.
struct BgmInputs {
    int own_team = 0;              // this cabinet's player's team, 0 or 1
    int point_owner = -1;          // the control points' owner, -1 none
    bool coop = false;
    bool plain_rule = false;
    int pilot_music = -1;          // the pilot's selected music for its team, -1 none
    int pilot_variant = 0;         // the pilot's lead-music table 1..3, 0 none
    uint32_t stage_flags = 0;      // the stage table's flag word
    int enemy_battle_state = 0;    // 0 while the enemies wait
    int stage_enemy_mode = 0;
    bool enemy_variant = false;    // the rule's enemy variant bit
    int boss_state = -1;           // -1 no boss
    int grade = 2;                 // the pilot's grade: 0 S, 1 A, ...
    uint32_t object_flags = 0;     // the flag word of the object the pilot's record references
    bool holds_special_item = false;  // an owned item whose arms flag bit 8 is set
};
BgmInputs hud_bgm_read(const BattleHudWork* w);

// One step, right after the phase machine: the inputs read, then the step on them. The
// music goes to the sound layer's streams (hud_imports: music_playing, music_play).
void hud_bgm_update(BattleHudWork* w);
void hud_bgm_step(BattleHudWork* w, const BgmInputs& in);
// Stage music (own team 0/1), stage 0..236; our own table apart from the fixed rows.
int hud_bgm_stage_music(int stage, int team);
