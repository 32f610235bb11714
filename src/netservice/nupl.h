// The cabinet's one conversation with the title server: the session task "NUPL" that
// announces the cabinet (Init), fetches the operating parameters (Attend), keeps them
// fresh, reports and pings while running, and carries every command the screens and
// the venue server send through the nupl_* functions. One transaction at a time.
#pragma once
#include <cstdint>
#include <string>

struct tm;

// Session results.
enum : int {
    NUPL_OK = 0,
    NUPL_BAD_INPUT = -124,
    NUPL_ERROR = -125,
    NUPL_CANNOT_POST = -126,
    NUPL_UNPARSABLE = -127,
    NUPL_PENDING = -128,
};

// A server address as the session keeps it (the 148-byte record of the original).
struct NuplAddress {
    char host[128];
    int32_t port;
    int32_t ping;
    int64_t time;  // UTC seconds
};

constexpr int NUPL_PARAM_BLOCK_BYTES = 0x3800;

struct NetUploadConfig {
    std::string uri;
    std::string host;
    std::string serial;
    std::string chip_serial;
    std::string place_id;
    std::string title_version;
    int64_t error_time = 0;  // UTC seconds, 0 when unknown
    int32_t condition_flag = 0;
    void (*reset_server_data)() = nullptr;
    bool (*read_saved_uri)(std::string* out) = nullptr;
    void (*save_uri)(const NetUploadConfig& config) = nullptr;
    bool (*read_ping_address)(NuplAddress* out) = nullptr;
    bool (*store_ms_address)(const NuplAddress& address) = nullptr;
    bool (*store_parameters)(const uint8_t* block, uint32_t a, uint32_t b, uint32_t c) = nullptr;
    bool (*load_parameters)(uint8_t* block, uint32_t* a, uint32_t* b, uint32_t* c) = nullptr;
    bool (*get_server_time)(struct tm* out) = nullptr;  // the title server's local time
};

// The Init/Attend resend pace and the transaction time-out (defaults 60000 and 30000 ms).
void nupl_set_intervals(uint32_t resend_ms, uint32_t transaction_limit_ms);

namespace nupl {

struct CommonAndHeader {
    uint32_t request_id;
    const char* time_stamp;
    const char* place_id;  // the header's second text
    const char* serial;    // the header's first text
};

class UploadCommandInterface {
public:
    virtual ~UploadCommandInterface();
    virtual void set_common_and_header(const CommonAndHeader* c) = 0;
    virtual void write_text(std::string* out) = 0;
};

class UploadResponseInterface {
public:
    virtual ~UploadResponseInterface();
    virtual bool read_text(const std::string& text) = 0;
};

}  // namespace nupl

// Operator commands carried by the Ping answer: ten handlers 0..9.
struct NuplOpCommand {
    int32_t id;
    int32_t command;
    int32_t param;
};
using NuplOpHandler = int (*)(int32_t* response_code, const NuplOpCommand& cmd, void* arg);
void nupl_opcmd_install(int entry, NuplOpHandler fn, void* arg);  // null fn removes it

// The collected-files chunk the uploader hands over.
struct NuplFileChunk {
    std::string file_name;
    int32_t command_id;
    int64_t date;  // UTC seconds
    int32_t file_index, file_count, index, all_count;
    uint32_t crc;
    const uint8_t* data;
    uint32_t length;
};
struct NuplFileResult {
    uint8_t ok;
    int32_t file_file_index;
    int32_t file_index;
};

void nupl_task_open();
void nupl_start(const NetUploadConfig& config);  // a new authentication result
int nupl_send_command(nupl::UploadCommandInterface& cmd);
int nupl_recv_response(nupl::UploadResponseInterface& resp);
int nupl_get_status();
int nupl_get_link_level();
// Why the title server blocks network battles; 0 when they are allowed.
int nupl_get_blocking_code();
bool nupl_is_online();
int nupl_get_state();
void nupl_request_ping();
void nupl_request_eventinfo(uint16_t event_id, int32_t division);
int nupl_get_local_uid();
int nupl_get_ms_stop_flag();
const int64_t* nupl_get_update_stamps();  // nine stamps, null unless running
const uint16_t* nupl_get_download_window();
void nupl_get_db_window(uint8_t out[4]);
const NuplAddress* nupl_get_ms_address();
bool nupl_copy_server_address(NuplAddress* out);
bool nupl_get_advertise_info(uint8_t out[60]);
const char* nupl_get_news_text();
bool nupl_get_ranking_block(int16_t out[144]);
// The attend answer's trade list (what customise offers in exchange): up to `max` entries
// copied into `out`; their count, 0 without a session.
struct NuplTrade {
    int32_t kind = 0, id = 0, days = 0;
};
int nupl_get_trades(NuplTrade* out, int max);
void nupl_set_bk_save_count(int32_t count);
void nupl_store_ms_stop_flag(int32_t flag);  // from the Start and End answers
void nupl_reset();
bool nupl_file_send(const NuplFileChunk& chunk);
bool nupl_file_poll(NuplFileResult* out);
