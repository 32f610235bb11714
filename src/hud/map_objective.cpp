// Objective markers and control points on the map: the first four markers of the marker
// task and up to twenty control points, as sprites on the minimap and as animated layouts
// that follow ownership on the briefing map (map flag bit 3), with its cursors and titles.
#include <cmath>

#include "core/gamerule.h"
#include "hud/map_hud.h"
#include "hud/map_world.h"

namespace {
constexpr uint32_t kBriefLayout = 0x20010;
// Bounds the local point buffer and the loop over map->control_points, so that array must have at
// least this many entries.
constexpr int kPoints = 20;

bool briefing(const MapHud* map) { return (map->flags & MAP_OBJECTIVES) != 0; }

// Gives -1 when there is no own player or the player cannot be read; me is used only after a
// successful read.
int own_team() {
    MapPlayer me;
    const int own = mapw::own_player();
    return own >= 0 && mapw::player(own, me) ? me.team : -1;
}

// The result indexes the sprite tables and is remembered in the slots to detect a change. Equality
// wins, so owner -1 with own -1 is 0.
int relation_of(int owner, int own) { return owner == own ? 0 : owner == -1 ? 2 : 1; }

void project(const MapHud* map, const Vec3& p, float out[3]) {
    const float world[3] = {p.x, p.y, p.z};
    map_world_to_screen(world, map, out);
}

uint32_t layout_of(const MapHud* map) { return briefing(map) ? kBriefLayout : kMapLayout; }

// Does nothing without an object, so callers can set flags right after a setup without checking
// its result.
void flag(AetSlot& s, uint32_t bits) {
    if (s.obj) s.obj->flags |= bits;
}
void unflag(AetSlot& s, uint32_t bits) {
    if (s.obj) s.obj->flags &= ~bits;
}

// Plays the start to "loop_st", then loops "loop_st" to "loop_end".
void intro_loop(const MapHud* map, AetSlot& s, const char* comp) {
    aet_obj_setup_segment_loop(layout_of(map), 0, &s.obj, comp, nullptr, "loop_st", "loop_st", "loop_end", map->layer);
    flag(s, AET_OBJ_LOOP | kMapLayoutFlag | AET_OBJ_VISIBLE);
}
// The whole composition, looping.
void whole_loop(const MapHud* map, AetSlot& s, const char* comp) {
    aet_obj_setup_comp(layout_of(map), 0, &s.obj, comp, map->layer);
    flag(s, AET_OBJ_LOOP | kMapLayoutFlag | AET_OBJ_VISIBLE);
}
// From `start` (null: the start) to `end` (null: the end), once.
void segment_once(const MapHud* map, AetSlot& s, const char* comp, const char* start, const char* end) {
    aet_obj_setup_segment(layout_of(map), 0, &s.obj, comp, start, end, map->layer);
    flag(s, kMapLayoutFlag | AET_OBJ_VISIBLE);
    // The slot may have looped before. Clearing the bit lets the segment reach its end, which the
    // finished test in run_title waits for.
    unflag(s, AET_OBJ_LOOP);
}

// With whole set, positions are cut to whole pixels towards zero: 12.8 becomes 12 and -0.5 becomes
// 0.
void place(AetSlot& s, const float pos[3], bool whole) {
    if (!s.obj) return;
    s.obj->pos[0] = whole ? std::trunc(pos[0]) : pos[0];
    s.obj->pos[1] = whole ? std::trunc(pos[1]) : pos[1];
}

// The priority is copied on each call so that a change of the map's layer reaches running layouts.
// Time moves on only with slot flag 0x2, which reset_slots turns on.
void advance(const MapHud* map, AetSlot& s) {
    if (!s.obj) return;
    s.obj->priority = map->layer;
    if (s.flags & 0x2) aet_obj_update(s.obj);
}

// Leaves the slot's step and last relation alone; callers that want a new setup must reset them.
void stop(AetSlot& s) {
    aet_obj_stop(&s.obj);
    aet_obj_set_visible(&s.obj, false);
}

// The base layouts' change of relation: to own the own composition loops, to the other team
// the other composition plays to "stop", back to neutral the part after "loop_end" (own)
// or after "stop" (other), and neutral from the start a paused own composition.
// `plant_style` false (cores): own and other loop whole, the way back plays as set up.
// Returns false when nothing changed.
bool relation_change(const MapHud* map, AetSlot& s, int rel, const char* own_comp, const char* other_comp,
                     bool plant_style = true) {
    const int last = map_slot_last(s);
    // Makes the function cheap to call per frame: a layout is set up only when the relation
    // differs from the one stored, and its animation is not restarted otherwise.
    if (rel == last) return false;
    bool paused = false;
    if (rel == 0) {
        if (plant_style) intro_loop(map, s, own_comp);
        else whole_loop(map, s, own_comp);
    } else if (rel == 1) {
        if (plant_style) segment_once(map, s, other_comp, nullptr, "stop");
        else whole_loop(map, s, other_comp);
    } else if (last == 0) {
        if (plant_style) segment_once(map, s, own_comp, "loop_end", nullptr);
        else whole_loop(map, s, own_comp);
    } else if (last == 1) {
        segment_once(map, s, other_comp, plant_style ? "stop" : nullptr, nullptr);
    } else {
        // Reached when last is neither 0 nor 1, as with the -1 set at init. The layout stands
        // still on its start.
        aet_obj_setup_comp(layout_of(map), 0, &s.obj, own_comp, map->layer);
        aet_obj_pause(&s.obj);
        flag(s, AET_OBJ_VISIBLE);
        paused = true;
    }
    // A slot paused while neutral has to run again once it gets an owner.
    if (!paused) aet_obj_resume(&s.obj);
    flag(s, kMapLayoutFlag);
    map_slot_set_last(s, rel);
    return true;
}

// Cursor: appears while selected, plays "loop_end" to the end when deselected.
void run_cursor(const MapHud* map, AetSlot& s, bool selected, const char* comp) {
    // Step 0 is hidden, step 1 selected, and any other step plays the ending. The steps move one
    // at a time, one per call.
    switch (map_slot_step(s)) {
    case 0:
        if (selected) {
            intro_loop(map, s, comp);
            map_slot_set_step(s, 1);
        }
        break;
    case 1:
        if (!selected) {
            // Switches the running layout to its closing part without a new setup. The loop bit
            // must go, or the layout would not finish and step 2 would not end.
            aet_obj_set_segment(&s.obj, "loop_end", nullptr);
            unflag(s, AET_OBJ_LOOP);
            map_slot_set_step(s, 2);
        }
        break;
    default:
        // A cursor selected again during its ending first plays out, then starts anew from step 0
        // on a later call. A missing object also ends the step, so the slot cannot get stuck.
        if (aet_obj_is_finished(&s.obj) || !s.obj) {
            stop(s);
            map_slot_set_step(s, 0);
        }
        break;
    }
}

// Title: set up once while wanted; a finished one is stopped.
void run_title(const MapHud* map, AetSlot& s, const char* comp) {
    // Only an inactive slot is set up, so a different comp passed while a title plays waits its
    // turn, and a null comp does not cut the title short.
    if (comp && !aet_obj_is_active(&s.obj)) {
        segment_once(map, s, comp, nullptr, nullptr);
        map_slot_set_step(s, 1);
    } else if (aet_obj_is_active(&s.obj) && aet_obj_is_finished(&s.obj)) {
        stop(s);
    }
    // The step drops to 0 only when the title is neither wanted nor active any more.
    if (!comp && map_slot_step(s) == 1 && !aet_obj_is_active(&s.obj)) map_slot_set_step(s, 0);
}

// Draws a slot with its own fade on top of the map's: map alpha 0.8 and factor 0.5 give 0.4. The
// product is clamped to 0 to 1 before it reaches the layout.
void draw_slot_alpha(const MapHud* map, AetSlot& s, float factor) {
    if (!s.obj || !(s.flags & AET_SLOT_DRAW)) return;
    s.obj->priority = map->layer;
    s.obj->target = uint32_t(map->target);
    float a = map->alpha * factor;
    a = a < 0 ? 0 : a > 1 ? 1 : a;
    aet_obj_set_alpha(&s.obj, a);
    aet_obj_draw(s.obj);
}

// Prepares n slots. The first last_count of them start with last relation -1, which equals no real
// relation, so the first update counts as a change and sets their layouts up. The others start at
// 0.
void reset_slots(AetSlot* slots, int n, int last_count) {
    for (int k = 0; k < n; ++k) {
        // Existing objects are kept, so init can be repeated without creating more.
        if (!slots[k].obj) aet_obj_create_array(&slots[k], 1);
        slots[k].flags = 3;
        map_slot_set_step(slots[k], 0);
        map_slot_set_last(slots[k], k < last_count ? -1 : 0);
    }
}

// ---- Objective markers.

const int kKindOfType[10] = {0, 0, 1, 1, 3, 1, 2, 2, 4, 5};

// Returns -1 where there is nothing to draw. The carried table takes precedence over the kind, and
// its neutral column is empty.
int32_t objective_sprite(int kind, int rel, bool carried) {
    if (rel < 0 || rel > 2) return -1;
    if (carried) {
        static const int32_t kCarried[3] = {0x20F0B, 0x20F5D, -1};
        return kCarried[rel];
    }
    static const int32_t kByKind[6][3] = {
        {-1, -1, -1},
        {0x20F0A, 0x20F5C, 0x20F18},
        {-1, -1, 0x20F19},
        {0x20F0A, 0x20F5C, 0x20F18},
        {0x20F0A, 0x20F5C, 0x20F18},
        {0x20F0C, 0x20F5E, -1},
    };
    return kind >= 0 && kind <= 5 ? kByKind[kind][rel] : -1;
}

// Draw group of a kind. Kinds 4 and 5 share group 3, and -1 matches none of the groups 0 to 3.
int objective_group(int kind) {
    switch (kind) {
    case 1: return 0;
    case 2: return 1;
    case 3: return 2;
    case 4: case 5: return 3;
    default: return -1;
    }
}

// Runs the five layouts of a timed marker. It reads relation, remaining time, position and id from
// the entry, so map_objectives_update must fill these first.
void objective_slots(MapHud* map, MapObjectiveEntry& e) {
    const bool brief = briefing(map);
    const int rel = e.relation;
    // The time is cut to whole seconds, so 12.9 counts as 12, and goes together with the relation
    // into the one value the callback receives.
    const uintptr_t value = map_count_value(rel, int(e.remaining));
    AetSlot& base = e.slots[0];
    AetSlot& time = e.slots[1];
    AetSlot& arrow = e.slots[2];
    AetSlot& cursor = e.slots[3];
    AetSlot& title = e.slots[4];
    if (brief) {
        relation_change(map, base, rel, "map_btn_SBR", "map_kyoten_SBR_red");
        relation_change(map, time, rel, "map_btn_SBR_time", "map_kyoten_SBR_time_red");
        // Set on each call because the seconds change, and after relation_change because that may
        // have put a new composition into the slot.
        aet_node_set_callback("SBR_time_DM", &time.obj, map_cb_count_b, value);
        // The arrow runs only for own markers. Storing the relation keeps its intro from
        // restarting on later calls.
        if (rel != map_slot_last(arrow)) {
            if (rel == 0) intro_loop(map, arrow, "map_btn_SBR_yaji");
            else stop(arrow);
            map_slot_set_last(arrow, rel);
        }
        run_cursor(map, cursor, e.id == map->selections[2], "map_cursor_SBR");
        // Own markers get no title; only relations 1 and 2 have a composition for it.
        const bool titled = e.id == map->selections[3] && (rel == 1 || rel == 2);
        run_title(map, title, titled ? (rel == 1 ? "map_SBR_red_t" : "map_tyuritu_t") : nullptr);
    } else {
        // Outside the briefing map only the time layout is set up, once, with its own count
        // callback.
        if (map_slot_step(time) == 0) {
            aet_obj_setup_comp(kMapLayout, 0, &time.obj, "SBR_time", map->layer);
            flag(time, AET_OBJ_LOOP | kMapLayoutFlag | AET_OBJ_VISIBLE);
            map_slot_set_step(time, 1);
        }
        aet_node_set_callback("SBR_time_DM", &time.obj, map_cb_count_a, value);
    }
    // Placing and advancing come after all setups, so a layout started in this call already has
    // its position at its first update.
    for (AetSlot* s : {&base, &time, &arrow, &cursor, &title}) {
        place(*s, e.pos, true);
        advance(map, *s);
    }
}
}  // namespace

