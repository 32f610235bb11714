// The association on the in-memory network: handshake, shutdown, timers,
// retransmission, SACK gaps, order, sizes, silent peers and forged input.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <cstring>

#include "base/bytes.h"
#include "base/crc32.h"
#include "gamenet/qu_timer.h"
#include "harness.h"

namespace {

using bytes::get_u16be;
using bytes::get_u32be;
using bytes::put_u16be;
using bytes::put_u32be;

// A packet for `to`'s association, under its tag, with the trailer when agreed.
std::vector<uint8_t> packet_for(const Side& to, std::vector<uint8_t> chunks) {
    std::vector<uint8_t> p(4);
    put_u32be(p.data(), to.tcb.own_tag);
    p.insert(p.end(), chunks.begin(), chunks.end());
    if (to.tcb.checksum) {
        uint32_t crc = calc_crc32(int64_t(p.size()), p.data());
        p.resize(p.size() + 4);
        put_u32be(p.data() + p.size() - 4, crc);
    }
    return p;
}

std::vector<uint8_t> data_chunk(uint32_t tsn, uint16_t stream, uint16_t ssn, uint8_t flags, size_t payload,
                                uint8_t type = 0) {
    std::vector<uint8_t> c(12 + ((payload + 3) & ~size_t(3)), 0);
    c[0] = type;
    c[1] = flags;
    put_u16be(c.data() + 2, uint16_t(12 + payload));
    put_u32be(c.data() + 4, tsn);
    put_u16be(c.data() + 8, stream);
    put_u16be(c.data() + 10, ssn);
    for (size_t i = 0; i < payload; ++i) c[12 + i] = uint8_t(tsn + i);
    return c;
}

// SACK chunks B sent to A, newest last: {cum, blocks (start, end offsets)}.
struct SackSeen {
    uint32_t cum;
    std::vector<std::pair<uint16_t, uint16_t>> blocks;
};
std::vector<SackSeen> sacks_in(const std::vector<MemNet::Record>& tap, const QuEndpoint& from) {
    std::vector<SackSeen> out;
    for (const auto& r : tap) {
        if (!(r.from == from) || r.bytes.size() < 8) continue;
        size_t off = 4;
        while (off + 4 <= r.bytes.size()) {
            uint16_t cl = get_u16be(r.bytes.data() + off + 2);
            if (cl < 4 || off + cl > r.bytes.size()) break;
            if (r.bytes[off] == 3) {
                SackSeen s{get_u32be(r.bytes.data() + off + 4), {}};
                uint16_t n = get_u16be(r.bytes.data() + off + 12);
                for (uint16_t i = 0; i < n; ++i)
                    s.blocks.emplace_back(get_u16be(r.bytes.data() + off + 16 + 4 * i),
                                          get_u16be(r.bytes.data() + off + 18 + 4 * i));
                out.push_back(s);
            }
            off += (cl + 3u) & ~3u;
        }
    }
    return out;
}

class EsctpTest : public ::testing::Test {
protected:
    NetEnv env;
    Pair pair{env};
};

TEST_F(EsctpTest, HandshakeThenGracefulShutdownClosesBothSides) {
    ASSERT_TRUE(pair.connect());
    EXPECT_EQ(pair.a.tcb.state, QWE_ESCTP_STAT_ESTABLISHED);
    EXPECT_EQ(pair.b.tcb.state, QWE_ESCTP_STAT_ESTABLISHED);
    EXPECT_TRUE(pair.a.tcb.checksum && pair.b.tcb.checksum);
    ASSERT_TRUE(pair.send(pair.a, 0, pattern_bytes(100, 1)));
    ASSERT_EQ(quEsctpShutdown(&pair.a.tcb), 0);
    ASSERT_TRUE(pair.run_until([&] { return pair.a.closed >= 0 && pair.b.closed >= 0; }, 20000));
    EXPECT_EQ(pair.a.closed, 1);  // this side began it
    EXPECT_EQ(pair.b.closed, 0);
    EXPECT_EQ(pair.a.tcb.state, QWE_ESCTP_STAT_CLOSED);
    EXPECT_EQ(pair.b.tcb.state, QWE_ESCTP_STAT_CLOSED);
    EXPECT_EQ(quEsctpShutdown(&pair.a.tcb), ESCTP_ERR_SHUTDOWN_STATE);
}

TEST_F(EsctpTest, ShutdownFromBothEndsAtOnceEndsClosedByBoth) {
    ASSERT_TRUE(pair.connect());
    ASSERT_EQ(quEsctpShutdown(&pair.a.tcb), 0);
    ASSERT_EQ(quEsctpShutdown(&pair.b.tcb), 0);
    ASSERT_TRUE(pair.run_until([&] { return pair.a.closed >= 0 && pair.b.closed >= 0; }, 20000));
    EXPECT_EQ(pair.a.closed, 1);
    EXPECT_EQ(pair.b.closed, 1);
}

TEST_F(EsctpTest, InitIsTriedEightTimesWithBackOffThenLost) {
    std::vector<MemNet::Record> tap;
    env.net.tap = &tap;
    env.net.impair.loss = 1.0;
    ASSERT_EQ(quEsctpOpen(&pair.a.tcb), 0);
    pair.run_until([&] { return pair.a.lost != 0; }, 400000);
    EXPECT_EQ(pair.a.lost, ESCTP_ERR_RETRIES);
    ASSERT_EQ(tap.size(), 8u);
    EXPECT_EQ(stat_word(ESTAT_INIT_EXHAUSTED), 1u);
    env.net.tap = nullptr;
}

TEST_F(EsctpTest, DataIsResentFiveTimesWithDoublingTimeoutThenLost) {
    ASSERT_TRUE(pair.connect());
    std::vector<MemNet::Record> tap;
    env.net.tap = &tap;
    env.net.impair.loss = 1.0;
    quEsctpSetIdleLimit(0);
    ASSERT_TRUE(pair.send(pair.a, 0, pattern_bytes(64, 2)));
    std::vector<uint64_t> sent_at;
    size_t seen = 0;
    uint64_t lost_at = 0;
    pair.run_until(
        [&] {
            for (; seen < tap.size(); ++seen)
                if (tap[seen].from == Pair::kA) sent_at.push_back(MemNet::now_us() / 1000);
            if (pair.a.lost != 0 && lost_at == 0) lost_at = MemNet::now_us() / 1000;
            return pair.a.lost != 0;
        },
        400000);
    quEsctpSetIdleLimit(25000);
    EXPECT_EQ(pair.a.lost, ESCTP_ERR_RETRIES);
    ASSERT_FALSE(sent_at.empty());
    // The handshake measured the round trip, so the time-out starts at its 1 s floor
    // and doubles with each of the five resends; the association fails at the sixth
    // expiry. Early probes in the first second count for nothing.
    const uint64_t t0 = sent_at.front();
    uint64_t due = t0;
    for (int i = 0; i < 5; ++i) {
        due += 1000u << i;
        bool found = std::any_of(sent_at.begin(), sent_at.end(), [&](uint64_t t) { return t >= due && t <= due + 250; });
        EXPECT_TRUE(found) << "timer resend " << i + 1 << " near " << due - t0 << " ms";
    }
    EXPECT_NEAR(double(lost_at - t0), double(due + (1000u << 5) - t0), 250.0);
    EXPECT_EQ(stat_word(ESTAT_TIMER_RTX), 5u);
    EXPECT_EQ(stat_word(ESTAT_DATA_EXHAUSTED), 1u);
    // Between the timer's resends nothing more goes out than the few probes of the first second.
    EXPECT_LE(sent_at.size(), 6u + 12u);
    env.net.tap = nullptr;
}

TEST_F(EsctpTest, ImpairedNetworkDeliversEveryMessageOnceAndInOrder) {
    ASSERT_TRUE(pair.connect());
    env.net.impair = MemNetImpair{0.05, 0.05, 0.3, 5000, 20000, 0};
    std::vector<std::vector<uint8_t>> sent;
    for (int i = 0; i < 300; ++i) {
        size_t n = (i % 7 == 0) ? 4000 + size_t(i) * 13 : 20 + size_t(i) * 3;
        sent.push_back(pattern_bytes(n, uint32_t(i)));
        ASSERT_TRUE(pair.send(pair.a, i % 3, sent.back()));
        if (i % 10 == 9) pair.run_ms(5);
    }
    ASSERT_TRUE(pair.run_until([&] { return pair.b.got.size() >= sent.size(); }, 120000));
    pair.run_ms(2000);
    ASSERT_EQ(pair.b.got.size(), sent.size());
    // Per stream, messages arrive in the order sent.
    for (int s = 0; s < 3; ++s) {
        std::vector<std::vector<uint8_t>> want;
        std::vector<std::vector<uint8_t>> have;
        for (size_t i = 0; i < sent.size(); ++i)
            if (int(i % 3) == s) want.push_back(sent[i]);
        for (const auto& d : pair.b.got)
            if (d.stream == s) have.push_back(d.bytes);
        EXPECT_EQ(have, want) << "stream " << s;
    }
    EXPECT_EQ(pair.a.lost, 0);
    EXPECT_GT(stat_word(ESTAT_DUP_RECV), 0u);
}

TEST_F(EsctpTest, SackReportsGapsAsOffsetsAndNeverListsDuplicates) {
    quEsctpSetChecksumOffer(false);
    ASSERT_TRUE(pair.connect());
    quEsctpSetChecksumOffer(true);
    std::vector<MemNet::Record> tap;
    env.net.tap = &tap;
    const uint32_t base = pair.b.tcb.gaps.cum;  // "9" of the example
    for (uint32_t d : {1u, 3u, 5u}) {
        auto p = packet_for(pair.b, data_chunk(base + d, 0, uint16_t(d), 0x03, 8));
        env.net.inject(Pair::kA, Pair::kB, p.data(), p.size());
    }
    auto dup = packet_for(pair.b, data_chunk(base + 1, 0, 1, 0x03, 8));
    env.net.inject(Pair::kA, Pair::kB, dup.data(), dup.size());
    pair.run_ms(300);
    auto sacks = sacks_in(tap, Pair::kB);
    ASSERT_FALSE(sacks.empty());
    const SackSeen& last = sacks.back();
    EXPECT_EQ(last.cum, base + 1);
    std::vector<std::pair<uint16_t, uint16_t>> want{{2, 2}, {4, 4}};
    EXPECT_EQ(last.blocks, want);
    EXPECT_EQ(stat_word(ESTAT_DUP_RECV), 1u);
    env.net.tap = nullptr;
}

TEST_F(EsctpTest, GapsBeyondWhatOneSackCarriesAreKept) {
    quEsctpSetChecksumOffer(false);
    ASSERT_TRUE(pair.connect());
    quEsctpSetChecksumOffer(true);
    std::vector<MemNet::Record> tap;
    env.net.tap = &tap;
    const uint32_t base = pair.b.tcb.gaps.cum;
    // TSNs base+2, base+4, ... base+40: twenty separate gaps, more than a SACK's twelve.
    for (uint32_t i = 1; i <= 20; ++i) {
        auto p = packet_for(pair.b, data_chunk(base + 2 * i, 1, 0, 0x07, 4));
        env.net.inject(Pair::kA, Pair::kB, p.data(), p.size());
    }
    pair.run_ms(300);
    EXPECT_EQ(pair.b.lost, 0);
    EXPECT_EQ(pair.b.got.size(), 20u);  // unordered: each is delivered as it comes
    EXPECT_EQ(pair.b.tcb.gaps.count, 20);
    EXPECT_EQ(stat_word(ESTAT_GAP_OVERFLOW), 0u);
    auto sacks = sacks_in(tap, Pair::kB);
    ASSERT_FALSE(sacks.empty());
    // Twelve blocks: the lowest eleven and the highest, so the sender hears of the last arrival.
    ASSERT_EQ(sacks.back().blocks.size(), size_t(ESCTP_GAP_BLOCKS));
    EXPECT_EQ(sacks.back().blocks.front(), (std::pair<uint16_t, uint16_t>{2, 2}));
    EXPECT_EQ(sacks.back().blocks[10], (std::pair<uint16_t, uint16_t>{22, 22}));
    EXPECT_EQ(sacks.back().blocks.back(), (std::pair<uint16_t, uint16_t>{40, 40}));
    // Filling the holes delivers everything once; nothing received needs to come again.
    for (uint32_t i = 0; i <= 20; ++i) {
        auto p = packet_for(pair.b, data_chunk(base + 2 * i + 1, 1, 0, 0x07, 4));
        env.net.inject(Pair::kA, Pair::kB, p.data(), p.size());
        pair.run_ms(1);
    }
    pair.run_ms(5);
    EXPECT_EQ(pair.b.got.size(), 41u);
    EXPECT_EQ(pair.b.tcb.gaps.cum, base + 41);
    EXPECT_EQ(pair.b.tcb.gaps.count, 0);
    EXPECT_EQ(stat_word(ESTAT_DUP_RECV), 0u);
    env.net.tap = nullptr;
}

TEST_F(EsctpTest, OrderedAndUnreliableStreamsDeliverBySequence) {
    quEsctpSetChecksumOffer(false);
    ASSERT_TRUE(pair.connect());
    quEsctpSetChecksumOffer(true);
    uint32_t tsn = pair.b.tcb.gaps.cum + 1;
    // Ordered stream 1: SSN 0, 2, 1 -> 0 at once, then 1 and 2 together.
    for (uint16_t ssn : {0, 2, 1}) {
        auto p = packet_for(pair.b, data_chunk(tsn++, 1, ssn, 0x03, 4 + ssn));
        env.net.inject(Pair::kA, Pair::kB, p.data(), p.size());
        pair.run_ms(1);
        if (ssn == 2) {
            EXPECT_EQ(pair.b.got.size(), 1u);
        }
    }
    ASSERT_EQ(pair.b.got.size(), 3u);
    EXPECT_EQ(pair.b.got[1].bytes.size(), 5u);
    EXPECT_EQ(pair.b.got[2].bytes.size(), 6u);
    // Unreliable stream 3: SSN 5, 4, 6 -> 5 and 6; the stale 4 is dropped.
    for (uint16_t ssn : {5, 4, 6}) {
        auto p = packet_for(pair.b, data_chunk(0, 3, ssn, 0x03, 10 + ssn, 191));
        env.net.inject(Pair::kA, Pair::kB, p.data(), p.size());
        pair.run_ms(1);
    }
    ASSERT_EQ(pair.b.got.size(), 5u);
    EXPECT_EQ(pair.b.got[3].bytes.size(), 15u);
    EXPECT_EQ(pair.b.got[4].bytes.size(), 16u);
}

TEST_F(EsctpTest, MessageSizesAtAndPastTheLimits) {
    ASSERT_TRUE(pair.connect());
    const int32_t single_max = 1340;  // one buffer after the transport and frame headroom
    struct Case {
        size_t size;
        bool reliable;
        bool delivered;
    } cases[] = {
        {1, true, true}, {single_max, false, true}, {single_max + 1, false, false},
        {65531, true, true}, {65536, true, true},
    };
    const uint32_t discarded_before = stat_word(ESTAT_BAD_BUNDLE);
    size_t expect = 0;
    for (const Case& c : cases) {
        auto bytes = pattern_bytes(c.size, uint32_t(c.size));
        ASSERT_TRUE(pair.send(pair.a, c.reliable ? 0 : 3, bytes, c.reliable)) << c.size;
        if (c.delivered) ++expect;
        pair.run_until([&] { return pair.b.got.size() == expect; }, 5000);
        pair.run_ms(50);
        ASSERT_EQ(pair.b.got.size(), expect) << c.size;
        if (c.delivered) {
            EXPECT_EQ(pair.b.got.back().bytes, bytes) << c.size;
        }
    }
    EXPECT_EQ(stat_word(ESTAT_BAD_BUNDLE) - discarded_before, 1u);
}

TEST_F(EsctpTest, PeerThatStopsAnsweringIsLost) {
    ASSERT_TRUE(pair.connect());
    // B goes silent: nothing it sends arrives any more, and A has nothing to send.
    env.net.filter = [](void*, const QuEndpoint& from, const QuEndpoint&, const uint8_t*, size_t) {
        return !(from == Pair::kB);
    };
    pair.run_until([&] { return pair.a.lost != 0; }, 60000);
    env.net.filter = nullptr;
    EXPECT_EQ(pair.a.lost, ESCTP_ERR_RETRIES);
}

TEST_F(EsctpTest, FourthMissReportTriggersFastRetransmission) {
    ASSERT_TRUE(pair.connect());
    // Drop the first DATA packet once; the ones after it produce the miss reports.
    static int dropped;
    dropped = 0;
    env.net.filter = [](void*, const QuEndpoint& from, const QuEndpoint&, const uint8_t* d, size_t n) {
        if (from == Pair::kA && n > 16 && d[4] == 0 && dropped == 0) {
            dropped = 1;
            return false;
        }
        return true;
    };
    for (int i = 0; i < 12; ++i) ASSERT_TRUE(pair.send(pair.a, 0, pattern_bytes(900, uint32_t(i))));
    ASSERT_TRUE(pair.run_until([&] { return pair.b.got.size() == 12; }, 900));  // well before the 1 s RTO
    env.net.filter = nullptr;
    EXPECT_EQ(stat_word(ESTAT_FAST_RTX), 1u);
    EXPECT_EQ(stat_word(ESTAT_TIMER_RTX), 0u);
}

// The first DATA packet after `g_first_tsn` is lost `g_drops` times.
uint32_t g_first_tsn = 0;
int g_drops = 0;
bool drop_first_data(void*, const QuEndpoint& from, const QuEndpoint&, const uint8_t* d, size_t n) {
    if (from == Pair::kA && n > 16 && d[4] == 0 && get_u32be(d + 8) == g_first_tsn && g_drops > 0) {
        --g_drops;
        return false;
    }
    return true;
}

TEST(EsctpRecovery, LostPacketAndItsResendAreRecoveredWithoutTheTimer) {
    struct Case {
        const char* what;
        int messages;  // sent one a millisecond; the first is lost twice
        uint64_t within_ms;
    } cases[] = {
        {"a lone message: nothing after it reports the loss", 1, 100},
        {"a stream of messages: later SACKs report it missing", 40, 200},
    };
    for (const Case& c : cases) {
        NetEnv env;
        Pair pair(env);
        ASSERT_TRUE(pair.connect());
        pair.run_ms(20);
        g_first_tsn = pair.a.tcb.next_tsn;
        g_drops = 2;
        env.net.filter = drop_first_data;
        for (int i = 0; i < c.messages; ++i) {
            ASSERT_TRUE(pair.send(pair.a, 0, pattern_bytes(900, uint32_t(i))));
            pair.run_ms(1);
        }
        // Well before the 1 s time-out.
        EXPECT_TRUE(pair.run_until([&] { return pair.b.got.size() == size_t(c.messages); }, c.within_ms)) << c.what;
        env.net.filter = nullptr;
        EXPECT_EQ(g_drops, 0) << c.what;
        EXPECT_EQ(stat_word(ESTAT_TIMER_RTX), 0u) << c.what;
        EXPECT_EQ(pair.b.got.size(), size_t(c.messages)) << c.what;
    }
}

// B took the association over from a COOKIE ECHO: its first round trip comes from the
// cookie's time, so its own first lost packet is resent early, not after the initial 3 s.
TEST_F(EsctpTest, AcceptingSideRecoversItsFirstLostPacketEarly) {
    ASSERT_TRUE(pair.connect());
    EXPECT_TRUE(pair.b.tcb.rtt_measured);
    static bool dropped;
    dropped = false;
    env.net.filter = [](void*, const QuEndpoint& from, const QuEndpoint&, const uint8_t* d, size_t n) {
        if (from == Pair::kB && n > 16 && d[4] == 0 && !dropped) return !(dropped = true);
        return true;
    };
    ASSERT_TRUE(pair.send(pair.b, 0, pattern_bytes(100, 1)));
    EXPECT_TRUE(pair.run_until([&] { return pair.a.got.size() == 1; }, 100));
    env.net.filter = nullptr;
    EXPECT_TRUE(dropped);
    EXPECT_EQ(stat_word(ESTAT_TIMER_RTX), 0u);
}

// However large the peer's window, no more than the flight limit goes unacknowledged:
// with every SACK lost, A sends the limit's worth of new data and then only resends.
TEST_F(EsctpTest, UnacknowledgedDataStaysWithinTheFlightLimit) {
    ASSERT_TRUE(pair.connect());
    ASSERT_GT(pair.a.tcb.peer_rwnd, uint32_t(4 * ESCTP_FLIGHT_LIMIT));
    std::vector<MemNet::Record> tap;
    env.net.tap = &tap;
    env.net.filter = [](void*, const QuEndpoint& from, const QuEndpoint&, const uint8_t*, size_t) {
        return !(from == Pair::kB);
    };
    for (int i = 0; i < 200; ++i) ASSERT_TRUE(pair.send(pair.a, 0, pattern_bytes(1000, uint32_t(i))));
    pair.run_ms(300);
    env.net.filter = nullptr;
    env.net.tap = nullptr;
    // New DATA: chunks whose TSN had not been sent before.
    std::vector<uint32_t> tsns;
    size_t new_bytes = 0;
    for (const auto& r : tap) {
        if (!(r.from == Pair::kA)) continue;
        for (size_t off = 4; off + 16 <= r.bytes.size();) {
            const uint16_t cl = get_u16be(r.bytes.data() + off + 2);
            if (cl < 4) break;
            const uint32_t tsn = get_u32be(r.bytes.data() + off + 4);
            if (r.bytes[off] == 0 && std::find(tsns.begin(), tsns.end(), tsn) == tsns.end()) {
                tsns.push_back(tsn);
                new_bytes += cl;
            }
            off += (cl + 3u) & ~3u;
        }
    }
    EXPECT_GT(new_bytes, size_t(ESCTP_FLIGHT_LIMIT) * 3 / 4);
    EXPECT_LE(new_bytes, size_t(ESCTP_FLIGHT_LIMIT));
    // Once SACKs come through again, the rest follows.
    EXPECT_TRUE(pair.run_until([&] { return pair.b.got.size() == 200; }, 20000));
}

TEST_F(EsctpTest, LongPathWithoutLossResendsNothing) {
    env.net.impair.delay_us = 400000;  // a round trip of 0.8 s
    ASSERT_TRUE(pair.connect());
    // A few exchanges teach B the path's round trip (A learnt it from the handshake).
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(pair.send(pair.a, 0, pattern_bytes(40, uint32_t(i))));
        ASSERT_TRUE(pair.send(pair.b, 0, pattern_bytes(40, uint32_t(i))));
        pair.run_ms(1000);
    }
    const uint32_t fast0 = stat_word(ESTAT_FAST_RTX);
    const uint32_t dup0 = stat_word(ESTAT_DUP_RECV);
    for (int i = 0; i < 50; ++i) {
        ASSERT_TRUE(pair.send(pair.a, i % 3, pattern_bytes(300 + size_t(i) * 7, uint32_t(i))));
        if (i % 5 == 4) pair.run_ms(40);
    }
    ASSERT_TRUE(pair.run_until([&] { return pair.b.got.size() == 55; }, 10000));
    pair.run_ms(3000);
    EXPECT_EQ(stat_word(ESTAT_FAST_RTX), fast0);
    EXPECT_EQ(stat_word(ESTAT_TIMER_RTX), 0u);
    EXPECT_EQ(stat_word(ESTAT_DUP_RECV), dup0);
}

