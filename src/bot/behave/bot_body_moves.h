// Body moves during an attack: the effectiveness tests of the long tackle, the vertical
// dive and the robot's button, dash and jump actions against the attack target, the step
// that fires one of them, and the button presses recorded in the action's own words.
#pragma once

struct BotActionContext;
class BotAction;

bool bot_in_melee_action(const BotActionContext& c);
bool bot_long_tackle_effective(BotActionContext& c);
bool bot_vertical_dive_effective(BotActionContext& c);
bool bot_button_action_effective(BotActionContext& c);
bool bot_dash_action_effective(BotActionContext& c);
bool bot_jump_action_effective(BotActionContext& c);
// Fires one effective move (true), or waits: 180..360 frames after a melee action, 300 after
// the idle draw.
bool bot_try_body_action(BotActionContext& c, BotAction* a);
// Boost or jump pressed once with energy above 0, recorded in `own_buttons` (and the log word).
bool bot_press_boost_own(BotActionContext& c, BotAction* a);
bool bot_press_boost_logged(BotActionContext& c, BotAction* a);
bool bot_press_jump_logged(BotActionContext& c, BotAction* a);

// The special's class: 0 not the assault-charger kind (26); 4 for arms 217, 218, 789 and 797;
// 1 when its arms record's charge value is 1.0; 2 otherwise.
int bot_special_class(const BotActionContext& c);
bool bot_special_charging(const BotActionContext& c);
// The flight special's glide between low and high metres above the ground (or absolute
// heights): true when it pressed jump this step.
bool bot_special_glide(BotActionContext& c, BotAction* a, float low, float high, bool use_altitude = false);
bool bot_can_hover(const BotActionContext& c);
// Hovering between the ground (or the route's next height) plus `band` and `rise`: true when
// it pressed jump this step.
bool bot_hover(BotActionContext& c, BotAction* a, float rise, float band, bool near_target);
// The assault charger's ace tackle at an enemy player; boost pressed once and recorded.
void bot_ace_tackle(BotActionContext& c, BotAction* a, bool option);
