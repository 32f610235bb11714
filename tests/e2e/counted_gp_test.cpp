// Game points spent on the mode select: a credit without a card, and one with a card, buys
// the smallest size (260 points) and waits on the mode select; the credit panel in the top bar
// shows the points bought while the free selection time lasts, and fewer once the menu time
// costs them (a point a second past the free fifteen seconds).
#include <gtest/gtest.h>
#include "support/test_paths.h"

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "card/backup.h"
#include "card/opsetting.h"
#include "e2e/card_script.h"
#include "e2e/program.h"
#include "e2e/solo_credit.h"
#include "hud/overlay_art.h"
#include "kulib/kulib.h"
#include "platform/paths.h"
#include "support/legibility.h"

namespace {

// The panel's figure ("gp_DM": design (186, 4), the printer's font 10 at 12, white) on the
// 1024 x 600 screen, with a few pixels of slack.
const TextRegion kGpFigure = {int(186 * POPUP_ART_SX) - 4, int(4 * POPUP_ART_SY) - 4, 72, 24};
const TextLook kGpLook = {10, 12};

std::string figure(int points) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%04d", points);
    return buf;
}

// The figure the panel shows among `lo`..`hi`, or -1.
int shown_points(const Picture& pic, int lo, int hi) {
    for (int v = hi; v >= lo; --v)
        if (legibility_check(pic, kGpFigure, figure(v).c_str(), kGpLook).ok) return v;
    return -1;
}

// The panel at the two captures: the points bought, then 28 to 43 spent (the second capture
// 2600 frames after the first, at most 900 of them still free).
void expect_points_fell(const std::string& d) {
    Picture free_pic, charged;
    ASSERT_TRUE(read_ppm(d + "/free.ppm", &free_pic));
    ASSERT_TRUE(read_ppm(d + "/charged.ppm", &charged));
    EXPECT_TRUE(text_legible(free_pic, kGpFigure, "0260", kGpLook)) << "the points bought, before the free time ends";
    const int left = shown_points(charged, 200, 259);
    EXPECT_GE(left, 260 - 44) << text_legible(charged, kGpFigure, "0230", kGpLook).message();
    EXPECT_LE(left, 260 - 28);
}

// A credit without a card: a coin, the card entry's "no card", the smallest points package,
// and the mode select entered near frame 520.
std::string cardless_to_select() {
    return "0 wait-mode attract 200\n"
           "10 coin1 tap 4\n"
           "40 touch 160 120\n"
           "44 release\n"
           "46 wait-mode card-entry 30\n"
           "300 touch 512 400\n"      // "t_c_nouse": no card
           "304 release\n"
           "500 touch 192 260\n"      // "t_circle_gp_btn_s"
           "504 release\n"
           "520 wait-mode select 120\n";
}

// The play ended by its points running out: the program reaches its exit mode, is stopped
// and ends cleanly. False (with the reason) when a wait or the stop failed.
bool wait_for_points_out(Program& p, int watchdog_ms, ProgramRun* r) {
    if (!p.wait_for_log("game: the game points ran out", watchdog_ms)) {
        ADD_FAILURE() << "the points never ran out\n" << p.output();
        return false;
    }
    if (!p.wait_for_log("game::change_mode(27 GAME_EXIT)", 300000)) {
        ADD_FAILURE() << "no exit mode\n" << p.output();
        return false;
    }
    p.signal(SIGTERM);
    *r = p.wait(60000);
    if (r->timed_out) {
        ADD_FAILURE() << "the program did not stop";
        return false;
    }
    EXPECT_EQ(r->exit_code, 0) << r->log;
    for (const std::string& line : missing_art_lines(r->log)) ADD_FAILURE() << line;
    return true;
}

