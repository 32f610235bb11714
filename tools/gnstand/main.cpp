// gnstand: local stand-ins of the game network's servers, for development and tests,
// and a small cabinet client that drives them through the game-network wrapper.
//
//   gnstand [--addr A] [--match-port N] [--ping-port N] [--dist-port N]
//           [--group N] [--room-size N] [--idle-ms N] [--mode all|match|ping|dist]
//           [--echo-room 1] [--outside-gs 1] [--lobby-attr N] [--first-user N]
//           [--dist-via ADDR=PORT]...
//   gnstand --client K --server A --match-port N [--messages N] [--vanish] [--timeout-ms N]
//
// Server modes (default all three, on 127.0.0.1): the matching server over TCP (port
// 50001) assigns user ids and, once --group cabinets have asked, sends each the same
// distributor; the ping responder over UDP (port 50101) answers probes; the
// distributor over the reliable-datagram association on UDP (port 50002) takes joins,
// forms rooms and relays game data among a room's members. Port 0 picks a free port;
// the chosen ports are printed as "listening match=P ping=Q dist=R". Every message of a
// member must carry the user id it joined with; a member whose association is lost is
// dropped ("dropped member 0x........"). As the real service, the distributor takes a
// join only with a user id the matching server gave out (when both run here) that has not
// joined before: a departed member's id, or one nobody was given, is refused. An
// association that says nothing within 10 s is let go, and at most 16 wait at once (4 from
// one address), so silent handshakes never fill the member slots.
//
// --echo-room 1: game data addressed to a room also comes back to its sender (the room's
// creator hosts the game server in emulation mode and its own client hears it too).
// --outside-gs 1: the game servers are outside the cabinets: a room request in the normal
// server mode ("-rm 0 ...") joins the room an outside game server opened with the same key
// and the rest of the text in emulation ("-rm 1 ..."), and is given that server; with none
// open it is answered without a game server ("no outside game server for member ...").
// --mode takes a comma list too ("match,ping": the distributor in another process, so the
// matching server can be restarted under running rooms; it checks no user ids then).
// --first-user N: the first user id's low 16 bits (a restarted matching server gives out
// ids that the distributor has not seen). --dist-via ADDR=PORT: a cabinet connecting from
// ADDR is given the distributor at PORT (an impairing relay such as tools/udpimpair).
// --lobby-attr N: an application command carrying a lobby start notice
// (NetForm_NotifyLobby, purpose 1) is answered with the closing notice (purpose 2,
// param16 N, no server mark) instead of being echoed.
//
// Client mode: cabinet K binds 127.0.0.(10+K), is matched, joins the distributor,
// creates or joins the room, sends --messages game-data items to the room and waits for
// as many from the other members, then leaves ("room ok"; exit 0). --vanish exits
// without a word once in the room.
//
//   gnstand --handshakes N --client K --dist-port N [--join-as ID] [--hold-ms N]
// opens N associations with the distributor from 127.0.0.(10+K) and says nothing on them
// ("handshakes up N"), or on the first sends a join as user ID ("join answered" or
// "join refused"); it prints "associations lost N" as the distributor lets them go.
#include <algorithm>
#include <cctype>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "base/bytes.h"
#include "gamenet/esctp.h"
#include "gamenet/qu_core.h"
#include "gamenet/qu_session.h"
#include "gamenet/qu_sif.h"
#include "gamenet/qu_timer.h"
#include "gamenet/quarlet_wrapper.h"
#include "gamenet/sbuf.h"
#include "netform/forms.h"
#include "platform/clock.h"
#include "platform/net.h"

using bytes::get_u16be;
using bytes::get_u32be;
using bytes::put_u16be;
using bytes::put_u32be;

