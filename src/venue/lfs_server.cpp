#include "venue/lfs_server.h"

#include <fnmatch.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "base/bytes.h"
#include "base/crc32.h"
#include "base/log.h"
#include "base/log_levels.h"
#include "base/util.h"
#include "platform/clock.h"
#include "platform/paths.h"
#include "platform/sync.h"
#include "netservice/fcollect.h"
#include "venue/lfs_jobs.h"
#include "venue/venue_imports.h"
#include "venue/lfs_opcmd.h"
#include "venue/mfetcher.h"

namespace fs = std::filesystem;

namespace {
constexpr size_t kTableSlots = 128;
constexpr size_t kTableSlotsPerClient = 16;
constexpr uint32_t kDefaultPartMax = 1048576;
// A client names the part size; the server never builds a larger answer than this.
constexpr uint32_t kPartMaxCap = 4 * 1048576;
// What the clients may store with "put": per cabinet (address) in one run, and in all,
// counting what earlier runs left.
constexpr int kPutFilesPerClient = 32;
constexpr size_t kPutFilesTotal = 256;
constexpr uint64_t kPutBytesPerClient = 8u << 20;
constexpr uint64_t kPutBytesTotal = 64u << 20;

void sleep_ms(uint32_t ms) { plat_sleep_us(uint64_t(ms) * 1000); }

// The collected-files upload asks for the server's data folder through a plain
// function: the server started last answers.
std::mutex g_collect_mutex;
LfsServer2* g_collect_server = nullptr;
int collect_data_folder(std::string* out) {
    std::lock_guard<std::mutex> lock(g_collect_mutex);
    out->clear();
    if (g_collect_server && !g_collect_server->root.empty()) *out = g_collect_server->root + "/";
    return 0;
}
}  // namespace

struct LfsServerHandlers {
    using Fn = int (*)(LfsServer2::Args&);

    static int framed_file(LfsServer2::Args& a, const char* name) {
        std::string body;
        if (!lfs_read_file(lfs_join_root(*a.server, name), &body, 0, 0, true)) return -1;
        return a.server->reply(a, 0, body.data(), body.size()) ? 1 : -1;
    }
    static int get_ngword(LfsServer2::Args& a) { return framed_file(a, "ngword"); }
    static int get_place(LfsServer2::Args& a) { return framed_file(a, "places"); }
    static int get_nickname(LfsServer2::Args& a) { return framed_file(a, "nickname"); }
    static int get_imginfo(LfsServer2::Args& a) { return framed_file(a, "image/img/.info"); }

