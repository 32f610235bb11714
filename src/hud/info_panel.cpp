// The information panel's update: announcements, happenings, time extension, the co-op
// union messages and the ND port.
#include "hud/info_panel.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/gameflow.h"
#include "hud/battle_hud.h"
#include "hud/frame_clock.h"
#include "hud/hud_counters.h"
#include "hud/overlay_env.h"

namespace {
HudInfoPanelWork g_info;
HudInfoLinks g_links;

enum { SLOT_ANNOUNCE = 0, SLOT_UNION_STATE = 1, SLOT_EXTENSION = 2, SLOT_UNION = 3, SLOT_ORDER = 4,
       SLOT_HAPPENING = 5, SLOT_PORT = 7 };

struct UnionRow {
    const char* first;
    const char* second;
};
const UnionRow kUnion[18] = {
    {"union_mes01", nullptr}, {"union_mes02", nullptr}, {"union_mes09", nullptr}, {"union_mes06", nullptr},
    {"union_mes07", nullptr}, {"union_mes10", nullptr}, {"order_mes00", "order_mes01"}, {"order_mes04", "order_info04"},
    {"order_mes07", nullptr}, {"order_mes00", "order_mes02"}, {"order_mes05", "order_info04"}, {"order_mes07", nullptr},
    {"order_mes00", "order_mes03"}, {"order_mes06", "order_info04"}, {"order_mes07", nullptr},
    {"order_mes00", "union_mes03"}, {"union_mes04", "order_info04"}, {"union_mes05", "order_mes07"},
};

bool link_true(bool (*f)()) { return f && f(); }
float layer() { return link_true(g_links.sortie_screen_open) ? 20.0f : 11.0f; }
bool is_core(int id) { return id >= 18 && id <= 27; }
bool coop() { return is_coop_battle() || battle_hud_work().rule.battle_kind == 3; }

bool slot_play(int slot, const char* comp, float priority, uint32_t flags = 0) {
    AetSlot& s = g_info.slots[slot];
    if (!aet_obj_setup_comp(kInfoLayout, flags, &s.obj, comp, priority)) return false;
    s.flags = 3;
    g_info.play_state[slot] = 1;
    return true;
}
void slot_stop(int slot) {
    AetSlot& s = g_info.slots[slot];
    if (s.obj) aet_obj_stop(&s.obj);
    s.flags = 0;
    g_info.play_state[slot] = 0;
}
bool slot_done(int slot) {
    const AetSlot& s = g_info.slots[slot];
    return !s.obj || !(s.obj->flags & AET_OBJ_SETUP) || (s.obj->flags & AET_OBJ_FINISHED);
}

void announcements(BattleHudWork* w) {
    HudInfoPanelWork& p = g_info;
    if (p.announce_request != -1) {
        const int id = p.announce_request;
        p.announce_request = -1;
        const bool core_busy = p.busy && is_core(p.announce_current);
        if (is_core(id) && w->remain_frames < seconds_to_frames(11.0f)) {
            // Too late in the battle for a core notice.
        } else if (is_core(id) && core_busy) {
            p.announce_queued = id;
        } else if (const char* comp = hud_info_announce_comp(id)) {
            if (slot_play(SLOT_ANNOUNCE, comp, 20.0f, id == 7 ? uint32_t(AET_OBJ_PAUSED) : 0u)) {
                p.announce_current = id;
                p.busy = 1;
            }
        }
    }
    if (p.announce_current == -1) return;
    if (slot_done(SLOT_ANNOUNCE) || (w->flags & HUD_BATTLE_OVER)) {
        if (p.announce_current != -1 && (w->flags & HUD_BATTLE_OVER)) slot_stop(SLOT_ANNOUNCE);
        p.announce_current = -1;
        p.busy = 0;
        p.trigger = 0;
        if (p.announce_queued != -1) {
            p.announce_request = p.announce_queued;
            p.announce_queued = -1;
        }
        return;
    }
    if (p.announce_current == 7) {
        const float left = coop() ? w->event_remain_sec : float(w->remain_frames) / kFrameRate;
        AetObj* o = p.slots[SLOT_ANNOUNCE].obj;
        int sec = int(std::ceil(std::max(0.0f, left)));
        if (o) sec = std::clamp(sec, int(o->start), std::max(int(o->start), int(o->end) - 1));
        p.countdown_value = sec;
        if (o) aet_obj_set_frame(&p.slots[SLOT_ANNOUNCE].obj, float(sec));
    }
}

void happening_info(BattleHudWork* w) {
    HudInfoPanelWork& p = g_info;
    if (p.happening_request != -1) {
        const int id = p.happening_request;
        p.happening_request = -1;
        if (const char* comp = hud_info_happening_comp(id)) {
            if (slot_play(SLOT_HAPPENING, comp, layer())) {
                p.happening_current = id;
                hud_cue(66886, 2);
            }
        }
    }
    if (p.happening_current == -1) return;
    if (slot_done(SLOT_HAPPENING) || (w->flags & HUD_BATTLE_OVER)) {
        slot_stop(SLOT_HAPPENING);
        p.happening_current = -1;
        return;
    }
    const bool hide = link_true(g_links.boss_intro_hides) || (w->flags & HUD_BATTLE_OVER);
    aet_obj_set_visible(&p.slots[SLOT_HAPPENING].obj, !hide);
}

void happening_counters() {
    HudInfoPanelWork& p = g_info;
    HudHappening list[kHappeningMax] = {};
    const int n = g_links.happenings ? std::clamp(g_links.happenings(list), 0, kHappeningMax) : 0;
    for (HudHappeningNode& node : p.happenings) node.index = -1;
    for (int i = 0; i < n; ++i) {
        HudHappeningNode* found = nullptr;
        for (HudHappeningNode& node : p.happenings)
            if (node.used && node.kind == list[i].kind) found = &node;
        if (found) {
            found->index = i;
            continue;
        }
        if (!list[i].running) continue;
        for (HudHappeningNode& node : p.happenings) {
            if (node.used) continue;
            node = HudHappeningNode{};
            node.used = true;
            node.kind = list[i].kind;
            node.index = i;
            break;
        }
    }
    const float step = frame_clock().step;
    int position = 0;
    for (HudHappeningNode& node : p.happenings) {
        if (!node.used) continue;
        const bool running = node.index >= 0 && list[node.index].running;
        if (node.index >= 0) node.seconds = std::max(0.0f, list[node.index].seconds);
        switch (node.state) {
        case 0:
            if (aet_obj_setup_segment_loop(kInfoLayout, 0, &node.obj, "happning_count", nullptr, "loop_st", "loop_st",
                                           "loop_end", layer()))
                aet_node_set_callback("txt_DM", &node.obj, hud_draw_happening_icon, uintptr_t(node.kind));
            node.target_y = 21.0f * float(position) + (position > 0 ? 30.0f : 0.0f);
            node.y = node.target_y;
            node.state = 1;
            break;
        case 1: {
            const int whole = int(node.seconds) % 1000;
            const int hundredths = int((node.seconds - std::floor(node.seconds)) * 100.0f);
            aet_node_set_callback("count1_DM", &node.obj, hud_draw_happening_count, uintptr_t(uint32_t(whole) << 16));
            aet_node_set_callback("count2_DM", &node.obj, hud_draw_happening_count,
                                  uintptr_t((uint32_t(hundredths) << 16) | 1u));
            node.target_y = 21.0f * float(position) + (position > 0 ? 30.0f : 0.0f);
            if (!running) {
                aet_obj_clear_segment(&node.obj);
                hud_cue(66968, 2);
                node.state = 2;
            }
            break;
        }
        default:
            if (aet_obj_is_finished(&node.obj)) {
                aet_obj_release(&node.obj);
                node.used = false;
                continue;
            }
            break;
        }
        const float move = 2.0f * step;
        if (node.y < node.target_y) node.y = std::min(node.target_y, node.y + move);
        else if (node.y > node.target_y) node.y = std::max(node.target_y, node.y - move);
        if (node.obj) {
            node.obj->pos[1] = node.y;
            aet_obj_update(node.obj);
        }
        ++position;
    }
}

void time_extension(BattleHudWork* w) {
    if (w->rule.battle_kind != 2 || !(w->flags & HUD_LIMIT_CHANGED)) return;
    const bool defending = link_true(g_links.own_team_owns_all_points);
    if (!slot_play(SLOT_EXTENSION, defending ? "timeextend_def" : "timeextend_atk", layer())) return;
    hud_cue(defending ? 66280 : 66281, 2);
    const uint32_t value = (uint32_t(std::lround(w->time_extension_sec)) & 0xFFFFu) | (defending ? 0x10000u : 0u);
    for (const char* node : {"tenum_l_DM", "tenum_n_DM"})
        aet_node_set_callback(node, &g_info.slots[SLOT_EXTENSION].obj, hud_draw_extension_number, value);
}

void union_messages(BattleHudWork* w) {
    HudInfoPanelWork& p = g_info;
    const bool second_request = p.union_request == kUnionNone && p.union_request2 != kUnionNone;
    const int index = p.union_request != kUnionNone ? p.union_request : p.union_request2;
    if (index != kUnionNone) {
        if (second_request) p.union_request2 = kUnionNone;
        else p.union_request = kUnionNone;
        const UnionRow& row = kUnion[index];
        const bool hold = !second_request && row.second;
        const char* comp = second_request && row.second ? row.second : row.first;
        if (slot_play(SLOT_UNION, comp, layer())) {
            p.union_current = index;
            p.union_hold = hold ? 1 : 0;
            p.union_second = second_request ? 1 : 0;
            int cue = -1;
            if (index == 2) cue = 66611;
            else if (index == 5) cue = 66731;
            else if (index == 6 || index == 9 || index == 12 || index == 15) cue = 66625;
            else if (index == 8 || index == 11 || index == 14) cue = 66626;
            else if (index == 17) cue = second_request ? 66626 : 66598;
            if (cue >= 0) hud_cue(cue, 2);
        }
    }
    if (p.union_current == kUnionNone) return;
    if (w->flags & HUD_BATTLE_OVER) {
        slot_stop(SLOT_UNION);
        p.union_current = kUnionNone;
        return;
    }
    if (slot_done(SLOT_UNION)) {
        const UnionRow& row = kUnion[p.union_current];
        if (p.union_hold && row.second && slot_play(SLOT_UNION, row.second, layer())) {
            p.union_hold = 0;
            p.union_second = 1;
        } else {
            slot_stop(SLOT_UNION);
            p.union_current = kUnionNone;
        }
    }
}

void nd_port(BattleHudWork* w) {
    if (w->rule.battle_kind != 6) return;
    HudInfoPanelWork& p = g_info;
    float to_open = 0, to_close = 0, open_len = 0, closed_len = 0;
    const bool known = g_links.nd_port && g_links.nd_port(&to_open, &to_close, &open_len, &closed_len);
    AetObj** o = &p.slots[SLOT_PORT].obj;
    switch (p.port_state) {
    case 0:
        aet_obj_ensure(o);
        p.port_state = 1;
        break;
    case 1:
        if (slot_play(SLOT_PORT, "ndport_off", layer())) p.port_state = 2;
        break;
    case 2:
        p.port_seconds = std::max(0.0f, to_open);
        aet_node_set_callback("ndport_nm_off_DM", o, hud_draw_port_off_number, uintptr_t(int(std::ceil(p.port_seconds))));
        if (known && to_open <= 0 && open_len > 0) p.port_state = 3;
        break;
    case 3:
        if (slot_play(SLOT_PORT, "ndport_on", layer())) p.port_state = 4;
        break;
    default:
        p.port_seconds = std::max(0.0f, to_close);
        aet_node_set_callback("ndport_nm_on_DM", o, hud_draw_port_on_number, uintptr_t(int(std::ceil(p.port_seconds))));
        if (known && to_close <= 0 && closed_len > 0) p.port_state = 1;
        break;
    }
    const bool hide = link_true(g_links.sortie_screen_open) || link_true(g_links.boss_intro_hides);
    if (*o) aet_obj_set_visible(o, !hide);
}
}  // namespace

