// The screen-capture task: key handling, the one-shot and sequence state, the read-back
// of the finished frame, the grab points of the 3D picture and the BMP and TGA writers.
#include "render/capture.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "base/bytes.h"
#include "base/debugflags.h"
#include "base/heap.h"
#include "base/localtime.h"
#include "base/log.h"
#include "base/task.h"
#include "base/task_open.h"
#include "input/input.h"
#include "platform/paths.h"
#include "render/filter.h"
#include "render/gl_api.h"
#include "render/lifecycle.h"
#include "render/render_core.h"
#include "render/render_thread.h"
#include "render/screen.h"
#include "render/target.h"

using bytes::put_u16le;
using bytes::put_u32le;

namespace {
constexpr uint32_t kTag = make_tag('S', 'C', 'C', 'P');
const char* const kModeNames[4] = {"DEFAULT", "DEFAULT_FIXED_GAINCTRL", "ALPHA", "ALPHA_FG"};

// State of the one capture task. The main thread drives it; the render thread fills the tiles and
// advances tile_index, which is why that index and armed are atomic.
struct ScreenCapture {
    uint8_t* frame = nullptr;
    // Room for 8 x 8 tiles of one full screen each; entries past tiles_per_side squared stay null.
    uint8_t* tiles[64] = {};
    int32_t width = 0, height = 0;
    int32_t tiles_per_side = 1;
    std::atomic<int32_t> tile_index{0};
    int32_t frame_number = 0;
    // 0 is idle, a positive value a bounded run, -1 a sequence that goes on until the capture key
    // is pressed again.
    int32_t frames_left = 0;
    bool one_shot = false;
    bool sequence_naming = false;
    // Counts the steps since set-up and supplies the number of the next single shot.
    int32_t total_frames = 0;
    bool write_files = true;
    int32_t image_width = 0, image_height = 0;
    uint8_t* image = nullptr;
    std::string file_name;
    bool name_given = false;
    int32_t mode = 0;
    std::atomic<bool> armed{false};
    bool overlays_hidden = false;
    bool saved_bits[2] = {};
};
ScreenCapture g_cap;
bool g_shot_pending = false;  // a one shot asked for before the task's first update
std::atomic<bool> g_task_live{false};  // between the task's set-up and its exit (the render thread reads it)
uint32_t g_live_from = 0;              // the frames drawn when the task was set up

// Four bytes a pixel. It is 0 when either side is 0, and capture_init then allocates nothing.
size_t frame_bytes() { return size_t(g_cap.width) * size_t(g_cap.height) * 4; }

// Each pointer is nulled as it is freed, because the capture step and the grab use null to tell
// that there is no buffer.
void free_buffers() {
    mem_free(g_cap.frame);
    g_cap.frame = nullptr;
    for (uint8_t*& t : g_cap.tiles) {
        mem_free(t);
        t = nullptr;
    }
    mem_free(g_cap.image);
    g_cap.image = nullptr;
}

bool write_all(const std::string& path, const uint8_t* head, size_t head_size, const uint8_t* body,
               size_t body_size) {
    FILE* f = plat_fopen_write_nofollow(path, "w");
    if (!f) return false;
    bool ok = std::fwrite(head, 1, head_size, f) == head_size;
    if (ok && body_size) ok = std::fwrite(body, 1, body_size, f) == body_size;
    // The close comes first in the expression so that it runs even after a failed write. Its
    // result counts too, as buffered bytes may fail only at the close.
    ok = (std::fclose(f) == 0) && ok;
    return ok;
}

std::string capture_folder() {
    const std::string& root = plat_storage_root();
    std::string folder = plat_map_path(dbg_dir + "/capture");
    // A debug folder outside the storage root is not written to: its own "capture" is.
    if (!plat_path_inside(root, folder)) folder = plat_join_confined(root, "capture");
    return folder;
}

// The finished frame of the screen target, read on the main context once the render thread
// has finished the frame in hand (the main context's own surface is not the window's).
bool read_finished_frame(uint8_t* out) {
    const RenderTarget* s = rt_get(RT_SCREEN);
    // The buffer was sized from the screen at set-up, so a target of another size is refused:
    // glGetTexImage would write by the texture's size, not the buffer's.
    if (!s || !s->tex.gl_name || s->tex.width != g_cap.width || s->tex.height != g_cap.height) return false;
    render_wait_frame();
    glBindTexture(s->tex.target, s->tex.gl_name);
    // Alignment 1 packs the rows at exactly width * 4 bytes; an alignment of 8 would pad them for
    // an odd width.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(s->tex.target, 0, GL_BGRA, GL_UNSIGNED_BYTE, out);
    glBindTexture(s->tex.target, 0);
    return true;
}

// Modes 2 and 3: the grabbed tiles side by side (row 0 at the bottom).
bool compose_tiles() {
    // Needs a tile mode, arming and at least one finished grab. On false the capture step falls
    // back to the plain screen picture.
    if (g_cap.mode < 2 || !g_cap.armed.load() || g_cap.tile_index.load() < 1) return false;
    render_wait_frame();
    const int n = g_cap.tiles_per_side;
    const size_t row = size_t(g_cap.width) * 4, big_row = row * size_t(n);
    for (int t = 0; t < n * n; ++t) {
        if (!g_cap.tiles[t]) return false;
        const int tr = t / n, tc = t % n;
        for (int y = 0; y < g_cap.height; ++y)
            std::memcpy(g_cap.image + (size_t(tr) * size_t(g_cap.height) + size_t(y)) * big_row + size_t(tc) * row,
                        g_cap.tiles[t] + size_t(y) * row, row);
    }
    g_cap.image_width = g_cap.width * n;
    g_cap.image_height = g_cap.height * n;
    return true;
}

std::string next_name() {
    if (g_cap.name_given) {
        // A given name serves one picture; later ones return to numbered names such as image_0007.
        g_cap.name_given = false;
        return g_cap.file_name;
    }
    char text[96];
    if (g_cap.sequence_naming) {
        std::snprintf(text, sizeof text, "image_%04d", g_cap.frame_number);
    } else {
        struct tm t = {};
        time_get_local(&t);
        std::snprintf(text, sizeof text, "screenshot%dx%d-%04d%02d%02d-%02d%02d%02d", g_cap.width, g_cap.height,
                      t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
    }
    return text;
}

// Takes at most one picture per update. The counters at the end advance even when the read or the
// write failed.
void capture_step() {
    if (g_cap.frames_left == 0) return;
    // A headless program draws every frame only from the task's set-up on: the shot waits for
    // three frames drawn since, the finished one led up to as a shown frame is.
    if (render_thread_running() && render_core_frames_drawn() - g_live_from < 3) return;
    // The run is ended before the picture is taken, so a failed shot is not tried again. A single
    // shot has frames_left 1, which any frame number satisfies (number 5: 6 >= 1); an endless
    // sequence at -1 never gets here.
    if (g_cap.frames_left > 0 && g_cap.frame_number + 1 >= g_cap.frames_left) g_cap.frames_left = 0;
    if (!g_cap.frame || !g_cap.image) return;
    bool have = compose_tiles();
    if (!have && read_finished_frame(g_cap.frame)) {
        // The picture buffer holds at least one full screen whatever the tile count, so the copy
        // fits.
        std::memcpy(g_cap.image, g_cap.frame, frame_bytes());
        g_cap.image_width = g_cap.width;
        g_cap.image_height = g_cap.height;
        have = true;
    }
    if (have && g_cap.write_files) {
        // The tile modes go to TGA, which keeps the fourth byte of each pixel; the BMP writer
        // drops it.
        const bool tga = g_cap.mode == 2 || g_cap.mode == 3;
        const std::string name = next_name();
        const std::string path = capture_file_path(name, tga ? ".tga" : ".bmp");
        bool ok = false;
        // An empty path means the name was refused: nothing is written and the failure is logged.
        if (!path.empty()) {
            plat_make_dirs(capture_folder());
            ok = tga ? capture_write_tga(path, g_cap.image_width, g_cap.image_height, g_cap.image)
                     : capture_write_bmp(path, g_cap.image_width, g_cap.image_height, g_cap.image);
        }
        if (!ok) dbg_print("screencapture: cannot output [%s]\n", ("capture/" + name + (tga ? ".tga" : ".bmp")).c_str());
    }
    ++g_cap.frame_number;
    ++g_cap.total_frames;
}

void publish_mode() {
    game_display.capture_mode = g_cap.mode;
    game_display.capture_tiles = g_cap.tiles_per_side;
}
}  // namespace

std::string capture_file_path(const std::string& name, const char* ext) {
    if (name.empty()) return {};
    const std::string folder = capture_folder();
    const std::string path = plat_join_confined(folder, name + ext);
    // The joined path must lie inside both the storage root and the capture folder; otherwise the
    // caller gets an empty string.
    if (!plat_path_inside(plat_storage_root(), path) || !plat_path_inside(folder, path)) return {};
    return path;
}

bool capture_write_bmp(const std::string& path, int width, int height, const uint8_t* bgra) {
    if (width <= 0 || height <= 0 || width > 65535 || height > 65535 || !bgra) return false;
    // BMP rows are padded to a multiple of 4 bytes: 5 pixels take 15 bytes, (15 + 3) & ~3 = 16.
    const size_t stride = (size_t(width) * 3 + 3) & ~size_t(3);
    const size_t body = stride * size_t(height);
    // Two sides within 65535 can still multiply past 32 bits, so the whole file, header included,
    // is held to the signed 32-bit range before the size fields are filled.
    if (body > 0x7FFFFFFFu - 54) return false;
    uint8_t head[54] = {};
    head[0] = 'B';
    head[1] = 'M';
    put_u32le(head + 2, uint32_t(54 + body));
    put_u32le(head + 10, 54);
    put_u32le(head + 14, 40);
    put_u32le(head + 18, uint32_t(width));
    // A positive height declares the rows bottom first. That is the order OpenGL returns them in,
    // so no flip is needed.
    put_u32le(head + 22, uint32_t(height));
    put_u16le(head + 26, 1);
    put_u16le(head + 28, 24);
    put_u32le(head + 34, uint32_t(body));
    // Zeroed memory leaves the padding at the row ends zero.
    uint8_t* rows = static_cast<uint8_t*>(mem_calloc_tagged(body, 1, kTag));
    if (!rows) return false;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Blue, green, red is already the file's byte order; only the fourth byte is left out.
            const uint8_t* s = bgra + (size_t(y) * size_t(width) + size_t(x)) * 4;
            uint8_t* d = rows + size_t(y) * stride + size_t(x) * 3;
            d[0] = s[0];
            d[1] = s[1];
            d[2] = s[2];
        }
    const bool ok = write_all(path, head, sizeof head, rows, body);
    mem_free(rows);
    return ok;
}

