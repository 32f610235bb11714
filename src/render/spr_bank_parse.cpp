// Sprite bank head checks: every count is bounded and every table and name offset must
// lie inside the head before a record is read.
#include <cstring>

#include "base/bytes.h"
#include "render/spr_bank_parse.h"

using namespace bytes;

namespace {
constexpr uint32_t kHeader = 0x20;
constexpr uint32_t kRecord = 40;

// A table of `count` 32-bit name offsets at `at`, each naming a terminated string.
const char* check_names(const uint8_t* file, uint32_t head, uint32_t at, uint32_t count) {
    if (count == 0) return nullptr;
    if (at < kHeader || at > head || (head - at) / 4 < count) return "name table outside the head";
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t off = get_u32le(file + at + 4 * i);
        if (off == 0) continue;
        if (off >= head || !std::memchr(file + off, 0, head - off)) return "name outside the head";
    }
    return nullptr;
}
// Rectangle values are truncated to integers later: keep them finite and in range.
float bounded(float v) { return v == v ? (v < -65536.f ? -65536.f : v > 65536.f ? 65536.f : v) : 0.f; }
}  // namespace

const char* spr_bank_parse(const uint8_t* file, size_t size, SprBankHead* out) {
    if (!file || size < kHeader) return "shorter than its header";
    const uint32_t head = get_u32le(file + 4);
    const uint32_t textures = get_u32le(file + 8);
    const uint32_t sprites = get_u32le(file + 12);
    const uint32_t rec_at = get_u32le(file + 0x10);
    if (head < kHeader || head > size) return "head size outside the file";
    if (textures > SPR_MAX_TEXTURES) return "too many textures";
    if (sprites > SPR_MAX_SPRITES) return "too many sprites";
    if (sprites && (rec_at < kHeader || rec_at > head || (head - rec_at) / kRecord < sprites))
        return "sprite records outside the head";
    if (const char* why = check_names(file, head, get_u32le(file + 0x14), textures)) return why;
    if (const char* why = check_names(file, head, get_u32le(file + 0x18), sprites)) return why;
    const uint32_t fourth = get_u32le(file + 0x1c);
    if (fourth >= head && fourth != 0) return "fourth table outside the head";
    out->flags = get_u32le(file);
    out->head_size = head;
    out->texture_count = textures;
    out->sprites.resize(sprites);
    for (uint32_t i = 0; i < sprites; ++i) {
        const uint8_t* r = file + rec_at + kRecord * i;
        SprRec& s = out->sprites[i];
        s.texture = int32_t(get_u32le(r));
        s.x = bounded(get_f32le(r + 0x18));
        s.y = bounded(get_f32le(r + 0x1c));
        s.width = bounded(get_f32le(r + 0x20));
        s.height = bounded(get_f32le(r + 0x24));
    }
    return nullptr;
}
