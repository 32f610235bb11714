// Requested shots and deployed arms: the request waits for the motion's action frame,
// the confirmed deploy places items through the item code and tells the others, the
// placement limits; replays that place items or nothing.
#include "arms_fixture.h"
#include "field/item.h"
#include "field/item_table.h"
#include "player/player_system.h"

namespace {

// The live items the item code holds, in list order.
std::vector<const ItemWork*> live_items() {
    std::vector<const ItemWork*> out;
    item_for_each(
        [](ItemWork& it, void* u) {
            if (it.flags & IF_LIVE) static_cast<std::vector<const ItemWork*>*>(u)->push_back(&it);
            return true;
        },
        &out);
    return out;
}

class ArmsDeploy : public ArmsFixture {
protected:
    void SetUp() override {
        ArmsFixture::SetUp();
        item_table_install(item_table_demo(0));
        item_serial_reset(0);
        item_task_open();
        ASSERT_NE(item_task_work(), nullptr);
    }
    void TearDown() override {
        ArmsFixture::TearDown();
        item_table_clear();
    }
};

TEST_F(ArmsDeploy, ARequestWaitsForTheActionFrameThenPlaces) {
    // Arms 87 places item kind 0; class 9 deploys through a request.
    ArmsRecord r = weapon(9, 3, 1, 60, 0, 14);
    r.bullet_speed = 0.0f;
    install_table({{87, r}});
    ArmsUnit& u = make_unit({87});
    fire(u, true);
    frame();
    auto req = SeenForms::of<NetForm_Shot2>();
    ASSERT_EQ(req.size(), 1u);
    EXPECT_EQ(req[0]->type, 1);
    EXPECT_TRUE(u.flags & aflag::BLOCKED);
    EXPECT_TRUE(live_items().empty());
    const int rounds = u.current->rounds;
    // The movement keeps the arms motion's flag up every frame while it plays.
    u.flags |= aflag::SPECIAL;
    frame();  // no action frame yet: still waiting
    EXPECT_TRUE(live_items().empty());
    EXPECT_TRUE(u.flags & aflag::BLOCKED);
    u.flags |= aflag::SPECIAL | aflag::CONFIRMED;  // the motion reached its action frame
    frame();
    const auto placed = live_items();
    ASSERT_EQ(placed.size(), 1u);
    EXPECT_EQ(placed[0]->def_index, 0);
    EXPECT_EQ(placed[0]->owner, 0);
    EXPECT_EQ(u.current->rounds, rounds - 1);
    auto all = SeenForms::of<NetForm_Shot2>();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[1]->type, 0);
    EXPECT_EQ(all[1]->item, placed[0]->key);
    EXPECT_FALSE(u.flags & aflag::BLOCKED);
}

TEST_F(ArmsDeploy, AGrenadeVolleyThrowsOneItemPerCount) {
    ArmsRecord r = weapon(9, 3, 1, 60, 0, 48);
    r.params[3] = 5.0f;
    install_table({{60, r}});  // arms 60 places item kind 1
    ArmsUnit& u = make_unit({60});
    EXPECT_TRUE(arms_deploy_fire(u));
    EXPECT_EQ(live_items().size(), 5u);
    EXPECT_EQ(u.current->shot_timer, u.current->frames_per_shot);
}

TEST_F(ArmsDeploy, PlacementLimitsRefuseWithoutATargetOrOverTheCount) {
    ArmsRecord r = weapon(9, 2, 1, 60, 0, 59);
    install_table({{291, r}, {502, r}});  // kinds 51 (needs a target, count below the magazine) and 83
    const Vec3 p = {0, 0, 0};
    ArmsPlaceRequest q;
    q.owner = 0;
    q.arms_id = 291;
    q.position = &p;
    EXPECT_EQ(arms_place_item(q, {0, 0, 1}, nullptr), OBJ_HANDLE_NONE);  // no target
    // Kind 51 is a bit, which needs its launcher on the owner's robot; without the bits'
    // behaviour placed ones stay to be counted.
    item_kind_set_hooks(16, nullptr, nullptr, nullptr);
    q.target = obj_handle_make(OBJ_KIND_PLAYER, 5);
    EXPECT_NE(arms_place_item(q, {0, 0, 1}, nullptr), OBJ_HANDLE_NONE);
    EXPECT_NE(arms_place_item(q, {0, 0, 1}, nullptr), OBJ_HANDLE_NONE);
    EXPECT_EQ(arms_place_item(q, {0, 0, 1}, nullptr), OBJ_HANDLE_NONE);  // the magazine's worth is out
    item_bit_register();
    q.arms_id = 502;
    EXPECT_NE(arms_place_item(q, {0, 0, 1}, nullptr), OBJ_HANDLE_NONE);
    EXPECT_EQ(arms_place_item(q, {0, 0, 1}, nullptr), OBJ_HANDLE_NONE);  // kind 83: one at a time
    q.arms_id = 9999;
    EXPECT_EQ(arms_item_kind(9999), -1);
    EXPECT_EQ(arms_place_item(q, {0, 0, 1}, nullptr), OBJ_HANDLE_NONE);
}

TEST_F(ArmsDeploy, ReplaysPlaceItemsOrDoNothingByGroup) {
    ArmsRecord mine = weapon(9, 3, 1, 60, 0, 14);
    ArmsRecord none = weapon(1, 3, 1, 60, 0, 18);
    install_table({{87, mine}, {30, none}});
    PlayerShotRequest r;
    r.owner = 2;
    r.arms_id = 30;
    r.velocity = {0, 0, -10};
    EXPECT_TRUE(arms_task_apply(r));
    EXPECT_EQ(pool->live, 0);
    EXPECT_TRUE(live_items().empty());
    r.arms_id = 87;
    r.item = item_key_make(2, 0, 0x77);
    EXPECT_TRUE(arms_task_apply(r));
    const auto placed = live_items();
    ASSERT_EQ(placed.size(), 1u);
    EXPECT_EQ(placed[0]->key, r.item);  // the item takes the key it has on the shooter's cabinet
    // Without the task nothing is replayed.
    close_all_tasks();
    EXPECT_FALSE(arms_task_apply(r));
}

}  // namespace
