// The map's objective, item and strike layers over a battle in the real owners, with the map's layout
// scenes loaded (data only, no GL): which entries each layer holds, which compositions they
// play, and the refusals of the strike list, the sensor lists and the ally arrows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "base/mtxstack.h"
#include "render/screen.h"
#include "hud/map_art.h"
#include "hud/map_hud.h"
#include "support/map_battle.h"
#include "enemy/ene_director.h"
#include "enemy/ene_event.h"
#include "enemy_phase.h"
#include "hud/hud_imports.h"
#include "map_points.h"
#include "objective/ctpt.h"
#include "objective/facility.h"
#include "objective/stage_info.h"
#include "support/test_points.h"
#include "support/test_players.h"
#include "base/task.h"
#include "support/scoped_imports.h"
#include "objective/objective_imports.h"
#include "objective/ctpt_data.h"
#include "objective/aether.h"
#include "core/gamerule.h"
#include "core/battlesetup.h"
#include "test_happenings.h"
#include "support/gl_env_2d.h"
#include "stgobj/stgobj.h"
#include "hud/tgif.h"
#include "ui2d/aet.h"
#include "render/spr_queue.h"

namespace {

// Runs the map's update and draw functions over a real battle state without a GL target and checks
// what they leave behind. A test fills the owners with players, items, markers, points or stage
// objects, steps the map one or more times, then reads the map's entries, the compositions in
// their layout slots, or the sprite ids queued at layer 12. The fixture sets up state that
// outlives a single map: the local player, the layout bank, the sprite queue and the HUD
// parameters. Tests that open tasks, change the enemy phase or the director, or create a second
// map undo that themselves. A derived fixture adds the field objects of an Aether battle.
class MapObjective : public testing::Test {
protected:
    MapBattle owners;
    // Bound to a member of owners, so it must stay declared after it: members are initialised in
    // declaration order.
    TestPlayers& players = owners.players;
    TestHappenings happenings;
    MapHud* map = nullptr;

