// Enemy kinds 110..118: defaults, golden payloads written out by hand from the
// field tables, the dump and a payload cut short.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "golden.h"

using namespace golden;

// Each kind comes from the factory and is compared as a whole image, so a default that is not
// zero, a lost field or a wrong size shows. The size column counts payload bytes without the
// header. Flag 4 makes a form reliable; kinds 113 and 115 start with 0 instead.
TEST(NetFormEnemy, FreshFormsAndReliability) {
    struct Row {
        int kind;
        size_t payload;
        uint8_t flag;
    } rows[] = {{110, 20, 4}, {111, 44, 4}, {112, 16, 4}, {113, 44, 0}, {114, 20, 4},
                {115, 36, 0}, {116, 16, 4}, {117, 32, 4}, {118, 8, 4}};
    for (const Row& r : rows) {
        std::unique_ptr<AbstractNetForm> f(net_form_create(r.kind));
        EXPECT_EQ(net_form_to_bytes(*f), image(r.kind, Bytes(r.payload, 0), r.flag)) << r.kind;
        EXPECT_EQ(f->is_reliable(), r.flag != 0) << r.kind;
    }
}

TEST(NetFormEnemy, TermReqNotifyGolden) {
    NetForm_EneTerm t;
    t.cpid = -1;
    t.flag = 0x80;
    t.term = 2;
    t.kind_ = 3;
    t.start = 0x01020304;
    t.finished = 0xFFFFFFFF;
    // Negative values go out in two's complement, high byte first: 65536 - 300 = 65236 = 0xFED4.
    t.time = -300;
    t.conquered = -2;
    t.obj_total = 200;
    t.obj_downed = 4;
    t.sub_kind = 5;
    t.obj_effective = 6;
    t.expression = -7;
    EXPECT_EQ(payload(t), Build()
                              .raw({0xFF, 0x80, 2, 3})
                              .u32(0x01020304)
                              .u32(0xFFFFFFFF)
                              .u16(0xFED4)
                              .raw({0xFE, 200, 4, 5, 6, 0xF9})
                              .b);
    // The dump keeps the signedness of the fields: 0x80 prints as 128 and 0xFFFFFFFF as
    // 4294967295, while cpid prints as -1. The member kind_ appears without its underscore.
    EXPECT_NE(dump_body(t).find("cpid=-1,flag=128,term=2,kind=3,start=16909060,finished=4294967295,time=-300,"),
              std::string::npos)
        << dump_body(t);

    // Three entries in use: all eight go on the wire, the unused ones zero.
    NetForm_EneReq q;
    q.eneid[0] = int32_t(0xB0000001u);
    q.eneid[1] = 0x12345;
    q.eneid[2] = -1;
    q.cp[0] = 1;
    q.cp[1] = -1;
    q.cp[2] = 31;
    q.num = 3;
    q.kind_ = 2;
    q.max_cost = 100;
    q.count = 255;
    Build x;
    // Three ids and 20 zero bytes make eight words, then come eight cp bytes and four single-byte
    // fields: 32 + 8 + 4 = 44.
    x.u32(0xB0000001u).u32(0x12345).u32(0xFFFFFFFF).zeros(20).raw({1, 0xFF, 31, 0, 0, 0, 0, 0, 3, 2, 100, 255});
    ASSERT_EQ(x.b.size(), 44u);
    EXPECT_EQ(payload(q), x.b);

    NetForm_EneNotify n;
    n.cli_spid = 0x80000000u;
    n.bot_pid = -1;
    n.kind_ = 1;
    n.team = 1;
    n.cp = -3;
    n.count = 9;
    n.eneid = 0x0B000000;
    EXPECT_EQ(payload(n), Build().u32(0x80000000u).u32(0xFFFFFFFF).raw({1, 1, 0xFD, 9}).u32(0x0B000000).b);
}

