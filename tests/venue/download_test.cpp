// Download manager pieces: the range client against a loopback HTTP server, the info
// files, and a download that is interrupted, damaged and resumed.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>
#include <zlib.h>

#include "base/bytes.h"
#include "venue/dl_client.h"
#include "venue/dl_store.h"
#include "venue_util.h"

namespace {

// A tiny HTTP server on 127.0.0.1: serves files with ranges, or a canned answer.
class LoopbackHttp {
public:
    std::map<std::string, std::string> files;
    std::atomic<int> range_requests{0};
    std::atomic<int> corrupt_next{0};   // damage the body of the next N range answers
    std::atomic<int> drop_next{0};      // close the next N connections without answering

    LoopbackHttp() {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        listen(fd_, 8);
        socklen_t l = sizeof a;
        getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &l);
        port = ntohs(a.sin_port);
        thread_ = std::thread([this] { loop(); });
    }
    ~LoopbackHttp() {
        stop_ = true;
        shutdown(fd_, SHUT_RDWR);
        close(fd_);
        thread_.join();
    }
    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port) + path;
    }
    // When set, every request gets these bytes. Locked: the client may give up
    // on an answer before the server thread has finished sending it.
    void set_canned(const std::string& s) {
        std::lock_guard<std::mutex> g(m_);
        canned_ = s;
    }
    std::string last_request() {
        std::lock_guard<std::mutex> g(m_);
        return last_;
    }
    int port = 0;

private:
    void loop() {
        while (!stop_) {
            int c = accept(fd_, nullptr, nullptr);
            if (c < 0) continue;
            serve(c);
            close(c);
        }
    }
    void serve(int c) {
        std::string req;
        char buf[2048];
        while (req.find("\r\n\r\n") == std::string::npos) {
            ssize_t r = recv(c, buf, sizeof buf, 0);
            if (r <= 0) return;
            req.append(buf, size_t(r));
        }
        std::string canned;
        {
            std::lock_guard<std::mutex> g(m_);
            last_ = req;
            canned = canned_;
        }
        if (drop_next > 0) { --drop_next; return; }
        if (!canned.empty()) { send_all(c, canned); return; }
        size_t sp = req.find(' '), sp2 = req.find(' ', sp + 1);
        std::string path = req.substr(sp + 1, sp2 - sp - 1);
        auto it = files.find(path);
        if (it == files.end()) { send_all(c, "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n"); return; }
        std::string body = it->second, status = "200 OK";
        size_t rp = req.find("Range: bytes=");
        if (rp != std::string::npos) {
            ++range_requests;
            unsigned long a = std::stoul(req.substr(rp + 13));
            unsigned long b = std::stoul(req.substr(req.find('-', rp + 13) + 1));
            body = a < body.size() ? body.substr(a, b - a + 1) : std::string();
            status = "206 Partial Content";
            if (corrupt_next > 0 && !body.empty()) { --corrupt_next; body[0] ^= 0x5A; }
        }
        send_all(c, "HTTP/1.1 " + status + "\r\nContent-Length: " + std::to_string(body.size()) +
                        "\r\nConnection: close\r\n\r\n" + body);
    }
    static void send_all(int c, const std::string& s) {
        size_t done = 0;
        while (done < s.size()) {
            ssize_t r = send(c, s.data() + done, s.size() - done, MSG_NOSIGNAL);
            if (r <= 0) return;
            done += size_t(r);
        }
    }
    int fd_ = -1;
    std::atomic<bool> stop_{false};
    std::thread thread_;
    std::mutex m_;
    std::string last_;
    std::string canned_;
};

std::string pattern(size_t n, uint32_t seed) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i) {
        seed = seed * 1103515245u + 12345u;
        s[i] = char(seed >> 16);
    }
    return s;
}

std::string as_text(const std::vector<uint8_t>& v) { return std::string(v.begin(), v.end()); }

}  // namespace

