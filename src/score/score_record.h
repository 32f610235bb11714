// The score records: one per player id, the score task's work block, the ranking table
// and the co-op tally. Plain records; the scoring module owns all of them.
#pragma once

#include <cstdint>

#include "score/score_rank.h"
#include "score/score_tables.h"

// Keeps the state the scoring code shares between frames and stages: ScoreWork has one ScoreEntry
// slot per player, each able to point at a ScoreRecord that gathers that player's counters,
// mission state, stats copy and result bytes. The result functions read counters and times from
// here, update `stats` in place and leave their figures in `result`. The mission panel compares a
// record's mission fields with the copy in ScoreWork to choose which animation to start. Default
// initialisers give a fresh object a defined state, with -1 for ids and indices not set yet.
struct AetObj;
// The panel code addresses its slots by literal index 0..7, so this cannot shrink unless
// mission_display_animate changes with it.
constexpr int kMissionSlots = 8;
constexpr uint32_t kMissionLayout = 0x2003A;  // the mission panel

// Valid player ids are 0..23. RankList in score_rank.h has its own literal 24 for its entries, so
// the two sizes have to change together.
constexpr int kScorePlayers = 24;
constexpr int kTimelineMax = 120;
constexpr int kPointSupports = 20;

// The panel plays a condition's animation when `progress` differs from the copy in either
// direction, but for `achieved` only when it rises. Progress going from 4 to 3 therefore plays it,
// while achieved going from 1 to 0 on its own does not.
struct MissionCondition {
    int32_t kind = 0;
    int32_t threshold = 0;
    int16_t reward = 0;
    int16_t achieved = 0;
    int32_t progress = 0;
};

struct TypeRow {
    float type_score = 0;
    int32_t points = 0;
    int32_t sorties = 0;
    int stats_offset = -1;  // the type's row in the stats copy, -1 none
};

struct VictimCounts {
    int32_t kills = 0, repairs = 0, ammo = 0, detections = 0, items = 0, disturbances = 0;
};

struct PointSupport {
    float seconds = 0;
    int32_t awards = 0;
    int32_t key = -1;
    int32_t countdown = 0;
};

// Holds no pointers, so plain assignment copies or resets a whole record. The medal, happening,
// victim and byte arrays lie inline, which makes such a copy large.
struct ScoreRecord {
    uint32_t msg_flags = 0;
    uint8_t cap_logged = 0;  // categories whose cap was reached (bits 0..2)
    // While this is negative, the result functions work for own_index() instead.
    int32_t player_id = -1;
    uint8_t is_own = 0, active = 0, coop_linked = 0, coop_ready = 0, sortied = 0, disabled = 0;
    uint8_t flag12 = 0;
    uint8_t clock_byte = 0;        // the mission clock runs while set (set outside scoring)
    uint8_t handicap_counted = 0;
    uint32_t flag_word = 0;
    int32_t robot_type = 0;
    float points_real = 0;
    uint32_t sortie_usec = 0;
    uint8_t won_flag = 0;
    int32_t streak_next = 0;
    int32_t total = 0;
    int32_t battle_score = 0, capture_score = 0, contrib_score = 0;
    int32_t pts_last_frame = 0, pts_this_frame = 0;
    int32_t aether_last_frame = 0, aether_gain_last_frame = 0, aether_this_frame = 0, aether_gain_this_frame = 0;
    int32_t aether_net = 0, aether_net_prev = 0;

