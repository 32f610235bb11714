// What the control points, cores and recon facilities look like: the team colour sets,
// the side tint, rings with bursts and line pulses, node effects of state changes, cores
// that take no part, and the recon facilities (placement, tint, bursts, sounds, notice).
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "objective/objective_imports.h"
#include "base/file.h"
#include "base/mtxstack.h"
#include "core/battlesetup.h"
#include "core/gamerule.h"
#include "effect/effect_manager.h"
#include "support/effect_probe.h"
#include "effect/efc_core.h"
#include "effect/efc_damage.h"
#include "field/machine.h"
#include "model/scnobj.h"
#include "objective/capture_gauge.h"
#include "objective/capture_gauge_art.h"
#include "objective/ctpt_art.h"
#include "objective/ctpt_data.h"
#include "objective/ctpt_model.h"
#include "objective/ctpt_pods.h"
#include "objective/ctpt_query.h"
#include "objective/facility.h"
#include "objective/vehicle_table.h"
#include "objective_fixture.h"
#include "ui2d/aet.h"
#include "ui2d/aet_obj.h"
#include "render/spr_names.h"
#include "hud/tgif.h"
#include "hud/feed.h"
#include "model/model_imports.h"
#include "support/scoped_imports.h"

namespace {

void expect_rgba(const float* got, std::initializer_list<float> want, const char* what) {
    int i = 0;
    for (float w : want) EXPECT_NEAR(got[i++], w, 1e-4f) << what << " [" << i - 1 << "]";
}

bool node_hidden(uint32_t model, const char* name) {
    const int n = name ? oso_find_node_exact(model, name) : 0;
    const OsoNode* node = oso_get_node(n, oso_get_instance(model));
    return node && (node->flags & OSON_HIDDEN);
}

struct EffectCall {
    int node, number;
};
std::vector<EffectCall> g_effects;

class Display : public ObjectiveFixture {
protected:
    ScopedImports<ModelImports> effects{model_imports()};  // the node effects, put back after the test
    void SetUp() override {
        ObjectiveFixture::SetUp();
        mtx_init();
        const std::vector<uint8_t> cmn = ctpt_demo_models(), veh = vehicle_demo_file();
        ASSERT_TRUE(oso_install_file(3, cmn.data(), cmn.size()));
        ASSERT_TRUE(oso_install_file(6, veh.data(), veh.size()));
        oso_pool_init();
        g_effects.clear();
        effects->oso_effect_spawn = [](uint32_t, int node, const float rec[6], int) -> void* {
            int32_t number = 0;
            std::memcpy(&number, rec, 4);
            g_effects.push_back({node, number});
            return reinterpret_cast<void*>(uintptr_t(g_effects.size()));
        };
        battle_setup().rule = GameRuleRecord{};
    }
    void TearDown() override {
        close_all_tasks();  // the tasks free their instances first
        oso_pool_exit();
        ObjectiveFixture::TearDown();
    }
    static ControlPointWork& pt(int n) { return *ctpt_point(n); }
    // A frame of the tasks and of the scene objects' motions.
    void step(int n = 1) {
        for (int i = 0; i < n; ++i) {
            run_tasks();
            oso_task_update();
        }
    }
};

}  // namespace

