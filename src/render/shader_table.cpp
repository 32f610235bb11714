/*
 * Turns a choice of family, variant, stage and list index into a shader program name, and keeps
 * the sorted names of the start-up set. An index is a mixed-radix number: each family parameter
 * takes one digit whose base is its maximum plus 1, with the first parameter changing fastest. The
 * list lengths are worked out from the same maxima, so lengths, digits and names agree. The
 * start-up names come from running the preload rules over the family table once, on the first
 * query, and the three preload functions share that list. Changing or reordering maxima therefore
 * renumbers programs.
 */
#include "render/shader_table.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "render/shader.h"

namespace {
// Wrapping the array lets it be passed by value from a braced list; a plain array parameter would
// decay to a pointer. Digits left out of the list are filled with 0.
struct Maxima {
    uint8_t m[SHADER_MAX_FAMILY_PARAMS];
};
// Unused digits have maximum 0, so the product runs over all of them.
constexpr int32_t count_of(const Maxima& x) {
    int32_t c = 1;
    // For the vertex stage of blinn_vert_default the maxima above 0 are 2, 1, 2, 1, 1, 1, which
    // gives 3 x 2 x 3 x 2 x 2 x 2 = 144 programs.
    for (uint8_t v : x.m) c *= v + 1;
    return c;
}
constexpr ShaderVariant V(int32_t key, const char* stem, Maxima vm, Maxima fm) {
    ShaderVariant v{key, stem, {}, {}, count_of(vm), count_of(fm)};
    for (int i = 0; i < SHADER_MAX_FAMILY_PARAMS; ++i) {
        v.vertex_max[i] = vm.m[i];
        v.fragment_max[i] = fm.m[i];
    }
    return v;
}

// The place of a maximum is the place of its digit, and pairs with the same place in the family's
// parameter list. A digit may vary in one stage and stay 0 in the other: the first one here has
// three values for vertex programs and one for fragment programs.
constexpr ShaderVariant kBlinn[] = {
    V(1, "blinn_vert_default", {{2, 1, 0, 2, 0, 1, 0, 0, 0, 1, 1}}, {{0, 0, 1, 2, 1, 1, 1, 3, 3, 0, 0}}),
    V(2, "blinn_frag_default", {{2, 0, 0, 2, 0, 1, 0, 0, 0, 1, 0}}, {{0, 0, 1, 2, 1, 1, 1, 3, 3, 0, 0}}),
    V(3, "blinn_frag_cubemap", {{2, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0}}, {{0, 1, 1, 0, 1, 1, 1, 3, 3, 0, 0}}),
};
constexpr ShaderVariant kSky[] = {V(4, "sky_default", {{2, 0, 0, 0, 0, 0, 0}}, {{0, 1, 1, 3, 3, 3, 2}})};
constexpr ShaderVariant kSea[] = {V(5, "sea_frag", {{0, 0, 0, 0}}, {{1, 1, 3, 3}})};
constexpr ShaderVariant kRefrac[] = {
    V(6, "refrac_vert_default", {{2, 1, 0, 0, 0}}, {{0, 1, 1, 0, 1}}),
    V(7, "refrac_frag_default", {{2, 1, 0, 0, 0}}, {{0, 1, 1, 0, 1}}),
    V(8, "refrac_frag_cubemap", {{2, 1, 0, 1, 0}}, {{0, 1, 1, 0, 1}}),
};
constexpr ShaderVariant kRefracs[] = {V(9, "refrac_simple_default", {{0}}, {{0}})};
constexpr ShaderVariant kGround[] = {
    V(10, "ground_default", {{2, 0, 0, 0, 0}}, {{2, 0, 0, 0, 0}}),
    V(11, "ground_frag", {{2, 0, 0, 0, 0}}, {{2, 2, 2, 0, 0}}),
    V(12, "ground_frag_cubemap", {{2, 0, 0, 0, 1}}, {{2, 2, 2, 3, 0}}),
};
constexpr ShaderVariant kNomaterial[] = {V(13, "nomaterial_default", {{2}}, {{0}})};
constexpr ShaderVariant kAether[] = {V(14, "aether_default", {{2, 0, 0, 0, 0, 0}}, {{0, 1, 1, 1, 3, 3}})};
constexpr ShaderVariant kMist[] = {
    V(15, "mist_default", {{0, 0, 0, 0, 0, 0, 0}}, {{0, 0, 0, 0, 1, 3, 3}}),
    V(16, "mist_frag_default", {{0, 1, 2, 0, 0, 0, 0}}, {{0, 1, 2, 0, 1, 3, 3}}),
    V(17, "mist_frag_cubemap", {{0, 1, 0, 0, 0, 0, 0}}, {{1, 1, 0, 1, 1, 3, 3}}),
};
constexpr ShaderVariant kDeferred0[] = {V(18, "deferred_0", {{0}}, {{0}})};
constexpr ShaderVariant kDeferred1[] = {V(19, "deferred_1", {{0}}, {{0}})};
constexpr ShaderVariant kDeferred2[] = {V(20, "deferred_2", {{0}}, {{0}})};
constexpr ShaderVariant kDeferred3[] = {V(21, "deferred_3", {{0}}, {{0}})};
constexpr ShaderVariant kDeferred4[] = {V(22, "deferred_4", {{0}}, {{0}})};
constexpr ShaderVariant kDeferred5[] = {V(23, "deferred_5", {{0}}, {{0}})};
constexpr ShaderVariant kTree[] = {V(24, "tree_default", {{1, 0}}, {{1, 1}})};
constexpr ShaderVariant kSplash[] = {V(25, "splash_default", {{0}}, {{0}})};
constexpr ShaderVariant kSprite[] = {V(26, "sprite_default", {{0, 0, 0, 0, 0}}, {{2, 2, 2, 2, 1}})};
constexpr ShaderVariant kMisc0[] = {V(27, "misc_0", {{0}}, {{0}})};
constexpr ShaderVariant kMisc1[] = {V(28, "misc_1", {{0}}, {{0}})};
constexpr ShaderVariant kMisc2[] = {V(29, "misc_2", {{2}}, {{0}})};
constexpr ShaderVariant kMisc3[] = {V(30, "misc_3", {{0}}, {{0}})};
constexpr ShaderVariant kCustom0[] = {V(31, "custom_0", {{0}}, {{0}})};
constexpr ShaderVariant kCustom1[] = {V(32, "custom_1", {{0}}, {{0}})};
constexpr ShaderVariant kCustom2[] = {V(33, "custom_2", {{0}}, {{0}})};
constexpr ShaderVariant kCustom3[] = {V(34, "custom_3", {{0}}, {{0}})};

// The variant count comes from the array, but n is written by hand and must equal the number of
// parameter indexes after it, as it decides how many digits a name gets. SEA has n = 4 and the
// indexes 3, 7, 8, 9.
#define F(name, vars, n, ...) {name, int32_t(sizeof(vars) / sizeof(vars[0])), vars, n, {__VA_ARGS__}}
// The position is the shader id, so the order must not change. Entry 0 has a null variant pointer
// with a count of 0, and loops bounded by the count never touch it.
constexpr ShaderFamily kFamilies[SHADER_FAMILY_COUNT] = {
    {"SHADER_FFP", 0, nullptr, 0, {}},
    F("BLINN", kBlinn, 11, 21, 4, 3, 13, 18, 17, 7, 8, 9, 2, 1),
    F("SKY", kSky, 7, 21, 3, 7, 8, 9, 10, 16),
    F("SEA", kSea, 4, 3, 7, 8, 9),
    F("REFRAC", kRefrac, 5, 21, 17, 18, 2, 7),
    F("REFRACS", kRefracs, 1, 1),
    F("GROUND", kGround, 5, 5, 11, 12, 9, 2),
    F("NOMATERIAL", kNomaterial, 1, 21),
    F("AETHER", kAether, 6, 21, 4, 3, 7, 8, 9),
    F("MIST", kMist, 7, 4, 17, 13, 18, 7, 8, 9),
    F("DEFERRED_0", kDeferred0, 1, 1),
    F("DEFERRED_1", kDeferred1, 1, 1),
    F("DEFERRED_2", kDeferred2, 1, 1),
    F("DEFERRED_3", kDeferred3, 1, 1),
    F("DEFERRED_4", kDeferred4, 1, 1),
    F("DEFERRED_5", kDeferred5, 1, 1),
    F("TREE", kTree, 2, 17, 3),
    F("SPLASH", kSplash, 1, 1),
    F("SPRITE", kSprite, 5, 19, 20, 14, 15, 6),
    F("MISC_0", kMisc0, 1, 1),
    F("MISC_1", kMisc1, 1, 1),
    F("MISC_2", kMisc2, 1, 21),
    F("MISC_3", kMisc3, 1, 1),
    F("CSTM_00", kCustom0, 1, 1),
    F("CSTM_01", kCustom1, 1, 1),
    F("CSTM_02", kCustom2, 1, 1),
    F("CSTM_03", kCustom3, 1, 1),
};
#undef F

// Start-up compile set: per stem, the first programs of each list in index order.
struct PreloadRule {
    const char* stem;
    // Upper limits per stage, counted from index 0; a variant with fewer programs contributes just
    // those it has.
    int vertex, fragment;
};
const PreloadRule kPreload[] = {
    {"blinn_vert_default", 24, 46}, {"blinn_frag_default", 6, 28}, {"blinn_frag_cubemap", 4, 26},
    {"sprite_default", 1, 16},      {"ground_frag", 2, 14},         {"sky_default", 2, 14},
    {"aether_default", 2, 9},       {"refrac_frag_cubemap", 4, 6},  {"refrac_vert_default", 4, 6},
    {"mist_default", 1, 8},         {"mist_frag_cubemap", 2, 7},    {"refrac_frag_default", 2, 6},
    {"ground_default", 3, 3},       {"ground_frag_cubemap", 2, 4},  {"tree_default", 2, 4},
    {"sea_frag", 1, 2},             {"custom_0", 1, 1},             {"custom_1", 1, 1},
    {"deferred_0", 1, 1},           {"deferred_1", 1, 1},           {"deferred_2", 1, 1},
    {"deferred_3", 1, 1},           {"mist_frag_default", 1, 1},    {"nomaterial_default", 1, 1},
    {"refrac_simple_default", 1, 1}, {"splash_default", 1, 1},
};

const std::vector<std::string>& preload_list() {
    // Built on the first call and constant afterwards, so the character pointers that
    // shader_preload_name hands out stay valid as long as the list does.
    static const std::vector<std::string> list = [] {
        std::vector<std::string> out;
        char name[64];
        for (int id = 1; id < SHADER_FAMILY_COUNT; ++id) {
            const ShaderFamily& f = kFamilies[id];
            for (int vi = 0; vi < f.variant_count; ++vi) {
                const ShaderVariant& v = f.variants[vi];
                for (const PreloadRule& r : kPreload) {
                    // A stem without a rule adds nothing, which keeps misc_0 to misc_3 out of the
                    // set.
                    if (std::strcmp(r.stem, v.stem)) continue;
                    for (int i = 0; i < r.vertex && i < v.vertex_count; ++i) {
                        shader_program_name(f, v, 0, i, name, sizeof name);
                        out.emplace_back(name);
                    }
                    for (int i = 0; i < r.fragment && i < v.fragment_count; ++i) {
                        shader_program_name(f, v, 1, i, name, sizeof name);
                        out.emplace_back(name);
                    }
                }
            }
        }
        // The binary search in shader_is_preloaded relies on this order, and strcmp also compares
        // bytes as unsigned, so the two agree.
        std::sort(out.begin(), out.end());  // std::string compares bytes as unsigned
        return out;
    }();
    return list;
}
}  // namespace

