/*
 * Checks the venue's file protocol from the byte level up to whole cabinets. The first tests feed
 * frames and address texts straight to the receiver and the parser. The network tests start a
 * server in its own process through Venue and talk to it on loopback, either with LfsClient or, to
 * break the rules, with a bare LfsConnection that the test steps itself. The last test runs the
 * socket server in this process, so that its refusal counters and log can be read directly.
 */
#include <gtest/gtest.h>
#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <filesystem>

#include "base/bytes.h"
#include "base/crc32.h"
#include "cabinet.h"
#include "venue/lfs_wire.h"
#include "venue_util.h"

namespace fs = std::filesystem;

namespace {
// Two lengths are nested here: lfs_data_body puts a 4-byte payload length before the payload, and
// lfs_frame wraps the result in the message header and the outer length prefix.
std::string data_frame(const std::string& payload) {
    std::string body = lfs_data_body(payload.data(), payload.size());
    return lfs_frame(kLfsData, body.data(), body.size());
}

// The handler keeps a pointer to this object, so the object must stay in place while a receiver
// uses it. Each body is copied, because the pointer it gets is only a view of the received bytes.
struct Collected {
    std::vector<std::pair<uint16_t, std::string>> frames;
    LfsFrameReceiver::Handler handler() {
        return [this](uint16_t t, const uint8_t* b, size_t n, const std::string&) {
            frames.emplace_back(t, std::string(reinterpret_cast<const char*>(b), n));
        };
    }
};
}  // namespace

TEST(VenueWire, FramesReassembleFromAnySplit) {
    // The four zero bytes between the frames are a length prefix of zero. They must be passed over
    // without giving a frame or counting as a bad one.
    std::string stream = data_frame("one") + std::string(4, '\0') + data_frame(std::string(3000, 'x')) +
                         lfs_frame(kLfsClose, nullptr, 0);
    // A chunk of 1 splits each prefix and header, 7 and 1000 cut at uneven places, and the full
    // size delivers three frames in one call.
    for (size_t chunk : {size_t(1), size_t(7), size_t(1000), stream.size()}) {
        LfsFrameReceiver rx(8192);
        Collected c;
        for (size_t i = 0; i < stream.size(); i += chunk)
            ASSERT_TRUE(rx.feed(reinterpret_cast<const uint8_t*>(stream.data()) + i, std::min(chunk, stream.size() - i), c.handler()));
        ASSERT_EQ(c.frames.size(), 3u) << chunk;
        EXPECT_EQ(c.frames[0].first, kLfsData);
        // 3000 payload bytes plus the 4-byte payload length.
        EXPECT_EQ(c.frames[1].second.size(), 3004u);
        EXPECT_EQ(c.frames[2].first, kLfsClose);
        EXPECT_EQ(rx.bad_frames(), 0);
    }
}

TEST(VenueWire, BadFramesAreSkippedThenClose) {
    std::string bad = data_frame("x");
    bad[4] = 'X';  // magic
    std::string wrong_len = data_frame("x");
    wrong_len[12] ^= 1;  // header length differs from the prefix
    // The prefix is big-endian and matches the 5 bytes that follow, but those are too few for a
    // message header. The explicit size 9 is needed because the text begins with zero bytes.
    std::string short_msg("\x00\x00\x00\x05" "LFSS\x01", 9);
    // Here open is the expected return of feed(). The second and third cases fix the limit: three
    // bad frames are tolerated and a good one after them is still delivered, while a fourth bad
    // frame closes the connection.
    struct Case {
        std::string stream;
        bool open;
        size_t good;
    } cases[] = {
        {bad + data_frame("ok"), true, 1},
        {bad + wrong_len + short_msg + data_frame("ok"), true, 1},
        {bad + wrong_len + short_msg + bad, false, 0},
        {std::string("\x7f\xff\xff\xff", 4), false, 0},  // can never fit the ring
        {std::string(9000, 'a'), false, 0},              // more than the ring holds
    };
    for (const auto& c : cases) {
        LfsFrameReceiver rx(8192);
        Collected got;
        EXPECT_EQ(rx.feed(reinterpret_cast<const uint8_t*>(c.stream.data()), c.stream.size(), got.handler()), c.open);
        EXPECT_EQ(got.frames.size(), c.good);
    }
    const uint8_t* p;
    size_t n;
    std::string body = lfs_data_body("abc", 3);
    body[0] = 9;  // payload length beyond the message
    EXPECT_FALSE(lfs_payload_of(kLfsData, reinterpret_cast<const uint8_t*>(body.data()), body.size(), &p, &n));
}

