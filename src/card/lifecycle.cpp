// Start-up entry of the card module: the card task (task 34) on the reader port.
#include "card/lifecycle.h"

#include "base/task.h"
#include "base/task_open.h"
#include "card/cardkey.h"
#include "card/cardsession.h"
#include "card/cardtask.h"
#include "card/opsetting.h"
#include "card/savesync.h"

namespace {
void card_task_update(void*) {
    card_task_step();
    card_session_step();
    save_sync_step();
}
}  // namespace

void card_task_open() {
    // Bit 0 of the operator flags: a card reader is fitted.
    if (!(op_setting_flags() & 0x1) || card_task_alive()) return;
    card_task_create();
    card_code_key();      // the cabinet's own key is made at its first start (EEPROM), not at a first card
    save_sync_resume();   // a play's record left pending by a power loss
    TaskInfo* t = open_task_with(0, 34, 34, 1, {nullptr, card_task_update, nullptr, nullptr});
    if (!t) return;
    t->flags |= TASK_RUN_PAUSED;
    card_task_attach(t);
    task_init_now(t);
}
