#include "render/screen.h"
#include "render/no_display.h"

#include <algorithm>
#include <cstring>

#include "render/gl_api.h"
#include "render/render_thread.h"
#include "render/target.h"

namespace {
struct Size {
    int w, h;
};
const Size kModes[SCREEN_MODE_COUNT] = {
    {320, 240},   {640, 480},   {800, 600},   {1024, 768},  {1280, 1024}, {1400, 1050}, {1600, 1200}, {800, 480},
    {1024, 600},  {1280, 768},  {1360, 768},  {1366, 768},  {1680, 1050}, {1920, 1200}, {720, 480},   {1280, 720},
    {1920, 1080}, {1280, 768},  {1280, 480},  {1600, 480},  {2048, 600},  {1280, 1024}, {1024, 512},  {1024, 600},
    {224, 600},   {1280, 768},  {256, 768},   {1024, 600},  {1024, 400},  {1024, 200},  {1024, 768},  {1280, 1024},
    {1920, 1200}, {1920, 1200}, {1280, 720},  {1366, 768},  {1360, 768},  {1280, 1024},
};
ScreenBlock g_slots[2];

int clamp_mode(int m) { return std::clamp(m, 0, SCREEN_MODE_COUNT - 1); }

void fill_row(ViewportRow& r, int mode) {
    r = ViewportRow{};
    r.mode = mode;
    r.reference_mode = 1;
    r.second_camera = -1;
    r.camera = -1;
    r.width = float(kModes[mode].w);
    r.height = float(kModes[mode].h);
    r.aspect = r.width / r.height;
    r.scale_x = r.width / 640.f;
    r.scale_y = r.height / 480.f;
}
}  // namespace

void screen_mode_size(int mode, int* w, int* h) {
    mode = clamp_mode(mode);
    if (w) *w = kModes[mode].w;
    if (h) *h = kModes[mode].h;
}

void screen_init(int mode) {
    mode = clamp_mode(mode);
    std::memset(g_slots, 0, sizeof g_slots);
    ScreenBlock& b = g_slots[0];
    fill_row(b.rows[0], mode);
    b.present_rows[0] = 1;
    b.present_rows[1] = 2;
    int m1 = mode, m2 = mode, row = 1, count = 2;
    switch (mode) {
    case 17: case 30: case 31: case 32: case 33: case 34: case 35: case 36: case 37:
        m1 = 8; count = 1; break;
    case 18: m1 = m2 = 1; break;
    case 19: m1 = m2 = 7; break;
    case 20: m1 = m2 = 8; break;
    case 21: m1 = 3; m2 = 22; break;
    case 23: m1 = 2; m2 = 24; break;
    case 25: m1 = 3; m2 = 26; break;
    case 27: m1 = 28; m2 = 29; break;
    case 22: case 24: case 26: case 28: case 29: break;
    default: row = 0; count = 1; break;  // 0..16
    }
    fill_row(b.rows[1], m1);
    fill_row(b.rows[2], m2);
    b.current_row = row;
    b.present_count = count;
    g_slots[1] = g_slots[0];
}

ScreenBlock& screen_block() { return g_slots[render_screen_slot()]; }

void screen_copy_game_to_render() {
    g_slots[0] = g_slots[1];  // the screen index stays 0: slot 1 is the game's, slot 0 the render thread's
}

void screen_set_output_size(float w, float h) {
    ViewportRow& r = screen_block().rows[0];
    int rw = 640, rh = 480;
    screen_mode_size(r.reference_mode, &rw, &rh);
    r.width = w;
    r.height = h;
    r.aspect = h != 0.f ? w / h : 0.f;
    r.scale_x = w / float(rw);
    r.scale_y = h / float(rh);
}

namespace {
const ViewportRow& cur() {
    const ScreenBlock& b = screen_block();
    return b.rows[std::clamp(b.current_row, 0, 2)];
}
}  // namespace

float screen_width() { return cur().width; }
float screen_height() { return cur().height; }
float screen_output_width() { return screen_block().rows[0].width; }
float screen_output_height() { return screen_block().rows[0].height; }
int screen_get_scale(float out[2]) {
    if (out) {
        out[0] = cur().scale_x;
        out[1] = cur().scale_y;
    }
    return render_screen_slot();
}
int screen_current_row() { return screen_block().current_row; }
void screen_set_current_row(int row) { screen_block().current_row = std::clamp(row, 0, 2); }
int screen_row_camera() { return cur().camera == -1 ? 1 : cur().camera; }

bool screen_push_row(int row) {
    ScreenBlock& b = screen_block();
    if (b.stack_depth >= 16) return false;
    b.stack[b.stack_depth++] = b.current_row;
    // A row outside 0..2 would index past the rows; it is kept in range.
    b.current_row = std::clamp(row, 0, 2);
    return true;
}

bool screen_pop_row() {
    ScreenBlock& b = screen_block();
    if (b.stack_depth <= 0) return false;
    b.current_row = b.stack[--b.stack_depth];
    return true;
}

