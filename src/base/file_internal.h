// Shared between the file layer's own sources; not for other modules.
#pragma once
#include <cstdint>

struct FileRequest;

// The largest file the layer reads (raw bytes): every buffer size derived from it,
// rounded up to whole sectors, still fits the layer's 32-bit sizes.
constexpr uint64_t kFileMaxBytes = 0x40000000u;
struct InflateRec;

void file_msg(const char* fmt, ...) __attribute__((format(printf, 1, 2)));   // failures
void file_note(const char* fmt, ...) __attribute__((format(printf, 1, 2)));  // retries
bool gz_size_plausible(uint32_t decoded, uint64_t compressed);
bool file_req_open_adxf(FileRequest* r);
void file_req_close_adxf(FileRequest* r);
void file_req_inflate_n(FileRequest* r, uint32_t n);
void file_req_reuse(FileRequest* r);
uint32_t gz_stream_total(const InflateRec* rec);
// Decoding ended in an error (the stream will never end).
bool gz_stream_failed(const InflateRec* rec);