const ShaderFamily* shader_family(int id) {
    if (id < 0 || id >= SHADER_FAMILY_COUNT) return nullptr;
    return &kFamilies[id];
}

bool shader_index_digits(const ShaderFamily& f, const ShaderVariant& v, int stage, int index, int digits[]) {
    const uint8_t* m = stage == 0 ? v.vertex_max : v.fragment_max;
    const int count = stage == 0 ? v.vertex_count : v.fragment_count;
    // On failure the digits are left untouched, so a caller that ignores the result must have
    // filled them beforehand.
    if (index < 0 || index >= count) return false;
    for (int k = 0; k < f.param_count; ++k) {
        // Least significant digit first. Vertex index 5 of blinn_vert_default: 5 % 3 = 2 leaves 1,
        // then 1 % 2 = 1 leaves 0, so the digits are 2, 1 and nine zeros.
        digits[k] = index % (m[k] + 1);
        index /= m[k] + 1;
    }
    return true;
}

void shader_program_name(const ShaderFamily& f, const ShaderVariant& v, int stage, int index, char* out,
                         int out_size) {
    // Zeroed because the result of the next call is not checked: an index outside the list
    // produces the same name as index 0.
    int digits[SHADER_MAX_FAMILY_PARAMS] = {};
    shader_index_digits(f, v, stage, index, digits);
    char d[SHADER_MAX_FAMILY_PARAMS + 1] = {};
    // One character per digit, which holds only while the maxima stay at 9 or below; the largest
    // in the table is 3. The zeroed array supplies the terminator.
    for (int k = 0; k < f.param_count; ++k) d[k] = char('0' + digits[k]);
    std::snprintf(out, size_t(out_size), "%s.%s.%s", v.stem, d, stage == 0 ? "vp" : "fp");
}

int shader_preload_count() { return int(preload_list().size()); }

const char* shader_preload_name(int i) {
    const auto& l = preload_list();
    return i >= 0 && i < int(l.size()) ? l[size_t(i)].c_str() : nullptr;
}

bool shader_is_preloaded(const char* name) {
    const auto& l = preload_list();
    size_t lo = 0, hi = l.size();
    // The candidates are the half-open range lo to hi, so an empty list or a name past either end
    // finishes with lo equal to hi and gives false.
    while (lo < hi) {
        const size_t mid = lo + (hi - lo) / 2;
        const int c = std::strcmp(name, l[mid].c_str());
        if (c == 0) return true;
        if (c < 0) hi = mid;
        else lo = mid + 1;
    }
    return false;
}
