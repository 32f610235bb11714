// Machines: the request sequence's 8-bit comparison, entering, riding and leaving with
// fake players (a stale relay of this cabinet's own request dropped), forms naming bad
// seats or players, the key list into a short array, seat ammunition in a byte, and the
// damage batch with the server's relay.
#include <gtest/gtest.h>

#include <cmath>

#include "base/task.h"
#include "fake_field_links.h"
#include "score/score.h"
#include "score/score_env.h"
#include "support/test_players.h"
#include "field/machine.h"
#include "netform/forms.h"

namespace {

// Players: 0 this cabinet's (team 0), 1 elsewhere (team 1), 2 elsewhere (team 0).
class MachineFixture : public ::testing::Test {
protected:
    TestPlayers players;
    std::unique_ptr<FakeFieldLinks> links;
    uint32_t car = MACHINE_KEY_NONE;

    void SetUp() override {
        task_system_init();
        set_local_player(0);
        for (int i = 0; i < kPlayerCount; ++i) {
            PlayerWork& w = players.records[size_t(i)];
            w.id = i;
            w.team = i % 2;
            w.flags |= pflag::ENTERED;
        }
        players.records[2].team = 0;
        players.records[0].flags |= pflag::HERE;
        links = std::make_unique<FakeFieldLinks>();
        machine_open_task();
        ASSERT_NE(machine_task_work(), nullptr);
        car = spawn(2, 7, 2);
    }
    void TearDown() override {
        close_all_tasks();
        links.reset();
    }

