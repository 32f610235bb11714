// Screen filters: full-screen post effects requested by kind (1..39) with a duration in
// frames and 32 parameter words. The filter task (id 28) keeps at most eight live filters
// in a game half that the main thread updates; the frame swap copies it over the render
// half, which the render thread draws in the screen-filter passes.
#pragma once
#include <cstdint>

struct Texture;

constexpr int FILTER_KINDS = 40;
constexpr int FILTER_MAX = 8;
constexpr int FILTER_PARAMS = 32;
constexpr int FILTER_STRIPS = 600;
constexpr int FILTER_TASK_ID = 28;

// A parameter word read as a float or as an integer (packed colours included).
union FilterParam {
    float f;
    int32_t i;
    uint32_t u;
};

struct FilterRequest {
    int32_t kind;
    int32_t duration;  // frames; below 1 counts as 1
    FilterParam params[FILTER_PARAMS];
    int32_t extra;
};

struct FilterEntry {
    int32_t kind;
    int32_t total;
    int32_t extra;
    FilterParam params[FILTER_PARAMS];
    uint32_t skip;
    int32_t remaining;
    uint32_t fragment[3];
    uint32_t vertex;
};

// One textured band over the screen copy; pixels, origin bottom left; colours ARGB.
struct FilterStrip {
    float x0, y0;
    uint32_t colour0;
    float tx0, ty0, half0;
    float x1, y1;
    uint32_t colour1;
    float tx1, ty1, half1;
};

struct FilterWork {
    uint32_t flags;  // bit 1: a pass drew over the screen since the last copy
    uint32_t programs[FILTER_KINDS][4];  // three fragment programs and one vertex program
    int32_t active_count;
    FilterEntry active[FILTER_MAX];
    int32_t pending_count;
    FilterEntry pending[FILTER_MAX];
    FilterStrip strips[FILTER_STRIPS];
    int32_t strip_count;
    const Texture* source;
    uint8_t suppress[FILTER_KINDS];
    uint32_t kind_state[FILTER_KINDS][33];  // entries address theirs by kind in their own half
    Texture* noise[4];
    uint8_t* noise_buffer;  // 1024 bytes
    int32_t frame_counter;  // 0..3
};

// Requests (main thread, game half). 0: refused (no task or bad kind), -1: pending list
// full, 1: taken.
int screen_filter_request(const FilterRequest* request);
void screen_filter_preset(int kind, FilterRequest* request);
FilterWork* screen_filter_work();  // the game half, null while the task is not open
void screen_filter_suppress(int kind);

// Task callbacks and the per-frame steps.
void screen_filter_task_open();
void screen_filter_init();
void screen_filter_update();
void screen_filter_exit();
void screen_filter_draw_2d();
void screen_filter_merge(FilterWork* w);
void screen_filter_copy();    // frame swap: game half over render half
void screen_filter_render();  // render thread, screen-filter passes, 2D state set

// The mask texture of the frame-history kind (7); the kind draws nothing while none is set.
void screen_filter_set_history_mask(const Texture* mask);

// Shared drawing helpers.
void screen_filter_blur(int a, int b, int iterations, float radius);        // render target ids
void screen_filter_blur_plain(int a, int b, int iterations, float radius);
void screen_filter_draw_strips(const FilterStrip* strips, int count, const Texture* texture);
// The 256 focus-table texels of the depth-of-field kind for the focus point's view depth z:
// rising blur below the sharp band, zero inside it, rising again beyond it.
void screen_filter_focus_table(float z, float near_plane, float far_plane, int32_t near_div, int32_t far_div,
                               uint32_t out[256]);
