// Web card data merged into a save record, with a small item table and one preset.
#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <array>
#include <memory>
#include <vector>

#include "base/bytes.h"
#include "base/datetime.h"
#include "card/cardrec.h"
#include "model/avatar.h"
#include "model/avatar_write.h"
#include "netservice/netservice_imports.h"
#include "netservice/nuct_webcard.h"
#include "netservice/nupl_cardcmds.h"
#include "support/scoped_imports.h"

using namespace bytes;

namespace {

// Items 5 and 9 may be granted by the web service, 12 may not; an item's ownership is
// bit `id` of the block; avatar item ids are the part codes + 1000.
uint32_t item_flags(uint16_t id) { return (id == 5 || id == 9) ? CSTM_ITEM_WEB_SETTABLE | 1 : id == 12 ? 1 : 0; }
// The shift binds tighter than the mask: item 9 is byte 1, bit 1.
bool item_is_owned(uint16_t id, const uint8_t* b) { return b[id / 8] >> (id % 8) & 1; }
void item_set_owned(uint16_t id, bool on, uint8_t* b) {
    if (on) b[id / 8] |= uint8_t(1 << (id % 8));
    else b[id / 8] &= uint8_t(~(1 << (id % 8)));
}
void items_from_codes(const uint16_t c[6], uint16_t ids[6]) {
    for (int i = 0; i < AVATAR_PARTS; ++i) ids[i] = uint16_t(c[i] + 1000);
}

// The avatar data's presets: 0..2 hold other codes, preset 3's part codes are 101..106; there
// is none past 3.
void load_presets() {
    AvatarData ad;
    for (uint16_t p = 0; p < 4; ++p) {
        std::array<uint16_t, 6> codes{};
        // Preset 0 holds 500 to 505 and preset 1 holds 510 to 515, so an item from the wrong
        // preset can't pass for one of 101 to 106.
        for (uint16_t k = 0; k < 6; ++k) codes[k] = uint16_t(p == 3 ? 101 + k : 500 + 10 * p + k);
        ad.defaults.push_back(codes);
    }
    const std::vector<uint8_t> img = avatar_write(ad);
    // The presets go through the writer and the loader, so both must agree on the format. A failed
    // assertion leaves only this helper; the calling SetUp carries on.
    ASSERT_TRUE(avatar_data_load_from(img.data(), img.size(), [](const char*) { return int32_t(-1); }));
}

// The values differ so that a result shows where it came from: 7 and 40 stand in the save record,
// 41 in the web data.
constexpr uint16_t kOldAvatar = 7, kOldChip = 40, kWebChip = 41;

// One merge from start to end: the constructor fills the web data and the save record, runs the
// merge and keeps its result, and the tests then read the record.
struct Merge {
    uint8_t save[SAVE_RECORD_SIZE] = {};
    std::unique_ptr<NuplCardInfo> info = std::make_unique<NuplCardInfo>();
    bool result = false;

