// The touch task (task 62) and its regions: pointer read, hit tests front to back, state
// bits per region and button, dragging with an optional limit, and the priority order.
#include "ui2d/touch.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "base/geom_project.h"
#include "base/task.h"
#include "input/input.h"
#include "render/camera/camera.h"
#include "render/screen.h"
#include "ui2d/aet.h"
#include "ui2d/aet_obj.h"
#include "ui2d/lifecycle.h"
#include "ui2d/ui2d_imports.h"

namespace {
// Keeps a linked list of hit regions, front first, in the work memory of one task. Once per update
// the task reads the pointer, finds the frontmost region under it, and turns the button bits and
// each region's previous state into new state bits, drags and key-repeat style pulses. A press may
// then bring its region to the front, and a deferred sort puts prioritised regions back ahead. The
// public functions edit the list or leave requests in the same work memory, which the next update
// consumes, so they fail quietly when the task is not active.
struct TouchWork {
    TouchRegion* front;
    int32_t count;
    float x, y, dx, dy;
    uint32_t held, pressed, released, tap;  // bits 0x100, 0x200, 0x400: buttons 1..3
    uint8_t touching, input_enabled, buttons, sorted, pointer_shown, show_request;
    uint32_t disable;
    uint32_t group_mask;
};


// Null unless the task exists and is active, so callers must check it before every use.
TouchWork* work() {
    TaskInfo* t = find_task(TOUCH_TASK_ID);
    return t && (t->flags & TASK_ACTIVE) ? static_cast<TouchWork*>(task_get_work(t)) : nullptr;
}

// Accepts a null w: the neighbours are still joined, so a region can be destroyed after the task
// has gone. Only the front pointer and the count need the task.
void unlink(TouchWork* w, TouchRegion* r) {
    if (r->prev) r->prev->next = r->next;
    else if (w && w->front == r) w->front = r->next;
    if (r->next) r->next->prev = r->prev;
    r->prev = r->next = nullptr;
    if (w && w->count > 0) --w->count;
}
// Expects r to be out of the list already; a linked region must go through unlink() first, or its
// old neighbours would still point at it.
void push_front(TouchWork* w, TouchRegion* r) {
    r->prev = nullptr;
    r->next = w->front;
    if (w->front) w->front->prev = r;
    w->front = r;
    ++w->count;
}
// Inserts r before `at` (at the end when at is null).
void insert_before(TouchWork* w, TouchRegion* r, TouchRegion* at) {
    if (!at) {
        TouchRegion* last = w->front;
        while (last && last->next) last = last->next;
        r->prev = last;
        r->next = nullptr;
        if (last) last->next = r;
        else w->front = r;
    } else {
        r->next = at;
        r->prev = at->prev;
        if (at->prev) at->prev->next = r;
        else w->front = r;
        at->prev = r;
    }
    ++w->count;
}

// True when the slot holds a region, creating one if it was empty. False for a null slot, or when
// an empty slot cannot be filled because the task is not active.
bool ensure(TouchRegion** slot) { return slot && (*slot || touch_region_alloc(slot)); }

// Appends a shape with its unused parameters zeroed. n must not exceed the 6 places in params. The
// returned address stays valid as more shapes are added, because appending to a deque does not
// move its elements.
TouchShape* add_shape(TouchRegion* r, int type, const float* p, int n) {
    TouchShape s{};
    s.type = type;
    s.serial = r->shape_counter++;
    for (int i = 0; i < n; ++i) s.params[i] = p[i];
    r->shapes.push_back(s);
    return &r->shapes.back();
}

// Gives the screen position of a world point, its view-space z in depth, and in scale the factor
// that turns a world length at that point into a screen length. Points in front of the camera have
// negative depth, which the callers test.
bool project(const float p[3], float out[2], float* depth, float* scale) {
    Vec3 view;
    calc_view_position(Vec3{p[0], p[1], p[2]}, view);
    *depth = view.z;
    Vec3 px;
    *scale = calc_screen_position_norm(Vec3{p[0], p[1], p[2]}, px);
    out[0] = px.x;
    out[1] = px.y;
    return true;
}

// The parameters are read by type: a rectangle is x, y, width, height, angle in radians; a circle
// is x, y, radius; a sphere is x, y, z, radius. A triangle uses vertices instead. Borders count as
// hits.
bool hit_shape(const TouchRegion* r, const TouchShape& s, float x, float y) {
    switch (s.type) {
    case 0: {
        // The pointer is turned back by the angle around the rectangle's (x, y) corner, then
        // compared with an upright box. With corner (0, 0), size 100 x 20 and a quarter turn,
        // pointer (-10, 50) becomes lx = 50, ly = 10, a hit.
        const float dx = x - (r->origin[0] + r->offset[0] + s.params[0]);
        const float dy = y - (r->origin[1] + r->offset[1] + s.params[1]);
        const float c = std::cos(s.params[4]), sn = std::sin(s.params[4]);
        const float lx = dx * c + dy * sn, ly = -dx * sn + dy * c;
        return lx >= 0 && lx <= s.params[2] && ly >= 0 && ly <= s.params[3];
    }
    case 1: {
        const float dx = x - (r->origin[0] + r->offset[0] + s.params[0]);
        const float dy = y - (r->origin[1] + r->offset[1] + s.params[1]);
        return dx * dx + dy * dy <= s.params[2] * s.params[2];
    }
    case 2: {
        // The origin moves the sphere in world space. The drag offset is in screen units and is
        // left out here, so dragging does not move a sphere.
        const float p[3] = {r->origin[0] + s.params[0], r->origin[1] + s.params[1], r->origin[2] + s.params[2]};
        float q[2], depth, scale;
        project(p, q, &depth, &scale);
        if (depth >= 0) return false;
        const float rad = s.params[3] * scale, dx = x - q[0], dy = y - q[1];
        return dx * dx + dy * dy <= rad * rad;
    }
    case 3: {
        // Each corner must lie at or beyond the near plane, since a corner nearer than that has no
        // usable projection. Without a current camera the limit falls to depth 0.
        const Camera* cam = camera_table.current;
        const float near_plane = cam ? cam->near_plane : 0.f;
        float q[3][2];
        for (int i = 0; i < 3; ++i) {
            float depth, scale;
            project(s.vertices[i], q[i], &depth, &scale);
            if (depth > -near_plane) return false;
        }
        // Two corners that project to the same point leave no triangle to test, and an edge of
        // zero length would accept every pointer position.
        for (int i = 0; i < 3; ++i)
            if (q[i][0] == q[(i + 1) % 3][0] && q[i][1] == q[(i + 1) % 3][1]) return false;
        const float area = (q[1][0] - q[0][0]) * (q[2][1] - q[0][1]) - (q[1][1] - q[0][1]) * (q[2][0] - q[0][0]);
        if (area == 0) return false;
        // The pointer must be on the non-negative side of all three edges. The three values add up
        // to area, so only triangles with positive area on the screen can be hit; the opposite
        // winding never is.
        for (int i = 0; i < 3; ++i) {
            const float* a = q[i];
            const float* b = q[(i + 1) % 3];
            if ((b[0] - a[0]) * (y - a[1]) - (b[1] - a[1]) * (x - a[0]) < 0) return false;
        }
        return true;
    }
    default: return false;
    }
}

// The centre c moved to c' inside the limit shape.
void apply_limit(TouchRegion* r) {
    float c[3];
    // A region without a rectangle or circle has no centre and stays unlimited. The centre
    // includes origin and offset, so the limit shape is given in those same coordinates.
    if (!touch_region_center(r, c)) return;
    const TouchShape& l = r->limit;
    float nx = c[0], ny = c[1];
    if (l.type == 1) {
        const float dx = c[0] - l.params[0], dy = c[1] - l.params[1];
        const float d = std::sqrt(dx * dx + dy * dy);
        // Outside the circle the centre is pulled back along the line to the limit's centre. With
        // radius 50 around (0, 0), a centre at (100, 0) gives k = 0.5 and lands on (50, 0).
        if (d > l.params[2]) {
            const float k = d < 0.00001f ? 1.f : l.params[2] / d;
            nx = l.params[0] + dx * k;
            ny = l.params[1] + dy * k;
        }
    } else if (l.type == 0) {
        const float a = l.params[4], co = std::cos(a), si = std::sin(a);
        const float dx = c[0] - l.params[0], dy = c[1] - l.params[1];
        float lx = dx * co + dy * si, ly = -dx * si + dy * co;
        // The centre is clamped in the rectangle's own turned frame and then turned back. The max
        // with 0 keeps the upper bound from falling below the lower one, which std::clamp does not
        // allow.
        if (!(lx >= 0 && lx <= l.params[2] && ly >= 0 && ly <= l.params[3])) {
            lx = std::clamp(lx, 0.f, std::max(0.f, l.params[2]));
            ly = std::clamp(ly, 0.f, std::max(0.f, l.params[3]));
            nx = l.params[0] + lx * co - ly * si;
            ny = l.params[1] + lx * si + ly * co;
        }
    }
    // Only the offset is corrected, not the grab point. The next drag works from the pointer
    // again, so a region pushed against its limit follows once the pointer comes back within
    // reach.
    r->offset[0] += nx - c[0];
    r->offset[1] += ny - c[1];
}

// Expects task_update() to have saved prev_state and reset state to at most TOUCH_ON or
// TOUCH_GROUP_OFF. Everything else is derived here from these two and the pointer's button bits.
void update_region(TouchWork* w, TouchRegion* r) {
    const uint32_t prev = r->prev_state;
    uint32_t s = r->state;
    if ((prev & TOUCH_ON) && !(s & TOUCH_ON)) s |= TOUCH_LEFT;
    if (!(prev & TOUCH_ON) && (s & TOUCH_ON)) s |= TOUCH_ENTERED;
    if (s & TOUCH_ON) {
        // A new press of button 1 grabs the region; with regrab set, a button already down does
        // the same. The grab point is the pointer less the current offset, so the region does not
        // jump: offset 10 pressed at 110 gives grab 100, and moving to 130 gives offset 30.
        if ((w->pressed & 0x100) || ((w->held & 0x100) && r->regrab)) {
            r->grab[0] = w->x - r->offset[0];
            r->grab[1] = w->y - r->offset[1];
            r->drag[0] = r->drag[1] = 0;
            s |= TOUCH_PRESSED | TOUCH_HELD | TOUCH_HELD_INSIDE;
        }
        for (int k = 0; k < 3; ++k) {
            const uint32_t bit = 0x100u << k;
            const uint32_t held = touch_button_bit(TOUCH_HELD, k), inside = touch_button_bit(TOUCH_HELD_INSIDE, k);
            // Held is carried over from the previous frame, so a button pressed elsewhere and then
            // slid onto this region does not count as held here.
            if ((w->held & bit) && (prev & held)) s |= held;
            if (k == 0) {
                // This bit survives only while the pointer stays on the region. Once it has slid
                // off, coming back does not restore it, though TOUCH_HELD itself continues.
                if ((w->held & bit) && (prev & TOUCH_HELD_INSIDE)) s |= TOUCH_HELD_INSIDE;
            } else {
                if (w->pressed & bit) s |= touch_button_bit(TOUCH_PRESSED, k) | held;
                if ((w->held & bit) && (prev & inside)) s |= inside;
            }
        }
    } else {
        // A held button stays held after the pointer leaves, which lets a drag go on when the
        // pointer outruns the region.
        for (int k = 0; k < 3; ++k) {
            const uint32_t held = touch_button_bit(TOUCH_HELD, k);
            if ((w->held & (0x100u << k)) && (prev & held)) s |= held;
        }
    }
    // Tap and release are judged by the previous frame's held bit, not by where the pointer is
    // now. The region that was pressed hears of the release even after the pointer slid off, and
    // others do not.
    for (int k = 0; k < 3; ++k) {
        const uint32_t bit = 0x100u << k, held = touch_button_bit(TOUCH_HELD, k);
        if ((w->tap & bit) && (prev & held)) s |= touch_button_bit(TOUCH_TAPPED, k);
        if ((w->released & bit) && (prev & held)) s |= touch_button_bit(TOUCH_RELEASED, k);
    }
    const uint32_t any_held = TOUCH_HELD | touch_button_bit(TOUCH_HELD, 1) | touch_button_bit(TOUCH_HELD, 2);
    // Set only in frames where the pointer moved, so holding still clears it while the held bits
    // remain.
    if ((s & any_held) && (std::fabs(w->dx) >= 0.00001f || std::fabs(w->dy) >= 0.00001f)) s |= TOUCH_DRAGGING;
    // Pulses while a button is held: the first held frame starts the count, the first repeat comes
    // 21 frames later, then one every 3 frames. Counting the press as frame 1, that is frames 22,
    // 25, 28 and so on.
    for (int k = 0; k < 3; ++k) {
        if (s & touch_button_bit(TOUCH_HELD, k)) {
            ++r->repeat_count[k];
            if (r->repeat_phase[k] == 0) {
                r->repeat_phase[k] = 1;
                r->repeat_count[k] = 0;
            } else if (r->repeat_phase[k] == 1 && r->repeat_count[k] > 20) {
                r->repeat_phase[k] = 2;
                r->repeat_count[k] = 0;
                s |= touch_button_bit(TOUCH_REPEAT, k);
            } else if (r->repeat_phase[k] == 2 && r->repeat_count[k] > 2) {
                r->repeat_count[k] = 0;
                s |= touch_button_bit(TOUCH_REPEAT, k);
            }
        } else {
            r->repeat_phase[k] = 0;
        }
    }
    r->state = s;
    // A regrab request lasts one update, whether or not the pointer was on the region.
    r->regrab = 0;
    if (s & TOUCH_DRAGGING) {
        // drag is the offset the pointer asks for, including the offset from before the press, not
        // just the distance moved since. It is filled in even when no drag attribute lets the
        // region move.
        r->drag[0] = w->x - r->grab[0];
        r->drag[1] = w->y - r->grab[1];
        if (r->attr & TOUCH_ATTR_DRAG_XY) {
            r->offset[0] = r->drag[0];
            r->offset[1] = r->drag[1];
        } else if (r->attr & TOUCH_ATTR_DRAG_X) {
            r->offset[0] = r->drag[0];
        } else if (r->attr & TOUCH_ATTR_DRAG_Y) {
            r->offset[1] = r->drag[1];
        }
        if (r->attr & TOUCH_ATTR_LIMIT) apply_limit(r);
    }
}

// Prioritised means a group bit in 0xFF00 or the priority attribute.
bool prioritised(const TouchRegion* r) { return (r->group & 0xFF00) || (r->attr & TOUCH_ATTR_PRIORITY); }

void sort_regions(TouchWork* w) {
    if (w->sorted) return;
    w->sorted = 1;
    // The prioritised regions are lifted out first and put back one by one. Only 256 fit; further
    // ones keep their place in the list.
    TouchRegion* taken[256];
    int n = 0;
    // next is read before unlink() clears it.
    for (TouchRegion* r = w->front; r;) {
        TouchRegion* next = r->next;
        if (prioritised(r) && n < 256) {
            unlink(w, r);
            taken[n++] = r;
        }
        r = next;
    }
    for (int i = 0; i < n; ++i) {
        // Stops at the first region of a lower group or without priority. Lifted groups 0x100,
        // 0x200 and 0x10 with the attribute end up as 0x200, 0x100, 0x10, ahead of all
        // unprioritised ones. Equal groups keep their order because the comparison is strict.
        TouchRegion* at = w->front;
        while (at && !(at->group < taken[i]->group || !prioritised(at))) at = at->next;
        insert_before(w, taken[i], at);
    }
}

void read_pointer(TouchWork* w) {
    // Taken before the clamp, so a held finger's movement is measured between raw positions: on a
    // 1024 wide screen, 1100 to 1110 gives 10, not 87.
    const float ox = w->x, oy = w->y;
    const float sw = screen_width(), sh = screen_height();
    w->x = std::clamp(w->x, 0.f, std::max(0.f, sw - 1));
    w->y = std::clamp(w->y, 0.f, std::max(0.f, sh - 1));
    w->dx = w->x - ox;
    w->dy = w->y - oy;
    w->held = w->pressed = w->released = w->tap = 0;
    // The switch words are used only while buttons are enabled. The touch device below works
    // either way and acts as button 1.
    if (w->buttons) {
        const uint32_t* sw_words = input_switch_words();
        if (sw_words) {
            w->held = sw_words[0] & 0x700;
            w->pressed = sw_words[1] & 0x700;
            w->released = sw_words[2] & 0x700;
            w->tap = sw_words[3] & 0x700;
        }
    }
    TouchDeviceState d{};
    w->touching = 0;
    // Without the device touching stays 0, so no region can be hit, whatever the switches say.
    if (!ui2d_imports().touch_state(d)) return;
    if (d.pressed) w->pressed |= 0x100;
    if (d.held) w->held |= 0x100;
    if (d.released) w->released |= 0x100;
    if (d.tap) w->tap |= 0x100;
    // The position follows the device only while it is held. On the release frame it is still the
    // last touched point, so the hit test finds the region under the finger as it lifted.
    if (d.held) {
        w->x = d.x;
        w->y = d.y;
        // On the first frame of a touch the jump from the previous touch's position is not counted
        // as movement, which would otherwise start a drag at once.
        if (!d.pressed) {
            w->dx = d.x - ox;
            w->dy = d.y - oy;
        }
    }
    w->touching = (d.pressed || d.held || d.released || d.tap || d.double_tap) ? 1 : 0;
}

void task_init(void* p) {
    TouchWork* w = static_cast<TouchWork*>(p);
    w->input_enabled = 1;
    w->x = screen_width() / 2;
    w->y = screen_height() / 2;
}

// The order matters: the pointer is read first, then all states are reset and the hit found, then
// the bits are derived, and only then is the list reordered.
void task_update(void* p) {
    TouchWork* w = static_cast<TouchWork*>(p);
    // Group restrictions last one update. Callers must repeat them every frame, and they take
    // effect at the next update, not at the call.
    w->group_mask = ~w->disable;
    w->disable = 0;
    read_pointer(w);
    // Nothing draws the pointer here; the input layer has no switch that hides it.
    w->pointer_shown = (w->show_request || w->buttons) ? 1 : 0;
    w->show_request = 0;
    TouchRegion* hit = nullptr;
    for (TouchRegion* r = w->front; r; r = r->next) {
        r->prev_state = r->state;
        r->state = 0;
        r->motion[0] = r->motion[1] = r->motion[2] = 0;
        // One enabled bit is enough to keep a region on; a region with group 0 is always off.
        const bool off = !(uint32_t(r->group) & w->group_mask);
        if (off) r->state = TOUCH_GROUP_OFF;
        // Only the first match from the front gets the pointer, so regions behind it stay
        // untouched.
        if (!off && w->input_enabled && w->touching && !hit && touch_region_hit(r, w->x, w->y)) {
            r->state |= TOUCH_ON;
            hit = r;
        }
    }
    if (w->input_enabled) {
        TouchRegion* pressed = nullptr;
        for (TouchRegion* r = w->front; r; r = r->next) {
            update_region(w, r);
            r->motion[0] = w->dx;
            r->motion[1] = w->dy;
            if (r->state & TOUCH_PRESSED) pressed = r;
        }
        // Moved after the loop, because relinking a region inside it would change the next pointer
        // being followed. Clearing sorted lets prioritised regions return to the front later.
        if (pressed && !(pressed->attr & TOUCH_ATTR_NO_FRONT) && pressed != w->front) {
            unlink(w, pressed);
            push_front(w, pressed);
            w->sorted = 0;
        }
    }
    // The sort waits while button 1 holds the region under the pointer, so a region just brought
    // forward stays in front during the press.
    if (!(hit && (hit->state & TOUCH_HELD))) sort_regions(w);
}

void task_draw(void* p) {
    const TouchWork* w = static_cast<const TouchWork*>(p);
    for (const TouchRegion* r = w->front; r; r = r->next) {
    }
}
}  // namespace


