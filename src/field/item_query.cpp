// Item queries, iteration and commands: references and lookups, counts, iteration by
// kind through the per-definition chains, the commands that trigger, touch, mark,
// remove and release items, picking by sphere, and the target-info refresh.
#include <algorithm>
#include <cmath>
#include <iterator>

#include "arms/armsparam.h"
#include "arms/armstable.h"
#include "base/geom_project.h"
#include "field/objaccess.h"
#include "enemy/boss/ene_boss.h"
#include "enemy/ene_queries.h"
#include "field/field_targets.h"
#include "field/item_internal.h"
#include "model/scnobj.h"
#include "netform/forms.h"
#include "player/player.h"
#include "player/player_work.h"

using namespace item_detail;

namespace {

// Kinds 0 to 31 use lo and the rest use hi, so kind 33 tests bit 1 of hi. The kind must lie in 0
// to 63 for the shifts to be valid.
bool kind_in_mask(int kind, uint32_t lo, uint32_t hi) {
    return kind < 32 ? ((lo >> kind) & 1u) != 0 : ((hi >> (kind - 32)) & 1u) != 0;
}

bool live(const ItemWork& it) { return (it.flags & IF_LIVE) && !(it.flags & IF_DEAD); }

// Returns how many live items f accepted, so commands can report how many they affected. The
// callback runs while the list is being walked and must not erase records from it.
template <class F>
int each_live(F f) {
    ItemTaskWork* w = item_task_work();
    if (!w) return 0;
    int n = 0;
    for (ItemWork& it : w->list->items)
        if (live(it) && f(it)) ++n;
    return n;
}

// An owner of -1 matches items of every owner.
bool owner_matches(const ItemWork& it, int owner) { return owner == -1 || it.owner == owner; }

// Rows are indexed by icon class; the first column is for a friendly owner and the second for
// others, as item_mark_step picks them.
const uint32_t kIcons[9][2] = {{0, 0},
                               {0x20bcc, 0x20bcd},
                               {0x20bb1, 0x20bb2},
                               {0x20bca, 0x20bcb},
                               {0x20bd0, 0x20bd1},
                               {0x20bd7, 0x20bd8},
                               {0x20bd5, 0x20bd6},
                               {0x20bbc, 0x20bbd},
                               {0x20bce, 0x20bcf}};

// Arms whose items a sweep may keep: the requested-arms class (8).
bool arms_is_kind_special(int arms_id) { return get_arms_record(arms_id, false).arms_class == 8; }

// The arms id whose items share a definition's limit: the record's paired arms, 1011 none.
int arms_shared_group_arms(int arms_id) {
    const int p = get_arms_record(arms_id, false).paired_arms;
    // An arms paired with itself counts as unpaired, since its own items are already matched by
    // definition.
    return p >= 0 && p < ARMS_COUNT && p != arms_id ? p : 1011;
}

// Every bit of the filter must be present, not just one: filter 3 rejects an item whose bits are
// 1. Filter 0 accepts everything.
bool filter_matches(const ItemWork& it, uint32_t filter) { return filter == 0 || (it.target_bits & filter) == filter; }

ItemWork* first_matching(ItemWork* it, uint32_t filter) {
    // The search includes the record passed in, so a caller that wants the following match passes
    // its def_next.
    for (; it; it = it->def_next)
        if (filter_matches(*it, filter)) return it;
    return nullptr;
}

// The first definition from `from` on whose chain holds an item; ITEM_DEF_COUNT for none.
int next_live_def(const ItemTaskWork& w, int from) {
    for (int word = from / 64; word < int(std::size(w.live_chains)); ++word) {
        uint64_t bits = w.live_chains[word];
        // Only the first word needs its low bits cleared. From 70, the scan starts in word 1 with
        // bits 0 to 5 removed; if bit 9 is then the lowest one set, the result is 73.
        if (word == from / 64) bits &= ~uint64_t(0) << (from % 64);
        // The zero test is required because __builtin_ctzll is undefined for 0.
        if (bits) return std::min(ITEM_DEF_COUNT, word * 64 + __builtin_ctzll(bits));
    }
    return ITEM_DEF_COUNT;
}

// Moves the iterator to the first match in the next suitable chain. The rest of that chain is left
// to item_iter_next, which comes back here when it runs out.
bool scan_defs(ItemIter& iter, ItemTaskWork& w) {
    while (iter.next_def < ITEM_DEF_COUNT) {
        // Most definitions have no live item: only the chains the live bits mark are read.
        const int d = next_live_def(w, iter.next_def);
        if (d >= ITEM_DEF_COUNT) {
            iter.next_def = ITEM_DEF_COUNT;
            break;
        }
        // Advanced before any skip below, so a chain that is empty, of another kind or without a
        // match is not looked at again.
        iter.next_def = d + 1;
        ItemWork* chain = w.chains[d].first;
        if (!chain) continue;
        if (!iter.all_kinds && std::clamp(item_def_get(d)->kind, 0, ITEM_KIND_COUNT - 1) != iter.kind) continue;
        if (ItemWork* it = first_matching(chain, iter.filter)) {
            iter.item = it;
            iter.key = it->key;
            return true;
        }
    }
    // Clearing the item ends the iteration: item_iter_next returns false from then on.
    iter.item = nullptr;
    iter.key = ITEM_KEY_NONE;
    return false;
}

}  // namespace

