// The sub-monitor robot preview (see cstm_preview.h).
#include "customize/cstm_preview.h"

#include <algorithm>
#include <cmath>

#include "arms/armstable.h"
#include "core/frametiming.h"
#include "customize/chip_preview.h"
#include "customize/cstm_sub.h"
#include "customize/cstm_table.h"
#include "customize/custom_data.h"
#include "customize/item_work.h"
#include "model/emblem.h"
#include "model/props.h"
#include "model/robact.h"
#include "model/robmodel.h"
#include "render/camera/camera.h"
#include "render/render_core.h"  // ViewportOverride
#include "render/shadow.h"
#include "render/screen.h"
#include "render/texture.h"
#include "customize/robot_preview.h"
#include "ui2d/touch.h"

namespace {

constexpr int kPreviewCamera = 4;
// These are 80 and 40 degrees. The vertical angle follows in preview_camera_init, which divides
// the tangent of the half angle by the slot's aspect ratio.
constexpr float kFovX = 1.3962635f, kHalfFovY = 0.6981317f;
constexpr float kPi = 3.14159265358979f;

// ---- the model and emblem ----------------------------------------------------------------

RobModel* model_create() {
    RobModel* m = rob_model_create();
    if (!m) return nullptr;
    m->view_class = 1;  // drawn through camera slot 4
    m->flags |= RM_OWN_ROBOT | 0x10000000u;
    m->flags &= ~RM_FADE;
    return m;
}

void setup_parts(RobModel* m, const CustomData& cd) {
    uint16_t items[4][2];
    for (int k = 0; k < 4; ++k) {
        items[k][0] = cd_part(cd, k);
        items[k][1] = cd_colour(cd, k);
    }
    rob_model_setup_parts(m, items);
}

// Handle 0 means no weapon and is ignored, so callers may pass an empty slot's handle directly.
void pose_weapon(uint32_t h, bool in_hand, bool weapon_view) {
    if (!h) return;
    if (in_hand) {
        rob_act_setup(h, true, 0.0f);
        rob_act_update_motion(h, true, 0.0f);
        return;
    }
    rob_act_update_motion(h, false, 0.0f);
    rob_act_setup(h, false, 0.0f);
    // Bit 0x4 is cleared before it is chosen again, so a handle posed earlier for a weapon view
    // does not keep it. The in-hand branch leaves the bit alone.
    if (RobPartAction* a = rob_act_get(h)) a->flags = (a->flags & ~0x4u) | (weapon_view ? 0x4u : 0u);
}

// The view's stance and the landing pose of its part view; the part group looked at is
// drawn plainly and the others with effect 10 at half level; group 7 (the whole robot)
// draws every group plainly. The draw effect is the model's material flash, the part
// groups its effect slots.
void dress(RobModel* m, const RobotView& v, int part_view, int group) {
    rob_model_set_pose(m, v.paint);
    menu_robot_preview_pose(m, part_view);
    if (group == 7) {
        rob_model_set_flash(m, 0, 1.0f);
        return;
    }
    for (int i = 0; i <= 6; ++i) rob_model_set_effect_slots(i, m, i != group);
    rob_model_set_flash(m, 10, 0.5f);
}

// The arms record names the weapon's part model; an arms without one hangs nothing.
uint32_t push_weapon(RobModel* m, int arms) {
    const char* name = get_arms_record(arms, false).block_a;
    // A missing name and index 0 both end as handle 0, which pose_weapon skips.
    const int props = name && name[0] ? rob_props_index(name) : 0;
    return props > 0 ? rob_model_push_part(m, props, -1) : 0;
}

// Returns null when creation fails. Otherwise the caller holds the instance and gives it up
// through emblem_free.
EmblemInst* emblem_make(const EmblemItems& items) {
    EmblemInst* e = nullptr;
    if (!emblem_create_for(&e, 0, items)) return nullptr;
    return e;
}

uint32_t emblem_texture(EmblemInst* e) {
    const Texture* t = e ? emblem_get_texture(&e) : nullptr;
    return t ? t->id : 0;
}

void pop_parts(RobModel* m) {
    if (m) rob_model_pop_part(m);
}
void set_angles(RobModel* m, float yaw) {
    if (!m) return;
    m->angles = Vec3{0, yaw, 0};
    m->angles_out = m->angles;
}
// The game-side value the frame swap hands to the render thread.
void set_viewport(const ViewportOverride& o) { game_display.subview_viewport = o; }
// Clears the caller's pointer as well, so a repeated call does nothing and put_emblem can assign a
// new instance straight afterwards.
void emblem_free(EmblemInst** e) {
    if (!*e) return;
    emblem_release(e);
    *e = nullptr;
}
EmblemInst* emblem_make(const CustomData& cd) {
    EmblemItems items;
    cstm_emblem_items(cd, &items);
    return emblem_make(items);
}
bool emblem_ready(EmblemInst* e) { return e && (e->flags & EM_COMPOSED) != 0; }

// ---- helpers ---------------------------------------------------------------------------

// Word 1 of an item row as an arms id (out of 0..1010 read as 0); `fallback` for no row.
int arms_of_item(uint32_t item, int fallback) {
    if (item < 1 || item > 18526) return fallback;
    const CustomItem* it = cstm_get_item(item);
    if (!it) return fallback;
    // Limiting the value to 1010 keeps a row from yielding 1011, which is CSTM_ARMS_NONE. A kind
    // value of 1010 stays 1010, while 1011 becomes arms 0.
    return it->kind_value <= 1010 ? int(it->kind_value) : 0;
}
int chip_of_item(uint32_t item) {
    const CustomItem* it = item >= 1 && item <= 18526 ? cstm_get_item(item) : nullptr;
    return it ? int(it->kind_value) : -1;
}

// Flattens class and slot to class * 4 + slot, so class 2, slot 1 lands at index 9.
// preview_weapons indexes the grid the same way.
void arms_grid(const CustomData& cd, uint16_t out[16]) {
    for (int c = 0; c < 4; ++c)
        for (int s = 0; s < 4; ++s) out[c * 4 + s] = cd_arms(cd, c, s);
}

// The menus' one preview rule: the whole robot (view 4) or a weapon class's framing; its
// stance is the paint set the model is shown with.
void view_for_parts(RobotView* v, int part_view, const uint16_t* grid, int flags) {
    // Fills in stance, shown slot, eye and target only; the weapon handles in the view are left
    // for preview_weapons. The grid is null when preview_init calls this.
    RobotPreviewView pv{};
    menu_robot_preview_setup(&pv, part_view, grid, uint32_t(flags));
    v->paint = pv.stance;
    v->weapon_slot = pv.shown_slot;
    for (int k = 0; k < 3; ++k) {
        v->eye[k] = pv.eye[k];
        v->target[k] = pv.target[k];
    }
}

bool is_busy(const CustomizeSubImpl* s) { return s->robot_state == 2 || s->robot_state == 3; }

// Turns the event bits into robot_state: 1 reloads both sets, 2 reloads, 3 is loading, 4 rebuilds
// the model, 5 renews the emblem and 0 is idle. The tests run in order and a later one overwrites
// an earlier result, so their order is their priority.
void reload_triggers(CustomizeSubImpl* s) {
    const CustomizeShared& sh = s->shared;
    const uint32_t* ev = sh.events;
    const int mode = sh.mode_id;
    // Takes the word, then the bit: bit(2, 17) tests the same flag as the mask 0x20000 on
    // events[2] in build_model.
    auto bit = [&](int w, int b) { return (ev[w] >> b) & 1u; };
    auto request = [&] { s->robot_state = 2; };
    // A pending or running reload ends in the rebuild and the emblem step anyway, so a lighter
    // request must not replace it. A plain request() does overwrite state 3 and so starts the
    // reload again.
    auto request_unless_busy = [&](int state) {
        if (!is_busy(s)) s->robot_state = state;
    };
    // A last mode of -1 means there was none before, which asks for the full reload; a later mode
    // change needs only state 2.
    if (mode != s->last_mode_id) s->robot_state = s->last_mode_id == -1 ? 1 : 2;
    if (bit(1, 22) && (mode == 1 || mode == 2)) request();
    if (bit(1, 23) || bit(1, 24) || bit(1, 25) || bit(2, 10)) request();
    if (ev[1] & (0x1Fu << 26)) request();
    if (bit(0, 0)) {
        if (((mode == 1 || mode == 2) && bit(1, 16)) || mode == 3 || mode == 6 || (mode == 5 && sh.token.token_tab == 0))
            request();
    }
    if ((sh.chip_group == 3 && bit(0, 30)) || bit(1, 18) || bit(1, 19)) request();
    if (bit(1, 20)) request_unless_busy(2);
    if (bit(2, 21) && mode == 5) request();
    if (bit(2, 17)) request_unless_busy(4);
    if (bit(2, 19) || bit(2, 20)) request_unless_busy(5);
    // Tested last so that a full reload wins over every lighter request of the same frame.
    if ((ev[2] & 0xF0u) || bit(2, 9)) s->robot_state = 1;
}

// What one frame displays. CSTM_ARMS_NONE and chip -1 stand for nothing to show, group 7 for the
// whole robot, and `bare` decides whether build_model lets the robot be drawn.
struct Shown {
    int part_view, arms, chip, group, view_flags;
    bool bare, right;
};

Shown what_to_show(const CustomizeSubImpl* s) {
    const CustomizeShared& sh = s->shared;
    Shown w{sh.arms_class, CSTM_ARMS_NONE, -1, 7, 0, false, false};
    const int mode = sh.mode_id;
    if (mode == 1 || mode == 2) {
        switch (sh.view) {
        case 0: w.bare = true, w.part_view = 4; break;
        case 4: w.group = sh.part_slot, w.bare = true, w.part_view = 4; break;
        case 1:
        case 5: {
            // The clamps keep an out-of-range selection inside the four by four arms table.
            const int cls = std::clamp(sh.arms_class, 0, 3), slot = std::clamp(sh.arms_slot, 0, 3);
            w.arms = arms_of_item(cd_arms(sh.saved, cls, slot), w.arms);
            w.part_view = 4;
            break;
        }
        case 2:
        case 6: {
            const ItemPager& p = sh.cursor_entry;
            // The cursor is checked against the count before the list is read; an empty list
            // leaves the chip at -1.
            if (p.cursor >= 0 && p.count > 0 && p.cursor < p.count && p.items) w.chip = chip_of_item(p.items[p.cursor]);
            break;
        }
        case 3:
            w.arms = arms_of_item(cd_u16(sh.saved, cdoff::REQ_ARMS), w.arms);
            w.right = true;
            w.part_view = 4;
            break;
        default: w.bare = true; break;
        }
    } else if (mode == 3) {
        w.part_view = 4;
        w.bare = true;
        // These bits go on to view_for_parts, where build_model may add bit 1: paint tab 1 gives
        // 6, or 7 with that bit.
        w.view_flags = sh.paint.paint_tab == 1 ? 6 : 2;
    } else if (mode == 5) {
        if (sh.token.token_tab == 0) {
            const int cls = std::clamp(sh.token.token_preview_class, 0, 3);
            const int slot = std::clamp(sh.token.token_preview_slot, 0, 3);
            w.arms = arms_of_item(cd_arms(sh.saved, cls, slot), w.arms);
            w.part_view = 4;
        }
    } else if (mode == 6) {
        const CstmChipShared& c = sh.chip;
        if (c.chip_list && c.chip_list_sel >= 0 && c.chip_list_count > 0 && c.chip_list_sel < c.chip_list_count)
            w.chip = chip_of_item(c.chip_list[c.chip_list_sel]);
    }
    // part_slot is taken unchecked above, so a value outside 0..7 falls back to the whole robot
    // here.
    if (w.group < 0 || w.group > 7) w.group = 7;
    return w;
}

void build_model(CustomizeSubImpl* s, const Shown& w) {
    RobModel* m = s->robot;
    const CustomizeShared& sh = s->shared;
    if (m) {
        if (w.bare)
            m->flags |= RM_DRAWN;
        else
            m->flags &= ~RM_DRAWN;
    }
    if (m) setup_parts(m, sh.saved);
    int flags = w.view_flags;
    if (sh.item_work && !cstm_item_work_is_owned(sh.item_work, 7)) flags |= 1;
    uint16_t grid[16];
    arms_grid(sh.saved, grid);
    // Must come before dress and preview_weapons, which read the paint and the weapon slot it
    // stores in s->preview.
    view_for_parts(&s->preview, w.part_view, grid, flags);
    if (m) dress(m, s->preview, w.part_view, w.group);
    preview_weapons(s, grid, s->preview.weapon_slot, w.part_view != 4);
    // In mode 3 these two events keep the current angle and spin across a rebuild; any other
    // rebuild turns the robot back to the front.
    const bool keep_turn = sh.mode_id == 3 && ((sh.events[2] & 0x20000u) || (sh.events[3] & 0x2000u));
    if (!keep_turn) {
        s->robot_yaw = 0;
        s->turn_speed = 0;
        s->turn_reverse = 0;
    }
}

void put_emblem(CustomizeSubImpl* s) {
    emblem_free(&s->emblem);
    s->emblem = emblem_make(s->shared.saved);
    if (!s->robot) return;
    // The texture id belongs to the emblem just made, so it has to be stored again after each
    // replacement. It is 0 when there is no emblem.
    s->robot->parts[7] = emblem_texture(s->emblem);
}

// Leaves the camera slot pushed, so each caller must call camera_pop, even when the returned
// pointer is null.
Camera* preview_camera() {
    camera_push(kPreviewCamera);
    return camera_table.current;
}

// The height must not be zero. fov_y is kept and fov_x follows from the aspect: 60 degrees at 2:1
// gives about 98 degrees across.
void set_camera_view(Camera* c, float w, float h) {
    c->width = w;
    c->height = h;
    c->aspect = w / h;
    c->fov_x = 2.0f * std::atan(std::tan(c->fov_y * 0.5f) * c->aspect);
}

}  // namespace

