// The weapon sight: the sight table per arms id, the special rows, the relation to the
// aimed target, the sight elements of each handler, the weapon-name popup and type label,
// and the aim and lock markers.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "arms/arms_disp.h"
#include "arms/arms_internal.h"
#include "arms/arms_kinds.h"
#include "arms/armsparam.h"
#include "arms/armstable.h"
#include "field/objaccess.h"
#include "field/item_arms.h"
#include "field/machine.h"
#include "hud/feed.h"
#include "hud/hud_services.h"
#include "player/player.h"
#include "player/player_work.h"
#include "sound/sound.h"
#include "ui2d/aet_obj.h"
#include "render/spr_queue.h"

namespace {

// The global 2D alpha: the HUD's fade level (0 while the sortie screen is up).
float g_alpha() { return hud_overlay_opacity(); }

// Both ends are inclusive, so a single id is written as {id, id}.
struct Range {
    int from, to;
};
// The order of the ranges matters: count_a counts ids through them in the listed order, so
// inserting or moving a range can shift which ids fall on layout_b.
struct HandlerList {
    SightHandler h;
    std::vector<Range> ids;
    uint32_t layout_a;
    int count_a;  // the first count_a ids take layout_a, the rest layout_b
    uint32_t layout_b;
};

// Built once, on the first call. A count_a of 1000 is larger than the number of ids in its list,
// so such a list uses layout_a alone. The Repair list switches after 22 ids, which is just past
// 946, so 997 to 999 and 1003 take 0x2006e.
const std::vector<HandlerList>& handler_lists() {
    static const std::vector<HandlerList> lists = {
        {SightHandler::Repair,
         {{97, 98}, {214, 214}, {438, 438}, {458, 458}, {502, 504}, {591, 593}, {602, 602}, {852, 853}, {888, 888},
          {938, 938}, {941, 946}, {997, 999}, {1003, 1003}},
         0x20038, 22, 0x2006e},
        {SightHandler::Area,
         {{133, 136}, {183, 186}, {239, 239}, {284, 284}, {610, 610}, {617, 617}, {639, 640}, {791, 792}},
         0x2001b, 1000, 0},
        {SightHandler::Timer,
         {{81, 83}, {216, 216}, {262, 262}, {343, 343}, {518, 518}, {573, 573}, {633, 633}, {642, 645}, {850, 850}},
         0x20039, 9, 0x2006c},
        {SightHandler::Attack, {{288, 293}, {441, 442}, {619, 619}, {787, 788}, {963, 963}}, 0x20058, 1000, 0},
        {SightHandler::Placed, {{63, 65}, {404, 406}, {757, 759}}, 0x20024, 1000, 0},
        {SightHandler::AccuracyPlaced, {{337, 339}, {626, 626}, {712, 712}, {849, 849}, {913, 915}}, 0x20059, 6,
         0x20089},
        {SightHandler::State20, {{410, 415}}, 0x20062, 1000, 0},
        {SightHandler::GaugeTextCue, {{559, 561}, {563, 563}, {604, 604}, {607, 607}}, 0x2006b, 1000, 0},
        {SightHandler::TargetState, {{196, 198}, {422, 422}, {628, 628}}, 0x20050, 1000, 0},
        {SightHandler::Heat, {{530, 532}, {875, 875}}, 0x20022, 1000, 0},
        {SightHandler::StatusMark, {{334, 336}}, 0x2005a, 1000, 0},
        {SightHandler::ZoomTarget, {{694, 696}}, 0x2007e, 1000, 0},
        {SightHandler::Lock, {{954, 956}}, 0x2008b, 1000, 0},
        {SightHandler::ExplodeText, {{703, 703}, {780, 780}}, 0x2007c, 1000, 0},
    };
    return lists;
}

// The rows of the ids the lists do not name are plain sights when the arms is in use and
// fires from the hip (not melee, not equipment), none otherwise; their flag bytes come
// from the record: the markers always, the roll for spinning weapons, the zoom digits for
// zooming weapons.
SightRow table_row(int id) {
    SightRow r;
    // An id outside the table gets the default row. This also covers 1011, the id cur_arms gives
    // when no slot is selected.
    if (id < 0 || id > 1010) return r;
    for (const HandlerList& l : handler_lists()) {
        // n is the number of ids in the ranges already passed, which turns an id into its position
        // in the list. For 944 in the Repair list n is 16, so the position is 16 + 3 = 19, below
        // 22, and layout_a is used; for 998 it is 22 + 1 = 23, which gives layout_b.
        int n = 0;
        for (const Range& rg : l.ids) {
            if (id >= rg.from && id <= rg.to) {
                r.handler = l.h;
                r.layout = n + (id - rg.from) < l.count_a ? l.layout_a : l.layout_b;
                r.flag[0] = 1;
                return r;
            }
            n += rg.to - rg.from + 1;
        }
    }
    // The record is read for unlisted ids only. A listed id gets its special handler whatever its
    // record says.
    const ArmsRecord& rec = get_arms_record(id, false);
    if ((rec.flags & ARMS_FLAG_IN_USE) && rec.arms_class != 0 && rec.arms_class != 17) {
        r.handler = SightHandler::Std;
        r.layout = 0x20021;
        r.flag[0] = 1;
        r.flag[2] = rec.spin_up_time > 0 ? 1 : 0;
        // An extra of 2 makes sight_std build the "bairitsu" element; it is unrelated to the
        // layout choice.
        r.extra = rec.zoom[0] > 1.0f ? 2 : 0;
    }
    return r;
}


bool zoomed(const ArmsInformation& in) { return (in.state_word & 3u) != 0; }
// A slot index outside 0 to 3 yields 1011, which callers compare against to mean no weapon.
int cur_arms(const ArmsInformation& in) {
    return (in.cur_slot >= 0 && in.cur_slot < 4) ? in.slots[in.cur_slot].arms_id : 1011;
}
// Clamps instead of reporting a missing slot, so the reference is valid for any index. With
// cur_slot at -1 this reads slot 0 while cur_arms returns 1011, so the two can differ.
const ArmsInfoSlot& cur_entry(const ArmsInformation& in) { return in.slots[std::clamp(in.cur_slot, 0, 3)]; }

// Null when there is no local player; callers test the result before reading it.
PlayerWork* pilot() {
    return has_local_player() ? get_player_work(get_local_player_index()) : nullptr;
}

// Leaves e.state alone, so a caller that tracks a state must set it after the setup. Looping parts
// use the default flags, while the parts that play once and are then polled for their end pass 0.
void elem_setup(DispElem& e, uint32_t layout, const char* comp, float priority, uint32_t flags = 0x10000) {
    aet_obj_setup_comp(layout, flags, &e.obj, comp, priority);
    e.last = -1;
}
// Clearing the state to 0 makes held_choice and sight_heat rebuild the element next time, since
// both store their choice plus one. The spare words are kept.
void elem_stop(DispElem& e) {
    if (e.obj) aet_obj_stop(&e.obj);
    e.state = 0;
}
bool elem_live(const DispElem& e) { return e.obj && !e.obj->failed && aet_obj_is_active(&e.obj); }

// Relation values are 0 for friend and 1 for enemy; everything else, normally 2, takes the neutral
// name.
const char* by_relation(int rel, const char* friend_name, const char* enemy_name, const char* none_name) {
    return rel == 0 ? friend_name : rel == 1 ? enemy_name : none_name;
}

// Needs b.group for the current weapon, so the update sets the group first. The result is 0
// friend, 1 enemy or 2 neither.
int relation_of(const SightBlock& b, const ArmsInformation& in, uint32_t handle) {
    const ArmsInfoSlot& e = cur_entry(in);
    // Weapons with this flag ignore the aimed handle: HUD bit 0x4 alone decides between enemy and
    // neither, and they never report a friend.
    if (e.flags & 0x10000000u) return (in.hud_flags & 0x4) ? 1 : 2;
    const int pilot_team = has_local_player() ? get_player_team(get_local_player_index()) : -1;
    switch (handle >> 28) {
    case 0: {
        const int p = obj_handle_index(handle);
        if (p < 0 || p >= kPlayerCount) return 2;
        int r = is_enemy_team(p) ? 1 : 0;
        const PlayerWork* w = get_player_work(p);
        const int g = b.group, id = e.arms_id;
        // A player in state 6 or 7 normally counts as no target. The groups and ids named here
        // keep the real side, so their sights still react to such a player.
        const bool keeps = g == 31 || g == 51 || g == 76 || g == 89 || id == 944 || id == 945 || id == 946 || id == 999;
        if (w && (w->state == 6 || w->state == 7) && !keeps) r = 2;
        return r;
    }
    case 1: case 11: {
        if (handle == OBJ_HANDLE_NONE) return 2;
        const int t = obj_handle_team(handle);
        int r = t == -1 ? 2 : t == pilot_team ? 0 : 1;
        if ((handle >> 28) == 1) {
            float ratio;
            int cls;
            // A machine of class 0 is neutral whatever its team. When the lookup fails, the
            // relation taken from the team stands.
            if (machine_life_state(handle, ratio, cls) && cls == 0) r = 2;
        }
        return r;
    }
    default:
        // Field objects (kind 3) end here as neutral. The repair and attack sights therefore ask
        // other_team for them instead of relying on b.relation.
        return 2;
    }
}

// ---- handlers ----

void set_alpha_all(SightBlock& b) {
    for (DispElem& e : b.elems)
        if (e.obj) aet_obj_set_alpha(&e.obj, g_alpha());
}

void base_by_relation(SightBlock& b, const SightRow& row, bool R, const char* f, const char* en, const char* none) {
    DispElem& e = b.elems[0];
    // Rebuilds only on a change or when the object is missing. Setting the element up every frame
    // would keep restarting its animation.
    if (R || b.relation_changed || !e.obj) elem_setup(e, row.layout, by_relation(b.relation, f, en, none), b.priority);
}

// Element 5: the accuracy, its frame by the spread ratio.
void sight_accuracy(const ArmsInformation& in, SightBlock& b, const SightRow& row, bool R) {
    DispElem& acc = b.elems[5];
    if (R || !acc.obj) elem_setup(acc, row.layout, "accuracy", b.priority);
    if (acc.obj && !acc.obj->failed) {
        // Maps the ratio to frames 1 to 50: 0.5 gives 25, then frame 26, and 1.0 gives 50, cut to
        // 49, then frame 50. A non-finite ratio counts as 0, and the next line keeps the frame
        // inside the component's own range.
        const float f = float(std::clamp(int(std::isfinite(in.spread_ratio) ? in.spread_ratio * 50.0f : 0.0f), 0, 49) + 1);
        aet_obj_set_frame(&acc.obj, std::min(std::max(acc.obj->start, f), acc.obj->end));
        // The frame shows a value, not time, so the object is paused to stop the later update from
        // playing it on.
        aet_obj_pause(&acc.obj);
    }
}

// Element 3: the heat gauge, "heat_overheat" while the weapon cools down.
void sight_heat(const ArmsInfoSlot& e, SightBlock& b, const SightRow& row, bool R) {
    DispElem& h = b.elems[3];
    // The wanted choice is stored plus one, so a state of 0, as left by elem_stop, matches neither
    // gauge and forces a setup.
    const int want = e.overheat_timer > 0 ? 1 : 0;
    if (R || h.state != want + 1) {
        elem_setup(h, row.layout, want ? "heat_overheat" : "heat", b.priority);
        h.state = want + 1;
    }
    // Only the plain gauge is driven by the heat value; "heat_overheat" is left to play by itself.
    if (!want && h.obj) {
        aet_obj_set_frame_ratio(&h.obj, std::clamp(e.heat, 0.0f, 1.0f));
        aet_obj_pause(&h.obj);
    }
}

// Each part has a fixed element: 0 base, 1 area, 2 direction or rotation, 3 heat, 4 roll, 5
// accuracy, 6 the extra part. Fixed places let one part be rebuilt without disturbing the others.
void sight_std(const ArmsInformation& in, SightBlock& b, const SightRow& row, bool R) {
    const ArmsInfoSlot& e = cur_entry(in);
    base_by_relation(b, row, R, "base_friend", "base_enemy", "base");
    if (e.flags & 0x10000000u) {
        // Weapon 605 shows no area element although it has the flag. Other weapons with the flag
        // rebuild theirs together with the base when the relation changes.
        if (e.arms_id == 605) {
            if (R) elem_stop(b.elems[1]);
        } else if (R || b.relation_changed) {
            elem_setup(b.elems[1], 0x2001b, by_relation(b.relation, "area_base", "area_enemy", "area_base"), b.priority);
        }
    }
    if (row.flag[3]) {
        if (R) elem_setup(b.elems[2], row.layout, b.group == 73 ? "direction" : "rotation", b.priority);
    }
    if (e.flags & 0x100000u) sight_heat(e, b, row, R);  // a heat-gauge weapon
    if (row.flag[2]) {
        if (R || !b.elems[4].obj) elem_setup(b.elems[4], row.layout, "roll", b.priority);
        if (b.elems[4].obj) b.elems[4].obj->rot[2] = e.spin * 9.0f;
    }
    sight_accuracy(in, b, row, R);
    DispElem& x = b.elems[6];
    // The extra part depends on the row, so it is chosen on a rebuild only; an extra without a
    // part of its own clears the element.
    if (R) {
        if (row.extra == 2)
            elem_setup(x, row.layout, "bairitsu", b.priority);
        else if (row.extra == 3)
            elem_setup(x, row.layout, "homing", b.priority);
        else if (row.extra == 4)
            elem_setup(x, row.layout, "memory", b.priority);
        else
            elem_stop(x);
    }
    // Guidance can change between rebuilds, so the homing part is shown or hidden every frame
    // instead of being set up again.
    if (row.extra == 3 && x.obj) aet_obj_set_visible(&x.obj, in.guidance != 0);
}

// A shot swaps the "explode" part for "start" for three seconds. The countdown lives in element
// 0's spare word, in ticks, and survives between frames there.
void sight_timer(const ArmsInformation& in, SightBlock& b, const SightRow& row, bool R) {
    int32_t& count = b.elems[0].spare[0];
    if (R) {
        count = 0;
        elem_setup(b.elems[0], row.layout, "base", b.priority);
        elem_setup(b.elems[1], row.layout, "explode", b.priority);
        elem_setup(b.elems[2], row.layout, "start", b.priority);
    }
    if (count > 0) {
        count -= arms_ticks();
        // Status bit 0x8 ends the countdown early, which brings "explode" back on the same frame.
        if (in.status_word & 8) count = 0;
        count = std::max(count, 0);
    }
    // Reloading comes after the countdown step, so a shot on this frame gets the full three
    // seconds, and a further shot while counting starts them again.
    if (in.state_word & 0x20) count = int(kFrameRate * 3.0f);
    if (b.elems[1].obj) aet_obj_set_visible(&b.elems[1].obj, count <= 0);
    if (b.elems[2].obj) aet_obj_set_visible(&b.elems[2].obj, count > 0);
}

// ---- targets of the repair, state and attack sights ----

int pilot_team() {
    // Gives -1 without a local player. In that case other_team is true for every object that has a
    // team.
    return has_local_player() ? get_player_team(get_local_player_index()) : -1;
}
bool other_team(uint32_t handle) {
    // An object with no team (-1) is not on another team, so the repair checks below treat it like
    // a friendly one.
    const int t = obj_handle_team(handle);
    return t != -1 && t != pilot_team();
}

// What the sights read of the aimed object: found, life ratio, machine class, field-object
// status (the state class).
struct SightTarget {
    // While found is false the other fields mean nothing, and a ratio of 0 must not be read as a
    // destroyed target. The class is filled for machines only and the status for field objects
    // only.
    bool found = false;
    float ratio = 0;
    int cls = -1, status = -1;
};
SightTarget sight_target(uint32_t handle) {
    SightTarget t;
    switch (handle >> 28) {
    case 0: {
        const int p = obj_handle_index(handle);
        if (p < 0 || p >= kPlayerCount) break;
        t.found = true;
        t.ratio = get_player_life_ratio(p);
        break;
    }
    case 1:
        if (handle != OBJ_HANDLE_NONE) t.found = machine_life_state(handle, t.ratio, t.cls);
        break;
    case 3:
        if (handle != OBJ_HANDLE_NONE) {
            uint32_t fw = 0;
            t.found = arms_field_object_state(handle, t.ratio, t.status, fw);
        }
        break;
    default:
        break;
    }
    return t;
}

// The index check comes first so that a bad handle answers false and never reaches the player
// lookup.
bool player_state7(uint32_t handle) {
    const int p = obj_handle_index(handle);
    return p >= 0 && p < kPlayerCount && player_is_state7(p);
}

// The target-state sight's choice: the aimed object is a friend that needs repair.
bool target_needs_repair(const ArmsInformation& in, const SightBlock& b) {
    if (in.sight_see_through) return false;
    // The player case below relies on b.relation for this frame, which the update sets before it
    // runs the handler. Life is compared with exactly 1.0, so a ratio of 0.99 already counts as
    // needing repair.
    const uint32_t h = uint32_t(in.sight_handle);
    const SightTarget t = sight_target(h);
    if (!t.found) return false;
    switch (h >> 28) {
    case 0: return b.relation == 0 && t.ratio != 1.0f && !player_state7(h);
    case 1: return (t.cls == 1 || t.cls == 2) && !other_team(h) && t.ratio != 1.0f;
    case 3: return !other_team(h) && t.status != 2 && t.ratio != 1.0f;
    default: return false;
    }
}

// The repair sight's base: 0 "base", 1 "base_friend_ok", 2 "base_enemy".
int repair_base_index(const ArmsInformation& in, const SightBlock& b) {
    if (in.sight_see_through) return 0;
    const uint32_t h = uint32_t(in.sight_handle);
    const SightTarget t = sight_target(h);
    if (!t.found) return 0;
    const int g = b.group;
    switch (h >> 28) {
    case 0:
        // Group 76 accepts a friend at full life, whereas other groups need some damage. A player
        // in state 7 is refused for both.
        if (b.relation == 0) return (t.ratio != 1.0f || g == 76) && !player_state7(h) ? 1 : 0;
        // Enemy players turn the base hostile for group 89 only, and only while they have life
        // left.
        if (b.relation == 1) return g == 89 && t.ratio > 0 ? 2 : 0;
        return 0;
    case 1:
    case 3:
        if ((h >> 28) == 1 && t.cls != 1 && t.cls != 2) return 0;
        if ((h >> 28) == 3 && t.status == 2) return 0;
        // For machines and field objects the rule is wider than for players: any weapon here
        // reacts to an enemy one with life left, and group 89 reacts even at 0.
        if (other_team(h)) return (g == 89 || t.ratio > 0) ? 2 : 0;
        return (t.ratio != 1.0f || g == 76) ? 1 : 0;
    default:
        return 0;
    }
}

// The attack sight's choice: the aimed object can be attacked.
bool target_attackable(const ArmsInformation& in, const SightBlock& b) {
    const uint32_t h = uint32_t(in.sight_handle);
    if (h == OBJ_HANDLE_NONE) return false;
    switch (h >> 28) {
    case 0: {
        const SightTarget t = sight_target(h);
        // The relation already excludes players in state 6 or 7, except for the weapons that
        // relation_of lets keep the side.
        return t.found && b.relation == 1 && t.ratio != 0.0f;
    }
    case 1: {
        const SightTarget t = sight_target(h);
        return t.found && other_team(h) && t.ratio != 0.0f && t.cls != 0;
    }
    case 3: {
        const SightTarget t = sight_target(h);
        return t.found && other_team(h) && t.ratio != 0.0f;
    }
    // This kind has no life ratio in sight_target, so being alive is the whole test.
    case 11:
        return obj_handle_is_alive(h);
    default:
        return false;
    }
}

// An element chosen among names by an index, rebuilt (held) when the index changed or on R;
// its state keeps the index + 1.
void held_choice(DispElem& e, int index, const char* const* names, uint32_t layout, float priority, bool R) {
    // Stored states start at 1, so a caller can write 0 or -1 to force a rebuild even when the
    // index stays the same.
    if (R || e.state != index + 1 || !e.obj) {
        elem_setup(e, layout, names[index], priority);
        e.state = index + 1;
    }
}

void set_visible(DispElem& e, bool on) {
    if (e.obj) aet_obj_set_visible(&e.obj, on);
}

// ---- the handlers of the special sights ----

void sight_repair(const ArmsInformation& in, SightBlock& b, const SightRow& row, bool R) {
    // Two targets are in play: this one comes from the player's repair state and drives the state
    // element, while the base below follows the object under the sight.
    const uint32_t target = uint32_t(player_repair_target());
    int trel = 2;
    const bool exists = target != OBJ_HANDLE_NONE && sight_target_ratio(target, int(target >> 28), nullptr, &trel);
    static const char* const bases[] = {"base", "base_friend_ok", "base_enemy"};
    held_choice(b.elems[0], repair_base_index(in, b), bases, row.layout, b.priority, R);
    // The state element: a held loop by index, or a one-shot hit or "full".
    static const char* const states[] = {"repair", "rep_hit", "repair_own", "full", "drain"};
    DispElem& st = b.elems[1];
    int32_t& shot = st.spare[0];         // 0 none, 2 "rep_hit", 4 "full" playing
    int32_t& last_hud = st.spare[1];
    // Keeps only the bits that were clear last frame, so a bit that stays set starts its animation
    // once. With 0x01 before and 0x43 now, rising is 0x42, and "full" wins because it is tested
    // first.
    const uint32_t rising = in.hud_flags & ~uint32_t(last_hud);
    last_hud = int32_t(in.hud_flags);
    // Cleared before the rising bits are tested, so an event on the rebuild frame can still start
    // its one-shot.
    if (R) shot = 0;
    if (rising & 0x2) {
        elem_setup(st, row.layout, "full", b.priority, 0);
        shot = 4;
    } else if (rising & 0x40) {
        elem_setup(st, row.layout, "rep_hit", b.priority, 0);
        shot = 2;
    }
    if (shot) {
        bool done = !(st.obj && aet_obj_is_active(&st.obj) && !aet_obj_is_finished(&st.obj));
        // "rep_hit" also waits for status bit 0x8 after its animation has ended; "full" ends with
        // the animation alone.
        if (shot == 2) done = done && (in.status_word & 8);
        if (done) {
            shot = 0;
            st.state = -1;  // back to the held loop
        }
    }
    if (!shot) {
        // Order of precedence: an enemy target shows "drain", then the hit, then the pilot's own
        // repair, then plain "repair". Index 3, "full", is never picked here because it only plays
        // as a one-shot.
        const int idx = exists && trel == 1 ? 4 : (in.hud_flags & 0x40) ? 1 : (in.hud_flags & 0x1) ? 2 : 0;
        held_choice(st, idx, states, row.layout, b.priority, R);
    }
    if (!elem_live(b.elems[2])) elem_setup(b.elems[2], row.layout, "repair_circle", b.priority);
    if (!elem_live(b.elems[3])) elem_setup(b.elems[3], row.layout, "repair_txt", b.priority);
    // Exactly one of base, state element and circle shows. The state element comes first, then the
    // circle on HUD bits 0x10 or 0x20, then the base. With no target and bit 0x20 set, the circle
    // and its text appear; with 0x10 alone, the circle without text.
    const bool state_shows = exists || shot || (in.hud_flags & 0x41);
    const bool circle = !state_shows && (in.hud_flags & 0x30);
    set_visible(b.elems[0], !state_shows && !circle);
    set_visible(st, state_shows);
    set_visible(b.elems[2], circle);
    set_visible(b.elems[3], circle && (in.hud_flags & 0x20));
}

void sight_target_state(const ArmsInformation& in, SightBlock& b, const SightRow& row, bool R) {
    static const char* const bases[] = {"base", "base_friend"};
    held_choice(b.elems[0], target_needs_repair(in, b) ? 1 : 0, bases, row.layout, b.priority, R);
    DispElem& mark = b.elems[1];
    // As in the repair sight, one spare word marks a playing "full" and the next keeps last
    // frame's HUD bits for finding the rising ones.
    int32_t& full = mark.spare[0];
    int32_t& last_hud = mark.spare[1];
    const uint32_t rising = in.hud_flags & ~uint32_t(last_hud);
    last_hud = int32_t(in.hud_flags);
    if (R) full = 0;
    if (rising & 0x2) {
        elem_setup(mark, row.layout, "full", b.priority, 0);
        full = 1;
    } else if (full && !(mark.obj && aet_obj_is_active(&mark.obj) && !aet_obj_is_finished(&mark.obj))) {
        full = 0;
        // No choice is stored as -1, so the held mark is rebuilt right below, replacing the
        // finished "full".
        mark.state = -1;
    }
    if (!full) {
        static const char* const marks[] = {"hit", "repair_own"};
        held_choice(mark, (in.hud_flags & 0x1) ? 1 : 0, marks, row.layout, b.priority, R);
    }
    // Bit 0x8 alone shows "hit", bit 0x1 shows "repair_own", and a running "full" stays visible
    // even after both bits have cleared.
    set_visible(mark, full || (in.hud_flags & 0x9));
}

bool pilot_has_placed(const ArmsInformation& in) {
    if (!has_local_player()) return false;
    // Items of the pilot's group-17 arms count; group 72 has no placed objects yet.
    const int id = cur_arms(in);
    return get_arms_group(id) == 17 && item_count(id, get_local_player_index()) > 0;
}

// With a second element, the first is the "base" and the second the "explode" part. Passing null
// for c makes the first one the "explode" part. Either way they show only while the pilot has
// something placed.
void placed_marks(const ArmsInformation& in, SightBlock& b, uint32_t layout, bool R, DispElem& a, DispElem* c) {
    if (R || !a.obj) elem_setup(a, layout, c ? "base" : "explode", b.priority);
    if (c && (R || !c->obj)) elem_setup(*c, layout, "explode", b.priority);
    const bool on = pilot_has_placed(in);
    set_visible(a, on);
    if (c) set_visible(*c, on);
}

void sight_placed(const ArmsInformation& in, SightBlock& b, const SightRow& row, bool R) {
    placed_marks(in, b, row.layout, R, b.elems[0], &b.elems[1]);
}


void sight_accuracy_placed(const ArmsInformation& in, SightBlock& b, const SightRow& row, bool R) {
    base_by_relation(b, row, R, "base_friend", "base_enemy", "base");
    sight_accuracy(in, b, row, R);
    // The base stays with the relation and remains visible; only the "explode" part in element 1
    // depends on placed items.
    placed_marks(in, b, 0x20059, R, b.elems[1], nullptr);
}

// State-20 and zoom-target sights: the target-state sight while the condition holds, else
// the placed marks; a change of side stops the elements and rebuilds.
void sight_either(const ArmsInformation& in, SightBlock& b, const SightRow& row, bool R, bool cond) {
    // The active side is kept in element 6, which neither of the two sights uses. Any stored value
    // other than 1 or 2 causes a first build.
    int32_t& side = b.elems[6].spare[2];
    const int want = cond ? 1 : 2;
    if (side != want) {
        for (DispElem& e : b.elems)
            if (&e != &b.elems[6]) elem_stop(e);
        side = want;
        // Both sights use elements 0 and 1 for different parts. Without the forced rebuild, the
        // placed marks would accept an object left by the target-state sight, because they only
        // check that one exists.
        R = true;
    }
    if (cond)
        sight_target_state(in, b, row, R);
    else
        sight_placed(in, b, row, R);
}

void sight_attack(const ArmsInformation& in, SightBlock& b, const SightRow& row, bool R) {
    static const char* const bases[] = {"base", "base_enemy"};
    held_choice(b.elems[0], target_attackable(in, b) ? 1 : 0, bases, row.layout, b.priority, R || b.relation_changed);
    if (!elem_live(b.elems[1])) elem_setup(b.elems[1], row.layout, "attack", b.priority);
    if (!elem_live(b.elems[2])) elem_setup(b.elems[2], row.layout, "attack2", b.priority);
    // Bits 0x10 and 0x20 both replace the base with "attack"; 0x20 adds "attack2" on top of it.
    set_visible(b.elems[0], !(in.hud_flags & 0x30));
    set_visible(b.elems[1], (in.hud_flags & 0x30) != 0);
    set_visible(b.elems[2], (in.hud_flags & 0x20) != 0);
}

void sight_lock(const ArmsInformation&, SightBlock& b, const SightRow& row, bool R) {
    base_by_relation(b, row, R, "base_friend", "base_enemy", "base");
    const int me = has_local_player() ? get_local_player_index() : -1;
    Vec3 lp;
    // Only whether a ground lock point exists matters here; the point itself is not used.
    const bool ground = me >= 0 && arms_ground_lock_point(me, lp);
    // The text runs through three states: 0 off, 1 looping while the ground lock holds, 2 playing
    // its ending. A lock regained during state 2 waits until the ending has finished before the
    // text starts again.
    DispElem& g = b.elems[1];
    if (R && g.state) g.state = 0;
    if (g.state == 0 && ground) {
        aet_obj_setup_segment_loop(row.layout, 0x10000, &g.obj, "lock_text_ground", "loop_st", "loop_end", "loop_st",
                                   "loop_end", b.priority);
        set_visible(g, true);
        g.state = 1;
    } else if (g.state == 1 && !ground) {
        // Leaves the loop and plays from its end marker onward, so the text closes with its own
        // ending instead of vanishing.
        if (g.obj) aet_obj_set_segment(&g.obj, "loop_end", nullptr);
        g.state = 2;
    } else if (g.state == 2 && !(g.obj && aet_obj_is_active(&g.obj) && !aet_obj_is_finished(&g.obj))) {
        g.state = 0;
    }
    // Unlike the ground text, the selection mark has no ending: it is paused and hidden at once,
    // and can start again on the next frame.
    DispElem& sel = b.elems[2];
    const bool selected = me >= 0 && player_select_flag();
    if (R && sel.state) sel.state = 0;
    if (sel.state == 0 && selected) {
        aet_obj_setup_segment_loop(row.layout, 0x10000, &sel.obj, "select", "loop_st", "loop_end", "loop_st",
                                   "loop_end", b.priority);
        set_visible(sel, true);
        sel.state = 1;
    } else if (sel.state == 1 && !selected) {
        if (sel.obj) aet_obj_pause(&sel.obj);
        set_visible(sel, false);
        sel.state = 0;
    }
}

void sight_explode_text(const ArmsInformation& in, SightBlock& b, const SightRow& row, bool R) {
    const bool rebuild = R || b.relation_changed;
    if (rebuild || !b.elems[0].obj) {
        elem_setup(b.elems[0], row.layout, "base", b.priority);
        elem_setup(b.elems[1], row.layout, "explode", b.priority);
        elem_setup(b.elems[2], row.layout, "txt1", b.priority);
        // State 1 means the two parts are still showing. Stopping element 1 sets it to 0, so later
        // shots do nothing until a rebuild sets it again.
        b.elems[1].state = 1;
    }
    // The first shot stops the two until the next rebuild.
    if ((in.state_word & 0x20) && b.elems[1].state == 1) {
        elem_stop(b.elems[1]);
        elem_stop(b.elems[2]);
    }
}

void sight_gauge_text(const ArmsInformation& in, SightBlock& b, const SightRow& row, bool R, bool cue) {
    const uint32_t F = in.special_flags;
    if (R || !b.elems[0].obj) {
        elem_setup(b.elems[0], row.layout, "base", b.priority);
        elem_setup(b.elems[1], row.layout, "gauge", b.priority);
    }
    DispElem& gauge = b.elems[1];
    if (gauge.obj && !gauge.obj->failed) {
        // The gauge frame is the progress held within 0 to 1, with a non-finite value shown as
        // empty; pausing keeps it on that frame.
        aet_obj_set_frame_ratio(&gauge.obj, std::clamp(std::isfinite(in.special_progress) ? in.special_progress : 0.0f,
                                                       0.0f, 1.0f));
        aet_obj_pause(&gauge.obj);
    }
    set_visible(gauge, (F & 0x8) != 0);
    DispElem& text = b.elems[2];
    // Only a rebuild takes the text out of state 3, so "complete" cannot play twice within one
    // run.
    if (R) {
        elem_stop(text);
        text.state = 0;
    }
    // The text moves at most one state per frame: 0 none, 1 "txt1", 2 "txt2", 3 "complete". Bit
    // 0x10 has no effect on it before state 2 is reached.
    switch (text.state) {
    case 0:
        if (F & 0x2) {
            elem_setup(text, row.layout, "txt1", b.priority);
            text.state = 1;
        }
        break;
    case 1:
        if (F & 0x8) {
            elem_setup(text, row.layout, "txt2", b.priority);
            text.state = 2;
        }
        break;
    case 2:
        if (F & 0x10) {
            // Played on the single step into state 3, so the sound is heard once per completion.
            if (cue) snd_se_request(66782, 1.0f, 2, 0.0f, 0.0f);
            elem_setup(text, row.layout, "complete", b.priority, 0);
            text.state = 3;
        } else if (!(F & 0x8)) {
            // Progress lost before completion returns the text to the start, and "txt1" comes back
            // on a later frame if bit 0x2 is still set.
            text.state = 0;
        }
        break;
    default:
        break;
    }
    // The next update reads this hold to keep the special sight up after its own condition has
    // ended. It is computed after the switch, so a state entered on this frame counts: with flags
    // 0x6 in state 1 there is no hold, but 0x8 moves to state 2 and holds.
    bool hold = (F & 0x10) || text.state >= 2 || ((F & 0x2) && !(F & 0x4));
    // Overrides even bit 0x10, so the sight is released once "complete" has finished playing.
    if (text.state == 3 && !(text.obj && aet_obj_is_active(&text.obj) && !aet_obj_is_finished(&text.obj))) hold = false;
    b.special_hold = hold ? 1 : 0;
}

void run_handler(const ArmsInformation& in, SightBlock& b, const SightRow& row, bool R) {
    const PlayerWork* p = pilot();
    switch (row.handler) {
    case SightHandler::None: return;
    case SightHandler::Std: sight_std(in, b, row, R); return;
    case SightHandler::Heat: sight_heat(cur_entry(in), b, row, R); return;
    case SightHandler::Area:
        base_by_relation(b, row, R, "area_base", "area_enemy", "area_base");
        return;
    case SightHandler::Timer: sight_timer(in, b, row, R); return;
    case SightHandler::StatusMark: {
        // Built the first time the player flag is seen, then only shown or hidden; zooming hides
        // it.
        const bool on = p && (p->flags3 & 0x200) && !zoomed(in);
        if (on && !b.elems[0].obj) elem_setup(b.elems[0], 0x2005a, "base", b.priority);
        if (b.elems[0].obj) aet_obj_set_visible(&b.elems[0].obj, on);
        return;
    }
    case SightHandler::Attack: sight_attack(in, b, row, R); return;
    case SightHandler::GaugeText: sight_gauge_text(in, b, row, R, false); return;
    case SightHandler::GaugeTextCue: sight_gauge_text(in, b, row, R, true); return;
    case SightHandler::Repair: sight_repair(in, b, row, R); return;
    case SightHandler::TargetState: sight_target_state(in, b, row, R); return;
    case SightHandler::Placed: sight_placed(in, b, row, R); return;
    case SightHandler::AccuracyPlaced: sight_accuracy_placed(in, b, row, R); return;
    case SightHandler::State20: sight_either(in, b, row, R, p && p->state == 20); return;
    case SightHandler::ZoomTarget: sight_either(in, b, row, R, zoomed(in)); return;
    case SightHandler::Lock: sight_lock(in, b, row, R); return;
    case SightHandler::ExplodeText: sight_explode_text(in, b, row, R); return;
    }
}

// ---- popup and type label ----

void popup_start(ArmsDispImpl& d, int arms_id, bool second, const char* special) {
    // There are two forms: the looping name, state 1, stays until popup_and_label ends it, while
    // the ordinary name, state 2, plays once and is then stopped.
    DispElem& p = d.popup;
    if (p.obj) aet_obj_stop(&p.obj);
    if (second) {
        aet_obj_setup_segment_loop(0x20066, 0x10000, &p.obj, "dwep_name", "loop_st", "loop_end", "loop_st", "loop_end", 10.0f);
        if (p.obj) aet_node_set_callback("dwep_name_DM", &p.obj, aet_node_text_callback, uintptr_t(get_arms_name(arms_id)));
        p.state = 1;
    } else {
        aet_obj_setup_comp(0x2001b, 0, &p.obj, "weapon_name", 10.0f);
        const char* name = special ? special : get_arms_name(arms_id);
        // The callback receives the name's address, not a copy of the text, so the string has to
        // stay valid for as long as the popup may call it.
        if (p.obj) aet_node_set_callback("weapname_DM", &p.obj, aet_node_text_callback, uintptr_t(name));
        p.state = 2;
    }
    p.last = arms_id;
}

void label_refresh(ArmsDispImpl& d, int t) {
    DispElem& l = d.label;
    // Only types 0 and 1 have a label; any other type takes the current one down.
    if (t == 0 || t == 1)
        aet_obj_setup_comp(0x2001b, 0x10000, &l.obj, t == 0 ? "type_a" : "type_b", 10.0f);
    else if (l.obj)
        aet_obj_stop(&l.obj);
    l.state = t;
}

void popup_and_label(ArmsDispImpl& d, const ArmsInformation& in) {
    SightBlock& b = d.sight;
    // last_arms still holds the weapon of the previous update here; it is replaced at the end of
    // this function.
    const int A = cur_arms(in), Lst = d.last_arms;
    // Switching to a weapon whose record names the previous one as its pair shows no name popup.
    // The record of the new weapon alone is asked.
    const bool paired_switch =
        A != 1011 && Lst != 1011 && A != Lst && get_arms_record(A, false).paired_arms == Lst;
    const ArmsInfoSlot& e = cur_entry(in);
    const int T = arms_info_type_ab(e);
    const bool bit5 = (in.status_word & 0x20) != 0;
    const bool popup_names = (in.state_word & 0x200) != 0;
    // One branch at most runs per frame, in order of importance. Entering the special mode shows
    // its own name; leaving it shows the weapon's name again, if popups are on and the switch is
    // not within a pair.
    if (b.special_now != b.special_prev) {
        label_refresh(d, T);
        if (b.special_now)
            popup_start(d, A, false, sight_special_name(in.special_mode));
        else if (popup_names && !paired_switch)
            popup_start(d, A, false, nullptr);
    } else if (bit5 != bool(d.latch_bit5) && !(get_arms_param8(A) & 0x100)) {
        label_refresh(d, T);
        popup_start(d, A, bit5, nullptr);
    } else if (!bit5 && ((in.state_word & 0x14) || e.type_override >= 0)) {
        label_refresh(d, T);
        // State bit 0x10 and a type override refresh the label but start no popup. An override can
        // hold for many frames, and a popup here would restart on each of them.
        if (popup_names && !b.special_now && !paired_switch && e.type_override < 0 && !(in.state_word & 0x10))
            popup_start(d, A, false, nullptr);
    } else if (in.slot_count >= 3 && (in.status_word & 2) && !d.latch_slot3) {
        popup_start(d, in.slots[3].arms_id, false, nullptr);
    }
    DispElem& p = d.popup;
    // The looping name gets its ending once status bit 0x20 clears. Moving to state 2 lets the
    // branch below stop it when the ending has finished.
    if (p.state == 1 && !(in.status_word & 0x20) && elem_live(p)) {
        aet_obj_set_segment(&p.obj, "loop_end", nullptr);
        p.state = 2;
    } else if (p.state == 2 && (!p.obj || aet_obj_is_finished(&p.obj) || !aet_obj_is_active(&p.obj))) {
        if (p.obj) aet_obj_stop(&p.obj);
        p.state = 0;
    }
    for (DispElem* x : {&d.popup, &d.label})
        if (x->obj) {
            aet_obj_set_pos(&x->obj, in.sight_pos[0], in.sight_pos[1], 0);
            aet_obj_update(x->obj);
        }
    if (d.label.obj) aet_obj_set_alpha(&d.label.obj, g_alpha());
    // Saved last because the checks above compare this frame with the previous one; saving earlier
    // would hide every change.
    d.last_arms = A;
    d.latch_bit5 = bit5 ? 1 : 0;
    d.latch_slot3 = (in.status_word & 2) ? 1 : 0;
}

}  // namespace

