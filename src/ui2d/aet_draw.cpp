// Drawing layout objects: the node tree's key-framed transforms composed on the matrix
// stack into sprite records, picture sources by local time, blend codes, track mattes
// through the two mask targets, sound cues of entered sound layers and node callbacks.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/heap.h"
#include "base/log.h"
#include "base/mat.h"
#include "base/mtxstack.h"
#include "render/camera/camera.h"
#include "render/target.h"
#include "ui2d/aet_internal.h"
#include "ui2d/aet_obj.h"
#include "render/no_display.h"

namespace {

constexpr float kDeg = 0.017453292f;
// Deepest parent chain and nesting followed; the loader refuses deeper files already.
constexpr int kDepth = 33;

AetNode* g_current = nullptr;
AetTextDraw g_text = nullptr;

struct Walk {
    AetObj* o;
};

float eval(const AetTrack& t, float at) { return aet_track_eval(t, at); }

void rot(int axis, float a) {
    if (a == 0) return;
    float sc[2];
    math_sincos(a, sc);
    Mat4 m;
    mat_identity(m);
    if (axis == 0) mat_rot_x_sc(m, sc[0], sc[1]);
    if (axis == 1) mat_rot_y_sc(m, sc[0], sc[1]);
    if (axis == 2) mat_rot_z_sc(m, sc[0], sc[1]);
    mtx_mul_current(&m);
}

void translate(float x, float y, float z) { mtx_translate_vec(Vec3{x, y, z}); }

// The layer's key-framed transform at t on the right of the top matrix; parents first.
void layer_transform(const AetLayer* l, float t, float flip, int depth) {
    if (!l || depth > kDepth) return;
    if (l->parent) layer_transform(l->parent, t, flip, depth + 1);
    const AetKeys* k = l->keys;
    if (!k) return;  // no key record: the layer sits at its parent's place
    const float px = eval(k->pos_x, t), py = eval(k->pos_y, t);
    const float ax = eval(k->anchor_x, t), ay = eval(k->anchor_y, t);
    const float rz = eval(k->rot_z, t) * kDeg;
    const float sx = eval(k->scale_x, t), sy = eval(k->scale_y, t);
    float az = 0, pz = 0, ox = 0, oy = 0, oz = 0, rx = 0, ry = 0, sz = 1;
    if (const AetKeys3D* d = k->k3d) {
        az = eval(d->anchor_z, t);
        pz = eval(d->pos_z, t);
        ox = eval(d->orient_x, t) * kDeg;
        oy = eval(d->orient_y, t) * kDeg;
        oz = eval(d->orient_z, t) * kDeg;
        rx = eval(d->rot_x, t) * kDeg;
        ry = eval(d->rot_y, t) * kDeg;
        sz = eval(d->scale_z, t);
    }
    translate(px, py, -pz);
    if (k->k3d && (l->flags & AET_LAYER_FACE_CAMERA)) {
        float eye[3] = {0, 0, 0};
        camera_push(1);
        camera_get_eye(eye);
        camera_pop();
        mtx_look_at(Vec3{eye[0], eye[1], eye[2]});
    }
    rot(0, -ox);
    rot(1, -oy);
    rot(2, oz * flip);
    translate(0, 0, az);
    rot(0, -rx);
    rot(1, -ry);
    rot(2, rz * flip);
    mtx_scale_xyz(sx, sy, sz);
    translate(-ax, -ay, -az);
}

// The object's placement replaces the top matrix: a layout does not inherit the caller's.
void object_transform(const AetObj* o) {
    Mat4 id;
    mat_identity(id);
    mtx_push_load(id);  // paired by the caller's pop
    translate(o->pos[0], o->pos[1], o->pos[2]);
    rot(2, o->rot[2] * o->flip);
    rot(1, o->rot[1]);
    rot(0, o->rot[0]);
    mtx_scale_xyz(o->scale[0] * ((o->flags & AET_OBJ_FLIP_H) ? -1.f : 1.f),
                  o->scale[1] * ((o->flags & AET_OBJ_FLIP_V) ? -1.f : 1.f), o->scale[2]);
    float ax = o->anchor[0], ay = o->anchor[1];
    if (o->flags & AET_OBJ_ANCHOR_CENTRE) {
        ax = float(o->width) / 2;
        ay = float(o->height) / 2;
    } else if (o->flags & AET_OBJ_ANCHOR_BOTTOM) {
        ax = float(o->width) / 2;
        ay = float(o->height);
    }
    translate(-ax, -ay, -o->anchor[2]);
    if (const AetCamera* cam = o->scene ? o->scene->camera : nullptr) {
        translate(-(eval(cam->eye_x, o->head) - float(o->width) / 2), -(eval(cam->eye_y, o->head) - float(o->height) / 2),
                  -eval(cam->eye_z, o->head));
    }
}

// A record showing a mask target over the whole screen.
void mask_sprite(SprDraw* r, int target) {
    spr_draw_init(r);
    RenderTarget* rt = rt_get(target);
    if (rt) spr_draw_set_entry(r, &rt->tex);
    r->flags |= SPR_ALIGN_LT;
}

void queue_mask(const AetObj* o, int first, int second, int blend, int program, AetNode* via) {
    SprDraw r, s;
    mask_sprite(&r, first);
    r.priority = o->priority;
    r.blend = blend;
    if (program >= 0) r.program = program;
    if (second >= 0) {
        mask_sprite(&s, second);
        spr_draw_add_texture(&r, &s);
    }
    aet_node_submit(via, &r);
}

bool has_3d(const AetLayer* l) { return l && l->keys && l->keys->k3d; }

void add_sound(AetObj* o, uint32_t cue) {
    if (o->sound_count >= o->sound_cap) {
        const int32_t cap = o->sound_cap ? o->sound_cap * 2 : 8;
        if (cap > 4096) return;  // far more sound layers than any layout holds
        auto* grown = static_cast<uint32_t*>(mem_alloc_tagged(size_t(cap) * sizeof(uint32_t), make_tag("AETS")));
        if (!grown) return;
        if (o->sounds) std::memcpy(grown, o->sounds, size_t(o->sound_count) * sizeof(uint32_t));
        mem_free(o->sounds);
        o->sounds = grown;
        o->sound_cap = cap;
    }
    o->sounds[o->sound_count++] = cue;
}

int matted_kind(const AetNode* n) { return n->draw_cb ? 3 : n->layer->kind; }

void matte_enter(AetObj* o, AetNode* n) {
    AetMatte& m = o->matte;
    const AetLayer* l = n->layer;
    if (l->keys && l->keys->matte) {
        m.state = 1;
        m.kind = matted_kind(n);
        m.count1 = m.count2 = 0;
        m.mode = 0;
        m.submitted = false;
    } else if (m.state == 2) {
        m.state = 3;
        m.matte_kind = l->kind;
    }
    if (n->flags & AET_NODE_MATTE) m.masked = true;
}

void matte_exit(AetObj* o, AetNode* n, int state_on_entry) {
    AetMatte& m = o->matte;
    if (n->layer->keys && n->layer->keys->matte) m.state = 2;
    if (state_on_entry != 2) return;
    m.state = 0;
    if ((m.kind == 3 && m.count1 > 0) || (m.matte_kind == 3 && m.count2 > 0))
        queue_mask(o, RT_COMP_SPRITE1, RT_COMP_SPRITE0, m.mode == 1 ? 4 : 0, m.masked ? 9 : -1, n);
    m.masked = false;
}

void submit_to(AetNode* n, SprDraw r, int target, int blend, int32_t* counter) {
    r.target = target;
    r.blend = blend;
    aet_node_submit(n, &r);
    if (counter) ++*counter;
}

// One picture record of a layer, through the matte state or plainly.
void picture(AetObj* o, AetNode* n, SprDraw& r, float opacity) {
    AetMatte& m = o->matte;
    const AetLayer* l = n->layer;
    if (m.state == 1) {
        m.blend = r.blend;
        m.is3d = has_3d(l);
        if (m.kind == 3) {
            if (m.mode == 0 && l->keys && l->keys->blend == 5) m.mode = 1;
            else m.mode = 2;
            submit_to(n, r, 1, m.masked ? 0 : 9, &m.count1);
        } else {
            m.pending = r;
            m.pending.blend = 3;
            m.pending.next = nullptr;
            m.opacity = opacity;
            m.has_pending = true;
        }
        return;
    }
    if (m.state == 3) {
        if (m.kind == 3 || m.matte_kind == 3) {
            if (m.kind != 3 && !m.submitted) {
                submit_to(n, m.pending, 1, 9, &m.count1);
                m.submitted = true;
            }
            submit_to(n, r, 2, m.masked ? 0 : 9, &m.count2);
        } else if (m.is3d || has_3d(l)) {
            submit_to(n, m.pending, 1, 9, &m.count1);
            submit_to(n, r, 2, 9, &m.count2);
            queue_mask(o, RT_COMP_SPRITE1, RT_COMP_SPRITE0, m.blend, -1, nullptr);
        } else {
            // The matte's own quad carries the matted picture placed on its second unit.
            r.blend = m.blend;
            r.color = (r.color & 0x00FFFFFFu) | uint32_t(std::lround(std::clamp(m.opacity * opacity, 0.f, 1.f) * 255)) << 24;
            SprDraw second = m.pending;
            r.next = nullptr;
            spr_draw_add_texture(&r, &second);
            aet_node_submit(n, &r);
        }
        return;
    }
    if (!(l->flags & AET_LAYER_PICTURE)) return;
    const int code = l->keys ? l->keys->blend : 0;
    const int mode = code == 8 ? 4 : code == 29 ? 5 : 0;
    if (!mode) {
        aet_node_submit(n, &r);
        return;
    }
    submit_to(n, r, 1, 9, nullptr);
    SprDraw c, s;
    mask_sprite(&c, RT_COMP_SPRITE0);
    mask_sprite(&s, RT_SCREEN);
    c.priority = o->priority;
    c.program = mode;
    spr_draw_add_texture(&c, &s);
    spr_draw(&c);
}

int blend_of(const AetLayer* l) {
    switch (l->keys ? l->keys->blend : 0) {
    case 5: return 4;  // additive
    case 6: return 7;  // multiply
    case 7: return 1;  // screen
    default: return 0;
    }
}

void draw_source(AetObj* o, AetNode* n, int64_t index, float opacity) {
    const AetPicture* p = n->layer->picture;
    if (!p || index < 0 || index >= int64_t(p->source_count)) return;
    const uint32_t id = p->sources[index].sprite_id;
    if (id == 0xFFFFFFFFu) return;
    Vec3 sc;
    mtx_get_scale(&sc);
    if (std::fabs(sc.x * sc.y) < 1e-5f) return;
    Mat4 top;
    mtx_get_current(&top);
    SprDraw r;
    spr_draw_init(&r);
    // Row-major matrix to the record's column-major one.
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col) r.matrix[col * 4 + row] = top.m[row * 4 + col];
    r.flags |= SPR_USE_MATRIX;
    r.pos[0] = top.m[3];
    r.pos[1] = top.m[7];
    r.pos[2] = top.m[11];
    r.sprite_id = id;
    r.color = 0x00FFFFFFu | uint32_t(std::lround(std::clamp(opacity, 0.f, 1.f) * 255)) << 24;
    r.priority = o->priority;
    if (o->flags & AET_OBJ_FLIP_H) r.flags |= SPR_FLIP_X;
    if (o->flags & AET_OBJ_FLIP_V) r.flags |= SPR_FLIP_Y;
    if (o->flags & AET_OBJ_SPRITE_FLAG) r.flags |= SPR_CARRIED;
    if (o->target) r.target = int32_t(o->target);
    r.blend = blend_of(n->layer);
    picture(o, n, r, opacity);
}