// The props preview of the models: the arms record's model name, or none.
void preview_arms_set(int arms_id, float angle) {
    // Ids outside 0..1010, such as -1 and 1011, give a null name, as does a record with an empty
    // one.
    const char* name = arms_id >= 0 && arms_id <= 1010 ? get_arms_record(arms_id, false).block_a : nullptr;
    rob_props_preview(name && name[0] ? name : nullptr, angle);
}

void cstm_emblem_pair(const CustomData& cd, int n, EmblemItems* out) {
    if (!out) return;
    *out = EmblemItems{};
    // The output was already cleared, so a bad index yields an empty pair rather than old data.
    if (n < 0 || n > 7) return;
    // Each pair takes 8 bytes, four 16-bit words of item, colour, item, colour. Pair 3 starts 24
    // bytes into the emblem data, with its second item at 28. Only the low byte of a colour is
    // kept, so 0x0105 reads as 5.
    const size_t at = cdoff::EMBLEM + 8 * size_t(n);
    out->item_a = cd_u16(cd, at);
    out->colour_a = uint8_t(cd_u16(cd, at + 2) & 0xFF);
    out->item_b = cd_u16(cd, at + 4);
    out->colour_b = uint8_t(cd_u16(cd, at + 6) & 0xFF);
}

void cstm_emblem_items(const CustomData& cd, EmblemItems* out) { cstm_emblem_pair(cd, 0, out); }

