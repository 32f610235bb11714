// Particle-file writer: generates the demo rom/efc_particle.bin from code. The emitter indices
// the game spawns hold a look that reads as their role (flame, dust, spark, smoke, explosion,
// beam, glow, water); every other index below the test set is a blank definition. After them
// sits the test set: one definition per particle kind and vertex format the kind builds
// (format 0 included, through its material's default), then definitions that exercise
// children, start lists, object records, scaling and the colour multiplier.
#include <cstdio>
#include <cstring>

#include "effect/particle_file_write.h"
#include "romtool.h"
#include "romtool_io.h"

namespace fs = std::filesystem;

namespace {

// Material whose default format is f (format 0 records take it from the material).
int material_for_format(int f) {
    static const int kMat[7] = {-1, 1, 5, 0, 4, 2, 3};
    return kMat[f];
}

ParticleDefData one(SubEmitterDef r, const char* name) {
    ParticleDefData d;
    d.records.push_back(r);
    d.head.start[0] = 0;
    d.name = name;
    return d;
}

// ---- the looks of the spawned indices ----
enum Role { R_BLANK, R_FLAME, R_DUST, R_SPARK, R_SMOKE, R_EXPLOSION, R_BEAM, R_GLOW, R_WATER, R_TRAIL };

struct RoleRange {
    int first, last;
    Role role;
};

// The indices the effect code spawns, by what they show: the boosters, the surface rows
// (steps, skids, landings, hover), the arms rows (muzzle, bullet, case, trail, bursts,
// sparks, splash, shock wave, beam colours), the damage states and the field's effects.
constexpr RoleRange kRoles[] = {
    {3, 3, R_WATER}, {11, 11, R_WATER}, {20, 20, R_EXPLOSION}, {21, 21, R_SPARK}, {22, 22, R_EXPLOSION},
    {23, 23, R_DUST}, {29, 29, R_SPARK}, {30, 30, R_GLOW}, {31, 31, R_TRAIL}, {32, 32, R_SPARK},
    {33, 33, R_BEAM}, {34, 34, R_SMOKE}, {35, 35, R_FLAME}, {36, 36, R_GLOW}, {37, 37, R_SPARK},
    {40, 50, R_BEAM}, {52, 52, R_EXPLOSION}, {56, 79, R_FLAME}, {84, 84, R_GLOW}, {85, 90, R_SMOKE},
    {91, 92, R_EXPLOSION}, {93, 121, R_DUST}, {122, 123, R_GLOW}, {124, 124, R_FLAME}, {125, 126, R_DUST},
    {936, 936, R_SPARK}, {954, 954, R_GLOW}, {1052, 1056, R_DUST}, {1063, 1070, R_DUST},
    {1071, 1072, R_FLAME}, {1295, 1295, R_GLOW}, {1511, 1543, R_DUST}, {1562, 1569, R_GLOW},
    {1571, 1576, R_GLOW}, {1581, 1581, R_FLAME}, {1582, 1586, R_DUST}, {1595, 1596, R_SMOKE},
    {1607, 1607, R_GLOW}, {1608, 1609, R_EXPLOSION}, {1624, 1625, R_EXPLOSION}, {1630, 1631, R_GLOW},
    {1791, 1791, R_GLOW}, {1807, 1807, R_SPARK}, {1839, 1839, R_SMOKE}, {1854, 1854, R_GLOW},
    {1859, 1862, R_SMOKE}, {1969, 1969, R_FLAME}, {1984, 1984, R_FLAME}, {2005, 2005, R_GLOW},
    {2013, 2016, R_SMOKE}, {2017, 2018, R_GLOW}, {2020, 2020, R_TRAIL}, {2027, 2027, R_GLOW},
    {2036, 2042, R_EXPLOSION}, {2235, 2236, R_SPARK},
    {2249, 2260, R_SMOKE}, {2281, 2282, R_FLAME}, {2303, 2304, R_FLAME}, {2437, 2437, R_FLAME},
    {2553, 2553, R_FLAME}, {2556, 2556, R_SMOKE}, {2614, 2614, R_SMOKE},
};
// The test set starts here, past every spawned index.
constexpr int kTestSetFirst = 2700;

struct Look {
    uint8_t kind, blend;  // blend 0 alpha, 1 additive
    int16_t life;
    float rate, duration, speed;
    float size_start, size_end;
    uint32_t colour_start, colour_end;
    uint8_t spread;
    float accel_y, drag;
    uint8_t colour_curve, alpha_curve;
    int8_t dir_y;  // emission along the spawn direction (0) or up (127)
};

// Colour only (material 1, format 1): the demo set has no particle textures.
SubEmitterDef look_record(const Look& l) {
    SubEmitterDef r = particle_record_blank();
    r.kind = l.kind;
    r.material = 1;
    r.format = 1;
    r.blend = l.blend;
    r.life = l.life;
    r.life_random = 64;
    r.rate = l.rate;
    r.duration = l.duration;
    r.speed = l.speed;
    r.speed_random = 96;
    r.size_random = 64;
    r.angle_random = 255;
    for (int k = 0; k < 3; ++k) {
        r.size_start[k] = l.size_start;
        r.size_end[k] = l.size_end;
        r.spread[k] = l.spread;
    }
    r.colour_start = l.colour_start;
    r.colour_end = l.colour_end;
    r.size_curve = 5;  // grows fast, then settles
    r.colour_curve = l.colour_curve;
    r.alpha_curve = l.alpha_curve;
    r.accel[1] = l.accel_y;
    r.drag = l.drag;
    if (l.dir_y) {
        r.dir[1] = l.dir_y;
        r.dir2[2] = 127;
    } else {
        r.dir[2] = 127;
        r.dir2[1] = 127;
    }
    return r;
}

//                               kind blend life rate dur  speed size     end    colour start  end          spread accel drag cc ac up
constexpr Look kFlame     = {1, 1, 10, 2.0f, 0, 7.0f, 0.30f, 0.08f, 0xC0FFC040u, 0x00FF2800u, 14, 0, 0, 4, 1, 0};
constexpr Look kDust      = {1, 0, 40, 6.0f, 3, 1.5f, 0.30f, 1.20f, 0xB0B09878u, 0x00806850u, 110, 0.6f, 0.04f, 1, 1, 127};
constexpr Look kSpark     = {1, 1, 14, 12.0f, 1, 14.0f, 0.10f, 0.04f, 0xFFFFF0A0u, 0x00FF9010u, 127, -9.8f, 0, 1, 4, 0};
constexpr Look kSmoke     = {1, 0, 60, 0.5f, 600, 1.2f, 0.40f, 1.60f, 0xA0585858u, 0x00303030u, 24, 1.5f, 0.02f, 1, 1, 127};
constexpr Look kFireball  = {1, 1, 24, 12.0f, 1, 5.0f, 0.80f, 2.50f, 0x90FF9828u, 0x00A01800u, 127, 0, 0.05f, 5, 1, 0};
constexpr Look kAfterSmoke = {1, 0, 70, 6.0f, 2, 2.0f, 0.80f, 2.80f, 0x90404040u, 0x00282828u, 127, 1.0f, 0.04f, 1, 1, 127};
constexpr Look kBeam      = {1, 1, 8, 2.0f, 0, 0.5f, 0.20f, 0.12f, 0xFFC0E0FFu, 0x002060FFu, 8, 0, 0, 1, 1, 0};
constexpr Look kGlow      = {1, 1, 4, 1.0f, 1, 0, 0.60f, 0.90f, 0xFFFFF0B0u, 0x00FFA040u, 0, 0, 0, 1, 1, 0};
constexpr Look kWater     = {1, 0, 30, 10.0f, 1, 6.0f, 0.15f, 0.45f, 0xC0D0E8FFu, 0x0080A0FFu, 60, -9.8f, 0, 1, 1, 127};
constexpr Look kTrail     = {1, 1, 6, 1.0f, 0, 0, 0.08f, 0.04f, 0xFFFFE080u, 0x00FF8000u, 0, 0, 0, 1, 1, 0};

ParticleDefData role_def(Role role, int index) {
    ParticleDefData d;
    static const char* kNames[] = {"", "flame", "dust", "spark", "smoke", "explosion", "beam", "glow", "water", "trail"};
    char name[32];
    std::snprintf(name, sizeof name, "%s_%d", kNames[role], index);
    d.name = name;
    if (role == R_BLANK) return d;
    switch (role) {
        case R_FLAME: d.records = {look_record(kFlame)}; break;
        case R_DUST: d.records = {look_record(kDust)}; break;
        case R_SPARK: d.records = {look_record(kSpark)}; break;
        case R_SMOKE: d.records = {look_record(kSmoke)}; break;
        case R_EXPLOSION:  // a fireball, its sparks and the smoke after it
            d.records = {look_record(kFireball), look_record(kSpark), look_record(kAfterSmoke)};
            d.head.start[1] = 1;
            d.head.start[2] = 2;
            break;
        case R_BEAM: d.records = {look_record(kBeam)}; break;
        case R_GLOW: d.records = {look_record(kGlow)}; break;
        case R_WATER: d.records = {look_record(kWater)}; break;
        case R_TRAIL: d.records = {look_record(kTrail)}; break;
        default: break;
    }
    d.head.start[0] = 0;
    return d;
}

std::vector<ParticleDefData> role_defs() {
    std::vector<ParticleDefData> defs;
    for (int i = 0; i < kTestSetFirst; ++i) {
        Role role = R_BLANK;
        for (const RoleRange& r : kRoles)
            if (i >= r.first && i <= r.last) role = r.role;
        defs.push_back(role_def(role, i));
    }
    // Blank definitions carry no name: the file stays small and a blank reads as blank.
    for (ParticleDefData& d : defs)
        if (d.records.empty()) d.name.clear();
    return defs;
}

std::vector<ParticleDefData> demo_defs() {
    std::vector<ParticleDefData> defs = role_defs();
    char name[32];
    for (int kind = 0; kind < PARTICLE_KINDS; ++kind) {
        const uint32_t formats = particle_kind_formats(kind) ? particle_kind_formats(kind) : (1u << 1);
        for (int f = 1; f < PARTICLE_FORMATS; ++f) {
            if (!(formats & (1u << f))) continue;
            for (bool by_material : {false, true}) {
                SubEmitterDef r = particle_record_blank();
                r.kind = uint8_t(kind);
                r.format = by_material ? 0 : uint8_t(f);
                r.material = uint8_t(material_for_format(f));
                r.size_curve = uint8_t((kind + f) % PARTICLE_CURVES);
                r.colour_curve = uint8_t((kind * 3 + f) % PARTICLE_CURVES);
                r.alpha_curve = uint8_t((kind * 5 + f) % PARTICLE_CURVES);
                r.blend = uint8_t(kind % 4);
                r.life = int16_t(20 + kind * 4);
                r.life_random = 64;
                r.rate = 0.5f + 0.25f * float(f);
                r.speed = 2.0f + float(kind);
                r.accel[1] = -9.8f;
                r.dir[1] = 127;
                r.dir2[2] = 127;
                r.spread[0] = r.spread[2] = 40;
                r.colour_start = 0xFFFFC080u;
                r.colour_end = 0x00FF4000u;
                r.size_end[0] = r.size_end[1] = r.size_end[2] = 2.5f;
                r.dir_pattern = uint8_t(kind % 11);
                std::snprintf(name, sizeof name, "kind%d_fmt%d%s", kind, f, by_material ? "_mat" : "");
                defs.push_back(one(r, name));
            }
        }
    }
    // A trail that starts a spark child from each particle, which in turn starts a smoke
    // child; two start entries, one empty slot between them.
    {
        ParticleDefData d;
        d.name = "children";
        SubEmitterDef a = particle_record_blank();
        a.kind = 13;
        a.child[0] = 0;
        a.child[1] = 0;
        SubEmitterDef b = particle_record_blank();
        b.kind = 4;
        b.child[0] = 0;
        SubEmitterDef c = particle_record_blank();
        c.kind = 2;
        c.format = 5;
        d.records = {a, b, c};
        d.head.start[0] = 0;
        d.head.start[2] = 2;
        d.head.dist_class = 21;
        defs.push_back(d);
    }
    // Start list of every record, out of order, with scale and colour multiplier.
    {
        ParticleDefData d;
        d.name = "start_list";
        for (int k = 0; k < 6; ++k) {
            SubEmitterDef r = particle_record_blank();
            r.kind = uint8_t(1 + k);
            d.records.push_back(r);
            d.head.start[k] = int8_t(5 - k);
        }
        d.head.scale = 1.5f;
        d.head.rate = 0.5f;
        d.head.colour_mul = 0xFF80C0FFu;
        d.head.dist_class = 7;
        defs.push_back(d);
    }
    // No start entry: a request makes an empty group.
    {
        ParticleDefData d = one(particle_record_blank(), "empty_start");
        d.head.start[0] = -1;
        defs.push_back(d);
    }
    // Scene-object particles (drawn by model placement, no vertex format).
    {
        SubEmitterDef r = particle_record_blank();
        r.tex_source = 1;
        r.kind = 5;
        r.format = 0;
        r.material = 5;
        defs.push_back(one(r, "objects"));
    }
    // Life from layer 0's texture frames; distance-driven emission.
    {
        SubEmitterDef r = particle_record_blank();
        r.life = -1;
        r.flags = 1u << 1;
        r.rate = 0.25f;
        defs.push_back(one(r, "frames_life"));
    }
    return defs;
}

int write_particles(const fs::path& rom) {
    return romtool_write(rom / "efc_particle.bin", particle_file_write(demo_defs())) ? 0 : 1;
}

}  // namespace

int particle_build(const fs::path&, const fs::path& rom) { return write_particles(rom); }

int particle_run(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: romtool particle OUT_DIR\n");
        return 2;
    }
    return write_particles(argv[1]);
}
