// Particle instances, emission and ageing, emitter groups, and the effect manager's ids,
// list cap and owner release, on files written by the project's own writer.
#include <cmath>
#include <deque>
#include <functional>

#include "effect/locator.h"
#include "fx_fixture.h"

namespace {

constexpr uint32_t kDistance = 1u << 1;

EmitterParams at(const float* pos) {
    EmitterParams p;
    emitter_params_init(&p, 0);
    p.position = pos;
    p.spawn_cull = 0;
    return p;
}

const float kOrigin[3] = {0, 0, -10};

TEST_F(FxTest, TimeDrivenEmissionFollowsRateDurationAndRateScale) {
    SubEmitterDef r = fx_plain_record();
    r.rate = 0.5f;
    r.duration = 10;
    use({fx_def({r})});
    uint32_t h = 0;
    ASSERT_EQ(emitter_spawn(&h, 0, 0, at(kOrigin)), 1);
    // One every other frame; the last half-step is cut by the remaining time x rate cap,
    // so the tenth frame emits nothing.
    const int want[10] = {0, 1, 1, 2, 2, 3, 3, 4, 4, 4};
    for (int f = 0; f < 10; ++f) {
        frames(1);
        EXPECT_EQ(live(), want[f]) << "frame " << f + 1;
    }
    frames(10);
    EXPECT_EQ(live(), 4);

    // Rate scale 0.1: rate x duration is 0.5, so both become 1: exactly one particle.
    emitter_kill(&h);
    frames(2);
    EmitterParams p = at(kOrigin);
    p.rate_scale = 0.1f;
    ASSERT_EQ(emitter_spawn(&h, 0, 0, p), 1);
    frames(12);
    EXPECT_EQ(live(), 1);
}

TEST_F(FxTest, DistanceDrivenEmissionSpacesAlongThePathAndCapsAtSixteen) {
    SubEmitterDef r = fx_plain_record();
    r.flags |= kDistance;
    r.rate = 2;  // one particle every 2 units
    use({fx_def({r})});
    struct Case {
        float to;
        int want;
    } cases[] = {{10, 5}, {100, 16}};
    for (const Case& c : cases) {
        uint32_t h = 0;
        ASSERT_EQ(emitter_spawn(&h, 0, 0, at(kOrigin)), 1);
        const float to[3] = {c.to, 0, -10};
        emitter_move_distance_driven(&h, to);
        frames(1);
        EXPECT_EQ(live(), c.want) << c.to;
        emitter_kill(&h);
        frames(2);
        ASSERT_EQ(live(), 0);
    }
}

TEST_F(FxTest, ASeededParticleMovesAsComputedByHand) {
    SubEmitterDef r = fx_plain_record();
    r.rate = 1;
    r.duration = 1;  // single shot
    r.speed = 60;    // one unit per frame along -z
    r.accel[1] = -3600;  // one unit per frame squared down
    r.colour_start = r.colour_end = 0xFF804020;
    use({fx_def({r})});
    ASSERT_EQ(emitter_fire(0, 0, at(kOrigin)), 1);
    frames(5);  // born in the first update (not aged), then four frames of age
    ASSERT_EQ(live(), 1);
    ParticleSystem& s = particle_sys();
    Particle& p = s.particles[0];
    EmitterInstance& in = s.instances[p.owner];
    EXPECT_FLOAT_EQ(p.age, 4.0f);
    ASSERT_TRUE(particle_evaluate(in, p));
    // velocity = g a + U = (0, -4, -1); position = S + velocity x a
    EXPECT_NEAR(particle_eval.local[0], 0.0f, 1e-5);
    EXPECT_NEAR(particle_eval.local[1], -16.0f, 1e-4);
    EXPECT_NEAR(particle_eval.local[2], -14.0f, 1e-4);
    EXPECT_NEAR(particle_eval.V[1], -4.0f, 1e-5);
    EXPECT_NEAR(particle_eval.C[0], 0x80 * 32 * 0.00012254903f, 1e-5);
    EXPECT_NEAR(particle_eval.C[1], 0x40 * 32 * 0.00012254903f, 1e-5);
    EXPECT_NEAR(particle_eval.C[3], 8160 * 0.00012254903f, 1e-5);
    frames(100);
    EXPECT_EQ(live(), 0);  // life 100 frames
}

TEST_F(FxTest, KillRemovesParticlesThenFreesTheInstanceAndTimeScaleZeroFreezes) {
    use({fx_def({fx_plain_record()})});
    uint32_t h = 0;
    ASSERT_EQ(emitter_spawn(&h, 0, 0, at(kOrigin)), 1);
    frames(4);
    ASSERT_EQ(live(), 4);
    const float age = particle_sys().particles[0].age;
    effect_manager->time_scale = 0;
    frames(3);
    EXPECT_EQ(live(), 4);
    EXPECT_EQ(particle_sys().particles[0].age, age);
    effect_manager->time_scale = 1;
    uint32_t ids[EMITTER_GROUP_IDS];
    ASSERT_EQ(emitter_group_instances(h, ids), 1);
    uint32_t id = ids[0];
    ASSERT_EQ(instance_kill(&id), 1);
    EXPECT_EQ(id, 0u);
    EXPECT_EQ(particle_instance_count(), 1);
    frames(1);
    EXPECT_EQ(live(), 0);
    EXPECT_EQ(particle_instance_count(), 1);
    frames(1);
    EXPECT_EQ(particle_instance_count(), 0);
}

TEST_F(FxTest, PoolsRefuseTheInstanceAndParticleBeyondTheirSize) {
    SubEmitterDef r = fx_plain_record();
    r.rate = 40000;
    use({fx_def({r})});
    EmitterParams p = at(kOrigin);
    ASSERT_NE(instance_create_by_number(0, 0, 0, p), 0u);
    frames(1);
    EXPECT_EQ(live(), PARTICLE_MAX);
    for (int i = 1; i < PARTICLE_INSTANCES; ++i) ASSERT_NE(instance_create_by_number(0, 0, 0, p), 0u) << i;
    EXPECT_EQ(instance_create_by_number(0, 0, 0, p), 0u);
    EXPECT_EQ(instance_create_by_number(0, 1, 0, p), 0u);       // past the record count
    EXPECT_EQ(instance_create_by_number(0, 0x8000, 0, p), 0u);  // bit 15
    EXPECT_EQ(instance_create_by_number(5, 0, 0, p), 0u);       // no such definition
}

TEST_F(FxTest, GroupHandlesGoStaleOnReuseAndCullingFollowsTheClassTables) {
    SubEmitterDef r = fx_plain_record();
    ParticleDefData near = fx_def({r}, 1);  // spawn cull 100
    ParticleDefData never = fx_def({r}, 7);  // spawn cull 0
    use({near, never});
    uint32_t h1 = 0;
    ASSERT_EQ(emitter_spawn(&h1, 0, 0, at(kOrigin)), 1);
    uint32_t copy = h1;
    emitter_kill(&h1);
    EXPECT_EQ(h1, 0u);
    frames(1);
    uint32_t h2 = 0;
    ASSERT_EQ(emitter_spawn(&h2, 0, 0, at(kOrigin)), 1);
    EXPECT_EQ(h2 & 0xFFFF, copy & 0xFFFF);  // the freed group is reused first
    EXPECT_NE(h2, copy);
    EXPECT_EQ(emitter_group_lookup(copy), nullptr);
    emitter_kill(&copy);  // stale: clears the variable, leaves the new group alone
    EXPECT_EQ(copy, 0u);
    EXPECT_NE(emitter_group_lookup(h2), nullptr);

    const float far[3] = {0, 0, -150};
    struct Case {
        int def;
        float cull;
        int want;
    } cases[] = {{0, -1, 0}, {0, 0, 1}, {0, 200, 1}, {1, -1, 1}};
    for (const Case& c : cases) {
        EmitterParams p = at(far);
        p.spawn_cull = c.cull;
        uint32_t h = 0;
        EXPECT_EQ(emitter_spawn(&h, c.def, 0, p), c.want) << c.def << " " << c.cull;
        emitter_kill(&h);
    }
}

TEST_F(FxTest, DirectionPatternsFillAGroupUpToTwelve) {
    SubEmitterDef r = fx_plain_record();
    r.dir_pattern = 8;  // the plain copy and six directions
    use({fx_def({r, r, r, r, r, r})});
    uint32_t h = 0;
    ASSERT_EQ(emitter_spawn(&h, 0, 0, at(kOrigin)), 1);
    uint32_t ids[EMITTER_GROUP_IDS];
    EXPECT_EQ(emitter_group_instances(h, ids), 12);
    EXPECT_EQ(particle_instance_count(), 12);
    // The six pattern directions fan out across the frame's z axis, tipped 15 degrees.
    for (int i = 1; i < 7; ++i) {
        const EmitterInstance& in = particle_sys().instances[ids[i] & 0xFFFF];
        EXPECT_NEAR(std::fabs(in.dir[2]), std::sin(15 * M_PI / 180), 1e-4) << i;
        EXPECT_NEAR(std::hypot(in.dir[0], in.dir[1]), std::cos(15 * M_PI / 180), 1e-4) << i;
    }
}

TEST_F(FxTest, EvaluationCullsByDepthAndBouncesOnce) {
    SubEmitterDef r = fx_plain_record();
    r.flags = 0;  // frustum test on
    r.duration = 1;
    use({fx_def({r})});
    struct Case {
        float z;
        bool drawn;
    } cases[] = {{-0.05f, false}, {-600, false}, {-100, true}};
    for (const Case& c : cases) {
        const float pos[3] = {0, 0, c.z};
        ASSERT_EQ(emitter_fire(0, 0, at(pos)), 1);
        frames(1);
        ParticleSystem& s = particle_sys();
        Particle& p = s.particles[live() - 1];
        EXPECT_EQ(particle_evaluate(s.instances[p.owner], p), c.drawn) << c.z;
    }

    // A bouncing particle falling through the plane y = 0: its life restarts at the plane
    // with half its reflected speed, and it does not bounce again.
    SubEmitterDef b = fx_plain_record();
    b.duration = 1;
    b.speed = 60;
    b.dir[2] = 0;
    b.dir[1] = -127;  // straight down, one unit per frame
    use({fx_def({b})});
    const float above[3] = {0, 2.5f, -10};
    const float plane[4] = {0, 1, 0, 0};
    EmitterParams p = at(above);
    p.clip_plane = plane;
    ASSERT_EQ(emitter_fire(0, 0, p), 1);
    frames(5);  // age 4: y = -1.5
    ParticleSystem& s = particle_sys();
    Particle& q = s.particles[0];
    q.flags |= PP_BOUNCE;
    EmitterInstance& in = s.instances[q.owner];
    ASSERT_TRUE(particle_evaluate(in, q));
    EXPECT_EQ(q.age, 0.0f);
    EXPECT_FALSE(q.flags & PP_BOUNCE);
    EXPECT_NEAR(q.spawn[1], 0.0f, 1e-5);
    EXPECT_NEAR(q.vel[1], 0.5f, 1e-5);  // 0.5 v - (n . v) n with v = (0, -1, 0)
    q.age = 10;  // below the plane again: hidden, no second bounce
    q.vel[1] = -1;
    EXPECT_FALSE(particle_evaluate(in, q));
}

TEST_F(FxTest, GroupOperationsStepTheirInstances) {
    SubEmitterDef endless = fx_plain_record();
    SubEmitterDef timed = fx_plain_record();
    timed.duration = 50;
    use({fx_def({endless, timed})});
    uint32_t h = 0;
    ASSERT_EQ(emitter_spawn(&h, 0, 0, at(kOrigin)), 1);
    uint32_t ids[EMITTER_GROUP_IDS];
    ASSERT_EQ(emitter_group_instances(h, ids), 2);
    ParticleSystem& s = particle_sys();
    EmitterInstance& a = s.instances[ids[0] & 0xFFFF];
    EmitterInstance& b = s.instances[ids[1] & 0xFFFF];

    emitter_set_paused(&h, true);
    frames(3);
    EXPECT_EQ(live(), 0);
    emitter_set_paused(&h, false);
    const float to[3] = {5, 0, -10};
    emitter_set_origin(&h, to);
    EXPECT_EQ(a.origin[0], 5.0f);
    const float dir[3] = {1, 0, 0};
    emitter_set_direction(&h, dir);
    EXPECT_EQ(b.dir[0], 1.0f);
    frames(2);
    EXPECT_EQ(live(), 4);
    EXPECT_EQ(emitter_set_hidden(&h, true), 1);
    effect_manager_draw(nullptr);
    EXPECT_GT(s.batches[a.batch].vertex_total, 0);  // still counted, nothing written
    EXPECT_EQ(emitter_set_hidden(&h, false), 1);

    uint32_t copy = h;
    emitter_detach(&copy);
    EXPECT_EQ(copy, 0u);
    frames(1);
    EXPECT_TRUE(a.flags & PI_FINISHED);   // endless: released
    EXPECT_FALSE(b.flags & PI_FINISHED);  // timed: runs to its end
    EXPECT_EQ(emitter_group_lookup(h), nullptr);
    uint32_t stale = h;
    EXPECT_EQ(emitter_set_hidden(&stale, true), 0);
}

TEST_F(FxTest, RecordsWithEqualMaterialsShareABatch) {
    SubEmitterDef a = fx_plain_record();
    SubEmitterDef b = a;
    b.life = 7;  // not part of the material
    SubEmitterDef c = a;
    c.blend = 1;
    SubEmitterDef d = a;
    d.flags |= 1u << 13;  // another render pass
    use({fx_def({a}), fx_def({b}), fx_def({c}), fx_def({d})});
    const ParticleSystem& s = particle_sys();
    EXPECT_EQ(s.frames[0].batch, s.frames[1].batch);
    EXPECT_NE(s.frames[0].batch, s.frames[2].batch);
    EXPECT_NE(s.frames[0].batch, s.frames[3].batch);
    EXPECT_EQ(s.batches[s.frames[2].batch].sort_key, 110);
    EXPECT_EQ(s.batches[s.frames[3].batch].pass, 7);
    int count = 0;
    ASSERT_NE(instance_frames_of(0, &count), nullptr);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(instance_frames_of(9, &count), nullptr);
}

// An effect for the manager's tests: counts its calls and optionally spawns.
struct Counts {
    int start = 0, update = 0, finish = 0, deleted = 0;
};
// Effects a test leaves alive are finished by the fixture's teardown, after the test's own
// frame is gone: their counts live on.
Counts& fresh_counts() {
    static std::deque<Counts> kept;
    return kept.emplace_back();
}
class TestEffect : public Effect {
public:
    Counts* c;
    int start_result;
    std::function<void()> on_start, on_update;
    TestEffect(Counts* counts, int result = 1) : c(counts), start_result(result) {}
    ~TestEffect() override { c->deleted++; }
    int start() override {
        c->start++;
        if (on_start) on_start();
        return start_result;
    }
    int update() override {
        c->update++;
        if (on_update) on_update();
        return 1;
    }
    int finish() override {
        c->finish++;
        return 1;
    }
};

TEST_F(FxTest, AKilledEffectsIdIsRefusedEvenAfterItsSlotIsReused) {
    Counts& c = fresh_counts();
    uint32_t id = efc_spawn_effect(new TestEffect(&c), LocatorTriple{});
    ASSERT_NE(id, 0u);
    ASSERT_NE(effect_from_id(id), nullptr);
    uint32_t kept = id;
    effect_kill_ref(&id);
    EXPECT_EQ(id, 0u);
    frames(1);
    EXPECT_EQ(c.update, 0);  // killed before the pass: skipped, then finished and deleted
    EXPECT_EQ(c.finish, 1);
    EXPECT_EQ(c.deleted, 1);
    EXPECT_EQ(effect_from_id(kept), nullptr);
    Counts& c2 = fresh_counts();
    const uint32_t again = efc_spawn_effect(new TestEffect(&c2), LocatorTriple{});
    EXPECT_EQ(again & 0xFFFF, kept & 0xFFFF);
    EXPECT_NE(again, kept);
    EXPECT_EQ(effect_from_id(kept), nullptr);
    uint32_t stale = kept;
    effect_kill_ref(&stale);  // reaches nothing
    EXPECT_EQ(effect_from_id(again)->alive, 1);
}

TEST_F(FxTest, SpawnRuleListPassesAndExit) {
    Counts& refused = fresh_counts();
    EXPECT_EQ(efc_spawn_effect(new TestEffect(&refused, 0), LocatorTriple{}), 0u);
    EXPECT_EQ(refused.finish, 0);
    EXPECT_EQ(refused.deleted, 1);
    EXPECT_EQ(effect_count(), 0);

    Counts &parent = fresh_counts(), &child = fresh_counts();
    auto* p = new TestEffect(&parent);
    bool spawned = false;
    p->on_update = [&] {
        if (!spawned) spawned = efc_spawn_effect(new TestEffect(&child), LocatorTriple{}) != 0;
    };
    ASSERT_NE(efc_spawn_effect(p, LocatorTriple{}), 0u);
    frames(1);
    EXPECT_EQ(child.update, 1);  // spawned in the pass, updated in the same pass
    uint32_t dead = efc_spawn_effect(new TestEffect(&refused), LocatorTriple{});
    effect_kill_ref(&dead);
    effect_manager_stop();  // exit: every listed effect, dead or alive, finished once
    EXPECT_EQ(parent.finish, 1);
    EXPECT_EQ(child.finish, 1);
    EXPECT_EQ(refused.finish, 1);
    EXPECT_EQ(parent.deleted + child.deleted, 2);
    uint32_t none = 5;
    effect_kill_ref(&none);  // no manager: nothing happens
    EXPECT_EQ(none, 5u);
    ASSERT_TRUE(effect_manager_start());
}

TEST_F(FxTest, TheEffectListIsCapped) {
    Counts& c = fresh_counts();
    for (int i = 0; i < EFFECT_MAX; ++i) ASSERT_NE(efc_spawn_effect(new TestEffect(&c), LocatorTriple{}), 0u) << i;
    EXPECT_EQ(efc_spawn_effect(new TestEffect(&c), LocatorTriple{}), 0u);
    EXPECT_EQ(c.deleted, 1);
    EXPECT_EQ(effect_count(), EFFECT_MAX);
}

// Pushing a listed effect again, or one the spawn rule never gave a slot, changes nothing: a
// second entry would update it twice a frame and delete it twice.
TEST_F(FxTest, TheListTakesAnEffectOnce) {
    Counts& c = fresh_counts();
    const uint32_t id = efc_spawn_effect(new TestEffect(&c), LocatorTriple{});
    ASSERT_NE(id, 0u);
    EXPECT_FALSE(efc_list_push(effect_from_id(id)));
    TestEffect stray(&c);
    EXPECT_FALSE(efc_list_push(&stray));
    EXPECT_FALSE(efc_list_push(nullptr));
    EXPECT_EQ(effect_count(), 1);
    frames(1);
    EXPECT_EQ(c.update, 1);
}

TEST_F(FxTest, ADyingOwnerReleasesItsPersistentParticles) {
    SubEmitterDef r = fx_plain_record();
    r.kind = 13;  // trail: persistent
    r.life = 10;
    use({fx_def({r})});
    static EmitterSpawnPoint table[8] = {};
    for (int i = 0; i < 8; ++i) table[i].position[2] = -10.0f - float(i);
    Counts& c = fresh_counts();
    auto* e = new TestEffect(&c);
    e->on_start = [] {
        uint32_t h = 0;
        EmitterParams p = at(kOrigin);
        emitter_spawn(&h, 0, 0, p);
        table[0].word = 20;  // asks past the table's 8 entries: capped
        emitter_set_count_source(&h, table);
    };
    uint32_t id = efc_spawn_effect(e, LocatorTriple{});
    ASSERT_NE(id, 0u);
    frames(1);
    EXPECT_EQ(live(), 8);
    EXPECT_FLOAT_EQ(particle_sys().particles[7].spawn[2], -17.0f);
    frames(30);
    EXPECT_EQ(live(), 8);  // persistent: no ageing while the owner lives
    effect_kill_ref(&id);
    frames(12);  // deleted in the first, then the released particles live out their 10 frames
    EXPECT_EQ(live(), 0);
}

bool at_one_two_three(uint32_t first, uint32_t, float out[16]) {
    for (int i = 0; i < 16; ++i) out[i] = (i % 5 == 0) ? 1.0f : 0.0f;
    out[3] = float(first);
    out[7] = 2;
    out[11] = 3;
    return first != 0;
}

TEST_F(FxTest, LocatorsShareTriplesRecycleAndRefuseIdsOutsideThePool) {
    LocatorTriple t{at_one_two_three, 1, 0};
    const int32_t a = locator_create(t);
    ASSERT_GT(a, 0);
    EXPECT_EQ(locator_create(t), a);
    EXPECT_FLOAT_EQ(locator_get_world(a, 0).m[3], 1.0f);
    EXPECT_FLOAT_EQ(locator_get_inverse(a, 0).m[3], -1.0f);
    EXPECT_EQ(locator_create(LocatorTriple{}), 0);
    LocatorTriple gone{at_one_two_three, 0, 0};  // callback fails: identity matrices
    const int32_t g = locator_create(gone);
    EXPECT_FLOAT_EQ(locator_get_world(g, 0).m[3], 0.0f);
    // Fill the pool; 255 is a real locator placed at x = 255.
    for (uint32_t i = 2; locator_create(LocatorTriple{at_one_two_three, i, 0}) != 0; ++i) {
    }
    EXPECT_EQ(locator_create(LocatorTriple{at_one_two_three, 9999, 0}), 0);
    EXPECT_NE(locator_get_world(255, 0).m[3], 0.0f);
    EXPECT_FLOAT_EQ(locator_get_world(300, 0).m[3], 0.0f);  // not clamped onto 255
    EXPECT_FLOAT_EQ(locator_get_world(-5, 0).m[3], 0.0f);
    // Nobody reads them for a frame: free again after the refresh.
    locator_refresh();
    locator_refresh();
    EXPECT_EQ(locator_create(LocatorTriple{at_one_two_three, 9999, 0}), 1);
}

}  // namespace