    void SetUp() override {
        set_local_player(0);  // this cabinet's record, deployed: it takes part
        players.records[0].flags2 = 1u << 21;
        ui2d_use_root();
        aet_banks_reset();
        ui2d_write_rom("rom/2d/aet_common.bin", aet_write(map_art_layout_bank(aet_demo_scenes())));
        ASSERT_TRUE(aet_load_bank(2));
        mtx_init();
        spr_queue_clear();
        screen_set_output_size(320, 240);  // the map centres on the screen
        owners.own(0);
        player(0, 0);
        ASSERT_TRUE(map_create(&map));
        map->width = map->height = 512;
        // sprites() reads layer 12 only, so a map drawn on another layer would look empty to the
        // tests.
        map->layer = 12;
        map->zoom = 1;
        // Zoom 1 and scale 0.5 are the base for the sizes checked below; a layout's scale is
        // multiplied by both, as the own strike circle shows.
        map->scale = 0.5f;
    }
    void TearDown() override {
        map_release(map);
        map_destroy(map);
        test_points_close();
        spr_queue_clear();
        aet_banks_reset();
        // These parameters are set without a map argument and so outlive the map. Left at the
        // circle test's values, they would change the circle scale in whatever test runs next.
        map_set_hud_params(0, 0);
    }
    PlayerWork& player(int i, int team, float x = 0, float z = 0) { return owners.player(i, team, x, z); }
    // Gives the arms record kind 67, which makes an own strike with it a search strike. The record
    // is changed before arms_install(), which publishes the table to the map code. Arms ids not
    // passed here keep their default kind and act as the contrast.
    void search_arms(int id) {
        owners.set_kind(owners.arms(id), 67);
        owners.arms_install();
    }
    // The sprite ids queued at layer 12, in queue order and with repeats kept, so a test can count
    // how often a sprite was drawn. Clear the queue before drawing, or sprites of an earlier draw
    // are counted too.
    static std::vector<uint32_t> sprites() {
        std::vector<uint32_t> v;
        for (int i = 0; i < spr_queue_count(false, 12); ++i) {
            int kind = 0;
            v.push_back(spr_queue_node(false, 12, i, &kind)->sprite_id);
        }
        return v;
    }
    static bool has(const std::vector<uint32_t>& v, uint32_t id) {
        for (uint32_t s : v)
            if (s == id) return true;
        return false;
    }
    // The owner of a stage-information entry, as the entry's own set-up writes it.
    static void entry_owner(int entry, int owner) {
        // The entry is written into the stage-information table, so an empty set of points is
        // opened first when no table exists yet.
        if (!stage_info_work()) test_points_open({});
        stage_info_init_entry(owner, &entry);
    }
    // Name of the composition a slot has selected, or "" when the slot has no object, the object's
    // flags are zero or nothing is selected. A slot that was never set up can therefore be
    // compared as a string without a null check.
    static const char* comp(const AetSlot& s) {
        return s.obj && s.obj->flags && s.obj->selected ? s.obj->selected->name : "";
    }
    // Unlike comp(), which still names a selected composition that is paused or playing its tail,
    // this asks whether the layout object is active.
    static bool playing(const AetSlot& s) { return aet_obj_is_active(&s.obj); }
    static void unseen(PlayerWork& p) { MapBattle::unseen(p); }
};

// ---- Strikes.

TEST_F(MapObjective, StrikeListRefusals) {
    // Player 1 shares the local player's team 0 and player 2 is on team 1, so the shooter column
    // alone decides between ally and enemy.
    player(1, 0);
    player(2, 1);
    const float at[3] = {10, 0, 20};
    // The leading hex digit of the handle gives the kind of target: 0 for the ground, 2 for an
    // object, B for an enemy, whose number is in the low digits. 0xB0000002 is accepted and
    // 0xB0000001 is not, because of the enemy's type.
    struct Case {
        int shooter;
        uint32_t handle;
        int arms;
        bool every_team;
        bool added;
        const char* what;
    } cases[] = {
        {1, 0x00000000u, 5, false, true, "ground target of an ally"},
        {1, 0x20000003u, 5, false, true, "object target"},
        {1, 0x50000000u, 5, false, false, "a target of the wrong kind"},
        {1, 0xB0000001u, 5, false, false, "an enemy of type 1"},
        {1, 0xB0000002u, 5, false, true, "an enemy of type 2"},
        {1, 0xB0000006u, 5, false, false, "an enemy index past the type table"},
        {2, 0x00000000u, 5, false, false, "a shooter of the other team"},
        {2, 0x00000000u, 5, true, true, "the other team while every team's strikes are visible"},
        {1, 0x00000000u, 1011, false, false, "arms id 1011 (none)"},
        {1, 0x00000000u, -1, false, false, "a negative arms id"},
    };
    for (const Case& c : cases) {
        // The setting is read from the local player's assembly, so it is rewritten for each row;
        // otherwise a row would inherit the one before it.
        players.records[0].assembly.strike_visibility = c.every_team ? 1.0f : 0.0f;
        // Accepted strikes stay in the list from row to row, so the size is compared with the one
        // just before the call. Four of the ten rows are accepted, and the fill below starts from
        // those four.
        const int before = map->strikes->size();
        EXPECT_EQ(map_add_strike(map, c.shooter, c.handle, at, c.arms, false), c.added) << c.what;
        EXPECT_EQ(map->strikes->size(), before + (c.added ? 1 : 0)) << c.what;
    }
    players.records[0].assembly.strike_visibility = 0;
    while (map->strikes->size() < kMapStrikeCap) ASSERT_TRUE(map_add_strike(map, 1, 0, at, 5, false));
    EXPECT_FALSE(map_add_strike(map, 1, 0, at, 5, false)) << "the 257th strike";
    EXPECT_EQ(map->strikes->size(), kMapStrikeCap);
}

TEST_F(MapObjective, OwnStrikeRefusesAnotherPlayerAndAnArmsIdOutsideTheTable) {
    // Only arms 40 becomes a search weapon; 41 stays as it was, which is what the last two checks
    // tell apart.
    search_arms(40);
    EXPECT_FALSE(map_set_own_strike(40, map, 100, 3)) << "another player's id";
    EXPECT_FALSE(map_set_own_strike(1011, map, 100, 0));
    EXPECT_FALSE(map_set_own_strike(-5, map, 100, 0));
    // A refused call must leave the map as it was: no own strike, and 1011, the id that stands for
    // no arms.
    EXPECT_EQ(map->own_strike, 0);
    EXPECT_EQ(map->strike_arms, 1011);
    ASSERT_TRUE(map_set_own_strike(40, map, 100, 0));
    EXPECT_EQ(map->strike_search, 1);
    // A second own strike replaces the first without a cancel in between, and the search flag is
    // worked out again from the new arms.
    ASSERT_TRUE(map_set_own_strike(41, map, 100, 0));
    EXPECT_EQ(map->strike_search, 0);
}

TEST_F(MapObjective, StrikeCountdownDrawnUntilZeroThenGone) {
    owners.set_strike_seconds(owners.arms(7), 2.0f);
    owners.arms_install();
    const float at[3] = {0, 0, 0};
    ASSERT_TRUE(map_add_strike(map, 0, 0, at, 7, false));
    MapStrikeEntry* e = map->strikes->first();
    ASSERT_NE(e, nullptr);
    // The strike time is turned into frames at 60 per second: 2.0 s gives 120. Each update takes
    // one off, so after 120 updates the entry stands at 0 and is still held; update 121 removes
    // it.
    EXPECT_EQ(e->countdown, 120);
    for (int i = 0; i < 120; ++i) map_update(map);
    ASSERT_EQ(map->strikes->size(), 1);
    EXPECT_EQ(map->strikes->first()->countdown, 0);
    spr_queue_clear();
    map_strike_draw(map, 1);
    EXPECT_TRUE(has(sprites(), 0x20E6B)) << "still drawn on the frame its countdown reaches 0";
    EXPECT_STREQ(comp(map->strikes->first()->slot), "minimap_hougeki");
    map_update(map);
    EXPECT_EQ(map->strikes->size(), 0);

    // Two strikes of one shooter: the older is found first, the newer once it is fixed.
    ASSERT_TRUE(map_add_strike(map, 0, 0, at, 7, false));
    ASSERT_TRUE(map_add_strike(map, 0, 0, at, 7, false));
    // The search goes by shooter and returns the first entry whose fixed field is still 0, in the
    // order the strikes were added. Marking the older one as fixed makes the same call return the
    // next.
    MapStrikeEntry* older = map_find_strike(map, 0);
    ASSERT_EQ(older, map->strikes->first());
    older->fixed = 1;
    EXPECT_EQ(map_find_strike(map, 0), map->strikes->next(older));
}

TEST_F(MapObjective, OwnCircleScaleWithAndWithoutTheReferenceValue) {
    search_arms(40);
    map->zoom = 2;
    ASSERT_TRUE(map_set_own_strike(40, map, 100, 0));
    map_update(map);
    AetSlot& c = map->strike_circle;
    EXPECT_STREQ(comp(c), "search_circle");
    ASSERT_NE(c.obj, nullptr);
    // Zoom 2 times radius 100 times scale 0.5 gives 100. With a reference value the radius is
    // first divided by d, so 200 / 20 * 0.5 gives 5 below.
    EXPECT_FLOAT_EQ(c.obj->scale[0], 2 * 100 * 0.5f) << "no reference value: d = 1";
    map_set_hud_params(40.9f, 16);  // truncated to 40: d = 20
    map_update(map);
    EXPECT_FLOAT_EQ(c.obj->scale[0], 2 * 100 / 20.0f * 0.5f);
    ASSERT_TRUE(map_cancel_own_strike(&map, 0));
    map_update(map);
    // Stopping takes up to two steps of the slot: the update above runs the first, this direct
    // call the second, and 0 means that nothing plays any more.
    EXPECT_EQ(map_slot_step(c), 0) << "stopped within two frames";
    EXPECT_FALSE(playing(c));
    // The same slot serves both kinds of circle. Arms 41 is not a search weapon, so the slot now
    // selects the bomb composition.
    ASSERT_TRUE(map_set_own_strike(41, map, 50, 0));
    map_update(map);
    EXPECT_STREQ(comp(c), "bomb_circle");
}

// ---- Happenings.

TEST_F(MapObjective, HappeningDropsShowWhileTheirUnitsStandOnTheField) {
    const Vec3 at{40, 0, -20};
    // The first argument matches the kinds named in the messages as a bit number: 1 << 4 is 16 and
    // 1 << 5 is 32. Each unit has a position, whether it is placed, and a state from 1 (placed)
    // through 2 (dropping) and 3 (landed) to 4 (collected). Units in states 1 to 3 of a running
    // drop are drawn, which gives one sprite for the first drop and two for the second.
    happenings.add(4, {{at, true, 3}, {at, false, 0}, {at, true, 4}});  // landed; not placed; collected
    happenings.add(5, {{at, true, 2}, {at, true, 1}});                   // dropping; placed
    happenings.add(4, {{at, true, 3}}, 0);                               // a drop still waiting
    spr_queue_clear();
    map_happenings_draw(map);
    std::vector<uint32_t> v = sprites();
    EXPECT_EQ(std::count(v.begin(), v.end(), 0x20E4Cu), 1) << "the landed unit of the running kind-16 drop";
    EXPECT_EQ(std::count(v.begin(), v.end(), 0x20E3Du), 2) << "both units of the kind-32 drop";
    EXPECT_EQ(v.size(), 3u);
    float expect[3] = {at.x, at.y, at.z};
    // Converted in place: the array is both the world position going in and the screen position
    // coming out.
    map_world_to_screen(expect, map, expect);
    // Stays null when the sprite is not queued; the assertion after the loop then ends the test
    // before the position is read.
    const SprDraw* d = nullptr;
    int kind = 0;
    for (int i = 0; i < spr_queue_count(false, 12); ++i)
        if (spr_queue_node(false, 12, i, &kind)->sprite_id == 0x20E4Cu) d = spr_queue_node(false, 12, i, &kind);
    ASSERT_NE(d, nullptr);
    EXPECT_NEAR(d->pos[0], expect[0], 1e-3f);
    EXPECT_NEAR(d->pos[1], expect[1], 1e-3f);
}

// ---- Sensors, timed items and stage-information markers.

TEST_F(MapObjective, LayerMembershipByTeamSpottingAndJamming) {
    unseen(player(3, 1));  // the owner of the enemy search item
    struct Case {
        int kind, team, owner;
        bool spotted, jam;
        bool held;
        const char* what;
    } cases[] = {
        {9, 0, 0, false, false, true, "own team: always"},
        {9, 1, 0, true, false, true, "other team, spotted"},
        {9, 1, 0, false, false, false, "other team out of the own sensors' range"},
        {9, 1, 0, true, true, false, "other team while jamming"},
        {14, 1, 3, true, false, false, "a search item: its owner robot is not spotted"},
        {14, 0, 0, false, false, true, "own search item"},
    };
    uint32_t last = ITEM_KEY_NONE;
    for (const Case& c : cases) {
        // The item of the row before is marked dead, so a row cannot pass because of an older
        // entry. In the first row the key is still ITEM_KEY_NONE, and the null check covers a key
        // without an item.
        if (ItemWork* gone = item_get(last)) gone->flags |= IF_DEAD;  // one item at a time
        ItemWork& it = owners.item(c.kind, c.owner, c.team);
        it.radius = 100;
        if (c.spotted) owners.spot(it);
        last = it.key;
        // Only the sensor pass runs here, not a full map update, so the jam state is written to
        // both the happening flag and the map's own field. Both are cleared again before the
        // vanishing item is checked.
        happenings.flag(1, c.jam);
        map->jamming = c.jam;
        map_sensors_update(map);
        // Each item kind has its own list: kind 9 goes to list 0 and kind 14 to list 2. Looking in
        // the wrong one would find nothing and make the refusals pass for no reason.
        const int list = c.kind == 9 ? 0 : 2;
        EXPECT_EQ(map_sensor_find(list, map, int32_t(last)) != nullptr, c.held) << c.what;
    }
    // Vanished: the item is gone from the item task; its entry and layouts go with it.
    item_get(last)->flags |= IF_DEAD;
    happenings.flag(1, false);
    map->jamming = 0;
    const uint32_t key = owners.item(9, 0, 0).key;
    map_sensors_update(map);
    // The entry must be there first; only then does the missing entry after the next pass show
    // that it was removed.
    ASSERT_NE(map_sensor_find(0, map, int32_t(key)), nullptr);
    item_get(key)->flags |= IF_DEAD;
    map_sensors_update(map);
    EXPECT_EQ(map_sensor_find(0, map, int32_t(key)), nullptr);
    EXPECT_EQ(map->sensors[0].size(), 0);
}

TEST_F(MapObjective, The121stSensorEntryIsRefused) {
    std::vector<int32_t> keys;
    // One item more than the list holds: with a cap of 120 the keys run from 0 to 120. Items are
    // taken in the order they were made, so key 119 is the last one held and key 120 is left out.
    for (int i = 0; i < kMapSensorCap + 1; ++i) keys.push_back(int32_t(owners.item(19, 0, 0).key));
    map_sensors_update(map);
    EXPECT_EQ(map->sensors[3].size(), kMapSensorCap);
    EXPECT_EQ(map_sensor_find(3, map, keys[kMapSensorCap]), nullptr);
    EXPECT_NE(map_sensor_find(3, map, keys[kMapSensorCap - 1]), nullptr);
}

TEST_F(MapObjective, ScouterArcMarkers) {
    // The arc is rounded down to a step of 30 degrees and limited to 360. For 100 the step is 90,
    // so the markers are the end of 60, then the start and end of 90. At 30 there is no step
    // before it, so playback begins at the composition's start; at 360 it runs to the
    // composition's end. Below 30, negative values included, there is no layout.
    struct Case {
        float arc;
        bool layout;
        const char *a, *b, *c;  // "" for the composition's start or end
    } cases[] = {
        {100, true, "60d_end", "90d_st", "90d_end"},
        {10, false, "", "", ""},
        {30, true, "", "30d_st", "30d_end"},
        {360, true, "330d_end", "360d_st", ""},
        {500, true, "330d_end", "360d_st", ""},
        {-20, false, "", "", ""},
    };
    for (const Case& c : cases) {
        char a[16], b[16], cc[16];
        bool from_start = false, to_end = false;
        EXPECT_EQ(map_scouter_markers(c.arc, a, b, cc, from_start, to_end), c.layout) << c.arc;
        if (!c.layout) continue;
        // When the range begins at the composition's start, the flag replaces the first marker and
        // the buffer is not read; to_end does the same for the last one.
        EXPECT_STREQ(from_start ? "" : a, c.a) << c.arc;
        EXPECT_STREQ(b, c.b) << c.arc;
        EXPECT_STREQ(to_end ? "" : cc, c.c) << c.arc;
    }
}

TEST_F(MapObjective, TimedItemsNeverShowANegativeTime) {
    owners.item_def(40, 4, 560);  // kind 4 of other arms: its entry stays hidden
    owners.item_def(41, 4, 561);
    owners.item(40, 0, 0);
    ItemWork& it = owners.item(41, 0, 0);
    // 440 frames of life less an age of 500 would be -60; the entry must hold 0 and still be
    // shown.
    it.age = 500;
    it.life_frames = 440;
    map_update(map);
    EXPECT_EQ(map->timed_items[0].shown, 0);
    ASSERT_EQ(map->timed_items[1].shown, 1);
    EXPECT_EQ(map->timed_items[1].remaining, 0.0f);
    EXPECT_STREQ(comp(map->timed_items[1].slot), "SBR_time");
}

// ---- Control points and objective markers.

TEST_F(MapObjective, ControlPointsFollowOwnerChangesOnMinimapAndBriefingMap) {
    test_points_open({TestPoint{{-100, 0, 0}}, TestPoint{{100, 0, 0}}});  // plants A and B; B is watched
    // The order of the steps matters, since each one starts from the layouts the previous one
    // left. Neutral appears twice for this reason: at first it shows the own composition paused,
    // but after the other team's ownership the red composition stays selected while it plays out.
    struct Step {
        int owner;
        int32_t icon, ring;
        const char* brief_comp;
        const char* what;
    } steps[] = {
        {-1, 0x20E8C, -1, "map_btn_kyoten", "neutral: paused own composition"},
        {0, 0x20E6E, 0x20E7C, "map_btn_kyoten", "taken by the own team"},
        {1, 0x20E82, 0x20E7E, "map_kyoten_red", "taken by the other team"},
        {-1, 0x20E8C, -1, "map_kyoten_red", "lost again: the red one's tail"},
    };
    MapHud* brief = nullptr;
    // A second map over the same points, set up as a briefing map. Both are updated in each step,
    // so the minimap's sprites and the briefing map's layouts are checked against the same owner.
    ASSERT_TRUE(map_create(&brief));
    brief->flags |= MAP_OBJECTIVES;
    brief->mode = 2;
    for (const Step& s : steps) {
        set_point_owners({-1, s.owner});
        map_update(map);
        map_update(brief);
        const MapControlPointEntry& m = map->control_points[1];
        EXPECT_EQ(m.icon, s.icon) << s.what;
        EXPECT_EQ(m.ring, s.ring) << s.what;
        EXPECT_EQ(m.letter, 0x20E6A) << s.what;
        EXPECT_FALSE(playing(m.slots[1])) << "no base layout on the minimap: " << s.what;
        const MapControlPointEntry& b = brief->control_points[1];
        EXPECT_STREQ(comp(b.slots[1]), s.brief_comp) << s.what;
        // The local player is on team 0, so the owner's number is also the relation: 0 own, 1
        // other. No owner becomes 2.
        EXPECT_EQ(b.relation, s.owner == -1 ? 2 : s.owner) << s.what;
    }
    // The arrow follows the own team only.
    EXPECT_FALSE(playing(brief->control_points[1].slots[5]));
    set_point_owners({-1, 0});
    map_update(brief);
    EXPECT_STREQ(comp(brief->control_points[1].slots[5]), "map_btn_kyoten_yaji");
    // TearDown handles only the fixture's map, so this one is released and then destroyed here.
    map_release(brief);
    map_destroy(brief);
}

TEST_F(MapObjective, StageInformationMarkersFollowTheirOwnerEntry) {
    FacilityRow recon;
    recon.rot = {0, 0.5f, 0};
    recon.radius = 40;
    test_points_open({}, {}, {recon});
    MapHud* brief = nullptr;
    ASSERT_TRUE(map_create(&brief));
    brief->flags |= MAP_OBJECTIVES;
    struct Step {
        int owner;
        int32_t relation_sprite;
        const char* icon;
        bool ring;
        const char* what;
    } steps[] = {
        {1, 0x20E83, "map_radar_red", true, "taken by the other team"},
        {-1, 0x20E8D, "map_radar_red", false, "lost: the red icon's tail after \"stop\", the ring stops"},
        {0, 0x20E6F, "map_radar_blue", true, "taken by the own team"},
    };
    for (const Step& st : steps) {
        // Entry 20 belongs to the first facility and shows up as stage_info[0]; entry 21 would be
        // the second.
        entry_owner(20, st.owner);  // the first facility's entry
        map_update(map);
        map_update(map);  // the ring stops within two frames
        map_update(brief);
        map_update(brief);
        const MapStageInfoEntry& m = map->stage_info[0];
        EXPECT_EQ(m.relation_sprite, st.relation_sprite) << st.what;
        // The index sprite tells which facility this is and must not change with its owner; only
        // the relation sprite does.
        EXPECT_EQ(m.index_sprite, 0x20E84) << st.what;
        EXPECT_EQ(playing(m.slots[1]), st.ring) << st.what;
        EXPECT_STREQ(comp(m.slots[0]), "") << "the minimap never sets the icon layout up: " << st.what;
        EXPECT_STREQ(comp(brief->stage_info[0].slots[0]), st.icon) << st.what;
    }
    map_release(brief);
    map_destroy(brief);
}

// Facilities that are gone (the stage-information task freed its table) are dropped from the
// map: neither left where they stood nor drawn at the origin, and their rings stop.
TEST_F(MapObjective, VanishedStageInformationObjectsAreDropped) {
    FacilityRow a, b;
    a.pos = {50, 0, 50}, b.pos = {-50, 0, 0};
    a.radius = b.radius = 40;
    test_points_open({}, {}, {a, b});
    entry_owner(20, 0);
    entry_owner(21, 1);
    // Draws both groups with all three relations, six calls on an empty queue, so a marker that
    // moved to another group or relation would still be seen.
    auto drawn = [&] {
        spr_queue_clear();
        for (int group : {0, 1})
            for (int rel : {0, 1, 2}) map_objinfo_draw(map, group, rel);
        return sprites();
    };
    map_update(map);
    map_update(map);
    for (int n : {0, 1}) {
        ASSERT_EQ(map->stage_info[n].shown, 1) << n;
        EXPECT_TRUE(playing(map->stage_info[n].slots[1])) << n;
    }
    // Shows that both facilities were drawn before they are freed; without this the empty result
    // at the end would prove nothing.
    const std::vector<uint32_t> before = drawn();
    EXPECT_TRUE(has(before, 0x20E84) && has(before, 0x20E85));
    facility_free_all(*stage_info_work());
    map_update(map);
    map_update(map);  // the rings stop within two frames
    for (int n : {0, 1}) {
        EXPECT_EQ(map->stage_info[n].shown, 0) << n;
        EXPECT_FALSE(playing(map->stage_info[n].slots[1])) << n;
    }
    EXPECT_TRUE(drawn().empty());
}

TEST_F(MapObjective, FrontLineOfBattleKind2) {
    owners.rule().battle_kind = 2;
    // For side 0 the front is the first point, counted from the start, that side 0 does not hold,
    // but never below 1: all points held by team 1 give 1, not 0. For side 1 it is the last point
    // that side 1 does not hold, but never above 4: all held by team 0 give 4, not 5. When side 0
    // holds everything the front stays at 5, and without an attacking side there is none.
    struct Case {
        int side;
        std::vector<int> stage_teams;
        int front;
    } cases[] = {
        {0, {0, 0, 0, -1, 1, 1}, 3},
        {1, {0, 0, -1, -1, 1, 1}, 3},
        {0, {1, 1, 1, 1, 1, 1}, 1},
        {1, {0, 0, 0, 0, 0, 0}, 4},
        {0, {0, 0, 0, 0, 0, 0}, 5},
        {-1, {0, 0, 0, 0, 0, 0}, -1},
    };
    test_points_open(std::vector<TestPoint>(6));
    for (const Case& c : cases) {
        set_point_owners(c.stage_teams);
        ctpt_work()->attacker_team = c.side;
        map_update(map);
        int front = -1;
        for (int i = 0; i < 6; ++i)
            if (map->control_points[i].front) front = i;
        EXPECT_EQ(front, c.front) << "side " << c.side;
    }
}

TEST_F(MapObjective, InvulnerabilityYellowUntil20SecondsThenRed) {
    owners.rule().battle_kind = kBattleKindCoop;
    set_enemy_phase(ENE_EV_MAIN);  // phase word 2
    test_points_open({TestPoint{}});
    // Static because the lambda below captures nothing, as a plain function pointer requires, and
    // such a lambda can use only variables with static storage.
    static uint32_t now = 0;  // the battle clock
    ScopedImports<HudImports> clock(hud_imports());
    clock->battle_clock_ms = [] { return now; };
    now = 0;
    // The accessor hands out a const reference to shared state. What is written here outlives the
    // test unless ene_director_reset() runs at the end.
    EneDirectorState& director = const_cast<EneDirectorState&>(ene_director());
    director.pending_kind = 1;  // an appearance waits at point 0, due at 25 s
    director.control_point = 0;
    director.due = 25000;
    EneEvent appearance;        // and a running appearance holds the point
    appearance.key = 3;
    appearance.type = ENE_EV_APPEARANCE;
    appearance.control_point = 0;
    appearance.state = appearance.request_state = 2;
    ene_event_apply(appearance);
    map_update(map);
    AetSlot& inv = map->control_points[0].slots[8];
    // The countdown is the due time less the battle clock: 25000 - 0 ms gives 25 s and yellow. At
    // clock 5000 exactly 20 s are left, and that already counts as red.
    EXPECT_FLOAT_EQ(map->control_points[0].countdown, 25.0f);
    EXPECT_STREQ(comp(inv), "inv_yel");
    now = 5000;
    map_update(map);
    EXPECT_STREQ(comp(inv), "inv_red");
    // Only the event changes here and the director is not touched, so the layout needs a running
    // appearance as well as a countdown.
    ene_find_event(3)->request_state = 3;  // the appearance ends
    map_update(map);
    EXPECT_FALSE(playing(inv));
    ene_director_reset();
    set_enemy_phase(ENE_EV_NONE);
}

TEST_F(MapObjective, ObjectiveMarkersFirstFourCarriedOnlyWhileSpotted) {
    unseen(player(5, 1, 40, 0));
    for (int i = 0; i < 5; ++i) owners.marker(6, 0).spotted_frames = 1;  // type 2: kind 1
    map_update(map);
    int shown = 0;
    for (const MapObjectiveEntry& e : map->objectives) shown += e.shown;
    EXPECT_EQ(shown, 4) << "a fifth marker is not shown";
    EXPECT_EQ(map->objectives[0].sprite, 0x20F0A);

    owners.markers_clear();
    MarkerWork& carried = owners.marker(8, 1);  // type 4, held: kind 3
    // The marker itself is spotted but player 5, who holds it, was made unseen above. The carried
    // state follows the holder, so it stays 0 until team 0 spots that player.
    carried.carrier = 5;
    carried.spotted_frames = 1;
    map_update(map);
    EXPECT_EQ(map->objectives[0].kind, 3);
    EXPECT_EQ(map->objectives[0].carried, 0) << "its holder is not spotted";
    for (int i = 1; i < 4; ++i) EXPECT_EQ(map->objectives[i].shown, 0) << "the markers gone show nothing: " << i;
    players.records[5].spotted[0] = 1;
    map_update(map);
    EXPECT_EQ(map->objectives[0].carried, 1);
    EXPECT_EQ(map->objectives[0].sprite, 0x20F5D);
}

// ---- Ally arrows, collectibles, stage-object sets.

TEST_F(MapObjective, AnAllyArrowForEachOf24PlayersAndNoMore) {
    test_points_open({TestPoint{}, TestPoint{}, TestPoint{}});  // where the arrows point
    for (int k = 0; k < 24; ++k) {
        PlayerWork& a = player(k, 0);
        // Spreads the 24 allies evenly, eight to each of the three points.
        a.target_cp = k % 3;
        a.target_cp_bits = 1;
    }
    map_update(map);
    EXPECT_EQ(map->ally_order.size(), 24);
    for (int k = 0; k < 24; ++k) EXPECT_STREQ(comp(map->ally_arrows[k].slot), "g_arrow") << k;
    // The first three pick points 0, 1, 2; players 0, 3, 6 fan out around point 0.
    EXPECT_FLOAT_EQ(map->ally_arrows[0].slot.obj->rot[2], float(M_PI));
    // Arrows aimed at the same point are set apart by a fifth of pi, about 0.6283, in the order
    // they joined. Player 3 is the second at point 0 and player 6 the third, hence one step and
    // two steps from pi.
    EXPECT_NEAR(map->ally_arrows[3].slot.obj->rot[2], float(M_PI) + 0.6283f, 1e-3);
    EXPECT_NEAR(map->ally_arrows[6].slot.obj->rot[2], float(M_PI) + 1.2566f, 1e-3);
    for (int i = 0; i < 5; ++i) map_update(map);
    EXPECT_EQ(map->ally_order.size(), 24) << "nobody is added twice";

    // A change of target: the arrow goes, and comes back one update later at the end.
    players.records[0].target_cp = 2;
    map_update(map);
    EXPECT_EQ(map->ally_order.size(), 23);
    map_update(map);
    EXPECT_EQ(map->ally_order.size(), 24);
    int last = -1;
    // Keeps the last key visited, which is the end of the order. Player 0 was first and must now
    // be there.
    map->ally_order.for_each([&](int32_t k) { last = k; });
    EXPECT_EQ(last, 0);
    // A target that names no control point gives no arrow.
    players.records[1].target_cp = 7;
    map_update(map);
    map_update(map);
    EXPECT_EQ(map->ally_order.size(), 23);
    EXPECT_EQ(map->ally_arrows[1].target, -1);
}

// The field-object manager of an Aether battle over stage 0's placements: a sprinkler and
// six transfer gates (the gates' serials 0..5 are their count values).
class MapCollectibles : public MapObjective {
protected:
    ScopedImports<ObjectiveImports> clock{objective_imports()};  // the field objects' clock
    // Copied when the fixture is built, before a test overwrites the shared rule; TearDown() puts
    // it back.
    GameRuleRecord kept = battle_setup().rule;
    AetherManager* open_field_objects() {
        // Static, so the list lasts beyond this call; it is cleared first so that a second test
        // does not add its placements to those of the first.
        static std::vector<AetherPlacement> places;
        places.clear();
        AetherPlacement p;
        p.type = 1;  // sprinkler
        p.pos = {40, 0, 0};
        places.push_back(p);
        for (int i = 0; i < 6; ++i) {
            p.type = 2;  // gate
            p.pos = {-50.0f + 10.0f * float(i), 0, 30};
            p.radius = 6;
            places.push_back(p);
        }
        clock->clock_ms = [] { return int32_t(1000); };
        std::vector<CtptStageData> data(1);
        data[0].aether = places;
        // The placements and the rule must be in place before the task opens: it takes no
        // arguments and fills the manager's lists from them at once.
        ctpt_data_install(data);
        battle_setup().rule = GameRuleRecord{};
        battle_setup().rule.battle_kind = 6;
        battle_setup().rule.detail[RULE_DETAIL_AETHER + 3] = 10;  // no crystals, no waves
        aether_task_open();
        return aether_manager();
    }
    void TearDown() override {
        // The map is released while the field objects still exist; then the tasks close, and only
        // after that are the data and the rule they used taken away.
        MapObjective::TearDown();
        close_all_tasks();
        ctpt_data_clear();
        battle_setup().rule = kept;
    }
};

// The target info's springs (sprinklers) and ND ports (gates) light while their field object
// is active: a sprinkler erupting, a gate open.
TEST_F(MapCollectibles, SpringAndPortMarkersLightWhileTheirObjectIsActive) {
    AetherManager* m = open_field_objects();
    ASSERT_NE(m, nullptr);
    AetherObj* sprinkler = m->lists[AETHER_SPRINKLER].front();
    AetherObj* gate = m->lists[AETHER_GATE].front();
    for (int state : {0, 2, 1}) {
        sprinkler->state = gate->state = state;
        for (auto [kind, obj] : {std::pair{TGIF_SPRING, sprinkler}, std::pair{TGIF_ND_PORT, gate}}) {
            TargetInfo e{};
            e.kind = kind;
            e.id = obj->key;
            // The bit is set beforehand, so states 0 and 1 pass only if building the label clears
            // it, not merely if it fails to set it.
            e.state = TGIF_ST_SPRING;  // left over from the last frame
            tgif_build_label(&e);
            EXPECT_EQ((e.state & TGIF_ST_SPRING) != 0, state == 2) << kind << " state " << state;
        }
    }
}

TEST_F(MapCollectibles, SprinklersAndGatesFollowTheirStates) {
    AetherManager* m = open_field_objects();
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(m->lists[AETHER_SPRINKLER].size(), 1u);
    ASSERT_EQ(m->lists[AETHER_GATE].size(), 6u);
    AetherObj* sprinkler = m->lists[AETHER_SPRINKLER].front();
    std::vector<AetherObj*> gates(m->lists[AETHER_GATE].begin(), m->lists[AETHER_GATE].end());
    // All objects start from state 0 whatever the task chose, so that what appears later comes
    // from the states set by the test.
    sprinkler->state = 0;
    for (AetherObj* g : gates) g->state = 0;
    map_update(map);
    EXPECT_EQ(map_collectible_find(map, sprinkler->key), nullptr) << "a quiet sprinkler is not shown";
    EXPECT_EQ(map_collectible_find(map, gates[0]->key), nullptr) << "nor a closed gate";

    sprinkler->state = 1;  // warning
    gates[1]->state = 1;   // on standby
    gates[5]->state = 2;   // open
    map_update(map);
    MapCollectibleEntry* spring = map_collectible_find(map, sprinkler->key);
    ASSERT_NE(spring, nullptr);
    EXPECT_STREQ(comp(spring->slot), "aether_notice");
    EXPECT_EQ(spring->sprite, 0x20F21);
    float at[3] = {40, 0, 0};
    map_world_to_screen(at, map, at);
    EXPECT_NEAR(spring->pos[0], at[0], 1e-3f);
    EXPECT_NEAR(spring->pos[1], at[1], 1e-3f);
    MapCollectibleEntry* standby = map_collectible_find(map, gates[1]->key);
    ASSERT_NE(standby, nullptr);
    EXPECT_EQ(standby->sprite, 0x20EDB);
    EXPECT_EQ(standby->count_sprite, 0x20ED6) << "serial 1";
    MapCollectibleEntry* open = map_collectible_find(map, gates[5]->key);
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open->sprite, 0x20EDC);
    // The count sprites follow one another: 0x20ED5 plus the serial gives 0x20ED6 for 1 and
    // 0x20ED9 for 4, where the row ends, so serial 5 is held at 4.
    EXPECT_EQ(open->count_sprite, 0x20ED9) << "serial 5 counts as 4";

