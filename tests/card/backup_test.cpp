// Backup store: record layouts, round trips, one- and two-copy corruption,
// kill between the two writes, saturation, operator record defaults and CRC.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cfloat>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "card/card_imports.h"
#include "support/scoped_imports.h"
#include "base/bytes.h"
#include "base/crc32.h"
#include "card/backup.h"
#include "card/defrag_day.h"
#include "core/syssvc.h"
#include "base/base_imports.h"
#include "kulib/sysdata.h"
#include "card/backup_list.h"
#include "card/bookkeep.h"
#include "card/closing.h"
#include "card/fieldtab.h"
#include "card/gamepoints.h"
#include "card/genparam_backup.h"
#include "card/opsetting.h"
#include "card/pdata.h"
#include "modes/gamemode.h"
#include "core/genparam.h"
#include "core/gameflow.h"
#include "core/launch.h"
#include "card/bookkeep.h"
#include "base/task.h"
#include "kulib/kulib.h"
#include "platform/paths.h"

#include "support/test_pilot.h"
#include "tmp_root.h"

namespace {

// The id is printed as eight upper-case hex digits, so a name such as rec_0000000A.bin takes 16
// characters and fits the 32-byte buffer. Only the folder differs between the two copies of a
// record.
std::string rec_path(const std::string& root, bool eeprom, uint32_t id) {
    char name[32];
    std::snprintf(name, sizeof name, "rec_%08X.bin", unsigned(id));
    return root + "/board/" + (eeprom ? "eeprom/" : "sram/") + name;
}

// A file that can't be opened gives an empty vector, the same as an empty file. The tests use this
// to see whether a copy exists at all.
std::vector<uint8_t> slurp(const std::string& p) {
    std::ifstream f(p, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}
// Replaces the whole file directly, without going through kulib, so whatever header and check
// bytes kulib needs must already be in the data.
void spit(const std::string& p, const std::vector<uint8_t>& d) {
    std::ofstream f(p, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(d.data()), std::streamsize(d.size()));
}

// The fixture gives each test its own store. TmpRoot is a member, so it is built before SetUp and
// destroyed after TearDown, which means the store is shut down while its folder still exists. The
// between-writes hook is global and is cleared on both sides, so that it can't leak into the next
// test.
class Backup : public ::testing::Test {
protected:
    TmpRoot root;
    void SetUp() override {
        ku_test_reset_all();
        backup_test_set_between_writes(nullptr);
    }
    void TearDown() override {
        backup_shutdown();
        backup_test_set_between_writes(nullptr);
        ku_test_reset_all();
    }
    // Imitates a restart inside one process: the store is closed, kulib's state is reset and the
    // records are loaded again from the files. Setup returns the number of records that had to be
    // defaulted after damage, so any value from 0 up is accepted here. A failed ASSERT leaves only
    // this helper, and the calling test runs on.
    void reopen() {
        backup_shutdown();
        ku_test_reset_all();
        ASSERT_GE(backup_setup(1), 0);
    }
    // Same restart, but with no region passed, so setup has to find the region itself.
    void reopen_default_region() {
        backup_shutdown();
        ku_test_reset_all();
        ASSERT_GE(backup_setup(), 0);
    }
};

TEST(BackupLayout, FieldTablesFitTheirImages) {
    EXPECT_TRUE(backup::fields_layout_ok(backup::header_table()));
    EXPECT_TRUE(backup::fields_layout_ok(backup::op_setting_table()));
    EXPECT_TRUE(backup::fields_layout_ok(backup::bookkeep_table()));
    EXPECT_TRUE(backup::fields_layout_ok(backup::others_table()));
    EXPECT_EQ(backup::header_table().image_size, 24u);
    EXPECT_EQ(backup::op_setting_table().image_size, 144u);
    EXPECT_EQ(backup::bookkeep_table().image_size, 1024u);
}

TEST(OpSetting, DefaultsAndCrc) {
    op_setting_init_defaults(nullptr);  // nothing happens
    OperatorSetting rec{};
    op_setting_init_defaults(&rec);
    uint8_t img[OP_SETTING_SIZE];
    op_setting_encode(rec, img);
    // The record's first four bytes hold its own CRC, taken over the remaining 140 of the 144
    // bytes. This CRC is separate from the one in the store's 24-byte header.
    EXPECT_EQ(bytes::get_u32le(img), calc_crc32(140, img + 4));
    EXPECT_EQ(bytes::get_u32le(img + 4), 3000u);
    EXPECT_EQ(img[48], 1);
    EXPECT_EQ(img[49], 1);
    EXPECT_EQ(img[10], 1);
    EXPECT_EQ(img[32], 0x0F);
    // The prices are read back as signed 16-bit values, two bytes apart from record byte 16. Entry
    // 7, for example, is at byte 30.
    const int16_t prices[8] = {260, 640, 990, 1840, 260, 0, 5, 150};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(int16_t(bytes::get_u16le(img + 16 + 2 * i)), prices[i]) << i;
    EXPECT_EQ(bytes::get_u32le(img + 108), 0u);
    // Closing times keep the hour in the high byte: 0x18 is 24, so the default is 24:00.
    for (int d = 0; d < 8; ++d) EXPECT_EQ(bytes::get_u16le(img + 112 + 2 * d), 0x1800) << d;
    EXPECT_EQ(bytes::get_u16le(img + 52), 0x2700);
    EXPECT_EQ(bytes::get_u16le(img + 68), 326);
    EXPECT_EQ(bytes::get_u16le(img + 106), 599);
    EXPECT_EQ(bytes::get_f32le(img + 128), 1.0f);
    EXPECT_EQ(bytes::get_f32le(img + 136), 1.2f);
    EXPECT_TRUE(op_setting_image_valid(img));
    // One flipped bit under the CRC must make the image invalid. The same flip is undone below, so
    // the version check starts from a good image.
    img[77] ^= 1;
    EXPECT_FALSE(op_setting_image_valid(img));
    img[77] ^= 1;
    // The CRC is computed again after the version is changed. Without that step the image would be
    // refused for its CRC, and the version check would not be tested.
    bytes::put_u32le(img + 4, 3001);
    bytes::put_u32le(img, op_setting_calc_crc(img));
    EXPECT_FALSE(op_setting_image_valid(img)) << "another version";
}

TEST(OpSetting, BlockSettersKeepTheCrc) {
    op_setting_init_defaults(&operator_settings());
    uint8_t block[OP_SYSTEM_BLOCK_SIZE];
    op_setting_read_system_block(block);
    // The block starts at record byte 8, so its byte 2 is record byte 10. In the same way
    // block[33] lands on record byte 41, which the image check at the end of this test confirms.
    EXPECT_EQ(block[2], 1);  // record byte 10
    block[33] = 0xFE;        // defragment day
    bytes::put_u32le(block + 36, 2);
    op_setting_write_system_block(block);
    EXPECT_EQ(operator_settings().defrag_day, 0xFE);
    EXPECT_EQ(operator_settings().assign_word, 2u);
    // The first four bytes are the schedule type, little-endian, here 2 for a time per weekday.
    // The entry for weekday 0 starts at byte 6.
    uint8_t sched[OP_CLOSE_SCHEDULE_SIZE] = {2, 0, 0, 0};
    bytes::put_u16le(sched + 6, 0x1630);
    op_setting_set_close_schedule(sched);
    EXPECT_EQ(operator_settings().close_weekday[0], 0x1630);
    uint8_t start[4] = {2, 5, 3, 1};
    op_setting_set_startup(start);
    EXPECT_TRUE(op_setting_flag_on());
    uint8_t img[OP_SETTING_SIZE];
    // No explicit seal comes before this snapshot: the three setters above must each have left the
    // record with a matching CRC.
    op_setting_snapshot(img);
    EXPECT_TRUE(op_setting_image_valid(img));
    EXPECT_EQ(img[41], 0xFE);
    EXPECT_EQ(img[49], 5);
    // The live settings are one object shared by all tests in the process, so a test that changes
    // them puts the defaults back.
    op_setting_init_defaults(&operator_settings());
}

TEST_F(Backup, FreshStoreGetsDefaultsInBothMemories) {
    // Records that never existed are filled with defaults and don't count as broken, so a first
    // start returns 0.
    ASSERT_EQ(backup_setup(2), 0);
    EXPECT_EQ(cabinet_variant, 1);
    for (uint32_t id : {BACKUP_ID_OP_SETTING, BACKUP_ID_BOOKKEEP, BACKUP_ID_OTHERS, BACKUP_ID_GEN_PARAM}) {
        EXPECT_EQ(backup_record_status(id), backup::Status::Fresh) << id;
        EXPECT_FALSE(slurp(rec_path(root.path, true, id)).empty());
        EXPECT_FALSE(slurp(rec_path(root.path, false, id)).empty());
    }
    // kulib's own 24-byte file header, then ours: time, tag, size, version, CRC-32.
    struct Want { uint32_t id; const char* tag; uint32_t size, version; };
    for (const Want& w : {Want{BACKUP_ID_OP_SETTING, "OPST", 144, 7003}, Want{BACKUP_ID_BOOKKEEP, "BKKP", 1024, 7003},
                          Want{BACKUP_ID_OTHERS, "OTH2", 128, 7003}, Want{BACKUP_ID_GEN_PARAM, "GPRM", 14336, 9000}}) {
        std::vector<uint8_t> f = slurp(rec_path(root.path, false, w.id));
        // For the operator record this is 24 + 24 + 144 = 192 bytes. An exact size also shows that
        // nothing is padded or appended.
        ASSERT_EQ(f.size(), 24u + 24u + w.size) << w.tag;
        const uint8_t* h = f.data() + 24;
        EXPECT_GT(int64_t(bytes::get_u64le(h)), 1700000000) << w.tag;
        EXPECT_EQ(0, std::memcmp(h + 8, w.tag, 4));
        EXPECT_EQ(bytes::get_u32le(h + 12), w.size) << w.tag;
        EXPECT_EQ(bytes::get_u32le(h + 16), w.version) << w.tag;
        // The CRC runs in two steps because the field that holds it, at bytes 20 to 23, lies
        // between the covered parts. The first call takes header bytes 0 to 19 and leaves the
        // register open; the second goes on with the payload from byte 24 and finishes it.
        uint32_t reg = crc32_update(0xFFFFFFFFu, 20, h, false);
        EXPECT_EQ(bytes::get_u32le(h + 20), crc32_update(reg, w.size, h + 24, true)) << w.tag;
    }
    // Without a region the board's static data gives it (region 1 by default).
    reopen_default_region();
    EXPECT_EQ(cabinet_variant, 0);
    EXPECT_EQ(cabinet_variant_from_region(1), 0);
    EXPECT_EQ(cabinet_variant_from_region(2), 1);
    EXPECT_EQ(cabinet_variant_from_region(8), 2);
    EXPECT_EQ(cabinet_variant_from_region(5), 3);
}

TEST_F(Backup, InitSetsTheCabinetIdAndTheCoreSeams) {
    ASSERT_EQ(backup_setup(1), 0);
    // The satellite id counts from 1 and the cabinet id from 0, so 4 here must come out as cabinet
    // 3 below. Because the field is written directly and not through a setter, the record is
    // sealed before the commit.
    operator_settings().satellite_id = 4;
    op_setting_seal(&operator_settings());
    ASSERT_EQ(backup_commit(), 0);
    backup_shutdown();
    ku_test_reset_all();
    int32_t saved = launch_block.cabinet_id;
    // A negative id means that none was given at launch, and only then does init take it from the
    // operator settings.
    launch_block.cabinet_id = -1;
    EXPECT_EQ(card_backup_init(), 0);
    EXPECT_EQ(launch_block.cabinet_id, 3);
    EXPECT_EQ(game_points_current(), 1);
    uint32_t before = backup::bookkeep().disconnects;
    bookkeeping_count_disconnect();
    EXPECT_EQ(backup::bookkeep().disconnects, before + 1);
    launch_block.cabinet_id = 5;  // "-id=5" wins over the settings
    EXPECT_EQ(card_backup_init(), 0);
    EXPECT_EQ(launch_block.cabinet_id, 5);
    // The launch block is global like the settings, so the saved id goes back before the test
    // ends.
    launch_block.cabinet_id = saved;
    op_setting_init_defaults(&operator_settings());
    backup_clear_sram();
    backup_commit();
}

TEST_F(Backup, NewGeneralParametersAreKept) {
    ASSERT_EQ(backup_setup(1), 0);
    std::vector<uint8_t> block(GEN_PARAM_SIZE);
    gen_param_build_defaults(block.data());
    block[0x200] = 0x77;
    // A null block is refused with false, and the live parameters stay usable for the real store
    // call that follows.
    EXPECT_FALSE(gen_param_backup_store(nullptr));
    EXPECT_TRUE(gen_param_backup_store(block.data()));
    EXPECT_EQ(gen_param_live()[0x200], 0x77);
    EXPECT_EQ(backup_commit(), 0);
    // Spoils the live byte after the commit, so that 0x77 can come back only from the stored
    // record.
    gen_param_live()[0x200] = 0;
    reopen();
    EXPECT_EQ(gen_param_live()[0x200], 0x77);
    backup_clear_sram();
    reopen();
    EXPECT_NE(gen_param_live()[0x200], 0x77) << "cleared back to the built-in block";
}

TEST_F(Backup, SaveAllWritesCountersAndCommitSkipsUnchanged) {
    ASSERT_EQ(backup_setup(1), 0);
    const std::string bk = rec_path(root.path, true, BACKUP_ID_BOOKKEEP);
    const std::string op = rec_path(root.path, true, BACKUP_ID_OP_SETTING);
    std::vector<uint8_t> bk0 = slurp(bk), op0 = slurp(op);
    // Commit compares before it writes. The files are compared whole, header and time stamp
    // included, so even a rewrite with the same payload but a new stamp would show.
    EXPECT_EQ(backup_commit(), 0);
    EXPECT_EQ(slurp(bk), bk0) << "nothing changed: nothing written";
    // Unlike commit, this writes the bookkeeping even when no counter has changed. The operator
    // record is left alone, as the check on its file shows.
    EXPECT_EQ(backup_save_all(), 0);
    EXPECT_NE(slurp(bk), bk0) << "saved anew with a later stamp";
    EXPECT_EQ(slurp(op), op0);
    EXPECT_TRUE(op_setting_set_defrag_day(0xFE));  // a setter that commits
    EXPECT_NE(slurp(op), op0);
    uint8_t sched[OP_CLOSE_SCHEDULE_SIZE] = {1};
    // The result tells whether the settings changed: the first call turns the schedule type from 0
    // to 1 and returns true, the second finds the same block and returns false.
    EXPECT_TRUE(venue_shared_settings_apply(sched));
    EXPECT_FALSE(venue_shared_settings_apply(sched));
    reopen();
    EXPECT_EQ(operator_settings().defrag_day, 0xFE);
    EXPECT_EQ(operator_settings().schedule_type, 1u);
    op_setting_init_defaults(&operator_settings());
    backup_commit();
}

// A run started with its reader switched off reads the reader flag clear, and a setter's
// commit in that run stores the flags as they were: the next run has its reader again.
TEST_F(Backup, AFlagClearedForTheRunIsNeverStored) {
    ASSERT_EQ(backup_setup(1), 0);
    const uint32_t stored = operator_settings().flags;
    ASSERT_TRUE(stored & 0x1u) << "the default cabinet has a reader";
    // Masks the bit only for readers that go through op_setting_flags(). The record keeps its
    // flags, and the setter's commit below writes the record, not the masked view.
    op_setting_clear_flags_for_run(0x1u);
    EXPECT_EQ(op_setting_flags(), stored & ~0x1u);
    EXPECT_TRUE(op_setting_set_defrag_day(0xFD));  // commits the record
    reopen();
    // Lifts the mask, as in a run started with its reader on, so the next check sees the flags
    // exactly as the record holds them.
    op_setting_clear_flags_for_run(0);
    EXPECT_EQ(op_setting_flags(), stored);
    EXPECT_EQ(operator_settings().defrag_day, 0xFD);
    op_setting_init_defaults(&operator_settings());
    backup_commit();
}

TEST_F(Backup, EveryRecordRoundTrips) {
    ASSERT_EQ(backup_setup(1), 0);
    operator_settings().satellite_id = 7;
    operator_settings().pointer_speed_y = 0.5f;
    op_setting_seal(&operator_settings());
    backup::bookkeep().plays = 42;
    backup::bookkeep().forfeited_gp = 12.5f;
    backup::bookkeep().continues[4] = 9;
    backup::bookkeep().disconnects = 3;
    backup::others().play_ticks = 777;
    backup::others().title_data_versions[2] = 0xABCD;
    gen_param_live()[0x100] = 0x5A;
    uint8_t op[OP_SETTING_SIZE], bk[BOOKKEEP_SIZE], ot[OTHERS_SIZE];
    // The encoded images are taken before the commit and compared byte for byte after the reload.
    // That covers all the fields in the tables, not just the few set above.
    op_setting_snapshot(op);
    bookkeeping_copy(bk);
    backup::others_encode(backup::others(), ot);
    EXPECT_EQ(backup_commit(), 0);

    // Scramble the live copies, then load them back.
    op_setting_init_defaults(&operator_settings());
    // Without wiping the live copies, a load that did nothing would still pass the comparisons.
    backup::bookkeep() = {};
    backup::others() = {};
    gen_param_live()[0x100] = 0;
    reopen();
    uint8_t op2[OP_SETTING_SIZE], bk2[BOOKKEEP_SIZE], ot2[OTHERS_SIZE];
    op_setting_snapshot(op2);
    bookkeeping_copy(bk2);
    backup::others_encode(backup::others(), ot2);
    EXPECT_EQ(0, std::memcmp(op, op2, sizeof op));
    EXPECT_EQ(0, std::memcmp(bk, bk2, sizeof bk));
    EXPECT_EQ(0, std::memcmp(ot, ot2, sizeof ot));
    EXPECT_EQ(gen_param_live()[0x100], 0x5A);
    // Fixed offsets pin the stored layout. A round trip alone would also pass if encoder and
    // decoder had moved a field in the same way, and records already stored would then be misread.
    EXPECT_EQ(bytes::get_u32le(bk2 + 184), 42u);
    EXPECT_EQ(bytes::get_f32le(bk2 + 180), 12.5f);
    EXPECT_EQ(bytes::get_u32le(bk2 + 264), 9u);
    EXPECT_EQ(bytes::get_u32le(bk2 + 696), 3u);
    for (uint32_t id : {BACKUP_ID_OP_SETTING, BACKUP_ID_BOOKKEEP, BACKUP_ID_OTHERS, BACKUP_ID_GEN_PARAM})
        EXPECT_EQ(backup_record_status(id), backup::Status::Ok) << id;

    // Restore the built-in parameters for the other tests.
    backup_clear_sram();
    // Clearing the SRAM records leaves the operator settings as they are, so these need their own
    // reset.
    op_setting_init_defaults(&operator_settings());
}

// How one copy is left before the store is opened again.
enum class Copy { Good, Stale, FileBroken, CrcBroken, InnerBroken, Missing };

// Leaves one copy of a record in the state named by how. CrcBroken and InnerBroken write through
// kulib, so kulib must be initialised first; the other kinds touch only the file. The stale bytes
// are used for Copy::Stale alone, and other callers may pass an empty vector.
void damage(const std::string& path, Copy how, const std::vector<uint8_t>& stale) {
    std::vector<uint8_t> d = slurp(path);
    switch (how) {
    case Copy::Good: break;
    case Copy::Stale: spit(path, stale); break;
    // The middle byte lies in the payload area: in a 192-byte operator file it is byte 96. Since
    // kulib's header is not updated, its own check no longer matches.
    case Copy::FileBroken: d[d.size() / 2] ^= 0x40; spit(path, d); break;  // kulib's own check fails
    case Copy::CrcBroken: {
        // A well-formed kulib record whose payload fails our CRC.
        std::vector<uint8_t> payload(d.begin() + 24, d.end());
        // Byte 30 is past our 24-byte header, so it is byte 6 of the record itself. Writing
        // through kulib gives the file a matching kulib header, and only our CRC can notice the
        // change.
        payload[30] ^= 0x01;
        // The record id is read back from kulib's file header at byte 8, so the function needs
        // only the path. The folder in that path tells which memory to write.
        uint32_t id = bytes::get_u32le(d.data() + 8);
        bool eeprom = path.find("/eeprom/") != std::string::npos;
        if (eeprom) ku_eeprom_write(id, payload.data(), payload.size());
        else ku_sram_write(id, payload.data(), payload.size());
        break;
    }
    case Copy::InnerBroken: {
        // Header and outer CRC good, the operator record's own CRC wrong.
        std::vector<uint8_t> payload(d.begin() + 24, d.end());
        // The operator record begins with its own CRC, so this spoils that field. The outer CRC is
        // then computed again over the changed payload, which leaves the inner check as the only
        // one that can fail. This kind makes sense only for a record with a CRC of its own.
        payload[24 + 0] ^= 0xFF;
        uint32_t reg = crc32_update(0xFFFFFFFFu, 20, payload.data(), false);
        bytes::put_u32le(payload.data() + 20, crc32_update(reg, int64_t(payload.size() - 24), payload.data() + 24, true));
        uint32_t id = bytes::get_u32le(d.data() + 8);
        if (path.find("/eeprom/") != std::string::npos) ku_eeprom_write(id, payload.data(), payload.size());
        else ku_sram_write(id, payload.data(), payload.size());
        break;
    }
    case Copy::Missing: std::filesystem::remove(path); break;
    }
}

TEST_F(Backup, CorruptionTable) {
    struct Case {
        const char* name;
        Copy eeprom, sram;
        // Ok means both copies were valid, even if one was older. Recovered means just one was
        // usable, Defaulted that something was there but nothing usable, and Fresh that neither
        // copy existed.
        backup::Status status;
        int expect;  // satellite id loaded: 9 the last saved, 4 the stale one, 1 the default
    };
    const Case cases[] = {
        {"both good", Copy::Good, Copy::Good, backup::Status::Ok, 9},
        {"EEPROM file broken", Copy::FileBroken, Copy::Good, backup::Status::Recovered, 9},
        {"SRAM file broken", Copy::Good, Copy::FileBroken, backup::Status::Recovered, 9},
        {"EEPROM CRC broken", Copy::CrcBroken, Copy::Good, backup::Status::Recovered, 9},
        {"SRAM CRC broken", Copy::Good, Copy::CrcBroken, backup::Status::Recovered, 9},
        {"EEPROM record CRC broken", Copy::InnerBroken, Copy::Good, backup::Status::Recovered, 9},
        {"SRAM record CRC broken", Copy::Good, Copy::InnerBroken, backup::Status::Recovered, 9},
        {"EEPROM missing", Copy::Missing, Copy::Good, backup::Status::Recovered, 9},
        {"SRAM missing", Copy::Good, Copy::Missing, backup::Status::Recovered, 9},
        {"SRAM stale", Copy::Good, Copy::Stale, backup::Status::Ok, 9},
        {"EEPROM stale", Copy::Stale, Copy::Good, backup::Status::Ok, 9},
        {"both broken", Copy::FileBroken, Copy::CrcBroken, backup::Status::Defaulted, 1},
        {"both record CRCs broken", Copy::InnerBroken, Copy::InnerBroken, backup::Status::Defaulted, 1},
        {"broken and missing", Copy::Missing, Copy::FileBroken, backup::Status::Defaulted, 1},
        {"both missing", Copy::Missing, Copy::Missing, backup::Status::Fresh, 1},
        {"both stale", Copy::Stale, Copy::Stale, backup::Status::Ok, 4},
    };
    const std::string e = rec_path(root.path, true, BACKUP_ID_OP_SETTING);
    const std::string s = rec_path(root.path, false, BACKUP_ID_OP_SETTING);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty store. Otherwise the files left by the case before could
        // supply a good copy and hide a failure.
        std::filesystem::remove_all(root.path + "/board");
        reopen();
        operator_settings().satellite_id = 4;
        op_setting_seal(&operator_settings());
        ASSERT_EQ(backup_commit(), 0);
        // These are complete, valid files holding id 4. Put back later, they pass every check, and
        // only their age tells them from the copies with id 9.
        std::vector<uint8_t> stale_e = slurp(e), stale_s = slurp(s);
        operator_settings().satellite_id = 9;
        op_setting_seal(&operator_settings());
        ASSERT_EQ(backup_commit(), 0);
        backup_shutdown();
        ku_test_reset_all();
        // Only kulib is started here, not the store, because damage() may write through kulib. The
        // second reset below then lets backup_setup begin with kulib closed, as after a real
        // start.
        ASSERT_EQ(kuEepromInit(), KU_OK);
        ASSERT_EQ(kuSramInit(), KU_OK);
        damage(e, c.eeprom, stale_e);
        damage(s, c.sram, stale_s);
        ku_test_reset_all();
        op_setting_init_defaults(&operator_settings());
        // No case expects 0, so a setup that leaves the live record untouched fails in every row.
        operator_settings().satellite_id = 0;
        int broken = backup_setup(1);
        EXPECT_EQ(backup_record_status(BACKUP_ID_OP_SETTING), c.status);
        // Setup counts only records that existed and were lost. Recovered and fresh ones add
        // nothing, and the other three records are intact in every case.
        EXPECT_EQ(broken, c.status == backup::Status::Defaulted ? 1 : 0);
        EXPECT_EQ(operator_settings().satellite_id, c.expect);
        // Afterwards both memories hold the same good image.
        std::vector<uint8_t> a = slurp(e), b = slurp(s);
        ASSERT_EQ(a.size(), 24u + 24u + 144u);
        // The comparison starts after kulib's own 24 bytes, since only our header and payload have
        // to agree between the two memories. A missing, stale or damaged copy must therefore have
        // been rewritten from the chosen one during setup.
        EXPECT_TRUE(std::equal(a.begin() + 24, a.end(), b.begin() + 24));
        EXPECT_TRUE(backup::image_valid(backup::op_setting_record(), a.data() + 24, a.size() - 24));
    }
    op_setting_init_defaults(&operator_settings());
}

TEST_F(Backup, UnreadableCopyIsNeverOverwrittenWithDefaults) {
    ASSERT_EQ(backup_setup(1), 0);
    backup::bookkeep().plays = 55;
    ASSERT_EQ(backup_commit(), 0);
    backup_shutdown();
    ku_test_reset_all();
    const std::string e = rec_path(root.path, true, BACKUP_ID_BOOKKEEP);
    const std::string s = rec_path(root.path, false, BACKUP_ID_BOOKKEEP);
    damage(e, Copy::FileBroken, {});
    // The SRAM cannot be opened at all (a file stands in place of its folder).
    const std::string dir = root.path + "/board/sram";
    // The good SRAM copy with 55 plays is kept under another name, while opening anything below
    // the old folder name now fails. That is a read error, which must be told apart from a missing
    // record.
    std::filesystem::rename(dir, dir + ".away");
    spit(dir, {1});
    backup::bookkeep().plays = 0;
    // Still 0: an unreadable record is not counted as defaulted. The other records load from their
    // EEPROM copies.
    ASSERT_EQ(backup_setup(1), 0);
    EXPECT_EQ(backup_record_status(BACKUP_ID_BOOKKEEP), backup::Status::Unreadable);
    EXPECT_EQ(backup::bookkeep().plays, 0u);
    // A changed counter gives both save paths a reason to write. If either wrote this 1 to the
    // EEPROM, it would be a valid and newer copy, and the last reopen would load 1 instead of 55.
    // The results are not checked, because only the files matter here.
    backup::bookkeep().plays = 1;
    backup_commit();
    backup_save_all();
    // The read failure goes away: the old counters are still there.
    std::filesystem::remove(dir);
    std::filesystem::rename(dir + ".away", dir);
    reopen();
    EXPECT_EQ(backup_record_status(BACKUP_ID_BOOKKEEP), backup::Status::Recovered);
    EXPECT_EQ(backup::bookkeep().plays, 55u);
    backup_clear_sram();
}

// SIGKILL can't be caught, so no destructor, flush or exit handler runs, much as in a power cut.
// The _exit after it keeps the noreturn promise for the compiler.
[[noreturn]] void die_between(uint32_t) { raise(SIGKILL); _exit(99); }

TEST_F(Backup, KillBetweenTheTwoWritesLosesNothing) {
    ASSERT_EQ(backup_setup(1), 0);
    backup::bookkeep().plays = 10;
    ASSERT_EQ(backup_commit(), 0);
    // The rounds store 11, 12 and 13. Each one starts from the pair mended by the round before, so
    // the repaired copies are themselves put to the test.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        uint32_t want = 11 + uint32_t(round);
        // The child works on its own copy of memory, so the parent's live counter never sees the
        // new value. After the reopen it can only have come from the one file the child finished
        // writing.
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            backup::bookkeep().plays = want;
            backup_test_set_between_writes(die_between);
            backup_commit();
            _exit(98);  // not reached: the write hook kills us
        }
        int st = 0;
        ASSERT_EQ(waitpid(pid, &st, 0), pid);
        // A normal exit, such as code 98 when the hook was never called, fails here.
        ASSERT_TRUE(WIFSIGNALED(st));
        ASSERT_EQ(WTERMSIG(st), SIGKILL);
        reopen();
        EXPECT_EQ(backup::bookkeep().plays, want);
        // Ok and not Recovered: the copy the child never reached is old but valid.
        EXPECT_EQ(backup_record_status(BACKUP_ID_BOOKKEEP), backup::Status::Ok);
        std::vector<uint8_t> a = slurp(rec_path(root.path, true, BACKUP_ID_BOOKKEEP));
        std::vector<uint8_t> b = slurp(rec_path(root.path, false, BACKUP_ID_BOOKKEEP));
        EXPECT_TRUE(std::equal(a.begin() + 24, a.end(), b.begin() + 24)) << "the stale copy was mended";
    }
    backup_clear_sram();
}

