// Enemy-object spawning (on the master) and the object forms: NetForm_EneObj creates an
// object on every cabinet when the game server relays it, NetForm_EneObjNotify retires or
// kills, NetForm_EneDamage carries hit points, NetForm_EneHopper the hoppers' aim. Every
// received field is checked before it is used; a form that fails is dropped (logged).
#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/log.h"
#include "base/log_levels.h"
#include "base/rand.h"
#include "core/gameflow.h"
#include "core/gamerule.h"
#include "enemy/boss/ene_boss.h"
#include "enemy/boss/ene_boss_motion.h"
#include "enemy/ene_data.h"
#include "enemy/ene_director.h"
#include "enemy/ene_event.h"
#include "enemy/ene_links.h"
#include "enemy/ene_manager.h"
#include "enemy/ene_record.h"
#include "enemy/object/ene_obj.h"
#include "netform/forms.h"

namespace {

// Each cap is measured against ene_obj_count_alive for one event, so a spawn only tops the event
// up: with 9 plants counted, a request for 5 sends 3. kHoppersMax also sizes the have table in
// ene_obj_spawn_hoppers.
constexpr int kPlantsMax = 12, kHoppersMax = 5;

void refuse(const char* form, const char* why, double value) {
    log_print(LOG_SEV_DETAIL, "enemy: %s refused: %s %g\n", form, why, value);
}

// The form's cparam words are integers, so a float travels as its bit pattern: 1.0f goes as
// 0x3F800000. A plain cast would round the value instead. as_word is the exact reverse.
float as_float(int32_t w) {
    float f;
    std::memcpy(&f, &w, sizeof f);
    return f;
}
int32_t as_word(float f) {
    int32_t w;
    std::memcpy(&w, &f, sizeof w);
    return w;
}

// A count of 0 or 1 gives 0 without a draw, which also keeps zero out of the modulo.
int rand_pick(int n) { return n <= 1 ? 0 : game_rand() % n; }

// Takes a random entry out of a candidate set (moving the last entry into its place).
int take_random(std::vector<int>& set) {
    // The set must not be empty: rand_pick(0) returns 0 and set[0] would then be read out of
    // range. Both spawners test cand.empty() first.
    const size_t i = size_t(rand_pick(int(set.size())));
    const int v = set[i];
    set[i] = set.back();
    set.pop_back();
    return v;
}

}  // namespace

// The packing here must match read_obj_form field for field. New spawns and ene_obj_resend_all
// both go through it, so a change of layout needs both ends changed together.
NetForm_EneObj ene_obj_build_form(const EneObj& o) {
    NetForm_EneObj f;
    f.eneid = o.id;
    f.objcnt = uint8_t(enemy_id_serial(o.id));
    f.term = uint8_t(enemy_id_event_key(o.id));
    // A missile without hit points is marked here, and the receiver turns the mark into
    // ENE_OBJ_KILLED. Without it a resent dead missile would arrive without that flag.
    f.flag = int8_t(o.kind == ENE_OBJ_MISSILE && !(o.hp > 0) ? 1 : 0);
    f.padding = 0;
    f.vital_max = o.hp_max;
    f.vital = o.hp;
    uint32_t c0 = uint32_t(o.kind) & 0xFFu;
    switch (o.kind) {
    case ENE_OBJ_PLANT:
        // A plant's point has a whole word to itself, while a missile's shares word 0 with the
        // kind, as bits 8 to 15.
        f.cparam[1] = o.point;
        f.cparam[2] = int32_t(o.appear_stamp);
        break;
    case ENE_OBJ_MISSILE:
        c0 |= (uint32_t(o.point) & 0xFFu) << 8;
        f.cparam[1] = as_word(o.life);
        f.cparam[2] = int32_t(o.appear_stamp);
        f.cparam[3] = int32_t(o.end_stamp);
        break;
    default: {
        // One byte each above the kind: kind 2 with route 3, final group 11 and start step 1 packs
        // to 0x010B0302.
        c0 |= (uint32_t(o.hop.route) & 0xFFu) << 8 | (uint32_t(o.hop.final_group) & 0xFFu) << 16 |
              (uint32_t(o.hop.start_step) & 0xFFu) << 24;
        uint32_t v = 0;
        // Six variants of four bits, the first one lowest: 1, 2, 3, 0, 0, 0 packs to 0x321. A
        // variant above 15 would lose its high bits.
        for (int s = 0; s < 6; ++s) v |= (uint32_t(o.hop.variants[s]) & 15u) << (4 * s);
        f.cparam[1] = int32_t(v);
        f.cparam[2] = int32_t(o.hop.time_base);
        f.cparam[3] = int32_t(o.hop.end_time);
        break;
    }
    }
    f.cparam[0] = int32_t(c0);
    return f;
}

