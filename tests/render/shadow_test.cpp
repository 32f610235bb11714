// Shadow maps: the caster stack and bucket mask, which maps pass 0 renders, quality
// levels, and a box over a plane darkening the pixels under it.
#include <gtest/gtest.h>

#include <cmath>

#include "base/heap.h"
#include "base/task.h"
#include "support/gl_env.h"
#include "render/camera/camera.h"
#include "render/gl_api.h"
#include "render/projector.h"
#include "render/render_core.h"
#include "render/scene_light.h"
#include "render/screen.h"
#include "render/shader.h"
#include "render/shadow.h"
#include "render/target.h"
#include "render/objdraw.h"
#include "render/scnlight.h"

namespace {
// The object-drawing bucket mask the casters are queued with.
uint32_t mask() { return objdraw_state.pass_mask; }

class ShadowTest : public ::testing::Test {
protected:
    void SetUp() override {
        objdraw_init();
        objdraw_set_pass_mask(0);
        init_shadow();
    }
    void TearDown() override {
        shadow_free();
        objdraw_reset();
    }
};

// How many maps pass 0 accepts over all groups and cascades.
int maps_accepted() {
    shadow_pass_reset();
    int n = 0;
    do {
        int bucket = -1;
        if (shadow_begin_map(&bucket)) ++n;
        shadow_end_map();
    } while (shadow_pass_step());
    return n;
}
// A frame whose casters are group 0 (one cascade), swapped for drawing, its first map begun.
bool begin_one_cascade_map(int* bucket) {
    shadow_task_draw();
    shadow_set_caster_group(0, 1);
    shadow_frame_swap_copy();
    shadow_pass_reset();
    return shadow_begin_map(bucket);
}

}  // namespace

TEST_F(ShadowTest, CasterStackRestoresGroupAndFlag) {
    shadow_set_caster_group(0, 1);
    EXPECT_EQ(1u << 6, mask());
    shadow_push_caster(1, 1);
    EXPECT_EQ(1u << 7, mask());
    shadow_set_caster_group(2, 0);
    EXPECT_EQ(2, shadow_no_caster_group());
    EXPECT_EQ(0u, mask());
    shadow_pop_caster();
    EXPECT_EQ(0, shadow_object()->caster_group);
    EXPECT_EQ(1, shadow_object()->caster_flag);
    EXPECT_EQ(1u << 6, mask());
    shadow_pop_caster();  // one pop too many: the stack stays usable
    for (int i = 0; i < 20; ++i) shadow_push_caster(1, 0);
    EXPECT_GE(shadow_object()->stack_count, 0);
}

TEST_F(ShadowTest, MapsRenderInTheCasterFrameAndTheOneAfter) {
    REQUIRE_GL();
    shadow_frame_swap_copy();
    EXPECT_EQ(0, maps_accepted());  // no casters yet
    // A frame: the shadow task's draw step runs before objects register as casters.
    shadow_task_draw();
    shadow_set_caster_group(1, 1);  // group 1: two cascades
    shadow_frame_swap_copy();
    EXPECT_EQ(2, maps_accepted());
    shadow_task_draw();  // a frame without casters: still a (cleared) map
    shadow_frame_swap_copy();
    EXPECT_EQ(2, maps_accepted());
    shadow_task_draw();
    shadow_frame_swap_copy();
    EXPECT_EQ(0, maps_accepted());
    rt_set_current(nullptr);
}

// The map pass is depth-only from each accepted map's begin to its end, and never after
// an end, whether that map was accepted or not.
TEST_F(ShadowTest, MapsAreDrawnDepthOnly) {
    REQUIRE_GL();
    int bucket = -1;
    ASSERT_TRUE(begin_one_cascade_map(&bucket));
    EXPECT_TRUE(shader_depth_only());
    shadow_end_map();
    EXPECT_FALSE(shader_depth_only());
    shader_set_depth_only(true);  // as a map's begin leaves it
    shadow_pass_step();           // group 0 has one cascade: the next one is refused
    EXPECT_FALSE(shadow_begin_map(&bucket));
    shadow_end_map();
    EXPECT_FALSE(shader_depth_only());
    rt_set_current(nullptr);
}

