// Record accessors, the player update, announcement forms and dropped pick-ups.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "arms/arms.h"
#include "field/marker.h"
#include "netform/convert.h"
#include "hud/cockpit.h"
#include "netform/forms.h"
#include "model/robbody.h"
#include "model/robmodel.h"
#include "movectrl/robctrl.h"
#include "movectrl/seqmot.h"
#include "player/player_system.h"
#include "score/score.h"
#include "support/test_players.h"
#include "support/walk_sequences.h"

namespace {

constexpr int kOwn = 2;

std::unique_ptr<PlayerSystem> with_pilot() {
    auto p = std::make_unique<PlayerSystem>();
    p->enter_local(kOwn, false, 0, "PILOT");
    p->update_frame();
    return p;
}

// Some tests hand the record their own controllers and models, or place the record where
// the robot's movement would not (a robot run here takes its position from its controller
// each frame); the robot the entry made is put aside meanwhile and given back before the
// record frees it.
struct OwnRobotAside {
    PlayerWork& w;
    RobCtrl* ctrl;
    RobModel* model;
    explicit OwnRobotAside(PlayerWork& r) : w(r), ctrl(r.robctrl), model(r.robot_model) {
        r.robctrl = nullptr;
        r.robot_model = nullptr;
    }
    ~OwnRobotAside() {
        w.robctrl = ctrl;
        w.robot_model = model;
    }
};

TEST(PlayerRecords, UnknownIdsGiveNeutralValues) {
    auto p = with_pilot();
    for (PlayerId id : {24, -1, -7, -10, -32, -63, 1000}) {
        SCOPED_TRACE(id);
        Vec3 v{7, 7, 7};
        EXPECT_EQ(p->get_player_work(id), nullptr);
        EXPECT_EQ(p->get_player_team(id), -1);
        EXPECT_EQ(p->get_player_team2(id), -1);
        EXPECT_FALSE(p->is_player_down(id));
        EXPECT_FALSE(p->is_player_in_battle(id));
        EXPECT_FALSE(p->is_player_targetable(id));
        EXPECT_FALSE(p->get_player_position(id, v));
        EXPECT_EQ(v.x, 7.0f);
        EXPECT_EQ(p->get_player_life_ratio(id), 0.0f);
        EXPECT_EQ(p->get_player_assembly(id, nullptr), nullptr);
        EXPECT_EQ(get_player_arms_slot_mask(id, -1), 15u);
        EXPECT_EQ(p->get_player_enemy_id(id), -1);
        EXPECT_EQ(p->player_set_team(id, 0), -1);
    }
    // The master ids have no assembly.
    p->set_master_player(kOwn);
    EXPECT_EQ(p->get_player_assembly(-4, nullptr), nullptr);
    EXPECT_NE(p->get_player_assembly(-2, nullptr), nullptr);
}

// The chat balloon and the two spotted counters are the record's own timers.
TEST(PlayerRecords, ChatAndSpottedFromTheRecordsTimers) {
    TestPlayers players;
    struct Row {
        float chat, spotted0, spotted1;
        bool chats, seen0, seen1;
    } rows[] = {
        {0, 0, 0, false, false, false},
        {0.5f, 0, 0, true, false, false},
        {-1, 7, 0, false, true, false},
        {0, 0, 0.1f, false, false, true},
    };
    for (const Row& r : rows) {
        players.records[3].chat_timer = r.chat;
        players.records[3].spotted[0] = r.spotted0;
        players.records[3].spotted[1] = r.spotted1;
        EXPECT_EQ(player_has_chat(3), r.chats);
        EXPECT_EQ(player_spotted(3, 0, 0), r.seen0);
        EXPECT_EQ(player_spotted(3, 1, 1), r.seen1);
        EXPECT_FALSE(player_spotted(3, 0, 2)) << "only two counters";
    }
    EXPECT_FALSE(player_has_chat(24));
    EXPECT_FALSE(player_spotted(-1, 0, 0));
}

// Detection by a team, the comm target the map marks, the aether battles' grades and the
// weapon a robot fires are the record's own.
TEST(PlayerRecords, DetectionCommTargetGradesAndFiringFromTheRecord) {
    TestPlayers players;
    PlayerWork& w = players.records[3];
    w.detect_timer[1] = 5;
    const struct {
        int team, player;
        bool detected;
    } rows[] = {{1, 3, true}, {0, 3, false}, {20, 3, false}, {-1, 3, false}, {1, 24, false}};
    for (const auto& r : rows) EXPECT_EQ(is_player_detected(r.team, r.player), r.detected) << r.team << " " << r.player;

    player_set_comm_target(3, 5, 30);
    EXPECT_EQ(w.target_cp, 5);
    EXPECT_EQ(w.target_cp_timer, 30 * 60);
    player_set_comm_target(3, -4, 30);
    EXPECT_EQ(w.target_cp, -1);
    EXPECT_EQ(w.target_cp_timer, 0);
    player_set_comm_target(24, 5, 30);  // no record: nothing

    w.entry.scrm_rank = 12;
    w.entry.team_scrm_rank = 7;
    EXPECT_EQ(get_player_grade(3, 0), 12);
    EXPECT_EQ(get_player_grade(3, 1), 7);
    EXPECT_EQ(get_player_grade(24, 0), 0);

    // The part actions' grip asks whether the robot fires a weapon: the one it holds, while it
    // fired in the unit's last update or its trigger is held.
    {
        ArmsUnit u{};
        u.in_use = 1;
        u.current = &u.slots[0];
        u.slots[0].arms_id = 557;
        players.records[3].arms_unit = &u;
        const struct {
            uint32_t flags;
            int weapon;
            bool firing;
        } rows[] = {{aflag::FIRED_PREV, 557, true}, {aflag::HELD, 557, true}, {0, 557, false},
                    {aflag::FIRED_PREV, 558, false}};
        for (const auto& row : rows) {
            u.flags = row.flags;
            EXPECT_EQ(player_weapon_firing(3, row.weapon, false), row.firing) << row.flags << " " << row.weapon;
        }
        EXPECT_FALSE(player_weapon_firing(24, 557, false));
        players.records[3].arms_unit = nullptr;
    }
}

TEST(PlayerRecords, ReactionsQueueWhileOneRuns) {
    auto p = with_pilot();
    PlayerWork& w = p->records()[kOwn];
    p->start_player_reaction(kOwn, false, true);  // nothing runs: starts at once
    EXPECT_EQ(w.reaction_kind, 1);
    EXPECT_EQ(w.reaction_timer, 6);
    p->start_player_reaction(kOwn, true, true);   // queued
    EXPECT_EQ(w.reaction_kind, 1);
    EXPECT_EQ(w.reaction_pending, 3);
    p->start_player_reaction(kOwn, false, false);  // restarts with the queued kind
    EXPECT_EQ(w.reaction_kind, 3);
    EXPECT_EQ(w.reaction_pending, 0);
}

TEST(PlayerRecords, RepairRatioIsClampedAndCapped) {
    const struct {
        float life, ratio, cap, want;
    } rows[] = {{100, 0.2f, 1.0f, 300}, {900, 0.5f, 1.0f, 1000}, {100, 5.0f, 0.5f, 500}, {100, -1.0f, 1.0f, 100}};
    for (const auto& r : rows) {
        auto p = with_pilot();
        p->records()[kOwn].life = r.life;
        p->player_repair_ratio(kOwn, r.ratio, r.cap);
        EXPECT_FLOAT_EQ(p->records()[kOwn].life, r.want) << r.life << " " << r.ratio;
    }
}

TEST(PlayerRecords, EquipmentGroupsSetTheirBits) {
    auto p = with_pilot();
    const struct {
        int group;
        uint32_t bit;
    } rows[] = {{29, 0x2}, {26, 0x4}, {39, 0x8}, {66, 0x20}, {74, 0x80}, {27, 0x100}, {12, 0}};
    for (const auto& r : rows) {
        const uint32_t before = p->records()[kOwn].flags2;
        p->player_set_equip_state(kOwn, r.group, true);
        EXPECT_EQ(p->records()[kOwn].flags2 ^ before, r.bit) << r.group;
        p->player_set_equip_state(kOwn, r.group, false);
        EXPECT_EQ(p->records()[kOwn].flags2 & r.bit, 0u) << r.group;
    }
}

// Questions answered from the record: the clan two ids share (the own pilot by -2), whether
// a robot may be helped, and whether its robot is shown.
TEST(PlayerRecords, ClanHelpAndShownFromTheRecord) {
    auto p = with_pilot();
    auto& r = p->records();
    r[kOwn].clan = 7, r[5].clan = 7, r[6].clan = 0, r[8].clan = 0, r[9].clan = 3;
    const struct {
        PlayerId a, b;
        bool same;
    } clans[] = {{kOwn, 5, true}, {-2, 5, true}, {5, 9, false}, {6, 8, false}, {5, 30, false}, {-10, 5, false}};
    for (const auto& c : clans) EXPECT_EQ(p->player_same_clan(c.a, c.b), c.same) << c.a << " " << c.b;

    r[5].state = 5, r[6].state = 10, r[8].state = 5, r[8].flags2 |= 1u << 18;
    EXPECT_FALSE(p->player_is_unhelpable(5));
    EXPECT_TRUE(p->player_is_unhelpable(6));
    EXPECT_TRUE(p->player_is_unhelpable(8));
    EXPECT_FALSE(p->player_is_unhelpable(30));

    RobModel shown{};
    shown.in_use = 1;
    shown.flags = RM_DRAWN;
    RobModel hidden = shown;
    hidden.flags = 0;
    r[9].state = 5;
    const struct {
        const char* what;
        RobModel* model;
        int state;
        bool result;
    } robots[] = {
        {"drawn", &shown, 5, true}, {"hidden", &hidden, 5, false}, {"empty record", &shown, 0, false},
        {"no robot", nullptr, 5, false},
    };
    for (const auto& c : robots) {
        r[9].robot_model = c.model;
        r[9].state = c.state;
        EXPECT_EQ(p->robot_shown(9), c.result) << c.what;
    }
    r[9].robot_model = nullptr;
    EXPECT_FALSE(p->robot_shown(30));
}

// Coins credit only this cabinet's pilot; an ammunition pack refills a robot run here; a
// bot's shot target is the record's.
TEST(PlayerRecords, CoinsAmmunitionAndShotTarget) {
    auto p = with_pilot();
    auto& r = p->records();
    p->player_add_coin_value(kOwn, 5, false);
    p->player_add_coin_value(-2, 10, false);
    p->player_add_coin_value(4, 7, false);  // another cabinet credits its own
    p->player_add_coin_value(kOwn, 0, false);
    EXPECT_EQ(r[kOwn].coin_value, 15);
    EXPECT_EQ(r[4].coin_value, 0);
    p->player_add_coin_value(kOwn, 2147483647, false);
    EXPECT_EQ(r[kOwn].coin_value, 2147483647);  // held at the int's end

    ArmsUnit here{}, there{};
    for (ArmsUnit* u : {&here, &there}) {
        u->slot_count = 2;
        u->slots[0].mag_size = 10, u->slots[0].mags_max = 2;
    }
    OwnRobotAside aside(r[kOwn]);
    r[kOwn].arms_unit = &here;
    r[4].arms_unit = &there;  // a robot another cabinet runs
    for (int who : {kOwn, 4}) p->player_apply_item_effect(60, 1, who, 0, false);
    p->player_apply_item_effect(60, 1, kOwn, 24, false);  // the bind item: no hold yet
    EXPECT_EQ(here.slots[0].rounds, 10);
    EXPECT_EQ(there.slots[0].rounds, 0);
    r[kOwn].arms_unit = nullptr;
    r[4].arms_unit = nullptr;

    p->player_set_shot_target(kOwn, 0x00000005u);
    EXPECT_EQ(r[kOwn].target_handle, 5u);
    p->player_set_shot_target(30, 0x6u);  // no record: nothing
}

TEST(PlayerRecords, ControllerAndModelQuestionsNeedBoth) {
    auto p = with_pilot();
    OwnRobotAside aside(p->records()[kOwn]);
    PlayerSystem& s = *p;
    ASSERT_TRUE(install_walk_sequences());
    EXPECT_EQ(s.player_motion_state(kOwn), 0);  // no controller
    EXPECT_FALSE(s.player_on_ground(kOwn));
    auto c = std::make_unique<RobCtrl>();
    p->records()[kOwn].robctrl = c.get();
    c->on_ground = 1;
    EXPECT_TRUE(s.player_on_ground(kOwn));
    EXPECT_FALSE(s.robot_wide_view_flag(kOwn));
    EXPECT_FALSE(s.robot_turn_flag(kOwn));
    EXPECT_FALSE(s.player_action_locked(kOwn));
    // Each answer from its own controller field: the movement mode, the turn motion of
    // mode 2 (its about-turn widens the view), the held slot's charge lock.
    c->move_mode = 3;
    EXPECT_EQ(s.player_motion_state(kOwn), 3);
    c->ctrl_kind = 2;  // a replica follows here: mode 0
    EXPECT_EQ(s.player_motion_state(kOwn), 0);
    c->ctrl_kind = 0;
    const struct {
        int mode, variant;
        bool turn, wide;
    } turns[] = {{2, 1, true, false}, {2, 4, true, true}, {2, 5, true, true}, {2, -1, false, false}, {0, 4, false, false}};
    for (const auto& t : turns) {
        c->move_mode = t.mode;
        c->motion.sub_variant = t.variant;
        EXPECT_EQ(s.robot_turn_flag(kOwn), t.turn) << t.mode << " " << t.variant;
        EXPECT_EQ(s.robot_wide_view_flag(kOwn), t.wide) << t.mode << " " << t.variant;
    }
    ArmsUnit unit{};
    unit.slot_count = 1;
    unit.current = &unit.slots[0];
    c->motion.main_unit = &unit;
    EXPECT_FALSE(s.player_action_locked(kOwn));
    unit.slots[0].charge_lock = 12;
    EXPECT_TRUE(s.player_action_locked(kOwn));
    c->motion.main_unit = nullptr;
    c->on_ground = 0;
    EXPECT_FALSE(s.player_on_ground(kOwn));
    EXPECT_TRUE(s.player_motion_type_is(kOwn, 0));
    EXPECT_FALSE(s.player_motion_type_is(kOwn, 4));
    c->motion.lower_seq = kWalkCrouchSeq;
    EXPECT_EQ(s.get_player_stance(kOwn), 0);  // no robot model
    alignas(16) static unsigned char storage[64];
    p->records()[kOwn].robot_model = reinterpret_cast<RobModel*>(storage);
    EXPECT_EQ(s.get_player_stance(kOwn), 1);
    p->records()[kOwn].robot_model = nullptr;
    p->records()[kOwn].robctrl = nullptr;
    seqmot_unload();

    // The matrices are the robot model's: its bones and the placement it was put at.
    const bool own_bodies = aside.model == nullptr;  // the entry made no robot without the bodies
    if (own_bodies) motion_bodies_init();
    RobModel* model = own_bodies ? rob_model_create() : aside.model;
    ASSERT_NE(model, nullptr);
    p->records()[kOwn].robot_model = model;
    model->root_matrix.m[3] = 7.0f;
    Mat4 bone2;
    ASSERT_TRUE(rob_model_copy_bone_matrix(model, 2, &bone2));
    Mat4 out;
    mat_zero(out);
    EXPECT_TRUE(s.get_player_bone2_matrix(kOwn, out));
    EXPECT_EQ(std::memcmp(&out, &bone2, sizeof out), 0);
    EXPECT_TRUE(s.get_player_model_matrix(kOwn, out));
    EXPECT_EQ(out.m[3], 7.0f);
    out.m[3] = 9.0f;
    EXPECT_FALSE(s.get_player_bone2_matrix(9, out));  // a record without a model
    EXPECT_EQ(out.m[3], 9.0f);  // untouched on failure
    p->records()[kOwn].robot_model = nullptr;
    if (own_bodies) {
        rob_model_destroy(model);
        motion_bodies_free_all();
    }
}

template <class F>
std::unique_ptr<AbstractNetForm> wire(const F& f) {
    auto bytes = net_form_to_bytes(f);
    return net_form_read(bytes.data(), bytes.size());
}

// Cabinet A announces its pilot; cabinet B, fed A's forms through the codec, sees
// the same player move.
TEST(PlayerRecords, AnnouncementsRoundTripToAnotherCabinet) {
    auto a = with_pilot();
    PlayerWork& pilot = a->records()[kOwn];
    pilot.entry.rob_parts[0] = 0x1234;
    pilot.entry.rob_parts[7] = 0xBEEF;
    pilot.entry.arms[2][3] = 77;
    pilot.entry.emblem[1] = PlayerEntryEmblem{500, {1, 2}};
    pilot.rank = 9;

    NetForm_GameIn5 in;
    ASSERT_TRUE(a->build_game_in(kOwn, in));
    auto in_back = wire(in);
    ASSERT_TRUE(in_back);
    EXPECT_TRUE(net_form_equal(in, *in_back));
    const auto& g = static_cast<const NetForm_GameIn5&>(*in_back);
    EXPECT_STREQ(g.name, "PILOT");
    EXPECT_EQ(g.rob_parts[3] >> 16, 0xBEEFu);
    EXPECT_EQ(g.flag & 1, 1);

    NetForm_EntryPlayer5 entry;
    ASSERT_TRUE(a->build_entry_player5(kOwn, entry));
    NetForm_Player run;
    netform_player_reset(run);
    pilot.pos = Vec3{5, 6, 7};
    pilot.view_angles = Vec3{0, 1.5f, 0};
    pilot.life = 640.0f;
    a->player_fill_net_form(kOwn, run);

    PlayerSystem b;
    b.enter_local(0, false, 1, "OTHER");
    b.net_apply_player_form_from(NetSource{-3, 0}, wire(entry).get());
    b.update_frame();
    OwnRobotAside replica(b.records()[kOwn]);  // the report itself, not a replica's path to it
    b.net_apply_player_form_from(NetSource{-3, 0}, wire(run).get());
    b.update_frame();
    const PlayerWork& seen = b.records()[kOwn];
    EXPECT_STREQ(seen.name, "PILOT");
    EXPECT_EQ(seen.rank, 9);
    EXPECT_EQ(seen.entry.rob_parts[0], 0x1234);
    EXPECT_EQ(seen.entry.rob_parts[7], 0xBEEF);
    EXPECT_EQ(seen.entry.arms[2][3], 77);
    EXPECT_EQ(seen.entry.emblem[1].item, 500);
    EXPECT_EQ(seen.entry.emblem[1].b[0], 1);
    EXPECT_EQ(seen.entry.emblem[1].b[1], 2);
    EXPECT_EQ(seen.pos.y, 6.0f);
    EXPECT_EQ(seen.view_angles.y, 1.5f);
    EXPECT_EQ(seen.life, 640.0f);
    EXPECT_EQ(b.get_player_team(kOwn), 0);
    EXPECT_TRUE(b.is_other_team(0, kOwn));
}

// The running report carries the player's points as its own cabinet counts them, and the
// cabinet that hears it takes them as that player's totals (the ranking every cabinet
// builds is made of them); a count beyond the form's 16 bits is held at its largest.
TEST(PlayerRecords, TheRunningReportCarriesThePointsThatTheOtherCabinetRanksBy) {
    auto a = with_pilot();
    ScoreRecord* r = score_record(kOwn);
    ASSERT_NE(r, nullptr);
    r->battle_score = 120, r->capture_score = 35, r->contrib_score = 7, r->kills = 70000, r->downed = 2;
    NetForm_EntryPlayer5 entry;
    ASSERT_TRUE(a->build_entry_player5(kOwn, entry));
    NetForm_Player run;
    netform_player_reset(run);
    a->player_fill_net_form(kOwn, run);
    auto back = wire(run);
    ASSERT_TRUE(back);
    const auto& got = static_cast<const NetForm_Player&>(*back);
    EXPECT_EQ(got.pts_battle, 120);
    EXPECT_EQ(got.pts_conquer, 35);
    EXPECT_EQ(got.pts_support, 7);
    EXPECT_EQ(got.pts_kill, 32767);
    EXPECT_EQ(got.pts_downed, 2);

    // The other cabinet: its records of this player start from nothing (one process holds
    // the score records of both, so they are cleared between the two).
    *r = ScoreRecord();
    PlayerSystem b;
    b.enter_local(0, false, 1, "OTHER");
    b.net_apply_player_form_from(NetSource{-3, 0}, wire(entry).get());
    b.update_frame();
    b.net_apply_player_form_from(NetSource{-3, 0}, back.get());
    EXPECT_EQ(r->battle_score, 120);
    EXPECT_EQ(r->capture_score, 35);
    EXPECT_EQ(r->contrib_score, 7);
    EXPECT_EQ(r->total, 162);
    EXPECT_EQ(r->kills, 32767);
    EXPECT_EQ(r->downed, 2);
    *r = ScoreRecord();
}

// A credit without a card announces its pilot before the battle enters its record: the
// other cabinets get the name this cabinet shows, not an empty one.
TEST(PlayerRecords, APilotWithoutANameIsAnnouncedByTheUnnamedPilotsName) {
    PlayerSystem a;
    NetForm_GameIn5 in;
    ASSERT_TRUE(a.build_game_in(-1, in));
    EXPECT_STREQ(in.name, kUnnamedPilot);
}

TEST(PlayerRecords, AnnouncingAnEmptySlotBuildsNothing) {
    auto a = with_pilot();
    NetForm_GameIn5 in;
    EXPECT_FALSE(a->build_game_in(5, in));
    EXPECT_FALSE(a->build_game_in(24, in));
    NetForm_EntryPlayer5 e;
    EXPECT_FALSE(a->build_entry_player5(5, e));
}

TEST(PlayerRecords, PickupsAreTakenWithinReach) {
    const struct {
        const char* what;
        int kind;
        float distance, life;
        bool taken;
    } rows[] = {
        {"repair kit at 5.0", 1, 5.0f, 500.0f, true},
        {"repair kit just out of reach", 1, 5.01f, 500.0f, false},
        {"repair kit at full life", 1, 1.0f, 1000.0f, false},
        {"unknown kind", 7, 0.0f, 1000.0f, true},
        {"ammo box without arms", 0, 0.0f, 1000.0f, false},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        auto p = with_pilot();
        OwnRobotAside aside(p->records()[kOwn]);  // the pilot stays where it stands
        p->records()[kOwn].life = r.life;
        const Vec3 at = p->records()[kOwn].pos;
        p->player_drop_pickup(kOwn, Vec3{at.x + r.distance, at.y, at.z}, 0.0f, r.kind);
        ASSERT_EQ(p->pickups().size(), 1u);
        p->update_frame();  // taken, or still lying
        p->update_frame();  // a taken item leaves the list
        EXPECT_EQ(p->pickups().empty(), r.taken);
        if (r.kind == 1 && r.taken) {
            EXPECT_GT(p->records()[kOwn].life, r.life);
        }
    }
}

TEST(PlayerRecords, PickupListLimitsAndOwnership) {
    auto p = with_pilot();
    for (int i = 0; i < 41; ++i) p->player_drop_pickup(kOwn, Vec3{100, 0, 0}, 0.0f, 0);
    EXPECT_EQ(p->pickups().size(), size_t(kPickupSlots));
    p->player_drop_pickup(5, Vec3{}, 0.0f, 0);  // not this cabinet's pilot
    p->player_drop_pickup(-4, Vec3{}, 0.0f, 0);
    EXPECT_EQ(p->pickups().size(), size_t(kPickupSlots));
    // They expire after 20 seconds.
    for (int i = 0; i < 20 * 60 + 2; ++i) p->update_frame();
    EXPECT_TRUE(p->pickups().empty());
}

TEST(PlayerRecords, AetherGainShownAtTheKillersRate) {
    const struct {
        int rate, amount, shown;
    } rows[] = {{100, 10, 10}, {150, 3, 5}, {50, 5, 3}, {0, 40, 0}, {30000, 2000000000, 2147483647}};
    for (const auto& r : rows) {
        auto p = with_pilot();
        p->records()[kOwn].kill_acquire_rate = r.rate;
        p->player_show_aether_gain(kOwn, r.amount);
        EXPECT_EQ(p->records()[kOwn].aether_shown, r.shown) << r.rate << " " << r.amount;
    }
}

}  // namespace