namespace {

// Only queues the form. The spawners never touch the list themselves; the object enters it through
// ene_obj_on_obj_form when the form is received.
bool send_form(EneObj& o) {
    NetForm_EneObj f = ene_obj_build_form(o);
    ene_queue(f);
    return true;
}

// A scratch record for a new object of an event.
EneObj fresh(int key, int serial, int kind) {
    EneObj o;
    o.id = ene_obj_make_id(key, serial);
    o.kind = kind;
    // Both values start equal, which satisfies the receiver's check that vital does not exceed
    // vital_max.
    o.hp = o.hp_max = ene_obj_initial_hp(kind);
    return o;
}

}  // namespace

// Draws distinct placement entries at random, after dropping those near the boss's feet. Returns
// how many forms were queued, which is less than count when the candidates run out.
int ene_obj_spawn_plants(EneObjList& list, EneEvent& e, int count) {
    const EnePlacementBlock* b = ene_stage_block_b();
    if (!b) return 0;
    // This can go negative when the event is already over the cap; the sending loop then does not
    // run and the result is 0.
    count = std::min(count, kPlantsMax - ene_obj_count_alive(&list, e.key));
    std::vector<int> cand;
    for (int i = 0; i < int(b->entries.size()); ++i) cand.push_back(i);
    ene_obj_collect_used_points(&list, cand, e.key);
    if (BossRecord* boss = ene_boss(); boss && boss->motion) {
        for (int g = 0; g < boss->motion->part_group_count(); ++g) {
            Vec3 foot;
            const float r = boss->motion->foot_position(foot, g, 1);
            // The returned value serves as the foot's radius; a group that gives none is passed
            // over.
            if (!(r > 0)) continue;
            cand.erase(std::remove_if(cand.begin(), cand.end(),
                                      [&](int i) {
                                          const auto& p = b->entries[size_t(i)].pos;
                                          // The distance is taken across the ground, ignoring
                                          // height, with 2 units of margin: a foot of radius 3
                                          // clears all points nearer than 5.
                                          return std::hypot(p[0] - foot.x, p[2] - foot.z) < r + 2.0f;
                                      }),
                       cand.end());
        }
    }
    // The first plant appears no sooner than 3 s from now and 6 s into the event. With a start of
    // 10000 and a clock of 12000, t is 15000 and is raised to 16000; the next plants follow at
    // 16200 and 16400. The signed difference keeps the comparison right when the millisecond clock
    // wraps.
    uint32_t t = ene_now_ms() + 3000u;
    if (int32_t(t - (e.start + 6000u)) < 0) t = e.start + 6000u;
    int sent = 0;
    for (; sent < count && !cand.empty(); ++sent) {
        // Serials run on from the confirmed count: with 4 confirmed, this call sends 5, 6, 7. Two
        // calls before that count moves would use the same serials.
        EneObj o = fresh(e.key, e.confirmed_count + sent + 1, ENE_OBJ_PLANT);
        o.point = take_random(cand);
        o.appear_stamp = t;
        send_form(o);
        ene_add_pending(o.id, -1);
        t += 200u;
    }
    return sent;
}

