// Marker kinds 120..124, event, happening and gate kinds 125..130 and the resets
// of the double-shot kinds: golden payloads written out by hand from the field
// tables, dumps and resets.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "golden.h"
#include "netform/upgrade.h"

using namespace golden;

TEST(NetFormMarker, FreshForms) {
    struct Row {
        int kind;
        size_t payload;
    } rows[] = {{120, 40}, {121, 52}, {122, 56}, {123, 6},  {124, 20}, {125, 16},
                {126, 8},  {127, 4},  {128, 32}, {129, 4},  {130, 8}};
    for (const Row& r : rows) {
        std::unique_ptr<AbstractNetForm> f(net_form_create(r.kind));
        EXPECT_EQ(net_form_to_bytes(*f), image(r.kind, Bytes(r.payload, 0))) << r.kind;
        EXPECT_TRUE(f->is_reliable()) << r.kind;
    }
    // The touch: 17 bytes in all.
    EXPECT_EQ(net_form_to_bytes(NetForm_TouchMarker()),
              (Bytes{123, 0xFF, 0x04, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(net_form_to_bytes(NetForm_NotifyHappening()), (Bytes{127, 0xFF, 0x04, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(NetFormMarker, SetUpdateStatusGolden) {
    NetForm_SetMarker s;
    s.id = 0xC0000003u;
    s.time = 1000;
    s.pos[0] = -1.5f;
    s.dir[2] = 1.0f;
    s.vital = 50.0f;
    s.stat = -1;
    s.padding[2] = 9;
    EXPECT_EQ(payload(s), Build()
                              .u32(0xC0000003u)
                              .u32(1000)
                              .raw({0xBF, 0xC0, 0, 0})
                              .zeros(8)
                              .zeros(8)
                              .f32(1.0f)
                              .f32(50.0f)
                              .raw({0xFF, 0, 0, 9})
                              .b);

    NetForm_UpdateMarker u;
    u.id = 0xC0000004u;
    u.time = 2;
    u.vital = 1.0f;
    u.stat = 1;
    u.team = 0;
    u.flag = -1;
    u.locater = 5;
    u.carrier = -1;
    u.parent = 0x01020304;
    u.parts = -1;
    Build x;
    x.u32(0xC0000004u).u32(2).zeros(24).f32(1.0f).raw({1, 0, 0xFF, 5}).u32(0xFFFFFFFF).u32(0x01020304);
    x.raw({0xFF, 0xFF, 0, 0});
    EXPECT_EQ(payload(u), x.b);
    EXPECT_NE(dump_body(u).find("stat=1,team=0,flag=-1,locater=5,carrier=-1,parent=16909060,parts=-1,padding={0,0,},]"),
              std::string::npos)
        << dump_body(u);

    // Status: occupied between carrier and parent.
    NetForm_MarkerStatus m;
    m.id = 0xC0000004u;
    m.time = 2;
    m.vital = 1.0f;
    m.stat = 1;
    m.flag = -1;
    m.locater = 5;
    m.carrier = -1;
    m.occupied = 0xFFFFFFFEu;
    m.parent = 0x01020304;
    m.parts = -1;
    Build y;
    y.u32(0xC0000004u).u32(2).zeros(24).f32(1.0f).raw({1, 0, 0xFF, 5}).u32(0xFFFFFFFF).u32(0xFFFFFFFEu);
    y.u32(0x01020304).raw({0xFF, 0xFF, 0, 0});
    EXPECT_EQ(payload(m), y.b);
    EXPECT_NE(dump_body(m).find("carrier=-1,occupied=4294967294,parent="), std::string::npos);
}

TEST(NetFormMarker, TouchAndDamageGolden) {
    NetForm_TouchMarker t;
    t.id = 0xC0000001u;
    t.sw = 1;
    t.stat = -2;
    EXPECT_EQ(payload(t), (Bytes{0xC0, 0, 0, 1, 1, 0xFE}));

    NetForm_DamageMarker d;
    EXPECT_NE(dump_body(d).find("factor=0,padding={0,},arms=0,shooter=0,]"), std::string::npos) << dump_body(d);
    d.id = 7;
    d.damage = 12.5f;
    d.vital = -1.5f;
    d.factor = 3;
    d.arms = 1011;
    d.shooter = 0xFFFFFFFFu;
    EXPECT_EQ(payload(d), Build().u32(7).raw({0x41, 0x48, 0, 0, 0xBF, 0xC0, 0, 0, 3, 0}).u16(1011).u32(0xFFFFFFFF).b);
}

TEST(NetFormMarker, Resets) {
    NetForm_UpdateMarker u;
    u.parts = 4;
    u.pid = 3;
    EXPECT_EQ(&netform_update_marker_reset(u), &u);
    EXPECT_EQ(net_form_to_bytes(u), image(121, Bytes(52, 0), 0));
    NetForm_MarkerStatus m;
    m.occupied = 1;
    m.src_spid = 2;
    netform_marker_status_reset(m);
    EXPECT_EQ(net_form_to_bytes(m), image(122, Bytes(56, 0), 0));
    NetForm_ShotDouble s;
    s.trip[1] = 1.0f;
    netform_shot_double_reset(s);
    EXPECT_EQ(net_form_to_bytes(s), image(132, Bytes(72, 0), 0));
    NetForm_ShotHitDouble h;
    h.damage = 1.0f;
    h.time_stamp = 9;
    netform_shot_hit_double_reset(h);
    EXPECT_EQ(net_form_to_bytes(h), image(133, Bytes(76, 0), 0));
    // Constructing sets the reliable bit again.
    EXPECT_EQ(header(NetForm_ShotHitDouble())[2], 0x04);
}

TEST(NetFormEvent, HappeningAndAetherGolden) {
    NetForm_SetHappening s;
    s.id = 1;
    s.type = -1;
    s.kind_ = 2;
    s.time = 200;
    s.start = 65535;
    s.param = 128;
    s.padding = -1;
    EXPECT_EQ(payload(s), (Bytes{1, 0xFF, 2, 200, 0xFF, 0xFF, 128, 0xFF}));
    EXPECT_NE(dump_body(s).find("id=1,type=-1,kind=2,time=200,start=65535,param=128,padding=-1,]"), std::string::npos)
        << dump_body(s);

    NetForm_NotifyHappening n;
    n.id = 3;
    n.type = 4;
    n.param = -5;
    n.parent = -1;
    EXPECT_EQ(payload(n), (Bytes{3, 4, 0xFB, 0xFF}));

    NetForm_AetherCoin c;
    c.start_time = 0x00ABCDEF;
    c.pos[1] = 2.0f;
    c.dir[0] = -1.5f;
    c.count = 0x8001;
    c.type = 2;
    c.req = 255;
    EXPECT_EQ(payload(c), Build()
                              .u32(0x00ABCDEF)
                              .u32(0)
                              .raw({0x40, 0, 0, 0})
                              .u32(0)
                              .raw({0xBF, 0xC0, 0, 0})
                              .zeros(8)
                              .u16(0x8001)
                              .raw({2, 255})
                              .b);
    EXPECT_NE(dump_body(c).find("count=32769,type=2,req=255,]"), std::string::npos);

    NetForm_TouchAetherCoin t;
    t.id = -2;
    EXPECT_EQ(payload(t), (Bytes{0xFF, 0xFF, 0xFF, 0xFE}));

    NetForm_TeamAether a;
    a.kind_ = 2;
    a.current_gate = -1;
    a.gate_bonus = 500;
    a.point[0] = -2;
    a.point[1] = 300;
    EXPECT_EQ(payload(a), (Bytes{2, 0xFF, 0x01, 0xF4, 0xFF, 0xFE, 0x01, 0x2C}));
    EXPECT_NE(dump_body(a).find("kind=2,current_gate=-1,gate_bonus=500,point={-2,300,},]"), std::string::npos);
}

TEST(NetFormEvent, AriseEventExFromReceivedBytes) {
    Bytes img = image(125, Build().raw({0xFE, 1, 2, 3}).u32(0x0B000001).u32(0xFFFFFFFF).u32(77).b);
    auto f = read_as<NetForm_AriseEventEx>(img);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->factor, -2);
    EXPECT_EQ(f->optparam[2], 3);
    EXPECT_EQ(f->subject, 0x0B000001);
    EXPECT_EQ(f->object, -1);
    EXPECT_EQ(f->param, 77);
    std::unique_ptr<AbstractNetForm> copy(net_form_clone(*f));
    ASSERT_TRUE(copy);
    EXPECT_TRUE(net_form_equal(*copy, *f));
    EXPECT_EQ(net_form_to_bytes(*copy), img);
    EXPECT_EQ(dump_body(*copy),
              "[kind=125,pid=-1,hdr_flag=4,time_stamp=0,src_spid=0,factor=-2,optparam={1,2,3,},subject=184549377,"
              "object=-1,param=77,]");
}
