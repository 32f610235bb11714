// The client cabinet's sync jobs: a per-frame driver that runs one job step at a time
// over the venue file client, and the download-data job that copies the server's
// downloaded files, unpacks the archives for the install targets and reports the
// cabinet's download state.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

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

    SyncContext ctx;
    BinarySyncMfetcher mfetcher_job;
    BinarySyncIf* current = nullptr;
};
