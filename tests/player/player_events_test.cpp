// Event forms and the small record accessors.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "arms/arms.h"
#include "arms/arms_internal.h"
#include "arms/armstable.h"
#include "base/task.h"
#include "gamenet/lifecycle.h"
#include "gamenet/net_session.h"
#include "gamenet/network_task.h"
#include "netform/forms.h"
#include "player/player_system.h"

namespace {

constexpr int kOwn = 1;
constexpr int kMate = 4;  // another cabinet's player on our team
constexpr int kFoe = 5;   // another cabinet's player on the other team

// The own pilot enters through enter_local, while the two remote players are written straight into
// their records as entered, synced and in state 5. Their ids double as record indices.
struct Fixture {
    std::unique_ptr<PlayerSystem> p = std::make_unique<PlayerSystem>();
    Fixture() {
        p->enter_local(kOwn, false, 0, "own");
        for (int i : {kMate, kFoe}) {
            PlayerWork& w = p->records()[i];
            w.flags = pflag::REMOTE | pflag::ENTERED;
            w.flags2 = pflag2::IN_HITS | pflag2::SYNCED;
            w.state = 5;
            w.life = w.life_max = 1000.0f;
            p->player_set_team(i, i == kMate ? 0 : 1);
        }
        p->update_frame();
    }
    PlayerWork& rec(int i) { return p->records()[size_t(i)]; }
};

// Builds the form as the repairer's cabinet would send it, with the repairer in both pid fields.
// In these tests sequence 0 is the request, 1 the acceptance and 3 the cancel.
NetForm_RepairEvent repair(int repairer, int sequence, int target, float repair_param = 0.0f) {
    NetForm_RepairEvent f;
    f.pid = int8_t(repairer);
    f.pid_ = int8_t(repairer);
    f.sequence = int8_t(sequence);
    f.kind_ = 0;
    f.target = uint32_t(target);
    f.repair_param = repair_param;
    return f;
}

TEST(PlayerEvents, RepairAcceptedStartsOnlyForTheTrackedTarget) {
    // The accepting form is the same in each row; what varies is our record's own support state.
    // The last row keeps the target's low bits but has 0xF in the top four, so 0xF0000004 does not
    // match player 4.
    const struct {
        const char* what;
        int actor;
        uint32_t tracked;
        uint32_t flags;
        bool started;
    } rows[] = {
        {"tracked", kOwn, uint32_t(kMate), 0, true},
        {"another target", kOwn, uint32_t(kFoe), 0, false},
        {"refused", kOwn, uint32_t(kMate), 4, false},
        {"no actor", -1, uint32_t(kMate), 0, false},
        {"no target kind", kOwn, 0xF0000000u | uint32_t(kMate), 0, false},
    };
    // The session task queues the cancel forms.
    task_system_init();
    net_session_task_open();
    NetworkTask* task = net_get_task();
    ASSERT_NE(task, nullptr);
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        Fixture fx;
        // The session task outlives the rows and its queue keeps growing, so each row measures the
        // difference from here.
        const int queued = task->reliable.count();
        PlayerWork& me = fx.rec(kOwn);
        me.support_actor = r.actor;
        me.support_target = r.tracked;
        me.support_flags = r.flags;
        // True even where no repair starts: the result says that the form was handled, and the
        // support fields tell whether it was accepted.
        EXPECT_TRUE(fx.p->apply_net_form_repair_event(repair(kOwn, 1, kMate)));
        EXPECT_EQ(me.support_state == 2, r.started);
        EXPECT_EQ(me.support_count, r.started ? 1 : 0);
        EXPECT_EQ(task->reliable.count() - queued, r.started ? 0 : 1);  // the cancel (sequence 3)
    }
    close_all_tasks();
}

TEST(PlayerEvents, RepairRequestOnOurPilotFillsItsSlot) {
    for (float param : {0.0f, -1.0f}) {
        Fixture fx;
        // Preset to the foe so that both outcomes show: a parameter of 0 leaves 5 here, -1
        // replaces it with 4.
        fx.rec(kOwn).last_damage.words[0] = kFoe;
        fx.p->apply_net_form_repair_event(repair(kMate, 0, kOwn, param));
        // Slots on the repaired player's record are indexed by the repairer's id, while flag 8
        // goes to the repairer's own record.
        const auto& slot = fx.rec(kOwn).repair_slots[kMate];
        EXPECT_EQ(slot.state, 3);
        EXPECT_EQ(slot.actor, kMate);
        EXPECT_TRUE(fx.rec(kMate).support_flags & 8);
        // Only a negative parameter hands the last damage to the repairer.
        EXPECT_EQ(fx.rec(kOwn).last_damage.words[0], param < 0.0f ? kMate : kFoe) << param;
    }
}

