// Writers of the object file, texture file header and set table, for romtool's demo
// sets and the tests' fixtures.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "base/mat.h"
#include "render/texset_write.h"

struct ObjWriteSubmesh {
    uint32_t material = 0;
    std::vector<uint16_t> indices;
    std::vector<uint16_t> bones;
};

struct ObjWriteMesh {
    std::vector<Vec3> positions;
    std::vector<Vec3> normals;  // written as half floats; empty: no normals
    std::vector<std::array<float, 2>> uvs;  // texture coordinates of set 0; empty: none
    // Bone blending: four weights and four bone numbers per vertex (both or neither).
    std::vector<std::array<float, 4>> weights;
    std::vector<std::array<uint8_t, 4>> bones;
    std::vector<ObjWriteSubmesh> submeshes;
};

// A material's lighting colours: diffuse (and ambient) with alpha, and emission.
struct ObjWriteColour {
    float diffuse[4] = {0.8f, 0.8f, 0.8f, 1.0f};
    float emission[3] = {0, 0, 0};
};

struct ObjWriteObject {
    std::string name;
    float sphere[4] = {0, 0, 0, 1};
    float box[3] = {0, 0, 0};  // half extents around the sphere's centre
    std::vector<ObjWriteMesh> meshes;
    // Meshes a detail level, levels 0..3 in order, each level's meshes after the one before's
    // in `meshes`; empty: every mesh is level 0. A level of no meshes is drawn at the next
    // finer level that has some.
    std::vector<uint32_t> lod_meshes;
    std::vector<int32_t> material_textures;  // one material per entry: slot 0's texture index
    std::vector<ObjWriteColour> material_colours;  // per material; missing entries: plain grey
    uint32_t render_flags = 0;
    std::string program;  // shader family of every material (at most 8 characters); empty: none
};

std::vector<uint8_t> objfile_write(const std::vector<ObjWriteObject>& objects);
std::vector<uint8_t> objset_table_write(const std::vector<std::string>& names);
// A texture file of `count` 2x2 white textures with the given ids (empty: no id table).
std::vector<uint8_t> objtex_write(uint32_t count, const std::vector<uint32_t>& ids);
// A texture file of the given textures (no id table: the ids follow the set's number).
std::vector<uint8_t> objtex_write_textures(const std::vector<TexsetTexture>& textures);

// A box of half extents (hx, hy, hz) centred at c: 24 vertices with face normals, 36 indices.
ObjWriteMesh obj_box_mesh(const Vec3& c, float hx, float hy, float hz);
