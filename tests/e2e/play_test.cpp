// A whole credit in one cabinet, without a card: the mode select's solo battle against
// this cabinet's own game server, the game setting and loading screens, the sortie onto a
// control point touched on the map, a battle with bots that ends by its clock, the
// results, the mode select again, and its end button to game over and the attract.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <regex>
#include <string>
#include <vector>

#include "base/bytes.h"
#include "card/backup.h"
#include "card/genparam_backup.h"
#include "core/genparam.h"
#include "e2e/program.h"
#include "kulib/kulib.h"
#include "platform/paths.h"
#include "support/legibility.h"

namespace {

testing::AssertionResult in_order(const std::string& log, const std::vector<std::string>& steps) {
    size_t last = 0;
    for (const std::string& step : steps) {
        const size_t at = log.find(step, last);
        if (at == std::string::npos) return testing::AssertionFailure() << "missing after the step before: " << step;
        last = at + step.size();
    }
    return testing::AssertionSuccess();
}

// The general parameters the cabinet keeps in its backup memory, with the battle time of
// rule template 0 set and its stage the demo data's: the same record the title server's download stores.
void store_battle_time(const std::string& storage_root, int seconds) {
    ku_test_reset_all();
    plat_set_storage_root(storage_root);
    ASSERT_GE(backup_setup(), 0);
    std::vector<uint8_t> block(GEN_PARAM_SIZE);
    gen_param_build_defaults(block.data());
    bytes::put_u16le(block.data() + GP_RULE_OFS + 8, uint16_t(seconds));
    block[GP_RULE_OFS + 4] = 0;  // the demo data's stage
    ASSERT_TRUE(gen_param_backup_store(block.data()));
    EXPECT_EQ(backup_commit(), 0);
    backup_shutdown();
    ku_test_reset_all();
    std::vector<uint8_t> defaults(GEN_PARAM_SIZE);
    gen_param_build_defaults(defaults.data());
    gen_param_load(defaults.data());
}

// The rows of the results list that hold a legible name (font 10 at size 10, the list's
// name column), both teams of twelve.
int legible_rows(const Picture& pic, const char* name) {
    int rows = 0;
    for (int team = 0; team < 2; ++team)
        for (int place = 0; place < 12; ++place) {
            const int y = (team == 0 ? 93 : 343) + 18 * place;
            if (legibility_check(pic, {326, y - 4, 150, 20}, name, {10, 10}).ok) ++rows;
        }
    return rows;
}

// The point page: a touch on the map where the cores lie (both within reach of it), then
// the sortie button; again every 200 frames, as the control points come with the battle's
// start and the sortie screen opens with the pilot's entry, before them.
std::string sortie_touches() {
    std::string s;
    for (int f = 930; f < 1630; f += 200)
        s += std::to_string(f) + " touch 160 99\n" + std::to_string(f + 4) + " release\n" + std::to_string(f + 20) +
             " touch 121 215\n" + std::to_string(f + 24) + " release\n";
    return s;
}

}  // namespace

// The solo battle: the first entry of the mode select, then the exercise page's start.
// The battle time of 30 s comes from the cabinet's stored general parameters. The credit
// runs about five minutes unpaced (the tutorial, the battle's start interval, the results
// pages): a long run (ctest -L soak).
TEST(Play, SoakACreditWithoutACardPlaysASoloBattleWithBotsToItsResults) {
    if (!std::getenv("QVD_SOAK")) GTEST_SKIP() << "long run: set QVD_SOAK=1 (ctest -L soak)";
    Program p;
    store_battle_time(p.storage_root(), 30);
    if (HasFatalFailure()) return;
    const std::string d = p.dir();
    ASSERT_TRUE(p.start({"-log14"}, {{"QVD_TEST_UNPACED", "1"},
                                     {"QVD_MAX_FRAMES", "40000"},
                                     p.input_script("0 wait-mode attract 200\n"
                                                    "10 coin1 tap 4\n"
                                                    "40 touch 160 120\n"       // any touch starts the entry
                                                    "44 release\n"
                                                    "46 wait-mode card-entry 30\n"
                                                    "300 touch 160 200\n"      // "t_c_nouse": no card
                                                    "304 release\n"
                                                    "500 touch 60 130\n"       // "t_circle_gp_btn_s"
                                                    "504 release\n"
                                                    "520 wait-mode select 120\n"
                                                    "620 touch 83 60\n"        // "t_m_cpu": the solo battle
                                                    "624 release\n"
                                                    "760 touch 82 140\n"       // "t_kojin": its start
                                                    "764 release\n"
                                                    "765 wait-mode lobby 60\n"
                                                    "766 wait-mode game-setting 120\n"
                                                    "767 wait-mode loading 120\n"
                                                    "768 wait-mode game-start 120\n"
                                                    "769 wait-mode game-loop 120\n"
                                                    "840 capture " + d + "/sortie_type.ppm\n"
                                                    "850 touch 121 215\n"     // "t_next": the type
                                                    "854 release\n"
                                                    "920 capture " + d + "/sortie_map.ppm\n" +
                                                    sortie_touches() +
                                                    "1640 capture " + d + "/battle.ppm\n"
                                                    "1641 wait-mode result 600\n"
                                                    "1740 capture " + d + "/result.ppm\n"
                                                    "1741 wait-mode select 600\n"
                                                    "1840 capture " + d + "/select.ppm\n"
                                                    "1850 touch 171 222\n"    // "t_m_end"
                                                    "1854 release\n"
                                                    "1920 capture " + d + "/end_dialog.ppm\n"
                                                    "1930 touch 110 174\n"    // the dialog's yes
                                                    "1934 release\n"
                                                    "1935 wait-mode attract 120\n"
                                                    "2000 capture " + d + "/attract.ppm\n")}));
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

    // The sortie: the screen opens with the pilot's entry and its choice of control point
    // places the pilot's robot on the field there.
    std::smatch chose, placed;
    ASSERT_TRUE(std::regex_search(r.log, chose, std::regex("sortie: player (\\d+) chose point (\\d+), "))) << r.log;
    EXPECT_TRUE(std::regex_search(r.log, placed, std::regex("player " + chose[1].str() + ": sortie at control point " +
                                                            chose[2].str() + ", placed at")))
        << r.log;

    // The battle on the main monitor: the HUD's two team gauges across its top, full.
    Picture battle;
    ASSERT_TRUE(read_ppm(d + "/battle.ppm", &battle));
    struct Bar {
        int x0, x1, y;
        uint32_t rgb;
    };
    for (const Bar& b : {Bar{330, 560, 28, 0x1E3C78u}, Bar{714, 950, 28, 0x7A2A7Au}, Bar{330, 560, 52, 0xE08020u}}) {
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

    // The results list: 24 robots, this cabinet's pilot and the 23 bots that filled both
    // teams (robot 0 is the pilot, the bots are named by their robot number plus one).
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
}
