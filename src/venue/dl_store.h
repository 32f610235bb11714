// The download manager's store: finished files in the store folder, one empty info file
// per finished file whose name carries its version data, and the work folder with the
// partial files and their downloaded info files. Everything a download needs to resume
// lives in these folders.
#pragma once
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "venue/dl_client.h"

struct FileVersionInfo {
    uint32_t version = 0, checksum = 0, attr = 0, release = 0, zero = 0;
};

// Piece state bytes.
constexpr uint8_t DL_PIECE_MISSING = 0;
constexpr uint8_t DL_PIECE_FETCHED = 1;
constexpr uint8_t DL_PIECE_ALL_DONE = 0xFF;

struct DownloadEntry {
    std::string store, info, work;  // folders
    DownloadUrl url;
    std::string name, work_path, final_path;
    uint64_t size = 0;
    uint32_t version = 0, checksum = 0, attr = 0;
    uint64_t release = 0;
    uint32_t piece_size = 0;
    bool info_loaded = false;
    std::vector<uint32_t> piece_sums;
    uint32_t piece_count = 0, pieces_done = 0;
    std::vector<uint8_t> states;
    FileVersionInfo stored;
};

struct DownloadList {
    std::vector<DownloadEntry> entries;
    bool delete_stray = false, accept_newer = false;
    std::string store, info, work;  // folders
    int32_t report_interval = 0;
    int32_t intervals[4] = {};
    int32_t slots[48] = {};
    uint32_t chunk_size = 0;
    int64_t release_time = 0;
    int32_t instruction = 0;  // the instruction id, -1 when the instruction was refused
    std::string agent;
};

// What the store holds: names with a valid info file and their version data.
struct MfetcherStatus {
    std::set<std::string> names;
    std::map<std::string, FileVersionInfo> versions;
    int32_t code = 0;
    std::string progress;
};

std::string info_name_suffix(const FileVersionInfo& v);
bool info_name_parse(const std::string& name, FileVersionInfo& out);
// Parses an info file held in memory into the entry; 0 or -1.
int info_file_parse(const uint8_t* data, size_t len, DownloadEntry& e);
// Builds an info file for the given content (used by the serving side and tests).
std::vector<uint8_t> info_file_build(const std::string& content, uint32_t version, uint32_t attr,
                                     uint32_t piece_size);
uint32_t adler32_file(const std::string& path);  // 0 when it cannot be read

// store: store folder; info_name: the info folder's name below it.
int dlentry_setup(DownloadEntry& e, const std::string& store, const std::string& info_name,
                  const std::string& url, uint32_t version);
bool dlentry_current(const DownloadEntry& e, bool accept_newer);
uint32_t dlentry_piece_length(const DownloadEntry& e, uint32_t index);
int dlstore_load_work_info(DownloadEntry& e);
void dlstore_refresh(DownloadList& list);
bool dlstore_all_complete(const DownloadList& list);
// -1, or the number of names installed plus the names removed (stray stored files,
// only with the delete-stray flag).
int dlstore_install(DownloadList& list);

// Deletes stored files without one valid, matching info file and info files without a
// stored file.
void dlstore_sweep(const std::string& store, const std::string& info);
int dlstore_status_scan(const std::string& store, const std::string& info, MfetcherStatus& st);
void dlstore_load_all_work_info(DownloadList& list);
void dlstore_classify(const DownloadList& list, const std::set<std::string>& stored,
                      std::set<std::string>& current, std::set<std::string>& install,
                      std::set<std::string>& remove);
// Deletes every work-folder file that is not an entry's partial or info file.
void dlstore_cleanup_work(const DownloadList& list);

void dl_mark_all_done(DownloadEntry& e);
void dl_mark_fetched(DownloadEntry& e, uint32_t index);

// One range request per call of step, so the caller can pace the downloads.
class DownloadChecksumManager {
public:
    int step(DownloadList& list);  // 0 more to do, 1 every entry checked, 3 retry later
private:
    uint32_t next_ = 0;
    int phase_ = 0;  // of the current entry: 0 start, 1 load info, 2 fetch info, 3 check, 4 done
};

class DownloadFilesManager {
public:
    int step(DownloadList& list);  // 0 progress, 1 no piece missing, 2 write failure, 3 retry
private:
    uint32_t last_ = UINT32_MAX;
    bool active_ = false;
    uint32_t entry_ = 0, piece_ = 0, chunks_done_ = 0;
    std::vector<uint8_t> buf_;
};

int dl_fetch_info(DownloadEntry& e, const std::string& agent);
uint32_t dl_check_work_file(DownloadEntry& e, std::vector<uint32_t>& sums);
// 0 written, -1 cannot open, -2 checksum mismatch, -3 write failed.
int dl_write_piece(const uint8_t* bytes, size_t len, DownloadEntry& e, uint32_t index);
bool dl_write_failed();
