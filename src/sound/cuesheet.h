// Cue sheets of our sound kit: a small file of numbered cues, each 16-bit PCM
// (mono or stereo) at its own rate. romtool writes them; the kit reads them.
//
// Layout (little-endian): "QCSB", u32 version 1, u32 cue count, then one 16-byte
// entry per cue {u16 cue index, u8 format (0 = PCM16), u8 channels (1 or 2),
// u32 sample rate, u32 data offset, u32 data size}; the data lies anywhere after
// the entries.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr uint32_t CUESHEET_MAX_CUES = 4096;
constexpr uint32_t CUESHEET_MAX_SAMPLES = 1u << 24;  // per cue and channel (about 6 minutes at 48 kHz)

struct CueData {
    uint16_t index = 0;
    uint8_t channels = 1;
    uint32_t rate = 48000;
    std::vector<int16_t> pcm;  // interleaved
};

// False (with a reason) for anything malformed; out holds the cues on success.
bool cuesheet_parse(const uint8_t* data, size_t size, std::vector<CueData>& out, std::string& err);
std::vector<uint8_t> cuesheet_write(const std::vector<CueData>& cues);
