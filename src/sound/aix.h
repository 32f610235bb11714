// The two-track music file ("Surround.aix"): "QAIX", u32 track count (always 2), then per
// track {u32 offset, u32 size}, little-endian; each track is an ADX stream of its own in
// the same file. Track 0 plays on the main pair, track 1 on the second pair.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

constexpr uint32_t AIX_HEADER_SIZE = 24;

struct AixTracks {
    uint64_t offset[2];
    uint64_t size[2];
};

// The header of a file of file_size bytes; false with *why for a bad one (every track
// must lie after the header and inside the file).
bool aix_parse_header(const uint8_t* data, size_t n, uint64_t file_size, AixTracks* out, const char** why);
// Reads and checks the header of a host file; a refusal is logged.
bool aix_read_tracks(const char* host_path, AixTracks* out);
std::vector<uint8_t> aix_write(const std::vector<uint8_t>& track0, const std::vector<uint8_t>& track1);
