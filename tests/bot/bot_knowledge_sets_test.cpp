// The friend, enemy, danger and profit sets: perception by table, the urgency score by
// hand-computed cases, help classes, the attack target's hold, dangers by type and the pool's
// limit, profits and their variables.
#include <cfloat>
#include <cmath>
#include <map>
#include <memory>
#include <vector>

#include "bot/behave/bot_behave.h"
#include "bot/behave/bot_world.h"
#include "bot/bot_team.h"
#include "bot/bot_work.h"
#include "bot/knowledge/bot_knowledge_sets.h"
#include "bot/knowledge/bot_knowledge_sets_internal.h"
#include "base/objhandle.h"
#include "bot_fixture.h"
#include "bot_test_world.h"
#include "support/test_players.h"
#include "core/battlesetup.h"
#include "core/gamerule.h"
#include "fake_field_links.h"
#include "field/item.h"
#include "field/item_table.h"
#include "field/marker.h"
#include "objective/aether.h"
#include "objective/ctpt_data.h"
#include "objective/facility.h"
#include "objective/objective_imports.h"
#include "objective/plant.h"
#include "player/player.h"
#include "support/scoped_imports.h"
#include "objective/stage_info.h"

namespace {

// The scans' world from the real owners: markers in a marker list of the test's own, items of
// the item task, plants of the plant task, crystals in a field-object manager.
class RealWorld {
public:
    RealWorld() {
        open_markers();
        item_table_install(item_table_demo(0));
        item_serial_reset(0);
        item_task_open();
    }
    ~RealWorld() {
        close_markers();
        item_table_clear();
    }
    RealWorld(const RealWorld&) = delete;
    RealWorld& operator=(const RealWorld&) = delete;

    struct Marker {
        Vec3 pos;
        int team;
        int state;       // 1: standing
        int shown = 6;   // the shown state its class comes from (6: class 2)
    };
    // Replaces the markers; marker i has key marker_key_of(i).
    void markers(const std::vector<Marker>& list) {
        close_markers();
        open_markers();
        for (size_t i = 0; i < list.size(); ++i) {
            MarkerWork* m = marker_create(marker_work(), 0);
            ASSERT_NE(m, nullptr);
            m->key = marker_key_of(int(i));
            m->pos = list[i].pos;
            m->team = list[i].team;
            m->state = list[i].state;
            m->prev_state = list[i].shown;
            m->vital = m->vital_max = 1;
        }
    }
    // An item of an owner, its kind and type code set on the record.
    ItemWork* item(int owner, int kind, int code, Vec3 pos) {
        ItemTaskWork* t = item_task_work();
        EXPECT_NE(t, nullptr);
        if (!t) return nullptr;
        ItemWork* it = item_create(item_key_make(owner, 57, ++serial_), *t, owner, 57);
        EXPECT_NE(it, nullptr);
        if (!it) return nullptr;
        it->kind = kind, it->def_index = code;
        it->pos = pos;
        it->state = 1;
        it->radius = 3;
        return it;
    }
    // The plant task comes live on a frame of the tasks: only the tests that place plants run
    // one, before their items (a frame of the item task here clears them).
    PlantRecord* plant(int type, int team, Vec3 pos) {
        if (!plant_task_live()) {
            plant_task_open();
            run_tasks();
        }
        EXPECT_TRUE(plant_task_live());
        const int32_t key = plant_set(type, ++serial_, team, 0, false);
        PlantRecord* p = plant_find(key);
        EXPECT_NE(p, nullptr);
        if (p) p->pos = pos;
        return p;
    }
    // A crystal standing at a point (the usable objects).
    void crystal(Vec3 pos) {
        crystal_place_.type = 0;
        crystal_place_.pos = pos;
        ctpt_data_install(std::vector<CtptStageData>(1));
        clock_->clock_ms = [] { return int32_t(1000); };
        const int kind = battle_setup().rule.battle_kind;
        battle_setup().rule.battle_kind = 6;
        battle_setup().rule.detail[RULE_DETAIL_AETHER + 3] = 10;   // no crystals of its own, no waves
        aether_task_open();
        battle_setup().rule.battle_kind = kind;
        AetherManager* m = aether_manager();
        ASSERT_NE(m, nullptr);
        AetherObj* c = aether_crystal_construct(int32_t(uint32_t(AETHER_CRYSTAL) << 18), &crystal_place_);
        ASSERT_NE(c, nullptr);
        c->state = 3;   // standing
        m->lists[AETHER_CRYSTAL].push_back(c);
    }

private:
    MarkerTaskWork* marker_work() { return reinterpret_cast<MarkerTaskWork*>(markers_); }
    void open_markers() {
        marker_task_init(markers_);
        marker_set_work_override(marker_work());
    }
    void close_markers() {
        marker_task_exit(markers_);
        marker_set_work_override(nullptr);
    }
    alignas(MarkerTaskWork) unsigned char markers_[sizeof(MarkerTaskWork)];
    uint32_t serial_ = 0;
    AetherPlacement crystal_place_;
    FakeFieldLinks links_;
    ScopedImports<ObjectiveImports> clock_{objective_imports()};
};

}  // namespace

