// The cockpit HUD without drawing: activity, gauge ratios, status and warning sounds,
// the prompt, the machine panel's delayed bar, the pointers' headings, the warp and
// special buttons, the escape arrow and the defeat window's reset.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "base/quat.h"
#include "base/task.h"
#include "core/core_imports.h"
#include "fake_camera.h"
#include "fake_field_links.h"
#include "support/map_battle.h"
#include "base/objhandle.h"
#include "card/card_services.h"
#include "card/pdata.h"
#include "core/gameflow.h"
#include "hud/hud_battle_facts.h"
#include "support/test_players.h"
#include "player/player_system.h"
#include "field/machine.h"
#include "field/marker.h"
#include "hud/battle_hud.h"
#include "core/gamerule.h"
#include "hud/cockpit.h"
#include "hud/cockpit_world.h"
#include "core/frame_clock.h"
#include "hud/hud_imports.h"
#include "hud/overlay_env.h"
#include "hud/feed.h"
#include "support/scoped_imports.h"
#include "ui2d/aet.h"
#include "render/spr_queue.h"
#include "ui2d/touch.h"

namespace {

bool g_cut = false;
bool g_tap[2] = {false, false};
float g_machine_life = 1.0f;
Vec3 g_escape[4];
int g_escape_area[4] = {1, 1, 1, 1};

struct Cue {
    int32_t cue;
    uint32_t flags;
};

class Cockpit : public testing::Test {
protected:
    TestPlayers players;
    FakeCamera camera;
    ScopedImports<HudImports> imports{hud_imports()};
    ScopedImports<CoreImports> core{core_imports()};
    std::vector<Cue> cues;
    CockpitHud* hud = nullptr;