void map_objectives_init(MapHud* map) {
    for (MapObjectiveEntry& e : map->objectives) {
        // Base, time and arrow start with last relation -1 because they are driven by a change of
        // relation. Cursor and title do not use that value and start at 0.
        reset_slots(e.slots, 5, 3);
        e.sprite = -1;
        e.shown = 0;
        e.relation = -1;
        for (int k = 0; k < 3; ++k) e.pos[k] = e.heading[k] = 0;
        e.id = -1;
        // The update tests only for 1, so this start value counts as not timed.
        e.timed = 2;
        e.kind = e.prev_kind = 0;
        e.carried = 0;
        e.remaining = 0;
        e.fade = 0;
    }
}

void map_objectives_update(MapHud* map) {
    // Clearing the mark first hides the entries beyond the number of markers delivered below.
    for (MapObjectiveEntry& e : map->objectives) e.shown = 0;
    MapMarker markers[4];
    int n = mapw::markers(markers, 4);
    // The count is limited to the buffer: 6 becomes 4 and a negative one 0.
    n = n < 0 ? 0 : n > 4 ? 4 : n;
    const int mine = own_team();
    const float step = mapw::frame_step();
    for (int i = 0; i < n; ++i) {
        const MapMarker& m = markers[i];
        MapObjectiveEntry& e = map->objectives[i];
        e.shown = 1;
        e.id = m.id;
        // Must be saved before the kind is overwritten, as the fade below compares the two.
        e.prev_kind = e.kind;
        int type = m.type;
        // A type 4 marker without a holder takes its fallback if that is 5 or 8, otherwise 5. It
        // therefore ends as kind 1 or kind 4 instead of kind 3.
        if (type == 4 && m.holder < 0) type = (m.fallback == 5 || m.fallback == 8) ? m.fallback : 5;
        e.kind = type >= 0 && type <= 9 ? kKindOfType[type] : 0;  // an unknown type word shows nothing
        e.timed = m.timed;
        e.relation = relation_of(m.owner, mine);
        MapPlayer holder;
        const bool has_holder = m.holder >= 0 && mapw::player(m.holder, holder);
        e.carried = 0;
        // Only kind 3 can be carried. With relation 1 the holder must also be seen; if not, the
        // entry uses the marker's own position and does not give the holder away.
        if (e.kind == 3 && has_holder) e.carried = e.relation != 1 || holder.seen ? 1 : 0;
        if (e.carried) {
            // Reading holder is valid here because carried is set only after a successful player
            // read.
            project(map, holder.pos, e.pos);
            e.heading[0] = holder.rot.x, e.heading[1] = holder.rot.y, e.heading[2] = holder.rot.z;
        } else {
            project(map, m.pos, e.pos);
            e.heading[0] = e.heading[1] = e.heading[2] = 0;
        }
        if (e.timed == 1) {
            if (m.owner == -1) {
                e.remaining = 0;
            } else {
                // A stopped marker measures from the time it stopped, which freezes its countdown.
                const float now = m.stopped ? m.stop_time : mapw::battle_clock_ms();
                // The inputs are milliseconds and the result seconds. Start 10000, duration 60000
                // and now 25000 leave 45; once the time is over the value stays at 0.
                const float left = (m.start + m.duration - now) / 1000.0f;
                e.remaining = left > 0 ? left : 0;
            }
        }
        // A fade starts only when the marker changes between kind 0 and any other kind. At a frame
        // step of 1 it lasts ten updates.
        if ((e.kind == 0) != (e.prev_kind == 0)) e.fade = 10;
        else if (e.fade > 0) e.fade -= int32_t(step);
        // Larger steps can overshoot: 10, 7, 4, 1 and then -2, which becomes 0.
        if (e.fade < 0) e.fade = 0;
        // Markers of relation 1 need to be spotted and the map not jammed; kind 5 is exempt.
        if (e.relation == 1 && e.kind != 5 && (map->jamming || m.spotted <= 0)) e.shown = 0;
        // Rule 1 hides kind 3 for all relations, rule 2 only for relation 1.
        if (map->display_rule == 1 && e.kind == 3) e.shown = 0;
        if (map->display_rule == 2 && e.kind == 3 && e.relation == 1) e.shown = 0;
        // Hidden or untimed markers do not advance their layouts, which stay as they were until
        // the marker is shown and timed again.
        if (e.shown && e.timed == 1) objective_slots(map, e);
        e.sprite = objective_sprite(e.kind, e.relation, e.carried);
    }
}

