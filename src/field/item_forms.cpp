// Item packet forms: the reports the owner's cabinet sends, the receiver of the item
// forms, the application of received updates and statuses (with the late joiner's
// catch-up), and the hand-over of the items to a new game server.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "arms/armstable.h"
#include "base/bytes.h"
#include "base/log.h"
#include "base/log_levels.h"
#include "core/gamerule.h"
#include "enemy/ene_hits.h"
#include "score/score.h"
#include "score/score_events.h"
#include "field/item_internal.h"
#include "field/machine.h"
#include "objective/vehicle.h"
#include "gamenet/net_session.h"
#include "gamesrv/gs_host.h"
#include "netform/forms.h"
#include "player/player.h"
#include "hud/msg_comm.h"

using namespace item_detail;

namespace {

// All or nothing: one NaN or infinite component rejects the whole vector, so a received position
// is never mixed with parts of the fallback.
Vec3 vec_of(const float* f, const Vec3& fallback) {
    if (!std::isfinite(f[0]) || !std::isfinite(f[1]) || !std::isfinite(f[2])) return fallback;
    return {f[0], f[1], f[2]};
}
void put3(float* to, const Vec3& v) { to[0] = v.x, to[1] = v.y, to[2] = v.z; }
// A target or attachment handle from a form: an object kind items aim at or stick to (a
// player 0..23, a machine, an item key, a field object, a control point, a stage object, a
// core, an enemy or a composite), else none.
uint32_t checked_handle(uint32_t h) {
    // The top four bits hold the kind, the rest the index. 0x00000017 is kind 0, index 23, and
    // passes; 0x00000018 is index 24 and becomes ITEM_KEY_NONE. Handles from 0xF0000000 up count
    // as none, the same limit stuck() tests.
    if (h >= 0xF0000000u) return ITEM_KEY_NONE;
    switch (h >> 28) {
    case 0: return (h & 0x0FFFFFFFu) < 24 ? h : ITEM_KEY_NONE;
    case 2: return item_key_valid(h) ? h : ITEM_KEY_NONE;
    case 1: case 3: case 4: case 5: case 6: case 8: case 11: case 12: return h;
    default: return ITEM_KEY_NONE;
    }
}
// A received direction: finite and not zero, normalised; else the item keeps its own.
Vec3 dir_of(const float* f, const Vec3& fallback) {
    Vec3 d = vec_of(f, fallback);
    // A vector too short to have a direction gives the fallback back untouched, so callers can
    // write the result straight over the item's own direction.
    return vec_normalize(d) > 1e-5f ? d : fallback;
}
bool stuck(const ItemWork& it) { return it.attach < 0xF0000000u; }

// Stuck to a turret's gun: to a machine of the gun-pod class, on a part that is one of the
// turrets' gun identities.
bool on_turret_gun(const ItemWork& it) {
    return stuck(it) && obj_handle_kind(it.attach) == OBJ_KIND_MACHINE && machine_type_class(it.attach) == 1 &&
           vehicle_is_turret_weapon_id(it.attach_part);
}

// Which fields are written depends on the attachment at the time of the call: the offset from the
// parent when stuck, the world pose when loose. A caller that changes `attach` must do so first,
// or the pose lands in the wrong pair.
void set_pose_from(ItemWork& it, const float* pos, const float* rot) {
    if (stuck(it)) {
        it.attach_pos = vec_of(pos, it.attach_pos);
        it.attach_rot = vec_of(rot, it.attach_rot);
    } else {
        it.pos = vec_of(pos, it.pos);
        it.rot = vec_of(rot, it.rot);
    }
}

// A repair arrow sticks at once to the target the status names.
void arrow_stick(ItemWork& it, uint32_t target, int parts, const float* pos, const float* dir) {
    // The attachment comes before the pose because stuck() reads it; the matrix is placed last so
    // that it is built from the new parent and offset.
    it.aim_target = it.attach = target;
    it.attach_part = parts;
    if (stuck(it)) {
        it.attach_pos = vec_of(pos, it.attach_pos);
        it.attach_rot = vec_of(dir, it.attach_rot);
    }
    item_place_matrix(it);
    it.phase = 3;
    start_held_cue(it, 66711);
}

// Runs `frames` updates, at most ITEM_CATCHUP_MAX of them; the rest only ages the item,
// so its life time still runs out when it should. The original ran every frame since
// the item was set (a 10-minute-old item: 36,000 updates in one frame).
void catch_up(ItemWork& it, int frames) {
    const int run = std::min(frames, ITEM_CATCHUP_MAX);
    // An update may end the item, so the live flag is tested before each further one.
    for (int i = 0; i < run && (it.flags & IF_LIVE); ++i) item_update(it);
    if (frames > run && (it.flags & IF_LIVE)) {
        const float rest = float(frames - run);
        // Ageing in one step bypasses item_update, so the life limit has to be tested again here.
        // With a cap of N updates and N + 100 frames to make up, the item gets N updates and then
        // 100 frames of age. A life_frames of zero or less sets no limit.
        it.age += rest;
        if (it.life_frames > 0 && it.age > float(it.life_frames)) {
            mark_dead(it);
            item_clear(it);
        }
    }
}

void apply_status(const NetForm_ItemStatus& f, ItemTaskWork& w) {
    // A status only creates items. One that is already in the list keeps its own state, so a
    // repeated status changes nothing.
    if (!item_key_valid(f.id) || item_lookup(w, f.id)) return;
    ItemPlaceRequest req;
    req.key = f.id;
    req.owner = f.pid;
    req.pos = vec_of(f.pos, {0, 0, 0});
    req.dir = vec_of(f.dir, {0, 0, 1});
    const uint32_t key = item_place(req);
    // Placement can fail, and the list is asked again for the item, so nothing below runs without
    // a live record.
    ItemWork* it = key == ITEM_KEY_NONE ? nullptr : item_lookup(w, key);
    if (!it) return;
    const bool has_vital = std::isfinite(f.vital);
    const int elapsed = frames_since(f.time);
    switch (f.stat) {
    case 3:
        it->state = 3;
        if (elapsed <= 0) break;
        // The aim and the arrow's attachment go in before the catch-up so that the replayed frames
        // already work with them. The vital goes in afterwards, so it overrides whatever the
        // replay did to the life.
        if (it->kind == 19) it->aim = dir_of(f.dir, it->aim);
        if (it->kind == 23) arrow_stick(*it, uint32_t(f.target), f.target_parts, f.pos, f.dir);
        catch_up(*it, elapsed);
        // float_mine_update chases aim_target, so this waits until after the replay; set earlier,
        // the replayed frames would pull the mine toward where the target stands now.
        if (it->kind == 12) it->aim_target = checked_handle(uint32_t(f.target));
        if (has_vital) it->life = f.vital;
        break;
    case 0: case 2:
        if (elapsed <= 0) break;
        // These states replay at most 60 frames, one second: an elapsed count of 600 is passed on
        // as 60.
        catch_up(*it, std::min(elapsed, 60));
        if (has_vital) it->life = f.vital;
        break;
    default:
        it->state = 1;
        if (has_vital) it->life = f.vital;
        // No replay is needed here because the form carries the resting pose. The handle must be
        // stored before set_pose_from, which uses it to tell an offset from a world position.
        it->attach = uint32_t(f.target);
        set_pose_from(*it, f.pos, f.dir);
        it->attach_part = f.target_parts;
        play_deploy_cues(*it, true);
        break;
    }
}

void apply_damage(const NetForm_DamageItem& f, ItemTaskWork& w) {
    // A negative (or unreadable) vital marks a blow the owner's arms take: changes nothing here.
    if (!(f.vital >= 0.0f) || !std::isfinite(f.vital)) return;
    ItemWork* it = item_lookup(w, f.id);
    if (!it) return;
    it->hit_timer = 60;
    if (it->flags & IF_NO_AUTO_END) {
        // The form does not change the life of such an item; the cabinet that controls the owner
        // passes the damage to the arms instead. The life_max test also guards the division.
        if (controlled_here(it->owner) && it->life_max > 0 && std::isfinite(f.damage))
            player_arms_notify(it->owner, it->def->arms_id, int(f.damage / it->life_max), true, false);
    } else {
        it->life = f.vital;
    }
    // Everything below deals with a destroyed item; a blow it survives ends here.
    if (it->life > 0) return;
    const int shooter = f.pid;
    const bool foe = team_of(shooter) != team_of(it->owner);
    const int bk = rule_battle_kind();
    const bool k56 = is_aether_battle_kind(bk);
    // This note is taken on every cabinet that applies the form, while the scoring below runs only
    // where the shooter is controlled, so that other cabinets do not count the same break.
    if (k56 && foe) player_note_item_break(shooter, 1);
    if (!controlled_here(shooter)) return;
    if (foe) {
        if (k56) {
            // Cause 14: a set weapon destroyed, an aether event of battle kinds 5 and 6.
            score_aether_event(shooter, 14, 0, 0, nullptr, nullptr, nullptr, nullptr);
        } else {
            const uint32_t sf = arms_info_flags(it->def->arms_id);
            count_score_dest_item(shooter, it->owner, (sf & (1u << 6)) != 0, (sf & (1u << 8)) != 0);
        }
    }
    if ((it->kind == 7 || it->kind == 34) && bk != kBattleKindSolo) comm_post_message(0, COMM_TO_TEAM, 18, shooter);
}

void apply_item(const NetForm_ApplyItem& f, ItemTaskWork& w) {
    if (!item_key_valid(f.id)) return;
    // Definition and owner are read from the key, not the record, so the trigger cases below work
    // even when the item is not in this cabinet's list.
    const ItemDef* d = item_def_get(item_key_def(f.id));
    const int kind = std::clamp(d->kind, 0, ITEM_KIND_COUNT - 1);
    const int owner = item_key_owner(f.id);
    ItemWork* it = item_lookup(w, f.id);
    const int sender = f.pid;
    if (it) log_print(14, "item: %08x (kind %d) touched by %d, mode %d\n", f.id, kind, sender, int(f.mode));
    if (f.mode == 1) {
        // The order matters: the item is removed only after the player has really taken it. If the
        // take is refused, it stays for someone else.
        if (it && item_can_be_applied(*it) && player_take_item(sender, d->arms_id)) item_remove(f.id);
        return;
    }
    switch (kind) {
    case 0:
        // The first touch wins; later forms leave the stored target alone. The mask turns the
        // sender into a kind 0 handle, so player 5 becomes 0x00000005.
        if (it && !(it->flags & IF_TRIGGERED)) {
            it->flags |= IF_TRIGGERED;
            it->aim_target = uint32_t(sender) & 0xFFFFFFFu;
        }
        break;
    case 1: case 3: case 11: case 12: case 18: case 20: case 28: case 31:
        item_trigger(sender, uint32_t(f.target), f.id);
        break;
    case 24:
        if (!it) break;
        if (sender == -10 || (sender <= -32 && sender >= -63)) {
            // An enemy set it off: the enemy manager binds the unit the form names.
            ene_forward_item_effect(EnemyId(uint32_t(f.target)), owner, kind, d->arms_id, (it->flags & IF_ALT_MODE) != 0);
        } else if (controlled_here(sender)) {
            player_apply_item_effect(d->arms_id, owner, sender, kind, (it->flags & IF_ALT_MODE) != 0);
        }
        // The effect above is applied on one side only, but the trigger runs on each cabinet that
        // receives the form, whoever sent it.
        item_trigger(sender, uint32_t(f.target), f.id);
        break;
    default:
        break;
    }
}

// Like apply_item, this works from the key alone and does not need the item in the list.
void apply_activate(const NetForm_ActivateItem& f) {
    if (!item_key_valid(f.id)) return;
    const ItemDef* d = item_def_get(item_key_def(f.id));
    const int owner = item_key_owner(f.id);
    switch (std::clamp(d->kind, 0, ITEM_KIND_COUNT - 1)) {
    case 2: case 31:
        item_trigger(f.pid, ITEM_KEY_NONE, f.id);
        break;
    case 5: case 8: case 15: case 16: case 21:
        if (controlled_here(owner))
            player_arms_notify(owner, d->arms_id, f.count, false, true);
        break;
    // For kind 12 this is the receiving end of the form float_mine_update sends when the owner's
    // mine bursts on contact. The -1 and the empty handle name neither a player nor a target.
    case 12: case 20:
        item_trigger(-1, ITEM_KEY_NONE, f.id);
        break;
    default:
        break;
    }
}

}  // namespace

