#include "venue/lfs_jobs.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>

#include "base/bytes.h"
#include "base/crc32.h"
#include "base/localtime.h"
#include "base/log.h"
#include "base/util.h"
#include "netservice/ntau.h"
#include "netservice/nuct.h"
#include "netservice/nupl.h"
#include "venue/mfetcher.h"
#include "venue/venue_imports.h"

namespace fs = std::filesystem;

namespace {

constexpr int64_t kDisarmed = 0x7FFFFFFF;
constexpr int32_t kRecvPending = -128;
constexpr int32_t kStatusTimedOut = -125;

// UTC seconds of a broken-down UTC+9 time; -1 when it does not convert.
int64_t tm_as_venue_time(struct tm t) {
    return tm_to_time_local(t);
}

// ---- versioned text jobs ---------------------------------------------------------

class NetTaskText : public NetTaskInterface {
public:
    NetTaskText(int kind, int stamp, int bit) : kind_(kind), stamp_(stamp), bit_(bit) {}
    int kind() const override { return kind_; }
    int start() override {
        if (current()) return -2;
        int r = kind_ == 3 ? venue_imports().send_ngword() : kind_ == 4 ? venue_imports().send_places() : venue_imports().send_nickname();
        return r == 0 ? 1 : -1;
    }
    int poll(LfsJobHost& host, int32_t*) override {
        std::string text;
        int64_t version = 0;
        int r;
        if (kind_ == 3) {
            r = venue_imports().recv_ngword(&text);
            const int64_t* st = venue_imports().update_stamps();
            version = st ? st[stamp_] : 0;
        } else if (kind_ == 4) {
            NuplPlaces p{};
            r = venue_imports().recv_places(&p);
            text = std::move(p.place_list);
            version = p.update_time;
        } else {
            NuplNicknames n{};
            r = venue_imports().recv_nickname(&n);
            text = std::move(n.parts);
            version = n.update_time;
        }
        if (r == kRecvPending) return 0;
        int status = venue_imports().get_status();
        if (status == kStatusTimedOut) return -1;
        if (status != 0) return -2;
        if (r != 0) return -1;
        // The body never exceeds 1 MiB: version (8 bytes), text, NUL.
        if (text.size() > 1048567) text.resize(1048567);
        std::string body(8, '\0');
        bytes::put_u32le(reinterpret_cast<uint8_t*>(body.data()), uint32_t(uint64_t(version)));
        bytes::put_u32le(reinterpret_cast<uint8_t*>(body.data()) + 4, uint32_t(uint64_t(version) >> 32));
        body += text;
        body.push_back('\0');
        lfs_write_file_framed(body.size(), body.data(), path, -1, true);
        host.events.set(bit_);
        return 1;
    }

private:
    bool current() const {
        const int64_t* st = venue_imports().update_stamps();
        if (!st) return false;
        struct stat s;
        if (stat(path.c_str(), &s) != 0 || !S_ISREG(s.st_mode) || s.st_size <= 16) return false;
        std::string body;
        if (!lfs_read_file(path, &body, 0, 0, true) || body.size() < 8) return false;
        const auto* p = reinterpret_cast<const uint8_t*>(body.data());
        int64_t v = int64_t(uint64_t(bytes::get_u32le(p)) | uint64_t(bytes::get_u32le(p + 4)) << 32);
        return v >= st[stamp_];
    }
    int kind_, stamp_, bit_;
};

class NetTaskRanking : public NetTaskInterface {
public:
    int kind() const override { return 2; }
    int start() override { return venue_imports().send_rank(&mask) == 0 ? 1 : -1; }
    int poll(LfsJobHost& host, int32_t*) override {
        auto out = std::make_unique<NuplRankBlock>();
        std::memset(out.get(), 0, sizeof *out);
        int r = venue_imports().recv_rank(out.get());
        if (r == kRecvPending) return 0;
        int status = venue_imports().get_status();
        if (status == kStatusTimedOut) return -1;
        if (status != 0 || r != 0) return -2;
        if (out->flags == 0) return 1;
        int kind = out->block[12], period = out->block[13];
        std::string name = lfs_ranking_file_name(kind, period, out->month);
        lfs_write_file_framed(kLfsRankingBlock, out->block, path + name, -1, true);
        // Only the kinds and periods there are name an event; others must not touch
        // the unrelated bits above them.
        int bit = kind * 3 + period + 1;
        if (name != "ranking_error" && bit >= 1 && bit <= 15) host.events.set(bit);
        mask |= out->flags;
        return 2;
    }
    bool load_extra(const uint8_t* d, size_t n) override {
        if (n < 4) return false;
        mask = bytes::get_u32le(d);
        return true;
    }
    void save_extra(std::string& out) const override {
        uint8_t b[4];
        bytes::put_u32le(b, mask);
        out.append(reinterpret_cast<const char*>(b), 4);
    }
    uint32_t mask = 0;
};

class NetTaskDelivInst : public NetTaskInterface {
public:
    int kind() const override { return 7; }
    int start() override { return venue_imports().send_delivinst() == 0 ? 1 : -1; }
    int poll(LfsJobHost& host, int32_t*) override {
        DelivInstResult a{};
        int r = venue_imports().recv_delivinst(&a);
        if (r == kRecvPending) return 0;
        if (r != 0) return -1;
        MfetcherInstruction ins;
        ins.agent = "ACDEFGHIJ";
        ins.server_time = venue_imports().now();
        ins.id = int32_t(a.id);
        if (ins.id > 0) {
            ins.release_time = a.release_time;
            for (int i = 0; i < 4; ++i) ins.interval[i] = int32_t(a.interval[i]);
            for (int i = 0; i < 48; ++i) ins.cloud[i] = int8_t(a.cloud[i]);
            ins.report_interval = int32_t(a.report_interval);
            ins.part_size = a.part_size;
            ins.flag = a.flag;
            std::vector<std::string> lines;
            string_split(a.partition, lines, "\n");
            for (const auto& l : lines) {
                size_t comma = l.find(',');
                if (comma == std::string::npos) continue;
                // More files than the manager takes refuse the instruction there.
                if (ins.files.size() > MF_MAX_FILES) break;
                ins.files.push_back({l.substr(0, comma), uint32_t(std::atoi(l.c_str() + comma + 1))});
            }
        }
        lfs_job_deliver(host, ins);
        return 1;
    }
};
}  // namespace


