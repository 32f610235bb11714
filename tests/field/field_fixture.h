// Item tests: the task system with the item task and the shock waves, the demo item
// tables, fake player services (player 0 simulated here, team 0; player 3 elsewhere, team
// 1), the sound layer with silent cues, and fake field links that record what the item
// code sends.
#pragma once
#include <gtest/gtest.h>

#include "arms/armstable.h"
#include "base/task.h"
#include "fake_field_links.h"
#include "support/test_players.h"
#include "field/item.h"
#include "field/item_table.h"
#include "netform/forms.h"
#include "effect/shockwave.h"
#include "score/score.h"
#include "score/score_env.h"
#include "score/score_record.h"
#include "score/score_tables.h"
#include "support/test_cues.h"

// `Players` may be a fake of the player services with more answers.
template <class Players = TestPlayers>
class ItemFixtureT : public ::testing::Test {
protected:
    Players players;
    std::unique_ptr<FakeFieldLinks> links;
    std::unique_ptr<TestCues> sound;

    void SetUp() override {
        task_system_init();
        shockwave_task_open();
        shockwave_init();
        sound = std::make_unique<TestCues>();
        set_local_player(0);
        for (int i = 0; i < kPlayerCount; ++i) {
            PlayerWork& w = players.records[size_t(i)];
            w.id = i;
            w.team = i % 2 == 0 ? 0 : 1;
            w.flags |= pflag::ENTERED;
        }
        players.records[0].flags |= pflag::HERE;
        item_table_install(item_table_demo(0));
        item_serial_reset(0);
        links = std::make_unique<FakeFieldLinks>();
        item_task_open();
        ASSERT_NE(item_task_work(), nullptr);
    }
    void TearDown() override {
        shockwave_exit();
        close_all_tasks();
        sound.reset();
        links.reset();
        item_table_clear();
        arms_table_clear();
    }

    // One-shot sounds of a cue asked of the sound layer.
    static int cue_count(int cue) { return TestCues::requests(cue, false); }

    void frame(int n = 1) {
        for (int i = 0; i < n; ++i) run_tasks();
    }

    // A request for a new item of `def` owned by `owner`, thrown along `dir`.
    static ItemPlaceRequest request(int owner, int def, Vec3 pos = {0, 1, 0}, Vec3 dir = {0, 0, 1}, float speed = 0) {
        ItemPlaceRequest r;
        r.owner = owner;
        r.def_index = def;
        r.pos = pos;
        r.dir = dir;
        r.speed = speed;
        return r;
    }

    template <class F>
    static F from(int pid, uint32_t key) {
        F f;
        f.pid = int8_t(pid);
        f.id = key;
        return f;
    }
};
using ItemFixture = ItemFixtureT<>;

// The score task for one test: every record set up for the players simulated here.
class TestScores {
public:
    TestScores() {
        score_env() = ScoreEnv();
        score_task_init();
        for (int i = 0; i < kPlayerCount; ++i) score_record_setup(i);
    }
    ~TestScores() {
        score_task_exit();
        score_env() = ScoreEnv();
        score_static_tables_reset(false);
    }
    TestScores(const TestScores&) = delete;
    TestScores& operator=(const TestScores&) = delete;
    static const ScoreRecord& of(int player) { return *score_record(player); }
};