    sprinkler->state = 2;  // erupting
    map_update(map);
    // A changed composition is stopped in one update and the new one started in the next.
    map_update(map);
    EXPECT_STREQ(comp(spring->slot), "aether_spring");
    EXPECT_EQ(spring->sprite, 0x20F22);
    gates[1]->state = 0;  // closed again
    map_update(map);
    EXPECT_EQ(map_collectible_find(map, gates[1]->key), nullptr);
    // Copied now because the sprinkler belongs to the manager, which is gone once the tasks close.
    const int32_t key = sprinkler->key;
    close_all_tasks();  // no manager: no group
    map_update(map);
    EXPECT_EQ(map_collectible_find(map, key), nullptr);
}

// The stage objects' sets on the map: the launchers as units (one vector entry each, sized
// at init), the lines as routes between their two ends, the spots; on the large map only
// for units without a circle.
TEST_F(MapObjective, UnitsRoutesAndSpotsFromTheStageObjects) {
    if (!task_head()) task_system_init();
    ASSERT_NE(stgobj_task_create(), nullptr);
    StgObjWork& w = *stgobj_work();
    for (float x : {20.0f, -20.0f}) {
        StgLauncher& u = w.launchers.emplace_back();
        u.pos = {x, 0, 0};
    }
    StgLine& line = w.lines.emplace_back();
    line.end[0].pos = {0, 0, 30};
    line.end[1].pos = {0, 0, -30};
    static const uint8_t kLayout[64] = {};
    StgSpot& spot = w.spots.emplace_back();
    spot.layout = kLayout;
    spot.pos = {10, 0, 10};
    // The fixture created its map before these stage objects existed, so it is released and
    // initialised again; zoom and layer are then set once more.
    map_release(map);
    map_init(0, map);  // the vectors take the sets' sizes here
    map->zoom = 1;
    map->layer = 12;
    map->zoom_level = 1;  // the large map
    map_update(map);
    auto& units = map->stage_objects[0];
    ASSERT_EQ(units.size(), 2u);
    EXPECT_EQ(units[1].used, 1);
    float at[3] = {-20, 0, 0};
    map_world_to_screen(at, map, at);
    EXPECT_NEAR(units[1].pos[0], at[0], 1e-3f);
    spr_queue_clear();
    map_units_draw(map, 0);
    map_routes_draw(map);
    map_spots_draw(map);
    const std::vector<uint32_t> v = sprites();
    EXPECT_EQ(std::count(v.begin(), v.end(), 0x20F10u), 2) << "both units, neither active nor circled";
    EXPECT_TRUE(has(v, 0x21266) && has(v, 0x20F1E) && has(v, 0x20F1D)) << "the route's line and ends";
    EXPECT_TRUE(has(v, 0x20F11)) << "the spot";
    map->zoom_level = 0;  // the minimap shows none of them
    spr_queue_clear();
    map_units_draw(map, 0);
    map_routes_draw(map);
    map_spots_draw(map);
    EXPECT_TRUE(sprites().empty());
    // A launcher gone mid-battle is dropped, not drawn at the origin.
    w.launchers.pop_back();
    map->zoom_level = 1;
    map_update(map);
    // The map's vector keeps its two entries after init. The entry without a launcher is only
    // marked unused, so the reference taken above stays good.
    EXPECT_EQ(units[1].used, 0);
    spr_queue_clear();
    map_units_draw(map, 0);
    EXPECT_EQ(sprites(), std::vector<uint32_t>{0x20F10u}) << "only the launcher still there";
    close_all_tasks();
}

