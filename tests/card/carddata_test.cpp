// Deadlines, the server-parameter record, prices, player data and the seam.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "base/bytes.h"
#include "base/crc32.h"
#include "card/card_services.h"
#include "card/cardsession.h"
#include "card/cardtask.h"
#include "base/debugflags.h"
#include "card/deadline.h"
#include "card/opsetting.h"
#include "card/pdata.h"
#include "card/prices.h"
#include "card/cardrecover.h"
#include "card/savestore.h"
#include "card/servparam.h"
#include "core/genparam.h"
#include "kulib/kulib.h"
#include "support/test_card.h"
#include "tmp_root.h"

namespace {

// 2026-12-17 00:00 local (UTC+9) as UTC seconds.
constexpr int64_t kLocalMidnight = 1797433200;  // 2026-12-16 15:00 UTC
// Seconds in an hour. The tables count on past midnight in units of it, so 26 * H is 02:00 and 31
// * H is 07:00 on the following calendar day.
constexpr int64_t H = 3600;

TEST(Deadline, AcrossDayTurnsAndMidnight) {
    struct Case {
        const char* name;
        int kind;
        int64_t end;   // local hours after kLocalMidnight (0: none)
        int64_t now;
        int want;
    };
    // A deadline counts only for the venue day it lies in. The national end turns over at 07:00: a
    // 22:00 deadline gives 7200 at 20:00, 0 at 23:00 and still 0 at 06:59, then -1 from 07:00. The
    // data end keeps its 0 for longer and turns over at 09:00.
    const Case cases[] = {
        {"none set", DEADLINE_NATIONAL_END, 0, 10 * H, -1},
        {"same day", DEADLINE_NATIONAL_END, 22 * H, 20 * H, int(2 * H)},
        {"passed", DEADLINE_NATIONAL_END, 22 * H, 23 * H, 0},
        {"after midnight, same venue day", DEADLINE_NATIONAL_END, 26 * H, 25 * H, int(H)},
        {"next venue day from 07:00", DEADLINE_NATIONAL_END, 22 * H, 31 * H, -1},
        {"06:59 still the old day", DEADLINE_NATIONAL_END, 22 * H, 31 * H - 60, 0},
        {"deadline at 07:00 belongs to the day ending", DEADLINE_NATIONAL_END, 31 * H, 30 * H, int(H)},
        {"data end until 09:00", DEADLINE_DATA_END, 22 * H, 32 * H, 0},
        {"data end stale after 09:00", DEADLINE_DATA_END, 22 * H, 33 * H, -1},
        {"no time", DEADLINE_NATIONAL_END, 22 * H, -kLocalMidnight, -1},
    };
    for (const Case& c : cases) {
        // An end of 0 is passed on as a bare 0 instead of midnight plus nothing, because 0 is how
        // an unset deadline is given.
        closing_set_server_deadline(c.kind, c.end ? kLocalMidnight + c.end : 0);
        // The "no time" row uses -kLocalMidnight, so this sum is 0, a clock that has no time yet;
        // the answer must then be -1 even with a deadline set.
        int64_t now = kLocalMidnight + c.now;
        int got = c.kind == DEADLINE_NATIONAL_END ? closing_seconds_to_national_end_at(now) : closing_seconds_to_data_end_at(now);
        EXPECT_EQ(got, c.want) << c.name;
        // The deadline stays set between calls, so each row clears it. Otherwise it would leak
        // into later rows and into the test that expects closing_seconds_to_national_end() to
        // answer -1.
        closing_set_server_deadline(c.kind, 0);
    }
    // Maintenance needs no deadline from the server: it comes daily at 09:00 local. At exactly
    // 09:00 the answer is the full 86400 to the next one, not 0, and from 23:00 it is ten hours. A
    // clock of 0 gives -1.
    EXPECT_EQ(closing_seconds_to_maintenance_at(kLocalMidnight + 8 * H), int(H));
    EXPECT_EQ(closing_seconds_to_maintenance_at(kLocalMidnight + 9 * H), 86400);
    EXPECT_EQ(closing_seconds_to_maintenance_at(kLocalMidnight + 23 * H), int(10 * H));
    EXPECT_EQ(closing_seconds_to_maintenance_at(0), -1);
}

// The root is a member, so it exists before SetUp starts the SRAM and is still there when TearDown
// resets the library.
struct SramTest : ::testing::Test {
    TmpRoot root;
    void SetUp() override {
        ku_test_reset_all();
        ASSERT_EQ(kuSramInit(), KU_OK);
    }
    void TearDown() override { ku_test_reset_all(); }
};

// Checks that an entry is accepted by its checksum alone: two are written through the store, one
// is built by hand, one is damaged, and the rest are untouched or out of range.
TEST_F(SramTest, SaveStoreEntriesByChecksum) {
    PlayerSaveRecord rec;
    save_record_init(rec);
    save_set_name("STORED", rec);
    ASSERT_TRUE(save_store_put(3, rec, 4242));
    ASSERT_TRUE(save_store_put(9, rec, 7));
    // Valid indexes run from 0 to 9, so index 10 is refused on writing here and on reading below.
    EXPECT_FALSE(save_store_put(10, rec, 1));
    // Entry 5 written by hand with the complement checksum; entry 6 damaged after writing.
    std::vector<uint8_t> region(SAVE_STORE_SIZE);
    size_t size = 0;
    ASSERT_EQ(ku_sram_read(BACKUP_ID_SAVE_STORE, region.data(), region.size(), &size), 0);
    // An entry is the save record, then a 32-bit id, then a 32-bit checksum, with SAVE_STORE_ENTRY
    // as the distance from one entry to the next.
    uint8_t* e5 = region.data() + 5 * SAVE_STORE_ENTRY;
    std::memcpy(e5, rec.b, SAVE_RECORD_SIZE);
    bytes::put_u32le(e5 + SAVE_RECORD_SIZE, 55);
    // The checksum covers the record and the four id bytes, so the id has to be in place before it
    // is computed.
    bytes::put_u32le(e5 + SAVE_RECORD_SIZE + 4, ~calc_crc32(int64_t(SAVE_RECORD_SIZE + 4), e5));
    std::memcpy(region.data() + 6 * SAVE_STORE_ENTRY, region.data() + 3 * SAVE_STORE_ENTRY, SAVE_STORE_ENTRY);
    // Entry 6 starts as an exact copy of the good entry 3, so this single flipped bit inside the
    // record is the only reason it can be refused.
    region[6 * SAVE_STORE_ENTRY + 130] ^= 1;
    ASSERT_EQ(ku_sram_write(BACKUP_ID_SAVE_STORE, region.data(), region.size()), 0);
    const struct {
        int index;
        bool valid;
        uint32_t id;
    } cases[] = {{3, true, 4242}, {9, true, 7}, {5, true, 55}, {6, false, 0}, {0, false, 0}, {-1, false, 0}, {10, false, 0}};
    for (const auto& c : cases) {
        PlayerSaveRecord out;
        uint32_t id = 0;
        EXPECT_EQ(save_store_entry(c.index, out, id), c.valid) << c.index;
        // For a refused entry nothing is expected of the output record or id, so a caller must
        // look at the return value first.
        if (!c.valid) continue;
        EXPECT_EQ(id, c.id) << c.index;
        EXPECT_EQ(save_get_name(out), "STORED") << c.index;
    }
}

// The damaged copies have to be tried before the good record is stored: a param version of 0
// proves that nothing was kept only while no valid record has been applied.
TEST_F(SramTest, ServerParamRecordCheckedThenApplied) {
    std::vector<uint8_t> block(GEN_PARAM_SIZE);
    gen_param_build_defaults(block.data());
    // Prices are 16-bit little-endian words from offset 0x24 of the parameter block, so the second
    // price is two bytes further on.
    bytes::put_u16le(block.data() + 0x24, 300);      // first price
    bytes::put_u16le(block.data() + 0x24 + 2, 0xFFFF);  // out of range
    ServerParamRecord rec;
    server_param_record_make(rec, block.data(), 11, 22, 33);

    struct Case {
        const char* name;
        void (*damage)(ServerParamRecord&);
    };
    const Case bad[] = {
        {"crc", [](ServerParamRecord& r) { r.b[5000] ^= 1; }},
        {"version", [](ServerParamRecord& r) { bytes::put_u16le(r.b + 20, 8999); }},
        {"size", [](ServerParamRecord& r) { bytes::put_u16le(r.b + 22, 0x3000); }},
    };
    for (const Case& c : bad) {
        // Each row damages its own copy, so faults do not add up and rec stays intact for the
        // store that must succeed.
        ServerParamRecord d = rec;
        c.damage(d);
        EXPECT_FALSE(server_param_record_store(d)) << c.name;
        EXPECT_EQ(title_data_versions().param, 0u) << c.name << ": nothing kept";
    }
    ASSERT_TRUE(server_param_record_store(rec));
    TitleDataVersions v = title_data_versions();
    EXPECT_EQ(v.param, 11u);
    EXPECT_EQ(v.capability, 22u);
    EXPECT_EQ(v.seal, 33u);
    EXPECT_EQ(operator_settings().gp_price[0], 300);
    // The out-of-range second price reads 0 while the first is applied as 300: one bad price does
    // not make the whole record fail.
    EXPECT_EQ(operator_settings().gp_price[1], 0);
    uint8_t live[16];
    std::memcpy(live, gen_param_live() + 0x24, 2);
    EXPECT_EQ(bytes::get_u16le(live), 300) << "the block is live";
}

// The operator settings are shared by the whole process, so this test starts from the defaults and
// puts them back at the end; otherwise prices from another test could decide the result.
TEST(Prices, ModeAndPlayKind) {
    OperatorSetting& op = operator_settings();
    op_setting_init_defaults(&op);
    op.gp_bonus = 2;
    for (int i = 0; i < 8; ++i) op.gp_price[i] = int16_t(100 + i);
    op.gp_price[3] = -5;
    EXPECT_EQ(op_setting_get_price(0, 1), 101);
    EXPECT_EQ(op_setting_get_price(0, 3), 0) << "a negative price reads 0";
    EXPECT_EQ(op_setting_get_price(0, 8), 100) << "outside the table: the first price";
    EXPECT_EQ(op_setting_get_price(0, -1), 100);
    EXPECT_EQ(gp_price_mode(), 2);
    // A bonus setting of 2 is handed out as the mode, but 9 is outside the accepted values and
    // falls back to mode 0.
    op.gp_bonus = 9;
    EXPECT_EQ(gp_price_mode(), 0);
    op_setting_init_defaults(&op);
}

TEST(PlayerDataTest, DefaultRecordLoadAndName) {
    // Player data is module-wide, so a player left by an earlier test has to go before the default
    // record can be examined.
    pdata_unload();
    EXPECT_FALSE(pdata_is_loaded());
    // A play without a card keeps its points on the default record until its entry is
    // left or its credit ends; a new entry starts with nothing of it.
    pdata_current().game_points = 50;
    EXPECT_EQ(pdata_get_game_points(), 50.0f);
    pdata_clear_entry();
    EXPECT_EQ(pdata_get_game_points(), 0.0f);
    pdata_current().game_points = 20;
    pdata_end_play();
    EXPECT_EQ(pdata_get_game_points(), 0.0f);
    // These 30 points are left on the default record on purpose, to show further down that loading
    // a player does not pick them up.
    pdata_current().game_points = 30;

    PlayerSaveRecord& slot = save_slot_record();
    save_record_init(slot);
    ASSERT_TRUE(save_set_name("A-VERY-LONG-PILOT-NAME-OF-40-CHARACTERS!", slot));
    ASSERT_TRUE(save_slot_load_pdata());
    EXPECT_TRUE(pdata_is_loaded());
    EXPECT_EQ(pdata_get_game_points(), 0.0f) << "a loaded player takes nothing of the default record";
    EXPECT_NE(pdata_current().state, 0u) << "a loaded card's player may start";
    // Leaving the entry clears the state that lets a game start but keeps the player loaded, so
    // the two have to be checked separately. The load after it brings the state back.
    pdata_clear_entry();
    EXPECT_EQ(pdata_current().state, 0u) << "an entry left without a credit starts no game";
    EXPECT_TRUE(pdata_is_loaded());
    ASSERT_TRUE(save_slot_load_pdata());
    char small[8];
    // The copy is cut to the buffer: eight bytes hold the seven characters "A-VERY-" and the
    // terminator.
    pdata_get_name(small, sizeof small);
    EXPECT_STREQ(small, "A-VERY-");
    char full[64];
    pdata_get_name(full, sizeof full);
    EXPECT_EQ(std::strlen(full), 31u) << "the 32-byte name field";
    // A name from a card with control characters is handed out as shown: escaped.
    ASSERT_TRUE(save_set_name("EVIL\x1b" "c#0xff\x1b?-1\x1d", slot));
    ASSERT_TRUE(save_slot_load_pdata());
    pdata_get_name(full, sizeof full);
    // Each control byte becomes four visible characters, so 0x1B turns into a backslash, x, 1 and
    // B. Text that merely looks like hex, such as "#0xff", passes unchanged.
    EXPECT_STREQ(full, "EVIL\\x1Bc#0xff\\x1B?-1\\x1D");

    pdata_current().game_points = 10.0f;
    // Spending 4 of 10 leaves 6. The negative amount is ignored and not added, and spending 100
    // stops at 0 instead of going below it.
    pdata_expend_game_points(4.0f);
    pdata_expend_game_points(-3.0f);
    EXPECT_EQ(pdata_get_game_points(), 6.0f);
    pdata_expend_game_points(100.0f);
    EXPECT_EQ(pdata_get_game_points(), 0.0f);

    slot.b[700] ^= 1;   // a broken slot record loads nothing
    // The player goes first, so that pdata_is_loaded() below can only be true if the broken record
    // was taken in.
    pdata_unload();
    EXPECT_FALSE(save_slot_load_pdata());
    EXPECT_FALSE(pdata_is_loaded());
    // The save slot is shared too, so it is left with a valid blank record and not with the broken
    // one.
    save_record_init(slot);
}

TEST(PlayerDataTest, FriendsCountersPointsAndTheEndViews) {
    PlayerSaveRecord& slot = save_slot_record();
    save_record_init(slot);
    ASSERT_TRUE(save_slot_load_pdata());
    PlayerData& pd = pdata_current();
    pd.friend_capacity = 4;
    // The steps work on one list, so their order matters: 11 and 12 go in, a repeated 12 and the
    // id 0 are refused, 13 and 14 fill the four places, 15 is refused, and it fits only after 12
    // has left.
    const struct {
        const char* what;
        bool add;  // add, else remove
        uint32_t id;
        bool ok;
        int count;
    } steps[] = {
        {"first", true, 11, true, 1},    {"second", true, 12, true, 2},   {"twice", true, 12, false, 2},
        {"zero id", true, 0, false, 2},  {"third", true, 13, true, 3},    {"fourth", true, 14, true, 4},
        {"full", true, 15, false, 4},    {"remove", false, 12, true, 3},  {"absent", false, 99, false, 3},
        {"room again", true, 15, true, 4},
    };
    for (const auto& st : steps) {
        EXPECT_EQ(st.add ? pdata_friend_add(st.id) : pdata_friend_remove(st.id), st.ok) << st.what;
        EXPECT_EQ(pdata_friend_count(), st.count) << st.what;
    }
    uint32_t ids[10];
    uint8_t flags[10];
    // The list is now 11, 13, 14, 15: removal closes the gap and keeps the order, and the new id
    // goes to the end.
    EXPECT_EQ(pdata_friend_ids(ids, flags), 4);
    EXPECT_EQ(ids[1], 13u) << "compacted after the removal";
    EXPECT_EQ(ids[3], 15u);
    // A listed friend is accepted (it may be taken off) unless it carries the second mark,
    // which also keeps it on the list; an unlisted key only while there is room.
    pd.friends[0].flag = 0x2;
    // 11 is refused for its mark. 13 and 15 are listed and therefore accepted. 20 is unlisted and
    // all four places are taken, and 0 is not a valid id.
    const struct {
        uint32_t id;
        bool accepted;
    } asks[] = {{11, false}, {13, true}, {15, true}, {20, false}, {0, false}};
    for (const auto& a : asks) EXPECT_EQ(pdata_friend_can_add(a.id), a.accepted) << a.id;
    EXPECT_FALSE(pdata_friend_remove(11));
    EXPECT_EQ(pdata_friend_count(), 4);
    pd.friends[0].flag = 0;
    pd.friend_capacity = 7;   // not a capacity the record can hold
    // An impossible capacity counts as 0, not as the nearest valid one, so no unlisted id finds
    // room.
    EXPECT_EQ(pdata_friend_capacity(), 0);
    EXPECT_FALSE(pdata_friend_can_add(20));

    EXPECT_TRUE(pdata_add_material_total(34, 5));
    // Adding INT32_MAX to the 5 already there would overflow a signed 32-bit total, so the sum
    // stops at the maximum and the call still succeeds. Indexes run from 0 to 34.
    EXPECT_TRUE(pdata_add_material_total(34, INT32_MAX));
    EXPECT_EQ(pd.material_totals[34], INT32_MAX) << "saturates";
    EXPECT_FALSE(pdata_add_material_total(35, 1));
    EXPECT_FALSE(pdata_add_material_total(-1, 1));
    pd.allowances[2] = 3;
    EXPECT_EQ(pdata_counter_allowance(2), 3);
    EXPECT_EQ(pdata_counter_allowance(35), -1);

    pd.game_points = 30.0f;
    // Ordered comparisons with NaN are false, so a plain range check can let it through; the
    // balance must stay at 30.
    pdata_forfeit_game_points(NAN);
    EXPECT_EQ(pd.game_points, 30.0f) << "bad input takes nothing";
    pdata_forfeit_game_points(10.0f);
    EXPECT_EQ(pd.game_points, 20.0f);
    // The points a play leaves are kept for a start with them, added once to a later player.
    cardimpl::pdata_keep_unused_game_points();
    // Keeping moves the points: the record drops to 0 while the 20 wait elsewhere.
    // pdata_unused_game_points() only looks at them, whereas pdata_take_unused_gp() adds them, 5 +
    // 20 = 25, and uses them up.
    EXPECT_EQ(pd.game_points, 0.0f);
    float taken = 0;
    EXPECT_TRUE(pdata_unused_game_points(&taken));
    EXPECT_EQ(taken, 20.0f);
    pd.game_points = 5.0f;
    EXPECT_TRUE(pdata_take_unused_gp(&taken));
    EXPECT_EQ(taken, 20.0f);
    EXPECT_EQ(pd.game_points, 25.0f);
    EXPECT_FALSE(pdata_take_unused_gp(&taken)) << "taken once";
    EXPECT_EQ(pd.game_points, 25.0f);
    pd.game_points = NAN;
    cardimpl::pdata_keep_unused_game_points();
    EXPECT_FALSE(pdata_unused_game_points(&taken)) << "a bad amount keeps nothing";
    pdata_set_name("");
    EXPECT_TRUE(pd.status & pdstatus::NAME_REFUSED);
    pdata_set_name("ACE");
    EXPECT_FALSE(pd.status & pdstatus::NAME_REFUSED);

    // The End's views: tokens 29..34 of each row, the new items little-endian.
    pd.tokens[0][28] = 9;
    // The views take tokens 29 to 34 as indexes 0 to 5, so column 34 lands in paid[5] and column
    // 30 in b[1]. The 9 in column 28 lies just before the window and must not show up in g[0].
    pd.tokens[0][29] = 1;
    pd.tokens[1][34] = 2;
    pd.tokens[2][30] = 3;
    // Items are two bytes each, so bytes 46 and 47 form item 23, low byte first: 0x34 and 0x12
    // give 0x1234.
    pd.items.b[PDATA_ITEMS_NEW + 46] = 0x34;
    pd.items.b[PDATA_ITEMS_NEW + 47] = 0x12;
    uint32_t g[6], paid[6], b[6];
    ASSERT_TRUE(pdata_end_tokens(g, paid, b));
    EXPECT_EQ(g[0], 1u);
    EXPECT_EQ(paid[5], 2u);
    EXPECT_EQ(b[1], 3u);
    uint16_t items[24];
    ASSERT_TRUE(pdata_new_items(items));
    EXPECT_EQ(items[23], 0x1234);
    // Clearing covers the whole row, including column 28, which the views do not show.
    pdata_clear_tokens();
    EXPECT_EQ(pd.tokens[0][28], 0u);
    pdata_unload();
    EXPECT_FALSE(pdata_end_tokens(g, paid, b)) << "no player: nothing to upload";
}

// A write the reader refuses seals the card: no more writes until it is given back.
TEST(CardCalls, AFailedWriteSealsTheCardUntilItIsGivenBack) {
    TestCard card;
    card.card_present = true;
    card.loaded = true;
    pdata_set_name("PILOT");
    char name[16];
    pdata_get_name(name, sizeof name);
    EXPECT_STREQ(name, "PILOT");
    card.fail_next_write();
    // This starts as true, so a false afterwards can only come from the callback, which gets the
    // variable's address through its user pointer.
    bool reported = true;
    EXPECT_TRUE(card_request_write(0, [](bool ok, void* u) { *static_cast<bool*>(u) = ok; }, false, &reported));
    card.settle();
    EXPECT_FALSE(reported);
    EXPECT_TRUE(card_write_failed());
    EXPECT_FALSE(card_is_usable()) << "sealed";
    EXPECT_FALSE(card_request_write());
    EXPECT_TRUE(card_request_eject());
    card.settle();
    // The failed write is the one that counts; the request made after the seal was refused before
    // it reached the card.
    EXPECT_EQ(card.writes(), 1) << "the sealed card was not written again";
    EXPECT_EQ(card.ejects(), 1);
    EXPECT_FALSE(card_is_detected()) << "the card was given back";
    card.card_present = true;
    EXPECT_TRUE(card_is_usable()) << "the seal goes with the card";
}

// A populated save record: every byte set, a 40-character name, a valid header.
PlayerSaveRecord populated_save(uint32_t card_id) {
    PlayerSaveRecord rec;
    // The step 37 is odd, so any 256 neighbouring bytes all differ (11, 48, 85 and so on). A field
    // copied to a slightly wrong offset therefore shows up as a mismatch.
    for (size_t i = 0; i < sizeof rec.b; ++i) rec.b[i] = uint8_t(i * 37 + 11);
    PlayerSaveRecord blank;
    save_record_init(blank);
    std::memcpy(rec.b, blank.b, 16);   // game id and version words
    bytes::put_u32le(rec.b + cardofs::CARD_ID, card_id);
    std::memset(rec.b + cardofs::SAVE_NAME, 'L', 40);
    rec.b[cardofs::SAVE_NAME + 40] = 0;
    // Sealing comes last because the checksum has to cover the id and name written above.
    save_record_seal(rec);
    return rec;
}

TEST(SaveSlotPlayerData, RoundTripKeepsEveryByteAndTakesEdits) {
    const PlayerSaveRecord a = populated_save(4242);
    save_slot_record() = a;
    ASSERT_TRUE(save_slot_load_pdata());
    PlayerData& pd = pdata_current();
    EXPECT_EQ(pd.player_id, 4242);
    EXPECT_EQ(std::string(pd.name), std::string(31, 'L'));
    EXPECT_EQ(0, std::memcmp(pd.custom.b, a.b + cardofs::SAVE_CUSTOM, sizeof pd.custom.b));
    EXPECT_EQ(bool(pd.status & pdstatus::NAME_REFUSED), bool(bytes::get_u32le(a.b + cardofs::SAVE_FLAGS) & 0x4000));

    // Stored into a slot that no longer holds this card: byte-identical.
    save_record_init(save_slot_record());
    // The slot was blanked first, so matching bytes can only come from the player data. The name
    // is the hard part: the player holds 31 of the 40 letters, yet an unedited name must go back
    // at full length.
    save_slot_store_pdata();
    EXPECT_EQ(0, std::memcmp(save_slot_record().b, a.b, sizeof a.b));

    // Edits reach exactly their fields.
    std::strcpy(pd.name, "ACE");
    // Flipping with XOR changes the byte and the flag whatever values the pattern gave them.
    pd.custom.b[5] ^= 0xFF;
    pd.status ^= pdstatus::NAME_REFUSED;
    save_slot_store_pdata();
    const PlayerSaveRecord& b = save_slot_record();
    EXPECT_TRUE(save_record_valid(b));
    EXPECT_EQ(save_get_name(b), "ACE");
    EXPECT_EQ(b.b[cardofs::SAVE_CUSTOM + 5], uint8_t(a.b[cardofs::SAVE_CUSTOM + 5] ^ 0xFF));
    EXPECT_EQ(bytes::get_u32le(b.b + cardofs::SAVE_FLAGS), bytes::get_u32le(a.b + cardofs::SAVE_FLAGS) ^ 0x4000);
    // Everything outside the name field, custom byte 5, the flag word and the checksum area has to
    // match the original, so a store that touches a neighbouring field fails at that byte's
    // offset.
    for (size_t i = 0; i < sizeof a.b; ++i) {
        const bool edited = (i >= cardofs::SAVE_NAME && i < cardofs::SAVE_NAME + 44) || i == cardofs::SAVE_CUSTOM + 5 ||
                            (i >= cardofs::SAVE_FLAGS && i < cardofs::SAVE_FLAGS + 4) || i >= cardofs::SAVE_CRC;
        if (!edited) {
            ASSERT_EQ(b.b[i], a.b[i]) << "byte " << i;
        }
    }
    pdata_unload();
    save_record_init(save_slot_record());
}

// Flag 0x80 suppresses writes whatever the permission. Flag 0x200 does so only without permission,
// so 0x280 with permission is still suppressed by its 0x80 part. 0x4000 has no effect.
TEST(CardWriteSuppressed, ByDebugFlagsAndPermission) {
    struct Row {
        uint64_t flags;
        bool permitted, suppressed;
    } rows[] = {
        {0, false, false},     {0x80, false, true},  {0x80, true, true},     {0x200, false, true},
        {0x200, true, false},  {0x280, true, true},  {0x4000, false, false},
    };
    // The debug flags are a global, so they are saved here and restored after the rows.
    const uint64_t saved = debug_flags;
    for (const Row& r : rows) {
        debug_flags = r.flags;
        cardimpl::card_set_write_permission(r.permitted);
        EXPECT_EQ(card_write_suppressed(), r.suppressed) << std::hex << r.flags << " " << r.permitted;
    }
    cardimpl::card_set_write_permission(false);
    debug_flags = saved;
    EXPECT_FALSE(card_write_suppressed());
}

TEST(CardCalls, WithoutACardTaskAnswerNeutrally) {
    EXPECT_EQ(card_get_slot(0), nullptr);
    EXPECT_FALSE(card_is_usable());
    EXPECT_FALSE(card_request_write());
    EXPECT_EQ(card_get_block_status(), 0x80000000u);
    EXPECT_EQ(closing_seconds_to_national_end(), -1);
    EXPECT_FALSE(pdata_is_loaded());
    EXPECT_EQ(card_classify(), 5);
    EXPECT_FALSE(card_format());
    EXPECT_FALSE(card_session_send_save());
    EXPECT_EQ(card_session().state, CARD_SESSION_NONE);
    // The player data is the card module's own: without a card the guest record's, which
    // starts afresh for the next play.
    EXPECT_TRUE(pdata_friend_add(1));
    pdata_current().game_points = 5;
    // The reset empties the friend list as well as the points of the guest record.
    cardimpl::pdata_guest_reset();
    EXPECT_EQ(pdata_friend_count(), 0);
    EXPECT_EQ(pdata_get_game_points(), 0.0f) << "nothing sticks to the next play";
    EXPECT_EQ(card_get_slot(0), nullptr) << "no card task yet";
    // A slot number outside the range resolves to slot 0 here, while card_get_slot() gives null
    // for such numbers.
    EXPECT_EQ(resolve_card_slot(24), 0);
}

}  // namespace