    static uint32_t spawn(int type, int serial, int seats) {
        MachineSpawnParam p;
        p.owner = -1;
        p.type = type;
        p.serial = serial;
        p.seat_count = seats;
        return machine_spawn(p);
    }
    static void relay_enter(int pid, uint32_t key, int seat, uint8_t seq) {
        NetForm_EnterMachine f;
        f.pid = int8_t(pid);
        f.mcid = int32_t(key);
        f.seat = int8_t(seat);
        f.seq = seq;
        f.bullet = 255;
        machine_on_form(f);
    }
    static void relay_leave(int pid, uint32_t key) {
        NetForm_LeaveMachine f;
        f.pid = int8_t(pid);
        f.mcid = int32_t(key);
        machine_on_form(f);
    }
    const MachinePlayerEntry& entry(int p) { return machine_task_work()->players[p]; }
};

TEST(MachineSeq, NotOlderIsTheSigned8BitDistance) {
    struct Row {
        uint8_t a, b;
        bool newer;
    };
    const Row rows[] = {
        {0, 0, true},     {1, 0, true},     {0, 1, false},    {127, 0, true},   {128, 0, false},
        {0, 128, false},  {0, 129, true},   {0, 255, true},   {255, 0, false},  {128, 127, true},
        {127, 128, false}, {255, 128, true}, {128, 255, false}, {255, 255, true}, {126, 255, true},
    };
    for (const Row& r : rows) EXPECT_EQ(seq_not_older(r.a, r.b), r.newer) << int(r.a) << " vs " << int(r.b);
}

TEST_F(MachineFixture, EnterRideAndLeaveWithAStaleRelayDropped) {
    // This cabinet's player asks to enter: one request on its account, the sequence advances.
    machine_enter(car, 0);
    auto enters = links->of<NetForm_EnterMachine>();
    ASSERT_EQ(enters.size(), 1u);
    EXPECT_EQ(enters[0]->seat, -1);
    EXPECT_EQ(enters[0]->seq, 0);
    EXPECT_EQ(links->sent.back().player, 0);
    EXPECT_EQ(entry(0).seq, 1);
    EXPECT_EQ(entry(0).pending, 1);
    EXPECT_EQ(machine_of_player(0), -1);  // nothing until the server answers
    // A second request before the answer keeps the first sequence at request.
    machine_enter(car, 0);
    EXPECT_EQ(entry(0).seq_at_request, 0);
    // The answer to the first request is still taken.
    relay_enter(0, car, 0, 0);
    EXPECT_EQ(machine_of_player(0), int32_t(car));
    EXPECT_EQ(machine_get_seat_of(0, car), 0);
    int team = -2;
    ASSERT_TRUE(machine_get_team_by_key(car, team));
    EXPECT_EQ(team, 0);
    // Another cabinet's player takes the gun seat, whatever its sequence.
    relay_enter(2, car, 1, 200);
    EXPECT_EQ(machine_get_rider(1, car), 2);
    EXPECT_EQ(machine_get_rider_count(car), 2);
    // Player 0 leaves: a leave form, the sequence moves on past the old answers.
    machine_leave(car, 0);
    ASSERT_EQ(links->of<NetForm_LeaveMachine>().size(), 1u);
    EXPECT_EQ(machine_of_player(0), -1);
    EXPECT_EQ(entry(0).seq_at_request, 2);
    // A late relay of the first enter (sequence 0): older than the last request, dropped.
    relay_enter(0, car, 0, 0);
    EXPECT_EQ(machine_of_player(0), -1);
    EXPECT_EQ(machine_get_rider(0, car), -1);
    // The other player leaves through the relay: the vehicle has no team again.
    relay_leave(2, car);
    EXPECT_EQ(machine_get_rider_count(car), 0);
    ASSERT_TRUE(machine_get_team_by_key(car, team));
    EXPECT_EQ(team, -1);
}

// An ask taken back before its answer: the server is told the player leaves (it frees a
// seat it gave meanwhile), and the answer, when it comes, seats nobody; a seated player has
// nothing to take back.
TEST_F(MachineFixture, AnAskTakenBackRefusesTheLateSeatAndTellsTheServer) {
    machine_enter(car, 0);
    machine_withdraw(car, 0);
    const auto leaves = links->of<NetForm_LeaveMachine>();
    ASSERT_EQ(leaves.size(), 1u);
    EXPECT_EQ(leaves[0]->mcid, int32_t(car));
    EXPECT_EQ(entry(0).pending, 0);
    relay_enter(0, car, 0, 0);  // the answer to the ask
    EXPECT_EQ(machine_of_player(0), -1);
    EXPECT_EQ(machine_get_rider(0, car), -1);
    // Asked again, the new answer seats it; taking back then does nothing.
    machine_enter(car, 0);
    relay_enter(0, car, 0, entry(0).seq_at_request);
    ASSERT_EQ(machine_of_player(0), int32_t(car));
    machine_withdraw(car, 0);
    EXPECT_EQ(machine_of_player(0), int32_t(car));
    EXPECT_EQ(links->of<NetForm_LeaveMachine>().size(), 1u);
}

// Boarding a vehicle counts on the score record of the player controlled here who asked;
// another cabinet's player's boarding is counted there.
TEST_F(MachineFixture, BoardingAVehicleIsCountedForThePlayerHere) {
    score_env() = ScoreEnv();
    score_task_init();
    for (int i = 0; i < kPlayerCount; ++i) score_record_setup(i);
    ASSERT_EQ(machine_type_class(car), 2);  // a vehicle
    machine_enter(car, 0);
    for (int pid : {0, 2}) {
        NetForm_EnterMachine f;
        f.pid = int8_t(pid);
        f.mcid = int32_t(car);
        f.seat = int8_t(pid == 0 ? 0 : 1);
        f.seq = 0;
        f.bullet = 255;
        f.flag = 1;  // the boarding is noticed
        machine_on_form(f);
    }
    ASSERT_EQ(machine_get_rider_count(car), 2);
    EXPECT_EQ(score_record(0)->vehicle_boardings, 1);
    EXPECT_EQ(score_record(2)->vehicle_boardings, 0);
    score_task_exit();
    score_env() = ScoreEnv();
}

TEST_F(MachineFixture, ASeatedPlayerEvictsTheRiderAndRepairPodsKeepTheirTeam) {
    MachineSpawnParam p;
    p.owner = -1;
    p.type = 0;
    p.serial = 1;
    p.team = 1;
    const uint32_t pod = machine_spawn(p);
    relay_enter(1, pod, 0, 0);
    relay_enter(3, pod, 0, 0);  // takes the seat from player 1
    EXPECT_EQ(machine_get_rider(0, pod), 3);
    EXPECT_EQ(machine_of_player(1), -1);
    relay_leave(3, pod);
    int team = -2;
    ASSERT_TRUE(machine_get_team_by_key(pod, team));
    EXPECT_EQ(team, 1);  // fixed team
}

TEST_F(MachineFixture, FormsNamingBadSeatsOrPlayersAreDropped) {
    // Seats beyond the seat count (16 and more: past the seat table) and players outside 0..23.
    relay_enter(2, car, 16, 0);
    relay_enter(2, car, 2, 0);
    relay_enter(2, car, int8_t(uint8_t(255)), 0);
    NetForm_BoardMachine b;
    b.mcid = int32_t(car);
    b.seat = 0;
    b.pid_ = 24;
    machine_on_form(b);
    b.pid_ = 2;
    b.seat = 16;
    machine_on_form(b);
    NetForm_MachineStatus st;
    st.mcid = int32_t(car);
    st.vital = 100;
    for (int8_t& s : st.seat) s = -1;
    st.seat[0] = 24;
    st.seat[15] = 2;  // a seat the machine does not have
    machine_on_form(st);
    NetForm_UpdateMachineSeat aim;
    aim.pid = 1;
    aim.mcid = int32_t(car);
    aim.seat = 16;
    aim.rot[0] = 1;
    machine_on_form(aim);
    EXPECT_EQ(machine_get_rider_count(car), 0);
    for (int i = 0; i < MACHINE_PLAYERS; ++i) EXPECT_EQ(machine_of_player(i), -1) << i;
    const MachineWork* m = machine_find_record(car);
    for (const MachineSeat& s : m->seats) EXPECT_EQ(s.rider, -1);
    // The status still applied what was sound.
    EXPECT_EQ(m->life, 100.0f);
}

TEST_F(MachineFixture, ListKeysWritesNoMoreThanTheArrayHolds) {
    const uint32_t b = spawn(0, 2, 1), c = spawn(1, 3, 1);
    uint32_t keys[3] = {0, 0, 0xABCDu};
    EXPECT_EQ(machine_list_keys(keys, 2), 3);
    EXPECT_EQ(keys[0], car);
    EXPECT_EQ(keys[1], b);
    EXPECT_EQ(keys[2], 0xABCDu);  // untouched
    uint32_t all[4] = {};
    EXPECT_EQ(machine_list_keys(all, 4), 3);
    EXPECT_EQ(all[2], c);
    EXPECT_EQ(machine_list_keys(nullptr, 0), 3);
}

TEST(MachineAmmo, SeatAmmunitionFitsAByte) {
    struct Row {
        int capacity, count, stored, back;
    };
    const Row rows[] = {
        {100, 50, 50, 50},      {100, 0, 0, 0},          {100, 254, 254, 254},
        {300, 300, 150, 300},   {300, 299, 149, 298},    {1000, 1000, 250, 1000},
        {1000, 999, 249, 996},  {100, -1, 255, -1},
    };
    for (const Row& r : rows) {
        const int s = machine_ammo_encode(r.capacity, r.count);
        EXPECT_EQ(s, r.stored) << r.capacity << " " << r.count;
        EXPECT_EQ(machine_ammo_decode(r.capacity, s), r.back) << r.capacity << " " << r.count;
    }
    EXPECT_EQ(machine_ammo_decode(100, 255), -1);
}

TEST_F(MachineFixture, HitsInOneFrameGoOutAsOneReportAndOnlyTheRelayChangesLife) {
    const float life = machine_find_record(car)->life;
    MachineHit h;
    h.key = car;
    h.amount = 1000;
    h.flags = 2;  // full rate
    EXPECT_TRUE(machine_damage(1, h));
    EXPECT_TRUE(machine_damage(0, h));
    EXPECT_TRUE(machine_damage(1, h));
    run_tasks();
    auto reports = links->of<NetForm_DamageMachine>();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0]->damage, 3000.0f);
    EXPECT_EQ(reports[0]->vital, -1.0f);
    EXPECT_EQ(links->sent.back().player, 0);  // credited to this cabinet's player
    EXPECT_EQ(machine_find_record(car)->life, life);
    // The raw report coming back changes nothing; the server's relay sets the life.
    NetForm_DamageMachine f = *reports[0];
    machine_on_form(f);
    EXPECT_EQ(machine_find_record(car)->life, life);
    f.vital = 0;
    f.pid = 0;
    f.time_stamp = 1234;
    machine_on_form(f);
    const MachineWork* m = machine_find_record(car);
    EXPECT_EQ(m->life, 0.0f);
    EXPECT_EQ(m->destroyer, 0);
    EXPECT_EQ(m->destroy_time, 1234u);
    EXPECT_FALSE(machine_damage(1, h));  // a wreck takes no more damage
}

}  // namespace

