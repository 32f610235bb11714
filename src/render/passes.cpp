// The pass runner, the 2D state the sprite, filter, debug and present passes share,
// and the two 3D passes.
#include "render/passes.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/util.h"
#include "render/exposure.h"
#include "render/camera/camera.h"
#include "render/capture.h"
#include "render/display.h"
#include "render/effect_batch.h"
#include "render/filter.h"
#include "render/objdraw.h"
#include "render/gl_api.h"
#include "render/occlusion.h"
#include "render/projector.h"
#include "render/render_core.h"
#include "render/render_imports.h"
#include "render/render_thread.h"
#include "render/screen.h"
#include "render/shader.h"
#include "render/shadow.h"
#include "render/target.h"
#include "render/scnlight.h"
#include "render/spr_queue.h"

namespace {

constexpr uint32_t FLAG_DEPTH_CLAMP = 1u << 2;
constexpr uint32_t FLAG_SUBVIEW_DRAWN = 1u << 3;

void apply_camera(int id) {
    CameraTable* t = render_thread_running() && render_core.camera_table ? render_core.camera_table : nullptr;
    if (t) camera_apply_gl_table(t, id);
    else camera_apply_gl(id);
}

void apply_display_setup() {
    if (render_thread_running() && render_core.display_setup) display_setup_apply(render_core.display_setup);
    else display_setup_apply_direct();
}

// The 2D state around one drawing call.
template <class F>
void in_2d(F draw, int camera = 1) {
    apply_camera(camera);
    glDisable(GL_LIGHTING);
    glDisable(GL_FOG);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    draw();
    glDisable(GL_BLEND);
    glEnable(GL_CULL_FACE);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_FOG);
    glEnable(GL_LIGHTING);
}

void depth_clamp(bool on) {
    if (on) glEnable(GL_DEPTH_CLAMP_NV);
    else glDisable(GL_DEPTH_CLAMP_NV);
}

void clear_target(RenderTarget* t) {
    if (t && rt_current() != t) rt_set_current(t);
    float c[4];
    render_get_clear_color(c);
    glClearColor(c[0], c[1], c[2], c[3]);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
}

void set_rect_viewport(int x, int y, int w, int h) {
    int tw = 0, th = 0;
    rt_target_size(&tw, &th);
    if (tw > 0 && th > 0) rt_set_viewport_fractions(float(x) / float(tw), float(y) / float(th), float(w) / float(tw),
                                                    float(h) / float(th));
    screen_copy_reset();
    glViewport(x, y, w, h);
}

void full_viewport() {
    rt_set_viewport_fractions(0, 0, 1, 1);
    int tw = 0, th = 0;
    rt_target_size(&tw, &th);
    glViewport(0, 0, tw, th);
}

void unbind_light_texture() {
    light_projector_off();  // later draws do not read unit 12
    if (!light_projector_has_texture() || !gle.ActiveTexture) return;
    gle.ActiveTexture(GL_TEXTURE12);
    glBindTexture(GL_TEXTURE_2D, 0);
    gle.ActiveTexture(GL_TEXTURE0);
}

// Attaches the depth (and stencil, when the target has one) of `source` to the bound
// target: both attachments move together, or the frame buffer would be incomplete.
void attach_depth(const FBuffer& target, const FBuffer& source) {
    gle.FramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, source.depth_target, source.depth_texture, 0);
    if (target.stencil)
        gle.FramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_STENCIL_ATTACHMENT_EXT, source.depth_target,
                                    source.stencil ? source.depth_texture : 0, 0);
}

void draw(int queue, int bucket) { objdraw_draw_bucket(queue, bucket); }

// The scene colour the frame's display set-up sends (apply_display_setup's choice).
bool frame_scene_colour(float out[4]) {
    const bool kept = render_thread_running() && render_core.display_setup;
    return display_setup_scene_colour(kept ? render_core.display_setup : nullptr, out);
}

