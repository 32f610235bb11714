// The operator's cabinet in the running program: the TEST switch opens the test menu from
// the attract screen, a credit's card entry and the mode select; every page of the menu
// opens and closes with the panel's switches and reads; the bookkeeping counts the credits
// really played; settings made on a page hold across a restart and take effect; the HDD
// clear stays inside the storage root and says what it removed.
#include <gtest/gtest.h>
#include "support/test_paths.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <utility>
#include <string>
#include <vector>

#include "e2e/program.h"
#include "hud/overlay_art.h"
#include "support/legibility.h"

namespace fs = std::filesystem;

namespace {

// An input script written as steps: each line `after` frames past the one before.
class Script {
public:
    Script& then(int after, const std::string& event) {
        frame_ += after;
        text_ += std::to_string(frame_) + " " + event + "\n";
        ++lines_;
        return *this;
    }
    // n presses of a switch, one at a time (the menus take one step per press).
    Script& taps(int after, const std::string& control, int n) {
        for (int i = 0; i < n; ++i) then(i ? 8 : after, control + " tap");
        return *this;
    }
    Script& wait(int frames) {
        frame_ += frames;
        return *this;
    }
    const std::string& text() const { return text_; }
    // What the log says once the last line, a wait for `mode`, is met.
    std::string last_mode_entered(const char* mode) const {
        return "line " + std::to_string(lines_) + ": mode " + mode + " entered";
    }

private:
    int frame_ = 0, lines_ = 0;
    std::string text_;
};

// The test menu's printer: font 10 in 12 x 12 cells on the 1024 x 600 screen.
const TextLook kMenuText{10, 12};
// A page title: centred on text row 4.
const TextRegion kTitleRow{150, 42, 724, 24};

testing::AssertionResult title_reads(const std::string& capture, const char* title) {
    Picture pic;
    if (!read_ppm(capture, &pic)) return testing::AssertionFailure() << "no capture " << capture;
    return text_legible(pic, kTitleRow, title, kMenuText);
}

// Coins, a touch, the button for playing without a card and the smallest game-point size:
// a credit without a card up to the mode select (the credit test's path).
void credit_to_select(Script& s, bool coins) {
    if (coins) s.then(10, "coin1 tap 4");
    s.then(30, "touch 160 120").then(4, "release").then(2, "wait-mode card-entry 60");
    s.then(254, "touch 512 400").then(4, "release");   // no card
    s.then(196, "touch 192 260").then(4, "release");    // the small game-point size
    s.then(16, "wait-mode game 60").then(80, "wait-mode select 60");
}

ProgramRun finish(Program& p, const std::string& last) {
    const bool seen = p.wait_for_log(last, 420000);
    p.signal(SIGTERM);
    ProgramRun r = p.wait(60000);
    EXPECT_TRUE(seen) << "never reached: " << last << "\n" << r.log;
    return r;
}

std::map<std::string, std::string> env_with(const Program& p, const Script& s) {
    return {{"QVD_TEST_UNPACED", "1"}, {"QVD_MAX_FRAMES", "60000"}, {"QVD_TEST_STANDIN_FRAMES", "30"},
            p.input_script(s.text())};
}

}  // namespace

// The TEST switch in a credit's card entry opens the test menu; its EXIT gives the attract
// screen back.
TEST(Operator, TestSwitchFromACardEntry) {
    Program p;
    const std::string d = p.dir() + "/";
    Script s;
    s.then(0, "wait-mode attract 300");
    s.then(30, "touch 160 120").then(4, "release").then(2, "wait-mode card-entry 60");
    s.then(60, "test tap").then(1, "wait-mode test-menu 300").then(60, "capture " + d + "from-entry.ppm");
    s.then(30, "test tap   # EXIT").then(1, "wait-mode attract 300");
    ASSERT_TRUE(p.start({}, env_with(p, s)));
    ProgramRun r = finish(p, s.last_mode_entered("attract"));
    ASSERT_FALSE(r.timed_out);
    const size_t entry = r.log.find("system mode 7 (card entry)");
    ASSERT_NE(entry, std::string::npos) << r.log;
    EXPECT_NE(r.log.find("starts the program again in test mode", entry), std::string::npos) << r.log;
    EXPECT_TRUE(title_reads(d + "from-entry.ppm", "GAME TEST MENU"));
}

