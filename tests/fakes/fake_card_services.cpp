#include "fake_card_services.h"

#include <cmath>
#include <cstring>

#include "support/test_pilot.h"

namespace {
int g_live = 0;  // fakes alive: they share the card module's one player
}  // namespace

FakeCardServices::FakeCardServices() : pd(test_pilot_load()) { ++g_live; }
FakeCardServices::~FakeCardServices() {
    if (--g_live == 0) test_pilot_unload();
}

FakeCardServices& FakeCardServices::operator=(const FakeCardServices& o) {
    slot = o.slot;
    record = o.record;
    save = o.save;
    card_present = o.card_present;
    loaded = o.loaded;
    write_ok = o.write_ok;
    writes_suppressed = o.writes_suppressed;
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

PlayerData& FakeCardServices::pdata_current() {
    if (loaded) return pd;
    default_pd_ = PlayerData();
    return default_pd_;
}

void FakeCardServices::pdata_get_name(char* buf, size_t cap) {
    if (!buf || cap == 0) return;
    const PlayerData& p = pdata_current();
    size_t n = strnlen(p.name, sizeof p.name);
    if (n > cap - 1) n = cap - 1;
    std::memcpy(buf, p.name, n);
    buf[n] = 0;
}

void FakeCardServices::pdata_set_name(const char* name) {
    PlayerData& p = pdata_current();
    std::memset(p.name, 0, sizeof p.name);
    if (name) std::strncpy(p.name, name, sizeof p.name - 1);
}

void FakeCardServices::pdata_expend_game_points(float amount, bool, PlayerData* p) {
    if (!(amount > 0.0f) || !std::isfinite(amount)) return;
    PlayerData& d = p ? *p : pdata_current();
    d.game_points = d.game_points > amount ? d.game_points - amount : 0.0f;
}

bool FakeCardServices::pdata_get_ranking(int kind, RankingRecord* out) {
    if (kind < 0 || kind > 3 || !pdata_current().rankings[kind].valid) return false;
    if (out) *out = pdata_current().rankings[kind];
    return true;
}

int FakeCardServices::count(const std::string& name) const {
    int n = 0;
    for (const std::string& c : calls) n += c == name;
    return n;
}
