// The map console of the battle HUD: the minimap's placement, zoom, size and fade, its four
// buttons, the ping regions of the large map and the weapons' touch zoom.
#include "hud/console.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "base/log.h"
#include "base/log_levels.h"
#include "core/gameflow.h"
#include "hud/battle_hud.h"
#include "hud/cockpit_world.h"
#include "hud/chat_limits.h"
#include "hud/cmd_balloon.h"
#include "hud/cmdmenu.h"
#include "hud/feed.h"
#include "hud/hud_imports.h"
#include "hud/hud_services.h"
#include "hud/map_hud.h"
#include "hud/overlay_env.h"
#include "hud/popup.h"
#include "objective/aether.h"
#include "objective/ctpt_query.h"
#include "objective/stage_info.h"
#include "platform/script.h"
#include "player/player.h"
#include "sound/cue_ids.h"
#include "ui2d/touch.h"

namespace {

HudConsole g_con;

constexpr uint32_t kConsoleUp = 1u << 10;  // battle HUD flag: the console is set up
constexpr float kSmallDepth = 12.0f, kLargeDepth = 21.0f;
constexpr int kFadeFrames = 15;
const char* const kButtonRegions[4] = {"t_btn_b", "t_btn_c", "t_btn_size", "t_map_rank"};
// Our compositions of the console's slots in the map layout: the small map's frame, the
// zoom-out, zoom-in, size and ranking buttons, and the three zoom marks.
const char* const kSlotComps[kConsoleSlots] = {"map_frame_s", "btn_zoom_out", "btn_zoom_in", "btn_size",
                                               "btn_rank",    "zoom_mark_1",  "zoom_mark_2", "zoom_mark_3"};

bool tutorial() { return hud_imports().tutorial_running(); }
bool pilot_in_battle() { return has_local_player() && is_player_in_battle(get_local_player_index()); }
bool own_position(float out[3]) {
    Vec3 p{};
    if (!has_local_player() || !get_player_position(get_local_player_index(), p)) return false;
    out[0] = p.x, out[1] = p.y, out[2] = p.z;
    return true;
}
// The listed field objects: the stage information's recon facilities, then the battle's
// transfer gates (the Aether battles' Nd transfer devices), at most 20 together.
int facility_count() {
    const StageInfoTaskWork* w = stage_info_work();
    return w ? std::clamp(int(w->facility_count), 0, FACILITY_MAX) : 0;
}
int object_count() { return std::min(facility_count() + aether_gate_count(), kConsoleRegions); }
// Object i's key and place; `gate` tells a transfer gate (its menu) from a facility (a ping).
bool object_at(int i, uint32_t& key, int& marker, float out[3], bool& gate) {
    if (i < 0 || i >= object_count()) return false;
    marker = -1;
    const int facilities = facility_count();
    gate = i >= facilities;
    if (gate) {
        const AetherObj* g = aether_gate_at(i - facilities);
        Vec3 p{};
        if (!g || !g->get_position(p) || !std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
            return false;
        key = uint32_t(g->key);
        out[0] = p.x, out[1] = p.y, out[2] = p.z;
        return true;
    }
    const StageInfoTaskWork* w = stage_info_work();
    if (!w) return false;
    const ReconFacility& f = w->facilities[i];
    key = f.handle;
    out[0] = f.pos.x, out[1] = f.pos.y, out[2] = f.pos.z;
    return true;
}
// A ping on the large map: command 28 with the object's key (low 16 bits), through the chat
// gate like every message of the pilot.
void send_ping(uint32_t key) {
    if (has_local_player()) hud_chat_send(int(key & 0xFFFFu), -1, &battle_hud_work(), 28, get_local_player_index());
}

// The command menu a control point's region opens: a base (a core) as the own team's or the
// enemy's, an ordinary point as the own team's plant, nobody's or the enemy's.
int point_menu_kind(int point) {
    const int owner = ctpt_get_point_team(point);
    const int own = has_local_player() ? get_player_team(get_local_player_index()) : -1;
    if (ctpt_is_core(point)) return owner >= 0 && owner == own ? 9 : 10;
    return owner < 0 ? 12 : owner == own ? 11 : 13;
}

// A touch that begins on a point's region opens its command menu round the region's centre;
// the pilot slides to a command and lets go (the menu's own steps send it).
void open_point_menu(BattleHudWork* w, const TouchRegion* r, int point) {
    if (!w || !r || r->shapes.empty()) return;
    const TouchShape& s = r->shapes.front();
    const int kind = point_menu_kind(point);
    if (target_menu_request(w, point, s.params[0], kind, s.params[1]))
        log_print(LOG_SEV_NOTICE, "hud: command menu %d on point %d at %.0f,%.0f\n", kind, point,
                  double(s.params[0]), double(s.params[1]));
}
// A transfer gate's region opens the device's command menu (kind 28) the same way, the gate's
// key as the target: its rows name the device by its index.
void open_device_menu(BattleHudWork* w, const TouchRegion* r, uint32_t key) {
    if (!w || !r || r->shapes.empty()) return;
    const TouchShape& s = r->shapes.front();
    const int device = tgtmenu_device_index(int32_t(key));
    if (target_menu_request(w, int32_t(key), s.params[0], 28, s.params[1]))
        log_print(LOG_SEV_NOTICE, "hud: command menu 28 on device %d (key 0x%x) at %.0f,%.0f\n", device, unsigned(key),
                  double(s.params[0]), double(s.params[1]));
}
bool large_map() { return (g_con.console_flags & CON_LARGE) != 0; }

// A point's region as an input script's touch target ("map-point-N"), where it is drawn now.
void note_point_target(int point, bool shown, const float at[2]) {
    char name[24];
    std::snprintf(name, sizeof name, "map-point-%d", point);
    plat_script_note_target(name, shown, at ? at[0] : 0.0f, at ? at[1] : 0.0f);
}
// A transfer gate's region likewise ("map-gate-N", N the gate's index).
void note_gate_target(int gate, bool shown, const float at[2]) {
    char name[24];
    std::snprintf(name, sizeof name, "map-gate-%d", gate);
    plat_script_note_target(name, shown, at ? at[0] : 0.0f, at ? at[1] : 0.0f);
}
// A gate's index is at most its object's: the first `count` cover every gate listed.
void hide_gate_targets(int count) {
    for (int i = 0; i < count; ++i) note_gate_target(i, false, nullptr);
}
bool map_shown() { return (g_con.console_flags & CON_RANK_SHOWN) != 0; }

void cue(int id) { hud_cue(id); }

void enable(TouchRegion* r, bool on) {
    if (!r) return;
    if (on) r->attr &= ~TOUCH_ATTR_NO_HITS;
    else r->attr |= TOUCH_ATTR_NO_HITS;
}

bool transitions_over(const MapHud* m) { return !m || (m->transition_timer <= 0 && m->zoom_timer <= 0); }

// Placement: 0 small (at the zoom scale of `map_zoom`), 1 large, 2 the sortie wait.
void place(int which, float scale) {
    MapHud* m = g_con.map_obj;
    if (!m) return;
    const float* centre = which == 0 ? kConsoleSmall : which == 1 ? kConsoleLarge : kConsoleSortie;
    map_set_zoom_level(&g_con.map_obj, which == 0 ? 0 : 1);
    map_focus(&g_con.map_obj, centre, scale, false);
}
void place_small() { place(0, kConsoleZoom[std::clamp(g_con.map_zoom, 0, 2)]); }
void set_large_flag(bool on) {
    if (MapHud* m = g_con.map_obj) {
        if (on) m->flags |= MAP_LARGE_OPEN;
        else m->flags &= ~MAP_LARGE_OPEN;
    }
}

void buttons_enable(const BattleHudWork* w) {
    const bool sortie_wait = w && (w->flags & HUD_SORTIE_WAIT);
    for (int i = 0; i < 3; ++i) enable(g_con.button_regions[i], !sortie_wait);
    enable(g_con.button_regions[3], sortie_wait);
}

// A slot whose composition the layout lacks is set up once, then left alone.
void set_slot(int i, const char* start, const char* end, bool loop) {
    if (g_con.slot_missing & (1u << i)) return;
    AetObj** s = &g_con.console_slots[i];
    const float depth = large_map() ? kLargeDepth : kSmallDepth;
    const bool ok = loop ? aet_obj_setup_segment_loop(kMapLayout, 0, s, kSlotComps[i], start, end, start, end, depth)
                         : aet_obj_setup_segment(kMapLayout, 0, s, kSlotComps[i], start, end, depth);
    if (!ok) g_con.slot_missing |= 1u << i;
}

// ---- touch zoom ---------------------------------------------------------------------------

void touch_zoom() {
    HudConsole& c = g_con;
    MapHud* m = c.map_obj;
    switch (c.touch_state) {
    case 0:
        if (!(c.console_flags & CON_TOUCH_ZOOM)) return;
        if (c.map_size == 1) {
            c.map_size = 0;
            place_small();
        }
        c.touch_active = 0;
        c.touch_hold = 0;
        c.touch_cancel = 0;
        c.touch_state = 1;
        return;
    case 1:
        if (!transitions_over(m)) return;
        // Centred on this pilot, the weapon shown by the focus marker, large at scale 1.
        if (m) {
            m->flags |= MAP_FOLLOW;
            m->strike_arms = c.touch_marker;
        }
        set_large_flag(true);
        place(1, 1.0f);
        c.touch_state = 2;
        return;
    case 2: {
        // A popup window or the game flow's input block (bits 14 and 16) holds the touch.
        const bool blocked = popup_window_count() > 0 || (game_flow().flags & 0x14000u);
        TouchDeviceState t{};
        const bool have = !blocked && hud_imports().touch_state(t);
        if (have && t.pressed && m) {
            const float p[2] = {t.x, t.y};
            float own[3] = {}, mark[3] = {m->centre_x, m->centre_y, 0};
            if (own_position(own)) map_project_point(&c.map_obj, own, mark);
            const float dx = p[0] - mark[0], dy = p[1] - mark[1];
            const float reach = m->zoom * m->view_size * c.touch_scale;
            if (map_hit_test(&c.map_obj, p) && std::sqrt(dx * dx + dy * dy) <= reach) {
                c.touch_active = 1;
                c.touch_point[0] = p[0], c.touch_point[1] = p[1], c.touch_point[2] = 0;
                map_focus(&c.map_obj, p, 1.0f, false);
                c.touch_hold = 60;
                c.touch_state = 3;
                return;
            }
        }
        if (c.touch_cancel) c.touch_state = 3;
        return;
    }
    case 3:
        if (c.touch_cancel) c.touch_hold = 0;
        if (c.touch_hold >= 1) {
            --c.touch_hold;
            return;
        }
        set_large_flag(false);
        place_small();
        c.touch_state = 4;
        return;
    default:
        if (!transitions_over(m)) return;
        c.console_flags &= ~CON_TOUCH_ZOOM;
        c.touch_state = 0;
        return;
    }
}

// ---- buttons -----------------------------------------------------------------------------

void set_size(int size, bool sound) {
    g_con.map_size = size;
    if (size == 1) {
        place(1, 1.0f);
        if (sound) cue(kCueWindowOpen);
    } else {
        place_small();
        if (sound) cue(kCueWindowClose);
    }
}

void buttons(BattleHudWork* w, bool sound) {
    HudConsole& c = g_con;
    if (c.fade_frames > 0) --c.fade_frames;
    const float f = float(c.fade_frames) / float(kFadeFrames);
    c.fade = (w->flags & kConsoleUp) ? 1.0f - f : f;
    // The large map follows the sortie wait.
    const bool want_large = (w->flags & HUD_SORTIE_SHOWN) != 0;
    if (want_large != large_map()) {
        c.console_flags ^= CON_LARGE;
        if (want_large) {
            c.console_flags |= CON_RANK_SHOWN;
            set_large_flag(true);
            c.map_size = 1;
            place(2, 1.0f);
        } else {
            // Back to the small window the map shows again, as at the start (the ranking is
            // the large map's only): a small window without it would draw its ground and
            // none of its markers.
            c.console_flags |= CON_RANK_SHOWN;
            set_large_flag(false);
            c.map_size = 0;
            c.map_zoom = 0;
            place_small();
        }
        c.map_zoom = 0;
        map_set_zoom_factor(&c.map_obj, kConsoleZoom[0]);
        c.fade_frames = kFadeFrames;
        buttons_enable(w);
    }
    const bool in_battle = pilot_in_battle();
    if (in_battle && sound && !(c.console_flags & CON_TOUCH_ZOOM)) {
        if (hud_region_completed(c.button_regions[0]) && c.map_size == 0 && c.map_zoom > 0) {
            --c.map_zoom;
            c.console_flags |= CON_ZOOM_OUT_PRESSED;
            cue(kCueZoom);
            map_set_zoom_factor(&c.map_obj, kConsoleZoom[c.map_zoom]);
        }
        if (hud_region_completed(c.button_regions[1]) && c.map_size == 0 && c.map_zoom <= 1) {
            ++c.map_zoom;
            c.console_flags |= CON_ZOOM_IN_PRESSED;
            cue(kCueZoom);
            map_set_zoom_factor(&c.map_obj, kConsoleZoom[c.map_zoom]);
        }
        if (hud_region_completed(c.button_regions[2]) && c.touch_state == 0) set_size(c.map_size == 1 ? 0 : 1, true);
    } else if (!in_battle && !large_map() && c.map_size == 1) {
        set_size(0, false);
    }
    if (large_map() && (w->flags & kConsoleUp) && sound && hud_region_completed(c.button_regions[3])) {
        const bool was_shown = map_shown();
        c.console_flags ^= CON_RANK_SHOWN;
        c.console_flags |= CON_RANK_TOGGLED;
        cue(was_shown ? kCueWindowClose : kCueWindowOpen);
    }
}

// ---- slots ---------------------------------------------------------------------------------

void slots_update() {
    HudConsole& c = g_con;
    const bool large = large_map();
    if (c.console_flags & CON_ZOOM_OUT_PRESSED) set_slot(1, "on", "loop_st", false), c.slot_state[1] = 1;
    if (c.console_flags & CON_ZOOM_IN_PRESSED) set_slot(2, "on", "loop_st", false), c.slot_state[2] = 1;
    for (int i : {1, 2})
        if (c.slot_state[i] == 1 && aet_obj_is_finished(&c.console_slots[i])) {
            set_slot(i, "loop_st", "loop_end", true);
            c.slot_state[i] = 0;
        }
    // The size button: "on" then its loop while large, on from "loop_end" when small again.
    if (c.map_size == 1 && c.slot_state[3] == 0) set_slot(3, "on", "loop_end", false), c.slot_state[3] = 1;
    if (c.slot_state[3] == 1 && aet_obj_is_finished(&c.console_slots[3])) set_slot(3, "loop_st", "loop_end", true), c.slot_state[3] = 2;
    if (c.map_size == 0 && c.slot_state[3] != 0) set_slot(3, "loop_end", "end", false), c.slot_state[3] = 0;
    // The ranking button's two loops.
    const int rank = map_shown() ? 1 : 2;
    if ((c.console_flags & CON_RANK_TOGGLED) || c.slot_state[4] != rank) {
        if (rank == 2) set_slot(4, "loop_st2", "loop_end2", true);
        else set_slot(4, "loop_st", "loop_end", true);
        c.slot_state[4] = rank;
    }
    aet_obj_set_visible(&c.console_slots[0], !large);
    aet_obj_set_visible(&c.console_slots[4], large);
    for (int k = 0; k < 3; ++k) aet_obj_set_visible(&c.console_slots[5 + k], !large && c.map_zoom == k && map_shown());
    const float depth = large ? kLargeDepth : kSmallDepth;
    for (AetObj* o : c.console_slots) {
        if (!o) continue;
        AetParam p{};
        if (aet_obj_get_params(&p, &o) && p.priority != depth) {
            p.priority = depth;
            aet_obj_set_params(&p, &o);
        }
        aet_obj_update(o);
    }
    if (c.map_obj) c.map_obj->layer = depth;
}

void regions_release() {
    for (int i = 0; i < g_con.point_region_count; ++i) note_point_target(i, false, nullptr);
    hide_gate_targets(g_con.object_region_count);
    for (TouchRegion*& r : g_con.point_regions) touch_region_destroy(&r);
    for (ConsoleObjectRegion& o : g_con.object_regions) {
        touch_region_destroy(&o.region);
        o = ConsoleObjectRegion{};
    }
    g_con.point_region_count = g_con.object_region_count = 0;
    g_con.console_flags &= ~(CON_POINTS_BUILT | CON_OBJECTS_BUILT);
}

}  // namespace

HudConsole& hud_console() { return g_con; }

void hud_console_request_touch_zoom(float scale, int marker) {
    if (!std::isfinite(scale) || scale < 0) scale = 0;
    g_con.touch_scale = scale;
    g_con.touch_marker = marker;
    g_con.console_flags |= CON_TOUCH_ZOOM;
}

void hud_console_init(BattleHudWork* w) {
    hud_console_exit(w);
    HudConsole& c = g_con;
    c = HudConsole{};
    c.console_flags |= CON_RANK_SHOWN;
    map_create(&c.map_obj);
    if (c.map_obj) {
        c.map_obj->mode = 1;
        c.map_obj->layer = kSmallDepth;
        place_small();
        hud_set_minimap(c.map_obj);
    }
    if (w) w->flags |= kConsoleUp;
    for (int i = 0; i < 4; ++i) touch_region_create(&c.button_regions[i], kMapLayout, kButtonRegions[i]);
    buttons_enable(w);
    c.console_flags |= CON_POINTS_HIDDEN | CON_OBJECTS_HIDDEN;
    c.console_flags &= ~(CON_POINTS_BUILT | CON_OBJECTS_BUILT);
    for (int i = 0; i < kConsoleSlots; ++i) {
        c.console_slots[i] = aet_obj_create();
        set_slot(i, i == 4 ? "loop_st2" : "loop_st", i == 4 ? "loop_end2" : "loop_end", true);
    }
    c.slot_state[4] = 2;
    c.touch_state = 0;
    c.touch_marker = 89;
}

void hud_console_regions(BattleHudWork* w) {
    HudConsole& c = g_con;
    // The large window (the size button's or the sortie wait's), while the pilot fights or
    // the sortie wait holds the map large.
    const bool wanted = c.map_size == 1 && !tutorial() && (pilot_in_battle() || large_map());
    if (!wanted || !c.map_obj) {
        if (!(c.console_flags & CON_POINTS_HIDDEN)) {
            for (TouchRegion* r : c.point_regions) enable(r, false);
            for (int i = 0; i < c.point_region_count; ++i) note_point_target(i, false, nullptr);
            c.console_flags |= CON_POINTS_HIDDEN;
        }
        if (!(c.console_flags & CON_OBJECTS_HIDDEN)) {
            for (ConsoleObjectRegion& o : c.object_regions) enable(o.region, false);
            hide_gate_targets(c.object_region_count);
            c.console_flags |= CON_OBJECTS_HIDDEN;
        }
        return;
    }
    const float radius = c.map_size == 1 ? 15.0f : 10.0f;
    // One region per control point and per listed field object, built once, moved to the
    // object's map position every frame and usable only inside the minimap's square.
    if (!(c.console_flags & CON_POINTS_BUILT)) {
        c.point_region_count = std::clamp(ctpt_point_count(kConsoleRegions), 0, kConsoleRegions);
        for (int i = 0; i < c.point_region_count; ++i) touch_region_create_circle(&c.point_regions[i], 0, 0, radius);
        c.console_flags |= CON_POINTS_BUILT;
    }
    if (!(c.console_flags & CON_OBJECTS_BUILT)) {
        c.object_region_count = std::clamp(object_count(), 0, kConsoleRegions);
        for (int i = 0; i < c.object_region_count; ++i)
            touch_region_create_circle(&c.object_regions[i].region, 0, 0, radius);
        c.console_flags |= CON_OBJECTS_BUILT;
    }
    c.console_flags &= ~(CON_POINTS_HIDDEN | CON_OBJECTS_HIDDEN);
    auto move = [&](TouchRegion* r, const float world[3]) {
        if (!r || r->shapes.empty()) return false;
        float at[3] = {};
        map_project_point(&c.map_obj, world, at);
        TouchShape& s = r->shapes.front();
        s.params[0] = at[0], s.params[1] = at[1], s.params[2] = radius;
        const float p[2] = {at[0], at[1]};
        const bool inside = map_hit_test(&c.map_obj, p);
        enable(r, inside);
        return inside;
    };
    for (int i = 0; i < c.point_region_count; ++i) {
        Vec3 at{};
        TouchRegion* r = c.point_regions[i];
        if (!ctpt_get_point_position(i, at)) {
            enable(r, false);
            note_point_target(i, false, nullptr);
            continue;
        }
        const float pos[3] = {at.x, at.y, at.z};
        const bool inside = move(r, pos);
        note_point_target(i, inside, r && !r->shapes.empty() ? r->shapes.front().params : nullptr);
        if (inside && (r->state & TOUCH_PRESSED)) open_point_menu(w, r, i);
    }
    for (int i = 0; i < c.object_region_count; ++i) {
        ConsoleObjectRegion& o = c.object_regions[i];
        float pos[3] = {};
        bool gate = false;
        const int gate_index = i - facility_count();
        if (!object_at(i, o.key, o.marker, pos, gate)) {
            enable(o.region, false);
            if (gate_index >= 0) note_gate_target(gate_index, false, nullptr);
            continue;
        }
        const bool inside = move(o.region, pos);
        if (gate) note_gate_target(gate_index, inside, inside ? o.region->shapes.front().params : nullptr);
        if (!inside) continue;
        if (gate && (o.region->state & TOUCH_PRESSED)) open_device_menu(w, o.region, o.key);
        else if (!gate && hud_region_completed(o.region)) send_ping(o.key);
    }
}

void hud_console_update(BattleHudWork* w) {
    if (!w || (w->flags & HUD_BATTLE_OVER)) return;
    HudConsole& c = g_con;
    const bool sound = !tutorial();
    c.console_flags &= ~(CON_ZOOM_IN_PRESSED | CON_ZOOM_OUT_PRESSED | CON_RANK_TOGGLED);
    touch_zoom();
    buttons(w, sound);
    hud_console_regions(w);
    slots_update();
    if (c.map_obj) map_update(c.map_obj);
}

void hud_console_draw(BattleHudWork*) {
    if (ckw::tutorial_silent()) return;
    HudConsole& c = g_con;
    float a = c.fade;
    if (!large_map()) a *= hud_overlay_opacity();
    a = std::clamp(std::isfinite(a) ? a : 0.0f, 0.0f, 1.0f);
    for (AetObj*& o : c.console_slots) {
        if (!o) continue;
        aet_obj_set_alpha(&o, a);
        aet_obj_draw(o);
    }
    if (c.map_obj) {
        // The map's opacity setting (its window, frame and, out of the windowed modes, every
        // marker): the map works out its own drawing opacity from it.
        c.map_obj->alpha_setting = map_shown() ? a : 0.0f;
        map_draw(c.map_obj);
    }
}

void hud_console_exit(BattleHudWork* w) {
    HudConsole& c = g_con;
    if (c.map_obj) {
        hud_set_minimap(nullptr);
        map_release(c.map_obj);
        map_destroy(c.map_obj);
        c.map_obj = nullptr;
    }
    for (TouchRegion*& r : c.button_regions) touch_region_destroy(&r);
    regions_release();
    for (AetObj*& o : c.console_slots) aet_obj_release(&o);
    if (w) w->flags &= ~kConsoleUp;
}

