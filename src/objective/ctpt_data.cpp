// rom/ctpt.bin: reading, writing and the demo stage's definitions.
#include "objective/ctpt_data.h"

#include <cmath>
#include <cstring>

#include "base/bytes.h"
#include "base/file.h"
#include "base/log.h"
#include "base/log_levels.h"
#include "base/heap.h"

namespace {
using namespace bytes;

// Keeps the stage definitions in memory and converts them to and from a flat little-endian image
// of 32-bit values. Readers go through ctpt_stage_data, whose first call loads the file unless
// ctpt_data_install has already supplied stages. ctpt_data_write and ctpt_data_parse mirror each
// other field by field, with no tags or sizes per record, so a change to one needs the same change
// in the other. ctpt_data_demo builds a small stage by hand in the same structures.
std::vector<CtptStageData> g_stages;
// Set by a load attempt even if it fails, so a missing file is tried once and not on each
// ctpt_stage_data call.
bool g_loaded = false;

struct Out {
    std::vector<uint8_t> b;
    void u32(uint32_t v) {
        const size_t n = b.size();
        b.resize(n + 4);
        put_u32le(&b[n], v);
    }
    void i32(int32_t v) { u32(uint32_t(v)); }
    void f32(float v) { u32(f32_bits(v)); }
    void vec(const Vec3& v) { f32(v.x), f32(v.y), f32(v.z); }
};

// A reader with a sticky error: after the first short read ok stays false and further reads give
// 0, so a whole record can be read and tested once. at never passes size, which keeps size - at
// from wrapping.
struct In {
    const uint8_t* p;
    size_t size, at = 0;
    bool ok = true;
    uint32_t u32() {
        if (!ok || size - at < 4) {
            ok = false;
            return 0;
        }
        const uint32_t v = get_u32le(p + at);
        at += 4;
        return v;
    }
    int32_t i32() { return int32_t(u32()); }
    float f32() {
        const float v = f32_from_bits(u32());
        return std::isfinite(v) ? v : 0.0f;  // a non-finite value would poison every distance
    }
    Vec3 vec() {
        Vec3 v;
        v.x = f32(), v.y = f32(), v.z = f32();
        return v;
    }
    // The limit is tested before the caller resizes a vector, so a corrupt count cannot ask for a
    // huge allocation. A short read sets no message here, unlike a count that is too high.
    bool count(uint32_t& n, uint32_t max, std::string& error, const char* what) {
        n = u32();
        if (!ok) return false;
        if (n > max) {
            error = std::string(what) + " count " + std::to_string(n) + " above " + std::to_string(max);
            ok = false;
            return false;
        }
        return true;
    }
};

}  // namespace

std::vector<uint8_t> ctpt_data_write(const std::vector<CtptStageData>& stages) {
    Out o;
    o.u32(0x44505443u);  // "CTPD"
    o.u32(uint32_t(stages.size()));
    for (const CtptStageData& s : stages) {
        o.u32(uint32_t(s.points.size()));
        for (const ControlPointDef& d : s.points) {
            o.vec(d.pos);
            o.f32(d.facing);
            o.f32(d.radius);
            o.u32(d.flags);
            o.i32(d.object);
            o.i32(d.zone_count);
            // All zone slots are written, used or not, which gives this part the same length in
            // every record; zone_count tells how many are in use.
            for (const CtptSubZone& z : d.zones) {
                o.vec(z.pos);
                o.f32(z.radius);
                o.f32(z.extra);
                o.i32(z.object);
            }
            o.u32(uint32_t(d.spots.size()));
            for (const SpawnSpot& sp : d.spots) {
                o.vec(sp.pos);
                o.f32(sp.facing);
                o.f32(sp.bearing);
                o.u32(sp.flags);
            }
            o.u32(uint32_t(d.pods.size()));
            for (const PodDef& p : d.pods) {
                o.vec(p.pos);
                o.f32(p.facing);
                o.u32(p.flags);
            }
            // No count goes ahead of these words: the reader fills the same fixed number of them.
            for (uint32_t w : d.render) o.u32(w);
        }
        o.u32(uint32_t(s.plants.size()));
        for (const StagePlantDef& p : s.plants) {
            o.i32(p.type);
            o.i32(p.serial);
            o.i32(p.team);
            o.f32(p.vital);
        }
    }
    // One count per stage follows, 0 included, because only the order ties rows to their stage. A
    // row is 10 values or 40 bytes, so a stage with two rows takes 84 bytes with its count.
    o.u32(0x4C434146u);  // "FACL"
    for (const CtptStageData& s : stages) {
        o.u32(uint32_t(s.facilities.size()));
        for (const FacilityRow& f : s.facilities) {
            o.vec(f.pos);
            o.vec(f.rot);
            o.f32(f.radius);
            o.f32(f.second);
            o.u32(f.flags);
            o.i32(f.object);
        }
    }
    o.u32(0x50544541u);  // "AETP"
    for (const CtptStageData& s : stages) {
        o.u32(uint32_t(s.aether.size()));
        for (const AetherPlacement& a : s.aether) {
            o.i32(a.type);
            o.vec(a.pos);
            o.vec(a.rot);
            o.f32(a.radius);
            o.f32(a.height_above);
            o.f32(a.height_below);
            o.u32(a.flags);
            o.i32(a.spare);
        }
    }
    return o.b;
}

