// A card's way into a credit in the running program: the reader tool holds the card, the
// stand-in title server answers the card check, an input script touches the sub-monitor
// where the entry's layouts put the keys. Each run has its own storage root; the tests
// check the modes entered, what the screens showed, what was written onto the card and
// that no digit of the PIN reaches a log or a file.
#include <gtest/gtest.h>
#include "support/test_paths.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

#include "base/bytes.h"
#include "card/backup.h"
#include "card/bookkeep.h"
#include "card/cardfile.h"
#include "card/cardrec.h"
#include "card/pdata.h"
#include "card/recmap.h"
#include "customize/cstm_demo_layout.h"
#include "customize/cstm_table.h"
#include "customize/custom_data.h"
#include "e2e/card_script.h"
#include "e2e/credit_rows.h"
#include "e2e/program.h"
#include "kulib/kulib.h"
#include "kulib/sysdata.h"
#include "platform/paths.h"
#include "venue/lfs_jobs.h"
#include "venue/lfs_store.h"
#include "e2e/solo_credit.h"
#include "attract/rank_cache.h"
#include "attract/tutorial_art.h"
#include "hud/overlay_art.h"
#include "ui2d/staff_roll_demo.h"
#include "screens/entry_art.h"
#include "screens/modeselect/ms_art.h"
#include "ui2d/text_art.h"
#include "support/legibility.h"
#include "result/entry_sub_card.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kPin = "0472";  // the title server's PIN of the test card
constexpr uint32_t kCardId = 2001;
constexpr uint32_t kConditionUnusable = 0x8;      // a card record's "cannot be used" bit
constexpr uint32_t kConditionRegistration = 0x7;  // its registration bits (2: done)
constexpr size_t kCardMaterials = 1048;           // the card record's 32 material counters (u16)

std::string file_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Waits until the helper's (or the program's) output holds `what` at least `n` times.
template <class Run>
bool wait_for_count(const Run& h, const std::string& what, size_t n, int timeout_ms) {
    for (int waited = 0; waited < timeout_ms; waited += 200) {
        if (count_of(h.output(), what) >= n) return true;
        usleep(200 * 1000);
    }
    return false;
}

// A line of text on the sub-monitor, in the region where its layout puts it.
testing::AssertionResult sub_text_legible(const std::string& capture, const TextRegion& at, const char* text,
                                          const TextLook& look) {
    Picture pic;
    if (!read_ppm(capture, &pic)) return testing::AssertionFailure() << "no capture " << capture;
    return text_legible(pic, at, text, look);
}
// A button's word of our art on the sub-monitor, where its layout puts it.
testing::AssertionResult word_legible(const std::string& capture, const TextArtPlaced& word) {
    Picture pic;
    if (!read_ppm(capture, &pic)) return testing::AssertionFailure() << "no capture " << capture;
    return label_legible(pic, word);
}
// Line `line` (0, 1) of the operator's balloon, whole and inside the balloon's frame (its
// text starts 6 pixels in; the lines are 13 apart and their boxes touch, so a first line is
// checked where no second line follows it).
testing::AssertionResult balloon_legible(const std::string& capture, const char* text, int line = 0) {
    const TextRegion at{int(ENTRY_ART_BALLOON_X) + 2, int(ENTRY_ART_BALLOON_Y) + 6 + 13 * line, int(ENTRY_ART_BALLOON_W) - 4, 16};
    return sub_text_legible(capture, at, text, {10, 13});
}

// The pilot's robot standing in its part of the pilot panel: many pixels off the panel's
// colour there, in several shades (a lit model, not a flat box), and the rows' words beside it
// still legible (the score's caption).
testing::AssertionResult robot_in_preview(const std::string& capture) {
    Picture pic;
    if (!read_ppm(capture, &pic)) return testing::AssertionFailure() << "no capture " << capture;
    const int x0 = entry_art_x(ENTRY_CARD_PREVIEW_X), y0 = entry_art_y(ENTRY_CARD_PREVIEW_Y);
    const int x1 = entry_art_x(ENTRY_CARD_PREVIEW_X + ENTRY_CARD_PREVIEW_W), y1 = entry_art_y(ENTRY_CARD_PREVIEW_Y + ENTRY_CARD_PREVIEW_H);
    std::map<uint32_t, int> count;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const unsigned char* p = pic.at(x, y);
            ++count[uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]];
        }
    int backdrop = 0;
    for (const auto& [c, n] : count) backdrop = std::max(backdrop, n);
    const int off = (x1 - x0) * (y1 - y0) - backdrop;
    if (off < 2000 || count.size() < 12)
        return testing::AssertionFailure() << off << " pixels off the panel's colour in " << count.size()
                                           << " colours: no robot in the preview";
    // Nothing of it over the panel's name band above the part (the band's own colour left of
    // the difficulty mark at the band's right end).
    const int by0 = entry_art_y(ENTRY_ART_CARD_PANEL_Y + 3), by1 = entry_art_y(ENTRY_ART_CARD_PANEL_Y + 19);
    const int bx1 = entry_art_x(ENTRY_ART_CARD_PANEL_X + 134);
    std::map<uint32_t, int> band;
    for (int y = by0; y < by1; ++y)
        for (int x = x0; x < bx1; ++x) {
            const unsigned char* p = pic.at(x, y);
            ++band[uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]];
        }
    int ground = 0;
    for (const auto& [c, n] : band) ground = std::max(ground, n);
    const int over = (bx1 - x0) * (by1 - by0) - ground;
    if (over > 4) return testing::AssertionFailure() << over << " pixels of the robot over the name band";
    return label_legible(pic, entry_art_label("entry_lbl_pilot_score"));
}

// The PIN as a number of its own (not inside a longer run of digits or hex).
bool holds_pin(const std::string& text) {
    static const std::regex pin(std::string("(^|[^0-9A-Fa-f])") + kPin + "([^0-9A-Fa-f]|$)");
    return std::regex_search(text, pin);
}


// The run: the title server, the reader with its card, the cabinet with its script.
class CardFlow : public testing::Test {
protected:
    Program p;
    Helper title{p, "nsstand"};
    CardReaderTool reader{p};
    std::string card = p.dir() + "/pilot.card";

    void TearDown() override {
        reader.stop();
        // The stand-in read every request the credit sent (an unreadable one is a fault of
        // the cabinet's codec or of the stand-in).
        if (title.running()) {
            EXPECT_EQ(title.output().find("unreadable request"), std::string::npos) << title.output();
        }
        title.stop();
    }

    // The stand-in's answers with the card check's answer given by `cardinfo` lines; with
    // `battle_seconds` its rule template 0 is a battle that long of 24 places, 23 of them bots
    // (the cabinet takes the server's parameters when it first reaches it).
    bool start_title(const std::string& cardinfo, int battle_seconds = 0, const std::vector<std::string>& extra = {}) {
        const std::string data = p.dir() + "/nsdata";
        std::error_code ec;
        fs::copy(test_source_dir() + "/tools/nsstand/data", data, fs::copy_options::recursive, ec);
        if (ec) return false;
        std::ofstream(data + "/cardinfo_response.txt") << cardinfo;
        std::vector<std::string> args = {"--port", "0", "--data", data};
        if (battle_seconds > 0) args.insert(args.end(), {"--rule0", std::to_string(battle_seconds)});
        args.insert(args.end(), extra.begin(), extra.end());
        if (!title.start(test_nsstand(), args)) return false;
        if (!title.wait_for_log("listening on 127.0.0.1:", 20000)) return false;
        const std::string out = title.output();
        const size_t at = out.find("127.0.0.1:") + 10;
        port_ = out.substr(at, out.find('\n', at) - at);
        return true;
    }

    // The venue file server's national ranking of this period as its fetch in the title
    // server's database window left it on the server cabinet's RAM disk, which a restart of the
    // program keeps: the cabinet has run once at the stand-in's place "0123" (its first run on
    // the board clears its storage, its first authentication at a place the venue's data), and
    // the ranking lies in its venue root: one row per score, ranks 1.. in order. The server
    // answers on a port of this run's own. Call after start_title.
    void keep_venue_national_ranking(const std::vector<int32_t>& scores) {
        ASSERT_TRUE(p.start({"-log14"}, {{"QVD_TEST_UNPACED", "1"}, {"QVD_TEST_NO_CARD_READER", "1"},
                                         {"QVD_NS_STANDIN", "127.0.0.1:" + port_}, p.input_script("0 wait-mode attract 300\n")}));
        // Authenticated at the venue's place: a later run at the same place keeps its data.
        ASSERT_TRUE(p.wait_for_log("AUTH: REQUEST DOWNLOAD INSTRUCTION SUCCESS", 300000)) << p.output();
        p.signal(SIGTERM);
        ASSERT_FALSE(p.wait(60000).timed_out);
        const std::string root = p.dir() + "/drive/y/ram/lfs_server";
        fs::create_directories(root);
        std::ofstream(root + "/" + lfs_version_marker_name());
        std::ofstream(root + "/PLACEID_30313233");
        std::string block(kLfsRankingBlock, '\0');
        auto* b = reinterpret_cast<uint8_t*>(block.data());
        bytes::put_u32le(b, kLfsRankingMagic);
        b[4] = 1;  // the ranking holds data
        for (size_t k = 0; k < scores.size(); ++k) {
            uint8_t* row = b + RANK_ROWS_OFS + RANK_ROW_SIZE * (k + 1);
            bytes::put_u16le(row + RROW_RANK, uint16_t(k + 1));
            bytes::put_u32le(row + RROW_SCORE, uint32_t(scores[k]));
            std::snprintf(reinterpret_cast<char*>(row + RROW_NAME), RROW_NAME_LEN, "RIVAL %zu", k + 1);
            // The top three show their robots: four parts each (the assault set).
            for (size_t i = 0; i < 4; ++i) bytes::put_u16le(row + RROW_PARTS + 4 * i, uint16_t(122 + i));
        }
        ASSERT_EQ(lfs_write_file_framed(block.size(), block.data(), root + "/" + lfs_ranking_file_name(0, 0, 0), -1, true), long(block.size()));
        const int port = 33000 + int(unsigned(getpid()) * 7 % 3000) * 3;
        p.write_file("qvd.conf", "VenueServiceEnable = true\nVenuePort = " + std::to_string(port) + "\n");
    }

