// Fuzz target: sprite bank heads; every sprite record read is then looked at.
#include <cmath>
#include <cstdint>

#include "render/spr_bank_parse.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SprBankHead head;
    if (spr_bank_parse(data, size, &head)) return 0;
    int64_t area = 0;
    for (const SprRec& r : head.sprites) area += int64_t(r.width) * int64_t(r.height) + int64_t(r.x) + int64_t(r.y);
    return area == 0x7FFFFFFFFFFF ? 1 : 0;
}