TEST_F(Backup, ClearSramZeroesCountersAndKeepsSettings) {
    ASSERT_EQ(backup_setup(1), 0);
    backup::bookkeep().plays = 5;
    backup::others().play_ticks = 6;
    operator_settings().satellite_id = 3;
    op_setting_seal(&operator_settings());
    ASSERT_EQ(backup_commit(), 0);
    // No commit follows. The reopen loads from the files, so the zeros must have been stored by
    // this call itself.
    backup_clear_sram();
    reopen();
    EXPECT_EQ(backup::bookkeep().plays, 0u);
    EXPECT_EQ(backup::others().play_ticks, 0u);
    EXPECT_EQ(operator_settings().satellite_id, 3);
    op_setting_init_defaults(&operator_settings());
}

TEST(Bookkeeping, CountersSaturate) {
    EXPECT_EQ(sat_add_u32(0xFFFFFFFEu, 5), 0xFFFFFFFFu);
    // The largest possible amount on a full counter: a plain 32-bit sum would wrap to 0xFFFFFFFE.
    EXPECT_EQ(sat_add_u32(0xFFFFFFFFu, 0xFFFFFFFFull), 0xFFFFFFFFu);
    // A reference to the live record, so the counting functions below change the same fields that
    // the test reads.
    backup::BackupSramBookkeep& r = backup::bookkeep();
    r = {};
    r.play_ticks[0] = 0xFFFFFFFFu;
    r.play_ticks[1] = 0xFFFFFFFEu;
    r.credit_ticks = 0xFFFFFFFFu;
    // Bits 0x100, 0x200 and 0x400 select play_ticks 0, 1 and 2, and 0x700 sets all three. After
    // two calls the first stays full, the second goes from 0xFFFFFFFE to full and stops, and the
    // third goes from 0 to 2.
    bookkeeping_add_play_time(0x700);
    bookkeeping_add_play_time(0x700);
    EXPECT_EQ(r.play_ticks[0], 0xFFFFFFFFu);
    EXPECT_EQ(r.play_ticks[1], 0xFFFFFFFFu);
    EXPECT_EQ(r.play_ticks[2], 2u);
    EXPECT_EQ(r.credit_ticks, 0xFFFFFFFFu);
    bookkeeping_add_play_time(0x0FF);  // no selecting bit: only the credit's own time
    EXPECT_EQ(r.play_ticks[2], 2u);

    r.plays = r.card_plays = r.disconnects = r.gp_paint = r.paint_changes = 0xFFFFFFFFu;
    r.starts[4] = r.continues[0] = 0xFFFFFFFFu;
    bookkeeping_count_play(true);
    bookkeeping_count_disconnect();
    bookkeeping_count_start(4);
    // starts has entries 0 to 4. Index 5 and the -1 below must be dropped before they touch memory
    // outside the arrays.
    bookkeeping_count_start(5);     // out of range: ignored
    bookkeeping_count_continue(-1);
    bookkeeping_count_continue(0);
    bookkeep_paint_fee(100);
    EXPECT_EQ(r.plays, 0xFFFFFFFFu);
    EXPECT_EQ(r.card_plays, 0xFFFFFFFFu);
    EXPECT_EQ(r.disconnects, 0xFFFFFFFFu);
    EXPECT_EQ(r.starts[4], 0xFFFFFFFFu);
    EXPECT_EQ(r.continues[0], 0xFFFFFFFFu);
    EXPECT_EQ(r.gp_paint, 0xFFFFFFFFu);

    r.entry_seconds = 0xFFFFFFF0u;
    // 100000 ms is 100 s, but the counter has room for only 15 more, so it stops at the top. The
    // time passed in is still used up and set to 0, and the entry is counted.
    uint32_t ms = 100000;
    bk_add_entry_time(&ms);
    EXPECT_EQ(r.entry_seconds, 0xFFFFFFFFu);
    EXPECT_EQ(ms, 0u);
    EXPECT_EQ(r.entry_count, 1u);

    // Adding FLT_MAX to itself would give infinity, so the sum is held at FLT_MAX. A NaN must be
    // turned away before the addition, because every later sum would be NaN as well.
    r.forfeited_gp = FLT_MAX;
    bookkeeping_add_forfeited_gp(FLT_MAX);
    EXPECT_EQ(r.forfeited_gp, FLT_MAX);
    bookkeeping_add_forfeited_gp(-5.0f);
    bookkeeping_add_forfeited_gp(std::nanf(""));
    EXPECT_EQ(r.forfeited_gp, FLT_MAX);

    // The time added is the distance from the last mark: 0x1000 ticks, against room for only 255.
    // The mark moves to the new tick even though the total is capped, so the same span isn't added
    // again.
    backup::others().play_ticks = 0xFFFFFF00u;
    playtime_bookkeeping.last_commit_tick = 100;
    playtime_bookkeeping_add(100 + 0x1000);
    EXPECT_EQ(backup::others().play_ticks, 0xFFFFFFFFu);
    EXPECT_TRUE(playtime_bookkeeping.dirty);
    EXPECT_EQ(playtime_bookkeeping.last_commit_tick, 100u + 0x1000u);
    r = {};
    backup::others() = {};
}