    bool start_cabinet(const std::string& script) {
        return p.start({"-log14"}, {{"QVD_TEST_UNPACED", "1"},
                                    {"QVD_MAX_FRAMES", "40000"},
                                    {"QVD_NS_STANDIN", "127.0.0.1:" + port_},
                                    p.input_script(script)});
    }

    // Ends the run once the script's last wait is met (or the script failed); every screen the
    // card's credit showed had its art.
    ProgramRun finish(const std::string& last_line, int timeout_ms = 300000) {
        p.wait_for_log(last_line, timeout_ms);
        p.signal(SIGTERM);
        ProgramRun r = p.wait(60000);
        for (const std::string& line : missing_art_lines(r.log)) ADD_FAILURE() << line;
        return r;
    }

    // No digit of the PIN in the run's log or in any file the program wrote.
    void expect_no_pin(const ProgramRun& r) {
        EXPECT_FALSE(holds_pin(r.log)) << "the PIN is in the log";
        for (const auto& e : fs::recursive_directory_iterator(p.storage_root(), fs::directory_options::skip_permission_denied)) {
            if (!e.is_regular_file()) continue;
            EXPECT_FALSE(holds_pin(file_bytes(e.path().string()))) << "the PIN is in " << e.path();
        }
    }

    void pull_card_during_the_entry(const std::vector<std::string>& title_args);

    std::string port_;
};

std::string registered_answer() {
    return std::string("card_status=1\norvix_guid=77\nsecurity_code=") + kPin + "\n";
}

}  // namespace

// A registered card with a PIN, put into the reader while the attract runs: the card check
// asks the title server, "use the card" goes through the PIN keypad, the right PIN through
// the game points to the mode select.
namespace {
CardRecord card_record_of_file(const std::string& path) {
    CardRecord rec;
    CardFile f;
    if (card_file_load(f, path) && f.blocks.size() == 1) card_block_status(f.blocks[0], &rec);
    return rec;
}
}  // namespace

TEST_F(CardFlow, ACardWithItsPinReachesTheModeSelect) {
    ASSERT_TRUE(write_registered_card(card, kCardId));
    ASSERT_TRUE(start_title(registered_answer())) << title.output();
    ASSERT_TRUE(reader.start(card, {"--insert-at", "604800"})) << reader.output();
    const std::string d = p.dir();
    ASSERT_TRUE(start_cabinet(card_entry_script(kPin, {d}) +
                              "330 wait-mode select 240\n"
                              "460 capture " + d + "/select.ppm\n"));
    ASSERT_TRUE(p.wait_for_log("system mode 4 (attract)", 300000)) << p.output();
    ASSERT_TRUE(reader.control("insert"));
    ProgramRun r = finish("window: frame captured (" + d + "/select.ppm)");
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_code, 0) << r.log;
    EXPECT_TRUE(in_order(r.log, {"system mode 4 (attract)", "system mode 7 (card entry)", "card entry: mode 0 (entry check card)",
                                 "card entry: mode 6 (entry password)", "card entry: mode 1 (entry game point)",
                                 "system mode 8 (game)", "game::change_mode(7 SELECT)"}))
        << r.log;
    EXPECT_EQ(r.log.find("wrong PIN"), std::string::npos) << r.log;
    // The card check: its balloon's long second line inside the balloon, the pilot's name on
    // the pilot's panel.
    EXPECT_TRUE(balloon_legible(d + "/check.ppm", "使用しない場合は「カードなし」を選択してください。", 1));
    EXPECT_TRUE(sub_text_legible(d + "/check.ppm",
                                 {entry_art_x(ENTRY_ART_CARD_PANEL_X + 8) - 4, entry_art_y(ENTRY_ART_CARD_PANEL_Y + 6) - 4, 300, 28},
                                 "DEMO PILOT",
                                 {10, 18}));
    EXPECT_TRUE(balloon_legible(d + "/pin.ppm", "暗証番号を入力してください。"));
    // Every digit key shows its digit inside the key, the lower rows too (the balloon covers
    // none of them).
    for (int k = 0; k < 10; ++k) {
        const int col = k < 9 ? k % 3 : 1, row = k < 9 ? k / 3 : 3;
        const int x = entry_art_x(ENTRY_ART_PIN_KEY_X + 46 * col), y = entry_art_y(ENTRY_ART_PIN_KEY_Y + 36 * row);
        const char digit[2] = {"7894561230"[k], 0};
        EXPECT_TRUE(sub_text_legible(d + "/pin.ppm", {x, y, entry_art_x(40), entry_art_y(32)}, digit, {10, 26, 0.75f, 0.75f}))
            << "key " << digit;
    }
    EXPECT_TRUE(balloon_legible(d + "/gp.ppm", "コインを追加するか、購入するGPを選択してください。"));
    EXPECT_TRUE(balloon_legible(d + "/select.ppm", "ゲームモードを選択して"));
    // The buttons carry their words: the card check's choices, the keypad's function keys
    // (grey on their covers before a digit is in), the mode select's open entries.
    for (const char* w : {"entry_lbl_use", "entry_lbl_update"}) EXPECT_TRUE(word_legible(d + "/check.ppm", entry_art_label(w)));
    for (const char* w : {"entry_lbl_pin_correct_off", "entry_lbl_pin_decide_off", "entry_lbl_pin_cancel"})
        EXPECT_TRUE(word_legible(d + "/pin.ppm", entry_art_label(w)));
    for (const char* w : {"ms_lbl_cpu", "ms_lbl_custom", "ms_lbl_end"}) EXPECT_TRUE(word_legible(d + "/select.ppm", ms_art_label(w)));
    expect_no_pin(r);
}

// The card check's answer carries the pilot's standings; the loading screen of the credit's
// first battle lists them under its title: the national score with today's part, the store
// without a score in its no-data form, the event and the co-operative event the stand-in's
// parameters hold. The national score takes its rank in the venue's national ranking, which
// the cabinet fetched from the venue's file server at start-up; the events' rankings the
// venue does not hold, so those scores are out of rank.
TEST_F(CardFlow, TheLoadingScreenListsTheCardsRankings) {
    ASSERT_TRUE(write_registered_card(card, kCardId));
    ASSERT_TRUE(start_title(registered_answer() +
                                "ranking_tmp_score=12480del320deldel0del0deldel\n"
                                "ev_tmp_score_id=33del0del0del0del0del0del\n"
                                "ev_tmp_score=2400del400deldel0del0deldel0del0deldel0del0deldel0del0deldel0del0deldel\n"
                                "coop_tmp_score_id=8226\ncoop_tmp_score=960del120del\n",
                            60))
        << title.output();
    keep_venue_national_ranking({30000, 20000, 12000, 9000});
    if (HasFatalFailure()) return;
    ASSERT_TRUE(reader.start(card, {"--insert-at", "604800"})) << reader.output();
    const std::string d = p.dir();
    ASSERT_TRUE(start_cabinet(card_entry_script(kPin) +
                              "330 wait-mode select 240\n"
                              "430 touch 266 172\n434 release\n"   // the solo battle
                              "570 touch 262 280\n574 release\n"   // its start
                              "575 wait-mode lobby 60\n576 wait-mode game-setting 120\n577 wait-mode loading 120\n"
                              // Three frames of the screen's short stay (the wipe may still
                              // cover the first's right part): one shows the whole column.
                              "583 capture " + d + "/loading1.ppm\n587 capture " + d + "/loading2.ppm\n"
                              "591 capture " + d + "/loading3.ppm\n"));
    ASSERT_TRUE(p.wait_for_log("system mode 4 (attract)", 300000)) << p.output();
    // The card goes in once the national ranking is in the cabinet's cache.
    const std::string asked = "get_ranking request kind=0, zone=0 lfs_req=";
    ASSERT_TRUE(p.wait_for_log(asked, 120000)) << p.output();
    const std::string out = p.output();
    const std::string req = out.substr(out.find(asked) + asked.size(), out.find('\n', out.find(asked)) - out.find(asked) - asked.size());
    ASSERT_TRUE(p.wait_for_log("get_ranking successed lfs_req=" + req + "\n", 60000)) << p.output();
    ASSERT_TRUE(reader.control("insert"));
    ProgramRun r = finish("window: frame captured (" + d + "/loading3.ppm)");
    ASSERT_FALSE(r.timed_out);
    // 12480 points reach the third place (12000), as 12160 before today's 320 did.
    EXPECT_NE(r.log.find("entry: ranking 0 from the card information: rank 3 (before 3), 12480 points"), std::string::npos)
        << r.log;
    testing::AssertionResult shown = testing::AssertionFailure() << "no capture";
    for (int k = 1; k <= 3 && !shown; ++k) {
        Picture pic;
        if (!read_ppm(d + "/loading" + std::to_string(k) + ".ppm", &pic)) continue;
        shown = ranking_column_shows(pic, {{"ranking_zenkoku", "", "12480"},
                                           {"ranking_tenpo", "NO DATA", "---"},
                                           {"ranking_eve", "NO RANK", "2400"},
                                           {"ranking_uni", "NO RANK", "960"}});
    }
    EXPECT_TRUE(shown);
}

