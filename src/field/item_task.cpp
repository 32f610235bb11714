// The item task: keys, the list of item records and the per-definition chains, the
// creation and end of an item, and the per-frame update of its life cycle.
#include <algorithm>
#include <cmath>
#include <new>

#include "arms/arms.h"
#include "base/debugflags.h"
#include "base/log.h"
#include "base/log_levels.h"
#include "base/task.h"
#include "base/task_open.h"
#include "core/frametiming.h"
#include "core/gamerule.h"
#include "effect/efc_links.h"
#include "field/field_targets.h"
#include "field/item_internal.h"
#include "gamenet/net_session.h"
#include "model/robmodel.h"
#include "model/scnobj.h"
#include "netform/forms.h"
#include "player/player.h"
#include "player/player_work.h"
#include "sound/sound.h"
#include "model/colworld.h"

using namespace item_detail;

namespace {

uint32_t g_serial = 0;  // process-wide; every item this cabinet creates takes the next one

// Owner codes of the key's six owner bits. Masking the id with 0x3F (the original
// rule) gave -4 the code 60, -10 the code 54 and -32..-63 the codes 32..1, so those
// owners decoded as other players on every cabinet. Each special id has its own code.
struct OwnerCode {
    int owner;
    uint32_t code;
};
// These codes fill the gap between the player indices 0 to 23 and the codes 32 to 63. Code 31
// stays out of the table as the answer for unknown owners and decodes to -1.
const OwnerCode kSpecialCodes[] = {
    {-10, 24}, {-2, 25}, {-3, 26}, {-4, 27}, {-5, 28}, {-6, 29}, {-1, 30},
};

}  // namespace

// An owner of -40 becomes code 40 and decodes to -40 again. Owners -2 and -3 do not come back the
// same when there is a local player: with local index 4, -2 is sent as 4 and read as player 4.
uint32_t item_owner_code(int owner) {
    if (owner >= 0 && owner < 24) return uint32_t(owner);
    if (owner <= -32 && owner >= -63) return uint32_t(-owner);
    if (owner == -2 || owner == -3) {
        // This cabinet's player goes out under its own index, so peers read the player.
        if (has_local_player()) {
            const int i = get_local_player_index();
            if (i >= 0 && i < 24) return uint32_t(i);
        }
    }
    for (const OwnerCode& c : kSpecialCodes)
        if (c.owner == owner) return c.code;
    return 31;  // anything else: no owner
}

int item_owner_from_code(uint32_t code) {
    code &= 0x3F;
    if (code < 24) return int(code);
    if (code >= 32) return -int(code);
    for (const OwnerCode& c : kSpecialCodes)
        if (c.code == code) return c.owner;
    return -1;
}

// From the top: the value 2 in bits 28 to 31, six owner bits, eight definition bits, 14 serial
// bits. Owner 3, definition 10, serial 5 give 0x20C28005. The serial part repeats after 16384
// items.
uint32_t item_key_make(int owner, int def_index, uint32_t serial) {
    return ((((item_owner_code(owner) & 0x3F) | 0x80) << 8 | (uint32_t(def_index) & 0xFF)) << 14) | (serial & 0x3FFF);
}

int item_key_owner(uint32_t key) { return item_owner_from_code((key >> 22) & 0x3F); }
int item_key_def(uint32_t key) { return int((key >> 14) & 0xFF); }
// The definition field can hold up to 255, so the class bits alone do not prove a usable key.
bool item_key_valid(uint32_t key) { return (key >> 28) == 2 && item_key_def(key) < ITEM_DEF_COUNT; }
void item_serial_reset(uint32_t next) { g_serial = next; }

// ---- helpers shared by the item files ----------------------------------------------------

