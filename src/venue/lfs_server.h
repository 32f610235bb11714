// The venue file server: one cabinet answers the other cabinets' text requests
// about venue-wide files and pushes change notices to all of them.
#pragma once
#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "venue/lfs_store.h"
#include "venue/lfs_stream.h"
#include "venue/lfs_wire.h"

struct PlatThread;
class Mfetcher;
class NetTaskScheduler;
struct LfsJobHost;

struct LfsServerConfig {
    LfsNetConfig net;
    uint32_t group_id = 0;
    uint32_t identity_word = 0;
    // Base of the files other cabinets may copy ("get_fileinfo", "get_filepart",
    // "ls", "stat"); requests never reach outside it.
    std::string share_base = ".";
    uint8_t closing_schedule[20] = {};
    // The download manager's waits are divided by this (tests; 1 in the game).
    uint32_t mfetcher_wait_divisor = 1;
};

class LfsServer2 : public LfsBase {
public:
    LfsServer2();
    ~LfsServer2();
    // Sets the root below the storage base, checks its marker and starts the thread.
    bool start(const LfsServerConfig& cfg);
    void stop();  // asks the thread to end and waits for it
    void set_event(int bit);
    void set_local_uid(uint32_t uid);
    void set_file_sharing(bool on) { file_sharing_ = on; }
    // The per-frame step on the main thread: fetch jobs and the delivery report.
    void step();
    // Operator command 2: a new job list.
    void request_refresh() { refresh_requested_ = true; }
    // True when the download manager reported since the last call; raises the
    // download event on its first status and on completion.
    bool download_changed();
    Mfetcher* mfetcher() { return mf_.get(); }
    NetTaskScheduler& scheduler() { return *sched_; }
    bool report_pending() const { return report_pending_; }
    // One pass of the service (the thread runs this every 8 ms).
    void pass();
    bool running() const { return running_; }
    std::string clients_text();
    std::string mfsync_text();

    struct Slot {
        int32_t client_id = 0;
        lfs::StreamRecord request;
        LfsPeerRef peer;
    };
    struct Args {
        int32_t client_id;
        std::vector<std::string> words;
        lfs::StreamRecord* request;
        LfsPeerRef peer;
        LfsServer2* server;
    };
    // > 0 replied itself, 0 empty reply status 0, < 0 empty reply status -1.
    int dispatch_one(Slot& slot);
    bool reply(const Args& a, int32_t status, const void* data, size_t size);

    // Maps a client's relative path into `base`; false when it would leave it.
    static bool confine(const std::string& base, const std::string& rel, std::string* out);
    // True for a name of the venue's shared data that only this server's own jobs write
    // ("ngword", "places", "nickname", the download list, the image store, the download
    // store, the rankings, the markers); "put" refuses them.
    static bool reserved_name(const std::string& rel);

private:
    void on_request(int32_t client_id, const uint8_t* payload, size_t n, const LfsPeerRef& peer);
    void refresh_clients();
    void push_events();
    void run();

    friend struct LfsServerHandlers;
    LfsServerConfig cfg_;
    LfsSocketServer sock_;
    PlatThread* thread_ = nullptr;
    volatile bool stop_ = false;
    volatile bool running_ = false;
    volatile bool file_sharing_ = false;
    std::mutex table_mutex_;
    std::deque<Slot> table_;
    std::string clients_text_;
    std::vector<int32_t> snap_, live_ids_;  // the server thread's per-pass lists, kept
    std::mutex sync_mutex_;
    std::map<int32_t, int32_t> sync_states_;
    int32_t sync_counts_[3] = {};
    bool sync_counts_changed_ = false;
    // What "put" stored this run, by its owner: the storing connection's address (high
    // bits) and cabinet index (low 8 bits).
    struct PutFile {
        uint64_t owner = 0;
        uint64_t size = 0;
    };
    std::map<std::string, PutFile> put_files_;
    // Clients' files that earlier runs left below the root (counted at start).
    size_t kept_files_ = 0;
    uint64_t kept_bytes_ = 0;
    void count_kept_files();
    std::atomic<uint32_t> local_uid_{0};
    std::unique_ptr<Mfetcher> mf_;
    std::unique_ptr<LfsJobHost> host_;
    std::unique_ptr<NetTaskScheduler> sched_;
    bool started_ = false;
    volatile bool refresh_requested_ = false;
    std::atomic<bool> download_progress_{false};
    bool report_pending_ = false, job_busy_ = false;
    int32_t last_download_status_ = 0;
};
