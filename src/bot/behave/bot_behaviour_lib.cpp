// The behaviour seam's real implementation: each routine the script functions ask for runs
// the behaviour library on the call's board; routines of the library not built yet keep
// their neutral answers.
#include "arms/arms.h"
#include "bot/behave/bot_behave_internal.h"
#include "bot/behave/bot_body_moves.h"
#include "bot/behave/bot_move.h"
#include "bot/bot_core.h"
#include "bot/bot_stage.h"
#include "bot/script/bot_behaviour.h"
#include "bot/script/bot_script.h"
#include "field/machine.h"
#include "player/player.h"
#include "player/player_work.h"

using namespace bbh;

namespace {

// Turns a script's routine request into a call on the behaviour library. Arguments arrive as
// doubles; they are decoded to integers, with 0 for a missing, NaN or out-of-range one, and a
// switch on the routine picks the library function. That function works on the call's board, which
// carries the destination, target and steering state from one call to the next, and on the
// caller's action where it needs one. Results go back as a double, so yes and no become 1 and 0,
// and routines with nothing to report give 0.
int32_t arg_int(const BotCall& c, int i) {
    const double v = i < c.n ? c.a[i] : 0.0;
    // Casting a double that an int32_t cannot hold is undefined behaviour, so NaN (the one value
    // unequal to itself) and values out of range are turned away first. 3e9 gives 0, while -2.7 is
    // cut to -2.
    if (!(v == v) || v > 2147483647.0 || v < -2147483648.0) return 0;
    return int32_t(v);
}

// Holds no fields of its own; what a routine changes is on the board or in the action, so one
// instance can be shared by all callers.
class RealBehaviour : public BotBehaviour {
public:
    double call(BotRoutine r, const BotCall& call) override {
        BotActionContext* bp = call.board;
        // The cases below dereference the board, so a call without one gets the base class's
        // answer instead.
        if (!bp) return BotBehaviour::call(r, call);
        BotActionContext& c = *bp;
        BotAction* act = call.self;
        // Decoded once for all cases. A missing argument reads 0 here, so a case that must tell it
        // from a passed 0 looks at call.n as well.
        const int32_t a0 = arg_int(call, 0), a1 = arg_int(call, 1), a2 = arg_int(call, 2);
        switch (r) {
        // An omitted second argument is handed on as -1, not as the 0 that a1 would hold.
        case BotRoutine::SET_DESTINATION: return bot_set_destination(a0, c, call.n > 1 ? a1 : -1);
        case BotRoutine::RESET_DESTINATION: return bot_reset_destination(c);
        case BotRoutine::SET_DESTINATION_TO_ATTACK_TARGET: return bot_destination_to_attack_target(c);
        case BotRoutine::SET_DESTINATION_TO_RANDOM_TARGET: return bot_destination_random(c);
        case BotRoutine::CHECK_ARRIVAL_TIMER: return bot_check_arrival_timer(c);
        case BotRoutine::CHECK_ARRIVE_AT_DESTINATION: return bot_check_arrival(c);
        case BotRoutine::CHECK_DESTINATION_MOVE: return bot_dest_moved(c);
        case BotRoutine::CHECK_ATTACK_TARGET_MOVE: return bot_target_moved(c);
        case BotRoutine::UPDATE_DESTINATION_DIRECTION:
            // Must run before the copy: dest_dir takes its two values from steer_cos and
            // steer_side, which would otherwise still describe an earlier step.
            bot_steer_geometry(c);
            c.dest_dir[0] = c.steer_cos, c.dest_dir[1] = c.steer_side;
            return 0;
        case BotRoutine::UPDATE_ATTACK_TARGET: bot_aim_geometry(c); return 0;
        case BotRoutine::SELECT_ATTACK_TARGET: return bot_set_attack_target(a0, c, -1);
        case BotRoutine::ATTACK_TARGET_IN_BATTLE: return bot_target_is_valid(a0, c, a1);
        case BotRoutine::DESTINATION_FRIEND: return bot_target_is_friend(a0, a1, a2);
        case BotRoutine::OBJECT_RIDING_CATAPULT: return bot_player_riding_catapult(a0, a1);
        case BotRoutine::OBJECT_HANGING_LIFT: return bot_player_hanging_lift(a0, a1);
        // The library answers with a number that is negative for no, so a result of 0 still counts
        // as yes.
        case BotRoutine::SHOULD_USE_CATAPULT: return bot_should_use_catapult(c, a0, call.n > 1 ? a1 : -1) >= 0;
        case BotRoutine::IS_SIGHTING_ATTACK_TARGET: return bot_is_sighting(c, a0 != 0);
        case BotRoutine::IS_SPECIAL_ACTIVE: return bot_special_active(c);
        case BotRoutine::IN_DANGER_FIELD: return bot_in_danger_field(c);
        case BotRoutine::IS_LONG_TACKLE_EFFECTIVE: return bot_long_tackle_effective(c);
        case BotRoutine::IS_VERTICAL_DIVE_EFFECTIVE: return bot_vertical_dive_effective(c);
        case BotRoutine::IS_BUTTON_ACTION_EFFECTIVE: return bot_button_action_effective(c);
        case BotRoutine::IS_DASH_ACTION_EFFECTIVE: return bot_dash_action_effective(c);
        case BotRoutine::IS_JUMP_ACTION_EFFECTIVE: return bot_jump_action_effective(c);
        case BotRoutine::SPECIAL_PHASE: return bot_special_class(c);
        case BotRoutine::ATTACK_ACE_TACKLE: bot_ace_tackle(c, act, a0 != 0); return 0;
        // The two heights are read straight from the call as floats, because arg_int would cut 2.5
        // down to 2.
        case BotRoutine::SPECIAL_GLIDE: return bot_special_glide(c, act, float(call.a[0]), float(call.a[1]), a2 != 0);
        case BotRoutine::ARMS_KIND_ATTACKABLE: return bot_arms_can_attack(a0);
        case BotRoutine::AIM_DESTINATION: return bot_aim_destination(c, act);
        case BotRoutine::AIM_ATTACK_TARGET: return bot_aim_target(c, act);
        case BotRoutine::WATCH_PLAYER: bot_watch_player(c, act, a0, a1, a2); return 0;
        case BotRoutine::WATCH_OBJECT: bot_watch_control_point(c, act, a0, a1, a2); return 0;
        case BotRoutine::APPROACH_ATTACK_TARGET: bot_strafe_approach(c, act); return 0;
        case BotRoutine::LEAVE_ATTACK_TARGET: bot_strafe_leave(c, act); return 0;
        case BotRoutine::BOOST: bot_boost(c, act, float(call.a[0]), float(call.a[1])); return 0;
        case BotRoutine::STAND: bot_stand(c, act); return 0;
        case BotRoutine::CAN_CROUCH: return bot_can_crouch(c);
        case BotRoutine::JUMP: return bot_jump(c, act, a0, float(call.a[1]));
        case BotRoutine::MOVE_TO_DESTINATION: return bot_jump_hurdle(act, c);
        case BotRoutine::DODGE: bot_dodge(c, act, a0 != 0); return 0;
        case BotRoutine::CHANGE_ARMS: return bot_change_arms(c, a0);
        case BotRoutine::SHOT_DEFAULT: return bot_shoot_default(c, act);
        // This is the one case that reads a fourth argument, so it is decoded here and not with
        // the first three.
        case BotRoutine::SHOT: return bot_shoot(act, c, a0, a1, a2 != 0, arg_int(call, 3) != 0);
        case BotRoutine::SHOT_TO_REPAIR: return bot_shoot_to_repair(c, act);
        case BotRoutine::DISABLE_ASSAULT_CHARGER: bot_release_charger(c); return 0;
        case BotRoutine::GOTO_KIND: return bot_goto(c, act, a0, call.n > 1 ? a1 : -1);
        case BotRoutine::GOTO_CP_DEFAULT: return bot_goto_cp(c, act);
        case BotRoutine::GOTO_FRONTLINE_DEFAULT: return bot_goto_frontline(c, act);
        case BotRoutine::ATTACK_DEFAULT: return bot_attack_default(c, act, a0, a1, a2);
        case BotRoutine::ATTACK_CLOSE_DEFAULT: return bot_attack_close(act, c, a0 != 0);
        case BotRoutine::ATTACK_CORE_DEFAULT: return bot_attack_core(act, c, a0);
        case BotRoutine::ATTACK_DANGER_ITEM_DEFAULT: return bot_attack_danger(act, c);
        case BotRoutine::ATTACK_SNIPE_DEFAULT: return bot_attack_snipe(act, c);
        case BotRoutine::ATTACK_BOMBARD_DEFAULT: return bot_attack_bombard(act, c);
        // Keeps the low four bits of the argument: 21 becomes 5, and -1 becomes 15.
        case BotRoutine::ATTACK_OPTIMUM: return bot_attack_optimum(act, c, uint32_t(a0) & 15u);
        case BotRoutine::ESCAPE_DEFAULT: return bot_escape(c, act);
        case BotRoutine::RUNAWAY_DEFAULT: return bot_runaway(c, act);
        case BotRoutine::PROWL_DEFAULT: return bot_prowl(c, act);
        case BotRoutine::GOTO_EMITTER_DEFAULT: return bot_goto_emitter(c, act);
        case BotRoutine::WAIT_AT_EMITTER_DEFAULT: return bot_wait_at_emitter(c, act);
        case BotRoutine::PICKUP_PROFIT_ITEM_DEFAULT: return bot_pickup_profit(c, act);
        case BotRoutine::GOTO_REPAIRPOD_DEFAULT: return bot_goto_repairpod(c, act);
        case BotRoutine::FOLLOW_DEFAULT: return bot_follow(c, act, a0, a1, a2);
        case BotRoutine::REPAIR_FRIEND_DEFAULT: return bot_repair_friend(c, act, a0, a1);
        case BotRoutine::ACCEDE_TO_REQUEST_DEFAULT:
            // The routine gets the address of a record inside the caller's action, so what it
            // stores there stays with that action. Without an action it gets null.
            return bot_accede_to_request(c, act, call.self ? &call.self->accede : nullptr);
        case BotRoutine::FIND_ESCAPE_TARGET: {
            int kind = 0;
            int32_t id = -1;
            // When no escape target is found, the destination already on the board is left alone.
            if (!bot_escape_choice(c, &kind, &id)) return 0;
            // Kind and id are stored before the position is looked up, so they stay changed even
            // if the lookup fails; the script sees the lookup's result.
            c.dest_kind = kind, c.dest_id = id;
            return bot_target_position(kind, c, id, c.dest_pos);
        }
        case BotRoutine::USE_CATAPULT: return bot_use_catapult(c, act);
        case BotRoutine::USE_REPAIRPOD: return bot_use_repairpod(c, act);
        case BotRoutine::USE_LIFT: return bot_use_lift(c, act);
        case BotRoutine::LIFT_STEP: return bot_lift_step(c, act) ? 1 : 0;
        case BotRoutine::SELECT_RESPAWN_POINT: return bot_select_respawn_point(c);
        case BotRoutine::REQUEST_RELOCATION:
            // The script gets 0 whether or not the request was made, so it cannot learn from the
            // result that relocation was refused.
            if (bot_relocation_allowed(c)) bot_request_relocation(c);
            return 0;
        case BotRoutine::Q_PLAYER_VITAL_RATIO: return player_life(a0);
        case BotRoutine::Q_PLAYER_STATE: {
            // The range is tested before the lookup; a player number outside 0..23 and a player
            // without a work record both read as state -1.
            const PlayerWork* w = a0 >= 0 && a0 < 24 ? get_player_work(a0) : nullptr;
            return w ? w->state : -1;
        }
        // The bullets an arms slot of a player has left (the null answers read 0 and 1, so a
        // script's empty test never held, or always did). By slot; by unit (0 main, 1 sub, 2
        // extra, the held one when the set has fewer), 1 without a player.
        case BotRoutine::Q_ARMS_BULLET_NUM: {
            PlayerWork* w = a0 >= 0 && a0 < 24 ? get_player_work(a0) : nullptr;
            return w ? arms_unit_slot_bullets(&w->arms_unit, a1) : 0;
        }
        case BotRoutine::Q_ARMS_UNIT_BULLETS: {
            PlayerWork* w = a0 >= 0 && a0 < 24 ? get_player_work(a0) : nullptr;
            return w ? arms_unit_slot_bullets(&w->arms_unit, a1) : 1;
        }
        // The machine the robot is in or at may be used by the player now (the null answer
        // refused every machine, so no script could ever board one).
        case BotRoutine::Q_MACHINE_AIMABLE: return a0 >= 0 && machine_is_available(uint32_t(a0), a1);
        case BotRoutine::Q_ARMS_RANGE: {
            // The row comes from the arms table of the bot's skill row, so the same arms kind can
            // have a different range at another skill. A kind without a row reads 0, which puts
            // any positive distance out of range.
            const BotArmsAimRow* ar = bot_arms_aim_row(bot_skill_row(c.skill_row).arms_rows, a0);
            return ar ? ar->range_max : 0.0;
        }
        case BotRoutine::Q_IS_COOP: return coop();
        case BotRoutine::Q_BATTLE_KIND: return battle_kind();
        case BotRoutine::Q_TIME_LEFT: return double(bot_time_left()) * 60.0;
        // Routines without a case above fall through to the base class, so adding one to the enum
        // alone changes nothing here.
        default: return BotBehaviour::call(r, call);
        }
    }
};

}  // namespace

// The object is built on the first call and lives until the program ends. Callers share it and
// must not delete it.
BotBehaviour& bot_behaviour_real() {
    static RealBehaviour b;
    return b;
}
