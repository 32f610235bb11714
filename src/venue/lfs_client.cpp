/*
 * Sends text commands to a file server and hands the answers back by request id. request queues a
 * command, the thread in run sends it through send_next, on_message finds the request an answer
 * belongs to, and on_answer keeps the data or writes it below root. Callers then collect the
 * result with poll_response or take_response. list_mutex_ guards the requests, queue_mutex_ the
 * events, and mutex_ the connection flags, the server address text and the update bits. A
 * request's state is 2 while it waits to be sent, 1 while it waits for its answer, 0 when done and
 * -1 when failed.
 */
#include "venue/lfs_client.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "base/bytes.h"
#include "base/crc32.h"
#include "base/log.h"
#include "base/log_levels.h"
#include "base/util.h"
#include "platform/clock.h"
#include "platform/sync.h"
#include "venue/lfs_server.h"

namespace {

int32_t status_of(int error) {
    switch (error) {
    case 0: return 0;
    case 2: case 3: return 2;
    case 4: return 3;
    case 5: return 4;
    case 6: return 5;
    case 7: return 6;
    default: return 1;
    }
}

void parse_dotted(const std::string& text, uint8_t out[4]) {
    int k = 0;
    uint32_t v = 0;
    bool in = false;
    for (char ch : text) {
        if (ch >= '0' && ch <= '9') {
            v = v * 10 + uint32_t(ch - '0');
            in = true;
        } else if (in) {
            if (k < 4) out[k++] = uint8_t(v);
            v = 0;
            in = false;
        }
    }
    // The last number has no separator after it, so the loop leaves it unstored.
    if (in && k < 4) out[k++] = uint8_t(v);
}
}  // namespace

// The thread works on this object, so it has to be joined before the members are destroyed.
LfsClient::~LfsClient() { stop(); }

void LfsClient::set_group(uint32_t group, const std::string& probe_address) {
    group_ = group;
    if (!probe_address.empty()) parse_dotted(probe_address, probe_target_);
}

bool LfsClient::start(int32_t cabinet_index, int32_t role) {
    cabinet_ = cabinet_index;
    role_ = role;
    root = lfs_storage_base() + "/./lfs_client";
    std::error_code ec;
    std::filesystem::create_directories(root, ec);
    check_root();
    stop_ = false;
    // The connection and its callback are set up before the thread exists, because run uses conn_
    // without a lock. A group or probe address must therefore be set before start to be used here.
    lfs_conn_init(conn_, net_, group_, cabinet_, probe_target_, role_ == 1);
    conn_.on_message = [this](const uint8_t* b, size_t n, bool bc) { on_message(b, n, bc); };
    phase_ = 0;
    thread_ = plat_thread_start([this] { run(); }, -1, "lfs_client");
    return thread_ != nullptr;
}

void LfsClient::stop() {
    stop_ = true;
    if (thread_) {
        plat_thread_join(thread_);
        thread_ = nullptr;
    }
}

void LfsClient::set_server_address(const std::string& text) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Before the start the first connection takes the address; a reconnect asked for then
    // could meet a connection still being made and wait for its end for ever.
    if (thread_) reconnect_requested_ = true;
    server_address_text_ = text;
}

void LfsClient::use_loopback() {
    std::lock_guard<std::mutex> lock(mutex_);
    use_loopback_ = true;
}

void LfsClient::set_retry(bool enabled, int32_t interval_usec) {
    retry_enabled_ = enabled;
    if (interval_usec > 0) retry_interval_usec_ = interval_usec;
}

void LfsClient::reconnect() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (thread_) reconnect_requested_ = true;
}

bool LfsClient::is_available() {
    std::lock_guard<std::mutex> lock(mutex_);
    return connected_ && !reconnect_requested_;
}

