// Requested-arms supply objects and their task ("RQAR").
#include "arms/reqarms.h"

#include <algorithm>
#include <cmath>
#include <list>
#include <new>

#include "arms/arms.h"
#include "arms/arms_internal.h"
#include "arms/arms_kinds.h"
#include "arms/armsparam.h"
#include "arms/armstable.h"
#include "base/heap.h"
#include "base/mtxstack.h"
#include "base/task.h"
#include "base/task_open.h"
#include "bot/bot_manager.h"
#include "core/gamerule.h"
#include "field/objaccess.h"
#include "core/gameflow.h"
#include "hud/msg_comm.h"
#include "model/scnobj.h"
#include "objective/ctpt_query.h"
#include "player/player.h"
#include "player/player_work.h"
#include "sound/sound.h"

namespace {

// Keeps requested-arms objects in a tagged task, each with its own weapon unit, a gauge and a
// deployment state. After the task is opened, an object is created and then set up, which makes it
// ACTIVE. Contributions gather in gauge_acc, and update_gauge folds them into the gauge; a use
// request met by a full gauge refills the unit and sets IN_USE. reqarms_update moves the state
// from 0 through arrival, waiting, use and fade-out back to 0, while check_withdraw ends a use.
// Callers keep a pointer through their holder, and a released object is only flagged until the
// task's next update frees it.
constexpr uint32_t kTag = make_tag("RQAR");

struct Work {
    // Must be a container with stable addresses: holders point straight at the elements, and a
    // list does not move them when others are added or erased. Null until task_init has run.
    std::list<ReqArmsWork>* list = nullptr;
    int32_t count = 0;
};

// Bit 0x10 is raised when the pilot's gauge becomes full and stays up until
// reqarms_clear_notice_word.
uint32_t g_notice_word = 0;


Work* work() {
    TaskInfo* t = find_task_by_uid(int32_t(kTag));
    if (!t || !t->work) return nullptr;
    auto* w = static_cast<Work*>(t->work);
    return w->list ? w : nullptr;
}

void destroy_object(ReqArmsWork& o) {
    if (o.instance) oso_destroy(&o.instance);
    if (o.effect_instance) oso_destroy(&o.effect_instance);
    o.instance = o.effect_instance = 0;
    if (o.unit) arms_unit_destroy(&o.unit);
    // The caller's pointer is cleared only while it still points here. After reqarms_release the
    // holder is already null, so a new object stored in the same variable is not disturbed.
    if (o.holder && *o.holder == &o) *o.holder = nullptr;
    o.holder = nullptr;
}

void task_init(void* p) {
    auto* w = new (p) Work();
    w->list = new std::list<ReqArmsWork>();
}

void collect(Work& w) {
    for (auto it = w.list->begin(); it != w.list->end();) {
        if (it->flags & rqflag::GONE) {
            destroy_object(*it);
            it = w.list->erase(it);
            --w.count;
        } else {
            ++it;
        }
    }
}

void task_update(void* p) {
    auto* w = static_cast<Work*>(p);
    if (!w->list) return;
    // arms_dt counts frames; dividing by the frame rate gives the seconds that the timers and
    // limits here use.
    const float dt = arms_dt() / kFrameRate;
    for (ReqArmsWork& o : *w->list) {
        // An object whose owner has left the battle is released with its unit, so a
        // later player in the same record starts without it.
        if (!(o.flags & rqflag::GONE) && !is_player_present(o.owner)) o.flags |= rqflag::GONE;
        if (!(o.flags & rqflag::GONE)) reqarms_update(o, dt);
    }
    // Erasing waits until the loop above has finished, because removing the current element inside
    // a range-for would invalidate its iterator.
    collect(*w);
}

void task_exit(void* p) {
    auto* w = static_cast<Work*>(p);
    if (w->list) {
        for (ReqArmsWork& o : *w->list) destroy_object(o);
        delete w->list;
        w->list = nullptr;
    }
    w->count = 0;
    // The object was built by placement new in the task's memory, so its destructor is called by
    // hand and the memory is not freed here.
    w->~Work();
}

void empty_draw(void*) {}

int owner_team(int owner) { return get_player_team(owner); }

// Takes the first source available: the given matrix, whose translation is used without offset or
// raise, then the bone matrix with the offset, then the player position raised on Y. It always
// returns true.
bool point_of(const ReqArmsWork& o, const Mat4* m, const Vec3& bone_offset, float raise, Vec3& out) {
    if (m) {
        out = {m->m[3], m->m[7], m->m[11]};
        return true;
    }
    Mat4 b;
    if (get_player_bone2_matrix(o.owner, b)) {
        mat_transform_point(b, bone_offset, out);
        return true;
    }
    Vec3 p{};
    get_player_position(o.owner, p);
    out = {p.x, p.y + raise, p.z};
    return true;
}

bool place_on_robot(ReqArmsWork& o) {
    if (!get_player_robot(o.owner)) return false;
    Mat4 m;
    if (!obj_handle_part_matrix(obj_handle_make(0, uint32_t(o.owner)), 27, &m)) return false;
    o.pos = {m.m[3], m.m[7], m.m[11]};
    mtx_get_euler_zyx(&m, &o.rot);
    return true;
}

void update_gauge(ReqArmsWork& o, float dt) {
    if (o.flags & rqflag::IN_USE) return;
    // For such an owner the gauge is not run: a pending request turns into IN_USE at once,
    // whatever the gauge holds.
    if (!arms_owner_here(o.owner)) {
        if (o.flags & rqflag::USE_REQ) o.flags = (o.flags & ~rqflag::USE_REQ) | rqflag::IN_USE;
        return;
    }
    if (o.gauge < o.gauge_max) {
        const int team = owner_team(o.owner);
        const float t = float(ctpt_count_owned(-1));
        float n = team == 0 || team == 1 ? float(ctpt_count_owned(team)) : 0.0f;
        const int kind = player_battle_kind();
        if (is_aether_battle_kind(kind)) n = t;
        // The rate is 0.15 a second times the team's share: 2 owned against a count of 4 gives
        // 0.075. Aether kinds use the full 0.15 for both teams. A zero count adds nothing and
        // avoids a division by zero.
        o.gauge_acc += n * (t > 0 ? 0.15f / t : 0.0f) * dt;
        if (team == 0 || team == 1) {
            const float d = ctpt_core_life_of_team(1 - team) - ctpt_core_life_of_team(team);
            // Only the team whose core has less life gains from this: a gap of 10000 adds 0.005 a
            // second.
            if (d > 0) o.gauge_acc += d * 0.00001f * dt * 0.05f;
        }
        // The scale applies to everything gathered since the last update, including what
        // reqarms_add_gauge put in.
        o.gauge += o.gauge_scale * o.gauge_acc;
    }
    o.gauge = std::clamp(o.gauge, 0.0f, o.gauge_max);
    // Comes after the scaling and the clamp, so the fill is complete whatever gauge_scale is.
    if (o.flags & rqflag::FILL_NOW) o.gauge = o.gauge_max;
    o.flags &= ~rqflag::FILL_NOW;
    o.gauge_acc = 0;
    if (o.gauge >= o.gauge_max) {
        // FULL makes the signal fire once per filling; it is dropped when the gauge is spent.
        if (!(o.flags & rqflag::FULL)) {
            o.flags |= rqflag::FULL | rqflag::FULL_SIGNAL;
            if (arms_owner_is_pilot(o.owner)) g_notice_word |= 0x10u;
        }
        // A request made before the gauge is full stays pending and is met in the update that
        // fills it.
        if (o.flags & rqflag::USE_REQ) {
            if (o.unit && o.unit->current) {
                ArmsSlot& s = *o.unit->current;
                s.rounds = s.mag_size;
            }
            arms_unit_refill(&o.unit, true, false, 1);
            o.flags &= ~rqflag::FULL;
            o.gauge = 0;
            if (!(o.flags & rqflag::IN_USE)) o.flags = (o.flags & ~rqflag::USE_REQ) | rqflag::IN_USE;
        }
    }
}

// The object's scene instance: handle 0 creates it, a negative fade destroys it, otherwise it
// is placed with that fade (its alpha). Answers the handle (0: none).
uint32_t scene(uint32_t handle, uint32_t model, const Vec3& pos, const Vec3& rot, float fade) {
    // Destroying works on this local copy, so callers must store the returned handle or overwrite
    // their own.
    OsoHandle h = handle;
    if (fade < 0.0f) {
        if (h) oso_destroy(&h);
        return 0;
    }
    // Creation ignores fade; the alpha is first set by a later call with the new handle.
    if (!h) return model ? oso_create(model, &pos, &rot) : 0;
    if (!oso_get_instance(h)) return 0;
    oso_set_node_pos_rot(0, h, &pos, &rot);
    oso_set_alpha(h, std::clamp(fade, 0.0f, 1.0f));
    return h;
}

void check_withdraw(ReqArmsWork& o) {
    if (!arms_owner_here(o.owner) || !is_player_in_battle(o.owner)) return;
    if (!(o.flags & rqflag::IN_USE) || (o.flags & rqflag::WITHDRAW)) return;
    bool cond = o.active_time >= o.active_limit;
    if (o.unit && o.unit->current) {
        const ArmsSlot& s = *o.unit->current;
        // Counts every round left: 1 magazine of 30 with an empty weapon is still 30. A negative
        // mags skips the test, and the 64-bit product cannot overflow.
        if (s.mags >= 0 && int64_t(s.mags) * s.mag_size + s.loose + s.rounds < 1) cond = true;
        if (o.unit->flags & 0x10000u) cond = true;
    }
    if (cond) o.flags |= rqflag::WITH_EFFECT;
    // State 7 alone also withdraws, but only cond adds the effect flag, and that is dropped again
    // below if no weapon action is playing.
    if (!(player_is_state7(o.owner) || cond)) return;
    if (!place_on_robot(o)) point_of(o, nullptr, {0, 0, 0}, 5.0f, o.pos);
    if (!player_weapon_action_playing(o.owner)) o.flags &= ~rqflag::WITH_EFFECT;
    // The state switch has already run in this update, so state 3 acts on the flag in the next
    // one.
    o.flags |= rqflag::WITHDRAW;
}

}  // namespace