// Each form has one bad field and is otherwise valid: a target past the records, a target in range
// but not entered, a repairer past the records, then an unknown kind.
TEST(PlayerEvents, RepairFormsWithBadTargetsDoNothing) {
    Fixture fx;
    auto f = repair(kMate, 0, 200);
    EXPECT_FALSE(fx.p->apply_net_form_repair_event(f));
    f = repair(kMate, 0, 9);  // nobody entered there
    EXPECT_FALSE(fx.p->apply_net_form_repair_event(f));
    f = repair(40, 0, kOwn);
    EXPECT_FALSE(fx.p->apply_net_form_repair_event(f));
    f = repair(kMate, 0, kOwn);
    f.kind_ = 9;
    EXPECT_FALSE(fx.p->apply_net_form_repair_event(f));
}

TEST(PlayerEvents, AriseEventsOnRecords) {
    Fixture fx;
    NetForm_AriseEvent e;
    e.pid = int8_t(kMate);
    e.factor = 24;
    e.subject = int8_t(kOwn);
    e.object = int8_t(kFoe);
    EXPECT_TRUE(fx.p->apply_net_form_arise_event(e));
    // Comparing the masked value with the whole mask requires both bits, 0x800 and 0x200; a plain
    // truth test would pass with one.
    EXPECT_EQ(fx.rec(kOwn).alert_flags & 0xA00u, 0xA00u);
    EXPECT_EQ(fx.rec(kFoe).damaged_by_local, 1);

    e.factor = 37;  // marks the object, never our pilot
    EXPECT_TRUE(fx.p->apply_net_form_arise_event(e));
    EXPECT_TRUE(fx.rec(kFoe).flags3 & 0x2000);
    e.object = int8_t(kOwn);
    EXPECT_FALSE(fx.p->apply_net_form_arise_event(e));

    // Score events need the subject to be simulated here.
    e.factor = 3;
    // The foe's record carries REMOTE, so this cabinet does not simulate it and the event is
    // refused.
    e.subject = int8_t(kFoe);
    EXPECT_FALSE(fx.p->apply_net_form_arise_event(e));

    // Factor 22 marks an object that is not on our team.
    e.factor = 22;
    e.subject = int8_t(kMate);
    e.object = int8_t(kMate);
    EXPECT_FALSE(fx.p->apply_net_form_arise_event(e));
    e.object = int8_t(kFoe);
    e.param = 2;
    EXPECT_TRUE(fx.p->apply_net_form_arise_event(e));
    // The parameter counts seconds at 60 frames each: 2 * 60 = 120.
    EXPECT_EQ(fx.rec(kFoe).detect_timer[0], 120);
    // The detecting robot's bonus seconds lengthen what it marks.
    fx.rec(kMate).assembly.spotting_bonus = 1.5f;
    e.param = 3;
    EXPECT_TRUE(fx.p->apply_net_form_arise_event(e));
    // (3 + 1.5) * 60 = 270, and the longer time replaces the 120 left by the previous event.
    EXPECT_EQ(fx.rec(kFoe).detect_timer[0], 270);
}

TEST(PlayerEvents, AriseEvent4OnRecords) {
    Fixture fx;
    NetForm_AriseEvent4 e;
    e.pid = int8_t(kFoe);
    e.factor = 20;
    e.subject = int8_t(kFoe);
    e.param = 37;
    EXPECT_TRUE(fx.p->apply_net_form_arise_event4(e));
    EXPECT_EQ(fx.rec(kFoe).event_value, 37.0f);
    e.factor = 11;
    // The subject is still the foe, so the checks below also show that factor 11 writes to the
    // object's record.
    e.object = int8_t(kMate);
    e.param = 99;
    fx.p->apply_net_form_arise_event4(e);
    EXPECT_TRUE(fx.rec(kMate).hud_flags & 0x1000);
    EXPECT_EQ(fx.rec(kMate).hud_value, 99);
    e.object = 100;  // out of range: nothing
    fx.p->apply_net_form_arise_event4(e);
}