int32_t LfsClient::request(const std::string& text, const void* payload, size_t size, uint8_t timeout_sec) {
    if (!is_available()) return -1;
    LfsRequest r;
    r.text = text;
    if (payload && size) r.payload.assign(static_cast<const char*>(payload), size);
    r.start_usec = time_get_usec();
    // A timeout of 0 means 5 seconds. The largest, 255 seconds, is 255000000 microseconds and
    // still fits 32 bits.
    r.timeout_usec = timeout_sec ? uint32_t(timeout_sec) * 1000000u : 5000000u;
    std::lock_guard<std::mutex> lock(list_mutex_);
    int32_t id = next_id_;
    // After 65535 the ids start again at 1. A request that still holds the new id is overwritten
    // below, and its result is lost.
    next_id_ = next_id_ >= 65535 ? 1 : next_id_ + 1;
    for (auto& e : list_) {
        if (e.first == id) {
            e.second = std::move(r);
            return id;
        }
    }
    list_.emplace_back(id, std::move(r));
    return id;
}

// The caller must hold list_mutex_ for as long as it uses the pointer, since send_next, release
// and take_response erase list elements.
LfsRequest* LfsClient::find(int32_t id) {
    for (auto& e : list_)
        if (e.first == id) return &e.second;
    return nullptr;
}

// Runs only when a caller asks for the result; nothing expires in the background. The age counts
// in every state, so an answer has to be collected within the timeout too.
void LfsClient::expire(LfsRequest& req) {
    if (time_get_usec() - req.start_usec > req.timeout_usec) req.state = -1;
}

// Leaves the request in the list, so it can be called again and again; release or take_response
// removes it.
int32_t LfsClient::poll_response(int32_t id, std::string* data) {
    if (data) data->clear();
    std::lock_guard<std::mutex> lock(list_mutex_);
    LfsRequest* r = id < 0 ? nullptr : find(id);
    if (!r) return -1;
    expire(*r);
    if (data && r->has_response) *data = r->response;
    return r->state;
}

// A state above 0 means the request is still under way and stays in the list. With 0 or -1 it is
// removed, so the id is used up and a second call returns -1. data must not be null; kind may be.
int32_t LfsClient::take_response(int32_t id, int32_t* kind, std::string* data) {
    data->clear();
    std::lock_guard<std::mutex> lock(list_mutex_);
    LfsRequest* r = id < 0 ? nullptr : find(id);
    if (!r) return -1;
    expire(*r);
    int32_t st = r->state;
    if (st > 0) return st;
    if (st == 0) {
        *data = std::move(r->response);
        if (kind) *kind = r->result_kind;
    }
    for (auto it = list_.begin(); it != list_.end(); ++it) {
        if (it->first == id) {
            list_.erase(it);
            break;
        }
    }
    return st;
}

void LfsClient::release(int32_t id) {
    std::lock_guard<std::mutex> lock(list_mutex_);
    for (auto it = list_.begin(); it != list_.end(); ++it) {
        if (it->first == id) {
            list_.erase(it);
            return;
        }
    }
}

// is_available locks mutex_ itself, so it has to return before the lock is taken here, or the
// thread would block on its own lock. The mask keeps the shift in range: bit 33 tests bit 1.
bool LfsClient::test_update_bit(int bit) {
    if (!is_available()) return false;
    std::lock_guard<std::mutex> lock(mutex_);
    return (update_bits_ >> (bit & 31)) & 1u;
}

void LfsClient::clear_update_bit(int bit) {
    if (!is_available()) return;
    std::lock_guard<std::mutex> lock(mutex_);
    update_bits_ &= ~(1u << (bit & 31));
}

bool LfsClient::peek_event(LfsEvent* out) {
    std::lock_guard<std::mutex> lock(queue_mutex_);
    if (events_.empty()) return false;
    *out = events_.front();
    return true;
}

void LfsClient::pop_event() {
    std::lock_guard<std::mutex> lock(queue_mutex_);
    if (!events_.empty()) events_.pop_front();
}

void LfsClient::drop_all() {
    std::lock_guard<std::mutex> lock(list_mutex_);
    list_.clear();
}

bool LfsClient::send_record(const lfs::StreamRecord& rec) {
    std::string enc = lfs::lfs_record_encode(rec);
    if (enc.empty()) return false;
    enc.push_back('\0');
    return lfs_conn_send_data(conn_, enc.data(), enc.size()) == 0;
}

