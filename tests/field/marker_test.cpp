// Markers: one marker's life from the drop to the respawn on two cabinets (the master and
// a second one) joined by a small relaying server, both ending in the same state; forms
// naming impossible carriers dropped; the damage rules by table; touch reports against a
// deployed marker; parameter overrides; queries and the per-state sounds.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <memory>

#include "base/task.h"
#include "core/battlesetup.h"
#include "core/core_imports.h"
#include "core/gameflow.h"
#include "fake_field_links.h"
#include "field/field_imports.h"
#include "field/marker.h"
#include "hud/feed_art.h"
#include "hud/tgif.h"
#include "netform/forms.h"
#include "effect/shockwave.h"
#include "score/score.h"
#include "score/score_env.h"
#include "score/score_record.h"
#include "score/score_tables.h"
#include "model/colworld.h"
#include "model/fldcol.h"
#include "ui2d/aet.h"
#include "ui2d/aet_obj.h"
#include "ui2d/aet_write.h"
#include "support/demo_field.h"
#include "support/gl_env_2d.h"
#include "support/scoped_imports.h"
#include "support/test_cues.h"
#include "support/test_players.h"
#include "base/file.h"
#include "render/spr_bank_parse.h"
#include "render/spr.h"
#include "model/fldmap.h"
#include "support/fldmap_images.h"

namespace {

uint32_t g_clock = 100000;

int sounds_of(int cue, bool held) { return TestCues::requests(cue, held); }

// The live wave at a point, as another object there would meet it.
const ShockWave* wave_at(const Vec3& p) {
    float sphere[4] = {p.x, p.y, p.z, 2.0f};
    return shockwave_hit_objects(sphere, nullptr, 0x0ABCDEFu, 0, nullptr, nullptr);
}

// Players 0 (team 0) plays on cabinet A, which holds the master; player 2 (team 0) on
// cabinet B; player 1 (team 1) on cabinet A too.
class MarkerFixture : public ::testing::Test {
protected:
    TestPlayers players;
    std::unique_ptr<FakeFieldLinks> links;
    MarkerTaskWork cab[2];
    size_t relayed = 0;
    struct Copy {
        float vital = 25000;
        int carrier = -1;
        bool spent = false;
    };
    std::map<uint32_t, Copy> server;
    static constexpr int kSpawn = 5;
    const uint32_t key = marker_key_of(kSpawn);

    ScopedImports<FieldImports> imports{field_imports()};
    TestCues cues;

    void SetUp() override {
        g_clock = 100000;
        imports->battle_clock_ms = [] { return g_clock; };
        task_system_init();
        shockwave_task_open();
        shockwave_init();
        for (int i = 0; i < kPlayerCount; ++i) {
            PlayerWork& w = players.records[size_t(i)];
            w.id = i;
            w.team = i % 2;
        }
        set_master_player(0);
        links = std::make_unique<FakeFieldLinks>();
        battle_setup().rule.flags &= ~1u;
        game_flow().play_type = 1;
        score_env() = ScoreEnv();
        score_task_init();
        // Every record takes score events: each player is simulated on one of the cabinets.
        for (int i = 0; i < kPlayerCount; ++i) players.records[size_t(i)].flags |= pflag::HERE;
        for (int i = 0; i < kPlayerCount; ++i) score_record_setup(i);
        for (int c = 0; c < 2; ++c) {
            as(c);
            marker_task_init(&cab[c]);
            ASSERT_EQ(marker_set(kSpawn, {10, 0, 10}, {0, 0.5f, 0}, 1.0f, 2.0f, 0, 0), int32_t(key));
        }
    }
    void TearDown() override {
        for (int c = 0; c < 2; ++c) as(c), marker_task_exit(&cab[c]);
        marker_set_work_override(nullptr);
        links.reset();
        battle_setup().rule.flags &= ~1u;
        score_task_exit();
        score_env() = ScoreEnv();
        game_flow().play_type = 0;
        score_static_tables_reset(false);
        shockwave_exit();
        close_all_tasks();
    }
    // A score counter of a player's record.
    int secures(int p) { return score_record(p) ? score_record(p)->bunker_secures : -1; }
    int kills(int p) { return score_record(p) ? score_record(p)->marker_kills : -1; }
    int failures(int p) { return score_record(p) ? score_record(p)->bunker_failures : -1; }