class BotKnowledgeSetsTest : public BotCoreFixture {
protected:
    TestPlayers rp;
    std::unique_ptr<RealWorld> world;

    void SetUp() override {
        BotCoreFixture::SetUp();
        world = std::make_unique<RealWorld>();
        // Everyone but the bot far behind it (the bot stands at the origin facing -Z).
        for (int p = 0; p < 8; ++p) rec(p).pos = Vec3{float(p) * 3.0f, 0, 5000.0f};
        rec(0).pos = Vec3{0, 0, 0};
    }
    void TearDown() override {
        close_all_tasks();   // the tasks go before the links and tables they use
        world.reset();
        ctpt_data_clear();
        battle_setup().rule = GameRuleRecord{};
        BotCoreFixture::TearDown();
    }
    PlayerWork& rec(int p) { return rp.records[size_t(p)]; }
    BotWork* knowing_bot(int player) {
        BotWork* w = bot(player);
        refresh(w);
        bot_knowledge_create(&w->knowledge, w, nullptr);
        w->knowledge.skill = bot_knowledge_skill_row(w->grade, w->grade_bonus);
        return w;
    }
    void refresh(BotWork* w) {
        const PlayerWork& r = rec(w->player);
        w->self.position[0] = r.pos.x, w->self.position[1] = r.pos.y, w->self.position[2] = r.pos.z;
    }
    static void run(BotWork* w, int set, uint32_t elapsed = 10) {
        BotKnowledgeBase* s = w->knowledge.sets[set];
        ASSERT_NE(s, nullptr);
        s->elapsed = elapsed;
        s->update(w->view, nullptr);
        s->damaged_by = 0;
    }
    static const BotKnowledgeDataPlayer* record_of(BotWork* w, int set, int player) {
        auto* s = static_cast<BotKnowledgePlayers*>(w->knowledge.sets[set]);
        for (int i = 0; i < s->filled; ++i)
            if (s->rec[i].player == player) return &s->rec[i];
        return nullptr;
    }
};