// The tutorial offer after the game points: the operator's balloon legible in its frame, the
// three buttons on the sub-monitor at their layout's places (the design stretched as the
// entry's frame is), the prices on the first two readable, and a touch on the third as drawn
// goes on to the mode select at once.
TEST_F(CardFlow, TheTutorialOfferShowsItsButtonsAtTheirPlacesAndItsSkipGoesOn) {
    ASSERT_TRUE(write_registered_card(card, kCardId));
    ASSERT_TRUE(start_title(registered_answer())) << title.output();
    ASSERT_TRUE(reader.start(card, {"--insert-at", "604800"})) << reader.output();
    const std::string d = p.dir();
    ASSERT_TRUE(start_cabinet(card_entry_script(kPin) +
                              "330 wait-mode tutorial 120\n"
                              "390 capture " + d + "/offer.ppm\n" +
                              touch_at(400, tut_art_button_x(2), tut_art_button_y()) +
                              "410 wait-mode select 120\n"
                              "420 capture " + d + "/select.ppm\n"));
    ASSERT_TRUE(p.wait_for_log("system mode 4 (attract)", 300000)) << p.output();
    ASSERT_TRUE(reader.control("insert"));
    ProgramRun r = finish("window: frame captured (" + d + "/select.ppm)");
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_code, 0) << r.log;
    EXPECT_TRUE(in_order(r.log, {"game::change_mode(9 TUTORIAL)", "game::change_mode(7 SELECT)"})) << r.log;
    EXPECT_TRUE(balloon_legible(d + "/offer.ppm", "チュートリアルモードを選択してください。"));
    Picture offer;
    ASSERT_TRUE(read_ppm(d + "/offer.ppm", &offer));
    // Each plate in the button's colour over its whole stretched box, the ground between them not
    // (the third's centre holds its word: its plate is read beside the word, level with the touch).
    for (int i = 0; i < 3; ++i) {
        const int x0 = entry_art_x(TUT_ART_BUTTON_X + TUT_ART_BUTTON_STEP * float(i)), y0 = entry_art_y(TUT_ART_BUTTON_Y);
        const int x1 = entry_art_x(TUT_ART_BUTTON_X + TUT_ART_BUTTON_STEP * float(i) + TUT_ART_BUTTON_W),
                  y1 = entry_art_y(TUT_ART_BUTTON_Y + TUT_ART_BUTTON_H);
        const int mid_x = i == 2 ? x1 - 12 : tut_art_button_x(i);
        for (auto [x, y] : {std::pair{x0 + 12, y0 + 6}, std::pair{x1 - 12, y1 - 6}, std::pair{(x0 + x1) / 2, y1 - 6},
                            std::pair{mid_x, tut_art_button_y()}}) {
            const unsigned char* px = offer.at(x, y);
            EXPECT_TRUE(px[0] > 150 && px[1] > 120 && px[2] < 60)
                << "button " << i << " at " << x << ", " << y << ": " << int(px[0]) << " " << int(px[1]) << " " << int(px[2]);
        }
        if (i < 2) {
            const unsigned char* gap = offer.at(x1 + 24, tut_art_button_y());
            EXPECT_FALSE(gap[0] > 150 && gap[1] > 120 && gap[2] < 60) << "between buttons " << i << " and " << i + 1;
        }
    }
    // The first two name their tutorials, with the prices (a fresh root's operator prices of
    // the two tutorials) ending where their nodes put them and the unit after; the header
    // names the screen; the count-down shows its seconds in the time plate.
    const char* const prices[2] = {"260", "520"};
    for (int i = 0; i < 2; ++i) {
        const int right = entry_art_x(TUT_ART_BUTTON_X + TUT_ART_BUTTON_STEP * float(i) + TUT_ART_PRICE_RIGHT);
        const TextRegion at{right - 100, entry_art_y(TUT_ART_BUTTON_Y + TUT_ART_PRICE_Y) - 4, 104, int(TUT_ART_PRICE_CELL) + 10};
        EXPECT_TRUE(text_legible(offer, at, prices[i], {10, TUT_ART_PRICE_CELL})) << "price of button " << i;
    }
    for (const char* w : {"tut_lbl_title", "tut_lbl_basic", "tut_lbl_rules", "tut_lbl_gp_basic", "tut_lbl_gp_rules"})
        EXPECT_TRUE(label_legible(offer, tutorial_art_offer_label(w))) << w;
    bool counted = false;
    for (int s = 99; s >= 0 && !counted; --s) {
        char t[12];
        std::snprintf(t, sizeof t, "%02d", s);
        counted = legibility_check(offer, {entry_art_x(ENTRY_ART_DIGIT_X) - 4, entry_art_y(ENTRY_ART_DIGIT_Y) - 4, 60,
                                           int(ENTRY_ART_COUNT_CELL) + 10},
                                   t, {TEXT_ART_LABEL_FONT, ENTRY_ART_COUNT_CELL})
                      .ok;
    }
    EXPECT_TRUE(counted) << "the count-down's seconds";
    // The third carries the name the balloon gives it.
    EXPECT_TRUE(label_legible(offer, tutorial_art_skip_label()));
}

// The title server's general flags offer the special movie to a card credit: the mode select
// shows its entry with its word at the menu's eighth place; a touch there brings the notice
// (legible in its window), its yes the staff roll, whose leave button shows its word once
// the panel is touched, over the band with the pilot's name.
TEST_F(CardFlow, TheSpecialMovieEntryOfACardCreditReachesTheStaffRoll) {
    ASSERT_TRUE(write_registered_card(card, kCardId));
    ASSERT_TRUE(start_title(registered_answer())) << title.output();
    ASSERT_TRUE(reader.start(card, {"--insert-at", "604800"})) << reader.output();
    const std::string d = p.dir();
    const MsArtRect sp = ms_art_px(ms_art_entry_rect(7));
    const int yes_x = int(110 * POPUP_ART_SX), yes_y = int((POPUP_ART_BUTTON_Y + 8) * POPUP_ART_SY);
    ASSERT_TRUE(start_cabinet(card_entry_script(kPin) +
                              "330 wait-mode select 240\n"
                              "460 capture " + d + "/select.ppm\n" +
                              touch_at(480, int(sp.x + sp.w / 2), int(sp.y + sp.h / 2)) +  // "t_btn_sp"
                              "540 capture " + d + "/notice.ppm\n" +
                              touch_at(560, yes_x, yes_y) +  // the notice's yes
                              "570 wait-mode staffroll 120\n"
                              "600 touch 200 300\n"      // any touch brings the leave button
                              "604 release\n"
                              "660 capture " + d + "/staffroll.ppm\n"));
    ASSERT_TRUE(p.wait_for_log("system mode 4 (attract)", 300000)) << p.output();
    ASSERT_TRUE(reader.control("insert"));
    ProgramRun r = finish("window: frame captured (" + d + "/staffroll.ppm)");
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_code, 0) << r.log;
    EXPECT_TRUE(in_order(r.log, {"game::change_mode(7 SELECT)", "STAFFROLL"})) << r.log;
    EXPECT_TRUE(word_legible(d + "/select.ppm", entry_art_label(ENTRY_ART_SP_LABEL)));
    EXPECT_TRUE(sub_text_legible(d + "/notice.ppm",
                                 {int((POPUP_ART_BODY.x + 2) * POPUP_ART_SX), int(POPUP_ART_BODY.y * POPUP_ART_SY),
                                  int((POPUP_ART_BODY.w - 4) * POPUP_ART_SX), int(POPUP_ART_BODY.h * POPUP_ART_SY)},
                                 "ムービーの再生は一回のプレイにつき一度となります。", {10, POPUP_ART_TEXT_CELL}));
    EXPECT_TRUE(word_legible(d + "/staffroll.ppm", staff_roll_demo_button_label()));
    // The band carries the pilot's name as the printer prints it.
    EXPECT_TRUE(sub_text_legible(d + "/staffroll.ppm", {172, 524, 400, 36}, "DEMO PILOT", {10, 24}));
}

// A touch on a region of the customise screens' demo layouts, as the player's finger
// finds it (held four frames).
std::string cstm_touch(long frame, int scene, const char* node) {
    float x = 0, y = 0;
    if (!cstm_demo_region_centre(scene, node, &x, &y)) return "";
    return touch_at(frame, int(x), int(y));
}

// A pixel of a picture as 0xRRGGBB, and whether two are alike.
uint32_t rgb_at(const Picture& pic, int x, int y) {
    const unsigned char* p = pic.at(x, y);
    return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
}
bool alike(uint32_t a, uint32_t b, int tolerance = 20) {
    for (int shift : {16, 8, 0})
        if (std::abs(int(a >> shift & 0xFF) - int(b >> shift & 0xFF)) > tolerance) return false;
    return true;
}

// The robot the sub-monitor turns beside its lists: its armour and frame are grey, lit
// pixels (the backdrop there is the dark, blue-tinged sky and the buildings' dark walls with
// yellow windows), counted in the part of the screen left of the lists where the robot stands.
int robot_pixels(const Picture& pic, int x0, int x1, int y0, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const unsigned char* p = pic.at(x, y);
            const int hi = std::max({p[0], p[1], p[2]}), lo = std::min({p[0], p[1], p[2]});
            if (hi - lo <= 30 && p[0] + p[1] + p[2] >= 3 * 45) ++n;
        }
    return n;
}

