// NetForm_EneBoss: the master's form relayed by the game server gives a replica the same
// status block and the same decided values; a replica applies the last of two forms once;
// received fields are checked before they are used.
#include <cmath>
#include <limits>

#include "ene_boss_fixture.h"

namespace {

// Runs the master and the replica of one boss battle on a single boss record. A test plays the
// master, captures the form it sends, passes it through relayed() and then turns the same cabinet
// into a replica with set_master_player(9). receive() stores a form and reports whether it was
// accepted; the next boss_frame() puts the stored values into the boss, its motion and the status
// block.
class BossSync : public BossBattle {
protected:
    void SetUp() override {
        BossBattle::SetUp();
        ene_boss_set_guide_flags(0);
    }
    // What the game server adds when it relays the master's form.
    static NetForm_EneBoss relayed(NetForm_EneBoss f) {
        // The form is taken by value, so the captured original stays as the master sent it.
        // Entries 1 and 3 of both arrays keep their sent values.
        f.cur_cost = -3;
        f.latest_count = 9;
        f.active_term[0] = 4;
        f.active_term[2] = 7;
        f.latest_objcnt[0] = 2;
        f.latest_objcnt[2] = 1;
        return f;
    }
};

TEST_F(BossSync, MasterToReplicaGivesTheSameStatusBlock) {
    BossRecord& b = boss();
    // This is a reference to the live status block, so assigning to it further down resets the
    // block that the boss code itself uses.
    BossStatus& st = ene_status_block();
    // The master's side in a down near its end.
    b.flags |= BOSS_F_MASTER | BOSS_F_JUMP_OWED | BOSS_F_SUBCORES_LOST;
    b.state = 4;
    b.vital = 1234.0f;
    b.damage_ratio = 2.5f;
    b.mortar_dir = 77;
    b.mortar_mode = 2;
    b.launcher_slot_mode = 5;
    // 0.375 is exactly representable in binary, as are 1234 and 2.5, so these values pass through
    // the form's float fields without rounding and can be compared exactly.
    motion->progress = 0.375;
    st.alert = 1;
    st.rush = true;
    st.pending_kind = 3;
    // 300 does not fit in eight bits. A count narrowed on the way would come back as 44 and fail
    // the kills check below.
    const uint16_t kills[4] = {1, 2, 300, 4};
    ene_boss_write_score_counts(kills, 6, 2);
    ene_boss_set_guide_flags(1u << 8 | 1u << 11 | 1u << 13);   // guide bits 11 and 13 set, 12 and 14 clear
    b.sync_countdown = 0;
    ene_boss_sync_send(b);
    ASSERT_EQ(boss_forms().size(), 1u);
    NetForm_EneBoss echo = relayed(*boss_forms()[0]);
    EXPECT_EQ(echo.stat, 4);
    EXPECT_EQ(echo.down_count, 2);
    // The master's own echo: its status block takes the relayed counters only.
    ASSERT_TRUE(receive(echo));
    ene_boss_sync_apply(b);
    // The copy is taken after the echo was applied, so it holds the relayed counters as well as
    // the master's own values. It has to be a copy because the live block is wiped next.
    const BossStatus expect = st;
    EXPECT_EQ(expect.cost_reserve, -3);
    EXPECT_EQ(expect.keys[2], 7);
    EXPECT_EQ(b.vital, 1234.0f);

    // This cabinet as a replica that knew nothing.
    set_master_player(9);
    // Everything the form carries is wiped or set to a different value first, so a match
    // afterwards can only come from applying the form.
    b.flags = 0;
    b.state = 3;
    b.vital = b.damage_ratio = 0;
    b.mortar_dir = b.mortar_mode = b.launcher_slot_mode = 0;
    motion->progress = motion->local_progress = 0;
    st = EneBossStatus();
    ene_boss_counts_reset(0);
    // Bits 11 to 13 start as the opposite of the master's, and bit 0 lies outside the copied
    // group. Applying the form must turn 0x1001 into 0x2801.
    ene_boss_set_guide_flags(1u << 12 | 1u);
    ASSERT_TRUE(receive(echo));
    boss_frame();
    EXPECT_EQ(st.down_count, expect.down_count);
    EXPECT_EQ(st.cost_reserve, expect.cost_reserve);
    EXPECT_EQ(st.ack_serial, expect.ack_serial);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(st.keys[i], expect.keys[i]) << i;
        EXPECT_EQ(st.counts[i], expect.counts[i]) << i;
    }
    EXPECT_EQ(st.pending_kind, expect.pending_kind);
    EXPECT_EQ(st.alert, expect.alert);
    EXPECT_EQ(st.alert_near, expect.alert_near);
    EXPECT_EQ(st.rush, expect.rush);
    EXPECT_EQ(b.state, 4);
    EXPECT_EQ(b.vital, 1234.0f);
    EXPECT_EQ(b.damage_ratio, 2.5f);
    EXPECT_EQ(b.flags & (BOSS_F_JUMP_OWED | BOSS_F_SUBCORES_LOST), BOSS_F_JUMP_OWED | BOSS_F_SUBCORES_LOST);
    EXPECT_EQ(b.mortar_dir, 77);
    EXPECT_EQ(b.mortar_mode, 2);
    EXPECT_EQ(b.launcher_slot_mode, 5);
    EXPECT_DOUBLE_EQ(motion->progress, 0.375);
    EXPECT_EQ(ene_boss_guide_flags() & (0xFu << 11 | 1u), (1u << 11 | 1u << 13 | 1u));   // bit 12 cleared to follow the master, bit 0 kept
    EXPECT_EQ(counts().downs, 2);
    EXPECT_EQ(counts().core_damage, 6);
    EXPECT_EQ(counts().kills[2], 300);
    EXPECT_TRUE(boss_forms().size() == 1u);   // a replica sends nothing
}

