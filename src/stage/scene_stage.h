// Stage sets: the static scenery of a battle field. A stage loads one or two stage-set
// files that place many objects of the object sets (with occluder quads, visibility
// volumes and per-object flags); every frame the placed objects are culled against the
// camera and each other, get their LODs and are drawn in instanced groups. The
// occluders also answer the visibility test of other object draws and feed the
// renderer's occlusion pass. Game thread, except the entry callbacks (render thread).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/mat.h"

constexpr int SCNSTG_FILE_COUNT = 94;  // indices 1..94; 0 = no set
constexpr int SCNSTG_GROUP_MAX = 48, SCNSTG_GROUP_MAX_TILED = 12;
constexpr int SCNSTG_OCCLUDER_CORNERS = 4092;  // corners copied while fewer than this were written

// Placed-object bits (the word at offset 66 of a placed object).
enum : uint32_t {
    SCNS_LOD_CODE = 0xf,
    SCNS_TINT = 0x30,
    SCNS_BAKED_TILE = 0x40,
    SCNS_HIDDEN = 0x80,
    SCNS_NO_TILE_TEXTURE = 0x100,
    SCNS_ALWAYS = 0x200,
    SCNS_SWITCHABLE = 0x400,
    SCNS_SCENE_OBJECT = 0x800,
};

struct ScnsOccluder {
    Vec3 normal;
    Vec3 corner[4];
};
struct ScnsVolume {
    uint32_t mask;
    float plane[6][4];  // normal x, y, z, distance: inside when n . p - d <= 0 for all six
};
struct ScnsPlaced {
    float matrix[16];  // row-major, translation in 3, 7, 11
    uint8_t tile_col = 0, tile_row = 0;
    uint16_t bits = 0;
    int32_t id = -1;  // object id, or the scene-object description id (bit 11); -1 none
    std::vector<ScnsOccluder> occluders;
    std::string name;
    bool has_tile_size = false;
    float tile_size[2] = {0, 0};
};
struct ScnsFile {
    std::vector<ScnsPlaced> objects;
    std::vector<ScnsVolume> volumes;
    uint32_t record_count = 0;  // the 64-byte records (not used)
};
// Checks and reads a stage-set file; false with the reason on anything out of bounds.
bool scnstg_parse(const uint8_t* data, size_t size, ScnsFile& out, std::string& err);
const char* scnstg_file_name(int index);  // "rom/stg/stg_...bin"; null outside 1..94

// One view-space occluder frustum: the quad's nearest z, its plane (camera on the
// negative side) and the four planes through the camera and its edges.
struct ScnsFrustum {
    float z;
    float plane[4];
    float edge[4][3];
};

// One placed object of the loaded sets.
struct ScnsObject {
    uint32_t state = 0;  // bits 0..3 LOD mode (5 by distance), 4 occluded, 5 hidden, 6 always drawn
    uint32_t draw = 0;   // bits 0..3 LOD, 4 mesh draw, 5 casts shadow, 6 baked tile, 7..8 tint set
    const ScnsPlaced* placed = nullptr;
    float world[3] = {0, 0, 0}, radius = 0;
    float view[3] = {0, 0, 0}, view_radius = 0;
    const struct ObjObject* object = nullptr;
    std::vector<ScnsFrustum> frusta;
    uint32_t tile_cols = 0, tile_rows = 0;
    uint32_t oso = 0;  // scene-object instance handle (bit-11 objects)
};


bool scnstg_load(const int* indices, int count);
void scnstg_dest();
void scnstg_setup_objects();
void scnstg_update();
void scnstg_draw();
// Draws one group: `count` records of `list` from `first`, with their placement matrices.
void put_obj_instance_immediate(const float* thresholds, ScnsObject* const* list, int first,
                                const float* const* matrices, int count);
bool scnstg_occludes(const float view_centre[3], float radius);
// The five draw distances (LOD 0, 1, 2 above, culled below the fourth, in pixels of
// projected diameter) that a view preset writes; a load keeps what was set.
void scnstg_set_draw_distances(const float distances[5]);
void scnstg_draw_distances(float out[5]);
bool scnstg_point_in_volume(const float point[3], uint32_t mask);
void scnstg_show_switchable(bool show);
// Four corners (12 floats) of each occluder of the visible occluder objects while fewer
// than 4092 corners are written and `max_corners` allows; the corner count.
int scnstg_get_occluder_quads(float* out, int max_corners);

// Inspection (tests, debug views).
bool scnstg_loaded();
int scnstg_reference_count();
int scnstg_object_count();
ScnsObject* scnstg_object(int i);
int scnstg_visible_count();  // this frame's visible records (after occlusion)
void scnstg_tile_masks(const float view_centre[3], float radius, uint32_t* cols, uint32_t* rows);
const float* scnstg_tint_set(int i);  // colour[8] then weight; null outside 0..2
// The tile vectors a group's callback block holds (render slot); the count.
int scnstg_group_tiles(uint32_t word, float (*out)[4], int max);