namespace {

TEST(PlayerRecords, RecordingStartSnapshotsOwnPlayersAndRetiresRemoteOnes) {
    auto p = with_pilot();
    PlayerWork& remote = p->records()[6];
    remote.flags = pflag::REMOTE | pflag::ENTERED;
    remote.state = 5;
    remote.entry.count = 4;
    PlayerWork& pending = p->records()[7];  // a pending entry with the same count
    pending.flags = pflag::REMOTE | pflag::ENTERED;
    pending.state = 1;
    pending.entry_count_seen = 3;  // in by an earlier entry: this one is still pending
    pending.entry.valid = 1;
    pending.entry.count = 0;
    EXPECT_EQ(p->record_player_entries(), 1);  // our own pilot
    EXPECT_TRUE(remote.flags & pflag::LEAVE_PENDING);
    EXPECT_FALSE(pending.flags & pflag::LEAVE_PENDING);
    EXPECT_EQ(pending.entry.valid, 0);
    EXPECT_FALSE(p->record_bot_player_forms(kOwn));  // not a bot
    EXPECT_FALSE(p->record_bot_player_forms(30));
}

}  // namespace

// Every entered record owns a cockpit HUD; only the pilot's is active, it is fed this
// frame's values, and it goes with the record (the leak check shows a lost object).
TEST(PlayerRecords, CockpitHudFollowsTheRecord) {
    auto p = with_pilot();
    ASSERT_TRUE(p->enter_local(5, true, 1, "BOT"));
    p->update_frame();
    PlayerWork& own = p->records()[kOwn];
    PlayerWork& bot = p->records()[5];
    ASSERT_NE(own.cockpit, nullptr);
    ASSERT_NE(bot.cockpit, nullptr);
    EXPECT_TRUE(own.cockpit->active);
    EXPECT_FALSE(bot.cockpit->active);

    own.life = 420.0f;
    OwnRobotAside aside(own);  // the record stays where the test puts it
    own.pos = Vec3{1.0f, 2.0f, 3.0f};
    p->update_frame();
    EXPECT_EQ(own.cockpit->input.player, kOwn);
    EXPECT_EQ(own.cockpit->input.armor, 420.0f);
    EXPECT_EQ(own.cockpit->input.position[2], 3.0f);
    EXPECT_STREQ(own.cockpit->input.name_text, "PILOT");
    EXPECT_EQ(own.cockpit->input.flags & (CKF_OWN | CKF_ENTERED), CKF_OWN | CKF_ENTERED);
    p->draw_frame();

    // Leaving takes the object with the record; entering again makes a new one.
    bot.flags |= pflag::LEAVE_PENDING;
    p->update_frame();
    p->update_frame();
    EXPECT_EQ(p->records()[5].cockpit, nullptr);
    ASSERT_TRUE(p->enter_local(5, true, 1, "BOT"));
    EXPECT_NE(p->records()[5].cockpit, nullptr);
}

