// Header image, value encodings, the codec's bounds and the ratio byte.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "netform/forms.h"

using Bytes = std::vector<uint8_t>;

// Nothing is set here, so the image shows the constructor's values in wire order: kind, pid,
// hdr_flag, then two four-byte words. A pid of -1 goes out as 0xFF.
TEST(NetFormCodec, DefaultHeaderImage) {
    NetForm_Header h;
    EXPECT_EQ(net_form_to_bytes(h), (Bytes{0x00, 0xFF, 0x04, 0, 0, 0, 0, 0, 0, 0, 0}));
    NetForm_Bullet b;  // unreliable kinds start with flag 0
    EXPECT_EQ(net_form_to_bytes(b)[2], 0x00);
    EXPECT_EQ(net_form_to_bytes(NetForm_UdpMulti())[2], 0x00);
}

// The expected bytes all differ, so swapped words or a reversed byte order would fail. time_stamp
// takes offsets 3 to 6 and src_spid offsets 7 to 10.
TEST(NetFormCodec, TimeStampPrecedesSourceOnTheWire) {
    NetForm_Header h;
    h.time_stamp = 0x01020304;
    h.src_spid = 0x0A0B0C0D;
    h.pid = 7;
    h.hdr_flag = 0x06;
    EXPECT_EQ(net_form_to_bytes(h), (Bytes{0x00, 0x07, 0x06, 1, 2, 3, 4, 0x0A, 0x0B, 0x0C, 0x0D}));
}

TEST(NetFormCodec, FloatsAreBigEndianBitPatterns) {
    uint8_t buf[8];
    nf::Serializer s(buf, sizeof buf);
    // As IEEE single floats, 1.0f is 0x3F800000 and -2.5f is 0xC0200000.
    s.put_float(1.0f).put_float(-2.5f);
    EXPECT_EQ(Bytes(buf, buf + 8), (Bytes{0x3F, 0x80, 0, 0, 0xC0, 0x20, 0, 0}));
    nf::Deserializer d(buf, 8);
    float a = 0, b = 0;
    d.get_float(a).get_float(b);
    EXPECT_EQ(a, 1.0f);
    EXPECT_EQ(b, -2.5f);
}

TEST(NetFormCodec, HeaderOverflowStopsBeforeTheWordThatDoesNotFit) {
    NetForm_Header h;
    h.time_stamp = 0x01020304;
    uint8_t buf[11] = {};
    // Three single bytes and time_stamp use seven of the ten bytes, leaving three, too few for
    // src_spid. The write stops there without a partial word, and what went out before stays:
    // buf[6] is the last byte of time_stamp.
    nf::Serializer s10(buf, 10);
    EXPECT_THROW(net_form_write_header(s10, h), nf::Serializer::OverFlowException);
    EXPECT_EQ(s10.size(), 7u);
    EXPECT_EQ(buf[6], 0x04);
    nf::Serializer s11(buf, 11);
    net_form_write_header(s11, h);
    EXPECT_EQ(s11.size(), 11u);
}

TEST(NetFormCodec, HeaderUnderflowLeavesTheFormAlone) {
    NetForm_Header h;
    uint8_t one = 0;
    // The one byte is consumed as the kind, so reading pid throws. The position is not rolled
    // back.
    nf::Deserializer d(&one, 1);
    EXPECT_THROW(net_form_read_header(d, h), nf::Deserializer::UnderFlowException);
    EXPECT_EQ(d.position(), 1u);
    EXPECT_EQ(h.pid, -1);
    EXPECT_EQ(h.hdr_flag, 0x04);
}

TEST(NetFormCodec, ReceivedPidByteFFIsNone) {
    const Bytes img{0x00, 0xFF, 0x02, 0, 0, 0, 9, 0, 0, 0, 5};
    auto f = net_form_read(img.data(), img.size());
    ASSERT_TRUE(f);
    EXPECT_EQ(f->pid, -1);
    EXPECT_EQ(f->hdr_flag, 0x02);
    EXPECT_EQ(f->time_stamp, 9u);
    EXPECT_EQ(f->src_spid, 5u);
}

