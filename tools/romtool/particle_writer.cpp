// Particle-file writer: generates the demo rom/efc_particle.bin from code. It holds one
// definition per particle kind and vertex format the kind builds (format 0 included, through
// its material's default), then definitions that exercise children, start lists, object
// records, scaling and the colour multiplier.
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

std::vector<ParticleDefData> demo_defs() {
    std::vector<ParticleDefData> defs;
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
