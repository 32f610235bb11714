// The switching protocol over the four owning tasks with a counting object: unknown and
// refused numbers, the same number again, the two-frame switch, the closing hold, and the
// card entry's task (done with a request pending, exit in the middle of a switch).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hud/wipe.h"
#include "screens/screens_wipe.h"
#include "screens/entry_fixture.h"
#include "screens/entry/card_entry.h"
#include "screens/screen_object.h"

namespace {

struct Log {
    int made = 0, begun = 0, updated = 0, ended = 0, destroyed = 0;
    std::vector<std::string> order;
};
Log g_log;

struct Work {
    int dummy;
};
class Counting : public ScreenObject<Work> {
public:
    explicit Counting(int n) : n_(n) { ++g_log.made; }
    ~Counting() override {
        ++g_log.destroyed;
        g_log.order.push_back("destroy" + std::to_string(n_));
    }
    void begin(Work*) override {
        ++g_log.begun;
        g_log.order.push_back("begin" + std::to_string(n_));
    }
    bool update(Work*) override {
        ++g_log.updated;
        return false;
    }
    void end(Work*) override {
        ++g_log.ended;
        g_log.order.push_back("end" + std::to_string(n_));
    }

private:
    int n_;
};
// Knows numbers 0..4.
ScreenObject<Work>* make(Work*, int32_t n) { return n >= 0 && n <= 4 ? new Counting(n) : nullptr; }

struct Owner {
    ScreenOwner owner;
    ScreenObject<Work>* obj = nullptr;
    int32_t current = -1;
    int32_t pending;
    Work work{};
    explicit Owner(ScreenOwner o) : owner(o), pending(screen_switch_rule(o).none) {}
    bool step(bool closing = false) { return screen_switch_step(owner, obj, current, pending, &work, make, closing); }
    void exit() { screen_object_release(obj, &work); }
};

TEST(ScreenSwitch, ByTableOverTheFourOwners) {
    struct Case {
        ScreenOwner owner;
        int frames_to_switch;  // frames from a request (with an object present) to the new object
        bool same_again_remade;
        bool held_while_closing;
    } cases[] = {
        {ScreenOwner::CardEntry, 1, true, true},
        {ScreenOwner::ModeSelect, 2, true, true},
        {ScreenOwner::Results, 1, false, false},
        {ScreenOwner::EventReports, 1, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.owner));
        g_log = Log{};
        Owner o(c.owner);
        o.pending = 1;
        EXPECT_TRUE(o.step());
        ASSERT_NE(o.obj, nullptr);
        EXPECT_EQ(o.current, 1);
        EXPECT_EQ(o.pending, screen_switch_rule(c.owner).none);
        // Another number: the old object is ended and destroyed before the new one begins.
        o.pending = 2;
        int frames = 0;
        do {
            o.step();
            ++frames;
        } while (o.current != 2 && frames < 5);
        EXPECT_EQ(frames, c.frames_to_switch);
        EXPECT_EQ(g_log.order, (std::vector<std::string>{"begin1", "end1", "destroy1", "begin2"}));
        // The same number again.
        o.pending = 2;
        o.step();
        o.step();
        EXPECT_EQ(g_log.made, c.same_again_remade ? 3 : 2);
        // A number the factory does not know leaves no object.
        o.pending = 3;
        o.step();
        o.step();
        o.pending = 9;
        o.step();
        o.step();
        EXPECT_EQ(o.obj, nullptr);
        EXPECT_EQ(o.current, 9);
        // While closing.
        o.pending = 4;
        EXPECT_EQ(o.step(true), !c.held_while_closing);
        EXPECT_EQ(o.current == 4, !c.held_while_closing);
        o.step();
        EXPECT_EQ(o.current, 4);
        o.exit();
        EXPECT_EQ(g_log.begun, g_log.made);
        EXPECT_EQ(g_log.ended, g_log.made);
        EXPECT_EQ(g_log.destroyed, g_log.made);
    }
}