// The bookkeeping counts the frames of the launch block's 60 Hz count.
TEST_F(Backup, CreditBookkeepingOfOneCredit) {
    ASSERT_EQ(backup_setup(1), 0);
    const uint32_t saved_ticks = launch_block.tick_count;
    uint32_t& ticks = launch_block.tick_count;
    ticks = 1000;
    bookkeeping_add_attract_time();  // first call only sets the mark
    bookkeeping_start_credit();
    // All 150 frames count in play_ticks[0] and the first 30 also in play_ticks[2]. At 60 frames a
    // second 150 frames are 2.5 s, stored as 2 whole seconds; the average over one closed credit
    // is then 2.0.
    for (int i = 0; i < 150; ++i) bookkeeping_add_play_time(0x100 | (i < 30 ? 0x400 : 0));
    // The play calls don't move the tick count, so it is advanced by hand: 240 ticks / 60 = 4 s of
    // attract time.
    ticks += 150 + 90;         // 4 s since the mark
    bookkeeping_end_credit();
    EXPECT_EQ(backup::bookkeep().total_play_seconds, 2u);
    EXPECT_EQ(backup::bookkeep().credits_closed, 1u);
    EXPECT_FLOAT_EQ(backup::bookkeep().average_play_seconds, 2.0f);
    EXPECT_EQ(backup::bookkeep().play_ticks[0], 150u);
    EXPECT_EQ(backup::bookkeep().play_ticks[2], 30u);
    EXPECT_EQ(backup::bookkeep().attract_seconds, 4u);
    // The credit's end committed the record.
    backup::bookkeep() = {};
    reopen();
    EXPECT_EQ(backup::bookkeep().total_play_seconds, 2u);
    EXPECT_EQ(backup::bookkeep().play_ticks[0], 150u);
    launch_block.tick_count = saved_ticks;
    backup_clear_sram();
}