bool capture_write_tga(const std::string& path, int width, int height, const uint8_t* bgra) {
    // The upper limit comes from the header, whose width and height fields have 16 bits.
    if (width <= 0 || height <= 0 || width > 65535 || height > 65535 || !bgra) return false;
    uint8_t head[18] = {};
    head[2] = 2;
    put_u16le(head + 12, uint16_t(width));
    put_u16le(head + 14, uint16_t(height));
    head[16] = 32;
    head[17] = 5;
    // The pixels go out straight from the caller's buffer, which must hold width * height * 4
    // bytes with no row padding.
    return write_all(path, head, sizeof head, bgra, size_t(width) * size_t(height) * 4);
}

// Frees what an earlier run left before it allocates for the present screen size. The live flag is
// set last, once the buffers and the counters are in place.
void capture_init() {
    free_buffers();
    g_cap.width = std::max(0, int(screen_width()));
    g_cap.height = std::max(0, int(screen_height()));
    const int n = game_display.capture_tiles;
    // Less than 2 means no tiling, and 8 is the most the tile array can hold: a request of 12
    // becomes 8, and publish_mode writes that back to game_display.
    g_cap.tiles_per_side = n < 2 ? 1 : std::min(n, 8);
    g_cap.tile_index.store(0);
    g_cap.frame_number = 0;
    g_cap.frames_left = 0;
    g_cap.one_shot = g_cap.sequence_naming = false;
    g_cap.total_frames = 0;
    g_cap.write_files = true;
    g_cap.file_name.clear();
    g_cap.name_given = false;
    g_cap.mode = 0;
    g_cap.armed.store(false);
    g_cap.overlays_hidden = false;
    const size_t bytes = frame_bytes();
    // With no screen size the buffers stay null, and capture_step stops at its null check.
    if (bytes) {
        const int n2 = g_cap.tiles_per_side * g_cap.tiles_per_side;
        g_cap.frame = static_cast<uint8_t*>(mem_calloc_tagged(bytes, 1, kTag));
        for (int t = 0; t < n2; ++t) g_cap.tiles[t] = static_cast<uint8_t*>(mem_calloc_tagged(bytes, 1, kTag));
        // One screen for each tile, since the tiles are joined at full resolution: 2 per side
        // needs four screens.
        g_cap.image = static_cast<uint8_t*>(mem_calloc_tagged(bytes, size_t(n2), kTag));
    }
    plat_make_dirs(capture_folder());
    publish_mode();
    g_live_from = render_core_frames_drawn();
    g_task_live.store(true);
}

