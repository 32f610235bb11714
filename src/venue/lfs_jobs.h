// The venue server's title-server fetch jobs: a persistent job list worked one
// exchange at a time inside the title server's database window, the ranking file
// names, the data-folder reset and the image store job.
#pragma once
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "venue/lfs_store.h"

class Mfetcher;
struct MfetcherInstruction;

// The title-server session calls the jobs use are the venue's imports (venue_imports.h).

constexpr uint32_t kLfsRankingMagic = 0x20160222;
constexpr size_t kLfsRankingBlock = 13296;
std::string lfs_ranking_file_name(int kind, int period, int month);

// The server's event record: pending change notices for its clients, one bit each,
// guarded by its mutex (the jobs set them on the main thread, the server thread sends them).
struct LfsServerEvents {
    std::mutex mutex;
    uint32_t bits = 0;
    void set(int bit);  // bit AND 31
};

// What the jobs work with of the server that runs them: its root folder, its events and its
// download manager (null: a download instruction is dropped).
struct LfsJobHost {
    std::string root;
    LfsServerEvents events;
    Mfetcher* mfetcher = nullptr;
};
// Hands a download instruction to the host's manager: the run under way stops, the new
// instruction replaces its one and the manager's thread starts again.
void lfs_job_deliver(LfsJobHost& host, const MfetcherInstruction& ins);

class NetTaskInterface {
public:
    virtual ~NetTaskInterface() = default;
    // 1 sent, -1 not sent (next due time), -2 nothing to fetch.
    virtual int start() = 0;
    // 0 pending, 1 finished, 2 one part stored and more to come (*interval: the new
    // interval when not 0), -1 failed (retry), -2 failed for good.
    virtual int poll(LfsJobHost& host, int32_t* interval) = 0;
    virtual int kind() const = 0;
    virtual bool load_extra(const uint8_t*, size_t) { return true; }
    virtual void save_extra(std::string&) const {}
    std::string path;
    uint8_t flag = 0;
};
std::unique_ptr<NetTaskInterface> net_task_create(int kind, const std::string& path);

class NetTaskScheduler {
public:
    explicit NetTaskScheduler(LfsJobHost& host) : host_(host) {}
    // Once per frame on the main thread; true while an exchange is under way.
    bool step(bool force);
    void set_list_path(const std::string& p) { list_path_ = p; }
    bool load();
    void save();
    void rebuild(int64_t now);
    bool stale(int64_t now) const;
    void reset_data_folder();
    // Window hours from the database stop/start bytes: inside S <= hour < E, wrapping.
    static bool in_db_window(int hour, const uint8_t db[4]);

    std::vector<std::unique_ptr<NetTaskInterface>> jobs;
    int64_t list_time = 0;
    int64_t due = 0x7FFFFFFF;
    int32_t interval = 0, interval_override = 0;
    bool due_flag = false;
    int32_t state = 0;
    int32_t countdown = 3600;
    uint32_t place_word = 0;

private:
    bool exchange();
    void remove_front();
    LfsJobHost& host_;
    std::string list_path_;
    bool session_ready_ = false, in_window_ = false;
};

// The image store job (kind 5): fetches a new image set into image/imgtmp and swaps
// it in once complete and released.
class NetTaskImage : public NetTaskInterface {
public:
    int start() override;
    int poll(LfsJobHost& host, int32_t* interval) override;
    int kind() const override { return 5; }
    bool load_extra(const uint8_t* d, size_t n) override;
    void save_extra(std::string& out) const override;
    // Makes imgtmp the current set once its release time has come.
    bool swap(int64_t now);
    uint32_t step = 0;
    LfsInfo current, pending;
    uint32_t part_id = 0, part_number = 0;
};