namespace {

volatile std::sig_atomic_t g_stop = 0;
void on_signal(int) { g_stop = 1; }

constexpr uint32_t kMatchId = 0xB0000001u;
constexpr uint32_t kDistId = 0x30000001u;
constexpr uint32_t kLobbyId = 0x40000001u;
constexpr int kMaxClients = 64;     // matching connections held at once
constexpr int kMaxMembers = 64;     // distributor members
constexpr int kMaxUnjoined = 16;    // associations waiting for their join
constexpr int kMaxUnjoinedPerPeer = 4;
// A join lost once comes again after the association's first retransmission time (3 s), so
// the wait for it is longer than that: on a lossy link 3 s refused cabinets that were joining.
constexpr uint64_t kJoinWaitMs = 10000;
constexpr int kBacklogLimit = 512;  // reliable frames waiting for one member
constexpr int kFrameMax = 0x7FFF;

uint64_t now_ms() { return plat_usec() / 1000; }

int32_t pad4(int32_t n) { return (n + 3) & ~3; }

// A framed session message: frame header, message header, body padded to 4, and 4
// padding bytes when the message is not a multiple of 8.
std::vector<uint8_t> frame(int channel, uint8_t type, uint32_t sender, uint32_t to, const uint8_t* body,
                           int32_t len) {
    int32_t msg = 12 + pad4(len);
    int32_t pad = msg % 8 != 0 ? 4 : 0;
    std::vector<uint8_t> f(size_t(4 + msg + pad), 0);
    f[0] = uint8_t(channel & 0x7F);
    put_u16be(f.data() + 2, uint16_t((msg + pad) | (pad != 0 ? 0x8000 : 0)));
    f[4] = type;
    put_u16be(f.data() + 6, uint16_t(len));
    put_u32be(f.data() + 8, sender);
    put_u32be(f.data() + 12, to);
    if (len > 0) std::memcpy(f.data() + 16, body, size_t(len));
    return f;
}

struct Msg {
    int channel = 0;
    uint8_t type = 0;
    uint32_t sender = 0;
    uint32_t to = 0;
    std::vector<uint8_t> body;
};

// Parses one frame (header included); false when it is not a well-formed message.
bool parse(const uint8_t* p, size_t n, Msg* m) {
    if (n < 4) return false;
    int32_t len = get_u16be(p + 2) & 0x7FFF;
    if (size_t(4 + len) > n) return false;
    if ((p[2] & 0x80) != 0) len -= 4;
    m->channel = p[0] & 0x7F;
    if (m->channel == 4 || m->channel == 12) {
        m->type = 0xFF;
        return true;
    }
    if (len < 12) return false;
    int32_t blen = get_u16be(p + 6);
    if (blen > len - 12) return false;
    m->type = p[4];
    m->sender = get_u32be(p + 8);
    m->to = get_u32be(p + 12);
    m->body.assign(p + 16, p + 16 + blen);
    return true;
}

// ---------------------------------------------------------------- matching (TCP)

struct MatchClient {
    PlatSocket sock = PLAT_INVALID_SOCKET;
    std::vector<uint8_t> in;
    std::vector<uint8_t> out;
    uint32_t user_id = 0;
    bool waiting = false;  // asked, result not yet sent
    std::vector<uint8_t> request;
    uint64_t last_heard = 0;
    uint8_t addr[4] = {};  // where the cabinet connected from
};

struct Matching {
    PlatSocket listen = PLAT_INVALID_SOCKET;
    std::vector<std::unique_ptr<MatchClient>> clients;
    uint32_t next_user = 1;
    std::set<uint32_t> issued;   // every user id given out (the distributor checks joins with it)
    int group = 2;
    uint8_t dist_addr[4] = {127, 0, 0, 1};
    uint16_t dist_port = 0;
    // --dist-via: the distributor port named to a cabinet of that address (a relay in front
    // of the distributor); the others are given dist_port.
    std::map<uint32_t, uint16_t> dist_via;

    void send(MatchClient& c, const std::vector<uint8_t>& f) { c.out.insert(c.out.end(), f.begin(), f.end()); }

    void on_message(MatchClient& c, const Msg& m) {
        if (m.type == 0xFF) {
            uint8_t ka[4] = {0x30, 0, 0, 0};
            std::vector<uint8_t> f(12, 0);
            f[0] = uint8_t(m.channel);
            put_u16be(f.data() + 2, 8 | 0x8000);
            std::memcpy(f.data() + 4, ka, 4);
            send(c, f);
            return;
        }
        if (m.type == 34 && c.user_id == 0 && m.body.size() >= 20) {
            c.user_id = 0x10000000u | (next_user++ & 0xFFFF);
            if ((c.user_id & 0xFFFF) == 0) c.user_id = 0x10000000u | (next_user++ & 0xFFFF);
            issued.insert(c.user_id);
            size_t n = m.body[1] <= 48 ? m.body[1] : 48;
            if (m.body.size() >= 20 + n) c.request.assign(m.body.begin() + 20, m.body.begin() + 20 + long(n));
            uint8_t rsp[16] = {};
            put_u32be(rsp + 12, c.user_id);
            send(c, frame(8, 162, kMatchId, 0, rsp, 16));
            c.waiting = true;
            std::printf("matched user 0x%08x\n", c.user_id);
            try_group();
            return;
        }
        if (m.type == 4 && c.user_id != 0 && m.sender == c.user_id) {
            uint8_t rsp[4] = {};
            send(c, frame(8, 132, kMatchId, c.user_id, rsp, 4));
        }
        // Anything else (game data to the matching server, strangers) is ignored.
    }

    void try_group() {
        std::vector<MatchClient*> ready;
        for (auto& c : clients) {
            if (c->waiting) ready.push_back(c.get());
        }
        if (int(ready.size()) < group) return;
        for (int i = 0; i < group; ++i) {
            MatchClient& c = *ready[size_t(i)];
            c.waiting = false;
            // A cabinet's matching request (a NetForm_MatchReq) is answered with a
            // successful NetForm_MatchResult2; anything else is echoed.
            if (!c.request.empty() && c.request[0] == NetForm_MatchReq::KIND) {
                NetForm_MatchResult2 result;
                result.result = 0;
                result.gs_version = 0x0E00E00E;
                c.request = net_form_to_bytes(result);
            }
            std::vector<uint8_t> body(size_t(24 + pad4(int32_t(c.request.size()))), 0);
            put_u32be(body.data(), kDistId);
            std::memcpy(body.data() + 4, dist_addr, 4);
            const auto via = dist_via.find(get_u32be(c.addr));
            put_u16be(body.data() + 12, via != dist_via.end() ? via->second : dist_port);
            put_u16be(body.data() + 22, uint16_t(c.request.size()));
            if (!c.request.empty()) std::memcpy(body.data() + 24, c.request.data(), c.request.size());
            send(c, frame(8, 204, kMatchId, c.user_id, body.data(), int32_t(body.size())));
        }
    }

