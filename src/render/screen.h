// The screen state: the output size, the logical screens (viewport rows) and where the
// present pass puts each on the output. Two slots under the screen index; every caller
// works on its own slot by the render-slot rule.
#pragma once
#include <cstdint>

struct ViewportRow {
    int32_t mode;
    int32_t reference_mode;
    int32_t second_camera;
    int32_t camera;
    float width, height;
    float x, y;
    float aspect;
    float scale_x, scale_y;
};

struct ScreenBlock {
    ViewportRow rows[3];
    int32_t current_row;
    int32_t stack_depth;
    int32_t stack[16];
    int32_t present_rows[2];
    int32_t present_count;
};

constexpr int SCREEN_MODE_COUNT = 38;
void screen_mode_size(int mode, int* w, int* h);

void screen_init(int mode);
void screen_set_output_size(float width, float height);
ScreenBlock& screen_block();            // the caller's slot
void screen_copy_game_to_render();      // the frame swap's copy
float screen_width();
float screen_height();
float screen_output_width();
float screen_output_height();
int screen_get_scale(float out[2]);
int screen_current_row();
void screen_set_current_row(int row);
int screen_row_camera();
bool screen_push_row(int row);
bool screen_pop_row();

// Where the present pass draws row r (the i-th presented) on the output.
struct PresentPlacement {
    float x, y, scale_x, scale_y, rotation;
};
PresentPlacement screen_present_placement(const ScreenBlock& b, int i, float* running_offset);
void screen_present();  // render pass 21, render thread
