// The props catalogue: lookups, object lists and the single-piece preview.
#include "model/props.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "render/camera/camera.h"

// Looks up rows of a fixed props table by index or name, fills in their object ids, and shows one
// piece in front of a camera. Name lookups fall back to row 0, which the preview treats as nothing
// to show. Object ids must be filled before a row is previewed, because an id of 0 creates no
// instance. The preview state keeps the row, its instances and their measured sphere: instances
// are rebuilt only when the row changes, while the camera and node matrices are set again on every
// call.
extern PropsDef g_props_rows[PROPS_ROWS];
extern const PropsPreview kPropsPreview[PROPS_ROWS];

namespace {

constexpr float kDeg = 0.017453292f;

// The sphere is measured only when instances are created, so it has to be kept here for the
// placement of later frames.
struct PreviewState {
    int row = 0;
    OsoHandle inst[2] = {0, 0};
    float sphere[4] = {0, 0, 0, 0};
};
PreviewState g_preview;

// A handle that no longer resolves is simply zeroed, so calling this twice does no harm.
void free_preview() {
    for (OsoHandle& h : g_preview.inst) {
        if (OsoInstance* i = oso_get_instance(h)) oso_free_instance(i);
        h = 0;
    }
}

}  // namespace

const PropsDef* rob_props_row(int row) { return row >= 0 && row < PROPS_ROWS ? &g_props_rows[row] : nullptr; }
const PropsPreview* rob_props_preview_row(int row) {
    return row >= 0 && row < PROPS_ROWS ? &kPropsPreview[row] : nullptr;
}

int rob_props_index(const char* name) {
    if (!name) return 0;
    for (int r = 0; r < PROPS_ROWS; ++r)
        if (std::strcmp(g_props_rows[r].name, name) == 0) return r;
    return 0;
}

void rob_props_set_objects(int row, const OsoObjectId ids[6]) {
    if (row < 0 || row >= PROPS_ROWS || !ids) return;
    for (int k = 0; k < 6; ++k) g_props_rows[row].objects[k] = ids[k] < OSO_ID_LIMIT ? ids[k] : 0;
}

// Returns the rows filled by this call only. Rows 0 to 2 are never touched, and a row whose
// lookups all fail stays empty and is tried again next time.
int rob_props_resolve_objects() {
    int filled = 0;
    for (int r = 3; r < PROPS_ROWS; ++r) {
        PropsDef& d = g_props_rows[r];
        bool empty = true;
        for (OsoObjectId id : d.objects) empty = empty && id == 0;
        if (!empty) continue;
        std::string base = d.name;
        for (char& c : base) c = char(std::tolower(static_cast<unsigned char>(c)));
        for (int k = 0; k < 6; ++k) {
            const std::string n = base + "_" + char('1' + k);
            d.objects[k] = oso_object_id_by_name(n.c_str());
            if (d.objects[k] >= OSO_ID_LIMIT) d.objects[k] = 0;
        }
        for (OsoObjectId id : d.objects) empty = empty && id == 0;
        filled += !empty;
    }
    return filled;
}

int rob_props_model_list(int row, int32_t* out, int max) {
    if (row < 0 || row >= PROPS_ROWS || !out || max <= 0) return 0;
    int count = 0;
    for (OsoObjectId id : g_props_rows[row].objects) {
        if (id == 0 || id >= 0x5200000u) continue;
        int n = 0;
        // Each call writes behind the ids already stored and is told the room left, and the total
        // is capped at max.
        oso_object_sets_of(id, &n, out + count, max - count);
        count += n;
        if (count >= max) return max;
    }
    return count;
}

void rob_props_preview_camera(const Vec3& position, float pitch, float distance) {
    // The result is kept so that the pop below matches a push that really happened.
    const bool pushed = camera_table.depth < 39 && camera_push(4);
    Mat4 m;
    mat_identity(m);
    mat_translate(m, position.x, position.y, position.z);
    mat_rot_yxz(m, pitch, 0, 0);
    mat_translate(m, 0, 0, distance);
    // Elements 3, 7 and 11 hold the translation. With pitch 0, distance 2 and position (0, 1, 0)
    // the eye is (0, 1, 2).
    const float eye[3] = {m.m[3], m.m[7], m.m[11]};
    // The camera looks at the preview position (the piece is placed around it), from this
    // frame on: the screen that placed the viewport has already updated the camera.
    const float target[3] = {position.x, position.y, position.z};
    camera_set_eye_target(eye, target, 0.0f);
    if (pushed) {
        camera_update(camera_table.current);
        camera_pop();
    }
}

