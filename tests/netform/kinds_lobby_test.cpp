// Lobby and matching kinds 94..100: golden payloads written out by hand from the
// field tables, validation, resets, the older generations (95 -> 96, 91 -> 100)
// and the lobby difficulty.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "golden.h"
#include "netform/packing.h"
#include "netform/upgrade.h"

using namespace golden;

TEST(NetFormLobby, FreshFormsAreHeaderAndZeroPayload) {
    struct Row {
        int kind;
        size_t wire;
    } rows[] = {{94, 19}, {95, 51}, {96, 119}, {97, 15}, {98, 47}, {99, 111}, {100, 107}};
    for (const Row& r : rows) {
        std::unique_ptr<AbstractNetForm> f(net_form_create(r.kind));
        ASSERT_TRUE(f);
        EXPECT_EQ(net_form_to_bytes(*f), image(r.kind, Bytes(r.wire - 11, 0))) << r.kind;
        EXPECT_TRUE(f->is_reliable());
    }
}

TEST(NetFormLobby, NotifyAndLeaveGolden) {
    NetForm_NotifyLobby n;
    n.purpose = 1;
    n.param16 = 0xABCD;
    n.param32 = 0x01020304;
    n.param8 = 2;
    // The fields are packed without gaps: param16 starts at byte 1, and multi-byte values go high
    // byte first.
    EXPECT_EQ(payload(n), (Bytes{1, 0xAB, 0xCD, 1, 2, 3, 4, 2}));
    EXPECT_EQ(dump_body(n),
              "[kind=94,pid=-1,hdr_flag=4,time_stamp=0,src_spid=0,purpose=1,param16=43981,param32=16909060,param8=2,]");

    // Same layout as the older GsLaunch.
    NetForm_LeaveLobby l;
    NetForm_GsLaunch g;
    // Both forms get the same id because only their payloads are compared; the kind in the header
    // still differs.
    l.cli_spid = g.gs_spid = 0xF0000001u;
    EXPECT_EQ(payload(l), payload(g));
    EXPECT_EQ(payload(l), (Bytes{0xF0, 0, 0, 1}));
}

TEST(NetFormLobby, EnterLobbyExtGolden) {
    NetForm_EnterLobbyExt e;
    e.cli_spid = 0x01020304;
    e.place_id = 0x11121314;
    e.card_id = 0x21222324;
    e.clan = 0x31323334;
    net_form_set_text(e.clanname, "CL");
    net_form_set_text(e.name, "Pilot");
    for (int i = 0; i < 6; ++i) e.avatar[i] = uint16_t(i + 1);
    e.nickname[0] = 0x100;
    e.nickname[1] = 0xFFFF;
    e.rank = -3;
    e.scrm_rank = 4;
    e.team_scrm_rank = 5;
    e.difficulty = 2;
    e.level = -2;
    e.ribbon_gold = 0xBEEF;
    e.padding = -1;
    Build x;
    x.u32(0x01020304).u32(0x11121314).u32(0x21222324).u32(0x31323334).text("CL").text("Pilot");
    for (int i = 1; i <= 6; ++i) x.u16(i);
    // rank is one byte and level is four: -3 is 0xFD and -2 is 0xFFFFFFFE. The padding is sent as
    // stored, so -1 gives 0xFFFF.
    x.u16(0x100).u16(0xFFFF).u8(0xFD).u8(4).u8(5).u8(2).u32(0xFFFFFFFE).u16(0xBEEF).u16(0xFFFF);
    ASSERT_EQ(x.b.size(), 108u);
    EXPECT_EQ(payload(e), x.b);
    auto back = read_as<NetForm_EnterLobbyExt>(net_form_to_bytes(e));
    ASSERT_TRUE(back);
    EXPECT_STREQ(back->name, "Pilot");
    EXPECT_EQ(back->level, -2);
    std::string t = dump_body(e);
    EXPECT_NE(t.find("clanname=\"CL\",name=\"Pilot\",avatar={1,2,3,4,5,6,},nickname={256,65535,},rank=-3,"),
              std::string::npos)
        << t;
    EXPECT_NE(t.find("level=-2,ribbon_gold=48879,padding=-1,]"), std::string::npos) << t;
}

