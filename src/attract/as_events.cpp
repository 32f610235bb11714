// AutoScene events (fired in list order when the scene frame reaches them), the timed
// action queue, the effect slots of scene effects and the screen fades.
#include <cstring>

#include "arms/armstable.h"
#include "arms/bullet.h"
#include "attract/as_work.h"
#include "attract/cutscene_ops.h"
#include "base/log.h"
#include "base/mtxstack.h"
#include "core/frametiming.h"
#include "core/gamerule.h"
#include "effect/efc_rob.h"
#include "effect/efc_scene.h"
#include "effect/effect.h"
#include "enemy/ene_data.h"
#include "model/robact.h"
#include "model/robbody.h"
#include "model/robmodel.h"
#include "player/player.h"
#include "render/filter.h"
#include "sound/sound.h"
#include "render/spr_shapes.h"

namespace {

// An action whose elapsed time is still below this is on its first run; boss action 43 also uses
// it to avoid dividing by a zero duration.
constexpr float kFirstRunEps = 0.00001f;
constexpr float kPi = 3.14159265f;

// Packs four letters with the first in the lowest byte, to compare with word 4 of an event: "BST0"
// becomes 0x30545342.
uint32_t code4(const char (&s)[5]) {
    return uint32_t(uint8_t(s[0])) | uint32_t(uint8_t(s[1])) << 8 | uint32_t(uint8_t(s[2])) << 16 |
           uint32_t(uint8_t(s[3])) << 24;
}

struct CodeRow {
    const char code[5];
    int action;
};
// Codes for characters; the numbers are the cases of chara_action. 9, 10 and 32 have no case
// there, so those codes take a place in the queue and change nothing.
const CodeRow kCharaCodes[] = {
    {"BST0", 3},  {"BST1", 4},  {"BSH0", 5},  {"BSH1", 6},  {"BSI0", 7},  {"BSI1", 8},  {"BSL0", 9},
    {"BSL1", 10}, {"DSH0", 11}, {"DSH1", 12}, {"TCL1", 13}, {"LND0", 14}, {"LND1", 15}, {"LND2", 16},
    {"SPK0", 17}, {"OPT0", 18}, {"OPT1", 19}, {"CPT0", 22}, {"DWN0", 23}, {"BRK0", 24}, {"DMG0", 25},
    {"EJC0", 26}, {"NAM0", 27}, {"PRP0", 28}, {"PND0", 29}, {"PRE0", 30}, {"BND0", 31}, {"AVT0", 32},
    {"SIT0", 33}, {"NWD0", 34}, {"IFF0", 35}, {"IFF1", 36}, {"IFF2", 37},
};
// Codes for models. OPT1 is in both tables, 19 for a character and 20 for a model, so the kind of
// run has to be known before the lookup.
const CodeRow kModelCodes[] = {
    {"OPT1", 20}, {"OPT2", 21}, {"CRG0", 38}, {"ATK0", 39}, {"DWN0", 40},
    {"BRK0", 41}, {"BIN0", 42}, {"EYE0", 43}, {"EYE1", 44},
};

template <size_t N>
int action_of(const CodeRow (&rows)[N], uint32_t code) {
    for (const CodeRow& r : rows)
        if (code4(r.code) == code) return r.action;
    // 0 stands for an unknown code, and autoscene_run_events then queues nothing.
    return 0;
}

bool early_end(const AutoSceneWork* w) { return (w->flags & ASF_EARLY_END) != 0; }

// ---- effects ----

enum Pos { kEvent, kEventRot, kLocator };
// How one effect number of an event becomes a spawn: where it stands, whether the slot keeps hold
// of it (follow), and which spawn arguments differ from the defaults. Rows 0 and 1 both spawn
// effect 945, but row 0 multiplies the event's scale by 4.
struct EffectRow {
    int number;
    Pos pos;
    bool follow;
    int effect, alt_effect;  // alt: the variant enemy modes (0: same)
    bool scaled;
    float scale_mul;
    float colour[4];
    uint8_t flags[4];  // 0xFF: keep the default (first byte 1, others 0)
    int base1, base2;  // -1: keep
    int spare2;
};
constexpr uint8_t K = 0xFF;
#define C1 {1, 1, 1, 1}
#define CG {0.3f, 1.0f, 0.3f, 1.0f}
// Number 11 and those of kBullets and kMuzzles are missing here because autoscene_spawn_effect
// deals with them before it looks at this table.
const EffectRow kEffects[] = {
    {0, kEvent, false, 945, 0, true, 4.0f, C1, {K, K, K, K}, -1, -1, 0},
    {1, kEvent, false, 945, 0, true, 1.0f, C1, {K, K, K, K}, -1, -1, 0},
    {2, kEvent, false, 945, 0, true, 1.0f, CG, {K, K, K, K}, -1, -1, 0},
    {3, kEvent, false, 944, 0, true, 1.0f, C1, {K, K, K, K}, -1, -1, 0},
    {4, kEvent, false, 944, 0, true, 1.0f, CG, {K, K, K, K}, -1, -1, 0},
    {5, kEvent, false, 43, 0, true, 1.0f, C1, {K, K, K, K}, -1, -1, 0},
    {6, kEvent, false, 131, 0, true, 1.0f, C1, {K, K, K, K}, -1, -1, 0},
    {7, kEvent, false, 941, 0, true, 1.0f, C1, {K, K, K, K}, -1, -1, 0},
    {8, kEvent, false, 948, 0, true, 1.0f, C1, {K, K, K, K}, -1, -1, 0},
    {9, kEvent, false, 1633, 0, false, 1.0f, C1, {K, K, K, K}, -1, -1, 0},
    {10, kEvent, false, 1637, 0, false, 1.0f, C1, {K, K, K, K}, -1, -1, 0},
    {12, kEvent, false, 2262, 0, true, 1.0f, C1, {K, K, 1, K}, -1, -1, 0},
    {32, kEvent, false, 946, 0, true, 1.0f, C1, {K, K, K, K}, -1, -1, 0},
    {33, kEvent, true, 947, 0, true, 1.0f, C1, {K, K, 1, K}, -1, -1, 0},
    {34, kLocator, true, 940, 0, true, 1.0f, C1, {K, K, K, K}, -1, -1, 0},
    {35, kLocator, true, 1561, 0, true, 1.0f, C1, {K, K, K, K}, -1, -1, 0},
    {36, kLocator, true, 1641, 0, true, 1.0f, C1, {0, K, K, 1}, -1, -1, 0},
    {64, kLocator, true, 953, 0, true, 1.0f, C1, {K, K, K, K}, -1, -1, 0},
    {65, kLocator, true, 2279, 0, true, 1.0f, C1, {K, K, K, K}, -1, -1, 0},
    {100, kEventRot, false, 951, 0, true, 1.0f, C1, {K, K, K, K}, -1, -1, 0},
    {101, kEvent, false, 950, 0, true, 1.0f, C1, {K, K, K, K}, -1, -1, 0},
    {102, kEvent, false, 949, 0, true, 1.0f, C1, {K, K, K, K}, -1, -1, 0},
    {103, kEvent, true, 952, 0, true, 1.0f, C1, {K, K, K, K}, -1, -1, 0},
    {104, kLocator, true, 943, 0, true, 1.0f, C1, {0, K, 1, 1}, -1, -1, 1102},
    {109, kLocator, true, 1627, 0, false, 1.0f, C1, {K, K, K, K}, -1, -1, 0},
    {111, kLocator, true, 1793, 0, false, 1.0f, C1, {K, K, K, K}, -1, -1, 0},
    {114, kEvent, false, 1301, 1319, false, 1.0f, C1, {K, K, 1, K}, -1, -1, 0},
    {116, kEvent, false, 1944, 2464, false, 1.0f, C1, {K, K, 1, K}, -1, -1, 0},
    {118, kEvent, false, 1935, 2470, false, 1.0f, C1, {K, K, 1, K}, -1, -1, 0},
    {119, kLocator, true, 2020, 0, false, 1.0f, C1, {0, K, 1, 1}, 2, 0, 0},
    {120, kLocator, true, 2020, 0, false, 1.0f, C1, {0, K, 1, 1}, 2, 1, 0},
    {121, kLocator, true, 2020, 0, false, 1.0f, C1, {0, K, 1, 1}, 2, 2, 0},
    {122, kEvent, true, 2011, 0, false, 1.0f, C1, {K, K, 1, K}, -1, 0, 0},
    {123, kEvent, true, 2011, 0, false, 1.0f, C1, {K, K, 1, K}, -1, 1, 0},
    {124, kEvent, true, 2011, 0, false, 1.0f, C1, {K, K, 1, K}, -1, 2, 0},
    {127, kEventRot, false, 28, 0, false, 1.0f, C1, {K, 1, 1, K}, 3, -1, 0},
    {128, kLocator, true, 2280, 0, true, 1.0f, C1, {0, K, 1, 1}, -1, -1, 0},
};
#undef C1
#undef CG

const EffectRow* effect_row(int number) {
    for (const EffectRow& r : kEffects)
        if (r.number == number) return &r;
    return nullptr;
}

// Fade kind 13: screen filter 8 for one frame with its level and the two sway values.
void sway_filter(float level) {
    FilterRequest f;
    screen_filter_preset(8, &f);
    // The request covers a single frame, so autoscene_update_fades repeats it on each update with
    // a new level, and the filter goes away once the fade's slot is free. The preset comes first
    // so that the values set here replace its own.
    f.duration = 1;
    f.params[0].f = level;
    f.params[1].i = 10;
    f.params[2].f = 0.25f;
    screen_filter_request(&f);
}

// Enemy modes 2 and 3 select the alternative effect and arms numbers of the tables.
bool variant_mode() {
    const int m = ene_get_battle_enemy_mode();
    return m == 2 || m == 3;
}

EffectRef spawn(AutoSceneWork* w, const EfcAsArgs& a) {
    ++w->effects_spawned;
    return efc_spawn_as(a);
}

// Position (and Euler angles) of an effect row, with the scene matrix on top of the stack.
void place(const AutoSceneWork* w, const AsEvent& ev, const EffectRow& row, EfcAsArgs& a) {
    Vec3 p{}, rot{};
    if (row.pos == kLocator) {
        // The locator is evaluated under the scene matrix the caller pushed, so its position is
        // used as it comes, while an event's own position still has to go through the matrix.
        autoscene_eval_locator(w, ev.word(14), &p, &rot, nullptr);
    } else {
        mtx_transform_point(Vec3{ev.word_f(5), ev.word_f(6), ev.word_f(7)}, p);
        if (row.pos == kEventRot) rot = Vec3{ev.word_f(8), ev.word_f(9), ev.word_f(10)};
    }
    a.pos[0] = p.x, a.pos[1] = p.y, a.pos[2] = p.z;
    // A kEvent row leaves the spawn's default rotation alone. For the others the rotation is
    // turned by the scene matrix and read back as angles, since the spawn takes angles and not a
    // matrix; the push and pop keep the caller's matrix as it was.
    if (row.pos != kEvent) {
        mtx_push();
        mtx_rotate_vec(rot);
        Vec3 e{};
        mtx_get_euler_zyx(nullptr, &e);
        mtx_pop();
        a.rot[0] = e.x, a.rot[1] = e.y, a.rot[2] = e.z;
    }
}

// Scene bullets of the effect table: arms record (variant enemy modes: alt), kind, flags,
// speed (< 0: the arms record's), and how the slot keeps it.
enum BulletMode { kFollow, kOnce, kMoving };
// A negative speed takes the arms record's, a positive one is used as it is, and 0 leaves what
// bullet_desc_init set. Row 110 thus flies at 10000 and row 117 keeps the initial speed.
struct BulletRow {
    int number;
    int arms, alt_arms;
    int kind;
    uint32_t flags;
    float speed;
    BulletMode mode;
};
const BulletRow kBullets[] = {
    {105, 442, 788, 6, 0x12420, -1, kFollow},  {106, 441, 787, 6, 0x20, -1, kOnce},
    {107, 440, 446, 3, 0x420, -1, kFollow},    {108, 439, 785, 0, 0x420, -1, kMoving},
    {110, 553, 553, 6, 0x16420, 10000, kFollow}, {113, 440, 446, 3, 0x18420, -1, kFollow},
    {115, 638, 790, 6, 0x1CC20, -1, kFollow},  {117, 639, 791, 6, 0x9EC20, 0, kFollow},
};
const BulletRow* bullet_row(int number) {
    for (const BulletRow& r : kBullets)
        if (r.number == number) return &r;
    return nullptr;
}
int bullet_arms(const BulletRow& r) { return variant_mode() ? r.alt_arms : r.arms; }

// Muzzle flashes of the effect table: arms id (variant: alt).
struct MuzzleRow {
    int number, arms, alt_arms;
};
const MuzzleRow kMuzzles[] = {{112, 553, 553}, {125, 638, 790}, {126, 639, 791}};
const MuzzleRow* muzzle_row(int number) {
    for (const MuzzleRow& r : kMuzzles)
        if (r.number == number) return &r;
    return nullptr;
}

// A locator's position, forward axis (0, 0, -1 turned by its rotation under the matrix on top
// of the stack) and visibility.
bool locator_frame(const AutoSceneWork* w, int locator, Vec3* pos, Vec3* forward, bool* visible) {
    // Gives false, with the forward axis unset, when the locator can't be evaluated. The matrix
    // the locator is relative to must already be on top of the stack.
    Vec3 rot{};
    if (!autoscene_eval_locator(w, locator, pos, &rot, visible)) return false;
    mtx_push();
    mtx_rotate_vec(rot);
    Vec3 a{}, b{};
    // Transforming two points and subtracting them cancels the matrix's translation; normalizing
    // then takes out any scale, so the axis is a pure direction.
    mtx_transform_point(Vec3{0, 0, 0}, a);
    mtx_transform_point(Vec3{0, 0, -1}, b);
    mtx_pop();
    *forward = vec3_sub(b, a);
    vec3_normalize(*forward);
    return true;
}

// The effects' object-matrix source: the matrix of a scene object or locator id.
bool object_matrix(uint32_t id, uint32_t, float out[16]) {
    // Asked by id on each call instead of holding a pointer, so the effect keeps to the object as
    // the scene moves it. False tells the caller there is no matrix for the id.
    Mat4 m;
    if (!autoscene_get_object_matrix(int32_t(id), &m)) return false;
    std::memcpy(out, m.m, sizeof m.m);
    return true;
}

// The matrix the bullets of rows 106 and 108 carry: the scene object or locator of the id,
// turned half a turn about Y (their models face the other way).
bool turned_object_matrix(uint32_t id, uint8_t, Mat4* out) {
    Mat4 m;
    if (!out || !autoscene_get_object_matrix(int32_t(id), &m)) return false;
    mat_rot_y(m, kPi);
    *out = m;
    return true;
}

// Spawns a bullet or muzzle-flash row into the slot; false for any other number.
bool spawn_bullet_row(AutoSceneWork* w, const AsEvent& ev, AsEffectSlot& slot) {
    // The caller has filled in the slot's number and pushed the scene matrix. True means the
    // number belongs to these tables, even if nothing could be spawned, so the caller doesn't go
    // on to the effect table.
    const int number = slot.number;
    // Only the low byte of the locator number goes into the id: locator 5 gives 0x1080005. The
    // matrix callbacks get this id back.
    const int32_t object_id = 0x1080000 | (ev.word(14) & 0xFF);
    if (const MuzzleRow* m = muzzle_row(number)) {
        Vec3 p{}, f{};
        // A missing locator spawns nothing, and since follow is still 0 the slot stays free.
        if (!locator_frame(w, ev.word(14), &p, &f, nullptr)) return true;
        EfcMuzzleflashArgs a;
        a.spawn_group = 3;
        a.arms = variant_mode() ? m->alt_arms : m->arms;
        a.pos = p;
        a.dir = f;
        // The slot decides when the flash ends: autoscene_update_effects kills it once the event's
        // duration is over.
        a.auto_end = false;
        a.attach.callback = object_matrix;
        a.attach.first = uint32_t(object_id);
        ++w->effects_spawned;
        slot.effect = EffectRef(efc_spawn_muzzleflash(a));
        // follow also marks the slot as taken. Without it the next spawn would reuse the slot and
        // lose the handle.
        slot.follow = 1;
        return true;
    }
    const BulletRow* r = bullet_row(number);
    if (!r) return false;
    // Number 105 has an effect besides its bullet. It is spawned before the locator is tested, so
    // it can exist without a bullet; the failure branch below then still marks the slot as taken,
    // or nothing would end the effect.
    if (number == 105) {
        EfcAsArgs a;
        a.effect_id = 0;
        a.base_word1 = 1;
        a.flag[0] = 0;
        a.flag[1] = 1;
        a.spare[0] = variant_mode() ? 0x433100 : 0x418D00;
        a.object_id = object_id;
        slot.effect = spawn(w, a);
    }
    Vec3 p{}, f{};
    if (!locator_frame(w, ev.word(14), &p, &f, nullptr)) {
        if (number == 105) slot.follow = 1;
        return true;
    }
    const int arms = bullet_arms(*r);
    const ArmsRecord& rec = get_arms_record(arms, false);
    BulletDesc d;
    bullet_desc_init(d);
    // Added to the flags bullet_desc_init set, not put in their place.
    d.flags |= r->flags;
    d.owner = -1;
    d.kind = r->kind;
    d.position = p;
    d.direction = f;
    d.arms_id = arms;
    if (r->speed < 0) d.speed = rec.bullet_speed;
    else if (r->speed > 0) d.speed = r->speed;
    d.range = rec.range;
    MuzzleRef source;
    // These two carry a matrix source that looks the locator up by id. The source is a local that
    // has to outlive the bullet_spawn call below, hence its declaration outside this block.
    if (number == 106 || number == 108) {
        source.user = uint32_t(object_id);
        source.cb[0] = turned_object_matrix;
        d.attachment = &source;  // the bullet keeps a copy
    }
    BulletWork* b = bullet_spawn(d);
    if (b) ++w->bullets_fired;
    // A kOnce bullet is let go here: follow stays 0, so the slot is free again and the event's
    // duration has no effect on the bullet.
    if (r->mode == kOnce) return true;
    // A handle is kept instead of the pointer, because the bullet may be gone before the slot
    // ends. 0 stands for a spawn that failed, which later code tests for.
    slot.bullet = b ? bullet_get_slot_handle(*b) : 0;
    slot.follow = 1;
    if (r->mode == kMoving) {
        // The direction at the shot is kept, so the bullet flies straight on even if the locator
        // turns. The trail moves into the slot, which then has to place it and kill it.
        slot.direction = f;
        if (slot.bullet) bullet_take_trail(&slot.second, slot.bullet);
    }
    return true;
}

// ---- actions ----

// A scene bullet of arms record `arms` from locator `from` aimed at locator `to`.
void fire_scene_bullet(AutoSceneWork* w, int from, int to, int arms) {
    // Runs from the action queue, where no scene matrix has been pushed, so it loads its own for
    // the two locators. If either one fails, nothing is fired, and the matrix is popped before
    // that test so the stack stays balanced.
    Vec3 a{}, b{};
    mtx_push_load(w->scene_matrix);
    const bool ok = autoscene_eval_locator(w, from, &a, nullptr, nullptr) && autoscene_eval_locator(w, to, &b, nullptr, nullptr);
    mtx_pop();
    if (!ok) return;
    Vec3 dir = vec3_sub(b, a);
    vec3_normalize(dir);
    BulletDesc d;
    bullet_desc_init(d);
    d.owner = -1;
    d.arms_id = arms;
    d.position = a;
    d.direction = dir;
    d.speed = get_arms_record(arms, false).bullet_speed;
    if (bullet_spawn(d)) ++w->bullets_fired;
}

// Request bits for a character's body effect (nothing without one).
void body_bits(const AsRun& run, uint32_t low, uint32_t high) {
    if (run.chara && run.chara->body_effect) efc_rob_set_flags(run.chara->body_effect, low, high);
}

// Progress from 0 to 1; an action without a duration counts as finished.
float k_of(const AsAction& a) { return a.duration > 0.0f ? a.elapsed / a.duration : 1.0f; }

// A character's damage effect state (nothing without the effect or its owner's request).
void damage_state(const AsCharaRec& c, float level, uint32_t flags, bool clear_count) {
    if (c.damage_effect) autoscene_damage_effect_state(c.damage_effect, level, flags, clear_count ? 0 : -1);
}

// Actions on robot characters: body-effect bits, the robot model and its weapon parts.
bool chara_action(AsRun& run, AsAction& a, bool first, bool last) {
    // Bit 8 takes the character out of the scene's actions, the same test autoscene_run_events
    // makes before it looks up a code.
    if (!run.chara || (run.chara->flags & 8)) return false;
    AsCharaRec& c = *run.chara;
    switch (a.action) {
    case 3: body_bits(run, 0x80, 0); break;
    case 4: body_bits(run, 0x80 | 0x1000000 | (c.ace ? 0x200u : 0u), 0); break;
    case 5: body_bits(run, 0x10000000, 0); break;
    case 6: body_bits(run, 0x10000000 | 0x20000000, 0); break;
    case 7: body_bits(run, 0x10000000 | 0x80000000u, 0); break;
    case 8: body_bits(run, 0x10000000 | 0x20000000 | 0x80000000u, 0); break;
    case 11: body_bits(run, 0x4 | 0x8000, 0); break;
    case 12:
        // The last run stops asking for the low bits and sends a bit of the high word instead, so
        // the effect gets a separate ending.
        if (last) body_bits(run, 0, 0x8);
        else body_bits(run, 0x4 | 0x8000, 0);
        break;
    case 13:
        if (last) body_bits(run, 0, 0x10000);
        else body_bits(run, 0x80 | 0x200, 0x4080);
        break;
    case 14:
    case 15:
    case 16:
        // Actions 14, 15 and 16 give the bits 0x10, 0x20 and 0x40. Clearing active frees the queue
        // entry at once, without a last run.
        if (first) body_bits(run, 0x10u << (a.action - 14), 0);
        a.active = 0;
        break;
    case 17: body_bits(run, 0x4000, 0); break;
    case 22: body_bits(run, 0x800, 0); break;
    case 33: body_bits(run, 0x8000000, 0); break;
    case 18: rob_model_set_display_mode(c.model, 7); break;
    case 19:
        rob_model_set_display_mode(c.model, 8);
        // Maps progress 0..1 to a level of 0.5..1: at a quarter of the time the level is (0.25 +
        // 1) * 0.5 = 0.625.
        rob_model_set_display_level(c.model, (k_of(a) + 1.0f) * 0.5f);
        break;
    case 23: damage_state(c, last ? 1.0f : 0.0f, last ? 0u : 0x10u, false); break;
    case 24:
        if (c.model) c.model->flags |= 0x200000u;
        damage_state(c, -1.0f, 0x400, true);
        break;
    case 25: damage_state(c, last ? 0.9f : 0.4f, 0x40, false); break;
    case 34: damage_state(c, -1.0f, 0x800000, false); break;
    case 26:
        if (first) {
            // The motion is fitted to the action's length, which includes the frame
            // autoscene_queue_action adds: an event value of 30 plays over 31 frames times the
            // time factor.
            if (RobPartAction* p = rob_act_get(c.equip_part[0]))
                rob_act_play(p, "reload0", float(int(a.duration)) * frame_time_factor(), 1.0f, false, 0.0f);
        }
        a.active = 0;
        break;
    case 29:
        if (RobPartAction* p = rob_act_get(c.equip_part[0])) {
            // The bit is off only while the action lasts. The last run is tested second, so an
            // action whose first and last run are the same still ends with the bit set.
            if (first) p->flags &= ~0x4u;
            if (last) p->flags |= 0x4u;
        }
        break;
    case 31:
        // The bit weapons open: every bit leaves the pack; closed, all four come back.
        for (int slot = 0; slot < 4; ++slot) {
            if (c.equip_arms[slot] != 378 && c.equip_arms[slot] != 664) continue;
            // Takes bits until the weapon has no more to give or four are out, so a pack that has
            // already lost some doesn't hang the loop.
            int taken = 0;
            while (first && taken < 4 && rob_act_bits_take(c.equip_part[slot]) >= 0) ++taken;
            for (int bit = 0; last && bit < 4; ++bit) rob_act_bits_release(c.equip_part[slot], bit);
        }
        break;
    case 35:
        // Falls from 0.5 towards 0, with 0.25 at half time. active is already 0 on the last run,
        // so the final value isn't written.
        if (a.active) rob_model_set_effect(c.model, 0.0f, 0.5f - 0.5f * k_of(a));
        break;
    case 36:
        if (a.active) rob_model_set_effect(c.model, 0.0f, 0.5f);
        break;
    case 37:
        // The last run leaves the level where the runs before put it.
        if (last) rob_model_set_effect(c.model, 2.0f, c.model ? c.model->effect_level : 0.0f);
        else rob_model_set_effect(c.model, 0.0f, 0.0f);
        break;
    case 27: c.flags |= 0x10; break;
    case 28:
        // weapon_slot may lie outside the four slots, in which case the action does nothing. The
        // closing calls run in the reverse order of the opening ones.
        if (c.weapon_slot >= 0 && c.weapon_slot < 4) {
            const uint32_t h = c.equip_part[c.weapon_slot];
            if (first) {
                rob_act_update_motion(h, false, 0.0f);
                rob_act_setup(h, false, 0.0f);
            }
            if (last) {
                rob_act_setup(h, true, 0.0f);
                rob_act_update_motion(h, true, 0.0f);
            }
        }
        break;
    case 30:
        if (first) {
            rob_act_setup(c.equip_part[3], true, 0.5f);
            // The body effect borrows the weapon of slot 3 for the length of the action. A
            // negative arms id means the slot is empty, and ARMS_NONE is passed with part 0.
            if (c.body_effect) efc_rob_set_second_arms(c.body_effect, c.equip_arms[3] < 0 ? ARMS_NONE : c.equip_arms[3], c.equip_arms[3] < 0 ? 0 : c.equip_part[3]);
        }
        if (last) {
            rob_act_setup(c.equip_part[3], false, 0.5f);
            if (c.body_effect) efc_rob_set_second_arms(c.body_effect, ARMS_NONE, 0);
        }
        break;
    default: return false;
    }
    return true;
}

// Actions on a boss model's boss effect: the state handed on in the model's next update.
bool boss_action(AsRun& run, AsAction& a, bool first, bool last) {
    // Only a model with a boss effect takes these actions; on any other run they do nothing.
    if (!run.model || !run.model->boss) return false;
    AsBossState& s = run.model->boss_state;
    switch (a.action) {
    case 38:
        // State 3 holds while the action runs, and the last run puts the state to 1.
        if (last) {
            s.state = 1;
        } else {
            s.state = 3;
            s.flags |= 0x2;
        }
        break;
    case 39:
        if (first) s.flags |= 0x4;
        a.active = 0;
        break;
    case 40:
        s.clear_counter = true;
        s.state = 2;
        break;
    case 41: s.flags |= 0x400; break;
    case 42:
        if (last) {
            s.level1 = 0.0f;
        } else {
            s.flags |= 0x200;
            s.level1 = 1.0f;
        }
        break;
    // Climbs from 0 to 1 over the action and stays there afterwards, until action 44 or another 43
    // sets it again.
    case 43: s.level2 = a.duration < kFirstRunEps ? 1.0f : a.elapsed / a.duration; break;
    case 44: s.level2 = 0.0f; break;
    default: return false;
    }
    return true;
}

// Sends an action to the right handler: 38 to 44 go to the boss model alone, 1, 2, 20 and 21 are
// handled here, and the rest go to the character.
void run_action(AutoSceneWork* w, AsAction& a, bool first, bool last, bool running) {
    // The owner is an index into the runs, checked on each run, so an action without a valid owner
    // is skipped while its time goes on.
    if (a.owner < 0 || size_t(a.owner) >= w->runs.size()) return;
    AsRun& run = w->runs[size_t(a.owner)];
    const float k = a.duration > 0.0f ? a.elapsed / a.duration : 1.0f;
    if (a.action >= 38 && a.action <= 44) {
        boss_action(run, a, first, last);
        return;
    }
    if (a.action != 20 && a.action != 21 && a.action > 2 && chara_action(run, a, first, last)) return;
    switch (a.action) {
    case 1:  // every 15 frames while it runs
        // The first run fires at once and sets the timer to 15. Adding 15 instead of setting it
        // keeps the overshoot: with a step of 2 the timer goes 15, 13 ... 1, -1, fires and starts
        // again from 14, so the average stays at 15 frames.
        if (first) a.repeat = 0.0f;
        else a.repeat -= w->step;
        if (a.repeat <= 0.0f) {
            fire_scene_bullet(w, a.arg1, a.arg2, 4);
            a.repeat += 15.0f;
        }
        break;
    case 2:  // once
        if (first) {
            fire_scene_bullet(w, a.arg1, a.arg2, 41);
            a.active = 0;
        }
        break;
    case 20:
    case 21:
        if (run.model && !run.model->nodes.empty()) {
            AsNodeRec& root = run.model->nodes[0];
            // The fade works on the root node. Action 20 goes from 0 to 1 and action 21 from 0.6
            // to 0.9; the last run drops the fading flag and sets full alpha, so 21 ends with a
            // jump from 0.9 to 1.
            if (last) {
                root.flags &= ~ASN_FADING;
                root.fade_alpha = 1.0f;
            } else if (running) {
                root.flags |= ASN_FADING;
                root.fade_alpha = a.action == 20 ? k : 0.6f + 0.3f * k;
            }
        }
        break;
    default:
        // Actions on characters that an excluded or missing character ignores, and the
        // codes that act on nothing (9, 10, 32).
        break;
    }
}

}  // namespace

