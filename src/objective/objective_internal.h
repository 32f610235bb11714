// Helpers shared by the objective files.
#pragma once
#include "base/mat.h"
#include <cstdint>

class AbstractNetForm;

namespace objective_detail {

// Queues a form for the game server under a player id; the links' observer sees it.
void send_form(AbstractNetForm& form, int player_id);
int my_player_id();  // the network's id of this cabinet's player, -1 none
bool cutscene_playing();
float rule_factor(uint8_t raw);  // a signed rule byte in tenths; 1.0 when not above 0
bool friendly_fire_allowed();
int battle_kind();
// Sounds through the links (or the sound layer).
void* loop_start(int cue, const Vec3& pos, float range, float level);
void loop_move(void* handle, const Vec3& pos, float range, float level);
void loop_stop(void*& handle);  // stops and empties the handle
void play_cue(int cue, const Vec3& pos);
int32_t clock_ms();  // the network clock in milliseconds
void screen_cue(int cue);
// The matrix of the stage object whose layout link id is given (false: none, or an object
// that carries no matrix for riders).
bool object_matrix(int32_t object, Mat4& out);

}  // namespace objective_detail