TEST(VenueWire, ServerAddressText) {
    // The refused texts cover the broadcast address, a missing part, a port above 65535, no port
    // at all, a part above 255 and a stray letter after the port.
    struct Case {
        const char* text;
        bool ok;
        uint16_t port;
    } cases[] = {
        {"127.0.0.10:30000", true, 30000}, {"10.1.2.3:1", true, 1},  {"255.255.255.255:5", false, 0},
        {"1.2.3:5", false, 0},             {"1.2.3.4:70000", false, 0}, {"1.2.3.4", false, 0},
        {"1.2.3.400:5", false, 0},         {"1.2.3.4:5x", false, 0},
    };
    for (const auto& c : cases) {
        LfsConnection conn;
        EXPECT_EQ(lfs_parse_server_address(c.text, conn), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(conn.server_port, c.port);
        }
    }
}

namespace {
// A venue: a server cabinet process on 127.0.0.10 sharing `share`, with some stored
// files, and the scratch folders of the client cabinets.
struct Venue {
    // Members are destroyed in reverse order, so the server object goes before the folder its
    // process works in.
    VenueDir d;
    CabinetProcess server;
    uint16_t port = 0;
    uint32_t group = 0x51D0;

    bool start() {
        // This is the server's root under the storage base d/srv, which the server process sets
        // for itself below. The "." in the path changes nothing for the file system.
        std::string root = d / "srv/./lfs_server";
        LfsBase base{root};
        base.check_root();
        std::string ng = "ngword list";
        // The word list is stored in the framed file form and has to be read back the same way,
        // unlike kept.txt, which is plain.
        lfs_write_file_framed(ng.size(), ng.data(), root + "/ngword", -1, true);
        put_file(d / "share/big.bin", big());
        put_file(d / "share/sub/small.txt", "small");
        put_file(d / "secret.txt", "outside the share");
        // The link lies inside the share but points out of it; the hostile path test asks for it
        // by name.
        fs::create_symlink(d / "secret.txt", d / "share/link.txt");
        put_file(root + "/kept.txt", "kept");
        // A guessed port may be taken, so a start that fails is tried again with the next guess,
        // up to eight times.
        for (int attempt = 0; attempt < 8; ++attempt) {
            port = venue_port_guess(attempt);
            bool ok = server.start([&] {
                // This runs in the server's process, so the storage base set here does not disturb
                // the one that client() sets in the test's process.
                lfs_set_storage_base(d / "srv");
                // Allocated with new and not deleted, because the server has to go on working
                // after this function has returned.
                auto* s = new LfsServer2();
                LfsServerConfig cfg;
                cfg.net = venue_net(0, port);
                cfg.group_id = group;
                cfg.identity_word = 0xC0DE;
                cfg.share_base = d / "share";
                // The text is exactly 20 characters, copied without a terminator; shared_conf
                // returns these bytes.
                std::memcpy(cfg.closing_schedule, "closing-schedule-20b", 20);
                s->set_file_sharing(true);
                return s->start(cfg);
            });
            if (ok) return true;
        }
        return false;
    }
    static std::string big() {
        std::string s(300000, '\0');
        // The bytes depend on their position, so a block copied to the wrong offset shows up in a
        // comparison. Each call gives the same content.
        for (size_t i = 0; i < s.size(); ++i) s[i] = char((i * 2654435761u) >> 13);
        return s;
    }
    // The cabinet number selects the address and the storage folder, while index is what the
    // client claims to be. They differ only where a test wants two clients with one index.
    void client(LfsClient& c, int cabinet, int index) {
        // The storage base is shared by the whole process, so it is set just before the client
        // that uses it starts. Each client has its own root afterwards, which the tests use to
        // place files.
        lfs_set_storage_base(d / ("cab" + std::to_string(cabinet)));
        c.set_net(venue_net(cabinet, port));
        c.set_group(group, "127.0.0.10");
        c.set_retry(true, 200000);
        c.start(index, 0);
    }
};
}  // namespace