    // Runs as cabinet c: its own player and its simulated players, its work block.
    void as(int c) {
        set_local_player(c == 0 ? 0 : 2);
        for (int i = 0; i < kPlayerCount; ++i) players.records[size_t(i)].flags &= ~pflag::HERE;
        for (int i : c == 0 ? std::vector<int>{0, 1} : std::vector<int>{2}) players.records[size_t(i)].flags |= pflag::HERE;
        marker_set_work_override(&cab[c]);
    }
    MarkerWork& rec(int c) {
        as(c);
        MarkerWork* m = marker_lookup(&cab[c], key);
        EXPECT_NE(m, nullptr);
        return *m;
    }

    // The battle server: keeps its copy of the vital and the carrier, and relays to both.
    void pump() {
        while (relayed < links->sent.size()) {
            const FakeFieldLinks::Sent& s = links->sent[relayed++];
            std::unique_ptr<AbstractNetForm> f(net_form_clone(*s.form));
            f->pid = int8_t(s.player);
            f->time_stamp = g_clock;
            Copy& cp = server[key];
            if (auto* t = dynamic_cast<NetForm_TouchMarker*>(f.get())) {
                if (t->sw == 1) {
                    if (cp.vital <= 0 || cp.spent || cp.carrier != -1) continue;
                    cp.carrier = s.player;
                } else if (t->sw == 0) {
                    if (cp.carrier == -1) continue;
                    cp.carrier = -1;
                } else {
                    cp.spent = true;
                }
            } else if (auto* d = dynamic_cast<NetForm_DamageMarker*>(f.get())) {
                if (cp.carrier != -1 && d->factor != 1) continue;
                cp.vital = std::max(cp.vital - d->damage, 0.0f);
                d->vital = cp.vital > 0 && cp.vital < 1 ? 1.0f : float(int(cp.vital));
            } else if (auto* st = dynamic_cast<NetForm_SetMarker*>(f.get())) {
                cp = Copy{st->vital, -1, false};
            }
            for (int c = 0; c < 2; ++c) as(c), marker_receive(*f);
        }
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            g_clock += 17;
            for (int c = 0; c < 2; ++c) as(c), marker_task_update(&cab[c]);
            pump();
        }
    }
    void until_both(int state, int limit) {
        for (int i = 0; i < limit && !(rec(0).state == state && rec(1).state == state); ++i) frames(1);
        ASSERT_EQ(rec(0).state, state);
        ASSERT_EQ(rec(1).state, state);
    }
};

