// Card information, card data, play-end and friend-list commands.
#include "netservice/nupl_cardcmds.h"

#include <cstring>
#include <memory>

#include "base/base64.h"
#include "base/bytes.h"
#include "card/card_services.h"
#include "card/pdata.h"
#include "netservice/cardconv.h"
#include "netservice/nupl_adapt.h"
#include "netservice/nupl_commands.h"
#include "netservice/nupl_session.h"
#include "netservice/nutext.h"

using namespace bytes;

using nupl::recv_response;
using nupl::send_request;

namespace {

// The code fills up to 10 bytes and may have no terminator, so the length is bounded by strnlen.
std::string launch_code(const uint8_t* rec) {
    const char* p = reinterpret_cast<const char*>(rec + NUPL_CARD_LAUNCH_CODE_OFS);
    return std::string(p, strnlen(p, 10));
}

// Cleared first, so a short or empty text leaves zeros in the rest of the area and no items from
// an earlier card. The length passed on caps the decoded bytes at the area's size.
void decode_area(uint8_t* dst, size_t len, const std::string& text) {
    std::memset(dst, 0, len);
    base64_decode_capped(dst, text.c_str(), uint32_t(text.size()), uint32_t(len));
}

// The wire fields are wide integers and the entry's are narrow, so each cast keeps the low bits:
// 65537 in a 16-bit field becomes 1. Used for both the card information and the friend-list
// answers.
void convert_friend(const MvrFriendInfo& in, NuplFriendEntry* out) {
    out->card_id = uint32_t(in.card_id);
    out->name = in.name;
    out->flag = uint32_t(in.flag);
    for (int i = 0; i < 2; ++i) out->nickname[i] = uint16_t(in.nickname[i]);
    for (int i = 0; i < 6; ++i) out->avatar[i] = uint16_t(in.avatar[i]);
    out->favorite_soldier = uint8_t(in.favorite_soldier);
    out->rank = uint8_t(in.rank);
    out->rank_point = uint32_t(in.rank_point);
    out->level = uint16_t(in.level);
    out->scrm_rank = uint8_t(in.scrm_rank);
    out->adv_ace_round = uint8_t(in.adv_ace_round);
    out->clan_name = in.clan_name;
    for (int i = 0; i < 3; ++i) out->ribbon[i] = uint16_t(in.ribbon[i]);
    out->condition = uint8_t(in.condition);
    out->mode = uint32_t(in.mode);
    out->mode_id = uint32_t(in.mode_id);
    for (int k = 0; k < 6; ++k) {
        const MvrEventScore& e = in.event_score[k];
        out->event_score[k] = {uint16_t(e.event_id), uint32_t(e.score), uint16_t(e.rnkbtl_day_id),
                               uint16_t(e.rnkbtl_div)};
    }
}

NuplEmblemPart emblem(const MvrEmblemParts& p) {
    return {uint16_t(p.emblem_id), uint8_t(p.emblem_color), uint8_t(p.emblem_edge_color)};
}

}  // namespace

// The save pointer belongs to the caller and survives; everything else returns to its defaults,
// strings included.
void card_info_result_init(CardInfoResult& r) {
    uint8_t* save = r.save;
    r = CardInfoResult{};
    r.save = save;
}

// Releases what the result itself holds by resetting it. The save buffer is neither freed nor
// cleared.
void card_info_result_free(CardInfoResult& r) { card_info_result_init(r); }

// The id, launch code and reissue count come out of the raw card record, while the access number
// and flags come from the request. Without a record there is nothing to identify, hence
// NUPL_BAD_INPUT before anything is sent.
int nupl_send_cardinfo(const NuplCardinfoRequest& req) {
    if (!req.card) return NUPL_BAD_INPUT;
    NetDataCardinfoRequest r;
    r.card_id = int32_t(get_u32le(req.card + NUPL_CARD_ID_OFS));
    r.launch_code = launch_code(req.card);
    // Room for 20 characters and the terminator.
    char code[21] = {};
    nupl_make_access_code(req.access_number, code);
    r.access_code = code;
    r.card_flg = int32_t(req.card_flag);
    r.card_reissued_count = get_u16le(req.card + NUPL_CARD_REISSUE_OFS);
    r.is_used_stat = req.in_use ? 1 : 0;
    return send_request(r);
}

