// Card forms: ownership through every conversion at each form's id limit, and the fields.
#include "customize/card_forms.h"

#include <functional>

#include "base/bytes.h"
#include "customize/custom_data.h"
#include "cstm_fixture.h"

namespace {

// The demo table with rows at each side of every form's id limit.
class CstmFormTest : public CstmTest {
protected:
    // Adds two rows per limit, the last id a form keeps and the first it loses, such as 976 and
    // 977. The sixteen rows take own_index 3000 to 3015, so no two of them share one. They are
    // appended behind the demo rows, so the table is sorted by id again before it is installed.
    void SetUp() override {
        CstmTest::SetUp();
        CustomTableImage t = cstm_table_demo();
        uint16_t index = 3000;
        for (int limit : {977, 1951, 4350, 6242, 9400, 12450, 13662, 15481})
            for (int id : {limit - 1, limit}) {
                CustomItem it;
                it.id = uint32_t(id);
                it.kind_word = CSTM_KIND_ARMS;
                it.own_index = index++;
                std::snprintf(it.name, sizeof(it.name), "CSTM_ITEM_AM_LIMIT_%d", id);
                t.items.push_back(it);
            }
        std::sort(t.items.begin(), t.items.end(), [](const CustomItem& a, const CustomItem& b) { return a.id < b.id; });
        ASSERT_TRUE(cstm_table_install(t));
    }
};

// Where a form keeps its ownership data. `at` counts from the start of the form, while avatar_at
// and chara_at count from `at`: in the 812-byte form the character is at 132 + 676 = 808. With
// by_id set the bit number is the item id itself, and the other two offsets are not used.
struct Layout {
    size_t at, avatar_at, chara_at;
    bool by_id;
};
// The 332-byte form has 332 - 60 = 272 bytes of bits, enough for ids 0 to 2175. The 768, 788 and
// 928 forms all start their ownership data at 172, so the fields ahead of it share their offsets.
constexpr Layout L332{60, 0, 272, true}, L812{132, 548, 676, false}, L760{164, 464, 592, false},
    L768{172, 464, 592, false}, L788{172, 484, 612, false}, L928{172, 604, 752, false};

// A failed ASSERT_TRUE leaves only this helper, not the test that called it; the test is marked
// failed but runs on.
void own(const Layout& l, uint8_t* form, uint32_t id) {
    if (l.by_id) cstm_bit_write(int(id), form + l.at, true);
    else ASSERT_TRUE(cstm_owned_set_layout(id, true, form + l.at, l.avatar_at, l.chara_at));
}
bool owns(const Layout& l, const uint8_t* form, uint32_t id) {
    if (l.by_id) return cstm_bit_test(int(id), form + l.at);
    return cstm_owned_test_layout(id, form + l.at, l.avatar_at, l.chara_at);
}

}  // namespace

