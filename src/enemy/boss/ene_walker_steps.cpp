// The walker's step list: records, loading, making from the navigation cells (foothold
// search with reach, footprint, turn and floor tests), resting steps, and the lookups.
#include "enemy/boss/ene_walker_steps.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/bytes.h"
#include "base/log.h"
#include "base/log_levels.h"
#include "base/quat.h"
#include "bot/bot_manager.h"
#include "bot/navi/navi_set.h"
#include "core/battlesetup.h"
#include "enemy/ene_data.h"

namespace {

// Fills a walker's step list, either from stored records or by searching walkable cells for
// footholds along the route, and answers which step applies at a given progress. Progress runs
// from 0 to 1 over the route, and resting steps carry on past 1. Loading and making both leave a
// filled list alone, so whichever fills it first wins. The search poses the body from the route
// and uses the leg's reach tests, so the legs must be set up beforehand. Steps must stay ordered
// by start, because the lookups stop or bisect on it.
constexpr float kBigFloat = 3.4028235e38f;

float get_f32(const uint8_t* p) {
    const uint32_t u = bytes::get_u32le(p);
    float f;
    std::memcpy(&f, &u, 4);
    return f;
}
void put_f32(uint8_t* p, float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    bytes::put_u32le(p, u);
}

bool finite3(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Without a route matrix the body stands at identity. The callers here ignore the result and go on
// with that pose.
bool body_at(const WalkerStepper& w, float x, Mat4& out) {
    if (ene_route_matrix_flipped(w.route, x, &out)) return true;
    mat_identity(out);
    return false;
}
Vec3 body_pos(const Mat4& m) { return Vec3{m.m[3], m.m[7], m.m[11]}; }
// A world point in the body's space (the route matrices are rigid).
Vec3 to_body(const Mat4& m, const Vec3& p) {
    // Multiplying by the transposed rotation undoes it, which holds only without scale.
    const Vec3 d{p.x - m.m[3], p.y - m.m[7], p.z - m.m[11]};
    return Vec3{m.m[0] * d.x + m.m[4] * d.y + m.m[8] * d.z, m.m[1] * d.x + m.m[5] * d.y + m.m[9] * d.z,
                m.m[2] * d.x + m.m[6] * d.y + m.m[10] * d.z};
}
float heading(const Mat4& m) {
    Vec3 f;
    mat_transform_dir(m, {0, 0, -1}, f);
    return std::atan2(-f.x, -f.z);
}
// Heading from the hip to the target, in the atan2(-x, -z) convention; a target on the hip itself
// has no heading and gives 0.
float step_yaw(const WalkerStepper& w, int leg, const Mat4& body, const Vec3& target) {
    Vec3 h;
    walker_hip_world(w.legs[leg], h, body);
    const float dx = target.x - h.x, dz = target.z - h.z;
    if (std::sqrt(dx * dx + (target.y - h.y) * (target.y - h.y) + dz * dz) < 0.00001f) return 0.0f;
    return std::atan2(-dx, -dz);
}
float dist(const Vec3& a, const Vec3& b) {
    const Vec3 d = vec3_sub(a, b);
    return std::sqrt(vec3_dot(d, d));
}

// The stage's walking mesh as a cell source.
class MeshCells : public WalkerCells {
public:
    explicit MeshCells(const BotNaviSet& s) : set_(s) {}
    // Takes the smaller of the stated count and the cells held, with a negative count as 0, so
    // cell() stays inside the vector.
    int count() override { return int(std::min<size_t>(size_t(std::max(0, set_.cell_count)), set_.cells.size())); }
    bool cell(int i, WalkerCell& out) override {
        if (i < 0 || i >= count()) return false;
        const BotNaviCellData& c = set_.cells[size_t(i)];
        out.flags = c.flags;
        out.value = c.setup_word;
        out.centre = Vec3{c.centre[0], c.centre[1], c.centre[2]};
        return true;
    }

private:
    // Held by reference, so the set must outlive this object.
    const BotNaviSet& set_;
};

// Lays the steps for one stretch of route, a to b: first a stance step per leg ending at a, then n
// walking steps taking the legs in turn. Where the search finds no cell, the rest foot point
// itself becomes the target, so the step count does not depend on the search.
void make_section(WalkerStepper& w, WalkerCells& cells, int section, float prev, float a, float b,
                  std::vector<WalkerStep>& list) {
    const int n = walker_route_step_count(w, a, b);
    const float l = b - a;
    Vec3 last[4];
    Mat4 ba;
    body_at(w, a, ba);
    for (int k = 0; k < 4; ++k) {
        const float t = std::min(a + float(k + 4) * l / float(n), b);
        Vec3 p;
        walker_rest_foot_pos(p, w.legs[k], ba);
        Vec3 found = p;
        if (walker_foot_search(w, &cells, p, found, k, a, t, nullptr, nullptr)) p = found;
        WalkerStep s;
        s.start = prev, s.end = a, s.leg = uint8_t(k), s.section = uint8_t(section);
        s.target = p;
        s.yaw = step_yaw(w, k, ba, p);
        list.push_back(s);
        last[k] = p;
    }
    // The walk begins a fifth of a slot late, and its steps fill the first 0.8 of their slots. For
    // a = 0, b = 1, n = 10: c0 is 0.02, a slot is 0.098 and the first step runs from 0.02 to
    // 0.0984.
    const float c0 = a + 0.2f * l / float(n), C = b - c0;
    for (int d = 0; d < n; ++d) {
        const int k = d % 4;
        const int partner = k == 0 ? 3 : k == 3 ? 0 : k == 1 ? 2 : 1;
        // f is the start of the next slot, after this foot has landed, and g is where the same leg
        // lifts again four slots on. The foothold has to suit the body at both.
        float f = c0 + C * float(d + 1) / float(n);
        float g = c0 + C * float(d + 4) / float(n);
        int m = 1;
        if (k == 1 || k == 3) {
            Mat4 mf, mg;
            body_at(w, std::min(f, b), mf);
            body_at(w, std::min(g, b), mg);
            // Legs 1 and 3 aim further ahead the more strides the body covers between f and g: 160
            // units at a stride of 50 gives 3 slots. Legs 0 and 2 keep to one.
            m = std::clamp(int(dist(body_pos(mf), body_pos(mg)) / w.stride), 1, 4);
        }
        float h = c0 + C * float(d + m) / float(n);
        f = std::min(f, b), g = std::min(g, b), h = std::min(h, b);
        Mat4 bh, bf;
        body_at(w, h, bh);
        body_at(w, f, bf);
        Vec3 p;
        walker_rest_foot_pos(p, w.legs[k], bh);
        Vec3 found = p;
        if (walker_foot_search(w, &cells, p, found, k, f, g, &last[k], &last[partner])) p = found;
        WalkerStep s;
        s.start = c0 + float(d) * C / float(n);
        s.end = c0 + (float(d) + 0.8f) * C / float(n);
        s.leg = uint8_t(k), s.section = uint8_t(section);
        s.target = p;
        s.yaw = step_yaw(w, k, bf, p);
        list.push_back(s);
        last[k] = p;
    }
}

}  // namespace

// Little-endian record: floats at 0, 4, 12, 16, 20 and 24, leg at 8, section at 9; bytes 10 and 11
// are not read. The leg is held to 0..3 because it picks one of four legs. On a record with a bad
// value s has been overwritten although the answer is false.
bool walker_step_read(const uint8_t* b, size_t size, WalkerStep& s) {
    if (!b || size < WALKER_STEP_BYTES) return false;
    s.start = get_f32(b);
    s.end = get_f32(b + 4);
    s.leg = b[8];
    s.section = b[9];
    s.target = Vec3{get_f32(b + 12), get_f32(b + 16), get_f32(b + 20)};
    s.yaw = get_f32(b + 24);
    return s.leg <= 3 && std::isfinite(s.start) && std::isfinite(s.end) && finite3(s.target) && std::isfinite(s.yaw);
}

void walker_step_write(const WalkerStep& s, uint8_t out[WALKER_STEP_BYTES]) {
    std::memset(out, 0, WALKER_STEP_BYTES);
    put_f32(out, s.start);
    put_f32(out + 4, s.end);
    out[8] = s.leg;
    out[9] = s.section;
    put_f32(out + 12, s.target.x);
    put_f32(out + 16, s.target.y);
    put_f32(out + 20, s.target.z);
    put_f32(out + 24, s.yaw);
}

// Bit 14 refuses a cell even when bit 15 is set. Bit 15 otherwise accepts it whatever the value;
// without it, bits 10 and 19 must be clear and the value must be exactly the largest float.
bool walker_cell_may_carry(const WalkerCell& c) {
    if (c.flags & (1u << 14)) return false;
    if (c.flags & (1u << 15)) return true;
    return !(c.flags & ((1u << 10) | (1u << 19))) && c.value == kBigFloat;
}

bool walker_load_steps(WalkerStepper& w, const EneStepSet* set) {
    if (!w.steps.empty() || !w.route || w.route->divisor <= 0 || !set) return false;
    std::vector<WalkerStep> list, rest;
    size_t i = 0, bad = 0;
    for (; i < set->steps.size(); ++i) {
        WalkerStep s;
        if (!walker_step_read(set->steps[i].data(), set->steps[i].size(), s)) {
            ++bad;
            continue;
        }
        // The first step at or past the route's end closes the walking part. i stays on that
        // record, so the next loop takes it as the first resting candidate.
        if (s.start >= 1.0f) break;
        list.push_back(s);
    }
    for (; i < set->steps.size(); ++i) {
        WalkerStep s;
        if (walker_step_read(set->steps[i].data(), set->steps[i].size(), s)) rest.push_back(s);
        else ++bad;
    }
    if (bad) log_print(LOG_SEV_NOTICE, "enemy: walker step set: %zu broken records skipped\n", bad);
    if (!rest.empty()) walker_idle_steps(w, list, rest.data(), int(rest.size()), battle_setup().random_values);
    w.steps = std::move(list);
    w.step_count = int32_t(w.steps.size());
    w.flags |= WALKER_STEPS_LOADED;
    return true;
}

void walker_build_floor(WalkerStepper& w, const std::vector<float>& f) {
    w.floor.clear();
    w.floor_count = 0;
    if (f.size() < 9) return;
    for (size_t i = 0; i + 9 <= f.size(); i += 9) {
        WalkerFloorTri t;
        for (int c = 0; c < 3; ++c) t.corner[c] = Vec3{f[i + size_t(c) * 3], f[i + size_t(c) * 3 + 1], f[i + size_t(c) * 3 + 2]};
        if (!finite3(t.corner[0]) || !finite3(t.corner[1]) || !finite3(t.corner[2])) continue;
        const Vec3 n = vec3_cross(vec3_sub(t.corner[1], t.corner[0]), vec3_sub(t.corner[2], t.corner[1]));
        const float len = std::sqrt(vec3_dot(n, n));
        // The normal follows the corner order, which the edge test in segment_hits_triangle relies
        // on. A triangle without area keeps a zero normal and is turned down there as parallel.
        t.normal = len > 0 ? vec3_scale(n, 1.0f / len) : n;
        w.floor.push_back(t);
    }
    w.floor_count = int32_t(w.floor.size());
}

// Samples the route at 1000 points and adds one step per stride walked and one per ten degrees
// turned, each truncated. A length of 400 at stride 50 with one radian of turning gives 8 + 5 =
// 13. Turns left and right add up instead of cancelling, and the minimum of 4 gives each leg a
// step.
int walker_route_step_count(const WalkerStepper& w, float a, float b) {
    float length = 0, turn = 0;
    Mat4 m;
    body_at(w, a, m);
    Vec3 p = body_pos(m);
    float hd = heading(m);
    for (int i = 1; i <= 1000; ++i) {
        body_at(w, a + float(i) * (b - a) / 1000.0f, m);
        const Vec3 q = body_pos(m);
        const float h = heading(m);
        length += dist(p, q);
        turn += std::fabs(angle_wrap_pi(h - hd));
        p = q, hd = h;
    }
    const float stride = w.stride > 0 ? w.stride : 1.0f;
    return std::max(4, int(length / stride) + int(turn * 5.7295775f));
}

// v is the whole segment, not a unit direction. Its ends must lie on opposite sides of the plane
// or one of them on it; signed distances of 3 and -1 put the crossing three quarters along. A
// crossing on an edge counts as a hit.
bool segment_hits_triangle(const Vec3& p, const Vec3& v, const WalkerFloorTri& t) {
    const Vec3& n = t.normal;
    if (std::fabs(vec3_dot(n, v)) < 0.00001f) return false;
    const float s0 = vec3_dot(n, vec3_sub(p, t.corner[0]));
    const float s1 = vec3_dot(n, vec3_sub(vec3_add(p, v), t.corner[0]));
    if (s0 * s1 > 0 || std::fabs(s0) + std::fabs(s1) < 0.00001f) return false;
    const Vec3 x = vec3_add(p, vec3_scale(v, std::fabs(s0) / (std::fabs(s0) + std::fabs(s1))));
    for (int e = 0; e < 3; ++e) {
        const Vec3& c0 = t.corner[e];
        const Vec3& c1 = t.corner[(e + 1) % 3];
        if (vec3_dot(vec3_cross(vec3_sub(c1, c0), vec3_sub(x, c0)), n) < 0) return false;
    }
    return true;
}

// Picks the cell nearest to `in`, measured horizontally, that passes the tests for the body at
// both f and g. out starts as `in` and keeps that value on failure. The turn test needs
// partner_foot and the floor test needs last_foot; a null pointer skips its test.
bool walker_foot_search(WalkerStepper& w, WalkerCells* cells, const Vec3& in, Vec3& out, int k, float f, float g,
                        const Vec3* last_foot, const Vec3* partner_foot) {
    out = in;
    if (!cells || k < 0 || k > 3) return false;
    const WalkerLeg& leg = w.legs[k];
    Mat4 bf, bg;
    body_at(w, f, bf);
    body_at(w, g, bg);
    Vec3 hf, hg;
    walker_hip_world(leg, hf, bf);
    walker_hip_world(leg, hg, bg);
    const int partner = k == 0 ? 3 : k == 3 ? 0 : k == 1 ? 2 : 1;
    float beta = 0;
    if (partner_foot) {
        const Vec3 q = vec3_sub(to_body(bf, *partner_foot), w.legs[partner].hip);
        beta = std::atan2(-q.x, -q.z);
    }
    const float reach = leg.thigh_length + leg.shin_length;
    // Squared limit: only cells within 100 units of the wanted point are considered, and it
    // shrinks to the best distance found so far.
    float best_d2 = 10000.0f;
    int best = -1;
    Vec3 best_centre;
    const int n = cells->count();
    for (int i = 1; i < n; ++i) {
        WalkerCell c;
        if (!cells->cell(i, c) || !walker_cell_may_carry(c) || !finite3(c.centre)) continue;
        const Vec3 P{c.centre.x, c.centre.y + leg.ankle_height + w.step_height, c.centre.z};
        const Vec3 Q{c.centre.x, c.centre.y + leg.ankle_height, c.centre.z};
        const float ex = c.centre.x - in.x, ez = c.centre.z - in.z, e2 = ex * ex + ez * ez;
        if (!(e2 <= best_d2)) continue;
        bool ok = true;
        // The ankle must be reachable from both hips, both standing on the cell and raised by
        // step_height, so the leg can lift off and land without overstretching or folding the knee
        // to the wrong side.
        for (const Vec3* hip : {&hf, &hg}) {
            for (const Vec3* pt : {&P, &Q}) {
                const Vec3 d = vec3_sub(*pt, *hip);
                Vec3 knee;
                if (vec3_dot(d, d) > reach * reach || !walker_leg_check(*hip, *pt, leg, &knee) ||
                    walker_knee_side(*pt, knee, *hip))
                    ok = false;
            }
        }
        if (!ok) continue;
        for (const Mat4* m : {&bf, &bg}) {
            const Vec3 l = to_body(*m, P);
            // A foot inside this box would stand under the body's own footprint.
            if (l.x > w.box_min_x && l.x < w.box_max_x && l.z > w.box_min_z && l.z < w.box_max_z) ok = false;
        }
        if (!ok) continue;
        if (partner_foot) {
            const Vec3 q = vec3_sub(to_body(bf, P), leg.hip);
            const float turn = angle_wrap_pi(std::atan2(-q.x, -q.z) - beta);
            // Keeps a leg from crossing its partner: relative to the partner's heading, legs 0 and
            // 1 must be turned at least turn_limit to the negative side, legs 2 and 3 to the
            // positive.
            if ((k <= 1 && !(turn <= -w.turn_limit)) || (k >= 2 && !(turn >= w.turn_limit))) continue;
        }
        if (last_foot) {
            const Vec3 from{last_foot->x, last_foot->y + leg.ankle_height + w.step_height, last_foot->z};
            const Vec3 v = vec3_sub(P, from);
            bool crosses = false;
            for (const WalkerFloorTri& t : w.floor)
                if (segment_hits_triangle(from, v, t)) {
                    crosses = true;
                    break;
                }
            if (crosses) continue;
        }
        best = i;
        best_d2 = e2;
        best_centre = c.centre;
    }
    if (best > 0) {
        out = best_centre;
        return true;
    }
    // Only the first failure is logged, since the flag then stays set, while error_progress moves
    // on to the latest one.
    if (!(w.flags & WALKER_FOOT_ERROR))
        log_print(LOG_SEV_NOTICE, "enemy: walker foothold search failed at progress %.4f (leg %d)\n", double(f), k);
    w.flags |= WALKER_FOOT_ERROR;
    w.error_progress = f;
    return false;
}

// Collects resting footholds at the route's end, up to six per leg: five searches start on a
// circle of 30 units, 72 degrees apart, and the sixth at the rest point. Neighbouring searches may
// settle on the same cell, so duplicates can occur.
int walker_final_stance(WalkerStepper& w, WalkerCells* cells, WalkerStep out[24]) {
    Mat4 b1;
    body_at(w, 1.0f, b1);
    int n = 0;
    for (int k = 0; k < 4; ++k) {
        for (int j = 0; j < 6 && n < 24; ++j) {
            Vec3 p;
            walker_rest_foot_pos(p, w.legs[k], b1);
            if (j < 5) {
                const float a = float(j) * 1.2566371f;
                p.x += std::sin(a) * 30.0f;
                p.z += std::cos(a) * 30.0f;
            }
            Vec3 found;
            if (!walker_foot_search(w, cells, p, found, k, 1.0f, 1.0f, nullptr, nullptr)) continue;
            WalkerStep s;
            s.start = s.end = 1.0f;
            s.leg = uint8_t(k);
            s.section = 0;
            s.target = found;
            s.yaw = step_yaw(w, k, b1, found);
            out[n++] = s;
        }
    }
    return n;
}

void walker_idle_steps(const WalkerStepper& w, std::vector<WalkerStep>& list, const WalkerStep* candidates, int count,
                       const std::vector<int32_t>& table) {
    if (!candidates || count <= 0 || list.empty()) return;
    const float r = float(w.progress_rate);
    const float move = 6.0f * r, gap = ene_get_param(107) * r;
    if (std::fabs(gap + move) < 0.00001f) return;
    // The rate cancels out, leaving 200 / (parameter + 6): a parameter of 10 gives 12 steps.
    const int n = std::clamp(int(200.0f * r / (gap + move)), 0, 100000);
    if (table.empty()) {
        log_print(LOG_SEV_NOTICE, "enemy: walker resting steps: no battle random table, zeros used\n");
    }
    auto value = [&](int i) -> int32_t { return table.empty() ? 0 : table[size_t(i) % table.size()]; };
    const uint8_t section = list.back().section;
    float t = 1.0f;
    for (int i = 0; i < n; ++i) {
        // The choice depends only on the table, so the same table and candidates give the same
        // steps. The unsigned cast keeps a negative entry from indexing below zero.
        const int32_t a = value(i % 3600), b = value((i + 101) % 3600);
        WalkerStep s = candidates[size_t(uint32_t(a) % uint32_t(count))];
        // A table value of 32767 stretches the gap by a fifth, and 0 leaves it as it is.
        s.start = t + gap * (1.0f + 0.2f * float(b) / 32767.0f);
        s.end = s.start + move;
        s.section = section;
        list.push_back(s);
        t = s.end;
    }
}

// Windows of type 1 cut the route into sections and get no walking steps themselves. With length
// 1000 and a window from 400 to 450, the sections run 0 to 0.4 and 0.45 to 1. The opening stance
// starts at -1, so a lookup at progress 0 already finds it.
void walker_make_steps(WalkerStepper& w, WalkerCells& cells) {
    std::vector<WalkerStep> list;
    const float L = w.route ? float(w.route->length) : 0.0f;
    int section = 0;
    float from = 0, prev = -1;
    if (w.route) {
        for (const EneRouteWindow& win : w.route->windows) {
            if (win.type != 1) continue;
            const float to = L != 0 ? float(win.first) / L : 0.0f;
            make_section(w, cells, section, prev, from, to, list);
            from = L != 0 ? float(win.end) / L : 1.0f;
            prev = from;
            ++section;
        }
    }
    make_section(w, cells, section, prev, from, 1.0f, list);
    WalkerStep cand[24];
    const int nc = walker_final_stance(w, &cells, cand);
    if (nc > 0) walker_idle_steps(w, list, cand, nc, battle_setup().random_values);
    w.steps = std::move(list);
    w.step_count = int32_t(w.steps.size());
}

void walker_make_if_needed(WalkerStepper& w, WalkerCells* cells) {
    if (!w.steps.empty() || !w.route || w.route->divisor <= 0) return;
    if (cells) {
        walker_make_steps(w, *cells);
    } else {
        const BotNaviSet* set = bot_navi_data(0);
        // Leaves the list empty, so a later call can try again.
        if (!set || set->kind != NAVI_KIND_MESH || set->cell_count <= 0) return;
        if (const EneStageRow* row = ene_boss_stage_row()) walker_build_floor(w, row->floor);
        MeshCells mesh(*set);
        walker_make_steps(w, mesh);
    }
    // The triangles serve only the foothold search and are dropped once the steps exist.
    w.floor.clear();
    w.floor_count = 0;
    w.flags &= ~WALKER_STEPS_LOADED;
}

// Gives -1 before the first start or on an empty list. Among equal starts the last one wins: four
// stance steps at -1 and a walking step at 0.02 give index 3 at progress 0.
int walker_step_at(const WalkerStepper& w, float progress) {
    // Steps are ordered by start: the last one not after the progress.
    const auto it = std::upper_bound(w.steps.begin(), w.steps.end(), progress,
                                     [](float p, const WalkerStep& s) { return p < s.start; });
    return int(it - w.steps.begin()) - 1;
}

// Returns the leg's running step, or else its latest finished one; null if it has none yet. The
// pointer goes into w.steps and lasts only until that list changes.
const WalkerStep* walker_leg_step_at(float progress, const WalkerStepper& w, int leg) {
    const WalkerStep* last = nullptr;
    for (const WalkerStep& s : w.steps) {
        if (s.start > progress) break;
        if (s.leg != leg) continue;
        if (s.end > progress) return &s;
        last = &s;
    }
    return last;
}

// step must point into w.steps itself; a copy gives null. The search stays within the section, so
// a leg's opening stance there has no predecessor.
const WalkerStep* walker_prev_leg_step(const WalkerStepper& w, const WalkerStep* step) {
    if (!step || w.steps.empty() || step < w.steps.data() || step >= w.steps.data() + w.steps.size()) return nullptr;
    for (const WalkerStep* s = step; s-- != w.steps.data();)
        if (s->leg == step->leg && s->section == step->section) return s;
    return nullptr;
}
