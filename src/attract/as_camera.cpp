// AutoScene cameras (table, switch track, requests, evaluation, the camera slot), the
// stage anchor that places a scene in the stage, locators and weapon variants.
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <string>

#include "arms/armstable.h"
#include "attract/as_work.h"
#include "base/log.h"
#include "base/mtxstack.h"
#include "core/gamerule.h"
#include "customize/cstm_entry.h"
#include "player/player.h"
#include "render/camera/camera.h"
#include "stage/scene.h"

namespace {

// Anchor names per stage and side. The stage-to-code assignment is our own: stage 4 is
// the one stage our demo data names ("URBN"); others have none.
struct AnchorRow {
    int stage;
    // Indexed by team number, 0 or 1.
    const char* side[2];
};
const AnchorRow kAnchors[] = {
    {4, {"URBNA", "URBNB"}},
    {5, {"LAKEA", "LAKEAB"}},
    {6, {"COSTA", "COSTBB"}},
};

// Null for a side other than 0 or 1 and for a stage without a row; autoscene_setup_anchor then
// leaves the anchor matrix at identity.
const char* anchor_name(int stage, int side) {
    if (side < 0 || side > 1) return nullptr;
    for (const AnchorRow& r : kAnchors)
        if (r.stage == stage) return r.side[side];
    return nullptr;
}

}  // namespace

// Needs exactly eight curves: 0 to 2 the eye, 3 to 5 the look-at point, 6 the roll, 7 the focal
// length. With any other number the last values stay. Both points go through scene_matrix, so a
// camera authored around the scene's origin films where the scene was placed.
void autoscene_eval_camera(AutoSceneWork* w) {
    const AsCamera* c = w->cam.current;
    if (!c || c->curves.size() != 8) return;
    const float t = w->time;
    Vec3 eye{c->curves[0].eval(t), c->curves[1].eval(t), c->curves[2].eval(t)};
    Vec3 look{c->curves[3].eval(t), c->curves[4].eval(t), c->curves[5].eval(t)};
    Vec3 e2{}, l2{};
    mat_transform_point(w->scene_matrix, eye, e2);
    mat_transform_point(w->scene_matrix, look, l2);
    w->cam.eye[0] = e2.x, w->cam.eye[1] = e2.y, w->cam.eye[2] = e2.z;
    w->cam.look[0] = l2.x, w->cam.look[1] = l2.y, w->cam.look[2] = l2.z;
    w->cam.roll = c->curves[6].eval(t);
    const float focal = c->curves[7].eval(t);
    // 0.03937 turns millimetres into inches, the unit of the aperture. An aperture of 1.417 with a
    // 35 mm focal length gives 2 * atan(0.7085 / 1.378), about 0.95 radians or 54 degrees.
    w->cam.fov = 2.0f * std::atan((c->aperture * 0.5f) / (focal * 0.03937f));
}

const AsCamera* autoscene_find_camera(const AutoSceneWork* w, int32_t id) {
    for (int i = 0; i < w->cam.count; ++i)
        if (w->cam.table[i]->id == id) return w->cam.table[i];
    return nullptr;
}

namespace {
int own_team(const AutoSceneWork*) { return get_player_team(-2); }
}  // namespace

