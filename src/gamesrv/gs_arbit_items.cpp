// Items and markers: their tables, status forms, repair steps and the carry rule,
// and the battle mode's handlers of the item and marker reports (first touch
// wins; damage and repair use the server's vital).
#include <algorithm>
#include <cstring>

#include "base/log.h"
#include "gamenet/net_sender.h"
#include "gamesrv/gs_battle.h"
#include "gamesrv/gs_field.h"
#include "gamesrv/gs_server.h"

namespace gsm {
namespace {

// A linear search that returns a pointer into the vector. Adding or erasing an entry can make that
// pointer invalid, so don't keep it across such a call.
template <class T>
T* find_by_id(std::vector<T>& v, int32_t id) {
    for (T& r : v)
        if (r.id == id) return &r;
    return nullptr;
}

// Finds the entry or creates it with the next serial. An id already in the table is returned even
// when the table is full; only a new id is refused, with null, so callers must test the result.
// Creating an entry may move the others in memory.
template <class T>
T* get_by_id(GsmBattle& b, std::vector<T>& v, int32_t id, const char* what) {
    if (T* r = find_by_id(v, id)) return r;
    if (v.size() >= kFieldTableMax) {
        log_print(11, "game server: %s table full, id %08x refused\n", what, unsigned(id));
        return nullptr;
    }
    v.emplace_back();
    v.back().id = id;
    v.back().serial = b.next_serial++;
    return &v.back();
}

// Each component goes through finite_or_zero, so positions and directions from a form are filtered
// before they are stored and sent on.
void copy3(float* to, const float* from) {
    for (int i = 0; i < 3; ++i) to[i] = finite_or_zero(from[i]);
}

}  // namespace

ServerItem* item_find(GsmBattle& b, int32_t id) { return find_by_id(b.items, id); }
ServerItem* item_get(GsmBattle& b, int32_t id) { return get_by_id(b, b.items, id, "item"); }

bool item_remove(GsmBattle& b, int32_t id) {
    for (size_t i = 0; i < b.items.size(); ++i) {
        if (b.items[i].id != id) continue;
        // The area has to be left while the record still exists; after the erase, this index holds
        // the next item or nothing.
        item_area_leave(b, b.items[i]);
        b.items.erase(b.items.begin() + std::ptrdiff_t(i));
        return true;
    }
    return false;
}

void item_clear_owner(GsmBattle& b, int place) {
    // The index advances only past items that stay. After an erase the next item slides into
    // position i and must be looked at too.
    for (size_t i = 0; i < b.items.size();) {
        if (b.items[i].owner != place) {
            ++i;
            continue;
        }
        // Unlike item_remove, which leaves the notice to its caller, this announces each item it
        // drops. The id is copied before the record is erased.
        NetForm_ClearItem c;
        c.id = uint32_t(b.items[i].id);
        field_emit(c);
        item_area_leave(b, b.items[i]);
        b.items.erase(b.items.begin() + std::ptrdiff_t(i));
    }
}

int send_item_status_one(const ServerItem& r, int d) {
    NetForm_ItemStatus f;
    f.id = uint32_t(r.id);
    f.time = r.time;
    std::memcpy(f.pos, r.pos, sizeof f.pos);
    std::memcpy(f.dir, r.dir, sizeof f.dir);
    f.vital = r.vital;
    f.stat = int8_t(r.stat);
    f.target_kind = 0;
    f.target_parts = int16_t(r.target_parts);
    f.target = r.target;
    field_route(d, f, pid_for(d));
    return 1;
}

int send_marker_status_one(const ServerMarker& r, int d) {
    NetForm_MarkerStatus f;
    f.id = uint32_t(r.id);
    f.time = r.time;
    std::memcpy(f.pos, r.pos, sizeof f.pos);
    std::memcpy(f.dir, r.dir, sizeof f.dir);
    f.vital = r.vital;
    f.stat = int8_t(r.stat);
    f.team = r.team;
    f.flag = int8_t(r.flag);
    f.locater = int8_t(r.locater);
    f.carrier = r.carrier;
    f.occupied = r.occupied;
    f.parent = r.parent;
    f.parts = int16_t(r.parts);
    field_route(d, f, pid_for(d));
    return 1;
}

void send_item_status(GsmBattle& b, int d) {
    for (const ServerItem& r : b.items) send_item_status_one(r, d);
}

void send_marker_status(GsmBattle& b, int d) {
    for (const ServerMarker& r : b.markers) send_marker_status_one(r, d);
}

void item_repair_step(GsmBattle& b) {
    // repair_step returns the new vital instead of writing it, so the result must be stored back.
    // The repair record holds the state that goes with it.
    for (ServerItem& r : b.items) r.vital = repair_step(b, r.repair, r.vital);
}

void marker_repair_step(GsmBattle& b) {
    for (ServerMarker& r : b.markers) r.vital = repair_step(b, r.repair, r.vital);
}

ServerMarker* marker_find(GsmBattle& b, int32_t id) { return find_by_id(b.markers, id); }
ServerMarker* marker_get(GsmBattle& b, int32_t id) { return get_by_id(b, b.markers, id, "marker"); }

bool marker_action(GsmBattle& b, int place, int32_t id, int action) {
    ServerMarker* m = marker_find(b, id);
    // Turns away unknown markers, actions outside 0 to 5 and invalid places before players[place]
    // is indexed.
    if (!m || action < 0 || action > 5 || !place_valid(place)) return false;
    switch (action) {
        case 0:
            // Only the carrier lets go: another cabinet cannot take it from its hands.
            if (m->carrier == -1 || m->carrier != place) return false;
            // The link is held twice, as the marker's carrier and as the player's carried_marker.
            // Both ends must change together, here and on pick-up.
            m->carrier = -1;
            b.players[place].carried_marker = -1;
            return true;
        case 1:
            // A marker can be picked up only while it has vital, is not disabled and nobody holds
            // it. Written as !(vital > 0), the test refuses a NaN as well.
            if (!(m->vital > 0.0f) || m->disabled || m->carrier != -1) return false;
            m->carrier = place;
            // The time is stamped only for a marker that belongs to no team; one with a team keeps
            // its earlier value.
            if (m->team == -1) m->occupied = field_now();
            b.players[place].carried_marker = id;
            return true;
        // Actions 2 to 5 all disable the marker and leave its carrier as it is. It can't be picked
        // up again until on_SetMarker clears the flag.
        default:
            m->disabled = true;
            return true;
    }
}

// ---- item handlers ----

bool GsmBattle::on_TouchItem(NetSource s, NetForm_TouchItem& f) {
    // The lookup is what lets the first touch win: that touch removes the item below, so a second
    // report for the same id finds nothing and gets no answer.
    if (!from_owner(s, f) || !item_find(*this, int32_t(f.id))) return false;
    NetForm_ApplyItem a;
    a.id = f.id;
    a.target = f.target;
    a.mode = f.mode;
    field_answer(a, f);
    item_remove(*this, int32_t(f.id));
    return true;
}

bool GsmBattle::on_SetItem(NetSource s, NetForm_SetItem& f) {
    // An owned item only from its owner's station; an item without owner (pid -1) from the room.
    if (f.pid == -1 ? !from_room_member(s, f) : !from_owner(s, f)) return false;
    // An id already in the table is set up anew in its existing entry, which keeps its serial.
    // Null means that the table is full.
    ServerItem* it = item_get(*this, int32_t(f.id));
    if (!it) return false;
    const float vital = std::max(0.0f, finite_or_zero(f.vital));
    it->owner = f.pid;
    it->vital = it->max_vital = vital;
    it->time = f.time;
    copy3(it->pos, f.pos);
    copy3(it->dir, f.dir);
    it->stat = uint8_t(f.stat);
    it->target = -1;
    it->target_parts = 0;
    // The form carries tenths: 25 becomes 2.5.
    it->conquer_power = float(f.conquer_pw) * 0.1f;
    // The 3 goes with items; machines pass 1 and markers 5 in the same position.
    repair_configure(it->repair, vital, 0.0f, it->id, 3, float(f.revive_vital_ratio), float(f.revive_charge_time));
    // Stores the form's serial with the sending member. The accessor ignores a spid of 0 and skips
    // bots.
    if (gs_server()) gs_set_serial_base(f.src_spid, f.serial);
    return true;
}

bool GsmBattle::on_ActivateItem(NetSource s, NetForm_ActivateItem& f) {
    if (!from_room_member(s, f) || !item_find(*this, int32_t(f.id))) return false;
    NetForm_ActivateItem a;
    a.id = f.id;
    a.is_expend = f.is_expend;
    a.count = f.count;
    field_answer(a, f);
    // Only an expended item leaves the table; one that is not can be activated again.
    if (f.is_expend != 0) item_remove(*this, int32_t(f.id));
    return true;
}

bool GsmBattle::on_ClearItem(NetSource s, NetForm_ClearItem& f) {
    // The removal is part of the test, so a repeated clear for the same id returns false and is
    // not relayed.
    if (!from_room_member(s, f) || !item_remove(*this, int32_t(f.id))) return false;
    field_relay(f);
    return true;
}

bool GsmBattle::on_DamageItem(NetSource s, NetForm_DamageItem& f) {
    if (!from_room_member(s, f)) return false;
    ServerItem* it = item_find(*this, int32_t(f.id));
    if (!it || !(it->vital > 0.0f)) return false;
    // A report with a negative vital does no damage and does not restart the repair hold, but the
    // relay below still goes out with the server's current vital.
    if (f.vital >= 0.0f) {
        it->repair.damage_hold = it->repair.damage_hold_time;
        // The inner limit stops negative damage from healing, the outer one stops at zero: vital
        // 30 with damage 50 leaves 0.
        it->vital = std::max(0.0f, it->vital - std::max(0.0f, finite_or_zero(f.damage)));
    }
    // Works on a copy so that the others receive the server's vital in place of the reporter's.
    NetForm_DamageItem c = f;
    c.vital = round_vital(it->vital);
    field_relay(c);
    return true;
}

bool GsmBattle::on_UpdateItem(NetSource s, NetForm_UpdateItem& f) {
    if (!from_room_member(s, f)) return false;
    ServerItem* it = item_find(*this, int32_t(f.id));
    if (!it) return false;
    copy3(it->pos, f.pos);
    copy3(it->dir, f.rot);
    it->stat = uint8_t(f.stat);
    it->target = f.target;
    it->target_parts = uint8_t(f.target_parts);
    field_relay(f);
    return true;
}

bool GsmBattle::on_UpdateItem2(NetSource s, NetForm_UpdateItem2& f) {
    if (!from_room_member(s, f)) return false;
    ServerItem* it = item_find(*this, int32_t(f.id));
    if (!it) return false;
    copy3(it->pos, f.pos);
    copy3(it->dir, f.rot);
    copy3(it->cparam, f.cparam);
    it->stat = uint8_t(f.stat);
    it->target = f.target;
    it->target_parts = f.target_parts;
    // A conquest_id of -1 means that the item is in no area; any other value enters it there. This
    // runs after the position update, so the area code sees the new position.
    if (f.conquest_id == -1) item_area_leave(*this, *it);
    else item_area_enter(*this, *it, f.conquest_id);
    field_relay(f);
    return true;
}

// A one-shot repair of an object: the server's vital, the points of the step, the
// reporter's window, the relay and the revival notice.
template <class F>
static bool repair_report(const F& f, RepairRecord& r, float& vital) {
    // Must be read before vital is overwritten, or the change from down to up could not be noticed
    // at the end.
    const bool was_down = !(vital > 0.0f);
    float points = 0.0f;
    // The points actually given come back through the last argument and replace repair_param in
    // the relayed copy.
    vital = repair_once(r, vital, f.vital_param, float(f.duration), &points);
    repairer_window(r, f.pid, float(f.duration));
    F c = f;
    c.repair_param = points;
    // A live object with less than one point is sent as 1: 0.4 goes out as 1, while 0 stays 0. The
    // server's own vital keeps the fraction.
    c.vital_param = vital > 0.0f && vital < 1.0f ? 1.0f : vital;
    field_relay(c);
    // The notice goes out only if this repair raised the object from zero. The mask has one bit
    // per place, so pid 3 gives 8; place_valid guards the shift.
    if (was_down && vital > 0.0f && place_valid(f.pid)) repair_notify_revival(r, 1u << f.pid);
    return true;
}

bool GsmBattle::on_RepairItem(NetSource s, NetForm_RepairItem& f) {
    // Repairs must come from the station that owns f.pid, because repair_report credits that
    // place. Damage reports go through from_room_member instead.
    if (!from_owner(s, f)) return false;
    ServerItem* it = item_find(*this, int32_t(f.id));
    if (!it) return false;
    return repair_report(f, it->repair, it->vital);
}

bool GsmBattle::on_RepairPlant(NetSource s, NetForm_RepairPlant& f) {
    if (!from_owner(s, f)) return false;
    ServerPlant* p = plant_find(*this, f.pltid);
    if (!p) return false;
    return repair_report(f, p->repair, p->vital);
}

bool GsmBattle::on_RepairMachine(NetSource s, NetForm_RepairMachine& f) {
    if (!from_owner(s, f)) return false;
    ServerMachine* m = machine_find(*this, f.mcid);
    if (!m) return false;
    return repair_report(f, m->repair, m->vital);
}

// ---- marker handlers ----

bool GsmBattle::on_SetMarker(NetSource s, NetForm_SetMarker& f) {
    if (!from_room_member(s, f)) return false;
    // Creates the marker or resets a known one. Every reset drops its team and carrier and makes
    // it usable again.
    ServerMarker* m = marker_get(*this, int32_t(f.id));
    if (!m) return false;
    const float vital = std::max(0.0f, finite_or_zero(f.vital));
    m->vital = m->max_vital = vital;
    m->time = f.time;
    m->stat = uint8_t(f.stat);
    copy3(m->pos, f.pos);
    copy3(m->dir, f.dir);
    m->team = -1;
    m->locater = -1;
    // Clears the player's end of the link while carrier still names that player. The id comparison
    // protects a player who by now carries a different marker.
    if (place_valid(m->carrier) && players[m->carrier].carried_marker == m->id) players[m->carrier].carried_marker = -1;
    m->carrier = -1;
    m->disabled = false;
    m->occupied = 0;
    repair_configure(m->repair, vital, 0.0f, m->id, 5, 0.0f, 0.0f);
    field_relay(f);
    return true;
}

bool GsmBattle::on_UpdateMarker(NetSource s, NetForm_UpdateMarker& f) {
    if (!from_room_member(s, f)) return false;
    ServerMarker* m = marker_find(*this, int32_t(f.id));
    if (!m) return false;
    m->stat = uint8_t(f.stat);
    m->time = f.time;
    copy3(m->pos, f.pos);
    copy3(m->dir, f.dir);
    m->team = f.team;
    m->flag = uint8_t(f.flag);
    m->locater = f.locater;
    m->parent = f.parent;
    m->parts = uint16_t(f.parts);
    // The report's vital and carrier are not stored; the relay replaces them with the server's
    // values. Carriers change through marker_action, not through updates.
    NetForm_UpdateMarker c = f;
    c.vital = m->vital;
    c.carrier = m->carrier;
    field_relay(c);
    return true;
}

bool GsmBattle::on_TouchMarker(NetSource s, NetForm_TouchMarker& f) {
    // f.sw is the action and f.pid the acting place. A refused action is not relayed, so the other
    // stations don't see a pick-up that failed.
    if (!from_owner(s, f) || !marker_action(*this, f.pid, int32_t(f.id), f.sw)) return false;
    field_relay(f);
    return true;
}

bool GsmBattle::on_DamageMarker(NetSource s, NetForm_DamageMarker& f) {
    if (!from_room_member(s, f)) return false;
    ServerMarker* m = marker_find(*this, int32_t(f.id));
    if (!m || !(m->vital > 0.0f)) return false;
    // While somebody carries the marker, only damage with factor 1 counts; a free marker takes
    // damage of any factor.
    if (m->carrier != -1 && f.factor != 1) return false;
    m->vital = std::max(0.0f, m->vital - std::max(0.0f, finite_or_zero(f.damage)));
    NetForm_DamageMarker c = f;
    c.vital = round_vital(m->vital);
    field_relay(c);
    return true;
}

}  // namespace gsm
