// The ranking fetch task against a scripted venue file client on a virtual clock: what is
// stored, which to-fetch flags remain, what update flags do; answers that fail the checks;
// the rank a score reaches.
#include "attract/rank_cache.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "attract/rank_demo.h"
#include "base/bytes.h"
#include "base/task.h"
#include "core/frametiming.h"
#include "modes/sysmode.h"
#include "netservice/netservice_imports.h"
#include "netservice/venuelink.h"
#include "screens/screens_imports.h"
#include "support/scoped_imports.h"

namespace {

// State of the scripted file client. The import hooks below are plain functions that cannot
// capture the fixture, so they reach the running test's copy through g_v, and a test changes the
// client's behaviour by writing these fields between frames.
struct Venue {
    bool up = true;
    bool refuse = false;
    int outcome = 0;            // what result answers once the wait is over: 0 done, -1 failed
    int pending_frames = 0;     // frames a request stays pending
    std::vector<uint8_t> answer;
    uint32_t flags = 0;
    std::vector<std::string> sent;
    int taken = 0;  // answers taken (the client forgets the request then)
    int next_id = 1, left = 0;
};
Venue* g_v = nullptr;

// Runs the real fetch task with its link to the venue replaced. Time passes only through frames(),
// one run_tasks() a frame, so a test decides exactly how far a request has come when it checks.
class RankFetch : public ::testing::Test {
protected:
    Venue v;
    ScopedImports<ScreensImports> imports{screens_imports()};
    ScopedImports<NetserviceImports> venue{netservice_imports()};
    int saved_mode = 0;
    void SetUp() override {
        frame_step_scale = 1;
        task_system_init();
        g_v = &v;
        v.answer = rank_demo_answer(0, 50);
        saved_mode = sysmode_state().mode;
        // The mode is global state that outlives the test, which is why TearDown puts the old
        // value back.
        sysmode_state().mode = 3;  // idle: the fetch runs
        imports->title_link_level = [] { return 1; };
        NetserviceImports& l = *venue;
        l.venue_available = [] { return g_v->up; };
        l.venue_request = [](const char* text) -> int32_t {
            if (g_v->refuse) return -1;
            g_v->sent.push_back(text);
            // The wait is reloaded for each accepted request; a refused one returns earlier and
            // leaves neither a text in sent nor an id.
            g_v->left = g_v->pending_frames;
            return g_v->next_id++;
        };
        l.venue_take_response = [](int32_t, std::string* answer) -> int32_t {
            // With pending_frames 2, two polls answer 1 (still pending) and the third gets the
            // result; with 0 the first poll already does.
            if (g_v->left-- > 0) return 1;
            // Counted before the outcome is looked at, so a failed request counts as taken too. On
            // failure the answer string is left untouched.
            ++g_v->taken;
            if (g_v->outcome != 0) return g_v->outcome;
            answer->assign(g_v->answer.begin(), g_v->answer.end());
            return 0;
        };
        // The shift binds tighter than the mask: flags 0x10 with n = 4 gives 0x10 >> 4 = 1, then 1
        // & 1, so the bit reads as set.
        l.venue_test_update_bit = [](int n) { return (g_v->flags >> n & 1) != 0; };
        l.venue_clear_update_bit = [](int n) { g_v->flags &= ~(1u << n); };
        // Opened last, when the hooks, the answer and the mode are in place for the task's first
        // frame.
        ASSERT_NE(rkpl_task_open(), nullptr);
    }
    void TearDown() override {
        // The tasks must go before g_v is cleared, because the hooks dereference it without a
        // check.
        close_all_tasks();
        sysmode_state().mode = saved_mode;
        g_v = nullptr;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) run_tasks();
    }
    RkplWork* w() { return rkpl_work(); }
    // Runs until the first request has been answered (or not) and the task chooses again.
    void first_fetch() {
        for (int i = 0; i < 20 && v.sent.empty(); ++i) frames(1);
        frames(v.pending_frames + 3);
    }
};

