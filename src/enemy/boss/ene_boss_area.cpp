// The boss's lethal areas: body contact, ray and sphere strikes and shape-only areas, their
// warning and activation on the battle clock, the core damage an area carries, and the
// containment tests other subsystems ask of the area list.
#include <algorithm>
#include <cmath>

#include "base/mtxstack.h"
#include "core/gameflow.h"
#include "core/gamerule.h"
#include "field/objaccess.h"
#include "enemy/boss/ene_boss.h"
#include "enemy/boss/ene_boss_comp.h"
#include "enemy/ene_data.h"
#include "enemy/ene_links.h"
#include "enemy/ene_manager.h"
#include "base/enemy_id_fields.h"
#include "model/scnobj.h"
#include "objective/ctpt.h"
#include "objective/ctpt_query.h"
#include "sound/sound.h"
#include "enemy/enemy_imports.h"

namespace {

constexpr float kFps = 60.0f;
constexpr float kFrameSeconds = 1.0f / 60.0f;

// Matrices hold their axes in columns and the position in elements 3, 7 and 11, so every index
// here and below steps by 4 along a column.
Vec3 translation(const Mat4& m) { return Vec3{m.m[3], m.m[7], m.m[11]}; }
Vec3 axis_z(const Mat4& m) { return Vec3{m.m[2], m.m[6], m.m[10]}; }

// Returns false and leaves `out` untouched for a zero object or a missing node, which lets callers
// keep an earlier pose.
bool node_world(uint32_t object, int node, Mat4& out) {
    const OsoNode* n = object ? oso_get_node_matrix(node, object) : nullptr;
    if (!n) return false;
    out = n->world;
    return true;
}

// Normalises the three axis columns (left alone below 1e-5); returns their lengths.
Vec3 normalise_axes(Mat4& m) {
    float len[3];
    for (int c = 0; c < 3; ++c) {
        len[c] = std::sqrt(m.m[c] * m.m[c] + m.m[4 + c] * m.m[4 + c] + m.m[8 + c] * m.m[8 + c]);
        // A collapsed column is not divided, which avoids a division by almost zero, but its tiny
        // length is still returned.
        if (len[c] < 1e-5f) continue;
        for (int r = 0; r < 3; ++r) m.m[4 * r + c] /= len[c];
    }
    return Vec3{len[0], len[1], len[2]};
}

// The rigid inverse: transposed rotation, rotated and negated translation.
void rigid_inverse(const Mat4& m, Mat4& out) {
    // Valid only for unit, perpendicular axes, since the transpose stands in for the inverse; this
    // is why shapes are normalised before they reach it. With no rotation, a position of (10, 0,
    // 0) gives -10 in element 3.
    mat_identity(out);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) out.m[4 * r + c] = m.m[4 * c + r];
    const Vec3 t = translation(m);
    for (int r = 0; r < 3; ++r) out.m[4 * r + 3] = -(out.m[4 * r] * t.x + out.m[4 * r + 1] * t.y + out.m[4 * r + 2] * t.z);
}

// Team 0 maps to -5 and every other value, -1 included, to -6.
int boss_side(int team) { return team == 0 ? -5 : -6; }

bool guided() {
    GameRuleRecord rule{};
    get_game_rule(&rule);
    return game_flow().play_type == 7 || rule.battle_kind == kBattleKindCoop;
}

// The first point of start..start+dir on the side of the vertical cylinder around
// bottom..top (parameters 0..1, between the caps).
bool segment_hits_cylinder(const Vec3& dir, const Vec3& top, Vec3& out, const Vec3& start, const Vec3& bottom,
                           float radius) {
    const float a = dir.x * dir.x + dir.z * dir.z;
    // A direction with no horizontal part cannot cross the side, and `a` is a divisor below.
    if (a < 1e-10f) return false;
    const float ox = start.x - bottom.x, oz = start.z - bottom.z;
    const float b = 2.0f * (ox * dir.x + oz * dir.z);
    const float c = ox * ox + oz * oz - radius * radius;
    const float disc = b * b - 4.0f * a * c;
    if (disc < 0) return false;
    const float sq = std::sqrt(disc);
    // With `a` positive the nearer crossing comes first. The farther one counts when the nearer
    // lies before the start or beyond the caps. For a radius of 10, a centre 30 ahead and a
    // 2000-long direction, t = 20 / 2000 = 0.01 is tried before 0.02.
    for (float t : {(-b - sq) / (2.0f * a), (-b + sq) / (2.0f * a)}) {
        if (t < 0 || t > 1) continue;
        const Vec3 p{start.x + dir.x * t, start.y + dir.y * t, start.z + dir.z * t};
        if (p.y < std::min(bottom.y, top.y) || p.y > std::max(bottom.y, top.y)) continue;
        out = p;
        return true;
    }
    return false;
}

}  // namespace

