// The Aether field objects: waves and gate events built alike from one seed, the late
// joiner's catch-up, the wave refusals, the coin forms' checks and bounds, the touch,
// grant and credit, drops, team Aether and the crystals' respawn bound; the placed objects'
// effect requests and the gate's player-inside loop; a coin riding the installation it
// landed on.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <stdlib.h>

#include "base/dbhd.h"
#include "bot/bot_manager.h"
#include "bot/navi/navi_set.h"
#include "bot/navi/navi_write.h"
#include "base/file.h"
#include "core/battlesetup.h"
#include "battle/gameforms.h"
#include "core/gamerule.h"
#include "effect/effect.h"
#include "effect/effect_manager.h"
#include "effect/efc_aether.h"
#include "support/effect_probe.h"
#include "fake_field_links.h"
#include "field/item.h"
#include "field/item_table.h"
#include "objective/aether.h"
#include "objective/ctpt_data.h"
#include "objective/plant.h"
#include "hud/battle_hud.h"
#include "hud/feed_art.h"
#include "hud/info_panel.h"
#include "support/gl_env_2d.h"
#include "ui2d/aet.h"
#include "ui2d/aet_write.h"
#include "hud/hud_request.h"
#include "score/score.h"
#include "score/score_env.h"
#include "score/score_record.h"
#include "score/score_tables.h"
#include "objective_fixture.h"
#include "objective/objective_imports.h"
#include "effect/shockwave.h"
#include "model/fldcol.h"
#include "model/fldcol_write.h"
#include "model/fldmap.h"
#include "render/spr.h"
#include "render/spr_bank_parse.h"
#include "stage/scene.h"
#include "support/fldmap_images.h"
#include "stgobj/stgobj.h"
#include "stage/stage_imports.h"
#include "support/scoped_imports.h"

namespace {

int32_t g_now = 0;  // the objectives' clock
std::vector<int> g_notices;  // the HUD's one-frame notices, in the frames they came

// The rule's four Aether bytes: crystal count, wave count, wave level, coin level.
uint8_t* rule_aether() { return battle_setup().rule.detail + RULE_DETAIL_AETHER; }

// One frame of the manager, then the HUD's notices of that frame taken and cleared.
void update(AetherManager& m, int32_t now) {
    aether_manager_update(m, now);
    for (int n = 0; n < 32; ++n)
        if (hud_notice_bit(n)) g_notices.push_back(n);
    hud_request_work().notice_bits = 0;
}

// The stage's placements of field objects: stage 0 of the stage data, beside the demo points.
void set_places(const std::vector<AetherPlacement>& places) {
    std::vector<CtptStageData> data = ctpt_data_demo();
    data[0].aether = places;
    ctpt_data_install(data);
}

AetherPlacement place_at(int type, float x, float z, uint32_t flags = 0) {
    AetherPlacement p;
    p.type = type;
    p.pos = {x, 0, z};
    p.radius = 5;
    p.height_above = 10;
    p.height_below = 2;
    p.flags = flags;
    return p;
}

class Aether : public ObjectiveFixture {
protected:
    void SetUp() override {
        ObjectiveFixture::SetUp();
        score_env().battle_kind = 6;  // the score task counts Aether in the Aether battles
        GameRuleRecord& r = battle_setup().rule;
        r = GameRuleRecord{};
        r.battle_kind = 6;
        r.time = 600;
        r.battle_start_time = 1000;
        r.battle_end_time = 601000;
        g_now = 1000;
        clock->clock_ms = [] { return g_now; };
        const uint8_t rule[4] = {3, 1, 0, 10};
        std::memcpy(rule_aether(), rule, 4);
        set_places({place_at(1, 0, 0), place_at(1, 50, 0), place_at(1, 0, 50), place_at(2, 100, 0),
                    place_at(2, -100, 0), place_at(2, 0, 100, 4), place_at(0, 30, 30)});
        g_notices.clear();
        hud_request_reset();
    }
    ScopedImports<ObjectiveImports> clock{objective_imports()};  // the clock the objects run on
    void TearDown() override {
        hud_request_reset();
        battle_setup().rule = GameRuleRecord{};  // the Aether battle kind is this suite's only
        ObjectiveFixture::TearDown();
    }
    static void expect_same(const AetherManager& a, const AetherManager& b) {
        ASSERT_EQ(a.wave_count, b.wave_count);
        for (int w = 0; w < a.wave_count; ++w) {
            const AetherWave &x = a.waves[w], &y = b.waves[w];
            EXPECT_EQ(x.warn_time, y.warn_time);
            ASSERT_EQ(x.vent_count, y.vent_count);
            for (int f = 0; f < x.vent_count; ++f) {
                EXPECT_EQ(x.vents[f].sprinkler->key, y.vents[f].sprinkler->key);
                ASSERT_EQ(x.vents[f].coin_count, y.vents[f].coin_count);
                for (int c = 0; c < x.vents[f].coin_count; ++c) {
                    const AetherSpout &s = x.vents[f].spouts[c], &t = y.vents[f].spouts[c];
                    EXPECT_EQ(s.time, t.time);
                    EXPECT_EQ(s.type, t.type);
                    EXPECT_EQ(std::memcmp(&s.pos, &t.pos, sizeof s.pos), 0);
                    EXPECT_EQ(std::memcmp(&s.dir, &t.dir, sizeof s.dir), 0);
                }
            }
        }
    }
    static NetForm_AetherCoin coin_form(int count, int type, Vec3 pos) {
        NetForm_AetherCoin f;
        f.count = uint16_t(count);
        f.type = uint8_t(type);
        f.start_time = uint32_t(g_now);
        f.pos[0] = pos.x, f.pos[1] = pos.y, f.pos[2] = pos.z;
        return f;
    }
};

}  // namespace