void touch_region_task_open() {
    TaskInfo* t = open_task(int(sizeof(TouchWork)), TOUCH_TASK_ID, TOUCH_TASK_ID, 6);
    // The callbacks are set and the init run only while the task's init is pending, so opening it
    // again after that keeps the regions and pointer state.
    if (t && (t->flags & TASK_INIT_PENDING)) {
        t->init = task_init;
        t->update = task_update;
        t->exit = nullptr;
        t->draw = task_draw;
        task_init_now(t);
    }
    if (t) t->flags |= TASK_RUN_PAUSED;
}

// A region without shapes is never hit. Groups are not looked at here; task_update() checks them
// before calling.
bool touch_region_hit(const TouchRegion* r, float x, float y) {
    if (!r || (r->attr & TOUCH_ATTR_NO_HITS)) return false;
    for (const TouchShape& s : r->shapes)
        if (hit_shape(r, s, x, y)) return true;
    return false;
}

// Overwrites *slot without looking at it, so pass an empty slot; ensure() calls this only then.
// The new region starts at the front until the next sort.
bool touch_region_alloc(TouchRegion** slot) {
    TouchWork* w = work();
    if (!slot || !w) return false;
    TouchRegion* r = new TouchRegion;
    push_front(w, r);
    w->sorted = 0;
    *slot = r;
    return true;
}

