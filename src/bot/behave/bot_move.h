// Moving verbs and default behaviours of the bots' behaviour library: boost, jump, stance
// and dodge, the obstacle handling, the shot bursts, the goto, attack and escape defaults.
// Results of the defaults: 0 going on, 1 finished, 2 failed (-1 the gas avoidance took the step).
#pragma once
#include <cstdint>

struct BotActionContext;
class BotAction;

bool bot_charger_active(const BotActionContext& c);
float bot_energy(const BotActionContext& c);
bool bot_can_crouch(const BotActionContext& c);
void bot_boost(BotActionContext& c, BotAction* a, float lower, float upper);
int bot_jump(BotActionContext& c, BotAction* a, int hold, float chance);
void bot_crouch(BotActionContext& c, BotAction* a);
void bot_stand(BotActionContext& c, BotAction* a);
void bot_dodge(BotActionContext& c, BotAction* a, bool forward);
bool bot_jump_hurdle(BotAction* a, BotActionContext& c);
bool bot_route_rebuild(BotActionContext& c);
int bot_change_arms(BotActionContext& c, int slot);    // 1 held, 0 change requested, -1 no such slot
int bot_shoot_default(BotActionContext& c, BotAction* a);

int bot_goto(BotActionContext& c, BotAction* a, int kind, int32_t id);
int bot_goto_cp(BotActionContext& c, BotAction* a);
int bot_goto_frontline(BotActionContext& c, BotAction* a);
int bot_attack_default(BotActionContext& c, BotAction* a, int slot, int crouch, int kind);
bool bot_escape(BotActionContext& c, BotAction* a);
bool bot_escape_choice(BotActionContext& c, int* kind, int32_t* id);
int bot_runaway(BotActionContext& c, BotAction* a);
