// Kinds 0..93: golden payload bytes written out by hand from the field tables,
// validation rules, older generations and the packed bytes of NetForm_Player.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "netform/convert.h"
#include "netform/forms.h"

using Bytes = std::vector<uint8_t>;

namespace {

// Drops the 11 header bytes, so offsets in the tests below count from the first payload byte.
Bytes payload(const AbstractNetForm& f) {
    Bytes b = net_form_to_bytes(f);
    return Bytes(b.begin() + 11, b.end());
}

std::string dump_body(const AbstractNetForm& f) {
    FormDumpBuffer b;
    f.dump(b);
    return net_form_dump_body(b);
}

// Reads an image and hands it back as kind F, or null if the read fails or the kind differs. The
// kind is compared before the cast, which makes the static_cast valid, and release() passes
// ownership on so that the form is freed once.
template <class F>
std::unique_ptr<F> read_as(const Bytes& img) {
    std::unique_ptr<AbstractNetForm> f = net_form_read(img.data(), img.size());
    if (!f || f->kind() != F::KIND) return nullptr;
    return std::unique_ptr<F>(static_cast<F*>(f.release()));
}

}  // namespace

// ---- golden images ---------------------------------------------------------------

TEST(NetFormKinds, MatchingGolden) {
    NetForm_MatchReq m;
    m.version = 0x0E00E00E;
    m.user_id = 0x01020304;
    m.place_id = 0xA0B0C0D0;
    m.mode = 1;
    // The one-byte mode is followed by three zero bytes, which bring the payload to 16.
    EXPECT_EQ(payload(m), (Bytes{0x0E, 0x00, 0xE0, 0x0E, 1, 2, 3, 4, 0xA0, 0xB0, 0xC0, 0xD0, 1, 0, 0, 0}));

    NetForm_MatchReqExt3 x;
    x.lan_id = 0x11223344;
    std::memcpy(x.name, "ab", 2);
    x.clan = 0x55667788;
    Bytes p = payload(x);
    ASSERT_EQ(p.size(), 80u);
    // The first 16 bytes were left at their defaults; lan_id follows them, then the 32-byte name
    // at 20 and clan at 52.
    EXPECT_EQ(Bytes(p.begin() + 16, p.begin() + 20), (Bytes{0x11, 0x22, 0x33, 0x44}));
    Bytes name(32, 0);
    name[0] = 'a';
    name[1] = 'b';
    EXPECT_EQ(Bytes(p.begin() + 20, p.begin() + 52), name);  // whole 32 bytes, NULs included
    EXPECT_EQ(Bytes(p.begin() + 52, p.begin() + 56), (Bytes{0x55, 0x66, 0x77, 0x88}));

    NetForm_RoomClose c;
    NetForm_RoomRound r;
    c.dist_spid = r.dist_spid = 0x01000002;
    c.room_attr = r.room_attr = 0xBEEF;
    EXPECT_EQ(payload(c), payload(r));
    EXPECT_EQ(payload(c), (Bytes{1, 0, 0, 2, 0xBE, 0xEF, 0, 0}));
    // The two payloads are identical, so the kind byte at the front is what tells a receiver which
    // form it has.
    EXPECT_NE(net_form_to_bytes(c)[0], net_form_to_bytes(r)[0]);
}

TEST(NetFormKinds, TimeAndGameSettingGolden) {
    NetForm_ResponseTime t;
    t.cli_spid = 7;
    t.client_time = 0xFFFFFFFF;
    t.server_time = 0x00010000;
    EXPECT_EQ(payload(t), (Bytes{0, 0, 0, 7, 0xFF, 0xFF, 0xFF, 0xFF, 0, 1, 0, 0}));

    NetForm_GameRule g;
    // Element i repeats the value i + 1 in its four bytes, so the last 20 bytes run from 1,1,1,1
    // to 5,5,5,5 and a wrong order would show. time is the first field, and -2 goes out as FF FF
    // FF FE.
    for (int i = 0; i < 5; ++i) g.reserve32[i] = int32_t(0x01010101 * (i + 1));
    g.time = -2;
    Bytes p = payload(g);
    ASSERT_EQ(p.size(), 64u);
    EXPECT_EQ(Bytes(p.begin(), p.begin() + 4), (Bytes{0xFF, 0xFF, 0xFF, 0xFE}));
    EXPECT_EQ(Bytes(p.end() - 20, p.end() - 16), (Bytes{1, 1, 1, 1}));
    EXPECT_EQ(Bytes(p.end() - 4, p.end()), (Bytes{5, 5, 5, 5}));
    EXPECT_EQ(payload(NetForm_GameOption()).size(), 64u);

    // Arms go set by set: arms[0][0..3], then arms[1][0..3], ...
    NetForm_GameIn1 in;
    for (int s = 0; s < 4; ++s)
        for (int a = 0; a < 4; ++a) in.arms[s][a] = uint16_t(s * 16 + a);
    p = payload(in);
    // The arms begin at payload offset 60. Each is a two-byte value holding set * 16 + slot: for i
    // = 6 that is set 1, slot 2, so the low byte is 18 and the high byte 0.
    const size_t arms_at = 4 + 32 + 16 + 8;
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(p[arms_at + size_t(2 * i)], 0);
        EXPECT_EQ(p[arms_at + size_t(2 * i) + 1], (i / 4) * 16 + i % 4);
    }
}

