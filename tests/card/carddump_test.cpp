// The card read by name: the fields a dump names, the End's names of the battle totals, the
// secrets kept out, the changes a diff finds (named fields and unnamed bytes alike).
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "base/bytes.h"
#include "card/carddump.h"
#include "card/cardfile.h"
#include "card/cardrec.h"

namespace {

// Builds a valid record in registered condition. The name holds quotation marks so the dump has
// something to escape, and the seal comes last because it has to cover all the fields.
CardRecord registered(uint32_t id) {
    CardRecord rec;
    card_rec_set_u32(rec, cardofs::CARD_ID, id);
    card_rec_set_u32(rec, cardofs::CONDITION, 2);
    card_record_set_name(rec, "PILOT \"7\"");
    card_seal(rec, true, true);
    return rec;
}

TEST(CardDump, NamesEachFieldAtItsOffsetWithTheEndsNamesForTheTotals) {
    CardRecord rec = registered(1002);
    struct Case {
        size_t ofs, size;
        uint32_t value;
        const char* name;
    };
    // The per-mode totals repeat every 36 bytes: total_round[n] is at 1468 + 36 * n, so
    // total_round[1] is at 1504, and total_win[3] is at 1472 + 108 = 1580. total_point[0] stands
    // apart at 1040, while total_point[1] is at 1496.
    const Case cases[] = {
        {cardofs::WRITE_COUNT, 4, 17, "write_count"},   {250, 2, 3, "play_count"},
        {1040, 4, 905, "total_point[0]"},               {1044, 4, 29, "rank_point"},
        {1048 + 2 * 5, 2, 12, "materials[5]"},          {1112, 4, 620, "total_playtime"},
        {1116, 4, 300, "total_battletime[0]"},          {1468, 4, 4, "total_round[0]"},
        {1472, 4, 3, "total_win[0]"},                   {1492, 4, 2, "total_conquer[0]"},
        {1496, 4, 50, "total_point[1]"},                {1504, 4, 1, "total_round[1]"},
        {1468 + 36 * 2, 4, 6, "total_round[2]"},        {1472 + 36 * 3, 4, 5, "total_win[3]"},
        {1648, 4, 248, "experience"},                   {1652, 2, 2, "level"},
        {1724 + 16, 2, 0x11, "event_records[1][0]"},       {1776, 4, 270, "event_point"},
    };
    for (const Case& c : cases) {
        if (c.size == 4) bytes::put_u32le(rec.b + c.ofs, c.value);
        else bytes::put_u16le(rec.b + c.ofs, uint16_t(c.value));
    }
    // The fields were poked in after the first seal, so the record is sealed again before it is
    // dumped.
    card_seal(rec, true, true);
    const std::vector<CardField> f = card_record_fields(rec);
    for (const Case& c : cases) EXPECT_EQ(card_field_int(f, c.name), int64_t(c.value)) << c.name;
    EXPECT_EQ(card_field_int(f, "card_id"), 1002);
    EXPECT_EQ(card_field_int(f, "condition"), 2);
    ASSERT_NE(card_field_find(f, "name"), nullptr);
    // Quotation marks inside a name come out as \x22, so the outer pair still marks where the
    // value ends.
    EXPECT_EQ(card_field_find(f, "name")->value, "\"PILOT \\x227\\x22\"");
    // A name that is not found gives the caller's fallback, here -7.
    EXPECT_EQ(card_field_int(f, "no_such_field", -7), -7);
    // Every name once.
    for (size_t i = 0; i < f.size(); ++i)
        for (size_t k = i + 1; k < f.size(); ++k) ASSERT_NE(f[i].name, f[k].name);
}

TEST(CardDump, SecretsShowOnlyWhetherTheyAreSet) {
    CardRecord rec = registered(1002);
    card_rec_set_u32(rec, cardofs::ACCESS_NO, 0x12345678);
    bytes::put_u16le(rec.b + 248, 4721);                       // the PIN word
    std::memcpy(rec.b + cardofs::LAUNCH_CODE, "ABCDEFGHIJ", 10);
    card_seal(rec, true, true);
    const std::vector<CardField> f = card_record_fields(rec);
    for (const char* name : {"access_no", "security_code", "launch_code"}) {
        ASSERT_NE(card_field_find(f, name), nullptr) << name;
        EXPECT_EQ(card_field_find(f, name)->value, "(set)") << name;
    }
    EXPECT_EQ(card_field_find(f, "web_id")->value, "(none)");
    std::string all;
    for (const CardField& c : f) all += c.value + "\n";
    // The needles cover several ways a value could be printed: 305419896 is 0x12345678 in decimal,
    // and 4142434445 is the start of the launch code as hex bytes. The search runs over the values
    // of all fields, not only the three named above.
    for (const char* leak : {"305419896", "12345678", "4721", "ABCDEFGHIJ", "4142434445"})
        EXPECT_EQ(all.find(leak), std::string::npos) << leak;
}

TEST(CardDump, DiffListsTheChangedFieldsAndUnnamedBytesOfAFile) {
    CardFile a;
    a.card_id = 1002;
    a.serial = 7014;
    a.blocks.resize(1);
    CardRecord rec = registered(1002);
    card_image_build(rec, a.blocks[0]);
    // b is copied before the edits, so the changes to rec reach only b's block and a remains the
    // earlier state.
    CardFile b = a;
    bytes::put_u32le(rec.b + 1468, 1);         // total_round[0]
    bytes::put_u16le(rec.b + 252, 2);          // day_plays
    rec.b[1700] = 0x5a;                        // inside no field
    // Sealing again changes the checksum too, which is why "crc" is among the expected
    // differences.
    card_seal(rec, true, true);
    card_image_build(rec, b.blocks[0]);
    const std::vector<CardFieldChange> d = card_fields_diff(card_file_fields(a), card_file_fields(b));
    std::vector<std::string> names;
    for (const CardFieldChange& c : d) names.push_back(c.name);
    EXPECT_EQ(names, (std::vector<std::string>{"crc", "day_plays", "total_round[0]", "bytes[1700..1700]"}));
    EXPECT_EQ(d[2].before, "0");
    EXPECT_EQ(d[2].after, "1");
    // Byte 1700 belongs to no named field and is listed only once it is set, so the earlier side
    // has no entry at all and reads "(absent)", not 0.
    EXPECT_EQ(d[3].before, "(absent)");
    EXPECT_EQ(d[3].after, "5a");
    EXPECT_TRUE(card_fields_diff(card_file_fields(a), card_file_fields(a)).empty());

    // A broken block: its status and no record fields; a second block's fields carry its prefix.
    CardFile two = a;
    two.blocks.push_back(b.blocks[0]);
    // Only block 0 is damaged, so the record fields without a prefix vanish while block 1 can
    // still be read.
    two.blocks[0].b[100] ^= 0xff;
    const std::vector<CardField> f = card_file_fields(two);
    EXPECT_EQ(card_field_int(f, "file.blocks"), 2);
    EXPECT_EQ(card_field_find(f, "card_id"), nullptr);
    EXPECT_NE(card_field_int(f, "status") & int64_t(cardstat::IMAGE_CRC), 0);
    EXPECT_EQ(card_field_int(f, "block[1].total_round[0]"), 1);
}

}  // namespace
