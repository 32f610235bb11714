// Collected-files upload.
#include "netservice/fcollect.h"
#include "netservice/venuelink.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <ctime>

#include "base/bytes.h"
#include "base/crc32.h"
#include "base/log.h"
#include "core/globals.h"
#include "core/platstart.h"
#include "core/syssvc.h"
#include "netservice/nupath.h"
#include "netservice/nupl.h"
#include "platform/paths.h"

using namespace bytes;

namespace {

constexpr uint32_t kMagic = 0x0132DDE7u;
constexpr int kKinds = 6;
// A state file larger than this is not ours.
constexpr size_t kMaxStateFile = 16u << 20;
// Bound on what one order may ask for: the server sends sizes well below this.
constexpr uint32_t kMaxChunk = 1u << 20;

struct FileCollect {
    std::string work_path;
    std::string state_path;
    FcollectSend send = nullptr;
    FcollectAck ack = nullptr;
    FileCollectSet set;
    std::string source_folder;
    std::vector<std::string> listed;
    int state = 0;
    int64_t last_send = 0;
    FcollectSource sources[kKinds] = {};
    // Setup.
    std::string root;
    std::string game_folder;
    std::vector<std::string> allowed;
    bool allowed_set = false;
};

FileCollect& fc() {
    static FileCollect f;
    return f;
}

int64_t now_s() { return venue_clock_now(); }

std::string root_path() {
    FileCollect& f = fc();
    return f.root.empty() ? syssvc_host_path(globals::ram_folder()) : f.root;
}

std::vector<std::string> allowed_folders() {
    FileCollect& f = fc();
    if (f.allowed_set) return f.allowed;
    // The storage root's log folder and its data drive.
    return {syssvc_host_path(globals::data_root() + "/" + globals::log_folder()), plat_map_path("Y:/")};
}

int source_game(std::string* folder) {
    *folder = fc().game_folder.empty() ? syssvc_host_path(globals::data_root()) : fc().game_folder;
    return 0;
}

int source_ram(std::string* folder) {
    *folder = root_path();
    return 0;
}

// The platform's log export: the first call starts it (or joins one the test menu started),
// then not yet until it has finished; its folder, or failed when it produced none.
int source_logs(std::string* folder) {
    std::string exported;
    if (!master_log_done(&exported)) {
        master_log_request();
        return 1;
    }
    if (exported.empty()) return 2;
    *folder = plat_map_path(exported);
    return 0;
}

// True when `path` (absolute, lexical) lies inside one of the allowed folders and every
// component below that folder is a real folder (the last a regular file): never a link.
bool selectable(const std::string& path) {
    for (const std::string& a : allowed_folders()) {
        const std::string root = plat_resolve_path(a);
        if (root.empty() || root == "/") continue;
        if (path.size() <= root.size() + 1 || path.compare(0, root.size(), root) != 0 || path[root.size()] != '/')
            continue;
        std::string at = root;
        size_t pos = root.size() + 1;
        bool ok = true;
        while (ok && pos <= path.size()) {
            size_t end = path.find('/', pos);
            const bool last = end == std::string::npos;
            if (last) end = path.size();
            const std::string comp = path.substr(pos, end - pos);
            if (comp.empty() || comp == "." || comp == "..") {
                ok = false;
                break;
            }
            at += "/" + comp;
            struct stat st {};
            if (::lstat(at.c_str(), &st) != 0) ok = false;
            else if (last) ok = S_ISREG(st.st_mode);
            else ok = S_ISDIR(st.st_mode);
            pos = end + 1;
            if (last) break;
        }
        if (ok) return true;
    }
    return false;
}

bool pattern_stays_inside(const std::string& pattern) {
    std::string p = pattern;
    path_to_slashes(p);
    if (!p.empty() && p[0] == '/') return false;
    if (p.size() >= 2 && p[1] == ':') return false;
    size_t pos = 0;
    while (pos <= p.size()) {
        size_t end = p.find('/', pos);
        if (end == std::string::npos) end = p.size();
        if (p.compare(pos, end - pos, "..") == 0 && end - pos == 2) return false;
        pos = end + 1;
    }
    return true;
}

bool read_file(const std::string& path, std::vector<uint8_t>* out) {
    FILE* fp = plat_fopen_regular(path, "rb");
    if (!fp) return false;
    out->clear();
    uint8_t buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, fp)) > 0) out->insert(out->end(), buf, buf + n);
    const bool ok = !std::ferror(fp);
    std::fclose(fp);
    return ok;
}

// ---- state file ----

