// ESCTP associations: packet checks, the handshake with its state cookie, control
// chunks, timers, shutdown and statistics. The data path is in esctp_data.cpp.
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <cstring>
#include <random>

#include "base/bytes.h"
#include "base/crc32.h"
#include "base/log.h"
#include "gamenet/esctp_internal.h"
#include "gamenet/qu_core.h"

using bytes::get_u16be;
using bytes::get_u32be;
using bytes::put_u16be;
using bytes::put_u32be;

namespace esctp {

// State shared by all associations: settings, callbacks, the registry list, and the running
// (`cur`) and folded (`total`) counters. quEsctpInit puts it back to its defaults and keeps only
// the totals.
Work g_work;

namespace {

// Key of the cookie authenticator. Changing it makes cookies already handed out fail cookie_valid,
// so peers in mid-handshake have to start again.
uint8_t g_cookie_key[32] = {};

// Must match the offsets used in cookie_make: the last field is the local port at 38, two bytes
// long, which gives 40.
constexpr int kCookieBytes = 40;
constexpr uint16_t kParamCookie = 7;
// The parameter is 8 bytes long: type, length, a zero byte, the flags byte and two zero bytes.
// parse_params refuses another length or a non-zero first value byte.
constexpr uint16_t kParamExt = 0x7FFF;
constexpr uint8_t kExtChecksum = 0x01;  // second value byte of the extension parameter

constexpr char kStale[] = "Stale Cookie";
constexpr char kShuttingDown[] = "Cookie Received While Shutting Down";
constexpr char kNoRestart[] = "Restart of an association is not support";

// Tags (and with them the initial TSNs) are unpredictable: a tag is all that makes a
// packet from off the path, an ABORT above all, count for an association.
uint32_t fresh_tag() {
    // Draws until the tag is non-zero, because the receivers of INIT and INIT ACK here drop a zero
    // tag.
    for (;;) {
        uint8_t b[4];
        if (RAND_bytes(b, sizeof b) != 1) {
            // One log line per process is enough; a source that keeps failing would otherwise log
            // for each tag.
            static bool logged = false;
            if (!logged) {
                log_print(2, "esctp: the system random source failed; tags fall back to a weaker source\n");
                logged = true;
            }
            static std::random_device rd;
            uint32_t r = rd();
            std::memcpy(b, &r, sizeof b);
        }
        uint32_t t = get_u32be(b);
        if (t != 0) return t;
    }
}

// `len` counts the 4 header bytes but not the padding after the chunk. The result is the header
// size, so a caller can add it to its write offset.
int put_chunk_header(uint8_t* p, uint8_t type, uint8_t flags, uint16_t len) {
    p[0] = type;
    p[1] = flags;
    put_u16be(p + 2, len);
    return 4;
}

// Rounds up to a multiple of four: 5 gives 8, and 8 stays 8.
int pad4(int n) { return (n + 3) & ~3; }

// Error cause: code, length, text, padded. Returns the padded size.
int put_cause(uint8_t* p, uint16_t code, const char* text) {
    // With kShuttingDown, 35 characters, the length field says 39, one zero byte follows and 40 is
    // returned. The caller's buffer must have room for the padded size.
    int n = int(std::strlen(text));
    put_u16be(p, code);
    put_u16be(p + 2, uint16_t(4 + n));
    std::memcpy(p + 4, text, size_t(n));
    int padded = pad4(4 + n);
    std::memset(p + 4 + n, 0, size_t(padded - 4 - n));
    return padded;
}

// The CRC covers everything from the tag up to `len`, so this must be the last write to a packet.
// The buffer needs ESCTP_CHECK_BYTES to spare, and `len` grows by that much for the caller.
void add_trailer(uint8_t* data, int32_t& len) {
    put_u32be(data + len, calc_crc32(len, data));
    len += ESCTP_CHECK_BYTES;
}

// ---- state cookie ----
// Layout: authenticator (4), peer tag, own tag, tie tag A, tie tag B, timestamp,
// options byte + 3 more authenticator bytes (in place of the fixed lifespan), peer
// window, peer streams out/in, peer port, local port. The authenticator is a keyed
// hash over the cookie and both addresses, so only this endpoint can make one.
void cookie_mac(const uint8_t* cookie, uint32_t peer_addr, uint32_t local_addr, uint8_t out[7]) {
    // The 8 extra bytes bind the cookie to both addresses without sending them in it. The ports
    // are fields of the cookie itself, and recv_cookie_echo compares them.
    uint8_t msg[kCookieBytes + 8];
    std::memcpy(msg, cookie, kCookieBytes);
    // The bytes that hold the authenticator are blanked here and at 25 to 27, so making and
    // checking hash the same input. Byte 24, the options, stays covered.
    std::memset(msg, 0, 4);
    std::memset(msg + 25, 0, 3);
    put_u32be(msg + kCookieBytes, peer_addr);
    put_u32be(msg + kCookieBytes + 4, local_addr);
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int md_len = 0;
    HMAC(EVP_sha256(), g_cookie_key, sizeof g_cookie_key, msg, sizeof msg, md, &md_len);
    // Only the first 7 bytes of the hash are used: 4 go to the front of the cookie and 3 behind
    // the options byte.
    std::memcpy(out, md, 7);
}

// Packs all that is needed to build the association later, so that answering an INIT needs no
// memory here. accept_cookie and recv_cookie_echo read the same offsets back.
void cookie_make(uint8_t* c, uint32_t peer_tag, uint32_t own_tag, uint32_t tie_a, uint32_t tie_b, uint32_t window,
                 uint16_t out_streams, uint16_t in_streams, const QuEndpoint& peer, const QuEndpoint& local,
                 bool checksum) {
    std::memset(c, 0, kCookieBytes);
    put_u32be(c + 4, peer_tag);
    put_u32be(c + 8, own_tag);
    put_u32be(c + 12, tie_a);
    put_u32be(c + 16, tie_b);
    // Time of making; cookie_stale measures the age from it.
    put_u32be(c + 20, quClockTicks());
    c[24] = checksum ? kExtChecksum : 0;
    put_u32be(c + 28, window);
    put_u16be(c + 32, out_streams);
    put_u16be(c + 34, in_streams);
    put_u16be(c + 36, peer.port);
    put_u16be(c + 38, local.port);
    uint8_t mac[7];
    // Comes after all other fields, since a field written later would not match the authenticator.
    cookie_mac(c, peer.addr, local.addr, mac);
    std::memcpy(c, mac, 4);
    std::memcpy(c + 25, mac + 4, 3);
}

// Makes the authenticator again from the cookie and the addresses the packet came with, so a
// cookie echoed from another address fails.
bool cookie_valid(const uint8_t* c, uint32_t peer_addr, uint32_t local_addr) {
    uint8_t mac[7];
    cookie_mac(c, peer_addr, local_addr, mac);
    // Compare without an early exit.
    uint8_t diff = 0;
    // `diff` collects every differing bit and stays zero only when all 7 bytes agree.
    for (int i = 0; i < 4; ++i) diff |= uint8_t(mac[i] ^ c[i]);
    for (int i = 0; i < 3; ++i) diff |= uint8_t(mac[4 + i] ^ c[25 + i]);
    return diff == 0;
}

// ---- registry ----

QWS_ESCTP_TCB* find_assoc(const QuEndpoint& src, uint16_t local_port) {
    for (QWS_ESCTP_TCB* a = g_work.registry; a != nullptr; a = a->reg_next) {
        // The match is on the peer's address and port and on the local port; the local address is
        // not compared.
        if (a->peer == src && a->local.port == local_port) return a;
    }
    return nullptr;
}

void stop_timers(QWS_ESCTP_TCB* a) {
    quTmrMngStop(&a->timer);
    quTmrMngStop(&a->sack_timer);
    quTmrMngStop(&a->idle_timer);
}

void close_socket(QWS_ESCTP_TCB* a) {
    // A shared listening socket outlives the associations that came in through it.
    if (a->sock != nullptr && a->sock->state == QU_SIF_OPEN && !quSifShared(a->sock)) quSifCloseUdp(a->sock);
}

// Tells nobody: callers fold the statistics and call the owner's callback themselves, after this.
void set_closed(QWS_ESCTP_TCB* a) {
    stop_timers(a);
    close_socket(a);
    a->state = QWE_ESCTP_STAT_CLOSED;
}

// Starts the idle time afresh. Called on establishment and for packets that carry our tag. The
// comparison relies on the order of the states: everything from ESTABLISHED up counts as running.
void touch_idle(QWS_ESCTP_TCB* a) {
    if (g_work.idle_limit_ms == 0) return;
    if (a->state >= QWE_ESCTP_STAT_ESTABLISHED) quTmrMngStart(&a->idle_timer, int32_t(quMsToTicks(g_work.idle_limit_ms)));
}

// ---- control chunks ----

void send_ctl(QWS_ESCTP_TCB* a, uint8_t* img, int32_t len) { send_image(a, img, len); }

// Also used for repeats. Each call draws a new tag, so recv_init_ack refuses an answer to an
// earlier INIT. The tag doubles as the first TSN, which is why three fields are set to it.
void send_init(QWS_ESCTP_TCB* a) {
    uint32_t t = fresh_tag();
    a->own_tag = t;
    a->next_tsn = t;
    a->lowest_unacked = t;
    uint8_t img[64];
    // The peer's tag is not known yet, so the packet goes out under tag zero.
    put_u32be(img, 0);
    // 28 is the 4-byte header, 16 bytes of fixed fields and the 8-byte extension parameter; with
    // the tag in front the packet is 32 bytes.
    int n = 4 + put_chunk_header(img + 4, CT_INIT, 0, 28);
    put_u32be(img + n, t);
    put_u32be(img + n + 4, g_work.a_rwnd);
    put_u16be(img + n + 8, uint16_t(a->streams));
    put_u16be(img + n + 10, uint16_t(a->streams));
    put_u32be(img + n + 12, t);
    n += 16;
    put_u16be(img + n, kParamExt);
    put_u16be(img + n + 2, 8);
    img[n + 4] = 0;
    img[n + 5] = g_work.offer_checksum ? kExtChecksum : 0;
    img[n + 6] = 0;
    img[n + 7] = 0;
    n += 8;
    // INIT never carries the trailer: nothing is agreed yet.
    quSifSendRawTo(a->sock, img, size_t(n), a->peer);
    arm_timer(a, TK_INIT, backoff(a, a->hs_retries));
    a->state = QWE_ESCTP_STAT_COOKIE_WAIT;
}

// The cookie stays queued after sending, so that the timer can send it again; recv_cookie_ack
// drops it.
void send_cookie_echo(QWS_ESCTP_TCB* a) {
    uint8_t img[64];
    put_u32be(img, a->peer_tag);
    int clen = 0;
    if (QWS_SBUF* c = sbufQueuePeek(&a->cookie)) clen = c->len;
    put_chunk_header(img + 4, CT_COOKIE_ECHO, 0, uint16_t(4 + clen));
    if (clen > 0) std::memcpy(img + 8, sbufQueuePeek(&a->cookie)->data, size_t(clen));
    int n = 8 + pad4(clen);
    // Clears the padding, so no leftover stack bytes go out.
    std::memset(img + 8 + clen, 0, size_t(n - 8 - clen));
    quSifSendRawTo(a->sock, img, size_t(n), a->peer);  // the cookie carries its own authenticator
    // Start of the round-trip sample that recv_cookie_ack takes if no repeat was needed.
    a->hs_sent = quClockTicks();
    arm_timer(a, TK_COOKIE, backoff(a, a->hs_retries));
}

// Sends a chunk that is only a header. The tag is an argument because a SHUTDOWN COMPLETE can go
// out under the tag just received instead of the peer's known one. The 16-byte buffer leaves room
// for the trailer.
void send_simple(QWS_ESCTP_TCB* a, uint8_t type, uint8_t flags, uint32_t tag) {
    uint8_t img[16];
    put_u32be(img, tag);
    put_chunk_header(img + 4, type, flags, 4);
    send_ctl(a, img, 8);
}

void send_cookie_ack(QWS_ESCTP_TCB* a) {
    // The state changes first, because touch_idle does nothing below ESTABLISHED.
    a->state = QWE_ESCTP_STAT_ESTABLISHED;
    // Hands the shared timer from the handshake to data retransmission; progress() starts and
    // stops it from here on.
    a->timer_kind = TK_RTX;
    quTmrMngStop(&a->timer);
    send_simple(a, CT_COOKIE_ACK, 0, a->peer_tag);
    touch_idle(a);
}

// INIT ACK answering an INIT (stateless when `a` is null).
void send_init_ack(QWS_ESCTP_TCB* a, const QuEndpoint& peer, const QuEndpoint& local, uint32_t peer_tag,
                   uint32_t peer_window, uint16_t out_streams, uint16_t in_streams, bool peer_offers_checksum) {
    uint32_t tie_a = 0;
    uint32_t tie_b = 0;
    // With an association present, random tie tags go both into it and into the cookie. A cookie
    // that comes back with the same pair was made for this association. The stateless case uses
    // zeros.
    if (a != nullptr) {
        tie_a = uint32_t(quRand(32768));
        tie_b = uint32_t(quRand(32768));
        a->tie_a = tie_a;
        a->tie_b = tie_b;
    }
    // The trailer is agreed only if both ends offer it. The result travels in the cookie's options
    // byte.
    bool checksum = peer_offers_checksum && g_work.offer_checksum;
    // This tag goes into the packet and the cookie but not into `a`: an existing association keeps
    // its tags until the cookie comes back and is accepted.
    uint32_t own = fresh_tag();
    uint8_t img[96];
    put_u32be(img, peer_tag);
    // 64 is the 4-byte header, 16 bytes of fixed fields and a 44-byte cookie parameter (4 plus
    // 40). The extension parameter makes it 72, and the tag in front makes the packet 76.
    int clen = 64 + (checksum ? 8 : 0);
    int n = 4 + put_chunk_header(img + 4, CT_INIT_ACK, 0, uint16_t(clen));
    put_u32be(img + n, own);
    put_u32be(img + n + 4, g_work.a_rwnd);
    put_u16be(img + n + 8, out_streams);
    put_u16be(img + n + 10, in_streams);
    put_u32be(img + n + 12, own);
    n += 16;
    put_u16be(img + n, kParamCookie);
    put_u16be(img + n + 2, 4 + kCookieBytes);
    cookie_make(img + n + 4, peer_tag, own, tie_a, tie_b, peer_window, out_streams, in_streams, peer, local, checksum);
    n += 4 + kCookieBytes;
    if (checksum) {
        put_u16be(img + n, kParamExt);
        put_u16be(img + n + 2, 8);
        img[n + 4] = 0;
        img[n + 5] = kExtChecksum;
        img[n + 6] = 0;
        img[n + 7] = 0;
        n += 8;
    }
    // Goes out without the trailer, even when one has just been offered; trailer_exempt lets an
    // INIT ACK through for this reason.
    quSifSendTo(img, size_t(n), peer, local);
}

// Needs no association, so it can also answer a cookie that is refused before one exists.
void send_error_to(const QuEndpoint& peer, const QuEndpoint& local, uint32_t tag, uint16_t code, const char* text,
                   bool checksum) {
    uint8_t img[96];
    put_u32be(img, tag);
    int cl = put_cause(img + 8, code, text);
    // recv_error wants the chunk length to be 4 plus the padded cause. For kStale, 12 characters,
    // the cause is 16 and the chunk 20, which fits. A text whose length is not a multiple of four
    // would be refused there.
    put_chunk_header(img + 4, CT_ERROR, 0, uint16_t(4 + 4 + std::strlen(text)));
    int32_t n = 8 + cl;
    if (checksum) add_trailer(img, n);
    quSifSendTo(img, size_t(n), peer, local);
}

// Only sends and counts; the caller must still stop the timers and close the association.
void send_abort(QWS_ESCTP_TCB* a) {
    send_simple(a, CT_ABORT, 0x01, a->peer_tag);
    stat_inc(ESTAT_ABORT_SENT);
}

// ---- timers ----

void timer_cb(void* user) {
    // One timer serves the handshake, shutdown and data retransmission, and `timer_kind` tells
    // which of them has expired.
    auto* a = static_cast<QWS_ESCTP_TCB*>(user);
    switch (a->timer_kind) {
        case TK_INIT:
        case TK_COOKIE:
            a->hs_retries++;
            // hs_tries counts the first sending too. With a value of 3, the first two expiries
            // send again and the third gives up. The waits grow because backoff() is given
            // hs_retries.
            if (a->hs_retries < g_work.hs_tries) {
                if (a->timer_kind == TK_INIT) send_init(a); else send_cookie_echo(a);
                stat_inc(ESTAT_TIMER_RTX);
                return;
            }
            stat_inc(a->timer_kind == TK_INIT ? ESTAT_INIT_EXHAUSTED : ESTAT_COOKIE_EXHAUSTED);
            fail_assoc(a, ESCTP_ERR_RETRIES);
            return;
        case TK_SHUTDOWN:
        case TK_SHUTDOWN_ACK:
            a->sd_retries++;
            // Same counting as for the handshake, with a counter of its own.
            if (a->sd_retries < g_work.sd_tries) {
                if (a->timer_kind == TK_SHUTDOWN) send_shutdown(a); else send_shutdown_ack(a, nullptr, 0);
                stat_inc(ESTAT_TIMER_RTX);
                return;
            }
            stat_inc(a->timer_kind == TK_SHUTDOWN ? ESTAT_SHUTDOWN_EXHAUSTED : ESTAT_SHUTDOWN_ACK_EXHAUSTED);
            // Set before fail_assoc, which leaves the state alone, so the owner's callback already
            // sees the association closed.
            a->state = QWE_ESCTP_STAT_CLOSED;
            fail_assoc(a, ESCTP_ERR_RETRIES);
            return;
        default:
            rtx_expired(a);
            return;
    }
}

void idle_cb(void* user) {
    auto* a = static_cast<QWS_ESCTP_TCB*>(user);
    // Asked again on expiry, since the limit may have been set to zero after the timer was
    // started.
    if (a->state < QWE_ESCTP_STAT_ESTABLISHED || g_work.idle_limit_ms == 0) return;
    // Idle time running out reaches the owner under the same code as used-up retries.
    fail_assoc(a, ESCTP_ERR_RETRIES);
}

// ---- receive helpers ----

struct ChunkInfo {
    int count = 0;
    bool has_data = false;      // DATA or unreliable DATA
    // Set for ABORT, SHUTDOWN and SHUTDOWN ACK as well. It sends quEsctpReceive to the general
    // walk, where data chunks are not handed up in place.
    bool has_other = false;     // anything but DATA, unreliable DATA and SACK
    bool has_ctl_end = false;   // ABORT, SHUTDOWN or SHUTDOWN ACK
    bool alone_kind = false;    // INIT, INIT ACK or SHUTDOWN COMPLETE
    int first_type = -1;
    // Offset from the start of the packet, or -1 when there is none; a real offset is at least 4,
    // behind the tag. If there are several SACK chunks, only the first is used.
    int sack_off = -1;
    int error_off = -1;
    bool has_shutdown = false;
    bool has_shutdown_ack = false;
};

// A type not listed here makes check_chunks refuse the whole packet, not just the chunk.
bool known_type(uint8_t t) {
    switch (t) {
        case CT_DATA: case CT_INIT: case CT_INIT_ACK: case CT_SACK: case CT_ABORT: case CT_SHUTDOWN:
        case CT_SHUTDOWN_ACK: case CT_ERROR: case CT_COOKIE_ECHO: case CT_COOKIE_ACK: case CT_SHUTDOWN_COMPLETE:
        case CT_UNREL:
            return true;
        default:
            return false;
    }
}

// Walks and checks every chunk header against the received length.
bool check_chunks(const uint8_t* p, int32_t len, ChunkInfo& ci) {
    // Starts behind the 4-byte tag. The later walks in quEsctpReceive rely on this pass for their
    // bounds and do not check lengths again.
    int32_t off = 4;
    while (off < len) {
        if (len - off < 4) return false;
        uint8_t type = p[off];
        uint16_t cl = get_u16be(p + off + 2);
        if (cl < 4 || cl > len - off) return false;  // a zero length would never advance
        if (!known_type(type)) return false;
        switch (type) {
            case CT_ABORT:
                if (cl > 4) {
                    if (cl < 8) return false;
                    // The cause length sits behind the cause code. The test for 8 bytes just above
                    // keeps this read inside the chunk.
                    uint16_t cause_len = get_u16be(p + off + 6);
                    if (cause_len != cl - 4 || cause_len > 68) return false;
                }
                ci.has_ctl_end = true;
                ci.has_other = true;
                break;
            case CT_SHUTDOWN:
                if (cl != 8) return false;
                ci.has_ctl_end = true;
                ci.has_other = true;
                ci.has_shutdown = true;
                break;
            case CT_SHUTDOWN_ACK:
                if (cl != 4) return false;
                ci.has_ctl_end = true;
                ci.has_other = true;
                ci.has_shutdown_ack = true;
                break;
            case CT_SHUTDOWN_COMPLETE:
                if (cl != 4) return false;
                ci.alone_kind = true;
                ci.has_other = true;
                break;
            case CT_INIT:
            case CT_INIT_ACK:
                ci.alone_kind = true;
                ci.has_other = true;
                break;
            case CT_DATA:
            case CT_UNREL:
                ci.has_data = true;
                break;
            case CT_SACK:
                if (ci.sack_off < 0) ci.sack_off = off;
                break;
            case CT_ERROR:
                if (ci.error_off < 0) ci.error_off = off;
                ci.has_other = true;
                break;
            default:
                ci.has_other = true;
                break;
        }
        if (ci.first_type < 0) ci.first_type = type;
        ci.count++;
        // The padding of the last chunk may be absent: with 5 bytes left and a length of 5, `off`
        // moves on by 8, past `len`, and the walk ends.
        off += pad4(cl);
    }
    if (ci.count == 0) return false;
    // Because these kinds come alone, quEsctpReceive can decide on them by the first type only.
    if (ci.alone_kind && ci.count != 1) return false;
    if (ci.has_ctl_end && ci.has_data) return false;
    return true;
}

// Parameters of INIT / INIT ACK. Returns false when malformed.
struct InitParams {
    // Points at the parameter header inside the packet, and cookie_len counts that header. It is
    // valid only as long as the packet is, so recv_init_ack copies the value out.
    const uint8_t* cookie = nullptr;
    int cookie_len = 0;
    bool ext = false;
    uint8_t ext_flags = 0;
    // Set when the list ends in a piece too short to be a parameter, or in a length below 4.
    // Parsing still succeeds: recv_init_ack drops such a chunk, while the INIT handlers ignore the
    // flag.
    bool short_param = false;
};

// Parameters of other types are stepped over, and so is a cookie in an INIT. Of several equal
// parameters the last one counts. What was found before a short tail stays in `ip`.
bool parse_params(const uint8_t* p, int len, bool is_init, InitParams& ip) {
    int off = 0;
    while (off < len) {
        if (len - off < 4) {
            ip.short_param = true;
            return true;
        }
        uint16_t type = get_u16be(p + off);
        uint16_t pl = get_u16be(p + off + 2);
        if (pl < 4) {
            ip.short_param = true;
            return true;
        }
        // Unlike a short tail, a parameter that runs past the chunk makes the whole chunk
        // malformed.
        if (pl > len - off) return false;
        if (type == kParamExt) {
            if (pl != 8) return false;
            if (p[off + 4] != 0) return false;
            ip.ext = true;
            ip.ext_flags = p[off + 5];
        } else if (type == kParamCookie && !is_init) {
            ip.cookie = p + off;
            ip.cookie_len = pl;
        }
        off += pad4(pl);
    }
    return true;
}

// Stores nothing: what the peer sent goes into the cookie, and the association is made only when
// that cookie returns.
void recv_init_noassoc(const uint8_t* c, int cl, const QuEndpoint& src, const QuEndpoint& dst) {
    // 20 bytes are the header and the fixed fields, so an INIT with no parameters at all counts as
    // malformed.
    if (cl <= 20) {
        stat_inc(ESTAT_MALFORMED);
        return;
    }
    uint32_t itag = get_u32be(c + 4);
    uint32_t win = get_u32be(c + 8);
    uint16_t os = get_u16be(c + 12);
    uint16_t is = get_u16be(c + 14);
    if (itag == 0 || os == 0 || is == 0) return;
    InitParams ip;
    if (!parse_params(c + 20, cl - 20, true, ip)) {
        stat_inc(ESTAT_MALFORMED);
        return;
    }
    send_init_ack(nullptr, src, dst, itag, win, os, is, ip.ext && (ip.ext_flags & kExtChecksum) != 0);
}

void recv_init_ack(QWS_ESCTP_TCB* a, uint32_t pkt_tag, const uint8_t* c, int cl) {
    // Also catches a second INIT ACK once the cookie has been echoed; it is counted under the
    // wrong-tag statistic.
    if (a->state != QWE_ESCTP_STAT_COOKIE_WAIT) {
        stat_inc(ESTAT_WRONG_TAG);
        return;
    }
    if (cl <= 20) {
        stat_inc(ESTAT_MALFORMED);
        return;
    }
    // The INIT ACK answers our INIT only when it comes back under our tag.
    if (pkt_tag != a->own_tag) {
        stat_inc(ESTAT_WRONG_TAG);
        return;
    }
    uint32_t itag = get_u32be(c + 4);
    uint32_t win = get_u32be(c + 8);
    uint16_t os = get_u16be(c + 12);
    uint16_t is = get_u16be(c + 14);
    if (os == 0 || is == 0 || itag == 0) {
        stat_inc(ESTAT_WRONG_TAG);
        return;
    }
    InitParams ip;
    if (!parse_params(c + 20, cl - 20, false, ip)) {
        stat_inc(ESTAT_MALFORMED);
        return;
    }
    if (ip.short_param) return;
    a->peer_tag = itag;
    a->peer_rwnd = win;
    // The peer's first TSN is taken from its tag, not from the TSN field of the chunk. The gap
    // record starts one below it, as if everything before had arrived.
    a->expected_tsn = itag;
    gap_reset(&a->gaps, itag - 1);
    a->checksum = g_work.offer_checksum && ip.ext && (ip.ext_flags & kExtChecksum) != 0;
    if (ip.cookie != nullptr && ip.cookie_len <= 4 + kCookieBytes) {
        // Tries the association's own pool first, then the general allocator. If both fail, the
        // INIT timer is still running and repeats the handshake.
        QWS_SBUF* b = sbufAllocFrom(a->pool, ip.cookie_len);
        if (b == nullptr) b = sbufAlloc(ip.cookie_len);
        if (b == nullptr) {
            stat_inc(ESTAT_NOBUF_RECV);
            return;
        }
        // The queue must hold one cookie only, since send_cookie_echo sends the first one it
        // finds.
        sbufQueueClear(&a->cookie);
        // Drops the 4-byte parameter header: what is echoed is the bare cookie.
        b->len = ip.cookie_len - 4;
        std::memcpy(b->data, ip.cookie + 4, size_t(b->len));
        sbufQueueAppend(&a->cookie, b);
    }
    // Gives the cookie phase its full number of tries, and the zero marks the first echo as fit
    // for a round-trip sample.
    a->hs_retries = 0;
    send_cookie_echo(a);
    a->state = QWE_ESCTP_STAT_COOKIE_ECHOED;
}

void recv_cookie_ack(QWS_ESCTP_TCB* a, int cl) {
    if (a->state != QWE_ESCTP_STAT_COOKIE_ECHOED) {
        stat_inc(ESTAT_WRONG_TAG);
        return;
    }
    if (cl < 4 || cl > 44) {
        stat_inc(ESTAT_MALFORMED);
        return;
    }
    quTmrMngStop(&a->timer);
    a->timer_kind = TK_RTX;
    sbufQueueClear(&a->cookie);
    // A COOKIE ECHO answered at its first sending is the first round-trip sample, so
    // the first data already has a measured time-out.
    if (a->hs_retries == 0) update_rto(a, quClockTicks() - a->hs_sent);
    // Must come before touch_idle and the callback, both of which go by an established
    // association.
    a->state = QWE_ESCTP_STAT_ESTABLISHED;
    stat_inc(ESTAT_ESTABLISHED);
    touch_idle(a);
    // On the opening side the record already names the association. On the accepting side it is
    // passed with null, for the callback to fill in.
    QWS_ESCTP_ADDR rec{a->peer, a->local, uint16_t(a->streams), uint16_t(a->streams), a};
    if (g_work.up != nullptr) g_work.up(a->owner, &rec);
}

bool cookie_stale(const uint8_t* ck) {
    uint32_t ts = get_u32be(ck + 20);
    // A cookie whose age is exactly the limit still passes.
    return quTickDiff(quClockTicks(), ts) > int32_t(quMsToTicks(g_work.cookie_life_ms));
}

// Loads the association from the cookie and starts both sequence spaces at the tags. The caller
// must have run cookie_valid first, and must not come here for a plain duplicate, as the counters
// would jump back.
void accept_cookie(QWS_ESCTP_TCB* a, const uint8_t* ck) {
    a->peer_tag = get_u32be(ck + 4);
    a->expected_tsn = a->peer_tag;
    gap_reset(&a->gaps, a->peer_tag - 1);
    a->own_tag = get_u32be(ck + 8);
    a->next_tsn = a->own_tag;
    a->lowest_unacked = a->own_tag;
    a->peer_rwnd = get_u32be(ck + 28);
    a->checksum = (ck[24] & kExtChecksum) != 0;
    sbufQueueClear(&a->cookie);
    send_cookie_ack(a);
}

void recv_cookie_echo(QWS_ESCTP_TCB* a, uint32_t pkt_tag, const uint8_t* c, int cl, const QuEndpoint& src,
                      const QuEndpoint& dst) {
    if (cl - 4 != kCookieBytes) {
        stat_inc(ESTAT_MALFORMED);
        return;
    }
    const uint8_t* ck = c + 4;
    // Comes before any field is used; up to here the 40 bytes are only what the sender claims.
    if (!cookie_valid(ck, src.addr, dst.addr)) {
        stat_inc(ESTAT_MALFORMED);
        return;
    }
    bool ck_checksum = (ck[24] & kExtChecksum) != 0;
    uint32_t ck_peer = get_u32be(ck + 4);
    uint32_t ck_own = get_u32be(ck + 8);
    if (a == nullptr) {
        // The authenticator covers the addresses of this packet but not its ports or its tag, so
        // those are compared with the cookie's fields.
        if (ck_own != pkt_tag || get_u16be(ck + 36) != src.port || get_u16be(ck + 38) != dst.port) {
            stat_inc(ESTAT_WRONG_TAG);
            return;
        }
        if (cookie_stale(ck)) {
            // No association exists yet, so the peer's tag and the choice of trailer come from the
            // cookie.
            send_error_to(src, dst, ck_peer, 3, kStale, ck_checksum);
            return;
        }
        // The callback is asked to supply an association in `rec.assoc`; leaving it null refuses
        // the peer, and the cookie is dropped without an answer. The callback runs before the
        // handshake state is loaded.
        QWS_ESCTP_ADDR rec{src, dst, get_u16be(ck + 32), get_u16be(ck + 34), nullptr};
        if (g_work.up != nullptr) g_work.up(nullptr, &rec);
        QWS_ESCTP_TCB* na = rec.assoc;
        if (na == nullptr) return;
        accept_cookie(na, ck);
        return;
    }
    // The peer wants to begin while we are waiting for its SHUTDOWN COMPLETE, so the SHUTDOWN ACK
    // is repeated with the reason attached.
    if (a->state == QWE_ESCTP_STAT_SHUTDOWN_ACK_SENT) {
        uint8_t cause[64];
        int n = put_cause(cause, 10, kShuttingDown);
        send_shutdown_ack(a, cause, n);
        return;
    }
    // Age matters only if the tags differ. A repeat of the cookie that built this association is
    // answered however old it is, which helps a peer whose COOKIE ACK was lost.
    if ((ck_peer != a->peer_tag || ck_own != a->own_tag) && cookie_stale(ck)) {
        send_error_to(src, dst, a->peer_tag, 3, kStale, a->checksum);
        return;
    }
    if (pkt_tag == a->own_tag) {
        // Same tags outside COOKIE_ECHOED means a repeated cookie: only the answer is sent again.
        // In COOKIE_ECHOED both ends were opening at once, and the cookie completes the
        // association.
        if (ck_peer == a->peer_tag && a->state != QWE_ESCTP_STAT_COOKIE_ECHOED) {
            send_cookie_ack(a);
        } else {
            accept_cookie(a, ck);
        }
        return;
    }
    // Matching tie tags with a new peer tag mean that the peer has started over. That is not
    // supported, and the error goes out under the peer tag we hold. The packet is still counted
    // under the wrong-tag statistic below.
    if (get_u32be(ck + 12) == a->tie_a && get_u32be(ck + 16) == a->tie_b && ck_peer != a->peer_tag) {
        send_error_to(src, dst, a->peer_tag, 0x7FFF, kNoRestart, a->checksum);
    }
    stat_inc(ESTAT_WRONG_TAG);
}

// Returns 0 if the error changes nothing, otherwise the code the caller must pass to fail_assoc.
int recv_error(QWS_ESCTP_TCB* a, const uint8_t* c, int cl) {
    if (cl <= 4 || cl < 8) {
        stat_inc(ESTAT_MALFORMED);
        return 0;
    }
    uint16_t code = get_u16be(c + 4);
    uint16_t clen = get_u16be(c + 6);
    // A cause length of 14 needs a chunk length of 20: the 4-byte header plus 14 padded to 16.
    if (clen < 4 || cl != 4 + pad4(clen)) {
        stat_inc(ESTAT_MALFORMED);
        return 0;
    }
    // A stale-cookie report is heeded only while our cookie is waiting for its answer.
    if (code == 3 && a->state == QWE_ESCTP_STAT_COOKIE_ECHOED) {
        quTmrMngStop(&a->timer);
        close_socket(a);
        return ESCTP_ERR_STALE;
    }
    // The code sent by recv_cookie_echo when it refuses a restart.
    if (code == 0x7FFF) {
        set_closed(a);
        return ESCTP_ERR_RESTART;
    }
    return 0;
}

// First-chunk types that may arrive without a valid trailer although one was agreed, for instance
// from an end that holds no association and so no agreement.
bool trailer_exempt(uint8_t type) {
    return type == CT_INIT || type == CT_INIT_ACK || type == CT_COOKIE_ECHO || type == CT_SHUTDOWN_COMPLETE ||
           type == CT_ABORT || type == CT_ERROR;
}

}  // namespace

// ---- shared helpers ----

void stat_inc(int word, uint32_t by) {
    uint32_t& w = g_work.cur[word];
    // Stops at the largest value instead of wrapping: 0xFFFFFFFE plus 3 gives 0xFFFFFFFF.
    w = (w > 0xFFFFFFFFu - by) ? 0xFFFFFFFFu : w + by;
}

void stat_set(int word, uint32_t v) { g_work.cur[word] = v; }

// Doubles the time-out once per earlier try, up to the cap. With an rto of 100 ticks, n = 3 and a
// cap of 500, it goes 100, 200, 400, 800 and returns 500. The loop ends at the cap, so a large n
// cannot overflow.
uint32_t backoff(const QWS_ESCTP_TCB* a, int n) {
    uint64_t v = uint64_t(uint32_t(a->rto));
    uint64_t cap = quMsToTicks(g_work.rto_max_ms);
    for (int i = 0; i < n && v < cap; ++i) v <<= 1;
    return uint32_t(v > cap ? cap : v);
}

// Replaces whatever the timer was waiting for, so only one of handshake, shutdown and
// retransmission can be pending at a time.
void arm_timer(QWS_ESCTP_TCB* a, int kind, uint32_t ticks) {
    a->timer_kind = kind;
    quTmrMngStart(&a->timer, int32_t(ticks));
}

// With the trailer agreed, it is written behind `len`, so `data` must have ESCTP_CHECK_BYTES free
// there.
void send_image(QWS_ESCTP_TCB* a, uint8_t* data, int32_t len) {
    if (a->checksum) add_trailer(data, len);
    quSifSendRawTo(a->sock, data, size_t(len), a->peer);
}

void send_buffer(QWS_ESCTP_TCB* a, QWS_SBUF* pkt) {
    if (a->checksum) {
        // The trailer becomes part of the buffer's length, so a buffer passed in again would get a
        // second trailer behind the first.
        int32_t len = pkt->len;
        add_trailer(pkt->data, len);
        pkt->len = len;
    }
    quSifSendUdpTo(pkt, a->sock, a->peer);
}

// Adds the running counters to the totals when an association ends. The running ones are not
// cleared here but in quEsctpCreate, so two calls without a create in between count the same
// events twice.
void fold_stats() {
    uint32_t* c = g_work.cur;
    uint32_t* t = g_work.total;
    for (int i = 0; i < ESCTP_STAT_WORDS; ++i) {
        switch (i) {
            case ESTAT_MAX_GAPS:
            case ESTAT_RTT_MAX:
                if (c[i] > t[i]) t[i] = c[i];
                break;
            case ESTAT_RTT_MIN:
                // A zero total means that no minimum has been recorded yet. Without that test zero
                // would win for good.
                if (t[i] == 0 || c[i] < t[i]) t[i] = c[i];
                break;
            case ESTAT_LAST_ERROR:
            case ESTAT_RTO:
                t[i] = c[i];
                break;
            case ESTAT_RTO_MAX:
                t[i] = quMsToTicks(g_work.rto_max_ms);
                break;
            case ESTAT_RTO_MIN:
                t[i] = quMsToTicks(g_work.rto_min_ms);
                break;
            default:
                // Words from ESTAT_PENDING_N up are copied as the latest value; adding them up
                // over associations is not wanted.
                if (i >= ESTAT_PENDING_N) {
                    t[i] = c[i];
                } else {
                    t[i] = (t[i] > 0xFFFFFFFFu - c[i]) ? 0xFFFFFFFFu : t[i] + c[i];
                }
        }
    }
}

// Does not change the state or close the socket; callers that need either do so first. The
// callback comes last, and the callers here return at once without touching `a` again.
void fail_assoc(QWS_ESCTP_TCB* a, int code) {
    stat_set(ESTAT_LAST_ERROR, uint32_t(code));
    quErrSet(code);
    quTmrMngStop(&a->timer);
    quTmrMngStop(&a->sack_timer);
    quTmrMngStop(&a->idle_timer);
    // Folded before the callback, because creating a new association there would clear the running
    // counters.
    fold_stats();
    if (g_work.lost != nullptr) g_work.lost(a->owner, code);
}

void update_rto(QWS_ESCTP_TCB* a, uint32_t r32) {
    int32_t r = int32_t(r32);
    // A negative sample, from a start time that lies ahead of the clock, is dropped.
    if (r < 0) return;
    if (!a->rtt_measured) {
        // The first sample sets everything: r = 100 gives srtt 100, rttvar 50 and rto 300.
        a->srtt = r;
        a->rttvar = r >> 1;
        a->rto = r + 4 * (r >> 1);
        a->rtt_measured = true;
    } else {
        // Later samples are blended in, with a quarter weight for the deviation and an eighth for
        // the mean. After 100, a sample of 60 gives d = 40, rttvar 37 + 10 = 47, srtt 87 + 7 = 94
        // and rto 282.
        int32_t d = a->srtt - r;
        if (d < 0) d = -d;
        a->rttvar = ((3 * a->rttvar) >> 2) + (d >> 2);
        a->srtt = ((7 * a->srtt) >> 3) + (r >> 3);
        // The shifts round down, so tiny values can reach zero: srtt 1 with sample 1 gives 0 + 0.
        if (a->srtt == 0) a->srtt = 100;
        a->rto = a->srtt + 4 * a->rttvar;
    }
    if (uint32_t(r) > g_work.cur[ESTAT_RTT_MAX]) g_work.cur[ESTAT_RTT_MAX] = uint32_t(r);
    if (uint32_t(r) < g_work.cur[ESTAT_RTT_MIN]) g_work.cur[ESTAT_RTT_MIN] = uint32_t(r);
    int32_t lo = int32_t(quMsToTicks(g_work.rto_min_ms));
    int32_t hi = int32_t(quMsToTicks(g_work.rto_max_ms));
    // Clamped after the estimate, so srtt and rttvar keep their measured values while the time-out
    // stays within the configured limits.
    if (a->rto < lo) a->rto = lo;
    if (a->rto > hi) a->rto = hi;
    g_work.cur[ESTAT_RTO] = uint32_t(a->rto);
}

int32_t round_trip(const QWS_ESCTP_TCB* a) {
    int32_t floor = int32_t(quMsToTicks(1));
    // The same sum as the time-out but without its configured limits, worked in 64 bits so that it
    // cannot overflow. Before the first sample it is zero, and the result is the floor of one
    // millisecond.
    int64_t v = int64_t(a->srtt) + 4 * int64_t(a->rttvar);
    if (v < floor) return floor;
    return v > 0x3FFFFFFF ? 0x3FFFFFFF : int32_t(v);
}

// Leaves the state to the caller, unlike send_shutdown_ack.
void send_shutdown(QWS_ESCTP_TCB* a) {
    uint8_t img[ESCTP_MAX_PACKET + ESCTP_CHECK_BYTES];
    put_u32be(img, a->peer_tag);
    put_chunk_header(img + 4, CT_SHUTDOWN, 0, 8);
    put_u32be(img + 8, a->gaps.cum);
    int32_t n = 12;
    // The SHUTDOWN chunk can report only the cumulative TSN, so a SACK is attached when there are
    // gaps to report. This is why the buffer is a full packet long.
    if (a->gaps.count > 0) {
        n += write_sack(a, img + n);
        stat_inc(ESTAT_SACK_SENT);
    }
    send_image(a, img, n);
    arm_timer(a, TK_SHUTDOWN, backoff(a, a->sd_retries));
}

// `cause` must already be padded, as put_cause leaves it; it then travels as an ERROR chunk behind
// the SHUTDOWN ACK.
void send_shutdown_ack(QWS_ESCTP_TCB* a, const uint8_t* cause, int cause_len) {
    uint8_t img[128];
    put_u32be(img, a->peer_tag);
    put_chunk_header(img + 4, CT_SHUTDOWN_ACK, 0, 4);
    int32_t n = 8;
    if (cause != nullptr && cause_len > 0) {
        put_chunk_header(img + n, CT_ERROR, 0, uint16_t(4 + cause_len));
        std::memcpy(img + n + 4, cause, size_t(cause_len));
        n += 4 + cause_len;
    }
    send_image(a, img, n);
    arm_timer(a, TK_SHUTDOWN_ACK, backoff(a, a->sd_retries));
    a->tie_a = a->tie_b = 0;
    a->state = QWE_ESCTP_STAT_SHUTDOWN_ACK_SENT;
}

// Run after received packets to see what the association must do next. While sent data awaits
// acknowledgement, only the timer is tended; once the retransmission queue is empty, a waiting
// shutdown can move on.
void progress(QWS_ESCTP_TCB* a) {
    if (QWS_SBUF* first = sbufQueuePeek(&a->rtx)) {
        // The timer follows the oldest unacknowledged chunk and restarts only when that chunk
        // changes or the timer is idle. Restarting on each packet would keep putting off the
        // retransmission.
        if (first->tsn != a->timer_tsn || !quTmrMngRunning(&a->timer)) {
            a->timer_tsn = first->tsn;
            arm_timer(a, TK_RTX, uint32_t(a->rto));
        }
        return;
    }
    switch (a->state) {
        case QWE_ESCTP_STAT_ESTABLISHED:
            if (a->timer_kind == TK_RTX) quTmrMngStop(&a->timer);
            break;
        case QWE_ESCTP_STAT_SHUTDOWN_PENDING:
            a->sd_retries = 0;
            send_shutdown(a);
            a->state = QWE_ESCTP_STAT_SHUTDOWN_SENT;
            break;
        case QWE_ESCTP_STAT_SHUTDOWN_RECEIVED:
            a->sd_retries = 0;
            // The peer's SHUTDOWN is answered only here, after our own sent data has been
            // acknowledged. send_shutdown_ack sets the new state.
            send_shutdown_ack(a, nullptr, 0);
            break;
        default:
            break;
    }
}

}  // namespace esctp