// The result becomes the request's next state: 1 when an answer is awaited, 0 when none is, 2 to
// try again later, and -1 on failure. rec only points at its payload, so each branch sends while
// its local buffer still exists.
int32_t LfsClient::send_request(int32_t id, LfsRequest& req) {
    std::vector<std::string> w;
    lfs_split_words(&w, req.text);
    if (w.empty()) return -1;
    lfs::StreamRecord rec;
    rec.request_id = uint32_t(id);
    rec.text = req.text;
    const std::string& cmd = w[0];
    auto with_payload = [&](const std::string& p) {
        rec.payload = reinterpret_cast<const uint8_t*>(p.data());
        rec.payload_size = uint32_t(p.size());
    };
    if (cmd == "sync_client") {
        if (w.size() < 3) return -1;
        long kind = 0;
        // Looks for the word after -type, so sync_client -type 5 sends kind 5. Base 0 also accepts
        // a 0x prefix, and a missing or zero type is refused.
        for (size_t i = 0; i + 1 < w.size(); ++i)
            if (w[i] == "-type") kind = std::strtol(w[i + 1].c_str(), nullptr, 0);
        if (kind <= 0) return -1;
        rec.kind = uint32_t(kind);
        with_payload(req.payload);
        std::string enc = lfs::lfs_record_encode(rec);
        if (enc.empty()) return -1;
        return lfs_conn_send_broadcast(conn_, enc.data(), enc.size()) == 0 ? 0 : -1;
    }
    if (cmd == "ls" || cmd == "stat") {
        if (w.size() < 2) return -1;
    } else if (cmd == "put") {
        if (w.size() < 2) return -1;
        std::string path, data;
        // The client never reads outside its own folder for the server.
        if (!LfsServer2::confine(root, w[1], &path) || !lfs_read_file(path, &data, 0, 0, false)) return -1;
        rec.text = "put " + w[1];
        with_payload(data);
        return send_record(rec) ? 1 : -1;
    } else if (cmd == "get") {
        if (w.size() < 2) return -1;
        rec.text = "get " + w[1];
    } else if (cmd == "get_filepart") {
        if (w.size() < 3) return -1;
        if (w.size() >= 4) {
            uint32_t delay_ms = uint32_t(std::strtoul(w[3].c_str(), nullptr, 10));
            // An optional fourth word is a pause in milliseconds. Returning 2 keeps the request
            // queued until it has passed; on_answer resets start_usec after each part, so the
            // pause applies between parts as well.
            if (time_get_usec() - req.start_usec < delay_ms * 1000u) return 2;
        }
        std::string local;
        if (!LfsServer2::confine(root, w[2], &local)) return -1;
        // The marker kept for the local file says how far it has been written, so the server is
        // asked to go on from there. Without a marker the offset stays 0.
        uint64_t offset = 0;
        lfs_written_get(local, &offset);
        uint8_t p[8];
        bytes::put_u64le(p, offset);
        rec.payload = p;
        rec.payload_size = 8;
        return send_record(rec) ? 1 : -1;
    } else if (cmd != "get_ranking" && cmd != "shared_conf" && cmd != "get_ngword" && cmd != "get_place" &&
               cmd != "get_mf_list" && cmd != "get_mf_finish" && cmd != "get_fileinfo" && cmd != "get_filefin" &&
               cmd != "get_clients") {
        static const char* const with_data[] = {"req_time", "get_imginfo", "get_image", "get_mf_file",
                                               "get_nickname", "get_localuid"};
        bool known = false;
        for (const char* c : with_data) known = known || cmd == c;
        // A command that is in neither list fails here and nothing is sent.
        if (!known) return -1;
        with_payload(req.payload);
    }
    return send_record(rec) ? 1 : -1;
}

