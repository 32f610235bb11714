// The attract sequence on a virtual clock with no movie files, no layouts and no ranking
// board: every step still shows its page and ends, so the manager's counter moves on.
#include "attract/adv.h"
#include "attract/rank_cache.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include <cstring>
#include <ctime>

#include "base/task.h"
#include "core/frametiming.h"
#include "core/genparam.h"
#include "score/event_sched.h"
#include "base/file.h"
#include "render/spr.h"
#include "render/spr_download.h"
#include "render/spr_write.h"

namespace {

class Attract : public ::testing::Test {
protected:
    uint8_t saved[GEN_PARAM_SIZE];
    void SetUp() override {
        frame_step_scale = 1;
        task_system_init();
        rank_cache_clear();  // other suites' boards leave rankings in the cache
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
            // Without ranking data a board shows this period's page alone (its rows read
            // NO-ENTRY, the last period's page is skipped): one page's length, not two.
            EXPECT_GT(n, 3000) << "step " << i;
            EXPECT_LT(n, 6000) << "step " << i;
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

// Every page takes the downloaded event images afresh: what the owners gave since the last
// page is what the next page shows.
TEST_F(Attract, EveryPageRefreshesTheDownloadedImages) {
    char tmpl[] = "/tmp/qvd_adv_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const std::string dir = tmpl;
    fs_init(dir.c_str(), (dir + "/extend").c_str());
    SprWriteBank b;
    TexsetTexture t;
    t.levels.push_back(spr_rgba_level(4, 4, std::vector<uint32_t>(16, 0xFFFFFFFF)));
    b.textures.push_back(t);
    b.sprites.push_back({"banner", 0, 0, 0, 4, 100});
    const std::vector<uint8_t> bytes = spr_write_bank(b);
    std::filesystem::create_directories(dir + "/opt/rom/dl");
    std::ofstream(dir + "/opt/rom/dl/event17", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    SprDownloads d;
    d.files = {{std::string(spr_bank_name(65)) + "17", "rom/dl/event17"}};
    d.setting_keys[0] = 17;
    int32_t counter = 0;
    for (const bool given : {true, false}) {
        if (given) spr_downloads_set(d);
        else spr_downloads_reset();
        counter = int32_t(uint8_t(counter + adv_start_step(counter)));
        run_tasks();  // the page's start loads the banks
        EXPECT_EQ(spr_event_key(0), given ? 17 : 0);
        close_all_tasks();
    }
    spr_event_banks_free();
    fs_init();
    std::filesystem::remove_all(dir);
}

}  // namespace
