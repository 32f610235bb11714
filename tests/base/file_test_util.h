// Helpers of the file-layer tests: a temporary folder, whole-file writes, gzip
// members made by zlib or by the system's independent tools, and a frame pump.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/file.h"
#include "platform/clock.h"

namespace ftest {

inline std::string make_temp_dir() {
    char tmpl[] = "/tmp/qvd_file_XXXXXX";
    char* d = mkdtemp(tmpl);
    return d ? std::string(d) : std::string();
}

inline void write_file(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

inline std::vector<uint8_t> read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline std::vector<uint8_t> pattern(size_t n, uint32_t seed = 1) {
    std::vector<uint8_t> v(n);
    uint32_t s = seed;
    for (size_t i = 0; i < n; ++i) {
        s = s * 1103515245u + 12345u;
        v[i] = uint8_t((i % 7 == 0) ? (s >> 16) : ('a' + (i * 7 + i / 13) % 26));  // compressible but not trivial
    }
    return v;
}

inline std::vector<uint8_t> random_bytes(size_t n, uint32_t seed = 7) {
    std::vector<uint8_t> v(n);
    uint32_t s = seed;
    for (auto& b : v) {
        s = s * 1664525u + 1013904223u;
        b = uint8_t(s >> 24);
    }
    return v;
}

// A gzip member written by zlib's gzip wrapper.
inline std::vector<uint8_t> zlib_gzip(const std::vector<uint8_t>& in) {
    z_stream zs{};
    deflateInit2(&zs, 6, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY);
    std::vector<uint8_t> out(deflateBound(&zs, uLong(in.size())) + 64);
    zs.next_in = const_cast<Bytef*>(in.data());
    zs.avail_in = uInt(in.size());
    zs.next_out = out.data();
    zs.avail_out = uInt(out.size());
    deflate(&zs, Z_FINISH);
    out.resize(zs.total_out);
    deflateEnd(&zs);
    return out;
}

// A gzip member written by an independent tool: Python's gzip module (with a
// file name in the header), else gzip(1).
inline std::vector<uint8_t> tool_gzip(const std::string& dir, const std::vector<uint8_t>& in) {
    const std::string src = dir + "/tool_in.bin", dst = dir + "/tool_out.gz";
    write_file(src, in);
    std::string cmd = "python3 -c \"import gzip,shutil;shutil.copyfileobj(open('" + src + "','rb'),gzip.open('" +
                      dst + "','wb'))\" 2>/dev/null || gzip -c '" + src + "' > '" + dst + "'";
    if (std::system(cmd.c_str()) != 0) return {};
    return read_file(dst);
}

// Runs the frame's file step until the request settles; the number of steps taken.
inline int pump(FileRequest* r, int max_steps = 20000) {
    int steps = 0;
    while (r->state != FREQ_DONE && r->state != FREQ_FAILED && steps < max_steps) {
        fs_step();
        fs_flush_pending(fs_state());
        ++steps;
        if (r->state == FREQ_READING) plat_sleep_us(200);
    }
    return steps;
}

}  // namespace ftest