namespace item_detail {

bool controlled_here(int player) { return is_player_controlled_here(player); }
int team_of(int player) { return get_player_team(player); }

float param(const ItemWork& item, int n) {
    // An index outside 0 to 7, missing parameters or a value that is not finite all read as 0, so
    // callers cannot tell these from a real 0.
    const float* p = n >= 0 && n < 8 ? item_arms_params(item) : nullptr;
    return p && std::isfinite(p[n]) ? p[n] : 0.0f;
}

void field_model_start(ItemWork& item, uint32_t object) {
    // The model is made once and reused on later calls, which just restart its motion.
    if (!item.fx_model) item.fx_model = oso_create(object, &item.pos, &item.rot);
    if (!item.fx_model) return;
    oso_restart_motion(item.fx_model, 1.0f);
    model_play(item.fx_model, "start");
}

// Call until it returns true: it reports false while the current motion still plays, then switches
// to the default one. Without a model it is true at once.
bool field_model_settled(ItemWork& item) {
    if (model_busy(item.fx_model)) return false;
    model_play(item.fx_model, "default");
    return true;
}

bool keep_owner_arms(const ItemWork& item) {
    if (!item.def || item.owner < 0 || !controlled_here(item.owner)) return false;
    ArmsUnit* u = player_current_arms_unit(item.owner);
    if (!u || !u->current || u->current->arms_id != item.def->arms_id) return false;
    // Releases the trigger of the owner's weapon, and does so just when that weapon is the one
    // this item belongs to.
    arms_unit_pull_trigger(*u, false);
    return true;
}

bool friendly_fire() {
    GameRuleRecord r;
    get_game_rule(&r);
    return (r.flags & 1u) != 0;
}

int rule_battle_kind() { return player_battle_kind(); }
// A step of zero or below is replaced by 1, so item timers cannot stand still or run backwards.
float frame_step() { return frame_step_scale > 0 ? frame_step_scale : 1.0f; }

void play_cue(int cue, const Vec3& pos) {
    if (cue < 0) return;
    snd_se_play_at(cue, &pos, 80.0f, 1.0f, 0.0f, false);
}

void release_sounds(ItemWork& item) {
    // The slots are set to null after release, so a second call does nothing and start_held_cue
    // can use its slot again.
    for (SoundRequest*& s : item.snd)
        if (s) snd_handle_release(&s), s = nullptr;
}

void start_held_cue(ItemWork& item, int cue) {
    // Held cues share one slot and the first one keeps it. A kind with two looping cues would
    // start just the first.
    if (cue < 0 || item.snd[0]) return;
    item.snd[0] = snd_se_play_at_held(cue, &item.pos, 80.0f, 1.0f, 0.0f);
}

// Takes the handle by reference and zeroes it, so item_clear can call it for models that were
// never made.
void model_destroy(uint32_t& model) {
    if (model) oso_destroy(&model);
    model = 0;
}

void model_place(ItemWork& item) {
    for (uint32_t h : {item.model, item.extra_model}) {
        if (!h) continue;
        OsoInstance* inst = oso_get_instance(h);
        if (!inst) continue;
        if (item.attach < 0xF0000000u && h == item.model) {
            // An attached item's main model follows the part of its host. The extra model is still
            // placed at the item's own position below.
            oso_attach(h, &item.attach_pos, &item.attach_rot, item.attach, item.attach_part, 1.0f);
            continue;
        }
        inst->placement.pos = item.pos;
        inst->placement.rot = item.rot;
        const float s = (h == item.model && item.extra_model) ? item.extra_scale : 1.0f;
        inst->placement.scale = {s, s, s};
        if (h == item.model && item.extra_model) {
            // The model sits 0.45 up the item's z axis when an extra model is made.
            inst->placement.pos = vec3_add(item.pos, vec3_scale(item.up, 0.45f));
        }
    }
}

void model_play(uint32_t model, const char* motion) {
    if (model) oso_play_motion(motion, model, 1.0f);
}

bool model_busy(uint32_t model) { return model && oso_is_motion_playing(model); }

void model_set_hidden(uint32_t model, bool hidden) {
    if (OsoInstance* inst = model ? oso_get_instance(model) : nullptr) {
        if (hidden) inst->flags |= OSO_NO_TASK_DRAW;
        else inst->flags &= ~OSO_NO_TASK_DRAW;
    }
}

// The body leaves the collision world before its memory goes, since the world would otherwise keep
// a link to it. The null at the end allows repeated calls: item_clear frees the body and
// item_task_update calls this again.
void body_free(ItemWork& item) {
    if (!item.body) return;
    colbody_clear_shapes(item.body);
    if (ColWorld* w = colworld()) colworld_unlink_body(item.body, w);
    colbody_free(item.body);
    item.body = nullptr;
}

void body_place(ItemWork& item) {
    if (item.body) colbody_set_matrix_ext(item.matrix, &item.body, nullptr);
}

// Sets the flag and nothing more, so it can be called while the list is being walked. item_clear
// does the teardown and item_task_update removes the record.
void mark_dead(ItemWork& item) { item.flags |= IF_DEAD; }

void play_deploy_cues(ItemWork& item, bool looping_only) {
    const ItemKindOps* k = item.kind_ops;
    if (!k) return;
    const int32_t cues[2] = {k->cue1, k->cue2};
    const uint8_t loops[2] = {k->loop1, k->loop2};
    for (int i = 0; i < 2; ++i) {
        if (cues[i] < 0) continue;
        if (loops[i]) start_held_cue(item, cues[i]);
        else if (!looping_only) play_cue(cues[i], item.pos);
    }
}

int frames_since(uint32_t time_ms) {
    const uint32_t now = net_get_sync_time();
    // Taken as signed, the difference survives the wrap: from 0xFFFFFF00 to 0x000000F4 is 500 ms,
    // or 30 frames at 60 per second. A time in the future gives 0. The 64-bit product keeps long
    // spans from overflowing.
    const int32_t d = int32_t(now - time_ms);  // serial arithmetic: the clock wraps at 32 bits
    if (d <= 0) return 0;
    return int(int64_t(d) * 60 / 1000);
}

}  // namespace item_detail