// Also ends the life of every shape pointer taken from this region. The slot is cleared, so a
// second call just answers false.
bool touch_region_destroy(TouchRegion** slot) {
    if (!slot || !*slot) return false;
    TouchRegion* r = *slot;
    unlink(work(), r);
    // The name must come from malloc or its kin, or be null.
    std::free(r->name);
    delete r;
    *slot = nullptr;
    return true;
}

// Returns the number of shapes added. The region is created before the layout is opened, so it can
// exist even when the answer is 0. Calling again on the same slot appends to the shapes already
// there.
int touch_region_create(TouchRegion** slot, uint32_t layout_id, const char* layer_name) {
    if (!ensure(slot)) return 0;
    TouchRegion* region = *slot;
    AetObj* obj = aet_obj_create();
    if (!obj) return 0;
    int added = 0;
    if (aet_obj_setup_comp(layout_id, 0x8000, &obj, "region", 7.0f) && obj && obj->root && layer_name) {
        const AetLayer* regions = aet_find_comp(obj->root, "region");
        const AetLayer* found = regions ? aet_layer_find(regions, layer_name) : nullptr;
        if (found) {
            const int nested = found->kind == AET_ITEM_COMP && found->comp ? aet_count_layers(found->comp, 0) : 0;
            // Runs from the last nested layer down to index 0, which stands for the found layer
            // itself. With two nested layers the order is nested 1, nested 0, then the layer;
            // layers that give no region are skipped.
            for (int i = nested; i >= 0; --i) {
                const AetLayer* l = i == 0 ? found : aet_layer_by_order(found->comp, i - 1);
                AetRegion g;
                if (!l || !aet_region_from_layer(l, &g)) continue;
                if (g.kind == 1) add_shape(region, 1, g.v, 3);
                else {
                    const float p[5] = {g.v[0], g.v[1], g.v[2], g.v[3], g.v[4]};
                    add_shape(region, 0, p, 5);
                }
                ++added;
            }
        }
    }
    // The layout object is needed only while its layers are read, since the values have been
    // copied into the shapes.
    aet_obj_release(&obj);
    return added;
}

