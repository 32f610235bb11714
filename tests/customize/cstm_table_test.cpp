// The item table file: what is refused, and the accessors over the demo rows.
#include <cstring>
#include "support/test_paths.h"
#include <fstream>
#include <functional>

#include "base/bytes.h"
#include "base/crc32.h"
#include "cstm_fixture.h"

namespace {

// Writes the demo table to bytes, damages one field at a time and checks that the parser refuses
// the result, then tries the accessors on the installed rows. A damaged copy is normally given a
// fresh checksum, so that the field's own check has to catch it. Rows follow the header back to
// back, row i starting at 32 + 240 * i.
constexpr size_t kHeader = 32, kEntry = 240;

// Takes a copy, so the caller's bytes stay as they were. The checksum sits at header offset 28 and
// covers only the bytes after the header, so the file must be at least 32 bytes long or the length
// would wrap.
std::vector<uint8_t> resealed(std::vector<uint8_t> f) {
    bytes::put_u32le(f.data() + 28, calc_crc32(int64_t(f.size() - kHeader), f.data() + kHeader));
    return f;
}

// Relies on the writer keeping the order of t.items: the third row starts at 32 + 2 * 240 = 512.
// An unknown id records a test failure and returns 0, which is the header and not a row.
size_t entry_of(const CustomTableImage& t, uint32_t id) {
    for (size_t i = 0; i < t.items.size(); ++i)
        if (t.items[i].id == id) return kHeader + i * kEntry;
    ADD_FAILURE() << "no row " << id;
    return 0;
}

}  // namespace

TEST_F(CstmTest, DemoTableRoundTripsWithEveryIndexResolved) {
    const CustomTableImage demo = cstm_table_demo();
    EXPECT_GE(demo.items.size(), 100u);
    EXPECT_EQ(demo.conditions.size(), 12u);
    EXPECT_EQ(demo.unlocks.size(), 4u);
    EXPECT_EQ(demo.credits.size(), 3u);
    EXPECT_EQ(demo.boxes.size(), 5u);  // materials, the mixed pool, then a box a kind of pooled item
    const std::vector<uint8_t> file = cstm_table_write(demo);
    CustomTableImage back;
    std::string err;
    ASSERT_TRUE(cstm_table_parse(file.data(), file.size(), back, err)) << err;
    // Comparing written bytes covers all sections at once, without a field-by-field comparison of
    // the structs.
    EXPECT_EQ(cstm_table_write(back), file);
    EXPECT_TRUE(std::any_of(back.items.begin(), back.items.end(), [](const CustomItem& it) { return it.id > 13662; }));
}

TEST_F(CstmTest, FileIsRefusedWhole) {
    const CustomTableImage demo = cstm_table_demo();
    const std::vector<uint8_t> good = cstm_table_write(demo);
    // The patch offsets below count from four bytes into the row. The condition index at 156 + 76
    // therefore lies at row offset 236 and fills the last four of the 240 bytes.
    const size_t row3001 = entry_of(demo, 3001) + 4, row122 = entry_of(demo, 122) + 4;
    struct Case {
        const char* name;
        std::function<std::vector<uint8_t>()> make;
    };
    // Only the first case leaves the old checksum in place, since that is the check it aims at.
    // Index 12 is the smallest bad condition index, as the demo table has twelve conditions, 0 to
    // 11.
    const Case cases[] = {
        {"bad CRC", [&] { auto f = good; f[kHeader + 20] ^= 1; return f; }},
        {"item count beyond the body", [&] { auto f = good; bytes::put_u32le(f.data() + 8, bytes::get_u32le(f.data() + 8) + 1); return resealed(f); }},
        {"condition count out of range", [&] { auto f = good; bytes::put_u32le(f.data() + 20, 100000); return resealed(f); }},
        {"truncated", [&] { auto f = good; f.resize(f.size() - 1); return resealed(f); }},
        {"dangling condition index", [&] { auto f = good; bytes::put_u32le(f.data() + row3001 + 156 + 76, 12); return resealed(f); }},
        {"negative condition index", [&] { auto f = good; bytes::put_u32le(f.data() + row3001 + 156 + 76, uint32_t(-5)); return resealed(f); }},
        {"row id differs from its id", [&] { auto f = good; bytes::put_u32le(f.data() + row122 + 8, 123); return resealed(f); }},
        {"ids not ascending", [&] { auto f = good; bytes::put_u16le(f.data() + kHeader + kEntry, 1); return resealed(f); }},
        {"unknown kind", [&] { auto f = good; bytes::put_u32le(f.data() + row122, 0x3); return resealed(f); }},
        {"credit line out of range", [&] { auto f = good; f[row122 + 145] = 4; return resealed(f); }},
        {"ownership index out of range", [&] { auto f = good; bytes::put_u16le(f.data() + row122 + 146, 4832); return resealed(f); }},
        {"name not terminated", [&] { auto f = good; std::memset(f.data() + row122 + 16, 'A', 128); return resealed(f); }},
        {"unlock index on an unlisted row", [&] { auto f = good; bytes::put_u16le(f.data() + row122 + 152, 0); return resealed(f); }},
        {"required id without a row", [&] { auto f = good; bytes::put_u16le(f.data() + row122 + 156 + 58, 999); return resealed(f); }},
        {"material counter out of range", [&] { auto f = good; bytes::put_u16le(f.data() + row122 + 156 + 26, 40); bytes::put_u16le(f.data() + row122 + 156 + 28, 1); return resealed(f); }},
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> f = c.make();
        CustomTableImage out;
        std::string err;
        EXPECT_FALSE(cstm_table_parse(f.data(), f.size(), out, err)) << c.name;
        // A refusal must not leave rows behind, even when the fault lies in a late row or a later
        // section.
        EXPECT_TRUE(out.items.empty()) << c.name;
    }
    CustomTableImage out;
    std::string err;
    EXPECT_FALSE(cstm_table_parse(nullptr, 0, out, err));
}