// Groups 0 to 3 draw icons by kind, group 4 the briefing layouts with their fade, and group 5 the
// remaining time. A call handles one relation, so the caller sets the stacking.
void map_objectives_draw(MapHud* map, int group, int relation) {
    for (MapObjectiveEntry& e : map->objectives) {
        if (!e.shown || e.relation != relation) continue;
        if (group == 4) {
            if (!briefing(map)) continue;
            float f;
            // A marker appearing goes from 0 at fade 10 to 1 at fade 0, with 0.7 at fade 3. Kind 0
            // runs the other way, with 0.3 at fade 3.
            if (e.kind != 0) f = e.fade < 1 ? 1.0f : 1.0f - 0.1f * float(e.fade);
            else f = e.fade < 1 ? 0.0f : 0.1f * float(e.fade);
            if (f < 0.00001f) continue;
            // Slot 1, the time, is left out because group 5 draws it.
            for (int k : {0, 2, 3, 4}) draw_slot_alpha(map, e.slots[k], f);
        } else if (group == 5) {
            if (e.kind == 1 || e.kind == 3) map_draw_slot(map, e.slots[1]);
        } else if (group >= 0 && group <= 3 && objective_group(e.kind) == group) {
            // The heading is zero unless the marker is carried, so a marker at rest follows only
            // the map's rotation.
            const float rot = map->rotation - e.heading[1];
            float pos[3] = {e.pos[0], e.pos[1], 0};
            if (e.carried) {
                // Turned about a point 4 pixels before the sprite's centre on both axes.
                const float c = std::cos(rot), s = std::sin(rot);
                // Rotates the offset (4, 4) along with the icon: at angle 0 it is (4, 4), at a
                // quarter turn (-4, 4).
                pos[0] += 4 * c - 4 * s;
                pos[1] += 4 * s + 4 * c;
            }
            map_draw_icon(map, e.sprite, pos, rot);
        }
    }
}

