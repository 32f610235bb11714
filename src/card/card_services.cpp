// The few calls of card_services.h built from the card module's others.
#include "card/card_services.h"

#include "base/log_redact.h"
#include "card/cardrec.h"
#include "card/cardtask.h"

bool card_is_unlocked(Slot s) {
    const CardSlot* c = card_get_slot(s);
    return c && c->record_count > 0 && !(c->flags & cardflag::READING);
}
std::string card_record_shown_name(const CardRecord& r) {
    char shown[160];
    text_escape_controls(::card_record_name(r).c_str(), shown, sizeof shown);
    return shown;
}
