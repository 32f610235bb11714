// The map's layers as queued sprites (no GL): the plant-state banner's cues, which players,
// machines, cores, items and enemies show under the display rules, the blink, and the
// node callbacks' digit sets.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "base/mtxstack.h"
#include "render/screen.h"
#include "hud/map_art.h"
#include "ui2d/aet.h"
#include "support/gl_env_2d.h"
#include "enemy/boss/ene_boss.h"
#include "enemy/boss/ene_boss_motion.h"
#include "hud/map_hud.h"
#include "hud/hud_imports.h"
#include "enemy/ene_data.h"
#include "enemy/ene_event.h"
#include "enemy/ene_id.h"
#include "enemy/ene_record.h"
#include "enemy/object/ene_obj.h"
#include "enemy/zako/zako.h"
#include "hud/map_world.h"
#include "support/map_battle.h"
#include "support/scoped_imports.h"
#include "map_points.h"
#include "objective/ctpt.h"
#include "support/test_points.h"
#include "test_happenings.h"
#include "score/score_rank.h"
#include "support/test_cues.h"
#include "support/test_players.h"
#include "render/spr_queue.h"

namespace {

struct Queued {
    uint32_t sprite, colour;
    float x, y, scale, rot;
    int blend;
};

class MapLayers : public testing::Test {
protected:
    MapBattle battle;
    TestPlayers& players = battle.players;
    TestHappenings happenings;
    MapHud* map = nullptr;

