// Robot attack data: checked parse and lookup; the attack-pose table.
#include "model/robattack.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/bytes.h"
#include "base/dbhd.h"
#include "base/file.h"
#include "base/heap.h"
#include "base/log.h"
#include "model/motdata.h"
#include "model/robbody.h"
#include "model/robmodel.h"
#include "ui2d/curve.h"

namespace {

// The records in g_entries point into this buffer, so the two are replaced and cleared together.
std::vector<uint8_t> g_image;
std::vector<RobAttackEntry> g_entries;
std::vector<RobAttackPose> g_poses;

// The motion dictionary, open while the attack data is being resolved.
DbhdBundle* g_motdb = nullptr;

// The parser takes a plain function pointer, which carries no context, so the dictionary travels
// through g_motdb. Without one, names resolve to -1.
int32_t motion_by_name(const char* name) { return g_motdb ? dbhd_lookup(g_motdb, name, -1) : -1; }

}  // namespace

// Reads a little-endian header with count and array offset, then 16-byte entries holding offsets
// to a name and to records. Records are not copied: out points into d, which must outlive it. On
// failure out is empty and err holds the reason.
bool rob_attack_parse(const uint8_t* d, size_t n, int32_t (*motion_of)(const char*), std::vector<RobAttackEntry>& out,
                      std::string& err) {
    out.clear();
    auto fail = [&](const char* why) {
        err = why;
        out.clear();
        return false;
    };
    if (!d || n < 8) return fail("file shorter than its header");
    const int32_t count = int32_t(bytes::get_u32le(d));
    const uint32_t arr = bytes::get_u32le(d + 4);
    // Dividing the bytes left avoids an overflowing product: with n = 100 and arr = 20, at most 5
    // entries pass.
    if (count < 0 || (count > 0 && (arr == 0 || arr >= n || uint64_t(count) > (n - arr) / 16)))
        return fail("bad entry offset or count");
    for (int32_t i = 0; i < count; ++i) {
        const uint8_t* e = d + arr + 16 * size_t(i);
        RobAttackEntry entry;
        const uint32_t name = bytes::get_u32le(e + 4);
        // The terminator must lie within 128 bytes and inside the file, so the assign below cannot
        // run past the end.
        const void* z = name && name < n ? std::memchr(d + name, 0, std::min<size_t>(n - name, 128)) : nullptr;
        if (!z) return fail("bad motion name");
        entry.name.assign(reinterpret_cast<const char*>(d + name));
        entry.motion_id = motion_of ? motion_of(entry.name.c_str()) : -1;
        const int32_t rc = int32_t(bytes::get_u32le(e + 8));
        const uint32_t ro = bytes::get_u32le(e + 12);
        if (rc < 0 || (rc > 0 && (ro == 0 || ro >= n || uint64_t(rc) > (n - ro) / ROB_ATTACK_RECORD)))
            return fail("bad record offset or count");
        for (int32_t r = 0; r < rc; ++r) {
            const uint8_t* rec = d + ro + ROB_ATTACK_RECORD * size_t(r);
            for (int k = 0; k < 6; ++k) {
                // Checks only where each of the six curves starts; rob_attack_curve_eval checks
                // the length.
                const uint32_t off = bytes::get_u32le(rec + 32 + 8 * k);
                if (off >= n) return fail("record field past the end");
            }
            entry.records.push_back(rec);
        }
        out.push_back(std::move(entry));
    }
    return true;
}

bool rob_attack_data_load_from(const uint8_t* data, size_t size, int32_t (*motion_of)(const char*)) {
    // Parsing a copy lets the caller release its buffer, and filling local entries leaves the
    // loaded data as it was when a file is refused.
    std::vector<uint8_t> img(data, data + size);
    std::vector<RobAttackEntry> entries;
    std::string err;
    if (!rob_attack_parse(img.data(), img.size(), motion_of, entries, err)) {
        log_print(1, "rob_attack_data.bin refused: %s\n", err.c_str());
        return false;
    }
    g_image = std::move(img);  // the records point into the vector's heap block, which moves with it
    g_entries = std::move(entries);
    return true;
}

bool rob_attack_data_load() {
    uint8_t* data = load_file("rom/rob_attack_data.bin");
    if (!data) return false;
    // Taken before dbhd_load, since loading another file could overwrite it.
    const uint32_t size = fs_state()->file_last_size;
    g_motdb = dbhd_load("rom/motion/motdb.bin");
    const bool ok = rob_attack_data_load_from(data, size, motion_by_name);
    dbhd_free(g_motdb);
    g_motdb = nullptr;
    mem_free(data);
    return ok;
}

void rob_attack_data_free() {
    g_entries.clear();
    g_image.clear();
}

const RobAttackEntry* rob_attack_find(uint32_t motion_id) {
    // The file lists its entries by ascending motion id (unsigned).
    auto it = std::lower_bound(g_entries.begin(), g_entries.end(), motion_id,
                               [](const RobAttackEntry& e, uint32_t id) { return uint32_t(e.motion_id) < id; });
    // The pointer is good until the data is loaded again or freed.
    return it != g_entries.end() && uint32_t(it->motion_id) == motion_id ? &*it : nullptr;
}

void rob_attack_pose_sort(std::vector<RobAttackPose>& t) {
    std::stable_sort(t.begin(), t.end(), [](const RobAttackPose& a, const RobAttackPose& b) {
        // Latest frame first within a motion; rob_attack_pose_find relies on this when it takes
        // the first pose that fits.
        return a.motion != b.motion ? a.motion < b.motion : a.frame > b.frame;
    });
}