void ene_area_shape_clear(BossAreaShape& s) {
    ene_part_ref_clear(s.ref);
    s.ref.shape_kind = 0;
    mat_zero(s.world);
    mat_zero(s.inverse);
}

void ene_area_init(BossArea& a) {
    a.kind = 1;
    a.activation = a.end = a.start = 0;
    mat_zero(a.matrix);
    a.object = 0;
    a.node = 0;
    a.owner = a.team = -1;
    a.core_damage = 0;
    a.arc = BossBeam();
    a.arc.distance = 0;
    mat_zero(a.arc.matrix);
    a.shape_count = 0;
    for (BossAreaShape& s : a.shapes) ene_area_shape_clear(s);
    a.flags = 0;
}

// Sets the times and event flags that ene_area_update later consumes. The arc and the contents of
// the shape slots are not reset here; only the shape count is, so shapes have to be added after
// this call.
void ene_area_start(int kind, BossArea& a, uint32_t object, int node, int32_t owner, uint32_t start, float span) {
    // Zero means "now" for the caller, because a stored time of zero means "not set" when the
    // flags are chosen at the end.
    if (start == 0) start = ene_now_ms();
    a.kind = kind;
    a.object = object;
    a.node = node;
    a.owner = owner;
    a.team = obj_handle_team(ObjHandle(uint32_t(owner)));
    a.core_damage = 0;
    mat_identity(a.matrix);
    a.flags = 0;
    a.activation = a.end = a.start = 0;
    a.shape_count = 0;
    switch (kind) {
    case 0: a.start = a.activation = start; break;
    case 1: {
        a.start = start;
        Vec3 p{0, 0, 0};
        float rho = 0;
        ene_boss_opposing_core_point(p, rho);
        Mat4 w;
        // A node that resolves replaces the core point as the position the delay is measured from.
        if (node && node_world(object, node, w)) p = translation(w);
        // The delay is 30 frames, about 500 ms, plus 50 frames per 3000 units of p's length from
        // the world origin. A length of 1500 adds about 416 ms, so the ray activates some 916 ms
        // after its start.
        uint32_t delay = uint32_t(1000.0f * kFrameSeconds * 30.0f);
        const float len = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
        if (len > 0) delay += uint32_t(1000.0f * kFrameSeconds * 50.0f * len / 3000.0f);
        a.activation = start + delay;
        break;
    }
    case 2: {
        a.start = start;
        // Without a beam the sphere takes 3 s. With one it takes 3 ms per unit of distance, held
        // between 1 and 3 s: 500 units give 1.5 s, while 200 units are raised to 1 s.
        uint32_t duration = 3000;
        if (const BossBeam* beam = ene_boss_active_beam())
            duration = uint32_t(std::clamp(beam->distance * 0.001f * 3.0f, 1.0f, 3.0f) * 1000.0f);
        a.activation = start + duration;
        break;
    }
    // The start stays zero, so this kind raises no warning and only activates.
    case 3: a.activation = start; break;
    default: break;
    }
    // Without a positive span the end stays 0. The update after activation then ends the area, as
    // long as the clock is below 2^31 ms.
    if (span > 0) a.end = a.activation + uint32_t(span * 1000.0f);
    if (a.start != 0) a.flags |= BOSS_AF_WARNING;
    if (a.activation != 0) a.flags |= BOSS_AF_ACTIVATION;
}

bool ene_area_add_shape(const BossPartRef& ref, BossArea& a) {
    // A full area refuses the shape and stays unchanged.
    if (a.shape_count > BOSS_AREA_SHAPES - 1) return false;
    BossAreaShape& s = a.shapes[a.shape_count];
    s.ref = ref;
    // Resolving the transform at once makes the shape usable by containment tests before the next
    // area update.
    ene_area_shape_update(s);
    ++a.shape_count;
    return true;
}

