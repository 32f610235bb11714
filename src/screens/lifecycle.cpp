// Start-up and teardown of the screens module.
#include "screens/lifecycle.h"

#include "screens/entry/card_entry.h"
#include "screens/entry/entry_sub.h"
#include "screens/gameseq/free_info.h"

void screens_init() {
    entry_modes_reset();
    entry_sub_modes_reset();
}

void screens_release() { info_window_release(); }
