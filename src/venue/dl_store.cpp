/*
 * Resumes interrupted downloads piece by piece and moves finished files into the store.
 * dlentry_setup derives an entry's paths and dlstore_refresh notes which version is installed.
 * DownloadChecksumManager::step then loads or fetches the info files and rebuilds the piece states
 * from the partial files, and DownloadFilesManager::step relies on those states to fetch what is
 * missing. dlstore_all_complete verifies the whole files before dlstore_install renames them into
 * place. The entries of the DownloadList carry the state from step to step.
 */
#include "venue/dl_store.h"

#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "base/bytes.h"
#include "base/log.h"
#include "base/log_levels.h"

namespace fs = std::filesystem;
using bytes::get_u32be;
using bytes::get_u64be;
using bytes::put_u32be;
using bytes::put_u64be;

namespace {
// Set by DownloadFilesManager::step on a failed write and cleared nowhere, so dl_write_failed
// stays true until the process ends.
std::atomic<bool> g_write_failed{false};

struct FileCloser {
    void operator()(FILE* f) const { if (f) std::fclose(f); }
};
using FilePtr = std::unique_ptr<FILE, FileCloser>;

// zlib takes the length as a uInt, so a longer buffer is fed in steps of 1 GiB. A sum starts at 1;
// passing the last result back in continues it, as adler32_file does.
uint32_t adler(uint32_t a, const uint8_t* p, size_t n) {
    while (n > 0) {
        uInt k = uInt(std::min<size_t>(n, 1u << 30));
        a = uint32_t(adler32(a, p, k));
        p += k, n -= k;
    }
    return a;
}

// The info-folder files named {name}.info.*: exactly one is a match.
bool find_info(const std::string& info_dir, const std::string& name, FileVersionInfo& out) {
    std::error_code ec;
    std::string prefix = name + ".info.";
    int found = 0;
    std::string hit;
    for (auto& d : fs::directory_iterator(info_dir, ec)) {
        if (!d.is_regular_file(ec)) continue;
        std::string n = d.path().filename().string();
        if (n.compare(0, prefix.size(), prefix) == 0) ++found, hit = n;
    }
    // Two or more matches are refused like none, since nothing tells which of them describes the
    // stored file.
    return found == 1 && info_name_parse(hit, out);
}

void delete_info_files(const std::string& info_dir, const std::string& name) {
    std::error_code ec;
    std::string prefix = name + ".info.";
    std::vector<fs::path> doomed;
    for (auto& d : fs::directory_iterator(info_dir, ec))
        if (d.is_regular_file(ec) && d.path().filename().string().compare(0, prefix.size(), prefix) == 0)
            doomed.push_back(d.path());
    for (auto& p : doomed) fs::remove(p, ec);
}
}  // namespace

// The version is decimal and the rest hexadecimal, the bases info_name_parse reads back. Checksum
// 0x1A, version 3, attr 0 and release 0x10 give .c0000001A.v3.f00000000.r00000010.
std::string info_name_suffix(const FileVersionInfo& v) {
    char b[64];
    std::snprintf(b, sizeof b, ".c%08X.v%u.f%08X.r%08X", v.checksum, v.version, v.attr, v.release);
    return b;
}

// Splits at the dots and takes the first letter of a part as its field. Callers pass the whole
// info file name, so parts of the stored file's own name can match too; the suffix comes last and
// overwrites them. In a.v2.info.c0000001A.v3.f00000000.r00000010 the version is first 2, then 3.
bool info_name_parse(const std::string& name, FileVersionInfo& out) {
    out = FileVersionInfo{};
    size_t start = 0;
    while (start <= name.size()) {
        size_t dot = name.find('.', start);
        if (dot == std::string::npos) dot = name.size();
        std::string part = name.substr(start, dot - start);
        if (!part.empty()) {
            const char* s = part.c_str() + 1;
            switch (part[0]) {
            case 'c': out.checksum = uint32_t(std::strtoul(s, nullptr, 16)); break;
            case 'f': out.attr = uint32_t(std::strtoul(s, nullptr, 16)); break;
            case 'r': out.release = uint32_t(std::strtoul(s, nullptr, 16)); break;
            case 'v': out.version = uint32_t(std::strtoul(s, nullptr, 10)); break;
            default: break;
            }
        }
        start = dot + 1;
    }
    return out.version != 0 && out.checksum != 0;
}