// A card credit with the starting robot through the game points and the customise
// screens: the game points' sizes carry their units; the customise menu its buttons' words;
// the robot screen its categories as rows with the equipped parts' names, the legs' list
// with its first row and the list's buttons; the paint screen, the legs chosen, the parts'
// buttons and a palette of swatches at their cells; on both the robot beside them; before
// them the card check's robot in the pilot panel. The words are our art's, the names the
// printer's.
TEST_F(CardFlow, TheGamePointsAndCustomiseScreensShowTheirWordsNamesAndPalette) {
    ASSERT_TRUE(cstm_table_install(cstm_table_demo()));  // the starting robot's ownership bits
    struct TableRelease {
        ~TableRelease() { cstm_table_release(); }
    } release;
    ASSERT_TRUE(write_registered_card(card, kCardId, "DEMO PILOT", true));
    ASSERT_TRUE(start_title(registered_answer())) << title.output();
    ASSERT_TRUE(reader.start(card, {"--insert-at", "604800"})) << reader.output();
    const std::string d = p.dir();
    auto at = [](long f) { return std::to_string(f); };
    std::string s = card_entry_script(kPin, {d}) +
                    "330 wait-mode select 240\n"
                    "430 touch 266 408\n"  // "t_m_custom"
                    "434 release\n"
                    "435 wait-mode customize-menu 120\n"
                    "530 capture " + d + "/menu.ppm\n";
    // The card check once the pilot's robot is loaded, just before "use the card".
    const std::string use = "80 touch 208 400\n";
    ASSERT_NE(s.find(use), std::string::npos);
    s.replace(s.find(use), use.size(), "79 capture " + d + "/check_robot.ppm\n" + use);
    s += cstm_touch(540, 8, "t_kitai") + at(545) + " wait-mode customize-robot 60\n";
    s += cstm_touch(640, 6, "t_parts_leg") + at(730) + " capture " + d + "/robot.ppm\n";
    s += cstm_touch(740, 6, "t_close") + cstm_touch(800, 3, "t_01") + at(805) + " wait-mode customize-question 30\n";
    s += touch_at(850, 384, 328) + at(855) + " wait-mode customize-menu 60\n";  // yes: back to the menu
    s += cstm_touch(940, 8, "t_color") + at(945) + " wait-mode customize-paint 60\n";
    s += cstm_touch(1030, 5, "t_color_leg") + at(1110) + " capture " + d + "/paint.ppm\n";  // the legs' colours
    ASSERT_TRUE(start_cabinet(s));
    ASSERT_TRUE(p.wait_for_log("system mode 4 (attract)", 300000)) << p.output();
    ASSERT_TRUE(reader.control("insert"));
    ProgramRun r = finish("window: frame captured (" + d + "/paint.ppm)");
    ASSERT_FALSE(r.timed_out);
    EXPECT_TRUE(in_order(r.log, {"card entry: mode 1 (entry game point)", "game::change_mode(8 CUSTOMIZE)", "cstm: mode 1 (robot)",
                                 "cstm: mode 0 (menu)", "cstm: mode 3 (paint)", "window: frame captured (" + d + "/paint.ppm)"}))
        << r.log;

    EXPECT_TRUE(robot_in_preview(d + "/check_robot.ppm"));
    EXPECT_FALSE(word_legible(d + "/check_robot.ppm", entry_art_label("entry_lbl_robo_loading")))
        << "the robot's loading plate has left once the robot stands";
    Picture pic;
    ASSERT_TRUE(read_ppm(d + "/gp.ppm", &pic));
    for (const char* w : {"entry_lbl_gp_s", "entry_lbl_credit_s", "entry_lbl_gp_m", "entry_lbl_credit_m"})
        EXPECT_TRUE(label_legible(pic, entry_art_label(w)));
    // The help window's title reads inside it, and the clock's plate on the bottom line shows
    // whole beside it (the window once covered all but its right end).
    EXPECT_TRUE(text_legible(pic, {int(20 * 3.2f), int(180 * 2.0f), int(ENTRY_ART_GP_HELP_W * 3.2f), 44}, "ゲームポイント(GP)とは", {10, 20}));
    EXPECT_TRUE(text_legible(pic, {int(20 * 3.2f), int(ENTRY_ART_GP_HELP_INSET_Y * 2.0f), int(ENTRY_ART_GP_HELP_W * 3.2f), 28},
                             "・ゲームをプレイするために必要なポイントです。", {10, 14}))
        << "the help's first line";
    {
        // The gold lines (the printer's 0xFFC600) stand well off their ground.
        auto luma = [](uint32_t c) { return (299 * int(c >> 16 & 0xFF) + 587 * int(c >> 8 & 0xFF) + 114 * int(c & 0xFF)) / 1000; };
        const uint32_t ground = rgb_at(pic, int(26 * 3.2f), int((ENTRY_ART_GP_HELP_INSET_Y + 3) * 2.0f));
        EXPECT_GE(std::abs(luma(0xFFC600) - luma(ground)), 70) << "the help lines' ground " << std::hex << ground;
    }
    for (float x : {ENTRY_ART_CLOCK_X + 40, ENTRY_ART_CLOCK_X + 80})
        EXPECT_TRUE(alike(rgb_at(pic, int(x * 3.2f), int((ENTRY_ART_CLOCK_Y + 8) * 2.0f)), ENTRY_ART_CLOCK & 0xFFFFFF))
            << "the clock's plate at " << x;

    ASSERT_TRUE(read_ppm(d + "/menu.ppm", &pic));
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(label_legible(pic, cstm_demo_menu_label(i))) << "menu button " << i;

    // The robot screen: the category rows name the parts worn (the demo parts' series
    // "バスティオン"), the legs' list its first row; the list's and the camera's words.
    ASSERT_TRUE(read_ppm(d + "/robot.ppm", &pic));
    const TextLook row{10, CSTM_DEMO_TEXT_CELL};
    const char* const kWorn[3][2] = {{"t_parts_head", "バスティオン 頭部"},
                                        {"t_parts_body", "バスティオン 胴部"},
                                        {"t_parts_arm", "バスティオン 腕部"}};
    for (const auto& w : kWorn) {
        float x = 0, y = 0;
        ASSERT_TRUE(cstm_demo_region_centre(6, w[0], &x, &y));
        EXPECT_TRUE(text_legible(pic, {int(x) - 130, int(y) - 24, 260, 36}, w[1], row)) << w[0];
        EXPECT_TRUE(alike(rgb_at(pic, int(x) + 120, int(y) + 12), CSTM_DEMO_ROW & 0xFFFFFF)) << w[0] << ": its row's plate";
    }
    float lx = 0, ly = 0;
    ASSERT_TRUE(cstm_demo_region_centre(6, "t_win_01", &lx, &ly));
    EXPECT_TRUE(text_legible(pic, {int(lx) - 130, int(ly) - 24, 260, 36}, "バスティオン", row)) << "the legs' list's first row";
    for (const char* w : {"btn_equip", "btn_close", "btn_camera_cust_kitai"}) {
        TextArtPlaced word;
        ASSERT_TRUE(cstm_demo_label(6, w, &word)) << w;
        EXPECT_TRUE(label_legible(pic, word));
    }
    // The detail window beside the list: the worn legs and the candidate (the same demo legs,
    // weighing 799) each read their armour row and their weight from the parts data.
    const TextLook value{10, CSTM_DEMO_WINDOW_TEXT_CELL};
    for (const char* side : {"win_soubi_E_p1", "win_soubi_S_p1"})
        for (const auto& [node, text] : {std::pair{"para_tit_01_DM", "装甲"}, std::pair{"weight_DM", "799"}}) {
            float x = 0, y = 0;
            ASSERT_TRUE(cstm_demo_window_node(side, node, &x, &y)) << side << " " << node;
            EXPECT_TRUE(text_legible(pic, {int(x) - 4, int(y) - 4, 88, int(CSTM_DEMO_WINDOW_TEXT_CELL) + 8}, text, value))
                << side << " " << node;
        }
    // The robot stands in its room between the chart's column and the category words, which
    // start right of it; nothing of the layout lies there, so the robot's pixels are its own.
    const CstmDemoRect room = CSTM_DEMO_ROBOT_RECT;
    TextArtPlaced head_word;
    ASSERT_TRUE(cstm_demo_label(6, "btn_parts_base_head", &head_word));
    EXPECT_GE(head_word.x, int(room.x + room.w)) << "the category words right of the robot's room";
    EXPECT_GE(int(CSTM_DEMO_WINDOW_RECT.x), int(room.x + room.w)) << "the detail window right of the robot's room";
    EXPECT_GT(robot_pixels(pic, int(room.x), int(room.x + room.w), 40, 330), 600) << "the robot in its room";

    // The paint screen: the parts' buttons with their words; the palette's first cell a
    // swatch of one of the demo colours inside its dark plate.
    ASSERT_TRUE(read_ppm(d + "/paint.ppm", &pic));
    for (const char* w : {"btn_bui_head", "btn_bui_body", "btn_bui_arm", "btn_bui_leg", "btn_all"}) {
        TextArtPlaced word;
        ASSERT_TRUE(cstm_demo_label(5, w, &word)) << w;
        EXPECT_TRUE(label_legible(pic, word));
    }
    // The card owns colours 1 and 2 (items 219 and 220, by item code): cells A1 and A2
    // show their own swatches.
    float cx = 0, cy = 0;
    for (int k = 0; k < 2; ++k) {
        const char* cell = k == 0 ? "t_color_A1" : "t_color_A2";
        ASSERT_TRUE(cstm_demo_region_centre(5, cell, &cx, &cy));
        const uint32_t swatch = rgb_at(pic, int(cx) - 12, int(cy) - 12);
        EXPECT_TRUE(alike(swatch, cstm_demo_swatch_colour(k + 1) & 0xFFFFFF, 12)) << cell << " " << std::hex << swatch;
    }
    ASSERT_TRUE(cstm_demo_region_centre(5, "t_color_A1", &cx, &cy));
    EXPECT_TRUE(alike(rgb_at(pic, int(cx) - 24, int(cy) + 20), CSTM_DEMO_ROW & 0xFFFFFF)) << "the cell's plate";
    EXPECT_GT(robot_pixels(pic, 260, int(cx) - 26, 40, 330), 600) << "the robot beside the palette";
}

