/*
 * Carries one delivery instruction through on the manager's own thread: run builds a MfetcherWork
 * and steps it until it reports an end or a stop is requested. The work object scans the store,
 * checks and fetches through a DownloadJob, then looks at the disk afresh before it installs.
 * Other threads follow it through the status record, which publish and publish_scan write and the
 * getters read under one mutex. The instruction must be set before the thread starts, because it
 * is read without a lock. The free functions at the end hold the schedule, the back-off and the
 * text formats.
 */
#include "venue/mfetcher.h"

#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <ctime>

#include "base/log.h"
#include "base/util.h"
#include "venue/dl_util.h"

namespace {
int64_t system_seconds() { return int64_t(std::time(nullptr)); }

// Callers append "/name" to the result. A path made only of slashes becomes empty, which is_folder
// refuses.
std::string strip_slashes(std::string s) {
    while (!s.empty() && s.back() == '/') s.pop_back();
    return s;
}

bool is_folder(const std::string& p) {
    struct stat st;
    return !p.empty() && stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// One visit of the download state: check what the work folder holds, then fetch.
struct DownloadJob {
    // Phases 2, 3 and 4 end the job. Phase 101 does not: step keeps returning false, so a halted
    // job stays in place and its owner goes on sleeping between empty steps.
    uint32_t phase = 0;  // 0 checking, 1 fetching, 2 all fetched, 3 changes, 4 nothing, 101 halted
    uint32_t failures = 0, level = 0;
    int64_t base_wait_ms = 0;
    std::unique_ptr<DownloadChecksumManager> checker;
    std::unique_ptr<DownloadFilesManager> fetcher;

    // true when the job ended.
    bool step(DownloadList& list, int64_t server_time) {
        // Worked out again on each step, so a job that runs past a half-hour boundary picks up the
        // interval of the new slot.
        base_wait_ms = mfetcher_base_wait_ms(list, server_time);
        switch (phase) {
        case 0: check(list); return false;
        case 1: fetch(list); return false;
        case 2: case 3: case 4: return true;
        default: return false;
        }
    }
    void check(DownloadList& list) {
        if (!checker) checker = std::make_unique<DownloadChecksumManager>(), failures = 0;
        // 0 means there is more to check, 1 that the check is through, 3 counts as a failure for
        // the back-off. Other values leave the count as it is.
        int r = checker->step(list);
        if (r == 0) {
            failures = 0;
        } else if (r == 1) {
            failures = 0;
            checker.reset();
            // An empty file has no piece to fetch: its work file is made here, so the
            // completeness test can pass it.
            for (const auto& e : list.entries)
                if (e.info_loaded && e.size == 0 && !dlentry_current(e, list.accept_newer))
                    if (FILE* f = std::fopen(e.work_path.c_str(), "ab")) std::fclose(f);
            // Matching piece counts are not enough: an entry at 0 of 0 pieces whose info file was
            // never loaded passes only if the stored file is already current.
            bool all = true;
            for (const auto& e : list.entries)
                if (e.pieces_done != e.piece_count || (!e.info_loaded && !dlentry_current(e, list.accept_newer)))
                    all = false;
            if (all) {
                std::set<std::string> cur, inst, rem;
                MfetcherStatus st;
                dlstore_status_scan(list.store, list.info, st);
                dlstore_classify(list, st.names, cur, inst, rem);
                // Phase 4 needs both sets empty. The owner treats 3 and 4 alike: it drops the job,
                // goes back to state 3 and judges the disk again.
                phase = inst.empty() && rem.empty() ? 4 : 3;
            } else {
                phase = 1;
            }
        } else if (r == 3) {
            ++failures;
        }
    }
    void fetch(DownloadList& list) {
        // The fetcher is made on the first fetch step and starts with no failures, so errors from
        // the checking phase do not lengthen its waits. A result of 2 halts the job only when a
        // write failed.
        if (!fetcher) fetcher = std::make_unique<DownloadFilesManager>(), failures = 0;
        int r = fetcher->step(list);
        if (r == 0) failures = 0;
        else if (r == 1) failures = 0, phase = 2;
        else if (r == 2 && dl_write_failed()) phase = 101;
        else if (r == 3) ++failures;
    }
    int64_t wait_ms() {
        // A single failure leaves the level alone, the second in a row starts raising it, and each
        // good step lowers it by one. With a 10 s base, level 6 waits 60 s, and it takes four good
        // steps (down to level 2) before the wait drops to 40 s.
        if (failures == 0 && level > 0) --level;
        else if (failures >= 2 && level < 6) ++level;
        return mfetcher_backoff_wait_ms(base_wait_ms, level);
    }
};
}  // namespace

// State machine for one instruction: 2 first scan, 3 judge the disk, 4 download, 7 install, 1 and
// 8 finished, 0 unusable store. A finished download and a failed install both return to 3, so
// installing always follows a fresh completeness test.
class MfetcherWork {
public:
    explicit MfetcherWork(Mfetcher& m) : m_(m) {
        const MfetcherConfig& cfg = m.config();
        std::string store = strip_slashes(cfg.store);
        if (!is_folder(store)) return;  // stays in state 0
        const MfetcherInstruction& ins = m.instruction();
        // Local clock minus server clock. Taking it off the local time later gives the current
        // server time: server 1000 and local 1300 give 300, so at local 1360 the schedule sees
        // 1060.
        clock_offset_ = system_seconds() - ins.server_time;
        list_.store = store;
        list_.info = store + "/" + cfg.info_name;
        list_.work = list_.info + "/.tmp";
        list_.agent = ins.agent;
        scan();
        list_.instruction = ins.id;
        // The id is stored first because a refusal overwrites it with -1, which state 2 then
        // reports as refused.
        if (ins.id > 0) mfetcher_setup_list(ins, store, cfg.info_name, list_);
        state_ = 2;
    }

