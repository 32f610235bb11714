// LAN checker (queries by table, who may ask, the task on loopback), UDP probe tool
// (round trip on loopback, time-out) and the form trace.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/bytes.h"
#include "base/debugflags.h"
#include "base/task.h"
#include "base/version.h"
#include "card/opsetting.h"
#include "core/gameflow.h"
#include "core/launch.h"
#include "core/platstart.h"
#include "venue/updsvc.h"
#include "fakes/tmp_root.h"
#include "gamenet/extimage.h"
#include "gamenet/gamenet_imports.h"
#include "gamenet/formtrace.h"
#include "gamenet/lanchk.h"
#include "gamenet/udpprobe.h"
#include "netform/form.h"
#include "netform/forms.h"
#include "platform/clock.h"
#include "platform/board.h"
#include "platform/net.h"
#include "support/scoped_imports.h"
#include "netservice/standin_child.h"

using namespace bytes;

namespace {

// ---- the cabinet as the checker reads it: the board, operator setting, game flow,
// launch block and platform state of this process, set for each test ----
int g_reboots = 0;

// The fixture keeps copies of the process-wide state the checker reads. SetUp puts known values
// there and TearDown puts the copies back, so a test may change the mode, the flags or the quit
// flag without affecting the next one. State outside these members, such as the update services,
// has to be saved by the test that changes it.
class LanCheck : public ::testing::Test {
protected:
    TmpRoot root;
    ScopedImports<GamenetImports> imports{gamenet_imports()};
    // These are copies by value, taken while the fixture object is built and so before SetUp runs.
    // A reference here would follow the test's changes and leave TearDown nothing to restore.
    const OperatorSetting saved_settings = operator_settings();
    const PlatState saved_plat = plat_state;
    const BoardSettings saved_board = board_settings();
    const uint32_t saved_flags = app_ctrl_flags;
    const LaunchBlock saved_launch = launch_block;
    const int32_t saved_mode = game_flow().mode;
    void SetUp() override {
        g_reboots = 0;
        // A reboot command becomes a count, so a test can check both that it ran and how often.
        imports->reboot = [] { ++g_reboots; };
        BoardSettings b = saved_board;
        b.main_id = "ABCD-1234567";
        b.serial = "WXYZ-7654321";
        board_set_settings(b);
        operator_settings().startup_mode = 0;
        // The satellite number 3, the mode 0x34 and the tick count 77 differ from one another, so
        // an answer with two fields swapped would fail the comparison.
        operator_settings().satellite_id = 3;
        game_flow().mode = 0x34;
        // The checker task takes queries only while this bit is set; the loopback test clears it
        // to see them left in the socket.
        app_ctrl_flags |= 0x2000;
        launch_block.tick_count = 77;
        launch_block.quit_flag = 0;
        plat_state.addr_known = true;
        std::strcpy(plat_state.ip_text, "127.0.0.1");
    }
    void TearDown() override {
        net_extend_image_release();
        lanchk_reset_config();
        board_set_settings(saved_board);
        operator_settings() = saved_settings;
        plat_state = saved_plat;
        app_ctrl_flags = saved_flags;
        launch_block = saved_launch;
        game_flow().mode = saved_mode;
    }
    // Version and build come from the checker's own facts, so the table below stays right when the
    // build's version changes.
    static std::string version() { return lanchk_cabinet_facts().game_version; }
    static int32_t build() { return lanchk_cabinet_facts().build_number; }
};

// Builds a query: filter and command bits at byte 4, a 28-byte argument at 8 and an 8-byte token
// at 36, 44 bytes in all. The rest stays zero. A shorter length leaves out the parts that no
// longer fit: 43 keeps bits and argument but has no token.
std::vector<uint8_t> query(uint32_t bits, const char* arg, size_t length = LANCHK_QUERY_BYTES) {
    std::vector<uint8_t> q(length, 0);
    if (length >= 8) put_u32le(q.data() + 4, bits);
    // The cut at 28 keeps a long argument out of the token. A shorter one such as "17" is ended by
    // the zeros already there.
    if (length >= 36 && arg) std::memcpy(q.data() + 8, arg, std::min<size_t>(std::strlen(arg), 28));
    if (length >= 44) std::memcpy(q.data() + 36, "TOKEN-42", 8);
    return q;
}

// Addresses are numbers with the first octet in the top byte: 0x7F000001 is 127.0.0.1.
constexpr uint32_t kLoop = 0x7F000001;

TEST_F(LanCheck, AnswerCarriesTheCabinetFacts) {
    auto q = query(0, "");
    uint8_t a[LANCHK_ANSWER_BYTES];
    ASSERT_TRUE(lanchk_handle_query(q.data(), q.size(), kLoop, kLoop, a));
    EXPECT_EQ(get_u32le(a), 2u);
    EXPECT_EQ(get_u32le(a + 4), 0u);
    // The token comes back unchanged at byte 8, which lets the asker match an answer to its query.
    EXPECT_EQ(std::memcmp(a + 8, "TOKEN-42", 8), 0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(a + 16)), version_info().game);
    EXPECT_STREQ(reinterpret_cast<char*>(a + 32), "1.00.00");
    EXPECT_STREQ(reinterpret_cast<char*>(a + 48), "2017-11-06 11:43:49");
    EXPECT_STREQ(reinterpret_cast<char*>(a + 68), "ABCD-1234567");
    EXPECT_STREQ(reinterpret_cast<char*>(a + 88), "WXYZ-7654321");
    EXPECT_EQ(int32_t(get_u32le(a + 108)), version_info().build_number);
    EXPECT_EQ(int32_t(get_u32le(a + 112)), 77);
    EXPECT_EQ(a[116], 3);
    EXPECT_EQ(a[117], 0);
    EXPECT_EQ(a[118], 0x34);
    EXPECT_EQ(a[119], 0);
    // A server cabinet's byte 117 reads 1: the alternate server mode is off.
    operator_settings().startup_mode = 1;
    // The same query is handled again without any reset, so the operator setting must be read for
    // each query and not kept from the first.
    ASSERT_TRUE(lanchk_handle_query(q.data(), q.size(), kLoop, kLoop, a));
    EXPECT_EQ(a[117], 1);
}