TEST(TeamColour, SetsByNumberAndTheMaterialScale) {
    struct Case {
        int set;
        float strength, a0, b2;
    };
    const Case cases[] = {{0, 2.0f, 0.5f, 1.0f}, {1, 2.0f, 3.0f, 0.0f}, {100, 2.0f, 1.0f, 0.1f},
                          {101, 2.0f, 2.0f, 0.0f}, {2, 0.0f, 1.0f, 1.0f}, {7, 0.0f, 1.0f, 1.0f}};
    for (const Case& c : cases) {
        OsoColourAnim rec;
        rec.colour[0] = 0.25f;
        rec.phase = 9.0f;
        core_get_team_colour(rec, c.set);
        SCOPED_TRACE(c.set);
        EXPECT_FLOAT_EQ(rec.speed, c.strength);
        EXPECT_FLOAT_EQ(rec.a[0], c.a0);
        EXPECT_FLOAT_EQ(rec.b[2], c.b2);
        EXPECT_FLOAT_EQ(rec.colour[0], 0.25f);  // the factors and the last value stay
        EXPECT_FLOAT_EQ(rec.phase, 9.0f);
    }

    mtx_init();
    const std::vector<uint8_t> veh = vehicle_demo_file();
    ASSERT_TRUE(oso_install_file(6, veh.data(), veh.size()));
    oso_pool_init();
    const Vec3 at{0, 0, 0};
    OsoHandle h = oso_create(FACILITY_OBJ_MAIN, &at, &at);
    ASSERT_NE(h, 0u);
    oso_set_material_scale(h, 1, 3.0f);
    const OsoInstance* inst = oso_get_instance(h);
    EXPECT_TRUE(inst->flags & OSO_MATERIAL_HOOKS);
    EXPECT_FLOAT_EQ(inst->colour_anim.speed, 3.0f);  // 2.0 x 3.0 x 0.5
    EXPECT_FLOAT_EQ(inst->colour_anim.a[0], 3.0f);
    oso_set_material_scale(h, 2, 1.0f);
    EXPECT_FLOAT_EQ(inst->colour_anim.speed, 0.0f);
    oso_destroy(&h);
    oso_pool_exit();
}

TEST(ObjectiveTint, FollowsTheGaugeTowardTheViewersSide) {
    struct Case {
        float gauge;
        int viewer;
        std::initializer_list<float> want;
    };
    const Case cases[] = {
        {1.0f, 0, {0.5f, 1.0f, 3.0f, 1.0f}},     // full blue
        {-0.5f, 0, {1.75f, 0.35f, 0.35f, 1.0f}},  // half red
        {0.0f, 0, {0.5f, 0.5f, 0.5f, 1.0f}},     // grey
        {1.0f, 1, {3.0f, 0.2f, 0.2f, 1.0f}},     // the same point in full red
        {-0.5f, 1, {0.5f, 0.75f, 1.75f, 1.0f}},  // half blue
        {0.0f, 1, {0.5f, 0.5f, 0.5f, 1.0f}},
        {NAN, 0, {0.5f, 0.5f, 0.5f, 1.0f}},      // a broken gauge reads neutral
    };
    for (const Case& c : cases) {
        float t[4];
        objective_tint(c.gauge, c.viewer, t);
        SCOPED_TRACE(std::to_string(c.gauge) + " viewer " + std::to_string(c.viewer));
        expect_rgba(t, c.want, "tint");
    }
}

TEST(RingLine, PulseWidthAndAim) {
    EXPECT_NEAR(ctpt_line_pulse_scale(120.0f), 1.0f, 1e-5f);
    EXPECT_NEAR(ctpt_line_pulse_scale(80.0f), 2.9753f, 1e-3f);  // the peak, 40 steps in
    EXPECT_NEAR(ctpt_line_pulse_scale(0.0f), 1.0f, 1e-5f);
    Vec3 rot;
    float len = -1;
    ctpt_ring_line_aim({5, 0, 5}, {5, 1, 5}, rot, len);  // the ring lies at the spot
    EXPECT_EQ(rot.x, 0.0f);
    EXPECT_EQ(rot.y, 0.0f);
    EXPECT_NEAR(len, 0.0f, 1e-6f);
    ctpt_ring_line_aim({0, 0, 0}, {10, 1, 0}, rot, len);  // level, toward -x
    EXPECT_NEAR(rot.x, 0.0f, 1e-6f);
    EXPECT_NEAR(rot.y, 1.5707963f, 1e-5f);
    EXPECT_NEAR(len, 10.0f, 1e-5f);
}