TEST(DownloadClient, SplitsUrls) {
    struct Case { const char* text; int rc; const char* host; int port; const char* path; int connect; };
    const Case cases[] = {
        {"http://h/p/f.bin", 0, "h", 80, "/p/f.bin", 80},
        {"http://h:8080/p/f.bin?x=1", 0, "h", 8080, "/p/f.bin?x=1", 8080},
        {"https://h/f", 0, "h", 443, "/f", 443},
        {"ftp://h/f", 0, "h", -1, "/f", -1},
        {"http://h", 0, "h", 80, "", 80},
        {"h/p/f.bin", -1, "", -1, "", -1},
    };
    for (const auto& c : cases) {
        DownloadUrl u;
        EXPECT_EQ(dlreq_split_url(c.text, u), c.rc) << c.text;
        if (c.rc != 0) continue;
        EXPECT_EQ(u.host, c.host) << c.text;
        EXPECT_EQ(u.port, c.port) << c.text;
        EXPECT_EQ(u.path, c.path) << c.text;
        EXPECT_EQ(u.connect_port, c.connect) << c.text;
    }
    DownloadUrl u;
    dlreq_split_url("ftp://127.0.0.1/f", u);
    std::vector<uint8_t> body;
    EXPECT_EQ(dlreq_get(u, "agent", body), -1);
}

TEST(DownloadClient, ParsesStatusLines) {
    const std::pair<const char*, int> cases[] = {
        {"HTTP/1.1 200 OK\r\n", 200},  {"HTTP/1.0 206 Partial\r\n", 206},
        {"HTTP/1.1 20 OK\r\n", -1},    {"HTTP/11.1 200 OK\r\n", -1},
        {"HTTP/1.1 200\r\n", -1},      {"HTTX/1.1 200 OK\r\n", -1},
    };
    for (const auto& [line, want] : cases)
        EXPECT_EQ(dlreq_parse_status(line, std::strlen(line)), want) << line;
}

TEST(DownloadClient, BuildsHeaderBlock) {
    DownloadUrl u;
    dlreq_split_url("http://h:81", u);
    EXPECT_EQ(dlreq_build_header(u, "ag"),
              "GET  HTTP/1.1\r\nUser-Agent: ag\r\nContent-Type: text/plain\r\nConnection: Close\r\n"
              "Pragma: DFI\r\nHost: h\r\n\r\n");
    u.range_offset = 0x8000;
    u.range_length = 0x2000;
    EXPECT_NE(dlreq_build_header(u, "ag").find("Range: bytes=32768-40959\r\n"), std::string::npos);
    EXPECT_EQ(dlreq_build_header(u, ""), "");
}

