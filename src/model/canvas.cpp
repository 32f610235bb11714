// Composition into the canvas textures.
#include "model/canvas.h"

#include "render/gl_api.h"
#include "render/render_thread.h"
#include "render/target.h"
#include "render/texture.h"
#include "render/spr.h"
#include "render/spr_queue.h"

// Runs an off-screen drawing pass: canvas_begin, then canvas_draw calls, canvas_copy_to and
// canvas_end. The copy reads the bound target, so it must come before canvas_end rebinds the
// previous one. CanvasPass carries that previous target, the size and the ok flag from step to
// step.
bool canvas_begin(int work_target, CanvasPass* pass) {
    if (!pass) return false;
    *pass = CanvasPass{};
    RenderTarget* t = rt_get(work_target);
    // The pass was reset above, so after this failure canvas_copy_to and canvas_end do nothing
    // with it.
    if (!t || !t->fb.complete) return false;
    render_wait_frame();
    pass->prev = rt_current();
    pass->width = t->fb.width;
    pass->height = t->fb.height;
    rt_set_current(t);
    glViewport(0, 0, pass->width, pass->height);
    glDisable(GL_LIGHTING);
    glDisable(GL_FOG);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // glClear obeys the colour mask, so alpha must be writable too or the clear could not make the
    // frame transparent.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0, pass->width, pass->height, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    pass->ok = true;
    return true;
}

void canvas_draw(const SprDraw& src) {
    SprDraw r = src;
    if (!(r.flags & SPR_RECT_BOUND)) {
        // A texture takes precedence over the sprite id and is drawn whole; with neither, nothing
        // is drawn.
        if (r.texture) {
            r.u0 = r.v0 = 0;
            r.u1 = float(r.texture->width);
            r.v1 = float(r.texture->height);
        } else if (const SprRec* s = spr_get_sprite_rec(r.sprite_id)) {
            r.u0 = s->x;
            r.v0 = s->y;
            r.u1 = s->x + s->width;
            r.v1 = s->y + s->height;
        } else {
            return;
        }
        r.flags |= SPR_RECT_BOUND;
    }
    spr_render_gl(&r);
}

bool canvas_copy_to(int slot, const CanvasPass& pass) {
    const Texture* c = rt_canvas(slot);
    if (!pass.ok || !c) return false;
    glBindTexture(GL_TEXTURE_2D, c->gl_name);
    // Only the common area is copied: a 512-wide target and a 256-wide canvas give 256 columns.
    const int w = pass.width < c->width ? pass.width : c->width;
    const int h = pass.height < c->height ? pass.height : c->height;
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, w, h);
    glBindTexture(GL_TEXTURE_2D, 0);
    return true;
}

void canvas_end(CanvasPass* pass) {
    if (!pass || !pass->ok) return;
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    // These are fixed states, not the ones canvas_begin found, so code that follows starts from
    // them.
    glDisable(GL_BLEND);
    glEnable(GL_CULL_FACE);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_FOG);
    glEnable(GL_LIGHTING);
    rt_set_current(pass->prev);
    // An empty batch after filling a shared object, so the other context sees it.
    glBegin(GL_TRIANGLES);
    glEnd();
    // A second canvas_end on this pass then returns early instead of popping the matrices again.
    pass->ok = false;
}

bool canvas_warm(int work_target, const SprDraw& layer, int draws) {
    CanvasPass pass;
    if (!canvas_begin(work_target, &pass)) return false;
    for (int i = 0; i < draws; ++i) canvas_draw(layer);
    canvas_end(&pass);
    return true;
}