TEST_F(BotKnowledgeSetsTest, EnemyPerceptionByTable) {
    struct Case {
        const char* name;
        Vec3 pos;
        float facing_y;   // the opponent's heading; pi faces the bot from in front
        bool damaged, watched, heard, walls;
        uint32_t flags;
        float awareness, attention, life;
        uint32_t lost;
    };
    const float pi = 3.14159265f;
    const uint32_t seen = BKP_PERCEIVED | BKP_IN_CONE | BKP_SEEN;
    const Case cases[] = {
        {"seen, looking away", {0, 0, -50}, 0, false, false, false, false, seen, 1, 0, 1, 0},
        {"seen, facing the bot", {0, 0, -50}, pi, false, false, false, false,
         seen | BKP_FACE_995 | BKP_FACE_94 | BKP_FACE_707, 1, 0.1f, 1, 0},
        {"behind and far", {0, 0, 500}, 0, false, false, false, false, 0, 0, 0, -1, 10},
        {"damaged the bot from afar", {0, 0, 900}, 0, true, false, false, false,
         BKP_PERCEIVED | BKP_FACE_995 | BKP_FACE_94 | BKP_DAMAGED, 1, 1, 1, 0},
        {"closer than 6 behind a wall", {0, 0, 4}, 0, false, false, false, true,
         seen | BKP_FACE_995 | BKP_FACE_94 | BKP_FACE_707, 1, 0.1f, 1, 0},
        {"in front behind a wall", {0, 0, -50}, 0, false, false, false, true, 0, 0, 0, -1, 10},
        {"in the watched area", {0, 0, 500}, 0, false, true, false, false, BKP_PERCEIVED | BKP_FACE_707, 1, 0.1f, 1, 0},
        {"in the bot's control point", {100, 0, 0}, 0, false, false, true, false, BKP_PERCEIVED | BKP_SEEN | BKP_HEARD,
         1, 0, 1, 0},
    };
    // Team 0's base well away: none of these robots stands in a base area.
    stage.points[0].pos[0] = -100;
    stage.install();
    // The watched area is the detector the bot stays at: a recon facility of 10 m round the
    // opponent.
    stage_info_task_open();
    StageInfoTaskWork* si = stage_info_work();
    ASSERT_NE(si, nullptr);
    facility_free_all(*si);
    si->facility_count = 1;
    si->facilities[0] = ReconFacility{};
    si->facilities[0].objective = 20, si->facilities[0].radius = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rec(4).pos = c.pos;
        rec(4).view_angles = Vec3{0, c.facing_y, 0};
        // A wall: a machine's body halfway between the bot and the opponent.
        BotTestBodies walls;
        if (c.walls) walls.sphere(Vec3{c.pos.x * 0.5f, 1, c.pos.z * 0.5f}, 1.5f, obj_handle_make(OBJ_KIND_MACHINE, 9));
        si->facilities[0].pos = c.pos;
        BotWork* w = knowing_bot(0);
        if (c.watched) w->view[BV_STAY_AT_DETECTOR].value = 1, w->view[BV_STAY_AT_DETECTOR].arg = 0;
        if (c.heard) w->view[BV_STAY_AT_CP].value = 1, w->view[BV_STAY_AT_CP].arg = 2;
        if (c.damaged) bot_knowledge_damaged(&w->knowledge, 4);
        run(w, BKS_ENEMY);
        const BotKnowledgeDataPlayer* r = record_of(w, BKS_ENEMY, 4);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->flags & 0x7ffu & ~(BKP_INTRUDER | BKP_INTRUDER_ALARM), c.flags);
        EXPECT_FLOAT_EQ(r->awareness, c.awareness);
        EXPECT_NEAR(r->attention, c.attention, 1e-6f);
        EXPECT_FLOAT_EQ(r->life, c.life);
        EXPECT_EQ(r->lost, c.lost);
        EXPECT_EQ(w->view[BV_FIND_ENEMY].value != 0, c.awareness > 0) << "the only opponent is the target when aware";
        bot_knowledge_release(&w->knowledge);
        bot_work_release(w);
    }
    si->facility_count = 0;
}

