// Drive-letter paths of the original cabinet ("Y:/err.log", "W:/", "C:/...") map to
// folders under the cabinet's storage root: <root>/<letter>/... The root is a
// setting: QVD_STORAGE_ROOT in the environment, else "./var/drive" (cabinet K of a
// shared machine: "./var/cab<K>/drive").
#pragma once
#include <cstdio>
#include <string>
#include <vector>

void plat_set_storage_root(const std::string& root);
const std::string& plat_storage_root();
// Maps a game path to a host path: "X:/a/b" or "X:\a\b" -> <root>/x/a/b; other
// paths are returned with "\" turned into "/". Never escapes the drive folder:
// ".." components that would climb above it are dropped.
std::string plat_map_path(const std::string& game_path);
// base followed by the components of rel ("/"-separated), with "." dropped and ".."
// never climbing above base.
std::string plat_join_confined(const std::string& base, const std::string& rel);
// Creates every directory of a host path (the last component included).
bool plat_make_dirs(const std::string& host_dir);

// The absolute, normalised form of a host path: its nearest existing ancestor
// with links resolved, the rest appended with "." and ".." folded and repeated
// "/" collapsed. Empty when nothing of it can be resolved.
std::string plat_resolve_path(const std::string& host_path);
// True when path, resolved, lies strictly inside root, resolved. A path whose
// last name is a link counts by where the link itself lies (it is removed or
// refused as a link, never followed). A root named below the storage root must also
// keep path inside the storage root, resolved (a link planted above it leads out).
bool plat_path_inside(const std::string& root, const std::string& path);
// True when dir is a real folder (not a link) that lies inside the storage root: what is
// written in it stays under the root. Links higher up that stay inside the root are fine.
bool plat_own_folder(const std::string& dir);
// Makes dir and its missing parents one at a time, each only inside a folder that passed
// plat_own_folder, and then checks dir itself: false when a link (or anything but a
// folder) stands in the way, so nothing is ever made or written through a planted link.
// A dir outside the storage root is made as plat_make_dirs does (test and tool folders).
bool plat_make_own_dirs(const std::string& dir);
// True for a host path outside the storage root (test and tool folders, taken as they
// are) and for one below it that resolves inside it.
bool plat_host_path_confined(const std::string& host_path);
// The drives' folders and the fixed stores below Y: that services write in directly: a
// link planted in place of one is removed (as itself) and a real folder made. Returns
// the paths replaced, for the caller's log. Call once the root is claimed.
std::vector<std::string> plat_reclaim_drive_folders();
// The same for the folders that are the program's alone (the board's): a link planted in
// place of one of them below the root is removed, as itself, and a real folder made;
// *replaced (when given) names it, for the caller's log. Anything else in the way fails.
bool plat_reclaim_own_dirs(const std::string& dir, std::string* replaced = nullptr);

// A storage root the program may own: an existing folder (or one it can make)
// that is not "/" and does not resolve to "/", owned by this user and writable.
// On refusal *why gets a short reason.
bool plat_storage_root_usable(const std::string& root, std::string* why);

// Replaces a file whole or not at all: a fresh temporary file beside it (never
// through a link), written, flushed to the disk, renamed over it and the folder
// flushed. before_rename (tests) runs between the flush and the rename. The folder
// must exist; false on any failure, the old file then untouched.
bool plat_write_file_atomic(const std::string& host_path, const void* data, size_t n,
                            void (*before_rename)() = nullptr);

// Opens an existing regular file for reading ("r"/"rb"); a FIFO, device, folder
// or socket is refused without blocking. Null on failure (errno set).
FILE* plat_fopen_regular(const std::string& host_path, const char* mode);
// Opens a file for writing without following a link in its last name: mode "w"
// truncates, "a" appends; only a regular file is accepted. Null on failure.
FILE* plat_fopen_write_nofollow(const std::string& host_path, const char* mode);
