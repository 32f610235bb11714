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

int own_team_or0();
bool score_team_first(int id);
bool enemy_member_ready(int enemy_id);
bool player_has_transfer_role(int id);
bool enemy_services_flag_set(int enemy_id);
// Copies the current player's stats block into the record (the first 1012 bytes).
void load_stats_copy(ScoreRecord& r);
// The mission panel's animation steps for this frame (before the copy is taken).
void mission_display_animate(ScoreWork& w, const ScoreRecord& r);