namespace {

TEST_F(MachineFixture, ARiderIsSeenByTheQueriesTheMapAndBotsRead) {
    relay_enter(2, car, 1, 0);
    EXPECT_EQ(machine_get_rider(1, car), 2);
    EXPECT_EQ(machine_get_rider(0, car), -1);
    EXPECT_EQ(machine_get_rider(2, car), -1) << "beyond the machine's two seats";
    EXPECT_EQ(machine_of_player(2), int32_t(car));
    MachineRef h = machine_ref_none();
    ASSERT_TRUE(machine_find(car, h));
    EXPECT_EQ(machine_get_team(h), 0) << "the rider's team";
    EXPECT_EQ(machine_get_seat_count(car), 2);
    EXPECT_EQ(machine_get_life_ratio(h), 1.0f);
    EXPECT_EQ(machine_type_class(car), 2);
}

}  // namespace

namespace {

TEST_F(MachineFixture, RepairsBatchPerRepairerAndPosesGoOutPaced) {
    MachineWork* m = machine_find_record(car);
    m->life = 1000;
    EXPECT_TRUE(machine_add_repair(car, 0, 1.0f, true, false));
    EXPECT_TRUE(machine_add_repair(car, 0, 1.0f, true, false));
    // A second repairer sends the first one's batch at once and starts its own.
    EXPECT_TRUE(machine_add_repair(car, 3, 1.0f, true, false));
    auto reps = links->of<NetForm_RepairMachine>();
    ASSERT_EQ(reps.size(), 1u);
    EXPECT_EQ(reps[0]->vital_param, 1400.0f);
    EXPECT_EQ(reps[0]->duration, 2000);
    EXPECT_EQ(links->sent.back().player, 0);
    run_tasks();  // the second batch waits for its six frames
    EXPECT_EQ(links->of<NetForm_RepairMachine>().size(), 1u);
    for (int i = 0; i < 6; ++i) run_tasks();
    reps = links->of<NetForm_RepairMachine>();
    ASSERT_EQ(reps.size(), 2u);
    EXPECT_EQ(reps[1]->vital_param, 700.0f);
    // Within the lockout after a relayed hit no repair is taken.
    NetForm_DamageMachine hit;
    hit.pid = 1;
    hit.mcid = int32_t(car);
    hit.vital = 900;
    machine_on_form(hit);
    EXPECT_FALSE(machine_add_repair(car, 0, 1.0f, true, false));
    // Pose changes within the cool-down go out as one form with the latest pose.
    const size_t before = links->of<NetForm_UpdateMachine>().size();
    for (int i = 0; i < 60; ++i) run_tasks();  // the lockout and any cool-down run out
    machine_set_motion({0, 1, 0}, car, {1, 0, 1}, 0);
    run_tasks();
    machine_set_motion({0, 2, 0}, car, {2, 0, 2}, 0);
    run_tasks();
    machine_set_motion({0, 3, 0}, car, {3, 0, 3}, 0);
    for (int i = 0; i < 6; ++i) run_tasks();
    auto poses = links->of<NetForm_UpdateMachine>();
    ASSERT_EQ(poses.size(), before + 2);
    EXPECT_EQ(poses.back()->pos[0], 3.0f);
    EXPECT_FALSE(poses.back()->hdr_flag & kNetFlagReliable);
}

TEST_F(MachineFixture, AWarpedWreckReadsAsRevived) {
    MachineWork* m = machine_find_record(car);
    m->life = 0;
    run_tasks();
    EXPECT_EQ(machine_warp(car, -1, 0, nullptr, nullptr), car);
    m = machine_find_record(car);
    EXPECT_EQ(m->life, m->life_max);
    EXPECT_EQ(m->life_prev, 0.0f);  // the history still holds the wreck
    EXPECT_EQ(links->of<NetForm_SetMachine>().size(), 1u);
}

}  // namespace

