// What the scoring module reads of the battle around it (game flow, rule, HUD clock and
// gauges), refreshed from the game at the score task's start and every update; the rest
// may be set by the battle set-up (and by tests before a call).
#pragma once
#include <cstdint>


struct ScoreEnv {
    int battle_kind = 0;
    int play_type = 1;
    int play_sub_type = 0;        // event sub-type (upper 4 bits of the event code)
    uint16_t event_code = 0;      // event code of the play (play type 6)
    uint32_t flow_flags = 0;      // game-flow flag word
    uint32_t flow_flags2 = 0;     // second game-flow flag word (byte 1 = second flag byte)
    uint32_t rule_flags = 0;
    int rule_time_s = 600;        // battle length in seconds, negative: none
    int rule_word5 = 0;           // the rule's fifth word
    uint8_t rule_core_damage = 0; // the core-damage byte (tenths)
    uint8_t rule_aether[16] = {}; // rule bytes 258..273 of the aether rules
    uint16_t rule_kind5_word = 0; // rule word at offset 256
    uint8_t gen_param_byte0 = 0;
    float fps = 60.0f;
    int ticks = 1;                // frame ticks of this update
    float scene_seconds = 0;      // scene timer
    float battle_elapsed_s = 0;   // battle clock - battle start
    float remain_frames = 0;      // HUD remaining frames
    float coop_remain_s = 0;      // the event's remaining seconds (co-operative battles)
    float team_gauge[2] = {0, 0};
    int winner_team = -1;         // the HUD's winner team, -1 unknown
    bool net_warning = false;     // the network session's warning condition
    bool tutorial_live = false;
    int min_listed_players = 2;   // players needed for team-place marks
    int handicap_mode = 0;        // the game setting's event handicap mode (1: class handicap)
    int handicap_class = 0;
    bool coop_target_active = false;  // the enemy manager has a current target not in state 1
    // The battle's outcome as the end decision stored it (none until it is decided).
    int outcome_winner = -1;      // winning team, -1 none
    int outcome_end_reason = -1;
    bool outcome_decided = false;
    bool outcome_crushing = false;
    bool hud_decided = false;     // the battle HUD's decided flag (its winner: winner_team)
    bool pending_stage_current = true;  // the game flow's pending-stage check
    int rank_value = 0;           // the own player's rank value (player record word)
    int rule_difficulty = 0;      // rule byte 78
    int rule_byte60 = 0;
    int32_t rule_word44 = 0;
    int32_t rule_word6 = 1;       // practice plays: 0 = not counted
    uint8_t flow_stage = 0;       // the game-flow stage byte
    uint32_t battle_id = 0;       // the battle's identity (changes with every battle)
    int rule_players = 0;         // the rule's player count (rule offset 16)
    int rule_byte53 = 0;
    int team_points[2] = {0, 0};  // the battle HUD's team points
    uint32_t pdata_status = 0;    // the player data's status word (bit 15: no upload)
    int own_robot = 0;            // the own player's robot
    uint8_t ctpt_state = 0;       // the control-point task's state byte, 0 none
    int event_sub_index = 0;      // the game flow's event sub-index (play types 1 and 2)
    int rule_byte52 = 0;
};

ScoreEnv& score_env();
// Co-operative: play type 7 or battle kind 3.
bool score_is_coop();
// Battle kind 0 or game-flow flag bit 7.
bool score_kind0_or_bit7();

// Refreshes the environment from the game flow, the rule, the battle clock and the HUD
// (the score task does it at its start and every update).
void score_env_refresh(ScoreEnv& env);
