// Happenings: the plan from a seeded generator (same seed, same plan; start windows and
// their clamping, the 30-second spacing, the chance, the rule's off bits), the timeline's
// silent first pass, and the happening forms with bad unit, point and sender fields
// dropped; unit placement stops after one round when no point fits.
#include <gtest/gtest.h>

#include <algorithm>

#include "base/task.h"
#include "core/battlesetup.h"
#include "core/gamerule.h"
#include "core/genparam.h"
#include "effect/effect_manager.h"
#include "effect/emitter.h"
#include "effect/particle.h"
#include "effect/particle_file.h"
#include "effect/particle_file_write.h"
#include "fake_field_links.h"
#include "field/field_imports.h"
#include "field/happening.h"
#include "hud/battle_hud.h"
#include "hud/hud_request.h"
#include "hud/info_panel.h"
#include "hud/msg_comm.h"
#include "hud/msg_db.h"
#include "model/robdata_write.h"
#include "model/scnobj.h"
#include "netform/forms.h"
#include "objective/ctpt.h"
#include "support/demo_field.h"
#include "support/scoped_imports.h"
#include "support/test_cues.h"
#include "support/test_players.h"
#include "support/test_points.h"

namespace {

HappeningRule rule_with(std::initializer_list<HappeningSlot> slots, int chance = 100, int fewest = 5, int most = 5) {
    HappeningRule r;
    r.time_limit = 600;
    r.battle_start = 0;
    int i = 0;
    for (const HappeningSlot& s : slots) r.slots[i++] = s;
    r.fewest = uint8_t(fewest);
    r.most = uint8_t(most);
    r.chance = int8_t(chance);
    return r;
}
HappeningSlot slot(int kind, int earliest, int latest, int param = 5) {
    HappeningSlot s;
    s.kind = uint8_t(kind);
    s.weight = 10;
    s.shortest = 3;
    s.longest = 6;
    s.earliest = uint8_t(earliest);
    s.latest = uint8_t(latest);
    s.param = uint8_t(param);
    return s;
}

TEST(HappeningPlan, SameSeedSamePlan) {
    const HappeningRule r = rule_with({slot(1, 0, 50), slot(2, 0, 50), slot(4, 0, 50), slot(5, 0, 50)}, 100, 2, 4);
    for (uint32_t seed : {1u, 77u, 123456u}) {
        std::vector<Happening> a, b;
        HappeningForecast fa, fb;
        ASSERT_GT(happening_plan(r, seed, a, fa), 0) << seed;
        happening_plan(r, seed, b, fb);
        ASSERT_EQ(a.size(), b.size());
        for (size_t i = 0; i < a.size(); ++i) {
            EXPECT_EQ(a[i].id, i);
            EXPECT_EQ(a[i].kind, b[i].kind);
            EXPECT_EQ(a[i].start, b[i].start);
            EXPECT_EQ(a[i].length, b[i].length);
            EXPECT_EQ(a[i].param, b[i].param);
            EXPECT_GE(a[i].length, 30);
            EXPECT_LE(a[i].length, 60);
            if (a[i].kind == 4) {
                EXPECT_GE(a[i].param, 3);
            }
            for (size_t j = 0; j < i; ++j) EXPECT_GT(std::abs(int(a[i].start) - int(a[j].start)), 30);
        }
        EXPECT_EQ(fa.count, 4);
        EXPECT_EQ(fa.order_count, int(a.size()));
    }
}

TEST(HappeningPlan, WindowsOccupancyAndChanceByTable) {
    struct Row {
        const char* what;
        HappeningRule rule;
        std::vector<int> starts;  // in planning order; empty: nothing planned
    };
    HappeningRule clamped = rule_with({slot(1, 50, 50)}, 100, 1, 1);
    clamped.time_limit = 300;
    HappeningRule off = rule_with({slot(1, 6, 6)});
    off.flags = 1u << 19;
    const Row rows[] = {
        {"a one-second window", rule_with({slot(1, 6, 6)}, 100, 1, 1), {60}},
        {"a start past the limit is clamped", clamped, {300}},
        {"the same second twice: the second dropped", rule_with({slot(1, 6, 6), slot(2, 6, 6)}, 100, 2, 2), {60}},
        {"within 30 s: dropped", rule_with({slot(1, 6, 6), slot(2, 8, 8)}, 100, 2, 2), {60}},
        {"chance 0", rule_with({slot(1, 6, 6)}, 0, 1, 1), {}},
        {"chance below 0 reads 0", rule_with({slot(1, 6, 6)}, -20, 1, 1), {}},
        {"happenings off by the rule", off, {}},
        {"no enabled slot", rule_with({slot(0, 6, 6)}), {}},
    };
    for (const Row& r : rows) {
        std::vector<Happening> out;
        HappeningForecast fc;
        happening_plan(r.rule, 99, out, fc);
        std::vector<int> starts;
        for (const Happening& h : out) starts.push_back(h.start);
        if (r.starts.size() == 1 && starts.size() == 1) EXPECT_EQ(starts, r.starts) << r.what;
        else EXPECT_EQ(starts.size(), r.starts.size()) << r.what;
    }
    // Two slots 40 s apart both fit; the forecast lists them in start order.
    std::vector<Happening> out;
    HappeningForecast fc;
    happening_plan(rule_with({slot(1, 10, 10), slot(2, 6, 6)}, 100, 2, 2), 5, out, fc);
    ASSERT_EQ(out.size(), 2u);
    ASSERT_EQ(fc.order_count, 2);
    EXPECT_EQ(fc.rows[fc.order[0]].kind, 2);
    EXPECT_FLOAT_EQ(fc.rows[0].chance, ((((2 + 2) * 0.5f) - 1) / 1 * 0.5f + 0.5f) * 1.0f);
}

// The task with one repair-box happening planned over three drop points: the rule record
// carries the happening slot, rom/happening.bin the stage's points.
constexpr int kStage = 9;
uint32_t g_now = 0;

class HappeningFixture : public ::testing::Test {
protected:
    TestPlayers players;
    TestCues cues;
    DemoFieldRoot root;
    ScopedImports<FieldImports> imports{field_imports()};
    std::unique_ptr<FakeFieldLinks> links;