// What a team mate sees reaches the bot as a report: it perceives the opponent it cannot
// see itself (not as seen, so its bombard choice can take it), and no longer once the
// reports are reset (a new battle).
TEST_F(BotKnowledgeSetsTest, AnOpponentATeamMateSeesIsReported) {
    bot_team_sighting_reset();
    rec(1).pos = Vec3{0, 0, 550};   // the team mate, facing -Z, 50 m short of the opponent
    rec(4).pos = Vec3{0, 0, 500};   // far behind the bot
    BotWork* mate = knowing_bot(1);
    BotWork* w = knowing_bot(0);
    run(w, BKS_ENEMY);
    const BotKnowledgeDataPlayer* r = record_of(w, BKS_ENEMY, 4);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->flags & BKP_PERCEIVED, 0u) << "nobody saw it yet";
    run(mate, BKS_ENEMY);
    ASSERT_NE(record_of(mate, BKS_ENEMY, 4), nullptr);
    EXPECT_NE(record_of(mate, BKS_ENEMY, 4)->flags & BKP_SEEN, 0u) << "the team mate sees it";
    EXPECT_EQ(bot_team_reports(0), 1u << 4);
    EXPECT_EQ(bot_team_reports(5), 0u) << "the other team hears nothing of it";
    run(w, BKS_ENEMY);
    r = record_of(w, BKS_ENEMY, 4);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->flags & (BKP_PERCEIVED | BKP_SEEN | BKP_REPORTED), BKP_PERCEIVED | BKP_REPORTED);
    EXPECT_FLOAT_EQ(r->position[2], 500.0f);
    bot_team_sighting_reset();
    EXPECT_EQ(bot_team_reports(0), 0u);
    bot_knowledge_release(&w->knowledge);
    bot_knowledge_release(&mate->knowledge);
}

TEST_F(BotKnowledgeSetsTest, AwarenessFadesAndLostTimeGrows) {
    rec(4).pos = Vec3{0, 0, -50};
    BotWork* w = knowing_bot(0);
    run(w, BKS_ENEMY);
    rec(4).pos = Vec3{0, 0, 500};   // out of sight now
    const float fade = w->knowledge.skill->fade;
    run(w, BKS_ENEMY, 20);
    const BotKnowledgeDataPlayer* r = record_of(w, BKS_ENEMY, 4);
    ASSERT_NE(r, nullptr);
    EXPECT_NEAR(r->awareness, 1.0f - fade * 20.0f, 1e-5f);
    EXPECT_FLOAT_EQ(r->position[2], -50.0f) << "the last known position is kept";
    run(w, BKS_ENEMY, 100000);
    r = record_of(w, BKS_ENEMY, 4);
    EXPECT_EQ(r->awareness, 0.0f);
    EXPECT_FLOAT_EQ(r->life, -1.0f);
    EXPECT_EQ(r->lost, 100000u) << "lost from the update that forgot it";
    run(w, BKS_ENEMY, 30);
    EXPECT_EQ(record_of(w, BKS_ENEMY, 4)->lost, 100030u);
    EXPECT_EQ(w->view[BV_FIND_ENEMY].value, 0);
    bot_knowledge_release(&w->knowledge);
}

TEST_F(BotKnowledgeSetsTest, TargetHeldWhileANearerOpponentIsUnseen) {
    rec(4).pos = Vec3{0, 0, -80};
    BotWork* w = knowing_bot(0);
    run(w, BKS_ENEMY);
    ASSERT_EQ(w->view.found(BV_FIND_ENEMY)->player, 4);
    // Player 5 comes nearer behind the bot; it hurt the bot, so the set knows of it, unseen.
    rec(5).pos = Vec3{0, 0, 20};
    bot_knowledge_damaged(&w->knowledge, 5);
    run(w, BKS_ENEMY);
    const BotKnowledgeDataPlayer* r5 = record_of(w, BKS_ENEMY, 5);
    ASSERT_NE(r5, nullptr);
    EXPECT_GT(r5->awareness, 0.0f);
    EXPECT_EQ(w->view.found(BV_FIND_ENEMY)->player, 4);
    // Seen in front, the nearer one takes over.
    rec(5).pos = Vec3{0, 0, -20};
    run(w, BKS_ENEMY);
    EXPECT_EQ(w->view.found(BV_FIND_ENEMY)->player, 5);
    bot_knowledge_release(&w->knowledge);
}

