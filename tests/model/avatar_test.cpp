// Avatars without drawing: the data file and its refusals, part lists from items and the
// layers they take, the pool's keys and references, item fixes and remaps.
#include <gtest/gtest.h>

#include <cstring>

#include "base/bytes.h"
#include "model/avatar.h"
#include "model/avatar_write.h"
#include "model/model_imports.h"

namespace {

int32_t sprite_of(const char* n) {
    if (std::strcmp(n, "AVT_DEMO_BASE") == 0) return 0x500000;
    if (std::strcmp(n, "AVT_DEMO_HAIR") == 0) return 0x500001;
    return -1;
}

class AvatarTest : public ::testing::Test {
protected:
    void SetUp() override {
        AvatarData d = avatar_demo_data();
        AvatarPart eyes2;  // a colour-2-only layer on a kind-2 part
        d.layers.push_back({-1, 5, "AVT_DEMO_EYES2", 0, 0, 2, 0, 0});
        eyes2.lists = {{3}};
        eyes2.kind = 2;
        d.parts.push_back(eyes2);
        img = avatar_write(d);
        ASSERT_TRUE(avatar_data_load_from(img.data(), img.size(), sprite_of));
        avatar_pool_enable();
        // Items 100 + n name part n; item 1894 names a kind-5 part (none here).
        model_imports().avatar_part = [](uint16_t item) -> int32_t { return item >= 100 && item < 110 ? item - 100 : -1; };
        model_imports().avatar_item = [](int32_t part) -> uint16_t { return uint16_t(100 + part); };
    }
    void TearDown() override {
        model_imports() = model_imports_defaults();
        avatar_pool_construct();
    }
    std::vector<uint8_t> img;
};

TEST_F(AvatarTest, DataAndLayersFromItems) {
    ASSERT_EQ(avatar_part_count(), 3);
    EXPECT_EQ(avatar_data()->layers[0].sprite_id, 0x500000);
    EXPECT_EQ(avatar_data()->layers[2].sprite_id, -1);  // not in the dictionary
    EXPECT_EQ(*avatar_group_colour(0, 1), 0xFF906040u);
    EXPECT_EQ(avatar_group_colour(0, 2), nullptr);
    EXPECT_EQ(avatar_group_defaults(0)[1], 1);
    EXPECT_EQ(avatar_default_part(avatar_part_get(1), 0), 1);
    EXPECT_EQ(avatar_group_step(-4, 3), -150);
    EXPECT_EQ(avatar_group_step(4, 3), 140);
    EXPECT_EQ(avatar_group_step(2, 6), 40);
    EXPECT_EQ(avatar_group_step(1, 15), 0);
    EXPECT_EQ(avatar_group_step(5, 0), 0);
    const uint16_t items[6] = {100, 101, 102, 0, 0, 0};
    AvatarInst* a = nullptr;
    avatar_set_parts(&a, items);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->parts[0], 0);  // the base first
    EXPECT_EQ(a->group, 0);
    EXPECT_EQ(a->variant, 0);
    EXPECT_EQ(a->colour, 0xFFE0B090u);
    // Layers by draw order: eyes2 (5) is kept only for colour variant 2, eyes (20) only for 1.
    ASSERT_EQ(a->layer_count, 2);
    EXPECT_EQ(a->layers[0], 0);
    EXPECT_EQ(a->layers[1], 1);
    a->variant = 1;
    avatar_collect_sprites(a);
    ASSERT_EQ(a->layer_count, 3);
    EXPECT_EQ(a->layers[1], 2);  // order 20 between 10 and 30
    EXPECT_EQ(avatar_group_of_items(items), 0);
    EXPECT_TRUE(avatar_release(&a));
    EXPECT_EQ(a, nullptr);
}