// ---- task -------------------------------------------------------------------------------------

ItemTaskWork* item_task_work() {
    TaskInfo* t = find_task(ITEM_TASK_ID);
    if (!t || !(t->flags & 3u) || !t->work) return nullptr;
    auto* w = static_cast<ItemTaskWork*>(t->work);
    return w->list ? w : nullptr;
}

void item_task_open() {
    open_task_once(int(sizeof(ItemTaskWork)), ITEM_TASK_ID, ITEM_TASK_ID, ITEM_TASK_PRIORITY,
                   {item_task_init, item_task_update, item_task_exit, item_task_draw}, "item");
}

void item_task_init(void* work) {
    // The task supplies raw memory, so the object is constructed in place here and item_task_exit
    // has to call its destructor by hand.
    auto* w = new (work) ItemTaskWork();
    w->list = new ItemList();
    item_behaviours_register();
    if (!net_get_task()) return;
    NetForm_Query q;
    q.request = 2;
    const int id = net_get_my_player_id();
    item_send_form(q, id >= 0 && id < 24 ? id : -1);
}

void item_task_update(void* work) {
    auto* w = static_cast<ItemTaskWork*>(work);
    if (!w || !w->list) return;
    for (ItemWork& it : w->list->items) item_update(it);
    // Removal is a second pass, after all updates, because one item's update may mark another. A
    // live record must go through item_clear before the erase, or its neighbours in the definition
    // chain would point at freed memory.
    auto& items = w->list->items;
    for (auto i = items.begin(); i != items.end();) {
        if (i->flags & IF_DEAD) {
            // Marked after its own update in this pass: it ends before its record goes.
            if (i->flags & IF_LIVE) item_clear(*i);
            body_free(*i);
            i = items.erase(i);
            --w->count;
        } else {
            ++i;
        }
    }
}

void item_task_exit(void* work) {
    auto* w = static_cast<ItemTaskWork*>(work);
    if (!w || !w->list) return;
    // All items are cleared while the list still exists, since the clearing code follows chain
    // pointers from one record to another.
    for (ItemWork& it : w->list->items) item_clear(it);
    for (ItemWork& it : w->list->items) body_free(it);
    delete w->list;
    w->list = nullptr;
    w->count = 0;
    w->~ItemTaskWork();
}

void item_task_draw(void*) {}  // items are drawn through their models

ItemWork* item_lookup(ItemTaskWork& work, uint32_t key) {
    if (!work.list) return nullptr;
    for (ItemWork& it : work.list->items)
        if (it.key == key) return &it;
    return nullptr;
}

ItemWork* item_get(uint32_t key) {
    ItemTaskWork* w = item_task_work();
    return w ? item_lookup(*w, key) : nullptr;
}

