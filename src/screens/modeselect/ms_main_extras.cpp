// The main mode-select screen's rule information, second-battle hours, rush plates, event
// information texts, tab buttons and the closing parts of a choice.
#include <algorithm>

#include "base/bytes.h"
#include "card/card_services.h"
#include "card/pdata.h"
#include "core/core_imports.h"
#include "core/genparam.h"
#include "score/score_tables.h"
#include "screens/modeselect/ms_callbacks.h"
#include "screens/modeselect/ms_main.h"
#include "ui2d/aet.h"
#include "render/spr_shapes.h"

namespace {

// Fills in the finer parts of the mode-select screen: rule icons and stage names, battle hours,
// rush and event plates, first-win marks, ribbon markers and the two tab buttons. extras_begin
// stores the entry inputs, picks a rule for each battle, binds callbacks to objects that are
// already built, builds its own plates, and ends by running extras_update once. extras_update then
// counts the stage rotation, switches the rush plates and drives the closing part of a choice.
// extras_begin reads `rules`, `rush_state_display`, `tab` and the own profile record, so these
// must be set before it runs.
constexpr uint32_t kMainLayout = 0x40001;
constexpr uint32_t kEffectLayout = 0x20088;
constexpr float kPriority = 7.0f;
constexpr int kRotationFrames = 180;
// Any one of the three bits counts as an open window; the combined mask is 0x380.
constexpr uint32_t kRushOpen = 0x80 | 0x100 | 0x200;

// The draw flag follows the outcome: a failed setup releases the object and clears the flag, so a
// slot used before does not stay marked for drawing. Callers test `obj` afterwards, before they
// bind callbacks to it.
void looped(AetSlot& s, const char* comp) {
    if (!aet_obj_setup_segment_loop(kMainLayout, 0, &s.obj, comp, "loop_st", "loop_end", "loop_st", "loop_end",
                                    kPriority)) {
        aet_obj_release(&s.obj);
        s.flags &= ~uint32_t(AET_SLOT_DRAW);
        return;
    }
    s.flags |= AET_SLOT_DRAW;
}
void shown(AetSlot& s, bool on) {
    if (s.obj) aet_obj_set_visible(&s.obj, on);
}
// No end marker is given and no loop is set, so the object runs out of its loop. extras_update
// relies on that when it waits for the button to finish.
void closing(AetSlot& s) {
    if (s.obj) aet_obj_set_segment(&s.obj, "loop_end", nullptr);
}

// The stage nodes read the screen's current stage value, so a rotation needs no new binding.
bool cb_stage_ref(SprDraw* s, uintptr_t value) {
    // `value` is the address of an element of ModeSelectMain::info_stage, not a stage. The screen
    // object must therefore stay at its address for as long as a bound node can be drawn.
    const uint32_t* v = reinterpret_cast<const uint32_t*>(value);
    return v ? aet_cb_stage_name(s, *v) : true;
}

// `which` is 0 for the national battle, 1 for the second and 2 for the clan battle. The result is
// a valid rule index or -1, so callers have only one "no rule" value to handle.
int default_rule(int which, int second_schedule) {
    if (which == 1 && second_schedule == 0) return -1;
    const int cls = std::clamp(pdata_get_class(), 0, 45);
    // Each rank table is indexed by class, hence the clamp to 0..45. The byte is signed: 0xFF
    // reads as -1 and ends as "no rule" in the range check below.
    int r = int8_t(gen_param_live()[(which == 1 ? GP_RANK_RULE2_OFS : GP_RANK_RULE_OFS) + size_t(cls)]);
    if (which == 2) {
        // The clan battle's: the national battle's unless the team record names one (the
        // group's rule when in a group, else the clan's; one outside the templates leaves it).
        int32_t w[pdteam::WORDS];
        pdata_team_record(w);
        if (w[pdteam::CLAN_ID] != 0) {
            const int32_t v = w[pdteam::GROUP_ID] != 0 ? w[pdteam::GROUP_RULE] : w[pdteam::CLAN_RULE];
            if (v >= 0 && v < GP_RULE_COUNT) r = int(v);
        }
    }
    return r >= 0 && r < GP_RULE_COUNT ? r : -1;
}

// The pointer is used at once, so `index` has to be a real rule index; callers replace a missing
// rule by 0 first.
MsRuleBytes rule_bytes(int index) {
    const uint8_t* r = gen_param_rule(index);
    MsRuleBytes b;
    b.b12 = r[12], b.b13 = r[13], b.b14 = r[14], b.b15 = r[15], b.b29 = r[29], b.b31 = r[31], b.b254 = r[254];
    return b;
}

}  // namespace

