// A small writer of stream ZIP archives for the unpacker tests and fuzz seeds.
#pragma once
#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/bytes.h"
#include "base/crc32.h"

struct ZipSpec {
    std::string name;
    std::string data;
    uint16_t method = 8;
    bool descriptor = false;       // flag bit 3, sizes after the data
    bool descriptor_sig = true;
    bool zip64_short_extra = false;  // sizes 0xFFFFFFFF and a 16-byte ZIP64 block
    int64_t crc_delta = 0;         // added to the true CRC (a damaged archive)
    int64_t usize_delta = 0;       // added to the declared size
    std::string extra{};           // the extra field as stored (without the ZIP64 block)
};

inline std::string zip_deflate_raw(const std::string& in) {
    z_stream zs = {};
    deflateInit2(&zs, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&zs, uLong(in.size())) + 16, '\0');
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    zs.avail_in = uInt(in.size());
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = uInt(out.size());
    deflate(&zs, Z_FINISH);
    out.resize(zs.total_out);
    deflateEnd(&zs);
    return out;
}

inline void zip_put16(std::string& s, uint16_t v) { uint8_t b[2]; bytes::put_u16le(b, v); s.append(reinterpret_cast<char*>(b), 2); }
inline void zip_put32(std::string& s, uint32_t v) { uint8_t b[4]; bytes::put_u32le(b, v); s.append(reinterpret_cast<char*>(b), 4); }

inline std::string zip_entry(const ZipSpec& e) {
    std::string comp = e.method == 8 ? zip_deflate_raw(e.data) : e.data;
    uint32_t crc = uint32_t(int64_t(calc_crc32(int64_t(e.data.size()), e.data.data())) + e.crc_delta);
    uint32_t usize = uint32_t(int64_t(e.data.size()) + e.usize_delta);
    std::string s;
    zip_put32(s, 0x04034b50);
    zip_put16(s, 20);
    zip_put16(s, e.descriptor ? 8 : 0);
    zip_put16(s, e.method);
    zip_put16(s, 0);
    zip_put16(s, 0);
    bool hide = e.descriptor;
    zip_put32(s, hide ? 0 : crc);
    zip_put32(s, e.zip64_short_extra ? 0xFFFFFFFFu : (hide ? 0 : uint32_t(comp.size())));
    zip_put32(s, e.zip64_short_extra ? 0xFFFFFFFFu : (hide ? 0 : usize));
    zip_put16(s, uint16_t(e.name.size()));
    zip_put16(s, uint16_t(e.zip64_short_extra ? 20 : e.extra.size()));
    s += e.name;
    if (!e.zip64_short_extra) s += e.extra;
    if (e.zip64_short_extra) {
        zip_put16(s, 1);
        zip_put16(s, 16);
        s.append(16, '\0');
    }
    s += comp;
    if (e.descriptor) {
        if (e.descriptor_sig) zip_put32(s, 0x08074b50);
        zip_put32(s, crc);
        zip_put32(s, uint32_t(comp.size()));
        zip_put32(s, usize);
    }
    return s;
}

// Entries followed by the start of a central directory, which ends the stream.
inline std::string zip_archive(const std::vector<ZipSpec>& entries, bool central = true) {
    std::string s;
    for (const auto& e : entries) s += zip_entry(e);
    if (central) {
        zip_put32(s, 0x02014b50);
        s.append(42, '\0');
    }
    return s;
}
