// Wrapper of the game-network library for the game's network client.
#include "gamenet/quarlet_wrapper.h"

#include <cstdio>
#include <cstring>

#include "base/bytes.h"
#include "base/log.h"
#include "gamenet/qu_session.h"
#include "platform/clock.h"

namespace qulib {

QuException::QuException(std::string message, const char* file, int line)
    : message_(std::move(message)), code_(kNoCode), file_(file), line_(line) {
    build();
}

QuException::QuException(std::string message, int code, int line)
    : message_(std::move(message)), code_(code), file_(".\\src\\quarlet_wrapper"), line_(line) {
    build();
}

void QuException::build() {
    text_ = "QuException: " + message_;
    if (code_ != kNoCode) text_ += "(errcode=" + std::to_string(code_) + ")";
    text_ += "@" + std::string(file_ != nullptr ? file_ : "") + ":" + std::to_string(line_);
}

}  // namespace qulib

namespace quw {

namespace {

constexpr const char* kFile = ".\\src\\quarlet_wrapper";

[[noreturn]] void api_error(const char* name, int line) {
    throw qulib::QuException(std::string("error in quarlet API: ") + name + "();", quErrGet(), line);
}

#define QU_CALL(name, expr)                          \
    do {                                             \
        if ((expr) == -1) api_error(name, __LINE__); \
    } while (0)

[[noreturn]] void fail(const char* message, int line) { throw qulib::QuException(message, kFile, line); }

uint32_t default_clock() { return uint32_t(plat_usec() / 1000); }

uint32_t host32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// Dotted IPv4 text to a network-order word (0 when it is not dotted IPv4 text).
uint32_t dotted_to_net(const char* text) {
    unsigned a = 0, b = 0, c = 0, d = 0;
    char tail = 0;
    if (text == nullptr || std::sscanf(text, "%u.%u.%u.%u%c", &a, &b, &c, &d, &tail) != 4 || a > 255 || b > 255 ||
        c > 255 || d > 255)
        return 0;
    uint8_t bytes[4] = {uint8_t(a), uint8_t(b), uint8_t(c), uint8_t(d)};
    uint32_t v;
    std::memcpy(&v, bytes, 4);
    return v;
}

uint32_t port_to_net(uint16_t port) {
    uint8_t bytes[4] = {uint8_t(port >> 8), uint8_t(port), 0, 0};
    uint32_t v;
    std::memcpy(&v, bytes, 4);
    return v;
}

}  // namespace

CallbackIF::~CallbackIF() = default;

WorkArea::WorkArea()
    : library(size_t(kLibBytes), 0), distributor(size_t(kDistBytes), 0), matching(size_t(kMatchBytes), 0),
      ping(size_t(kPingBytes), 0) {}

QuarletWrapper::QuarletWrapper() {
    std::memset(recv_buffer_, 0, sizeof recv_buffer_);
    std::memset(matching_result_, 0, sizeof matching_result_);
    clock_ = default_clock;
    retry_start_ = retry_last_ = clock_();
}

QuarletWrapper::~QuarletWrapper() {
    shutdown_ping();
    quExit();
    ping_.clear();
    work_.clear();
}

void QuarletWrapper::set_clock(ClockFn clock) {
    clock_ = clock != nullptr ? clock : default_clock;
    retry_start_ = retry_last_ = clock_();
}

int QuarletWrapper::channel_of(int type) {
    if (type == RECV_ROOM_DATA16 || type == RECV_MC_DATA16) return 16;
    if (type == RECV_ROOM_DATA17 || type == RECV_MC_DATA17) return 17;
    fail("invalid RecvType.", __LINE__);
}

void QuarletWrapper::init(CallbackIF* client) {
    std::memset(recv_buffer_, 0, sizeof recv_buffer_);
    work_.clear();
    work_.push_back(std::make_unique<WorkArea>());
    std::memset(matching_result_, 0, sizeof matching_result_);
    join_cmd_id_ = 0;
    callback_ = client;
    matching_ = nullptr;
    room_ = nullptr;
    max_ping_targets_ = 2;
    local_address_ = -1;
    own_user_id_ = distributor_id_ = lobby_id_ = room_id_ = matching_server_id_ = game_server_id_ = 0;
    WorkArea& w = *work_.front();
    QU_CALL("quInit", quInit(w.library.data(), WorkArea::kLibBytes, WorkArea::kLibBuffers, WorkArea::kLibHeap));
    register_callbacks();
}

void QuarletWrapper::register_callbacks() {
    QWS_SYS_CALLBACK sys;
    sys.match_user = this;
    sys.event_user = this;
    QU_CALL("quMcSetSysCallback", quMcSetSysCallback(&sys));
    QU_CALL("quSetCmdCallback", quSetCmdCallback(nullptr, this));
    QU_CALL("quSetEvtCallback", quSetEvtCallback(nullptr, this));
    QWS_CALLBACK entries[2] = {{nullptr, this, 16}, {nullptr, this, 17}};
    QU_CALL("quSetUsrCallback", quSetUsrCallback(work_.front()->user_channels, 2, entries));
}

void QuarletWrapper::start_matching(const void* data, int length, const char* server_addr, uint16_t server_port) {
    WorkArea& w = *work_.front();
    QU_CALL("quMcSetTimeout", quMcSetTimeout(15));
    QWS_SESSION_INFO info{};
    QU_CALL("quSetWorkInfo",
            quSetWorkInfo(w.matching.data(), WorkArea::kMatchBytes, WorkArea::kMatchBuffers, WorkArea::kMatchHeap, &info));
    info.transport = 1;
    info.player_word = uint32_t(local_address_);
    info.server_addr = dotted_to_net(server_addr);
    info.server_port = port_to_net(server_port);
    QU_CALL("quMcMatching", quMcMatching(&info, data, length, &matching_));
}

void QuarletWrapper::join_distributor() {
    WorkArea& w = *work_.front();
    QWS_SESSION_INFO info{};
    QU_CALL("quSetWorkInfo",
            quSetWorkInfo(w.distributor.data(), WorkArea::kDistBytes, WorkArea::kDistBuffers, WorkArea::kDistHeap, &info));
    info.transport = 1;
    QU_CALL("quSetUserInfo", quSetUserInfo(uint32_t(local_address_), own_user_id_, 0x201F0000u, &info));
    uint16_t port = 0;
    std::memcpy(&port, matching_result_ + 12, 2);
    QU_CALL("quSetDistributorInfo", quSetDistributorInfo(host32(matching_result_ + 4), port, distributor_id_, &info));
    QU_CALL("quSetJoinDistTimeout", quSetJoinDistTimeout(30));
    QU_CALL("quJoinToDistributor", quJoinToDistributor(&info, &room_, &join_cmd_id_));
}

void QuarletWrapper::create_join_room(const QWS_ROOM_REC& room, const QWS_ROOM_OPT& options, uint16_t* cmd_id) {
    QU_CALL("quCreateJoinRoom", quCreateJoinRoom(room_, &room, &options, cmd_id));
}

void QuarletWrapper::put_game_data(uint32_t target, int channel, const void* data, int length) {
    // A peer's wrapper takes at most one receive buffer per item: refuse, never cut.
    if (length > kRecvBufferBytes) fail("send data too large.", __LINE__);
    QU_CALL("quPutGameData", quPutGameData(room_, target, channel, data, length, 1));
}

int QuarletWrapper::mc_send_game_data(int channel, const void* data, int length) {
    if (length > kRecvBufferBytes) fail("send data too large.", __LINE__);
    int r = quMcSendGameData(matching_, channel, data, length);
    if (r == -1) api_error("quMcSendGameData", __LINE__);
    return r;
}

int QuarletWrapper::send_app_cmd(const void* data, int length, uint16_t* cmd_id) {
    int r = quSendAppCmd(room_, data, length, cmd_id);
    if (r == -1) api_error("quSendAppCmd", __LINE__);
    return r;
}

int QuarletWrapper::mc_leave() {
    int r = quMcLeave(matching_);
    if (r == -1) api_error("quMcLeave", __LINE__);
    return r;
}

int QuarletWrapper::leave_distributor(uint16_t* cmd_id) {
    int r = quLeaveFromDistributor(room_, cmd_id);
    if (r == -1) api_error("quLeaveFromDistributor", __LINE__);
    return r;
}

void QuarletWrapper::close_sessions() {
    if (matching_ != nullptr) quCloseSession(matching_);
    if (room_ != nullptr) quCloseSession(room_);
    join_cmd_id_ = 0;
    own_user_id_ = distributor_id_ = lobby_id_ = room_id_ = matching_server_id_ = game_server_id_ = 0;
    std::memset(matching_result_, 0, sizeof matching_result_);
}

// ---- receiving ----

void QuarletWrapper::recv_pump() {
    for (int t = RECV_ROOM_CMD; t <= RECV_ROOM_DATA17; ++t) {
        while (recv_one(room_, t)) {
        }
    }
    for (int t = RECV_MC_CMD; t <= RECV_MC_DATA17; ++t) {
        while (recv_one(matching_, t)) {
        }
    }
    poll_ping_results();
}

bool QuarletWrapper::recv_one(QWS_CONTEXT* handle, int type) {
    if (handle == nullptr) return false;
    QWS_INFO info;
    if (recv_info(type, &info) == 1) return false;
    if (info.length > kRecvBufferBytes) fail("received data too large.", __LINE__);
    recv_data(type, info);
    dispatch(type, info);
    return true;
}

int QuarletWrapper::recv_info(int type, QWS_INFO* info) {
    int r = 0;
    switch (type) {
        case RECV_ROOM_CMD: r = quGetCmdInfo(room_, info); if (r == -1) api_error("quGetCmdInfo", __LINE__); break;
        case RECV_ROOM_EVT: r = quGetEvtInfo(room_, info); if (r == -1) api_error("quGetEvtInfo", __LINE__); break;
        case RECV_ROOM_DATA16:
        case RECV_ROOM_DATA17:
            r = quGetGameDataInfo(room_, channel_of(type), info);
            if (r == -1) api_error("quGetGameDataInfo", __LINE__);
            break;
        case RECV_MC_CMD: r = quMcGetCmdInfo(matching_, info); if (r == -1) api_error("quMcGetCmdInfo", __LINE__); break;
        case RECV_MC_EVT: r = quMcGetEvtInfo(matching_, info); if (r == -1) api_error("quMcGetEvtInfo", __LINE__); break;
        case RECV_MC_DATA16:
        case RECV_MC_DATA17:
            r = quMcGetGameDataInfo(matching_, channel_of(type), info);
            if (r == -1) api_error("quMcGetGameDataInfo", __LINE__);
            break;
        default: fail("invalid RecvType.", __LINE__);
    }
    return r;
}

void QuarletWrapper::recv_data(int type, const QWS_INFO& info) {
    std::memset(recv_buffer_, 0, sizeof recv_buffer_);
    int32_t size = kRecvBufferBytes;
    switch (type) {
        case RECV_ROOM_CMD: QU_CALL("quRecvCmdRsp", quRecvCmdRsp(room_, size, recv_buffer_)); break;
        case RECV_ROOM_EVT: QU_CALL("quRecvEvent", quRecvEvent(room_, size, recv_buffer_)); break;
        case RECV_ROOM_DATA16:
        case RECV_ROOM_DATA17:
            QU_CALL("quRecvGameData", quRecvGameData(room_, channel_of(type), size, recv_buffer_));
            break;
        case RECV_MC_CMD:
            if (info.kind == QU_KIND_MC_RESPONSE) {
                QU_CALL("quMcGetMatchingRsp", quMcGetMatchingRsp(matching_, recv_buffer_));
            } else if (info.kind == QU_KIND_MC_RESULT) {
                QU_CALL("quMcGetMatchingResult", quMcGetMatchingResult(matching_, info.length, recv_buffer_));
            } else if (info.kind == QU_KIND_MC_LEAVE) {
                QU_CALL("quMcGetLeaveRsp", quMcGetLeaveRsp(matching_, recv_buffer_));
            } else {
                fail("invalid matching command.", __LINE__);
            }
            break;
        case RECV_MC_EVT: QU_CALL("quMcRecvEvent", quMcRecvEvent(matching_, size, recv_buffer_)); break;
        case RECV_MC_DATA16:
        case RECV_MC_DATA17:
            QU_CALL("quMcRecvGameData", quMcRecvGameData(matching_, channel_of(type), size, recv_buffer_));
            break;
        default: fail("invalid RecvType.", __LINE__);
    }
}

void QuarletWrapper::check_recv_data(int type, const QWS_INFO& info) {
    if (type != RECV_ROOM_CMD) return;
    uint32_t status = host32(recv_buffer_);
    if (status == 0) return;
    char text[96];
    std::snprintf(text, sizeof text, "check_recv_data() result error: cmd = %d, result = 0x%x", info.kind, status);
    fail(text, __LINE__);
}

void QuarletWrapper::log_statistics() {
    uint32_t st[QU_STAT_WORDS] = {};
    quGetStatistics(matching_, 0, st);
    uint8_t img[QU_STAT_WORDS * 4];
    std::memcpy(img, st, sizeof img);
    char msg[17] = {};
    std::memcpy(msg, img + 232, 16);
    uint16_t lport = 0;
    uint16_t rport = 0;
    std::memcpy(&lport, img + 260, 2);
    std::memcpy(&rport, img + 262, 2);
    char text[256];
    std::snprintf(text, sizeof text,
                  "LastErr=%d, ErrNo=%d, msg=%s, protocol=%d, local_addr=%d, remote_addr=%d, local_port=%d, "
                  "remote_port=%d",
                  int(st[45]), int(st[57]), msg, int(st[62]), int(st[63]), int(st[64]), int(lport), int(rport));
    log_print(13, "%s\n", text);
}

void QuarletWrapper::dispatch(int type, const QWS_INFO& info) {
    check_recv_data(type, info);
    CallbackIF* cb = callback_;
    auto word = [&](int i) { return host32(recv_buffer_ + 4 * i); };
    switch (info.kind) {
        case QU_KIND_MC_RESPONSE:
            if (word(0) != 0) fail("matching failed (response).", __LINE__);
            own_user_id_ = word(2);
            matching_server_id_ = info.sender;
            if (cb != nullptr) cb->on_matching_connected();
            return;
        case QU_KIND_MC_RESULT: {
            std::memcpy(matching_result_, recv_buffer_, sizeof matching_result_);
            distributor_id_ = word(0);
            int16_t extra = 0;
            std::memcpy(&extra, recv_buffer_ + 22, 2);
            if (cb != nullptr) cb->on_matching_result(recv_buffer_ + 280, extra);
            return;
        }
        case QU_KIND_MC_LEAVE:
            if (word(0) != 0) fail("matching failed (leave).", __LINE__);
            matching_ = nullptr;
            if (cb != nullptr) cb->on_matching_left();
            return;
        case QU_KIND_JOIN:
            if (cb != nullptr) cb->on_distributor_joined();
            return;
        case QU_KIND_LEAVE:
            room_ = nullptr;
            if (cb != nullptr) cb->on_distributor_left();
            return;
        case QU_KIND_ROOM:
            lobby_id_ = word(2);
            room_id_ = word(3);
            game_server_id_ = word(4);
            if (cb != nullptr) cb->on_room_joined(recv_buffer_);
            return;
        case QU_KIND_APP:
            if (cb != nullptr) cb->on_app_data(recv_buffer_ + 8);
            return;
        case QU_KIND_GAME_DATA:
            if (cb != nullptr) cb->on_game_data(info.sender, recv_buffer_, info.length);
            return;
        case QU_KIND_DISCONNECT:
            log_statistics();
            if (type == RECV_MC_EVT) {
                matching_ = nullptr;
                if (cb != nullptr) cb->on_matching_lost(recv_buffer_);
            } else {
                room_ = nullptr;
                if (cb != nullptr) cb->on_game_server_lost(recv_buffer_);
            }
            return;
        case 39:
            if (word(0) == lobby_id_) fail("lobby deleted.", __LINE__);
            return;
        case 40:
            if (word(0) == room_id_) fail("room deleted.", __LINE__);
            return;
        case 37: case 38: case 41: case 42: case 43: case 44: case 46: case 47: case 48: case 50: case 51: case 52:
        case 53:
            return;
        default:
            fail("received command not supported.", __LINE__);
    }
}

// ---- ping ----

void QuarletWrapper::try_init_ping() {
    if (ping_initialised_ || local_address_ == -1 || max_ping_targets_ <= 0) return;
    if (!retry_enabled_ || !retry_armed_) return;
    uint32_t now = clock_();
    if (now - retry_start_ < retry_interval_) return;
    retry_start_ = now;
    retry_last_ = now;
    QWS_PING_PARAM p;
    p.target_count = max_ping_targets_;
    p.work = work_.front()->ping.data();
    p.work_size = WorkArea::kPingBytes;
    p.identity = uint32_t(local_address_);
    uint8_t a[4];
    std::memcpy(a, &local_address_, 4);
    p.local_addr = bytes::get_u32be(a);
    p.local_port = 23456;
    p.kind = 2;
    if (quPingInit(&p) == 0) ping_initialised_ = true;
}

bool QuarletWrapper::add_ping_target(int key, const QWS_PING_TARGET_REC& target) {
    if (!ping_initialised_ || int(ping_.size()) >= max_ping_targets_) return false;
    for (const auto& e : ping_) {
        if (e.key == key) return false;
    }
    QWS_SIF_PING_TARGET* handle = nullptr;
    QU_CALL("quPingSetTarget", quPingSetTarget(&target, &handle));
    if (handle == nullptr) fail("pingms target setup failed.", __LINE__);
    ping_.push_back(PingEntry{handle, key, false});
    return true;
}

bool QuarletWrapper::start_ping() {
    if (!ping_initialised_ || ping_.empty()) return false;
    int r = quPingStart();
    if (r == -1) api_error("quPingStart", __LINE__);
    if (r <= 0) return false;
    for (auto& e : ping_) e.pending = true;
    return true;
}

void QuarletWrapper::stop_ping() {
    for (auto& e : ping_) e.pending = false;
    QU_CALL("quPingStop", quPingStop());
}

void QuarletWrapper::poll_ping_results() {
    for (auto& e : ping_) {
        if (!e.pending) continue;
        int result = 0;
        uint32_t rtt = 0;
        QU_CALL("quPingGetResult", quPingGetResult(e.handle, &result, &rtt));
        if (result != 0) {
            e.pending = false;
            if (callback_ != nullptr) callback_->on_ping_result(e.key, result);
        }
    }
}

void QuarletWrapper::shutdown_ping() {
    if (!ping_initialised_ || max_ping_targets_ <= 0) return;
    ping_.clear();
    quPingStop();
    quPingExit();
    ping_initialised_ = false;
}

}  // namespace quw