// All numbers are big-endian: a header of 40 bytes, one sum per piece, then a sum over everything
// before it. The entry is written only after every check has passed, so a refused file leaves it
// as it was.
int info_file_parse(const uint8_t* data, size_t len, DownloadEntry& e) {
    if (e.info_loaded) return 0;
    if (len < 44) return -1;
    if (get_u32be(data + 8) != 1) return -1;
    uint64_t size = get_u64be(data + 12);
    uint32_t version = get_u32be(data + 20);
    uint32_t checksum = get_u32be(data + 24), attr = get_u32be(data + 28);
    uint32_t piece_size = get_u32be(data + 32), n = get_u32be(data + 36);
    // The count is bounded by the bytes actually present before anything is sized by it.
    if ((len - 44) / 4 < n || len != 44 + size_t(n) * 4) return -1;
    // An info file left in the work folder by another version is refused here, and
    // DownloadChecksumManager::step then fetches a new one.
    if (version != e.version) return -1;
    if (get_u32be(data + 40 + size_t(n) * 4) != adler(1, data, 40 + size_t(n) * 4)) return -1;
    if (piece_size == 0 || (piece_size & (piece_size - 1)) != 0) return -1;
    // Positions are 32-bit on the wire; larger files cannot be fetched by range.
    if (size > 0xFFFFFFFFull) return -1;
    // The count must be the size over the piece size, rounded up: 2500 bytes in pieces of 1024
    // need 3, an empty file 0. dlentry_piece_length relies on this.
    if (n != (size + piece_size - 1) / piece_size) return -1;
    e.size = size;
    e.checksum = checksum;
    e.attr = attr;
    e.piece_size = piece_size;
    e.piece_sums.resize(n);
    for (uint32_t i = 0; i < n; ++i) e.piece_sums[i] = get_u32be(data + 40 + size_t(i) * 4);
    e.piece_count = n;
    e.pieces_done = 0;
    e.states.assign(n, DL_PIECE_MISSING);
    e.info_loaded = true;
    return 0;
}

std::vector<uint8_t> info_file_build(const std::string& content, uint32_t version, uint32_t attr,
                                     uint32_t piece_size) {
    const auto* p = reinterpret_cast<const uint8_t*>(content.data());
    uint32_t n = uint32_t((content.size() + piece_size - 1) / piece_size);
    std::vector<uint8_t> out(44 + size_t(n) * 4);
    put_u64be(out.data(), 0);
    put_u32be(out.data() + 8, 1);
    put_u64be(out.data() + 12, content.size());
    put_u32be(out.data() + 20, version);
    put_u32be(out.data() + 24, adler(1, p, content.size()));
    put_u32be(out.data() + 28, attr);
    put_u32be(out.data() + 32, piece_size);
    put_u32be(out.data() + 36, n);
    for (uint32_t i = 0; i < n; ++i) {
        size_t off = size_t(i) * piece_size;
        put_u32be(out.data() + 40 + size_t(i) * 4,
                adler(1, p + off, std::min<size_t>(piece_size, content.size() - off)));
    }
    put_u32be(out.data() + 40 + size_t(n) * 4, adler(1, out.data(), 40 + size_t(n) * 4));
    return out;
}

uint32_t adler32_file(const std::string& path) {
    FilePtr f(std::fopen(path.c_str(), "rb"));
    if (!f) return 0;
    std::vector<uint8_t> buf(0x10000);
    uint32_t a = 1;
    size_t r;
    while ((r = std::fread(buf.data(), 1, buf.size(), f.get())) > 0) a = adler(a, buf.data(), r);
    // fread returns 0 both at the end and on an error, so ferror decides. An empty file gives 1,
    // the start value.
    return std::ferror(f.get()) ? 0 : a;
}

int dlentry_setup(DownloadEntry& e, const std::string& store, const std::string& info_name,
                  const std::string& url, uint32_t version) {
    e = DownloadEntry{};
    e.store = store;
    e.info = store + "/" + info_name;
    e.work = e.info + "/.tmp";
    dlreq_split_url(url, e.url);
    const std::string& p = e.url.path;
    // The path /data/a.bin gives the name a.bin. A query belongs to the path, so it takes part in
    // the cut as well.
    size_t cut = p.find_last_of(":/\\");
    e.name = cut == std::string::npos ? p : p.substr(cut + 1);
    // The name comes from the server's URL and becomes a file name in our store: it must
    // be one plain component.
    if (e.name.empty() || e.name == "." || e.name == ".." || e.name.find('\0') != std::string::npos)
        return -1;
    e.version = version;
    e.work_path = e.work + "/" + e.name;
    e.final_path = store + "/" + e.name;
    return 0;
}

