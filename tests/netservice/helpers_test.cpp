// Daily windows, the pause and frame-step words, ranking rows, place information and
// the nickname table.
#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "base/bytes.h"
#include "base/debugflags.h"
#include "base/task.h"
#include "netservice/dailywin.h"
#include "netservice/lifecycle.h"
#include "netservice/netservice_imports.h"
#include "netservice/nickname.h"
#include "netservice/nutext.h"
#include "netservice/pause.h"
#include "netservice/placeinfo.h"
#include "netservice/rankrow.h"
#include "support/scoped_imports.h"

using namespace bytes;

TEST(DailyWindow, MinutesToTheEnd) {
    struct Case {
        int sh, sm, eh, em, nh, nm, expect;
    } cases[] = {
        {22, 0, 2, 0, 23, 30, 150}, {22, 0, 2, 0, 1, 0, 60}, {22, 0, 2, 0, 12, 0, -600},
        {9, 0, 17, 0, 17, 0, 0},    {9, 0, 17, 0, 8, 59, -959}, {9, 0, 9, 0, 9, 0, 1440},
        {33, 0, 35, 0, 10, 0, 60},  // hours taken modulo 24
    };
    for (const Case& c : cases) {
        const TimeOfDay s{int8_t(c.sh), uint8_t(c.sm)}, e{int8_t(c.eh), uint8_t(c.em)}, n{int8_t(c.nh), uint8_t(c.nm)};
        EXPECT_EQ(minutes_to_window_end(&n, &s, &e), c.expect) << c.sh << "-" << c.eh << " at " << c.nh << ":" << c.nm;
    }
    const TimeOfDay unset{-1, 0}, end{8, 0}, now{7, 30};
    EXPECT_EQ(minutes_to_window_end(&now, &unset, &end), 30);
    EXPECT_EQ(minutes_to_window_end(&now, nullptr, &end), 30);
    struct tm t {};
    t.tm_year = 126, t.tm_mon = 11, t.tm_mday = 17, t.tm_hour = 14, t.tm_min = 5, t.tm_sec = 59;
    DateMinute d{};
    date_minute_from_tm(&t, &d);
    EXPECT_EQ(d.year, 2026);
    EXPECT_EQ(d.month, 12);
    EXPECT_EQ(d.minute, 5);
}

TEST(Pause, RequestsBecomeStatesOncePerFrame) {
    struct Case {
        uint32_t before, after;
    } cases[] = {
        {PAUSE_ARMED | PAUSE_REQ_ENTER, PAUSE_ARMED | PAUSE_FROZEN | PAUSE_MODE},
        {PAUSE_ARMED | PAUSE_FROZEN | PAUSE_MODE | PAUSE_REQ_LEAVE, PAUSE_ARMED},
        {PAUSE_ARMED | PAUSE_REQ_LEAVE, PAUSE_ARMED},  // leave outside pause mode: dropped
        {PAUSE_ARMED | PAUSE_FROZEN | PAUSE_MODE | PAUSE_REQ_ENTER, PAUSE_ARMED | PAUSE_FROZEN | PAUSE_MODE},
    };
    for (const Case& c : cases) {
        game_pause_word = c.before;
        pause_task_update(nullptr);
        EXPECT_EQ(game_pause_word, c.after) << std::hex << c.before;
    }
    game_pause_reset();
}

TEST(Pause, FrozenGameRunsOnlyThePauseTask) {
    task_system_init();
    game_pause_reset();
    pause_task_open();
    static int ran = 0;
    ran = 0;
    TaskInfo* other = open_task(0, 31, 31, 20);
    other->update = [](void*) { ++ran; };
    run_tasks();
    EXPECT_EQ(ran, 1);
    game_pause_word = PAUSE_ARMED | PAUSE_REQ_ENTER;
    run_tasks();  // the pause task turns the request into the frozen state
    const int before = ran;
    run_tasks();
    EXPECT_EQ(ran, before);
    game_pause_word |= PAUSE_REQ_LEAVE;
    run_tasks();
    run_tasks();
    EXPECT_GT(ran, before);
    close_all_tasks();
    game_pause_reset();
}