// Copies the action into the first free entry and resets its clock, so a caller sets only the
// action, owner, duration and arguments. False means the table was full and the action is lost.
bool autoscene_queue_action(AutoSceneWork* w, const AsAction& in) {
    for (AsAction& a : w->actions) {
        if (a.active) continue;
        a = in;
        a.active = 1;
        a.elapsed = 0;
        a.repeat = 0;
        // The extra frame parts the first run from the last. With a step of 1, an event value of 0
        // gives duration 1: the first update reaches 1 and isn't past the end, the second reaches
        // 2 and is the last run.
        a.duration = in.duration + 1.0f;
        return true;
    }
    log_print(11, "autoscene: action queue full, action %d dropped\n", in.action);
    return false;
}

// Gives each active action one run per update. first is taken before the clock moves and last
// after it, so a step longer than the whole duration makes both true in the same run.
void autoscene_update_actions(AutoSceneWork* w) {
    for (AsAction& a : w->actions) {
        if (!a.active) continue;
        const bool first = a.elapsed < kFirstRunEps;
        a.elapsed += w->step;
        bool last = false;
        if (a.elapsed > a.duration) {
            // Held at the duration so that progress is exactly 1 on the last run. active is
            // cleared before the action runs, which frees the entry and lets an action see that it
            // is ending.
            a.elapsed = a.duration;
            a.active = 0;
            last = true;
        }
        run_action(w, a, first, last, a.active != 0);
    }
}