TEST_F(BotKnowledgeSetsTest, UrgencyByHandComputedCases) {
    BotWork* w = knowing_bot(0);
    BotWork* them = bot(4);   // the opponent's own bot record holds its area word
    w->body.guard = 1;   // the bot guards something: the kind-2 base and point rules stay out
    struct Case {
        const char* name;
        int kind, play_type;
        uint8_t side;
        uint32_t flags;
        bool damaged;
        float life, dot;
        uint32_t their_area;
        int sub_mode;
        float distance, expect;   // expect: the change to d2, or FLT_MAX
    };
    const Case cases[] = {
        {"kind 2, side: damaged, unseen", 2, 0, 1, 0, true, 1, 0, 0, 0, 30, -10000},
        {"co-op, side: damaged, unseen", 3, 0, 1, 0, true, 1, 0, 0, 0, 30, -2500},
        {"co-op by play type, side: damaged, unseen", 0, 7, 1, 0, true, 1, 0, 0, 0, 30, -2500},
        {"kind 2, side: seen at life 0.1", 2, 0, 1, BKP_SEEN, false, 0.1f, 0, 0, 0, 30, -2500},
        {"co-op, side: seen at life 0.1", 3, 0, 1, BKP_SEEN, false, 0.1f, 0, 0, 0, 30, -400},
        {"kind 2, side: seen at life 0.5", 2, 0, 1, BKP_SEEN, false, 0.5f, 0, 0, 0, 30, -16},
        {"kind 2, side: seen facing, F 0.5", 2, 0, 1, BKP_SEEN | BKP_FACE_995, false, 1, 0.5f, 0, 0, 30, -200},
        {"kind 2, side: in the cone only", 2, 0, 1, BKP_IN_CONE, false, 1, 0, 0, 0, 30, 400},
        {"kind 2, side: flagged area, far", 2, 0, 1, 0, false, 1, 0, 0x80, 0, 70, FLT_MAX},
        {"kind 2, side: flagged area, far, sub-mode 5", 2, 0, 1, 0, false, 1, 0, 0x80, 5, 70, -100},
        {"kind 2, side: flagged area, near", 2, 0, 1, 0, false, 1, 0, 0x80, 0, 50, -100},
        {"kind 2, no side: unseen", 2, 0, 0, 0, false, 1, 0, 0, 0, 30, 10000},
        {"kind 2, no side: seen at life 0.5", 2, 0, 0, BKP_SEEN, false, 0.5f, 0.5f, 0, 0, 30, -200 - 4},
        {"kind 0: unseen", 0, 0, 0, 0, false, 1, 0, 0, 0, 30, 10000},
        {"kind 0: seen, F 0.25", 0, 0, 0, BKP_SEEN, false, 1, 0.25f, 0, 0, 30, -100},
        {"kind 5: seen at life 0.5", 5, 0, 0, BKP_SEEN, false, 0.5f, 0, 0, 0, 30, -16},
        {"kind 5: damaged, unseen", 5, 0, 0, 0, true, 1, 0, 0, 0, 30, -10000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        battle_setup().rule.battle_kind = c.kind;
        game_flow().play_type = c.play_type;
        bot_team_block(0)->side_flag = c.side;
        w->body.sub_mode = c.sub_mode;
        them->body = BotBodyWords{};
        them->body.area_flags = c.their_area;
        w->view[BV_DAMAGED].value = c.damaged ? int32_t(1u << 4) : 0;
        BotKnowledgeDataPlayer r;
        r.player = 4;
        r.flags = c.flags;
        r.life = c.life;
        r.position[2] = -c.distance;
        const float d2 = c.distance * c.distance;
        const float s = bot_enemy_score(w->self.position, 0, w->knowledge.sets[BKS_ENEMY], w->view, r, c.dot);
        if (c.expect == FLT_MAX) EXPECT_EQ(s, FLT_MAX);
        else EXPECT_NEAR(s, d2 + c.expect, 1e-2f);
    }
    bot_team_block(0)->side_flag = 0;
    bot_knowledge_release(&w->knowledge);
}

TEST_F(BotKnowledgeSetsTest, FriendHelpClassByTable) {
    struct Case {
        float distance, life;
        int action;   // the support code: the special slot's arms kind
        int expect;   // variable 8's class, 0 none
        int state = -1, restart = 0;  // the friend's state (-1: as set up) and, down, its frames to restart
    };
    const Case cases[] = {
        {60, 0.75f, 31, 1}, {60, 0.0f, 31, 4}, {60, 0.4f, 51, 2}, {30, 1.0f, 31, 0},
        {61, 0.5f, 31, 0}, {20, 0.5f, 107, 2},  // a repair gun helps too
        {20, 0.5f, 5, 0}, {20, 0.5f, 28, 0},    // not a helping kind (28: thrown arms)
        // Down here, it is helped while it can still be revived, before any repair has reached it.
        {30, 0.0f, 31, 4, 6, 240}, {30, 0.0f, 31, 0, 6, 0},
    };
    const int standing = rec(1).state;
    const uint32_t flags = rec(1).flags;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.distance << " m, life " << c.life << ", action " << c.action
                                        << ", state " << c.state << ", restart " << c.restart);
        rec(1).pos = Vec3{0, 0, c.distance};
        rec(1).life = 100.0f * c.life;
        rec(1).state = c.state < 0 ? standing : c.state;
        rec(1).flags = c.state == 6 ? flags | pflag::HERE : flags;
        rec(1).player_restart_frames = c.restart;
        rec(1).revive_gauge = 0.0f;
        BotWork* w = knowing_bot(0);
        w->self.slot_arms_kinds[3] = c.action;
        run(w, BKS_FRIEND);
        EXPECT_EQ(w->view[BV_FIND_FRIEND_EXHAUST].value, c.expect);
        if (c.expect) {
            EXPECT_EQ(static_cast<const BotKnowEntry*>(w->view[BV_FIND_FRIEND_EXHAUST].entry)->player, 1);
        }
        // Three team-mates, the nearest is player 1 or one of those far behind.
        EXPECT_EQ(w->view[BV_FIND_FRIEND_ALL].value, 3);
        EXPECT_EQ(w->view.found(BV_FIND_FRIEND)->player, 1);
        bot_knowledge_release(&w->knowledge);
        bot_work_release(w);
    }
}

