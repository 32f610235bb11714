// The network-service controller task "NUCT": runs the authentication, hands the
// title-server session a fresh configuration on every authentication, keeps what the
// session delivers (memo, server parameters), carries the play and purchase reports
// and the operator commands 4..9. Main thread only.
#pragma once
#include <cstddef>
#include <cstdint>

struct tm;
struct NetUploadConfig;
struct NuplRoundResult;
struct NuplFriendId;

constexpr size_t NUCT_SAVE_BYTES = 2260;
constexpr size_t NUCT_CARD_BYTES = 1920;
constexpr size_t NUCT_MEMO_BYTES = 264;


void nuct_task_open();
void nuct_restart();
const char* nuct_get_place_id();
int nuct_get_server_tm(struct tm* out);

struct NuctStartResult {
    uint8_t* save;
    uint16_t new_items[24];
};
int nuct_play_reset();
int nuct_play_start();
bool nuct_get_start_result(NuctStartResult* out);
// The play-end upload. Its round result and tokens stay with their owners until the
// title server acknowledged the End, so a failed send loses nothing and a later call
// sends them again.
int nuct_play_end(bool a);
int nuct_play_end_final(bool a, bool b);
int nuct_play_end_with_record(uint8_t final_flag, const uint8_t* save, uint32_t access_number);
struct NuctEndResult {
    uint8_t* save;
    uint32_t web_flag;
    uint32_t card_status;
    struct {
        uint32_t id;
        uint8_t flag;
    } friends[10];
};
bool nuct_get_end_result(NuctEndResult* out);
// The game-network client's control word that operator command 5 stores (process-wide,
// kept across sessions).
void nuct_set_client_control(int32_t value);
int32_t nuct_client_control();
// The 10-character short code of the server time and the board; -1 without server time.
int nuct_make_short_code(char out[11], bool flag);
int nuct_play_unlock(const uint8_t* card, uint32_t access_number);
bool nuct_unlock_done();
bool nuct_play_waiting();
bool nuct_play_clear();

struct NuctPurchase {
    uint32_t card_id;
    uint16_t item_id;
    int8_t material_id;
    uint8_t material_count;
    int64_t card_load_time;  // UTC seconds
};
bool nuct_purchase_start(const NuctPurchase& rec);
bool nuct_purchase_busy();
bool nuct_purchase_done();

// The configuration an authentication gives the session (also used by the tests).
void nuct_make_config(NetUploadConfig* out);

// The configuration callbacks the session calls.
void nuct_reset_server_data();
bool nuct_store_parameters(const uint8_t* block, uint32_t a, uint32_t b, uint32_t c);
bool nuct_load_parameters(uint8_t* block, uint32_t* a, uint32_t* b, uint32_t* c);