TEST_F(BossSync, TwoFormsBeforeOneUpdateApplyTheSecondOnce) {
    set_master_player(9);
    BossRecord& b = boss();
    // State 3 differs from the state in both forms, 6 and 4, so the check shows which of them was
    // applied.
    b.state = 3;
    NetForm_EneBoss first, second;
    first.stat = 6;
    first.vital = 10.0f;
    second.stat = 4;
    second.vital = 20.0f;
    second.down_count = 1;
    ASSERT_TRUE(receive(first));
    ASSERT_TRUE(receive(second));
    boss_frame();
    EXPECT_EQ(b.state, 4);
    EXPECT_EQ(b.vital, 20.0f);
    EXPECT_FALSE(b.flags & BOSS_F_SYNC_RECEIVED);
    // A local change after the form was used up: a second application would put 20 back.
    b.vital = 5.0f;
    boss_frame();
    EXPECT_EQ(b.vital, 5.0f);   // applied once only
}

// With refused set, the whole form must be turned away and nothing may change. Without it the form
// is accepted, its good fields apply and the bad field ends up as 0.
struct BadForm {
    const char* what;
    void (*spoil)(NetForm_EneBoss&);
    bool refused;
};

TEST_F(BossSync, ReceivedFieldsAreCheckedBeforeUse) {
    // Being constexpr, it can be read in the lambdas without a capture, which lets them convert to
    // the plain function pointer in BadForm.
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    const BadForm cases[] = {
        {"state -1", [](NetForm_EneBoss& f) { f.stat = -1; }, true},
        {"state 10", [](NetForm_EneBoss& f) { f.stat = 10; }, true},
        {"state huge", [](NetForm_EneBoss& f) { f.stat = 0x7FFFFFFF; }, true},
        {"vital NaN", [](NetForm_EneBoss& f) { f.vital = kNaN; }, true},
        {"progress infinite", [](NetForm_EneBoss& f) { f.progress = std::numeric_limits<float>::infinity(); }, true},
        {"ratio NaN", [](NetForm_EneBoss& f) { f.ap_ratio = kNaN; }, true},
        {"progress below 0", [](NetForm_EneBoss& f) { f.progress = -0.5f; }, true},
        {"progress beyond 2", [](NetForm_EneBoss& f) { f.progress = 3.0f; }, true},
        {"event key 40", [](NetForm_EneBoss& f) { f.active_term[1] = 40; }, false},
        {"pending kind 9", [](NetForm_EneBoss& f) { f.flag = 9u << 15; }, false},
    };
    set_master_player(9);
    BossRecord& b = boss();
    for (const BadForm& c : cases) {
        SCOPED_TRACE(c.what);
        b.state = 3;
        b.vital = 50.0f;
        ene_status_block().down_count = 0;
        NetForm_EneBoss f;
        // The form is valid before spoil() changes one field, so a refusal can only be due to that
        // field. The kind occupies the flag bits from 15 up, hence 9u << 15 for kind 9.
        f.stat = 3;
        f.vital = 60.0f;
        f.down_count = 3;
        c.spoil(f);
        EXPECT_EQ(receive(f), !c.refused);
        boss_frame();
        EXPECT_EQ(b.state, 3);
        // 50 is the value set before the form and 60 the one it carries, so the result tells a
        // dropped form from an applied one.
        EXPECT_EQ(b.vital, c.refused ? 50.0f : 60.0f);
        EXPECT_EQ(ene_status_block().down_count, c.refused ? 0 : 3);
        EXPECT_EQ(ene_status_block().keys[1], 0);
        EXPECT_EQ(ene_status_block().pending_kind, 0);
        EXPECT_TRUE(std::isfinite(motion->progress));
    }
}

}  // namespace
