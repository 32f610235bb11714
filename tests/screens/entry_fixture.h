// The card entry's test set-up: the entry's layouts written into the 2D test root and
// loaded (no GL needed), a task system with the touch task, fake card services, and the
// sound layer read back (cues, music, voices).
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "base/task.h"
#include "card/card_services.h"
#include "card/opsetting.h"
#include "core/frametiming.h"
#include "card/card_imports.h"
#include "card/cardsession.h"
#include "support/scoped_imports.h"
#include "support/test_card.h"
#include "input/input.h"
#include "kulib/credit.h"
#include "kulib/kulib.h"
#include "kulib/sysdata.h"
#include "platform/board.h"
#include "result/entry_write.h"
#include "screens/entry_art.h"
#include "screens/entry/entry_notice.h"
#include "screens/screens_imports.h"
#include "screens/movie_probe.h"
#include "support/screen_probe.h"
#include "tmp_root.h"
#include "ui2d/aet.h"
#include "render/spr_bank_parse.h"
#include "render/spr_names.h"
#include "ui2d/touch.h"

// The screens' real neighbours for one test: the sound layer read back through the probe
// (cues, voices, music), the screens' clocks replaced; the wipe and the popups are the real
// tasks a test opens (without them a screen counts as covered and no popup as busy).
struct EntryRecorder {
    ScreenProbe sound;
    static inline uint32_t usec = 0;  // the screens' microsecond clock
    int count(int32_t cue) { return sound.count(cue); }
    void clear() { sound.clear(); }
    const std::vector<int32_t>& voices() { return sound.voices(); }

    void install() {
        usec = 0;
        screens_imports().now_usec = [] { return usec; };
        screens_imports().local_time = [] {
            std::tm t{};
            t.tm_hour = 12;
            t.tm_min = 34;
            t.tm_sec = 56;
            return t;
        };
        entry_server_message_set(0, nullptr);
    }
};

// The file root the suite reads "rom/..." from: a temporary folder of the suite's own (the
// drawing suite uses the 2D tests' root).
void entry_use_root();
void entry_write_rom(const std::string& rel, const std::vector<uint8_t>& bytes);

inline void entry_art_load() {
    entry_use_root();
    aet_banks_reset();
    entry_write_rom(std::string("rom/2d/") + kAetBankNames[18], aet_write(entry_art_sub_layout_bank()));
    entry_write_rom(std::string("rom/2d/") + kAetBankNames[11], aet_write(entry_art_main_layout_bank()));
    entry_write_rom(std::string("rom/2d/") + kAetBankNames[12], aet_write(entry_art_main_layout_bank()));
}

// The cabinet's coin credit for the purchase screens: the credits each cost entry (0..4)
// asks, one coin a credit; the operator allows purchases with price set 0. Coins put in
// are taken by the next input step (input_update).
struct EntryCoins {
    TmpRoot root;
    KuSysBackup bk{};
    OperatorSetting saved = operator_settings();
    void open(const uint8_t (&costs)[5]) {
        ku_test_reset_all();
        ASSERT_EQ(kuEepromInit(), KU_OK);
        ASSERT_EQ(kuSramInit(), KU_OK);
        KuSysCredit cr;
        ku_sysdata_default_credit(&cr);
        const uint8_t bytes[9] = {1, 1, 0, 1, costs[0], costs[1], costs[2], costs[3], costs[4]};
        std::memcpy(cr.bytes, bytes, sizeof bytes);
        ASSERT_EQ(ku_sysdata_write(ku_sysdata_handle(KU_SYSDATA_CREDIT), &cr), KU_OK);
        ku_sysdata_default_backup(&bk);
        input_init();
        ASSERT_EQ(kuCreditInit(&bk.credit, bk.bookkeeping, bk.counters, 9, 9, 1), KU_OK);
        operator_settings().flags |= 0x8;   // purchases allowed
        operator_settings().gp_bonus = 0;
    }
    void coins(int n) {
        for (int i = 0; i < n; ++i) board_coin_insert(0);
    }
    void close() {
        input_exit();
        operator_settings() = saved;
        ku_test_reset_all();
    }
};

class EntryTest : public ::testing::Test {
protected:
    void SetUp() override {
        frame_step_scale = 1;
        frame_speed_factor = 1;
        entry_art_load();
        spr_banks_reset();
        task_system_init();
        touch_region_task_open();
        entry_write_register();  // the card-writing modes, as start-up registers them
        rec.install();
        card_session_reset();
        card.run_with_tasks();   // the card task runs every frame, as in the program
        saves = unlocks = 0;
        title_server->send_save = [](const uint8_t*, size_t, uint32_t, uint32_t) {
            ++saves;
            return true;
        };
        title_server->send_unlock = [](const uint8_t*, size_t, uint32_t) {
            ++unlocks;
            return true;
        };
        title_server->poll = [] { return 0; };
    }
    void TearDown() override {
        card_session_reset();
        close_all_tasks();
        entry_server_message_set(0, nullptr);
        screens_imports() = saved_imports;
        aet_banks_reset();
    }
    ScreensImports saved_imports = screens_imports();
    TestCard card;
    // The title server as the card session reaches it: the save uploads and card releases it
    // took.
    ScopedImports<CardImports> title_server{card_imports()};
    static inline int saves = 0, unlocks = 0;
    EntryRecorder rec;
};
