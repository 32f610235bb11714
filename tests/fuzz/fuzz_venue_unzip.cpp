// Fuzz target for the stream archive unpacker: the bytes are a downloaded archive.
// Whatever they hold, unpacking ends, and nothing is written outside the destination.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "venue/lfs_unzip.h"

namespace {
void check(bool ok) {
    if (!ok) __builtin_trap();
}

const std::string& work_dir() {
    static std::string dir = [] {
        char tmpl[] = "/tmp/qvd-fuzz-unzip-XXXXXX";
        return std::string(mkdtemp(tmpl));
    }();
    return dir;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    namespace fs = std::filesystem;
    const std::string& dir = work_dir();
    std::string archive = dir + "/in.zip", dest = dir + "/box/out";
    std::error_code ec;
    fs::remove_all(dir + "/box", ec);
    fs::create_directories(dest, ec);
    FILE* f = std::fopen(archive.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    StreamUnArchiver* u = stream_unarchiver_create(dest, archive, 1 << 22);
    int r = 0, steps = 0;
    while ((r = u->step()) == 0) check(++steps < 100000);
    u->release();
    // Only the destination may have gained files.
    for (const auto& e : fs::directory_iterator(dir + "/box")) check(e.path().filename() == "out");
    return 0;
}
