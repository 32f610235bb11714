// Surfaces drawn with a family program from the generated archive receive the shadow maps
// and the light projector: a shadowed receiver is darker by the group's density, and the
// projected texture lands on the receiver.
#include <gtest/gtest.h>
#include "support/test_paths.h"

#include <string>
#include <utility>
#include <vector>

#include "base/filearc.h"
#include "support/gl_env.h"
#include "render/objdraw.h"
#include "render/camera/camera.h"
#include "render/display.h"
#include "render/gl_api.h"
#include "render/passes.h"
#include "render/projector.h"
#include "render/render_core.h"
#include "render/screen.h"
#include "render/shader.h"
#include "render/shadow.h"
#include "render/target.h"

namespace {
const std::string kArchive = test_binary_dir() + "/rom/shader.pfa";
uint32_t g_texture = 0;

class Receive : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!gl_test_ready()) return;
        shader_term();
        if (!arc_manager_exists()) arc_manager_create();
        shader_set_archive_path(kArchive.c_str());
        shader_reset_state();
        shader_init();
    }
    void SetUp() override {
        REQUIRE_GL();
        shader_reset_params();
        init_shadow();
        ASSERT_TRUE(rt_set_current(rt_get(RT_SCREEN)));
        glViewport(0, 0, 320, 240);
        for (GLenum cap : {GL_DEPTH_TEST, GL_CULL_FACE, GL_BLEND, GL_SCISSOR_TEST, GL_STENCIL_TEST, GL_ALPHA_TEST}) glDisable(cap);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    }
    void TearDown() override {
        shader_end();
        rt_set_current(nullptr);
        light_projector_exit();
        light_projector_set_scene(nullptr);
        for (float& v : game_display.scene_color) v = 1.f;
    }
};

// The ground plane y = 0 over x, z in [-4, 4] seen from above through the vertex-lit
// Blinn program with lighting and layers off (colour = the vertex colour), 32 pixels a
// unit. Without a camera view (row-major) eye space is world space: screen x = world x,
// screen y = -world z; with one, the model-view is that view, as in the 3D passes.
void draw_receiver(const float* camera_view = nullptr) {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-5, 5, -5 * 0.75, 5 * 0.75, -20, 20);
    if (!camera_view) glRotatef(90, 1, 0, 0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    if (camera_view) {
        float gl[16];
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j) gl[4 * j + i] = camera_view[4 * i + j];
        glLoadMatrixf(gl);
    }
    shader_set_param(4, 0);
    shader_begin_with_key(SHADER_BLINN, 1);
    glColor4f(1, 1, 1, 1);
    glBegin(GL_QUADS);
    glNormal3f(0, 1, 0);
    glVertex3f(-4, 0, -4);
    glVertex3f(4, 0, -4);
    glVertex3f(4, 0, 4);
    glVertex3f(-4, 0, 4);
    glEnd();
    shader_end();
}

void draw_plane(float half) {
    shader_set_param(4, 0);
    shader_begin_with_key(SHADER_BLINN, 1);
    glColor4f(1, 1, 1, 1);
    glBegin(GL_QUADS);
    glNormal3f(0, 1, 0);
    glVertex3f(-half, 0, half);
    glVertex3f(half, 0, half);
    glVertex3f(half, 0, -half);
    glVertex3f(-half, 0, -half);
    glEnd();
    shader_end();
}

int red_at(int world_x) {
    // A pixel outside the 320 x 240 target reads nothing: refuse it rather than read garbage.
    const int x = 160 + world_x * 32;
    EXPECT_TRUE(x >= 0 && x < 320) << world_x;
    unsigned char px[4] = {0, 0, 0, 0};
    gl_test_pixel(x, 120, px);
    return px[0];
}
// The caster, a box top at height 1 over x, z in [-1, 1], queued in the caster bucket.
void queue_caster_top() {
    objdraw_set_pass_mask(1u << 6);
    put_obj_callback(
        [](void*) {
            glDisable(GL_CULL_FACE);
            glBegin(GL_QUADS);
            glVertex3f(-1, 1, -1);
            glVertex3f(1, 1, -1);
            glVertex3f(1, 1, 1);
            glVertex3f(-1, 1, 1);
            glEnd();
        },
        nullptr);
}
}  // namespace