// A material transfer the player asked for on the web service arrives with the card
// information; the card holds none of the material, so customise's first Menu cancels it at
// once with its notice (the request line legible in the window) and, after its OK, writes
// the answer "not possible" with the request's sequence bit onto the card.
TEST_F(CardFlow, AWebTransferTheCardCannotPayIsCancelledOnTheCard) {
    ASSERT_TRUE(write_registered_card(card, kCardId, "DEMO PILOT", true));
    ASSERT_TRUE(start_title(registered_answer() + "mattrans_seq=1\nmattrans_materials=3del5deldel\n")) << title.output();
    ASSERT_TRUE(reader.start(card, {"--insert-at", "604800"})) << reader.output();
    const std::string d = p.dir();
    const std::string s = card_entry_script(kPin, {d}) +
                          "330 wait-mode select 240\n"
                          "430 touch 266 408\n"  // "t_m_custom"
                          "434 release\n"
                          "435 wait-mode customize-question 120\n"
                          "480 capture " + d + "/transfer.ppm\n" +
                          touch_at(490, int(160 * POPUP_ART_SX), int((60 + 96 + 8) * POPUP_ART_SY)) +  // OK
                          "495 wait-mode customize-menu 60\n"
                          "700 capture " + d + "/menu.ppm\n";
    ASSERT_TRUE(start_cabinet(s));
    ASSERT_TRUE(p.wait_for_log("system mode 4 (attract)", 300000)) << p.output();
    ASSERT_TRUE(reader.control("insert"));
    ProgramRun r = finish("window: frame captured (" + d + "/menu.ppm)");
    ASSERT_FALSE(r.timed_out);
    EXPECT_TRUE(in_order(r.log, {"game::change_mode(8 CUSTOMIZE)", "cstm: mode 0 (menu)", "cstm: question 39",
                                 "window: frame captured (" + d + "/menu.ppm)"}))
        << r.log;
    Picture pic;
    ASSERT_TRUE(read_ppm(d + "/transfer.ppm", &pic));
    TextLook ink{10, 12};
    ink.colour = 0xFF000000u;
    const TextRegion line{int((80 + 8) * POPUP_ART_SX) - 4, int((60 + 8) * POPUP_ART_SY) - 4, int((160 - 16) * POPUP_ART_SX), 20};
    EXPECT_TRUE(text_legible(pic, line, "ＯＲＶＩＸから素材送信リクエストがあります。", ink));
    PlayerSaveRecord save;
    save_record_from_card(card_record_of_file(card), save);
    EXPECT_EQ(save.b[79], (1 << 2) | 3) << "the request's sequence bit and the answer 3 (not possible)";
}

// Four wrong PINs: each wrong one shows the notice with the tries left, the fourth the
// lock-out; the card goes back as it came and the entry waits at the card check again.
TEST_F(CardFlow, FourWrongPinsLockTheCardOutAndLeaveItUntouched) {
    ASSERT_TRUE(write_registered_card(card, kCardId));
    const std::string before = file_bytes(card);
    ASSERT_TRUE(start_title(registered_answer())) << title.output();
    ASSERT_TRUE(reader.start(card, {"--insert-at", "604800"})) << reader.output();
    const std::string d = p.dir();
    std::string script = "0 wait-mode attract 300\n"
                         "40 wait-mode entry-card-checked 240\n"
                         "80 touch 208 400\n"
                         "84 release\n"
                         "90 wait-mode entry-password 60\n";
    long f = 160;
    for (int k = 0; k < 4; ++k) {
        script += type_pin(f, "1111");
        script += std::to_string(f + 120) + " capture " + d + "/wrong" + std::to_string(k) + ".ppm\n";
        script += touch_at(f + 140, 512, 328);  // the notice's OK
        f += 300;
    }
    ASSERT_TRUE(start_cabinet(script));
    ASSERT_TRUE(p.wait_for_log("system mode 4 (attract)", 300000)) << p.output();
    ASSERT_TRUE(reader.control("insert"));
    // The card check again, the card given back: the entry may be back there before the
    // script's last step, so the run ends on the log rather than on a wait of the script.
    ASSERT_TRUE(p.wait_for_log("entry: wrong PIN (0 tries left)", 240000)) << p.output();
    EXPECT_TRUE(wait_for_count(p, "card entry: mode 0 (entry check card)", 2, 60000)) << p.output();
    p.signal(SIGTERM);
    ProgramRun r = p.wait(60000);
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_code, 0) << r.log;
    EXPECT_TRUE(in_order(r.log, {"card entry: mode 6 (entry password)", "entry: wrong PIN (3 tries left)",
                                 "entry: wrong PIN (2 tries left)", "entry: wrong PIN (1 tries left)",
                                 "entry: wrong PIN (0 tries left)", "card entry: mode 0 (entry check card)"}))
        << r.log;
    EXPECT_EQ(r.log.find("system mode 8 (game)"), std::string::npos) << r.log;
    // The notice over the keypad (its window from x 160 to 864): its text, black, then the
    // red warning and the tries left, each line inside the window.
    for (int k = 0; k < 3; ++k) {
        const std::string cap = d + "/wrong" + std::to_string(k) + ".ppm";
        const std::string left = "あと" + std::to_string(3 - k) + "回まで入力できます。";
        EXPECT_TRUE(sub_text_legible(cap, {180, 130, 680, 30}, "暗証番号が違います。", {10, 20})) << cap;
        EXPECT_TRUE(sub_text_legible(cap, {180, 170, 680, 30}, "！！注意！！", {10, 20})) << cap;
        EXPECT_TRUE(sub_text_legible(cap, {180, 190, 680, 30}, left.c_str(), {10, 20})) << cap;
    }
    const std::string rl = reader.output();
    EXPECT_TRUE(in_order(rl, {"READ block 0: ok", "EJECT: card out"})) << rl;
    EXPECT_EQ(rl.find("WRITE"), std::string::npos) << rl;
    EXPECT_EQ(file_bytes(card), before) << "the card file changed";
    expect_no_pin(r);
}