TEST_F(AvatarTest, RefusedFiles) {
    struct Case {
        const char* what;
        size_t at;
        uint32_t value;
    } cases[] = {
        {"group table past the end", 4, uint32_t(img.size())},
        {"part count huge", 16, 0x7FFFFFFFu},
        {"layer table past the end", 36, uint32_t(img.size() - 8)},
        {"layer name past the end", bytes::get_u32le(&img[36]) + 8, uint32_t(img.size() + 3)},
        {"layer draw order above 99", bytes::get_u32le(&img[36]) + 4, 100},
        {"group colours past the end", bytes::get_u32le(&img[4]) + 28, uint32_t(img.size() - 2)},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bad = img;
        bytes::put_u32le(&bad[c.at], c.value);
        AvatarData out;
        std::string err;
        EXPECT_FALSE(avatar_parse(bad.data(), bad.size(), nullptr, out, err)) << c.what;
    }
    // A layer list naming a record outside the layer table.
    std::vector<uint8_t> bad = img;
    const uint32_t list = bytes::get_u32le(&img[28]);
    const uint32_t arr = bytes::get_u32le(&img[list + 4]);
    bytes::put_u32le(&bad[arr], bytes::get_u32le(&img[36]) + 3);
    AvatarData out;
    std::string err;
    EXPECT_FALSE(avatar_parse(bad.data(), bad.size(), nullptr, out, err));
    EXPECT_FALSE(avatar_parse(img.data(), 30, nullptr, out, err));
}

TEST_F(AvatarTest, PoolKeysReferencesFixesAndRemaps) {
    std::vector<AvatarInst*> made;
    for (int i = 0; i < AVATAR_POOL; ++i) made.push_back(avatar_create(i));
    for (AvatarInst* a : made) ASSERT_NE(a, nullptr);
    EXPECT_EQ(avatar_create(99), nullptr);  // the 34th
    AvatarInst* found = avatar_find(7);
    ASSERT_EQ(found, made[7]);
    EXPECT_TRUE(avatar_release(&found));
    EXPECT_EQ(avatar_pool_used(), AVATAR_POOL);
    AvatarInst* again = made[7];
    EXPECT_TRUE(avatar_release(&again));
    EXPECT_EQ(avatar_pool_used(), AVATAR_POOL - 1);
    EXPECT_FALSE(avatar_target_slot_free(40));
    // A missing base and a hair in the base's place are replaced by the group's defaults.
    uint16_t items[6] = {101, 0, 0, 0, 0, 0};
    EXPECT_EQ(avatar_fix_items(items), 2);
    EXPECT_EQ(items[0], 100);
    EXPECT_EQ(items[1], 101);
    uint8_t rec[12] = {};
    bytes::put_u16le(rec + 4, 1894);
    avatar_migrate_items(rec);
    EXPECT_EQ(bytes::get_u16le(rec + 10), 9355);
    bytes::put_u16le(rec + 4, 0);
    bytes::put_u16le(rec + 10, 7342);
    avatar_migrate_items(rec);
    EXPECT_EQ(bytes::get_u16le(rec + 4), 9367);
}

}  // namespace

// A pilot without any avatar item (a bot) takes a default set by its key, so the pilots of
// a battle differ; a pilot's own items (mended) come first.
TEST_F(AvatarTest, APilotWithoutItemsTakesADefaultSetByItsKey) {
    AvatarData d = avatar_demo_data();
    AvatarPart hair2 = d.parts[1];
    d.parts.push_back(hair2);  // part 2: a second hair
    d.defaults = {{0, 1, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF}, {0, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF},
                  {0, 2, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF}};
    const std::vector<uint8_t> three = avatar_write(d);
    ASSERT_TRUE(avatar_data_load_from(three.data(), three.size(), sprite_of));
    const uint16_t none[6] = {0, 0xFFFF, 0, 0, 0, 0}, own[6] = {100, 101, 0, 0, 0, 0};
    const struct {
        int key;
        const uint16_t* items;
        uint16_t second;  // the part after the base
    } cases[] = {{3, none, 1}, {4, none, AVATAR_LIST_END}, {5, none, 2}, {7, none, AVATAR_LIST_END}, {4, own, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "key " << c.key << (c.items == own ? ", own items" : ""));
        AvatarInst* a = nullptr;
        ASSERT_TRUE(avatar_create_from_items_or_default(&a, c.key, c.items));
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->key, c.key);
        EXPECT_EQ(a->parts[0], 0);
        EXPECT_EQ(a->parts[1], c.second);
        EXPECT_TRUE(avatar_release(&a));
    }
}
