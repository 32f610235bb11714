// The plain calls: to the player's records, and neutral answers for what the player code
// does not keep yet.
#include <algorithm>
#include <cmath>

#include "player/player_system.h"
#include "arms/arms.h"
#include "card/card_services.h"
#include "card/pdata.h"
#include "enemy/ene_id.h"
#include "enemy/ene_slots.h"
#include "model/avatar.h"
#include "model/robdata.h"
#include "model/robmodel.h"
#include "movectrl/robctrl.h"
#include "player/player_work.h"

// Gives the rest of the program free functions for the players, so that callers need not go
// through the PlayerSystem object themselves. Most calls pass their arguments straight to the one
// object player_system() returns, which owns the player records and holds the rules. A smaller
// group fetches a PlayerWork through get_player_work, tests it for null and reads or writes its
// fields here. The rest ignore their arguments and return a fixed neutral value or do nothing. No
// state is kept in these functions, so what they report changes only with the records and the
// objects those point to.
PlayerWork* get_player_work(PlayerId a0) { return player_system().get_player_work(a0); }
int get_local_player_index() { return player_system().get_local_player_index(); }
bool has_local_player() { return player_system().has_local_player(); }
void set_local_player(int index) { return player_system().set_local_player(index); }
bool is_local_player(PlayerId a0) { return player_system().is_local_player(a0); }
// Not interchangeable with is_local_player: the event handlers test both for some factors and only
// this one for others, so a player can be simulated here without being this cabinet's pilot.
bool is_player_controlled_here(PlayerId a0) { return player_system().is_player_controlled_here(a0); }
int get_master_player() { return player_system().get_master_player(); }
void set_master_player(int index) { return player_system().set_master_player(index); }
bool player_master_here() {
    // The test for a master of 0 or more comes before the comparison so that a negative master
    // index can never count as a match with a negative local index.
    return has_local_player() && get_master_player() >= 0 && get_master_player() == get_local_player_index();
}
int master_frames_since_change() { return player_system().master_frames_since_change(); }
int player_battle_kind() { return player_system().battle_kind(); }
int get_player_enemy_id(PlayerId a0) { return player_system().get_player_enemy_id(a0); }
// A pilot's avatar is keyed by its index under the pool's player mark (-2: this cabinet's
// pilot); a record an enemy unit drives shows that unit's pilot, the enemy manager's key.
// Any other id is the key itself.
int get_player_avatar_key(PlayerId id) {
    // The mark -2 is resolved only while a local player exists. Without one p stays -2, fails the
    // range test below, and the caller gets -2 back as the key.
    const int p = id == -2 && has_local_player() ? get_local_player_index() : id;
    if (p < 0 || p >= kPlayerCount) return id;
    const PlayerWork* w = get_player_work(p);
    // An enemy_id of -1 means no enemy unit drives the record. Any other value goes from enemy id
    // to marker code to target id, and that last one is the key.
    if (w && w->enemy_id != -1) return int(ene_get_slot_target_id(ene_get_marker_code(EnemyId(w->enemy_id), false)));
    // Also reached when the index is in range but there is no record, so a null w still yields the
    // pool's key for that index.
    return avatar_player_key(p);
}
void player_records_reset() { return player_system().player_records_reset(); }
bool player_task_create() { return player_system().player_task_create(); }
int get_player_team(PlayerId a0) { return player_system().get_player_team(a0); }
int get_player_team2(PlayerId a0) { return player_system().get_player_team2(a0); }
bool is_same_team(PlayerId a0, PlayerId a1) { return player_system().is_same_team(a0, a1); }
bool is_other_team(PlayerId a0, PlayerId a1) { return player_system().is_other_team(a0, a1); }
bool player_id_differs(int team, PlayerId a1) { return player_system().player_id_differs(team, a1); }
bool is_enemy_team(PlayerId a0) { return player_system().is_enemy_team(a0); }
bool is_friend_player(PlayerId a0) { return player_system().is_friend_player(a0); }
bool is_enemy_player(PlayerId a0) { return player_system().is_enemy_player(a0); }
int player_set_team(int index, int team) { return player_system().player_set_team(index, team); }
int get_player_team_order(PlayerId id, bool all_players, bool byte6, bool place) {
    return player_system().get_player_team_order(id, all_players, byte6, place);
}
PlayerId get_player_by_team_rank(int team, int rank) { return player_system().get_player_by_team_rank(team, rank); }
bool player_same_clan(PlayerId a, PlayerId b) { return player_system().player_same_clan(a, b); }
int count_enemies_near(PlayerId a0, uint32_t&mask) { return player_system().count_enemies_near(a0, mask); }
bool is_player_down(PlayerId a0) { return player_system().is_player_down(a0); }
bool player_is_state7(PlayerId a0) { return player_system().player_is_state7(a0); }
bool player_in_state_3(PlayerId a0) { return player_system().player_in_state_3(a0); }
bool is_player_targetable(PlayerId a0) { return player_system().is_player_targetable(a0); }
bool is_player_in_battle(PlayerId a0) { return player_system().is_player_in_battle(a0); }
bool is_player_present(PlayerId a0) { return player_system().is_player_present(a0); }
bool player_has_entered(PlayerId a0) { return player_system().player_has_entered(a0); }
bool is_player_on_field(PlayerId a0) { return player_system().is_player_on_field(a0); }
bool is_player_warping(PlayerId a0, bool require_not_deployed) { return player_system().is_player_warping(a0, require_not_deployed); }
bool is_player_bot(PlayerId a0) { return player_system().is_player_bot(a0); }
bool is_player_cpu(PlayerId a0) { return player_system().is_player_cpu(a0); }
bool player_is_unhelpable(PlayerId a0) { return player_system().player_is_unhelpable(a0); }
// The records keep no state that hides a robot from the enemy side yet.
bool player_ignored_by_enemies(PlayerId) { return false; }
// No robot state refuses the support items yet.
bool player_no_support(PlayerId) { return false; }
bool robot_shown(PlayerId a0) { return player_system().robot_shown(a0); }
bool player_on_ground(PlayerId a0) { return player_system().player_on_ground(a0); }
bool player_action_locked(PlayerId a0) { return player_system().player_action_locked(a0); }
int player_motion_state(PlayerId a0) { return player_system().player_motion_state(a0); }
bool player_motion_type_is(PlayerId a0, int type) { return player_system().player_motion_type_is(a0, type); }
bool player_motion_blocks_action(PlayerId a0) { return player_system().player_motion_blocks_action(a0); }
bool robot_wide_view_flag(PlayerId a0) { return player_system().robot_wide_view_flag(a0); }
bool robot_turn_flag(PlayerId a0) { return player_system().robot_turn_flag(a0); }
bool player_has_chat(PlayerId a0) {
    const PlayerWork* w = get_player_work(a0);
    // The timer is the only test: a chat counts as present while time is left on it, and a missing
    // record counts as no chat.
    return w && w->chat_timer > 0.0f;
}
bool player_can_show_balloon(PlayerId a0) { return player_system().player_can_show_balloon(a0); }
// The records keep one pair of counters, whatever the team asking.
bool player_spotted(PlayerId a0, int, int which) {
    const PlayerWork* w = get_player_work(a0);
    // The test on which stands before the array access because spotted is indexed with it
    // directly; a value other than 0 or 1 reads as not spotted instead of running past the pair.
    return w && (which == 0 || which == 1) && w->spotted[which] > 0.0f;
}
// The detection countdowns are kept per slot; a team (in battle kind 5 a player's own side)
// reads the slot of its number, and a mark for every slot reaches every team.
bool is_player_detected(int team, PlayerId target) {
    const PlayerWork* w = get_player_work(target);
    // The upper bound comes from the array itself, so it follows if detect_timer changes size, and
    // a negative or too large team reads as not detected. Unlike the cockpit's own check, which
    // skips the slot of the robot's own team, this one reads whichever slot is asked for.
    return w && team >= 0 && team < int(sizeof w->detect_timer / sizeof w->detect_timer[0]) && w->detect_timer[team] > 0;
}
bool player_select_flag() { return player_system().player_select_flag(); }
// The answer is -1 rather than 0 because 0 is a valid player index and would name the first
// record.
int player_down_link(PlayerId) { return -1; }
int get_player_stance(PlayerId a0) { return player_system().get_player_stance(a0); }
bool get_player_position(PlayerId a0, Vec3&out) { return player_system().get_player_position(a0, out); }
bool get_player_rotation(PlayerId a0, Vec3&out) { return player_system().get_player_rotation(a0, out); }
bool get_player_velocity(PlayerId a0, Vec3&out) { return player_system().get_player_velocity(a0, out); }
bool get_player_move_vector(PlayerId a0, Vec3&out) { return player_system().get_player_move_vector(a0, out); }
bool player_record_team(int32_t id, int32_t* team) {
    const PlayerWork* w = get_player_work(id);
    // On failure *team is left as it was, so a caller must look at the result before using the
    // value.
    if (!w || !team) return false;
    *team = w->team;
    return true;
}
bool player_part_matrix(int32_t id, int part, Mat4* out) {
    const PlayerWork* w = get_player_work(id);
    // The part number is checked here against ROB_BONES, and the model pointer against null,
    // before either reaches the copy. A record can exist without a robot model, which gives false.
    if (!w || !w->robot_model || part < 0 || part >= ROB_BONES) return false;
    Mat4 scratch;
    // A null out is allowed: the matrix then goes to the scratch copy, and the call only answers
    // whether that bone's matrix can be had.
    return rob_model_copy_bone_matrix(w->robot_model, part, out ? out : &scratch);
}
bool player_turret_aim_point(int32_t id, Vec3* out, bool* vertical) {
    const PlayerWork* w = get_player_work(id);
    if (!w || !w->robctrl || !out) return false;
    // Cleared only once the record, its controller and out have passed the test above, so an early
    // false leaves the caller's value alone. A false from the bone lookup further down comes after
    // it has been cleared.
    if (vertical) *vertical = false;
    const RobCtrl& c = *w->robctrl;
    // The height over the ground picks the point. With pos.y at 10 and body_ground_height at 6 the
    // gap is 4, so the bone is used; at a gap of exactly 3 the test fails and the controller's
    // ground_point is taken.
    if (c.pos.y - c.body_ground_height > 3.0f) {
        Mat4 m;
        // The matrix is row-major, so its translation sits in elements 3, 7 and 11. A bone at (5,
        // 20, 8) gives the aim point (5, 19, 8), one unit below it. If the bone cannot be read,
        // *out is not written and there is no fallback to the ground point.
        if (!player_part_matrix(id, 12, &m)) return false;
        *out = {m.m[3], m.m[7] - 1.0f, m.m[11]};
        return true;
    }
    *out = c.ground_point;
    return true;
}
bool get_player_bone0_matrix(PlayerId a0, Mat4&out) { return player_system().get_player_bone0_matrix(a0, out); }
bool get_player_bone2_matrix(PlayerId a0, Mat4&out) { return player_system().get_player_bone2_matrix(a0, out); }
bool get_player_model_matrix(PlayerId a0, Mat4&out) { return player_system().get_player_model_matrix(a0, out); }
RobModel* get_player_robot(PlayerId a0) { return player_system().get_player_robot(a0); }
int get_player_model_variant(PlayerId) { return 0; }
const RobotAssembly* get_player_assembly(PlayerId a0, RobotAssembly*out) { return player_system().get_player_assembly(a0, out); }
bool get_player_custom(PlayerId a0, CustomBlock&out) { return player_system().get_player_custom(a0, out); }
float get_player_life_ratio(PlayerId a0) { return player_system().get_player_life_ratio(a0); }
int player_find_on_sight(PlayerId owner, int view, Vec2 point, float depth, Vec3&out) { return player_system().player_find_on_sight(owner, view, point, depth, out); }
// Builds the rotation by angle, in radians, about an axis through the origin, with no translation.
// For the axis (0, 0, 1) and a quarter turn, s is 1, c is 0 and t is 1: m[1] becomes -1, m[4]
// becomes 1 and m[10] becomes 1, so (1, 0, 0) turns into (0, 1, 0).
void mtx_axis_angle(Mat4& out, const Vec3& axis, float angle) {
    Vec3 n = axis;
    // The formula holds only for an axis of length one; a longer or shorter one would add scale
    // and skew to the rotation. The work is done on a copy because the caller's axis is const.
    vec3_normalize(n);
    const float s = std::sin(angle), c = std::cos(angle), t = 1.0f - c;
    const float x = n.x, y = n.y, z = n.z;
    // Row-major, column vectors: p' = M p.
    out.m[0] = t * x * x + c;     out.m[1] = t * x * y - s * z; out.m[2] = t * x * z + s * y;  out.m[3] = 0;
    // Each sine term has the opposite sign to its mirror across the diagonal (m[1] and m[4], m[2]
    // and m[8], m[6] and m[9]). Flipping them all would reverse the direction of the turn, and
    // flipping only one would leave a matrix that is no rotation.
    out.m[4] = t * x * y + s * z; out.m[5] = t * y * y + c;     out.m[6] = t * y * z - s * x;  out.m[7] = 0;
    out.m[8] = t * x * z - s * y; out.m[9] = t * y * z + s * x; out.m[10] = t * z * z + c;     out.m[11] = 0;
    out.m[12] = 0;                out.m[13] = 0;                out.m[14] = 0;                 out.m[15] = 1;
}
ArmsUnit* player_current_arms_unit(PlayerId a0) { return player_system().player_current_arms_unit(a0); }
// 15 sets the low four bits, whatever the player or the second argument.
unsigned get_player_arms_slot_mask(PlayerId, int) { return 15; }
int find_player_arms_slot(PlayerId a0, int start, unsigned mask) { return player_system().find_player_arms_slot(a0, start, mask); }
int get_player_weapon_index(PlayerId a0) { return player_system().get_player_weapon_index(a0); }
// The buffer is not written, so a caller must not read it after this false.
bool player_current_weapon_block(PlayerId, uint8_t*) { return false; }
// A robot fires a weapon while it holds it in its current arms unit and the unit fired in
// its last update or its trigger is held.
bool player_weapon_firing(PlayerId id, int weapon, bool) {
    const ArmsUnit* u = player_current_arms_unit(id);
    // The tests run in this order so that current is known to be set before its arms_id is read. A
    // player without an arms unit, or with one not in use, is not firing. The unnamed last
    // argument has no effect on the answer.
    return u && u->in_use && u->current && u->current->arms_id == weapon &&
           (u->flags & (aflag::FIRED_PREV | aflag::HELD)) != 0;
}
bool get_player_aim_state(PlayerId a0, float&zoom, int&snap, int&target) { return player_system().get_player_aim_state(a0, zoom, snap, target); }
int player_lock_capacity(PlayerId) { return 0; }
bool player_arms_exhausted(PlayerId) { return false; }
void player_arms_notify(PlayerId, int, int, bool, bool) {}
void player_request_arms_slot(PlayerId a0, int slot) { return player_system().player_request_arms_slot(a0, slot); }
void player_set_shot_target(PlayerId a0, uint32_t handle) { player_system().player_set_shot_target(a0, handle); }
void player_add_recoil(PlayerId a0, float yaw_kick, float pitch_kick) { return player_system().player_add_recoil(a0, yaw_kick, pitch_kick); }
void player_note_shot(uint32_t) {}
void player_set_equip_state(PlayerId a0, int group, bool on) { return player_system().player_set_equip_state(a0, group, on); }
int player_repair_target() { return -1; }
float player_repair_progress() { return 0.0f; }
// The damage is the return value, while reaction and extra come back through the references;
// player_apply_damage takes these same three values, so the two calls are made to be used in that
// order.
float player_compute_damage(PlayerId target, float damage, PlayerId shooter, int arms, int part, const Vec3&pos, uint32_t attr_mask, float charged, float&reaction, float&extra) { return player_system().player_compute_damage(target, damage, shooter, arms, part, pos, attr_mask, charged, reaction, extra); }
void player_apply_damage(PlayerId target, float damage, float reaction, float extra, const DamageRecord&record, const Vec3&pos, int part) { return player_system().player_apply_damage(target, damage, reaction, extra, record, pos, part); }
void player_init_damage_record(DamageRecord& r, PlayerId source, int value) {
    // The whole record is reset before the two words are set, so nothing from an earlier hit
    // remains. The order matters, as a reset afterwards would wipe the source. The cockpit later
    // reads these words as killer and weapon: source 3 with value 1 shows player 3 and weapon 1,
    // unless the record's flag is set.
    r = DamageRecord{};
    r.words[0] = source;
    r.words[1] = value;
}
void player_apply_repair(PlayerId source, PlayerId target, float amount, bool flag) { return player_system().player_apply_repair(source, target, amount, flag); }
void player_repair_ratio(PlayerId a0, float ratio, float cap) { return player_system().player_repair_ratio(a0, ratio, cap); }
void player_heal(PlayerId a0) { return player_system().player_heal(a0); }
void player_mark_repaired(PlayerId a0) { player_system().player_mark_repaired(a0); }
int get_player_arms_group(PlayerId a0, int slot) { return player_system().get_player_arms_group(a0, slot); }
void player_arms_signal(PlayerId a0, bool flag) { player_system().player_arms_signal(a0, flag); }
void start_player_reaction(PlayerId a0, bool strong, bool add_only) { return player_system().start_player_reaction(a0, strong, add_only); }
void player_set_reaction(PlayerId, int) {}
bool is_player_in_reaction(PlayerId a0) { return player_system().is_player_in_reaction(a0); }
bool player_drain_field_gauge(PlayerId a0, float amount) { return player_system().player_drain_field_gauge(a0, amount); }
bool player_request_vehicle_state(PlayerId a0) { return player_system().player_request_vehicle_state(a0); }
// The received events pass -1 as the slot and give the time in seconds, not frames.
bool player_set_detected(PlayerId detector, PlayerId target, int slot, float seconds, bool strong, bool notify) { return player_system().player_set_detected(detector, target, slot, seconds, strong, notify); }
// Takes the target before the detector, the reverse of player_set_detected, and has notify first
// instead of last. Check the order when changing a call from one to the other.
bool player_set_detected_by(bool notify, PlayerId target, PlayerId detector) { return player_system().player_set_detected_by(notify, target, detector); }
void player_mark_bit_target(PlayerId) {}
void player_start_link(PlayerId, PlayerWork*, const Vec3&, int) {}
bool player_apply_item(PlayerId, int) { return false; }
void player_apply_item_effect(int arms, PlayerId owner, PlayerId player, int kind, bool alt) { player_system().player_apply_item_effect(arms, owner, player, kind, alt); }
bool player_take_item(PlayerId, int) { return false; }
void player_on_hit_by_item(PlayerId, PlayerId, bool) {}
void player_note_item_break(PlayerId, int) {}
void player_repair_notice(PlayerId, uint32_t, bool) {}
void player_machine_hit_notice(PlayerId, float, float, PlayerId) {}
void player_barrier_hit_mark() {}
// The comm target is the control point the map marks for the sender (and its next player form
// carries); the caller's value is its lifetime in seconds.
void player_set_comm_target(PlayerId sender, int control_point, uint32_t seconds) {
    PlayerWork* w = get_player_work(sender);
    if (!w) return;
    // Every negative control point is stored as -1, the single value for no target, and the next
    // line relies on it.
    w->target_cp = control_point < 0 ? -1 : control_point;
    // Seconds become frames at 60 to the second, so 10 gives 600. The limit of 3600 is applied
    // before the multiplication: 5000 is cut to 3600 and gives 216000, which fits the signed
    // timer, whereas a huge count multiplied first would wrap round. Clearing the target also
    // zeroes the timer.
    w->target_cp_timer = w->target_cp < 0 ? 0 : int32_t(std::min<uint32_t>(seconds, 3600u) * 60u);
}
float player_low_life_threshold(int level) { return player_system().player_low_life_threshold(level); }
// The level is 0 for every player, so a caller that passes it on to player_low_life_threshold gets
// the threshold of level 0.
int get_player_level(PlayerId) { return 0; }
int get_player_class(PlayerId a0) { return player_system().get_player_class(a0); }
// A pilot's grade in the aether battles: kind 1 the team battle's (battle kind 6), any other
// the single battle's (battle kind 5). This cabinet's own pilot reads its stats block, the
// others what their entry carried.
int get_player_grade(PlayerId id, int kind) {
    const PlayerWork* w = get_player_work(id);
    if (!w) return 0;
    if (w->flags & pflag::OWN) {
        PlayerStats st;
        pdata_get_stats(st);
        // The stats block is read as raw bytes, and the cast makes the grade signed: a byte of 255
        // comes out as -1, not 255.
        return int8_t(st.b[kind == 1 ? pdstats::TEAM_SCRM_RANK : pdstats::SCRM_RANK]);
    }
    return kind == 1 ? w->entry.team_scrm_rank : w->entry.scrm_rank;
}
// The event handler calls this for any valid subject, also one simulated elsewhere, while it
// counts the score only for a player controlled here.
void player_show_aether_gain(PlayerId a0, int amount) { return player_system().player_show_aether_gain(a0, amount); }
void player_add_coin_value(PlayerId a0, int value, bool flag) { player_system().player_add_coin_value(a0, value, flag); }
void player_play_gesture(PlayerId, int) {}
void player_request_warp(PlayerId a0, const Vec3*pos, const Vec3*rot, int mode, bool revive) { return player_system().player_request_warp(a0, pos, rot, mode, revive); }
void player_set_tutorial_hold(bool on) { return player_system().player_set_tutorial_hold(on); }
void player_spawn_enemy_robot(int slot, int team, int id, int count) { return player_system().player_spawn_enemy_robot(slot, team, id, count); }
void player_take_enemy_control(int slot, int team, int id) { player_system().player_take_enemy_control(slot, team, id); }
void player_release_enemy_control(int slot) { player_system().player_release_enemy_control(slot); }
void player_remove_enemy_robot(int slot, int id, bool end) { return player_system().player_remove_enemy_robot(slot, id, end); }
bool send_game_in(PlayerId player) { return player_system().send_game_in(player); }
bool net_apply_player_form(const AbstractNetForm*form) { return player_system().net_apply_player_form(form); }
int robots_replay_to_server() { return player_system().robots_replay_to_server(); }
bool ene_replay_to_server(int index) { return player_system().ene_replay_to_server(index); }
void player_fill_net_form(PlayerId a0, NetForm_Player&form) { return player_system().player_fill_net_form(a0, form); }
void player_fill_net_form_ext(PlayerId a0, NetForm_PlayerExt& form) { player_system().player_fill_net_form_ext(a0, form); }
