// The sub-monitor's chip model (see chip_preview.h).
#include "customize/chip_preview.h"

#include "base/mat.h"
#include "customize/chip_table.h"
#include "customize/cstm_records.h"
#include "customize/cstm_nodes.h"
#include "render/objset.h"
#include "render/camera/camera.h"
#include "render/texture.h"
#include "render/spr.h"

namespace {

constexpr int kPreviewCamera = 4;
// Rows are the chip family, columns the grade from 0 to 4; higher grades may share an object.
const uint32_t kObjects[3][5] = {
    {0x2100000, 0x2100100, 0x2100200, 0x2100200, 0x2100200},
    {0x2100300, 0x2100400, 0x2100500, 0x2100900, 0x2100900},
    {0x2100600, 0x2100700, 0x2100800, 0x2100800, 0x2100800},
};

// The chip that g_handle was made for, or -1. It is set even when creation fails, so a failed chip
// is not tried again until another value is passed.
int g_shown = -1;
OsoHandle g_handle = 0;

void drop(OsoHandle* h) {
    if (*h) oso_destroy(h);
    *h = 0;
}

// The preview camera is active only between the push and the pop, so every path has to reach the
// pop.
void draw(OsoHandle h, float angle) {
    camera_push(kPreviewCamera);
    const float eye[3] = {0, 14.0f, -0.5f}, target[3] = {0, 0, 0};
    camera_set_eye_target(eye, target, 0);
    float sc[2];
    math_sincos(angle, sc);
    Mat4 m;
    mat_rot_y_sc(m, sc[0], sc[1]);
    oso_set_node_matrix(h, 0, m);
    oso_draw(h, 1.0f);
    camera_pop();
}

// Draw mode, cost plates and the type icon of a new instance.
void dress(OsoHandle h, const CstmChipRow& row) {
    oso_restart_motion(h, 0);
    // The draw mode word, not the flags (whose low byte holds the in-use bit): layer group 1
    // (camera slot 4), light environment 0, shadow kind 4.
    if (OsoInstance* inst = oso_get_instance(h)) {
        // The low byte and bit 17 are cleared before bit 16 is set. The shadow bits are written
        // after oso_set_shadow, so that the value chosen here is the one that stays.
        inst->mode = (inst->mode & ~0x20000u & ~0xFFu) | 0x10000u;
        oso_set_shadow(true, h);
        inst->mode = (inst->mode & ~0x1B00000u) | 0x400000u;
    }
    // Each digit is a shift of a tenth of the texture: cost 37 gives 0.7 for the ones and 0.3 for
    // the tens.
    const int cost = row.cost;
    const float ones[2] = {float(cost - 10 * (cost / 10)) * 0.1f, 0}, tens[2] = {float(cost / 10) * 0.1f, 0};
    oso_set_material_uv(h, 0, ones, "progNUM");
    oso_set_material_uv(h, 0, ones, "progNUM2");
    oso_set_material_uv(h, 0, tens, "progNUM1");
    oso_set_material_uv(h, 0, tens, "progNUM3");
    const int32_t sprite = cstm_chip_type_sprite(row.icon_type, false);
    const Texture* tex = sprite >= 0 ? spr_get_entry(uint32_t(sprite)) : nullptr;
    const int32_t face = objset_find_texture_id("chip_c0001");
    // If the icon or the face texture is not found, no override is set.
    if (tex && face >= 0) {
        OsoTexOverride list;
        list.count = 1;
        list.pair[0][0] = uint32_t(face);
        list.pair[0][1] = tex->id;
        oso_set_texture_override(h, &list);
    }
}

}  // namespace

uint32_t chip_preview_object(int grade, int family) {
    if (family < 0 || family > 2) return 0;
    // Grades are clamped, so grade 7 of family 1 gives 0x2100900.
    return kObjects[family][grade <= 0 ? 0 : grade > 4 ? 4 : grade];
}

int chip_preview_shown() { return g_shown; }

// Call it every frame the chip is visible, since it also draws. The instance is rebuilt only when
// the chip changes; a chip outside 0 to 318 or without a row releases it.
void chip_preview_set(int chip, float angle) {
    CstmChipRow row;
    if (chip < 0 || chip > 318 || !chip_table_row(chip, &row)) {
        g_shown = -1;
        drop(&g_handle);
        return;
    }
    if (chip != g_shown) {
        g_shown = chip;
        drop(&g_handle);
        OsoDesc d;
        d.id = chip_preview_object(int8_t(row.grade), row.family);
        g_handle = oso_create_desc(d);
        if (g_handle) dress(g_handle, row);
    }
    if (!g_handle) return;
    draw(g_handle, angle);
}

// The handle is 0 when nothing is shown, and it stops being valid at the next change of chip.
OsoHandle chip_preview_handle() { return g_handle; }
