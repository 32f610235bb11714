// Screen capture: a debug task (id 40) that writes the picture to 24-bit BMP or 32-bit
// TGA files in the "capture" folder of the debug folder, as one shot or a numbered
// sequence, driven by the debug keys. Modes 2 and 3 take the 3D picture with its alpha
// at a grab point inside the pass sequence.
#pragma once
#include <cstdint>
#include <string>

struct TaskInfo;

constexpr int CAPTURE_TASK_ID = 40;

TaskInfo* capture_open();
void capture_close();
bool capture_is_open();
int capture_get_mode();   // 4 without the task
// The mode as the render side copied it at the last frame swap (the exposure gain's measure).
int capture_render_mode();
int capture_get_tiles();  // 1 without the task
bool capture_get_tile(int* n, int* row, int* column);
void capture_grab_point(int point);      // render thread, passes 7 and 10
bool capture_full_screen_subview();      // pass 10: mode 3 with more than one tile
bool capture_one_shot();                 // a single capture at the task's next update
// The debug key file's capture: the task and one shot of the screen.
void capture_open_with_shot();
void capture_set_file_name(const char* name);  // used once for the next file

// Task callbacks (main thread).
void capture_init();
void capture_update();
// One update with the given debug keys (trigger and hold words of the input layer).
void capture_update_keys(uint32_t trigger, uint32_t hold);
void capture_exit();
int capture_frames_left();
// The task is set up and not yet gone (any thread): a headless renderer then draws every frame,
// for the shots, sequences and grab points that read them.
bool capture_task_live();

// The files. Pixels are captured BGRA rows from the bottom up. Paths are host paths.
bool capture_write_bmp(const std::string& path, int width, int height, const uint8_t* bgra);
bool capture_write_tga(const std::string& path, int width, int height, const uint8_t* bgra);
// The host path of a capture file name (".bmp" or ".tga" added): inside the capture folder
// under the storage root; empty when it would leave it.
std::string capture_file_path(const std::string& name, const char* ext);
