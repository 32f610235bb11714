// The bullet pool: 256 records of the bullet task, descriptions, handles and network
// ids, creation, release and the end limits.
#include <algorithm>
#include <cmath>
#include <new>
#include <set>

#include "arms/arms_imports.h"
#include "arms/arms_internal.h"
#include "arms/arms_kinds.h"
#include "arms/arms_shot.h"
#include "arms/armsparam.h"
#include "arms/armstable.h"
#include "arms/bullet.h"
#include "base/task.h"
#include "base/task_open.h"
#include "core/frametiming.h"
#include "effect/efc_links.h"
#include "player/player.h"
#include "sound/sound.h"

// The keys a bullet has already recorded. A record owns its set through a raw pointer, so each
// path that overwrites or retires a record must delete the set first.
struct HitSet {
    std::set<uint32_t> keys;
};

namespace {

constexpr int kBulletTid = 22;
// The pool that the functions without a pool argument work on. It is null before the task starts
// and after it exits, and those functions then return null or false, or do nothing.
BulletPool* g_pool = nullptr;
// Fills the low 16 bits of a network id and wraps from 65535 to 0, so an owner's ids can repeat
// after 65536 creations.
uint16_t g_net_serial = 0;

// Each row holds seven arms ids followed by its settings; -1 pads a row with fewer ids.
const BulletArmsQuirk kQuirks[] = {
    {{176, 177, 178, 179, 310, 514, 835}, 0, -0.8f, 0},
    {{410, 411, 412, 605, -1, -1, -1}, 1, 0.0f, 0},
    {{677, 678, 679, -1, -1, -1, -1}, 0, 0.0f, 1},
};

void bullet_task_init(void* w) {
    // The task owns the memory, so the pool is constructed in place; the exit function runs the
    // destructor by hand and frees nothing.
    auto* pool = new (w) BulletPool();
    bullet_pool_reset(*pool);
    g_pool = pool;
}
void bullet_task_update(void* w) { bullet_task_update_pool(*static_cast<BulletPool*>(w)); }
void bullet_task_exit(void* w) {
    auto* pool = static_cast<BulletPool*>(w);
    for (BulletWork& b : pool->rec) {
        delete b.hit_set;
        b.hit_set = nullptr;
    }
    // bullet_pool_attach may have pointed g_pool at another pool, which must stay attached when
    // this one goes.
    if (g_pool == pool) g_pool = nullptr;
    pool->~BulletPool();
}
void bullet_task_draw(void* w) {
    auto* pool = static_cast<BulletPool*>(w);
    for (BulletWork& b : pool->rec)
        if ((b.state & bstate::LIVE) && b.row && b.row->draw) b.row->draw(b, *pool);
}

bool in_quirk_jitter_skip(int id) { return id == 677 || id == 678 || id == 679 || id == 985; }

// Group 28 gets a hit set only for timed bullets; the other three groups get one in every case.
bool has_hit_set(const BulletDesc& d) {
    const int g = get_arms_group(d.arms_id);
    return g == 65 || g == 80 || g == 98 || (g == 28 && (d.flags & bdesc::TIMED));
}

}  // namespace

void bullet_desc_init(BulletDesc& d) { d = BulletDesc{}; }
void bullet_desc_copy(BulletDesc& dst, const BulletDesc& src) { dst = src; }

void bullet_hit_clear(BulletHit& h) {
    h = BulletHit{};
    // Set explicitly so that a cleared hit names no object.
    h.handle = OBJ_HANDLE_NONE;
}

const BulletArmsQuirk* bullet_arms_quirk(int arms_id) {
    for (const BulletArmsQuirk& q : kQuirks)
        for (int id : q.ids)
            if (id == arms_id) return &q;
    return nullptr;
}

void* bullet_task_open() {
    // The work area is sized for the whole pool, records included, so creating a bullet allocates
    // nothing but its optional hit set.
    TaskInfo* t = open_task_with(int(sizeof(BulletPool)), kBulletTid, kBulletTid, 10,
                                 {bullet_task_init, bullet_task_update, bullet_task_exit, bullet_task_draw});
    if (!t) return nullptr;
    t->flags |= TASK_HOLDABLE;
    return t->work;
}

