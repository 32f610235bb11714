// The demo bot data (see bot_demo.h). Variables by number: 0 none (always 0), 1 a control
// point exists, 2 staying at a control point, 3 staying at the enemies' base (in a
// co-operative battle with a base: aboard the downed boss), 5 at a machine (2: a vehicle, in it or in its
// reach), 8 an exhausted friend found, 9 an enemy
// found, 16 danger, 19 worn (0 unhurt, 1..4 as the life falls; 4 inside a pod), 25 repair
// (2: worn with a friendly repair pod in reach, or inside it), 28 a danger target found (in
// co-operative battles the zako units and enemy objects: the enemies the bots fight are
// dangers, not players), 30 a team-mate's call (request) to carry out, 34 an emitter to
// gather at (2: an erupting or warning sprinkler, battle kinds 5 and 6), 41 a transfer gate
// to go to (battle kind 6: carrying Aether with one open, or the last two minutes).
#include "bot/script/bot_demo.h"

namespace {

const char kGoto[] = R"(-- go to the nearest control point, by a catapult when it shortens the way (mode 1:
-- on the catapult's way, until its flight is over)
function init(self, board)
    Var.SetLife(board, 1800)
    Var.SetDestinationToCP(board)
    if Var.GetFlagDestination(board) ~= 0 and Var.ShouldUseCatapultToGotoCp(board) ~= 0 then
        Var.DeleteDestination(board)
        Var.SetDestinationToCatapult(board, -1)
        if Var.IsDestinationCatapult(board) ~= 0 then
            Var.SetMode(board, 1)
        else
            Var.DeleteDestination(board)
            Var.SetDestinationToCP(board)
        end
    end
end
function exec(self, board)
    if Var.GetMode(board) == 1 then
        if Action.Catapult(self, board) ~= 2 then
            if Var.GetFlagDestination(board) ~= 0 then Action.GotoDestination(self, board) end
            return 0
        end
        Var.SetMode(board, 0)
        Var.DeleteDestination(board)
        Var.SetDestinationToCP(board)
    end
    if Var.GetFlagDestination(board) == 0 then return 2 end
    -- arrived before it moves: started again at the point it has reached, it stands there
    if Var.CheckArriveAtDestination(board) ~= 0 then return 1 end
    Action.GotoDestination(self, board)
    return 0
end
function dest(self, board)
    Var.DeleteDestination(board)
end
)";

const char kAttack[] = R"(-- attack the enemy in sight with the arms of the first two slots that suit
-- its distance (the demo set's blade close by, its rifle farther off)
function init(self, board)
    Var.SetLife(board, 600)
    Var.SetAttackTargetToEnemy(board)
    Var.SetTimerRandom(board, 20, 60)
end
function exec(self, board)
    if Var.GetFlagAttackTarget(board) == 0 then return 2 end
    Var.DecTimer(board)
    if Var.GetTimer(board) <= 0 then
        Var.SetTimerRandom(board, 20, 60)
        if Var.IsJumpActionEffective(board) ~= 0 then Action.Jump(self, board, 1, 0) end
    end
    return Action.AttackOptimum(self, board)
end
function dest(self, board)
    Var.DeleteAttackTarget(board)
end
)";

const char kEscape[] = R"(-- leave the danger: an escape point, else a random step away
function init(self, board)
    Var.SetLife(board, 300)
    if Var.SetDestinationToEscapeTarget(board) == 0 then
        Var.SetDestinationToRelativePosition(board, -30, 30, 0, 0, -30, 30)
    end
end
function exec(self, board)
    if Var.GetFlagDestination(board) == 0 then return 2 end
    if Var.CheckArriveAtDestination(board) ~= 0 then return 1 end
    Action.GotoDestination(self, board)
    return 0
end
function dest(self, board)
    Var.DeleteDestination(board)
end
)";

const char kSupport[] = R"(-- repair an exhausted friend
function init(self, board)
    Var.SetLife(board, 900)
    Var.SetAttackTargetToExhaustFriend(board)
end
function exec(self, board)
    return Action.RepairFriendDefault(self, board)