TEST_F(ShadowTest, SphereTestAgainstTheLightBox) {
    // Fixed target at the origin, light from above: the box is 10 wide, 95..105 deep.
    shadow_task_draw();
    struct Case {
        float c[3], r;
        bool in;
    } const cases[] = {
        {{0, 0, 0}, 0.1f, true},   {{4.9f, 0, 0}, 0.f, true},  {{6, 0, 0}, 0.5f, false},
        {{6, 0, 0}, 1.5f, true},   {{0, 0, -6}, 0.5f, false}, {{0, 7, 0}, 1.f, false},
        {{0, -7, 0}, 1.f, false},  {{0, 5.5f, 0}, 1.f, true},
    };
    for (const Case& k : cases) EXPECT_EQ(k.in, shadow_sphere_in_maps(k.c, k.r, 0)) << k.c[0] << "," << k.c[1] << "," << k.c[2];
    EXPECT_FALSE(shadow_sphere_in_maps(cases[0].c, 1.f, 2));
}

TEST_F(ShadowTest, QualityLevelsClampAndLastOneFrame) {
    ShadowGroup& g = shadow_object()->game[0];
    g.requested_level = 7;
    shadow_apply_quality(&g);
    EXPECT_FLOAT_EQ(35.f, g.size_scale);
    EXPECT_FLOAT_EQ(350.f, g.fade_distance);
    shadow_apply_quality(&g);
    EXPECT_FLOAT_EQ(1.f, g.size_scale);
}

TEST_F(ShadowTest, BoxOverPlaneDarkensThePixelsUnderIt) {
    REQUIRE_GL();
    Shadow* s = shadow_object();
    ASSERT_NE(nullptr, s->m_pbuf[0]);
    ASSERT_TRUE(s->m_pbuf[0]->complete);
    ShadowGroup& g = s->game[0];
    g.light_dir[0] = 0, g.light_dir[1] = 1, g.light_dir[2] = 0;  // sun straight above
    int bucket = -1;
    ASSERT_TRUE(begin_one_cascade_map(&bucket));
    EXPECT_EQ(6, bucket);
    glDisable(GL_CULL_FACE);
    glBegin(GL_QUADS);  // the box's top at height 1 over x, z in [-1, 1]
    glVertex3f(-1, 1, -1);
    glVertex3f(1, 1, -1);
    glVertex3f(1, 1, 1);
    glVertex3f(-1, 1, 1);
    glEnd();
    shadow_end_map();

    // The plane y = 0 seen from above, lit 1 or shadowed 0 by the compare of unit 11.
    const char* vp =
        "!!ARBvp1.0\n"
        "PARAM mvp[4] = { state.matrix.mvp };\n"
        "PARAM tm[4] = { state.matrix.program[2] };\n"
        "DP4 result.position.x, mvp[0], vertex.position;\n"
        "DP4 result.position.y, mvp[1], vertex.position;\n"
        "DP4 result.position.z, mvp[2], vertex.position;\n"
        "DP4 result.position.w, mvp[3], vertex.position;\n"
        "DP4 result.texcoord[0].x, tm[0], vertex.position;\n"
        "DP4 result.texcoord[0].y, tm[1], vertex.position;\n"
        "DP4 result.texcoord[0].z, tm[2], vertex.position;\n"
        "DP4 result.texcoord[0].w, tm[3], vertex.position;\n"
        "END\n";
    const char* fp =
        "!!ARBfp1.0\n"
        "OPTION ARB_fragment_program_shadow;\n"
        "TEMP r;\n"
        "TXP r, fragment.texcoord[0], texture[11], SHADOW2D;\n"
        "MOV result.color, r.x;\n"
        "END\n";
    uint32_t prog[2] = {};
    ASSERT_TRUE(program_compile(&prog[0], GL_VERTEX_PROGRAM_ARB, vp));
    ASSERT_TRUE(program_compile(&prog[1], GL_FRAGMENT_PROGRAM_ARB, fp));
    ASSERT_TRUE(rt_set_current(rt_get(RT_SCREEN)));
    glViewport(0, 0, 320, 240);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(0.5f, 0.5f, 0.5f, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    shadow_receive_begin(0, 0, false);
    shadow_receive_begin(0, 0, false);  // already receiving: nothing more
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-5, 5, -5, 5, -10, 10);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glRotatef(90, 1, 0, 0);  // looking down: screen x = world x, screen y = -world z
    gl_test_program_ground(prog, 4);
    shadow_receive_end(0, 0);
    unsigned char under[4], beside[4];
    gl_test_pixel(160, 120, under);        // world (0, 0, 0)
    gl_test_pixel(160 + 96, 120, beside);  // world x = 3
    gle.DeleteProgramsARB(2, prog);
    rt_set_current(nullptr);
    EXPECT_LT(under[0], 20);
    EXPECT_GT(beside[0], 235);
}

