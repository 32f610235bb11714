// Writes the seed corpus of the backup-record fuzz target with the store's own
// writer: each record image once whole and once with one bit flipped.
// Usage: fuzzseeds <folder>   (the folder is tests/fuzz/corpus/backup)
#include <cstdio>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "card/backup.h"
#include "card/backup_list.h"
#include "card/bookkeep.h"
#include "card/opsetting.h"

namespace {

bool spit(const std::string& path, const std::vector<uint8_t>& data) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
    return bool(f);
}

bool put(const std::string& dir, const char* name, backup::Record& r) {
    std::vector<uint8_t> img(backup::HEADER_SIZE + r.payload_size());
    backup::image_build(r, 1797516000, img.data());
    bool ok = spit(dir + "/" + name, img);
    img[img.size() / 2] ^= 1;
    return spit(dir + "/" + name + ".broken", img) && ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzzseeds <folder>\n");
        return 2;
    }
    const std::string dir = argv[1];
    bool ok = true;
    op_setting_init_defaults(&operator_settings());
    ok = put(dir, "opst", backup::op_setting_record()) && ok;
    backup::bookkeep() = {};
    backup::bookkeep().plays = 3;
    backup::bookkeep().average_play_seconds = 95.5f;
    ok = put(dir, "bkkp", backup::bookkeep_record()) && ok;
    backup::others() = {};
    backup::others().play_ticks = 0xFFFFFFFFu;
    ok = put(dir, "oth2", backup::others_record()) && ok;
    if (!ok) std::fprintf(stderr, "fuzzseeds: cannot write into %s\n", dir.c_str());
    return ok ? 0 : 1;
}