// Failure leaves out empty, never with half-read stages. Bytes behind the Aether section are not
// looked at.
bool ctpt_data_parse(const uint8_t* data, size_t size, std::vector<CtptStageData>& out, std::string& error) {
    out.clear();
    In in{data, data ? size : 0};
    if (in.u32() != 0x44505443u) {
        // A failed read also returns 0, so ok is what tells data that is too short, or null, from
        // a wrong magic.
        error = in.ok ? "bad magic" : "truncated header";
        return false;
    }
    uint32_t stages = 0;
    if (!in.count(stages, CTPT_STAGE_COUNT, error, "stage")) return false;
    out.resize(stages);
    for (CtptStageData& s : out) {
        uint32_t points = 0;
        // Leaving the loop is enough: ok is false by now, which skips the later sections and leads
        // to the cleanup at the end.
        if (!in.count(points, CTPT_MAX_POINTS, error, "point")) break;
        s.points.resize(points);
        for (ControlPointDef& d : s.points) {
            d.pos = in.vec();
            d.facing = in.f32();
            d.radius = in.f32();
            d.flags = in.u32();
            d.object = in.i32();
            d.zone_count = in.i32();
            if (d.zone_count < 0 || d.zone_count > CTPT_MAX_ZONES) {
                if (in.ok) error = "sub-zone count " + std::to_string(d.zone_count);
                // The reads that follow then give 0, and the spawn spot count below ends the loop.
                in.ok = false;
            }
            for (CtptSubZone& z : d.zones) {
                z.pos = in.vec();
                z.radius = in.f32();
                z.extra = in.f32();
                z.object = in.i32();
            }
            uint32_t n = 0;
            if (!in.count(n, CTPT_MAX_SPOTS, error, "spawn spot")) break;
            d.spots.resize(n);
            for (SpawnSpot& sp : d.spots) {
                sp.pos = in.vec();
                sp.facing = in.f32();
                sp.bearing = in.f32();
                sp.flags = in.u32();
            }
            if (!in.count(n, CTPT_MAX_PODS, error, "pod")) break;
            d.pods.resize(n);
            for (PodDef& p : d.pods) {
                p.pos = in.vec();
                p.facing = in.f32();
                p.flags = in.u32();
            }
            for (uint32_t& w : d.render) w = in.u32();
        }
        uint32_t plants = 0;
        // ok is tested first because a break inside the points loop leaves only that loop and
        // lands here.
        if (!in.ok || !in.count(plants, CTPT_MAX_STAGE_PLANTS, error, "plant")) break;
        s.plants.resize(plants);
        for (StagePlantDef& p : s.plants) {
            p.type = in.i32();
            p.serial = in.i32();
            p.team = in.i32();
            p.vital = in.f32();
        }
    }
    // The facility section is optional: files written before it have none.
    if (in.ok && in.size - in.at >= 4) {
        // Fewer than four leftover bytes are taken as the end of the file. After a wrong magic the
        // loop below stops at its first count, since ok is already false.
        if (in.u32() != 0x4C434146u) {
            if (error.empty()) error = "unknown section";
            in.ok = false;
        }
        for (CtptStageData& s : out) {
            uint32_t n = 0;
            if (!in.count(n, CTPT_MAX_FACILITY_ROWS, error, "facility")) break;
            s.facilities.resize(n);
            for (FacilityRow& f : s.facilities) {
                f.pos = in.vec();
                f.rot = in.vec();
                f.radius = in.f32();
                f.second = in.f32();
                f.flags = in.u32();
                f.object = in.i32();
            }
        }
    }
    // The Aether placements, optional as well.
    if (in.ok && in.size - in.at >= 4) {
        // Only reached behind a facility section, so a file with Aether rows needs that section
        // even when it has no facilities.
        if (in.u32() != 0x50544541u) {
            if (error.empty()) error = "unknown section";
            in.ok = false;
        }
        for (CtptStageData& s : out) {
            uint32_t n = 0;
            if (!in.count(n, CTPT_MAX_AETHER_ROWS, error, "Aether placement")) break;
            s.aether.resize(n);
            for (AetherPlacement& a : s.aether) {
                a.type = in.i32();
                a.pos = in.vec();
                a.rot = in.vec();
                a.radius = in.f32();
                a.height_above = in.f32();
                a.height_below = in.f32();
                a.flags = in.u32();
                a.spare = in.i32();
            }
        }
    }
    if (!in.ok) {
        if (error.empty()) error = "truncated";
        out.clear();
        return false;
    }
    return true;
}

