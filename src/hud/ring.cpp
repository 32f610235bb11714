// The selection ring: stick direction to position, which positions can be taken, and
// the console's compositions.
#include "hud/ring.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "arms/arms.h"
#include "arms/arms_disp.h"
#include "field/item.h"
#include "field/machine.h"
#include "hud/overlay_env.h"
#include "player/player.h"
#include "ui2d/aet_obj.h"

namespace {

// Turns a stick direction into one of five positions and shows weapon slots or vehicle seats
// around them. Each ring_update reads the stick, keeps the old selection if the new position can't
// be taken, rebuilds the compositions when redraw is set and steps the objects. A confirmation
// starts a flash, and the ring closes when it ends. ring_create must come first, ring_open resets
// everything but the animation objects, and ring_release frees them. Positions run from the centre
// (0) round from +y towards +x, and this table maps them to weapon slots.
const int kPositionSlot[5] = {4, 0, 1, 3, 2};
const char* const kNames[5] = {"main", "sub", "extra", "special", "cancel"};  // by weapon slot
constexpr float kPi = 3.14159265358979f;

// Other types take the seat branch. Only 2 to 5 get a seat count in ring_open, so with any further
// type just the centre can be chosen.
bool weapon_console(int type) { return type == 0 || type == 1 || type == 6; }

// The seats of the player's vehicle and who rides seat 1..n (-1 free).
int seat_count(int player) {
    const int32_t key = machine_of_player(player);
    return key < 0 ? 0 : machine_get_seat_count(uint32_t(key));
}
int seat_rider(int player, int seat) {
    const int32_t key = machine_of_player(player);
    // Seats count from 1 here and from 0 in the machine. Without a machine the answer is -1, the
    // same as a free seat.
    return key < 0 ? -1 : machine_get_rider(seat - 1, uint32_t(key));
}

void setup(SelectRing* r, int index, const char* comp, bool loop) {
    if (loop)
        hud_loop_in(&r->slots[index], RING_LAYOUT, comp, 12.0f);
    else
        aet_obj_setup_comp(RING_LAYOUT, 0, &r->slots[index], comp, 12.0f);
}

// Each element has a fixed block in r->slots, indexed by weapon slot: 10 + 2 is the base of
// "extra". A new element needs a range that no other block uses, the flash at 33 to 37 included.
void draw_arms(SelectRing* r, const RingWeapons& w) {
    char name[40];
    // Rebuilt only on opening or when the selection moves; doing it every frame would keep
    // restarting the animations.
    if (r->redraw) {
        for (int p = 0; p < 5; ++p) {
            const int slot = kPositionSlot[p];
            std::snprintf(name, sizeof name, "cnsl_%s_%s", kNames[slot], p == r->selected ? "on" : "off");
            setup(r, slot, name, true);
        }
        for (int s = 0; s < 4; ++s) {
            std::snprintf(name, sizeof name, "arms_%s", kNames[s]);
            setup(r, 6 + s, name, true);
            if (w.has_data[s]) {
                std::snprintf(name, sizeof name, "type%c_base_%s", w.display_type[s] ? 'B' : 'A', kNames[s]);
                setup(r, 10 + s, name, true);
                std::snprintf(name, sizeof name, "dm_%s", kNames[s]);
                setup(r, 14 + s, name, true);
                std::snprintf(name, sizeof name, "type%c_txt_%s", w.display_type[s] ? 'B' : 'A', kNames[s]);
                setup(r, 18 + s, name, true);
            } else {
                aet_obj_stop(&r->slots[10 + s]);
                aet_obj_stop(&r->slots[14 + s]);
                aet_obj_stop(&r->slots[18 + s]);
            }
            if (!ring_slot_selectable(w, s)) {
                std::snprintf(name, sizeof name, "filter_%s", kNames[s]);
                setup(r, 24 + s, name, true);
                // A slot that exists on an unlocked console is labelled empty or charging,
                // anything else locked. With two slots, s = 2 fails 2 >= 3 and shows "extra_lock".
                if (w.slots >= s + 1 && !w.locked) {
                    if (s == 3)
                        std::snprintf(name, sizeof name, "txt_special_charge");
                    else
                        std::snprintf(name, sizeof name, "txt_%s_empty", kNames[s]);
                } else {
                    std::snprintf(name, sizeof name, "%s_lock", kNames[s]);
                }
                setup(r, 29 + s, name, true);
            } else {
                aet_obj_stop(&r->slots[24 + s]);
                aet_obj_stop(&r->slots[29 + s]);
            }
        }
    }
    // The cues from here on follow live weapon state, so they are checked every frame. The active
    // test keeps a running one from being restarted.
    const bool cancel_cue = kPositionSlot[r->selected] == 3 && w.special_ready;
    if (cancel_cue && !aet_obj_is_active(&r->slots[22])) setup(r, 22, "cnsl_special_cancel", true);
    if (!cancel_cue) aet_obj_stop(&r->slots[22]);
    if (w.overhead && !aet_obj_is_active(&r->slots[23])) setup(r, 23, "cnsl_special_overhead", true);
    if (!w.overhead) aet_obj_stop(&r->slots[23]);
    // shown_slot is the weapon of the previous update, -1 after opening, so the frame is set up
    // once per change.
    if (w.current != r->shown_slot && w.current >= 0 && w.current < 4) {
        std::snprintf(name, sizeof name, "select_%s", kNames[w.current]);
        setup(r, 39, name, true);
    }
    // Marks the special as ready while another weapon is in hand.
    const bool second = w.special_ready && w.current != 3;
    if (second && !aet_obj_is_active(&r->slots[40])) setup(r, 40, "select_special2", true);
    if (!second) aet_obj_stop(&r->slots[40]);
}

void draw_seats(SelectRing* r) {
    if (!r->redraw) return;
    char name[40];
    for (int p = 0; p < 5; ++p) {
        const int slot = kPositionSlot[p];
        std::snprintf(name, sizeof name, "cnsl_%s_%s", kNames[slot], p == r->selected ? "on" : "off");
        setup(r, slot, name, true);
    }
    // At most four seats are shown, even if the vehicle has more.
    for (int s = 0; s < 4 && s < r->seats; ++s) {
        std::snprintf(name, sizeof name, "seat%d", s + 1);
        setup(r, 6 + s, name, true);
        const int rider = seat_rider(r->player, s + 1);
        std::snprintf(name, sizeof name, "rider_seat%d", s + 1);
        if (rider >= 0)
            setup(r, 14 + s, name, true);
        else
            aet_obj_stop(&r->slots[14 + s]);
    }
}

}  // namespace

