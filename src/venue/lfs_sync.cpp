/*
 * Reads and writes the lists of archives and swaps an unpacked release into its live folder by
 * renaming. Each target in g_targets has a work folder under the storage base, which holds
 * "imcomplate" while archives unpack, "release" once they are complete and "backup" during a
 * switch. lfs_sync_apply_releases walks the targets: sync_switch_target decides from the folders
 * found on disk what is left to do, then sync_drop_installed_archive deletes the archive that was
 * installed. Targets must be registered before that call, since it works from g_targets alone.
 */
#include "venue/lfs_sync.h"
#include "venue/venue_imports.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "base/log.h"
#include "base/log_levels.h"
#include "base/util.h"
#include "venue/lfs_store.h"

namespace {
std::vector<SyncTarget> g_targets;

void step(int n) { venue_imports().switch_step(n); }

// Clamps instead of wrapping: "9999999999" gives 2147483647. Text without leading digits gives 0,
// so an empty field reads as zero.
int32_t to_s32(const std::string& t) {
    errno = 0;
    long long v = std::strtoll(t.c_str(), nullptr, 10);
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return int32_t(v);
}
}  // namespace

// Needs name, checksum, version and attributes, so three commas at least; release time and folder
// are optional and keep their defaults. "a.zip,77,3,1" gives version 3, attributes 1, release time
// 0 and no folder. On false, *out is left as it was.
bool sync_list_parse_line(const std::string& line, SyncListEntry* out) {
    SyncListEntry e;
    size_t c1 = line.find(',');
    if (c1 == std::string::npos) return false;
    e.name = line.substr(0, c1);
    size_t c2 = line.find(',', c1 + 1);
    if (c2 == std::string::npos) return false;
    std::string ck = line.substr(c1 + 1, c2 - c1 - 1);
    // Signed text (the server's form) wraps to the same 32 bits.
    e.checksum = uint32_t(std::strtoll(ck.c_str(), nullptr, 10));
    size_t c3 = line.find(',', c2 + 1);
    if (c3 == std::string::npos) return false;
    e.version = to_s32(line.substr(c2 + 1, c3 - c2 - 1));
    size_t c4 = line.find(',', c3 + 1);
    e.attributes = to_s32(line.substr(c3 + 1, c4 == std::string::npos ? std::string::npos : c4 - c3 - 1));
    if (c4 != std::string::npos) {
        size_t c5 = line.find(',', c4 + 1);
        e.release_time = to_s32(line.substr(c4 + 1, c5 == std::string::npos ? std::string::npos : c5 - c4 - 1));
        if (c5 != std::string::npos) {
            // The folder is the last field and runs to the line's end, so it may itself contain
            // commas.
            size_t nl = line.find('\n', c5 + 1);
            e.folder = line.substr(c5 + 1, nl == std::string::npos ? std::string::npos : nl - c5 - 1);
        }
    }
    *out = std::move(e);
    return true;
}

// Appends to *out, which lets callers build a whole list or a report in one string.
void sync_list_format_line(const SyncListEntry& e, std::string* out) {
    string_append_printf(out, "%s,%u,%u,%u,%u", e.name.c_str(), e.checksum, uint32_t(e.version), uint32_t(e.attributes),
                         uint32_t(e.release_time));
    if (!e.folder.empty()) *out += "," + e.folder;
    *out += "\n";
}

// Adds to the list without clearing it. Lines that do not parse, blank ones included, are dropped
// and the rest are kept; a last line without a newline still counts.
void sync_list_parse_text(const std::string& text, SyncList* list) {
    size_t i = 0;
    while (i < text.size()) {
        size_t nl = text.find('\n', i);
        if (nl == std::string::npos) nl = text.size();
        SyncListEntry e;
        if (sync_list_parse_line(text.substr(i, nl - i), &e)) list->push_back(std::move(e));
        i = nl + 1;
    }
}

// The list is cleared first, so a file that cannot be read leaves it empty and not stale.
void sync_list_load(SyncList* list, const std::string& path) {
    list->clear();
    std::string body;
    if (lfs_read_file(path, &body, 0, 0, true)) sync_list_parse_text(body, list);
}

void sync_list_save(const SyncList& list, const std::string& path) {
    std::string text;
    for (const auto& e : list) sync_list_format_line(e, &text);
    lfs_write_file_framed(text.size(), text.data(), path, -1, true);
}

bool sync_entry_write(const SyncListEntry& e, const std::string& path) {
    std::string text;
    sync_list_format_line(e, &text);
    return lfs_write_file_framed(text.size(), text.data(), path, -1, true) >= 0;
}

// Takes the first entry of the file. A missing file and one without a usable line both answer
// false, with *out untouched.
bool sync_entry_read(const std::string& path, SyncListEntry* out) {
    SyncList l;
    sync_list_load(&l, path);
    if (l.empty()) return false;
    *out = l.front();
    return true;
}