end
function dest(self, board)
    Var.DeleteAttackTarget(board)
end
)";

const char kWander[] = R"(-- walk to a nearby random point and look around
function init(self, board)
    Var.SetLife(board, 600)
    Var.SetDestinationToRelativePosition(board, -40, 40, 0, 0, -40, 40)
    Var.SetMode(board, 0)
end
function exec(self, board)
    if Var.GetMode(board) == 0 then
        if Var.GetFlagDestination(board) == 0 then return 2 end
        Action.GotoDestination(self, board)
        if Var.CheckArriveAtDestination(board) ~= 0 then
            Var.SetMode(board, 1)
            Var.SetTimerRandom(board, 60, 180)
        end
        return 0
    end
    Action.Petrify(self)
    Action.Watch(self, board, 60, 120)
    Var.DecTimer(board)
    if Var.GetTimer(board) <= 0 then return 1 end
    return 0
end
function dest(self, board)
    Var.DeleteDestination(board)
end
)";

const char kFightDanger[] = R"(-- fight the danger in sight (a zako unit, an enemy object, a mine); against a boss
-- (a co-operative battle) an appearance's enemy objects come first (the danger attack's own
-- order: left standing to the appearance's end they cost the players' core), then the
-- enemies' robot in sight within 12 m, in its blade's reach (a blow or two downs a robot; the
-- zako around it kept the bots from ever turning on it), then a zako within 25 m, then the
-- boss's open parts in sight. An object or a part takes the machine gun (the rifle once the
-- gun is spent) at its full rate, pressed 5 frames in 10, from 15 to 35 m (farther off it
-- walks there by the navigation); the robot is fought as the attack action fights it. An
-- object is looked for while the action holds no target, an object or the robot (a choice
-- that finds none keeps the flag of the one before: the search starts from no target); the
-- action ends after 900 ticks and the next one looks again.
function init(self, board)
    Var.SetLife(board, 900)
end
local function fight_part(self, board)
    Action.Stand(self, board)
    local d = Var.GetAttackTargetDistance(board)
    if d > 35 then
        -- the way there by the navigation (not straight into the boss's body), still aiming
        Var.SetDestinationToAttackTarget(board)
        Action.GotoDestination(self, board)
    else
        Var.DeleteDestination(board)
        if d < 15 then Action.LeaveFromAttackTarget(self, board) end
    end
    Action.AimAttackTarget(self, board)
    if Var.CheckArmsEmpty(board, 2) == 0 then Action.ChangeArmsExtra(board) else Action.ChangeArmsMain(board) end
    Action.Shot(self, board, 10, 5, 1, 0)
    return 0
end
function exec(self, board)
    if Var.GetBossVital() > 0 then
        local held = Var.GetAttackTargetType(board)
        if Var.GetFlagAttackTarget(board) == 0 or held == 29 or held == 10 then
            Var.DeleteAttackTarget(board)
            if Var.SetAttackTarget(board, 29) ~= 0 then return fight_part(self, board) end
        end
        Var.DeleteAttackTarget(board)
        if Var.SetAttackTargetToEnemy(board) ~= 0 and Var.GetAttackTargetDistance(board) < 12 then
            return Action.AttackOptimum(self, board)
        end
        if Var.SetAttackTarget(board, 28) ~= 0 and Var.GetAttackTargetDistance(board) < 25 then
            return Action.AttackDangerItemDefault(self, board)
        end
        if Var.SetAttackTargetToDangerPlant(board) ~= 0 then return fight_part(self, board) end
    end
    return Action.AttackDangerItemDefault(self, board)
end
function dest(self, board)
    Var.DeleteAttackTarget(board)
end
)";

const char kRepairPod[] = R"(-- a worn robot takes to the nearest friendly repair pod: it walks there, and at the pod
-- the pod action presses the action button (a second for the seat), stays until its life
-- is whole (five seconds at most) and leaves by the button; it leaves too when another
-- action takes over
function init(self, board)
    Var.SetLife(board, 1800)
    Var.SetMode(board, 0)
    Var.SetPermitRideRepairpod(board, 1)
    Var.SetDestinationToRepairpodFriend(board)