uint32_t reqarms_model_of(int id) {
    switch (id) {
    case 557: return 4338688;
    case 558: return 4338944;
    case 559: return 4341504;
    case 561: return 4341248;
    case 603: return 4363264;
    case 604: return 4369920;
    case 605: return 4353280;
    case 607: return 4361984;
    case 703: case 780: return 4379136;
    case 778: return 4446208;
    default: return 4338688;
    }
}

bool reqarms_task_open() {
    if (work()) return true;
    TaskInfo* t = open_task_with(int(sizeof(Work)), TASK_TID_TAGGED, int32_t(kTag), 7,
                                 {task_init, task_update, task_exit, empty_draw});
    if (!t) return false;
    // Runs task_init at once, so work() finds the list and objects can be created straight after
    // opening.
    task_init_now(t);
    return work() != nullptr;
}

int reqarms_count() {
    Work* w = work();
    return w ? w->count : 0;
}

uint32_t reqarms_notice_word() { return g_notice_word; }
void reqarms_clear_notice_word() { g_notice_word = 0; }

bool reqarms_create(ReqArmsWork** holder, int owner) {
    Work* w = work();
    // A holder that already points at an object is refused, otherwise that object would lose its
    // only link to the caller.
    if (!holder || *holder || !w) return false;
    w->list->emplace_back();
    ++w->count;
    ReqArmsWork& o = w->list->back();
    o.owner = owner;
    o.holder = holder;
    *holder = &o;
    if (arms_unit_create(&o.unit, owner)) arms_unit_set_owner_id(&o.unit, uint32_t(owner) & 0x0FFFFFFFu);
    return true;
}

