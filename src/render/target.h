// Render targets (35 named frame buffers with colour and depth textures), the current
// target with a one-deep push, the GL program compiler and the built-in programs, the
// full-screen pass, depth and colour copies, the screen copy and the canvas textures.
#pragma once
#include <cstdint>

#include "render/texture.h"

struct FBuffer {
    int32_t width = 0, height = 0;
    int32_t samples = 1;
    int32_t colour_count = 1;
    uint32_t colour_formats[6] = {0x8058, 0x8058, 0x8058, 0x8058, 0x8058, 0x8058};  // RGBA8
    uint32_t texture_target = 0x0DE1;                                              // 2D
    int32_t depth_layers = 1;
    uint32_t depth_format = 0x81A6;  // DEPTH_COMPONENT24
    uint32_t depth_target = 0x0DE1;
    int32_t stencil = 0;
    int32_t clamp = 0;
    const char* name = nullptr;
    uint32_t framebuffer = 0;
    uint32_t colour_textures[6] = {};
    int32_t texture_ids[6] = {-1, -1, -1, -1, -1, -1};
    uint32_t colour_renderbuffer = 0;
    uint32_t depth_texture = 0;
    int32_t depth_texture_id = -1;
    uint32_t depth_renderbuffer = 0;
    uint32_t extra_renderbuffer = 0;
    bool complete = false;  // the driver accepted it; an incomplete target is never bound
};

struct RenderTarget {
    Texture tex;
    FBuffer fb;
    uint32_t target;
};

enum RenderTargetId {
    RT_SCREEN = 0, RT_DEPTHSTENCIL, RT_DEPTHSTENCIL2, RT_MRT, RT_ACCUM_640X480, RT_ACCUM_320X240,
    RT_ACCUM_320X240_1, RT_ACCUM_160X120, RT_ACCUM_160X120_1, RT_ACCUM_80X60, RT_ACCUM_80X60_1, RT_ACCUM_40X30,
    RT_SCREEN_320X240, RT_SCREEN_320X240_DEPTHSTENCIL, RT_SCREEN_160X120, RT_SCREEN_160X120_DEPTHSTENCIL,
    RT_SCREEN_2, RT_BLUR0, RT_BLUR1, RT_BLUR2, RT_BLUR3, RT_BLUR_SMALL0, RT_BLUR_SMALL1, RT_BLUR_SMALL2,
    RT_BLUR_SMALL3, RT_WATER_SURFACE, RT_COMP_SPRITE0, RT_COMP_SPRITE1, RT_GAIN_BASE, RT_DOF_TBL_256X1,
    RT_DOF_TBL_256X1_1, RT_AVT_CHARA00, RT_AVT_CHARA01, RT_EMBLEM00, RT_EMBLEM01, RT_COUNT
};

RenderTarget* rt_get(int id);  // null when out of range or not created
const char* rt_name(int id);
void rt_descriptor_size(int id, int screen_w, int screen_h, int* w, int* h);
bool rt_create_all();
void rt_free_all();
bool rt_set_current(RenderTarget* t);
RenderTarget* rt_current();
bool rt_push(RenderTarget* t);
bool rt_pop();
void rt_target_size(int* w, int* h);
void rt_set_viewport_fractions(float x, float y, float w, float h);

bool fbuffer_create(FBuffer* fb);
void fbuffer_free(FBuffer* fb);
void fbuffer_begin(FBuffer* fb);
void fbuffer_end();

bool program_compile(uint32_t* name, uint32_t target, const char* text);
enum { RT_PROGRAM_COUNT = 11 };
uint32_t rt_program(int index);  // 0 when missing or failed

struct ProgramParamEntry {
    int32_t index;
    const float* value;
};

struct ScreenPassInput {
    uint32_t flags;  // bit 0 screen-anchored, bit 1 explicit source rectangle
    const Texture* texture;
    float scale_x, scale_y, offset_x, offset_y, anchor_x, anchor_y;
    uint32_t filter, wrap;
    int32_t x0, y0, x1, y1;
};

struct ScreenPass {
    int32_t input_count;
    uint32_t colour;  // 0xAARRGGBB
    uint32_t flags;   // 0 keep, 1 no blend, 2 alpha blend, 3 add, 4 constant alpha
    int32_t combine_mode;
    uint32_t vertex_program, fragment_program;
    const ProgramParamEntry* vertex_params;
    const ProgramParamEntry* fragment_params;
    float constant_alpha;
    RenderTarget* target;
    ScreenPassInput inputs[8];
};

void screen_pass_init(ScreenPass* p);
int screen_pass(const ScreenPass* p);
// Texture coordinates of one input at the left/right and bottom/top edges.
void screen_pass_coords(const ScreenPassInput& in, float tex_w, float tex_h, bool normalised, float row_w,
                        float row_h, float st[4]);
void screen_pass_copy(RenderTarget* target, const Texture* texture);
void screen_pass_program(RenderTarget* target, const Texture* texture, uint32_t fragment_program,
                         const ProgramParamEntry* params);
void rt_write_depth(const Texture* texture, bool max_flag);
void rt_copy_texture(const RenderTarget* t, int blend_mode, bool write_alpha);
void screen_copy_once();
void screen_copy_reset();
// The screen copy the filter pass keeps for the next frame's readers (programs that bind
// the copy without taking one). Reading the screen back makes a software rasteriser finish
// every draw before it, so a filter pass in which no filter draws keeps the copy only when
// a reader used it since the last filter pass; a reader that finds it not kept takes one.
void screen_copy_keep();
void screen_copy_keep_if_read();
void screen_copy_note_read();

constexpr int CANVAS_COUNT = 67;
const Texture* rt_canvas(int slot);