// The ports (hov objects) and marker posts (ste objects) on the map: each keeps its entry,
// whose effect layout follows the object's effect level ("hov_ef" at 1, "hov_ef2" at 2: a
// change stops one and starts the other on the next update), its class (2 while disabled)
// and its relation to the own side; a port gone mid-battle is dropped, not drawn at the
// origin.
TEST_F(MapObjective, PortsAndPostsShowTheirEffectLevelsAndOwners) {
    if (!task_head()) task_system_init();
    ASSERT_NE(stgobj_task_create(), nullptr);
    StgObjWork& w = *stgobj_work();
    static uint8_t kLayouts[3][36] = {};
    const float xs[3] = {20, -20, 0};
    // The first four bytes of a port's layout are read as the float x of its position; the rest
    // stays zero. Port 1 is therefore expected at x = -20, z = 0.
    for (int i = 0; i < 3; ++i) std::memcpy(kLayouts[i], &xs[i], 4);
    for (int i = 0; i < 2; ++i) {
        StgPort& p = w.ports.emplace_back();
        p.layout = kLayouts[i];
        p.team = i;  // the own side's, the other side's
    }
    StgPort& post = w.posts.emplace_back();
    post.layout = kLayouts[2];
    post.team = -1;
    post.tgif_kind = 11;
    players.records[0].side = 0;
    map_release(map);
    map_init(0, map);  // the vectors take the sets' sizes here
    map->zoom = 1;
    map->layer = 12;
    map->zoom_level = 1;  // the large map
    auto& hov = map->stage_objects[1];
    auto& ste = map->stage_objects[2];
    ASSERT_EQ(hov.size(), 2u);
    ASSERT_EQ(ste.size(), 1u);
    // Class 0 is a port with effect level 0 and class 1 one with a higher level. A disabled port
    // is class 2 whatever its level: port 1 has level 1 in the second row and still gives 2. A
    // null effect name means that the layout is not checked in that row.
    const struct {
        int level0, level1, post_level;
        bool enabled1;
        const char *effect0, *post_effect;
        int cls0, cls1;
    } rows[] = {{1, 0, 2, true, "hov_ef", "ste_ef2", 1, 0},
                {2, 1, 1, false, "hov_ef2", "ste_ef", 1, 2},
                {0, 2, 0, true, nullptr, nullptr, 0, 1}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.level0);
        w.ports[0].effect_level = r.level0;
        w.ports[1].effect_level = r.level1;
        w.ports[1].enabled = r.enabled1;
        w.posts[0].effect_level = r.post_level;
        map_update(map);
        map_update(map);  // a changed level stops the old layout, then starts the new one
        if (r.effect0) {
            EXPECT_STREQ(comp(hov[0].slot), r.effect0);
        }
        if (r.post_effect) {
            EXPECT_STREQ(comp(ste[0].slot), r.post_effect);
        }
        EXPECT_EQ(hov[0].cls, r.cls0);
        EXPECT_EQ(hov[1].cls, r.cls1);
        EXPECT_EQ(hov[0].relation, 0) << "the own side's port";
        EXPECT_EQ(hov[1].relation, 1) << "the other side's";
        EXPECT_EQ(ste[0].relation, 2) << "a post without an owner";
    }
    float at[3] = {-20, 0, 0};
    map_world_to_screen(at, map, at);
    EXPECT_NEAR(hov[1].pos[0], at[0], 1e-3f);
    // A port gone mid-battle is dropped, not drawn at the origin.
    w.ports.pop_back();
    map_update(map);
    EXPECT_EQ(hov[1].used, 0);
    spr_queue_clear();
    for (int cls : {0, 1, 2})
        for (int rel : {0, 1, 2}) map_hov_draw(map, cls, rel);
    // The last row left port 0 at level 0, so its class 0 sprite is the only one expected from the
    // nine draw calls.
    EXPECT_EQ(sprites(), std::vector<uint32_t>{0x20EF8u}) << "only the own side's port still there";
    close_all_tasks();
}

}  // namespace
