// The download manager: brings the venue's data files up to the versions a delivery
// instruction names, slowly (one range request per step, 10 to 60 s apart), in a
// thread of its own on the cabinet that serves the venue. Finished files land in the
// store folder, from which the venue server hands them to the other cabinets.
#pragma once
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "base/thread.h"
#include "venue/dl_store.h"

struct MfetcherConfig {
    std::string store;                // store folder
    std::string info_name = "info";   // info folder name below it
    std::function<void()> on_status;  // called on the manager's thread; keep it short
    // Waits are divided by this (tests run the schedule fast; 1 in the game).
    uint32_t wait_divisor = 1;
};

struct MfetcherFile {
    std::string url;
    uint32_t version = 0;
};

struct MfetcherInstruction {
    std::string agent;
    int64_t server_time = 0;
    int32_t id = 0;  // > 0 an instruction, 0 none, < 0 refused
    int64_t release_time = 0;
    std::vector<MfetcherFile> files;
    int32_t interval[4] = {};
    int8_t cloud[48] = {};  // per half hour from 00:00: which interval
    int32_t report_interval = 0;
    uint32_t part_size = 0;
    uint32_t flag = 0;  // 0x2 delete stray files, 0x4 a newer stored version counts as current
};

constexpr int32_t MF_STATUS_NONE = 0;
constexpr int32_t MF_STATUS_NOTHING = 1;
constexpr int32_t MF_STATUS_DOWNLOADING = 3;
constexpr int32_t MF_STATUS_INSTALLED = 5;
constexpr int32_t MF_STATUS_REFUSED = 103;
constexpr uint32_t MF_MAX_FILES = 255;

class MfetcherWork;

class Mfetcher : public prj::Thread {
public:
    explicit Mfetcher(const MfetcherConfig& cfg);
    ~Mfetcher() override;
    int run(uint32_t arg) override;
    void kick() override;

    // Filled before the thread starts.
    void set_instruction(const MfetcherInstruction& ins);
    bool start_thread() { return start(0, -1); }

    int32_t status_code();
    // "status:<code>\n" "current:\n" [list text] ["work:\n" progress].
    bool status_text(std::string& out);
    void list_text(std::string& out);
    // Serves a part of a stored file whose info file names this checksum and version.
    bool read_file_part(uint8_t* buf, size_t* count, size_t buf_size, const std::string& name,
                        uint32_t checksum, uint32_t version, uint64_t offset, size_t wanted);

    // For the work object, on the manager's thread.
    const MfetcherConfig& config() const { return cfg_; }
    const MfetcherInstruction& instruction() const { return ins_; }
    void publish_scan(const MfetcherStatus& scanned);
    void publish(int32_t code, const std::string* progress);
    void notify() {
        if (cfg_.on_status) cfg_.on_status();
    }
    // Sleeps up to ms (divided by the test divisor); false when a stop cut it short.
    bool sleep_ms(int64_t ms);

private:
    MfetcherConfig cfg_;
    MfetcherInstruction ins_;
    std::mutex status_mutex_;
    MfetcherStatus status_;
    std::mutex wake_mutex_;
    std::condition_variable wake_;
};

// One line per stored file: "name,checksum,version,attr,release\n" (signed decimals).
void mfetcher_list_text(const MfetcherStatus& st, std::string& out);
// The list a delivery instruction describes; false (instruction word -1) when refused.
bool mfetcher_setup_list(const MfetcherInstruction& ins, const std::string& store,
                         const std::string& info_name, DownloadList& list);
// The wait before the next step: the schedule's interval for the server time's half
// hour (clamped to 10..60 s), doubled per back-off level, at most 60 s.
int64_t mfetcher_base_wait_ms(const DownloadList& list, int64_t server_time);
int64_t mfetcher_backoff_wait_ms(int64_t base_ms, uint32_t level);
// "name,checksum,version,NNp\n" per entry.
std::string mfetcher_progress_text(const DownloadList& list);
