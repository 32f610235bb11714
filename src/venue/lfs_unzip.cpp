/*
 * Walks the local entries of a ZIP archive through a 32 KiB buffer and writes each deflated one
 * below a destination folder. step() refills the buffer and runs a small state machine: 0 reads a
 * signature, 1 parses the header and opens the output, 2 inflates, 3 reads a trailing descriptor,
 * 4 is finished and 5 failed. The parsers report when they need more bytes, so a state can be
 * entered again on the next step. hdr_ carries the expected CRC and size to finish_entry, which
 * compares them with what was written.
 */
#include "venue/lfs_unzip.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <new>

#include "base/bytes.h"
#include "base/crc32.h"
#include "base/log.h"
#include "platform/paths.h"
#include "venue/lfs_store.h"

namespace {
// The fixed 26 header bytes and the name must fit in here together, which leaves 32742 bytes for a
// name.
constexpr size_t kRingBytes = 32768;
constexpr uint32_t kEntrySig = 0x04034b50;
constexpr uint32_t kDescSig = 0x08074b50;
constexpr size_t kOutChunk = 65536;
}  // namespace

StreamUnArchiver* stream_unarchiver_create(const std::string& dest, const std::string& archive, uint64_t max_total) {
    return new (std::nothrow) StreamUnArchiver(dest, archive, max_total);
}

StreamUnArchiver::StreamUnArchiver(const std::string& dest, const std::string& archive, uint64_t max_total)
    : dest_(dest), ring_(kRingBytes), max_total_(max_total) {
    archive_ = plat_fopen_regular(archive, "rb");
    auto* zs = new z_stream();
    zs_ = zs;
    // Window bits of -15 select raw deflate with a 32 KiB window, because ZIP entries carry no
    // zlib header. On failure the archive is closed, which makes each later step() return -1 at
    // its first test.
    z_ok_ = inflateInit2(zs, -15) == Z_OK;
    if (!z_ok_ && archive_) {
        std::fclose(archive_);
        archive_ = nullptr;
    }
}

StreamUnArchiver::~StreamUnArchiver() {
    if (archive_) std::fclose(archive_);
    if (out_) std::fclose(out_);
    auto* zs = static_cast<z_stream*>(zs_);
    if (z_ok_) inflateEnd(zs);
    delete zs;
}

// Moves the held bytes to the front and reads until the buffer is full or the file gives nothing
// more. True means bytes are held, even after the end was seen.
bool StreamUnArchiver::fill() {
    if (head_ > 0 && count_ > 0) std::memmove(ring_.data(), ring_.data() + head_, count_);
    head_ = 0;
    while (!eof_ && count_ < ring_.size()) {
        size_t got = std::fread(ring_.data() + count_, 1, ring_.size() - count_, archive_);
        if (got == 0) {
            eof_ = true;
            break;
        }
        count_ += got;
    }
    return count_ > 0;
}

// Copies without consuming, so a caller short of bytes can return 0 and find the same data after
// the next fill().
bool StreamUnArchiver::peek(void* out, size_t n) const {
    if (count_ < n) return false;
    std::memcpy(out, ring_.data() + head_, n);
    return true;
}

void StreamUnArchiver::skip(size_t n) {
    head_ += n;
    count_ -= n;
}

int32_t StreamUnArchiver::fail(const char* why) {
    state_ = 5;
    error_ = why;
    log_print(1, "unpack: %s\n", why);
    return -1;
}

