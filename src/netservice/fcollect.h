// The collected-files upload: on the title server's order, copies the matching files of
// one source into a private snapshot folder, records each file's size and CRC-32, and
// hands the files to the session chunk by chunk, no faster than the order allows. A
// state file lets an interrupted upload resume after a restart.
//
// Only files that lie inside the allowed folders (by default the storage root's log
// and data folders) can be chosen, each reached without passing a link.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct NuplFileChunk;
struct NuplFileResult;

using FcollectSend = bool (*)(const NuplFileChunk& chunk);
using FcollectAck = bool (*)(NuplFileResult* out);
// Fills the source folder; 0 ready, 1 not yet, anything else failed.
using FcollectSource = int (*)(std::string* folder);

struct FileCollectEntry {
    std::string name;  // relative to the snapshot folder, "/" separators
    uint32_t size = 0;
    uint32_t crc = 0;
};

struct FileCollectSet {
    int32_t id = 0;  // 0: no collection
    int32_t kind = 0;
    std::string pattern;
    uint32_t chunk_size = 0;
    uint32_t interval = 0;
    int64_t created = 0;
    std::string folder;
    std::vector<FileCollectEntry> entries;
    uint32_t file_cursor = 0;
    uint32_t chunk_cursor = 0;
};

void fcollect_start(FcollectSend send, FcollectAck ack);
bool fcollect_request(int32_t id, int32_t kind, const std::string& pattern, int32_t chunk_size, int32_t interval);
// fcollect_request and, when it took the order, the start of the collection.
void fcollect_order(int32_t id, int32_t kind, const std::string& pattern, int32_t chunk_size, int32_t interval);
void fcollect_step();
// Installs the provider of a source kind (4 venue server, 5 venue file client); a
// failed collection of that kind is tried again.
void fcollect_set_source(int kind, FcollectSource provider);

// Setup and state, for the start-up code and tests.
void fcollect_set_root(const std::string& root);  // the working root (host path)
void fcollect_set_game_folder(const std::string& folder);
void fcollect_set_allowed_folders(const std::vector<std::string>& folders);
void fcollect_reset();
int fcollect_state();
const FileCollectSet& fcollect_set();
const std::vector<std::string>& fcollect_listed();
std::string fcollect_state_path();
std::string fcollect_work_path();

// State-file image of a set, and its reader (false for anything that does not match).
std::vector<uint8_t> fcollect_serialize(const FileCollectSet& set);
bool fcollect_parse(const uint8_t* data, size_t size, FileCollectSet* out);
