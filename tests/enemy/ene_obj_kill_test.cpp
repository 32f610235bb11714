// The kill of an enemy object over the in-memory network: the killer's cabinet sends its
// damage to the battle server, which answers the room with the remaining hit points and
// later resends its last answer to cabinets that did not acknowledge; a second cabinet's
// damage arrives after the kill. Three cabinets take every answer, duplicates and late ones
// included, and the kill reaches the score exactly once in the room: on the killer's
// cabinet, or on the master's when the killer's cabinet has left.
#include "ene_obj_fixture.h"
#include "enemy/ene_manager.h"
#include "gamenet/gs2_fixture.h"
#include "hud/hud_request.h"
#include "player/player.h"

namespace {

class EneObjKill : public GsField {
protected:
    void SetUp() override {
        GsField::SetUp();
        start(3);
        ASSERT_TRUE(battle()->enemy_state.active);
        master = gs->master;
        other = master == a ? b : a;
        NetForm_EneTerm t = ene_term_form(1, 3, 2, 2, 120, gs_get_server_time());
        t.obj_total = 3;   // more objects to come: the kill does not end the event
        deliver(t, station_of(master), master);
        NetForm_EneObj o = plant_form(1, 1, 0, 1000, 50.0f);
        deliver(o, station_of(master), master);
        sender.sent.clear();
    }
    // One cabinet as player `own`: the event, the object, appeared.
    void open(EneObjCabinet& cab, int own) {
        cab.open(own, master);
        cab.event(1, 2, 1000);
        NetForm_EneObj o = plant_form(1, 1, 0, 1000, 50.0f);
        ASSERT_TRUE(cab.receive(o));
        for (int i = 0; i < 200; ++i) cab.frame_at(2000 + 16u * uint32_t(i));
        ASSERT_TRUE(cab.obj(kObject)->flags & ENE_OBJ_APPEARED);
        cab.cab.wire.queued.clear();
    }
    // The cabinet's queued damage goes to the battle server from the station of `slot`'s
    // cabinet, each form under the player id it was queued with; the room's answers are
    // returned.
    std::vector<NetForm_EneDamage> send_damage(EneObjCabinet& cab, int slot) {
        for (NetFormRef& f : cab.cab.wire.queued) {
            if (f->kind() != NetForm_EneDamage::KIND) continue;
            f->src_spid = station_of(slot);
            net_dispatch_form(1, NetSource(0, station_of(slot)), *f);
        }
        cab.cab.wire.queued.clear();
        std::vector<NetForm_EneDamage> out;
        for (const NetForm_EneDamage* d : room<NetForm_EneDamage>()) out.push_back(*d);
        sender.sent.clear();
        return out;
    }
    int kills_on(int own, const std::vector<NetForm_EneDamage>& answers) {
        EneObjCabinet cab;
        open(cab, own);
        for (NetForm_EneDamage d : answers) cab.receive(d);
        cab.frame_at(6000);
        EXPECT_LE(cab.obj(kObject)->hp, 0.0f);
        EXPECT_TRUE(cab.obj(kObject)->flags & ENE_OBJ_KILL_SEEN);
        const std::vector<int> scored = cab.scored_kills();
        const int n = int(scored.size());
        if (n) {
            EXPECT_EQ(scored, std::vector<int>{answers[0].pid}) << "the killer's record";
        }
        cab.close();
        return n;
    }

