// The demo robot's part shapes (see robot_art.h).
#include "robot_art.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "model/motdata_write.h"
#include "model/robbody.h"

namespace {

// Materials of every part: painted armour, dark frame, team-coloured accent, glowing lamps.
enum : uint32_t { M_PAINT, M_FRAME, M_ACCENT, M_LAMP, M_COUNT };

// The rest position of the bone a slot is read from in the demo robots' skeleton: every
// robot set's skeleton puts its slot bones at the same joints, so one set answers for all.
Vec3 slot_rest(int slot) {
    constexpr int kSet = 2;
    static const MotWriteSkeleton sk = mot_demo_robot_skeleton(kSet, kSet, 96);
    float p[3];
    mot_rest_position(sk, rob_body_slot_bone(kSet, slot), p);
    return {p[0], p[1], p[2]};
}

ObjWriteSubmesh& submesh(ObjWriteMesh& m, uint32_t material) {
    for (ObjWriteSubmesh& s : m.submeshes)
        if (s.material == material) return s;
    m.submeshes.push_back({material, {}, {}});
    return m.submeshes.back();
}

// The slot the next faces' vertices are bound to (below 0: none, a rigid part).
int g_bind = -1;

void face(ObjWriteMesh& m, uint32_t material, std::vector<Vec3> pts, const Vec3& centre) {
    Vec3 n{0, 0, 0}, c{0, 0, 0};
    for (size_t i = 0; i < pts.size(); ++i) {
        const Vec3 &a = pts[i], &b = pts[(i + 1) % pts.size()];
        n.x += (a.y - b.y) * (a.z + b.z);
        n.y += (a.z - b.z) * (a.x + b.x);
        n.z += (a.x - b.x) * (a.y + b.y);
        c = vec3_add(c, a);
    }
    const float len = std::sqrt(vec3_dot(n, n));
    if (len < 1e-12f) return;
    n = vec3_scale(n, 1 / len);
    if (vec3_dot(n, vec3_sub(vec3_scale(c, 1.0f / float(pts.size())), centre)) < 0) {
        std::reverse(pts.begin(), pts.end());
        n = vec3_scale(n, -1);
    }
    ObjWriteSubmesh& s = submesh(m, material);
    const uint16_t base = uint16_t(m.positions.size());
    for (const Vec3& p : pts) {
        m.positions.push_back(p);
        m.normals.push_back(n);
        m.uvs.push_back({0.5f, 0.5f});
        if (g_bind >= 0) {
            m.weights.push_back({1, 0, 0, 0});
            m.bones.push_back({uint8_t(g_bind), 0, 0, 0});
        }
    }
    if (g_bind >= 0 && std::find(s.bones.begin(), s.bones.end(), uint16_t(g_bind)) == s.bones.end())
        s.bones.push_back(uint16_t(g_bind));
    for (size_t i = 1; i + 1 < pts.size(); ++i)
        s.indices.insert(s.indices.end(), {base, uint16_t(base + i), uint16_t(base + i + 1)});
}

// A block centred at c with half extents h, its bottom scaled by `taper` (a prism narrowing
// downwards below 1), every edge chamfered by b.
void block(ObjWriteMesh& m, uint32_t material, Vec3 c, Vec3 h, float b, float taper = 1.0f) {
    b = std::min({b, h.x * 0.45f, h.y * 0.45f, h.z * 0.45f});
    const float hh[3] = {h.x, h.y, h.z};
    auto corner = [&](const int s[3], int a) {
        float p[3];
        for (int k = 0; k < 3; ++k) p[k] = float(s[k]) * (k == a ? hh[k] : hh[k] - b);
        const float k = s[1] < 0 ? taper : 1.0f;  // the lower corners come in
        return Vec3{c.x + p[0] * k, c.y + p[1], c.z + p[2] * k};
    };
    for (int a = 0; a < 3; ++a)
        for (int sa : {-1, 1}) {
            const int u = (a + 1) % 3, w = (a + 2) % 3;
            std::vector<Vec3> q;
            for (const auto& k : {std::pair{-1, -1}, {1, -1}, {1, 1}, {-1, 1}}) {
                int s[3];
                s[a] = sa, s[u] = k.first, s[w] = k.second;
                q.push_back(corner(s, a));
            }
            face(m, material, q, c);
        }
    for (int a = 0; a < 3; ++a) {
        const int d1 = (a + 1) % 3, d2 = (a + 2) % 3;
        for (int sa : {-1, 1})
            for (int sc : {-1, 1}) {
                int lo[3], hi[3];
                lo[a] = hi[a] = sa, lo[d1] = hi[d1] = sc, lo[d2] = -1, hi[d2] = 1;
                face(m, material, {corner(lo, a), corner(hi, a), corner(hi, d1), corner(lo, d1)}, c);
            }
    }
    for (int sx : {-1, 1})
        for (int sy : {-1, 1})
            for (int sz : {-1, 1}) {
                const int s[3] = {sx, sy, sz};
                face(m, material, {corner(s, 0), corner(s, 1), corner(s, 2)}, c);
            }
}

struct Piece {
    uint32_t material;
    Vec3 c, h;
    float bevel, taper;
    int slot = -1;  // the slot it turns with; -1: the part's own
    bool minor = false;  // a detail left out of the coarsest level
};

// Detail levels: 0 every piece chamfered; 1 every piece a plain block (the chamfers are a
// few pixels at that size); 2 plain blocks without the antenna, the elbows and the hands (a
// part keeps every one of its colours: the lamps, the neck and the knees stay). The robot's
// outline, colours and joints stay the same at every level.
constexpr int kLevels = 3;

// The robot standing at the origin, feet on y = 0, drawn facing +z and 1.35 units tall (the
// skeleton's joints are drawn in the same units) and scaled to the demo robot's size. Like
// the skeleton it stands turned half round (x and z negated): the robot faces -z, ahead.
constexpr float kScale = kDemoRobotScale;
std::vector<Piece> pieces(const std::string& kind) {
    std::vector<Piece> p;
    if (kind == "head") {
        p.push_back({M_PAINT, {0, 1.19f, 0}, {0.1f, 0.085f, 0.11f}, 0.025f, 0.85f});
        p.push_back({M_LAMP, {0, 1.2f, 0.105f}, {0.075f, 0.022f, 0.02f}, 0.008f, 1});   // visor
        p.push_back({M_FRAME, {0, 1.1f, 0}, {0.05f, 0.03f, 0.05f}, 0.01f, 1});          // neck
        p.push_back({M_ACCENT, {0.07f, 1.32f, -0.03f}, {0.012f, 0.06f, 0.012f}, 0.004f, 1, -1, true});  // antenna
        p.push_back({M_ACCENT, {0, 1.28f, -0.02f}, {0.03f, 0.02f, 0.09f}, 0.008f, 1});  // crest
    } else if (kind == "body") {
        p.push_back({M_PAINT, {0, 0.93f, 0}, {0.25f, 0.15f, 0.16f}, 0.04f, 0.8f});       // chest
        p.push_back({M_ACCENT, {0, 0.96f, 0.15f}, {0.16f, 0.07f, 0.025f}, 0.015f, 1});  // chest plate
        p.push_back({M_FRAME, {0, 0.72f, 0}, {0.13f, 0.07f, 0.1f}, 0.02f, 1});          // waist
        p.push_back({M_PAINT, {0, 0.97f, -0.21f}, {0.17f, 0.13f, 0.06f}, 0.02f, 1});    // back pack
        p.push_back({M_LAMP, {-0.09f, 0.88f, -0.27f}, {0.04f, 0.04f, 0.01f}, 0.005f, 1});
        p.push_back({M_LAMP, {0.09f, 0.88f, -0.27f}, {0.04f, 0.04f, 0.01f}, 0.005f, 1});
    } else if (kind == "arms") {
        // Left (+x) on the even slots: shoulder, upper arm, and the forearm with its hand,
        // which turns at the elbow.
        for (float s : {-1.0f, 1.0f}) {
            const int r = s < 0 ? 1 : 0;
            p.push_back({M_ACCENT, {0.35f * s, 1.03f, 0}, {0.1f, 0.08f, 0.11f}, 0.025f, 1, 6 + r});   // shoulder
            p.push_back({M_FRAME, {0.36f * s, 0.85f, 0}, {0.055f, 0.11f, 0.055f}, 0.012f, 1, 8 + r});  // upper arm
            p.push_back({M_ACCENT, {0.37f * s, 0.74f, 0}, {0.05f, 0.035f, 0.05f}, 0.01f, 1, 10 + r, true});  // elbow
            p.push_back({M_PAINT, {0.37f * s, 0.62f, 0.02f}, {0.075f, 0.13f, 0.08f}, 0.02f, 0.8f, 10 + r});  // forearm
            p.push_back({M_FRAME, {0.37f * s, 0.46f, 0.03f}, {0.05f, 0.04f, 0.05f}, 0.01f, 1, 10 + r, true});  // hand
        }
        p.push_back({M_FRAME, {-0.46f, 0.64f, 0.1f}, {0.04f, 0.045f, 0.18f}, 0.01f, 1, 11});  // weapon pod
        p.push_back({M_LAMP, {-0.46f, 0.64f, 0.285f}, {0.025f, 0.025f, 0.008f}, 0.004f, 1, 11});
    } else if (kind == "legs") {
        p.push_back({M_FRAME, {0, 0.63f, 0}, {0.2f, 0.06f, 0.11f}, 0.02f, 1, 12});  // hips
        // Left (+x) on the odd slots: the thigh, the shin with its knee cap, the foot.
        for (float s : {-1.0f, 1.0f}) {
            const int r = s < 0 ? 1 : 0;
            p.push_back({M_FRAME, {0.12f * s, 0.47f, 0}, {0.065f, 0.11f, 0.07f}, 0.015f, 1, 13 + r});       // thigh
            p.push_back({M_ACCENT, {0.12f * s, 0.36f, 0.06f}, {0.06f, 0.035f, 0.03f}, 0.01f, 1, 15 + r});    // knee
            p.push_back({M_PAINT, {0.12f * s, 0.2f, 0}, {0.085f, 0.14f, 0.095f}, 0.02f, 0.75f, 15 + r});    // shin
            p.push_back({M_FRAME, {0.12f * s, 0.035f, 0.03f}, {0.08f, 0.035f, 0.15f}, 0.012f, 1, 17 + r});  // foot
        }
    }
    return p;
}

int base_slot(const std::string& kind) {
    // A rigid part rides on its slot's matrix (head 0, body and arms 2, legs 12); a skinned
    // one's faces each turn with the slot of their piece.
    if (kind == "head") return 0;
    if (kind == "legs") return 12;
    return 2;
}

constexpr float kShadeGlow = 0.35f;

ObjWriteColour colour(float r, float g, float b, float glow = 0) {
    ObjWriteColour c;
    c.diffuse[0] = r, c.diffuse[1] = g, c.diffuse[2] = b, c.diffuse[3] = 1;
    c.emission[0] = r * glow, c.emission[1] = g * glow, c.emission[2] = b * glow;
    return c;
}

}  // namespace

