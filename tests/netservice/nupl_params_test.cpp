// The attend answer's conversion into the cabinet's parameter block: rule templates and event
// slots the answer leaves unset keep the cabinet's own.
#include <gtest/gtest.h>

#include <vector>

#include "base/bytes.h"
#include "netservice/nupl.h"
#include "netservice/nupl_params.h"
#include "netservice/nutext.h"
#include "score/event_sched.h"
#include "screens/modeselect/ms_info.h"
#include "titlecmd/netdata_commands.h"

TEST(NuplParams, AnAttendAnswerTakesItsRuleTemplatesButLeavesUnsetOnesAsTheCabinetHasThem) {
    NetDataAttendResponse a;
    a.ms_close = a.ms_open = a.ms_maintenance_time = "2026-01-01 04:00:00.0";
    a.rules[1].map_member = 24;
    a.rules[1].battle_time = 30;
    a.rules[1].bot_member = 23;
    a.rules[2].map_member = 8;  // places but no time: unset
    std::vector<uint8_t> block(NUPL_PARAM_BLOCK_BYTES, 0);
    for (uint32_t k = 0; k < 3; ++k) {
        uint8_t* r = block.data() + NUPL_RULE_OFS + NUPL_RULE_BYTES * k;
        bytes::put_u16le(r + 8, 600);
        r[10] = 12;
    }
    ASSERT_TRUE(nupl_params_from_attend(block.data(), a));
    struct Case {
        uint32_t k;
        int time, places;
    } const cases[] = {{0, 600, 12}, {1, 30, 24}, {2, 600, 12}};
    for (const Case& c : cases) {
        const uint8_t* r = block.data() + NUPL_RULE_OFS + NUPL_RULE_BYTES * c.k;
        EXPECT_EQ(bytes::get_u16le(r + 8), c.time) << "template " << c.k;
        EXPECT_EQ(r[10], c.places) << "template " << c.k;
    }
}

TEST(NuplParams, AnAttendAnswerTakesItsEventsButLeavesEmptySlotsAsTheCabinetHasThem) {
    NetDataAttendResponse a;
    a.ms_close = a.ms_open = a.ms_maintenance_time = "2026-01-01 04:00:00.0";
    a.event_attr[1].event_id = 0x1234;
    std::vector<uint8_t> block(NUPL_PARAM_BLOCK_BYTES, 0);
    for (uint32_t k = 0; k < 3; ++k) bytes::put_u16le(block.data() + NUPL_EVENT_OFS + NUPL_EVENT_BYTES * k, uint16_t(0x2016 + k));
    ASSERT_TRUE(nupl_params_from_attend(block.data(), a));
    const uint16_t want[3] = {0x2016, 0x1234, 0x2018};
    for (uint32_t k = 0; k < 3; ++k)
        EXPECT_EQ(bytes::get_u16le(block.data() + NUPL_EVENT_OFS + NUPL_EVENT_BYTES * k), want[k]) << "slot " << k;
}

// The attend answer's event and the readers of the stored record agree on every place: the
// schedule's fields and the information page's texts read what the answer wrote, and the
// records our own writers make put each field where the answer does.
TEST(NuplParams, AnEventOfTheAttendAnswerReadsBackThroughTheScheduleAndTheInformationPage) {
    NetDataAttendResponse a;
    a.ms_close = a.ms_open = a.ms_maintenance_time = "2026-01-01 04:00:00.0";
    a.event_attr[2].event_id = 0x2016;
    a.event_attr[2].event_attr = 0x84;  // windows in use, its own title
    a.event_attr[2].event_update = 3;
    MvrEventParam& p = a.event_param[2];
    p.event_start_day = "2026-03-01";
    p.event_end_day = "2026-03-31";
    p.event_open_time = "10:00";
    p.event_close_time = "25:30";
    p.evetn_qualify = 6;
    p.event_prize_duration = 14;
    p.event_announcement = 9;
    p.event_stage_rule = 1;
    p.event_string_s = "raid title";
    p.event_string_m = "catch line";
    p.event_string_l = "the information";
    p.div_time_start[0] = 0x0C00;
    p.div_time_end[0] = 0x0D00;
    std::vector<uint8_t> block(NUPL_PARAM_BLOCK_BYTES, 0);
    ASSERT_TRUE(nupl_params_from_attend(block.data(), a));
    const uint8_t* rec = block.data() + NUPL_EVENT_OFS + NUPL_EVENT_BYTES * 2;
    int64_t start = 0, end = 0;
    ASSERT_TRUE(date_text_to_utc("2026-03-01", &start));
    ASSERT_TRUE(date_text_to_utc("2026-03-31", &end));

    EventRecord e;
    ASSERT_TRUE(event_record_parse(rec, NUPL_EVENT_BYTES, e));
    EXPECT_EQ(e.id, 0x2016);
    EXPECT_EQ(e.start, start);
    EXPECT_EQ(e.end, end);
    EXPECT_EQ(e.open_time, 0x0A00);
    EXPECT_EQ(e.close_time, 0x191E);
    EXPECT_EQ(e.windows[0][0], 0x0C00);
    EXPECT_EQ(e.windows[0][1], 0x0D00);
    EXPECT_EQ(e.flags, 0x84);
    EXPECT_EQ(e.min_class, 6);
    EXPECT_EQ(e.after_days, 14);
    EXPECT_EQ(e.notice_days, 9);
    EXPECT_EQ(e.revision, 3);

    MsInfoRecord m;
    ASSERT_TRUE(ms_info_parse(rec, NUPL_EVENT_BYTES, m));
    EXPECT_EQ(m.id, 0x2016);
    EXPECT_EQ(m.start, start);
    EXPECT_EQ(m.end, end);
    EXPECT_EQ(m.open, 0x0A00);
    EXPECT_EQ(m.close, 0x191E);
    EXPECT_EQ(m.flags, 0x84);
    EXPECT_EQ(m.min_class, 6);
    EXPECT_EQ(m.rule, 1);
    EXPECT_STREQ(m.title, "raid title");
    EXPECT_STREQ(m.catch_text, "catch line");
    EXPECT_STREQ(m.info, "the information");

    // Our writers over an empty record give the answer's bytes at every field they write.
    std::vector<uint8_t> ours(NUPL_EVENT_BYTES, 0);
    event_record_write(e, ours.data(), ours.size());
    ms_info_write(m, ours.data(), ours.size());
    for (size_t at = 0; at < ours.size(); ++at)
        if (ours[at] != 0) {
            EXPECT_EQ(ours[at], rec[at]) << "byte " << at;
        }
}