    void SetUp() override {
        task_system_init();
        frame_clock_reset();
        for (int i = 0; i < 8; ++i) {
            players.records[i].id = i;
            players.records[i].team = i < 4 ? 0 : 1;
        }
        set_local_player(0);
        g_cut = false;
        g_tap[0] = g_tap[1] = false;
        g_machine_life = 1.0f;
        core->cutscene_playing = [] { return g_cut; };
        hud_set_overlay_opacity(1.0f);
        touch_region_task_open();
        hud_set_cue_sink([this](int32_t cue, uint32_t flags) { cues.push_back({cue, flags}); });
        battle_hud_work() = BattleHudWork{};
        battle_hud_work().remain_frames = seconds_to_frames(300);
    }
    void TearDown() override {
        hud_destroy(&hud);
        cockpit_escape_post(0, nullptr, nullptr);
        close_all_tasks();
        hud_set_cue_sink(nullptr);
        battle_hud_work() = BattleHudWork{};
    }
    void create(uint32_t flags = CKF_OWN | CKF_ENTERED) {
        CockpitHudInput in;
        cockpit_input_construct(&in);
        in.flags = flags;
        hud_create(&in, &hud);
        ASSERT_NE(hud, nullptr);
        // The buttons' regions as the touch-panel layouts would make them.
        if (hud->active && !hud->warp_touch) touch_region_create_rect(&hud->warp_touch, 0, 0, 10, 10, 0);
        if (hud->active && !hud->special_touch) touch_region_create_rect(&hud->special_touch, 20, 0, 10, 10, 0);
    }
    // One frame: this frame's input copied in, then the update.
    void frame(const CockpitHudInput& in) {
        frame_clock_step();
        // This frame's taps on the two buttons' regions.
        if (hud->warp_touch) hud->warp_touch->state = g_tap[0] ? TOUCH_TAPPED : 0u;
        if (hud->special_touch) hud->special_touch->state = g_tap[1] ? TOUCH_TAPPED : 0u;
        cockpit_input_copy(&hud->input, &in);
        cockpit_hud_update(hud);
    }
    CockpitHudInput base() const {
        CockpitHudInput in;
        cockpit_input_construct(&in);
        in.flags = CKF_OWN | CKF_ENTERED;
        in.armor = in.armor_max = in.armor_trail = 1000;
        in.item_target = in.player_target = -1;
        in.machine_ok = in.machine_ng = in.lift_key = in.catapult_key = in.bunker_ok = in.bunker_ng = -1;
        in.hit_side = 3;
        in.warp_target = -1;
        return in;
    }
    // The enemy side posts the escape area the robot stands in (area 1) with its points.
    void escape_frame(const CockpitHudInput& in) {
        cockpit_escape_post(1, g_escape, g_escape_area);
        frame(in);
    }
    int count(int32_t cue, uint32_t flags) const {
        return int(
            std::count_if(cues.begin(), cues.end(), [&](const Cue& c) { return c.cue == cue && c.flags == flags; }));
    }
};

// The plate is set up before the player code hands in the pilot's id: its nodes name this
// cabinet's pilot (-2), so the class shown is the pilot's own, not record 0's.
TEST_F(Cockpit, PlateNodesNameThisCabinetsPilot) {
    set_local_player(3);
    players.records[3].rank = 7;
    players.records[0].rank = 1;
    SprDraw tmpl{};
    tmpl.color = 0xFFFFFFFFu;
    tmpl.scale[0] = tmpl.scale[1] = tmpl.scale[2] = 1;
    tmpl.priority = 11;
    auto icon_of = [&](int player) {
        spr_queue_clear();
        cockpit_draw_class_icon(&tmpl, uintptr_t(uint32_t(player)));
        int kind = 0;
        const uint32_t id = spr_queue_count(false, 11) == 1 ? spr_queue_node(false, 11, 0, &kind)->sprite_id : 0;
        spr_queue_clear();
        return id;
    };
    EXPECT_NE(icon_of(3), icon_of(0));
    EXPECT_EQ(icon_of(-2), icon_of(3));
}

// In the aether battles the plate's rank icon shows the pilot's grade in that battle kind.
TEST(CockpitWorld, RankIconValueIsTheAetherBattlesGrade) {
    TestPlayers players;
    players.records[3].entry.scrm_rank = 12;
    players.records[3].entry.team_scrm_rank = 7;
    player_system().set_battle_kind(kBattleKindSolo);
    EXPECT_EQ(ckw::class_points(3), 12);
    player_system().set_battle_kind(kBattleKindTeamAether);
    EXPECT_EQ(ckw::class_points(3), 7);
    EXPECT_EQ(ckw::class_points(24), 0);
    player_system().set_battle_kind(-1);
}

// The damage ring points at an attacker that is a machine, a field object or an enemy by its
// handle's position; a player's (or an unknown handle) is left to the robot's own point.
TEST(CockpitWorld, AnAttackersPositionComesFromItsHandle) {
    MapBattle battle;
    const uint32_t machine = battle.machine(3, 1, {5, 0, -3});
    const uint32_t field = uint32_t(battle.field_object(5, 1, 1, 1, true, {-8, 1, 2}));
    const uint32_t player = obj_handle_make(0, 4u);
    const struct {
        uint32_t handle;
        bool found;
        Vec3 at;
    } rows[] = {{machine, true, {5, 0, -3}},
                {field, true, {-8, 1, 2}},
                {machine + 1, false, {}},  // no such machine
                {player, false, {}}};
    for (const auto& r : rows) {
        Vec3 p{99, 99, 99};
        EXPECT_EQ(ckw::attacker_position(r.handle, 4, &p), r.found) << std::hex << r.handle;
        if (r.found) {
            EXPECT_FLOAT_EQ(p.x, r.at.x);
            EXPECT_FLOAT_EQ(p.z, r.at.z);
        }
    }
}

TEST_F(Cockpit, RemoteAndBotObjectsStayInert) {
    create(CKF_OWN);  // not entered
    EXPECT_EQ(hud->active, 0);
    CockpitHudInput in = base();
    in.flags |= CKF_ALERT;
    frame(in);
    EXPECT_TRUE(cues.empty()) << "an inactive object plays nothing";
    EXPECT_FALSE(cockpit_hud_warp_requested(&hud));
    EXPECT_FALSE(cockpit_hud_special_release(&hud));
    CockpitHud* none = nullptr;
    EXPECT_FALSE(cockpit_hud_special_armed(&none));
    cockpit_hud_ack_warp(&none);
    EXPECT_EQ(hud->warp_ack, 0);
}

TEST_F(Cockpit, GaugeRatios) {
    const struct {
        float value, maximum, ratio;
    } rows[] = {{0, 1000, 0},      {5, 1000, 0.01f}, {4, 1000, 0.01f}, {390, 1000, 0.39f},
                {400, 1000, 0.4f}, {1000, 1000, 1},  {500, 0, 0},      {0, 0, 0},
                {-10, 1000, 0},    {500, -5, 0},     {NAN, 1000, 0}};
    for (const auto& r : rows)
        EXPECT_NEAR(cockpit_gauge_ratio(r.value, r.maximum), r.ratio, 1e-6f) << r.value << "/" << r.maximum;
    // The armour-low warning: below 0.4 and above 0, not in state 3, not with a zero maximum.
    create();
    const struct {
        float armor, maximum;
        int state;
        bool low;
    } warn[] = {
        {390, 1000, 0, true}, {400, 1000, 0, false}, {0, 1000, 0, false}, {390, 1000, 3, false}, {100, 0, 0, false}};
    for (const auto& w : warn) {
        CockpitHudInput in = base();
        in.armor = w.armor;
        in.armor_max = w.maximum;
        in.state = w.state;
        frame(in);
        EXPECT_EQ(hud->warning_on[0] != 0, w.low) << w.armor << "/" << w.maximum << " state " << w.state;
        EXPECT_TRUE(std::isfinite(hud->armor_ratio));
    }
}

TEST_F(Cockpit, WarningSoundIsRequestedOnceAndMutedDuringCutScenes) {
    create();
    CockpitHudInput in = base();
    in.flags |= CKF_ALERT;
    for (int i = 0; i < 5; ++i) frame(in);
    EXPECT_EQ(count(65583, HUD_CUE_LOOP), 1);
    g_cut = true;
    frame(in);
    EXPECT_EQ(count(65583, HUD_CUE_VOLUME | 0), 1);
    g_cut = false;
    frame(in);
    EXPECT_EQ(count(65583, HUD_CUE_LOOP), 1) << "audible again without a new request";
    EXPECT_EQ(cues.back().flags, HUD_CUE_VOLUME | 100);
    in.flags &= ~CKF_ALERT;
    frame(in);
    EXPECT_EQ(count(65583, HUD_CUE_STOP), 1);
    // Locked on and not alert: the lock warning; the status shows "locked" (6).
    in.lock_mask = 1u << 4;
    frame(in);
    EXPECT_EQ(count(65541, HUD_CUE_LOOP), 1);
    EXPECT_EQ(hud->status_kind, 6);
}

TEST_F(Cockpit, StatusKindOrderAndRecoveryHold) {
    create();
    CockpitHudInput in = base();
    in.flags |= CKF_RECOVERED | CKF_JAMMING | CKF_DETECTED;
    frame(in);
    EXPECT_EQ(hud->status_kind, 2) << "jamming before detected and recover";
    in.flags = CKF_OWN | CKF_ENTERED | CKF_RECOVERED;
    frame(in);
    EXPECT_EQ(hud->status_kind, 0);
    EXPECT_EQ(hud->status_hold, 85);
    in.flags = CKF_OWN | CKF_ENTERED;
    for (int i = 0; i < 10; ++i) frame(in);
    EXPECT_EQ(hud->status_hold, 75);
}

TEST_F(Cockpit, PromptKinds) {
    CockpitHudInput in = base();
    bool ng = false;
    int reason = 0;
    EXPECT_EQ(cockpit_prompt_kind(in, &ng, &reason), -1);
    in.lift_key = 4;
    in.catapult_key = 9;
    EXPECT_EQ(cockpit_prompt_kind(in, &ng, &reason), 12) << "the catapult before the lift";
    in.machine_ng = 3 << 12;
    EXPECT_EQ(cockpit_prompt_kind(in, &ng, &reason), 3);
    EXPECT_TRUE(ng);
    in.machine_ng = 0x7F << 12;  // a type above 10 counts as 10
    EXPECT_EQ(cockpit_prompt_kind(in, &ng, &reason), 10);
    in.machine_ng = 0xFF << 12;  // -1 as a signed byte counts as 0
    EXPECT_EQ(cockpit_prompt_kind(in, &ng, &reason), 0);
    in.bunker_ng = 77;
    EXPECT_EQ(cockpit_prompt_kind(in, &ng, &reason), 13);
    EXPECT_TRUE(ng);
    EXPECT_EQ(reason, 0) << "no marker answer: no reason";
}

// A satellite bunker the pilot cannot take names its reason from the marker itself (its key
// reads negative as a signed word, and is a bunker all the same); the bunker the pilot set
// up opens the panel as a bunker R with its life and the hold time left.
TEST_F(Cockpit, ABunkersRefusalReasonAndTheOwnBunkerComeFromTheMarkers) {
    FakeFieldLinks field;
    MarkerTaskWork work;
    marker_set_work_override(&work);
    marker_task_init(&work);
    const uint32_t key = marker_key_of(5);
    ASSERT_EQ(marker_set(5, {10, 0, 10}, {0, 0, 0}, 1.0f, 2.0f, 1, 0), int32_t(key));
    MarkerWork* m = marker_lookup(&work, key);
    ASSERT_NE(m, nullptr);
    const struct {
        int state, team, reason;
        const char* what;
    } rows[] = {
        {6, -1, 1, "being reset"},
        {3, 1, 2, "held by the other side"},
        {3, 0, 0, "of our side: no reason"},
        {0, -1, 3, "still dropping in"},
        {13, -1, 3, "spent"},
        {13, 1, 2, "spent, of the other side: the side comes first"},
    };
    CockpitHudInput in = base();
    in.team = 0;
    in.bunker_ng = int32_t(key);
    ASSERT_LT(in.bunker_ng, 0);
    for (const auto& r : rows) {
        m->state = m->prev_state = r.state;
        m->team = r.team;
        bool ng = false;
        int reason = -1;
        EXPECT_EQ(cockpit_prompt_kind(in, &ng, &reason), 13) << r.what;
        EXPECT_TRUE(ng) << r.what;
        EXPECT_EQ(reason, r.reason) << r.what;
    }
    // The pilot's own deployed bunker R: the panel as a bunker, its life and time left.
    m->state = m->prev_state = 8;
    m->team = 0;
    m->deployer = 0;
    m->vital_max = 2000;
    m->vital = 500;
    create();
    frame(base());
    const MachinePanel& p = hud->machine_panel;
    EXPECT_EQ(p.panel_state, 1);
    EXPECT_EQ(p.machine_type, -1);
    EXPECT_EQ(p.name_kind, 14) << "a deployed bunker shows as the bunker R";
    EXPECT_FLOAT_EQ(p.life, 0.25f);
    EXPECT_FLOAT_EQ(p.marker_value, marker_time_left(*m));
    // Someone else's bunker is not the pilot's: the panel closes.
    m->deployer = 3;
    frame(base());
    EXPECT_EQ(p.panel_state, 0);
    marker_task_exit(&work);
    marker_set_work_override(nullptr);
}

TEST_F(Cockpit, MachineDelayedBarHoldsThenFalls) {
    // The pilot drives a machine of type 5 of the field's machine task.
    FakeFieldLinks field;
    machine_open_task();
    ASSERT_NE(machine_task_work(), nullptr);
    MachineSpawnParam sp;
    sp.owner = -1;
    sp.type = 5;
    sp.serial = 1;
    sp.seat_count = 3;
    const uint32_t key = machine_spawn(sp);
    MachineWork* m = machine_find_record(key);
    ASSERT_NE(m, nullptr);
    m->seats[0].rider = 0;
    machine_task_work()->players[0].key = int32_t(key);
    m->life_max = 1000;
    auto set_life = [&](float ratio) { m->life = ratio * m->life_max; };
    set_life(g_machine_life);
    create();
    CockpitHudInput in = base();
    frame(in);
    const MachinePanel& p = hud->machine_panel;
    EXPECT_EQ(p.panel_state, 1);
    EXPECT_EQ(p.seat_count, 3);
    set_life(0.7f);
    frame(in);
    EXPECT_FLOAT_EQ(p.life_trail, 1.0f);
    for (int i = 0; i < 60; ++i) frame(in);
    EXPECT_FLOAT_EQ(p.life_trail, 1.0f - 1.0f / 180.0f) << "held for 60 frames";
    for (int i = 0; i < 60; ++i) frame(in);
    EXPECT_FLOAT_EQ(p.life_trail, 0.7f) << "down to the life over 54 frames";
    EXPECT_EQ(hud->warning_on[1], 0);
    set_life(0.3f);
    frame(in);
    EXPECT_EQ(hud->warning_on[1], 1);
}

TEST_F(Cockpit, HeadingDifferences) {
    const float pos[3] = {0, 0, 0};
    EXPECT_NEAR(std::fabs(cockpit_heading_difference(pos, 0, {0, 0, 10})), float(M_PI), 1e-5f) << "straight behind";
    EXPECT_GT(cockpit_heading_difference(pos, 0, {-10, 0, 0}), 0.0f) << "on the left";
    EXPECT_NEAR(cockpit_heading_difference(pos, 0, {0, 0, -10}), 0.0f, 1e-6f);
    EXPECT_NEAR(std::fabs(cockpit_heading_difference(pos, float(M_PI) * 1.5f, {-10, 0, 0})), float(M_PI), 1e-5f);
}

TEST_F(Cockpit, WarpButtonRequestsWithdrawalsAndTheClosingLimit) {
    create();
    CockpitHudInput in = base();
    g_tap[0] = true;
    frame(in);
    EXPECT_TRUE(cockpit_hud_warp_requested(&hud));
    g_tap[0] = false;
    frame(in);
    hud->warp_countdown = 30;  // the player code's countdown runs
    g_tap[0] = true;
    frame(in);
    EXPECT_FALSE(cockpit_hud_warp_requested(&hud)) << "a second touch during the countdown withdraws";
    // An acknowledged request blocks a new touch for one frame.
    cockpit_hud_ack_warp(&hud);
    frame(in);
    EXPECT_FALSE(cockpit_hud_warp_requested(&hud));
    EXPECT_EQ(hud->warp_ack, 0);
    // Free-for-all with 29 seconds left: filter and disabled plate, touches ignored.
    player_system().set_battle_kind(5);
    battle_hud_work().remain_frames = seconds_to_frames(29);
    frame(in);
    EXPECT_FALSE(cockpit_hud_warp_requested(&hud));
    EXPECT_EQ(hud->warp_disabled_plate, 1);
    EXPECT_EQ(hud->warp_allowed, 0);
    EXPECT_TRUE(hud->warp_slots[2].flags & 1u) << "the filter is drawn";
    // Change of place: the other accessor answers.
    player_system().set_battle_kind(0);
    in.warp_target = 2;
    g_tap[0] = false;
    frame(in);
    g_tap[0] = true;
    frame(in);
    EXPECT_TRUE(cockpit_hud_warp_change_requested(&hud));
    EXPECT_FALSE(cockpit_hud_warp_requested(&hud));
    // Accepted by the player code: the request goes.
    g_tap[0] = false;
    hud->warp_accepted = 1;
    frame(in);
    EXPECT_FALSE(cockpit_hud_warp_change_requested(&hud));
}

TEST_F(Cockpit, SpecialButtonArmsOnlyWhenChargedAndReturns) {
    create();
    CockpitHudInput in = base();
    in.has_special = 1;
    in.special_ratio = 0.5f;
    g_tap[1] = true;
    frame(in);
    EXPECT_FALSE(cockpit_hud_special_armed(&hud)) << "not before the charge is full";
    in.special_ratio = 1.0f;
    g_tap[1] = false;
    frame(in);
    EXPECT_EQ(hud->special_state, 1);
    EXPECT_EQ(count(66811, 2), 1) << "the ready message once";
    cockpit_hud_special_block(&hud);
    g_tap[1] = true;
    frame(in);
    EXPECT_EQ(hud->special_state, 1) << "a blocked frame ignores the touch";
    EXPECT_TRUE(hud->special_slots[4].flags & 1u);
    frame(in);
    EXPECT_TRUE(cockpit_hud_special_pressed(&hud));
    EXPECT_TRUE(cockpit_hud_special_armed(&hud));
    g_tap[1] = false;
    EXPECT_TRUE(cockpit_hud_special_release(&hud));
    frame(in);
    EXPECT_EQ(hud->special_state, 1) << "a release request returns to charged";
    EXPECT_TRUE(cockpit_hud_special_cancelled(&hud));
    g_tap[1] = true;
    frame(in);
    g_tap[1] = false;
    in.special_active = 1;
    frame(in);
    EXPECT_EQ(hud->special_state, 3);
    in.special_active = 0;
    in.special_ratio = 0.0f;
    frame(in);
    EXPECT_EQ(hud->special_state, 0) << "ending the use returns to charging";
}

TEST_F(Cockpit, EscapeArrowTurnsAtMostPointThreeAFrame) {
    camera.width = 640, camera.height = 480;
    // All four behind the camera: the nearest is pointed at, at once.
    g_escape[0] = {0, 0, 50};
    g_escape[1] = {0, 0, 20};
    g_escape[2] = {0, 0, 80};
    g_escape[3] = {0, 0, 90};
    create();
    CockpitHudInput in = base();
    escape_frame(in);
    EXPECT_EQ(hud->escape_target, 1);
    EXPECT_NEAR(std::fabs(hud->escape_angle), float(M_PI), 1e-5f);
    EXPECT_FALSE(hud->escape_slots[1].flags & 1u) << "no label behind the camera";
    // A point in front but off screen beats any point behind; the arrow turns by 0.3.
    g_escape[3] = {-1000, 0, -1};
    escape_frame(in);
    EXPECT_EQ(hud->escape_target, 3);
    const float first = hud->escape_angle;
    escape_frame(in);
    EXPECT_NEAR(std::fabs(angle_wrap_pi(hud->escape_angle - first)), 0.3f, 1e-4f);
    // One point on screen: labels, no arrow.
    g_escape[2] = {0, 0, -30};
    escape_frame(in);
    EXPECT_EQ(hud->escape_target, -1);
    EXPECT_TRUE(hud->escape_slots[2].flags & 1u);
    EXPECT_FALSE(hud->escape_slots[4].flags & 1u);
}

TEST_F(Cockpit, DefeatWindowResetsWhenTheRobotComesBack) {
    create();
    CockpitHudInput in = base();
    in.state = 6;
    in.defeat.defeat_kind = 1;
    in.defeat.killer = 30;  // out of range: no killer
    in.defeat.defeat_weapon = 5;
    frame(in);
    EXPECT_EQ(hud->defeat_slots[0].memory, -1);
    in.state = 0;
    frame(in);
    in.state = 6;
    in.defeat.killer = 5;
    players.records[5].state = 6;
    frame(in);
    EXPECT_EQ(hud->defeat_slots[0].memory, 5);
    EXPECT_EQ(hud->defeat_slots[4].memory, 5);
    in.state = 0;
    frame(in);
    EXPECT_EQ(hud->defeat_slots[0].memory, -1);
    for (const HudSlot& s : hud->defeat_slots) EXPECT_FALSE(s.flags & 1u);
}

}  // namespace