    // 0 call again, anything else: finished.
    int step() {
        switch (state_) {
        case 0: return -1;
        case 1: case 8: return 1;
        case 2:
            // The sweep comes before the second scan, so that the published list shows the store
            // as the sweep left it.
            dlstore_sweep(list_.store, list_.info);
            scan();
            if (list_.instruction < 1) {
                m_.publish(list_.instruction < 0 ? MF_STATUS_REFUSED : MF_STATUS_NOTHING, &empty_);
                m_.notify();
                state_ = 1;
            } else {
                state_ = 3;
            }
            return 0;
        case 3:
            refresh();
            dlstore_cleanup_work(list_);
            dlstore_load_all_work_info(list_);
            state_ = dlstore_all_complete(list_) ? 7 : 4;
            return 0;
        case 4: download(); return 0;
        case 5: case 6: state_ = 7; return 0;
        case 7: install(); return 0;
        default: return -1;
        }
    }

private:
    void scan() {
        MfetcherStatus st;
        dlstore_status_scan(list_.store, list_.info, st);
        m_.publish_scan(st);
        scanned_ = std::move(st);
    }
    void refresh() {
        scan();
        for (auto& e : list_.entries) {
            auto it = scanned_.versions.find(e.name);
            // A file the scan no longer finds gets an empty version record; keeping the old one
            // could make a vanished file look current.
            e.stored = it == scanned_.versions.end() ? FileVersionInfo{} : it->second;
        }
    }
    void download() {
        if (!job_) {
            // The empty text clears progress left from an earlier round. The folders are made
            // after the notice and before the job takes its first step.
            m_.publish(MF_STATUS_DOWNLOADING, &empty_);
            m_.notify();
            fs_make_dirs(list_.info);
            fs_make_dirs(list_.work);
            job_ = std::make_unique<DownloadJob>();
        }
        if (job_->step(list_, system_seconds() - clock_offset_)) {
            // Progress is published only once the job has left phase 0, because the piece states
            // are still being checked until then.
            if (job_->phase != 0 && !list_.entries.empty()) {
                std::string p = mfetcher_progress_text(list_);
                m_.publish(-1, &p);
            }
            job_.reset();
            state_ = 3;
        } else {
            m_.sleep_ms(job_->wait_ms());
        }
        // Runs only while the job is alive. The first pass reports at once, since last_report_ is
        // 0; later ones need more than the interval to have gone by. During phase 0 the callback
        // is still called, but without new progress text.
        if (job_ && list_.report_interval != 0) {
            int64_t now = system_seconds();
            if (last_report_ == 0 || now - last_report_ > list_.report_interval) {
                if (job_->phase != 0 && !list_.entries.empty()) {
                    std::string p = mfetcher_progress_text(list_);
                    m_.publish(-1, &p);
                }
                m_.notify();
                last_report_ = now;
            }
        }
    }
    void install() {
        refresh();
        dlstore_cleanup_work(list_);
        // Completeness is tested again after the refresh and clean-up, as the disk may have
        // changed since state 3. Any failure goes back to state 3 rather than ending the thread.
        if (!dlstore_all_complete(list_) || dlstore_install(list_) < 0) {
            log_print(1, "mfetcher: install failed, checking again\n");
            state_ = 3;
            return;
        }
        // Scanned again before the notice, so a callback that reads the list already finds the new
        // versions. The null progress keeps the last text.
        refresh();
        m_.publish(MF_STATUS_INSTALLED, nullptr);
        m_.notify();
        state_ = 8;
    }