TEST(VenueNet, RequestsRoundTrip) {
    Venue v;
    ASSERT_TRUE(v.start());
    LfsClient c;
    v.client(c, 1, 1);
    ASSERT_TRUE(venue_wait([&] { return c.is_available(); }));
    EXPECT_EQ(c.server_identity(), 0xC0DEu);
    put_file(c.root + "/up.txt", "uploaded");

    // get_filepart carries its start offset as an 8-byte payload; zeros ask for the file from its
    // beginning.
    std::string offset0(8, '\0');
    // State 0 is an answered request and -1 a refused one. A listing is one name per line with a
    // closing zero byte: small.txt gives 9 + 1 + 1 = 11 bytes, and no match gives the zero byte
    // alone.
    struct Case {
        std::string text;
        std::string payload;
        int32_t state;
        int32_t kind;
        std::string answer;  // "*" skips the comparison
    } cases[] = {
        {"shared_conf", "", 0, 0, "closing-schedule-20b"},
        {"get_ngword", "", 0, 0, "ngword list"},
        {"get_place", "", -1, 0, ""},
        {"put up.txt", "", 0, 0, ""},
        {"get kept.txt", "", 0, 0, ""},
        {"ls sub/*.txt", "", 0, 0, std::string("small.txt\n\0", 11)},
        {"ls nothing*", "", 0, 0, std::string(1, '\0')},
        {"stat sub/small.txt", "", 0, 0, "*"},
        {"stat", "", -1, 0, ""},
        {"get_fileinfo missing.bin", "", 0, 1, ""},
        {"get_fileinfo sub/small.txt CRC", "", 0, 0, "*"},
        {"get_filepart sub/small.txt small.txt", offset0, 0, 2, ""},
        {"get_localuid", "", 0, 0, ""},
        {"sync_client -type 5", "hi", 0, 0, ""},
        {"no_such_command", "", -1, 0, ""},
    };
    for (const auto& k : cases) {
        VenueAnswer a = venue_ask(c, k.text, k.payload);
        SCOPED_TRACE(k.text);
        EXPECT_EQ(a.state, k.state);
        if (a.state != 0) continue;
        // rfind with position 0 is a test for a prefix. The kind of a file part is left to the
        // resume test, which expects 2.
        if (k.text.rfind("get_filepart", 0) != 0) {
            EXPECT_EQ(a.kind, k.kind);
        }
        // The space in "get " keeps get_ngword and the other get_ commands in the comparison. What
        // a plain get fetched is checked as a file after the loop.
        if (k.answer != "*" && k.text.rfind("get ", 0) != 0) {
            EXPECT_EQ(a.data, k.answer);
        }
    }
    EXPECT_EQ(get_file(v.d / "srv/./lfs_server/up.txt"), "uploaded");
    EXPECT_EQ(get_file(c.root + "/kept.txt"), "kept");
    EXPECT_EQ(get_file(c.root + "/small.txt"), "small");
    uint64_t written = 0;
    // The written marker records how many bytes of the copy have arrived, here the 5 of "small".
    EXPECT_TRUE(lfs_written_get(c.root + "/small.txt", &written));
    EXPECT_EQ(written, 5u);

    VenueAnswer info = venue_ask(c, "get_fileinfo sub/small.txt CRC");
    ASSERT_EQ(info.data.size(), 24u);
    const auto* p = reinterpret_cast<const uint8_t*>(info.data.data());
    // The answer holds the size as a 64-bit little-endian number at offset 0 and the CRC as a
    // 32-bit one at offset 8.
    EXPECT_EQ(bytes::get_u64le(p), 5u);
    EXPECT_EQ(bytes::get_u32le(p + 8), calc_crc32(5, "small"));
    c.stop();
}

