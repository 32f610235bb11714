// Fuzz target: navigation files in every form, loaded as a mesh set and as a circle set.
// An accepted set is searched and queried: every neighbour id stays inside the set, and a
// route and the position queries end.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "bot/navi/navi.h"
#include "bot/navi/navi_set.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    for (int kind : {NAVI_KIND_MESH, NAVI_KIND_CIRCLE}) {
        BotNaviSet set;
        std::string why;
        if (!bot_navi_set_parse(kind, data, size, &set, &why)) {
            if (set.cell_count != 0 || why.empty()) std::abort();
            continue;
        }
        for (const BotNaviLink& l : set.links)
            for (int32_t id : l.neighbours)
                if (id < -1 || id >= set.cell_count) std::abort();
        std::unique_ptr<BotNavi> n(bot_navi_create(kind));
        n->setup(&set);
        BotNaviRoute r;
        n->route(&r, 0, set.cell_count - 1);
        for (int32_t id : r.cells)
            if (id < 0 || id >= set.cell_count) std::abort();
        int32_t cell = -1;
        n->locate(set.cells[0].centre, 0, &cell);
        if (cell < 0 || cell >= set.cell_count) std::abort();
        const float goal[3] = {set.cells.back().centre[0], 0, set.cells.back().centre[2]};
        n->smooth(r, set.cells[0].centre, 0, goal);
        n->find_safe_cell(0, 50.0f, nullptr, 0);
    }
    return 0;
}
