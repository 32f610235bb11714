// The card commands that carry the whole card: card information (Cardinfo), the card
// record from the server (Carddata), the play end's answer (End) and the friend list
// (Friend). Records are the caller's; card and save records are byte images.
#pragma once
#include <cstdint>
#include <ctime>
#include <string>

struct NuplFriendEntry {
    uint32_t card_id;
    std::string name;
    uint32_t flag;
    uint16_t nickname[2];
    uint16_t avatar[6];
    uint8_t favorite_soldier;
    uint8_t rank;
    uint32_t rank_point;
    uint16_t level;
    uint8_t scrm_rank;
    uint8_t adv_ace_round;
    std::string clan_name;
    uint16_t ribbon[3];
    uint8_t condition;
    uint32_t mode;
    uint32_t mode_id;
    struct {
        uint16_t event_id;
        uint32_t score;
        uint16_t rnkbtl_day_id;
        uint16_t rnkbtl_div;
    } event_score[6];
};

struct NuplEmblemPart {
    uint16_t id;
    uint8_t a;
    uint8_t b;
};

struct NuplBoostTicket {
    uint8_t id;
    uint8_t kind;
    uint16_t boost_ratio;
    int64_t limit_time;  // UTC seconds, -1 when the calendar value cannot be formed
};

struct NuplScore {
    uint32_t score;
    uint32_t added_today;
};

struct NuplCardInfo {
    uint32_t card_id;
    std::string access_code;
    std::string launch_code;
    uint32_t card_status;
    uint32_t web_guid;
    std::string web_name;
    struct tm web_time;
    uint32_t reissue_count;
    uint32_t security_code;
    uint32_t web_flag;
    std::string name;
    std::string nick_name;
    uint16_t web_customs[4][42];
    std::string clan_name;
    uint32_t clan_id;
    uint32_t clan_flag;
    uint8_t clan_rule_index;
    std::string clan_group_name;
    uint32_t clan_group_id;
    uint32_t clan_group_flag;
    uint8_t clan_group_rule_index;
    NuplEmblemPart clan_emblem[2];
    uint32_t penalty_flag;
    std::string penalty_message;
    uint16_t robot_units[4][2];
    uint16_t avatar_items[6];
    uint16_t soldier_arms[4][4];
    uint16_t chip_items[16];
    NuplEmblemPart emblem_parts[7][2];
    uint16_t nick_name_parts[2];
    uint16_t request_arms;
    uint8_t personal_mouse;
    uint8_t personal_volume;
    uint16_t personal_flag;
    uint8_t owned_items[604];
    uint8_t owned_avatars[148];
    uint32_t avatar_type;
    uint32_t merge_flag;
    uint32_t command_flag;
    std::string update_text;
    struct {
        uint16_t id;
        uint8_t stat;
        uint32_t tmp_rank;
        uint32_t tmp_score;
        uint16_t day_id;
        struct {
            uint32_t rank;
            uint32_t point;
            uint8_t grade;
            uint8_t ribbon;
        } rnkbtl[3];
    } events[6];
    uint8_t mattrans_flag;
    uint16_t mattrans_types[4];
    uint16_t mattrans_counts[4];
    uint32_t mattrans_netitems;
    uint16_t reserved_chips[10];
    uint32_t reserved_chip_count;
    NuplBoostTicket boost_tickets[30];
    uint32_t boost_ticket_count;
    NuplScore ranking_tmp[2];
    uint32_t coop_tmp_id;
    NuplScore coop_tmp;
    struct {
        uint32_t id;
        NuplScore score;
    } event_tmp[6];
    uint8_t purchase_limits[35];
    uint8_t advanced_ace_class;
    uint32_t round_penalty_counts[8];
    struct {
        uint32_t id;
        uint8_t flag;
    } friend_ids[10];
    NuplFriendEntry friends[4];
    uint32_t music_flag;
    uint32_t music[2][11];
    uint32_t loading_type;
    uint8_t* save;  // input: the player save record to fill, or null
    uint32_t card_version_index;
};

