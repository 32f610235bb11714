/*
 * Keeps venue files on disk through plain stdio and std::filesystem calls, reporting failure by
 * return value. Framed files carry a 16-byte header with length and CRC; the ".info" lists are
 * serialised to a byte string and stored as such framed files, while ".written" markers go through
 * the positioned mapped_* calls. Whole-file reads, writes, renames and listed deletes take one
 * process-wide recursive lock. The mapped_* calls, CRC scan, touch and folder walk do not, so a
 * sequence mixing them with the others needs lfs_file_lock around it.
 */
#include "venue/lfs_store.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <system_error>

#include "base/bytes.h"
#include "base/crc32.h"
#include "platform/paths.h"

namespace fs = std::filesystem;

namespace {
// Recursive because a thread holding it through lfs_file_lock may call lfs_read_file or
// lfs_write_file_at, which lock it again; a plain mutex would deadlock there.
std::recursive_mutex g_file_mutex;
std::string g_storage_base = "./var/ram";

// Closes on every return path. A null handle is accepted, so callers can wrap fopen's result first
// and test it afterwards.
struct FileCloser {
    FILE* f;
    ~FileCloser() {
        if (f) std::fclose(f);
    }
};

// Delivers exactly n bytes or false; reaching the end of the file early counts as failure, and
// `out` may then be partly filled.
bool read_all(FILE* f, void* out, size_t n) {
    auto* p = static_cast<uint8_t*>(out);
    while (n) {
        size_t got = std::fread(p, 1, n, f);
        if (got == 0) {
            // An interrupted read is no real failure: the stream's error flag is cleared and the
            // loop asks again for what is still missing.
            if (std::ferror(f) && (errno == EINTR || errno == EAGAIN)) {
                std::clearerr(f);
                continue;
            }
            return false;
        }
        p += got;
        n -= got;
    }
    return true;
}

// True means only that stdio took the bytes, not that they reached the file. Callers therefore
// also check fclose or fflush, where a full disk may first show.
bool write_all(FILE* f, const void* data, size_t n) {
    const auto* p = static_cast<const uint8_t*>(data);
    while (n) {
        size_t put = std::fwrite(p, 1, n, f);
        if (put == 0) {
            if (std::ferror(f) && (errno == EINTR || errno == EAGAIN)) {
                std::clearerr(f);
                continue;
            }
            return false;
        }
        p += put;
        n -= put;
    }
    return true;
}

// symlink_status looks at the link itself, so a link to a regular file is refused here just like a
// folder or a missing path.
bool regular_size(const std::string& path, uint64_t* size) {
    std::error_code ec;
    auto st = fs::symlink_status(path, ec);
    if (ec || !fs::is_regular_file(st)) return false;
    *size = fs::file_size(path, ec);
    return !ec;
}
}  // namespace

void lfs_set_storage_base(const std::string& base) { g_storage_base = base; }
const std::string& lfs_storage_base() { return g_storage_base; }
const char* lfs_version_marker_name() { return "VERSION_20101101"; }

void lfs_file_lock() { g_file_mutex.lock(); }
void lfs_file_unlock() { g_file_mutex.unlock(); }

// With an empty root the name is returned bare and so resolves against the working directory.
std::string lfs_join_root(const LfsBase& base, const std::string& name) {
    return base.root.empty() ? name : base.root + "/" + name;
}

bool LfsBase::has_version_marker() const {
    std::error_code ec;
    return fs::is_regular_file(lfs_join_root(*this, lfs_version_marker_name()), ec);
}
bool LfsBase::touch_version_marker() const { return lfs_touch(lfs_join_root(*this, lfs_version_marker_name())); }

// The marker's name is part of the check: changing lfs_version_marker_name makes existing roots
// fail it and lose their whole content at the next call. The folder must be made before the
// marker, since lfs_touch creates no folders.
void LfsBase::check_root() const {
    std::error_code ec;
    if (!has_version_marker()) {
        lfs_remove_tree(root);
        fs::create_directories(root, ec);
        touch_version_marker();
    }
}