// Both links are cut here, so the caller's variable may go away before the task frees the object.
bool reqarms_release(ReqArmsWork** holder) {
    if (!holder || !*holder) return false;
    (*holder)->flags |= rqflag::GONE;
    (*holder)->holder = nullptr;
    *holder = nullptr;
    return true;
}

bool reqarms_setup(ReqArmsWork* o, int arms_id) {
    if (!o || !o->unit || arms_id < 0 || arms_id > 1010) return false;
    if (!(get_arms_param8(arms_id) & 0x100)) return false;
    ArmsLoadout lo;
    lo.arms[0] = arms_id;
    lo.count = 1;
    if (!arms_unit_setup_loadout(&o->unit, lo, false)) return false;
    HandleList4 ex{};
    handle_list4_init(ex);
    if (arms_owner_is_player(o->owner)) handle_list4_add(ex, obj_handle_make(0, uint32_t(o->owner)), 0);
    arms_unit_set_exclusions(&o->unit, ex);
    const float* p = get_arms_params(arms_id, false);
    // In seconds, as active_time is. A table value that is not positive falls back to 20, and the
    // gauge scale below falls back to 1.
    o->active_limit = p[7] > 0 ? p[7] : 20.0f;
    o->gauge_scale = p[6] > 0 ? p[6] : 1.0f;
    const int kind = player_battle_kind();
    if (is_aether_battle_kind(kind) || is_coop_battle()) o->gauge_scale *= 0.4f;
    o->flags |= rqflag::ACTIVE;
    o->state = 0;
    o->active_time = 0;
    o->arms_id = arms_id;
    o->model = reqarms_model_of(arms_id);
    return true;
}

