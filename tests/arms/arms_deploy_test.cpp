// Requested shots and deployed arms: the request waits for the motion's action frame,
// the confirmed deploy places items through the item code and tells the others, the
// placement limits; replays that place items or nothing.
#include "arms_fixture.h"
#include "player/player_system.h"

namespace {

struct Items {
    static std::vector<ArmsItemCreate> made;
    static int count_of_kind;
    static uint32_t create(const ArmsItemCreate& c) {
        made.push_back(c);
        return 0x20000000u | uint32_t(made.size());
    }
    static int count(int, int) { return count_of_kind; }
};
std::vector<ArmsItemCreate> Items::made;
int Items::count_of_kind = 0;

class ArmsDeploy : public ArmsFixture {
protected:
    void SetUp() override {
        ArmsFixture::SetUp();
        Items::made.clear();
        Items::count_of_kind = 0;
        ArmsLinks l;
        l.queued_form = SeenForms::note;
        l.item_create = Items::create;
        l.item_count_of = Items::count;
        arms_set_links(l);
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
    EXPECT_TRUE(Items::made.empty());
    const int rounds = u.current->rounds;
    // The movement keeps the arms motion's flag up every frame while it plays.
    u.flags |= aflag::SPECIAL;
    frame();  // no action frame yet: still waiting
    EXPECT_TRUE(Items::made.empty());
    EXPECT_TRUE(u.flags & aflag::BLOCKED);
    u.flags |= aflag::SPECIAL | aflag::CONFIRMED;  // the motion reached its action frame
    frame();
    ASSERT_EQ(Items::made.size(), 1u);
    EXPECT_EQ(Items::made[0].kind, 0);
    EXPECT_EQ(u.current->rounds, rounds - 1);
    auto all = SeenForms::of<NetForm_Shot2>();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[1]->type, 0);
    EXPECT_EQ(all[1]->item, 0x20000001u);
    EXPECT_FALSE(u.flags & aflag::BLOCKED);
}

TEST_F(ArmsDeploy, AGrenadeVolleyThrowsOneItemPerCount) {
    ArmsRecord r = weapon(9, 3, 1, 60, 0, 48);
    r.params[3] = 5.0f;
    install_table({{60, r}});  // arms 60 places item kind 1
    ArmsUnit& u = make_unit({60});
    EXPECT_TRUE(arms_deploy_fire(u));
    EXPECT_EQ(Items::made.size(), 5u);
    EXPECT_EQ(u.current->shot_timer, u.current->frames_per_shot);
}

TEST_F(ArmsDeploy, PlacementLimitsRefuseWithoutATargetOrOverTheCount) {
    ArmsRecord r = weapon(9, 2, 1, 60, 0, 59);
    install_table({{291, r}, {502, r}});  // kinds 51 (needs a target, count below the magazine) and 83
    const Vec3 p = {0, 0, 0};
    ItemPlaceRequest q;
    q.owner = 0;
    q.arms_id = 291;
    q.position = &p;
    EXPECT_EQ(arms_place_item(q, {0, 0, 1}, nullptr), OBJ_HANDLE_NONE);  // no target
    q.target = obj_handle_make(OBJ_KIND_PLAYER, 5);
    EXPECT_NE(arms_place_item(q, {0, 0, 1}, nullptr), OBJ_HANDLE_NONE);
    Items::count_of_kind = 2;
    EXPECT_EQ(arms_place_item(q, {0, 0, 1}, nullptr), OBJ_HANDLE_NONE);  // the magazine's worth is out
    q.arms_id = 502;
    Items::count_of_kind = 1;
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
    EXPECT_TRUE(Items::made.empty());
    r.arms_id = 87;
    r.item = 0x20000077u;
    EXPECT_TRUE(arms_task_apply(r));
    ASSERT_EQ(Items::made.size(), 1u);
    EXPECT_EQ(Items::made[0].handle, 0x20000077u);  // the item takes the handle it has on the shooter's cabinet
    // Without the task nothing is replayed.
    close_all_tasks();
    EXPECT_FALSE(arms_task_apply(r));
}

}  // namespace