void item_send_form(AbstractNetForm& form, int player_id) {
    field_imports().queue_form(form, player_id);
}

void item_send_my_form(AbstractNetForm& form) { item_send_form(form, net_get_my_player_id()); }

// Returns false, with nothing sent, for an item that is dead, not live or local only. The pose
// follows the same rule as set_pose_from: the offset when stuck, the world pose when loose.
bool item_report_update(ItemWork& it, bool forced) {
    if (!(it.flags & IF_LIVE) || (it.flags & (IF_DEAD | IF_LOCAL_ONLY))) return false;
    NetForm_UpdateItem2 f;
    f.id = it.key;
    put3(f.pos, stuck(it) ? it.attach_pos : it.pos);
    put3(f.rot, stuck(it) ? it.attach_rot : it.rot);
    f.vital = it.life;
    f.stat = int8_t(it.state);
    f.target = int32_t(it.attach);
    f.target_parts = uint8_t(it.attach_part);
    f.conquest_id = int8_t(it.conquest_id & 0xFF);
    if (on_turret_gun(it)) f.flag |= 8;
    // This kind has two handles to report, what it chases and what it is stuck to. The second
    // travels as raw bits in a float slot, which item_apply_update turns back with f32_bits; it
    // must never be treated as a number.
    if (it.kind == 12) {
        f.target = int32_t(it.aim_target);
        f.cparam[0] = bytes::f32_from_bits(it.attach);
    } else if (it.kind == 16) {
        f.target = int32_t(it.aim_target);
        f.target_parts = 0;
    } else if (it.kind == 22) {
        // The rotation slot carries the gun's angles here, and flag 4 tells the receiver to play
        // "item1" rather than "item0".
        f.flag |= 4;
        put3(f.rot, it.float_angles);
    }
    // Only forced reports are sent reliably. float_mine_update forces one when its target changes,
    // since a lost change would leave the others chasing the old one.
    if (forced) f.hdr_flag |= kNetFlagReliable;
    else f.hdr_flag &= uint8_t(~kNetFlagReliable);
    item_send_my_form(f);
    return true;
}

