// The information panel's update: announcements, happenings, time extension, the co-op
// union messages and the ND port.
#include "core/gamerule.h"
#include "hud/info_panel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/gameflow.h"
#include "enemy/ene_event.h"
#include "hud/hud_battle_facts.h"
#include "field/happening.h"
#include "hud/hud_imports.h"
#include "objective/aether.h"
#include "objective/ctpt.h"
#include "objective/ctpt_query.h"
#include "player/player.h"
#include "hud/battle_art.h"
#include "hud/battle_hud.h"
#include "core/frame_clock.h"
#include "hud/hud_counters.h"
#include "hud/feed_text.h"
#include "hud/overlay_env.h"
#include "render/spr_queue.h"
#include "ui2d/spr_text.h"

namespace {
// The panel's single state. Requests are left in it between updates and taken by the next
// hud_info_panel_update; the draw pass reads the objects that update prepared.
HudInfoPanelWork g_info;
// What the enemy side posts for the co-operative part (no enemy module keeps them yet).
HudInvasion g_invasions[kInvasionMax];
// How many entries of g_invasions count, 0 to kInvasionMax; entries past it may be left over from
// an earlier, longer list.
int g_invasion_count = 0;

// Indices into g_info.slots and play_state. The union state and order slots hold loops that are
// played out when their cause ends; the others hold compositions set up without a loop segment.
enum { SLOT_ANNOUNCE = 0, SLOT_UNION_STATE = 1, SLOT_EXTENSION = 2, SLOT_UNION = 3, SLOT_ORDER = 4,
       SLOT_HAPPENING = 5, SLOT_PORT = 7 };

struct UnionRow {
    const char* first;
    const char* second;
};
// Indexed by union message number. Where a row has a second composition, it follows once the first
// has played out: row 6 shows order_mes00, then order_mes01. The position matters, since
// union_nodes, union_messages and coop_orders test these numbers directly; a row inserted in the
// middle would shift their cues and nodes.
const UnionRow kUnion[18] = {
    {"union_mes01", nullptr}, {"union_mes02", nullptr}, {"union_mes09", nullptr}, {"union_mes06", nullptr},
    {"union_mes07", nullptr}, {"union_mes10", nullptr}, {"order_mes00", "order_mes01"}, {"order_mes04", "order_info04"},
    {"order_mes07", nullptr}, {"order_mes00", "order_mes02"}, {"order_mes05", "order_info04"}, {"order_mes07", nullptr},
    {"order_mes00", "order_mes03"}, {"order_mes06", "order_info04"}, {"order_mes07", nullptr},
    {"order_mes00", "union_mes03"}, {"union_mes04", "order_info04"}, {"union_mes05", "order_mes07"},
};

// Drawing priority for what the panel sets up. It is read at setup, so opening the sortie screen
// affects compositions started after that.
float layer() { return game_sortie_screen_open() ? 20.0f : 11.0f; }

// The happenings of the battle that run now, with their time left.
int active_happenings(HudHappening out[kHappeningMax]) {
    const std::vector<Happening>* list = happening_list();
    if (!list) return 0;
    int n = 0;
    for (const Happening& h : *list) {
        // State 1 is the one taken as running. Entries beyond kHappeningMax are passed over, which
        // keeps the write inside the caller's array.
        if (h.state != 1 || n >= kHappeningMax) continue;
        out[n++] = HudHappening{int32_t(h.kind), true, h.remaining};
    }
    return n;
}

// The own team owns every valid control point (and there is at least one).
bool own_team_owns_all_points() {
    if (!has_local_player()) return false;
    const int team = get_player_team(get_local_player_index());
    int n = 0;
    // Points are numbered without gaps for this walk: the first null ends it. The final n > 0
    // keeps a battle without points from counting as fully owned.
    for (; n < 64 && ctpt_point(n); ++n)
        if (ctpt_get_point_team(n) != team) return false;
    return n > 0;
}

// The enemy record a union message follows: the enemies' order (event) of its key, its
// control point, its success check (bit 2 of its HUD flags) and its reward (EXP in the low
// half, union cubes in the high half).
bool enemy_record_active(int key) {
    // h is not initialised here, so its fields may be read only after the lookup has returned
    // true; the three readers below fall back to -1 or 0 instead.
    EneEventHudInfo h;
    return ene_find_event_hud_info(key, &h);
}
int record_point(int key) {
    EneEventHudInfo h;
    return ene_find_event_hud_info(key, &h) ? h.control_point : -1;
}
uint32_t record_flags(int key) {
    EneEventHudInfo h;
    return ene_find_event_hud_info(key, &h) ? h.flags : 0;
}
uint32_t record_reward(int key) {
    EneEventHudInfo h;
    // A reward of 300 EXP and 2 cubes packs to 0x0002012C. hud_info_reward_text takes the same
    // layout apart, so both must change together.
    return ene_find_event_hud_info(key, &h) ? (uint32_t(h.result[1]) << 16 | h.result[0]) : 0;
}
// The order the enemies run now, as their order push left it in the battle facts: its kind,
// the enemies left and the milliseconds to its end.
bool coop_order(HudOrderInfo* out) {
    const HudBattleFacts& f = hud_battle_facts();
    // Without a valid order out stays untouched, so the caller passes in a zeroed record.
    if (!f.order_valid) return false;
    out->kind = f.order.kind;
    out->enemies_left = f.order.left;
    out->remaining_ms = f.order.remaining_ms;
    return true;
}
// No module keeps yet: the enemy boss intro.
bool boss_intro_hides() { return false; }
// The ND port's times are the gate events' for the battle clock: the seconds until the next
// event opens (-1 while one is open or none is left) and until the open one closes (-1 while
// none is open). Nothing is known without the field objects.
bool nd_port(float* to_open, float* to_close) {
    // On false neither time is written; the caller starts both at 0 and also checks the result
    // before changing state.
    if (!aether_manager()) return false;
    const int32_t now = aether_now();
    *to_open = aether_gate_time_to_open(now);
    *to_close = aether_gate_time_to_close(now);
    return true;
}
// Ten ids in two runs of five: 18 to 22 pick the f_core compositions and 23 to 27 the e_core ones,
// from 75 down to 5.
bool is_core(int id) { return id >= 18 && id <= 27; }
bool coop() { return is_coop_battle() || battle_hud_work().rule.battle_kind == kBattleKindCoop; }

// Starts a composition in a slot, replacing what the slot was showing. Flag 1 lets the draw pass
// take the slot and flag 2 the update pass, hence 3. If the setup fails, flags and play_state keep
// their values and the caller must not record the message as current.
bool slot_play(int slot, const char* comp, float priority, uint32_t flags = 0) {
    AetSlot& s = g_info.slots[slot];
    if (!aet_obj_setup_comp(kInfoLayout, flags, &s.obj, comp, priority)) return false;
    s.flags = 3;
    g_info.play_state[slot] = 1;
    return true;
}
// Clearing the flags takes the slot out of both the update and the draw pass. The object itself is
// kept for the next slot_play and released in init or exit.
void slot_stop(int slot) {
    AetSlot& s = g_info.slots[slot];
    if (s.obj) aet_obj_stop(&s.obj);
    s.flags = 0;
    g_info.play_state[slot] = 0;
}
// An object that has played out, never set up, or whose layout is missing.
bool obj_done(const AetObj* o) { return !o || !(o->flags & AET_OBJ_SETUP) || o->failed || (o->flags & AET_OBJ_FINISHED); }
// Also true for a slot that was never played, so callers first check that they have something
// current in it.
bool slot_done(int slot) { return obj_done(g_info.slots[slot].obj); }

void announcements(BattleHudWork* w) {
    HudInfoPanelWork& p = g_info;
    // The request is cleared before it is judged, so one that is refused or has no composition is
    // dropped, not tried again on the next update.
    if (p.announce_request != -1) {
        const int id = p.announce_request;
        p.announce_request = -1;
        // Core notices do not cut each other off: a second one waits in announce_queued, which has
        // one place, so a third replaces it. Any other announcement starts at once over whatever
        // is playing.
        const bool core_busy = p.busy && is_core(p.announce_current);
        if (is_core(id) && w->remain_frames < seconds_to_frames(11.0f)) {
            // Too late in the battle for a core notice.
        } else if (is_core(id) && core_busy) {
            p.announce_queued = id;
        } else if (const char* comp = hud_info_announce_comp(id)) {
            // The countdown is set up paused because its frame is not run by time: the code below
            // picks it from the seconds left on each update.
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
            // The request block above has already run, so the queued notice starts on the next
            // update. If the battle is over by then, hud_info_panel_update clears the request
            // first and the notice is dropped.
            p.announce_request = p.announce_queued;
            p.announce_queued = -1;
        }
        return;
    }
    if (p.announce_current == 7) {
        // The co-op countdown follows the event's remaining seconds, the others the battle's
        // remaining frames converted to seconds.
        const float left = coop() ? w->event_remain_sec : float(w->remain_frames) / kFrameRate;
        AetObj* o = p.slots[SLOT_ANNOUNCE].obj;
        int sec = int(std::ceil(std::max(0.0f, left)));
        // The composition's frame number is the second shown. With start 0 and end 11, 3.2 s left
        // rounds up to frame 4, and 12 s is held at frame 10. The inner max keeps the upper bound
        // from falling below the lower, which std::clamp requires.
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
    // Reached when the notice has played out or the battle has ended; either way the slot is
    // stopped, so a finished object does not stay on screen with its last frame.
    if (slot_done(SLOT_HAPPENING) || (w->flags & HUD_BATTLE_OVER)) {
        slot_stop(SLOT_HAPPENING);
        p.happening_current = -1;
        return;
    }
    const bool hide = boss_intro_hides() || (w->flags & HUD_BATTLE_OVER);
    aet_obj_set_visible(&p.slots[SLOT_HAPPENING].obj, !hide);
}

// Keeps one counter per kind of happening: matches the running list to the nodes, gives new kinds
// a free node, then steps each node through setup (0), counting (1) and playing out (2). Two
// happenings of one kind share a node, and the later one in the list sets its seconds. With no
// free node a new kind waits for one.
void happening_counters() {
    HudInfoPanelWork& p = g_info;
    HudHappening list[kHappeningMax] = {};
    const int n = std::clamp(active_happenings(list), 0, kHappeningMax);
    // The list is rebuilt on each update, so old indices mean nothing. A node still at -1 after
    // the matching below has lost its happening.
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
        // A node whose happening has gone keeps its last seconds while it plays out.
        if (node.index >= 0) node.seconds = std::max(0.0f, list[node.index].seconds);
        switch (node.state) {
        case 0:
            if (aet_obj_setup_segment_loop(kInfoLayout, 0, &node.obj, "happning_count", nullptr, "loop_st", "loop_st",
                                           "loop_end", layer()))
                aet_node_set_callback("txt_DM", &node.obj, hud_draw_happening_icon, uintptr_t(node.kind));
            // Rows are 21 apart with an extra 30 below the first: positions 0, 1 and 2 give 0, 51
            // and 72. A new node starts at its target, so it appears in place and does not slide
            // in.
            node.target_y = 21.0f * float(position) + (position > 0 ? 30.0f : 0.0f);
            node.y = node.target_y;
            node.state = 1;
            break;
        case 1: {
            // Both parts go to one callback with the number in the high 16 bits and bit 0 telling
            // them apart: 12.5 s gives 0x000C0000 for the seconds and 0x00320001 for the
            // hundredths. Seconds wrap at 1000.
            const int whole = int(node.seconds) % 1000;
            const int hundredths = int((node.seconds - std::floor(node.seconds)) * 100.0f);
            aet_node_set_callback("count1_DM", &node.obj, hud_draw_happening_count, uintptr_t(uint32_t(whole) << 16));
            aet_node_set_callback("count2_DM", &node.obj, hud_draw_happening_count,
                                  uintptr_t((uint32_t(hundredths) << 16) | 1u));
            node.target_y = 21.0f * float(position) + (position > 0 ? 30.0f : 0.0f);
            if (!running) {
                // Ends the loop so that the object can reach its end. The cue sounds once, because
                // state 2 merely waits for obj_done.
                aet_obj_clear_segment(&node.obj);
                hud_cue(66968, 2);
                node.state = 2;
            }
            break;
        }
        default:
            if (obj_done(node.obj)) {
                aet_obj_release(&node.obj);
                node.used = false;
                // Skipping the position count lets the nodes after this one take their new, higher
                // target in this same pass.
                continue;
            }
            break;
        }
        // Two units a frame, scaled by the clock's step. The min and max stop the slide at the
        // target: moving from 72 to 51 takes eleven full steps, the last one shortened.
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
    // Front-line battles only, on each update that finds HUD_LIMIT_CHANGED set. The flag is read
    // here and not cleared.
    if (w->rule.battle_kind != kBattleKindFrontLine || !(w->flags & HUD_LIMIT_CHANGED)) return;
    const bool defending = own_team_owns_all_points();
    if (!slot_play(SLOT_EXTENSION, defending ? "timeextend_def" : "timeextend_atk", layer())) return;
    hud_cue(defending ? 66280 : 66281, 2);
    // Low 16 bits hold the seconds added, rounded, and bit 0x10000 marks the defending side: 180 s
    // while defending gives 0x100B4.
    const uint32_t value = (uint32_t(std::lround(w->time_extension_sec)) & 0xFFFFu) | (defending ? 0x10000u : 0u);
    for (const char* node : {"tenum_l_DM", "tenum_n_DM"})
        aet_node_set_callback(node, &g_info.slots[SLOT_EXTENSION].obj, hud_draw_extension_number, value);
}

// The nodes of a union or order message: the point's name, the success mark and the
// reward of its second composition.
void union_nodes(int index, bool second) {
    // Must run after slot_play has set up the composition these node callbacks belong to. The
    // cases are row numbers of kUnion.
    HudInfoPanelWork& p = g_info;
    AetObj** o = &p.slots[SLOT_UNION].obj;
    const int rec = p.union_record;
    // Without a record, or with one that is no longer found, the point is -1 and the name nodes
    // get no callback.
    const int point = rec >= 0 ? record_point(rec) : -1;
    auto name = [&](const char* node) {
        if (point >= 0) aet_node_set_callback(node, o, hud_info_draw_point_name, uintptr_t(point));
    };
    switch (index) {
    case 0: case 1:
        // These two messages sound their cue late: union_messages counts the 90 frames down and
        // then plays it.
        if (!second) p.union_cue_delay = 90;
        break;
    case 7: case 10: case 13: case 16:
        if (!second) {
            name("plant_DM");
            if (index == 16 && point >= 0) aet_node_set_callback("plant_add_DM", o, hud_info_draw_point_letter, uintptr_t(point));
        } else {
            // Success and reward are looked up when the result composition starts, not when the
            // message was requested, so the record has to be still there at that moment; otherwise
            // the failure mark and an empty reward are shown.
            const bool success = rec >= 0 && (record_flags(rec) & 4u);
            aet_node_set_callback("success_DM", o, hud_info_draw_success, success ? 1 : 0);
            const uint32_t reward = rec >= 0 ? record_reward(rec) : 0;
            aet_node_set_callback("bonus_DM", o, hud_info_draw_reward, reward);
            hud_cue(success ? 66815 : 66627, 2);
        }
        break;
    case 15: case 17:
        name("plant_DM");
        break;
    default: break;
    }
}

void union_messages(BattleHudWork* w) {
    HudInfoPanelWork& p = g_info;
    // -1 means no cue is waiting. The subtraction sits behind the >= 0 test, so an idle counter
    // does not run further down.
    if (p.union_cue_delay >= 0 && (p.union_cue_delay -= frames_elapsed()) <= 0) {
        p.union_cue_delay = -1;
        hud_cue(65770, 2);
    }
    // The second place is served when the first is empty. Two requests made before one update are
    // therefore taken on successive updates, and the later one replaces the message on screen
    // without waiting for its end.
    const bool second_request = p.union_request == kUnionNone && p.union_request2 != kUnionNone;
    const int index = p.union_request != kUnionNone ? p.union_request : p.union_request2;
    if (index != kUnionNone) {
        if (second_request) p.union_request2 = kUnionNone;
        else p.union_request = kUnionNone;
        const UnionRow& row = kUnion[index];
        const bool hold = !second_request && row.second;
        // A request from the second place goes straight to the row's second composition if it has
        // one. Index 7 taken from the first place plays order_mes04 and then order_info04; taken
        // from the second place it plays order_info04 alone.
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
            // Messages left at -1 start without a cue here. Rows 0 and 1 get the delayed one, and
            // the result compositions of rows 7, 10, 13 and 16 sound theirs in union_nodes.
            if (cue >= 0) hud_cue(cue, 2);
            union_nodes(index, second_request && row.second);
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
        // The hold is cleared once the second composition starts, so it plays one time. If it
        // cannot be set up, the message ends here as if it had no second part.
        if (p.union_hold && row.second && slot_play(SLOT_UNION, row.second, layer())) {
            p.union_hold = 0;
            p.union_second = 1;
            union_nodes(p.union_current, true);
        } else {
            slot_stop(SLOT_UNION);
            p.union_current = kUnionNone;
        }
    }
}

// Sets up a composition that repeats between its loop_st and loop_end markers until play_out is
// called on it.
bool loop_on(AetObj** o, const char* comp) {
    return aet_obj_setup_segment_loop(kInfoLayout, AET_OBJ_LOOP, o, comp, nullptr, "loop_st", "loop_st", "loop_end",
                                      layer());
}
void play_out(AetObj** o) {
    if (!*o || !((*o)->flags & AET_OBJ_SETUP)) return;
    (*o)->flags &= ~AET_OBJ_LOOP;
    // With the loop flag off, the object runs from loop_end to its end and then counts as done,
    // which lets the caller stop or release it.
    aet_obj_set_segment(o, "loop_end", nullptr);
}
void remaining_nodes(AetObj** o, int32_t ms) {
    // Negative times become 0 before the unsigned conversion. All three nodes get the same
    // milliseconds and take their own part when drawn.
    const auto v = uintptr_t(uint32_t(std::max(0, ms)));
    aet_node_set_callback("nokori_DM", o, hud_info_draw_remaining_label, v);
    aet_node_set_callback("inv_count1_DM", o, hud_info_draw_remaining_seconds, v);
    aet_node_set_callback("inv_count2_DM", o, hud_info_draw_remaining_hundredths, v);
}

void coop_orders() {
    HudInfoPanelWork& p = g_info;
    HudOrderInfo ord{};
    const bool running = coop_order(&ord);
    AetSlot& state = p.slots[SLOT_UNION_STATE];
    // Message 3 takes the place of the running-order loop: the loop plays out while it is current
    // and is started again afterwards if the order still runs.
    if (running && p.union_current != 3) {
        if (!p.order_loop && loop_on(&state.obj, "union_mes08")) {
            p.order_loop = 1;
            state.flags = 3;
        }
    } else if (p.order_loop) {
        play_out(&state.obj);
        p.order_loop = 0;
    }
    // Order kinds 2, 3 and 4 have an information panel, at kInfo index kind - 2. Any other kind
    // counts as 0, no panel.
    const int kind = running && ord.kind >= 2 && ord.kind <= 4 ? ord.kind : 0;
    AetSlot& info = p.slots[SLOT_ORDER];
    if (kind != p.order_kind) {
        static const char* const kInfo[3] = {"order_info01", "order_info02", "order_info03"};
        // A change from one kind to another replaces the loop at once; a change to 0 lets it play
        // out.
        if (kind && loop_on(&info.obj, kInfo[kind - 2])) info.flags = 3;
        else if (!kind) play_out(&info.obj);
        p.order_kind = kind;
    }
    // A loop that has played out leaves the screen at its composition's end (a finished
    // object would go on drawing its last frame).
    if (!p.order_loop && state.obj && slot_done(SLOT_UNION_STATE)) slot_stop(SLOT_UNION_STATE);
    if (!p.order_kind && info.obj && slot_done(SLOT_ORDER)) slot_stop(SLOT_ORDER);
    if (!kind) return;
    // Reached only with a panel kind, so after an order ends p.order keeps its last values.
    p.order = ord;
    aet_node_set_callback("residue_DM", &info.obj, hud_info_draw_residue, uintptr_t(uint32_t(std::max(0, ord.enemies_left))));
    // Kinds 2 and 4 show the time left beside the enemy count; kind 3 shows the count alone.
    if (kind == 2 || kind == 4) remaining_nodes(&info.obj, ord.remaining_ms);
}

// One counter per invaded control point. Points with time left that have no node get one, then
// each node counts (state 0) or plays out (state 1) while sliding towards its place.
void invasion_counters() {
    HudInfoPanelWork& p = g_info;
    HudInvasion list[kInvasionMax] = {};
    const int n = std::clamp(g_invasion_count, 0, kInvasionMax);
    for (int i = 0; i < n; ++i) list[i] = g_invasions[i];
    auto find = [&](int point) -> const HudInvasion* {
        for (int i = 0; i < n; ++i)
            if (list[i].point == point && list[i].remaining_ms > 0) return &list[i];
        return nullptr;
    };
    // New points join at the end of the list.
    for (int i = 0; i < n; ++i) {
        if (list[i].remaining_ms <= 0) continue;
        bool known = false;
        HudInvasionNode* last = nullptr;
        for (HudInvasionNode& node : p.invasions) {
            if (!node.used) continue;
            // A node that is playing out still counts as known, so a point invaded again in that
            // time gets its new counter after the old node is freed.
            if (node.point == list[i].point) known = true;
            last = &node;
        }
        if (known) continue;
        for (HudInvasionNode& node : p.invasions) {
            if (node.used) continue;
            node = HudInvasionNode{};
            node.used = true;
            node.point = list[i].point;
            // The first counter starts 35 above its place and slides in. A further one starts 70
            // below the last used node, while its place is 35 below the node before it.
            node.y = last ? last->y + 70.0f : -35.0f;
            if (loop_on(&node.obj, "inv_cont"))
                aet_node_set_callback("plant_DM", &node.obj, hud_info_draw_point_name, uintptr_t(node.point));
            break;
        }
    }
    // 3.5 units per elapsed frame, so a slide of 35 takes ten frames.
    const float move = 3.5f * float(frames_elapsed());
    const HudInvasionNode* before = nullptr;
    for (HudInvasionNode& node : p.invasions) {
        if (!node.used) continue;
        const HudInvasion* live = find(node.point);
        if (node.state == 0) {
            if (live) {
                node.remaining_ms = live->remaining_ms;
                remaining_nodes(&node.obj, node.remaining_ms);
            } else {
                // No time left, or the point gone from the posted list: the loop is ended once and
                // the node waits in state 1 for its object to finish.
                play_out(&node.obj);
                node.state = 1;
            }
        } else if (obj_done(node.obj)) {
            aet_obj_release(&node.obj);
            node.used = false;
            continue;
        }
        // Places hang on the previous node's current height, already moved in this pass, so the
        // counters below follow it as it slides.
        node.stop_y = before ? before->y + 35.0f : 0.0f;
        if (node.y < node.stop_y) node.y = std::min(node.stop_y, node.y + move);
        else if (node.y > node.stop_y) node.y = std::max(node.stop_y, node.y - move);
        if (node.obj) {
            node.obj->pos[1] = node.y;
            aet_obj_update(node.obj);
        }
        before = &node;
    }
}

// A cycle of states: 0 prepares the object, 1 starts the closed display, 2 counts to the opening,
// 3 starts the open display, 4 counts to the closing and goes back to 1. States 1 and 3 stay put
// when the setup fails and try again on the next update.
void nd_port(BattleHudWork* w) {
    if (w->rule.battle_kind != kBattleKindTeamAether) return;
    HudInfoPanelWork& p = g_info;
    float to_open = 0, to_close = 0;
    const bool known = nd_port(&to_open, &to_close);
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
        // Rounded up for display: 12.3 s shows 13. The -1 that stands for no time is shown as 0.
        p.port_seconds = std::max(0.0f, to_open);
        aet_node_set_callback("ndport_nm_off_DM", o, hud_draw_port_off_number, uintptr_t(int(std::ceil(p.port_seconds))));
        // Needs both signs: no opening pending and a closing time running. With no gate event left
        // both are -1 and the display stays as it is.
        if (known && to_open <= 0 && to_close > 0) p.port_state = 3;
        break;
    case 3:
        if (slot_play(SLOT_PORT, "ndport_on", layer())) p.port_state = 4;
        break;
    default:
        p.port_seconds = std::max(0.0f, to_close);
        aet_node_set_callback("ndport_nm_on_DM", o, hud_draw_port_on_number, uintptr_t(int(std::ceil(p.port_seconds))));
        // After the last gate event there is no next opening, so the open display stays with 0 and
        // does not return to state 1.
        if (known && to_close <= 0 && to_open > 0) p.port_state = 1;
        break;
    }
    const bool hide = game_sortie_screen_open() || boss_intro_hides();
    if (*o) aet_obj_set_visible(o, !hide);
}
}  // namespace

