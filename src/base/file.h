// File layer: storage roots and path helpers, whole-file and range loads (raw and
// gzip), and the asynchronous file requests stepped once per frame. Every data
// file of the game is read through here. Not an archive reader (filearc.h).
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

struct InflateRec;
struct AdxfFile;

// Request states.
enum : int32_t {
    FREQ_IDLE = 0,
    FREQ_QUEUED = 1,
    FREQ_OPENING = 2,
    FREQ_READING = 3,
    FREQ_DELIVER = 4,
    FREQ_DONE = 5,
    FREQ_CLOSING = 7,
    FREQ_FAILED = 10,
};

using FileReqCallback = bool (*)(void* data, void* user);

struct FileRequest {
    int32_t state = 0;
    bool async = true;
    bool adxf = false;
    bool gz = false;
    bool leave_list = false;
    char path[128] = {};
    uint8_t* buffer = nullptr;
    uint32_t buffer_size = 0;
    uint32_t size = 0;
    uint32_t offset = 0;
    uint32_t length = 0;
    InflateRec* inflate = nullptr;
    uint8_t* decoded = nullptr;
    uint32_t decoded_size = 0;
    uint32_t consumed = 0;
    std::FILE* stream = nullptr;
    uint8_t* cursor = nullptr;
    uint32_t read = 0;
    AdxfFile* adxf_file = nullptr;
    bool adxf_started = false;
    FileReqCallback callback = nullptr;
    void* user = nullptr;
    float progress = 0.f;
    int32_t tries = 0;
    uint32_t read_usec = 0;
    bool error = false;
    uint8_t* gz_tail = nullptr;  // sectors holding a gzip file's size trailer (asynchronous path)
};

struct FileSysState {
    int32_t open_count = 0;
    std::vector<FileRequest*> pending;  // not owned
    bool pending_alive = true;          // false once the file task has freed the list
    uint32_t file_last_size = 0;
    int32_t open_limit = 3;
    bool roots_enabled = false;
    bool root1_enabled = false;
    bool root0_enabled = false;
};

FileSysState* fs_state();

// Set-up. base_dir is the storage base ("." or a drive such as "Y:"), ext_dir the
// extension directory; roots: 0 base/opt, 1 base/patch, 2 ext_dir, 3 "local".
void fs_init(const char* base_dir = ".", const char* ext_dir = "./extend");
const char* fs_root(int index);

// Paths. Game paths may carry drive letters; they are mapped to host paths
// (plat_map_path) only where the file system is asked.
bool path_is_absolute(const char* path);
bool path_is_absolute(const std::string& path);
bool fs_map_path(const char* name, char out[128]);
bool fs_map_path_string(std::string* out, const std::string& name);
bool file_req_prepare(FileRequest** slot, const char* name);
void path_make_absolute(const char* path, std::string& out);
void fs_resolve_path(const char* name, std::string& out, bool make_absolute);
void fs_get_current_dir(std::string& out);
void path_dirname(char* buffer);
void path_dirname_string(std::string& path);
void path_basename(const char* suffix, char* buffer);
void path_basename_string(const char* suffix, std::string& out, const std::string& path);
void path_strip_dirs(std::string& path);
std::string fs_host_path(const char* game_path);

// Requests.
void file_req_init(FileRequest* r);
bool file_req_open(FileRequest* r);
bool file_req_alloc(FileRequest* r);
bool file_req_read_chunk(FileRequest* r, bool piece);
void file_req_inflate_all(FileRequest* r);
bool file_req_finish_inflate(FileRequest* r, bool check);
void file_req_close(FileRequest* r);
uint32_t file_sector_span(uint32_t offset, uint32_t count);
void delete_owned(FileRequest** slot);

// Whole-file loads (synchronous). Buffers are heap blocks tagged "FILE".
uint8_t* load_file(const char* name);
uint8_t* file_load_sync(const char* name, FileRequest** slot);
uint8_t* file_load_range(const char* name, FileRequest** slot, uint32_t size, uint32_t offset);
uint8_t* load_file_block(const char* name, void* buffer, uint32_t size, uint32_t offset);
bool file_exists(const char* name);
int32_t file_size_of(const char* path);
bool file_rename(const char* from, const char* to);
int file_delete_older(const char* pattern);

// Gzip helpers.
bool file_is_gz_name(const char* name);
uint32_t file_gz_size(FileRequest* r);
// Header length of a gzip member held in data[0..len): -3 when it is bad or runs past len.
int32_t gz_header_size(const uint8_t* data, size_t len);
InflateRec* gz_stream_new();
void gz_stream_delete(InflateRec* rec);
void gz_stream_init(uint8_t* out, InflateRec* rec, uint32_t out_size);
uint32_t gz_stream_feed(const uint8_t* data, uint32_t count, InflateRec* rec);
bool gz_stream_running(const InflateRec* rec);
uint32_t gz_stream_phase(const InflateRec* rec);
int32_t gz_inflate_memory(uint32_t count, const uint8_t* data, uint8_t* output, uint32_t* capacity);
// A gzip member by its magic bytes (1F 8B, deflate), whatever the file is called.
bool gz_magic(const uint8_t* data, size_t size);
// The whole member inflated into a new block (mem_free it), sized by its trailer and
// bounded as any gzip file; null (and *out_size 0) when it is not one or is damaged.
uint8_t* gz_inflate_image(const uint8_t* data, size_t size, size_t* out_size);

// Asynchronous requests (main thread only).
bool file_req_load_async(const char* name, FileRequest** slot);
bool file_req_load_range_async(const char* name, FileRequest** slot, uint32_t length, uint32_t offset);
void file_req_step(FileRequest* r);
bool file_req_step_adxf(FileRequest* r);
void fs_step();
void fs_flush_pending(FileSysState* state);
bool file_req_cancel(FileRequest* r);
bool file_req_release(FileRequest* r);
uint8_t* file_req_resize(FileRequest** slot, uint32_t size);
// The file task (id 21, priority 15, runs while paused): its update flushes the
// pending list; its exit frees the list (the requests stay with their owners).
void fs_open_file_task();
void fs_file_task_exit();
