// Small operations on one player record that the HUD, bots, arms, scoring and the
// tutorial call. Each resolves its id once and gives its neutral value for an id that
// names no record.
#include <cmath>

#include "arms/arms.h"
#include "base/rand.h"
#include "field/objaccess.h"
#include "gamenet/net_session.h"
#include "model/robact.h"
#include "movectrl/robctrl.h"
#include "movectrl/robmotion.h"
#include "player/player_system.h"
#include "sound/sound.h"

namespace {

// Methods that index records_ directly use this check, so it also turns away negative ids such as
// -1 and -2, which the lookup through get_player_work may treat specially.
bool valid_index(int i) { return i >= 0 && i < kPlayerCount; }

// Pitch shift in cents per voice type, for the steps -4..-1 and 1..4.
struct VoicePitchRow {
    int16_t cents[8];
};
// One row per voice type 0 to 20; get_player_voice_pitch repeats that upper bound by hand, so a
// new row needs both changed. Columns 0 to 3 hold steps -4 to -1 and columns 4 to 7 hold steps 1
// to 4. Step 0 has no column, and an all-zero row means the voice is never shifted.
constexpr VoicePitchRow kVoicePitch[21] = {
    {{-100, -75, -50, -25, 20, 40, 60, 80}},  {{-120, -80, -50, -25, 25, 50, 75, 100}},
    {{-150, -110, -70, -25, 25, 50, 75, 100}}, {{-150, -110, -70, -25, 35, 70, 105, 140}},
    {{-100, -75, -50, -25, 30, 60, 90, 120}},  {{0, 0, 0, 0, 0, 0, 0, 0}},
    {{-120, -90, -60, -25, 20, 40, 65, 90}},   {{-100, -75, -50, -25, 25, 50, 75, 100}},
    {{-100, -75, -50, -25, 25, 50, 75, 100}},  {{-100, -75, -50, -25, 20, 40, 65, 90}},
    {{-100, -75, -50, -25, 30, 60, 90, 120}},  {{-100, -75, -50, -25, 20, 40, 60, 80}},
    {{-100, -75, -50, -25, 20, 40, 60, 80}},   {{-100, -75, -50, -25, 20, 40, 60, 80}},
    {{0, 0, 0, 0, 0, 0, 0, 0}},                {{0, 0, 0, 0, 0, 0, 0, 0}},
    {{0, 0, 0, 0, 0, 0, 0, 0}},                {{0, 0, 0, 0, 0, 0, 0, 0}},
    {{0, 0, 0, 0, 0, 0, 0, 0}},                {{0, 0, 0, 0, 0, 0, 0, 0}},
    {{0, 0, 0, 0, 0, 0, 0, 0}},
};

}  // namespace

int PlayerSystem::entered_count() const {
    int n = 0;
    for (const PlayerWork& w : records_) n += (w.flags & pflag::ENTERED) != 0;
    return n;
}

bool PlayerSystem::player_setup_bot_entry(PlayerId id, int team, int tag, int count) {
    PlayerWork* w = get_player_work(id);
    // A record already flagged BOT keeps the entry it has. This method fills the entry only and
    // leaves the BOT flag itself alone.
    if (!w || (w->flags & pflag::BOT)) return false;
    // Starting from a blank profile keeps parts, chips or ranks of an earlier entry from carrying
    // over into the bot's.
    w->entry = PlayerEntryProfile{};
    w->entry.valid = 1;
    w->entry.is_bot = 1;
    w->entry.team = team;
    w->entry.count = count;
    w->entry.tag = tag;
    return true;
}

bool PlayerSystem::player_request_leave(PlayerId id, int reason, int count) {
    PlayerWork* w = get_player_work(id);
    // LEAVE_PENDING is both tested here and set below, so the first request wins: a second one
    // returns false and cannot replace the stored reason or count.
    if (!w || (w->flags & (pflag::OWN | pflag::BOT | pflag::LEAVE_PENDING))) return false;
    w->leave_count = count;
    w->leave_pending = 1;
    w->leave_reason = reason;
    w->flags |= pflag::LEAVE_PENDING;
    w->leave_notice = 1;
    return true;
}

