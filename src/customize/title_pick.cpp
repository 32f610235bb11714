// The automatic title.
#include "customize/title_pick.h"

#include <cstring>
#include <vector>

#include "base/rand.h"
#include "customize/cstm_table.h"
#include "customize/item_work.h"

int title_word_of(uint32_t item) {
    const CustomItem* it = cstm_get_item(item);
    if (!it || (it->kind_word & CSTM_KIND_MASK) != CSTM_KIND_NAME) return -1;
    // The name key tells the halves apart ("CSTM_ITEM_NM_HEAD..." and "CSTM_ITEM_NM_BODY...").
    return std::strstr(it->name, "NM_BODY") ? 1 : 0;
}

bool title_pick_newest(uint16_t titles[2], const CustomItemWork& items) {
    if (!titles) return false;
    std::vector<uint16_t> best[2];
    // Starts below any rank, so the first candidate opens the list.
    int order[2] = {-1, -1};
    for (uint32_t id = 1; id <= CSTM_ID_MAX; ++id) {
        const int word = title_word_of(id);
        if (word < 0 || cstm_item_work_owned_change(&items, id) != 1) continue;
        const int rank = cstm_get_item(id)->sort_rank;
        // A higher rank discards the candidates so far and an equal one joins them: ranks 3, 5, 5,
        // 4 leave the two items of rank 5.
        if (rank > order[word]) {
            order[word] = rank;
            best[word].clear();
        }
        if (rank == order[word]) best[word].push_back(uint16_t(id));
    }
    bool any = false;
    for (int w = 0; w < 2; ++w) {
        // Skipping an empty list keeps the old title word and avoids a modulo by 0 in the pick
        // below.
        if (best[w].empty()) continue;
        titles[w] = best[w][size_t(game_rand()) % best[w].size()];
        any = true;
    }
    return any;
}
