// The card-writing entry modes: what the player is shown and what happens to the card
// for each answer of the server session and of the card writer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "base/task.h"
#include "card/card_services.h"
#include "card/cardbackup.h"
#include "card/cardfile.h"
#include "card/cardrec.h"
#include "card/cardsession.h"
#include "core/frametiming.h"
#include "support/test_card.h"
#include "hud/overlay_env.h"
#include "hud/popup.h"
#include "kulib/kulib.h"
#include "base/bytes.h"
#include "card/pdata.h"
#include "customize/cstm_table.h"
#include "customize/item_work.h"
#include "result/results/rslt_info.h"
#include "screens/entry/card_entry.h"
#include "result/entry_write.h"
#include "support/screen_probe.h"
#include "card/card_imports.h"
#include "support/scoped_imports.h"
#include "tmp_root.h"

namespace {

enum class Session { Ok, Failed, NeverOpen };

// The card backup record holds an image for the card.
bool backup_holds(uint32_t card_id) {
    CardBackupRecord b;
    return card_backup_load(b) && card_backup_find(b, card_id) >= 0;
}

// The title server as the session reaches it: its answer to every send, and what the
// sends found.
struct TitleServer {
    Session answer = Session::Ok;
    int sends = 0;
    int kept_at_send = 0;   // sends that found the card's image kept in the card backup
    CardRecord sent;        // the card's record when it was sent
    static inline TitleServer* current = nullptr;
    void install(CardImports& t) {
        current = this;
        t.send_save = [](const uint8_t*, size_t, uint32_t card_id, uint32_t) {
            ++current->sends;
            if (backup_holds(card_id)) ++current->kept_at_send;
            card_get_record(0, current->sent);
            return true;
        };
        t.send_unlock = [](const uint8_t*, size_t, uint32_t) { return true; };
        t.poll = [] { return current->answer == Session::Ok ? 0 : current->answer == Session::Failed ? -1 : -128; };
    }
};

class EntryWriteTest : public ::testing::Test {
protected:
    TestCard card;
    TmpRoot root;
    ScopedImports<CardImports> card_server{card_imports()};
    TitleServer server;
    CardEntryWork w{};
    ScreenProbe sound;
    void SetUp() override {
        frame_step_scale = 1;
        task_system_init();
        hud_set_cue_sink([](int32_t, uint32_t) {});
        popup_task_open();
        ku_test_reset_all();
        ASSERT_EQ(kuSramInit(), KU_OK);
        CardBackupRecord none;
        card_backup_clear(none);
        ASSERT_TRUE(card_backup_seal(none));
        card.card_present = false;
        card_block_status(card_image_valid(kCardId, "PILOT"), &card.record);  // a registered card
        card.card_present = true;
        card.loaded = true;
        // Save slot 0 holds this card's player, as the card check leaves it.
        save_rec_set_u32(save_slot_record(), cardofs::CARD_ID, kCardId);
        save_record_seal(save_slot_record());
        card.run_with_tasks();
        server = TitleServer{};
        server.install(*card_server);
        card_session_open();   // the server answered the card's information
        writes_before = card.writes();
        ejects_before = card.ejects();
    }
    int writes_before = 0, ejects_before = 0;
    // The reader's commands since the set-up, once the reader is idle.
    int writes() {
        card.settle();
        return card.writes() - writes_before;
    }
    int ejects() {
        card.settle();
        return card.ejects() - ejects_before;
    }
    void TearDown() override {
        close_all_tasks();
        popup_task_close();
        card_session_reset();
        ku_test_reset_all();
    }
    static constexpr uint32_t kCardId = 0x5A17;
    // Runs the mode to its end; the notice codes it opened (answered at once).
    std::vector<int> run(EntryCardWriteMode* m, int limit = 3000) {
        std::vector<int> notices;
        w.pending_mode = -1;
        m->begin(&w);
        for (int i = 0; i < limit && !w.closing; ++i) {
            m->update(&w);
            run_tasks();
            if (w.popup && w.popup->state < 4) {
                notices.push_back(m->notice_kind);
                w.popup->result = 0;
                w.popup->state = 4;
            }
        }
        m->end(&w);
        return notices;
    }
};

TEST_F(EntryWriteTest, RegistAndVersionUpBySessionAndWriter) {
    struct Case {
        const char* name;
        Session session;
        bool write_ok;
        bool written;  // the mode reports the write done
    };
    const Case cases[] = {
        {"ok, ok", Session::Ok, true, true},
        {"ok, write fails", Session::Ok, false, false},
        {"server fails", Session::Failed, true, false},
        {"server fails, write would fail", Session::Failed, false, false},
        {"never open", Session::NeverOpen, true, false},
        {"never open, write would fail", Session::NeverOpen, false, false},
    };
    for (bool versionup : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(versionup ? "version-up " : "regist ") + c.name);
            TearDown();
            w = CardEntryWork{};
            sound.clear();
            SetUp();
            server.answer = c.session;
            // Only a write asked for meets the reader's refusal (it would wait for the next).
            if (!c.write_ok && c.session == Session::Ok) card.fail_next_write();
            EntryModeRegist regist;
            EntryModeVersionUp vup;
            EntryCardWriteMode* m = versionup ? static_cast<EntryCardWriteMode*>(&vup) : &regist;
            const std::vector<int> notices = run(m);
            EXPECT_TRUE(w.closing);
            EXPECT_EQ(w.pending_mode, ENTRY_CHECK_CARD);
            EXPECT_EQ(m->success != 0, c.written);
            EXPECT_EQ(m->failed != 0, !c.written);
            EXPECT_EQ(w.status.write_succeeded != 0, c.written);
            // The write is asked only after the server's answer was a success.
            EXPECT_EQ(writes(), c.session == Session::Ok ? 1 : 0);
            // The card goes back every time, and the session's release was asked for.
            EXPECT_EQ(ejects(), 1);
            EXPECT_FALSE(card_session_close()) << "released already";
            // A failure shows the write-failure notice; success the done cue.
            EXPECT_EQ(std::count(notices.begin(), notices.end(), 7), c.written ? 0 : 1);
            EXPECT_EQ(sound.count(0x100C4), c.written ? 1 : 0);
            // The image is kept before the server hears of it, and stays for the card to
            // catch up unless the card holds it.
            EXPECT_EQ(server.kept_at_send, server.sends);
            EXPECT_GE(server.sends, 1);
            EXPECT_EQ(backup_holds(kCardId), !c.written);
            if (!c.written) {
                CardBackupRecord b;
                ASSERT_TRUE(card_backup_load(b));
                CardBackupEntry e;
                CardRecord kept;
                ASSERT_TRUE(card_backup_get(b, card_backup_find(b, kCardId), e, &kept));
                EXPECT_EQ(std::memcmp(kept.b, server.sent.b, sizeof kept.b), 0) << "the card's image is kept";
            }
        }
    }
}