TEST(GamePoints, CabinetIdAndRunOut) {
    OperatorSetting& op = operator_settings();
    op_setting_init_defaults(&op);
    op.satellite_id = 3;
    // -1 asks for the id to be worked out from the settings: satellite 3 becomes cabinet 2. A
    // title server is cabinet 0 whatever its satellite id, and an id of 0 or more, like the 7
    // below, is taken as given.
    EXPECT_EQ(game_points_reset(-1), 2);
    op.startup_mode = STARTUP_TITLE_SERVER;
    EXPECT_EQ(game_points_reset(-1), 0);
    EXPECT_EQ(game_points_reset(7), 7);
    EXPECT_EQ(game_point_state().cabinet_id, 7);
    EXPECT_GT(game_point_state().start_time, 0);
    op_setting_init_defaults(&op);
    EXPECT_EQ(game_points_reset(-1), 0);  // defaults: server, cabinet 1

    EXPECT_EQ(game_points_current(), 1);  // no card's player
    game_points_update();
    EXPECT_FALSE(game_point_state().state & GP_STATE_RAN_OUT);
    {
        TestPilot pilot;
        // The balance is cut to whole points, so 12.75 reads as 12. The pilot exists only in this
        // block; without one the answer is 1, before and after it.
        pilot.pd.game_points = 12.75f;
        EXPECT_EQ(game_points_current(), 12);
        game_points_update();
        EXPECT_FALSE(game_point_state().state & GP_STATE_RAN_OUT);
        pilot.pd.game_points = 0.0f;
        game_points_update();
        EXPECT_FALSE(game_point_state().state & GP_STATE_RAN_OUT) << "no points, but the continue notice has not run out";
        // Running out takes both conditions: no points left and this bit set. The balance of 0
        // alone did not set the state just above.
        pilot.pd.per_play |= pdplay::CONTINUE_TIMED_OUT;
        game_points_update();
        EXPECT_TRUE(game_point_state().state & GP_STATE_RAN_OUT);
        pilot.pd.game_points = -3.0f;  // the update settles a negative balance at 0
        game_points_update();
        EXPECT_EQ(pilot.pd.game_points, 0.0f);
        EXPECT_TRUE(game_point_state().state & GP_STATE_RAN_OUT);
        pilot.pd.per_play = 0;
        // A float this large doesn't fit an int, and converting it directly is undefined in C++,
        // so the result has to be capped at the largest 32-bit value.
        pilot.pd.game_points = 1e30f;
        EXPECT_EQ(game_points_current(), 2147483647);
    }
    EXPECT_EQ(game_points_current(), 1);

    // The task list must exist before the task is opened. The task works on the shared game point
    // state itself, not on a copy, and TASK_RUN_PAUSED keeps it running during a pause.
    task_system_init();
    game_points_task_open();
    TaskInfo* t = find_task(GAME_POINTS_TASK_ID);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->work, &game_point_state());
    EXPECT_EQ(t->priority, 5);
    EXPECT_TRUE(t->flags & TASK_RUN_PAUSED);
    close_all_tasks();
}

