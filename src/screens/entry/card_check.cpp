// The card check's evaluation of the card in the reader and its button rules.
#include "screens/entry/card_check.h"

#include "base/bytes.h"
#include "base/version.h"
#include "card/card_services.h"
#include "card/cardrec.h"
#include "card/cardtask.h"
#include "screens/entry/card_entry.h"
#include "screens/entry/entry_unlocks.h"

namespace {

// Clearing the low 16 bits makes versions that differ only there compare as equal.
constexpr uint32_t kMajorMinor = 0xFFFF0000u;

uint32_t running_version() {
    return uint32_t(version_to_int(version_game_text()));
}

// The game version of the card's current record (0 when none can be read).
uint32_t current_record_version() {
    static CardRecord rec;
    // The 0 compares as the lowest version, so entry_card_version_too_old() holds for a record
    // that can't be read.
    if (!card_get_record(0, rec)) return 0;
    return bytes::get_u32le(rec.b + cardofs::GAME_VERSION);
}

}  // namespace

uint32_t entry_card_record_flags(int block) {
    const int count = card_get_data_count(0);
    if (count <= 0) return cardchk::NO_DATA;
    // With two blocks the block argument is ignored. TWO_NO_CURRENT (0x8000) lies inside the ERROR
    // mask and TWO_CURRENT (0x400) outside it, so only a pair without a current block fails the
    // ERROR test in entry_card_evaluate().
    if (count >= 2) {
        const CardSlot* slot = card_get_slot(0);
        return (slot && slot->current >= 0) ? cardchk::TWO_CURRENT : cardchk::TWO_NO_CURRENT;
    }
    return card_get_block_status(block < 0 ? 0 : block);
}

bool entry_card_version_too_old(uint32_t card_version) {
    return (card_version & kMajorMinor) < (uint32_t(version_to_int("5.7.0")) & kMajorMinor);
}

bool entry_card_needs_items(uint32_t card_version) {
    if ((card_version & kMajorMinor) >= (running_version() & kMajorMinor)) return false;
    return entry_items_since(card_version) > 0;
}

// Later steps override earlier ones: the format checks pick a notice, the usable test may accept
// the card, and a version-up then clears the notice and cancels the return. update_possible isn't
// reset here; begin() and the card's removal in update() clear it.
bool entry_card_evaluate(EntryModeCheckCard* m, CardEntryWork* w) {
    m->version_up_pending = 0;
    m->two_card_error = 0;
    w->keep_old_record = 0;
    int32_t notice = -1;
    bool error = false, accepted = false, candidate = false;

    if (card_get_data_count(0) >= 2) {
        // An old and a new card stacked: only a transfer is offered, and only between
        // records of this generation.
        const uint32_t flags = entry_card_record_flags(-1);
        const uint32_t v = current_record_version();
        if ((flags & cardchk::ERROR) || entry_card_needs_items(v) || entry_card_version_too_old(v)) {
            m->two_card_error = 1;
            notice = 8;
            error = true;
        } else {
            m->update_possible = 1;
        }
    } else if (!card_is_usable(0) && !card_is_blank(0)) {
        error = true;
        const uint32_t f = entry_card_record_flags(0);
        // The first matching mask wins, so a record with both BROKEN and OLD_FORMAT bits gets
        // notice 7 and is never decoded.
        if (f & cardchk::BROKEN) {
            notice = 7;
        } else if (f & cardchk::OLD_FORMAT) {
            // An old-format record that decodes and isn't marked unusable becomes a candidate:
            // error stays true, but version_up below keeps the card from being given back.
            static CardRecord dec;
            if (!card_is_old_format(0)) notice = 6;
            else if (!card_decode_current_record(dec)) notice = 3;
            else if (bytes::get_u32le(dec.b + cardofs::CONDITION) & cardchk::UNUSABLE_BIT) notice = 3;
            else candidate = true;
        } else if (f & cardchk::OTHER_FORMAT) {
            notice = 6;
        } else if (f & cardchk::UNUSABLE) {
            notice = 3;
        } else if (f & cardchk::UNRECOGNISED) {
            notice = 1;
        } else {
            notice = (f & cardchk::UNUSABLE_BIT) ? 3 : 1;
        }
    }

    const bool usable_block = (card_is_usable(0) || card_is_blank(0)) && !card_is_sealed(0);
    if (usable_block || !error) {
        m->card_state = CARD_REGISTERED;
        if (card_is_blank(0)) m->card_state = CARD_BLANK;
        else if (entry_card_record_flags(0) & cardchk::UNFINISHED_BIT) m->card_state = CARD_UNFINISHED;
        accepted = true;
    } else if (!card_is_in_use(0)) {
        const CardSlot* slot = card_get_slot(0);
        notice = (slot && (slot->error & 0x2u)) ? 5 : 3;
    }

    bool version_up = candidate;
    if (!card_is_blank(0) && card_is_usable(0)) {
        const uint32_t v = current_record_version();
        // Missing items alone leave accepted true: the server check still runs, and answer_step()
        // restores CARD_VERSION_UP from version_up_pending unless the card was refused.
        version_up = entry_card_needs_items(v) || candidate;
        if (entry_card_version_too_old(v)) {
            version_up = true;
            accepted = false;
        }
    }

    bool give_back = false;
    if (!card_is_blank(0) && card_needs_version_up(0)) {
        // While this is set, apply_status() leaves the save slot alone for statuses 1 and 2, so
        // the server's copy doesn't replace the old record.
        w->keep_old_record = 1;
        accepted = false;
        notice = -1;
        m->card_state = CARD_VERSION_UP;
        m->version_up_pending = 1;
    } else if (version_up) {
        notice = -1;
        m->card_state = CARD_VERSION_UP;
        m->version_up_pending = 1;
    } else {
        give_back = error;
    }
    w->notice_code = notice;
    // The flag is only raised here; update() clears it at the start of each frame.
    if (give_back) m->return_card = 1;
    return accepted;
}

bool entry_card_button_enabled(int button, const EntryModeCheckCard* m, bool update_possible) {
    switch (button) {
    // CARD_VERSION_UP enables the button even for an unusable card, since menu() then opens the
    // version-up question.
    case 0: return (card_is_usable(0) || m->card_state == CARD_VERSION_UP) && !update_possible;
    case 1: return m->card_state == CARD_NONE;
    case 2: return update_possible;
    default: return false;
    }
}
