// Card records, the card backup record, access codes and PINs.
#include <gtest/gtest.h>
#include "support/test_paths.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "base/bytes.h"
#include "base/crc32.h"
#include "base/log.h"
#include "base/log_levels.h"
#include "base/config.h"
#include "card/cardbackup.h"
#include "card/cardfile.h"
#include "card/cardkey.h"
#include "card/cardpin.h"
#include "card/cardrec.h"
#include "card/savesync.h"
#include "fake_card_reader.h"
#include "kulib/kulib.h"
#include "tmp_root.h"

namespace {

struct SramFixture : ::testing::Test {
    TmpRoot root;
    void SetUp() override {
        ku_test_reset_all();
        card_keys_reset();
        ASSERT_EQ(kuSramInit(), KU_OK);
    }
    void TearDown() override {
        config_store_destroy(config_holder());
        card_keys_reset();
        ku_test_reset_all();
    }
    void set_secret(const char* text) {
        ConfigStore* st = config_store_reset(config_holder());
        const std::string line = std::string("CardSecret = ") + text;
        config_parse_text(line.c_str(), st, line.size());
        card_keys_reset();
    }
};

// Re-seals the record inside an image after a change, so only the intended check fails.
void reseal_image(CardImage& img, bool reseal_record) {
    if (reseal_record) {
        CardRecord r;
        std::memcpy(r.b, img.b + CARD_IMAGE_RECORD_OFS, CARD_RECORD_SIZE);
        bytes::put_u32le(r.b + cardofs::CARD_CRC, calc_crc32(cardofs::CARD_CRC, r.b));
        std::memcpy(img.b + CARD_IMAGE_RECORD_OFS, r.b, CARD_RECORD_SIZE);
    }
    bytes::put_u32le(img.b + CARD_IMAGE_CRC_OFS, card_image_crc(img));
}

TEST(CardRecord, BlockStatusByCorruption) {
    struct Case {
        const char* name;
        void (*change)(CardImage&);
        uint32_t want_set;
        bool usable;
    };
    const Case cases[] = {
        {"valid", [](CardImage&) {}, cardstat::VALID, true},
        {"blank", [](CardImage& i) { std::memset(i.b, 0, sizeof i.b); }, cardstat::BLANK, true},
        {"image crc", [](CardImage& i) { i.b[100] ^= 1; }, cardstat::IMAGE_CRC, false},
        {"record crc", [](CardImage& i) { i.b[CARD_IMAGE_RECORD_OFS + 500] ^= 1; reseal_image(i, false); },
         cardstat::RECORD_CRC, false},
        {"record size", [](CardImage& i) { bytes::put_u16le(i.b + CARD_IMAGE_RECORD_OFS + cardofs::SYS_SIZE, 1900); reseal_image(i, true); },
         cardstat::RECORD_SIZE, false},
        {"record version", [](CardImage& i) { bytes::put_u16le(i.b + CARD_IMAGE_RECORD_OFS + cardofs::SYS_VERSION, 8000); reseal_image(i, true); },
         cardstat::OTHER_VERSION, false},
        {"game id", [](CardImage& i) { i.b[CARD_IMAGE_RECORD_OFS] = 'X'; reseal_image(i, true); }, cardstat::RECORD_GAME_ID, false},
        {"magic", [](CardImage& i) { i.b[CARD_IMAGE_RECORD_OFS + cardofs::MAGIC] = 'X'; reseal_image(i, true); },
         cardstat::RECORD_MAGIC, false},
        {"image game id", [](CardImage& i) { i.b[0] ^= 0xFF; reseal_image(i, false); }, cardstat::UNRECOGNISED, false},
        {"image version", [](CardImage& i) { bytes::put_u32le(i.b + 4, 7); reseal_image(i, false); }, cardstat::OTHER_VERSION, false},
        {"sealed", [](CardImage& i) { bytes::put_u32le(i.b + CARD_IMAGE_RECORD_OFS + cardofs::CONDITION, 2 | 8); reseal_image(i, true); },
         cardstat::VALID | cardstat::SEALED, true},
    };
    for (const Case& c : cases) {
        CardImage img = fake_valid_image(77, "PILOT");
        c.change(img);
        CardRecord rec;
        uint32_t st = card_block_status(img, &rec);
        EXPECT_EQ(st & c.want_set, c.want_set) << c.name << " status " << std::hex << st;
        bool usable = (st & cardstat::USABLE) && !(st & cardstat::DAMAGE);
        EXPECT_EQ(usable, c.usable) << c.name;
        if (st & cardstat::DAMAGE) {
            EXPECT_EQ(st & cardstat::VALID, 0u) << c.name;
            EXPECT_EQ(card_record_name(rec), "") << c.name << ": nothing of a damaged record is handed out";
        }
    }
}

TEST(CardRecord, OldFormatAndSealKeepsVersionFromGoingDown) {
    CardRecord rec;
    card_rec_set_u32(rec, cardofs::CONDITION, 2);
    card_seal(rec, false, false);
    CardImage img;
    card_image_build(rec, img, CARD_IMAGE_VERSION_OLD);
    CardRecord out;
    uint32_t st = card_block_status(img, &out);
    EXPECT_EQ(st & cardstat::OLD_FORMAT, cardstat::OLD_FORMAT);
    EXPECT_TRUE(card_block_is_old_format(st, out));

    // A card written by a newer game keeps its version.
    CardRecord newer;
    card_rec_set_u32(newer, cardofs::GAME_VERSION, 0x7F000000);
    card_seal(newer, false, false);
    EXPECT_EQ(card_rec_u32(newer, cardofs::GAME_VERSION), 0x7F000000u);
    EXPECT_TRUE(card_record_crc_ok(newer));
}

// An old-format block decodes into this format: every field of the pilot where it was, only
// the record version and the CRC new; nothing of a broken old block or of a record version
// past the old ones.
TEST(CardRecord, OldFormatBlockDecodesIntoThisFormat) {
    CardRecord old;
    std::memcpy(old.b, fake_valid_image(77, "ELDER").b + CARD_IMAGE_RECORD_OFS, CARD_RECORD_SIZE);
    for (size_t i = cardofs::CARD_CUSTOM; i < cardofs::CARD_CRC; ++i) old.b[i] = uint8_t(i * 7);
    card_rec_set_u32(old, cardofs::GAME_VERSION, 0x05000000);
    bytes::put_u16le(old.b + cardofs::SYS_VERSION, 8000);
    bytes::put_u32le(old.b + cardofs::CARD_CRC, card_record_crc_value(old));
    CardImage img;
    card_image_build(old, img, CARD_IMAGE_VERSION_OLD);

    CardRecord out;
    const uint32_t st = card_block_decode(img, out);
    EXPECT_EQ(st & cardstat::DAMAGE, 0u) << std::hex << st;
    EXPECT_TRUE(st & cardstat::VALID);
    EXPECT_EQ(bytes::get_u16le(out.b + cardofs::SYS_VERSION), CARD_RECORD_VERSION);
    EXPECT_TRUE(card_record_crc_ok(out));
    for (size_t i = 0; i < cardofs::CARD_CRC; ++i) {
        if (i != cardofs::SYS_VERSION && i != cardofs::SYS_VERSION + 1) {
            ASSERT_EQ(out.b[i], old.b[i]) << "byte " << i;
        }
    }
    EXPECT_EQ(card_record_name(out), "ELDER");
    // A record of this format decodes as it stands.
    CardImage cur;
    card_image_build(out, cur);
    CardRecord same;
    EXPECT_EQ(card_block_decode(cur, same), card_block_status(cur, nullptr));
    EXPECT_EQ(std::memcmp(same.b, out.b, sizeof out.b), 0);

    const struct {
        const char* what;
        void (*change)(CardImage&);
    } refused[] = {
        {"record crc", [](CardImage& i) { i.b[CARD_IMAGE_RECORD_OFS + cardofs::CARD_NAME] ^= 0x20; reseal_image(i, false); }},
        {"record size", [](CardImage& i) { bytes::put_u16le(i.b + CARD_IMAGE_RECORD_OFS + cardofs::SYS_SIZE, 1900); reseal_image(i, true); }},
        {"record version 10000", [](CardImage& i) { bytes::put_u16le(i.b + CARD_IMAGE_RECORD_OFS + cardofs::SYS_VERSION, 10000); reseal_image(i, true); }},
    };
    for (const auto& c : refused) {
        CardImage bad = img;
        c.change(bad);
        CardRecord r;
        card_rec_set_u32(r, cardofs::CARD_ID, 1);
        EXPECT_EQ(card_block_decode(bad, r) & cardstat::VALID, 0u) << c.what;
        EXPECT_EQ(card_rec_u32(r, cardofs::CARD_ID), 0u) << c.what << ": nothing of it handed out";
    }
}

TEST(SaveRecord, InitSealNamesAndCounters) {
    PlayerSaveRecord rec;
    save_record_init(rec);
    EXPECT_TRUE(save_record_valid(rec));
    EXPECT_TRUE(save_set_name("ASTRA", rec));
    EXPECT_FALSE(save_set_name(std::string(44, 'x').c_str(), rec)) << "a name must leave room for its NUL";
    EXPECT_EQ(save_get_name(rec), "ASTRA");
    EXPECT_TRUE(save_record_valid(rec));
    rec.b[500] ^= 1;
    EXPECT_FALSE(save_record_valid(rec));

    save_record_init(rec);
    bytes::put_u16le(rec.b + cardofs::SAVE_PLAY_COUNT, 65534);
    save_record_count_play(rec);
    save_record_count_play(rec);
    EXPECT_EQ(bytes::get_u16le(rec.b + cardofs::SAVE_PLAY_COUNT), 65535);
    const int64_t t0 = 1800000000;
    save_record_count_day_play(rec, t0);
    save_record_count_day_play(rec, t0 + 86399);
    EXPECT_EQ(bytes::get_u16le(rec.b + cardofs::SAVE_DAY_PLAYS), 2);
    save_record_count_day_play(rec, t0 + 86400);
    EXPECT_EQ(bytes::get_u16le(rec.b + cardofs::SAVE_DAY_PLAYS), 1);
    save_record_count_day_play(rec, t0);   // clock set back: a fresh window
    EXPECT_EQ(bytes::get_u16le(rec.b + cardofs::SAVE_DAY_PLAYS), 1);
    // Forced ends count in the same window and lapse with it.
    save_record_count_day_end(rec, t0 + 10);
    save_record_count_day_end(rec, t0 + 20);
    EXPECT_TRUE(save_record_valid(rec));
    EXPECT_EQ(save_record_day_ends(rec, t0 + 86399), 2);
    EXPECT_EQ(save_record_day_ends(rec, t0 + 86400), 0);
    EXPECT_EQ(save_record_day_ends(rec, t0 - 1), 0);
    save_record_count_day_play(rec, t0 + 86400);  // the next day's first play
    EXPECT_EQ(save_record_day_ends(rec, t0 + 86401), 0);
    save_record_count_day_end(rec, t0 + 86402);
    EXPECT_EQ(save_record_day_ends(rec, t0 + 86403), 1);
    EXPECT_EQ(bytes::get_u16le(rec.b + cardofs::SAVE_DAY_PLAYS), 1);
}

TEST_F(SramFixture, CardBackupRecordSurvivesAndRejectsDamage) {
    CardBackupRecord rec;
    EXPECT_FALSE(card_backup_load(rec)) << "nothing stored yet";
    CardRecord img;
    card_record_set_name(img, "KEPT");
    CardBackupEntry e;
    e.card_id = 42;
    e.write_count = 3;
    e.state = CB_UNLOCK;
    int idx = card_backup_put(rec, e, img);
    ASSERT_GE(idx, 0);
    ASSERT_TRUE(card_backup_seal(rec));
    EXPECT_EQ(bytes::get_u32le(rec.b), CARD_BACKUP_TAG);

    CardBackupRecord back;
    ASSERT_TRUE(card_backup_load(back));
    CardBackupEntry got;
    CardRecord rgot;
    ASSERT_TRUE(card_backup_get(back, card_backup_find(back, 42), got, &rgot));
    EXPECT_EQ(got.write_count, 3u);
    EXPECT_EQ(got.state, CB_UNLOCK);
    EXPECT_EQ(card_record_name(rgot), "KEPT");
    EXPECT_TRUE(card_backup_remove(back, idx));
    EXPECT_FALSE(card_backup_remove(back, idx));
    EXPECT_FALSE(card_backup_remove(back, 99));
    EXPECT_EQ(card_backup_count(back), 0);

    // Damage: wrong tag, CRC, an entry pointing outside the slots, a short copy.
    struct Damage {
        const char* name;
        void (*apply)(CardBackupRecord&);
        size_t size;
    };
    const Damage cases[] = {
        {"tag", [](CardBackupRecord& r) { bytes::put_u32le(r.b, 262); }, CARD_BACKUP_SIZE},
        {"crc", [](CardBackupRecord& r) { r.b[1000] ^= 1; }, CARD_BACKUP_SIZE},
        {"slot", [](CardBackupRecord& r) { r.b[8 + 12] = 200; r.b[8 + 15] = 1;
                    bytes::put_u32le(r.b + CARD_BACKUP_SIZE - 4, calc_crc32(CARD_BACKUP_SIZE - 4, r.b)); }, CARD_BACKUP_SIZE},
        {"short", [](CardBackupRecord&) {}, CARD_BACKUP_SIZE - 4},
    };
    for (const Damage& d : cases) {
        ASSERT_TRUE(card_backup_seal(rec));
        CardBackupRecord bad = rec;
        d.apply(bad);
        ASSERT_EQ(ku_sram_write(BACKUP_ID_CARD_BACKUP, bad.b, d.size), 0);
        CardBackupRecord l;
        EXPECT_FALSE(card_backup_load(l)) << d.name;
        EXPECT_EQ(card_backup_count(l), 0) << d.name;
    }
}

TEST(AccessCode, RoundTripAndChangedDigit) {
    const uint32_t ids[] = {0, 1, 2, 12345, 0x7FFFFFFF, 0xFFFFFFFE, 0xFFFFFFFF};
    for (uint32_t id : ids) {
        char code[21];
        ASSERT_EQ(card_make_access_code(id, code), 0);
        ASSERT_EQ(std::strlen(code), 20u);
        uint32_t back = 0;
        EXPECT_EQ(card_access_code_check(code, back), 0) << code;
        EXPECT_EQ(back, id);
        for (int pos : {0, 9, 10, 19}) {
            char changed[21];
            std::memcpy(changed, code, 21);
            changed[pos] = changed[pos] == '9' ? '0' : char(changed[pos] + 1);
            EXPECT_EQ(card_access_code_check(changed, back), 2) << changed;
        }
    }
    char c1[21], c2[21];
    card_make_access_code(1000, c1);
    card_make_access_code(1001, c2);
    EXPECT_NE(std::string(c1).substr(0, 6), std::string(c2).substr(0, 6)) << "neighbouring cards get unrelated codes";
    uint32_t id = 0;
    for (const char* bad : {"", "1234", "abcdefghijklmnopqrst", "123456789012345678901", "99999999999999999999"})
        EXPECT_EQ(card_access_code_check(bad, id), 2) << bad;
    EXPECT_EQ(card_access_code_check(nullptr, id), 2);
}

// The PIN digests and access codes hang on keys that no record holds: the cabinet's own
// key kept in its EEPROM, or the operator's secret; card ids reach the log as keyed tags.
TEST_F(SramFixture, CardSecretsAreKeyedApartFromTheRecords) {
    ASSERT_EQ(kuEepromInit(), KU_OK);
    PlayerSaveRecord rec;
    save_record_init(rec);
    ASSERT_TRUE(card_store_pin(rec, 5, 4711));
    card_keys_reset();   // the next start: the key comes back from the EEPROM
    int right[4] = {4, 7, 1, 1};
    EXPECT_EQ(card_check_pin(rec, 5, right), PinResult::Ok);
    uint8_t kept[CARD_KEY_BYTES];
    size_t size = 0;
    ASSERT_EQ(ku_eeprom_read(BACKUP_ID_CARD_KEY, kept, sizeof kept, &size), KU_OK);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(rec.b), sizeof rec.b).find(std::string(reinterpret_cast<char*>(kept), 8)),
              std::string::npos) << "the key is not in the record";
    // The right PIN ends the entry: what it was checked against is gone.
    int again[4] = {4, 7, 1, 1};
    EXPECT_EQ(card_check_pin(rec, 5, again), PinResult::Wrong);
    card_pin_unlock(5);

    // The operator's secret keys the access codes: same secret, same code; another secret,
    // another code that the first does not check.
    char none[21], one[21], two[21], one_again[21];
    ASSERT_EQ(card_make_access_code(1000, none), 0);
    set_secret("one");
    ASSERT_EQ(card_make_access_code(1000, one), 0);
    set_secret("two");
    ASSERT_EQ(card_make_access_code(1000, two), 0);
    uint32_t id = 0;
    EXPECT_EQ(card_access_code_check(one, id), 2);
    set_secret("one");
    ASSERT_EQ(card_make_access_code(1000, one_again), 0);
    EXPECT_STREQ(one, one_again);
    EXPECT_STRNE(one, two);
    EXPECT_STRNE(one, none);
    EXPECT_EQ(card_access_code_check(one, id), 0);
    EXPECT_EQ(id, 1000u);
    // A built-in secret is refused: the codes are this cabinet's own, as with none set.
    set_secret("qvd card access code");
    char builtin[21];
    ASSERT_EQ(card_make_access_code(1000, builtin), 0);
    EXPECT_STREQ(builtin, none);
    // Without a secret the codes hang on the cabinet's own key: another cabinet (another
    // key) gets other codes, so none is computable from the card id alone.
    config_store_destroy(config_holder());
    ASSERT_EQ(ku_eeprom_write(BACKUP_ID_CARD_KEY, "another cabinet's key, 32 bytes", 32), KU_OK);
    card_keys_reset();
    char other_cabinet[21];
    ASSERT_EQ(card_make_access_code(1000, other_cabinet), 0);
    EXPECT_STRNE(other_cabinet, none);

    // A wrong PIN is logged with the card's tag, not its id.
    const std::string tag = card_log_id(4242);
    EXPECT_EQ(tag.size(), 9u);
    EXPECT_EQ(tag.find("4242"), std::string::npos);
    EXPECT_EQ(tag, card_log_id(4242));
    EXPECT_NE(tag, card_log_id(4243));
    PlayerSaveRecord other;
    save_record_init(other);
    ASSERT_TRUE(card_store_pin(other, 4242, 1111));
    testing::internal::CaptureStderr();
    int wrong[4] = {2, 2, 2, 2};
    EXPECT_EQ(card_check_pin(other, 4242, wrong), PinResult::Wrong);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("card " + tag + ": wrong PIN (1 of " + std::to_string(PIN_MAX_TRIES) + ")"), std::string::npos) << err;
    EXPECT_EQ(err.find("4242"), std::string::npos) << err;
    card_pin_unlock(4242);
}

