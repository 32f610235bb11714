// Battle entry kinds 103..107: golden payloads written out by hand from the field
// tables, resets, the v4 -> v5 conversions, the two-dimensional dump and the
// favourite soldier.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "golden.h"
#include "netform/packing.h"
#include "netform/upgrade.h"

using namespace golden;

namespace {

// Each cell carries its row in the high byte and its column in the low byte, so arms[2][3] is
// 0x0203. Swapped indices or swapped bytes then change the image. It is a template because several
// form types have such a 4 by 4 array.
template <class F>
void fill_arms(F& f) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) f.arms[r][c] = uint16_t(0x100 * r + c);
}

// Expected counterpart of fill_arms(): the same 16 values row by row, 32 bytes. Change both
// together, or the golden payloads stop matching.
void put_arms(Build& x) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) x.u16(0x100 * r + c);
}

}  // namespace

// The wire column includes the 11 header bytes, hence the subtraction. A reset form differs from a
// new one: the payload is zero in both, but the reset also clears the header flag. A pid or
// time_stamp set before has to go too.
TEST(NetFormEntry, FreshFormsAndResets) {
    struct Row {
        int kind;
        size_t wire;
    } rows[] = {{103, 191}, {104, 223}, {105, 183}, {106, 215}, {107, 75}};
    for (const Row& r : rows) {
        std::unique_ptr<AbstractNetForm> f(net_form_create(r.kind));
        ASSERT_TRUE(f);
        EXPECT_EQ(net_form_to_bytes(*f), image(r.kind, Bytes(r.wire - 11, 0))) << r.kind;
    }
    NetForm_GameIn4 a;
    a.rank = 3;
    EXPECT_EQ(&netform_game_in4_reset(a), &a);
    EXPECT_EQ(net_form_to_bytes(a), image(103, Bytes(180, 0), 0));
    NetForm_GameIn5 b;
    b.chip[15] = 9;
    b.pid = 4;
    netform_game_in5_reset(b);
    EXPECT_EQ(net_form_to_bytes(b), image(104, Bytes(212, 0), 0));
    NetForm_EntryPlayer4 c;
    c.count = 1;
    netform_entry_player4_reset(c);
    EXPECT_EQ(net_form_to_bytes(c), image(105, Bytes(172, 0), 0));
    NetForm_EntryPlayer5 d;
    d.ribbon[2] = 1;
    d.time_stamp = 5;
    netform_entry_player5_reset(d);
    EXPECT_EQ(net_form_to_bytes(d), image(106, Bytes(204, 0), 0));
}