using namespace esctp;

// ---- API ----

int quEsctpInit(uint32_t a_rwnd, int* error) {
    if (g_work.init) {
        if (error != nullptr) *error = ESCTP_ERR_TWICE;
        return -1;
    }
    // The totals are carried over the reset below. Callbacks, the checksum offer and the idle
    // limit are not, and the cookie key is drawn anew, so all of these must be set after this
    // call.
    uint32_t total[ESCTP_STAT_WORDS];
    std::memcpy(total, g_work.total, sizeof total);
    g_work = Work{};
    std::memcpy(g_work.total, total, sizeof total);
    g_work.a_rwnd = a_rwnd;
    if (RAND_bytes(g_cookie_key, sizeof g_cookie_key) != 1) {
        // Without the system's generator the key still differs per start.
        for (auto& b : g_cookie_key) b = uint8_t(quRand(256) - 1);
    }
    int err = 0;
    quSifInit(&err);
    // From here on received datagrams go to quEsctpReceive, which takes over the buffers.
    quSifSetDatagramHandler(quEsctpReceive);
    // Starts at a very large value, so the first sample becomes the minimum. quEsctpGetStat passes
    // this value through as it is.
    g_work.cur[ESTAT_RTT_MIN] = 0x7FFFFFFF;
    g_work.init = true;
    return 0;
}

