// The game network client's handle on the game-network library: owns the library's
// memory, holds the matching and distributor session handles, turns every library
// failure into a qulib::QuException, and once per frame pulls everything the library
// has queued and hands each item to the client through quw::CallbackIF. Also drives the
// library's ping service for up to two targets. Single-threaded; no locks.
#pragma once
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <vector>

struct QWS_CONTEXT;
struct QWS_INFO;
struct QWS_ROOM_REC;
struct QWS_ROOM_OPT;
struct QWS_PING_TARGET_REC;
struct QWS_SIF_PING_TARGET;

namespace qulib {

class QuException : public std::exception {
public:
    static constexpr int kNoCode = int(0xDEADBEEF);
    QuException(std::string message, const char* file, int line);
    QuException(std::string message, int code, int line);
    const char* what() const noexcept override { return text_.c_str(); }
    const std::string& message() const { return message_; }
    int code() const { return code_; }
    const char* file() const { return file_; }
    int line() const { return line_; }

private:
    void build();
    std::string message_;
    int code_;
    const char* file_;
    int line_;
    std::string text_;
};

}  // namespace qulib

namespace quw {

// The eight receive queues the pump drains, in this order.
enum RecvType : int {
    RECV_ROOM_CMD = 0,
    RECV_ROOM_EVT = 1,
    RECV_ROOM_DATA16 = 2,
    RECV_ROOM_DATA17 = 3,
    RECV_MC_CMD = 4,
    RECV_MC_EVT = 5,
    RECV_MC_DATA16 = 6,
    RECV_MC_DATA17 = 7,
};

constexpr int kRecvBufferBytes = 4096;

// The network library's upcalls into the session (the game-network client), run from the
// wrapper's poll. The base class is the neutral receiver: every event ignored.
class CallbackIF {
public:
    CallbackIF() = default;
    CallbackIF(const CallbackIF&) = delete;
    CallbackIF& operator=(const CallbackIF&) = delete;
    virtual ~CallbackIF();
    virtual void on_matching_connected() {}
    virtual void on_matching_result(const uint8_t* extra, int length) { (void)extra, (void)length; }
    virtual void on_matching_left() {}
    virtual void on_matching_lost(const uint8_t* reason) { (void)reason; }
    virtual void on_distributor_joined() {}
    virtual void on_room_joined(const uint8_t* reply) { (void)reply; }
    virtual void on_distributor_left() {}
    virtual void on_app_data(const uint8_t* data) { (void)data; }
    virtual void on_game_server_lost(const uint8_t* reason) { (void)reason; }
    virtual void on_game_data(uint32_t sender, const uint8_t* data, int length) { (void)sender, (void)data, (void)length; }
    virtual void on_ping_result(int key, int result) { (void)key, (void)result; }
};

struct WorkArea {
    static constexpr int32_t kLibBytes = 1487956;
    static constexpr int32_t kLibBuffers = 875;
    static constexpr int32_t kLibHeap = 87500;
    static constexpr int32_t kDistBytes = 598736;
    static constexpr int32_t kDistBuffers = 340;
    static constexpr int32_t kDistHeap = 4220;
    static constexpr int32_t kMatchBytes = 14932;
    static constexpr int32_t kMatchBuffers = 4;
    static constexpr int32_t kMatchHeap = 1024;
    static constexpr int32_t kPingBytes = 2 * 352 + 36;
    WorkArea();
    std::vector<uint8_t> library;
    std::vector<uint8_t> distributor;
    std::vector<uint8_t> matching;
    uint8_t user_channels[32] = {};
    std::vector<uint8_t> ping;
};

using ClockFn = uint32_t (*)();

class QuarletWrapper {
public:
    QuarletWrapper();
    virtual int channel_of(int type);
    virtual ~QuarletWrapper();
    QuarletWrapper(const QuarletWrapper&) = delete;
    QuarletWrapper& operator=(const QuarletWrapper&) = delete;

    void init(CallbackIF* client);
    void set_local_address(int32_t address) { local_address_ = address; }
    // The millisecond clock of the ping retry timer (tests; default the monotonic clock).
    void set_clock(ClockFn clock);

    void start_matching(const void* data, int length, const char* server_addr, uint16_t server_port);
    void join_distributor();
    void create_join_room(const QWS_ROOM_REC& room, const QWS_ROOM_OPT& options, uint16_t* cmd_id);
    void put_game_data(uint32_t target, int channel, const void* data, int length);
    int mc_send_game_data(int channel, const void* data, int length);
    int send_app_cmd(const void* data, int length, uint16_t* cmd_id);
    int mc_leave();
    int leave_distributor(uint16_t* cmd_id);
    void close_sessions();
    // Forgets the own, lobby, room and game-server ids (a distributor leave).
    void clear_member_ids() { own_user_id_ = lobby_id_ = room_id_ = game_server_id_ = 0; }
    void recv_pump();

    void try_init_ping();
    bool add_ping_target(int key, const QWS_PING_TARGET_REC& target);
    bool start_ping();
    void stop_ping();

    QWS_CONTEXT* matching_handle() const { return matching_; }
    QWS_CONTEXT* room_handle() const { return room_; }
    uint32_t own_user_id() const { return own_user_id_; }
    uint32_t distributor_id() const { return distributor_id_; }
    uint32_t lobby_id() const { return lobby_id_; }
    uint32_t room_id() const { return room_id_; }
    uint32_t matching_server_id() const { return matching_server_id_; }
    uint32_t game_server_id() const { return game_server_id_; }
    bool ping_initialised() const { return ping_initialised_; }
    const uint8_t* matching_result() const { return matching_result_; }

private:
    struct PingEntry {
        QWS_SIF_PING_TARGET* handle;
        int key;
        bool pending;
    };
    bool recv_one(QWS_CONTEXT* handle, int type);
    int recv_info(int type, QWS_INFO* info);
    void recv_data(int type, const QWS_INFO& info);
    void check_recv_data(int type, const QWS_INFO& info);
    void dispatch(int type, const QWS_INFO& info);
    void register_callbacks();
    void poll_ping_results();
    void shutdown_ping();
    void log_statistics();

    uint8_t recv_buffer_[kRecvBufferBytes];
    std::vector<std::unique_ptr<WorkArea>> work_;
    uint8_t matching_result_[280];
    uint16_t join_cmd_id_ = 0;
    CallbackIF* callback_ = nullptr;
    QWS_CONTEXT* matching_ = nullptr;
    QWS_CONTEXT* room_ = nullptr;
    std::vector<PingEntry> ping_;
    int max_ping_targets_ = 0;
    int32_t local_address_ = -1;
    uint32_t own_user_id_ = 0;
    uint32_t distributor_id_ = 0;
    uint32_t lobby_id_ = 0;
    uint32_t room_id_ = 0;
    uint32_t matching_server_id_ = 0;
    uint32_t game_server_id_ = 0;
    bool ping_initialised_ = false;
    // Ping retry timer.
    bool retry_enabled_ = true;
    uint32_t retry_start_ = 0;
    uint32_t retry_interval_ = 3000;
    uint32_t retry_last_ = 0;
    bool retry_armed_ = true;
    ClockFn clock_ = nullptr;
};

}  // namespace quw