TEST(PlayerAccess, VoicePitch) {
    const struct {
        // Up and down steps are not mirror images: for type 3, step 4 gives 140 but step -4 gives
        // -150. Some pairs give 0 despite a nonzero step, such as type 5 with step 3.
        int type, step, cents;
    } rows[] = {{3, 4, 140}, {3, -4, -150}, {3, 0, 0}, {0, 1, 20}, {10, -1, -25}, {5, 3, 0}, {21, 1, 0}, {2, 5, 0}};
    Fixture fx;
    for (const auto& r : rows) {
        fx.rec(kOwn).voice_type = uint8_t(r.type);
        fx.rec(kOwn).voice_step = int8_t(r.step);
        EXPECT_EQ(fx.p->get_player_voice_pitch(kOwn), r.cents) << r.type << " " << r.step;
    }
    EXPECT_EQ(fx.p->get_player_voice_pitch(30), 0);
}

TEST(PlayerAccess, LeaveRequestsAndTargets) {
    Fixture fx;
    EXPECT_FALSE(fx.p->player_request_leave(kOwn, 1, 3));
    EXPECT_TRUE(fx.p->player_request_leave(kFoe, 1, 3));
    EXPECT_FALSE(fx.p->player_request_leave(kFoe, 1, 3));  // already leaving
    EXPECT_EQ(fx.rec(kFoe).leave_count, 3);
    fx.p->player_set_target_handle(kOwn, 0x12345678, 2);
    // The third argument replaces the top four bits of the handle: 0x12345678 with 2 becomes
    // 0x22345678. A negative handle becomes all ones, whatever that argument is.
    EXPECT_EQ(fx.rec(kOwn).target_handle, 0x22345678u);
    fx.p->player_set_target_handle(kOwn, -5, 2);
    EXPECT_EQ(fx.rec(kOwn).target_handle, 0xFFFFFFFFu);
}

TEST(PlayerAccess, TeamMateWithTheLowestCounter) {
    Fixture fx;
    EXPECT_EQ(fx.p->pick_team_mate_lowest(kOwn), kMate);
    // The foe is alone on team 1, and a player does not count as its own mate.
    EXPECT_EQ(fx.p->pick_team_mate_lowest(kFoe), -1);
    // Two mates at the same lowest counter: either.
    PlayerWork& w = fx.rec(7);
    // Copies the whole record through the reference, including team, flags and counter, which
    // makes 7 an equal mate. The copy also brings id 4, so the id has to be put back.
    w = fx.rec(kMate);
    fx.rec(7).id = 7;
    bool seen[2] = {};
    // If the pick is even, 64 draws miss one of the two mates with a chance of 2 in 2^64, so the
    // check on both does not fail by luck in practice.
    for (int i = 0; i < 64; ++i) {
        const int m = fx.p->pick_team_mate_lowest(kOwn);
        ASSERT_TRUE(m == kMate || m == 7);
        seen[m == 7] = true;
    }
    EXPECT_TRUE(seen[0] && seen[1]);
    fx.rec(7).mate_counter = 1;
    EXPECT_EQ(fx.p->pick_team_mate_lowest(kOwn), kMate);
}

TEST(PlayerAccess, FieldGaugeDrains) {
    Fixture fx;
    fx.rec(kOwn).field_gauge = 10.0f;
    EXPECT_TRUE(fx.p->player_drain_field_gauge(kOwn, 4.0f));
    EXPECT_FLOAT_EQ(fx.rec(kOwn).field_gauge, 6.0f);
    EXPECT_TRUE(fx.p->player_drain_field_gauge(kOwn, -3.0f));  // never adds
    EXPECT_FLOAT_EQ(fx.rec(kOwn).field_gauge, 6.0f);
    // Draining exactly what is left still succeeds and sets both empty-gauge bits; the next drain
    // is the one refused.
    EXPECT_TRUE(fx.p->player_drain_field_gauge(kOwn, 6.0f));
    EXPECT_EQ(fx.rec(kOwn).flags & 0x0Cu, 0x0Cu);
    EXPECT_FALSE(fx.p->player_drain_field_gauge(kOwn, 1.0f));
    fx.rec(kFoe).field_gauge = 10.0f;
    EXPECT_FALSE(fx.p->player_drain_field_gauge(kFoe, 1.0f));  // not simulated here
}

TEST(PlayerAccess, NeutralValuesWithoutARecordOrUnit) {
    Fixture fx;
    for (int id : {30, -7, -1}) {
        EXPECT_EQ(fx.p->get_player_arms_group(id, -1), -1) << id;
        fx.p->player_mark_repaired(id);  // no record: nothing to touch
    }
    EXPECT_EQ(fx.p->get_player_arms_group(kMate, 3), -1);  // no arms unit
    ArmsUnit unit{};  // a unit with no weapon in use
    fx.rec(kMate).arms_unit = &unit;
    EXPECT_EQ(fx.p->get_player_arms_group(kMate, -1), -1);
    // The unit is a local declared after the fixture, so it is destroyed first; the record must
    // let go of it before then.
    fx.rec(kMate).arms_unit = nullptr;
}