void pass_shadow_maps() {
    float scene[4];
    shadow_pass_reset(frame_scene_colour(scene) ? scene : nullptr);
    bool first = true;
    do {
        int bucket = -1;
        if (shadow_begin_map(&bucket)) {
            if (first) apply_display_setup();
            first = false;
            draw(RENDER_QUEUE_MAIN, bucket);
            draw(RENDER_QUEUE_SUBVIEW, bucket);
            shader_end();
        }
        shadow_end_map();
    } while (shadow_pass_step());
}

// Steps of the main 3D pass from the camera on; pass 17 reuses them through camera 2.
void main_pass_body(int camera, bool separate_depth) {
    effect_batch_clear_flags();
    apply_camera(camera);
    shadow_receive_begin(0, 0, true);
    light_projector_apply(true, false);
    depth_clamp(true);
    draw(RENDER_QUEUE_MAIN, 1);
    depth_clamp(false);
    const bool clamp = render_core.render_flags & FLAG_DEPTH_CLAMP;
    if (clamp) depth_clamp(true);
    draw(RENDER_QUEUE_MAIN, 0);
    draw(RENDER_QUEUE_MAIN, 5);
    if (separate_depth && objdraw_kind_pending(RENDER_QUEUE_MAIN, 2)) {
        RenderTarget* cur = rt_current();
        const RenderTarget* d2 = rt_get(RT_DEPTHSTENCIL2);
        const bool swap = cur && d2 && d2->fb.depth_texture && cur->fb.depth_texture && gle.FramebufferTexture2DEXT;
        if (swap) attach_depth(cur->fb, d2->fb);
        glClear(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        draw(RENDER_QUEUE_MAIN, 2);
        draw(RENDER_QUEUE_MAIN, 3);
        if (swap) attach_depth(cur->fb, cur->fb);  // the target's own depth again
    }
    if (clamp) depth_clamp(false);
    shader_end();
    unbind_light_texture();
    shadow_receive_end(0, 0);
    full_viewport();
}

void pass_main_3d() {
    const ViewportOverride& o = render_core.main_viewport;
    int x = 0, y = 0, w = int(screen_width()), h = int(screen_height());
    if (o.enabled) {
        x = o.x;
        y = o.y;
        w = o.w;
        h = o.h;
    }
    glFrontFace(GL_CCW);
    apply_display_setup();
    set_rect_viewport(x, y, w, h);
    main_pass_body(CAMERA_PRIMARY, true);
}

void pass_subview_3d() {
    if (!objdraw_has_second_group()) return;
    render_core.render_flags |= FLAG_SUBVIEW_DRAWN;
    const ViewportOverride& o = render_core.subview_viewport;
    int x = 0, y = 0, w = int(screen_width()), h = int(screen_height());
    if (o.enabled) {
        if (capture_full_screen_subview()) {
            CameraTable* t = render_core.camera_table;
            camera_push(4);
            render_set_camera_aspect(t, float(w), float(h));
            if (t && t->current) camera_update(t->current);
            camera_pop();
        } else {
            x = o.x;
            y = o.y;
            w = o.w;
            h = o.h;
        }
    }
    glFrontFace(GL_CCW);
    apply_display_setup();
    set_rect_viewport(x, y, w, h);
    // Only the alpha channel is cleared: the main picture stays under the sub-view.
    glClearColor(0, 0, 0, 0);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
    apply_camera(4);
    // The shadow maps are fitted to the primary camera and read through its view: looked up
    // from camera 4's eye space they land anywhere (the preview robot's receiving faces drew
    // black), so the sub-view receives none.
    shadow_receive_none();
    light_projector_apply(false, false);
    depth_clamp(true);
    draw(RENDER_QUEUE_SUBVIEW, 1);
    depth_clamp(false);
    const bool clamp = render_core.render_flags & FLAG_DEPTH_CLAMP;
    if (clamp) depth_clamp(true);
    for (int b : {0, 5, 2}) draw(RENDER_QUEUE_SUBVIEW, b);
    if (clamp) depth_clamp(false);
    shader_end();
    unbind_light_texture();
    full_viewport();
}

void pass_present() {
    rt_set_current(nullptr);
    screen_push_row(0);
    const int cam = screen_row_camera();
    in_2d([] { screen_present(); }, cam == -1 ? 1 : cam);
    screen_pop_row();
}

void run_body(int n) {
    switch (n) {
        case 0: pass_shadow_maps(); break;
        case 2: clear_target(rt_get(RT_SCREEN)); break;
        case 4: in_2d([] { spr_render_layer(1); }); break;
        case 5: pass_main_3d(); break;
        case 7:
            gain_measure();
            capture_grab_point(2);
            break;
        case 8: in_2d([] { screen_filter_render(); }); break;
        case 9: in_2d([] { spr_render_layer(0); }); break;
        case 10:
            pass_subview_3d();
            capture_grab_point(3);
            break;
        case 11:
            if (render_core.render_flags & FLAG_SUBVIEW_DRAWN) {
                render_core.render_flags &= ~FLAG_SUBVIEW_DRAWN;
                in_2d([] { screen_filter_render(); });
            }
            break;
        case 12: in_2d([] { spr_render_layer(2); }); break;
        case 13:
            in_2d([] {
                render_imports().debug_text_draw();
                light_debug_view();
            });
            break;
        case 15: clear_target(rt_get(RT_SCREEN_2)); break;
        case 17:
            screen_push_row(2);
            main_pass_body(2, false);
            screen_pop_row();
            break;
        case 19:
            screen_push_row(2);
            in_2d([] { spr_render_layer(0); }, screen_row_camera() == -1 ? 1 : screen_row_camera());
            screen_pop_row();
            break;
        case 21: pass_present(); break;
        default: break;  // passes without a body
    }
}
}  // namespace

