// Path and folder helpers.
#include "netservice/nupath.h"

#include <cctype>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

bool is_sep(char c) { return c == '/' || c == '\\'; }

size_t first_sep(const std::string& s) {
    for (size_t i = 0; i < s.size(); ++i)
        if (is_sep(s[i])) return i;
    return std::string::npos;
}

bool is_dir(const std::string& p) {
    std::error_code ec;
    return fs::is_directory(p, ec);
}

// Entries of a folder whose names match a wildcard, split into folders and files.
void search(const std::string& folder, const std::string& mask, std::vector<std::string>* dirs,
            std::vector<std::string>* files) {
    std::error_code ec;
    fs::directory_iterator it(folder.empty() ? "." : folder, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name == "." || name == ".." || !path_wildcard_match(mask.c_str(), name.c_str())) continue;
        std::error_code e2;
        if (it->is_directory(e2)) dirs->push_back(name);
        else files->push_back(name);
    }
}

}  // namespace

void path_to_slashes(std::string& text) {
    for (char& c : text)
        if (c == '\\') c = '/';
}

int path_root_length(const std::string& t) {
    if (t.size() < 3) return -1;
    if (std::isalpha(static_cast<unsigned char>(t[0])) && t[1] == ':' && t[2] == '/') return 2;
    if (t[0] == '/' && t[1] == '/') {
        const size_t n = t.find('/', 2);
        return n == std::string::npos ? -1 : int(n);
    }
    return -1;
}

bool path_make_absolute(std::string* out, const std::string& path) {
    std::string p = path;
    path_to_slashes(p);
    const int r = path_root_length(p);
    std::string result;
    size_t pos = 0;
    if (r < 0) {
        std::error_code ec;
        result = fs::current_path(ec).string();
        if (ec) return false;
        if (result.size() > 259) result.resize(259);
        path_to_slashes(result);
        if (!result.empty() && result.back() == '/' && result.size() > 1) result.pop_back();
        if (!p.empty() && p[0] == '/') {
            const int own = path_root_length(result);
            result.resize(own >= 0 ? size_t(own) + 1 : 1);
            if (result.back() == '/') result.pop_back();
            pos = 1;
        }
    } else {
        result = p.substr(0, size_t(r));
        pos = size_t(r) + 1;
    }
    while (pos <= p.size()) {
        size_t end = p.find('/', pos);
        const bool last = end == std::string::npos;
        if (last) end = p.size();
        const std::string comp = p.substr(pos, end - pos);
        if (last) {
            result += "/" + comp;  // the last piece goes in as it is
            break;
        }
        if (comp == ".") {
        } else if (comp == "..") {
            const size_t cut = result.rfind('/');
            if (cut != std::string::npos) result.resize(cut);
        } else {
            result += "/" + comp;
        }
        pos = end + 1;
    }
    *out = result;
    return true;
}

bool path_split_first(const std::string& path, std::string* out) {
    const size_t n = first_sep(path);
    if (n == std::string::npos) return false;
    *out = path.substr(0, n);
    return true;
}

bool path_has_wildcard(const std::string& text) { return text.find_first_of("*?") != std::string::npos; }

void path_strip_separator(std::string& text) {
    if (!text.empty() && is_sep(text.back())) text.pop_back();
}

std::string path_parent(const std::string& path) {
    for (size_t i = path.size(); i-- > 0;)
        if (is_sep(path[i])) return i == 0 ? std::string() : path.substr(0, i);
    return std::string();
}

bool path_wildcard_match(const char* p, const char* n) {
    const char* star = nullptr;
    const char* back = nullptr;
    while (*n) {
        if (*p == '*') {
            star = p++;
            back = n;
        } else if (*p == '?' || std::tolower(static_cast<unsigned char>(*p)) == std::tolower(static_cast<unsigned char>(*n))) {
            ++p;
            ++n;
        } else if (star) {
            p = star + 1;
            n = ++back;
        } else {
            return false;
        }
    }
    while (*p == '*') ++p;
    return *p == 0;
}

void dir_list_entries(std::vector<std::string>* dirs, const std::string& path, std::vector<std::string>* files) {
    if (!is_dir(path)) return;
    std::vector<std::string> d, f;
    search(path, "*", &d, &f);
    if (dirs) dirs->insert(dirs->end(), d.begin(), d.end());
    if (files) files->insert(files->end(), f.begin(), f.end());
}

void dir_walk_pattern(std::vector<std::string>* out, const std::string& folder, const std::string& pattern) {
    const size_t sep = first_sep(pattern);
    const bool has_sep = sep != std::string::npos;
    const std::string head = has_sep ? pattern.substr(0, sep) : pattern;
    const std::string rest = has_sep ? pattern.substr(sep + 1) : std::string();
    if (has_sep && !path_has_wildcard(head)) {
        std::vector<std::string> sub;
        dir_walk_pattern(&sub, folder + "/" + head, rest);
        for (const std::string& s : sub) out->push_back(head + "/" + s);
        return;
    }
    std::vector<std::string> dirs, files;
    search(folder, pattern.empty() ? "*" : head, &dirs, &files);
    for (const std::string& d : dirs) {
        std::vector<std::string> sub;
        dir_walk_pattern(&sub, folder + "/" + d, rest.empty() ? "*" : rest);
        for (const std::string& s : sub) out->push_back(d + "/" + s);
    }
    if (!has_sep)
        for (const std::string& f : files) out->push_back(f);
}

void dir_remove_tree(const std::string& folder) {
    std::vector<std::string> dirs, files;
    dir_list_entries(&dirs, folder, &files);
    std::error_code ec;
    for (const std::string& f : files) fs::remove(folder + "/" + f, ec);
    for (const std::string& d : dirs) {
        // A link to a folder is removed as a link, never followed.
        if (fs::is_symlink(folder + "/" + d, ec)) fs::remove(folder + "/" + d, ec);
        else dir_remove_tree(folder + "/" + d);
    }
    fs::remove(folder, ec);
}

bool dir_create_tree(const std::string& folder) {
    const std::string parent = path_parent(folder);
    if (!parent.empty() && !is_dir(parent) && !dir_create_tree(parent)) return false;
    std::error_code ec;
    return fs::create_directory(folder, ec);
}

bool file_copy_make_dirs(const std::string& dst, const std::string& src) {
    const std::string parent = path_parent(dst);
    if (!parent.empty() && !is_dir(parent)) dir_create_tree(parent);
    std::error_code ec;
    return fs::copy_file(src, dst, fs::copy_options::overwrite_existing, ec);
}
