#include "romtool_io.h"

#include <cstdio>
#include <fstream>
#include <iterator>

bool romtool_read(const std::filesystem::path& p, std::vector<uint8_t>& out) {
    std::ifstream in(p, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "romtool: cannot read %s\n", p.c_str());
        return false;
    }
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

bool romtool_write(const std::filesystem::path& p, const std::vector<uint8_t>& bytes) {
    std::error_code ec;
    if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path(), ec);
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!out) {
        std::fprintf(stderr, "romtool: cannot write %s\n", p.c_str());
        return false;
    }
    return true;
}
