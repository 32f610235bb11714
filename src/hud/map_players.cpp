// Player icons on the map: which robots show, where, turned how, with which sprite and
// colour, the low-life blink, the transfer / own-robot / chat layouts, and the view marker.
#include <algorithm>

#include "core/gamerule.h"
#include "hud/map_hud.h"
#include "hud/map_world.h"

namespace {
// Colour table by squad colour 0..3 and icon kind 0..7 (kinds 2 and 3 have none).
const int32_t kColour[4][8] = {
    {0x20E3E, 0x20E4D, -1, -1, 0x20E3F, 0x20E4D, 0x20F37, 0x20E4D},
    {0x20E41, 0x20E4F, -1, -1, 0x20E42, 0x20E4F, 0x20F37, 0x20E4F},
    {0x20E47, 0x20E54, -1, -1, 0x20E48, 0x20E54, 0x20F37, 0x20E54},
    {0x20E49, 0x20E55, -1, -1, 0x20E4A, 0x20E55, 0x20F37, 0x20E55},
};
// Indexed by icon kind for a player who is down. Kind 2 has no sprite, while kind 3 has one here
// although kColour gives it none, because the looping layout that stands for kind 3 ends when the
// player goes down.
const int32_t kDown[8] = {0x20F06, 0x20F57, -1, 0x20F24, 0x20F06, 0x20F57, 0x20F57, 0x20F57};
const int32_t kTopPlates[3] = {0x20EBF, 0x20EC0, 0x20EC1};
// Plates by ranking place, with column 9 also serving later places. The last value lies out of
// numeric sequence in both rows, so the ids can't be computed from the place. The first three
// columns are the same in kOwnRow and kOtherRow.
const int32_t kOwnRow[10] = {0x20EC3, 0x20EC4, 0x20EC5, 0x20EC7, 0x20EC8, 0x20EC9, 0x20ECA, 0x20ECB, 0x20ECC, 0x20EC6};
const int32_t kOtherRow[10] = {0x20EC3, 0x20EC4, 0x20EC5, 0x20ECE, 0x20ECF, 0x20ED0, 0x20ED1, 0x20ED2, 0x20ED3, 0x20ECD};
const int kMachineClass[11] = {0, 1, 2, 2, 2, 2, 1, 1, 2, 2, 1};
constexpr uint32_t kUnseenTint = 0xFF666666u;

// Bits 12 to 19 of the key select the entry: 0x3000 gives kind 3 and so class 2. The mask keeps
// the index from going negative, and a kind above 10 answers -1 instead of reading past the table.
int machine_class_of_key(int32_t key) {
    const int kind = (key >> 12) & 0xFF;
    return kind <= 10 ? kMachineClass[kind] : -1;
}

void place(AetSlot& s, const float pos[3]) { aet_obj_set_pos(&s.obj, pos[0], pos[1], 0.0f); }

// Step 0 sets the looping layout up while `cond` holds, step 1 places it; when `cond`
// ends the layout stops at once (`stop_at_once`, the transfer) or on the next update.
void run_loop_slot(MapHud* map, AetSlot& s, bool cond, const char* comp, const float pos[3], float rot,
                   bool stop_at_once = false) {
    if (map_slot_step(s) == 0 && cond) {
        aet_obj_setup_comp(kMapLayout, 0, &s.obj, comp, map->layer);
        if (s.obj) s.obj->flags |= AET_OBJ_LOOP | kMapLayoutFlag;
        map_slot_set_step(s, 1);  // placed in this update, not left at the screen's corner for a frame
    }
    // The step is read again here, so a layout set up just above goes straight into case 1 and
    // gets its position and rotation in the same call.
    switch (map_slot_step(s)) {
    case 0: break;
    case 1:
        if (cond) {
            place(s, pos);
            if (s.obj) s.obj->rot[2] = rot;
        } else if (stop_at_once) {
            aet_obj_stop(&s.obj);
            map_slot_set_step(s, 0);
        } else {
            map_slot_set_step(s, 2);
        }
        break;
    // Step 2 doesn't look at `cond`: if it holds again by now, the layout still stops here and is
    // set up afresh on the next call.
    default:
        aet_obj_stop(&s.obj);
        map_slot_set_step(s, 0);
        break;
    }
}

void advance(AetSlot& s) {
    if (s.obj && (s.flags & 0x2)) aet_obj_update(s.obj);
}

// Opacity and scale of a blinking icon by its timer 0..35.
void blink_factors(int n, float& a, float& s) {
    // Timer values 0 to 11 leave the icon plain. After that it pulses twice: t reaches 1 at 18 and
    // at 30, where scale is 1.2 and opacity 0.5. Between the pulses, at 24, scale is back to 1 but
    // opacity only to 0.75. At 35, t is 1/6 and opacity about 0.92, close to the plain state it
    // wraps to.
    a = 1, s = 1;
    float t = 0;
    if (n < 12) return;
    if (n < 18) t = (n - 12) / 6.0f, a = 1 - t / 2;
    else if (n < 24) t = (24 - n) / 6.0f, a = 0.75f - t / 4;
    else if (n < 30) t = (n - 24) / 6.0f, a = 0.75f - t / 4;
    else t = (36 - n) / 6.0f, a = 1 - t / 2;
    s = 1 + 0.2f * t;
    a = std::min(a, 1.0f);
}
}  // namespace

