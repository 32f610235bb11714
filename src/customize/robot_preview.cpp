// The menu robot preview's stance, held weapon and camera.
#include "customize/robot_preview.h"

#include "render/render_core.h"

#include <cmath>
#include <cstddef>
#include <initializer_list>

#include "arms/arms.h"
#include "arms/armstable.h"
#include "customize/cstm_table.h"
#include "model/robact.h"
#include "model/motdata_write.h"
#include "model/props.h"
#include "model/robmodel.h"
#include "player/player.h"
#include "render/camera/camera.h"

namespace {

// The highest arms index, inclusive: arms_of_item and arms_of cut larger values down to it, and
// weapon_props refuses an index above it.
constexpr int kArmsMax = 1010;

struct PreviewRow {
    int kind;
    // A filled list narrows the row to those arms indices, so a weapon of the right kind that is
    // not listed falls through to a later row of the same kind.
    std::initializer_list<int> arms;  // empty: any weapon of the kind
    int stance;
    float eye[3], target[3];
};

// Each of these expands to two brace lists, which fill a row's eye and target in that order.
#define FAR_VIEW {0.01f, 3.14f, 6.02f}, {-0.186708f, 0.0184307f, 0.0f}
#define NEAR_VIEW {-0.07f, 2.27f, 5.48f}, {-0.0270212f, -0.00245742f, 0.0f}
#define WIDE_VIEW {-0.06f, 3.33f, 6.21f}, {-0.188883f, 0.0250734f, 0.0f}

// First applying row wins: the kind-15 list comes before the other kind-15 weapons.
const PreviewRow kRows[] = {
    {0, {}, 1, FAR_VIEW},   {1, {}, 1, FAR_VIEW},    {45, {}, 1, FAR_VIEW},  {2, {}, 1, FAR_VIEW},
    {18, {}, 2, FAR_VIEW},  {19, {}, 3, FAR_VIEW},   {38, {}, 4, FAR_VIEW},  {60, {}, 6, FAR_VIEW},
    {69, {}, 7, FAR_VIEW},  {77, {}, 8, FAR_VIEW},   {94, {}, 9, FAR_VIEW},  {99, {}, 10, FAR_VIEW},
    {104, {}, 11, FAR_VIEW}, {3, {}, 12, NEAR_VIEW}, {46, {}, 12, NEAR_VIEW}, {4, {}, 13, NEAR_VIEW},
    {36, {}, 13, NEAR_VIEW}, {52, {}, 13, NEAR_VIEW}, {58, {}, 14, FAR_VIEW}, {54, {}, 14, FAR_VIEW},
    {15, {56, 57, 58, 59, 256, 905, 435, 877, 986, 116, 117, 118, 119, 257, 929, 622}, 14, FAR_VIEW},
    {7, {}, 16, WIDE_VIEW}, {8, {}, 16, WIDE_VIEW},  {15, {}, 17, WIDE_VIEW}, {43, {}, 17, WIDE_VIEW},
};

#undef FAR_VIEW
#undef NEAR_VIEW
#undef WIDE_VIEW

// The bound is tested while the value is still unsigned, so a huge kind_value becomes 1010 instead
// of turning negative in the cast and reading as "no weapon". A kind_value of 5000 gives 1010.
int arms_of_item(uint32_t item) {
    const CustomItem* it = cstm_get_item(item);
    if (!it || (it->kind_word & CSTM_KIND_MASK) != CSTM_KIND_ARMS) return -1;
    return it->kind_value > uint32_t(kArmsMax) ? kArmsMax : int(it->kind_value);
}
int arms_kind(int arms) { return get_arms_record(arms, false).family; }

// Both 0 and 0xFFFF mark an empty slot; the count test keeps ids past the item table from reaching
// the lookup.
bool no_item(uint32_t id) { return id == 0 || id == 0xFFFF || id >= uint32_t(CSTM_ITEM_COUNT); }

// The arms index of an item id, -1 for no item; whatever the lookup answers stays in 0..1010.
int arms_of(uint32_t id) {
    if (no_item(id)) return -1;
    const int a = arms_of_item(id);
    if (a < 0) return -1;
    return a > kArmsMax ? kArmsMax : a;
}
// The -1 of an empty slot is passed on as a kind; it equals no row's kind and none of
// extra_kind's, so callers need no separate test.
int kind_of(int arms) {
    if (arms < 0) return -1;
    return arms_kind(arms);
}

void copy3(float* dst, const float* src) {
    for (int i = 0; i < 3; ++i) dst[i] = src[i];
}

// The kinds that may take the view over from the main weapon. Each has its own row in kRows, with
// a stance from 2 to 11.
bool extra_kind(int kind) {
    for (int k : {18, 19, 38, 60, 69, 77, 94, 99, 104})
        if (k == kind) return true;
    return false;
}

}  // namespace