TEST_F(MarkerFixture, LifeFromDropToRespawnAgreesOnBothCabinets) {
    // The second cabinet waits in state 0 until the master moves the marker.
    frames(1);
    EXPECT_EQ(rec(0).state, 1);
    EXPECT_EQ(rec(1).state, 1);
    until_both(3, 60 * 13);
    EXPECT_EQ(rec(0).team, -1);
    // Player 2 on cabinet B picks it up: effective on both once the server relays it.
    as(1);
    ASSERT_TRUE(marker_request_pickup(key, 2));
    as(0);
    EXPECT_TRUE(marker_request_pickup(key, 0));  // a second request loses at the server
    pump();
    for (int c = 0; c < 2; ++c) {
        EXPECT_EQ(rec(c).state, 4);
        EXPECT_EQ(rec(c).carrier, 2);
        EXPECT_EQ(rec(c).team, 0);
        EXPECT_EQ(cab[c].carried[2], int32_t(key));
        EXPECT_EQ(cab[c].carried[0], -1);
    }
    EXPECT_EQ(secures(2), 1);
    frames(2);
    // B deploys: the master arms and fires it; both follow.
    as(1);
    ASSERT_TRUE(marker_deploy(2, key));
    pump();
    EXPECT_EQ(rec(0).state, 8);
    EXPECT_EQ(rec(0).deployer, 2);
    EXPECT_EQ(rec(1).carrier, -1);  // the deploying cabinet keeps none
    until_both(9, 60 * 5);
    until_both(11, 60 * 7);
    // The blast: a wave of the deployer's at the marker, which spares the marker itself.
    shockwave_update(1.0f);
    const ShockWave* w = wave_at(rec(0).pos);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->attack[0], 2);
    float at[4] = {rec(0).pos.x, rec(0).pos.y, rec(0).pos.z, 2.0f};
    EXPECT_EQ(shockwave_hit_objects(at, nullptr, key, 0, nullptr, nullptr), nullptr);
    // After the respawn delay the reset is acknowledged and the marker drops in again.
    until_both(2, 60 * 6);
    until_both(3, 60 * 11);
    for (int c = 0; c < 2; ++c) {
        EXPECT_EQ(rec(c).team, -1);
        EXPECT_EQ(rec(c).carrier, -1);
        EXPECT_EQ(rec(c).deployer, -1);
        EXPECT_FLOAT_EQ(rec(c).vital, rec(c).vital_max);
        EXPECT_EQ(cab[c].carried[2], -1);
    }
    EXPECT_FLOAT_EQ(rec(0).pos.y, rec(1).pos.y);
}

TEST_F(MarkerFixture, FormsWithImpossibleCarriersAreDropped) {
    for (int carrier : {24, -5, 1000}) {
        NetForm_UpdateMarker u;
        u.pid = 1;
        u.id = key;
        u.stat = 8;
        u.carrier = carrier;
        u.locater = 0;
        NetForm_MarkerStatus s;
        s.pid = 1;
        s.id = key;
        s.stat = 4;
        s.team = 0;
        s.carrier = carrier;
        as(1);
        EXPECT_TRUE(marker_receive(u));
        EXPECT_TRUE(marker_receive(s));
        EXPECT_EQ(rec(1).state, 0) << carrier;
        EXPECT_EQ(rec(1).carrier, -1) << carrier;
        for (int32_t c : cab[1].carried) EXPECT_EQ(c, -1) << carrier;
    }
    // Touches from a sender outside the records change nothing either.
    NetForm_TouchMarker t;
    t.pid = -1;
    t.id = key;
    t.sw = 1;
    as(1);
    marker_receive(t);
    EXPECT_EQ(rec(1).state, 0);
    // A valid status of a carried marker is taken.
    NetForm_MarkerStatus ok;
    ok.pid = 1;
    ok.id = key;
    ok.stat = 4;
    ok.team = 0;
    ok.carrier = 2;
    ok.vital = 100;
    as(1);
    marker_receive(ok);
    EXPECT_EQ(rec(1).state, 4);
    EXPECT_EQ(cab[1].carried[2], int32_t(key));
}

TEST_F(MarkerFixture, TouchReportsAgainstADeployedMarker) {
    struct Row {
        int sw;
        int state_after;
    };
    const Row rows[] = {{2, 8}, {3, 8}, {4, 12}, {5, 8}};
    for (const Row& r : rows) {
        MarkerWork& m = rec(1);
        m.state = m.prev_state = 8;
        m.team = 0;
        m.flags &= ~MKF_REPORTED;
        NetForm_TouchMarker t;
        t.pid = 0;
        t.id = key;
        t.sw = int8_t(r.sw);
        t.stat = 8;
        as(1);
        marker_receive(t);
        EXPECT_EQ(rec(1).state, r.state_after) << "sw " << r.sw;
    }
    // Away from a deployment sw 3 fires where it is and sw 2 loses it.
    MarkerWork& m = rec(1);
    m.state = 4;
    NetForm_TouchMarker t;
    t.pid = 0;
    t.id = key;
    t.sw = 3;
    marker_receive(t);
    EXPECT_EQ(rec(1).state, 10);
    rec(1).state = 3;
    t.sw = 2;
    as(1);
    marker_receive(t);
    EXPECT_EQ(rec(1).state, 12);
}