TEST(EsctpHeavyLoss, EveryMessageArrivesOnceAndInOrderAtTwentyPercentLoss) {
    NetEnv env(840350, 11);
    Pair pair(env);
    ASSERT_TRUE(pair.connect());
    // 20 % loss each way, 5 % duplicates, a third of the datagrams held back by up to
    // 30 ms behind a 5 ms delay.
    env.net.impair = MemNetImpair{0.20, 0.05, 0.33, 5000, 30000, 0};
    std::vector<std::vector<uint8_t>> sent;
    for (int i = 0; i < 2000; ++i) {
        size_t n = (i % 97 == 0) ? 3000 + size_t(i) : 30 + size_t(i % 400);
        sent.push_back(pattern_bytes(n, uint32_t(i)));
        ASSERT_TRUE(pair.send(pair.a, i % 3, sent.back()));
        if (i % 8 == 7) pair.run_ms(1);
    }
    const uint64_t t0 = MemNet::now_us();
    ASSERT_TRUE(pair.run_until([&] { return pair.b.got.size() >= sent.size(); }, 30000))
        << pair.b.got.size() << " of " << sent.size();
    const uint64_t took_ms = (MemNet::now_us() - t0) / 1000;
    pair.run_ms(3000);
    ASSERT_EQ(pair.b.got.size(), sent.size());  // nothing twice
    for (int s = 0; s < 3; ++s) {
        std::vector<std::vector<uint8_t>> want;
        std::vector<std::vector<uint8_t>> have;
        for (size_t i = 0; i < sent.size(); ++i)
            if (int(i % 3) == s) want.push_back(sent[i]);
        for (const auto& d : pair.b.got)
            if (d.stream == s) have.push_back(d.bytes);
        EXPECT_TRUE(have == want) << "stream " << s << " out of order or altered";
    }
    EXPECT_EQ(pair.a.lost, 0);
    EXPECT_EQ(pair.b.lost, 0);
    EXPECT_EQ(stat_word(ESTAT_GAP_OVERFLOW), 0u);
    EXPECT_GT(stat_word(ESTAT_FAST_RTX), 0u);
    EXPECT_LT(took_ms, 5000u);  // about 0.4 s here
}

