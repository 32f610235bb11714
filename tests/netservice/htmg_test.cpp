// The HTTP client against a scripted server on the loopback: the request it composes,
// answers in small pieces and from slow peers, oversize answers, time-outs, error
// statuses and coded bodies.
#include <gtest/gtest.h>

#include <zlib.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "base/base64.h"
#include "netservice/htmg/htmg.h"
#include "platform/net.h"

namespace {

// Runs the HTTP client over real loopback connections: a server thread reads one request and plays
// back a scripted reply, while the test's own thread steps the request list until it is empty.
// Outcomes arrive through the callback recorder, as error codes and body texts in order of
// arrival. The script has to be filled in before the server's run(), because the thread reads it
// without a lock. The recorder is declared before the list in each test, so it outlives the
// requests that report to it.
struct Recorder : htmg::HttpCallbackIF {
    std::vector<int> errors;
    std::vector<std::string> bodies;
    // Copied by length, so the body needs no terminator and may hold zero bytes.
    void on_response(const char* body, unsigned length) override { bodies.emplace_back(body, length); }
    void on_error(int code) override { errors.push_back(code); }
};

// One connection: reads the request, then sends `pieces` with `gap_ms` between them and
// closes (unless keep_open).
class ScriptedServer {
public:
    std::vector<std::string> pieces;
    int gap_ms = 0;
    // Holds the connection open after the last piece until the destructor runs, so the client sees
    // no end of stream.
    bool keep_open = false;
    std::string request;

    // Port 0 lets the system pick a free port, which is then read back for url_of. Listening
    // starts here rather than in run(), so a client can connect before the thread has reached its
    // accept.
    ScriptedServer() {
        const uint8_t lo[4] = {127, 0, 0, 1};
        sock_ = plat_sock_open(PlatSockKind::stream);
        plat_sock_bind_addr(sock_, lo, 0);
        plat_sock_listen(sock_, 4);
        port = plat_sock_local_port(sock_);
    }
    // The order matters: stop_ ends the waiting loops, the join makes sure serve() is done with
    // sock_, and only then is the listening socket closed.
    ~ScriptedServer() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        plat_sock_close(sock_);
    }
    void run() {
        thread_ = std::thread([this] { serve(); });
    }
    int port = 0;

private:
    void serve() {
        PlatSocket c = PLAT_INVALID_SOCKET;
        while (!stop_ && c < 0) {
            if (plat_sock_wait_readable(sock_, 50) > 0) c = plat_sock_accept(sock_, nullptr, nullptr);
        }
        if (c < 0) return;
        char buf[65536];
        // Reads until the head and the announced body are both in. With the blank line found at
        // 100 and a Content-Length of 20, 124 bytes are needed. Without that header the head alone
        // is enough. A silence of two seconds or a closed peer also ends the reading, and the
        // script is still played.
        for (;;) {
            const size_t end = request.find("\r\n\r\n");
            if (end != std::string::npos) {
                const size_t cl = request.find("Content-Length: ");
                // 16 is the length of "Content-Length: "; stoul stops at the line end, so the rest
                // of the request does no harm.
                const size_t want = cl == std::string::npos ? 0 : std::stoul(request.substr(cl + 16));
                if (request.size() >= end + 4 + want) break;
            }
            if (plat_sock_wait_readable(c, 2000) <= 0) break;
            const long n = plat_sock_recv(c, buf, sizeof buf);
            if (n <= 0) break;
            request.append(buf, size_t(n));
        }
        for (const std::string& p : pieces) {
            size_t sent = 0;
            // A send may take only part of a piece, so the rest is offered again. A result of zero
            // or less is retried too, until stop_ is set.
            while (sent < p.size() && !stop_) {
                plat_sock_wait_writable(c, 100);
                const long n = plat_sock_send(c, p.data() + sent, p.size() - sent);
                if (n > 0) sent += size_t(n);
            }
            // The pause follows the last piece as well, so it also delays the close.
            if (gap_ms) std::this_thread::sleep_for(std::chrono::milliseconds(gap_ms));
        }
        while (keep_open && !stop_) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        plat_sock_close(c);
    }
    PlatSocket sock_;
    std::thread thread_;
    std::atomic<bool> stop_{false};
};

// Steps the list until it is empty (or the bound runs out); returns the steps taken.
int run_list(htmg::RequestList& list, int max_steps = 20000) {
    // A result equal to max_steps means the bound may have cut the run short. With 200
    // microseconds of sleep per step, the default allows at least four seconds.
    int steps = 0;
    while (!list.items.empty() && steps < max_steps) {
        htmg_update(list);
        ++steps;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return steps;
}

// Builds the coded body from zlib and base64 directly, not through htmg_encode_body, so the
// client's coder is checked against a separate path. Both calls get the buffer size in n or len
// and leave the real size there, hence the final resize.
std::string dfi(const std::string& text) {
    uLongf n = compressBound(uLong(text.size()));
    std::vector<Bytef> z(n);
    compress(z.data(), &n, reinterpret_cast<const Bytef*>(text.data()), uLong(text.size()));
    size_t len = base64_encoded_size(n, 72);
    std::string out(len, '\0');
    base64_encode(out.data(), &len, z.data(), n, 72);
    out.resize(len);
    return out;
}

std::string url_of(const ScriptedServer& s, const char* path = "/game/cmd?x=1") {
    return "http://127.0.0.1:" + std::to_string(s.port) + path;
}

// The step limit outlives a single test, so it is put back to 0 on both sides; otherwise the short
// limit of the time-out test would reach the tests after it.
class HtmgTest : public ::testing::Test {
protected:
    void SetUp() override {
        htmg_set_user_agent();
        htmg_set_step_limit(0);
    }
    void TearDown() override { htmg_set_step_limit(0); }
};

}  // namespace