// The fixed part of a local header (26 bytes after the signature) and the name are parsed
// once they are all in the ring; the extra field, which may be longer than the ring, is
// walked block by block over as many steps as it takes.
int StreamUnArchiver::parse_header() {
    if (hdr_stage_ == 0) {
        uint8_t fixed[26];
        if (!peek(fixed, 26)) return eof_ ? -1 : 0;
        const uint16_t name_len = bytes::get_u16le(fixed + 22);
        const size_t need = 26 + size_t(name_len);
        if (need > ring_.size()) return -1;  // a name that could never be held whole
        if (count_ < need) return eof_ ? -1 : 0;
        const uint8_t* p = ring_.data() + head_;
        if (int8_t(fixed[0]) > 45) return -1;
        hdr_ = ZipEntryHeader();
        hdr_.flags = bytes::get_u16le(fixed + 2);
        // Method 8 is deflate; an entry stored without compression makes the whole unpack fail.
        if (bytes::get_u16le(fixed + 4) != 8) return -1;
        hdr_.crc = bytes::get_u32le(fixed + 10);
        const uint32_t csize = bytes::get_u32le(fixed + 14), usize = bytes::get_u32le(fixed + 18);
        // A size of 0xFFFFFFFF says the real 64-bit value is in the ZIP64 extra block. Flag bit 3
        // puts the sizes after the data, so in both cases they count as unknown for now.
        hdr_.zip64 = csize == 0xFFFFFFFFu || usize == 0xFFFFFFFFu;
        hdr_.compressed = csize == 0xFFFFFFFFu ? 0 : csize;
        hdr_.uncompressed = usize == 0xFFFFFFFFu ? 0 : usize;
        hdr_.name.assign(reinterpret_cast<const char*>(p + 26), name_len);
        size_known_ = !(hdr_.flags & 8) && !hdr_.zip64;
        extra_left_ = bytes::get_u16le(fixed + 24);
        block_left_ = 0;
        skip(need);
        hdr_stage_ = 1;
    }
    // extra_left_ counts the whole field, block_left_ the current block's data within it. With 9
    // bytes left and a block of size 5, the 4-byte block head brings extra_left_ to 5 and the next
    // pass skips those 5.
    while (extra_left_ > 0) {
        if (block_left_ > 0) {
            const size_t n = std::min(block_left_, count_);
            if (n == 0) return eof_ ? -1 : 0;
            skip(n);
            block_left_ -= n;
            extra_left_ -= n;
            continue;
        }
        if (extra_left_ < 4) {  // too short for a block: skipped
            block_left_ = extra_left_;
            continue;
        }
        uint8_t b[20];
        if (!peek(b, 4)) return eof_ ? -1 : 0;
        const uint16_t id = bytes::get_u16le(b), size = bytes::get_u16le(b + 2);
        if (size > extra_left_ - 4) {  // runs past the field: the field ends here
            block_left_ = extra_left_;
            continue;
        }
        if (id == 1 && size >= 28) {
            if (!peek(b, 20)) return eof_ ? -1 : 0;
            hdr_.uncompressed = bytes::get_u64le(b + 4);
            hdr_.compressed = bytes::get_u64le(b + 12);
            size_known_ = !(hdr_.flags & 8);
        }
        skip(4);
        extra_left_ -= 4;
        block_left_ = size;
    }
    hdr_stage_ = 0;
    return 1;
}

// Holds CRC, compressed and uncompressed size: 12 bytes, or 20 with 8-byte ZIP64 sizes, after an
// optional signature. With signature and ZIP64 the uncompressed size starts at 4 + 12 = 16 and
// ends at 24, the size of b.
int StreamUnArchiver::parse_descriptor() {
    uint8_t b[24];
    size_t words = hdr_.zip64 ? 20 : 12;
    size_t have = count_ < sizeof b ? count_ : sizeof b;
    if (!peek(b, have) || have < 4) return eof_ ? -1 : 0;
    size_t sig = bytes::get_u32le(b) == kDescSig ? 4 : 0;
    if (have < sig + words) return eof_ ? -1 : 0;
    uint32_t crc = bytes::get_u32le(b + sig);
    uint64_t usize = hdr_.zip64 ? bytes::get_u64le(b + sig + 12) : bytes::get_u32le(b + sig + 8);
    skip(sig + words);
    hdr_.crc = crc;
    hdr_.uncompressed = usize;
    size_known_ = true;
    return 1;
}

bool StreamUnArchiver::open_output() {
    auto* zs = static_cast<z_stream*>(zs_);
    // One inflater serves the whole archive, so the previous entry's state has to be cleared.
    if (inflateReset(zs) != Z_OK) return false;
    std::string path;
    // An entry never lands outside the destination, whatever its name says.
    std::error_code ec;
    std::filesystem::create_directories(dest_, ec);
    if (!lfs_confine_path(dest_, hdr_.name, &path) || path == dest_) {
        error_ = "entry outside the destination: " + hdr_.name;
        return false;
    }
    // A C-style file call would stop at the zero byte and open another name than the one checked.
    if (hdr_.name.find('\0') != std::string::npos) return false;
    run_crc_ = 0xFFFFFFFFu;
    written_ = 0;
    // A folder entry ("dir/") makes the folder; its data must inflate to nothing.
    folder_entry_ = !hdr_.name.empty() && (hdr_.name.back() == '/' || hdr_.name.back() == '\\');
    if (folder_entry_) {
        // make_parent_dirs leaves out the last component, so the added /x makes it create the
        // entry's own folder.
        if (!make_parent_dirs(path + "/x")) return false;
        return lfs_confine_path(dest_, hdr_.name, &path) && std::filesystem::is_directory(path, ec);
    }
    if (!make_parent_dirs(path)) return false;
    // The path is resolved again now that its folders exist, and this second result is what gets
    // opened.
    if (!lfs_confine_path(dest_, hdr_.name, &path)) return false;
    out_ = plat_fopen_write_nofollow(path, "wb");
    return out_ != nullptr;
}