// Runs with list_mutex_ held by on_message, so it must not call anything that locks the list. The
// result becomes the request's state, and 2 puts it back in line for sending.
int32_t LfsClient::on_answer(LfsRequest& req, const lfs::StreamRecord& rec) {
    std::vector<std::string> w;
    lfs_split_words(&w, req.text);
    if (w.empty() || rec.status == -1) return -1;
    const std::string& cmd = w[0];
    std::string payload(reinterpret_cast<const char*>(rec.payload), rec.payload ? rec.payload_size : 0);
    auto keep = [&](bool with_kind) {
        req.response = payload;
        req.has_response = true;
        if (with_kind) req.result_kind = int32_t(rec.kind);
        return 0;
    };
    if (cmd == "shared_conf") return payload.size() == 20 ? keep(false) : -1;
    if (cmd == "req_time") return payload.size() == 8 ? keep(false) : -1;
    if (cmd == "get_ranking" || cmd == "ls" || cmd == "stat") return keep(false);
    if (cmd == "get_mf_finish") return 0;
    if (cmd == "put") return w.size() >= 2 ? 0 : -1;
    if (cmd == "get") {
        if (w.size() < 2) return -1;
        std::string path;
        if (!LfsServer2::confine(root, w[1], &path)) return -1;
        return lfs_write_file(path, payload.data(), payload.size()) >= 0 ? 0 : -1;
    }
    if (cmd == "get_filepart") {
        if (w.size() < 3) return -1;
        req.result_kind = int32_t(rec.kind);
        // A part starts with 16 bytes: the offset in 8, the length in 4 and the CRC in 4, all
        // little-endian, with the data after them. An offset of 4096 and a length of 1024 move the
        // marker to 5120, the offset the next request sends.
        if ((rec.kind == 0 || rec.kind == 2) && payload.size() >= 16) {
            const auto* p = reinterpret_cast<const uint8_t*>(payload.data());
            uint64_t offset = bytes::get_u64le(p);
            uint32_t len = bytes::get_u32le(p + 8);
            uint32_t crc = bytes::get_u32le(p + 12);
            if (len == 0) return 0;
            if (payload.size() - 16 < len) {
                req.result_kind = 3;
                return -1;
            }
            std::string local;
            if (!LfsServer2::confine(root, w[2], &local)) return -1;
            // The part is checked before it is written, and the marker only moves once
            // the bytes are on disk: a marker never counts bytes that a power cut lost.
            bool ok = calc_crc32(len, p + 16) == crc && mapped_write_at(len, local, offset, p + 16, true) == len &&
                      mapped_crc_matches(local, offset, len, crc) && lfs_written_set(local, offset + len);
            if (!ok) {
                req.result_kind = 3;
                return -1;
            }
            // Kind 2 marks the last part. After kind 0 the request is queued again with a new
            // start time, so the timeout covers one part and not the whole file.
            if (rec.kind == 2) return 0;
            req.start_usec = time_get_usec();
            return 2;
        }
        return keep(true);
    }
    return keep(true);
}

void LfsClient::on_message(const uint8_t* bytes_in, size_t n, bool broadcast) {
    lfs::StreamReader r{bytes_in, n, 0};
    lfs::StreamRecord rec;
    if (lfs::lfs_record_read(r, rec, true) != 0) return;
    if (!broadcast) {
        // Held while on_answer writes to disk, so callers of request and poll_response wait for
        // that time.
        std::lock_guard<std::mutex> lock(list_mutex_);
        LfsRequest* req = find(int32_t(rec.request_id));
        // Only a request that waits for its answer takes one. Answers to released or expired ids
        // and repeated answers are dropped.
        if (!req || req->state != 1) return;
        req->state = -1;
        req->state = on_answer(*req, rec);
        return;
    }
    // Notices and relayed broadcasts.
    if (rec.text == "SendId") {
        server_identity_ = rec.kind;
    } else if (rec.kind > 0) {
        std::lock_guard<std::mutex> lock(queue_mutex_);
        events_.push_back({int32_t(rec.kind), std::string(reinterpret_cast<const char*>(rec.payload), rec.payload ? rec.payload_size : 0)});
    } else if (rec.kind == 0 && rec.payload_size == 4) {
        const uint32_t bits = bytes::get_u32le(rec.payload);
        log_print(LOG_SEV_DETAIL, "lfs client: server event bits %08x\n", unsigned(bits));
        std::lock_guard<std::mutex> lock(mutex_);
        // Bits add up over several notices and stay set until clear_update_bit removes them.
        update_bits_ |= bits;
    }
}