// Two credits without a card, each left from the mode select by the TEST switch: each time
// the test menu opens; after the second the bookkeeping shows two plays (none with a
// card), two starts with the small size's cost entry, the game points they bought and the
// eight coins that paid for them.
TEST(Operator, TwoCreditsFromTheModeSelectAreBooked) {
    Program p;
    const std::string d = p.dir() + "/";
    Script s;
    s.then(0, "wait-mode attract 300");
    for (int credit = 1; credit <= 2; ++credit) {
        credit_to_select(s, true);
        s.then(60, "test tap").then(1, "wait-mode test-menu 300");
        if (credit == 1) s.then(60, "capture " + d + "from-select.ppm").then(30, "test tap").then(1, "wait-mode attract 300");
    }
    // BOOKKEEPING (the first row, one SERVICE below EXIT) and its four pages.
    s.then(60, "service tap").then(20, "test tap");
    for (int page = 1; page <= 4; ++page)
        s.then(40, "capture " + d + "bk" + std::to_string(page) + ".ppm").then(20, "test tap");
    s.then(40, "capture " + d + "menu-after.ppm");
    ASSERT_TRUE(p.start({}, env_with(p, s)));
    ProgramRun r = finish(p, "frame captured (" + d + "menu-after.ppm)");
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(count_of(r.log, "starts the program again in test mode"), 2u) << r.log;
    for (const char* shot : {"from-select.ppm", "menu-after.ppm"})
        EXPECT_TRUE(title_reads(d + shot, "GAME TEST MENU")) << shot;
    EXPECT_TRUE(title_reads(d + "bk1.ppm", "BOOKKEEPING  (1/4)"));
    EXPECT_TRUE(title_reads(d + "bk3.ppm", "BOOKKEEPING  (3/4)"));
    Picture coins, plays;
    ASSERT_TRUE(read_ppm(d + "bk1.ppm", &coins));
    ASSERT_TRUE(read_ppm(d + "bk3.ppm", &plays));
    // Page 1: COIN 1 and TOTAL COINS on rows 10 and 14, right-aligned at the value column.
    EXPECT_TRUE(text_legible(coins, {560, 117, 70, 20}, "8", kMenuText)) << "COIN 1";
    EXPECT_TRUE(text_legible(coins, {560, 165, 70, 20}, "8", kMenuText)) << "TOTAL COINS";
    // Page 3: total plays (row 10), with a card (row 12), without (row 14).
    EXPECT_TRUE(text_legible(plays, {640, 117, 70, 20}, "2", kMenuText)) << "total plays";
    EXPECT_TRUE(text_legible(plays, {640, 141, 70, 20}, "0", kMenuText)) << "plays with a card";
    EXPECT_TRUE(text_legible(plays, {640, 165, 70, 20}, "2", kMenuText)) << "plays without a card";
    // The small size costs one credit: two starts on the 1 CREDIT(S) row (row 29).
    EXPECT_TRUE(text_legible(plays, {640, 345, 70, 20}, "2", kMenuText)) << "starts with one credit";
    // Page 4: the game points bought (row 18), twice the small size's 260.
    Picture bought;
    ASSERT_TRUE(read_ppm(d + "bk4.ppm", &bought));
    EXPECT_TRUE(text_legible(bought, {640, 213, 80, 20}, "520", kMenuText)) << "game points bought";
}

