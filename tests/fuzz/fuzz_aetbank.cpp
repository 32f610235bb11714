// Fuzz target: layout banks; a loaded file is walked with every lookup and its tracks
// are evaluated.
#include <cstdint>

#include "ui2d/aet.h"

namespace {
// Serves as both name lookups given to aet_parse: "st_in" yields 0x20000, while "bg" yields
// whatever fallback the parser passed, so the input's own names choose the branch.
int32_t lookup(const char* name, int32_t fallback) { return name[0] == 's' ? 0x20000 : fallback; }

float walk(const AetComp* c) {
    float sum = 0;
    const int n = aet_count_layers(c, 0);
    // The 4096 cap bounds the time spent on one composition, whatever layer count it reports.
    for (int i = 0; i < n && i < 4096; ++i) {
        const AetLayer* l = aet_layer_by_order(c, i);
        if (!l) break;
        if (l->keys) sum += aet_track_eval(l->keys->pos_x, 3.5f) + aet_track_eval(l->keys->opacity, 1e9f);
        // No step limit here: the loop ends only when a parent chain reaches null, so a cycle
        // would show up as a hang.
        for (const AetLayer* p = l->parent; p; p = p->parent) sum += 1;
        AetNodeParams params;
        aet_parse_params(l->params, &params);
        if (l->name) {
            aet_find_comp(c, l->name);
            aet_comp_find_marker(l, l->name);
        }
        if (l->kind == AET_ITEM_PICTURE && l->picture)
            for (uint32_t k = 0; k < l->picture->source_count; ++k) sum += float(l->picture->sources[k].sprite_id & 1);
    }
    aet_find_marker_in_layers(c, "st_in");
    return sum;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    AetFile* f = aet_parse(data, size, lookup, lookup, nullptr);
    if (!f) return 0;
    float sum = 0;
    for (uint32_t i = 0; i < aet_file_scene_count(f) && i < 64; ++i) {
        const AetScene* s = aet_file_scene(f, i);
        for (uint32_t c = 0; c < s->comp_count; ++c) sum += walk(&s->comps[c]);
        if (s->camera) sum += aet_track_eval(s->camera->eye_x, 2);
    }
    aet_file_free(f);
    // Comparing the sum makes the result depend on it, which keeps the evaluations from being
    // dropped as unused.
    return sum == -1.f ? 1 : 0;
}