// Contributions are refused during use, so the next charge starts only after withdrawal. Kind 0
// scales v, kind 1 adds a fixed 5.0 or 1.5 and ignores v, and kind 4 takes v as a fraction of the
// full gauge.
void reqarms_add_gauge(ReqArmsWork* o, int kind, float v) {
    if (!o || !(o->flags & rqflag::ACTIVE) || (o->flags & rqflag::IN_USE)) return;
    switch (kind) {
    case 0: o->gauge_acc += 0.65f * v; break;
    case 1: {
        const int bk = player_battle_kind();
        o->gauge_acc += 1.0f * (is_aether_battle_kind(bk) ? 5.0f : 1.5f);
        break;
    }
    case 4:
        // A NaN would pass through the clamp and stay in the gauge.
        if (!std::isfinite(v)) return;
        // A full share needs the flag because gauge_scale could shrink it: at a scale of 0.4 it
        // would fill only 0.4 of the gauge.
        if (v >= 1.0f) o->flags |= rqflag::FILL_NOW;
        o->gauge_acc += o->gauge_max * std::clamp(v, 0.0f, 1.0f);
        break;
    default: break;
    }
}

void reqarms_on_kill(float share, ReqArmsWork* const* h) {
    if (h && *h) reqarms_add_gauge(*h, 4, share);
}

// True means that an object exists, not that the request was taken; before setup the request is
// ignored.
bool reqarms_request_use(ReqArmsWork* const* h) {
    if (!h || !*h) return false;
    if ((*h)->flags & rqflag::ACTIVE) (*h)->flags |= rqflag::USE_REQ;
    return true;
}

bool reqarms_schedule_notice(ReqArmsWork* const* h) {
    if (!h || !*h) return false;
    ReqArmsWork& o = **h;
    if (o.flags & rqflag::ACTIVE) {
        o.notice_id = 164;
        // Four seconds in ticks, at least one so that the countdown always fires. Calling again
        // restarts it.
        o.notice_countdown = std::max(1, int(4.0f * kFrameRate));
    }
    return true;
}

bool reqarms_begin_deploy(ReqArmsWork* o, const Mat4* m) {
    if (!o || !(o->flags & rqflag::ACTIVE)) return false;
    o->flags |= rqflag::FOLLOW;
    Vec3 p;
    point_of(*o, m, {0, 3, 2}, 3.0f, p);
    if (m) mtx_get_euler_zyx(m, &o->rot);
    // start_pos stays where the deployment began and places the arrival effect, while pos goes on
    // to follow the robot.
    o->pos = o->start_pos = p;
    o->flags |= rqflag::DESCENT;
    o->fade_timer = 0.3f;
    return true;
}

bool reqarms_begin_withdraw(ReqArmsWork* o, const Mat4* m, bool with_effect) {
    if (!o || !(o->flags & rqflag::ACTIVE)) return false;
    o->flags = with_effect ? (o->flags | rqflag::WITH_EFFECT) : (o->flags & ~rqflag::WITH_EFFECT);
    o->flags |= rqflag::WITHDRAW;
    o->notice_countdown = 0;
    point_of(*o, m, {0, 0, 0}, 5.0f, o->pos);
    return true;
}

bool reqarms_is_deployed(const ReqArmsWork* o) { return o && (o->flags & rqflag::IN_USE); }
bool reqarms_is_withdrawing(const ReqArmsWork* o) { return o && (o->flags & rqflag::WITHDRAW); }
bool reqarms_use_requested(const ReqArmsWork* o) { return o && (o->flags & rqflag::USE_REQ); }