struct FetchCase {
    const char* name;
    size_t size;
    int outcome;
    int pending;
    bool up, refuse;
    bool stored;
    bool flag_left;  // entry 1 still to fetch
};
// The size cases sit on both sides of RANK_ANSWER_SIZE, one byte short and four bytes long. Stored
// and flag_left are opposites in every row: an entry stays marked until a whole answer has been
// stored.
const FetchCase kFetches[] = {
    {"GoodAnswer", RANK_ANSWER_SIZE, 0, 2, true, false, true, false},
    {"Short", RANK_ANSWER_SIZE - 1, 0, 0, true, false, false, true},
    {"Long", RANK_ANSWER_SIZE + 4, 0, 0, true, false, false, true},
    {"Timeout", RANK_ANSWER_SIZE, -2, 5, true, false, false, true},
    {"ClientDown", RANK_ANSWER_SIZE, 0, 0, false, false, false, true},
    {"RefusedSend", RANK_ANSWER_SIZE, 0, 0, true, true, false, true},
};
class RankFetchTable : public RankFetch, public ::testing::WithParamInterface<FetchCase> {};

TEST_P(RankFetchTable, StoredOnlyWholeAndTheFlagKeptUntilThen) {
    const FetchCase& c = GetParam();
    // Only the length is changed, by cutting the last byte or appending zeros, so a refusal here
    // comes from the size and not from bad rows.
    v.answer.resize(c.size, 0);
    v.outcome = c.outcome;
    v.pending_frames = c.pending;
    v.up = c.up;
    v.refuse = c.refuse;
    frames(2);  // init, then entry 1 chosen
    // Covers the pending polls plus a few frames for sending and storing: Timeout, with 5 pending,
    // gets 9 frames.
    frames(c.pending + 4);
    const RankCacheEntry* e = rank_cache_entry(1);
    EXPECT_EQ(e->valid, c.stored ? 1 : 0);
    ASSERT_NE(w(), nullptr);
    EXPECT_EQ(w()->to_fetch[1], c.flag_left ? 1 : 0);
    if (c.up && !c.refuse) {
        ASSERT_FALSE(v.sent.empty());
        // The first request is checked by index, since the task may have moved on to further
        // entries by now.
        EXPECT_EQ(v.sent[0], "get_ranking -kind 0 -zone 1");
        EXPECT_GE(v.taken, 1);  // every answered request is taken from the client
    } else {
        EXPECT_EQ(v.taken, 0);
    }
    if (c.stored) {
        EXPECT_STREQ(reinterpret_cast<const char*>(rank_cache_row(1, 1) + RROW_NAME), "PILOT01");
        EXPECT_EQ(e->vetted, 0);
    } else {
        EXPECT_STREQ(reinterpret_cast<const char*>(rank_cache_row(1, 1) + RROW_NAME), "NO-ENTRY");
    }
}
INSTANTIATE_TEST_SUITE_P(Table, RankFetchTable, ::testing::ValuesIn(kFetches),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RankFetch, FailedEntryIsFetchedAgainInTheNextCycle) {
    v.outcome = -1;
    frames(40);
    EXPECT_EQ(w()->to_fetch[1], 1);
    const size_t before = v.sent.size();
    v.outcome = 0;
    // A failed entry is not retried at once but after the pause; at a nominal 60 frames a second
    // this runs 3600 + 20 frames.
    frames(int(nominal_fps * 60.0f) + 20);  // the pause, then the next cycle
    EXPECT_GT(v.sent.size(), before);
    EXPECT_EQ(rank_cache_entry(1)->valid, 1);
    EXPECT_EQ(w()->to_fetch[1], 0);
}

