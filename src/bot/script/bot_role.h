// Bot roles: each bot's role (0..3, the class the planner chooses its state and action
// lists by) balanced across its team from the rule's role permissions, the enemy robot's
// state in co-operative battles, team-side presets in battle kind 2, or fixed weights.
#pragma once
#include <cstdint>

struct BotWork;

// Chooses and stores the bot's role (its previous role is kept); returns the role.
int bot_assign_role(BotWork* bot);
// The linear congruential draw of choices that must agree between cabinets: advances x
// and returns bits 16..30 (0..32767).
int bot_shared_draw(uint32_t& x);
// The role value of team-side preset entry 0..9 (battle kind 2) of a preset group 0..7.
int bot_team_side_role(int group, bool side_flag, int entry);
// A counted list (its first value is the count) holds the key.
bool bot_list_contains(const int32_t* list, int32_t key);
// Scales a 2D vector to unit length when its length is not 0.
void vec2_normalise(float v[2]);