TEST(VenueNet, HostilePathsAreRefused) {
    Venue v;
    ASSERT_TRUE(v.start());
    // A hostile cabinet speaks the protocol directly.
    LfsConnection conn;
    uint8_t target[4] = {127, 0, 0, 10};
    lfs_conn_init(conn, venue_net(3, v.port), v.group, 3, target, false);
    std::vector<lfs::StreamRecord> answers;
    std::vector<std::string> keep;
    conn.on_message = [&](const uint8_t* b, size_t n, bool) {
        keep.emplace_back(reinterpret_cast<const char*>(b), n);
        lfs::StreamReader r{reinterpret_cast<const uint8_t*>(keep.back().data()), n, 0};
        lfs::StreamRecord rec;
        if (lfs::lfs_record_read(r, rec, false) == 0) answers.push_back(rec);
    };
    // The connection is started by hand at state 2 and is ready for requests at state 8. Nothing
    // moves it unless lfs_conn_step is called.
    conn.state = 2;
    ASSERT_TRUE(venue_wait([&] {
        lfs_conn_step(conn);
        return conn.state == 8;
    }));
    const std::string escape = v.d / "escaped.txt";
    // From the server's root d/srv/lfs_server, ../../escaped.txt would be d/escaped.txt and
    // ../escaped.txt would be d/srv/escaped.txt. From the share, ../secret.txt is the file placed
    // outside it. The rest try absolute paths, a drive letter and the link.
    const char* texts[] = {
        "put ../../escaped.txt",       "put ../escaped.txt",        "get ../../secret.txt",
        "get /etc/passwd",             "stat ../secret.txt",        "stat link.txt",
        "get_fileinfo ../secret.txt",  "get_fileinfo link.txt CRC", "get_filepart ../secret.txt x",
        "get_filepart link.txt x",     "get_filepart /etc/passwd x", "ls ../*",
        "ls /etc/*",                   "put C:/escaped.txt",
    };
    uint32_t id = 100;
    for (const char* t : texts) {
        lfs::StreamRecord rec;
        rec.text = t;
        rec.request_id = ++id;
        // A file part request gets a valid 8-byte offset, so that it is refused for its path and
        // not for its payload.
        std::string payload = std::string(t).rfind("get_filepart", 0) == 0 ? std::string(8, '\0') : "evil";
        rec.payload = reinterpret_cast<const uint8_t*>(payload.data());
        rec.payload_size = uint32_t(payload.size());
        std::string enc = lfs::lfs_record_encode(rec);
        ASSERT_EQ(lfs_conn_send_data(conn, enc.data(), enc.size()), 0);
        // Requests go one at a time and the count is taken before stepping, so the newest answer
        // belongs to this request; the id check below confirms it.
        size_t before = answers.size();
        ASSERT_TRUE(venue_wait([&] {
            lfs_conn_step(conn);
            return answers.size() > before;
        })) << t;
        const auto& a = answers.back();
        SCOPED_TRACE(t);
        EXPECT_EQ(a.request_id, id);
        if (std::string(t).rfind("ls", 0) == 0) {
            // A listing outside the share is not an error but an empty result: just the closing
            // zero byte.
            EXPECT_EQ(a.payload_size, 1u);  // nothing listed
        } else {
            EXPECT_EQ(a.status, -1);
        }
    }
    EXPECT_FALSE(fs::exists(escape));
    EXPECT_FALSE(fs::exists(v.d / "srv/escaped.txt"));
    EXPECT_EQ(get_file(v.d / "secret.txt"), "outside the share");
}