// A marker the battle-area map covers is lost: the master reports it (sw 5, the area flag)
// at once where the map covers it fully, and once its grace and the meter have run where the
// map covers it partly; an open place reports nothing. Before, the markers read no area map.
TEST_F(MarkerFixture, TheBattleAreaMapLosesAMarkerItCovers) {
    char tmpl[] = "/tmp/qvd_marker_area_XXXXXX";
    const std::string root = mkdtemp(tmpl);
    fs_init(root.c_str(), (root + "/extend").c_str());
    FldMapImages map;  // open until the marker has come to rest at its spot (10, 0, 10)
    ASSERT_TRUE(fldmap_reload_images(map));
    until_both(3, 60 * 13);
    // Partly covered, the meter rises 24 a second once the grace has run (less a guard's 6).
    const MarkerParam& p = *rec(0).param;
    ASSERT_GT(p.area_grace, 0.5f);
    const int grace = int(p.area_grace * 60.0f), due = int((p.area_grace + p.hazard_limit / 18.0f) * 60.0f) + 30;
    const struct {
        float red;  // the map's red at the marker: above 0 partly covered, 1 covered
        int frames;
        bool reported;
    } rows[] = {{1.0f, 2, true}, {0.5f, grace - 10, false}, {0.5f, due, true}, {0.0f, due, false}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.red);
        map.a[2][2][0] = r.red;  // the pixel holding the marker's spot
        ASSERT_TRUE(fldmap_reload_images(map));
        for (int c = 0; c < 2; ++c) {
            MarkerWork& m = rec(c);
            m.state = m.prev_state = 3;  // resting at its spot again
            m.hazard = m.area_time = 0;
            m.flags &= ~MKF_REPORTED;
        }
        links->sent.clear();
        relayed = 0;
        bool reported = false;
        for (int f = 0; f < r.frames && !reported; ++f) {
            frames(1);
            for (const NetForm_TouchMarker* t : links->of<NetForm_TouchMarker>()) reported |= t->sw == 5;
        }
        EXPECT_EQ(reported, r.reported);
    }
    fldmap_release_bank(3);
    fldmap_reset();
    spr_db_unload();
    spr_banks_reset();
    std::filesystem::remove_all(root);
}

TEST_F(MarkerFixture, DamageRulesByTable) {
    struct Row {
        const char* what;
        int state, team, carrier;
        int shooter;
        bool lethal, friendly_fire, taken;
    };
    const Row rows[] = {
        {"carried, plain", 4, 0, 2, 1, false, false, false},
        {"carried, lethal boss area", 4, 0, 2, -10, true, false, true},
        {"team-mate, friendly fire off", 3, 0, -1, 2, false, false, false},
        {"team-mate, friendly fire on", 3, 0, -1, 2, false, true, true},
        {"other team", 3, 0, -1, 1, false, false, true},
        {"neutral marker", 3, -1, -1, 2, false, false, true},
        {"team 0 id on a team-0 marker", 3, 0, -1, -5, false, false, false},
        {"team 1 id on a team-0 marker", 3, 0, -1, -6, false, false, true},
        {"master id", 3, 0, -1, -4, false, false, true},
        {"dropping", 2, -1, -1, 1, false, false, false},
    };
    for (const Row& r : rows) {
        MarkerWork& m = rec(0);
        m.state = r.state;
        m.team = r.team;
        m.carrier = r.carrier;
        m.guard_frames = 0;
        m.damage_pending = m.damage_cont = 0;
        battle_setup().rule.flags = r.friendly_fire ? (battle_setup().rule.flags | 1u) : (battle_setup().rule.flags & ~1u);
        as(0);
        EXPECT_EQ(marker_apply_damage(key, 500, r.shooter, 0xFFFFFFFFu, false, r.lethal), r.taken) << r.what;
        EXPECT_EQ(rec(0).damage_pending > 0, r.taken) << r.what;
    }
    // A neutral marker shot down gives its destroyer the failed-operation score.
    MarkerWork& m = rec(0);
    m.team = -1;
    m.state = 3;
    NetForm_DamageMarker d;
    d.pid = 1;
    d.id = key;
    d.vital = 0;
    as(0);
    score_env().battle_kind = 3;  // the failed-operation score counts in bunker battles
    marker_receive(d);
    EXPECT_EQ(failures(1), 1);
    EXPECT_EQ(kills(1), 0);
    EXPECT_EQ(rec(0).destroyer, 1);
    // A team-0 marker destroyed by team 1 while armed gives the destroyed score.
    rec(0).vital = 100;
    rec(0).team = 0;
    rec(0).state = 9;
    as(0);
    marker_receive(d);
    EXPECT_EQ(kills(1), 1);
    EXPECT_EQ(failures(1), 1);
}