int item_live_count() {
    ItemTaskWork* w = item_task_work();
    // Counts records, not live items: one that is cleared but not yet erased is still included.
    return w ? w->count : 0;
}

void item_for_each(bool (*fn)(ItemWork& item, void* user), void* user) {
    ItemTaskWork* w = item_task_work();
    if (!w) return;
    // The callback stops the walk by returning false. It must not erase records; marking them dead
    // is the way to end an item here.
    for (ItemWork& it : w->list->items)
        if (!fn(it, user)) return;
}

// Frees raw memory without running a destructor, so side objects must come from ::operator new and
// need no cleanup of their own.
void item_free_side_object(void* object) { ::operator delete(object); }

ItemWork* item_create(uint32_t key, ItemTaskWork& work, int owner, int def_index) {
    if (!work.list) return nullptr;
    // The list had no bound beyond the per-owner limits, which peers' keys never pass
    // through: a global cap refuses the record.
    if (work.count >= ITEM_LIST_MAX) {
        log_print(LOG_SEV_ERROR, "item: list full (%d), item %08x refused\n", ITEM_LIST_MAX, unsigned(key));
        return nullptr;
    }
    ItemWork r;
    // Without a key the item is new and takes the next serial. With one, as for an item from a
    // peer, owner and definition come from the key and the arguments are ignored.
    if (key == ITEM_KEY_NONE) {
        key = item_key_make(owner, def_index, g_serial++);
    } else {
        def_index = item_key_def(key);
        owner = item_key_owner(key);
    }
    // A key can carry a definition up to 255; 200 becomes row 159 here, while the key itself keeps
    // the 200.
    def_index = std::clamp(def_index, 0, ITEM_DEF_COUNT - 1);
    r.flags = IF_LIVE | IF_CREATED;
    r.key = key;
    r.owner = owner;
    r.def_index = def_index;
    r.serial = int32_t(key & 0x3FFF);
    r.spawn_time = net_get_sync_time();
    r.def = item_def_get(def_index);
    r.kind = std::clamp(r.def->kind, 0, ITEM_KIND_COUNT - 1);
    r.kind_ops = item_kind_get(r.kind);
    r.conquest_id = r.conquest_id_prev = r.conquest_id_sent = -1;
    // Team 0 gets bit 1 and any other team, including none, gets bit 2.
    r.target_bits = r.def->target_flags | 0x80000000u | (team_of(owner) == 0 ? 1u : 2u);
    mat_identity(r.matrix);
    work.list->items.push_back(r);
    ++work.count;
    // Chain links have to point at the stored record, not at the local r, so linking waits until
    // after the push. The chains also rely on records keeping their address while others are added
    // or erased.
    ItemWork& it = work.list->items.back();
    ItemChain& c = work.chains[def_index];
    it.def_next = c.first;
    if (c.first) c.first->def_prev = &it;
    it.def_prev = nullptr;
    c.first = &it;
    ++c.count;
    // One bit per definition tells that its chain is not empty: definition 70 is bit 6 of word 1.
    // item_clear resets it when the last item of the chain goes.
    work.live_chains[def_index / 64] |= uint64_t(1) << (def_index % 64);
    field_target_set(8, key, team_of(owner));
    return &it;
}

void item_clear(ItemWork& it) {
    // Makes the teardown happen once, as several paths lead here: the item's own update, the
    // removal pass and the task's exit.
    if (!(it.flags & IF_LIVE)) return;
    // The end effect and the kind's clear hook run first, while models, sounds and body still
    // exist for them to use.
    if (!(it.flags & IF_IMPACT_PLAYED)) item_death_effect(it);
    if (it.kind_ops && it.kind_ops->clear) it.kind_ops->clear(it);
    for (void*& s : it.side_object)
        if (s) item_free_side_object(s), s = nullptr;
    it.flags &= ~IF_LIVE;
    it.flags |= IF_DEAD;
    release_sounds(it);
    if (it.trail) {
        efc_link_item_trail_stop(it.trail);
        it.trail = nullptr;
    }
    model_destroy(it.fx_model2);
    model_destroy(it.fx_model);
    model_destroy(it.extra_model);
    model_destroy(it.model);
    item_arms_release(it);
    body_free(it);
    if (ItemTaskWork* w = item_task_work()) {
        const int d = std::clamp(it.def_index, 0, ITEM_DEF_COUNT - 1);
        ItemChain& c = w->chains[d];
        if (it.def_prev) it.def_prev->def_next = it.def_next;
        if (it.def_next) it.def_next->def_prev = it.def_prev;
        if (c.first == &it) c.first = it.def_next;
        it.def_next = it.def_prev = nullptr;
        if (c.count > 0) --c.count;
        if (!c.first) w->live_chains[d / 64] &= ~(uint64_t(1) << (d % 64));
    }
    // The cabinet that controls the owner tells the peers. Nothing is sent when the trigger was
    // already reported or the item exists on this cabinet alone.
    if (controlled_here(it.owner) && !(it.flags & (IF_TRIGGER_REPORTED | IF_LOCAL_ONLY))) {
        NetForm_ClearItem f;
        f.id = it.key;
        item_send_my_form(f);
    }
    field_target_clear(8, it.key);
}

