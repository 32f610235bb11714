// Field state kinds 102, 108 and 109: golden payloads written out by hand, the
// 16-bit unit fraction, the machine forms' cparam packing and pacing, and the
// SituationExt parameter block.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "golden.h"
#include "netform/packing.h"

using namespace golden;

TEST(NetFormField, FreshForms) {
    struct Row {
        int kind;
        size_t wire;
    } rows[] = {{102, 19}, {108, 35}, {109, 47}};
    for (const Row& r : rows) {
        std::unique_ptr<AbstractNetForm> f(net_form_create(r.kind));
        EXPECT_EQ(net_form_to_bytes(*f), image(r.kind, Bytes(r.wire - 11, 0))) << r.kind;
    }
}

// Encoding clamps to 0..1, scales by 65535 and drops the fraction: 0.5 * 65535 = 32767.5 gives
// 32767. NaN gives 0, and an infinity goes to the end it points at.
TEST(NetFormField, UnitFraction) {
    struct Enc {
        float x;
        uint16_t v;
    } enc[] = {{0.5f, 32767},   {0.0f, 0},     {-0.2f, 0},   {1.0f, 65535}, {1.7f, 65535},
               {0.25f, 16383},  {1e-6f, 0},    {0.99999f, 65534},
               {std::numeric_limits<float>::quiet_NaN(), 0}, {-std::numeric_limits<float>::infinity(), 0},
               {std::numeric_limits<float>::infinity(), 65535}};
    for (const Enc& e : enc) EXPECT_EQ(net_unit_fraction_to_u16(e.x), e.v) << e.x;
    EXPECT_EQ(net_unit_fraction_from_u16(0), 0.0f);
    EXPECT_EQ(net_unit_fraction_from_u16(65535), 1.0f);
    EXPECT_EQ(net_unit_fraction_from_u16(1), 1.0f / 65535.0f);
    // The comparison is exact and the expected value is a product with the float 1/65535; a
    // decoder that divides could differ in the last bit.
    EXPECT_EQ(net_unit_fraction_from_u16(32767), 32767.0f * (1.0f / 65535.0f));
    EXPECT_LT(net_unit_fraction_from_u16(65534), 1.0f);

    NetForm_ActivatePlant a;
    a.pltid = -2;
    a.flag = 1;
    net_activate_plant_set_action(a, 0.5f);
    EXPECT_EQ(payload(a), (Bytes{0xFF, 0xFF, 0xFF, 0xFE, 1, 0, 0x7F, 0xFF}));
    net_activate_plant_set_action(a, 1.7f);
    EXPECT_EQ(payload(a), (Bytes{0xFF, 0xFF, 0xFF, 0xFE, 1, 0, 0xFF, 0xFF}));
    EXPECT_EQ(net_activate_plant_action(a), 1.0f);
    // The word 0xFFFF stands for 1.0, but the member is signed, so the dump prints -1.
    EXPECT_NE(dump_body(a).find("pltid=-2,flag=1,padding=0,action=-1,]"), std::string::npos) << dump_body(a);
}

