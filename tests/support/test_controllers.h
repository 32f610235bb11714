// Movement controllers hung on the first records, seen through the movement's real view of
// them: what the player code answers from a robot's controller (on the ground or not, its
// movement mode). They stand on the ground until a test lifts one.
#pragma once
#include <array>
#include <memory>

#include "movectrl/robctrl.h"
#include "movectrl/robmove.h"
#include "player/player_move.h"
#include "support/test_players.h"

class TestControllers {
public:
    TestControllers(TestPlayers& players, int count) : before_(player_movement()) {
        for (int i = 0; i < count && i < kPlayerCount; ++i) {
            ctrl_[size_t(i)] = std::make_unique<RobCtrl>();
            ctrl_[size_t(i)]->on_ground = 1;
            players.records[size_t(i)].robctrl = ctrl_[size_t(i)].get();
        }
        player_movement_install(robctrl_player_movement());
    }
    ~TestControllers() { player_movement_install(before_); }
    TestControllers(const TestControllers&) = delete;
    TestControllers& operator=(const TestControllers&) = delete;

    RobCtrl& operator[](size_t i) { return *ctrl_[i]; }

private:
    std::array<std::unique_ptr<RobCtrl>, kPlayerCount> ctrl_{};
    PlayerMovement* before_;
};