    static int shared_conf(LfsServer2::Args& a) {
        return a.server->reply(a, 0, a.server->cfg_.closing_schedule, 20) ? 1 : -1;
    }
    static int req_time(LfsServer2::Args& a) {
        if (a.request->payload_size < 4) return -1;
        uint8_t out[8];
        std::memcpy(out, a.request->payload, 4);
        bytes::put_u32le(out + 4, time_get_usec());
        return a.server->reply(a, 0, out, 8) ? 1 : -1;
    }
    static int get_image(LfsServer2::Args& a) {
        if (a.request->payload_size < 8) return -1;
        uint32_t id = bytes::get_u32le(a.request->payload);
        uint32_t part = bytes::get_u32le(a.request->payload + 4);
        LfsInfo info;
        std::string folder = lfs_join_root(*a.server, "image/img");
        if (!lfs_info_read(folder, &info)) return -1;
        const LfsInfoEntry* e = lfs_info_find(info, id);
        if (!e) return -1;
        std::string path;
        if (!LfsServer2::confine(folder, e->name, &path)) return -1;
        std::string data;
        int64_t offset = int64_t(part) * kLfsPartBytes;
        if (offset == 0) {
            if (!lfs_read_file(path, &data, kLfsPartBytes, 0, false)) return -1;
        } else if (!lfs_read_file(path, &data, kLfsPartBytes, offset, false)) {
            return -1;
        }
        return a.server->reply(a, 0, data.data(), data.size()) ? 1 : -1;
    }
    static int get_ranking(LfsServer2::Args& a) {
        long kind = -1, zone = 0;
        bool have_kind = false;
        for (size_t i = 1; i < a.words.size(); ++i) {
            // A flag without its value word is a bad request.
            if ((a.words[i] == "-kind" || a.words[i] == "-zone") && i + 1 >= a.words.size()) return -1;
            if (a.words[i] == "-kind") kind = std::strtol(a.words[++i].c_str(), nullptr, 0), have_kind = true;
            else if (a.words[i] == "-zone") zone = std::strtol(a.words[++i].c_str(), nullptr, 0);
        }
        if (have_kind && (kind < 0 || kind > 4)) return -1;
        std::string block(kLfsRankingBlock, '\0');
        auto* p = reinterpret_cast<uint8_t*>(block.data());
        if (!have_kind) {
            bytes::put_u32le(p, kLfsRankingMagic);
            p[12] = 0xFF;
            return a.server->reply(a, 0, p, block.size()) ? 1 : -1;
        }
        std::string name = lfs_ranking_file_name(int(kind), int(zone), int(zone)), stored;
        if (lfs_read_file(lfs_join_root(*a.server, name), &stored, 0, 0, true) && stored.size() == kLfsRankingBlock)
            block = stored;
        p = reinterpret_cast<uint8_t*>(block.data());
        if (bytes::get_u32le(p) != kLfsRankingMagic) {
            std::fill(block.begin(), block.end(), '\0');
            bytes::put_u32le(p, kLfsRankingMagic);
            p[12] = uint8_t(kind);
            p[13] = uint8_t(zone);
        }
        return a.server->reply(a, 0, p, block.size()) ? 1 : -1;
    }
    static int get_mf_list(LfsServer2::Args& a) {
        Mfetcher* m = a.server->mf_.get();
        if (!m || m->status_code() == 0) return -1;
        std::string t;
        m->list_text(t);
        return a.server->reply(a, 0, t.data(), t.size()) ? 1 : -1;
    }
    static int get_mf_file(LfsServer2::Args& a) {
        Mfetcher* m = a.server->mf_.get();
        if (a.request->payload_size < 16 || !m) return -1;
        const uint8_t* p = a.request->payload;
        uint32_t sum = bytes::get_u32le(p), version = bytes::get_u32le(p + 4);
        uint32_t offset = bytes::get_u32le(p + 8), count = bytes::get_u32le(p + 12);
        std::string name(reinterpret_cast<const char*>(p + 16), a.request->payload_size - 16);
        name = name.substr(0, name.find('\0'));
        if (name.empty()) return -1;
        // The answer is bounded like the shared-file parts.
        std::vector<uint8_t> buf(std::min<uint32_t>(count, kPartMaxCap));
        size_t got = 0;
        if (!m->read_file_part(buf.data(), &got, buf.size(), name, sum, version, offset, count)) return -1;
        int r = a.server->reply(a, 0, buf.data(), got) ? 1 : -1;
        std::lock_guard<std::mutex> lock(a.server->sync_mutex_);
        a.server->sync_states_[a.client_id] = 1;
        return r;
    }
    static int get_mf_finish(LfsServer2::Args& a) {
        std::lock_guard<std::mutex> lock(a.server->sync_mutex_);
        a.server->sync_states_[a.client_id] = 2;
        return 0;
    }
    static int done(LfsServer2::Args&) { return 0; }
    static int get_localuid(LfsServer2::Args& a) {
        a.request->kind = a.server->local_uid_;
        return a.server->reply(a, 0, nullptr, 0) ? 1 : -1;
    }
    static int get_clients(LfsServer2::Args& a) {
        std::string t = a.server->clients_text_;
        return a.server->reply(a, 0, t.c_str(), t.size() + 1) ? 1 : -1;
    }
    static bool shared_path(LfsServer2::Args& a, std::string* path) {
        return a.words.size() >= 2 && LfsServer2::confine(a.server->cfg_.share_base, a.words[1], path);
    }
    static int get_fileinfo(LfsServer2::Args& a) {
        if (!a.server->file_sharing_) return -1;
        std::string path;
        if (a.words.size() < 2) return -1;
        if (!shared_path(a, &path)) return -1;
        struct stat st;
        if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
            a.request->kind = 1;
            return 0;
        }
        uint32_t crc = 0xFFFFFFFFu;
        bool want_crc = false;
        for (size_t i = 2; i < a.words.size(); ++i)
            if (a.words[i] == "CRC") want_crc = true;
        if (want_crc) {
            uint64_t len = 0;
            if (!lfs_file_crc32(path, &crc, &len) || len != uint64_t(st.st_size)) {
                a.request->kind = 3;
                return 0;
            }
        }
        a.request->kind = 0;
        uint8_t out[24];
        bytes::put_u64le(out, uint64_t(st.st_size));
        bytes::put_u32le(out + 8, crc);
        bytes::put_u64le(out + 12, uint64_t(st.st_mtime));
        bytes::put_u32le(out + 20, 0);
        return a.server->reply(a, 0, out, 24) ? 1 : -1;
    }
    static int get_filepart(LfsServer2::Args& a) {
        if (!a.server->file_sharing_ || a.words.size() < 2 || a.request->payload_size != 8) return -1;
        std::string path;
        if (!shared_path(a, &path)) return -1;
        uint64_t offset = bytes::get_u64le(a.request->payload);
        uint32_t max = kDefaultPartMax;
        // Words: command, remote path, the client's local path, its delay, then the count.
        if (a.words.size() >= 5) max = uint32_t(std::strtoul(a.words[4].c_str(), nullptr, 10));
        if (max > kPartMaxCap) max = kPartMaxCap;
        std::string buf(size_t(max) + 16, '\0');
        auto* p = reinterpret_cast<uint8_t*>(buf.data());
        long got = max ? mapped_read_at(path, offset, p + 16, max) : 0;
        if (got < 0) {
            a.request->kind = 1;
            return 0;
        }
        a.request->kind = uint32_t(got) < max ? 2 : 0;
        bytes::put_u32le(p, uint32_t(offset));
        bytes::put_u32le(p + 4, uint32_t(offset >> 32));
        bytes::put_u32le(p + 8, uint32_t(got));
        bytes::put_u32le(p + 12, calc_crc32(got, p + 16));
        return a.server->reply(a, 0, p, size_t(got) + 16) ? 1 : -1;
    }
    static int ls(LfsServer2::Args& a) {
        if (a.words.size() < 2) return -1;
        std::string out;
        for (size_t i = 1; i < a.words.size(); ++i) {
            const std::string& pat = a.words[i];
            size_t slash = pat.find_last_of('/');
            std::string dir_rel = slash == std::string::npos ? "." : pat.substr(0, slash);
            std::string name_pat = slash == std::string::npos ? pat : pat.substr(slash + 1);
            std::string dir;
            if (!LfsServer2::confine(a.server->cfg_.share_base, dir_rel, &dir)) continue;
            std::error_code ec;
            fs::directory_iterator it(dir, ec), end;
            for (; !ec && it != end; it.increment(ec)) {
                std::string name = it->path().filename().string();
                if (fnmatch(name_pat.c_str(), name.c_str(), 0) == 0) out += name + "\n";
            }
        }
        return a.server->reply(a, 0, out.c_str(), out.size() + 1) ? 1 : -1;
    }
    static int stat_file(LfsServer2::Args& a) {
        std::string path;
        if (!shared_path(a, &path)) return -1;
        struct stat st;
        if (::lstat(path.c_str(), &st) != 0) return -1;
        uint8_t o[48] = {};
        bytes::put_u32le(o, uint32_t(st.st_dev));
        bytes::put_u16le(o + 4, uint16_t(st.st_ino));
        bytes::put_u16le(o + 6, uint16_t(st.st_mode));
        bytes::put_u16le(o + 8, uint16_t(st.st_nlink));
        bytes::put_u16le(o + 10, uint16_t(st.st_uid));
        bytes::put_u16le(o + 12, uint16_t(st.st_gid));
        bytes::put_u32le(o + 16, uint32_t(st.st_rdev));
        bytes::put_u32le(o + 20, uint32_t(st.st_size));
        bytes::put_u64le(o + 24, uint64_t(st.st_atime));
        bytes::put_u64le(o + 32, uint64_t(st.st_mtime));
        bytes::put_u64le(o + 40, uint64_t(st.st_ctime));
        return a.server->reply(a, 0, o, 48) ? 1 : -1;
    }
    // A client stores a file of its own below the server's root: never one of the venue's
    // shared files, never one another client (or anyone else) made, and within bounds
    // per cabinet and over all of them, files kept from earlier runs included. Only the
    // connection that was given its cabinet index stores, and a file belongs to that index
    // at that address, so another connection naming the index touches nothing.
    static int put(LfsServer2::Args& a) {
        std::string path;
        if (a.words.size() < 2 || !LfsServer2::confine(a.server->root, a.words[1], &path)) return -1;
        const int32_t index = a.client_id & 0xFF;
        const uint32_t addr = a.peer ? bytes::get_u32be(a.peer->addr) : 0;
        const uint64_t owner = (uint64_t(addr) << 8) | uint32_t(index);
        const std::string rel = path.substr(std::min(path.size(), a.server->root.size() + 1));
        auto refuse = [&](const char* why) {
            log_print(1, "lfs server: put of \"%s\" from client %d refused: %s\n", rel.c_str(), int(index), why);
            return -1;
        };
        if (!a.peer || !a.peer->owns_index) return refuse("its cabinet index is another connection's");
        if (LfsServer2::reserved_name(rel)) return refuse("a shared file of the venue");
        auto& files = a.server->put_files_;
        const auto mine = files.find(rel);
        if (mine != files.end() && mine->second.owner != owner) return refuse("stored by another client");
        std::error_code ec;
        if (mine == files.end() && fs::symlink_status(path, ec).type() != fs::file_type::not_found)
            return refuse("not stored by this client");
        uint64_t own_bytes = 0, all_bytes = a.server->kept_bytes_;
        int own_files = 0;
        for (const auto& [name, f] : files) {
            if (name == rel) continue;
            all_bytes += f.size;
            if ((f.owner >> 8) == addr) own_bytes += f.size, ++own_files;
        }
        const uint64_t size = a.request->payload_size;
        const size_t all_files = a.server->kept_files_ + files.size() + (mine == files.end() ? 1 : 0);
        if (own_files + 1 > kPutFilesPerClient || all_files > kPutFilesTotal) return refuse("too many files");
        if (own_bytes + size > kPutBytesPerClient || all_bytes + size > kPutBytesTotal) return refuse("too many bytes");
        fs::create_directories(fs::path(path).parent_path(), ec);
        if (!LfsServer2::confine(a.server->root, a.words[1], &path)) return -1;
        if (lfs_write_file(path, a.request->payload, a.request->payload_size) < 0) return -1;
        files[rel] = LfsServer2::PutFile{owner, size};
        return 0;
    }
    static int get(LfsServer2::Args& a) {
        std::string path, data;
        if (a.words.size() < 2 || !LfsServer2::confine(a.server->root, a.words[1], &path)) return -1;
        if (!lfs_read_file(path, &data, 0, 0, false)) return -1;
        return a.server->reply(a, 0, data.data(), data.size()) ? 1 : -1;
    }

    struct Entry {
        const char* word;
        Fn fn;
    };
    static const Entry* table() {
        static const Entry t[] = {
            {"get_ranking", get_ranking}, {"shared_conf", shared_conf},   {"req_time", req_time},
            {"get_ngword", get_ngword},   {"get_place", get_place},       {"get_imginfo", get_imginfo},
            {"get_image", get_image},     {"get_mf_list", get_mf_list},   {"get_mf_file", get_mf_file},
            {"get_mf_finish", get_mf_finish}, {"get_fileinfo", get_fileinfo}, {"get_filepart", get_filepart},
            {"get_filefin", done},        {"get_nickname", get_nickname}, {"get_localuid", get_localuid},
            {"get_clients", get_clients}, {"ls", ls},                     {"stat", stat_file},
            {"put", put},                 {"get", get},                   {nullptr, nullptr},
        };
        return t;
    }
};

