// Sync lists (text lines in framed ".info" files), install targets and the
// switch that makes an unpacked release live at start-up.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct SyncListEntry {
    std::string name;
    uint32_t checksum = 0;
    int32_t version = 0;
    int32_t attributes = 0;  // bit 0: an archive to install
    int64_t release_time = 0;
    std::string folder;
};
using SyncList = std::vector<SyncListEntry>;

struct SyncTarget {
    std::string pattern;
    std::string live_folder;
    bool many_archives = false;
};

bool sync_list_parse_line(const std::string& line, SyncListEntry* out);
void sync_list_format_line(const SyncListEntry& e, std::string* out);
void sync_list_parse_text(const std::string& text, SyncList* list);
void sync_list_load(SyncList* list, const std::string& path);
void sync_list_save(const SyncList& list, const std::string& path);
bool sync_entry_write(const SyncListEntry& e, const std::string& path);
bool sync_entry_read(const std::string& path, SyncListEntry* out);
bool sync_folder_entry_read(const std::string& folder, SyncListEntry* out);
bool sync_folder_list_read(const std::string& folder, SyncList* out);
const SyncListEntry* sync_list_find(const SyncList& list, const std::string& name);
void sync_list_remove(SyncList* list, const SyncListEntry& e);
void sync_folder_list_remove(const SyncListEntry& e, const std::string& folder);
int32_t sync_folder_find_match(const std::string& pattern, int32_t start, SyncListEntry* out, const std::string& folder);
bool sync_name_match(const char* pattern, const char* name);

std::string sync_work_folder(const std::string& live_folder);
void lfs_sync_add_target(const SyncTarget& t);
void lfs_sync_clear_targets();
const std::vector<SyncTarget>& lfs_sync_targets();
// Calendar seconds (UTC) of the machine's clock: the default of the venue's imports'
// sync_clock, which release times are compared with.
int64_t lfs_sync_wall_clock();

// The points of a switch between which a power cut may fall; a hook sees each one
// before it happens (tests cut the process there).
enum SyncSwitchStep {
    kSwitchDropLeftover = 1, kSwitchLiveToBackup, kSwitchReleaseToLive, kSwitchDropBackup,
    kSwitchRestoreBackup, kSwitchDone,
};
// The log's line for a finished step of a release switch.
void lfs_sync_note_step(int step);

bool sync_release_ready(const std::string& live_folder, bool many_archives);
bool sync_switch_target(const std::string& live_folder, bool many_archives);
void sync_drop_installed_archive(const SyncTarget& t);
bool lfs_sync_apply_releases();

// The calendar seconds of the imports' sync_clock.
int64_t lfs_sync_now();
// First index from start whose entry of a is missing from b or differs in checksum,
// version or attributes; -1 when none.
int32_t sync_list_first_change(int32_t start, const SyncList& a, const SyncList& b, SyncListEntry* out);
int32_t mfsync_folder_version(const std::string& folder);
int32_t mfsync_folder_list_version(const std::string& folder, const SyncListEntry& e);
int32_t mfsync_prepared_version(const std::string& live_folder, const SyncListEntry& e, bool many_archives);
// The live "patch*" target's version; 0 without one.
int32_t lfs_sync_installed_version();
void lfs_sync_register_patch(const std::string& live_folder);
void lfs_sync_register_opt(const std::string& live_folder);