BulletPool* bullet_pool() { return g_pool; }
void bullet_pool_attach(BulletPool* pool) { g_pool = pool; }

void bullet_pool_reset(BulletPool& pool) {
    for (int i = 0; i < BULLET_POOL_SIZE; ++i) {
        // Must come before the record is overwritten, or the set would leak.
        delete pool.rec[i].hit_set;
        pool.rec[i] = BulletWork{};
        // The slot index sits above a 12-bit serial that starts at 1: slot 3 gets 0x3001.
        pool.rec[i].slot_handle = (uint32_t(i) << 12) | 1u;
    }
    pool.live = 0;
    for (int k = 0; k < BULLET_KINDS; ++k) pool.head[k] = nullptr, pool.kind_count[k] = 0;
}

void bullet_task_update_pool(BulletPool& pool) {
    // Walks the array and not the per-kind lists, so a bullet that is released or created during
    // its update cannot break the iteration. Free slots are passed on too.
    for (BulletWork& b : pool.rec) bullet_update_one(pool, b);
}

// Six bits naming the owner in a bullet's network id: players 0..23 as they are, the
// enemies -32..-63 as 32..63 and -10 as 24, so no enemy shares a player's code (masking
// the id with 0x3F would give -63 the code of player 1).
uint32_t bullet_owner_code(int owner) {
    if (owner >= 0 && owner < 24) return uint32_t(owner);
    if (owner <= -32 && owner >= -63) return uint32_t(32 + (-owner - 32));
    if (owner == -10) return 24;
    // -2 and -3 stand for the local player, -4 to -6 for the master player. If neither gives an
    // index of 0..23, the code falls through to 25.
    if (owner == -2 || owner == -3 || (owner <= -4 && owner >= -6)) {
        const int i = owner >= -3 ? (has_local_player() ? get_local_player_index() : -1) : get_master_player();
        if (i >= 0 && i < 24) return uint32_t(i);
    }
    return 25;
}

uint32_t bullet_new_net_id(int owner) {
    // The tag 0xA fills the top four bits, the owner code bits 22 to 27 and the serial bits 0 to
    // 15. Owner 3 with serial 5 gives 0xA0C00005.
    const uint32_t id = (0xAu << 28) | (bullet_owner_code(owner) << 22) | g_net_serial;
    ++g_net_serial;
    return id;
}

void bullet_rebuild_world(BulletWork& b) {
    mat_identity(b.world);
    mat_translate(b.world, b.pos.x, b.pos.y, b.pos.z);
    mat_rot_z(b.world, b.roll);
    mat_rot_y(b.world, b.yaw);
    mat_rot_x(b.world, b.pitch);
}

