/*
 * Serves a card slot and record held by the fake, while the player data belongs to the card module
 * and is shared by all live fakes. Command calls are logged before they are checked, so refused
 * ones count too.
 */
#include "fake_card_services.h"

#include <cstring>

#include "support/test_pilot.h"

namespace {
int g_live = 0;  // fakes alive: they share the card module's one player
}  // namespace

FakeCardServices::PilotLoaded::operator bool() const { return cardimpl::pdata_is_loaded(); }
FakeCardServices::PilotLoaded& FakeCardServices::PilotLoaded::operator=(bool on) {
    test_pilot_set_loaded(on);
    return *this;
}

FakeCardServices::FakeCardServices() : pd(test_pilot_load()) {
    ++g_live;
    // Goes through the proxy's assignment, so a new fake starts as a play without a card.
    loaded = false;
}
FakeCardServices::~FakeCardServices() {
    if (--g_live == 0) test_pilot_unload();
}

FakeCardServices& FakeCardServices::operator=(const FakeCardServices& o) {
    // When a temporary is assigned, its constructor has already reloaded the shared record; its
    // end takes g_live from 2 to 1, so nothing is unloaded.
    slot = o.slot;
    record = o.record;
    save = o.save;
    card_present = o.card_present;
    loaded = o.loaded;
    write_ok = o.write_ok;
    calls = o.calls;
    return *this;  // pd is the module's record already
}

const CardSlot* FakeCardServices::card_get_slot(Slot s) { return resolve_card_slot(s) == 0 ? &slot : nullptr; }

bool FakeCardServices::card_get_record(Slot s, CardRecord& out) {
    if (!present(s)) return false;
    out = record;
    return true;
}

bool FakeCardServices::card_request_write(Slot s, CardWriteDoneFn cb, bool, void* user) {
    calls.push_back("card_request_write");
    if (!present(s) || (slot.flags & cardflag::SEALED)) return false;
    // A failing write is still accepted: the call returns true and the callback gets false. The
    // slot is sealed before the callback runs, so a further write is refused.
    if (!write_ok) {
        slot.error |= cardflag::ERR_WRITE;
        slot.flags |= cardflag::SEALED;
    }
    if (cb) cb(write_ok, user);
    return true;
}

bool FakeCardServices::card_request_eject(Slot s) {
    calls.push_back("card_request_eject");
    if (!present(s)) return false;
    card_present = false;
    slot.flags = (slot.flags & ~cardflag::ACCEPTED) | cardflag::EJECTED;
    return true;
}

void FakeCardServices::card_slot_seal(Slot s) {
    if (present(s)) slot.flags |= cardflag::SEALED;
}

bool FakeCardServices::slot_holds_player() {
    PlayerSaveRecord& slot = cardimpl::save_slot_record();
    const PlayerSaveRecord before = slot;
    cardimpl::save_slot_store_pdata();
    const bool same = std::memcmp(before.b, slot.b, sizeof before.b) == 0;
    // The trial store is undone, so the check leaves the save slot unchanged.
    slot = before;
    return same;
}

int FakeCardServices::count(const std::string& name) const {
    int n = 0;
    for (const std::string& c : calls) n += c == name;
    return n;
}
