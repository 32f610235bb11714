// Binary cursors: byte order, bounds, fixed-width texts and their exact messages.
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "titleproto/command_common.h"
#include "titleproto/netdata_binary.h"

namespace {

template <class E, class F> void expect_throw_msg(F&& f, const char* msg) {
    try {
        f();
        ADD_FAILURE() << "no exception, expected " << msg;
    } catch (const E& e) {
        EXPECT_STREQ(e.what(), msg);
    }
}

TEST(TitleBinary, BigEndianWrites) {
    uint8_t buf[24] = {};
    netdata::Serializer s(buf, sizeof buf);
    s << int32_t(0x12345678) << int32_t(-1) << 1.0f << int64_t(0x0102030405060708LL) << uint32_t(0xCF205B82u);
    const uint8_t want[] = {0x12, 0x34, 0x56, 0x78, 0xFF, 0xFF, 0xFF, 0xFF, 0x3F, 0x80, 0x00, 0x00,
                            1,    2,    3,    4,    5,    6,    7,    8,    0xCF, 0x20, 0x5B, 0x82};
    EXPECT_EQ(std::vector<uint8_t>(buf, buf + 24), std::vector<uint8_t>(want, want + 24));
    EXPECT_EQ(s.written(), 24u);

    netdata::Deserializer d(buf, sizeof buf);
    int32_t a, b;
    float f;
    int64_t l;
    uint32_t w;
    d >> a >> b >> f >> l >> w;
    EXPECT_EQ(a, 0x12345678);
    EXPECT_EQ(b, -1);
    EXPECT_EQ(f, 1.0f);
    EXPECT_EQ(l, 0x0102030405060708LL);
    EXPECT_EQ(w, 0xCF205B82u);
    uint64_t v = 0x0102030405060708ULL;
    EXPECT_EQ(netdata_host_to_net64(netdata_host_to_net64(v)), v);
    const uint8_t* p = reinterpret_cast<const uint8_t*>(&(v = netdata_host_to_net64(v)));
    EXPECT_EQ(p[0], 1);
    EXPECT_EQ(p[7], 8);
}

TEST(TitleBinary, WritesStopAtTheBound) {
    uint8_t buf[4] = {9, 9, 9, 9};
    netdata::Serializer exact(buf, 4);
    exact << int32_t(1);
    EXPECT_EQ(exact.written(), 4u);

    uint8_t small[3] = {9, 9, 9};
    netdata::Serializer s(small, 3);
    expect_throw_msg<std::overflow_error>([&] { s << int32_t(1); }, "Serializer::operator<<(#T) ");
    EXPECT_EQ(small[0], 9);
    EXPECT_EQ(s.written(), 0u);

    uint8_t seven[7];
    netdata::Serializer s7(seven, 7);
    expect_throw_msg<std::overflow_error>([&] { s7 << int64_t(1); }, "Serializer::operator<<(#T) ");
    expect_throw_msg<std::overflow_error>([&] { netdata::Serializer(seven, 3) << 1.0f; },
                                          "Serializer::operator<<(float)");
    expect_throw_msg<std::overflow_error>([&] { s7.serialize_binary("12345678", 8); },
                                          "Serializer::serialize_binary()");
    expect_throw_msg<std::overflow_error>([&] { s7.memset(8); }, "Serializer::memset()");
}

TEST(TitleBinary, FixedWidthTexts) {
    std::vector<uint8_t> buf(21, 0xAA);
    netdata::Serializer s(buf.data(), 21);
    netdata::serialize(s, "", 21);
    EXPECT_EQ(buf, std::vector<uint8_t>(21, 0));

    std::string t21(21, 'q');
    netdata::Serializer s2(buf.data(), 21);
    netdata::serialize(s2, t21, 21);
    EXPECT_EQ(buf, std::vector<uint8_t>(21, 'q'));

    std::vector<uint8_t> fresh(32, 0xAA);
    netdata::Serializer s3(fresh.data(), 32);
    expect_throw_msg<std::overflow_error>([&] { netdata::serialize(s3, std::string(22, 'q'), 21); },
                                          "serialize(Serializer&, const std::string&, size_t)");
    EXPECT_EQ(s3.written(), 0u);
    EXPECT_EQ(fresh[0], 0xAA);

    std::vector<uint8_t> ten(10, 0xAA);
    netdata::Serializer s4(ten.data(), 10);
    expect_throw_msg<std::overflow_error>([&] { netdata::serialize(s4, "abcde", 21); }, "Serializer::memset()");
    EXPECT_EQ(ten[4], 'e');  // the text itself was written
    EXPECT_EQ(s4.written(), 5u);

    // Reading: no zero gives all bytes; a leading zero gives the empty text; the cursor
    // always moves by the width.
    netdata::Deserializer d(buf.data(), 21);
    std::string out;
    netdata::deserialize(d, out, 21);
    EXPECT_EQ(out, t21);
    EXPECT_EQ(d.consumed(), 21u);
    std::vector<uint8_t> z(21, 0);
    z[1] = 'a';
    netdata::Deserializer d2(z.data(), 21);
    netdata::deserialize(21, d2, out);
    EXPECT_EQ(out, "");
    EXPECT_EQ(d2.consumed(), 21u);
}

TEST(TitleBinary, ReadsCheckTheRoomLeft) {
    netdata::Deserializer empty(nullptr, 0);
    int32_t v;
    float f;
    int64_t l;
    std::string t;
    expect_throw_msg<std::underflow_error>([&] { empty >> v; }, "Deserializer::operator>>(#T)");
    expect_throw_msg<std::underflow_error>([&] { empty >> f; }, "Deserializer::operator>>(float)");
    uint8_t seven[7] = {};
    netdata::Deserializer d7(seven, 7);
    expect_throw_msg<std::underflow_error>([&] { d7 >> l; }, "Deserializer::operator>>(#T)");
    // A text field past the end is refused instead of read beyond the buffer.
    expect_throw_msg<std::underflow_error>([&] { netdata::deserialize(d7, t, 21); },
                                           "deserialize(Deserializer&, std::string&, size_t)");
    EXPECT_EQ(d7.consumed(), 0u);
}

TEST(TitleBinary, CommandCommonBinary) {
    CommandCommon c;
    c.request_id = 7;
    c.time_stamp = "2011-05-20 13:45:10.0";
    uint8_t buf[25];
    netdata::Serializer s(buf, sizeof buf);
    c.writeBinary(s);
    EXPECT_EQ(s.written(), 25u);
    EXPECT_EQ(CommandCommon::binary_size(), 25u);
    EXPECT_EQ(CommandCommon::separator_count(), 2);
    EXPECT_EQ(buf[3], 7);
    EXPECT_EQ(buf[4], '2');
    CommandCommon r;
    netdata::Deserializer d(buf, sizeof buf);
    r.readBinary(d);
    EXPECT_EQ(r.request_id, 7);
    EXPECT_EQ(r.time_stamp, c.time_stamp);
    netdata::Deserializer shortd(buf, 24);
    CommandCommon r2;
    EXPECT_THROW(r2.read_binary(shortd), std::underflow_error);
}

}  // namespace