void put_str(std::vector<uint8_t>& b, const std::string& s) {
    uint8_t w[4];
    put_u32le(w, uint32_t(s.size()));
    b.insert(b.end(), w, w + 4);
    b.insert(b.end(), s.begin(), s.end());
}
void put_word(std::vector<uint8_t>& b, uint32_t v) {
    uint8_t w[4];
    put_u32le(w, v);
    b.insert(b.end(), w, w + 4);
}

struct StateReader {
    const uint8_t* p;
    size_t n;
    size_t at = 0;
    bool word(uint32_t* v) {
        if (n - at < 4) return false;
        *v = get_u32le(p + at);
        at += 4;
        return true;
    }
    bool str(std::string* s) {
        uint32_t len = 0;
        if (!word(&len) || n - at < len) return false;
        s->assign(reinterpret_cast<const char*>(p + at), len);
        at += len;
        return true;
    }
};

void save_set() {
    FileCollect& f = fc();
    const std::vector<uint8_t> image = fcollect_serialize(f.set);
    const std::string tmp = f.state_path + ".new";
    FILE* fp = plat_fopen_write_nofollow(tmp, "w");
    bool ok = fp && std::fwrite(image.data(), 1, image.size(), fp) == image.size();
    if (fp && std::fclose(fp) != 0) ok = false;
    // Replaced in one step, so a kill leaves the old or the new state, never half.
    if (!ok || std::rename(tmp.c_str(), f.state_path.c_str()) != 0) {
        log_print(3, "fcollect: cannot write the state file\n");
        std::remove(tmp.c_str());
    }
}