TEST_F(MarkerFixture, DamageGoesToTheServerAndComesBackAsTheVital) {
    frames(1);
    until_both(3, 60 * 13);
    frames(60 * 3);  // past the guard
    as(0);
    ASSERT_TRUE(marker_apply_damage(key, 1000, 1, 0xFFFFFFFFu, false, false));
    frames(1);
    EXPECT_FLOAT_EQ(rec(0).vital, 24000);
    EXPECT_FLOAT_EQ(rec(1).vital, 24000);
    ASSERT_EQ(links->of<NetForm_DamageMarker>().size(), 1u);
    EXPECT_EQ(links->sent[relayed - 1].player, 1);
    // Brought to 0: the master destroys it, both follow.
    as(0);
    ASSERT_TRUE(marker_apply_damage(key, 30000, 1, 0xFFFFFFFFu, false, false));
    until_both(13, 5);
}

TEST(MarkerParams, OverridesAndDefaults) {
    marker_params_ready = false;
    EXPECT_FLOAT_EQ(marker_param(0).weight, 600);  // read makes the table ready
    EXPECT_TRUE(marker_params_ready);
    EXPECT_FALSE(marker_set_param(3, 54, 1));
    EXPECT_TRUE(marker_set_param(1, 61, 99));  // unknown code: applied, nothing changes
    EXPECT_TRUE(marker_set_param(2, 54, 1234.9f));
    EXPECT_EQ(marker_param(2).vital, 1234);
    EXPECT_TRUE(marker_set_param(0, 59, 55));
    EXPECT_FLOAT_EQ(marker_param(0).blast_radius, 55);
    EXPECT_FLOAT_EQ(marker_param(7).weight, 600);  // out-of-range rows read row 0
    marker_reset_params();
    EXPECT_EQ(marker_param(2).vital, 40000);
    EXPECT_FLOAT_EQ(marker_get_weight(0xC0000001u), 600);  // no task: row 0
}

TEST_F(MarkerFixture, SetRefreshesAndQueriesAnswer) {
    as(0);
    EXPECT_EQ(marker_set(kSpawn, {1, 2, 3}, {0, 0, 0}, 3, 30, 1, 0), int32_t(key));
    EXPECT_EQ(cab[0].count, 1);
    EXPECT_FLOAT_EQ(rec(0).quick_respawn_delay, 0);  // below 60 s
    EXPECT_EQ(rec(0).hold_limit_ms, 120000);
    EXPECT_TRUE(marker_is_foothold(key));
    EXPECT_EQ(marker_key_from_index(kSpawn), int32_t(key));
    EXPECT_EQ(marker_index_from_handle(key), kSpawn);
    EXPECT_EQ(marker_index_from_handle(0xC0800001u), -1);
    MarkerRef r = nullptr;
    as(0);
    ASSERT_TRUE(marker_first(r));
    ASSERT_EQ(r, &rec(0));
    as(0);
    EXPECT_FALSE(marker_next(r));
    EXPECT_EQ(r, nullptr);
    as(0);
    EXPECT_TRUE(marker_set_player_view(-10, key, 0));
    EXPECT_EQ(rec(0).spotted_frames, 420);
    // A player's reveal lasts its robot's spotting bonus longer; a master id has no robot.
    players.records[3].assembly.spotting_bonus = 1.5f;
    players.records[4].assembly.spotting_bonus = std::nanf("");
    const struct {
        int player;
        float seconds;
        int frames;
    } views[] = {{3, 2.0f, 210}, {3, 0.0f, 510}, {4, 2.0f, 120}, {-4, 2.0f, 120}};
    for (const auto& v : views) {
        EXPECT_TRUE(marker_set_player_view(v.player, key, v.seconds));
        EXPECT_EQ(rec(0).spotted_frames, v.frames) << "player " << v.player << ", " << v.seconds << " s";
    }
    players.records[3].assembly.spotting_bonus = players.records[4].assembly.spotting_bonus = 0;
    // A carried marker released for a deployment reports class 4.
    MarkerWork& m = rec(0);
    m.prev_state = 4;
    m.carrier = -1;
    m.release_stat = 8;
    r = &m;
    EXPECT_EQ(marker_get_class(r), 4);
    m.release_stat = 3;
    EXPECT_EQ(marker_get_class(r), 1);  // any other release reads as 5
}

