// The effect batch renderer: the effect code writes each frame's particle, trail and beam
// vertices and indices into a write half of streaming buffers and draws batches tagged with
// an interned draw-state descriptor; the frame swap flips the halves and the render thread
// uploads the last written vertices into a buffer object and draws the batches.
#pragma once
#include <cstddef>
#include <cstdint>

struct Texture;

constexpr int EFFECT_STATES = 128;
constexpr int32_t EFFECT_VERTEX_BYTES = 1834980;
constexpr int EFFECT_INDICES = 65535;

struct EffectDrawState {
    uint8_t blend;      // 0 alpha, 1 additive, 2 additive with alpha writes, 3 opaque
    uint8_t kind;       // 0..5
    uint8_t format;     // 0..6, 0: the kind's default
    uint8_t soft;       // soft-depth level 0..4
    uint8_t cull;
    uint8_t reduced;    // draw into the reduced target and composite
    float polygon_offset;
    const Texture* texture0;
    const Texture* texture1;
    int32_t stride;
    int32_t off_position, off_colour, off_size, off_uv0, off_uv1, off_normal, off_tangent;  // -1: absent
};

struct EffectBatch {
    const EffectDrawState* state;
    int32_t first_vertex;
    int32_t count;             // vertices, or indices when indices is set
    const uint16_t* indices;
};

bool effect_renderer_create();
void effect_renderer_destroy();
bool effect_renderer_exists();
const EffectDrawState* effect_state_intern(const EffectDrawState& d);
int effect_state_count();
void effect_state_layout(EffectDrawState* d);  // the kind clamp, default format and offsets
int32_t effect_alloc_vertices(int32_t stride, void** out, int32_t count);
uint16_t* effect_alloc_indices(int32_t count);
void effect_batch_flip();     // frame swap: the write half becomes the read half
void effect_renderer_frame(); // render thread, before the passes: upload the read half
void effect_batch_clear_flags();  // main 3D pass: the reduced target's depth is stale again
void effect_draw_batch(const EffectBatch& b, bool use_buffer);

// Once a frame before the effects queue their batches (main thread): the current camera's
// view, the lights the programs use (scene lights 2 and 4), the light vector in view space
// and the fog plane.
void effect_renderer_update_view();

// The texture atlas: banks 0..255 of 16-byte entries (u0, v0, u1, v1) filled by the effect
// data; an id is bank << 16 | byte offset. The four corners of a quad (u, v pairs: u0 v0,
// u1 v0, u1 v1, u0 v1) with v taken as 1 - v; false and a unit square for an unknown entry.
bool effect_atlas_set_bank(int bank, const uint8_t* data, size_t size);
bool effect_uv_rect(float out[8], uint32_t atlas_id, bool flip_u, bool flip_v);

// A batch under construction for one descriptor.
struct EffectBatchIter {
    const EffectDrawState* state;
    int32_t first_vertex, vertex_count;
    int32_t first_index, index_count;
};
bool effect_batch_iter_init(EffectBatchIter* it, const EffectDrawState* state);
