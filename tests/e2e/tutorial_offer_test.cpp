// The tutorial offer in the running program, as a player with a card meets it after buying
// game points: a touch on a priced tutorial opens its confirmation window over the offer,
// its text legible in the window's frame with the price filled in; the window's "no" takes
// it away and the offer takes touches again, and the skip button goes on to the mode select
// without a tutorial played or a point charged.
#include <gtest/gtest.h>
#include "support/test_paths.h"

#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "attract/tutorial_art.h"
#include "card/cardfile.h"
#include "card/cardrec.h"
#include "e2e/card_script.h"
#include "e2e/program.h"
#include "e2e/solo_credit.h"
#include "hud/overlay_art.h"
#include "screens/entry_art.h"
#include "support/legibility.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kPin = "0472";  // the title server's PIN of the test card
constexpr uint32_t kCardId = 2003;


// The middle-sized message window of our art (a 220-wide frame from x 50, y 60 of the
// design), stretched onto the sub-monitor: its answers and its first text line.
constexpr float kWinX = 50, kWinY = 60, kWinW = 220;
constexpr int kYesX = int((160 - kWinW / 4) * POPUP_ART_SX), kNoX = int((160 + kWinW / 4) * POPUP_ART_SX);
constexpr int kAnswerY = int((kWinY + 96 + 8) * POPUP_ART_SY);
const TextRegion kWinLine{int((kWinX + 8) * POPUP_ART_SX) - 4, int((kWinY + 8) * POPUP_ART_SY) - 4,
                          int((kWinW - 16) * POPUP_ART_SX), 20};

uint32_t rgb_at(const Picture& pic, int x, int y) {
    const unsigned char* p = pic.at(x, y);
    return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
}
bool alike(uint32_t a, uint32_t b, int tolerance = 24) {
    for (int shift : {16, 8, 0})
        if (std::abs(int(a >> shift & 0xFF) - int(b >> shift & 0xFF)) > tolerance) return false;
    return true;
}

class TutorialOffer : public testing::Test {
protected:
    Program p;
    Helper title{p, "nsstand"};
    CardReaderTool reader{p};
    std::string card = p.dir() + "/pilot.card";
    std::string port_;

    void TearDown() override {
        reader.stop();
        title.stop();
    }
    bool start_title() {
        const std::string data = p.dir() + "/nsdata";
        std::error_code ec;
        fs::copy(test_source_dir() + "/tools/nsstand/data", data, fs::copy_options::recursive, ec);
        if (ec) return false;
        std::ofstream(data + "/cardinfo_response.txt") << "card_status=1\norvix_guid=77\nsecurity_code=" << kPin << "\n";
        if (!title.start(test_nsstand(), {"--port", "0", "--data", data})) return false;
        if (!title.wait_for_log("listening on 127.0.0.1:", 20000)) return false;
        const std::string out = title.output();
        const size_t at = out.find("127.0.0.1:") + 10;
        port_ = out.substr(at, out.find('\n', at) - at);
        return true;
    }
    bool start_cabinet(const std::string& script) {
        return p.start({"-log14"}, {{"QVD_TEST_UNPACED", "1"},
                                    {"QVD_MAX_FRAMES", "40000"},
                                    {"QVD_NS_STANDIN", "127.0.0.1:" + port_},
                                    p.input_script(script)});
    }
};

TEST_F(TutorialOffer, APricedTutorialAsksFirstAndItsNoGoesBackToTheOffer) {
    ASSERT_TRUE(write_registered_card(card, kCardId));
    ASSERT_TRUE(start_title()) << title.output();
    ASSERT_TRUE(reader.start(card, {"--insert-at", "604800"})) << reader.output();
    const std::string d = p.dir();
    ASSERT_TRUE(start_cabinet(card_entry_script(kPin) + "330 wait-mode tutorial 120\n" +
                              touch_at(400, tut_art_button_x(0), tut_art_button_y()) +  // basic controls
                              "460 capture " + d + "/confirm.ppm\n" +
                              touch_at(470, kNoX, kAnswerY) +
                              "530 capture " + d + "/offer_again.ppm\n" +
                              touch_at(540, tut_art_button_x(2), tut_art_button_y()) +  // on to the mode select
                              "550 wait-mode select 120\n"
                              "560 capture " + d + "/select.ppm\n"));
    ASSERT_TRUE(p.wait_for_log("system mode 4 (attract)", 300000)) << p.output();
    ASSERT_TRUE(reader.control("insert"));
    p.wait_for_log("window: frame captured (" + d + "/select.ppm)", 300000);
    p.signal(SIGTERM);
    const ProgramRun r = p.wait(60000);
    ASSERT_FALSE(r.timed_out);
    for (const std::string& line : missing_art_lines(r.log)) ADD_FAILURE() << line;
    EXPECT_EQ(r.exit_code, 0) << r.log;
    EXPECT_TRUE(in_order(r.log, {"game::change_mode(9 TUTORIAL)", "game::change_mode(7 SELECT)"})) << r.log;

    // The window over the offer: its first line with the basic tutorial's price (a fresh
    // root's operator price), its yes and no where the finger finds them.
    Picture confirm;
    ASSERT_TRUE(read_ppm(d + "/confirm.ppm", &confirm));
    TextLook ink{10, 12};
    ink.colour = 0xFF000000u;
    EXPECT_TRUE(text_legible(confirm, kWinLine, "260GPを消費して、基本操作のチュートリアルを受けます。", ink));
    EXPECT_TRUE(alike(rgb_at(confirm, kYesX, kAnswerY), HUD_ART_YES & 0xFFFFFFu)) << std::hex << rgb_at(confirm, kYesX, kAnswerY);
    EXPECT_TRUE(alike(rgb_at(confirm, kNoX, kAnswerY), HUD_ART_NO & 0xFFFFFFu)) << std::hex << rgb_at(confirm, kNoX, kAnswerY);

    // "No": the window has gone, the offer's buttons show again where the window's answers were.
    Picture again;
    ASSERT_TRUE(read_ppm(d + "/offer_again.ppm", &again));
    EXPECT_FALSE(text_legible(again, kWinLine, "260GPを消費して、基本操作のチュートリアルを受けます。", ink));
    EXPECT_FALSE(alike(rgb_at(again, kYesX, kAnswerY), HUD_ART_YES & 0xFFFFFFu));
    EXPECT_TRUE(label_legible(again, tutorial_art_skip_label()));
}

}  // namespace