namespace {

// Kinds that pass from state 1 to 2 in their first deploy frame. State 1 does not call the active
// hook, so a kind not listed waits there until some other code changes its state.
bool deploys_at_once(int kind) {
    switch (kind) {
    case 0: case 4: case 5: case 6: case 7: case 8: case 13: case 15: case 16: case 17: case 21: case 22: case 25:
    case 26: case 27: case 29: case 30: case 32: case 33: case 34:
        return true;
    default:
        return false;
    }
}

void killing_surface_check(ItemWork& it) {
    // These kinds are exempt, but kind 13 with arms id 703 is still checked.
    const bool skip = (it.kind == 13 && it.def->arms_id != 703) || it.kind == 14 || it.kind == 21;
    if (!skip && colworld()) {
        // Straight down from the item: a killing surface under it ends it.
        ColSegment seg{vec3_add(it.pos, {0, 0.5f, 0}), 0.0f, vec3_sub(it.pos, {0, 2.0f, 0})};
        ColHit h{};
        if (colquery_line(seg, nullptr) && colquery_get_result_default(&h) && h.hit_id &&
            (fldcol_hit_attr(h.hit_id, &h.point) & 0x20000u))
            mark_dead(it);
    }
    // Cleared even when the check was skipped, so one request costs one look.
    it.flags &= ~IF_SURFACE_CHECK;
}

// Kinds 11, 12 and 31 go straight to state 3 when the flight ends and so miss the deploy cues and
// the report below. Kind 32 does not stop on contact but when its time is up.
void flight_state(ItemWork& it) {
    const int before = it.state;
    if (item_flight_step(it)) {
        if (it.kind == 11 || it.kind == 12 || it.kind == 31) {
            it.state = 3;
        } else if (it.kind != 32) {
            it.state = 1;
            if (it.hit.handle < 0xF0000000u) item_stick(it);
        }
    } else if (it.kind == 10) {
        item_flyby_sound(it.prev_pos, it.pos, it);
    }
    item_place_matrix(it);
    if (it.kind == 32) {
        const float* p = item_arms_params(it);
        // The first parameter is a time in seconds, 1 when missing or not positive: 2.5 ends the
        // flight at a state age of 150.
        const float t = p && p[0] > 0 ? p[0] : 1.0f;
        if (it.state_age >= t * 60.0f) it.state = 1;
    }
    if (before != 1 && it.state == 1) {
        play_deploy_cues(it, false);
        if (controlled_here(it.owner)) {
            item_report_update(it, true);
            it.conquest_id_sent = it.conquest_id;
        }
    }
    // An item still in flight after 600 frames, ten seconds, is given up.
    if (it.state_age > 600.0f) mark_dead(it);
}

void deploy_state(ItemWork& it) {
    // The first frame stops the trail and plays the opening motion; later frames go on to the next
    // motion once that one has finished.
    if (!(it.flags & IF_DEPLOY_MOTION)) {
        it.flags |= IF_DEPLOY_MOTION;
        if (it.trail) {
            efc_link_item_trail_stop(it.trail);
            it.trail = nullptr;
        }
        model_play(it.model, "item0");
    } else if (it.model && !model_busy(it.model)) {
        model_play(it.model, "item2");
    }
    if ((it.def->flags & ITEM_DEF_EXTRA_MODEL) && !(it.flags & IF_EXTRA_MODEL)) {
        // The flag is set before the model is made, so a failed creation is not tried again each
        // frame.
        it.flags |= IF_EXTRA_MODEL;
        it.extra_model = oso_create(0x402600, &it.pos, &it.rot);
        if (it.extra_model) oso_restart_motion(it.extra_model, 1.0f);
    }
    if (deploys_at_once(it.kind)) it.state = 2;
    item_place_matrix(it);
}

}  // namespace

