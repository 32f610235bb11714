// Plants: keys, refusals, gathered damage and repair reports, results, state reports,
// the late joiner and forms naming unknown plants.
#include <cmath>

#include "objective/plant.h"
#include "objective_fixture.h"
#include "core/battlesetup.h"
#include "objective/aether.h"
#include "score/score.h"
#include "stgobj/stgobj.h"

namespace {

class Plant : public ObjectiveFixture {
protected:
    void SetUp() override {
        ObjectiveFixture::SetUp();
        plant_task_open();
        ASSERT_TRUE(plant_task_live());
    }
    // A plant set by another cabinet (player 5, not simulated here).
    int32_t remote_set(int type, int serial, int team, float vital = 0) {
        NetForm_SetPlant f;
        f.pid = 5;
        f.pltid = plant_make_key(type, serial);
        f.team = int8_t(team);
        f.vital = vital > 0 ? vital : 40000;
        EXPECT_TRUE(plant_on_form(f));
        return f.pltid;
    }
    static void result(int32_t key, float vital, int pid) {
        NetForm_DamagePlant f;
        f.pid = int8_t(pid);
        f.pltid = key;
        f.vital = vital;
        plant_on_form(f);
    }
    std::vector<float> damage_reports() {
        std::vector<float> out;
        for (const auto& f : rec().forms)
            if (f.kind == NetForm_DamagePlant::KIND) out.push_back(static_cast<NetForm_DamagePlant&>(*f.copy).damage);
        return out;
    }
};

TEST_F(Plant, KeysAndTypes) {
    EXPECT_EQ(plant_set(7, 0x1234, -1, 0, false), int32_t(0x3FF00000 + 0x7000 + 0x234));
    const int32_t k4 = plant_set(4, 1, 0, 0, false);
    PlantRecord* p = plant_find(k4);
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->flags & PLF_INVULNERABLE);
    EXPECT_FLOAT_EQ(p->vital / p->vital_max, 1.0f);
    EXPECT_TRUE(plant_find(plant_make_key(7, 0x234))->flags & PLF_DESTROYED);
    EXPECT_EQ(plant_count(), 2);
    EXPECT_EQ(plant_key_at(1), k4);
    EXPECT_EQ(plant_key_at(2), -1);
    PlantIter it;
    int n = 0;
    for (plant_iter_first(it); it.record; plant_iter_next(it)) ++n;
    EXPECT_EQ(n, 2);
    p->flags |= PLF_REMOVE;
    frame();
    EXPECT_EQ(plant_count(), 1);
    EXPECT_EQ(plant_find(k4), nullptr);
}

TEST_F(Plant, RefusedDamageAndRepair) {
    const int32_t k = remote_set(0, 1, 1);  // team 1: player 0 (team 0) may damage it
    const int32_t inv = remote_set(4, 2, 1);
    const int32_t dead = remote_set(0, 3, 1);
    result(dead, 0, 5);
    struct Row {
        const char* what;
        int32_t key;
        float amount;
        int attacker;
    };
    const Row rows[] = {
        {"missing", plant_make_key(0, 99), 10, 0}, {"invulnerable", inv, 10, 0}, {"dead", dead, 10, 0},
        {"same team", k, 10, 1},                   {"zero", k, 0, 0},            {"negative", k, -3, 0},
        {"not finite", k, NAN, 0},
    };
    for (const Row& r : rows) EXPECT_FALSE(plant_damage(r.key, r.amount, r.attacker, 0)) << r.what;
    frame();
    EXPECT_TRUE(damage_reports().empty());
    // Repairs: a full plant, and within one second after a damage result.
    EXPECT_FALSE(plant_repair(k, 0, 1, true));
    result(k, 30000, 2);
    EXPECT_FALSE(plant_repair(k, 0, 1, true));
    frame(60);
    EXPECT_TRUE(plant_repair(k, 0, 1, true));
}