    void step() {
        for (int i = 0; i < 8 && int(clients.size()) < kMaxClients; ++i) {
            uint8_t from[4] = {};
            uint16_t from_port = 0;
            PlatSocket s = plat_sock_accept(listen, from, &from_port);
            if (s == PLAT_INVALID_SOCKET) break;
            auto c = std::make_unique<MatchClient>();
            c->sock = s;
            std::memcpy(c->addr, from, 4);
            c->last_heard = now_ms();
            clients.push_back(std::move(c));
        }
        for (auto& cp : clients) {
            MatchClient& c = *cp;
            uint8_t buf[4096];
            for (;;) {
                long r = plat_sock_recv(c.sock, buf, sizeof buf);
                if (r > 0) {
                    c.in.insert(c.in.end(), buf, buf + r);
                    c.last_heard = now_ms();
                    if (c.in.size() > 2 * (4 + kFrameMax)) r = 0;  // a peer that never frames
                }
                if (r == 0 || (r < 0 && plat_sock_last_error() != PLAT_WSAEWOULDBLOCK)) {
                    plat_sock_close(c.sock);
                    c.sock = PLAT_INVALID_SOCKET;
                    break;
                }
                if (r < 0) break;
            }
            while (c.in.size() >= 4) {
                size_t len = get_u16be(c.in.data() + 2) & 0x7FFF;
                if (c.in.size() < 4 + len) break;
                Msg m;
                if (parse(c.in.data(), 4 + len, &m)) on_message(c, m);
                c.in.erase(c.in.begin(), c.in.begin() + long(4 + len));
            }
            if (c.sock != PLAT_INVALID_SOCKET && !c.out.empty()) {
                long r = plat_sock_send(c.sock, c.out.data(), c.out.size());
                if (r > 0) c.out.erase(c.out.begin(), c.out.begin() + r);
            }
            // A silent client is let go: the cabinet's keep-alives come every 7.5 s.
            if (c.sock != PLAT_INVALID_SOCKET && now_ms() - c.last_heard > 30000) {
                plat_sock_close(c.sock);
                c.sock = PLAT_INVALID_SOCKET;
            }
        }
        std::erase_if(clients, [](const std::unique_ptr<MatchClient>& c) { return c->sock == PLAT_INVALID_SOCKET; });
    }
};

// ---------------------------------------------------------------- ping (UDP)

struct Ping {
    PlatSocket sock = PLAT_INVALID_SOCKET;
    void step() {
        uint8_t buf[64];
        uint8_t addr[4];
        uint16_t port = 0;
        for (int i = 0; i < 64; ++i) {
            long r = plat_sock_recvfrom(sock, buf, sizeof buf, addr, &port);
            if (r < 0) {
                if (plat_sock_last_error() == PLAT_WSAEWOULDBLOCK) return;
                continue;
            }
            if (r < 8) continue;
            uint8_t reply[12] = {};
            std::memcpy(reply, buf, 8);  // probe id and the sender's time, echoed
            plat_sock_sendto(sock, reply, sizeof reply, addr, port);
        }
    }
};

// ---------------------------------------------------------------- distributor (ESCTP)

struct Room {
    uint32_t id = 0;
    uint32_t key = 0;
    std::string text;
    uint32_t creator = 0;
    std::vector<uint32_t> members;
};

// A room request's option text without its leading "-rm N " (the server-mode field), and
// that field's value (-1 when the text has none).
std::pair<std::string, int> split_server_mode(const std::string& text) {
    if (text.size() < 5 || text.compare(0, 4, "-rm ") != 0 || !std::isdigit(static_cast<unsigned char>(text[4])))
        return {text, -1};
    size_t e = 4;
    while (e < text.size() && std::isdigit(static_cast<unsigned char>(text[e]))) ++e;
    const int mode = std::atoi(text.c_str() + 4);
    while (e < text.size() && text[e] == ' ') ++e;
    return {text.substr(e), mode};
}

struct Member {
    QWS_ESCTP_TCB tcb{};
    uint32_t user_id = 0;
    uint32_t room = 0;
    bool dead = false;
    uint64_t since = 0;   // when the association came up
    uint64_t heard = 0;   // when its last message came
};

struct Distributor;
Distributor* g_dist = nullptr;

struct Distributor {
    QWS_SIF_SOCKET listen{};
    QWS_SBUF_POOL* pool = nullptr;
    std::vector<uint8_t> pool_mem;
    std::vector<std::unique_ptr<Member>> members;
    std::map<uint32_t, Room> rooms;
    uint32_t next_room = 1;
    int room_size = 8;
    bool echo_room = false;
    bool outside_gs = false;
    uint16_t lobby_attr = 0;
    const std::set<uint32_t>* issued = nullptr;   // the matching server's ids, when it runs here
    std::set<uint32_t> joined;                     // every id that has joined

    Member* by_user(uint32_t id) {
        for (auto& m : members) {
            if (!m->dead && m->user_id == id) return m.get();
        }
        return nullptr;
    }

    void send(Member& m, const std::vector<uint8_t>& f, int channel) {
        if (m.dead || m.tcb.state != QWE_ESCTP_STAT_ESTABLISHED) return;
        bool reliable = channel % 2 == 0;
        // The relay holds a bounded backlog per member: an unreliable item beyond it is
        // dropped, a member that cannot keep up with reliable traffic is let go.
        if (m.tcb.pending.count + m.tcb.outbound.count > kBacklogLimit) {
            if (!reliable) return;
            std::printf("dropped member 0x%08x (backlog)\n", m.user_id);
            drop(m);
            return;
        }
        QWS_SBUF* b = sbufAllocMessageFrom(pool, int32_t(f.size()), false);
        if (b == nullptr) {
            // A reliable item the relay cannot hold would be lost without a word, and the
            // member would wait for it for ever: the member is let go instead.
            if (!reliable) return;
            std::printf("dropped member 0x%08x (no buffer)\n", m.user_id);
            drop(m);
            return;
        }
        sbufMessageWrite(b, f.data(), int32_t(f.size()));
        b->stream = uint8_t(channel);
        b->reliability = (reliable ? 1u : 0u) | (channel >= 64 ? 4u : 0u);
        quEsctpSend(b, &m.tcb);
    }