// Fires the run's events that are due, going on from where the last call stopped. Some act at
// once, on the character, the sound or the camera requests; others are put into the action queue,
// the effect slots or the fade table, whose own updates carry them on.
void autoscene_run_events(AutoSceneWork* w, AsRun& run) {
    const AsItem* it = run.item;
    if (!it || !it->has_events || it->kind == AS_ITEM_NO_EVENTS) return;
    const uint32_t file_flags = w->scene->flags;
    while (run.next_event < it->events.size()) {
        const AsEvent& ev = it->events[run.next_event];
        // Stops at the first event still to come, so events must be in ascending frame order: one
        // listed behind a later frame waits for it. When the scene skips frames, all events passed
        // over fire in the same call.
        if (ev.frame > w->frame_index) break;
        // Moved on before the event is handled, so each one fires once, whatever its case does.
        ++run.next_event;
        switch (ev.kind) {
        case 1:
            if (run.chara) {
                AsCharaRec& c = *run.chara;
                // A motion given by name has no number here; -1 keeps it from being played below.
                c.motion = ev.has_str4 ? -1 : ev.word(4);
                const float d = ev.word_f(8);
                // The event holds the inverse of the speed: 2.0 plays at half rate. 0 would divide
                // by zero and counts as normal speed.
                c.motion_rate = d != 0.0f ? 1.0f / d : 1.0f;
                // Makes up for an event reached late: start frame 0, an event at frame 10,
                // frame_index 12 and step_index 1 start the motion at 0 + 2 - 1 = 1.
                c.motion_frame = float(ev.word(5) + (w->frame_index - ev.frame) - w->step_index);
                // The event's end frame is exclusive: 30 makes 29 the last frame played.
                c.motion_last = float(ev.word(6) - 1);
                if (c.model && c.motion >= 0) {
                    // Both layers restart the motion at unit scale, from the event's frame (a
                    // late event part-way) to its last frame, at the event's rate.
                    rob_model_play(c.model, uint32_t(c.motion), uint32_t(c.motion));
                    // Start, end and speed come after rob_model_play, because that call restarts
                    // the motion.
                    rob_body_set_jump(c.model->body, c.motion_frame);
                    rob_body_set_play_end(c.model->body, c.motion_last);
                    rob_body_set_speed(c.model->body, c.motion_rate);
                    c.model->flags &= ~(RM_LOCK_X | RM_LOCK_Z);
                }
            }
            break;
        case 2:
            if ((file_flags & AS_FLAG_SOUND_NAMES) && !early_end(w) && !(run.flags & ASR_EXCLUDED) && ev.has_str4) {
                ++w->cues_requested;
                snd_se_request(snd_cue_find(ev.str4.c_str()), 1.0f, 6, 0.0f, 0.0f);
            }
            break;
        case 4:
            // The countdown is only ever raised here, so the longest voice counts: a 25 after a 40
            // leaves it at 40.
            if ((file_flags & AS_FLAG_SOUND_NAMES) && !early_end(w) && ev.value > w->voice_countdown)
                w->voice_countdown = ev.value;
            break;
        case 7:
            if (run.chara) {
                static const int32_t kValues[17] = {0, 0, 11, 8, 6, 3, 0, 5, 9, 13, 12, 10, 0, 1, 2, 4, 6};
                static const int32_t kIndexes[3] = {0, 0, 1};
                // Word 4 holds two signed halves, the face in the low one and the index in the
                // high one. Both are clamped to their tables: 0x00020003 gives face kValues[3] = 8
                // and index kIndexes[2] = 1.
                const int32_t v = int16_t(ev.word(4) & 0xFFFF), i = int16_t(uint32_t(ev.word(4)) >> 16);
                run.chara->face_value = kValues[v < 0 ? 0 : v > 16 ? 16 : v];
                run.chara->face_index = kIndexes[i < 0 ? 0 : i > 2 ? 2 : i];
                rob_model_set_face(run.chara->model, run.chara->face_index, run.chara->face_value);
            }
            break;
        case 8:
            autoscene_spawn_effect(w, ev);
            break;
        case 9:
            if (it->kind != 8) run.flags &= ~ASR_ACTIVE;
            break;
        case 10: {
            const int32_t n = ev.word(4);
            // Switches off another run by its index; an index outside the list is ignored.
            if (n >= 0 && size_t(n) < w->runs.size()) w->runs[size_t(n)].flags &= ~ASR_ACTIVE;
            break;
        }
        case 14:
            w->next_scene_id = ev.word(4);
            break;
        case 15: {
            int action = 0;
            // A character that takes part uses its own code table; otherwise a model's table is
            // tried, and a run with neither queues nothing.
            if (run.chara && !(run.chara->flags & 8)) action = action_of(kCharaCodes, uint32_t(ev.word(4)));
            else if (run.model) action = action_of(kModelCodes, uint32_t(ev.word(4)));
            if (action) {
                AsAction a;
                a.action = action;
                a.duration = float(ev.value);
                a.owner = run.index;
                autoscene_queue_action(w, a);
            }
            break;
        }
        case 16: {
            const int16_t sub = int16_t(ev.word(4));
            // Word 3 tells the forms of the record apart: sub 5 comes with length 7, or with 8
            // when a role name follows in str7.
            const int32_t len = ev.word(3);
            AsAction a;
            a.duration = float(ev.value);
            a.owner = run.index;
            if (sub == 1) {
                a.action = 0;
                for (int k = 0; k < 6; ++k) a.values[k] = ev.word(5 + k);
                autoscene_queue_action(w, a);
            } else if (sub == 5 && (len == 7 || len == 8)) {
                bool excluded = false;
                if (len == 8 && ev.has_str7) {
                    AsRole role;
                    autoscene_parse_role(w, ev.str7.c_str(), &role, nullptr);
                    // Role numbers count from 1 and ranks from 0, so friend 2 has rank 1. A role
                    // that is neither friend nor enemy gets rank 0.
                    const int rank = role.friend_no > 0 ? role.friend_no - 1 : role.enemy_no > 0 ? role.enemy_no - 1 : 0;
                    int player = -1;
                    if (autoscene_result_scene(w) && (role.friend_no > 0 || role.enemy_no > 0)) {
                        // Solo battles use team 2 for friends and enemies alike. Otherwise an
                        // enemy role belongs to the other of teams 0 and 1. The player found this
                        // way decides whether the role is left out, and with it the shots.
                        const int own = player_battle_kind() == kBattleKindSolo ? 2 : get_player_team(-2);
                        const int team = role.friend_no > 0 || player_battle_kind() == kBattleKindSolo ? own : (own == 0 ? 1 : 0);
                        player = get_player_by_team_rank(team, rank);
                    }
                    excluded = autoscene_role_excluded(w, role.chara_id, player, rank);
                }
                if (!excluded) {
                    a.action = 1;
                    a.arg1 = ev.word(5);
                    a.arg2 = ev.word(6);
                    autoscene_queue_action(w, a);
                }
            } else if (sub == 6 && len == 7) {
                a.action = 2;
                a.arg1 = ev.word(5);
                a.arg2 = ev.word(6);
                autoscene_queue_action(w, a);
            }
            break;
        }
        case 17:
            autoscene_add_fade(w, ev);
            break;
        case 19:
            if (run.trigger && ev.has_str4) {
                // These two names select the trigger's slots 0 and 1; any other name changes
                // nothing.
                const int slot = ev.str4 == "CHG_R1" ? 0 : ev.str4 == "MVP_R1" ? 1 : -1;
                if (slot >= 0) {
                    run.trigger->slot_flags[slot] |= 1;
                    run.trigger->slot_frame[slot] = float(ev.value);
                }
            }
            break;
        case 20:
            if (autoscene_result_scene(w) && ev.has_str4) {
                static const char* const kRank[3] = {"CHG_R1", "CHG_R2", "CHG_R3"};
                static const char* const kChara[3] = {"CHG_C1", "CHG_C2", "CHG_C3"};
                for (int k = 0; k < 3; ++k) {
                    // The last digit of the name, less one, is the request: CHG_R2 asks for team
                    // rank 1 and CHG_C3 for character 2.
                    if (ev.str4 == kRank[k]) w->cam.team_rank_request = k;
                    if (ev.str4 == kChara[k]) w->cam.chara_request = k;
                }
            }
            break;
        default:
            break;
        }
    }
}