bool item_report_repair(ItemWork* it) {
    if (!it) return false;
    NetForm_RepairItem f;
    f.id = it->key;
    // A repair time of 1.5 is sent as 1500. Clamping comes before the cast because converting a
    // float outside the range of uint16_t is undefined.
    f.duration = uint16_t(std::clamp(it->repair_time * 1000.0f, 0.0f, 65535.0f));
    f.padding = 0;
    f.repair_param = 0.0f;
    f.vital_param = it->repair_vital;
    item_send_form(f, it->repair_target);
    // The collected repair is emptied once sent, so item_repair_step stays idle until new repair
    // arrives.
    it->repair_wait = 0;
    it->repair_vital = 0;
    it->repair_time = 0;
    it->repair_target = -1;
    return true;
}

void item_repair_step(ItemWork& it) {
    if (!(it.repair_vital > 0)) return;
    // Repairs are gathered over six calls and sent as one form. The first call sets 6 and leaves
    // 5, and the sixth reaches 0 and sends, including whatever was added in between.
    if (it.repair_wait < 1) it.repair_wait = 6;
    if (--it.repair_wait <= 0) item_report_repair(&it);
}

void item_fill_set_form(const ItemWork& it, NetForm_SetItem& f) {
    f.id = it.key;
    f.serial = uint32_t(it.serial);
    f.time = it.spawn_time;
    put3(f.pos, it.pos);
    const ArmsRecord& r = get_arms_record(it.def->arms_id, (it.flags & IF_ALT_MODE) != 0);
    put3(f.dir, r.block_a[0] == 'C' ? it.aim : it.dir);
    f.vital = it.life;
    f.stat = int8_t(it.state);
    f.conquer_pw = r.block_a[0] == 'i' ? uint8_t(int(r.params[1]) & 0xFF) : 0;
}

