// The weapon and seat selection ring: a radial console over the cockpit view. The pilot
// tilts the stick toward a sector to pick a weapon slot (main, sub, extra, special) or,
// in a vehicle, a seat; the centre means cancel. The player code writes the stick vector
// and the confirm and cancel bytes and reads the selected position. Main thread only.
#pragma once
#include <cstdint>

struct AetObj;

constexpr uint32_t RING_LAYOUT = 0x20000;
constexpr int RING_SLOTS = 41;

// What the console shows of the player's weapons.
struct RingWeapons {
    int slots = 4;                 // weapon slots the player has
    bool locked = false;           // the console is locked
    uint32_t usable_mask = 0xF;    // get_player_arms_slot_mask
    int current = 0;               // the weapon slot in hand
    bool spent[4] = {};
    int group[4] = {};             // arms group of each slot's weapon
    int items[4] = {};             // items left (item_count)
    int special_charge = 0;        // while above 0 the special slot cannot be taken
    bool special_ready = false;
    bool has_data[4] = {true, true, true, true};
    int display_type[4] = {};      // 0 type A, 1 type B
    bool overhead = false;         // current weapon of kind 28 reports its overhead state
    float opacity = 1.0f;          // the weapon display's opacity
};
// What the console reads of the player's weapons: the arms task's information record of this
// cabinet's pilot, the usable-slot mask and the items left; without an arms unit no slot.
bool ring_read_weapons(int player, RingWeapons& out);
// A weapon slot 0..3 (4: cancel) can be taken: the player has it, it is not locked, its bit
// is in the usable mask, and a spent weapon other than the current one still has items
// (groups 17, 72, 73) or is of group 99.
bool ring_slot_selectable(const RingWeapons& w, int slot);
// A stick position 0..4 can become the selection: its slot can be taken, and the special
// slot not while its charge count is above 0.
bool ring_position_takeable(const RingWeapons& w, int position);

struct SelectRing {
    uint8_t open;
    int32_t player;
    int32_t type;       // 0, 1, 6 weapons; 2..5 seats
    int32_t selected;   // 0..4 (0 centre/cancel)
    int32_t shown_slot;
    int32_t sectors;
    int32_t seats;
    float stick_x, stick_y;
    uint8_t redraw;
    uint8_t confirmed;
    uint8_t cancel;
    int32_t flash;      // the white flash playing (-1 none)
    AetObj* slots[RING_SLOTS];
};

// Position 0..4 to weapon slot: {4, 0, 1, 3, 2} (4 is cancel).
int ring_position_slot(int position);
// The position the stick vector points at (0 when it points nowhere); the vector is
// shortened to 96 in place.
int ring_stick_position(float& x, float& y, int sectors);

void ring_create(SelectRing** slot);
void ring_init(SelectRing* ring);
bool ring_open(SelectRing* ring, int player, int type);
bool ring_update(SelectRing* ring);
void ring_draw(SelectRing* ring);
bool ring_close(SelectRing* ring);
void ring_release(SelectRing** slot);