TEST(Pause, FrameStepperFollowsTheSwitches) {
    const uint64_t saved = debug_flags;
    debug_flags = 0;
    debug_step_word = DSTEP_MODE | DSTEP_FROZEN;
    debug_step_apply(1, 0xF000, 0);
    EXPECT_EQ(debug_step_word, 0u);  // the flag is off: always 0
    debug_flags = DEBUG_FLAG_FRAME_STEP;
    debug_step_apply(1, 0x7000, 0);
    EXPECT_EQ(debug_step_word, 0u);  // not all four held
    debug_step_apply(1, 0xF000, 0);
    EXPECT_EQ(debug_step_word, DSTEP_MODE | DSTEP_FROZEN);
    debug_step_apply(0, 0, 0x8);
    EXPECT_EQ(debug_step_word, DSTEP_MODE | DSTEP_LET_THROUGH);  // one frame runs
    debug_step_apply(0, 0, 0x8);
    EXPECT_EQ(debug_step_word, DSTEP_MODE | DSTEP_FROZEN);
    debug_step_apply(1, 0, 0);
    EXPECT_EQ(debug_step_word, 0u);
    debug_flags = saved;
}

TEST(RankingRow, OrdinaryAndTopRows) {
    std::string csv = "7,2,100000,5,Pilot,1,2,3,4,5,Clan,10,11,300,301,-1,127,128";
    uint8_t row[RANKING_ROW_BYTES] = {};
    csvStreamReader plain(csv.c_str(), uint32_t(csv.size()));
    ASSERT_TRUE(ranking_row_read(&plain, row));
    EXPECT_EQ(get_u16le(row), 7);
    EXPECT_EQ(get_u32le(row + 4), 100000u);
    EXPECT_STREQ(reinterpret_cast<char*>(row + 12), "Pilot");
    EXPECT_STREQ(reinterpret_cast<char*>(row + 92), "Clan");
    EXPECT_EQ(row[250], 300 & 0xFF);
    EXPECT_EQ(int16_t(get_u16le(row + 86)), -1);
    EXPECT_EQ(int16_t(get_u16le(row + 88)), 127);
    EXPECT_EQ(int16_t(get_u16le(row + 90)), -128);
    // A top row needs 37 values more.
    csvStreamReader short_top(csv.c_str(), uint32_t(csv.size()));
    EXPECT_FALSE(ranking_row_read_top(&short_top, row));
    std::string full = csv;
    for (int i = 19; i <= 55; ++i) full += "," + std::to_string(i);
    std::memset(row, 0, sizeof row);
    csvStreamReader top(full.c_str(), uint32_t(full.size()));
    ASSERT_TRUE(ranking_row_read_top(&top, row));
    EXPECT_EQ(get_u16le(row + 174), 19);
    EXPECT_EQ(get_u32le(row + 212), 37u);
    EXPECT_EQ(get_u16le(row + 246), 53);
    EXPECT_EQ(get_u16le(row + 258), 55);
}

TEST(PlaceInfo, ParseAndLookUp) {
    place_table_reset();
    place_table_parse("1:A001,Shop,0,1,0:2:R0:R1:1:C0");
    PlaceInfo p;
    ASSERT_TRUE(place_info_get("A001", &p));
    EXPECT_EQ(p.place_name, "Shop");
    EXPECT_TRUE(p.marker);
    EXPECT_EQ(p.region_name, "R1");
    EXPECT_EQ(p.country_name, "C0");
    EXPECT_FALSE(place_info_get("B002", &p));
    EXPECT_FALSE(place_info_get(nullptr, &p));

    // A short record is skipped, a repeated id keeps its first record, a count of 0
    // for the regions makes the next item the country count, and an unknown region
    // leaves the caller's text alone.
    place_table_parse("2:X,bad,1:A,First,1,5,0:A,Second,0,0,0:0:1:Japan:B,Late,0,0,0");
    PlaceInfo q;
    q.region_name = "kept";
    ASSERT_TRUE(place_info_get("A", &q));
    EXPECT_EQ(q.place_name, "First");
    EXPECT_FALSE(q.marker);
    EXPECT_EQ(q.region_name, "kept");
    EXPECT_EQ(q.country_name, "Japan");
    EXPECT_FALSE(place_info_get("B", &q));  // items after the last section are ignored
    place_table_reset();
}

namespace {

std::vector<uint8_t> nickname_file(const std::vector<std::pair<const char*, uint8_t>>& entries) {
    std::vector<NicknameFileEntry> e;
    for (const auto& [text, weight] : entries) e.push_back({text, weight});
    return nickname_table_write(e);
}

// Items 100.. are nickname items whose part index is id - 100, grade = id % 60.
bool item_row(uint16_t id, uint16_t* w0, uint16_t* w1, int8_t* grade) {
    if (id < 100 || id > 3000) return false;
    *w0 = 0x800;
    *w1 = uint16_t(id - 100);
    *grade = int8_t(id % 60);
    return true;
}
bool owned(const void*, uint16_t id) { return id == 100 || id == 101 || id == 102 || id == 100 + 256; }

}  // namespace