int robot_preview_arms_of(uint32_t item) { return arms_of(item); }


// The view is built in a local and copied out on every path past the null test, so even a false
// result leaves *out completely filled.
bool menu_robot_preview_setup(RobotPreviewView* out, int type, const uint16_t* arms_ids, uint32_t flags) {
    if (!out) return false;
    RobotPreviewView v{};
    v.stance = 1;
    v.shown_slot = 0;
    copy3(v.eye, kRows[0].eye);
    copy3(v.target, kRows[0].target);
    // Type 4 has to be handled before the clamp below, which would turn it into type 3. It needs
    // no arms ids, so it succeeds even when they are null.
    if (type == 4) {
        v.stance = 0;
        const bool near = (flags & PREVIEW_FRAME_NEAR) == PREVIEW_FRAME_NEAR;
        const float near_eye[3] = {1.45f, 3.3f, 2.47f}, far_eye[3] = {1.95f, 2.3f, 5.47f};
        const float target[3] = {-0.0827f, 0.3148f, 0.0f};
        copy3(v.eye, near ? near_eye : far_eye);
        copy3(v.target, target);
        *out = v;
        return true;
    }
    // Keeps the row of four ids inside the 16: type 2 reads ids 8..11, and type 7 is read as type
    // 3, ids 12..15.
    const int d = type < 0 ? 0 : (type > 3 ? 3 : type);
    if (!arms_ids) {
        *out = v;
        return false;
    }
    const uint16_t* ids = arms_ids + d * 4;
    // Only type 0 can show its extra weapon. With a kind-18 extra and a kind-3 main, slot 2 is
    // shown in stance 2; with a kind-58 main, slot 0 stays and gives stance 14.
    if (d == 0 && !(flags & PREVIEW_NO_EXTRA) && extra_kind(kind_of(arms_of(ids[2]))) &&
        kind_of(arms_of(ids[0])) != 58)
        v.shown_slot = 2;
    const int arms = arms_of(ids[v.shown_slot]);
    const int kind = kind_of(arms);
    // An empty shown slot, or a kind without a row, keeps the defaults set above (stance 1, first
    // row's camera) and still returns true.
    if (arms >= 0) {
        // Arms 56 of kind 15 is in the list and gets stance 14; arms 60 of kind 15 is not, so the
        // search goes on to the later kind-15 row and stance 17.
        for (const PreviewRow& r : kRows) {
            if (r.kind != kind) continue;
            bool listed = r.arms.size() == 0;
            for (int a : r.arms) listed = listed || a == arms;
            if (!listed) continue;
            v.stance = r.stance;
            copy3(v.eye, r.eye);
            copy3(v.target, r.target);
            break;
        }
    }
    *out = v;
    return true;
}

void menu_robot_preview_pose(RobModel* m, int type) {
    if (!m) return;
    const RobActHandle h = rob_act_find_by_value(m, 2);
    if (!h) return;
    rob_act_set_pose(h, (m->kind == 3 && type == 2) ? 4 : 0, false);
}

// ---- Preview camera ----

