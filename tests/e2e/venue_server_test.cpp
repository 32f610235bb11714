// The venue file server in the running program against misbehaving peers: the program
// runs as cabinet 1 of the machine (its venue's server on 127.0.0.11) and the test speaks
// the protocol itself from other loopback addresses. Silent connections are closed and
// bounded per address, a peer that never reads is dropped rather than an honest one,
// relayed broadcasts are bounded per sender, and "put" belongs to the connection given
// the cabinet index, bounded over restarts. Then three cabinets of one machine: one
// serves, two find it by the probe and copy its image set.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <sys/socket.h>
#include <unistd.h>

#include "base/crc32.h"
#include "e2e/program.h"
#include "platform/net.h"
#include "venue/lfs_store.h"
#include "venue/lfs_stream.h"
#include "venue/lfs_wire.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

const uint8_t kServer[4] = {127, 0, 0, 11};

std::string read_all(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_bytes(const fs::path& p, const std::string& bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
}

std::string pattern(size_t n, uint32_t seed) {
    std::string s(n, '\0');
    for (auto& c : s) c = char((seed = seed * 1103515245u + 12345u) >> 16);
    return s;
}

// A venue port free on the server's address for this run.
uint16_t free_port(int salt) { return free_tcp_port(kServer, salt); }

// A peer that speaks the protocol itself: greets when welcomed, keeps the answers and
// counts the broadcasts. Its reader takes frames far larger than a cabinet's.
struct Peer {
    PlatSocket sock = PLAT_INVALID_SOCKET;
    LfsFrameReceiver rx{8u << 20, 8u << 20};
    int32_t index = 0;
    bool welcomed = false, closed = false;
    uint32_t hello_status = 0;
    bool answered_hello = false;
    std::vector<lfs::StreamRecord> answers;
    size_t broadcasts = 0, broadcast_bytes = 0;

    ~Peer() {
        if (plat_sock_valid(sock)) plat_sock_close(sock);
    }
    bool open(uint8_t last, uint16_t port) {
        const uint8_t from[4] = {127, 0, 0, last};
        sock = plat_sock_open(PlatSockKind::stream);
        if (!plat_sock_valid(sock) || plat_sock_bind_addr(sock, from, 0) != 0) return false;
        return plat_sock_connect(sock, kServer, port, 5000) == 0;
    }
    bool send_bytes(const std::string& b) {
        size_t at = 0;
        const auto end = Clock::now() + std::chrono::seconds(60);
        while (at < b.size() && Clock::now() < end) {
            const long n = plat_sock_send(sock, b.data() + at, b.size() - at);
            if (n > 0) at += size_t(n);
            else if (n < 0 && plat_sock_last_error() == PLAT_WSAEWOULDBLOCK) plat_sock_wait_writable(sock, 100);
            else return false;
        }
        return at == b.size();
    }
    // Reads what is there (waiting up to `ms` for the first bytes).
    void pump(uint32_t ms = 0) {
        thread_local std::vector<uint8_t> chunk(1 << 16);
        if (closed || plat_sock_wait_readable(sock, ms) != 1) return;
        for (;;) {
            const long n = plat_sock_recv(sock, chunk.data(), chunk.size());
            if (n == 0 || (n < 0 && plat_sock_last_error() != PLAT_WSAEWOULDBLOCK)) {
                closed = true;
                return;
            }
            if (n < 0) return;
            if (!rx.feed(chunk.data(), size_t(n), [&](uint16_t t, const uint8_t* b, size_t len, const std::string& raw) {
                    on_frame(t, b, len, raw);
                })) {
                closed = true;
                return;
            }
            if (plat_sock_wait_readable(sock, 0) != 1) return;
        }
    }
    void on_frame(uint16_t type, const uint8_t* body, size_t n, const std::string& raw) {
        if (type == kLfsWelcome) {
            welcomed = true;
            uint8_t hello[20] = {};   // group 0: the default division
            hello[12] = uint8_t(index);
            send_bytes(lfs_frame(kLfsHello, hello, 20));
        } else if (type == kLfsHelloAnswer && n >= 12) {
            answered_hello = true;
            hello_status = uint32_t(body[4]) | uint32_t(body[5]) << 8;
        } else if (type == kLfsData || type == kLfsBroadcast) {
            const uint8_t* p;
            size_t len;
            if (!lfs_payload_of(type, body, n, &p, &len)) return;
            if (type == kLfsBroadcast) {
                ++broadcasts;
                broadcast_bytes += raw.size();
                return;
            }
            lfs::StreamReader r{p, len, 0};
            lfs::StreamRecord rec;
            if (lfs::lfs_record_read(r, rec, false) == 0) answers.push_back(std::move(rec));
        }
    }
    bool greet(uint8_t last, uint16_t port, int32_t cabinet_index) {
        index = cabinet_index;
        if (!open(last, port)) return false;
        const auto end = Clock::now() + std::chrono::seconds(60);
        while (!answered_hello && !closed && Clock::now() < end) pump(50);
        return answered_hello;
    }
    bool send(const std::string& text, const std::string& payload, uint32_t id) {
        lfs::StreamRecord rec;
        rec.text = text;
        rec.request_id = id;
        rec.payload = reinterpret_cast<const uint8_t*>(payload.data());
        rec.payload_size = uint32_t(payload.size());
        const std::string enc = lfs::lfs_record_encode(rec);
        const std::string body = lfs_data_body(enc.data(), enc.size());
        return send_bytes(lfs_frame(kLfsData, body.data(), body.size()));
    }
    // The answer to request `id`, waiting up to the watchdog; null when none came.
    const lfs::StreamRecord* wait_answer(uint32_t id, int watchdog_s = 120) {
        const auto end = Clock::now() + std::chrono::seconds(watchdog_s);
        for (;;) {
            for (const auto& a : answers)
                if (a.request_id == id) return &a;
            if (closed || Clock::now() >= end) return nullptr;
            pump(50);
        }
    }
    int32_t ask(const std::string& text, const std::string& payload, uint32_t id, std::string* data = nullptr) {
        if (!send(text, payload, id)) return -2;
        const lfs::StreamRecord* a = wait_answer(id);
        if (!a) return -2;
        if (data) data->assign(reinterpret_cast<const char*>(a->payload), a->payload_size);
        return a->status;
    }
};

// True when the client list (indexes joined by ",", NUL-terminated) holds `index`.
bool listed(const std::string& clients, int index) {
    std::string list = "," + std::string(clients.c_str()) + ",";
    return list.find("," + std::to_string(index) + ",") != std::string::npos;
}

// The program as cabinet 1 with its venue server on 127.0.0.11:port, the files in
// `seed` placed below its server folder (kept: the folder's marker is among them).
struct VenueProgram {
    Program p;
    uint16_t port = 0;
    std::string server_root() const { return p.storage_root() + "/y/ram/lfs_server"; }
    bool start(int salt) {
        port = free_port(salt);
        if (!port) return false;
        p.write_file("qvd.conf", "VenueServiceEnable = true\nVenuePort = " + std::to_string(port) + "\n");
        write_bytes(server_root() + "/" + lfs_version_marker_name(), "");
        return restart();
    }
    bool restart() {
        // The last run's output must not answer for this one.
        std::error_code ec;
        fs::remove(p.dir() + "/output.txt", ec);
        if (!p.start({"-p1"}, {{"QVD_TEST_UNPACED", "1"}})) return false;
        return p.wait_for_log("venue: this cabinet serves the venue's files on 127.0.0.11:" + std::to_string(port),
                              180000);
    }
    ProgramRun stop() {
        p.signal(SIGTERM);
        return p.wait(60000);
    }
};

}  // namespace

