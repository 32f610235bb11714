// Fuzz target: the arms table file. A gzip stream (by its magic bytes, as the reader
// knows one) is inflated first; the input is followed by zero bytes up to the
// smallest file that holds both tables, so short inputs reach the table checks with
// any header; an accepted file is installed and read through the accessors.
#include <cstdint>
#include <string>
#include <vector>

#include "arms/armsparam.h"
#include "arms/armstable.h"
#include "base/file.h"
#include "base/heap.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const size_t least = 8 + (ARMS_COUNT + ARMS_ALT_COUNT) * ARMS_RECORD_SIZE;
    std::vector<uint8_t> img(data, data + size);
    if (gz_magic(data, size)) {
        size_t n = 0;
        uint8_t* plain = gz_inflate_image(data, size, &n);
        if (!plain) return 0;
        img.assign(plain, plain + n);
        mem_free(plain);
    }
    if (img.size() < least) img.resize(least, 0);
    ArmsTableImage t;
    std::string err;
    if (!arms_table_parse(img.data(), img.size(), t, err)) return 0;
    arms_table_install(t, img.data());
    volatile float sink = 0;
    for (int id : {0, 1, 677, 1010, 1011, -3}) {
        sink = sink + compute_arms_param(0, 10.f, id % 12, id, true, true) + get_arms_level_scale(id, 2, true);
        sink = sink + float(get_arms_total_rounds(id, 1.5f)) + float(std::char_traits<char>::length(get_arms_block_a(id)));
        const char* fam = get_arms_family_name(id);
        if (fam) sink = sink + float(fam[0]);
        sink = sink + float(get_arms_name(id)[0]);
    }
    arms_table_clear();
    return 0;
}