// Gives the area's own frame, moved to where its forward ray first meets a cylinder around the
// opposing core, 20 units up and down from its centre. If there is no core or the ray misses
// within 2000 units, the area's matrix is returned as it is; kinds other than 1 get the identity.
void ene_area_core_hit_point(Mat4& out, const BossArea& a) {
    mat_identity(out);
    if (a.kind != 1) return;
    out = a.matrix;
    Vec3 core{0, 0, 0};
    float radius = 0;
    if (!ene_boss_opposing_core_point(core, radius)) return;
    const Vec3 z = axis_z(a.matrix);
    const Vec3 dir{z.x * 2000.0f, z.y * 2000.0f, z.z * 2000.0f};
    const Vec3 top{core.x, core.y + 20.0f, core.z}, bottom{core.x, core.y - 20.0f, core.z};
    Vec3 hit;
    if (segment_hits_cylinder(dir, top, hit, translation(a.matrix), bottom, radius)) {
        out.m[3] = hit.x, out.m[7] = hit.y, out.m[11] = hit.z;
    }
}

// Runs one area through warning, activation and expiry, and returns true once it can be removed.
// The warning and activation flags are each cleared when handled, so those events happen once per
// start.
bool ene_area_update(BossArea& a, bool authority, BossEffectState* effect) {
    const uint32_t t = ene_now_ms();
    Mat4 w;
    // If the node cannot be found, the area stays at its last known matrix.
    if (a.node && node_world(a.object, a.node, w)) {
        a.matrix = w;
        normalise_axes(a.matrix);
    }
    const bool fx = effect && effect->present;
    // The signed difference keeps the comparison right when the millisecond clock wraps: with a
    // start of 0xFFFFFFF0 and a time of 5 it is 21, so the start has passed.
    if ((a.flags & BOSS_AF_WARNING) && int32_t(t - a.start) >= 0) {
        if (a.kind == 0) {
            if (fx) effect->flags |= 0x20;
        } else if (a.kind == 1 || a.kind == 2) {
            Mat4 target;
            if (const BossBeam* beam = ene_boss_active_beam()) {
                // The area keeps its own copy, so its arc no longer depends on the gun's beam
                // after the warning.
                a.arc = *beam;
                target = beam->matrix;
            } else {
                mat_identity(target);
                if (a.kind == 1) {
                    Mat4 hit;
                    ene_area_core_hit_point(hit, a);
                    target.m[3] = hit.m[3], target.m[7] = hit.m[7], target.m[11] = hit.m[11];
                }
            }
            if (fx) {
                effect->flags |= 4;
                effect->target = target;
                // Milliseconds become frames at 60 per second: a 1500 ms wait gives a countdown of
                // 90.
                const int32_t frames = int32_t(float(a.activation - a.start) * 0.001f * kFps);
                effect->countdown[0] = effect->countdown[1] = frames;
            }
        }
        // Cleared even when no effect was there to receive the warning, so it is not repeated
        // later.
        a.flags &= ~BOSS_AF_WARNING;
    }
    // The comparison also keeps the division below from having a zero divisor. The fraction runs
    // from 0 at the start to 1 at activation, moving the point from the arc's B end to its A end.
    if (a.arc.enabled && a.activation > a.start) {
        const float f = std::clamp(float(int32_t(t - a.start)) / float(a.activation - a.start), 0.0f, 1.0f);
        if (fx) ene_arc_point(a.arc, effect->arc_point, f);
    }
    bool finished = false;
    if ((a.flags & BOSS_AF_ACTIVATION) && int32_t(t - a.activation) >= 0) {
        a.flags |= BOSS_AF_LETHAL;
        if (a.core_damage >= 1) {
            // Picks the other side's core: team 0 strikes core 1, any other team core 0.
            const int core = ctpt_get_core(1 - (a.team == 0 ? 0 : 1));
            // Only the authority applies the damage, but the stored amount is cleared and the
            // alert shown on every machine, so the charge is spent once everywhere.
            if (core >= 0 && authority) ctpt_core_damage_split(core, boss_side(a.team), float(a.core_damage));
            a.core_damage = 0;
            if (guided()) ene_hud_alert(ENE_ALERT_CORE_STRUCK);
        }
        if (a.kind == 0 && !game_cutscene_playing()) {
            const Vec3 p = translation(a.matrix);
            snd_se_play_at(66610, &p, 80.0f, 1.0f, 0.0f, false);
        }
        a.flags &= ~BOSS_AF_ACTIVATION;
    } else {
        // Reached only in updates that do not activate the area, so even a very short span stays
        // lethal until the following update.
        if ((a.flags & BOSS_AF_LETHAL) && int32_t(t - a.end) >= 0) a.flags &= ~BOSS_AF_LETHAL;
        // A pending area lives on until its activation.
        finished = !(a.flags & (BOSS_AF_LETHAL | BOSS_AF_ACTIVATION));
    }
    for (int i = 0; i < a.shape_count; ++i) ene_area_shape_update(a.shapes[i]);
    return finished;
}

