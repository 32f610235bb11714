// Fuzz target: object-set files. The first byte picks the format (0 object file,
// 1 texture file header, 2 set table); an accepted object file is walked the way
// drawing walks it: LOD ranges, submesh materials and indices into the vertex data.
#include <cstdint>
#include <string>
#include <vector>

#include "render/objfile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const uint8_t kind = data[0] % 3;
    ++data;
    --size;
    std::string err;
    if (kind == 0) {
        ObjFile f;
        if (!objfile_parse(data, size, 4, f, err)) return 0;
        volatile uint32_t sink = 0;
        for (const ObjObject& o : f.objects)
            for (int lod = 0; lod < 4; ++lod)
                for (uint32_t m = o.lod_first[lod]; m < o.lod_first[lod] + o.lod_count[lod]; ++m)
                    for (const ObjSubmesh& s : o.meshes.at(m).submeshes) {
                        sink = sink + uint32_t(o.materials.at(s.material).texture[0]);
                        if (o.meshes[m].stride == 0) continue;
                        for (uint16_t i : s.indices) sink = sink + o.meshes[m].vertices.at(size_t(i) * o.meshes[m].stride);
                    }
    } else if (kind == 1) {
        std::vector<uint32_t> ids;
        objtex_parse_header(data, size, 7, ids, err);
    } else {
        std::vector<std::string> names;
        objset_table_parse(data, size, names, err);
    }
    return 0;
}
