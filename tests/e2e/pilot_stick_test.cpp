// The pilot's stick moves the pilot's robot in a real battle as far as it asks: a cardless
// solo credit whose input script, once the battle runs, holds the move stick forward and the
// grip stick a little to the right (the robot walks a circle clear of the walls) and fires
// the rifle until its magazine is spent, so a reload comes on the way. The battle report
// says how far each robot went. Before, a robot that walked into a reload stood for the rest
// of the hold with the stick pushed.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "e2e/program.h"
#include "e2e/solo_credit.h"
#include "support/picture.h"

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

// A cardless solo credit up to its battle's start: the entry without a card, the solo
// battle, the type, the sortie onto the pilot's core. The battle's lines follow from frame
// 1640 on, the script's clock standing at 1630 until the battle runs.
std::string credit_to_the_battle() {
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
    return script + "1630 wait-mode battle-running 120\n";
}

// Script lines sorted by their frames (the script takes them in frame order), stable.
std::string in_frame_order(const std::string& lines) {
    std::vector<std::pair<long, std::string>> v;
    std::istringstream in(lines);
    for (std::string l; std::getline(in, l);) v.emplace_back(std::strtol(l.c_str(), nullptr, 10), l);
    std::stable_sort(v.begin(), v.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::string out;
    for (const auto& [f, l] : v) out += l + "\n";
    return out;
}

// One battle of the held stick: the pilot's line of its battle report, empty (with the
// failure recorded) when the battle did not run to its end.
std::string held_stick_battle() {
    Program p;
    store_battle_time(p.storage_root(), 90);
    if (::testing::Test::HasFatalFailure()) return {};
    const std::string report = p.dir() + "/report.jsonl";
    std::string script = credit_to_the_battle();
    const long from = 1640, to = from + kHeldFrames;
    script += std::to_string(from) + " move 0 1\n" + std::to_string(from) +
              " grip 0.3 0\n" + std::to_string(from + 10) + " grip-a tap 60\n" + std::to_string(to) + " move 0 0\n" +
              std::to_string(to) + " grip 0 0\n" + std::to_string(to + 1) + " wait-mode result 600\n";
    if (!p.start({"-log14"}, {{"QVD_TEST_UNPACED", "1"},
                              {"QVD_MAX_FRAMES", "40000"},
                              {"QVD_BATTLE_REPORT", report},
                              p.input_script(script)})) {
        ADD_FAILURE() << "the program did not start";
        return {};
    }
    EXPECT_TRUE(p.wait_for_log("input script: line ", 60000)) << p.output();
    const bool over = p.wait_for_log("battle: over", 900000);
    p.signal(SIGTERM);
    ProgramRun r = p.wait(60000);
    if (!over) {
        ADD_FAILURE() << r.log.substr(r.log.size() > 6000 ? r.log.size() - 6000 : 0);
        return {};
    }
    EXPECT_NE(r.log.find("sortie: player 0 chose point"), std::string::npos) << r.log;
    const std::string line = pilot_line(report);
    EXPECT_FALSE(line.empty()) << "no pilot in the battle report";
    return line;
}

}  // namespace

TEST(PilotStick, TheHeldStickWalksThePilotsRobotAsFarAsItAsksThroughAReload) {
    // The enemy's bots may down the pilot on its walk, which stops it short of the distance
    // the stick asks: such a battle measures nothing and the walk is played again. Since the
    // robots start facing the field the walk ends in the middle, where the pilot often goes
    // down after it (it stands there to the battle's end): a down after the whole walk leaves
    // the walk measured.
    const double least = 0.8 * kWalkPerTick * 2 * kHeldFrames;
    auto measured = [&](const std::string& l) { return number_of(l, "downs") == 0.0 || number_of(l, "distance") >= least; };
    std::string line;
    for (int battle = 0; battle < 3; ++battle) {
        line = held_stick_battle();
        if (line.empty()) return;
        if (measured(line)) break;
        std::printf("the pilot went down on the way, another battle: %s\n", line.c_str());
    }
    ASSERT_TRUE(measured(line)) << "the pilot went down on the way in three battles: " << line;
    // Only the stick moved the pilot: it walked the hold's frames at two or three ticks each,
    // firing on the way (a reload included: 60 shots are more than a magazine).
    const double walked = number_of(line, "distance");
    EXPECT_GE(number_of(line, "shots"), 40.0) << line;
    EXPECT_GE(walked, least) << line;
    EXPECT_LE(walked, 1.1 * kWalkPerTick * 3 * kHeldFrames) << line;
    std::printf("pilot: %s\n", line.c_str());
}

