// Venue file-service storage: the server's and client's folders on the RAM disk,
// the version marker, framed files, ".info" lists, ".written" markers and the
// small file helpers every venue component uses. Paths are host paths.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

constexpr uint32_t kLfsPartBytes = 32768;
constexpr size_t kLfsMaxInfoName = 256;  // with the terminating NUL

// The RAM-disk folder the roots live in; set by start-up (tests point it elsewhere).
void lfs_set_storage_base(const std::string& base);
const std::string& lfs_storage_base();
const char* lfs_version_marker_name();

struct LfsBase {
    std::string root;
    bool has_version_marker() const;
    bool touch_version_marker() const;
    // Removes the root when its marker is missing, makes it again and marks it.
    void check_root() const;
};
std::string lfs_join_root(const LfsBase& base, const std::string& name);

// Whole-process file lock around multi-step venue file work.
void lfs_file_lock();
void lfs_file_unlock();

// Reads a file (framed: checks and strips the 16-byte header). `limit` 0 reads all
// that is available; offset > 0 starts there. False on any failure.
bool lfs_read_file(const std::string& path, std::string* out, uint32_t limit, int64_t offset, bool framed);
long lfs_write_file(const std::string& path, const void* data, size_t size);
// position < 0 truncates, 0 appends, > 0 overwrites from there (file must hold that many bytes).
long lfs_write_file_at(const std::string& path, const void* data, size_t size, int64_t position);
long lfs_write_file_framed(size_t size, const void* data, const std::string& path, int64_t position, bool framed);
// The 16-byte frame header of a body.
std::string lfs_frame_header(const void* data, size_t size);
bool lfs_file_crc32(const std::string& path, uint32_t* crc, uint64_t* size);
int lfs_rename(const std::string& from, const std::string& to);
bool lfs_path_exists(const std::string& path);
bool lfs_touch(const std::string& path);

struct LfsInfoEntry {
    uint32_t id = 0, word_a = 0, parts_total = 0, parts_received = 0, word_b = 0, crc = 0;
    std::string name;
};
struct LfsInfo {
    uint32_t header[8] = {};  // version, sec, min, hour, mday, mon, year-1900, owner word
    std::vector<LfsInfoEntry> entries;
};
std::string lfs_info_serialise(const LfsInfo& info);
bool lfs_info_parse(const uint8_t* data, size_t count, LfsInfo* info);
bool lfs_info_read(const std::string& folder, LfsInfo* info);
bool lfs_info_write(const std::string& folder, const LfsInfo& info);
const LfsInfoEntry* lfs_info_find(const LfsInfo& info, uint32_t id);
bool lfs_info_find_pending(const LfsInfo& list, uint32_t* id, uint32_t* parts_received, const LfsInfo& other);

// ".written" progress marker beside a data file.
bool lfs_written_get(const std::string& data_path, uint64_t* count);
bool lfs_written_set(const std::string& data_path, uint64_t count);

struct LfsFileEntry {
    std::string path;
    int64_t access_time = 0, write_time = 0;  // seconds
    uint32_t size = 0;
};
// Recursive walk of a folder (given as "folder/*" or the folder itself), depth first.
void lfs_list_files(std::vector<LfsFileEntry>* out, const std::string& pattern);
void lfs_delete_listed(const std::string& pattern);
void lfs_prune_oldest(const std::vector<LfsFileEntry>& files);
bool lfs_remove_tree(const std::string& folder);
void lfs_split_words(std::vector<std::string>* out, const std::string& text, const char* delims = " \t\n");

// Maps a relative path from a peer or an archive into `base`: no absolute or drive
// paths, no "..", no links on the way; false when it would leave the base.
bool lfs_confine_path(const std::string& base, const std::string& rel, std::string* out);

// Mapped-file style positioned access for large files.
size_t mapped_write_at(size_t count, const std::string& path, uint64_t offset, const void* bytes, bool flush);
long mapped_read_at(const std::string& path, uint64_t offset, void* out, size_t count);
bool mapped_crc_matches(const std::string& path, uint64_t offset, size_t count, uint32_t expected);
