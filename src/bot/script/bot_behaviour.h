// The seam between the script functions and what they call but do not own: the bots'
// behaviour library (destinations, targets, aiming, moving, the ...Default tactics) and a
// few facts of neighbouring subsystems (players, arms, enemies, the rule). One generic
// entry keeps the seam small: a routine id, the board, the script and up to six numbers.
// The library is the bots' imports entry (bot/bot_imports.h: bot_behaviour_real); the base
// class answers every routine with its neutral value (bot_routine_null_answer).
#pragma once
#include <cstdint>

struct BotActionContext;
class BotActionScript;

#define BOT_ROUTINES(X)                                                                                     \
    X(SET_DESTINATION) X(RESET_DESTINATION) X(SET_DESTINATION_TO_ATTACK_TARGET)                             \
    X(SET_DESTINATION_TO_RANDOM_TARGET) X(FIND_ESCAPE_TARGET) X(CHECK_ARRIVAL_TIMER)                          \
    X(CHECK_ARRIVE_AT_DESTINATION) X(CHECK_DESTINATION_MOVE) X(CHECK_ATTACK_TARGET_MOVE)                      \
    X(UPDATE_DESTINATION_DIRECTION) X(UPDATE_ATTACK_TARGET) X(SELECT_ATTACK_TARGET)                            \
    X(ATTACK_TARGET_IN_BATTLE) X(DESTINATION_FRIEND) X(OBJECT_RIDING_CATAPULT) X(OBJECT_HANGING_LIFT)          \
    X(SHOULD_USE_CATAPULT) X(IS_SIGHTING_ATTACK_TARGET) X(IS_SPECIAL_ACTIVE) X(SPECIAL_PHASE) X(CAN_CROUCH)     \
    X(IN_DANGER_FIELD) X(IS_LONG_TACKLE_EFFECTIVE) X(IS_VERTICAL_DIVE_EFFECTIVE) X(IS_BUTTON_ACTION_EFFECTIVE)  \
    X(IS_DASH_ACTION_EFFECTIVE) X(IS_JUMP_ACTION_EFFECTIVE) X(ARMS_KIND_ATTACKABLE) X(BOSS_BATTLE_TEST)         \
    X(AIM_DESTINATION) X(AIM_ATTACK_TARGET) X(WATCH_PLAYER) X(WATCH_OBJECT) X(BOOST) X(STAND)                  \
    X(APPROACH_ATTACK_TARGET) X(LEAVE_ATTACK_TARGET) X(JUMP) X(MOVE_TO_DESTINATION) X(SPECIAL_GLIDE)            \
    X(ATTACK_ACE_TACKLE) X(DODGE) X(DISABLE_ASSAULT_CHARGER) X(REQUEST_RELOCATION) X(SHOT) X(SHOT_DEFAULT)      \
    X(CHANGE_ARMS) X(USE_CATAPULT) X(USE_REPAIRPOD) X(USE_LIFT) X(LIFT_STEP) X(SELECT_RESPAWN_POINT)          \
    X(SHOT_TO_REPAIR)                                                                                         \
    X(GOTO_KIND) X(GOTO_CP_DEFAULT) X(GOTO_FRONTLINE_DEFAULT) X(PROWL_DEFAULT) X(WAIT_AT_EMITTER_DEFAULT)       \
    X(GOTO_EMITTER_DEFAULT) X(ATTACK_CLOSE_DEFAULT) X(ATTACK_SNIPE_DEFAULT) X(ATTACK_BOMBARD_DEFAULT)           \
    X(ATTACK_DEFAULT) X(FOLLOW_DEFAULT) X(REPAIR_FRIEND_DEFAULT) X(ACCEDE_TO_REQUEST_DEFAULT) X(RUNAWAY_DEFAULT) \
    X(ATTACK_OPTIMUM) X(ATTACK_CORE_DEFAULT) X(ATTACK_DANGER_ITEM_DEFAULT) X(PICKUP_PROFIT_ITEM_DEFAULT)        \
    X(GOTO_REPAIRPOD_DEFAULT) X(ESCAPE_DEFAULT)                                                               \
    /* facts of the neighbours */                                                                            \
    X(Q_ARMS_BULLET_NUM) X(Q_ARMS_UNIT_BULLETS) X(Q_PLAYER_VITAL_RATIO) X(Q_PLAYER_STATE) X(Q_MACHINE_AIMABLE)  \
    X(Q_ARMS_RANGE) X(Q_IS_COOP) X(Q_BOSS_CORE_RATIO) X(Q_ENEMY_PINCH) X(Q_TEAM_BASE_BYTE) X(Q_BATTLE_KIND)     \
    X(Q_MARKER_INDEX) X(Q_ENEMY_READY) X(Q_BOSS_STATE) X(Q_TIME_LEFT) X(Q_FRAME_RATE) X(Q_TIME_SCALE)

enum class BotRoutine : int {
#define BOT_ROUTINE_ENUM(n) n,
    BOT_ROUTINES(BOT_ROUTINE_ENUM)
#undef BOT_ROUTINE_ENUM
    COUNT
};

// One call: the routine's arguments after the board and the script, in the order the
// bots' behaviour library takes them (see each script function).
struct BotCall {
    BotActionContext* board = nullptr;
    BotActionScript* self = nullptr;
    double a[6] = {};
    int n = 0;
};

class BotBehaviour {
public:
    virtual ~BotBehaviour() = default;
    virtual double call(BotRoutine routine, const BotCall& c);   // the null answer
};

const char* bot_routine_name(BotRoutine r);
// Neutral answers: 0 for most; -1 for "no object" and player state, 1 for the boss's core
// ratio without a boss, 60 frames a second, time scale 1, a long time left, one bullet.
double bot_routine_null_answer(BotRoutine r);
BotBehaviour& bot_behaviour();