HudInfoPanelWork& hud_info_panel_work() { return g_info; }
// One list for the whole process, handed out by reference; hud_info_panel_init empties it.
std::vector<HudGuardEntry>& hud_info_guard_records() {
    static std::vector<HudGuardEntry> records;
    return records;
}
// Replaces the whole list by copy, so the caller's array need not outlive the call. Null or a
// negative count empties it, and entries past kInvasionMax are left out.
void hud_info_set_invasions(const HudInvasion* list, int count) {
    g_invasion_count = list ? std::clamp(count, 0, kInvasionMax) : 0;
    for (int i = 0; i < g_invasion_count; ++i) g_invasions[i] = list[i];
}

const char* hud_info_announce_comp(int id) {
    static const char* kCore[10] = {"f_core_75", "f_core_50", "f_core_25", "f_core_10", "f_core_5",
                                    "e_core_75", "e_core_50", "e_core_25", "e_core_10", "e_core_5"};
    switch (id) {
    case 0: return "time_5hun";
    case 1: return "time_3hun";
    case 2: return "time_1hun";
    case 5: return "time_30byou";
    case 7: return "count_down";
    // Ids without a composition give null, and announcements then drops the request.
    default: return is_core(id) ? kCore[id - 18] : nullptr;
    }
}

const char* hud_info_happening_comp(int id) {
    // The ids do not follow the numbers in the names: id 1 is happning_info4 and id 3 is
    // happning_info2.
    static const char* kComps[5] = {"happning_info1", "happning_info4", "happning_info5", "happning_info2",
                                    "happning_info3"};
    return id >= 0 && id < 5 ? kComps[id] : nullptr;
}