    static constexpr EnemyId kObject = EnemyId(0xB0000000u | 1u << 23 | 1u << 15 | 5u);
    int master = -1, other = -1;
};

TEST_F(EneObjKill, KillIsCountedOnceInTheRoom) {
    std::vector<NetForm_EneDamage> answers;
    {
        // The killer (the non-master's player) deals 60 to 50 hit points.
        EneObjCabinet cab;
        open(cab, other);
        ASSERT_TRUE(ene_obj_hit(other, kObject, 60.0f, 7, false, false));
        cab.frame_at(5000);
        answers = send_damage(cab, other);
        ASSERT_EQ(answers.size(), 1u);
        EXPECT_LE(answers[0].vital, 0.0f);
        EXPECT_EQ(answers[0].pid, other);
        cab.close();
    }
    {
        // The master's player hits in the same frame; its damage reaches the server late.
        EneObjCabinet cab;
        open(cab, master);
        ASSERT_TRUE(ene_obj_hit(master, kObject, 10.0f, 3, false, false));
        cab.frame_at(5000);
        EXPECT_TRUE(send_damage(cab, master).empty());   // the server has it at 0 already
        cab.close();
    }
    // Nobody acknowledged: the server resends its last answer.
    run(3500);
    for (int slot : {a, b})
        for (const NetForm_EneDamage* d : to_slot<NetForm_EneDamage>(slot)) answers.push_back(*d);
    sender.sent.clear();
    ASSERT_GE(answers.size(), 2u);
    // The same answer once more, as a duplicate delivery.
    answers.push_back(answers[0]);
    const int third = 5;   // a cabinet outside the two server members, fed the same forms
    int total = 0;
    for (int own : {master, other, third}) {
        const int n = kills_on(own, answers);
        EXPECT_EQ(n, own == other ? 1 : 0) << own;
        total += n;
    }
    EXPECT_EQ(total, 1);
}

// A bot that the non-master's cabinet runs (player 5) makes the kill: the damage goes out
// under the bot's id, the answer names it, and the bot is the one credited.
TEST_F(EneObjKill, ABotsKillIsCreditedToTheBotNotItsCabinet) {
    constexpr int bot = 5;
    EneObjCabinet cab;
    open(cab, other);
    cab.cab.players.records[bot].flags |= pflag::ENTERED | pflag::HERE;
    ASSERT_TRUE(ene_obj_hit(bot, kObject, 60.0f, bot, false, false));
    cab.frame_at(5000);
    const std::vector<NetForm_EneDamage> answers = send_damage(cab, other);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].pid, bot);
    for (NetForm_EneDamage d : answers) cab.receive(d);
    cab.frame_at(6000);
    EXPECT_EQ(cab.obj(kObject)->killer, bot);
    EXPECT_EQ(cab.scored_kills(), std::vector<int>{bot});
    cab.close();
}

TEST_F(EneObjKill, KillerWhoseCabinetLeftIsCountedByTheMaster) {
    NetForm_EneDamage answer;
    answer.eneid = kObject;
    answer.damage = 60;
    answer.vital = -10;
    answer.pid = 7;   // a player that has not entered: its cabinet is gone
    const std::vector<NetForm_EneDamage> answers{answer, answer};
    int total = 0;
    for (int own : {master, other, 5}) {
        const int n = kills_on(own, answers);
        EXPECT_EQ(n, own == master ? 1 : 0) << own;
        total += n;
    }
    EXPECT_EQ(total, 1);
}

// The room's answer that kills a plant: a kill by a player of this cabinet's side shows on
// the HUD's enemy panel (its plant-kill bit, with the boss gauge's record up); a kill by the
// other side's player, by no player, or one that leaves hit points does not.
TEST(EneObjPanel, KillByThisSideShowsOnTheEnemyPanel) {
    constexpr EnemyId kPlant = EnemyId(0xB0000000u | 1u << 23 | 1u << 15 | 5u);
    constexpr uint32_t kPlantKill = 0x8000u;
    const struct {
        int killer;
        float vital;
        bool shown;
    } rows[] = {{0, -10, true}, {1, 0, true}, {2, -10, false}, {-1, -10, false}, {1, 5, false}};
    for (const auto& row : rows) {
        EneObjCabinet cab;
        cab.open(0);
        for (int p : {0, 1}) player_set_team(p, 0);
        player_set_team(2, 1);   // the enemies' side
        hud_request_reset();
        ene_status_block().present = true;
        cab.event(1, 2, 1000);
        NetForm_EneObj o = plant_form(1, 1, 0, 1000, 50.0f);
        ASSERT_TRUE(cab.receive(o));
        ASSERT_EQ(o.eneid, kPlant);
        for (int i = 0; i < 200; ++i) cab.frame_at(2000 + 16u * uint32_t(i));
        ASSERT_TRUE(cab.obj(kPlant)->flags & ENE_OBJ_APPEARED);
        NetForm_EneDamage d;
        d.eneid = kPlant;
        d.damage = 60;
        d.vital = row.vital;
        d.pid = int8_t(row.killer);
        cab.receive(d);
        cab.frame_at(6000);
        EXPECT_EQ((hud_request_work().coop_flags2 & kPlantKill) != 0, row.shown) << row.killer << " " << row.vital;
        ene_status_block().present = false;
        hud_request_reset();
        cab.close();
    }
}

}  // namespace
