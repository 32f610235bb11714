// The developers' screens: the debug mode menu and its screen protocol, the console's
// commands and arming, the debug folder (never the process's working directory), the
// network test's recorded-response reader and a measurement against a server that never
// answers.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

#include "base/debugflags.h"
#include "base/heap.h"
#include "ui2d/debug_console.h"
#include "base/log.h"
#include "card/opsetting.h"
#include "netservice/htmg/htmg.h"
#include "testmenu/dbg_menu.h"
#include "testmenu/dbg_nettest.h"
#include "testmenu/dbg_overlay.h"
#include "testmenu/dbg_text.h"
#include "tm_rig.h"
#include "tmp_root.h"

namespace {

constexpr uint32_t kEnter = 0x100;

// The text the debug console holds for the render side after the frame.
std::string console_text() {
    std::string out;
    const int b = (con_get_index() + 1) % 2;
    uint32_t pos = 0;
    ConRecordView r{};
    while (con_next_record(b, &pos, &r)) out += r.text;
    con_reset_buffer(b);
    return out;
}

struct DebugMenuRig : MenuRig {
    DebugMenuRig() : MenuRig(STARTUP_SATELLITE, false) {
        con_init();
        debug_flag_set(1);  // the console prints
        debug_menu_open();
        frame();
    }
    ~DebugMenuRig() {
        debug_flag_clear(1);
        con_free();
    }
    TaskInfo* screen(int32_t uid) const {
        for (TaskInfo* t = task_head(); t; t = t->next)
            if (t->tid == TASK_TID_TAGGED && t->uid == uid && (t->flags & TASK_ACTIVE) && !(t->flags & TASK_CLOSING))
                return t;
        return nullptr;
    }
};

int32_t tag(const char (&s)[5]) { return int32_t(MenuRig::make_tag4(s)); }

// Presses SELECT on the debug pad with START held: the exit request.
void debug_exit(MenuRig& r) {
    PadState& dbg = input_dbg_pad();
    dbg.held = 0x9;
    dbg.pressed = 0x1;
    r.frame();
    dbg = PadState{};
}

}  // namespace

TEST(DebugMenu, CursorClampsAndDrawsItsRows) {
    DebugMenuRig r;
    ASSERT_TRUE(debug_menu_is_open());
    r.frame(0, kUp);
    EXPECT_EQ(debug_menu_cursor(), 0);  // no wrap at the top
    r.frame(0, kUp | kDown);
    EXPECT_EQ(debug_menu_cursor(), 0);  // both in one frame cancel
    for (int i = 0; i < 25; ++i) r.frame(0, kDown);
    EXPECT_EQ(debug_menu_cursor(), 19);  // nor at the bottom
    console_text();  // only the next frame's lines
    r.frame();
    const std::string text = console_text();
    EXPECT_NE(text.find("[ DEBUG MODE MENU ]"), std::string::npos);
    EXPECT_NE(text.find("> EXIT"), std::string::npos);
    EXPECT_NE(text.find("  OBJ TEST"), std::string::npos);
}

TEST(DebugMenu, ScreensSleepTheMenuAndTheExitRequestClosesOnlyTheScreen) {
    DebugMenuRig r;
    // OBJ TEST (single style): opened once, a second enter while it lives opens nothing.
    r.frame(kEnter);
    TaskInfo* obj = r.screen(tag("OBJT"));
    ASSERT_NE(obj, nullptr);
    r.frame();
    r.frame(kEnter);  // the menu sleeps: the press does not reach it
    EXPECT_EQ(r.screen(tag("OBJT")), obj);
    debug_exit(r);
    r.frame();
    EXPECT_EQ(r.screen(tag("OBJT")), nullptr);
    EXPECT_TRUE(debug_menu_is_open());  // the exit request closed the screen only
    // The exit request with no screen closes the menu and leaves the cursor on EXIT.
    debug_exit(r);
    EXPECT_EQ(debug_menu_cursor(), 19);
    r.frame();
    EXPECT_FALSE(debug_menu_is_open());
}

TEST(DebugMenu, ReopenStyleScreenStartsAFrameLate) {
    DebugMenuRig r;
    for (int i = 0; i < 17; ++i) r.frame(0, kDown);
    ASSERT_EQ(debug_menu_cursor(), 17);  // NET TEST
    r.frame(kEnter);
    TaskInfo* t = r.screen(tag("NETT"));
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(t->flags & TASK_SLEEPING);
    console_text();
    r.frame();
    r.frame();
    EXPECT_NE(console_text().find("[ NETWORK TEST ]"), std::string::npos);
    debug_exit(r);
    r.frame();
    EXPECT_EQ(r.screen(tag("NETT")), nullptr);
    EXPECT_TRUE(debug_menu_is_open());
}

