// Unpacks a ZIP archive read strictly front to back, one small step per call, so a
// large archive can be unpacked over many frames. Every entry must land inside the
// destination folder, inflate to its declared size and match its CRC-32.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace mfetcher {
class iUnarchiver {
public:
    virtual ~iUnarchiver() = default;
    virtual int32_t step() = 0;  // 0 more work, 1 finished, -1 failed
    virtual void release() = 0;
};
}  // namespace mfetcher

struct ZipEntryHeader {
    uint16_t flags = 0;
    uint32_t crc = 0;
    uint64_t compressed = 0, uncompressed = 0;
    std::string name;
    bool zip64 = false;
};

class StreamUnArchiver : public mfetcher::iUnarchiver {
public:
    StreamUnArchiver(const std::string& dest, const std::string& archive, uint64_t max_total_bytes);
    ~StreamUnArchiver() override;
    int32_t step() override;
    void release() override { delete this; }
    int32_t state() const { return state_; }
    const std::string& error() const { return error_; }

private:
    bool fill();
    bool peek(void* out, size_t n) const;
    void skip(size_t n);
    size_t held() const { return count_; }
    int parse_header();      // 1 complete, 0 need bytes, -1 bad
    int parse_descriptor();  // 1 complete, 0 need bytes
    bool open_output();
    int32_t fail(const char* why);
    bool finish_entry(uint32_t crc);

    int32_t state_ = 0;
    FILE* archive_ = nullptr;
    FILE* out_ = nullptr;
    std::string dest_, error_;
    ZipEntryHeader hdr_;
    std::vector<uint8_t> ring_;
    size_t head_ = 0, count_ = 0;
    bool eof_ = false;
    void* zs_ = nullptr;
    bool z_ok_ = false;
    uint32_t run_crc_ = 0;
    uint64_t written_ = 0, total_written_ = 0, max_total_;
    bool size_known_ = false;
    bool folder_entry_ = false;
    int hdr_stage_ = 0;                         // 0 fixed part and name, 1 extra field
    size_t extra_left_ = 0, block_left_ = 0;    // extra-field bytes still to walk
};

// Null only when the allocation fails. The default bound on all bytes written stops
// an archive that inflates without end.
StreamUnArchiver* stream_unarchiver_create(const std::string& dest, const std::string& archive,
                                           uint64_t max_total_bytes = uint64_t(4) << 30);
bool make_parent_dirs(const std::string& path);
