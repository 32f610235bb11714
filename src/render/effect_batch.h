// The effect batch renderer: the effect code writes each frame's particle, trail and beam
// vertices and indices into a write half of streaming buffers and draws batches tagged with
// an interned draw-state descriptor; the frame swap flips the halves and the render thread
// uploads the last written vertices into a buffer object and draws the batches.
#pragma once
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
