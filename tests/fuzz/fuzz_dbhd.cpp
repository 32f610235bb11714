// Fuzz target: DBHD name dictionaries, both layouts; looks up names taken from
// the input itself and a few fixed ones, and reverse-looks-up values.
#include <cstdint>
#include <cstring>
#include <string>

#include "base/dbhd.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    DbhdBundle* b = dbhd_from_memory(data, size);
    if (!b) return 0;
    static const char* const kNames[] = {"a", "0", "robot", "tank_a", "~", "\x7f", ""};
    for (const char* n : kNames) dbhd_lookup(b, n, -1);
    // Every NUL-terminated run of the input is a candidate name.
    size_t start = 0, tries = 0;
    for (size_t i = 0; i < size && tries < 64; ++i) {
        if (data[i] != 0) continue;
        if (i > start) {
            std::string name(reinterpret_cast<const char*>(data + start), i - start);
            const int32_t v = dbhd_lookup(b, name.c_str(), -1);
            dbhd_name_of(b, v);
            ++tries;
        }
        start = i + 1;
    }
    for (int32_t v = -1; v < 8; ++v) dbhd_name_of(b, v);
    dbhd_free(b);
    return 0;
}