void rob_props_preview(const char* name, float yaw) {
    const int row = rob_props_index(name);
    const PropsDef& d = g_props_rows[row];
    const PropsPreview& p = kPropsPreview[row];
    const float yaw2 = yaw + p.yaw * kDeg;
    const int pair = p.pair ? 1 : 0;
    // The twin rows (a second member in the pair) show two instances.
    const int count = d.objects[2 * pair + 1] ? 2 : 1;
    if (row != g_preview.row) {
        g_preview.row = row;
        free_preview();
        if (row == 0) return;
        for (int i = 0; i < count; ++i) {
            OsoObjectId id = d.objects[2 * pair + i];
            if (!id && i > 0) id = d.objects[2 * pair];
            if (!id) continue;
            OsoDesc desc;
            desc.id = id;
            desc.cull_size = -1.0f;
            const OsoHandle h = oso_create_desc(desc);
            OsoInstance* inst = oso_get_instance(h);
            if (!inst) continue;
            g_preview.inst[i] = h;
            inst->mode = (inst->mode & ~(3u << 16)) | (1u << 16);  // layer group 1: camera slot 4
            inst->mode &= ~0xFFu;                                    // light environment 0
            inst->flags |= OSO_SHADOW | OSO_FEATURE_A;
            inst->mode = (inst->mode & ~(7u << 20)) | (4u << 20);    // shadow kind 4
            // Order matters: these are run at speed 1000 first, and custom2 or custom3 follows at
            // normal speed, so it is the one left running.
            for (const char* m : {"setup0", "catch0", "shoot0", "item0", "custom0"})
                if (oso_play_motion(m, h, 1000.0f)) oso_restart_motion(h, 1000.0f);
            if (i == 1 && oso_play_motion("custom1", h, 1000.0f)) oso_restart_motion(h, 1000.0f);
            if (oso_play_motion(i == 1 ? "custom3" : "custom2", h, 1.0f)) oso_restart_motion(h, 1.0f);
            oso_draw(h, 1.0f);
            oso_get_bounds(g_preview.sphere, h);
            // Drops the measured x and z but keeps the height.
            if (p.centre) g_preview.sphere[0] = g_preview.sphere[2] = 0.0f;
        }
    }
    if (row == 0) return;
    const Vec3 pos{g_preview.sphere[0] + p.offset[0], g_preview.sphere[1] + p.offset[1],
                   g_preview.sphere[2] + p.offset[2]};
    rob_props_preview_camera(pos, p.pitch * kDeg, p.distance);
    for (int i = 0; i < count; ++i) {
        OsoInstance* inst = oso_get_instance(g_preview.inst[i]);
        if (!inst) continue;
        Mat4 m;
        mat_identity(m);
        mat_translate(m, pos.x, pos.y, pos.z);
        mat_rot_y(m, yaw2);
        // Two members sit at z +0.29 and -0.29. The shift comes after the yaw, so both turn about
        // their common centre.
        if (count == 2) mat_translate(m, 0, 0, i == 0 ? 0.29f : 0.29f - 0.58f);
        if (d.attach[3 * pair + 1] != 27) mat_rot_z(m, 1.5707964f);
        mat_rot_z(m, p.roll * kDeg);
        // Undoes the first translation, which makes pos the pivot of the rotations.
        mat_translate(m, -pos.x, -pos.y, -pos.z);
        oso_set_node_matrix(g_preview.inst[i], 0, m);
        oso_draw(g_preview.inst[i], 1.0f);
    }
}

int rob_props_preview_current() { return g_preview.row; }
OsoHandle rob_props_preview_instance(int i) { return i >= 0 && i < 2 ? g_preview.inst[i] : 0; }
void rob_props_preview_reset() {
    // The instances must go first, since the assignment forgets their handles.
    free_preview();
    g_preview = PreviewState{};
}