TEST_F(Aether, SameRuleAndSeedGiveTheSameWavesOnEveryCabinet) {
    rule_aether()[1] = 3;  // three waves
    rule_aether()[2] = 3;
    AetherManager* a = aether_manager_create();
    AetherManager* b = aether_manager_create();
    ASSERT_NE(a, nullptr);
    ASSERT_EQ(a->wave_count, 3);
    expect_same(*a, *b);
    // The waves keep their 96-second spacing inside the battle and the coins their mix.
    for (int w = 0; w < 3; ++w) {
        EXPECT_GE(a->waves[w].warn_time, 1000 + 60 * 1000);
        EXPECT_LE(a->waves[w].warn_time, 601000 - 50000 - 96000 * (3 - w));
        EXPECT_EQ(a->waves[w].erupt_time, a->waves[w].warn_time + 30000);
        if (w) {
            EXPECT_GE(a->waves[w].warn_time - a->waves[w - 1].warn_time, 96000);
        }
    }
    // Another seed (another game server, or another battle start) schedules differently.
    battle_setup().rule.battle_start_time += 99;
    AetherManager* c = aether_manager_create();
    bool differs = false;
    for (int w = 0; w < 3; ++w) differs = differs || c->waves[w].warn_time != a->waves[w].warn_time;
    EXPECT_TRUE(differs);
    for (AetherManager* m : {a, b, c}) aether_manager_free(m);
}

TEST_F(Aether, WaveBuildingRefusalsAndTheCoinMix) {
    struct Case {
        int time, waves, coin_level;
        bool sprinklers;
        int want_waves, ones, fives, tens;
    };
    const Case cases[] = {
        {600, 1, 30, true, 1, 5, 29, 15},  // 300 worth: 49 coins
        {600, 1, 1, true, 1, 10, 0, 0},    // 10 worth: ten 1-coins
        {100, 1, 10, true, 0, 0, 0, 0},    // 100 - 10 - 50 < 96: too short
        {600, 1, 10, false, 0, 0, 0, 0},   // no sprinklers
        {600, 0, 10, true, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.time << " s, " << c.waves << " waves, level " << c.coin_level);
        battle_setup().rule.time = c.time;
        rule_aether()[1] = uint8_t(c.waves);
        rule_aether()[3] = uint8_t(c.coin_level);
        if (!c.sprinklers) set_places({place_at(2, 100, 0)});
        AetherManager* m = aether_manager_create();
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->wave_count, c.want_waves);
        if (c.want_waves) {
            int n[3] = {0, 0, 0};
            const AetherWaveVent& v = m->waves[0].vents[0];
            for (int i = 0; i < v.coin_count; ++i) ++n[v.spouts[i].type];
            EXPECT_EQ(n[0], c.ones);
            EXPECT_EQ(n[1], c.fives);
            EXPECT_EQ(n[2], c.tens);
        }
        aether_manager_free(m);
    }
    // Rule flag bit 3 halves the wave count and level.
    set_places({place_at(1, 0, 0), place_at(1, 50, 0), place_at(1, 0, 50)});
    battle_setup().rule.time = 600;
    battle_setup().rule.flags = 8;
    rule_aether()[1] = 3;
    rule_aether()[2] = 5;
    rule_aether()[0] = 200;
    AetherManager* m = aether_manager_create();
    EXPECT_EQ(m->wave_count, 1);
    EXPECT_EQ(m->wave_level, 2);
    EXPECT_EQ(m->crystal_max, 10);
    aether_manager_free(m);
    // A rule without Aether bytes (all four 0, a template of another kind): 3 crystals, 2
    // waves at level 2, coin level 10.
    battle_setup().rule.flags = 0;
    std::memset(rule_aether(), 0, 4);
    m = aether_manager_create();
    EXPECT_EQ(m->crystal_max, 3);
    EXPECT_EQ(m->wave_count_param, 2);
    EXPECT_EQ(m->wave_level, 2);
    EXPECT_EQ(m->coin_level, 10);
    aether_manager_free(m);
}

TEST_F(Aether, ALateJoinerSkipsPastWavesWithoutCoinsOrNotices) {
    g_now = 1000 + 520 * 1000;  // every wave of one and its coins are over
    AetherManager* m = aether_manager_create();
    ASSERT_EQ(m->wave_count, 1);
    const AetherWaveVent& v = m->waves[0].vents[0];
    EXPECT_EQ(v.next, v.coin_count);
    update(*m, g_now + 16);
    EXPECT_EQ(aether_coin_count(*m), 0);
    EXPECT_TRUE(g_notices.empty());
    // A cabinet there from the start sees the warning, the eruption and every coin.
    g_now = 1000;
    AetherManager* live = aether_manager_create();
    for (int32_t t = 1000; t < m->waves[0].end_time + 1000; t += 100) update(*live, t);
    std::vector<int> wave_notices;
    for (int n : g_notices)
        if (n == 8 || n == 9) wave_notices.push_back(n);
    EXPECT_EQ(wave_notices, (std::vector<int>{8, 9}));
    EXPECT_GT(live->waves[0].vents[0].next, 0);
    EXPECT_EQ(live->waves[0].vents[0].next, live->waves[0].vents[0].coin_count);
    aether_manager_free(m);
    aether_manager_free(live);
}

TEST_F(Aether, CoinFormsAreCheckedAndBounded) {
    battle_setup().rule.battle_kind = 6;
    aether_task_open();
    AetherManager* m = aether_manager();
    ASSERT_NE(m, nullptr);
    for (int type : {3, 255}) {
        NetForm_AetherCoin f = coin_form(7, type, {0, 0, 0});
        EXPECT_TRUE(aether_on_form(f));
    }
    EXPECT_EQ(aether_coin_count(*m), 0);  // a type outside the three rows is dropped
    NetForm_AetherCoin ok = coin_form(7, 2, {0, 0, 0});
    aether_on_form(ok);
    aether_on_form(ok);  // a resend creates nothing
    EXPECT_EQ(aether_coin_count(*m), 1);
    EXPECT_EQ(m->next_coin_count, 8);
    for (int i = 0; i < AETHER_MAX_COINS + 50; ++i) {
        NetForm_AetherCoin f = coin_form(100 + i, 0, {0, 0, 0});
        aether_on_form(f);
    }
    EXPECT_EQ(aether_coin_count(*m), AETHER_MAX_COINS);
}