// ---- Control points.

namespace {
// Finds the point next to the unbroken run a side holds from its end of the list, side 0 from the
// start and the other from the back. With stage teams 0, 0, 1, 1, side 0 gets index 2 and side 1
// gets index 1. No side or no points gives -1.
int front_index(int count, int side, const MapPoint* points) {
    if (side == -1 || count <= 0) return -1;
    if (side == 0) {
        int r = 0;
        if (points[0].stage_team == 0)
            while (r + 1 < count && points[r + 1].stage_team == 0) ++r;
        // When side 0 holds all points there is no next one, so the last index is returned rather
        // than one past the end.
        return r + 1 < count ? r + 1 : r;
    }
    int r = count - 1;
    if (points[r].stage_team == side)
        while (r - 1 >= 0 && points[r - 1].stage_team == side) --r;
    return r - 1 >= 0 ? r - 1 : r;
}

// Indexed by relation and used only on the briefing map; the minimap has one composition for all
// relations.
const char* const kInvYellow[3] = {"inv_yel_l", "inv_yel_s", "inv_yel_s"};
const char* const kInvRed[3] = {"inv_red_l", "inv_red_s", "inv_red_s"};

// Drives the nine layouts of one point. Type, relation, front, down, countdown and position must
// be final for this frame, because the slots compare them with what they were set up for.
void point_slots(MapHud* map, MapControlPointEntry& e, int i, const MapPoint& p, int battle_kind, int front_side,
                 const MapCoopPoint& coop) {
    const bool brief = briefing(map);
    const bool core = e.type == 0;
    const int rel = e.relation;
    AetSlot* s = e.slots;
    // 0 attack target (minimap).
    if (!brief) {
        // The step keeps the layout from being restarted while the point stays the front; losing
        // the front stops it.
        if (map_slot_step(s[0]) == 0 && !core && e.front) {
            whole_loop(map, s[0], "kb_act");
            map_slot_set_step(s[0], 1);
        } else if (map_slot_step(s[0]) == 1 && (core || !e.front)) {
            stop(s[0]);
            map_slot_set_step(s[0], 0);
        }
    }
    // 1 base (briefing map).
    if (brief) {
        // Cores pass false to have whole compositions looped instead of the marked segments.
        const bool changed = core ? relation_change(map, s[1], rel, "map_btn_honkyo", "map_honkyo_red", false)
                                  : relation_change(map, s[1], rel, "map_btn_kyoten", "map_kyoten_red");
        if (changed && !core) {
            const int letter = p.letter - 'A';
            // The letter callback is attached only after a new setup, since that replaced the
            // composition it belongs to. A letter before 'A' counts as 0.
            aet_node_set_callback("ID_DM", &s[1].obj, map_cb_point_id, uintptr_t(letter < 0 ? 0 : letter));
        }
    }
    // 2 core down.
    if (core) {
        // The compositions differ by relation, so a change drops the old one. The step 0 branch
        // below can then start the right one in the same call.
        if (map_slot_step(s[2]) != 0 && map_slot_last(s[2]) != rel) {
            stop(s[2]);
            map_slot_set_step(s[2], 0);
        }
        const bool flag3 = mapw::happening(3);
        if (map_slot_step(s[2]) == 0) {
            // In battle kind 2 the core of the front side is excepted, and a neutral core gets no
            // layout in any kind.
            if (flag3 && !(battle_kind == 2 && p.owner == front_side) && rel != 2) {
                const char* comp = brief ? (rel == 0 ? "map_coredown_g" : "map_coredown_t")
                                         : (rel == 0 ? "coredown_g" : "coredown_t");
                whole_loop(map, s[2], comp);
                map_slot_set_step(s[2], 1);
                map_slot_set_last(s[2], rel);
            }
        } else if (!flag3) {
            stop(s[2]);
            map_slot_set_step(s[2], 0);
        }
    }
    // 3 occupation rise.
    if (!core) {
        // Only the briefing map has a composition per relation here, so the minimap layout can
        // keep running through a change.
        if (brief && map_slot_step(s[3]) != 0 && map_slot_last(s[3]) != rel) {
            stop(s[3]);
            map_slot_set_step(s[3], 0);
        }
        const bool flag2 = mapw::happening(2);
        if (map_slot_step(s[3]) == 0) {
            // In battle kind 2 only the front point shows the rise, in other kinds any point that
            // is not a core.
            if (flag2 && (battle_kind != 2 || e.front)) {
                whole_loop(map, s[3], brief ? (rel == 0 ? "map_occ_up_g" : "map_occ_up_t") : "occ_up");
                map_slot_set_step(s[3], 1);
                map_slot_set_last(s[3], rel);
            }
        } else if (!flag2 || (battle_kind == 2 && !e.front)) {
            stop(s[3]);
            map_slot_set_step(s[3], 0);
        }
    }
    if (brief) {
        // 4 core destroyed.
        if (rel != map_slot_last(s[4])) {
            if (rel == 1 && core && p.core_taken) whole_loop(map, s[4], "map_honkyo_red_hakai");
            else stop(s[4]);
            map_slot_set_last(s[4], rel);
        }
        // 5 arrow.
        if (rel != map_slot_last(s[5])) {
            if (rel == 0) {
                if (core) whole_loop(map, s[5], "map_btn_honkyo_yaji");
                else intro_loop(map, s[5], "map_btn_kyoten_yaji");
            } else {
                stop(s[5]);
            }
            map_slot_set_last(s[5], rel);
        }
        // 6 cursor, 7 title.
        run_cursor(map, s[6], i == map->selections[0], core ? "map_cursor_honkyo" : "map_cursor");
        const char* title = nullptr;
        if (i == map->selections[1]) {
            if (rel == 1) title = core ? "map_honkyo_red_t" : "map_kyoten_red_t";
            else if (rel == 2) title = e.down ? "map_pdown_t" : "map_tyuritu_t";
        }
        run_title(map, s[7], title);
    }
    // 8 invulnerability: r3 keeps the relation, r2 the briefing flag it was set up for.
    AetSlot& inv = s[8];
    // A layout set up for another relation or map style no longer fits, so it is dropped. The
    // switch below may start the new one at once.
    if (int(inv.r3) != rel || int(inv.r2) != (brief ? 1 : 0)) {
        stop(inv);
        map_slot_set_step(inv, 0);
        inv.r3 = float(rel);
        inv.r2 = brief ? 1.0f : 0.0f;
    }
    // Keeps the table index valid for any relation value.
    const int r = rel >= 0 && rel <= 2 ? rel : 2;
    switch (map_slot_step(inv)) {
    case 0:
        // The layout begins yellow and turns red at 20 seconds or less. If the countdown starts at
        // 15, one call sets up yellow and the next replaces it with red.
        if (coop.key_active && e.countdown > 0) {
            whole_loop(map, inv, brief ? kInvYellow[r] : "inv_yel");
            map_slot_set_step(inv, 1);
        }
        break;
    case 1:
        if (!coop.key_active || e.countdown <= 0) {
            stop(inv);
            map_slot_set_step(inv, 0);
        } else if (e.countdown <= 20.0f) {
            whole_loop(map, inv, brief ? kInvRed[r] : "inv_red");
            map_slot_set_step(inv, 2);
        }
        break;
    // Red lasts until the countdown ends or the key is no longer active; there is no direct way
    // back to yellow.
    default:
        if (!coop.key_active || e.countdown <= 0) {
            stop(inv);
            map_slot_set_step(inv, 0);
        }
        break;
    }
    // Runs last so that layouts started above are placed before they advance. Only the briefing
    // map uses whole pixels.
    for (int k = 0; k < 9; ++k) {
        place(s[k], e.pos, brief);
        advance(map, s[k]);
    }
}
}  // namespace

