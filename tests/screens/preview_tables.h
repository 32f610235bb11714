// The customise item table and the arms table the robot preview reads, made for a test:
// item 1000 + a is the arms item of arms index a; an arms index's family (the kind code the
// preview's framing rows list) comes from `kinds`, every other arms index has `other`; the
// arms indices of `models` name the props row given as their weapon model (no other does).
#pragma once
#include <map>

#include <cstdio>

#include "arms/armstable.h"
#include "customize/cstm_table.h"
#include "model/props.h"

inline uint16_t preview_item(int arms) { return uint16_t(1000 + arms); }

// The n-th equipment row of the props catalogue held in the hand (its first pair attached).
inline int preview_props_row(int n) {
    for (int r = 1; r < PROPS_ROWS; ++r) {
        const PropsDef* d = rob_props_row(r);
        if (d && d->type == 1 && d->attach[0] && d->name && rob_props_index(d->name) == r && n-- == 0) return r;
    }
    return 0;
}

inline void preview_tables_install(const std::map<int, int>& kinds, int other, const std::map<int, int>& models = {}) {
    CustomTableImage t;
    // Arms items up to 5000 past the arms table's last index: the preview reads 1010 for them.
    for (int a = 0; a <= 5000; ++a) {
        CustomItem it;
        it.id = preview_item(a);
        it.kind_word = CSTM_KIND_ARMS;
        it.kind_value = uint32_t(a);
        t.items.push_back(it);
    }
    cstm_table_install(t);
    ArmsTableImage img;
    img.records.assign(ARMS_COUNT, arms_record_blank());
    img.alts.assign(ARMS_ALT_COUNT, arms_record_blank());
    for (int a = 0; a < ARMS_COUNT; ++a) {
        const auto k = kinds.find(a);
        img.records[size_t(a)].family = k == kinds.end() ? other : k->second;
        const auto m = models.find(a);
        const PropsDef* d = m == models.end() ? nullptr : rob_props_row(m->second);
        if (d && d->name) std::snprintf(img.records[size_t(a)].block_a, sizeof img.records[size_t(a)].block_a, "%s", d->name);
    }
    arms_table_install(img);
}

inline void preview_tables_release() {
    arms_table_clear();
    cstm_table_release();
}