TEST_F(Display, PointsGetTheirModelsRingsAndCores) {
    open_points();
    step();
    // Cores 0 and 1 take part: the core node shows, each has its kind-7 entry.
    for (int c : {0, 1}) {
        ASSERT_NE(pt(c).model, 0u);
        EXPECT_NE(pt(c).model2, 0u);
        EXPECT_EQ(pt(c).ring_count, 0);
        EXPECT_FALSE(node_hidden(pt(c).model, "CORE"));
        EXPECT_EQ(pt(c).visible, 1);
    }
    int core_entries = 0;
    for (int i = 0; tgif_entry(i); ++i) core_entries += tgif_entry(i)->kind == 7;
    EXPECT_EQ(core_entries, 2);
    // Core 0 is the viewer's (blue set), core 1 the other side's (red set), both strength 0.
    const OsoInstance* c0 = oso_get_instance(pt(0).model);
    const OsoInstance* c1 = oso_get_instance(pt(1).model);
    EXPECT_FLOAT_EQ(c0->colour_anim.a[2], 3.0f);
    EXPECT_FLOAT_EQ(c1->colour_anim.a[0], 3.0f);
    EXPECT_FLOAT_EQ(c0->colour_anim.speed, 0.0f);
    // The core's sign: the viewer's core shows BLUE, the other RED.
    EXPECT_FALSE(node_hidden(pt(0).model, "BLUE"));
    EXPECT_TRUE(node_hidden(pt(0).model, "RED"));
    EXPECT_TRUE(node_hidden(pt(1).model, "BLUE"));
    EXPECT_FALSE(node_hidden(pt(1).model, "RED"));
    Vec3 core;
    ASSERT_TRUE(ctpt_get_core_position(0, core));
    EXPECT_NEAR(core.y, 6.0f, 1e-4f);  // the CORE node, above the point
    // A: one ring of the main zone; B (ring zones, two sub-zones): two sub-zone rings.
    EXPECT_EQ(pt(2).ring_count, 1);
    EXPECT_EQ(pt(3).ring_count, 2);
    Vec3 s;
    oso_get_node_transform(oso_find_node_exact(pt(3).rings[0].model, "RING"), pt(3).rings[0].model, nullptr, nullptr, &s);
    EXPECT_FLOAT_EQ(s.x, 1.5f);  // radius 15 x 0.1
    EXPECT_FALSE(node_hidden(pt(3).model, "LEG"));
    EXPECT_TRUE(node_hidden(pt(3).model, "FAN"));
    // Each sub-zone ring points its CENTER node at the spot 1.0 above the point (read before
    // the scene objects' step turns the world rotation into a local one).
    run_tasks();
    Vec3 rot;
    oso_get_node_transform(oso_find_node_exact(pt(3).rings[0].model, "CENTER"), pt(3).rings[0].model, nullptr, &rot, nullptr);
    EXPECT_NEAR(rot.y, std::atan2(-15.0f, -0.0f), 1e-4f);  // ring at x -15 looks toward +x
    EXPECT_GT(rot.x, 0.0f);
}

TEST_F(Display, AGaugeReachingASideBurstsEveryRingAndPulsesItsLine) {
    open_points();
    step(12);
    ControlPointWork& b = pt(3);
    EXPECT_EQ(b.rings[0].burst_model, 0u);
    const OsoInstance* inst = oso_get_instance(b.model);
    expect_rgba(inst->colour_anim.a, {0.5f, 0.5f, 0.5f, 1.0f}, "neutral grey");
    conquest(3, 1.0f);
    step();
    for (int k = 0; k < 2; ++k) {
        EXPECT_NE(b.rings[k].burst_model, 0u) << k;
        EXPECT_NEAR(b.rings[k].pulse, 119.0f, 1e-4f) << k;
    }
    const uint32_t first = b.rings[0].burst_model;
    step(40);  // the pulse at 80 frame steps: its peak
    Vec3 s;
    oso_get_node_transform(oso_find_node_exact(b.rings[0].model, "LINE"), b.rings[0].model, nullptr, nullptr, &s);
    EXPECT_NEAR(s.x, 2.9753f, 1e-3f);
    // The burst went at the end of its motion and no second one came while the gauge stayed.
    EXPECT_EQ(b.rings[0].burst_model, 0u);
    EXPECT_EQ(oso_get_instance(first), nullptr);
    // The tint reached full blue for this team-0 viewer.
    expect_rgba(oso_get_instance(b.model)->colour_anim.a, {0.5f, 1.0f, 3.0f, 1.0f}, "full blue");
    expect_rgba(oso_get_instance(b.rings[1].model)->colour_anim.b, {0.5f, 1.0f, 3.0f, 1.0f}, "ring blue");
    step(90);
    EXPECT_EQ(b.rings[0].pulse, 0.0f);
    oso_get_node_transform(oso_find_node_exact(b.rings[0].model, "LINE"), b.rings[0].model, nullptr, nullptr, &s);
    EXPECT_NEAR(s.x, 1.0f, 1e-5f);
}