TEST_F(Plant, GatheredDamageGoesInOneReport) {
    const int32_t k = remote_set(0, 1, 1);
    ASSERT_TRUE(plant_damage(k, 100, 0, 0));
    ASSERT_TRUE(plant_damage(k, 100, 2, 0));
    ASSERT_TRUE(plant_damage(k, 50, 0, 2));
    frame();  // the splash goes along with the direct hits
    ASSERT_EQ(damage_reports().size(), 1u);
    EXPECT_FLOAT_EQ(damage_reports()[0], 250.0f);
    EXPECT_EQ(rec().forms.back().player, 0);  // the local attacker keeps the credit
    // A splash alone waits for its delay.
    ASSERT_TRUE(plant_damage(k, 50, 2, 2));
    frame(14);
    EXPECT_EQ(damage_reports().size(), 1u);
    frame();
    ASSERT_EQ(damage_reports().size(), 2u);
    EXPECT_FLOAT_EQ(damage_reports()[1], 50.0f);
    EXPECT_EQ(rec().forms.back().player, 2);
}

// Who a plant's hits are credited to (a boss part's fall reads it): the last attacker while
// the frame's damage waits; after the report nobody until a result brings the plant down,
// then the result's player; a plant set up again stands with nobody.
TEST_F(Plant, HitsAreCreditedToTheLastAttackerThenToWhoBroughtItDown) {
    const int32_t k = remote_set(6, 1, 1);
    EXPECT_EQ(plant_credited_player(k), -1);
    EXPECT_EQ(plant_credited_player(plant_make_key(6, 99)), -1) << "no plant";
    ASSERT_TRUE(plant_damage(k, 100, 2, 0));
    EXPECT_EQ(plant_credited_player(k), 2);
    frame();  // reported: the last attacker is cleared
    EXPECT_EQ(plant_credited_player(k), -1);
    result(k, 30000, 2);
    EXPECT_EQ(plant_credited_player(k), -1) << "standing";
    result(k, 0, 3);
    EXPECT_EQ(plant_credited_player(k), 3) << "brought down by player 3's damage";
    result(k, 0, 77);  // a repeated result destroys nothing: the credit stays
    EXPECT_EQ(plant_credited_player(k), 3);
    remote_set(6, 1, 1);
    EXPECT_EQ(plant_credited_player(k), -1) << "set up again";
}

TEST_F(Plant, DestructionCreditsOnceAndDropsCrystalAether) {
    battle_setup().rule.battle_kind = 6;  // the Aether battle: crystals drop coins
    aether_task_open();
    ASSERT_NE(aether_manager(), nullptr);
    const int32_t crystal = remote_set(7, 3, 1, 2000);
    result(crystal, 0, 2);
    PlantRecord* p = plant_find(crystal);
    EXPECT_TRUE(p->flags & PLF_DESTROYED);
    EXPECT_EQ(p->destroyer, 2);
    // The crystal drops its Aether from the destroyer's cabinet: coin forms on player 2.
    int coins = 0;
    for (const auto& f : rec().forms) coins += f.kind == NetForm_AetherCoin::KIND && f.player == 2;
    EXPECT_GE(coins, 1);
    // A radar: player 2 (team 0) scores its destruction once.
    const int32_t radar = remote_set(0, 5, 1);
    result(radar, 0, 2);
    EXPECT_EQ(score_record(2)->plants_destroyed, 1);
    EXPECT_EQ(score_record(2)->radars_destroyed, 1);
    result(radar, 0, 2);  // repeated: nothing more
    EXPECT_EQ(score_record(2)->plants_destroyed, 1);
    // A destroyer id outside the players credits nobody.
    const int32_t other = remote_set(0, 4, 1);
    result(other, 0, 77);
    EXPECT_EQ(plant_find(other)->destroyer, 77);
    for (int id = 0; id < 24; ++id) EXPECT_LE(score_record(id)->plants_destroyed, id == 2 ? 1 : 0) << id;
    battle_setup().rule.battle_kind = 0;
}