// Takes the first free slot and links it into its kind's list. A full pool or a kind out of range
// returns null with nothing changed. The kind's start function is not run here; bullet_spawn does
// that.
BulletWork* bullet_create(BulletPool& pool, const BulletDesc& d) {
    BulletWork* rec = nullptr;
    for (BulletWork& b : pool.rec)
        if (!(b.state & bstate::LIVE)) {
            rec = &b;
            break;
        }
    if (!rec || d.kind < 0 || d.kind >= BULLET_KINDS) return nullptr;
    // Kept aside because the record is wiped below, while the slot's serial has to carry on from
    // its last use.
    const uint32_t handle = rec->slot_handle;
    delete rec->hit_set;
    *rec = BulletWork{};
    BulletWork& b = *rec;
    b.d = d;
    b.row = &bullet_kind_row(d.kind);
    // A maximum distance of 0 means no limit in bullet_check_end, so it must not be jittered into
    // a small number. With a distance of 100 and a jitter of 5 the result lies between 95 and 105.
    if (std::fabs(b.d.max_distance) >= 1e-5f && std::fabs(b.row->distance_jitter) >= 1e-5f &&
        !(in_quirk_jitter_skip(d.arms_id) && (d.flags & bdesc::ALT_RECORD)))
        b.d.max_distance += arms_rand(-1.0f, 1.0f) * b.row->distance_jitter;
    const int team = get_player_team(d.owner);
    // Whatever team bits the caller passed are dropped, so exactly one is set: TEAM0 for team 0 or
    // an unknown team (-1), TEAM1 for the rest.
    b.d.flags &= ~(bdesc::TEAM0 | bdesc::TEAM1);
    b.d.flags |= team != 0 && team != -1 ? bdesc::TEAM1 : bdesc::TEAM0;
    b.muzzle = d.attachment ? *d.attachment : MuzzleRef{};
    b.d.attachment = nullptr;  // the copy above is what the bullet keeps
    b.state = bstate::LIVE;
    b.quirk = bullet_arms_quirk(d.arms_id);
    // Each reuse of a slot changes its handle, so a handle kept from the previous bullet no longer
    // matches: 0x3001 becomes 0x3002. The serial runs from 1 to 4094 and then returns to 1, never
    // 0.
    uint32_t serial = (handle & 0xFFF) + 1;
    if (serial >= 4095) serial = 1;
    b.slot_handle = (handle & 0xFFF000u) | serial;
    b.row_word0 = b.row->word0;
    b.age_step = frame_time_factor();
    // A default life of 15 seconds counted in frames; a kind's start function may replace it, as
    // the strike field does with 20.
    b.max_age = float(int(kFrameRate * 15.0f));
    b.speed_pf = b.speed0_pf = d.speed / kFrameRate;
    b.pos = b.pos_prev = b.pos_sweep = b.pos_start = b.pos_start2 = b.anchor_pos = d.position;
    b.dir = b.dir0 = b.anchor_dir = d.direction;
    b.accel = {0, b.row->gravity * BULLET_GRAVITY, 0};
    bullet_velocity_from_direction(b);
    bullet_rebuild_world(b);
    bullet_hit_clear(b.hit);
    b.hit_kinds = 0x8000;
    b.query_mask = 8191;
    b.stuck_to = OBJ_HANDLE_NONE;
    b.trail_efc = efc_link_bullet_effect(BulletEffect::Trail, b, false);
    // NO_MUZZLE_FLASH holds back only the flash; the cartridge effect still starts.
    if ((d.flags & (bdesc::THIRD_PERSON | bdesc::MUZZLE_FLASH)) && !(d.flags & bdesc::OWN_VIEW)) {
        if (!(d.flags & bdesc::NO_MUZZLE_FLASH)) efc_link_bullet_effect(BulletEffect::MuzzleFlash, b, false);
        efc_link_bullet_effect(BulletEffect::Cartridge, b, false);
    }
    b.net_period = 12;
    // An id supplied in the description is kept, so the bullet can be found under it; only a
    // bullet without one uses up a serial.
    if (b.d.net_id == OBJ_HANDLE_NONE) b.d.net_id = bullet_new_net_id(d.owner);
    if (d.flags & bdesc::PILOT_GUIDED) {
        if (arms_owner_here(d.owner)) b.state |= bstate::SENDS_FORMS;
        b.net_mode = 1;
    }
    if (has_hit_set(d)) b.hit_set = new HitSet();
    if (get_arms_group(d.arms_id) == 80 && arms_owner_here(d.owner)) {
        b.state |= bstate::SENDS_FORMS;
        b.net_period = 15;
    }
    b.extra[0] = 0;
    for (int i = 1; i < 11; ++i) b.extra[i] = -1;
    if (d.flags & bdesc::START_SOUND) snd_se_play_at(67252, &b.pos, 80.0f, 1.0f, 0.0f, false);
    // New bullets go to the head of their kind's list, so insertion needs no walk.
    b.next = pool.head[d.kind];
    b.prev = nullptr;
    if (b.next) b.next->prev = &b;
    pool.head[d.kind] = &b;
    ++pool.kind_count[d.kind];
    ++pool.live;
    return &b;
}