    Mfetcher& m_;
    uint32_t state_ = 0;
    int64_t clock_offset_ = 0;
    DownloadList list_;
    MfetcherStatus scanned_;
    std::unique_ptr<DownloadJob> job_;
    int64_t last_report_ = 0;
    const std::string empty_;
};

Mfetcher::Mfetcher(const MfetcherConfig& cfg) : cfg_(cfg) {
    // sleep_ms divides by this, so zero must not get through.
    if (cfg_.wait_divisor == 0) cfg_.wait_divisor = 1;
}

// Joined here, while the members that run uses still exist.
Mfetcher::~Mfetcher() { stop_and_join(); }

void Mfetcher::kick() {
    // Holding the mutex keeps the notify from falling between the sleeper's stop test and its
    // wait, provided the stop flag is set before the kick.
    std::lock_guard<std::mutex> g(wake_mutex_);
    wake_.notify_all();
}

void Mfetcher::set_instruction(const MfetcherInstruction& ins) { ins_ = ins; }

int Mfetcher::run(uint32_t) {
    MfetcherWork work(*this);
    while (!stop_requested()) {
        if (work.step() != 0) break;
        // Multiplied by the divisor that sleep_ms divides by again, so this pause is 16 ms at any
        // test speed.
        sleep_ms(16 * int64_t(cfg_.wait_divisor));
    }
    return 0;
}

bool Mfetcher::sleep_ms(int64_t ms) {
    ms /= cfg_.wait_divisor;
    std::unique_lock<std::mutex> lk(wake_mutex_);
    // A stop ends the wait at once instead of after up to a minute.
    return !wake_.wait_for(lk, std::chrono::milliseconds(ms), [this] { return stop_requested(); });
}

void Mfetcher::publish_scan(const MfetcherStatus& scanned) {
    // Replaces only the scan results; the code and progress text stay as publish last left them.
    std::lock_guard<std::mutex> g(status_mutex_);
    status_.names = scanned.names;
    status_.versions = scanned.versions;
}

void Mfetcher::publish(int32_t code, const std::string* progress) {
    std::lock_guard<std::mutex> g(status_mutex_);
    // A negative code keeps the current one and a null progress keeps the current text, so each
    // can be updated alone.
    if (code >= 0) status_.code = code;
    if (progress) status_.progress = *progress;
}

int32_t Mfetcher::status_code() {
    std::lock_guard<std::mutex> g(status_mutex_);
    return status_.code;
}

bool Mfetcher::status_text(std::string& out) {
    std::lock_guard<std::mutex> g(status_mutex_);
    out = "status:" + std::to_string(status_.code) + "\ncurrent:\n";
    if (status_.code != 0) {
        // mfetcher_list_text clears its output first, so it must not be handed out directly, or
        // the status lines would be lost.
        std::string list;
        mfetcher_list_text(status_, list);
        out += list;
    }
    if (!status_.progress.empty()) out += "work:\n" + status_.progress;
    return true;
}

void Mfetcher::list_text(std::string& out) {
    std::lock_guard<std::mutex> g(status_mutex_);
    mfetcher_list_text(status_, out);
}

bool Mfetcher::read_file_part(uint8_t* buf, size_t* count, size_t buf_size, const std::string& name,
                              uint32_t checksum, uint32_t version, uint64_t offset, size_t wanted) {
    *count = 0;
    // The name comes from a client: one plain component, or nothing is served.
    if (name.empty() || name == "." || name == ".." || name.find_first_of("/\\:*?[") != std::string::npos ||
        name.find('\0') != std::string::npos)
        return false;
    // Held until the read is done, so publishing and the status getters wait for the disk
    // meanwhile.
    std::lock_guard<std::mutex> g(status_mutex_);
    std::string store = strip_slashes(cfg_.store);
    std::vector<std::string> hits;
    dir_glob(store + "/info", name + ".info.*", hits);
    // Exactly one info file must match. With two for the same name it is unclear which version the
    // stored data belongs to, so nothing is served.
    if (hits.size() != 1) return false;
    FileVersionInfo v;
    if (!info_name_parse(hits[0].substr(hits[0].find_last_of('/') + 1), v) || v.checksum != checksum ||
        v.version != version)
        return false;
    std::string path = store + "/" + name;
    struct stat st;
    // lstat refuses a symbolic link instead of following it. An offset equal to the file size is
    // accepted and yields true with a count of 0.
    if (lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || uint64_t(st.st_size) < offset) return false;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    bool ok = fseeko(f, off_t(offset), SEEK_SET) == 0;
    if (ok) *count = std::fread(buf, 1, std::min(buf_size, wanted), f);
    std::fclose(f);
    return ok;
}

void mfetcher_list_text(const MfetcherStatus& st, std::string& out) {
    out.clear();
    for (const auto& [name, v] : st.versions) {
        char line[128];
        // The casts make large values negative: a checksum of 0xFFFFFFFF is written as -1.
        buf_printf(line, sizeof line, "%s,%d,%d,%d,%d\n", name.c_str(), int32_t(v.checksum), int32_t(v.version),
                   int32_t(v.attr), int32_t(v.release));
        out += line;
    }
}

bool mfetcher_setup_list(const MfetcherInstruction& ins, const std::string& store, const std::string& info_name,
                         DownloadList& list) {
    list.entries.clear();
    uint32_t chunk = 0;
    // Rounds the part size down to a power of two by taking its highest set bit: 100000 becomes
    // 65536. A size of 0 leaves chunk at 0 and the instruction is refused.
    for (int b = 31; b >= 0; --b)
        if (ins.part_size & (1u << b)) {
            chunk = 1u << b;
            break;
        }
    if (ins.files.size() > MF_MAX_FILES || chunk == 0) {
        list.instruction = -1;
        return false;
    }
    for (const auto& f : ins.files) {
        DownloadEntry e;
        if (dlentry_setup(e, store, info_name, f.url, f.version) != 0) {
            log_print(1, "mfetcher: refusing the file name of %s\n", f.url.c_str());
            // One bad name refuses the whole instruction; the entries already set up are dropped
            // so that no partial list is worked on.
            list.entries.clear();
            list.instruction = -1;
            return false;
        }
        list.entries.push_back(std::move(e));
    }
    list.delete_stray = (ins.flag & 0x2) != 0;
    list.accept_newer = (ins.flag & 0x4) != 0;
    list.store = store;
    list.info = store + "/" + info_name;
    list.work = list.info + "/.tmp";
    list.report_interval = ins.report_interval < 60 ? 60 : ins.report_interval;
    for (int i = 0; i < 4; ++i) list.intervals[i] = ins.interval[i];
    for (int i = 0; i < 48; ++i) list.slots[i] = ins.cloud[i];
    list.chunk_size = chunk;
    list.release_time = ins.release_time;
    list.instruction = ins.id;
    list.agent = ins.agent;
    return true;
}

int64_t mfetcher_base_wait_ms(const DownloadList& list, int64_t server_time) {
    struct tm t;
    if (!time_localtime(server_time, &t)) return -1000;
    // Half-hour slot of the local day: 13:45 is 825 minutes, which gives slot 27. The slot and the
    // interval index it selects are both clamped to their arrays.
    int slot = (t.tm_hour * 60 + t.tm_min) / 30;
    slot = slot < 0 ? 0 : slot > 47 ? 47 : slot;
    int sel = list.slots[slot];
    sel = sel < 0 ? 0 : sel > 3 ? 3 : sel;
    int64_t iv = list.intervals[sel];
    // Negative intervals pass through unclamped; the back-off function turns them into 10 s.
    if (iv >= 0 && iv < 10) iv = 10;
    if (iv > 60) iv = 60;
    return iv * 1000;
}

int64_t mfetcher_backoff_wait_ms(int64_t base_ms, uint32_t level) {
    // A negative interval (or a failed time conversion) waits the shortest step.
    if (base_ms < 0) base_ms = 10000;
    int64_t w = base_ms;
    // Doubles once per level and stops at the cap, which also keeps the product from overflowing.
    // From 10000, level 2 gives 40000, and level 3 reaches 80000 and returns 60000.
    for (uint32_t i = 0; i < level; ++i) {
        w *= 2;
        if (w >= 60000) return 60000;
    }
    return w > 60000 ? 60000 : w;
}

std::string mfetcher_progress_text(const DownloadList& list) {
    std::string out;
    for (const auto& e : list.entries) {
        // Progress counts up to the first missing piece, not the number of pieces held: with 8
        // pieces and index 3 missing it is 37 percent, even if later pieces are there. With none
        // missing, first stays at the piece count and gives 100.
        uint32_t first = e.piece_count;
        for (uint32_t i = 0; i < e.piece_count && i < e.states.size(); ++i)
            if (e.states[i] == DL_PIECE_MISSING) {
                first = i;
                break;
            }
        // A file already current never loaded its info file: it counts as whole.
        uint32_t pct = e.piece_count ? uint32_t(uint64_t(100) * first / e.piece_count) : 100;
        out += e.name + "," + uint_to_text(e.checksum) + "," + uint_to_text(e.version) + "," + uint_to_text(pct) +
               "p\n";
    }
    return out;
}