    // ---- counters (category sums and per-event tallies) ----
    int32_t kills = 0, assists = 0, assists_on_cpu = 0, kill_supports = 0, friend_kills = 0, friendly_fire_hits = 0;
    int32_t captures = 0, shutdowns = 0, downed = 0, destroyed = 0;
    int32_t group_kills = 0, group_downed = 0, group_destroyed = 0;
    int32_t enemies_destroyed = 0, friendly_fire_pts = 0, sorties = 0;
    float repair_acc = 0, friendly_fire_acc = 0;
    int32_t kill_streak = 0, cpu_kills = 0, close_kills = 0, knife_kills = 0, headshots = 0;
    int32_t machine_kills = 0, vehicle_kills = 0, boarding_kills = 0, item_kills = 0, bombard_kills = 0,
            marker_kills = 0;
    int32_t top_kills = 0, reqarms_kills = 0, reqarms_uses = 0, frontline_kills = 0;
    int32_t machines_destroyed = 0, enemy_machines = 0, enemy_machines_b = 0, machines_0 = 0, machines_1 = 0,
            machines_2 = 0;
    int32_t plants_destroyed = 0, radars_destroyed = 0, turrets_destroyed = 0;
    int32_t em_turrets = 0, missile_turrets = 0, grenade_turrets = 0, rocket_turrets = 0, aux_power_destroyed = 0;
    int32_t items_destroyed = 0, items_destroyed_a = 0, items_destroyed_b = 0;
    float core_acc[2] = {0, 0}, core_damage[2] = {0, 0}, core_damage_prev = 0;
    int32_t core_pts = 0, first_strike_pts = 0, comeback_steps = 0;
    uint8_t core_attack_started = 0;
    int32_t core_attack_pts = 0, stalemate_pts = 0, stalemate_bonus_pts = 0;
    float machine_acc = 0;
    int32_t machine_damage_pts = 0;
    float plant_obj_acc = 0;
    int32_t plant_obj_pts = 0;
    float boss_plant_acc = 0;
    int32_t boss_plant_pts = 0;
    int32_t streak_bonus = 0, capture_chain_pts = 0, capture_chain = 0, exclusives = 0, exclusive_thwarts = 0;
    int32_t repairs = 0, plant_repairs = 0, machine_repairs = 0, revives = 0, plant_revives = 0;
    float plant_repair_acc = 0, machine_repair_acc = 0;
    int32_t plant_defences = 0, base_defences = 0, driver_bonuses = 0, driver_supports = 0;
    int32_t capture_shares = 0, capture_share_pts = 0, backattack_thwarts = 0, intrusion_thwarts = 0;
    float raid_acc = 0;
    int32_t raid_steps = 0, point_supports = 0, front_supports = 0, keeping_pts = 0, last_point_captures = 0;
    int32_t self_destructs = 0, self_wrecks = 0;
    float ammo_acc = 0;
    int32_t ammo_total = 0, ammo_pts = 0;
    int32_t detections = 0, detection_pts = 0, detection_acc = 0, pending_detections = 0,
            pending_detection_value = 0;
    float top_place_s = 0;
    float diversion_acc = 0;
    int32_t diversions = 0, pending_diversions = 0, diversion_state = 0;
    int32_t bunker_secures = 0, bunker_carry_pts = 0, bunker_carry_prev = 0, escorts = 0, bunker_r_defences = 0;
    int32_t bunker_hit_pts = 0, bunker_boss_hits = 0, bunker_destroys = 0, bunker_destroys_own = 0;
    float advance_acc = 0;
    // Vehicles: boardings counted, and the distance gained toward the enemy core as driver
    // and as passenger.
    int32_t vehicle_boardings = 0;
    float vehicle_advance[2] = {0, 0};
    int32_t advance_supports = 0, joint_advances = 0, joint_advance_hold = 0, bunker_failures = 0;
    float marker_acc = 0;
    int32_t marker_hits = 0;
    float wl_acc = 0;
    int32_t wl_advance_pts = 0, wl_secures = 0, disturbance_pts = 0;
    float barrier_acc = 0;
    int32_t barrier_pts = 0;
    float ndef_acc = 0;
    int32_t ndef_pts = 0;
    int32_t drone_kills = 0, linked_kills = 0, enemy_kills = 0, special_unit_kills = 0, linked_ready_kills = 0;
    int32_t ace_kills = 0, special_kills = 0, named_appearances = 0, boss_parts_destroyed = 0, boss_part_bonus = 0;
    int32_t order_medal_count = 0, failed_escapes = 0, boss_downs = 0, bunker_boss_own = 0, bunker_boss_team = 0;
    float boss_damage = 0, boss_damage_prev = 0, boss_damage_acc = 0;
    int32_t boss_damage_pts = 0, zako_phase_pts = 0, order_successes = 0;
    float enemy_object_acc = 0;
    int32_t enemy_object_damage_pts = 0, enemy_objects_destroyed = 0, enemy_object_pts = 0, counter_kill_pts = 0;
    float aether_gain_acc = 0, team_gain_acc = 0, transfer_acc = 0, team_transfer_acc = 0;
    int32_t aether_gain_steps = 0, team_gain_steps = 0, transfer_steps = 0, aether_transferred = 0;
    int32_t team_transfer_steps = 0, mass_transfers = 0, spare_c = 0;
    float friend_defence_total = 0, friend_defence_acc = 0;
    int32_t friend_defences = 0, detector_captures = 0, detector_shutdowns = 0, intrusions = 0, spare_b = 0;
    int32_t intrusion_timer = 0;
    uint8_t intrusion_hold = 0;
    // score_result_coop adds order_value_a after the difficulty and participation scaling, so it
    // counts at full value. order_value_b takes no part in that sum and is just written to the
    // result block.
    int32_t burst_kills = 0, double_kills = 0, order_value_a = 0, order_value_b = 0, reversal_assists = 0;
    int32_t coop_bosses = 0, coop_bunker_hits = 0, coop_bunker_misses = 0, coop_units = 0;
    // Kept by the end tally.
    int32_t first_place_count = 0, win_count = 0, loss_count = 0, crush_win_count = 0, crush_loss_count = 0;
    uint8_t team_place_bits = 0;
    uint8_t kind_awards = 0;  // criteria 1..4 the player topped its team in (bits 0..3)
    int32_t reward_value = 0;

