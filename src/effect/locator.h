// Attachment locators: 256 records in the effect manager that follow a moving thing
// (bone, node, bullet) through its owner's callback. Each frame's refresh derives six
// matrices from the callback's world matrix; readers ask by locator id, and a record
// nobody read since the last refresh is free for the next creation.
#pragma once
#include <cstdint>

#include "base/mat.h"

constexpr int LOCATOR_COUNT = 256;

// Writes the thing's world matrix; false when the thing is gone or not placed.
using LocatorCallback = bool (*)(uint32_t first, uint32_t second, float out[16]);

struct LocatorTriple {
    LocatorCallback callback = nullptr;  // null: not attached
    uint32_t first = 0, second = 0;
};

enum LocatorMatrix { LOC_VIEW_WORLD, LOC_VIEW_POSITION, LOC_WORLD, LOC_POSITION, LOC_INV_WORLD, LOC_INV_POSITION };

struct Locator {
    Mat4 m[6];
    int32_t in_use = 0;
    LocatorTriple triple;
};

// Pool set-up and teardown (the effect manager's init and exit); true when ready.
bool locator_pool_init();
void locator_pool_free();
bool locator_pool_ready();

// 0 when the callback is null, no manager runs or the pool is full. The same triple asked
// for twice before the next refresh shares one record.
int32_t locator_create(const LocatorTriple& t);
// Matrix `index` (0..5) of locator `id`, marking it in use. Ids outside 0..255 are refused:
// they read the null locator 0 (world space), never another thing's locator. Without a
// running manager: the static identity.
const Mat4& locator_get_matrix(int32_t id, int index);
const Mat4& locator_get_world(int32_t id, int position_only);    // matrix 2 or 3
const Mat4& locator_get_inverse(int32_t id, int position_only);  // matrix 4 or 5
const Mat4& locator_identity();
void locator_refresh();  // once per frame from the effect manager's draw

bool locator_triple_position(float out[3], const LocatorTriple& t);
bool locator_triple_transform_dir(const float in[3], float out[3], const LocatorTriple& t);
void mat_rigid_inverse(Mat4& m);

// The view matrix of the scene camera (the primary camera), identity when none exists.
void locator_scene_view(Mat4& out);