void preview_init(CustomizeSubImpl* s) {
    if (!s) return;
    s->robot = model_create();
    s->preview = RobotView{};
    view_for_parts(&s->preview, 4, nullptr, 0);
    // Model creation can fail; the view, camera and emblem are still set up then, and the other
    // functions check for a null robot.
    if (RobModel* m = s->robot) {
        rob_model_set_pose(m, s->preview.paint);
        rob_act_set_pose(rob_act_find_by_value(m, 2), 0, true);
        m->flags &= ~(RM_DRAWN | RM_CULL);
        m->position = Vec3{0, 0, 0};
        m->position_out = m->position;
        set_angles(m, -s->robot_yaw);
    }
    shadow_set_mode(4);
    // Needs the eye and target that view_for_parts stored above, because it ends by placing the
    // camera.
    preview_camera_init(s);
    s->emblem = emblem_make(s->shared.saved);
}

void preview_camera_init(CustomizeSubImpl* s) {
    if (!s) return;
    Camera* c = preview_camera();
    if (c) {
        c->fov_x = kFovX;
        const float aspect = c->height > 0 ? c->width / c->height : 0.0f;
        // Keeps the horizontal angle at 80 degrees: a 16:9 slot gets about 50.5 degrees
        // vertically. set_camera_view later works back from this fov_y.
        if (aspect > 0) c->fov_y = 2.0f * std::atan(std::tan(kHalfFovY) / aspect);
        // Saved before preview_camera_place overwrites the size, so that preview_camera_restore
        // can put it back.
        s->saved_view_width = c->width;
        s->saved_view_height = c->height;
    }
    camera_pop();
    preview_camera_place(-1, s, CSTM_ARMS_NONE, -1, false);
}