// A robot's target info carries the field-marker mark while a marker it deployed stands, and
// loses it once the marker has no deployer. (The mark was never shown: a marker's key reads
// negative as a signed word and was taken for "none".)
TEST_F(MarkerFixture, ARobotsTargetInfoMarksTheMarkerItDeployed) {
    rec(0).deployer = 3;
    const struct {
        int robot;
        int deployer;
        bool marked;
    } rows[] = {{3, 3, true}, {4, 3, false}, {3, -1, false}};
    for (const auto& r : rows) {
        rec(0).deployer = r.deployer;
        as(0);
        TargetInfo e{};
        e.kind = TGIF_ROBOT;
        e.id = r.robot;
        e.desc.life = 1.0f;
        tgif_update_gauges(&e);
        EXPECT_EQ((e.label_flags & TGIF_LF_STATE) != 0, r.marked) << r.robot << " " << r.deployer;
        tgif_slots_free(e.gauges, int(sizeof e.gauges / sizeof e.gauges[0]));
    }
}

TEST_F(MarkerFixture, SoundsLoopPerStateAndOneShotsPlayOnce) {
    MarkerWork& m = rec(0);
    m.state = 2;
    m.prev_state = 1;
    as(0);
    marker_sound_update(m);
    EXPECT_EQ(sounds_of(66384, true), 1);
    EXPECT_EQ(sounds_of(66385, true), 1);
    m.prev_state = 2;
    marker_sound_update(m);
    EXPECT_EQ(sounds_of(66384, true), 1);  // not restarted
    m.state = 6;
    m.prev_state = 2;
    marker_sound_update(m);
    EXPECT_EQ(sounds_of(66384, true), 0);
    EXPECT_EQ(sounds_of(66385, true), 0);
    EXPECT_EQ(sounds_of(66390, false), 1);
    m.prev_state = 6;
    marker_sound_update(m);
    EXPECT_EQ(sounds_of(66390, false), 1);  // staying in 6 does not repeat it
    m.state = 9;
    marker_sound_update(m);
    EXPECT_EQ(sounds_of(66394, true), 1);
    EXPECT_EQ(sounds_of(66386, true), 1);
    marker_sounds_stop(m);
    EXPECT_EQ(sounds_of(66394, true), 0);
    EXPECT_EQ(sounds_of(66386, true), 0);
}

// ---- the notices ----

// The deploy countdown and "bunkerlost" notices as the pilot sees them: the marker task's
// layouts of the HUD's information bank (the demo art), set up, played and released.
class MarkerNotices : public MarkerFixture {
protected:
    void SetUp() override {
        MarkerFixture::SetUp();
        ui2d_use_root();
        aet_banks_reset();
        ui2d_write_rom("rom/2d/aet_common.bin", aet_write(feed_art_layout_bank(aet_demo_scenes())));
        ASSERT_TRUE(aet_load_bank(2));
    }
    void TearDown() override {
        MarkerFixture::TearDown();
        aet_banks_reset();
    }
    static std::string comp_of(AetObj* o) {
        return o && o->selected && o->selected->name ? o->selected->name : "";
    }
    // A bunker of a team arming `seconds` from now on cabinet A.
    MarkerWork& arming(int team, float seconds) {
        MarkerWork& m = rec(0);
        m.state = m.prev_state = 8;
        m.team = team;
        m.arm_time = int32_t(g_clock + uint32_t(seconds * 1000.0f));
        return m;
    }
    // One frame of cabinet A's notices at 60 frames a second.
    void step(int n = 1) {
        for (int i = 0; i < n; ++i) {
            g_clock += 16;
            if (i % 3 == 0) ++g_clock;  // 50 ms every three frames
            as(0);
            marker_deploy_notice_step(cab[0]);
            marker_lost_notice_step(cab[0]);
        }
    }
};

