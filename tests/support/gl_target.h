// A small lit render target for the 3D drawing tests (no window of its own: the suite's
// fixture owns the context).
#pragma once

// A square side x side frame buffer (colour and depth render buffers) bound and made the
// viewport, with a frustum (x, y ±0.5 at depth 1, far plane `far_plane`) and one white
// directional light from `dir` (eye space, w = 0) with no ambient. False (and a test
// failure) when the frame buffer is not complete.
bool gl_test_lit_target(int side, unsigned* fbo, unsigned rb[2], float far_plane, const float dir[4]);
// Deletes what gl_test_lit_target made and binds the window again.
void gl_test_lit_target_free(unsigned* fbo, unsigned rb[2]);