TEST_F(BotKnowledgeSetsTest, DangersByType) {
    ASSERT_EQ(get_player_team(5), 1);
    PlantRecord* plant = world->plant(0, 1, {0, 0, -100});
    ASSERT_NE(plant, nullptr);
    ASSERT_GT(plant->vital_max, 0.0f);
    plant->vital = plant->vital_max * 0.5f;
    ItemWork* seen_item = world->item(5, 1, 4, {0, 0, -20});
    for (int kind : {5, 9}) world->item(5, kind, 4, {0, 0, -20});
    world->item(5, 2, 4, {0, 0, 30});
    ASSERT_NE(seen_item, nullptr);
    world->markers({{{0, 0, -10}, 0, 1}, {{5, 0, -30}, 1, 1}});

    BotWork* w = knowing_bot(0);
    run(w, BKS_DANGER);
    std::map<int, std::vector<int>> found;   // danger kind -> sub-kinds
    const BotKnowEntry* list = w->view.list(BV_FIND_DANGER_ITEM_ALL);
    for (int i = 0; i < w->view[BV_FIND_DANGER_ITEM_ALL].value; ++i) found[list[i].type].push_back(list[i].sub);
    EXPECT_EQ(found[0], std::vector<int>{1}) << "item kinds 5 and 9 are never dangers; the kind-2 item is behind";
    EXPECT_TRUE(found[1].empty()) << "placed arms objects: the program holds none to report";
    EXPECT_EQ(found[3].size(), 1u) << "only the other team's marker";
    EXPECT_EQ(found[2], std::vector<int>{0});
    EXPECT_EQ(w->view[BV_FIND_DANGER_ITEM].value, 1);
    EXPECT_EQ(bot_danger_item_penalty(1), 100.0f);
    EXPECT_EQ(bot_danger_item_penalty(0), 60.0f);
    EXPECT_EQ(bot_danger_item_penalty(5), 0.0f);

    // The item disappears while in sight: dropped; the plant dies: dropped.
    seen_item->flags |= IF_DEAD;
    plant->vital = 0;
    run(w, BKS_DANGER);
    found.clear();
    list = w->view.list(BV_FIND_DANGER_ITEM_ALL);
    for (int i = 0; i < w->view[BV_FIND_DANGER_ITEM_ALL].value; ++i) found[list[i].type].push_back(list[i].sub);
    EXPECT_TRUE(found[0].empty());
    EXPECT_TRUE(found[2].empty());
    bot_knowledge_release(&w->knowledge);
}