void rob_attack_pose_install(std::vector<RobAttackPose> table) {
    rob_attack_pose_sort(table);
    g_poses = std::move(table);
}

void rob_attack_pose_free() { g_poses.clear(); }

// Finds the last pose strictly before frame: with poses at 10, 20 and 30, frame 25 gives 20 and
// frame 20 gives 10. Without a match the outputs stay untouched.
bool rob_attack_pose_find(uint32_t motion, Vec3* pos, float frame, float* out_frame, Vec3* angles) {
    for (const RobAttackPose& p : g_poses) {
        if (p.motion != motion || !(p.frame < frame)) continue;
        if (pos) *pos = p.pos;
        if (out_frame) *out_frame = p.frame;
        if (angles) *angles = p.angles;
        return true;
    }
    return false;
}

namespace {

// Euler angles of a rotation matrix (row-major), as the attack poses store them.
Vec3 pose_angles(const Mat4& m) {
    const float s = -m.m[8];
    Vec3 a{0, 0, 0};
    // Rounding can push s just past 1, where asin would return NaN.
    a.y = s >= 1 ? 1.5707963f : s <= -1 ? -1.5707963f : std::asin(s);
    // Near 90 degrees x and z turn about the same axis, so x is fixed at 0 and z takes the whole
    // turn. Element 6 is then sin(z) times s, hence the sign change for negative s.
    if (std::fabs(m.m[8]) >= 0.99999f) {
        a.x = 0;
        a.z = std::atan2(m.m[6], m.m[5]);
        if (s < 0) a.z = -a.z;
    } else {
        a.x = std::atan2(m.m[9], m.m[10]);
        a.z = std::atan2(m.m[4], m.m[0]);
    }
    return a;
}

// Holds only for a rotation plus translation without scale.
void affine_inverse(const Mat4& m, Mat4& out) {
    mat_identity(out);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) out.m[4 * r + c] = m.m[4 * c + r];
    for (int r = 0; r < 3; ++r)
        out.m[4 * r + 3] = -(out.m[4 * r] * m.m[3] + out.m[4 * r + 1] * m.m[7] + out.m[4 * r + 2] * m.m[11]);
}

}  // namespace

// Plays each motion of the group that has event 0 or 1 on a temporary model and records a pose
// wherever either event bit is set. If the model cannot be created, the installed table stays.
int rob_attack_pose_build() {
    std::vector<RobAttackPose> table;
    RobModel* m = rob_model_create();
    if (!m) return 0;
    rob_model_set_kind(m, 2);
    m->flags &= ~RM_CULL;
    m->angles = {0, 3.14159265f, 0};
    constexpr uint32_t kGroup = 1;  // kind 2's stance-B motion group
    const int32_t motions = motion_set_count(int(kGroup));
    for (int32_t n = 0; n < motions; ++n) {
        const uint32_t id = (kGroup << 16) + uint32_t(n);
        const MotScript head = mothead_find(id);
        if (!head.valid() || (!mothead_find_event(head, 1).valid() && !mothead_find_event(head, 0).valid())) continue;
        rob_body_set_jump(m->body, 0);
        rob_body_play_lower(m->body, id);
        rob_body_play_upper(m->body, id);
        rob_body_rewind(m->body);
        m->root_motion_factor = {1, 1, 1};
        rob_body_set_speed(m->body, 1.0f);
        const float frames = rob_body_length_upper(m->body);
        // Both ends are included: a length of 30.5 gives 31 updates.
        for (int f = 0; f <= int(frames) && f < 10000; ++f) {
            rob_model_update(m);
            if (!(rob_body_event_bits(m->body) & 3)) continue;
            const Mat4* b3 = rob_model_bone_matrix(m, 3);
            const Mat4* b27 = rob_model_bone_matrix(m, 27);
            if (!b3 || !b27) continue;
            Mat4 inv, rel;
            // Taking bone 27 relative to bone 3 cancels the model's own placement and turn.
            affine_inverse(*b3, inv);
            mat_mul(inv, *b27, rel);
            table.push_back({id, rob_body_frame_upper(m->body), {rel.m[3], rel.m[7], rel.m[11]}, pose_angles(rel)});
        }
    }
    rob_model_destroy(m);
    rob_attack_pose_install(std::move(table));
    return int(g_poses.size());
}

float rob_attack_curve_eval(const uint8_t* rec, int k, float t) {
    if (!rec || k < 0 || k > 5 || g_image.empty()) return 0.0f;
    const uint8_t* base = g_image.data();
    // Refuses a record from outside the current image before reading from it.
    if (rec < base || rec + ROB_ATTACK_RECORD > base + g_image.size()) return 0.0f;
    const uint16_t count = bytes::get_u16le(rec + 28 + 8 * k);
    const uint32_t off = bytes::get_u32le(rec + 32 + 8 * k);
    // Keys take 16 bytes each, so a count of 3 needs 48 bytes from off onwards.
    if (count == 0 || off == 0 || off >= g_image.size() || uint64_t(count) * 16 > g_image.size() - off) return 0.0f;
    std::vector<SplineKey> keys(count);
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* q = base + off + 16 * i;
        keys[i] = {bytes::get_f32le(q), bytes::get_f32le(q + 4), bytes::get_f32le(q + 8), bytes::get_f32le(q + 12)};
    }
    // The curve's count is a signed 16-bit value, so larger counts are cut to 32767 and cannot
    // turn negative.
    const SplineCurve c{int16_t(std::min<int>(count, 32767)), keys.data()};
    return spline_eval(&c, t);
}