TEST(VenueNet, BroadcastsReachEveryCabinetAndIndexesMayRepeat) {
    Venue v;
    ASSERT_TRUE(v.start());
    LfsClient a, b;
    v.client(a, 1, 4);
    v.client(b, 2, 4);  // same cabinet index
    ASSERT_TRUE(venue_wait([&] { return a.is_available() && b.is_available(); }));
    // Which of the two says hello first is not fixed, so either may be the one that is told.
    EXPECT_TRUE(a.status() == 6 || b.status() == 6) << "one of them learns the index is taken";
    VenueAnswer clients = venue_ask(a, "get_clients");
    // Both clients are listed although their indexes are equal: the list is kept per connection,
    // not per index.
    EXPECT_EQ(clients.data, std::string("4,4\0", 4));

    VenueAnswer sent = venue_ask(b, "sync_client -type 5", "payload");
    EXPECT_EQ(sent.state, 0);
    // The broadcast comes back to its sender b as well as to a, and the -type 5 of the request
    // arrives as the event's kind.
    for (LfsClient* c : {&a, &b}) {
        LfsEvent e{};
        ASSERT_TRUE(venue_wait([&] { return c->peek_event(&e); }));
        EXPECT_EQ(e.kind, 5);
        c->pop_event();
    }
    a.stop();
    b.stop();
}

TEST(VenueNet, InterruptedFileCopyResumesByteIdentical) {
    Venue v;
    ASSERT_TRUE(v.start());
    const std::string text = "get_filepart big.bin copy.bin 50 20000";
    // First cabinet process: copies part of the file, then the power goes.
    CabinetProcess first;
    std::string cab = v.d / "cab1/./lfs_client";
    ASSERT_TRUE(first.start([&] {
        // Not deleted, so the client goes on copying in that process after this function has
        // returned.
        auto* c = new LfsClient();
        v.client(*c, 1, 1);
        if (!venue_wait([&] { return c->is_available(); })) return false;
        c->request(text, std::string(8, '\0').data(), 8, 60);
        return true;
    }));
    uint64_t done = 0;
    // 60000 of the 300000 bytes are enough to prove a partial copy and leave plenty to be resumed.
    ASSERT_TRUE(venue_wait([&] { return lfs_written_get(cab + "/copy.bin", &done) && done >= 60000; }));
    first.stop();
    // The copy may have moved on between the last look and the stop, so the marker is read once
    // more when nothing writes to it.
    lfs_written_get(cab + "/copy.bin", &done);
    ASSERT_LT(done, Venue::big().size()) << "the copy finished before the cut";
    // Bytes past the marker may be anything: the copy picks up at the marker.
    mapped_write_at(5, cab + "/copy.bin", done, "JUNK!", false);

    LfsClient again;
    // The same cabinet number gives the same folder, so the new client finds the unfinished copy
    // and its marker.
    v.client(again, 1, 1);
    ASSERT_TRUE(venue_wait([&] { return again.is_available(); }));
    VenueAnswer a = venue_ask(again, text, std::string(8, '\0'), 60);
    EXPECT_EQ(a.state, 0);
    EXPECT_EQ(a.kind, 2);
    // Compared inside EXPECT_TRUE so that a failure does not print two texts of 300000 bytes.
    EXPECT_TRUE(get_file(cab + "/copy.bin") == Venue::big());
    again.stop();
}

