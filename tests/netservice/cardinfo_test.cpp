// The card information receive's copy of an answer: the boost-ticket list ending at an
// id of 0 or failing at a bad time, reserved chips, event states, the clan emblem kept
// for a player without a clan, the web-service customs and the card block stored into
// the save record only for a real card, the wish list into the current player's data; the
// access code the card commands carry.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "base/bytes.h"
#include "card/card_services.h"
#include "card/cardpin.h"
#include "card/pdata.h"
#include "netservice/cardconv.h"
#include "netservice/nupl.h"
#include "netservice/nupl_cardcmds.h"
#include "netservice/nupl_commands.h"
#include "titlecmd/netdata_commands.h"

using namespace bytes;

namespace {

std::unique_ptr<NetDataCardinfoResponse> answer() {
    auto r = std::make_unique<NetDataCardinfoResponse>();
    r->card_id = 1234;
    r->boostticket[0].id = 3;
    r->boostticket[0].limit_time = "2026-01-01 09:00:00.0";
    r->boostticket[1].id = 4;
    r->boostticket[1].limit_time = "2026-01-02 09:00:00.0";
    r->boostticket[2].id = 0;
    r->boostticket[3].id = 5;  // after the end of the list
    const int chips[10] = {5, 0, 7, 0, 0, 0, 0, 0, 0, 0};
    for (int i = 0; i < 10; ++i) r->chip_reserv[i] = chips[i];
    r->event_stat[0] = 0;
    r->event_stat[1] = 2;
    r->orvix_custom[0].parts[1] = 11;
    r->orvix_custom[0].request_arms[0] = 99;
    r->card.rank = 17;
    r->card_loard_time = "2026-01-01 09:00:00.0";
    r->card_veresion = 13;
    r->command_flag = 6;
    const int wish[5] = {301, 0, 65535, 7, 1200};
    for (int i = 0; i < 5; ++i) r->wish_list[i] = wish[i];
    return r;
}

}  // namespace

TEST(CardInfo, CopiesTheAnswer) {
    auto r = answer();
    std::vector<uint8_t> save(CARDCONV_SAVE_BYTES, 0);
    auto info = std::make_unique<NuplCardInfo>();
    info->clan_emblem[0] = {77, 1, 2};
    info->save = save.data();
    ASSERT_EQ(nupl_cardinfo_store(*r, info.get()), 0);
    EXPECT_EQ(info->boost_ticket_count, 2u);
    EXPECT_EQ(info->boost_tickets[1].id, 4);
    EXPECT_EQ(info->boost_tickets[0].limit_time, int64_t(1767225600));  // 2026-01-01 00:00 UTC
    EXPECT_EQ(info->reserved_chip_count, 2u);
    EXPECT_EQ(info->events[0].stat, 1);
    EXPECT_EQ(info->events[1].stat, 3);
    EXPECT_EQ(info->clan_emblem[0].id, 77);  // no clan: left as it was
    EXPECT_EQ(info->web_customs[0][2], 11);
    EXPECT_EQ(info->web_customs[0][3], 0);
    EXPECT_EQ(info->web_customs[0][40], 99);
    EXPECT_EQ(info->command_flag, 6u);
    EXPECT_EQ(save[1813], 17);  // the card block reached the save record
    EXPECT_EQ(int64_t(get_u64le(save.data() + 88)), int64_t(1767225600));
    // The wish list reaches the current player's data, as the cart the customise shop reads.
    uint16_t cart[5] = {};
    ASSERT_TRUE(pdata_get_cart(cart));
    const uint16_t expect[5] = {301, 0, 65535, 7, 1200};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(cart[i], expect[i]) << i;
    std::memset(pdata_current().wish_list, 0, sizeof pdata_current().wish_list);
}

TEST(CardInfo, NoCardLeavesTheSaveRecordAlone) {
    auto r = answer();
    r->card_id = 0;
    r->clan_id = 8;
    r->custom.emblem_parts[7].emblem_parts[0].emblem_id = 55;
    std::vector<uint8_t> save(CARDCONV_SAVE_BYTES, 0xAB);
    auto info = std::make_unique<NuplCardInfo>();
    info->save = save.data();
    ASSERT_EQ(nupl_cardinfo_store(*r, info.get()), 0);
    EXPECT_EQ(info->clan_emblem[0].id, 55);
    EXPECT_EQ(save, std::vector<uint8_t>(CARDCONV_SAVE_BYTES, 0xAB));
}

TEST(CardInfo, BadTicketTimeStopsBeforeTheCount) {
    auto r = answer();
    r->boostticket[1].limit_time = "soon";
    auto info = std::make_unique<NuplCardInfo>();
    info->boost_ticket_count = 99;
    info->command_flag = 42;
    info->save = nullptr;
    EXPECT_EQ(nupl_cardinfo_store(*r, info.get()), NUPL_ERROR);
    EXPECT_EQ(info->boost_tickets[0].id, 3);
    EXPECT_EQ(info->boost_ticket_count, 99u);
    EXPECT_EQ(info->command_flag, 42u);
}

// The card commands carry the card's own access code: 20 digits whose check gives the
// access number back.
TEST(CardInfo, AccessCodeIsTheCardsCode) {
    for (uint32_t number : {1u, 0x12345678u, 0xFFFFFFFFu}) {
        char code[21];
        std::memset(code, 'x', sizeof code);
        nupl_make_access_code(number, code);
        ASSERT_EQ(std::strlen(code), 20u) << number;
        uint32_t back = 0;
        EXPECT_EQ(card_access_code_check(code, back), 0) << code;
        EXPECT_EQ(back, number) << code;
    }
}