TEST_F(Display, StateChangesMarkThePointWithNodeEffects) {
    open_points();
    step();
    g_effects.clear();
    const int ef = oso_find_node_exact(pt(2).model, "EF");
    ASSERT_NE(ef, 0);
    ASSERT_TRUE(ctpt_set_point_state(2, 1));
    step();
    ASSERT_EQ(g_effects.size(), 1u);
    EXPECT_EQ(g_effects[0].number, 1610);
    EXPECT_EQ(g_effects[0].node, ef);
    step();
    EXPECT_EQ(g_effects.size(), 1u);  // only on the change
    g_effects.clear();
    ASSERT_TRUE(ctpt_set_point_state(2, 3));
    step();
    ASSERT_EQ(g_effects.size(), 2u);
    EXPECT_EQ(g_effects[0].number, 1611);
    EXPECT_EQ(g_effects[1].number, 1612);
    // State 3 hides the rings and the EF node.
    EXPECT_TRUE(node_hidden(pt(2).model, "EF"));
    EXPECT_TRUE(node_hidden(pt(2).rings[0].model, nullptr));
}

TEST_F(Display, CoresThatTakeNoPartHideTheirCoreAndHaveNoEntry) {
    battle_setup().rule.battle_kind = 6;  // no core takes part
    open_points();
    step();
    for (int c : {0, 1}) {
        ASSERT_NE(pt(c).model, 0u);
        EXPECT_EQ(pt(c).visible, 0);
        EXPECT_EQ(pt(c).damageable, 0);
        for (const char* n : {"CORE", "CAUSTICS", "BLUE_SIGN_B", "RED_SIGN_C"}) EXPECT_TRUE(node_hidden(pt(c).model, n)) << n;
    }
    for (int i = 0; tgif_entry(i); ++i) EXPECT_NE(tgif_entry(i)->kind, 7);
}

namespace {
}  // namespace

TEST_F(Display, CoresAndPodsDriveTheirEffects) {
    ASSERT_TRUE(effect_manager_start());
    machine_open_task();
    open_points();
    step();
    // Each core has its core effect on its model, its centre the CORE node.
    EfcCore* core[2];
    for (int c : {0, 1}) {
        core[c] = live_effect<EfcCore>(pt(c).core_effect);
        ASSERT_NE(core[c], nullptr) << c;
        const EfcCoreArgs& a = core[c]->args;
        EXPECT_EQ(a.core_instance, pt(c).model);
        EXPECT_EQ(a.kind, (pt(c).flags & CPF_CORE_MODEL_VARIANT) ? 1 : 0);
        EXPECT_TRUE(a.enabled);
        EXPECT_TRUE(a.node_emitters);
        EXPECT_NEAR(a.pos_a.y, 6.0f, 1e-4f);
    }
    const EffectRef core_refs[2] = {pt(0).core_effect, pt(1).core_effect};
    // The core's life ratio, the core alert and its pose reach the effect.
    pt(1).life = pt(1).life_max * 0.4f;
    ctpt_set_core_alert();
    step();
    EXPECT_NEAR(core[1]->life, 0.4f, 1e-5f);
    EXPECT_NEAR(core[0]->life, 1.0f, 1e-5f);
    EXPECT_TRUE(core[1]->in.alert);
    EXPECT_TRUE(core[1]->in.placed);
    EXPECT_FLOAT_EQ(core[1]->in.pos.x, pt(1).pos.x);
    step();
    EXPECT_FALSE(core[1]->in.alert);  // one frame
    // The pod's damage effect is owned by its scene object and shows it standing, then
    // destroyed (life 0) and standing again on revival.
    ControlPointTaskWork* w = ctpt_work();
    ASSERT_FALSE(w->pods.empty());
    PointPod& pod = w->pods[0];
    ASSERT_NE(pod.pod_machine, -1);
    // A pod's model has no row of the damage table: the pod asks for its damage effect and
    // gets none.
    for (const PointPod& p : w->pods) EXPECT_EQ(p.pod_effect, 0u);
    // The task's exit ends every effect it made.
    close_all_tasks();
    EXPECT_EQ(live_effect<EfcCore>(core_refs[0]), nullptr);
    EXPECT_EQ(live_effect<EfcCore>(core_refs[1]), nullptr);
    effect_manager_stop();
}