void capture_update() { capture_update_keys(debug_key_state().trigger, debug_key_state().hold); }

// Applies the keys, then a pending shot, then arming and the mode, and takes the picture last, so
// a key press already affects this update's capture.
void capture_update_keys(uint32_t trigger, uint32_t hold) {
    const struct {
        uint32_t trigger, hold;
    } k{trigger, hold};
    if (k.trigger & kDbgOverlay) {
        // The first press saves debug flags 1 and 9 and forces them off and on; the second
        // restores the saved values, so a flag that was already set before stays set.
        if (!g_cap.overlays_hidden) {
            g_cap.overlays_hidden = true;
            g_cap.saved_bits[0] = debug_flag_test(1);
            g_cap.saved_bits[1] = debug_flag_test(9);
            debug_flag_clear(1);
            debug_flag_set(9);
        } else {
            if (g_cap.saved_bits[0]) debug_flag_set(1);
            else debug_flag_clear(1);
            if (g_cap.saved_bits[1]) debug_flag_set(9);
            else debug_flag_clear(9);
            g_cap.overlays_hidden = false;
        }
    }
    if (k.trigger & kDbgCapture) {
        // While a run is going on, the key only stops it and does not start another.
        if (g_cap.frames_left != 0) {
            g_cap.frames_left = 0;
        } else if (k.hold & kDbgSequence) {
            g_cap.frame_number = 0;
            // Unbounded: the end test in capture_step looks at positive counts only.
            g_cap.frames_left = -1;
            g_cap.one_shot = false;
            g_cap.sequence_naming = true;
        } else {
            g_cap.frames_left = 1;
            g_cap.one_shot = true;
            // Without the restart key the number carries on from the pictures already counted:
            // after three of them the shot is image_0003.
            g_cap.frame_number = (k.hold & kDbgRestart) ? 0 : g_cap.total_frames;
            g_cap.sequence_naming = true;
        }
    }
    if (g_shot_pending && g_cap.frames_left == 0) {
        g_cap.frames_left = 1;
        g_cap.one_shot = true;
        g_cap.frame_number = g_cap.total_frames;
        g_cap.sequence_naming = true;
    }
    // The request is dropped even when a run was going on and it had no effect, so it does not
    // fire later.
    g_shot_pending = false;
    if ((k.trigger & kDbgArm) || g_cap.name_given) {
        // The count goes back to 0 before arming, so the first grab that sees the flag starts at
        // tile 0.
        g_cap.tile_index.store(0);
        g_cap.armed.store(true);
    }
    if (k.trigger & kDbgMode) {
        // Cycles 0, 1, 2, 3, 0, which keeps the mode a valid index into kModeNames.
        g_cap.mode = g_cap.mode + 1 >= 4 ? 0 : (g_cap.mode < 0 ? 3 : g_cap.mode + 1);
        dbg_print("screen capture mode %s\n", kModeNames[g_cap.mode]);
    }
    if (g_cap.mode == 1) screen_filter_suppress(11);
    publish_mode();
    capture_step();
}