TEST_F(ShadowTest, LightDirectionFromTheLightRecordOrTheDefault) {
    // Scene light 5 is active with its direction; light 7 is not.
    LightRecord* five = light_get(5);
    ASSERT_NE(five, nullptr);
    const LightRecord saved = *five;
    five->p.direction[0] = 0, five->p.direction[1] = 3, five->p.direction[2] = 4;
    five->flags |= SCNLIGHT_ACTIVE;
    const float k = 1.f / std::sqrt(1.5f);
    struct Case {
        int index;
        float start[3], want[3];
    } const cases[] = {
        {300, {0, 1, 0}, {-0.5f * k, 0.5f * k, -k}},  // beyond the 256 records: the default
        {5, {0, 1, 0}, {0, 0.6f, 0.8f}},              // the record's direction, normalised
        {7, {0, 2, 0}, {0, 1, 0}},                    // no record: the group keeps its own
    };
    for (const Case& c : cases) {
        ShadowGroup& g = shadow_object()->game[0];
        g.light_index = c.index;
        for (int i = 0; i < 3; ++i) g.light_dir[i] = c.start[i];
        shadow_compute_group(&g);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(c.want[i], g.light_dir[i], 1e-5f) << "index " << c.index << " component " << i;
    }
    *five = saved;
}

// The fitted cascades' light boxes hold the whole view slice of the camera, and the
// light's near plane stays where the first frame put it while the camera moves.
TEST_F(ShadowTest, FittedCascadesHoldTheCameraSlice) {
    screen_init(1);
    camera_task_init(nullptr);
    camera_select(0);
    Camera& cam = *camera_table.current;
    ShadowGroup& g = shadow_object()->game[1];
    g.light_dir[0] = 0.3f, g.light_dir[1] = 1.f, g.light_dir[2] = 0.2f;
    float first_plane = 0;
    const float eyes[2][3] = {{0, 5, 10}, {30, 8, -20}};
    for (int frame = 0; frame < 2; ++frame) {
        const float target[3] = {eyes[frame][0] + 3, 0, eyes[frame][2] - 10};
        ASSERT_EQ(1, camera_set_eye_target(eyes[frame], target, 0));
        camera_update(&cam);
        shadow_compute_group(&g);
        for (int ci = 0; ci < 2; ++ci) {
            const ShadowCascade& c = g.cascades[ci];
            EXPECT_EQ(0.f, c.near_plane) << "fitted to the camera, not around the fixed target";
            const float kx = cam.width * 0.5f / cam.focal, ky = cam.height * 0.5f / cam.focal;
            for (float z : {c.view_near, c.view_far})
                for (int corner = 0; corner < 4; ++corner) {
                    const float e[3] = {(corner & 1 ? 1.f : -1.f) * z * kx, (corner & 2 ? 1.f : -1.f) * z * ky, -z};
                    float w[3], v[3];
                    for (int i = 0; i < 3; ++i)
                        w[i] = cam.inverse_view[4 * i] * e[0] + cam.inverse_view[4 * i + 1] * e[1] + cam.inverse_view[4 * i + 2] * e[2] + cam.inverse_view[4 * i + 3];
                    for (int i = 0; i < 3; ++i) v[i] = c.view[i] * w[0] + c.view[4 + i] * w[1] + c.view[8 + i] * w[2] + c.view[12 + i];
                    EXPECT_LE(std::fabs(v[0]), c.half + 1e-3f) << "frame " << frame << " cascade " << ci;
                    EXPECT_LE(std::fabs(v[1]), c.half + 1e-3f) << "frame " << frame << " cascade " << ci;
                    EXPECT_LE(-v[2], c.far_plane + 1e-3f) << "frame " << frame << " cascade " << ci;
                    EXPECT_GE(-v[2], c.near_plane - 1e-3f) << "frame " << frame << " cascade " << ci;
                }
            const float plane = c.eye[0] * g.light_dir[0] + c.eye[1] * g.light_dir[1] + c.eye[2] * g.light_dir[2];
            if (frame == 0 && ci == 0) first_plane = plane;
            EXPECT_NEAR(first_plane, plane, 1e-2f) << "frame " << frame << " cascade " << ci;
        }
        EXPECT_GT(g.cascades[1].half, g.cascades[0].half);
    }
    camera_task_init(nullptr);
    screen_init(0);
}

