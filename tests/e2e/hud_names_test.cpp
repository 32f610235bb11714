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

// The colour a read line is drawn in, from its glyphs' own pixels (the reading itself goes by
// the ink's distance from the background, whatever its hue, and a seed's box may hold the
// other team's label beside it): the name colour most of them are near, -1 when neither is.
int colour_of(const Picture& pic, const Legibility& l) {
    int near[2] = {0, 0};
    for (const GlyphMatch& g : l.glyphs)
        for (int y = g.y; y < g.y + g.h; ++y)
            for (int x = g.x; x < g.x + g.w; ++x) {
                if (x < 0 || y < 0 || x >= pic.w || y >= pic.h) continue;
                for (int c = 0; c < 2; ++c) near[c] += near_rgb(pic.at(x, y), kNameColours[c], 48);
            }
    for (int c = 0; c < 2; ++c)
        if (near[c] >= 12 && near[c] >= 4 * near[1 - c]) return c;
    return -1;
}

// The bot names legible in the picture. Seeds are pixels of a name colour, each looked at
// in a box round it wide enough for a whole name either side; every name that reads there
// is kept with the place its line starts. Names side by side are separate labels, but two
// names read at one place are one label: it counts only when one of them reads clearly
// better (at 10 pixels, half hidden behind a marker, "BOT12" passes for "BOT14").
std::vector<NameSeen> names_in(const Picture& pic, Legibility* best) {
    std::vector<NameSeen> reads;
    std::vector<std::pair<int, int>> tried;
    for (int y = 8; y < pic.h - 8; ++y)
        for (int x = 0; x < pic.w; ++x)
            for (int c = 0; c < 2; ++c) {
                if (!near_rgb(pic.at(x, y), kNameColours[c], 8)) continue;
                bool near_tried = false;
                for (const auto& t : tried) near_tried |= std::abs(t.first - x) < 24 && std::abs(t.second - y) < 8;
                if (near_tried || tried.size() >= 80) continue;
                tried.push_back({x, y});
                const TextRegion box{x - 70, y - 14, 140, 28};
                for (int n = 1; n <= 24; ++n) {
                    char name[16];
                    std::snprintf(name, sizeof name, "BOT%02d", n);
                    TextLook look{10, 12};
                    look.colour = kNameColours[c];
                    look.min_correlation = 0.8f;
                    const Legibility l = legibility_check(pic, box, name, look);
                    if (l.line_correlation > best->line_correlation) *best = l;
                    if (!l.ok) continue;
                    const int colour = colour_of(pic, l);
                    if (colour == -1) continue;
                    const bool again = std::any_of(reads.begin(), reads.end(), [&](const NameSeen& r) {
                        return r.name == name && r.colour == colour && r.x == l.x && r.y == l.y;
                    });
                    if (!again) reads.push_back({name, colour, l.x, l.y, l.line_correlation});
                }
            }
    std::vector<NameSeen> seen;
    for (const NameSeen& r : reads) {
        const bool rivalled = std::any_of(reads.begin(), reads.end(), [&](const NameSeen& o) {
            return o.name != r.name && std::abs(o.x - r.x) <= 12 && std::abs(o.y - r.y) <= 4 &&
                   o.correlation > r.correlation - 0.03f;
        });
        const bool known = std::any_of(seen.begin(), seen.end(), [&](const NameSeen& o) { return o.name == r.name && o.colour == r.colour; });
        if (!rivalled && !known) seen.push_back(r);
    }
    return seen;
}

// A name's reads over the captures, per colour: a name counts once it has read in one colour
// in two captures, so that a misread of one picture never stands alone.
struct NameTally {
    std::string name;
    int reads[2] = {0, 0};
    NameSeen first;
    int colour() const { return reads[0] >= 2 ? 0 : reads[1] >= 2 ? 1 : -1; }
};

}  // namespace

TEST(HudNames, OtherRobotsCarryTheirPilotsNamesInTheirTeamsColour) {
    Program p;
    store_battle_time(p.storage_root(), 180);
    // The bots come in one after another over the first seconds; the captures follow from
    // then, a third of a second apart in the program's frames for up to two and a half minutes
    // (unpaced: the same moments anywhere; the battle's end stops them sooner), until three
    // names have each read in two pictures. The follow camera looks where the test pilot's
    // bot looks, at times at a wall or the sky for a while (the three minutes' battle leaves
    // time after a point held facing a wall).
    ScriptCaptures shots(p, "names");
    const std::string script = "0 wait-mode game-loop 600\n" + shots.lines(1500, 20, 450);
    ASSERT_TRUE(p.start({"-log14"}, {{"QVD_TEST_BATTLE", "0"}, {"QVD_TEST_UNPACED", "1"}, p.input_script(script)}));
    ASSERT_TRUE(p.wait_for_log("change_mode(14 GAME_LOOP)", 600000)) << p.output();
    Picture pic;
    Legibility best;
    std::vector<NameTally> tally;
    auto counted = [&] { return std::count_if(tally.begin(), tally.end(), [](const NameTally& t) { return t.colour() != -1; }); };
    for (int k = 0; counted() < 3 && shots.next(&pic); ++k) {
        if (const char* dir = std::getenv("QVD_E2E_CAPTURES")) picture_write_ppm(std::string(dir) + "/names" + std::to_string(k) + ".ppm", pic);
        for (const NameSeen& n : names_in(pic, &best)) {
            auto t = std::find_if(tally.begin(), tally.end(), [&](const NameTally& o) { return o.name == n.name; });
            if (t == tally.end()) {
                tally.push_back({n.name, {0, 0}, n});
                t = tally.end() - 1;
            }
            ++t->reads[n.colour];
        }
    }
    p.signal(SIGTERM);
    ProgramRun r = p.wait(60000);
    EXPECT_FALSE(r.timed_out);
    for (const NameTally& t : tally)
        std::printf("%s first at (%d, %d) (%.3f): read %d times in the own team's colour, %d in the other's\n", t.name.c_str(), t.first.x,
                    t.first.y, t.first.correlation, t.reads[0], t.reads[1]);
    EXPECT_GE(counted(), 3) << "the best try: " << best.why << " (" << best.line_correlation << ")";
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
    bool teams[2] = {false, false};
    for (const NameTally& t : tally) {
        if (t.colour() == -1) continue;
        const int place = std::stoi(t.name.substr(3)) - 1;
        ASSERT_TRUE(place >= 0 && place < 24 && team_of[place] != -1) << t.name;
        const int want = team_of[place] == pilot_team ? 0 : 1;
        EXPECT_EQ(t.colour(), want) << t.name << " of team " << team_of[place];
        EXPECT_LT(t.reads[1 - want], 2) << t.name << " read again and again in the wrong team's colour";
        teams[want] = true;
    }
    for (int c = 0; c < 2; ++c)
        if (!teams[c]) std::printf("no robot of the %s team came near enough for its name\n", c ? "other" : "own");
}
