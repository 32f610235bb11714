// Save record <-> card record and player data maps, and the player-data operations
// of play, events, boosts, missions, continue and the friend and wish-list views.
#include <gtest/gtest.h>

#include <algorithm>

#include <cstring>
#include <string>
#include <vector>

#include "base/bytes.h"
#include "card/card_imports.h"
#include "card/card_services.h"
#include "card/cardbuild.h"
#include "card/cardpin.h"
#include "card/cardrec.h"
#include "card/pdata.h"
#include "card/recmap.h"
#include "core/genparam.h"
#include "kulib/kulib.h"
#include "tmp_root.h"

using namespace bytes;

namespace {

// A save record whose every byte from 116 on carries a pattern.
PlayerSaveRecord patterned(uint32_t card_id) {
    PlayerSaveRecord s;
    save_record_init(s);
    for (size_t i = CARD_HEADER_SIZE; i < cardofs::SAVE_CRC; ++i) s.b[i] = uint8_t(i * 7 + 3);
    save_rec_set_u32(s, cardofs::CARD_ID, card_id);
    s.b[cardofs::SAVE_NAME + 43] = 0;
    s.b[cardofs::SAVE_NICK + 43] = 0;
    save_record_seal(s);
    return s;
}

TEST(SaveRecordMap, CardAndStatsCarryEveryFieldTheyHold) {
    const PlayerSaveRecord src = patterned(77);
    CardRecord card;
    card_record_from_save(src, card);
    // {save offset, card offset, bytes}: one sample per group of fields.
    const struct {
        size_t save, card, n;
    } same[] = {
        {256, 248, 2},     {276, 268, 16},  {440, 432, 5},    {448, 440, 464},  {1052, 904, 128},
        {1200, 1032, 1},   {1204, 1036, 12}, {1216, 1048, 64}, {1312, 1128, 340}, {1672, 1468, 136},
        {1808, 1604, 90},  {1898, 1708, 2},  {1960, 1724, 48}, {2056, 1772, 2},   {2060, 1776, 4},
        {2064, 1780, 24},  {2092, 1804, 24}, {2176, 1876, 16}, {212, 204, 4},
        {216, 250, 4},     {220, 256, 8},   // the play count and the day's plays: lost on a card read back before
    };
    for (const auto& f : same) EXPECT_EQ(std::memcmp(src.b + f.save, card.b + f.card, f.n), 0) << f.save;

    // Back into a record of the same card: what the card holds returns, the rest stays.
    PlayerSaveRecord back = patterned(77);
    std::memset(back.b + 1216, 0, 64);   // materials 0..31 come from the card
    save_record_from_card(card, back);
    EXPECT_EQ(std::memcmp(back.b + 1216, src.b + 1216, 80), 0) << "materials 32..39 kept";
    EXPECT_EQ(std::memcmp(back.b + 1920, src.b + 1920, 6), 0) << "ribbons are not on the card";
    // Another card's record starts empty where the card has no room.
    PlayerSaveRecord other = patterned(78);
    save_record_from_card(card, other);
    EXPECT_EQ(get_u16le(other.b + 1920), 0);
    EXPECT_EQ(std::memcmp(other.b + 1216, src.b + 1216, 64), 0);
    EXPECT_TRUE(save_record_valid(other));

    // The stats block mirrors the save record from 1204; the previous layout the card's.
    PlayerStats st;
    recmap_save_to_stats(src, st);
    EXPECT_EQ(st.b[pdstats::RANK], src.b[1813]);
    EXPECT_EQ(std::memcmp(st.b + PDATA_STATS_EVENTS, src.b + 1960, 96), 0);
    EXPECT_EQ(std::memcmp(st.b + 972, src.b + 2176, 40), 0) << "chip development and favourite chips";
    uint8_t used[4];
    pdstats_type_use(st, used);
    for (int t = 0; t < 4; ++t) EXPECT_EQ(used[t], src.b[2064 + 28 * t]) << "the type records' first bytes";
    uint8_t prev[PREV_STATS_SIZE];
    std::memset(prev, 0xEE, sizeof prev);
    ASSERT_TRUE(stats_to_prev_head(&st, prev));
    EXPECT_EQ(std::memcmp(prev, card.b + CARD_STATS_BASE, PREV_STATS_SIZE), 0) << "the card's own layout";
    EXPECT_FALSE(stats_to_prev_head(nullptr, prev));
}

// What a card write changed, by field name: the fields whose bytes differ, nothing else
// (the header's write count and stamps are no field of the player's).
TEST(SaveRecordMap, FieldsChangedNameWhatDiffers) {
    CardRecord before;
    card_record_from_save(patterned(77), before);
    CardRecord after = before;
    EXPECT_TRUE(recmap_card_fields_changed(before, after).empty());
    after.b[268 + 4 * 3] ^= 1;        // the legs' part
    after.b[1048 + 2 * 31 + 1] ^= 1;  // the last material the card holds
    after.b[250] ^= 1;                // the play count
    put_u32le(after.b + cardofs::WRITE_COUNT, get_u32le(after.b + cardofs::WRITE_COUNT) + 1);
    EXPECT_EQ(recmap_card_fields_changed(before, after), (std::vector<std::string>{"play_count", "robot_unit", "materials"}));
}

// The title server's favourite chips (save bytes 2192..2215) once covered the PIN salt:
// a Cardinfo answer broke every right PIN.
TEST(SaveRecordMap, PinSurvivesTheFavouriteChips) {
    TmpRoot root;
    ku_test_reset_all();
    ASSERT_EQ(kuSramInit(), KU_OK);
    PlayerSaveRecord rec;
    save_record_init(rec);
    ASSERT_TRUE(card_store_pin(rec, 4242, 1234));
    std::memset(rec.b + cardofs::SAVE_FAVORITE_CHIP, 0xA5, 24);
    int digits[4] = {1, 2, 3, 4};
    EXPECT_EQ(card_check_pin(rec, 4242, digits), PinResult::Ok);
    EXPECT_EQ(digits[0] | digits[1] | digits[2] | digits[3], 0) << "entered digits wiped";
    // The stats map never reaches the PIN bytes either way.
    PlayerSaveRecord before = rec;
    PlayerStats st;
    std::memset(st.b, 0x5A, sizeof st.b);
    recmap_stats_to_save(st, rec);
    EXPECT_EQ(std::memcmp(rec.b + cardofs::SAVE_PIN_SALT, before.b + cardofs::SAVE_PIN_SALT, 34), 0);
    ku_test_reset_all();
}

struct PlayerDataFixture : ::testing::Test {
    void SetUp() override {
        pdata_unload();
        PlayerSaveRecord& slot = save_slot_record();
        slot = patterned(501);
        ASSERT_TRUE(save_slot_load_pdata());
    }
    void TearDown() override {
        pdata_unload();
        save_record_init(save_slot_record());
        cardimpl::mission_table_install(nullptr);
        cardimpl::pdata_set_seed_limit(MATERIAL_CAP);
        card_imports().continue_phase = card_imports_defaults().continue_phase;
    }
    PlayerData& pd() { return pdata_current(); }
};

TEST_F(PlayerDataFixture, LoadAndStoreKeepEveryField) {
    const PlayerSaveRecord src = save_slot_record();
    EXPECT_EQ(pd().stats.b[pdstats::RANK], src.b[1813]);
    // The record's customise block carries the developed set; developed items are held.
    EXPECT_EQ(std::memcmp(pd().items.b + PDATA_ITEMS_DEVELOPED, src.b + 448, PDATA_ITEM_INFO_SIZE), 0);
    for (size_t i = 0; i < PDATA_ITEM_INFO_SIZE; ++i)
        ASSERT_EQ(pd().items.b[PDATA_ITEMS_HELD + i] & src.b[448 + i], src.b[448 + i]) << i;
    EXPECT_EQ(pd().misconduct, get_u16le(src.b + cardofs::SAVE_CHEAT_COUNT));
    // Play: stats change, the rank rises past the highest, a friend and tokens arrive.
    PlayerStats st = pd().stats;
    st.b[pdstats::RANK] = 44;
    st.b[pdstats::RANK_HIGHEST] = 3;
    pdata_set_stats(st);
    EXPECT_EQ(pd().stats.b[pdstats::RANK_HIGHEST], 44) << "kept at least the current rank";
    pd().friend_capacity = 10;
    ASSERT_TRUE(pdata_friend_add(900));
    pd().tokens[0][30] = 5;
    pd().misconduct = 70000;
    save_slot_store_pdata();
    const PlayerSaveRecord& out = save_slot_record();
    EXPECT_TRUE(save_record_valid(out));
    EXPECT_EQ(out.b[1813], 44);
    EXPECT_EQ(out.b[1841], 44);
    EXPECT_EQ(get_u16le(out.b + cardofs::SAVE_CHEAT_COUNT), 0xFFFF) << "saturates in 16 bits";
    EXPECT_EQ(std::memcmp(out.b + 1927, src.b + 1927, 33), 0) << "bytes no field names are untouched";
    // Reloading the same card keeps what the record has no room for; another card does not.
    ASSERT_TRUE(save_slot_load_pdata());
    EXPECT_EQ(pdata_friend_count(), 1);
    EXPECT_EQ(pd().tokens[0][30], 5u);
    save_slot_record() = patterned(502);
    ASSERT_TRUE(save_slot_load_pdata());
    EXPECT_EQ(pdata_friend_count(), 0);
    EXPECT_EQ(pd().tokens[0][30], 0u);
    // Items and the customise block's copy of them stay one.
    CustomItemWork items;
    pdata_copy_custom_block(items);
    items.b[PDATA_ITEMS_DEVELOPED + 10] = 0x81;
    items.b[PDATA_ITEMS_HELD + 10] = 0x81;
    items.b[PDATA_ITEMS_HELD + 11] = 0x01;  // held, not developed: not in the customise copy
    items.b[PDATA_ITEMS_DEVELOPED + 11] = 0x00;
    pdata_set_items(items);
    EXPECT_EQ(pd().custom.b[PDATA_CUSTOM_ITEM_INFO + 10], 0x81);
    EXPECT_EQ(pd().custom.b[PDATA_CUSTOM_ITEM_INFO + 11], 0x00);
    EXPECT_TRUE(cardimpl::pdata_item_held(80));
    EXPECT_TRUE(cardimpl::pdata_item_held(87));
    EXPECT_FALSE(cardimpl::pdata_item_held(81));
    EXPECT_FALSE(cardimpl::pdata_item_held(-1));
    EXPECT_FALSE(cardimpl::pdata_item_held(int(PDATA_ITEM_INFO_SIZE * 8)));
}

TEST_F(PlayerDataFixture, EventsCountersAndBoosts) {
    // One event known to the parameters.
    gen_param_get(nullptr);
    uint8_t* ev = gen_param_live() + GP_EVENT_OFS;
    const uint16_t saved_id = get_u16le(ev);
    put_u16le(ev, 31);
    PlayerStats st;
    std::memset(st.b, 0, sizeof st.b);
    put_u16le(st.b + PDATA_STATS_EVENTS, 31);
    put_u16le(st.b + PDATA_STATS_EVENTS + 16, 32);   // not (or no longer) in the parameters
    pdata_set_stats(st);
    EXPECT_EQ(pdata_event_unreported_count(), 1);
    EXPECT_FALSE(pdata_event_mark_reported(0));
    EXPECT_TRUE(pdata_event_mark_reported(31));
    EXPECT_TRUE(pdata_event_mark_reported(31)) << "already reported";
    EXPECT_EQ(pdata_event_unreported_count(), 0);
    for (int id = 40; id < 45; ++id) EXPECT_TRUE(pdata_event_mark_reported(id));
    EXPECT_FALSE(pdata_event_is_reported(50));
    // Six words full: a word of an event the player no longer takes part in is given over;
    // the live event's word stays.
    EXPECT_TRUE(pdata_event_mark_reported(50));
    EXPECT_TRUE(pdata_event_is_reported(50));
    EXPECT_TRUE(pdata_event_is_reported(31));
    EXPECT_EQ(std::count(pd().reported_events, pd().reported_events + PDATA_EVENTS, uint16_t(40)), 0);
    const uint16_t battles = get_u16le(pd().stats.b + PDATA_STATS_EVENTS + 2);
    pdata_add_exp(31, 2, 15);
    pdata_add_exp(99, 1, 1000);   // no record of that event: nothing
    EXPECT_EQ(get_u16le(pd().stats.b + PDATA_STATS_EVENTS + 2), battles) << "the score's record counts the battle";
    EXPECT_EQ(get_u32le(pd().stats.b + pdstats::EVENT_POINT), 15u);
    pdata_update_events();
    EXPECT_EQ(get_u16le(pd().stats.b + PDATA_STATS_EVENTS + 16), 0) << "an ended event's slot is dropped";
    pdata_close_event(31);
    EXPECT_EQ(get_u16le(pd().stats.b + PDATA_STATS_EVENTS), 0);
    put_u16le(ev, saved_id);

    EventResult r;
    EXPECT_EQ(pdata_event_result_find(r, 5), -1) << "nothing filled";
    pd().event_results[2].event_id = 9;
    pd().event_results[2].score = 1234;
    EXPECT_EQ(pdata_event_result_find(r, 5), 1);
    EXPECT_EQ(pdata_event_result_find(r, 9), 0);
    EXPECT_EQ(r.score, 1234u);
    EXPECT_EQ(cardimpl::pdata_event_result_find(nullptr, 9), -1);

    cardimpl::pdata_set_seed_limit(50);
    const struct {
        int material, start, amount, want;
    } counters[] = {
        {0, 9990, 20, 9999}, {0, 10000, 5, 10000}, {30, 45, 10, 50}, {30, 60, 1, 60},
        {1, 5, -10, 0},      {34, 0, 70000, 50},
    };
    for (const auto& c : counters) {
        PlayerStats s;
        put_u16le(s.b + pdstats::MATERIALS + 2 * c.material, uint16_t(c.start));
        pdata_add_counter(c.material, c.amount, s);
        EXPECT_EQ(get_u16le(s.b + pdstats::MATERIALS + 2 * c.material), c.want) << c.material << " " << c.start;
    }
    PlayerStats untouched;
    pdata_add_counter(35, 5, untouched);
    pdata_add_counter(-1, 5, untouched);
    EXPECT_EQ(std::memcmp(untouched.b, PlayerStats().b, sizeof untouched.b), 0);

    BoostList l;
    l.e[0] = BoostEntry{0, 1, 10, 0, 0, {}};   // no type: never a kind's first entry
    l.e[1] = BoostEntry{4, 1, 25, 2, 0, {}};
    l.e[2] = BoostEntry{5, 1, 50, 1, 0, {}};
    EXPECT_EQ(boost_ticket_find_type(l, 4), -1) << "an empty list is not read";
    l.count = 3;
    EXPECT_EQ(boost_ticket_find_type(l, 4), 1);
    BoostEntry got;
    EXPECT_EQ(boost_find_kind(&got, 1, l), 1) << "the first entry of the kind";
    EXPECT_EQ(got.value, 25);
    EXPECT_EQ(boost_find_kind(nullptr, 7, l), -1);
    l.count = 999;
    EXPECT_EQ(boost_ticket_find_type(l, 99), -1) << "a wild count stays inside the list";
}

TEST_F(PlayerDataFixture, RankMissionAndContinuePhase) {
    std::vector<MissionRow> rows(MISSION_COUNT);
    rows[4].seconds = 300;
    rows[117].seconds = 900;
    cardimpl::mission_table_install(rows.data());
    EXPECT_EQ(mission_table_row(0), nullptr);
    EXPECT_EQ(mission_table_row(119), nullptr);
    const struct {
        int asked, number, timer;
    } missions[] = {{5, 5, 300}, {500, 118, 900}, {0, 0, 0}};
    for (const auto& m : missions) {
        put_u16le(pd().stats.b + pdstats::MISSION_POINTS, 77);
        pdata_set_rank_mission(m.asked);
        const RankMission rm = pdata_rank_mission();
        EXPECT_EQ(rm.number, m.number) << m.asked;
        EXPECT_EQ(rm.timer, m.timer) << m.asked;
        EXPECT_EQ(rm.point, 0) << "progress cleared";
    }

    static int opens, closes;
    opens = closes = 0;
    card_imports().continue_phase = [](bool open) { ++(open ? opens : closes); };
    EXPECT_EQ(pdata_get_continue_state(), -1);
    // The pending bit alone opens nothing while points are left.
    pd().game_points = 5;
    pd().per_play |= pdplay::CONTINUE_PENDING;
    gp_continue_step();
    EXPECT_EQ(opens, 0);
    // Charged battle time that finds no points asks for the notice, with its 20 s.
    pd().game_points = 1.0f / 120.0f;
    pd().per_play = 0;
    pd().status |= pdstatus::SESSION;
    // The battle's clock: the first step only starts it, the next charges the time between.
    cardimpl::pdata_play_time_step(true, 1000000, 1);
    EXPECT_EQ(pd().game_points, 1.0f / 120.0f);
    cardimpl::pdata_play_time_step(true, 1000000 + 1000000 / 60, 1);
    EXPECT_EQ(pd().game_points, 0.0f);
    EXPECT_TRUE(pd().per_play & pdplay::CONTINUE_PENDING);
    EXPECT_EQ(pdata_get_continue_countdown(), 20 * 60);
    gp_continue_step();
    EXPECT_EQ(opens, 1);
    EXPECT_EQ(pdata_get_continue_state(), 0);
    // The notice's task clears the bit when it shows: the phase goes on.
    pd().per_play &= ~pdplay::CONTINUE_PENDING;
    gp_continue_step();
    EXPECT_EQ(closes, 0);
    EXPECT_FALSE(pdata_continue_hurry()) << "more than 17 seconds left";
    for (int i = 0; i < 4 * 60; ++i) gp_continue_step();
    pd().continue_countdown += 30;   // mid-second
    ASSERT_TRUE(pdata_continue_hurry());
    EXPECT_EQ(pdata_get_continue_countdown() % 60, 0);
    EXPECT_TRUE(pd().per_play & pdplay::HURRY);
    // A purchase that cannot be paid (no credit module answer here) leaves the phase open.
    pd().play_request |= 0x2;
    gp_continue_step();
    EXPECT_EQ(pdata_get_continue_state(), 0);
    EXPECT_EQ(pd().play_request & 0x2, 0u);
    EXPECT_FALSE(cardimpl::pdata_points_ran_out());
    // Timed out: the play has run out of points, and nothing opens the notice again.
    pd().continue_countdown = 3;
    for (int i = 0; i < 5; ++i) gp_continue_step();
    EXPECT_EQ(pdata_get_continue_state(), 3);
    EXPECT_TRUE(pd().per_play & pdplay::CONTINUE_TIMED_OUT);
    EXPECT_FALSE(pd().per_play & pdplay::CONTINUE_PENDING);
    EXPECT_TRUE(cardimpl::pdata_points_ran_out());
    cardimpl::pdata_play_time_step(true, 3000000, 1);
    gp_continue_step();
    EXPECT_EQ(opens, 1);
    // A new play: asked again, then abandoned by the play's end.
    pdata_begin_play();
    EXPECT_FALSE(cardimpl::pdata_points_ran_out());
    pd().status |= pdstatus::SESSION;
    cardimpl::pdata_play_time_step(true, 3100000, 6);
    gp_continue_step();
    EXPECT_EQ(opens, 2);
    pdata_end_play();
    EXPECT_EQ(pdata_get_continue_state(), -1);
    EXPECT_EQ(closes, 2) << "every phase opened is closed";
    EXPECT_EQ(pd().per_play, 0u);
    // Outside the battle, or with the session closed, the battle's time costs nothing.
    pd().game_points = 10;
    cardimpl::pdata_play_time_step(false, 4000000, 1);
    cardimpl::pdata_play_time_step(true, 5000000, 1);   // starts the clock again: nothing charged
    EXPECT_EQ(pd().game_points, 10.0f);
    pd().status &= ~pdstatus::SESSION;
    cardimpl::pdata_play_time_step(true, 6000000, 60);
    EXPECT_EQ(pd().game_points, 10.0f);
    // A stall of a minute costs one second.
    pd().status |= pdstatus::SESSION;
    cardimpl::pdata_play_time_step(true, 66000000, 3600);
    EXPECT_NEAR(pd().game_points, 9.0f, 1e-4);
    // Frames slower than the clock (a loaded machine) cost the frames' time, frames faster
    // than it (an unpaced run) the clock's.
    cardimpl::pdata_play_time_step(true, 66500000, 6);
    EXPECT_NEAR(pd().game_points, 8.9f, 1e-4);
    cardimpl::pdata_play_time_step(true, 66600000, 60);
    EXPECT_NEAR(pd().game_points, 8.8f, 1e-4);
    pd().status &= ~pdstatus::SESSION;
    // A card credit's battle spends its free-time reserve first.
    pd().status |= pdstatus::SESSION | pdstatus::RESERVE_FIRST;
    pd().free_time = 0.5f;
    cardimpl::pdata_play_time_step(true, 67600000, 60);
    EXPECT_EQ(pd().free_time, 0.0f);
    EXPECT_NEAR(pd().game_points, 8.3f, 1e-4);
    pd().status &= ~(pdstatus::SESSION | pdstatus::RESERVE_FIRST);
}

TEST_F(PlayerDataFixture, FriendsRankingsMusicAndWishList) {
    pd().friend_capacity = 10;
    for (uint32_t id = 1; id <= 12; ++id) pdata_friend_add(id);
    pd().friends[1].flag = 0x2;
    EXPECT_EQ(pdata_friend_status(1), 1);
    EXPECT_EQ(pdata_friend_status(2), 2);
    EXPECT_EQ(pdata_friend_status(11), 0) << "capacity 10";
    pd().friend_requests[0] = FriendRequest{3, 10, false};
    pd().friend_requests[1] = FriendRequest{1, 20, true};   // still pending
    pdata_apply_friend_results();
    EXPECT_EQ(pdata_friend_status(10), 0);
    EXPECT_EQ(pd().friend_requests[0].status, 0);
    EXPECT_EQ(pd().friend_requests[1].status, 1);
    uint8_t list[80];
    ASSERT_TRUE(pdata_get_friend_list(list));
    EXPECT_EQ(get_u32le(list), 1u);
    EXPECT_EQ(get_u32le(list + 8 * 8), 9u);
    EXPECT_EQ(get_u32le(list + 8 * 9), 0u) << "nine friends left";
    PdataFriend four[4];
    EXPECT_EQ(pdata_get_friend_entries(four), 4);

    RankingRecord rr;
    EXPECT_FALSE(pdata_get_ranking(1, &rr));
    pd().rankings[1].valid = 1;
    pd().rankings[1].rank = 12;
    EXPECT_TRUE(pdata_get_ranking(1, &rr));
    EXPECT_EQ(rr.rank, 12);
    EXPECT_TRUE(pdata_get_ranking(1, nullptr));
    EXPECT_FALSE(pdata_get_ranking(4, &rr));

    pd().team_music[0] = 12;
    pd().team_music[1] = 200;   // not a music of the list
    pd().team_music_kind[0] = 2;
    pd().team_music_kind[1] = 3;
    EXPECT_EQ(pdata_team_music(0), 12);
    EXPECT_EQ(pdata_team_music(1), -1);
    EXPECT_EQ(pdata_bgm_kind_for_side(0), 2);
    EXPECT_EQ(pdata_bgm_kind_for_side(1), 0);
    pd().music_shared = true;
    EXPECT_EQ(pdata_bgm_kind_for_side(1), 2) << "side 0's choice serves both";
    EXPECT_EQ(pdata_bgm_kind_for_side(2), 0);

    std::memset(pd().items.b + PDATA_ITEMS_HELD, 0, PDATA_ITEM_INFO_SIZE);
    pd().items.b[PDATA_ITEMS_HELD + 1] = 0x01;   // item 8 held
    const uint16_t wish[5] = {7, 8, 0, 9, 8};
    std::memcpy(pd().wish_list, wish, sizeof wish);
    uint8_t req[12];
    ASSERT_TRUE(pdata_get_requested_items(req));
    EXPECT_EQ(get_u16le(req), 7);
    EXPECT_EQ(get_u16le(req + 2), 9) << "owned ids dropped, later ones moved up";
    EXPECT_EQ(get_u16le(req + 4), 0);
    EXPECT_EQ(get_u16le(req + 10), 2);
}

TEST_F(PlayerDataFixture, WebRegistrationAndTheKeptMark) {
    uint8_t id[32], other[32];
    for (int i = 0; i < 32; ++i) id[i] = uint8_t(i + 1), other[i] = uint8_t(i + 2);
    card_unregister_orvix();
    EXPECT_FALSE(card_register_check(id, 0)) << "not registered";
    card_register_orvix(7, id);
    const PlayerSaveRecord& save = save_slot_record();
    EXPECT_TRUE(save_record_valid(save));
    EXPECT_TRUE(save_rec_u32(save, cardofs::SAVE_FLAGS) & SAVE_FLAG_WEB);
    const struct {
        const uint8_t* block;
        uint32_t reg;
        bool want;
    } checks[] = {{id, 7, true}, {id, 0, true}, {id, 8, false}, {other, 7, false}};
    for (const auto& c : checks) {
        uint8_t b[32];
        std::memcpy(b, c.block, 32);
        EXPECT_EQ(card_register_check(b, c.reg), c.want) << c.reg;
    }
    // The registration travels with the card record.
    CardRecord card;
    card_record_from_save(save, card);
    EXPECT_EQ(card_rec_u32(card, cardofs::CARD_WEB_REG_NO), 7u);
    EXPECT_EQ(std::memcmp(card.b + cardofs::CARD_WEB_ID, id, 32), 0);
    card_unregister_orvix();
    EXPECT_FALSE(card_register_check(id, 0));

    save_slot_set_record_kept();
    EXPECT_TRUE(save_rec_u32(save, cardofs::SAVE_FLAGS) & SAVE_FLAG_KEPT);
    EXPECT_EQ(save_slot_record_index(), 0);
    save_slot_clear_record_kept();
    EXPECT_FALSE(save_rec_u32(save, cardofs::SAVE_FLAGS) & SAVE_FLAG_KEPT);
    EXPECT_EQ(save_slot_record_index(), -1);
    EXPECT_TRUE(save_record_valid(save));
}

// Without a card task the card calls answer neutrally; nothing the guest record is given
// outlasts its play.
TEST(CardCalls, WithoutACardTaskAnswerNeutrally) {
    EXPECT_EQ(card_reader_result(), 0);
    EXPECT_FALSE(card_make_new_record());
    EXPECT_FALSE(save_slot_upload_start());
    EXPECT_EQ(save_upload_state().state, 1);
    EXPECT_EQ(pdata_get_continue_state(), -1);
    int32_t* totals = pdata_seed_totals();
    ASSERT_NE(totals, nullptr);
    totals[3] = 9;
    cardimpl::pdata_guest_reset();
    EXPECT_EQ(pdata_seed_totals()[3], 0) << "the guest record starts afresh for the next play";
    EXPECT_FALSE(pdata_get_ranking(0, nullptr));
    uint8_t list[80];
    std::memset(list, 0xFF, sizeof list);
    EXPECT_TRUE(pdata_get_friend_list(list));
    EXPECT_EQ(list[0] | list[79], 0);
    char text[256];
    EXPECT_STREQ(card_time_text((26u << 26) | (11u << 22) | (17u << 17) | (9u << 12) | (5u << 6) | 7u, text),
                 "26/12/17-09:05:07");
    pdata_unload();
    EXPECT_EQ(pdata_rank_mission().number, 0);
    EXPECT_EQ(card_reader_result(), 0) << "no card task";
}

}  // namespace

