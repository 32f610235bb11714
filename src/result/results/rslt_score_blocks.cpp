// Reading the scoring service's own-player blocks into the panels' records. The blocks are
// byte images (little-endian, laid out by the scoring module), read field by field.
#include "base/bytes.h"
#include "base/log.h"
#include "result/results/rslt_info.h"

namespace {

int32_t i32_at(const uint8_t* b, int o) { return int32_t(bytes::get_u32le(b + o)); }

}  // namespace

bool rslt_ranking_from_result(const uint8_t* b, RsltRankingRecord& out) {
    out = RsltRankingRecord{};
    if (!b) return false;
    out.event_id = bytes::get_u16le(b + 344);
    if (out.event_id == 0) return false;
    out.slot = i32_at(b, 348);
    out.cp = i32_at(b, 352);
    out.bo = i32_at(b, 356);
    const float f = bytes::get_f32le(b + 360);
    out.ba = f == f ? f : 0.0f;  // a NaN from a broken block shows as 0
    out.change = i32_at(b, 364);
    out.new_total = bytes::get_u32le(b + 368);
    out.prev_total = bytes::get_u32le(b + 372);
    // The record keeps the revenge and five-win figures of the battle's bonuses; a mark is
    // lit when its figure counted.
    out.revenge = i32_at(b, 116) > 0;
    out.combo = i32_at(b, 120) > 0;
    out.mvp = b[378] != 0;
    out.in_slot = b[379] != 0;
    return true;
}

bool rslt_awards_from_rewards(const uint8_t* b, SeedAwardList& out) {
    out = SeedAwardList{};
    if (!b) return false;
    int32_t count = i32_at(b, 0);
    if (count < 0 || count > 10) {
        log_print(11, "rslt: the reward list holds %d entries; held to 0..10\n", int(count));
        count = count < 0 ? 0 : 10;
    }
    out.count = count;
    for (int i = 0; i < count; ++i) {
        const uint8_t* e = b + 4 + 8 * i;
        // The grade shown is the entry's shown tier; a forfeited entry carries the skip flag.
        out.e[i].grade_word = uint32_t(e[1]) | (e[3] ? 0x1000000u : 0u);
        out.e[i].seed = int16_t(bytes::get_u16le(e + 4));
        out.e[i].quantity = int16_t(bytes::get_u16le(e + 6));
    }
    return true;
}