void LfsServerEvents::set(int bit) {
    std::lock_guard<std::mutex> lock(mutex);
    bits |= 1u << (bit & 31);
}

void lfs_job_deliver(LfsJobHost& host, const MfetcherInstruction& ins) {
    if (!host.mfetcher) return;
    host.mfetcher->stop();
    host.mfetcher->join();
    host.mfetcher->set_instruction(ins);
    host.mfetcher->start_thread();
}

std::string lfs_ranking_file_name(int kind, int period, int month) {
    char b[64];
    std::snprintf(b, sizeof b, "ranking%08x_", kLfsRankingMagic);
    std::string s = b;
    static const char* const kPeriods[] = {"this", "last", "total"};
    if (kind == 0 || kind == 1) {
        if (period < 0 || period > 2) return "ranking_error";
        return s + (kind == 0 ? "score_nation_" : "score_place_") + kPeriods[period];
    }
    if (kind == 2 || kind == 4) return s + "event_normal_" + std::to_string(month);
    return "ranking_error";
}

std::unique_ptr<NetTaskInterface> net_task_create(int kind, const std::string& path) {
    std::unique_ptr<NetTaskInterface> t;
    switch (kind) {
    case 2: t = std::make_unique<NetTaskRanking>(); break;
    case 3: t = std::make_unique<NetTaskText>(3, 2, 0); break;
    case 4: t = std::make_unique<NetTaskText>(4, 7, 18); break;
    case 5: t = std::make_unique<NetTaskImage>(); break;
    case 6: t = std::make_unique<NetTaskText>(6, 8, 20); break;
    case 7: t = std::make_unique<NetTaskDelivInst>(); break;
    default: return nullptr;
    }
    t->path = path;
    return t;
}

// ---- scheduler -------------------------------------------------------------------

bool NetTaskScheduler::in_db_window(int hour, const uint8_t db[4]) {
    int s = int8_t(db[2]), e = int8_t(db[0]);
    if (s < 0) return false;
    // A stop and a start within one hour, the start the later (a pause of minutes), is a
    // day-long window: compared by hours alone it read as no hour at all.
    const bool short_pause = e == s && db[3] > db[1];
    if (e >= s && !short_pause) return hour >= s && hour < e;
    if (hour < e) hour += 24;
    return hour >= s && hour < e + 24;
}