namespace {

constexpr float kEntryFovX = 1.3962635f;   // 80 degrees
constexpr float kSortieFovX = 1.3089969f;  // 75 degrees
constexpr float kScreenW = 640.0f, kScreenH = 480.0f;

// Runs fn between a push and a pop, so the camera that was current before is current again
// afterwards. fn is a plain function pointer, so the lambdas passed here cannot capture and get
// their data through arg; it is used before the return, so a caller's local will do.
void with_camera(void (*fn)(Camera*, const void*), const void* arg) {
    const int depth = camera_table.depth;
    if (depth >= 39) return;  // the stack is full: nothing is changed
    camera_push(PREVIEW_CAMERA);
    if (Camera* c = camera_table.current) fn(c, arg);
    camera_pop();
}

// Derives the vertical angle from the horizontal one: 80 degrees at an aspect of 4:3 gives
// tan(40°) / 1.333 = 0.629, about 64.4 degrees.
void set_angles(Camera* c, float fov_x, float aspect) {
    c->fov_x = fov_x;
    // A zero, negative, infinite or NaN aspect counts as 1, which makes both angles equal and
    // avoids a division by zero.
    const float a = (aspect > 0.0f && std::isfinite(aspect)) ? aspect : 1.0f;
    c->fov_y = 2.0f * std::atan(std::tan(fov_x / 2.0f) / a);
}

ViewportOverride viewport(float x, float y, float w, float h) {
    return ViewportOverride{1, int32_t(x), int32_t(y), int32_t(w), int32_t(h)};
}
constexpr ViewportOverride kWholeScreen{0, 0, 0, 0, 0};

// The camera is updated even without a view, so angles set just before by the callers still take
// effect. The viewport is written outside with_camera and therefore changes even when the camera
// stack is full.
void look(const RobotPreviewView* view, float x, float y) {
    game_display.subview_viewport = viewport(x, y, kScreenW, kScreenH);
    with_camera(
        [](Camera* c, const void* p) {
            const RobotPreviewView* v = static_cast<const RobotPreviewView*>(p);
            if (v) menu_preview_set_look(v->eye, v->target);
            camera_update(c);
        },
        view);
}

void restore(const PreviewCameraSave& save) {
    // A save that was never filled holds zeros and is ignored here, which also protects the
    // division for the aspect.
    if (!(save.width > 0.0f && save.height > 0.0f)) return;
    with_camera(
        [](Camera* c, const void* p) {
            const PreviewCameraSave* s = static_cast<const PreviewCameraSave*>(p);
            c->width = s->width;
            c->height = s->height;
            c->aspect = s->width / s->height;
            // The reverse of set_angles: the vertical angle stays as it is and the horizontal one
            // follows from the restored aspect. The save holds no angles.
            c->fov_x = 2.0f * std::atan(std::tan(c->fov_y / 2.0f) * c->aspect);
        },
        &save);
}

struct AnglesArg {
    float fov_x, aspect;
};

}  // namespace

float menu_preview_look_scale() { return kDemoRobotScale; }

// Scaling both points by the same factor keeps the viewing direction and changes only the
// distance. If either pointer is null the camera stays untouched.
void menu_preview_set_look(const float eye[3], const float target[3]) {
    if (!eye || !target) return;
    const float k = menu_preview_look_scale();
    const float e[3] = {eye[0] * k, eye[1] * k, eye[2] * k}, t[3] = {target[0] * k, target[1] * k, target[2] * k};
    camera_set_eye_target(e, t, 0.0f);
}

void menu_preview_mode(bool on, float colour) {
    game_display.preview_mode = on ? 1 : 0;
    for (float& c : game_display.preview_colour) c = on ? colour : 0.0f;
}

// The size is read before the camera is touched; if the slot does not resolve, *save keeps its
// former contents. The angles go first because the look ends with the camera update.
void entry_preview_camera(const RobotPreviewView* view, float aspect, PreviewCameraSave* save) {
    if (save) {
        const Camera* c = camera_resolve(&camera_table, PREVIEW_CAMERA);
        if (c) *save = PreviewCameraSave{c->width, c->height};
    }
    const AnglesArg a{kEntryFovX, aspect};
    with_camera([](Camera* c, const void* p) {
        const AnglesArg* g = static_cast<const AnglesArg*>(p);
        set_angles(c, g->fov_x, g->aspect);
    }, &a);
    entry_preview_look(view);
}
void entry_preview_look(const RobotPreviewView* view) { look(view, 30.0f, -10.0f); }

void entry_preview_restore(const PreviewCameraSave& save) {
    game_display.subview_viewport = kWholeScreen;
    restore(save);
}

// The save must be taken before the size is overwritten below. A second call with the same save
// and no restore between would record 614 x 360 as the size to go back to.
void sortie_viewport_set(PreviewCameraSave* save) {
    game_display.main_viewport = viewport(-39.0f, 91.0f, 614.0f, 360.0f);
    if (save) {
        const Camera* c = camera_resolve(&camera_table, PREVIEW_CAMERA);
        if (c) *save = PreviewCameraSave{c->width, c->height};
    }
    with_camera([](Camera* c, const void*) {
        c->width = 614.0f;
        c->height = 360.0f;
        // This is 614 / 360, so it must change together with the two sizes above.
        c->aspect = 1.7055556f;
        c->fov_x = 2.0f * std::atan(std::tan(c->fov_y / 2.0f) * c->aspect);
    }, nullptr);
}

void sortie_preview_camera(const RobotPreviewView* view, float aspect) {
    const AnglesArg a{kSortieFovX, aspect};
    with_camera([](Camera* c, const void* p) {
        const AnglesArg* g = static_cast<const AnglesArg*>(p);
        set_angles(c, g->fov_x, g->aspect);
    }, &a);
    sortie_preview_look(view);
}
void sortie_preview_look(const RobotPreviewView* view) { look(view, -100.0f, 0.0f); }

