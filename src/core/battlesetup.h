// The battle set-up block: the current rule and option, the last result, the
// objective situation, the loading's state and the shared random table.
#pragma once
#include <cstdint>
#include <vector>

#include "core/gamerule.h"

constexpr int SITUATION_SIZE = 452;

// The loading that steps the block's load state (the scene data, the robot loads, the
// failure's notice and wipe) is customise's (customize/battle_loading.h).
struct BattleSetup {
    int32_t active;
    int32_t stage_info_step;
    int32_t load_state;
    int32_t own_loader_state;
    int32_t default_loader_state;
    int32_t loaded_stage;
    int32_t load_refs;
    int32_t reserved;
    void* setup_receiver;
    int32_t setup_mode;
    uint8_t offline;
    int32_t entry_answer;
    int32_t load_timeout;
    uint8_t load_failed;
    bool notice_open;
    std::vector<int32_t> random_values;
    int32_t random_index;
    int32_t random_index_prev;
    float random_step;
    uint8_t random_changed;
    GameRuleRecord rule;
    uint8_t situation[SITUATION_SIZE];
    GameResultSummary game_result;
    GameOptionRecord option;
};

BattleSetup& battle_setup();

void setup_init();
void setup_clear();
void setup_reset_for_lobby();
void setup_prepare();
void setup_set_rule_and_option(const GameRuleRecord* rule, const GameOptionRecord* option);
bool setup_set_offline(bool offline);  // returns the previous value
void setup_build_random_table();
int32_t setup_random_value(int a, int b, int c);
// The shared random table's entry for a time in seconds: index int(t / spacing) modulo the
// table's size; 0 without a table (every cabinet reads the same value at the same time).
int32_t setup_random_at_time(float t);
// Copies the set-up's situation block out (when out is set) and returns its second byte.
int get_situation(uint8_t* out);

// A local battle for tests and benchmarks (QVD_TEST_BATTLE), never a game option: the
// cabinet goes from the start-up straight into a credit without a card whose solo battle
// (this cabinet's pilot driven by a bot record, the rest bots) is of the given kind on
// rule template 0's stage and clock; `battles` of them in a row, then the run ends.
// A kind outside 0..6 or a count under 1 is refused (false).
bool setup_test_battle_request(int kind, int battles);
int setup_test_battle_kind();      // -1 when none was asked
bool setup_test_battle_pending();  // asked and not all begun: the credit starts (again)
// The next battle begun by the credit: the rule and option made (false when none is left).
bool setup_test_battle_begin();
bool setup_test_battle_done();     // every battle asked has run: the program ends
void setup_test_battle_finished(); // the credit came back after the last one
// The test battles' seed (QVD_TEST_SEED): each begun battle seeds the game generator with
// it (plus the battle's number in the run) and its random table with it in place of the
// start time, a clock reading; without it (the default) both follow the clock as in a
// real battle. With it the frames all step alike (frametiming) and, in an unpaced run, the
// network clock keeps the frames' time from the start (the lobby's waits count frames).
void setup_test_battle_seed(uint32_t seed);
bool setup_test_battle_seeded();  // QVD_TEST_SEED was given

namespace game {
void set_stage_id(int stage);
}
