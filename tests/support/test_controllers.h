// Movement controllers hung on the first records: what the player code answers from a
// robot's controller (on the ground or not, its movement mode) comes from these. They stand
// on the ground until a test lifts one; without a model the player update does not run them.
#pragma once
#include <array>
#include <memory>

#include "movectrl/robctrl.h"
#include "support/test_players.h"

class TestControllers {
public:
    TestControllers(TestPlayers& players, int count) {
        for (int i = 0; i < count && i < kPlayerCount; ++i) {
            ctrl_[size_t(i)] = std::make_unique<RobCtrl>();
            ctrl_[size_t(i)]->on_ground = 1;
            players.records[size_t(i)].robctrl = ctrl_[size_t(i)].get();
        }
    }
    TestControllers(const TestControllers&) = delete;
    TestControllers& operator=(const TestControllers&) = delete;

    RobCtrl& operator[](size_t i) { return *ctrl_[i]; }

private:
    std::array<std::unique_ptr<RobCtrl>, kPlayerCount> ctrl_{};
};
