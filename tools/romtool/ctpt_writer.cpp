// Control-point writer: `build` writes rom/ctpt.bin, the demo stage's control-point
// definitions (two cores, points A..C with sub-zones, one repair pod; laid onto the demo
// field's ground), its two plants and
// two recon facilities, its Aether placements (three crystals, two sprinklers, a gate), and
// rom/oso/oso_cmn.bin, the points', cores', rings' and capture
// burst's box models.
#include <cmath>
#include <cstdio>

#include "objective/ctpt_art.h"
#include "objective/ctpt_data.h"
#include "romtool.h"
#include "romtool_io.h"

namespace fs = std::filesystem;

namespace {

// The demo layout spans 400 m (cores at z = +-200); the demo stage's ground
// (data/fld/test.txt) is 240 m square about the origin, walled. Drawn in by 0.45 across the
// ground plane, every point, spot, pod, zone, facility and placement stands on it (the
// cores at +-90, their spots at +-81): a robot placed beyond the ground falls for ever.
constexpr float kDemoFieldFit = 0.45f;
// The neutral point B (the one with ring sub-zones) moved 60 towards team 1's core before the
// fit (27 m on the ground): half-way between the cores both sides meet and hold their fire
// lines short of it, so in a one-minute battle it never changed hands; on team 1's half
// that team reaches it first and takes it.
constexpr float kNeutralPointShift = 60.0f;
// A base the pilot can sortie to gets a spawn spot of its own (the demo definitions give the
// cores theirs only): on the point's pad, this far from its centre towards the other team's
// core, facing it as that team's core spot does.
constexpr float kBaseSpotOffset = 10.0f;

// Spawn spots on the ground (metres, after the fit): each core's row beside its first spot
// and a ring round the neutral point B (the free-for-all draws among every point with spots,
// and B has none of its own), clear of the field's boxes; facing the way the core's own spot
// faces, on B towards its centre. With one spot a core, every robot of a side (and in a
// free-for-all every robot) appeared on one of two spots, inside each other.
void add_spawn_spots(CtptStageData& st) {
    auto spot = [](float x, float z, float facing, const Vec3& centre) {
        SpawnSpot s{};
        s.pos = {x, 0, z};
        s.facing = facing;
        s.bearing = -std::atan2(x - centre.x, z - centre.z);
        return s;
    };
    for (ControlPointDef& d : st.points) {
        if ((d.flags & CPF_CORE) && !d.spots.empty()) {
            const SpawnSpot first = d.spots.front();
            const float back = d.pos.z < 0 ? -1.0f : 1.0f;  // the core's side of the field
            for (const float dx : {-18.0f, -9.0f, 9.0f})
                d.spots.push_back(spot(first.pos.x + dx, first.pos.z, first.facing, d.pos));
            for (const float dx : {-13.5f, -4.5f, 4.5f, 13.5f})
                d.spots.push_back(spot(first.pos.x + dx, first.pos.z - back * 7.0f, first.facing, d.pos));
        } else if ((d.flags & CPF_RING_ZONES) && d.spots.empty()) {
            constexpr float kRing = 12.0f;
            for (int k = 0; k < 8; ++k) {
                const float a = (float(k) + 0.5f) * 0.78539816f;
                const float x = d.pos.x + kRing * std::sin(a), z = d.pos.z + kRing * std::cos(a);
                // Facing the point's centre: the yaw whose -z axis points from the spot to it.
                d.spots.push_back(spot(x, z, std::atan2(x - d.pos.x, z - d.pos.z), d.pos));
            }
        }
    }
}

std::vector<CtptStageData> demo_on_the_demo_field() {
    std::vector<CtptStageData> stages = ctpt_data_demo();
    auto fit = [](Vec3& p) { p.x *= kDemoFieldFit, p.z *= kDemoFieldFit; };
    for (CtptStageData& st : stages) {
        for (ControlPointDef& d : st.points) {
            if ((d.flags & CPF_BASE) && (d.flags & (CPF_TEAM0 | CPF_TEAM1)) && d.spots.empty()) {
                const bool team0 = (d.flags & CPF_TEAM0) != 0;
                d.spots.push_back({{d.pos.x, d.pos.y, d.pos.z + (team0 ? kBaseSpotOffset : -kBaseSpotOffset)},
                                   team0 ? 3.14159265f : 0.0f, 0, 0});
            }
            if (d.flags & CPF_RING_ZONES) {
                d.pos.z += kNeutralPointShift;
                for (CtptSubZone& z : d.zones) z.pos.z += kNeutralPointShift;
            }
            fit(d.pos);
            for (SpawnSpot& sp : d.spots) fit(sp.pos);
            for (PodDef& pd : d.pods) fit(pd.pos);
            for (CtptSubZone& z : d.zones) fit(z.pos);
        }
        for (FacilityRow& r : st.facilities) fit(r.pos);
        for (AetherPlacement& a : st.aether) fit(a.pos);
        add_spawn_spots(st);
    }
    return stages;
}

int write_ctpt(const fs::path& rom) {
    if (!romtool_write(rom / "ctpt.bin", ctpt_data_write(demo_on_the_demo_field()))) return 1;
    const bool ok = romtool_write(rom / "oso" / "oso_cmn.bin", ctpt_demo_models()) &&
                    romtool_write(rom / "oso" / "oso_aether.bin", aether_demo_models()) &&
                    romtool_write(rom / "oso" / "oso_chip.bin", chip_demo_models()) &&
                    romtool_write(rom / "oso" / "oso_bullet.bin", bullet_demo_models());
    return ok ? 0 : 1;
}
}  // namespace

int ctpt_build(const fs::path&, const fs::path& rom) { return write_ctpt(rom); }

int ctpt_run(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: romtool ctpt OUT_ROM_DIR\n");
        return 2;
    }
    return write_ctpt(argv[1]);
}
