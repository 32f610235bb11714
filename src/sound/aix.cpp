/*
 * Checks, reads and builds the 24-byte header of a two-track file. Reading from disk goes through
 * the same parser as data already in memory, so both keep the same rules. The writer puts the
 * tracks back to back right behind the header.
 */
#include "sound/aix.h"

#include <cstdio>
#include <string>

#include "base/bytes.h"
#include "base/log.h"

using namespace bytes;

namespace {
constexpr uint32_t kMagic = 0x58494151;  // "QAIX"
}

bool aix_parse_header(const uint8_t* data, size_t n, uint64_t file_size, AixTracks* out, const char** why) {
    const char* dummy;
    if (!why) why = &dummy;
    if (!data || !out || n < AIX_HEADER_SIZE || file_size < AIX_HEADER_SIZE) {
        *why = "shorter than its header";
        return false;
    }
    if (get_u32le(data) != kMagic) {
        *why = "not a two-track file";
        return false;
    }
    if (get_u32le(data + 4) != 2) {
        *why = "track count is not 2";
        return false;
    }
    for (int t = 0; t < 2; ++t) {
        const uint64_t off = get_u32le(data + 8 + 8 * t), size = get_u32le(data + 12 + 8 * t);
        // Both fields are widened to 64 bits, so their sum cannot wrap. In a 100-byte file a track
        // at 24 may have 76 bytes, as 24 + 76 is not above 100; 77 bytes are refused.
        if (off < AIX_HEADER_SIZE || size == 0 || off + size > file_size) {
            *why = "a track lies outside the file";
            return false;
        }
        // Track 0 is stored before track 1 is checked, so out is only meaningful after a true
        // return.
        out->offset[t] = off;
        out->size[t] = size;
    }
    return true;
}

bool aix_read_tracks(const char* host_path, AixTracks* out) {
    std::FILE* f = host_path ? std::fopen(host_path, "rb") : nullptr;
    if (!f) return false;  // a missing file is the caller's retry, not a bad one
    uint8_t head[AIX_HEADER_SIZE];
    const size_t n = std::fread(head, 1, sizeof head, f);
    // Stays 0 when seeking or telling fails, and the parser then refuses the file as too short.
    uint64_t size = 0;
    if (std::fseek(f, 0, SEEK_END) == 0) {
        const long end = std::ftell(f);
        size = end > 0 ? uint64_t(end) : 0;
    }
    std::fclose(f);
    const char* why = nullptr;
    if (aix_parse_header(head, n, size, out, &why)) return true;
    // The player retries every frame: say it once per file.
    static std::string last_refused;
    if (last_refused != host_path) log_print(3, "sound: %s refused: %s\n", host_path, why);
    last_refused = host_path;
    return false;
}

std::vector<uint8_t> aix_write(const std::vector<uint8_t>& track0, const std::vector<uint8_t>& track1) {
    std::vector<uint8_t> out(AIX_HEADER_SIZE);
    put_u32le(&out[0], kMagic);
    put_u32le(&out[4], 2);
    const std::vector<uint8_t>* tracks[2] = {&track0, &track1};
    for (int t = 0; t < 2; ++t) {
        // The size so far is this track's offset: 24 for track 0, then 124 for track 1 after a
        // 100-byte track 0. The header is indexed afresh on each pass because insert() can move
        // the buffer.
        put_u32le(&out[8 + 8 * size_t(t)], uint32_t(out.size()));
        put_u32le(&out[12 + 8 * size_t(t)], uint32_t(tracks[t]->size()));
        out.insert(out.end(), tracks[t]->begin(), tracks[t]->end());
    }
    return out;
}