void preview_camera_place(int p, CustomizeSubImpl* s, int a, int chip, bool right) {
    if (!s) return;
    const CustomizeShared& sh = s->shared;
    ViewportOverride o{1, 0, 0, 0, 0};
    const int screen_w = int(screen_width());
    // A chip takes precedence over a weapon, and a weapon over the plain robot. The first two
    // cases span the full screen width, shifted left; a weapon gets a 680-wide viewport.
    if (chip != -1) {
        o.x = -225, o.y = -10, o.w = screen_w;
    } else if (a == CSTM_ARMS_NONE) {
        o.w = screen_w;
        o.y = -10;
        if (sh.mode_id == 3)
            o.x = sh.paint.paint_tab == 1 ? -170 : -215;
        else
            o.x = p == 0 ? -120 : (p >= 1 && p <= 3) ? -145 : -205;
    } else {
        o.x = right ? 10 : -50;
        o.w = 680;
        o.y = (sh.mode_id == 5 && (sh.events[2] & 0x1000000u)) ? -60 : 17;
    }
    o.h = int(screen_height());
    set_viewport(o);
    Camera* c = preview_camera();
    if (c) {
        // The check also keeps set_camera_view from dividing by a zero height.
        if (o.w > 0 && o.h > 0) set_camera_view(c, float(o.w), float(o.h));
        menu_preview_set_look(s->preview.eye, s->preview.target);
        camera_update(c);
    }
    camera_pop();
}