TouchShape* touch_region_create_rect(TouchRegion** slot, float x, float y, float w, float h, float angle) {
    if (!ensure(slot)) return nullptr;
    const float p[5] = {x, y, w, h, angle};
    return add_shape(*slot, 0, p, 5);
}

TouchShape* touch_region_create_circle(TouchRegion** slot, float x, float y, float radius) {
    if (!ensure(slot)) return nullptr;
    const float p[3] = {x, y, radius};
    return add_shape(*slot, 1, p, 3);
}

// A null shape asks for the first one. Any other pointer is only compared by address, so one that
// belongs to another region gives null.
TouchShape* touch_region_find_shape(TouchRegion* region, TouchShape* shape) {
    if (!region || region->shapes.empty()) return nullptr;
    if (!shape) return &region->shapes.front();
    for (TouchShape& s : region->shapes)
        if (&s == shape) return shape;
    return nullptr;
}

// Unlike the create functions this never makes a region or a shape. Whatever type the shape had,
// it becomes a rectangle, and its serial is kept.
bool touch_region_set_rect(TouchRegion** slot, TouchShape* shape, float x, float y, float w, float h, float angle) {
    if (!slot || !*slot) return false;
    TouchShape* s = touch_region_find_shape(*slot, shape);
    if (!s) return false;
    const int32_t serial = s->serial;
    *s = TouchShape{};
    s->serial = serial;
    s->params[0] = x;
    s->params[1] = y;
    s->params[2] = w;
    s->params[3] = h;
    s->params[4] = angle;
    return true;
}

