// The faction standings page with our own event records: shares, counting points, the
// verdict and the page's timing for a running and a final event.
#include "attract/force_view.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "attract/event_banner.h"
#include "base/bytes.h"
#include "core/frametiming.h"
#include "core/genparam.h"
#include "score/event_sched.h"
#include "score/score_imports.h"
#include "support/scoped_imports.h"

namespace {

// The event schedule's answer the page sees, by the test clock against the record's
// schedule: 0x02 a running day of the event, 0x40 its final result (a day after its end).
uint32_t g_state = 0x02;
constexpr int64_t kStart = 1700000000 - 25200, kEnd = kStart + 5 * 86400;
bool schedule_clock(int64_t* out) {
    *out = g_state == 0x40 ? kEnd + 115200 : kStart + 2 * 86400;
    return true;
}

class Force : public ::testing::Test {
protected:
    ForceView v;
    ScopedImports<ScoreImports> score{score_imports()};
    uint8_t saved[GP_EVENT_SIZE] = {};
    void SetUp() override {
        frame_step_scale = 1;
        frame_speed_factor = 1;
        g_state = 0x02;
        score->now_utc = schedule_clock;
        gen_param_get(nullptr);
        std::memcpy(saved, gen_param_live() + GP_EVENT_OFS, GP_EVENT_SIZE);
    }
    void TearDown() override {
        force_view_close(&v);
        std::memcpy(gen_param_live() + GP_EVENT_OFS, saved, GP_EVENT_SIZE);
    }
    void event(uint16_t id, int32_t vova, int32_t ziv) {
        uint8_t* e = gen_param_live() + GP_EVENT_OFS;  // slot 0
        bytes::put_u16le(e, id);
        bytes::put_u32le(e + 864, uint32_t(vova));
        bytes::put_u32le(e + 868, uint32_t(ziv));
        // Open every day from 07:00 to 06:59, with a result to show after its end.
        EventRecord r;
        ASSERT_TRUE(event_record_parse(e, GP_EVENT_SIZE, r));
        r.start = kStart, r.end = kEnd;
        r.open_time = 0x0700, r.close_time = 0x063B;
        r.flags = 0, r.result_mode = 1, r.after_days = 7;
        event_record_write(r, e, GP_EVENT_SIZE);
        ASSERT_EQ(event_sched_eval_id(id) & 0x42, g_state == 0x40 ? 0x40u : 0x42u);
    }
    // Steps until state s is reached; the frames it took.
    int until(int s, int cap = 3000) {
        int n = 0;
        while (v.state != s && n < cap) {
            force_view_step(&v);
            ++n;
        }
        return n;
    }
};

TEST_F(Force, GaugeHalfwayShowsHalfThePoints) {
    event(0x1001, 300, 100);
    force_view_open(&v, 0x1001);
    EXPECT_EQ(v.leader, 0);
    EXPECT_EQ(v.vova_result, 0);
    EXPECT_EQ(v.ziv_result, 2);
    until(2);
    for (int i = 0; i < 90; ++i) force_view_step(&v);  // 1.5 s of the 3 s gauge
    EXPECT_EQ(v.shown_vova, 150);
    EXPECT_EQ(v.shown_ziv, 50);
    EXPECT_FLOAT_EQ(v.fill_vova, 0.375f);
    EXPECT_FLOAT_EQ(v.fill_ziv, 0.125f);
}

struct VerdictCase {
    const char* name;
    int32_t vova, ziv;
    bool present;
    int leader, vova_result, ziv_result;
    float fill_vova;
};
const VerdictCase kVerdicts[] = {
    {"VovaLeads", 300, 100, true, 0, 0, 2, 0.75f},
    {"ZivLeads", 10, 30, true, 1, 2, 0, 0.25f},
    {"TieZero", 0, 0, true, 2, 1, 1, 0.5f},
    {"NegativeShownAsZero", -50, 0, true, 1, 2, 0, 0.5f},
    {"NoRecord", 0, 0, false, 2, 1, 1, 0.5f},
};
class ForceVerdict : public Force, public ::testing::WithParamInterface<VerdictCase> {};
TEST_P(ForceVerdict, LeaderResultsAndFullGauge) {
    const VerdictCase& c = GetParam();
    event(c.present ? 0x1002 : 0x1003, c.vova, c.ziv);
    force_view_open(&v, 0x1002);
    EXPECT_EQ(v.leader, c.leader);
    EXPECT_EQ(v.vova_result, c.vova_result);
    EXPECT_EQ(v.ziv_result, c.ziv_result);
    until(5);
    EXPECT_FLOAT_EQ(v.fill_vova, c.fill_vova);
    EXPECT_FLOAT_EQ(v.fill_vova + v.fill_ziv, 1.0f);
}
INSTANTIATE_TEST_SUITE_P(Table, ForceVerdict, ::testing::ValuesIn(kVerdicts),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Force, RunningEventHoldsOneSecondThenTheVoiceThenFiveSeconds) {
    event(0x1004, 5, 9);
    force_view_open(&v, 0x1004);
    EXPECT_EQ(v.voices_played, 1);  // the opening voice
    until(5);
    const int hold = until(6);
    EXPECT_EQ(hold, 60);
    EXPECT_EQ(v.voices_played, 2);
    EXPECT_EQ(v.result_voice, 0x44014B2C);
    until(7);
    EXPECT_EQ(until(8), 300);
    EXPECT_TRUE(force_view_step(&v));
    EXPECT_STREQ(force_balloon_text(v.final, v.leader), force_balloon_text(0, 1));
}

TEST_F(Force, FinalEventPlaysTheFlashFirst) {
    g_state = 0x40;
    event(0x1005, 7, 7);
    force_view_open(&v, 0x1005);
    EXPECT_EQ(v.final, 1);
    until(3);
    until(4);
    EXPECT_EQ(v.result_voice, 0x44014B34);  // the draw of a final event
    EXPECT_EQ(v.voices_played, 2);
    EXPECT_EQ(until(9), 302);  // the voice is gone at once, then the 5 s hold
}

// The entries follow the verdict: the reactions come with the verdict (the final result or
// the running hold), the result stamps only with a final result, and the title takes the
// event's sprite when the page links know one.
TEST_F(Force, EntriesFollowTheVerdict) {
    struct Case {
        const char* name;
        uint32_t state;
        int gauge_state, verdict_state;
        bool results;
        bool banner;  // the event's downloaded banner loaded
    } cases[] = {{"Running", 0x02, 2, 5, false, false}, {"Final", 0x40, 3, 4, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EventBanner banner(0x1006, c.banner);
        g_state = c.state;
        event(0x1006, 40, 10);
        // The title text is the record's name field, held to it whatever follows.
        uint8_t* e = gen_param_live() + GP_EVENT_OFS;
        std::memset(e + GP_EVENT_NAME_OFS, 'N', GP_EVENT_NAME_LEN + 8);
        force_view_open(&v, 0x1006);
        EXPECT_EQ(std::string(v.title.text), std::string(GP_EVENT_NAME_LEN - 1, 'N'));
        EXPECT_EQ(v.title.has_sprite, c.banner ? 1 : 0);
        EXPECT_EQ(v.title.sprite, c.banner ? int32_t(spr_make_id(65, 0)) : -1);
        until(c.gauge_state);
        EXPECT_EQ(v.reactions_set, 0);
        until(c.verdict_state);
        force_view_step(&v);
        EXPECT_EQ(v.reactions_set, 1);
        EXPECT_EQ(v.results_shown, c.results ? 1 : 0);
        force_view_close(&v);
    }
}

TEST(ForceBalloon, IndexClamped) {
    EXPECT_STREQ(force_balloon_text(7, 9), force_balloon_text(1, 2));
    EXPECT_STREQ(force_balloon_text(-1, -1), force_balloon_text(0, 0));
}

}  // namespace
