// The weapon display: the information record the arms task fills, the panel of weapon
// slots, the gauges around the sight and the enemy-direction element. The sight itself is
// in arms_sight.cpp.
#include "arms/arms_disp.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "arms/arms_internal.h"
#include "arms/armsparam.h"
#include "arms/armstable.h"
#include "arms/arms_kinds.h"
#include "base/geom_project.h"
#include "base/log.h"
#include "base/log_levels.h"
#include "hud/feed.h"
#include "model/scnobj.h"
#include "player/player.h"
#include "ui2d/aet_obj.h"
#include "render/spr.h"
#include "render/spr_queue.h"

namespace {

constexpr uint32_t kPanel = 0x20009, kPanelLarge = 0x20067, kGauge = 0x2001b, kCannon = 0x2007d;

// The global 2D alpha: the HUD's fade level (0 while the sortie screen is up).
float g_alpha() { return hud_overlay_opacity(); }

// The range test comes before the table read, because 1011 stands for no weapon. Weapons with bit
// 0x100 get the large panel.
bool requested_arms(int id) { return id >= 0 && id <= 1010 && (get_arms_param8(id) & 0x100) != 0; }

// The default flag 0x10000 holds the element on screen; the flashes pass 0 and play once.
void elem_setup(DispElem& e, uint32_t layout, const char* comp, float priority, uint32_t flags = 0x10000) {
    aet_obj_setup_comp(layout, flags, &e.obj, comp, priority);
}

// Leaves the element's last and state fields alone, so callers that rely on them must reset them
// as well.
void elem_stop(DispElem& e) {
    if (e.obj) aet_obj_stop(&e.obj);
}

bool elem_live(const DispElem& e) { return e.obj && !e.obj->failed && aet_obj_is_active(&e.obj); }

// Copies one weapon slot into the record the display reads, so the drawing code does not touch
// live slots.
void fill_slot(ArmsInfoSlot& o, const ArmsSlot& s, bool current, const ArmsUnit&) {
    o.overheat_timer = s.overheat_timer;
    o.rounds = s.rounds;
    // Computed in 64 bits so that a large magazine count cannot overflow, then clamped. Three
    // spare magazines of 30, 12 rounds loaded and 5 loose give 107. With unlimited ammunition mags
    // is negative and the total means nothing, so readers test mags first.
    const int64_t total = int64_t(s.mags) * s.mag_size + s.rounds + s.loose;
    o.total = int32_t(std::clamp<int64_t>(total, INT32_MIN, INT32_MAX));
    o.mags = s.mags;
    o.loose = s.loose;
    o.not_reloading = s.reload_state == 1 ? 0 : 1;
    o.reloading = s.reload_state == 1 ? 1 : 0;
    o.arms_id = s.arms_id;
    o.arms_class = s.arms_class;
    const uint32_t icon = get_arms_icon_id(s.arms_id);
    o.icon = int32_t(icon ? icon : ARMS_NO_ICON);
    o.refilled = s.refilled;
    o.spin = s.spin;
    o.mag_size = s.mag_size;
    o.mags_max = s.mags_max;
    o.reload_frames = s.reload_frames;
    o.reload_progress = s.reload_progress;
    o.heat = s.heat;
    o.flags = s.flags;
    o.charge = s.charge;
    o.charge_level = s.charge_level;
    o.charge_step2 = s.charge_step2;
    o.charge_step3 = s.charge_step3;
    o.charge_limit = s.charge_limit;
    o.type_override = current ? -1 : -1;  // the robot's type byte is the player code's
}

}  // namespace

// ---- the information record ----