TEST(NetFormEntry, GameIn5Golden) {
    NetForm_GameIn5 g;
    g.version = kNetProtocolVersion;
    g.place_id = 0x01020304;
    net_form_set_text(g.name, "Ace");
    for (int i = 0; i < 4; ++i) g.rob_parts[i] = uint32_t(0x10 * (i + 1));
    g.lan_id = 0xC0000001;
    g.card_id = 0xCAFEBABE;
    g.clan = 0x77;
    net_form_set_text(g.clanname, "Team");
    for (int i = 0; i < 6; ++i) g.avatar[i] = uint16_t(i + 1);
    g.emblem[0][0] = 0x11;
    g.emblem[0][1] = 0x12;
    g.emblem[1][0] = 0x21;
    g.emblem[1][1] = 0x22;
    g.nickname[0] = 0x31;
    g.nickname[1] = 0x32;
    fill_arms(g);
    for (int i = 0; i < 16; ++i) g.chip[i] = uint16_t(0x1000 + i);
    g.flag = 2;
    g.rank = -1;
    g.satellite = 3;
    g.voice_pitch = -4;
    g.general = 0x12345678;
    g.req_arms = -3;
    g.scrm_rank = 5;
    g.team_scrm_rank = 6;
    g.advance_round = 200;
    g.favorite_soldier = -1;
    g.ribbon[0] = 1;
    g.ribbon[1] = 2;
    g.ribbon[2] = 0xFFFF;
    g.reserve[0] = -1;

    Build x;
    // The version is a literal here, so a change of kNetProtocolVersion fails this test until the
    // expected bytes are changed as well.
    x.u32(0x0E00E00E).u32(0x01020304).text("Ace").u32(0x10).u32(0x20).u32(0x30).u32(0x40);
    x.u32(0xC0000001).u32(0xCAFEBABE).u32(0x77).text("Team");
    for (int i = 1; i <= 6; ++i) x.u16(i);
    x.u16(0x11).u16(0x12).u16(0x21).u16(0x22).u16(0x31).u16(0x32);
    put_arms(x);
    for (int i = 0; i < 16; ++i) x.u16(0x1000 + i);
    x.raw({2, 0xFF, 3, 0xFC}).u32(0x12345678).u16(0xFFFD).raw({5, 6, 200, 0xFF});
    x.u16(1).u16(2).u16(0xFFFF).u32(0xFFFFFFFF);
    ASSERT_EQ(x.b.size(), 212u);
    EXPECT_EQ(payload(g), x.b);

    // The round trip catches a read order that differs from the write order, which the golden
    // payload alone cannot show.
    auto back = read_as<NetForm_GameIn5>(net_form_to_bytes(g));
    ASSERT_TRUE(back);
    EXPECT_TRUE(net_form_equal(*back, g));
    EXPECT_EQ(back->favorite_soldier, -1);

    // Rows of a two-dimensional array follow each other without a comma, while each element has
    // one after it. Values are decimal: 0x11 is 17 and arms[1][0] = 0x100 is 256.
    std::string t = dump_body(g);
    EXPECT_NE(t.find("emblem={{17,18,}{33,34,}},nickname={49,50,},"
                     "arms={{0,1,2,3,}{256,257,258,259,}{512,513,514,515,}{768,769,770,771,}},chip={4096,"),
              std::string::npos)
        << t;
    EXPECT_NE(t.find("voice_pitch=-4,general=305419896,req_arms=-3,scrm_rank=5,team_scrm_rank=6,"
                     "advance_round=200,favorite_soldier=-1,ribbon={1,2,65535,},reserve={-1,},]"),
              std::string::npos)
        << t;
}

// The field order is not that of GameIn5: rob_parts follow clanname here but name there, and
// voice_pitch comes after req_arms. The custom info form sends a chip as one byte, the entry form
// as two.
TEST(NetFormEntry, EntryPlayer5AndCustomInfoGolden) {
    NetForm_EntryPlayer5 e;
    net_form_set_text(e.name, "Bot-7");
    e.place_id = 1;
    e.card_id = 2;
    e.clan = 3;
    net_form_set_text(e.clanname, "");
    for (int i = 0; i < 4; ++i) e.rob_parts[i] = 0xFFFFFFF0u + uint32_t(i);
    e.avatar[5] = 6;
    e.emblem[1][1] = 0xABCD;
    fill_arms(e);
    e.chip[0] = 0xFFFF;
    e.team = 1;
    e.rank = 2;
    e.flag = 3;
    e.count = 250;
    e.general = -1;
    e.req_arms = 0x1234;
    e.voice_pitch = 7;
    e.scrm_rank = 8;
    e.team_scrm_rank = 9;
    e.advance_round = 10;
    e.ribbon[1] = 0x8000;
    e.reserve[0] = 0x01020304;
    Build x;
    x.text("Bot-7").u32(1).u32(2).u32(3).zeros(32);
    for (int i = 0; i < 4; ++i) x.u32(0xFFFFFFF0u + uint32_t(i));
    // Five empty avatar slots (10 bytes) precede avatar[5], three empty emblem cells (6 bytes)
    // precede emblem[1][1], and the last 4 bytes are the nickname.
    x.zeros(10).u16(6).zeros(6).u16(0xABCD).zeros(4);
    put_arms(x);
    x.u16(0xFFFF).zeros(30).raw({1, 2, 3, 250}).u32(0xFFFFFFFF).u16(0x1234).raw({7, 8, 9, 10});
    x.u16(0).u16(0x8000).u16(0).u32(0x01020304);
    ASSERT_EQ(x.b.size(), 204u);
    EXPECT_EQ(payload(e), x.b);

    NetForm_PlayerCustomInfo c;
    fill_arms(c);
    c.rob_parts[3] = 0x0A0B0C0D;
    c.chip[15] = 0x80;
    Build y;
    put_arms(y);
    y.zeros(12).u32(0x0A0B0C0D).zeros(15).u8(0x80);
    EXPECT_EQ(payload(c), y.b);
    EXPECT_NE(dump_body(c).find("chip={0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,128,},]"), std::string::npos);
}

