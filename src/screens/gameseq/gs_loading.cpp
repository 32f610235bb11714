// The loading screen's rules.
#include "screens/gameseq/gs_loading.h"

#include <algorithm>
#include <cstdio>

// Turns plain values into the indices, masks, names and panel numbers of the loading screen, with
// no shared state. A tip takes two steps: gsld_tip_masks builds the include and exclude masks,
// then gsld_pick_tip walks the rows they let through. An operator index outside the table falls
// back to 0.
int gsld_operator_index(int index) { return (index < 0 || index >= GSLD_OPERATORS) ? 0 : index; }

int gsld_battle_slot(const GsldBattle& b) {
    auto by_play = [&](int base) {
        // Type 4 is tested before solo, so a solo battle of type 4 takes base + 1. Co-op with type
        // 5 gives 7 + 3 = 10.
        if (b.play_type == 4) return base + 1;
        if (b.solo || b.play_type == 3) return base + 2;
        if (b.play_type == 5) return base + 3;
        return base;
    };
    if (b.coop) return by_play(7);
    if (b.rule_kind_5_or_6) return by_play(11);
    if (b.rule_kind_2) return 5;
    if (b.play_type == 4) return 6;
    if (b.solo || b.play_type == 3) return 3;
    if (b.flow_flag_80) return 2;
    if (b.play_type == 5) return 4;
    return 1;
}

uint32_t gsld_tip_flags(int row) {
    if (row < 0 || row >= GSLD_TIPS) return 0;
    switch (row) {
    case 0:
        return 0x1 | 0x2;
    case 1:
        return 0x1 | 0x2 | 0x8;
    case 2:
        return 0x2;
    case 3:
        return 0x4;
    default:
        if (row >= 23 && row <= 30) return 0x10;
        if (row >= 31) return 0x20;
        return 0;
    }
}

void gsld_tip_masks(const GsldTipContext& c, uint32_t& include, uint32_t& exclude) {
    if (c.usable_record) {
        include = c.class_byte == 0 ? 0x2 : 0;
        if (c.stage_pending) {
            if (c.stage_bunkers) include |= 0x20;
            if (c.stage_vehicles) include |= 0x10;
        }
        exclude = c.class_byte >= 10 ? 0x4 : 0;
        // What is not asked for is ruled out: class 5 with no stage pending gives exclude 0x32
        // here, dropping rows 0 to 2 and 23 to 35.
        for (uint32_t bit : {0x2u, 0x20u, 0x10u})
            if (!(include & bit)) exclude |= bit;
    } else {
        include = 0x1;
        exclude = 0;
    }
    if (!c.gp_purchase) exclude |= 0x8;
}

bool gsld_tip_eligible(int row, uint32_t include, uint32_t exclude) {
    const uint32_t f = gsld_tip_flags(row);
    return (include == 0 || (f & include)) && (exclude == 0 || !(f & exclude));
}

int gsld_pick_tip(int r, uint32_t include, uint32_t exclude) {
    int count = 0;
    for (int step = 0; step < 3600; ++step) {
        const int row = step % GSLD_TIPS;
        if (!gsld_tip_eligible(row, include, exclude)) continue;
        // r counts from 0 and wraps: with row 3 alone eligible, r = 2 is met at step 75, row 3
        // again.
        if (++count > r) return row;
    }
    return 0;
}

void gsld_voice_name(uint32_t id, char (&out)[16]) {
    // 0x44015779 gives "D001W121": 8 characters at most, plus the terminator.
    std::snprintf(out, sizeof out, "%c%03d%c%03d", char(id >> 24), int((id >> 16) & 0xFF), char((id >> 8) & 0xFF),
                  int(id & 0xFF));
}

int gsld_rank_reason(int rank) {
    switch (rank) {
    case -2:
        return 0;
    case -3:
        return 1;
    case -4:
        return 2;
    case -5:
        return 3;
    case -1:
        return 4;
    default:
        return 5;
    }
}

int gsld_rank_shown(int rank) { return std::clamp(rank, 0, 50); }

int gsld_rank_arrow(int rank, int previous) {
    // A smaller rank is better: 8 after 12 gives 1, 12 after 8 gives -1.
    if (previous < 1 || previous > rank) return 1;
    return previous == rank ? 0 : -1;
}