// Later sources override earlier ones: the switch track, then a team-rank request, then a
// character request. A request counts for one call and is reset to -1, so where a switch curve is
// present it decides again on the next frame.
int32_t autoscene_pick_camera(AutoSceneWork* w) {
    int32_t id = w->cam.current_id;
    if (w->cam.switch_run >= 0) {
        AsRun& r = w->runs[size_t(w->cam.switch_run)];
        // The curve's value is cut to a whole id, so 2.9 still means camera 2.
        if (r.item->curves[0].present()) id = int32_t(r.item->curves[0].eval(w->time));
        autoscene_run_events(w, r);
    }
    // Outside a result scene the request is dropped without effect, as the reset below is
    // unconditional.
    if (w->cam.team_rank_request >= 0) {
        const int n = w->cam.team_rank_request;
        if (autoscene_result_scene(w)) {
            if (n < 3) {
                const int team = player_battle_kind() == kBattleKindSolo ? 2 : own_team(w);
                const int player = team >= 0 ? get_player_by_team_rank(team, n) : -1;
                // Variants count from 0 and camera ids from 1, so variant 0 means camera 1. Ranks
                // from 3 up take camera 1 directly.
                id = autoscene_weapon_variant(w, n, player) + 1;
            } else {
                id = 1;
            }
        }
        w->cam.team_rank_request = -1;
    }
    if (w->cam.chara_request >= 0) {
        // Request n looks for the character whose friend_no is n + 1, leaving out excluded runs.
        // The first match decides between cameras 101 and 1; with no match it is camera 1.
        const int n = w->cam.chara_request;
        id = 1;
        for (const AsRun& r : w->runs)
            if (r.kind == AS_ITEM_CHARA && r.chara && !(r.flags & ASR_EXCLUDED) && r.chara->role.friend_no == n + 1) {
                id = r.chara->chara_id == 3 ? 101 : 1;
                break;
            }
        w->cam.chara_request = -1;
    }
    if (id != w->cam.current_id) {
        // An id without a camera leaves the previous camera filming. The id is recorded all the
        // same, so the search is not repeated while the id stays the same.
        if (const AsCamera* c = autoscene_find_camera(w, id)) w->cam.current = c;
        w->cam.current_id = id;
    }
    return id;
}

namespace {
// Evaluates the curves even without a camera slot, so the eye, look-at point and field of view in
// the work stay current. The push and pop bracket all changes to the slot's camera, and the pop is
// made even when the push yields no camera.
void apply(AutoSceneWork* w) {
    autoscene_eval_camera(w);
    if (w->camera_slot < 0) return;
    camera_push(w->camera_slot);
    Camera* c = camera_table.current;
    if (c) {
        c->publish = 1;  // filed under the cut-scene role, it is the frame's view while it films
        camera_set_eye_target(w->cam.eye, w->cam.look, w->cam.roll);
        c->fov_x = w->cam.fov;
        const float aspect = c->aspect > 0.0f ? c->aspect : 1.0f;
        // Derives the vertical angle from the horizontal one: 90 degrees at an aspect of 16:9
        // gives 2 * atan(1 / 1.778), about 58.7 degrees. The fallback aspect of 1 avoids a
        // division by zero.
        c->fov_y = 2.0f * std::atan(std::tan(w->cam.fov / 2.0f) / aspect);
        c->near_plane = w->cam.near_plane;
        c->far_plane = w->cam.far_plane;
        // Must come before the copies below, which take the matrices belonging to the values just
        // set.
        camera_update(c);
        std::memcpy(w->cam.view.m, c->view, sizeof c->view);
        std::memcpy(w->cam.view2.m, c->view, sizeof c->view);
        std::memcpy(w->cam.camera.m, c->inverse_view, sizeof c->inverse_view);
        c->lens_shift[0] = c->lens_shift[1] = 0.0f;
    }
    camera_pop();
}

}  // namespace

bool autoscene_result_scene(const AutoSceneWork* w) { return w && w->viewpoint_mode == 1; }

// Collects at most 16 cameras and the first switch track. The table holds pointers into the
// scene's items, so the items must outlive it. switch_run later indexes w->runs, so a run's index
// must equal its position there.
void autoscene_setup_cameras(AutoSceneWork* w) {
    w->cam.count = 0;
    w->cam.switch_run = -1;
    for (AsRun& r : w->runs) {
        if (r.kind == AS_ITEM_CAMERA && r.item->has_body && w->cam.count < 16) w->cam.table[w->cam.count++] = &r.item->camera;
        if (r.kind == AS_ITEM_SWITCH && r.item->has_body && w->cam.switch_run < 0) w->cam.switch_run = r.index;
    }
    if (w->cam.count == 0) return;
    w->cam.team_rank_request = w->cam.chara_request = -1;
    if (autoscene_result_scene(w)) {
        const int team = player_battle_kind() == kBattleKindSolo ? 2 : own_team(w);
        // A result scene opens on the player ranked first (rank 0) in the team; solo battles use
        // team 2.
        const int player = (team >= 0 && team <= 2) ? get_player_by_team_rank(team, 0) : -1;
        w->cam.current_id = autoscene_weapon_variant(w, 0, player < 0 ? -1 : player) + 1;
    }
    // Falls back in steps: the chosen id, then camera 1, then the first in the table. As the table
    // is not empty here, current is set afterwards, and current_id is then made to agree with it.
    if (w->cam.current_id != 0) w->cam.current = autoscene_find_camera(w, w->cam.current_id);
    if (!w->cam.current) w->cam.current = autoscene_find_camera(w, 1);
    if (!w->cam.current) w->cam.current = w->cam.table[0];
    w->cam.current_id = w->cam.current->id;
    // The clip planes are borrowed from the camera in slot 0. This has to precede apply, which
    // writes them to the scene's camera.
    camera_push(0);
    if (Camera* c = camera_table.current) {
        w->cam.near_plane = c->near_plane;
        w->cam.far_plane = c->far_plane;
    }
    camera_pop();
    apply(w);
    // The previous position starts equal to the current one, so the first frame shows no camera
    // movement.
    std::memcpy(w->cam.prev_eye, w->cam.eye, sizeof w->cam.eye);
    std::memcpy(w->cam.prev_look, w->cam.look, sizeof w->cam.look);
}