void quEsctpExit() {
    if (!g_work.init) return;
    quSifExit();
    // Only lets go of the list: the associations are neither destroyed nor told. Their storage
    // belongs to whoever created them.
    g_work.registry = nullptr;
    g_work.init = false;
}

bool quEsctpIsInit() { return g_work.init; }

void quEsctpSetCallbacks(EsctpUp up, EsctpData data, EsctpLost lost, EsctpClosed closed) {
    g_work.up = up;
    g_work.data = data;
    g_work.lost = lost;
    g_work.closed = closed;
}

void quEsctpGetCallbacks(EsctpUp* up, EsctpData* data, EsctpLost* lost, EsctpClosed* closed) {
    *up = g_work.up;
    *data = g_work.data;
    *lost = g_work.lost;
    *closed = g_work.closed;
}

void quEsctpSetCookieKey(const uint8_t* key, int len) {
    // A key under 32 bytes is filled up with zeros, a longer one is cut to 32.
    std::memset(g_cookie_key, 0, sizeof g_cookie_key);
    if (key != nullptr && len > 0) std::memcpy(g_cookie_key, key, size_t(len < 32 ? len : 32));
}

// Counts for later handshakes only; an established association keeps what it agreed.
void quEsctpSetChecksumOffer(bool on) { g_work.offer_checksum = on; }
void quEsctpSetIdleLimit(uint32_t ms) { g_work.idle_limit_ms = ms; }

