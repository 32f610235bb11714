// The equipment supplied by game version, over the customise table's unlock list.
#include "screens/entry/entry_unlocks.h"

#include <algorithm>

#include "customize/cstm_table.h"
#include "customize/item_work.h"

namespace {
// A row of the unlock list supplied after a game version (every row for version 0); rows
// without a version were supplied from the start.
bool supplied_since(const CustomUnlockRow& r, uint32_t version) {
    return version == 0 || (r.version != 0 && cstm_version_gate(version, &r, true));
}
}  // namespace

int entry_items_since(uint32_t version) {
    const CustomTables* t = cstm_tables();
    int n = 0;
    for (int i = 0; t && i < t->unlock_count; ++i) n += supplied_since(t->unlocks[i], version) ? 1 : 0;
    return n;
}

void entry_refund_supplied(uint16_t (&counts)[ENTRY_MATERIALS], const CustomItemWork& owned, uint32_t version) {
    const CustomTables* t = cstm_tables();
    for (int i = 0; t && i < t->unlock_count; ++i) {
        const CustomUnlockRow& r = t->unlocks[i];
        const CustomItem* it = cstm_get_item(r.item);
        if (!it || !supplied_since(r, version) || !cstm_item_work_is_owned(&owned, r.item)) continue;
        for (const auto& m : it->cond.materials) {
            if (m[0] >= ENTRY_MATERIALS) continue;
            const uint32_t sum = uint32_t(counts[m[0]]) + m[1];
            counts[m[0]] = uint16_t(std::min<uint32_t>(sum, 0xFFFF));
        }
    }
}

bool entry_grant_supplied(CustomItemWork& owned, uint32_t version) {
    const CustomTables* t = cstm_tables();
    if (!t || t->unlock_count <= 0) return false;
    for (int i = 0; i < t->unlock_count; ++i) {
        const CustomUnlockRow& r = t->unlocks[i];
        if (!supplied_since(r, version)) continue;
        if (cstm_unlock_row_met(&r, true)) cstm_item_work_set_owned(&owned, r.item, true);
        if (cstm_item_work_is_owned(&owned, r.item)) cstm_item_work_mark_unlocked(&owned, r.item);
    }
    return true;
}