// An empty file, or an offset at or past the end, is a failure and not an empty result. With
// offset > 0 the header is neither checked nor skipped, even when framed, so the offset counts
// from the file's first byte. After a false return `out` may already hold data and must not be
// used.
bool lfs_read_file(const std::string& path, std::string* out, uint32_t limit, int64_t offset, bool framed) {
    uint64_t size = 0;
    if (!regular_size(path, &size) || size == 0) return false;
    uint64_t skip = offset > 0 ? uint64_t(offset) : (framed ? 16 : 0);
    if (skip >= size) return false;
    uint64_t count = size - skip;
    // For a framed read from the start, the limit must not cut the body: a 116-byte file has count
    // 100, and limit 50 would make count 50, which then disagrees with the stored length 100.
    if (limit > 0 && limit < count) count = limit;
    std::lock_guard<std::recursive_mutex> lock(g_file_mutex);
    FileCloser fc{std::fopen(path.c_str(), "rb")};
    if (!fc.f) return false;
    if (offset > 0) {
        if (fseeko(fc.f, off_t(offset), SEEK_SET) != 0) return false;
    } else if (framed) {
        uint8_t h[16];
        if (!read_all(fc.f, h, 16)) return false;
        uint32_t body = bytes::get_u32le(h + 8);
        // The stored length must match the rest of the file exactly, so a shortened or extended
        // file is refused before its CRC is computed.
        if (bytes::get_u32le(h) != 16 || body != count) return false;
        out->resize(count);
        if (!read_all(fc.f, out->data(), count)) return false;
        return calc_crc32(int64_t(count), out->data()) == bytes::get_u32le(h + 12);
    }
    out->resize(count);
    return read_all(fc.f, out->data(), count);
}

long lfs_write_file(const std::string& path, const void* data, size_t size) {
    return lfs_write_file_at(path, data, size, -1);
}

// Returns the bytes written or -1, so a successful empty write gives 0 and callers must test for <
// 0. Missing folders are not created here.
long lfs_write_file_at(const std::string& path, const void* data, size_t size, int64_t position) {
    std::lock_guard<std::recursive_mutex> lock(g_file_mutex);
    FILE* f = nullptr;
    if (position < 0) {
        f = std::fopen(path.c_str(), "wb");
    } else if (position == 0) {
        f = std::fopen(path.c_str(), "ab");
    } else {
        uint64_t have = 0;
        // The write may start inside the file or right at its end, but may not leave a gap: with
        // 32768 bytes present, position 32768 is accepted and 32769 is refused.
        if (!regular_size(path, &have) || have < uint64_t(position)) return -1;
        f = std::fopen(path.c_str(), "r+b");
        if (f && fseeko(f, off_t(position), SEEK_SET) != 0) {
            std::fclose(f);
            return -1;
        }
    }
    if (!f) return -1;
    bool ok = write_all(f, data, size);
    // fclose stands first in the condition so that the handle is closed even after a failed write;
    // its result counts because it flushes the last buffered bytes.
    ok = (std::fclose(f) == 0) && ok;
    return ok ? long(size) : -1;
}

// Four little-endian words: header length 16, zero, body size, body CRC. For a 100-byte body they
// are 16, 0, 100 and the CRC, which lfs_read_file checks apart from the zero word.
std::string lfs_frame_header(const void* data, size_t size) {
    std::string h(16, '\0');
    auto* p = reinterpret_cast<uint8_t*>(h.data());
    bytes::put_u32le(p, 16);
    bytes::put_u32le(p + 4, 0);
    bytes::put_u32le(p + 8, uint32_t(size));
    bytes::put_u32le(p + 12, calc_crc32(int64_t(size), data));
    return h;
}

// The header is written only when the file is replaced as a whole (position < 0); at any other
// position the data goes out raw even if `framed` is set. The result counts the body without the
// 16 header bytes.
long lfs_write_file_framed(size_t size, const void* data, const std::string& path, int64_t position, bool framed) {
    if (framed && position < 0) {
        // Header and body in one write, so a reader never sees a header without its body.
        std::string all = lfs_frame_header(data, size);
        all.append(static_cast<const char*>(data), size);
        return lfs_write_file_at(path, all.data(), all.size(), -1) < 0 ? -1 : long(size);
    }
    return lfs_write_file_at(path, data, size, position);
}