// Creates the region if the slot is empty, so the origin can be set before any shape is added. The
// shapes' own values are untouched.
bool touch_region_set_origin(TouchRegion** slot, float x, float y) {
    if (!ensure(slot)) return false;
    (*slot)->origin[0] = x;
    (*slot)->origin[1] = y;
    (*slot)->origin[2] = 0;
    return true;
}

// The mean of the shapes' centres, moved by origin and offset. A 100 x 40 rectangle at (0, 0) and
// a circle at (200, 20) give (125, 20). Spheres and triangles do not count; with nothing else the
// answer is false and out is unchanged.
bool touch_region_center(const TouchRegion* r, float out[3]) {
    if (!r || !out) return false;
    float sx = 0, sy = 0;
    int n = 0;
    for (const TouchShape& s : r->shapes) {
        if (s.type == 0) {
            sx += s.params[0] + s.params[2] / 2;
            sy += s.params[1] + s.params[3] / 2;
        } else if (s.type == 1) {
            sx += s.params[0];
            sy += s.params[1];
        } else {
            continue;
        }
        ++n;
    }
    if (!n) return false;
    out[0] = sx / float(n) + r->origin[0] + r->offset[0];
    out[1] = sy / float(n) + r->origin[1] + r->offset[1];
    out[2] = 0;
    return true;
}