TEST_F(RankFetch, UpdateFlagDuringThePauseWaitsForTheNextCycle) {
    frames(60);  // the first cycle: every entry fetched (events without ids are passed over)
    // The checks that follow mean something only if the task is already pausing here.
    ASSERT_GT(w()->pause, 0);
    const size_t before = v.sent.size();
    v.flags |= 1u << 4;  // the store ranking of this period
    frames(100);
    EXPECT_EQ(v.sent.size(), before);
    // The update bit must survive the pause; clearing it before the entry is fetched again would
    // lose the update.
    EXPECT_NE(v.flags & (1u << 4), 0u);
    frames(int(nominal_fps * 60.0f));
    ASSERT_GT(v.sent.size(), before);
    // Every entry is up to date except the one bit 4 marks, so its request is the last one sent.
    EXPECT_EQ(v.sent.back(), "get_ranking -kind 1 -zone 0");
    EXPECT_EQ(v.flags & (1u << 4), 0u);
}

struct BadRow {
    const char* name;
    void (*spoil)(uint8_t* row);
};
// Each case spoils one field of an otherwise good row. The limits are probed just outside, as with
// ranks 0 and 51, and the part and chip cases hit the third and fourth 16-bit item, so checking
// only the first would not pass.
const BadRow kBadRows[] = {
    {"RankZero", [](uint8_t* r) { bytes::put_u16le(r + RROW_RANK, 0); }},
    {"Rank51", [](uint8_t* r) { bytes::put_u16le(r + RROW_RANK, 51); }},
    {"NameWithoutNul", [](uint8_t* r) { std::memset(r + RROW_NAME, 'A', RROW_NAME_LEN); }},
    {"ShopWithoutNul", [](uint8_t* r) { std::memset(r + RROW_SHOP, 'B', RROW_SHOP_LEN); }},
    {"PartOutOfTable", [](uint8_t* r) { bytes::put_u16le(r + RROW_PARTS + 4, 18527); }},
    {"ChipOutOfTable", [](uint8_t* r) { bytes::put_u16le(r + RROW_CHIPS + 6, 40000); }},
    {"ClassFour", [](uint8_t* r) { bytes::put_u32le(r + RROW_CLASS, 4); }},
    {"GradeOutOfRange", [](uint8_t* r) { bytes::put_u16le(r + RROW_GRADE, 46); }},
};
class RankBadRows : public ::testing::TestWithParam<BadRow> {};

TEST_P(RankBadRows, RowShowsAsNoEntryAndTheOthersStay) {
    std::vector<uint8_t> a = rank_demo_answer(1, 10);
    // Row indices equal ranks, with a row 0 ahead of rank 1, so rank 5 lies five whole rows past
    // RANK_ROWS_OFS.
    uint8_t* row5 = a.data() + RANK_ROWS_OFS + 5 * RANK_ROW_SIZE;
    GetParam().spoil(row5);
    int reset = 0;
    // Vetting works in place and still returns true after resetting a row; one bad row does not
    // cost the whole answer.
    ASSERT_TRUE(rank_answer_vet(a.data(), a.size(), &reset));
    EXPECT_EQ(bytes::get_u16le(row5 + RROW_RANK), 0);
    EXPECT_STREQ(reinterpret_cast<const char*>(row5 + RROW_NAME), "NO-ENTRY");
    const uint8_t* row4 = a.data() + RANK_ROWS_OFS + 4 * RANK_ROW_SIZE;
    EXPECT_STREQ(reinterpret_cast<const char*>(row4 + RROW_NAME), "PILOT04");
    EXPECT_LE(reset, 1);
}
INSTANTIATE_TEST_SUITE_P(Table, RankBadRows, ::testing::ValuesIn(kBadRows),
                         [](const auto& info) { return std::string(info.param.name); });