TEST(EsctpWindow, ClosedWindowIsProbedAndTransferResumesWhenItOpens) {
    NetEnv env(8000);
    Pair pair(env);
    ASSERT_TRUE(pair.connect());
    pair.b.hold = true;
    std::vector<std::vector<uint8_t>> sent;
    for (int i = 0; i < 20; ++i) {
        sent.push_back(pattern_bytes(1000, uint32_t(i)));
        ASSERT_TRUE(pair.send(pair.a, 0, sent.back()));
    }
    pair.run_ms(3000);
    const size_t while_closed = pair.b.got.size();
    EXPECT_LT(while_closed, sent.size());
    EXPECT_GT(stat_word(ESTAT_WINDOW_STOP), 0u);
    EXPECT_EQ(pair.b.tcb.own_rwnd, 0u);
    pair.b.hold = false;
    pair.release_held(pair.b);
    ASSERT_TRUE(pair.run_until([&] { return pair.b.got.size() == sent.size(); }, 30000));
    for (size_t i = 0; i < sent.size(); ++i) EXPECT_EQ(pair.b.got[i].bytes, sent[i]);
    EXPECT_EQ(pair.a.lost, 0);
}

TEST_F(EsctpTest, SmallChunksShareAPacketAndLargeOnesTravelAlone) {
    ASSERT_TRUE(pair.connect());
    pair.run_ms(500);
    std::vector<MemNet::Record> tap;
    env.net.tap = &tap;
    // Chunk sizes: 12-byte header + payload, so 588 -> 600, 688 -> 700, 641 -> 653.
    for (size_t payload : {588u, 588u}) ASSERT_TRUE(pair.send(pair.a, 0, pattern_bytes(payload, 1)));
    pair.run_ms(1);
    ASSERT_TRUE(pair.send(pair.a, 0, pattern_bytes(688, 2)));
    pair.run_ms(1);
    ASSERT_TRUE(pair.send(pair.a, 0, pattern_bytes(641, 3)));
    ASSERT_TRUE(pair.send(pair.a, 0, pattern_bytes(20, 4)));
    pair.run_ms(1);
    std::vector<int> chunks_per_packet;
    for (const auto& r : tap) {
        if (!(r.from == Pair::kA)) continue;
        int n = 0;
        size_t end = r.bytes.size() - (pair.a.tcb.checksum ? 4 : 0);
        for (size_t off = 4; off + 4 <= end; off += (get_u16be(r.bytes.data() + off + 2) + 3u) & ~3u)
            if (r.bytes[off] == 0) ++n;
        if (n > 0) chunks_per_packet.push_back(n);
    }
    std::vector<int> want{2, 1, 1, 1};
    EXPECT_EQ(chunks_per_packet, want);
    env.net.tap = nullptr;
}