void PlayerSystem::player_notify_reaction(PlayerId victim, PlayerId attacker, bool add_only) {
    if (!valid_index(victim)) return;
    // The reaction starts directly for the local player's own record, and for any victim when
    // there is no local player.
    if (victim == ctx_.local_index || !has_local_player()) {
        start_player_reaction(victim, false, add_only);
        return;
    }
    // Only the side that controls the attacker sends the event, and only for a victim controlled
    // elsewhere; any other pairing does nothing here. add_only is not passed on.
    if (!is_player_controlled_here(victim) && is_player_controlled_here(attacker))
        net_send_arise_event(attacker, 34, victim, attacker, 0);
}

// The target's HUD marks an attacker of another side (a melee contact names its striker).
void player_hud_mark_attacker(PlayerId id, uint32_t attacker, int value) {
    if (id < 0 || id >= kPlayerCount) return;
    PlayerWork* w = get_player_work(id);
    if (!w) return;
    // The top four bits of the handle choose how the rest is read. For example 0x20C00000 has kind
    // 2, and its bits 22..27 give owner 3.
    const uint32_t kind = attacker >> 28;
    int side = -1;
    if (kind == 0 || kind == 2) {
        // A player, or a placed item whose owner sits in bits 22..27.
        const int a = kind == 0 ? int(attacker & 0x0FFFFFFFu) : int((attacker >> 22) & 0x3Fu);
        // Six owner bits can hold up to 63 and a kind 0 number far more, so the range is checked
        // before the lookup. An attacker without a record keeps side -1.
        const PlayerWork* aw = a < kPlayerCount ? get_player_work(a) : nullptr;
        side = aw ? aw->team2 : -1;
    } else {
        side = obj_handle_team(attacker);
    }
    // The comparison uses team2 on both sides. A hit from the same side leaves both the flag and
    // the earlier hud_value untouched.
    if (side != w->team2) {
        w->hud_flags |= 0x1000;
        w->hud_value = value;
    }
}

bool player_upper_action_is4(PlayerId id) {
    const PlayerWork* w = get_player_work(id);
    return w && w->robctrl && robmotion_action_type(w->robctrl->motion, true) == 4;
}

int get_player_ctrl_byte(PlayerId id) {
    const PlayerWork* w = get_player_work(id);
    return (w && w->robctrl) ? int(w->robctrl->motion.req_type_ab) : -1;
}

bool player_weapon_action_playing(PlayerId id) {
    const PlayerWork* w = get_player_work(id);
    if (!w || !w->robctrl) return false;
    const ArmsUnit* u = player_current_arms_unit(id);
    return u && u->current && rob_act_is_playing(u->current->model);
}

// The root of the weapon part in the hands: where a held weapon's sub-units sit.
bool player_held_weapon_matrix(PlayerId id, Mat4& out) {
    const ArmsUnit* u = player_current_arms_unit(id);
    return u && u->current && rob_act_get_base_matrix(&out, u->current->model);
}

bool get_player_weapon_muzzle(PlayerId id, Vec3& out) {
    const PlayerWork* w = get_player_work(id);
    if (!w || !w->arms_unit || !w->arms_unit->current) return false;
    const RobActHandle part = w->arms_unit->current->model;
    Mat4 a, b;
    // Both nodes must resolve before out is written, so a failed call leaves the caller's vector
    // as it was.
    if (!rob_act_get_node_matrix(part, 0, &a) || !rob_act_get_node_matrix(part, 1, &b)) return false;
    // Elements 3, 7 and 11 hold the translation, so the result is the midpoint of the two nodes: x
    // values 2.0 and 3.0 give 2.5.
    out = {(a.m[3] + b.m[3]) * 0.5f, (a.m[7] + b.m[7]) * 0.5f, (a.m[11] + b.m[11]) * 0.5f};
    return true;
}