void item_fill_status_form(const ItemWork& it, NetForm_ItemStatus& f) {
    f.id = it.key;
    f.vital = it.life;
    // States 0 and 5 go out as they are, with the facing; any other state is sent as 1 with a
    // rotation in the direction slot, which apply_status hands to set_pose_from.
    if (it.state == 0 || it.state == 5) {
        put3(f.pos, it.pos), put3(f.dir, it.dir), f.stat = int8_t(it.state);
    } else if (stuck(it)) {
        put3(f.pos, it.attach_pos), put3(f.dir, it.attach_rot), f.stat = 1;
    } else {
        put3(f.pos, it.pos), put3(f.dir, it.rot), f.stat = 1;
    }
    f.target = int32_t(it.attach);
    f.target_parts = int16_t(it.attach_part);
    f.target_kind = on_turret_gun(it) ? 8 : 0;
    // The time of placement, not of sending: apply_status works out from it how many frames to
    // catch up.
    f.time = it.spawn_time;
}

void item_apply_update(const NetForm_UpdateItem2* f, ItemTaskWork& w) {
    // The sender's own cabinet already holds the newer state, so its reports are ignored when they
    // come back.
    if (!f || controlled_here(f->pid)) return;
    ItemWork* it = item_lookup(w, f->id);
    if (!it) return;
    switch (f->stat) {
    case 1:
        it->state = 1;
        it->attach = uint32_t(f->target);
        set_pose_from(*it, f->pos, f->rot);
        it->attach_part = f->target_parts;
        break;
    case 2:
        if (it->kind != 22) break;
        item_remote_sentry_receive_aim(*it, vec_of(f->rot, it->float_angles));
        // Bit 19 remembers which motion is playing, so a motion starts only on a change and not
        // with each report. Both tests must run before the bit is updated below.
        if ((f->flag & 4) && !(it->flags & (1u << 19))) model_play(it->model, "item1"), it->flags |= IF_MOTION_CHANGED;
        if (!(f->flag & 4) && (it->flags & (1u << 19))) model_play(it->model, "item0"), it->flags |= IF_MOTION_CHANGED;
        if (f->flag & 4) it->flags |= 1u << 19;
        else it->flags &= ~(1u << 19);
        break;
    case 3: {
        it->state = 3;
        if (it->kind == 16) {
            it->aim_target = checked_handle(uint32_t(f->target));
        } else if (it->kind == 20) {
            set_pose_from(*it, f->pos, f->rot);
        } else if (it->kind == 23) {
            // Only a loose arrow is stuck. Repeating it for each report would start the held cue
            // again.
            if (!stuck(*it)) arrow_stick(*it, uint32_t(f->target), f->target_parts, f->pos, f->rot);
        } else {
            it->aim_target = checked_handle(uint32_t(f->target));
            it->attach = checked_handle(bytes::f32_bits(f->cparam[0]));
            it->attach_part = f->target_parts;
            if (stuck(*it)) set_pose_from(*it, f->pos, f->rot);
            item_place_matrix(*it);
        }
        // The world position is not overwritten here; the gap is kept in net_delta. With x at 2.0
        // and 2.5 received, the delta is 0.5. A loose item of kind 20 has already taken the
        // position above, so its delta is zero.
        const Vec3 p = vec_of(f->pos, it->pos);
        it->net_delta = vec3_sub(p, it->pos);
        it->rot = vec_of(f->rot, it->rot);
        break;
    }
    case 4:
        it->state = 4;
        break;
    case 5:
        // The pose is stored while the old attachment still holds, so it goes to the offset of a
        // stuck item; detaching first would send it to the world fields.
        set_pose_from(*it, f->pos, f->rot);
        if (it->kind == 23 && controlled_here(it->owner)) mark_dead(*it);
        else item_detach(*it, ITEM_KEY_NONE);
        break;
    default:
        break;
    }
}

