// .pfa archives: a sorted directory of named members stored raw or deflated.
// Members are read synchronously or over frames through file requests. The
// directory stays as loaded; offsets are resolved on access and checked once.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "base/file.h"

struct FileArc;

class FileArcRead {
public:
    virtual ~FileArcRead() = default;
    int32_t state = 0;  // 0 idle, 1 requested, 2 reading, 3 loaded (callback pending), 4 ready
    FileArc* archive = nullptr;
    int32_t entry = -1;       // directory index
    uint8_t* data = nullptr;  // the member's decoded bytes
    uint32_t size = 0;        // their count (the entry's size)
    FileReqCallback callback = nullptr;
    void* user = nullptr;
    std::string name;  // base name of the member
    FileRequest* request = nullptr;
    bool owned = false;  // data is a block of its own ("FARC"), not the request's buffer
};

void arc_manager_create();
void arc_manager_free();
bool arc_manager_exists();
// The archive for a path, or null (create: make it when absent).
FileArc* arc_get(const char* path, bool create);
uint32_t arc_dir_state(const FileArc* arc);
uint32_t arc_entry_count(const FileArc* arc);
// Entry fields by index (bounds-checked; false when out of range).
bool arc_entry(const FileArc* arc, int32_t index, const char** name, uint32_t* data_offset, uint32_t* size,
               uint32_t* stored_size);

bool open_archive(const char* path);
bool load_archive_directory(FileArc* arc);
bool open_archive_member(const char* archive_path, FileArcRead** out, const char* member);
uint8_t* read_archive_member(FileArcRead* read);
int32_t arc_find_entry(const FileArc* arc, const char* name);
bool close_archive_member(FileArcRead** handle);
bool arc_read_close(FileArcRead* read);
uint8_t* arc_read_resize(uint32_t size, FileArcRead* read);
void arc_manager_step();
void step_archive_directory(FileArc* arc);
void arc_read_step(FileArcRead* read);
void arc_reset(FileArc* arc);
bool arc_member_inflate(uint32_t stored_size, const uint8_t* stored, uint8_t* output, uint32_t output_size,
                        uint32_t* decoded);

// The shared member-read slot of the shader loader.
FileArcRead** arc_shared_read_slot();
uint32_t arc_shared_read_size();
void arc_shared_read_close();

// Checks a directory block image: count entries of 16 bytes, every name inside the
// block and NUL-terminated there. Used by the loader and the fuzz target.
bool arc_directory_valid(const uint8_t* block, uint32_t block_size, uint32_t count, uint32_t dir_offset);

// Writer (romtool and tests).
enum PfaStorage { PFA_RAW = 0, PFA_DEFLATE = 1, PFA_GZIP = 2 };
struct PfaMember {
    std::string name;              // base name
    uint32_t size = 0;             // decoded size
    std::vector<uint8_t> stored;   // bytes as stored (raw when stored.size() == size)
};
// Stores data raw, as a bare deflate stream or as one gzip member. A compressed
// form that happens to be as long as the data is stored raw instead.
PfaMember pfa_member(const std::string& name, const std::vector<uint8_t>& data, PfaStorage how);
// A whole archive with its directory sorted by name; empty when two names repeat.
std::vector<uint8_t> pfa_write(std::vector<PfaMember> members);
