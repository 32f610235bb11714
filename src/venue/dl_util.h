// Folder, path and text helpers of the download manager.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Names (without folder) of the files matching a wildcard path ("folder/pat*"); folders
// are never listed. The count the list then holds, 0 when nothing matches, -1 when the
// folder cannot be read.
int32_t dir_list_files(std::vector<std::string>& out, const std::string& wildcard_path);
// Full paths folder + "/" + name of the files matching pattern; 0, or -1 for an empty
// pattern, a pattern holding "/", or an empty or all-"/" folder.
int dir_glob(const std::string& folder, const std::string& pattern, std::vector<std::string>& out);
int dir_delete_matching(const std::string& folder, const std::string& pattern);
std::string path_add_slash(const std::string& path);
// Cuts a longer file to length; 0 when done or already that long, -1 otherwise.
int file_truncate_to(const std::string& path, uint64_t length);
void text_format(std::string& out, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
std::string int_to_text(int32_t v);
std::string uint_to_text(uint32_t v);
