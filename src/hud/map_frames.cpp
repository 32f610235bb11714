// The nine frame layouts around the map (noise, frame, bands, plant and alarm frames,
// overhead alarm), the plant-state banner and the cues they play.
#include "core/gamerule.h"
#include "hud/map_hud.h"
#include "hud/map_world.h"

namespace {
// These values index map->frames and the rows of kFrameTable, so enum, table and the switch in
// map_frames_update have to change together.
enum { F_NOISE, F_FRAME, F_BAND, F_RANK, F_PLANT, F_PLANT_TITLE, F_ALARM, F_ALARM_TITLE, F_OVERHEAD };

// Rows without a name create a bare slot that map_frames_update fills when its condition comes up.
// "alarm_overhead" has to be built here, because its case later sets just a segment on the
// existing layout.
const AetSetupRow kFrameTable[] = {
    {kMapLayout, nullptr, {}, AET_ROW_CREATE_ONLY},
    {kMapLayout, "waku_normal", {}, AET_ROW_LOOP},
    {kMapLayout, nullptr, {}, AET_ROW_CREATE_ONLY},
    {kMapLayout, nullptr, {}, AET_ROW_CREATE_ONLY},
    {kMapLayout, nullptr, {}, AET_ROW_CREATE_ONLY},
    {kMapLayout, nullptr, {}, AET_ROW_CREATE_ONLY},
    {kMapLayout, nullptr, {}, AET_ROW_CREATE_ONLY},
    {kMapLayout, nullptr, {}, AET_ROW_CREATE_ONLY},
    {kMapLayout, "alarm_overhead", {"loop_st", "loop_end", nullptr, nullptr, nullptr, nullptr}, AET_ROW_LOOP},
    {0xFFFFFFFFu, nullptr, {}, 0},
};

void set_loop(AetSlot& s, bool on) {
    if (!s.obj) return;
    if (on) s.obj->flags |= AET_OBJ_LOOP;
    else s.obj->flags &= ~uint32_t(AET_OBJ_LOOP);
}

// Plays the composition from its start to "loop_st", then loops "loop_st".."loop_end".
void intro_and_loop(const MapHud* map, AetSlot& s, const char* comp) {
    aet_obj_setup_segment_loop(kMapLayout, 0, &s.obj, comp, nullptr, "loop_st", "loop_st", "loop_end", map->layer);
    set_loop(s, true);
}

// Plays from "loop_end" to the end once. The loop flag has to go, since the callers then wait for
// aet_obj_is_finished before they stop the layout.
void outro(AetSlot& s) {
    aet_obj_set_segment(&s.obj, "loop_end", nullptr);
    set_loop(s, false);
}

void stop(AetSlot& s) { aet_obj_stop(&s.obj); }

// Slots 4..7: a layout that follows a value (plant state, alarm); -1 means none.
void follow_value(const MapHud* map, AetSlot& s, int value, const char* const comps[3]) {
    switch (map_slot_step(s)) {
    case 0:
        if (value != -1) {
            intro_and_loop(map, s, comps[value < 0 || value > 2 ? 0 : value]);
            // The raw value is remembered, not the clamped index: 5 shows comps[0] but is still
            // compared as 5, so the layout is not restarted on every call.
            map_slot_set_last(s, value);
            map_slot_set_step(s, 1);
        }
        break;
    case 1:
        if (value != map_slot_last(s)) {
            outro(s);
            map_slot_set_step(s, 2);
        }
        break;
    default:
        if (aet_obj_is_finished(&s.obj)) {
            stop(s);
            map_slot_set_step(s, 0);
        }
        break;
    }
}

// Placement touches only a live layout: a stopped one stays inactive (flag word 0).
void place_on_map(const MapHud* map, AetSlot& s) {
    if (!s.obj || !s.obj->flags) return;
    s.obj->flags |= kMapLayoutFlag;
    s.obj->pos[0] = map->centre_x;
    s.obj->pos[1] = map->centre_y;
    // The layout has scale 1 at a view size of 178, so 356 doubles it and the frame grows with the
    // map during a transition.
    s.obj->scale[0] = s.obj->scale[1] = map->view_size / 178.0f;
}

void place_title(const MapHud* map, AetSlot& s) {
    if (!s.obj || !s.obj->flags) return;
    s.obj->flags |= kMapLayoutFlag;
    s.obj->pos[0] = 930.0f;
    s.obj->pos[1] = 422.0f;
    aet_obj_set_visible(&s.obj, !(map->flags & MAP_RANK_BAND));
}
}  // namespace