// The menu's time: free frames and frames outside the game or an open menu cost nothing; a
// charged second costs a game point, from a card credit's free-time reserve first; the
// frame's bits are cleared each step, and a player without a card pays from the points bought.
TEST_F(PlayerDataFixture, MenuTimePastItsFreeSecondsCostsGamePoints) {
    using namespace pdstatus;
    struct Case {
        uint32_t bits;
        bool in_game;
        float reserve, points;
        float reserve_after, points_after;
    };
    const Case cases[] = {
        {SESSION | MENU_FRAME, true, 0, 260, 0, 259},                  // charged
        {SESSION | MENU_FRAME | MENU_FREE, true, 0, 260, 0, 260},      // free time left
        {SESSION | MENU_FRAME, false, 0, 260, 0, 260},                 // not in the game
        {MENU_FRAME, true, 0, 260, 0, 260},                            // no open menu
        {SESSION, true, 0, 260, 0, 260},                               // no menu screen ran
        {SESSION | MENU_FRAME | RESERVE_FIRST, true, 30, 260, 29, 260},  // the reserve pays
        {SESSION | MENU_FRAME | RESERVE_FIRST, true, 0.5f, 260, 0, 259.5f},
        {SESSION | MENU_FRAME, true, 30, 260, 30, 259},                // a credit without the reserve's use
        {SESSION | MENU_FRAME, true, 0, 0.25f, 0, 0},                  // never below 0
    };
    // Each step's clock moves on as far as its frames: the frames' time is charged.
    uint64_t clock_us = 1000000000;
    auto menu_step = [&](bool in_game, int steps) {
        clock_us += uint64_t(steps) * 1000000 / 60;
        cardimpl::pdata_menu_time_step(in_game, steps, clock_us);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "bits 0x" << std::hex << c.bits << " in game " << c.in_game);
        pd().free_time = c.reserve;
        pd().game_points = c.points;
        pd().gp_play_spent = 0;
        for (int f = 0; f < 60; ++f) {
            pd().status = (pd().status & ~(SESSION | RESERVE_FIRST | FRAME_BITS)) | c.bits;
            menu_step(c.in_game, 1);
            ASSERT_EQ(pd().status & FRAME_BITS, 0u);
        }
        EXPECT_NEAR(pd().free_time, c.reserve_after, 1e-3);
        EXPECT_NEAR(pd().game_points, c.points_after, 1e-3);
        EXPECT_NEAR(pd().gp_play_spent, c.points - c.points_after, 1e-3);
    }
    // A frame that stands for three ticks costs three.
    pd().game_points = 10;
    pd().status |= SESSION | MENU_FRAME;
    menu_step(true, 3);
    EXPECT_NEAR(pd().game_points, 10 - 3 * GP_PER_FRAME, 1e-5);
    // Frames faster than the clock (an unpaced run waiting on the network) cost the clock's
    // time: 600 frames in a tenth of a second cost a tenth of a point.
    pd().game_points = 10;
    for (int f = 0; f < 600; ++f) {
        pd().status |= SESSION | MENU_FRAME;
        clock_us += 1000000 / 6000;
        cardimpl::pdata_menu_time_step(true, 1, clock_us);
    }
    EXPECT_NEAR(pd().game_points, 9.9f, 1e-3);
    pd().status &= ~(SESSION | RESERVE_FIRST);

    // Without a card: the default record holds the points bought and pays from them.
    pdata_unload();
    pd().game_points = 260;
    pd().free_time = 0;
    for (int f = 0; f < 120; ++f) {
        pd().status |= SESSION | MENU_FRAME;
        menu_step(true, 1);
    }
    EXPECT_NEAR(pd().game_points, 258, 1e-3);
    pd().status &= ~SESSION;
    pd().game_points = 0;
}