TEST(DownloadClient, AcceptsOnlyWellFormedAnswers) {
    const std::string mib(0x100000, 'x');
    struct Case { const char* what; std::string answer; bool ranged; int rc; size_t len; };
    const Case cases[] = {
        {"plain", "HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\nabc", false, 0, 3},
        {"full 1 MiB", "HTTP/1.1 200 OK\r\nContent-Length:  1048576\r\n\r\n" + mib, false, 0, mib.size()},
        {"above 1 MiB", "HTTP/1.1 200 OK\r\nContent-Length: 1048577\r\n\r\n" + mib + "x", false, -1, 0},
        {"no length", "HTTP/1.1 200 OK\r\n\r\nabc", false, -1, 0},
        {"lower-case length", "HTTP/1.1 200 OK\r\ncontent-length: 3\r\n\r\nabc", false, -1, 0},
        {"body too long", "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nabc", false, -1, 0},
        {"body too short", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nabc", false, -1, 0},
        {"200 to a range", "HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\nabc", true, -1, 0},
        {"206 to a range", "HTTP/1.1 206 P\r\nContent-Length: 3\r\n\r\nabc", true, 0, 3},
        {"no header end", "HTTP/1.1 200 OK\r\nContent-Length: 3\r\n", false, -1, 0},
    };
    LoopbackHttp srv;
    for (const auto& c : cases) {
        srv.set_canned(c.answer);
        DownloadUrl u;
        dlreq_split_url(srv.url("/f"), u);
        if (c.ranged) u.range_length = 3;
        std::vector<uint8_t> body;
        EXPECT_EQ(dlreq_get(u, "agent", body), c.rc) << c.what;
        EXPECT_EQ(body.size(), c.len) << c.what;
    }
    EXPECT_NE(srv.last_request().find("User-Agent: agent\r\n"), std::string::npos);
}

TEST(DownloadStore, ParsesInfoFiles) {
    const std::string data = pattern(3 * 0x1000 + 1, 7);
    const auto good = info_file_build(data, 12, 0x55, 0x1000);
    auto with_count = [&](uint32_t n) {
        // A self-consistent file (trailer recomputed) that lies about its piece count.
        auto v = info_file_build(data, 12, 0x55, 0x1000);
        v.resize(40);
        bytes::put_u32be(v.data() + 36, n);
        v.resize(44 + size_t(n) * 4, 0);
        bytes::put_u32be(v.data() + 40 + size_t(n) * 4, uint32_t(adler32(1, v.data(), uInt(40 + n * 4))));
        return v;
    };
    auto flipped = good;
    flipped[45] ^= 1;
    auto truncated = good;
    truncated.pop_back();
    struct Case { const char* what; std::vector<uint8_t> bytes; uint32_t version; int rc; };
    const Case cases[] = {
        {"good", good, 12, 0},
        {"other version", good, 13, -1},
        {"damaged", flipped, 12, -1},
        {"truncated", truncated, 12, -1},
        {"one piece too many", with_count(5), 12, -1},
    };
    for (const auto& c : cases) {
        DownloadEntry e;
        e.version = c.version;
        EXPECT_EQ(info_file_parse(c.bytes.data(), c.bytes.size(), e), c.rc) << c.what;
        EXPECT_EQ(e.info_loaded, c.rc == 0) << c.what;
    }
    DownloadEntry e;
    e.version = 12;
    ASSERT_EQ(info_file_parse(good.data(), good.size(), e), 0);
    EXPECT_EQ(e.piece_count, 4u);
    EXPECT_EQ(dlentry_piece_length(e, 3), 1u);
    // A count field far beyond the bytes present is refused before anything is sized.
    auto lying = good;
    bytes::put_u32be(lying.data() + 36, 0xFFFFFFF0u);
    DownloadEntry e2;
    e2.version = 12;
    EXPECT_EQ(info_file_parse(lying.data(), lying.size(), e2), -1);
}

TEST(DownloadStore, ParsesInfoFileNames) {
    struct Case { const char* name; bool ok; uint32_t version, checksum; };
    const Case cases[] = {
        {"data.bin.info.c0A1B2C3D.v12.f00000000.r5E0B8A00", true, 12, 0x0A1B2C3D},
        {"v2.cfg.info.c00000010.v3.f00000000.r00000000", true, 3, 0x10},
        {"data.bin.info.c00000000.v3.f00000000.r00000000", false, 3, 0},
    };
    for (const auto& c : cases) {
        FileVersionInfo v;
        EXPECT_EQ(info_name_parse(c.name, v), c.ok) << c.name;
        EXPECT_EQ(v.version, c.version) << c.name;
        EXPECT_EQ(v.checksum, c.checksum) << c.name;
    }
    FileVersionInfo v{7, 0xF0000000u, 1, 2, 0}, back;
    ASSERT_TRUE(info_name_parse("x" + info_name_suffix(v), back));
    EXPECT_EQ(back.attr, 1u);
    EXPECT_EQ(back.release, 2u);
}

namespace {
struct Download {
    VenueDir dir;
    LoopbackHttp srv;
    std::string content = pattern(10 * 0x1000 + 0x801, 99);  // 11 pieces, the last short

    Download() {
        srv.files["/d/f.bin"] = content;
        srv.files["/d/f.bin.info"] = as_text(info_file_build(content, 5, 0, 0x1000));
        std::filesystem::create_directories(dir / "store/info/.tmp");
    }
    DownloadList make_list() {
        DownloadList list;
        list.chunk_size = 0x400;
        list.agent = "qvd";
        list.entries.resize(1);
        EXPECT_EQ(dlentry_setup(list.entries[0], dir / "store", "info", srv.url("/d/f.bin"), 5), 0);
        dlstore_refresh(list);
        return list;
    }
    static void check(DownloadList& list) {
        DownloadChecksumManager cm;
        int r;
        while ((r = cm.step(list)) == 0) {}
        ASSERT_EQ(r, 1);
    }
    // Fetch steps until `pieces` more pieces are written (or all are); failed steps retry.
    static int fetch(DownloadList& list, uint32_t pieces, DownloadFilesManager& fm) {
        uint32_t goal = std::min(list.entries[0].pieces_done + pieces, list.entries[0].piece_count);
        for (int guard = 0; guard < 1000; ++guard) {
            if (list.entries[0].pieces_done >= goal && goal < list.entries[0].piece_count) return 0;
            int r = fm.step(list);
            if (r == 1 || r == 2) return r;
        }
        return -1;
    }
};
}  // namespace

TEST(DownloadResume, InterruptedAndResumedEndsByteIdentical) {
    Download d;
    {
        DownloadList list = d.make_list();
        Download::check(list);
        DownloadEntry& e = list.entries[0];
        ASSERT_EQ(e.piece_count, 11u);
        DownloadFilesManager fm;
        ASSERT_EQ(Download::fetch(list, 4, fm), 0);
        // A damaged chunk and a dropped connection: the piece is neither written nor
        // counted, and the same piece is fetched again from its first chunk.
        d.srv.corrupt_next = 1;
        d.srv.drop_next = 1;
        uint32_t before = e.pieces_done;
        for (int i = 0; i < 5; ++i) fm.step(list);
        EXPECT_EQ(e.pieces_done, before);
        ASSERT_EQ(Download::fetch(list, 2, fm), 0);
        EXPECT_EQ(e.pieces_done, 6u);
        // Interrupted here: nothing survives but the folders.
    }
    // Damage a written piece on disk and leave a torn tail, as a power cut could.
    {
        std::string work = get_file(d.dir / "store/info/.tmp/f.bin");
        ASSERT_EQ(work.size(), 6u * 0x1000);
        work[2 * 0x1000 + 7] ^= 1;
        work += "torn";
        put_file(d.dir / "store/info/.tmp/f.bin", work);
    }
    int requests_before = d.srv.range_requests;
    DownloadList list = d.make_list();
    Download::check(list);
    DownloadEntry& e = list.entries[0];
    EXPECT_EQ(e.pieces_done, 5u);
    EXPECT_EQ(e.states[2], DL_PIECE_MISSING);
    DownloadFilesManager fm;
    ASSERT_EQ(Download::fetch(list, 100, fm), 1);
    EXPECT_EQ(e.pieces_done, e.piece_count);
    // Six pieces again: four chunks each, the last piece (0x801 bytes) three.
    EXPECT_EQ(d.srv.range_requests - requests_before, 5 * 4 + 3);
    ASSERT_TRUE(dlstore_all_complete(list));
    ASSERT_EQ(dlstore_install(list), 1);
    EXPECT_EQ(get_file(d.dir / "store/f.bin"), d.content);
    dlstore_refresh(list);
    EXPECT_TRUE(dlentry_current(list.entries[0], false));
}

TEST(DownloadResume, CompleteWorkFileNeedsNoRequest) {
    Download d;
    put_file(d.dir / "store/info/.tmp/f.bin", d.content);
    DownloadList list = d.make_list();
    Download::check(list);
    EXPECT_EQ(list.entries[0].pieces_done, 11u);
    DownloadFilesManager fm;
    EXPECT_EQ(fm.step(list), 1);
    EXPECT_EQ(d.srv.range_requests, 0);
}

TEST(DownloadResume, UnverifiedPieceIsNeitherWrittenNorMarked) {
    Download d;
    DownloadList list = d.make_list();
    Download::check(list);
    DownloadEntry& e = list.entries[0];
    std::string piece = d.content.substr(0, 0x1000);
    piece[10] ^= 1;
    EXPECT_EQ(dl_write_piece(reinterpret_cast<const uint8_t*>(piece.data()), piece.size(), e, 0), -2);
    EXPECT_EQ(dl_write_piece(reinterpret_cast<const uint8_t*>(piece.data()), piece.size(), e, 11), -2);
    EXPECT_EQ(e.pieces_done, 0u);
    EXPECT_FALSE(std::filesystem::exists(d.dir / "store/info/.tmp/f.bin"));
}

// ---- the download manager ---------------------------------------------------

#include "venue/dl_util.h"
#include "venue/mfetcher.h"

namespace {
MfetcherInstruction instruction_with(size_t files, uint32_t part_size) {
    MfetcherInstruction ins;
    ins.id = 1;
    ins.part_size = part_size;
    for (size_t i = 0; i < files; ++i) ins.files.push_back({"http://127.0.0.1:1/d/f" + std::to_string(i), 1});
    return ins;
}

template <class Pred>
bool wait_for(Pred p, int seconds = 30) {
    for (int i = 0; i < seconds * 100; ++i) {
        if (p()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return p();
}
}  // namespace

TEST(Mfetcher, SetsUpTheListFromTheInstruction) {
    struct Case {
        size_t files;
        uint32_t part_size;
        int32_t report;
        bool ok;
        uint32_t chunk;
        int32_t report_out;
    } cases[] = {
        {255, 0x1000, 120, true, 0x1000, 120}, {256, 0x1000, 120, false, 0, 0},
        {1, 0x3000, 30, true, 0x2000, 60},     {1, 0, 60, false, 0, 0},
        {0, 1, 0, true, 1, 60},
    };
    for (const auto& c : cases) {
        MfetcherInstruction ins = instruction_with(c.files, c.part_size);
        ins.report_interval = c.report;
        DownloadList list;
        EXPECT_EQ(mfetcher_setup_list(ins, "/tmp/s", "info", list), c.ok) << c.files << " " << c.part_size;
        if (!c.ok) {
            EXPECT_EQ(list.instruction, -1);
            continue;
        }
        EXPECT_EQ(list.entries.size(), c.files);
        EXPECT_EQ(list.chunk_size, c.chunk);
        EXPECT_EQ(list.report_interval, c.report_out);
    }
    // A URL whose last component is not a plain name refuses the whole instruction.
    MfetcherInstruction bad = instruction_with(1, 0x1000);
    bad.files[0].url = "http://127.0.0.1:1/d/..";
    DownloadList list;
    EXPECT_FALSE(mfetcher_setup_list(bad, "/tmp/s", "info", list));
}

TEST(Mfetcher, WaitsFollowTheScheduleAndBackOff) {
    DownloadList list;
    list.intervals[0] = 5, list.intervals[1] = 20, list.intervals[2] = 30, list.intervals[3] = 90;
    list.slots[0] = 7;   // 00:00 UTC+9: past the last interval
    list.slots[1] = -2;  // 00:30: before the first
    list.slots[2] = 1;
    const int64_t midnight = 15 * 3600;  // 1970-01-02 00:00 in UTC+9
    EXPECT_EQ(mfetcher_base_wait_ms(list, midnight), 60000);
    EXPECT_EQ(mfetcher_base_wait_ms(list, midnight + 1800), 10000);
    EXPECT_EQ(mfetcher_base_wait_ms(list, midnight + 3600), 20000);
    struct {
        int64_t base;
        uint32_t level;
        int64_t want;
    } backoff[] = {{10000, 0, 10000}, {10000, 1, 20000}, {10000, 2, 40000}, {10000, 3, 60000},
                   {20000, 6, 60000}, {-1000, 0, 10000}, {60000, 0, 60000}};
    for (const auto& b : backoff) EXPECT_EQ(mfetcher_backoff_wait_ms(b.base, b.level), b.want) << b.base << "/" << b.level;
}

TEST(Mfetcher, SweepKeepsOnlyStoredFilesWithOneMatchingInfoFile) {
    VenueDir d;
    std::string store = d / "s", info = d / "s/info";
    std::filesystem::create_directories(info);
    auto stored = [&](const std::string& name, const std::string& data, uint32_t sum_override = 0) {
        put_file(store + "/" + name, data);
        FileVersionInfo v{3, sum_override ? sum_override : adler32_file(store + "/" + name), 0, 0, 0};
        put_file(info + "/" + name + ".info" + info_name_suffix(v), "");
    };
    stored("good.bin", "good");
    stored("v2.cfg", "cfg");             // parts of the name look like suffix parts
    stored("damaged.bin", "x", 0x1234);  // content no longer matches its name
    stored("twice.bin", "t");
    put_file(info + "/twice.bin.info.c00000001.v9.f00000000.r00000000", "");
    put_file(store + "/bare.bin", "no info");
    put_file(info + "/orphan.bin.info.c00000001.v1.f00000000.r00000000", "");
    put_file(info + "/zero.bin.info.c00000000.v3.f00000000.r00000000", "");
    put_file(store + "/zero.bin", "z");
    dlstore_sweep(store, info);
    std::vector<std::string> left;
    dir_glob(store, "*", left);
    std::vector<std::string> infos;
    dir_glob(info, "*", infos);
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{store + "/good.bin", store + "/v2.cfg"}));
    EXPECT_EQ(infos.size(), 2u);
    MfetcherStatus st;
    ASSERT_EQ(dlstore_status_scan(store, info, st), 0);
    EXPECT_EQ(st.versions["v2.cfg"].version, 3u);
    std::string text;
    st.versions["neg"] = FileVersionInfo{2, 0xF0000000u, 0, 7, 0};
    mfetcher_list_text(st, text);
    EXPECT_NE(text.find("neg,-268435456,2,0,7\n"), std::string::npos);
}

TEST(Mfetcher, HelpersListDeleteAndCut) {
    VenueDir d;
    put_file(d / "f/a.txt", std::string(100, 'a'));
    put_file(d / "f/b.bin", "b");
    std::filesystem::create_directories(d / "f/sub.txt");
    std::vector<std::string> out;
    EXPECT_EQ(dir_glob(d / "f//", "*.txt", out), 0);
    EXPECT_EQ(out, (std::vector<std::string>{d / "f/a.txt"}));
    EXPECT_EQ(dir_glob(d / "f", "x/*", out), -1);
    EXPECT_EQ(dir_glob("///", "*", out), -1);
    EXPECT_EQ(dir_glob(d / "none", "*", out), 0);
    EXPECT_TRUE(out.empty());
    std::vector<std::string> names;
    EXPECT_EQ(dir_list_files(names, d / "none/*"), -1);
    EXPECT_EQ(file_truncate_to(d / "f/a.txt", 200), -1);
    EXPECT_EQ(file_truncate_to(d / "f/a.txt", 100), 0);
    EXPECT_EQ(file_truncate_to(d / "f/a.txt", 40), 0);
    EXPECT_EQ(std::filesystem::file_size(d / "f/a.txt"), 40u);
    EXPECT_EQ(dir_delete_matching(d / "f", "*.bin"), 0);
    EXPECT_FALSE(std::filesystem::exists(d / "f/b.bin"));
    std::string t;
    text_format(t, "%s", std::string(1000, 'q').c_str());
    EXPECT_EQ(t.size(), 1000u);
    text_format(t, "%s", std::string(256, 'q').c_str());
    EXPECT_EQ(t.size(), 256u);
    EXPECT_EQ(int_to_text(-5), "-5");
    EXPECT_EQ(uint_to_text(0xFFFFFFFFu), "4294967295");
}

namespace {
struct Manager {
    VenueDir dir;
    LoopbackHttp srv;
    std::string a = pattern(10 * 0x1000 + 0x801, 7), b = pattern(0x1800, 8);
    std::atomic<int> callbacks{0};

    Manager() {
        srv.files["/d/a.bin"] = a;
        srv.files["/d/a.bin.info"] = as_text(info_file_build(a, 4, 0, 0x1000));
        srv.files["/d/b.bin"] = b;
        srv.files["/d/b.bin.info"] = as_text(info_file_build(b, 2, 9, 0x1000));
        std::filesystem::create_directories(dir / "store");
    }
    MfetcherInstruction instruction() {
        MfetcherInstruction ins;
        ins.agent = "ACDEFGHIJ";
        ins.server_time = int64_t(std::time(nullptr));
        ins.id = 3;
        ins.release_time = 0x5E0B8A00;
        ins.files = {{srv.url("/d/a.bin"), 4}, {srv.url("/d/b.bin"), 2}};
        for (int& i : ins.interval) i = 10;
        ins.report_interval = 60;
        ins.part_size = 0x400;
        ins.flag = 0x2;
        return ins;
    }
    std::unique_ptr<Mfetcher> start(const MfetcherInstruction& ins) {
        MfetcherConfig cfg;
        cfg.store = dir / "store/";
        cfg.on_status = [this] { ++callbacks; };
        cfg.wait_divisor = 1000;  // 10 s steps become 10 ms
        auto m = std::make_unique<Mfetcher>(cfg);
        m->set_instruction(ins);
        EXPECT_TRUE(m->start_thread());
        return m;
    }
};
}  // namespace

TEST(Mfetcher, DownloadInterruptedAndResumedEndsByteIdentical) {
    Manager m;
    put_file(m.dir / "store/stray.bin", "from an earlier instruction");
    put_file(m.dir / "store/info/stray.bin.info" + info_name_suffix({1, adler32_file(m.dir / "store/stray.bin"), 0, 0, 0}), "");
    {
        auto f = m.start(m.instruction());
        // Cut the download once a few pieces of the first file are on disk.
        ASSERT_TRUE(wait_for([&] {
            std::error_code ec;
            return std::filesystem::file_size(m.dir / "store/info/.tmp/a.bin", ec) >= 3 * 0x1000 && !ec;
        }));
        EXPECT_EQ(f->status_code(), MF_STATUS_DOWNLOADING);
        std::string text;
        f->status_text(text);
        EXPECT_EQ(text.rfind("status:3\ncurrent:\nstray.bin,", 0), 0u) << text;
    }
    EXPECT_FALSE(std::filesystem::exists(m.dir / "store/a.bin"));
    int first_run = m.srv.range_requests;
    auto f = m.start(m.instruction());
    ASSERT_TRUE(wait_for([&] { return f->status_code() == MF_STATUS_INSTALLED; }));
    EXPECT_EQ(get_file(m.dir / "store/a.bin"), m.a);
    EXPECT_EQ(get_file(m.dir / "store/b.bin"), m.b);
    EXPECT_FALSE(std::filesystem::exists(m.dir / "store/stray.bin"));
    // The resumed run fetched only what was missing: 44 + 6 chunks in all, give or
    // take the piece in flight at the cut.
    EXPECT_LE(m.srv.range_requests, 50 + 4) << first_run;
    std::string list;
    f->list_text(list);
    char want[128];
    std::snprintf(want, sizeof want, "a.bin,%d,4,0,%d\nb.bin,%d,2,9,%d\n", int32_t(adler32_file(m.dir / "store/a.bin")),
                  0x5E0B8A00, int32_t(adler32_file(m.dir / "store/b.bin")), 0x5E0B8A00);
    EXPECT_EQ(list, want);
    uint8_t buf[16];
    size_t n = 0;
    uint32_t sum = adler32_file(m.dir / "store/b.bin");
    ASSERT_TRUE(f->read_file_part(buf, &n, sizeof buf, "b.bin", sum, 2, 0x10, 100));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), n), m.b.substr(0x10, 16));
    EXPECT_FALSE(f->read_file_part(buf, &n, sizeof buf, "b.bin", sum, 3, 0, 16));
    EXPECT_FALSE(f->read_file_part(buf, &n, sizeof buf, "../store/b.bin", sum, 2, 0, 16));
    EXPECT_FALSE(f->read_file_part(buf, &n, sizeof buf, "b.bin", sum, 2, 0x1801, 16));
    std::string text;
    f->status_text(text);
    EXPECT_NE(text.find("work:\na.bin,"), std::string::npos) << text;
    // A store that already holds everything: no request, installed at once.
    int before = m.srv.range_requests;
    f.reset();
    f = m.start(m.instruction());
    ASSERT_TRUE(wait_for([&] { return f->status_code() == MF_STATUS_INSTALLED; }));
    EXPECT_EQ(m.srv.range_requests, before);
}

TEST(Mfetcher, NoOrRefusedInstructionEndsAfterTheSweep) {
    struct Case {
        int32_t id;
        uint32_t part_size;
        int32_t code;
    } cases[] = {{0, 0x400, MF_STATUS_NOTHING}, {-1, 0x400, MF_STATUS_REFUSED}, {1, 0, MF_STATUS_REFUSED}};
    for (const auto& c : cases) {
        Manager m;
        put_file(m.dir / "store/bare.bin", "no info file");
        MfetcherInstruction ins = m.instruction();
        ins.id = c.id;
        ins.part_size = c.part_size;
        auto f = m.start(ins);
        ASSERT_TRUE(wait_for([&] { return f->status_code() == c.code; })) << c.id;
        ASSERT_TRUE(wait_for([&] { return !std::filesystem::exists(m.dir / "store/bare.bin"); }));
        EXPECT_TRUE(wait_for([&] { return m.callbacks == 1; }));
        EXPECT_EQ(m.srv.range_requests, 0);
    }
    // A store folder that is missing: the thread ends without a status.
    Manager m;
    std::filesystem::remove_all(m.dir / "store");
    auto f = m.start(m.instruction());
    f.reset();
    EXPECT_EQ(m.callbacks, 0);
}
