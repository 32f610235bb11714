// Stream routines shared by the font readers, and the memory stream.
#include "ui2d/fonts/fit_stream.h"

#include <cstring>

#include "ui2d/fonts/fit_outline.h"

// Keeps an open count and an optional window over a byte source that derived classes supply
// through the do_ calls. Callers pass positions relative to the window, and seek and tell convert
// them to and from absolute ones. The limit is the smaller of window end and length, so close,
// seek and read_exact first refresh a stale length.
int64_t FontStream::end() const {
    if (window_start < 0) return length;
    const int64_t e = window_end < length ? window_end : length;
    return e;
}

void FontStream::refresh_size() {
    if (!size_stale) return;
    length = do_size();
    size_stale = 0;
}

int32_t FontStream::open(int32_t mode) {
    if (open_count == 0) {
        const int32_t r = do_open(mode);
        if (r != 0) return r;
    }
    // A failed do_open returns before this, so it needs no matching close.
    ++open_count;
    return 0;
}

int32_t FontStream::close() {
    refresh_size();
    if (open_count <= 0) return 0;
    if (--open_count == 0) return do_close();
    return 0;
}

int32_t FontStream::seek(int64_t pos) {
    refresh_size();
    const int64_t base = window_start < 0 ? 0 : window_start;
    // The end itself is a valid position. With window 100..200 and length 150, seek(50) goes to
    // 150 and seek(51) is refused.
    if (pos < 0 || pos + base > end()) return kFitPastEnd;
    return do_seek(pos + base);
}

int32_t FontStream::read_exact(uint8_t* buf, int64_t count) {
    refresh_size();
    const int64_t here = do_tell();
    const int64_t avail = here < end() ? end() - here : 0;
    if (count < 0 || count > avail) return kFitPastEnd;
    int64_t n = count;
    const int32_t r = do_read(&n, buf);
    if (r != 0) return r;
    return n == count ? 0 : kFitPastEnd;
}

int64_t FontStream::tell() const {
    const int64_t p = do_tell();
    if (window_start < 0) return p;
    if (p < window_start || p > end()) return -1;
    return p - window_start;
}

MemFontStream::MemFontStream(const uint8_t* data, int64_t size)
    : data_(const_cast<uint8_t*>(data)), size_(size) {
    length = size;
}

// The copy shares the caller's bytes and the window, but starts unopened at absolute position 0.
std::unique_ptr<FontStream> MemFontStream::clone() const {
    auto s = std::make_unique<MemFontStream>(data_, size_);
    s->window_start = window_start;
    s->window_end = window_end;
    return s;
}

int32_t MemFontStream::do_read(int64_t* count, uint8_t* buf) {
    // Running short is no error here: the count shrinks, and read_exact turns that into
    // kFitPastEnd.
    const int64_t avail = pos_ < size_ ? size_ - pos_ : 0;
    const int64_t n = *count < avail ? *count : avail;
    if (n > 0) std::memcpy(buf, data_ + pos_, size_t(n));
    pos_ += n > 0 ? n : 0;
    *count = n > 0 ? n : 0;
    return 0;
}

int32_t MemFontStream::do_write(int64_t* count, const uint8_t* buf) {
    const int64_t avail = pos_ < size_ ? size_ - pos_ : 0;
    const int64_t n = *count < avail ? *count : avail;
    if (n > 0) std::memcpy(data_ + pos_, buf, size_t(n));
    pos_ += n > 0 ? n : 0;
    *count = n > 0 ? n : 0;
    return 0;
}