bool get_arms_information(ArmsInformation& info, bool alt) {
    // Fills the record from the first or second HUD unit. It returns false, with info untouched,
    // when there is no task, no unit in use or no current slot.
    ArmsTaskWork* w = arms_task_work();
    if (!w) {
        log_print(LOG_SEV_DETAIL, "get_arms_information:  work is null\n");
        return false;
    }
    ArmsUnit* u = alt ? w->hud_unit2 : w->hud_unit;
    if (!u || !u->in_use || !u->current) {
        log_print(LOG_SEV_DETAIL, "get_arms_information:  substance is null\n");
        return false;
    }
    // Cleared first, so slots beyond the unit's count keep their default values instead of those
    // of an earlier unit.
    info = ArmsInformation{};
    const int n = std::clamp(u->slot_count, 0, 4);
    for (int i = 0; i < n; ++i) fill_slot(info.slots[i], u->slots[i], &u->slots[i] == u->current, *u);
    info.spread = u->spread;
    info.spread_ratio = u->spread_ratio;
    const ArmsAimBlock& a = w->aim;
    info.sight_handle = int32_t(a.sight_handle);
    info.sight_part = a.sight_part;
    info.sight_see_through = a.sight_see_through;
    const float hn[6] = {a.point.x, a.point.y, a.point.z, a.normal.x, a.normal.y, a.normal.z};
    std::copy(hn, hn + 6, info.hit_point_normal);
    info.sight_pos[0] = a.sight_pos[0];
    info.sight_pos[1] = a.sight_pos[1];
    info.sight_pos_z = 0;
    info.lock_pos[0] = a.lock_pos[0];
    info.lock_pos[1] = a.lock_pos[1];
    ArmsUnit* h = u;
    info.zoom_value = arms_unit_zoom_value(-1, &h);
    info.guidance = int32_t(a.guidance);
    // The state word is packed for the display: bits 2 and 3 make the gauges rebuild, bit 4 makes
    // the panel look at the A/B type again, bit 6 means not ready. gauges_draw needs bits 7 and 8
    // together; bit 7 is set below in every record, so bit 1 of hud_bits decides, as 0x2 moves to
    // 0x100.
    uint32_t sw = (u->flags >> 4) & 3u;
    if (w->flag_bytes[0]) sw |= 1u << 2;
    if (w->flag_bytes[1]) sw |= 1u << 3;
    if (w->flag_bytes[2]) sw |= 1u << 4;
    if (u->flags & aflag::FIRED_PREV) sw |= 1u << 5;
    if (a.not_ready) sw |= 1u << 6;
    sw |= 1u << 7;
    sw |= ((w->hud_bits >> 1) & 7u) << 8;
    if (w->hud_bits & 0x40u) sw |= 1u << 11;
    info.state_word = sw;
    info.hud_flags = w->hud_flags;
    // The special gauge comes from the auxiliary unit when there is one, while the weapon slots
    // above stay those of the chosen unit.
    const ArmsUnit* su = w->aux_unit ? w->aux_unit : u;
    const ArmsSlot& s3 = su->slots[3];
    info.special_gauge = s3.gauge;
    info.special_delay = int32_t(s3.gauge_delay);
    // The record holds seconds, turned into frames here. Without a fourth slot the length equals
    // the remaining delay, so a running delay draws as an empty bar: 1 - d / d = 0.
    info.special_delay_len =
        su->slot_count > 3 ? int32_t(arms_slot_level_record(s3).energy_empty_delay * kFrameRate) : info.special_delay;
    info.slot_count = u->slot_count;
    info.cur_slot = u->current_slot;
    info.prev_slot = u->previous_slot;
    info.motion_blocked = u->motion_blocked;
    info.task_flag_byte = w->flag_bytes[3];
    info.hand = u->hand;
    info.task_point[0] = w->point.x, info.task_point[1] = w->point.y, info.task_point[2] = w->point.z;
    info.owner_here = arms_owner_here(u->owner) ? 1 : 0;
    info.direction_target = -1;
    // Bit 2 (value 4) lets panel_draw draw, bit 1 says the special is on, and bit 3 means the
    // owner is not blocked and the shot timer has run out.
    uint32_t st = 0;
    if (u->flags & aflag::STRIKE) st |= 1;
    if (s3.state_on) st |= 2;
    if (w->hud_bits & 1u) st |= 4;
    if (!(u->flags & aflag::OWNER_BLOCK_PREV) && u->current->shot_timer == 0) st |= 8;
    info.status_word = st;
    return true;
}

// ---- small parts ----

int arms_info_type_ab(const ArmsInfoSlot& e) {
    // Answers 0 for type A, 1 for type B and -1 for a weapon without a partner. Id 1011 is turned
    // away before the table is read, and an override of 0 or more wins over the record's own type.
    if (e.arms_id == 1011) return -1;
    const ArmsRecord& r = get_arms_record(e.arms_id, false);
    if (r.paired_arms < 0 || r.paired_arms == 1011) return -1;
    return e.type_override >= 0 ? e.type_override : r.type_ab;
}

// Writes the limit as three digits with the leading zeros dimmed: 7 gives a dim "00" and then 7,
// 42 a dim "0" and then 42, 123 just the number. Not counting, or a value that is not finite,
// shows as 0. The result is snprintf's length, which can exceed size when the text was cut.
int panel_limit_text(float limit, bool counting, char* out, int size) {
    if (!out || size <= 0) return 0;
    int v = 0;
    // Clamped while still a float, because converting a float outside the range of int is
    // undefined.
    if (counting && std::isfinite(limit)) v = int(std::clamp(limit, -1.0f, 1000.0f));
    v = std::clamp(v, 0, 999);
    const char zeros[] = "00";
    const char* z = v < 10 ? zeros : v < 100 ? zeros + 1 : "";
    if (!*z) return std::snprintf(out, size_t(size), "%d", v);
    // Colour 0xff007e4d, dim style, the missing zeros, normal style, the number.
    return std::snprintf(out, size_t(size), "\x1B" "C#0xff007e4d\x1B?-1\x1D%s\x1B?0\x1D%d", z, v);
}

// Also resets last and state to their defaults, so the next use of the holder does not take itself
// for already built.
void arms_holder_release(DispElem& e) {
    if (e.obj) aet_obj_release(&e.obj);
    e = DispElem{};
}

// ---- panel ----

