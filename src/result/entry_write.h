// The card-writing entry modes: registration (4), the transfer to a new card (5) and the
// version-up of an old card (9), with the results: they show the converted materials in the
// results' seed window; start-up registers them (entry_write_register). One base drives the
// write with its 15-second commit limit, shows what the write brought (version notices,
// refunds, granted equipment) and always gives the card back and returns to the card check. Main thread only.
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "screens/entry/entry_unlocks.h"  // ENTRY_MATERIALS
#include "screens/screen_object.h"

struct CardRecord;
struct CustomItemWork;
struct SeedAwardWindow;

// The conversion of an old card's point counter into materials.
struct EntryPointConversion {
    uint16_t before[ENTRY_MATERIALS];
    int32_t gains[ENTRY_MATERIALS];
    uint8_t show;
};
// Converts `points` into the materials of `materials` (each add capped by `add`, which
// returns the amount it really added); the counter ends at 0.
void entry_convert_points_into(uint32_t points, EntryPointConversion& out,
                               const std::function<int(int material, int amount)>& add);
// The same on the current player's stats block (materials and the point counter), stored.
bool entry_convert_points(EntryPointConversion& out);

// Where the card image about to be written after a server step is kept until the card
// The lists a version-up shows: materials refunded {material, count} and items granted.
struct EntryRefund {
    int32_t material, count;
};
// The notices' texts, taken from the front of a list: "%s × %d\n" per refund (at most 4),
// and per granted item (at most 5) "%s兵装の%s「%s」\n" for a weapon (class and category
// words by the arms record's flag bits; one without either is skipped) or "機体パーツ「%s」\n"
// for a robot part. Returns the lines written.
struct EntryGrant {
    uint32_t item;
    bool weapon;          // else a robot part
    int32_t arms;         // 0..1010, 1011 none
    uint32_t arms_flags;  // the arms record's class (0x1..0x8) and category (0x10..0x80) bits
    const char* name;     // the weapon's or part's name
};
int entry_refund_text(std::vector<EntryRefund>& list, const char* (*material_name)(int), char* out, int cap);
int entry_grant_text(std::vector<EntryGrant>& list, char* out, int cap);
// The version-up's grants: refunds for supplied equipment already owned (added to the
// player's materials, capped) and the newly owned robot parts (the first of each part type)
// and weapons, sorted. True when anything changed (the card image and save slot are
// rebuilt then).
bool entry_grant_version_items(std::vector<EntryRefund>& owned_refund, std::vector<EntryGrant>& granted,
                               uint32_t version);
// The withdrawn aim-correction chips (items 4459, 6282..6284): their materials into the
// list and the player's materials; chip_flags bit 0 when one of 6282..6284 went.
bool entry_refund_aim_chips(uint32_t& chip_flags, std::vector<EntryRefund>& chip_refund);
// The owned-refund list of material counts (materials 1..34 with a count), sorted.
void entry_refund_list(const uint16_t (&counts)[ENTRY_MATERIALS], std::vector<EntryRefund>& out);
// The notice window's flag word for a text of n lines (kinds 4..6).
uint32_t entry_list_notice_flags(int lines);
// The sort orders: materials by the material table's group, then order; items by sort key,
// then category.
bool material_order_less(int a, int b);
bool item_order_less(uint32_t a, uint32_t b);

// The shared behaviour of the three modes.
class EntryCardWriteMode : public EntryModeUpdateBase {
public:
    ~EntryCardWriteMode() override;
    void begin(CardEntryWork* w) override;
    bool update(CardEntryWork* w) override;
    void end(CardEntryWork* w) override;
    void draw(CardEntryWork* w) override;

    int32_t timer = 0;
    int32_t phase = 0;
    int32_t notice_kind = 0;  // 1..6 what the write brought, 7 write failure
    uint8_t success = 0;
    uint8_t failed = 0;
    uint8_t writing = 0;
    uint8_t return_card = 0;
    uint8_t renewal = 0, chip = 0, class_point = 0;
    uint8_t server_ahead = 0;  // the server holds data the card may not
    EntryPointConversion conversion{};
    // What the version-up brought (filled by the refund and grant steps).
    std::vector<EntryRefund> chip_refund, owned_refund;
    std::vector<EntryGrant> granted;
    char list_text[1024] = {};
    SeedAwardWindow* seed_window = nullptr;  // the converted materials' window
    uint32_t chip_flags = 0;                 // bit 0: an aim-correction chip was withdrawn

protected:
    void play_prepare(CardEntryWork* w, int balloon, int32_t voice);

private:
    void next_notice();
    void succeed();
    void fail();
};

// Step 0..3 of registration and version-up: 2 the server step succeeded, 3 failed.
class EntryModeRegist : public EntryCardWriteMode {
public:
    void prepare(CardEntryWork* w) override;
    bool commit(CardEntryWork* w) override;
    bool has_failed(CardEntryWork*) override { return step == 3; }
    int32_t step = 0;
    uint8_t write_requested = 0;
};
class EntryModeUpdateCard : public EntryCardWriteMode {
public:
    void prepare(CardEntryWork* w) override;
    bool commit(CardEntryWork* w) override;
};
class EntryModeVersionUp : public EntryCardWriteMode {
public:
    void prepare(CardEntryWork* w) override;
    bool commit(CardEntryWork* w) override;
    bool has_failed(CardEntryWork*) override { return step == 3; }
    int32_t step = 0;
    uint8_t write_requested = 0;
};

// True while the steps are not over.
bool entry_regist_steps(CardEntryWork* w, EntryModeRegist* mode);
bool entry_versionup_steps(EntryModeVersionUp* mode, CardEntryWork* w);

EntryModeBase* entry_regist_make();
EntryModeBase* entry_update_card_make();
EntryModeBase* entry_versionup_make();
// Registers the three modes' makers with the card entry (entry_mode_register).
void entry_write_register();