// A blank card: the card check offers the registration; the character, then the name typed
// on the sub-monitor's keyboard; the card is written with that pilot, registered, and given
// back. Put in again at once, it is read as the registered card it now is and the credit
// goes on through the game points to the mode select.
TEST_F(CardFlow, ABlankCardIsRegisteredWithTheNameTyped) {
    fs::copy_file(p.dir() + "/rom/card/blank.card", card);
    ASSERT_TRUE(start_title("")) << title.output();
    ASSERT_TRUE(reader.start(card, {"--insert-at", "604800"})) << reader.output();
    const std::string d = p.dir();
    const std::string script = "0 wait-mode attract 300\n"
                               "10 coin1 tap 4\n"
                               "40 wait-mode entry-card-checked 240\n"
                               "80 touch 208 400\n"        // "t_c_use": the registration
                              "84 release\n"
                              "90 wait-mode entry-select-chara 60\n"
                              "160 capture " + d + "/chara.ppm\n"
                              "180 touch 883 432\n"      // "t_kettei"
                              "184 release\n"
                              "240 touch 384 328\n"      // the question's YES
                              "244 release\n"
                              "250 wait-mode entry-name-entry 60\n"
                              "320 touch 64 190\n"        // "t_A01"
                              "324 release\n"
                              "360 touch 144 190\n"        // "t_A02"
                              "364 release\n"
                              "400 touch 227 190\n"        // "t_A03"
                              "404 release\n"
                              "440 capture " + d + "/name.ppm\n"
                              "460 touch 910 440\n"      // "t_kettei"
                              "464 release\n"
                              "520 touch 384 328\n"      // the question's YES
                              "524 release\n"
                              "530 wait-mode entry-regist 60\n"
                              "590 capture " + d + "/regist.ppm\n"
                              "600 wait-mode entry-check-card 240\n"
                              "640 wait-mode entry-card-checked 40\n"  // the card put in again
                              "680 touch 208 400\n"       // "t_c_use"
                              "684 release\n"
                              "690 wait-mode entry-game-point 60\n"
                              "760 touch 192 260\n"      // "t_circle_gp_btn_s"
                              "764 release\n"
                              "770 wait-mode select 240\n"
                              "900 capture " + d + "/select.ppm\n";
    ASSERT_TRUE(start_cabinet(script));
    ASSERT_TRUE(p.wait_for_log("system mode 4 (attract)", 300000)) << p.output();
    ASSERT_TRUE(reader.control("insert"));
    ASSERT_TRUE(reader.wait_for_log("WRITE block 0: ok", 240000)) << reader.output() << p.output();
    ASSERT_TRUE(wait_for_count(reader, "EJECT: card out", 1, 120000)) << reader.output();
    ASSERT_TRUE(reader.control("insert"));
    ProgramRun r = finish("window: frame captured (" + d + "/select.ppm)");
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_code, 0) << r.log;
    EXPECT_TRUE(in_order(r.log, {"system mode 7 (card entry)", "card entry: mode 0 (entry check card)",
                                 "entry: card checked (card state 2)", "card entry: mode 2 (entry select chara)",
                                 "card entry: mode 3 (entry name entry)", "entry: player name fixed",
                                 "card entry: mode 4 (entry regist)", "card entry: mode 0 (entry check card)",
                                 "entry: card checked (card state 1)", "card entry: mode 1 (entry game point)",
                                 "system mode 8 (game)", "game::change_mode(7 SELECT)"}))
        << r.log;
    EXPECT_EQ(r.log.find("card write failed"), std::string::npos) << r.log;
    EXPECT_TRUE(in_order(reader.output(), {"READ block 0", "WRITE block 0: ok", "READ block 0", "EJECT: card out",
                                           "card 1001 inserted", "READ block 0: ok"}))
        << reader.output();
    EXPECT_TRUE(balloon_legible(d + "/select.ppm", "ゲームモードを選択して"));
    EXPECT_TRUE(balloon_legible(d + "/chara.ppm", "画面をタッチして"));
    EXPECT_TRUE(balloon_legible(d + "/name.ppm", "プレイヤー名を入力してください。"));
    // The name typed, a letter in each of the name's first cells; the keys' labels inside
    // their keys.
    const char* const typed[3] = {"あ", "か", "さ"};
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(sub_text_legible(d + "/name.ppm",
                                     {entry_art_x(ENTRY_ART_NAME_X + 24 * i), entry_art_y(ENTRY_ART_NAME_Y) - 6, entry_art_x(24), entry_art_y(24) + 12},
                                     typed[i], {11, 24}))
            << "cell " << i;
    const char* const first_row[12] = {"あ", "か", "さ", "た", "な", "は", "ま", "や", "ら", "わ", "ぁ", "っ"};
    for (int k = 0; k < 12; ++k) {
        const int x = entry_art_x(ENTRY_ART_KEY_X + ENTRY_ART_KEY_DX * float(k)), y = entry_art_y(ENTRY_ART_KEY_Y);
        // Scaled to 0.6 from the printer's 24-unit glyphs, a label matches a little less.
        EXPECT_TRUE(sub_text_legible(d + "/name.ppm", {x, y, entry_art_x(24), entry_art_y(22)}, first_row[k],
                                     {11, 24, 0.6f, 0.6f, 0, 0.8f}))
            << "key " << k;
    }
    CardFile written;
    ASSERT_TRUE(card_file_load(written, card));
    ASSERT_EQ(written.blocks.size(), 1u);
    CardRecord rec;
    const uint32_t status = card_block_status(written.blocks[0], &rec);
    EXPECT_EQ(status & cardstat::DAMAGE, 0u) << std::hex << status;
    EXPECT_TRUE(status & cardstat::VALID) << std::hex << status;
    EXPECT_EQ(status & (cardstat::BLANK | cardstat::UNREGISTERED), 0u) << "the registration is finished";
    EXPECT_TRUE(card_record_crc_ok(rec));
    EXPECT_EQ(card_record_name(rec), "あかさ");
    EXPECT_EQ(card_rec_u32(rec, cardofs::CARD_ID), 1001u);
    EXPECT_EQ(card_rec_u32(rec, cardofs::CONDITION) & kConditionRegistration, 2u) << "registered";
    EXPECT_EQ(card_rec_u32(rec, cardofs::CONDITION) & kConditionUnusable, 0u);
}

// The card pulled out once the title server has answered for it and the card check waits
// for a choice: the entry gives the card up (the title server hears the card is released),
// the card check runs out and the entry ends in the attract; the card file is exactly what
// it was.
// The card pulled at once after its check: the entry ends, the card is as it was, and the
// title server hears of its release. `title_args`: how the title server answers.
void CardFlow::pull_card_during_the_entry(const std::vector<std::string>& title_args) {
    ASSERT_TRUE(write_registered_card(card, kCardId));
    const std::string before = file_bytes(card);
    ASSERT_TRUE(start_title(registered_answer(), 0, title_args)) << title.output();
    ASSERT_TRUE(reader.start(card, {"--insert-at", "604800"})) << reader.output();
    ASSERT_TRUE(start_cabinet("0 wait-mode attract 300\n"
                              "40 wait-mode entry-card-checked 240\n"
                              "50 wait-mode attract 240\n"));
    ASSERT_TRUE(p.wait_for_log("system mode 4 (attract)", 300000)) << p.output();
    ASSERT_TRUE(reader.control("insert"));
    ASSERT_TRUE(p.wait_for_log("entry: card checked", 240000)) << p.output();
    ASSERT_TRUE(reader.control("remove"));
    // The unlock goes out from the network task after the entry ends: wait for it while the
    // cabinet runs on, as a real one does, before ending the program.
    ASSERT_TRUE(p.wait_for_log("input script: line 3: mode attract entered", 300000)) << p.output();
    EXPECT_TRUE(title.wait_for_log("unlock_request", 60000)) << "the title server still holds the card\n" << title.output();
    ProgramRun r = finish("input script: line 3: mode attract entered");
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_code, 0) << r.log;
    const size_t entry = r.log.find("system mode 7 (card entry)");
    EXPECT_TRUE(in_order(r.log, {"system mode 4 (attract)", "system mode 7 (card entry)", "entry: card checked (card state 1)",
                                 "card entry: mode 10 (entry finished)", "system mode 3 (idle)", "system mode 4 (attract)"}))
        << r.log;
    EXPECT_EQ(r.log.find("system mode 8 (game)", entry), std::string::npos) << "no game without a credit\n" << r.log;
    EXPECT_EQ(r.log.find("card entry: mode 6", entry), std::string::npos) << r.log;
    EXPECT_EQ(reader.output().find("WRITE"), std::string::npos) << reader.output();
    EXPECT_EQ(file_bytes(card), before) << "the card file changed";
    // The release follows the card's record the check sent, never goes before it.
    const std::string t = title.output();
    EXPECT_EQ(count_of(t, "unlock_request"), 1u) << t;
    EXPECT_TRUE(in_order(t, {"cardinfo_request #1", "end_request #1", "unlock_request #1"})) << t;
    expect_no_pin(r);
}

TEST_F(CardFlow, ACardPulledDuringTheEntryLeavesItUnchangedAndTheEntryEndsInTheAttract) { pull_card_during_the_entry({}); }

// The same while the title server is slow to answer the record the check sent: the card is
// gone before the answer comes, and its release goes out after it.
TEST_F(CardFlow, ACardPulledBeforeTheServerAnswersItsRecordIsStillReleased) {
    pull_card_during_the_entry({"--delay", "end:4000"});
}