const char* hud_info_union_comp(int index, int which) {
    if (index < 0 || index >= 18) return nullptr;
    // Any which other than 0 asks for the second composition, which is null for rows of one part.
    return which == 0 ? kUnion[index].first : kUnion[index].second;
}

void hud_info_panel_init(BattleHudWork*) {
    HudInfoPanelWork& p = g_info;
    // Objects must be released before the memset below, which wipes the pointers to them.
    for (AetSlot& s : p.slots) aet_obj_release(&s.obj);
    for (HudHappeningNode& n : p.happenings) aet_obj_release(&n.obj);
    for (HudInvasionNode& n : p.invasions) aet_obj_release(&n.obj);
    std::memset(&p, 0, sizeof p);
    hud_info_guard_records().clear();
    p.union_cue_delay = -1;
    // Zero is a real id (announcement 0 is time_5hun), so after the memset the idle values have to
    // be written out one by one.
    p.announce_current = p.announce_request = p.announce_queued = -1;
    p.union_current = p.union_request = p.union_request2 = kUnionNone;
    p.union_record = -1;
    p.happening_current = p.happening_request = -1;
    for (AetSlot& s : p.slots) aet_obj_ensure(&s.obj);
}

// Runs the parts first and then steps the slots, so a composition set up in this update also
// advances in it. The happening and invasion nodes are stepped inside their own functions.
bool hud_info_panel_update(BattleHudWork* w) {
    HudInfoPanelWork& p = g_info;
    if (w->flags & HUD_BATTLE_OVER) {
        // Requests made after the end of the battle, or still waiting at it, are discarded before
        // the parts can start them.
        p.announce_request = -1;
        p.union_request = p.union_request2 = kUnionNone;
    }
    announcements(w);
    happening_info(w);
    happening_counters();
    time_extension(w);
    if (coop()) {
        union_messages(w);
        coop_orders();
        invasion_counters();
    }
    nd_port(w);
    const bool visible = !game_cutscene_playing() && !(w->flags & HUD_BATTLE_OVER);
    bool last = false;
    for (AetSlot& s : p.slots) {
        if (s.obj && (s.obj->flags & AET_OBJ_SETUP) && s.obj->flags) {
            // A cutscene hides the slots but does not stop them: the step below still runs, so a
            // message may end unseen.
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
        // Nodes are released and marked free together; a used node without its object would still
        // be stepped by the counters.
        aet_obj_release(&n.obj);
        n.used = false;
    }
    for (HudInvasionNode& n : p.invasions) {
        aet_obj_release(&n.obj);
        n.used = false;
    }
}

void hud_info_panel_draw(BattleHudWork*) {
    // Slots need draw flag 1 and a finished setup. Nodes carry no such flag and are drawn while in
    // use.
    for (AetSlot& s : g_info.slots)
        if (s.obj && (s.flags & 1) && (s.obj->flags & AET_OBJ_SETUP)) aet_obj_draw(s.obj);
    for (HudHappeningNode& n : g_info.happenings)
        if (n.used && n.obj && (n.obj->flags & AET_OBJ_SETUP)) aet_obj_draw(n.obj);
    for (HudInvasionNode& n : g_info.invasions)
        if (n.used && n.obj && (n.obj->flags & AET_OBJ_SETUP)) aet_obj_draw(n.obj);
}

bool hud_set_union_message(BattleHudWork*, int index, int record_id) {
    if (index < 0 || index >= kUnionNone) return false;
    // A negative record id means the message follows no record. Any other must name a record found
    // now, or the request is refused and nothing changes.
    if (record_id >= 0 && !enemy_record_active(record_id)) return false;
    HudInfoPanelWork& p = g_info;
    if (p.union_request == kUnionNone) p.union_request = index;
    else p.union_request2 = index;
    // Both request places share this one record: a second request replaces the record of the first
    // even if that has not been shown yet.
    p.union_record = record_id;
    return true;
}

// One place, not a queue: a later id before the next update replaces this one, and -1 withdraws
// it.
void hud_info_panel_request_announcement(int id) { g_info.announce_request = id; }
void hud_info_panel_request_happening(int id) {
    if (id >= 0 && id < 5) g_info.happening_request = id;
}

bool hud_info_reward_text(uint32_t packed, char* out, int size) {
    if (!out || size <= 0) return false;
    // Each half is read as a signed 16-bit number, so 0x8000 and above come out negative and that
    // part is left out. With neither part at least 1 the text stays empty and the result is false.
    const int exp = int(int16_t(packed & 0xFFFFu));
    const int cubes = int(int16_t(packed >> 16));
    out[0] = 0;
    if (exp >= 1 && cubes >= 1) std::snprintf(out, size_t(size), "報酬+%dEXP ユニオンキューブ×%d", exp, cubes);
    else if (exp >= 1) std::snprintf(out, size_t(size), "報酬+%dEXP", exp);
    else if (cubes >= 1) std::snprintf(out, size_t(size), "報酬ユニオンキューブ×%d", cubes);
    return out[0] != 0;
}

namespace {
bool text_node(SprDraw* sprite, const char* text, uint32_t colour = 0xFFFFFFFFu) {
    if (!sprite || !text || !*text) return false;
    // Text is drawn from a copy, so the node's own sprite keeps its values.
    SprDraw copy = *sprite;
    return spr_draw_text(-1, text, &copy, 0, colour, 0, 0);
}
bool sprite_node(SprDraw* sprite, uint32_t id) {
    // Id 0 means no sprite: nothing is drawn and the caller gets false.
    if (!sprite || !id) return false;
    SprDraw copy = *sprite;
    copy.sprite_id = id;
    spr_draw(&copy);
    return true;
}
constexpr uint32_t kWarnColour = 0xFFFF4646u;
}  // namespace

namespace {
// A control point lettered A..T; null for a core (no letter) or no point.
const ControlPointWork* lettered_point(uintptr_t point) {
    // Checked while still unsigned, so a huge value cannot turn into a valid index in the
    // conversion to int.
    if (point > 63) return nullptr;
    const ControlPointWork* p = ctpt_point(int(point));
    return p && p->letter >= 'A' && p->letter <= 'T' ? p : nullptr;
}
}  // namespace

// The control point's record carries the name its letter gives, so the panel takes it
// from there.
const char* hud_info_point_name(int point) {
    const ControlPointWork* p = point < 0 ? nullptr : lettered_point(uintptr_t(point));
    // An empty name gives null, for which text_node draws nothing.
    return p && p->name[0] ? p->name : nullptr;
}

// Our panel art has no letter sprites: the letter is drawn as text in the node's place.
const char* hud_info_point_letter(int point) {
    const ControlPointWork* p = point < 0 ? nullptr : lettered_point(uintptr_t(point));
    return p ? p->letter_text : nullptr;
}

bool hud_info_draw_point_name(SprDraw* sprite, uintptr_t point) {
    // The range test comes before the narrowing: with 64-bit pointers 0x100000005 would otherwise
    // become point 5.
    return point <= 63 && text_node(sprite, hud_info_point_name(int(point)));
}

bool hud_info_draw_point_letter(SprDraw* sprite, uintptr_t point) {
    return point <= 63 && text_node(sprite, hud_info_point_letter(int(point)));
}

bool hud_info_draw_success(SprDraw* sprite, uintptr_t flag) { return sprite_node(sprite, flag == 1 ? 133087 : 133088); }

bool hud_info_draw_reward(SprDraw* sprite, uintptr_t packed) {
    // The longest text, both parts at 32767, takes 47 bytes in UTF-8 and fits with its terminator.
    char text[96];
    return hud_info_reward_text(uint32_t(packed), text, sizeof text) && text_node(sprite, text);
}

bool hud_info_draw_residue(SprDraw* sprite, uintptr_t count) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", std::max(0, int(int32_t(count))));
    return text_node(sprite, text);
}