// Finds a free slot, then tries the number as the trio 11, as a bullet or muzzle flash, and as a
// row of the effect table. A number found in none of them spawns nothing and leaves the slot free.
void autoscene_spawn_effect(AutoSceneWork* w, const AsEvent& ev) {
    AsEffectSlot* slot = nullptr;
    for (AsEffectSlot& s : w->effects)
        if (!s.follow) {
            slot = &s;
            break;
        }
    // A slot is needed even by effects that won't keep it, so a full table drops those as well.
    if (!slot) {
        dbg_print("autoscene: effect buffer over !!!\n");
        log_print(11, "autoscene: effect buffer full, effect %d dropped\n", ev.word(4));
        return;
    }
    *slot = AsEffectSlot{};
    slot->number = ev.word(4);
    slot->locator = ev.word(14);
    slot->end = float(ev.value);
    const int number = slot->number;
    // place() and locator_frame() work under this matrix. No path returns between here and the pop
    // at the end, which keeps the stack balanced.
    mtx_push_load(w->scene_matrix);
    if (number == 11) {
        // Three effects from one record.
        static const struct {
            int id;
            float scale;
        } kTrio[3] = {{1853, 1.0f}, {1790, 5.0f}, {113, 4.0f}};
        for (const auto& t : kTrio) {
            EfcAsArgs a;
            a.effect_id = t.id;
            a.scale = t.scale;
            a.flag[0] = 1;
            a.object_id = 0x1080000 | (ev.word(14) & 0xFF);
            Vec3 p{};
            mtx_transform_point(Vec3{ev.word_f(5), ev.word_f(6), ev.word_f(7)}, p);
            a.pos[0] = p.x, a.pos[1] = p.y, a.pos[2] = p.z;
            spawn(w, a);
        }
    } else if (spawn_bullet_row(w, ev, *slot)) {
        // Bullets and muzzle flashes keep their handles in the slot.
    } else if (const EffectRow* row = effect_row(number)) {
        EfcAsArgs a;
        // An alternative of 0 means the row has none, and the normal effect is used in the variant
        // modes too.
        a.effect_id = (row->alt_effect && variant_mode()) ? row->alt_effect : row->effect;
        place(w, ev, *row, a);
        // With a scale of 2.0 in the event, number 0 comes out at 2.0 * 4 = 8 and number 1 at 2.0.
        if (row->scaled) a.scale = ev.word_f(11) * row->scale_mul;
        std::memcpy(a.colour, row->colour, sizeof a.colour);
        // Defaults first, then follow, then the row's own flags, which have the last word: row 36
        // follows but sets flag 0 back to 0, while row 127 sets flag 1 without following.
        a.flag[0] = 1;
        if (row->follow) a.flag[1] = 1;
        for (int k = 0; k < 4; ++k)
            if (row->flags[k] != K) a.flag[k] = row->flags[k];
        // 0 is a real value here, as in row 119, so only a negative number means keep.
        if (row->base1 >= 0) a.base_word1 = row->base1;
        if (row->base2 >= 0) a.base_word2 = row->base2;
        a.spare[1] = row->spare2;
        a.object_id = 0x1080000 | (ev.word(14) & 0xFF);
        const EffectRef e = spawn(w, a);
        // An effect that doesn't follow is left to itself, and its slot can be taken by the next
        // event.
        if (row->follow) {
            slot->effect = e;
            slot->follow = 1;
        }
    }
    mtx_pop();
}

