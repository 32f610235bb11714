// The menu robot preview's stance, held slot and camera by the pilot's weapons.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <map>
#include <vector>

#include "arms/arms.h"
#include "render/camera/camera.h"
#include "support/test_players.h"

#include "model/scnobj.h"
#include "model/robact.h"
#include "model/motdata_write.h"
#include "model/robmodel.h"
#include "render/render_core.h"
#include "customize/robot_preview.h"
#include "screens/preview_tables.h"

namespace {

// Item id = 1000 + arms index; the arms kinds by index (200 for the others).
class PreviewTest : public ::testing::Test {
protected:
    void SetUp() override {
        preview_tables_install({{10, 94}, {11, 58}, {56, 15}, {60, 15}, {12, 3}, {13, 7}, {14, 0}, {1010, 19}}, 200);
    }
    void TearDown() override { preview_tables_release(); }
};

uint16_t item(int arms) { return preview_item(arms); }

TEST_F(PreviewTest, StanceHeldSlotAndCameraByWeapons) {
    struct Case {
        const char* name;
        int type;
        uint16_t main, extra;
        uint32_t flags;
        int stance, slot;
        float eye_z;
    };
    const Case cases[] = {
        {"type 0 shows an extra of kind 94", 0, item(14), item(10), 0, 9, 2, 6.02f},
        {"the extra may not be shown", 0, item(14), item(10), PREVIEW_NO_EXTRA, 1, 0, 6.02f},
        {"a kind-58 main wins over a kind-94 extra", 0, item(11), item(10), 0, 14, 0, 6.02f},
        {"other types hold the main weapon", 2, item(14), item(10), 0, 1, 0, 6.02f},
        {"kind 15 in the list", 1, item(56), 0, 0, 14, 0, 6.02f},
        {"kind 15 not in the list", 1, item(60), 0, 0, 17, 0, 6.21f},
        {"kind 3 near camera", 3, item(12), 0, 0, 12, 0, 5.48f},
        {"kind 7 wide camera", 0, item(13), 0, 0, 16, 0, 6.21f},
        {"a kind no row lists keeps the defaults", 0, item(500), 0, 0, 1, 0, 6.02f},
        {"no item keeps the defaults", 0, 0, 0xFFFF, 0, 1, 0, 6.02f},
        {"an item id past the table is no item", 0, 18527, 0, 0, 1, 0, 6.02f},
        {"an arms index past 1010 reads 1010", 0, item(5000), 0, 0, 3, 0, 6.02f},
        {"types outside 0..3 are clamped", 9, 0, 0, 0, 1, 0, 6.02f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        uint16_t arms[16] = {};
        const int d = c.type < 0 ? 0 : (c.type > 3 ? 3 : c.type);
        arms[d * 4 + 0] = c.main;
        arms[d * 4 + 2] = c.extra;
        RobotPreviewView v{};
        EXPECT_TRUE(menu_robot_preview_setup(&v, c.type, arms, c.flags));
        EXPECT_EQ(v.stance, c.stance);
        EXPECT_EQ(v.shown_slot, c.slot);
        EXPECT_FLOAT_EQ(v.eye[2], c.eye_z);
    }
}

TEST_F(PreviewTest, NullTableGivesTheDefaultsAndFalse) {
    RobotPreviewView v{};
    v.stance = 99;
    EXPECT_FALSE(menu_robot_preview_setup(&v, 0, nullptr, 0));
    EXPECT_EQ(v.stance, 1);
    EXPECT_EQ(v.shown_slot, 0);
    EXPECT_FLOAT_EQ(v.eye[1], 3.14f);
    EXPECT_FLOAT_EQ(v.target[0], -0.186708f);
    EXPECT_FALSE(menu_robot_preview_setup(nullptr, 0, nullptr, 0));
}

TEST_F(PreviewTest, SpecialFramingByFlags) {
    RobotPreviewView v{};
    EXPECT_TRUE(menu_robot_preview_setup(&v, 4, nullptr, PREVIEW_FRAME_NEAR));
    EXPECT_EQ(v.stance, 0);
    EXPECT_FLOAT_EQ(v.eye[0], 1.45f);
    EXPECT_TRUE(menu_robot_preview_setup(&v, 4, nullptr, 0x2));
    EXPECT_FLOAT_EQ(v.eye[0], 1.95f);
    EXPECT_FLOAT_EQ(v.target[1], 0.3148f);
}

}  // namespace

namespace {

class PreviewCameraTest : public ::testing::Test {
protected:
    void SetUp() override {
        camera_table = CameraTable{};
        for (int i = 0; i < CAMERA_SLOTS; ++i) camera_table.slots[i].id = int8_t(i);
        camera_select(0);
        game_display = GameDisplayValues{};
    }
    void TearDown() override {
        camera_table = CameraTable{};
        game_display = GameDisplayValues{};
    }
};

TEST_F(PreviewCameraTest, AnglesLookAndTheStackGivenBack) {
    RobotPreviewView v{};
    menu_robot_preview_setup(&v, 4, nullptr, 0);
    camera_table.slots[PREVIEW_CAMERA].width = 640;
    camera_table.slots[PREVIEW_CAMERA].height = 480;
    PreviewCameraSave save;
    entry_preview_camera(&v, 4.0f / 3.0f, &save);
    const Camera& c = camera_table.slots[PREVIEW_CAMERA];
    EXPECT_FLOAT_EQ(c.fov_x, 1.3962635f);
    EXPECT_NEAR(c.fov_y, 2.0f * std::atan(std::tan(0.6981317f) * 0.75f), 1e-5f);
    EXPECT_NEAR(c.input_position[0], v.eye[0] * menu_preview_look_scale(), 1e-5f);  // the look given to the camera
    EXPECT_EQ(c.mode, 1);
    EXPECT_EQ(camera_table.depth, 0);
    EXPECT_EQ(camera_table.current_id, 0);
    // The model view is where the sub-view pass draws.
    EXPECT_EQ(game_display.subview_viewport.enabled, 1);
    EXPECT_EQ(game_display.subview_viewport.x, 30);
    EXPECT_EQ(game_display.main_viewport.enabled, 0);
    EXPECT_FLOAT_EQ(save.width, 640.0f);

    sortie_viewport_set(&save);
    EXPECT_FLOAT_EQ(camera_table.slots[PREVIEW_CAMERA].width, 614.0f);
    EXPECT_EQ(game_display.main_viewport.enabled, 1);
    EXPECT_EQ(game_display.main_viewport.y, 91);
    EXPECT_EQ(game_display.main_viewport.w, 614);
    sortie_viewport_restore(save);
    EXPECT_FLOAT_EQ(camera_table.slots[PREVIEW_CAMERA].width, 640.0f);
    EXPECT_FLOAT_EQ(camera_table.slots[PREVIEW_CAMERA].aspect, 640.0f / 480.0f);
    EXPECT_EQ(game_display.main_viewport.enabled, 0);   // both views back on the whole screen
    EXPECT_EQ(game_display.subview_viewport.enabled, 0);

    // An unknown saved size leaves the camera as it is.
    sortie_viewport_set(nullptr);
    sortie_viewport_restore(PreviewCameraSave{});
    EXPECT_FLOAT_EQ(camera_table.slots[PREVIEW_CAMERA].width, 614.0f);
}

// Every menu framing on both preview cameras (the card information's 80 degrees at 4:3,
// the sortie's 75 degrees in its 614 x 360 view) holds a standing robot of our size whole:
// its feet, its head's top and both shoulders inside the view, the robot at least a tenth
// of the view's height (the framings are given for a robot 1.35 units tall).
TEST_F(PreviewCameraTest, EveryFramingHoldsTheWholeRobot) {
    const float h = kDemoRobotHeight;
    const float points[][3] = {{0, 0, 0}, {0, h, 0}, {-0.33f * h, 0.75f * h, 0}, {0.33f * h, 0.75f * h, 0}};
    const struct {
        const char* name;
        int type;
        uint32_t flags;
    } views[] = {{"far (no arms table)", 0, 0}, {"whole robot, far", 4, 0}, {"whole robot, near", 4, PREVIEW_FRAME_NEAR}};
    for (const bool sortie : {false, true})
        for (const auto& w : views) {
            SCOPED_TRACE(std::string(w.name) + (sortie ? ", sortie" : ", card information"));
            camera_table.slots[PREVIEW_CAMERA].in_use = 1;
            camera_table.slots[PREVIEW_CAMERA].width = 640;
            camera_table.slots[PREVIEW_CAMERA].height = 480;
            RobotPreviewView v{};
            menu_robot_preview_setup(&v, w.type, nullptr, w.flags);
            PreviewCameraSave save;
            if (sortie) {
                sortie_viewport_set(&save);
                sortie_preview_camera(&v, 614.0f / 360.0f);
            } else {
                entry_preview_camera(&v, 4.0f / 3.0f, &save);
            }
            const Camera& c = camera_table.slots[PREVIEW_CAMERA];
            float lo = 1e9f, hi = -1e9f;
            for (const auto& p : points) {
                float e[3];
                for (int i = 0; i < 3; ++i) e[i] = c.view[4 * i] * p[0] + c.view[4 * i + 1] * p[1] + c.view[4 * i + 2] * p[2] + c.view[4 * i + 3];
                ASSERT_LT(e[2], 0.0f) << "in front of the camera";
                const float x = e[0] / -e[2] / std::tan(c.fov_x / 2), y = e[1] / -e[2] / std::tan(c.fov_y / 2);
                EXPECT_LT(std::fabs(x), 0.95f) << p[0] << " " << p[1];
                EXPECT_LT(std::fabs(y), 0.95f) << p[0] << " " << p[1];
                lo = std::min(lo, y), hi = std::max(hi, y);
            }
            EXPECT_GT(hi - lo, 0.2f) << "the robot's height in the view";
            if (sortie) sortie_viewport_restore(save);
            else entry_preview_restore(save);
        }
}

TEST_F(PreviewCameraTest, FullStackChangesNothing) {
    for (int i = 0; i < 39; ++i) camera_push(1);
    const float before = camera_table.slots[PREVIEW_CAMERA].fov_x;
    sortie_preview_camera(nullptr, 1.7f);
    EXPECT_FLOAT_EQ(camera_table.slots[PREVIEW_CAMERA].fov_x, before);
    EXPECT_EQ(camera_table.depth, 39);
}

}  // namespace

namespace {

// The preview robot's weapon parts on a real robot model: arms 10 and 14 name props rows
// (the first and second held equipment rows), arms 13 names none.
// This cabinet's pilot (record 0) holds the unit.
struct ArmsOfUnit {
    TestPlayers players;
    ArmsUnit unit;
};

class PreviewArms : public PreviewTest {
protected:
    ArmsOfUnit player;
    RobModel* model = nullptr;
    void SetUp() override {
        preview_tables_install({{10, 94}, {11, 58}, {56, 15}, {60, 15}, {12, 3}, {13, 7}, {14, 0}, {1010, 19}}, 200,
                               {{10, preview_props_row(0)}, {14, preview_props_row(1)}});
        ASSERT_NE(preview_props_row(1), 0);
        oso_pool_init();
        ASSERT_TRUE(rob_act_pool_init());
        model = rob_model_create();
        ASSERT_NE(model, nullptr);
        // The pilot's unit holds arms 10 at charge level 3: level 2 on its part.
        player.unit.slot_count = 1;
        player.unit.slots[0].arms_id = 10;
        player.unit.slots[0].charge_level = 3;
        player.players.records[0].arms_unit = &player.unit;
        set_local_player(0);
    }
    void TearDown() override {
        if (model) rob_model_destroy(model);
        rob_act_pool_free();
        oso_pool_exit();
        PreviewTest::TearDown();
    }
    // The props rows of the model's part actions, in their order.
    std::vector<int> rows() const {
        std::vector<int> out;
        for (int i = 0; i < model->action_count; ++i)
            if (const RobPartAction* a = rob_act_get(model->actions[i])) out.push_back(a->props);
        return out;
    }
    static bool held(uint32_t part) {
        const RobPartAction* a = rob_act_get(part);
        return a && (a->flags & RA_HELD) && (a->flags & RA_SETUP);
    }
};

TEST_F(PreviewArms, PartsStowedThenTheShownOneHeld) {
    uint16_t ids[16] = {};
    // Type 1: main arms 10, sub none, extra arms 13 (no part model), special arms 14.
    ids[4] = item(10), ids[6] = item(13), ids[7] = item(14);
    uint32_t parts[4] = {};
    entry_preview_set_arms(model, ids, 1, 3, parts);
    const int r10 = preview_props_row(0), r14 = preview_props_row(1);
    EXPECT_EQ(rows(), (std::vector<int>{r10, r14}));
    EXPECT_NE(parts[0], 0u);
    EXPECT_EQ(parts[1], 0u);
    EXPECT_EQ(parts[2], 0u);
    EXPECT_NE(parts[3], 0u);
    EXPECT_FALSE(held(parts[0]));  // stowed
    EXPECT_TRUE(held(parts[3]));   // the shown slot
    // Again: the weapons are taken off before the new ones go on.
    entry_preview_set_arms(model, ids, 1, 0, parts);
    EXPECT_EQ(rows(), (std::vector<int>{r10, r14}));
    EXPECT_TRUE(held(parts[0]));
    EXPECT_FALSE(held(parts[3]));
    // The sortie member pops the parts it pushed before, and a shown slot out of range
    // holds the last one.
    sortie_preview_set_arms(model, ids, 1, 9, parts);
    EXPECT_EQ(rows(), (std::vector<int>{r10, r14}));
    EXPECT_TRUE(held(parts[3]));
    // Levels: only the kind-94 weapon (arms 10), from the pilot's unit.
    sortie_preview_set_level(ids, 1, parts);
    ASSERT_NE(rob_act_get(parts[0]), nullptr);
    EXPECT_EQ(rob_act_get(parts[0])->level, 2);
    EXPECT_EQ(rob_act_get(parts[3])->level, 0);
    // No model or no arms: nothing happens.
    const int before = model->action_count;
    entry_preview_set_arms(nullptr, ids, 1, 0, parts);
    sortie_preview_set_level(nullptr, 1, parts);
    EXPECT_EQ(model->action_count, before);
    EXPECT_EQ(rob_act_get(parts[0])->level, 2);
}

// The level shown on a combo weapon comes from the slot of the pilot's arms unit that holds
// that weapon: charge level 2 is stage 1, 3 is stage 2, anything else stage 0.
TEST(PreviewArmsLevel, FromTheSlotHoldingTheWeapon) {
    EXPECT_EQ(preview_arms_level_in_unit(nullptr, 10), -1);
    ArmsUnit u;
    u.slot_count = 3;
    u.slots[0].arms_id = 5;
    u.slots[1].arms_id = 10;
    u.slots[2].arms_id = 10;  // a second slot with the same weapon is not read
    u.slots[2].charge_level = 3;
    const int expect[] = {0, 0, 1, 2, 0, 0};
    for (int c = 0; c < 6; ++c) {
        u.slots[1].charge_level = c;
        EXPECT_EQ(preview_arms_level_in_unit(&u, 10), expect[c]) << "charge " << c;
    }
    EXPECT_EQ(preview_arms_level_in_unit(&u, 7), -1);   // not held
    EXPECT_EQ(preview_arms_level_in_unit(&u, -1), -1);
    u.slots[5].arms_id = 7;                              // beyond the slot count
    EXPECT_EQ(preview_arms_level_in_unit(&u, 7), -1);
    u.slot_count = 99;                                   // a broken count reads no further than the slots
    EXPECT_EQ(preview_arms_level_in_unit(&u, 7), 0);
}

}  // namespace