// One form serves all the requests, so each has to overwrite what the one before left in vital and
// cparam. Byte 0 of cparam[3] tells them apart: 1 for occupy, 0 for release, 2 for use.
TEST(NetFormField, MachineRequests) {
    NetForm_NotifyMachine f;
    f.vital = 3.0f;  // requests carry vital 0
    net_machine_occupy_request(f, 7);
    EXPECT_EQ(payload(f), Build().u32(7).u32(0).u32(0x100).u32(0).u32(0).u32(1).b);
    EXPECT_EQ(net_machine_request(f), 1);

    net_machine_release_request(f, 7);
    EXPECT_EQ(payload(f), Build().u32(7).zeros(20).b);
    EXPECT_EQ(net_machine_request(f), 0);

    // The amount goes into cparam[2] as a whole number: 12.9 becomes 12, and 12.0 is read back.
    // NaN gives 0 and 1e20 is held at INT32_MAX; a plain cast to int32_t would be undefined for
    // both.
    net_machine_use_report(f, 7, 12.9f);
    EXPECT_EQ(payload(f), Build().u32(7).u32(0).u32(1).u32(0).u32(12).u32(2).b);
    EXPECT_EQ(net_machine_request(f), 2);
    EXPECT_EQ(net_machine_consumed(f), 12.0f);
    net_machine_use_report(f, 7, std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(f.cparam[2], 0);
    net_machine_use_report(f, 7, 1e20f);
    EXPECT_EQ(f.cparam[2], INT32_MAX);

    f.cparam[3] = 0x0102;  // only byte 0 is the request
    EXPECT_EQ(net_machine_request(f), 2);
}

TEST(NetFormField, MachineStatePacking) {
    struct Row {
        bool occupied;
        float amount, recharge;
        int32_t c0, c1;
    } rows[] = {
        {true, 0.4f, 0.0f, 0x00010101, 0},
        {false, 0.0f, 0.0f, 0x00000001, 0},
        {true, 0.0f, 0.01f, 0x00000101, 1},  // 0.6 sixtieths round up to 1
        {false, 300.7f, 1.5f, 0x012C0001, 90},
        {false, 70000.0f, 0.0f, 0x11700001, 0},  // only the low 16 bits
        {false, 65535.0f, 2000.0f, int32_t(0xFFFF0001u), 120000 & 0xFFFF},
    };
    for (const Row& r : rows) {
        NetForm_NotifyMachine f;
        net_machine_state(f, 3, 250.0f, r.occupied, r.amount, r.recharge);
        EXPECT_EQ(f.cparam[0], r.c0) << r.amount;
        EXPECT_EQ(f.cparam[1], r.c1) << r.recharge;
        NetMachineState s;
        ASSERT_TRUE(net_machine_read_state(f, s));
        EXPECT_EQ(s.occupied, r.occupied);
        EXPECT_EQ(s.amount, uint16_t(uint32_t(r.c0) >> 16));
        EXPECT_EQ(s.recharge, uint16_t(r.c1));
    }
    NetForm_NotifyMachine f;
    net_machine_state(f, 3, 250.0f, true, 0.4f, 0.0f);
    EXPECT_EQ(payload(f), Build().u32(3).f32(250.0f).u32(0x00010101).zeros(12).b);
    EXPECT_EQ(payload(f)[4], 0x43);  // 250.0f = 0x437A0000
    EXPECT_NE(dump_body(f).find("mcid=3,vital=250.000000,cparam={65793,0,0,0,},]"), std::string::npos);

    // A request is not a state: byte 0 of cparam [0] is not 1.
    net_machine_occupy_request(f, 3);
    NetMachineState s;
    EXPECT_FALSE(net_machine_read_state(f, s));

    // A value between 0 and 1 rises to 1; others are cut toward zero, so -1.5 becomes -1, which is
    // 0xFFFF.
    EXPECT_EQ(net_machine_trunc16(0.5f), 1);
    EXPECT_EQ(net_machine_trunc16(1.9f), 1);
    EXPECT_EQ(net_machine_trunc16(-1.5f), 0xFFFF);
    EXPECT_EQ(net_machine_trunc16(std::numeric_limits<float>::quiet_NaN()), 0);
}

// The steps share one memo and depend on their order. A changed occupancy is due at once, a
// changed amount only after 0.25 s, and elapsed time without a change makes nothing due.
TEST(NetFormField, MachineStatePacing) {
    NetMachineStateMemo m;
    struct Step {
        float dt;
        bool occupied;
        float amount;
        bool due;
    } steps[] = {
        {0.1f, false, 0.0f, false},  // nothing changed
        {0.2f, false, 0.0f, false},  // 0.3 s, but amount and recharge unchanged
        {0.0f, true, 5.0f, true},    // occupancy changed: at once
        {0.1f, true, 4.0f, false},   // changed amount waits for 0.25 s
        {0.2f, true, 4.0f, true},
        {0.3f, true, 4.0f, false},
        {0.01f, false, 4.0f, true},
    };
    int i = 0;
    // Step 3 (counted from 0) brings amount 4 too early, yet step 4 is due with the same 4. The
    // memo therefore has to keep the amount last reported as due, 5, and not the one last seen.
    for (const Step& s : steps) EXPECT_EQ(net_machine_state_due(m, s.dt, s.occupied, s.amount, 0.0f), s.due) << i++;
    EXPECT_EQ(m.since_last, 0.0f);
    EXPECT_FALSE(m.occupied);
}

// Byte i lives in cparam[i / 4], shifted left by 8 * (i % 4), over nine words or 36 bytes. Words
// are sent high byte first, so block byte 0 is the fourth byte on the wire: 3 and 2 make 0x203 and
// go out as 0, 0, 2, 3.
TEST(NetFormField, SituationExtBlock) {
    NetForm_SituationExt s;
    net_situation_ext_set_byte(s, 0, 3);
    net_situation_ext_set_byte(s, 1, 2);
    EXPECT_EQ(s.cparam[0], 0x203);
    EXPECT_EQ(payload(s), Build().raw({0, 0, 2, 3}).zeros(32).b);

    net_situation_ext_set_u16(s, 2, 0xABCD);  // low byte first in the block
    EXPECT_EQ(net_situation_ext_byte(s, 2), 0xCD);
    EXPECT_EQ(net_situation_ext_byte(s, 3), 0xAB);
    EXPECT_EQ(net_situation_ext_u16(s, 2), 0xABCD);
    // The float index counts words, not bytes: 1 covers block bytes 4 to 7.
    net_situation_ext_set_float(s, 1, 1.5f);
    EXPECT_EQ(net_situation_ext_float(s, 1), 1.5f);
    net_situation_ext_set_u16(s, 8, 0x0102);
    net_situation_ext_set_byte(s, 35, 0x7F);
    // A u16 across two words: bytes 31 and 32.
    net_situation_ext_set_u16(s, 31, 0x5A6B);
    EXPECT_EQ(net_situation_ext_u16(s, 31), 0x5A6B);
    Build x;
    x.raw({0xAB, 0xCD, 2, 3}).f32(1.5f).raw({0, 0, 1, 2}).zeros(16).raw({0x6B, 0, 0, 0}).raw({0x7F, 0, 0, 0x5A});
    EXPECT_EQ(payload(s), x.b);
    EXPECT_EQ(Bytes(x.b.begin() + 4, x.b.begin() + 8), (Bytes{0x3F, 0xC0, 0, 0}));

    // Outside the block: nothing written, 0 read.
    NetForm_SituationExt before = s;
    net_situation_ext_set_byte(s, 36, 1);
    net_situation_ext_set_byte(s, -1, 1);
    // The low byte of this value would still fit at 35, but a write that does not fit completely
    // changes nothing.
    net_situation_ext_set_u16(s, 35, 0xFFFF);
    net_situation_ext_set_float(s, 9, 2.0f);
    net_situation_ext_set_float(s, -1, 2.0f);
    EXPECT_TRUE(net_form_equal(s, before));
    EXPECT_EQ(net_situation_ext_byte(s, 36), 0);
    EXPECT_EQ(net_situation_ext_byte(s, -5), 0);
    // Reads are done byte by byte instead: byte 35 gives 0x7F and the one beyond the block counts
    // as 0.
    EXPECT_EQ(net_situation_ext_u16(s, 35), 0x7F);
    EXPECT_EQ(net_situation_ext_float(s, 9), 0.0f);

    NetForm_SituationExt d;
    d.cparam[0] = 0x203;
    EXPECT_NE(dump_body(d).find("cparam={515,0,0,0,0,0,0,0,0,},]"), std::string::npos);
}