// Missiles come in three waves. The event's object count selects the wave and the place in it,
// which fixes the appearance time; one call never reaches past the end of its wave.
int ene_obj_spawn_missiles(EneObjList& list, EneEvent& e, int count) {
    const EneRouteBlock* c = ene_stage_block_c();
    if (!c || c->routes.empty()) return 0;
    count = std::min(count, ene_level_value_a() - ene_obj_count_alive(&list, e.key));
    if (count <= 0) return 0;
    std::vector<int> cand;
    for (int i = 0; i < int(c->routes.size()); ++i) cand.push_back(i);
    // Routes still flown by this event's missiles are taken out, so that new ones prefer a free
    // route. A route may already be gone from the set, hence the test against end().
    for (const EneObj& o : list.objs)
        if (o.kind == ENE_OBJ_MISSILE && o.state != 5 && enemy_id_event_key(o.id) == e.key) {
            auto it = std::find(cand.begin(), cand.end(), o.point);
            if (it != cand.end()) *it = cand.back(), cand.pop_back();
        }
    const int m = std::clamp(ene_enemy_level(), 0, 3);
    static constexpr float kX[4] = {39, 41, 42, 42}, kY[4] = {29, 29, 27, 27}, kZ[4] = {40, 42, 43, 43};
    // Start and end of each wave in seconds from the event's start; the later ones depend on the
    // enemy level. The first wave's end of 0 means it has no window and uses the fixed spacing
    // below.
    const float s[3] = {6, 12, kX[m]}, en[3] = {0, kY[m], kZ[m]};
    int v = e.object_count, k = 0;
    // Walks the wave sizes until the count falls inside one: with sizes 4 and 6, an object count
    // of 7 leaves k = 1 and v = 3, the fourth missile of the second wave. Running past all three
    // means nothing is left to send.
    for (; k < 3; ++k) {
        const int n = ene_object_sort_count(k, -1);
        if (v < n) break;
        v -= n;
    }
    if (k >= 3) return 0;
    const int nk = std::max(1, ene_object_sort_count(k, -1));
    // The window is shared evenly among the wave's missiles: 12 s to 29 s with 10 missiles gives
    // 1700 ms each. A wave without a window uses 200 ms.
    const uint32_t j = en[k] > s[k] ? uint32_t(int((en[k] - s[k]) * 1000.0f) / nk) : 200u;
    count = std::min(count, nk - v);
    uint32_t base = e.start + uint32_t(s[k] * 1000.0f) + uint32_t(v) * j;
    const uint32_t now = ene_now_ms();
    // A wave that is running late starts from now, so no missile gets a base time in the past.
    if (int32_t(base - now) < 0) base = now;
    float ratio = 0;
    if (BossRecord* boss = ene_boss(); boss && boss->motion) ratio = float(boss->motion->progress);
    // The further the boss has progressed, the shorter the flight: a path of 20 s at progress 0.5
    // leaves 10000 ms. The clamp keeps at least a fifth of the path's duration.
    const uint32_t flight = uint32_t((1.0f - std::clamp(ratio, 0.0f, 0.8f)) * list.path_duration * 1000.0f);
    int sent = 0;
    for (; sent < count; ++sent) {
        EneObj o = fresh(e.key, e.confirmed_count + sent + 1, ENE_OBJ_MISSILE);
        // Once the free routes are used up, a route may repeat; unlike plants, missiles are not
        // held back by a lack of candidates.
        o.point = cand.empty() ? rand_pick(int(c->routes.size())) : take_random(cand);
        // Shifts the missile by a random part of its own slot: a draw of 16384 with j = 1700 adds
        // about 850 ms. base itself stays on the even grid.
        o.appear_stamp = base + uint32_t(float(game_rand()) / 32767.0f * float(j));
        o.end_stamp = o.appear_stamp + 3000u + flight;
        o.life = ene_level_object_life();
        send_form(o);
        ene_add_pending(o.id, -1);
        base += j;
    }
    return sent;
}

