// What the scoring module reads of the battle around it (game flow, rule, HUD clock and
// gauges) and what it asks of the subsystems above it (notices, messages, sounds,
// forms). The values are refreshed from the game each frame by the installed source;
// tests set them directly. Every link may be null: nothing happens.
#pragma once
#include <cstdint>

struct tm;
struct StreakRecord;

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

// A co-op boss gauge of the enemy manager (id -1: absent).
struct CoopBossGauge {
    int id = -1;
    int limit = 0;      // seconds
    float running = 0;  // seconds
    int count = 0;
};

struct ScoreLinks {
    // Refreshes score_env() from the game (called at task init and every update).
    void (*refresh_env)(ScoreEnv& env) = nullptr;
    // The notice feed: a notice kind of the notice table, or a text.
    void (*score_notice)(int kind, int id, int player, int value, uint32_t flags) = nullptr;
    void (*hud_post_notice)(const char* text, int player, int id, int style, int value, uint32_t flags) = nullptr;
    // Communication messages of the milestones.
    void (*comm_notify_bots)(int target_group, int message, int player, int arg) = nullptr;
    void (*comm_send_message)(int message, int player, int target_group) = nullptr;
    void (*sound)(int cue) = nullptr;                 // volume 1.0, flag word 2
    void (*app_error_flags)(uint32_t bits) = nullptr;
    bool (*send_arise_event)(int player, int kind, int subject, int object, int param) = nullptr;
    void (*achievement_check)(int player) = nullptr;
    void (*medal_check)(int player) = nullptr;
    void (*show_aether)(int player, int amount) = nullptr;
    uint32_t (*usec_clock)() = nullptr;               // null: the process clock
    // The network-service clock (local time); false when it cannot be read.
    bool (*server_tm)(struct tm* out) = nullptr;
    // The event schedule's clock: seconds since 1970 UTC; false when unreadable.
    bool (*now_utc)(int64_t* out) = nullptr;
    void (*upload_result)(int event_id, int value) = nullptr;
    // The misconduct warning screen (opened once per battle at the second threshold), and
    // the stop of the play (game-flow flags 19 and 21 set, 20 cleared).
    void (*misconduct_warning)() = nullptr;
    void (*stop_play)() = nullptr;

    // Control points (null: none, no share, no front).
    int (*point_capture_share)(int point, int team) = nullptr;   // -1 none
    bool (*point_is_deciding)(int point, int team) = nullptr;   // the team's deciding point, unblocked
    bool (*point_is_front)(int point, int team) = nullptr;      // a front point of either team, or the team's own
    const char* (*point_name)(int point) = nullptr;
    bool (*frontline_kill)(int killer, int victim) = nullptr;   // the front-line kill test
    int (*team_point_value)(int team) = nullptr;                // team -1: all teams
    bool (*team_holds_point_state)(int team) = nullptr;         // battle kind 2
    bool (*detection_near_front)(int player, int target) = nullptr;
    bool (*happening_blocks_detection)() = nullptr;
    // Field objects: kind (0 radar, 1 turret, 6 boss part, 7 ...), boss part (0..3 the four
    // turrets, 4 a turret-like part, 5 the power unit), team; false when it does not exist.
    bool (*field_object)(uint32_t key, int* kind, int* part, int* team) = nullptr;
    // Enemies: an enemy object's attribute and class; whether a target is a boss; the
    // enemy entry's per-player detection count; whether a member is a phase marker.
    bool (*enemy_object)(int enemy_id, int* attribute, int* cls) = nullptr;
    bool (*enemy_is_boss)(int enemy_id) = nullptr;
    int (*enemy_detections)(int enemy_id, int player) = nullptr;
    bool (*enemy_is_phase_marker)(int enemy_id) = nullptr;
    // A player's record flag bits: 15 joint advance, 21 of the second word transfer role.
    bool (*player_joint_advance)(int player) = nullptr;
    bool (*player_transfer_role)(int player) = nullptr;
    int (*player_group)(int player) = nullptr;                  // play type 5 groups, 0 none
    // The game's shared random list (non-negative values); false or null: none.
    bool (*shared_random)(const int32_t** list, int* n) = nullptr;
    // The player data's win/loss streak record (read, or write back); null: kept here.
    bool (*streak_record)(StreakRecord* record, bool write) = nullptr;
    // Co-operative battles: boss gauge 0 (A) or 1 (B); the control points owned by any team.
    void (*boss_gauge)(int which, CoopBossGauge* out) = nullptr;
    int (*owned_point_count)() = nullptr;
    // Point battles: the control points a team owns and all points (false: no running task).
    bool (*point_counts)(int team, int* owned, int* total) = nullptr;
    // Credits points to the items of a category mask for a robot (-1 any) and stores the
    // item block: 1 stored, 0 nothing changed, -1 the player data refused the store.
    int (*item_add_points)(uint32_t category_mask, int robot, int points) = nullptr;
    // The game flow's note of the running category-5 event and its window.
    void (*note_sub5_event)(uint16_t code, int window) = nullptr;
    // Awards an achievement once (false: refused, e.g. already at its limit); null: none.
    bool (*achievement_award_once)(int id) = nullptr;
};

void score_set_links(const ScoreLinks& links);
const ScoreLinks& score_links();