bool load_set(FileCollectSet* out) {
    std::vector<uint8_t> data;
    struct stat st {};
    if (::lstat(fc().state_path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || size_t(st.st_size) > kMaxStateFile)
        return false;
    if (!read_file(fc().state_path, &data)) return false;
    return fcollect_parse(data.data(), data.size(), out);
}

// ---- steps ----

void list_files() {
    FileCollect& f = fc();
    f.listed.clear();
    if (!pattern_stays_inside(f.set.pattern)) {
        log_print(3, "fcollect: pattern leaves its source folder; nothing selected\n");
        return;
    }
    std::vector<std::string> names;
    dir_walk_pattern(&names, f.source_folder, f.set.pattern);
    std::string work_abs;
    const bool have_work = path_make_absolute(&work_abs, f.work_path);
    for (const std::string& name : names) {
        std::string abs;
        if (!path_make_absolute(&abs, f.source_folder + "/" + name)) continue;
        if (have_work && abs.find(work_abs) != std::string::npos) continue;
        if (!selectable(abs)) continue;
        f.listed.push_back(name);
    }
}

void scan() {
    FileCollect& f = fc();
    f.set.entries.clear();
    f.set.folder = f.work_path;
    std::vector<std::string> names;
    dir_walk_pattern(&names, f.work_path, "");
    std::vector<uint8_t> data;
    for (const std::string& name : names) {
        if (!read_file(f.work_path + "/" + name, &data) || data.size() > UINT32_MAX) continue;
        const uint32_t crc = calc_crc32(int64_t(data.size()), data.data());
        if (crc == 0) continue;
        f.set.entries.push_back({name, uint32_t(data.size()), crc});
    }
    f.set.created = now_s();
}

void snapshot() {
    FileCollect& f = fc();
    dir_remove_tree(f.work_path);
    std::remove(f.work_path.c_str());
    dir_create_tree(f.work_path);
    for (const std::string& name : f.listed) {
        // Copied from an open descriptor of a regular file, so a link swapped in since
        // the listing is not followed.
        std::vector<uint8_t> data;
        if (!selectable(f.source_folder + "/" + name) || !read_file(f.source_folder + "/" + name, &data)) continue;
        const std::string dst = f.work_path + "/" + name;
        dir_create_tree(path_parent(dst));
        FILE* fp = plat_fopen_write_nofollow(dst, "w");
        if (!fp) continue;
        if (!data.empty()) std::fwrite(data.data(), 1, data.size(), fp);
        std::fclose(fp);
    }
    scan();
    save_set();
}

uint32_t chunk_count(const FileCollectEntry& e, uint32_t chunk) {
    return chunk ? uint32_t((uint64_t(e.size) + chunk - 1) / chunk) : 0;
}

bool read_chunk(NuplFileChunk* c, std::vector<uint8_t>* buf) {
    FileCollect& f = fc();
    const FileCollectSet& s = f.set;
    c->command_id = s.id;
    c->date = s.created;
    c->file_count = int32_t(s.entries.size());
    c->file_name.clear();
    c->file_index = c->index = c->all_count = 0;
    c->crc = 0;
    c->length = 0;
    c->data = buf->data();
    if (s.entries.empty()) return true;
    const uint32_t fi = s.file_cursor < s.entries.size() ? s.file_cursor : uint32_t(s.entries.size() - 1);
    const FileCollectEntry& e = s.entries[fi];
    const uint32_t count = chunk_count(e, s.chunk_size);
    const uint32_t ci = count == 0 ? 0 : (s.chunk_cursor < count ? s.chunk_cursor : count - 1);
    c->file_index = int32_t(fi);
    c->file_name = e.name;
    c->crc = e.crc;
    c->all_count = int32_t(count);
    c->index = int32_t(ci);
    const uint64_t start = uint64_t(ci) * s.chunk_size;
    uint64_t len = s.chunk_size;
    if (start < e.size && e.size - start < len) len = e.size - start;
    if (start >= e.size) len = 0;
    if (len > buf->size()) len = buf->size();
    FILE* fp = plat_fopen_regular(s.folder + "/" + e.name, "rb");
    if (!fp) return false;
    bool ok = std::fseek(fp, long(start), SEEK_SET) == 0;
    size_t got = ok ? std::fread(buf->data(), 1, size_t(len), fp) : 0;
    std::fclose(fp);
    if (!ok) return false;
    c->length = uint32_t(got);
    return true;
}

void advance() {
    FileCollectSet& s = fc().set;
    if (s.entries.empty()) return;
    if (s.file_cursor >= s.entries.size()) s.file_cursor = uint32_t(s.entries.size() - 1);
    const uint32_t count = chunk_count(s.entries[s.file_cursor], s.chunk_size);
    ++s.chunk_cursor;
    if (s.chunk_cursor >= count) {
        if (s.file_cursor + 1 < s.entries.size()) {
            ++s.file_cursor;
            s.chunk_cursor = 0;
        } else {
            s.chunk_cursor = count ? count - 1 : 0;
        }
    }
}

void seek(int32_t file, int32_t chunk) {
    FileCollectSet& s = fc().set;
    if (s.entries.empty()) {
        s.file_cursor = s.chunk_cursor = 0;
        return;
    }
    uint32_t fi = uint32_t(file);
    if (fi >= s.entries.size()) fi = uint32_t(s.entries.size() - 1);
    const uint32_t count = chunk_count(s.entries[fi], s.chunk_size);
    uint32_t ci = uint32_t(chunk);
    if (count == 0) ci = 0;
    else if (ci >= count) ci = count - 1;
    s.file_cursor = fi;
    s.chunk_cursor = ci;
}

void send_next() {
    FileCollect& f = fc();
    if (!f.send) return;
    const int64_t now = now_s();
    if (now - f.last_send < int64_t(f.set.interval)) return;
    f.last_send = now;
    std::vector<uint8_t> buf(f.set.chunk_size);
    NuplFileChunk chunk{};
    if (!read_chunk(&chunk, &buf)) return;
    if (!f.send(chunk)) return;
    advance();
    f.state = 5;
}

void poll_ack() {
    FileCollect& f = fc();
    NuplFileResult r{};
    if (!f.ack) {
        f.state = 4;
        return;
    }
    if (!f.ack(&r)) return;
    if (!r.ok) {
        f.state = 4;
        return;
    }
    if (r.file_file_index < 0 || r.file_index < 0) f.set.id = 0;
    else seek(r.file_file_index, r.file_index);
    save_set();
    f.state = f.set.id ? 4 : 0;
}

}  // namespace

void fcollect_set_root(const std::string& root) { fc().root = root; }
void fcollect_set_game_folder(const std::string& folder) { fc().game_folder = folder; }
void fcollect_set_allowed_folders(const std::vector<std::string>& folders) {
    fc().allowed = folders;
    fc().allowed_set = true;
}

void fcollect_reset() { fc() = FileCollect{}; }
int fcollect_state() { return fc().state; }
const FileCollectSet& fcollect_set() { return fc().set; }
const std::vector<std::string>& fcollect_listed() { return fc().listed; }
std::string fcollect_state_path() { return root_path() + "/upload/fcollectinfo"; }
std::string fcollect_work_path() { return root_path() + "/upload/fcollect"; }

void fcollect_set_source(int kind, FcollectSource provider) {
    FileCollect& f = fc();
    if (kind < 4 || kind >= kKinds) return;
    f.sources[kind] = provider;
    if (f.state == 6 && f.set.kind == kind) f.state = 1;
}

void fcollect_start(FcollectSend send, FcollectAck ack) {
    FileCollect& f = fc();
    f.send = send;
    f.ack = ack;
    f.sources[1] = source_game;
    f.sources[2] = source_ram;
    f.sources[3] = source_logs;
    if (f.state == 6 && f.set.kind >= 1 && f.set.kind <= 3) f.state = 1;
    f.work_path = fcollect_work_path();
    f.state_path = fcollect_state_path();
    path_strip_separator(f.work_path);
    path_strip_separator(f.state_path);
    FileCollectSet loaded;
    if (load_set(&loaded)) {
        // The entries are read from our own snapshot, wherever the file says they are.
        loaded.folder = f.work_path;
        f.set = loaded;
        f.state = 4;
    }
}