namespace {
size_t occurrences(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
    return n;
}
}  // namespace

// A layout the HUD cannot set up is a fault told once, not every frame: here no layout is
// loaded at all, so every set-up fails; the HUD's slots ask again (another prompt, another
// frame of the button) and each failing layout is named once all the same.
TEST_F(Cockpit, EachFailingLayoutIsNamedOnce) {
    aet_banks_reset();  // what an earlier test of this process told is forgotten
    testing::internal::CaptureStderr();
    create();
    CockpitHudInput in = base();
    in.has_special = 1;
    in.special_ratio = 0.5f;
    in.bunker_ng = 5;
    for (int i = 0; i < 30; ++i) frame(in);
    in.bunker_ng = -1;
    in.lift_key = 4;  // another prompt: another set-up of the prompt's layout
    for (int i = 0; i < 30; ++i) frame(in);
    const std::string log = testing::internal::GetCapturedStderr();
    // The special button's frames and button, the prompt's two kinds, the plate's boost gauge.
    for (const char* layout : {"00020066", "00020006", "00020005"})
        EXPECT_EQ(occurrences(log, std::string("layout ") + layout + " could not be set up (its bank is not loaded)"), 1u)
            << layout << "\n" << log.substr(0, 2000);
    // No layout named twice.
    std::vector<std::string> named;
    for (size_t at = log.find("aet : layout "); at != std::string::npos; at = log.find("aet : layout ", at + 1))
        if (log.compare(at + 22, 21, "could not be set up (") == 0) named.push_back(log.substr(at + 13, 8));
    std::sort(named.begin(), named.end());
    EXPECT_EQ(std::adjacent_find(named.begin(), named.end()), named.end()) << log.substr(0, 2000);
}