    void SetUp() override {
        set_local_player(0);  // this cabinet's record, deployed: it takes part
        players.records[0].flags2 = 1u << 21;
        mtx_init();
        spr_queue_clear();
        screen_set_output_size(320, 240);  // the map centres on the screen
        ASSERT_TRUE(map_create(&map));
        map->width = map->height = 512;
        map->layer = 12;
        map->zoom = 1;
    }
    void TearDown() override {
        map_release(map);
        map_destroy(map);
        test_points_close();
        spr_queue_clear();
    }
    static std::vector<Queued> queued() {
        std::vector<Queued> v;
        for (int i = 0; i < spr_queue_count(false, 12); ++i) {
            int kind = 0;
            const SprDraw* r = spr_queue_node(false, 12, i, &kind);
            v.push_back({r->sprite_id, r->color, r->pos[0], r->pos[1], r->scale[0], r->rot[2], r->blend});
        }
        return v;
    }
    // One update and the cues it asked the sound layer for.
    std::vector<int32_t> update_cues() {
        TestCues sound;
        map_update(map);
        std::vector<int32_t> v;
        for (const SoundRequest& r : snd_state().nodes)
            if (r.active) v.push_back(r.cue);
        return v;
    }
    // Five control points, the first ordinary (its owner is the team holding every ordinary
    // point, the plant banner's control-point state team), the others closed; owners that
    // make each team hold the plants given.
    static void hold_plants(int plants0, int plants1, int cp_team) {
        if (!ctpt_work()) {
            const TestPoint closed{{0, 0, 0}, -1, false, -1, CPF_CLOSED};
            test_points_open({TestPoint{}, closed, closed, closed, closed});
        }
        std::vector<int> owners{cp_team};
        for (int i = cp_team == 0; i < plants0; ++i) owners.push_back(0);
        for (int i = cp_team == 1; i < plants1; ++i) owners.push_back(1);
        owners.resize(5, -1);
        set_point_owners(owners);
    }
    static bool has(const std::vector<Queued>& v, uint32_t sprite) {
        for (const Queued& q : v)
            if (q.sprite == sprite) return true;
        return false;
    }
    PlayerWork& player(int i, int team, float x = 0, float z = 0) { return battle.player(i, team, x, z); }
};

TEST_F(MapLayers, PlantBannerCuesOncePerChangeOnlyWhileTheOwnRobotTakesPart) {
    battle.own(0);
    player(0, 0);
    battle.rule().cp_word = 3;
    struct Step {
        int plants0, plants1, cp_team;
        bool takes_part, large_open;
        std::vector<int32_t> cues;
        const char* what;
    } steps[] = {
        {1, 1, -1, true, false, {}, "a battle that begins even plays nothing"},
        {2, 1, -1, true, false, {0x106E3}, "more plants"},
        {2, 1, -1, true, false, {}, "a steady state plays once"},
        {1, 2, -1, true, false, {0x106E2}, "fewer plants"},
        {1, 2, 0, true, false, {0x101D4}, "the control-point state names the own team"},
        {1, 1, -1, true, false, {0x101D5}, "back to none from state 2"},
        {2, 1, -1, true, false, {0x106E3}, ""},
        {2, 1, -1, true, true, {0x106F5}, "opening the large map forces none"},
        {2, 1, -1, false, false, {}, "no cue while the own robot is out, though the state changed"},
        {2, 1, -1, true, false, {}, "and nothing replayed when it is back"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        hold_plants(s.plants0, s.plants1, s.cp_team);
        players.records[0].flags2 = s.takes_part ? 1u << 21 : 0u;
        map->flags = s.large_open ? (map->flags | MAP_LARGE_OPEN) : (map->flags & ~MAP_LARGE_OPEN);
        EXPECT_EQ(update_cues(), s.cues);
    }
}

TEST_F(MapLayers, AlarmAndNoiseCuesPlayOnceForASteadySignal) {
    battle.own(0);
    player(0, 0);
    happenings.flag(1, true);
    std::vector<int32_t> all;
    for (int i = 0; i < 3; ++i) {
        map->alarm = 1;  // the battle HUD raises it before every update
        const std::vector<int32_t> cues = update_cues();
        all.insert(all.end(), cues.begin(), cues.end());
        EXPECT_EQ(map->alarm, 0);
    }
    EXPECT_EQ(all, (std::vector<int32_t>{0x10590, 0x1059B}));
    EXPECT_EQ(map->jamming, 1);
}

TEST_F(MapLayers, ControlPointTaskMissingNeverMeansPlantState2) {
    battle.own(-1);  // no own player: its team is -1, like the missing task's answer
    EXPECT_EQ(map_plant_state(map), -1);
    battle.own(0);
    player(0, 1);
    hold_plants(1, 0, 1);
    EXPECT_EQ(map_plant_state(map), 2);
    battle.rule().battle_kind = 5;
    EXPECT_EQ(map_plant_state(map), -1);
}

TEST_F(MapLayers, DisplayRulesForPlayers) {
    battle.own(0);
    player(0, 0);
    player(1, 0, 100);
    PlayerWork& enemy = player(2, 1, -100);
    struct Row {
        int rule;
        bool seen, jam;
        bool ally_shown, enemy_shown;
        uint32_t enemy_colour;
    } rows[] = {
        {0, true, false, true, true, 0xFFFFFFFFu},  {0, false, false, true, false, 0xFFFFFFFFu},
        {0, true, true, true, false, 0xFFFFFFFFu},  {1, true, false, false, false, 0xFFFFFFFFu},
        {2, false, true, true, true, 0xFFFFFFFFu},  {3, false, false, true, true, 0xFFFFFFFFu},
        {3, true, true, true, false, 0xFFFFFFFFu},  {4, false, true, true, true, 0xFF666666u},
    };
    for (const Row& r : rows) {
        map->display_rule = r.rule;
        enemy.spotted[0] = r.seen ? 1.0f : 0.0f;
        happenings.flag(1, r.jam);
        map_update(map);
        EXPECT_EQ(map->players[0].shown, 1) << r.rule;
        EXPECT_EQ(map->players[1].shown, r.ally_shown) << r.rule;
        EXPECT_EQ(map->players[2].shown, r.enemy_shown) << r.rule << " seen " << r.seen << " jam " << r.jam;
        if (r.enemy_shown) {
            EXPECT_EQ(map->players[2].colour, r.enemy_colour);
        }
        EXPECT_EQ(map->players[3].shown, 0);  // nobody there
    }
    EXPECT_EQ(map->players[0].icon_kind, 3);
    EXPECT_EQ(map->players[1].icon_kind, 0);
    EXPECT_EQ(map->players[2].icon_kind, 1);
}

// While held (the map's update) a slot is read once and answered from that copy; a slot
// without a record leaves the answer as it was; released, the records are read again.
TEST_F(MapLayers, HeldPlayersAnswerFromOneReadUntilReleased) {
    battle.own(0);
    player(0, 0);
    PlayerWork& other = player(1, 1, 100);
    MapPlayer fresh;
    ASSERT_TRUE(mapw::player(1, fresh));
    mapw::hold_players(true);
    MapPlayer held;
    ASSERT_TRUE(mapw::player(1, held));
    EXPECT_EQ(held.pos.x, fresh.pos.x);
    EXPECT_EQ(held.team, fresh.team);
    EXPECT_EQ(held.seen, fresh.seen);
    other.pos.x = 200;
    ASSERT_TRUE(mapw::player(1, held));
    EXPECT_EQ(held.pos.x, 100);
    for (int id : {-1, kPlayerCount, 31, 40}) {
        MapPlayer none;
        none.team = 7;
        EXPECT_FALSE(mapw::player(id, none)) << id;
        EXPECT_EQ(none.team, 7) << id;
    }
    mapw::hold_players(false);
    ASSERT_TRUE(mapw::player(1, held));
    EXPECT_EQ(held.pos.x, 200);
    // Each update holds afresh: a move between two updates shows in the second.
    map_update(map);
    const float before = map->players[1].pos[0];
    other.pos.x = 300;
    map_update(map);
    EXPECT_NE(map->players[1].pos[0], before);
}

TEST_F(MapLayers, SoloBattleEntriesFollowTheRanking) {
    battle.rule().battle_kind = 5;
    battle.own(0);
    for (int i = 0; i < 5; ++i) player(i, i);
    RankTable& table = const_cast<RankTable&>(score_rank_table());
    const int8_t order[] = {3, 1, 0, 4, 2};  // the score's overall list, best first
    table.lists[2].count = 5;
    for (int8_t row = 0; row < 5; ++row) table.lists[2].entries[row].player = order[row], table.lists[2].entries[row].place = row;
    map->display_rule = 2;
    map_update(map);
    table = RankTable();
    for (int i = 0; i <= 18; ++i) EXPECT_EQ(map->players[i].shown, 0) << i;
    EXPECT_EQ(map->players[23].shown, 1);
    EXPECT_EQ(map->players[23].rank_place, 0);
    EXPECT_EQ(map->players[23].sprite, 0x20ED4);  // small style: plate icon
    EXPECT_EQ(map->players[21].icon_kind, 3);      // row 2 is the own player
}

TEST_F(MapLayers, RidingAndDownIcons) {
    battle.own(0);
    player(0, 0);
    PlayerWork& a = player(1, 0);
    a.ridden_object = 2 << 12;  // class 2: the machine stands for it
    PlayerWork& b = player(2, 0);
    b.ridden_object = 0;  // class 0: the icon turns with the aim
    b.view_angles = {0, 0.3f, 0};
    b.aim_angles = {0, 1.2f, 0};
    map_update(map);
    EXPECT_EQ(map->players[1].draw_icon, 0);
    EXPECT_EQ(map->players[2].draw_icon, 1);
    EXPECT_FLOAT_EQ(map->players[2].heading[1], 1.2f);
    players.records[0].state = 7;  // down
    map_update(map);
    EXPECT_EQ(map->players[0].sprite, 0x20F24);
    EXPECT_EQ(map->players[0].state, 2);
}

TEST_F(MapLayers, BlinkingEnemyOpacityAndScaleByTimer) {
    battle.own(0);
    player(0, 0);
    PlayerWork& weak = player(1, 1, 50);
    weak.life = 20, weak.life_max = 100;
    players.records[0].assembly.low_life_display = 1;
    map->display_rule = 2;
    map_update(map);
    ASSERT_EQ(map->players[1].blink, 1);
    struct Row {
        int timer;
        int alpha;
        float scale;
    } rows[] = {{12, 255, 1.0f}, {18, 127, 1.2f}, {24, 191, 1.0f}, {5, 255, 1.0f}};
    for (const Row& r : rows) {
        spr_queue_clear();
        map->players[1].blink_timer = r.timer;
        map_players_draw(map, 0, 1);
        const auto q = queued();
        ASSERT_EQ(q.size(), 1u);
        EXPECT_NEAR(int(q[0].colour >> 24), r.alpha, 1) << r.timer;
        EXPECT_FLOAT_EQ(q[0].scale, r.scale) << r.timer;
        EXPECT_EQ(q[0].blend, 10);
    }
}

TEST_F(MapLayers, IconKindsOfIdsAndComputerPlayers) {
    battle.own(-1);
    EXPECT_NE(map_player_icon_kind(-5), 3);  // never the own robot's kind
    EXPECT_EQ(map_player_icon_kind(4), 3);   // no own player at all
    battle.own(0);
    player(0, 0);
    player(1, 0).bot_index = 0;
    player(2, 1).bot_index = 1;
    player(3, 1);
    EXPECT_EQ(map_player_icon_kind(-2), 3);
    EXPECT_EQ(map_player_icon_kind(1), 4);
    EXPECT_EQ(map_player_icon_kind(2), 5);
    EXPECT_EQ(map_player_icon_kind(3), 1);
}

TEST_F(MapLayers, MachinesByClassRelationAndRule) {
    battle.own(0);
    player(0, 0);
    battle.machine(1, -1);
    const uint32_t seen = battle.machine(1, 1);
    battle.machine(0, 1, {}, 0);
    battle.ride(battle.machine(2, 1), 6);
    battle.unseen(player(6, 1));  // the class 2 machine's rider
    battle.ride(seen, 5);
    player(5, 1);                 // spotted: the machine it rides is seen
    struct Row {
        int rule, level;
        uint32_t expect_neutral, expect_enemy1, expect_turret, expect_enemy2;
    } rows[] = {
        // neutral class 1 only on the large map; class 0 drawn at zero life and under rule 1 (large map)
        {0, 0, 0, 0x20F44, 0, 0},
        {0, 1, 0x20F65, 0x20F44, 0x20F4C, 0},
        {1, 1, 0x20F65, 0, 0x20F4C, 0},
        {2, 1, 0x20F65, 0, 0x20F4C, 0},
    };
    for (const Row& r : rows) {
        spr_queue_clear();
        map->display_rule = r.rule;
        map->zoom_level = r.level;
        for (int g = 0; g < 3; ++g)
            for (int rel = 0; rel < 4; ++rel) map_machines_draw(map, g, rel);
        const auto q = queued();
        EXPECT_EQ(has(q, 0x20F65), r.expect_neutral != 0) << r.rule << "/" << r.level;
        EXPECT_EQ(has(q, 0x20F44), r.expect_enemy1 != 0) << r.rule << "/" << r.level;
        EXPECT_EQ(has(q, 0x20F4C), r.expect_turret != 0) << r.rule << "/" << r.level;
        EXPECT_FALSE(has(q, 0x20F41));  // an enemy class 2 machine whose rider is unseen
    }
}

TEST_F(MapLayers, CoresItemsAndJamming) {
    battle.own(0);
    player(0, 0);
    test_points_open({TestPoint{{10, 0, 10}, 0, true}, TestPoint{{-10, 0, -10}, 1, true}});  // the two cores
    battle.item(33, 0, 0, {0, 0, 0});                 // own team
    battle.spot(battle.item(33, 3, 1, {5, 0, 0}));    // other team, spotted
    battle.item(33, 3, 1, {6, 0, 0});                 // other team, not spotted
    ItemWork& gone = battle.item(33, 3, 1, {7, 0, 0});
    battle.spot(gone);
    gone.flags |= IF_DEAD;                            // no longer active: not on the map
    battle.item(9, 0, 0, {8, 0, 0});                  // not an item marker
    map->core_sprite[0] = 0x230001;
    map->core_sprite[1] = -1;
    map_core_draw(map);
    map_item_draw(map);
    auto q = queued();
    int cores = 0, own_items = 0, other_items = 0;
    for (const Queued& e : q) {
        cores += e.sprite == 0x230001;
        own_items += e.sprite == 0x20EAF;
        other_items += e.sprite == 0x20EB1;
    }
    EXPECT_EQ(cores, 1);
    EXPECT_EQ(own_items, 1);
    EXPECT_EQ(other_items, 1);
    spr_queue_clear();
    map->jamming = 1;
    map->core_sprite[0] = -1;
    map_core_draw(map);
    map_item_draw(map);
    q = queued();
    ASSERT_EQ(q.size(), 1u);
    EXPECT_EQ(q[0].sprite, 0x20EAFu);
}

TEST_F(MapLayers, BossWaitsForItsRevivalAndHidesWhenJammed) {
    battle.rule().battle_kind = kBattleKindCoop;
    static uint32_t now = 0;  // the battle clock
    ScopedImports<HudImports> clock(hud_imports());
    clock->battle_clock_ms = [] { return now; };
    now = 1000;
    ene_situation_reset(nullptr);
    EneEvent revival;  // the boss event that brings it back, due in 25 s
    revival.key = 5;
    revival.type = ENE_EV_BOSS;
    revival.state = revival.request_state = 1;
    revival.start = revival.finish = 26000;
    ene_event_apply(revival);
    ene_boss_create_and_setup(BossSetup{});
    ASSERT_NE(ene_boss(), nullptr);
    ene_boss()->state = 4;  // down
    ASSERT_NE(ene_boss()->motion, nullptr);
    ene_boss()->motion->pose.m[3] = 40, ene_boss()->motion->pose.m[11] = -20;  // where it stands
    map_update(map);
    EXPECT_EQ(map->boss.shown, 1);
    float at[3] = {40, 0, -20};
    map_world_to_screen(at, map, at);
    EXPECT_NEAR(map->boss.pos[0], at[0], 1e-3f);
    EXPECT_NEAR(map->boss.pos[1], at[1], 1e-3f);
    EXPECT_EQ(map_slot_step(map->boss.icon), 2);
    map_update(map);
    EXPECT_EQ(map_slot_step(map->boss.icon), 2);  // more than 10 s away: holds
    now = 16000;  // 10 s to go
    map_update(map);
    EXPECT_EQ(map_slot_step(map->boss.icon), 3);
    happenings.flag(1, true);
    ene_boss()->state = 3;
    map_update(map);
    EXPECT_EQ(map->boss.shown, 0);
    EXPECT_EQ(map_slot_step(map->boss.icon), 3);  // the machine does not advance while hidden
    map_zako_draw(map);
    EXPECT_TRUE(queued().empty());
    ene_boss_task_exit();
    MapBoss none;
    EXPECT_FALSE(mapw::boss(none)) << "no boss, nothing to show";
    ene_situation_free();
}

// Zako units and enemy objects straight from the enemy lists, each shown once the players'
// side has spotted it (its target record's first or second counter).
TEST_F(MapLayers, ZakoUnitsAndEnemyObjectsShowWhenSpotted) {
    ene_records_create();
    auto spotted = [](EnemyId id, int counter) { ene_record_create(id)->detect[counter] = 1; };
    zako_list_create();
    ZakoList& zako = *zako_list();
    struct Zako {
        int state, seen_frames;
        bool spotted;
        uint32_t sprite;  // 0: not drawn
    } units[] = {
        {1, 3, true, 0x20F59},   // sees its target: the alert sprite
        {1, -2, true, 0x20F57},  // has lost it
        {1, 3, false, 0},        // not spotted
        {0, 3, true, 0},         // waiting
        {5, 3, true, 0},         // gone
    };
    for (int i = 0; i < 5; ++i) {
        ZakoUnit& u = zako.units.emplace_back();
        u.id = ene_make_id(1, 0, 1, i, 0, 0);
        u.state = units[i].state;
        u.mind.seen = units[i].seen_frames;
        u.body.pos = {float(10 * i), 0, 0};
        if (units[i].spotted) spotted(u.id, i % 2);
    }
    ene_obj_list_init();
    for (int i = 0; i < 3; ++i) {
        EneObj desc;
        desc.id = ene_make_id(4, 0, 2, i, 0, 0);
        desc.kind = 1;  // a missile: class 1
        ASSERT_TRUE(ene_obj_add(*ene_obj_list(), desc));
        EneObj& o = ene_obj_list()->objs.back();
        o.state = i == 2 ? 0 : 2;     // the third still waits to appear
        o.hp = i == 1 ? 0.0f : 5.0f;  // the second is destroyed
        mat_identity(o.matrix);
        o.matrix.m[3] = float(-20 * i);
        spotted(o.id, 0);
    }
    map->zoom_level = 1;  // the large style
    map_zako_draw(map);
    map_enemy_objects_draw(map, 0);  // no plants
    map_enemy_objects_draw(map, 1);
    std::vector<uint32_t> drawn;
    for (const Queued& q : queued()) drawn.push_back(q.sprite);
    EXPECT_EQ(drawn, (std::vector<uint32_t>{0x20F59, 0x20F57, 0x20F20, 0x20F20, 0x20F6B}));
    spr_queue_clear();
    map->jamming = 1;
    map_zako_draw(map);
    map_enemy_objects_draw(map, 1);
    EXPECT_TRUE(queued().empty()) << "nothing of them while jammed";
    ene_obj_list_term();
    zako_list_destroy();
    ene_records_free();
}

// An enemy computer player's icon by its member in the battle's group table.
TEST_F(MapLayers, EnemyRobotIconsByTheirGroupMember) {
    battle.own(0);
    player(0, 0);
    EneGroupTable table;
    EneGroup& g = table.groups.emplace_back();
    for (int state : {0, 1, 7, 3}) g.members.push_back(EneGroupMember{0, 0, state, 0});
    ene_set_current_group_table(&table);
    ene_set_battle_phase_number(0);
    struct Row {
        int member;  // -1: no enemy link
        int kind;
        const char* what;
    } rows[] = {
        {0, 6, "a plain robot, ready"},
        {1, 7, "the special robot"},
        {2, 7, "the phase's robot outside a phase"},
        {3, 5, "a reinforced robot"},
        {-1, 5, "no member"},
    };
    for (const Row& r : rows) {
        PlayerWork& p = player(1, 1);
        p.bot_index = 0;
        p.enemy_id = r.member < 0 ? -1 : ene_make_id(0, g.members[size_t(r.member)].state, 1, 0, 0, r.member);
        EXPECT_EQ(map_player_icon_kind(1), r.kind) << r.what;
    }
    ene_set_current_group_table(nullptr);
}

TEST_F(MapLayers, DigitSpacingFallsBackWhenTheParameterBlockGivesNone) {
    map_set_hud_params(0.0f, 0.0f);
    EXPECT_EQ(map_time_digit_spacing(), 16);
    map_set_hud_params(0.0f, -3.0f);
    EXPECT_EQ(map_time_digit_spacing(), 16);
    map_set_hud_params(0.0f, 12.7f);
    EXPECT_EQ(map_time_digit_spacing(), 12);
    map_set_hud_params(0.0f, 0.0f);

    SprDraw node;
    spr_draw_init(&node);
    node.priority = 12;
    node.pos[0] = 100;
    map_cb_time(&node, 42);
    auto q = queued();
    ASSERT_EQ(q.size(), 2u);
    EXPECT_EQ(q[0].sprite, 0x20E5Cu);  // 4
    EXPECT_EQ(q[1].sprite, 0x20E5Au);  // 2
    EXPECT_FLOAT_EQ(q[1].x - q[0].x, 16.0f);  // never stacked
}

TEST_F(MapLayers, CountCallbacksPickTheirDigitSet) {
    struct Row {
        int relation, seconds;
        uint32_t first_digit;  // 0 when nothing is drawn
    } rows[] = {{1, 25, 0x20EA2 + 2}, {1, 30, 0x20E98 + 3}, {0, 45, 0x20E8E + 4}, {2, 45, 0}};
    for (const Row& r : rows) {
        spr_queue_clear();
        SprDraw node;
        spr_draw_init(&node);
        node.priority = 12;
        EXPECT_TRUE(map_cb_count_a(&node, map_count_value(r.relation, r.seconds)));
        const auto q = queued();
        if (!r.first_digit) {
            EXPECT_TRUE(q.empty());
            continue;
        }
        ASSERT_EQ(q.size(), 2u);
        EXPECT_TRUE(has(q, r.first_digit)) << r.relation << " " << r.seconds;
        EXPECT_EQ(q[0].blend, 10);
    }
    spr_queue_clear();
    SprDraw node;
    spr_draw_init(&node);
    node.priority = 12;
    map_cb_point_id(&node, 12);  // no identifier sprite
    map_cb_point_id(&node, 20);  // outside the table
    map_cb_object_id(&node, 8);
    EXPECT_TRUE(queued().empty());
    map_cb_object_id(&node, 3);
    ASSERT_EQ(queued().size(), 1u);
    EXPECT_EQ(queued()[0].sprite, 0x20C53u);
}

TEST_F(MapLayers, RadarsTakeTheFirstTwoAndDropAStaleOne) {
    battle.own(0);
    player(0, 0);
    players.records[0].side = 0;
    battle.field_object(1, 0, 10, 10);
    const int32_t first = battle.field_object(0, 0, 10, 10);
    const int32_t second = battle.field_object(0, 1, 0, 10);
    const int32_t third = battle.field_object(0, 1, 10, 10);
    map_release(map);
    map_init(0, map);
    map->layer = 12;
    map->zoom_level = 1;  // radars show on the large map only
    EXPECT_EQ(map->radars[0].key, first);
    EXPECT_EQ(map->radars[1].key, second);  // the third radar is not shown as one
    EXPECT_NE(map->radars[1].key, third);
    map_update(map);
    EXPECT_EQ(map->radars[0].sprite, 0x20EFC);
    EXPECT_EQ(map->radars[1].sprite, 0x20F4D);
    EXPECT_EQ(map_slot_step(map->radars[0].range), 1);
    EXPECT_EQ(map_slot_step(map->radars[1].range), 0);  // no ring at zero life
    struct Row {
        bool option, own_record;
        bool mark;
    } rows[] = {{false, true, false}, {true, true, true}, {false, false, true}};
    for (const Row& r : rows) {
        spr_queue_clear();
        players.records[0].assembly.mark_destroyed = r.option;
        set_local_player(r.own_record ? 0 : -1);
        map_radars_draw(map, 0, 1);
        EXPECT_EQ(has(queued(), 0x20F6B), r.mark);
    }
    set_local_player(0);
    close_all_tasks();  // the registry goes with the battle: its radars no longer resolve
    map_update(map);
    spr_queue_clear();
    map_radars_draw(map, 0, 0);
    EXPECT_TRUE(queued().empty());
    EXPECT_EQ(map_slot_step(map->radars[0].range), 0);
}

// With the map's layout scene loaded (data only, no GL): the frame machines' compositions.
class MapFrames : public MapLayers {
protected:
    void SetUp() override {
        ui2d_use_root();
        aet_banks_reset();
        ui2d_write_rom("rom/2d/aet_common.bin", aet_write(map_art_layout_bank(aet_demo_scenes())));
        ASSERT_TRUE(aet_load_bank(2));
        MapLayers::SetUp();
    }
    void TearDown() override {
        MapLayers::TearDown();
        aet_banks_reset();
    }
    static const char* comp(const AetSlot& s) {
        return s.obj && s.obj->flags && s.obj->selected ? s.obj->selected->name : "";
    }
};

TEST_F(MapFrames, APlantFlipPlaysTheOutroBeforeTheNewFrame) {
    battle.own(0);
    player(0, 0);
    battle.rule().cp_word = 1;
    hold_plants(2, 0, -1);
    map_update(map);
    AetSlot& plant = map->frames[4];
    EXPECT_STREQ(comp(plant), "waku_plant_domi");
    hold_plants(0, 1, -1);  // now fewer: state 0
    map_update(map);
    EXPECT_EQ(map_slot_step(plant), 2);
    EXPECT_STREQ(comp(plant), "waku_plant_domi");  // its outro
    int updates = 0;
    while (map_slot_step(plant) == 2 && updates < 100) {
        map_update(map);
        ++updates;
    }
    EXPECT_GT(updates, 1);
    EXPECT_LT(updates, 100);
    EXPECT_EQ(map_slot_step(plant), 0);  // stopped; the new state starts on the next update
    map_update(map);
    EXPECT_STREQ(comp(plant), "waku_plant_bac");
}

TEST_F(MapFrames, TheBandPlaysAtLevel1KeepsLoopingAtLevel2AndLeavesAtLevel0) {
    AetSlot& band = map->frames[2];
    map->zoom_level = 1;
    map_update(map);
    EXPECT_STREQ(comp(band), "obi_normal");
    map->zoom_level = 2;
    for (int i = 0; i < 80; ++i) map_update(map);
    EXPECT_EQ(map_slot_step(band), 1);
    EXPECT_FALSE(aet_obj_is_finished(&band.obj));
    map->zoom_level = 0;
    map_update(map);
    EXPECT_EQ(map_slot_step(band), 2);
    for (int i = 0; i < 20; ++i) map_update(map);
    EXPECT_EQ(map_slot_step(band), 0);
}

// On the large map the band names the own strike's kind: a search, another strike, none.
TEST_F(MapFrames, TheLargeMapsBandTellsASearchStrike) {
    battle.own(0);
    player(0, 0);
    battle.set_kind(battle.arms(40), 67);  // search arms
    battle.arms_install();
    struct Case {
        int arms;
        const char* comp;
    } cases[] = {{40, "obi_special_search"}, {41, "obi_special"}, {-1, "obi_special"}};
    for (const Case& c : cases) {
        map_release(map);
        map_init(0, map);
        map->layer = 12;
        map->zoom_level = 1;
        map->flags |= MAP_LARGE_OPEN;
        if (c.arms >= 0) {
            ASSERT_TRUE(map_set_own_strike(c.arms, map, 100, 0));
        }
        map_update(map);
        EXPECT_STREQ(comp(map->frames[2]), c.comp) << c.arms;
    }
}

}  // namespace