// ---- forged and malformed input ----

TEST_F(EsctpTest, ForgedOrMovedCookieIsRefused) {
    // Capture B's INIT ACK to take a genuine cookie.
    std::vector<MemNet::Record> tap;
    env.net.tap = &tap;
    env.net.filter = [](void*, const QuEndpoint& from, const QuEndpoint&, const uint8_t*, size_t) {
        return !(from == Pair::kB);  // A never sees the INIT ACK
    };
    ASSERT_EQ(quEsctpOpen(&pair.a.tcb), 0);
    pair.run_ms(5);
    env.net.filter = nullptr;
    std::vector<uint8_t> cookie;
    uint32_t own = 0;
    for (const auto& r : tap) {
        if (r.from == Pair::kB && r.bytes.size() >= 68 && r.bytes[4] == 2) {
            own = get_u32be(r.bytes.data() + 8);
            cookie.assign(r.bytes.begin() + 24 + 4, r.bytes.begin() + 24 + 44);
        }
    }
    ASSERT_EQ(cookie.size(), 40u);
    auto echo = [&](const std::vector<uint8_t>& ck, const QuEndpoint& from) {
        std::vector<uint8_t> p(8 + ck.size());
        put_u32be(p.data(), own);
        p[4] = 10;
        put_u16be(p.data() + 6, uint16_t(4 + ck.size()));
        std::copy(ck.begin(), ck.end(), p.begin() + 8);
        env.net.inject(from, Pair::kB, p.data(), p.size());
        pair.run_ms(2);
    };
    const uint32_t malformed = stat_word(ESTAT_MALFORMED);
    for (size_t i : {0u, 5u, 20u, 27u, 39u}) {
        auto bad = cookie;
        bad[i] ^= 0x01;
        echo(bad, Pair::kA);
        EXPECT_FALSE(pair.b.up) << "byte " << i;
    }
    // The byte sum of the old check was blind to two bytes swapped; the keyed hash is not.
    auto swapped = cookie;
    std::swap(swapped[4], swapped[8]);
    if (swapped != cookie) {
        echo(swapped, Pair::kA);
        EXPECT_FALSE(pair.b.up);
    }
    EXPECT_GE(stat_word(ESTAT_MALFORMED) - malformed, 5u);
    // From another address the cookie fails too (no association or socket is made for it).
    echo(cookie, qu_endpoint(10, 0, 0, 9, 30000));
    EXPECT_FALSE(pair.b.up);
    // The genuine cookie from the genuine endpoint is accepted.
    echo(cookie, Pair::kA);
    EXPECT_TRUE(pair.b.up);
    env.net.tap = nullptr;
}

