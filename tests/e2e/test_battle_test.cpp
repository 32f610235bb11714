// The test battle switch (QVD_TEST_BATTLE): the running program goes from its start-up
// straight into a local battle of 24 places on the demo stage, this cabinet's pilot driven
// by a bot record, and the run ends after the battle's clock with exit 0.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "e2e/program.h"
#include "e2e/solo_credit.h"
#include "hud/battle_art.h"
#include "hud/feed_art.h"
#include "hud/map_art.h"
#include "hud/map_hud.h"
#include "hud/overlay_art.h"
#include "hud/overlay_labels.h"
#include "hud/tgif_art.h"
#include "screens/gameseq/end_play_art.h"
#include "screens/gameseq/gameseq_art.h"
#include "support/legibility.h"
#include "ui2d/text_art.h"

namespace {

// The battle's clock: long enough for the game server to bring in its 23 bots one after
// another, short for the suite.
constexpr int kBattleSeconds = 90;

// The battle HUD's layouts: the feed with the pilots' rows, the end messages, the cockpit's
// plate, prompts, panels, markers, buttons, defeat window, labels and the hint's window.
const char* const kHudLayouts[] = {"00020002", "00020003", "00020005", "00020006", "00020008", "00020009",
                                   "0002001B", "0002002A", "00020032", "00020035", "0002003D", "00020066"};

// Near a colour of the art (filtering and blending leave a few steps).
bool near_colour(const Picture& pic, float x, float y, uint32_t argb) {
    const unsigned char* p = pic.at(int(x), int(y));
    const int r = int(argb >> 16 & 0xFF), g = int(argb >> 8 & 0xFF), b = int(argb & 0xFF);
    return std::abs(p[0] - r) <= 12 && std::abs(p[1] - g) <= 12 && std::abs(p[2] - b) <= 12;
}
std::string colour_at(const Picture& pic, float x, float y) {
    const unsigned char* p = pic.at(int(x), int(y));
    char text[32];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", p[0], p[1], p[2]);
    return text;
}

// The first line naming a HUD layout's missing composition, or "".
std::string hud_composition_missing(const std::string& log) {
    for (const char* layout : kHudLayouts) {
        const size_t at = log.find(std::string("aet : layout ") + layout + " has no composition");
        if (at != std::string::npos) return log.substr(at, log.find('\n', at) - at);
    }
    return "";
}

// The battle clock's remaining seconds, read as printed digits ("%03d") in the centre box of
// the gauge panel: the second shown, or -1 (the closest try kept in *best). A frame caught
// while the digits change or a notice passes over the box may not read, nor one before the
// battle's start, while the count to the start prints over the box's left.
int clock_second(const Picture& pic, Legibility* best) {
    const TextRegion box{int(kBattleArtClockX) - 4, int(kBattleArtClockY) - 2, 3 * kBattleArtDigitCell, kBattleArtDigitCell + 4};
    const TextLook look{TEXT_ART_LABEL_FONT, float(kBattleArtDigitCell)};
    for (int s = kBattleSeconds; s >= 0; --s) {
        char text[12];
        std::snprintf(text, sizeof text, "%03d", s);
        const Legibility l = legibility_check(pic, box, text, look);
        if (l.ok) return s;
        if (l.line_correlation > best->line_correlation) *best = l;
    }
    return -1;
}

}  // namespace

TEST(TestBattle, ControlPointBattleOf24RunsToItsClockAndTheProgramEnds) {
    Program p;
    store_battle_time(p.storage_root(), kBattleSeconds);
    // Unpaced: the battle's clock follows the frames, as many as a paced run's, without the waits.
    ASSERT_TRUE(p.start({"-log14"}, {{"QVD_TEST_BATTLE", "2"}, {"QVD_TEST_UNPACED", "1"}}));
    ProgramRun r = p.wait(600000);
    ASSERT_FALSE(r.timed_out) << r.log;
    EXPECT_EQ(r.exit_code, 0) << r.log;
    EXPECT_TRUE(in_order(r.log, {"test battle: kind 2, 24 places (23 bots)", "change_mode(10 LOBBY)",
                                 "change_mode(14 GAME_LOOP)", "gamesrv: mode 4 (battle) ends with 1 pilots, 23 bots",
                                 "test battle: over (result factor 1", "qvd: test battles done"}))
        << r.log;
    // Every place's robot took part on this cabinet: the pilot and the 23 bots it runs.
    const size_t over = r.log.find("test battle: over");
    ASSERT_NE(over, std::string::npos);
    EXPECT_NE(r.log.find(", 24 robots took part", over), std::string::npos) << r.log.substr(over, 200);
    // The pilot chose no sortie point: the bot that drives it chose the spawn spot.
    EXPECT_EQ(r.log.find("sortie: screen open"), std::string::npos);
    // A layout that cannot be set up is named once, not once a frame; the HUD's own layouts
    // are all in the demo art, so none of them is named at all.
    std::vector<std::string> named;
    const std::string fault = "aet : layout ";
    for (size_t at = r.log.find(fault); at != std::string::npos; at = r.log.find(fault, at + 1))
        if (r.log.compare(at + fault.size() + 9, 19, "could not be set up") == 0) {
            named.push_back(r.log.substr(at + fault.size(), 8));
            EXPECT_NE(named.back().compare(0, 4, "0002"), 0) << r.log.substr(at, r.log.find('\n', at) - at);
        }
    std::sort(named.begin(), named.end());
    const auto twice = std::adjacent_find(named.begin(), named.end());
    EXPECT_EQ(twice, named.end()) << "layout " << *twice << " named more than once";
    // Nor does the HUD ask for a composition its art lacks, from the battle's start to its end message.
    EXPECT_EQ(hud_composition_missing(r.log), "");
    // The demo set holds every file and cue the battle asks for: music, voices, the common
    // scene objects, the sound effects.
    std::istringstream lines(r.log);
    for (std::string line; std::getline(lines, line);) {
        const bool missing_file = line.find("rom/") != std::string::npos && line.find("cannot open") != std::string::npos;
        EXPECT_FALSE(missing_file || line.find("refused (no such cue") != std::string::npos) << line;
    }
}

