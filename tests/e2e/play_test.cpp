// A whole credit in one cabinet, without a card: the mode select's solo battle against
// this cabinet's own game server, the game setting and loading screens, the sortie onto a
// control point touched on the map, a battle with bots that ends by its clock, the
// results, the mode select again, and its end button to game over and the attract.
#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

#include "e2e/program.h"
#include "e2e/solo_credit.h"
#include "hud/battle_art.h"
#include "hud/map_art.h"
#include "hud/tgif_art.h"
#include "screens/gameseq/gameseq_art.h"
#include "support/legibility.h"
#include "ui2d/text_art.h"

namespace {

// A region's mean colour and its mean step between neighbouring pixels (0 for a flat one).
struct RegionLook {
    double rgb[3] = {0, 0, 0};
    double edges = 0;
};

RegionLook look_at(const Picture& pic, int x0, int x1, int y0, int y1) {
    RegionLook r;
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const unsigned char *p = pic.at(x, y), *right = pic.at(x + 1, y), *down = pic.at(x, y + 1);
            for (int c = 0; c < 3; ++c) {
                r.rgb[c] += p[c];
                r.edges += (std::abs(p[c] - right[c]) + std::abs(p[c] - down[c])) / 6.0;
            }
            ++n;
        }
    for (double& c : r.rgb) c /= n;
    r.edges /= n;
    return r;
}

// The demo arena from the pilot's robot at its core's spot, (4.5, -+81), facing the field:
// -z from core 1, +z from core 0 (the spots' facings are the robots' yaws; the follow camera
// looks where the robot does). The camera stands 6.76 m behind and 3.2 m above the spot,
// pitched down by its tilt of 11 degrees, with 50 degrees of vertical view: a point `up`
// metres above the eye and `ahead` metres in front is on the row h/2 - f tan(11 deg +
// atan(up / ahead)). The other base's wall (12 m high, its front face at z = -+105.5) stands
// across the view far off, with the sky above it; team 0's is blue.
void expect_the_arena(const Picture& pic, int core) {
    const double f = pic.h / 2 / std::tan(25 * M_PI / 180), tilt = 11 * M_PI / 180, eye_up = 3.2;
    auto row = [&](double up, double ahead) { return int(std::lround(pic.h / 2 - f * std::tan(tilt + std::atan2(up, ahead)))); };
    const double wall = 81 + 6.76 + 105.5;
    auto blue_wall = [](const RegionLook& r) { return r.rgb[2] > r.rgb[0] + 20 && r.rgb[2] > r.rgb[1] + 10; };
    if (core == 1) {
        // Between the core's model (8 m wide) and the towers (at x = +-28) the wall shows,
        // its middle band from 3 to 9 m up.
        for (int x : {440, 550}) {
            const RegionLook w = look_at(pic, x - 5, x + 5, row(9 - eye_up, wall), row(3 - eye_up, wall));
            EXPECT_TRUE(blue_wall(w)) << "team 0's base wall at column " << x << ": " << w.rgb[0] << " " << w.rgb[1] << " "
                                      << w.rgb[2];
        }
    }
    // Above everything the stage holds (its tallest far block reaches row(15, 188)): the sky,
    // light, blue and smooth.
    const RegionLook sky = look_at(pic, 330, 830, 60, row(15 + 8 - eye_up, 188));
    EXPECT_GT(sky.rgb[2], sky.rgb[0] + 10) << "sky";
    EXPECT_GT(sky.rgb[0] + sky.rgb[1] + sky.rgb[2], 3 * 140.0) << "sky";
    EXPECT_LT(sky.edges, 3.0) << "sky";
    // The paved ground from 14 to 40 m ahead (past the core's pad, before the next point's):
    // not blue, with the slabs' joints as edges.
    const RegionLook ground = look_at(pic, 480, 800, row(-eye_up, 40), row(-eye_up, 14));
    EXPECT_GE(ground.rgb[0] + 2, ground.rgb[2]) << "ground";
    EXPECT_GT(ground.edges, 3.0) << "ground";
    EXPECT_GT(ground.edges, sky.edges + 2) << "ground against sky";
}

}  // namespace