TEST(NetFormLobby, MatchResult2Golden) {
    NetForm_MatchResult2 m;
    m.lobby_attr = -1;
    m.room_attr = 0x1234;
    m.max_player = 8;
    m.max_client = 4;
    m.map_sel_mode = 2;
    m.stage = 200;
    m.max_bot = 1;
    m.bot_level = 2;
    m.difficulty = 1;
    m.join_target = -1;
    m.rank_max = 10;
    m.rank_min = 1;
    m.flag = 3;
    m.gs_version = 0x0E00E00E;
    // 90000 is above 65535, so a field cut to 16 bits would show in the image.
    m.flexible_time = 90000;
    m.reserve32[0] = -1;
    m.reserve32[2] = 1;
    Build x;
    x.u16(0xFFFF).u16(0x1234).raw({0, 8, 4, 2, 200, 1, 2, 1, 0xFF, 10, 1, 3});
    x.u32(0x0E00E00E).u32(90000).u32(0xFFFFFFFF).u32(0).u32(1);
    EXPECT_EQ(payload(m), x.b);
}

TEST(NetFormLobby, MatchReqExt4Golden) {
    NetForm_MatchReqExt4 q;
    net_form_set_text(q.name, "Ab");
    for (int i = 0; i < 6; ++i) q.version[i] = uint32_t(i + 1);
    q.lan_id = 0xA0A0A0A0;
    q.clan = 7;
    q.event_id = 0x1234;
    q.flag = 0x2001;
    q.req_room_attr = -2;
    q.gsid = 200;
    q.max_player = 24;
    q.max_client = 12;
    q.stage = 250;
    q.max_bot = 3;
    q.bot_level = -1;
    q.difficulty = 2;
    q.map_sel_mode = 1;
    q.battle_kind = 6;
    q.rank = 9;
    q.team = 1;
    q.num_cli_end_anteroom = 4;
    q.satellite = 5;
    q.event_modified = 255;
    q.stages[0] = 250;
    q.match_flag = -5;
    q.scrm_rank = 3;
    q.select_mode = 2;
    q.reserve = 0x7FFFFFFF;
    Build x;
    x.text("Ab");
    for (int i = 1; i <= 6; ++i) x.u32(i);
    x.u32(0xA0A0A0A0).u32(7).u16(0x1234).u16(0x2001).u16(0xFFFE);
    // The second 250 is stages[0], and the zeros after it are entries left unset. bot_level -1
    // takes one byte, 0xFF.
    x.raw({200, 24, 12, 250, 3, 0xFF, 2, 1, 6, 9, 1, 4, 5, 255, 250, 0, 0, 0});
    x.u32(0xFFFFFFFB).raw({3, 2, 0, 0}).u32(0x7FFFFFFF);
    ASSERT_EQ(x.b.size(), 100u);
    EXPECT_EQ(payload(q), x.b);
}