// A slot's group, the weapon in use's for a negative or absent slot; ids resolve as everywhere.
TEST(PlayerAccess, ArmsGroupOfASlot) {
    const struct {
        PlayerId id;
        int slot, group;
    } rows[] = {{kOwn, 3, 66}, {kOwn, 1, 9}, {kOwn, -1, 41}, {kOwn, 5, 41}, {-2, 3, 66}, {kMate, 3, -1}};
    Fixture fx;
    ArmsRecord in_use{}, second{}, special{};
    in_use.group = 41, second.group = 9, special.group = 66;
    ArmsUnit unit{};
    unit.slot_count = 4;
    unit.current = &unit.slots[0];
    unit.slots[0].record = &in_use;
    unit.slots[1].record = &second;
    unit.slots[2].record = &in_use;
    unit.slots[3].record = &special;
    // The record's own unit is put back at the end, so that the fixture is not torn down with a
    // pointer to the local one.
    ArmsUnit* const kept = fx.rec(kOwn).arms_unit;
    fx.rec(kOwn).arms_unit = &unit;
    for (const auto& r : rows) EXPECT_EQ(fx.p->get_player_arms_group(r.id, r.slot), r.group) << r.id << " " << r.slot;
    fx.rec(kOwn).arms_unit = kept;
}

// Arms refills and repairs mark the player: HUD mark 0x20 and alert bit 0x10, ids 0..23 only.
TEST(PlayerAccess, RepairedMarks) {
    Fixture fx;
    fx.p->player_mark_repaired(kMate);
    EXPECT_EQ(fx.rec(kMate).hud_flags & 0x20u, 0x20u);
    EXPECT_EQ(fx.rec(kMate).alert_flags & 0x10u, 0x10u);
    fx.p->player_mark_repaired(-2);  // the own-player id is not a record index here
    EXPECT_EQ(fx.rec(kOwn).hud_flags & 0x20u, 0u);
}

// A repair event (factor 2) about a repairer simulated here: this cabinet's pilot's arms HUD
// shows the repair cue, with the second cue when the form's option is set; another
// repairer's gives the own HUD nothing.
TEST(PlayerEvents, RepairEventSignalsThePilotsArmsHud) {
    const struct {
        int subject, optparam;
        // 0x8 is the repair cue and 0x2 the second one, so a set option gives 0xA.
        uint32_t hud;
    } rows[] = {{kOwn, 0, 0x8u}, {kOwn, 1, 0xAu}, {kMate, 1, 0u}, {kFoe, 1, 0u}};
    task_system_init();
    ASSERT_NE(arms_task_open(), nullptr);
    for (const auto& r : rows) {
        Fixture fx;
        fx.p->set_local_player(kOwn);
        // Turns the mate into a bot simulated here, so this row shows that being simulated is not
        // enough: the subject must be the local pilot to reach the HUD.
        if (r.subject == kMate) fx.rec(kMate).flags = (fx.rec(kMate).flags & ~pflag::REMOTE) | pflag::HERE | pflag::BOT;
        // The arms task is shared by the rows, so the cue bits of the previous one have to be
        // cleared.
        arms_task_work()->hud_flags = 0;
        NetForm_AriseEvent4 e;
        e.pid = int8_t(r.subject);
        e.factor = 2;
        e.subject = int8_t(r.subject);
        e.object = int8_t(kFoe);
        e.optparam = int8_t(r.optparam);
        EXPECT_TRUE(fx.p->apply_net_form_arise_event4(e));
        EXPECT_EQ(arms_task_work()->hud_flags, r.hud) << r.subject << " " << r.optparam;
    }
    close_all_tasks();
}

TEST(PlayerAccess, VehicleStateRequestTakesEffectNextUpdate) {
    Fixture fx;
    EXPECT_TRUE(fx.p->player_request_vehicle_state(kOwn));
    // The request just raises a flag; the state becomes 20 in the next update_frame, and from then
    // on a further request is refused.
    EXPECT_TRUE(fx.rec(kOwn).flags3 & 0x4000);
    fx.p->update_frame();
    EXPECT_EQ(fx.rec(kOwn).state, 20);
    EXPECT_FALSE(fx.p->player_request_vehicle_state(kOwn));
}

}  // namespace