// The source mixes values that must arrive with values that must not, such as paddings, chips and
// reserve. The target starts with stale values, so a conversion that writes only the shared fields
// fails.
TEST(NetFormEntry, GameIn4BecomesGameIn5) {
    NetForm_GameIn4 in;
    in.pid = 5;
    in.hdr_flag = 0x06;
    in.time_stamp = 1234;
    in.src_spid = 0x99;
    in.version = 0x0D00D00D;  // an old version word stays as it came
    in.place_id = 0x41424344;
    std::memset(in.name, 'n', 32);
    for (int i = 0; i < 4; ++i) in.rob_parts[i] = uint32_t(i + 1);
    in.lan_id = 0x80000002;
    in.clan = 12;
    net_form_set_text(in.clanname, "Clan");
    for (int i = 0; i < 5; ++i) in.avatar[i] = uint16_t(10 + i);
    in.padding = -1;
    in.emblem[0] = 0x21;
    in.emblem[1] = 0x22;
    in.nickname[0] = 0x31;
    in.nickname[1] = 0x32;
    fill_arms(in);
    for (int i = 0; i < 16; ++i) in.chip[i] = uint8_t(i + 1);
    in.flag = 1;
    in.rank = -2;
    in.satellite = 7;
    in.padding2[0] = 9;
    in.reserve[0] = in.reserve[1] = in.reserve[2] = 5;

    // The old image, by hand: chips are bytes at 148, flag at 164.
    Bytes p = payload(in);
    ASSERT_EQ(p.size(), 180u);
    // avatar[4] = 14 is followed by the old padding of -1, in the place where the new form has
    // avatar[5].
    EXPECT_EQ(Bytes(p.begin() + 104, p.begin() + 108), (Bytes{0, 14, 0xFF, 0xFF}));
    EXPECT_EQ(Bytes(p.begin() + 146, p.begin() + 152), (Bytes{0x03, 0x03, 1, 2, 3, 4}));
    EXPECT_EQ(Bytes(p.begin() + 164, p.begin() + 172), (Bytes{1, 0xFE, 7, 9, 0, 0, 0, 5}));

    NetForm_GameIn5 out;
    out.general = 3;
    out.favorite_soldier = -1;
    net_game_in4_to_5(in, out);
    EXPECT_EQ(out.pid, 5);
    // Bit 0x02 of the source flag is dropped here, whereas the entry player conversion below
    // copies the flag unchanged.
    EXPECT_EQ(out.hdr_flag, 0x04);
    EXPECT_EQ(out.time_stamp, 1234u);
    EXPECT_EQ(out.src_spid, 0x99u);
    EXPECT_EQ(out.version, 0x0D00D00Du);

    // Expected new image, by hand.
    Build x;
    x.u32(0x0D00D00D).u32(0x41424344);
    for (int i = 0; i < 31; ++i) x.u8('n');
    // The 32-character name is cut to 31 and a terminator. The zero word after lan_id is card_id,
    // which the old layout does not have.
    x.u8(0).u32(1).u32(2).u32(3).u32(4).u32(0x80000002).u32(0).u32(12).text("Clan");
    for (int i = 0; i < 5; ++i) x.u16(10 + i);
    // avatar[5] is 0 and not the old padding. The two old emblem values fill row 0 of the new
    // array, and row 1 stays zero.
    x.u16(0).u16(0x21).u16(0x22).u16(0).u16(0).u16(0x31).u16(0x32);
    put_arms(x);
    // The old chips 1 to 16 are not carried: all 16 new slots are 0. So are voice_pitch and the 20
    // bytes from general to reserve.
    x.zeros(32).raw({1, 0xFE, 7, 0}).zeros(20);
    ASSERT_EQ(x.b.size(), 212u);
    EXPECT_EQ(payload(out), x.b);
}