// ---- lookups ------------------------------------------------------------------------------

bool item_find(uint32_t key, ItemRefPair* out) {
    // The output is left untouched when the key finds nothing.
    ItemWork* it = item_get(key);
    if (!it) return false;
    if (out) *out = {it, key};
    return true;
}

bool item_exists(uint32_t key) { return item_get(key) != nullptr; }

int item_get_kind(uint32_t key) {
    ItemWork* it = item_get(key);
    return it ? it->kind : -1;
}

bool item_get_matrix(Mat4* out, uint32_t key) {
    ItemWork* it = item_get(key);
    if (!it) return false;
    if (out) *out = it->matrix;
    return true;
}

uint32_t item_get_attach(uint32_t* out, uint32_t key) {
    ItemWork* it = item_get(key);
    const uint32_t a = it ? it->attach : ITEM_KEY_NONE;
    if (out) *out = a;
    return a;
}

bool item_get_attach_pos(uint32_t key, Vec3& out) {
    ItemWork* it = item_get(key);
    // An attach value from 0xF0000000 up is not an object handle, so there is no position to ask
    // for.
    if (!it || (it->def->flags & ITEM_DEF_NEVER_STICKS) || it->attach >= 0xF0000000u) return false;
    return obj_handle_position(it->attach, &out);
}

// Compares the values in the pair and does not look the key up. A caller that keeps a reference
// for longer should resolve it again by key, as item_iter_next does.
bool item_ref_valid(const ItemRefPair& ref, uint32_t key) {
    if (!item_task_work() || ref.key == ITEM_KEY_NONE || !ref.record) return false;
    return key == ITEM_KEY_NONE || ref.key == key;
}

int item_ref_owner(const ItemRefPair& ref) { return item_ref_valid(ref, ITEM_KEY_NONE) ? ref.record->owner : 0; }

bool item_get_position(const ItemRefPair& ref, Vec3* out) {
    if (!item_ref_valid(ref, ITEM_KEY_NONE)) return false;
    if (out) *out = ref.record->pos;
    return true;
}

bool item_ref_is_placed(const ItemRefPair& ref) {
    // State 0 is the starting state, so an item that has not left it does not count as placed.
    return item_ref_valid(ref, ITEM_KEY_NONE) && ref.record->state >= 1 && ref.record->state <= 3;
}

int item_ref_arms_id(const ItemRefPair& ref) {
    return item_ref_valid(ref, ITEM_KEY_NONE) ? ref.record->def->arms_id : 1011;
}

bool item_ref_can_be_applied(const ItemRefPair& ref) {
    return item_ref_valid(ref, ITEM_KEY_NONE) && item_can_be_applied(*ref.record);
}

bool item_is_marked(uint32_t key) {
    ItemWork* it = item_get(key);
    return it && it->mark_time > 0;
}