void capture_exit() {
    // Disarming comes before the wait: no new grab can start, and one that had already passed its
    // test finishes before the buffers are freed.
    g_cap.armed.store(false);
    g_task_live.store(false);
    render_wait_frame();  // no grab may be writing a tile while the buffers go
    free_buffers();
    g_cap.file_name.clear();
    // Mode 4 stands for no capture task, the same answer capture_get_mode gives without one.
    game_display.capture_mode = 4;
    game_display.capture_tiles = 1;
}

TaskInfo* capture_open() {
    TaskInfo* t = open_task_with(0, CAPTURE_TASK_ID, CAPTURE_TASK_ID, 15,
                                 {[](void*) { capture_init(); }, [](void*) { capture_update(); },
                                  [](void*) { capture_exit(); }, [](void*) {}});
    if (!t) return nullptr;
    t->flags |= TASK_RUN_PAUSED;
    return t;
}

// Only marks the task; the buffers are released when the task's exit function runs.
void capture_close() {
    TaskInfo* t = find_task(CAPTURE_TASK_ID);
    if (t && (t->flags & (TASK_ACTIVE | TASK_INIT_PENDING)) && !(t->flags & TASK_PROTECTED)) t->flags |= TASK_CLOSING;
}

// A task marked as closing no longer counts as open, so capture_one_shot refuses it.
bool capture_is_open() {
    const TaskInfo* t = find_task(CAPTURE_TASK_ID);
    return t && (t->flags & (TASK_ACTIVE | TASK_INIT_PENDING)) && !(t->flags & TASK_CLOSING);
}