QWS_ESCTP_TCB* quEsctpCreate(void* owner, QWS_ESCTP_TCB* a, int streams, int slots, const QuEndpoint& peer,
                             const QuEndpoint& local, QWS_SBUF_POOL* pool) {
    if (a == nullptr || !g_work.init) return nullptr;
    // `a` is the caller's storage and must not be registered at this moment, as clearing its links
    // would cut the registry. It has to go through quEsctpDestroy before the storage is given up.
    std::memset(static_cast<void*>(a), 0, sizeof *a);
    a->owner = owner;
    a->streams = streams;
    a->peer = peer;
    a->local = local;
    a->pool = pool;
    sbufQueueCreate(&a->pending, 0);
    sbufQueueCreate(&a->outbound, 0);
    sbufQueueCreate(&a->rtx, 0);
    sbufQueueCreate(&a->reasm, 0);
    sbufQueueCreate(&a->cookie, 0);
    a->gaps.capacity = ESCTP_GAP_TRACK;
    std::memset(a->order.map, 0xFF, sizeof a->order.map);
    // Outside 1 to 128 the association gets no ordering slots: capacity stays 0 and the pointer
    // null.
    if (slots > 0 && slots <= 128) {
        a->order.capacity = uint8_t(slots);
        a->order.slots = a->slot_storage;
    }
    a->own_rwnd = g_work.a_rwnd;
    a->peer_rwnd = g_work.a_rwnd;
    a->rto = int32_t(quMsToTicks(g_work.rto_init_ms));
    a->timer_kind = TK_INIT;
    quTmrMngCreate(&a->timer, timer_cb, a);
    quTmrMngCreate(&a->sack_timer, sack_timer_cb, a);
    quTmrMngCreate(&a->idle_timer, idle_cb, a);
    a->sack_delay = quMsToTicks(g_work.sack_delay_ms);
    // An incoming association finds a socket that is already open. If there is none, `sock` stays
    // null until quEsctpOpen makes one.
    a->sock = quSifFind(local, peer);
    if (a->sock != nullptr) a->sock->owner = a;
    a->reg_next = g_work.registry;
    if (g_work.registry != nullptr) g_work.registry->reg_prev = a;
    g_work.registry = a;
    // The running counters restart with each new association, even if others are active; only the
    // folded totals remain.
    std::memset(g_work.cur, 0, sizeof g_work.cur);
    g_work.cur[ESTAT_RTT_MIN] = 0x7FFFFFFF;
    return a;
}