TEST_F(Aether, TouchGrantAndCreditThroughTheServer) {
    aether_task_open();
    AetherManager* m = aether_manager();
    ASSERT_NE(m, nullptr);
    place(0, {10, 0, 10});
    place(2, {500, 0, 500});  // a team mate simulated here and on the field
    NetForm_AetherCoin f = coin_form(5, 1, {10, 1, 10});
    aether_on_form(f);
    // The player's cabinet asks for the coin (after a delay of whole frames, up to 96 ms).
    for (int i = 0; i < 10 && count_forms(NetForm_TouchAetherCoin::KIND) == 0; ++i) {
        g_now += 16;
        update(*m, g_now);
    }
    ASSERT_EQ(count_forms(NetForm_TouchAetherCoin::KIND), 1);
    EXPECT_EQ(rec().forms.back().player, 0);
    // Asking again only once a second until the grant.
    g_now += 500;
    update(*m, g_now);
    EXPECT_EQ(count_forms(NetForm_TouchAetherCoin::KIND), 1);
    // The server's relay grants it: the collector's side scores, the coin flies in and goes.
    const int carried[3] = {score_record(0)->aether, score_record(1)->aether, score_record(2)->aether};
    // The team-gain tally: what is left over plus the steps already taken (weight 96 a step).
    auto team_gain_of = [](int p) {
        const ScoreRecord* r = score_record(p);
        return r->team_gain_acc + float(r->team_gain_steps) * float(score_weight(96));
    };
    const float team_gain[3] = {team_gain_of(0), team_gain_of(1), team_gain_of(2)};
    NetForm_TouchAetherCoin grant;
    grant.pid = 0;
    grant.id = 5;
    aether_on_form(grant);
    g_now += 16;
    update(*m, g_now);
    // The collector's destruction event carries the coin's Aether (the score task's record).
    EXPECT_EQ(score_record(0)->aether, carried[0] + 5);
    EXPECT_EQ(score_record(1)->aether, carried[1]);
    EXPECT_EQ(score_record(2)->aether, carried[2]);
    // Each team mate simulated here and on the field (the collector too) counts the team's gain.
    EXPECT_FLOAT_EQ(team_gain_of(0), team_gain[0] + 5);
    EXPECT_FLOAT_EQ(team_gain_of(1), team_gain[1]);
    EXPECT_FLOAT_EQ(team_gain_of(2), team_gain[2] + 5);
    EXPECT_EQ(hud_request_work().aether_pickup_total, 0);  // not before the coin reaches the collector
    EXPECT_TRUE(m->touches.empty());
    for (int i = 0; i < 20; ++i) update(*m, g_now += 16);
    EXPECT_EQ(aether_coin_count(*m), 0);
    EXPECT_EQ(hud_request_work().aether_pickup_last, 5);  // this cabinet's player collected it
    EXPECT_EQ(hud_request_work().aether_pickup_total, 5);
    // A grant for a coin that never comes waits ten seconds, then goes.
    NetForm_TouchAetherCoin lost;
    lost.pid = 3;
    lost.id = 77;
    aether_on_form(lost);
    update(*m, g_now + 9999);
    EXPECT_EQ(m->touches.size(), 1u);
    update(*m, g_now + 10000);
    EXPECT_TRUE(m->touches.empty());
    // A touch form from a header id beyond the players is ignored.
    NetForm_TouchAetherCoin bad;
    bad.pid = 24;
    bad.id = 5;
    aether_on_form(bad);
    EXPECT_TRUE(m->touches.empty());
}

TEST_F(Aether, DropsGoOutLargestLastAndCoinsComeBackNumbered) {
    aether_task_open();
    AetherManager* m = aether_manager();
    ASSERT_NE(m, nullptr);
    rec().forms.clear();
    std::vector<int> types;
    static std::vector<int>* out;
    out = &types;
    ScopedImports<ObjectiveImports> imp(objective_imports());
    imp->queue_form = [](AbstractNetForm& f, int) {
        if (f.kind() == NetForm_AetherCoin::KIND) out->push_back(static_cast<const NetForm_AetherCoin&>(f).type);
    };
    EXPECT_EQ(aether_drop_coins_at({0, 0, 0}, 0, {0, 0, 0}, 27), 5);
    EXPECT_EQ(types, (std::vector<int>{0, 0, 1, 2, 2}));
    EXPECT_EQ(m->coin_request_serial, 5);
    EXPECT_EQ(aether_coin_count(*m), 0);  // nothing until the server's numbered copy
    EXPECT_EQ(aether_drop_coins_at({0, 0, 0}, 0, {0, 0, 0}, 0), 0);
}

