// The information board's pieces: stage rotation by phase, class lines, ranked windows,
// advertising pictures and the fade on the B button.
#include "hud/overlay_board.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/frametiming.h"
#include "score/event_sched.h"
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

// The board's task side over fake schedule, class and event sources.
class BoardTask : public ::testing::Test {
protected:
    void SetUp() override {
        frame_step_scale = 1;
        ui2d_use_root();
        aet_banks_reset();
        ui2d_write_rom("rom/2d/aet_advertise.bin", aet_write(overlay_art_advertise_bank()));
        ASSERT_TRUE(aet_load_bank(8));
        BoardLinks l;
        l.load_banks = [] { return false; };
        l.stage_boundary = [this] { return boundary; };
        l.stage_phase = [this](int) { return phase; };
        l.stage_set = [this](int pos, bool alt, BoardSlot& s) {
            s = alt ? BoardSlot{{20, 255, 255, 255}, 0, 0, 1} : BoardSlot{{uint8_t(pos == 9 ? 60 : 10), 11, 255, 255}, 1, 0, 1};
            return true;
        };
        l.next_schedule = [this](BoardNextSchedule& n) {
            if (!has_next) return false;
            n = next;
            return true;
        };
        l.stage_name = [](int id) { return "S" + std::to_string(id); };
        l.class_of = [](int pos) { return BoardClass{kClassNames[pos % 46], pos % 8}; };
        l.event_count = [this] { return int(events.size()); };
        l.event_active_id = [this](int n) { return n >= 0 && n < int(events.size()) ? events[n].id : uint16_t(0); };
        l.event_record = [this](uint16_t id, EventRecord& out) {
            for (const EventRecord& e : events)
                if (e.id == id) {
                    out = e;
                    return true;
                }
            return false;
        };
        l.event_eval = [this](uint16_t) { return eval_bits; };
        l.event_title = [](uint16_t id) { return "T" + std::to_string(id); };
        l.grip_buttons = [] { return 0u; };
        info_board_set_links(l);
        info_board_init();
    }
    void TearDown() override {
        info_board_exit();
        info_board_links_reset();
        aet_banks_reset();
    }
    void run(int frames, int mode = 5) {
        for (int i = 0; i < frames; ++i) info_board_update(mode, 1, 1.0f / 60);
    }
    static EventRecord event(uint16_t id, int64_t start) {
        EventRecord e;
        e.id = id;
        e.start = start;
        e.end = start + 86400 * 6;
        e.min_class = 3;
        return e;
    }
    static constexpr const char* kClassNames[46] = {
        "C0", "C1", "C2", "C3", "C4", "C5", "C6", "C7", "C8", "C9", "C10", "C11", "C12", "C13", "C14", "C15",
        "C16", "C17", "C18", "C19", "C20", "C21", "C22", "C23", "C24", "C25", "C26", "C27", "C28", "C29", "C30",
        "C31", "C32", "C33", "C34", "C35", "C36", "C37", "C38", "C39", "C40", "C41", "C42", "C43", "C44", "C45"};
    int boundary = 0, phase = 0;
    bool has_next = false;
    BoardNextSchedule next{};
    std::vector<EventRecord> events;
    uint32_t eval_bits = 2;  // running
};

bool has(const std::string& s, const char* part) { return s.find(part) != std::string::npos; }

TEST_F(BoardTask, BoundaryChoosesTheCompositionAndClassLines) {
    run(1);
    EXPECT_STREQ(info_board_slot_comp(0), "map_info_now");
    EXPECT_TRUE(info_board_text(BN_CLASS_NOW).empty());
    EXPECT_EQ(info_board_text(BN_MAP_NOW), "S10");  // no boundary: no prefix
    boundary = 10;
    run(1);  // the schedule changed: rebuilt at once
    EXPECT_STREQ(info_board_slot_comp(0), "map_info_now2");
    EXPECT_TRUE(has(info_board_text(BN_CLASS_NOW), "C10") && has(info_board_text(BN_CLASS_NOW), "以上"));
    EXPECT_TRUE(has(info_board_text(BN_CLASS_NOW2), "C1") && has(info_board_text(BN_CLASS_NOW2), "C9") &&
                has(info_board_text(BN_CLASS_NOW2), "〜"));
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
        phase = c.phase;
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
    events = {event(0x1001, 1700000000), event(0x1002, 1700000000), event(0x1003, 1700000000)};
    std::vector<uint16_t> seen;
    for (int s = 0; s < 40; s += 10) {
        run(s == 0 ? 1 : 600);
        seen.push_back(info_board_event_id());
    }
    EXPECT_EQ(seen, (std::vector<uint16_t>{0x1001, 0x1002, 0x1003, 0x1001}));
    EXPECT_STREQ(info_board_slot_comp(2), "eve_info");
    EXPECT_STREQ(info_board_slot_comp(3), "eve_title");
    EXPECT_EQ(info_board_text(BN_EVENT_TITLE), "T4097");
    EXPECT_EQ(info_board_text(BN_EVE_TXT02), "クラスC3以上");
    // 2023-11-14 22:13 UTC is 2023-11-15 (Wednesday) in the game's local time.
    EXPECT_TRUE(has(info_board_text(BN_EVE_TXT01), "2023年11月15日(水曜日)\n〜2023年11月21日(火曜日)"))
        << info_board_text(BN_EVE_TXT01);
    EXPECT_EQ(info_board_event_state(), 2);
    EXPECT_EQ(info_board_mode_bits(), 5u);  // battlefields and events; no next schedule
    run(300);
    events.erase(events.begin() + 1);  // one ends: the cycle restarts at the first remaining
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
    events = {e};
    eval_bits = 1;  // planned
    run(2);
    EXPECT_STREQ(info_board_slot_comp(2), "eve_info_rank");
    EXPECT_EQ(info_board_slot_comp(3), nullptr);  // ranked events have no title
    EXPECT_EQ(info_board_text(BN_EVE_RANK4), "10:00〜12:00\n25:00〜26:30\n");
    EXPECT_EQ(info_board_text(BN_EVE_RANK2), "1st\n2nd\n");
    EXPECT_STREQ(info_board_slot_comp(4), "eve_plan_rank");
    eval_bits = 0x10;  // today: the old state plays out, then the new one comes up
    int frames = 0;
    while (frames < 200 && !(info_board_slot_comp(4) && std::string(info_board_slot_comp(4)) == "eve_today_rank")) {
        run(1);
        ++frames;
    }
    EXPECT_GT(frames, 2);
    EXPECT_LT(frames, 200);
}

TEST_F(BoardTask, ModeBitsByScreen) {
    has_next = true;
    const uint8_t raw[60] = {10, 11, 255, 255, 0x40, 0, 0, 0, 1, 0, 0, 0, 10, 11, 255, 255, 0, 0, 0, 0, 0, 0, 0, 0,
                             20, 255, 255, 255, 0, 0, 0, 0, 0, 0, 0, 0, 20, 255, 255, 255, 0, 0, 0, 0, 0, 0, 0, 0,
                             0x00, 0xF1, 0x53, 0x65, 0, 0, 0, 0, 0, 0, 0, 0};
    ASSERT_TRUE(info_board_parse_next(raw, sizeof raw, next));
    EXPECT_EQ(next.change_time, 0x6553F100);
    EXPECT_FALSE(info_board_parse_next(raw, 59, next));
    ASSERT_TRUE(info_board_parse_next(raw, sizeof raw, next));
    events = {event(0x1001, 1700000000)};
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
}

}  // namespace