namespace {

struct ConsoleFixture : ::testing::Test {
    DebugOverlayWork w;
    std::string input, echo, reply;
    uint8_t saved_block[OP_SYSTEM_BLOCK_SIZE];
    uint64_t saved_flags = debug_flags;
    int32_t saved_level = log_get_level();
    void SetUp() override {
        w.input = &input;
        w.echo = &echo;
        w.reply = &reply;
        op_setting_get_assignments(saved_block);
        console_set_arming_word("plumgatevix");
    }
    void TearDown() override {
        op_setting_set_assignments(saved_block);
        debug_flags = saved_flags;
        log_set_level(saved_level);
        console_set_arming_word(nullptr);
    }
    bool type(const std::string& line) {
        input = line;
        const bool taken = console_run_command(w);
        input.clear();
        return taken;
    }
    bool kdserial_bit() {
        uint8_t b[OP_SYSTEM_BLOCK_SIZE];
        op_setting_get_assignments(b);
        return b[OP_SYSTEM_BLOCK_SIZE - 4] & 0x2;
    }
};

}  // namespace

TEST_F(ConsoleFixture, CommandsByTable) {
    struct Step {
        const char* line;
        bool taken;
    } steps[] = {
        {"console", false},       // not armed: nothing is looked at
        {"plumgatevi", false},    // wrong word
        {"plumgatevix", true},    // armed
        {"plumgatevix", false},   // a second arming is not recognised
        {"console ", false},      // compared whole
        {"netinfo", true},
        {"kdserial=1", true},
        {"kdserial", true},
        {"log=12", true},
        {"log=", false},
        {"hello", false},
    };
    const bool net_before = debug_flag_test(17);
    for (const Step& s : steps) {
        SCOPED_TRACE(s.line);
        EXPECT_EQ(type(s.line), s.taken);
        if (std::string(s.line) == "kdserial") {
            EXPECT_EQ(reply, "1");
        }
    }
    EXPECT_TRUE(w.armed);
    EXPECT_NE(debug_flag_test(17), net_before);
    EXPECT_TRUE(kdserial_bit());
    EXPECT_EQ(log_get_level(), 7);
    EXPECT_TRUE(type("log=-3"));
    EXPECT_EQ(log_get_level(), 0);
    uint8_t before[OP_SYSTEM_BLOCK_SIZE];
    op_setting_get_assignments(before);
    EXPECT_TRUE(type("kdserial=1"));  // already set: recognised, the record unchanged
    uint8_t after[OP_SYSTEM_BLOCK_SIZE];
    op_setting_get_assignments(after);
    EXPECT_EQ(0, std::memcmp(before, after, sizeof before));
    EXPECT_TRUE(type("kdserial=0"));
    EXPECT_FALSE(kdserial_bit());
}

TEST_F(ConsoleFixture, NoArmingWithoutTheSettingAndTheWordIsNeverEchoed) {
    console_set_arming_word(nullptr);
    EXPECT_FALSE(type("plumgatevix"));
    EXPECT_FALSE(w.armed);
    console_set_arming_word("plumgatevix");
    for (char c : std::string("plumgatevix")) console_input_char(w, c, 1);
    console_input_char(w, 13, 1);
    EXPECT_TRUE(w.armed);
    EXPECT_EQ(echo, "***********");
    // The line holds at most 60 characters; backspace on an empty line does nothing.
    for (int i = 0; i < 61; ++i) console_input_char(w, 'a', 1);
    EXPECT_EQ(input.size(), 60u);
    input.clear();
    console_input_char(w, 8, 1);
    EXPECT_TRUE(input.empty());
    EXPECT_EQ(prefix_compare("kdserial=", "kdserial=1", 9), 0);
    EXPECT_NE(prefix_compare("kdserial=", "kdserial", 8), 0);
}

// The heap report's page view prints the page's figures on the console over its block map.
TEST(DebugOverlay, HeapPageViewPrintsThePageFigures) {
    mem_init();  // heap 0 to show
    con_init();
    debug_flag_set(1);  // the console prints
    debug_flag_set(2);  // the heap report shows
    DebugOverlayWork w{};
    w.page_view = 1;
    w.page = 999;  // past the area's end: its last page
    debug_overlay_draw(&w);
    const std::string text = console_text();
    debug_flag_clear(2);
    debug_flag_clear(1);
    con_free();
    MemPageInfo in;
    ASSERT_GT(mem_dump_pages(999, 0, nullptr, 0, &in), -1);
    ASSERT_GT(in.pages, 0) << "heap 0 exists";
    char page[32];
    std::snprintf(page, sizeof page, "PAGE: %d/%d\n", in.pages, in.pages);
    EXPECT_NE(text.find(std::string("HEAP: 0 ") + in.name + "\n" + page + "ADDR: "), std::string::npos) << text;
    EXPECT_NE(text.find("SIZE: "), std::string::npos) << text;
}

