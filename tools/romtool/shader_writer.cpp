// Writes rom/shader.pfa: every program of the shader family table, deflated.
// `romtool shader OUT.pfa` writes it by hand.
#include <chrono>
#include <cstdio>

#include "base/filearc.h"
#include "render/shader.h"
#include "render/shader_table.h"
#include "romtool.h"
#include "romtool_io.h"
#include "shader_gen.h"

namespace fs = std::filesystem;

namespace {
// Gathers all programs in memory in table order (family, variant, vertex list before fragment
// list, index), then packs and writes them in one go. The result serves as exit status: 0 when
// written, 1 when packing or writing fails.
int write_archive(const fs::path& out_path) {
    const auto t0 = std::chrono::steady_clock::now();
    std::vector<PfaMember> members;
    char name[64];
    // Ids start at 1, so entry 0 is never looked up; each later id must have a family, since the
    // pointer is dereferenced at once.
    for (int id = 1; id < SHADER_FAMILY_COUNT; ++id) {
        const ShaderFamily& f = *shader_family(id);
        for (int vi = 0; vi < f.variant_count; ++vi) {
            const ShaderVariant& v = f.variants[vi];
            for (int stage = 0; stage < 2; ++stage) {
                const int count = stage == 0 ? v.vertex_count : v.fragment_count;
                for (int i = 0; i < count; ++i) {
                    const std::string text = shader_gen_program(id, vi, stage, i);
                    shader_program_name(f, v, stage, i, name, sizeof name);
                    members.push_back(pfa_member(name, std::vector<uint8_t>(text.begin(), text.end()), PFA_DEFLATE));
                }
            }
        }
    }
    // Counted before the move below, after which the vector's size can't be relied on.
    const size_t n = members.size();
    std::vector<uint8_t> out = pfa_write(std::move(members));
    // An empty archive counts as failure and leaves out_path unwritten.
    if (out.empty() || !romtool_write(out_path, out)) return 1;
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    std::printf("romtool shader: %zu programs, %zu bytes, %.0f ms\n", n, out.size(), ms);
    return 0;
}
}  // namespace

int shader_build(const fs::path&, const fs::path& rom) { return write_archive(rom / "shader.pfa"); }

int shader_run(int argc, char** argv) {
    // argv[0] is skipped, so exactly one path must follow it; status 2 marks wrong usage, apart
    // from 1 for a failed write.
    if (argc != 2) {
        std::fprintf(stderr, "usage: romtool shader OUT.pfa\n");
        return 2;
    }
    return write_archive(argv[1]);
}