// Damage to the pilot reaches its cockpit on the next frame, once: the attacker and the side
// it stands on, seen from the robot looking down -Z (a yaw of 0); without an attacker the hit
// has no direction. The locks on the robot and its detection by the other side reach it too.
TEST(PlayerRecords, TheCockpitIsToldOfEachHitItsSideTheLocksAndTheDetection) {
    auto p = with_pilot();
    ASSERT_TRUE(p->enter_local(5, true, 1, "BOT"));
    p->update_frame();
    PlayerWork& own = p->records()[kOwn];
    PlayerWork& bot = p->records()[5];
    OwnRobotAside aside(own), bot_aside(bot);
    own.pos = Vec3{0, 0, 0};
    own.view_angles = Vec3{0, 0, 0};
    own.life = own.life_max = 1000.0f;
    const struct {
        const char* where;
        int source;
        Vec3 at;
        int side;
    } rows[] = {
        {"right", 5, {20, 0, 0}, 1},   {"left", 5, {-20, 0, 0}, 2},      {"ahead", 5, {2, 0, -20}, 0},
        {"behind", 5, {-2, 0, 20}, 0}, {"no attacker", -1, {20, 0, 0}, 3},
    };
    for (const auto& r : rows) {
        bot.pos = r.at;
        DamageRecord rec;
        player_init_damage_record(rec, r.source, 0);
        p->player_apply_damage(kOwn, 10.0f, 0, 0, rec, own.pos, 0);
        p->update_frame();
        ASSERT_NE(own.cockpit, nullptr);
        EXPECT_EQ(own.cockpit->input.hit, 1) << r.where;
        EXPECT_EQ(own.cockpit->input.attacker, r.source) << r.where;
        EXPECT_EQ(own.cockpit->input.hit_side, r.side) << r.where;
        p->update_frame();
        EXPECT_EQ(own.cockpit->input.hit, 0) << r.where << ": a frame without damage";
    }
    // The players holding a lock or a multi-lock on the robot are the cockpit's lock-on mask.
    own.lockon_by_mask = 1u << 5;
    own.multilock_by_mask = 1u << 9;
    p->update_frame();
    EXPECT_EQ(own.cockpit->input.lock_mask, (1u << 5) | (1u << 9));
    own.lockon_by_mask = own.multilock_by_mask = 0;
    p->update_frame();
    EXPECT_EQ(own.cockpit->input.lock_mask, 0u);
    // Detected by the other side (its slot's countdown runs), not by its own.
    const int other = 1 - own.team;
    const struct {
        int slot;
        bool detected;
    } rows2[] = {{other, true}, {own.team, false}, {19, true}};
    for (const auto& r : rows2) {
        for (int32_t& t : own.detect_timer) t = 0;
        own.detect_timer[r.slot] = 120;
        p->update_frame();
        EXPECT_EQ((own.cockpit->input.flags & CKF_DETECTED) != 0, r.detected) << "slot " << r.slot;
    }
    for (int32_t& t : own.detect_timer) t = 0;
    p->update_frame();
    EXPECT_FALSE(own.cockpit->input.flags & CKF_DETECTED);
}