namespace {

// The kind factor follows the machine's target kind; a repair pod takes nothing and a scale
// that is no number is refused; the link pose of an unlinked machine is zeroed and false.
TEST_F(MachineFixture, DamageByKindTakesTheTargetKindsFactor) {
    const uint32_t pod = spawn(0, 8, 1);
    struct Row {
        uint32_t key;
        float amount;
        bool taken;
    } rows[] = {{car, 100.0f, true}, {pod, 100.0f, false}, {car, 0.0f, false}};
    for (const Row& r : rows) {
        MachineWork* m = machine_find_record(r.key);
        ASSERT_NE(m, nullptr);
        m->damage_now = 0;
        MachineHit h;
        h.key = r.key;
        h.amount = r.amount;
        h.flags = 2;  // full rate
        EXPECT_EQ(machine_damage_by_kind(1, h), r.taken);
        const float want = r.taken ? r.amount * machine_kind_factor(machine_target_kind(r.key)) : 0.0f;
        EXPECT_FLOAT_EQ(m->damage_now, want);
    }
    EXPECT_EQ(machine_kind_factor(-1), machine_kind_factor(0));
    EXPECT_EQ(machine_kind_factor(12), machine_kind_factor(0));
    MachineHit h;
    h.key = car;
    h.arms = 0;
    EXPECT_FALSE(machine_damage_by_arms(1, h, false, std::nanf("")));
    Vec3 pos{1, 2, 3}, rot{4, 5, 6};
    EXPECT_FALSE(machine_link_pose(pos, car, &rot));
    EXPECT_EQ(pos.x + pos.y + pos.z + rot.x + rot.y + rot.z, 0.0f);
}

}  // namespace