// The record a card-info answer is parsed into. Init empties it and free releases its texts;
// neither touches the save-record buffer the caller placed in it.
using CardInfoResult = NuplCardInfo;
void card_info_result_init(CardInfoResult& r);
void card_info_result_free(CardInfoResult& r);

struct NuplCardinfoRequest {
    const uint8_t* card;
    uint32_t access_number;
    uint32_t card_flag;
    uint8_t in_use;
};
int nupl_send_cardinfo(const NuplCardinfoRequest& req);
int nupl_recv_cardinfo(NuplCardInfo* out);
// The receive's copy of a parsed answer into the caller's record (0, or -125 at a
// boost ticket whose time does not parse).
class NetDataCardinfoResponse;
int nupl_cardinfo_store(const NetDataCardinfoResponse& response, NuplCardInfo* out);

struct NuplCarddataRequest {
    uint32_t card_id;
    uint32_t access_number;
    const uint8_t* card;
};
int nupl_send_carddata(const NuplCarddataRequest& req);
struct NuplCarddataResult {
    uint32_t card_version_index;
    uint8_t card[1920];
    std::string update_text;
};
int nupl_recv_carddata(NuplCarddataResult* out);

struct NuplEndResult {
    uint8_t* save;
    uint32_t web_flag;
    uint32_t card_status;
    struct {
        uint32_t id;
        uint8_t flag;
    } friends[10];
};
int nupl_recv_end(NuplEndResult* out);

// One snapshot of a round (the scoring tally's record).
struct NuplRoundSnap {
    int16_t battle_points, support_points, conquer_points, coop_points;
    int8_t soldier;
    float x, y;
    int8_t ctrl_points[10];
    uint16_t team_vital[2];
};
// The scoring tally's round result, as the End upload reads it. `played` is our own
// explicit "a round was played" mark (see docs/decisions/netservice.md).
struct NuplRoundResult {
    uint8_t played;
    struct tm start, end;
    uint32_t score, ranking_score;
    uint16_t event_join_id;
    uint32_t event_join_score, event_point, battle_id;
    int32_t event_power_move;
    uint16_t event_join_day_id;
    uint32_t event_join_division;
    int8_t difficulty, winner, factor, unplug;
    uint8_t result_flags[9];  // the seventh is the co-operative-battle flag
    int8_t team, interval;
    int16_t rule_time, in_count;
    int8_t ctrl_point_num, stage, rule_id;
    uint8_t mvp_flag;
    int16_t snap_count;  // at most 120
    NuplRoundSnap snaps[120];
    uint32_t kill, downed, destroyed, clan_kill, clan_downed, clan_destroyed;
    int8_t ranking;
    uint32_t clan;
    struct {
        uint32_t sortie, point;
        int16_t time;
    } soldiers[4];
    uint32_t coop_total_kill_ace_bot, coop_total_kill_sma_bot, coop_total_kill_emy_bot, coop_total_kill_zako,
        coop_total_unit, coop_invasion, coop_invasion_failure, coop_core_damage, coop_boss_down_count,
        coop_kill_ace_bot, coop_kill_sma_bot, coop_kill_emy_bot, coop_kill_zako;
    float coop_zako_phase_time, coop_boss_phase_time;
    int8_t coop_named_bot_id;
    uint32_t coop_appear_named_bot, coop_repulse_named_bot;
    uint32_t chat_mute_cid[9];
};

struct NuplFriendId {
    uint32_t id;
    uint8_t flag;
};

// The play-end upload: the player's save record, the round result (null: none) and the
// controller's flags, tokens, new items and friends.
struct NuplEndRecord {
    const uint8_t* save;  // player save record, never null
    uint32_t access_number;  // 0: the access code is sent empty
    uint16_t new_items[24];
    uint8_t new_items_flag;
    uint8_t final_flag;
    const NuplRoundResult* round;
    uint32_t command_flags;
    uint32_t tokens_gained[6], tokens_paid[6], tokens_bought[6];
    NuplFriendId friends[10];
};
// -124 without a save record, else what the session answers.
int nupl_send_end(const NuplEndRecord& rec);

struct NuplFriendResult {
    uint32_t card_id;
    NuplFriendEntry friends[4];
};
int nupl_recv_friend(NuplFriendResult* out);