    // `date_step` is the web time against the save record's web date (-1, 0, +1 s).
    Merge(uint32_t merge_flag, int8_t web_avatar, int8_t save_code, int date_step) {
        NuplCardInfo& in = *info;
        in.name = "WEBNAME";
        in.nick_name = std::string(50, 'N');  // longer than the field
        in.merge_flag = merge_flag;
        // The cast through int32_t extends the sign, so -1 arrives as 0xFFFFFFFF and can still be
        // read as negative.
        in.avatar_type = uint32_t(int32_t(web_avatar));
        // The zero tests the difference between two merges: with flag bit 0 a zero part leaves the
        // saved 11, while a newer web date copies the zero too.
        in.nick_name_parts[0] = 0;
        in.nick_name_parts[1] = 77;
        in.chip_items[0] = kWebChip;
        in.owned_items[0] = 1 << 5;   // web: 5 owned, 9 not, 12 owned
        in.owned_items[1] = 1 << 4;
        in.web_time = tm{};
        in.web_time.tm_year = 126, in.web_time.tm_mon = 11, in.web_time.tm_mday = 17, in.web_time.tm_hour = 20;
        // The web time is Japan time, but the conversion reads it as UTC, so nine hours come off:
        // 20:00 becomes 11:00 UTC.
        const int64_t web_seconds = timegm_utc(in.web_time) - 9 * 3600;
        // The step is subtracted from the saved date: +1 makes the record one second older and the
        // web data newer, -1 the reverse.
        put_u32le(save + cardofs::SAVE_WEB_DATE, uint32_t(int32_t(web_seconds - date_step)));
        save[cardofs::SAVE_AVATAR_CODE] = uint8_t(save_code);
        // This byte and the word below start non-zero, so a merge that clears one of them can be
        // told from one that leaves it.
        save[cardofs::SAVE_AVATAR_BYTE] = 0x5A;
        put_u32le(save + cardofs::SAVE_AVATAR_WORD, 0xDEADBEEF);
        // The six avatar items take two bytes each, from offset 292 to 303.
        for (int i = 0; i < AVATAR_PARTS; ++i) put_u16le(save + 292 + 2 * i, kOldAvatar);
        put_u16le(save + 432, 11);
        put_u16le(save + 434, 22);
        put_u16le(save + 336, kOldChip);
        save[cardofs::SAVE_OWNED + 1] = 1 << 1;  // save: 9 owned
        // The merge has to come last, since it reads the fields set above and changes the record
        // in place.
        result = nuct_apply_web_card_data(in, save);
    }
    uint16_t u16(size_t ofs) const { return get_u16le(save + ofs); }
    bool owned(int id) const { return save[cardofs::SAVE_OWNED + id / 8] >> (id % 8) & 1; }
};

class WebCardData : public ::testing::Test {
protected:
    ScopedImports<NetserviceImports> imports{netservice_imports()};
    // The item callbacks and the presets must be in place before a Merge is built, because its
    // constructor already runs the merge. The presets are shared state, so TearDown drops them
    // again.
    void SetUp() override {
        imports->item_flags = item_flags;
        imports->item_is_owned = item_is_owned;
        imports->item_set_owned = item_set_owned;
        imports->avatar_items_from_codes = items_from_codes;
        load_presets();
    }
    void TearDown() override { avatar_data_reset(); }
};

TEST_F(WebCardData, WithoutSaveRecordNothingIsMerged) {
    NuplCardInfo info{};
    EXPECT_FALSE(nuct_apply_web_card_data(info, nullptr));
}

// A preset's first part code 101 becomes item 101 + 1000 = 1101. With flag bit 1 the record's own
// code picks the preset, so the web's 9 is ignored and 3 is used. The newer rows expect avatar
// item 0 because the web data here names no avatar items.
TEST_F(WebCardData, MergedByFlagsAvatarAndDate) {
    struct Row {
        const char* what;
        uint32_t flags;
        int8_t web_avatar, save_code;
        int date_step;
        bool result;
        uint16_t avatar0;     // first avatar item after the merge
        int8_t code;          // avatar code after the merge
        uint8_t avatar_byte;
        uint32_t avatar_word;
        uint16_t nick0, nick1;
        uint16_t chip0;
    } rows[] = {
        {"setting changes the code: preset applied, word cleared", 0, 3, 1, -1, false, 1101, 3, 0x5A, 0, 11, 22,
         kOldChip},
        {"setting equal to the code changes nothing", 0, 1, 1, -1, false, kOldAvatar, 1, 0x5A, 0xDEADBEEF, 11, 22,
         kOldChip},
        {"negative setting keeps the code", 0, -1, 1, -1, false, kOldAvatar, 1, 0x5A, 0xDEADBEEF, 11, 22, kOldChip},
        {"setting without a preset: code taken, items kept", 0, 4, 1, -1, false, kOldAvatar, 4, 0x5A, 0, 11, 22,
         kOldChip},
        {"bit 1: the held code's preset, byte cleared", 2, 9, 3, -1, false, 1101, 3, 0, 0xDEADBEEF, 11, 22,
         kOldChip},
        {"bit 1: code out of range keeps everything", 2, 3, 25, -1, false, kOldAvatar, 25, 0x5A, 0xDEADBEEF, 11, 22,
         kOldChip},
        {"bit 0: non-zero nick parts replace", 1, -1, 1, -1, false, kOldAvatar, 1, 0x5A, 0xDEADBEEF, 11, 77,
         kOldChip},
        {"same date is not newer", 0, -1, 1, 0, false, kOldAvatar, 1, 0x5A, 0xDEADBEEF, 11, 22, kOldChip},
        {"newer: the customise block is taken", 0, -1, 1, 1, true, 0, 1, 0x5A, 0xDEADBEEF, 0, 77, kWebChip},
        {"newer with bit 0", 1, -1, 1, 1, true, 0, 1, 0x5A, 0xDEADBEEF, 0, 77, kWebChip},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // A new record for each row keeps one merge from affecting the next.
        Merge m(r.flags, r.web_avatar, r.save_code, r.date_step);
        EXPECT_EQ(m.result, r.result);
        EXPECT_EQ(m.u16(292), r.avatar0);
        EXPECT_EQ(int8_t(m.save[cardofs::SAVE_AVATAR_CODE]), r.code);
        EXPECT_EQ(m.save[cardofs::SAVE_AVATAR_BYTE], r.avatar_byte);
        EXPECT_EQ(get_u32le(m.save + cardofs::SAVE_AVATAR_WORD), r.avatar_word);
        EXPECT_EQ(m.u16(432), r.nick0);
        EXPECT_EQ(m.u16(434), r.nick1);
        EXPECT_EQ(m.u16(336), r.chip0);
        // Names always, cut to their 44-byte fields; the next field is untouched.
        EXPECT_STREQ(reinterpret_cast<const char*>(m.save + cardofs::SAVE_NAME), "WEBNAME");
        // The 44 letters fill the field and leave no room for a terminator, so the text is read by
        // length. The zero after it shows that the merge stopped at the field's end.
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(m.save + cardofs::SAVE_NICK), 44), std::string(44, 'N'));
        EXPECT_EQ(m.save[cardofs::SAVE_NICK + 44], 0);
        // Web-settable items take the web's bit; others keep the save record's.
        EXPECT_TRUE(m.owned(5));
        // The web can also take an item away: 9 is owned in the record and not on the web. Item 12
        // is the opposite case, owned on the web but not grantable, so it stays unowned. This
        // holds in the rows without a newer date too.
        EXPECT_FALSE(m.owned(9));
        EXPECT_FALSE(m.owned(12));
    }
}

TEST_F(WebCardData, WithoutTablesOwnershipAndAvatarStay) {
    *imports = netservice_imports_defaults();
    // SetUp has already loaded the presets, so putting back the default imports is not enough.
    avatar_data_reset();
    // Flag bit 1 with code 3 would apply preset 3 and clear the byte if the tables were there.
    // Without them the items and the byte stay, and item 9 remains owned.
    Merge m(2, 3, 3, -1);
    EXPECT_FALSE(m.owned(5));
    EXPECT_TRUE(m.owned(9));
    EXPECT_EQ(m.u16(292), kOldAvatar);
    EXPECT_EQ(m.save[cardofs::SAVE_AVATAR_BYTE], 0x5A);
}

}  // namespace