// The pointer's movement in the last update, the same for every region whether it was hit or not.
bool touch_region_get_motion(TouchRegion** slot, float out[3]) {
    if (!slot || !*slot || !out) return false;
    out[0] = (*slot)->motion[0];
    out[1] = (*slot)->motion[1];
    out[2] = 0;
    return true;
}

// After a touch ends this remains the last touched point; before the first touch it is the
// screen's centre.
bool touch_get_position(float out[2]) {
    const TouchWork* w = work();
    if (!w || !out) return false;
    out[0] = w->x;
    out[1] = w->y;
    return true;
}

// Asks the device directly and so works without the touch task. When the device gives no state,
// out is zeroed and the answer is still true.
bool touch_get_motion(float out[3]) {
    if (!out) return false;
    TouchDeviceState d{};
    if (!ui2d_imports().touch_state(d)) d = TouchDeviceState{};
    for (int i = 0; i < 3; ++i) out[i] = d.motion[i];
    return true;
}

bool touch_enable_buttons(bool on) {
    TouchWork* w = work();
    if (!w) return false;
    w->buttons = on ? 1 : 0;
    return true;
}

bool touch_buttons_enabled() {
    const TouchWork* w = work();
    return w && w->buttons;
}

// Requests from several callers add up, leaving only the groups they all allow. Restricting to
// 0x30 and then to 0x20 leaves 0x20 on.
bool touch_restrict_groups(uint32_t groups) {
    TouchWork* w = work();
    if (!w) return false;
    w->disable |= ~groups;
    return true;
}

// Turns off the five lowest group bits, among them 0x10, which new regions start with. A region
// that also has a higher bit stays on.
bool touch_suspend_default_groups() {
    TouchWork* w = work();
    if (!w) return false;
    w->disable |= 0x1F;
    return true;
}

// True when at least one of the given groups is on, by the mask of the last update; a restriction
// asked for since then does not show yet.
bool touch_group_enabled(uint32_t groups) {
    const TouchWork* w = work();
    return w && (w->group_mask & groups) != 0;
}

// Lasts for one update, so it must be repeated each frame unless buttons are enabled, which also
// counts as showing the pointer.
bool touch_show_pointer() {
    TouchWork* w = work();
    if (!w) return false;
    w->show_request = 1;
    return true;
}

TouchRegion* touch_front_region() {
    const TouchWork* w = work();
    return w ? w->front : nullptr;
}

bool touch_pointer_shown() {
    const TouchWork* w = work();
    return w && w->pointer_shown;
}