// The clan from the card information: its team word and record, the entry's flags in force
// (the group's when there is one); a group or flags without a clan are no team.
TEST(PlayerDataTeam, TheClanGivesTheTeamWordRecordAndEntryFlags) {
    pdata_unload();
    PdataTeam t;
    std::memset(t.clan_name, 'C', sizeof t.clan_name);  // unterminated: cut to 32 bytes
    t.clan_id = 41, t.clan_flag = 0x5, t.clan_rule = 3;
    pdata_set_team(t);
    EXPECT_EQ(pdata_team_word(), 41u);
    EXPECT_EQ(std::strlen(pdata_current().team.clan_name), 32u);
    EXPECT_EQ(pdata_clan_entry_flags(), 0x5u);
    int32_t w[24];
    pdata_team_record(w);
    EXPECT_EQ(w[pdteam::CLAN_FLAG], 5);
    EXPECT_EQ(w[pdteam::CLAN_ID], 41);
    EXPECT_EQ(w[pdteam::CLAN_RULE], 3);
    EXPECT_EQ(w[pdteam::GROUP_ID], 0);
    t.group_id = 7, t.group_flag = 0x100, t.group_rule = 9;
    pdata_set_team(t);
    EXPECT_EQ(pdata_clan_entry_flags(), 0x100u);
    pdata_team_record(w);
    EXPECT_EQ(w[pdteam::GROUP_FLAG], 0x100);
    EXPECT_EQ(w[pdteam::GROUP_ID], 7);
    EXPECT_EQ(w[pdteam::GROUP_RULE], 9);
    t.clan_id = 0;
    pdata_set_team(t);
    EXPECT_EQ(pdata_team_word(), 0u);
    EXPECT_EQ(pdata_clan_entry_flags(), 0u);
    pdata_team_record(w);
    for (int i = 0; i < 24; ++i) EXPECT_EQ(w[i], 0) << i;
    EXPECT_EQ(pdata_current().team.group_id, 0u);
    pdata_unload();
}