// A stored version of 0 means nothing is installed. With 7 stored and 5 wanted, the entry is
// current only if accept_newer is set.
bool dlentry_current(const DownloadEntry& e, bool accept_newer) {
    return e.stored.version != 0 &&
           (e.stored.version == e.version || (accept_newer && e.stored.version > e.version));
}

// Needs at least one piece. The last one holds the rest: 2500 bytes in 3 pieces of 1024 leave 2500
// - 2048 = 452.
uint32_t dlentry_piece_length(const DownloadEntry& e, uint32_t index) {
    if (index + 1 < e.piece_count) return e.piece_size;
    return uint32_t(e.size - uint64_t(e.piece_count - 1) * e.piece_size);
}

int dlstore_load_work_info(DownloadEntry& e) {
    FilePtr f(std::fopen((e.work_path + ".info").c_str(), "rb"));
    if (!f) return -1;
    std::vector<uint8_t> buf;
    uint8_t tmp[4096];
    size_t r;
    // An info file for a file below 4 GiB with the smallest piece stays far below this.
    while ((r = std::fread(tmp, 1, sizeof tmp, f.get())) > 0) {
        buf.insert(buf.end(), tmp, tmp + r);
        if (buf.size() > 2 * (size_t(DLREQ_MAX_BODY) + 64)) return -1;
    }
    return info_file_parse(buf.data(), buf.size(), e);
}

// Goes by names alone: the final file must exist and exactly one info file must parse. The
// contents are not summed here, as they are in dlstore_sweep. Otherwise stored falls back to
// version 0, which dlentry_current reads as not installed.
void dlstore_refresh(DownloadList& list) {
    for (auto& e : list.entries) {
        FileVersionInfo v;
        std::error_code ec;
        if (fs::is_regular_file(e.final_path, ec) && find_info(e.info, e.name, v))
            e.stored = v;
        else
            e.stored = FileVersionInfo{};
    }
}

bool dlstore_all_complete(const DownloadList& list) {
    for (const auto& e : list.entries) {
        if (dlentry_current(e, list.accept_newer)) continue;
        std::error_code ec;
        if (!fs::is_regular_file(e.work_path, ec) || fs::file_size(e.work_path, ec) != e.size || ec)
            return false;
        uint32_t a = adler32_file(e.work_path);
        // An entry whose info file was never loaded has checksum 0 and fails here, because a sum
        // of 0 is refused as a read failure.
        if (a == 0 || a != e.checksum) return false;
    }
    return true;
}

namespace {
std::vector<std::string> regular_files(const std::string& dir) {
    std::vector<std::string> out;
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file(ec) && !it->is_symlink(ec)) out.push_back(it->path().filename().string());
    return out;
}

bool starts_with(const std::string& s, const std::string& prefix) {
    return s.compare(0, prefix.size(), prefix) == 0;
}
}  // namespace

// Both lists are taken before anything is removed, so the indexes in info_kept stay valid. The
// second loop also removes the info files of stored files that the first loop has just deleted.
void dlstore_sweep(const std::string& store, const std::string& info) {
    std::vector<std::string> stored = regular_files(store), infos = regular_files(info);
    std::vector<bool> info_kept(infos.size(), false);
    std::error_code ec;
    for (const auto& name : stored) {
        std::string prefix = name + ".info.";
        size_t hits = 0, hit = 0;
        for (size_t i = 0; i < infos.size(); ++i)
            if (starts_with(infos[i], prefix)) ++hits, hit = i;
        FileVersionInfo v;
        // info_name_parse refuses a checksum of 0, so the 0 that adler32_file returns for an
        // unreadable file never matches.
        if (hits == 1 && info_name_parse(infos[hit], v) && adler32_file(store + "/" + name) == v.checksum) {
            info_kept[hit] = true;
            continue;
        }
        fs::remove(store + "/" + name, ec);
    }
    for (size_t i = 0; i < infos.size(); ++i)
        if (!info_kept[i]) fs::remove(info + "/" + infos[i], ec);
}

