// Occlusion queries: each frame the stage's occluder quads (handed over after its visibility
// pass) are drawn into a small depth
// target and object boxes are tested against it with sample-count queries, read one
// frame later. Without working programs or memory the system runs without queries
// (every object counts as visible).
#pragma once
#include <cstdint>

constexpr int OCCLUSION_MAX_VERTICES = 4096;
constexpr int OCCLUSION_QUERIES = 1024;

bool occlusion_init();
void occlusion_free();
bool occlusion_enabled();
void occlusion_set_active(bool on);
bool occlusion_cycle_ready();           // enabled, active and occluders this frame
void occlusion_frame_swap_fill();       // frame swap: the stage's last occluders to the render side
// Main thread: the occluder quads (4 corners of x, y, z each) the stage's visibility pass
// found, taken at the next frame swap.
void occlusion_set_frame_occluders(const float* xyz, int vertex_count);
void occlusion_set_occluders(const float* xyz, int vertex_count);  // render side at once (tests)
int occlusion_occluder_count();
// The box pass: the occluders into the small depth target, then one query per object box
// (object drawing's occlusion pass) between occlusion_boxes_begin (false: no pass this
// frame) and occlusion_boxes_end.
void occlusion_draw_boxes(const float eye[3]);
bool occlusion_boxes_begin();
void occlusion_boxes_end();
bool occlusion_can_query();
int occlusion_begin_query();
void occlusion_end_query();
bool occlusion_is_hidden(int index);
uint32_t occlusion_poll_waits();
void occlusion_set_debug_view(int which, bool on);
bool occlusion_debug_view_on();