TEST_F(EntryWriteTest, NeverOpenSessionFailsAtTheFifteenSecondLimit) {
    server.answer = Session::NeverOpen;
    EntryModeRegist m;
    m.begin(&w);
    int failed_at = -1;
    for (int i = 0; i < 1200 && failed_at < 0; ++i) {
        m.update(&w);
        if (m.failed) failed_at = i + 1;
    }
    EXPECT_EQ(m.step, 1);
    EXPECT_GE(failed_at, 899);
    EXPECT_LE(failed_at, 901);
}

TEST_F(EntryWriteTest, TransferNeedsTwoRecords) {
    EntryModeUpdateCard m;
    m.begin(&w);
    EXPECT_FALSE(m.commit(&w));  // one record: nothing to transfer
    EXPECT_EQ(w.status.balloon, 2);
    const std::vector<int> notices = run(&m);
    EXPECT_TRUE(m.failed);
    EXPECT_EQ(notices, std::vector<int>{7});
    EXPECT_EQ(ejects(), 1);
}

TEST(EntryPointConversion, ByCounter) {
    struct Case {
        uint32_t points;
        int m30, m31, m32;
    };
    const Case cases[] = {
        {0, 0, 0, 3},
        {499, 0, 0, 3},
        {60000, 20, 0, 4},  // 20 from the loop, 1 of 50 000, nothing of 5 000 or 500, then 3
        {12345, 20, 0, 3},  // 10 000 in the loop; 2 345 left gives 4 of 500
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.points);
        EntryPointConversion out{};
        int total[ENTRY_MATERIALS] = {};
        entry_convert_points_into(c.points, out, [&](int m, int n) {
            total[m] += n;
            return n;
        });
        const int extra30 = c.points == 12345 ? 4 : 0;
        EXPECT_EQ(out.gains[30], c.m30 + extra30);
        EXPECT_EQ(out.gains[31], c.m31);
        EXPECT_EQ(out.gains[32], c.m32);
        EXPECT_EQ(total[30], out.gains[30]);
        EXPECT_TRUE(out.show);
    }
}