TEST(Nickname, PartsColoursAndPicks) {
    task_system_init();
    nickname_task_open();
    run_tasks();
    ScopedImports<NetserviceImports> imports(netservice_imports());
    imports->nickname_item = item_row;
    imports->nickname_owned = owned;
    std::vector<std::pair<const char*, uint8_t>> e(1024, {nullptr, 0});
    e[0] = {"Red", 5};
    e[1] = {"Blue", 9};
    e[2] = {"Gold", 9};
    e[256] = {"Fox", 1};
    e[576] = {"Far", 0};
    const std::vector<uint8_t> file = nickname_file(e);
    ASSERT_TRUE(nickname_table_load(file.data(), file.size()));

    std::string t;
    EXPECT_TRUE(nickname_get_part_text(1600, &t));
    EXPECT_EQ(t, "Far");
    EXPECT_FALSE(nickname_get_part_text(2048, &t));
    EXPECT_FALSE(nickname_get_part_text(2047, &t));  // valid index, no text

    nickname_parse_parts("0,3,a,b,c");
    EXPECT_FALSE(nickname_get_part_text(512, &t));
    ASSERT_TRUE(nickname_get_part_text(512 + 256 + 2, &t));
    EXPECT_EQ(t, "c");
    std::string fields = "300";
    for (int i = 0; i < 300; ++i) fields += ",f" + std::to_string(i);
    fields += ",300";
    for (int i = 0; i < 300; ++i) fields += ",s" + std::to_string(i);
    nickname_parse_parts(fields);
    ASSERT_TRUE(nickname_get_part_text(600, &t));
    EXPECT_EQ(t, "f88");
    ASSERT_TRUE(nickname_get_part_text(800, &t));
    EXPECT_EQ(t, "s32");
    ASSERT_TRUE(nickname_get_part_text(1300, &t));
    EXPECT_EQ(t, "s276");

    const uint16_t pair[2] = {101, 100 + 256};  // grades 41 and 56: the lower decides
    uint32_t color = 0;
    char buf[8];
    EXPECT_STREQ(nickname_get_text(pair, buf, sizeof buf, &color), "BlueFox");
    EXPECT_EQ(color, 0xFFFF2433u);
    const uint16_t half[2] = {101, 0};
    EXPECT_STREQ(nickname_get_text(half, buf, sizeof buf, &color), "");
    EXPECT_EQ(color, NICKNAME_DEFAULT_COLOR);
    char tiny[4];
    EXPECT_STREQ(nickname_get_text(pair, tiny, sizeof tiny, nullptr), "Blu");

    for (auto [g, c] : std::vector<std::pair<int, uint32_t>>{{-5, 0xFFFFE400u}, {20, 0xFFFFE400u}, {21, 0xFF62CDFFu},
                                                              {30, 0xFF62CDFFu}, {31, 0xFFFEA100u}, {40, 0xFFFEA100u},
                                                              {41, 0xFFFF2433u}, {50, 0xFFFF2433u}, {51, 0xFFD16FFFu}})
        EXPECT_EQ(nickname_grade_color(g), c) << g;

    // Items 101 and 102 share the best weight 9: the higher id is picked.
    uint16_t ids[2] = {0, 0};
    int player = 0;
    ASSERT_TRUE(nickname_pick(&player, ids, false));
    EXPECT_EQ(ids[0], 102);
    EXPECT_EQ(ids[1], 356);
    EXPECT_FALSE(nickname_pick(nullptr, ids, false));

    close_all_tasks();
    std::string none;
    EXPECT_FALSE(nickname_get_part_text(0, &none));  // the task is gone
}

TEST(Nickname, TableFileOutOfBoundsReadsNothing) {
    task_system_init();
    nickname_task_open();
    run_tasks();
    std::vector<uint8_t> f = nickname_file({{"ok", 1}, {"x", 1}});
    put_u32le(f.data() + 16, 0xFFFFFF00u);  // entry 1's text far outside
    f.back() = 'y';                         // and the last text unterminated
    ASSERT_TRUE(nickname_table_load(f.data(), f.size()));
    std::string t;
    EXPECT_TRUE(nickname_get_part_text(0, &t));
    EXPECT_FALSE(nickname_get_part_text(1, &t));
    put_u32le(f.data() + 4, 0x7FFFFFFF);  // more entries than the file holds
    EXPECT_FALSE(nickname_table_load(f.data(), f.size()));
    EXPECT_FALSE(nickname_get_part_text(0, &t));
    close_all_tasks();
}
