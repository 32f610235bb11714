// Control-point writer: `build` writes rom/ctpt.bin, the demo stage's control-point
// definitions (two cores, points A..C with sub-zones, one repair pod; laid onto the demo
// field's ground), its two plants and
// two recon facilities, its Aether placements (three crystals, two sprinklers, a gate), and
// rom/oso/oso_cmn.bin, the points', cores', rings' and capture
// burst's box models.
#include <cstdio>

#include "objective/ctpt_art.h"
#include "objective/ctpt_data.h"
#include "romtool.h"
#include "romtool_io.h"

namespace fs = std::filesystem;

namespace {

// The demo layout spans 400 m (cores at z = +-200); the demo stage's ground
// (data/fld/test.txt) is 200 m square about the origin. Drawn in by 0.45 across the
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

std::vector<CtptStageData> demo_on_the_demo_field() {
    std::vector<CtptStageData> stages = ctpt_data_demo();
    auto fit = [](Vec3& p) { p.x *= kDemoFieldFit, p.z *= kDemoFieldFit; };
    for (CtptStageData& st : stages) {
        for (ControlPointDef& d : st.points) {
            if ((d.flags & CPF_BASE) && (d.flags & (CPF_TEAM0 | CPF_TEAM1)) && d.spots.empty()) {
                const bool team0 = (d.flags & CPF_TEAM0) != 0;
                d.spots.push_back({{d.pos.x, d.pos.y, d.pos.z + (team0 ? kBaseSpotOffset : -kBaseSpotOffset)},
                                   team0 ? 0.0f : 3.14159265f, 0, 0});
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
    }
    return stages;
}

int write_ctpt(const fs::path& rom) {
    if (!romtool_write(rom / "ctpt.bin", ctpt_data_write(demo_on_the_demo_field()))) return 1;
    return romtool_write(rom / "oso" / "oso_cmn.bin", ctpt_demo_models()) ? 0 : 1;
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