TEST_F(EsctpTest, SpoofedAbortUnderAGuessedTagIsRefused) {
    const uint32_t clock_before = quClockTicks();
    ASSERT_TRUE(pair.connect());
    const uint32_t clock_after = quClockTicks();
    // An ABORT from off the path, without the trailer, as a blind sender makes it.
    auto abort_under = [&](uint32_t tag) {
        uint8_t p[8];
        put_u32be(p, tag);
        p[4] = 6;
        p[5] = 1;
        put_u16be(p + 6, 4);
        env.net.inject(Pair::kA, Pair::kB, p, sizeof p);
    };
    // Every tag the clock gave while the association was made, and a margin around it.
    const uint32_t wrong0 = stat_word(ESTAT_WRONG_TAG);
    uint32_t swept = 0;
    for (uint32_t t = clock_before - 2000; t != clock_after + 2000; ++t, ++swept) {
        if (t == pair.b.tcb.own_tag) continue;
        abort_under(t);
        if (swept % 256 == 255) pair.run_ms(1);
    }
    pair.run_ms(5);
    EXPECT_EQ(pair.b.lost, 0);
    EXPECT_EQ(pair.b.tcb.state, QWE_ESCTP_STAT_ESTABLISHED);
    EXPECT_GE(stat_word(ESTAT_WRONG_TAG) - wrong0, swept - 1);
    // Tags drawn at the same instant differ, and neither is the clock.
    EXPECT_NE(pair.a.tcb.own_tag, pair.b.tcb.own_tag);
    for (uint32_t tag : {pair.a.tcb.own_tag, pair.b.tcb.own_tag}) {
        EXPECT_FALSE(tag - clock_before <= clock_after - clock_before) << tag;
    }
    // The same ABORT under the right tag ends the association: the forged one was well formed.
    abort_under(pair.b.tcb.own_tag);
    pair.run_ms(2);
    EXPECT_EQ(pair.b.lost, ESCTP_ERR_ABORT);
}