TEST(NetFormEntry, EntryPlayer4BecomesEntryPlayer5) {
    NetForm_EntryPlayer4 in;
    in.pid = 19;
    in.hdr_flag = 0x06;
    in.time_stamp = 77;
    in.src_spid = 0x1234;
    net_form_set_text(in.name, "Old");
    in.place_id = 8;
    in.clan = 9;
    net_form_set_text(in.clanname, "C");
    in.rob_parts[0] = 0xAABBCCDD;
    in.avatar[4] = 44;
    in.padding = 0xFFFF;
    in.emblem[1] = 0x77;
    in.nickname[1] = 0x66;
    fill_arms(in);
    in.chip[0] = 200;
    in.team = 1;
    in.rank = 4;
    in.is_bot = 5;
    in.count = 3;
    in.reserve[2] = -1;
    // Old image offsets: is_bot at 158, count at 159, reserve from 160.
    Bytes p = payload(in);
    EXPECT_EQ(Bytes(p.begin() + 156, p.begin() + 160), (Bytes{1, 4, 5, 3}));

    NetForm_EntryPlayer5 out;
    net_entry_player4_to_5(in, out);
    EXPECT_EQ(out.pid, 19);
    EXPECT_EQ(out.hdr_flag, 0x06);  // the whole header, flag included
    EXPECT_EQ(out.time_stamp, 77u);
    EXPECT_EQ(out.src_spid, 0x1234u);
    EXPECT_EQ(out.flag, 1);

    Build x;
    x.text("Old").u32(8).u32(0).u32(9).text("C").u32(0xAABBCCDD).zeros(12);
    x.zeros(8).u16(44).u16(0).u16(0).u16(0x77).u16(0).u16(0).u16(0).u16(0x66);
    put_arms(x);
    // The third byte is flag, made from is_bot: 5 becomes 1. The old chip[0] = 200 is not carried.
    x.zeros(32).raw({1, 4, 1, 3}).zeros(20);
    ASSERT_EQ(x.b.size(), 204u);
    EXPECT_EQ(payload(out), x.b);

    // The target is used again with flag still 1, so the conversion has to write the 0 as well. A
    // negative is_bot counts as set.
    in.is_bot = 0;
    net_entry_player4_to_5(in, out);
    EXPECT_EQ(out.flag, 0);
    in.is_bot = -1;
    net_entry_player4_to_5(in, out);
    EXPECT_EQ(out.flag, 1);
}

// The rows fix the rule: the index of the largest value, the first one on a tie, and -1 unless
// that value is above 100. So {120, 130, 130, 90} gives 1, {100, 100, 100, 100} gives -1 and {101,
// 0, 0, 0} gives 0. The values compare as unsigned, otherwise 255 would lose to 200 or 50.
TEST(NetFormEntry, FavoriteSoldier) {
    struct Row {
        uint8_t c[4];
        int8_t want;
    } rows[] = {
        {{120, 130, 130, 90}, 1}, {{100, 100, 100, 100}, -1}, {{0, 0, 0, 0}, -1},   {{101, 0, 0, 0}, 0},
        {{50, 200, 255, 255}, 2}, {{255, 255, 255, 255}, 0},  {{0, 0, 0, 101}, 3},  {{99, 100, 98, 0}, -1},
    };
    for (const Row& r : rows) EXPECT_EQ(net_favorite_soldier(r.c), r.want);
}