namespace {
// A cabinet that speaks the protocol itself, to misbehave.
struct RawCabinet {
    // The tests step this connection themselves. When they stop stepping, nothing reads the socket
    // any more.
    LfsConnection conn;
    std::vector<std::string> answers;
    // From address 127.0.0.(10 + cabinet), claiming `index` (the cabinet's own by default).
    bool connect(const Venue& v, int cabinet, int index = -1) {
        uint8_t target[4] = {127, 0, 0, 10};
        lfs_conn_init(conn, venue_net(cabinet, v.port), v.group, index < 0 ? cabinet : index, target, false);
        // The callback keeps a pointer to this object, so a RawCabinet must not be moved or copied
        // once it is connected.
        conn.on_message = [this](const uint8_t* b, size_t n, bool) { answers.emplace_back(reinterpret_cast<const char*>(b), n); };
        conn.state = 2;
        return venue_wait([&] {
            lfs_conn_step(conn);
            return conn.state == 8;
        });
    }
    bool send(const std::string& text, const std::string& payload, uint32_t id) {
        lfs::StreamRecord rec;
        rec.text = text;
        rec.request_id = id;
        // The record only points at the payload, so the text has to live until lfs_record_encode
        // has built the message.
        rec.payload = reinterpret_cast<const uint8_t*>(payload.data());
        rec.payload_size = uint32_t(payload.size());
        const std::string enc = lfs::lfs_record_encode(rec);
        return lfs_conn_send_data(conn, enc.data(), enc.size()) == 0;
    }
    bool closed_by_server(int ms = 15000) {
        return venue_wait([&] {
            // The close is noticed only while stepping; state 1 is where a dropped connection
            // ends.
            lfs_conn_step(conn);
            return conn.state == 1;
        }, ms);
    }
};
}  // namespace

// A cabinet that asks for large parts and never reads them: the others' answers keep
// coming at once, and it is dropped once its unread answers pass their bound.
TEST(VenueNet, AClientThatStopsReadingDelaysNoOtherAndIsDropped) {
    Venue v;
    put_file(v.d / "share/huge.bin", std::string(2 << 20, 'h'));
    ASSERT_TRUE(v.start());
    RawCabinet slow;
    ASSERT_TRUE(slow.connect(v, 3));
    int small = 2048;
    // A small receive buffer lets the kernel absorb little, so the unread answers pile up on the
    // server's side.
    ASSERT_EQ(setsockopt(slow.conn.sock, SOL_SOCKET, SO_RCVBUF, &small, sizeof small), 0);
    // Twelve requests for a file of 2 MiB, after which the test never steps this connection again.
    for (uint32_t i = 0; i < 12; ++i)
        ASSERT_TRUE(slow.send("get_filepart huge.bin x 0 4194304", std::string(8, '\0'), 500 + i));

    LfsClient c;
    v.client(c, 1, 1);
    ASSERT_TRUE(venue_wait([&] { return c.is_available(); }));
    auto worst = std::chrono::milliseconds(0);
    for (int i = 0; i < 20; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        VenueAnswer a = venue_ask(c, "shared_conf");
        const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0);
        // The longest wait counts, not the average: one stalled answer among the twenty is already
        // a failure.
        worst = std::max(worst, took);
        EXPECT_EQ(a.state, 0) << i;
        EXPECT_EQ(a.data, "closing-schedule-20b") << i;
    }
    EXPECT_LT(worst, std::chrono::milliseconds(1000));
    // Dropped for its unread answers: only the good client is still listed.
    EXPECT_TRUE(venue_wait([&] { return venue_ask(c, "get_clients").data == std::string("1\0", 2); }));
    c.stop();
}