void draw_picture(AetObj* o, AetNode* n, float lt, float opacity) {
    const AetPicture* p = n->layer->picture;
    if (!p) return;
    const double rate = p->rate;
    const double f = rate * double(lt) + 0.0001;
    if (p->source_count <= 1) {
        draw_source(o, n, 0, opacity);
        return;
    }
    if (!(f > -1e9 && f < 1e9)) return;  // no sensible frame for a wild rate or time
    const int64_t i = int64_t(std::trunc(f));
    if (!(n->layer->flags & AET_LAYER_CROSSFADE)) {
        draw_source(o, n, i, opacity);
    } else if (rate > 1) {
        const double h = 1 - 1 / rate;
        draw_source(o, n, i - 1, opacity * float(std::sin(h)));
        draw_source(o, n, i, opacity * float(std::cos(h)));
        draw_source(o, n, i + 1, opacity * float(std::sin(h)));
    } else {
        const double h = f - std::trunc(f);
        draw_source(o, n, i, opacity * float(std::cos(h)));
        draw_source(o, n, i + 1, opacity * float(std::sin(h)));
    }
}

// How a walk places its nodes. kPlaceNone: nothing is shown (no display) and no node has a
// callback, so only what a later frame reads is kept: the sound cues and the matte and node
// states; no transforms, no pictures. kPlaceMarked: no display, but callbacks: only the
// nodes marked AET_NODE_PLACED (and any inside a matte) are placed, as a callback sees the
// records of its node, its matte and the transforms above it; elsewhere the records would
// be dropped unseen.
enum Place { kPlaceNone, kPlaceAll, kPlaceMarked };