bool robot_part_object(const std::string& name, const std::string& kind, ObjWriteObject& out) {
    const std::vector<Piece> ps = pieces(kind);
    if (ps.empty()) return false;
    const Vec3 at = slot_rest(base_slot(kind));
    const bool skinned = std::any_of(ps.begin(), ps.end(), [](const Piece& p) { return p.slot >= 0; });
    out = ObjWriteObject{};
    out.name = name;
    // The bounds are of the standing robot about the part's slot, so that the part's sphere
    // on that slot holds it; level 0 holds every piece.
    Vec3 lo{1e30f, 1e30f, 1e30f}, hi{-1e30f, -1e30f, -1e30f};
    for (int level = 0; level < kLevels; ++level) {
        ObjWriteMesh m;
        for (const Piece& p : ps) {
            if (level == 2 && p.minor) continue;
            // A skinned part's vertices sit about their own slot's joint: the bind pose is the identity.
            const int slot = p.slot >= 0 ? p.slot : base_slot(kind);
            const Vec3 joint = slot_rest(slot);
            g_bind = skinned ? slot : -1;
            const size_t first = m.positions.size();
            const Vec3 c{-p.c.x, p.c.y, -p.c.z};
            block(m, p.material, vec3_sub(vec3_scale(c, kScale), joint), vec3_scale(p.h, kScale),
                  level == 0 ? p.bevel * kScale : 0.0f, p.taper);
            for (size_t k = first; level == 0 && k < m.positions.size(); ++k) {
                const Vec3 v = vec3_sub(vec3_add(m.positions[k], joint), at);
                lo = {std::min(lo.x, v.x), std::min(lo.y, v.y), std::min(lo.z, v.z)};
                hi = {std::max(hi.x, v.x), std::max(hi.y, v.y), std::max(hi.z, v.z)};
            }
        }
        out.meshes.push_back(std::move(m));
        out.lod_meshes.push_back(1);
    }
    g_bind = -1;
    const Vec3 c = vec3_scale(vec3_add(lo, hi), 0.5f), e = vec3_scale(vec3_sub(hi, lo), 0.5f);
    // A skinned part's limbs swing out of the standing bounds: a quarter more.
    out.sphere[0] = c.x, out.sphere[1] = c.y, out.sphere[2] = c.z;
    out.sphere[3] = std::sqrt(vec3_dot(e, e)) * (skinned ? 1.25f : 1.0f);
    out.box[0] = e.x, out.box[1] = e.y, out.box[2] = e.z;
    out.material_textures.assign(M_COUNT, 0);
    // The armour glows a third of itself, like the arena's blocks: the side away from the sun
    // (the one the battle camera mostly sees) stays in its colour instead of going black.
    out.material_colours = {colour(0.86f, 0.88f, 0.9f, kShadeGlow), colour(0.22f, 0.24f, 0.27f, kShadeGlow),
                            colour(0.2f, 0.42f, 0.95f, kShadeGlow), colour(0.4f, 0.95f, 1.0f, 0.9f)};
    return true;
}