TEST_F(CstmTest, ConditionCycleIsRefused) {
    CustomTableImage demo = cstm_table_demo();
    // Rows 0 and 1 point at each other. Both indices are in range, so only following the chain can
    // find the fault, and the error text confirms that this was the check that refused it.
    demo.conditions[0].next = 1;
    demo.conditions[1].next = 0;
    const std::vector<uint8_t> f = cstm_table_write(demo);
    CustomTableImage out;
    std::string err;
    EXPECT_FALSE(cstm_table_parse(f.data(), f.size(), out, err));
    EXPECT_EQ(err, "condition chain does not end");
}

TEST_F(CstmTest, AccessorsTreatNoItemAlike) {
    // 0 and 0xFFFF are the ends of the 16-bit range, 18527 is the neighbour of the existing 18526,
    // and 500 has no row either.
    for (uint32_t id : {0u, 0xFFFFu, 18527u, 500u}) {
        EXPECT_EQ(cstm_get_item(id), nullptr) << id;
        EXPECT_STREQ(cstm_item_name_key(id), "") << id;
        EXPECT_EQ(cstm_item_kind_word(id), 0u) << id;
        EXPECT_EQ(cstm_item_condition(id, -1), nullptr) << id;
    }
    ASSERT_NE(cstm_get_item(18526), nullptr);
    EXPECT_EQ(cstm_get_item(18526)->id, 18526u);
    EXPECT_EQ(cstm_find_item_by_kind(CSTM_KIND_EMBLEM, 227), 4587);
    EXPECT_EQ(cstm_find_item_by_name("CSTM_ITEM_AM_03001"), 3001);
    EXPECT_EQ(cstm_find_item_by_name("AM_03001"), 3001);
    // The CSTM_ITEM_ prefix may be left out, but the rest has to match in full: the beginning of a
    // valid name finds nothing and gives 0.
    EXPECT_EQ(cstm_find_item_by_name("AM_0300"), 0);
    EXPECT_STREQ(cstm_item_credit_text(15002), "(c) Demo Studio B / Demo Licensor");
    EXPECT_STREQ(cstm_item_credit_text(122), "");
    EXPECT_TRUE(cstm_item_is_chip(4503));
    ASSERT_NE(cstm_item_unlock_row(36), nullptr);
    EXPECT_EQ(cstm_item_unlock_row(36)->version, 0x03000000u);
    EXPECT_FALSE(cstm_item_is_unlock_listed(3001));
    EXPECT_NE(cstm_item_condition(3001, 0), nullptr);
    EXPECT_EQ(cstm_item_condition(3001, 12), nullptr);
    EXPECT_EQ(cstm_condition_row(-1), nullptr);
}

TEST_F(CstmTest, ReleaseAndInitOnce) {
    EXPECT_TRUE(cstm_table_init());  // already set: keeps the installed rows
    EXPECT_NE(cstm_get_item(3001), nullptr);
    EXPECT_TRUE(cstm_table_release());
    // The second release has nothing left to free and reports false. From then on lookups answer
    // as they do for an unknown id, with null or 0.
    EXPECT_FALSE(cstm_table_release());
    EXPECT_EQ(cstm_get_item(3001), nullptr);
    EXPECT_EQ(cstm_find_item_by_kind(CSTM_KIND_EMBLEM, 227), 0);
}

TEST_F(CstmTest, SetParamWritesTheNamedFields) {
    // The number selects the field, and the float is cut to an integer, not rounded: 750.9 is
    // stored as 750.
    EXPECT_TRUE(cstm_item_set_param(3001, 2, 750.9f));
    EXPECT_EQ(cstm_get_item(3001)->cond.price, 750);
    EXPECT_TRUE(cstm_item_set_param(3001, 7, 4.f));
    EXPECT_EQ(cstm_get_item(3001)->cond.materials[2][0], 4);
    EXPECT_TRUE(cstm_item_set_param(3001, 31, 9.f));
    EXPECT_EQ(cstm_get_item(3001)->cond.medals[3][1], 9);
    // True does not mean the value was stored: 12 is turned down and the kind stays 29. Minus one
    // is accepted and stored as 0xFFFF.
    EXPECT_TRUE(cstm_item_set_param(3021, 86, 12.f));  // not a token kind: ignored
    EXPECT_EQ(cstm_get_item(3021)->cond.token_kind, 29);
    EXPECT_TRUE(cstm_item_set_param(3021, 86, -1.f));
    EXPECT_EQ(cstm_get_item(3021)->cond.token_kind, 0xFFFF);
    // False comes back for a parameter number that is not settable, even on a valid item, and for
    // an id without a row.
    EXPECT_FALSE(cstm_item_set_param(3001, 11, 1.f));
    EXPECT_FALSE(cstm_item_set_param(0, 2, 1.f));
}

// The demo data set's table (written by romtool) is accepted as it stands.
TEST_F(CstmTest, DemoRomFileParses) {
    std::ifstream in(test_binary_dir() + "/rom/cstm_item.bin", std::ios::binary);
    if (!in) GTEST_SKIP() << "demo data set not built";
    std::vector<uint8_t> f((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    CustomTableImage t;
    std::string err;
    ASSERT_TRUE(cstm_table_parse(f.data(), f.size(), t, err)) << err;
    EXPECT_EQ(cstm_table_write(t), cstm_table_write(cstm_table_demo()));
}
