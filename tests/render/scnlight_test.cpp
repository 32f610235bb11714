// Scene lights: the scene list, dynamic lights, the set stack and importance.
#include <gtest/gtest.h>

#include "render/camera/camera.h"
#include "render/scnlight.h"

namespace {

SceneLightEntry entry(uint32_t index) {
    SceneLightEntry e{};
    e.index = index;
    e.params = light_default_params();
    e.params.diffuse[0] = 0.5f;
    return e;
}

TEST(SceneLights, ListNamesOnlyTheSceneLights) {
    lights_task_init();
    EXPECT_EQ(light_active_count(), 1);  // light 0 after the reset
    light_set_active(7, true);
    const SceneLightEntry list[] = {entry(0), entry(2), entry(40), entry(255), entry(3)};
    lights_task_update(list, 5);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(bool(light_get(i)->flags & SCNLIGHT_ACTIVE), i == 0 || i == 2) << i;
    EXPECT_TRUE(light_get(7)->flags & SCNLIGHT_ACTIVE);  // outside 0..5: untouched
    EXPECT_FALSE(light_get(40)->flags & SCNLIGHT_ACTIVE);
    EXPECT_FLOAT_EQ(light_get(2)->p.diffuse[0], 0.5f);
    EXPECT_EQ(light_active_count(), 3);
    lights_task_update(nullptr, 0);
    EXPECT_EQ(light_active_count(), 1);
}

TEST(SceneLights, DynamicLightsRunOut) {
    lights_task_init();
    int taken = 0;
    for (int i = 0; i < 207; ++i) taken += get_free_light() != SCNLIGHT_NONE;
    EXPECT_EQ(taken, 207);
    EXPECT_EQ(get_free_light(), SCNLIGHT_NONE);
    light_set_active(60, true);
    light_release_owner(3);
    EXPECT_FALSE(light_get(60)->flags & SCNLIGHT_ACTIVE);
    EXPECT_EQ(get_free_light(), 48);
}

TEST(SceneLights, SetStackClampsItsSlots) {
    lights_task_init();
    for (int i = 0; i < 20; ++i) light_push_set(uint8_t(i + 1));
    EXPECT_EQ(light_current_set().main, 20);
    // Levels 16..19 all saved into slot 15, which holds the last of them (main 15).
    for (int i = 0; i < 4; ++i) light_pop_set();
    EXPECT_EQ(light_current_set().main, 19);
    for (int i = 0; i < 16; ++i) light_pop_set();
    EXPECT_EQ(light_current_set().main, 0);
    EXPECT_EQ(light_pop_set(), -1);  // below 0: slot 0
    EXPECT_EQ(light_current_set().main, 0);
}

TEST(SceneLights, Importance) {
    lights_task_init();
    const float at[3] = {0, 0, 0};
    EXPECT_FLOAT_EQ(light_importance(0, at), 1.f + (0.299f + 0.587f + 0.114f));  // white diffuse and specular, no sky
    LightRecord* p = light_get(50);
    p->p.type = LIGHT_POINT;
    p->p.radius = 10;
    p->p.position[0] = 5;
    EXPECT_FLOAT_EQ(light_importance(50, at), 0.f);  // not active
    light_set_active(50, true);
    EXPECT_NEAR(light_importance(50, at), (1.f + 1.f) * 0.5f, 1e-5f);
    p->p.position[0] = 20;
    EXPECT_FLOAT_EQ(light_importance(50, at), 0.f);
}

TEST(SceneLights, SmallPointLightsAreCulled) {
    lights_task_init();
    Camera cam{};
    for (int i = 0; i < 16; ++i) cam.view[i] = (i % 5 == 0) ? 1.f : 0.f;
    cam.focal = 100;
    cam.near_plane = 0.1f;
    cam.far_plane = 1000;
    cam.width = 640;
    cam.height = 480;
    Camera* saved = camera_table.current;
    camera_table.current = &cam;
    // At 10 units the sphere's diameter in pixels is 20 x radius.
    struct Case {
        uint32_t flags;  // 0x40: spot
        float radius, z;
        bool culled;
    };
    const Case cases[] = {{0, 1.95f, -10, true}, {0, 2.f, -10, false}, {0x40, 1.95f, -10, true},
                          {0, 5.f, 10, true}};  // behind the eye
    for (const Case& c : cases) {
        const float block[8] = {1, 1, 1, 1, 1, 1, 0.5f, c.radius};
        const float pos[3] = {0, 0, c.z}, dir[3] = {0, 0, -1};
        light_set_params(block, 50, c.flags, pos, dir);
        light_set_active(50, true);
        lights_task_draw();
        const LightRecord* l = light_get(50);
        EXPECT_EQ(l->p.type, c.flags ? LIGHT_SPOT : LIGHT_POINT);
        EXPECT_FLOAT_EQ(l->p.specular[3], 0);
        EXPECT_EQ(bool(l->flags & SCNLIGHT_CULLED), c.culled) << c.radius << " " << c.z;
    }
    // The screen rect of a light in front: centred, y from the bottom.
    LightRecord* l = light_get(50);
    l->p.position[0] = 0;
    l->p.position[2] = -10;
    l->p.radius = 1;
    float rect[4];
    light_screen_rect(*l, light_camera(), rect);
    const float z = -10.f + 0.25f;  // a quarter radius nearer
    EXPECT_NEAR(rect[0], 320 - 100 / -z, 1e-3f);
    EXPECT_NEAR(rect[1], 320 + 100 / -z, 1e-3f);
    EXPECT_NEAR(rect[2], 240 - 100 / -z, 1e-3f);
    EXPECT_NEAR(rect[3], 240 + 100 / -z, 1e-3f);
    camera_table.current = saved;
}

// The projection-texture table resolves its sprite ids once per run: ids that resolve get
// their names, -1, banks above 255 and ids that do not resolve keep what was stored.
// Without sprite banks no id resolves: the stored names stay; the look-up runs once.
TEST(SceneLights, ProjectionTexturesResolveOncePerRun) {
    light_projection_reset();
    EXPECT_EQ(light_projection(6, 0), nullptr);
    EXPECT_EQ(light_projection(0, 2), nullptr);
    EXPECT_EQ(light_projection(-1, 0), nullptr);
    LightProjection* spot = light_projection(LIGHT_SPOT, 0);
    ASSERT_NE(spot, nullptr);
    EXPECT_EQ(spot->sprite[0], -1);
    EXPECT_EQ(spot->sprite[1], -1);
    spot->sprite[0] = 0x00050002;  // bank 5, sprite 2: resolves
    spot->sprite[1] = 0x00050003;  // does not resolve: keeps its name
    spot->gl_name[1] = 12;
    LightProjection* box = light_projection(LIGHT_BOX, 1);
    box->sprite[0] = 0x01000000;  // bank 256: not asked
    box->gl_name[0] = 5;
    lights_task_init();
    lights_task_update(nullptr, 0);
    EXPECT_EQ(spot->gl_name[0], 0u);
    EXPECT_EQ(spot->gl_name[1], 12u);
    EXPECT_EQ(box->gl_name[0], 5u);
    spot->gl_name[1] = 13;
    lights_task_update(nullptr, 0);  // once per run: not looked at again
    EXPECT_EQ(spot->gl_name[1], 13u);
    light_projection_reset();
}

}  // namespace