TEST(ScreenSwitch, NumbersOutsideTheTableAreRefusedAndTheScreenStays) {
    for (ScreenOwner owner : {ScreenOwner::CardEntry, ScreenOwner::Results}) {
        g_log = Log{};
        Owner o(owner);
        o.pending = 2;
        o.step();
        for (int32_t bad : {11, 57, -5}) {
            o.pending = bad;
            EXPECT_FALSE(o.step()) << bad;
            EXPECT_EQ(o.current, 2);
            EXPECT_NE(o.obj, nullptr);
            EXPECT_EQ(o.pending, screen_switch_rule(owner).none);
        }
        o.exit();
        EXPECT_EQ(g_log.ended, 1);
    }
}

TEST(ScreenSwitch, ExitBetweenTheTwoFramesOfASwitchEndsEverythingOnce) {
    g_log = Log{};
    Owner o(ScreenOwner::ModeSelect);
    o.pending = 1;
    o.step();
    o.pending = 2;
    o.step();  // the old one ended and destroyed; the new one not made yet
    EXPECT_EQ(o.obj, nullptr);
    o.exit();
    EXPECT_EQ(g_log.made, 1);
    EXPECT_EQ(g_log.ended, 1);
    EXPECT_EQ(g_log.destroyed, 1);
}

// ---- The card entry's own use of it.
struct ModeLog {
    int begun = 0, ended = 0, destroyed = 0;
    bool done_next = false;
    int32_t request = -1;  // written into the pending mode by update
};
ModeLog g_modes;
class CountingMode : public EntryModeBase {
public:
    ~CountingMode() override { ++g_modes.destroyed; }
    void begin(CardEntryWork*) override { ++g_modes.begun; }
    void end(CardEntryWork*) override { ++g_modes.ended; }
    bool update(CardEntryWork* w) override {
        if (g_modes.request >= 0) w->pending_mode = g_modes.request;
        return g_modes.done_next;
    }
};

class EntrySwitch : public EntryTest {
protected:
    void SetUp() override {
        EntryTest::SetUp();
        g_modes = ModeLog{};
        for (int m = 0; m < 10; ++m) entry_mode_register(m, [] { return static_cast<EntryModeBase*>(new CountingMode); });
        ASSERT_TRUE(card_entry_task_open());
        run_tasks();
        ASSERT_NE(card_entry_work(), nullptr);
    }
    void TearDown() override {
        EntryTest::TearDown();
        entry_modes_reset();
    }
};

TEST_F(EntrySwitch, DoneWithARequestPendingFinishes) {
    run_tasks();
    CardEntryWork* w = card_entry_work();
    EXPECT_EQ(w->current_mode, 0);
    g_modes.request = 3;
    g_modes.done_next = true;
    run_tasks();
    EXPECT_EQ(w->pending_mode, ENTRY_FINISHED);
    EXPECT_EQ(w->closing, 1);
    EXPECT_EQ(card_entry_get_mode(), ENTRY_FINISHED);
    g_modes.request = -1;
    for (int i = 0; i < 3; ++i) run_tasks();  // no wipe task: covered at once
    EXPECT_EQ(w->current_mode, ENTRY_FINISHED);
    EXPECT_EQ(w->mode, nullptr);
    EXPECT_EQ(g_modes.begun, 1);
    EXPECT_EQ(g_modes.ended, 1);
    EXPECT_EQ(g_modes.destroyed, 1);
    EXPECT_EQ(card_entry_result(), 2);  // no game points
}

TEST_F(EntrySwitch, TheSwitchWaitsForTheWipeAndExitEndsTheObjectStillShown) {
    screens_wipe_open();
    run_tasks();
    CardEntryWork* w = card_entry_work();
    g_modes.done_next = true;
    run_tasks();
    EXPECT_EQ(w->closing, 1);
    run_tasks();  // the wipe starts
    EXPECT_NE(w->mode, nullptr);  // the old screen stays until covered
    close_all_tasks();
    EXPECT_EQ(g_modes.begun, 1);
    EXPECT_EQ(g_modes.ended, 1);
    EXPECT_EQ(g_modes.destroyed, 1);
}

TEST_F(EntrySwitch, ResultAndModeWithoutTheTask) {
    close_all_tasks();
    EXPECT_EQ(card_entry_result(), 2);
    EXPECT_EQ(card_entry_get_mode(), -1);
}

}  // namespace