// Copies the first waiting request and sends the copy without the lock, as sending may include
// reading a whole file. Afterwards it looks the id up again, because the list may have changed; if
// the request was released meanwhile, the result is dropped.
void LfsClient::send_next() {
    int32_t id = -1;
    LfsRequest copy;
    {
        std::lock_guard<std::mutex> lock(list_mutex_);
        for (auto& e : list_) {
            if (e.second.state == 2) {
                id = e.first;
                copy = e.second;
                break;
            }
        }
    }
    if (id < 0) return;
    copy.state = -1;
    copy.state = send_request(id, copy);
    std::lock_guard<std::mutex> lock(list_mutex_);
    for (auto it = list_.begin(); it != list_.end(); ++it) {
        if (it->first == id) {
            // A request answered meanwhile keeps its answer.
            if (it->second.state == 2) {
                // Moves the request to the end of the list, so one that returned 2 because of its
                // pause does not hold up those behind it.
                list_.erase(it);
                list_.emplace_back(id, std::move(copy));
            }
            break;
        }
    }
}

// phase_ is -1 while waiting to retry, 0 to begin a connection, 1 while it is being made, 2 while
// it is up and 3 while it is closed for a reconnect. conn_.state is 1 when there is no connection,
// 8 when it is up, and is set to 9 to end it.
void LfsClient::run() {
    uint32_t retry_mark = 0;
    while (!stop_) {
        bool reconnect = false;
        std::string address;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // use_loopback only sets a flag, and the address is copied here because conn_ is used
            // by this thread without a lock.
            if (use_loopback_ != loopback_applied_) {
                static const uint8_t loop[4] = {127, 0, 0, 1};
                std::memcpy(conn_.probe_target, use_loopback_ ? loop : probe_target_, 4);
                loopback_applied_ = use_loopback_;
            }
            address = server_address_text_;
        }
        switch (phase_) {
        case -1:
            // Without retries the phase stays -1 until a reconnect is requested, which leads
            // through phase 3 back to 0.
            if (retry_enabled_ && time_get_usec() - retry_mark > uint32_t(retry_interval_usec_)) {
                phase_ = 0;
                retry_mark = 0;
            }
            break;
        case 0:
            if (conn_.state == 1) conn_.state = (!address.empty() && lfs_parse_server_address(address, conn_)) ? 6 : 2;
            phase_ = 1;
            break;
        case 1:
            if (conn_.state == 1) {
                // A probe port another program holds, or no network: said once, then retried quietly.
                if (conn_.error == 2 && !probe_bind_logged_) {
                    probe_bind_logged_ = true;
                    log_print(LOG_SEV_ERROR, "venue: the file client cannot probe from port %u (in use, or no "
                                             "network); it keeps trying\n",
                              unsigned(net_.client_probe_port));
                }
                status_ = status_of(conn_.error);
                phase_ = -1;
                retry_mark = time_get_usec();
                retrying_ = retry_enabled_;
            } else if (conn_.state == 8) {
                server_identity_ = conn_.identity;
                retrying_ = false;
                status_ = status_of(conn_.error);
                phase_ = 2;
            }
            break;
        case 2:
            if (conn_.state == 1) {
                // Answers to these requests can no longer arrive, so they are dropped, and polling
                // their ids then gives -1.
                drop_all();
                retry_mark = time_get_usec();
                phase_ = -1;
                std::lock_guard<std::mutex> lock(mutex_);
                connected_ = false;
            } else {
                send_next();
                std::lock_guard<std::mutex> lock(mutex_);
                connected_ = true;
            }
            break;
        case 3:
            // A connection that came up after the reconnect was asked for goes too.
            if (conn_.state == 8) conn_.state = 9;
            if (conn_.state == 1) {
                drop_all();
                std::lock_guard<std::mutex> lock(mutex_);
                connected_ = false;
                phase_ = 0;
                retry_mark = 0;
            }
            break;
        default:
            break;
        }
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // Both flags change under one lock, so is_available stays false from the request until
            // a new connection is up.
            if (reconnect_requested_) {
                reconnect_requested_ = false;
                connected_ = false;
                reconnect = true;
            }
        }
        if (reconnect) {
            phase_ = 3;
            if (conn_.state == 8) conn_.state = 9;
        }
        // The connection advances only through this call, about once every 8 ms plus the time a
        // pass takes.
        lfs_conn_step(conn_);
        plat_sleep_us(8000);
    }
    connected_ = false;
    // The loop is over, so one more step is made here to let an open connection act on the request
    // to close.
    if (conn_.state == 8) {
        conn_.state = 9;
        lfs_conn_step(conn_);
    }
}
