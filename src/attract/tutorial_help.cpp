// The tutorial's help panel and camera shot.
#include "attract/tutorial_help.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/frametiming.h"
#include "render/camera/camera.h"
#include "sound/sound.h"
#include "ui2d/aet_obj.h"
#include "ui2d/spr_text.h"

namespace {

// Drives the help panel through its page table and keeps the state of a camera shot.
// help_panel_open only arms the panel; the next help_panel_update builds the page's composition,
// calls help_panel_show_page to attach text and segments, then steps the button through sub[1]
// until `finished` is set. Text callbacks get a page number and look the page up again when
// called, so the installed table must stay alive.
const TutorialHelpPage kEmpty;
const TutorialHelpPage* g_pages = nullptr;
int g_page_count = 0;

int step() { return frame_step_scale > 0 ? int(frame_step_scale) : 1; }
bool live(AetObj* const* slot) { return *slot && !(*slot)->failed; }
// A missing or failed object counts as ended, so a wait on it cannot hang.
bool ended(AetObj* const* slot) { return !live(slot) || aet_obj_is_finished(slot); }

void set_loop(AetObj** slot, bool on) {
    if (!live(slot)) return;
    if (on) (*slot)->flags |= AET_OBJ_LOOP;
    else (*slot)->flags &= ~AET_OBJ_LOOP;
}

bool help_title(SprDraw* s, uintptr_t page) {
    const TutorialHelpPage& r = tutorial_help_page(int(page));
    if (s && r.title) spr_draw_text(10, r.title, s, 20.0f, 0xFF000000u, 0, 0);
    return true;
}
bool help_lines(SprDraw* s, uintptr_t page) {
    const TutorialHelpPage& r = tutorial_help_page(int(page));
    if (!s || !r.lines) return true;
    // Lines advance through a copy, which leaves the node's own position as it was. The colour's
    // top byte comes from the node: 0x80FFFFFF gives text in 0x80FFC600.
    SprDraw d = *s;
    for (int i = 0; i < r.line_count; ++i) {
        if (r.lines[i]) spr_draw_text(10, r.lines[i], &d, 14.0f, 0x00FFC600u | (s->color & 0xFF000000u), 0, 0);
        d.pos[1] += 16.0f;
    }
    return true;
}
bool help_number(SprDraw* s, uintptr_t chapter) {
    if (!s) return true;
    char t[16];
    std::snprintf(t, sizeof t, "%d", int(chapter));
    spr_draw_text(-1, t, s, 0, 0xFFFFFFFFu, 0, 0);
    return true;
}

void identity(float m[16]) {
    std::memset(m, 0, 16 * sizeof(float));
    m[0] = m[5] = m[10] = m[15] = 1;
}

}  // namespace

const TutorialHelpPage& tutorial_help_page(int page) {
    // Pages outside the table yield the empty page, so callers can use the reference unchecked;
    // page 250 is empty even when a larger count was installed.
    if (!g_pages || page < 0 || page >= g_page_count || page >= TUTORIAL_HELP_PAGES) return kEmpty;
    return g_pages[page];
}
void tutorial_help_set_pages(const TutorialHelpPage* pages, int count) {
    g_pages = pages;
    g_page_count = pages ? count : 0;
}

uint32_t help_panel_layout(int page) { return page > 145 ? 0x50004u : 0x50001u; }

// Overwrites the struct without releasing its slots, so free a used panel first. It also clears
// next_pressed, which therefore has to be set after this call.
void help_panel_init(TutorialHelpPanel* p) {
    *p = TutorialHelpPanel();
    aet_obj_setup_comp(0x50006, 0, &p->slots[1], "btn_skip", 20.0f);
    aet_obj_set_visible(&p->slots[1], false);
    p->region_enabled = 0;
}

void help_panel_free(TutorialHelpPanel* p) {
    for (AetObj*& o : p->slots) aet_obj_release(&o);
    p->active = 0;
}

// Clearing sub[0] lets the next update build the composition. A page with a null comp gets no
// build and needs a direct help_panel_show_page call.
void help_panel_open(TutorialHelpPanel* p, int page) {
    p->page = page;
    p->active = 1;
    p->state = 1;
    p->sub[0] = p->sub[1] = 0;
}

// Works on the object already in slots[0]. A null title or null lines leaves the earlier callback
// alone; that one carries its own page number, so an old heading can stay while the body changes.
bool help_panel_show_page(TutorialHelpPanel* p, int page) {
    if (!p->active) return false;
    p->page = page;
    const TutorialHelpPage& r = tutorial_help_page(page);
    AetObj** s = &p->slots[0];
    if (r.title) aet_node_set_callback("help_title_DM", s, help_title, uintptr_t(page));
    if (r.lines) aet_node_set_callback("help_main_DM", s, help_lines, uintptr_t(page));
    if (r.loop) aet_obj_set_segment_loop(s, r.markers[0], r.markers[1], r.markers[2], r.markers[3]);
    else aet_obj_set_segment(s, r.markers[0], r.markers[1]);
    p->finished = 0;
    if (r.flags & 3) {
        p->button_delay = int(nominal_fps);
        p->region_enabled = 1;
    }
    if (r.chapter > 0) aet_node_set_callback("number01_DM", s, help_number, uintptr_t(r.chapter));
    // With steps of 1 the cue goes out on the 40th update; flag 2 alone sends it on the next one.
    if (r.flags & 1) p->sound_delay = 40, p->sound_pending = 1;
    else if (r.flags & 2) p->sound_delay = 0, p->sound_pending = 1;
    else p->sound_delay = 0;
    set_loop(s, r.hold != 0);
    return true;
}