int nupl_recv_cardinfo(NuplCardInfo* out) {
    NetDataCardinfoResponse r;
    const int rc = recv_response(r);
    // Pending and failed both return here with out untouched, so a caller can poll with the same
    // object.
    if (rc != 0) return rc;
    return nupl_cardinfo_store(r, out);
}

// Spreads a parsed answer over out and also writes outside it: the wish list of the current player
// data, the caller's save buffer, and the session's stop flag. It does not clear out first, so
// fields skipped below keep their earlier values.
int nupl_cardinfo_store(const NetDataCardinfoResponse& r, NuplCardInfo* out) {
    NuplCardInfo& o = *out;
    o.card_id = uint32_t(r.card_id);
    o.access_code = r.access_code;
    o.launch_code = r.launch_code;
    o.card_status = uint32_t(r.card_status);
    o.web_guid = uint32_t(r.orvix_guid);
    o.web_name = r.orvix_name;
    {
        struct tm t {};
        // An empty or malformed time leaves web_time as it was instead of failing the whole
        // answer.
        if (time_text_to_tm(r.orvix_timestamp.c_str(), &t)) o.web_time = t;
    }
    o.reissue_count = uint32_t(r.card_reissued_count);
    o.security_code = uint32_t(r.security_code);
    o.web_flag = uint32_t(r.orvix_flag);
    o.name = r.name.name;
    o.nick_name = r.name.nick_name;
    for (int e = 0; e < 4; ++e) {
        const MvrRoboCustums& c = r.orvix_custom[e];
        // Each set becomes 42 words: 0 to 7 hold four parts, each followed by a zero word, 8 to 23
        // the four arms lists of four, 24 to 39 the chips, and 40 and 41 the request arm and a
        // zero. k runs through them in this order, so a changed loop shifts everything after it.
        uint16_t* w = o.web_customs[e];
        int k = 0;
        for (int i = 0; i < 4; ++i) {
            w[k++] = uint16_t(c.parts[i]);
            w[k++] = 0;
        }
        for (int a = 0; a < 4; ++a)
            for (int j = 0; j < 4; ++j) w[k++] = uint16_t(c.arms[a].arm_id[j]);
        for (int i = 0; i < 16; ++i) w[k++] = uint16_t(c.chip[i]);
        w[k++] = uint16_t(c.request_arms[0]);
        w[k++] = 0;
    }
    // Narrowed into a local array first, then copied as one 10-byte block into the current player
    // data rather than into out.
    uint16_t wish[5];
    for (int i = 0; i < 5; ++i) wish[i] = uint16_t(r.wish_list[i]);
    std::memcpy(pdata_current().wish_list, wish, sizeof wish);
    o.clan_name = r.clan_name;
    o.clan_id = uint32_t(r.clan_id);
    o.clan_flag = uint32_t(r.clan_flag);
    o.clan_rule_index = uint8_t(r.clan_rule_index);
    o.clan_group_name = r.clangroup_name;
    o.clan_group_id = uint32_t(r.clangroup_id);
    o.clan_group_flag = uint32_t(r.clangroup_flag);
    o.clan_group_rule_index = uint8_t(r.clangroup_rule_index);
    // The answer has eight emblem entries: 0 to 6 go to emblem_parts below, and entry 7 is the
    // clan's. Without a clan, clan_emblem is not written.
    if (r.clan_id != 0)
        for (int p = 0; p < 2; ++p) o.clan_emblem[p] = emblem(r.custom.emblem_parts[7].emblem_parts[p]);
    o.penalty_flag = uint32_t(r.penalty_flag);
    o.penalty_message = r.penalty_message;
    const MvrCustom& cu = r.custom;
    for (int i = 0; i < 4; ++i) {
        o.robot_units[i][0] = uint16_t(cu.robot_unit[i].parts);
        o.robot_units[i][1] = uint16_t(cu.robot_unit[i].color);
    }
    for (int i = 0; i < 6; ++i) o.avatar_items[i] = uint16_t(cu.avatar_item[i]);
    for (int a = 0; a < 4; ++a)
        for (int j = 0; j < 4; ++j) o.soldier_arms[a][j] = uint16_t(cu.soldier_arms[a].arm_id[j]);
    for (int i = 0; i < 16; ++i) o.chip_items[i] = uint16_t(cu.chip_item[i]);
    for (int e = 0; e < 7; ++e)
        for (int p = 0; p < 2; ++p) o.emblem_parts[e][p] = emblem(cu.emblem_parts[e].emblem_parts[p]);
    for (int i = 0; i < 2; ++i) o.nick_name_parts[i] = uint16_t(cu.nick_name_parts[i]);
    o.request_arms = uint16_t(cu.request_arms[0]);
    o.personal_mouse = uint8_t(cu.personal_mouse);
    o.personal_volume = uint8_t(cu.personal_volume);
    o.personal_flag = uint16_t(cu.personal_flg);
    decode_area(o.owned_items, sizeof o.owned_items, cu.have_item);
    decode_area(o.owned_avatars, sizeof o.owned_avatars, cu.have_avater);
    o.avatar_type = uint32_t(cu.avater_type);
    o.merge_flag = uint32_t(r.marge_flag);
    for (int j = 0; j < 6; ++j) {
        auto& e = o.events[j];
        e.id = uint16_t(r.event_id[j]);
        // Shifted up by one to fit an unsigned byte: -1 on the wire is stored as 0, and 0 as 1.
        e.stat = uint8_t(r.event_stat[j] + 1);
        e.tmp_rank = uint32_t(r.event_tmp_rank[j]);
        e.tmp_score = uint32_t(r.evene_tmp_score[j]);
        e.day_id = uint16_t(r.event_day_id[j]);
        // The answer carries three events' ranking-battle lists.
        for (int d = 0; d < 3; ++d) {
            // The index test comes first, so events 3 to 5 do not read past the three lists; they
            // get a default status, which replaces older values in out.
            const MvrRnkbtlStatus s = j < 3 ? r.event_rnkbtl_score[j].division[d] : MvrRnkbtlStatus{};
            e.rnkbtl[d] = {uint32_t(s.rank), uint32_t(s.point), uint8_t(s.grade), uint8_t(s.ribbon)};
        }
    }
    // Just the lowest bit is kept: a sequence of 3 gives 1, and 2 gives 0.
    o.mattrans_flag = uint8_t(r.mattrans_seq & 1);
    for (int i = 0; i < 4; ++i) {
        o.mattrans_types[i] = uint16_t(r.mattrans_materials[i].type);
        o.mattrans_counts[i] = uint16_t(r.mattrans_materials[i].num);
    }
    o.mattrans_netitems = uint32_t(r.mattrans_netitems);
    // Counts the nonzero entries after narrowing. The list is copied with its gaps, so the count
    // is not the index of the last used entry.
    o.reserved_chip_count = 0;
    for (int i = 0; i < 10; ++i) {
        o.reserved_chips[i] = uint16_t(r.chip_reserv[i]);
        if (o.reserved_chips[i]) ++o.reserved_chip_count;
    }
    // The list ends at the first id that is zero or negative, or after 30 entries. With ids 5, 7,
    // 0 the count is 2, and entries from there on are not written, so readers must go by the
    // count.
    uint32_t tickets = 0;
    for (; tickets < 30 && r.boostticket[tickets].id > 0; ++tickets) {
        const MvrBoostTicket& b = r.boostticket[tickets];
        struct tm t {};
        // One unreadable limit time fails the whole store. By then the fields above and the wish
        // list are already written, but the save buffer and the stop flag are not.
        if (!time_text_to_tm(b.limit_time.c_str(), &t)) return NUPL_ERROR;
        const int64_t local = nutext_tm_to_seconds(&t);
        // The limit arrives in the server's local time; taking off nine hours stores it as UTC
        // seconds.
        o.boost_tickets[tickets] = {uint8_t(b.id), uint8_t(b.kind), uint16_t(b.boost_ratio), local - 32400};
    }
    o.boost_ticket_count = tickets;
    for (int i = 0; i < 2; ++i)
        o.ranking_tmp[i] = {uint32_t(r.ranking_tmp_score[i].score), uint32_t(r.ranking_tmp_score[i].added_part_today)};
    o.coop_tmp_id = uint32_t(r.coop_tmp_score_id);
    o.coop_tmp = {uint32_t(r.coop_tmp_score.score), uint32_t(r.coop_tmp_score.added_part_today)};
    for (int k = 0; k < 6; ++k)
        o.event_tmp[k] = {uint32_t(r.ev_tmp_score_id[k]),
                          {uint32_t(r.ev_tmp_score[k].score), uint32_t(r.ev_tmp_score[k].added_part_today)}};
    for (int i = 0; i < 35; ++i) o.purchase_limits[i] = uint8_t(r.max_purchase_num[i]);
    o.advanced_ace_class = uint8_t(r.advanced_ace_class);
    for (int i = 0; i < 8; ++i) o.round_penalty_counts[i] = uint32_t(r.round_penalty_flag_count[i]);
    o.command_flag = uint32_t(r.command_flag);
    o.update_text = r.carddata_update_text;
    o.card_version_index = uint32_t(r.card_veresion);
    // Without a buffer, or with card id 0 in the answer, the card block is not converted. Version
    // and load time are stored after the conversion, so it cannot overwrite them.
    if (o.save && r.card_id != 0) {
        cardconv_mvr_to_save(r.card, o.save);
        cardconv_store_version_and_load_time(o.save, o.card_version_index, r.card_loard_time.c_str());
    }
    for (int i = 0; i < 4; ++i) convert_friend(r.friend_list[i], &o.friends[i]);
    // Just bit 0 of the wire flag is kept, the same as in nupl_recv_end.
    for (int i = 0; i < 10; ++i) o.friend_ids[i] = {uint32_t(r.friend_id_list[i].card_id), uint8_t(r.friend_id_list[i].flag & 1)};
    o.music_flag = uint32_t(r.bgm_setting.flag);
    for (int p = 0; p < 2; ++p) {
        const MvrBgmPack& pk = r.bgm_setting.pack[p];
        // Each pack takes 11 words: the info number, then five pairs of id and final value. Pair 0
        // lands in words 1 and 2, pair 4 in words 9 and 10.
        o.music[p][0] = uint32_t(pk.info_num);
        for (int i = 0; i < 5; ++i) {
            o.music[p][1 + 2 * i] = uint32_t(pk.bgm_id[i]);
            o.music[p][2 + 2 * i] = uint32_t(pk.bgm_final[i]);
        }
    }
    o.loading_type = uint32_t(r.loading_type);
    // Handed to the session, where nupl_get_ms_stop_flag finds it; without a session it is
    // dropped.
    nupl_store_ms_stop_flag(r.ms_stop_flag);
    return 0;
}