// Marks each node holding a callback or starting a matte and every node above it. Nodes are
// built parent first, so a reverse pass finds each node's children marked already.
void mark_placed(AetObj* o) {
    for (int32_t i = o->node_count; i-- > 0;) {
        AetNode& n = o->nodes[i];
        bool need = n.draw_cb || n.draw_cb2 || (n.layer && n.layer->keys && n.layer->keys->matte);
        for (const AetNode* c = n.first_child; c && !need; c = c->next) need = (c->flags & AET_NODE_PLACED) != 0;
        n.flags = need ? n.flags | AET_NODE_PLACED : n.flags & ~uint32_t(AET_NODE_PLACED);
    }
    o->placed_marked = true;
}

void walk(AetObj* o, AetNode* n, float T, float O, bool single, int depth, Place place) {
    if (depth > kDepth) return;
    for (; n; n = single ? nullptr : n->next) {
        const AetLayer* l = n->layer;
        float t = T;
        if (n->play) t = n->play->head;
        else if (n->flags & AET_NODE_OWN_TIME) t = n->time;
        const bool in = l->start <= t && t < l->end;
        if (l->kind == AET_ITEM_SOUND) {
            if (!in || (o->flags & (AET_OBJ_HOLD | AET_OBJ_AT_END))) n->flags &= ~uint32_t(AET_NODE_SOUND_DONE);
            if (in && !(n->flags & AET_NODE_SOUND_DONE) && l->sound) {
                add_sound(o, l->sound->cue);
                n->flags |= AET_NODE_SOUND_DONE;
            }
            continue;
        }
        if (!in) continue;
        const int entry_state = o->matte.state;
        // Outside a matte an unmarked node's records reach no callback: its subtree is
        // walked for its states alone.
        const bool here = place == kPlaceAll || (place == kPlaceMarked && (entry_state != 0 || (n->flags & AET_NODE_PLACED)));
        matte_enter(o, n);
        const float lt = (t - l->start) * l->time_scale + l->offset;
        const bool open = o->matte.state != 0;
        const bool on = (n->flags & AET_NODE_ENABLED) || open;
        if (!here) {
            if (n->first_child && on) walk(o, n->first_child, lt, O, false, depth + 1, kPlaceNone);
            matte_exit(o, n, entry_state);
            continue;
        }
        const float op = l->keys ? std::clamp(eval(l->keys->opacity, t), 0.f, 1.f) * O : O;
        if (l->kind == AET_ITEM_PICTURE && on && !(n->flags & AET_NODE_HIDDEN) && mtx_push()) {
            layer_transform(l, t, o->flip, 0);
            draw_picture(o, n, lt, op);
            mtx_pop();
        }
        if (n->first_child && on && mtx_push()) {
            layer_transform(l, t, o->flip, 0);
            walk(o, n->first_child, lt, op, false, depth + 1, place);
            mtx_pop();
        }
        matte_exit(o, n, entry_state);
    }
}

