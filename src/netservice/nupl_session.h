// The session object behind the "NUPL" task (internal to the session's files).
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "netservice/ah/resolver.h"
#include "netservice/htmg/htmg.h"
#include "netservice/nupl.h"

class I_NetDataCmd;

namespace nupl {

struct Timer {
    uint64_t start = 0;
    uint32_t interval = 0;
    bool enabled = false;
    void begin(uint32_t ms);
    bool expired() const;
    uint32_t elapsed() const;
};

struct AddressSlot {
    NuplAddress address{};
    int32_t state = 0;  // 0 none, 1 resolving, 2 resolved
    ntrslv::DnsReqHandle handle;
};

class NetUpload : public htmg::HttpCallbackIF {
public:
    NetUpload();
    ~NetUpload() override;
    void on_response(const char* body, unsigned length) override;
    void on_error(int code) override;

    void init();
    void update();
    void exit();
    void start(const NetUploadConfig& config);
    void reset();
    int post(const std::string& text);
    int send(I_NetDataCmd& request);  // stamps common and header, then posts
    bool is_closed() const;
    int get_link_level() const;
    int send_file(const NuplFileChunk& chunk);
    int recv_file(NuplFileResult* out);
    void fill_common(uint32_t* request_id, std::string* time_stamp);
    void load_slot(int i, const NuplAddress& a);

    NetUploadConfig config;
    std::map<int, int> http_errors;
    int32_t status = 0;
    uint8_t failed = 0;
    uint32_t last_response_ms = 0;
    Timer trans_timer;
    std::string response;  // the last accepted answer, at most 0x1FFFF bytes
    int32_t state = 0;
    htmg::RequestList requests;
    Timer state_timer;
    uint32_t request_counter = 0;
    uint32_t match_seq = 0, client_stat = 0;
    bool report_pending = false;
    int64_t last_match_report = 0;
    bool match_reported_once = false;
    uint32_t refresh_flags = 0;
    int32_t refresh_step = 0, refresh_index = 0;
    int32_t ping_step = 0;
    bool ping_now = false;
    uint32_t ping_interval = 900000;
    uint64_t mask1 = 0, mask2 = 0;
    int32_t bk_id = 0;
    int32_t ev_step = 0;
    bool ev_request = false;
    uint16_t ev_id = 0;
    int32_t ev_division = 0;
    uint8_t db_window[4] = {0xFF, 0xFF, 0xFF, 0xFF};  // stop h, stop m, start h, start m
    AddressSlot slots[2];
    int32_t ms_stop_flag = 0;
    std::string news_text;
    int32_t news_kind = 0;
    int64_t stamps[9] = {};
    uint16_t dl_window[2] = {};
    uint8_t advertise[76] = {};
    Timer advertise_timer;
    bool advertise_timer_started = false;
    int32_t advertise_step = 0;
    int32_t local_uid = 0;
    int16_t ranking[144] = {};
    struct Trade {
        int32_t kind, id, limit;
    };
    std::vector<Trade> trades;
    int32_t bk_save_count = 0;

private:
    void begin_transaction();
    void mark_failed();
    void step_init();
    void step_attend();
    void run_jobs();
    bool job_refresh();
    bool job_eventinfo();
    bool job_matchingstat();
    bool job_advertise();
    void job_ping();
    bool server_time(struct tm* out) const;
    bool server_utc(int64_t* out) const;
    void transition(int next);
};

int take_init_answer(NetUpload& s);
int take_attend_answer(NetUpload& s);
int take_ping_answer(NetUpload& s);
int take_advertise_answer(NetUpload& s);
int take_refresh_answer(NetUpload& s, int kind);
int take_eventinfo_answer(NetUpload& s);
int send_eventinfo(NetUpload& s);
int send_ping(NetUpload& s);

NetUpload* session();  // the running task's object, or null
// The server time as UTC seconds; false when unknown.
bool session_server_utc(const NetUpload& s, int64_t* out);

}  // namespace nupl

struct NuplOpState {
    NuplOpCommand cmd{};
    int32_t exec_stat = 0;
    int32_t response = 0;
};
const NuplOpState& nupl_opstate();
// Stores a new command (status 0) and runs the current one's handler.
void nupl_opcmd_dispatch(const NuplOpCommand& cmd);