// From the attract screen, with the card reader on its port (empty): every page of the GAME
// TEST MENU that a server cabinet offers (TOUCH PANEL ADJUSTMENT stays dimmed without a
// panel) opens with TEST, shows its title, and closes with its own gesture back to the
// menu; EXIT then leaves for the attract screen.
TEST(Operator, EveryMenuPageOpensReadsAndCloses) {
    struct Page {
        const char* title;
        const char* close;   // the script lines that close it, as steps after the capture
    };
    const Page pages[] = {
        {"BOOKKEEPING  (1/4)", "test tap 4"},   // four pages, the last one closes
        {"INPUT TEST", "service down|test tap|service up"},
        {"OUTPUT TEST", "test tap"},
        {"GAME ASSIGNMENTS", "test tap"},
        {"CLOSE SETTING", "test tap"},
        {"STARTUP MODE SETTING", "test tap"},
        {"CARD READ/WRITE TEST", "test tap"},
        {"NETWORK TEST", "test tap"},
        {"GAME VERSION STATUS", "test tap"},
        {"MOVE STICK ADJUSTMENT", "test tap"},
        {"HDD DATA CLEAR", "test tap"},
        {"BACKUP DATA CLEAR", "test tap"},
    };
    Program p;
    const std::string d = p.dir() + "/";
    Script s;
    s.then(0, "wait-mode attract 300").then(30, "test tap").then(1, "wait-mode test-menu 300");
    s.then(60, "capture " + d + "menu.ppm");
    int n = 0;
    for (const Page& page : pages) {
        s.then(20, "service tap").then(20, "test tap").then(40, "capture " + d + "page" + std::to_string(n++) + ".ppm");
        std::string close = page.close;
        for (size_t at = 0; !close.empty();) {
            at = close.find('|');
            s.then(20, close.substr(0, at));
            close = at == std::string::npos ? "" : close.substr(at + 1);
        }
        s.wait(30);
    }
    s.then(0, "service tap   # EXIT").then(30, "capture " + d + "menu-end.ppm").then(20, "test tap");
    s.then(1, "wait-mode attract 300");
    CardReaderTool reader(p);
    fs::copy_file(p.dir() + "/rom/card/valid.card", d + "pilot.card");
    ASSERT_TRUE(reader.start(d + "pilot.card", {"--insert-at", "604800"})) << reader.output();
    ASSERT_TRUE(p.start({}, env_with(p, s)));
    ProgramRun r = finish(p, s.last_mode_entered("attract"));
    reader.stop();
    EXPECT_TRUE(title_reads(d + "menu.ppm", "GAME TEST MENU"));
    for (size_t i = 0; i < std::size(pages); ++i)
        EXPECT_TRUE(title_reads(d + "page" + std::to_string(i) + ".ppm", pages[i].title)) << pages[i].title;
    EXPECT_TRUE(title_reads(d + "menu-end.ppm", "GAME TEST MENU")) << "every page gave the menu back";
    EXPECT_EQ(count_of(r.log, "starts the program again in game mode"), 1u) << r.log;
    // INPUT TEST with every control at rest: the right grip reads 0 on both lines (rows 10
    // and 12), the move stick its centre 80H (rows 20 and 22).
    Picture input;
    ASSERT_TRUE(read_ppm(d + "page1.ppm", &input));
    EXPECT_TRUE(text_legible(input, {500, 117, 220, 20}, "0", kMenuText)) << "R GRIP X";
    EXPECT_TRUE(text_legible(input, {500, 141, 220, 20}, "0", kMenuText)) << "R GRIP Y";
    EXPECT_TRUE(text_legible(input, {500, 237, 220, 20}, "80H", kMenuText)) << "MOVE STICK X";
}