MsBadgeInputs ms_badge_inputs_now(int second_schedule, uint16_t regular_event, uint16_t coop_event) {
    MsBadgeInputs in;
    // The schedule argument matters only to the second battle, so the 1 here has no effect. With
    // no valid rule, the badge inputs come from rule 0 rather than from a negative index.
    in.national = rule_bytes(std::max(default_rule(0, 1), 0));
    in.has_second = second_schedule != 0;
    if (in.has_second) in.second = rule_bytes(std::max(default_rule(1, second_schedule), 0));
    const uint8_t* gp = gen_param_live();
    in.gen_56 = gp[0x56];
    in.gen_64 = gp[0x64];
    in.tuning_67 = score_reward_factor(true);
    // One buffer serves both events in turn, so whatever is needed from the regular event must be
    // copied out before the co-operative lookup overwrites it. An id of 0 means no event and skips
    // the lookup, leaving the has_ flag at its default.
    uint8_t rec[GP_EVENT_SIZE];
    if (regular_event && gen_param_find_event(rec, regular_event) >= 0) {
        in.has_event = true;
        in.event_832 = bytes::get_u16le(rec + 832);
    }
    if (coop_event && gen_param_find_event(rec, coop_event) >= 0) {
        in.has_coop = true;
        const int r = int8_t(rec[GP_EVENT_RULE_INDEX_OFS]);
        in.coop = rule_bytes(r >= 0 && r < GP_RULE_COUNT ? r : 0);
    }
    in.grade_sum = core_imports().grade_sum();
    return in;
}

// Columns without a case of their own, such as 0 and 7, share the plain "effect_1" marker, so the
// result is never null.
const char* ms_effect_marker_comp(int column) {
    switch (column) {
    case 1: return "effect_1_big";
    case 2: return "effect_5";
    case 3: return "effect_10";
    case 4: return "effect_20";
    case 5: return "effect_50";
    case 6: return "effect_100";
    case 8: return "effect_1_1";
    default: return "effect_1";
    }
}

// The two flag bits have opposite senses: 0x40 set means no requests, while 0x80 clear means no
// orders. A flag word of 0x40 thus shows both icons and 0x80 shows neither. A null rule shows none
// of the three.
MsRuleIcons ms_rule_icons(const uint8_t* rule) {
    MsRuleIcons i;
    if (!rule) return i;
    const uint32_t flags = bytes::get_u32le(rule);
    i.rotates = int8_t(rule[30]) > 0;
    i.no_requests = (flags & 0x40) != 0;
    i.no_orders = !(flags & 0x80);
    return i;
}

// At most one of the two plates is made, since 41 needs the second battle absent and 42 needs it
// scheduled. Plate 42 also accepts a usable second battle, but only within its hours (schedule 2).
bool ms_rush_plate_made(int object, const MsEntryRules& r, const MsEntryInputs& in, int rush_state, bool qualifies) {
    if (rush_state <= 0 || !qualifies) return false;
    const bool second = in.second_schedule != 0;
    if (object == 41) return !second && r.usable(1);
    if (object == 42) return second && (r.usable(1) || (r.usable(2) && in.second_schedule == 2));
    return false;
}

// The text stands in for an entry that cannot be chosen: there is an event and card play is on,
// but the entry is neither enabled nor locked. Once the entry is enabled, the plate goes away.
bool ms_info_text_shown(int object, const MsEntryRules& r, const MsEntryInputs& in) {
    const int e = object == 45 ? 4 : object == 55 ? 6 : -1;
    if (e < 0) return false;
    const uint16_t id = e == 4 ? in.regular_event : in.coop_event;
    return id && !r.enabled[e] && in.card_play && !r.locked[e];
}