void map_points_init(MapHud* map) {
    for (MapControlPointEntry& e : map->control_points) {
        reset_slots(e.slots, 9, 0);
        // Slots 1 to 5 compare the last relation before acting, and -1 makes the first comparison
        // differ.
        for (int k = 1; k <= 5; ++k) map_slot_set_last(e.slots[k], -1);
        // Neither -1 as relation nor 2 as briefing flag can match a real value, so the first
        // update brings the invulnerability slot into a known state.
        e.slots[8].r3 = -1;
        e.slots[8].r2 = 2;
        e.type = 0;
        e.icon = e.letter = e.ring = -1;
        e.shown = 0;
        e.relation = 2;
        for (float& v : e.pos) v = 0;
        e.front = e.own_attack = e.front_attack = e.down = 0;
        e.countdown = 0;
    }
}

void map_points_update(MapHud* map) {
    const int mine = own_team();
    int count = mapw::point_count();
    count = count < 0 ? 0 : count > kPoints ? kPoints : count;  // the layer holds twenty
    const int front_side = count >= 1 ? mapw::point_front_side() : -1;
    const int owner_team = mapw::point_owner_team();
    const MapRule rule = mapw::rule();
    MapPoint points[kPoints];
    // A point that cannot be read becomes an empty one instead of being skipped, so that indexes
    // still match the world's points.
    for (int i = 0; i < count; ++i)
        if (!mapw::point_at(i, points[i])) points[i] = MapPoint{};
    // Outside the front line battle this is -1, which equals no point index.
    const int g = rule.battle_kind == kBattleKindFrontLine ? front_index(count, front_side, points) : -1;
    // A phase of -1 switches off the whole coop block below.
    const int phase = rule.coop ? mapw::coop_phase() : -1;
    const float clock = mapw::battle_clock_ms();
    // Rows are the type, 0 for a core, and columns the relation. A neutral core has no icon.
    static const int32_t kIcon[2][3] = {{0x20E6D, 0x20E81, -1}, {0x20E6E, 0x20E82, 0x20E8C}};
    static const int32_t kLetter[10] = {0x20E68, 0x20E6A, 0x20E70, 0x20E72, 0x20E73,
                                        0x20E74, 0x20E75, 0x20E76, 0x20E77, 0x20E78};
    static const int32_t kRing[3] = {0x20E7C, 0x20E7E, -1};
    for (int i = 0; i < kPoints; ++i) {
        MapControlPointEntry& e = map->control_points[i];
        // Entries beyond the count are hidden and their layouts not advanced.
        if (i >= count) {
            e.shown = 0;
            continue;
        }
        const MapPoint& p = points[i];
        e.shown = 1;
        project(map, p.pos, e.pos);
        e.relation = relation_of(p.owner, mine);
        // The code below only sets these marks, so leftovers from the previous frame would
        // otherwise stay.
        e.front = e.own_attack = e.front_attack = e.down = 0;
        e.countdown = 0;
        e.type = p.core ? 0 : 1;
        if (rule.battle_kind == kBattleKindFrontLine) {
            // The chain gives a point at most one mark: the front itself first, then an attack by
            // the front side, then one by the owner team.
            if (g == i) e.front = 1;
            else if (e.type == 1 && mapw::point_may_attack(front_side, i)) e.front_attack = 1;
            else if (e.type == 1 && mapw::point_may_attack(owner_team, i)) e.own_attack = 1;
        }
        MapCoopPoint coop;
        if (rule.coop && phase >= 0) {
            mapw::coop_point(i, coop);
            if (phase == 1) {
                // In phase 1 the points the own team holds are marked; in the other phases the
                // point's pending state and core state decide.
                if (e.type == 1 && e.relation == 0) e.own_attack = 1;
            } else if (e.type == 1) {
                if (coop.pending) {
                    // A point due at 95000 with the clock at 80000 gets 15 seconds. Once the due
                    // time has passed, the countdown stays at 0.
                    if (coop.due_ms > clock) e.countdown = (coop.due_ms - clock) / 1000.0f;
                } else if (p.core_state == 3) {
                    // A point that is down is shown as neutral whoever owns it. This has to happen
                    // before point_slots and the sprite choice, which both use the relation.
                    e.down = 1;
                    e.relation = 2;
                } else {
                    e.own_attack = 1;
                }
            }
        }
        // A hidden point returns before point_slots, so its layouts are neither set up nor
        // advanced while it is hidden.
        if (p.hidden) {
            e.shown = 0;
            continue;
        }
        point_slots(map, e, i, p, rule.battle_kind, front_side, coop);
        const int rel = e.relation >= 0 && e.relation <= 2 ? e.relation : 2;
        e.icon = kIcon[e.type][rel];
        int letter = p.letter - 'A';
        letter = letter < 0 ? 0 : letter > 19 ? 19 : letter;
        // Sprites exist for the first ten letters only: 'C' is index 2 and has one, 'K' is index
        // 10 and gets -1. Cores get no letter.
        e.letter = e.type == 1 && letter < 10 ? kLetter[letter] : -1;
        e.ring = kRing[rel];
    }
}