// A robot destroyed beyond the play area drops its coins on the walking mesh (the centre of
// the cell nearest to it), where robots can reach them; inside the area, or with no mesh, the
// coins leave from where it fell.
TEST_F(Aether, DropsBeyondThePlayAreaLandOnTheWalkingMesh) {
    char tmpl[] = "/tmp/qvd_aether_drop_XXXXXX";
    const std::string root = mkdtemp(tmpl);
    fs_init(root.c_str(), (root + "/extend").c_str());
    FldMapImages area;
    area.a[2][2][0] = 1.0f;  // x and z in [0, 500): outside the play area
    ASSERT_TRUE(fldmap_reload_images(area));
    ASSERT_EQ(scn_area_state_at({52, 0, 57}), 2);
    ASSERT_EQ(scn_area_state_at({-52, 0, -57}), 0);
    static std::vector<Vec3>* out;
    std::vector<Vec3> starts;
    out = &starts;
    ScopedImports<ObjectiveImports> imp(objective_imports());
    imp->queue_form = [](AbstractNetForm& f, int) {
        if (f.kind() != NetForm_AetherCoin::KIND) return;
        const auto& c = static_cast<const NetForm_AetherCoin&>(f);
        out->push_back({c.pos[0], c.pos[1], c.pos[2]});
    };
    // The mesh: a flat floor over [-100, 100] in squares of 10.
    auto floor = [](float, float, float* y, const void*) { return *y = 0, true; };
    const std::vector<uint8_t> img = navi_write_mesh(navi_triangulate(-100, -100, 100, 100, 10, floor, nullptr));
    struct Case {
        const char* name;
        bool mesh;
        Vec3 at;
        bool moved;
        Vec3 cell;  // the square of 10 whose triangle takes the coins
    } cases[] = {
        {"outside, on the mesh", true, {52, 0, 57}, true, {50, 0, 50}},
        {"outside, beside the mesh", true, {104, 0, 57}, true, {90, 0, 50}},
        {"inside", true, {-52, 0, -57}, false, {}},
        {"outside, no mesh yet", false, {52, 0, 57}, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string why;
        if (c.mesh) {
            ASSERT_TRUE(bot_navi_set_parse(NAVI_KIND_MESH, img.data(), img.size(), bot_navi_data_edit(0), &why)) << why;
        }
        aether_task_open();
        AetherManager* m = aether_manager();
        ASSERT_NE(m, nullptr);
        update(*m, g_now);  // the manager takes the mesh in its frame
        starts.clear();
        ASSERT_EQ(aether_drop_coins_at(c.at, 0, {0, 0, 0}, 1), 1);
        ASSERT_EQ(starts.size(), 1u);
        const Vec3 p = starts[0];
        if (c.moved) {
            EXPECT_TRUE(p.x > c.cell.x && p.x < c.cell.x + 10 && p.z > c.cell.z && p.z < c.cell.z + 10) << p.x << ", " << p.z;
            EXPECT_FALSE(p.x == c.at.x && p.z == c.at.z);
        } else {
            EXPECT_FLOAT_EQ(p.x, c.at.x);
            EXPECT_FLOAT_EQ(p.z, c.at.z);
        }
        close_all_tasks();  // the manager lets go of its navigation object before the set goes
        bot_navi_set_free(bot_navi_data_edit(0));
    }
    fldmap_release_bank(3);
    fldmap_reset();
    spr_db_unload();
    spr_banks_reset();
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
}

TEST_F(Aether, GateEventsPointsAndQueries) {
    battle_setup().rule.time = 300;
    battle_setup().rule.battle_end_time = 301000;
    AetherManager* m = aether_manager_create();
    ASSERT_EQ(m->gate_event_count, 3);
    const int before[3] = {225, 150, 60}, last[3] = {30, 30, 60};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(m->gate_events[i].open_time, 301000 - before[i] * 1000);
        EXPECT_EQ(m->gate_events[i].close_time - m->gate_events[i].open_time, last[i] * 1000);
        EXPECT_EQ(m->gate_events[i].gate_count, 1);  // never the always-open gate
        EXPECT_FALSE(m->gate_events[i].gates[0]->is_always_open());
    }
    // The gate's cylinder: the top boundary and the rim hold.
    AetherObj* g = m->lists[AETHER_GATE].front();
    EXPECT_TRUE(g->contains_point({100, 10, 0}));
    EXPECT_TRUE(g->contains_point({105, 0, 0}));
    EXPECT_FALSE(g->contains_point({100, 10.01f, 0}));
    EXPECT_STREQ(g->get_name(), "Ａｅ転送装置α");
    // Events settle once; a tie gives no bonus.
    aether_manager_free(m);
    aether_task_open();
    m = aether_manager();
    ASSERT_NE(m, nullptr);
    NetForm_TeamAether t;
    t.kind_ = 3;
    t.current_gate = 1;
    t.gate_bonus = 50;
    t.point[0] = t.point[1] = 40;
    aether_on_form(t);
    EXPECT_EQ(m->gate_events[0].settled, 1);
    EXPECT_EQ(m->gate_events[0].bonus[0] + m->gate_events[0].bonus[1], 0);
    t.current_gate = 2;
    t.point[0] = 70;
    aether_on_form(t);
    EXPECT_EQ(m->gate_events[1].bonus[0], 50);
    t.point[1] = 90;
    aether_on_form(t);  // settled: ignored
    EXPECT_EQ(m->gate_events[1].points[1], 40);
    t.current_gate = 40;
    aether_on_form(t);  // out of range: ignored
}

// The HUD's ND port counts down to the next gate event, shows it open with the seconds until
// it closes, and goes back to counting down to the next event once it has closed.
TEST_F(Aether, TheHudsNdPortFollowsTheGateEvents) {
    battle_setup().rule.time = 300;
    battle_setup().rule.battle_end_time = 301000;  // events open at 76, 151 and 241 s
    aether_task_open();
    AetherManager* m = aether_manager();
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(m->gate_event_count, 3);
    ui2d_use_root();
    aet_banks_reset();
    ui2d_write_rom("rom/2d/aet_common.bin", aet_write(feed_art_layout_bank(aet_demo_scenes())));
    ASSERT_TRUE(aet_load_bank(2));
    BattleHudWork& w = battle_hud_work();
    w = BattleHudWork{};
    w.rule.battle_kind = kBattleKindTeamAether;
    hud_info_panel_init(&w);
    const struct {
        int32_t now;
        int state;      // 2 counting down to the opening, 4 to the closing
        float seconds;  // shown
    } rows[] = {
        {1000, 2, 75.0f}, {60000, 2, 16.0f}, {76000, 4, 30.0f}, {100500, 4, 5.5f},
        {106000, 2, 45.0f}, {151000, 4, 30.0f},
    };
    for (const auto& r : rows) {
        g_now = r.now;
        update(*m, g_now);
        for (int i = 0; i < 4; ++i) hud_info_panel_update(&w);
        EXPECT_EQ(hud_info_panel_work().port_state, r.state) << r.now;
        EXPECT_NEAR(hud_info_panel_work().port_seconds, r.seconds, 0.01f) << r.now;
    }
    // Outside the Aether battle the port is not shown.
    hud_info_panel_init(&w);
    w.rule.battle_kind = 0;
    hud_info_panel_update(&w);
    EXPECT_EQ(hud_info_panel_work().port_state, 0);
    hud_info_panel_exit(&w);
    w = BattleHudWork{};
    aet_banks_reset();
}