BulletWork* bullet_spawn(const BulletDesc& d) {
    if (!g_pool) return nullptr;
    BulletWork* b = bullet_create(*g_pool, d);
    // Start runs last, on a fully filled and linked record, and may override what bullet_create
    // set.
    if (b && b->row->start) b->row->start(*b, *g_pool);
    return b;
}

bool bullet_release(BulletWork& b, BulletPool& pool) {
    // A second release of the same bullet returns here, so the counts drop once per bullet.
    if (!(b.state & bstate::LIVE)) return false;
    // The end function runs while the bullet is still live, linked and holding its hit set and
    // sounds.
    if (b.row && b.row->end) b.row->end(b, pool);
    const int k = std::clamp(b.d.kind, 0, BULLET_KINDS - 1);
    if (b.prev)
        b.prev->next = b.next;
    else if (pool.head[k] == &b)
        pool.head[k] = b.next;
    if (b.next) b.next->prev = b.prev;
    b.next = b.prev = nullptr;
    --pool.kind_count[k];
    delete b.hit_set;
    b.hit_set = nullptr;
    if (b.sound) snd_handle_release(reinterpret_cast<SoundRequest**>(&b.sound));
    if (b.sound2) snd_handle_release(reinterpret_cast<SoundRequest**>(&b.sound2));
    b.sound = b.sound2 = nullptr;
    if (!(b.state & bstate::TRAIL_HANDED)) b.trail_efc = 0;
    b.efc2 = 0;
    // slot_handle is left alone, because the next bullet_create in this slot derives its serial
    // from it.
    b.state &= ~(bstate::LIVE | bstate::END);
    --pool.live;
    return true;
}

// Returns true when the bullet was released, after which the caller must not go on using it as
// live. A maximum age near zero or a maximum distance of 0 switches that limit off.
bool bullet_check_end(BulletWork& b, BulletPool& pool) {
    bool end = (b.state & bstate::END) != 0;
    if (b.max_age > 1e-5f && b.max_age <= b.age) end = true;
    if ((b.d.flags & bdesc::ENDS_AT_RANGE) && b.travelled >= b.d.range) end = true;
    if (b.d.max_distance != 0 && b.d.max_distance <= b.travelled) end = true;
    // KEEP outranks every limit and END itself. An END raised under KEEP is erased below, not
    // postponed, so code that wants the bullet gone must clear KEEP and set END together.
    if (b.state & bstate::KEEP) end = false;
    if (!end) {
        b.state &= ~bstate::END;
        return false;
    }
    b.state |= bstate::END;
    bullet_release(b, pool);
    return true;
}

BulletWork* bullet_pool_find_net_id(BulletPool& pool, uint32_t net_id) {
    for (BulletWork& b : pool.rec)
        if ((b.state & bstate::LIVE) && b.d.net_id == net_id) return &b;
    return nullptr;
}

// Either output pointer may be null; neither is written when nothing is found.
bool bullet_find_by_net_id(uint32_t net_id, BulletWork** out, uint32_t* out_id) {
    if (!g_pool) return false;
    BulletWork* b = bullet_pool_find_net_id(*g_pool, net_id);
    if (!b) return false;
    if (out) *out = b;
    if (out_id) *out_id = b->d.net_id;
    return true;
}

void bullet_mark_owner_gone(int player_id) {
    if (!g_pool) return;
    for (BulletWork& b : g_pool->rec)
        if ((b.state & bstate::LIVE) && b.d.owner == player_id) b.state |= bstate::OWNER_GONE;
}

// True only the first time a key is added; a repeated key, or a bullet without a set, gives false.
bool bullet_hitset_add(BulletWork& b, uint32_t key) { return b.hit_set && b.hit_set->keys.insert(key).second; }
bool bullet_hitset_remove(BulletWork& b, uint32_t key) { return b.hit_set && b.hit_set->keys.erase(key) > 0; }
bool bullet_hitset_has(const BulletWork& b, uint32_t key) { return b.hit_set && b.hit_set->keys.count(key) > 0; }