// Plans each hopper's route against those already out and those planned earlier in this call. The
// first route that cannot be planned ends the batch, and the number sent so far is returned.
int ene_obj_spawn_hoppers(EneObjList& list, EneEvent& e, int count) {
    if (!ene_stage_block_d()) return 0;
    count = std::min(count, kHoppersMax - ene_obj_count_alive(&list, e.key));
    const EneHopperBlock* have[kHoppersMax] = {};
    int n = 0;
    uint32_t start = ene_now_ms();
    for (const EneObj& o : list.objs) {
        if (o.kind != ENE_OBJ_HOPPER || o.state == 5 || enemy_id_event_key(o.id) != e.key || n >= kHoppersMax) continue;
        have[n++] = &o.hop;
        // New hoppers start no earlier than the latest time base among the event's present ones.
        if (int32_t(o.hop.time_base - start) > 0) start = o.hop.time_base;
    }
    // Sized once before the loop because have keeps pointers into it; growing it while planning
    // would leave them dangling. A negative count becomes an empty vector.
    std::vector<EneHopperBlock> made(size_t(std::max(count, 0)));
    const int cp = ene_players_core_point();
    int sent = 0;
    for (; sent < count; ++sent) {
        EneObj o = fresh(e.key, e.confirmed_count + sent + 1, ENE_OBJ_HOPPER);
        o.hop.hop_count = list.hop_count;
        if (!ene_hopper_plan_route(ene_event_end_time(e), start, o.hop, have, n)) break;
        made[size_t(sent)] = o.hop;
        if (n < kHoppersMax) have[n++] = &made[size_t(sent)];
        send_form(o);
        ene_add_pending(o.id, cp);
        start += 500u;
    }
    return sent;
}

namespace {

// A received NetForm_EneObj into a scratch record; false (logged) when a field is unsound.
bool read_obj_form(const NetForm_EneObj& f, EneObj& o) {
    // The event key and serial come twice, inside the id and as separate fields, and both must
    // agree before the id is used.
    const int key = f.term, serial = f.objcnt;
    if (key < 1 || key > ENE_EVENT_KEY_MAX || serial < 1 || f.eneid != ene_obj_make_id(key, serial)) {
        refuse("NetForm_EneObj", "id", double(f.eneid));
        return false;
    }
    const int kind = int(uint32_t(f.cparam[0]) & 0xFFu);
    if (kind > 2) {
        refuse("NetForm_EneObj", "kind", kind);
        return false;
    }
    // Finiteness is tested first because a NaN would pass every comparison that follows. Hit
    // points of zero or below are accepted, since a resent object may already be dead.
    if (!std::isfinite(f.vital) || !std::isfinite(f.vital_max) || f.vital_max < 0 || f.vital > f.vital_max ||
        f.vital_max > 1e8f) {
        refuse("NetForm_EneObj", "hit points", double(f.vital));
        return false;
    }
    // Resets the whole record, so it has to come before the fields are filled in.
    ene_obj_form_record_init(o);
    o.id = f.eneid;
    o.kind = kind;
    o.hp = f.vital;
    o.hp_max = f.vital_max;
    const uint32_t c0 = uint32_t(f.cparam[0]);
    switch (kind) {
    case ENE_OBJ_PLANT:
        o.point = f.cparam[1];
        o.appear_stamp = uint32_t(f.cparam[2]);
        break;
    case ENE_OBJ_MISSILE:
        o.point = int((c0 >> 8) & 0xFFu);
        o.life = as_float(f.cparam[1]);
        // An unreadable life does not cost the missile: it becomes 0 and the form is still
        // accepted.
        if (!std::isfinite(o.life)) o.life = 0;
        o.appear_stamp = uint32_t(f.cparam[2]);
        o.end_stamp = uint32_t(f.cparam[3]);
        if (f.flag & 1) o.flags |= ENE_OBJ_KILLED;
        break;
    default: {
        ene_hopper_init_block(o.hop);
        o.hop.route = int((c0 >> 8) & 0xFFu);
        o.hop.final_group = int((c0 >> 16) & 0xFFu);
        o.hop.start_step = int((c0 >> 24) & 0xFFu);
        if (o.hop.route > 9 || o.hop.start_step > 5) {
            refuse("NetForm_EneObj", "hopper route", double(c0));
            return false;
        }
        if (o.hop.final_group < 10) o.hop.final_group = 10;   // a placeholder's zeros
        for (int s = 0; s < 6; ++s) o.hop.variants[s] = int((uint32_t(f.cparam[1]) >> (4 * s)) & 15u);
        o.hop.time_base = uint32_t(f.cparam[2]);
        // A hopper's form has no separate appearance stamp; its time base serves for both.
        o.appear_stamp = o.hop.time_base;
        o.hop.end_time = uint32_t(f.cparam[3]);
        break;
    }
    }
    return true;
}

}  // namespace