// The height plane of group 1: the point nearest the eye wins, the current height
// jumps there first and then eases toward a new point; receiving sends the plane.
TEST_F(ShadowTest, HeightPlaneEasesTowardThePoint) {
    const float eye[3] = {0, 0, 0};
    struct Frame {
        float y;
        float want;
    } const frames[] = {{4, 4}, {4, 4}, {0, 3.6f}, {0, 3.24f}};
    ShadowGroup& g = shadow_object()->game[1];
    for (const Frame& f : frames) {
        shadow_task_update();
        const float far_point[3] = {0, 9, 50}, point[3] = {0, f.y, 1};
        shadow_set_height_point(far_point, eye);
        shadow_set_height_point(point, eye);
        shadow_task_draw();
        EXPECT_NEAR(f.want, g.height_current, 1e-4f) << "toward " << f.y;
    }
    if (!gl_test_ready()) return;
    shadow_task_update();
    const float point[3] = {0, 3.24f, 0};
    shadow_set_height_point(point, eye);
    shadow_frame_swap_copy();
    shadow_receive_begin(0, 1, false);
    float plane[4] = {}, other[4] = {};
    gle.GetProgramEnvParameterfvARB(GL_FRAGMENT_PROGRAM_ARB, 25, plane);
    gle.GetProgramEnvParameterfvARB(GL_FRAGMENT_PROGRAM_ARB, 19, other);
    shadow_receive_end(0, 1);
    const float want[4] = {0, -1.f / 8, 0, (3.24f - 2.f) / 8};
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(want[i], plane[i], 1e-4f) << i;
    EXPECT_EQ(1.f, other[3]) << "group 0 does not receive meanwhile";
    gle.GetProgramEnvParameterfvARB(GL_FRAGMENT_PROGRAM_ARB, 23, plane);
    EXPECT_EQ(1.f, plane[3]) << "group 1 is switched off after receiving";
}

TEST_F(ShadowTest, TaskRunsTheShadowAndProjectorSteps) {
    task_system_init();
    // Opened in the start-up's order: the scene light's open right after does not close it.
    shadow_task_open();
    ASSERT_NE(nullptr, scene_light_open());
    TaskInfo* t = find_task_by_uid(int(make_tag('S', 'H', 'D', 'W')));
    ASSERT_NE(nullptr, t);
    EXPECT_EQ(t->flags & (TASK_ACTIVE | TASK_CLOSING), uint32_t(TASK_ACTIVE));
    EXPECT_NE(t, find_task(SCENE_LIGHT_TASK_ID));
    EXPECT_EQ(5, t->priority);
    EXPECT_EQ(shadow_object(), t->work);
    shadow_object()->game[1].density = 0.25f;
    t->init(t->work);
    EXPECT_TRUE(light_projector_game().valid);
    t->update(t->work);
    t->draw(t->work);
    EXPECT_EQ(0.25f, game_display.scene_color[2]) << "group 1 publishes into component 2";
    EXPECT_EQ(light_projector_game().fade, game_display.scene_color[1]);
    t->exit(t->work);
    EXPECT_FALSE(light_projector_game().valid);
    close_all_tasks();
    for (float& v : game_display.scene_color) v = 1.f;
}
