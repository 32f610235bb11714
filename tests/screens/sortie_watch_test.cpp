// The sortie screen opens when this cabinet's pilot comes into the battle, once per entry.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "base/task.h"
#include "player/player_system.h"
#include "player/player_work.h"
#include "screens/gameseq/sortie.h"
#include "screens/gameseq_fixture.h"
#include "screens/gameseq/sortie_watch.h"

namespace {

TEST(SortieWatch, EntryEdgesByState) {
    struct Case {
        int previous, state;
        bool opens;
    };
    const Case cases[] = {
        {0, 1, true},  {0, 5, true},  {2, 5, true},   {6, 1, true},  {7, 1, true},  // entries
        {1, 5, false}, {5, 5, false}, {6, 5, false},  {7, 5, false},  // entering -> active; a revival
        {1, 1, false}, {5, 6, false}, {5, 0, false},  {0, 0, false},
    };
    for (const Case& c : cases) EXPECT_EQ(sortie_entry_edge(c.previous, c.state), c.opens) << c.previous << "->" << c.state;
}

// The real pilot record and the real sortie screen: the screen opens on the first entry
// and on the entry after leaving, not on a revival, and not without a pilot.
class SortieWatchTask : public GameSeqTest {
protected:
    void SetUp() override {
        GameSeqTest::SetUp();
        player_system().reset_all();
    }
    void TearDown() override {
        close_all_tasks();
        player_system().reset_all();
        GameSeqTest::TearDown();
    }
    // One frame with the pilot's record in `state`; the screen that opened is closed again
    // so the next entry can open it.
    int frame_with(int state) {
        if (PlayerWork* w = player_system().get_player_work(kPilot)) w->state = state;
        frame();
        const bool opened = sortie_screen_is_open();
        if (opened) {
            sortie_screen_close();
            for (int i = 0; i < 5 && sortie_screen_is_open(); ++i) frame();
            EXPECT_FALSE(sortie_screen_is_open());
        }
        return opened ? 1 : 0;
    }
    static constexpr int kPilot = 5;
};

TEST_F(SortieWatchTask, OpensTheSortieScreenOncePerEntryOfTheRealPilot) {
    TaskInfo* t = sortie_watch_open();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(sortie_watch_open(), t);  // already watching
    // No pilot yet: nothing to watch.
    EXPECT_EQ(frame_with(1), 0);
    ASSERT_TRUE(player_system().enter_local(kPilot, false, 0, "PILOT"));
    player_system().set_local_player(kPilot);
    int opened = 0;
    for (int state : {0, 1, 5, 5, 6, 6, 5, 0, 0, 1, 5}) opened += frame_with(state);
    EXPECT_EQ(opened, 2);  // the first entry and the entry after leaving; not the revival
    ASSERT_NE(sortie_watch_work(), nullptr);
    EXPECT_EQ(sortie_watch_work()->opened, 2);
    EXPECT_TRUE(sortie_watch_close());
    frame();
    EXPECT_EQ(sortie_watch_work(), nullptr);
}

}  // namespace