// Group 2 draws the ring, 3 the briefing layouts, 4 the invulnerability, and 0 and 1 both the
// minimap icons. One relation is drawn per call.
void map_points_draw(MapHud* map, int group, int relation) {
    const bool brief = briefing(map);
    for (MapControlPointEntry& e : map->control_points) {
        if (!e.shown || e.relation != relation) continue;
        switch (group) {
        // The ring follows the zoom, at one and a half times its value.
        case 2: map_draw_icon(map, e.ring, e.pos, 0.0f, 0xFFFFFFFFu, 1.0f, map->zoom * 1.5f); break;
        case 3:
            if (!brief) break;
            // Slot 0 belongs to the minimap and slot 8 to group 4, so neither is drawn here.
            for (int k = 1; k <= 7; ++k) map_draw_slot(map, e.slots[k]);
            if (e.down) map_draw_icon(map, 0x21098, e.pos, 0.0f);
            break;
        case 4: map_draw_slot(map, e.slots[8]); break;
        case 0:
        case 1:
            if (brief) break;
            map_draw_icon(map, e.icon, e.pos, 0.0f);
            map_draw_icon(map, e.letter, e.pos, 0.0f);
            if (e.front_attack) map_draw_icon(map, 0x20E71, e.pos, 0.0f);
            if (e.own_attack) map_draw_icon(map, 0x20E79, e.pos, 0.0f);
            if (e.down) map_draw_icon(map, 0x20E80, e.pos, 0.0f);
            // Only the slots that point_slots runs without the briefing flag, apart from slot 8.
            for (int k : {0, 2, 3}) map_draw_slot(map, e.slots[k]);
            break;
        default: break;
        }
    }
}