// Ends the slots whose time is over and moves the bullets of the rest along with their locators.
// Plain effects need no move here, as they carry an object id of their own.
void autoscene_update_effects(AutoSceneWork* w) {
    mtx_push_load(w->scene_matrix);
    for (AsEffectSlot& s : w->effects) {
        if (!s.follow) continue;
        // Numbers 119 to 121 ignore their duration and stay until autoscene_release_effects.
        if (s.elapsed > s.end && !(s.number >= 119 && s.number <= 121)) {
            effect_kill_ref(s.effect);
            if (s.bullet) bullet_end_by_handle(&s.bullet);
            // A slot that still owns a trail isn't cleared, since that would lose the only
            // reference to it; the trail stays until the release.
            if (!s.second) s = AsEffectSlot{};
            continue;
        }
        const BulletRow* r = bullet_row(s.number);
        if (r && r->mode == kFollow && s.bullet) {
            Vec3 p{}, f{};
            bool visible = true;
            // If the locator can't be evaluated, the bullet keeps its last anchor.
            if (locator_frame(w, s.locator, &p, &f, &visible)) {
                bullet_set_anchor_position(s.bullet, p);
                bullet_set_anchor_direction(s.bullet, f);
                bullet_set_slot_visible(s.bullet, visible);
            }
        } else if (r && r->mode == kMoving) {
            Vec3 p{};
            if (autoscene_eval_locator(w, s.locator, &p, nullptr, nullptr)) {
                // The distance is worked out anew from the elapsed time and added to where the
                // locator is now, so no error builds up and the shot moves with its source: speed
                // 20, factor 1 and elapsed 3 put it 60 ahead.
                const float reach = get_arms_record(bullet_arms(*r), false).bullet_speed * frame_time_factor() * s.elapsed;
                if (s.bullet) bullet_set_anchor_position(s.bullet, vec3_add(p, vec3_scale(s.direction, reach)));
                if (s.second) efc_set_position(s.second, p);
            }
        }
        // Counted after the move, so a new bullet is first placed at the locator itself, with
        // distance 0.
        s.elapsed += w->step;
    }
    mtx_pop();
}

