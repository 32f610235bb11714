// Shared helpers of the venue tests: a scratch folder and small file helpers.
#pragma once
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

struct VenueDir {
    std::string path;
    VenueDir() {
        char tmpl[] = "/tmp/qvd-venue-XXXXXX";
        path = mkdtemp(tmpl);
    }
    ~VenueDir() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::string operator/(const std::string& name) const { return path + "/" + name; }
};

inline void put_file(const std::string& path, const std::string& data) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << data;
}

inline std::string get_file(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

// Occurrences of a text in another (log lines).
inline size_t count_in(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
    return n;
}