// For entries with flag bit 3 this must follow parse_descriptor, which puts the final CRC and size
// into hdr_.
bool StreamUnArchiver::finish_entry(uint32_t crc) {
    if (crc != hdr_.crc) {
        error_ = "CRC mismatch in " + hdr_.name;
        return false;
    }
    if (size_known_ && written_ != hdr_.uncompressed) {
        error_ = "size mismatch in " + hdr_.name;
        return false;
    }
    return true;
}

int32_t StreamUnArchiver::step() {
    if (!archive_) return -1;
    if (state_ == 4) return 1;
    if (state_ == 5) return -1;
    // The one refill per call limits a step to 32 KiB of archive input.
    if (!fill()) return fail("archive ends early");
    for (;;) {
        switch (state_) {
        case 0: {
            uint8_t b[4];
            if (!peek(b, 4)) return eof_ ? fail("archive ends early") : 0;
            skip(4);
            // The first signature that is not a local entry, normally the central directory's,
            // ends the unpack with success.
            if (bytes::get_u32le(b) != kEntrySig) {
                state_ = 4;
                return 1;
            }
            state_ = 1;
            break;
        }
        case 1: {
            int r = parse_header();
            if (r == 0) return 0;
            if (r < 0) return fail("entry header refused");
            if (!open_output()) return fail(error_.empty() ? "cannot create an entry" : error_.c_str());
            state_ = 2;
            break;
        }
        case 2: {
            if (count_ == 0) return eof_ ? fail("entry truncated") : 0;
            auto* zs = static_cast<z_stream*>(zs_);
            zs->next_in = ring_.data() + head_;
            zs->avail_in = uInt(count_);
            uint8_t out[kOutChunk];
            int zr;
            for (;;) {
                zs->next_out = out;
                zs->avail_out = sizeof out;
                zr = inflate(zs, Z_NO_FLUSH);
                size_t produced = sizeof out - zs->avail_out;
                if (produced) {
                    written_ += produced;
                    total_written_ += produced;
                    // Tested before the write, so bytes past the declared size or the archive's
                    // total bound do not reach the file.
                    if ((size_known_ && written_ > hdr_.uncompressed) || total_written_ > max_total_) {
                        skip(count_ - zs->avail_in);
                        return fail("entry larger than declared");
                    }
                    run_crc_ = crc32_update(run_crc_, int64_t(produced), out, false);
                    if (folder_entry_) {
                        skip(count_ - zs->avail_in);
                        return fail("data in a folder entry");
                    }
                    if (std::fwrite(out, 1, produced, out_) != produced) {
                        skip(count_ - zs->avail_in);
                        return fail("write failed");
                    }
                }
                if (zr != Z_OK) break;
                // A full output buffer may mean that inflate holds back more, so the loop goes on
                // until a call leaves room in it.
                if (zs->avail_out != 0 && zs->avail_in == 0) break;
                if (zs->avail_out != 0 && produced == 0) break;
            }
            // zlib may stop short of the held bytes. With 32768 held and avail_in at 500, 32268
            // are dropped and the other 500 start the descriptor or the next signature.
            skip(count_ - zs->avail_in);
            if (zr == Z_BUF_ERROR || zr == Z_OK) {
                if (eof_ && count_ == 0) return fail("entry truncated");
                return 0;
            }
            if (zr != Z_STREAM_END) return fail("damaged deflate data");
            // fclose writes out what stdio still buffers, so a full disk can first show here. out_
            // is cleared before the test, or the destructor would close it again.
            const bool closed = !out_ || std::fclose(out_) == 0;
            out_ = nullptr;
            if (!closed) return fail("write failed");
            if (hdr_.flags & 8) {
                state_ = 3;
                break;
            }
            if (!finish_entry(~run_crc_)) return fail(error_.c_str());
            state_ = 0;
            return 0;
        }
        case 3: {
            int r = parse_descriptor();
            if (r == 0) return 0;
            if (r < 0) return fail("descriptor truncated");
            if (!finish_entry(~run_crc_)) return fail(error_.c_str());
            state_ = 0;
            return 0;
        }
        case 4:
            return 1;
        default:
            return -1;
        }
    }
}

bool make_parent_dirs(const std::string& path_in) {
    std::string path = path_in;
    while (!path.empty() && (path.back() == '/' || path.back() == '\\')) path.pop_back();
    size_t sep = path.find_last_of("/\\");
    if (sep == std::string::npos) return true;
    std::string parent = path.substr(0, sep);
    if (parent.empty() || (parent.size() == 2 && parent[1] == ':')) return true;
    std::error_code ec;
    // symlink_status does not follow links, so a parent that is a symbolic link is refused.
    auto st = std::filesystem::symlink_status(parent, ec);
    if (std::filesystem::exists(st)) return std::filesystem::is_directory(st);
    if (!make_parent_dirs(parent)) return false;
    // create_directory returns false for an existing folder; the second test accepts one that
    // appeared since the check above.
    return std::filesystem::create_directory(parent, ec) || std::filesystem::is_directory(parent, ec);
}