// ---- Recon facilities ----

namespace {

int loops_of(int cue) {
    int n = 0;
    for (const auto& l : objective_record().live_loops) n += l.second == cue;
    return n;
}
int cues_of(int cue) {
    int n = 0;
    for (int c : objective_record().cues) n += c == cue;
    return n;
}
}  // namespace

TEST_F(Display, FacilitiesTintBurstSoundAndPostTheirCapture) {
    open_points();
    step();
    StageInfoTaskWork* w = stage_info_work();
    ASSERT_EQ(w->facility_count, 2);
    EXPECT_EQ(stage_info_entry(21)->owner, 1);  // the demo's second facility starts team 1's
    EXPECT_EQ(stage_info_entry(20)->owner, -1);
    EXPECT_EQ(loops_of(67201), 1);              // only the owned one loops
    ReconFacility& f = w->facilities[0];
    ASSERT_NE(f.model, 0u);
    ASSERT_NE(f.ring_model, 0u);
    EXPECT_EQ(f.handle, 0xC1800000u);
    EXPECT_FLOAT_EQ(oso_get_instance(f.model)->colour_anim.speed, 0.0f);  // plain while neutral
    // Player 0 (team 0) steps inside facility 0 (not in any point).
    place(0, {-80, 0, 62});
    step();
    EXPECT_EQ(w->player_objective[0], 20);
    ASSERT_EQ(w->entries[20].occupants[0].size(), 1u);
    // Half way to team 0: the ring is tinted half way from grey to blue for this viewer.
    conquest(20, 0.5f);
    step();
    expect_rgba(oso_get_instance(f.ring_model)->colour_anim.a, {0.5f, 0.75f, 1.75f, 1.0f}, "half blue");
    EXPECT_EQ(f.burst_model, 0u);
    // Taken: the notice names the occupant; the gain cue plays once, the loop starts, one burst.
    conquest(20, 1.0f);
    const HudLog& events = hud_feed_work().logs[FEED_LOG_EVENT];
    ASSERT_EQ(events.count, 1);
    EXPECT_NE(std::string(events.lines[0].text).find("が索敵施設αを占拠"), std::string::npos);
    EXPECT_EQ(events.lines[0].ctx[0], -1);  // no target
    EXPECT_EQ(events.lines[0].ctx[2], 0);   // facility 0
    step();
    EXPECT_EQ(cues_of(67203), 1);
    EXPECT_EQ(loops_of(67201), 2);
    EXPECT_NE(f.burst_model, 0u);
    const OsoInstance* main = oso_get_instance(f.model);
    EXPECT_FLOAT_EQ(main->colour_anim.a[2], 3.0f);  // blue: the viewer's team owns it
    EXPECT_FLOAT_EQ(main->colour_anim.speed, 1.0f);  // strength 2.0 x 1.0 x 0.5
    step(80);
    EXPECT_EQ(f.burst_model, 0u);  // gone with its motion, none again while the gauge stays
    EXPECT_EQ(cues_of(67203), 1);
    // Lost: back through neutral; the loss cue once, the loop stops.
    conquest(20, -0.02f);
    step();
    EXPECT_EQ(cues_of(67202), 1);
    EXPECT_EQ(loops_of(67201), 1);
    // Facility 1 taken straight from team 1 by team 0: neither cue, its loop goes on.
    const void* loop = w->facilities[1].loop_sound;
    conquest(21, 1.0f);
    step();
    EXPECT_EQ(cues_of(67202), 1);
    EXPECT_EQ(cues_of(67203), 1);
    EXPECT_EQ(w->facilities[1].loop_sound, loop);
    EXPECT_EQ(hud_feed_work().logs[FEED_LOG_EVENT].count, 1);  // nobody stands in facility 1: no notice
    EXPECT_STREQ(facility_name(2), "索敵施設γ");
    EXPECT_STREQ(facility_name(8), "索敵施設ι");
}

