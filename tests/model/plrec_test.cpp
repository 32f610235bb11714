// The player-record task: its work is restored from backup memory at start and saved back
// through the card services' backup seam when asked; a refused write is retried a second
// later, not every frame.
#include <gtest/gtest.h>

#include <cstring>

#include "base/bytes.h"
#include "base/crc32.h"
#include "card/card_services_null.h"
#include "model/plrec.h"

namespace {

// Backup memory as the card services see it: one held copy of the record.
class BackupFake : public NullCardServices {
public:
    CardBackupRecord held;
    bool accept = true;
    int seals = 0, loads = 0, inits = 0;
    void save_record_init(PlayerSaveRecord& r) override {
        ++inits;
        std::memset(r.b, 0, sizeof r.b);
    }
    void card_backup_clear(CardBackupRecord& r) override { ::card_backup_clear(r); }
    void card_backup_load(CardBackupRecord& r) override {
        ++loads;
        if (card_backup_valid(held)) r = held;
        else ::card_backup_clear(r);
    }
    bool card_backup_seal(CardBackupRecord& r) override {
        ++seals;
        if (!accept) return false;
        bytes::put_u32le(r.b, CARD_BACKUP_TAG);
        bytes::put_u32le(r.b + CARD_BACKUP_SIZE - 4, calc_crc32(int64_t(CARD_BACKUP_SIZE - 4), r.b));
        held = r;
        return true;
    }
};

TEST(PlayerRecord, SavesAndRestoresThroughTheBackupSeam) {
    BackupFake fake;
    install_card_services(&fake);
    PlayerRecordWork w;
    player_record_task_init(&w);
    EXPECT_EQ(fake.loads, 1);
    EXPECT_EQ(fake.inits, 1);
    EXPECT_FALSE(w.status & PLREC_RESTORED);  // nothing held yet
    // An entry is put in the block and a save is asked for: the next step writes it.
    w.block.b[100] = 0x5A;
    player_record_step(&w);
    EXPECT_EQ(fake.seals, 0);
    w.status |= PLREC_SAVE_REQUEST;
    player_record_step(&w);
    EXPECT_EQ(fake.seals, 1);
    EXPECT_FALSE(w.status & PLREC_SAVE_REQUEST);
    EXPECT_TRUE(card_backup_valid(fake.held));
    // A new start restores the saved block.
    PlayerRecordWork again;
    player_record_task_init(&again);
    EXPECT_TRUE(again.status & PLREC_RESTORED);
    EXPECT_EQ(again.block.b[100], 0x5A);
    // A refused write is retried after 60 frames, not every frame.
    fake.accept = false;
    again.status |= PLREC_SAVE_REQUEST;
    player_record_step(&again);
    EXPECT_TRUE(again.status & PLREC_SAVE_FAILED);
    for (int i = 0; i < 60; ++i) player_record_step(&again);
    EXPECT_EQ(fake.seals, 2);
    fake.accept = true;
    player_record_step(&again);
    EXPECT_EQ(fake.seals, 3);
    EXPECT_FALSE(again.status & (PLREC_SAVE_REQUEST | PLREC_SAVE_FAILED));
    // A broken held copy is not restored.
    fake.held.b[200] ^= 1;
    PlayerRecordWork third;
    player_record_task_init(&third);
    EXPECT_FALSE(third.status & PLREC_RESTORED);
    EXPECT_EQ(third.block.b[100], 0);
    install_card_services(nullptr);
}

}  // namespace