// One row of the filter table. The argument is a std::string because some rows build it at run
// time from the version and build number.
struct QueryCase {
    const char* name;
    int mode;
    uint32_t bits;
    std::string arg;
    bool answered;
};

// A filter that doesn't match shows as a false return, meaning no answer. The cabinet id is a raw
// byte, "\x03" and not the digit '3'. Main id and serial match with or without the separator. For
// the game version the cabinet's text must be the start of the argument, so a longer argument
// still matches.
TEST_F(LanCheck, FiltersByTable) {
    const QueryCase cases[] = {
        {"server filter, satellite", 0, 0x0002, "", false},
        {"server filter, server", 1, 0x0002, "", true},
        {"cabinet id 3", 0, 0x0004, "\x03", true},
        {"cabinet id 2", 0, 0x0004, "\x02", false},
        {"main id exact", 0, 0x0008, "ABCD-1234567", true},
        {"main id without separator", 0, 0x0008, "ABCD1234567", true},
        {"main id other", 0, 0x0008, "ABCD-1234568", false},
        {"serial stripped", 0, 0x0010, "WXYZ7654321", true},
        {"address match", 0, 0x0020, "127.0.0.1", true},
        {"address other", 0, 0x0020, "127.0.0.2", false},
        {"address garbage", 0, 0x0020, "127.0.0.1x", false},
        {"game version prefix", 0, 0x0040, version() + "-extra", true},
        {"game version other", 0, 0x0040, "0.00", false},
        {"build number", 0, 0x0080, std::to_string(build()), true},
        {"build number other", 0, 0x0080, std::to_string(build() + 1), false},
        {"system version", 0, 0x0100, "1.00.00", true},
        {"alt filter, server (the mode is off)", 1, 0x0400, "", false},
        {"alt filter, satellite", 0, 0x0400, "", false},
    };
    for (const QueryCase& c : cases) {
        operator_settings().startup_mode = uint8_t(c.mode);
        auto q = query(c.bits, c.arg.c_str());
        uint8_t a[LANCHK_ANSWER_BYTES];
        EXPECT_EQ(lanchk_handle_query(q.data(), q.size(), kLoop, kLoop, a), c.answered) << c.name;
    }
}

