// The pass runner, the 2D state the sprite, filter, debug and present passes share,
// and the two 3D passes.
#include "render/passes.h"

#include <cstring>

#include "base/util.h"
#include "core/exposure.h"
#include "render/camera/camera.h"
#include "render/capture.h"
#include "render/display.h"
#include "render/effect_batch.h"
#include "render/filter.h"
#include "render/gl_api.h"
#include "render/occlusion.h"
#include "render/projector.h"
#include "render/render_core.h"
#include "render/render_thread.h"
#include "render/screen.h"
#include "render/shader.h"
#include "render/shadow.h"
#include "render/target.h"

namespace {
RenderPassLinks own_links() {
    RenderPassLinks l;
    shadow_fill_pass_links(&l);
    l.light_projector_apply = light_projector_apply;
    l.light_projector_has_texture = light_projector_has_texture;
    l.screen_filter = screen_filter_render;
    l.effect_batch_clear_flags = effect_batch_clear_flags;
    l.capture_grab = capture_grab_point;
    l.capture_full_screen_subview = capture_full_screen_subview;
    return l;
}
RenderPassLinks g_links = own_links();

template <class F, class... A>
void call(F fn, A... a) {
    if (fn) fn(a...);
}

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
    if (g_links.light_projector_apply) light_projector_off();  // later draws do not read unit 12
    if (!g_links.light_projector_has_texture || !g_links.light_projector_has_texture() || !gle.ActiveTexture) return;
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

void draw(int queue, int bucket) { call(g_links.draw_bucket, queue, bucket); }

void pass_shadow_maps() {
    call(g_links.shadow_pass_reset);
    if (!g_links.shadow_begin_map || !g_links.shadow_pass_step) return;
    bool first = true;
    do {
        int bucket = -1;
        if (g_links.shadow_begin_map(&bucket)) {
            if (first) apply_display_setup();
            first = false;
            draw(RENDER_QUEUE_MAIN, bucket);
            draw(RENDER_QUEUE_SUBVIEW, bucket);
            shader_end();
        }
        call(g_links.shadow_end_map);
    } while (g_links.shadow_pass_step());
}

// Steps of the main 3D pass from the camera on; pass 17 reuses them through camera 2.
void main_pass_body(int camera, bool separate_depth) {
    call(g_links.effect_batch_clear_flags);
    apply_camera(camera);
    call(g_links.shadow_receive_begin);
    call(g_links.light_projector_apply, true, false);
    depth_clamp(true);
    draw(RENDER_QUEUE_MAIN, 1);
    depth_clamp(false);
    const bool clamp = render_core.render_flags & FLAG_DEPTH_CLAMP;
    if (clamp) depth_clamp(true);
    call(g_links.light_effect_begin);
    draw(RENDER_QUEUE_MAIN, 0);
    call(g_links.light_effect_end);
    draw(RENDER_QUEUE_MAIN, 5);
    if (separate_depth && g_links.separate_depth_pending && g_links.separate_depth_pending(RENDER_QUEUE_MAIN)) {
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
    call(g_links.shadow_receive_end);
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
    if (!g_links.queue_has_objects || !g_links.queue_has_objects(RENDER_QUEUE_SUBVIEW)) return;
    render_core.render_flags |= FLAG_SUBVIEW_DRAWN;
    const ViewportOverride& o = render_core.subview_viewport;
    int x = 0, y = 0, w = int(screen_width()), h = int(screen_height());
    if (o.enabled) {
        if (g_links.capture_full_screen_subview && g_links.capture_full_screen_subview()) {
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
    call(g_links.shadow_receive_begin);
    call(g_links.light_projector_apply, false, false);
    depth_clamp(true);
    draw(RENDER_QUEUE_SUBVIEW, 1);
    depth_clamp(false);
    const bool clamp = render_core.render_flags & FLAG_DEPTH_CLAMP;
    if (clamp) depth_clamp(true);
    for (int b : {0, 5, 2}) draw(RENDER_QUEUE_SUBVIEW, b);
    if (clamp) depth_clamp(false);
    shader_end();
    unbind_light_texture();
    call(g_links.shadow_receive_end);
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
        case 4: in_2d([] { call(g_links.sprite_layer, 1); }); break;
        case 5: pass_main_3d(); break;
        case 7:
            if (g_links.gain_readback) g_links.gain_readback();
            else gain_measure();
            call(g_links.capture_grab, 2);
            break;
        case 8: in_2d([] { call(g_links.screen_filter); }); break;
        case 9: in_2d([] { call(g_links.sprite_layer, 0); }); break;
        case 10:
            pass_subview_3d();
            call(g_links.capture_grab, 3);
            break;
        case 11:
            if (render_core.render_flags & FLAG_SUBVIEW_DRAWN) {
                render_core.render_flags &= ~FLAG_SUBVIEW_DRAWN;
                in_2d([] { call(g_links.screen_filter); });
            }
            break;
        case 12: in_2d([] { call(g_links.sprite_layer, 2); }); break;
        case 13:
            in_2d([] {
                call(g_links.debug_menu);
                call(g_links.occlusion_debug_view);
                call(g_links.light_effect_debug_view);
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
            in_2d([] { call(g_links.sprite_layer, 0); }, screen_row_camera() == -1 ? 1 : screen_row_camera());
            screen_pop_row();
            break;
        case 21: pass_present(); break;
        default: break;  // passes without a body
    }
}
}  // namespace

void render_pass_set_links(const RenderPassLinks& links) { g_links = links; }
RenderPassLinks render_pass_default_links() { return own_links(); }
RenderPassLinks render_pass_current_links() { return g_links; }

void render_init_passes() {
    for (int i = 0; i < RENDER_PASS_COUNT; ++i) render_core.pass_enabled[i] = (i >= 15 && i <= 20) ? 0 : 1;
    call(g_links.init_shadow);
}

namespace {
uint32_t g_pass_us[RENDER_PASS_COUNT];
}

void render_pass_run(int n) {
    if (n < 0 || n >= RENDER_PASS_COUNT) return;
    if (!render_core.pass_enabled[n]) {
        g_pass_us[n] = 0;
        return;
    }
    const uint32_t t0 = time_get_usec();
    run_body(n);
    g_pass_us[n] = time_get_usec() - t0;
}

uint32_t render_pass_time_us(int n) { return n >= 0 && n < RENDER_PASS_COUNT ? g_pass_us[n] : 0; }

void render_passes_run_all() {
    for (int n = 0; n < RENDER_PASS_COUNT; ++n) render_pass_run(n);
}