    void SetUp() override {
        std::string err;
        ASSERT_TRUE(root.open("qvd_happening_", &err)) << err;
        std::vector<HappeningStagePoint> points;
        for (int i = 0; i < 3; ++i) points.push_back({kStage, {{float(i), 0, 0}, 1 | 2 | 4, 0}});
        points.push_back({kStage + 1, {{50, 0, 0}, 1 | 2 | 4, 0}});  // another stage's point
        root.write_bytes("rom/happening.bin", happening_points_write(points));
        happening_points_reset();
        g_now = 0;
        imports->battle_clock_ms = [] { return g_now; };
        task_system_init();
        set_local_player(0);
        set_master_player(0);
        for (int i = 0; i < kPlayerCount; ++i) players.records[size_t(i)].id = i;
        players.records[0].flags |= pflag::HERE;
        players.records[0].life = 100, players.records[0].life_max = 1000;
        links = std::make_unique<FakeFieldLinks>();
        GameRuleRecord& r = battle_setup().rule;
        game_rule_init(&r);
        r.stage = kStage;
        r.time = 600;
        r.flags &= ~(1u << 3);  // happenings allowed
        HappeningRule h;
        h.slots[0] = {4, 10, 3, 6, 0, 0, 3, 0};  // repair boxes from the start
        h.fewest = h.most = 1;
        h.chance = 100;
        happening_rule_store(h, r);
        happening_task_open();
        ASSERT_NE(happening_task_work(), nullptr);
        ASSERT_EQ(happening_list()->size(), 1u);
    }
    void TearDown() override {
        close_all_tasks();
        links.reset();
        game_rule_init(&battle_setup().rule);
        happening_points_reset();
        root.close();
    }
    Happening& h() { return happening_list()->front(); }
    static NetForm_NotifyHappening notify(int pid, int id, int type, int param, int parent) {
        NetForm_NotifyHappening f;
        f.pid = int8_t(pid);
        f.id = int8_t(id);
        f.type = int8_t(type);
        f.param = int8_t(param);
        f.parent = int8_t(parent);
        return f;
    }
};

TEST_F(HappeningFixture, BadNotifyFieldsAreDropped) {
    ASSERT_GE(h().units.size(), 9u);  // three per drop count, at least 3 drops
    const int parent = h().id;
    const NetForm_NotifyHappening bad[] = {
        notify(0, 0, 0, 3, parent),    // point past the stage's three
        notify(0, 0, 0, -1, parent),   // negative point
        notify(0, 127, 0, 1, parent),  // no such unit
        notify(0, -3, 0, 1, parent),   // negative unit
        notify(0, 0, 0, 1, parent + 1),  // no such happening
    };
    for (const NetForm_NotifyHappening& f : bad) {
        EXPECT_TRUE(happening_on_form(f));
        EXPECT_EQ(h().units[0].point, -1);
    }
    // A valid placement, then collections from senders outside the records.
    ASSERT_TRUE(happening_on_form(notify(0, 0, 0, 1, parent)));
    EXPECT_EQ(h().units[0].point, 1);
    for (int pid : {-1, 24, 100}) {
        happening_on_form(notify(pid, 0, 2, 1, parent));
        EXPECT_EQ(h().units[0].point, 1) << pid;
    }
    EXPECT_FLOAT_EQ(players.records[0].life, 100);
    // Collected by player 0 (here): healed by half its maximum once; a second relay finds it
    // unplaced.
    h().units[0].state = 3;
    happening_on_form(notify(0, 0, 2, 1, parent));
    EXPECT_EQ(h().units[0].point, -1);
    EXPECT_EQ(h().units[0].state, 4);
    happening_on_form(notify(2, 0, 2, 1, parent));
    EXPECT_FLOAT_EQ(players.records[0].life, 600);
    EXPECT_EQ(h().units[0].collector, 0);
}

TEST_F(HappeningFixture, RandomPlacementStopsAfterOneRound) {
    HappeningUnit& u = h().units[0];
    // No point takes capsules only: a repair box never lands on them.
    for (HappeningUnit& x : h().units) x.point = -1;
    u.type = 8 | 16;  // fits no point's type bits
    EXPECT_FALSE(happening_unit_place_random(u, 4, h().id));
    EXPECT_EQ(u.point, -1);
    u.type = 1;
    EXPECT_TRUE(happening_unit_place_random(u, 4, h().id));
    EXPECT_GE(u.point, 0);
    EXPECT_LT(u.point, 3);
    ASSERT_EQ(links->of<NetForm_NotifyHappening>().size(), 1u);
    // Every point taken: the next unit finds none and stays unplaced.
    EXPECT_TRUE(happening_unit_place_random(h().units[3], 4, h().id));
    EXPECT_TRUE(happening_unit_place_random(h().units[6], 4, h().id));
    EXPECT_FALSE(happening_unit_place_random(h().units[1], 4, h().id));
}

// The units' models: file 4 of the scene objects with the repair box's description.
class HappeningModels : public HappeningFixture {
protected:
    void SetUp() override {
        std::vector<OsoWriteDesc> descs(0x2AA);
        for (size_t i = 0; i < descs.size(); ++i) {
            descs[i].name = "d" + std::to_string(i);
            OsoWriteNode n;
            n.name = "BODY";
            descs[i].entries.push_back(OsoWriteEntry(0, {n}, {"shoot0", "item1"}));
        }
        const std::vector<uint8_t> img = oso_file_write(descs);
        ASSERT_TRUE(oso_install_file(4, img.data(), img.size()));
        oso_pool_init();
        HappeningFixture::SetUp();
    }
    void TearDown() override {
        HappeningFixture::TearDown();
        oso_pool_exit();
    }
    static int cues_of(int cue) { return TestCues::requests(cue, false); }
};

TEST_F(HappeningModels, CollectedAndExpiredUnitsPlayTheirCues) {
    NetForm_SetHappening f;
    f.id = int8_t(h().id);
    happening_on_form(f);
    happening_on_form(notify(0, 0, 0, 1, h().id));
    happening_on_form(notify(0, 1, 0, 2, h().id));
    for (int i = 0; i < 60; ++i) run_tasks();  // placed, dropped and landed
    ASSERT_EQ(h().units[0].state, 3);
    ASSERT_NE(h().units[0].model, 0u);
    happening_on_form(notify(0, 0, 2, 1, h().id));
    for (int i = 0; i < 12; ++i) run_tasks();
    EXPECT_EQ(cues_of(0x105A4), 1);
    EXPECT_EQ(cues_of(0x10015), 0);
    // The happening ends with unit 1 still lying there: it expires with its own cue.
    g_now = uint32_t(h().start + h().length) * 1000u + 1;
    run_tasks();
    EXPECT_EQ(h().state, 2);
    EXPECT_EQ(h().units[1].model, 0u);
    EXPECT_EQ(cues_of(0x10015), 1);
    EXPECT_EQ(cues_of(0x105A4), 1);
}

// The same units seen as effects: a collected repair box leaves its pick-up effect (2017)
// where it ends, one that expires its vanish effect (2018) where it lay.
TEST_F(HappeningModels, CollectedAndExpiredUnitsLeaveTheirEffects) {
    std::vector<ParticleDefData> defs;
    SubEmitterDef r = particle_record_blank();
    r.life = 10;
    r.rate = 1;
    r.duration = 1;
    for (int i = 0; i < 2100; ++i) {
        ParticleDefData d;
        d.head.start[0] = 0;
        d.records = {r};
        defs.push_back(d);
    }
    const std::vector<uint8_t> img = particle_file_write(defs);
    ParticleFile file;
    std::string err;
    ASSERT_TRUE(particle_file_parse(img.data(), img.size(), ParticleNameLookup{}, file, err)) << err;
    ASSERT_TRUE(effect_manager_start());
    emitter_groups_exit();
    ASSERT_TRUE(particle_system_init_with(&file));
    ASSERT_TRUE(emitter_groups_init());
    struct Spawn {
        int emitter;
        Vec3 at;
    };
    static std::vector<Spawn> spawns;
    spawns.clear();
    emitter_set_spawn_observer([](int emitter, int32_t, const EmitterParams& p) {
        if (p.position) spawns.push_back({emitter, {p.position[0], p.position[1], p.position[2]}});
    });
    auto of = [](int emitter) {
        std::vector<Vec3> at;
        for (const Spawn& s : spawns)
            if (s.emitter == emitter) at.push_back(s.at);
        return at;
    };
    NetForm_SetHappening f;
    f.id = int8_t(h().id);
    happening_on_form(f);
    happening_on_form(notify(0, 0, 0, 1, h().id));
    happening_on_form(notify(0, 1, 0, 2, h().id));
    for (int i = 0; i < 60; ++i) run_tasks();
    ASSERT_EQ(h().units[0].state, 3);
    const Vec3 lay1 = h().units[1].pose;
    happening_on_form(notify(0, 0, 2, 1, h().id));
    for (int i = 0; i < 12; ++i) run_tasks();
    ASSERT_EQ(of(2017).size(), 1u);
    // Where the collected box ended its flight to its collector.
    EXPECT_FLOAT_EQ(of(2017)[0].x, h().units[0].pose.x);
    EXPECT_FLOAT_EQ(of(2017)[0].z, h().units[0].pose.z);
    EXPECT_TRUE(of(2018).empty());
    g_now = uint32_t(h().start + h().length) * 1000u + 1;
    run_tasks();
    ASSERT_EQ(of(2018).size(), 1u);
    EXPECT_FLOAT_EQ(of(2018)[0].x, lay1.x);
    EXPECT_EQ(of(2017).size(), 1u);
    emitter_set_spawn_observer(nullptr);
    effect_manager_stop();
}

TEST_F(HappeningFixture, ConfirmationStartsTheTimelineSilently) {
    EXPECT_FALSE(happening_task_work()->flags & 1u);
    NetForm_SetHappening f;
    f.id = int8_t(h().id);
    happening_on_form(f);
    run_tasks();
    EXPECT_TRUE(happening_task_work()->flags & 1u);
    EXPECT_FALSE(happening_task_work()->flags & 2u);  // the silent pass ran
    EXPECT_EQ(h().state, 1);
    EXPECT_TRUE(happening_is_active(4));
    EXPECT_FALSE(happening_is_active(0));
    EXPECT_FALSE(happening_is_active(6));
}

// A happening's notices reach this cabinet's pilot as message 157 + 4 x (kind - 1) + phase:
// the start in the confirming pass is silent, the warning 15 s before the end and the end are
// shown; a start shown sets the information panel's happening display to kind - 1.
TEST_F(HappeningFixture, NoticesShowTheirMessagesToThisCabinetsPilot) {
    MsgSpeaker me;
    me.known = true;
    me.voice = players.records[0].voice_type;
    const MsgRow* const* sets = msgdb_chat_group().sets;
    auto shown = [&](int number) {
        const MsgRow* row = msgdb_find_row(sets[msgdb_speaker_chat_set(me)], number, MSGDB_CHAT_ROWS);
        const int32_t id = comm_last_message_id();
        for (int i = 0; row && i < row->count; ++i)
            if (int32_t(row->lines[i].id) == id) return true;
        return false;
    };
    ASSERT_EQ(h().kind, 4);
    NetForm_SetHappening f;
    f.id = int8_t(h().id);
    happening_on_form(f);
    comm_reset_last_message();
    run_tasks();
    ASSERT_EQ(h().state, 1);
    EXPECT_EQ(comm_last_message_id(), -1) << "the confirming pass is silent";
    const uint32_t end = (uint32_t(h().start) + h().length) * 1000u;
    g_now = end - 14000;
    run_tasks();
    EXPECT_TRUE(shown(157 + 4 * 3 + 2)) << "the warning before the end";
    g_now = end;
    run_tasks();
    EXPECT_TRUE(shown(157 + 4 * 3 + 3)) << "the end";
    hud_info_panel_work().happening_request = -1;
    EXPECT_TRUE(hud_happening_notice(int32_t(2u << 16 | 1u)));
    EXPECT_TRUE(shown(157 + 4 * 1 + 1));
    EXPECT_EQ(hud_info_panel_work().happening_request, 1);
    for (const uint32_t bad : {0u << 16 | 1u, 6u << 16 | 0u, 1u << 16 | 4u}) EXPECT_FALSE(hud_happening_notice(int32_t(bad))) << bad;
    battle_hud_work().flags |= HUD_BATTLE_OVER;
    EXPECT_FALSE(hud_happening_notice(int32_t(1u << 16)));
    battle_hud_work().flags &= ~HUD_BATTLE_OVER;
}

// A battle that is over ends a running happening at once: its effect stops.
TEST_F(HappeningFixture, BattleOverEndsTheHappening) {
    NetForm_SetHappening f;
    f.id = int8_t(h().id);
    happening_on_form(f);
    run_tasks();
    ASSERT_TRUE(happening_is_active(4));
    battle_hud_work().flags |= HUD_BATTLE_OVER;
    run_tasks();
    battle_hud_work().flags &= ~HUD_BATTLE_OVER;
    EXPECT_FALSE(happening_is_active(4));
    EXPECT_EQ(h().state, 2);
}

// While an access speed-up runs the control points are active; while a shield failure runs
// the cores sound their alert. Neither happens without the happening.
TEST_F(HappeningFixture, SpeedUpAlertsThePointsShieldFailureTheCores) {
    struct Case { int kind; bool point_active; int core_alerts; };
    const Case cases[] = {{4, false, 0}, {2, true, 0}, {3, false, 1}};
    for (const Case& c : cases) {
        close_all_tasks();
        HappeningRule r;
        r.slots[0] = {uint8_t(c.kind), 10, 3, 6, 0, 0, 3, 0};
        r.fewest = r.most = 1;
        r.chance = 100;
        happening_rule_store(r, battle_setup().rule);
        happening_task_open();  // before the points, so the alert is set when they run
        ASSERT_EQ(happening_list()->size(), 1u);
        test_points_open({TestPoint{{0, 0, 0}, 0}, TestPoint{{40, 0, 0}, 1, true}});
        NetForm_SetHappening f;
        f.id = int8_t(h().id);
        happening_on_form(f);
        for (int i = 0; i < 15; ++i) run_tasks();
        ASSERT_EQ(h().state, 1) << c.kind;
        ASSERT_NE(ctpt_point(0), nullptr);
        EXPECT_EQ(ctpt_point(0)->active != 0, c.point_active) << c.kind;
        EXPECT_EQ(TestCues::requests(66967, true), c.core_alerts) << c.kind;
        test_points_close();
    }
}

}  // namespace