namespace {

// One look of the panel: a layout and the component for each of eight elements. A null entry is
// not built from the table; panel_update fills elements 2 and 4 with the A/B type.
struct PanelStyle {
    uint32_t layout;
    const char* comp[8];
};
// Indexed by ArmsDispImpl::style: 0 is the normal panel and 1 the large one, the only one with the
// caution element.
const PanelStyle kStyles[2] = {
    {kPanel, {"base", "mugen_t", nullptr, "weapon", nullptr, nullptr, "base_filter", nullptr}},
    {kPanelLarge, {"base2", "mugen_t2", nullptr, "weapon2", nullptr, "base_caution", "base_filter2", nullptr}},
};

void panel_nodes(ArmsDispImpl& d, int style);

void build_panel(ArmsDispImpl& d, int style) {
    const PanelStyle& st = kStyles[style];
    for (int i = 0; i < 8; ++i) {
        if (!st.comp[i]) {
            elem_stop(d.panel[i]);
            continue;
        }
        elem_setup(d.panel[i], st.layout, st.comp[i], 10.0f, i == 5 ? 0x402u : 0x10000u);
    }
    // No weapon has id -1, so the next panel_update sees a change and sets the weapon-dependent
    // parts on the new elements.
    d.panel[0].last = d.panel[1].last = d.panel[3].last = -1;
    panel_nodes(d, style);
    // The caution and the filter start hidden; panel_update shows them once their conditions hold.
    if (d.panel[5].obj) aet_obj_set_visible(&d.panel[5].obj, false);
    if (d.panel[6].obj) aet_obj_set_visible(&d.panel[6].obj, false);
    d.style = uint8_t(style);
}

// The mags test matters for unlimited ammunition: with mags -1, a magazine of 30 and 30 rounds
// loaded, the total is 0 although the weapon is not empty.
bool out_of_ammo(const ArmsInfoSlot& e) { return e.total <= 0 && e.mags >= 0; }

// The user value is the display's address, given by panel_nodes. Null means there is nothing to
// show, and the node callbacks then draw nothing.
const ArmsInfoSlot* current_entry(uintptr_t user) {
    const auto* d = reinterpret_cast<const ArmsDispImpl*>(user);
    if (!d || d->info.cur_slot < 0 || d->info.cur_slot > 3) return nullptr;
    return &d->info.slots[d->info.cur_slot];
}

// The weapon's icon. A weapon without an icon of its own (the stand-in icon id: the demo
// data set's weapons past ids 0..3) shows its name in the node's font instead.
bool panel_node_icon(SprDraw* sprite, uintptr_t user) {
    const ArmsInfoSlot* e = current_entry(user);
    if (!sprite || !e) return true;
    // A sprite without width counts as no icon too, so the weapon's name appears rather than an
    // empty space.
    if (e->icon != int32_t(ARMS_NO_ICON) && spr_get_width(uint32_t(e->icon)) > 0)
        return aet_node_draw_sprite(nullptr, sprite, uint32_t(e->icon));
    if (e->arms_id >= 0 && e->arms_id <= 1010) aet_node_draw_text(nullptr, get_arms_name(e->arms_id), sprite);
    return true;
}

// The weapon's stars: up to ten star sprites side by side, a star's width apart.
bool panel_node_stars(SprDraw* sprite, uintptr_t user) {
    const ArmsInfoSlot* e = current_entry(user);
    if (!sprite || !e || e->arms_id < 0 || e->arms_id > 1010) return true;
    constexpr uint32_t kStar = 0x20290;
    const int width = spr_get_width(kStar);
    if (width <= 0) return true;
    const float step = float(width);
    const int n = std::clamp(int(get_arms_record(e->arms_id, false).stars), 0, 10);
    for (int i = 0; i < n; ++i) {
        // With a star 20 wide, the third one is drawn 40 to the right of the node.
        const SprDraw at = spr_draw_moved(sprite, step * float(i), 0);
        aet_node_draw_sprite(nullptr, &at, kStar);
    }
    return true;
}

// The rounds the current weapon has left in all (magazine, spare magazines, loose rounds);
// nothing for the special slot, arms classes 0 and 17 or unlimited ammunition.
bool panel_node_rounds(SprDraw* sprite, uintptr_t user) {
    const auto* d = reinterpret_cast<const ArmsDispImpl*>(user);
    const ArmsInfoSlot* e = current_entry(user);
    if (!sprite || !e || d->info.cur_slot == 3 || e->arms_class == 0 || e->arms_class == 17 || e->mags < 0) return true;
    char text[16];
    std::snprintf(text, sizeof text, "%d", std::max(e->total, 0));
    aet_node_draw_text(nullptr, text, sprite);
    return true;
}

// Hooks the three drawing callbacks to the weapon element; they must be set again whenever that
// element is rebuilt. They keep the raw address of the display, so the display must not move while
// the element lives.
void panel_nodes(ArmsDispImpl& d, int style) {
    DispElem& w = d.panel[3];
    if (!w.obj) return;
    const uintptr_t me = uintptr_t(&d);
    aet_node_set_callback(style ? "weapon2_DM" : "weapon_DM", &w.obj, panel_node_icon, me);
    aet_node_set_callback(style ? "star2_DM" : "star_DM", &w.obj, panel_node_stars, me);
    aet_node_set_callback(style ? "tama2_DM" : "tama_DM", &w.obj, panel_node_rounds, me);
}

// Brings the panel in line with the record: first the style, then the parts that follow the
// weapon, then the conditions that can change from frame to frame. Both slot numbers are checked
// before any use as an index.
void panel_update(ArmsDispImpl& d) {
    const ArmsInformation& in = d.info;
    if (in.cur_slot < 0 || in.cur_slot > 3) {
        log_print(LOG_SEV_DETAIL, "ArmsDispImpl::ctrl_arms_information  param->index = %d\n", in.cur_slot);
        return;
    }
    if (in.prev_slot < 0 || in.prev_slot > 3) {
        log_print(LOG_SEV_DETAIL, "ArmsDispImpl::ctrl_arms_information  param->index_last = %d\n", in.prev_slot);
        return;
    }
    const ArmsInfoSlot& e = in.slots[in.cur_slot];
    const int style = ((in.status_word & 0x10) || requested_arms(e.arms_id)) ? 1 : 0;
    // Must come before the change test below, since a rebuild sets last to -1 and so makes the
    // same weapon count as changed.
    if (style != d.style || !d.panel[0].obj) build_panel(d, style);
    const bool changed = d.panel[1].last != e.arms_id;
    if (changed) {
        // The unlimited sign: class 0, class 17 outside the special slot, or a negative magazine
        // count.
        const bool unlimited = e.arms_class == 0 || (e.arms_class == 17 && in.cur_slot != 3) || e.mags < 0;
        if (d.panel[1].obj) aet_obj_set_visible(&d.panel[1].obj, unlimited);
        d.panel[1].last = e.arms_id;
        d.panel[3].last = e.arms_id;
    }
    const int t = arms_info_type_ab(e);
    if (changed || e.type_override >= 0 || (in.state_word & 0x10)) {
        // Only the normal panel shows the A/B type, and only for a weapon with a partner.
        // Comparing last avoids restarting an element that already shows the right type.
        if (d.style == 0 && t >= 0 && t <= 1) {
            if (d.panel[2].last != t) elem_setup(d.panel[2], kPanel, t == 0 ? "typeA_base" : "typeB_base", 10.0f);
            if (d.panel[4].last != t) elem_setup(d.panel[4], kPanel, t == 0 ? "typeA_txt" : "typeB_txt", 10.0f);
        } else {
            elem_stop(d.panel[2]);
            elem_stop(d.panel[4]);
        }
        d.panel[2].last = d.panel[4].last = t;
    }
    if (d.style == 1 && d.panel[5].obj) {
        // The caution shows from 10.0 downwards. Its animation restarts only when that line is
        // crossed; without the state test it would jump back to its start at every update.
        const bool caution = in.limit_value <= 10.0f;
        if (caution != bool(d.panel[5].state)) {
            aet_obj_set_visible(&d.panel[5].obj, caution);
            if (caution) {
                aet_obj_restart(&d.panel[5].obj);
                aet_obj_resume(&d.panel[5].obj);
            } else {
                aet_obj_pause(&d.panel[5].obj);
            }
            d.panel[5].state = caution ? 1 : 0;
        }
    }
    // The panel is dimmed when the weapon cannot be used: motion blocked, no ammunition left, or
    // the special selected while its delay still runs.
    const bool filter = in.motion_blocked || out_of_ammo(e) || (in.cur_slot == 3 && in.special_delay > 0);
    if (d.panel[6].obj) aet_obj_set_visible(&d.panel[6].obj, filter);
    for (DispElem& p : d.panel)
        if (p.obj) aet_obj_update(p.obj);
}

// Draws only with status bit 4 set. The HUD's fade is applied anew at each draw, so the panel
// follows it without a rebuild.
void panel_draw(ArmsDispImpl& d) {
    const ArmsInformation& in = d.info;
    if (!(in.status_word & 4)) return;
    if (in.cur_slot < 0 || in.cur_slot > 3) {
        log_print(LOG_SEV_DETAIL, "ArmsDispImpl::disp_arms_information  param->index = %d\n", in.cur_slot);
        return;
    }
    if (in.prev_slot < 0 || in.prev_slot > 3) {
        log_print(LOG_SEV_DETAIL, "ArmsDispImpl::disp_arms_information  param->index_last = %d\n", in.prev_slot);
        return;
    }
    for (DispElem& p : d.panel)
        if (elem_live(p)) {
            aet_obj_set_alpha(&p.obj, g_alpha());
            aet_obj_draw(p.obj);
        }
}

// ---- gauges ----

// A bar shows its ratio as a paused play head. Looped, a head held at the end (a full
// magazine, a full charge) wraps round to the start and the bar reads empty: a bar set by
// frame never loops.
void gauge_frame(DispElem& e, float ratio) {
    if (!e.obj) return;
    e.obj->flags &= ~uint32_t(AET_OBJ_LOOP);
    // A NaN would pass through clamp unchanged, so values that are not finite become 0 first.
    aet_obj_set_frame_ratio(&e.obj, std::clamp(std::isfinite(ratio) ? ratio : 0.0f, 0.0f, 1.0f));
    aet_obj_pause(&e.obj);
}

// These weapons use the cannon layout and cannon_gauges; charge_gauges leaves them out.
bool cannon_id(int id) { return (id >= 673 && id <= 676) || id == 924; }

// A missing or zero maximum reads as an empty bar instead of dividing by zero.
float safe_ratio(float num, float den) { return den > 0 ? num / den : 0.0f; }

// A one-shot (not held) element: active until it has played out.
bool elem_playing(const DispElem& e) { return e.obj && aet_obj_is_active(&e.obj) && !aet_obj_is_finished(&e.obj); }

// Gauge 3 and 4: the special gauge's charge while its delay runs, then "special_full"
// once (element 4 survives a rebuild so that the full flash plays out).
void special_charge(ArmsDispImpl& d, uint32_t layout) {
    const ArmsInformation& in = d.info;
    DispElem& base = d.gauges[3];
    DispElem& bar = d.gauges[4];
    if (in.special_delay > 0) {
        if (base.state != 1) {
            elem_setup(base, layout, "special_charge_base", 10.0f);
            base.state = 1;
        }
        if (bar.state != 1) {
            elem_setup(bar, layout, "special_charge", 10.0f);
            bar.state = 1;
        }
        // The bar fills as the delay runs down: with a quarter of the delay left it stands at
        // 0.75. Without a known length, 30 seconds are assumed.
        const float len = in.special_delay_len > 0 ? float(in.special_delay_len) : 30.0f * kFrameRate;
        gauge_frame(bar, 1.0f - float(in.special_delay) / len);
        return;
    }
    if (base.state == 1) {
        elem_stop(base);
        base.state = 0;
    }
    // The bar's state runs from 1 (charging) to 2 (full flash) when the delay ends, then to 0 once
    // the flash has played out.
    if (bar.state == 1) {
        aet_obj_setup_comp(layout, 0, &bar.obj, "special_full", 10.0f);
        bar.state = 2;
    } else if (bar.state == 2 && !elem_playing(bar)) {
        elem_stop(bar);
        bar.state = 0;
    }
}

// Shows (held) or stops an element by a condition; answers whether it shows.
bool gauge_show(DispElem& g, bool on, uint32_t layout, const char* comp, uint32_t flags = 0x10000) {
    // The state remembers what is showing, so a call repeated each frame neither restarts nor
    // stops the element again.
    if (on && g.state != 1) {
        elem_setup(g, layout, comp, 10.0f, flags);
        g.state = 1;
    } else if (!on && g.state != 0) {
        elem_stop(g);
        g.state = 0;
    }
    return on;
}

// Gauges 6..11: the charge levels of a charging weapon.
void charge_gauges(ArmsDispImpl& d, const ArmsInfoSlot& e, uint32_t layout) {
    const bool on = (e.flags & 0x8000000u) && !cannon_id(e.arms_id);
    // With no charging weapon the level counts as 0, which stops every gauge below through the
    // same tests.
    const int lv = on ? e.charge_level : 0;
    const float s2 = e.charge_step2, s3 = e.charge_step3;
    // With steps at 60 and 120 and a charge of 90, this first bar is clamped to full and the
    // second stands at (90 - 60) / (120 - 60) = 0.5.
    if (gauge_show(d.gauges[6], on, layout, "tame_lv1")) gauge_frame(d.gauges[6], safe_ratio(e.charge, s2));
    // The flashes play once as their level is reached (not held).
    gauge_show(d.gauges[7], lv >= 2, layout, "tame_lv1_fla", 0);
    if (gauge_show(d.gauges[8], lv >= 2, layout, "tame_lv2")) gauge_frame(d.gauges[8], safe_ratio(e.charge - s2, s3 - s2));
    gauge_show(d.gauges[9], lv >= 3, layout, "tame_lv2_fla", 0);
    DispElem& ef = d.gauges[10];
    if (lv == 3) {
        // State 0 means not built, 1 looping, 2 playing out. State 2 lasts until the level leaves
        // 3, so the effect does not start its loop again near the limit.
        if (ef.state == 0) {
            aet_obj_setup_segment_loop(layout, 0x10000, &ef.obj, "tame_ef", "loop_st", "loop_end", "loop_st", "loop_end", 10.0f);
            ef.state = 1;
        }
        // Near the limit the effect leaves its loop and plays out.
        if (ef.state == 1 && e.charge > e.charge_limit - 60.0f && ef.obj) {
            aet_obj_set_segment(&ef.obj, "loop_end", nullptr);
            ef.state = 2;
        }
    } else if (ef.state != 0) {
        elem_stop(ef);
        ef.state = 0;
    }
    gauge_show(d.gauges[11], lv >= 4, layout, "overheat_tameg");
}

// The switch cannon's loop stage: 1..6 by charge / limit at 0.25, 0.5, 0.75, level 3 and
// the limit minus 60.
int cannon_stage(const ArmsInfoSlot& e) {
    // Later tests override earlier ones. With a limit of 200, a charge of 50 gives stage 2; a
    // charge of 150 first gives stage 4, then 6, because it is past 200 - 60 = 140.
    const float r = safe_ratio(e.charge, e.charge_limit);
    int k = 1;
    if (r >= 0.25f) k = 2;
    if (r >= 0.5f) k = 3;
    if (r >= 0.75f) k = 4;
    if (e.charge_level >= 3) k = 5;
    if (e.charge_limit > 0 && e.charge > e.charge_limit - 60.0f) k = 6;
    return k;
}

// Shows the cannon's base and moves its animation through the stages. The state holds the stage on
// display, with 0 for none.
void cannon_gauges(ArmsDispImpl& d, const ArmsInfoSlot& e, uint32_t layout) {
    const bool on = cannon_id(e.arms_id);
    gauge_show(d.gauges[12], on, layout, "switchcannon_base");
    DispElem& g = d.gauges[13];
    if (!on) {
        if (g.state) elem_stop(g);
        g.state = 0;
        return;
    }
    const int k = cannon_stage(e);
    // Setting the same segment again each frame could disturb the running loop, so only a new
    // stage goes further.
    if (g.state == k) return;
    static const char* const st[6] = {"loop_st", "loop_st2", "loop_st3", "loop_st4", "loop_st5", "loop_st6"};
    static const char* const en[6] = {"loop_end", "loop_end2", "loop_end3", "loop_end4", "loop_end5", "loop_end6"};
    // The first stage builds the element; later ones only move the loop of the element already
    // running.
    if (g.state == 0 || !g.obj)
        aet_obj_setup_segment_loop(layout, 0x10000, &g.obj, "switchcannon", st[k - 1], en[k - 1], st[k - 1], en[k - 1], 10.0f);
    else
        aet_obj_set_segment_loop(&g.obj, st[k - 1], en[k - 1], st[k - 1], en[k - 1]);
    g.state = k;
}

// Updates the elements around the sight from the record and the sight's row. The holders' state
// fields carry what is on screen from one frame to the next, so elements are set up on a change
// and otherwise only have their frame moved.
void gauges_update(ArmsDispImpl& d) {
    const ArmsInformation& in = d.info;
    if (in.cur_slot < 0 || in.cur_slot > 3 || in.prev_slot < 0 || in.prev_slot > 3) return;
    const ArmsInfoSlot& e = in.slots[in.cur_slot];
    // With the special slot selected, the magazine bar keeps showing the weapon held before it.
    // The charge, cannon and status parts use the selected slot.
    const ArmsInfoSlot& s = in.cur_slot == 3 ? in.slots[in.prev_slot] : e;
    const bool cannon = cannon_id(e.arms_id);
    const uint32_t layout = cannon ? kCannon : kGauge;
    const SightRow row = arms_disp_sight_row(d.sight, in);
    const bool rebuild = (in.state_word & 0xC) || d.sight.special_now != d.sight.special_prev || !d.gauges[0].obj;
    const bool mag = row.extra != 1 && get_arms_group(e.arms_id) != 79;
    if (rebuild) {
        // Element 4 is left out so that a rebuild does not cut off the full flash.
        for (int i = 0; i < 16; ++i)
            if (i != 4) {
                elem_stop(d.gauges[i]);
                d.gauges[i].state = 0;
            }
        if (mag) elem_setup(d.gauges[0], layout, "base", 10.0f);
        elem_setup(d.gauges[5], layout, "special_filter", 10.0f);
        // -1 matches neither a bar kind nor a status, so both parts are set up afresh below.
        d.gauges[1].state = -1;
        d.gauges[15].state = -1;
    }
    if (mag) {
        const int want = s.reloading ? 1 : 0;
        if (d.gauges[1].state != want) {
            elem_setup(d.gauges[1], layout, want ? "bullet_reload" : "bullet", 10.0f);
            d.gauges[1].state = want;
        }
        // One bar, two meanings: reload progress while reloading, otherwise the rounds left, so 12
        // of 30 stands at 0.4. A zero maximum reads as empty.
        gauge_frame(d.gauges[1], want ? (s.reload_frames > 0 ? float(s.reload_progress) / float(s.reload_frames) : 0.0f)
                                      : (s.mag_size > 0 ? float(s.rounds) / float(s.mag_size) : 0.0f));
    }
    // The special gauge.
    if (in.special_delay == 0 && in.special_gauge > 0) {
        if (!d.gauges[2].obj || d.gauges[2].state != 1) {
            elem_setup(d.gauges[2], layout, "special", 10.0f);
            d.gauges[2].state = 1;
        }
        gauge_frame(d.gauges[2], 1.0f - in.special_gauge);
    } else if (d.gauges[2].state == 1) {
        elem_stop(d.gauges[2]);
        d.gauges[2].state = 0;
    }
    special_charge(d, layout);
    // The filter covers the special part while the special is neither on nor selected.
    if (d.gauges[5].obj) aet_obj_set_visible(&d.gauges[5].obj, !(in.status_word & 2) && in.cur_slot != 3);
    charge_gauges(d, e, layout);
    cannon_gauges(d, e, layout);
    // "batu": not ready to fire.
    const bool batu = row.flag[1] && ((in.special_mode && in.task_flag_byte) || (in.state_word & 0x40));
    if (batu != bool(d.gauges[14].state)) {
        if (batu)
            elem_setup(d.gauges[14], layout, "batu", 10.0f);
        else
            elem_stop(d.gauges[14]);
        d.gauges[14].state = batu ? 1 : 0;
    }
    // The status text.
    int status = 0;
    // Only one text fits, so the order decides: an empty weapon reads as empty even if it is also
    // overheated.
    if (out_of_ammo(e))
        status = 1;
    else if (e.reloading)
        status = 2;
    else if (e.overheat_timer > 0 || e.charge_level == 4)
        status = 3;
    if (status != d.gauges[15].state) {
        static const char* const names[] = {nullptr, "empty", "reload", "overheat"};
        if (status)
            aet_obj_setup_segment_loop(layout, 0x10000, &d.gauges[15].obj, names[status], "loop_st", "loop_end", "loop_st", "loop_end", 10.0f);
        else
            elem_stop(d.gauges[15]);
        d.gauges[15].state = status;
    }
    const float ft = float(arms_ticks());
    // The special parts fade in six times as fast as they fade out, between 0 and kFrameRate. The
    // cannon's fade jumps to its full value while charging and then runs down.
    const bool special_on = in.special_gauge < 1.0f || (in.status_word & 2) || in.cur_slot == 3;
    d.special_fade = special_on ? std::min(kFrameRate, d.special_fade + ft * 6.0f) : std::max(0.0f, d.special_fade - ft);
    d.cannon_fade = (cannon && e.charge > 0) ? kFrameRate * 0.5f : std::max(0.0f, d.cannon_fade - ft);
    for (DispElem& g : d.gauges)
        if (g.obj) aet_obj_update(g.obj);
}

void gauges_draw(ArmsDispImpl& d) {
    // Both bits must be set; one alone draws nothing.
    if ((d.info.state_word & 0x180) != 0x180) return;
    const ArmsInfoSlot& e = d.info.slots[std::clamp(d.info.cur_slot, 0, 3)];
    for (int i = 0; i < 16; ++i) {
        DispElem& g = d.gauges[i];
        if (!elem_live(g)) continue;
        float a = g_alpha();
        // Elements 2, 3 and 5 belong to the special and share its fade. The cannon's bar has its
        // own, but stays fully visible at level 4.
        if (i == 2 || i == 3 || i == 5) a *= d.special_fade / kFrameRate;
        if (i == 13) a *= e.charge_level == 4 ? 1.0f : std::min(1.0f, d.cannon_fade / (kFrameRate * 0.5f));
        aet_obj_set_alpha(&g.obj, a);
        aet_obj_draw(g.obj);
    }
}

// Whether the enemy-direction arrow may show: a direction target is named and the
// pilot's record does not hide it.
bool arrow_allowed(const ArmsDispImpl& d) {
    // -1 names no target. Without a local player there is no record that could hide the arrow.
    if (d.info.direction_target == -1) return false;
    if (!has_local_player()) return true;
    return !arms_direction_arrow_hidden(get_local_player_index());
}

// The arrow's world place: the raw sight point (70 pixels lower on the screen) at the
// depth that keeps its size under every field of view.
bool arrow_place(Vec3& out) {
    float sp[2];
    if (!arms_set_sight(sp, true)) return false;
    const GeomCamera& cam = geom_camera();
    const float half_h = cam.screen_height() * 0.5f;
    const float tan_half = (cam.focal_length() > 0 && half_h > 0) ? half_h / cam.focal_length() : 0.0f;
    if (!(tan_half > 0)) return false;
    // The depth is scaled by the view. At a half angle of 25 degrees it is 6.76 units; at half
    // that tangent it is 13.52, so the arrow keeps the same size on screen.
    const float z = -6.76f * std::tan(25.0f * 3.14159265f / 180.0f) / tan_half;
    calc_view_position_scaled({sp[0], sp[1] + 70.0f, z}, out);
    return true;
}

// Updates both parts of the direction display: the flat element near the sight and the arrow
// model. The visibility is written before the early return, so an arrow that is no longer allowed
// is hidden as well.
void arrow_update(ArmsDispImpl& d) {
    const bool active = arrow_allowed(d);
    d.arrow_active = active ? 1 : 0;
    if (d.enemy_dir.obj) {
        aet_obj_set_pos(&d.enemy_dir.obj, 0, -170, 0);
        aet_obj_set_visible(&d.enemy_dir.obj, active);
        aet_obj_update(d.enemy_dir.obj);
    }
    OsoInstance* inst = oso_get_instance(d.arrow_obj);
    OsoNode* root = inst ? oso_get_node(0, inst) : nullptr;
    if (root) root->flags = active ? (root->flags & ~OSON_HIDDEN) : (root->flags | OSON_HIDDEN);
    if (!active) return;
    Vec3 v{}, target{};
    Mat4 bone2;
    // The model needs a place, the local robot's bone and the target's position; if one is
    // missing, it is not placed this time.
    if (!arrow_place(v) || !has_local_player() || !get_player_bone2_matrix(get_local_player_index(), bone2) ||
        !get_player_position(d.info.direction_target, target))
        return;
    Vec3 anchor;
    // The direction is measured from a fixed offset on the robot's bone 2, not from the arrow's
    // own place in front of the camera.
    mat_transform_point(bone2, {0.344f, 2.68f, 1.5157f}, anchor);
    Vec3 dir = vec3_sub(target, anchor);
    vec3_normalize(dir);
    d.arrow_angle += 6.2831853f / (kFrameRate * 6.0f) * arms_dt();
    // Kept within one turn, so the angle does not grow until small steps are lost to float
    // precision.
    d.arrow_angle = std::fmod(d.arrow_angle, 6.2831853f);
    Mat4 m;
    arms_disp_arrow_matrix(v, dir, d.arrow_angle, m);
    if (inst) {
        oso_set_node_matrix(d.arrow_obj, 0, m);
        oso_set_draw_layer(d.arrow_obj, 5);
        oso_draw(d.arrow_obj, -1.0f);
    }
}

}  // namespace

