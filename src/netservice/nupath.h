// Path and folder helpers of the collected-files upload: separators ("\" and "/" both
// count, built paths use "/"), an absolute form for comparisons, a recursive pattern
// walk, listing, recursive removal and creation, and a copy that makes its folder.
// Paths are host paths (game drive paths are mapped by the caller).
#pragma once
#include <string>
#include <vector>

void path_to_slashes(std::string& text);
int path_root_length(const std::string& text);
bool path_make_absolute(std::string* out, const std::string& path);
bool path_split_first(const std::string& path, std::string* out);
bool path_has_wildcard(const std::string& text);
void path_strip_separator(std::string& text);
std::string path_parent(const std::string& path);
// "*" any run, "?" one character; letters compare without regard to case.
bool path_wildcard_match(const char* pattern, const char* name);

void dir_list_entries(std::vector<std::string>* dirs, const std::string& path, std::vector<std::string>* files);
void dir_walk_pattern(std::vector<std::string>* out, const std::string& folder, const std::string& pattern);
void dir_remove_tree(const std::string& folder);
bool dir_create_tree(const std::string& folder);
bool file_copy_make_dirs(const std::string& dst, const std::string& src);