TEST_F(BotKnowledgeSetsTest, FullDangerPoolRefusesUntilRecordsFade) {
    std::vector<RealWorld::Marker> markers;
    for (int i = 0; i < 80; ++i) markers.push_back({{float(i % 9) - 4.0f, 0, -20.0f - float(i) * 0.5f}, 1, 1});
    world->markers(markers);
    BotWork* w = knowing_bot(0);
    run(w, BKS_DANGER);
    auto* d = static_cast<BotKnowledgeDanger*>(w->knowledge.sets[BKS_DANGER]);
    EXPECT_EQ(w->view[BV_FIND_DANGER_ITEM_ALL].value, 72);
    EXPECT_EQ(d->free_count, 0);
    // The first 72 stay; nothing new while they are valid.
    markers.resize(72);
    world->markers(markers);
    run(w, BKS_DANGER, 1);
    EXPECT_EQ(d->active_count, 72);
    // Every record fades to nothing and returns to the pool; the markers are gone.
    world->markers({});
    run(w, BKS_DANGER, 2000);
    EXPECT_EQ(d->active_count, 0);
    EXPECT_EQ(d->free_count, 72);
    EXPECT_EQ(w->view[BV_FIND_DANGER_ITEM_ALL].value, 0);
    bot_knowledge_release(&w->knowledge);
}

TEST_F(BotKnowledgeSetsTest, ProfitsAndTheirVariables) {
    world->crystal({0, 0, -20});
    // Player 1 down in front of the bot, player 2 standing closer to it.
    rec(1).pos = Vec3{0, 0, -30};
    rec(1).state = 6;
    rec(2).pos = Vec3{0, 0, -35};
    BotWork* w = knowing_bot(0);
    run(w, BKS_PROFIT);
    EXPECT_EQ(w->view[BV_FIND_PROFIT_ITEM].value, 0) << "usable objects are never reported there";
    EXPECT_EQ(w->view[BV_FIND_PROFIT_ITEM_ALL].value, 1);
    EXPECT_EQ(w->view[BV_FIND_EMITTER_CRYSTAL].value, 1);
    EXPECT_EQ(w->view[BV_FIND_EMITTER_PLAYER].value, 0) << "a closer team-mate will revive player 1";
    rec(2).pos = Vec3{0, 0, 5000};
    run(w, BKS_PROFIT);
    ASSERT_EQ(w->view[BV_FIND_EMITTER_PLAYER].value, 1);
    EXPECT_EQ(w->view.found(BV_FIND_EMITTER_PLAYER)->player, 1);
    // A marker to take in front.
    world->markers({{{0, 0, -10}, -1, 1}});
    run(w, BKS_PROFIT);
    EXPECT_EQ(w->view[BV_FIND_PROFIT_ITEM].value, 1);
    bot_knowledge_release(&w->knowledge);
}