// A rectangle of the popups' design on the 1024 x 600 screen.
TextRegion on_screen(const HudArtRect& r) {
    return {int(r.x * POPUP_ART_SX), int(r.y * POPUP_ART_SY), int(r.w * POPUP_ART_SX), int(r.h * POPUP_ART_SY)};
}
bool inside(const TextRegion& a, const TextRegion& b) {
    return a.x >= b.x && a.y >= b.y && a.x + a.w <= b.x + b.w && a.y + a.h <= b.y + b.h;
}
bool apart(const TextRegion& a, const TextRegion& b) {
    return a.x + a.w <= b.x || b.x + b.w <= a.x || a.y + a.h <= b.y || b.y + b.h <= a.y;
}

// The continue notice's foot on the program's capture, its points bought with coins in: the
// lit game-point button with its word, and the lamp's line on its own plate beside it, both
// inside the notice's frame and apart from its text box and from each other (the line once
// lay under the frame, over the mode select's end button). A cardless credit shows no card
// reminder under the frame.
void expect_continue_notice_foot(const Picture& pic) {
    const TextRegion frame = on_screen(POPUP_ART_FRAME), body = on_screen(POPUP_ART_BODY),
                     button = on_screen(POPUP_ART_GP_BUTTON), plate = on_screen(POPUP_ART_LAMP_PLATE);
    for (const TextRegion& r : {button, plate}) {
        EXPECT_TRUE(inside(r, frame));
        EXPECT_TRUE(apart(r, body));
    }
    EXPECT_TRUE(apart(button, plate));
    TextLook word{10, POPUP_ART_GP_WORD_SIZE};
    word.colour = 0xFF202020u;
    EXPECT_TRUE(text_legible(pic, button, POPUP_ART_GP_WORD, word)) << "the button's word";
    EXPECT_TRUE(text_legible(pic, plate, "ゲームを再開できます", {10, POPUP_ART_LAMP_SIZE})) << "the lamp's line";
    const TextRegion card = on_screen(POPUP_ART_CARD);
    const unsigned char* under = pic.at(card.x + card.w / 2, card.y + card.h / 2);
    const uint32_t rgb = uint32_t(under[0]) << 16 | uint32_t(under[1]) << 8 | under[2];
    EXPECT_NE(rgb, HUD_ART_CARD & 0xFFFFFFu) << "a card reminder in a cardless credit";
}

}  // namespace

TEST(GamePoints, TheMenuTimePastItsFreeSecondsSpendsTheBoughtPointsOnThePanel) {
    Program p;
    const std::string d = p.dir();
    // Select entered near frame 520; its free time ends 900 frames after it opens; the second
    // capture comes 30 seconds of charged time later.
    ASSERT_TRUE(p.start({"-log14"}, {{"QVD_TEST_UNPACED", ""},  // paced: menu time costs the frames' time only while they keep up with the clock
                                     {"QVD_MAX_FRAMES", "20000"},
                                     p.input_script(cardless_to_select() + "700 capture " + d + "/free.ppm\n"
                                                    "3300 capture " + d + "/charged.ppm\n")}));
    ASSERT_TRUE(p.wait_for_log("window: frame captured (" + d + "/charged.ppm)", 400000)) << p.output();
    p.signal(SIGTERM);
    ProgramRun r = p.wait(60000);
    for (const std::string& line : missing_art_lines(r.log)) ADD_FAILURE() << line;
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_code, 0) << r.log;
    EXPECT_EQ(r.log.find("game::change_mode(17 GAMEOVER)"), std::string::npos) << "the credit ended";
    EXPECT_EQ(r.log.find("refused the stats block"), std::string::npos);

    expect_points_fell(d);
}