TEST(OpSetting, PriceSetFollowsTheBonusSetting) {
    OperatorSetting& op = operator_settings();
    op_setting_init_defaults(&op);
    // Eight signed 16-bit prices, so the last one is at byte 14. A bonus of 9 is outside the known
    // settings and gives the same prices as 0; the row for 2 matches the default prices checked in
    // DefaultsAndCrc.
    uint8_t out[16];
    const struct { uint8_t bonus; int16_t first_three[3]; int16_t last; } cases[] = {
        {0, {260, 520, 780}, 0}, {1, {260, 580, 870}, 100}, {2, {260, 640, 990}, 150}, {9, {260, 520, 780}, 0}};
    for (const auto& c : cases) {
        op.gp_bonus = c.bonus;
        op_setting_get_price_set(out);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(int16_t(bytes::get_u16le(out + 2 * i)), c.first_three[i]) << int(c.bonus);
        EXPECT_EQ(int16_t(bytes::get_u16le(out + 14)), c.last) << int(c.bonus);
    }
    op_setting_init_defaults(&op);
}

TEST(Closing, SecondsToClose) {
    OperatorSetting& op = operator_settings();
    op_setting_init_defaults(&op);
    // 2026-12-17 (a Thursday) 23:00 local = 14:00 UTC.
    const int64_t thu_2300 = 1797516000;
    // The default schedule type is 0, no schedule, and the remaining time is then -1. This differs
    // from 0, which means closed now.
    EXPECT_FALSE(closing_schedule_active_at(thu_2300));
    EXPECT_EQ(closing_seconds_to_close_at(thu_2300), -1);
    op.schedule_type = 1;  // every day, 24:00
    EXPECT_TRUE(closing_schedule_active_at(thu_2300));
    EXPECT_EQ(closing_seconds_to_close_at(thu_2300), 3600);
    // 01:00 the next morning still belongs to Thursday's venue day: closed.
    EXPECT_EQ(closing_seconds_to_close_at(thu_2300 + 7200), 0);
    // 08:00 Friday: a new day, 16 hours to go.
    EXPECT_EQ(closing_seconds_to_close_at(thu_2300 + 9 * 3600), 16 * 3600);
    op.schedule_type = 2;
    // Weekdays count from Sunday as 0, so 4 is Thursday. Hours may run past 24: 0x1A is 26, which
    // is 02:00 on Friday and three hours after 23:00.
    op.close_weekday[4] = 0x1A00;  // Thursday 26:00
    op.close_weekday[5] = 0xFFFF;  // Friday: no closing
    EXPECT_EQ(closing_seconds_to_close_at(thu_2300), 3 * 3600);
    EXPECT_FALSE(closing_schedule_active_at(thu_2300 + 9 * 3600));
    op_setting_init_defaults(&op);
}