// Items to take: type codes 35 and 100 are taken whoever placed them; an item of code 0 (its
// owner code) only by its own team, and only while the bot runs short of supply.
TEST_F(BotKnowledgeSetsTest, ProfitItemsOfCodeZeroOnlyForTheTeamShortOfSupply) {
    const int team = 0;   // the bot's
    struct Row {
        const char* what;
        int code, item_team;
        float supply;
        int expect;   // profit records
    } rows[] = {
        {"code 35 of the other team", 35, 1 - team, 1.0f, 1},
        {"code 100 of the own team", 100, team, 1.0f, 1},
        {"code 0 of the own team, supply full", 0, team, 1.0f, 0},
        {"code 0 of the own team, supply short", 0, team, 0.2f, 1},
        {"code 0 of the other team, supply short", 0, 1 - team, 0.2f, 0},
        {"another code", 7, team, 0.2f, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        const int owner = r.item_team == 0 ? 3 : 5;
        ASSERT_EQ(get_player_team(owner), r.item_team);
        ItemWork* item = world->item(owner, 0, r.code, {0, 0, -20});
        ASSERT_NE(item, nullptr);
        BotWork* w = knowing_bot(0);
        w->body.supply = r.supply;
        run(w, BKS_PROFIT);
        EXPECT_EQ(w->view[BV_FIND_PROFIT_ITEM_ALL].value, r.expect);
        bot_knowledge_release(&w->knowledge);
        bot_work_release(w);
        item_clear(*item);
    }
}

TEST_F(BotKnowledgeSetsTest, NearestMarkerAndUnusableSlot) {
    // Team 1's two standing markers, the other team's, one not standing.
    world->markers({{{0, 0, -30}, 1, 1}, {{0, 0, -10}, 1, 1}, {{0, 0, -5}, 0, 1}, {{0, 0, -2}, 1, 2}});
    const float origin[3] = {0, 0, 0};
    int32_t key = -1;
    float bound = 10000.0f;
    bot_nearest_marker(origin, &key, 1, &bound);
    EXPECT_EQ(key, int32_t(marker_key_of(1)));
    EXPECT_FLOAT_EQ(bound, 100.0f);
    key = -1, bound = 50.0f;
    bot_nearest_marker(origin, &key, 1, &bound);
    EXPECT_EQ(key, -1) << "nothing nearer than the bound: nothing written";
    battle_setup().rule.battle_kind = 5;
    bound = 10000.0f;
    bot_nearest_marker(origin, &key, 1, &bound);
    EXPECT_EQ(key, -1);
    battle_setup().rule.battle_kind = 0;

    // A bot's robot may use its four slots; anything past them the player code does not have.
    for (int slot = 0; slot < 4; ++slot) EXPECT_FALSE(bot_slot_unusable(0, 0, slot)) << slot;
    EXPECT_TRUE(bot_slot_unusable(0, 0, 4));
    EXPECT_TRUE(bot_slot_unusable(0, 30, 1));  // no record: only slot 0
    battle_setup().rule.battle_kind = 3;   // co-operative, team without its flag
    bot_team_block(0)->side_flag = 0;
    EXPECT_FALSE(bot_slot_unusable(0, 0, 4));
    battle_setup().rule.battle_kind = 0;
}

TEST_F(BotKnowledgeSetsTest, ReleaseLeavesNoVariablePointingIntoTheSets) {
    rec(4).pos = Vec3{0, 0, -50};
    rec(1).pos = Vec3{0, 0, -10};
    world->markers({{{5, 0, -30}, 1, 1}});
    BotWork* w = knowing_bot(0);
    for (int set : {BKS_FRIEND, BKS_ENEMY, BKS_DANGER}) run(w, set);
    ASSERT_EQ(w->view[BV_FIND_ENEMY].value, 1);
    ASSERT_EQ(w->view[BV_FIND_FRIEND].value, 1);
    ASSERT_EQ(w->view[BV_FIND_DANGER_ITEM_ALL].value, 1);
    bot_knowledge_release(&w->knowledge);
    for (int i : {BV_FIND_FRIEND, BV_FIND_FRIEND_ALL, BV_FIND_ENEMY, BV_FIND_ENEMY_ALL, BV_FIND_DANGER_ITEM,
                  BV_FIND_DANGER_ITEM_ALL})
        EXPECT_EQ(w->view[i].entry, nullptr) << bot_var_name(i);
}