TEST_F(LanCheck, CommandsAndTheirAnswers) {
    uint8_t a[LANCHK_ANSWER_BYTES];
    auto reboot = query(0x2000, "");
    // Reboot and quit return false although they are carried out, so a false return alone doesn't
    // tell a refused query from an obeyed one. The counter and the quit flag do.
    EXPECT_FALSE(lanchk_handle_query(reboot.data(), reboot.size(), kLoop, kLoop, a));
    EXPECT_EQ(g_reboots, 1);
    auto quit = query(0x1000, "");
    EXPECT_FALSE(lanchk_handle_query(quit.data(), quit.size(), kLoop, kLoop, a));
    EXPECT_EQ(launch_block.quit_flag, 1);

    // A filter that fails stops before the command.
    auto filtered = query(0x2004, "\x09");
    // 0x2004 joins the reboot bit with the cabinet id filter. The argument asks for cabinet 9
    // while this one is 3, so the count stays at 1 from the earlier reboot.
    EXPECT_FALSE(lanchk_handle_query(filtered.data(), filtered.size(), kLoop, kLoop, a));
    EXPECT_EQ(g_reboots, 1);

    // The extend-image install starts with the source's address and the number asked; a
    // second one is refused while the first runs.
    net_extend_image_setup();
    auto install = query(0x8000, "17");
    // Unlike reboot and quit, the install is answered, and the word at byte 4 carries the result:
    // 0 when it was taken on, 1 when it was refused.
    ASSERT_TRUE(lanchk_handle_query(install.data(), install.size(), 0x7F000005, kLoop, a));
    EXPECT_EQ(get_u32le(a + 4), 0u);
    net_extend_image_step();
    // Status 1 shows the install still in progress after one step, which is the condition for the
    // refusal checked next.
    EXPECT_EQ(net_get_extend_image_status(nullptr, nullptr), 1);
    ASSERT_TRUE(lanchk_handle_query(install.data(), install.size(), kLoop, kLoop, a));
    EXPECT_EQ(get_u32le(a + 4), 1u);

    // The capture without the capture task is answered and takes nothing.
    ASSERT_TRUE(lanchk_handle_query(query(0x4000, "").data(), LANCHK_QUERY_BYTES, kLoop, kLoop, a));
    EXPECT_EQ(g_reboots, 1);
}

// The alternate server mode is the update services' role switch: a server cabinet that may
// switch takes the request on (0x200, also with 0x800) or off (0x800) when the mode is the
// other way; byte 117 and the 0x400 filter follow the switch. A satellite asks nothing.
TEST_F(LanCheck, AlternateServerModeIsTheUpdateServicesRoleSwitch) {
    // The fixture doesn't save the update services, so the test does it itself. The checks in the
    // loop are EXPECTs, which don't leave the function, so the restore at the end is reached even
    // when a row fails.
    const UpdateServices saved = update_services;
    update_services.server = true;
    app_ctrl_flags |= 1u << 10;   // the downloads allowed: the switch may run
    // The request is 1 to turn the mode on, -1 to turn it off and 0 for nothing asked. Byte 117
    // reads 0 on a satellite, 1 on a server with the mode off and 2 with it on. For example, mode
    // 2 with switch state 1 and bits 0x0800 asks for -1, and the byte still reads 2 because the
    // switch itself hasn't moved yet.
    struct Case {
        int mode;
        int32_t switch_state;   // 0 idle (the mode off)
        uint32_t bits;
        int32_t request;        // what the update services are asked
        uint8_t byte117;
        bool answered;
    } cases[] = {
        {2, 0, 0x0200, 1, 1, true},   {1, 0, 0x0A00, 1, 1, true},  {2, 0, 0x0800, 0, 1, true},
        {2, 1, 0x0800, -1, 2, true},  {2, 1, 0x0200, 0, 2, true},  {0, 0, 0x0200, 0, 0, true},
        {1, 1, 0x0400, 0, 2, true},   {1, 0, 0x0400, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " switch " << c.switch_state << " bits " << c.bits);
        operator_settings().startup_mode = uint8_t(c.mode);
        update_services.switch_state = c.switch_state;
        // Cleared for each row, or a row expecting 0 would see the request left by the row before
        // it.
        update_services.switch_request = 0;
        uint8_t a[LANCHK_ANSWER_BYTES] = {};
        EXPECT_EQ(lanchk_handle_query(query(c.bits, "").data(), LANCHK_QUERY_BYTES, kLoop, kLoop, a), c.answered);
        EXPECT_EQ(update_services.switch_request, c.request);
        // The byte means something only in an answer; the last row is refused, so its expected
        // byte isn't compared.
        if (c.answered) EXPECT_EQ(a[117], c.byte117);
    }
    update_services = saved;
}

