// A bot's robot run here whose four arms switch without a switch motion (arms of no group):
// the slot the bot asks the player code for goes to the robot's controller, which takes it
// at once, so the unit's current slot shows the request. A fifth, idle slot is held until
// a request comes.
#pragma once
#include "arms/arms.h"
#include "bot_test_arms.h"
#include "movectrl/robctrl.h"
#include "movectrl/robmotion.h"
#include "player/player_work.h"

struct BotTestRobot {
    static constexpr int kFirstArms = 900, kIdle = 4;
    ArmsUnit unit{};
    RobCtrl ctrl{};
    RobMotionModel model;  // the motion players (a switch without a motion plays none)
    BotTestRobot(BotTestArms& arms, PlayerWork& w) {
        for (int i = 0; i < 4; ++i) arms[kFirstArms + i].group = -1;
        arms.install();
        unit.in_use = 1;
        unit.owner = w.id;
        unit.slot_count = kIdle + 1;
        for (int i = 0; i < 4; ++i) {
            unit.slots[i].arms_id = kFirstArms + i;
            unit.slots[i].rounds = 1;
        }
        unit.flags |= aflag::SPECIAL_READY;
        ctrl.motion.main_unit = &unit;
        ctrl.motion.owner_player = w.id;
        ctrl.model = &model;
        w.robctrl = &ctrl;
        clear();
    }
    // The slot asked for since the last clear, -1 none.
    int requested() const {
        const int s = unit.current ? int(unit.current - unit.slots) : kIdle;
        return s == kIdle ? -1 : s;
    }
    void clear() {
        unit.current_slot = kIdle;
        unit.current = &unit.slots[kIdle];
    }
};