// A dash and a turn on the spot as the program draws them, a frame every four (two ticks a
// frame: eight ticks apart), kept with QVD_E2E_CAPTURES=DIR to look at: the robot turns a
// quarter away from its core's line, walks, dashes, walks on and stops, then turns on the
// spot. The poses' continuity is measured on the bones themselves
// (PlayerRobot.ADashAndATurnMoveEveryBoneWithoutAJump); here every frame asked for is drawn
// and the follow camera goes with the robot: the field slides past through the dash and pans
// through the turn. Before, the player record's aim angles, which the camera turns by, were
// never written: the view kept its first direction while the robot turned in it (under 5 %
// of the field changed between two frames of the turn, against 40 % and more now).
TEST(PilotStick, ADashAndATurnAreDrawnFrameByFrame) {
    Program p;
    store_battle_time(p.storage_root(), 90);
    if (HasFatalFailure()) return;
    ScriptCaptures shots(p, "motion");
    constexpr int kDashShots = 10, kTurnShots = 18;
    std::string battle = "1640 grip 1 0\n1656 grip 0 0\n1660 move 0 1\n1690 dash tap\n1720 move 0 0\n"
                         "1740 grip 0.6 0\n1800 grip 0 0\n";
    battle += shots.lines(1686, 4, kDashShots);  // 1686..1722: the dash and the walk on
    battle += shots.lines(1736, 4, kTurnShots);  // 1736..1804: the turn, 1740..1800
    battle += "1900 wait-mode result 600\n";
    ASSERT_TRUE(p.start({}, {{"QVD_TEST_UNPACED", "1"}, {"QVD_MAX_FRAMES", "40000"},
                             p.input_script(credit_to_the_battle() + in_frame_order(battle))}));
    std::vector<Picture> frames;
    for (Picture pic; shots.next(&pic);) {
        if (const char* dir = std::getenv("QVD_E2E_CAPTURES"))
            picture_write_ppm(std::string(dir) + "/motion" + std::to_string(frames.size()) + ".ppm", pic);
        frames.push_back(pic);
        if (int(frames.size()) == shots.planned()) break;
    }
    p.signal(SIGTERM);
    ProgramRun r = p.wait(60000);
    ASSERT_EQ(int(frames.size()), shots.planned()) << r.log.substr(r.log.size() > 4000 ? r.log.size() - 4000 : 0);
    // The share of the field (above the hint window and the cockpit's panels) that changed
    // from one frame to the next.
    auto changed = [](const Picture& a, const Picture& b) {
        long differ = 0, all = 0;
        for (int y = 40; y < 360 && y < a.h && y < b.h; y += 4)
            for (int x = 0; x < a.w && x < b.w; x += 4) {
                const unsigned char *pa = a.at(x, y), *pb = b.at(x, y);
                differ += std::abs(pa[0] - pb[0]) + std::abs(pa[1] - pb[1]) + std::abs(pa[2] - pb[2]) > 30;
                ++all;
            }
        return all ? double(differ) / double(all) : 0.0;
    };
    int dashing = 0, turning = 0;
    for (int k = 1; k < kDashShots; ++k) dashing += changed(frames[size_t(k - 1)], frames[size_t(k)]) > 0.1;
    // The turn's pairs: from the frame at 1740 to the one at 1800.
    const int turn0 = kDashShots + 1, turn_pairs = 15;
    for (int k = turn0 + 1; k <= turn0 + turn_pairs; ++k) turning += changed(frames[size_t(k - 1)], frames[size_t(k)]) > 0.2;
    EXPECT_GE(dashing, kDashShots - 3) << "the field did not slide past through the dash";
    EXPECT_GE(turning, turn_pairs - 3) << "the view did not pan with the robot's turn";
}