// Reads in 32768-byte pieces, so large files need no large buffer. On failure `size` is 0 and
// `crc` is left as it was.
bool lfs_file_crc32(const std::string& path, uint32_t* crc, uint64_t* size) {
    *size = 0;
    FileCloser fc{std::fopen(path.c_str(), "rb")};
    if (!fc.f) return false;
    std::string buf(32768, '\0');
    // The register starts as all ones and is inverted at the end, so an empty file succeeds with
    // CRC 0 and size 0.
    uint32_t reg = 0xFFFFFFFFu;
    uint64_t total = 0;
    for (;;) {
        size_t got = std::fread(buf.data(), 1, buf.size(), fc.f);
        if (got) reg = crc32_update(reg, int64_t(got), buf.data(), false);
        total += got;
        // A short read means either the end or an error; only ferror tells them apart, and without
        // it a failed read would pass as a complete file.
        if (got < buf.size()) {
            if (std::ferror(fc.f)) return false;
            break;
        }
    }
    *crc = ~reg;
    *size = total;
    return true;
}

// An existing file at `to` is replaced in one step, as POSIX rename does; both paths must lie on
// the same file system.
int lfs_rename(const std::string& from, const std::string& to) {
    std::lock_guard<std::recursive_mutex> lock(g_file_mutex);
    return std::rename(from.c_str(), to.c_str()) == 0 ? 0 : -1;
}

// Checks the name itself, so a dangling link counts as existing.
bool lfs_path_exists(const std::string& path) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(path, ec));
}

// Append mode creates a missing file and leaves existing content alone. Opening without writing
// does not change the time stamp, hence the explicit last_write_time.
bool lfs_touch(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "ab");
    if (!f) return false;
    std::fclose(f);
    std::error_code ec;
    fs::last_write_time(path, fs::file_time_type::clock::now(), ec);
    return !ec;
}

// The size is 36 bytes (eight header words and the count) plus, per entry, six words, the name and
// its NUL: one entry named "a.bin" gives 36 + 25 + 5 = 66.
std::string lfs_info_serialise(const LfsInfo& info) {
    size_t size = 36;
    for (const auto& e : info.entries) size += 25 + e.name.size();
    std::string body(size, '\0');
    auto* p = reinterpret_cast<uint8_t*>(body.data());
    for (int i = 0; i < 8; ++i) bytes::put_u32le(p + 4 * i, info.header[i]);
    bytes::put_u32le(p + 32, uint32_t(info.entries.size()));
    size_t pos = 36;
    for (const auto& e : info.entries) {
        // This is the file order, with parts_received before parts_total, unlike the struct's
        // declaration; lfs_info_parse must read in the same order.
        const uint32_t w[6] = {e.id, e.word_a, e.parts_received, e.parts_total, e.word_b, e.crc};
        for (uint32_t v : w) {
            bytes::put_u32le(p + pos, v);
            pos += 4;
        }
        std::memcpy(p + pos, e.name.data(), e.name.size());
        // The extra byte skipped is the name's NUL, already there because the body was
        // zero-filled.
        pos += e.name.size() + 1;
    }
    return body;
}

// On false `info` may hold the header and some entries, so callers must discard it. Bytes after
// the last entry are ignored.
bool lfs_info_parse(const uint8_t* data, size_t count, LfsInfo* info) {
    info->entries.clear();
    bytes::Reader r(data, count);
    if (count < 32) return false;
    for (auto& h : info->header) h = r.u32le();
    uint32_t n = r.u32le();
    if (!r.ok) return false;
    for (uint32_t i = 0; i < n; ++i) {
        // Each entry needs at least 25 bytes; a count that promises more fails here.
        if (r.remaining() < 25) return false;
        LfsInfoEntry e;
        e.id = r.u32le();
        e.word_a = r.u32le();
        e.parts_received = r.u32le();
        e.parts_total = r.u32le();
        e.word_b = r.u32le();
        e.crc = r.u32le();
        // The search for the NUL stays within both the remaining data and 256 bytes, so a name may
        // have at most 255 characters and an unterminated one fails.
        size_t room = r.remaining() < kLfsMaxInfoName ? r.remaining() : kLfsMaxInfoName;
        const auto* name = data + r.pos;
        const void* nul = std::memchr(name, 0, room);
        if (!nul) return false;
        size_t len = size_t(static_cast<const uint8_t*>(nul) - name);
        e.name.assign(reinterpret_cast<const char*>(name), len);
        r.skip(len + 1);
        info->entries.push_back(std::move(e));
    }
    return true;
}

bool lfs_info_read(const std::string& folder, LfsInfo* info) {
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) return false;
    std::string body;
    if (!lfs_read_file(folder + "/.info", &body, 0, 0, true)) return false;
    return lfs_info_parse(reinterpret_cast<const uint8_t*>(body.data()), body.size(), info);
}