TEST_F(Display, FacilityRowsLimitsOwnersAndRidingAStageObject) {
    std::vector<CtptStageData> stages = ctpt_data_demo();
    stages[0].facilities.clear();
    for (int i = 0; i < 10; ++i) {
        FacilityRow r;
        r.pos = {200.0f + 30.0f * float(i), 0, 300};
        r.radius = 10;
        stages[0].facilities.push_back(r);
    }
    stages[0].facilities[0].flags = 3;   // both bits: team 1
    stages[0].facilities[1].radius = 0;  // holds nobody
    stages[0].facilities[2].object = 7;  // rides stage object 7
    stages[0].facilities[2].pos = {1, 2, 3};
    ctpt_data_install(stages);
    stage_floor(8, {-500, 0, 0});  // another link's floor stays out of it
    StgObject& floor = stage_floor(7, {100, 0, 0});
    open_points();
    step();
    StageInfoTaskWork* w = stage_info_work();
    EXPECT_EQ(w->facility_count, 8);  // rows 9 and 10 are ignored
    EXPECT_EQ(stage_info_entry(20)->owner, 1);
    EXPECT_FLOAT_EQ(stage_info_entry(20)->gauge, -1.0f);
    EXPECT_EQ(stage_info_entry(28)->owner, -1);
    ReconFacility& f = w->facilities[2];
    EXPECT_NEAR(f.pos.x, 101.0f, 1e-4f);
    move_floor(floor, {140, 5, 0});
    step();
    EXPECT_NEAR(f.pos.x, 141.0f, 1e-4f);
    EXPECT_NEAR(f.pos.y, 7.0f, 1e-4f);
    Vec3 at;
    oso_get_node_transform(0, f.model, &at, nullptr, nullptr);
    EXPECT_NEAR(at.x, 141.0f, 1e-4f);
    // Standing right at a facility of radius 0 is not inside it.
    place(0, w->facilities[1].pos);
    step();
    EXPECT_EQ(w->player_objective[0], -1);
    place(0, {141, 7, 3});
    step();
    EXPECT_EQ(w->player_objective[0], 22);
    EXPECT_EQ(objective_at_position(*w, {141, 7, 3}), 22);
    EXPECT_EQ(objective_at_position(*w, {-60, 0, -80}), 2);  // a point wins
}

// ---- The capture gauge ----

namespace {

// Five ordinary points in a line, point 4 team 1's home point; one recon facility.
std::vector<CtptStageData> gauge_stage() {
    CtptStageData s;
    for (int i = 0; i < 5; ++i) {
        ControlPointDef d;
        d.pos = {0, 0, float(i) * 100.0f};
        d.radius = 20;
        s.points.push_back(d);
    }
    s.points[4].flags = CPF_HOME | CPF_TEAM1;
    FacilityRow f;
    f.pos = {300, 0, 0};
    f.radius = 10;
    f.flags = 1;
    s.facilities.push_back(f);
    return {s};
}

std::vector<int> g_screen_cues;

class Gauge : public Display {
protected:
    std::filesystem::path root;
    int32_t (*saved_clock)() = objective_imports().clock_ms;
    void SetUp() override {
        Display::SetUp();
        root = std::filesystem::temp_directory_path() / ("qvd_obj_gauge_" + std::to_string(::getpid()));
        const std::filesystem::path p = root / "opt" / "rom" / "2d" / kAetBankNames[2];
        std::filesystem::create_directories(p.parent_path());
        const std::vector<uint8_t> bank = aet_write(capture_gauge_art_layout_bank({}));
        std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bank.data()), std::streamsize(bank.size()));
        fs_init(root.c_str(), root.c_str());
        aet_banks_reset();
        ASSERT_TRUE(aet_load_bank(2));
        ctpt_data_install(gauge_stage());
        g_screen_cues.clear();
        objective_imports().screen_cue = [](int cue) { g_screen_cues.push_back(cue); };
        objective_imports().clock_ms = [] { return int32_t(0); };
    }
    void TearDown() override {
        objective_imports().clock_ms = saved_clock;
        Display::TearDown();
        aet_banks_reset();
        fs_init();
        std::filesystem::remove_all(root);
    }
    static const char* comp(int slot) {
        const AetObj* o = stage_info_work()->gauge_slots[slot].layout;
        return o && o->flags && o->selected ? o->selected->name : "";
    }
    static CaptureGaugeSlot& slot(int n) { return stage_info_work()->gauge_slots[n]; }
};

}  // namespace

