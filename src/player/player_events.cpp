// Received event forms: the repair protocol between a repairing player and its target,
// and the scoring and team events reported about a subject player. Score counts go to
// the score task through one link; what changes a record is done here.
#include "core/gamerule.h"
#include "gamenet/net_session.h"
#include "hud/msg_comm.h"
#include "netform/forms.h"
#include "player/player_imports.h"
#include "player/player_system.h"
#include "score/score_events.h"

namespace {
bool valid_index(int i) { return i >= 0 && i < kPlayerCount; }
constexpr int kSupportFrames = 60 + 3 * 60;
constexpr int kReviveFeedLine = 13;  // the event line "<reviver>＞再始動＞<revived>"

// Event forms about a player run here: the score task counts them (both form versions); the
// tutorial hears of plant captures.
void score(int kind, int factor, int subject, int object, int32_t param) {
    if (kind == NetForm_AriseEvent::KIND) {
        // A plant captured by a player simulated here (the game server's capture events 6
        // and 7): the tutorial's capture goal counts it for its pilot.
        if (factor == 6 || factor == 7) player_imports().tutorial_note_event(kTutorialPlantEvent, subject);
        // The exclusive conquest is not counted while the tutorial holds it back.
        if (factor != 26 || !player_imports().tutorial_query(0)) score_count_arise_event(factor, subject, object, param);
    } else if (kind == NetForm_AriseEvent4::KIND) {
        score_count_arise_event4(factor, subject, object, param);
    }
}
}  // namespace

bool PlayerSystem::apply_net_form_repair_event(const NetForm_RepairEvent& f) {
    const int ri = f.pid_;
    if (!valid_index(ri)) return false;
    PlayerWork& r = records_[size_t(ri)];
    PlayerWork* t = nullptr;
    uint32_t hk = 0;
    switch (f.kind_) {
    case 0: {
        const uint32_t ti = f.target & 0x0FFFFFFFu;
        if (ti >= uint32_t(kPlayerCount)) return false;
        t = &records_[ti];
        if (!(t->flags & pflag::ENTERED)) return false;
        hk = 0;
        break;
    }
    case 1: hk = 1; break;
    case 2: hk = 3; break;
    default: return false;
    }
    const uint32_t handle = hk << 28 | (f.target & 0x0FFFFFFFu);
    const bool t_here = t && (t->flags & pflag::HERE);
    const bool r_here = (r.flags & pflag::HERE) != 0;
    PlayerWork::RepairSlot* slot = t ? &t->repair_slots[ri] : nullptr;

    switch (f.sequence) {
    case 0:  // request
        if (slot && t_here) {
            *slot = PlayerWork::RepairSlot{3, f.repair_param, ri, handle};
            if (f.repair_param < 0.0f) {
                player_init_damage_record(t->last_damage, ri, 1);
                t->last_damage_arg = -1;
            }
        }
        r.support_flags |= 8;
        break;
    case 1: {  // accepted
        if (slot && !t_here) {
            slot->state = 3;
            slot->actor = ri;
            slot->target = handle;
        }
        bool start = false;
        if (r_here) {
            const uint32_t kind = r.support_target >> 28;
            const bool lost = (r.support_flags & 4) || r.support_actor == -1 || kind == 15 || kind != hk ||
                              (f.target & 0x0FFFFFFFu) != (r.support_target & 0x0FFFFFFFu);
            if (lost) {
                // The repairer no longer tracks this target: cancel instead of starting.
                NetForm_RepairEvent cancel;
                cancel.hdr_flag |= kNetFlagReliable;
                cancel.pid_ = int8_t(ri);
                cancel.sequence = 3;
                cancel.kind_ = f.kind_;
                cancel.target = f.target;
                net_queue_form(cancel, ri);
                return true;
            }
            start = true;
        } else {
            start = !t || (r.support_flags & 8);
        }
        if (start) {
            r.support_state = 2;
            r.support_actor = ri;
            r.support_target = handle;
            r.support_count += 1;
            r.support_timer = kSupportFrames;
        }
        break;
    }
    case 2:  // finished
        if (slot && !t_here) slot->state = 5;
        r.support_flags &= ~8u;
        r.support_state = 5;
        if (r.support_count >= 1 && (!t || t->life_max <= f.vital_param)) r.support_state = 4;
        break;
    case 3:  // cancelled
        if (slot) slot->state = 5;
        if (!r_here) r.support_state = 5;
        r.support_flags &= ~8u;
        break;
    default:
        return false;
    }
    return true;
}