// "put" stores a client's own files within bounds; the venue's shared files, other
// clients' files and frames past the size bound are refused.
TEST(VenueNet, PutKeepsToItsBoundsAndNeverTouchesSharedFiles) {
    Venue v;
    ASSERT_TRUE(v.start());
    LfsClient a, b;
    v.client(a, 1, 1);
    v.client(b, 2, 2);
    ASSERT_TRUE(venue_wait([&] { return a.is_available() && b.is_available(); }));
    const std::string srv = v.d / "srv/./lfs_server";
    for (const char* name : {"ngword", "image/img/.info", "download_list", "VERSION_20101101", "ranking_x", "x.txt",
                             "kept.txt"})
        put_file(a.root + "/" + name, "from a");
    put_file(b.root + "/x.txt", "from b");
    for (const char* name : {"ngword", "image/img/.info", "download_list", "VERSION_20101101", "ranking_x"})
        EXPECT_EQ(venue_ask(a, std::string("put ") + name).state, -1) << name;
    std::string body;
    ASSERT_TRUE(lfs_read_file(srv + "/ngword", &body, 0, 0, true));
    EXPECT_EQ(body, "ngword list");
    EXPECT_EQ(venue_ask(a, "put kept.txt").state, -1) << "a file the client did not store";
    EXPECT_EQ(get_file(srv + "/kept.txt"), "kept");
    // The order matters: this first put makes a the owner of x.txt, so the put from b is refused
    // and the second one from a may replace the file.
    EXPECT_EQ(venue_ask(a, "put x.txt").state, 0);
    EXPECT_EQ(venue_ask(b, "put x.txt").state, -1) << "another client's file";
    EXPECT_EQ(venue_ask(a, "put x.txt").state, 0) << "its own, replaced";
    EXPECT_EQ(get_file(srv + "/x.txt"), "from a");
    // Another connection naming a's cabinet index stores nothing, its file or a new one.
    RawCabinet claim;
    ASSERT_TRUE(claim.connect(v, 5, 1));
    // The connection is still accepted and reaches state 8, so the refusals below come from put
    // itself.
    EXPECT_EQ(claim.conn.error, 7) << "told the index is in use";
    for (const char* name : {"x.txt", "new.txt"}) {
        ASSERT_TRUE(claim.send(std::string("put ") + name, "claimed", 77));
        ASSERT_TRUE(venue_wait([&] {
            lfs_conn_step(claim.conn);
            return !claim.answers.empty();
        }));
        lfs::StreamReader r{reinterpret_cast<const uint8_t*>(claim.answers.back().data()), claim.answers.back().size(), 0};
        lfs::StreamRecord rec;
        ASSERT_EQ(lfs::lfs_record_read(r, rec, false), 0);
        EXPECT_EQ(rec.status, -1) << name;
        // Cleared only after the checks, since the reader looks into the stored bytes. The next
        // round then waits for its own answer.
        claim.answers.clear();
    }
    EXPECT_EQ(get_file(srv + "/x.txt"), "from a");
    EXPECT_FALSE(fs::exists(srv + "/new.txt"));
    // 32 files per client.
    for (int i = 0; i < 32; ++i) {
        const std::string name = "f" + std::to_string(i);
        put_file(a.root + "/" + name, "n");
        // x.txt already counts for a, so f0 to f30 bring it to 1 + 31 = 32 files and f31 is
        // refused.
        EXPECT_EQ(venue_ask(a, "put " + name).state, i < 31 ? 0 : -1) << name;
    }
    a.stop();
    b.stop();
    // A frame past the server's bound ends the connection.
    RawCabinet big;
    ASSERT_TRUE(big.connect(v, 4));
    // The payload alone is one byte over the bound, before any header is added. The result of send
    // is not checked, as the close is what counts.
    big.send("put big.bin", std::string(kLfsServerFrameMax + 1, 'b'), 1);
    EXPECT_TRUE(big.closed_by_server());
    EXPECT_FALSE(fs::exists(srv + "/big.bin"));
}

