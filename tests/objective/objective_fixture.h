// Objective tests: the task system with the stage-information and control-point tasks
// over the demo stage's definitions, fake players (even ids team 0, odd team 1; players
// 0..3 simulated here, 0 this cabinet's) standing where a test puts them, fake HUD
// services, the real score task and HUD feed, and imports that record the forms and held sounds.
#pragma once
#include <gtest/gtest.h>

#include <array>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "base/task.h"
#include "support/test_players.h"
#include "netform/forms.h"
#include "objective/ctpt.h"
#include "objective/stage_info.h"

using ObjectivePlayers = TestPlayers;

// What the objectives asked of their links in one test.
struct ObjectiveRecord {
    struct Form {
        int kind;
        int player;
        std::vector<uint8_t> bytes;
        std::unique_ptr<AbstractNetForm> copy;
    };
    std::vector<Form> forms;
    std::map<void*, int> live_loops;  // handle -> cue
    std::vector<int> started, cues;
    std::set<int> refused;  // loop cues the sound layer refuses (not in the sheet): no handle
    int next_handle = 1;
};
ObjectiveRecord& objective_record();
// The objectives' sound cues recorded into objective_record() (the fixture's set-up installs them).
void objective_test_sounds();

struct StgObject;

class ObjectiveFixture : public ::testing::Test {
protected:
    ObjectivePlayers players;
    std::deque<std::array<uint8_t, 48>> floor_layouts;  // the floors' layout records

    void SetUp() override;
    void TearDown() override;
    void open_points();
    void frame(int n = 1) {
        for (int i = 0; i < n; ++i) run_tasks();
    }
    void place(int id, Vec3 pos) {
        players.records[size_t(id)].pos = pos;
        players.records[size_t(id)].flags |= pflag::PRESENCE;
    }
    // A moving floor of the stage objects whose layout record carries link id `link`, its
    // matrix a translation to `at` (the stage-object task opened on first use); move_floor
    // carries it elsewhere, as the floor's motion would.
    StgObject& stage_floor(int32_t link, const Vec3& at);
    static void move_floor(StgObject& floor, const Vec3& at);
    // A conquest form from the server for objective `id`.
    static void conquest(int id, float gauge);
    static int count_forms(int kind);
    // The core damage the score task counted for a player against a team's core.
    static float core_damage_scored(int player, int team);
    ObjectiveRecord& rec() { return objective_record(); }
};