int fake_override() { return 1234; }

TEST(Closing, DisplayUsesTheOverrideWhileSet) {
    op_setting_init_defaults(&operator_settings());
    ScopedImports<CardImports> imports(card_imports());
    // 1234 can come only from the fake, so it shows which path gave the time. ScopedImports puts
    // the real import back at the end of the test.
    imports->closing_override_remaining = fake_override;
    int64_t saved = launch_block.closing_override;
    launch_block.closing_override = -1;
    EXPECT_EQ(closing_time_display(), -1);  // no schedule, no override
    // Any real time here switches the display to the override, while -1 leaves it to the schedule,
    // which is off in the defaults.
    launch_block.closing_override = 1797520000;
    EXPECT_EQ(closing_time_display(), 1234);
    launch_block.closing_override = saved;
}

}  // namespace

// The storage-defragment tool's day: 0xFE always, 0xFF never, today's day skips, another day
// runs and stores today, committed to the backup. The tool itself is never run: the result is
// always "SKIP".
TEST_F(Backup, DefragDayRuleStoresTodayAndTheToolIsNeverRun) {
    ASSERT_EQ(backup_setup(1), 0);
    ScopedImports<BaseImports> base{base_imports()};
    // A fixed clock makes the expected day independent of when the test runs. tm_year counts from
    // 1900 and tm_mon from 0, so this is noon on 17 December 2026, and the 17 is the day the rows
    // rely on.
    base->network_clock = [](struct tm* out) {
        *out = tm{};
        out->tm_year = 126;
        out->tm_mon = 11;
        out->tm_mday = 17;
        out->tm_hour = 12;
        return 0;
    };
    // Each pair is the stored day before and after the start. Only 3, an ordinary day other than
    // today, is replaced with 17; the two special values must survive, or the operator's choice
    // would be lost after one run.
    const std::pair<int, int> rows[] = {{0xFE, 0xFE}, {0xFF, 0xFF}, {17, 17}, {3, 17}};
    for (const auto& [before, after] : rows) {
        ASSERT_TRUE(op_setting_set_defrag_day(uint8_t(before)));
        // The state remembers that a start was already made, so it is cleared to let each row act
        // as a new run.
        defrag_state = DefragState{};
        // True means that the day's rule was handled, not that the tool was launched: it is
        // returned for the skipping rows too.
        EXPECT_TRUE(defrag_start());
        EXPECT_EQ(op_setting_defrag_day(), after) << before;
        reopen();
        EXPECT_EQ(op_setting_defrag_day(), after) << before << ": committed";
        EXPECT_EQ(defrag_state.state, 2);
        EXPECT_EQ(defrag_state.result, 0);
        EXPECT_EQ(defrag_state.launcher.state, 0) << "nothing started";
        EXPECT_FALSE(defrag_start()) << "at most once per run";
    }
    defrag_state = DefragState{};
    op_setting_init_defaults(&operator_settings());
    backup_commit();
}
