// Thrown items on the demo stage's collision: landing on the ground, sticking to a fake
// robot's part and coming loose when the part goes, bounces and the sticky grenade's
// fly-by sound.
#include <memory>
#include <string>

#include "base/objhandle.h"
#include "fake_objowner.h"
#include "field_fixture.h"
#include "stage/colworld.h"
#include "stage/fldcol.h"
#include "support/demo_field.h"

namespace {

class ItemStage : public ItemFixture {
protected:
    DemoFieldRoot root;
    ColWorld world;
    ColBody* field = nullptr;
    ColBody* robot = nullptr;
    std::unique_ptr<FakeObjOwners> owners;

    void SetUp() override {
        ItemFixture::SetUp();
        std::string err;
        ASSERT_TRUE(root.open("qvd_item_", &err)) << err;
        fldcol_init();
        colworld_attach(&world);
        const ColShapeTag tag = {2, 0, 1, 0, 0, nullptr};
        ASSERT_TRUE(colbody_add_mesh(&tag, &field, {0, 2, 0, 0, false}));  // the demo field
        // Player 3's robot: a sphere of radius 1 at (0, 1, -20), its part 0 placed there.
        ASSERT_TRUE(colbody_create(&robot, 0, 1, -20, 1, 0, nullptr));
        colbody_set_owner(&robot, obj_handle_make(OBJ_KIND_PLAYER, 3));
        colbody_set_transform(nullptr, &robot, nullptr, nullptr);
        owners = std::make_unique<FakeObjOwners>();
        Mat4 part;
        mat_identity(part);
        mat_translate(part, 0, 1, -20);
        owners->world.player_part[3] = part;
    }
    void TearDown() override {
        close_all_tasks();
        owners.reset();
        colbody_destroy(&robot);
        colbody_destroy(&field);
        colworld_attach(nullptr);
        fldcol_shutdown();
        root.close();
        ItemFixture::TearDown();
    }

    ItemWork* fly(uint32_t key, int frames, int until_state) {
        for (int i = 0; i < frames; ++i) {
            ItemWork* it = item_get(key);
            if (!it || it->state == until_state) return it;
            frame();
        }
        return item_get(key);
    }
};

TEST_F(ItemStage, AThrownMineLandsOnTheGroundAndReportsItsDeploy) {
    // An anti-tank mine thrown forward and up from 5 units above the ground.
    const uint32_t key = item_place(request(0, 1, {-50, 5, 60}, {0, 0.5f, 0.866f}, 12));
    ASSERT_NE(key, ITEM_KEY_NONE);
    ItemWork* it = fly(key, 600, 1);
    ASSERT_NE(it, nullptr);
    EXPECT_EQ(it->state, 1);
    EXPECT_NEAR(it->pos.y, 0.0f, 0.05f);
    EXPECT_EQ(it->slide, -1.0f);
    EXPECT_EQ(it->attach, ITEM_KEY_NONE);  // the static field is not an object to stick to
    auto ups = links->of<NetForm_UpdateItem2>();
    ASSERT_EQ(ups.size(), 1u);
    EXPECT_EQ(ups[0]->stat, 1);
    EXPECT_TRUE(ups[0]->hdr_flag & kNetFlagReliable);  // forced
    EXPECT_EQ(links->cue_count(65845), 1);             // the kind's deploy cue
}

TEST_F(ItemStage, AMineSticksToARobotPartAndComesLooseWhenThePartGoes) {
    // A directional mine (lands on its first hit) thrown at player 3's robot.
    const uint32_t key = item_place(request(0, 57, {0, 1, -10}, {0, 0, -1}, 600));
    ItemWork* it = fly(key, 60, 1);
    ASSERT_NE(it, nullptr);
    ASSERT_EQ(it->state, 1);
    EXPECT_EQ(it->attach, obj_handle_make(OBJ_KIND_PLAYER, 3));
    EXPECT_NEAR(it->attach_pos.z, 1.0f, 0.05f);  // the sphere's near side, in the part's space
    // The robot moves: the item follows its part.
    Mat4 moved;
    mat_identity(moved);
    mat_translate(moved, 5, 1, -20);
    owners->world.player_part[3] = moved;
    frame();
    EXPECT_NEAR(item_get(key)->pos.x, 5.0f, 1e-3f);
    // The part is gone: the item frees itself.
    owners->world.player_part.erase(3);
    frame();
    ASSERT_NE(item_get(key), nullptr);
    EXPECT_EQ(item_get(key)->attach, ITEM_KEY_NONE);
}

TEST_F(ItemStage, ReleasingAStuckItemDropsItAndReportsForTheCause) {
    const uint32_t key = item_place(request(0, 57, {0, 1, -10}, {0, 0, -1}, 600));
    ASSERT_EQ(fly(key, 60, 1)->attach, obj_handle_make(OBJ_KIND_PLAYER, 3));
    const size_t before = links->of<NetForm_UpdateItem2>().size();
    // Released by an item of player 0's that no longer exists: its key still names the cause.
    item_detach(*item_get(key), item_key_make(0, 4, 1234));
    EXPECT_EQ(item_get(key)->state, 5);
    EXPECT_EQ(links->of<NetForm_UpdateItem2>().size(), before + 1);
    // A cause of player 3 (not simulated here): no report.
    item_get(key)->attach = obj_handle_make(OBJ_KIND_PLAYER, 3);
    item_detach(*item_get(key), item_key_make(3, 4, 1235));
    EXPECT_EQ(links->of<NetForm_UpdateItem2>().size(), before + 1);
    // It falls back to the ground and deploys again.
    ItemWork* it = fly(key, 600, 1);
    ASSERT_NE(it, nullptr);
    EXPECT_EQ(it->state, 1);
}

TEST_F(ItemStage, ABounceKeepsItsSpeedWithinLimits) {
    // Straight into the demo box's west wall at x = 10: a wall is too steep to rest on.
    const uint32_t key = item_place(request(3, 1, {0, 4, 15}, {1, 0, 0}, 1200));
    ItemWork* it = item_get(key);
    for (int i = 0; i < 30 && !(it->flags & IF_HIT); ++i) frame();
    ASSERT_TRUE(it->flags & IF_HIT);
    EXPECT_LE(it->speed, 0.1f + 1e-6f);
    EXPECT_GE(it->speed, 0.02f - 1e-6f);
    EXPECT_LT(it->vel.x, 0.0f);  // turned back off the wall
    EXPECT_LT(it->pos.x, 10.0f);
}

TEST_F(ItemStage, AStickyGrenadesFlyBySoundPlaysOncePerPass) {
    links->have_eye = true;
    links->eye = {20, 3, 0};
    // Player 3's grenade flies past the camera; this cabinet's own grenade never sounds.
    ASSERT_NE(item_place(request(3, 26, {0, 3, 0}, {1, 0, 0}, 600)), ITEM_KEY_NONE);
    ASSERT_NE(item_place(request(0, 26, {0, 3, 5}, {1, 0, 0}, 600)), ITEM_KEY_NONE);
    frame(10);
    EXPECT_EQ(links->cue_count(65920), 1);  // player 3's, once
}

}  // namespace