end
local function in_pod(board)
    local v = Var.IsRidingRepairpod(board)
    return v == true or v == 1
end
function exec(self, board)
    local r = Action.Repairpod(self, board)
    if r == 2 then return 1 end
    if in_pod(board) then
        if Var.GetMode(board) ~= 2 then
            Var.SetMode(board, 2)
            Var.SetTimer(board, 300)
        end
        Var.DecTimer(board)
        if Var.GetTimer(board) <= 0 or Var.GetVital(board) >= 0.999 then Action.Ride(self) end
        return 0
    end
    if r == 1 then
        if Var.GetMode(board) ~= 1 then
            Var.SetMode(board, 1)
            Var.SetTimer(board, 60)
        end
        Var.DecTimer(board)
        if Var.GetTimer(board) <= 0 then return 2 end
        return 0
    end
    if Var.GetFlagDestination(board) == 0 then return 2 end
    Action.GotoDestination(self, board)
    return 0
end
function dest(self, board)
    -- in the pod it leaves; still waiting for the seat, the press takes the ask back
    if in_pod(board) or Var.GetMode(board) == 1 then Action.Ride(self) end
    Var.DeleteDestination(board)
end
)";

const char kRideVehicle[] = R"(-- a robot at a vehicle it may use boards it by the action button (a second for the
-- seat), drives it to a nearby random point for five seconds and leaves it by the button;
-- it leaves too (or takes its ask back) when another action takes over
function init(self, board)
    Var.SetLife(board, 900)
    Var.SetMode(board, 0)
end
function exec(self, board)
    local mode = Var.GetMode(board)
    if mode == 0 then
        local at = Var.IsAimingMachineVehicle(board)
        local free = Var.IsAimingMachineAvailable(board)
        if not (at == true or at == 1) or not (free == true or free == 1) then return 2 end
        Action.Ride(self)
        Var.SetMode(board, 1)
        Var.SetTimer(board, 60)
        return 0
    end
    Var.DecTimer(board)
    if mode == 1 then
        if Var.GetTimer(board) <= 0 then
            Var.SetDestinationToRelativePosition(board, -40, 40, 0, 0, -40, 40)
            Var.SetMode(board, 2)
            Var.SetTimer(board, 300)
        end
        return 0
    end
    if mode == 2 then
        if Var.GetTimer(board) <= 0 then
            Action.Ride(self)
            Var.SetMode(board, 3)
            Var.SetTimer(board, 30)
            return 0
        end
        if Var.GetFlagDestination(board) ~= 0 then Action.GotoDestination(self, board) end
        return 0
    end
    if Var.GetTimer(board) <= 0 then return 1 end
    return 0
end
function dest(self, board)
    -- driving it leaves; still waiting for the seat, the press takes the ask back
    local mode = Var.GetMode(board)
    if mode == 1 or mode == 2 then Action.Ride(self) end
    Var.DeleteDestination(board)
end
)";

const char kOnBoard[] = R"(-- aboard the downed boss (or in the enemies' base): fire on its core
function init(self, board)
    Var.SetLife(board, 1800)
end
function exec(self, board)
    return Action.AttackCoreDefault(self, board, 0)
end
function dest(self, board)
    Var.DeleteAttackTarget(board)
end
)";

const char kAccede[] = R"(-- carry out the call a team-mate made to the bots (follow, cover, recon, hold a point):
-- the request routine ends it, or thirty seconds
function init(self, board)
    Var.SetLife(board, 1800)
end
function exec(self, board)
    return Action.AccedeToRequestDefault(self, board)
end
function dest(self, board)
    Var.DeleteDestination(board)
    Var.DeleteAttackTarget(board)
end
)";

const char kGate[] = R"(-- carry the Aether to the transfer gate and stand in it while it is handed over
function init(self, board)
    Var.SetLife(board, 1800)
    Var.SetDestination(board, 43)
end
function exec(self, board)
    if Var.GetFlagDestination(board) == 0 then return 2 end
    if Var.CheckArriveAtDestination(board) ~= 0 then
        Action.Petrify(self)
        Action.Watch(self, board, 60, 120)
        return 0
    end
    Action.GotoDestination(self, board)
    return 0
