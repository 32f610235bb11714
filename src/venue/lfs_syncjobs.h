// The client cabinet's sync jobs: a per-frame driver that runs one job step at a time
// over the venue file client, and the download-data job that copies the server's
// downloaded files, unpacks the archives for the install targets and reports the
// cabinet's download state.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

#include "venue/lfs_store.h"
#include "venue/lfs_sync.h"

class LfsClient;
namespace mfetcher {
class iUnarchiver;
}

struct SyncContext {
    int32_t state = 0;  // 0 prepare, 1 select, 2 run, 3 back-off, 4 idle
    std::string folder;  // ends in "/"; job folders are appended to it
    int64_t request_time = 0;
    int32_t request_id = -1;
    LfsClient* client = nullptr;
};

class BinarySyncIf {
public:
    virtual ~BinarySyncIf() = default;
    // < 0 failed (back off), 0 waiting, > 0 progress.
    virtual int32_t step(SyncContext& ctx) = 0;
    virtual void reset() = 0;
    virtual bool is_done() const = 0;
};

class BinarySyncMfetcher : public BinarySyncIf {
public:
    ~BinarySyncMfetcher() override;
    int32_t step(SyncContext& ctx) override;
    void reset() override { state = 0; }
    bool is_done() const override { return state == 13; }
    // The report text ("current:", "unarchived:", "work:" parts).
    std::string report_text() const;

    int32_t state = 0;
    SyncList server_list, current_list;
    int32_t work_index = 0;
    SyncListEntry work_entry;
    uint32_t stored = 0;
    int32_t target_index = -1, match_index = -1, unpacked = 0;
    SyncListEntry unpacking;
    bool report_pending = false;
    int64_t last_report = 0;

private:
    int32_t step_state(SyncContext& ctx);
    void status_report();
    void commit(SyncContext& ctx);
    bool start_unpack(SyncContext& ctx, const SyncTarget& t);
    int32_t unpack_step(const SyncTarget& t);
    bool work_path(SyncContext& ctx, std::string* out) const;
    FILE* check_ = nullptr;
    uint32_t check_sum_ = 1, check_total_ = 0;
    mfetcher::iUnarchiver* unpacker_ = nullptr;
};

// Copies the server's image set into "img", one 32 KiB part per pacing interval.
class BinarySyncImage : public BinarySyncIf {
public:
    int32_t step(SyncContext& ctx) override;
    void reset() override { state = 0; }
    bool is_done() const override { return state == 5; }
    bool compare(const LfsInfo& received, SyncContext& ctx);
    bool store_part(SyncContext& ctx, const std::string& data);
    void commit(SyncContext& ctx);

    int32_t state = 0;
    LfsInfo pending, current;
    uint32_t part_id = 0, part_index = 0;
};
// The path of a synced image by name; false when the current set has none.
bool lfs_sync_image_path(std::string* out, const std::string& name, const std::string& sync_folder);

// Copies one file of the server to the same relative path here (below `base`).
class BinarySyncActive : public BinarySyncIf {
public:
    ~BinarySyncActive() override;
    int32_t step(SyncContext& ctx) override;
    void reset() override;
    bool is_done() const override { return state == 0 || state == 9; }
    bool start_file(const std::string& path, int32_t flags);
    int32_t progress(float* fraction) const;

    std::string base = ".";  // where copied files land; paths never leave it
    int32_t state = 0, result = 0, status = 0, flags = 0;
    std::string path;
    uint64_t size = 0, mtime = 0;
    uint32_t crc = 0, wait = 0;
    int64_t received = 0;
    uint32_t sample_usec = 0;
    int64_t part_time = 0;

private:
    void prepare(SyncContext& ctx);
    bool can_resume(SyncContext& ctx);
    void finish(SyncContext& ctx);
    std::string work(const SyncContext& ctx) const { return ctx.folder + "syncwork"; }
    FILE* check_ = nullptr;
    uint32_t check_crc_ = 0;
    uint64_t check_total_ = 0;
};

// No archive is unpacked while a game is played (play code clears it).
extern bool mfsync_unpack_allowed;

// The driver of one client cabinet's jobs; `update` once per frame, main thread.
class LfsSyncDriver {
public:
    explicit LfsSyncDriver(LfsClient& client) { ctx.client = &client; }
    void update();
    bool prepare_folder();
    bool elapsed(int32_t seconds) const;
    bool select_job();
    bool take_update_bits();

    // False when the client is not available or a copy runs.
    bool start_file(const std::string& path, int32_t flags);

    SyncContext ctx;
    BinarySyncImage image_job;
    BinarySyncMfetcher mfetcher_job;
    BinarySyncActive file_job;
    BinarySyncIf* current = nullptr;
};