bool fcollect_request(int32_t id, int32_t kind, const std::string& pattern, int32_t chunk_size, int32_t interval) {
    FileCollectSet& s = fc().set;
    if (id == s.id) return false;
    s.id = id;
    s.kind = kind;
    s.pattern = pattern;
    // A chunk of 0 bytes (or a negative one) cannot carry a file: one byte at least.
    s.chunk_size = chunk_size <= 0 ? 1u : (uint32_t(chunk_size) > kMaxChunk ? kMaxChunk : uint32_t(chunk_size));
    s.interval = interval < 0 ? 0u : uint32_t(interval);
    s.folder.clear();
    s.entries.clear();
    s.file_cursor = s.chunk_cursor = 0;
    return true;
}

void fcollect_order(int32_t id, int32_t kind, const std::string& pattern, int32_t chunk_size, int32_t interval) {
    if (fcollect_request(id, kind, pattern, chunk_size, interval)) fc().state = 1;
}

void fcollect_step() {
    FileCollect& f = fc();
    if (f.set.id == 0) return;
    switch (f.state) {
    case 1: {
        const int kind = f.set.kind;
        FcollectSource src = kind >= 0 && kind < kKinds ? f.sources[kind] : nullptr;
        if (!src) {
            f.state = 6;
            break;
        }
        const int rc = src(&f.source_folder);
        if (rc == 0) {
            path_strip_separator(f.source_folder);
            f.state = 2;
        } else if (rc != 1) {
            f.state = 6;
        }
        break;
    }
    case 2:
        list_files();
        f.state = 3;
        break;
    case 3:
        snapshot();
        f.state = 4;
        break;
    case 4: send_next(); break;
    case 5: poll_ack(); break;
    default: break;
    }
}

std::vector<uint8_t> fcollect_serialize(const FileCollectSet& s) {
    std::vector<uint8_t> p;
    put_word(p, uint32_t(s.id));
    put_word(p, uint32_t(s.kind));
    put_str(p, s.pattern);
    put_word(p, s.chunk_size);
    put_word(p, s.interval);
    put_word(p, uint32_t(uint64_t(s.created)));
    put_word(p, uint32_t(uint64_t(s.created) >> 32));
    put_str(p, s.folder);
    put_word(p, uint32_t(s.entries.size()));
    for (const FileCollectEntry& e : s.entries) {
        put_str(p, e.name);
        put_word(p, e.size);
        put_word(p, e.crc);
    }
    put_word(p, s.file_cursor);
    put_word(p, s.chunk_cursor);
    std::vector<uint8_t> out;
    put_word(out, kMagic);
    put_word(out, calc_crc32(int64_t(p.size()), p.data()));
    out.insert(out.end(), p.begin(), p.end());
    return out;
}

bool fcollect_parse(const uint8_t* data, size_t size, FileCollectSet* out) {
    if (!data || size < 8 || get_u32le(data) != kMagic) return false;
    const uint8_t* payload = data + 8;
    const size_t n = size - 8;
    if (calc_crc32(int64_t(n), payload) != get_u32le(data + 4)) return false;
    StateReader r{payload, n};
    FileCollectSet s;
    uint32_t id = 0, kind = 0, lo = 0, hi = 0, count = 0;
    if (!r.word(&id) || !r.word(&kind) || !r.str(&s.pattern) || !r.word(&s.chunk_size) || !r.word(&s.interval) ||
        !r.word(&lo) || !r.word(&hi) || !r.str(&s.folder) || !r.word(&count))
        return false;
    // Every entry takes at least 12 bytes: a count beyond what is left is a bad file.
    if (count > (n - r.at) / 12) return false;
    for (uint32_t i = 0; i < count; ++i) {
        FileCollectEntry e;
        if (!r.str(&e.name) || !r.word(&e.size) || !r.word(&e.crc)) return false;
        if (e.name.empty() || e.name[0] == '/' || !pattern_stays_inside(e.name)) return false;
        s.entries.push_back(std::move(e));
    }
    if (!r.word(&s.file_cursor) || !r.word(&s.chunk_cursor)) return false;
    if (id == 0 || s.chunk_size == 0) return false;
    s.id = int32_t(id);
    s.kind = int32_t(kind);
    s.created = int64_t(uint64_t(lo) | uint64_t(hi) << 32);
    *out = std::move(s);
    return true;
}
