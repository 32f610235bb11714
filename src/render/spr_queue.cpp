// Main-thread side of the sprite queue: records are copied into fixed node pools of the
// half the main thread owns; the frame swap hands that half to the render thread.
// The half is flipped only at the swap and the main side is emptied after it, so the
// render thread never sees a half that is being cleared.
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "base/debugflags.h"
#include "base/faillog.h"
#include "base/log.h"
#include "render/camera/camera.h"
#include "render/screen.h"
#include "render/render_imports.h"
#include "render/texture.h"
#include "render/no_display.h"
#include "render/spr.h"
#include "render/spr_queue.h"
#include "render/spr_queue_internal.h"

namespace {
SprHalf g_halves[2];
std::atomic<int> g_main_half{0};
float g_matrix_2d[2][16];
bool g_overflow_logged = false;

struct QueueInit {
    QueueInit() { spr_queue_clear(); }
} g_queue_init;

SprHalf& main_half() { return g_halves[g_main_half.load(std::memory_order_relaxed)]; }


// Binds the source rectangle from the sprite id (nothing when the bank is not loaded).
// False for a record of the bank without a picture (an empty record between a bank's art):
// an empty rectangle would stand for the whole texture, so such a sprite draws nothing.
bool bind_rect(SprDraw& r) {
    if (r.flags & SPR_RECT_BOUND) return true;
    if (spr_id_is_texture(r.sprite_id)) {
        const Texture* t = spr_get_entry(r.sprite_id);
        if (!t) return true;
        r.u0 = 0;
        r.v0 = 0;
        r.u1 = float(t->width);
        r.v1 = float(t->height);
    } else {
        const SprRec* s = spr_get_sprite_rec(r.sprite_id);
        if (!s) return true;
        if (!r.texture && (std::trunc(s->width) <= 0 || std::trunc(s->height) <= 0)) {
            char name[24];  // each sprite named once, its further draws counted
            std::snprintf(name, sizeof name, "sprite %08X", unsigned(r.sprite_id));
            fail_log(name, 3, "spr : sprite %08X has no picture, nothing is drawn\n", unsigned(r.sprite_id));
            return false;
        }
        const float x = std::trunc(s->x), y = std::trunc(s->y);
        r.u0 = x;
        r.v0 = y;
        r.u1 = x + std::trunc(s->width);
        r.v1 = y + std::trunc(s->height);
    }
    r.flags |= SPR_RECT_BOUND;
    return true;
}

void apply_screen_scale(SprDraw& r) {
    if ((r.flags & SPR_NO_POS_SCALE) && (r.flags & SPR_NO_SIZE_SCALE)) return;
    if (!debug_flag_test(10)) return;
    float s[2] = {1.f, 1.f};
    screen_get_scale(s);
    if (!(r.flags & SPR_NO_POS_SCALE)) {
        r.pos[0] *= s[0];
        r.pos[1] *= s[1];
    }
    if (!(r.flags & SPR_NO_SIZE_SCALE)) {
        r.scale[0] *= s[0];
        r.scale[1] *= s[1];
    }
}

int clamp_list(float p) {
    if (!(p == p)) return 0;
    const float t = std::trunc(p);
    return t < 0.f ? 0 : t > float(SPR_LISTS - 1) ? SPR_LISTS - 1 : int(t);
}

// Appends a node to list p; null when the pool of this frame is used up.
SprNode* append(int p, const SprDraw& r, int kind) {
    SprHalf& h = main_half();
    if (h.used >= SPR_NODES) {
        if (!g_overflow_logged) log_print(3, "spr : more than %d sprites in one frame; the rest is dropped\n", SPR_NODES);
        g_overflow_logged = true;
        return nullptr;
    }
    const int i = h.used++;
    SprNode& n = h.nodes[i];
    n.rec = r;
    n.rec.next = nullptr;
    n.kind = kind;
    n.row = screen_current_row();
    n.next = -1;
    if (h.tail[p] < 0) h.head[p] = i;
    else h.nodes[h.tail[p]].next = i;
    h.tail[p] = i;
    return &n;
}
}  // namespace

SprHalf& spr_half(bool render_side) {
    const int m = g_main_half.load(std::memory_order_acquire);
    return g_halves[render_side ? 1 - m : m];
}
const float* spr_matrix_2d() { return g_matrix_2d[1 - g_main_half.load(std::memory_order_acquire)]; }

void spr_half_clear(SprHalf& h) {
    for (int i = 0; i < SPR_LISTS; ++i) h.head[i] = h.tail[i] = -1;
    h.used = 0;
}

SprDraw spr_draw_moved(const SprDraw* r, float dx, float dy) {
    SprDraw d = *r;
    if (d.flags & SPR_USE_MATRIX) {
        d.matrix[12] += dx * d.matrix[0] + dy * d.matrix[4];
        d.matrix[13] += dx * d.matrix[1] + dy * d.matrix[5];
    } else {
        d.pos[0] += dx * d.scale[0];
        d.pos[1] += dy * d.scale[1];
    }
    return d;
}