void map_players_init(MapHud* map) {
    for (MapPlayerEntry& e : map->players) {
        aet_obj_create_array(&e.transfer, 1);
        aet_obj_create_array(&e.own_marker, 1);
        aet_obj_create_array(&e.chat, 1);
        for (AetSlot* s : {&e.transfer, &e.own_marker, &e.chat}) {
            s->r0 = s->r1 = s->r2 = s->r3 = 0;
            s->flags = 3;
        }
        e.state = 0;
        e.sprite = e.plate = -1;
        e.shown = 1;
        // No icon kind is -1, so a draw call for a real kind passes the entry over until an update
        // has filled it in.
        e.icon_kind = -1;
        std::fill(e.pos, e.pos + 3, 0.0f);
        std::fill(e.heading, e.heading + 3, 0.0f);
        e.colour = 0xFFFFFFFFu;
        e.draw_icon = 1;
        e.rank_place = -1;
        e.blink = 0;
        e.blink_timer = 0;
    }
}

// Works out everything map_players_draw needs, entry by entry: the player behind the entry,
// position and heading, visibility, blink, layouts, then sprite and plate. The order matters,
// since the layouts use the heading as corrected for the machine and the plate uses the rank found
// earlier.
void map_players_update(MapHud* map) {
    const MapRule rule = mapw::rule();
    const bool solo = rule.battle_kind == kBattleKindSolo;
    const int own = mapw::own_player();
    MapPlayer me;
    const bool have_me = own >= 0 && mapw::player(own, me);
    const int own_team = have_me ? me.team : -1;
    const float step = mapw::frame_step();
    const bool large_style = map_large(map) || map->mode == 2;
    // The own record's option: nothing in the loop changes a player record.
    const bool low_life_option = mapw::own_low_life_option();

    for (int i = 0; i < 24; ++i) {
        MapPlayerEntry& e = map->players[i];
        const bool was_shown = e.shown != 0;
        int p = i;
        if (solo) {
            // Solo entries follow the ranking backwards, so the leader sits in entry 23 and is
            // drawn last. With five ranked players, entries 19 to 23 are filled and 0 to 18 are
            // dropped.
            const int j = 23 - i;
            p = j < mapw::ranking_count() ? mapw::ranking_player(j) : -1;
        }
        MapPlayer pl;
        // On the field: active (state 5) or down (6, 7), as the player records keep them.
        const bool ok = p != -1 && mapw::player(p, pl) && pl.present && pl.extra_ok && pl.state >= 5 && pl.state <= 7;
        if (!ok) {
            e.shown = 0;
            continue;
        }
        e.shown = 1;
        e.draw_icon = 1;
        const float world[3] = {pl.pos.x, pl.pos.y, pl.pos.z};
        map_world_to_screen(world, map, e.pos);
        e.heading[0] = pl.rot.x, e.heading[1] = pl.rot.y, e.heading[2] = pl.rot.z;
        e.icon_kind = map_player_icon_kind_of(p, own, own_team, pl);
        // State 2 makes map_players_draw use the plain down sprite for kind 3 instead of the
        // looping own marker.
        e.state = pl.down ? 2 : 0;
        e.colour = 0xFFFFFFFFu;

        if (solo) {
            e.rank_place = -1;
            const int want = p == -2 ? own : p;
            // A player missing from the ranking keeps place -1, which the plate choice below
            // clamps into its columns.
            for (int r = 0; r < mapw::ranking_count(); ++r)
                if (mapw::ranking_player(r) == want) {
                    e.rank_place = mapw::ranking_place(r);
                    break;
                }
        }
        if (pl.machine >= 0) {
            const int cls = machine_class_of_key(pl.machine);
            // For class 0, other players' icons turn with the aim instead of the body. Classes 1
            // and 2 lose the icon until the player is down, but the entry stays shown, so its chat
            // layout can still be drawn.
            if (cls == 0 && p != own) e.heading[1] = pl.aim.y;
            else if ((cls == 1 || cls == 2) && !pl.down) e.draw_icon = 0;
        }
        // In solo everyone but the own player is an enemy. Otherwise both teams must be known;
        // without an own record nobody counts as an enemy, and the jamming and unseen rules below
        // then hide or tint nobody.
        const bool enemy = solo ? p != own : (have_me && pl.team != own_team && pl.team >= 0 && own_team >= 0);
        // Hiding only clears `shown`; the rest of the pass still runs, so the blink timer, layouts
        // and sprite stay current for when the entry reappears. Rules not listed leave everyone
        // visible.
        switch (map->display_rule) {
        case 0:
            if (enemy && (map->jamming || !pl.seen)) e.shown = 0;
            break;
        case 1:
            if (p != own) e.shown = 0;
            break;
        case 3:
            if (enemy && map->jamming) e.shown = 0;
            break;
        case 4:
            if (enemy && !pl.seen) e.colour = kUnseenTint;
            break;
        default: break;
        }

        e.blink = low_life_option && p != own && !pl.down && pl.life_ratio <= mapw::low_life_threshold();
        if (e.blink) {
            // The timer runs downwards and drops the fraction of the step. From 0 a step of 1
            // gives -1, which wraps to 35; a step of 2 gives 34.
            e.blink_timer -= int(step);
            if (e.blink_timer < 0) e.blink_timer += 36;
        } else {
            e.blink_timer = 0;
        }

        run_loop_slot(map, e.transfer, pl.state == 4 && was_shown, "transfer", e.pos, 0.0f, true);
        run_loop_slot(map, e.own_marker, e.icon_kind == 3 && !pl.down, "o_sol_ani", e.pos,
                      map->rotation - e.heading[1]);
        run_loop_slot(map, e.chat, pl.chat && !pl.down, "b_chat", e.pos, 0.0f);
        advance(e.transfer);
        advance(e.own_marker);
        advance(e.chat);

        // A kind outside 0 to 7 falls back to 0 for the table lookups only; e.icon_kind keeps its
        // value, and that is what drawing matches against.
        const int kind = e.icon_kind >= 0 && e.icon_kind < 8 ? e.icon_kind : 0;
        e.plate = -1;
        // Kind 3 takes no plate even in solo, since its own marker layout is drawn in place of the
        // icon.
        if (solo && kind != 3) {
            const int place_ = e.rank_place;
            if (large_style && !pl.down) {
                if (place_ >= 0 && place_ <= 2) {
                    e.sprite = 0x20EC2;
                    e.plate = kTopPlates[place_];
                } else {
                    // Places 0 to 2 were handled above, so the columns start at 3: place 12 uses
                    // column 9, and an unranked -1 uses column 3.
                    const int col = std::min(std::max(place_, 3), 9);
                    e.sprite = 0x20ED4;
                    e.plate = pl.team == own_team ? kOwnRow[col] : kOtherRow[col];
                }
            } else if (pl.down) {
                e.sprite = kDown[kind];
            } else {
                // Here the top three have no special plates, so the columns start at 0 and an
                // unranked player shares column 0 with the leader.
                const int col = std::min(std::max(place_, 0), 9);
                e.sprite = 0x20ED4;
                e.plate = pl.team != own_team ? kOtherRow[col] : kOwnRow[col];
            }
        } else if (pl.down) {
            e.sprite = kDown[kind];
        } else {
            // An unknown squad colour uses row 0 rather than reading outside the table.
            const int c = pl.colour >= 0 && pl.colour <= 3 ? pl.colour : 0;
            e.sprite = kColour[c][kind];
        }
    }
}

