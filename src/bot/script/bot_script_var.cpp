// The script functions of the table "Var": the board, the body and the behaviour library's
// facts about destinations, targets and the field. Registered in this order.
#include <cmath>

#include "bot/behave/bot_behave.h"
#include "bot/navi/navi.h"
#include "bot/script/bot_script_bind.h"

using namespace botbind;

namespace {

// Builds the Lua table through which action scripts read and change the board of the running call.
// Apart from GetBossVital and IsAngryMode, each function checks that argument 1 is that board. The
// bodies then use board fields directly, read the bot's state through body, or send a routine code
// to the behaviour library through ask. The library leaves its findings in the board, so helpers
// that choose a destination or target read a flag bit afterwards to report success. Truth values
// go back as the numbers 1 and 0; Lua counts 0 as true, so scripts have to compare them.
#define F(name, ...) {#name, [](lua_State* L) -> int { __VA_ARGS__ }}
// Declares b, so it stands before any use of the board and once per scope. A wrong argument 1
// leaves through luaL_error, which does not return: nothing after this line runs and a rejected
// call changes nothing on the board.
#define BOARD BotActionContext* b = board(L, 1)
// Needs BOARD before it, since it reads b. With no bot state attached, s refers to a shared
// default state, so bodies can read its fields without a null check.
#define BODY const BotSelfState& s = body(b)

// Common path of the SetDestination functions. The kind and one extra parameter go to the library
// as doubles; param stays -1 for callers that have nothing to add, while the catapult and lift
// variants pass script argument 2. Kind -1 is used by callers that have already had the
// destination put into the board, such as SetDestinationToRelativePosition.
int set_dest(lua_State* L, int kind, double param = -1) {
    BOARD;
    ask(BotRoutine::SET_DESTINATION, b, call_self(), {double(kind), param});
    // The result comes from the board, not from the routine's return value: bit 3 is the same flag
    // that GetFlagDestination reports, so the script gets 1 when a destination stands after the
    // call and 0 otherwise.
    return push_num(L, bit(b, 3));
}
// Target counterpart of set_dest; success is read from bit 4, the flag that GetFlagAttackTarget
// reports.
int set_target(lua_State* L, int kind) {
    BOARD;
    // Stored before the search and not restored here when the search finds nothing, so the kind
    // alone does not show that a target exists; bit 4 does.
    b->target_kind = kind;
    ask(BotRoutine::SELECT_ATTACK_TARGET, b, call_self(), {double(kind)});
    return push_num(L, bit(b, 4));
}
// For yes or no routines that need nothing beyond the board and the script. The routine's number
// is reduced to 1 or 0, so a script can compare with 1 whatever nonzero value came back.
int routine_bool(lua_State* L, BotRoutine r) {
    BOARD;
    return push_bool(L, ask(r, b, call_self()) != 0.0);
}
// Compares the body's current action class with one code. The IsAction functions pass 0 to 15 and
// 17; IsActionMartialArt tests a set of classes instead and therefore does not come through here.
int action_is(lua_State* L, int code) {
    BOARD;
    return push_bool(L, body(b).action_class == code);
}
// Sorts the machine in the body's machine_id into the three classes that the IsAimingMachine
// functions ask for: 0 repairpod, 1 gunpod, 2 vehicle. The type sits in bits 12 to 19 of the id;
// for example 0x3000 gives type 3, which the table maps to class 2, a vehicle.
int machine_class(const BotSelfState& s) {
    static const int kClass[11] = {0, 1, 2, 2, 2, 2, 1, 1, 2, 2, 1};
    // The cast to unsigned keeps a negative id from being shifted with its sign, and the mask
    // limits the type to 0 to 255, so the upper bound is the one check the index needs.
    const int k = (uint32_t(s.machine_id) >> 12) & 0xFF;
    // Types above 10 give 3, which none of the three class tests matches, so all of them answer 0.
    // A new type needs both a table entry and a higher limit here.
    return k <= 10 ? kClass[k] : 3;
}
// Asks the library about the object behind the destination or the attack target, for the catapult
// and lift queries. The flag bit and the target switch have to agree: 3 with false for the
// destination, 4 with true for the target.
int object_of(lua_State* L, BotRoutine r, int flag_bit, bool target) {
    BOARD;
    // Without a valid destination or target the kind and id may be left over from an earlier one,
    // so they are not looked up and the script gets -1.
    if (!bit(b, flag_bit)) return push_num(L, -1);
    const int kind = target ? b->target_kind : b->dest_kind, id = target ? b->target_id : b->dest_id;
    return push_num(L, ask(r, b, call_self(), {double(kind), double(id)}));
}
// Angle from the bot's position up to the target's, in radians: positive when the target is
// higher, negative when it is lower. A target 10 above and 10 away on the ground gives about
// 0.785, which GetElevationToAttackTargetDeg turns into 45 degrees. It uses the stored target
// position without looking at the target flag.
float elevation(const BotActionContext* b) {
    const BotSelfState& s = body(b);
    // Axis 1 is the height; axes 0 and 2 span the ground plane.
    const float dx = b->target_pos[0] - s.position[0], dz = b->target_pos[2] - s.position[2];
    // atan2 also covers a target straight above or below, where the ground distance is 0 and a
    // plain division would fail.
    return std::atan2(b->target_pos[1] - s.position[1], std::sqrt(dx * dx + dz * dz));
}
// Random offset on one axis for SetDestinationToRelativePosition, which draws the three axes
// separately from three pairs of script arguments.
float relative(double a0, double a1) {
    // A pair of practically equal bounds asks for a fixed offset. Returning here also leaves the
    // game generator alone, so such an axis does not advance its sequence.
    if (std::fabs(a1 - a0) < 0.00001) return float(a0);
    // Scales the draw linearly from a0 toward a1, and the bounds may come in either order. With
    // bounds -5 and 5, a draw of 0 gives -5 and a draw of 32767 gives 5.
    return float(a0 + double(game_rand()) * (a1 - a0) * (1.0 / 32767.0));
}
// Slot numbers come straight from scripts and then index the body's slot arrays or form a shift
// count, so callers test them first and answer 0 for a bad one. In CheckArmsEmpty slots 0 to 3
// select status bits 25 to 28; slot 2 reads bit 27.
bool arms_slot_ok(int slot) { return slot >= 0 && slot <= 3; }

// Numbers from scripts are truncated and clamped to 32 bits before they reach integer fields.
// SetFlag takes 64 bits instead: NaN or a magnitude from 9.2e18 up stores 0, because converting it
// would be undefined, while -1 sets all 64 bits and reads back as -1. The squared distances and
// the height difference return kNone when no destination or target stands, so a nearness test on
// them fails. GetAttackTargetDistance2 has the library update the target before squaring its
// distance. The null pair at the end stops the registration.
const luaL_Reg kVar[] = {
    F(SetLife, BOARD; b->life = arg_i(L, 2); return 0;),
    F(SetLifeRandom, BOARD; b->life = random_between(arg_i(L, 2), arg_i(L, 3)); return 0;),
    F(SetMode, BOARD; b->mode = arg_i(L, 2); return 0;),
    F(SetFlag, BOARD; const double v = num(L, 2);
      set_flags64(b, v == v && std::fabs(v) < 9.2e18 ? uint64_t(int64_t(v)) : 0u); return 0;),
    F(SetTimer, BOARD; b->timer = arg_i(L, 2); return 0;),
    F(SetTimerRandom, BOARD; b->timer = random_between(arg_i(L, 2), arg_i(L, 3)); return 0;),
    F(SetCount, BOARD; b->count = arg_i(L, 2); return 0;),
    F(GetLife, BOARD; return push_num(L, b->life);),
    F(GetMode, BOARD; return push_num(L, b->mode);),
    F(GetFlag, BOARD; return push_num(L, double(int64_t(flags64(b))));),
    F(GetTimer, BOARD; return push_num(L, b->timer);),
    F(GetCount, BOARD; return push_num(L, b->count);),
    F(GetFrameInc, BOARD; return push_num(L, b->frame_inc);),
    F(GetPose, BOARD; return push_num(L, b->pose);),
    F(GetArms, BOARD; return push_num(L, body(b).arms_slot);),
    F(GetArmsBulletNum, BOARD;
      return push_num(L, ask(BotRoutine::Q_ARMS_BULLET_NUM, b, call_self(), {double(b->player), double(arg_i(L, 2))}));),
    F(GetArmsBulletNumMain, BOARD; return push_num(L, ask(BotRoutine::Q_ARMS_UNIT_BULLETS, b, call_self(), {double(b->player), 0}));),
    F(GetArmsBulletNumSub, BOARD; return push_num(L, ask(BotRoutine::Q_ARMS_UNIT_BULLETS, b, call_self(), {double(b->player), 1}));),
    F(GetArmsBulletNumExtra, BOARD; return push_num(L, ask(BotRoutine::Q_ARMS_UNIT_BULLETS, b, call_self(), {double(b->player), 2}));),
    F(SetArrivalTimer, BOARD; b->flags |= BCTX_ARRIVAL; b->arrival_timer = arg_i(L, 2); return 0;),
    F(GetFlagAttackTarget, BOARD; return push_num(L, bit(b, 4));),
    F(GetFlagDestination, BOARD; return push_num(L, bit(b, 3));),
    F(GetFlagAimed, BOARD; return push_num(L, bit(b, 8));),
    F(GetFlagOnWater, BOARD; return push_num(L, bit(b, 14));),
    F(DecTimer, BOARD; b->timer -= int32_t(b->frame_inc); return 0;),
    F(SetDestination, return set_dest(L, arg_i(L, 2));),
    F(SetDestinationToCP, return set_dest(L, 13);),
    F(SetDestinationToEnemyCore, return set_dest(L, 14);),
    F(SetDestinationToFriendCore, return set_dest(L, 5);),
    F(SetDestinationToAttackTarget, BOARD; ask(BotRoutine::SET_DESTINATION_TO_ATTACK_TARGET, b, call_self());
      return push_num(L, bit(b, 3));),
    F(SetDestinationToCatapult, return set_dest(L, 24, arg_i(L, 2));),
    F(SetDestinationToLift, return set_dest(L, 23, arg_i(L, 2));),
    F(SetDestinationToHumanFriend, return set_dest(L, 3);),
    F(SetDestinationToSnipe, return set_dest(L, 19);),
    F(SetDestinationToRepairpodFriend, return set_dest(L, 7);),
    F(SetDestinationToVehicleFriend, return set_dest(L, 8);),
    F(SetDestinationToGunpodFriend, return set_dest(L, 9);),
    F(SetDestinationToRepairpodEnemy, return set_dest(L, 16);),
    F(SetDestinationToVehicleEnemy, return set_dest(L, 17);),
    F(SetDestinationToGunpodEnemy, return set_dest(L, 18);),
    F(SetDestinationToRelativePosition, BOARD; BODY; b->dest_kind = 0;
      b->dest_pos[0] = s.position[0] + relative(num(L, 2), num(L, 3));
      b->dest_pos[1] = s.position[1] + relative(num(L, 4), num(L, 5));
      b->dest_pos[2] = s.position[2] + relative(num(L, 6), num(L, 7));
      return set_dest(L, -1);),
    F(SetDestinationToDangerPlant, return set_dest(L, 26);),
    F(SetDestinationToRandomTarget, return routine_bool(L, BotRoutine::SET_DESTINATION_TO_RANDOM_TARGET);),
    F(SetDestinationToEscapeTarget, BOARD;
      if (ask(BotRoutine::FIND_ESCAPE_TARGET, b, call_self()) == 0.0) return push_num(L, 0);
      return set_dest(L, -1);),
    F(ResetDestination, BOARD; ask(BotRoutine::RESET_DESTINATION, b, call_self()); return push_num(L, bit(b, 3));),
    F(DeleteDestination, BOARD; if (b->flags & BCTX_DEST) {
        // Reached when a destination stands; without one the board stays as it is, hop included.
        b->area_hop = 0;
        // The route and the steering result belong to the destination, so the three flags go
        // together; a route flag left behind would refer to a goal that no longer exists. The
        // destination's kind and position stay in the board, so readers have to test the flag
        // first.
        b->flags &= ~(BCTX_ROUTE | BCTX_DEST | BCTX_STEER_DONE);
    } return 0;),
    F(SetDestinationType, BOARD; b->dest_kind = arg_i(L, 2); return 0;),
    F(GetDestinationType, BOARD; return push_num(L, b->dest_kind);),
    F(SetAttackTarget, return set_target(L, arg_i(L, 2));),
    F(SetAttackTargetToEnemy, return set_target(L, 10);),
    F(SetAttackTargetToEnemyCore, return set_target(L, 14);),
    F(SetAttackTargetToExhaustFriend, return set_target(L, 2);),
    F(SetAttackTargetToDangerItem, return set_target(L, 25);),
    F(SetAttackTargetToDangerPlant, return set_target(L, 26);),
    F(DeleteAttackTarget, BOARD; b->flags &= ~BCTX_TARGET; return 0;),
    F(CheckArrivalTimer, return routine_bool(L, BotRoutine::CHECK_ARRIVAL_TIMER);),
    F(CheckArriveAtDestination, return routine_bool(L, BotRoutine::CHECK_ARRIVE_AT_DESTINATION);),
    F(CheckNaviData, BOARD; return push_bool(L, b->navi && b->navi->cell_count > 0);),
    F(SetShotStart, BOARD; b->shot_start = uint32_t(arg_i(L, 2)); return 0;),
    F(GetShotStart, BOARD; return push_num(L, b->shot_start);),
    F(GetAttackTargetDistance, BOARD; return push_num(L, b->target_dist);),
    F(GetAttackTargetVital, BOARD;
      return push_num(L, ask(BotRoutine::Q_PLAYER_VITAL_RATIO, b, call_self(), {double(b->target_id)}));),
    F(GetAttackTargetType, BOARD; return push_num(L, b->target_kind);),
    F(IsJumping, BOARD; return push_bool(L, body(b).status & (1u << 3));),
    F(IsDashing, BOARD; return push_bool(L, body(b).status & (1u << 5));),
    F(IsHangingLift, BOARD; return push_bool(L, body(b).state == 12);),
    F(IsRidingRepairpod, BOARD; return push_bool(L, body(b).state == 10);),
    F(IsAttackTargetDowned, BOARD;
      return push_bool(L, ask(BotRoutine::Q_PLAYER_STATE, b, call_self(), {double(b->target_id)}) == 6.0);),
    F(IsAttackTargetInBattle, BOARD;
      return push_bool(L, ask(BotRoutine::ATTACK_TARGET_IN_BATTLE, b, call_self(),
                              {double(b->target_kind), double(b->target_id)}) != 0.0);),
    F(IsAttackTargetDangerPlant, BOARD; return push_bool(L, b->target_kind == 26);),
    F(CheckDestinationMove, return routine_bool(L, BotRoutine::CHECK_DESTINATION_MOVE);),
    F(GetDestinationDistance2, BOARD; BODY; if (!(b->flags & BCTX_DEST)) return push_num(L, kNone);
      float d2 = 0.0f; for (int i = 0; i < 3; ++i) d2 += (b->dest_pos[i] - s.position[i]) * (b->dest_pos[i] - s.position[i]);
      return push_num(L, d2);),
    F(GetDestinationDiffHeight, BOARD; BODY; if (!(b->flags & BCTX_DEST)) return push_num(L, kNone);
      return push_num(L, std::fabs(s.position[1] - b->dest_pos[1]));),
    F(CheckAttackTargetMove, return routine_bool(L, BotRoutine::CHECK_ATTACK_TARGET_MOVE);),
    F(GetAttackTargetDistance2, BOARD; if (!(b->flags & BCTX_TARGET)) return push_num(L, kNone);
      ask(BotRoutine::UPDATE_ATTACK_TARGET, b, call_self());
      return push_num(L, b->target_dist * b->target_dist);),
    F(IsDestinationFriend, BOARD;
      return push_bool(L, ask(BotRoutine::DESTINATION_FRIEND, b, call_self(),
                              {double(b->dest_kind), double(b->dest_id), double(body(b).player)}) != 0.0);),
    F(IsDestinationCatapult, BOARD; return push_bool(L, b->dest_kind == 24);),
    F(IsDestinationLift, BOARD; return push_bool(L, b->dest_kind == 23);),
    F(IsDestinationEnemyCp, BOARD; return push_bool(L, b->dest_kind == 13);),
    F(IsDestinationDangerPlant, BOARD; return push_bool(L, b->dest_kind == 26);),
    F(IsAimingMachineRepairpod, BOARD; return push_bool(L, machine_class(body(b)) == 0);),
    F(IsAimingMachineVehicle, BOARD; return push_bool(L, machine_class(body(b)) == 2);),
    F(IsAimingMachineGunpod, BOARD; return push_bool(L, machine_class(body(b)) == 1);),
    F(IsAimingMachineAvailable, BOARD;
      return push_bool(L, ask(BotRoutine::Q_MACHINE_AIMABLE, b, call_self(),
                              {double(body(b).machine_id), double(b->player)}) != 0.0);),
    F(GetDestinationRidingCatapult, return object_of(L, BotRoutine::OBJECT_RIDING_CATAPULT, 3, false);),
    F(GetDestinationHangingLift, return object_of(L, BotRoutine::OBJECT_HANGING_LIFT, 3, false);),
    F(GetAttackTargetRidingCatapult, return object_of(L, BotRoutine::OBJECT_RIDING_CATAPULT, 4, true);),
    F(GetAttackTargetHangingLift, return object_of(L, BotRoutine::OBJECT_HANGING_LIFT, 4, true);),
    F(IsSightingAttackTarget, BOARD;
      return push_bool(L, ask(BotRoutine::IS_SIGHTING_ATTACK_TARGET, b, call_self(), {num(L, 2) != 0.0 ? 1.0 : 0.0}) != 0.0);),
    F(IsSpecialAvailable, BOARD; return push_bool(L, !(body(b).status & (1u << 28)));),
    F(IsSpecialActive, return routine_bool(L, BotRoutine::IS_SPECIAL_ACTIVE);),
    F(GetElevationToAttackTarget, BOARD; return push_num(L, elevation(b));),
    F(GetElevationToAttackTargetDeg, BOARD; return push_num(L, elevation(b) * 57.295776f);),
    F(ShouldUseCatapult, BOARD;
      return push_bool(L, ask(BotRoutine::SHOULD_USE_CATAPULT, b, call_self(), {double(arg_i(L, 2)), -1}) != 0.0);),
    F(ShouldUseCatapultToGotoCp, BOARD;
      return push_bool(L, ask(BotRoutine::SHOULD_USE_CATAPULT, b, call_self(), {13, -1}) != 0.0);),
    F(IsPossibleToMoveArms, BOARD; const int m = body(b).motion;
      return push_bool(L, !(m == 23 || m == 28 || m == 41 || m == 55 || m == 80));),
    F(IsNecessaryToUseLift, BOARD; return push_bool(L, b->route_flag & 1u);),
    F(SelectBombardPointStart, BOARD; bot_bombard_select_start(*b); return 0;),
    F(SelectBombardPointEnd, BOARD; bot_bombard_select_end(*b); return 0;),
    F(IsAttackTargetInEffectiveRange, BOARD; const int slot = arg_i(L, 2);
      if (!arms_slot_ok(slot) || !(b->flags & BCTX_TARGET)) return push_num(L, 0);
      const double range = ask(BotRoutine::Q_ARMS_RANGE, b, call_self(), {double(body(b).slot_arms_ids[slot])});
      return push_bool(L, range >= double(b->target_dist));),
    F(IsInDangerField, return routine_bool(L, BotRoutine::IN_DANGER_FIELD);),
    F(IsLongTackleEffective, return routine_bool(L, BotRoutine::IS_LONG_TACKLE_EFFECTIVE);),
    F(IsVerticalDiveEffective, return routine_bool(L, BotRoutine::IS_VERTICAL_DIVE_EFFECTIVE);),
    F(IsAceTackleEffective, BOARD; BODY;
      if (s.special_value == 0 || bot_special_arms_kind(s) != 26 || ask(BotRoutine::IS_SPECIAL_ACTIVE, b, call_self()) == 0.0 ||
          ask(BotRoutine::SPECIAL_PHASE, b, call_self()) != 4.0)
          return push_num(L, 0);
      return routine_bool(L, BotRoutine::IS_LONG_TACKLE_EFFECTIVE);),
    F(IsButtonActionEffective, return routine_bool(L, BotRoutine::IS_BUTTON_ACTION_EFFECTIVE);),
    F(IsDashActionEffective, return routine_bool(L, BotRoutine::IS_DASH_ACTION_EFFECTIVE);),
    F(IsJumpActionEffective, return routine_bool(L, BotRoutine::IS_JUMP_ACTION_EFFECTIVE);),
    F(CheckArmsEmpty, BOARD; const int slot = arg_i(L, 2);
      return push_bool(L, arms_slot_ok(slot) && (body(b).status & (1u << (25 + slot))));),
    F(CheckArmsAttackable, BOARD; BODY; const int slot = arg_i(L, 2); if (!arms_slot_ok(slot)) return push_num(L, 0);
      const int id = s.slot_arms_ids[slot];
      if (id == 499 || id == 500 || id == 501 || id == 726 || id == 934 || id == 992) return push_num(L, 1);
      return push_bool(L, ask(BotRoutine::ARMS_KIND_ATTACKABLE, b, call_self(), {double(s.slot_arms_kinds[slot])}) != 0.0);),
    F(CheckArmsUsable, BOARD; const int slot = arg_i(L, 2); if (!arms_slot_ok(slot)) return push_num(L, 0);
      const int k = body(b).slot_arms_kinds[slot];
      return push_bool(L, !(k == 17 || k == 73 || k == 92));),
    F(GetVital, BOARD; return push_num(L, body(b).vital);),
    F(IsActionNormal, return action_is(L, 0);),
    F(IsActionAttack, return action_is(L, 1);),
    F(IsActionReload, return action_is(L, 2);),
    F(IsActionFight, return action_is(L, 3);),
    F(IsActionChange, return action_is(L, 4);),
    F(IsActionDamage, return action_is(L, 5);),
    F(IsActionAccum, return action_is(L, 6);),
    F(IsActionTackle, return action_is(L, 7);),
    F(IsActionGuard, return action_is(L, 8);),
    F(IsActionQuickturn, return action_is(L, 9);),
    F(IsActionAppeal, return action_is(L, 10);),
    F(IsActionKick, return action_is(L, 11);),
    F(IsActionInstall, return action_is(L, 12);),
    F(IsActionSlide, return action_is(L, 13);),
    F(IsActionStamp, return action_is(L, 14);),
    F(IsActionWait, return action_is(L, 15);),
    F(IsActionTetsuzan, return action_is(L, 17);),
    F(IsActionMartialArt, BOARD; const int a = body(b).action_class;
      return push_bool(L, a == 7 || a == 11 || a == 13 || a == 14 || a == 16 || a == 17 || a == 18 || a == 20);),
    F(GetBossVital, auto* b = static_cast<BotActionContext*>(bot_script_call_board());
      if (ask(BotRoutine::Q_IS_COOP, b, call_self()) == 0.0) return push_num(L, 0);
      return push_num(L, ask(BotRoutine::Q_BOSS_CORE_RATIO, b, call_self()));),
    F(IsAngryMode, auto* b = static_cast<BotActionContext*>(bot_script_call_board());
      if (ask(BotRoutine::Q_IS_COOP, b, call_self()) == 0.0) return push_num(L, 0);
      return push_bool(L, ask(BotRoutine::Q_ENEMY_PINCH, b, call_self()) != 0.0);),
    F(SetSpecialGlideUse, BOARD; const bool on = num(L, 2) != 0.0;
      if (on) b->flags &= ~(1u << 27); else b->flags |= (1u << 27) | (1u << 26); return 0;),
    F(SetSpecialHoveringMode, BOARD; b->hover_mode = arg_i(L, 2); return 0;),
    F(SetPermitRideRepairpod, BOARD; if (num(L, 2) != 0.0) b->flags |= 1u << 12; else b->flags &= ~(1u << 12); return 0;),
    {nullptr, nullptr},
};

}  // namespace

// Makes the functions reachable from scripts as Var.SetLife and so on. It needs an open Lua state
// and has to run before a script that uses the table.
void bot_script_register_var(lua_State* L) {
    // With a library name, luaL_register stores the functions in the global table of that name,
    // creating it when absent, and leaves that table on the stack.
    luaL_register(L, "Var", kVar);
    // Takes the table off again, so the caller finds the stack at the height it had before.
    lua_pop(L, 1);
}

// Taken from the array size, so it follows added or removed entries; the 1 subtracted is the
// closing null pair, which is not a function.
int bot_script_var_count() { return int(sizeof kVar / sizeof kVar[0]) - 1; }
