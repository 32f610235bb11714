// Requested-arms supply objects: set-up, the gauge and its additions, the use and
// withdrawal cycle, remote owners, notices, and the release of an object whose owner
// has left.
#include "arms/reqarms.h"
#include "arms_fixture.h"
#include "base/mtxstack.h"
#include "core/gameflow.h"
#include "model/robdata_write.h"
#include "model/scnobj.h"
#include "objective/ctpt.h"
#include "objective/ctpt_data.h"
#include "objective/ctpt_query.h"
#include "objective/stage_info.h"

namespace {

constexpr int kCall = 557, kPlain = 60;

class ReqArms : public ArmsFixture {
protected:
    ArmsPlayers& rp = players;
    ReqArmsWork* obj = nullptr;
    void SetUp() override {
        ArmsFixture::SetUp();
        rp.records[2].flags |= pflag::ENTERED;  // another cabinet's player
        for (int i : {0, 2}) rp.records[size_t(i)].state = 5;  // in the battle
        rp.records[2].team = 1;
        ArmsRecord r = weapon(1, 5, 0, 60, 0);
        r.param8 = 0x100;
        r.params[7] = 2.0f;  // two seconds of use
        install_table({{kCall, r}, {kPlain, weapon(1, 5, 0, 60, 0)}});
        ASSERT_TRUE(reqarms_task_open());
        reqarms_clear_notice_word();
    }
    void TearDown() override {
        ArmsFixture::TearDown();
        ctpt_data_clear();
    }
    void run(int frames) {
        for (int i = 0; i < frames; ++i) frame();
    }
};

TEST_F(ReqArms, SetUpNeedsARequestedArms) {
    ASSERT_TRUE(reqarms_create(&obj, 0));
    EXPECT_FALSE(reqarms_create(&obj, 0));  // the holder is taken
    EXPECT_EQ(reqarms_count(), 1);
    EXPECT_FALSE(reqarms_setup(obj, kPlain));
    EXPECT_FALSE(reqarms_setup(obj, 1011));
    EXPECT_FALSE(obj->flags & rqflag::ACTIVE);
    ASSERT_TRUE(reqarms_setup(obj, kCall));
    EXPECT_EQ(obj->active_limit, 2.0f);
    EXPECT_EQ(obj->model, 4338688u);
    // An inactive object takes notices without doing anything.
    ReqArmsWork* other = nullptr;
    ASSERT_TRUE(reqarms_create(&other, 2));
    EXPECT_TRUE(reqarms_schedule_notice(&other));
    EXPECT_EQ(other->notice_countdown, 0);
}

// The gauge fills at 0.4 of its pace in a co-operative battle.
TEST_F(ReqArms, CoOperativeBattleSlowsTheGauge) {
    ASSERT_TRUE(reqarms_create(&obj, 0));
    ASSERT_TRUE(reqarms_setup(obj, kCall));
    const float plain = obj->gauge_scale;
    const int32_t was = game_flow().play_type;
    game_flow().play_type = 7;
    ASSERT_TRUE(reqarms_setup(obj, kCall));
    EXPECT_FLOAT_EQ(obj->gauge_scale, plain * 0.4f);
    game_flow().play_type = was;
}

TEST_F(ReqArms, GaugeFillsByControlPointsAndKills) {
    ASSERT_TRUE(reqarms_create(&obj, 0));
    ASSERT_TRUE(reqarms_setup(obj, kCall));
    run(60);  // no control-point total: no time rate
    EXPECT_EQ(obj->gauge, 0.0f);
    // The demo stage's control points: team 0 holds some of them.
    ctpt_data_install(ctpt_data_demo());
    stage_info_task_open();
    ctpt_task_open();
    ASSERT_NE(ctpt_work(), nullptr);
    frame();
    ASSERT_GT(ctpt_count_owned(0), 0);
    run(60);  // owned x 0.15 / total a second, added up
    EXPECT_GT(obj->gauge, 0.0f);
    EXPECT_LT(obj->gauge, 100.0f);
    reqarms_on_kill(1.0f, &obj);  // a full share fills it in the next update
    frame();
    EXPECT_EQ(obj->gauge, 100.0f);
    EXPECT_TRUE(obj->flags & rqflag::FULL);
    EXPECT_EQ(reqarms_notice_word() & 0x10u, 0x10u);  // this cabinet's pilot
}

TEST_F(ReqArms, UseDeployAndWithdrawCycle) {
    ASSERT_TRUE(reqarms_create(&obj, 0));
    ASSERT_TRUE(reqarms_setup(obj, kCall));
    reqarms_on_kill(1.0f, &obj);
    frame();
    ASSERT_TRUE(reqarms_request_use(&obj));
    frame();
    EXPECT_TRUE(reqarms_is_deployed(obj));
    EXPECT_EQ(obj->gauge, 0.0f);
    ASSERT_TRUE(reqarms_begin_deploy(obj, nullptr));
    run(25);  // 0.3 s of descent
    EXPECT_EQ(obj->state, 3);
    run(120);  // the two seconds of use run out: withdrawal
    EXPECT_FALSE(reqarms_is_deployed(obj));
    EXPECT_EQ(obj->state, 0);
    EXPECT_EQ(obj->active_time, 0.0f);
}

// A scene-object file holding, up to the object `id` names, objects of one "BODY" node.
bool install_one_node_object(uint32_t id) {
    std::vector<OsoWriteDesc> descs(size_t((id >> 8) & 0xFFFu) + 1);
    for (OsoWriteDesc& d : descs) {
        OsoWriteEntry e;
        OsoWriteNode n;
        n.name = "BODY";
        e.roots.push_back(n);
        d.entries.push_back(e);
    }
    const std::vector<uint8_t> img = oso_file_write(descs);
    return oso_install_file(int(id >> 20), img.data(), img.size());
}

// The supply object shows as its model's scene object while it is out (placed where the
// object is) and the object goes with the withdrawal.
TEST_F(ReqArms, TheDeployedObjectStandsAsItsSceneObjectUntilWithdrawn) {
    const uint32_t model = reqarms_model_of(kCall);
    ASSERT_NE(model, 0u);
    mtx_init();
    ASSERT_TRUE(install_one_node_object(model));
    oso_pool_init();
    ASSERT_TRUE(reqarms_create(&obj, 0));
    ASSERT_TRUE(reqarms_setup(obj, kCall));
    reqarms_on_kill(1.0f, &obj);
    frame();
    ASSERT_TRUE(reqarms_request_use(&obj));
    frame();
    ASSERT_TRUE(reqarms_begin_deploy(obj, nullptr));
    run(25);
    ASSERT_NE(obj->instance, 0u) << "no scene object for the deployed supply";
    const OsoInstance* inst = oso_get_instance(obj->instance);
    ASSERT_NE(inst, nullptr);
    Vec3 at{};
    oso_get_node_world(0, obj->instance, &at, nullptr, nullptr);
    EXPECT_NEAR(at.x, obj->pos.x, 1e-3f);
    EXPECT_NEAR(at.z, obj->pos.z, 1e-3f);
    run(120);
    EXPECT_EQ(obj->state, 0);
    EXPECT_EQ(obj->instance, 0u);
    EXPECT_EQ(oso_live_count(), 0) << "the withdrawn object's scene object stayed";
    oso_pool_exit();
}

// Every deployment brings its arrival effect; none outlives its withdrawal, so repeated
// deployments leave the scene-object pool empty each time.
TEST_F(ReqArms, EachDeploymentsArrivalEffectGoesWithItsWithdrawal) {
    constexpr uint32_t kArrival = 3158272;  // the supply's arrival effect object
    mtx_init();
    for (const uint32_t id : {reqarms_model_of(kCall), kArrival}) ASSERT_TRUE(install_one_node_object(id));
    oso_pool_init();
    ASSERT_TRUE(reqarms_create(&obj, 0));
    ASSERT_TRUE(reqarms_setup(obj, kCall));
    for (int round = 0; round < 2; ++round) {
        reqarms_on_kill(1.0f, &obj);
        frame();
        ASSERT_TRUE(reqarms_request_use(&obj)) << "deployment " << round;
        frame();
        ASSERT_TRUE(reqarms_begin_deploy(obj, nullptr));
        run(25);
        EXPECT_NE(obj->effect_instance, 0u) << "deployment " << round << " brought no arrival effect";
        EXPECT_EQ(oso_live_count(), 2) << "deployment " << round;
        run(120);
        EXPECT_EQ(obj->state, 0);
        EXPECT_EQ(oso_live_count(), 0) << "deployment " << round << " left a scene object";
    }
    oso_pool_exit();
}

TEST_F(ReqArms, RemoteOwnerUsesAtOnce) {
    ASSERT_TRUE(reqarms_create(&obj, 2));
    ASSERT_TRUE(reqarms_setup(obj, kCall));
    reqarms_request_use(&obj);
    frame();
    EXPECT_TRUE(reqarms_is_deployed(obj));
    EXPECT_EQ(obj->gauge, 0.0f);
}

TEST_F(ReqArms, ObjectOfAPlayerWhoLeftIsReleased) {
    ASSERT_TRUE(reqarms_create(&obj, 2));
    ASSERT_TRUE(reqarms_setup(obj, kCall));
    const int units = arms_task_unit_count();
    frame();
    EXPECT_EQ(reqarms_count(), 1);
    rp.records[2].flags &= ~pflag::ENTERED;  // the owner leaves
    frame();
    EXPECT_EQ(reqarms_count(), 0);
    EXPECT_EQ(obj, nullptr);  // the player's holder no longer points at it
    EXPECT_EQ(arms_task_unit_count(), units - 1);
    // The release through the holder does the same.
    ASSERT_TRUE(reqarms_create(&obj, 0));
    EXPECT_TRUE(reqarms_release(&obj));
    EXPECT_EQ(obj, nullptr);
    frame();
    EXPECT_EQ(reqarms_count(), 0);
}

}  // namespace