void help_panel_close(TutorialHelpPanel* p) {
    p->state = 2;
    p->region_enabled = 0;
}

bool help_panel_is_idle(TutorialHelpPanel* p) { return ended(&p->slots[0]); }

void help_panel_stop(TutorialHelpPanel* p) {
    p->active = 0;
    p->page = 0;
    aet_obj_stop(&p->slots[0]);
    p->sub[0] = p->sub[1] = 0;
}

// A close request is served first. Otherwise the delays drop, the composition is built if due, the
// button moves at most one state, and the objects advance last, so a segment chosen here starts in
// the same frame.
void help_panel_update(TutorialHelpPanel* p) {
    if (!p->active) return;
    if (p->state == 2) {
        if (live(&p->slots[0])) help_panel_stop(p);
        p->state = 0;
        return;
    }
    if (p->state != 1) return;
    const int f = step();
    p->button_delay -= f;
    p->sound_delay -= f;
    if (p->sound_pending && p->sound_delay < 1) {
        snd_se_request(0x100E8, 1.0f, 2, 0.0f, 0.0f);
        ++p->cues;
        p->sound_pending = 0;
    }
    const TutorialHelpPage& r = tutorial_help_page(p->page);
    if (p->sub[0] == 0 && r.comp) {
        p->layout = help_panel_layout(p->page);
        // The old object goes before its slot is refilled. show_page must follow, because its
        // callbacks and segments belong to the new object; sub[0] then prevents a rebuild on the
        // next frame.
        aet_obj_release(&p->slots[0]);
        aet_obj_setup_comp(p->layout, 0, &p->slots[0], r.comp, 20.0f);
        help_panel_show_page(p, p->page);
        p->sub[0] = 1;
    }
    AetObj** b = &p->slots[1];
    // "Next" counts only once the button loops (its region is on after the page's delay).
    switch (p->sub[1]) {
    case 0:
        if (r.flags & 1) {
            aet_obj_resume(b);
            aet_obj_set_visible(b, true);
            aet_obj_set_segment(b, nullptr, "in");
            set_loop(b, false);
            p->sub[1] = 1;
        }
        break;
    case 1:
        if ((r.flags & 3) && p->button_delay <= 0) {
            aet_obj_set_segment_loop(b, "in", "loop_st", "loop_st", "loop_end");
            set_loop(b, true);
            p->sub[1] = 2;
        }
        break;
    case 2:
        if (p->region_enabled && p->next_pressed && p->next_pressed()) {
            aet_obj_set_segment(b, "loop_end", "out_b");
            set_loop(b, false);
            snd_se_request(0x100D5, 1.0f, 2, 0.0f, 0.0f);
            ++p->cues;
            p->sub[1] = 3;
        }
        break;
    case 3:
        // `finished` waits for the press animation, not the press itself. Flag 4 wins over 8: it
        // plays the button out and returns to state 0, while 8 returns to state 1.
        if (ended(b)) {
            p->finished = 1;
            if (r.flags & 4) {
                aet_obj_set_segment(b, "out", nullptr);
                p->sub[1] = 10;
            } else if (r.flags & 8) {
                aet_obj_set_segment(b, "out_b", "out");
                p->sub[1] = 11;
            }
        }
        break;
    case 10:
        if (ended(b)) p->sub[1] = 0;
        break;
    case 11:
        if (ended(b)) p->sub[1] = 1;
        break;
    default: break;
    }
    for (AetObj* o : p->slots)
        if (o && !o->failed) aet_obj_update(o);
}

void help_panel_draw(TutorialHelpPanel* p) {
    if (!p->active) return;
    for (AetObj* o : p->slots)
        if (o && !o->failed) aet_obj_draw(o);
}

TutorialCameraShot::TutorialCameraShot() {
    identity(start);
    identity(target);
}

void camera_shot_init(TutorialCameraShot* s) { *s = TutorialCameraShot(); }

// Does nothing while a shot holds a slot. The starting pose and field of view come from the
// current camera; the start_fov argument is stored as target_fov, the value the blend ends on.
void camera_shot_start(const float look_at[3], TutorialCameraShot* s, const float eye[3], float start_fov, float blend,
                       float hold) {
    if (s->slot >= 0) return;
    s->slot = camera_alloc();
    const Camera* cur = camera_table.current;
    if (cur) {
        std::memcpy(s->start, cur->inverse_view, sizeof s->start);
        s->start_fov = cur->fov_y;
    }
    // Yaw about y, then pitch about x, from the eye towards the look-at point.
    const float dx = look_at[0] - eye[0], dy = look_at[1] - eye[1], dz = look_at[2] - eye[2];
    // Zero yaw looks along -z: an offset of (5, 5, 0) gives yaw -90 degrees and pitch 45.
    const float yaw = std::atan2(-dx, -dz), pitch = std::atan2(dy, std::sqrt(dx * dx + dz * dz));
    const float cy = std::cos(yaw), sy = std::sin(yaw), cp = std::cos(pitch), sp = std::sin(pitch);
    // Row-major, column vectors: R = Ry(yaw) * Rx(pitch), translation in the last column.
    const float m[16] = {cy, sy * sp, sy * cp, eye[0], 0, cp, -sp, eye[1], -sy, cy * sp, cy * cp, eye[2], 0, 0, 0, 1};
    std::memcpy(s->target, m, sizeof m);
    s->target_fov = start_fov;
    s->total = s->remaining = blend + hold;
    s->blend = blend;
    s->hold = hold;
}

void camera_shot_release(TutorialCameraShot* s) {
    if (s->slot < 0) return;
    camera_release(s->slot);
    camera_unpublish(s->slot);
    s->slot = -1;
}
