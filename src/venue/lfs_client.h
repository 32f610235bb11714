// The venue file-service client: a thread that finds the venue server, keeps one
// connection, sends the requests game code posts and matches their answers.
// Game code posts by command text and polls by request id; it never blocks.
#pragma once
#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "venue/lfs_store.h"
#include "venue/lfs_stream.h"
#include "venue/lfs_wire.h"

struct PlatThread;

struct LfsRequest {
    int32_t state = 2;  // 2 queued, 1 sent, 0 done, -1 failed or expired
    std::string text;
    std::string payload;
    int32_t result_kind = 0;
    std::string response;
    bool has_response = false;
    uint32_t start_usec = 0;
    uint32_t timeout_usec = 5000000;
};

struct LfsEvent {
    int32_t kind;
    std::string data;
};

class LfsClient : public LfsBase {
public:
    ~LfsClient();
    void set_group(uint32_t group, const std::string& probe_address);
    void set_net(const LfsNetConfig& net) { net_ = net; }
    bool start(int32_t cabinet_index, int32_t role);
    void stop();
    void set_server_address(const std::string& text);
    void use_loopback();
    void set_retry(bool enabled, int32_t interval_usec);   // any thread
    void reconnect();   // drops the connection (if any) and looks for the server again

    int32_t request(const std::string& text, const void* payload, size_t size, uint8_t timeout_sec);
    int32_t poll_response(int32_t id, std::string* data);
    int32_t take_response(int32_t id, int32_t* kind, std::string* data);
    void release(int32_t id);
    bool is_available();
    bool test_update_bit(int bit);
    void clear_update_bit(int bit);
    bool peek_event(LfsEvent* out);
    void pop_event();
    uint32_t server_identity() const { return server_identity_; }
    int32_t status() const { return status_; }
    int32_t phase() const { return phase_; }

    // Received bytes of one message (the thread calls this; tests may too).
    void on_message(const uint8_t* bytes, size_t n, bool broadcast);

private:
    void run();
    void send_next();
    void drop_all();
    int32_t send_request(int32_t id, LfsRequest& req);
    int32_t on_answer(LfsRequest& req, const lfs::StreamRecord& rec);
    bool send_record(const lfs::StreamRecord& rec);
    void expire(LfsRequest& req);
    LfsRequest* find(int32_t id);

    LfsNetConfig net_;
    uint32_t group_ = 0;
    uint8_t probe_target_[4] = {255, 255, 255, 255};
    int32_t cabinet_ = 0, role_ = 0;
    volatile int32_t phase_ = 0, status_ = 0;
    volatile bool connected_ = false, retrying_ = false;
    bool reconnect_requested_ = false;
    std::atomic<bool> retry_enabled_{false};
    std::atomic<int32_t> retry_interval_usec_{600000000};
    bool use_loopback_ = false, loopback_applied_ = false;
    bool probe_bind_logged_ = false;   // the thread's own
    std::string server_address_text_;
    uint32_t update_bits_ = 0;
    volatile uint32_t server_identity_ = 0;
    std::mutex mutex_;
    LfsConnection conn_;
    PlatThread* thread_ = nullptr;
    volatile bool stop_ = false;
    int32_t next_id_ = 1;
    std::mutex list_mutex_;
    std::vector<std::pair<int32_t, LfsRequest>> list_;
    std::mutex queue_mutex_;
    std::deque<LfsEvent> events_;
};