// ---- table and rows ----

SightRow arms_sight_table_row(int id) { return table_row(id); }

SightRow arms_disp_sight_row(const SightBlock& b, const ArmsInformation& in) {
    const ArmsInfoSlot& e = cur_entry(in);
    const int id = e.arms_id, g = get_arms_group(id);
    const bool z = zoomed(in);
    // The first argument only numbers the special rows and is not used. These rows always allow
    // the aim marker through flag 0.
    auto special = [](int, SightHandler h, uint32_t layout, uint8_t extra) {
        SightRow r;
        r.handler = h;
        r.layout = layout;
        r.extra = extra;
        r.flag[0] = 1;
        return r;
    };
    // The tests run from strongest to weakest: the special mode wins over zoom, and among the
    // zoomed rows the first matching weapon flag decides. Without a match the table row is used,
    // zoomed or not.
    if (b.special_now) return special(0, SightHandler::GaugeText, 0x2005b, 1);
    if (z && (e.flags & 0x20000000u)) return special(1, SightHandler::Std, 0x20052, 3);
    // Weapons with flag 0x800 are left out and fall through to the later tests. Group 1 and group
    // 47 have layouts of their own.
    if (z && (e.flags & 0x100u) && !(e.flags & 0x800u))
        return special(2, SightHandler::Std, g == 1 ? 0x20069 : g == 47 ? 0x2006f : 0x20061, 0);
    if (z && get_arms_info_bit9(id)) {
        const bool list = (id >= 475 && id <= 478) || id == 721 || id == 794 || id == 837 || id == 838 || id == 863;
        return special(3, SightHandler::Std, list ? 0x2006a : 0x20056, 0);
    }
    return arms_sight_table_row(id);
}

