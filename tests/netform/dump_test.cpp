// The text dump: layout, conversions, the 1023-character cut.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "netform/forms.h"

namespace {

// Returns the part of the dump that starts at the opening bracket. On the way it checks that the
// stored length agrees with the terminator.
std::string body(const AbstractNetForm& f) {
    FormDumpBuffer b;
    f.dump(b);
    EXPECT_EQ(std::strlen(b.text), size_t(b.length));
    return net_form_dump_body(b);
}

// Returns the class name up to and including the '@'. The text must contain one, since the pointer
// found is used directly.
std::string prefix(const AbstractNetForm& f) {
    FormDumpBuffer b;
    f.dump(b);
    return std::string(b.text, std::strchr(b.text, '@') + 1);
}

}  // namespace

TEST(NetFormDump, HeaderAndBundles) {
    NetForm_Header h;
    EXPECT_EQ(prefix(h), "NetForm_Header@");
    EXPECT_EQ(body(h), "[kind=0,pid=-1,hdr_flag=4,time_stamp=0,src_spid=0,]");
    EXPECT_EQ(body(NetForm_UdpMulti()), "[kind=76,pid=-1,hdr_flag=0,time_stamp=0,src_spid=0,list=,]");
    h.pid = 7;
    h.hdr_flag = 0x06;
    // This value is above the signed 32-bit maximum, so it would print as negative if treated as
    // signed.
    h.time_stamp = 4000000000u;
    EXPECT_EQ(body(h), "[kind=0,pid=7,hdr_flag=6,time_stamp=4000000000,src_spid=0,]");
    NetForm_Variable v;
    v.count = 2;
    // Neither the count nor the two data bytes are printed; the key stands alone.
    EXPECT_EQ(body(v), "[kind=101,pid=-1,hdr_flag=4,time_stamp=0,src_spid=0,data=,]");
}

TEST(NetFormDump, FieldLayouts) {
    NetForm_GameOut g;
    EXPECT_EQ(prefix(g), "NetForm_GameOut@");
    EXPECT_EQ(body(g), "[kind=16,pid=-1,hdr_flag=4,time_stamp=0,src_spid=0,reason=0,is_bot=0,padding={0,0,},]");
    g.padding[1] = -1;
    EXPECT_NE(body(g).find("padding={0,-1,},"), std::string::npos);

    NetForm_ShotDouble s;
    // Inside a group a comma follows every number, but no comma separates one group from the next.
    EXPECT_NE(body(s).find("p={{0.000000,0.000000,0.000000,}{0.000000,0.000000,0.000000,}},"), std::string::npos);
    s.trip[0] = 0.5f;
    s.item[1] = 4294967295u;
    s.individual[0] = 255;
    std::string t = body(s);
    EXPECT_NE(t.find("trip={0.500000,0.000000,},"), std::string::npos) << t;
    EXPECT_NE(t.find("item={0,4294967295,},"), std::string::npos) << t;
    EXPECT_NE(t.find("individual={255,0,},"), std::string::npos) << t;

    NetForm_PlayerExt e;
    e.kill_bot = 65535;
    e.mvp_point[0] = -1;
    t = body(e);
    EXPECT_NE(t.find("kill_bot=65535,"), std::string::npos) << t;
    EXPECT_NE(t.find("mvp_point={-1,0,0,0,0,0,},"), std::string::npos) << t;
}

TEST(NetFormDump, HugeFloatStaysInScratch) {
    NetForm_ShotHitDouble h;
    // In fixed notation this float has 39 digits before the point and six after it, 46 characters
    // in all. The closing bracket shows that the dump carries on past it.
    h.damage = 3.0e38f;
    std::string t = body(h);
    EXPECT_NE(t.find("damage="), std::string::npos);
    EXPECT_EQ(t.back(), ']');
}

TEST(NetFormDump, AppendCutsAt1023) {
    FormDumpBuffer b;
    std::string fill(1020, 'x');
    net_form_dump_append(b, fill.c_str());
    // With 1020 characters present, three of the six fit and the rest are dropped. Later appends,
    // including a null pointer, change nothing, and text[1023] remains the terminator.
    net_form_dump_append(b, "abcdef");
    EXPECT_EQ(b.length, 1023);
    EXPECT_EQ(std::string(b.text + 1020), "abc");
    net_form_dump_append(b, "more");
    net_form_dump_append(b, nullptr);
    EXPECT_EQ(b.length, 1023);
    EXPECT_EQ(b.text[1023], 0);

    // A form's dump that runs past the limit loses its closing bracket.
    NetForm_Situation s;
    // Long values are chosen to overrun the limit: 1.0e12f prints as 999999995904.000000, 19
    // characters without its comma.
    for (auto& v : s.controlpoint_vital) v = 1.0e12f;
    for (auto& v : s.controlpoint_shield) v = 1.0e12f;
    for (auto& v : s.conquestobject_ratio) v = 255;
    for (auto& v : s.conquestobject_team) v = -100;
    FormDumpBuffer d;
    s.dump(d);
    EXPECT_EQ(d.length, 1023);
    EXPECT_NE(d.text[1022], ']');
}

TEST(NetFormDump, IntHelpers) {
    FormDumpBuffer b;
    net_form_dump_int(b, -5);
    net_form_dump_uint(b, 4294967295u);
    // The helpers add no separator, so -5 and 4294967295 run together.
    EXPECT_STREQ(b.text, "-54294967295");
}