// Every file of the storage root, by its path below the root.
std::map<std::string, std::string> snapshot(const std::string& root) {
    std::map<std::string, std::string> files;
    for (const auto& e : std::filesystem::recursive_directory_iterator(root)) {
        if (!e.is_regular_file()) continue;
        std::ifstream in(e.path(), std::ios::binary);
        files[e.path().string().substr(root.size())] =
            std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    return files;
}

// No record on disk holds anything made from the PIN: with the cabinet key (EEPROM) and
// the save record kept pending for the upload (SRAM) both in the root, a snapshot taken
// during the PIN entry is the same byte for byte whichever PIN the card has, so an offline
// search over the 10,000 PINs has nothing to test against.
TEST_F(SramFixture, NoRecordOnDiskHoldsAPinDerivedValue) {
    ASSERT_EQ(kuEepromInit(), KU_OK);
    auto play = [this](int pin) {
        PlayerSaveRecord rec;
        save_record_init(rec);
        save_rec_set_u32(rec, cardofs::CARD_ID, 77);
        EXPECT_TRUE(card_store_pin(rec, 77, pin));
        int wrong[4] = {9, 9, 9, 8};
        EXPECT_EQ(card_check_pin(rec, 77, wrong), PinResult::Wrong);
        EXPECT_TRUE(card_has_pin(rec));
        EXPECT_EQ(ku_sram_write(BACKUP_ID_SAVE_PENDING, rec.b, sizeof rec.b), 0);
        card_code_key();   // the cabinet key is in the EEPROM
        const auto files = snapshot(root.path);
        EXPECT_TRUE(files.count("/board/sram/rec_00090013.bin")) << "the pending save record is in the snapshot";
        card_pin_unlock(77);
        return files;
    };
    const auto a = play(472), b = play(9999);
    EXPECT_FALSE(a.empty());
    EXPECT_EQ(a, b);
    // An older build's digest in a record is dropped as soon as the record is handled.
    PlayerSaveRecord old;
    save_record_init(old);
    std::memset(old.b + cardofs::SAVE_PIN_SALT, 0x5A, cardofs::SAVE_PIN_SALT_LEN + cardofs::SAVE_PIN_HASH_LEN);
    old.b[cardofs::SAVE_PIN_FLAGS] = 1;
    ASSERT_TRUE(card_store_pin(old, 78, 1234));
    for (size_t i = 0; i < cardofs::SAVE_PIN_SALT_LEN + cardofs::SAVE_PIN_HASH_LEN; ++i)
        ASSERT_EQ(old.b[cardofs::SAVE_PIN_SALT + i], 0) << i;
    EXPECT_EQ(old.b[cardofs::SAVE_PIN_FLAGS], 0);
    card_pin_forget();
    int right[4] = {1, 2, 3, 4};
    EXPECT_EQ(card_check_pin(old, 78, right), PinResult::Wrong) << "nothing held once the entry is forgotten";
    card_pin_unlock(78);
}

TEST_F(SramFixture, PinRightWrongLockedAcrossInsertions) {
    PlayerSaveRecord rec;
    save_record_init(rec);
    ASSERT_TRUE(card_store_pin(rec, 5, 1234));
    // The record holds no trace of the digits.
    const uint8_t le[4] = {0xD2, 0x04, 0, 0};
    EXPECT_EQ(std::string(reinterpret_cast<char*>(rec.b), sizeof rec.b).find("1234"), std::string::npos);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(rec.b), sizeof rec.b).find(std::string(reinterpret_cast<const char*>(le), 2)),
              std::string::npos);

    int right[4] = {1, 2, 3, 4};
    EXPECT_EQ(card_check_pin(rec, 5, right), PinResult::Ok);
    for (int d : right) EXPECT_EQ(d, 0) << "entered digits are wiped";

    // Four insertions with a wrong try each: every insertion brings the PIN anew (the
    // title server's answer), the wrong tries stay counted in SRAM.
    for (int i = 1; i <= PIN_MAX_TRIES; ++i) {
        PlayerSaveRecord again = rec;
        ASSERT_TRUE(card_store_pin(again, 5, 1234));
        int wrong[4] = {4, 3, 2, 1};
        PinResult r = card_check_pin(again, 5, wrong);
        EXPECT_EQ(r, i < PIN_MAX_TRIES ? PinResult::Wrong : PinResult::Locked) << i;
        EXPECT_EQ(card_pin_tries_left(5), PIN_MAX_TRIES - i);
    }
    ASSERT_TRUE(card_store_pin(rec, 5, 1234));
    int right2[4] = {1, 2, 3, 4};
    EXPECT_EQ(card_check_pin(rec, 5, right2), PinResult::Locked) << "the right PIN does not open a locked card";
    EXPECT_EQ(card_pin_tries(6), 0) << "another card is not affected";
    card_pin_unlock(5);
    ASSERT_TRUE(card_store_pin(rec, 5, 1234));
    int other_card[4] = {1, 2, 3, 4};
    EXPECT_EQ(card_check_pin(rec, 6, other_card), PinResult::Wrong) << "the PIN held is another card's";
    int right3[4] = {1, 2, 3, 4};
    EXPECT_EQ(card_check_pin(rec, 5, right3), PinResult::Ok);

    // PIN 0: any four digits; a digit out of range never passes.
    PlayerSaveRecord none;
    save_record_init(none);
    ASSERT_TRUE(card_store_pin(none, 7, 0));
    int any[4] = {9, 9, 9, 9};
    EXPECT_EQ(card_check_pin(none, 7, any), PinResult::NoPin);
    ASSERT_TRUE(card_store_pin(rec, 5, 1234));
    int bad[4] = {1, 2, 3, 10};
    EXPECT_EQ(card_check_pin(rec, 5, bad), PinResult::Wrong);
    EXPECT_FALSE(card_store_pin(rec, 5, 10000));
}

}  // namespace