// FREE PLAY set on GAME ASSIGNMENTS holds in the backup memory: the program started again
// lets a credit start without a coin and reach the mode select.
TEST(Operator, FreePlaySetInTheMenuHoldsAcrossARestart) {
    Program p;
    const std::string d = p.dir() + "/";
    {
        Script s;
        s.then(0, "wait-mode test-menu 300");   // started in test mode (-t)
        s.taps(30, "service", 4).then(30, "test tap   # GAME ASSIGNMENTS");
        s.taps(30, "service", 8).then(30, "test tap   # FREE PLAY: ON").then(20, "capture " + d + "assign.ppm");
        s.then(20, "service tap").then(20, "test tap   # the page's EXIT");
        s.taps(30, "service", 8).then(30, "test tap   # the menu's EXIT").then(1, "wait-mode attract 300");
        ASSERT_TRUE(p.start({"-t"}, env_with(p, s)));
        ProgramRun r = finish(p, s.last_mode_entered("attract"));
        ASSERT_FALSE(r.timed_out);
        Picture pic;
        ASSERT_TRUE(read_ppm(d + "assign.ppm", &pic));
        EXPECT_TRUE(text_legible(pic, {340, 282, 220, 22}, "FREE PLAY", kMenuText));
        EXPECT_TRUE(text_legible(pic, {630, 282, 80, 22}, "ON", kMenuText));
    }
    Program again(p, "again");
    Script s;
    s.then(0, "wait-mode attract 300");
    credit_to_select(s, false);
    ASSERT_TRUE(again.start({}, env_with(again, s)));
    ProgramRun r = finish(again, s.last_mode_entered("select"));
    ASSERT_FALSE(r.timed_out);
    const size_t free_play = r.log.find("credit: free play");
    ASSERT_NE(free_play, std::string::npos) << r.log;
    EXPECT_NE(r.log.find("system mode 8 (game)", free_play), std::string::npos) << "a credit started without coins";
}

// NETWORK TEST's CONNECT TEST starts the network service over and checks every link of
// the cabinet: the cabinet logs in to the stand-in title server once more than at its
// start, the upload session answers, the matching server's ping responder answers the
// probe asked for again, and the venue check run again by hand finds this cabinet's own
// venue file server: all four rows read OK. The login, the matching slot's address wait and
// the ping service's start run on the network clock, so the frames are paced (the check's
// 120 frames are the two seconds they stand for) and pictures are asked for until the last
// row has its answer; only a watchdog bounds the wait. The matching server is the one the
// settings name, or, with none named, the one the title server's Attend answer names.
static void connect_test_checks_every_link(bool matching_from_title_server) {
    Program p;
    const std::string d = p.dir() + "/";
    Helper title(p, "nsstand"), servers(p, "gnstand");
    ASSERT_TRUE(servers.start(test_gnstand(), {"--match-port", "0", "--ping-port", "0", "--dist-port", "0", "--mode", "match,ping"}));
    ASSERT_TRUE(servers.wait_for_log("listening match=", 20000)) << servers.output();
    const std::string match_port = digits_after(servers.output(), "match="), ping_port = digits_after(servers.output(), "ping=");
    std::string ns_data = test_source_dir() + "/tools/nsstand/data";
    if (matching_from_title_server) {
        // The stand-in's answers with its Attend answer naming the stand-in matching server.
        fs::copy(ns_data, d + "nsdata", fs::copy_options::recursive);
        ns_data = d + "nsdata";
        std::ifstream in(ns_data + "/attend_response.txt");
        std::string text, line;
        while (std::getline(in, line)) {
            if (line.rfind("ms_port=", 0) == 0) line = "ms_port=" + match_port;
            if (line.rfind("ms_ping=", 0) == 0) line = "ms_ping=" + ping_port;
            text += line + "\n";
        }
        in.close();
        std::ofstream(ns_data + "/attend_response.txt") << text;
    }
    ASSERT_TRUE(title.start(test_nsstand(), {"--port", "0", "--data", ns_data}));
    ASSERT_TRUE(title.wait_for_log("listening on 127.0.0.1:", 20000)) << title.output();
    const uint8_t loop[4] = {127, 0, 0, 1};
    const uint16_t venue_port = free_tcp_port(loop, 4);
    ASSERT_NE(venue_port, 0);
    p.write_file("qvd.conf", "VenueServiceEnable = true\nVenuePort = " + std::to_string(venue_port) + "\n");
    Script s;
    s.then(0, "wait-mode test-menu 300");   // started in test mode (-t)
    s.taps(30, "service", 7).then(30, "test tap   # NETWORK TEST (no reader: the card test is passed by)");
    s.then(30, "service tap").then(20, "test tap   # CONNECT TEST");
    std::map<std::string, std::string> env = env_with(p, s);
    env["QVD_NS_STANDIN"] = "127.0.0.1:" + digits_after(title.output(), "127.0.0.1:");
    if (!matching_from_title_server) {
        env["QVD_GN_MATCH_ADDRESS"] = "127.0.0.1:" + match_port;
        env["QVD_GN_PING_PORT"] = ping_port;
    }
    env["QVD_TEST_CAPTURE"] = d + "net.ppm";
    env["QVD_TEST_UNPACED"] = "0";
    env["QVD_MAX_FRAMES"] = "3000000";  // the test ends the run
    ASSERT_TRUE(p.start({"-t"}, env));
    // A capture's signal before the window's handler is in would end the program.
    ASSERT_TRUE(p.wait_for_log("qvd: main loop running", 120000)) << p.output();
    // The rows (text rows 17..20, 12-pixel cells) and their answers. The page's closing line
    // is printed over row 18 (UPLOAD), so that row is not read.
    const int kRowY[4] = {202, 214, 226, 238};
    auto answer = [&](const Picture& pic, int row, const char* text) {
        return bool(text_legible(pic, {530, kRowY[row], 70, 16}, text, kMenuText));
    };
    Picture pic;
    bool answered = false;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(300);
    while (!answered && std::chrono::steady_clock::now() < end && p.capture(d + "net.ppm", &pic))
        answered = title_reads(d + "net.ppm", "NETWORK TEST") && (answer(pic, 3, "... OK") || answer(pic, 3, "... NG"));
    p.signal(SIGTERM);
    ProgramRun r = p.wait(60000);
    ASSERT_FALSE(r.timed_out);
    ASSERT_TRUE(answered) << "LOCAL GAME SERVER never had its answer\n" << r.log;
    const char* const kRows[4] = {"ARC.HUB AUTH", "ARC.HUB UPLOAD", "ARC.HUB GAME SERVER", "LOCAL GAME SERVER"};
    for (int row : {0, 2, 3}) {
        EXPECT_TRUE(text_legible(pic, {300, kRowY[row], 230, 16}, kRows[row], kMenuText)) << kRows[row];
        EXPECT_TRUE(answer(pic, row, "... OK")) << kRows[row] << "\n" << r.log;
    }
    EXPECT_EQ(count_of(r.log, "the network service is the stand-in at"), 2u) << r.log;
    EXPECT_EQ(count_of(title.output(), "nsstand: power_on"), 2u) << title.output();
}