TEST_F(EsctpTest, StaleCookieIsAnsweredWithCauseThree) {
    std::vector<MemNet::Record> tap;
    env.net.tap = &tap;
    env.net.filter = [](void*, const QuEndpoint& from, const QuEndpoint&, const uint8_t* d, size_t) {
        return !(from == Pair::kA && d[4] == 10);  // hold A's COOKIE ECHO back
    };
    ASSERT_EQ(quEsctpOpen(&pair.a.tcb), 0);
    pair.run_ms(5);
    std::vector<uint8_t> echo;
    for (const auto& r : tap)
        if (r.from == Pair::kA && r.bytes[4] == 10) echo = r.bytes;
    ASSERT_FALSE(echo.empty());
    env.net.filter = [](void*, const QuEndpoint&, const QuEndpoint&, const uint8_t*, size_t) { return false; };
    env.net.advance(61000ull * 1000);
    env.net.filter = nullptr;
    tap.clear();
    env.net.inject(Pair::kA, Pair::kB, echo.data(), echo.size());
    pair.run_ms(2);
    bool stale = false;
    for (const auto& r : tap) {
        if (r.from == Pair::kB && r.bytes.size() >= 24 && r.bytes[4] == 9) {
            EXPECT_EQ(get_u16be(r.bytes.data() + 8), 3);
            EXPECT_EQ(get_u16be(r.bytes.data() + 10), 16);
            EXPECT_EQ(std::string(r.bytes.begin() + 12, r.bytes.begin() + 24), "Stale Cookie");
            stale = true;
        }
    }
    EXPECT_TRUE(stale);
    EXPECT_FALSE(pair.b.up);
    env.net.tap = nullptr;
}

