// The avatar test screen over a small avatar data set: entry and part selection with their
// wraps, the composite avatar's parts, the free transform's rotation rule, and the display
// test loaded once per screen.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "input/pad_state.h"
#include "model/avatar.h"
#include "model/avatar_write.h"
#include "model/model_imports.h"
#include "testmenu/avttest.h"

namespace {

enum : uint32_t {
    kUp = 0x20, kDown = 0x10, kLeft = 0x80, kRight = 0x40, kSankaku = 0x100, kMaru = 0x200, kBatsu = 0x400,
    kR2 = 0x2000, kR1 = 0x8000, kStickUp = 1u << 25, kStickDown = 1u << 24,
};

PadState press(uint32_t bits, uint32_t held = 0) {
    PadState p{};
    p.pressed = p.repeat = bits;
    p.held = held | bits;
    return p;
}

// Two characters and two preset sets. Character 0: bases 0 and 1, hairs 2 and 3, face 4
// (the alternative style); character 1: base 5. Items are 100 + part.
AvatarData small_data() {
    AvatarData d = avatar_demo_data();
    d.groups.push_back(d.groups[0]);
    const AvatarPart base = d.parts[0], hair = d.parts[1];
    AvatarPart face = hair;
    face.kind = 2;
    face.flags = 0x10;
    AvatarPart other = base;
    other.group = 1;
    d.parts = {base, base, hair, hair, face, other};
    d.defaults = {{0, 2, 4, 0xFFFF, 0xFFFF, 0xFFFF}, {5, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 77}};
    return d;
}

class AvatarTestScreen : public ::testing::Test {
protected:
    void SetUp() override {
        img = avatar_write(small_data());
        ASSERT_TRUE(avatar_data_load_from(img.data(), img.size(), [](const char*) { return int32_t(-1); }));
        avatar_pool_enable();
        model_imports().avatar_part = [](uint16_t item) -> int32_t { return item >= 100 && item < 106 ? item - 100 : -1; };
        model_imports().avatar_item = [](int32_t part) -> uint16_t { return uint16_t(100 + part); };
        w = std::make_unique<AvatarTestWork>();
        avttest_init(w.get());
    }
    void TearDown() override {
        avttest_exit(w.get());
        model_imports() = model_imports_defaults();
        avatar_pool_construct();
    }
    void step(uint32_t bits, uint32_t held = 0) { avttest_step(w.get(), press(bits, held)); }
    std::vector<uint8_t> img;
    std::unique_ptr<AvatarTestWork> w;
};

TEST_F(AvatarTestScreen, EntriesAndPartsWrapAndTheCompositeFollows) {
    ASSERT_EQ(w->entry_count, 4);
    EXPECT_EQ(w->categories[0].index, 0);  // a character starts on its first base, no other part
    EXPECT_EQ(w->categories[0].count, 2);
    EXPECT_EQ(w->categories[1].index, -1);
    EXPECT_EQ(w->categories[1].count, 2);
    ASSERT_NE(w->avatars[AVT_CATEGORIES], nullptr);
    EXPECT_EQ(w->avatars[AVT_CATEGORIES]->parts[0], 0);
    EXPECT_EQ(w->avatars[AVT_CATEGORIES]->parts[1], AVATAR_LIST_END);

    // HEAD: BATSU from "no part" to the last item, MARU from the last back to "no part".
    step(kDown);
    ASSERT_EQ(w->category, 1);
    step(kBatsu);
    EXPECT_EQ(w->categories[1].index, 1);
    EXPECT_EQ(w->categories[1].item, 3);
    EXPECT_EQ(w->avatars[AVT_CATEGORIES]->parts[1], 3);
    ASSERT_NE(w->avatars[1], nullptr);  // the single-part preview
    step(kMaru);
    EXPECT_EQ(w->categories[1].index, -1);
    EXPECT_EQ(w->categories[1].item, AVT_NO_ITEM);
    EXPECT_EQ(w->avatars[1], nullptr);
    step(kMaru);
    step(kUp);
    step(kUp);  // wraps from BASE to ACCESSORY
    EXPECT_EQ(w->category, 5);

    // LEFT on entry 0 takes the last preset set; its items come from the set, an id that
    // names no part reads none, and the index stays 0.
    step(kLeft);
    EXPECT_EQ(w->entry, 3);
    EXPECT_TRUE(w->preset);
    EXPECT_EQ(w->categories[0].item, 5);
    EXPECT_EQ(w->categories[5].item, AVT_NO_ITEM);
    step(kBatsu);
    EXPECT_EQ(w->categories[5].index, 0);
    step(kRight);  // from the last entry to character 0 again, parts reset
    EXPECT_EQ(w->entry, 0);
    EXPECT_FALSE(w->preset);
    EXPECT_EQ(w->categories[0].index, 0);
    EXPECT_EQ(w->categories[1].index, -1);
    step(kLeft);
    step(kLeft);
    EXPECT_EQ(w->entry, 2);  // preset set 0
    EXPECT_EQ(w->categories[2].item, 4);
}

TEST_F(AvatarTestScreen, RotationRunsThroughWholeDegreesAndR1MovesPivotWithTheEntry) {
    const float deg = 0.017453292f;
    step(kStickDown, kR1);
    EXPECT_NEAR(w->draw.rot, 359 * deg, 1e-4);
    step(kStickUp, kR1);
    EXPECT_NEAR(w->draw.rot, 0.0f, 1e-4);  // past 359 back to 0
    for (int i = 0; i < 3; ++i) step(kStickUp, kR1);
    EXPECT_NEAR(w->draw.rot, 3 * deg, 1e-4);

    // R1 + LEFT: the entry and the pivot change in the same frame.
    const float pivot = w->draw.pivot[0];
    step(kLeft, kR1);
    EXPECT_EQ(w->entry, 3);
    EXPECT_EQ(w->draw.pivot[0], pivot - 1);
    step(kSankaku, kR1);
    EXPECT_EQ(w->draw.flags & 1u, 1u);  // flip
}

TEST_F(AvatarTestScreen, DisplayTestLoadsOnceAndLeavesWithTheScreen) {
    EXPECT_EQ(avttest_display_users(), 0);
    step(kSankaku, kR2);
    ASSERT_TRUE(w->display_test);
    avttest_layout_open(w.get());
    EXPECT_TRUE(w->layout_loaded);
    EXPECT_EQ(avttest_display_users(), 1);
    step(kSankaku, kR2);
    step(kSankaku, kR2);
    avttest_layout_open(w.get());  // on again: nothing reloaded
    EXPECT_EQ(avttest_display_users(), 1);
    // While the display test shows, the transform stands still.
    const float rot = w->draw.rot;
    step(kStickUp, kR1);
    EXPECT_EQ(w->draw.rot, rot);
    avttest_exit(w.get());
    EXPECT_EQ(avttest_display_users(), 0);
    avttest_init(w.get());  // TearDown exits once more
}

TEST(AvatarTestCallbacks, TeamColoursAndEmptyPreviewSlots) {
    EXPECT_EQ(avttest_team_colour(-3), 0xFF00DEFFu);
    EXPECT_EQ(avttest_team_colour(0), 0xFF00DEFFu);
    EXPECT_EQ(avttest_team_colour(1), 0xFFFF4646u);
    EXPECT_EQ(avttest_team_colour(9), 0xFFFF4646u);
    // A category without a part: its preview node draws nothing and does not fail.
    AvatarInst* none = nullptr;
    SprDraw s{};
    EXPECT_TRUE(avttest_cb_avatar_plain(&s, reinterpret_cast<uintptr_t>(&none)));
    EXPECT_TRUE(avttest_cb_avatar(nullptr, 0));
}

}  // namespace
