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

struct NuplFriendResult {
    uint32_t card_id;
    NuplFriendEntry friends[4];
};
int nupl_recv_friend(NuplFriendResult* out);