TEST(DebugFolder, NeverMovesTheWorkingDirectory) {
    TmpRoot root;
    const std::string saved = dbg_dir;
    dbg_dir = root.path + "/dbg";
    const auto cwd = std::filesystem::current_path();
    ASSERT_EQ(dbg_dir_enter(), 0);
    ASSERT_EQ(dbg_dir_enter(), 0);
    dbg_dir_leave();
    EXPECT_EQ(dbg_dir_depth(), 1);
    // Another thread's relative path still means the process's folder.
    std::thread other([] {
        std::ofstream f("dbg_folder_other_thread.txt");
        f << "x";
    });
    other.join();
    EXPECT_TRUE(std::filesystem::exists(cwd / "dbg_folder_other_thread.txt"));
    std::filesystem::remove(cwd / "dbg_folder_other_thread.txt");
    EXPECT_EQ(std::filesystem::current_path(), cwd);
    FILE* f = dbg_dir_fopen("resp.txt", "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    EXPECT_TRUE(std::filesystem::exists(root.path + "/dbg/resp.txt"));
    EXPECT_EQ(dbg_dir_fopen("../escape.txt", "w"), nullptr);
    EXPECT_EQ(dbg_dir_fopen("/tmp/escape.txt", "w"), nullptr);
    dbg_dir_leave();
    EXPECT_EQ(dbg_dir_fopen("resp.txt", "r"), nullptr);  // not entered
    EXPECT_TRUE(dbg_make_dirs((root.path + "/a/b/c/").c_str()));
    EXPECT_TRUE(std::filesystem::is_directory(root.path + "/a/b/c"));
    dbg_dir = saved;
}

TEST(NetTest, RecordedResponsesByTable) {
    const std::string long_line = "2026-01-02T03:04:05,0,x,0,0.5,0 #HttpResp" + std::string(1100, 'z') + "\n";
    const std::string text =
        "2026-01-02T03:04:05,0,http://a,200,0.250,#HttpResp\n"      // good
        "2026-01-02T03:05:05,3,http://d,200,0.500,#HttpResp\n"      // good: creates 0..3
        "2026-01-02T03:06:05,1,b,200,0.1,#HttpResp\n"              // good
        "2026-01-02T03:04:05,0,x,200,0.250\n"                       // no marker
        "2026-01-02T03:04:05,0,x,200,#HttpResp\n"                   // five fields
        "2026-01-02T03:04:05,0,x,200,0.2,1,#HttpResp\n"             // seven fields
        "2026-01-02T03:04:05,99999999999999,x,200,0.2,#HttpResp\n"  // huge index
        "2026-01-02T03:04:05,5,x,200,0.2,#HttpResp\n"               // index 5
        "garbage-date,0,x,200,0.2,#HttpResp\n"                      // bad date
        "2026-01-02T03:04:05,0,x,200,1e300,#HttpResp\n" +            // huge value
        long_line + "2026-01-02T03:07:05,2,c,200,0.3,#HttpResp\n";  // good, after the long line
    FILE* f = tmpfile();
    ASSERT_NE(f, nullptr);
    std::fwrite(text.data(), 1, text.size(), f);
    std::rewind(f);
    std::vector<NetTestSeries> out;
    EXPECT_EQ(net_test_load_resp(f, out), 4);
    std::fclose(f);
    ASSERT_EQ(out.size(), 4u);
    EXPECT_EQ(out[0].text, "http://a");
    EXPECT_EQ(out[0].count, 1);
    EXPECT_FLOAT_EQ(out[0].ring[0].value, 0.25f);
    EXPECT_EQ(out[3].count, 1);
    EXPECT_EQ(out[2].count, 1);
    EXPECT_EQ(out[1].colour, net_series_colour(1));
}

TEST(NetTest, ServerThatNeverAnswersEndsFailed) {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(s, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(0x7F00004Du);  // 127.0.0.77
    ASSERT_EQ(::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ASSERT_EQ(::listen(s, 4), 0);
    socklen_t len = sizeof a;
    ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
    htmg_set_step_limit(20);
    CommHttp http;
    NetTestSeries series;
    series.resolved = true;
    series.text = "http://127.0.0.77:" + std::to_string(ntohs(a.sin_port)) + "/Alive";
    ASSERT_EQ(http.start(&series), 0);
    EXPECT_EQ(http.start(&series), 1);  // waiting: a second start retries later
    for (int i = 0; i < 400 && http.state == 1; ++i) {
        http.poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(http.state, 3);
    EXPECT_EQ(series.count, 0);
    htmg_set_step_limit(3600);
    ::close(s);
    // A series whose server is not known yet is skipped.
    NetTestSeries unknown;
    unknown.text = "http:[upload]";
    EXPECT_EQ(http.start(&unknown), -1);
}