bool get_player_ctrl_target_alive(PlayerId id) {
    const PlayerWork* w = get_player_work(id);
    // -1 means no object, and it has to be ruled out before the cast turns it into a handle.
    return w && w->robctrl && w->robctrl->ride_obj != -1 && obj_handle_is_alive(ObjHandle(w->robctrl->ride_obj));
}

Vec3 get_player_ctrl_carry(PlayerId id) {
    const PlayerWork* w = get_player_work(id);
    return (w && w->robctrl) ? w->robctrl->ride_carry : Vec3{0, 0, 0};
}

int PlayerSystem::get_player_arms_group(PlayerId id, int slot) {
    PlayerWork* w = get_player_work(id);
    return w ? arms_unit_slot_group(&w->arms_unit, slot) : -1;
}

void PlayerSystem::player_arms_signal(PlayerId id, bool flag) {
    // Bit 0x8 is raised on every accepted call; a true flag adds 0x2 to it, giving 0xA.
    if (get_player_work(id) && is_local_player(id)) arms_task_add_hud_flags(-2, flag ? 0xAu : 0x8u);
}

void PlayerSystem::player_mark_repaired(PlayerId id) {
    if (!valid_index(id)) return;
    PlayerWork& w = records_[size_t(id)];
    w.hud_flags |= 0x20;
    w.alert_flags |= 0x10;
    snd_se_play_at(0x10106, &w.pos, 80.0f, 1.0f, 0.0f, false);
}

void PlayerSystem::player_set_comm_display(PlayerId id, int message, int a, int b, float seconds) {
    PlayerWork* w = get_player_work(id);
    if (!w) return;
    w->comm_message = message;
    w->comm_timer = 3.0f;
    w->comm_a = a;
    w->comm_b = b;
    // seconds feeds only this second timer, as whole frames at 60 per second: 2.5 becomes 150.
    // comm_timer, which player_comm_display_active reads, is 3.0 whatever the caller passes.
    w->comm_timer2 = int(seconds * 60.0f);
}

bool PlayerSystem::player_comm_display_active(PlayerId id) {
    const PlayerWork* w = get_player_work(id);
    return w && w->comm_timer > 0.0f;
}

int PlayerSystem::get_player_voice_pitch(PlayerId id) {
    const PlayerWork* w = get_player_work(id);
    if (!w || w->voice_type > 20 || w->voice_step == 0 || w->voice_step < -4 || w->voice_step > 4) return 0;
    // Closes the gap left by step 0: -4 maps to column 0, -1 to 3, 1 to 4 and 4 to 7. Voice type 1
    // at step 2 reads column 5, which is 50 cents.
    const int col = w->voice_step < 0 ? w->voice_step + 4 : w->voice_step + 3;
    return kVoicePitch[w->voice_type].cents[col];
}

void PlayerSystem::player_set_target_handle(PlayerId id, int number, int kind) {
    PlayerWork* w = get_player_work(id);
    if (!w) return;
    // Packs the kind into the top four bits and the number into the lower 28: kind 2 with number 5
    // gives 0x20000005. A negative number stores all ones, whatever the kind.
    w->target_handle = number < 0 ? 0xFFFFFFFFu : (uint32_t(kind) << 28 | (uint32_t(number) & 0x0FFFFFFFu));
}

// The target a bot's arms that shoot at an explicit target are given.
void PlayerSystem::player_set_shot_target(PlayerId id, uint32_t handle) {
    if (PlayerWork* w = get_player_work(id)) w->target_handle = handle;
}