const char* sight_special_name(int mode) { return mode == 2 ? "zodizozedR" : "zodizozed"; }

bool sight_target_ratio(uint32_t handle, int kind, float* ratio, int* relation) {
    // The relation given here is the plain side. It lacks the exceptions of relation_of, so a
    // class 0 machine or a player in state 6 or 7 still reads as friend or enemy. Both outputs may
    // be null, and they stay untouched when the result is false.
    const int pilot_team = has_local_player() ? get_player_team(get_local_player_index()) : -1;
    if (kind == 0) {
        const int p = obj_handle_index(handle);
        if (p < 0 || p >= kPlayerCount) return false;
        if (ratio) *ratio = get_player_life_ratio(p);
        if (relation) *relation = is_enemy_team(p) ? 1 : 0;
        return true;
    }
    if (kind == 1 || (kind == 3 && handle != OBJ_HANDLE_NONE)) {
        float r = 0;
        bool found;
        if (kind == 1) {
            int cls;
            found = machine_life_state(handle, r, cls);
            if (!found) return false;
        } else {
            int st;
            uint32_t fw;
            // A field object that cannot be read still counts as found, with a ratio of 0, whereas
            // a machine in the same situation returns false.
            if (!arms_field_object_state(handle, r, st, fw)) r = 0;
        }
        if (ratio) *ratio = r;
        if (relation) {
            const int t = obj_handle_team(handle);
            *relation = t == -1 ? 2 : t == pilot_team ? 0 : 1;
        }
        return true;
    }
    return false;
}