int quEsctpOpen(QWS_ESCTP_TCB* a) {
    if (a == nullptr || a->state != QWE_ESCTP_STAT_CLOSED) return ESCTP_ERR_OPEN_STATE;
    // A socket still open from before is used again.
    if (a->sock == nullptr || a->sock->state != QU_SIF_OPEN) {
        int err = 0;
        a->sock = quSifOpenUdp(a, &a->sock_storage, a->peer, a->local, &err);
        // The two bind errors pass through, so the caller can tell an occupied port from other
        // socket trouble.
        if (a->sock == nullptr) return (err == QU_SIF_BIND || err == QU_SIF_ADDR_IN_USE) ? err : ESCTP_ERR_SOCKET;
        // Takes over the port the socket really got. find_assoc compares it, so answers would not
        // be matched without this.
        a->local.port = a->sock->local.port;
    }
    a->hs_retries = 0;
    send_init(a);
    return 0;
}

int quEsctpShutdown(QWS_ESCTP_TCB* a) {
    if (a == nullptr || a->state != QWE_ESCTP_STAT_ESTABLISHED) return ESCTP_ERR_SHUTDOWN_STATE;
    // Data still queued or unacknowledged goes first. The state alone records the wish, and
    // progress() sends the SHUTDOWN later.
    if (a->rtx.count > 0 || a->outbound.count > 0) {
        a->state = QWE_ESCTP_STAT_SHUTDOWN_PENDING;
        return 0;
    }
    a->hs_retries = 0;
    a->sd_retries = 0;
    a->state = QWE_ESCTP_STAT_SHUTDOWN_SENT;
    send_shutdown(a);
    return 0;
}