TEST_F(LanCheck, MalformedQueriesAreSafe) {
    uint8_t a[LANCHK_ANSWER_BYTES];
    // One byte short of a full query but with the reboot bit set: the count staying at 0 shows
    // that the length is checked before the command is run.
    auto short_q = query(0x2000, "", 43);
    EXPECT_FALSE(lanchk_handle_query(short_q.data(), short_q.size(), kLoop, kLoop, a));
    EXPECT_EQ(g_reboots, 0);
    EXPECT_FALSE(lanchk_handle_query(nullptr, 44, kLoop, kLoop, a));
    // An argument filling all 28 bytes without a terminator is read as 28 characters.
    auto q = query(0x0080, nullptr);
    // The byte after the argument is the 'T' of the token, so a reader looking for a terminator
    // would run on into it.
    std::memset(q.data() + 8, '9', 28);
    EXPECT_FALSE(lanchk_handle_query(q.data(), q.size(), kLoop, kLoop, a));
    q = query(0x0008, nullptr);
    std::memset(q.data() + 8, 'A', 28);
    EXPECT_FALSE(lanchk_handle_query(q.data(), q.size(), kLoop, kLoop, a));
}

// The mask holds one digit per cabinet, counted from id 1. In "2112" id 1 finds '2' and gets 3,
// both roles, while id 2 finds '1' and gets 2. An id of 0, an id past the end, a character such as
// 'x' and a null mask all give 1.
TEST(LanCheckRules, ClientMaskRoles) {
    struct { const char* mask; int id; int roles; } cases[] = {
        {"2112", 1, 3}, {"2112", 2, 2}, {"2112", 3, 2}, {"2112", 4, 3},
        {"2112", 5, 1},   // beyond the text: server only
        {"x", 1, 1}, {"", 1, 1}, {"1", 0, 1}, {nullptr, 1, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(lanchk_mask_roles(c.mask, c.id), c.roles) << (c.mask ? c.mask : "(null)") << " id " << c.id;
}

TEST(LanCheckRules, SourcesAndSettings) {
    LanCheckConfig def = lanchk_config_from_settings();
    EXPECT_FALSE(def.enabled);   // off unless the operator turns it on
    struct { uint32_t addr; bool allowed; } plain[] = {
        {0x7F000001, true}, {0x7F0A0B0C, true}, {0x0A000005, false}, {0xC0A80001, false}, {0, false}, {0xFFFFFFFF, false},
    };
    for (const auto& c : plain) EXPECT_EQ(lanchk_source_allowed(def, c.addr), c.allowed) << std::hex << c.addr;
    LanCheckConfig listed = def;
    listed.allowed[listed.allowed_count++] = 0x0A000005;
    EXPECT_TRUE(lanchk_source_allowed(listed, 0x0A000005));
    EXPECT_FALSE(lanchk_source_allowed(listed, 0x0A000006));
    LanCheckConfig any = def;
    any.allow_any = true;
    EXPECT_TRUE(lanchk_source_allowed(any, 0xC0A80001));
}

// Seeds of the fuzz target fuzz_lanchk: written with QVD_WRITE_FUZZ_SEEDS=<dir>.
TEST(LanCheckSeeds, WriteFuzzCorpus) {
    // An ordinary run skips this test, so files are written only when a directory is named.
    const char* dir = std::getenv("QVD_WRITE_FUZZ_SEEDS");
    if (dir == nullptr) GTEST_SKIP();
    const std::vector<std::vector<uint8_t>> seeds = {
        query(0, ""), query(0x0004, "\x03"), query(0x0018, "ABCD1234567"), query(0x0020, "127.0.0.1"),
        query(0x01C0, "5.07.00"), query(0x8000, "17"), query(0x0A00, ""), query(0x4400, ""), query(0x2000, "", 43),
    };
    int n = 0;
    for (const auto& q : seeds) {
        const std::string path = std::string(dir) + "/seed" + std::to_string(n++);
        FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr) << path;
        std::fwrite(q.data(), 1, q.size(), f);
        std::fclose(f);
    }
    // The counter runs on from the nine queries, seed0 to seed8, so the host texts become seed9
    // and seed10. They are written without a terminating zero.
    const char* hosts[] = {"127.0.0.1:40000", "10.0.0.255"};
    for (const char* h : hosts) {
        const std::string path = std::string(dir) + "/seed" + std::to_string(n++);
        FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr) << path;
        std::fwrite(h, 1, std::strlen(h), f);
        std::fclose(f);
    }
}

