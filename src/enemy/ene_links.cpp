// The enemy manager's neighbours and their answers.
#include "enemy/ene_links.h"

#include <algorithm>
#include <cstring>

#include "base/bytes.h"
#include "base/task.h"
#include "core/battlesetup.h"
#include "enemy/ene_data.h"
#include "enemy/ene_event.h"
#include "enemy/enemy_imports.h"
#include "field/marker.h"
#include "gamenet/network_task.h"
#include "hud/battle_hud.h"
#include "hud/hud_battle_facts.h"
#include "hud/hud_request.h"
#include "objective/ctpt.h"
#include "objective/ctpt_query.h"
#include "player/player.h"

uint32_t ene_now_ms() { return enemy_imports().battle_clock_ms(); }
uint32_t ene_own_spid() { return enemy_imports().own_spid(); }
bool ene_net_task_exists() { return enemy_imports().net_task_exists(); }
// The network task marked for closing (the battle's session is ending) stops the enemies'
// clock and their time-up count.
bool ene_net_closing() {
    const TaskInfo* t = find_task(kNetTaskId);
    return t && (t->flags & TASK_CLOSING);
}

int ene_own_player() {
    const int id = get_local_player_index();
    return id >= 0 && id < 24 ? id : -1;
}

bool ene_send_now(AbstractNetForm& form) { return enemy_imports().send_now(form); }
void ene_queue(AbstractNetForm& form) { enemy_imports().queue(form); }
void ene_queue_as(AbstractNetForm& form, int player) { enemy_imports().queue_as(form, player); }

bool ene_control_point_task_running() { return ctpt_work() != nullptr; }

// The enemy part of the situation the game setting keeps (from byte 300).
bool ene_read_snapshot(EneSnapshot& out) {
    const uint8_t* ext = battle_setup().situation + 300;
    out = EneSnapshot();
    out.enabled = ext[0];
    out.base_appearances = ext[1];
    out.counted_key = ext[2];
    out.base_successes = ext[3];
    out.highest_key = ext[4];
    out.serial = ext[5];
    out.conquered_mask = bytes::get_u32le(ext + 12);
    out.failed_mask = bytes::get_u32le(ext + 16);
    std::memcpy(out.join, ext + 20, 8);
    return true;
}

bool ene_battle_hold() { return (battle_hud_work().flags & HUD_BATTLE_OVER) != 0; }
// No game mode sets a game-over word while the enemies run (only battles do): never over.
bool ene_game_over() { return false; }
// No game mode reads a time-up request; the manager's time-up state records it.
void ene_request_time_up() {}

// The enemy side's spawn points among the control points: not a core (the points the
// nearest-point search skips), not closed, not held by the players' team; a point the
// enemy team holds counts twice.
int ene_cp_spawn_weight(int cp) {
    const ControlPointWork* p = ctpt_point(cp);
    if (!p || (p->flags & (CPF_CORE | CPF_CLOSED))) return 0;
    const int enemies = ene_get_enemy_team(-1), owner = ctpt_get_point_team(cp);
    if (owner == 1 - enemies) return 0;
    return owner == enemies ? 2 : 1;
}

int ene_players_core_point() { return ctpt_get_core(1 - ene_get_enemy_team(-1)); }
int ene_boss_core_point() { return ctpt_get_core(ene_get_enemy_team(-1)); }

// The enemy panel is the HUD's co-operative dispatcher (nothing outside co-op battles).
void ene_panel_message(int message, int value) { hud_coop_event(message, value); }

void ene_push_hud_orders() {
    HudBattleFacts& f = hud_battle_facts();
    const uint32_t now = ene_situation_now();
    auto ms_to_end = [now](const EneOrderState& o) {
        return o.limit > 0 ? std::max<int32_t>(0, int32_t(o.end - now)) : 0;
    };
    EneOrderState o;
    f.order_valid = ene_get_current_order(&o);
    f.order = HudCoopOrder{};
    if (f.order_valid) {
        HudCoopOrder& h = f.order;
        h.kind = o.kind;
        h.total = o.total, h.left = o.left, h.done = o.done, h.required = o.required;
        // Kind 4's count: its objects taken out so far.
        h.count = o.done;
        h.limit_sec = float(o.limit);
        const int32_t since = int32_t(now - o.start);
        h.elapsed_sec = since > 0 ? float(since) * 0.001f : 0.0f;
        if (o.limit > 0) h.elapsed_sec = std::min(h.elapsed_sec, h.limit_sec);
        h.remaining_ms = ms_to_end(o);
    }
    const int key = hud_request_work().order_key;
    EneOrderState r;
    f.order_record_valid = key != 0 && ene_find_order(key, &r);
    f.order_key = f.order_record_valid ? key : 0;
    f.order_flags = f.order_record_valid ? r.flags : 0;
    f.order_state = f.order_record_valid ? r.state : 0;
    f.order_to_end = f.order_record_valid ? float(ms_to_end(r)) * 0.001f : 0.0f;
}
bool ene_announce(int announcement) { return enemy_imports().announce(announcement); }
// No HUD panel counts a marker notice down: nothing is shown.
void ene_marker_notice(int) {}
// The boss's alert bits are request bits of the HUD's co-operative event word, which its
// co-operative announcements say while they are set (0x40 a sub-core hit, 0x400000 a core
// struck); the announcements clear them after each update.
void ene_hud_alert(uint32_t bits) { hud_request_work().coop_flags |= bits; }

// The stage has no jump entries: there is nothing to mark.
void ene_scene_mark_jumps(int, const Vec3*) {}

// The settings hold no detection time: the default second.
int ene_detection_seconds() { return 1; }

int ene_marker_class(uint32_t id) {
    MarkerRef m = nullptr;
    return marker_find(m, id) && m ? marker_get_class(m) : -1;
}
