// The event reports: during game mode EVENT the task "SEVS" tells the player about one event
// taken part in (the interim standing of a running event, or the final result of an ended
// one); the results modes of an event battle embed the same work block and screens. The
// task owns the backdrop, the operator frame, the player's avatar and emblem, the music and
// the background movie, and runs one screen object. Main thread only.
#pragma once
#include <cstddef>
#include <cstdint>

#include "card/pdata.h"
#include "core/genparam.h"
#include "score/score_event_report.h"
#include "screens/screen_object.h"

struct AetSlot;
struct AvatarInst;
struct EmblemInst;
struct SevsFrame;
struct TaskInfo;

constexpr uint32_t SEVS_LAYOUT_FRAME = 0x100002;  // layout bank 16: frame, backdrop, next button
constexpr uint32_t SEVS_LAYOUT_REPORT = 0x100006; // the solo gauge and the report windows
constexpr uint32_t SEVS_LAYOUT_TEAM = 0x100001;   // the team gauge
constexpr int SEVS_SCREENS = 10;

// Places of the reports' own fields in a general-parameter event record (ours; the schedule
// fields are the event schedule's): the name and the information text (zero-ended), the five
// EP thresholds (32-bit, the highest first) and the prize prices (signed 16-bit: material,
// avatar part, paint).
namespace sevsrec {
constexpr size_t NAME = GP_EVENT_NAME_OFS, NAME_LEN = GP_EVENT_NAME_LEN, INFO = GP_EVENT_INFO_OFS,
                 INFO_LEN = GP_EVENT_INFO_LEN, THRESHOLDS = 864, PRICES = 760;
}

// Screen numbers.
enum : int32_t {
    SEVS_REPORT = 0, SEVS_END_RESULT, SEVS_RESULT, SEVS_TEAM_REPORT, SEVS_TEAM_END_RESULT, SEVS_TEAM_RESULT,
    SEVS_SCRM_RESULT, SEVS_TEAM_SCRM_RESULT, SEVS_RANKING_END_RESULT, SEVS_PRIZE,
};

struct SevsWork {
    int32_t current_screen = -1;
    int32_t pending_screen = -1;
    uint8_t switched = 0;
    int32_t countdown = 0;   // frames of the screen's time limit
    float talk_time = 0;     // frames of operator speech left
    uint8_t wipe_wait = 0;
    uint8_t finished = 0;
    uint8_t popup_busy = 0;
    int32_t owner_key = -1;  // the avatar's and emblem's key on the player plate
    uint16_t event_id = 0;
    uint8_t event_record[GP_EVENT_SIZE] = {};
    PlayerStats stats;       // the current player's, refreshed every frame
    uint8_t final_result[kEventReportBytes] = {};
    uint8_t results_missing = 0;
    uint8_t result_void = 0;
    uint8_t next_requested = 0;
    uint8_t frame_active = 0;
    SevsFrame* frame = nullptr;
    AetSlot* backdrop = nullptr;  // two slots
    SEVSBase* screen = nullptr;
    AvatarInst* avatar = nullptr;
    EmblemInst* emblem = nullptr;
    uint8_t nothing_to_show = 0;
};

// The event category of an event code (its upper four bits) and the screen that shows it:
// report kind (running event) or result kind (ended event); -1 none.
int sevs_event_category(uint16_t code);
int sevs_screen_for(int category, bool result);

TaskInfo* sevs_task_create();
void sevs_task_close();
SevsWork* sevs_task_work();  // the live task's work, or null
// A new screen object of the number, null outside 0..9 (and for the screens not built yet).
SEVSBase* sevs_screen_create(int number);

// The results modes' embedding: backdrop, frame and screen kept in the holder.
struct SevsEmbed {
    AetSlot* backdrop = nullptr;
    SevsFrame* frame = nullptr;
    SEVSBase* screen = nullptr;
};
void sevs_embed_open(SevsEmbed* holder, SevsWork* work);
void sevs_embed_close(SevsEmbed* holder, SevsWork* work);