TEST(Operator, ConnectTestLogsInAgainAndChecksEveryLink) { connect_test_checks_every_link(false); }
TEST(Operator, ConnectTestFindsTheMatchingServerTheTitleServerNames) { connect_test_checks_every_link(true); }

// HDD DATA CLEAR with links planted in the storage: a link inside the RAM folder and a link
// in the log folder's own place are removed as links; what they point to, outside the
// storage root, is all still there. The page lists what it removed, folder by folder.
TEST(Operator, HddClearRemovesNothingOutsideTheRootAndSaysWhatItRemoved) {
    // A first run stamps the storage as this game's (a storage last used by another game
    // is cleared at start-up), so what is planted afterwards stays until the page clears it.
    Program p;
    {
        Script s;
        s.then(0, "wait-mode attract 300");
        ASSERT_TRUE(p.start({}, env_with(p, s)));
        ASSERT_FALSE(finish(p, s.last_mode_entered("attract")).timed_out);
    }
    const std::string d = p.dir() + "/";
    const std::string root = p.storage_root();
    for (const char* f : {"outside/a", "outside/b"}) {
        fs::create_directories(d + f);
        std::ofstream(d + f + "/keep.txt") << "not the cabinet's\n";
    }
    fs::create_directories(root + "/ram/old");
    std::ofstream(root + "/ram/old/scores.tmp") << "stale\n";
    fs::create_directory_symlink(d + "outside/a", root + "/ram/linked");
    fs::create_symlink(d + "outside/a/keep.txt", root + "/ram/keep.txt");
    fs::create_directory_symlink(d + "outside/b", root + "/dbg");
    Script s;
    s.then(0, "wait-mode test-menu 300");   // started in test mode (-t)
    s.taps(30, "service", 10).then(30, "test tap   # HDD DATA CLEAR");
    s.then(30, "service tap").then(20, "test tap   # YES (CLEAR)");
    s.then(100, "capture " + d + "cleared.ppm").then(20, "test tap").then(30, "capture " + d + "menu.ppm");
    Program again(p, "again");
    ASSERT_TRUE(again.start({"-t"}, env_with(again, s)));
    ProgramRun r = finish(again, "frame captured (" + d + "menu.ppm)");
    ASSERT_FALSE(r.timed_out);
    for (const char* f : {"outside/a/keep.txt", "outside/b/keep.txt"}) EXPECT_TRUE(fs::exists(d + f)) << f;
    for (const char* f : {"/ram/linked", "/ram/keep.txt", "/ram/old", "/dbg"})
        EXPECT_FALSE(fs::exists(fs::symlink_status(root + f))) << f;
    EXPECT_TRUE(fs::is_directory(fs::symlink_status(root + "/ram/tmp"))) << "the scratch folder is made again";
    EXPECT_TRUE(title_reads(d + "cleared.ppm", "HDD DATA CLEAR"));
    Picture pic;
    ASSERT_TRUE(read_ppm(d + "cleared.ppm", &pic));
    EXPECT_TRUE(text_legible(pic, {300, 320, 424, 22}, "RAM: 6 REMOVED", kMenuText));
    EXPECT_TRUE(text_legible(pic, {300, 344, 424, 22}, "DBG: 1 REMOVED", kMenuText));
    EXPECT_TRUE(title_reads(d + "menu.ppm", "GAME TEST MENU"));
}

