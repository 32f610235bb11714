// The map's pools and pooled lists: lowest free slot first, the head's slot, and every
// list refusing in itself once full.
#include <gtest/gtest.h>

#include "render/screen.h"
#include "hud/map_hud.h"

namespace {

TEST(MapPool, LowestFreeSlotFirstAndForeignPointersIgnored) {
    PoolAlloc<int64_t, 40> pool;  // not a multiple of 32: the last word has spare bits
    void* p[40];
    for (int i = 0; i < 40; ++i) ASSERT_NE(p[i] = pool.allocate(), nullptr);
    EXPECT_EQ(pool.allocate(), nullptr);  // full, although the bit map has room
    pool.release(p[3]);
    pool.release(p[35]);
    EXPECT_EQ(pool.allocate(), p[3]);
    EXPECT_EQ(pool.allocate(), p[35]);
    int64_t outside = 0;
    pool.release(&outside);
    pool.release(reinterpret_cast<char*>(p[5]) + 1);  // inside but not an element
    EXPECT_EQ(pool.in_use(), 40);
}

TEST(MapPool, AListsHeadTakesOneSlot) {
    PoolList<int32_t, 25> list;
    for (int i = 0; i < 24; ++i) ASSERT_NE(list.emplace_back(), nullptr) << i;
    EXPECT_EQ(list.emplace_back(), nullptr);
    EXPECT_EQ(list.size(), 24);
    EXPECT_EQ(list.pool().in_use(), 25);
}

class MapLists : public testing::Test {
protected:
    MapHud* map = nullptr;
    void SetUp() override {
        screen_set_output_size(320, 240);  // the map centres on the screen
        ASSERT_TRUE(map_create(&map));
    }
    void TearDown() override {
        map_release(map);
        map_destroy(map);
    }
};

TEST_F(MapLists, EveryListRefusesWhenFullAndAcceptsAgainAfterAnErase) {
    // Collectibles: 128.
    for (int i = 0; i < kMapCollectibleCap; ++i) {
        MapCollectibleEntry* e = map_collectible_add(map);
        ASSERT_NE(e, nullptr);
        e->key = i;
    }
    EXPECT_EQ(map_collectible_add(map), nullptr);
    EXPECT_EQ(map->collectibles.size(), kMapCollectibleCap);
    map->collectibles.erase(map_collectible_find(map, 7));
    EXPECT_NE(map_collectible_add(map), nullptr);
    // Sensors: 120 in each of the six lists.
    for (int list = 0; list < 6; ++list) {
        for (int i = 0; i < kMapSensorCap; ++i) ASSERT_NE(map_sensor_add(map, list), nullptr);
        EXPECT_EQ(map_sensor_add(map, list), nullptr);
    }
    EXPECT_EQ(map_sensor_add(map, 6), nullptr);
    // Strikes: 256.
    for (int i = 0; i < kMapStrikeCap; ++i) ASSERT_NE(map_strike_entry_new(map), nullptr);
    EXPECT_EQ(map_strike_entry_new(map), nullptr);
    EXPECT_EQ(map->strikes->size(), kMapStrikeCap);
}

TEST_F(MapLists, CollectibleDefaultsAndFindReturnsTheOlder) {
    MapCollectibleEntry* a = map_collectible_add(map);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->slot.obj, nullptr);
    EXPECT_EQ(a->sprite, -1);
    EXPECT_EQ(a->count_sprite, -1);
    EXPECT_EQ(a->key, 0);
    EXPECT_EQ(a->count, -1);
    a->key = 9;
    MapCollectibleEntry* b = map_collectible_add(map);
    b->key = 9;
    EXPECT_EQ(map_collectible_find(map, 9), a);
    EXPECT_EQ(map_collectible_find(map, 10), nullptr);
}

TEST_F(MapLists, EntriesReleaseTheirLayoutsWhenErasedOrDestroyed) {
    // Layout objects held by pooled entries and stage-object arrays are freed by the
    // containers exactly once: on erase, on shrink and when the map is destroyed (a double
    // free or a use after free stops the sanitised run).
    MapSensorEntry* s = map_sensor_add(map, 0);
    aet_obj_create_array(s->slots, 2);
    MapCollectibleEntry* c = map_collectible_add(map);
    aet_obj_create_array(&c->slot, 1);
    MapStrikeEntry* k = map_strike_entry_new(map);
    aet_obj_create_array(&k->slot, 1);
    map_stage_objects_resize(map, 1, 3);
    for (auto& e : map->stage_objects[1]) aet_obj_create_array(&e.slot, 1);
    map_stage_objects_resize(map, 1, 1);
    EXPECT_EQ(map->stage_objects[1].size(), 1u);
    map_collectible_add(map);
    map->collectibles.erase(c);
    EXPECT_EQ(map->collectibles.size(), 1);
}

}  // namespace