// The title server sends a robot block for the top three only: a lower row with zeros there
// is kept, a top-three row without its parts shows as NO-ENTRY.
TEST(RankAnswer, OnlyTheTopThreeNeedTheirRobotParts) {
    std::vector<uint8_t> a = rank_demo_answer(0, 10);
    // Zeroes from the parts to the end of the row; rank and name lie before that and stay good, so
    // only the robot block can decide. Row 2 is inside the top three, row 7 outside.
    for (int row : {2, 7})
        std::memset(a.data() + RANK_ROWS_OFS + size_t(row) * RANK_ROW_SIZE + RROW_PARTS, 0, RANK_ROW_SIZE - RROW_PARTS);
    int reset = 0;
    ASSERT_TRUE(rank_answer_vet(a.data(), a.size(), &reset));
    EXPECT_EQ(reset, 1);
    EXPECT_STREQ(reinterpret_cast<const char*>(a.data() + RANK_ROWS_OFS + 2 * RANK_ROW_SIZE + RROW_NAME), "NO-ENTRY");
    EXPECT_STREQ(reinterpret_cast<const char*>(a.data() + RANK_ROWS_OFS + 7 * RANK_ROW_SIZE + RROW_NAME), "PILOT07");
    EXPECT_EQ(bytes::get_u16le(a.data() + RANK_ROWS_OFS + 7 * RANK_ROW_SIZE + RROW_RANK), 7);
}

TEST(RankAnswer, WrongSizeRefusedWhole) {
    std::vector<uint8_t> a = rank_demo_answer(0, 5);
    EXPECT_FALSE(rank_answer_vet(a.data(), a.size() - 1));
    // The size is right here, so the null pointer alone must cause the refusal.
    EXPECT_FALSE(rank_answer_vet(nullptr, RANK_ANSWER_SIZE));
}

// Scores fall by 1000 from 50000 at rank 1 to 1000 at rank 50.
TEST(RankForScore, RowsOneToFiftyAndBeyond) {
    // The cache is shared between tests; clearing it also makes entry 1 invalid for the -1 check
    // below.
    rank_cache_clear();
    std::vector<uint8_t> a = rank_demo_answer(0, 50);
    RankCacheEntry* e = rank_cache_entry(0);
    std::memcpy(e->answer, a.data(), a.size());
    e->valid = 1;
    EXPECT_EQ(rank_cache_rank_for_score(0, 50000), 1);
    EXPECT_EQ(rank_cache_rank_for_score(0, 99999), 1);
    // The result is the first rank whose score is reached: 1500 misses rank 49 at 2000 but reaches
    // rank 50 at 1000.
    EXPECT_EQ(rank_cache_rank_for_score(0, 1500), 50);  // rank 50 is examined
    // 0 means the list was searched and the score is too low, while -1 means there was no list to
    // search.
    EXPECT_EQ(rank_cache_rank_for_score(0, 999), 0);    // below every entry
    EXPECT_EQ(rank_cache_rank_for_score(1, 50000), -1); // not valid
    EXPECT_EQ(rank_cache_rank_for_score(10, 50000), -1);
    EXPECT_EQ(rank_cache_rank_for_score(-1, 50000), -1);
    // The entry stays valid; zeroing this 64-bit field alone turns the earlier result of 1 into
    // -1.
    bytes::put_u64le(e->answer + 4, 0);
    EXPECT_EQ(rank_cache_rank_for_score(0, 50000), -1);  // no data
}

TEST(RankFindEvent, ByIdAmongValidEntries) {
    rank_cache_clear();
    std::vector<uint8_t> a = rank_demo_answer(2, 3);
    RankCacheEntry* e = rank_cache_entry(5);
    std::memcpy(e->answer, a.data(), a.size());
    e->valid = 1;
    e->event_id = 0x2003;
    EXPECT_EQ(rank_cache_find_event(0x2003), 5);
    // Entries run from 0 to 9, so 10 stands for not found and must not be used as an index.
    EXPECT_EQ(rank_cache_find_event(0x2004), 10);
    // Id 0 means no event and must not match the cleared entries that carry no id.
    EXPECT_EQ(rank_cache_find_event(0), 10);
}

TEST(RankFetchNoTask, EventQueriesAnswerNothing) {
    task_system_init();
    // Filled with ones so the test can tell that the call writes zeros and does not just leave the
    // array alone.
    uint16_t ids[6] = {1, 1, 1, 1, 1, 1};
    rkpl_get_event_ids(ids);
    for (uint16_t id : ids) EXPECT_EQ(id, 0);
    EXPECT_FALSE(rkpl_has_event());
}

}  // namespace