// ---- update and draw ----

void arms_disp_sight_reset(ArmsDispImpl& d) {
    SightBlock& b = d.sight;
    for (DispElem& e : b.elems) e = DispElem{};
    b.special = DispElem{};
    d.popup = DispElem{};
    d.label = DispElem{};
    b.priority = 10.0f;
    // Starting from neutral makes the first friend or enemy under the sight count as a relation
    // change.
    b.relation = b.last_relation = 2;
}

void arms_disp_sight_free(ArmsDispImpl& d) {
    for (DispElem& e : d.sight.elems) arms_holder_release(e);
    arms_holder_release(d.sight.special);
    arms_holder_release(d.popup);
    arms_holder_release(d.label);
}

void arms_disp_sight_update(ArmsDispImpl& d, const ArmsInformation& in) {
    SightBlock& b = d.sight;
    // The flag is copied before it is recomputed, so now and prev differ on exactly the frames
    // where the special mode starts or ends.
    b.special_prev = b.special_now;
    const bool special_rule = (in.special_mode == 1 || in.special_mode == 2) && (in.special_flags & 3u);
    // special_hold was left by the handler on an earlier update, which is how a running text keeps
    // the mode alive after the rule has lapsed.
    b.special_now = (b.special_hold || special_rule) ? 1 : 0;
    const uint32_t handle = uint32_t(in.sight_handle);
    b.target_kind = int32_t(handle >> 28);
    b.target_key = handle == OBJ_HANDLE_NONE ? 0 : obj_handle_key(handle);
    // Must follow special_now, which can replace the whole row.
    const SightRow row = arms_disp_sight_row(b, in);
    const int g = get_arms_group(cur_arms(in));
    // Held within 0 to 113 and set before relation_of, which reads it.
    b.group = g < 1 ? 0 : std::min(g, 113);
    b.last_relation = b.relation;
    b.relation = relation_of(b, in, handle);
    b.relation_changed = b.relation != b.last_relation ? 1 : 0;
    // The special mode rebuilds the sight on the frame it starts or ends (the latched flag
    // changes); rebuilding on every frame it holds would restart its text each frame.
    const bool R = (in.state_word & 0x4) || b.special_now != b.special_prev || (in.state_word & 0x8);
    // The new handler may use fewer elements than the old one, so they are stopped first;
    // otherwise leftovers would go on being drawn. State bit 0x8 asks for a rebuild without this
    // stop.
    if ((in.state_word & 0x4) || b.special_now != b.special_prev) {
        for (DispElem& e : b.elems) elem_stop(e);
        const int A = cur_arms(in);
        const bool paired = A != 1011 && d.last_arms != 1011 && get_arms_record(A, false).paired_arms == d.last_arms;
        // A popup already showing survives a switch within a pair and the time status bit 0x20 is
        // set.
        if (!paired && !(in.status_word & 0x20) && d.popup.obj) {
            aet_obj_stop(&d.popup.obj);
            d.popup.state = 0;
        }
        if (d.label.obj) aet_obj_stop(&d.label.obj);
    }
    run_handler(in, b, row, R);
    const PlayerWork* p = pilot();
    // Runs after the handler so that it overrides the visibility the handler has just chosen: in
    // this player state the elements show only while zoomed.
    if (p && (p->flags2 & 0x20)) {
        for (DispElem& e : b.elems)
            if (e.obj) aet_obj_set_visible(&e.obj, zoomed(in));
    } else if (p && (p->flags3 & 0x200)) {
        elem_stop(b.special);
    }
    // The row's display word goes to the overlay while the sight shows and the display bits
    // 10 and 11 are clear.
    if (row.display_word != 0 && (in.state_word & 0x100) && !(in.state_word & 0xC00))
        overlay_display_word(int(row.display_word));
    set_alpha_all(b);
    // Comes after the handler, so elements built on this frame are already at the sight position
    // when they are first drawn.
    for (DispElem* e : {&b.elems[0], &b.elems[1], &b.elems[2], &b.elems[3], &b.elems[4], &b.elems[5], &b.elems[6],
                        &b.special})
        if (e->obj) {
            aet_obj_set_pos(&e->obj, in.sight_pos[0], in.sight_pos[1], 0);
            aet_obj_update(e->obj);
        }
    // Last on purpose: it overwrites last_arms, which the pair test above still needs.
    popup_and_label(d, in);
}

