// The names over the other robots in a real battle: the test battle switch's team battle on
// the demo stage, captured from its script's frames once the bots have come in. Every other
// robot's marker carries its pilot's name (the bots are "BOT01".."BOT24") in its team's
// colour (the pilot's side light blue, the other side red), legible over the field above
// the robot's bars.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "e2e/program.h"
#include "e2e/solo_credit.h"
#include "support/legibility.h"

namespace {

// The name colours at full opacity: own team, other team.
constexpr uint32_t kNameColours[2] = {0xFF00DDFFu, 0xFFFF0000u};

bool near_rgb(const unsigned char* p, uint32_t c, int tol) {
    return std::abs(int(p[0]) - int(c >> 16 & 0xFF)) <= tol && std::abs(int(p[1]) - int(c >> 8 & 0xFF)) <= tol &&
           std::abs(int(p[2]) - int(c & 0xFF)) <= tol;
}

struct NameSeen {
    std::string name;
    int colour = -1;
    int x = 0, y = 0;
    float correlation = 0.0f;
};

// The bot names legible in the picture: seeds are pixels of a name colour, each looked at
// once in a box round it wide enough for a whole name either side.
std::vector<NameSeen> names_in(const Picture& pic, Legibility* best) {
    std::vector<NameSeen> seen;
    std::vector<std::pair<int, int>> tried;
    for (int y = 8; y < pic.h - 8; ++y)
        for (int x = 0; x < pic.w; ++x)
            for (int c = 0; c < 2; ++c) {
                if (!near_rgb(pic.at(x, y), kNameColours[c], 8)) continue;
                bool near_tried = false;
                for (const auto& t : tried) near_tried |= std::abs(t.first - x) < 70 && std::abs(t.second - y) < 14;
                if (near_tried || tried.size() >= 40) continue;
                tried.push_back({x, y});
                const TextRegion box{x - 70, y - 14, 140, 28};
                // The name that reads best, and only when no other name reads nearly as
                // well: at 10 pixels, half hidden behind a marker, "BOT12" passes for "BOT14".
                NameSeen pick;
                float pick_correlation = 0.0f, runner_up = 0.0f;
                for (int n = 1; n <= 24; ++n) {
                    char name[16];
                    std::snprintf(name, sizeof name, "BOT%02d", n);
                    TextLook look{10, 12};
                    look.colour = kNameColours[c];
                    look.min_correlation = 0.8f;
                    const Legibility l = legibility_check(pic, box, name, look);
                    if (l.ok && l.line_correlation > pick_correlation) {
                        runner_up = pick_correlation;
                        pick = {name, c, l.x, l.y, l.line_correlation};
                        pick_correlation = l.line_correlation;
                    } else if (l.ok) {
                        runner_up = std::max(runner_up, l.line_correlation);
                    }
                    if (l.line_correlation > best->line_correlation) *best = l;
                }
                if (pick_correlation > 0.0f && pick_correlation - runner_up >= 0.03f) seen.push_back(pick);
            }
    return seen;
}

}  // namespace

TEST(HudNames, OtherRobotsCarryTheirPilotsNamesInTheirTeamsColour) {
    // Reading 10-pixel names over a live battle misreads a half-hidden one now and then (a
    // BOT09 behind a vehicle passes for BOT10), so this runs with the long runs, not in every
    // test command.
    if (!std::getenv("QVD_SOAK")) GTEST_SKIP() << "long run: set QVD_SOAK=1 (ctest -L soak)";
    Program p;
    store_battle_time(p.storage_root(), 90);
    // The bots come in one after another over the first seconds; the captures follow from
    // then, half a second apart in the program's frames for up to two minutes (unpaced: the
    // same moments anywhere; the battle's end stops them sooner), until names of both teams
    // have been read. The follow camera looks where the test pilot's bot looks, at times at a
    // wall or the sky for a while.
    ScriptCaptures shots(p, "names");
    const std::string script = "0 wait-mode game-loop 600\n" + shots.lines(1500, 30, 240);
    ASSERT_TRUE(p.start({"-log14"}, {{"QVD_TEST_BATTLE", "0"}, {"QVD_TEST_UNPACED", "1"}, p.input_script(script)}));
    ASSERT_TRUE(p.wait_for_log("change_mode(14 GAME_LOOP)", 600000)) << p.output();
    Picture pic;
    Legibility best;
    std::vector<NameSeen> all;
    bool teams[2] = {false, false};
    for (int k = 0; !(teams[0] && teams[1] && all.size() >= 3) && shots.next(&pic); ++k) {
        if (const char* dir = std::getenv("QVD_E2E_CAPTURES")) picture_write_ppm(std::string(dir) + "/names" + std::to_string(k) + ".ppm", pic);
        for (const NameSeen& n : names_in(pic, &best)) {
            teams[n.colour] = true;
            if (std::none_of(all.begin(), all.end(), [&](const NameSeen& o) { return o.name == n.name; })) all.push_back(n);
        }
    }
    p.signal(SIGTERM);
    ProgramRun r = p.wait(60000);
    EXPECT_FALSE(r.timed_out);
    for (const NameSeen& n : all) std::printf("%s at (%d, %d) in the %s colour (%.3f)\n", n.name.c_str(), n.x, n.y, n.colour ? "other team's" : "own team's", n.correlation);
    EXPECT_GE(all.size(), 3u) << "the best try: " << best.why << " (" << best.line_correlation << ")";
    // Each name in its robot's team's colour: the game server logs each bot's team as it
    // comes in ("BOTnn" is place nn - 1); the pilot's side is the one with a bot fewer. Which
    // robots come into view depends on the run (on a busy machine the bots come in at other
    // frames), so either side's names count when they are read.
    const std::string& out = r.log;
    const std::regex bot_line("gamesrv: bot in place (\\d+) \\(team ([01])\\)");
    int team_of[24], bots[2] = {0, 0};
    std::fill(std::begin(team_of), std::end(team_of), -1);
    for (auto it = std::sregex_iterator(out.begin(), out.end(), bot_line); it != std::sregex_iterator(); ++it) {
        const int place = std::stoi((*it)[1].str()), team = std::stoi((*it)[2].str());
        if (place >= 0 && place < 24 && team_of[place] == -1) {
            team_of[place] = team;
            ++bots[team];
        }
    }
    ASSERT_EQ(bots[0] + bots[1], 23) << "every bot's team logged";
    const int pilot_team = bots[0] < bots[1] ? 0 : 1;
    for (const NameSeen& n : all) {
        const int place = std::stoi(n.name.substr(3)) - 1;
        ASSERT_TRUE(place >= 0 && place < 24 && team_of[place] != -1) << n.name;
        EXPECT_EQ(n.colour, team_of[place] == pilot_team ? 0 : 1) << n.name << " of team " << team_of[place];
    }
    for (int c = 0; c < 2; ++c)
        if (!teams[c]) std::printf("no robot of the %s team came near enough for its name\n", c ? "other" : "own");
}