void render_init_passes() {
    for (int i = 0; i < RENDER_PASS_COUNT; ++i) render_core.pass_enabled[i] = (i >= 15 && i <= 20) ? 0 : 1;
    init_shadow();
}

namespace {
uint32_t g_pass_us[RENDER_PASS_COUNT];
uint32_t g_pass_issue_us[RENDER_PASS_COUNT];  // the render thread's own share, before the finish

// QVD_TEST_PASS_TIMES=FILE, for the frame benchmark only: every pass is finished before and
// after it (glFinish), so its time includes the rasteriser's work on it, and each frame's pass
// times go to FILE as one line, followed by each pass's time up to its closing finish (the
// render thread issuing its draws; the rest is the driver's fill of them). It slows the
// frame; not a game option.
struct PassTimes {
    std::FILE* file = nullptr;
    bool tried = false;
};
PassTimes g_pass_times;

std::FILE* pass_times_file() {
    if (!g_pass_times.tried) {
        g_pass_times.tried = true;
        const char* path = std::getenv("QVD_TEST_PASS_TIMES");
        if (path && *path) g_pass_times.file = std::fopen(path, "w");
    }
    return g_pass_times.file;
}
}  // namespace

void render_pass_run(int n) {
    if (n < 0 || n >= RENDER_PASS_COUNT) return;
    if (!render_core.pass_enabled[n]) {
        g_pass_us[n] = g_pass_issue_us[n] = 0;
        return;
    }
    const bool finish = pass_times_file() != nullptr;
    if (finish) glFinish();
    const uint32_t t0 = time_get_usec();
    run_body(n);
    g_pass_issue_us[n] = time_get_usec() - t0;
    if (finish) glFinish();
    g_pass_us[n] = time_get_usec() - t0;
}

uint32_t render_pass_time_us(int n) { return n >= 0 && n < RENDER_PASS_COUNT ? g_pass_us[n] : 0; }

void render_passes_run_all() {
    for (int n = 0; n < RENDER_PASS_COUNT; ++n) render_pass_run(n);
    if (std::FILE* f = pass_times_file()) {
        for (int n = 0; n < RENDER_PASS_COUNT; ++n) std::fprintf(f, n ? " %u" : "%u", unsigned(g_pass_us[n]));
        for (int n = 0; n < RENDER_PASS_COUNT; ++n) std::fprintf(f, " %u", unsigned(g_pass_issue_us[n]));
        std::fputc('\n', f);
    }
}

void render_pass_times_close() {
    if (g_pass_times.file) std::fclose(g_pass_times.file);
    g_pass_times = PassTimes{};
}
