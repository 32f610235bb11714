// The attract sequence on a virtual clock with no movie files, no layouts and no ranking
// board: every step still shows its page and ends, so the manager's counter moves on.
#include "attract/adv.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include <cstring>
#include <ctime>

#include "base/task.h"
#include "core/frametiming.h"
#include "core/genparam.h"
#include "score/event_sched.h"
#include "ui2d/spr_download.h"

namespace {

class Attract : public ::testing::Test {
protected:
    uint8_t saved[GEN_PARAM_SIZE];
    void SetUp() override {
        frame_step_scale = 1;
        task_system_init();
        gen_param_get(saved);
        for (int s = 0; s < GP_EVENT_COUNT; ++s) std::memset(gen_param_live() + GP_EVENT_OFS + size_t(s) * GP_EVENT_SIZE, 0, 48);
    }
    void TearDown() override {
        close_all_tasks();
        std::memcpy(gen_param_live(), saved, sizeof saved);
        adv_set_order(nullptr);
    }
    // An event of the parameters held all day from yesterday to tomorrow.
    static void hold_an_event() {
        EventRecord e;
        e.id = 0x3001;
        const int64_t now = int64_t(std::time(nullptr));
        e.start = now - 86400;
        e.end = now + 86400;
        e.open_time = 0;
        e.close_time = uint16_t(23 << 8 | 59);
        event_record_write(e, gen_param_live() + GP_EVENT_OFS, GP_EVENT_SIZE);
        ASSERT_GT(event_sched_count(0x42), 0) << "the event is held";
    }
    // Runs one step to its end; the page kind shown and the frames it took.
    int run_step(int32_t& counter, int* frames_taken = nullptr) {
        const int used = adv_start_step(counter);
        EXPECT_GE(used, 1);
        int kind = -1, n = 0;
        // A missing movie is given up by the movie task's opener thread: wait in real time too.
        for (; n < 100000 && adv_work(); ++n) {
            run_tasks();
            if (adv_work()) kind = adv_work()->page_kind;
            if (kind >= 1 && kind <= 3) std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        EXPECT_EQ(adv_work(), nullptr) << "the page did not end";
        counter = int32_t(uint8_t(counter + used));
        if (frames_taken) *frames_taken = n;
        return kind;
    }
};

TEST_F(Attract, TenStepsWithNothingToShowStillAdvancePageByPage) {
    int32_t counter = 0;
    std::vector<int> kinds;
    for (int i = 0; i < 10; ++i) {
        int n = 0;
        const int kind = run_step(counter, &n);
        kinds.push_back(kind);
        if (kind >= 6) {
            EXPECT_LT(n, 10) << "step " << i;  // a board page without a board ends at once
        }
    }
    // No event held: the event-ranking page is passed over and its slot's board shown.
    EXPECT_EQ(kinds, (std::vector<int>{1, 3, 6, 7, 1, 3, 6, 7, 1, 3}));
    EXPECT_EQ(counter, 12);  // steps 2 and 7 used two
}

TEST_F(Attract, EventPageWithoutEventIdsEndsAtOnce) {
    hold_an_event();
    int32_t counter = 2;
    int n = 0;
    EXPECT_EQ(run_step(counter, &n), 8);
    EXPECT_EQ(counter, 3);
    EXPECT_LT(n, 10);
}

TEST_F(Attract, CounterWrapShowsTheFirstMovieTwice) {
    int32_t counter = 255;
    EXPECT_EQ(run_step(counter), 1);
    EXPECT_EQ(counter, 0);
    EXPECT_EQ(run_step(counter), 1);
}

TEST_F(Attract, TitlePageWithoutItsLayoutEndsAfterItsTime) {
    static const int32_t kTitleOrder[5] = {4, 5, 4, 5, 4};
    adv_set_order(kTitleOrder);
    int32_t counter = 0;
    int n = 0;
    EXPECT_EQ(run_step(counter, &n), 4);
    EXPECT_GE(n, ADV_TITLE_SECONDS * 60);
    EXPECT_LE(n, ADV_TITLE_SECONDS * 60 + 2);
    EXPECT_EQ(run_step(counter, &n), 5);  // the empty page ends at once
    EXPECT_LE(n, 2);
}

TEST(AttractOrder, PreviousPageKindTwoNeverHolds) {
    for (int c = 0; c < 10; ++c) EXPECT_FALSE(adv_prev_page_is_kind2(c));
}

// Every page takes the downloaded event and advertisement images afresh: the store is asked
// for the event keys and advertisement ids once per page.
class CountingStore : public SprDownloadSource {
public:
    int event_asks = 0, advert_asks = 0;
    uint16_t event_key(int, bool from_schedule) override {
        if (!from_schedule) ++event_asks;
        return 0;
    }
    uint32_t advert_id(int) override {
        ++advert_asks;
        return 0;
    }
};

TEST_F(Attract, EveryPageRefreshesTheDownloadedImages) {
    CountingStore store;
    spr_set_download_source(&store);
    int32_t counter = 0;
    run_step(counter);
    const int events_once = store.event_asks, adverts_once = store.advert_asks;
    EXPECT_GT(events_once, 0);
    EXPECT_GT(adverts_once, 0);
    run_step(counter);
    EXPECT_EQ(store.event_asks, 2 * events_once);
    EXPECT_EQ(store.advert_asks, 2 * adverts_once);
    spr_set_download_source(nullptr);
}

}  // namespace