bool ring_slot_selectable(const RingWeapons& w, int slot) {
    if (slot == 4) return true;  // the centre: cancel is always there
    if (slot < 0 || slot > 4 || w.slots < slot + 1 || w.locked) return false;
    if (!((w.usable_mask >> slot) & 1)) return false;
    // The weapon in hand stays selectable without ammunition. Another spent slot needs group 99,
    // or group 17, 72 or 73 with at least one item: group 17 with no items is refused, group 99
    // with none is accepted.
    if (slot != w.current && w.spent[slot]) {
        const int g = w.group[slot];
        const bool items = (g == 17 || g == 72 || g == 73) && w.items[slot] >= 1;
        if (!items && g != 99) return false;
    }
    return true;
}

bool ring_position_takeable(const RingWeapons& w, int position) {
    const int slot = ring_position_slot(position);
    // A charging special can't be taken, yet it still counts as selectable, so draw_arms puts no
    // filter on it for that reason alone.
    return ring_slot_selectable(w, slot) && !(slot == 3 && w.special_charge > 0);
}

// The weapon display keeps no opacity and the weapons no lock or overhead state yet: the
// console shows fully, unlocked, without the overhead cue.
bool ring_read_weapons(int player, RingWeapons& out) {
    out = RingWeapons{};
    ArmsInformation info;
    ArmsUnit* unit = player_current_arms_unit(player);
    // On failure slots is 0, which makes every slot but the centre unselectable. ring_update
    // relies on that and ignores the return value.
    if (!unit || !get_arms_information(info, false)) {
        out.slots = 0;
        return false;
    }
    out.slots = info.slot_count < 0 ? 0 : (info.slot_count > 4 ? 4 : info.slot_count);
    out.current = info.cur_slot;
    out.usable_mask = get_player_arms_slot_mask(player);
    out.special_charge = info.special_delay;
    out.special_ready = (unit->flags & aflag::SPECIAL_READY) != 0;
    for (int i = 0; i < 4; ++i) {
        const ArmsInfoSlot& s = info.slots[i];
        out.has_data[i] = i < out.slots;
        if (!out.has_data[i]) continue;
        // Spent means that rounds, magazines and loose ammunition have all run out.
        out.spent[i] = s.rounds <= 0 && s.mags <= 0 && s.loose <= 0;
        out.group[i] = arms_unit_slot_group(&unit, i);
        out.items[i] = item_count(s.arms_id, player);
        out.display_type[i] = arms_info_type_ab(s) == 1 ? 1 : 0;
    }
    return true;
}

// An out-of-range position falls back to cancel, the centre.
int ring_position_slot(int position) { return position >= 0 && position < 5 ? kPositionSlot[position] : 4; }