// At the default log level the program writes what a person reads: the modes, the battle's
// outcome, each fault once. A battle of `seconds` writes fewer than 500 lines for ten
// minutes' worth (the start-up's lines included), whatever it runs into each frame.
namespace {
void expect_a_quiet_log(int seconds) {
    Program p;
    store_battle_time(p.storage_root(), seconds);
    ASSERT_TRUE(p.start({}, {{"QVD_TEST_BATTLE", "2"}, {"QVD_TEST_UNPACED", "1"}}));
    ProgramRun r = p.wait(seconds * 1000 * 6 + 600000);
    ASSERT_FALSE(r.timed_out) << r.log.substr(r.log.size() > 4000 ? r.log.size() - 4000 : 0);
    EXPECT_EQ(r.exit_code, 0) << r.log;
    EXPECT_TRUE(in_order(r.log, {"system mode 8 (game)", "test battle: kind 2, 24 places (23 bots), " +
                                                              std::to_string(seconds) + " s",
                                 "test battle: over (result factor 1", "qvd: test battles done"}))
        << r.log;
    const size_t lines = size_t(std::count(r.log.begin(), r.log.end(), '\n'));
    EXPECT_LT(lines, size_t(500 * seconds / 600)) << r.log;
    std::printf("a %d-s test battle wrote %zu lines at the default level\n", seconds, lines);
    // The battle's screens had all their art (the information panel's happenings too).
    for (const std::string& line : missing_art_lines(r.log)) ADD_FAILURE() << line;
    // Neither the libraries' own notes nor a line a frame.
    EXPECT_EQ(r.log.find("ALSA lib"), std::string::npos) << r.log;
    EXPECT_EQ(r.log.find("Estimating duration"), std::string::npos) << r.log;
    std::istringstream in(r.log);
    std::vector<std::string> seen;
    for (std::string line; std::getline(in, line);) {
        const size_t stamp = line.rfind("] ", 40);  // "@4[date time] " is not the line's own
        seen.push_back(line.substr(line[0] == '@' && stamp != std::string::npos ? stamp + 2 : 0));
    }
    std::sort(seen.begin(), seen.end());
    size_t most = 0;
    std::string repeated;
    for (size_t i = 0; i < seen.size();) {
        size_t j = i;
        while (j < seen.size() && seen[j] == seen[i]) ++j;
        if (j - i > most) most = j - i, repeated = seen[i];
        i = j;
    }
    EXPECT_LE(most, 3u) << "written " << most << " times: " << repeated;
}
}  // namespace

TEST(TestBattle, AtTheDefaultLevelABattleWritesAFewLinesForItsLength) { expect_a_quiet_log(kBattleSeconds); }

// The same for the ten minutes of a full battle (a long run: ctest -L soak).
TEST(TestBattle, SoakAtTheDefaultLevelATenMinuteBattleWritesFewerThan500Lines) {
    if (!std::getenv("QVD_SOAK")) GTEST_SKIP() << "long run: set QVD_SOAK=1 (ctest -L soak)";
    expect_a_quiet_log(600);
}

TEST(TestBattle, ABadValueIsRefusedAndTheCabinetStartsAsUsual) {
    Program p;
    ASSERT_TRUE(p.start({}, {{"QVD_TEST_BATTLE", "9"}, {"QVD_TEST_SEED", "12x"}, {"QVD_MAX_FRAMES", "600"}}));
    ProgramRun r = p.wait(180000);
    ASSERT_FALSE(r.timed_out) << r.log;
    EXPECT_EQ(r.exit_code, 0) << r.log;
    EXPECT_NE(r.log.find("QVD_TEST_BATTLE \"9\" refused"), std::string::npos) << r.log;
    EXPECT_NE(r.log.find("QVD_TEST_SEED \"12x\" refused"), std::string::npos) << r.log;
    EXPECT_EQ(r.log.find("test battle: kind"), std::string::npos) << r.log;
}

// Before the battle's start the test battle's pilot stands at its spawn spot and waits for
// it: the HUD's count of the seconds to the start and its label left of it read at their
// places, under the gauge panel's team bars; the pilot's name and the hint window read
// whole beside the large map of the wait.
TEST(TestBattle, ThePilotWaitingForTheStartSeesTheCountdown) {
    Program p;
    store_battle_time(p.storage_root(), kBattleSeconds);
    // Unpaced, the battle's clock and its count follow the frames: the script captures four
    // frames a second of them from the game loop's start, the same moments on a loaded machine.
    ScriptCaptures shots(p, "countdown");
    const std::string script = "0 wait-mode game-loop 600\n" + shots.lines(15, 15, 240);
    ASSERT_TRUE(p.start({"-log14"}, {{"QVD_TEST_BATTLE", "0"}, {"QVD_TEST_UNPACED", "1"}, p.input_script(script)}));
    ASSERT_TRUE(p.wait_for_log("change_mode(14 GAME_LOOP)", 600000)) << p.output();
    // A machine slow enough to spend the whole start interval loading has no count to show.
    ASSERT_TRUE(p.wait_for_log("hud: the battle starts in ", 60000)) << p.output();
    const std::string out = p.output();
    const int left = std::atoi(out.c_str() + out.find("hud: the battle starts in ") + std::strlen("hud: the battle starts in "));
    if (left < 3) GTEST_SKIP() << "the loading left " << left << " s of the count";
    // White with a one-pixel black edge, over whatever the field shows there.
    TextLook kEdged18{10, 18}, kEdged24{10, 24};
    kEdged18.edge = kEdged24.edge = 1;
    int seconds = -1;
    bool label = false, name = false, hint = false, hint_whole = false, corner = false;
    std::string corner_colour;  // what shows at the plate's top-right corner
    std::string hint_end;  // the colour found where the window's plate should show
    Legibility best, best_label, best_name;
    // (The first frames may show the field before the pilot stands at its spot.)
    Picture pic;
    for (int attempt = 0; (seconds < 0 || !label || !hint_whole || !corner) && shots.next(&pic); ++attempt) {
        // Only the frames after the count was first logged (it counts down from there).
        const std::string now = p.output();
        if (now.find(shots.last_line()) < now.find("hud: the battle starts in ")) continue;
        if (const char* dir = std::getenv("QVD_E2E_CAPTURES")) picture_write_ppm(std::string(dir) + "/countdown" + std::to_string(attempt) + ".ppm", pic);
        // The last second before the start reads 0; a slow machine's loading can eat most of
        // the start interval, so that may be all it shows. The number is centred on x 590,
        // between the label's last character and 秒: two digits before one, so that the "0"
        // of a "10" never passes for the count.
        for (int s = 60; s >= 0 && seconds < 0; --s) {
            const Legibility l = legibility_check(pic, {569, 30, 42, 32}, std::to_string(s).c_str(), kEdged24);
            if (l.ok) seconds = s;
            else if (l.line_correlation > best.line_correlation) best = l;
        }
        // "The start in ... seconds", printed at (418, 38) at 18.
        const Legibility l = legibility_check(pic, {414, 34, 156, 28}, "作戦開始まであと", kEdged18);
        if (l.ok) label = true;
        else if (l.line_correlation > best_label.line_correlation) best_label = l;
        // The pilot's name on its plate, whole under the large map the pilot waits beside.
        const Legibility n = legibility_check(pic, {int(kCockpitArtNameX) - 4, int(kCockpitArtNameY) - 4, int(kCockpitArtNameW) + 8, 28},
                                              "PILOT", {TEXT_ART_LABEL_FONT, kCockpitArtNamePx});
        if (n.ok) name = true;
        else if (n.line_correlation > best_name.line_correlation) best_name = n;
        // The plate's top-right corner shows the plate, not the large map of the wait over it.
        const float cx = kCockpitArtPlateX + kCockpitArtPlateW - 6, cy = kCockpitArtPlateY + 3;
        if (near_colour(pic, cx, cy, TGIF_ART_COCKPIT)) corner = true;
        else corner_colour = colour_at(pic, cx, cy);
        // The hint's information window opens at the start too: whole left of the large map,
        // its title on the band and the window's right end showing its plate, and the plate's
        // band under the map's foot.
        if (text_legible(pic, {int(kInfoArtWindowX), int(kInfoArtWindowY), int(kInfoArtWindowW), 30}, "調べられる物",
                         {TEXT_ART_LABEL_FONT, 20})) {
            hint = true;
            const float rx = kInfoArtWindowX + kInfoArtWindowW - 6, ry = kInfoArtWindowY + kInfoArtWindowH - 8;
            if (near_colour(pic, rx, ry, TGIF_ART_BASE)) hint_whole = true;
            else hint_end = colour_at(pic, rx, ry);
        }
    }
    EXPECT_TRUE(hint) << "the hint window's title";
    EXPECT_TRUE(hint_whole) << "the hint window's right end: " << hint_end;
    EXPECT_GE(seconds, 0) << "no second to the start legible: " << best.why << " (" << best.line_correlation << ")";
    EXPECT_LE(seconds, left) << "the count shows more than the seconds the loading left";
    EXPECT_TRUE(label) << "the countdown's label is not legible: " << best_label.why << " (" << best_label.line_correlation << ")";
    EXPECT_TRUE(name) << "the pilot's name is not legible: " << best_name.why << " (" << best_name.line_correlation << ")";
    EXPECT_TRUE(corner) << "the plate's top-right corner: " << corner_colour;
    p.signal(SIGTERM);
    ProgramRun r = p.wait(60000);
    EXPECT_FALSE(r.timed_out);
}