// State decides the main step: 0 and 5 fly, 1 deploys, 2 to 4 run the kind's active hook. Damage,
// repair and marks follow in every state, and the model and body are placed after them so that
// they show this frame's result.
void item_update(ItemWork& it) {
    if (!(it.flags & IF_LIVE)) return;
    it.step = frame_step();
    if (debug_flag_test(8)) it.flags |= IF_DEBUG;
    it.prev_pos = it.pos;
    if (it.flags & IF_SHOW_MODEL) {
        model_set_hidden(it.model, false);
        it.flags &= ~IF_SHOW_MODEL;
    }
    if (it.flags & IF_SURFACE_CHECK) killing_surface_check(it);
    switch (it.state) {
    case 0: case 5:
        flight_state(it);
        break;
    case 1:
        deploy_state(it);
        break;
    case 2: case 3: case 4:
        if ((it.flags & IF_DEPLOY_MOTION) && it.model && !model_busy(it.model)) model_play(it.model, "item2");
        if (it.kind_ops && it.kind_ops->active) it.kind_ops->active(it);
        item_place_matrix(it);
        break;
    default:
        break;
    }
    item_damage_step(it);
    item_repair_step(it);
    item_mark_step(it);
    model_place(it);
    body_place(it);
    for (SoundRequest* s : it.snd)
        if (s) snd_handle_set_position(&it.pos, 80.0f, s, 1.0f, 0.0f);
    // Reports are limited to one round in 12 updates. Requests raised in between wait and go out
    // together, and those of a local-only item are dropped unsent.
    if (it.report_wait <= 0) {
        if (it.activate_req > 0) {
            NetForm_ActivateItem f;
            f.id = it.key;
            f.is_expend = 0;
            f.count = int8_t(it.activate_req & 0xFF);
            if (!(it.flags & IF_LOCAL_ONLY)) item_send_my_form(f);
            it.activate_req = 0;
        }
        if (it.update_req > 0) {
            item_report_update(it, false);
            if (controlled_here(it.owner)) it.conquest_id_sent = it.conquest_id;
            it.update_req = 0;
        }
        it.report_wait = 12;
    }
    if (it.report_wait > 0) --it.report_wait;
    if (it.touch_cooldown > 0) it.touch_cooldown -= it.step;
    // The record of who touched the item lasts as long as the cooldown, then touches count afresh.
    if (it.touch_cooldown <= 0) it.touched_mask = 0;
    it.age += it.step;
    // A life of 0 means no time limit. The trigger has to fire before the item is marked and
    // cleared.
    if (it.life_frames > 0 && it.age > float(it.life_frames)) {
        if (it.flags & IF_TRIGGER_AT_END) item_trigger(-1, ITEM_KEY_NONE, it.key);
        mark_dead(it);
    }
    if ((it.def->flags & ITEM_DEF_DISTANCE_LIMITED) && it.travel_max > 0 && it.travel >= it.travel_max) mark_dead(it);
    if (it.attach < 0xF0000000u && (it.attach >> 28) == 0 && it.model) {
        // On this cabinet's own robot the item hides while the robot's view hides the robot.
        const int p = int(it.attach & 0xFFFFFFF);
        if (has_local_player() && get_local_player_index() == p)
            if (PlayerWork* w = get_player_work(p))
                if (w->robot_model) model_set_hidden(it.model, (w->robot_model->flags & 0x30u) != 0);
    }
    // Copied at the end, so during the next update the kind's hook can compare both values and
    // notice a change.
    it.conquest_id_prev = it.conquest_id;
    it.flags &= ~IF_MOTION_CHANGED;
    // An item marked during its own update is torn down in the same frame; its record stays in the
    // list until the removal pass of item_task_update.
    if (it.flags & IF_DEAD) item_clear(it);
}