// A whole credit with a card: the PIN, the game points, customise left as it is, a solo
// battle with bots to its results, the end button to game over; the result is written onto
// the card before the title server hears of it, the card is given back, and the attract
// follows. A long run (ctest -L soak), as the solo credit without a card.
TEST_F(CardFlow, SoakACardCreditPlaysASoloBattleAndItsResultIsWrittenOntoTheCard) {
    if (!std::getenv("QVD_SOAK")) GTEST_SKIP() << "long run: set QVD_SOAK=1 (ctest -L soak)";
    ASSERT_TRUE(write_registered_card(card, kCardId));
    CardRecord before;
    {
        CardFile f;
        ASSERT_TRUE(card_file_load(f, card));
        ASSERT_EQ(f.blocks.size(), 1u);
        ASSERT_TRUE(card_block_status(f.blocks[0], &before) & cardstat::VALID);
    }
    const std::string record = p.dir() + "/nsrecord";
    fs::create_directories(record);
    ASSERT_TRUE(start_title(registered_answer(), 60, {"--record", record})) << title.output();
    ASSERT_TRUE(reader.start(card, {"--insert-at", "604800"})) << reader.output();
    const std::string d = p.dir();
    ASSERT_TRUE(start_cabinet(card_entry_script(kPin) +
                              "330 wait-mode select 240\n" +
                              customise_script(d, 330) + solo_credit_script(d, 330 + kCustomiseScriptLength)));
    ASSERT_TRUE(p.wait_for_log("system mode 4 (attract)", 300000)) << p.output();
    ASSERT_TRUE(reader.control("insert"));
    ProgramRun r = finish("window: frame captured (" + d + "/attract.ppm)", 900000);
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_code, 0) << r.log;
    EXPECT_TRUE(in_order(r.log, {"system mode 7 (card entry)", "card entry: mode 6 (entry password)",
                                 "card entry: mode 1 (entry game point)", "system mode 8 (game)",
                                 "game::change_mode(7 SELECT)", "game::change_mode(8 CUSTOMIZE)",
                                 "game::change_mode(7 SELECT)", "game::change_mode(10 LOBBY)",
                                 "game::change_mode(12 GAME_SETTING)", "game::change_mode(11 LOADING)",
                                 "game::change_mode(13 GAME_START)", "game::change_mode(14 GAME_LOOP)",
                                 "game::change_mode(18 RESULT)", "game::change_mode(7 SELECT)",
                                 "gsqt: the end dialog opens", "game::change_mode(26 GAME_RECORD)",
                                 "game::change_mode(17 GAMEOVER)", "game::change_mode(27 GAME_EXIT)",
                                 "system mode 3 (idle)", "system mode 4 (attract)"}))
        << r.log;
    EXPECT_EQ(count_of(r.log, "system mode 8 (game)"), 1u) << "the card's player left with the card\n" << r.log;
    EXPECT_EQ(r.log.find("card write failed"), std::string::npos) << r.log;
    EXPECT_EQ(r.log.find("result is not written"), std::string::npos) << r.log;

    // The card: written when the credit starts and again with the battle's result, then
    // given back; the title server hears of the result once the card holds it.
    const std::string rl = reader.output();
    const size_t writes = count_of(rl, "WRITE block 0: ok");
    EXPECT_GE(writes, 2u) << rl;
    EXPECT_EQ(count_of(rl, "WRITE block 0"), writes) << "a write failed\n" << rl;
    EXPECT_TRUE(in_order(rl, {"READ block 0: ok", "WRITE block 0: ok", "WRITE block 0: ok", "EJECT: card out",
                              "STATUS: no card"}))
        << rl;
    EXPECT_EQ(rl.find("WRITE", rl.find("EJECT: card out")), std::string::npos) << "a write after the card went back\n" << rl;
    EXPECT_EQ(count_of(rl, "EJECT"), 1u) << "one eject per credit (the game-over screen's; the credit's end sends none)\n"
                                         << rl;
    EXPECT_GE(count_of(title.output(), "end_request #"), 2u) << title.output();

    CardFile written;
    ASSERT_TRUE(card_file_load(written, card));
    ASSERT_EQ(written.blocks.size(), 1u);
    CardRecord after;
    const uint32_t status = card_block_status(written.blocks[0], &after);
    EXPECT_EQ(status & cardstat::DAMAGE, 0u) << std::hex << status;
    ASSERT_TRUE(status & cardstat::VALID) << std::hex << status;
    EXPECT_TRUE(card_record_crc_ok(after));
    EXPECT_EQ(card_record_name(after), "DEMO PILOT");
    EXPECT_EQ(card_rec_u32(after, cardofs::CARD_ID), kCardId);
    EXPECT_EQ(card_rec_u32(after, cardofs::CONDITION) & kConditionRegistration, 2u) << "still registered";
    EXPECT_EQ(card_rec_u32(after, cardofs::CARD_FLAGS) & SAVE_FLAG_WEB, SAVE_FLAG_WEB) << "still with the web service";
    // Every write of the credit counted on the card.
    EXPECT_EQ(card_rec_u32(after, cardofs::WRITE_COUNT), card_rec_u32(before, cardofs::WRITE_COUNT) + writes);
    EXPECT_NE(card_rec_u32(after, cardofs::STAMP_DATE), 0u) << "stamped by this cabinet";
    EXPECT_NE(card_rec_u32(after, cardofs::PLACE_CODE), 0u);
    // The battle's result: the seeds the results handed out, on the card (32 counters).
    auto materials = [](const CardRecord& rec) {
        uint32_t sum = 0;
        for (size_t i = 0; i < 32; ++i) sum += bytes::get_u16le(rec.b + kCardMaterials + 2 * i);
        return sum;
    };
    EXPECT_GT(materials(after), materials(before)) << "no seeds of the battle on the card";
    // The exercise battle's row of the play types' table: not counted, not recorded, rated;
    // its Ends: the card check's and the battle's with its round, the last with the card.
    const std::vector<CardField> now = card_record_fields(after);
    expect_credit_row(credit_row(3), card_record_fields(before), now, 1, r.log);
    expect_credit_ends(recorded_ends(record), 1, 1, card_record_fields(before), now);
    expect_no_pin(r);
}

// The reader stops answering in the middle of the battle (a reader under load) and comes
// back: the cabinet starts it again, finds the credit's card still in it, and the battle's
// result is written onto that card at the credit's end.
TEST_F(CardFlow, SoakAReaderThatStallsMidCreditStillGetsTheBattleResultOntoTheCard) {
    if (!std::getenv("QVD_SOAK")) GTEST_SKIP() << "long run: set QVD_SOAK=1 (ctest -L soak)";
    ASSERT_TRUE(write_registered_card(card, kCardId));
    const CardRecord before = card_record_of_file(card);
    ASSERT_TRUE(start_title(registered_answer(), 60)) << title.output();
    ASSERT_TRUE(reader.start(card, {"--insert-at", "604800"})) << reader.output();
    const std::string d = p.dir();
    ASSERT_TRUE(start_cabinet(card_entry_script(kPin) + "330 wait-mode select 240\n" + solo_credit_script(d, 330)));
    ASSERT_TRUE(p.wait_for_log("system mode 4 (attract)", 300000)) << p.output();
    ASSERT_TRUE(reader.control("insert"));
    ASSERT_TRUE(p.wait_for_log("game::change_mode(14 GAME_LOOP)", 600000)) << p.output();
    ASSERT_TRUE(reader.control("stall 8"));
    ASSERT_TRUE(p.wait_for_log("card: the reader stopped answering", 120000)) << p.output() << reader.output();
    ProgramRun r = finish("window: frame captured (" + d + "/attract.ppm)", 900000);
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_code, 0) << r.log;
    EXPECT_TRUE(in_order(r.log, {"game::change_mode(14 GAME_LOOP)", "card: the reader stopped answering",
                                 "card: reader ready", "card: the credit's card is still in the reader",
                                 "game::change_mode(26 GAME_RECORD)", "system mode 4 (attract)"}))
        << r.log;
    EXPECT_EQ(r.log.find("card write failed"), std::string::npos) << r.log;
    EXPECT_EQ(r.log.find("result is not written"), std::string::npos) << r.log;
    const std::string rl = reader.output();
    EXPECT_TRUE(in_order(rl, {"stalled for", "answering again", "INIT: ready", "READ block 0: ok", "WRITE block 0: ok",
                              "EJECT: card out"}))
        << rl;
    const CardRecord after = card_record_of_file(card);
    EXPECT_TRUE(card_record_crc_ok(after));
    EXPECT_EQ(card_rec_u32(after, cardofs::CARD_ID), kCardId);
    auto materials = [](const CardRecord& rec) {
        uint32_t sum = 0;
        for (size_t i = 0; i < 32; ++i) sum += bytes::get_u16le(rec.b + kCardMaterials + 2 * i);
        return sum;
    };
    EXPECT_GT(materials(after), materials(before)) << "the battle's result is not on the card";
    expect_no_pin(r);
}

namespace {

// A touch on a region of the customise screens' demo layouts (composition `scene`), held
// four frames.
std::string customise_tap(long frame, int scene, const char* node) {
    float x = 0, y = 0;
    if (!cstm_demo_region_centre(scene, node, &x, &y)) return "";
    return touch_at(frame, int(x), int(y));
}

// From the mode select (its wait at `base` comes before): customise; in the Shop a leg part
// bought (the one the demo data sells for 200 GP) and put on at once; in Paint
// the legs given the colour of `colour_cell` (another than theirs), the fee paid; leave, back to the mode
// select. Every question is answered at the window's YES (384, 328). The waits on the
// customise modes and questions are the ones its log reports ("cstm: mode", "cstm:
// question"). Returns the script; `*end` gets the frame of its last line.
std::string customise_buy_paint_script(const std::string& d, long base, const char* colour_cell, long* end) {
    auto at = [base](long f) { return std::to_string(base + f); };
    std::string s = at(100) + " touch 266 408\n" + at(104) + " release\n" +  // "t_m_custom"
                    at(105) + " wait-mode customize-menu 120\n";
    const auto tap = [&](long f, int scene, const char* node) { s += customise_tap(base + f, scene, node); };
    const auto yes = [&](long f) { s += touch_at(base + f, 384, 328); };
    const auto wait = [&](long f, const char* mode, int seconds) {
        s += at(f) + " wait-mode " + mode + " " + std::to_string(seconds) + "\n";
    };
    tap(160, 8, "t_shop");
    wait(165, "customize-shop", 60);
    tap(240, 6, "t_parts_leg");
    tap(340, 6, "t_win_06");  // the demo data's leg part for sale (list "[125] [137] [149] [161] [173] [3083] ...")
    s += at(420) + " capture " + d + "/shop_list.ppm\n";
    tap(440, 6, "t_win_01");  // the part in its group
    tap(500, 6, "t_buy");
    wait(505, "customize-question", 30);  // buy it?
    s += at(540) + " capture " + d + "/buy_question.ppm\n";
    yes(550);
    wait(555, "customize-shop", 60);
    wait(556, "customize-question", 60);  // bought: put it on now?
    yes(600);
    wait(605, "customize-shop", 60);
    tap(680, 6, "t_close");
    tap(760, 3, "t_01");
    wait(765, "customize-menu", 60);
    tap(840, 8, "t_color");
    wait(845, "customize-paint", 60);
    tap(920, 5, "t_color_leg");
    tap(980, 5, colour_cell);
    s += at(1040) + " capture " + d + "/paint.ppm\n";
    tap(1050, 3, "t_01");
    wait(1055, "customize-question", 30);  // the fee
    yes(1100);
    wait(1105, "customize-menu", 60);
    tap(1190, 8, "t_menu");  // leave
    wait(1280, "select", 240);
    *end = base + 1280;
    return s;
}

// The numbers in a log line's tail "a/b c/d e/f g/h" after `prefix` (the last such line).
std::vector<unsigned> parts_logged(const std::string& log, const std::string& prefix) {
    std::vector<unsigned> v;
    const size_t at = log.rfind(prefix);
    if (at == std::string::npos) return v;
    std::string line = log.substr(at + prefix.size(), log.find('\n', at) - at - prefix.size());
    for (char& c : line)
        if (c == '/' || c == ',') c = ' ';
    std::istringstream in(line);
    unsigned n;
    while (in >> n) v.push_back(n);
    return v;
}

// The operator's bookkeeping and the coin counters as the cabinet's backup holds them
// after a run (read in this process from the run's storage root).
struct Books {
    backup::BackupSramBookkeep bk{};
    uint32_t coins[8] = {};
    bool read = false;
};
Books books_of(const std::string& root) {
    Books out;
    ku_test_reset_all();
    plat_set_storage_root(root);
    if (backup_setup() >= 0) {
        out.bk = backup::bookkeep();
        KuSysBackup b{};
        out.read = ku_sysdata_read(ku_sysdata_handle(KU_SYSDATA_BACKUP), &b) == KU_OK;
        std::memcpy(out.coins, b.counters, sizeof out.coins);
    }
    backup_shutdown();
    ku_test_reset_all();
    return out;
}

CardRecord card_record_of(const std::string& path) {
    CardRecord rec;
    CardFile f;
    if (card_file_load(f, path) && f.blocks.size() == 1) card_block_status(f.blocks[0], &rec);
    return rec;
}

}  // namespace