// Picks first, so that a cut to another camera shows in the same frame.
void autoscene_apply_camera(AutoSceneWork* w) {
    if (w->cam.count == 0) return;
    autoscene_pick_camera(w);
    apply(w);
}

void autoscene_release_cameras(AutoSceneWork* w) {
    // The view goes back to the battle's camera.
    if (w->camera_slot >= 0) camera_unpublish(w->camera_slot);
    // A count of 0 makes autoscene_apply_camera return at once, and the table's pointers are no
    // longer looked at.
    w->cam.count = 0;
    w->cam.current = nullptr;
    w->cam.switch_run = -1;
}

// The anchor, its matrix and its values are reset first, so each early return leaves the scene
// unmoved at identity. The anchor found points into the scene's attributes and must not outlive
// them.
void autoscene_setup_anchor(AutoSceneWork* w) {
    w->anchor = nullptr;
    mat_identity(w->anchor_matrix);
    for (float& v : w->anchor_values) v = 0;
    const int stage = scn_current_stage();
    int side = own_team(w);
    if (stage > 236) {
        dbg_print("stage_id:%dは不正です\n", stage);
        return;
    }
    if (stage < 0 || side == -1) return;
    if (w->scene->has_attr) {
        // ORIGIN_OPP swaps teams 0 and 1, placing the scene at the other side's anchor; another
        // side number stays and finds no name.
        if (w->scene->attr == "ORIGIN_OPP") side = side == 0 ? 1 : side == 1 ? 0 : side;
        else dbg_print("attr[%s] is useless. Please confirm correct attr-name. \n", w->scene->attr.c_str());
    }
    const char* name = anchor_name(stage, side);
    if (!name) return;
    for (const AsAttribute& a : w->scene->attributes)
        if (a.name == name) {
            w->anchor = &a;
            break;
        }
    autoscene_eval_anchor(w);
}

// Values 0 to 2 are the translation and 3 to 5 the rotation. A missing curve keeps its value,
// which is 0 from the setup.
void autoscene_eval_anchor(AutoSceneWork* w) {
    if (!w->anchor) return;
    for (int k = 0; k < 6; ++k)
        if (w->anchor->curves[k].present()) w->anchor_values[k] = w->anchor->curves[k].eval(w->time);
    const float* v = w->anchor_values;
    mat_identity(w->anchor_matrix);
    // Translation and rotation do not commute, so swapping these two calls would move the scene
    // elsewhere.
    mat_translate(w->anchor_matrix, v[0], v[1], v[2]);
    mat_rot_zyx(w->anchor_matrix, v[3], v[4], v[5]);
}

// Positions go through the current top of the matrix stack, so the caller must have the scene's
// matrix there; rotations are returned untransformed. Any output may be null. A locator of kind 0
// is a fixed point and leaves rot and visible untouched, so the caller should preset them.
bool autoscene_eval_locator(const AutoSceneWork* w, int index, Vec3* pos, Vec3* rot, bool* visible) {
    if (!w || !w->scene || index < 0 || size_t(index) >= w->scene->locators.size()) return false;
    const AsLocator& l = w->scene->locators[size_t(index)];
    Mat4 top;
    mtx_get_current(&top);
    if (l.kind == 0) {
        if (pos) mat_transform_point(top, Vec3{l.pos[0], l.pos[1], l.pos[2]}, *pos);
        return true;
    }
    if (l.kind != 1) return false;
    auto val = [&](int k) { return l.curves[k].has_offset ? l.curves[k].eval(w->time) : 0.0f; };
    if (pos) mat_transform_point(top, Vec3{val(0), val(1), val(2)}, *pos);
    if (rot) *rot = Vec3{val(3), val(4), val(5)};
    // Without a visibility curve the locator counts as visible.
    if (visible) *visible = !l.curves[6].has_offset || l.curves[6].eval(w->time) > 0.01f;
    return true;
}