    // ---- aether (battle kinds 5 and 6) ----
    int32_t aether = 0;
    float aether_ratio = 0;
    int32_t aether_lost_total = 0;
    int32_t aether_level = 0, aether_level_prev = 0;
    int32_t aether_transferred_net = 0, aether_transferred_seen = 0, aether_transferred_start = -1;
    float transfer_fraction = 0;
    int32_t aether_overflow = 0;
    int32_t aether_rate = 100;
    float aether_rate_timer = 0;
    int32_t last_victim = -1;
    int32_t climb_streak = 0;
    int32_t rank_base = 100;
    float rank_real = 0;
    int32_t rank_counters[3] = {0, 0, 0};
    int32_t sortie_bonus = 0;
    int32_t life_counters[2] = {0, 0};

    // Room for four types; type_row picks one and has to be tested for -1 before it serves as an
    // index.
    TypeRow type_rows[4];
    int type_row = -1;  // index into type_rows, -1 none
    uint8_t counts_records = 0;
    int32_t medal_counts[180] = {};
    // Addressed by byte offset. The co-op result reads and rewrites the experience (int32 at 648),
    // the level (uint16 at 652) and the last five grades (signed bytes 655..659, newest first).
    // The level bytes at 682 and 692 choose the level points of battle kinds 5 and 6. Moving any
    // of these offsets breaks those results.
    uint8_t stats[kStatsCopySize] = {};
    int32_t kill_window = 0;

    // ---- repair link ----
    int32_t reversal_window = 0;
    uint32_t reversal_mask = 0;
    float reversal_damage = 0;
    int32_t reversal_count = 0;

    // ---- rank mission ----
    MissionCondition missions[3];
    // mission_points is compared with mission_points_copy in ScoreWork; the "get" animation starts
    // only when it has grown.
    int32_t mission_points = 0, mission_gained = 0, mission_cap = 0, mission_id = 0;
    // The "limit" animation loops while this is above 0 and at most 180, so a time of 0 shows no
    // warning.
    float mission_time = 0;
    // 0 while the mission runs, negative for a failure, positive for a success. Any value but 0
    // also ends the condition, gain and last-minutes animations' right to start.
    int32_t mission_done = 0;
    // A set mission_linkdead counts as not running, just as a finished mission does, and starts
    // the "linkdead" animation once.
    uint8_t mission_linkdead = 0, mission_untimed = 0;
    int32_t mission_bonus = 0;
    uint8_t mission_bonus_flag = 0;
    int16_t reward_items[2][2] = {{-1, 0}, {-1, 0}};  // item rewards: kind (-1 none), count

    uint16_t event_code = 0;
    int32_t penalty_warnings = 0, penalty_cautions = 0, penalty_score = 0, penalty_total = 0;
    uint8_t penalty_stop = 0;
    float penalty_cooldown = 0, penalty_decay = 0;
    int32_t link_warn_count = 0;
    uint8_t link_warn = 0;
    // Each result function clears only a prefix (192, 292 or 300 bytes) and then writes at fixed
    // offsets. The reward points of score_result_reward_points sit at 300..306, beyond all these
    // prefixes, so they survive whichever runs later. Other offsets change meaning with the
    // battle: 140 is the co-op points, the aether share in kind 5 and the occupation points in an
    // event.
    uint8_t result[392] = {};
    VictimCounts victims[kScorePlayers];
    int32_t cap_diversions = 0, cap_barrier = 0, cap_ndef = 0, cap_plant_repairs = 0;
    int32_t kind_sums[6] = {};
    uint8_t remote_ext = 0;  // the kinds' sums come from the player's own cabinet (its extended report)
    uint8_t reward_predraw[84] = {};
    PointSupport point_support[kPointSupports];

    // ---- the own player's block the results panels read (no battle rule grants these yet) ----
    int32_t chip_points = 0;  // chip development points earned this battle
    uint8_t daily_bonus = 0, class_bonus = 0, difficulty_bonus = 0;
    int16_t first_win[2][2] = {{-1, 0}, {-1, 0}};  // seed, quantity
    uint8_t play_bonus = 0;
    int32_t play_bonus_count = 0;  // at most 12
    uint16_t play_bonus_ids[12] = {};
    int32_t individual_score = 0;  // rule kinds 5 and 6
    int32_t happenings[256] = {};  // per happening kind
};