int nupl_send_carddata(const NuplCarddataRequest& req) {
    if (!req.card) return NUPL_BAD_INPUT;
    NetDataCarddataRequest r;
    // The id is the request's own here, not the one in the card record, though the launch code and
    // reissue count still come from that record.
    r.card_id = int32_t(req.card_id);
    r.launch_code = launch_code(req.card);
    char code[21] = {};
    nupl_make_access_code(req.access_number, code);
    r.access_code = code;
    r.card.card_reissued_count = get_u16le(req.card + NUPL_CARD_REISSUE_OFS);
    r.card.card_first_time = 0;
    return send_request(r);
}

int nupl_recv_carddata(NuplCarddataResult* out) {
    NetDataCarddataResponse r;
    const int rc = recv_response(r);
    if (rc != 0) return rc;
    cardconv_mvr_to_card(r.card, out->card);
    out->card_version_index = uint32_t(r.card_veresion);
    // Unlike the card information answer, no load time text is passed, so null goes in its place.
    // The version is stored after the conversion has filled the card.
    cardconv_store_version_and_load_time(out->card, out->card_version_index, nullptr);
    out->update_text = r.carddata_update_text;
    return 0;
}

int nupl_recv_end(NuplEndResult* out) {
    NetDataEndResponse r;
    const int rc = recv_response(r);
    if (rc != 0) return rc;
    // The id is written little-endian at the same offset nupl_send_end and nupl_send_cardinfo read
    // it from. Without a save buffer the other results are still delivered.
    if (out->save) put_u32le(out->save + NUPL_CARD_ID_OFS, uint32_t(r.card_id));
    out->web_flag = uint32_t(r.orvix_flag);
    out->card_status = uint32_t(r.card_status);
    for (int i = 0; i < 10; ++i) out->friends[i] = {uint32_t(r.friend_id_list[i].card_id), uint8_t(r.friend_id_list[i].flag & 1)};
    nupl_store_ms_stop_flag(r.ms_stop_flag);
    return 0;
}