void map_frames_init(MapHud* map) { aet_obj_setup_table(kFrameTable, map->frames, 9, map->layer); }

// Returns 2 when the own team matches the control-point task's team, 1 when it holds more plants
// than the other side, 0 when it holds fewer and -1 when there is nothing to show. The value
// indexes kPlant and kPlantTitle, so the numbers and those tables belong together.
int map_plant_state(MapHud*) {
    const MapRule rule = mapw::rule();
    MapPlayer own;
    const int own_id = mapw::own_player();
    const int own_team = own_id >= 0 && mapw::player(own_id, own) ? own.team : -1;
    // A missing control-point task (-1) never matches, even for a cabinet without a team.
    const int cp_team = mapw::cp_state_team();
    if (cp_team >= 0 && own_team == cp_team && !is_aether_battle_kind(rule.battle_kind) && !mapw::tutorial_9()) return 2;
    // Plants count only if the low 16 bits of cp_word are non-zero. Holding 2 against 1 gives 1, 1
    // against 2 gives 0, and a tie gives -1, which shows no banner.
    if ((rule.cp_word & 0xFFFF) > 0) {
        const int mine = mapw::plants_held(own_team), theirs = mapw::plants_held(own_team == 0 ? 1 : 0);
        return mine > theirs ? 1 : mine < theirs ? 0 : -1;
    }
    return -1;
}