void spr_draw_init(SprDraw* r) {
    std::memset(r, 0, sizeof *r);
    r->scale[0] = r->scale[1] = 1.f;
    r->color = 0xFFFFFFFFu;
    r->priority = 7.f;
    r->program = 1;
}

bool spr_draw_set_entry(SprDraw* r, Texture* t) {
    if (!r || !t) return false;
    r->texture = t;
    r->u0 = r->v0 = 0;
    r->u1 = float(t->width);
    r->v1 = float(t->height);
    r->flags |= SPR_RECT_BOUND;
    if (t->target == 0x84F5 /* GL_TEXTURE_RECTANGLE */) r->flags |= SPR_PIXEL_COORDS;
    return true;
}

bool spr_draw_add_texture(SprDraw* r, SprDraw* next) {
    if (!r || !next) return false;
    SprDraw* at = r;
    int links = 0;
    while (at->next) {
        at = at->next;
        if (++links >= 3) return false;
    }
    at->next = next;
    return true;
}


void spr_draw(const SprDraw* src) {
    if (!src || spr_no_display()) return;
    SprDraw r = *src;
    if (r.target == 0 && (r.color >> 24) == 0) return;
    const int p = clamp_list(r.priority);
    if (!bind_rect(r)) return;
    apply_screen_scale(r);
    SprNode* prev = append(p, r, SPR_KIND_QUAD);
    if (!prev) return;
    int links = 0;
    for (const SprDraw* c = src->next; c && links < 3; c = c->next, ++links) {
        SprDraw copy = *c;
        if (!bind_rect(copy)) continue;
        apply_screen_scale(copy);
        SprNode* n = append(p, copy, SPR_KIND_CHAIN);
        if (!n) return;
        prev->rec.next = &n->rec;
        prev = n;
    }
}

void spr_draw_at_priority(const SprDraw* r, float p) {
    if (!r) return;
    SprDraw c = *r;
    c.priority = float(clamp_list(p));
    spr_draw(&c);
}
void spr_draw_at_priority2(const SprDraw* r, float p) { spr_draw_at_priority(r, p); }

void spr_draw_kind(const SprDraw* src, SprNodeKind kind) {
    if (!src || spr_no_display() || kind == SPR_KIND_QUAD || kind == SPR_KIND_CHAIN) return;
    SprDraw r = *src;
    r.next = nullptr;
    apply_screen_scale(r);
    append(clamp_list(r.priority), r, kind);
}

void spr_queue_reset() {
    spr_half_clear(main_half());
    g_overflow_logged = false;
}

void spr_frame_swap() {
    // The render thread is idle here: what the main thread made for the frame it builds next
    // goes up now, without waiting for a frame in hand.
    render_imports().glyphs_upload();
    spr_bank_step_at_swap();
    const int m = g_main_half.load(std::memory_order_relaxed);
    // The projection of camera slot 1 for the mask targets, row-major as the render side
    // loads it (glLoadTransposeMatrix), like the camera's own.
    float proj[16];
    float* out = g_matrix_2d[m];
    camera_push(1);
    // A slot nobody set up has an all-zero projection, which would draw nothing into the
    // mask targets: the plain 2D projection stands in for it.
    bool usable = camera_table.slots[1].in_use && camera_get_projection(proj);
    if (usable) {
        usable = false;
        for (float v : proj) usable = usable || v != 0.f;
    }
    if (usable) {
        std::memcpy(out, proj, sizeof proj);
    } else {
        // No camera: a plain 2D projection of the screen, y downwards (row-major).
        const float w = screen_width() > 0 ? screen_width() : 640.f;
        const float h = screen_height() > 0 ? screen_height() : 480.f;
        std::memset(out, 0, sizeof g_matrix_2d[m]);
        out[0] = 2.f / w;
        out[3] = -1.f;
        out[5] = -2.f / h;
        out[7] = 1.f;
        out[10] = -1.f;
        out[15] = 1.f;
    }
    camera_pop();
    g_main_half.store(1 - m, std::memory_order_release);
}

void spr_queue_clear() {
    spr_half_clear(g_halves[0]);
    spr_half_clear(g_halves[1]);
    g_main_half.store(0);
}

int spr_queue_count(bool render_side, int list) {
    if (list < 0 || list >= SPR_LISTS) return 0;
    const SprHalf& h = spr_half(render_side);
    int n = 0;
    for (int i = h.head[list]; i >= 0; i = h.nodes[i].next) ++n;
    return n;
}

const SprDraw* spr_queue_node(bool render_side, int list, int index, int* kind) {
    if (list < 0 || list >= SPR_LISTS) return nullptr;
    const SprHalf& h = spr_half(render_side);
    for (int i = h.head[list]; i >= 0; i = h.nodes[i].next) {
        if (index-- == 0) {
            if (kind) *kind = h.nodes[i].kind;
            return &h.nodes[i].rec;
        }
    }
    return nullptr;
}

int spr_queue_used(bool render_side) { return spr_half(render_side).used; }