// The nodes holding a callback, kept exact beside the call count: a draw without a display
// places the object only while one has.
void note_callback(AetObj* o, bool had, bool has) {
    o->placed_marked = false;
    if (has && !had) ++o->callback_nodes;
    else if (had && !has && o->callback_nodes > 0) --o->callback_nodes;
}

bool attach(AetNode* n, AetObj* o, AetNodeDraw fn, AetNodeDraw2 fn2, uintptr_t user) {
    note_callback(o, n->draw_cb || n->draw_cb2, fn || fn2);
    n->draw_cb = fn;
    n->draw_cb2 = fn2;
    n->user = user;
    if (fn || fn2) ++o->callback_count;
    else if (o->callback_count > 0) --o->callback_count;
    return true;
}

}  // namespace

void aet_set_text_draw(AetTextDraw text) { g_text = text; }

AetNode* aet_current_node() { return g_current; }

void aet_node_submit(AetNode* n, const SprDraw* r) {
    if (!r) return;
    if (!n || (!n->draw_cb && !n->draw_cb2)) {
        spr_draw(r);
        return;
    }
    SprDraw copy = *r;
    AetNode* was = g_current;
    g_current = n;
    bool ok;
    if (n->draw_cb) {
        ok = n->draw_cb(&copy, n->user);
    } else {
        AetNodeCall call{&copy, n->user, n};
        ok = n->draw_cb2(&call);
    }
    g_current = was;
    if (!ok) {
        // Invisible on screen; kept only when it goes to a mask target.
        SprDraw blank = *r;
        blank.color = 0x00FFFFFFu;
        spr_draw(&blank);
    }
}