namespace {

// The happenings a rule template holds (template bytes 148..190, where the title server's
// rules put them) reach the rule record the battle is set up with, and are planned.
TEST(HappeningPlan, TheRuleTemplatesHappeningsReachTheRule) {
    uint8_t* t = gen_param_live() + GP_RULE_OFS;  // template 0
    uint8_t saved[43];
    std::copy(t + 148, t + 191, saved);
    std::fill(t + 148, t + 191, uint8_t(0));  // only slot 1
    const uint8_t shield[8] = {3, 10, 3, 6, 0, 2, 150, 0};
    std::copy(shield, shield + 8, t + 148 + 8);  // slot 1
    t[188] = 1, t[189] = 1, t[190] = 100;
    GameRuleRecord r;
    make_game_rule(0, &r, nullptr);
    std::copy(saved, saved + 43, t + 148);
    HappeningRule h = happening_rule_of(r);
    EXPECT_EQ(h.slots[0].kind, 0);
    EXPECT_EQ(h.slots[1].kind, 3);
    EXPECT_EQ(h.slots[1].latest, 2);
    EXPECT_EQ(h.slots[1].param, 150);
    EXPECT_EQ(h.fewest, 1);
    EXPECT_EQ(h.most, 1);
    EXPECT_EQ(h.chance, 100);
    std::vector<Happening> plan;
    HappeningForecast forecast;
    EXPECT_EQ(happening_plan(h, 5, plan, forecast), 0) << "a rule built here is a mock battle: none";
    h.flags &= ~(1u << 3);
    ASSERT_EQ(happening_plan(h, 5, plan, forecast), 1);
    EXPECT_EQ(plan[0].kind, 3);
    EXPECT_LE(plan[0].start, 20);
    EXPECT_FLOAT_EQ(plan[0].value, 1.5f);
}

TEST(HappeningPoints, FileRoundTripAndBadImages) {
    const std::vector<HappeningStagePoint> demo = happening_points_demo();
    const std::vector<uint8_t> image = happening_points_write(demo);
    std::vector<HappeningStagePoint> back;
    ASSERT_TRUE(happening_points_parse(image.data(), image.size(), back));
    ASSERT_EQ(back.size(), demo.size());
    EXPECT_EQ(back[4].point.flags, demo[4].point.flags);
    EXPECT_FLOAT_EQ(back[4].point.pos.z, demo[4].point.pos.z);
    std::vector<uint8_t> truncated(image.begin(), image.end() - 1);
    EXPECT_FALSE(happening_points_parse(truncated.data(), truncated.size(), back));
    std::vector<uint8_t> huge = image;
    huge[4] = 0xFF, huge[5] = 0xFF, huge[6] = 0xFF, huge[7] = 0x7F;
    EXPECT_FALSE(happening_points_parse(huge.data(), huge.size(), back));
    std::vector<uint8_t> nan = image;
    nan[8 + 4] = 0x00, nan[8 + 5] = 0x00, nan[8 + 6] = 0xC0, nan[8 + 7] = 0x7F;
    EXPECT_FALSE(happening_points_parse(nan.data(), nan.size(), back));
    std::vector<uint8_t> magic = image;
    magic[0] = 'X';
    EXPECT_FALSE(happening_points_parse(magic.data(), magic.size(), back));
}

}  // namespace