// The map's view of an item: its team (bit 0 for team 0), live (0x80000), the alternate
// arms bit as the item keeps it; its direction, age and life in frames, arms and reach.
bool item_map_state(uint32_t key, ItemMapState& out) {
    const ItemWork* it = item_get(key);
    if (!it) return false;
    out = ItemMapState{};
    out.kind = item_get_kind(key);
    out.flags = (it->target_bits & 1u) | (it->flags & IF_ALT_MODE);
    if ((it->flags & IF_LIVE) && !(it->flags & IF_DEAD)) out.flags |= 0x80000u;
    out.direction = it->dir;
    out.frame = int(it->age);
    out.end_frame = it->life_frames;
    out.arms_id = it->def ? it->def->arms_id : 1011;
    out.range = it->radius;
    out.usage = it->state;
    out.spotted = it->mark_time > 0;  // marked by the other side's sensors
    return true;
}

// ---- counts ---------------------------------------------------------------------------------

int item_count(int arms_id, int owner) {
    return each_live([&](ItemWork& it) { return owner_matches(it, owner) && it.def->arms_id == arms_id; });
}

int item_count_def(int def_index, int owner) {
    return each_live([&](ItemWork& it) { return owner_matches(it, owner) && it.def_index == def_index; });
}

int item_count_kind(int kind, int owner) {
    return each_live([&](ItemWork& it) { return owner_matches(it, owner) && it.kind == kind; });
}

int item_count_by_key(int owner, uint32_t lo, uint32_t hi) {
    return each_live([&](ItemWork& it) {
        if (!owner_matches(it, owner) || !kind_in_mask(it.kind, lo, hi)) return false;
        // Not a pure query: each counted item is also flagged here, so calling this changes the
        // records.
        it.flags |= 0x2u;
        return true;
    });
}

int item_each_touchable(int owner, uint32_t lo, uint32_t hi, void (*fn)(uint32_t key, int owner)) {
    return each_live([&](ItemWork& it) {
        // Items touched recently are neither counted nor passed to the callback, which may be null
        // when only the count is wanted.
        if (!owner_matches(it, owner) || !kind_in_mask(it.kind, lo, hi) || it.touch_cooldown > 0) return false;
        if (fn) fn(it.key, it.owner);
        return true;
    });
}

// ---- iteration ------------------------------------------------------------------------------

bool item_iter_init(ItemIter& it, int kind, uint32_t filter) {
    // Resetting matters because item_iter_begin leaves next_def and all_kinds as they are; a used
    // iterator would carry on from its old place.
    it = ItemIter{};
    return item_iter_begin(it, kind, filter);
}

bool item_iter_begin(ItemIter& it, int kind, uint32_t filter) {
    ItemTaskWork* w = item_task_work();
    it.kind = kind;
    it.filter = filter;
    if (!w) return false;
    return scan_defs(it, *w);
}

bool item_iter_begin_all(ItemIter& it, uint32_t filter) {
    // Set before item_iter_begin, which does not clear it, so scan_defs skips the kind comparison
    // and the -1 is never matched against a definition.
    it.all_kinds = true;
    it.kind = -1;
    return item_iter_begin(it, -1, filter);
}

bool item_iter_next(ItemIter& it) {
    ItemTaskWork* w = item_task_work();
    if (!w || !it.item) return false;
    // The current record may have gone since: resolve it again by key.
    ItemWork* cur = item_lookup(*w, it.key);
    // If the record has gone there is no link to follow, so the walk goes on with the next
    // definition's chain.
    if (cur && cur->def_index >= 0) {
        if (ItemWork* n = first_matching(cur->def_next, it.filter)) {
            it.item = n;
            it.key = n->key;
            return true;
        }
    }
    return scan_defs(it, *w);
}

// Starts a walk confined to one definition's chain. It leaves next_def alone and is meant to be
// continued with item_iter_next_in_def.
bool item_iter_first_in_def(ItemIter& it, uint32_t filter, int def_index) {
    ItemTaskWork* w = item_task_work();
    if (!w || def_index < 0 || def_index >= ITEM_DEF_COUNT) return false;
    ItemWork* first = first_matching(w->chains[def_index].first, filter);
    it.item = first;
    it.key = first ? first->key : ITEM_KEY_NONE;
    return first != nullptr;
}