HudInfoPanelWork& hud_info_panel_work() { return g_info; }
void hud_info_panel_set_links(const HudInfoLinks& links) { g_links = links; }

const char* hud_info_announce_comp(int id) {
    static const char* kCore[10] = {"f_core_75", "f_core_50", "f_core_25", "f_core_10", "f_core_5",
                                    "e_core_75", "e_core_50", "e_core_25", "e_core_10", "e_core_5"};
    switch (id) {
    case 0: return "time_5hun";
    case 1: return "time_3hun";
    case 2: return "time_1hun";
    case 5: return "time_30byou";
    case 7: return "count_down";
    default: return is_core(id) ? kCore[id - 18] : nullptr;
    }
}

const char* hud_info_happening_comp(int id) {
    static const char* kComps[5] = {"happning_info1", "happning_info4", "happning_info5", "happning_info2",
                                    "happning_info3"};
    return id >= 0 && id < 5 ? kComps[id] : nullptr;
}

const char* hud_info_union_comp(int index, int which) {
    if (index < 0 || index >= 18) return nullptr;
    return which == 0 ? kUnion[index].first : kUnion[index].second;
}

void hud_info_panel_init(BattleHudWork*) {
    HudInfoPanelWork& p = g_info;
    for (AetSlot& s : p.slots) aet_obj_release(&s.obj);
    for (HudHappeningNode& n : p.happenings) aet_obj_release(&n.obj);
    std::memset(&p, 0, sizeof p);
    p.announce_current = p.announce_request = p.announce_queued = -1;
    p.union_current = p.union_request = p.union_request2 = kUnionNone;
    p.union_record = -1;
    p.happening_current = p.happening_request = -1;
    for (AetSlot& s : p.slots) aet_obj_ensure(&s.obj);
}