bool LfsServer2::confine(const std::string& base, const std::string& rel, std::string* out) {
    return lfs_confine_path(base, rel, out);
}

bool LfsServer2::reserved_name(const std::string& rel) {
    const std::string first = rel.substr(0, rel.find('/'));
    static const char* const kNames[] = {"ngword", "places", "nickname", "download_list", "image", "mfetcher"};
    for (const char* n : kNames)
        if (first == n) return true;
    static const char* const kPrefixes[] = {"ranking", "VERSION_", "PLACEID_", "."};
    for (const char* p : kPrefixes)
        if (first.compare(0, std::strlen(p), p) == 0) return true;
    return first.empty();
}

void LfsServer2::count_kept_files() {
    // Files of the clients that earlier runs stored (anything but the venue's own data)
    // count towards the bound, so restarts do not add a batch each. Links are not followed;
    // a walk past the file bound stops there (the bound is reached anyway).
    kept_files_ = 0;
    kept_bytes_ = 0;
    put_files_.clear();
    std::error_code ec;
    fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        const std::string rel = fs::relative(it->path(), root, ec).generic_string();
        if (ec) break;
        if (reserved_name(rel)) {
            if (it->is_directory(ec)) it.disable_recursion_pending();
            continue;
        }
        if (!it->is_regular_file(ec) || it->is_symlink(ec)) continue;
        ++kept_files_;
        kept_bytes_ += it->file_size(ec);
        if (kept_files_ > kPutFilesTotal) break;
    }
    if (kept_files_)
        log_print(LOG_SEV_NOTICE, "venue: %zu files (%llu bytes) of the clients kept from earlier runs\n", kept_files_,
                  (unsigned long long)kept_bytes_);
}