int dlstore_status_scan(const std::string& store, const std::string& info, MfetcherStatus& st) {
    st.names.clear();
    st.versions.clear();
    if (store.empty()) return -1;
    for (const auto& name : regular_files(store)) {
        FileVersionInfo v;
        if (find_info(info, name, v)) {
            st.versions[name] = v;
            st.names.insert(name);
        }
    }
    return 0;
}

void dlstore_load_all_work_info(DownloadList& list) {
    for (auto& e : list.entries) dlstore_load_work_info(e);
}

// Each entry's name goes to current or to install. With entries a (current) and b (outdated), and
// a, b and c stored, the sets are a, b and, if delete_stray is set, c.
void dlstore_classify(const DownloadList& list, const std::set<std::string>& stored,
                      std::set<std::string>& current, std::set<std::string>& install,
                      std::set<std::string>& remove) {
    current.clear(), install.clear(), remove.clear();
    std::set<std::string> listed;
    for (const auto& e : list.entries) {
        (dlentry_current(e, list.accept_newer) ? current : install).insert(e.name);
        listed.insert(e.name);
    }
    if (!list.delete_stray) return;
    for (const auto& n : stored)
        if (!listed.count(n)) remove.insert(n);
}

void dlstore_cleanup_work(const DownloadList& list) {
    if (!list.delete_stray || list.work.empty()) return;
    std::set<std::string> keep;
    for (const auto& e : list.entries) keep.insert(e.name), keep.insert(e.name + ".info");
    std::error_code ec;
    for (const auto& n : regular_files(list.work))
        if (!keep.count(n)) fs::remove(list.work + "/" + n, ec);
}

// Renames the work files without checking their contents, which is the task of
// dlstore_all_complete. An entry that fails does not stop the others, so after -1 some files may
// already be in place.
int dlstore_install(DownloadList& list) {
    std::set<std::string> stored, current, install, remove;
    if (!list.store.empty()) {
        MfetcherStatus st;
        dlstore_status_scan(list.store, list.info, st);
        stored = st.names;
    }
    dlstore_classify(list, stored, current, install, remove);
    std::error_code ec;
    for (const auto& n : remove) {
        fs::remove(list.store + "/" + n, ec);
        delete_info_files(list.info, n);
    }
    bool failed = false;
    for (auto& e : list.entries) {
        if (dlentry_current(e, list.accept_newer)) continue;
        // Old info files go first, whatever their version, because find_info accepts a name only
        // when exactly one info file matches.
        delete_info_files(e.info, e.name);
        fs::remove(e.work_path + ".info", ec);
        e.release = uint64_t(list.release_time);
        FileVersionInfo v{e.version, e.checksum, e.attr, uint32_t(e.release), 0};
        FilePtr f(std::fopen((e.info + "/" + e.name + ".info" + info_name_suffix(v)).c_str(), "wb"));
        if (!f) { failed = true; continue; }
        f.reset();
        fs::rename(e.work_path, e.final_path, ec);  // replaces an older file in one step
        if (ec) { failed = true; continue; }
    }
    return failed ? -1 : int(install.size() + remove.size());
}

// first_missing compares pieces_done with piece_count, so the two must agree here. A current entry
// whose info file was never loaded has 0 pieces and so nothing to fetch.
void dl_mark_all_done(DownloadEntry& e) {
    e.pieces_done = e.piece_count;
    e.states.assign(e.piece_count, DL_PIECE_ALL_DONE);
}

// The count rises only for a missing piece, so marking one twice does not count it twice.
// DL_PIECE_ALL_DONE has all bits set and survives the OR.
void dl_mark_fetched(DownloadEntry& e, uint32_t index) {
    if (index >= e.states.size()) return;
    if (e.states[index] == DL_PIECE_MISSING) ++e.pieces_done;
    e.states[index] |= DL_PIECE_FETCHED;
}

bool dl_write_failed() { return g_write_failed.load(); }

int dl_fetch_info(DownloadEntry& e, const std::string& agent) {
    if (e.url.host.empty()) return -1;
    DownloadUrl u;
    if (dlreq_split_url(e.url.url + ".info", u) != 0) return -1;
    std::vector<uint8_t> body;
    if (dlreq_get(u, agent, body) != 0) return -1;
    if (info_file_parse(body.data(), body.size(), e) != 0) return -1;
    FilePtr f(std::fopen((e.work_path + ".info").c_str(), "wb"));
    if (!f) return -1;
    // A short write leaves an info file the next start rejects and fetches again.
    if (std::fwrite(body.data(), 1, body.size(), f.get()) != body.size()) return -1;
    return 0;
}