TEST(EntryPointConversion, GainsCountOnlyWhatTheCapLetIn) {
    EntryPointConversion out{};
    entry_convert_points_into(60000, out, [](int m, int n) { return m == 30 ? 0 : n; });
    EXPECT_EQ(out.gains[30], 0);
    EXPECT_EQ(out.gains[32], 4);
}

}  // namespace

namespace {

TEST_F(EntryWriteTest, ListNoticesComeInOrderAndInWindowsOfFiveLines) {
    server.answer = Session::Ok;
    EntryModeRegist m;
    m.chip_refund = {{30, 2}};
    m.owned_refund = {{31, 1}, {32, 4}};
    for (int i = 0; i < 7; ++i) m.granted.push_back({uint32_t(100 + i), false, 1011, 0, "PART"});
    const std::vector<int> notices = run(&m);
    // Refunds, then the grant in two windows (five lines, then two).
    EXPECT_EQ(notices, (std::vector<int>{4, 5, 6, 6}));
    EXPECT_TRUE(m.granted.empty());
    EXPECT_EQ(m.success, 1);
}

TEST_F(EntryWriteTest, ConvertedMaterialsShowInTheSeedWindowBeforeTheWriteIsDone) {
    server.answer = Session::Ok;
    EntryModeRegist m;
    w.pending_mode = -1;
    m.begin(&w);
    ASSERT_NE(m.seed_window, nullptr);
    m.conversion.show = 1;
    m.conversion.gains[30] = 3;
    m.conversion.before[30] = 5;
    int i = 0;
    for (; i < 2000 && m.phase != 6; ++i) {
        m.update(&w);
        run_tasks();
    }
    ASSERT_EQ(m.phase, 6);
    EXPECT_EQ(m.conversion.show, 0);
    EXPECT_EQ(m.seed_window->before[30], 5);
    EXPECT_NE(m.seed_window->state, 0);  // open
    for (int k = 0; k < 5; ++k) m.update(&w);
    EXPECT_EQ(m.success, 0);  // waits for the window
    m.seed_window->state = 0;  // closed
    m.update(&w);
    EXPECT_EQ(m.success, 1);
    EXPECT_EQ(sound.count(0x100C4), 1);
    m.end(&w);
    EXPECT_EQ(m.seed_window, nullptr);
}

// The version-up's refunds and grants through the customise operations, on a small item
// table: weapons 10 (arms 5) and 11 (arms 1011), chips 4459 and 6282..6284.
class ItemsCard : public TestCard {
public:
    CustomItemWork& items = pd.items;  // the player's item block in the card module
};

// A customise table with equipment supplied at game version 5.0 (10 a weapon, 11 a weapon
// bought earlier for materials 30 x4 and 31 x2, 12 a chip) and the four aim-correction
// chips (4459 made of material 20, 6282..6284 of material 21, three each).
class EntryGrants : public ::testing::Test {
protected:
    ItemsCard card;
    static constexpr uint32_t kSupplied = 0x05000000;
    void SetUp() override {
        CustomTableImage t;
        auto add = [&t](uint32_t id, uint32_t kind, uint32_t value, std::initializer_list<std::pair<uint16_t, uint16_t>> mats,
                        bool supplied) {
            CustomItem it;
            it.id = id;
            it.kind_word = supplied ? kind | uint32_t(CSTM_KIND_UNLOCK_LISTED) : kind;
            it.kind_value = value;
            it.own_index = uint16_t(t.items.size());
            it.sort_rank = uint8_t(20 - t.items.size());  // later ids sort first
            size_t k = 0;
            for (const auto& m : mats) {
                it.cond.materials[k][0] = m.first;
                it.cond.materials[k][1] = m.second;
                ++k;
            }
            it.cond.materials[k][0] = 0xFFFF;  // no more materials
            std::snprintf(it.name, sizeof it.name, "ITEM_%u", id);
            if (supplied) {
                it.unlock_index = uint16_t(t.unlocks.size());
                CustomUnlockRow u;
                u.item = uint16_t(id);
                u.flags = 0x1;  // supplied to everyone
                u.version = kSupplied;
                t.unlocks.push_back(u);
            }
            t.items.push_back(it);
        };
        add(10, CSTM_KIND_ARMS, 5, {{30, 1}}, true);
        add(11, CSTM_KIND_ARMS, 1011, {{30, 4}, {31, 2}}, true);
        add(12, CSTM_KIND_CHIP, 0, {{30, 1}}, true);
        add(4459, CSTM_KIND_CHIP, 0, {{20, 3}}, false);
        for (uint32_t id : {6282u, 6283u, 6284u}) add(id, CSTM_KIND_CHIP, 0, {{21, 3}}, false);
        ASSERT_TRUE(cstm_table_install(t));
        card.loaded = true;
    }
    void TearDown() override {
        cstm_table_release();
    }
    int material(int m) { return bytes::get_u16le(card.pd.stats.b + pdstats::MATERIALS + 2 * size_t(m)); }
};

TEST_F(EntryGrants, RefundsAndNewlyOwnedEquipment) {
    std::vector<EntryRefund> refund;
    std::vector<EntryGrant> granted;
    cstm_item_work_set_owned(&card.items, 11, true);  // bought before it was supplied
    ASSERT_FALSE(TestCard::slot_holds_player());
    // A card of the supplying version: nothing offered, nothing changes, nothing is stored.
    EXPECT_FALSE(entry_grant_version_items(refund, granted, kSupplied));
    EXPECT_TRUE(refund.empty() && granted.empty());
    EXPECT_FALSE(TestCard::slot_holds_player());

    // An older card: 11's materials come back, 10 and 12 become owned.
    EXPECT_TRUE(entry_grant_version_items(refund, granted, 0x03000000));
    ASSERT_EQ(refund.size(), 2u);
    EXPECT_EQ(material(30), 4);
    EXPECT_EQ(material(31), 2);
    ASSERT_EQ(granted.size(), 1u);  // the weapon only: 11 was owned, 12 is a chip
    EXPECT_EQ(granted[0].item, 10u);
    EXPECT_TRUE(granted[0].weapon);
    EXPECT_EQ(granted[0].arms, 5);
    for (uint32_t id : {10u, 11u, 12u}) EXPECT_TRUE(cstm_item_work_is_owned(&card.items, id)) << id;
    // The previous-ownership half follows the grant.
    EXPECT_EQ(0, std::memcmp(card.items.b + iwoff::OWNED, card.items.b + iwoff::OWNED_SAVED,
                             iwoff::OWNED_SAVED - iwoff::OWNED));
    EXPECT_TRUE(TestCard::slot_holds_player()) << "the grants are stored in save slot 0";
}

TEST_F(EntryGrants, AimChipRefunds) {
    struct Case {
        std::vector<uint32_t> owned;
        uint32_t flags;
        size_t lines;
        int material20, material21;
    };
    const Case cases[] = {
        {{}, 0, 0, 0, 0}, {{4459}, 0, 1, 3, 0}, {{4459, 6283}, 1, 2, 3, 3}, {{6282, 6284}, 1, 1, 0, 6}};
    for (const Case& c : cases) {
        card.items = CustomItemWork{};
        card.pd = PlayerData{};
        for (uint32_t id : c.owned) cstm_item_work_set_owned(&card.items, id, true);
        uint32_t flags = 0;
        std::vector<EntryRefund> list;
        const bool changed = entry_refund_aim_chips(flags, list);
        EXPECT_EQ(changed, !c.owned.empty());
        EXPECT_EQ(flags, c.flags);
        EXPECT_EQ(list.size(), c.lines);
        EXPECT_EQ(material(20), c.material20);
        EXPECT_EQ(material(21), c.material21);
        for (uint32_t id : {4459u, 6282u, 6283u, 6284u})
            EXPECT_FALSE(cstm_item_work_is_owned(&card.items, id)) << id << " withdrawn";
    }
}

// The defaults read the customise table's unlock list: rows supplied after the card's
// version count, refund the materials of owned items and grant the rest; rows without a
// version were supplied from the start and bring nothing at a version-up.
class EntryUnlockList : public EntryGrants {
protected:
    void SetUp() override {
        CustomTableImage t;
        auto add = [&t](uint32_t id, uint32_t version, uint16_t material, uint16_t amount) {
            CustomItem it;
            it.id = id;
            it.kind_word = CSTM_KIND_ARMS | CSTM_KIND_UNLOCK_LISTED;
            it.kind_value = 5;
            it.own_index = uint16_t(t.items.size());
            it.unlock_index = uint16_t(t.unlocks.size());
            it.cond.materials[0][0] = material;
            it.cond.materials[0][1] = amount;
            std::snprintf(it.name, sizeof it.name, "ITEM_%u", id);
            t.items.push_back(it);
            CustomUnlockRow u;
            u.item = uint16_t(id);
            u.flags = 0x1;  // supplied to everyone
            u.version = version;
            t.unlocks.push_back(u);
        };
        add(20, 0, 30, 7);            // from the start
        add(21, 0x05000000, 31, 4);   // 5.0
        add(22, 0x05000000, 31, 2);   // 5.0
        add(23, 0x02000000, 32, 9);   // 2.0, before the card
        ASSERT_TRUE(cstm_table_install(t));
        card.loaded = true;
    }
};

TEST_F(EntryUnlockList, DefaultsCountRefundAndGrantBySuppliedVersion) {
    constexpr uint32_t kCard = 0x03000000;  // 3.0
    EXPECT_EQ(entry_items_since(kCard), 2);
    EXPECT_EQ(entry_items_since(0), 4);
    // Bought before: 20 (from the start), 21 (5.0) and 23 (2.0); only 21 is refunded.
    for (uint32_t id : {20u, 21u, 23u}) cstm_item_work_set_owned(&card.items, id, true);
    std::vector<EntryRefund> refund;
    std::vector<EntryGrant> granted;
    EXPECT_TRUE(entry_grant_version_items(refund, granted, kCard));
    ASSERT_EQ(refund.size(), 1u);
    EXPECT_EQ(refund[0].material, 31);
    EXPECT_EQ(refund[0].count, 4);
    EXPECT_EQ(material(31), 4);
    EXPECT_EQ(material(30), 0);
    EXPECT_EQ(material(32), 0);
    // 22 is supplied now: owned and purchasable; 20..23 stay owned.
    ASSERT_EQ(granted.size(), 1u);
    EXPECT_EQ(granted[0].item, 22u);
    for (uint32_t id : {20u, 21u, 22u, 23u}) EXPECT_TRUE(cstm_item_work_is_owned(&card.items, id)) << id;
    EXPECT_TRUE(cstm_item_work_is_unlocked(&card.items, 22));
    // Without an unlock list nothing is granted.
    cstm_table_release();
    CustomItemWork w{};
    EXPECT_FALSE(entry_grant_supplied(w, kCard));
    EXPECT_EQ(entry_items_since(0), 0);
}

TEST_F(EntryUnlockList, AimChipWithdrawalGivesItsMaterialsBack) {
    CustomTableImage t;
    CustomItem it;
    it.id = 6283;
    it.kind_word = CSTM_KIND_CHIP;
    it.own_index = 0;
    it.cond.materials[0][0] = 12;
    it.cond.materials[0][1] = 3;
    it.cond.materials[1][0] = 0xFFFF;  // no material
    t.items.push_back(it);
    ASSERT_TRUE(cstm_table_install(t));
    cstm_item_work_set_owned(&card.items, 6283, true);
    uint32_t flags = 0;
    std::vector<EntryRefund> list;
    EXPECT_TRUE(entry_refund_aim_chips(flags, list));
    EXPECT_EQ(flags, 1u);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].material, 12);
    EXPECT_EQ(material(12), 3);
    EXPECT_FALSE(cstm_item_work_is_owned(&card.items, 6283));
    // Withdrawn once: the next check finds nothing.
    EXPECT_FALSE(entry_refund_aim_chips(flags, list));
}