bool sync_folder_entry_read(const std::string& folder, SyncListEntry* out) {
    if (!lfs_path_exists(folder + "/.info")) return false;
    return sync_entry_read(folder + "/.info", out);
}

// True means that the .info file exists, not that it held entries; callers that need one must test
// for an empty list too.
bool sync_folder_list_read(const std::string& folder, SyncList* out) {
    out->clear();
    if (!lfs_path_exists(folder + "/.info")) return false;
    sync_list_load(out, folder + "/.info");
    return true;
}

// The pointer leads into the list itself and goes stale when the list is changed or destroyed.
const SyncListEntry* sync_list_find(const SyncList& list, const std::string& name) {
    for (const auto& e : list)
        if (e.name == name) return &e;
    return nullptr;
}

// Removes one entry at most: the first with bit 0 set and the same name and version. The checksum
// is not compared here.
void sync_list_remove(SyncList* list, const SyncListEntry& e) {
    for (auto it = list->begin(); it != list->end(); ++it) {
        if ((it->attributes & 1) && it->version == e.version && it->name == e.name) {
            list->erase(it);
            return;
        }
    }
}

void sync_folder_list_remove(const SyncListEntry& e, const std::string& folder) {
    SyncList l;
    sync_list_load(&l, folder + "/.info");
    sync_list_remove(&l, e);
    sync_list_save(l, folder + "/.info");
}

// Answers the index of the match, so a caller goes on to the next one by passing that index plus
// 1, as the fetcher's state 10 does. Entries without bit 0 are passed over.
int32_t sync_folder_find_match(const std::string& pattern, int32_t start, SyncListEntry* out, const std::string& folder) {
    SyncList l;
    sync_list_load(&l, folder + "/.info");
    for (size_t i = start < 0 ? 0 : size_t(start); i < l.size(); ++i) {
        if ((l[i].attributes & 1) && sync_name_match(pattern.c_str(), l[i].name.c_str())) {
            *out = l[i];
            return int32_t(i);
        }
    }
    return -1;
}

// Wildcard match where '?' stands for one character and '*' for a run. When either string runs
// out, both must have ended, so "patch*" matches "patch2.zip" but not the bare "patch".
bool sync_name_match(const char* p, const char* n) {
    while (*p && *n) {
        if (*p == '*') {
            while (*p == '*') ++p;
            // Each '?' behind a star still uses up one character of the name.
            while (*p == '?') {
                if (!*n) return false;
                ++p;
                ++n;
            }
            if (!*p) return true;
            // Tries every place where the next pattern character occurs, since the first may be
            // the wrong one: "*.zip" on "a.b.zip" fails at the first dot and matches at the
            // second.
            for (; *n; ++n)
                if (*n == *p && sync_name_match(p, n)) return true;
            return false;
        }
        if (*p != '?' && *p != *n) return false;
        ++p;
        ++n;
    }
    return !*p && !*n;
}

// The name comes from the live folder's file name alone, so two live folders with the same file
// name would share one work folder.
std::string sync_work_folder(const std::string& live_folder) {
    std::string name;
    path_file_name(name, live_folder);
    return lfs_storage_base() + "/" + name + ".work";
}

// The pattern is the key: a second target with the same pattern is ignored, even when its live
// folder differs.
void lfs_sync_add_target(const SyncTarget& t) {
    for (const auto& x : g_targets)
        if (x.pattern == t.pattern) return;
    g_targets.push_back(t);
}
void lfs_sync_clear_targets() { g_targets.clear(); }
const std::vector<SyncTarget>& lfs_sync_targets() { return g_targets; }
int64_t lfs_sync_wall_clock() {
    int64_t sec = 0;
    int32_t usec = 0;
    get_time_of_day(&sec, &usec);
    return sec;
}
void lfs_sync_note_step(int step) { log_print(LOG_SEV_DETAIL, "venue: release switch step %d done\n", step); }

// An .info left in "imcomplate" means that an unpack was recorded but not yet turned into a
// release, so nothing is switched. With many archives one entry with a future release time holds
// back the whole folder.
bool sync_release_ready(const std::string& live, bool many) {
    std::string work = sync_work_folder(live);
    if (lfs_path_exists(work + "/imcomplate/.info")) return false;
    int64_t now = venue_imports().sync_clock();
    if (many) {
        SyncList l;
        if (!sync_folder_list_read(work + "/release", &l) || l.empty()) return false;
        for (const auto& e : l)
            if (e.release_time > now) return false;
        return true;
    }
    SyncListEntry e;
    return sync_folder_entry_read(work + "/release", &e) && e.release_time <= now;
}