// The quest plate shows a pilot's quest in a plain or in-store play that records, unless the
// game setting hides it.
TEST(CockpitQuestPlate, ShownForAQuestInARecordedPlainOrStorePlay) {
    struct Case {
        int play_type;
        uint32_t flow_flags, setting_flags;
        bool quest, shown;
    };
    const Case cases[] = {
        {1, 0, 0, true, true},  {2, 0, 0, true, true},     {1, 0, 0, false, false}, {4, 0, 0, true, false},
        {7, 0, 0, true, false}, {1, 0x80, 0, true, false}, {2, 0, 8, true, false},  {1, 0, 0x10, true, true},
    };
    const int play_type = game_flow().play_type;
    const uint32_t flags = game_flow().flags;
    for (const Case& c : cases) {
        game_flow().play_type = c.play_type;
        game_flow().flags = c.flow_flags;
        hud_battle_facts().setting_flags = c.setting_flags;
        PlayerData& pd = pdata_current();
        pd.status = c.quest ? (pd.status | pdstatus::QUEST) : (pd.status & ~pdstatus::QUEST);
        EXPECT_EQ(ckw::quest_shown(), c.shown) << c.play_type << " " << c.flow_flags << " " << c.setting_flags;
    }
    game_flow().play_type = play_type;
    game_flow().flags = flags;
    hud_battle_facts_reset();
    pdata_unload();
}