// ---- the display ----

void arms_disp_arrow_matrix(const Vec3& at, const Vec3& dir, float angle, Mat4& out) {
    // The rotation that turns X toward dir (Y kept as near the world's up as it can be).
    Vec3 x = dir;
    if (vec3_dot(x, x) < 1e-12f) x = {1, 0, 0};
    vec3_normalize(x);
    Vec3 z = vec3_cross(x, {0, 1, 0});
    // A vertical direction has no cross product with the world's up, so another axis takes over:
    // straight up gives Z = (-1, 0, 0) and Y = (0, 0, -1).
    if (vec3_dot(z, z) < 1e-10f) z = vec3_cross(x, {0, 0, -1});
    vec3_normalize(z);
    const Vec3 y = vec3_cross(z, x);
    mat_identity(out);
    out.m[0] = x.x, out.m[4] = x.y, out.m[8] = x.z;
    out.m[1] = y.x, out.m[5] = y.y, out.m[9] = y.z;
    out.m[2] = z.x, out.m[6] = z.y, out.m[10] = z.z;
    float sc[2];
    math_sincos(angle, sc);
    mat_rot_y_sc(out, sc[0], sc[1]);
    // Only the 3x3 part is scaled, and the position is written afterwards, so the arrow shrinks in
    // place.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) out.m[4 * r + c] *= 0.12f;
    out.m[3] = at.x, out.m[7] = at.y, out.m[11] = at.z;
}

