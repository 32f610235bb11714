// The lock-on pick by table: a camera at the origin looking along -Z with a simple pinhole
// projection; zako in and out of the cursor circle (widened by twice their size on screen),
// behind the eye, beyond 200, the nearer of two, and no camera.
#include <gtest/gtest.h>

#include "base/base_imports.h"
#include "base/geom_project.h"
#include "enemy/ene_hits.h"
#include "enemy/zako/zako.h"
#include "ene_battle_fixture.h"
#include "support/scoped_imports.h"

namespace {

EnemyId zako_id(int serial, int member) {
    return EnemyId(0xB0000000u | 1u << 23 | uint32_t(serial) << 15 | uint32_t(member) << 3 | 1u);
}

// 100 pixels per unit at distance 1, screen centre (320, 240).
GeomCamera pinhole() {
    GeomCamera c;
    c.focal = 100.0f;
    c.width = 640.0f;
    c.height = 480.0f;
    return c;
}
GeomCamera g_camera;

class EnePick : public EneBattle {
protected:
    void SetUp() override {
        EneBattle::SetUp();
        g_camera = pinhole();
        base_->camera = [](GeomCamera* out) { *out = g_camera; };
        zako_list_create();
    }
    void TearDown() override {
        zako_list_destroy();
        EneBattle::TearDown();
    }
    ScopedImports<BaseImports> base_{base_imports()};
    EnemyId unit(int n, const Vec3& foot) {
        const EnemyId id = zako_id(1, n);
        if (EneRecord* r = ene_record_create(id)) r->category = 1;
        EXPECT_TRUE(zako_spawn(zako_list(), id, 1, true));
        ZakoUnit* u = ene_find_zako(zako_list(), id);
        u->state = 2;
        u->visual_state = 1;
        u->body.pos = foot;   // hit centre 1.4 above
        return id;
    }
};

TEST_F(EnePick, ByTable) {
    const EnemyId near = unit(0, {0, -1.4f, -10});    // centre (0, 0, -10): screen (320, 240)
    const EnemyId far = unit(1, {0, -1.4f, -50});     // behind it on the same line
    (void)far;
    const EnemyId side = unit(2, {3, -1.4f, -10});    // screen x 350; size 13 px, widened 26
    const EnemyId back = unit(3, {0, -1.4f, 10});     // behind the eye
    const EnemyId beyond = unit(4, {-150, -1.4f, -300});   // screen x 270, 300 away
    (void)back;
    struct Row {
        float x, y, radius;
        EnemyId want;
        const char* what;
    };
    const Row rows[] = {
        {320, 240, 1, near, "the nearer of two on one line"},
        {352, 240, 1, side, "within twice its projected size"},
        {380, 240, 1, ENEMY_ID_NONE, "outside every circle"},
        {380, 240, 10, side, "a wider cursor reaches it"},
        {270, 240, 1, ENEMY_ID_NONE, "beyond 200 never"},
    };
    for (const Row& r : rows) {
        const float cursor[4] = {r.x, r.y, 0, r.radius};
        EXPECT_EQ(ene_pick_target_on_screen(cursor), r.want) << r.what;
    }
    (void)beyond;
    g_camera = GeomCamera();
    const float cursor[4] = {320, 240, 0, 50};
    EXPECT_EQ(ene_pick_target_on_screen(cursor), ENEMY_ID_NONE) << "no camera: nothing";
    EXPECT_EQ(ene_pick_target_on_screen(nullptr), ENEMY_ID_NONE);
}

}  // namespace