int PlayerSystem::player_nearest_locker(const PlayerWork& w) {
    if (!w.locker_search_enabled) return -1;
    const uint32_t mask = w.lockon_by_mask | w.multilock_by_mask;
    int best = -1;
    float best_d = 0.0f;
    for (int i = 0; i < kPlayerCount; ++i) {
        // Bit i of either lock mask stands for player i. The record itself is skipped by address,
        // since w comes in without an index.
        if (!(mask & (1u << i)) || &records_[size_t(i)] == &w) continue;
        Mat4 m;
        if (!get_player_bone2_matrix(i, m)) continue;
        const float dx = m.m[3] - w.pos.x, dy = m.m[7] - w.pos.y, dz = m.m[11] - w.pos.z;
        // Squared distance orders the candidates just as the true distance would, so no square
        // root is taken.
        const float d = dx * dx + dy * dy + dz * dz;
        if (best < 0 || d <= best_d) {  // ties: the later index
            best = i;
            best_d = d;
        }
    }
    return best;
}

int PlayerSystem::pick_team_mate_lowest(PlayerId id) {
    const int me = index_of(id);
    if (me < 0) return -1;
    // This start value is also a ceiling: a mate whose counter is above 10000 is never chosen.
    int lowest = 10000;
    int found[kPlayerCount];
    int n = 0;
    for (int i = 0; i < kPlayerCount; ++i) {
        const PlayerWork& w = records_[size_t(i)];
        if (i == me || !(w.flags & pflag::ENTERED) || !(w.flags2 & pflag2::IN_HITS) || !is_same_team(me, i)) continue;
        // A remote mate counts only once its record is marked SYNCED.
        if ((w.flags & pflag::REMOTE) && !(w.flags2 & pflag2::SYNCED)) continue;
        // A lower counter empties the list, and the next test then adds this mate. Counters 3, 1,
        // 1 end with the two mates at 1.
        if (w.mate_counter < lowest) {
            lowest = w.mate_counter;
            n = 0;
        }
        if (w.mate_counter == lowest) found[n++] = i;
    }
    if (n == 0) return -1;
    // A lone candidate is returned without drawing a random number; ties are settled by the draw.
    return found[n == 1 ? 0 : game_rand() % n];
}

bool PlayerSystem::player_drain_field_gauge(PlayerId id, float amount) {
    PlayerWork* w = get_player_work(id);
    // Bit 0x4 is among those set below when the gauge runs out, so a drained gauge refuses further
    // drains until that bit is cleared.
    if (!w || !(w->flags & pflag::HERE) || (w->flags & 0x4u) || !(w->field_gauge > 0.0f)) return false;
    // A negative amount counts as zero and cannot refill the gauge. The result may fall below
    // zero: 5 drained by 8 leaves -3, and the call still returns true.
    w->field_gauge -= std::fmax(amount, 0.0f);
    if (w->field_gauge <= 0.0f) w->flags |= 0x0Cu;
    return true;
}

bool PlayerSystem::is_player_flag13_active(PlayerId id) {
    const PlayerWork* w = get_player_work(id);
    if (!w) return false;
    // A record run here answers from its live timer; any other answers from bit 13 of its last
    // network snapshot.
    if (w->flags & pflag::HERE) return w->flag13_timer > 0;
    return (w->net_snapshot.flag & (1u << 13)) != 0;
}

bool PlayerSystem::is_player_in_reaction(PlayerId id) {
    const PlayerWork* w = get_player_work(id);
    if (!w) return false;
    if (w->flags & pflag::HERE) return w->reaction_timer2 > 0;
    return (w->net_snapshot.flag & (1u << 11)) != 0;
}

bool PlayerSystem::player_request_vehicle_state(PlayerId id) {
    PlayerWork* w = get_player_work(id);
    // Only next_state is written below, so repeated calls keep returning true until state itself
    // becomes 20.
    if (!w || w->state == 20 || (w->flags & 0x20000000u)) return false;
    w->next_state = 20;
    w->flags3 |= 0x4000;
    return true;
}

bool PlayerSystem::set_local_player_flag3_bit1(bool on) {
    PlayerWork* w = get_player_work(-2);
    if (!w) return false;
    if (on)
        w->flags3 |= 0x2;
    else
        w->flags3 &= ~0x2u;
    return true;
}