end
function dest(self, board)
    Var.DeleteDestination(board)
end
)";

const char kSprinkler[] = R"(-- gather the coins of an eruption: to the sprinkler, then to and fro around it, where
-- the coins come down
function init(self, board)
    Var.SetLife(board, 900)
    Var.SetMode(board, 0)
    Var.SetDestination(board, 41)
end
function exec(self, board)
    if Var.GetFlagDestination(board) == 0 then return 2 end
    Action.GotoDestination(self, board)
    if Var.CheckArriveAtDestination(board) ~= 0 then
        if Var.GetMode(board) == 0 then
            Var.SetMode(board, 1)
            Var.SetDestinationToRelativePosition(board, -16, 16, 0, 0, -16, 16)
        else
            Var.SetMode(board, 0)
            Var.SetDestination(board, 41)
        end
    end
    return 0
end
function dest(self, board)
    Var.DeleteDestination(board)
end
)";

const char kSnipe[] = R"(-- take a sniping point (one stands on the deck beside point A: the lift carries the
-- bot up, and down again once it leaves), then fire on the enemies in sight from there until
-- the sniping ends it (the last five seconds with nobody in sight); mode 1: in position
function init(self, board)
    Var.SetLife(board, 2400)
    Var.SetMode(board, 0)
    Var.SetDestinationToSnipe(board)
end
function exec(self, board)
    if Var.GetMode(board) == 0 then
        if Var.GetFlagDestination(board) == 0 then return 2 end
        if Var.CheckArriveAtDestination(board) == 0 then
            Action.GotoDestination(self, board)
            -- on its way it fires on an enemy in sight within its arms' reach, walking on
            if State.GetFindEnemy(board) ~= 0 and (Var.GetFlagAttackTarget(board) ~= 0 or
                    Var.SetAttackTargetToEnemy(board) ~= 0) and Var.IsAttackTargetInEffectiveRange(board, 0) then
                Action.AimAttackTarget(self, board)
                Action.ShotDefault(self, board)
            end
            return 0
        end
        Var.SetMode(board, 1)
    end
    return Action.AttackSnipeDefaultToEnemy(self, board)
end
function dest(self, board)
    Var.DeleteDestination(board)
    Var.DeleteAttackTarget(board)
end
)";

BotCondition c(int var, uint32_t value, int op) { return BotCondition{var, value, op}; }

}  // namespace

