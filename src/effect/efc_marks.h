// Surface marks: decals left on the stage geometry by hits and explosions. A textured box
// is projected onto the collision triangles around the hit point, clipped, kept for its
// row's life, faded during its last 60 frames and drawn in batches by row. A pool of 1024
// records; a full pool recycles the mark that has lived longest.
#pragma once
#include <cstdint>

#include "base/mat.h"

constexpr int EFC_MARKS = 1024;
constexpr int EFC_MARK_ROWS = 42;  // 14 groups x 3 layers
constexpr int EFC_MARK_TRIANGLES = 32;

struct EfcMarkRequest {
    int32_t group = 0;
    uint32_t layers = 1;
    Vec3 position{0, 0, 0};
    Vec3 normal{0, 1, 0};
    float size_scale = 1.0f;
    float start[4] = {1, 1, 1, 1};
    float end[4] = {1, 1, 1, 0};
    uint32_t hit_id = 0;
    uint32_t attribute = 0;
    int32_t locator = 0;
    int32_t arms = 56;
    int32_t draw_layer = 2;
    float size[3] = {1, 1, 1};
    // Work areas of the placement.
    Mat4 box;
    float planes[6][4];
    int32_t triangle_count = 0;
    uint32_t triangles[EFC_MARK_TRIANGLES];
};

struct EfcMark {
    int32_t next, prev;
    uint32_t flags;  // bit 0 alive, 1 skipped this frame, 2..17 locator id
    int32_t row;
    float timer;
    int32_t age;
    float size[3], radius;
    int32_t vertex_count;
    Vec3 pos[16];
    float uv[16][2];
    float start[4], delta[4];
    Vec3 normal;
    uint32_t hit_id;
    Vec3 centre;
    Mat4 matrix;
};

bool efc_marks_init();
void efc_marks_exit();
void efc_mark_request_init(EfcMarkRequest* r);
int efc_mark_place(EfcMarkRequest* r);
void efc_marks_remove_body(uint32_t key);
void efc_marks_update();
void efc_marks_draw();
// Cut-scenes and the player code raise it (0, 1 or 3): requests below it are ignored.
void efc_marks_set_min_draw_layer(int layer);

// Inspection (tests, debug pages).
int efc_marks_live();
const EfcMark* efc_mark_at(int index);  // null when not alive