LfsServer2::LfsServer2() : host_(std::make_unique<LfsJobHost>()), sched_(std::make_unique<NetTaskScheduler>(*host_)) {}

LfsServer2::~LfsServer2() { stop(); }

bool LfsServer2::start(const LfsServerConfig& cfg) {
    cfg_ = cfg;
    root = lfs_storage_base() + "/./lfs_server";
    host_->root = root;
    if (!has_version_marker()) sched_->reset_data_folder();
    check_root();
    count_kept_files();
    sched_->set_list_path(root + "/download_list");
    fs_make_dirs(root + "/mfetcher");
    MfetcherConfig mc;
    mc.store = root + "/mfetcher";
    mc.info_name = "info";
    mc.on_status = [this] { download_progress_ = true; };
    mc.wait_divisor = cfg_.mfetcher_wait_divisor;
    mf_ = std::make_unique<Mfetcher>(mc);
    host_->mfetcher = mf_.get();  // the fetch job's download instructions
    stop_ = false;
    bool ok = sock_.init(cfg_.net, cfg_.group_id, cfg_.identity_word,
                         [this](int32_t id, const uint8_t* p, size_t n, const LfsPeerRef& peer) { on_request(id, p, n, peer); });
    if (!ok) {
        const uint8_t* a = cfg_.net.bind_addr;
        log_print(1, "venue: the file server cannot listen on %u.%u.%u.%u:%u (the port is in use or the address is not "
                     "this machine's); it tries again every 30 s\n",
                  a[0], a[1], a[2], a[3], unsigned(cfg_.net.tcp_port));
    }
    thread_ = plat_thread_start([this] { run(); }, -1, "lfs_server");
    lfs_install_operator_commands(true, &refresh_requested_);
    {
        std::lock_guard<std::mutex> lock(g_collect_mutex);
        g_collect_server = this;
    }
    fcollect_set_source(4, collect_data_folder);
    started_ = true;
    return ok;
}