    void leave_room(Member& m) {
        const uint32_t id = m.room;
        auto it = rooms.find(id);
        m.room = 0;
        if (it == rooms.end()) return;
        std::erase(it->second.members, m.user_id);
        uint8_t w[4];
        put_u32be(w, m.user_id);
        // A member the notice cannot reach is dropped and leaves this room too: the notice
        // goes to a copy of the list, and the room is looked up again afterwards.
        const std::vector<uint32_t> others = it->second.members;
        for (uint32_t u : others) {
            if (Member* o = by_user(u); o && o->room == id) send(*o, frame(2, 197, id, u, w, 4), 2);
        }
        it = rooms.find(id);
        if (it != rooms.end() && it->second.members.empty()) rooms.erase(it);
    }

    void drop(Member& m) {
        if (m.dead) return;
        leave_room(m);
        m.dead = true;
        quEsctpAbort(&m.tcb);
    }

    void on_message(Member& m, const Msg& msg) {
        if (msg.type == 0xFF) {
            uint8_t ka[4] = {0x30, 0, 0, 0};
            std::vector<uint8_t> f(12, 0);
            f[0] = uint8_t(msg.channel);
            put_u16be(f.data() + 2, 8 | 0x8000);
            std::memcpy(f.data() + 4, ka, 4);
            send(m, f, msg.channel);
            return;
        }
        if (m.user_id == 0) {
            // The first message must be the join; its sender becomes the member's id.
            uint32_t u = msg.sender;
            bool ok = msg.type == 3 && msg.body.size() >= 12 && (u >> 28) == 1 && (u & 0xFFFF) != 0 &&
                      by_user(u) == nullptr;
            if (ok && issued && !issued->count(u)) {
                std::printf("refused join of 0x%08x (not given out by the matching server)\n", u);
                ok = false;
            } else if (ok && joined.count(u)) {
                std::printf("refused join of 0x%08x (a departed member's id)\n", u);
                ok = false;
            } else if (!ok) {
                std::printf("refused association (no valid join)\n");
            }
            if (!ok) {
                drop(m);
                return;
            }
            m.user_id = u;
            joined.insert(u);
            uint8_t rsp[4] = {msg.body[0], msg.body[1], uint8_t(msg.to == kDistId ? 0 : 1), 0};
            send(m, frame(0, 131, kDistId, u, rsp, 4), 0);
            std::printf("joined member 0x%08x\n", u);
            return;
        }
        if (msg.sender != m.user_id) {
            std::printf("ignored message of 0x%08x on the association of 0x%08x\n", msg.sender, m.user_id);
            return;
        }
        switch (msg.type) {
            case 17: on_room_request(m, msg); return;
            case 0: on_game_data(m, msg); return;
            case 31: {
                // Application command: the data comes back as the reply.
                if (msg.body.size() < 16) return;
                std::vector<uint8_t> rsp(4, 0);
                rsp[0] = msg.body[0];
                rsp[1] = msg.body[1];
                size_t n = msg.body[3];
                if (msg.body.size() >= 16 + n) {
                    const std::vector<uint8_t> data = lobby_answer(msg.body.data() + 16, n);
                    if (!data.empty()) rsp.insert(rsp.end(), data.begin(), data.end());
                    else rsp.insert(rsp.end(), msg.body.begin() + 16, msg.body.begin() + 16 + long(n));
                }
                send(m, frame(0, 159, 0xB0000000u | (m.user_id & 0x0FC00000u), m.user_id, rsp.data(),
                              int32_t(rsp.size())), 0);
                return;
            }
            case 4: {
                if (msg.body.size() < 2) return;
                leave_room(m);
                uint8_t rsp[4] = {msg.body[0], msg.body[1], 0, 0};
                send(m, frame(0, 132, kDistId, m.user_id, rsp, 4), 0);
                std::printf("left member 0x%08x\n", m.user_id);
                return;
            }
            default: return;
        }
    }

    // The closing notice that answers a lobby start notice (empty: not one, or not asked to).
    std::vector<uint8_t> lobby_answer(const uint8_t* data, size_t n) const {
        if (lobby_attr == 0 || n == 0 || data[0] != NetForm_NotifyLobby::KIND) return {};
        std::unique_ptr<AbstractNetForm> f = net_form_read(data, n);
        if (!f || f->kind() != NetForm_NotifyLobby::KIND) return {};
        if (static_cast<const NetForm_NotifyLobby&>(*f).purpose != 1) return {};
        NetForm_NotifyLobby answer;
        answer.pid = -1;
        answer.hdr_flag = kNetFlagReliable;
        answer.purpose = 2;
        answer.param16 = lobby_attr;
        std::printf("lobby closed attr=%u\n", unsigned(lobby_attr));
        return net_form_to_bytes(answer);
    }