// A card credit (its free-time reserve empty): the same on the panel, and the credit goes on.
TEST(GamePoints, ACardCreditsMenuTimeSpendsItsPointsOnThePanel) {
    Program p;
    Helper title{p, "nsstand"};
    CardReaderTool reader{p};
    const std::string d = p.dir(), card = d + "/pilot.card";
    ASSERT_TRUE(write_registered_card(card, 2003));
    const std::string data = d + "/nsdata";
    std::filesystem::copy(test_source_dir() + "/tools/nsstand/data", data, std::filesystem::copy_options::recursive);
    std::ofstream(data + "/cardinfo_response.txt") << "card_status=1\norvix_guid=77\nsecurity_code=0472\n";
    ASSERT_TRUE(title.start(test_nsstand(), {"--port", "0", "--data", data}));
    ASSERT_TRUE(title.wait_for_log("listening on 127.0.0.1:", 20000)) << title.output();
    const std::string out = title.output();
    const size_t at = out.find("127.0.0.1:") + 10;
    const std::string port = out.substr(at, out.find('\n', at) - at);
    ASSERT_TRUE(reader.start(card, {"--insert-at", "604800"})) << reader.output();
    ASSERT_TRUE(p.start({"-log14"}, {{"QVD_TEST_UNPACED", ""},  // paced: menu time costs the frames' time only while they keep up with the clock
                                     {"QVD_MAX_FRAMES", "40000"},
                                     {"QVD_NS_STANDIN", "127.0.0.1:" + port},
                                     p.input_script(card_entry_script("0472") + "330 wait-mode select 240\n"
                                                    "700 capture " + d + "/free.ppm\n"
                                                    "3300 capture " + d + "/charged.ppm\n")}));
    ASSERT_TRUE(p.wait_for_log("system mode 4 (attract)", 300000)) << p.output();
    ASSERT_TRUE(reader.control("insert"));
    ASSERT_TRUE(p.wait_for_log("window: frame captured (" + d + "/charged.ppm)", 400000)) << p.output();
    p.signal(SIGTERM);
    ProgramRun r = p.wait(60000);
    for (const std::string& line : missing_art_lines(r.log)) ADD_FAILURE() << line;
    reader.stop();
    title.stop();
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_code, 0) << r.log;
    EXPECT_TRUE(in_order(r.log, {"system mode 8 (game)", "game::change_mode(7 SELECT)"})) << r.log;
    EXPECT_EQ(r.log.find("game::change_mode(17 GAMEOVER)"), std::string::npos) << "the credit ended";
    expect_points_fell(d);
}

// The points run out: a credit without a card on the operator's own prices (20 points a
// package) buys the smallest, waits on the mode select past its free time until none are
// left; the continue notice opens (its coin prompt legible, the panel at 0000), coins and its
// button buy one more package (the panel shows the points again), they run out once more,
// and the notice's twenty seconds end the play without a purchase.
TEST(GamePoints, PointsRunOutOpenTheContinueNoticeWhosePurchaseGoesOnAndWhoseTimeEndsThePlay) {
    Program p;
    const std::string d = p.dir();
    {
        ku_test_reset_all();
        plat_set_storage_root(p.storage_root());
        ASSERT_GE(backup_setup(), 0);
        OperatorSetting& op = operator_settings();
        op.gp_bonus = 2;  // the operator's own price set
        const int16_t prices[8] = {20, 40, 60, 100, 20, 0, 5, 0};
        for (int i = 0; i < 8; ++i) op.gp_price[i] = prices[i];
        op_setting_seal(&op);
        close_cabinet_backup();
    }
    // Select entered near frame 520; 900 free frames, 20 points spent by about frame 2650.
    const HudArtRect gp = POPUP_ART_GP_BUTTON;  // "t_gp_button"
    const int button_x = int((gp.x + gp.w / 2) * POPUP_ART_SX), button_y = int((gp.y + gp.h / 2) * POPUP_ART_SY);
    ASSERT_TRUE(p.start({"-log14"}, {{"QVD_TEST_UNPACED", ""},  // paced: menu time costs the frames' time only while they keep up with the clock
                                     {"QVD_MAX_FRAMES", "30000"},
                                     p.input_script(cardless_to_select() + "700 capture " + d + "/bought.ppm\n"
                                                    "2800 coin1 tap 4\n"
                                                    "2840 capture " + d + "/notice.ppm\n"
                                                    "2860 touch " + std::to_string(button_x) + " " + std::to_string(button_y) + "\n"
                                                    "2864 release\n"
                                                    "3100 capture " + d + "/continued.ppm\n")}));
    ProgramRun r;
    ASSERT_TRUE(wait_for_points_out(p, 900000, &r));
    EXPECT_TRUE(in_order(r.log, {"game::change_mode(7 SELECT)", "game points: none left, the continue notice opens (20 s)",
                                 "game points: the continue purchase is booked (20 points)",
                                 "game points: none left, the continue notice opens (20 s)",
                                 "game points: the continue notice ran out; the play ends",
                                 "game: the game points ran out; the play ends", "game::change_mode(17 GAMEOVER)",
                                 "game::change_mode(27 GAME_EXIT)"}))
        << r.log;
    Picture bought, notice, continued;
    ASSERT_TRUE(read_ppm(d + "/bought.ppm", &bought));
    ASSERT_TRUE(read_ppm(d + "/notice.ppm", &notice));
    ASSERT_TRUE(read_ppm(d + "/continued.ppm", &continued));
    EXPECT_TRUE(text_legible(bought, kGpFigure, "0020", kGpLook)) << "the package bought";
    EXPECT_TRUE(text_legible(notice, kGpFigure, "0000", kGpLook)) << "none left";
    const TextRegion body = {int((POPUP_ART_BODY.x + 2) * POPUP_ART_SX), int(POPUP_ART_BODY.y * POPUP_ART_SY),
                             int((POPUP_ART_BODY.w - 4) * POPUP_ART_SX), int(POPUP_ART_BODY.h * POPUP_ART_SY)};
    EXPECT_TRUE(text_legible(notice, body, "ＧＰ購入ボタンを押して下さい", {10, POPUP_ART_PROMPT_SIZE})) << "the notice's prompt";
    expect_continue_notice_foot(notice);
    const int left = shown_points(continued, 10, 20);
    EXPECT_GE(left, 14) << text_legible(continued, kGpFigure, "0017", kGpLook).message();
}