void LfsServer2::stop() {
    stop_ = true;
    if (thread_) {
        plat_thread_join(thread_);
        thread_ = nullptr;
    }
    // After the server thread: its handlers read the manager.
    host_->mfetcher = nullptr;
    mf_.reset();
    if (started_) lfs_install_operator_commands(false, nullptr);
    {
        std::lock_guard<std::mutex> lock(g_collect_mutex);
        if (g_collect_server == this) g_collect_server = nullptr;
    }
    started_ = false;
}

bool LfsServer2::download_changed() {
    if (!download_progress_.exchange(false)) return false;
    int32_t code = mf_ ? mf_->status_code() : 0;
    if ((last_download_status_ != 0 && code == MF_STATUS_INSTALLED) || (last_download_status_ == 0 && code != 0))
        set_event(22);
    if (code != last_download_status_) {
        std::string text;
        if (mf_) mf_->status_text(text);
        // The status on one line; the fetcher's report (its files, its progress) only in detail.
        log_print(LOG_SEV_NOTICE, "venue: download status %d\n", int(code));
        if (!text.empty()) log_print(LOG_SEV_DETAIL, "%s", text.c_str());
    }
    last_download_status_ = code;
    return true;
}

void LfsServer2::step() {
    if (!started_) return;
    const VenueImports& c = venue_imports();
    if (!job_busy_) {
        bool counts_changed;
        {
            std::lock_guard<std::mutex> lock(sync_mutex_);
            counts_changed = sync_counts_changed_;
        }
        if (download_changed() || counts_changed) report_pending_ = true;
    }
    if (!report_pending_) {
        bool force = refresh_requested_;
        refresh_requested_ = false;
        job_busy_ = sched_->step(force);
    } else if (c.get_status() != 1) {
        std::string text;
        if (mf_ && mf_->status_text(text)) {
            text += mfsync_text();
            c.send_delivreport({0, text});
        }
        report_pending_ = false;
    }
    set_local_uid(uint32_t(c.local_uid()));
}

