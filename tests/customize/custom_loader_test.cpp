// The custom data loader on the demo set's object sets (the starting robot's parts share
// the demo robot's set), timed by a test clock: a slot a step, each set loaded and released
// once, a slot whose set never finishes its background load given up at 20 seconds.
#include "customize/custom_loader.h"

#include "customize/custom_data.h"
#include "cstm_fixture.h"
#include "cstm_rom.h"

namespace {

uint32_t g_clock = 0;

class CstmLoaderTest : public CstmTest {
protected:
    CstmDemoRom rom;
    CustomData cd;
    CustomDataLoader l;
    int robot_set = -1;  // the starting robot's object set
    void SetUp() override {
        CstmTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(rom.open());
        g_clock = 0;
        cstm_imports().clock_usec = [] { return g_clock; };
        cstm_custom_data_init(&cd);
        custom_loader_clear(&l);
        robot_set = objset_find_set("robot_demo");
        ASSERT_GE(robot_set, 0);
    }
    void TearDown() override {
        custom_loader_release_if_used(&l);
        CstmDemoRom::close();
        CstmTest::TearDown();
    }
    // Steps until done, the object sets' background loads stepped each frame unless
    // `stalled`; the steps taken.
    int steps_until_done(bool stalled = false) {
        int n = 0;
        while (custom_loader_step(&l, false) && n < 100) {
            ++n;
            if (!stalled) objset_step();
            g_clock += 16667;
        }
        return n + 1;
    }
};

}  // namespace

TEST_F(CstmLoaderTest, EmptySetUpTakesOneStepPerSlot) {
    CustomData empty;
    custom_loader_begin(&empty, &l);
    EXPECT_EQ(l.state, 1);
    EXPECT_EQ(steps_until_done(), 22);
    EXPECT_EQ(l.state, 3);
    EXPECT_FALSE(custom_loader_is_loading(&l));
    EXPECT_EQ(CstmDemoRom::sets_held(), 0);
}

TEST_F(CstmLoaderTest, LoadsAndReleasesEachResourceOnce) {
    custom_loader_begin(&cd, &l);
    EXPECT_EQ(objset_references(robot_set), 0) << "nothing loads before the first step";
    // A slot a step, and one more while the body's set finishes its background load (the
    // other parts share it).
    EXPECT_EQ(steps_until_done(), 23);
    EXPECT_EQ(l.failed, 0u);
    EXPECT_GT(objset_references(robot_set), 0);
    EXPECT_TRUE(objset_flags(robot_set) & OBJSET_COMPLETE);
    EXPECT_FALSE(objset_is_loading(-1));
    custom_loader_release(&l);
    EXPECT_EQ(l.state, 0);
    EXPECT_EQ(CstmDemoRom::sets_held(), 0) << "every reference taken given back";
    custom_loader_release_if_used(&l);  // idle: nothing more
    EXPECT_EQ(CstmDemoRom::sets_held(), 0);
}

TEST_F(CstmLoaderTest, SlotThatNeverBecomesReadyIsAbandonedAtTwentySeconds) {
    custom_loader_begin(&cd, &l);
    // Slot 0 is empty and the demo head lists no set of its own: slot 2, the body, is the
    // first to load, and its set's background load stalls.
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(custom_loader_step(&l, false));
    EXPECT_EQ(l.slot, 2);
    EXPECT_TRUE(objset_is_loading(robot_set));
    g_clock += 20000000;
    EXPECT_TRUE(custom_loader_step(&l, false));  // exactly 20 s: still waiting
    EXPECT_EQ(l.slot, 2);
    g_clock += 1;
    EXPECT_TRUE(custom_loader_is_loading(&l));    // past the limit: still loading, warned
    EXPECT_FALSE(custom_loader_step(&l, false));  // given up; the load ends
    EXPECT_EQ(l.state, 3);
    EXPECT_EQ(l.failed, 1u << 2);
    EXPECT_EQ(CstmDemoRom::sets_held(), 0) << "the slot's set freed at once, later slots never started";
    custom_loader_release(&l);
    EXPECT_EQ(objset_references(robot_set), 0) << "not freed twice";
}

TEST_F(CstmLoaderTest, ReleaseInTheMiddleFreesUpToTheStartedSlot) {
    custom_loader_begin(&cd, &l);
    for (int i = 0; i < 3; ++i) custom_loader_step(&l, false);  // slot 2 started, its load stalls
    EXPECT_EQ(l.slot, 2);
    EXPECT_EQ(l.slot_started, 1);
    EXPECT_EQ(objset_references(robot_set), 1);
    custom_loader_release(&l);
    EXPECT_EQ(CstmDemoRom::sets_held(), 0);
    EXPECT_FALSE(objset_is_loading(-1));
}

TEST_F(CstmLoaderTest, FinishLoadsEverythingAtOnce) {
    custom_loader_begin(&cd, &l);
    EXPECT_TRUE(custom_loader_finish(&l));
    EXPECT_EQ(l.state, 3);
    EXPECT_EQ(l.failed, 0u);
    EXPECT_TRUE(objset_flags(robot_set) & OBJSET_COMPLETE) << "no background step needed";
    custom_loader_release(&l);
    EXPECT_EQ(CstmDemoRom::sets_held(), 0);
}
