// The constant table of shader families: per family the parameter indexes it reads
// (in digit order) and its variants, each with per-stage maxima per parameter. The
// program names and list indexes follow from it; romtool writes the program texts
// from the same table.
#pragma once
#include <cstdint>

constexpr int SHADER_MAX_FAMILY_PARAMS = 11;

struct ShaderVariant {
    int32_t key;
    const char* stem;
    uint8_t vertex_max[SHADER_MAX_FAMILY_PARAMS];
    uint8_t fragment_max[SHADER_MAX_FAMILY_PARAMS];
    int32_t vertex_count;    // product of (vertex maxima + 1)
    int32_t fragment_count;  // likewise
};

struct ShaderFamily {
    const char* name;
    int32_t variant_count;
    const ShaderVariant* variants;
    int32_t param_count;
    uint8_t params[SHADER_MAX_FAMILY_PARAMS];
};

// Indexed by shader id 0..26; id 0 ("SHADER_FFP") has no variants.
const ShaderFamily* shader_family(int id);
// The program's digits (one per family parameter) from its list index; false when the
// index is outside the list. stage: 0 vertex, 1 fragment.
bool shader_index_digits(const ShaderFamily& f, const ShaderVariant& v, int stage, int index, int digits[]);
// "<stem>.<digits>.vp|fp" into out (at least 32 bytes).
void shader_program_name(const ShaderFamily& f, const ShaderVariant& v, int stage, int index, char* out,
                         int out_size);
// The programs compiled at start-up, sorted by plain byte order.
int shader_preload_count();
const char* shader_preload_name(int i);
bool shader_is_preloaded(const char* name);