// Can be cut off at any step and run again, because it decides from which of live, backup and
// release exist. Each step is announced before it is taken. Without a due release the answer is
// whether a live folder is in place.
bool sync_switch_target(const std::string& live, bool many) {
    std::string work = sync_work_folder(live);
    std::string backup = work + "/backup", release = work + "/release";
    bool have_backup = lfs_path_exists(backup);
    bool due = sync_release_ready(live, many);
    bool have_live = lfs_path_exists(live);
    if (!due) {
        if (!have_backup) return have_live;
        // Live and backup together without a due release mean that an earlier switch got as far as
        // the new live folder, so the old copy can go.
        if (have_live) {
            step(kSwitchDropBackup);
            lfs_remove_tree(backup);
            return true;
        }
        // A backup without a live folder means that the switch stopped between its two renames and
        // no release is due now; the old folder goes back.
        step(kSwitchRestoreBackup);
        return lfs_rename(backup, live) == 0;
    }
    if (have_live) {
        if (have_backup) {
            // The leftover must go first, because a rename cannot replace a folder that still has
            // files in it.
            step(kSwitchDropLeftover);
            lfs_remove_tree(backup);
        }
        step(kSwitchLiveToBackup);
        if (lfs_rename(live, backup) != 0) return false;
    }
    step(kSwitchReleaseToLive);
    // The backup is dropped only after the release has become live; until then it is the one copy
    // to fall back on.
    if (lfs_rename(release, live) == 0 && lfs_path_exists(backup)) {
        step(kSwitchDropBackup);
        lfs_remove_tree(backup);
    }
    step(kSwitchDone);
    return true;
}

// Frees the downloaded archive once its contents are live. The fetcher stored the archive's folder
// in the installed entry; without one there is nothing to look up.
void sync_drop_installed_archive(const SyncTarget& t) {
    SyncListEntry installed;
    if (!sync_folder_entry_read(t.live_folder, &installed)) return;
    if (installed.folder.empty()) return;
    SyncListEntry match;
    if (sync_folder_find_match(installed.name, 0, &match, installed.folder) < 0) return;
    // The folder may by now list a newer download under the same name. It is not installed yet, so
    // any difference in version or checksum keeps it.
    if (match.name != installed.name || match.version != installed.version || match.checksum != installed.checksum)
        return;
    std::string path;
    // The name comes from a downloaded list: it must stay inside its folder.
    if (!lfs_confine_path(installed.folder, match.name, &path)) return;
    fs_delete_file(path);
    sync_folder_list_remove(match, installed.folder);
}

bool lfs_sync_apply_releases() {
    bool any = false;
    for (const auto& t : g_targets) {
        // This is also true when nothing was switched but a live folder exists, so an archive left
        // over from an earlier run is still cleaned up.
        if (sync_switch_target(t.live_folder, t.many_archives)) {
            any = true;
            sync_drop_installed_archive(t);
        }
    }
    return any;
}

int64_t lfs_sync_now() { return venue_imports().sync_clock(); }

// Looks one way only: entries found just in b go unnoticed, so a caller that cares about removals
// calls again with the lists swapped. Release time and folder do not count as changes, and out may
// be null.
int32_t sync_list_first_change(int32_t start, const SyncList& a, const SyncList& b, SyncListEntry* out) {
    for (size_t i = start < 0 ? 0 : size_t(start); i < a.size(); ++i) {
        const SyncListEntry* o = sync_list_find(b, a[i].name);
        if (!o || o->checksum != a[i].checksum || o->version != a[i].version || o->attributes != a[i].attributes) {
            if (out) *out = a[i];
            return int32_t(i);
        }
    }
    return -1;
}

int32_t mfsync_folder_version(const std::string& folder) {
    SyncListEntry e;
    return sync_folder_entry_read(folder, &e) ? e.version : 0;
}

int32_t mfsync_folder_list_version(const std::string& folder, const SyncListEntry& e) {
    SyncList l;
    if (!sync_folder_list_read(folder, &l)) return 0;
    const SyncListEntry* f = sync_list_find(l, e.name);
    return f ? f->version : 0;
}

// Version of the release that is unpacked and waiting for its switch, or 0 when there is none.
int32_t mfsync_prepared_version(const std::string& live_folder, const SyncListEntry& e, bool many_archives) {
    std::string release = sync_work_folder(live_folder) + "/release";
    return many_archives ? mfsync_folder_list_version(release, e) : mfsync_folder_version(release);
}

int32_t lfs_sync_installed_version() {
    for (const auto& t : g_targets)
        if (t.pattern == "patch*") return mfsync_folder_version(t.live_folder);
    return 0;
}

// A "patch*" archive fills the whole live folder with one version, while "opt*" gathers many
// archives, each with its own entry in the .info list.
void lfs_sync_register_patch(const std::string& live_folder) { lfs_sync_add_target({"patch*", live_folder, false}); }
void lfs_sync_register_opt(const std::string& live_folder) { lfs_sync_add_target({"opt*", live_folder, true}); }