TEST_F(HtmgTest, ComposesTitleServerPost) {
    ScriptedServer srv;
    srv.pieces = {"HTTP/1.0 200 OK\r\n\r\nok"};
    srv.run();
    Recorder rec;
    htmg::RequestList list;
    const std::string text = "command=ping_request&a=1";
    htmg_post(list, &rec, url_of(srv), text.data(), text.size());
    run_list(list);
    const std::string& r = srv.request;
    // rfind with position 0 matches only at the start. The URL's "?x=1" must not appear in the
    // request line.
    EXPECT_EQ(r.rfind("POST /game/cmd HTTP/1.1\r\n", 0), 0u) << r;
    EXPECT_NE(r.find("Host: 127.0.0.1:" + std::to_string(srv.port) + "\r\n"), std::string::npos);
    EXPECT_NE(r.find("Connection: close\r\n"), std::string::npos);
    EXPECT_NE(r.find("User-Agent: HaloPeak-SteelHarrow/4.5\r\n"), std::string::npos);
    char crc[9];
    // The checksum covers the plain text, not the coded body: eight hex digits and a terminator
    // fill crc.
    std::snprintf(crc, sizeof crc, "%08lx", crc32(0L, reinterpret_cast<const Bytef*>(text.data()), uInt(text.size())));
    // The expected text runs through the blank line, so these headers must be adjacent, in this
    // order and last in the head.
    EXPECT_NE(r.find(std::string("x-rd2-crc: ") + crc + "\r\nx-rd2-wait: 0000,0000,0000,0000\r\n"
                     "x-rd2-size: 0000,0000,0000,0000\r\nPragma: DFI\r\n\r\n"),
              std::string::npos)
        << r;
    const std::string body = r.substr(r.find("\r\n\r\n") + 4);
    EXPECT_EQ(body, dfi(text));
    ASSERT_EQ(rec.bodies.size(), 1u);
    EXPECT_EQ(rec.bodies[0], "ok");
    EXPECT_TRUE(rec.errors.empty());
}

TEST_F(HtmgTest, AnswersInPiecesAndCodedBodies) {
    // Errors and bodies are separate outcomes: a 404 reports its code and still delivers the body,
    // a body that fails to decode reports 200 and delivers none, and a connection closed without
    // an answer gives error 0 with an empty body. The first row splits the status code, a line end
    // and the body.
    struct Case {
        const char* name;
        std::vector<std::string> pieces;
        int gap_ms;
        std::vector<int> errors;
        std::vector<std::string> bodies;
    } cases[] = {
        {"pieces", {"HTTP/1.0 2", "00 OK\r\nX: y\r", "\n\r\nhel", "lo"}, 5, {}, {"hello"}},
        {"coded", {"HTTP/1.0 200 OK\r\nPragma: DFI\r\n\r\n" + dfi("answer=1")}, 0, {}, {"answer=1"}},
        {"status line only", {"HTTP/1.0 200\r\n\r\na body"}, 0, {}, {"a body"}},
        {"404 with body", {"HTTP/1.0 404 Not Found\r\n\r\nmissing"}, 0, {404}, {"missing"}},
        {"bad coding", {"HTTP/1.0 200 OK\r\nPragma: DFI\r\n\r\n!!!!"}, 0, {200}, {}},
        {"no blank line", {"HTTP/1.0 200 OK\r\nX: y"}, 0, {}, {""}},
        {"closed at once", {}, 0, {0}, {""}},
    };
    for (const Case& c : cases) {
        ScriptedServer srv;
        srv.pieces = c.pieces;
        srv.gap_ms = c.gap_ms;
        srv.run();
        Recorder rec;
        htmg::RequestList list;
        htmg_post(list, &rec, url_of(srv), "x", 1);
        run_list(list);
        EXPECT_TRUE(list.items.empty()) << c.name;
        EXPECT_EQ(rec.errors, c.errors) << c.name;
        EXPECT_EQ(rec.bodies, c.bodies) << c.name;
    }
}