// The points run out in a battle: a credit without a card on the operator's own prices buys
// the smallest package (60 points here) and goes to a solo battle of five minutes; its points
// end in the battle, the continue notice's twenty seconds pass without a purchase and the play
// ends there. The battle ends without a result, and the log says so: the zeroed result record
// read as factor 0, winner 0, the line of a win by the enemies' defeat.
TEST(GamePoints, SoakPointsRunningOutInABattleEndItWithoutAResult) {
    if (!std::getenv("QVD_SOAK")) GTEST_SKIP() << "long run: set QVD_SOAK=1 (ctest -L soak)";
    Program p;
    store_battle_time(p.storage_root(), 300);
    if (HasFatalFailure()) return;
    {
        ku_test_reset_all();
        plat_set_storage_root(p.storage_root());
        ASSERT_GE(backup_setup(), 0);
        OperatorSetting& op = operator_settings();
        op.gp_bonus = 2;
        const int16_t prices[8] = {60, 120, 180, 300, 60, 0, 5, 0};
        for (int i = 0; i < 8; ++i) op.gp_price[i] = prices[i];
        op_setting_seal(&op);
        close_cabinet_backup();
    }
    const std::string d = p.dir();
    ASSERT_TRUE(p.start({"-log14"}, {{"QVD_TEST_UNPACED", ""},
                                     {"QVD_MAX_FRAMES", "60000"},
                                     p.input_script(cardless_to_select() + solo_credit_script(d, 520, false))}));
    ProgramRun r;
    ASSERT_TRUE(wait_for_points_out(p, 1200000, &r));
    EXPECT_TRUE(in_order(r.log, {"game::change_mode(14 GAME_LOOP)", "game points: none left, the continue notice opens (20 s)",
                                 "game points: the continue notice ran out; the play ends",
                                 "game: the game points ran out; the play ends", "game::change_mode(18 RESULT)",
                                 "battle: over without a result (the game points ran out)", "game::change_mode(17 GAMEOVER)"}))
        << r.log;
    EXPECT_EQ(r.log.find("battle: over (result factor"), std::string::npos) << r.log;
}