// A card credit that customises: in the Shop a leg part is bought with the game points and
// put on, in Paint the legs get another colour; then the solo battle. The pilot's robot in
// the battle wears the bought part and the new colour, and the card written back holds
// them: between the card before and after, exactly the fields a credit changes differ.
TEST_F(CardFlow, SoakACardCreditBuysAndPaintsAPartAndTheBattleRobotWearsIt) {
    if (!std::getenv("QVD_SOAK")) GTEST_SKIP() << "long run: set QVD_SOAK=1 (ctest -L soak)";
    // The demo item table places the items' ownership bits in the customise block.
    ASSERT_TRUE(cstm_table_install(cstm_table_demo()));
    struct TableRelease {
        ~TableRelease() { cstm_table_release(); }
    } release;
    ASSERT_TRUE(write_registered_card(card, kCardId, "DEMO PILOT", true));
    const CardRecord before = card_record_of(card);
    ASSERT_TRUE(card_record_crc_ok(before));
    CustomData start;
    {
        PlayerSaveRecord save;
        recmap_card_to_save(before, save);
        std::memcpy(start.b, save.b + cardofs::SAVE_CUSTOM, sizeof start.b);
    }
    // The paint list holds the three starting colours 218..220: one the legs do not wear.
    ASSERT_TRUE(start_title(registered_answer(), 60)) << title.output();
    ASSERT_TRUE(reader.start(card, {"--insert-at", "604800"})) << reader.output();
    const std::string d = p.dir();
    long end = 0;
    const std::string customise =
        customise_buy_paint_script(d, 330, cd_colour(start, 3) == 218 ? "t_color_A2" : "t_color_A1", &end);
    CardEntryOptions medium;
    medium.game_point_x = 512;  // "t_circle_gp_btn_m": the part and the paint fee
    ASSERT_TRUE(start_cabinet(card_entry_script(kPin, medium) + "330 wait-mode select 240\n" +
                              customise + solo_credit_script(d, end)));
    ASSERT_TRUE(p.wait_for_log("system mode 4 (attract)", 300000)) << p.output();
    ASSERT_TRUE(reader.control("insert"));
    ProgramRun r = finish("window: frame captured (" + d + "/attract.ppm)", 900000);
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_code, 0) << r.log;
    EXPECT_TRUE(in_order(r.log, {"game::change_mode(8 CUSTOMIZE)", "cstm: mode 2 (shop)", "cstm: question 5",
                                 "cstm: bought item", "cstm: robot stored for the card", "cstm: mode 3 (paint)",
                                 "cstm: robot stored for the card", "game::change_mode(7 SELECT)",
                                 "game::change_mode(13 GAME_START)", "battle: the pilot's robot", "game::change_mode(14 GAME_LOOP)",
                                 "game::change_mode(18 RESULT)", "game::change_mode(27 GAME_EXIT)"}))
        << r.log;
    EXPECT_EQ(r.log.find("card write failed"), std::string::npos) << r.log;

    // The part bought is a leg part, on the legs after the Shop; Paint changed the legs'
    // colour; the battle's robot wears exactly what customise stored last.
    const size_t bought_at = r.log.find("cstm: bought item ");
    ASSERT_NE(bought_at, std::string::npos) << r.log;
    const unsigned bought = unsigned(std::stoul(r.log.substr(bought_at + 18)));
    const std::vector<unsigned> stored = parts_logged(r.log, "cstm: robot stored for the card: parts and colours ");
    ASSERT_EQ(stored.size(), 8u) << r.log;
    EXPECT_EQ(stored[6], bought) << "the legs wear the bought part";
    EXPECT_NE(stored[7], cd_colour(start, 3)) << "the legs' colour changed";
    const std::vector<unsigned> worn =
        parts_logged(r.log.substr(0, r.log.find('\n', r.log.find("battle: the pilot's robot"))), "player data): parts and colours ");
    EXPECT_EQ(worn, stored) << "the battle's robot is not the one customise stored\n" << r.log;

    // The card: the robot's parts and colours, the item bought and the battle's results
    // changed, nothing else of the player's record.
    const CardRecord after = card_record_of(card);
    ASSERT_TRUE(card_record_crc_ok(after));
    PlayerSaveRecord save;
    recmap_card_to_save(after, save);
    CustomData now;
    std::memcpy(now.b, save.b + cardofs::SAVE_CUSTOM, sizeof now.b);
    for (int u = 0; u < 4; ++u) {
        EXPECT_EQ(cd_part(now, u), stored[size_t(2 * u)]) << "unit " << u;
        EXPECT_EQ(cd_colour(now, u), stored[size_t(2 * u + 1)]) << "unit " << u;
    }
    EXPECT_TRUE(cstm_item_is_owned(bought, now.b + cdoff::INFO)) << "the bought part is on the card";
    const std::vector<std::string> changed = recmap_card_fields_changed(before, after);
    std::string names;
    for (const std::string& n : changed) names += n + " ";
    std::cout << "card fields changed by the credit: " << names << "\n";
    // What customise (parts and colours, the part owned), the battle's results (materials,
    // the pilot's counters and records) and the credit itself (its play, the day's plays,
    // the settings the battle HUD keeps) write; nothing else of the player's record.
    for (const char* field : {"robot_unit", "have_item", "materials", "day_plays"})
        EXPECT_NE(std::find(changed.begin(), changed.end(), field), changed.end()) << field << " unchanged; changed: " << names;
    // Ownership only grows: the part bought, and the starting avatar parts the program marks
    // owned on a card written without them (this test writes its card without the avatar
    // tables).
    for (const auto& [at, n] : {std::pair<size_t, size_t>{440, 464}, {904, 128}})
        for (size_t i = 0; i < n; ++i)
            EXPECT_EQ(before.b[at + i] & ~after.b[at + i], 0) << "an item owned before is lost (card byte " << at + i << ")";
    static const char* const kMayChange[] = {
        "robot_unit", "have_item", "have_avatar", "materials", "play_count", "day_plays", "day_start", "personal_setting",
        "career_flag", "total_point", "rank_point", "play_times", "honor", "battle_totals", "mission_rank_counters",
        "experience", "level", "stamp", "eval_point_history", "rank_battle_count", "soldiers", "chipdev"};
    for (const std::string& n : changed)
        EXPECT_NE(std::find(std::begin(kMayChange), std::end(kMayChange), n), std::end(kMayChange))
            << n << " changed; changed: " << names;
    // The day's play on the card (a solo practice is no counted play: the play count stays).
    EXPECT_EQ(bytes::get_u16le(save.b + cardofs::SAVE_DAY_PLAYS), 1u) << "the credit's play on the card";

    // The bookkeeping pages' counts: the coins, one play with a card and its time, the part
    // bought and the paint change with the game points each took.
    const Books books = books_of(p.storage_root());
    ASSERT_TRUE(books.read);
    EXPECT_EQ(books.coins[0], 4u) << "coin 1";
    EXPECT_EQ(books.coins[4], 4u) << "total coins";
    EXPECT_EQ(books.bk.plays, 1u);
    EXPECT_EQ(books.bk.card_plays, 1u);
    EXPECT_EQ(books.bk.credits_closed, 1u);
    EXPECT_GT(books.bk.total_play_seconds, 0u);
    EXPECT_EQ(books.bk.bought_parts, 1u);
    EXPECT_EQ(books.bk.gp_parts, 200u);
    EXPECT_EQ(books.bk.paint_changes, 1u);
    EXPECT_EQ(books.bk.gp_paint, 100u);
    EXPECT_GT(books.bk.gp_bought, 0u);
    std::cout << "bookkeeping: plays " << books.bk.plays << ", card plays " << books.bk.card_plays << ", play seconds "
              << books.bk.total_play_seconds << ", GP bought " << books.bk.gp_bought << ", starts";
    for (uint32_t n : books.bk.starts) std::cout << " " << n;
    std::cout << "\n";
    EXPECT_EQ(card_record_name(after), "DEMO PILOT");
    EXPECT_EQ(card_rec_u32(after, cardofs::CARD_ID), kCardId);
    expect_no_pin(r);
}