    void on_room_request(Member& m, const Msg& msg) {
        if (msg.body.size() < 28) return;
        const auto& b = msg.body;
        uint32_t key = get_u32be(b.data() + 24);
        size_t a = b[2], bb = b[3], tl = b[19];
        size_t off = 28 + size_t(pad4(int32_t(a))) + size_t(pad4(int32_t(bb)));
        std::string text;
        if (b.size() >= off + tl) text.assign(reinterpret_cast<const char*>(b.data() + off), tl);
        uint8_t rsp[12] = {b[0], b[1], 0, 0};
        if (m.room != 0) leave_room(m);
        Room* room = nullptr;
        // With an outside game server a cabinet in the normal server mode ("-rm 0") takes
        // the room such a server opened (it asked in emulation, "-rm 1", and hosts there);
        // it never opens one itself.
        const auto [rest, mode] = split_server_mode(text);
        const bool guest_of_outside = outside_gs && mode == 0;
        for (auto& [id, r] : rooms) {
            if (r.key != key || int(r.members.size()) >= room_size) continue;
            if (guest_of_outside ? split_server_mode(r.text) == std::pair{rest, 1} : r.text == text) room = &r;
        }
        if (room == nullptr && guest_of_outside) {
            // No game server waits for it: the room is answered without one.
            put_u32be(rsp + 4, kLobbyId);
            send(m, frame(0, 145, 0x50000000u, m.user_id, rsp, 12), 0);
            std::printf("no outside game server for member 0x%08x\n", m.user_id);
            return;
        }
        if (room == nullptr) {
            uint32_t id = 0x50000000u | (next_room++ & 0x0FFFFFFF);
            Room& r = rooms[id];
            r.id = id;
            r.key = key;
            r.text = text;
            r.creator = m.user_id;
            room = &r;
            rsp[3] = 4;
        }
        room->members.push_back(m.user_id);
        m.room = room->id;
        put_u32be(rsp + 4, kLobbyId);
        put_u32be(rsp + 8, room->creator);
        send(m, frame(0, 145, room->id, m.user_id, rsp, 12), 0);
        std::printf("member 0x%08x in room 0x%08x (%zu)\n", m.user_id, room->id, room->members.size());
    }

    void on_game_data(Member& m, const Msg& msg) {
        auto it = rooms.find(m.room);
        if (it == rooms.end()) return;
        std::vector<uint32_t> targets;
        if (msg.to == m.room) {
            for (uint32_t u : it->second.members) {
                if (u != m.user_id || echo_room) targets.push_back(u);
            }
        } else if ((msg.to >> 28) == 1) {
            for (uint32_t u : it->second.members) {
                if (u == msg.to) targets.push_back(u);
            }
        }
        for (uint32_t u : targets) {
            if (Member* o = by_user(u)) {
                send(*o, frame(msg.channel, 128, m.user_id, msg.to, msg.body.data(), int32_t(msg.body.size())),
                     msg.channel);
            }
        }
    }

    void step() {
        const uint64_t now = now_ms();
        for (auto& m : members) {
            if (!m->dead && m->user_id == 0 && now - m->since > kJoinWaitMs) {
                std::printf("refused association (no join within %llu ms)\n", static_cast<unsigned long long>(kJoinWaitMs));
                drop(*m);
            }
        }
        for (auto& m : members) {
            if (!m->dead) quEsctpFlush(&m->tcb);
        }
        for (auto& m : members) {
            if (m->dead && m->tcb.state == QWE_ESCTP_STAT_CLOSED) quEsctpDestroy(&m->tcb);
        }
        std::erase_if(members, [](const std::unique_ptr<Member>& m) {
            return m->dead && m->tcb.state == QWE_ESCTP_STAT_CLOSED;
        });
    }
};

Member* member_of(void* owner) {
    if (g_dist == nullptr || owner == nullptr) return nullptr;
    for (auto& m : g_dist->members) {
        if (m.get() == owner) return m.get();
    }
    return nullptr;
}

void dist_up(void* owner, QWS_ESCTP_ADDR* rec) {
    if (owner != nullptr || g_dist == nullptr) return;
    if (int(g_dist->members.size()) >= kMaxMembers) return;
    // Associations still waiting for their join are bounded, in all and per address, so one
    // peer's silent handshakes never keep the others out.
    int unjoined = 0, from_peer = 0;
    for (auto& o : g_dist->members) {
        if (o->dead || o->user_id != 0) continue;
        ++unjoined;
        if (o->tcb.peer.addr == rec->peer.addr) ++from_peer;
    }
    if (unjoined >= kMaxUnjoined || from_peer >= kMaxUnjoinedPerPeer) return;
    auto m = std::make_unique<Member>();
    m->since = m->heard = now_ms();
    QWS_ESCTP_TCB* t = quEsctpCreate(m.get(), &m->tcb, 16, 16, rec->peer, rec->local, g_dist->pool);
    if (t == nullptr) return;
    for (int ch : {0, 1, 2, 4, 6, 7, 8, 12, 16, 17}) quEsctpAddStream(t, ch, (ch % 2 == 0 ? 1u : 0u));
    rec->assoc = t;
    g_dist->members.push_back(std::move(m));
}

void dist_data(int stream, QWS_SBUF* b) {
    (void)stream;
    Member* m = member_of(b->owner);
    if (m == nullptr) {
        sbufFree(b);
        return;
    }
    int32_t n = sbufMessageLength(b);
    std::vector<uint8_t> bytes(size_t(n > 0 ? n : 0));
    sbufMessageRead(b, bytes.data(), n);
    quEsctpRelease(&m->tcb, b);
    m->heard = now_ms();
    Msg msg;
    if (!m->dead && parse(bytes.data(), bytes.size(), &msg)) g_dist->on_message(*m, msg);
}

void dist_lost(void* owner, int code) {
    if (Member* m = member_of(owner)) {
        // How long the member had been silent tells a peer gone quiet (the idle limit) from
        // a path that loses what is sent (retransmissions run out while the peer talks).
        std::printf("dropped member 0x%08x (lost %d, last heard %.1f s ago)\n", m->user_id, code,
                    double(now_ms() - m->heard) / 1000.0);
        g_dist->leave_room(*m);
        m->dead = true;
        quEsctpAbort(&m->tcb);
    }
}

void dist_closed(void* owner, int how) {
    (void)how;
    if (Member* m = member_of(owner)) {
        if (!m->dead) std::printf("closed member 0x%08x\n", m->user_id);
        g_dist->leave_room(*m);
        m->dead = true;
    }
}

uint16_t arg_port(const char* v) { return uint16_t(std::strtoul(v, nullptr, 10)); }

bool parse_addr(const char* text, uint8_t out[4]) {
    unsigned a, b, c, d;
    if (std::sscanf(text, "%u.%u.%u.%u", &a, &b, &c, &d) != 4 || a > 255 || b > 255 || c > 255 || d > 255)
        return false;
    out[0] = uint8_t(a), out[1] = uint8_t(b), out[2] = uint8_t(c), out[3] = uint8_t(d);
    return true;
}

// ---------------------------------------------------------------- client mode

struct Client : quw::CallbackIF {
    quw::QuarletWrapper w;
    int k = 1;
    int messages = 3;
    bool vanish = false;
    int stage = 0;  // 0 matching, 1 distributor, 2 room, 3 leaving, 4 done, -1 failed
    int received = 0;
    int sent = 0;
    uint64_t next_send = 0;