void LfsServer2::set_event(int bit) { host_->events.set(bit); }

void LfsServer2::set_local_uid(uint32_t uid) {
    if (local_uid_.exchange(uid) != uid) set_event(21);
}

void LfsServer2::on_request(int32_t client_id, const uint8_t* payload, size_t n, const LfsPeerRef& peer) {
    std::lock_guard<std::mutex> lock(table_mutex_);
    if (table_.size() >= kTableSlots) return;  // the client's time-out ends it
    // One client cannot take the table (or the memory its payloads hold) from the others.
    size_t own = 0;
    for (const Slot& w : table_) own += w.client_id == client_id ? 1 : 0;
    if (own >= kTableSlotsPerClient) return;
    Slot s;
    s.client_id = client_id;
    s.peer = peer;
    lfs::StreamReader r{payload, n, 0};
    if (lfs::lfs_record_read(r, s.request, false) != 0) return;
    table_.push_back(std::move(s));
}

bool LfsServer2::reply(const Args& a, int32_t status, const void* data, size_t size) {
    lfs::StreamRecord rec;
    rec.request_id = a.request->request_id;
    rec.status = status;
    rec.kind = a.request->kind;
    rec.payload_size = data ? uint32_t(size) : 0;
    rec.payload = static_cast<const uint8_t*>(data);
    std::string bytes_out = lfs::lfs_record_encode(rec);
    bytes_out.push_back('\0');  // senders add one spare byte
    return LfsSocketServer::send_data(a.peer, bytes_out.data(), bytes_out.size()) == 0;
}