// The server's team totals (kind 1) become the HUD's team points, which the gauge panel shows
// and the situation sent to joiners carries; totals outside 0..9999 are held to it.
TEST_F(Aether, TheTeamTotalsShowOnTheHudAndTravelWithTheSituation) {
    aether_task_open();
    ASSERT_NE(aether_manager(), nullptr);
    BattleHudWork& w = battle_hud_work();
    w = BattleHudWork{};
    const struct {
        int16_t sent[2];
        int shown[2];
    } rows[] = {{{320, 45}, {320, 45}}, {{-4, 12000}, {0, 9999}}, {{0, 0}, {0, 0}}};
    for (const auto& r : rows) {
        NetForm_TeamAether t;
        t.kind_ = 1;
        t.point[0] = r.sent[0], t.point[1] = r.sent[1];
        aether_on_form(t);
        EXPECT_EQ(w.team_gauge[0].points, r.shown[0]) << r.sent[0];
        EXPECT_EQ(w.team_gauge[1].points, r.shown[1]) << r.sent[1];
        NetForm_SituationExt f;
        ASSERT_TRUE(aether_fill_situation(f));
        EXPECT_EQ(uint32_t(f.cparam[0]) >> 16, uint32_t(r.shown[0]));
        EXPECT_EQ(uint32_t(f.cparam[1]) & 0xFFFFu, uint32_t(r.shown[1]));
    }
    w = BattleHudWork{};
}

TEST_F(Aether, CrystalRespawnCandidatesAreBounded) {
    std::vector<AetherPlacement> places;
    for (int i = 0; i < 200; ++i) places.push_back(place_at(0, float(i), 0));
    set_places(places);
    rule_aether()[0] = 10;
    set_master_player(0);
    AetherManager* m = aether_manager_create();
    ASSERT_EQ(m->lists[AETHER_CRYSTAL].size(), 200u);
    aether_respawn_crystals(*m, g_now);  // 200 dormant neutral crystals: at most 128 offered
    EXPECT_EQ(m->crystal_timers[0], g_now + 5000);
    aether_manager_free(m);
}

TEST_F(Aether, NoManagerOutsideTheAetherBattles) {
    battle_setup().rule.battle_kind = 1;
    aether_task_open();
    EXPECT_EQ(aether_manager(), nullptr);
    AetherObj* cursor = nullptr;
    EXPECT_FALSE(aether_next(&cursor));
    AetherObj* out = reinterpret_cast<AetherObj*>(1);
    EXPECT_FALSE(aether_get_by_handle(int32_t(0xC1000000u), &out));
    EXPECT_EQ(out, nullptr);
}

TEST(CtptDataSections, FacilitiesAndAetherPlacementsRoundTrip) {
    const std::vector<uint8_t> img = ctpt_data_write(ctpt_data_demo());
    std::vector<CtptStageData> out;
    std::string err;
    ASSERT_TRUE(ctpt_data_parse(img.data(), img.size(), out, err)) << err;
    ASSERT_EQ(out.size(), 1u);
    ASSERT_EQ(out[0].facilities.size(), 2u);
    EXPECT_EQ(out[0].facilities[1].flags, 2u);
    ASSERT_EQ(out[0].aether.size(), 6u);
    EXPECT_EQ(out[0].aether[5].type, 2);
    EXPECT_FLOAT_EQ(out[0].aether[5].height_above, 12.0f);
    // A cut inside the optional sections refuses the file; a file without them has none.
    EXPECT_FALSE(ctpt_data_parse(img.data(), img.size() - 3, out, err));
    std::vector<CtptStageData> plain = ctpt_data_demo();
    plain[0].facilities.clear();
    plain[0].aether.clear();
    std::vector<uint8_t> old = ctpt_data_write(plain);
    old.resize(old.size() - 16);  // no "FACL" and "AETP" sections at all
    ASSERT_TRUE(ctpt_data_parse(old.data(), old.size(), out, err)) << err;
    EXPECT_TRUE(out[0].facilities.empty());
    // Too many facility rows refuse the file.
    std::vector<CtptStageData> many = ctpt_data_demo();
    many[0].facilities.resize(CTPT_MAX_FACILITY_ROWS + 1);
    const std::vector<uint8_t> big = ctpt_data_write(many);
    EXPECT_FALSE(ctpt_data_parse(big.data(), big.size(), out, err));
}

namespace {

AetherObj* first_of(AetherManager& m, int kind, bool always_open = false) {
    for (AetherObj* o : m.lists[kind])
        if (o->is_always_open() == always_open) return o;
    return nullptr;
}

}  // namespace