bool item_iter_next_in_def(uint32_t filter, ItemIter& it) {
    ItemTaskWork* w = item_task_work();
    // The filter comes from the argument, not from the iterator, so pass the same one on each
    // call. A record that has gone ends the walk.
    ItemWork* cur = w && it.item ? item_lookup(*w, it.key) : nullptr;
    ItemWork* n = cur ? first_matching(cur->def_next, filter) : nullptr;
    it.item = n;
    it.key = n ? n->key : ITEM_KEY_NONE;
    return n != nullptr;
}

int item_iter_team(const ItemIter& it) {
    if (!it.item) return -1;
    return (it.item->target_bits & 1u) ? 0 : 1;
}

// ---- commands -------------------------------------------------------------------------------

bool item_remove(uint32_t key) {
    ItemWork* it = item_get(key);
    if (!it) return false;
    mark_dead(*it);
    return true;
}

void item_remove_all() {
    each_live([](ItemWork& it) {
        mark_dead(it);
        return true;
    });
}

int item_remove_kinds(int owner, uint32_t lo, uint32_t hi, bool keep_special) {
    return each_live([&](ItemWork& it) {
        if (!owner_matches(it, owner) || !kind_in_mask(it.kind, lo, hi)) return false;
        // With keep_special set, items whose arms are of class 8 survive the sweep and are not
        // counted.
        if (keep_special && arms_is_kind_special(it.def->arms_id)) return false;
        mark_dead(it);
        return true;
    });
}

int item_remove_attached(uint32_t handle, const ItemFilter* filter) {
    return each_live([&](ItemWork& it) {
        if (it.attach != handle) return false;
        // The callback can spare an item by returning false; without a filter or callback
        // everything attached to the handle goes.
        if (filter && filter->callback && !filter->callback(it.pos, filter->user)) return false;
        mark_dead(it);
        return true;
    });
}

int item_remove_near(const Vec3& point) {
    return each_live([&](ItemWork& it) {
        const ItemShape& s = it.def->shape;
        for (int i = 0; i < std::min(s.count, ITEM_SHAPE_MAX); ++i) {
            Vec3 c;
            mat_transform_point(it.matrix, {s.spheres[i][0], s.spheres[i][1], s.spheres[i][2]}, c);
            // Each shape sphere is widened by 3.7 before the test: a radius of 1.3 becomes 5, so
            // the point must be within a squared distance of 25. The first sphere that hits
            // settles it, so an item is counted once.
            const float r = s.spheres[i][3] + 3.7f;
            if (point_dist_sq(&c, &point) <= r * r) {
                mark_dead(it);
                return true;
            }
        }
        return false;
    });
}

int item_detach_all(uint32_t handle) {
    return each_live([&](ItemWork& it) {
        if (it.attach != handle) return false;
        // An item of kind 23 is removed where its owner is controlled and merely detached
        // elsewhere; both outcomes count.
        if (it.kind == 23 && controlled_here(it.owner)) mark_dead(it);
        else item_detach(it, handle);
        return true;
    });
}

// Makes room for one more item by removing the oldest. With a count of 3 and three items held, one
// goes and two remain; with two held nothing happens and false is returned. One call removes one
// item at most.
bool item_enforce_limit(int owner, int def_index, int count) {
    ItemTaskWork* w = item_task_work();
    if (!w) return false;
    const ItemDef* d = item_def_get(def_index);
    const int shared = arms_shared_group_arms(d->arms_id);
    ItemWork* oldest = nullptr;
    int n = 0;
    for (ItemWork& it : w->list->items) {
        if (!live(it) || !owner_matches(it, owner)) continue;
        // Items of the paired arms use up the same allowance, and the oldest may be one of them.
        if (it.def_index != def_index && !(shared != 1011 && it.def->arms_id == shared)) continue;
        ++n;
        if (!oldest || it.age > oldest->age) oldest = &it;
    }
    if (n < count || !oldest) return false;
    mark_dead(*oldest);
    return true;
}