TEST(NetFormKinds, FieldEquipmentGolden) {
    NetForm_ItemStatus s;
    s.target_parts = 0x0102;
    EXPECT_EQ(payload(s)[38], 0x01);
    EXPECT_EQ(payload(s)[39], 0x02);
    NetForm_ItemStatus2 s2;
    s2.target_parts = 0x02;
    EXPECT_EQ(payload(s2)[38], 0x00);
    EXPECT_EQ(payload(s2)[39], 0x02);

    NetForm_DamageItem d;
    // -1 fills both bytes with 0xFF. Reading it back must restore the sign and not give 65535.
    d.arms = -1;
    Bytes img = net_form_to_bytes(d);
    EXPECT_EQ(img[11 + 14], 0xFF);
    EXPECT_EQ(img[11 + 15], 0xFF);
    EXPECT_EQ(read_as<NetForm_DamageItem>(img)->arms, -1);

    NetForm_SetMachine m;
    // Two 16-bit halves share one word, 2 in the upper and 1 in the lower, giving 0x00020001. The
    // word starts 16 bytes before the end of the payload.
    m.cparam[0] = 1 | (2 << 16);
    Bytes p = payload(m);
    EXPECT_EQ(Bytes(p.end() - 16, p.end() - 12), (Bytes{0x00, 0x02, 0x00, 0x01}));

    NetForm_ControlPoint cp;
    cp.cpid = -1;
    cp.vital = 1.0f;
    // cpid is one signed byte followed by three zero bytes, so the float vital starts at offset 4.
    EXPECT_EQ(payload(cp), (Bytes{0xFF, 0, 0, 0, 0x3F, 0x80, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(read_as<NetForm_ControlPoint>(net_form_to_bytes(cp))->cpid, -1);
}

TEST(NetFormKinds, GameServerAndShotGolden) {
    NetForm_Master m;
    m.master = 3;
    m.flag = 0x0102;
    EXPECT_EQ(payload(m), (Bytes{3, 0, 1, 2}));

    NetForm_GsmSelectTeamSitu s;
    s.team[0] = -1;
    s.frame[1] = 12;
    s.ready_flag = 0x00FFFF00;
    Bytes p = payload(s);
    ASSERT_EQ(p.size(), 32u);
    EXPECT_EQ(p[0], 0xFF);
    // The 24 team bytes come first, so frame[1] lies at offset 25. The validation test below
    // relies on the same order for its error codes.
    EXPECT_EQ(p[25], 12);
    EXPECT_EQ(Bytes(p.end() - 4, p.end()), (Bytes{0x00, 0xFF, 0xFF, 0x00}));

    NetForm_ShotHit2 h;
    h.arms = 0x0203;
    h.factor = -1;
    h.count = 1;
    h.target = 0x10000005;
    h.parts = 2;
    h.individual = 0x11;
    h.charge = 4;
    h.damage = -2.5f;
    h.p[0] = 1.0f;
    h.trip = 1.0f;
    h.shooter = 0xFFFFFFFF;
    // The fields after damage are written out even where they were not set, as with v, and 48
    // bytes result. factor is -1 and shows as 0xFF.
    Bytes want{0x02, 0x03, 0xFF, 0x01, 0x10, 0x00, 0x00, 0x05, 0x02, 0x11, 0x04, 0x00,  // .. padding
               0xC0, 0x20, 0x00, 0x00,                                                  // damage
               0x3F, 0x80, 0x00, 0x00, 0, 0, 0, 0, 0, 0, 0, 0,                          // p
               0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,                                      // v
               0x3F, 0x80, 0x00, 0x00,                                                  // trip
               0xFF, 0xFF, 0xFF, 0xFF};                                                 // shooter
    EXPECT_EQ(payload(h), want);
}

TEST(NetFormKinds, DeadPlayer2PayloadIs14Bytes) {
    NetForm_DeadPlayer2 d;
    d.factor = 1;
    d.suspect = 2;
    d.condition = 3;
    d.kind_ = 0x01020304;
    d.shooter = 0xAABBCCDD;
    // Three zero bytes lie between condition and kind_, and the four-byte shooter ends the payload
    // at 14.
    EXPECT_EQ(payload(d), (Bytes{1, 2, 3, 0, 0, 0, 1, 2, 3, 4, 0xAA, 0xBB, 0xCC, 0xDD}));
    // Cut after 13 payload bytes: factor .. kind have been read when it throws.
    Bytes img = net_form_to_bytes(d);
    NetForm_DeadPlayer2 r;
    // shooter needs payload bytes 10 to 13, and the last of them is cut off. The fields read
    // before it keep their new values, so a form is partly filled after this exception and its
    // content must not be taken as a complete message.
    nf::Deserializer in(img.data(), uint32_t(11 + 13));
    net_form_read_header(in, r);
    EXPECT_THROW(r.deserialize(in), nf::Deserializer::UnderFlowException);
    EXPECT_EQ(r.condition, 3);
    EXPECT_EQ(r.kind_, 0x01020304);
    EXPECT_EQ(r.shooter, 0u);
}

TEST(NetFormKinds, PlayerRoundTripsBitForBit) {
    NetForm_Player p;
    EXPECT_EQ(p.hdr_flag, 0);
    EXPECT_FALSE(p.is_reliable());
    p.pts_downed = -1;
    // The field is signed, so 0xFF is stored as -1; the check further down casts it back to
    // compare the raw byte.
    p.target_cpid = int8_t(0xFF);
    p.pos[2] = -0.0f;
    p.aiming_target = 0xFFFFFFFF;
    auto back = read_as<NetForm_Player>(net_form_to_bytes(p));
    ASSERT_TRUE(back);
    EXPECT_TRUE(net_form_equal(p, *back));
    EXPECT_EQ(back->pts_downed, -1);
    EXPECT_EQ(uint8_t(back->target_cpid), 0xFF);
    // Negative zero compares equal to zero, so the sign bit has to be tested by itself to show
    // that the float's bits survived.
    EXPECT_TRUE(std::signbit(back->pos[2]));
}

// ---- dumps ------------------------------------------------------------------------

TEST(NetFormKinds, DumpNames) {
    // A 32-byte name without a NUL prints its 32 characters and no more.
    NetForm_EntryPlayer e;
    // With no terminator in the array, printing has to stop at the array's width. The closing
    // quote and the next key directly after the 32 letters prove that it does.
    std::memset(e.name, 'n', 32);
    e.team = 1;
    std::string t = dump_body(e);
    EXPECT_NE(t.find("name=\"" + std::string(32, 'n') + "\",rob_parts="), std::string::npos) << t;

    // Same floats at the same offsets, opposite names.
    NetForm_RepairEvent ev;
    ev.vital_param = 1.0f;
    ev.repair_param = 2.0f;
    NetForm_RepairPlant pl;
    Bytes evp = payload(ev);
    nf::Deserializer d(evp.data() + 8, 8);
    // The two floats at payload offset 8 are taken in the other form's naming order. The 1.0
    // written as vital_param therefore arrives as repair_param, and the 2.0 written as
    // repair_param arrives as vital_param.
    d.get_float(pl.repair_param).get_float(pl.vital_param);
    EXPECT_NE(dump_body(ev).find("vital_param=1.000000,repair_param=2.000000,"), std::string::npos);
    EXPECT_NE(dump_body(pl).find("repair_param=1.000000,vital_param=2.000000,"), std::string::npos);
    // A payload field named like a header key prints under its own name.
    ev.pid_ = 9;
    ev.kind_ = 4;
    t = dump_body(ev);
    // The header prints a pid key too, so the search text starts at src_spid to make sure that the
    // payload's own pid is matched.
    EXPECT_NE(t.find("src_spid=0,pid=9,sequence=0,kind=4,"), std::string::npos) << t;
    NetForm_DispatchBot bot;
    bot.dispatch_ = 1;
    EXPECT_NE(dump_body(bot).find(",dispatch=1,"), std::string::npos);

    NetForm_DamageItem di;
    EXPECT_NE(dump_body(di).find("padding={0,},"), std::string::npos);
    NetForm_GameOut go;
    EXPECT_EQ(dump_body(go), "[kind=16,pid=-1,hdr_flag=4,time_stamp=0,src_spid=0,reason=0,is_bot=0,padding={0,0,},]");

    // Sixteen groups of two floats reach the 1023-character cut.
    NetForm_MachineStatus ms;
    FormDumpBuffer b;
    ms.dump(b);
    std::string all = b.text;
    EXPECT_NE(all.find("seat_rot={{0.000000,0.000000,}{0.000000,0.000000,}"), std::string::npos);
    // -1.0e9f prints as 18 characters plus a comma, so the 32 seat_rot numbers alone take 608
    // characters before braces, pos, rot and spd are counted.
    for (auto& r : ms.seat_rot) r[0] = r[1] = -1.0e9f;
    for (auto& v : ms.pos) v = -1.0e9f;
    for (auto& v : ms.rot) v = -1.0e9f;
    for (auto& v : ms.spd) v = -1.0e9f;
    FormDumpBuffer cut;
    ms.dump(cut);
    EXPECT_EQ(cut.length, 1023);
}

// ---- validation ---------------------------------------------------------------------

TEST(NetFormKinds, Validation) {
    // One row of the table: the label printed on failure, the form, which the row owns, and the
    // value validate() must return.
    struct Case {
        const char* what;
        std::unique_ptr<AbstractNetForm> form;
        int expect;
    };
    std::vector<Case> cases;
    // Takes ownership of the raw pointer, so the forms created with new below must not be deleted
    // or added twice.
    auto add = [&](const char* what, AbstractNetForm* f, int expect) {
        cases.push_back({what, std::unique_ptr<AbstractNetForm>(f), expect});
    };
    // The values sit on both sides of the accepted range: 0 and 1 pass, -1 and 2 are refused with
    // -1.
    for (int mode : {-1, 0, 1, 2}) {
        auto* f = new NetForm_MatchReq;
        f->mode = int8_t(mode);
        add("MatchReq mode", f, mode == 0 || mode == 1 ? 0 : -1);
    }
    for (int m : {2, 3, -1}) {
        int want = m == 2 ? 0 : -1;
        // Every form with a map selection mode checks it the same way.
        auto with_mode = [&](const char* name, auto* f) {
            f->map_sel_mode = int8_t(m);
            add(name, f, want);
        };
        with_mode("MatchReqExt", new NetForm_MatchReqExt);
        with_mode("MatchReqExt2", new NetForm_MatchReqExt2);
        with_mode("MatchReqExt3", new NetForm_MatchReqExt3);
        with_mode("MatchResult", new NetForm_MatchResult);
        with_mode("GameRule", new NetForm_GameRule);
    }
    // Here -1 is a legal team, so the accepted range is -1 to 1.
    for (int t : {-2, -1, 0, 1, 2}) {
        auto* f = new NetForm_GsmSelectTeamReq;
        f->team = int8_t(t);
        add("SelectTeamReq", f, t >= -1 && t <= 1 ? 0 : -1);
    }
    {
        // An error code is minus the one-based position of the bad field. team[3] is fourth and
        // gives -4; after 24 teams and two frames, frame_not_decided is 27th and gives -27.
        auto* f = new NetForm_GsmSelectTeamSitu;
        f->team[3] = 5;
        add("Situ team[3]", f, -4);
        f = new NetForm_GsmSelectTeamSitu;
        f->frame_not_decided = 25;
        add("Situ frame_not_decided", f, -27);
        f = new NetForm_GsmSelectTeamSitu;
        // Both frame[1] and frame_not_decided are out of range. The code -26 belongs to frame[1],
        // so the earlier field in order is reported.
        f->frame[1] = -1;
        f->frame_not_decided = 25;
        add("Situ frame[1] first", f, -26);
        auto* r = new NetForm_GsmSelectTeamResult;
        for (auto& e : r->team) e = -1;
        add("Result all -1", r, 0);
        r = new NetForm_GsmSelectTeamResult;
        r->team[23] = 2;
        add("Result last", r, -24);
    }
    // Both edges are tried from inside and outside: 0 and 23 pass, -1 and 24 fail.
    for (int m : {-1, 0, 23, 24}) {
        auto* f = new NetForm_Master;
        f->master = int8_t(m);
        add("Master", f, m >= 0 && m <= 23 ? 0 : -1);
    }
    for (int m : {0, 1, 2}) {
        auto* f = new NetForm_MatchServerPlayerInfo;
        f->match_mode = int8_t(m);
        add("MatchServerPlayerInfo", f, m <= 1 ? 0 : -1);
    }
    // Kinds without a rule carry any value.
    auto* any = new NetForm_UpdateMachineSeat;
    any->seat = 20;
    any->pid_ = 99;
    add("no rule", any, 0);
    for (const Case& c : cases) EXPECT_EQ(c.form->validate(), c.expect) << c.what;
}

// ---- older generations ----------------------------------------------------------------

TEST(NetFormKinds, OlderGenerations) {
    NetForm_Ping ping;
    ping.pid = 3;
    ping.src_spid = 44;
    ping.time_stamp = 555;
    ping.hdr_flag = 0x06;
    ping.timestamp = 1;
    ping.synctime = 2;
    ping.cli_spid = 3;
    NetForm_Ping2 p2;
    // The target starts with a stale value, which the conversion must overwrite with 0 because the
    // old form has no such field to copy.
    p2.average_rtt = 99;
    net_ping_to_ping2(ping, p2);
    // The header's pid, source and time stamp are carried over, but the flag is not: the source
    // had 0x06 and the result has 0x04.
    EXPECT_EQ(p2.hdr_flag, 0x04);
    EXPECT_EQ(p2.average_rtt, 0u);
    EXPECT_EQ(p2.pid, 3);
    EXPECT_EQ(p2.src_spid, 44u);
    EXPECT_EQ(p2.time_stamp, 555u);
    EXPECT_EQ(p2.timestamp, 1u);
    EXPECT_EQ(p2.synctime, 2u);
    EXPECT_EQ(p2.cli_spid, 3u);

    // Flags from 3 upwards give type 3. This is a cap and not a mask: keeping the low two bits of
    // 0x04 would give 0, and of 0x05 would give 1.
    struct {
        uint8_t flag;
        uint8_t type;
    } shot_types[] = {{0x00, 0}, {0x01, 1}, {0x02, 2}, {0x03, 3}, {0x04, 3}, {0x05, 3}};
    for (auto c : shot_types) {
        NetForm_Shot s;
        s.flag = c.flag;
        // 200 is above 127, so a signed byte on the way would turn it into -56.
        s.arms = 200;
        s.p[1] = 2.5f;
        s.target = 0xFFFFFFFF;
        s.shooter = 7;
        s.reserved = 0x1234;
        NetForm_Shot2 s2;
        s2.charge = 3;
        net_shot_to_shot2(s, s2);
        EXPECT_EQ(s2.type, c.type) << int(c.flag);
        EXPECT_EQ(s2.arms, 200);
        EXPECT_EQ(s2.p[1], 2.5f);
        EXPECT_EQ(s2.target, 0xFFFFFFFFu);
        EXPECT_EQ(s2.shooter, 7u);
        EXPECT_EQ(s2.charge, 0);
        EXPECT_EQ(s2.reserved, 0x1234);
        EXPECT_EQ(s2.hdr_flag, 0x04);
    }

    NetForm_DownPlayer down;
    down.pid = 5;
    down.hdr_flag = 0x06;
    down.factor = 1;
    down.suspect = 2;
    down.kind_ = 200;
    down.condition = -3;
    NetForm_DownPlayer2 d2;
    // The server conversion does not carry the header over: pid becomes -1, the flag 0x04 and
    // shooter 0, while the source had pid 5 and flag 0x06.
    ASSERT_TRUE(net_down_player_to_v2_server(down, d2));
    EXPECT_EQ(d2.pid, -1);
    EXPECT_EQ(d2.hdr_flag, 0x04);
    EXPECT_EQ(d2.kind_, 200);
    EXPECT_EQ(d2.condition, -3);
    EXPECT_EQ(d2.shooter, 0u);
    // The client conversion writes over the same target. It does keep the source's pid and flag,
    // and it marks the shooter as 0xFFFFFFFF where the server version stores 0.
    net_down_player_to_v2_client(down, d2);
    EXPECT_EQ(d2.pid, 5);
    EXPECT_EQ(d2.hdr_flag, 0x06);
    EXPECT_EQ(d2.shooter, 0xFFFFFFFFu);
    // A suspect of -1 makes the server conversion return false before it touches the target, so
    // the caller must test the result before using the form.
    down.suspect = -1;
    NetForm_DownPlayer2 untouched;
    untouched.shooter = 9;
    EXPECT_FALSE(net_down_player_to_v2_server(down, untouched));
    EXPECT_EQ(untouched.shooter, 9u);

    NetForm_DeadPlayer dead;
    dead.pid = 4;
    dead.src_spid = 8;
    dead.time_stamp = 16;
    dead.hdr_flag = 0x06;
    dead.kind_ = 255;
    NetForm_DeadPlayer2 dd;
    // Unlike the server conversion of a downed player, this one copies pid, src_spid and
    // time_stamp. The flag is still set to 0x04 and shooter to 0.
    net_dead_player_to_v2_server(dead, dd);
    EXPECT_EQ(dd.pid, 4);
    EXPECT_EQ(dd.src_spid, 8u);
    EXPECT_EQ(dd.time_stamp, 16u);
    EXPECT_EQ(dd.hdr_flag, 0x04);
    EXPECT_EQ(dd.kind_, 255);
    EXPECT_EQ(dd.shooter, 0u);
}

TEST(NetFormKinds, ClearLeavesFlagZero) {
    NetForm_GameRule g;
    g.map_sel_mode = 2;
    g.pid = 3;
    // clear() puts pid back to -1 but leaves hdr_flag at 0, so code that reuses a cleared form and
    // needs another flag has to set it afterwards.
    g.clear();
    EXPECT_EQ(g.hdr_flag, 0);
    EXPECT_EQ(g.pid, -1);
    EXPECT_EQ(g.map_sel_mode, 0);
    NetForm_Player p;
    p.vital = 3.0f;
    p.hdr_flag = 0x04;
    netform_player_reset(p);
    EXPECT_EQ(p.hdr_flag, 0);
    EXPECT_EQ(p.vital, 0.0f);
}

TEST(NetFormKinds, PlayerPackedBytes) {
    NetForm_Player p;
    p.soldier = 0x05;
    // The arms number is split: its low eight bits go to arms and the higher ones to the upper
    // half of soldier. Here 3 * 256 + 243 gives 1011. The lower half of soldier holds a separate
    // value, 5, which the setter must preserve.
    net_player_set_arms(p, kArmsNone);
    EXPECT_EQ(uint8_t(p.arms), 243);
    EXPECT_EQ(uint8_t(p.soldier) >> 4, 3);
    EXPECT_EQ(uint8_t(p.soldier) & 0x0F, 5);
    EXPECT_EQ(net_player_arms(p), kArmsNone);
    // 255 and 256 lie on either side of the byte boundary: 256 needs a low byte of 0 and an upper
    // part of 1. 1010 is the number just below kArmsNone.
    for (int id : {0, 255, 256, 1010}) {
        net_player_set_arms(p, id);
        EXPECT_EQ(net_player_arms(p), id);
    }
    p.target_cpid = 0x3F;
    EXPECT_EQ(net_player_target_cp(p), -1);
    // The low six bits hold the point, with 0x3F meaning none, and the last argument goes into the
    // top two bits: 2 * 64 + 63 is 0xBF.
    net_player_set_target_cp(p, -1, 2);
    EXPECT_EQ(uint8_t(p.target_cpid), 0xBF);
    EXPECT_EQ(net_player_target_cp(p), -1);
    net_player_set_target_cp(p, 31, 0);
    EXPECT_EQ(net_player_target_cp(p), 31);

    // A maximum of zero gives 0, with no division result to convert. Other ratios are scaled to
    // 255, clamped at both ends and truncated: 5 of 10 is 127.5 and becomes 127.
    EXPECT_EQ(net_field_ratio(5.0f, 0.0f), 0);
    EXPECT_EQ(net_field_ratio(-1.0f, 10.0f), 0);
    EXPECT_EQ(net_field_ratio(10.0f, 10.0f), 255);
    EXPECT_EQ(net_field_ratio(20.0f, 10.0f), 255);
    EXPECT_EQ(net_field_ratio(5.0f, 10.0f), 127);
    EXPECT_EQ(net_field_ratio(1.0f, 3.0f), 85);
}