// The server's results come in its order; one counted from a stale vitality (above the last
// known) neither raises the plant nor brings a destroyed one back to be destroyed again. A
// repair result between raises it, and the damage results after count from there.
TEST_F(Plant, DamageResultsOnlyLowerTheVitalityAndDestroyOnce) {
    struct Step {
        char kind;  // 'D' a damage result, 'R' a repair result
        float vital, expect;
    };
    const std::vector<std::vector<Step>> cases = {
        {{'D', 30000, 30000}, {'D', 20000, 20000}, {'D', 10000, 10000}, {'D', 0, 0}},
        {{'D', 4000, 4000}, {'D', 8000, 4000}, {'D', 6000, 4000}, {'D', 2000, 2000}},
        {{'D', 4000, 4000}, {'D', 0, 0}, {'D', 8000, 0}, {'D', 0, 0}, {'D', 3000, 0}},
        {{'D', 10000, 10000}, {'R', 30000, 30000}, {'D', 25000, 25000}, {'D', 28000, 25000}},
    };
    for (size_t c = 0; c < cases.size(); ++c) {
        const int32_t k = remote_set(0, 10 + int(c), 1);
        const int before = score_record(2)->plants_destroyed;
        for (size_t i = 0; i < cases[c].size(); ++i) {
            const Step& s = cases[c][i];
            if (s.kind == 'R') {
                NetForm_RepairPlant r;
                r.pid = 5;
                r.pltid = k;
                r.vital_param = s.vital;
                ASSERT_TRUE(plant_on_form(r));
            } else {
                result(k, s.vital, 2);
            }
            EXPECT_FLOAT_EQ(plant_find(k)->vital, s.expect) << "case " << c << " step " << i;
        }
        EXPECT_EQ(score_record(2)->plants_destroyed - before, cases[c].back().expect <= 0 ? 1 : 0) << "case " << c;
    }
}

TEST_F(Plant, ResultsOwnSetsAndActions) {
    const int32_t k = remote_set(0, 1, 1);
    result(k, 30000, 2);
    NetForm_RepairPlant low;
    low.pid = 5;
    low.pltid = k;
    low.vital_param = 20000;
    ASSERT_TRUE(plant_on_form(low));
    EXPECT_FLOAT_EQ(plant_find(k)->vital, 30000.0f);  // a result never lowers it
    EXPECT_TRUE(plant_find(k)->flags & PLF_REPAIRED);
    frame();
    EXPECT_TRUE(plant_find(k)->flags & PLF_REPAIRED_PREV);
    frame();
    EXPECT_FALSE(plant_find(k)->flags & (PLF_REPAIRED_PREV | PLF_REPAIRED));
    // This cabinet's own set coming back is ignored.
    NetForm_SetPlant own;
    own.pid = 1;
    own.pltid = k;
    own.team = 0;
    own.vital = 1;
    EXPECT_FALSE(plant_on_form(own));
    EXPECT_EQ(plant_get_team(k), 1);
    EXPECT_EQ(plant_action_encode(0.5f), 32767);
    EXPECT_NEAR(plant_action_decode(32767), 0.49999f, 1e-5f);
    // The master's cabinet ignores others' state reports.
    set_master_player(0);
    NetForm_UpdatePlant u;
    u.pltid = k;
    u.flag = 1;
    EXPECT_FALSE(plant_on_form(u));
    set_master_player(3);
    EXPECT_TRUE(plant_on_form(u));
    EXPECT_EQ(plant_find(k)->action_flag, 1);
}

TEST_F(Plant, MasterReportsStateAfterEachAppliedResult) {
    set_master_player(0);
    const int32_t k = remote_set(0, 1, 1);
    frame(2);
    EXPECT_EQ(count_forms(NetForm_UpdatePlant::KIND), 0);
    result(k, 30000, 2);
    NetForm_ActivatePlant a;
    a.pltid = k;
    a.flag = 1;
    a.action = int16_t(0xFFFF);
    ASSERT_TRUE(plant_on_form(a));
    frame();
    ASSERT_EQ(count_forms(NetForm_UpdatePlant::KIND), 1);  // both go out in one report
    auto& r = static_cast<NetForm_UpdatePlant&>(*rec().forms.back().copy);
    EXPECT_FLOAT_EQ(r.vital, 30000.0f);
    EXPECT_EQ(uint16_t(r.action), 0xFFFF);
    EXPECT_EQ(plant_find(k)->last_report.key, k);
    frame(10);
    EXPECT_EQ(count_forms(NetForm_UpdatePlant::KIND), 1);
}

