// The co-operative raid as the test battle plays it (QVD_TEST_BATTLE=3): the demo
// co-operative event's rule (its stage, places, clock, the cores at a tenth of their life and
// the enemies' percentages) as rule template 0, the pilot driven by a bot record: the boss
// taken down on its core and the raid won. (A lost raid needs an appearance the enemies carry
// through, which the pilot's bot record often prevents: the undefended credit soak has it.)
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "base/bytes.h"
#include "card/backup.h"
#include "card/genparam_backup.h"
#include "core/genparam.h"
#include "e2e/coop_script.h"
#include "e2e/program.h"
#include "e2e/solo_credit.h"
#include "kulib/kulib.h"
#include "platform/paths.h"
#include "result/event/sevs.h"

namespace {

// The demo co-operative event's rule as template 0 (the test battle's), with `edit`'s changes.
void store_raid_rule(const std::string& root, const std::function<void(uint8_t* rule)>& edit) {
    ku_test_reset_all();
    plat_set_storage_root(root);
    ASSERT_GE(backup_setup(), 0);
    std::vector<uint8_t> block(GEN_PARAM_SIZE);
    gen_param_build_defaults(block.data());
    sevs_demo_gen_param(block.data());
    uint8_t* rule = block.data() + GP_RULE_OFS;
    std::memcpy(rule, demo_event_rule(block.data(), 0x2016), GP_RULE_SIZE);
    if (edit) edit(rule);
    ASSERT_TRUE(gen_param_backup_store(block.data()));
    close_cabinet_backup();
}

struct RaidRun {
    ProgramRun run;
    std::string report;                     // the battle line of the battle report
    std::vector<std::string> robot_lines;  // the report's robot lines
};

double number_of(const std::string& line, const char* key) {
    const std::string k = std::string("\"") + key + "\":";
    const size_t at = line.find(k);
    return at == std::string::npos ? 0.0 : std::atof(line.c_str() + at + k.size());
}

// The sum of `key` over the report's robot lines of one team.
double team_total(const RaidRun& r, int team, const char* key) {
    double sum = 0;
    for (const std::string& line : r.robot_lines)
        if (line.find("\"team\":" + std::to_string(team) + ",") != std::string::npos) sum += number_of(line, key);
    return sum;
}

RaidRun run_raid(Program& p, const std::function<void(uint8_t* rule)>& edit, const std::string& seed = "") {
    RaidRun r;
    store_raid_rule(p.storage_root(), edit);
    const std::string report = p.dir() + "/report.jsonl";
    std::map<std::string, std::string> env = {{"QVD_TEST_BATTLE", "3"}, {"QVD_TEST_UNPACED", "1"}, {"QVD_BATTLE_REPORT", report}};
    if (!seed.empty()) env["QVD_TEST_SEED"] = seed;
    EXPECT_TRUE(p.start({"-log14"}, env));
    r.run = p.wait(1200000);
    std::ifstream in(report);
    for (std::string line; std::getline(in, line);) {
        if (line.find("\"battle\":") != std::string::npos) r.report = line;
        else if (line.find("\"place\":") != std::string::npos) r.robot_lines.push_back(line);
    }
    return r;
}

}  // namespace