namespace {

// The touch panel's tab words as the demo art places them (closed tabs: "btn_<tab>_n").
std::vector<TextArtPlaced> tab_labels() {
    std::vector<AetWScene> scenes = feed_art_layout_bank({});
    std::vector<TextArtPlaced> out;
    for (const TextArtPlaced& p : overlay_art_label_buttons(scenes))
        if (p.label.sprite.rfind("hud_lbl_tab_", 0) == 0 && p.label.sprite.size() > 2 &&
            p.label.sprite.compare(p.label.sprite.size() - 2, 2, "_n") == 0)
            out.push_back(p);
    return out;
}

// A placed word of the common layout bank's art by its sprite: the map's scene and the
// end-play overlay's with their neighbours.
TextArtPlaced placed_word(const char* sprite) {
    std::vector<AetWScene> scenes = end_play_art_layout_bank(map_art_layout_bank({}));
    for (const TextArtPlaced& p : overlay_art_label_buttons(scenes))
        if (p.label.sprite == sprite) return p;
    ADD_FAILURE() << "no word " << sprite;
    return {};
}


// The stars in the weapon panel's star row: separate runs of the star colour along the row
// of the band where most of it lies (through the stars' side points, one run a star).
int star_count(const Picture& pic) {
    int most = 0, stars = 0;
    for (int y = int(kWeaponArtStarsY) - 4; y < int(kWeaponArtStarsY) + 20; ++y) {
        int runs = 0, lit_count = 0;
        bool in = false;
        for (int x = int(kWeaponArtStarsX) - 4; x < int(kWeaponArtStarsX) + 200; ++x) {
            const bool lit = near_colour(pic, float(x), float(y), TGIF_ART_STAR);
            runs += lit && !in;
            lit_count += lit;
            in = lit;
        }
        if (lit_count > most) most = lit_count, stars = runs;
    }
    return stars;
}

// The pilot a pilot row (team information or wave ranking) names legibly, among the test
// battle's pilots, or "" when none reads.
std::string row_name(const Picture& pic, int row) {
    const float t = kFeedArtRowY + kFeedArtRowPitch * float(row);
    const TextRegion box{int(kFeedArtRowX + kFeedArtRowNameDX) - 4, int(t + kFeedArtRowNameDY) - 3, 130, 22};
    std::vector<std::string> names{"PILOT"};
    for (int b = 1; b <= 23; ++b) names.push_back((b < 10 ? "BOT0" : "BOT") + std::to_string(b));
    for (const std::string& n : names)
        if (text_legible(pic, box, n.c_str(), {TEXT_ART_LABEL_FONT, 13})) return n;
    return "";
}

// The NP count a pilot row shows, read inside the row's plate right of the name (its
// digits; the pad glyphs before them are not read), or -1 when none reads. Longer counts
// first, so that the last digit of a "10" never passes for the count.
int row_np(const Picture& pic, int row) {
    const float t = kFeedArtRowY + kFeedArtRowPitch * float(row);
    const TextRegion box{int(kFeedArtRowX + kFeedArtRowW) - 100, int(t), 100, int(kFeedArtRowH) - 12};
    for (int np = 999; np >= 0; --np)
        if (text_legible(pic, box, std::to_string(np).c_str(), {TEXT_ART_LABEL_FONT, float(kBattleArtDigitCell)})) return np;
    return -1;
}

// The figure a pilot row's icon (the rank's or the member number's, at the plate's lower
// right) shows legibly, 1..10, or 0 when none reads.
int row_icon_figure(const Picture& pic, int row) {
    const TextRegion box{int(kFeedArtRowX + kFeedArtRowW) - 22, int(kFeedArtRowY + kFeedArtRowPitch * float(row) + kFeedArtRowH) - 20, 22, 22};
    for (int n = 10; n >= 1; --n)
        if (text_legible(pic, box, std::to_string(n).c_str(), {TEXT_ART_LABEL_FONT, float(FEED_ART_ICON_FIGURE), 1, 1, 0, 0.9f, 0xFF000000u}))
            return n;
    return 0;
}
// The icon's ground, left of its figure.
std::string row_icon_ground(const Picture& pic, int row) {
    return colour_at(pic, kFeedArtRowX + kFeedArtRowW - 18, kFeedArtRowY + kFeedArtRowPitch * float(row) + kFeedArtRowH - 9);
}
bool row_icon_ground_is(const Picture& pic, int row, uint32_t argb) {
    return near_colour(pic, kFeedArtRowX + kFeedArtRowW - 18, kFeedArtRowY + kFeedArtRowPitch * float(row) + kFeedArtRowH - 9, argb);
}

// The demo avatar's skin (its base tinted with the group's first colour) on its head, a
// little under the eyes: the canvas point (128, 120) of an avatar drawn `px` square with the
// canvas's top-left at (x, y).
constexpr uint32_t kDemoSkin = 0xFFE0B090u;
bool avatar_head_at(const Picture& pic, float x, float y, float px) {
    return near_colour(pic, x + 128 * px / 256, y + 120 * px / 256, kDemoSkin);
}
std::string avatar_head_colour(const Picture& pic, float x, float y, float px) {
    return colour_at(pic, x + 128 * px / 256, y + 120 * px / 256);
}

// The kill rate the free-for-all's window at the top shows (its digits after the ':'), or -1.
int kill_rate(const Picture& pic) {
    const TextRegion box{int(kGaugeArtEnemyX + kBattleArtRateDX) + 4, int(kGaugeArtBoxY) - 2, 110, int(kGaugeArtBoxH) + 4};
    for (int n = 999; n >= 0; --n)
        if (text_legible(pic, box, std::to_string(n).c_str(), {TEXT_ART_LABEL_FONT, float(kBattleArtDigitCell)})) return n;
    return -1;
}

// The figure the gauge strip shows in the `w` pixels from x (its digits' row; the pad before
// them is not read), or -1 when none reads. Longer figures first.
int strip_figure(const Picture& pic, float x, int w) {
    const TextRegion box{int(x) - 4, int(kBattleArtClockY) - 2, w, kBattleArtDigitCell + 4};
    for (int n = 999; n >= 0; --n)
        if (text_legible(pic, box, std::to_string(n).c_str(), {TEXT_ART_LABEL_FONT, float(kBattleArtDigitCell)})) return n;
    return -1;
}

// The free-for-all's place on the strip: its figure (1..10) legible in black on its disc, the
// disc in the place's colour and the ordinal suffix beside it; "" when all hold, else what
// failed.
std::string strip_place(const Picture& pic) {
    const TextRegion disc{int(kBattleArtPlaceX), int(kBattleArtClockY), kBattleArtDigitCell, kBattleArtDigitCell};
    int place = 0;
    for (int n = 10; n >= 1 && !place; --n)
        if (text_legible(pic, disc, std::to_string(n).c_str(),
                         {TEXT_ART_LABEL_FONT, float(kBattleArtPlaceFigure), 1, 1, 0, 0.9f, 0xFF000000u}))
            place = n;
    if (!place) return "no place's figure reads";
    const uint32_t ground = place == 1 ? BATTLE_ART_GOLD : place == 2 ? BATTLE_ART_SILVER : place == 3 ? BATTLE_ART_BRONZE : BATTLE_ART_PLACE;
    const float gx = kBattleArtPlaceX + kBattleArtDigitCell / 2, gy = kBattleArtClockY + 2;  // above the figure
    if (!near_colour(pic, gx, gy, ground)) return "place " + std::to_string(place) + "'s disc: " + colour_at(pic, gx, gy);
    const char* suffix = place == 1 ? "st" : place == 2 ? "nd" : place == 3 ? "rd" : "th";
    const TextRegion box{int(kBattleArtSuffixX) - 2, int(kBattleArtClockY) - 2, 30, kBattleArtDigitCell + 4};
    if (!text_legible(pic, box, suffix, {TEXT_ART_LABEL_FONT, float(kBattleArtSuffixPx)}))
        return "place " + std::to_string(place) + " without its suffix " + suffix;
    return "";
}

// The co-op strip's difficulty icon left of the own team's box: the level's word legible in
// black on its plate, the plate in that level's colour; "" when it holds, else what failed.
std::string strip_difficulty(const Picture& pic) {
    const TextRegion plate{int(kBattleArtDifficultyX), int(kGaugeArtBoxY), kBattleArtDifficultyW, kBattleArtDigitCell};
    const uint32_t grounds[4] = {BATTLE_ART_LEVEL0, BATTLE_ART_LEVEL1, BATTLE_ART_LEVEL2, BATTLE_ART_LEVEL3};
    for (int d = 0; d < 4; ++d)
        if (text_legible(pic, plate, kBattleArtDifficultyWords[d],
                         {TEXT_ART_LABEL_FONT, float(kBattleArtDifficultyPx), 1, 1, 0, 0.9f, 0xFF000000u})) {
            const float gx = kBattleArtDifficultyX + 2, gy = kGaugeArtBoxY + kBattleArtDigitCell / 2;  // the plate's left margin
            return near_colour(pic, gx, gy, grounds[d]) ? "" : std::string("the plate of ") + kBattleArtDifficultyWords[d] + ": " + colour_at(pic, gx, gy);
        }
    return "no difficulty's word reads";
}

// The rank icon on the pilot's plate (battle kinds 5 and 6): one of the class plates' colours
// inside its frame and the pilot's rank number (1..99) legible on it; "" when it holds, else
// what failed.
std::string plate_rank_icon(const Picture& pic) {
    const float x = kCockpitArtPlateX + 60, y = kCockpitArtPlateY + 6;
    bool plate = false;
    for (uint32_t c : kTgifArtRankColours) plate = plate || near_colour(pic, x + 4, y + 4, c);
    if (!plate) return "no class plate: " + colour_at(pic, x + 4, y + 4);
    const TextRegion box{int(x), int(y), TGIF_ART_RANK_PX, TGIF_ART_RANK_PX};
    for (int n = 99; n >= 1; --n)
        if (text_legible(pic, box, std::to_string(n).c_str(), {TEXT_ART_LABEL_FONT, float(TGIF_ART_RANK_FIGURE)})) return "";
    return "no rank number reads";
}

}  // namespace