// Ends everything the slots hold, including trails and the effects that outlast their duration.
// Clearing follow is enough to free a slot, because a spawn resets the other fields.
void autoscene_release_effects(AutoSceneWork* w) {
    for (AsEffectSlot& s : w->effects) {
        if (!s.follow) continue;
        effect_kill_ref(s.effect);
        effect_kill_ref(s.second);
        if (s.bullet) bullet_end_by_handle(&s.bullet);
        s.follow = 0;
    }
}

// ---- screen fades ----

void autoscene_add_fade(AutoSceneWork* w, const AsEvent& ev) {
    // A fade without length is ignored, which also keeps the division in autoscene_update_fades
    // away from zero.
    if (ev.value <= 0) return;
    for (AsFadeSlot& f : w->fades) {
        if (f.state & 1) continue;
        // Bit 1 marks the slot as taken and bit 2 as new, so the first update doesn't advance it.
        f.state = 3;
        f.kind = ev.word(4);
        // A fade reached late starts part-way: an event at frame 10 handled at frame 12.5 begins
        // at 2.5.
        f.elapsed = w->frame - float(ev.frame);
        f.duration = float(ev.value);
        for (int k = 0; k < 4; ++k) f.values[k] = ev.word(5 + k);
        return;
    }
    log_print(11, "autoscene: fade table full, fade %d dropped\n", ev.word(4));
}