bool PlayerSystem::apply_net_form_arise_event(const NetForm_AriseEvent& f) {
    const int s = f.subject, o = f.object;
    const bool controlled = is_player_controlled_here(s);
    const bool own = is_local_player(s);
    const int kind = NetForm_AriseEvent::KIND;
    switch (f.factor) {
    case 3: case 4: case 5: case 13: case 38: case 6: case 7: case 8: case 9: case 10: case 17:
    case 27: case 28: case 29: case 35: case 36: case 45: case 46: case 47: case 48: case 50:
        if (!controlled) return false;
        score(kind, f.factor, s, o, f.param);
        return true;
    case 26: {
        const int k = battle_kind();
        if (!controlled || is_aether_battle_kind(k)) return false;
        score(kind, f.factor, s, o, f.param);
        return true;
    }
    case 18:
    case 40:
        score(kind, f.factor, s, o, f.param);
        return true;
    case 21:
    case 44:
        if (!valid_index(o)) return false;
        player_set_detected(s, o, -1, float(f.param), false, controlled);
        return true;
    case 22:
    case 23:
        // The detector is the form's sender, not the subject.
        if (controlled || !valid_index(o) || is_same_team(o, -2)) return false;
        player_set_detected(f.pid, o, -1, float(f.param), true, false);
        return true;
    case 24:
        if (!controlled || !own || !valid_index(s)) return false;
        records_[size_t(s)].alert_flags |= 0x200 | 0x800;
        records_[size_t(s)].hit_flash_timer = 2 * 60;
        if (valid_index(o)) records_[size_t(o)].damaged_by_local = 1;
        return true;
    case 25:
    case 34:
        if (!controlled || !own || !valid_index(s)) return false;
        records_[size_t(s)].alert_flags |= 0x800;
        if (f.factor == 34 && f.param != 0) records_[size_t(s)].alert_flags |= 0x200;
        return true;
    case 37:
        if (!valid_index(o) || is_local_player(o)) return false;
        records_[size_t(o)].flags3 |= 0x2000;
        return true;
    case 39:
        return controlled && own;
    case 49:
        if (!valid_index(o)) return false;
        player_set_detected(s, o, -1, 5.0f, false, false);
        return true;
    default:
        return true;
    }
}

bool PlayerSystem::apply_net_form_arise_event4(const NetForm_AriseEvent4& f) {
    const int s = f.subject, o = f.object;
    const bool controlled = is_player_controlled_here(s);
    const bool own = is_local_player(s);
    const int kind = NetForm_AriseEvent4::KIND;
    switch (f.factor) {
    case 0:  // friendly fire: the victim is the form's sender
        if (controlled) score(kind, f.factor, s, f.pid, f.param);
        return true;
    case 2:  // a repair: counted, and the repairer's arms HUD shows it
        if (controlled) {
            score(kind, f.factor, s, o, f.param);
            player_arms_signal(s, f.optparam != 0);
        }
        return true;
    case 13:
        if (controlled) score(kind, f.factor, s, o, f.param);
        return true;
    case 8: case 9:
        if (controlled && own) score(kind, f.factor, s, o, f.param);
        return true;
    case 1:  // a revive: every cabinet's feed shows who stood whom up
        if (valid_index(o)) hud_post_event_message(kReviveFeedLine, s, o, 0);
        if (controlled) score(kind, f.factor, s, o, f.param);
        return true;
    case 11:
        if (valid_index(o) && !is_local_player(o)) {
            records_[size_t(o)].hud_flags |= 0x1000;
            records_[size_t(o)].hud_value = f.param;
        }
        return true;
    case 14:
        if (valid_index(s) && valid_index(o) && is_player_controlled_here(o)) score(kind, f.factor, s, o, f.param);
        return true;
    case 16:
    case 17:
        if (!valid_index(s)) return true;
        player_show_aether_gain(s, f.param);
        if (controlled) score(kind, f.factor, s, o, f.param);
        return true;
    case 20:
        if (!controlled && valid_index(s)) records_[size_t(s)].event_value = float(f.param);
        return true;
    default:
        return true;
    }
}