// `record` is a plain pointer that starts null, so test it before use; the entry does not free it.
struct ScoreEntry {
    int32_t player_id = -1;
    ScoreRecord* record = nullptr;
    int32_t climb_timer = 0;
    int32_t prev_rank = -1;
};

struct TimelineSample {
    uint16_t sum_a = 0, sum_c = 0, sum_b = 0, aether = 0;
    uint8_t status = 0;
    float x = 0, z = 0;
    uint8_t points[10] = {};
    uint16_t gauge[2] = {0, 0};
};

struct ScoreWork {
    ScoreEntry entries[kScorePlayers];
    ScoreEntry* self_entry = nullptr;
    int32_t sample_countdown = 0;
    float class_sum = 0;
    // avg_class scales rewards: score_result_reward_points uses (avg_class + 10) * 0.1, so 0 gives
    // 1.0 and 5 gives 1.5. The event result clamps it to 5..24 first.
    int32_t sample_count = 0, avg_class = 0;
    float grade_sum = 0;
    // The counterpart of avg_class for battle kinds 5 and 6, where the reward factor is (avg_grade
    // + 6) * 0.2: 4 gives 2.0, and -1 is the neutral value.
    int32_t avg_grade = 0;
    float balance_sum = 0;
    int32_t balance_count = 0;
    // `finished` decides which reference length the results divide by and whether the win, gauge
    // and placing extras count. `joined_early` lets a finished play of at most 180 seconds escape
    // a loss of rank points.
    uint8_t from_start = 0, finished = 0, joined_early = 0;
    // Participation is played_s / final_s once the battle has finished; before that final_s is not
    // used, and the rule's length or the scene time stands in.
    float played_s = 0, final_s = 0;
    uint32_t last_usec = 0, frame_usec = 0;
    uint32_t start_ms = 0, start_ms2 = 0;
    float late_s = 0;
    float remain_s = 0, stalemate_s = 0;
    // With mission_hud at 0, mission_display_build clears the slots and creates no panel. It sets
    // mission_untimed only when the own record has a mission id above 0; otherwise the earlier
    // value stays.
    uint8_t mission_hud = 0, mission_untimed = 0;
    int32_t handicap_mode = 0, handicap_class = 0;
    float handicap_factor = 1.0f, headcount_ratio = 1.0f;
    int32_t team_count[2] = {0, 0}, team_class_sum[2] = {0, 0};
    // 0 means no event, and the event results then stop early. The top four bits are a class: the
    // value 1 there allows the event's counter gain.
    uint16_t event_code = 0;
    int32_t event_kind = 0;
    uint16_t tl_first_s = 0, tl_count = 0;
    TimelineSample timeline[kTimelineMax];
    int32_t tl_last_s = -1;
    uint8_t tl_started = 0;
    uint8_t reward_predraw[84] = {};
    uint8_t places_marked = 0;
    // Score clock.
    uint8_t clock_valid = 0, short_start = 0;
    float elapsed_s = 0, start_offset = 0, half_phase_s = 0;
    uint32_t net_start_ms = 0;
    int32_t start_tm[9] = {}, end_tm[9] = {};
    // Boss gauge (co-operative battles): running value, limit, ended.
    bool has_boss_gauge = false;
    float boss_gauge = 0;
    uint8_t boss_gauge_ended = 0;
    // Mission display copy of the own record's mission block.
    MissionCondition mission_copy[3];
    // This and mission_copy must still hold the earlier values when mission_display_animate runs,
    // and be refreshed afterwards. Refreshed too soon, no change is ever seen; never refreshed,
    // the same gain restarts its animation every frame.
    int32_t mission_points_copy = 0;
    // The mission panel's eight layout slots (panel, conditions 1..3, gain, last minutes,
    // result, lost link) and each slot's animation step.
    AetObj* mission_objs[kMissionSlots] = {};
    // Slot 0 goes from 1 (reset the segment) to 2 (stop when finished). Slot 5 switches between 0
    // and 1 as the last minutes begin and end. Slot 6 goes 0, 1, 2 through the two halves of the
    // result, and slot 7 stays at 1 once the lost link has been shown.
    int32_t mission_steps[kMissionSlots] = {};
    int32_t mission_done_seen = 0;
    int32_t event_mode = 0;
};

// Belongs to no single player: score_result_coop turns the same tally into kill points whichever
// record it is working on.
struct CoopTally {
    int16_t coop_aces = 0, coop_drones = 0, coop_specials = 0, coop_others = 0;
    int16_t coop_bosses = 0, coop_bunker_hits = 0, coop_bunker_misses = 0;
};