TEST_F(MarkerNotices, DeployNoticeIntroCountdownAndEnd) {
    struct Case {
        const char* name;
        int team;  // cabinet A's pilot is on team 0
        const char* notice;
        const char* countdown;
        int cue;
    } cases[] = {
        {"own team", 0, "ste_on_b", "count_down_steb", 66449},
        {"other team", 1, "ste_on_r", "count_down_ster", 66448},
    };
    for (const Case& c : cases) {
        MarkerTaskWork& w = cab[0];
        const int ticks = sounds_of(66389, false);
        MarkerWork& m = arming(c.team, 12.0f);
        ASSERT_TRUE(marker_notify_deploy(m));
        step();
        // The intro: the team's notice from "point", its cue once.
        EXPECT_EQ(comp_of(w.notice_layout), c.notice) << c.name;
        EXPECT_EQ(w.notice_counter, nullptr) << c.name;
        EXPECT_EQ(sounds_of(c.cue, false), 1) << c.name;
        // Once the intro has played: the loop and the countdown, at frame 0 for 10 or more
        // seconds left.
        for (int i = 0; i < 60 && !w.notice_counter; ++i) step();
        ASSERT_NE(w.notice_counter, nullptr) << c.name;
        EXPECT_EQ(comp_of(w.notice_layout), c.notice) << c.name;
        EXPECT_EQ(comp_of(w.notice_counter), c.countdown) << c.name;
        EXPECT_TRUE(w.notice_layout->flags & AET_OBJ_LOOP) << c.name;
        const float left = float(int32_t(uint32_t(m.arm_time) - g_clock)) * 0.001f;
        EXPECT_LE(w.notice_counter->head, std::max(0.0f, (10.0f - left) * 60.0f) + 2.0f) << c.name;
        // A tick each whole second; at a second left the notice plays out, then both go.
        for (int i = 0; i < 15 * 60 && w.notice_phase != 0; ++i) step();
        EXPECT_EQ(w.notice_phase, 0) << c.name;
        EXPECT_EQ(w.notice_layout, nullptr) << c.name;
        EXPECT_EQ(w.notice_counter, nullptr) << c.name;
        EXPECT_GE(sounds_of(66389, false) - ticks, 9) << c.name;
        EXPECT_LE(sounds_of(66389, false) - ticks, 13) << c.name;
        EXPECT_EQ(sounds_of(c.cue, false), 1) << c.name;
        m.state = m.prev_state = 0;
    }
}

TEST_F(MarkerNotices, ABunkerFoundArmingShowsNoIntroAndOneDestroyedEndsAtOnce) {
    MarkerTaskWork& w = cab[0];
    MarkerWork& m = arming(0, 30.0f);
    step(2);
    // Found in phase 0: straight to the loop and a countdown at its start, no notice cue.
    EXPECT_EQ(comp_of(w.notice_layout), "ste_on_b");
    EXPECT_EQ(comp_of(w.notice_counter), "count_down_steb");
    EXPECT_FLOAT_EQ(w.notice_counter->head, 0.0f);
    EXPECT_EQ(sounds_of(66449, false), 0);
    // Destroyed before it arms: the notice ends on the next update.
    m.state = 11;
    step();
    EXPECT_EQ(w.notice_phase, 0);
    EXPECT_EQ(w.notice_layout, nullptr);
    EXPECT_EQ(w.notice_counter, nullptr);
}

