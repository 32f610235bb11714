// Battle music: a small state machine of the battle HUD picks a music id from the battle
// kind, the stage, the pilot's music selection and the course of the battle, plus the
// special item's music, and asks the sound layer to play it when it is not playing.
// State in BattleHudWork (bgm_state, bgm_id, bgm_late_id, item_bgm_frames). Main thread only.
#pragma once
#include <cstdint>
#include <functional>

struct BattleHudWork;

struct BgmLinks {
    std::function<int()> own_team;                   // this cabinet's player's team (0)
    std::function<int()> point_owner;                // ctpt_get_point_owner(-1): -1 none
    std::function<bool()> coop;                      // is_coop_battle
    std::function<bool()> plain_rule;                // is_plain_rule_battle
    std::function<int(int team)> pilot_music;        // the pilot's selected music, -1 none
    std::function<int(int team)> pilot_variant;      // the pilot's lead-music table 1..3, 0 none
    std::function<uint32_t(int stage)> stage_flags;  // the stage table's flag word
    std::function<int()> enemy_battle_state;         // 0 while the enemies wait
    std::function<int()> stage_enemy_mode;           // ene_get_stage_mode
    std::function<bool()> enemy_variant;             // ene_is_variant_rule
    std::function<int()> boss_state;                 // -1 none
    std::function<int()> grade;                      // score_grade_of_player of the pilot
    std::function<uint32_t()> object_flags;          // the referenced object record's flag word
    std::function<bool()> holds_special_item;        // an owned item whose arms flag bit 8 is set
    std::function<bool(int id)> music_playing;
    std::function<void(int id)> music_play;          // stops the previous stream first
};
void hud_bgm_set_links(const BgmLinks& links);
void hud_bgm_links_reset();

// One step, right after the phase machine.
void hud_bgm_update(BattleHudWork* w);
// Stage music (own team 0/1), stage 0..236; our own table apart from the fixed rows.
int hud_bgm_stage_music(int stage, int team);