void sevs_backdrop_setup(AetSlot* slots);
void sevs_backdrop_update(AetSlot* slots);
void sevs_backdrop_draw(AetSlot* slots);

// The events EVENT may still show in this credit: unreported entries not yet passed in it.
// Each task passes at least one entry; an entry whose reported mark cannot be stored (the
// six words are full) is remembered here for the credit, so EVENT always ends.
int sevs_open_event_count();
void sevs_credit_reset();
// Writes our demo events into a general-parameter block: a running solo, team, scramble and
// co-operative event (2026-01-01 to 2099-12-31; the co-operative one with its raid rule in
// rule template 1, the scramble with its every-pilot-alone battle in template 3), and an ended solo event and an ended ranking event (2026-11-01 to
// 2026-12-01, results shown for 255 days), with names, texts, thresholds and prices. The
// dates are fixed so the demo data set is the same on every build.
void sevs_demo_gen_param(uint8_t* block);

// Whether the prize exchange (screen 9) follows the screen that has just finished: the final
// results of an ended event (solo or team) whose prizes the player's EP balance can pay for.
bool sevs_prize_follows(const SevsWork& w);

// The names an input script's wait-mode may wait for: n 0..9 the event screen n opening (in
// the EVENT mode or on a results page), SEVS_SCREENS the prize exchange's buttons taking a
// pick, SEVS_SCREENS + 1 a pick's prizes drawn (null outside 0..SEVS_SCRIPT_WAITS - 1).
constexpr int SEVS_SCRIPT_WAITS = SEVS_SCREENS + 2;
const char* sevs_script_wait(int n);

// The player's entry of an event in a stats block (16 bytes: id, battle count, five best EP,
// side), copied to out; false (out zeroed) without one.
bool sevs_find_entry(const PlayerStats& stats, uint16_t event_id, uint8_t out[16]);

// The task callbacks (tests drive them).
void sevs_task_init(void* work);
void sevs_task_update(void* work);
void sevs_task_exit(void* work);
void sevs_task_draw(void* work);

// This cabinet's player's event battle as scoring keeps it for the results.
struct EventBattleAward {
    uint16_t counter = 0;
    uint16_t amount = 0;
};
struct EventBattleResult {
    int32_t performance = 0;   // signed
    int32_t ep_gained = 0;
    float seconds = 0;         // the battle time
    char grade = 0;            // 'S', 'A', 'B', 'C'
    uint8_t team_contribution = 0;
    int32_t plant_bonus = 0, core_hp_bonus = 0;
    int32_t force_points = 0;
    int32_t award_count = 0;   // at most 10
    EventBattleAward awards[10];
    int32_t score_before = 0;
    uint8_t entry_before[16] = {};
    int32_t team_before[2] = {};  // VOVA, ZIV
};

// This cabinet's player's scramble battle, from the result area of its player record.
struct ScrambleBattleResult {
    uint8_t contribution = 0;
    int32_t shown_change = 0;   // rank points gained (0 or more) or lost
    int32_t gauge_change = 0;   // the change applied to the gauge
    uint8_t rank_up = 0, rank_down = 0;
    float seconds = 0;
    float points_before = 0;    // the rank points before the battle
    uint8_t info_flag = 0;      // the "info_ld" plate
    char grade = 0;             // solo
    float x = 0, y = 0;         // solo: the value plate is x * y; y also as a percentage
    int32_t performance = 0;    // team
    int32_t ep_gained = 0;
    int32_t award_count = 0;    // solo, at most 10
    EventBattleAward awards[10];
    int32_t score_before = 0;
    uint8_t entry_before[16] = {};
    int32_t player_counter = 0;  // solo: the per-player counter shown first
};

// The two blocks decoded from the result area of this cabinet's player's score record (392
// bytes): the event battle of the end tally, and the scramble battle of battle kind 5 (solo)
// or 6 (team). Null or short input gives false and a zeroed block.
bool sevs_event_battle_decode(const uint8_t* result, size_t size, EventBattleResult* out);
bool sevs_scramble_decode(const uint8_t* result, size_t size, bool team, ScrambleBattleResult* out);