TEST(NetFormEnemy, BossAndZakoGolden) {
    NetForm_EneBoss b;
    b.vital = -1.5f;
    b.progress = 0.5f;
    b.ap_ratio = 2.0f;
    b.stat = -1;
    b.flag = 0x80000001u;
    b.kill_enemy[0] = 1;
    b.kill_enemy[3] = 0xFFFF;
    b.count_core_damage = 200;
    b.down_count = 1;
    b.cur_cost = -1;
    b.latest_term = 2;
    b.latest_count = 3;
    b.active_term[0] = 4;
    b.active_term[3] = 5;
    b.latest_objcnt[1] = 6;
    b.revbomb_ang = 255;
    b.padding[1] = 7;
    Build x;
    // Floats are spelled as IEEE 754 bytes, so the byte order is checked without relying on f32():
    // -1.5f is 0xBFC00000.
    x.raw({0xBF, 0xC0, 0, 0}).raw({0x3F, 0, 0, 0}).raw({0x40, 0, 0, 0}).u32(0xFFFFFFFF).u32(0x80000001u);
    // Zeros between the set elements fix their positions: active_term gives 4, 0, 0, 5 and
    // latest_objcnt gives 0, 6, 0, 0. The padding is sent as stored, 0 and 7.
    x.u16(1).u16(0).u16(0).u16(0xFFFF).raw({200, 1, 0xFF, 2, 3, 4, 0, 0, 5, 0, 6, 0, 0, 255, 0, 7});
    ASSERT_EQ(x.b.size(), 44u);
    EXPECT_EQ(payload(b), x.b);

    NetForm_EneZako z;
    z.eneid = 0x0B001234;
    z.pos[0] = -1.5f;
    z.pos[2] = 1.0f;
    z.rot[1] = -2.0f;
    z.vital = 100.0f;
    z.flag = 3;
    z.conquest_id = -1;
    Build y;
    y.u32(0x0B001234).raw({0xBF, 0xC0, 0, 0}).u32(0).f32(1.0f).u32(0).raw({0xC0, 0, 0, 0}).f32(100.0f).u32(3);
    y.raw({0xFF, 0, 0, 0});
    EXPECT_EQ(payload(z), y.b);
    EXPECT_FALSE(z.is_reliable());
    EXPECT_EQ(header(z)[2], 0);
}

TEST(NetFormEnemy, HopperDamageObjGolden) {
    NetForm_EneHopper h;
    // The substring drops the header fields. If eneid= were missing, find() would give npos and
    // substr() would throw, which also fails the test.
    EXPECT_EQ(dump_body(h).substr(dump_body(h).find("eneid=")),
              "eneid=0,rot={0.000000,0.000000,0.000000,},flag=0,padding={0,0,0,},]");
    h.eneid = 5;
    h.rot[1] = 0.5f;
    h.flag = -1;
    EXPECT_EQ(payload(h), Build().u32(5).u32(0).f32(0.5f).u32(0).raw({0xFF, 0, 0, 0}).b);

    NetForm_EneDamage d;
    d.eneid = -1;
    d.damage = 12.5f;
    d.vital = 0.0f;
    d.shooter = 0xC0000017u;
    EXPECT_EQ(payload(d), Build().u32(0xFFFFFFFF).raw({0x41, 0x48, 0, 0}).u32(0).u32(0xC0000017u).b);

    NetForm_EneObj o;
    o.eneid = 1;
    o.objcnt = 250;
    o.term = 2;
    // This flag is signed, unlike the one in NetForm_EneTerm: the byte is 0xFE and the dump says
    // -2.
    o.flag = -2;
    o.padding = 3;
    o.vital_max = 1000.0f;
    o.vital = 1.0f;
    o.cparam[3] = -1;
    EXPECT_EQ(payload(o), Build()
                              .u32(1)
                              .raw({250, 2, 0xFE, 3})
                              .f32(1000.0f)
                              .raw({0x3F, 0x80, 0, 0})
                              .zeros(12)
                              .u32(0xFFFFFFFF)
                              .b);
    EXPECT_NE(dump_body(o).find("flag=-2,padding=3,vital_max=1000.000000,"), std::string::npos) << dump_body(o);

    NetForm_EneObjNotify on;
    on.eneid = 0x0B0000FF;
    on.objcnt = 1;
    on.term = 2;
    on.kind_ = -3;
    EXPECT_EQ(payload(on), Build().u32(0x0B0000FF).raw({1, 2, 0xFD, 0}).b);
    EXPECT_NE(dump_body(on).find("objcnt=1,term=2,kind=-3,padding=0,]"), std::string::npos);
}

// A payload one byte short throws, and what was read before stays in place.
TEST(NetFormEnemy, CutPayloadKeepsWhatWasRead) {
    // Kind 116 needs 16 payload bytes. Here 4 + 4 + 4 + 3 = 15 are given, so shooter has three of
    // its four bytes.
    Bytes img = image(116, Build().u32(42).f32(3.0f).f32(4.0f).raw({1, 2, 3}).b);
    NetForm_EneDamage d;
    nf::Deserializer r(img.data(), uint32_t(img.size()));
    // The header has to be consumed first, because deserialize() reads the payload from the
    // reader's current position.
    net_form_read_header(r, d);
    EXPECT_THROW(d.deserialize(r), nf::Deserializer::UnderFlowException);
    EXPECT_EQ(d.eneid, 42);
    EXPECT_EQ(d.damage, 3.0f);
    EXPECT_EQ(d.vital, 4.0f);
    // shooter keeps its default: the three bytes that are present do not form a partial value.
    EXPECT_EQ(d.shooter, 0u);
    // The same image through net_form_read() gives null and no exception, so a caller has to test
    // the pointer.
    EXPECT_EQ(net_form_read(img.data(), img.size()), nullptr);
}
