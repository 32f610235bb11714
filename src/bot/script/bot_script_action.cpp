// The script functions of the tables "Action" (the verbs: moving, aiming, shooting, field
// machines and the ...Default tactics) and "State" (named planning variables).
#include <cmath>

#include "bot/script/bot_script_bind.h"

using namespace botbind;

namespace {

// A captureless lambda converts to the plain function pointer that luaL_Reg holds, and #name makes
// the Lua name from the same token. The body is variadic so that commas outside parentheses don't
// split it. What a body returns is the number of results it pushed: return 0 gives the script no
// value at all, not the number 0.
#define F(name, ...) {#name, [](lua_State* L) -> int { __VA_ARGS__ }}
// Most functions take the script first and the board second.
#define SB BotActionScript* me = self(L, 1); BotActionContext* b = board(L, 2)

// May be null, so callers test the pointer before use. Index 0 is the block the verbs write; index
// 2 is only read, by held_before and GetInputOld.
BotCommand* block(BotActionScript* me, int i) { return me->cmd[i]; }
// A null block 2 counts as not held, so the press then goes through.
bool held_before(BotActionScript* me, uint32_t bit) { return me->cmd[2] && (me->cmd[2]->buttons & bit); }
// Adds the bit to block 0 only when block 2 lacks it, so a script that calls the verb again while
// block 2 still shows the button adds no second press. Other bits already in block 0 are kept.
void press_unless_held(BotActionScript* me, uint32_t bit) {
    if (me->cmd[0] && !held_before(me, bit)) me->cmd[0]->buttons |= bit;
}

// For verbs whose result the script needs: the routine's answer goes back to Lua as one number.
// The list holds only the routine's extra arguments; script and board come from Lua arguments 1
// and 2.
int status(lua_State* L, BotRoutine r, std::initializer_list<double> a = {}) {
    SB;
    return push_num(L, ask(r, b, me, a));
}
// Same request as status(), but the answer is dropped and Lua receives nothing.
int just(lua_State* L, BotRoutine r, std::initializer_list<double> a = {}) {
    SB;
    ask(r, b, me, a);
    return 0;
}

// The movement stick toward the destination's direction (d0, d1).
void stick_to_destination(BotActionScript* me, BotActionContext* b) {
    // Must come before dest_dir is read below, or the stick would follow the direction from before
    // this request. Both callers test BCTX_DEST first; there is no check here.
    ask(BotRoutine::UPDATE_DESTINATION_DIRECTION, b, me);
    const float m = 1.99999988f;
    const float d0 = b->dest_dir[0], d1 = b->dest_dir[1];
    // The two stick values together keep a length of about 7.07 (5 times the root of 2) whatever
    // the direction. With d0 = 0.6 and d1 = -0.8, value[1] is about -4.24 and value[0] about
    // -5.66. At d0 = 1 the difference is slightly below zero, and fmax keeps the root from giving
    // NaN.
    const float side = 5.0f * std::sqrt(std::fmax(0.0f, m - 2.0f * d0 * d0));
    if (BotCommand* A = block(me, 0)) {
        A->value[1] = -5.0f * std::sqrt(2.0f) * d0;
        // Only the sign of d1 is used, since its size is already implied by d0; zero counts as
        // positive.
        A->value[0] = d1 < 0.0f ? -side : side;
    }
}

// Without a view every variable reads 0, so callers can't tell a missing view from a real 0.
int var_value(const BotActionContext* b, int k) { return b->view ? b->view->var[k].value : 0; }

// Picks the goto kind for a base: 14 for the enemy's, 5 for the own. In coop exactly one of the
// two becomes 38, the kind GotoBossDefault also uses. With a team byte of 0 the own base turns
// into 38 and the enemy's stays 14; with a byte of 1 the own stays 5 and the enemy's turns into
// 38.
int base_kind(lua_State* L, bool enemy) {
    SB;
    const bool coop = ask(BotRoutine::Q_IS_COOP, b, me) != 0.0;
    const double byte = ask(BotRoutine::Q_TEAM_BASE_BYTE, b, me, {double(body(b).team)});
    int k = enemy ? 14 : 5;
    if (coop && (enemy ? byte != 0.0 : byte == 0.0)) k = 38;
    return push_num(L, ask(BotRoutine::GOTO_KIND, b, me, {double(k), -1}));
}

// Serves both "Ride" and "AttackVerticalDive". It presses the same bit as Crouch but without
// Crouch's stance and pose tests, and never reads the board argument.
int ride(lua_State* L) {
    BotActionScript* me = self(L, 1);
    press_unless_held(me, 0x20000u);
    return 0;
}

// Lua arguments 3 and 4 pass through unchanged; the mode is what separates the four Watch and
// WatchPlayer verbs.
int watch_player(lua_State* L, int mode) {
    SB;
    ask(BotRoutine::WATCH_PLAYER, b, me, {num(L, 3), num(L, 4), double(mode)});
    return 0;
}
int watch_object(lua_State* L, int kind) {
    SB;
    ask(BotRoutine::WATCH_OBJECT, b, me, {num(L, 3), num(L, 4), double(kind)});
    return 0;
}
// Unlike most verbs, this one gets the board as Lua argument 1, so the script object has to come
// from the running call through call_self(). For ChangeArms the slot is therefore argument 2.
int change_arms(lua_State* L, int slot) {
    BotActionContext* b = board(L, 1);
    return push_num(L, ask(BotRoutine::CHANGE_ARMS, b, call_self(), {double(slot)}));
}
int goto_checked(lua_State* L, int kind, int var) {
    SB;
    double r = ask(BotRoutine::GOTO_KIND, b, me, {double(kind), -1});
    // A result of 1 is turned into 2 while the variable is 0, so the script can tell the two cases
    // apart; other results pass unchanged. Without a view the variable reads 0, so 1 always
    // becomes 2.
    if (r == 1.0 && var_value(b, var) == 0) r = 2.0;
    return push_num(L, r);
}
// Returns 0 while waiting, and 1 without asking any routine once the wait is over. With no view,
// WaitAtGateDefault sees 0 and ends at once, while WaitAtDetectorDefault waits because 0 is not 2.
int wait_at(lua_State* L, bool waiting) {
    SB;
    if (waiting) {
        ask(BotRoutine::WATCH_OBJECT, b, me, {60, 120, 28});
        return push_num(L, 0);
    }
    return push_num(L, 1);
}
// Pushes two numbers in every case, zeros for a null block, so a script can always unpack a pair.
int input_of(lua_State* L, int i) {
    BotActionScript* me = self(L, 1);
    const BotCommand* c = block(me, i);
    lua_pushnumber(L, c ? c->value[0] : 0.0f);
    lua_pushnumber(L, c ? c->value[1] : 0.0f);
    return 2;
}

// The null pair at the end stops luaL_register and is left out of the count, so new verbs go
// before it. Argument order can differ between Lua and the routine: FollowDefault sends Lua
// argument 5 first, then 3 and 4. AccedeToRequestDefault ticks its work before asking, so the
// routine sees the wait already lowered by this frame's increment.
const luaL_Reg kAction[] = {
    F(ApproachToDestination, SB; if (b->flags & BCTX_DEST) stick_to_destination(me, b); return 0;),
    F(ApproachToAttackTarget, return just(L, BotRoutine::APPROACH_ATTACK_TARGET);),
    F(LeaveFromAttackTarget, return just(L, BotRoutine::LEAVE_ATTACK_TARGET);),
    F(JumpHurdle, return just(L, BotRoutine::MOVE_TO_DESTINATION);),
    F(Jump, const double n = std::nearbyint(num(L, 3)); return just(L, BotRoutine::JUMP, {n, num(L, 4)});),
    // On a route over a lift the bot waits for it and rides it standing (the goto's lift step).
    F(GotoDestination, SB; if (ask(BotRoutine::LIFT_STEP, b, me) != 0) return 0;
      ask(BotRoutine::AIM_DESTINATION, b, me);
      if (b->flags & BCTX_DEST) stick_to_destination(me, b);
      ask(BotRoutine::MOVE_TO_DESTINATION, b, me); return 0;),
    F(Boost, return just(L, BotRoutine::BOOST, {double(float(num(L, 3))), double(float(num(L, 4))), 0});),
    F(Stand, return just(L, BotRoutine::STAND);),
    F(Crouch, SB; if (body(b).stance_word == 1 && ask(BotRoutine::CAN_CROUCH, b, me) != 0.0 && b->pose != 1 &&
                      !held_before(me, 0x20000u) && me->cmd[0]) me->cmd[0]->buttons |= 0x20000u;
      return 0;),
    F(ChangeArms, return change_arms(L, arg_i(L, 2));),
    F(ChangeArmsMain, return change_arms(L, 0);),
    F(ChangeArmsSub, return change_arms(L, 1);),
    F(ChangeArmsExtra, return change_arms(L, 2);),
    F(ChangeArmsSpecial, return change_arms(L, 3);),
    F(AimDestination, return status(L, BotRoutine::AIM_DESTINATION);),
    F(AimAttackTarget, return status(L, BotRoutine::AIM_ATTACK_TARGET);),
    F(Shot, return status(L, BotRoutine::SHOT, {double(arg_i(L, 3)), double(arg_i(L, 4)), num(L, 5) != 0.0 ? 1.0 : 0.0,
                                                num(L, 6) != 0.0 ? 1.0 : 0.0});),
    F(ShotDefault, return status(L, BotRoutine::SHOT_DEFAULT);),
    F(Petrify, BotActionScript* me = self(L, 1); if (BotCommand* A = block(me, 0)) {
        A->value[0] = A->value[1] = 0.0f;
        // Clears only what is in block 0 so far; a verb called later in the same exec can set
        // these bits again. After AttackLongTackle the 0x2000 press is undone, but the flag it put
        // on the board stays.
        A->buttons &= ~(0x2000u | 0x8000u);
    } return 0;),
    F(Watch, return watch_player(L, 0);),
    F(WatchPlayer, return watch_player(L, 3);),
    F(WatchPlayerFriend, return watch_player(L, 1);),
    F(WatchPlayerEnemy, return watch_player(L, 2);),
    F(WatchCp, return watch_object(L, 28);),
    F(WatchCpFriend, return watch_object(L, 4);),
    F(WatchCpEnemy, return watch_object(L, 24);),
    {"Ride", ride},
    F(Catapult, return status(L, BotRoutine::USE_CATAPULT);),
    F(Repairpod, return status(L, BotRoutine::USE_REPAIRPOD);),
    F(Lift, return status(L, BotRoutine::USE_LIFT);),
    F(SelectRespawnPoint, SB; return push_bool(L, ask(BotRoutine::SELECT_RESPAWN_POINT, b, me) != 0.0);),
    F(RequestRelocation, return just(L, BotRoutine::REQUEST_RELOCATION);),
    F(ShotToRepair, return status(L, BotRoutine::SHOT_TO_REPAIR);),
    F(GotoCpDefault, return status(L, BotRoutine::GOTO_CP_DEFAULT);),
    F(GotoFriendBaseDefault, return base_kind(L, false);),
    F(GotoEnemyBaseDefault, return base_kind(L, true);),
    F(GotoFrontlineDefault, return status(L, BotRoutine::GOTO_FRONTLINE_DEFAULT);),
    F(GotoBossDefault, return status(L, BotRoutine::GOTO_KIND, {38, -1});),
    F(AttackDefault, return status(L, BotRoutine::ATTACK_DEFAULT, {double(arg_i(L, 3)), double(arg_i(L, 4)), double(arg_i(L, 5))});),
    F(AttackDefaultToEnemy, return status(L, BotRoutine::ATTACK_DEFAULT, {double(arg_i(L, 3)), double(arg_i(L, 4)), 10});),
    F(AttackCloseDefault, return status(L, BotRoutine::ATTACK_CLOSE_DEFAULT, {num(L, 3) != 0.0 ? 1.0 : 0.0});),
    F(AttackSnipeDefaultToEnemy, return status(L, BotRoutine::ATTACK_SNIPE_DEFAULT);),
    F(AttackOptimum, return status(L, BotRoutine::ATTACK_OPTIMUM, {15});),
    F(AttackOptimumSelectedArms, return status(L, BotRoutine::ATTACK_OPTIMUM, {double(arg_i(L, 3))});),
    F(Input, SB; (void)b; if (BotCommand* A = block(me, 0)) {
        // Stored without clamping, and it replaces whatever an earlier verb left on the stick: the
        // last writer wins.
        A->value[0] = float(num(L, 3));
        A->value[1] = float(num(L, 4));
    } return 0;),
    F(GetInput, return input_of(L, 0);),
    F(GetInputOld, return input_of(L, 2);),
    F(AttackBombardDefault, return status(L, BotRoutine::ATTACK_BOMBARD_DEFAULT);),
    F(Dodge, return just(L, BotRoutine::DODGE, {0, 0});),
    F(AccedeToRequestDefault, SB; me->accede.tick(b->frame_inc);
      return push_num(L, ask(BotRoutine::ACCEDE_TO_REQUEST_DEFAULT, b, me));),
    F(AttackCoreDefault, return status(L, BotRoutine::ATTACK_CORE_DEFAULT, {num(L, 3)});),
    F(DisableAssaultcharger, return just(L, BotRoutine::DISABLE_ASSAULT_CHARGER);),
    F(AttackDangerItemDefault, return status(L, BotRoutine::ATTACK_DANGER_ITEM_DEFAULT);),
    F(PickupProfitItemDefault, return status(L, BotRoutine::PICKUP_PROFIT_ITEM_DEFAULT);),
    F(GotoRepairpodDefault, return status(L, BotRoutine::GOTO_REPAIRPOD_DEFAULT);),
    F(FollowDefault, return status(L, BotRoutine::FOLLOW_DEFAULT, {double(arg_i(L, 5)), double(arg_i(L, 3)), double(arg_i(L, 4))});),
    F(FollowHumanFriendDefault, SB; if (b->follow_target)
        return push_num(L, ask(BotRoutine::FOLLOW_DEFAULT, b, me, {double(arg_i(L, 3)), 3, -1}));
      b->life = -1;
      if (ask(BotRoutine::Q_BATTLE_KIND, b, me) == 2.0) return push_num(L, ask(BotRoutine::GOTO_FRONTLINE_DEFAULT, b, me));
      return push_num(L, ask(BotRoutine::GOTO_CP_DEFAULT, b, me));),
    F(RepairFriendDefault, return status(L, BotRoutine::REPAIR_FRIEND_DEFAULT, {2, -1});),
    F(EscapeDefault, SB; return push_bool(L, ask(BotRoutine::ESCAPE_DEFAULT, b, me) != 0.0);),
    F(AttackLongTackle, SB; const BotSelfState& s = body(b);
      float v = s.long_tackle;
      if (bot_special_arms_kind(s) == 26 && ask(BotRoutine::IS_SPECIAL_ACTIVE, b, me) != 0.0) v = s.special_long_tackle;
      if (v > 0.0f && !held_before(me, 0x2000u)) {
          if (me->cmd[0]) me->cmd[0]->buttons |= 0x2000u;
          // Set even when block 0 is null and no button could be pressed, but not when the button
          // was already held or the tackle value is 0.
          b->flags |= 1u << 13;
      } return 0;),
    {"AttackVerticalDive", ride},
    F(SpecialGlide, return just(L, BotRoutine::SPECIAL_GLIDE, {num(L, 3), num(L, 4), 0});),
    F(AttackAceTackle, return just(L, BotRoutine::ATTACK_ACE_TACKLE, {num(L, 3) != 0.0 ? 1.0 : 0.0});),
    F(ProwlDefault, return status(L, BotRoutine::PROWL_DEFAULT);),
    F(WaitAtEmitterDefault, return status(L, BotRoutine::WAIT_AT_EMITTER_DEFAULT);),
    F(GotoEmitterDefault, return status(L, BotRoutine::GOTO_EMITTER_DEFAULT);),
    F(RunawayDefault, return status(L, BotRoutine::RUNAWAY_DEFAULT);),
    F(GotoGateDefault, return goto_checked(L, 43, 42);),
    F(WaitAtGateDefault, BotActionContext* b = board(L, 2); return wait_at(L, var_value(b, 41) != 0);),
    F(WaitGotoDetectorDefault, return goto_checked(L, 44, 44);),
    F(WaitAtDetectorDefault, BotActionContext* b = board(L, 2); return wait_at(L, var_value(b, 44) != 2);),
    {nullptr, nullptr},
};

// Takes the board as Lua argument 1, with no script before it. The cast through uint32_t makes
// negative values large positive ones: -1 reaches the script as 4294967295.
int state_var(lua_State* L, int k) {
    BotActionContext* b = board(L, 1);
    return push_num(L, double(uint32_t(var_value(b, k))));
}

const luaL_Reg kState[] = {
    F(GetStayAtCp, return state_var(L, 2);),
    F(GetStayAtFriendBase, return state_var(L, 4);),
    F(GetStayAtEnemyBase, return state_var(L, 3);),
    F(GetArmsType, return state_var(L, 15);),
    F(GetDamaged, return state_var(L, 23);),
    F(GetFindEnemy, return state_var(L, 9);),
    F(GetDanger, return state_var(L, 16);),
    {nullptr, nullptr},
};

}  // namespace

// Given a table name, luaL_register makes or reuses the global table and leaves it on the stack;
// each pop restores the balance for the caller.
void bot_script_register_action(lua_State* L) {
    luaL_register(L, "Action", kAction);
    lua_pop(L, 1);
    luaL_register(L, "State", kState);
    lua_pop(L, 1);
}

// Minus one for the null terminator. Names are counted, not functions, so "Ride" and
// "AttackVerticalDive" count as two.
int bot_script_action_count() { return int(sizeof kAction / sizeof kAction[0]) - 1; }
int bot_script_state_count() { return int(sizeof kState / sizeof kState[0]) - 1; }