// ---- sockets on loopback ----
struct TestSocket {
    PlatSocket s = plat_sock_open(PlatSockKind::datagram);
    TestSocket() {
        const uint8_t lo[4] = {127, 0, 0, 1};
        plat_sock_bind_addr(s, lo, 0);
    }
    ~TestSocket() { plat_sock_close(s); }
    int port() const { return plat_sock_local_port(s); }
};

// Repeats step, then done, until done is true or ten seconds of real time have passed. A time-out
// returns false, so a lost datagram fails the test instead of hanging it. Callers receive inside
// done, which is fine because it isn't called again after returning true.
template <class Step, class Done>
bool run_until(Step step, Done done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < end) {
        step();
        if (done()) return true;
        plat_sleep_us(1000);
    }
    return false;
}

class LanCheckTask : public LanCheck {
protected:
    void SetUp() override {
        LanCheck::SetUp();
        task_system_init();
    }
    void TearDown() override {
        // Closed tasks get their last pass before the base class restores the settings, so
        // whatever they do on ending still sees the test's state.
        close_all_tasks();
        run_tasks();
        LanCheck::TearDown();
    }
    // The configuration has to be set before the open. The task's init runs only in run_tasks, so
    // state and port can be read once this returns but not straight after lanchk_open.
    void open_with(bool enabled) {
        LanCheckConfig c;
        c.enabled = enabled;
        c.port = 0;   // any free port
        c.bind_addr[0] = 127;
        c.bind_addr[3] = 1;
        lanchk_set_config(c);
        lanchk_open();
        run_tasks();
    }
};

TEST_F(LanCheckTask, OffByDefaultOpensNothing) {
    open_with(false);
    EXPECT_EQ(lanchk_state(), 0);
    EXPECT_EQ(lanchk_server_port(), -1);
}

// A record closed before its init ran, then a task-system reset: the checker opens again.
TEST_F(LanCheckTask, OpensAgainAfterARecordClosedBeforeItsInit) {
    lanchk_open();
    close_all_tasks();
    task_system_init();
    open_with(true);
    EXPECT_EQ(lanchk_state(), 1);
    EXPECT_GT(lanchk_server_port(), 0);
}