float PlayerSystem::get_local_player_gauge_ratio() {
    const PlayerWork* w = get_player_work(-2);
    if (!w || !(w->gauge_duration > 0.0f)) return 0.0f;
    const int frames = int(w->gauge_duration * 60.0f);
    // A short positive duration can truncate to no frames, as 0.01 seconds does, and would then
    // divide by zero. With 2.0 seconds and a counter of 30 the ratio is 30 / 120, or 0.25.
    if (frames <= 0) return 0.0f;
    return std::fmin(1.0f, std::fmax(0.0f, float(w->gauge_counter) / float(frames)));
}

int PlayerSystem::get_local_player_counter() {
    const PlayerWork* w = get_player_work(-2);
    return w ? w->counter_word : -1;
}

bool PlayerSystem::player_clear_flag_word(PlayerId id) {
    if (!valid_index(id)) return false;
    records_[size_t(id)].cleared_word = 0;
    return true;
}

int PlayerSystem::get_player_weapon_index(PlayerId id) {
    const PlayerWork* w = get_player_work(id);
    if (!w || w->state == 0 || !w->robot_model) return -1;
    ArmsUnit* u = player_current_arms_unit(id);
    // 0 is also the answer when nothing is held or the slot is out of range, so it does not prove
    // that slot 0 is in use. -1 is kept for a record with no state or robot model.
    if (!u || !u->current || u->current_slot < 0 || u->current_slot >= u->slot_count) return 0;
    return u->current_slot;
}

// The aiming form the camera takes: a locked target names it (no zoom the records keep); a
// held scope weapon (groups 41 and 80) asks for the form with a snap, at its zoom step when
// zoomed, else at the group's own magnification.
bool PlayerSystem::get_player_aim_state(PlayerId id, float& zoom, int& snap, int& target) {
    // The outputs are reset first, so they hold defined values on every return path.
    zoom = 0.0f;
    snap = 0;
    target = -1;
    const PlayerWork* w = get_player_work(id);
    if (!w || w->state == 0) return false;
    // A lock fills target yet returns false, so a caller has to look at target even when the
    // result is false.
    if (w->net_lockon != -1) {
        target = w->net_lockon;
        return false;
    }
    ArmsUnit* u = player_current_arms_unit(id);
    if (!u || !u->current) return false;
    const int group = arms_unit_slot_group(&u, -1);
    if (group != 41 && group != 80) return false;
    snap = 1;
    zoom = arms_unit_is_zoomed(&u) ? arms_unit_zoom_value(-1, &u) : (group == 41 ? 1.2f : 1.05f);
    return true;
}

bool PlayerSystem::player_can_show_balloon(PlayerId id) {
    const PlayerWork* w = get_player_work(id);
    return w && w->state != 0 && (w->flags & pflag::ENTERED) && !(w->flags & pflag::LEAVE_PENDING);
}

int PlayerSystem::get_player_class(PlayerId id) {
    const PlayerWork* w = get_player_work(id);
    return w && w->state != 0 ? w->rank : 0;
}

void PlayerSystem::player_request_warp(PlayerId id, const Vec3* pos, const Vec3* rot, int mode, bool revive) {
    PlayerWork* w = get_player_work(id);
    if (!w || w->state == 0) return;
    PlayerWarp& p = w->warp;
    // A new request replaces a pending one whole, leaving none of its position, rotation or mode
    // behind.
    p = PlayerWarp{};
    p.pending = 1;
    // A null or non-finite position is dropped, but the request stays pending with its mode and
    // revive. Rotation is accepted on its y value alone.
    p.has_pos = pos != nullptr && std::isfinite(pos->x) && std::isfinite(pos->y) && std::isfinite(pos->z);
    p.has_rot = rot != nullptr && std::isfinite(rot->y);
    if (p.has_pos) p.pos = *pos;
    if (p.has_rot) p.rot = *rot;
    p.mode = mode;
    p.revive = revive ? 1 : 0;
}