int LfsServer2::dispatch_one(Slot& slot) {
    Args a{slot.client_id, {}, &slot.request, slot.peer, this};
    lfs_split_words(&a.words, slot.request.text);
    int result = -1;
    if (!a.words.empty()) {
        for (const auto* e = LfsServerHandlers::table(); e->word; ++e) {
            if (a.words[0] == e->word) {
                result = e->fn(a);
                break;
            }
        }
    }
    if (result == 0) reply(a, 0, nullptr, 0);
    else if (result < 0) reply(a, -1, nullptr, 0);
    return result;
}

std::string LfsServer2::clients_text() {
    std::lock_guard<std::mutex> lock(table_mutex_);
    return clients_text_;
}

std::string LfsServer2::mfsync_text() {
    std::lock_guard<std::mutex> lock(sync_mutex_);
    sync_counts_changed_ = false;
    std::string t = "mfsync[";
    for (int c : sync_counts_) t += std::to_string(c) + ",";
    return t + "]";
}

void LfsServer2::refresh_clients() {
    std::vector<int32_t>& snap = snap_;
    sock_.slot_snapshot(snap);
    std::string text;
    for (size_t i = 0; i < snap.size(); ++i) text += (i ? "," : "") + std::to_string(snap[i]);
    {
        std::lock_guard<std::mutex> lock(table_mutex_);
        clients_text_ = text;
    }
    std::vector<int32_t>& live = live_ids_;
    sock_.slot_list(live);
    std::lock_guard<std::mutex> lock(sync_mutex_);
    int32_t counts[3] = {0, 0, 0};
    for (auto it = sync_states_.begin(); it != sync_states_.end();) {
        bool listed = it->first != -1 && std::find(live.begin(), live.end(), it->first) != live.end();
        if (!listed) {
            it = sync_states_.erase(it);
            continue;
        }
        if (it->second == 1 || it->second == 2) ++counts[it->second];
        ++it;
    }
    counts[0] = int32_t(live.size()) - counts[1] - counts[2];
    if (std::memcmp(counts, sync_counts_, sizeof counts) != 0) {
        std::memcpy(sync_counts_, counts, sizeof counts);
        sync_counts_changed_ = true;
    }
}

void LfsServer2::push_events() {
    LfsServerEvents& ev = host_->events;
    std::lock_guard<std::mutex> lock(ev.mutex);
    if (ev.bits == 0) return;
    lfs::StreamRecord rec;
    rec.request_id = 0xFFFFFFFFu;
    uint8_t word[4];
    bool send_id = (ev.bits & (1u << 21)) != 0;
    if (send_id) {
        rec.text = "SendId";
        rec.kind = cfg_.identity_word;
    } else {
        rec.text = "ServerEvent";
        bytes::put_u32le(word, ev.bits);
        rec.payload = word;
        rec.payload_size = 4;
    }
    std::string enc = lfs::lfs_record_encode(rec);
    if (enc.empty() || sock_.broadcast(enc.data(), enc.size()) < 0) return;
    if (send_id) ev.bits &= ~(1u << 21);
    else ev.bits = 0;
}

void LfsServer2::pass() {
    sock_.answer_probes();
    sock_.poll();
    refresh_clients();
    Slot slot;
    bool have = false;
    {
        std::lock_guard<std::mutex> lock(table_mutex_);
        if (!table_.empty()) {
            slot = std::move(table_.front());
            table_.pop_front();
            have = true;
        }
    }
    if (have) dispatch_one(slot);
    running_ = true;
    push_events();
}

void LfsServer2::run() {
    while (!stop_) {
        pass();
        sleep_ms(8);
    }
    running_ = false;
    sock_.close();
    std::lock_guard<std::mutex> lock(table_mutex_);
    table_.clear();
}