TEST(EntryListTexts, RefundAndGrantLines) {
    std::vector<EntryRefund> refunds = {{30, 2}, {31, 1}, {32, 4}, {33, 9}, {34, 5}};
    char out[512];
    EXPECT_EQ(entry_refund_text(refunds, [](int m) { return m == 30 ? "ALPHA" : "BETA"; }, out, sizeof out), 4);
    EXPECT_STREQ(out, "ALPHA × 2\nBETA × 1\nBETA × 4\nBETA × 9\n");
    ASSERT_EQ(refunds.size(), 1u);  // the fifth waits for the next window
    EXPECT_EQ(entry_refund_text(refunds, nullptr, out, sizeof out), 1);
    EXPECT_STREQ(out, " × 5\n");

    std::vector<EntryGrant> grants = {
        {1, true, 12, 0x1 | 0x10, "RIFLE"},
        {2, true, 13, 0x10, "NO CLASS"},     // skipped
        {3, true, 1011, 0x1 | 0x10, "NONE"},  // no weapon: skipped
        {4, true, 14, 0x8 | 0x80, "BEACON"},
        {5, false, 1011, 0, "HEAD"},
    };
    EXPECT_EQ(entry_grant_text(grants, out, sizeof out), 3);
    EXPECT_STREQ(out, "強襲兵装の主武器「RIFLE」\n支援兵装の特別装備「BEACON」\n機体パーツ「HEAD」\n");
    EXPECT_TRUE(grants.empty());
    char tiny[8];
    std::vector<EntryGrant> one = {{6, false, 1011, 0, "A VERY LONG NAME"}};
    EXPECT_EQ(entry_grant_text(one, tiny, sizeof tiny), 0);  // no room: nothing half written
    EXPECT_STREQ(tiny, "");
    EXPECT_TRUE(one.empty());  // a line that can never fit is dropped, so the notices end

    EXPECT_EQ(entry_list_notice_flags(0), 0x1101u);
    EXPECT_EQ(entry_list_notice_flags(2), 0x2101u);
    EXPECT_EQ(entry_list_notice_flags(5), 0x4101u);
}

}  // namespace