// Only this venue's group is answered: probes of another group or malformed ones, a hello
// of another group and data before any hello are refused, each reason logged once however
// often it comes; a cabinet of the group is served all along.
TEST(VenueNet, OtherGroupsAndMalformedTrafficAreRefusedAndLoggedOnce) {
    constexpr uint32_t kGroup = 0x51D9;
    LfsSocketServer srv;
    uint16_t port = 0;
    // The output of each attempt is captured and dropped, so messages about a port in use stay out
    // of the log examined at the end. A port still 0 afterwards means that no attempt succeeded.
    for (int attempt = 50; attempt < 58 && port == 0; ++attempt) {
        testing::internal::CaptureStderr();
        const bool ok = srv.init(venue_net(0, venue_port_guess(attempt)), kGroup, 7, nullptr);
        testing::internal::GetCapturedStderr();
        if (ok) port = venue_port_guess(attempt);
    }
    ASSERT_NE(port, 0);
    const uint8_t server[4] = {127, 0, 0, 10};
    // This capture lasts until the server is closed, so that the log holds the refusals of the
    // whole test.
    testing::internal::CaptureStderr();

    // Probes from a datagram socket of this test: five of another group, five malformed.
    PlatSocket u = plat_sock_open(PlatSockKind::datagram);
    ASSERT_TRUE(plat_sock_valid(u));
    uint8_t body[4];
    bytes::put_u32le(body, kGroup + 1);
    const std::string foreign = lfs_message(kLfsProbe, body, 4);
    std::string malformed = foreign;
    malformed[6] = 9;   // another family
    for (int i = 0; i < 5; ++i) {
        // Probes go to the datagram port, which is one above the stream port.
        plat_sock_sendto(u, foreign.data(), foreign.size(), server, uint16_t(port + 1));
        plat_sock_sendto(u, malformed.data(), malformed.size(), server, uint16_t(port + 1));
    }
    ASSERT_TRUE(venue_wait([&] {
        srv.answer_probes();
        // The counters count each refusal, five of either kind, while the log may name each reason
        // only once.
        return srv.refusals(LfsSocketServer::kForeignProbe) == 5 && srv.refusals(LfsSocketServer::kMalformedProbe) == 5;
    }));
    EXPECT_EQ(plat_sock_wait_readable(u, 50), 0);   // no answer to any of them
    plat_sock_close(u);

    // Three connections that speak before their hello, three of another group.
    for (int i = 0; i < 3; ++i) {
        PlatSocket t = plat_sock_open(PlatSockKind::stream);
        ASSERT_EQ(plat_sock_connect(t, server, port, 2000), 0);
        // The frame itself is well formed; it is refused only because no hello came before it.
        const std::string data = lfs_frame(kLfsData, lfs_data_body("ls *", 5).data(), lfs_data_body("ls *", 5).size());
        ASSERT_EQ(plat_sock_send(t, data.data(), data.size()), long(data.size()));
        ASSERT_TRUE(venue_wait([&] {
            srv.poll();
            // Waiting for the count after each connection makes sure that the server has seen this
            // one before the socket is closed.
            return srv.refusals(LfsSocketServer::kNoHello) == uint32_t(i + 1);
        }));
        plat_sock_close(t);

        LfsConnection other;
        lfs_conn_init(other, venue_net(3, port), kGroup + 1, 3, server, false);
        ASSERT_TRUE(lfs_parse_server_address("127.0.0.10:" + std::to_string(port), other));
        // The server's address is already filled in, so the connection enters at state 6 and not
        // at 2.
        other.state = 6;
        ASSERT_TRUE(venue_wait([&] {
            srv.poll();
            lfs_conn_step(other);
            // Both outcomes end the wait, so a connection accepted by mistake fails at the check
            // below and not by running out of time.
            return other.state == 1 || other.state == 8;
        }));
        EXPECT_EQ(other.state, 1);
        EXPECT_EQ(other.error, 4);   // rejected: the connection kind reads as another venue's
    }
    EXPECT_EQ(srv.refusals(LfsSocketServer::kForeignHello), 3u);

    // A cabinet of this venue is greeted and answered.
    LfsConnection mine;
    lfs_conn_init(mine, venue_net(4, port), kGroup, 4, server, false);
    ASSERT_TRUE(lfs_parse_server_address("127.0.0.10:" + std::to_string(port), mine));
    mine.state = 6;
    ASSERT_TRUE(venue_wait([&] {
        srv.poll();
        lfs_conn_step(mine);
        return mine.state == 8;
    }));
    // The identity given to srv.init, which reaches the client with the greeting.
    EXPECT_EQ(mine.identity, 7u);
    srv.close();
    // Read only after the server is closed, so that lines written while closing are included.
    const std::string log = testing::internal::GetCapturedStderr();
    for (const char* what : {"a probe of another venue group", "a malformed probe datagram",
                             "a hello of another venue group", "data before an accepted hello"})
        EXPECT_EQ(count_in(log, what), 1u) << what << "\n" << log;
}