TEST_F(EsctpTest, MalformedPacketsAreDroppedAndCounted) {
    quEsctpSetChecksumOffer(false);
    ASSERT_TRUE(pair.connect());
    quEsctpSetChecksumOffer(true);
    const uint32_t tag = pair.b.tcb.own_tag;
    auto with_tag = [&](std::vector<uint8_t> body) {
        std::vector<uint8_t> p(4);
        put_u32be(p.data(), tag);
        p.insert(p.end(), body.begin(), body.end());
        return p;
    };
    std::vector<uint8_t> init_and_data = with_tag({1, 0, 0, 20, 0, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 1, 0, 0, 0, 1});
    auto d = data_chunk(pair.b.tcb.gaps.cum + 1, 0, 0, 3, 4);
    init_and_data.insert(init_and_data.end(), d.begin(), d.end());
    std::vector<uint8_t> abort_and_data = with_tag({6, 1, 0, 4});
    abort_and_data.insert(abort_and_data.end(), d.begin(), d.end());
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"7 bytes", std::vector<uint8_t>(7, 0)},
        {"1377 bytes", std::vector<uint8_t>(1377, 0)},
        {"zero chunk length", with_tag({11, 0, 0, 0})},
        {"chunk longer than the packet", with_tag({11, 0, 0, 40})},
        {"unknown chunk type", with_tag({99, 0, 0, 4})},
        {"INIT with DATA", init_and_data},
        {"ABORT with DATA", abort_and_data},
        {"SHUTDOWN of wrong length", with_tag({7, 0, 0, 4})},
        {"ABORT cause length off", with_tag({6, 1, 0, 12, 0, 1, 0, 9, 0, 0, 0, 0})},
    };
    for (const Case& c : cases) {
        const uint32_t before = stat_word(ESTAT_MALFORMED);
        env.net.inject(Pair::kA, Pair::kB, c.bytes.data(), c.bytes.size());
        pair.run_ms(1);
        EXPECT_EQ(stat_word(ESTAT_MALFORMED) - before, 1u) << c.what;
        EXPECT_EQ(pair.b.lost, 0) << c.what;
        EXPECT_EQ(pair.b.tcb.state, QWE_ESCTP_STAT_ESTABLISHED) << c.what;
    }
    // Minimal valid packet: tag and one 4-byte chunk (a COOKIE ACK, ignored when established).
    auto minimal = with_tag({11, 0, 0, 4});
    const uint32_t before = stat_word(ESTAT_MALFORMED);
    env.net.inject(Pair::kA, Pair::kB, minimal.data(), minimal.size());
    pair.run_ms(1);
    EXPECT_EQ(stat_word(ESTAT_MALFORMED), before);
    // A SACK acknowledging TSNs never sent, or with blocks out of order, is ignored.
    for (auto sack : {std::vector<uint8_t>{3, 0, 0, 16, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 1, 0, 0, 0, 0, 0},
                      std::vector<uint8_t>{3, 0, 0, 20, 0, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0, 0, 5, 0, 3}}) {
        put_u32be(sack.data() + 4, sack[3] == 16 ? pair.b.tcb.next_tsn + 5 : pair.b.tcb.next_tsn - 1);
        auto p = with_tag(sack);
        const uint32_t m0 = stat_word(ESTAT_MALFORMED);
        env.net.inject(Pair::kA, Pair::kB, p.data(), p.size());
        pair.run_ms(1);
        EXPECT_EQ(stat_word(ESTAT_MALFORMED) - m0, 1u);
    }
    // SHUTDOWN COMPLETE under the peer tag without the T bit is dropped.
    std::vector<uint8_t> sc{0, 0, 0, 0, 14, 0, 0, 4};
    put_u32be(sc.data(), pair.b.tcb.peer_tag);
    env.net.inject(Pair::kA, Pair::kB, sc.data(), sc.size());
    pair.run_ms(1);
    EXPECT_EQ(pair.b.tcb.state, QWE_ESCTP_STAT_ESTABLISHED);
}

TEST_F(EsctpTest, CorruptedPacketFailsTheIntegrityCheckAndIsResent) {
    ASSERT_TRUE(pair.connect());
    ASSERT_TRUE(pair.a.tcb.checksum);
    static int corrupted;
    corrupted = 0;
    static MemNet* net;
    net = &env.net;
    env.net.filter = [](void*, const QuEndpoint& from, const QuEndpoint& to, const uint8_t* d, size_t n) {
        if (from == Pair::kA && n > 40 && d[4] == 0 && corrupted == 0) {
            corrupted = 1;
            std::vector<uint8_t> bad(d, d + n);
            bad[30] ^= 0x40;  // one flipped bit in the payload
            net->inject(from, to, bad.data(), bad.size());
            return false;
        }
        return true;
    };
    const uint32_t malformed = stat_word(ESTAT_MALFORMED);
    auto msg = pattern_bytes(200, 9);
    ASSERT_TRUE(pair.send(pair.a, 0, msg));
    ASSERT_TRUE(pair.run_until([&] { return !pair.b.got.empty(); }, 10000));
    env.net.filter = nullptr;
    EXPECT_EQ(pair.b.got[0].bytes, msg);
    EXPECT_EQ(stat_word(ESTAT_MALFORMED) - malformed, 1u);
}