TEST_F(LanCheckTask, AnswersAQueryOnLoopback) {
    open_with(true);
    EXPECT_EQ(lanchk_state(), 1);
    const int port = lanchk_server_port();
    ASSERT_GT(port, 0);
    TestSocket tool;
    const uint8_t lo[4] = {127, 0, 0, 1};
    auto q = query(0x0004, "\x03");
    ASSERT_EQ(plat_sock_sendto(tool.s, q.data(), q.size(), lo, uint16_t(port)), long(q.size()));
    uint8_t a[200];
    long n = -1;
    ASSERT_TRUE(run_until([] { run_tasks(); },
                          [&] { n = plat_sock_recvfrom(tool.s, a, sizeof a, nullptr, nullptr); return n > 0; }));
    EXPECT_EQ(n, long(LANCHK_ANSWER_BYTES));
    EXPECT_EQ(std::memcmp(a + 8, "TOKEN-42", 8), 0);

    // A quit query from loopback: no answer, quit flag set once the frame has run.
    auto quit = query(0x1000, "");
    plat_sock_sendto(tool.s, quit.data(), quit.size(), lo, uint16_t(port));
    // A quit query has no reply to wait for, so the loop watches the flag; the receive after it
    // then shows that nothing was sent.
    ASSERT_TRUE(run_until([] { run_tasks(); }, [] { return launch_block.quit_flag == 1; }));
    EXPECT_EQ(plat_sock_recvfrom(tool.s, a, sizeof a, nullptr, nullptr), -1);

    // While the system flag withholds it, queries wait in the socket.
    app_ctrl_flags &= ~0x2000u;
    auto again = query(0, "");
    plat_sock_sendto(tool.s, again.data(), again.size(), lo, uint16_t(port));
    for (int i = 0; i < 5; ++i) run_tasks();
    EXPECT_EQ(plat_sock_recvfrom(tool.s, a, sizeof a, nullptr, nullptr), -1);
}

// Sources other than loopback, inside a network namespace of the test's own where
// 10.66.0.2 sits on the loopback device: refused by default, answered when listed.
TEST_F(LanCheckTask, RefusesOtherSourcesUnlessListed) {
    // The test runs in two passes. The outer one starts this same program in a new namespace,
    // filtered to this test and with the variable set, and takes its exit code as the result. The
    // inner one finds the variable and does the real checks.
    if (!std::getenv("QVD_IN_NETNS")) {
        if (run_program({"unshare", "-Urn", "true"}) != 0) GTEST_SKIP() << "unshare -Urn is not available here";
        char self[4096] = {};
        // readlink writes no terminator, so one byte of the zeroed buffer is held back for it.
        ASSERT_GT(readlink("/proc/self/exe", self, sizeof self - 1), 0);
        EXPECT_EQ(run_program({"unshare", "-Urn", self, "--gtest_filter=LanCheckTask.RefusesOtherSourcesUnlessListed"},
                              "QVD_IN_NETNS=1"),
                  0);
        return;
    }
    // A new network namespace starts with its loopback device down, so it is brought up first.
    if (run_program({"ip", "link", "set", "lo", "up"}) != 0 ||
        run_program({"ip", "addr", "add", "10.66.0.2/32", "dev", "lo"}) != 0)
        GTEST_SKIP() << "the ip tool cannot set up the namespace's loopback";
    for (bool listed : {false, true}) {
        LanCheckConfig c;
        c.enabled = true;
        c.port = 0;
        if (listed) c.allowed[c.allowed_count++] = 0x0A420002;
        lanchk_set_config(c);
        lanchk_open();
        run_tasks();
        const int port = lanchk_server_port();
        ASSERT_GT(port, 0);
        const uint8_t other[4] = {10, 66, 0, 2}, lo[4] = {127, 0, 0, 1};
        PlatSocket far = plat_sock_open(PlatSockKind::datagram);
        ASSERT_EQ(plat_sock_bind_addr(far, other, 0), 0);
        TestSocket near;
        auto reboot = query(0x2000, "");
        auto plain = query(0, "");
        ASSERT_GT(plat_sock_sendto(far, reboot.data(), reboot.size(), other, uint16_t(port)), 0);
        ASSERT_GT(plat_sock_sendto(far, plain.data(), plain.size(), other, uint16_t(port)), 0);
        ASSERT_GT(plat_sock_sendto(near.s, plain.data(), plain.size(), lo, uint16_t(port)), 0);
        // One query per frame in arrival order: once loopback's answer is back, the
        // two from 10.66.0.2 have been handled.
        uint8_t a[200];
        ASSERT_TRUE(run_until([] { run_tasks(); },
                              [&] { return plat_sock_recvfrom(near.s, a, sizeof a, nullptr, nullptr) > 0; }));
        const bool far_answered = plat_sock_recvfrom(far, a, sizeof a, nullptr, nullptr) > 0;
        EXPECT_EQ(far_answered, listed);
        // The count runs over both passes: still 0 after the refused one, 1 after the listed one.
        EXPECT_EQ(g_reboots, listed ? 1 : 0);
        plat_sock_close(far);
        // The checker is closed within the loop so that the next pass opens a new one with its own
        // configuration.
        close_all_tasks();
        run_tasks();
    }
}