void ModeSelectMain::extras_begin(ModeSelectWork* w, const MsEntryInputs& in) {
    inputs = in;
    closing_button = -1;
    choice_closed = false;
    rotation_timer = kRotationFrames;
    // Rule information of the national (19), second (20) and clan (23, 50) battles.
    for (int k = 0; k < 3; ++k) {
        info_rule[k] = default_rule(k, in.second_schedule);
        if (info_rule[k] < 0 || info_rule[k] >= GP_RULE_COUNT) info_rule[k] = -1;
        info_rotation[k] = 0;
        // 0x8000 is the same value the fields start with and is used when there is no rule.
        // Otherwise the display starts at rotation entry 0, matching the index reset above.
        info_stage[k] = info_rule[k] < 0 ? 0x8000u : ms_stage_value(info_rule[k], 0);
    }
    struct InfoNodes {
        int object, rule;
        const char *stage, *rotation;
    };
    static const InfoNodes kInfo[3] = {{19, 0, "zen_txt01_DM", "zen_rote_DM"},
                                       {20, 1, "zen_txt01_DM", "zen_rote_DM"},
                                       {23, 2, nullptr, "clan_rote_DM"}};
    for (const InfoNodes& n : kInfo) {
        AetSlot& s = objects[n.object];
        if (!s.obj) continue;
        const int rule = info_rule[n.rule];
        const MsRuleIcons icons = ms_rule_icons(rule >= 0 ? gen_param_rule(rule) : nullptr);
        // Binding the address lets extras_update change the stage by writing to info_stage. Object
        // 23 has no stage node; the clan stage is shown by object 50 below.
        if (n.stage) aet_node_set_callback(n.stage, &s.obj, cb_stage_ref, uintptr_t(&info_stage[n.rule]));
        aet_node_set_callback(n.rotation, &s.obj, n.rule == 2 ? aet_cb_clan_rotation_icon : aet_cb_rotation_icon,
                              icons.rotates);
        aet_node_set_callback(n.rule == 2 ? "clan_dwep_DM" : "zen_dwep_DM", &s.obj, aet_cb_no_request_icon,
                              icons.no_requests);
        aet_node_set_callback("hpn_DM", &s.obj, aet_cb_no_orders_icon, rule >= 0 && icons.no_orders);
        // The rule goes through intptr_t so that -1 is sign-extended and the callback can still
        // recognise "no rule" after casting back.
        aet_node_set_callback("rule_DM", &s.obj, aet_cb_rule_kind_icon, uintptr_t(intptr_t(rule)));
    }
    if (rules.enabled[5] && !rules.no_team && !rules.locked[5]) {
        // This plate reads the same info_stage entry as the clan rule, so it follows the clan
        // rotation without further work.
        looped(objects[50], "m_btn_clan_stage_name");
        if (objects[50].obj) aet_node_set_callback("clan_txt01_DM", &objects[50].obj, cb_stage_ref, uintptr_t(&info_stage[2]));
    }
    // The second battle's hours: the parameters' window, start | end << 16 (negative unset).
    const uint32_t hours = uint32_t(uint16_t(gen_param_i16(0x4e))) | uint32_t(uint16_t(gen_param_i16(0x50))) << 16;
    const bool hours_set = !(hours & 0x8000) || !(hours & 0x80000000u);
    if (in.second_schedule != 0 && !rules.locked[2] && hours_set) {
        looped(objects[38], "zen_2_info_time");
        if (objects[38].obj) {
            const bool within = in.second_schedule == 2;
            // The composition holds a text node for each case. The one that does not apply gets
            // the empty callback, so that only one of them carries the hours.
            aet_node_set_callback(within ? "time_txt_2_DM" : "time_txt_1_DM", &objects[38].obj, aet_cb_hours_text, hours);
            aet_node_set_callback(within ? "time_txt_1_DM" : "time_txt_2_DM", &objects[38].obj, aet_cb_nothing, 0);
        }
    }
    // The rush challenge plates.
    const bool qualifies = ms_rush_player_qualifies(w->rush_event, -1);
    for (int o : {41, 42}) {
        if (!ms_rush_plate_made(o, rules, in, rush_state_display, qualifies)) continue;
        looped(objects[o], o == 41 ? "zen_info_rush" : "zen_info_rush2");
        if (!objects[o].obj) continue;
        aet_node_set_callback("txt_num_DM", &objects[o].obj, aet_cb_rush_window_names, w->rush_event);
        aet_node_set_callback("txt_DM", &objects[o].obj, aet_cb_rush_window_hours, w->rush_event);
    }
    // The event information texts.
    if (ms_info_text_shown(45, rules, in)) {
        looped(objects[45], "m_btn_event_info_txt");
        if (objects[45].obj) aet_node_set_callback("info_txt_DM", &objects[45].obj, aet_cb_event_info_text, in.regular_event);
    }
    if (ms_info_text_shown(55, rules, in)) {
        looped(objects[55], "m_btn_coop_info_txt");
        if (objects[55].obj) aet_node_set_callback("info_txt_DM", &objects[55].obj, aet_cb_event_info_text, in.coop_event);
    }
    // The first-win bonuses: the player's daily and weekly award counters of the stats block.
    if (objects[4].obj) {
        PlayerStats st;
        pdata_get_stats(st);
        const MsFirstWin f = ms_first_win(st.b[rsltstats::FIRST_WIN], st.b[rsltstats::FIRST_WIN + 1], gen_param_live() + 0x68);
        // The composition carries both marks of each pair, and the one that does not apply is
        // hidden: with f.daily set, "day_off" goes and "day_on" stays.
        aet_node_set_visible_by_name(f.daily ? "day_off" : "day_on", &objects[4].obj, false);
        aet_node_set_visible_by_name(f.weekly ? "week_off" : "week_on", &objects[4].obj, false);
    }
    // The effect markers over the own profile's ribbon counters, placed by the profile's
    // "ribbon" region.
    aet_obj_free_array(effect_markers, 12);
    {
        const MsProfileRecord& own = panel.records[msprof::OWN];
        SprCounterEntry entries[SPR_COUNTER_ENTRIES];
        // The count is limited to the 12 marker slots. Marker i uses layout entry i, so a marker
        // that fails to build leaves a gap and does not shift the others. Without the region, the
        // positions count from the origin.
        const int n = std::clamp(spr_counter_layout(entries, own.ribbons[0], own.ribbons[1], own.ribbons[2]), 0, 12);
        int32_t at[2] = {};
        const bool placed = aet_get_region(at, kMainLayout, "ribbon", 0);
        for (int i = 0; i < n; ++i) {
            AetSlot& s = effect_markers[i];
            if (!aet_obj_setup_segment_loop(kEffectLayout, 0, &s.obj, ms_effect_marker_comp(entries[i].column), nullptr,
                                            "loop_st", "loop_st", "loop_end", kPriority)) {
                aet_obj_release(&s.obj);
                continue;
            }
            s.flags |= AET_SLOT_DRAW;
            aet_obj_set_pos(&s.obj, entries[i].x + (placed ? float(at[0]) : 0.0f),
                            entries[i].y + (placed ? float(at[1]) : 0.0f), 0.0f);
        }
    }
    // The tab buttons: the current one active.
    for (int t = 0; t < 2; ++t) {
        AetSlot& s = objects[15 + t];
        const char* comp = t == 0 ? "friend_tab_friend" : "friend_tab_sobi";
        // Both branches settle in the loops that tabs_play uses later: "loop_active" for the
        // current tab and "loop_inactive" for the other.
        const bool current = t == tab;
        const bool ok = current ? aet_obj_setup_segment_loop(kMainLayout, 0, &s.obj, comp, nullptr, "inactive_st",
                                                             "loop_active", "change_to_inactive", kPriority)
                                : aet_obj_setup_segment_loop(kMainLayout, 0, &s.obj, comp, "inactive_st",
                                                             "change_to_active", "loop_inactive", "inactive_end",
                                                             kPriority);
        if (ok) {
            s.flags |= AET_SLOT_DRAW;
        } else {
            aet_obj_release(&s.obj);
            s.flags &= ~uint32_t(AET_SLOT_DRAW);
        }
    }
    // Running one update here gives the rush plates their right visibility before the first draw.
    // It also takes the rotation timer from 180 to 179.
    extras_update(w);
}

