// The send and receive functions of the title-server commands the game's screens, the
// play flow and the venue server use. Senders answer what the session answers (0 the
// post started, -125 no running session, -126 cannot post; -128 first where a session
// check applies); receivers answer -128 while pending, -125 after a failure or a bad
// answer, 0 with the caller's record filled.
#pragma once
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

// Card identity fields shared by the card record and the player save record.
constexpr size_t NUPL_CARD_LAUNCH_CODE_OFS = 18;
constexpr size_t NUPL_CARD_ID_OFS = 60;
constexpr size_t NUPL_CARD_ACCESS_OFS = 68;
constexpr size_t NUPL_CARD_REISSUE_OFS = 76;
constexpr size_t NUPL_CARD_LOAD_TIME_OFS = 88;

// The 20-digit access code of an access number (the card's code maker), always terminated;
// empty when the card cannot make one.
void nupl_make_access_code(uint32_t number, char out[21]);

int nupl_send_rank(const uint32_t* flags);
struct NuplRankBlock {
    uint32_t flags;
    uint8_t block[13296];
    uint16_t month;
};
// Reads one ranking row (260 bytes) from the CSV reader; the readers of rankrow.h
// unless others are installed (null restores them).
class iCsvStreamReader;
using NuplRankRowReader = bool (*)(iCsvStreamReader* reader, uint8_t row[260]);
void nupl_set_rank_row_readers(NuplRankRowReader top, NuplRankRowReader other);
int nupl_recv_rank(NuplRankBlock* out);

int nupl_send_ngword();
int nupl_recv_ngword(std::string* words);

int nupl_send_places();
struct NuplPlaces {
    int64_t update_time;
    std::string place_list;
};
int nupl_recv_places(NuplPlaces* out);

int nupl_send_imginfo();
struct NuplImageEntry {
    uint32_t a = 0;
    std::string name;
    uint32_t b = 0, c = 0, d = 0, e = 0;
};
struct NuplImageInfo {
    uint32_t list_id;
    struct tm open_time, release_time, close_time;
    uint32_t interval;
    std::vector<NuplImageEntry> entries;
};
int nupl_recv_imginfo(NuplImageInfo* out);
void nupl_parse_image_list(const std::string& text, std::vector<NuplImageEntry>* out);

struct NuplImageRequest {
    uint32_t file_id;
    uint32_t section;
};
int nupl_send_image(const NuplImageRequest& req);
struct NuplImageData {
    int32_t size;  // capacity on entry, bytes written on return
    uint8_t* data;
};
int nupl_recv_image(NuplImageData* out);

int nupl_send_nickname();
struct NuplNicknames {
    std::string parts;
    int64_t update_time;
};
int nupl_recv_nickname(NuplNicknames* out);

int nupl_send_delivinst();
struct DelivInstResult {
    uint32_t id;
    int64_t order_time;
    int64_t release_time;
    uint32_t interval[4];
    uint8_t cloud[48];
    uint32_t part_size;
    uint32_t report_interval;
    uint32_t flag;
    std::string partition;
};
int nupl_recv_delivinst(DelivInstResult* out);

struct NuplDelivReport {
    uint32_t type;
    std::string text;
};
int nupl_send_delivreport(const NuplDelivReport& report);

struct NuplNetentry {
    const uint8_t* card;  // card record
    uint32_t access_number;
    uint32_t guid;
    struct tm time;
    uint32_t entry_result;
};
int nupl_send_netentry(const NuplNetentry& req);
int nupl_recv_netentry();

struct NuplReissued {
    uint32_t card_id;
    uint32_t access_number;
    const uint8_t* card;
    uint32_t entry_result;
};
int nupl_send_reissued(const NuplReissued& req);
int nupl_recv_reissued();

struct NuplStart {
    const uint8_t* save;  // player save record
    uint32_t access_number;
};
int nupl_send_start(const NuplStart& req);
struct NuplStartResult {
    uint8_t* save;
    uint16_t new_items[24];
};
int nupl_recv_start(NuplStartResult* out);

struct NuplUnlock {
    const uint8_t* card;
    uint32_t access_number;
};
int nupl_send_unlock(const NuplUnlock& req);
int nupl_recv_unlock();

struct NuplPurchase {
    uint32_t card_id;
    uint16_t item_id;
    int8_t material_id;
    uint8_t material_count;
    int64_t card_load_time;
};
int nupl_send_purchace(const NuplPurchase& req);
int nupl_recv_purchace(int32_t* status);

int nupl_send_friend(const uint32_t* card_id);

struct NuplModein {
    uint32_t card_id, mode, sub_mode, penalty_flag;
};
int nupl_send_modein(const NuplModein& req);

int nupl_card_game_version(uint32_t index);