// Returns the sum of the whole file, or 0 if it could not be read to its end; the sums of the
// pieces read so far are kept. With 1500 bytes on disk and pieces of 1024, sums holds one value
// and the result is 0.
uint32_t dl_check_work_file(DownloadEntry& e, std::vector<uint32_t>& sums) {
    sums.clear();
    std::error_code ec;
    if (!fs::is_regular_file(e.work_path, ec)) return 0;
    uint64_t have = fs::file_size(e.work_path, ec);
    if (!ec && have > e.size) fs::resize_file(e.work_path, e.size, ec);
    FilePtr f(std::fopen(e.work_path.c_str(), "rb"));
    if (!f) return 0;
    std::vector<uint8_t> buf(e.piece_size);
    uint32_t whole = 1;
    for (uint32_t i = 0; i < e.piece_count; ++i) {
        uint32_t len = dlentry_piece_length(e, i);
        if (std::fread(buf.data(), 1, len, f.get()) != len) return 0;
        uint32_t a = adler(1, buf.data(), len);
        sums.push_back(a);
        // adler32_combine joins two sums without the data, given the second length, so one read of
        // the file yields both the piece sums and the whole sum.
        whole = uint32_t(adler32_combine(whole, a, z_off_t(len)));
        usleep(1000);  // leave the disk to the game between pieces
    }
    return whole;
}

int dl_write_piece(const uint8_t* bytes, size_t len, DownloadEntry& e, uint32_t index) {
    // Verified first: a piece that does not match is never written nor marked.
    if (index >= e.piece_sums.size() || len != dlentry_piece_length(e, index) ||
        adler(1, bytes, len) != e.piece_sums[index])
        return -2;
    // r+b keeps the pieces already in the file. wb would empty it, so it comes second, to create a
    // file that is not there yet.
    FILE* raw = std::fopen(e.work_path.c_str(), "r+b");
    if (!raw) raw = std::fopen(e.work_path.c_str(), "wb");
    if (!raw) return -1;
    FilePtr f(raw);
    // Pieces need not be written in order: seeking past the end leaves a gap that reads as zeros
    // until its own piece is written.
    if (fseeko(f.get(), off_t(uint64_t(index) * e.piece_size), SEEK_SET) != 0) return -3;
    if (std::fwrite(bytes, 1, len, f.get()) != len) return -3;
    // The piece counts as written only once its bytes are on disk.
    if (std::fflush(f.get()) != 0 || fsync(fileno(f.get())) != 0) return -3;
    // release gives up ownership, so the result of fclose can be tested and FileCloser does not
    // close the file a second time.
    if (std::fclose(f.release()) != 0) return -3;
    dl_mark_fetched(e, index);
    return 0;
}

// Runs through the phases and finishes one entry per call. A failed fetch returns 3 with phase_
// still 2, so the next call repeats the fetch without starting the entry over.
int DownloadChecksumManager::step(DownloadList& list) {
    if (next_ >= list.entries.size()) return 1;
    DownloadEntry& e = list.entries[next_];
    if (phase_ == 0) phase_ = dlentry_current(e, list.accept_newer) ? (dl_mark_all_done(e), 4) : 1;
    if (phase_ == 1) phase_ = dlstore_load_work_info(e) == 0 ? 3 : 2;
    if (phase_ == 2) {
        if (dl_fetch_info(e, list.agent) != 0) return 3;
        phase_ = 3;
    }
    if (phase_ == 3) {
        std::vector<uint32_t> sums;
        uint32_t whole = dl_check_work_file(e, sums);
        // A matching whole sum settles all pieces at once. Otherwise the states are rebuilt from
        // nothing, and only pieces whose own sums match count as fetched.
        if (whole == e.checksum && e.piece_count != 0) {
            dl_mark_all_done(e);
        } else {
            e.states.assign(e.piece_count, DL_PIECE_MISSING);
            e.pieces_done = 0;
            for (uint32_t i = 0; i < sums.size() && i < e.piece_count; ++i)
                if (sums[i] == e.piece_sums[i]) dl_mark_fetched(e, i);
        }
        phase_ = 4;
    }
    phase_ = 0;
    ++next_;
    return next_ >= list.entries.size() ? 1 : 0;
}