TEST_F(MarkerNotices, LostNoticePlaysOnceAndGoes) {
    MarkerTaskWork& w = cab[0];
    w.lost_request = 1;
    step();
    EXPECT_EQ(comp_of(w.lost_layout), "bunkerlost");
    EXPECT_EQ(sounds_of(66628, false), 1);
    for (int i = 0; i < 120 && w.lost_phase != 0; ++i) step();
    EXPECT_EQ(w.lost_phase, 0);
    EXPECT_EQ(w.lost_layout, nullptr);
    EXPECT_EQ(sounds_of(66628, false), 1);
}

}  // namespace

namespace {

// Flight over the collision world: a floor whose top is at height 0.
class MarkerFlight : public ::testing::Test {
protected:
    TestCues cues;
    DemoFieldRoot root;
    ColWorld world;
    ColBody* floor = nullptr;
    void SetUp() override {
        std::string err;
        ASSERT_TRUE(root.open_text("qvd_marker_", "part floor 16\nbox -100 -1 -100 100 0 100\n", &err)) << err;
        fldcol_init();
        colworld_attach(&world);
        const ColShapeTag tag = {2, 0, 1, 0, 0, nullptr};
        ASSERT_TRUE(colbody_add_mesh(&tag, &floor, {0, 2, 0, 0, false}));
    }
    void TearDown() override {
        colbody_destroy(&floor);
        colworld_attach(nullptr);
        fldcol_shutdown();
        root.close();
    }
};

TEST_F(MarkerFlight, BouncesByPitchAndStopsAfter1200Frames) {
    struct Row {
        const char* what;
        Vec3 vel;
        float kept;  // length after the bounce over the length before; 0: a 0.1 slide
    };
    const Row rows[] = {{"steep rebound keeps 30 %", {0, -0.5f, 0}, 0.3f}, {"flat rebound slides", {0.5f, -0.05f, 0}, 0}};
    for (const Row& r : rows) {
        MarkerWork m;
        marker_init(m, 0);
        m.key = marker_key_of(1);
        m.pos = {0, 2.0f, 0};
        marker_flight_start_at(m, {0, 3.0f, 0}, r.vel);
        float before = 0;  // the last step's travel before the contact
        for (int i = 0; i < 100 && !m.landed_sound; ++i) {
            const Vec3 at = m.flight_pos;
            marker_flight_step(m, 1);
            if (!m.landed_sound) before = std::sqrt(vec3_dot(vec3_sub(m.flight_pos, at), vec3_sub(m.flight_pos, at)));
        }
        const float after = std::sqrt(vec3_dot(m.flight_vel, m.flight_vel));
        if (r.kept > 0) EXPECT_NEAR(after / before, r.kept, 0.02f) << r.what;
        else EXPECT_NEAR(after, 0.1f, 1e-4f) << r.what;
        EXPECT_EQ(m.landed_sound, 1) << r.what;
    }
    EXPECT_EQ(TestCues::requests(66387, false), 2);  // the landing cue, once per flight
    {
        // While a cut-scene plays the marker lands without its cue.
        ScopedImports<CoreImports> core{core_imports()};
        core->cutscene_playing = [] { return true; };
        MarkerWork m;
        marker_init(m, 0);
        m.key = marker_key_of(1);
        m.pos = {0, 2.0f, 0};
        marker_flight_start_at(m, {0, 3.0f, 0}, {0, -0.5f, 0});
        for (int i = 0; i < 100 && !m.landed_sound; ++i) marker_flight_step(m, 1);
        EXPECT_EQ(m.landed_sound, 1);
        EXPECT_EQ(TestCues::requests(66387, false), 2);
    }
    // Never coming to rest (falling past the floor's edge): the flight ends after 1200 frames.
    MarkerWork m;
    marker_init(m, 0);
    marker_flight_start_at(m, {500, 100, 0}, {0, 0, 0});
    int frames = 0;
    while (marker_flight_step(m, 1) && frames < 5000) ++frames;
    EXPECT_EQ(frames + 1, 1200);
}

}  // namespace