// Kinds fall into two groups: those that break out of the switch have exploded and are marked dead
// at the end, while those that return early only have their state, request count or damage changed
// and live on.
bool item_trigger(int player, uint32_t target, uint32_t key) {
    ItemWork* it = item_get(key);
    if (!it || !live(*it)) return false;
    bool report = false;
    switch (it->kind) {
    case 2: case 31:
        if (!item_is_live_bomb(*it)) return false;
        // For these kinds the trigger is reported only where the owner is controlled; kind 10
        // reports it in any case.
        report = controlled_here(it->owner);
        item_explode(*it, nullptr);
        item_impact(*it, nullptr, player != -1);
        break;
    case 10:
        report = true;
        item_explode(*it, nullptr);
        item_impact(*it, nullptr, false);
        break;
    case 1: case 11: case 12: case 20:
        item_explode(*it, nullptr);
        item_impact(*it, nullptr, false);
        break;
    case 3: case 24: case 28:
        it->flags |= IF_TRIGGERED;
        it->state = 2;
        return true;
    case 5: case 8: case 21:
        // A counter rather than a flag, so several requests made before the item handles them are
        // not lost.
        ++it->activate_req;
        return true;
    case 18:
        it->state = 2;
        // The state has already moved to 2 by now, so a false result here still means the item
        // changed.
        if (target >= 0xF0000000u) return false;
        it->aim_target = target;
        return true;
    case 23: {
        const float* p = item_arms_params(*it);
        // The product of the two parameters is a rate per second, added in proportion to the frame
        // step: 30 and 20 give 600, or 10 per frame at step 1.
        if (p) it->damage_direct += frame_step() * (p[3] * p[2] / 60.0f);
        return true;
    }
    default:
        return false;
    }
    // The form is sent while the record is still live, and items flagged local-only are not
    // reported.
    if (report && !(it->flags & IF_LOCAL_ONLY)) {
        NetForm_ActivateItem f;
        f.id = it->key;
        f.is_expend = 1;
        item_send_form(f, player);
        it->flags |= IF_TRIGGER_REPORTED;
    }
    mark_dead(*it);
    return true;
}

bool item_touch(int toucher, uint32_t key, uint32_t target, int mode) {
    ItemWork* it = item_get(key);
    if (!it || (it->flags & IF_LOCAL_ONLY)) return false;
    // A numbered toucher is remembered by bit and is not held back by the cooldown; any other
    // toucher is refused while the cooldown runs. Either way an accepted touch restarts the
    // cooldown at 60.
    if (toucher >= 0 && toucher < 24) it->touched_mask |= 1u << toucher;
    else if (it->touch_cooldown > 0) return false;
    it->touch_cooldown = 60;
    NetForm_TouchItem f;
    f.id = key;
    // With no explicit target the toucher's number is sent in its place: toucher 5 gives target 5.
    f.target = int32_t(target == ITEM_KEY_NONE ? uint32_t(toucher) : target);
    f.mode = int8_t(mode);
    item_send_form(f, toucher);
    return true;
}

// The kinds a robot sets off or takes by walking into them: the ammunition pack (0, taken by
// whoever reaches it), the anti-tank mine (1) and the bind mine (24). The other kinds sense
// robots on their own or are struck by shots.
namespace {
bool contact_kind(int kind) { return kind == 0 || kind == 1 || kind == 24; }
constexpr float kContactReach = 6.0f;
}  // namespace

int item_robot_contacts(int player, const Vec3& at) {
    ItemTaskWork* w = item_task_work();
    if (!w || player < 0 || player >= 24) return 0;
    int n = 0;
    for (ItemWork& it : w->list->items) {
        if (!live(it) || it.state == 0 || !contact_kind(it.kind) || (it.flags & IF_TRIGGERED)) continue;
        // A robot's body spans a few units: only items that near are tested shape by shape.
        const Vec3 d = vec3_sub(it.pos, at);
        // A cheap rejection before the shape test. An offset of (4, 0, 4) has a square of 32 and
        // passes, while (5, 0, 4) has 41 and fails against 36.
        if (vec3_dot(d, d) > kContactReach * kContactReach) continue;
        if (!item_robot_touch(ItemRefPair{&it, it.key}, player)) continue;
        // Only touches that item_touch accepts are counted, so local-only items do not add to the
        // result.
        if (item_touch(player, it.key, ITEM_KEY_NONE, 0)) ++n;
    }
    return n;
}