namespace {

TEST(DemoCards, RomtoolDeckReadsAsIntended) {
    TmpRoot dir;
    std::string cmd = test_romtool() + " card " + dir.path + "/card > /dev/null";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    const struct {
        const char* file;
        int blocks;
        uint32_t want;
    } cases[] = {
        {"blank.card", 1, cardstat::BLANK},
        {"valid.card", 1, cardstat::VALID},
        {"sealed.card", 1, cardstat::VALID | cardstat::SEALED},
        {"old.card", 1, cardstat::OLD_FORMAT},
        {"badcrc.card", 1, cardstat::IMAGE_CRC},
        {"twoblocks.card", 2, cardstat::VALID},
        {"demo.card", 1, cardstat::VALID},
    };
    for (const auto& c : cases) {
        CardFile f;
        ASSERT_TRUE(card_file_load(f, dir.path + "/card/" + c.file)) << c.file;
        ASSERT_EQ(int(f.blocks.size()), c.blocks) << c.file;
        CardRecord rec;
        EXPECT_EQ(card_block_status(f.blocks[0], &rec) & c.want, c.want) << c.file;
    }
    // The three cabinets' cards: three pilots, each its own card id and name, each registered
    // (its card entry asks for the PIN).
    const char* const names[3] = {"PILOT ONE", "PILOT TWO", "PILOT THREE"};
    for (int k = 1; k <= 3; ++k) {
        const std::string file = dir.path + "/card/cab" + std::to_string(k) + ".card";
        CardFile f;
        ASSERT_TRUE(card_file_load(f, file)) << file;
        ASSERT_EQ(f.blocks.size(), 1u) << file;
        CardRecord rec;
        ASSERT_TRUE(card_block_status(f.blocks[0], &rec) & cardstat::VALID) << file;
        EXPECT_EQ(f.card_id, 1010u + uint32_t(k));
        EXPECT_EQ(card_rec_u32(rec, cardofs::CARD_ID), 1010u + uint32_t(k));
        EXPECT_EQ(card_record_name(rec), names[k - 1]);
        EXPECT_NE(card_rec_u32(rec, cardofs::CARD_WEB_REG_NO), 0u) << file << " is not registered";
    }
    // A truncated card file is refused whole.
    std::filesystem::resize_file(dir.path + "/card/valid.card", 100);
    CardFile f;
    EXPECT_FALSE(card_file_load(f, dir.path + "/card/valid.card"));
    EXPECT_TRUE(f.blocks.empty());
}

}  // namespace
