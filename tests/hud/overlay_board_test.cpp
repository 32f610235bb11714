// The information board's pieces: stage rotation by phase, class lines, ranked windows,
// advertising pictures and the fade on the B button.
#include "hud/overlay_board.h"

#include <gtest/gtest.h>

#include <vector>

#include <algorithm>
#include <array>
#include <cstring>

#include "core/frametiming.h"
#include "core/genparam.h"
#include "hud/hud_imports.h"
#include "score/event_sched.h"
#include "score/score_imports.h"
#include "score/score_tables.h"
#include "stage/scene.h"
#include "support/scoped_imports.h"
#include "widget_art.h"

namespace {

BoardRow row(bool alt, bool alternate) {
    BoardRow r{};
    r.slot[0] = {{10, 11, 255, 255}, 1, 0, 0};
    r.slot[1] = {{20, 255, 255, 255}, 0, 0, 0};
    r.has_alt = alt;
    r.alternate = alternate;
    r.position = -1;
    return r;
}
std::vector<int> picks(BoardRow r, int n) {
    std::vector<int> v;
    for (int i = 0; i < n; ++i) v.push_back(info_board_next_stage(r));
    return v;
}

TEST(Board, StageRotationByPhase) {
    EXPECT_EQ(picks(row(true, false), 5), (std::vector<int>{10, 11, 10, 11, 10}));  // phase 1: never B
    EXPECT_EQ(picks(row(true, true), 5), (std::vector<int>{10, 11, 20, 10, 11}));   // phase 2: A's stages, then B
    BoardRow one = row(false, false);
    one.slot[0].several = 0;
    EXPECT_EQ(picks(one, 2), (std::vector<int>{10, 255}));  // one stage: the text stays
}

TEST(Board, RankWindowsRunFromSevenToThirtyOne) {
    const int16_t w[3][2] = {{0x0A00, 0x0C00}, {0x0100, 0x021E}, {-1, -1}};
    EXPECT_EQ(info_board_rank_windows(w), "10:00〜12:00\n25:00〜26:30\n");
    EXPECT_EQ(info_board_rank_names(w), "1st\n2nd\n");
}

TEST(Board, ClassLines) {
    const std::string open = info_board_class_text({"A1", 2}, nullptr);
    EXPECT_EQ(open.rfind("クラス", 0), 0u);
    EXPECT_NE(open.find("0xffff7e00"), std::string::npos);
    EXPECT_NE(open.find("以上"), std::string::npos);
    const BoardClass b{"B5", 9};  // colour out of range counts as 0
    const std::string range = info_board_class_text({nullptr, 0}, &b);
    EXPECT_NE(range.find("-"), std::string::npos);
    EXPECT_NE(range.find("〜"), std::string::npos);
    EXPECT_NE(range.find("0xff00ca00"), std::string::npos);
    EXPECT_EQ(info_board_class_colour(46, 3), 0xFFFFFFFFu);
}

TEST(Board, AdvertisingPictures) {
    const int two[2] = {100, 50};
    EXPECT_EQ(info_board_ad_class(two, 2), 2);
    EXPECT_STREQ(info_board_ad_comp(2), "free_info_M");
    int nodes[3];
    info_board_ad_nodes(2, nodes);
    EXPECT_EQ(nodes[0], 0);
    EXPECT_EQ(nodes[1], 2);  // the second of two pictures: the top node, the centre stays empty
    const int small[1] = {138};
    EXPECT_EQ(info_board_ad_class(small, 1), 1);
    EXPECT_EQ(info_board_ad_class(nullptr, 0), 0);
    EXPECT_EQ(info_board_ad_comp(0), nullptr);
}

TEST(Board, FadeOnTheBButton) {
    BoardFade f;
    const float dt = 1.0f / 60;
    for (int i = 0; i < 50; ++i) info_board_fade_step(f, true, dt);
    info_board_fade_step(f, false, dt);
    EXPECT_EQ(f.opacity, 1.0f);  // under a second: nothing
    int frames = 0;
    for (; f.opacity > 0 && frames < 200; ++frames) info_board_fade_step(f, true, dt);
    EXPECT_LE(frames, 60 + 62);  // one second of holding, then gone within one second (frame rounding)
    EXPECT_EQ(f.state, 2);
    int back = 0;
    for (; f.opacity < 1 && back < 1000; ++back) info_board_fade_step(f, false, dt);
    EXPECT_NEAR(back / 60.0f, 3.0f + 1 / 0.3f, 0.1f);  // 3 s hidden, then about 3.3 s fading in
    EXPECT_EQ(f.state, 0);
}

TEST(Board, DemoAdvertiseBankHoldsTheBoardCompositions) {
    ui2d_use_root();
    aet_banks_reset();
    ui2d_write_rom("rom/2d/aet_advertise.bin", aet_write(overlay_art_advertise_bank()));
    ASSERT_TRUE(aet_load_bank(8));
    for (const char* name : {"map_info_now", "map_info_now2", "map_info_next", "map_info_next2", "eve_info",
                             "eve_info_rank", "eve_title", "eve_title_change", "union_title", "union_title_default",
                             "eve_plan", "eve_today_end_rank", "free_info_S", "free_info_M", "free_info_L",
                             "map_now_DM", "free_top_DM", "change_DM"})
        EXPECT_NE(aet_find_comp_layer(INFO_BOARD_LAYOUT, name), nullptr) << name;
    aet_banks_reset();
}

// The board's task side over the real owners: the general parameters' rank tables, rule
// templates and event records, the scene table's names, the class table, the event
// schedule on a test clock, and the title-server session's next schedule as an import.
int64_t g_now = 0;
bool test_clock(int64_t* out) {
    *out = g_now;
    return true;
}
std::vector<uint8_t> g_next;  // the raw record the session offers (empty: none)
bool test_next(uint8_t* out, size_t size) {
    if (g_next.empty() || size < g_next.size()) return false;
    std::copy(g_next.begin(), g_next.end(), out);
    return true;
}

class BoardTask : public ::testing::Test {
protected:
    void SetUp() override {
        frame_step_scale = 1;
        gen_param_get(saved_);
        ui2d_use_root();
        aet_banks_reset();
        ui2d_write_rom("rom/2d/aet_advertise.bin", aet_write(overlay_art_advertise_bank()));
        score_->now_utc = test_clock;
        hud_->next_schedule = test_next;
        g_next.clear();
        std::vector<ScnRow> rows(61);
        for (size_t i = 0; i < rows.size(); ++i) rows[i].name = "S" + std::to_string(i);
        scn_table_set(rows);
        // Stage sets: template 1 plays 10 and 11 (several), template 2 plays 60 and 11,
        // template 3 (the alternative) plays 20 alone.
        rule(1, {10, 11, 255, 255}, 1);
        rule(2, {60, 11, 255, 255}, 1);
        rule(3, {20, 255, 255, 255}, 0);
        primary(0, 45, 1);
        alternative(0, 45, 1);  // the same set: no alternative
        std::memset(gen_param_live() + GP_EVENT_OFS, 0, GP_EVENT_SIZE * GP_EVENT_COUNT);
        g_now = 1700000000 + 10 * 3600;  // 2023-11-15 17:13 local: the first day's event is open
        info_board_init();
    }
    void TearDown() override {
        info_board_exit();
        aet_banks_reset();
        scn_table_free();
        std::memcpy(gen_param_live(), saved_, sizeof saved_);
    }
    void run(int frames, int mode = 5) {
        for (int i = 0; i < frames; ++i) info_board_update(mode, 1, 1.0f / 60);
    }
    static void rule(int index, std::array<uint8_t, 4> stages, int several, int happening_weight = 0) {
        uint8_t* r = gen_param_live() + GP_RULE_OFS + size_t(index) * GP_RULE_SIZE;
        std::copy(stages.begin(), stages.end(), r + 4);
        r[30] = uint8_t(several);
        r[148] = happening_weight ? 1 : 0;
        r[149] = uint8_t(happening_weight);
    }
    static void primary(int from, int to, int set) {
        for (int p = from; p <= to; ++p) gen_param_live()[GP_RANK_RULE_OFS + size_t(p)] = uint8_t(set);
    }
    static void alternative(int from, int to, int set) {
        for (int p = from; p <= to; ++p) gen_param_live()[GP_RANK_RULE2_OFS + size_t(p)] = uint8_t(set);
    }
    // The alternative battlefield's daily window: phase 1 before it opens, 2 while it runs.
    static void phase(int p) {
        const int16_t start = p == 1 ? 659 : -1;  // 30:59, the end of the game day
        gen_param_live()[0x4e] = uint8_t(start), gen_param_live()[0x4f] = uint8_t(uint16_t(start) >> 8);
        gen_param_live()[0x50] = 0xFF, gen_param_live()[0x51] = 0xFF;
        alternative(0, 45, p == 0 ? 1 : 3);
    }
    static void put_events(const std::vector<EventRecord>& events) {
        std::memset(gen_param_live() + GP_EVENT_OFS, 0, GP_EVENT_SIZE * GP_EVENT_COUNT);
        for (size_t i = 0; i < events.size() && i < GP_EVENT_COUNT; ++i) {
            uint8_t* p = gen_param_live() + GP_EVENT_OFS + i * GP_EVENT_SIZE;
            event_record_write(events[i], p, GP_EVENT_SIZE);
            const std::string title = "T" + std::to_string(events[i].id);
            std::memcpy(p + GP_EVENT_NAME_OFS, title.c_str(), title.size() + 1);
        }
    }
    // Open 09:00 to 02:00 each day of its week.
    static EventRecord event(uint16_t id, int64_t start) {
        EventRecord e;
        e.id = id;
        e.start = start;
        e.end = start + 86400 * 6;
        e.open_time = 9 << 8;
        e.close_time = 2 << 8;
        e.min_class = 3;
        return e;
    }
    uint8_t saved_[GEN_PARAM_SIZE];
    ScopedImports<ScoreImports> score_{score_imports()};
    ScopedImports<HudImports> hud_{hud_imports()};
};

bool has(const std::string& s, const char* part) { return s.find(part) != std::string::npos; }

TEST_F(BoardTask, BoundaryChoosesTheCompositionAndClassLines) {
    run(1);
    EXPECT_STREQ(info_board_slot_comp(0), "map_info_now");
    EXPECT_TRUE(info_board_text(BN_CLASS_NOW).empty());
    EXPECT_EQ(info_board_text(BN_MAP_NOW), "S10");  // no boundary: no prefix
    primary(0, 9, 2);  // classes from position 10 play another set
    run(1);  // the schedule changed: rebuilt at once
    EXPECT_EQ(info_board_current_boundary(), 10);
    EXPECT_STREQ(info_board_slot_comp(0), "map_info_now2");
    EXPECT_TRUE(has(info_board_text(BN_CLASS_NOW), class_row(10).name) && has(info_board_text(BN_CLASS_NOW), "以上"));
    EXPECT_TRUE(has(info_board_text(BN_CLASS_NOW2), class_row(1).name) &&
                has(info_board_text(BN_CLASS_NOW2), class_row(9).name) && has(info_board_text(BN_CLASS_NOW2), "〜"));
    EXPECT_TRUE(has(info_board_text(BN_MAP_NOW), "：") && has(info_board_text(BN_MAP_NOW), "S10"));  // position 10
    EXPECT_TRUE(has(info_board_text(BN_MAP_NOW2), "S60"));                                            // position 9
}

TEST_F(BoardTask, RowsRotateEveryThreeSecondsAndAlternateOnlyInPhaseTwo) {
    struct Case {
        int phase;
        std::vector<const char*> shown;  // what the upper row reads at 0, 3, 6, 9 s
        const char* marker;
    } cases[] = {
        {0, {"S10", "S11", "S10", "S11"}, nullptr},
        {1, {"S10", "S11", "S10", "S11"}, "A"},
        {2, {"S10", "S11", "S20", "S10"}, "B"},
    };
    for (const Case& c : cases) {
        phase(c.phase);
        info_board_init();
        for (size_t k = 0; k < c.shown.size(); ++k) {
            run(k == 0 ? 1 : 180);
            const std::string& t = info_board_text(BN_MAP_NOW);
            EXPECT_TRUE(has(t, c.shown[k])) << "phase " << c.phase << " step " << k << ": " << t;
            EXPECT_EQ(has(t, "【全国"), c.phase != 0) << t;
            if (c.marker && k == 2) {
                EXPECT_TRUE(has(t, c.marker)) << t;
            }
        }
    }
}

TEST_F(BoardTask, EventsCycleEveryTenSecondsAndRestartWhenOneEnds) {
    put_events({event(0x1001, 1700000000), event(0x1002, 1700000000), event(0x1003, 1700000000)});
    std::vector<uint16_t> seen;
    for (int s = 0; s < 40; s += 10) {
        run(s == 0 ? 1 : 600);
        seen.push_back(info_board_event_id());
    }
    EXPECT_EQ(seen, (std::vector<uint16_t>{0x1001, 0x1002, 0x1003, 0x1001}));
    EXPECT_STREQ(info_board_slot_comp(2), "eve_info");
    EXPECT_STREQ(info_board_slot_comp(3), "eve_title");
    EXPECT_EQ(info_board_text(BN_EVENT_TITLE), "T4097");
    EXPECT_EQ(info_board_text(BN_EVE_TXT02), std::string("クラス") + class_row(3).name + "以上");
    // 2023-11-14 22:13 UTC is 2023-11-15 (Wednesday) in the game's local time.
    EXPECT_TRUE(has(info_board_text(BN_EVE_TXT01), "2023年11月15日(水曜日)\n〜2023年11月21日(火曜日)"))
        << info_board_text(BN_EVE_TXT01);
    EXPECT_EQ(info_board_event_state(), 2);
    EXPECT_EQ(info_board_mode_bits(), 5u);  // battlefields and events; no next schedule
    run(300);
    put_events({event(0x1001, 1700000000), event(0x1003, 1700000000)});  // one ends: the cycle restarts at the first remaining
    run(1);
    EXPECT_EQ(info_board_event_id(), 0x1001);
    run(600);
    EXPECT_EQ(info_board_event_id(), 0x1003);
}

TEST_F(BoardTask, RankedEventTextsAndStateAnimation) {
    EventRecord e = event(0x5001, 1700000000);
    e.windows[0][0] = 0x0A00, e.windows[0][1] = 0x0C00;
    e.windows[1][0] = 0x0100, e.windows[1][1] = 0x021E;
    e.windows[2][0] = 0xFFFF, e.windows[2][1] = 0xFFFF;
    e.notice_days = 7;
    put_events({e});
    g_now = 1700000000 - 2 * 86400;  // planned
    run(2);
    EXPECT_STREQ(info_board_slot_comp(2), "eve_info_rank");
    EXPECT_EQ(info_board_slot_comp(3), nullptr);  // ranked events have no title
    EXPECT_EQ(info_board_text(BN_EVE_RANK4), "10:00〜12:00\n25:00〜26:30\n");
    EXPECT_EQ(info_board_text(BN_EVE_RANK2), "1st\n2nd\n");
    EXPECT_STREQ(info_board_slot_comp(4), "eve_plan_rank");
    g_now = 1700000000 + 47 * 60;  // the first day, 08:00 before opening: the old state plays out, then the new one comes up
    int frames = 0;
    while (frames < 200 && !(info_board_slot_comp(4) && std::string(info_board_slot_comp(4)) == "eve_today_rank")) {
        run(1);
        ++frames;
    }
    EXPECT_GT(frames, 2);
    EXPECT_LT(frames, 200);
}

TEST_F(BoardTask, ModeBitsByScreen) {
    const uint8_t raw[60] = {10, 11, 255, 255, 0x40, 0, 0, 0, 1, 0, 0, 0, 10, 11, 255, 255, 0, 0, 0, 0, 0, 0, 0, 0,
                             20, 255, 255, 255, 0, 0, 0, 0, 0, 0, 0, 0, 20, 255, 255, 255, 0, 0, 0, 0, 0, 0, 0, 0,
                             0x00, 0xF1, 0x53, 0x65, 0, 0, 0, 0, 0, 0, 0, 0};
    BoardNextSchedule next{};
    ASSERT_TRUE(info_board_parse_next(raw, sizeof raw, next));
    EXPECT_EQ(next.change_time, 0x6553F100);
    EXPECT_FALSE(info_board_parse_next(raw, 59, next));
    g_next.assign(raw, raw + sizeof raw);
    put_events({event(0x1001, 1700000000)});
    struct Case {
        int mode;
        uint32_t bits;
    } cases[] = {{3, 3}, {4, 7}, {6, 7}, {8, 0}, {2, 0}};
    for (const Case& c : cases) {
        run(1, c.mode);
        EXPECT_EQ(info_board_mode_bits(), c.bits) << "mode " << c.mode;
    }
    EXPECT_STREQ(info_board_slot_comp(1), "map_info_next");
    // 0x6553F100 is 2023-11-14 22:13 UTC: 11/15 (Wednesday) locally.
    EXPECT_EQ(info_board_text(BN_MAP_DATE), "※11/15(水)より戦場移行");
    EXPECT_TRUE(has(info_board_text(BN_MAP_NEXT), "【全国"));  // A and B differ
    // The attract's faction page hides everything; its movies leave only the battlefields.
    hud_->attract_shows_force = [] { return true; };
    run(1, 5);
    EXPECT_EQ(info_board_mode_bits(), 0u);
    hud_->attract_shows_force = [] { return false; };
    hud_->attract_movie_playing = [] { return true; };
    run(1, 5);
    EXPECT_EQ(info_board_mode_bits(), 3u);
    // A record the session spoils (boundary 1) gives no next battlefields.
    g_next[56] = 1;
    hud_->attract_movie_playing = [] { return false; };
    run(1, 5);
    EXPECT_EQ(info_board_mode_bits(), 5u);
}

}  // namespace