bool item_set_mark(uint32_t key, int detector, float seconds) {
    ItemWork* it = item_get(key);
    if (!it) return false;
    // Zero, negative or non-finite durations become 7 seconds. With a detector bonus of 1.5 that
    // makes 8.5 seconds, or 510 frames, and it replaces whatever time was left, even if that was
    // longer.
    float s = seconds > 0 && std::isfinite(seconds) ? seconds : 7.0f;
    if (detector >= 0 && detector < 24)
        if (PlayerWork* w = get_player_work(detector)) s += w->assembly.mark_bonus;
    it->mark_time = std::floor(60.0f * s);
    return true;
}

uint32_t item_pick_near(const Vec3& centre, float radius, uint32_t lo, uint32_t hi, int player) {
    ItemTaskWork* w = item_task_work();
    if (!w) return ITEM_KEY_NONE;
    const bool ff = friendly_fire();
    uint32_t best = ITEM_KEY_NONE;
    float best_d = 0;
    for (ItemWork& it : w->list->items) {
        // The arming delay is in seconds and the age in frames: a delay of 0.5 keeps an item out
        // until age 30.
        if (!live(it) || it.age < it.def->arm_delay * 60.0f || !kind_in_mask(it.kind, lo, hi)) continue;
        if (player >= 0 && player < 24) {
            // Mirrors item_touch: a numbered player is kept from items that player has already
            // touched, others from items still cooling down.
            if (it.touched_mask & (1u << player)) continue;
        } else if (it.touch_cooldown > 0) {
            continue;
        }
        // Items with this target bit are passed over for the owner's own team unless friendly fire
        // is on.
        if ((it.target_bits & 4u) && !ff && team_of(it.owner) == team_of(player)) continue;
        float d2 = 0;
        if (!item_hit_test(centre, radius, it.pos, it, 0, &d2, nullptr, player)) continue;
        // The test for an empty best is needed because best_d starts at 0, which no distance could
        // beat.
        if (best == ITEM_KEY_NONE || d2 < best_d) best = it.key, best_d = d2;
    }
    return best;
}

void item_mark_step(ItemWork& it) {
    const bool aimed = (it.flags & IF_UNDER_AIM) != 0;
    // The aim flag lasts for one step: item_pick_screen has to set it again each time for the aim
    // to build up.
    it.flags &= ~IF_UNDER_AIM;
    if (it.mark_time > 0) it.mark_time = std::max(0.0f, it.mark_time - it.step);
    float vis = 0;
    if (aimed) {
        it.mark_fade += it.step;
        // Once aimed at for more than 60 frames the item shows fully, and holding the timer at 300
        // gives it a tail after the aim leaves.
        if (it.mark_fade > 60.0f) it.mark_fade = 300.0f, vis = 1.0f;
    } else if (it.mark_fade > 0) {
        it.mark_fade = std::max(0.0f, it.mark_fade - it.step);
        // From 300 the item stays fully visible down to 120, then fades in a straight line: at 60
        // the visibility is 0.5.
        vis = it.mark_fade < 120.0f ? it.mark_fade / 120.0f : 1.0f;
    }
    FieldTargetInfo info;
    info.team = team_of(it.owner);
    info.weight = 1.0f;
    info.target_bits = it.target_bits;
    info.visibility = vis;
    const int cls = std::clamp(it.def->icon_class, 0, 8);
    info.icon = kIcons[cls][is_friend_player(it.owner) ? 0 : 1];
    info.icon_height = it.def->icon_height;
    info.pos = it.pos;
    field_target_update(8, it.key, info);
}

// ---- screen picking, the item's gun ---------------------------------------------------------

bool item_screen_hit(ItemWork& it, const Vec3& circle, float* dist_out) {
    const Mat4& inv = geom_camera().inverse_view_matrix();
    // The translation column of the inverse view matrix is the camera's position in the world.
    const Vec3 eye = {inv.m[3], inv.m[7], inv.m[11]};
    const float d2 = point_dist_sq(&eye, &it.pos);
    if (d2 > 200.0f * 200.0f) return false;
    const bool big = it.def->arms_id == 561 || it.def->arms_id == 607;
    // These two arms are aimed at 2 units above their position, and their screen size is doubled
    // below.
    const Vec3 p = big ? vec3_add(it.pos, {0, 2, 0}) : it.pos;
    Vec3 s;
    const float scale = calc_screen_position(p, s);
    // Written as negated comparisons so that a NaN from the projection is rejected as well.
    if (!(s.z < 0) || !(scale > 0)) return false;  // behind the camera
    const float size = (big ? 2.0f : 1.0f) * scale;
    const float dx = s.x - circle.x, dy = s.y - circle.y;
    // The circle holds its centre in x and y and its radius in z. With a radius of 30 and a scale
    // of 12 the centres may be 42 apart, or 54 for the two larger arms.
    if (dx * dx + dy * dy > (circle.z + size) * (circle.z + size)) return false;
    // The squared distance is from the camera in the world, not from the circle's centre on
    // screen, so item_pick_screen prefers the item nearest the camera.
    if (dist_out) *dist_out = d2;
    return true;
}