TEST_F(HtmgTest, OversizeAnswerFailsWithoutOverrun) {
    ScriptedServer srv;
    // The body alone is kReceiveBytes long, so the 19 bytes of head push the answer past that
    // size. The test expects error 0 and an empty body, not a shortened one.
    srv.pieces = {"HTTP/1.0 200 OK\r\n\r\n", std::string(size_t(htmg::kReceiveBytes), 'a')};
    srv.run();
    Recorder rec;
    htmg::RequestList list;
    htmg_post(list, &rec, url_of(srv), "x", 1);
    run_list(list, 200000);
    EXPECT_EQ(rec.errors, std::vector<int>{0});
    ASSERT_EQ(rec.bodies.size(), 1u);
    EXPECT_EQ(rec.bodies[0], "");
}

TEST_F(HtmgTest, PeerThatNeverClosesTimesOut) {
    htmg_set_step_limit(50);
    ScriptedServer srv;
    srv.pieces = {"HTTP/1.0 200 OK\r\n\r\nall of it"};
    srv.keep_open = true;
    srv.run();
    Recorder rec;
    htmg::RequestList list;
    htmg_post(list, &rec, url_of(srv), "x", 1);
    const int steps = run_list(list);
    // Fewer steps than the bound shows that the client gave up by itself. The whole answer has
    // arrived, yet without a close it counts as a failure.
    EXPECT_LT(steps, 20000);
    EXPECT_EQ(rec.errors, std::vector<int>{0});
}

TEST_F(HtmgTest, PostsThatCannotStart) {
    // An upper-case scheme, https and a missing scheme are each refused inside htmg_post: -1 is
    // reported before any step and nothing is queued.
    const char* urls[] = {"HTTP://127.0.0.1/", "https://127.0.0.1/", "127.0.0.1/x"};
    for (const char* u : urls) {
        Recorder rec;
        htmg::RequestList list;
        htmg_post(list, &rec, u, "x", 1);
        EXPECT_TRUE(list.items.empty()) << u;
        EXPECT_EQ(rec.errors, std::vector<int>{-1}) << u;
    }
    // A refused connection is a failure without an answer.
    auto gone = std::make_unique<ScriptedServer>();
    // The port is copied before the server goes away, leaving an address where nothing listens.
    // This failure comes while stepping and gives 0, not -1.
    const int port = gone->port;
    gone.reset();
    Recorder rec;
    htmg::RequestList list;
    htmg_post(list, &rec, "http://127.0.0.1:" + std::to_string(port) + "/", "x", 1);
    run_list(list);
    EXPECT_EQ(rec.errors, std::vector<int>{0});
}

TEST_F(HtmgTest, ResponseHeadReaders) {
    // A status counts only once its line has ended, so "HTTP/1.0 200" gives 0. A tab after the
    // code and doubled spaces before it are accepted.
    struct Case {
        const char* text;
        int status;
    } cases[] = {
        {"HTTP/1.0 200 OK\r\n", 200}, {"HTTP/1.1 404\t\r\n", 404}, {"HTTP/1.0 200", 0},
        {"POST /path HTTP/1.1\r\n", 0}, {"", 0}, {"HTTP/1.0  301 Moved\r\n", 301},
    };
    for (const Case& c : cases) EXPECT_EQ(htmg_response_status(c.text), c.status) << c.text;
    std::string v;
    // Blanks around the value are trimmed, the name must match in case, and text after the blank
    // line is not searched.
    EXPECT_TRUE(htmg_header_value("HTTP/1.0 200 OK\r\nPragma:  DFI \r\n\r\n", "Pragma", &v));
    EXPECT_EQ(v, "DFI");
    EXPECT_FALSE(htmg_header_value("HTTP/1.0 200 OK\r\npragma: DFI\r\n\r\n", "Pragma", &v));
    EXPECT_FALSE(htmg_header_value("HTTP/1.0 200 OK\r\n\r\nPragma: DFI\r\n", "Pragma", &v));
}

// Writes the fuzz seed corpus with the client's own body coder when QVD_WRITE_FUZZ_SEEDS
// names a folder (tests/fuzz/corpus/htmg).
TEST(HtmgSeeds, WriteFuzzCorpus) {
    const char* dir = std::getenv("QVD_WRITE_FUZZ_SEEDS");
    if (!dir) GTEST_SKIP() << "QVD_WRITE_FUZZ_SEEDS not set";
    std::string coded;
    // 39 is the length of the text without its terminator.
    ASSERT_TRUE(htmg_encode_body("command=ping_response&response_header=0", 39, &coded));
    const std::pair<const char*, std::string> seeds[] = {
        {"plain", "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\nhello"},
        {"coded", "HTTP/1.0 200 OK\r\nPragma: DFI\r\n\r\n" + coded},
        {"error", "HTTP/1.1 404 Not Found\r\nConnection: close\r\n\r\nmissing"},
        {"head_only", "HTTP/1.0 200 OK\r\nPragma: DFI"},
    };
    for (const auto& s : seeds) {
        // fopen does not create the folder, so it has to exist; seeds of the same name are
        // overwritten.
        FILE* f = std::fopen((std::string(dir) + "/" + s.first).c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(s.second.data(), 1, s.second.size(), f);
        std::fclose(f);
    }
}