// Each case owns the ids on both sides of its limit in the source form, converts, and looks for
// them in the target form through that form's own layout. This catches an id that is lost and also
// one that lands on the wrong bit.
TEST_F(CstmFormTest, EveryConversionKeepsBelowItsLimitAndReportsTheRest) {
    struct Case {
        const char* name;
        Layout from, to;
        int limit;
        std::function<bool(const uint8_t*, uint8_t*, int*)> convert;
    };
    // `limit` is the first id the conversion drops, and it belongs to the conversion, not to the
    // pair of layouts: 768 to 812 stops at 1951 for "1.4" but at 4350 for "2.0". The trims have
    // the same layout on both sides.
    const Case cases[] = {
        {"332 -> 812", L332, L812, 977, [](const uint8_t* s, uint8_t* d, int* n) { return cstm_custom_v332_to_v812(s, d, n); }},
        {"812 trim", L812, L812, 1951, [](const uint8_t* s, uint8_t* d, int* n) { return cstm_custom_v812_trim(s, d, n); }},
        {"812 -> 760", L812, L760, 4350, [](const uint8_t* s, uint8_t* d, int* n) { return cstm_custom_v812_to_v760(s, d, n); }},
        {"760 -> 768", L760, L768, 9400, [](const uint8_t* s, uint8_t* d, int* n) { return cstm_custom_v760_to_v768(s, d, n); }},
        {"768 trim", L768, L768, 12450, [](const uint8_t* s, uint8_t* d, int* n) { return cstm_custom_v768_trim(s, d, n); }},
        {"768 -> 788", L768, L788, 13662, [](const uint8_t* s, uint8_t* d, int* n) { return cstm_custom_v768_to_v788(s, d, n); }},
        {"788 -> 928", L788, L928, 15481,
         [](const uint8_t* s, uint8_t* d, int* n) { return cstm_custom_v788_to_v928(s, reinterpret_cast<CustomData*>(d), n); }},
        {"928 -> 768", L928, L768, 13662,
         [](const uint8_t* s, uint8_t* d, int* n) { return cstm_custom_to_v768(reinterpret_cast<const CustomData*>(s), d, n); }},
        {"768 -> 332", L768, L332, 977, [](const uint8_t* s, uint8_t* d, int* n) { return cstm_custom_v768_to_v332(s, d, n); }},
        {"768 -> 812 (1.4)", L768, L812, 1951, [](const uint8_t* s, uint8_t* d, int* n) { return cstm_custom_v768_to_v812(s, d, "1.4", n); }},
        {"768 -> 812 (2.0)", L768, L812, 4350, [](const uint8_t* s, uint8_t* d, int* n) { return cstm_custom_v768_to_v812(s, d, "2.0", n); }},
        {"768 -> oldest 760", L768, L760, 6242, [](const uint8_t* s, uint8_t* d, int* n) { return cstm_custom_v768_to_v760_old(s, d, n); }},
        {"768 -> 760", L768, L760, 9400, [](const uint8_t* s, uint8_t* d, int* n) { return cstm_custom_v768_to_v760(s, d, n); }},
        {"768 copy trim", L768, L768, 12450, [](const uint8_t* s, uint8_t* d, int* n) { return cstm_custom_v768_copy_trim(s, d, n); }},
    };
    // The lambdas cast the plain byte buffers to CustomData, so its size must match theirs. It is
    // also the largest form here, which lets one buffer size serve every case.
    static_assert(sizeof(CustomData) == 928);
    for (const Case& c : cases) {
        uint8_t src[928] = {}, dst[928] = {};
        own(c.from, src, uint32_t(c.limit - 1));
        // An id-numbered source has room for 272 * 8 = 2176 bits, so a limit at or above that
        // would be written past the ownership field.
        if (!c.from.by_id || c.limit < 272 * 8) own(c.from, src, uint32_t(c.limit));
        own(c.from, src, 21);
        // Starts at -1 so that a conversion which never writes the count fails the check for 1
        // below.
        int dropped = -1;
        ASSERT_TRUE(c.convert(src, dst, &dropped)) << c.name;
        EXPECT_TRUE(owns(c.to, dst, uint32_t(c.limit - 1))) << c.name;
        EXPECT_FALSE(owns(c.to, dst, uint32_t(c.limit))) << c.name;
        EXPECT_TRUE(owns(c.to, dst, 21)) << c.name;
        // Of the three owned ids only the one at the limit may be counted; limit - 1 and 21 are
        // carried over.
        EXPECT_EQ(dropped, 1) << c.name;
        EXPECT_FALSE(c.convert(nullptr, dst, nullptr)) << c.name;
        EXPECT_FALSE(c.convert(src, nullptr, nullptr)) << c.name;
    }
}

TEST_F(CstmFormTest, PlayerDataThroughTheCardFormAndBack) {
    CustomData cd;
    cstm_custom_data_init(&cd);
    // 13661 is the highest id the card form keeps and 13662 the first it drops.
    cstm_owned_set(13661, true, cd_info(cd));
    cstm_owned_set(13662, true, cd_info(cd));
    cd.b[cdoff::INFO + 752] = 1;  // character 1, whose parts lie above the card's limit
    cstm_owned_set(15001, true, cd_info(cd));
    cstm_owned_set(18526, true, cd_info(cd));
    uint8_t card[768], mid[788];
    int dropped = 0;
    ASSERT_TRUE(cstm_custom_to_v768(&cd, card, &dropped));
    // The three are 13662, 15001 and 18526. Items that the initial data already owns must not add
    // to the count.
    EXPECT_EQ(dropped, 3);
    CustomData back;
    // There is no single step from the card form to the player data: 768 goes to 788, and 788 to
    // 928.
    ASSERT_TRUE(cstm_custom_v768_to_v788(card, mid));
    ASSERT_TRUE(cstm_custom_v788_to_v928(mid, &back));
    EXPECT_TRUE(cstm_item_is_owned(13661, cd_info(back)));
    EXPECT_FALSE(cstm_item_is_owned(13662, cd_info(back)));
    EXPECT_FALSE(cstm_item_is_owned(18526, cd_info(back)));
    EXPECT_FALSE(cstm_item_is_owned(15001, cd_info(back)));
    EXPECT_TRUE(cstm_item_is_owned(4503, cd_info(back)));
    // 172 is where the ownership data starts in the 768, 788 and 928 forms, so everything before
    // it can be compared as one block.
    EXPECT_EQ(0, std::memcmp(back.b, cd.b, 172));  // the set-up fields survive
    EXPECT_EQ(cd_chara(back), cd_chara(cd));
    uint8_t fresh[768];
    ASSERT_TRUE(cstm_custom_data_init_as_old(fresh));
    EXPECT_TRUE(owns(L768, fresh, 9712));
}

