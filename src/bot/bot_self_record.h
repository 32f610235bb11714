// What a bot knows of its own robot, from its player record once a frame.
#pragma once

struct BotWork;
struct PlayerWork;

// Team, state, life, position, facing, velocity, the arms in hand and in the slots, the
// special gauge and the robot's movement values; the rest of the self state stays as the
// bot code left it. The look's pitch (up positive) is the one the bot's aim stick asked for:
// the record's angles carry the aim's yaw only (the body's yaw comes from the controller,
// with the robot's other values).
void bot_self_from_record(const PlayerWork& w, BotWork& b, float look_pitch);