// The old form holds mostly distinct numbers, so a swapped pair of fields shows, and the new one
// starts with stale values that must go. The header is not taken over: pid stays -1 although the
// old form has 4.
TEST(NetFormLobby, RoomInfo2GoldenAndFromKind91) {
    NetForm_MatchServerRoomInfo old;
    for (int i = 0; i < 5; ++i) old.version[i] = 0x10u + uint32_t(i);
    old.dist_spid = 1;
    old.room_spid = 2;
    old.gs_spid = 3;
    old.elpased_time = 4;
    old.room_attr = 5;
    old.event_id = 6;
    old.flag = 7;
    old.gsid = -1;
    old.max_player = 2;
    old.max_client = 3;
    old.stage = -56;  // byte 200
    old.num_client = 5;
    old.num_alpha = 6;
    old.num_bravo = 7;
    old.num_round = 8;
    old.battle_kind = 9;
    old.state = 10;
    old.rank_max = 11;
    old.rank_min = 12;
    old.max_bot = 13;
    old.paddding[0] = 99;  // not carried
    old.pid = 4;
    old.time_stamp = 77;

    NetForm_MatchServerRoomInfo2 r;
    r.difficulty = 2;
    r.reserve32[7] = -2;
    net_room_info_to_v2(old, r);
    EXPECT_EQ(r.stage, 200);
    EXPECT_EQ(r.difficulty, 0);
    EXPECT_EQ(r.hdr_flag, 0x04);
    EXPECT_EQ(r.pid, -1);

    Build x;
    for (int i = 0; i < 5; ++i) x.u32(0x10 + i);
    // Two zero words lie between the five version words and dist_spid in the new layout.
    x.u32(0).u32(0).u32(1).u32(2).u32(3).u32(4).u16(5).u16(6).u16(7);
    x.raw({0xFF, 2, 3, 200, 5, 6, 7, 8, 9, 10, 11, 12, 13, 0}).zeros(32);
    ASSERT_EQ(x.b.size(), 96u);
    EXPECT_EQ(payload(r), x.b);

    // The converted image has zeros in these two fields, so they are set again to show where they
    // lie. difficulty is the last byte before reserve32, which starts at 64, and reserve32[7] is
    // at 64 + 7 * 4 = 92.
    r.difficulty = 2;
    r.reserve32[7] = -2;
    Bytes p = payload(r);
    EXPECT_EQ(p[63], 2);
    EXPECT_EQ(Bytes(p.begin() + 92, p.end()), (Bytes{0xFF, 0xFF, 0xFF, 0xFE}));
}

// Unlike the room info conversion above, this one takes over pid, time_stamp and src_spid. The
// flag is not copied: 0x06 comes in and 0x04 goes out.
TEST(NetFormLobby, EnterLobbyBecomesEntry) {
    NetForm_EnterLobby in;
    in.pid = 3;
    in.hdr_flag = 0x06;
    in.time_stamp = 1000;
    in.src_spid = 0x55;
    in.cli_spid = 0x55;
    std::memset(in.name, 'z', 32);  // no terminator on the wire
    in.rank = -7;
    in.padding[0] = 1;

    // Old wire image, written out by hand.
    Build x;
    x.u32(0x55);
    for (int i = 0; i < 32; ++i) x.u8('z');
    x.raw({0xF9, 1, 0, 0});
    EXPECT_EQ(payload(in), x.b);

    NetForm_EnterLobbyExt out;
    out.level = 9;  // stale value must go
    net_enter_lobby_to_ext(in, out);
    EXPECT_EQ(out.pid, 3);
    EXPECT_EQ(out.hdr_flag, 0x04);
    EXPECT_EQ(out.time_stamp, 1000u);
    EXPECT_EQ(out.src_spid, 0x55u);
    EXPECT_EQ(out.cli_spid, 0x55u);
    // The new form keeps 31 characters and a terminator. Copying all 32 would leave a string that
    // std::string could not read within the field.
    EXPECT_EQ(std::string(out.name), std::string(31, 'z'));
    EXPECT_EQ(out.name[31], 0);
    EXPECT_EQ(out.rank, -7);
    EXPECT_EQ(out.level, 0);
    EXPECT_EQ(out.place_id, 0u);

    // The unterminated old name dumps as its 32 bytes and stops there.
    std::string t = dump_body(in);
    // The closing quote and rank right behind the 32 letters show that the dump stops at the field
    // size and does not look for a terminator.
    EXPECT_NE(t.find("name=\"" + std::string(32, 'z') + "\",rank=-7,"), std::string::npos) << t;
}

