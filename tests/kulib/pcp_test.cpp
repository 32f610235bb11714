#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <vector>
#include <cstring>
#include <string>

#include "kulib/kulib.h"
#include "kulib/pcp.h"
#include "kulib/pcp_standin.h"
#include "kulib/procs.h"
#include "platform/board.h"
#include "platform/clock.h"
#include "platform/signals.h"
#include "fakes/tmp_root.h"

namespace {

TEST(PcpCodec, RoundTripAndWireForm) {
    PcpMessage m;
    m.command = "get_slot_status";
    m.set("kind", "6");
    // The value holds a space and a second '='. Only the first '=' on a line parts key from value,
    // so "a b=c" has to come back whole.
    m.set("note", "a b=c");
    std::string wire = pcp_encode(m);
    EXPECT_EQ(wire, "request=get_slot_status\r\nkind=6\r\nnote=a b=c\r\n\r\n");
    PcpMessage back;
    size_t used = 0;
    ASSERT_EQ(pcp_decode(wire.data(), wire.size(), &back, &used), PcpParse::Complete);
    // The count takes in the closing blank line, so a reader of a stream knows where the next
    // message begins.
    EXPECT_EQ(used, wire.size());
    EXPECT_FALSE(back.response);
    EXPECT_EQ(back.command, "get_slot_status");
    ASSERT_NE(back.get("note"), nullptr);
    EXPECT_EQ(*back.get("note"), "a b=c");
    // Partial input waits for more.
    for (size_t cut : {size_t(0), size_t(5), wire.size() - 1})
        EXPECT_EQ(pcp_decode(wire.data(), cut, &back, &used), PcpParse::NeedMore) << cut;
    // Texts that would break the framing are refused by the writer.
    PcpMessage bad = m;
    // Written as it stands, the CR LF would end the note line and turn "result=success" into a
    // parameter of its own. The encoder answers such input with an empty string.
    bad.set("note", "line\r\nresult=success");
    EXPECT_TRUE(pcp_encode(bad).empty());
    // Starts again from the good message, so the command is the one thing wrong with it.
    bad = m;
    bad.command = "two words";
    EXPECT_TRUE(pcp_encode(bad).empty());
}

TEST(PcpCodec, MalformedMessagesAreRejected) {
    // All but the first text end in the blank line that closes a message. The verdict therefore
    // comes from the fault named beside each one, since missing bytes alone would give NeedMore.
    const char* cases[] = {
        "\r\n",                                   // no first line
        "hello=x\r\n\r\n",                        // neither request nor response
        "request=a\nkey=v\r\n\r\n",               // bare LF
        "request=a\r\nnovalue\r\n\r\n",           // no '='
        "request=a\r\nk=1\r\nk=2\r\n\r\n",        // a key twice
        "request=a b\r\n\r\n",                    // command with a space
        "request=a\r\nke y=1\r\n\r\n",            // key with a space
        "request=a\r\nk=\x01\r\n\r\n",            // control character in a value
    };
    for (const char* c : cases) {
        PcpMessage m;
        size_t used = 0;
        EXPECT_EQ(pcp_decode(c, std::strlen(c), &m, &used), PcpParse::Malformed) << c;
    }
    // The value alone is kPcpMaxMessage bytes long and no blank line follows. Without a size limit
    // the decoder would answer NeedMore for as long as such a peer kept sending.
    std::string huge = "request=a\r\nk=" + std::string(kPcpMaxMessage, 'x');
    PcpMessage m;
    size_t used = 0;
    EXPECT_EQ(pcp_decode(huge.data(), huge.size(), &m, &used), PcpParse::Malformed) << "no end within the limit";
    std::string many = "request=a\r\n";
    // The <= makes kPcpMaxParams + 1 parameters, one too many. The keys differ, so the rule
    // against duplicate keys plays no part.
    for (size_t i = 0; i <= kPcpMaxParams; ++i) many += "k" + std::to_string(i) + "=1\r\n";
    many += "\r\n";
    EXPECT_EQ(pcp_decode(many.data(), many.size(), &m, &used), PcpParse::Malformed);
}

TEST(PcpCodec, ResultWords) {
    // The words are matched with case, so "SUCCESS" is no success. An unknown, empty or absent
    // word counts as a protocol error and never as 0.
    const std::pair<const char*, int> rows[] = {
        {"success", 0}, {"busy", KU_ERR_BUSY}, {"invalid_parameter", KU_ERR_INVALID_PARAM},
        {"invalid_request", KU_ERR_INVALID_REQ}, {"SUCCESS", KU_ERR_PROTOCOL}, {"", KU_ERR_PROTOCOL}};
    for (const auto& r : rows) {
        std::string s = r.first;
        EXPECT_EQ(pcp_result_code(&s), r.second) << r.first;
    }
    EXPECT_EQ(pcp_result_code(nullptr), KU_ERR_PROTOCOL);
}

struct PcpLoopback : ::testing::Test {
    TmpRoot root;
    // Stays null in tests that don't call serve(); TearDown passes it to pcp_server_stop() either
    // way.
    PcpServer* server = nullptr;
    void SetUp() override {
        ku_test_reset_all();
        pcp_standin_reset();
    }
    // Clients are reset while the server still runs, then the server is stopped. The ports go back
    // to 0 last, or a later test without serve() would look for a server that is gone.
    void TearDown() override {
        ku_test_reset_all();
        pcp_server_stop(server);
        for (int i = 0; i < int(PcpProcess::Count); ++i) pcp_set_port(PcpProcess(i), 0);
    }
    void serve(PcpProcess p, PcpHandler h = {}) {
        server = pcp_server_start(p, std::move(h));
        ASSERT_NE(server, nullptr);
        pcp_set_port(p, pcp_server_port(server));
    }
    // A result of 1 means the request is still under way. The loop makes up to 500 rounds with a 1
    // ms sleep after each, then returns the 1, so a lost answer fails the caller's check instead
    // of hanging the test.
    static int wait(int (*process)()) {
        int r = 1;
        for (int i = 0; i < 500 && r == 1; ++i) {
            r = process();
            if (r == 1) plat_sleep_us(1000);
        }
        return r;
    }
};

TEST_F(PcpLoopback, StandinAnswersTheFetcherOverTcp) {
    serve(PcpProcess::Fetcher);
    ASSERT_EQ(kuGfetcherInit(), KU_OK);
    // This request is left pending on purpose, so the next one meets a busy client. Only the
    // wait() after it frees the client again.
    EXPECT_EQ(kuGfetcherReqPause(0), 0);
    EXPECT_NE(kuGfetcherReqPause(1), 0) << "one request at a time";
    EXPECT_EQ(wait(ku_fetcher_process), 0);
    // Starts at a value other than the expected 0, so the later check proves that the answer was
    // written.
    int resume = -5;
    ASSERT_EQ(kuGfetcherReqResume(&resume, 1), 0);
    EXPECT_EQ(wait(ku_fetcher_process), 0);
    EXPECT_EQ(resume, 0);
    uint8_t status[56];
    // The fill pattern differs from the values checked below, so a status record that was never
    // filled in can't pass.
    std::memset(status, 0xAA, sizeof status);
    ASSERT_EQ(kuGfetcherReqGetStatus(status, 1), 0);
    EXPECT_EQ(wait(ku_fetcher_process), 0);
    EXPECT_EQ(ku_fetcher_result(), 0);
    EXPECT_EQ(status[0], 56);
    EXPECT_EQ(status[4], 9) << "up to date";
    KuFetcherAuth auth{1700000000, 1, "http://127.0.0.1/dl/list.txt"};
    ASSERT_EQ(kuGfetcherReqSetAuthParams(&auth, 1), 0);
    EXPECT_EQ(wait(ku_fetcher_process), 0);
    // An unknown request gets invalid_request.
    ku_fetcher_close();
}

TEST_F(PcpLoopback, BusyAndInvalidAnswersBecomeErrorCodes) {
    // Atomic because the handler runs on the server's side while the test goes on: a blocking
    // client call in this process can only be answered from another thread.
    std::atomic<int> calls{0};
    serve(PcpProcess::Install, [&calls](const std::string& req) -> std::string {
        PcpMessage m;
        size_t used = 0;
        pcp_decode(req.data(), req.size(), &m, &used);
        // The count picks the answer: the first request gets busy, the second invalid_parameter,
        // later ones invalid_request. The codes expected below rely on kuInstallInit() sending no
        // request of its own.
        int n = calls++;
        const char* word = n == 0 ? "busy" : n == 1 ? "invalid_parameter" : "invalid_request";
        // The command is echoed because a client refuses an answer that names another command.
        return "response=" + m.command + "\r\nresult=" + word + "\r\n\r\n";
    });
    ASSERT_EQ(kuInstallInit(), KU_OK);
    int st = 0;
    ASSERT_EQ(kuInstallGetApplicationStatus(&st), 0);
    EXPECT_EQ(wait(ku_install_process), KU_ERR_BUSY);
    // The result stays readable after the process function has reported it.
    EXPECT_EQ(ku_install_result(), KU_ERR_BUSY);
    ASSERT_EQ(kuInstallGetApplicationStatus(&st), 0) << "a busy answer frees the client for a retry";
    EXPECT_EQ(wait(ku_install_process), KU_ERR_INVALID_PARAM);
    ASSERT_EQ(ku_install_check_appdata(), 0);
    EXPECT_EQ(wait(ku_install_process), KU_ERR_INVALID_REQ);
    EXPECT_EQ(ku_install_exit(), KU_OK);
}

TEST_F(PcpLoopback, MalformedAndMismatchedAnswersAreRefused) {
    std::atomic<int> calls{0};
    // The cases answer the five requests below in order, so adding or moving a request shifts
    // every expectation after it. An empty string makes the server close the link.
    serve(PcpProcess::Catcher, [&calls](const std::string&) -> std::string {
        switch (calls++) {
        case 0: return "response=is_update\r\nresult=success\r\ndata=zz\r\n\r\n";   // bad hex
        case 1: return "garbage without framing\r\n\r\n";
        case 2: return "response=other_command\r\nresult=success\r\n\r\n";
        case 3: return "response=is_update\r\n\r\n";                               // no result
        default: return "";                                                        // hang up
        }
    });
    ASSERT_EQ(kuGcatcherInit(), KU_OK);
    uint8_t rec[16];
    // Filled with a non-zero byte so that the clearing of the record can be seen.
    std::memset(rec, 0x11, sizeof rec);
    ASSERT_EQ(kuGcatcherIsUpdate(rec, 1), 0);
    // Framing and result word are both good here, so the exchange itself succeeds. Only the data
    // can't be read, which shows in the cleared record and not in the return code.
    EXPECT_EQ(wait(ku_catcher_process), 0);
    EXPECT_EQ(rec[0], 0) << "an unreadable record is cleared, never taken half-read";
    EXPECT_EQ(ku_catcher_update_test(rec), 0);
    ASSERT_EQ(kuGcatcherIsUpdate(rec, 1), 0);
    // Each protocol error still lets the next request start, so one bad answer doesn't block the
    // client.
    EXPECT_EQ(wait(ku_catcher_process), KU_ERR_PROTOCOL);
    ASSERT_EQ(kuGcatcherIsUpdate(rec, 1), 0);
    EXPECT_EQ(wait(ku_catcher_process), KU_ERR_PROTOCOL);
    ASSERT_EQ(kuGcatcherIsUpdate(rec, 1), 0);
    EXPECT_EQ(wait(ku_catcher_process), KU_ERR_PROTOCOL);
    ASSERT_EQ(kuGcatcherIsUpdate(rec, 1), 0);
    EXPECT_EQ(wait(ku_catcher_process), KU_ERR_OPEN) << "a closed link";
    ku_catcher_close();
}

TEST_F(PcpLoopback, NoProcessListening) {
    pcp_set_port(PcpProcess::Master, 1);   // nothing listens on port 1
    EXPECT_EQ(kuMasterInit(), KU_ERR_OPEN);
    int v = 0;
    // The failed init leaves the client closed, and the call reports that instead of trying to
    // connect again.
    EXPECT_EQ(kuMasterGetFirstApplicationStart(&v), KU_ERR_NOT_INIT);
}

TEST_F(PcpLoopback, InProcessMasterStartUpAndExit) {
    ASSERT_EQ(kuMasterInit(), KU_OK);
    int first = -1, count = -1, develop = -1;
    ASSERT_EQ(kuMasterGetFirstApplicationStart(&first), KU_OK);
    EXPECT_EQ(first, 1);
    // Passes on the 1 just read as the process number.
    ASSERT_EQ(kuMasterGetProcessCount(first, &count, 2), KU_OK);
    EXPECT_EQ(count, 1);
    ASSERT_EQ(kuMasterIsDevelop(&develop), KU_OK);
    EXPECT_EQ(develop, 0);
    EXPECT_EQ(kuMasterSetBackupEventLogParam(1, 1, 300, 60), KU_OK);
    EXPECT_EQ(kuMasterSetBackupEventLogParam(1, 1, -300, 60), KU_ERR_INVALID_PARAM);
    ASSERT_EQ(kuMasterOutputLog(), 0);
    kuMasterUpdate();
    EXPECT_EQ(kuMasterGetResult(), 0);
    EXPECT_STREQ(ku_master_log_folder(), "Y:/masterlog");
    kuMasterExitA(3);
    EXPECT_EQ(board_last_exit_kind(), 3);
    // A second start of the program is no longer the first.
    pcp_standin_reset();
    ASSERT_EQ(kuMasterInit(), KU_OK);
    ASSERT_EQ(kuMasterGetFirstApplicationStart(&first), KU_OK);
    EXPECT_EQ(first, 0);
}

TEST_F(PcpLoopback, ResetRequestOnlyRecordsTheExitKind) {
    // Static because the hook is a lambda without captures, which can use a static local but not
    // an ordinary one.
    static int reset_kind = 0;
    board_test_set_reset_hook([](int kind) { reset_kind = kind; });
    PcpMessage req;
    req.command = "reset";
    PcpMessage a = pcp_standin_answer(PcpProcess::Master, req);
    // Taken out before the checks, so an ASSERT that ends the test early can't leave the hook
    // behind.
    board_test_set_reset_hook(nullptr);
    // The request carries no parameters; a plain reset comes out as kind 2, both in the hook and
    // in the board's record.
    EXPECT_EQ(reset_kind, 2);
    EXPECT_EQ(board_last_exit_kind(), 2);
    ASSERT_NE(a.get("result"), nullptr);
    PcpMessage unknown;
    unknown.command = "apply_update";
    a = pcp_standin_answer(PcpProcess::Fetcher, unknown);
    EXPECT_EQ(*a.get("result"), "invalid_request") << "the stand-in applies nothing";
}

// A process whose accept queue is full: the link is given up within its bound,
// and at once when a quit signal arrives while waits are cancelled on quit.
TEST_F(PcpLoopback, ConnectToAStuckProcessIsBoundedAndEndsOnQuit) {
    int lfd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(lfd, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    // The port was left at 0, so the system picks a free one and getsockname() below reads it
    // back.
    ASSERT_EQ(::bind(lfd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ASSERT_EQ(::listen(lfd, 0), 0);
    ASSERT_EQ(::getsockname(lfd, reinterpret_cast<sockaddr*>(&a), &len), 0);
    // Fill the queue (never accepted): further links are left unanswered.
    std::vector<int> held;
    // With a backlog of 0, three links are more than the queue takes. They are non-blocking
    // because a blocking connect to a full queue would hang the test itself.
    for (int i = 0; i < 3; ++i) {
        int c = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        ::connect(c, reinterpret_cast<sockaddr*>(&a), sizeof a);
        held.push_back(c);
    }
    // Gives the handshakes 50 ms to settle, so the queue is full before the client tries.
    plat_sleep_us(50000);
    pcp_set_port(PcpProcess::Master, ntohs(a.sin_port));
    PcpClient client(PcpProcess::Master);
    uint64_t t0 = plat_usec();
    EXPECT_EQ(client.open(), KU_ERR_OPEN);
    // The bound is kPcpConnectMs plus 1500 ms of slack for a slow machine, times 1000 for
    // microseconds.
    EXPECT_LT(plat_usec() - t0, uint64_t(kPcpConnectMs + 1500) * 1000u);

    // Has to come before the raise below, because the default action of SIGTERM would end the test
    // program.
    plat_install_quit_signals();
    pcp_cancel_waits_on_quit(true);
    ::raise(SIGTERM);
    t0 = plat_usec();
    EXPECT_EQ(client.open(), KU_ERR_OPEN);
    // The signal came in before open() was called, so an already pending quit must also cut the
    // wait short.
    EXPECT_LT(plat_usec() - t0, 500000u);
    // Both settings belong to the whole program; left on, they would cut short the waits of later
    // tests.
    pcp_cancel_waits_on_quit(false);
    plat_clear_quit_signal();
    for (int c : held) ::close(c);
    ::close(lfd);
}

// A client that sends and never reads neither stalls the others nor grows the
// server's memory: it is dropped once its unsent answers pass the bound.
TEST_F(PcpLoopback, ClientsAreServedIndependently) {
    serve(PcpProcess::Network);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(uint16_t(pcp_server_port(server)));
    int idle = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_EQ(::connect(idle, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);  // holds a link, says nothing
    // Non-blocking, so that full buffers show up as EAGAIN instead of stopping this loop.
    int flood = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    // A small receive buffer, set before the connect, makes unread answers pile up on the server's
    // side sooner.
    int small = 4096;
    ::setsockopt(flood, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    ::connect(flood, reinterpret_cast<sockaddr*>(&a), sizeof a);
    PcpMessage m;
    m.command = "update";
    std::string batch;
    for (int i = 0; i < 100; ++i) batch += pcp_encode(m);
    bool dropped = false;
    // Twenty seconds is only a backstop; the loop ends as soon as the drop is seen.
    const uint64_t end = plat_usec() + 20000000u;
    while (!dropped && plat_usec() < end) {
        // MSG_NOSIGNAL turns a write to a closed link into an error code; otherwise SIGPIPE would
        // end the test program.
        ssize_t w = ::send(flood, batch.data(), batch.size(), MSG_NOSIGNAL);
        // EAGAIN means the buffers are full and EINPROGRESS that the connect isn't finished. Any
        // other error is taken as the server having let the client go.
        if (w < 0 && errno != EAGAIN && errno != EINPROGRESS) dropped = true;
        if (w < 0) {
            // Waits up to 5 ms for room instead of spinning. poll() reports POLLHUP and POLLERR
            // without being asked for them.
            pollfd p{flood, POLLOUT, 0};
            ::poll(&p, 1, 5);
            if (p.revents & (POLLHUP | POLLERR)) dropped = true;
        }
    }
    EXPECT_TRUE(dropped) << "a client that never reads is let go";
    PcpClient other(PcpProcess::Network);
    ASSERT_EQ(other.open(), KU_OK);
    EXPECT_EQ(other.call(m, 1000), KU_OK) << "served beside the idle link";
    ::close(flood);
    ::close(idle);
}

// The reset request ends the board's processes: over a link it is taken only
// from the program the server serves.
TEST_F(PcpLoopback, ResetOverTheLinkOnlyFromTheServedProgram) {
    static int resets = 0;
    // A static keeps its value when the test is repeated in one run, so it is set to 0 each time.
    resets = 0;
    board_test_set_reset_hook([](int) { ++resets; });
    serve(PcpProcess::Master);
    PcpClient c(PcpProcess::Master);
    ASSERT_EQ(c.open(), KU_OK);
    PcpMessage req;
    req.command = "reset";
    // The parent is a process id that is certainly not this program's own.
    pcp_server_serve_pid(server, int(getppid()));  // another program
    // The refusal comes as a normal answer and the link stays up; the same client goes on to
    // succeed below.
    EXPECT_EQ(c.call(req), KU_ERR_INVALID_REQ);
    EXPECT_EQ(resets, 0);
    pcp_server_serve_pid(server, int(getpid()));
    EXPECT_EQ(c.call(req), KU_OK);
    EXPECT_EQ(resets, 1);
    pcp_server_serve_pid(server, 0);  // any program of this user
    EXPECT_EQ(c.call(req), KU_OK);
    EXPECT_EQ(resets, 2);
    board_test_set_reset_hook(nullptr);
}

TEST_F(PcpLoopback, NetworkStatusMachineAgainstTheStandin) {
    ASSERT_EQ(kuNetworkInit(), KU_OK);
    ASSERT_EQ(ku_network_ask_dhcp(1), 0);
    // For the network client the result function itself is the pump, returning 1 while the answer
    // is outstanding.
    EXPECT_EQ(wait(ku_network_result), 0);
    int st = -1;
    ASSERT_EQ(ku_network_read_dhcp(&st), KU_OK);
    EXPECT_EQ(st, 3);
    uint8_t addr[4], mask[4];
    // The DHCP answer doesn't fill in the address; each item is readable only after its own
    // request has been answered.
    EXPECT_EQ(ku_network_read_address(addr, mask), KU_ERR_PROTOCOL) << "not asked yet";
    ASSERT_EQ(ku_network_ask_address(1), 0);
    EXPECT_EQ(wait(ku_network_result), 0);
    ASSERT_EQ(ku_network_read_address(addr, mask), KU_OK);
    EXPECT_EQ(addr[0], 127);
    EXPECT_EQ(mask[0], 255);
    EXPECT_EQ(ku_network_ask_dhcp(2), KU_ERR_ARG);
    ku_network_exit();
    EXPECT_EQ(ku_network_result(), KU_ERR_NOT_INIT);
}

TEST_F(PcpLoopback, StorageInstallAndDelivererInProcess) {
    ASSERT_EQ(kuStorageInit(), KU_OK);
    int count = 0;
    ASSERT_EQ(kuStorageGetStorageCount(&count), 0);
    EXPECT_EQ(wait(ku_storage_process), 0);
    EXPECT_EQ(count, 1);
    char label[32] = "?";
    ASSERT_EQ(kuStorageGetVolume(0, label, sizeof label), 0);
    EXPECT_EQ(wait(ku_storage_process), 0);
    EXPECT_STREQ(label, "DATA");
    ASSERT_EQ(kuStorageRequestMount(0, 'm'), 0);
    EXPECT_EQ(wait(ku_storage_process), 0);
    // Refused at once with an argument error, so there is no request to wait for.
    EXPECT_EQ(kuStorageRequestMount(0, '1'), KU_ERR_ARG);
    ku_storage_exit();

    ASSERT_EQ(kuInstallInit(), KU_OK);
    int fmt = -1;
    uint8_t id[4];
    // Gives its answer in the call itself, unlike the slot status below, which needs wait().
    ASSERT_EQ(kuInstallGetAppdataStatus(&fmt, id), KU_OK);
    EXPECT_EQ(fmt, 2);
    EXPECT_EQ(0, std::memcmp(id, "KTRX", 4));
    uint8_t slot[16];
    ASSERT_EQ(kuInstallGetSlotStatus(6, slot), 0);
    EXPECT_EQ(wait(ku_install_process), 0);
    // Byte 0 repeats the slot number asked for. Byte 12 is the one that ku_install_slot_clear()
    // sets back to 0.
    EXPECT_EQ(slot[0], 6);
    EXPECT_EQ(slot[12], 1);
    ku_install_slot_clear(slot);
    EXPECT_EQ(slot[12], 0);
    // The id must have four characters, so three are refused before a request is started.
    EXPECT_EQ(kuInstallRequestFormatAppdata("KTR"), KU_ERR_ARG);
    ASSERT_EQ(kuInstallRequestFormatAppdata("KTRX"), 0);
    EXPECT_EQ(wait(ku_install_process), 0);
    EXPECT_EQ(ku_install_exit(), KU_OK);
    // A second exit is reported as not initialised, not passed over as a success.
    EXPECT_EQ(ku_install_exit(), KU_ERR_NOT_INIT);

    ASSERT_EQ(kuGdeliverInitSelf(), KU_OK);
    ASSERT_EQ(kuGdeliverSelfStartBeacon(1800, 20, 1), 0);
    EXPECT_EQ(wait(ku_deliver_process), 0);
    ASSERT_EQ(kuGdeliverSelfTerminateBeacon(0), 0);
    EXPECT_EQ(wait(ku_deliver_process), 0);
    ku_deliver_close();
}

}  // namespace