bool NetTaskScheduler::step(bool force) {
    const VenueImports& c = venue_imports();
    if (!c.is_online()) return false;
    if (list_time == 0 && !load()) return false;
    int64_t now = c.now();
    // An operator's request for a new list takes effect at once instead of waiting
    // for the next hourly check (the request is handed over only once).
    if (force) {
        countdown = 3600;
        rebuild(now);
    } else if (--countdown <= 0) {
        countdown = 3600;
        if (stale(now)) rebuild(now);
    }
    if (!session_ready_) {
        session_ready_ = true;
        const char* id = c.place_id();
        if (!id) id = "FFFF";
        place_word = 0;
        for (int i = 0; i < 4; ++i) place_word = place_word << 8 | uint8_t(id[0] ? *id++ : 0);
        char marker[32];
        std::snprintf(marker, sizeof marker, "PLACEID_%08x", place_word);
        if (!lfs_path_exists(host_.root + "/" + marker)) reset_data_folder();
    }
    bool was_in = in_window_;
    in_window_ = false;
    const uint16_t* w = c.download_window();
    if (w) {
        struct tm t;
        uint8_t db[4];
        c.db_window(db);
        if (time_localtime(now, &t)) in_window_ = in_db_window(t.tm_hour, db);
        if (in_window_) {
            int32_t iv = int16_t(w[1]), first = int32_t(int16_t(w[0])) + 30;
            if (due == kDisarmed) {
                interval = iv < 60 ? 60 : iv;
                due = now + first;
            } else if (now > due) {
                due = now + (interval_override > 0 ? interval_override : interval);
                due_flag = true;
            }
        }
    }
    if (was_in && !in_window_) {
        due = kDisarmed;
        interval = interval_override = 0;
        due_flag = false;
        state = 0;
    }
    return exchange();
}

void NetTaskScheduler::remove_front() {
    jobs.erase(jobs.begin());
    save();
    if (!jobs.empty() && jobs.front()->flag && due > venue_imports().now()) due += 60;
}

bool NetTaskScheduler::exchange() {
    if (state == 0) {
        if (!due_flag) return false;
        due_flag = false;
        if (jobs.empty()) return false;
        int r = jobs.front()->start();
        if (r > 0) {
            state = 2;
            return true;
        }
        if (r == -2) remove_front();
        return false;
    }
    if (state == 2) {
        int32_t v = 0;
        int r = jobs.front()->poll(host_, &v);
        state = 0;
        if (r == 0) {
            state = 2;
            return true;
        }
        if (r == 1 || r == -2) {
            remove_front();
            interval_override = 0;
        } else if (r == 2) {
            if (v != 0) interval_override = v;
            save();
        }
        return false;
    }
    state = 0;
    return false;
}

bool NetTaskScheduler::stale(int64_t now) const {
    if (now < list_time - 86400) return true;
    struct tm t;
    if (!time_localtime(list_time, &t)) return true;
    int64_t day = list_time + (t.tm_hour >= 8 ? 86400 : 0);
    time_localtime(day, &t);
    t.tm_hour = 8, t.tm_min = 0, t.tm_sec = 0;
    int64_t eight = tm_as_venue_time(t);
    return now > eight;
}

void NetTaskScheduler::rebuild(int64_t now) {
    std::vector<LfsFileEntry> files, events;
    lfs_list_files(&files, host_.root);
    char b[64];
    std::snprintf(b, sizeof b, "/ranking%08x_event_", kLfsRankingMagic);
    std::string prefix = host_.root + b;
    for (auto& f : files)
        if (f.path.compare(0, prefix.size(), prefix) == 0 && f.path.find('/', prefix.size()) == std::string::npos)
            events.push_back(f);
    lfs_prune_oldest(events);
    jobs.clear();
    std::string r = host_.root + "/";
    jobs.push_back(net_task_create(7, r));
    jobs.push_back(net_task_create(4, r + "places"));
    jobs.push_back(net_task_create(3, r + "ngword"));
    auto rank = net_task_create(2, r);
    static_cast<NetTaskRanking*>(rank.get())->mask = 0x24;
    jobs.push_back(std::move(rank));
    jobs.push_back(net_task_create(6, r + "nickname"));
    jobs.push_back(net_task_create(5, r + "image/"));
    list_time = now;
    save();
}