// Weapon variants: which of a scene's cameras (and role names) fit the weapon a player
// shows. The arms a player shows come from the player's customisation.
int autoscene_weapon_slot(const AutoSceneWork* w, int32_t rank) {
    const std::string& name = w && w->scene ? w->scene->name : std::string();
    if (!name.empty() && name[0] == 'T') return 0;
    // Slot 4 stands for no weapon. "W01" gives slot 0 for ranks 0 to 2 and slot 4 for rank 3,
    // while "W09" gives slot 4 for all ranks because its third character is 9.
    if (!name.empty() && name[0] == 'W' && !(name.size() > 2 && name[2] == '9'))
        return rank == 0 ? 0 : (rank == 1 || rank == 2) ? 0 : 4;
    return 4;
}

// Falls back to variant 0 whenever no weapon can be told: aether battles in result scenes, slot 4,
// or no arms shown. Callers add 1, so that is camera 1.
int autoscene_weapon_variant(const AutoSceneWork* w, int32_t rank, int32_t player) {
    const bool result = autoscene_result_scene(w);
    const int kind = player_battle_kind();
    if (result && is_aether_battle_kind(kind)) return 0;
    const int slot = autoscene_weapon_slot(w, rank);
    if (slot == 4) return 0;
    const int arms = cstm_entry_shown_arms(player, slot);
    if (arms == ARMS_NONE) return 0;
    return autoscene_variant_of_arms(arms, result);
}

namespace {
struct VariantRow {
    // True: ids are arms numbers. False: ids are arms classes.
    bool by_arms;
    std::initializer_list<int> ids;
    int variant;
};
}  // namespace

// The first matching row wins, so the order of the rows counts: in a result scene an arms of class
// 5 gives 2 before the arms lists are reached, whatever its number. With no match the variant is
// 0.
int autoscene_variant_of_arms(int arms, bool result) {
    static const VariantRow kResult[] = {
        {false, {0, 1, 2, 3}, 0},
        {false, {4, 36, 52}, 1},
        {false, {5, 6}, 2},
        {true, {129, 130, 131, 211, 286, 882, 625, 994, 576, 577, 578, 579, 733, 714, 680, 681, 682, 928, 767, 768,
                769, 770, 936}, 0},
        {false, {7}, 3},
        {true, {479, 480, 481, 482, 885, 727, 1001, 658, 659, 660, 661, 995}, 0},
        {false, {8}, 3},
        {false, {18}, 4},
        {false, {19}, 5},
        {false, {38}, 6},
        {false, {58}, 7},
        {false, {60}, 8},
        {false, {69}, 9},
        {false, {77}, 10},
        {false, {79}, 11},
        {false, {94}, 12},
        {false, {99}, 13},
        {false, {104}, 14},
        {true, {232, 233, 234, 235, 545, 848, 517, 884}, 0},
        {false, {54, 15}, 7},
    };
    // Outside result scenes only class 58 and the last two groups apply.
    static const VariantRow kBattle[] = {
        {false, {58}, 7},
        {true, {232, 233, 234, 235, 545, 848, 517, 884}, 0},
        {false, {54, 15}, 7},
    };
    // A number outside the table takes the class of record 0, which keeps the lookup in range; the
    // by_arms rows still compare the number as given.
    const int cls = get_arms_record(arms >= 0 && arms < ARMS_COUNT ? arms : 0, false).arms_class;
    auto walk = [&](const VariantRow* rows, size_t n) {
        for (size_t i = 0; i < n; ++i)
            for (int v : rows[i].ids)
                if ((rows[i].by_arms ? arms : cls) == v) return rows[i].variant;
        return 0;
    };
    return result ? walk(kResult, sizeof kResult / sizeof kResult[0]) : walk(kBattle, sizeof kBattle / sizeof kBattle[0]);
}