void autoscene_update_fades(AutoSceneWork* w) {
    for (AsFadeSlot& f : w->fades) {
        if (!(f.state & 1)) continue;
        if (!(f.state & 2)) f.elapsed += w->advance;
        // A fade at exactly its full length is still drawn; the next advance frees the slot, and
        // from then on nothing is drawn for it, even for a fade into black.
        if (f.elapsed > f.duration) {
            f.elapsed = f.duration;
            f.state = 0;
        }
        f.state &= ~2u;
        // Runs once more on the update that ends the fade, where the clamped time gives a level of
        // exactly 0.
        if (f.kind == 13) sway_filter(1.0f - f.elapsed / f.duration);
    }
}

// The colour has its alpha in the top byte. Kinds 1 and 3 are solid whatever t is; kind 5 at t =
// 0.25 has alpha 0.75 * 255 = 191, so 0xBF000000. False means the kind has no colour to draw, as
// with 13, which works through the screen filter. colour may be null to ask only that.
bool autoscene_fade_colour(int32_t kind, float t, uint32_t* colour) {
    auto alpha = [](float a) { return uint32_t(a < 0 ? 0 : a > 1 ? 255 : uint32_t(a * 255.0f)) << 24; };
    uint32_t c = 0;
    switch (kind) {
    case 1: c = 0xFFFFFFFFu; break;
    case 3: c = 0xFF000000u; break;
    case 5: c = alpha(1.0f - t); break;
    case 6: c = alpha(t); break;
    case 7: c = alpha(1.0f - t) | 0xFFFFFF; break;
    case 8: c = alpha(t) | 0xFFFFFF; break;
    default: return false;
    }
    if (colour) *colour = c;
    return true;
}

void autoscene_draw_fades(AutoSceneWork* w) {
    // Drawn in slot order, so with two fades running the one in the later slot is drawn after the
    // other.
    for (const AsFadeSlot& f : w->fades) {
        if (!(f.state & 1)) continue;
        uint32_t c = 0;
        const float t = f.duration > 0.0f ? f.elapsed / f.duration : 1.0f;
        if (autoscene_fade_colour(f.kind, t, &c)) spr_draw_fullscreen(c, 22.0f);
    }
}
