// Weapons tests on the demo stage's collision: the field meshes written by the project's
// own writer into a temporary root, and player 3's robot as a sphere at (0, 1, -20).
#pragma once
#include <string>

#include "arms_fixture.h"
#include "model/colworld.h"
#include "model/fldcol.h"
#include "support/demo_field.h"

class ArmsStage : public ArmsFixture {
protected:
    DemoFieldRoot root;
    ColWorld world;
    ColBody* field = nullptr;
    ColBody* robot = nullptr;

    void SetUp() override {
        ArmsFixture::SetUp();
        std::string err;
        ASSERT_TRUE(root.open("qvd_arms_", &err)) << err;
        fldcol_init();
        colworld_attach(&world);
        const ColShapeTag tag = {2, 0, 1, 0, 0, nullptr};
        ASSERT_TRUE(colbody_add_mesh(&tag, &field, {0, 2, 0, 0, false}));  // the demo field
        // Player 3's robot: a sphere of radius 1 at (0, 1, -20).
        ASSERT_TRUE(colbody_create(&robot, 0, 1, -20, 1, 1, nullptr));
        colbody_set_owner(&robot, obj_handle_make(OBJ_KIND_PLAYER, 3));
        colbody_set_transform(nullptr, &robot, nullptr, nullptr);
        players.records[3].flags |= pflag::ENTERED;
        players.records[3].team = 1;
    }
    void TearDown() override {
        colbody_destroy(&robot);
        colbody_destroy(&field);
        colworld_attach(nullptr);
        fldcol_shutdown();
        root.close();
        ArmsFixture::TearDown();
    }
};