bool NetTaskScheduler::load() {
    if (list_time != 0) return true;
    list_time = 1;
    if (list_path_.empty()) return false;
    jobs.clear();
    std::string body;
    if (!lfs_read_file(list_path_, &body, 0, 0, true) || body.size() < 16) return false;
    const auto* p = reinterpret_cast<const uint8_t*>(body.data());
    int64_t stored = int64_t(uint64_t(bytes::get_u32le(p)) | uint64_t(bytes::get_u32le(p + 4)) << 32);
    uint32_t count = bytes::get_u32le(p + 8);
    if (calc_crc32(int64_t(body.size() - 16), p + 16) != bytes::get_u32le(p + 12)) return false;
    size_t pos = 16;
    for (uint32_t i = 0; i < count; ++i) {
        if (body.size() - pos < 8) return false;
        uint32_t kind = bytes::get_u32le(p + pos), len = bytes::get_u32le(p + pos + 4);
        pos += 8;
        if (len > body.size() - pos) return false;
        const uint8_t* rec = p + pos;
        pos += len;
        auto job = net_task_create(int(kind), "");
        if (!job) continue;
        const void* nul = std::memchr(rec, 0, len);
        if (!nul) return false;
        size_t plen = size_t(static_cast<const uint8_t*>(nul) - rec);
        if (len < plen + 2) return false;
        job->path.assign(reinterpret_cast<const char*>(rec), plen);
        // A job writes only below this server's root, whatever the list file says.
        if (job->path.compare(0, host_.root.size() + 1, host_.root + "/") != 0 ||
            job->path.find("..") != std::string::npos) {
            log_print(1, "[LFS SERVER] job path outside the data folder dropped\n");
            continue;
        }
        job->flag = rec[plen + 1];
        if (!job->load_extra(rec + plen + 2, len - plen - 2)) return false;
        jobs.push_back(std::move(job));
    }
    list_time = stored;
    bool has_inst = false;
    for (auto& j : jobs) has_inst = has_inst || j->kind() == 7;
    if (!has_inst) jobs.insert(jobs.begin(), net_task_create(7, host_.root + "/"));
    return true;
}

void NetTaskScheduler::save() {
    if (list_time == 0 || list_path_.empty()) return;
    std::string recs;
    for (auto& j : jobs) {
        std::string extra;
        j->save_extra(extra);
        uint8_t h[8];
        bytes::put_u32le(h, uint32_t(j->kind()));
        bytes::put_u32le(h + 4, uint32_t(j->path.size() + 2 + extra.size()));
        recs.append(reinterpret_cast<const char*>(h), 8);
        recs += j->path;
        recs.push_back('\0');
        recs.push_back(char(j->flag));
        recs += extra;
    }
    std::string body(16, '\0');
    auto* p = reinterpret_cast<uint8_t*>(body.data());
    bytes::put_u32le(p, uint32_t(uint64_t(list_time)));
    bytes::put_u32le(p + 4, uint32_t(uint64_t(list_time) >> 32));
    bytes::put_u32le(p + 8, uint32_t(jobs.size()));
    bytes::put_u32le(p + 12, calc_crc32(int64_t(recs.size()), recs.data()));
    body += recs;
    if (lfs_write_file_framed(body.size(), body.data(), list_path_, -1, true) < 0)
        log_print(13, "[LFS SERVER] Download-list Write Error\n");
}

void NetTaskScheduler::reset_data_folder() {
    const std::string& root = host_.root;
    lfs_remove_tree(root);
    fs_make_dirs(root + "/image");
    fs_make_dirs(root + "/mfetcher");
    LfsBase b{root};
    b.touch_version_marker();
    if (place_word != 0) {
        char marker[32];
        std::snprintf(marker, sizeof marker, "PLACEID_%08x", place_word);
        lfs_touch(root + "/" + marker);
    }
}

// ---- image store -----------------------------------------------------------------

bool NetTaskImage::load_extra(const uint8_t*, size_t n) {
    if (n < 4) return false;
    step = 0;
    return true;
}

void NetTaskImage::save_extra(std::string& out) const {
    uint8_t b[4];
    bytes::put_u32le(b, step);
    out.append(reinterpret_cast<const char*>(b), 4);
}

int NetTaskImage::start() {
    if (step == 0) return venue_imports().send_imginfo() == 0 ? 1 : -1;
    if (step != 1) return -1;
    uint32_t id = 0, recv = 0;
    if (!lfs_info_find_pending(pending, &id, &recv, current)) {
        part_id = part_number = 0;
        return 1;
    }
    if (venue_imports().send_image({id, recv}) != 0) return -1;
    part_id = id, part_number = recv;
    return 1;
}

