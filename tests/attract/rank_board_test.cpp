// The ranking board's sequencing with its ranking page view: which pages are shown per mode,
// which are skipped, what the board writes back to the cache, and the event slots.
#include "attract/rank_board.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "attract/rank_demo.h"
#include "attract/rank_view.h"
#include "base/bytes.h"
#include "base/task.h"
#include "core/frametiming.h"
#include "core/genparam.h"
#include "score/event_sched.h"
#include "score/score_imports.h"
#include "support/scoped_imports.h"

namespace {

// The schedule's clock: 17:00 local time.
constexpr int64_t kNow = 1800000000;
constexpr int64_t kDay = 86400;

// Puts an event running now (state 0x02 all day, three days left) into the parameters' slot.
void event_running(int slot, uint16_t id) {
    EventRecord r;
    r.id = id;
    r.start = kNow - 2 * kDay;
    r.end = kNow + 2 * kDay;
    r.open_time = 0x0700;   // the whole game day
    r.close_time = 0x0659;
    event_record_write(r, gen_param_live() + GP_EVENT_OFS + size_t(slot) * GP_EVENT_SIZE, GP_EVENT_SIZE);
}

class Board : public ::testing::Test {
protected:
    uint8_t saved[GP_EVENT_SIZE * GP_EVENT_COUNT] = {};
    ScopedImports<ScoreImports> clock{score_imports()};
    std::vector<int> opened;  // the entries whose pages the board opened, in order
    bool was_active = false;
    void SetUp() override {
        frame_step_scale = 1;
        task_system_init();
        rank_cache_clear();
        clock->now_utc = [](int64_t* out) {
            *out = kNow;
            return true;
        };
        gen_param_get(nullptr);
        std::memcpy(saved, gen_param_live() + GP_EVENT_OFS, sizeof saved);
    }
    void TearDown() override {
        close_all_tasks();
        std::memcpy(gen_param_live() + GP_EVENT_OFS, saved, sizeof saved);
    }
    void frame() {
        run_tasks();
        const RankView* v = rank_view_of_board();
        if (v->active && !was_active) opened.push_back(v->entry);
        was_active = v->active;
    }
    void store(int entry, uint16_t event_id = 0) {
        std::vector<uint8_t> a = rank_demo_answer(0, 20);
        RankCacheEntry* e = rank_cache_entry(entry);
        std::memcpy(e->answer, a.data(), a.size());
        e->valid = 1;
        e->event_id = event_id;
    }
    static void name_row(int entry, int row, const char* name) {
        uint8_t* r = rank_cache_row(entry, row);
        std::memset(r + RROW_NAME, 0, RROW_NAME_LEN);
        std::memcpy(r + RROW_NAME, name, std::strlen(name));
    }
    // Runs the board to its end; the frames it took.
    int run(int mode) {
        EXPECT_NE(rank_board_open(mode), nullptr);
        int n = 0;
        while (!rank_board_is_gone() && n < 40000) {
            frame();
            ++n;
        }
        EXPECT_TRUE(rank_board_is_gone());
        return n;
    }
};

TEST_F(Board, NationalWithoutDataShowsThisPeriodOnly) {
    run(0);
    EXPECT_EQ(opened, (std::vector<int>{0}));
}

TEST_F(Board, StoreWithLastPeriodOnly) {
    store(3);
    run(1);
    EXPECT_EQ(opened, (std::vector<int>{2, 3}));
}

// The page masks a filtered word in a name; the board writes the masked copy back once the
// page reached the rank-1 profile, and not when the page was closed before.
TEST_F(Board, SeenPageWritesTheVettedCopyBack) {
    store(0);
    name_row(0, 1, "バカ");
    run(0);
    EXPECT_EQ(rank_cache_entry(0)->vetted, 1);
    EXPECT_STREQ(reinterpret_cast<const char*>(rank_cache_row(0, 1) + RROW_NAME), "＊＊");
}

TEST_F(Board, UnseenPageLeavesTheCache) {
    store(0);
    name_row(0, 1, "バカ");
    ASSERT_NE(rank_board_open(0), nullptr);
    for (int i = 0; i < 30; ++i) frame();
    ASSERT_TRUE(rank_view_of_board()->active);
    rank_board_close();
    for (int i = 0; i < 10 && !rank_board_is_gone(); ++i) frame();
    EXPECT_TRUE(rank_board_is_gone());
    EXPECT_EQ(rank_cache_entry(0)->vetted, 0);
    EXPECT_STREQ(reinterpret_cast<const char*>(rank_cache_row(0, 1) + RROW_NAME), "バカ");
}

TEST_F(Board, EventModeWithoutQualifyingSlotEndsAtOnce) {
    // No fetch task: no event ids.
    EXPECT_LE(run(2), 2);
    EXPECT_TRUE(opened.empty());
}

TEST_F(Board, EventModeShowsRankedEventsAndSkipsMismatches) {
    ASSERT_NE(rkpl_task_open(), nullptr);
    run_tasks();
    RkplWork* f = rkpl_work();
    ASSERT_NE(f, nullptr);
    f->event_ids[0] = 0x2001;  // entry 4 holds it
    f->event_ids[1] = 0x2002;  // entry 5 holds another event: skipped
    f->event_ids[3] = 0x4003;  // entry 7
    event_running(0, 0x2001);
    event_running(1, 0x2002);
    event_running(2, 0x4003);
    ASSERT_EQ(rank_board_event_state(0x2001), 0x02u);
    store(4, 0x2001);
    store(5, 0x2999);
    store(7, 0x4003);
    run(2);
    EXPECT_EQ(opened, (std::vector<int>{4, 7}));
}

TEST_F(Board, FactionEventShowsTheStandings) {
    ASSERT_NE(rkpl_task_open(), nullptr);
    run_tasks();
    rkpl_work()->event_ids[2] = 0x1007;
    event_running(0, 0x1007);
    uint8_t* e = gen_param_live() + GP_EVENT_OFS;
    bytes::put_u32le(e + 864, 40);
    bytes::put_u32le(e + 868, 60);
    ASSERT_NE(rank_board_open(2), nullptr);
    run_tasks();
    run_tasks();
    EXPECT_TRUE(rank_board_shows_force());
    ASSERT_NE(rank_board_work(), nullptr);
    EXPECT_EQ(rank_board_work()->standings.leader, 1);
    int n = 0;
    while (!rank_board_is_gone() && n < 2000) {
        frame();
        ++n;
    }
    EXPECT_TRUE(rank_board_is_gone());
    EXPECT_TRUE(opened.empty());
    EXPECT_FALSE(rank_board_shows_force());
}

}  // namespace
