// Distributor sessions on the in-memory network against a scripted distributor: the
// library's client side (connection layer, session messages, events, commands) as the
// distributor sees it and as the application reads it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/bytes.h"
#include "gamenet/esctp.h"
#include "gamenet/qu_core.h"
#include "gamenet/qu_memnet.h"
#include "gamenet/qu_session.h"
#include "gamenet/quarlet_wrapper.h"
#include "gamenet/sbuf.h"

using bytes::get_u16be;
using bytes::get_u32be;
using bytes::put_u16be;
using bytes::put_u32be;

namespace {

// The top hex digit tells the kinds of id apart: 1 for users, 3 for distributors, 4 for lobbies, 5
// for rooms. JoinChecksIdsAndPorts relies on this when it offers the lobby's value as a
// distributor and expects QU_ERR_ID_KIND.
constexpr uint32_t kUser = 0x10000001u;
constexpr uint32_t kDist = 0x30000001u;
constexpr uint32_t kRoom = 0x50000007u;
constexpr uint32_t kLobby = 0x40000001u;
// Port 50002 is 0xC352, the same two bytes that join() passes in network order. Both must change
// together or the client calls an address where nobody listens.
const QuEndpoint kServer = qu_endpoint(10, 0, 0, 9, 50002);

// One frame as the scripted distributor received it. The fields after `padded` stay at zero for
// frames that t_data does not decode, so a type of 0 alone does not prove that a frame is game
// data.
struct Frame {
    int channel = 0;
    size_t size = 0;      // whole frame, header included
    bool padded = false;  // bit 15
    uint8_t type = 0;
    uint32_t sender = 0;
    uint32_t to = 0;
    std::vector<uint8_t> body;
};

// Builds a frame from a 4-byte channel and length prefix, a 12-byte message header and the body.
// The body is rounded up to 4 bytes, then the message to 8. A 5-byte body gives 12 + 8 = 20,
// padded to 24, so the frame has 28 bytes and its length field reads 0x8018.
std::vector<uint8_t> make_frame(int channel, uint8_t type, uint32_t sender, uint32_t to,
                                const std::vector<uint8_t>& body) {
    int32_t len = int32_t(body.size());
    int32_t msg = 12 + ((len + 3) & ~3);
    // `msg` is already a multiple of 4 here, so the distance to the next multiple of 8 is either 0
    // or 4.
    int32_t pad = msg % 8 != 0 ? 4 : 0;
    std::vector<uint8_t> f(size_t(4 + msg + pad), 0);
    f[0] = uint8_t(channel);
    put_u16be(f.data() + 2, uint16_t((msg + pad) | (pad != 0 ? 0x8000 : 0)));
    f[4] = type;
    // The header keeps the unrounded body length, which is how the reader separates the body from
    // the zero bytes behind it.
    put_u16be(f.data() + 6, uint16_t(len));
    put_u32be(f.data() + 8, sender);
    put_u32be(f.data() + 12, to);
    if (len > 0) std::memcpy(f.data() + 16, body.data(), body.size());
    return f;
}

// State of the scripted distributor. Its address doubles as the owner tag on its association and
// messages, by which the callbacks below tell its traffic from the client's.
struct Server {
    QWS_ESCTP_TCB tcb{};
    QWS_SIF_SOCKET listen{};
    QWS_SBUF_POOL* pool = nullptr;
    std::vector<uint8_t> pool_mem;
    bool up = false;
    std::vector<Frame> got;
};
// The callbacks are plain functions without a fixture pointer, so they reach the running test's
// server through this global. SetUp points it at the fixture's member and TearDown clears it.
Server* g_srv = nullptr;
// The handlers that were installed before the test's own. Both ends run in one process and share
// one set of callbacks, so events for the client are handed on to these.
EsctpUp g_up;
EsctpData g_data;
EsctpLost g_lost;
EsctpClosed g_closed;

// A null owner marks an incoming connection that nobody has claimed yet, and the server takes it.
// There is a single TCB, so the script serves one client connection at a time.
void t_up(void* owner, QWS_ESCTP_ADDR* rec) {
    if (owner == nullptr) {
        QWS_ESCTP_TCB* t = quEsctpCreate(g_srv, &g_srv->tcb, 16, 16, rec->peer, rec->local, g_srv->pool);
        // Even streams get flag 1 and odd ones 0. reply() sets a message's reliability by the same
        // even/odd rule, so the two have to stay in step.
        for (int ch : {0, 1, 2, 4, 6, 7, 8, 12, 16, 17}) quEsctpAddStream(t, ch, ch % 2 == 0 ? 1u : 0u);
        // Tells the connection layer which association now owns the connection; `up` then lets
        // run() flush it and TearDown destroy it.
        rec->assoc = t;
        g_srv->up = true;
        return;
    }
    if (owner != g_srv) g_up(owner, rec);
}

// Client messages are passed on untouched, since the library's handler takes care of them. The
// server's own are copied into a flat buffer, released, and only then decoded from the copy.
void t_data(int stream, QWS_SBUF* m) {
    if (m->owner != g_srv) {
        g_data(stream, m);
        return;
    }
    std::vector<uint8_t> b(size_t(sbufMessageLength(m)));
    sbufMessageRead(m, b.data(), int32_t(b.size()));
    quEsctpRelease(&g_srv->tcb, m);
    Frame f;
    f.channel = b[0];
    f.size = b.size();
    // The length field is big-endian, so its bit 15 is the top bit of byte 2.
    f.padded = (b[2] & 0x80) != 0;
    // Channels 4 and 12 are recorded with their channel, size and padding bit only; their bytes
    // are not read as a session message.
    if (b.size() >= 16 && f.channel != 4 && f.channel != 12) {
        f.type = b[4];
        f.sender = get_u32be(b.data() + 8);
        f.to = get_u32be(b.data() + 12);
        // Takes the body by the length in the header, so rounding and padding bytes are left out
        // of `body`.
        f.body.assign(b.begin() + 16, b.begin() + 16 + get_u16be(b.data() + 6));
    }
    g_srv->got.push_back(f);
}

// Loss and closing on the server's side are ignored. The tests observe these only through the
// client's session.
void t_lost(void* owner, int code) {
    if (owner != g_srv) g_lost(owner, code);
}
void t_closed(void* owner, int how) {
    if (owner != g_srv) g_closed(owner, how);
}

// Network filter that lets no packet through in either direction, which to the client looks like a
// distributor gone silent.
bool drop_all(void*, const QuEndpoint&, const QuEndpoint&, const uint8_t*, size_t) { return false; }

// Packs four bytes in memory order, whatever the host's byte order. On a little-endian host
// net_word(10, 0, 0, 1) is the number 0x0100000A, while its bytes still read 10, 0, 0, 1.
uint32_t net_word(uint8_t a, uint8_t b, uint8_t c, uint8_t d) {
    uint8_t x[4] = {a, b, c, d};
    uint32_t v;
    std::memcpy(&v, x, 4);
    return v;
}

// Reads a word in the host's order, as the library writes its records for the application. memcpy
// is used because the source may be unaligned. Frame bodies are big-endian and need get_u32be
// instead.
uint32_t host_word(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// Runs the library's client and the scripted distributor in one thread on a simulated network.
// Nothing moves by itself: a test queues a request or a reply, then calls run() or run_until() to
// let packets and time pass.
class Session : public ::testing::Test {
protected:
    MemNet net{11};
    std::vector<uint8_t> lib;
    std::vector<uint8_t> work;
    uint8_t usr_mem[32] = {};
    Server srv;
    QWS_CONTEXT* h = nullptr;

    void SetUp() override {
        net.install();
        // Room for the 1024 buffers and 262144 bytes requested from quInit on the next line, plus
        // 4096 spare. Raising either count there means raising it here.
        lib.resize(size_t(1024) * QU_BUFFER_BYTES + 262144 + 4096);
        ASSERT_EQ(quInit(lib.data(), int32_t(lib.size()), 1024, 262144), 0);
        QWS_CALLBACK entries[2] = {{nullptr, nullptr, 16}, {nullptr, nullptr, 17}};
        ASSERT_EQ(quSetUsrCallback(usr_mem, 2, entries), 0);
        g_srv = &srv;
        // The old handlers have to be fetched before the new ones are set. In the other order g_up
        // would be t_up itself, and forwarding would recurse without end.
        quEsctpGetCallbacks(&g_up, &g_data, &g_lost, &g_closed);
        quEsctpSetCallbacks(t_up, t_data, t_lost, t_closed);
        srv.pool_mem.resize(sbufPoolBytes(512, 262144, 2));
        srv.pool = sbufPoolCreate(srv.pool_mem.data(), 512, 262144, 2);
        int err = 0;
        ASSERT_NE(quSifOpenUdp(nullptr, &srv.listen, QuEndpoint{}, kServer, &err), nullptr);
        // quSessionWorkBytes takes 4220 before 340, while quSetWorkInfo in join() takes 340 before
        // 4220. The values must match, as this size is computed for exactly that layout.
        work.resize(size_t(quSessionWorkBytes(2, 4220, 340)));
    }

    // Takes things down in reverse order of use: association, socket, then the pool their messages
    // came from, then the library and the network. The checks on `up` and `listen.state` matter
    // because googletest calls TearDown even after a failed assertion in SetUp, and some tests
    // never connect.
    void TearDown() override {
        if (srv.up) quEsctpDestroy(&srv.tcb);
        if (srv.listen.state == QU_SIF_OPEN) quSifCloseUdp(&srv.listen);
        sbufPoolRelease(srv.pool);
        quExit();
        // The error code outlives the session, so it is cleared to keep it from showing up in the
        // next test.
        quErrClear();
        net.uninstall();
        // Cleared last, because the callbacks compare owners with g_srv for as long as the library
        // can still call them.
        g_srv = nullptr;
    }

    // One pass stands for a millisecond, 1000 units of the network's clock. The server is flushed
    // after the client's polls, so its answers to what just arrived can leave in the same pass.
    void run(int ms) {
        for (int i = 0; i < ms; ++i) {
            quPollRecv();
            quPollSend();
            if (srv.up) quEsctpFlush(&srv.tcb);
            net.advance(1000);
        }
    }

    // Tests the condition before each simulated millisecond, so it stops as early as it can and
    // costs no time if already met. Limits such as 40000 are simulated time, not waiting time.
    template <class F>
    bool run_until(F done, int max_ms) {
        for (int i = 0; i < max_ms; ++i) {
            if (done()) return true;
            run(1);
        }
        // One more check, so that a condition met during the very last step still counts.
        return done();
    }

    // Queues a message from the distributor; it reaches the client only once run() is called. The
    // frame is copied into a message from the server's own pool. `to` matters for game data, which
    // is addressed to a room rather than to the user.
    void reply(int channel, uint8_t type, uint32_t sender, const std::vector<uint8_t>& body, uint32_t to = kUser) {
        std::vector<uint8_t> f = make_frame(channel, type, sender, to, body);
        QWS_SBUF* m = sbufAllocMessageFrom(srv.pool, int32_t(f.size()), false);
        ASSERT_NE(m, nullptr);
        sbufMessageWrite(m, f.data(), int32_t(f.size()));
        m->stream = uint8_t(channel);
        m->reliability = channel % 2 == 0 ? 1u : 0u;
        quEsctpSend(m, &srv.tcb);
    }

    // Searches from the newest frame backwards. The pointer goes into `srv.got`, so it is good
    // only until the next frame arrives and may move the vector; use it before calling run()
    // again.
    const Frame* last_of(uint8_t type) {
        for (auto it = srv.got.rbegin(); it != srv.got.rend(); ++it) {
            if (it->type == type && it->channel != 4) return &*it;
        }
        return nullptr;
    }

    QuSessionView view() {
        QuSessionView v;
        quSessionView(h, &v);
        return v;
    }

    // Join, answered with `status`; returns the join command id.
    uint16_t join(uint8_t status) {
        // Fills the session info, starts the join, waits until the request (type 3) has reached
        // the server, and queues the answer. It returns before the client has seen that answer, so
        // callers go on with run_until on the state. The checks are EXPECTs because ASSERT cannot
        // be used in a function that returns a value.
        QWS_SESSION_INFO info{};
        EXPECT_EQ(quSetWorkInfo(work.data(), int32_t(work.size()), 340, 4220, &info), 0);
        info.transport = 1;
        quSetUserInfo(net_word(10, 0, 0, 1), kUser, 0x201F0000u, &info);
        // The port is wanted as two network-order bytes in the low half of the word: 0xC3, 0x52
        // become 0x52C3 on a little-endian host.
        quSetDistributorInfo(net_word(10, 0, 0, 9), net_word(0xC3, 0x52, 0, 0) & 0xFFFF, kDist, &info);
        uint16_t cmd = 0;
        EXPECT_EQ(quJoinToDistributor(&info, &h, &cmd), 0);
        EXPECT_TRUE(run_until([&] { return last_of(3) != nullptr; }, 5000));
        // A reply starts with the command id in big-endian, which ties it to its request, then the
        // status. Its type is the request's plus 128: 3 is answered by 131, 4 by 132, 17 by 145,
        // 31 by 159.
        std::vector<uint8_t> body = {uint8_t(cmd >> 8), uint8_t(cmd), status, 0};
        reply(0, 131, kDist, body);
        return cmd;
    }

    // Reads the oldest command reply: its kind, and the record into `rec`.
    int read_cmd(std::vector<uint8_t>* rec) {
        QWS_INFO info;
        // With no reply ready the result is 0 and `rec` keeps its old content, so callers compare
        // the kind before looking at the record.
        if (quGetCmdInfo(h, &info) != 0) return 0;
        rec->assign(size_t(info.length), 0);
        EXPECT_EQ(quRecvCmdRsp(h, info.length, rec->data()), info.length);
        return info.kind;
    }

    // Brings the session from nothing into a room that it created. Each reply is read off the
    // queue on the way, so a test continues with no command outstanding.
    void in_room() {
        uint16_t j = join(0);
        ASSERT_TRUE(run_until([&] { return view().state == QU_ST_DS_JOINED; }, 3000));
        std::vector<uint8_t> rec;
        ASSERT_EQ(read_cmd(&rec), QU_KIND_JOIN);
        // Every command record begins with the status as a host word, followed by the command id
        // in bytes 4 and 5, low byte first.
        EXPECT_EQ(host_word(rec.data()), 0u);
        EXPECT_EQ(rec[4] | rec[5] << 8, j);
        QWS_ROOM_REC room;
        room.lobby_key = 0x80000000u;
        room.room_key = 0xA0000000u;
        QWS_ROOM_OPT opt;
        opt.value[0] = 10000;
        opt.value[1] = 28;
        opt.room_kind = 3;
        const char* text = "-rm 1 -cl 2 -ver00000001";
        opt.text = text;
        opt.text_len = int32_t(std::strlen(text));
        uint16_t cmd = 0;
        ASSERT_EQ(quCreateJoinRoom(h, &room, &opt, &cmd), 0);
        ASSERT_TRUE(run_until([&] { return last_of(17) != nullptr; }, 3000));
        const Frame* f = last_of(17);
        EXPECT_EQ(f->body.size(), 28u + 24u);  // the text rounded up to 4
        EXPECT_EQ(f->body[18], 3);
        EXPECT_EQ(get_u32be(f->body.data() + 24), 0xA0000000u);
        // The reply carries id, status 0, the value 4, the lobby 0x40000001 and the user
        // 0x10000002, but not the room. The client has to take the room id from the sender field,
        // which is why kRoom is passed as sender below.
        std::vector<uint8_t> body = {uint8_t(cmd >> 8), uint8_t(cmd), 0, 4, 0x40, 0, 0, 1, 0x10, 0, 0, 2};
        reply(0, 145, kRoom, body);
        ASSERT_TRUE(run_until([&] { return view().state == QU_ST_DS_ROOM; }, 3000));
        ASSERT_EQ(read_cmd(&rec), QU_KIND_ROOM);
        // An 8-byte head followed by three words: lobby, room and user.
        ASSERT_EQ(rec.size(), 20u);
        EXPECT_EQ(rec[6], 4);
        EXPECT_EQ(host_word(rec.data() + 8), kLobby);
        EXPECT_EQ(host_word(rec.data() + 12), kRoom);
        EXPECT_EQ(host_word(rec.data() + 16), 0x10000002u);
    }
};

TEST_F(Session, JoinRoomGameDataEventAndLeave) {
    in_room();
    const Frame* joinf = last_of(3);
    ASSERT_NE(joinf, nullptr);
    // The join body has 12 bytes, so the message is 12 + 12 = 24, already a multiple of 8; with
    // the 4-byte prefix that makes 28.
    EXPECT_EQ(joinf->size, 28u);  // 24-byte message: no padding
    EXPECT_FALSE(joinf->padded);
    EXPECT_EQ(joinf->body[4], 10);  // player word, the cabinet's own byte order
    EXPECT_EQ(joinf->body[7], 1);
    EXPECT_EQ(get_u32be(joinf->body.data() + 8), 0x201F0000u);
    EXPECT_NE(view().attribute & (1u << 30), 0u);

    // Sending: delivery flags by mode, forced to mode 0 towards a user, size limits.
    uint8_t one = 0x5A;
    // The destination decides what becomes of the mode: to the room, mode 1 shows up as flag
    // 0x8000, while to a user, mode 2 goes out as 0x0000.
    ASSERT_EQ(quPutGameData(h, kRoom, 17, &one, 1, 1), 0);
    ASSERT_EQ(quPutGameData(h, 0x10000002u, 16, &one, 1, 2), 0);
    std::vector<uint8_t> big(QU_GAME_DATA_UNREL_MAX + 1, 1);
    EXPECT_EQ(quPutGameData(h, kRoom, 17, big.data(), int32_t(big.size()), 1), -1);
    EXPECT_EQ(quErrGet(), QU_ERR_RANGE);
    EXPECT_EQ(quPutGameData(h, kRoom, 17, big.data(), QU_GAME_DATA_UNREL_MAX, 1), 0);
    std::vector<const Frame*> data;
    auto data_frames = [&] {
        // Collected afresh on every call, since the pointers go stale when `srv.got` grows.
        // Channel 4 is skipped because its undecoded frames also have type 0.
        data.clear();
        for (auto& f : srv.got) {
            if (f.type == 0 && f.channel != 4) data.push_back(&f);
        }
        return data.size() >= 3;
    };
    ASSERT_TRUE(run_until(data_frames, 3000));
    // Exactly three: the item that was one byte too long must not have left a frame behind.
    ASSERT_EQ(data.size(), 3u);
    // One byte of data behind a 4-byte item head makes a 5-byte body, rounded to 8; 12 + 8 = 20 is
    // padded to 24, plus the prefix 28.
    EXPECT_EQ(data[0]->size, 28u);  // 20-byte message padded to 24
    EXPECT_TRUE(data[0]->padded);
    EXPECT_EQ(get_u16be(data[0]->body.data() + 2), 0x8000);
    EXPECT_EQ(get_u16be(data[1]->body.data() + 2), 0x0000);

    // Receiving: ours is queued, data for a room we are not in never is; reads in parts.
    std::vector<uint8_t> ten = {0, 0, 0x80, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    // The foreign room's item goes first on the same channel, so it would be queued ahead of ours
    // if it were accepted. Both have the same content, so it is the empty queue after ten bytes
    // are read that proves it was dropped.
    reply(16, 128, 0x10000002u, ten, 0x50000099u);
    reply(16, 128, 0x10000002u, ten, kRoom);
    QWS_INFO info;
    ASSERT_TRUE(run_until([&] { return quGetGameDataInfo(h, 16, &info) == 0; }, 3000));
    run(50);
    EXPECT_EQ(info.kind, QU_KIND_GAME_DATA);
    EXPECT_EQ(info.length, 10);
    EXPECT_EQ(info.sender, 0x10000002u);
    uint8_t buf[16] = {};
    // A short read leaves the rest of the item in place: 6 of the 10 bytes now, then 4 although 16
    // are asked for, and after that the queue reports 1, nothing there.
    EXPECT_EQ(quRecvGameData(h, 16, 6, buf), 6);
    EXPECT_EQ(buf[5], 6);
    EXPECT_EQ(quRecvGameData(h, 16, 16, buf), 4);
    EXPECT_EQ(buf[0], 7);
    EXPECT_EQ(quGetGameDataInfo(h, 16, &info), 1);

    // The own room deleted: back in the lobby, creator bit cleared; a foreign one: nothing.
    reply(2, 193, kDist, {0x50, 0, 0, 0x99});
    reply(2, 193, kDist, {0x50, 0, 0, 0x07});
    ASSERT_TRUE(run_until([&] { return view().state == QU_ST_DS_LOBBY; }, 3000));
    EXPECT_EQ(view().attribute & (1u << 30), 0u);
    ASSERT_EQ(quGetEvtInfo(h, &info), 0);
    EXPECT_EQ(info.kind, 40);
    EXPECT_EQ(quRecvEvent(h, 16, buf), 4);
    EXPECT_EQ(host_word(buf), 0x50000099u);

    // Leave: the reply closes the connection; reading it ends the session.
    quRecvEvent(h, 16, buf);
    uint16_t cmd = 0;
    ASSERT_EQ(quLeaveFromDistributor(h, &cmd), 0);
    ASSERT_TRUE(run_until([&] { return last_of(4) != nullptr; }, 3000));
    reply(0, 132, kDist, {uint8_t(cmd >> 8), uint8_t(cmd), 0, 0});
    std::vector<uint8_t> rec;
    // The leave reply becomes readable only after the connection has closed, hence the long limit.
    // read_cmd then consumes it and the handle is invalid from there on, which the two checks
    // below show.
    ASSERT_TRUE(run_until([&] { return quGetCmdInfo(h, &info) == 0; }, 10000));
    EXPECT_EQ(read_cmd(&rec), QU_KIND_LEAVE);
    EXPECT_EQ(quGetEvtInfo(h, &info), -1);
    EXPECT_EQ(quErrGet(), QU_ERR_HANDLE);
}

TEST_F(Session, RefusedJoinIsReadableOnceTheConnectionHasClosed) {
    join(3);
    ASSERT_TRUE(run_until([&] { return view().state == QU_ST_DS_REFUSED; }, 3000));
    QWS_INFO info;
    // The refusal is already visible in the state, but its record is held back while the
    // connection is still closing.
    EXPECT_EQ(quGetCmdInfo(h, &info), 1);
    ASSERT_TRUE(run_until([&] { return quGetCmdInfo(h, &info) == 0; }, 10000));
    std::vector<uint8_t> rec;
    EXPECT_EQ(read_cmd(&rec), QU_KIND_JOIN);
    EXPECT_EQ(host_word(rec.data()), 3u);
    EXPECT_EQ(view().local_port, 0);
    // Closing does not free the context at once. It leaves a disconnect event with
    // QU_ERR_CLOSED_BY_APP, and reading that event is what makes the handle invalid.
    ASSERT_EQ(quCloseSession(h), 0);
    ASSERT_EQ(quGetEvtInfo(h, &info), 0);
    EXPECT_EQ(info.kind, QU_KIND_DISCONNECT);
    uint8_t buf[8];
    EXPECT_EQ(quRecvEvent(h, 8, buf), 4);
    EXPECT_EQ(int32_t(host_word(buf)), QU_ERR_CLOSED_BY_APP);
    EXPECT_FALSE(quContextValid(h));
}

TEST_F(Session, CommandRepliesAreReadInIssueOrder) {
    join(0);
    ASSERT_TRUE(run_until([&] { return view().state == QU_ST_DS_JOINED; }, 3000));
    std::vector<uint8_t> rec;
    ASSERT_EQ(read_cmd(&rec), QU_KIND_JOIN);
    uint16_t ids[8] = {};
    std::vector<uint8_t> data(255, 0x11);
    // Eight unanswered commands are the limit. The first carries 255 bytes, the largest size
    // accepted, and the others 4.
    for (int i = 0; i < 8; ++i) ASSERT_EQ(quSendAppCmd(h, data.data(), i == 0 ? 255 : 4, &ids[i]), 0);
    uint16_t ninth = 0;
    EXPECT_EQ(quSendAppCmd(h, data.data(), 4, &ninth), -1);
    EXPECT_EQ(quErrGet(), QU_ERR_CMD_FULL);
    // The table is still full here, yet the error is QU_ERR_RANGE: the size is checked before a
    // free slot is looked for.
    EXPECT_EQ(quSendAppCmd(h, data.data(), 256, &ninth), -1);
    EXPECT_EQ(quErrGet(), QU_ERR_RANGE);
    ASSERT_TRUE(run_until([&] { return last_of(31) != nullptr; }, 3000));
    const Frame* first = nullptr;
    // last_of would return one of the later 4-byte commands, so the large one is searched for from
    // the front.
    for (auto& f : srv.got) {
        if (f.type == 31 && first == nullptr) first = &f;
    }
    // 16 bytes of command head and 255 of data; this is the length from the header, without
    // rounding.
    EXPECT_EQ(first->body.size(), 271u);
    // The destination mixes bits 22 to 27 of the user id into 0xB0000000. For kUser these are all
    // zero, so it is plain 0xB0000000, the sender used in the replies below.
    EXPECT_EQ(first->to, 0xB0000000u | (kUser & 0x0FC00000u));

    reply(0, 159, 0xB0000000u, {uint8_t(ids[1] >> 8), uint8_t(ids[1]), 0, 0, 'b'});
    run(200);
    QWS_INFO info;
    EXPECT_EQ(quGetCmdInfo(h, &info), 1);  // the second waits behind the first
    reply(0, 159, 0xB0000000u, {uint8_t(ids[0] >> 8), uint8_t(ids[0]), 0, 0, 'a', 'a'});
    ASSERT_TRUE(run_until([&] { return quGetCmdInfo(h, &info) == 0; }, 3000));
    EXPECT_EQ(info.kind, QU_KIND_APP);
    EXPECT_EQ(info.length, 8 + 2);  // record head and the reply data
    EXPECT_EQ(read_cmd(&rec), QU_KIND_APP);
    EXPECT_EQ(rec[4] | rec[5] << 8, ids[0]);
    EXPECT_EQ(rec[8], 'a');
    // The early reply was kept rather than lost: once the first is read, it is available without
    // another run().
    EXPECT_EQ(read_cmd(&rec), QU_KIND_APP);
    EXPECT_EQ(rec[4] | rec[5] << 8, ids[1]);
}

TEST_F(Session, AttributeEventsAreCheckedAndSized) {
    join(0);
    ASSERT_TRUE(run_until([&] { return view().state == QU_ST_DS_JOINED; }, 3000));
    // `decoded` is the record's size: a 4-byte word, then length and tag in another 4, then the
    // value area. Tag 48 accepts up to 64 bytes, giving 72; tags 32 and 16 yield 12, the latter
    // even with an empty value. Tag 77 is dropped.
    struct Case {
        int tag;
        int len;
        int32_t decoded;  // -1: dropped
    } cases[] = {{48, 65, -1}, {48, 64, 4 + 4 + 64}, {32, 2, 4 + 8}, {77, 1, -1}, {16, 0, 4 + 8}};
    for (const Case& c : cases) {
        std::vector<uint8_t> body = {7, 0, 0, 0, uint8_t(c.tag), uint8_t(c.len)};
        for (int i = 0; i < c.len; ++i) body.push_back(uint8_t(i + 1));
        reply(2, 198, kDist, body);
        // A dropped event leaves nothing to wait for, so a fixed time is run for all cases.
        // Accepted events are read out each time, so the next case starts with an empty queue.
        run(100);
        QWS_INFO info;
        int r = quGetEvtInfo(h, &info);
        if (c.decoded < 0) {
            EXPECT_EQ(r, 1) << c.tag << "/" << c.len;
            continue;
        }
        ASSERT_EQ(r, 0) << c.tag << "/" << c.len;
        EXPECT_EQ(info.kind, 49);
        EXPECT_EQ(info.length, c.decoded);
        std::vector<uint8_t> out(size_t(info.length), 0xEE);
        EXPECT_EQ(quRecvEvent(h, info.length, out.data()), c.decoded);
        EXPECT_EQ(out[0], 7);
        // The order is swapped against the message, where the tag comes before the length.
        EXPECT_EQ(out[4], c.len);
        EXPECT_EQ(out[5], c.tag);
        if (c.tag == 32) {
            // The value bytes 1, 2 are big-endian 0x0102 in the message and come out low byte
            // first.
            EXPECT_EQ(out[8] | out[9] << 8, 0x0102);  // host order
        }
    }
}

TEST_F(Session, SilentDistributorEndsTheSession) {
    join(0);
    ASSERT_TRUE(run_until([&] { return view().state == QU_ST_DS_JOINED; }, 3000));
    net.filter = drop_all;
    QWS_INFO info{};
    // Forty simulated seconds for the connection layer to give up on its peer; the test fixes only
    // that it happens within that time.
    ASSERT_TRUE(run_until([&] { return quGetEvtInfo(h, &info) == 0; }, 40000));
    EXPECT_EQ(info.kind, QU_KIND_DISCONNECT);
    uint8_t buf[4];
    ASSERT_EQ(quRecvEvent(h, 4, buf), 4);
    EXPECT_EQ(int32_t(host_word(buf)), -197);
    EXPECT_FALSE(quContextValid(h));
    net.filter = nullptr;
}

TEST_F(Session, JoinChecksIdsAndPorts) {
    QWS_SESSION_INFO info{};
    quSetWorkInfo(work.data(), int32_t(work.size()), 340, 4220, &info);
    info.transport = 1;
    quSetDistributorInfo(net_word(10, 0, 0, 9), 0x52C3, kDist, &info);
    uint16_t cmd = 0;
    struct Case {
        uint32_t user;
        // The first user id has the same top digit as kUser and is refused all the same, so a
        // matching kind digit is not enough.
        uint32_t dist;
    } bad[] = {{0x10010000u, kDist}, {0x20000001u, kDist}, {kUser, 0x40000001u}};
    for (const Case& c : bad) {
        quSetUserInfo(net_word(10, 0, 0, 1), c.user, 0, &info);
        info.distributor_id = c.dist;
        EXPECT_EQ(quJoinToDistributor(&info, &h, &cmd), -1);
        EXPECT_EQ(quErrGet(), QU_ERR_ID_KIND);
    }
    quSetUserInfo(net_word(10, 0, 0, 1), kUser, 0, &info);
    info.distributor_id = kDist;
    // With every port marked as taken the join must fail without keeping a context. The marks are
    // removed again below because join(0) needs a port.
    quPortMarkAll(true);
    EXPECT_EQ(quJoinToDistributor(&info, &h, &cmd), -1);
    EXPECT_EQ(quErrGet(), QU_ERR_PORTS);
    EXPECT_FALSE(quAnyContextInUse());
    quPortMarkAll(false);

    // One session at a time: matching waits until the distributor session has ended.
    join(0);
    std::vector<uint8_t> mwork(size_t(quSessionWorkBytes(2, 1024, 4)));
    QWS_SESSION_INFO minfo{};
    quSetWorkInfo(mwork.data(), int32_t(mwork.size()), 4, 1024, &minfo);
    minfo.player_word = net_word(10, 0, 0, 1);
    minfo.server_addr = net_word(10, 0, 0, 9);
    // A 49-byte request is refused for its size even though no context is free; with 48 bytes the
    // size passes and the occupied context becomes the reason.
    uint8_t req[49] = {};
    QWS_CONTEXT* mh = nullptr;
    EXPECT_EQ(quMcMatching(&minfo, req, 49, &mh), -1);
    EXPECT_EQ(quErrGet(), QU_ERR_RANGE);
    EXPECT_EQ(quMcMatching(&minfo, req, 48, &mh), -1);
    EXPECT_EQ(quErrGet(), QU_ERR_NO_CONTEXT);
}

TEST(Wrapper, ExceptionTextsAndOversizeSends) {
    // The constructor with a number puts the error code into the text and uses a fixed file name;
    // the one with a string takes the file from the caller and shows no code.
    EXPECT_STREQ(qulib::QuException("quInit failed", 7, 12).what(),
                 "QuException: quInit failed(errcode=7)@.\\src\\quarlet_wrapper:12");
    EXPECT_STREQ(qulib::QuException("lobby deleted.", "w.cpp", 3).what(), "QuException: lobby deleted.@w.cpp:3");
    // No session is joined and the library is not started, so the size has to be checked before
    // either is touched for this exact message to appear.
    quw::QuarletWrapper w;
    std::vector<uint8_t> big(quw::kRecvBufferBytes + 1, 0);
    try {
        w.put_game_data(kRoom, 16, big.data(), int(big.size()));
        FAIL() << "an item no peer could receive was sent";
    } catch (const qulib::QuException& e) {
        EXPECT_EQ(e.message(), "send data too large.");
    }
    // channel_of translates the wrapper's channel numbers to the library's: 7 becomes 17, and a
    // number without a counterpart, such as 4, throws.
    EXPECT_THROW(w.channel_of(4), qulib::QuException);
    EXPECT_EQ(w.channel_of(7), 17);
}

}  // namespace

#include <cstdlib>

#include "base/config.h"
#include "card/opsetting.h"
#include "core/launch.h"
#include "gamenet/gn_endpoints.h"
#include "gamenet/network_task.h"

namespace {

TEST(Endpoints, CabinetAddressSessionModeAndPorts) {
    NetLaunchDefaults saved = net_launch_defaults;
    net_launch_defaults.server_mode = 1;
    net_launch_defaults.net_param = 3;
    setenv("QVD_GN_MATCH_PORT", "40123", 1);
    setenv("QVD_GN_PING_PORT", "70000", 1);  // out of range: the default stays
    GnEndpoints e = gn_endpoints();
    EXPECT_EQ(e.server_mode, 1);
    EXPECT_EQ(e.local_addr[0], 127);
    // The last part of the local address is the cabinet number plus 10: 3 gives 13, and 83 in the
    // next test gives 127.0.0.93.
    EXPECT_EQ(e.local_addr[3], 13);
    EXPECT_EQ(e.matching_port, 40123);
    EXPECT_EQ(e.ping_port, 50101);
    unsetenv("QVD_GN_MATCH_PORT");
    unsetenv("QVD_GN_PING_PORT");
    net_launch_defaults = saved;
}

// A test cabinet against the stand-ins: the session's answers are the endpoints given
// until the reset, and a buffer with no room gets nothing.
TEST(Endpoints, ATestCabinetAnswersItsEndpointsUntilReset) {
    // A copy, not a reference: the next line changes the global settings, and the copy restores
    // them at the end.
    const OperatorSetting saved = operator_settings();
    // Set to 2 so that the 0 read below can only come from the endpoints in use, and the 2 after
    // the reset only from the settings.
    operator_settings().startup_mode = 2;
    gn_endpoints_use(gn_endpoints_of(1, 83, 40001, 40101));
    EXPECT_EQ(gn_session_mode(), 1);
    EXPECT_EQ(gn_startup_mode(), 0) << "a client";
    EXPECT_EQ(gn_cabinet_id(), 83);
    EXPECT_TRUE(gn_service_ready());
    char text[16] = "x";
    ASSERT_TRUE(gn_local_address(text, int(sizeof text)));
    EXPECT_STREQ(text, "127.0.0.93");
    char address[32] = "x";
    int mport = 0, pport = 0;
    ASSERT_TRUE(gn_matching_server_info(address, int(sizeof address), &mport, &pport));
    EXPECT_STREQ(address, "127.0.0.1");
    EXPECT_EQ(mport, 40001);
    EXPECT_EQ(pport, 40101);
    std::string shown;
    ASSERT_TRUE(net_matching_address(&shown)) << "the test menu's network test probes it";
    EXPECT_EQ(shown, "127.0.0.1:40001");
    EXPECT_FALSE(gn_local_address(text, 0));
    EXPECT_FALSE(gn_matching_server_info(address, 0, &mport, &pport));
    gn_endpoints_reset();
    EXPECT_EQ(gn_startup_mode(), 2) << "the operator settings' again";
    operator_settings() = saved;
}

// The running program's answers: while no setting names a matching server they are the
// operator settings', the board's and the network service's; qvd.conf's key, then the
// environment (which wins) point them at the stand-ins, emulation unless the command line
// chose a mode; malformed values keep the defaults.
TEST(Endpoints, SettingsPointTheSessionAtTheStandIns) {
    NetLaunchDefaults saved = net_launch_defaults;
    const OperatorSetting saved_settings = operator_settings();
    gn_endpoints_reset();
    // -1 and 0 stand for no choice on the command line, so mode and cabinet number come from
    // elsewhere: the cabinet number is the satellite_id 7 until net_param is set to 2.
    net_launch_defaults.server_mode = -1;
    net_launch_defaults.net_param = 0;
    operator_settings().satellite_id = 7;
    char address[32] = "x";
    int mport = 0, pport = 0;
    EXPECT_FALSE(gn_endpoints_configured());
    EXPECT_FALSE(gn_matching_server_info(address, int(sizeof address), &mport, &pport));
    EXPECT_FALSE(net_matching_address(nullptr)) << "no title server either";
    EXPECT_FALSE(gn_service_ready()) << "not authenticated";
    EXPECT_EQ(gn_session_mode(), -1) << "from the start-up mode";
    EXPECT_EQ(gn_cabinet_id(), 7) << "the operator settings'";
    net_launch_defaults.net_param = 2;
    EXPECT_EQ(gn_cabinet_id(), 2) << "-p2";

    struct Case {
        const char* conf;       // qvd.conf text
        const char* env_addr;   // QVD_GN_MATCH_ADDRESS
        const char* env_ping;   // QVD_GN_PING_PORT
        const char* address;
        int match, ping;
    };
    const Case cases[] = {
        {"MatchingServer = \"127.0.0.1:40200\"\nPingPort = 40300\n", nullptr, nullptr, "127.0.0.1", 40200, 40300},
        {"MatchingServer = \"127.0.0.1:40200\"\n", "127.0.0.5:41000", "41001", "127.0.0.5", 41000, 41001},
        {"", "127.0.0.9", nullptr, "127.0.0.9", 50001, 50101},
        {"", "300.0.0.1:5", "0", "127.0.0.1", 50001, 50101},   // both malformed: defaults
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.conf);
        // Every case starts from a new store. That also makes the kept answer be read again, so
        // the variables set below count without an explicit reset, even for the cases with no text
        // to parse.
        config_store_reset(config_holder());
        if (*c.conf) {
            ASSERT_TRUE(config_parse_text(c.conf, *config_holder(), std::strlen(c.conf)));
        }
        if (c.env_addr) setenv("QVD_GN_MATCH_ADDRESS", c.env_addr, 1);
        if (c.env_ping) setenv("QVD_GN_PING_PORT", c.env_ping, 1);
        EXPECT_TRUE(gn_endpoints_configured());
        ASSERT_TRUE(gn_matching_server_info(address, int(sizeof address), &mport, &pport));
        EXPECT_STREQ(address, c.address);
        EXPECT_EQ(mport, c.match);
        EXPECT_EQ(pport, c.ping);
        EXPECT_TRUE(gn_service_ready());
        EXPECT_EQ(gn_session_mode(), 1) << "emulation: the stand-ins host no game server";
        // Removed within the loop so that the next case does not inherit them.
        unsetenv("QVD_GN_MATCH_ADDRESS");
        unsetenv("QVD_GN_PING_PORT");
    }
    // No reset is needed here: the command line's mode takes effect on the next question.
    net_launch_defaults.server_mode = 2;
    EXPECT_EQ(gn_session_mode(), 2) << "the command line's mode";
    config_store_destroy(config_holder());
    net_launch_defaults = saved;
    operator_settings() = saved_settings;
}

// The answer is kept between questions: a new or re-parsed store and a reset read the
// settings again, whichever way they change it.
TEST(Endpoints, TheKeptAnswerFollowsTheStoreAndTheReset) {
    gn_endpoints_reset();
    config_store_reset(config_holder());
    EXPECT_FALSE(gn_endpoints_configured());
    // A ping port alone, without any server address, is enough to count as configured.
    const char conf[] = "PingPort = 40300\n";
    ASSERT_TRUE(config_parse_text(conf, *config_holder(), std::strlen(conf)));
    EXPECT_TRUE(gn_endpoints_configured()) << "the same store parsed again";
    config_store_reset(config_holder());
    EXPECT_FALSE(gn_endpoints_configured()) << "a new empty store";
    setenv("QVD_GN_MATCH_ADDRESS", "127.0.0.7", 1);
    // Without this call nothing would tell the kept answer that the environment has changed, as
    // the store is the same as before.
    gn_endpoints_reset();
    EXPECT_TRUE(gn_endpoints_configured()) << "the environment read at the reset";
    config_store_destroy(config_holder());
    EXPECT_TRUE(gn_endpoints_configured()) << "the environment read again without a store";
    unsetenv("QVD_GN_MATCH_ADDRESS");
    // Leaves neither the variable nor an answer based on it for the tests that follow.
    gn_endpoints_reset();
    EXPECT_FALSE(gn_endpoints_configured());
}

}  // namespace