int capture_get_mode() { return find_task(CAPTURE_TASK_ID) ? g_cap.mode : 4; }
int capture_get_tiles() { return find_task(CAPTURE_TASK_ID) ? g_cap.tiles_per_side : 1; }

bool capture_get_tile(int* n, int* row, int* column) {
    if (!find_task(CAPTURE_TASK_ID) || !g_cap.armed.load()) return false;
    const int N = g_cap.tiles_per_side, t = g_cap.tile_index.load();
    if (n) *n = N;
    // In a 2 x 2 grid, tile 2 is row 1, column 0. Each output pointer may be null.
    if (row) *row = t / N;
    if (column) *column = t % N;
    return true;
}

// Reads the framebuffer bound at the call, so it belongs on the thread that holds the GL context,
// at the moment the picture has reached the wanted stage.
void capture_grab_point(int point) {
    // The mode is the render core's copy made at the frame swap.
    if (!g_cap.armed.load() || render_core.capture_mode != point) return;
    const int n2 = g_cap.tiles_per_side * g_cap.tiles_per_side;
    // The index itself keeps counting, so the store wraps: with four tiles the fifth grab
    // overwrites tile 0.
    const int t = g_cap.tile_index.load() % n2;
    if (!g_cap.tiles[t]) return;
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, g_cap.width, g_cap.height, GL_BGRA, GL_UNSIGNED_BYTE, g_cap.tiles[t]);
    // Advanced only after the pixels have arrived, so a count of 1 means a finished tile.
    g_cap.tile_index.fetch_add(1);
}

bool capture_full_screen_subview() { return render_core.capture_mode == 3 && render_core.capture_tiles > 1; }

bool capture_one_shot() {
    if (!capture_is_open()) return false;
    // Only a flag is left for the next update. It lies outside g_cap, so capture_init does not
    // clear it and a shot asked for right after opening survives the set-up.
    g_shot_pending = true;
    return true;
}

void capture_open_with_shot() {
    capture_open();
    capture_one_shot();
}

// Null or empty keeps the earlier name. The name must be set after the task's set-up, which clears
// it, and it also arms the tile grab at the next update.
void capture_set_file_name(const char* name) {
    if (!name || !*name) return;
    g_cap.file_name = name;
    g_cap.name_given = true;
}

int capture_frames_left() { return g_cap.frames_left; }

void screen_capture_task_open() { capture_open(); }

int capture_render_mode() { return render_core.capture_mode; }

bool capture_task_live() { return g_task_live.load(); }
