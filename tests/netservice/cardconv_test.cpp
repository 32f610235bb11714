// Card record conversions: a save record survives the trip through MvrCard, widths and
// signs are kept, names of the full 44 bytes, honor entries beyond a record's room, the
// card record column, and the version and load-time stamping.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "base/bytes.h"
#include "netservice/cardconv.h"
#include "titlecmd/netdata_commands.h"
#include "titleproto/mvr_records.h"

using namespace bytes;

namespace {

std::vector<uint8_t> patterned_save() {
    std::vector<uint8_t> s(CARDCONV_SAVE_BYTES);
    for (size_t i = 0; i < s.size(); ++i) s[i] = uint8_t(i * 7 + 3);
    return s;
}

}  // namespace

TEST(CardConv, SaveRecordRoundTripsThroughMvrCard) {
    const std::vector<uint8_t> orig = patterned_save();
    MvrCard m;
    cardconv_save_to_mvr(orig.data(), &m);
    std::vector<uint8_t> back(CARDCONV_SAVE_BYTES, 0);
    cardconv_mvr_to_save(m, back.data());
    MvrCard again;
    cardconv_save_to_mvr(back.data(), &again);
    EXPECT_EQ(again.build_text(), m.build_text());
    // Every byte written back is the original one; the rest is untouched (zero).
    size_t covered = 0;
    for (size_t i = 0; i < orig.size(); ++i) {
        if (back[i] == 0) continue;
        ++covered;
        ASSERT_EQ(back[i], orig[i]) << "offset " << i;
    }
    EXPECT_GT(covered, 1500u);
    EXPECT_EQ(m.card_flg, 0);
    EXPECT_EQ(m.custom.request_arms[1], 0);
    EXPECT_EQ(m.honor[180], 0);
}

TEST(CardConv, WidthsAndSigns) {
    std::vector<uint8_t> s(CARDCONV_SAVE_BYTES, 0);
    s[1887] = 0xF6;                    // scrm_rankpoint -10
    put_u32le(s.data() + 72, 0xFFFFFFFEu);  // cheat_date -2
    put_u16le(s.data() + 1808, 0xBEEF);     // mission_timelimit
    MvrCard m;
    cardconv_save_to_mvr(s.data(), &m);
    EXPECT_EQ(m.scrm_rankpoint, -10);
    EXPECT_EQ(m.cheat_date, -2);
    EXPECT_EQ(m.mission_timelimit, 0xBEEF);
    m.scrm_rankpoint = -300;          // cut to its low byte
    m.mission_timelimit = 0x12345;    // cut to 16 bits
    m.cheat_date = int64_t(0x100000005);
    std::vector<uint8_t> back(CARDCONV_SAVE_BYTES, 0);
    cardconv_mvr_to_save(m, back.data());
    EXPECT_EQ(back[1887], uint8_t(-300 & 0xFF));
    EXPECT_EQ(get_u16le(back.data() + 1808), 0x2345);
    EXPECT_EQ(get_u32le(back.data() + 72), 5u);
}

TEST(CardConv, NameOfFullWidthHasNoTerminator) {
    MvrCard m;
    m.card_name.name = std::string(44, 'N');
    m.card_name.nick_name = "nick";
    std::vector<uint8_t> s(CARDCONV_SAVE_BYTES, 0xAA);
    cardconv_mvr_to_save(m, s.data());
    EXPECT_EQ(s[168], 'n');  // the nick name follows directly
    EXPECT_EQ(s[172], 0);
    MvrCard r;
    cardconv_save_to_mvr(s.data(), &r);
    EXPECT_EQ(r.card_name.name, std::string(44, 'N'));
    EXPECT_EQ(r.card_name.nick_name, "nick");
}

TEST(CardConv, CardRecordColumnAndHonorRoom) {
    MvrCard m;
    for (int i = 0; i < 256; ++i) m.honor[i] = 1000 + i;
    m.total_round[0] = 77;
    m.scrm_rankpoint = -3;
    m.count_mvp[0] = 9;  // no place on the card
    m.custom.have_item = "AQID";  // bytes 1, 2, 3
    std::vector<uint8_t> card(CARDCONV_CARD_BYTES, 0xCC);
    cardconv_mvr_to_card(m, card.data());
    EXPECT_EQ(get_u16le(card.data() + 1128 + 2 * 169), 1169);
    EXPECT_EQ(get_u32le(card.data() + 1468), 77u);  // right after honor entry 169
    EXPECT_EQ(card[1683], 0xFD);
    EXPECT_EQ(card[440], 1);
    EXPECT_EQ(card[442], 3);
    EXPECT_EQ(card[443], 0);  // zeroed area
    std::vector<uint8_t> save(CARDCONV_SAVE_BYTES, 0);
    cardconv_mvr_to_save(m, save.data());
    EXPECT_EQ(get_u16le(save.data() + 1312 + 2 * 179), 1179);
    EXPECT_EQ(get_u32le(save.data() + 1672), 77u);
}

TEST(CardConv, OversizeBlockKeepsOnlyItsArea) {
    MvrCard m;
    m.custom.have_avater = std::string(400, 'B');  // 300 bytes for a 148-byte area
    m.custom.avater_type = 0x12;                    // the byte right after the area
    std::vector<uint8_t> save(CARDCONV_SAVE_BYTES, 0x55);
    cardconv_mvr_to_save(m, save.data());
    EXPECT_EQ(save[1052], 0x04);
    EXPECT_EQ(save[1052 + 147], 0x04);
    EXPECT_EQ(save[1052 + 148], 0x12);
}

TEST(CardConv, VersionAndLoadTime) {
    std::vector<uint8_t> save(CARDCONV_SAVE_BYTES, 0);
    put_u64le(save.data() + 88, 42);
    cardconv_store_version_and_load_time(save.data(), 13, "not a time");
    EXPECT_NE(get_u32le(save.data() + 4), 0u);
    EXPECT_EQ(get_u64le(save.data() + 88), 42u);
    // 2040-01-01 09:00 at the server is 2040-01-01 00:00 UTC: past 2038 without wrapping.
    cardconv_store_version_and_load_time(save.data(), 13, "2040-01-01 09:00:00.0");
    EXPECT_EQ(int64_t(get_u64le(save.data() + 88)), int64_t(2208988800));
}

// The End's card carries the save record's per-mode totals (round, win, play time) through
// the wire text to the server as they stand in the stats.
TEST(CardConv, EndRequestCarriesThePerModeTotalsOverTheWire) {
    std::vector<uint8_t> save(CARDCONV_SAVE_BYTES, 0);
    put_u32le(save.data() + 1296, 620);  // total_playtime
    for (int k = 0; k < 4; ++k) {
        put_u32le(save.data() + 1672 + 36 * k, uint32_t(10 + k));  // total_round[k]
        put_u32le(save.data() + 1676 + 36 * k, uint32_t(20 + k));  // total_win[k]
    }
    NetDataEndRequest sent;
    cardconv_save_to_mvr(save.data(), &sent.card);
    NetDataEndRequest got;
    ASSERT_EQ(got.String2Class(sent.class2String()), 0);
    EXPECT_EQ(got.card.total_playtime, 620);
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(got.card.total_round[k], 10 + k) << k;
        EXPECT_EQ(got.card.total_win[k], 20 + k) << k;
    }
    EXPECT_NE(got.dumpString().find("total_round={10,11,12,13,}"), std::string::npos) << got.dumpString().substr(0, 400);
}