float ene_obj_initial_hp(int kind) {
    GameRuleRecord rule{};
    get_game_rule(&rule);
    const int level = rule.difficulty;
    float v;
    switch (kind) {
    // Plants ignore the player factor and depend on difficulty alone; a value outside 1 to 3 gets
    // 25000.
    case ENE_OBJ_PLANT: v = level == 1 ? 30000.0f : (level == 2 || level == 3) ? 35000.0f : 25000.0f; break;
    case ENE_OBJ_MISSILE: v = ene_get_param(45) * ene_boss_player_factor(); break;
    default: v = ene_get_param(48) * ene_boss_player_factor(); break;
    }
    return v;
}

int ene_obj_spawn(int key, int count, EneObjList& list, int kind) {
    EneEvent* e = ene_find_event(key);
    if (!e || e->type == ENE_EV_NONE || !(e->flags & ENE_EVF_CONFIRMED)) return 0;
    // Limits the request to what the event still owes: a total of 10 with 8 counted turns a
    // request for 5 into 2.
    count = std::min(count, e->object_total - e->object_count);
    if (count <= 0) return 0;
    switch (kind) {
    case ENE_OBJ_PLANT: return ene_obj_spawn_plants(list, *e, count);
    case ENE_OBJ_MISSILE: return ene_obj_spawn_missiles(list, *e, count);
    case ENE_OBJ_HOPPER: return ene_obj_spawn_hoppers(list, *e, count);
    default: return 0;
    }
}

void ene_obj_form_record_init(EneObj& o) {
    o = EneObj();
    ene_hopper_init_block(o.hop);
}

// Answers both a kill seen in a damage form and a retire or kill notice. ene_obj_on_notify_form
// does not react to kind 2, so an acknowledgement never sets off another.
void ene_obj_send_ack(const EneObj& o) {
    NetForm_EneObjNotify n;
    n.eneid = o.id;
    n.objcnt = uint8_t(enemy_id_serial(o.id));
    n.term = uint8_t(enemy_id_event_key(o.id));
    n.kind_ = 2;
    n.padding = 0;
    n.pid = int8_t(ene_own_player());
    ene_queue(n);
}

// Call once per frame. At a frame advance of 1 the countdown goes from 12 to 0 over twelve calls,
// so one aim form goes out in every twelve; a countdown already below 1 sends at once.
void ene_obj_send_aim(EneObj& o) {
    if (o.aim_countdown < 1) {
        NetForm_EneHopper f;
        f.eneid = o.id;
        f.rot[0] = o.pitch_target;
        f.rot[1] = o.yaw_target;
        f.rot[2] = o.spare_aim;
        f.flag = 0;
        f.pid = int8_t(ene_own_player());
        ene_queue(f);
        o.aim_countdown = 12;
    }
    if (o.aim_countdown >= 0) o.aim_countdown -= std::max(0, int(ene_frame_advance()));
}