// Three bots beside the pilot's: they break two sub-cores, the boss goes down, they board it
// and fire on its core, which wears down the enemies' core; the raid is the players' win, by
// the boss's fall (factor 0) when the riders empty that core in a down, else on the clock
// (factor 1). The run is seeded, so a loaded machine plays the same raid: unseeded, about
// one run in five under load lost it to an appearance's object left standing. Seed 1 ends by
// the fall; the checks accept either win.
TEST(TestRaid, TheBotsTakeTheBossDownOnItsCoreAndTheRaidIsWon) {
    Program p;
    const RaidRun r = run_raid(p, {}, "1");
    ASSERT_FALSE(r.run.timed_out);
    EXPECT_EQ(r.run.exit_code, 0) << r.run.log.substr(r.run.log.size() > 4000 ? r.run.log.size() - 4000 : 0);
    EXPECT_TRUE(in_order(r.run.log, {"test battle: kind 3, 8 places (3 bots)", "(main phase, kind 0) runs",
                                     "enemy: boss waiting to appear -> active", " destroyed (last hit by ",
                                     "enemy: boss active -> down", " boards the boss (downs ", "enemy: boss core first hit in down ",
                                     "test battle: over (result factor "}))
        << r.run.log;
    int subcores = 0;
    for (int k = 0; k < 4; ++k)
        subcores += r.run.log.find("enemy: boss part 5/" + std::to_string(k) + " destroyed (last hit by ") != std::string::npos;
    EXPECT_GE(subcores, 2) << "a down follows the loss of two sub-cores";
    // Fallen (the game server found the enemies' core empty), or on the clock with that core
    // below full as the boss record last logged it ("enemy: boss A -> B (downs D, vital V/M,
    // core C)").
    const bool fell = r.run.log.find("test battle: over (result factor 0, winner 0)") != std::string::npos;
    const size_t state = r.run.log.rfind(", vital ");
    ASSERT_NE(state, std::string::npos);
    const size_t last = r.run.log.find(", core ", state);
    ASSERT_NE(last, std::string::npos);
    if (!fell) {
        EXPECT_NE(r.run.log.find("test battle: over (result factor 1, winner 0)"), std::string::npos) << "not won";
        EXPECT_LT(std::atof(r.run.log.c_str() + last + 7), 1.0f) << "the riders' rounds never reached the enemies' core";
    }
    // The enemies' appearances are met: every object that comes is destroyed in its time, so
    // none fails and strikes the players' core (one failure empties it).
    EXPECT_EQ(r.run.log.find("enemy: a failed appearance costs the players' core"), std::string::npos) << r.run.log;
    EXPECT_EQ(count_of(r.run.log, " comes at ("), count_of(r.run.log, " destroyed by player "))
        << "an object that came stood to its appearance's end";
    // The raid is won against an enemy robot that fights: it fires on the players and its
    // kills wear their gauge down.
    EXPECT_GT(team_total(r, 1, "shots"), 0.0) << "the enemy robot never fired";
    std::printf("%zu enemy objects came; the raid was %s (last logged%s); the enemy robot: %.0f shots, %.0f hits, "
                "%.0f dealt; the players' downs %.0f\n",
                count_of(r.run.log, " comes at ("), fell ? "won by the boss's fall" : "not won by the boss's fall",
                r.run.log.substr(last, 12).c_str(), team_total(r, 1, "shots"), team_total(r, 1, "hits"),
                team_total(r, 1, "damage_dealt"), team_total(r, 0, "downs"));
    EXPECT_NE(r.report.find("\"winner\":0"), std::string::npos) << r.report;
}

// The raid's enemy robots are robots on the field: the main phase's plain robot enters the
// bot place the game server gives it, at its unit's spot, on the enemies' team; it moves and
// can be hit, and when it goes down its loss is the boss's and it comes back (a plain robot
// restarts, others are destroyed and retire). The pilot alone (no bots) breaks no sub-core
// quickly, so the robot stays on the field for long (the raid is then lost to an appearance
// the pilot cannot meet alone).
TEST(TestRaid, TheEnemyRobotsAreRobotsOnTheField) {
    Program p;
    const RaidRun r = run_raid(p, [](uint8_t* rule) {
        bytes::put_u16le(rule + 8, 240);  // battle time, seconds
        rule[24] = 0;                     // no bots
    });
    ASSERT_FALSE(r.run.timed_out);
    EXPECT_EQ(r.run.exit_code, 0) << r.run.log.substr(r.run.log.size() > 4000 ? r.run.log.size() - 4000 : 0);
    EXPECT_TRUE(in_order(r.run.log, {"(main phase, kind 0) runs", "gamesrv: enemy robot 0x", ": enemy robot 0x",
                                     " enters (team 1) at (", ", run here"}))
        << r.run.log;
    // Its line in the report: on the enemies' team, moving.
    int enemy_lines = 0;
    double moved = 0;
    for (const std::string& line : r.robot_lines) {
        if (line.find("\"team\":1,") == std::string::npos) continue;
        ++enemy_lines;
        std::printf("%s\n", line.c_str());
        moved = std::max(moved, number_of(line, "distance"));
    }
    const double shots = team_total(r, 1, "shots"), hits = team_total(r, 1, "hits");
    const double dealt = team_total(r, 1, "damage_dealt"), taken = team_total(r, 1, "damage_taken");
    const int downs = int(team_total(r, 1, "downs"));
    EXPECT_GE(enemy_lines, 1) << "no enemy robot in the report";
    EXPECT_GT(moved, 10.0) << "the enemy robot stood still";
    // It fights: the players are its opponents, as it is theirs.
    EXPECT_GT(shots, 0.0) << "the enemy robot never fired on the players";
    EXPECT_GT(hits, 0.0) << "the enemy robot never hit";
    EXPECT_GT(dealt, 0.0) << "the enemy robot's hits hurt nobody";
    // Its damage landed on the pilot, the only robot it can hit.
    EXPECT_GE(team_total(r, 0, "damage_taken") + 0.5, dealt) << "the enemy robot's damage landed on nobody";
    // Whether it falls in the raid's time varies from run to run: printed below.
    // A fall is logged where its robot is run, and it comes back at a spot of its own.
    if (downs > 0) {
        EXPECT_TRUE(in_order(r.run.log, {": enemy robot 0x", " down at ("})) << r.run.log;
    }
    std::printf("%d enemy robot line(s), %.0f m, %.0f shots, %.0f hits, %.0f dealt, %.0f hurt, %d down(s)\n", enemy_lines,
                moved, shots, hits, dealt, taken, downs);
}
