/*
 * Builds an off-screen frame buffer from two render buffers and sets fixed-function GL up for one
 * white light on it. The target stays bound for the caller to draw into, until the free function
 * binds the window again and deletes the buffers.
 */
#include "support/gl_target.h"

#include <gtest/gtest.h>

#include "render/gl_api.h"

bool gl_test_lit_target(int side, unsigned* fbo, unsigned rb[2], float far_plane, const float dir[4]) {
    gle.GenFramebuffersEXT(1, fbo);
    gle.BindFramebufferEXT(GL_FRAMEBUFFER_EXT, *fbo);
    gle.GenRenderbuffersEXT(2, rb);
    gle.BindRenderbufferEXT(GL_RENDERBUFFER_EXT, rb[0]);
    // Zero samples asks for single-sample storage, which glReadPixels can read without a resolve
    // step.
    gle.RenderbufferStorageMultisampleEXT(GL_RENDERBUFFER_EXT, 0, GL_RGBA8, side, side);
    gle.FramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_RENDERBUFFER_EXT, rb[0]);
    gle.BindRenderbufferEXT(GL_RENDERBUFFER_EXT, rb[1]);
    gle.RenderbufferStorageMultisampleEXT(GL_RENDERBUFFER_EXT, 0, GL_DEPTH_COMPONENT24, side, side);
    gle.FramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_RENDERBUFFER_EXT, rb[1]);
    const bool complete = gle.CheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT) == GLenum(GL_FRAMEBUFFER_COMPLETE_EXT);
    EXPECT_TRUE(complete) << "the test frame buffer is not complete";
    glViewport(0, 0, side, side);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // The near plane is at 1, so the view is as wide as the depth: at depth 10 it spans -5 to 5.
    glFrustum(-0.5, 0.5, -0.5, 0.5, 1, far_plane);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    const float white[4] = {1, 1, 1, 1}, none[4] = {0, 0, 0, 1};
    // GL transforms a light's position by the current modelview matrix. The identity loaded above
    // is what keeps dir in eye space.
    glLightfv(GL_LIGHT0, GL_POSITION, dir);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, white);
    glLightfv(GL_LIGHT0, GL_AMBIENT, none);
    glLightfv(GL_LIGHT0, GL_SPECULAR, none);
    // GL's default global ambient is 0.2, which would brighten faces turned away from the light.
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, none);
    glEnable(GL_LIGHT0);
    glEnable(GL_LIGHTING);
    glDisable(GL_FOG);
    return complete;
}

void gl_test_lit_target_free(unsigned* fbo, unsigned rb[2]) {
    gle.BindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    gle.DeleteFramebuffersEXT(1, fbo);
    gle.DeleteRenderbuffersEXT(2, rb);
}