void reqarms_update(ReqArmsWork& o, float dt) {
    if (!(o.flags & rqflag::ACTIVE)) return;
    // Cleared before update_gauge can set it, so the signal lasts from one update to the next.
    o.flags &= ~rqflag::FULL_SIGNAL;
    if (o.flags & rqflag::IN_USE) o.active_time += dt;
    update_gauge(o, dt);
    // Sets up the arrival and falls into case 1 in the same update, which gives the new instance
    // its first alpha.
    if (o.state == 0 && (o.flags & rqflag::DESCENT)) {
        o.state = 1;
        if (o.instance) scene(o.instance, 0, o.pos, o.rot, -1.0f);
        o.instance = scene(0, o.model, o.pos, o.rot, 0.0f);
        o.flags |= rqflag::FADE_INST | rqflag::EFFECT_TODO;
    }
    switch (o.state) {
    case 1: {
        o.fade_timer -= dt;
        // 3.3333333 is 1 / 0.3, so the 0.3 second timer maps to 0..1: with 0.15 left, the alpha is
        // 0.5.
        const float p = std::clamp(1.0f - o.fade_timer * 3.3333333f, 0.0f, 1.0f);
        if (o.flags & rqflag::FOLLOW) place_on_robot(o);
        if (o.instance) scene(o.instance, o.model, o.pos, o.rot, p);
        if (o.flags & rqflag::EFFECT_TODO) {
            // A deployment's arrival effect replaces the last one's (never two at once).
            if (o.effect_instance) o.effect_instance = scene(o.effect_instance, 0, o.pos, o.rot, -1.0f);
            o.effect_instance = scene(0, 3158272, o.start_pos, o.rot, 1.0f);
            o.flags &= ~rqflag::EFFECT_TODO;
        }
        if (o.fade_timer <= 0) {
            o.flags &= ~rqflag::DESCENT;
            o.state = 2;
        }
        break;
    }
    case 2:
        if (o.flags & rqflag::IN_USE) o.state = 3;
        break;
    case 3:
        // While NO_WITHDRAW is set the request is kept, not lost, and is acted on once that flag
        // goes.
        if ((o.flags & rqflag::WITHDRAW) && !(o.flags & rqflag::NO_WITHDRAW)) {
            o.flags &= ~rqflag::IN_USE;
            if (o.flags & rqflag::WITH_EFFECT) {
                o.fade_timer = 0.3f;
                o.instance_life = 5.0f;
                o.state = 4;
                if (o.instance) scene(o.instance, 0, o.pos, o.rot, -1.0f);
                // The arrival's instance may have expired during use, so a new one at full alpha
                // is made for the fade-out.
                o.instance = scene(0, o.model, o.pos, o.rot, 1.0f);
                o.flags |= rqflag::FADE_INST;
                snd_se_play_at(66745, &o.pos, 80.0f, 1.0f, 0.0f, false);
            } else {
                o.state = 5;
            }
        }
        break;
    case 4:
        o.fade_timer -= dt;
        if (o.instance) scene(o.instance, o.model, o.pos, o.rot, std::clamp(o.fade_timer * 3.3333333f, 0.0f, 1.0f));
        if (o.fade_timer <= 0) {
            o.flags &= ~rqflag::FADE_INST;
            o.state = 5;
        }
        break;
    default:
        break;
    }
    // Tested after the switch, so a withdrawal that reaches 5 is reset in the same update and the
    // object can deploy again.
    if (o.state == 5) {
        // The arrival effect goes with the withdrawal: the pool's slot is free for the next one.
        if (o.effect_instance) o.effect_instance = scene(o.effect_instance, 0, o.pos, o.rot, -1.0f);
        o.flags &= ~(0x4u | 0x8u | 0x10u | 0x20u | 0x40u | 0x80u | 0x100u | 0x200u | 0x400u | 0x800u | 0x1000u | 0x2000u);
        o.active_time = 0;
        o.fade_timer = 0.3f;
        o.instance_life = 5.0f;
        o.state = 0;
    }
    check_withdraw(o);
    if (o.instance) {
        o.instance_life = std::max(0.0f, o.instance_life - dt);
        // The model goes when its fade flag is cleared or its life runs out, so during a long use
        // it disappears although the state stays 3.
        if (!(o.flags & rqflag::FADE_INST) || o.instance_life <= 0) {
            scene(o.instance, 0, o.pos, o.rot, -1.0f);
            o.instance = 0;
        }
    }
    if (o.notice_countdown > 0) {
        o.notice_countdown -= arms_ticks();
        if (o.notice_countdown < 1) {
            // The bots are told only if the team message was sent; the message to all below goes
            // out either way.
            if (comm_send_message(o.notice_id, o.owner, COMM_TO_TEAM, 0, false, false)) {
                for (int i = 0; i < kPlayerCount; ++i)
                    if (i != o.owner && !arms_owner_is_pilot(i) && is_player_cpu(i) && arms_owner_here(i))
                        if (const PlayerWork* w = get_player_work(i); w && w->bot_index != -1)
                            bot_team_notice(i, o.owner, o.notice_id, 1);
            }
            comm_send_message(o.notice_id, o.owner, COMM_TO_ALL, 0, false, false);
        }
    }
}
