#include "platform/paths.h"

#include <sys/stat.h>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <vector>

namespace {
std::string g_root;
bool g_root_set = false;
}  // namespace

void plat_set_storage_root(const std::string& root) {
    g_root = root;
    while (g_root.size() > 1 && g_root.back() == '/') g_root.pop_back();
    g_root_set = true;
}

const std::string& plat_storage_root() {
    if (!g_root_set) {
        const char* env = std::getenv("QVD_STORAGE_ROOT");
        plat_set_storage_root(env && *env ? env : "./var/drive");
    }
    return g_root;
}

std::string plat_map_path(const std::string& game_path) {
    std::string p = game_path;
    for (char& c : p)
        if (c == '\\') c = '/';
    if (p.size() >= 2 && std::isalpha(static_cast<unsigned char>(p[0])) && p[1] == ':') {
        char letter = char(std::tolower(static_cast<unsigned char>(p[0])));
        // ".." cannot leave the drive's folder.
        std::string out = plat_join_confined(plat_storage_root() + "/" + letter, p.substr(2));
        if (p.size() > 2 && p.back() == '/') out += "/";
        return out;
    }
    return p;
}

std::string plat_join_confined(const std::string& base, const std::string& rel) {
    std::vector<std::string> parts;
    size_t i = 0;
    while (i <= rel.size()) {
        size_t j = rel.find('/', i);
        if (j == std::string::npos) j = rel.size();
        std::string part = rel.substr(i, j - i);
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        i = j + 1;
    }
    std::string out = base;
    for (const auto& part : parts) out += "/" + part;
    return out;
}

bool plat_make_dirs(const std::string& host_dir) {
    if (host_dir.empty()) return true;
    std::string cur;
    size_t i = 0;
    while (i <= host_dir.size()) {
        size_t j = host_dir.find('/', i);
        if (j == std::string::npos) j = host_dir.size();
        cur = host_dir.substr(0, j);
        if (!cur.empty() && mkdir(cur.c_str(), 0777) != 0 && errno != EEXIST) return false;
        i = j + 1;
    }
    return true;
}