void aet_obj_draw(AetObj* o) {
    if (!o || !(o->flags & AET_OBJ_SETUP) || !(o->flags & AET_OBJ_VISIBLE) || !o->root || !o->nodes) return;
    if (std::fabs(o->opacity) < 1e-5f) return;
    if (std::fabs(o->scale[0]) < 1e-5f && std::fabs(o->scale[1]) < 1e-5f && std::fabs(o->scale[2]) < 1e-5f) return;
    o->flip = 1;
    if (o->flags & AET_OBJ_FLIP_H) o->flip = -o->flip;
    if (o->flags & AET_OBJ_FLIP_V) o->flip = -o->flip;
    o->matte = AetMatte{};
    o->sound_count = 0;
    const int depth = mtx_depth();
    if (depth + 2 >= MTX_STACK_SIZE) return;  // no room for the placement: the caller's matrix stays intact
    // Without a display the records would be dropped; a node callback still sees its own.
    const bool shown = !spr_no_display();
    const Place place = shown ? kPlaceAll : o->callback_nodes > 0 ? kPlaceMarked : kPlaceNone;
    // Nor, then, has a layout without sound layers anything to walk for: the matte state
    // starts again at every draw.
    if (place == kPlaceNone && o->sound_nodes == 0) return;
    if (place == kPlaceMarked && !o->placed_marked) mark_placed(o);
    if (place != kPlaceNone) object_transform(o);
    AetNode* first = o->nodes;
    bool single = false;
    if (o->selected) {
        if (o->selected_found != o->selected) {
            o->selected_node = aet_node_tree_for_comp(o->nodes, o->node_count, o->selected);
            o->selected_found = o->selected;
        }
        if (AetNode* s = o->selected_node) {
            first = s;
            single = true;
        }
    }
    walk(o, first, o->head, o->opacity, single, 0, place);
    if (o->matte.state != 0) {
        // A matted layer without a matte after it shows plainly.
        AetMatte& m = o->matte;
        if (m.state <= 2 && m.kind != 3 && !m.submitted && m.has_pending) {
            SprDraw p = m.pending;
            p.target = 1;
            p.blend = 9;
            spr_draw(&p);
        }
        m = AetMatte{};
        queue_mask(o, RT_COMP_SPRITE0, -1, 0, -1, nullptr);
    }
    while (mtx_depth() > depth) mtx_pop();
}

int aet_obj_draw_array(AetSlot* slots, int n) {
    if (!slots) return 0;
    for (int i = 0; i < n; ++i)
        if (slots[i].flags & AET_SLOT_DRAW) aet_obj_draw(slots[i].obj);
    return n;
}

