// Vertex and index buffer objects created and freed from the main thread (after the
// render thread's frame), with byte statistics; box helpers and the 4x4 inverse used by
// the occlusion queries.
#pragma once
#include <cstdint>

struct BufferStats {
    int32_t vb_bytes, vb_peak, ib_bytes, ib_peak;
};
const BufferStats& buffer_stats();

uint32_t vb_create(const void* data, int32_t size);
uint32_t ib_create(const void* data, int32_t size);
void free_vertex_buffer(uint32_t name);
void free_index_buffer(uint32_t name);

void aabb_transform(float out_max[3], float out_min[3], const float box_max[3], const float box_min[3],
                    const float m[12]);
void box_corners(float out[8][3], const float centre[3], const float extent[3], const float m[12]);
bool mat4_inverse(float m[16]);
