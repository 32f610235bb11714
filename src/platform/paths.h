// Drive-letter paths of the original cabinet ("Y:/err.log", "W:/", "C:/...") map to
// folders under the cabinet's storage root: <root>/<letter>/... The root is a
// setting: QVD_STORAGE_ROOT in the environment, else "./var/drive".
#pragma once
#include <string>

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