TEST(EsctpPeers, PeerWithoutTheIntegrityCheckKeepsTheOriginalLayout) {
    NetEnv env;
    Pair pair(env);
    quEsctpSetChecksumOffer(false);
    std::vector<MemNet::Record> tap;
    env.net.tap = &tap;
    ASSERT_TRUE(pair.connect());
    EXPECT_FALSE(pair.a.tcb.checksum);
    EXPECT_FALSE(pair.b.tcb.checksum);
    for (const auto& r : tap) {
        if (r.bytes[4] == 1) {
            EXPECT_EQ(get_u16be(r.bytes.data() + 6), 28);  // INIT as sent
        }
        if (r.bytes[4] == 2) {
            EXPECT_EQ(get_u16be(r.bytes.data() + 6), 64);  // INIT ACK as sent
        }
    }
    ASSERT_TRUE(pair.send(pair.a, 0, pattern_bytes(300, 5)));
    ASSERT_TRUE(pair.run_until([&] { return !pair.b.got.empty(); }, 2000));
    quEsctpSetChecksumOffer(true);
    env.net.tap = nullptr;
}

}  // namespace

namespace {

// Writes the packet fuzz target's seed corpus from a session of our own when
// QVD_WRITE_FUZZ_SEEDS names a folder (tests/fuzz/corpus/gamenet_packet).
TEST(EsctpSeeds, WriteFuzzCorpus) {
    const char* dir = std::getenv("QVD_WRITE_FUZZ_SEEDS");
    if (dir == nullptr) GTEST_SKIP();
    NetEnv env;
    Pair pair(env);
    quEsctpSetChecksumOffer(false);
    std::vector<MemNet::Record> tap;
    env.net.tap = &tap;
    ASSERT_TRUE(pair.connect());
    env.net.impair.loss = 0.1;
    for (int i = 0; i < 12; ++i) {
        pair.send(pair.a, i % 3, pattern_bytes(i == 5 ? 3000 : 40 + size_t(i) * 50, uint32_t(i)), i % 3 != 2,
                  i % 4 == 1);
        pair.send(pair.b, 0, pattern_bytes(30, uint32_t(i)));
        pair.run_ms(30);
    }
    env.net.impair.loss = 0;
    pair.run_ms(4000);
    ASSERT_EQ(quEsctpShutdown(&pair.a.tcb), 0);
    pair.run_ms(2000);
    quEsctpSetChecksumOffer(true);
    env.net.tap = nullptr;
    int n = 0;
    std::vector<std::vector<uint8_t>> seen;
    for (const auto& r : tap) {
        if (std::find(seen.begin(), seen.end(), r.bytes) != seen.end()) continue;
        seen.push_back(r.bytes);
        std::vector<uint8_t> seed;
        const bool to_b = r.to == Pair::kB;
        seed.push_back(uint8_t((to_b ? 1 : 3) | (n % 5 == 0 ? 4 : 0)));
        seed.insert(seed.end(), r.bytes.begin(), r.bytes.end());
        char name[64];
        std::snprintf(name, sizeof name, "/%s_%03d_type%d", to_b ? "in" : "out", n++, r.bytes.size() > 4 ? r.bytes[4] : -1);
        std::FILE* f = std::fopen((std::string(dir) + name).c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(seed.data(), 1, seed.size(), f);
        std::fclose(f);
    }
    // The chunks a calm session never sends: ABORT with a cause, and ERROR causes.
    auto put = [&](const char* name, std::vector<uint8_t> chunk) {
        std::vector<uint8_t> seed{1, 0, 0, 0, 0};
        seed.insert(seed.end(), chunk.begin(), chunk.end());
        std::FILE* f = std::fopen((std::string(dir) + "/" + name).c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(seed.data(), 1, seed.size(), f);
        std::fclose(f);
    };
    put("abort_cause", {6, 1, 0, 12, 0, 3, 0, 8, 1, 2, 3, 4});
    put("error_shutting_down", {9, 0, 0, 12, 0, 10, 0, 8, 'a', 'b', 'c', 'd'});
    put("error_stale", {9, 0, 0, 20, 0, 3, 0, 16, 'S', 't', 'a', 'l', 'e', ' ', 'C', 'o', 'o', 'k', 'i', 'e'});
    EXPECT_GT(n, 20);
}

}  // namespace

// A cabinet's join (a handshake, then its first message) has 10 s in all. At 5 % loss each
// way, one lost handshake packet after another must not eat that: with a first retry after
// 3 s, 10 of these 400 joins took over 6 s (a lost INIT twice: 3 + 6 s).
TEST(EsctpHandshake, AJoinAtFivePercentLossArrivesWithinSixSeconds) {
    int slow = 0;
    uint64_t worst = 0;
    for (uint64_t seed = 1; seed <= 400; ++seed) {
        NetEnv env(840350, seed);
        Pair pair{env};
        env.net.impair = MemNetImpair{0.05, 0, 0, 1000, 0, seed * 7919};
        ASSERT_EQ(quEsctpOpen(&pair.a.tcb), 0);
        bool sent = false;
        uint64_t ms = 0;
        for (; ms < 30000 && pair.b.got.empty(); ++ms) {
            if (pair.a.up && !sent) sent = pair.send(pair.a, 0, pattern_bytes(100, 1));
            pair.run_ms(1);
        }
        worst = std::max(worst, ms);
        if (ms > 6000) ++slow;
    }
    EXPECT_EQ(slow, 0) << "the slowest join took " << worst << " ms";
}
