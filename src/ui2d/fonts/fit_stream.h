// Byte sources for the font reader. The game reads every font from a memory image; the
// stream keeps the open count and the optional window that the reader's routines honour.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>

class FontStream {
public:
    virtual ~FontStream() = default;
    // A new stream on the same data, at position 0.
    virtual std::unique_ptr<FontStream> clone() const = 0;
    virtual int32_t do_open(int32_t mode) = 0;
    virtual int32_t do_close() = 0;
    virtual int32_t do_seek(int64_t pos) = 0;
    // Reads up to `*count` bytes; `*count` becomes the number read.
    virtual int32_t do_read(int64_t* count, uint8_t* buf) = 0;
    virtual int32_t do_write(int64_t* count, const uint8_t* buf) = 0;
    virtual int64_t do_tell() const = 0;
    virtual int64_t do_size() = 0;

    int64_t length = 0;
    int64_t window_start = -1;  // -1: no window
    int64_t window_end = -1;
    int32_t open_count = 0;
    uint8_t status = 0;
    uint8_t size_stale = 0;

    // The routines every reader uses.
    int32_t open(int32_t mode);
    int32_t close();
    int32_t seek(int64_t pos);
    int32_t read_exact(uint8_t* buf, int64_t count);  // short read: -39
    int64_t tell() const;

private:
    int64_t end() const;
    void refresh_size();
};

// A stream over a caller-owned image.
class MemFontStream final : public FontStream {
public:
    MemFontStream(const uint8_t* data, int64_t size);
    std::unique_ptr<FontStream> clone() const override;
    int32_t do_open(int32_t) override { return 0; }
    int32_t do_close() override { return 0; }
    int32_t do_seek(int64_t pos) override { pos_ = pos; return 0; }
    int32_t do_read(int64_t* count, uint8_t* buf) override;
    int32_t do_write(int64_t* count, const uint8_t* buf) override;
    int64_t do_tell() const override { return pos_; }
    int64_t do_size() override { return size_; }

private:
    uint8_t* data_;
    int64_t pos_ = 0;
    int64_t size_;
};