void quEsctpAbort(QWS_ESCTP_TCB* a) {
    if (a == nullptr || !g_work.init) return;
    stop_timers(a);
    // The ABORT needs the open socket, so it goes out before close_socket. The owner gets no
    // callback from here.
    if (a->sock != nullptr && a->sock->state == QU_SIF_OPEN && a->state != QWE_ESCTP_STAT_CLOSED) send_abort(a);
    close_socket(a);
    fold_stats();
    a->state = QWE_ESCTP_STAT_CLOSED;
}

// Frees what the association holds but sends nothing to the peer; shut down or abort first if the
// peer is to know.
void quEsctpDestroy(QWS_ESCTP_TCB* a) {
    if (a == nullptr) return;
    quTmrMngDelete(&a->timer);
    quTmrMngDelete(&a->sack_timer);
    quTmrMngDelete(&a->idle_timer);
    data_destroy(a);
    sbufQueueDestroy(&a->pending, 0);
    sbufQueueDestroy(&a->outbound, 0);
    sbufQueueDestroy(&a->rtx, 0);
    sbufQueueDestroy(&a->reasm, 0);
    sbufQueueDestroy(&a->cookie, 0);
    a->order.slots = nullptr;
    // Closes only the socket embedded in the association, which would vanish with its storage. A
    // shared socket is left open.
    if (a->sock == &a->sock_storage && a->sock->state == QU_SIF_OPEN) quSifCloseUdp(a->sock);
    // Walks the links themselves, so the head needs no special case, and an association that is
    // not in the list is simply not found.
    for (QWS_ESCTP_TCB** p = &g_work.registry; *p != nullptr; p = &(*p)->reg_next) {
        if (*p == a) {
            *p = a->reg_next;
            if (a->reg_next != nullptr) a->reg_next->reg_prev = a->reg_prev;
            break;
        }
    }
    a->reg_next = a->reg_prev = nullptr;
}