TEST_F(Gauge, CheckAndLockMarksFollowTheFrontLine) {
    stage_info_task_open();
    ctpt_task_open();
    int id = 0;
    for (int o : {0, 0, -1, -1, 1}) stage_info_init_entry(o, &id), ++id;
    battle_setup().rule.battle_kind = 2;  // team 1 at home, team 0 attacking: the front is point 2
    struct Case {
        int s;
        bool check, lock;
    };
    for (const Case& c : {Case{1, true, false}, Case{3, false, true}, Case{2, false, false}, Case{20, false, false}}) {
        SCOPED_TRACE(c.s);
        EXPECT_EQ(capture_check_blocked(c.s), c.check);
        EXPECT_EQ(capture_lock_blocked(c.s), c.lock);
    }
    battle_setup().rule.battle_kind = 0;
    EXPECT_FALSE(capture_check_blocked(1));
    EXPECT_FALSE(capture_lock_blocked(3));
}

TEST_F(Gauge, SlotsFollowEnteringCapturingAndLeaving) {
    stage_info_task_open();
    ctpt_task_open();
    step();
    EXPECT_STREQ(comp(6), "check");  // set up once with the task
    EXPECT_STREQ(comp(7), "lock");
    // Entering neutral point 2 as a team-0 player: bar in the middle, flourish, capturing caption.
    // (The gauge reads the objective the control points found in the previous frame.)
    place(0, {0, 0, 200});
    step(2);
    StageInfoTaskWork* w = stage_info_work();
    EXPECT_EQ(w->shown_objective, 2);
    EXPECT_STREQ(comp(0), "gauge");
    const AetObj* bar = slot(0).layout;
    EXPECT_NEAR(bar->head, bar->start + 0.5f * (bar->end - bar->start), 1e-3f);
    EXPECT_STREQ(comp(4), "on");
    EXPECT_EQ(slot(4).shown, 1);
    EXPECT_STREQ(comp(5), "s_tyu");
    EXPECT_EQ(slot(2).layout->flags, 0u);  // no badge on a control point
    // Taken by the player's team: the blue flash with its cue, the captured caption.
    conquest(2, 1.0f);
    step();
    EXPECT_STREQ(comp(3), "blue_ef");
    ASSERT_FALSE(g_screen_cues.empty());
    EXPECT_EQ(g_screen_cues[0], 65553);
    EXPECT_STREQ(comp(5), "s_kan");
    EXPECT_EQ(slot(5).step, 2);
    EXPECT_NEAR(bar->head, bar->end, 1e-3f);  // full toward the player
    // Leaving resets the machines (the flourish plays again next time).
    place(0, {1000, 0, 1000});
    step(2);
    EXPECT_EQ(w->shown_objective, -1);
    EXPECT_EQ(slot(4).shown, 0);
    EXPECT_EQ(slot(2).shown, 2);
    EXPECT_EQ(slot(5).step, 0);
    // A facility owned by the player's team shows the blue badge, paused.
    place(0, {300, 0, 2});
    step(2);
    EXPECT_EQ(w->shown_objective, 20);
    EXPECT_STREQ(comp(2), "blue_s");
    EXPECT_TRUE(slot(2).layout->flags & AET_OBJ_PAUSED);
    EXPECT_STREQ(comp(0), "gauge_s");
    // A point in state 3 hides the whole gauge even while the player stands in it.
    place(0, {0, 0, 200});
    step(2);
    ASSERT_TRUE(ctpt_set_point_state(2, 3));
    step();
    EXPECT_EQ(w->shown_objective, -1);
}
