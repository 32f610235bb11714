// Object files and the set table: a checked reader that turns an object file image
// into objects with interleaved vertex data, index arrays and material texture slots,
// and the reader of the set table whose names become file paths. Every count, offset
// and index of a file is checked before use; a bad file is refused with a reason.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr uint32_t OBJFILE_FORMAT = 14;
constexpr size_t OBJ_RECORD_SIZE = 124, OBJ_MESH_SIZE = 184, OBJ_SUBMESH_SIZE = 92, OBJ_MATERIAL_SIZE = 816;

struct ObjSubmesh {
    float sphere[4];
    uint32_t material;
    uint8_t uv_set[8];
    std::vector<uint16_t> bones;
    uint32_t primitive;
    uint32_t index_format;  // 1: 16-bit indices, the only ones drawn
    std::vector<uint16_t> indices;
    uint32_t index_offset;  // bytes into the mesh's index buffer
};

struct ObjMesh {
    uint32_t format;
    uint32_t stride;
    uint32_t vertex_count;
    std::vector<uint8_t> vertices;  // interleaved, vertex_count * stride
    std::vector<uint16_t> indices;  // the 16-bit index arrays of the submeshes, concatenated
    std::vector<ObjSubmesh> submeshes;
};

struct ObjMaterial {
    std::array<uint8_t, OBJ_MATERIAL_SIZE> raw;
    int32_t texture[8];  // texture index per slot, -1 = empty
    uint32_t render_flags;
    bool translucent() const { return (render_flags & 2) || ((render_flags & 1) && !(render_flags & 4)); }
};

struct ObjObject {
    std::string name;
    float sphere[4];
    float box[3];  // half extents of the box around the sphere's centre (occlusion tests)
    uint32_t lod_summary;
    uint32_t lod_count[4], lod_first[4];
    std::vector<ObjMesh> meshes;
    std::vector<ObjMaterial> materials;
};

struct ObjFile {
    uint32_t format = 0;
    std::vector<ObjObject> objects;  // empty when the format word is not 14
};

uint32_t objset_vertex_size(uint32_t format);

// texture_count: textures of the set's texture file; a material slot naming a texture
// past it is refused.
bool objfile_parse(const uint8_t* data, size_t size, uint32_t texture_count, ObjFile& out, std::string& err);

// The texture file header: texture count and ids (generated from the set index when
// the file has no id table).
bool objtex_parse_header(const uint8_t* data, size_t size, int set, std::vector<uint32_t>& ids, std::string& err);

// The set table (objset.bin). A name that could leave rom/objset/ (a "..", a leading
// '/' or '\', a drive colon) or that is too long for a path is refused.
bool objset_table_parse(const uint8_t* data, size_t size, std::vector<std::string>& names, std::string& err);
bool objset_name_is_safe(const std::string& name);