// Clears both overrides, since the sortie screen sets the main viewport as well as the sub-view;
// entry_preview_restore has only the sub-view to clear.
void sortie_viewport_restore(const PreviewCameraSave& save) {
    game_display.subview_viewport = kWholeScreen;
    game_display.main_viewport = kWholeScreen;
    restore(save);
}

// ---- the preview robot's weapons ----

namespace {

constexpr int kLevelKind = 94;

// The part-action row of an arms index's weapon model (0 none).
int weapon_props(int arms) {
    // Row 0 stands for "no part model", so an index out of range is skipped by set_arms just like
    // a weapon without a model.
    if (arms < 0 || arms > kArmsMax) return 0;
    return rob_props_index(get_arms_record(arms, false).block_a);
}

// The motion update and set-up of a weapon part: held in the hand, or stowed.
void pose(uint32_t part, bool held) {
    rob_act_update_motion(part, held, 0.0f);
    rob_act_setup(part, held, 0.0f);
}

}  // namespace

int preview_arms_level_in_unit(const ArmsUnit* u, int arms) {
    if (!u || arms < 0) return -1;
    // Clamped so that a bad count can neither skip below zero nor run past the slots array.
    const int n = u->slot_count < 0 ? 0 : u->slot_count > ARMS_UNIT_SLOTS ? ARMS_UNIT_SLOTS : u->slot_count;
    for (int k = 0; k < n; ++k) {
        // The first slot with the weapon decides, even if a later slot holds the same arms at a
        // higher charge level.
        if (u->slots[k].arms_id != arms) continue;
        const int c = u->slots[k].charge_level;
        return c == 2 ? 1 : c == 3 ? 2 : 0;
    }
    return -1;
}

namespace {

// parts is input as well as output: with pop set, its non-zero entries from the previous call tell
// how many parts to pop, so it must be zeroed before the first call and left unchanged between
// calls.
void set_arms(RobModel* m, const uint16_t* arms_ids, int type, int shown_slot, uint32_t parts[4], bool pop) {
    if (!m || !parts) return;
    if (pop) {
        for (int k = 0; k < 4; ++k)
            if (parts[k]) rob_model_pop_part(m);
    } else {
        rob_model_remove_part(m, 1);
    }
    const int d = type < 0 ? 0 : type > 3 ? 3 : type;
    for (int k = 0; k < 4; ++k) {
        // Cleared before any skip, so an empty slot cannot keep the id of a part that was just
        // removed.
        parts[k] = 0;
        // Null ids make every slot empty, so the call then only strips the weapons.
        const int arms = arms_ids ? arms_of(arms_ids[d * 4 + k]) : -1;
        const int props = arms >= 0 ? weapon_props(arms) : 0;
        if (props <= 0) continue;
        parts[k] = uint32_t(rob_model_push_part(m, props, -1));
        if (parts[k]) pose(parts[k], false);
    }
    const int shown = shown_slot < 0 ? 0 : shown_slot > 3 ? 3 : shown_slot;
    // Done after the loop has stowed every weapon, so exactly one part at most ends up held; an
    // empty shown slot leaves all of them stowed.
    if (parts[shown]) pose(parts[shown], true);
}

}  // namespace

void entry_preview_set_arms(RobModel* m, const uint16_t* arms_ids, int type, int shown_slot, uint32_t parts[4]) {
    set_arms(m, arms_ids, type, shown_slot, parts, false);
}
void sortie_preview_set_arms(RobModel* m, const uint16_t* arms_ids, int type, int shown_slot, uint32_t parts[4]) {
    set_arms(m, arms_ids, type, shown_slot, parts, true);
}

// Slot k of parts is paired with slot k of the ids, so parts must come from
// sortie_preview_set_arms called with the same ids and type.
void sortie_preview_set_level(const uint16_t* arms_ids, int type, const uint32_t parts[4]) {
    if (!arms_ids || !parts) return;
    const int d = type < 0 ? 0 : type > 3 ? 3 : type;
    for (int k = 0; k < 4; ++k) {
        const int arms = arms_of(arms_ids[d * 4 + k]);
        if (!parts[k] || arms < 0 || kind_of(arms) != kLevelKind) continue;
        const int level = preview_arms_level_in_unit(player_current_arms_unit(-2), arms);
        // A weapon the unit does not hold gives -1, and its part keeps the level it already shows.
        if (level >= 0) rob_act_set_level(level, parts[k]);
    }
}
