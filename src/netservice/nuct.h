// The network-service controller task "NUCT": runs the authentication, hands the
// title-server session a fresh configuration on every authentication, keeps what the
// session delivers (memo, server parameters), carries the play and purchase reports
// and the operator commands 4..9. Main thread only.
#pragma once
#include <cstddef>
#include <cstdint>

struct tm;
struct NetUploadConfig;

constexpr size_t NUCT_SAVE_BYTES = 2260;
constexpr size_t NUCT_CARD_BYTES = 1920;
constexpr size_t NUCT_MEMO_BYTES = 264;

// What the controller asks of the card, player and application owners; every entry
// may be left null (then: no record, no access number, nothing done).
struct NuctAppHooks {
    bool (*current_save)(uint8_t out[NUCT_SAVE_BYTES]) = nullptr;  // the current player's record
    bool (*current_card)(uint8_t out[NUCT_CARD_BYTES]) = nullptr;  // the card still inserted
    int64_t (*current_access_number)() = nullptr;                  // -1 when there is none
    int32_t (*bk_save_count)() = nullptr;        // the card backup record's count field
    const char* (*storage_root)() = nullptr;     // folder of the storage-clear request file
    void (*set_gamenet_control)(int32_t value) = nullptr;
    void (*set_match_flag)(int32_t value) = nullptr;
    bool (*request_closing_time)(int32_t hhmm) = nullptr;  // negative clears it
    void (*clear_card_backup)() = nullptr;
    void (*clear_file_roots)() = nullptr;        // the venue file service's roots
    bool (*error_time)(struct tm* out) = nullptr;  // the last error's local time
    // The session memo's storage (264 bytes) and its dirty mark; without them the memo
    // lives in this module's memory only.
    uint8_t* (*memo_record)() = nullptr;
    void (*memo_dirty)() = nullptr;
};
void nuct_set_app_hooks(const NuctAppHooks& hooks);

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