// The solo battle: the first entry of the mode select, then the exercise page's start.
// The battle time of 60 s comes from the cabinet's stored general parameters (the hosted
// game server's clock is the wall clock: on a loaded machine a 30-s battle was over before
// the script's picture of it). The credit runs about six minutes unpaced (the tutorial, the
// battle's start interval, the results pages): a long run (ctest -L soak).
TEST(Play, SoakACreditWithoutACardPlaysASoloBattleWithBotsToItsResults) {
    if (!std::getenv("QVD_SOAK")) GTEST_SKIP() << "long run: set QVD_SOAK=1 (ctest -L soak)";
    Program p;
    store_battle_time(p.storage_root(), 60);
    if (HasFatalFailure()) return;
    const std::string d = p.dir();
    ASSERT_TRUE(p.start({"-log14"}, {{"QVD_TEST_UNPACED", "1"},
                                     {"QVD_MAX_FRAMES", "40000"},
                                     p.input_script("0 wait-mode attract 200\n"
                                                    "10 coin1 tap 4\n"
                                                    "40 touch 160 120\n"       // any touch starts the entry
                                                    "44 release\n"
                                                    "46 wait-mode card-entry 30\n"
                                                    "300 touch 512 400\n"      // "t_c_nouse": no card
                                                    "304 release\n"
                                                    "500 touch 192 260\n"       // "t_circle_gp_btn_s"
                                                    "504 release\n"
                                                    "520 wait-mode select 120\n"
                                                    + solo_credit_script(d, 520, true))}));
    ASSERT_TRUE(p.wait_for_log("window: frame captured (" + d + "/attract.ppm)", 900000)) << p.output();
    p.signal(SIGTERM);
    ProgramRun r = p.wait(60000);
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_code, 0) << r.log;
    EXPECT_TRUE(in_order(r.log, {"system mode 8 (game)", "game::change_mode(7 SELECT)", "game::change_mode(10 LOBBY)",
                                 "game::change_mode(12 GAME_SETTING)", "game::change_mode(11 LOADING)",
                                 "game::change_mode(13 GAME_START)", "game::change_mode(14 GAME_LOOP)",
                                 "game::change_mode(18 RESULT)", "game::change_mode(7 SELECT)",
                                 "gsqt: the end dialog opens", "game::change_mode(17 GAMEOVER)",
                                 "game::change_mode(27 GAME_EXIT)", "system mode 4 (attract)"}))
        << r.log;
    EXPECT_EQ(count_of(r.log, "game::change_mode(27 GAME_EXIT)"), 1u) << "the credit ends once, by its end button";
    for (const std::string& line : missing_art_lines(r.log)) ADD_FAILURE() << line;
    EXPECT_NE(r.log.find("battle: over (result factor 1, "), std::string::npos) << "ended by its clock\n" << r.log;
    EXPECT_NE(r.log.find("), 24 robots took part"), std::string::npos) << r.log;
    // Without a card the tally keeps no stats: nothing refused, nothing lost.
    for (const char* fault : {"refused the stats block", "could not store"})
        EXPECT_EQ(r.log.find(fault), std::string::npos) << fault << "\n" << r.log;

    // The sortie: the touch on the pilot's core on the briefing map chooses it (no other
    // point's circle reaches it), the sortie button takes it ("decided": without a choice the
    // button does nothing) and the pilot's robot is placed on that core's spawn spot.
    std::smatch chose, placed;
    ASSERT_TRUE(std::regex_search(r.log, chose, std::regex("sortie: player (\\d+) chose point (-?\\d+), .*\\((\\w+)\\)")))
        << r.log;
    const int core = std::stoi(chose[2].str());
    ASSERT_TRUE(core == 0 || core == 1) << r.log;
    EXPECT_EQ(chose[3].str(), "decided") << r.log;
    ASSERT_TRUE(std::regex_search(r.log, placed, std::regex("player " + chose[1].str() + ": sortie at control point " +
                                                            chose[2].str() +
                                                            ", placed at \\((-?[0-9.]+), (-?[0-9.]+), (-?[0-9.]+)\\)")))
        << r.log;
    // One of the core's spawn spots: its first spot and the two rows beside and behind it.
    EXPECT_NEAR(std::stof(placed[1].str()), kSoloCoreSpot[core][0], 18.5f);
    EXPECT_NEAR(std::stof(placed[3].str()), kSoloCoreSpot[core][1], 7.5f);

    // The maps show their picture: the briefing map in its rectangle (the ground between the
    // grid lines, the cores' points where the touches go, the pilot's own in the own team's
    // colour), the minimap in the console's corner inside its frame.
    auto near_rgb = [](const Picture& pic, int x, int y, uint32_t argb) {
        const unsigned char* px = pic.at(x, y);
        for (int c = 0; c < 3; ++c)
            if (std::abs(int(px[c]) - int(argb >> (16 - 8 * c) & 0xFF)) > 12) return false;
        return true;
    };
    Picture sortie;
    ASSERT_TRUE(read_ppm(d + "/sortie_map.ppm", &sortie));
    // Between the grid lines (35 pixels apart): of two points 20 apart one is off them.
    EXPECT_TRUE(near_rgb(sortie, 432, 140, MAP_ART_GROUND) || near_rgb(sortie, 432, 160, MAP_ART_GROUND))
        << "briefing map ground";
    // Right of the map its key: the title and each mark's word legible.
    for (int k = -1; k < SORTIE_ART_KEY_COUNT; ++k)
        EXPECT_TRUE(label_legible(sortie, sortie_art_label(sortie_art_key_sprite(k)))) << sortie_art_key_sprite(k);
    const int core_y[2] = {96, 342};
    EXPECT_TRUE(near_rgb(sortie, 511, core_y[core], MAP_ART_POINT_OWN)) << "the pilot's core";
    EXPECT_TRUE(near_rgb(sortie, 511, core_y[1 - core], MAP_ART_POINT_OTHER)) << "the other team's core";
    // The battle HUD hides under the sortie pages: no weapon panel below their bottom edge.
    Picture exercise;
    ASSERT_TRUE(read_ppm(d + "/exercise.ppm", &exercise));
    expect_exercise_panel_reads(exercise);
    // The select time on the frame's plate: two figures (the page waits at most 99 s).
    const int select_time = select_time_read(exercise);
    EXPECT_GE(select_time, 1) << "the exercise page's time plate";
    // The mode select after the battle: the equipment box shows the starting set.
    Picture select;
    ASSERT_TRUE(read_ppm(d + "/select.ppm", &select));
    expect_equipment_shows_the_starting_set(select);
    Picture game_setting;
    ASSERT_TRUE(read_ppm(d + "/game_setting.ppm", &game_setting));
    expect_loading_caption_reads(game_setting);
    Picture type_page;
    ASSERT_TRUE(read_ppm(d + "/sortie_type.ppm", &type_page));
    // Without a card the pilot's robot is the starting set: its weapons on the type's plates.
    expect_sortie_plates_show_the_starting_set(type_page);
    for (const Picture* pic : {&type_page, &sortie})
        for (float x : {kWeaponArtPanelX + 10, kWeaponArtPanelX + kWeaponArtPanelW / 2})
            EXPECT_FALSE(near_rgb(*pic, int(x), int(kWeaponArtPanelY + kWeaponArtPanelH) - 4, TGIF_ART_COCKPIT))
                << "the weapon panel under the sortie " << (pic == &sortie ? "map" : "type page") << " at x " << x;

    // The battle on the main monitor: the HUD's two team gauges across its top, full.
    Picture battle;
    ASSERT_TRUE(read_ppm(d + "/battle.ppm", &battle));
    struct Bar {
        int x0, x1, y;
        uint32_t rgb;
    };
    // The gauge art's own places on the 1024 x 600 screen: the main bars' upper half (a
    // dropping gauge shakes its trail over the lower), the own team's thin under-bar.
    const int own0 = int(kGaugeArtOwnX) + 4, own1 = int(kGaugeArtOwnX + kGaugeArtBarLength) - 4;
    const int enemy0 = int(kGaugeArtEnemyX) + 4, enemy1 = int(kGaugeArtEnemyX + kGaugeArtBarLength) - 4;
    const int main_y = int(kGaugeArtMainY + kGaugeArtMainH / 4), under_y = int(kGaugeArtUnderY + kGaugeArtThinH / 2);
    for (const Bar& b : {Bar{own0, own1, main_y, BATTLE_ART_WIPE01 & 0xFFFFFFu},
                         Bar{enemy0, enemy1, main_y, BATTLE_ART_KIRIKAE_CUST & 0xFFFFFFu},
                         Bar{own0, own1, under_y, BATTLE_ART_UNDER & 0xFFFFFFu}}) {
        int matching = 0;
        for (int x = b.x0; x < b.x1; x += 10) {
            const unsigned char* px = battle.at(x, b.y);
            bool near = true;
            for (int c = 0; c < 3; ++c) {
                const int got = px[c], want = int(b.rgb >> (16 - 8 * c) & 0xFF);
                if (got - want > 8 || want - got > 8) near = false;
            }
            matching += near;
        }
        EXPECT_GE(matching, (b.x1 - b.x0) / 10 - 1) << "gauge row at y " << b.y << " from x " << b.x0;
    }
    expect_the_arena(battle, core);
    EXPECT_TRUE(near_rgb(battle, 885, 360, MAP_ART_GROUND)) << "minimap ground";  // right of the north-west tower
    EXPECT_TRUE(near_rgb(battle, 990, 480, MAP_ART_GROUND)) << "minimap ground";
    EXPECT_TRUE(near_rgb(battle, 845, 420, MAP_ART_FRAME)) << "minimap frame";

    // The results list: 24 robots, this cabinet's pilot and the 23 bots that filled both
    // teams (robot 0 is the pilot, the bots are named by their robot number plus one).
    Picture rematch;
    ASSERT_TRUE(read_ppm(d + "/rematch.ppm", &rematch));
    EXPECT_TRUE(rematch_question_legible(rematch));
    const int countdown = rematch_countdown_read(rematch);
    EXPECT_GE(countdown, 0) << "the rematch countdown";
    EXPECT_LE(countdown, 10) << "the rematch countdown";
    Picture result;
    ASSERT_TRUE(read_ppm(d + "/result.ppm", &result));
    EXPECT_EQ(legible_rows(result, "PILOT"), 1);
    int bots = 0;
    for (int k = 2; k <= 24; ++k) {
        char name[32];
        std::snprintf(name, sizeof name, "【CPU】BOT%02d", k);
        const int rows = legible_rows(result, name);
        EXPECT_EQ(rows, 1) << name;
        bots += rows;
    }
    EXPECT_EQ(bots, 23) << "bots on the results list";
    // The list shows the battle's own tally: each team's first and the pilot, with their
    // scores, kills and downs as the battle's end counted them.
    expect_results_show_the_tally(r.log, result);
}