// Connections that never greet: one address gets few at a time, a full table still
// lets a cabinet in, and every silent one is closed after its deadline.
TEST(VenueServer, SilentConnectionsAreBoundedAndClosed) {
    VenueProgram v;
    ASSERT_TRUE(v.start(1)) << v.p.output();
    std::vector<std::unique_ptr<Peer>> silent;
    // 256 from one address.
    const auto first = Clock::now();
    for (int i = 0; i < 256; ++i) {
        auto s = std::make_unique<Peer>();
        s->index = -1;
        ASSERT_TRUE(s->open(50, v.port)) << i;
        silent.push_back(std::move(s));
    }
    // Opened well inside one hello deadline, so only the bound can have kept them out.
    const bool at_once = Clock::now() - first < std::chrono::microseconds(kLfsHelloDeadlineUsec / 2);
    // And 256 more over 64 addresses, four each: the table (256) fills with them.
    for (int i = 0; i < 256; ++i) {
        auto s = std::make_unique<Peer>();
        ASSERT_TRUE(s->open(uint8_t(60 + i / 4), v.port)) << i;
        silent.push_back(std::move(s));
    }
    // Read without greeting: a silent peer keeps quiet after its welcome.
    auto read_silently = [&] {
        for (auto& s : silent) {
            if (s->closed) continue;
            char b[64];
            long n;
            while ((n = plat_sock_recv(s->sock, b, sizeof b)) > 0) s->welcomed = true;
            if (n == 0 || (n < 0 && plat_sock_last_error() != PLAT_WSAEWOULDBLOCK)) s->closed = true;
        }
    };
    read_silently();
    // A cabinet of the venue is greeted all the same.
    Peer cabinet;
    ASSERT_TRUE(cabinet.greet(40, v.port, 5)) << v.p.output();
    EXPECT_EQ(cabinet.hello_status & 1u, 1u);
    std::string clients;
    EXPECT_EQ(cabinet.ask("get_clients", "", 1, &clients), 0);
    EXPECT_TRUE(listed(clients, 5)) << clients;
    // Every silent connection ends (the deadline is seconds; the watchdog is generous),
    // and of the 256 from one address only a few were ever let in.
    const auto end = Clock::now() + std::chrono::seconds(180);
    size_t open = silent.size();
    while (open && Clock::now() < end) {
        read_silently();
        open = 0;
        for (auto& s : silent) open += s->closed ? 0 : 1;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_EQ(open, 0u);
    size_t welcomed_one_address = 0;
    for (int i = 0; i < 256; ++i) welcomed_one_address += silent[size_t(i)]->welcomed ? 1 : 0;
    if (at_once) {
        EXPECT_LE(welcomed_one_address, size_t(kLfsUngreetedPerAddress));
    }
    EXPECT_GE(welcomed_one_address, 1u);
    // The cabinet is still served.
    EXPECT_EQ(cabinet.ask("get_clients", "", 2, &clients), 0);
    EXPECT_FALSE(cabinet.closed);
    const ProgramRun r = v.stop();
    EXPECT_EQ(r.exit_code, 0) << r.log;
    EXPECT_EQ(count_of(r.log, "a connection without a hello in time"), 1u) << r.log;
    EXPECT_EQ(count_of(r.log, "a connection past its address's bound"), 1u) << r.log;
}

// A dozen peers ask for large files and never read: the server's send bound fills, an
// honest cabinet's 4 MiB answer still arrives whole, and the non-readers are dropped.
TEST(VenueServer, NonReadersAreDroppedAndAnHonestCabinetIsServed) {
    VenueProgram v;
    write_bytes(v.server_root() + "/blob.bin", pattern(1u << 20, 3));
    const std::string part = pattern(4u << 20, 9);
    write_bytes(v.server_root() + "/part.bin", part);
    ASSERT_TRUE(v.start(2)) << v.p.output();
    std::vector<std::unique_ptr<Peer>> stuck;
    for (int i = 0; i < 12; ++i) {
        auto s = std::make_unique<Peer>();
        ASSERT_TRUE(s->greet(uint8_t(60 + i), v.port, 20 + i));
        int small = 2048;
        setsockopt(s->sock, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
        for (uint32_t k = 0; k < 5; ++k) ASSERT_TRUE(s->send("get blob.bin", "", 100 + k));
        stuck.push_back(std::move(s));
    }
    Peer honest;
    ASSERT_TRUE(honest.greet(80, v.port, 7));
    // 60 MiB asked for against a 48 MiB bound: the bound is reached.
    ASSERT_TRUE(v.p.wait_for_log("the server's send bound is reached", 120000)) << v.p.output();
    std::string got;
    EXPECT_EQ(honest.ask("get part.bin", "", 1, &got), 0) << v.p.output();
    EXPECT_TRUE(got == part) << got.size();
    EXPECT_FALSE(honest.closed);
    // The non-readers go (those the bound did not take, once they have read nothing for
    // a while); the honest one stays.
    std::string clients;
    auto any_stuck = [&] {
        for (int i = 0; i < 12; ++i)
            if (listed(clients, 20 + i)) return true;
        return false;
    };
    const auto end = Clock::now() + std::chrono::seconds(240);
    uint32_t id = 10;
    while (Clock::now() < end) {
        if (honest.ask("get_clients", "", ++id, &clients) != 0) break;
        if (!any_stuck()) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    EXPECT_TRUE(listed(clients, 7)) << clients;
    EXPECT_FALSE(any_stuck()) << clients;
    const ProgramRun r = v.stop();
    EXPECT_EQ(r.exit_code, 0) << r.log;
    EXPECT_EQ(count_of(r.log, "lfs server: client 7 dropped"), 0u) << r.log;
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(count_of(r.log, "lfs server: client " + std::to_string(20 + i) + " dropped"), 1u) << i << r.log;
}

// One peer sends large broadcasts as fast as it can: the relay passes them at the
// sender's rate only, and a cabinet that reads its relays is never dropped.
TEST(VenueServer, RelayedBroadcastsAreBoundedPerSender) {
    VenueProgram v;
    ASSERT_TRUE(v.start(3)) << v.p.output();
    Peer reader, flood;
    ASSERT_TRUE(reader.greet(90, v.port, 2));
    ASSERT_TRUE(flood.greet(91, v.port, 3));
    const std::string payload(60000, 'b');
    const std::string body = lfs_broadcast_body(payload.data(), payload.size());
    const std::string frame = lfs_frame(kLfsBroadcast, body.data(), body.size());
    const auto t0 = Clock::now();
    std::atomic<bool> done{false};
    std::thread sender([&] {
        for (int i = 0; i < 1000; ++i) {
            if (!flood.send_bytes(frame)) break;
            // The flooder reads too (its own relays come back), so it is not dropped for that.
            flood.pump(0);
        }
        done = true;
    });
    const auto end = t0 + std::chrono::seconds(180);
    while (!done && Clock::now() < end) reader.pump(20);
    sender.join();
    for (int i = 0; i < 20; ++i) reader.pump(50);
    const double elapsed = std::chrono::duration<double>(Clock::now() - t0).count();
    EXPECT_FALSE(reader.closed) << v.p.output();
    EXPECT_GE(reader.broadcasts, 1u);
    // Wall-clock time only overstates the allowance, so this holds on any machine.
    EXPECT_LE(double(reader.broadcast_bytes), double(kLfsRelayBurst) + double(kLfsRelayRate) * elapsed + 1.0);
    EXPECT_LT(reader.broadcasts, 1000u);
    std::string clients;
    EXPECT_EQ(reader.ask("get_clients", "", 1, &clients), 0);
    EXPECT_TRUE(listed(clients, 2) && listed(clients, 3)) << clients;
    const ProgramRun r = v.stop();
    EXPECT_EQ(r.exit_code, 0) << r.log;
    EXPECT_EQ(count_of(r.log, "a broadcast past its sender's rate"), 1u) << r.log;
    EXPECT_EQ(count_of(r.log, "lfs server: client 2 dropped"), 0u) << r.log;
}

// "put": the connection given cabinet index 3 owns its file; a second connection naming
// index 3 (from another address or the same one) touches nothing; many indexes from one
// address store no more than one cabinet may; and a restart does not add another batch.
TEST(VenueServer, PutBelongsToTheIndexHolderAndStaysBoundedOverRestarts) {
    VenueProgram v;
    ASSERT_TRUE(v.start(4)) << v.p.output();
    const std::string root = v.server_root();
    Peer owner, other, same_address;
    ASSERT_TRUE(owner.greet(100, v.port, 3));
    EXPECT_EQ(owner.hello_status, 1u);
    EXPECT_EQ(owner.ask("put mine.txt", "the owner's", 1), 0);
    ASSERT_TRUE(other.greet(101, v.port, 3));
    EXPECT_EQ(other.hello_status, 3u) << "the index is in use";
    ASSERT_TRUE(same_address.greet(100, v.port, 3));
    for (Peer* p : {&other, &same_address}) {
        EXPECT_EQ(p->ask("put mine.txt", "overwritten", 2), -1);
        EXPECT_EQ(p->ask("put theirs.txt", "new", 3), -1);
    }
    EXPECT_EQ(read_all(root + "/mine.txt"), "the owner's");
    EXPECT_FALSE(fs::exists(root + "/theirs.txt"));
    EXPECT_EQ(owner.ask("put mine.txt", "replaced by its owner", 4), 0);
    EXPECT_EQ(read_all(root + "/mine.txt"), "replaced by its owner");

    // Puts pipelined (the server holds 16 requests of a connection): the number stored.
    auto put_many = [](Peer& p, const std::string& prefix, int n) {
        int stored = 0;
        for (int base = 0; base < n; base += 8) {
            const int batch = std::min(8, n - base);
            for (int k = 0; k < batch; ++k)
                p.send("put " + prefix + std::to_string(base + k), "x", uint32_t(1000 + base + k));
            for (int k = 0; k < batch; ++k) {
                const lfs::StreamRecord* a = p.wait_answer(uint32_t(1000 + base + k));
                if (a && a->status == 0) ++stored;
            }
        }
        return stored;
    };
    // Twelve indexes claimed from one address: one cabinet's bound for all of them.
    int from_one_address = 0;
    std::vector<std::unique_ptr<Peer>> claims;
    for (int i = 0; i < 12; ++i) {
        auto p = std::make_unique<Peer>();
        ASSERT_TRUE(p->greet(110, v.port, 100 + i));
        from_one_address += put_many(*p, "c" + std::to_string(i) + "_", 8);
        claims.push_back(std::move(p));
    }
    EXPECT_EQ(from_one_address, 32);
    // Eight more cabinets fill the total (256 files with mine.txt and the 32 above).
    int total = 33;
    for (int i = 0; i < 8; ++i) {
        Peer p;
        ASSERT_TRUE(p.greet(uint8_t(120 + i), v.port, 10 + i));
        total += put_many(p, "d" + std::to_string(i) + "_", 32);
    }
    EXPECT_EQ(total, 256);
    ProgramRun r = v.stop();
    EXPECT_EQ(r.exit_code, 0) << r.log;
    EXPECT_NE(r.log.find("refused: its cabinet index is another connection's"), std::string::npos) << r.log;
    EXPECT_NE(r.log.find("refused: too many files"), std::string::npos) << r.log;

    // The next run counts what is kept: a new cabinet stores nothing more.
    ASSERT_TRUE(v.restart()) << v.p.output();
    Peer fresh;
    ASSERT_TRUE(fresh.greet(130, v.port, 40));
    EXPECT_EQ(fresh.ask("put after_restart.txt", "one more", 1), -1);
    EXPECT_FALSE(fs::exists(root + "/after_restart.txt"));
    r = v.stop();
    EXPECT_EQ(r.exit_code, 0) << r.log;
    EXPECT_NE(r.log.find("venue: 256 files (" ), std::string::npos) << r.log;
}

// Three cabinets of one machine with the venue service on (the README's set-up): cabinet 1
// serves, cabinets 2 and 3 find it by the probe at its address; nobody is refused its port.
// With `images`, the server holds an image set (as its image job keeps it from an earlier
// run) and the test waits until both satellites have copied it into their own storage
// roots (the copy is paced a minute per part, so that run is long).
static void three_cabinets(bool images) {
    Program one;
    const uint16_t port = free_port(images ? 6 : 5);
    ASSERT_NE(port, 0);
    one.write_file("qvd.conf", "VenueServiceEnable = true\nVenuePort = " + std::to_string(port) + "\n");
    const std::string srv = one.dir() + "/var/cab1/drive/y/ram/lfs_server";
    write_bytes(srv + "/" + lfs_version_marker_name(), "");
    const std::string image_a = pattern(20000, 5), image_b = "a small image";
    if (images) {
        LfsInfo img;
        img.header[0] = 5;
        img.header[4] = 1, img.header[6] = 100;   // released 2000-01-01
        img.header[7] = 30;
        uint32_t id = 0;
        for (const auto& [name, bytes] :
             {std::pair<std::string, const std::string*>{"a.png", &image_a}, {"b.png", &image_b}}) {
            write_bytes(srv + "/image/img/" + name, *bytes);
            LfsInfoEntry e;
            e.id = ++id, e.name = name, e.crc = calc_crc32(int64_t(bytes->size()), bytes->data());
            e.parts_total = e.parts_received = uint32_t((bytes->size() + 32767) / 32768);
            img.entries.push_back(e);
        }
        ASSERT_TRUE(lfs_info_write(srv + "/image/img", img));
    }
    Program two(one, "cabinet2"), three(one, "cabinet3");
    const std::map<std::string, std::string> env = {{"QVD_STORAGE_ROOT", ""}, {"QVD_TEST_UNPACED", "1"}};
    // The satellites first: they keep looking until the server listens.
    ASSERT_TRUE(two.start({"-p2"}, env));
    ASSERT_TRUE(three.start({"-p3"}, env));
    ASSERT_TRUE(one.start({"-p1"}, env));
    const std::string at = "127.0.0.11:" + std::to_string(port);
    EXPECT_TRUE(one.wait_for_log("venue: this cabinet serves the venue's files on " + at, 180000)) << one.output();
    for (Program* p : {&two, &three})
        EXPECT_TRUE(p->wait_for_log("venue: this cabinet syncs from the venue server at 127.0.0.11", 180000))
            << p->output();
    // The server's client list: both satellites (their cabinet index is the operator
    // setting's, 1 on each) beside this test's own connection.
    Peer look;
    ASSERT_TRUE(look.greet(30, port, 9));
    std::string clients;
    uint32_t id = 0;
    const auto end = Clock::now() + std::chrono::seconds(180);
    size_t ones = 0;
    while (Clock::now() < end) {
        ASSERT_EQ(look.ask("get_clients", "", ++id, &clients), 0);
        ones = 0;
        std::string list = "," + std::string(clients.c_str()) + ",";
        for (size_t k = list.find(",1,"); k != std::string::npos; k = list.find(",1,", k + 2)) ++ones;
        if (ones >= 2) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    EXPECT_GE(ones, 2u) << clients;
    if (images) {
        auto synced = [&](int k) {
            const std::string dir = one.dir() + "/var/cab" + std::to_string(k) + "/drive/y/ram/lfs_client/image/img/";
            return read_all(dir + "a.png") == image_a && read_all(dir + "b.png") == image_b;
        };
        const auto until = Clock::now() + std::chrono::seconds(900);
        while (Clock::now() < until && !(synced(2) && synced(3)))
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
        EXPECT_TRUE(synced(2)) << two.output();
        EXPECT_TRUE(synced(3)) << three.output();
    }
    for (Program* p : {&one, &two, &three}) p->signal(SIGTERM);
    const ProgramRun r1 = one.wait(60000), r2 = two.wait(60000), r3 = three.wait(60000);
    for (const ProgramRun* r : {&r1, &r2, &r3}) {
        EXPECT_EQ(r->exit_code, 0) << r->log;
        EXPECT_EQ(count_of(r->log, "cannot listen"), 0u) << r->log;
    }
    EXPECT_EQ(count_of(r1.log, "venue: this cabinet serves"), 1u) << r1.log;
    EXPECT_EQ(count_of(r2.log, "venue: this cabinet serves") + count_of(r3.log, "venue: this cabinet serves"), 0u);
}

TEST(Cabinets, ThreeCabinetsHaveOneVenueServerAndTwoSatellites) { three_cabinets(false); }

TEST(Cabinets, SoakThreeCabinetsSatellitesCopyTheServersImageSet) {
    if (!std::getenv("QVD_SOAK")) GTEST_SKIP() << "long run: set QVD_SOAK=1 (ctest -L soak)";
    three_cabinets(true);
}
