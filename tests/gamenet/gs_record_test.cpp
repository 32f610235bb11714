// The battle log's lines and the packet recorders: a capture file written under
// the storage root and read back, and the UDP mirror received on loopback.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "base/bytes.h"
#include "gamesrv/gs_battle.h"
#include "gamesrv/gs_record.h"
#include "gs_fixture.h"
#include "platform/net.h"
#include "tmp_root.h"

using namespace gsm;

namespace {

// Collects log lines for the tests below, which check the battle log's text and gate, then the two
// recorders. A recorder first decides from the server's filters whether to record, takes packets
// through add(), and is closed by finish(). The file recorder gathers records in a bounded buffer
// and leaves a file, while the mirror sends each record as its own datagram. The sink is a plain
// function pointer, hence the global list, which a test clears before counting lines.
std::vector<std::string> g_lines;
void collect(void*, const char* line) { g_lines.push_back(line); }

TEST(GsBattleLog, LinesCarryCategoryAndRemainingTimeAndFollowTheGate) {
    g_lines.clear();
    GsmBattle b;  // no battle server: the log still belongs to a running battle mode
    b.battle_log.sink = collect;
    // The log reads this field at each write. Tenths are cut, not rounded: 123456 ms gives 0123.4,
    // and 5 ms gives 0000.0.
    b.remaining_ms = 123456;
    EXPECT_EQ(battle_log_write(b.battle_log, BTLG_DOWN, "P%02d[%d]\n", 3, 1), 0);
    b.remaining_ms = 5;
    EXPECT_EQ(battle_log_write(b.battle_log, BTLG_CORED, "x\n"), 0);
    ASSERT_EQ(g_lines.size(), 2u);
    EXPECT_EQ(g_lines[0], "[BTLG::DOWN] <0123.4> P03[1]\n");
    EXPECT_EQ(g_lines[1], "[BTLG::CORED] <0000.0> x\n");

    struct Case {
        int category;
        int32_t tick_at_ms;  // remaining time at the tick before the write; -1: no tick
        int result;
    };
    // The rows share one log, so their order matters: 15400 is refused only because the row before
    // it already ticked within second 15. Categories 6 and -1 are out of range and refused without
    // any tick.
    const Case cases[] = {
        {6, -1, -1}, {-1, -1, -1}, {BTLG_CP, 12345, -1}, {BTLG_CP, 15000, 0},
        {BTLG_CORE, 15400, -1},  // same second as the tick before: no new tick
        {BTLG_MACHINE, 12345, 0}, {BTLG_NONE, -1, 0},
    };
    for (const Case& c : cases) {
        if (c.tick_at_ms >= 0) battle_log_tick(b.battle_log, c.tick_at_ms);
        EXPECT_EQ(battle_log_write(b.battle_log, c.category, "l\n"), c.result) << c.category << " " << c.tick_at_ms;
    }
    // Without a sink a line is composed and dropped; overlong text is cut.
    BattleLog quiet;
    // The text keeps 255 of its 400 characters. The prefix is not part of that limit: its 22
    // characters bring the line to 277.
    std::string big(400, 'z');
    EXPECT_EQ(battle_log_write(quiet, BTLG_DOWN, "%s", big.c_str()), 0);
    EXPECT_TRUE(quiet.started);
    b.battle_log.sink = collect;
    g_lines.clear();
    battle_log_write(b.battle_log, BTLG_DOWN, "%s", big.c_str());
    ASSERT_EQ(g_lines.size(), 1u);
    EXPECT_EQ(g_lines[0].size(), std::string("[BTLG::DOWN] <0000.0> ").size() + 255);
}

// The GsmBattle of the previous test is gone by now. A refused write also leaves started false,
// whereas a write without a sink sets it.
TEST(GsBattleLog, RefusedWithoutABattleMode) {
    BattleLog log;
    EXPECT_EQ(battle_log_write(log, BTLG_DOWN, "x\n"), -1);
    EXPECT_FALSE(log.started);
}

// A file that cannot be opened gives an empty vector, which the caller's size check catches.
std::vector<uint8_t> read_all(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
}

class GsRecord : public GsFixture {};

TEST_F(GsRecord, CaptureFileIsWrittenUnderTheStorageRootAndReadsBack) {
    TmpRoot root;
    struct Case {
        const char* qu_root;
        const char* folder;  // expected, under the root
    };
    // Whatever QU_ROOT holds, the folder has to land below the storage root: parent steps and a
    // leading slash are dropped.
    const Case cases[] = {{"cap", "cap/packet"}, {"../../outside", "outside/packet"}, {"/abs", "abs/packet"}};
    for (const Case& c : cases) {
        setenv("QU_ROOT", c.qu_root, 1);
        PacketSaveFile rec;
        gs->record_kinds = 1;  // plain battles
        gs->room_attr = 0x1234;
        gs->round_count = 7;
        rec.decide(*gs);
        ASSERT_EQ(rec.state, 1);
        const uint8_t a[3] = {1, 2, 3};
        rec.add(a, sizeof a);
        // 65536 bytes is one more than a 16-bit length can express.
        std::vector<uint8_t> big(0x10000, 0xEE);
        rec.add(big.data(), big.size());  // longer than the length field: dropped
        rec.add(nullptr, 4);
        rec.finish(7);
        EXPECT_EQ(rec.state, 0);
        ASSERT_FALSE(rec.last_path.empty()) << c.qu_root;
        const std::filesystem::path p(rec.last_path);
        EXPECT_EQ(std::filesystem::relative(p.parent_path(), root.path).string(), c.folder);
        const std::string name = p.filename().string();
        EXPECT_EQ(name.substr(0, 7), "gmpkt_d");
        // The name carries the loopback address with its octets reversed, then room_attr in hex.
        EXPECT_NE(name.find("_a0100007f_r1234_c07.bin"), std::string::npos) << name;
        const std::vector<uint8_t> b = read_all(rec.last_path);
        // Room for exactly one record, so neither the oversized nor the null packet left even a
        // header behind.
        ASSERT_EQ(b.size(), kCaptureHeaderSize + kRecordHeaderSize + 3);
        // The file header is little-endian, while the record headers after it are big-endian.
        EXPECT_EQ(bytes::get_u16le(b.data()), 2);
        EXPECT_GE(bytes::get_u16le(b.data() + 2), 2016);
        EXPECT_TRUE(b[4] >= 1 && b[4] <= 12);
        const uint8_t* r = b.data() + kCaptureHeaderSize;
        EXPECT_EQ(bytes::get_u32be(r), 0xFFFFFFFFu);
        EXPECT_EQ(bytes::get_u32be(r + 4), 0u);
        EXPECT_EQ(bytes::get_u16be(r + 8), 0x1234);
        EXPECT_EQ(bytes::get_u16be(r + 10), 3);
        EXPECT_EQ(r[12], 7);
        // The payload starts at byte 16, right behind the record header.
        EXPECT_EQ(r[16], 1);
        EXPECT_EQ(r[18], 3);
    }
    unsetenv("QU_ROOT");
    PacketSaveFile none;
    none.decide(*gs);
    none.add(reinterpret_cast<const uint8_t*>("x"), 1);
    none.finish(0);
    EXPECT_TRUE(none.last_path.empty());  // no QU_ROOT: nothing written
}

TEST_F(GsRecord, CaptureBufferDropsWholeRecordsOnceFull) {
    PacketSaveFile rec;
    // Set by hand to skip decide(), so the server's filters play no part here.
    rec.state = 1;
    rec.start();
    std::vector<uint8_t> block(60000, 1);
    size_t kept = 0;
    // The 400 blocks offer about 24 MB. The count below tests a full buffer only while
    // kCaptureBufferSize is smaller than that.
    for (int i = 0; i < 400; ++i) {
        const size_t before = rec.used();
        rec.add(block.data(), block.size());
        if (rec.used() != before) ++kept;
    }
    EXPECT_LT(rec.used(), kCaptureBufferSize);
    EXPECT_EQ(rec.used(), kCaptureHeaderSize + kept * (kRecordHeaderSize + block.size()));
    // The 1 is taken off because used() must stay strictly below the buffer size.
    EXPECT_EQ(kept, (kCaptureBufferSize - 1 - kCaptureHeaderSize) / (kRecordHeaderSize + block.size()));
    rec.finish(0);
}

TEST_F(GsRecord, DecisionFollowsKindPlaceAndStageFilters) {
    struct Case {
        uint32_t kinds;
        uint32_t place;
        uint8_t stage;
        bool record;
    };
    // A match on kind or on place is enough, and the stage then has to agree as well, with 0xFF
    // accepting any stage. Kinds 1 covers battle kind 0 and kinds 2 does not; place 77 is found
    // through the member who entered with it.
    const Case cases[] = {
        {1, 0, 0xFF, true}, {2, 0, 0xFF, false}, {0, 77, 0xFF, true}, {0, 78, 0xFF, false},
        {1, 0, 3, true},    {1, 0, 4, false},
    };
    set_rule(kA);  // battle kind 0, stage 3
    NetForm_GameIn5 in;
    in.place_id = 77;
    deliver(in, kA);
    for (const Case& c : cases) {
        gs->record_kinds = c.kinds;
        gs->record_place_id = c.place;
        gs->record_stage = c.stage;
        PacketSaveFile rec;
        EXPECT_EQ(rec.should_record(*gs), c.record) << c.kinds << " " << c.place << " " << int(c.stage);
    }
}

TEST_F(GsRecord, MirrorSendsPendingRecordsToTheListener) {
    const PlatSocket rx = plat_sock_open(PlatSockKind::datagram);
    const uint8_t lo[4] = {127, 0, 0, 1};
    ASSERT_EQ(plat_sock_bind_addr(rx, lo, 0), 0);
    // Port 0 lets the system pick a free port, which the sender is then given.
    const int port = plat_sock_local_port(rx);
    PacketSaveSender rec(0x7F000001u, uint16_t(port));
    const uint8_t a[2] = {9, 8}, b[1] = {5};
    // Packets that arrive before decide() wait in pending and go out in order once the decision is
    // to record, numbered from 0.
    rec.add(a, sizeof a);  // undecided: kept
    rec.add(b, sizeof b);
    EXPECT_EQ(rec.pending.size(), 2u);
    gs->record_kinds = 1;
    gs->room_attr = 0x0042;
    rec.decide(*gs);
    EXPECT_TRUE(rec.pending.empty());
    for (uint32_t seq = 0; seq < 2; ++seq) {
        // The 5 s limit turns a lost datagram into a failure instead of a hang.
        ASSERT_EQ(plat_sock_wait_readable(rx, 5000), 1);
        uint8_t buf[64];
        uint8_t from[4];
        uint16_t fp = 0;
        const long n = plat_sock_recvfrom(rx, buf, sizeof buf, from, &fp);
        ASSERT_EQ(n, long(kRecordHeaderSize + (seq == 0 ? 2 : 1)));
        EXPECT_EQ(buf[0], 1);  // 127.0.0.1 with its octets reversed
        EXPECT_EQ(buf[3], 127);
        EXPECT_EQ(bytes::get_u32be(buf + 4), seq);
        EXPECT_EQ(bytes::get_u16be(buf + 8), 0x0042);
        EXPECT_EQ(buf[kRecordHeaderSize], seq == 0 ? 9 : 5);
    }
    rec.finish(0);
    EXPECT_EQ(rec.socket, -1);
    plat_sock_close(rx);
}

}  // namespace