TEST(NetFormCodec, VariableCarriesItsCount) {
    NetForm_Variable v;
    // An 11-byte header and a two-byte count make 13; three data bytes then give 16.
    EXPECT_EQ(v.wire_size(), 13);
    v.count = 3;
    v.data[0] = 'a';
    v.data[1] = 'b';
    v.data[2] = 'c';
    EXPECT_EQ(v.wire_size(), 16);
    Bytes img = net_form_to_bytes(v);
    EXPECT_EQ(Bytes(img.begin() + 11, img.end()), (Bytes{0x00, 0x03, 0x61, 0x62, 0x63}));
    v.count = kNetVariableMax;
    EXPECT_EQ(net_form_to_bytes(v).size(), 1211u);
}

TEST(NetFormCodec, VariableOverItsArrayIsRefused) {
    // Sending: a count above the array is not written.
    NetForm_Variable v;
    v.count = kNetVariableMax + 1;
    EXPECT_THROW(net_form_to_bytes(v), nf::Serializer::OverFlowException);
    // Receiving: a claim above the array is refused even when the bytes are there.
    Bytes img(11 + 2 + 1199, 0);
    // 1199 is 0x04AF, one more than the array holds. The image really carries 1199 data bytes, so
    // the refusal comes from the array's limit and not from short input.
    img[0] = 101;
    img[11] = uint8_t(1199 >> 8);
    img[12] = uint8_t(1199 & 0xFF);
    EXPECT_FALSE(net_form_read(img.data(), img.size()));
    NetForm_Variable r;
    nf::Deserializer d(img.data(), uint32_t(img.size()));
    // deserialize() reads the payload alone, so the header must be taken off the stream first.
    net_form_read_header(d, r);
    EXPECT_THROW(r.deserialize(d), nf::Deserializer::UnderFlowException);
    EXPECT_EQ(r.count, 0);
}

TEST(NetFormCodec, RatioByte) {
    // A ratio from -1 to 1 maps to 0 to 200 around 100, with larger values clamped. A tiny
    // non-zero ratio still moves one step (0.004 gives 101), and 0.9999 stays at 199, short of the
    // full value.
    struct {
        float x;
        uint8_t b;
    } enc[] = {{1.5f, 200}, {-2.0f, 0},     {0.0f, 100},    {0.5f, 150}, {-0.5f, 50},
               {0.004f, 101}, {-0.004f, 99}, {0.9999f, 199}, {-0.9999f, 1}, {1.0f, 200}, {-1.0f, 0}};
    for (auto& c : enc) EXPECT_EQ(net_ratio_to_byte(c.x), c.b) << c.x;
    EXPECT_EQ(net_ratio_byte_value(0), -1.0f);
    EXPECT_EQ(net_ratio_byte_value(100), 0.0f);
    EXPECT_EQ(net_ratio_byte_value(200), 1.0f);
    EXPECT_EQ(net_ratio_byte_value(255), 1.0f);
    EXPECT_FLOAT_EQ(net_ratio_byte_value(150), 0.5f);
    EXPECT_FLOAT_EQ(net_ratio_byte_value(50), -0.5f);
    EXPECT_NEAR(net_ratio_byte_value(101), 0.01f, 1e-6f);
}

TEST(NetFormCodec, RatioFromForms) {
    const Bytes img{131, 0xFF, 0x04, 0, 0, 0, 0, 0, 0, 0, 0, 0x65, 0x07, 0x00, 0x00};
    auto f = net_form_read(img.data(), img.size());
    ASSERT_TRUE(f);
    auto& c = dynamic_cast<NetForm_ConquestObject&>(*f);
    EXPECT_EQ(c.ratio, 101);
    EXPECT_EQ(c.conquest_id, 7);
    EXPECT_NEAR(net_ratio_from_byte(c), 0.01f, 1e-6f);

    NetForm_Situation s;
    for (auto& b : s.conquestobject_ratio) b = 150;
    // Index 31 is the last one. An index outside the array yields 0.0, which looks the same as a
    // neutral byte of 100.
    EXPECT_FLOAT_EQ(net_situation_ratio(31, s), 0.5f);
    EXPECT_EQ(net_situation_ratio(32, s), 0.0f);
    EXPECT_EQ(net_situation_ratio(-1, s), 0.0f);
}

TEST(NetFormCodec, ShotHitDoubleDamageGolden) {
    NetForm_ShotHitDouble h;
    h.damage = 12.5f;
    Bytes img = net_form_to_bytes(h);
    ASSERT_EQ(img.size(), 87u);
    // damage starts at payload offset 12, and 12.5f is 0x41480000.
    EXPECT_EQ(Bytes(img.begin() + 11 + 12, img.begin() + 11 + 16), (Bytes{0x41, 0x48, 0x00, 0x00}));
}
