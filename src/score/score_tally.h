// The battle report the end tally fills for the play-end upload (4652 bytes, one
// process-wide record; zeroed and refilled by every tally, taken and cleared by the
// upload).
#pragma once
#include <cstdint>

constexpr int kBattleReportBytes = 4652;
constexpr int kTimelineBytes = 4332;

const uint8_t* score_battle_report();
bool score_take_battle_report(uint8_t out[kBattleReportBytes]);  // false when not filled
void score_clear_battle_report();
int score_tally_store_failures();  // blocks the player data refused in the last tally
// The score task's battle time-line as the report carries it (kTimelineBytes).
struct ScoreWork;
void score_timeline_write(const ScoreWork& work, uint8_t* out);

struct ScoreRecord;
// Event results of an event battle (kinds other than 5 and 6); the points of a normal battle
// inside a category-5 event.
bool score_result_event(ScoreRecord* record);
bool score_event_result_points(ScoreRecord* record);