// A new form of these kinds has header flag 4, a reset one has 0, so code that resets a form and
// needs reliable delivery has to set the flag again. A pid or src_spid set before is cleared along
// with the payload.
TEST(NetFormLobby, ResetsClearTheReliableBit) {
    NetForm_EnterLobbyExt e;
    e.pid = 2;
    e.src_spid = 9;
    e.rank = 4;
    EXPECT_EQ(&netform_enter_lobby_ext_reset(e), &e);
    EXPECT_EQ(net_form_to_bytes(e), image(96, Bytes(108, 0), 0));
    NetForm_MatchResult2 m;
    m.result = 3;
    netform_match_result2_reset(m);
    EXPECT_EQ(net_form_to_bytes(m), image(98, Bytes(36, 0), 0));
    NetForm_MatchReqExt4 q;
    q.gsid = 3;
    netform_match_req_ext4_reset(q);
    EXPECT_EQ(net_form_to_bytes(q), image(99, Bytes(100, 0), 0));
    NetForm_MatchServerRoomInfo2 r;
    r.state = 3;
    netform_match_server_room_info2_reset(r);
    EXPECT_EQ(net_form_to_bytes(r), image(100, Bytes(96, 0), 0));
}

// Kinds 94..133 accept any field values, except the matching forms' map_sel_mode.
TEST(NetFormLobby, ValidationOnlyChecksMapSelMode) {
    for (int k = 94; k <= 133; ++k) {
        if (k == 101) continue;
        int n = net_form_table_size(k);
        // 0xFF bytes make integers -1 or their largest value and floats NaN, so a range check
        // added to one of these kinds would show here.
        Bytes img = image(k, Bytes(size_t(n - 11), 0xFF));
        // Reading succeeds for 98 and 99 too: net_form_read() does not reject a form whose
        // validate() gives -1, so the caller has to ask for that itself.
        std::unique_ptr<AbstractNetForm> f = net_form_read(img.data(), img.size());
        ASSERT_TRUE(f) << k;
        EXPECT_EQ(f->validate(), (k == 98 || k == 99) ? -1 : 0) << k;
    }
    for (int v : {-1, 0, 1, 2, 3, 127}) {
        NetForm_MatchResult2 m;
        NetForm_MatchReqExt4 q;
        // Only 0, 1 and 2 pass. The loop tries both neighbours of that range and 127, the largest
        // int8_t.
        m.map_sel_mode = q.map_sel_mode = int8_t(v);
        int want = (v >= 0 && v <= 2) ? 0 : -1;
        EXPECT_EQ(m.validate(), want) << v;
        EXPECT_EQ(q.validate(), want) << v;
    }
}

// The rows fix limits on the sum of the five values: 14 gives 0, 15 and 21 give 1, 22 gives 2. The
// sum must be wider than 8 bits, since 5 * 127 = 635. Single values are not clamped before adding:
// {30, -10, 0, 0, 0} sums to 20 and gives 1, while dropping the -10 would give 30 and so 2.
TEST(NetFormLobby, Difficulty) {
    struct Row {
        int8_t b[5];
        int8_t want;
    } rows[] = {
        {{0, 0, 0, 0, 0}, 0},      {{3, 3, 3, 3, 2}, 0},  {{3, 3, 3, 3, 3}, 1},
        {{5, 5, 5, 5, 1}, 1},      {{5, 5, 5, 5, 2}, 2},  {{127, 127, 127, 127, 127}, 2},
        {{-128, -128, 0, 0, 0}, 0}, {{30, -10, 0, 0, 0}, 1},
    };
    for (const Row& r : rows) EXPECT_EQ(net_lobby_difficulty(r.b), r.want);

    // A count of 0 gives 2, the top of the range, since no entry lowers it. The array still has
    // one element because standard C++ has no arrays of size zero.
    int8_t none[1] = {0};
    EXPECT_EQ(net_lobby_min_difficulty(none, 0), 2);
    int8_t some[] = {2, 1, 2};
    EXPECT_EQ(net_lobby_min_difficulty(some, 3), 1);
    int8_t low[] = {2, 0, 1};
    EXPECT_EQ(net_lobby_min_difficulty(low, 3), 0);
    int8_t hostile[] = {2, -5, 7};  // received entries: kept within 0..2
    EXPECT_EQ(net_lobby_min_difficulty(hostile, 3), 0);
    // Both entries lie above the range, so even the smaller one, 7, comes out as 2.
    int8_t high[] = {7, 9};
    EXPECT_EQ(net_lobby_min_difficulty(high, 2), 2);
}