// Brings a new or used display to its starting state. Old elements and the arrow model are
// released before their holders are filled again, which would otherwise lose them.
void arms_disp_reset(ArmsDispImpl& d) {
    for (DispElem& p : d.panel) arms_holder_release(p);
    for (DispElem& g : d.gauges) arms_holder_release(g);
    arms_holder_release(d.enemy_dir);
    arms_disp_sight_free(d);
    d.info = ArmsInformation{};
    d.sight = SightBlock{};
    d.sight.relation = 2;
    d.last_arms = 1011;
    d.latch_slot3 = d.style = d.latch_bit5 = 0;
    // The special parts start fully visible and fade from there.
    d.special_fade = kFrameRate;
    build_panel(d, 0);
    arms_disp_sight_reset(d);
    d.arrow_angle = 0;
    oso_destroy(&d.arrow_obj);
    OsoDesc arrow;
    arrow.id = 0x43f000;
    d.arrow_obj = oso_create_desc(arrow);
    elem_setup(d.enemy_dir, kGauge, "enemy_direction", 5.0f);
    d.enemy_dir.state = 3;
}

// The holder owns the display. One already in it is destroyed first, so a repeated call starts
// over instead of leaking.
bool arms_disp_create(ArmsDispImpl** holder) {
    if (!holder) return false;
    if (*holder) arms_disp_destroy(holder);
    *holder = new ArmsDispImpl();
    arms_disp_reset(**holder);
    return true;
}

