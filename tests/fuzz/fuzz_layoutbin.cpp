// Fuzz target: the stage layout file; every list and control point of every stage is read.
#include <cstdint>

#include "base/bytes.h"
#include "ui2d/layout_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!layout_file_set(data, size)) return 0;
    uint32_t sum = 0;
    for (int s = 0; s < layout_stage_count() && s < LAYOUT_STAGES; ++s) {
        for (uint32_t off : kLayoutListOffsets) {
            const LayoutList l = layout_stage_list(s, off);
            for (uint32_t i = 0; i < l.count; ++i) sum += bytes::get_u32le(l.entries + i * l.entry_size + l.entry_size - 4);
        }
        const LayoutPoints p = layout_control_points(s);
        for (uint32_t i = 0; i < p.count; ++i) {
            sum += bytes::get_u32le(p.records + i * LAYOUT_POINT_SIZE + 92);
            const LayoutList sub = layout_point_subpositions(s, i);
            for (uint32_t k = 0; k < sub.count; ++k) sum += bytes::get_u32le(sub.entries + k * 24 + 20);
        }
    }
    layout_file_free();
    return sum == 0xDEADBEEF ? 1 : 0;
}