// The battle HUD of the running program in each battle kind of the demo rules, a few seconds
// in: the touch panel's tabs read their words (the chat tab is greyed in kind 5), the pilot's
// plate stands at the bottom with the pilot's name legible in it and the armour bar full,
// the sight's aim mark is drawn on the screen's centre line, the weapon panel shows the
// weapon's name, stars and rounds, the magazine bar under the sight is full, the hint's
// information window reads and the warp button stands under the status icons with its word;
// in the team battle the clock's remaining seconds read in the centre box. QVD_E2E_CAPTURES keeps the pictures.
// One case per kind: each runs its own program for a minute or more, and apart they spread
// over the cores and stay far inside a test's time limit on a small machine.
class TestBattleKind : public ::testing::TestWithParam<const char*> {};

TEST_P(TestBattleKind, EachBattleKindShowsTheCockpitSightAndTabsAtTheirPlaces) {
    const std::vector<TextArtPlaced> tabs = tab_labels();
    ASSERT_EQ(tabs.size(), 3u);
    const TextArtPlaced end_play = placed_word("hud_lbl_end_play");
    const TextArtPlaced bands[2] = {placed_word("hud_lbl_map_obi_special"), placed_word("hud_lbl_map_obi_special_search")};
    {
        const char* kind = GetParam();
        Program p;
        store_battle_time(p.storage_root(), kBattleSeconds);
        // The cockpit plays in over its first seconds and the sortie wait these checks see ends
        // soon after: the script captures the battle's frames from the game loop's start,
        // half a second apart over the first 30 seconds, then a second apart, counted in the
        // program's frames (unpaced, the battle's clock follows them), so a loaded machine
        // sees the same moments of the battle.
        ScriptCaptures shots(p, "hud");
        std::string script = "0 wait-mode game-loop 600\n";
        script += shots.lines(30, 30, 60);
        script += shots.lines(1830, 60, 70);
        ASSERT_TRUE(p.start({"-log14"}, {{"QVD_TEST_BATTLE", kind}, {"QVD_TEST_UNPACED", "1"}, p.input_script(script)}));
        ASSERT_TRUE(p.wait_for_log("change_mode(14 GAME_LOOP)", 600000)) << p.output();
        // The first capture with the end-play button's plate, the magazine bar and the large
        // map's band drawn in full counts (the checks below still test every element of it).
        Picture pic;
        const float mag_y = kWeaponArtMagY + kWeaponArtMagH / 2;
        // In the team battle (kind 0) the clock's remaining seconds read in the gauge panel's
        // centre box too, in any capture of the battle (which second depends on none of the
        // checks here).
        const bool clock_box = std::string(kind) == "0";
        int clock = -1;
        Legibility clock_best;
        for (int attempt = 0; attempt < 60; ++attempt) {
            ASSERT_TRUE(shots.next(&pic)) << p.output();
            if (clock_box && clock < 0) clock = clock_second(pic, &clock_best);
            if (near_colour(pic, END_PLAY_ART_PX.x + 3, END_PLAY_ART_PX.y + 3, HUD_ART_NO) &&
                near_colour(pic, kWeaponArtMagX + kWeaponArtMagW - 3, mag_y, TGIF_ART_ARMOR) &&
                (std::string(kind) == "5" || label_legible(pic, bands[0]) || label_legible(pic, bands[1])))
                break;
        }
        if (const char* dir = std::getenv("QVD_E2E_CAPTURES"))
            picture_write_ppm(std::string(dir) + "/battle_kind" + kind + ".ppm", pic);
        for (const TextArtPlaced& t : tabs) {
            if (std::string(kind) == "5" && t.label.sprite == "hud_lbl_tab_chat_n") continue;
            EXPECT_TRUE(label_legible(pic, t)) << t.label.sprite;
        }
        EXPECT_TRUE(near_colour(pic, kCockpitArtPlateX + 30, kCockpitArtPlateY + kCockpitArtPlateH - 6, TGIF_ART_COCKPIT))
            << "the pilot's plate: " << colour_at(pic, kCockpitArtPlateX + 30, kCockpitArtPlateY + kCockpitArtPlateH - 6);
        const float bar_y = kCockpitArtArmorY + kCockpitArtArmorH / 2;
        for (float x : {kCockpitArtArmorX + 10, kCockpitArtArmorX + kCockpitArtArmorW - 10})
            EXPECT_TRUE(near_colour(pic, x, bar_y, TGIF_ART_ARMOR)) << "the armour bar at " << x << ": " << colour_at(pic, x, bar_y);
        EXPECT_TRUE(text_legible(pic, {int(kCockpitArtNameX) - 4, int(kCockpitArtNameY) - 4, int(kCockpitArtNameW) + 8, 28},
                                 "PILOT", {TEXT_ART_LABEL_FONT, kCockpitArtNamePx}));
        // In the battles of the Aether the plate shows the pilot's rank icon where the others
        // show the class.
        if (std::string(kind) == "5" || std::string(kind) == "6") {
            EXPECT_EQ(plate_rank_icon(pic), "");
        }
        // The free-for-all's kill rate window at the top right of the clock reads its figure.
        if (std::string(kind) == "5") {
            EXPECT_GE(kill_rate(pic), 0) << "the kill rate's figure";
            // The pilot's NP count at the strip's left end, left of the NP bar.
            EXPECT_GE(strip_figure(pic, kBattleArtNpX, int(kGaugeArtOwnX - kBattleArtNpX)), 0) << "the NP count";
            // Its overall place right of the momentum marks: the place's icon and its suffix.
            EXPECT_EQ(strip_place(pic), "");
        }
        // The co-op strip shows the battle's difficulty left of the own team's box.
        if (std::string(kind) == "3") {
            EXPECT_EQ(strip_difficulty(pic), "");
        }
        // Kind 6's team points at the strip's two ends.
        if (std::string(kind) == "6") {
            EXPECT_GE(strip_figure(pic, kBattleArtOwnPointsX, 80), 0) << "the own team's points";
            EXPECT_GE(strip_figure(pic, kBattleArtOtherPointsX - 3 * kBattleArtDigitCell, 4 * kBattleArtDigitCell + 4), 0)
                << "the other team's points";
            // The pilot's NP count right of the clock, and after the slash what one pilot may
            // carry (the kind's tables: 200).
            EXPECT_GE(strip_figure(pic, kBattleArtTeamNpX, 52), 0) << "the pilot's NP count";
            EXPECT_EQ(strip_figure(pic, kBattleArtTeamNpMaxX, 60), 200) << "the NP maximum";
        }
        // The pilot's avatar at the plate's top-left (the demo avatar: a face on its head).
        EXPECT_TRUE(avatar_head_at(pic, kCockpitArtPlateX + 6, kCockpitArtPlateY + 6, kCockpitArtAvatarPx))
            << "the pilot's avatar: " << avatar_head_colour(pic, kCockpitArtPlateX + 6, kCockpitArtPlateY + 6, kCockpitArtAvatarPx);
        // The sight's aim mark (our art's sight colour) stands on the screen's vertical centre
        // line, where the weapon display puts the sight.
        int aim_pixels = 0;
        for (int y = 0; y < pic.h; ++y) aim_pixels += near_colour(pic, float(pic.w / 2), float(y), TGIF_ART_SIGHT);
        EXPECT_GE(aim_pixels, 12) << "the sight's aim mark";
        // The weapon panel: the pilot's weapon (its family's icon in the demo data set, the
        // rifle, in place of its name) and its rounds in all.
        {
            int rifle = 0;
            for (int y = int(kWeaponArtNameY) - 4; y < int(kWeaponArtNameY) + 26; ++y)
                for (int x = int(kWeaponArtNameX) - 4; x < int(kWeaponArtNameX) + 196; ++x)
                    rifle += near_colour(pic, float(x), float(y), SORTIE_ART_GUN) ? 1 : 0;
            EXPECT_GE(rifle, SORTIE_ART_GUN_W * SORTIE_ART_GUN_H / 8) << "the weapon's icon";
            EXPECT_FALSE(text_legible(pic, {int(kWeaponArtNameX) - 4, int(kWeaponArtNameY) - 4, 200, 30}, "デモ突撃銃",
                                      {TEXT_ART_LABEL_FONT, 20}))
                << "the icon stands in place of the name";
        }
        EXPECT_TRUE(text_legible(pic, {int(kWeaponArtRoundsX) - 4, int(kWeaponArtRoundsY) - 4, 84, 32}, "150",
                                 {TEXT_ART_LABEL_FONT, 24}));
        // Its three stars side by side under the name, and its magazine, unfired, a full bar
        // under the sight.
        EXPECT_EQ(star_count(pic), 3);
        for (float x : {kWeaponArtMagX + 3, kWeaponArtMagX + kWeaponArtMagW / 2, kWeaponArtMagX + kWeaponArtMagW - 3})
            EXPECT_TRUE(near_colour(pic, x, mag_y, TGIF_ART_ARMOR)) << "the magazine bar at " << x << ": " << colour_at(pic, x, mag_y);
        // The hint's information window over its rectangle: the first hint the search finds on
        // the demo stage (a stage object not yet checked) with its title in black on the light
        // band and its text in gold on the dark plate.
        EXPECT_TRUE(text_legible(pic, {int(kInfoArtWindowX), int(kInfoArtWindowY), int(kInfoArtWindowW), 30}, "調べられる物",
                                 {TEXT_ART_LABEL_FONT, 20}))
            << "the hint window's title";
        EXPECT_TRUE(near_colour(pic, kInfoArtWindowX + 8, kInfoArtWindowY + kInfoArtWindowH - 8, TGIF_ART_BASE))
            << "the hint window's plate: " << colour_at(pic, kInfoArtWindowX + 8, kInfoArtWindowY + kInfoArtWindowH - 8);
        // The warp button: its plate with its word on it.
        const float wx = kCockpitArtWarpX + 4, wy = kCockpitArtWarpY + 4;
        EXPECT_TRUE(near_colour(pic, wx, wy, TGIF_ART_FRIEND)) << "the warp button: " << colour_at(pic, wx, wy);
        EXPECT_TRUE(text_legible(pic, {int(kCockpitArtWarpX), int(kCockpitArtWarpY), int(kCockpitArtButtonW), int(kCockpitArtButtonH)},
                                 "ワープ", {TEXT_ART_LABEL_FONT, 20}))
            << "the warp button's word";
        // The end-play button in the bottom-right corner: its red plate with its word.
        const float ex = END_PLAY_ART_PX.x + 3, ey = END_PLAY_ART_PX.y + 3;
        EXPECT_TRUE(near_colour(pic, ex, ey, HUD_ART_NO)) << "the end-play button: " << colour_at(pic, ex, ey);
        EXPECT_TRUE(label_legible(pic, end_play)) << "the end-play button's word";
        // The battles that open on the sortie wait show the large map, its band over the
        // map's top with the large map's word (the search's when the own strike searches).
        if (std::string(kind) != "5") {
            EXPECT_TRUE(label_legible(pic, bands[0]) || label_legible(pic, bands[1])) << label_legible(pic, bands[0]).message();
        }
        // Once the battle runs, a free-for-all lists its top three pilots at the left and a
        // console team battle the teammates: each row a plate naming its pilot (a teammate's
        // with its armour gauge, full), the top pilot's row blue for this cabinet's pilot and
        // red for another, with the pilot's NP count on it.
        const bool ranking = std::string(kind) == "5", mates = std::string(kind) == "6";
        std::string named;
        // The minimap in the console's corner once the pilot is out (its frame's left edge).
        auto small_map = [](const Picture& pic) { return near_colour(pic, 845, 420, MAP_ART_FRAME); };
        // This cabinet's pilot's marker on it: shown while the pilot is on the field, not while it
        // still warps in after the sortie wait (the minimap is up by then; on a loaded machine
        // the warp spans several captures), so the captures go on until the pilot is out. A
        // pilot downed at once (a free-for-all's pilots meet at the start) waits for its next
        // sortie on the large map: a minute of captures spans that too.
        auto own_marker = [](const Picture& pic) {
            int n = 0;
            const float half = kMapViewSize[0] / 2;
            for (float y = kMapArtConsoleSmall[1] - half; y < kMapArtConsoleSmall[1] + half; ++y)
                for (float x = kMapArtConsoleSmall[0] - half; x < kMapArtConsoleSmall[0] + half; ++x)
                    n += near_colour(pic, x, y, MAP_ART_OWN);
            return n;
        };
        // A row's avatar is made when the row first shows its pilot, a few frames after its name
        // on a loaded machine: the captures wait for it too.
        const float ax = kFeedArtRowX + 4 + (kFeedArtRowAvatarW - kFeedArtRowAvatarPx) / 2,
                    ay = kFeedArtRowY + kFeedArtRowH - (kFeedArtRowH - kFeedArtRowAvatarPx) / 2 - kFeedArtRowAvatarPx;
        while ((ranking || mates) && shots.read() < shots.planned() &&
               (named.empty() || !small_map(pic) || own_marker(pic) < 8 || !avatar_head_at(pic, ax, ay, kFeedArtRowAvatarPx))) {
            if (!shots.next(&pic)) break;   // the battle is over: the checks below say what lacked
            named = row_name(pic, 0);
        }
        if (ranking || mates) {
            if (const char* dir = std::getenv("QVD_E2E_CAPTURES"))
                picture_write_ppm(std::string(dir) + "/battle_kind" + kind + "_rows.ppm", pic);
            EXPECT_FALSE(named.empty()) << "no pilot named in the first row";
            // Its NP count on its plate, right of the name.
            EXPECT_GE(row_np(pic, 0), 0) << named << "'s NP count";
            const float px = kFeedArtRowX + 44, py = kFeedArtRowY + kFeedArtRowH - 3;
            const uint32_t plate = mates || named == "PILOT" ? FEED_ART_PLATE : FEED_ART_BANNER;
            EXPECT_TRUE(near_colour(pic, px, py, plate)) << named << "'s plate: " << colour_at(pic, px, py);
            // The pilot's avatar at the plate's left, and at its lower right the place's icon (the
            // first row: 1st, a gold disc) or the teammate's member number (a light square).
            EXPECT_TRUE(avatar_head_at(pic, ax, ay, kFeedArtRowAvatarPx))
                << named << "'s avatar: " << avatar_head_colour(pic, ax, ay, kFeedArtRowAvatarPx);
            EXPECT_TRUE(row_icon_ground_is(pic, 0, ranking ? FEED_ART_GOLD : FEED_ART_MEMBER)) << "the row's icon: " << row_icon_ground(pic, 0);
            const int figure = row_icon_figure(pic, 0);
            if (ranking) EXPECT_EQ(figure, 1) << "the first place's icon";
            else EXPECT_TRUE(figure >= 1 && figure <= 5) << "the member number's icon: " << figure;
            // The minimap shows its markers, this cabinet's pilot's among them (it drew its
            // ground and none of them once the sortie wait was over).
            EXPECT_TRUE(small_map(pic)) << "the minimap's frame: " << colour_at(pic, 845, 420);
            EXPECT_GE(own_marker(pic), 8) << "the pilot's marker on the minimap";
            const float gx = kFeedArtRowX + kFeedArtRowGaugeDX, gy = kFeedArtRowY + kFeedArtRowArmourDY + 3;
            // The teammate's armour gauge fills from its left end (how far depends on the hits
            // the teammate has taken by the time every row is named).
            if (mates) {
                EXPECT_TRUE(near_colour(pic, gx + 3, gy, FEED_ART_RADIO)) << "the armour gauge: " << colour_at(pic, gx + 3, gy);
            }
            // The team panel's four rows (a team of eight: seven teammates) name a teammate each
            // once they have sortied (the bots sortie over the battle's first seconds).
            if (mates) {
                std::vector<std::string> rows;
                for (;;) {
                    rows.clear();
                    for (int r = 0; r < 4; ++r) rows.push_back(row_name(pic, r));
                    if (std::count(rows.begin(), rows.end(), "") == 0 || !shots.next(&pic)) break;
                }
                if (const char* dir = std::getenv("QVD_E2E_CAPTURES"))
                    picture_write_ppm(std::string(dir) + "/battle_kind6_team.ppm", pic);
                for (int r = 0; r < 4; ++r) {
                    EXPECT_NE(rows[size_t(r)], "") << "row " << r << " names no teammate";
                    EXPECT_NE(rows[size_t(r)], "PILOT") << "row " << r << ": the pilot is no teammate of its own";
                    for (int o = 0; o < r; ++o) EXPECT_NE(rows[size_t(r)], rows[size_t(o)]) << "rows " << o << " and " << r;
                }
            }
        }
        if (clock_box) {
            Picture later;
            while (clock < 0 && shots.next(&later)) clock = clock_second(later, &clock_best);
            EXPECT_GT(clock, 0) << "no second of the clock legible: " << clock_best.why << " (" << clock_best.line_correlation << ")";
            EXPECT_LE(clock, kBattleSeconds);
        }
        p.signal(SIGTERM);
        ProgramRun r = p.wait(60000);
        EXPECT_FALSE(r.timed_out);
        // Every composition the HUD sets up is in the demo art.
        EXPECT_EQ(hud_composition_missing(r.log), "");
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, TestBattleKind, ::testing::Values("0", "2", "3", "5", "6"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string("Kind") + info.param; });

namespace {

// The placed words of the common layout bank's art (the end messages among them).
const TextArtPlaced* end_word(const char* comp) {
    static std::vector<AetWScene> scenes = feed_art_layout_bank({});
    static const std::vector<TextArtPlaced> placed = overlay_art_label_buttons(scenes);
    for (const TextArtPlaced& p : placed)
        if (p.label.sprite == std::string("hud_lbl_") + comp) return &p;
    return nullptr;
}

void keep(const Picture& pic, const char* name) {
    if (const char* dir = std::getenv("QVD_E2E_CAPTURES")) picture_write_ppm(std::string(dir) + "/" + name, pic);
}

}  // namespace

// A team battle run out by its clock: the time-over message reads on its plate in the
// screen's upper middle, where its layout puts it; then the status banner shows the result's
// word (won or lost) legible on its plate, before the results.
TEST(TestBattle, ATeamBattleRunOutByTheClockShowsTheTimeOverMessage) {
    const TextArtPlaced* word = end_word("end_timeover");
    ASSERT_NE(word, nullptr);
    EXPECT_GE(word->x, int(kFeedArtEndX));
    EXPECT_LE(word->x + word->label.w, int(kFeedArtEndX + kFeedArtEndW));
    Program p;
    store_battle_time(p.storage_root(), 20);
    // Unpaced, the battle's clock follows the frames: the script captures three frames a second
    // of them from 10 s after the game loop's start to past the battle's end, the same moments
    // on a loaded machine.
    ScriptCaptures shots(p, "end");
    const std::string script = "0 wait-mode game-loop 600\n" + shots.lines(600, 20, 240);
    ASSERT_TRUE(p.start({"-log14"}, {{"QVD_TEST_BATTLE", "0"}, {"QVD_TEST_UNPACED", "1"}, p.input_script(script)}));
    ASSERT_TRUE(p.wait_for_log("change_mode(14 GAME_LOOP)", 600000)) << p.output();
    bool read = false;
    Picture pic;
    while (!read && shots.next(&pic)) read = label_legible(pic, *word);
    keep(pic, "battle_timeover.ppm");
    EXPECT_TRUE(read) << label_legible(pic, *word).message();
    EXPECT_TRUE(near_colour(pic, kFeedArtEndX + 4, kFeedArtEndY + 4, FEED_ART_LOG)) << colour_at(pic, kFeedArtEndX + 4, kFeedArtEndY + 4);
    std::vector<const TextArtPlaced*> results;
    for (const FeedArtEndWord& e : feed_art_banner_words()) {
        const TextArtPlaced* r = end_word(e.comp);
        ASSERT_NE(r, nullptr) << e.comp;
        EXPECT_GE(r->x, int(kFeedArtBannerWordX)) << e.comp;
        EXPECT_LE(r->x + r->label.w, int(kFeedArtBannerWordX + kFeedArtBannerWordW)) << e.comp;
        results.push_back(r);
    }
    const TextArtPlaced* shown = nullptr;
    while (!shown && shots.next(&pic))
        for (const TextArtPlaced* r : results)
            if (label_legible(pic, *r)) shown = r;
    keep(pic, "battle_result_banner.ppm");
    ASSERT_NE(shown, nullptr) << "no result word on the banner: " << label_legible(pic, *results[0]).message();
    const float px = kFeedArtBannerWordX + 3, py = kFeedArtBannerWordY + 3;
    EXPECT_TRUE(near_colour(pic, px, py, FEED_ART_BANNER_TEXT)) << "the word's plate: " << colour_at(pic, px, py);
    p.signal(SIGTERM);
    ProgramRun r = p.wait(60000);
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.log.find("aet : layout 00020003 has no composition \"end_timeover\""), std::string::npos);
}