TEST_F(Aether, PlacedObjectsRequestTheirEffectsByState) {
    ASSERT_TRUE(effect_manager_start());
    aether_task_open();
    AetherManager* m = aether_manager();
    ASSERT_NE(m, nullptr);
    AetherObj* sprinkler = first_of(*m, AETHER_SPRINKLER);
    AetherObj* gate = first_of(*m, AETHER_GATE);
    AetherObj* open_gate = first_of(*m, AETHER_GATE, true);
    ASSERT_TRUE(sprinkler && gate && open_gate);
    EXPECT_EQ(live_effects<EfcAetherObj>().size(), size_t(1 + 3 + 3));  // every placed object has its effect
    struct Case {
        const char* what;
        AetherObj* obj;
        int state;  // sprinkler: 1 warning 2 erupting; gate: 0..2
        int32_t erupt_in;
        bool hidden;
        uint32_t want;
    };
    const Case cases[] = {
        {"sprinkler idle", sprinkler, 0, 0, false, 0x800u},
        {"sprinkler warning", sprinkler, 1, 20000, false, 0x800u | 256u},
        {"sprinkler warning, under 10 s", sprinkler, 1, 9000, false, 0x800u | 512u},
        {"sprinkler erupting, hidden", sprinkler, 2, 0, true, 0x800u | 0x400u | 0x80000000u},
        {"gate closed", gate, 0, 0, false, 0u},
        {"gate standby", gate, 1, 0, false, 0x10000u},
        {"gate open", gate, 2, 0, false, 0x20000u},
        {"always-open gate, hidden", open_gate, 2, 0, true, 0x20000u | 0x80000000u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m->hidden = c.hidden ? 1 : 0;
        if (c.obj == sprinkler) {
            if (c.state == 1) aether_sprinkler_warn(sprinkler, g_now + c.erupt_in);
            else aether_sprinkler_idle(sprinkler);
            if (c.state == 2) aether_sprinkler_set_erupting(sprinkler);
        } else {
            aether_gate_set_state(c.obj, c.state);
        }
        for (EfcAetherObj* e : live_effects<EfcAetherObj>()) e->bits = 0;
        c.obj->update(g_now);
        uint32_t got = 0;
        for (EfcAetherObj* e : live_effects<EfcAetherObj>()) got |= e->bits;
        EXPECT_EQ(got, c.want);
    }
    close_all_tasks();  // the task's exit frees the manager
    EXPECT_TRUE(live_effects<EfcAetherObj>().empty());  // letting go ends them
    effect_manager_stop();
}

TEST_F(Aether, TheGatesInsideLoopFollowsAPlayerCarryingAether) {
    AetherManager* m = aether_manager_create();
    ASSERT_NE(m, nullptr);
    AetherObj* gate = first_of(*m, AETHER_GATE, true);  // open from the start, at (0, 0, 100)
    ASSERT_NE(gate, nullptr);
    players.records[1].state = 5;  // in the battle
    players.records[1].flags |= 0x200000u;
    auto inside_loops = [&] {
        int n = 0;
        for (auto [h, cue] : rec().live_loops) n += cue == 67071;
        return n;
    };
    struct Step {
        const char* what;
        Vec3 at;
        int carried;
        bool over;
        int want;
    };
    const Step steps[] = {
        {"a carrier inside", {0, 1, 100}, 5, false, 1},
        {"still inside: one loop", {1, 2, 101}, 5, false, 1},
        {"nothing carried", {0, 1, 100}, 0, false, 0},
        {"carrying again", {0, 1, 100}, 3, false, 1},
        {"the battle HUD is over", {0, 1, 100}, 3, true, 0},
        {"above the gate", {0, 11, 100}, 3, false, 0},
        {"outside the rim", {6, 1, 100}, 3, false, 0},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        players.records[1].pos = s.at;
        score_record(1)->aether = s.carried;  // what the score task says player 1 carries
        battle_hud_work().flags = s.over ? HUD_BATTLE_OVER : 0u;
        gate->update(g_now);
        EXPECT_EQ(inside_loops(), s.want);
    }
    // A closing gate lets its loops go.
    players.records[1].pos = {0, 1, 100};
    gate->update(g_now);
    ASSERT_EQ(inside_loops(), 1);
    aether_gate_set_state(gate, 0);
    gate->update(g_now);
    EXPECT_EQ(inside_loops(), 0);
    aether_manager_free(m);
    EXPECT_TRUE(rec().live_loops.empty() || inside_loops() == 0);
    battle_hud_work().flags = 0;
}

// The stage's collision written by our own writer: a floor at y 0 and an installation's
// roof (a slab 0.5 high around (10, 10)), each its own body.
struct CoinField {
    std::string dir;
    std::filesystem::path old_cwd;
    uint32_t floor = 0, roof = 0;
    explicit CoinField(uint32_t roof_owner) {
        char tmpl[] = "/tmp/qvd_aether_XXXXXX";
        dir = mkdtemp(tmpl);
        old_cwd = std::filesystem::current_path();
        std::filesystem::current_path(dir);
        fs_init(dir.c_str(), (dir + "/extend").c_str());
        std::vector<FldWriteMesh> meshes;
        std::string err;
        EXPECT_TRUE(fldcol_parse_text("part coin_floor 16\nground -40 -40 40 40 0 4\n"
                                      "part coin_roof 16\nbox 6 0 6 14 0.5 14\n",
                                      meshes, err))
            << err;
        write("rom/fld/fld_test.bin", fldcol_write_file(meshes));
        DbhdEntries names;
        for (size_t i = 0; i < meshes.size(); ++i) names.emplace_back(meshes[i].name, int32_t(2u << 16 | uint32_t(i)));
        write("rom/fld/flddb.bin", dbhd_write_hashed(names, 2));
        fldcol_init();
        floor = fldcol_body_create_part(2, 0, 0xFFFFFFFFu);
        roof = fldcol_body_create_part(2, 1, roof_owner);
        EXPECT_NE(floor, 0u);
        EXPECT_NE(roof, 0u);
    }
    ~CoinField() {
        fldcol_shutdown();
        std::filesystem::current_path(old_cwd);
        std::filesystem::remove_all(dir);
    }
    void write(const std::string& rel, const std::vector<uint8_t>& b) {
        const std::filesystem::path p = dir + "/opt/" + rel;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream out(p, std::ios::binary);
        out.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
    }
};

TEST_F(Aether, ACoinRidesTheInstallationItLandedOn) {
    plant_task_open();
    ASSERT_TRUE(plant_task_live());
    const int32_t plant = plant_set(4, 1, 0, 0, false);
    PlantRecord* p = plant_find(plant);
    ASSERT_NE(p, nullptr);
    p->pos = {10, 0, 10};
    CoinField field{uint32_t(plant)};
    aether_task_open();
    AetherManager* m = aether_manager();
    ASSERT_NE(m, nullptr);
    NetForm_AetherCoin f = coin_form(9, 0, {10, 3, 10});
    AetherObj* coin = aether_coin_create(9, *m, f);
    ASSERT_NE(coin, nullptr);
    for (int i = 0; i < 400 && !coin->is_landed(); ++i) coin->update(g_now += 16);
    ASSERT_TRUE(coin->is_landed());
    EXPECT_EQ(coin->get_attached_handle(), plant);
    Vec3 before;
    coin->get_position(before);
    EXPECT_GT(before.y, 0.5f);  // on the roof, not through it
    EXPECT_LT(before.y, 0.5f + 2.0f);
    p->pos = {14, 2, 10};  // the installation moves: the coin rides along
    coin->update(g_now += 16);
    Vec3 after;
    coin->get_position(after);
    EXPECT_NEAR(after.x - before.x, 4.0f, 1e-4f);
    EXPECT_NEAR(after.y - before.y, 2.0f, 1e-4f);
    // Its destruction sends the coin away.
    aether_coins_drop_attached(*m, plant);
    EXPECT_FALSE(coin->is_active());
    // A coin dropped on the floor lands there, stops and rests on nothing.
    AetherObj* other = aether_coin_create(10, *m, coin_form(10, 0, {-20, 3, -20}));
    ASSERT_NE(other, nullptr);
    for (int i = 0; i < 400 && !other->is_landed(); ++i) other->update(g_now += 16);
    ASSERT_TRUE(other->is_landed());
    EXPECT_EQ(other->get_attached_handle(), -1);
    Vec3 rest;
    other->get_position(rest);
    EXPECT_GE(rest.y, 0.0f);  // never below the floor
    EXPECT_LT(rest.y, 2.0f);
    for (int i = 0; i < 60; ++i) other->update(g_now += 16);
    Vec3 later;
    other->get_position(later);
    EXPECT_NEAR(later.x, rest.x, 1e-5f);
    EXPECT_NEAR(later.y, rest.y, 1e-5f);
    EXPECT_NEAR(later.z, rest.z, 1e-5f);
}

TEST_F(Aether, ALateJoinerTakesTheCurrentGateEventFromTheSituation) {
    struct Case {
        const char* what;
        int kind, gate;
        int want_current;
        int16_t want_points[2];  // of event 1
    };
    const Case cases[] = {
        {"event 1 running", 6, 1, 1, {70, 40}},
        {"no event yet", 6, 0xFF, -1, {0, 0}},
        {"an index beyond the events", 6, 40, 40, {0, 0}},
        {"another battle kind's record", 3, 1, -1, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::memset(battle_setup().situation, 0, SITUATION_SIZE);
        // The server's situation form as a joiner receives it at game-in: totals 300 and
        // 200, the current event's points 70 and 40.
        NetForm_SituationExt f;
        for (auto& w : f.cparam) w = 0;
        f.cparam[0] = int32_t(uint32_t(c.kind) + 256u * uint32_t(c.gate) + 65536u * 300u);
        f.cparam[1] = int32_t(200u + 65536u * 70u);
        f.cparam[2] = 40;
        apply_battle_form(f);
        AetherManager* m = aether_manager_create();
        ASSERT_NE(m, nullptr);
        ASSERT_GE(m->gate_event_count, 2);
        EXPECT_EQ(m->current_gate_event, c.want_current);
        EXPECT_EQ(m->gate_events[1].points[0], c.want_points[0]);
        EXPECT_EQ(m->gate_events[1].points[1], c.want_points[1]);
        aether_manager_free(m);
    }
    std::memset(battle_setup().situation, 0, SITUATION_SIZE);
}

TEST_F(Aether, AJoinerDuringAnEruptionHearsNoPastNoticeAndSeesOnlyComingCoins) {
    static int views;
    views = 0;
    clock->eruption_view = [] { ++views; };
    // The wave's time table from a cabinet there from the start.
    AetherManager* ref = aether_manager_create();
    ASSERT_EQ(ref->wave_count, 1);
    const AetherWave w = ref->waves[0];
    const AetherWaveVent& rv = w.vents[0];
    ASSERT_GT(rv.coin_count, 1);
    aether_manager_free(ref);
    // Joining just after the first coin spouted.
    g_now = rv.spouts[0].time + 1;
    ASSERT_LT(g_now, rv.spouts[rv.coin_count - 1].time);
    AetherManager* m = aether_manager_create();
    EXPECT_EQ(m->waves[0].state, 2);
    EXPECT_EQ(views, 0);  // none during the catch-up
    auto wave_notices = [] {
        int n = 0;
        for (int k : g_notices) n += k == 8 || k == 9;
        return n;
    };
    g_notices.clear();
    update(*m, g_now += 16);
    EXPECT_EQ(wave_notices(), 0);
    EXPECT_EQ(views, 1);
    for (int32_t t = g_now; t < w.end_time; t += 16) update(*m, t);
    EXPECT_EQ(wave_notices(), 0);
    EXPECT_EQ(m->waves[0].vents[0].next, rv.coin_count);
    aether_manager_free(m);
}

TEST_F(Aether, ACrystalClearsItemsTakesHitsWhileStandingAndDropsItsOwnItemsWhenItBreaks) {
    plant_task_open();
    item_table_install(item_table_demo(0));
    item_serial_reset(0);
    auto links = std::make_unique<FakeFieldLinks>();
    item_task_open();
    ASSERT_NE(item_task_work(), nullptr);
    set_places({place_at(0, 0, 0)});
    set_master_player(0);
    aether_task_open();
    AetherManager* m = aether_manager();
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(m->lists[AETHER_CRYSTAL].size(), 1u);
    AetherObj* crystal = m->lists[AETHER_CRYSTAL].front();
    aether_crystal_respawn(crystal);
    PlantRecord* plant = plant_find(crystal->get_plant_key());
    ASSERT_NE(plant, nullptr);
    ASSERT_TRUE(plant->flags & PLF_SET);
    plant->set_time = g_now;
    int def = -1;
    for (int i = 0; i < ITEM_DEF_COUNT && def < 0; ++i)
        if (item_def_get(i)->shape.count > 0 && item_def_get(i)->kind == 1) def = i;
    ASSERT_GE(def, 0);
    auto item_at = [&](Vec3 at) {
        ItemPlaceRequest r;
        r.owner = 0;
        r.def_index = def;
        r.pos = at;
        ItemWork* it = item_get(item_place(r));
        EXPECT_NE(it, nullptr);
        it->pos = at;
        mat_identity(it->matrix);
        it->matrix.m[3] = at.x, it->matrix.m[7] = at.y, it->matrix.m[11] = at.z;
        return it;
    };
    ItemWork* in_the_way = item_at({1, 2, 0});
    ItemWork* clear = item_at({30, 0, 0});
    ItemWork* stuck = item_at({40, 0, 0});
    stuck->attach = uint32_t(crystal->get_plant_key());
    crystal->update(g_now);
    EXPECT_TRUE(crystal->is_pending());  // appearing for ten seconds
    EXPECT_FALSE(in_the_way->flags & IF_DEAD);
    crystal->update(g_now + 10000);
    ASSERT_TRUE(crystal->is_active());
    EXPECT_TRUE(in_the_way->flags & IF_DEAD);
    EXPECT_FALSE(clear->flags & IF_DEAD);
    EXPECT_FALSE(stuck->flags & IF_DEAD);
    // Standing, its hit shape takes this frame's shock waves for its plant: struck at once
    // (not a burn), gathered for the plant's next report.
    plant->damage = plant->splash = 0;
    shockwave_task_open();
    shockwave_init();
    const int32_t attack[10] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    const float above[3] = {0.5f, 6.5f, -0.4f};
    ASSERT_NE(shockwave_spawn(above, attack, 2.0f, 100, 2, 1.0f, 0.0f), nullptr);
    for (int i = 0; i < 10; ++i) shockwave_update(1.0f);
    crystal->update(g_now + 10008);
    EXPECT_GT(plant->damage, 0.0f);
    EXPECT_EQ(plant->splash, 0.0f);
    plant->flags |= PLF_DESTROYED;
    crystal->update(g_now + 10016);
    EXPECT_FALSE(crystal->is_active());
    EXPECT_TRUE(stuck->flags & IF_DEAD);
    EXPECT_FALSE(clear->flags & IF_DEAD);
    close_all_tasks();
    item_table_clear();
}

// A robot simulated here that carries Aether and stands in an open gate hands it over to its
// team a fifth of a second at a time: one transfer base (10 at the lowest level) a second,
// sent to the game server as a kind-0 team form under the robot's id with the point on its
// team's side. Anything else hands nothing over and sends nothing.
TEST_F(Aether, ARobotInAnOpenGateHandsItsAetherToItsTeam) {
    struct Case {
        const char* what;
        int player;
        Vec3 at;
        int carried;
        int state;       // the robot's state word (6: downed)
        int kind;        // the battle kind
        bool closed;     // the gate is shut
        int sent;        // kind-0 forms after 24 frames
        int handed;      // Aether handed over
    };
    const Case cases[] = {
        {"team 0 inside the open gate", 0, {0, 1, 100}, 30, 5, 6, false, 2, 4},
        {"team 1 inside: its side of the form", 1, {1, 1, 99}, 30, 5, 6, false, 2, 4},
        {"only what it carries, then no more", 2, {0, 1, 100}, 1, 5, 6, false, 1, 1},
        {"nothing carried", 0, {0, 1, 100}, 0, 5, 6, false, 0, 0},
        {"outside the rim", 0, {6, 1, 100}, 30, 5, 6, false, 0, 0},
        {"downed in the gate", 0, {0, 1, 100}, 30, 6, 6, false, 0, 0},
        {"simulated on another cabinet", 5, {0, 1, 100}, 30, 5, 6, false, 0, 0},
        {"the gate shut", 0, {0, 1, 100}, 30, 5, 6, true, 0, 0},
        {"the free-for-all has no team points", 0, {0, 1, 100}, 30, 5, 5, false, 0, 0},
    };
    score_tables_reset();  // the team Aether battle's transfer base
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        battle_setup().rule.battle_kind = int8_t(c.kind);
        AetherManager* m = aether_manager_create();
        ASSERT_NE(m, nullptr);
        AetherObj* gate = first_of(*m, AETHER_GATE, true);  // open from the start, at (0, 0, 100)
        ASSERT_NE(gate, nullptr);
        if (c.closed) aether_gate_set_state(gate, 0);
        const PlayerWork saved = players.records[size_t(c.player)];
        place(c.player, c.at);
        players.records[size_t(c.player)].flags |= pflag::ENTERED;
        players.records[size_t(c.player)].state = c.state;
        ScoreRecord* s = score_record(c.player);
        ASSERT_NE(s, nullptr);
        s->aether = c.carried;
        s->transfer_fraction = 0;
        const size_t before = rec().forms.size();
        for (int i = 0; i < 24; ++i) aether_transfer_step(*m);
        int sent = 0, points = 0;
        for (size_t i = before; i < rec().forms.size(); ++i) {
            const ObjectiveRecord::Form& f = rec().forms[i];
            if (f.kind != NetForm_TeamAether::KIND) continue;
            ++sent;
            const auto& t = static_cast<const NetForm_TeamAether&>(*f.copy);
            EXPECT_EQ(t.kind_, 0);
            EXPECT_EQ(f.player, c.player);
            const int team = c.player & 1;
            EXPECT_EQ(t.point[1 - team], 0);
            points += t.point[team];
        }
        EXPECT_EQ(sent, c.sent);
        EXPECT_EQ(points, c.handed);
        EXPECT_EQ(s->aether, c.carried - c.handed);
        players.records[size_t(c.player)] = saved;
        s->aether = 0;
        aether_manager_free(m);
    }
    battle_setup().rule.battle_kind = 6;
}