    void on_matching_connected() override {}
    void on_matching_result(const uint8_t*, int) override { w.mc_leave(); }
    void on_matching_left() override {
        stage = 1;
        w.join_distributor();
    }
    void on_matching_lost(const uint8_t* r) override {
        int32_t v;
        std::memcpy(&v, r, 4);
        std::printf("matching lost %d\n", v);
        stage = -1;
    }
    void on_distributor_joined() override {
        QWS_ROOM_REC room;
        room.lobby_key = 0x80000000u;
        room.room_key = 0xA0000000u;
        QWS_ROOM_OPT opt;
        opt.value[0] = 10000;
        opt.value[1] = 28;
        opt.room_kind = 1;
        char text[64];
        std::snprintf(text, sizeof text, "-rm %d -cl %d -ver%08x", 0, 0, 1u);
        opt.text = text;
        opt.text_len = int32_t(std::strlen(text));
        uint16_t id = 0;
        w.create_join_room(room, opt, &id);
    }
    void on_room_joined(const uint8_t*) override {
        std::printf("client %d in room 0x%08x game server 0x%08x\n", k, w.room_id(), w.game_server_id());
        std::fflush(stdout);
        if (vanish) std::_Exit(0);
        stage = 2;
    }
    void on_distributor_left() override { stage = 4; }
    void on_game_server_lost(const uint8_t* r) override {
        int32_t v;
        std::memcpy(&v, r, 4);
        std::printf("distributor lost %d\n", v);
        stage = -1;
    }
    void on_game_data(uint32_t sender, const uint8_t* data, int length) override {
        if (sender == w.own_user_id() || length <= 0) return;
        ++received;
        // Each item reports how many the sender has had; a peer that joined the room
        // late missed the first ones, so sending goes on until both sides have enough.
        std::string text(reinterpret_cast<const char*>(data), size_t(length));
        size_t at = text.find(" got ");
        if (at != std::string::npos) peer_got = std::max(peer_got, std::atoi(text.c_str() + at + 5));
    }
    int peer_got = 0;
};

int run_client(int argc, char** argv) {
    Client c;
    const char* server = "127.0.0.1";
    uint16_t port = 50001;
    uint64_t timeout = 60000;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        const char* v = i + 1 < argc ? argv[i + 1] : "";
        if (a == "--client") c.k = std::atoi(v), ++i;
        else if (a == "--server") server = v, ++i;
        else if (a == "--match-port") port = arg_port(v), ++i;
        else if (a == "--messages") c.messages = std::atoi(v), ++i;
        else if (a == "--timeout-ms") timeout = std::strtoull(v, nullptr, 10), ++i;
        else if (a == "--vanish") c.vanish = true;
    }
    if (c.k < 1 || c.k > 200) {
        std::fprintf(stderr, "gnstand: --client takes 1..200\n");
        return 2;
    }
    try {
        c.w.init(&c);
        uint8_t self[4] = {127, 0, 0, uint8_t(10 + c.k)};
        int32_t word;
        std::memcpy(&word, self, 4);
        c.w.set_local_address(word);
        uint8_t req[8] = {'g', 'n', 's', 't', 'a', 'n', 'd', uint8_t(c.k)};
        c.w.start_matching(req, sizeof req, server, port);
        uint64_t end = now_ms() + timeout;
        while (!g_stop && now_ms() < end && c.stage != 4 && c.stage != -1) {
            quPollRecv();
            quPollSend();
            c.w.recv_pump();
            bool enough = c.sent >= c.messages && c.received >= c.messages && c.peer_got >= c.messages;
            if (c.stage == 2 && (now_ms() >= c.next_send || enough)) {
                char text[48];
                int n = std::snprintf(text, sizeof text, "hello %d #%d got %d", c.k, c.sent, c.received);
                // The last one goes reliably, so the peer learns that this side has enough.
                c.w.put_game_data(c.w.room_id(), enough || c.sent % 2 == 0 ? 16 : 17, text, n);
                ++c.sent;
                c.next_send = now_ms() + 50;
            }
            if (c.stage == 2 && enough) {
                uint16_t id = 0;
                c.w.leave_distributor(&id);
                c.stage = 3;
            }
            plat_sleep_us(2 * 1000);
        }
    } catch (const qulib::QuException& e) {
        std::printf("client %d: %s\n", c.k, e.what());
        return 1;
    }
    if (c.stage == 4) {
        std::printf("room ok\n");
        return 0;
    }
    std::printf("client %d stopped at stage %d with %d received\n", c.k, c.stage, c.received);
    return 1;
}