// The cockpit's boost gauge is the robot's movement energy, and while the energy is locked
// after running out the lock's frames left are its overheat.
TEST(PlayerRecords, TheCockpitShowsTheMovementEnergyAsTheBoostGauge) {
    auto p = with_pilot();
    PlayerWork& own = p->records()[kOwn];
    ASSERT_NE(own.robctrl, nullptr);
    RobCtrl& c = *own.robctrl;
    ASSERT_GT(c.energy_max, 0.0f);
    c.energy = c.energy_max;
    c.energy_lock = 0;
    p->update_frame();
    EXPECT_FLOAT_EQ(own.cockpit->input.boost, 1.0f);
    EXPECT_EQ(own.cockpit->input.overheat, 0);
    c.energy = c.energy_max * 0.5f;
    p->update_frame();
    EXPECT_NEAR(own.cockpit->input.boost, 0.5f, 0.05f);  // a frame's recovery on top
    c.energy = 0.0f;
    c.energy_lock = 60;
    p->update_frame();
    EXPECT_LE(own.cockpit->input.boost, 0.0f);
    EXPECT_GT(own.cockpit->input.overheat, 0);
    EXPECT_LE(own.cockpit->input.overheat, 60);
}

// A satellite bunker lying by the pilot's robot on foot is offered: "ok" when a pick-up would
// be taken, the refusal otherwise (the cockpit reads its reason from the marker); the one the
// robot carries and one out of reach are not offered.
TEST(PlayerRecords, TheCockpitOffersTheBunkerInReach) {
    // The markers ask the module's own records where the robot stands.
    TestPlayers players;
    PlayerSystem* p = &player_system();
    p->enter_local(kOwn, false, 0, "PILOT");
    p->update_frame();
    PlayerWork& own = p->records()[kOwn];
    {
        OwnRobotAside aside(own);
        own.pos = Vec3{10.0f, 0.0f, 10.0f};
        MarkerTaskWork work;
        marker_set_work_override(&work);
        marker_task_init(&work);
        const uint32_t key = marker_key_of(5);
        ASSERT_EQ(marker_set(5, {11, 0, 10}, {0, 0, 0}, 1.0f, 2.0f, 0, 0), int32_t(key));
        MarkerWork* m = marker_lookup(&work, key);
        ASSERT_NE(m, nullptr);
        const int other = 1 - own.team;
        const struct {
            int state, team, carrier;
            float vital, x;
            bool ok, ng;
            const char* what;
        } rows[] = {
            {3, -1, -1, 100, 11, true, false, "neutral, lying in the field"},
            {3, own.team, -1, 100, 11, true, false, "ours"},
            {3, other, -1, 100, 11, false, true, "the other side's"},
            {6, -1, -1, 100, 11, false, true, "being reset"},
            {3, -1, -1, 0, 11, false, true, "no vital left"},
            {4, own.team, kOwn, 100, 11, false, false, "carried by the robot itself"},
            {3, -1, -1, 100, 16, false, false, "out of reach"},
        };
        for (const auto& r : rows) {
            m->state = m->prev_state = r.state;
            m->team = r.team;
            m->carrier = r.carrier;
            m->vital = r.vital;
            m->pos = Vec3{r.x, 0, 10};
            own.state = 5;
            p->update_frame();
            ASSERT_NE(own.cockpit, nullptr);
            EXPECT_EQ(own.cockpit->input.bunker_ok == int32_t(key), r.ok) << r.what;
            EXPECT_EQ(own.cockpit->input.bunker_ng == int32_t(key), r.ng) << r.what;
            EXPECT_TRUE(own.cockpit->input.bunker_ok == -1 || own.cockpit->input.bunker_ng == -1) << r.what;
        }
        marker_task_exit(&work);
        marker_set_work_override(nullptr);
    }
    p->reset_all();  // the robot and the cockpit the entry made go with the record
}