TEST_F(Receive, ShadowedReceiverIsDarkerByTheDensity) {
    struct Case {
        float density, fade_distance, target_y;
        bool view;  // through a camera: maps and planes taken to view space
        int under;  // red under the box; beside it stays 255
    } const cases[] = {
        {0.6f, 7.5f, 0.f, false, 102},   // darkened by the density
        {1.0f, 7.5f, 0.f, false, 0},
        {0.f, 7.5f, 0.f, false, 255},    // no density: no shadow
        {0.6f, 0.5f, 0.8f, false, 255},  // the receiver lies beyond the fade distance
        {0.6f, 7.5f, 0.f, true, 102},
        {0.6f, 0.5f, 0.8f, true, 255},
    };
    screen_init(1);
    for (const Case& k : cases) {
        camera_task_init(nullptr);  // without a camera the captured view is the identity
        Camera* cam = nullptr;
        if (k.view) {
            camera_select(0);
            cam = camera_table.current;
            const float eye[3] = {2, 8, 0}, at[3] = {2, 0, 0.01f};
            ASSERT_EQ(1, camera_set_eye_target(eye, at, 0));
            camera_update(cam);
        }
        ShadowGroup& g = shadow_object()->game[0];
        g.light_dir[0] = 0, g.light_dir[1] = 1, g.light_dir[2] = 0;
        g.density = k.density;
        g.fade_distance = k.fade_distance;
        const float target[3] = {0, k.target_y, 0};
        shadow_set_fixed_target(target);
        shadow_task_draw();  // publishes the density, computes the light matrices
        shadow_set_caster_group(0, 1);
        shadow_frame_swap_copy();
        rt_set_current(nullptr);  // the map pass binds its own frame buffer
        shadow_pass_reset();
        int bucket = -1;
        ASSERT_TRUE(shadow_begin_map(&bucket));
        glDisable(GL_CULL_FACE);
        glBegin(GL_QUADS);  // the box's top at height 1 over x, z in [-1, 1]
        glVertex3f(-1, 1, -1);
        glVertex3f(1, 1, -1);
        glVertex3f(1, 1, 1);
        glVertex3f(-1, 1, 1);
        glEnd();
        shadow_end_map();
        ASSERT_TRUE(rt_set_current(rt_get(RT_SCREEN)));
        glViewport(0, 0, 320, 240);
        glDisable(GL_DEPTH_TEST);
        glClearColor(0, 0, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        display_setup_apply_direct();  // scene colour (densities) into the programs
        shadow_receive_begin(0, 0, k.view);
        light_projector_apply(false, false);  // no projector: unchanged
        draw_receiver(cam ? cam->view : nullptr);
        shadow_receive_end(0, 0);
        // Through the camera over (2, 0, 0) the box lies 2 units to one side of the centre.
        const int box = k.view ? (red_at(2) < red_at(-2) ? 2 : -2) : 0;
        EXPECT_NEAR(k.under, red_at(box), 3) << "density " << k.density << " fade " << k.fade_distance << " view " << k.view;
        const int beside = box > 0 ? box - 3 : box + 3;  // towards the middle: inside the plane
        EXPECT_NEAR(255, red_at(beside), 3) << "density " << k.density << " view " << k.view;
        shadow_task_draw();  // the next frames without casters: no map
        shadow_task_draw();
    }
    camera_task_init(nullptr);
    screen_init(0);
}

// A texture red on its left half and green on its right projected from straight above:
// the receiver is red left of the origin and green right of it; with the projector off
// (or its fade value at 1) the receiver keeps its own colour.
TEST_F(Receive, ProjectedTextureAppearsOnTheReceiver) {
    GLuint tex = 0;
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    const unsigned char texels[8] = {255, 0, 0, 255, 0, 255, 0, 255};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 2, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glBindTexture(GL_TEXTURE_2D, 0);
    g_texture = tex;
    LightProjectorScene scene;
    scene.light_dir[0] = 0, scene.light_dir[1] = 1, scene.light_dir[2] = 0;
    scene.size = 4.f;
    light_projector_set_scene(&scene);
    light_projector_init();
    for (uint32_t& t : light_projector_game().row_textures) t = g_texture;  // every row's texture
    light_projector_game().texture = g_texture;
    shadow_object()->game[0].density = 0;

    struct Case {
        bool apply;
        float fade;  // the projector's fade value (scene colour y)
        bool projected;
    } const cases[] = {{true, 0.f, true}, {false, 0.f, false}, {true, 1.f, false}};
    for (const Case& k : cases) {
        light_projector_game().fade = k.fade;
        light_projector_update();  // publishes the fade value
        light_projector_frame_copy();
        glClearColor(0, 0, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        display_setup_apply_direct();
        shadow_receive_end(0, 0);  // no shadow group receives
        shadow_receive_end(0, 1);
        if (k.apply) light_projector_apply(false, false);
        else light_projector_off();
        draw_receiver();
        unsigned char left[4], right[4];
        gl_test_pixel(160 - 64, 120, left);
        gl_test_pixel(160 + 64, 120, right);
        if (k.projected) {
            EXPECT_GT(left[0], 240);
            EXPECT_LT(left[1], 15);
            EXPECT_LT(right[0], 15);
            EXPECT_GT(right[1], 240);
        } else {
            for (const unsigned char* px : {left, right}) {
                EXPECT_GT(px[0], 240) << "fade " << k.fade;
                EXPECT_GT(px[1], 240) << "fade " << k.fade;
            }
        }
    }
    gle.ActiveTexture(GL_TEXTURE12);
    glBindTexture(GL_TEXTURE_2D, 0);
    gle.ActiveTexture(GL_TEXTURE0);
    glDeleteTextures(1, &tex);
    g_texture = 0;
}

// The frame's own passes: pass 0 renders the box into group 0's map from the caster
// bucket, the main 3D pass receives it through the primary camera on a surface drawn
// with a family program.
TEST_F(Receive, PassesRenderAndReceiveTheMap) {
    camera_task_init(nullptr);
    camera_select(0);
    const float eye[3] = {0, 10, 0.01f}, at[3] = {0, 0, 0};
    ASSERT_EQ(1, camera_set_eye_target(eye, at, 0));
    camera_update(camera_table.current);
    // The caster (a box top at height 1 over x, z in [-1, 1]) in the caster bucket, the
    // receiver in bucket 1, queued as drawing callbacks of the object queue.
    objdraw_init();
    queue_caster_top();
    objdraw_set_pass_mask(1u << 1);
    put_obj_callback([](void*) { draw_plane(50); }, nullptr);
    objdraw_set_pass_mask(1);
    objdraw_swap();
    ShadowGroup& g = shadow_object()->game[0];
    g.light_dir[0] = 0, g.light_dir[1] = 1, g.light_dir[2] = 0;
    g.density = 0.6f;
    const float target[3] = {};
    shadow_set_fixed_target(target);
    shadow_task_draw();
    shadow_set_caster_group(0, 1);
    shadow_frame_swap_copy();
    rt_set_current(nullptr);
    for (int pass : {0, 2, 5}) render_pass_run(pass);
    ASSERT_TRUE(rt_set_current(rt_get(RT_SCREEN)));
    unsigned char under[4], beside[4];
    gl_test_pixel(160, 120, under);
    gl_test_pixel(160 + 60, 120, beside);
    objdraw_reset();
    objdraw_swap();
    objdraw_reset();
    camera_task_init(nullptr);
    EXPECT_NEAR(102, under[0], 3);
    EXPECT_NEAR(255, beside[0], 3);
}

// Pass 0 draws a group's map only while the frame's scene colour gives it a density: with
// none, no receiver darkens by it, so its map is left as it was.
TEST_F(Receive, MapsOfAGroupWithoutDensityAreNotDrawn) {
    objdraw_init();
    queue_caster_top();
    objdraw_set_pass_mask(1);
    objdraw_swap();
    Shadow* s = shadow_object();
    const FBuffer& fb = *s->m_pbuf[0];
    auto covered = [&] {
        std::vector<float> depth(size_t(fb.width) * size_t(fb.height));
        glBindTexture(GL_TEXTURE_2D, fb.depth_texture);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT, GL_FLOAT, depth.data());
        glBindTexture(GL_TEXTURE_2D, 0);
        size_t n = 0;
        for (float d : depth) n += d < 1.f;
        return n;
    };
    struct Case {
        float density;
        bool drawn;
    } const cases[] = {{0.f, false}, {0.6f, true}, {-0.f, false}};
    for (const Case& k : cases) {
        rt_set_current(nullptr);
        fbuffer_begin(s->m_pbuf[0]);  // an empty map before the pass
        glClear(GL_DEPTH_BUFFER_BIT);
        fbuffer_end();
        ShadowGroup& g = s->game[0];
        g.light_dir[0] = 0, g.light_dir[1] = 1, g.light_dir[2] = 0;
        g.density = k.density;
        const float target[3] = {};
        shadow_set_fixed_target(target);
        shadow_task_draw();
        shadow_set_caster_group(0, 1);
        shadow_frame_swap_copy();
        render_pass_run(0);
        EXPECT_EQ(k.drawn, covered() > 0) << "density " << k.density;
    }
    // Without a scene colour to go by every accepted map is drawn.
    shadow_pass_reset();
    int bucket = -1;
    EXPECT_TRUE(shadow_begin_map(&bucket));
    shadow_end_map();
    objdraw_reset();
    objdraw_swap();
    objdraw_reset();
}

// A receiver drawn through a program left without its idle steps (both shadow groups, group 1
// alone, the projector, the fog) has the same bytes as through the whole program.
TEST_F(Receive, ProgramsWithoutIdleStepsDrawTheSameBytes) {
    struct Case {
        const char* what;
        float density;   // group 0 (group 1 never receives here)
        float fog_alpha;  // env 11's alpha
        bool projector;   // the projector's texture applied (it lands on the receiver)
    } const cases[] = {
        {"nothing receives, no fog", 0.f, 0.f, false},
        {"group 0 receives", 0.6f, 0.f, false},
        {"with fog", 0.6f, 0.5f, false},
        {"with the projector", 0.f, 0.f, true},
        {"all but group 1 run", 0.6f, 0.5f, true},
    };
    GLuint tex = 0;
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    const unsigned char texels[8] = {255, 40, 0, 255, 30, 200, 90, 255};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 2, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glBindTexture(GL_TEXTURE_2D, 0);
    LightProjectorScene scene;
    scene.light_dir[0] = 0.2f, scene.light_dir[1] = 1, scene.light_dir[2] = 0.1f;
    scene.size = 5.f;
    light_projector_set_scene(&scene);
    light_projector_init();
    for (uint32_t& t : light_projector_game().row_textures) t = tex;
    light_projector_game().texture = tex;
    light_projector_update();
    light_projector_frame_copy();
    camera_task_init(nullptr);
    const std::string whole = "blinn_vert_default.00000000000.fp";
    for (const Case& k : cases) {
        ShadowGroup& g = shadow_object()->game[0];
        g.light_dir[0] = 0.3f, g.light_dir[1] = 1, g.light_dir[2] = 0.2f;
        g.density = k.density;
        const float target[3] = {};
        shadow_set_fixed_target(target);
        shadow_task_draw();
        shadow_set_caster_group(0, 1);
        shadow_frame_swap_copy();
        rt_set_current(nullptr);
        shadow_pass_reset();
        int bucket = -1;
        ASSERT_TRUE(shadow_begin_map(&bucket));
        glDisable(GL_CULL_FACE);
        glBegin(GL_TRIANGLES);  // a slanted caster: the shadow's edge crosses the receiver
        glVertex3f(-2, 1, -2);
        glVertex3f(2, 2, -1);
        glVertex3f(0, 1.5f, 2);
        glEnd();
        shadow_end_map();
        ASSERT_TRUE(rt_set_current(rt_get(RT_SCREEN)));
        glViewport(0, 0, 320, 240);
        glDisable(GL_DEPTH_TEST);
        glFogf(GL_FOG_START, -3.f);
        glFogf(GL_FOG_END, 6.f);
        auto draw = [&](bool rows_known) {
            glClearColor(0, 0, 1, 1);
            glClear(GL_COLOR_BUFFER_BIT);
            program_env_forget();  // every row sent again below
            display_setup_apply_direct();
            program_env_set(true, 11, 0.2f, 0.5f, 0.9f, k.fog_alpha);
            shadow_receive_end(0, 0);
            shadow_receive_begin(0, 0, false);
            if (k.projector) light_projector_apply(false, false);
            else light_projector_off();
            if (!rows_known) program_env_forget();  // unknown rows: the whole program
            shader_set_param(4, 0);
            shader_begin_with_key(SHADER_BLINN, 1);
            const bool reduced = shader_bound_fragment() != shader_program_gl_name(whole.c_str());
            shader_end();
            draw_receiver();
            shadow_receive_end(0, 0);
            std::vector<unsigned char> px(320 * 240 * 4);
            glReadPixels(0, 0, 320, 240, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
            return std::make_pair(reduced, px);
        };
        const auto [whole_reduced, whole_px] = draw(false);
        const auto [reduced, reduced_px] = draw(true);
        EXPECT_FALSE(whole_reduced) << k.what;
        EXPECT_TRUE(reduced) << k.what;  // group 1 never receives here, at least
        EXPECT_TRUE(whole_px == reduced_px) << k.what;
        size_t marked = 0;  // the shadow or the projection shows on the white receiver
        for (size_t i = 0; i < whole_px.size(); i += 4) marked += whole_px[i + 2] < 250 && whole_px[i] < 200;
        EXPECT_EQ(k.density > 0 || k.projector, marked > 500) << k.what << " " << marked;
        shadow_task_draw();
        shadow_task_draw();
    }
    program_env_forget();
    gle.ActiveTexture(GL_TEXTURE12);
    glBindTexture(GL_TEXTURE_2D, 0);
    gle.ActiveTexture(GL_TEXTURE0);
    glDeleteTextures(1, &tex);
}
