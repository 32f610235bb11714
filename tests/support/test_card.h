// A card and its player in the real card module, for callers' tests.
//   TestCard card;                   // a fresh pilot loaded (not yet the current player)
//   card.loaded = true;              // the pilot is the current player
//   card.card_present = true;        // a card with `record` put into the reader and read
// The player data is loaded the way a card entry loads it (support/test_pilot.h): `pd` is the
// card module's record of the pilot; clearing `loaded` puts the player without a card in its
// place, and either way `pd` keeps what the test wrote into it.
// The card task runs against the emulated reader (card/reader_emu.h) on a pseudo-terminal,
// stepped by the test: step() is one frame of the task and the reader, settle() steps until
// the reader is idle (a write landed or failed, an eject done). `record` is the slot's current
// record (what card_get_record hands back and a write puts on the card); set before a card is
// put in, it is the card's record (its card id, or kCardId's; an empty one stands for a
// registered card).
// Each new TestCard loads a fresh pilot; the last one to go unloads it and ends the task.
#pragma once
#include <cstdint>
#include <cstring>
#include <memory>

#include "base/bytes.h"
#include "card/card_services.h"
#include "card/cardbackup.h"
#include "card/cardbuild.h"
#include "card/cardsession.h"
#include "card/prices.h"
#include "card/servparam.h"
#include "base/localtime.h"
#include "card/cardfile.h"
#include "card/cardrec.h"
#include "card/cardtask.h"
#include "card/opsetting.h"
#include "card/pdata.h"
#include "card/reader_emu.h"

class TestCard {
public:
    TestCard();
    ~TestCard();
    TestCard(const TestCard&) = delete;
    TestCard& operator=(const TestCard&) = delete;

    PlayerData& pd;
    CardSlot& slot;       // the card task's slot
    CardRecord& record;   // the slot's current record
    // Whether pd is the card module's current player.
    struct Loaded {
        operator bool() const;
        Loaded& operator=(bool on);
        Loaded& operator=(const Loaded& o) { return *this = bool(o); }
    } loaded;
    // Whether a card is in and accepted. Setting it puts `record`'s card into the reader and
    // waits until it is read, or takes the card out and waits until the task saw it go.
    struct Present {
        operator bool() const;
        Present& operator=(bool on);
        Present& operator=(const Present& o) { return *this = bool(o); }
    } card_present;

    static constexpr uint32_t kCardId = 0x00C0FFEE;
    // Puts a card into the reader (none given: `record`'s, one block of kCardId's) and steps
    // until the task has read it; false when it was not accepted.
    static bool put_in(CardFile card = {});
    // A card of kCardId's with one blank block.
    static CardFile blank_card();
    // A card of `rec`'s card id (kCardId's when none) with one block written in the old
    // record format: `rec` under that record version, its CRC made good for it.
    static CardFile old_format_card(const CardRecord& rec, uint16_t record_version = 8000);
    CardReaderEmu& reader();     // the far end: faults, the writes that reached the card
    void step();
    void settle(int frames = 600);
    // The task system steps the card from now on, as the program's card task does (after
    // task_system_init; it goes with close_all_tasks).
    void run_with_tasks();
    // The next write is refused by the reader (the card then takes no more writes).
    void fail_next_write();
    int writes() const;          // WRITE commands the reader took
    int ejects() const;          // EJECT commands the reader took
    // The player's stats as the test last marked them: whether new ones were stored since.
    void mark() { marked_ = pd.stats; }
    bool stats_changed() const { return std::memcmp(marked_.b, pd.stats.b, sizeof marked_.b) != 0; }
    // Save slot 0 already holds the player data: storing it again would change nothing.
    static bool slot_holds_player();

private:
    PlayerStats marked_;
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