void ene_areas_update(BossAreaList* list, bool authority, BossEffectState* effect) {
    if (!list) return;
    auto& v = list->areas;
    for (size_t i = 0; i < v.size();) {
        // Erasing destroys the area, so pointers to it become invalid. The index stays put because
        // the next area has moved into this position.
        if (ene_area_update(*v[i], authority, effect)) v.erase(v.begin() + long(i));
        else ++i;
    }
}

void ene_areas_draw(BossAreaList* list) { (void)list; }

BossArea* ene_first_boss_area(BossAreaList* list) {
    return list && !list->areas.empty() ? list->areas.front().get() : nullptr;
}

// Searches by address, so an area that is no longer listed ends the walk with null, just as the
// last one does.
BossArea* ene_next_boss(BossAreaList* list, const BossArea* a) {
    if (!list || !a) return nullptr;
    auto& v = list->areas;
    for (size_t i = 0; i < v.size(); ++i)
        if (v[i].get() == a) return i + 1 < v.size() ? v[i + 1].get() : nullptr;
    return nullptr;
}

// Damage is all or nothing, with no falloff, and zero unless the area is lethal at this moment.
float ene_boss_area_damage(const BossArea& a, const Vec3& p, float r) {
    if (!(a.flags & BOSS_AF_LETHAL)) return 0.0f;
    // Ray and sphere reach 4 units plus the caller's radius: with r = 1 a point must be closer
    // than 5.
    const float R = 4.0f + r;
    const Vec3 c = translation(a.matrix);
    bool inside = false;
    switch (a.kind) {
    case 0: inside = ene_boss_hit_point_margin(p); break;
    case 1: {
        Vec3 d = axis_z(a.matrix);
        const float len = std::sqrt(vec3_dot(d, d));
        if (len < 1e-5f) break;   // a degenerate ray reaches nothing
        d = vec3_scale(d, 1.0f / len);
        const Vec3 q = vec3_sub(p, c);
        const float along = vec3_dot(q, d);
        if (along < 0) break;     // behind the origin: never inside
        // Squared distance from the ray's line, by Pythagoras: q = (3, 0, 4) along +Z gives 25 -
        // 16 = 9, so 3 units. The ray has no far limit here.
        const float dist_sq = vec3_dot(q, q) - along * along;
        inside = dist_sq < R * R;
        break;
    }
    case 2: {
        const Vec3 q = vec3_sub(c, p);
        inside = vec3_dot(q, q) < R * R;
        break;
    }
    default: break;
    }
    if (inside) return BOSS_LETHAL_DAMAGE;
    // Extra shapes count for every kind, and for kind 3 they are the only way to be inside.
    for (int i = 0; i < a.shape_count; ++i)
        if (ene_area_shape_contains(a.shapes[i], p, r)) return BOSS_LETHAL_DAMAGE;
    return 0.0f;
}

void ene_damage_info_init(BossDamageInfo& out, int32_t attacker, int32_t cause, int32_t source, int32_t owner,
                          uint8_t flag) {
    out = BossDamageInfo();
    out.attacker = attacker;
    out.cause = cause;
    out.source = source;
    out.owner = owner;
    out.flag = flag;
}

BossDamageInfo& ene_area_damage_info(const BossArea& a, BossDamageInfo& out) {
    // Cause 8 is a default that stays only for a kind outside 0 to 3.
    ene_damage_info_init(out, boss_side(a.team), 8, a.owner, a.owner, 0);
    switch (a.kind) {
    case 0: out.cause = 10; break;
    case 1:
    case 2: out.cause = 11; break;
    case 3: {
        const uint32_t h = uint32_t(a.owner);
        // The unsigned copy keeps the shift from dragging the sign bit along. An owner of -1 has a
        // top nibble of 15, so it gets cause 9 without the category being looked up.
        const bool boss = (h >> 28) == 11 && ene_get_kind_category(EnemyId(h)) == 2;
        out.cause = boss ? 11 : 9;
        break;
    }
    default: break;
    }
    return out;
}