// Queues the full list again in id order and fills holes in each event's serials with
// placeholders: for serials 1, 2 and 5, forms for 3 and 4 go out before 5. Nothing is sent for
// serials after the last one held.
void ene_obj_resend_all(EneObjList& list) {
    std::vector<const EneObj*> all;
    for (const EneObj& o : list.objs) all.push_back(&o);
    // The gap search needs an event's objects side by side with rising serials. Pointers are
    // sorted, so the list keeps its own order.
    std::stable_sort(all.begin(), all.end(), [](const EneObj* a, const EneObj* b) {
        return (uint32_t(a->id) & 0x0FFFFFFFu) < (uint32_t(b->id) & 0x0FFFFFFFu);
    });
    int key = -1, last = 0;
    for (const EneObj* o : all) {
        const int k = enemy_id_event_key(o->id), serial = enemy_id_serial(o->id);
        if (k != key) key = k, last = 0;
        for (int s = last + 1; s < serial; ++s) {
            EneObj gap;
            gap.id = ene_obj_make_id(k, s);
            gap.kind = o->kind;
            gap.point = 0;
            NetForm_EneObj f = ene_obj_build_form(gap);
            // Wipes what the default record put into the parameters, leaving only the kind. A
            // hopper placeholder therefore arrives with final group 0, which read_obj_form raises
            // to 10.
            f.cparam[1] = f.cparam[2] = f.cparam[3] = 0;
            f.cparam[0] = o->kind;
            ene_queue(f);
        }
        NetForm_EneObj f = ene_obj_build_form(*o);
        ene_queue(f);
        last = serial;
    }
}

// The form is read into a scratch record first, so a refused one leaves the list as it was.
bool ene_obj_on_obj_form(EneObjList& list, const NetForm_EneObj& f) {
    EneObj o;
    if (!read_obj_form(f, o)) return false;
    ene_obj_add(list, o);
    return true;
}

bool ene_obj_on_notify_form(EneObjList& list, const NetForm_EneObjNotify& f) {
    EneObj* o = ene_find_object(&list, f.eneid);
    // An unknown object still counts as handled: the form was of this module's kind, there is just
    // nothing to change.
    if (!o) return true;
    if (f.kind_ == 1 || f.kind_ == 3) {
        // Only a flag is raised here; the object is not removed. A repeated notice sets the same
        // flag and is acknowledged again.
        o->flags |= f.kind_ == 1 ? ENE_OBJ_RETIRE : ENE_OBJ_KILLED;
        ene_obj_send_ack(*o);
    }
    return true;
}

bool ene_obj_apply_aim_form(EneObj& o, const NetForm_EneHopper& f) {
    // All three angles are checked before any is stored, so a bad form cannot leave a half-updated
    // aim.
    for (float a : f.rot)
        if (!std::isfinite(a) || std::fabs(a) > 7.0f) {
            refuse("NetForm_EneHopper", "angle", double(a));
            return false;
        }
    // The angles are parked beside the current targets, and the flag tells that they wait to be
    // taken over.
    o.received = {f.rot[0], f.rot[1], f.rot[2]};
    o.flags |= ENE_OBJ_AIM_WAITS;
    return true;
}

// False means the form was not taken or was refused as unsound. A damage form returns true even
// when its content is dropped.
bool ene_obj_on_form(AbstractNetForm& form) {
    EneObjList* list = ene_obj_list();
    if (!list || !is_coop_battle()) return false;
    const int k = form.kind();
    if (k == NetForm_EneObj::KIND) return ene_obj_on_obj_form(*list, static_cast<const NetForm_EneObj&>(form));
    if (k == NetForm_EneObjNotify::KIND)
        return ene_obj_on_notify_form(*list, static_cast<const NetForm_EneObjNotify&>(form));
    if (k == NetForm_EneDamage::KIND) {
        ene_obj_on_damage_form(*list, form);
        return true;
    }
    if (k == NetForm_EneHopper::KIND) {
        const auto& f = static_cast<const NetForm_EneHopper&>(form);
        EneObj* o = ene_find_object(list, f.eneid);
        if (!o || o->kind != ENE_OBJ_HOPPER) return true;
        return ene_obj_apply_aim_form(*o, f);
    }
    return false;
}
