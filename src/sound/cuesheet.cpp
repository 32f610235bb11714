/*
 * Converts between a packed cue sheet and a list of cues with 16-bit samples. The layout is a
 * 12-byte header, one 16-byte entry per cue, then the sample data the entries point to. The parser
 * checks each entry before copying its samples and stops at the first bad one, while the writer
 * does not check its input.
 */
#include "sound/cuesheet.h"

#include "base/bytes.h"

using namespace bytes;

namespace {
constexpr uint32_t kMagic = 0x42534351;  // "QCSB"
constexpr size_t kHeader = 12;
constexpr size_t kEntry = 16;
}  // namespace

bool cuesheet_parse(const uint8_t* data, size_t size, std::vector<CueData>& out, std::string& err) {
    out.clear();
    if (!data || size < kHeader) return err = "too short", false;
    if (get_u32le(data) != kMagic) return err = "bad magic", false;
    if (get_u32le(data + 4) != 1) return err = "unknown version", false;
    const uint32_t count = get_u32le(data + 8);
    if (count > CUESHEET_MAX_CUES) return err = "too many cues", false;
    // The count was limited first, and the header is subtracted from the size instead of added to
    // the entries. Two cues need 32 bytes after the header, so 44 in all.
    if (size - kHeader < size_t(count) * kEntry) return err = "entries past the end", false;
    out.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* e = data + kHeader + size_t(i) * kEntry;
        CueData c;
        c.index = get_u16le(e);
        const uint8_t format = e[2];
        c.channels = e[3];
        c.rate = get_u32le(e + 4);
        const uint32_t off = get_u32le(e + 8), len = get_u32le(e + 12);
        if (format != 0) return err = "unknown cue format", false;
        if (c.channels != 1 && c.channels != 2) return err = "bad channel count", false;
        if (c.rate < 8000 || c.rate > 96000) return err = "bad sample rate", false;
        // Written as a subtraction because off + len could wrap in 32 bits: 0xfffffff0 + 0x20
        // would come out as 0x10.
        if (off > size || len > size - off) return err = "cue data past the end", false;
        const uint32_t frame_bytes = 2u * c.channels;
        // Stereo frames are 4 bytes, so a length of 6 is refused there but is three whole frames
        // in mono.
        if (len % frame_bytes != 0) return err = "partial sample frame", false;
        if (len / frame_bytes > CUESHEET_MAX_SAMPLES) return err = "cue too long", false;
        // An index may appear once only. On this or a later failure, out still holds the cues read
        // so far, so it counts only after true.
        for (const CueData& o : out)
            if (o.index == c.index) return err = "cue index repeated", false;
        c.pcm.resize(len / 2);
        for (size_t k = 0; k < c.pcm.size(); ++k) c.pcm[k] = int16_t(get_u16le(data + off + 2 * k));
        out.push_back(std::move(c));
    }
    return true;
}

std::vector<uint8_t> cuesheet_write(const std::vector<CueData>& cues) {
    size_t total = kHeader + cues.size() * kEntry;
    for (const CueData& c : cues) total += c.pcm.size() * 2;
    std::vector<uint8_t> b(total);
    put_u32le(b.data(), kMagic);
    put_u32le(b.data() + 4, 1);
    put_u32le(b.data() + 8, uint32_t(cues.size()));
    // Offsets count from the start of the file, so the first cue's data begins right after the
    // last entry: 44 for two cues.
    size_t off = kHeader + cues.size() * kEntry;
    for (size_t i = 0; i < cues.size(); ++i) {
        const CueData& c = cues[i];
        uint8_t* e = b.data() + kHeader + i * kEntry;
        put_u16le(e, c.index);
        e[2] = 0;
        e[3] = c.channels;
        put_u32le(e + 4, c.rate);
        put_u32le(e + 8, uint32_t(off));
        put_u32le(e + 12, uint32_t(c.pcm.size() * 2));
        for (int16_t s : c.pcm) {
            put_u16le(b.data() + off, uint16_t(s));
            off += 2;
        }
    }
    return b;
}