// Follows the scene node and refreshes both matrices together, since containment relies on them
// matching. When the node is missing, a placed shape keeps its last pose.
void ene_area_shape_update(BossAreaShape& s) {
    Mat4 w;
    if (!node_world(s.ref.object, s.ref.node, w)) {
        if (!s.ref.placed) {
            // A shape without a scene node keeps its given sizes and an identity frame.
            mat_identity(s.world);
            rigid_inverse(s.world, s.inverse);
        }
        return;
    }
    // The lengths are taken before the turn, so the sizes follow the node's own axis order.
    const Vec3 scale = normalise_axes(w);
    if (s.ref.turned) mat_rot_x(w, 1.5707963f);
    s.world = w;
    rigid_inverse(s.world, s.inverse);
    // Sizes come from the node's scale only the first time; later scaling of the node does not
    // resize the shape.
    if (!s.ref.placed) {
        s.ref.size_x = scale.x, s.ref.size_y = scale.y, s.ref.size_z = scale.z;
        s.ref.placed = 1;
    }
}

// The margin `m` widens each test in world units, which works in the local frame because the
// inverse carries no scale. A cleared shape has kind 0 and contains nothing.
bool ene_area_shape_contains(const BossAreaShape& s, const Vec3& p, float m) {
    Vec3 q;
    mat_transform_point(s.inverse, p, q);
    switch (s.ref.shape_kind) {
    case 1: {
        const Vec3 d = vec3_sub(p, translation(s.world));
        const float r = s.ref.size_x + m;
        return vec3_dot(d, d) <= r * r;
    }
    // An upright cylinder in local space, standing on its origin: with size_y 10 and a margin of
    // 1, heights from -1 to 11 pass.
    case 2: {
        if (q.y < -m || q.y > s.ref.size_y + m) return false;
        const float r = s.ref.size_x + m;
        return q.x * q.x + q.z * q.z <= r * r;
    }
    // A box whose size_x and size_z are half widths around the origin, while size_y is the full
    // height above it.
    case 3:
        if (q.y < -m || q.y > s.ref.size_y + m || std::fabs(q.x) > s.ref.size_x + m) return false;
        return std::fabs(q.z) <= s.ref.size_z + m;
    default: return false;
    }
}

// Moves in a straight line over the ground from B to A, while the height follows a parabola that
// is `base` at u = 0 and 1 and `base + s` at 0.5. As the ends may differ in height, only the
// stretch of u between `lo` and `hi` is used.
void ene_arc_point(const BossBeam& r, Vec3& out, float f) {
    const Vec3& A = r.a;
    const Vec3& B = r.b;
    float s, base, lo, hi;
    if (B.y > A.y) {
        // Raising the apex to at least the higher end keeps the root's argument from going
        // negative.
        const float h = std::max(r.apex, B.y);
        s = h - A.y;
        base = A.y;
        // Finds where the rising half passes B's height. With A at 0, B at 75 and the apex at 100,
        // the root of 0.25 is 0.5 and lo = 0.25; there k = 0.5 and the height is 100 * 0.75 = 75.
        lo = s != 0 ? (1.0f - std::sqrt(std::max(0.0f, (h - B.y) / s))) / 2.0f : 0.0f;
        hi = 1.0f;
    } else {
        const float h = std::max(r.apex, A.y);
        s = h - B.y;
        base = B.y;
        lo = 0.0f;
        // The mirrored case: the path starts at the foot, at B, and stops on the falling half at
        // A's height.
        hi = s != 0 ? (1.0f + std::sqrt(std::max(0.0f, (h - A.y) / s))) / 2.0f : 1.0f;
    }
    if (std::fabs(s) < 1e-5f) lo = 0.0f, hi = 1.0f;
    const float v = std::clamp(f, 0.0f, 1.0f);
    const float u = std::clamp(lo + v * (hi - lo), 0.0f, 1.0f);
    out.x = v * A.x + (1.0f - v) * B.x;
    out.z = v * A.z + (1.0f - v) * B.z;
    const float k = 2.0f * std::fabs(u - 0.5f);
    out.y = s * (1.0f - k * k) + base;
}
