// Fuzz target for the item form handlers: a run of item forms from untrusted bytes,
// applied to a cabinet whose player owns a few items beside a peer's, with an item
// update after each form.
// Input: repeated [kind selector u8][length u8][form bytes]; the form's kind byte is
// replaced by the selected item kind (ApplyItem, SetItem, ActivateItem, ClearItem,
// DamageItem, ItemStatus, UpdateItem, RepairItem, RepairEvent, UpdateItem2, ItemStatus2).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "base/task.h"
#include "field/item.h"
#include "field/item_table.h"
#include "form_stream.h"
#include "netform/forms.h"
#include "player/player_system.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const uint8_t kKinds[] = {43, 44, 45, 46, 47, 48, 49, 50, 70, 88, 93};
    task_system_init();
    player_reset();
    player_system().enter_local(0, false, 0, "pilot");
    item_table_install(item_table_demo(0));
    item_serial_reset(0);
    item_task_open();
    for (int def : {0, 1, 13, 26, 40, 57, 116}) {
        ItemPlaceRequest r;
        r.owner = 0;
        r.def_index = def;
        r.pos = {0, 1, 0};
        item_place(r);
        r.key = item_key_make(3, def, 100 + uint32_t(def));
        r.owner = 3;
        item_place(r);
    }
    fuzz_forms_kinded(data, size, kKinds, sizeof kKinds, [](AbstractNetForm& f) {
        item_on_form(f);
        run_tasks();
    });
    // Whatever arrived, the list stays within its cap and its chains agree with it.
    ItemTaskWork* w = item_task_work();
    if (!w || w->count < 0 || w->count > ITEM_LIST_MAX) std::abort();
    int chained = 0;
    for (const ItemChain& c : w->chains) chained += c.count;
    if (chained > w->count) std::abort();
    close_all_tasks();
    player_reset();
    item_table_clear();
    return 0;
}
