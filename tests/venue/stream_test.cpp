/*
 * Checks the byte format of stream records and of length-prefixed strings, in both directions and
 * without a network. Records go through lfs_record_encode into a buffer that a StreamReader then
 * walks with lfs_record_read; the strings use a StreamWriter or StreamReader over a small block.
 * Reader and writer carry their own position, so the expected values cover how far they moved as
 * well as what they returned.
 */
#include <gtest/gtest.h>

#include "venue/lfs_stream.h"

using namespace lfs;

TEST(VenueStream, RecordsRoundTrip) {
    // Longer than 65535, so the payload size cannot fit in the two bytes that are enough for the
    // text length.
    const std::string big(70000, 'x');
    struct Case {
        std::string text;
        uint32_t id;
        int32_t status;
        uint32_t kind;
        std::string payload;
    } cases[] = {
        {"", 0xFFFFFFFFu, 0, 0, ""},
        {"get_image", 7, 0, 3, std::string("\x01\x00\x00\x00\x02\x00\x00\x00", 8)},
        {"", 65535, -1, 0x80000000u, ""},
        {std::string(511, 't'), 1, 0, 0, big},
    };
    for (const auto& c : cases) {
        StreamRecord in;
        in.text = c.text;
        in.request_id = c.id;
        in.status = c.status;
        in.kind = c.kind;
        in.payload = reinterpret_cast<const uint8_t*>(c.payload.data());
        in.payload_size = uint32_t(c.payload.size());
        std::string enc = lfs_record_encode(in);
        // Two bytes of text length, the text, four 4-byte words (id, status, kind, payload size),
        // then the payload. The get_image case takes 2 + 9 + 16 + 8 = 35 bytes.
        ASSERT_EQ(enc.size(), 2 + c.text.size() + 16 + c.payload.size());
        // The encoded buffer outlives both reads, so the payload pointer stays valid even where it
        // points into that buffer.
        for (bool borrow : {true, false}) {
            StreamReader r{reinterpret_cast<const uint8_t*>(enc.data()), enc.size(), 0};
            StreamRecord out;
            ASSERT_EQ(lfs_record_read(r, out, borrow), 0);
            EXPECT_EQ(out.text, c.text);
            EXPECT_EQ(out.request_id, c.id);
            EXPECT_EQ(out.status, c.status);
            EXPECT_EQ(out.kind, c.kind);
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(out.payload), out.payload_size), c.payload);
        }
    }
}

TEST(VenueStream, EmptyRecordLayoutIsBigEndian) {
    StreamRecord r;
    r.request_id = 0x01020304;
    r.status = -1;
    std::string enc = lfs_record_encode(r);
    EXPECT_EQ(enc, std::string("\x00\x00\x01\x02\x03\x04\xff\xff\xff\xff\x00\x00\x00\x00\x00\x00\x00\x00", 18));
}

TEST(VenueStream, HostileRecordsAreRefused) {
    StreamRecord too_long;
    // One more than the 511 characters that round-trip above. The encoder reports the refusal with
    // an empty result.
    too_long.text.assign(512, 'a');
    EXPECT_TRUE(lfs_record_encode(too_long).empty());

    // The first case carries 620 bytes for a stated length of 600, so the length limit refuses it
    // and not a lack of data. In the last, 0xfffffff0 + 18 wraps to 2 in 32 bits, so a bounds
    // check summed at that width would let it through.
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"text length 600", std::string("\x02\x58", 2) + std::string(620, 'a')},
        {"text runs past the end", std::string("\x00\x10" "abc", 5)},
        {"missing words", std::string("\x00\x00\x00\x00\x00\x01", 6)},
        {"payload of 10 with 8 left",
         std::string("\x00\x00" "\x00\x00\x00\x01" "\x00\x00\x00\x00" "\x00\x00\x00\x00" "\x00\x00\x00\x0a", 18) +
             std::string(8, 'p')},
        {"payload size near 4 GiB",
         std::string("\x00\x00" "\x00\x00\x00\x01" "\x00\x00\x00\x00" "\x00\x00\x00\x00" "\xff\xff\xff\xf0", 18)},
    };
    for (const auto& c : cases) {
        for (bool borrow : {true, false}) {
            StreamReader r{reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size(), 0};
            StreamRecord out;
            EXPECT_EQ(lfs_record_read(r, out, borrow), -1) << c.what;
        }
    }
}

TEST(VenueStream, StringsWithTheirLengths) {
    uint8_t block[8];
    StreamWriter w{block, sizeof block, 0};
    EXPECT_EQ(lfs_stream_write_string(w, "abcdefgh"), 2u + 6u);  // the block ends: 6 of 8 bytes
    EXPECT_EQ(std::string(reinterpret_cast<char*>(block), 8), std::string("\x00\x08" "abcdef", 8));
    StreamWriter full{block, 1, 0};
    EXPECT_EQ(lfs_stream_write_string(full, "a"), 0u);  // the length does not fit

    // A success returns the bytes consumed, 2 + 3 = 5 in the first two cases. A string above the
    // capacity returns 0 yet moves the position by 2 + 4 = 6, so the next read starts at the X.
    // Without a whole length the position stays put.
    struct Case {
        std::string bytes;
        size_t capacity, result, pos;
        std::string text;
    } cases[] = {
        {std::string("\x00\x03" "abcX", 6), 3, 5, 5, "abc"},
        {std::string("\x00\x05" "abc", 5), 8, 5, 5, "abc"},    // cut short: what remains
        {std::string("\x00\x04" "abcdX", 7), 3, 0, 6, ""},     // above the capacity: skipped
        {std::string("\x00", 1), 8, 0, 0, ""},                 // no length
    };
    for (const Case& c : cases) {
        StreamReader r{reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size(), 0};
        // Old content shows that the refused reads clear the output as well.
        std::string out = "old";
        EXPECT_EQ(lfs_stream_read_string(r, out, c.capacity), c.result) << c.bytes;
        EXPECT_EQ(r.pos, c.pos) << c.bytes;
        EXPECT_EQ(out, c.text) << c.bytes;
    }
}