PresentPlacement screen_present_placement(const ScreenBlock& b, int i, float* off) {
    const ViewportRow& out = b.rows[0];
    const int r = std::clamp(b.present_rows[i & 1], 0, 2);
    const float W = out.width, H = out.height, w = b.rows[r].width, h = b.rows[r].height;
    PresentPlacement p{0, 0, 1, 1, 0};
    switch (out.mode) {
    case 17: p.scale_x = W / w; p.scale_y = H / h; break;
    case 21: p.x = *off; p.y = H; p.rotation = -1.5707964f; *off += h; break;
    case 23: case 25: p.x = *off; *off += w; break;
    case 27: p.y = *off; *off += h; break;
    case 30: p.y = (H - h) / 2; break;
    case 31: case 32: p.x = (W - w) / 2; p.y = (H - h) / 2; break;
    case 33: { const float s = W / w; p.scale_x = p.scale_y = s; p.y = (H - h * s) / 2; break; }
    case 34: case 35: case 36: { const float s = H / h; p.scale_x = p.scale_y = s; p.x = (W - w * s) / 2; break; }
    case 37: p.scale_x = 1280.f / w; p.scale_y = 768.f / h; p.y = (H - 768.f) / 2; break;
    default: p.x = float(i) * W / 2; break;
    }
    return p;
}

namespace {
// The one-to-one present as a frame buffer blit: the target's colour read straight into the
// window's, the same bytes a nearest-sampled quad writes (texel for pixel, no flip: the quad
// maps the target's top row to the window's top). The software rasteriser copies the rows
// instead of shading a fragment per pixel. False (nothing done) when the driver has no blit,
// the window is multisampled or the target has no single-sampled frame buffer of its size.
bool present_by_blit(const RenderTarget* src, int w, int h) {
    if (!gle.BlitFramebufferEXT || !gle.BindFramebufferEXT || !src->fb.complete || !src->fb.framebuffer ||
        src->fb.samples > 1 || src->fb.width != w || src->fb.height != h)
        return false;
    GLint window_samples = 0;  // a blit into a multisampled window is refused
    glGetIntegerv(GL_SAMPLE_BUFFERS, &window_samples);
    if (window_samples > 0) return false;
    GLint read = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING_EXT, &read);
    gle.BindFramebufferEXT(GL_READ_FRAMEBUFFER_EXT, src->fb.framebuffer);
    gle.BlitFramebufferEXT(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    gle.BindFramebufferEXT(GL_READ_FRAMEBUFFER_EXT, GLuint(read));
    return true;
}
}  // namespace

void screen_present() {
    const ScreenBlock& b = screen_block();
    const float W = b.rows[0].width, H = b.rows[0].height;
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glDisable(GL_CULL_FACE);
    glDisable(GL_FOG);
    glDisable(GL_ALPHA_TEST);
    glViewport(0, 0, GLsizei(W), GLsizei(H));
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0, W, H, 0, -1, 1);  // sprite space: y grows downward
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    float off = 0;
    for (int i = 0; i < std::clamp(b.present_count, 0, 2); ++i) {
        const int r = b.present_rows[i];
        const RenderTarget* src = rt_get(r == 2 ? RT_SCREEN_2 : RT_SCREEN);
        if (!src || !src->tex.gl_name) continue;
        const PresentPlacement p = screen_present_placement(b, i, &off);
        const float tw = float(src->tex.width), th = float(src->tex.height);
        const GLenum target = src->tex.target;
        const bool rect = target == GL_TEXTURE_RECTANGLE_ARB;
        const float s1 = rect ? tw : 1.f, t1 = rect ? th : 1.f;
        // Texel for pixel (the usual case): nearest sampling gives the same picture as the
        // target's linear filter there, and a software rasteriser copies it at a fraction of
        // the cost; a blit copies it without shading at all. The filter is the target's again
        // afterwards (the screen filters sample it).
        const bool one_to_one = p.x == 0 && p.y == 0 && p.scale_x == 1 && p.scale_y == 1 && p.rotation == 0 &&
                                tw == W && th == H;
        if (one_to_one && present_by_blit(src, int(tw), int(th))) continue;
        glEnable(target);
        glBindTexture(target, src->tex.gl_name);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
        GLint min_filter = GL_LINEAR, mag_filter = GL_LINEAR;
        if (one_to_one) {
            glGetTexParameteriv(target, GL_TEXTURE_MIN_FILTER, &min_filter);
            glGetTexParameteriv(target, GL_TEXTURE_MAG_FILTER, &mag_filter);
            glTexParameteri(target, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            glTexParameteri(target, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        }
        glPushMatrix();
        glTranslatef(p.x, p.y, 0);
        glRotatef(p.rotation * 57.29578f, 0, 0, 1);
        glScalef(p.scale_x, p.scale_y, 1);
        glColor4f(1, 1, 1, 1);
        glBegin(GL_QUADS);  // the target's rows run bottom-up; sprite space runs top-down
        glTexCoord2f(0, t1); glVertex2f(0, 0);
        glTexCoord2f(0, 0); glVertex2f(0, th);
        glTexCoord2f(s1, 0); glVertex2f(tw, th);
        glTexCoord2f(s1, t1); glVertex2f(tw, 0);
        glEnd();
        glPopMatrix();
        if (one_to_one) {
            glTexParameteri(target, GL_TEXTURE_MIN_FILTER, min_filter);
            glTexParameteri(target, GL_TEXTURE_MAG_FILTER, mag_filter);
        }
        glBindTexture(target, 0);
        glDisable(target);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    }
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glEnable(GL_BLEND);
}

namespace {
bool g_no_display = false;  // main thread
}  // namespace

void spr_set_no_display(bool on) { g_no_display = on; }
bool spr_no_display() { return g_no_display; }