void preview_camera_restore(CustomizeSubImpl* s) {
    if (!s) return;
    const ViewportOverride off{0, 0, 0, 0, 0};
    set_viewport(off);
    Camera* c = preview_camera();
    // The saved size stays unused unless both parts are positive, so the slot keeps its present
    // size if none was recorded.
    if (c && s->saved_view_width > 0 && s->saved_view_height > 0)
        set_camera_view(c, s->saved_view_width, s->saved_view_height);
    camera_pop();
}

void preview_weapons(CustomizeSubImpl* s, const uint16_t grid[16], int slot, bool weapon_view) {
    if (!s || !grid) return;
    const int cls = std::clamp(s->shared.arms_class, 0, 3);
    for (int i = 0; i < 4; ++i) {
        uint32_t& h = s->preview.weapon_parts[i];
        h = 0;
        // The fallback of -1 tells an empty slot from arms 0, which is a valid id.
        const int arms = arms_of_item(grid[cls * 4 + i], -1);
        if (arms < 0 || !s->robot) continue;
        h = push_weapon(s->robot, arms);
        pose_weapon(h, false, weapon_view);
    }
    // All four weapons were posed as hung first; the chosen one is now posed again for the hand.
    // If its slot is empty the handle is 0 and nothing happens.
    pose_weapon(s->preview.weapon_parts[std::clamp(slot, 0, 3)], true, weapon_view);
}

void preview_update(CustomizeSubImpl* s) {
    if (!s) return;
    const int mode = s->shared.mode_id;
    if (mode == 7) return;
    if (mode == 4 && s->avatar_cache.state != 0 && s->avatar_cache.state != 3) return;
    // While loading, the hand-over steps `extra` itself.
    if (s->robot_state != 3) custom_loader_step(&s->loaders.extra, false);
    // Runs before the switch, so a request raised this frame is acted on in the same call.
    reload_triggers(s);
    const Shown w = what_to_show(s);
    switch (s->robot_state) {
    case 1:
        s->loaders.reload_both = 1;
        [[fallthrough]];
    case 2:
        if (s->robot) s->robot->flags &= ~RM_DRAWN;
        pop_parts(s->robot);
        // The parts behind these handles have just been popped, so the handles must not be used
        // again.
        for (uint32_t& h : s->preview.weapon_parts) h = 0;
        preview_arms_set(-1, -s->robot_yaw);
        chip_preview_set(-1, 0);
        s->loaders.reload_pending = 1;
        s->robot_state = 3;
        [[fallthrough]];
    case 3: {
        // A missing emblem does not hold the robot back (it would never be shown).
        const bool emblem_ok = !s->emblem || emblem_ready(s->emblem);
        preview_loader_update(&s->shared.saved, &s->loaders, emblem_ok);
        // The return below means the rebuild starts on the next call. From there states 4, 5 and
        // the camera placement run through in one call.
        if (s->loaders.loader_state == 3) s->robot_state = 4;
        return;
    }
    case 4:
        build_model(s, w);
        s->robot_state = 5;
        [[fallthrough]];
    case 5:
        put_emblem(s);
        s->robot_state = 0;
        [[fallthrough]];
    default:
        // Repeated every idle frame, since the cursor, tab or events can change the framing
        // without a reload.
        preview_camera_place(w.part_view, s, w.arms, w.chip, w.right);
        if (w.arms != CSTM_ARMS_NONE) preview_arms_set(w.arms, -s->robot_yaw);
        if (w.chip != -1) chip_preview_set(w.chip, -s->robot_yaw);
        return;
    }
}

