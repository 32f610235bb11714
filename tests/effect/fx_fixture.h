// A running effect manager with a particle file built in memory by the project's writer.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/rand.h"
#include "effect/effect_manager.h"
#include "effect/emitter.h"
#include "effect/particle.h"
#include "effect/particle_file.h"
#include "effect/particle_file_write.h"
#include "effect/particle_internal.h"

// A record emitting one particle per frame for a long time, straight down -z from the
// origin without randomness: easy to follow by hand.
inline SubEmitterDef fx_plain_record() {
    SubEmitterDef r = particle_record_blank();
    r.life = 100;
    r.rate = 1;
    r.duration = 0;  // endless
    r.dir[2] = -127;
    r.dir2[1] = 127;
    r.flags = 1u << 9;  // no frustum test
    return r;
}

inline ParticleDefData fx_def(std::vector<SubEmitterDef> records, int dist_class = 0) {
    ParticleDefData d;
    d.head.dist_class = uint8_t(dist_class);
    for (size_t i = 0; i < records.size() && i < 6; ++i) d.head.start[i] = int8_t(i);
    d.records = std::move(records);
    return d;
}

class FxTest : public ::testing::Test {
protected:
    ParticleFile file;
    void SetUp() override {
        game_srand(1);
        ASSERT_TRUE(effect_manager_start());
    }
    void TearDown() override { effect_manager_stop(); }
    // Builds the file and restarts the particle system and groups on it.
    void use(const std::vector<ParticleDefData>& defs) {
        const std::vector<uint8_t> img = particle_file_write(defs);
        std::string err;
        ASSERT_TRUE(particle_file_parse(img.data(), img.size(), ParticleNameLookup{}, file, err)) << err;
        emitter_groups_exit();
        ASSERT_TRUE(particle_system_init_with(&file));
        ASSERT_TRUE(emitter_groups_init());
    }
    static void frames(int n) {
        for (int i = 0; i < n; ++i) effect_manager_update(nullptr);
    }
    static int live() { return particle_live_count(); }
};