bool hud_info_draw_remaining_label(SprDraw* sprite, uintptr_t ms) {
    // Below 20000 ms the first label sprite is used, from 20000 on the next one; the two number
    // callbacks change colour at the same limit.
    return sprite_node(sprite, kBattleArtRemainingLabel + (int32_t(ms) < 20000 ? 0u : 1u));
}

bool hud_info_draw_remaining_seconds(SprDraw* sprite, uintptr_t ms) {
    char text[16];
    const int v = std::max(0, int(int32_t(ms)));
    // Whole seconds, cut and not rounded: 19990 ms shows 19 in the warning colour, 20000 ms shows
    // 20 in white.
    std::snprintf(text, sizeof text, "%d", v / 1000);
    return text_node(sprite, text, v < 20000 ? kWarnColour : 0xFFFFFFFFu);
}

bool hud_info_draw_remaining_hundredths(SprDraw* sprite, uintptr_t ms) {
    char text[16];
    const int v = std::max(0, int(int32_t(ms)));
    // The remainder is taken before the division: 12345 ms gives 345 and then 34; 5050 ms gives 50
    // and then 5, padded to 05.
    std::snprintf(text, sizeof text, "%02d", v % 1000 / 10);
    return text_node(sprite, text, v < 20000 ? kWarnColour : 0xFFFFFFFFu);
}