void preview_turn(CustomizeSubImpl* s) {
    if (!s) return;
    const uint32_t e3 = s->shared.events[3], e2 = s->shared.events[2];
    const bool blocked = (e3 & (0x400u | 0x800u)) || (e2 & (0x4000u | 0x8000000u));
    const bool turned = e3 & 0x2000u;
    if (TouchRegion* t = s->turn_touch) {
        // The touch region accepts hits only while its enabling event is set and nothing blocks
        // turning.
        if ((e3 & 0x1000u) && !blocked)
            t->attr &= ~TOUCH_ATTR_NO_HITS;
        else
            t->attr |= TOUCH_ATTR_NO_HITS;
    }
    // Speed 1 is the slow turn by itself; with the `turned` event the robot stands still unless
    // dragged or still spinning.
    float base = turned ? 0.0f : 1.0f;
    if (!blocked && s->turn_touch) {
        TouchRegion* t = s->turn_touch;
        if (t->state & TOUCH_HELD) {
            float v[3] = {};
            touch_region_get_motion(&s->turn_touch, v);
            // robot_yaw accumulates, so a single NaN added to it would never go away.
            base = std::isfinite(v[0]) ? v[0] : 0.0f;
            s->turn_reverse = 0;
            s->turn_speed = 0;
        } else if (t->state & TOUCH_RELEASED) {
            const float x = std::isfinite(t->drag[0]) ? t->drag[0] : 0.0f;
            // The release splits the drag into direction and size: -250 becomes reverse with a
            // speed of 100.
            s->turn_reverse = x < 0;
            s->turn_speed = std::min(std::fabs(x), 100.0f);
        }
    }
    if ((e3 & 0x4000u) && turned) s->turn_speed = 0;
    const float m = turned ? 0.1f : 1.0f;
    float speed;
    if (s->turn_speed > m) {
        speed = s->turn_speed;
        // Closes 3 percent of the gap per call, so 100 drops to about 97.03. The target lies 0.05
        // below the threshold m; aiming at m itself would only creep towards it and the spin would
        // not end.
        s->turn_speed += (m - 0.05f - s->turn_speed) * 0.03f;
    } else {
        s->turn_speed = 0;
        speed = base;
    }
    // turn_reverse outlasts the spin, so the slow turn goes on in the direction of the last drag.
    if (s->turn_reverse) speed = -speed;
    // At 60 frames per second this is 720 steps, or 0.25 degrees each at speed 1 and a time factor
    // of 1: half a turn in 12 seconds. The minimum of 1 prevents a division by zero.
    const int steps = std::max(1, int(nominal_fps * 12.0f));
    s->robot_yaw -= frame_time_factor() * (kPi / float(steps)) * speed;
    set_angles(s->robot, -s->robot_yaw);
}

void preview_exit(CustomizeSubImpl* s) {
    if (!s) return;
    // The weapon parts hang on the model, so they are popped before it is destroyed below.
    pop_parts(s->robot);
    for (uint32_t& h : s->preview.weapon_parts) h = 0;
    preview_loaders_release(&s->loaders);
    emblem_free(&s->emblem);
    preview_camera_restore(s);
    if (s->robot) rob_model_destroy(s->robot);
    // With the robot and emblem pointers cleared, later calls on the same object skip both.
    s->robot = nullptr;
    preview_arms_set(-1, 0);
    chip_preview_set(-1, 0);
}