// ---------------------------------------------------------------- handshake mode

struct Handshakes {
    std::vector<std::unique_ptr<QWS_ESCTP_TCB>> tcbs;
    int lost = 0;
    bool answered = false;
};
Handshakes* g_hs = nullptr;

void hs_data(int, QWS_SBUF* b) {
    for (auto& t : g_hs->tcbs) {
        if (b->owner != t.get()) continue;
        g_hs->answered = true;
        quEsctpRelease(t.get(), b);
        return;
    }
    sbufFree(b);
}
void hs_lost(void*, int) { ++g_hs->lost; }

int run_handshakes(int argc, char** argv) {
    int n = 1, k = 1;
    uint16_t port = 50002;
    uint32_t join_as = 0;
    uint64_t hold = 8000;
    for (int i = 1; i + 1 < argc; ++i) {
        std::string a = argv[i];
        const char* v = argv[i + 1];
        if (a == "--handshakes") n = std::clamp(std::atoi(v), 1, 200), ++i;
        else if (a == "--client") k = std::clamp(std::atoi(v), 1, 200), ++i;
        else if (a == "--dist-port") port = arg_port(v), ++i;
        else if (a == "--join-as") join_as = uint32_t(std::strtoul(v, nullptr, 0)), ++i;
        else if (a == "--hold-ms") hold = std::strtoull(v, nullptr, 10), ++i;
    }
    const int count = 1024;
    const int heap = 1 << 20;
    std::vector<uint8_t> work(size_t(count) * QU_BUFFER_BYTES + heap + 65536);
    if (quInit(work.data(), int32_t(work.size()), count, heap) != 0) return 1;
    std::vector<uint8_t> pool_mem(sbufPoolBytes(2048, 1 << 19, 2));
    QWS_SBUF_POOL* pool = sbufPoolCreate(pool_mem.data(), 2048, 1 << 19, 2);
    Handshakes hs;
    g_hs = &hs;
    quEsctpSetCallbacks(nullptr, hs_data, hs_lost, hs_lost);
    const QuEndpoint peer{0x7F000001u, port};
    const QuEndpoint local{0x7F000000u | uint32_t(10 + k), 0};
    for (int i = 0; i < n; ++i) {
        auto t = std::make_unique<QWS_ESCTP_TCB>();
        if (!quEsctpCreate(t.get(), t.get(), 16, 16, peer, local, pool)) break;
        for (int ch : {0, 1, 2, 4}) quEsctpAddStream(t.get(), ch, ch % 2 == 0 ? 1u : 0u);
        if (quEsctpOpen(t.get()) != 0) break;
        hs.tcbs.push_back(std::move(t));
    }
    auto up = [&] {
        int c = 0;
        for (auto& t : hs.tcbs) c += t->state == QWE_ESCTP_STAT_ESTABLISHED ? 1 : 0;
        return c;
    };
    const uint64_t end = now_ms() + hold;
    bool said = false, sent = false;
    int reported_lost = 0;
    while (!g_stop && now_ms() < end) {
        quSifPoll();
        quTmrMngTick();
        const int u = up();
        if (!said && u > 0 && (u == int(hs.tcbs.size()) || join_as)) {
            std::printf("handshakes up %d\n", u);
            said = true;
        }
        if (said && join_as && !sent) {
            for (auto& t : hs.tcbs) {
                if (t->state != QWE_ESCTP_STAT_ESTABLISHED) continue;
                uint8_t body[12] = {0, 1};
                const std::vector<uint8_t> f = frame(0, 3, join_as, kDistId, body, 12);
                QWS_SBUF* b = sbufAllocMessageFrom(pool, int32_t(f.size()), false);
                if (!b) break;
                sbufMessageWrite(b, f.data(), int32_t(f.size()));
                b->stream = 0;
                b->reliability = 1;
                quEsctpSend(b, t.get());
                quEsctpFlush(t.get());
                sent = true;
                break;
            }
        }
        for (auto& t : hs.tcbs) quEsctpFlush(t.get());
        if (sent && hs.answered) {
            std::printf("join answered\n");
            break;
        }
        if (hs.lost > reported_lost) {
            reported_lost = hs.lost;
            if (sent) {
                std::printf("join refused\n");
                break;
            }
            std::printf("associations lost %d\n", hs.lost);
        }
        plat_sleep_us(1000);
    }
    for (auto& t : hs.tcbs) {
        quEsctpAbort(t.get());
        quEsctpDestroy(t.get());
    }
    g_hs = nullptr;
    quExit();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    std::signal(SIGTERM, on_signal);
    std::signal(SIGINT, on_signal);
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--handshakes") == 0) return run_handshakes(argc, argv);
    }
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--client") == 0) return run_client(argc, argv);
    }
    uint8_t addr[4] = {127, 0, 0, 1};
    uint16_t match_port = 50001, ping_port = 50101, dist_port = 50002;
    int group = 2;
    int room_size = 8;
    uint32_t idle_ms = 25000;
    bool echo_room = false;
    bool outside_gs = false;
    int lobby_attr = 0;
    uint32_t first_user = 1;
    std::map<uint32_t, uint16_t> dist_via;
    std::string mode = "all";
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string a = argv[i];
        const char* v = argv[i + 1];
        if (a == "--addr") {
            if (!parse_addr(v, addr) || addr[0] != 127) {
                std::fprintf(stderr, "gnstand: --addr must be a loopback address\n");
                return 2;
            }
        } else if (a == "--match-port") match_port = arg_port(v);
        else if (a == "--ping-port") ping_port = arg_port(v);
        else if (a == "--dist-port") dist_port = arg_port(v);
        else if (a == "--group") group = std::max(1, std::atoi(v));
        else if (a == "--room-size") room_size = std::max(1, std::atoi(v));
        else if (a == "--idle-ms") idle_ms = uint32_t(std::strtoul(v, nullptr, 10));
        else if (a == "--mode") mode = v;
        else if (a == "--echo-room") echo_room = std::atoi(v) != 0;
        else if (a == "--outside-gs") outside_gs = std::atoi(v) != 0;
        else if (a == "--lobby-attr") lobby_attr = std::clamp(std::atoi(v), 0, 0x7FFF);
        else if (a == "--first-user") first_user = uint32_t(std::clamp(std::atol(v), 1L, 0xFFFFL));
        else if (a == "--dist-via") {
            const std::string arg = v;
            const size_t eq = arg.find('=');
            uint8_t via[4];
            const int port = eq == std::string::npos ? 0 : std::atoi(arg.c_str() + eq + 1);
            if (eq == std::string::npos || !parse_addr(arg.substr(0, eq).c_str(), via) || port < 1 || port > 65535) {
                std::fprintf(stderr, "gnstand: --dist-via wants ADDR=PORT\n");
                return 2;
            }
            dist_via[get_u32be(via)] = uint16_t(port);
        } else {
            std::fprintf(stderr, "gnstand: unknown option %s\n", a.c_str());
            return 2;
        }
    }
    // A mode or a comma list of them ("match,ping": the distributor runs elsewhere).
    auto in_mode = [&mode](const char* m) {
        return mode == "all" || ("," + mode + ",").find(std::string(",") + m + ",") != std::string::npos;
    };
    bool do_match = in_mode("match");
    bool do_ping = in_mode("ping");
    bool do_dist = in_mode("dist");

    // The library supplies the transport's pools, timers and sockets.
    const int count = 2048;
    const int heap = 1 << 20;
    std::vector<uint8_t> work(size_t(count) * QU_BUFFER_BYTES + heap + 65536);
    if (quInit(work.data(), int32_t(work.size()), count, heap) != 0) {
        std::fprintf(stderr, "gnstand: library start failed\n");
        return 1;
    }
    Distributor dist;
    dist.room_size = room_size;
    dist.echo_room = echo_room;
    dist.outside_gs = outside_gs;
    dist.lobby_attr = uint16_t(lobby_attr);
    if (do_dist) {
        g_dist = &dist;
        dist.pool_mem.resize(sbufPoolBytes(4096, 1 << 20, 2));
        dist.pool = sbufPoolCreate(dist.pool_mem.data(), 4096, 1 << 20, 2);
        quEsctpSetCallbacks(dist_up, dist_data, dist_lost, dist_closed);
        quEsctpSetIdleLimit(idle_ms);
        QuEndpoint local{get_u32be(addr), dist_port};
        int err = 0;
        if (quSifOpenUdp(nullptr, &dist.listen, QuEndpoint{}, local, &err) == nullptr) {
            std::fprintf(stderr, "gnstand: distributor port %u: error %d\n", dist_port, err);
            return 1;
        }
        dist_port = dist.listen.local.port;
    }
    Matching match;
    if (do_match && do_dist) dist.issued = &match.issued;
    match.group = group;
    match.next_user = first_user;
    match.dist_via = dist_via;
    std::memcpy(match.dist_addr, addr, 4);
    match.dist_port = dist_port;
    if (do_match) {
        match.listen = plat_sock_open(PlatSockKind::stream);
        plat_sock_set_reuseaddr(match.listen, true);
        if (plat_sock_bind_addr(match.listen, addr, match_port) != 0 || plat_sock_listen(match.listen, 16) != 0) {
            std::fprintf(stderr, "gnstand: matching port %u in use\n", match_port);
            return 1;
        }
        match_port = uint16_t(plat_sock_local_port(match.listen));
    }
    Ping ping;
    if (do_ping) {
        ping.sock = plat_sock_open(PlatSockKind::datagram);
        if (plat_sock_bind_addr(ping.sock, addr, ping_port) != 0) {
            std::fprintf(stderr, "gnstand: ping port %u in use\n", ping_port);
            return 1;
        }
        ping_port = uint16_t(plat_sock_local_port(ping.sock));
    }
    std::printf("listening match=%u ping=%u dist=%u\n", do_match ? match_port : 0, do_ping ? ping_port : 0,
                do_dist ? dist_port : 0);
    while (!g_stop) {
        if (do_match) match.step();
        if (do_ping) ping.step();
        if (do_dist) {
            quSifPoll();
            quTmrMngTick();
            quEsctpPoll();
            dist.step();
        }
        plat_sleep_us(1 * 1000);
    }
    for (auto& c : match.clients) plat_sock_close(c->sock);
    if (match.listen != PLAT_INVALID_SOCKET) plat_sock_close(match.listen);
    if (ping.sock != PLAT_INVALID_SOCKET) plat_sock_close(ping.sock);
    for (auto& m : dist.members) {
        quEsctpAbort(&m->tcb);
        quEsctpDestroy(&m->tcb);
    }
    if (dist.listen.state == QU_SIF_OPEN) quSifCloseUdp(&dist.listen);
    g_dist = nullptr;
    quExit();
    return 0;
}
