// Sector reader for asynchronous file requests: a file is opened without
// blocking, then whole 2048-byte sectors are read into a caller's buffer on a
// worker thread while the main thread polls. Only what the file requests need.
#pragma once
#include <cstdint>

constexpr uint32_t ADXF_SECTOR = 2048;

// Status values of adxf_status.
enum : int32_t {
    ADXF_STAT_STOP = 1,     // open, no read running
    ADXF_STAT_READING = 2,  // a read is running
    ADXF_STAT_READEND = 3,  // the last started read has completed
    ADXF_STAT_ERROR = 4,    // the open or a read failed
};

struct AdxfFile;

// Opens the host path for reading; null when it cannot be opened. Its size is
// learned on the worker thread: poll adxf_open_done before asking for it.
AdxfFile* adxf_open(const char* host_path);
bool adxf_open_done(AdxfFile* f);
int32_t adxf_status(AdxfFile* f);
uint32_t adxf_size_bytes(AdxfFile* f);
uint64_t adxf_size_bytes64(AdxfFile* f);   // the size as it is, not clamped
uint32_t adxf_size_sectors(AdxfFile* f);
// Positions the next read at a sector counted from the start of the file.
bool adxf_seek(AdxfFile* f, uint32_t sector);
// Starts reading n sectors into buf (n * 2048 bytes); a running read is refused.
// Bytes past the end of the file read as zero.
bool adxf_read_start(AdxfFile* f, uint32_t sectors, void* buf);
uint32_t adxf_sectors_read(AdxfFile* f);
// Stops any read, waits for the worker and frees the handle.
void adxf_close(AdxfFile* f);
// While on, adxf_open and adxf_read_start return only once the worker has learned the size or
// finished the read: what the caller polls next no longer depends on how soon the worker got a
// core, so a run's loadings take the same frames every time (a seeded test run). Off by default.
void adxf_set_synchronous(bool on);
bool adxf_synchronous();