TEST_F(CstmFormTest, StepSpecificRules) {
    // 332: an avatar part of another character is skipped; bit 1000 has no row and
    // vanishes.
    uint8_t f332[332] = {};
    bytes::put_u16le(f332 + 16, 238);  // character 0
    // Written as a raw bit because this form numbers its bits by item id; 976 is the last id below
    // the limit of 977.
    cstm_bit_write(976, f332 + 60, true);
    uint8_t f812[812] = {};
    ASSERT_TRUE(cstm_custom_v332_to_v812(f332, f812));
    EXPECT_EQ(f812[132 + 676], 0);
    EXPECT_TRUE(owns(L812, f812, 976));

    // 4002 -> 5001: the 16-bit emblem attribute keeps its low byte; chips lose their bits
    // and become the two initial chips.
    uint8_t f760[760] = {};
    // Two emblems, each a 16-bit id followed by a 16-bit attribute. Values are little-endian, so
    // 0x1234 at 98 is stored as 0x34, 0x12, and the conversion must leave 0x34 at 98 and 0 at 99.
    bytes::put_u16le(f760 + 92, 4587);
    bytes::put_u16le(f760 + 94, 0x00FF);
    bytes::put_u16le(f760 + 96, 4600);
    bytes::put_u16le(f760 + 98, 0x1234);
    own(L760, f760, 4510);
    bytes::put_u16le(f760 + 60, 4510);
    uint8_t out760[760];
    ASSERT_TRUE(cstm_custom_v760_convert_emblems(f760, out760));
    EXPECT_EQ(out760[94], 0xFF);
    EXPECT_EQ(out760[95], 0);
    EXPECT_EQ(out760[98], 0x34);
    EXPECT_EQ(out760[99], 0);
    EXPECT_FALSE(owns(L760, out760, 4510));
    EXPECT_TRUE(owns(L760, out760, 4459));
    EXPECT_EQ(bytes::get_u16le(out760 + 60), 4459);
    // This slot was 0 in the source, so the initial chips are written to both slots whether or not
    // a chip was set there.
    EXPECT_EQ(bytes::get_u16le(out760 + 62), 4503);

    // 6001 -> 7000 drops the voice packs, in place.
    uint8_t f768[768] = {};
    own(L768, f768, 9564);
    own(L768, f768, 9571);
    own(L768, f768, 21);
    // Source and destination are the same buffer, so the step must work without a separate copy of
    // its input.
    ASSERT_TRUE(cstm_custom_v768_drop_voice_packs(f768, f768));
    EXPECT_FALSE(owns(L768, f768, 9564));
    EXPECT_FALSE(owns(L768, f768, 9571));
    EXPECT_TRUE(owns(L768, f768, 21));

    // 5100 -> 6001: settings move, the requested arms arrive owned.
    uint8_t s760[760] = {};
    s760[160] = 7;
    s760[161] = 8;
    uint8_t s768[768];
    ASSERT_TRUE(cstm_custom_v760_to_v768(s760, s768));
    EXPECT_EQ(s768[164], 7);
    EXPECT_EQ(s768[165], 8);
    // The 768 form keeps an arms id at the offset where the 760 form had its settings. Left in
    // place, the bytes 7 and 8 would read as item 7 + 8 * 256 = 2055, which is why the settings
    // move up to 164.
    EXPECT_EQ(bytes::get_u16le(s768 + 160), 9712);
    EXPECT_TRUE(owns(L768, s768, 9712));

    // Copy trim writes cleared bits too but leaves bits beyond its range alone.
    uint8_t a[768] = {}, b[768] = {};
    own(L768, b, 21);
    own(L768, b, 13661);
    // The source owns nothing, so 21, below this copy's limit of 12450, is cleared in the target,
    // while 13661 lies above the limit and keeps the bit the target already had.
    ASSERT_TRUE(cstm_custom_v768_copy_trim(a, b));
    EXPECT_FALSE(owns(L768, b, 21));
    EXPECT_TRUE(owns(L768, b, 13661));
}
