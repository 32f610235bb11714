// Arms table: file round trip, damaged files, loading, tuning and the accessors.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include <zlib.h>

#include "arms/armsparam.h"
#include "arms/armstable.h"
#include "base/bytes.h"
#include "base/mat.h"
#include "core/strtbl.h"
#include "player/player.h"
#include "player/player_work.h"
#include "support/test_players.h"
#include "rom_fixture.h"

namespace {

// The helper sets just the group, the four attribute weights and the in-use flag, so a test that
// needs a class, an alternate index or charge parameters edits the returned record. The groups act
// mostly as markers: reading one back tells which record a lookup chose.
ArmsRecord weapon(int group, uint16_t a0, uint16_t a1, uint16_t a2, uint16_t a3) {
    ArmsRecord r = arms_record_blank();
    r.group = group;
    r.attr_weight[0] = a0;
    r.attr_weight[1] = a1;
    r.attr_weight[2] = a2;
    r.attr_weight[3] = a3;
    r.flags = ARMS_FLAG_IN_USE;
    return r;
}

// Installs a table built from id -> record edits; every other id is blank.
void install(const std::vector<std::pair<int, ArmsRecord>>& recs, const std::vector<ArmsRecord>& alts = {}) {
    // Both lists get their full length first, because the loops below write by index with no range
    // check: ids must be below ARMS_COUNT and alts may hold at most ARMS_ALT_COUNT entries.
    ArmsTableImage img;
    img.records.assign(ARMS_COUNT, arms_record_blank());
    img.alts.assign(ARMS_ALT_COUNT, arms_record_blank());
    for (const auto& [id, r] : recs) img.records[size_t(id)] = r;
    for (size_t i = 0; i < alts.size(); ++i) img.alts[i] = alts[i];
    arms_table_install(img);
}

// The installed table outlives a test, so it is cleared after each one.
// GroupAnswersNeedALoadedTable depends on this, as it expects to start with no table.
class ArmsTable : public ::testing::Test {
protected:
    void TearDown() override {
        arms_table_clear();
    }
};

TEST_F(ArmsTable, FileRoundTripKeepsEveryFieldAndUninterpretedBytes) {
    ArmsRecord r = arms_record_blank();
    r.mag_size = 30;
    r.reload_time = 2.5f;
    r.flags = ARMS_FLAG_CHARGE | ARMS_FLAG_IN_USE;
    r.attr_weight[3] = 65535;
    r.zoom[1] = 4.f;
    r.name_id = 0x01000007;
    std::strcpy(r.block_a, "wpn_part");
    r.params[7] = -1.5f;
    r.param8 = 0x100;
    r.group = 93;
    r.stars = -2;
    r.stat_kinds[4] = 58;
    r.stat_marks[3] = -1;
    r.desc_id = 0x02000011;
    // To survive the round trip, this byte must be carried in raw, since no named field would
    // write it back.
    r.raw[70] = 0xAB;  // a byte no field covers
    std::vector<ArmsRecord> recs(ARMS_COUNT, arms_record_blank()), alts(ARMS_ALT_COUNT, arms_record_blank());
    recs[1010] = r;
    alts[13] = r;
    const std::vector<uint8_t> names = strtbl_write_block({"a", "b"});
    const std::vector<uint8_t> file = arms_table_write(recs, alts, names);

    ArmsTableImage img;
    std::string err;
    ASSERT_TRUE(arms_table_parse(file.data(), file.size(), img, err)) << err;
    // The same record sits in both tables, so each table's offset and stride are checked at a
    // nonzero index.
    for (const ArmsRecord* got : {&img.records[1010], &img.alts[13]}) {
        uint8_t a[ARMS_RECORD_SIZE], b[ARMS_RECORD_SIZE];
        arms_record_encode(r, a);
        arms_record_encode(*got, b);
        // Comparing encoded bytes covers the whole record, but a field the encoder left out would
        // be missing on both sides and still compare equal. The direct field checks below close
        // that gap.
        EXPECT_EQ(0, std::memcmp(a, b, ARMS_RECORD_SIZE));
        EXPECT_STREQ(got->block_a, "wpn_part");
        EXPECT_EQ(got->raw[70], 0xAB);
        EXPECT_EQ(got->stars, -2);
        EXPECT_EQ(got->attr_weight[3], 65535);
    }
    EXPECT_EQ(img.names_end - img.names_begin, names.size());
}

TEST_F(ArmsTable, BlockNameWithoutTerminatorStaysBounded) {
    uint8_t raw[ARMS_RECORD_SIZE];
    // With every byte an 'x' there is no zero to stop at, so the decoder has to end the name
    // itself after 40 characters; otherwise strlen would run past the field.
    std::memset(raw, 'x', sizeof raw);
    ArmsRecord r;
    arms_record_decode(raw, r);
    EXPECT_EQ(std::strlen(r.block_a), 40u);
}

TEST_F(ArmsTable, DamagedFilesAreRefused) {
    const std::vector<uint8_t> good = arms_table_write({}, {}, {});
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    // Overwrites one little-endian header word of a good file, at byte 0 for the normal table's
    // offset or byte 4 for the alternate table's, then drops cut bytes from the end. The 4 GiB
    // case uses an offset 16 bytes below 2^32, where adding a table's size in 32 bits would wrap
    // round to a small number and pass a bounds check.
    auto with = [&](size_t at, uint32_t v, size_t cut = 0) {
        std::vector<uint8_t> b = good;
        bytes::put_u32le(b.data() + at, v);
        b.resize(b.size() - cut);
        return b;
    };
    const Case cases[] = {
        {"empty", {}},
        {"header cut", {8, 0, 0, 0}},
        {"alternate table cut short", with(0, 8, 1)},
        {"normal table past the end", with(0, 10000)},
        {"alternate table past the end", with(4, uint32_t(good.size()) - 100)},
        {"offset near 4 GiB", with(0, 0xFFFFFFF0u)},
    };
    for (const Case& c : cases) {
        ArmsTableImage img;
        std::string err;
        EXPECT_FALSE(arms_table_parse(c.bytes.data(), c.bytes.size(), img, err)) << c.what;
        EXPECT_FALSE(err.empty()) << c.what;
    }
}

class ArmsLoad : public RomFixture {
    void TearDown() override {
        arms_table_clear();
        RomFixture::TearDown();
    }
};

TEST_F(ArmsLoad, MissingOrDamagedFileLeavesTheTableAsItWas) {
    // At start-up without a file the zero table is in use: id 0 is of group 0, not "none".
    arms_table_load();
    // A load without a file still counts as loaded. Group 0 is what shows it, because with no
    // table at all the answer is -1.
    EXPECT_TRUE(arms_table_loaded());
    EXPECT_EQ(get_arms_group(0), 0);
    // Group 12 marks the table in memory: it must survive both the missing file and the three-byte
    // one, and give way to 44 only when a whole file is read.
    install({{5, weapon(12, 1, 0, 0, 0)}});
    arms_table_load();  // no file
    EXPECT_EQ(get_arms_record(5, false).group, 12);
    write_rom("arms.bin", {1, 2, 3});
    arms_table_load();
    EXPECT_EQ(get_arms_record(5, false).group, 12);
    std::vector<ArmsRecord> recs(ARMS_COUNT, arms_record_blank());
    recs[5] = weapon(44, 1, 0, 0, 0);
    write_rom("arms.bin", arms_table_write(recs, {}, {}));
    arms_table_load();
    EXPECT_EQ(get_arms_record(5, false).group, 44);
}

// The same file, plain or gzip-compressed under its own name: the stream is known by its
// magic bytes, not by a ".gz" ending; a damaged stream leaves the table as it was.
TEST_F(ArmsLoad, GzipCompressedFileIsReadWhateverItsName) {
    std::vector<ArmsRecord> recs(ARMS_COUNT, arms_record_blank());
    recs[5] = weapon(44, 1, 0, 0, 0);
    const std::vector<uint8_t> plain = arms_table_write(recs, {}, {});
    write_rom("arms.bin", plain);
    arms_table_load();
    EXPECT_EQ(get_arms_record(5, false).group, 44) << "plain";
    // The group changes from 44 to 45 so that a compressed file that was refused, leaving the
    // plain table in place, cannot pass for one that was read.
    recs[5] = weapon(45, 1, 0, 0, 0);
    std::vector<uint8_t> second = arms_table_write(recs, {}, {});
    // compressBound allows for the smaller zlib wrapper, so the 64 spare bytes leave room for the
    // gzip header and trailer. The single deflate call below must finish in this buffer to return
    // Z_STREAM_END.
    std::vector<uint8_t> packed2(compressBound(uLong(second.size())) + 64);
    z_stream zs2{};
    // Window bits of 31 are 15 for the largest window plus 16, which makes zlib write a gzip
    // wrapper instead of its own.
    ASSERT_EQ(deflateInit2(&zs2, 9, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY), Z_OK);
    zs2.next_in = second.data();
    zs2.avail_in = uInt(second.size());
    zs2.next_out = packed2.data();
    zs2.avail_out = uInt(packed2.size());
    ASSERT_EQ(deflate(&zs2, Z_FINISH), Z_STREAM_END);
    // Trimming to the bytes written puts the gzip trailer at the very end, where both damaged
    // copies below look for it.
    packed2.resize(zs2.total_out);
    deflateEnd(&zs2);
    write_rom("arms.bin", packed2);
    arms_table_load();
    EXPECT_EQ(get_arms_record(5, false).group, 45) << "gzip under the plain name";
    // Cut short, or its trailer's size lying: refused, the table kept.
    std::vector<uint8_t> cut(packed2.begin(), packed2.begin() + long(packed2.size() / 2));
    // The last 8 bytes are the checksum and the unpacked size. Putting them back after half the
    // stream keeps the stated size believable, so the damage has to be noticed while unpacking.
    cut.insert(cut.end(), packed2.end() - 8, packed2.end());
    write_rom("arms.bin", cut);
    arms_table_load();
    EXPECT_EQ(get_arms_record(5, false).group, 45);
    std::vector<uint8_t> lying = packed2;
    // The size is stored little-endian, so this is its top byte, and the trailer now claims about
    // 2 GB.
    lying[lying.size() - 1] = 0x7F;
    write_rom("arms.bin", lying);
    arms_table_load();
    EXPECT_EQ(get_arms_record(5, false).group, 45);
}

TEST_F(ArmsTable, RecordChoiceClampsIdsAndAlternateIndexes) {
    ArmsRecord r0 = weapon(1, 0, 0, 0, 0);
    ArmsRecord named = weapon(2, 0, 0, 0, 0);
    named.alt_index = 3;
    ArmsRecord none = weapon(3, 0, 0, 0, 0);  // alt_index 14: no alternate
    ArmsRecord alt0 = weapon(100, 0, 0, 0, 0), alt3 = weapon(103, 0, 0, 0, 0);
    install({{0, r0}, {7, named}, {8, none}}, {alt0, arms_record_blank(), arms_record_blank(), alt3});
    struct Case {
        int id;
        bool alt;
        int group;
    };
    // Ids outside 0 to 1010 fall back to record 0, above the range as well as below it. An
    // alternate index of 14 falls back to alternate 0, so id 8 gives group 100, while id 7 names
    // alternate 3 and gives 103. For 1011 with the alternate both steps apply: record 0 first,
    // then its index 14, giving 100.
    const Case cases[] = {{1011, false, 1}, {-1, false, 1}, {5000, false, 1}, {7, false, 2},
                          {7, true, 103},   {8, true, 100}, {1011, true, 100}};
    for (const Case& c : cases) EXPECT_EQ(get_arms_record(c.id, c.alt).group, c.group) << c.id << " " << c.alt;
}

TEST_F(ArmsTable, TuningStoresTruncatedWeightsOfTheRedirectedRecord) {
    install({});
    struct Case {
        int id, param;
        float value;
        bool applied;
        int rec, attr, weight;
    };
    // Parameters 11, 34, 35 and 36 select attributes 0 to 3. Values are cut to whole numbers and
    // held to 0 to 65535, so 7.9 stores 7, -3 stores 0 and 1e9 stores 65535. The table is
    // installed once and the edits pile up: the refused parameter 12 must come before the 1e9 row,
    // while attribute 0 of record 20 is still 0.
    const Case cases[] = {
        {101, 11, 40.f, true, 75, 0, 40},  {259, 36, 9.f, true, 258, 3, 9}, {20, 34, 7.9f, true, 20, 1, 7},
        {20, 35, -3.f, true, 20, 2, 0},    {20, 12, 5.f, false, 20, 0, 0},  {1011, 11, 5.f, false, 0, 0, 0},
        {20, 11, 1e9f, true, 20, 0, 65535},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(arms_apply_tuning(c.id, c.param, c.value), c.applied) << c.id << "/" << c.param;
        EXPECT_EQ(get_arms_record(c.rec, false).attr_weight[c.attr], c.weight) << c.id << "/" << c.param;
    }
    // The first row's edit went to record 75, and the record under id 101 itself stays untouched.
    EXPECT_EQ(get_arms_record(101, false).attr_weight[0], 0);
}

TEST_F(ArmsTable, DamageSplitsOverAttributesWithAttackerBonuses) {
    ArmsRecord plain = weapon(0, 100, 0, 300, 0);
    ArmsRecord class8 = plain;
    class8.arms_class = 8;
    install({{10, plain}, {11, class8}, {12, weapon(0, 0, 0, 0, 0)}});
    // Player 3's assembly has attribute bonuses 0.5 and 1.0 on attributes 0 and 2; player 4
    // has the bonus of 0.5 only.
    TestPlayers players;
    players.records[3].assembly.attr_bonus[0] = players.records[4].assembly.attr_bonus[0] = 0.5f;
    players.records[3].assembly.attr_bonus[2] = 1.f;
    // Kind 2 multiplies attribute 0 by 1.0 and attribute 2 by 0.8.
    EXPECT_EQ(get_arms_attr_sum(10, 2, false), 340);
    EXPECT_EQ(get_arms_attr_sum(10, 99, false), 400);  // outside the table: kind 0
    EXPECT_EQ(get_arms_param_value(10, 3, 2, false), 630);  // 100*1.5 + 300*0.8*2
    EXPECT_EQ(get_arms_param_value(10, 24, 2, false), 340);  // not a player: no bonus
    EXPECT_EQ(get_arms_param_value(11, 3, 2, false), 340);   // class 8 skips bonuses
    // The base value is shared out by weight, 100/400 and 300/400, before kind and bonus factors
    // apply: 15 + 48 = 63. Without bonuses the next line gives 10 + 24 = 34.
    EXPECT_FLOAT_EQ(compute_arms_param(3, 40.f, 2, 10, false, false), 0.25f * 40 * 1.5f + 0.75f * 40 * 0.8f * 2);
    EXPECT_FLOAT_EQ(compute_arms_param(3, 40.f, 2, 11, false, false), 0.25f * 40 + 0.75f * 40 * 0.8f);
    // The last argument brings the bonuses back even for class 8.
    EXPECT_FLOAT_EQ(compute_arms_param(3, 40.f, 2, 11, false, true), 0.25f * 40 * 1.5f + 0.75f * 40 * 0.8f * 2);
    // All weights are zero here, so the shares would be 0/0; the result must be 0, not NaN.
    EXPECT_EQ(compute_arms_param(3, 40.f, 2, 12, false, true), 0.f);
    EXPECT_EQ(get_arms_attr_ratio(12, 0, false), 0.f);
    EXPECT_FLOAT_EQ(get_arms_attr_ratio(10, 2, false), 0.75f);
    EXPECT_EQ(get_arms_attr_mask(10, false), 0x5u);
}

TEST_F(ArmsTable, LevelsRoundsAndAlternates) {
    ArmsRecord rounds = weapon(0, 0, 0, 0, 0);
    rounds.mag_size = 30;
    rounds.spare_mags = 2;
    ArmsRecord charge = weapon(93, 0, 0, 0, 0);
    charge.flags |= ARMS_FLAG_CHARGE;
    charge.params[1] = 3.f;
    charge.params[2] = 2.f;
    charge.params[3] = 2.f;
    charge.params[4] = 0.5f;
    charge.alt_index = 0;
    install({{30, rounds}, {677, charge}, {678, weapon(0, 0, 0, 0, 0)}}, {charge});
    // One loaded magazine plus two spares make 3 * 30 = 90 rounds. The scaled count on the next
    // line, 111.1, loses its fraction.
    EXPECT_EQ(get_arms_total_rounds(30, 1.f), 90);
    EXPECT_EQ(get_arms_total_rounds(30, 1.2345f), 111);
    EXPECT_FALSE(arms_uses_alternate(677, 1));
    EXPECT_TRUE(arms_uses_alternate(677, 2));
    EXPECT_FALSE(arms_uses_alternate(678, 2));  // names no alternate record
    EXPECT_FLOAT_EQ(get_arms_level_scale(677, 1, false), 2.f);
    EXPECT_FLOAT_EQ(get_arms_level_scale(30, 1, false), 1.f);
    EXPECT_FLOAT_EQ(get_arms_level_width(false, 677, 2), 1.f);  // ((2-1)*2/2+1)*0.5
    Vec3 side{};
    EXPECT_TRUE(arms_side_vector(side, Vec3{0, 1, 0}, 2, 677));  // straight up: zero vector, still true
    EXPECT_EQ(side.x, 0.f);
    EXPECT_TRUE(arms_side_vector(side, Vec3{1, 0, 0}, 2, 677));
    EXPECT_FLOAT_EQ(side.z, 1.f);
    // The return value tells whether the weapon has a side vector at all, not whether the vector
    // is nonzero. Weapon 30 lacks the charge setup, so it gets false for the same direction.
    EXPECT_FALSE(arms_side_vector(side, Vec3{1, 0, 0}, 2, 30));
    const int stages[][2] = {{-1, 0}, {0, 0}, {2, 1}, {3, 2}, {4, 0}, {9, 0}};
    for (const auto& s : stages) EXPECT_EQ(arms_level_of_stage(s[0]), s[1]) << s[0];
}

TEST_F(ArmsTable, IdListsPartnersAndInfoTable) {
    ArmsRecord g59 = weapon(59, 0, 0, 0, 0);
    ArmsRecord unused = arms_record_blank();
    // Both 944 and 945 are in group 59 and differ in their partners: 941 is in use, while 942 is
    // blank and so is not offered.
    install({{944, g59}, {941, weapon(1, 0, 0, 0, 0)}, {945, g59}, {942, unused}});
    EXPECT_EQ(get_arms_partner_id(944), 941);
    EXPECT_EQ(get_arms_partner_id(945), ARMS_NONE);  // partner record not in use
    // Ids 925 and 926 are blank in this table, so the follow-up answer does not need a record in
    // use.
    EXPECT_EQ(get_arms_follow_up_id(925), 926);
    EXPECT_EQ(get_arms_follow_up_id(926), ARMS_NONE);
    EXPECT_EQ(get_arms_icon_id(-5), get_arms_icon_id(0));
    // Icon lookup clamps to the nearest end, so 5000 acts as 1010, unlike record lookup, which
    // sends it to record 0.
    EXPECT_EQ(get_arms_icon_id(5000), get_arms_icon_id(1010));
    EXPECT_TRUE(get_arms_info_bit6(923));
    EXPECT_FALSE(get_arms_info_bit6(-1));
    EXPECT_TRUE(get_arms_info_bit9(863));
    EXPECT_EQ(arms_info_flags(407), 0x6u);
    EXPECT_TRUE(arms_in_id_list_d(973));
    EXPECT_FALSE(arms_in_id_list_d(972));
    EXPECT_EQ(get_arms_id_category(887), 3);
    EXPECT_STREQ(get_arms_family_name(944), "サブマシンガン");  // family 0
    EXPECT_EQ(arms_target_kind(3, 6), 6);
    EXPECT_EQ(arms_target_kind(12, 0), 0);
    EXPECT_EQ(arms_target_kind(11, 3), 2);
}

TEST_F(ArmsTable, GroupAnswersNeedALoadedTable) {
    EXPECT_EQ(get_arms_group(3), -1);
    install({{3, weapon(7, 0, 0, 0, 0)}});
    EXPECT_EQ(get_arms_group(3), 7);
}

}  // namespace