bool hud_info_panel_update(BattleHudWork* w) {
    HudInfoPanelWork& p = g_info;
    if (w->flags & HUD_BATTLE_OVER) {
        p.announce_request = -1;
        p.union_request = p.union_request2 = kUnionNone;
    }
    announcements(w);
    happening_info(w);
    happening_counters();
    time_extension(w);
    if (coop()) union_messages(w);
    nd_port(w);
    const bool visible = !link_true(g_links.cutscene_playing) && !(w->flags & HUD_BATTLE_OVER);
    bool last = false;
    for (AetSlot& s : p.slots) {
        if (s.obj && (s.obj->flags & AET_OBJ_SETUP) && s.obj->flags) {
            if (visible) s.obj->flags |= AET_OBJ_VISIBLE;
            else s.obj->flags &= ~AET_OBJ_VISIBLE;
        }
        last = false;
        if (s.obj && (s.flags & 2)) {
            aet_obj_update(s.obj);
            last = true;
        }
    }
    return last;
}

void hud_info_panel_exit(BattleHudWork*) {
    HudInfoPanelWork& p = g_info;
    for (AetSlot& s : p.slots) {
        aet_obj_release(&s.obj);
        s.flags = 0;
    }
    for (HudHappeningNode& n : p.happenings) {
        aet_obj_release(&n.obj);
        n.used = false;
    }
}

void hud_info_panel_draw(BattleHudWork*) {
    for (AetSlot& s : g_info.slots)
        if (s.obj && (s.flags & 1) && (s.obj->flags & AET_OBJ_SETUP)) aet_obj_draw(s.obj);
    for (HudHappeningNode& n : g_info.happenings)
        if (n.used && n.obj && (n.obj->flags & AET_OBJ_SETUP)) aet_obj_draw(n.obj);
}

bool hud_set_union_message(BattleHudWork*, int index, int record_id) {
    if (index < 0 || index >= kUnionNone) return false;
    if (record_id >= 0 && !(g_links.enemy_record_active && g_links.enemy_record_active(record_id))) return false;
    HudInfoPanelWork& p = g_info;
    if (p.union_request == kUnionNone) p.union_request = index;
    else p.union_request2 = index;
    p.union_record = record_id;
    return true;
}

void hud_info_panel_request_announcement(int id) { g_info.announce_request = id; }
void hud_info_panel_request_happening(int id) {
    if (id >= 0 && id < 5) g_info.happening_request = id;
}