TEST_F(Plant, LateJoinerBuildsPlantsFromTheServersAnswers) {
    ASSERT_GE(rec().forms.size(), 1u);
    ASSERT_EQ(rec().forms[0].kind, NetForm_Query::KIND);
    EXPECT_EQ(static_cast<NetForm_Query&>(*rec().forms[0].copy).request, 0x20u);
    // The server answers with a set and a status per plant.
    for (int serial : {1, 2}) {
        NetForm_SetPlant s;
        s.pid = 6;
        s.pltid = plant_make_key(2, serial);
        s.team = 0;
        s.vital = 30000;
        ASSERT_TRUE(plant_on_form(s));
        NetForm_PlantStatus st;
        st.pid = 6;
        st.pltid = s.pltid;
        st.team = 0;
        st.vital = 12000.0f * float(serial);
        st.flag = 1;
        st.action = int16_t(32767);
        ASSERT_TRUE(plant_on_form(st));
    }
    EXPECT_EQ(plant_count(), 2);
    const PlantRecord* p = plant_find(plant_make_key(2, 2));
    ASSERT_NE(p, nullptr);
    EXPECT_FLOAT_EQ(p->vital, 24000.0f);
    EXPECT_EQ(p->team, 0);
    EXPECT_TRUE(p->flags & PLF_SET);
    EXPECT_NEAR(p->action, 0.5f, 1e-4f);
}

TEST_F(Plant, FormsForUnknownOrBadKeysAreDropped) {
    const int32_t bad_keys[] = {-1, 0, 0x20001234, 0x3FE07001};
    for (int32_t key : bad_keys) {
        NetForm_SetPlant s;
        s.pid = 6;
        s.pltid = key;
        EXPECT_FALSE(plant_on_form(s)) << key;
        NetForm_PlantStatus st;
        st.pltid = key;
        EXPECT_FALSE(plant_on_form(st)) << key;
        NetForm_DamagePlant d;
        d.pltid = key;
        EXPECT_FALSE(plant_on_form(d)) << key;
        NetForm_RepairEvent e;
        e.kind_ = 2;
        e.sequence = 1;
        e.target = uint32_t(key);
        EXPECT_FALSE(plant_on_form(e)) << key;
    }
    EXPECT_EQ(plant_count(), 0);
    // A known plant and a non-finite vitality.
    const int32_t k = remote_set(0, 1, 1);
    NetForm_DamagePlant d;
    d.pltid = k;
    d.vital = INFINITY;
    EXPECT_FALSE(plant_on_form(d));
    EXPECT_FLOAT_EQ(plant_find(k)->vital, 40000.0f);
}

TEST_F(Plant, StagePlantsFromTheDemoData) {
    EXPECT_EQ(plant_set_stage_plants(true), 2);
    EXPECT_EQ(plant_get_team(plant_make_key(0, 1)), 0);
    EXPECT_EQ(plant_get_team(plant_make_key(1, 2)), 1);
    EXPECT_EQ(count_forms(NetForm_SetPlant::KIND), 2);
}

}  // namespace

// What a door's stage object reads of its plant: the relayed activation (a player in its
// range) opens it, the release shuts it; the flags it tests pass, the record's own do not.
TEST_F(Plant, TheStageObjectsViewShowsTheDoorByTheRelayedActivation) {
    const int32_t k = remote_set(1, 2, 0);
    StgPlant v;
    ASSERT_TRUE(plant_stage_view(k, &v));
    EXPECT_EQ(v.door & 1, 0);
    EXPECT_EQ(v.flags, uint32_t(PLF_SET));
    EXPECT_FLOAT_EQ(v.life, 40000.0f);
    NetForm_ActivatePlant a;
    a.pid = 5;
    a.pltid = k;
    for (uint8_t flag : {uint8_t(1), uint8_t(0)}) {
        a.flag = flag;
        ASSERT_TRUE(plant_on_form(a));
        ASSERT_TRUE(plant_stage_view(k, &v));
        EXPECT_EQ(v.door & 1, flag) << "activation " << int(flag);
    }
    plant_find(k)->flags |= PLF_REPAIRED_PREV | PLF_IN_USE;
    ASSERT_TRUE(plant_stage_view(k, &v));
    EXPECT_EQ(v.flags, uint32_t(PLF_SET | PLF_REPAIRED_PREV)) << "bit 7 shows, bit 0 (in use) does not";
    EXPECT_FALSE(plant_stage_view(plant_make_key(1, 99), &v));
}
