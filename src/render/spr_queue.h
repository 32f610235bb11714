// The sprite draw queue: SprDraw records queued by the main thread into 32 priority lists
// of a double-buffered queue, and the render thread's drawing of one sprite layer.
#pragma once
#include <cstdint>

struct Texture;

enum : uint32_t {
    SPR_FLIP_X = 0x1,
    SPR_FLIP_Y = 0x2,
    SPR_ALIGN_LT = 0x4, SPR_ALIGN_CT = 0x8, SPR_ALIGN_RT = 0x10,
    SPR_ALIGN_LC = 0x20, SPR_ALIGN_CC = 0x40, SPR_ALIGN_RC = 0x80,
    SPR_ALIGN_LB = 0x100, SPR_ALIGN_CB = 0x200, SPR_ALIGN_RB = 0x400,
    SPR_SCALE_X_PIXELS = 0x800,
    SPR_SCALE_Y_PIXELS = 0x1000,
    SPR_NO_POS_SCALE = 0x8000,
    SPR_NO_SIZE_SCALE = 0x10000,
    SPR_USE_MATRIX = 0x100000,
    SPR_NEAREST = 0x200000,
    SPR_PIXEL_COORDS = 0x4000000,
    SPR_CARRIED = 0x10000000,
    SPR_RECT_BOUND = 0x20000000,
};

struct SprDraw {
    uint32_t sprite_id;
    uint32_t color;
    uint32_t color2;
    float pivot[3];
    float pos[3];
    float scale[3];
    float u0, v0, u1, v1;
    float rot[3];
    float matrix[16];
    uint32_t flags;
    int32_t blend;
    float skew_x, skew_y;
    float priority;
    Texture* texture;
    int32_t target;   // 0 current, 1 and 2 the two 2D mask targets
    int32_t program;  // 0..11; negative leaves the program state alone
    SprDraw* next;    // chained texture for the next unit
};

enum SprNodeKind : int32_t {
    SPR_KIND_QUAD = 0, SPR_KIND_BAR = 1, SPR_KIND_RECT = 2, SPR_KIND_CHAIN = 3,
    SPR_KIND_ARROW_START = 4, SPR_KIND_ARROW_END = 5, SPR_KIND_ARROW_BOTH = 6, SPR_KIND_TRIANGLE = 7,
};

constexpr int SPR_LISTS = 32;
constexpr int SPR_NODES = 5120;

void spr_draw_init(SprDraw* r);
// A copy of a record moved by (dx, dy) in its own frame (through its matrix when it has one).
SprDraw spr_draw_moved(const SprDraw* r, float dx, float dy);
bool spr_draw_set_entry(SprDraw* r, Texture* t);
bool spr_draw_add_texture(SprDraw* r, SprDraw* next);
void spr_draw(const SprDraw* r);
void spr_draw_at_priority(const SprDraw* r, float p);
void spr_draw_at_priority2(const SprDraw* r, float p);
// Queues an untextured node (bar, outline, arrow, triangle) from a record.
void spr_draw_kind(const SprDraw* r, SprNodeKind kind);

void spr_queue_reset();   // main thread, after the frame swap
void spr_frame_swap();    // main thread, at the frame swap
void spr_queue_clear();   // both halves, start-up and teardown

// Render thread.
void spr_render_layer(int layer);
void spr_render_gl(const SprDraw* r);
bool spr_programs_create();
void spr_programs_delete();
uint32_t spr_program_name(int index, bool vertex);  // 0 when not made

// Inspection for tests and tools: nodes of a list of the main or render half.
int spr_queue_count(bool render_side, int list);
const SprDraw* spr_queue_node(bool render_side, int list, int i, int* kind);
int spr_queue_used(bool render_side);

// Corners (x, y, z) and unit-0 texture coordinates of a textured quad, as drawn; false
// when the record has no texture.
bool spr_quad_build(const SprDraw* r, float corners[4][3], float st[4][2]);