int ring_stick_position(float& x, float& y, int sectors) {
    const int n = sectors == 1 ? 2 : (sectors < 1 ? 4 : sectors);
    float r = std::sqrt(x * x + y * y);
    // The stick is held inside a circle of radius 96. x and y are references, so the caller's
    // values are pulled back as well.
    if (r >= 96.0f) {
        x *= 96.0f / r;
        y *= 96.0f / r;
        r = 96.0f;
    }
    if (r <= 64.0f) return 0;
    // With x first, the angle is 0 along +y and grows towards +x.
    float a = std::atan2(x, y);
    if (a < 0) a += 2 * kPi;
    const float half = 360.0f / float(n) * kPi / 180.0f * 0.5f;
    // Counting in half sectors centres each sector on its axis. With four sectors half is 45
    // degrees: 350 gives (7 + 1) % 8 / 2 = 0, position 1, and 50 gives (1 + 1) / 2 = 1, position
    // 2.
    const int sector = ((int(a / half) + 1) % (2 * n)) / 2;
    return sector + 1;
}

void ring_create(SelectRing** slot) {
    if (!slot || *slot) return;
    SelectRing* r = new (std::nothrow) SelectRing;
    if (!r) return;
    // ring_init keeps the slot pointers it finds, so they must be null before its first call.
    std::memset(static_cast<void*>(r), 0, sizeof *r);
    ring_init(r);
    *slot = r;
}

void ring_init(SelectRing* r) {
    if (!r) return;
    AetObj* keep[RING_SLOTS];
    // Reopening reuses the animation objects; a plain clear would lose their pointers.
    std::memcpy(keep, r->slots, sizeof keep);
    std::memset(static_cast<void*>(r), 0, sizeof *r);
    std::memcpy(r->slots, keep, sizeof keep);
    // Zero is a valid slot, so -1 stands for none shown and no flash running.
    r->shown_slot = -1;
    r->flash = -1;
    for (AetObj*& o : r->slots)
        if (!o) o = aet_obj_create();
}

bool ring_open(SelectRing* r, int player, int type) {
    if (!r) return false;
    ring_init(r);
    r->player = player;
    r->type = type;
    r->selected = 0;
    r->open = 1;
    r->redraw = 1;
    if (type >= 0 && type <= 6) r->sectors = 4;
    // Seats are counted once, on opening; riders are looked up again in each update.
    if (type >= 2 && type <= 5) r->seats = seat_count(player);
    return true;
}

bool ring_update(SelectRing* r) {
    if (!r || !r->open) return false;
    int pos = ring_stick_position(r->stick_x, r->stick_y, r->sectors);
    // Confirming together with cancel picks the centre wherever the stick points.
    if (r->confirmed && r->cancel) pos = 0;
    if (weapon_console(r->type)) {
        RingWeapons w;
        ring_read_weapons(r->player, w);
        const bool ok = ring_position_takeable(w, pos);
        if (ok && pos != r->selected) {
            r->selected = pos;
            r->redraw = 1;
        }
        draw_arms(r, w);
        // Set after draw_arms, which compares it with the current weapon to notice a change.
        r->shown_slot = w.current;
    } else {
        // A seat is the weapon slot plus one: position 4 maps to slot 2, so seat 3.
        const int seat = pos == 0 ? 0 : kPositionSlot[pos] + 1;
        bool ok = pos == 0;
        if (seat >= 1 && seat <= r->seats) {
            const int rider = seat_rider(r->player, seat);
            // The player's own seat counts as free.
            ok = rider < 0 || rider == r->player;
        }
        if (ok && pos != r->selected) {
            r->selected = pos;
            r->redraw = 1;
        }
        draw_seats(r);
    }
    // flash both names the animated slot and shows that it has started, so a held confirmation
    // does not restart it.
    if (r->confirmed && r->flash < 0) {
        static const char* const kWhite[5] = {"white_main", "white_sub", "white_extra", "white_special", "white_cancel"};
        const int slot = kPositionSlot[r->selected];
        r->flash = 33 + slot;
        aet_obj_setup_comp(RING_LAYOUT, 0, &r->slots[r->flash], kWhite[slot], 12.0f);
    }
    // Cleared only after the drawing step has used it, including a redraw requested earlier in
    // this update.
    r->redraw = 0;
    for (AetObj* o : r->slots) aet_obj_update(o);
    if (r->flash >= 0 && hud_obj_done(&r->slots[r->flash])) ring_close(r);
    return true;
}

void ring_draw(SelectRing* r) {
    if (!r || !r->open) return;
    RingWeapons w;
    ring_read_weapons(r->player, w);
    const float a = w.opacity < 0 ? 0 : (w.opacity > 1 ? 1 : w.opacity);
    for (AetObj* o : r->slots)
        if (o && o->flags) {
            // Written on every draw, so the console fades as a whole.
            o->opacity = a;
            aet_obj_draw(o);
        }
}

bool ring_close(SelectRing* r) {
    if (!r || !r->open) return false;
    r->open = 0;
    // The objects are stopped, not freed, so the next ring_open can use them again.
    for (AetObj*& o : r->slots) aet_obj_stop(&o);
    return true;
}

void ring_release(SelectRing** slot) {
    if (!slot || !*slot) return;
    // The pointers live inside the ring, so the objects must be released before it is deleted.
    for (AetObj*& o : (*slot)->slots) aet_obj_release(&o);
    delete *slot;
    *slot = nullptr;
}