bool lfs_info_write(const std::string& folder, const LfsInfo& info) {
    std::error_code ec;
    // The error is ignored here because an unusable folder makes the write below fail.
    fs::create_directories(folder, ec);
    std::string body = lfs_info_serialise(info);
    return lfs_write_file_framed(body.size(), body.data(), folder + "/.info", -1, true) >= 0;
}

// The pointer leads into info.entries and holds only until that vector changes. With duplicate ids
// the first entry wins.
const LfsInfoEntry* lfs_info_find(const LfsInfo& info, uint32_t id) {
    for (const auto& e : info.entries)
        if (e.id == id) return &e;
    return nullptr;
}

// Picks the first entry in list order that `other` lacks and that is incomplete: 3 of 10 parts
// qualifies, 10 of 10 does not. The outputs are untouched when nothing is pending.
bool lfs_info_find_pending(const LfsInfo& list, uint32_t* id, uint32_t* parts_received, const LfsInfo& other) {
    for (const auto& e : list.entries) {
        if (lfs_info_find(other, e.id)) continue;
        if (e.parts_received < e.parts_total) {
            *id = e.id;
            *parts_received = e.parts_received;
            return true;
        }
    }
    return false;
}

bool lfs_written_get(const std::string& data_path, uint64_t* count) {
    *count = 0;
    uint8_t b[16];
    // Comparing with 16 covers a missing marker (-1) and a short one alike; the caller then gets
    // false and a count of 0.
    if (mapped_read_at(data_path + ".written", 0, b, 16) != 16) return false;
    uint64_t a = bytes::get_u64le(b), c = bytes::get_u64le(b + 8);
    // Two copies guard against a marker torn by a power cut: disagreement means start again.
    if (a != c) return false;
    *count = a;
    return true;
}

// Both copies go out in one 16-byte write, and flush makes success wait for fsync.
bool lfs_written_set(const std::string& data_path, uint64_t count) {
    uint8_t b[16];
    bytes::put_u64le(b, count);
    bytes::put_u64le(b + 8, count);
    return mapped_write_at(16, data_path + ".written", 0, b, true) == 16;
}

// Appends to `out` without clearing it, which the recursion relies on. A folder that can't be
// opened adds nothing.
void lfs_list_files(std::vector<LfsFileEntry>* out, const std::string& pattern) {
    std::string folder = pattern;
    if (folder.size() >= 2 && folder.compare(folder.size() - 2, 2, "/*") == 0) folder.resize(folder.size() - 2);
    std::error_code ec;
    fs::directory_iterator it(folder, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        const auto& de = *it;
        // The type is the entry's own, so links are neither followed nor listed and the walk can't
        // loop or leave the folder.
        auto st = de.symlink_status(ec);
        if (ec) break;
        std::string path = folder + "/" + de.path().filename().string();
        if (fs::is_directory(st)) {
            lfs_list_files(out, path + "/*");
        } else if (fs::is_regular_file(st)) {
            LfsFileEntry e;
            e.path = path;
            auto t = fs::last_write_time(path, ec);
            // Seconds count from the file clock's own epoch, which need not be 1970; compare them
            // with one another, not with time().
            e.write_time = ec ? 0 : int64_t(std::chrono::duration_cast<std::chrono::seconds>(t.time_since_epoch()).count());
            e.access_time = e.write_time;
            e.size = uint32_t(fs::file_size(path, ec));
            out->push_back(std::move(e));
        }
    }
}

// Lists everything before deleting, so no folder changes while it is being walked. Subfolders stay
// behind, and files that can't be removed are passed over.
void lfs_delete_listed(const std::string& pattern) {
    std::lock_guard<std::recursive_mutex> lock(g_file_mutex);
    std::vector<LfsFileEntry> files;
    lfs_list_files(&files, pattern);
    std::error_code ec;
    for (const auto& f : files) fs::remove(f.path, ec);
}

// Removes at most one file per call, and only from a list of six or more: six listed leaves five,
// ten leaves nine. On equal times the earlier in the list goes.
void lfs_prune_oldest(const std::vector<LfsFileEntry>& files) {
    if (files.size() < 6) return;
    size_t oldest = 0;
    for (size_t i = 1; i < files.size(); ++i)
        if (files[i].write_time < files[oldest].write_time) oldest = i;
    std::error_code ec;
    fs::remove(files[oldest].path, ec);
}