uint32_t item_pick_screen(const Vec3& circle) {
    ItemTaskWork* w = item_task_work();
    if (!w) return ITEM_KEY_NONE;
    uint32_t best = ITEM_KEY_NONE;
    float best_d = 0;
    for (ItemWork& it : w->list->items) {
        float d2 = 0;
        if (!live(it) || it.kind == 14 || !item_screen_hit(it, circle, &d2)) continue;
        // Every item inside the circle is flagged, not just the one returned, so several can build
        // up their aim time together.
        it.flags |= IF_UNDER_AIM;
        if (best == ITEM_KEY_NONE || d2 < best_d) best = it.key, best_d = d2;
    }
    return best;
}

bool item_in_boss_zone(const ItemWork& it) {
    Vec3 boss{}, rot{}, motion{};
    if (!ene_boss_pose(&boss, &rot) || !ene_boss_turn_rate(motion)) return false;
    if (!(std::sqrt(vec3_dot(motion, motion)) > 0.00001f)) return false;  // no boss is moving
    const float dx = it.pos.x - boss.x, dz = it.pos.z - boss.z;
    const float h = std::sqrt(dx * dx + dz * dz);
    const float dy = it.pos.y - boss.y;
    if (dy < -20.0f) return false;
    // The zone is narrow near the boss's height and wide above it. At a horizontal distance of
    // 150, an item 25 above is inside and one 10 above is outside; anything more than 20 below is
    // outside.
    return dy > 20.0f ? h < 200.0f : h < 100.0f;
}

bool item_get_gun_dir(const ItemRefPair& ref, Vec3& out) {
    if (!item_ref_valid(ref, ITEM_KEY_NONE)) return false;
    const ItemWork& it = *ref.record;
    Mat4 m;
    mat_identity(m);
    mat_rot_zyx(m, it.rot.x, it.rot.y, it.rot.z);
    if (it.model) {
        const int n = oso_find_node_exact(it.model, "GUN");
        if (n > 0) {  // 0: no such node
            Vec3 pos{}, rot{}, scale{};
            oso_get_node_transform(n, it.model, &pos, &rot, &scale);
            // The node's rotation is applied on top of the item's own, so the barrel direction
            // follows both. Without a model or a GUN node the item's facing is used.
            mat_rot_zyx(m, rot.x, rot.y, rot.z);
        }
    }
    mat_transform_dir(m, {0, 0, 1}, out);
    return true;
}

void item_play_shoot_motion(ItemWork& it) {
    // The motion plays in one particular phase for each of the two kinds; in other phases the call
    // does nothing.
    if ((it.kind == 4 && it.phase == 2) || (it.kind == 27 && it.phase == 1)) model_play(it.model, "itemshoot0");
}

void item_shoot_motion(uint32_t key) {
    ItemWork* it = item_get(key);
    if (it && (it->kind == 4 || it->kind == 27)) item_play_shoot_motion(*it);
}

bool item_turret_of_player(int player, int n, Vec3& pos, Vec3& dir) {
    ItemTaskWork* w = item_task_work();
    if (!w || n < 0) return false;
    for (ItemWork& it : w->list->items) {
        if (!live(it) || it.kind != 4 || it.owner != player || it.state < 2) continue;
        // n counts from 0 in list order over the player's items of kind 4 that have reached state
        // 2. With n = 1 the first match is skipped and the second is returned.
        if (n-- > 0) continue;
        pos = it.pos;
        return item_get_gun_dir({&it, it.key}, dir);
    }
    return false;
}
