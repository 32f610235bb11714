// The real player records for one test: the module is emptied when the handle is made
// and again when it goes, so no record, local or master player or battle kind leaks
// into the next suite. Tests write the records directly and set the local and master
// player and the battle kind through the module's own calls.
#pragma once
#include <array>

#include "player/player.h"
#include "player/player_system.h"
#include "player/player_work.h"

class TestPlayers {
public:
    TestPlayers() : records(player_system().records()) { clear(); }
    ~TestPlayers() { clear(); }
    TestPlayers(const TestPlayers&) = delete;
    TestPlayers& operator=(const TestPlayers&) = delete;

    std::array<PlayerWork, kPlayerCount>& records;
    // robot[i] is record i's robot model.
    struct RobotOf {
        std::array<PlayerWork, kPlayerCount>& r;
        RobModel*& operator[](size_t i) { return r[i].robot_model; }
    } robot{records};

private:
    // The controller, model and arms unit a test hangs on a record are the test's own: they
    // are let go, not released with the record.
    void clear() {
        for (PlayerWork& w : records) {
            // A bot the player code entered here itself (an enemy robot's place) has a robot
            // of the code's own: the reset releases it.
            if ((w.flags & pflag::HERE) && (w.flags & pflag::BOT) && w.bot_index == int(&w - records.data())) continue;
            w.robctrl = nullptr;
            w.robot_model = nullptr;
            w.arms_unit = nullptr;
        }
        player_reset();
    }
};