// The closing time set on CLOSE SETTING (every day at 24:00) with the venue's clock a few
// minutes before it (the service's time; the start-up after the menu takes up to a minute
// on a loaded machine, so five minutes keep the run before the closing time): leaving the menu shows the restart notice of a
// changed schedule, then the attract screen shows the closing notice and a touch no longer
// starts a credit.
TEST(Operator, ClosingTimeMinutesAheadStopsANewCredit) {
    Program p;
    const std::string d = p.dir() + "/";
    Helper service{p, "nsstand"};
    ASSERT_TRUE(service.start(test_nsstand(), {"--port", "0", "--data", test_source_dir() + "/tools/nsstand/data", "--clock",
                                            "23:55"}));
    ASSERT_TRUE(service.wait_for_log("listening on 127.0.0.1:", 20000)) << service.output();
    const std::string out = service.output();
    const size_t at = out.find("127.0.0.1:") + 10;
    const std::string port = out.substr(at, out.find('\n', at) - at);
    Script s;
    s.then(0, "wait-mode test-menu 300");   // started in test mode (-t)
    s.taps(30, "service", 5).then(30, "test tap   # CLOSE SETTING");
    s.then(30, "service tap").then(20, "test tap   # SCHEDULE TYPE: EVERYDAY").then(20, "capture " + d + "close.ppm");
    s.taps(20, "service", 2).then(20, "test tap   # the page's EXIT");
    s.taps(30, "service", 7).then(30, "test tap   # the menu's EXIT: the notice");
    s.then(30, "capture " + d + "restart-notice.ppm").then(20, "test tap").then(1, "wait-mode attract 300");
    s.then(900, "capture " + d + "closing.ppm");
    s.then(10, "touch 160 120").then(4, "release").then(300, "capture " + d + "after-touch.ppm");
    ASSERT_TRUE(p.start({"-t", "-log14"}, {{"QVD_TEST_STANDIN_FRAMES", "30"},
                                     {"QVD_NS_STANDIN", "127.0.0.1:" + port},
                                     p.input_script(s.text())}));
    ProgramRun r = finish(p, "frame captured (" + d + "after-touch.ppm)");
    service.stop();
    ASSERT_FALSE(r.timed_out);
    EXPECT_TRUE(title_reads(d + "close.ppm", "CLOSE SETTING"));
    Picture pic;
    ASSERT_TRUE(read_ppm(d + "close.ppm", &pic));
    EXPECT_TRUE(text_legible(pic, {620, 105, 120, 22}, "EVERYDAY", kMenuText));
    EXPECT_TRUE(text_legible(pic, {620, 141, 120, 22}, "24:00", kMenuText));
    // The menu's restart notice for a changed schedule: its first line, 20-pixel cells from
    // cell (12, 7).
    Picture notice;
    ASSERT_TRUE(read_ppm(d + "restart-notice.ppm", &notice));
    EXPECT_TRUE(text_legible(notice, {230, 134, 420, 32}, "TEST MODE の設定が変更されました。", {10, 20}));
    EXPECT_NE(r.log.find("minutes to the closing time, no new play"), std::string::npos) << r.log;
    // The attract screen's closing notice: its window at the bottom of the screen, clear
    // of the overlay's board in the top left; the detail line under the headline (whose
    // minutes depend on how long the start-up took).
    Picture closing;
    ASSERT_TRUE(read_ppm(d + "closing.ppm", &closing));
    EXPECT_TRUE(text_legible(closing, {306, 518, 400, 24}, "本日のプレイ受付は終了しました。", kMenuText));
    // The status icons at the top right, each a plate in its edge: the title server's is
    // the dark one while the closing time holds play.
    const auto colour = [&](int x, int y) {
        const unsigned char* px = closing.at(x, y);
        return 0xFF000000u | uint32_t(px[0]) << 16 | uint32_t(px[1]) << 8 | px[2];
    };
    const auto near = [](uint32_t a, uint32_t b) {
        for (int sh = 0; sh < 24; sh += 8)
            if (std::abs(int(a >> sh & 0xFF) - int(b >> sh & 0xFF)) > 12) return false;
        return true;
    };
    for (const auto& at : {std::pair{984, 6}, std::pair{984, 31}, std::pair{955, 6}}) {
        const uint32_t edge = colour(at.first, at.second + 12), plate = colour(at.first + 4, at.second + 4);
        const bool on = near(edge, HUD_ART_STATUS_ON_EDGE) && near(plate, HUD_ART_STATUS_ON_PLATE);
        const bool off = near(edge, HUD_ART_STATUS_OFF_EDGE) && near(plate, HUD_ART_STATUS_OFF_PLATE);
        EXPECT_TRUE(on || off) << "no status icon at " << at.first << "," << at.second << std::hex << ": " << edge << " " << plate;
        if (at.first == 955) {
            EXPECT_TRUE(off) << "the title server's icon while no play may start";
        }
    }
    const size_t back = r.log.rfind("system mode 4 (attract)");
    ASSERT_NE(back, std::string::npos);
    EXPECT_EQ(r.log.find("system mode 7 (card entry)", back), std::string::npos) << "no credit starts";
}

