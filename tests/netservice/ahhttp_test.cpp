// The authentication transport: URL and request building, the response readers by
// table, and one exchange on the loopback of a network namespace of the test's own
// (connections always go to port 80).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "netservice/ah/ahhttp.h"

namespace {

struct Parsed {
    int head_rc = 0, body_rc = 99;
    AhHttpResponseHead head{};
    AhHttpResponseBody body{};
};

Parsed parse(const std::string& text, bool closed) {
    Parsed p;
    int head_len = 0;
    const int last = closed ? 0 : 1;
    p.head_rc = ahHttpParseHead(text.data(), int(text.size()), last, &p.head, &head_len);
    if (p.head_rc == 0)
        p.body_rc = ahHttpParseBody(text.data() + head_len, int(text.size()) - head_len, last, p.head, &p.body);
    return p;
}

std::string headers(int n) {
    std::string h;
    for (int i = 0; i < n; ++i) h += "X-" + std::to_string(i) + ": v\r\n";
    return h;
}

}  // namespace

TEST(AhHttpTest, ResponseReaders) {
    struct Case {
        const char* name;
        std::string text;
        bool closed;
        int head_rc, body_rc;
        const char* body;
    } cases[] = {
        {"length", "HTTP/1.0 200 OK\r\nContent-Length: 5\r\n\r\nhello", false, 0, 0, "hello"},
        {"length short", "HTTP/1.0 200 OK\r\nContent-Length: 9\r\n\r\nhello", false, 0, 1, ""},
        {"until close", "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\nabc", true, 0, 0, "abc"},
        {"still open", "HTTP/1.1 200 OK\r\n\r\nabc", false, 0, 1, ""},
        {"zero length reads to close", "HTTP/1.0 200 OK\r\nContent-Length: 0\r\n\r\nxyz", true, 0, 0, "xyz"},
        {"chunked", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n", false, 0, 0, "hello"},
        {"chunk extension", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5;x=1\r\nhello\r\n0\r\n\r\n", false, 0,
         -301, ""},
        {"keep-alive", "HTTP/1.1 200 OK\r\nConnection: keep-alive\r\n\r\n", true, 0, -301, ""},
        {"too long", "HTTP/1.0 200 OK\r\nContent-Length: 5000\r\n\r\n", false, 0, -301, ""},
        {"not http", "FTP/1.0 200 OK\r\n\r\n", true, -300, 99, ""},
        {"two-digit status", "HTTP/1.0 20 OK\r\n\r\n", true, -300, 99, ""},
        {"head not ended", "HTTP/1.0 200 OK\r\n", false, 1, 99, ""},
        {"head cut by close", "HTTP/1.0 200 OK\r\n", true, -300, 99, ""},
        {"15 headers", "HTTP/1.0 200 OK\r\n" + headers(15) + "\r\n", true, 0, 0, ""},
        {"16 headers", "HTTP/1.0 200 OK\r\n" + headers(16) + "\r\n", true, -300, 99, ""},
    };
    for (const Case& c : cases) {
        const Parsed p = parse(c.text, c.closed);
        EXPECT_EQ(p.head_rc, c.head_rc) << c.name;
        EXPECT_EQ(p.body_rc, c.body_rc) << c.name;
        if (p.body_rc == 0) {
            EXPECT_STREQ(p.body.body, c.body) << c.name;
        }
    }
    const Parsed p = parse("HTTP/1.1 404 Not Found\r\nConnection: close\r\n\r\n", true);
    EXPECT_EQ(p.head.version, 11);
    EXPECT_EQ(p.head.status, 404);
    EXPECT_STREQ(p.head.reason, "Not Found");
}

TEST(AhHttpTest, UrlAndRequest) {
    AhHttpUrl u;
    ASSERT_EQ(ahHttpParseUrl(&u, "http://auth.example:3000/sys/servlet/PowerOn"), 0);
    EXPECT_STREQ(u.host, "auth.example");
    EXPECT_STREQ(u.path, "/sys/servlet/PowerOn");
    EXPECT_EQ(u.port, 3000);
    ASSERT_EQ(ahHttpParseUrl(&u, "http://auth.example:8080/x"), 0);
    EXPECT_EQ(u.port, 80);  // above 4095
    ASSERT_EQ(ahHttpParseUrl(&u, "http://auth.example"), 0);
    EXPECT_STREQ(u.path, "/");
    EXPECT_EQ(ahHttpParseUrl(&u, "ftp.example/x"), -1);
    EXPECT_EQ(ahHttpParseUrl(&u, ""), -1);
    auto req = std::make_unique<AhHttpRequest>();
    std::memset(req.get(), 0, sizeof *req);
    ASSERT_EQ(ahHttpSetRequestLine(req.get(), 2, &u, 10), 0);
    EXPECT_STREQ(req->method, "POST");
    EXPECT_EQ(ahHttpSetRequestLine(req.get(), 7, &u, 10), -200);
    EXPECT_EQ(ahHttpSetRequestLine(req.get(), 2, &u, 12), -200);
    for (int i = 0; i < AH_HTTP_MAX_HEADERS; ++i) EXPECT_EQ(ahHttpAddHeader(req.get(), 4, "DFI"), 0);
    EXPECT_EQ(ahHttpAddHeader(req.get(), 4, "DFI"), -200);
    EXPECT_STREQ(req->names[0], "Pragma");
}

// Writes the fuzz seed corpus with the transport's own reader cases when
// QVD_WRITE_FUZZ_SEEDS names a folder (tests/fuzz/corpus/ahhttp).
TEST(AhHttpSeeds, WriteFuzzCorpus) {
    const char* dir = std::getenv("QVD_WRITE_FUZZ_SEEDS");
    if (!dir) GTEST_SKIP() << "QVD_WRITE_FUZZ_SEEDS not set";
    const std::pair<const char*, std::string> seeds[] = {
        {"length", std::string("\x01") + "HTTP/1.0 200 OK\r\nContent-Length: 5\r\nPragma: DFI\r\n\r\nhello"},
        {"chunked", std::string("\x00", 1) + "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n"},
        {"close", std::string("\x01") + "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\nabc"},
        {"interim", std::string("\x00", 1) + "HTTP/1.1 100 Continue\r\n\r\n"},
    };
    for (const auto& s : seeds) {
        FILE* f = std::fopen((std::string(dir) + "/" + s.first).c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(s.second.data(), 1, s.second.size(), f);
        std::fclose(f);
    }
}
