// Helpers shared by the scoring module's source files.
#pragma once
#include <algorithm>
#include <cstdint>

#include "score/score.h"
#include "score/score_env.h"
#include "score/score_events.h"

namespace scoreimpl {

uint32_t usec_now();
int own_index();
bool is_own_record(const ScoreRecord* r);
void notice_kind(int kind, int id, int player, int value, uint32_t flags);
void notice_text(const char* text, int player, int id, int style, int value, uint32_t flags);
void sound(int cue);
void achievement(const ScoreRecord* r);
bool present(int i);
bool human(int i);
int frames(float seconds);
void sat_add(int32_t& v, int64_t amount);
void sat_inc(int32_t& v);

}  // namespace scoreimpl

// What the score events ask of the battle around them (score_world.cpp).
struct EneBossGauge;
namespace scoreworld {
int point_capture_share(int point, int team);  // -1 none
bool point_is_deciding(int point, int team);
bool point_is_front(int point, int team);
const char* point_name(int point);
bool frontline_kill(int killer, int victim);
int team_point_value(int team);  // team -1: all teams
bool team_holds_point_state(int team);
bool detection_near_front(int player, int target);
bool happening_blocks_detection();
// Field objects: kind (0 radar, 1 turret, 6 boss part, 7 ...), boss part (0..3 the four
// turrets, 4 a turret-like part, 5 the power unit), team; false when it does not exist.
bool field_object(uint32_t key, int* kind, int* part, int* team);
// Enemies by their handle (kind 11 in the top four bits): whether the id is one, whether it
// names an enemy object (its attribute and class), a boss, its detections, a phase marker.
bool enemy_target(int id);
bool enemy_object(int id, int* attribute, int* cls);
bool enemy_is_boss(int id);
int enemy_detections(int id, int player);
bool enemy_is_phase_marker(int id);
// Record flag bits of a player: 15 joint advance, 21 of the second word transfer role.
bool player_joint_advance(int player);
bool player_transfer_role(int player);
int player_group(int player);  // play type 5 groups, 0 none
// The battle's shared random list (non-negative values); false: none.
bool shared_random(const int32_t** list, int* n);
// Co-operative battles: the enemies' opening (0) or main (1) phase gauge.
void boss_gauge(int which, EneBossGauge* out);
int owned_point_count();
// Point battles: the points a team owns and all points (false: no running task).
bool point_counts(int team, int* owned, int* total);
// The misconduct stop of the play: game-flow flags 19 and 21 set, 20 cleared.
void stop_play();
// Awards an achievement once; false: refused.
bool achievement_award_once(int id);
}  // namespace scoreworld

int own_team_or0();
bool score_team_first(int id);
bool enemy_member_ready(int enemy_id);
bool player_has_transfer_role(int id);
bool enemy_unit_live(int enemy_id);
// Copies the current player's stats block into the record (the first 1012 bytes).
void load_stats_copy(ScoreRecord& r);
// The mission panel's animation steps for this frame (before the copy is taken).
void mission_display_animate(ScoreWork& w, const ScoreRecord& r);