int nupl_recv_friend(NuplFriendResult* out) {
    NetDataFriendResponse r;
    const int rc = recv_response(r);
    if (rc != 0) return rc;
    out->card_id = uint32_t(r.card_id);
    for (int i = 0; i < 4; ++i) convert_friend(r.friend_list[i], &out->friends[i]);
    return 0;
}

// Builds the play-end report from the save record, the session totals and, if given, one round's
// result. The request object is needed until send_request has turned it into text, so it can be
// released on return.
int nupl_send_end(const NuplEndRecord& in) {
    if (!in.save) return NUPL_BAD_INPUT;
    auto req = std::make_unique<NetDataEndRequest>();  // large: not on the stack
    NetDataEndRequest& r = *req;
    r.command_flag = int32_t(in.command_flags);
    r.card_id = int32_t(get_u32le(in.save + NUPL_CARD_ID_OFS));
    r.launch_code = launch_code(in.save);
    char code[21] = {};
    // With access number 0 the buffer stays empty and the code is sent as an empty text.
    if (in.access_number != 0) nupl_make_access_code(in.access_number, code);
    r.access_code = code;
    cardconv_save_to_mvr(in.save, &r.card);
    for (int i = 0; i < 10; ++i) {
        r.friend_id_list[i].card_id = int32_t(in.friends[i].id);
        // Any nonzero flag is sent as 1.
        r.friend_id_list[i].flag = in.friends[i].flag ? 1 : 0;
    }
    // The load time is read as a 64-bit little-endian UTC value from the save and sent as text.
    r.card_loard_time = utc_to_time_text(int64_t(get_u64le(in.save + NUPL_CARD_LOAD_TIME_OFS)));
    r.final_flag = in.final_flag ? 1 : 0;
    for (int i = 0; i < 24; ++i) r.new_items[i] = in.new_items[i];
    r.new_items_add_flag = in.new_items_flag;
    for (int i = 0; i < 6; ++i) {
        r.token_get_count[i] = int32_t(in.tokens_gained[i]);
        r.token_pay_count[i] = int32_t(in.tokens_paid[i]);
        r.token_buy_count[i] = int32_t(in.tokens_bought[i]);
    }
    // Without a round the round, event and snapshot fields keep the request's initial values,
    // while the card, friends and tokens are still sent.
    if (const NuplRoundResult* rr = in.round) {
        const NuplRoundResult& x = *rr;
        char text[22];
        struct tm t = x.start;
        tm_to_time_text(&t, text);
        r.round_start = text;
        t = x.end;
        tm_to_time_text(&t, text);
        r.round_end = text;
        r.round_score = int32_t(x.score);
        r.round_event_point = int32_t(x.event_point);
        r.round_ranking_score = int32_t(x.ranking_score);
        r.round_battle_id = int32_t(x.battle_id);
        r.round_stage = x.stage;
        r.round_rile_id = x.rule_id;
        r.round_rule_time = x.rule_time;
        r.round_in_count = x.in_count;
        r.round_winner = x.winner;
        r.round_factor = x.factor;
        r.round_team = x.team;
        r.round_interval = x.interval;
        r.round_ctrl_point_num = x.ctrl_point_num;
        r.round_mvp_flag = x.mvp_flag;
        r.round_kill = int32_t(x.kill);
        r.round_downed = int32_t(x.downed);
        r.round_destoryed = int32_t(x.destroyed);
        r.round_clan_kill = int32_t(x.clan_kill);
        r.round_clan_downed = int32_t(x.clan_downed);
        r.round_clan_destoryed = int32_t(x.clan_destroyed);
        r.round_ranking = x.ranking;
        r.round_clan = int32_t(x.clan);
        for (int i = 0; i < 4; ++i) {
            r.round_soldier_result[i].sortie = int32_t(x.soldiers[i].sortie);
            r.round_soldier_result[i].point = int32_t(x.soldiers[i].point);
            r.round_soldier_result[i].time = x.soldiers[i].time;
        }
        r.round_difficulty = x.difficulty;
        r.round_coop_total_kill_emy_bot = int32_t(x.coop_total_kill_emy_bot);
        r.round_coop_total_kill_sma_bot = int32_t(x.coop_total_kill_sma_bot);
        r.round_coop_total_kill_ace_bot = int32_t(x.coop_total_kill_ace_bot);
        r.round_coop_total_kill_zako = int32_t(x.coop_total_kill_zako);
        r.round_coop_total_unit = int32_t(x.coop_total_unit);
        r.round_coop_invasion = int32_t(x.coop_invasion);
        r.round_coop_invasion_failure = int32_t(x.coop_invasion_failure);
        r.round_coop_core_damage = int32_t(x.coop_core_damage);
        r.round_coop_boss_down_count = int32_t(x.coop_boss_down_count);
        r.round_coop_kill_emy_bot = int32_t(x.coop_kill_emy_bot);
        r.round_coop_kill_sma_bot = int32_t(x.coop_kill_sma_bot);
        r.round_coop_kill_ace_bot = int32_t(x.coop_kill_ace_bot);
        r.round_coop_kill_zako = int32_t(x.coop_kill_zako);
        r.round_coop_named_bot_id = x.coop_named_bot_id;
        r.round_coop_appear_named_bot = int32_t(x.coop_appear_named_bot);
        r.round_coop_repulse_named_bot = int32_t(x.coop_repulse_named_bot);
        r.round_coop_zako_phase_time = x.coop_zako_phase_time;
        r.round_coop_boss_phase_time = x.coop_boss_phase_time;
        r.round_unplug = x.unplug;
        for (int i = 0; i < 9; ++i) r.round_chat_mute_cid[i] = int32_t(x.chat_mute_cid[i]);
        r.event_join_id = x.event_join_id;
        r.event_join_score = int32_t(x.event_join_score);
        r.event_join_day_id = x.event_join_day_id;
        r.event_join_division = int32_t(x.event_join_division);
        // Copies the value assigned above, so it must stay after round_battle_id.
        r.event_battle_id = r.round_battle_id;
        // The sign depends on the winner: a move of 5 is sent as -5 when winner is 1, and as 5
        // otherwise.
        r.event_power_move = x.winner == 1 ? -x.event_power_move : x.event_power_move;
        // Bits 0..5 in order; the seventh and eighth both give bit 7, the ninth bit 6.
        int32_t flags = 0;
        // For example, entries 0, 2 and 6 set give 1 + 4 + 128 = 133, and entry 8 alone gives 64.
        for (int i = 0; i < 6; ++i)
            if (x.result_flags[i]) flags |= 1 << i;
        if (x.result_flags[6] || x.result_flags[7]) flags |= 1 << 7;
        if (x.result_flags[8]) flags |= 1 << 6;
        r.round_result_flag = flags;
        // The seventh flag also decides how the snapshot points below are read.
        const bool coop = x.result_flags[6] != 0;
        // Clamped to 0 to 120 before it is used as a loop bound: -3 sends none and 200 sends the
        // first 120. The sent count is the clamped one, so it matches the snapshots filled in.
        const int n = x.snap_count < 0 ? 0 : x.snap_count > 120 ? 120 : x.snap_count;
        r.raoud_snap_count = n;
        for (int i = 0; i < n; ++i) {
            const NuplRoundSnap& s = x.snaps[i];
            // In the coop case the single coop score travels in the battle field, and support and
            // conquer are sent as 0.
            r.round_snap_pts_battle[i] = coop ? s.coop_points : s.battle_points;
            r.round_snap_pts_support[i] = coop ? 0 : s.support_points;
            r.round_snap_pts_conquer[i] = coop ? 0 : s.conquer_points;
            r.round_snap_soldier[i] = s.soldier;
            // Positions are one flat list of x and y pairs: snapshot 3 uses entries 6 and 7. The
            // team vitals below are paired in the same way.
            r.round_snap_pos[2 * i] = fixed16_from_float(s.x);
            r.round_snap_pos[2 * i + 1] = fixed16_from_float(s.y);
            // Ten control points per snapshot in one flat list: point 4 of snapshot 2 is entry 24.
            for (int k = 0; k < 10; ++k) r.round_snap_ctrl_point[10 * i + k] = s.ctrl_points[k];
            r.round_snap_team_vital[2 * i] = s.team_vital[0];
            r.round_snap_team_vital[2 * i + 1] = s.team_vital[1];
        }
    }
    return send_request(r);
}
