/*
 * Lists and deletes files by wildcard within one folder, cuts files to a length and turns values
 * into text. dir_glob and dir_delete_matching check their arguments with folder_ok and leave the
 * matching to dir_list_files.
 */
#include "venue/dl_util.h"

#include <dirent.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <sstream>

namespace {
bool folder_ok(const std::string& folder, const std::string& pattern, std::string& cut) {
    // dir_list_files splits at the last slash, so a slash in the pattern would move the search
    // into another folder. A folder of slashes only is cut to nothing and refused, which rules out
    // the root.
    if (pattern.empty() || pattern.find('/') != std::string::npos || folder.empty()) return false;
    cut = folder;
    while (!cut.empty() && cut.back() == '/') cut.pop_back();
    return !cut.empty();
}
}  // namespace

int32_t dir_list_files(std::vector<std::string>& out, const std::string& wildcard_path) {
    size_t slash = wildcard_path.find_last_of('/');
    std::string dir = slash == std::string::npos ? "." : wildcard_path.substr(0, slash);
    std::string pat = slash == std::string::npos ? wildcard_path : wildcard_path.substr(slash + 1);
    if (dir.empty()) dir = "/";
    DIR* d = opendir(dir.c_str());
    if (!d) return -1;
    while (dirent* e = readdir(d)) {
        std::string name = e->d_name;
        // Without flags, * also matches names that begin with a dot. The entries . and .. then
        // drop out below, as they are folders.
        if (fnmatch(pat.c_str(), name.c_str(), 0) != 0) continue;
        struct stat st;
        // Links are not followed: a link is never taken for the file it names.
        if (lstat((dir + "/" + name).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        // Appends without clearing, so the returned count includes names the list held before.
        out.push_back(name);
    }
    closedir(d);
    return int32_t(out.size());
}

int dir_glob(const std::string& folder, const std::string& pattern, std::vector<std::string>& out) {
    out.clear();
    std::string dir;
    if (!folder_ok(folder, pattern, dir)) return -1;
    std::vector<std::string> names;
    if (dir_list_files(names, dir + "/" + pattern) < 0) names.clear();
    for (auto& n : names) out.push_back(dir + "/" + n);
    return 0;
}

int dir_delete_matching(const std::string& folder, const std::string& pattern) {
    std::string dir;
    if (!folder_ok(folder, pattern, dir)) return -1;
    std::vector<std::string> names;
    if (dir_list_files(names, dir + "/" + pattern) < 0) return -1;
    for (auto& n : names) unlink((dir + "/" + n).c_str());
    return 0;
}

std::string path_add_slash(const std::string& path) { return path + "/"; }

int file_truncate_to(const std::string& path, uint64_t length) {
    FILE* f = std::fopen(path.c_str(), "r+b");
    if (!f) return -1;
    int rc = -1;
    if (fseeko(f, 0, SEEK_END) == 0) {
        off_t size = ftello(f);
        // For length 100, a file of 100 bytes is left alone, one of 150 is cut, and one of 60
        // gives -1, as files are never extended.
        if (size >= 0 && uint64_t(size) == length) rc = 0;
        else if (size >= 0 && uint64_t(size) > length && ftruncate(fileno(f), off_t(length)) == 0) rc = 0;
    }
    if (std::fclose(f) != 0) rc = -1;
    return rc;
}

void text_format(std::string& out, const char* fmt, ...) {
    char small[256];
    va_list ap;
    va_start(ap, fmt);
    int n = std::vsnprintf(small, sizeof small, fmt, ap);
    va_end(ap);
    if (n < 0) {
        out.clear();
        return;
    }
    if (size_t(n) < sizeof small) {
        out.assign(small, size_t(n));
        return;
    }
    // vsnprintf returns the full length even when the text was cut. For 300 characters the string
    // gets 301 bytes for the closing zero, then shrinks to 300. The first pass used up ap, so it
    // is started again.
    out.assign(size_t(n) + 1, '\0');
    va_start(ap, fmt);
    std::vsnprintf(out.data(), out.size(), fmt, ap);
    va_end(ap);
    out.resize(size_t(n));
}

std::string int_to_text(int32_t v) {
    std::ostringstream s;
    s << v;
    return s.str();
}

std::string uint_to_text(uint32_t v) {
    std::ostringstream s;
    s << v;
    return s.str();
}
