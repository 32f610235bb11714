// The player records read their robot's matrices from a real robot model once start-up
// has linked them.
#include <gtest/gtest.h>

#include "base/mtxstack.h"
#include "core/objaccess.h"
#include "core/wiring.h"
#include "model/robbody.h"
#include "model/robmodel.h"
#include "player/player_system.h"

namespace {

constexpr int kOwn = 3;

Mat4 at(float x, float y, float z) {
    Mat4 m;
    mat_identity(m);
    mat_translate(m, x, y, z);
    return m;
}

TEST(PlayerRobotLinks, RecordsReadTheRobotModelsMatrices) {
    wiring_install();
    mtx_init();
    motion_bodies_init();
    PlayerSystem& p = player_system();
    p.reset_all();
    ASSERT_TRUE(p.enter_local(kOwn, false, 0, "PILOT"));
    RobModel* m = rob_model_create();
    ASSERT_NE(m, nullptr);
    ASSERT_NE(rob_body_get(m->body), nullptr);
    rob_body_get(m->body)->world[0] = at(1, 2, 3);
    rob_body_get(m->body)->world[2] = at(4, 5, 6);
    rob_body_get(m->body)->world[30] = at(7, 8, 9);
    const Mat4 base = at(10, 0, -10);
    rob_model_set_matrix(m, &base);
    p.records()[kOwn].robot_model = m;

    PlayerServices& s = player_services();
    const ObjHandle h = obj_handle_make(OBJ_KIND_PLAYER, kOwn);
    struct {
        const char* what;
        bool (*get)(PlayerServices&, ObjHandle, Mat4&);
        float x;
    } cases[] = {
        {"eye", [](PlayerServices& s, ObjHandle, Mat4& o) { return s.get_player_bone0_matrix(kOwn, o); }, 1},
        {"body", [](PlayerServices& s, ObjHandle, Mat4& o) { return s.get_player_bone2_matrix(kOwn, o); }, 4},
        {"base", [](PlayerServices& s, ObjHandle, Mat4& o) { return s.get_player_model_matrix(kOwn, o); }, 10},
        {"part 2", [](PlayerServices&, ObjHandle h, Mat4& o) { return obj_handle_part_matrix(h, 2, &o); }, 4},
        {"part 30", [](PlayerServices&, ObjHandle h, Mat4& o) { return obj_handle_part_matrix(h, 30, &o); }, 7},
    };
    for (const auto& c : cases) {
        Mat4 out = at(-1, -1, -1);
        ASSERT_TRUE(c.get(s, h, out)) << c.what;
        EXPECT_EQ(out.m[3], c.x) << c.what;
    }
    Mat4 out;
    EXPECT_TRUE(obj_handle_part_matrix(h, 0, nullptr));  // the result alone
    for (int bad : {-1, 31, 1000}) EXPECT_FALSE(obj_handle_part_matrix(h, bad, &out)) << bad;
    // A record without a robot model has no matrices.
    EXPECT_FALSE(obj_handle_part_matrix(obj_handle_make(OBJ_KIND_PLAYER, kOwn + 1), 0, &out));
    EXPECT_FALSE(s.get_player_bone0_matrix(kOwn + 1, out));

    p.records()[kOwn].robot_model = nullptr;
    rob_model_destroy(m);
    motion_bodies_free_all();
    p.reset_all();
}

}  // namespace
