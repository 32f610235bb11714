// The pilot's stick moves the pilot's robot in a real battle as far as it asks: a cardless
// solo credit whose input script, once the battle runs, holds the move stick forward and the
// grip stick a little to the right (the robot walks a circle clear of the walls) and fires
// the rifle until its magazine is spent, so a reload comes on the way. The battle report
// says how far each robot went. Before, a robot that walked into a reload stood for the rest
// of the hold with the stick pushed.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "e2e/program.h"
#include "e2e/solo_credit.h"

namespace {

// The pilot's line of the battle report: the one robot no bot drives.
std::string pilot_line(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line))
        if (line.find("\"bot\":false") != std::string::npos) return line;
    return {};
}

double number_of(const std::string& line, const std::string& key) {
    const size_t at = line.find("\"" + key + "\":");
    return at == std::string::npos ? -1.0 : std::strtod(line.c_str() + at + key.size() + 3, nullptr);
}

// The demo robot's walk at full stick: 0.15 m a tick (9 m/s, the robot parameters' default
// row). The battle runs two ticks a frame (three when the machine falls behind).
constexpr double kWalkPerTick = 0.15;
constexpr long kHeldFrames = 600;

}  // namespace

TEST(PilotStick, TheHeldStickWalksThePilotsRobotAsFarAsItAsksThroughAReload) {
    Program p;
    store_battle_time(p.storage_root(), 90);
    if (HasFatalFailure()) return;
    const std::string report = p.dir() + "/report.jsonl";
    std::string script =
        "0 wait-mode attract 200\n"
        "10 coin1 tap 4\n"
        "40 touch 160 120\n"   // any touch starts the entry
        "44 release\n"
        "46 wait-mode card-entry 30\n"
        "300 touch 512 400\n"  // "t_c_nouse": no card
        "304 release\n"
        "500 touch 192 260\n"  // "t_circle_gp_btn_s"
        "504 release\n"
        "520 wait-mode select 120\n"
        "620 touch 266 172\n"  // "t_m_cpu": the solo battle
        "624 release\n"
        "760 touch 262 280\n"  // "t_kojin": its start
        "764 release\n"
        "765 wait-mode lobby 60\n"
        "766 wait-mode game-setting 120\n"
        "767 wait-mode loading 120\n"
        "768 wait-mode game-start 120\n"
        "769 wait-mode game-loop 120\n"
        "850 touch 387 430\n"  // "t_next": the type
        "854 release\n";
    // The sortie: the pilot's core (either), then the sortie button, until one is taken.
    for (long f = 930; f < 1630; f += 200)
        script += std::to_string(f) + " touch 511 96\n" + std::to_string(f + 4) + " release\n" + std::to_string(f + 10) +
                  " touch 511 342\n" + std::to_string(f + 14) + " release\n" + std::to_string(f + 20) +
                  " touch 387 430\n" + std::to_string(f + 24) + " release\n";
    const long from = 1640, to = from + kHeldFrames;
    script += "1630 wait-mode battle-running 120\n" + std::to_string(from) + " move 0 1\n" + std::to_string(from) +
              " grip 0.3 0\n" + std::to_string(from + 10) + " grip-a tap 60\n" + std::to_string(to) + " move 0 0\n" +
              std::to_string(to) + " grip 0 0\n" + std::to_string(to + 1) + " wait-mode result 600\n";
    ASSERT_TRUE(p.start({"-log14"}, {{"QVD_TEST_UNPACED", "1"},
                             {"QVD_MAX_FRAMES", "40000"},
                             {"QVD_BATTLE_REPORT", report},
                             p.input_script(script)}));
    ASSERT_TRUE(p.wait_for_log("input script: line ", 60000)) << p.output();
    const bool over = p.wait_for_log("battle: over", 900000);
    p.signal(SIGTERM);
    ProgramRun r = p.wait(60000);
    ASSERT_TRUE(over) << r.log.substr(r.log.size() > 6000 ? r.log.size() - 6000 : 0);
    EXPECT_NE(r.log.find("sortie: player 0 chose point"), std::string::npos) << r.log;
    const std::string line = pilot_line(report);
    ASSERT_FALSE(line.empty()) << "no pilot in the battle report";
    // Only the stick moved the pilot: it walked the hold's frames at two or three ticks each,
    // firing on the way (a reload included: 60 shots are more than a magazine).
    const double walked = number_of(line, "distance");
    EXPECT_GE(number_of(line, "shots"), 40.0) << line;
    EXPECT_EQ(number_of(line, "downs"), 0.0) << "the pilot went down on the way: " << line;
    EXPECT_GE(walked, 0.8 * kWalkPerTick * 2 * kHeldFrames) << line;
    EXPECT_LE(walked, 1.1 * kWalkPerTick * 3 * kHeldFrames) << line;
    std::printf("pilot: %s\n", line.c_str());
}
