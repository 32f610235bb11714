// Stored backup images are untrusted: the check must never crash, and an image it
// accepts must decode, re-encode and be accepted again with the same payload.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "card/backup.h"
#include "card/backup_list.h"
#include "card/opsetting.h"

namespace {

void round_trip(backup::Record& r, const uint8_t* data, size_t size) {
    if (!backup::image_valid(r, data, size)) return;
    r.decode(data + backup::HEADER_SIZE);
    std::vector<uint8_t> once(size), twice(size);
    backup::image_build(r, 1, once.data());
    if (!backup::image_valid(r, once.data(), once.size())) std::abort();
    r.decode(once.data() + backup::HEADER_SIZE);
    backup::image_build(r, 1, twice.data());
    if (once != twice) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    round_trip(backup::op_setting_record(), data, size);
    round_trip(backup::bookkeep_record(), data, size);
    round_trip(backup::others_record(), data, size);
    if (size >= OP_SETTING_SIZE) op_setting_image_valid(data);
    if (size >= backup::HEADER_SIZE) backup::header_decode(data);
    return 0;
}