// The result is true even if something could not be removed, so it does not prove that the folder
// is gone.
bool lfs_remove_tree(const std::string& folder) {
    // remove_all never follows links: a link inside is removed, not its target.
    std::error_code ec;
    fs::remove_all(folder, ec);
    return true;
}

// Runs of delimiters count as one, so no word is ever empty: "  get  a " gives "get" and "a".
void lfs_split_words(std::vector<std::string>* out, const std::string& text, const char* delims) {
    out->clear();
    size_t i = 0;
    while (i < text.size()) {
        size_t s = text.find_first_not_of(delims, i);
        if (s == std::string::npos) break;
        size_t e = text.find_first_of(delims, s);
        if (e == std::string::npos) e = text.size();
        out->push_back(text.substr(s, e - s));
        i = e;
    }
}

// Returns `count` or 0, never a partial figure, though some bytes may have been written before a
// failure. A count of 0 still creates a missing file.
size_t mapped_write_at(size_t count, const std::string& path, uint64_t offset, const void* bytes_in, bool flush) {
    // "r+b" keeps the existing content around the written range; it can't create a file, so "w+b"
    // follows when it fails.
    FILE* f = std::fopen(path.c_str(), "r+b");
    if (!f) f = std::fopen(path.c_str(), "w+b");
    if (!f) return 0;
    FileCloser fc{f};
    if (count == 0) return 0;
    if (fseeko(f, off_t(offset), SEEK_SET) != 0) return 0;
    if (!write_all(f, bytes_in, count)) return 0;
    // fflush must come before fsync, which only sees what stdio has already handed to the system.
    if (std::fflush(f) != 0) return 0;
    if (flush && fsync(fileno(f)) != 0) return 0;
    return count;
}

// Gives -1 when the path is no readable regular file, 0 at or past the end or on a failed read,
// otherwise the bytes read. Requests are clipped: 16 bytes at offset 90 of a 100-byte file return
// 10.
long mapped_read_at(const std::string& path, uint64_t offset, void* out, size_t count) {
    if (count == 0) return 0;
    uint64_t size = 0;
    if (!regular_size(path, &size)) return -1;
    FileCloser fc{std::fopen(path.c_str(), "rb")};
    if (!fc.f) return -1;
    if (offset >= size) return 0;
    uint64_t n = size - offset < count ? size - offset : count;
    if (fseeko(fc.f, off_t(offset), SEEK_SET) != 0) return 0;
    if (!read_all(fc.f, out, size_t(n))) return 0;
    return long(n);
}

bool mapped_crc_matches(const std::string& path, uint64_t offset, size_t count, uint32_t expected) {
    uint64_t size = 0;
    // Testing offset > size first keeps size - offset from wrapping, and comparing count with that
    // difference avoids an overflowing offset + count.
    if (!regular_size(path, &size) || offset > size || count > size - offset) return false;
    std::string buf(count, '\0');
    if (count && mapped_read_at(path, offset, buf.data(), count) != long(count)) return false;
    return calc_crc32(int64_t(count), buf.data()) == expected;
}

// Works on the text part by part, with both slashes as separators: "a//./b" becomes base/a/b,
// while "a/../b" is refused although it would stay inside. "." yields the base itself. `out` is
// written only on success.
bool lfs_confine_path(const std::string& base, const std::string& rel, std::string* out) {
    if (rel.empty() || rel[0] == '/' || rel[0] == '\\') return false;
    if (rel.size() >= 2 && rel[1] == ':') return false;  // drive-letter paths are absolute
    std::string path = base;
    size_t i = 0;
    while (i <= rel.size()) {
        size_t j = rel.find_first_of("/\\", i);
        if (j == std::string::npos) j = rel.size();
        std::string part = rel.substr(i, j - i);
        i = j + 1;
        if (part.empty() || part == ".") continue;
        if (part == "..") return false;
        path += "/" + part;
        // A link anywhere below the base could lead out of it.
        std::error_code ec;
        // A part that does not exist yet is no link, so paths of files still to be created pass.
        if (fs::is_symlink(fs::symlink_status(path, ec))) return false;
    }
    if (path == base) {
        *out = path;
        return true;
    }
    if (!plat_path_inside(base, path)) return false;
    *out = path;
    return true;
}