bool NetTaskImage::swap(int64_t now) {
    struct tm t {};
    t.tm_sec = int(pending.header[1]), t.tm_min = int(pending.header[2]), t.tm_hour = int(pending.header[3]);
    t.tm_mday = int(pending.header[4]), t.tm_mon = int(pending.header[5]), t.tm_year = int(pending.header[6]);
    if (now < tm_as_venue_time(t)) return false;
    std::string img = path + "img", tmp = path + "imgtmp";
    for (const auto& e : pending.entries) {
        const LfsInfoEntry* old = lfs_info_find(current, e.id);
        std::string from, to;
        if (old && lfs_confine_path(img, old->name, &from) && lfs_confine_path(tmp, e.name, &to)) lfs_rename(from, to);
    }
    lfs_remove_tree(img);
    lfs_rename(tmp, img);
    current = pending;
    return true;
}

int NetTaskImage::poll(LfsJobHost& host, int32_t* interval) {
    const VenueImports& c = venue_imports();
    std::string img = path + "img", tmp = path + "imgtmp";
    if (step == 0) {
        NuplImageInfo a{};
        int r = c.recv_imginfo(&a);
        if (r == kRecvPending) return 0;
        int status = c.get_status();
        if (status == kStatusTimedOut) return -1;
        if (status != 0) return -2;
        if (r != 0) return -1;
        int64_t now = c.now();
        if (now < tm_to_time_local(a.open_time) || now >= tm_to_time_local(a.close_time)) return 1;
        if (lfs_info_read(img, &current) && current.header[0] == a.list_id) return 1;
        if (!lfs_info_read(img, &current)) current = LfsInfo{};
        if (!lfs_info_read(tmp, &pending) || pending.header[0] != a.list_id) {
            pending = LfsInfo{};
            pending.header[0] = a.list_id;
            const struct tm& rt = a.release_time;
            pending.header[1] = uint32_t(rt.tm_sec), pending.header[2] = uint32_t(rt.tm_min);
            pending.header[3] = uint32_t(rt.tm_hour), pending.header[4] = uint32_t(rt.tm_mday);
            pending.header[5] = uint32_t(rt.tm_mon), pending.header[6] = uint32_t(rt.tm_year);
            pending.header[7] = a.interval;
            for (const auto& e : a.entries) {
                std::string where;
                // A name that would leave the folder is never fetched.
                if (e.name.empty() || e.name.size() >= kLfsMaxInfoName || !lfs_confine_path(tmp, e.name, &where) ||
                    e.name.find('/') != std::string::npos) {
                    log_print(1, "[LFS SERVER] image name refused\n");
                    continue;
                }
                LfsInfoEntry n;
                n.id = e.a, n.name = e.name, n.word_a = e.b, n.parts_total = e.c, n.word_b = e.d, n.crc = e.e;
                pending.entries.push_back(std::move(n));
            }
            lfs_remove_tree(tmp);
            lfs_info_write(tmp, pending);
            *interval = int32_t(a.interval);
            step = 1;
            return 2;
        }
        for (const auto& e : pending.entries)
            if (e.parts_received < e.parts_total) {
                *interval = int32_t(a.interval);
                step = 1;
                return 2;
            }
        if (swap(now)) host.events.set(19);
        return 1;
    }
    if (part_id == 0) {
        if (swap(c.now())) host.events.set(19);
        return 1;
    }
    std::vector<uint8_t> buf(kLfsPartBytes);
    NuplImageData d{int32_t(buf.size()), buf.data()};
    int r = c.recv_image(&d);
    if (r == kRecvPending) return 0;
    int status = c.get_status();
    if (r != 0 || status == kStatusTimedOut) return -1;
    if (status != 0) return -2;
    for (auto& e : pending.entries) {
        if (e.id != part_id) continue;
        std::string file;
        size_t n = d.size < 0 ? 0 : std::min<size_t>(size_t(d.size), buf.size());
        if (!lfs_confine_path(tmp, e.name, &file)) break;
        int64_t at = int64_t(e.parts_received) * kLfsPartBytes;
        if (at == 0) {
            if (lfs_write_file_at(file, buf.data(), n, -1) < 0) break;
        } else if (lfs_write_file_at(file, buf.data(), n, at) < 0) {
            break;
        }
        ++e.parts_received;
        if (e.parts_received == e.parts_total) {
            uint32_t crc = 0;
            uint64_t len = 0;
            if (!lfs_file_crc32(file, &crc, &len) || crc != e.crc) {
                e.parts_received = 0;
                fs_delete_file(file);
            }
        }
        lfs_info_write(tmp, pending);
        break;
    }
    return 2;
}
