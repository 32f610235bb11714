// The player-record task: its work is restored from backup memory at start and saved back
// there when asked; a refused write is retried a second later, not every frame.
#include <gtest/gtest.h>

#include <cstring>

#include "card/cardbackup.h"
#include "card/cardtask.h"
#include "kulib/kulib.h"
#include "model/plrec.h"
#include "tmp_root.h"

namespace {

// The record backup memory holds (all zero when none).
CardBackupRecord held() {
    CardBackupRecord r{};
    size_t size = 0;
    if (ku_sram_read(BACKUP_ID_CARD_BACKUP, r.b, sizeof r.b, &size) != KU_OK) std::memset(r.b, 0, sizeof r.b);
    return r;
}

TEST(PlayerRecord, SavesAndRestoresThroughBackupMemory) {
    TmpRoot root;
    ku_test_reset_all();
    ASSERT_EQ(kuSramInit(), KU_OK);
    PlayerRecordWork w;
    player_record_task_init(&w);
    EXPECT_FALSE(w.status & PLREC_RESTORED);  // nothing held yet
    // An entry is put in the block and a save is asked for: the next step writes it.
    w.block.b[100] = 0x5A;
    player_record_step(&w);
    EXPECT_FALSE(card_backup_valid(held())) << "nothing written without a request";
    w.status |= PLREC_SAVE_REQUEST;
    player_record_step(&w);
    EXPECT_FALSE(w.status & PLREC_SAVE_REQUEST);
    ASSERT_TRUE(card_backup_valid(held()));
    EXPECT_EQ(held().b[100], 0x5A);
    // A new start restores the saved block.
    PlayerRecordWork again;
    player_record_task_init(&again);
    EXPECT_TRUE(again.status & PLREC_RESTORED);
    EXPECT_EQ(again.block.b[100], 0x5A);
    // A refused write (backup memory gone) is retried after 60 frames, not every frame.
    kuSramExit();
    again.block.b[100] = 0x6B;
    again.status |= PLREC_SAVE_REQUEST;
    player_record_step(&again);
    EXPECT_TRUE(again.status & PLREC_SAVE_FAILED);
    ASSERT_EQ(kuSramInit(), KU_OK);
    for (int i = 0; i < 60; ++i) player_record_step(&again);
    EXPECT_EQ(held().b[100], 0x5A) << "no write while the retry waits";
    EXPECT_TRUE(again.status & PLREC_SAVE_FAILED);
    player_record_step(&again);
    EXPECT_EQ(held().b[100], 0x6B);
    EXPECT_FALSE(again.status & (PLREC_SAVE_REQUEST | PLREC_SAVE_FAILED));
    // A broken held copy is not restored.
    CardBackupRecord broken = held();
    broken.b[200] ^= 1;
    ASSERT_EQ(ku_sram_write(BACKUP_ID_CARD_BACKUP, broken.b, sizeof broken.b), KU_OK);
    PlayerRecordWork third;
    player_record_task_init(&third);
    EXPECT_FALSE(third.status & PLREC_RESTORED);
    EXPECT_EQ(third.block.b[100], 0);
    ku_test_reset_all();
}

}  // namespace