// The solo quit dialog does not outlast the battle: the pilot touches the quit button once it
// shows (a minute into the battle) and leaves the question open; when the clock runs out the
// dialog goes with the battle, and the time-over message is not hidden behind it.
TEST(TestBattle, AQuitDialogLeftOpenClosesWhenTheClockRunsOut) {
    const TextArtPlaced* word = end_word("end_timeover");
    ASSERT_NE(word, nullptr);
    Program p;
    store_battle_time(p.storage_root(), 75);
    // Unpaced, the battle's clock follows the frames. The quit button ("t_solo", the panel's
    // left edge) is touched every second from 10 s after the game loop's start (it answers once
    // it shows); captures run twice a second from then to past the battle's end.
    ScriptCaptures shots(p, "quit");
    std::vector<std::pair<long, std::string>> lines;
    for (long f = 600; f <= 9000; f += 60) {
        lines.push_back({f, std::to_string(f) + " touch 37 333"});
        lines.push_back({f + 4, std::to_string(f + 4) + " release"});
    }
    std::istringstream captures(shots.lines(620, 30, 280));
    for (std::string l; std::getline(captures, l);)
        if (!l.empty()) lines.push_back({std::stol(l), l});
    std::stable_sort(lines.begin(), lines.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::string script = "0 wait-mode game-loop 600\n";
    for (const auto& l : lines) script += l.second + "\n";
    ASSERT_TRUE(p.start({"-log14"}, {{"QVD_TEST_BATTLE", "0"}, {"QVD_TEST_UNPACED", "1"}, p.input_script(script)}));
    ASSERT_TRUE(p.wait_for_log("change_mode(14 GAME_LOOP)", 600000)) << p.output();
    // The question's first line where the smallest sized window (layout 0x2002C, 160 units
    // wide and centred, its text node 8 units in from the frame's top left at y 60) prints it,
    // in the text node's 12-pixel font.
    const TextRegion body = {int(86 * POPUP_ART_SX), int(66 * POPUP_ART_SY), int(148 * POPUP_ART_SX), 20};
    const TextLook look{10, 12};
    const char* question = "演習バトルを終了しますか？";
    Picture pic;
    bool asked = false;
    while (!asked && shots.next(&pic)) asked = legibility_check(pic, body, question, look).ok;
    keep(pic, "battle_quit_question.ppm");
    ASSERT_TRUE(asked) << "the quit question never showed: " << text_legible(pic, body, question, look).message();
    bool over = false;
    while (!over && shots.next(&pic)) over = label_legible(pic, *word);
    ASSERT_TRUE(over) << "no time-over message (hidden behind the dialog?)";
    // Its window plays out within a second of the battle's end.
    for (int i = 0; i < 2 && shots.next(&pic); ++i) {}
    keep(pic, "battle_quit_closed.ppm");
    EXPECT_FALSE(legibility_check(pic, body, question, look).ok) << "the quit question outlasts the battle";
    p.signal(SIGTERM);
    ProgramRun r = p.wait(60000);
    EXPECT_FALSE(r.timed_out);
}

// The solo Aether battle (kind 5) closes on its end scene: the win or lose scene of the
// demo set plays (no file missing) through its own camera, which swings past the field, holds
// its last frame, a camera view of the field between the letterbox bars with the pilot's
// robot standing at the scene's mark, its name over it, and the results follow.
TEST(TestBattle, TheAetherBattleClosesOnItsEndSceneAndTheResultsFollow) {
    Program p;
    store_battle_time(p.storage_root(), 20);
    const std::string shot = p.dir() + "/end_scene.png";
    const std::string early = p.dir() + "/end_scene_early.png";
    // A frame just after the scene's opening fade, then its held last frame.
    const std::string script = "0 wait-mode battle-running 900\n1 wait-mode cutscene-plays 600\n26 capture " + early +
                               "\n27 wait-mode cutscene-held 600\n28 capture " + shot + "\n29 wait-mode result 600\n";
    ASSERT_TRUE(p.start({"-log14"}, {{"QVD_TEST_BATTLE", "5"}, {"QVD_TEST_UNPACED", "1"}, p.input_script(script)}));
    ProgramRun r = p.wait(900000);
    ASSERT_FALSE(r.timed_out) << r.log.substr(r.log.size() > 4000 ? r.log.size() - 4000 : 0);
    EXPECT_EQ(r.exit_code, 0) << r.log.substr(r.log.size() > 4000 ? r.log.size() - 4000 : 0);
    EXPECT_EQ(r.log.find("autoscene: cannot load"), std::string::npos);
    const bool won = r.log.find("autoscene: scene 120 plays rom/as/as_w090a000.bin") != std::string::npos;
    const bool lost = r.log.find("autoscene: scene 119 plays rom/as/as_l090a000.bin") != std::string::npos;
    ASSERT_TRUE(won != lost) << "the end scene played " << (won ? "twice" : "never");
    EXPECT_TRUE(in_order(r.log, {won ? "autoscene: scene 120 plays" : "autoscene: scene 119 plays",
                                 won ? "autoscene: scene 120 holds its last frame" : "autoscene: scene 119 holds its last frame",
                                 "window: frame captured (" + shot, "change_mode(18 RESULT)"}))
        << r.log;
    // The held frame: the letterbox bars, black across the screen's top and bottom (the
    // HUD's corner buttons aside), the field between them, and over the pilot's robot its
    // name in the friends' colour, as the pilot's log line names it.
    Picture pic;
    ASSERT_TRUE(picture_read(shot, &pic));
    for (const int y : {10, 70, pic.h - 70, pic.h - 10}) {
        int black = 0;
        for (int x = 200; x < 900; ++x) black += pic.at(x, y)[0] < 16 && pic.at(x, y)[1] < 16 && pic.at(x, y)[2] < 16;
        EXPECT_GT(black, 690) << "row " << y << " is not under a letterbox bar";
    }
    EXPECT_GT(pic.colours(), 1000u) << "no field between the bars";
    // The pilot's name: a line of 12-pixel letters in the friends' colour (0x00DEFF). Small
    // letters over the moving field do not read glyph by glyph, so the line is its ink: at
    // least 40 pixels of that colour within one line's box (the robots' lights of a like
    // colour are scattered, a few pixels each).
    const auto friend_ink = [&pic](int x, int y) {
        const unsigned char* c = pic.at(x, y);
        return c[0] < 40 && std::abs(c[1] - 0xDE) < 30 && c[2] > 0xE0;
    };
    int best = 0, name_x = 0, name_y = 0;
    for (int y = 90; y + 14 < pic.h - 90; y += 2)
        for (int x = 128; x + 80 < pic.w; x += 4) {
            int n = 0;
            for (int j = 0; j < 14; ++j)
                for (int i = 0; i < 80; ++i) n += friend_ink(x + i, y + j);
            if (n > best) best = n, name_x = x, name_y = y;
        }
    EXPECT_GE(best, 40) << "no name in the friends' colour over the pilot's robot";
    // Under the name the pilot's robot stands at the scene's mark: its dark limbs and joints
    // (the lit floor and the sky hold hardly any black) fill much of the space below it.
    int dark = 0;
    for (int y = name_y + 14; y < std::min(name_y + 260, pic.h - 90); ++y)
        for (int x = std::max(128, name_x - 80); x < std::min(pic.w, name_x + 160); ++x) {
            const unsigned char* c = pic.at(x, y);
            dark += c[0] < 45 && c[1] < 45 && c[2] < 50;
        }
    EXPECT_GE(dark, 2000) << "no robot under the pilot's name";
    // The frame is drawn through the scene's camera, not the battle's: it comes down from high
    // over the pilot's robot to near the ground, so across the top of the view its first frames
    // show the floor and its last frame the sky above the field (the battle's camera behind
    // the robot sees the field's walls there in both).
    Picture first;
    ASSERT_TRUE(picture_read(early, &first));
    // As the scene opens, the status banner's plate carries the battle's score-attack grade
    // (it was a bare light plate).
    bool graded = false;
    for (const char* grade : {"scr_comp", "scr_exce", "scr_cool", "scr_fin"}) {
        const TextArtPlaced* w = end_word(grade);
        ASSERT_NE(w, nullptr) << grade;
        EXPECT_LE(w->x + w->label.w, int(kFeedArtBannerWordX + kFeedArtBannerWordW)) << grade;
        graded = graded || label_legible(first, *w);
    }
    EXPECT_TRUE(graded) << "no grade on the banner as the end scene opens";
    const auto sky_share = [](const Picture& q) {
        int sky = 0, all = 0;
        for (int y = 96; y < 160; y += 2)
            for (int x = 0; x < q.w; x += 2, ++all) {
                const unsigned char* c = q.at(x, y);
                sky += c[2] > 190 && c[0] > 130 && c[2] - c[0] > 25 && c[1] >= c[0];
            }
        return double(sky) / all;
    };
    const double sky_first = sky_share(first), sky_last = sky_share(pic);
    EXPECT_LT(sky_first + 0.15, sky_last) << "the view did not come down with the scene's camera (sky " << sky_first
                                          << " then " << sky_last << ")";
}


// A pilot under fire sees it: the test battle's pilot (driven by a bot) is shot at by the
// other side's bots, and each hit flashes the red zone round the screen's edges, in the
// damage art's red, where the battle's other frames show the field.
TEST(TestBattle, APilotUnderFireSeesTheScreensEdgesFlashRed) {
    Program p;
    store_battle_time(p.storage_root(), 90);
    // Unpaced, the captures follow the frames: three a second from 20 s into the game loop
    // (the bots are in and fighting) for up to a minute, until one shows the flash.
    ScriptCaptures shots(p, "hit");
    const std::string script = "0 wait-mode game-loop 600\n" + shots.lines(1200, 20, 180);
    ASSERT_TRUE(p.start({"-log14"}, {{"QVD_TEST_BATTLE", "0"}, {"QVD_TEST_UNPACED", "1"}, {"QVD_TEST_SEED", "1"},
                                     p.input_script(script)}));
    ASSERT_TRUE(p.wait_for_log("change_mode(14 GAME_LOOP)", 600000)) << p.output();
    const float e = kCockpitArtRedzone * 0.5f;
    // Both side edges at mid height and the top edge left of the gauge panel.
    const float samples[3][2] = {{e, 300}, {1024 - e, 300}, {200, e}};
    auto flashed = [&](const Picture& pic) {
        return std::all_of(std::begin(samples), std::end(samples),
                           [&](const float* s) { return near_colour(pic, s[0], s[1], TGIF_ART_ENEMY); });
    };
    Picture pic;
    int looked = 0, plain = 0;
    bool seen = false;
    while (!seen && shots.next(&pic)) {
        ++looked;
        seen = flashed(pic);
        if (!seen && !near_colour(pic, samples[0][0], samples[0][1], TGIF_ART_ENEMY)) ++plain;
    }
    keep(pic, "battle_hit.ppm");
    p.signal(SIGTERM);
    ProgramRun r = p.wait(60000);
    EXPECT_FALSE(r.timed_out);
    EXPECT_TRUE(seen) << looked << " frames looked at; the left edge shows " << colour_at(pic, samples[0][0], samples[0][1]);
    EXPECT_GT(plain, 0) << "the edges are red only while a hit flashes";
    EXPECT_EQ(r.log.find("aet : layout 00020001 has no composition"), std::string::npos);
}