// A null info keeps the last record, and the elements still advance. The sight comes before the
// gauges because gauges_update reads d.sight to choose its row and to notice a change of the
// special.
void arms_disp_update(ArmsDispImpl** holder, const ArmsInformation* info) {
    if (!holder || !*holder) return;
    ArmsDispImpl& d = **holder;
    if (info) d.info = *info;
    panel_update(d);
    arms_disp_sight_update(d, d.info);
    gauges_update(d);
    arrow_update(d);
}

void arms_disp_draw(ArmsDispImpl& d) {
    panel_draw(d);
    arms_disp_sight_draw(d, d.info);
    gauges_draw(d);
    if (d.arrow_active) oso_draw_now(d.arrow_obj);
    if (d.arrow_active && elem_live(d.enemy_dir)) aet_obj_draw(d.enemy_dir.obj);
}

// Releases the elements before the memory goes, since the panel's callbacks hold the display's
// address. The holder ends up null, so a second call does nothing.
void arms_disp_destroy(ArmsDispImpl** holder) {
    if (!holder || !*holder) return;
    ArmsDispImpl& d = **holder;
    for (DispElem& p : d.panel) arms_holder_release(p);
    for (DispElem& g : d.gauges) arms_holder_release(g);
    arms_holder_release(d.enemy_dir);
    arms_disp_sight_free(d);
    oso_destroy(&d.arrow_obj);
    delete *holder;
    *holder = nullptr;
}