// ---- UDP probe ----
class Probe : public LanCheckTask { };

// A host without a port gets 33335, but a colon with nothing after it is an error. The port must
// be 1 to 65535 with no trailing characters, so 0, 70000 and "12a" fail.
TEST(ProbeHost, ParsesHostTexts) {
    struct { const char* text; bool ok; uint32_t addr; uint16_t port; } cases[] = {
        {"127.0.0.1:40000", true, 0x7F000001, 40000}, {"127.0.0.1", true, 0x7F000001, 33335},
        {"127.0.0.1:", false, 0, 0}, {"127.0.0.1:70000", false, 0, 0}, {"127.0.0.1:0", false, 0, 0},
        {"127.0.0.1:12a", false, 0, 0}, {"host:1", false, 0, 0}, {"", false, 0, 0},
    };
    for (const auto& c : cases) {
        uint32_t a = 0;
        uint16_t p = 0;
        EXPECT_EQ(udpprobe_parse_host(c.text, &a, &p), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(a, c.addr) << c.text;
            EXPECT_EQ(p, c.port) << c.text;
        }
    }
}

TEST_F(Probe, RoundTripOnLoopback) {
    udpprobe_open();
    run_tasks();
    TestSocket responder;
    const std::string host = "127.0.0.1:" + std::to_string(responder.port());
    ASSERT_TRUE(udpprobe_send(host.c_str()));
    EXPECT_TRUE(udpprobe_waiting());
    uint8_t p[200];
    uint8_t from[4];
    uint16_t from_port = 0;
    long n = -1;
    // The step is empty because udpprobe_send has already sent the packet; no task has to run for
    // it to arrive.
    ASSERT_TRUE(run_until([] {}, [&] { n = plat_sock_recvfrom(responder.s, p, sizeof p, from, &from_port); return n > 0; }));
    ASSERT_EQ(n, long(UDPPROBE_BYTES));
    EXPECT_EQ(get_u32le(p), 1u);
    EXPECT_EQ(get_u32le(p + 4), 0u);
    EXPECT_STREQ(reinterpret_cast<char*>(p + 12), "5.07.00");
    EXPECT_STREQ(reinterpret_cast<char*>(p + 44), "ABCD-1234567");
    EXPECT_EQ(p[92], 3);
    // The request carries its time at byte 8. An answer counts only if it returns the same value
    // there, so it is kept for the answers below.
    const uint32_t t = get_u32le(p + 8);

    // A stale answer (other time) is ignored; the matching one ends the wait.
    uint8_t ans[12];
    put_u32le(ans, 7);
    put_u32le(ans + 4, 9);
    put_u32le(ans + 8, t + 1);
    plat_sock_sendto(responder.s, ans, sizeof ans, from, from_port);
    // Three updates add only 0.05 seconds, far from the time-out, so a wait that ended here would
    // mean the stale answer had been accepted.
    for (int i = 0; i < 3; ++i) udpprobe_update(1.0f / 60.0f);
    EXPECT_TRUE(udpprobe_waiting());
    put_u32le(ans + 8, t);
    plat_sock_sendto(responder.s, ans, sizeof ans, from, from_port);
    // Updates of zero length don't move the time-out forward, which leaves the matching answer as
    // the only way to end the wait.
    ASSERT_TRUE(run_until([] { udpprobe_update(0.0f); }, [] { return !udpprobe_waiting(); }));
    UdpProbeResult r{};
    udpprobe_result(&r);
    EXPECT_EQ(get_u32le(r.answer), 7u);
    EXPECT_EQ(get_u32le(r.answer + 8), t);
    EXPECT_EQ(r.source_port, uint16_t(responder.port()));
    EXPECT_GE(r.round_trip, 0.0f);
    EXPECT_LT(r.round_trip, 10.0f);
}