BotData bot_data_demo() {
    BotData d;
    d.word0 = 0x51564430;   // "0DVQ": marks the demo data; not read
    d.scripts = {kGoto, kAttack, kEscape, kSupport, kWander, kFightDanger, kRepairPod, kRideVehicle, kOnBoard, kAccede, kGate,
                 kSprinkler, kSnipe};
    const BotCondition always = c(0, 0, 0);
    d.actions = {
        BotDataAction{},
        BotDataAction{1, 0, always, c(2, 1, 0)},        // go to a control point: staying at it
        BotDataAction{2, 1, c(9, 0, 1), c(9, 0, 0)},    // attack a found enemy: none found
        BotDataAction{3, 2, always, c(16, 0, 0)},       // escape: no danger
        BotDataAction{4, 3, c(8, 0, 1), c(8, 0, 0)},    // support an exhausted friend
        BotDataAction{5, 4, always, c(0, 1, 0)},        // wander (its goal is never reached)
        BotDataAction{6, 5, c(28, 0, 1), c(28, 0, 0)},  // fight a found danger: none found
        BotDataAction{7, 6, c(25, 2, 0), c(19, 0, 0)},  // mend in a pod in reach: not worn
        BotDataAction{8, 7, c(5, 2, 0), c(5, 2, 1)},   // ride a vehicle in reach: at none
        BotDataAction{9, 8, c(3, 0, 1), c(3, 0, 0)},   // attack the core: off the enemies' base
        BotDataAction{10, 9, c(30, 0, 1), c(30, 0, 0)}, // a team-mate's call: carried out
        BotDataAction{11, 10, c(41, 0, 1), c(41, 0, 0)}, // to the transfer gate: none to go to
        BotDataAction{12, 11, c(34, 2, 0), c(34, 2, 1)}, // gather at a sprinkler: none erupting
        BotDataAction{13, 12, always, c(20, 0, 0)},     // snipe (no sniping point left: never)
        BotDataAction{14, 1, c(9, 0, 1), c(23, 0, 0)},  // fight back a found enemy: no longer hit
    };
    d.states = {
        BotDataState{},
        BotDataState{c(16, 0, 1), c(16, 0, 0)},   // 1 in danger
        BotDataState{c(8, 0, 1), c(8, 0, 0)},     // 2 a friend needs repair
        BotDataState{c(9, 0, 1), c(9, 0, 0)},     // 3 an enemy in sight
        BotDataState{c(1, 0, 1), c(2, 1, 0)},     // 4 a control point to take
        BotDataState{always, c(0, 1, 0)},         // 5 nothing else: wander
        BotDataState{c(28, 0, 1), c(28, 0, 0)},   // 6 a danger to fight
        BotDataState{c(25, 2, 0), c(19, 0, 0)},   // 7 worn, a friendly repair pod in reach
        BotDataState{c(5, 2, 0), c(5, 2, 1)},     // 8 at (or in) a vehicle
        BotDataState{c(3, 0, 1), c(3, 0, 0)},     // 9 at the enemies' base (aboard the downed boss)
        BotDataState{c(30, 0, 1), c(30, 0, 0)},   // 10 a team-mate's call to carry out
        BotDataState{c(41, 0, 1), c(41, 0, 0)},   // 11 a transfer gate to go to (battle kind 6)
        BotDataState{c(34, 2, 0), c(34, 2, 1)},   // 12 a sprinkler erupting (battle kinds 5 and 6)
        BotDataState{c(20, 0, 1), c(20, 0, 0)},   // 13 a sniping point to take
        BotDataState{c(23, 0, 1), c(23, 0, 0)},   // 14 hit (in the last 3 s)
    };
    // The pod before the attack: a worn bot that fights on is downed before it reaches one.
    // The supporters ride a vehicle they stand at, after a friend to repair and a danger (the
    // others keep to the fight and the points).
    // Aboard the downed boss its core comes first: the down is short.
    // A team-mate's call comes before the fight in sight (a call forces the bot's tactic),
    // after the boss's core, a danger in reach and a worn robot's pod.
    // The gate before the fight: the sight step already keeps a bot fighting an enemy in sight
    // outside the last two minutes. An eruption's coins after the fight, before the points.
    // Role 2 snipes: it takes the sniping points in place of the control points and fights the
    // enemies in sight from there (taken by the fight in sight on its way, it went from one
    // point to the next and never reached one). Hit on its way (the sniping gives up when
    // hit), it fights back the enemy in sight until 3 s pass without a hit, then walks on.
    // Every role mends a friend that needs it, after the boss's core and before the rest: the
    // friend is found only for a bot whose special slot holds repair arms (the support
    // loadouts), whatever its role, as the role and the loadout are drawn apart. (Mending
    // after the enemy in sight, those of roles 0..2 next to never came to a downed friend in
    // time.)
    d.state_sets = {{9, 2, 6, 7, 10, 11, 3, 12, 4, 1, 5}, {9, 2, 6, 7, 8, 10, 11, 3, 12, 4, 1, 5},
                    {9, 2, 6, 7, 10, 11, 14, 13, 3, 12, 4, 1, 5}};
    d.action_sets = {{1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 12}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12},
                     {1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 12, 13, 14}};
    BotDataProfile p{};
    p.fill(0);
    for (int level = 0; level < BOT_PROFILE_LEVELS; ++level) {
        p[size_t(3 * 8 + level)] = 1;        // role 3 supports
        p[size_t(32 + 3 * 8 + level)] = 1;
        p[size_t(2 * 8 + level)] = 2;        // role 2 snipes
        p[size_t(32 + 2 * 8 + level)] = 2;
    }
    d.profiles = {p};
    return d;
}
