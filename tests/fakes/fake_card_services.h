// Card services for callers' tests: a writable slot, current card record, save record
// and player data, and a list of the command-type calls (writes, ejects, session sends)
// a test can inspect. Install with install_card_services(&fake); uninstall with null.
// The player data is the card module's own: a card's record loaded into it while a fake
// lives (support/test_pilot.h), so the module's operations read and change what `pd` holds
// while `loaded` is set.
// Each new fake loads a fresh record; the last one to go unloads it. Assignment copies the
// fake's own state (`card = FakeCard{}` starts afresh).
#pragma once
#include <string>
#include <vector>

#include "base/bytes.h"
#include "card/card_services_null.h"
#include "card/cardrec.h"
#include "card/cardtask.h"
#include "card/opsetting.h"

class FakeCardServices : public NullCardServices {
public:
    CardSlot slot;
    CardRecord record;
    PlayerSaveRecord save;
    PlayerData& pd;
    bool card_present = false;   // a usable card is in the slot
    // Whether pd is the card module's current player (set, it is loaded the way a card
    // entry loads it; cleared, the module answers for a play without a card). Either way
    // pd keeps what the test wrote into it.
    struct PilotLoaded {
        operator bool() const;
        PilotLoaded& operator=(bool on);
        PilotLoaded& operator=(const PilotLoaded& o) { return *this = bool(o); }
    } loaded;
    bool write_ok = true;        // the completion a write reports
    std::vector<std::string> calls;

    FakeCardServices();
    ~FakeCardServices() override;
    FakeCardServices(const FakeCardServices&) = delete;
    FakeCardServices& operator=(const FakeCardServices& o);

    const CardSlot* card_get_slot(Slot s) override;
    bool card_is_busy(Slot) override { return false; }
    bool card_is_detected(Slot s) override { return present(s); }
    bool card_is_in_use(Slot s) override { return present(s); }
    bool card_is_usable(Slot s) override { return present(s) && !(slot.flags & cardflag::SEALED); }
    bool card_is_sealed(Slot s) override { return present(s) && (slot.flags & cardflag::SEALED); }
    int card_get_data_count(Slot s) override { return present(s) ? 1 : 0; }
    bool card_write_failed(Slot s) override { return present(s) && (slot.error & cardflag::ERR_WRITE); }
    bool card_get_record(Slot s, CardRecord& out) override;
    bool card_request_write(Slot s, CardWriteDoneFn cb, bool keep, void* user) override;
    bool card_request_eject(Slot s) override;
    void card_slot_seal(Slot s) override;
    void pdata_set_stats(const PlayerStats& in) override { pdata_current().stats = in; }
    bool card_session_send_card() override { return command("card_session_send_card"); }
    bool card_session_send_save() override { return command("card_session_send_save"); }
    bool card_session_close() override { return command("card_session_close"); }
    bool save_slot_send(int) override { return command("save_slot_send"); }
    bool save_slot_write_card(const PlayerSaveRecord*) override { return command("save_slot_write_card"); }
    bool save_slot_upload_start() override { return command("save_slot_upload_start"); }

    // How many times a command-type call was made.
    int count(const std::string& name) const;
    // Save slot 0 already holds the player data: storing it again would change nothing.
    static bool slot_holds_player();

private:
    bool present(Slot s) const { return card_present && resolve_card_slot(s) == 0; }
    bool command(const char* name) {
        calls.push_back(name);
        return card_present;
    }
};

// The card module's mission table with one row filled: `number`'s.
inline void install_mission_row(int number, const MissionRow& row) {
    static MissionRow rows[MISSION_COUNT];
    for (MissionRow& r : rows) r = MissionRow();
    if (number >= 1 && number <= MISSION_COUNT) rows[number - 1] = row;
    cardimpl::mission_table_install(rows);
}

// The sum of a player's material counters (the stats' 35 counters).
inline int material_total(const PlayerData& pd) {
    int n = 0;
    for (int m = 0; m < PDATA_COUNTERS; ++m) n += bytes::get_u16le(pd.stats.b + pdstats::MATERIALS + 2 * size_t(m));
    return n;
}

// The operator's game-point prices (price set 2: the basic and the rules price) while it
// lives; the settings before it come back after.
struct OperatorPrices {
    OperatorSetting saved = operator_settings();
    OperatorPrices(int basic, int rules) {
        operator_settings().gp_bonus = 2;
        operator_settings().gp_price[0] = int16_t(basic);
        operator_settings().gp_price[1] = int16_t(rules);
    }
    ~OperatorPrices() { operator_settings() = saved; }
    OperatorPrices(const OperatorPrices&) = delete;
    OperatorPrices& operator=(const OperatorPrices&) = delete;
};