TEST_F(Probe, WaitEndsAfterFiveSecondsWithoutAnswer) {
    udpprobe_open();
    run_tasks();
    // The socket is bound but never replies, so the probe has a real port to send to and only the
    // time-out can end the wait.
    TestSocket silent;
    const std::string host = "127.0.0.1:" + std::to_string(silent.port());
    ASSERT_TRUE(udpprobe_send(host.c_str()));
    // 299 frames of 1/60 second make about 4.98 seconds, just under the limit. The double step
    // that follows brings it to about 5.02, clear of rounding at exactly 5.
    for (int i = 0; i < 299; ++i) udpprobe_update(1.0f / 60.0f);
    EXPECT_TRUE(udpprobe_waiting());
    udpprobe_update(2.0f / 60.0f);
    EXPECT_FALSE(udpprobe_waiting());
    EXPECT_TRUE(udpprobe_started());
    EXPECT_FALSE(udpprobe_send("not-an-address"));
}

// ---- form trace ----
void collect(const char* line, void* user) { static_cast<std::vector<std::string>*>(user)->push_back(line); }

// The mask has four bits: 0x1 client sent, 0x2 client received, 0x4 server sent, 0x8 server
// received. Origin and direction are tested separately: a client's form needs a bit of 0x3, and a
// sent one needs a bit of 0x5. Mask 0x6 has 0x2 for the client and 0x4 for sent, so a form sent by
// a client is traced although 0x1 is clear.
TEST(FormTrace, MasksOriginAndDirection) {
    auto shot = std::unique_ptr<AbstractNetForm>(net_form_create(3));
    ASSERT_TRUE(shot);
    const int k = shot->kind();
    struct { uint8_t mask; bool server; bool sent; bool line; } cases[] = {
        {0x0, false, true, false}, {0x1, false, true, true}, {0x1, false, false, false}, {0x2, false, false, true},
        {0x1, true, true, false},  {0x4, true, true, true},  {0x8, true, false, true},   {0x3, true, true, false},
        {0x9, false, true, true},  // client origin from bit 0, sent from bit 0
        {0x6, false, true, true},  // origin from bit 1, direction from bit 2: tested apart
    };
    for (const auto& c : cases) {
        NetFormTrace t;
        std::vector<std::string> lines;
        t.sink = collect;
        t.user = &lines;
        // The masks are indexed by form kind, so a form is traced by the entry of its own kind.
        t.mask[k] = c.mask;
        EXPECT_EQ(net_form_trace(t, *shot, c.server, c.sent, 5), c.line ? 1 : 0) << int(c.mask);
        if (c.line) {
            ASSERT_EQ(lines.size(), 1u);
            EXPECT_EQ(lines[0].substr(0, 4), std::string(c.server ? "s" : "c") + (c.sent ? "s: " : "r: "));
            // The 5 is the last argument of the call. The number after the @ is the form's place
            // in its bundle, 0 for a form on its own.
            EXPECT_NE(lines[0].find(">5@0"), std::string::npos) << lines[0];
        }
    }
}

// A bundle writes no line of its own; the return value counts the lines of its members. A member
// is traced only if the bundle's mask and the mask of its own kind both let it through, so
// clearing either one gives 0.
TEST(FormTrace, BundlesTraceTheirMembers) {
    auto multi = std::unique_ptr<AbstractNetForm>(net_form_create(75));
    ASSERT_TRUE(multi && multi->form_list());
    for (int i = 0; i < 3; ++i) multi->form_list()->push_back(NetFormRef(net_form_create(3)));
    NetFormTrace t;
    std::vector<std::string> lines;
    t.sink = collect;
    t.user = &lines;
    t.mask[75] = 0xF;
    EXPECT_EQ(net_form_trace(t, *multi, false, true, 1), 0);   // members' masks are 0
    t.mask[3] = 0x1;
    EXPECT_EQ(net_form_trace(t, *multi, false, true, 1), 3);
    ASSERT_EQ(lines.size(), 3u);
    // Members are numbered from 0, so the third line carries @2.
    EXPECT_NE(lines[2].find("@2"), std::string::npos);
    t.mask[75] = 0;
    EXPECT_EQ(net_form_trace(t, *multi, false, true, 1), 0);
}

}  // namespace