int aet_obj_draw_array_alpha(AetSlot* slots, int n, float a) {
    if (!slots) return 0;
    for (int i = 0; i < n; ++i) {
        if (!(slots[i].flags & AET_SLOT_DRAW)) continue;
        aet_obj_set_alpha(&slots[i].obj, a);
        aet_obj_draw(slots[i].obj);
    }
    return n;
}

bool aet_node_set_callback(const char* name, AetObj** slot, AetNodeDraw fn, uintptr_t user) {
    AetObj* o = slot ? *slot : nullptr;
    AetNode* n = aet_obj_find_node(o, name);
    return n && attach(n, o, fn, nullptr, user);
}

bool aet_node_set_callback_pair(int a, int b, AetObj** slot, const char* name, AetNodeDraw fn) {
    return aet_node_set_callback(name, slot, fn, (uintptr_t(uint32_t(b)) << 16) | uintptr_t(uint32_t(a) & 0xFFFFu));
}

bool aet_node_set_hud_callback(AetObj** slot, const char* name, AetNodeDraw2 callback, uintptr_t user) {
    AetObj* o = slot ? *slot : nullptr;
    AetNode* n = aet_obj_find_node(o, name);
    return n && callback && attach(n, o, nullptr, callback, user);
}

bool aet_node_clear_callback(const char* name, AetObj** slot) {
    AetObj* o = slot ? *slot : nullptr;
    if (!o) return false;
    if (!name) {
        for (int32_t i = 0; i < o->node_count; ++i) {
            o->nodes[i].draw_cb = nullptr;
            o->nodes[i].draw_cb2 = nullptr;
        }
        o->callback_count = 0;
        o->callback_nodes = 0;
        o->placed_marked = false;
        return true;
    }
    AetNode* n = aet_obj_find_node(o, name);
    if (!n) return false;
    const bool had = n->draw_cb || n->draw_cb2;
    note_callback(o, had, false);
    n->draw_cb = nullptr;
    n->draw_cb2 = nullptr;
    if (had && o->callback_count > 0) --o->callback_count;
    return true;
}

bool aet_node_text_callback(SprDraw* sprite, uintptr_t user) {
    if (const char* text = reinterpret_cast<const char*>(user)) aet_node_draw_text(nullptr, text, sprite);
    return true;
}

bool aet_node_draw_text(const AetNodeParams* params, const char* text, const SprDraw* sprite) {
    if (!params && g_current) params = &g_current->params;
    if (!text || !params || !sprite || params->font == -1) return false;
    return g_text && g_text(params, text, sprite);
}

bool aet_node_draw_sprite(const AetNodeParams* params, const SprDraw* sprite, uint32_t sprite_id) {
    if (!params && g_current) params = &g_current->params;
    if (!sprite) return false;
    SprDraw r = *sprite;
    r.next = nullptr;
    if (params) r.flags |= params->align;
    r.sprite_id = sprite_id;
    r.flags &= ~uint32_t(SPR_RECT_BOUND);  // the new sprite's own rectangle
    r.texture = nullptr;
    spr_draw(&r);
    return true;
}

bool aet_find_region(AetRegion* out, uint32_t layout_id, const char* name) {
    const AetScene* s = aet_find_scene(layout_id);
    const AetLayer* region = s ? aet_find_comp(aet_root_comp(s), "region") : nullptr;
    const AetLayer* l = region && name ? aet_layer_find(region, name) : nullptr;
    return l && aet_region_from_layer(l, out);
}

bool aet_get_region(int32_t out[2], uint32_t layout_id, const char* name, uint32_t flags) {
    AetRegion r;
    if (!out || !aet_find_region(&r, layout_id, name)) return false;
    float x = r.v[0], y = r.v[1];
    if (r.kind == 0) {
        if (flags & AET_OBJ_ANCHOR_CENTRE) {
            x += r.v[2] / 2;
            y += r.v[3] / 2;
        } else if (flags & AET_OBJ_ANCHOR_BOTTOM) {
            x += r.v[2] / 2;
            y += r.v[3];
        }
    }
    out[0] = int32_t(std::trunc(x));
    out[1] = int32_t(std::trunc(y));
    return true;
}
