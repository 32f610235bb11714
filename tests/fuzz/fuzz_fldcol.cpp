// Fuzz target: collision files. Parses the input as a collision file; when it loads, runs
// each query kind over every part so the loaded grids and indices are exercised too.
#include <cstdint>
#include <string>
#include <vector>

#include "model/fldcol_internal.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<FldMesh> meshes;
    std::string err;
    if (!fldcol_parse_file(data, size, meshes, err)) return 0;
    for (const FldMesh& m : meshes) {
        FldBody body;
        body.mesh = &m;
        body.handle = 1u << 10;
        body.flags = FLDBODY_IN_USE;
        FldColQuery q;
        const Vec3 c = m.centre;
        const float r = m.radius > 0.0f && m.radius < 1e6f ? m.radius : 1.0f;
        const Vec3 above = {c.x, c.y + r + 1.0f, c.z};
        const Vec3 below = {c.x + r * 0.25f, c.y - r - 1.0f, c.z - r * 0.25f};
        float y = below.y;
        fgeom_ground(q, &body, above, y);
        y = above.y;
        fgeom_ceiling(q, &body, below, y);
        Vec3 end = below;
        fgeom_segment(q, &body, above, end);
        fgeom_segment_test(q, &body, above, below);
        Vec3 p = c;
        fgeom_sphere_push(q, &body, p, r * 0.5f, 0, nullptr, nullptr);
        fgeom_sphere_touch(q, &body, c, r * 0.5f);
        uint32_t ids[FLDCOL_HIT_LIST_MAX];
        q.hit_count = 0;
        fgeom_sphere_hits(q, &body, c, r * 0.5f, {0, 1, 0}, ids);
        Vec3 out;
        fgeom_swept_sphere(q, &body, above, below, r * 0.1f, out);
        fgeom_thick_segment(q, &body, above, below, r * 0.1f, out);
    }
    return 0;
}