// True means the form belongs to the items, even if its item is gone or its values were refused.
// False is left for other kinds, or when there is no item work.
bool item_on_form(AbstractNetForm& form) {
    ItemTaskWork* w = item_task_work();
    if (!w) return false;
    switch (form.kind()) {
    case NetForm_ApplyItem::KIND: apply_item(static_cast<NetForm_ApplyItem&>(form), *w); return true;
    case NetForm_ActivateItem::KIND: apply_activate(static_cast<NetForm_ActivateItem&>(form)); return true;
    case NetForm_ClearItem::KIND: {
        const auto& f = static_cast<NetForm_ClearItem&>(form);
        ItemWork* it = item_lookup(*w, f.id);
        if (!it) return true;
        // A shield of this cabinet's robot ends only by this cabinet's decision.
        if (it->kind == 13 && it->def->arms_id != 703 && controlled_here(it->owner)) return true;
        mark_dead(*it);
        return true;
    }
    case NetForm_DamageItem::KIND: apply_damage(static_cast<NetForm_DamageItem&>(form), *w); return true;
    case NetForm_ItemStatus::KIND: apply_status(static_cast<NetForm_ItemStatus&>(form), *w); return true;
    // The older form is copied into the newer one so both share item_apply_update. Fields it
    // lacks, such as flag and cparam, keep the new form's defaults.
    case NetForm_UpdateItem::KIND: {
        const auto& o = static_cast<NetForm_UpdateItem&>(form);
        NetForm_UpdateItem2 f;
        f.pid = o.pid, f.hdr_flag = o.hdr_flag, f.src_spid = o.src_spid, f.time_stamp = o.time_stamp;
        f.id = o.id;
        std::memcpy(f.pos, o.pos, sizeof f.pos);
        std::memcpy(f.rot, o.rot, sizeof f.rot);
        f.vital = o.vital;
        f.stat = o.stat;
        f.target_parts = uint8_t(o.target_parts);
        f.target = o.target;
        item_apply_update(&f, *w);
        return true;
    }
    case NetForm_RepairItem::KIND: {
        const auto& f = static_cast<NetForm_RepairItem&>(form);
        ItemWork* it = item_lookup(*w, f.id);
        if (!it || !std::isfinite(f.vital_param)) return true;
        const float before = it->life;
        // A repair can only raise the life: at 80, a form carrying 60 leaves 80. The notice
        // reports completion only if this form raised the life and it reached the maximum, so a
        // repeat on a full item does not report it again.
        it->life = std::max(it->life, f.vital_param);
        player_repair_notice(f.pid, f.id, it->life > before && it->life >= it->life_max);
        return true;
    }
    case NetForm_RepairEvent::KIND: {
        const auto& f = static_cast<NetForm_RepairEvent&>(form);
        if (f.kind_ != 3 || (f.sequence != 1 && f.sequence != 2) || !std::isfinite(f.vital_param)) return true;
        // Unlike a repair form, this sets the life outright and can lower it.
        if (ItemWork* it = item_lookup(*w, f.target)) it->life = f.vital_param;
        return true;
    }
    case NetForm_UpdateItem2::KIND: item_apply_update(&static_cast<NetForm_UpdateItem2&>(form), *w); return true;
    case NetForm_SetItem::KIND:
    case NetForm_ItemStatus2::KIND:
        return true;  // not used on this side
    default:
        return false;
    }
}

void item_hand_to_server() {
    // The local game server takes them through its host hooks (nothing happens unless its
    // battle mode runs).
    ItemTaskWork* w = item_task_work();
    if (!w) return;
    for (ItemWork& it : w->list->items) {
        // Items whose owner is controlled here are left out, as are local ones, which
        // item_report_update does not report either.
        if (!(it.flags & IF_LIVE) || controlled_here(it.owner) || (it.flags & IF_LOCAL_ONLY)) continue;
        NetForm_SetItem s;
        item_fill_set_form(it, s);
        s.hdr_flag |= kNetFlagReliable;
        NetForm_ItemStatus st;
        item_fill_status_form(it, st);
        host_item(st, s);
    }
}