// ACTION held with TEST: in a build with the developers' screens the debug menu opens
// (system mode 15) instead of the test menu, with the attract stopped behind it; in a release
// build neither opens.
TEST(Operator, ActionWithTestOpensTheDebugMenuOnlyWhereBuilt) {
    Program p;
    const std::string d = p.dir() + "/";
    Script s;
    s.then(0, "wait-mode attract 300").then(30, "action down").then(10, "test tap").then(10, "action up");
    s.then(60, "capture " + d + "debug-menu.ppm");
    ASSERT_TRUE(p.start({"+df=1"}, env_with(p, s)));
    ProgramRun r = finish(p, "frame captured (" + d + "debug-menu.ppm)");
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.log.find("starts the program again in test mode"), std::string::npos) << r.log;
    EXPECT_EQ(r.log.find("system mode 15 (debug menu)") != std::string::npos, QVD_DEBUG_SCREENS != 0) << r.log;
    if (!QVD_DEBUG_SCREENS) return;
    // The attract page and its movie have stopped: right of the menu's rows the screen is
    // the menu's plain grey, with nothing of the attract left behind.
    Picture pic;
    ASSERT_TRUE(read_ppm(d + "debug-menu.ppm", &pic));
    int other = 0;
    for (int y = 40; y < pic.h; y += 7)
        for (int x = 240; x < pic.w; x += 7) {
            const unsigned char* px = pic.at(x, y);
            for (int c = 0; c < 3; ++c) other += std::abs(int(px[c]) - 127) > 8 ? 1 : 0;
        }
    EXPECT_EQ(other, 0) << "the attract still shows behind the debug menu";
}
