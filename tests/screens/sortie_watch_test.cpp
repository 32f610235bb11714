// The sortie screen opens when this cabinet's pilot comes into the battle, once per entry.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "base/task.h"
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

TEST(SortieWatch, TaskOpensOncePerEntryAndOnlyOneWatchRuns) {
    task_system_init();
    sortie_watch_links_reset();
    std::vector<int> states = {0, 1, 5, 5, 6, 6, 5, 0, 0, 1, 5};
    size_t frame = 0;
    int opened = 0, argument = -1;
    bool pilot = true;
    SortieWatchLinks& l = sortie_watch_links();
    l.pilot_state = [&](int* s) {
        *s = states[std::min(frame, states.size() - 1)];
        return pilot;
    };
    l.open = [&](int a) {
        ++opened;
        argument = a;
    };
    TaskInfo* t = sortie_watch_open();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(sortie_watch_open(), t);  // already watching
    for (frame = 0; frame < states.size(); ++frame) run_tasks();
    EXPECT_EQ(opened, 2);  // the first entry and the entry after leaving; not the revival
    EXPECT_EQ(argument, 0);  // the type page first
    // Without a pilot the record reads empty: the next pilot's entry opens again.
    pilot = false;
    run_tasks();
    pilot = true;
    states = {5};
    frame = 0;
    run_tasks();
    EXPECT_EQ(opened, 3);
    EXPECT_TRUE(sortie_watch_close());
    run_tasks();
    EXPECT_EQ(sortie_watch_work(), nullptr);
    close_all_tasks();
    sortie_watch_links_reset();
}

}  // namespace
