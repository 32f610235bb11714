// The attend answer's conversion into the cabinet's parameter block: rule templates and event
// slots the answer leaves unset keep the cabinet's own.
#include <gtest/gtest.h>

#include <vector>

#include "base/bytes.h"
#include "netservice/nupl.h"
#include "netservice/nupl_params.h"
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