// Must run before the other layers' updates, because it sets the jamming flag they read. The four
// locals feed the frame and title slots: a and t for the plant state, s and st for the alarm.
// Titles drop out at any zoom level but 0, and the open large map suppresses all four.
void map_frames_update(MapHud* map) {
    int a = map_plant_state(map);
    int t = map->zoom_level != 0 ? -1 : a;
    int s = map->alarm ? 1 : 0;
    int st = map->zoom_level != 0 ? 0 : s;
    if (map->flags & MAP_LARGE_OPEN) {
        a = t = -1;
        s = st = 0;
    }
    map->jamming = mapw::jamming() ? 1 : 0;

    // Each change of state plays its cue once.
    const int last = map->last_plant_state;
    // The comparison uses the value after the large-map override, so opening that map counts as a
    // change to -1. Leaving state 2 for -1 has a cue of its own; leaving 0 or 1 for -1 shares the
    // last one.
    if (a != last) {
        if (a == 0) map_play_sound(0x106E2);
        else if (a == 1) map_play_sound(0x106E3);
        else if (a == 2) map_play_sound(0x101D4);
        else if (last == 2) map_play_sound(0x101D5);
        else map_play_sound(0x106F5);
    }
    // A held alarm stays silent: the sequence 0, 1, 1, 0, 1 plays the cue on the second and fifth
    // frames.
    if (map->alarm != map->prev_alarm && map->alarm) map_play_sound(0x10590);
    map->last_plant_state = a;
    map->prev_alarm = map->alarm;

    static const char* const kPlant[3] = {"waku_plant_bac", "waku_plant_domi", "waku_plant"};
    static const char* const kPlantTitle[3] = {"waku_plant_bac_title", "waku_plant_domi_title", "waku_plant_title"};
    // The alarm slots pass just 0 or -1 to follow_value, so the first entry is the one used; three
    // are there to fit its parameter.
    static const char* const kSignal[3] = {"waku_signal", "waku_signal", "waku_signal"};
    static const char* const kSignalTitle[3] = {"waku_signal_title", "waku_signal_title", "waku_signal_title"};

    for (int i = 0; i < 9; ++i) {
        AetSlot& sl = map->frames[i];
        if (sl.obj) sl.obj->priority = map->layer;
        switch (i) {
        case F_NOISE:
            switch (map_slot_step(sl)) {
            case 0:
                if (map->jamming) {
                    map_play_sound(0x1059B);
                    intro_and_loop(map, sl, "noise");
                    map_slot_set_step(sl, 1);
                }
                break;
            case 1:
                if (!map->jamming) {
                    // Unlike outro(), this starts at "loop_st", so the loop section is played once
                    // more before the tail.
                    aet_obj_set_segment(&sl.obj, "loop_st", nullptr);
                    set_loop(sl, false);
                    map_slot_set_step(sl, 2);
                }
                break;
            default:
                if (aet_obj_is_finished(&sl.obj)) {
                    stop(sl);
                    map_slot_set_step(sl, 0);
                }
                break;
            }
            break;
        case F_FRAME: {
            const int kind = (map->flags & MAP_LARGE_OPEN) ? 1 : 0;
            // A change of kind resets the step, and the test below then rebuilds the frame in the
            // same call, so no frame passes without a border.
            if (kind != map_slot_last(sl)) {
                stop(sl);
                map_slot_set_step(sl, 0);
                map_slot_set_last(sl, kind);
            }
            if (map_slot_step(sl) == 0) {
                if (kind) aet_obj_setup_segment(kMapLayout, 0, &sl.obj, "waku_special", nullptr, "stop", map->layer);
                else aet_obj_setup_comp(kMapLayout, 0, &sl.obj, "waku_normal", map->layer);
                set_loop(sl, false);
                map_slot_set_step(sl, 1);
            }
            break;
        }
        case F_BAND:
            switch (map_slot_step(sl)) {
            case 0:
                // The band opens at zoom level 1 and closes at level 0. Its composition is chosen
                // on opening, so a later change of strike_search does not alter a band already
                // shown.
                if (map->zoom_level == 1 && !(map->flags & MAP_RANK_BAND)) {
                    const bool special = (map->flags & MAP_LARGE_OPEN) != 0;
                    const char* comp = special ? (map->strike_search ? "obi_special_search" : "obi_special")
                                               : "obi_normal";
                    intro_and_loop(map, sl, comp);
                    if (!special) aet_node_set_callback("normal_obi_DM.pic", &sl.obj, map_cb_stage_name, 0);
                    aet_obj_set_frame(&sl.obj, mapw::frame_step());
                    map_slot_set_step(sl, 1);
                }
                break;
            case 1:
                if (map->zoom_level == 0) {
                    outro(sl);
                    map_slot_set_step(sl, 2);
                }
                break;
            default:
                if (aet_obj_is_finished(&sl.obj)) {
                    stop(sl);
                    map_slot_set_step(sl, 0);
                }
                break;
            }
            break;
        case F_RANK:
            if (map_slot_step(sl) == 0) {
                if (map->flags & MAP_RANK_BAND) {
                    aet_obj_setup_comp(kMapLayout, 0, &sl.obj, "obi_rank", map->layer);
                    aet_node_set_callback("map_obi_DM", &sl.obj, map_cb_stage_name, 0);
                    set_loop(sl, true);
                    map_slot_set_step(sl, 1);
                }
            } else if (!(map->flags & MAP_RANK_BAND)) {
                stop(sl);
                map_slot_set_step(sl, 0);
            }
            break;
        case F_PLANT: follow_value(map, sl, a, kPlant); break;
        case F_PLANT_TITLE: follow_value(map, sl, t, kPlantTitle); break;
        case F_ALARM: follow_value(map, sl, s ? 0 : -1, kSignal); break;
        case F_ALARM_TITLE: follow_value(map, sl, st ? 0 : -1, kSignalTitle); break;
        case F_OVERHEAD: {
            // The layout is never stopped here, just hidden, and its loop restarts from "loop_st"
            // each time the condition becomes true again. It waits until the zoom transition is
            // over.
            const bool c = mapw::overhead_warning() && (map->flags & MAP_LARGE_OPEN) && map->transition_timer <= 0 &&
                           map->zoom_level != 0;
            if (map_slot_step(sl) == 0) {
                if (c) {
                    aet_obj_set_segment_loop(&sl.obj, "loop_st", "loop_end", "loop_st", "loop_end");
                    map_slot_set_step(sl, 1);
                }
            } else if (!c) {
                map_slot_set_step(sl, 0);
            }
            aet_obj_set_visible(&sl.obj, c);
            break;
        }
        }
        // Placement follows the switch because the step may have just built or stopped the layout,
        // and comes before the update so the new position counts this frame.
        if (i == F_NOISE || i == F_FRAME || i == F_PLANT || i == F_ALARM) place_on_map(map, sl);
        else if (i == F_PLANT_TITLE || i == F_ALARM_TITLE) place_title(map, sl);
        if (sl.obj) aet_obj_update(sl.obj);
    }
}

void map_frames_draw(MapHud* map) {
    for (AetSlot& s : map->frames) {
        if (!s.obj || !(s.flags & AET_SLOT_DRAW)) continue;
        s.obj->priority = map->layer;
        s.obj->target = 0;
        // Uses alpha_setting because map_update forces map->alpha to 1 in mode 1, the mode in
        // which map_draw calls this function.
        aet_obj_set_alpha(&s.obj, map->alpha_setting);
        aet_obj_draw(s.obj);
    }
}