void arms_disp_sight_draw(ArmsDispImpl& d, const ArmsInformation& in) {
    SightBlock& b = d.sight;
    // Cleared before the early returns, so both read 0 whenever the markers are not drawn.
    b.aim_marker = b.lock_marker = 0;
    if (d.popup.obj) aet_obj_set_alpha(&d.popup.obj, g_alpha());
    // The popup depends on its own bit and is drawn even when the sight itself is hidden by the
    // next test.
    if ((in.state_word & 0x200) && elem_live(d.popup)) aet_obj_draw(d.popup.obj);
    // Both bits, 0x80 and 0x100, must be set; one of them is not enough.
    if ((in.state_word & 0x180) != 0x180) return;
    if (elem_live(d.label)) aet_obj_draw(d.label.obj);
    const PlayerWork* p = pilot();
    const bool special_state = p && (p->flags2 & 0x20);
    // State bit 0x400 hides the elements but not the aim marker below. The special mode and the
    // special player state draw them regardless.
    if (!((in.state_word & 0x400) && !b.special_now && !special_state)) {
        for (DispElem& e : b.elems)
            if (elem_live(e)) aet_obj_draw(e.obj);
        if (elem_live(b.special)) aet_obj_draw(b.special.obj);
    }
    if (special_state && !zoomed(in)) return;
    if (get_arms_group(cur_arms(in)) == 79) return;
    const SightRow row = arms_disp_sight_row(b, in);
    if (!row.flag[0]) return;
    SprDraw s;
    spr_draw_init(&s);
    s.flags = SPR_ALIGN_CC;
    s.priority = b.priority;
    // The fade goes into the top byte over white: 0.5 gives 127, so the color is 0x7FFFFFFF.
    // Clamping first keeps the value within one byte.
    s.color = (uint32_t(std::clamp(g_alpha(), 0.0f, 1.0f) * 255.0f) << 24) | 0xFFFFFFu;
    s.sprite_id = ARMS_SPR_AIM;
    s.pos[0] = in.sight_pos[0];
    s.pos[1] = in.sight_pos[1];
    spr_draw(&s);
    b.aim_marker = ARMS_SPR_AIM;
    if (in.state_word & 0x40) return;
    // The lock counts as on when it lies within half a pixel of the sight on each axis. With the
    // sight at 640.0, a lock at 640.4 matches and one at 640.6 does not.
    const bool on = std::fabs(in.lock_pos[0] - in.sight_pos[0]) <= 0.5f && std::fabs(in.lock_pos[1] - in.sight_pos[1]) <= 0.5f;
    s.sprite_id = on ? ARMS_SPR_LOCK_ON : ARMS_SPR_LOCK;
    s.pos[0] = in.lock_pos[0];
    s.pos[1] = in.lock_pos[1];
    spr_draw(&s);
    b.lock_marker = s.sprite_id;
}