void quEsctpPoll() {
    if (!g_work.init) return;
    // reg_next is read after probe_expired returns, so `a` must still exist and be linked at that
    // point.
    for (QWS_ESCTP_TCB* a = g_work.registry; a != nullptr; a = a->reg_next) probe_expired(a);
}

// A non-zero `which` selects the totals, which include an association only after it has ended.
// Times are kept in ticks and handed out in milliseconds.
void quEsctpGetStat(int which, uint32_t out[ESCTP_STAT_WORDS]) {
    const uint32_t* src = which != 0 ? g_work.total : g_work.cur;
    std::memcpy(out, src, sizeof(uint32_t) * ESCTP_STAT_WORDS);
    out[ESTAT_RTT_MAX] = quTicksToMs(src[ESTAT_RTT_MAX]);
    out[ESTAT_RTT_MIN] = src[ESTAT_RTT_MIN] == 0x7FFFFFFF ? 0x7FFFFFFF : quTicksToMs(src[ESTAT_RTT_MIN]);
    out[ESTAT_RTO] = quTicksToMs(src[ESTAT_RTO]);
    out[ESTAT_RTO_MAX] = g_work.rto_max_ms;
    out[ESTAT_RTO_MIN] = g_work.rto_min_ms;
}

void quEsctpReceive(QWS_SBUF* pkt) {
    if (pkt == nullptr) return;
    if (!g_work.init) {
        sbufFree(pkt);
        return;
    }
    uint8_t* p = pkt->data;
    int32_t len = pkt->len;
    // 8 bytes are the tag and one chunk header, so the reads of the first chunk's type and length
    // below stay in bounds.
    if (len < 8 || len > ESCTP_MAX_PACKET + ESCTP_CHECK_BYTES) {
        stat_inc(ESTAT_MALFORMED);
        sbufFree(pkt);
        return;
    }
    const QuEndpoint src{pkt->src_addr, pkt->src_port};
    const QuEndpoint dst{pkt->local_addr, pkt->local_port};
    QWS_ESCTP_TCB* a = find_assoc(src, dst.port);
    if (a != nullptr && a->checksum) {
        // A packet of 12 bytes is the shortest that can carry a trailer: the CRC covers the first
        // 8. A good trailer is cut off before the chunks are checked, or it would be read as a
        // chunk.
        bool ok = len >= 12 && calc_crc32(len - ESCTP_CHECK_BYTES, p) == get_u32be(p + len - ESCTP_CHECK_BYTES);
        if (ok) {
            len -= ESCTP_CHECK_BYTES;
        } else if (!trailer_exempt(p[4])) {
            stat_inc(ESTAT_MALFORMED);
            sbufFree(pkt);
            return;
        }
    }
    // The first test allowed for a trailer; a packet from which none was removed must keep to the
    // plain limit.
    if (len > ESCTP_MAX_PACKET) {
        stat_inc(ESTAT_MALFORMED);
        sbufFree(pkt);
        return;
    }
    pkt->len = len;
    ChunkInfo ci;
    if (!check_chunks(p, len, ci)) {
        stat_inc(ESTAT_MALFORMED);
        sbufFree(pkt);
        return;
    }
    const uint32_t tag = get_u32be(p);
    const uint8_t* c0 = p + 4;
    const int cl0 = get_u16be(c0 + 2);

    // Without an association only the two chunks that can lead to one are answered; anything else
    // is dropped uncounted.
    if (a == nullptr) {
        if (ci.first_type == CT_INIT) recv_init_noassoc(c0, cl0, src, dst);
        else if (ci.first_type == CT_COOKIE_ECHO) recv_cookie_echo(nullptr, tag, c0, cl0, src, dst);
        sbufFree(pkt);
        return;
    }

    switch (ci.first_type) {
        case CT_INIT:
            // Relies on the order of the states. An INIT here is a simultaneous opening or a
            // restart. The answer changes only the tie tags of `a`, and the returning cookie
            // decides which it was.
            if (a->state >= QWE_ESCTP_STAT_COOKIE_WAIT && a->state <= QWE_ESCTP_STAT_SHUTDOWN_RECEIVED) {
                if (cl0 > 20) {
                    InitParams ip;
                    if (parse_params(c0 + 20, cl0 - 20, true, ip) && get_u32be(c0 + 4) != 0) {
                        send_init_ack(a, src, dst, get_u32be(c0 + 4), get_u32be(c0 + 8), get_u16be(c0 + 12),
                                      get_u16be(c0 + 14), ip.ext && (ip.ext_flags & kExtChecksum) != 0);
                    }
                }
            } else if (a->state == QWE_ESCTP_STAT_SHUTDOWN_ACK_SENT) {
                // The peer has begun anew and may have missed our SHUTDOWN ACK, so it is sent
                // again.
                send_shutdown_ack(a, nullptr, 0);
            }
            sbufFree(pkt);
            return;
        case CT_INIT_ACK:
            recv_init_ack(a, tag, c0, cl0);
            sbufFree(pkt);
            return;
        case CT_COOKIE_ECHO:
            recv_cookie_echo(a, tag, c0, cl0, src, dst);
            sbufFree(pkt);
            return;
        default:
            break;
    }
    const bool early = a->state == QWE_ESCTP_STAT_COOKIE_WAIT || a->state == QWE_ESCTP_STAT_COOKIE_ECHOED;
    if (ci.has_shutdown && early) {
        stat_inc(ESTAT_WRONG_TAG);
        sbufFree(pkt);
        return;
    }
    // The peer is still ending an earlier association. It is answered under the tag it sent, with
    // the flag that says so, and this must come before the tag check, which that tag would fail.
    if (ci.has_shutdown_ack && early) {
        send_simple(a, CT_SHUTDOWN_COMPLETE, 0x01, tag);
        sbufFree(pkt);
        return;
    }
    if (ci.first_type == CT_SHUTDOWN_COMPLETE) {
        bool t_bit = (c0[1] & 0x01) != 0;
        // Our own tag is accepted, or the peer's tag when the flag marks it as sent back to us.
        if (a->state == QWE_ESCTP_STAT_SHUTDOWN_ACK_SENT && (tag == a->own_tag || (t_bit && tag == a->peer_tag))) {
            sbufFree(pkt);
            set_closed(a);
            fold_stats();
            // The second argument tells the two ends apart: 0 for the one that received the
            // SHUTDOWN COMPLETE, 1 for the one that sent it.
            if (g_work.closed != nullptr) g_work.closed(a->owner, 0);
            return;
        }
        sbufFree(pkt);
        return;
    }
    // The handlers above check tags in their own way; from here on a packet must carry our tag.
    if (tag != a->own_tag) {
        stat_inc(ESTAT_WRONG_TAG);
        sbufFree(pkt);
        return;
    }
    touch_idle(a);
    if (ci.error_off >= 0) {
        const uint8_t* ec = p + ci.error_off;
        // Read before the packet is freed, since `ec` points into it. An ERROR ends the handling
        // here, and other chunks in the packet are not looked at.
        int r = recv_error(a, ec, get_u16be(ec + 2));
        sbufFree(pkt);
        if (r == ESCTP_ERR_RESTART || r == ESCTP_ERR_STALE) fail_assoc(a, r);
        return;
    }
    // The SACK is applied before any data in the same packet, wherever it stands.
    if (ci.sack_off >= 0) {
        const uint8_t* sc = p + ci.sack_off;
        recv_sack(a, sc, get_u16be(sc + 2));
        if (!ci.has_data && !ci.has_other) {
            sbufFree(pkt);
            progress(a);
            return;
        }
    }
    // Counted per packet; after the general walk they decide whether a SACK goes out at once.
    a->ooo_seen = 0;
    a->dup_seen = 0;
    if (!ci.has_other) {
        // DATA only (besides a SACK): the last chunk is handed up in the packet's own buffer.
        int32_t off = 4;
        int32_t last = -1;
        for (int32_t o = 4; o < len; o += pad4(get_u16be(p + o + 2))) {
            if (p[o] == CT_DATA || p[o] == CT_UNREL) last = o;
        }
        bool kept = false;
        while (off < len) {
            uint8_t type = p[off];
            int cl = get_u16be(p + off + 2);
            int next = off + pad4(cl);
            if (type == CT_DATA || type == CT_UNREL) {
                // Earlier chunks pass null, because the buffer must still serve the chunks behind
                // them.
                QWS_SBUF* inplace = off == last ? pkt : nullptr;
                int r = type == CT_DATA ? recv_data(a, p + off, cl, inplace) : recv_unrel(a, p + off, cl, inplace);
                // These results mean that the buffer was not taken and has to be freed here. After
                // any other result it belongs to the receiver, and freeing it would be a double
                // free.
                if (inplace != nullptr && r != ESCTP_ERR_MALFORMED && r != ESCTP_ERR_DUP && r != ESCTP_ERR_NO_BUFFER &&
                    r != ESCTP_ERR_GAPS)
                    kept = true;
                if (r == ESCTP_ERR_STREAM) {
                    if (!kept) sbufFree(pkt);
                    fail_assoc(a, r);
                    return;
                }
            }
            off = next;
        }
        if (!kept) sbufFree(pkt);
        progress(a);
        return;
    }
    bool data_seen = false;
    int32_t off = 4;
    while (off < len) {
        uint8_t type = p[off];
        int cl = get_u16be(p + off + 2);
        const uint8_t* c = p + off;
        off += pad4(cl);
        switch (type) {
            case CT_DATA:
            case CT_UNREL: {
                data_seen = true;
                // Null buffer: the packet also holds control chunks and is freed at the end of
                // this walk.
                int r = type == CT_DATA ? recv_data(a, c, cl, nullptr) : recv_unrel(a, c, cl, nullptr);
                if (r == ESCTP_ERR_STREAM) {
                    sbufFree(pkt);
                    fail_assoc(a, r);
                    return;
                }
                break;
            }
            case CT_ABORT:
                sbufFree(pkt);
                set_closed(a);
                stat_inc(ESTAT_ABORT_RECV);
                fail_assoc(a, ESCTP_ERR_ABORT);
                return;
            case CT_SHUTDOWN:
                a->sd_retries = 0;
                // Only noted here; progress() at the end sends the SHUTDOWN ACK once our own data
                // is acknowledged.
                if (a->state == QWE_ESCTP_STAT_ESTABLISHED) {
                    a->state = QWE_ESCTP_STAT_SHUTDOWN_RECEIVED;
                } else if (a->state == QWE_ESCTP_STAT_SHUTDOWN_SENT) {
                    // Both ends sent SHUTDOWN. The mark lets the peer's SHUTDOWN ACK close the
                    // association even though we have moved on to SHUTDOWN_ACK_SENT.
                    a->shutdown_both = true;
                    send_shutdown_ack(a, nullptr, 0);
                }
                break;
            case CT_SHUTDOWN_ACK:
                if (a->state == QWE_ESCTP_STAT_SHUTDOWN_SENT ||
                    (a->state == QWE_ESCTP_STAT_SHUTDOWN_ACK_SENT && a->shutdown_both)) {
                    quTmrMngStop(&a->timer);
                    // Must go out before set_closed, which may close the socket.
                    send_simple(a, CT_SHUTDOWN_COMPLETE, 0, a->peer_tag);
                    sbufFree(pkt);
                    set_closed(a);
                    fold_stats();
                    if (g_work.closed != nullptr) g_work.closed(a->owner, 1);
                    return;
                }
                break;
            case CT_COOKIE_ACK:
                // Establishes the association in the middle of the walk, so data behind the COOKIE
                // ACK in the same packet already meets an established one.
                recv_cookie_ack(a, cl);
                break;
            default:
                break;
        }
    }
    sbufFree(pkt);
    // The peer was still sending when our SHUTDOWN went out. A new one carries the current
    // cumulative TSN, acknowledges this data and restarts the timer.
    if (a->state == QWE_ESCTP_STAT_SHUTDOWN_SENT && data_seen) send_shutdown(a);
    if (a->ooo_seen != 0 || a->dup_seen != 0) send_sack(a);
    progress(a);
}
