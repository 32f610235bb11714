// Occlusion queries on the offscreen driver: a box behind an occluder is hidden when the
// next frame asks, a box in front of it is not. Also the box helpers and the inverse.
#include <gtest/gtest.h>

#include <cmath>

#include "support/gl_env.h"
#include "render/buffers.h"
#include "render/gl_api.h"
#include "render/occlusion.h"
#include "render/render_core.h"
#include "render/target.h"

namespace {
int g_query[2];
const float kDepths[2] = {-10.f, -2.f};  // behind the occluder at -5, in front of it

void draw_box(float z) {
    glBegin(GL_QUADS);
    glVertex3f(-0.5f, -0.5f, z);
    glVertex3f(0.5f, -0.5f, z);
    glVertex3f(0.5f, 0.5f, z);
    glVertex3f(-0.5f, 0.5f, z);
    glEnd();
}

void object_pass() {
    for (int i = 0; i < 2; ++i) {
        g_query[i] = occlusion_begin_query();
        draw_box(kDepths[i]);
        occlusion_end_query();
    }
}
}  // namespace

TEST(OcclusionGl, BoxBehindOccluderHiddenNextFrameVisibleOneNot) {
    REQUIRE_GL();
    ASSERT_TRUE(occlusion_enabled());  // the ARB programs compiled
    EXPECT_FALSE(occlusion_cycle_ready());  // no occluders: no box pass
    EXPECT_FALSE(occlusion_is_hidden(0));

    const float quad[12] = {-50, -50, -5, 50, -50, -5, 50, 50, -5, -50, 50, -5};
    occlusion_set_occluders(quad, 4);
    ASSERT_TRUE(occlusion_cycle_ready());
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glFrustum(-0.1, 0.1, -0.075, 0.075, 0.1, 100);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    const float eye[3] = {0, 0, 0};
    (void)eye;
    ASSERT_TRUE(occlusion_boxes_begin());
    object_pass();
    occlusion_boxes_end();
    rt_set_current(nullptr);
    ASSERT_GT(g_query[0], 0);
    ASSERT_GT(g_query[1], 0);
    glFlush();
    EXPECT_TRUE(occlusion_is_hidden(g_query[0]));
    EXPECT_FALSE(occlusion_is_hidden(g_query[1]));
    EXPECT_FALSE(occlusion_is_hidden(OCCLUSION_QUERIES));
    occlusion_set_occluders(nullptr, 0);
}

TEST(OcclusionGl, VertexBufferStatisticsFollowTheDriverSize) {
    REQUIRE_GL();
    const int32_t before = buffer_stats().vb_bytes;
    const uint32_t vb = vb_create(nullptr, 4096);
    ASSERT_NE(vb, 0u);
    EXPECT_EQ(buffer_stats().vb_bytes, before + 4096);
    free_vertex_buffer(vb);
    EXPECT_EQ(buffer_stats().vb_bytes, before);
    free_vertex_buffer(vb);  // no longer a buffer: refused with a message
    EXPECT_EQ(buffer_stats().vb_bytes, before);
}

TEST(OcclusionMath, BoxTransformAndInverse) {
    const float m[12] = {0, -1, 0, 10, 1, 0, 0, 20, 0, 0, 2, 30};  // rotate 90 about z, scale z 2, move
    const float bmax[3] = {1, 2, 3}, bmin[3] = {-1, -2, -3};
    float omax[3], omin[3];
    aabb_transform(omax, omin, bmax, bmin, m);
    EXPECT_FLOAT_EQ(omin[0], 8);
    EXPECT_FLOAT_EQ(omax[0], 12);
    EXPECT_FLOAT_EQ(omin[1], 19);
    EXPECT_FLOAT_EQ(omax[2], 36);
    float corners[8][3];
    const float c[3] = {0, 0, 0}, e[3] = {1, 1, 1};
    box_corners(corners, c, e, m);
    EXPECT_FLOAT_EQ(corners[7][0], 9);
    EXPECT_FLOAT_EQ(corners[7][2], 32);
    float s[16] = {0.01f, 0, 0, 0, 0, 0.01f, 0, 0, 0, 0, 0.01f, 0, 0, 0, 0, 1};  // determinant 1e-6
    EXPECT_FALSE(mat4_inverse(s));
    EXPECT_EQ(s[0], 0.01f);
    float t[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1};
    EXPECT_TRUE(mat4_inverse(t));
    EXPECT_FLOAT_EQ(t[0], 0.5f);
}