// One call covers a single icon kind on a single layer, so the caller's order of calls decides
// which kinds end up on top. Layer 1 holds only the chat layouts.
void map_players_draw(MapHud* map, int layer, int kind) {
    const bool solo = mapw::rule().battle_kind == kBattleKindSolo;
    for (MapPlayerEntry& e : map->players) {
        if (!e.shown || e.icon_kind != kind) continue;
        if (layer == 1) {
            map_draw_slot(map, e.chat);
            continue;
        }
        if (!e.draw_icon) continue;
        if (kind == 3 && e.state != 2) {
            map_draw_slot(map, e.own_marker);
        } else {
            float a = 1, s = 1;
            if (e.blink) blink_factors(e.blink_timer, a, s);
            // The plate goes first, so the sprite lies over it. It stays upright while the sprite
            // turns with the heading, and both share the blink factors.
            if (solo) map_draw_icon(map, e.plate, e.pos, 0.0f, e.colour, a, s);
            map_draw_icon(map, e.sprite, e.pos, map->rotation - e.heading[1], e.colour, a, s);
        }
        map_draw_slot(map, e.transfer);
    }
}

void map_view_marker_draw(MapHud* map) {
    Vec3 at{};
    if (mapw::view_follows_camera()) {
        at = mapw::camera_eye();
    } else {
        const int own = mapw::own_player();
        MapPlayer me;
        // Unless the view follows the camera, the marker appears only while the own player is
        // down, in state 6 or 7.
        if (own < 0 || !mapw::player(own, me) || !me.present || (me.state != 6 && me.state != 7)) return;
        at = mapw::camera_mode_8() ? mapw::camera_eye() : me.pos;
    }
    const float world[3] = {at.x, at.y, at.z};
    float pos[3];
    map_world_to_screen(world, map, pos);
    map_draw_icon(map, 0x20E7F, pos, map->rotation - mapw::camera_yaw());
}