namespace {
uint32_t first_missing(const DownloadEntry& e, uint32_t start) {
    if (e.pieces_done == e.piece_count) return UINT32_MAX;
    for (uint32_t i = start; i < e.piece_count && i < e.states.size(); ++i)
        if (e.states[i] != DL_PIECE_ALL_DONE && !(e.states[i] & DL_PIECE_FETCHED)) return i;
    return UINT32_MAX;
}

// Global piece index of the first missing piece in [from, to), or UINT32_MAX.
uint32_t find_missing(const DownloadList& list, uint32_t from, uint32_t to, uint32_t& entry,
                      uint32_t& piece) {
    // c is the global index of the entry's first piece. With entries of 3 and 4 pieces and from =
    // 4, the first is passed over, c becomes 3, and the search starts at piece 1 of the second
    // entry.
    uint64_t c = 0;
    for (uint32_t k = 0; k < list.entries.size(); ++k) {
        const DownloadEntry& e = list.entries[k];
        uint64_t n = e.piece_sums.size();
        if (from >= c + n) { c += n; continue; }
        if (c >= to) return UINT32_MAX;
        uint64_t limit = std::min<uint64_t>(n, to - c);
        uint32_t d = first_missing(e, from > c ? uint32_t(from - c) : 0);
        if (d != UINT32_MAX && d < limit) {
            entry = k, piece = d;
            return uint32_t(c + d);
        }
        c += n;
    }
    return UINT32_MAX;
}
}  // namespace

int DownloadFilesManager::step(DownloadList& list) {
    if (!active_) {
        uint64_t total64 = 0;
        for (const auto& e : list.entries) total64 += e.piece_sums.size();
        // UINT32_MAX stands for no piece found, so the total is kept below it and no real index
        // can equal it.
        uint32_t total = uint32_t(std::min<uint64_t>(total64, UINT32_MAX - 1));
        uint32_t found;
        // The search goes on from the piece chosen last and wraps to the start. last_ is
        // UINT32_MAX at first and after a search without a hit, which leads to a full scan.
        if (last_ < total) {
            found = find_missing(list, last_, total, entry_, piece_);
            if (found == UINT32_MAX) found = find_missing(list, 0, last_, entry_, piece_);
        } else {
            found = find_missing(list, 0, total, entry_, piece_);
        }
        last_ = found;
        if (found == UINT32_MAX) return 1;
        buf_.assign(dlentry_piece_length(list.entries[entry_], piece_), 0);
        chunks_done_ = 0;
        active_ = true;
    }
    DownloadEntry& e = list.entries[entry_];
    uint32_t chunk = std::min(list.chunk_size, e.piece_size);
    if (chunk == 0) return 3;
    uint32_t len = uint32_t(buf_.size());
    // Rounded up, with the rest in the last chunk: a piece of 1000 bytes in chunks of 400 takes
    // requests of 400, 400 and 200.
    uint32_t count = (len + chunk - 1) / chunk;
    uint32_t off = chunk * chunks_done_;
    uint32_t this_len = chunks_done_ + 1 == count ? len - off : chunk;
    DownloadUrl u = e.url;
    u.range_offset = uint64_t(piece_) * e.piece_size + off;
    u.range_length = this_len;
    std::vector<uint8_t> body;
    // chunks_done_ has not moved yet, so after a failure the next call asks for the same range
    // again and keeps the earlier chunks.
    if (dlreq_get(u, list.agent, body) != 0 || body.size() != this_len) return 3;
    std::copy(body.begin(), body.end(), buf_.begin() + off);
    if (++chunks_done_ < count) return 0;
    int w = dl_write_piece(buf_.data(), buf_.size(), e, piece_);
    if (w >= 0) {
        active_ = false;
        return 0;
    }
    chunks_done_ = 0;  // fetch the whole piece again
    if (w == -2)
        log_print(LOG_SEV_ERROR, "mfetcher: piece %u of %s does not match its checksum; refused, fetched again\n", unsigned(piece_),
                  e.name.c_str());
    if (w == -3) {
        g_write_failed = true;
        return 2;
    }
    return 3;
}