// `to` must be 0 or 1 and differ from `from`, otherwise nothing plays. A `from` outside 0..1 is
// accepted and animates only the newly active tab.
void ModeSelectMain::tabs_play(int from, int to) {
    if (from == to || to < 0 || to > 1) return;
    if (AetSlot& s = objects[15 + to]; s.obj)
        aet_obj_set_segment_loop(&s.obj, "change_to_active", "loop_active", "loop_active", "change_to_inactive");
    if (from >= 0 && from <= 1)
        if (AetSlot& s = objects[15 + from]; s.obj)
            aet_obj_set_segment_loop(&s.obj, "change_to_inactive", "loop_inactive", "loop_inactive", "inactive_end");
}

void ModeSelectMain::extras_update(ModeSelectWork* w) {
    // Rotation: every three seconds each rotating rule shows its next stage.
    if (--rotation_timer <= 0) {
        rotation_timer = kRotationFrames;
        for (int k = 0; k < 3; ++k) {
            if (info_rule[k] < 0) continue;
            const uint8_t* r = gen_param_rule(info_rule[k]);
            if (!ms_rule_icons(r).rotates) continue;
            // Every rule keeps its own position, but they share one timer, so their stages change
            // on the same frame. The nodes bound to info_stage pick up the new value when next
            // drawn.
            info_rotation[k] = ms_rotation_next(info_rotation[k], r + 4);
            info_stage[k] = ms_stage_value(info_rule[k], info_rotation[k]);
        }
    }
    // The rush plates while a window is open.
    const bool open = (w->rush_state & kRushOpen) != 0;
    // Plate 41 stays on screen and swaps its base when no window is open, whereas plate 42 is
    // hidden as a whole.
    if (objects[41].obj) {
        aet_node_set_visible_by_name("zen_info_rush_base1", &objects[41].obj, open);
        aet_node_set_visible_by_name("zen_info_rush_base2", &objects[41].obj, !open);
    }
    shown(objects[42], open);
    for (AetSlot& s : effect_markers)
        if (s.obj && (s.flags & AET_SLOT_DRAW)) aet_obj_update(s.obj);
    // A choice: its button plays its closing part, then loops again; the plates of the
    // chosen entry close with it.
    const int chosen = w->confirmed ? w->choice : (state >= 2 && state <= 4 ? 7 : -1);
    // choice_closed makes the closing part play once per choice. With choice 3, button 21 closes
    // and then loops again; `chosen` is still 3, and without the flag it would close over and
    // over. The flag is cleared at the end of this method once no choice stands.
    if (chosen >= 0 && chosen <= 7 && closing_button < 0 && !choice_closed) {
        closing_button = 18 + chosen;
        choice_closed = true;
        closing(objects[closing_button]);
        static const int kPlates[8][3] = {{-1, -1, -1}, {37, 41, -1}, {40, -1, -1}, {-1, -1, -1},
                                          {48, -1, -1}, {-1, -1, -1}, {58, 59, -1}, {-1, -1, -1}};
        for (int o : kPlates[chosen])
            if (o >= 0) closing(objects[o]);
    } else if (closing_button >= 0) {
        AetSlot& s = objects[closing_button];
        // A button that was not built counts as finished, so closing_button cannot stay stuck on
        // an empty slot.
        if (!s.obj || aet_obj_is_finished(&s.obj)) {
            if (s.obj) aet_obj_set_segment_loop(&s.obj, "loop_st", "loop_end", "loop_st", "loop_end");
            closing_button = -1;
        }
    }
    if (chosen < 0) choice_closed = false;
}
