// Fuzz target: enemy data file images. A refused image leaves the data empty with a
// reason; an accepted one is written back and read again alike, and its lookups, picks
// and routes stay inside the records.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "enemy/ene_data.h"
#include "enemy/ene_id.h"

// Each broken rule ends in abort, which libFuzzer reports as a crash; a refused image that meets
// its checks returns normally.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    EneData d;
    std::string why;
    if (!ene_data_parse(data, size, &d, &why)) {
        if (!d.stages.empty() || !d.group_sets.empty() || why.empty()) std::abort();
        return 0;
    }
    const std::vector<uint8_t> img = ene_data_write(d);
    EneData again;
    // Compares the two written images, not the input, so an accepted image may differ from the
    // form the writer gives it.
    if (!ene_data_parse(img.data(), img.size(), &again, &why) || ene_data_write(again) != img) std::abort();
    ene_data_install(&d);
    for (const EneStageRow& row : d.stages) {
        ene_data_set_context_override(true, row.stage, 1u << 22);
        ene_get_enemy_team(-1);
        ene_get_battle_enemy_mode();
        Mat4 m;
        for (const EneRoute& r : row.routes) {
            // Both ends, the middle, and NAN, which fails every ordered comparison and so slips
            // past plain range tests.
            for (float t : {0.f, 0.5f, 1.f, NAN}) {
                ene_route_matrix(&r, t, &m);
                ene_window_contains(&r, t);
            }
        }
        ene_point_matrix(0, &m, ene_stage_block_b());
        // With no entries the index becomes -1, so the empty list is tried too.
        ene_point_matrix(int(row.d.entries.size()) - 1, &m, ene_stage_block_d());
    }
    ene_fill_robot_variants();
    for (int s = 0; s < ene_group_set_count(); ++s)
        for (int lv = 0; lv < 4; ++lv) {
            const EneGroupTable* t = ene_get_group_table(s, lv);
            if (t->count() > 127) std::abort();
            EnePickArgs a;
            a.free_capacity = 255;
            a.level_max = 255;
            // The field itself is the loop counter, so the capacity and level limits stay the same
            // for types 1 to 4.
            for (a.event_type = 1; a.event_type <= 4; ++a.event_type) {
                const EneGroup* g = ene_pick_group(t, a, uint32_t(size));
                // Null means no pick and is accepted; otherwise, with 3 groups, only the addresses
                // of groups 0 to 2 pass.
                if (g && (g < t->groups.data() || g >= t->groups.data() + t->count())) std::abort();
            }
            ene_set_current_group_table(t);
            for (int g = 0; g < t->count(); ++g)
                for (int m = 0; m < t->groups[size_t(g)].member_count(); ++m) {
                    const EneGroupMember& mem = t->groups[size_t(g)].members[size_t(m)];
                    const EnemyId id = ene_make_id(mem.type, mem.state, 1, 0, g, m);
                    const int code = ene_get_marker_code(id, true);
                    if (code < 0 || code > 17) std::abort();
                }
            ene_set_current_group_table(nullptr);
        }
    ene_data_set_context_override(false, 0, 0);
    // The installed pointer refers to the local d, so the unload has to come before this function
    // returns.
    ene_data_unload();
    return 0;
}