// Takes a copy, drops stages past CTPT_STAGE_COUNT and marks the data as loaded, so that
// ctpt_stage_data does not replace it with the file's.
void ctpt_data_install(const std::vector<CtptStageData>& stages) {
    g_stages = stages;
    if (g_stages.size() > size_t(CTPT_STAGE_COUNT)) g_stages.resize(CTPT_STAGE_COUNT);
    g_loaded = true;
}

void ctpt_data_clear() {
    g_stages.clear();
    g_loaded = false;
}

void ctpt_data_load() {
    g_loaded = true;
    g_stages.clear();
    uint8_t* img = load_file("rom/ctpt.bin");
    if (!img) {
        log_print(LOG_STAMP | LOG_SEV_ERROR, "ctpt: cannot read rom/ctpt.bin; stages have no control points\n");
        return;
    }
    std::string err;
    // The size is that of the last file read, so it has to be used before another file is loaded.
    if (!ctpt_data_parse(img, fs_state()->file_last_size, g_stages, err))
        log_print(LOG_STAMP | LOG_SEV_ERROR, "ctpt: rom/ctpt.bin refused (%s); stages have no control points\n",
                  err.c_str());
    mem_free(img);
}

// A stage number out of range gets a shared empty stage. The reference otherwise points into
// g_stages and must not be kept across an install, clear or load; data needed for longer has to be
// copied.
const CtptStageData& ctpt_stage_data(int stage) {
    static const CtptStageData kEmpty;
    if (!g_loaded) ctpt_data_load();
    if (stage < 0 || size_t(stage) >= g_stages.size()) return kEmpty;
    return g_stages[size_t(stage)];
}

// The order of the pushes gives the point numbers: the cores are 0 and 1, then A, B and C follow
// as 2, 3 and 4.
std::vector<CtptStageData> ctpt_data_demo() {
    CtptStageData s;
    auto point = [](Vec3 pos, float radius, uint32_t flags) {
        ControlPointDef d;
        d.pos = pos;
        d.radius = radius;
        d.flags = flags;
        return d;
    };
    // Cores at either end, each its team's base side. A spot's facing is the yaw the robot
    // appears with (yaw 0 looks along -z): each core's spot looks over the field, team 0's
    // along +z, team 1's along -z.
    ControlPointDef core0 = point({0, 0, -200}, 30, CPF_TEAM0 | CPF_CORE | CPF_NOT_ORDINARY);
    // 20 units in front of the core, towards the field, and 10 to the side.
    core0.spots.push_back({{10, 0, -180}, 3.14159265f, 0, 0});
    ControlPointDef core1 = point({0, 0, 200}, 30, CPF_TEAM1 | CPF_CORE | CPF_NOT_ORDINARY);
    core1.facing = 3.14159265f;
    core1.spots.push_back({{10, 0, 180}, 0, 0, 0});
    s.points.push_back(core0);
    s.points.push_back(core1);
    // A: team 0's base with one repair pod; B: neutral with two sub-zones and rings on them;
    // C: team 1's side, a sub-zone only.
    ControlPointDef a = point({-60, 0, -80}, 25, CPF_TEAM0 | CPF_BASE | CPF_BASE_TEAM0);
    a.pods.push_back({{-50, 0, -90}, 0, 0});
    ControlPointDef b = point({0, 0, 0}, 0, CPF_RING_ZONES);
    b.zone_count = 2;
    // The two circles of radius 15 touch at the origin and together span x from -30 to 30; the
    // point's own radius is 0.
    b.zones[0] = {{-15, 0, 0}, 15, 0, 0};
    b.zones[1] = {{15, 0, 0}, 15, 0, 0};
    ControlPointDef c = point({60, 0, 80}, 0, CPF_TEAM1);
    c.zone_count = 1;
    c.zones[0] = {{60, 0, 80}, 25, 0, 0};
    s.points.push_back(a);
    s.points.push_back(b);
    s.points.push_back(c);
    s.plants.push_back({0, 1, 0, 0});
    s.plants.push_back({1, 2, 1, 0});
    FacilityRow f0;
    f0.pos = {-80, 0, 60};
    f0.radius = 12;
    FacilityRow f1;
    f1.pos = {80, 0, -60};
    f1.radius = 12;
    f1.flags = 2;
    s.facilities = {f0, f1};
    auto aether = [](int type, Vec3 pos, uint32_t flags) {
        AetherPlacement a;
        a.type = type;
        a.pos = pos;
        a.flags = flags;
        // Type 2 alone gets an extent here: radius 8, from 2 below its position to 12 above.
        if (type == 2) a.radius = 8, a.height_above = 12, a.height_below = 2;
        return a;
    };
    s.aether = {aether(0, {-30, 0, 40}, 0), aether(0, {30, 0, -40}, 0), aether(0, {0, 0, 60}, 0),
                aether(1, {-90, 0, 0}, 0),  aether(1, {90, 0, 0}, 0),   aether(2, {0, 0, -60}, 8)};
    // There is one stage only, so once this list is installed stage 0 has points and other numbers
    // come back empty.
    return {s};
}
