// Leaving out a program's marked steps while their factor is exactly 1.
#include "render/shader_reduce.h"

#include <cstring>

#include "render/display.h"

namespace {
struct BlockName {
    const char* name;
    unsigned bit;
};
const BlockName kBlocks[] = {{"shadows", SHADER_BLOCK_SHADOWS},
                             {"shadow1", SHADER_BLOCK_SHADOW1},
                             {"projector", SHADER_BLOCK_PROJECTOR},
                             {"fog", SHADER_BLOCK_FOG}};

// "#[name" or "#]name" on a line of its own: the block's bit, 0 for any other line.
unsigned marker(const char* line, size_t len, char kind) {
    if (len < 3 || line[0] != '#' || line[1] != kind) return 0;
    for (const BlockName& b : kBlocks)
        if (len - 2 == std::strlen(b.name) && !std::memcmp(line + 2, b.name, len - 2)) return b.bit;
    return 0;
}

template <class F>
void each_line(const std::string& text, F f) {
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        size_t len = end - at;
        if (len && text[at + len - 1] == '\r') --len;
        f(text.data() + at, len, at, end);
        at = end + 1;
    }
}

// DP4_SAT with (0, 0, 0, w >= 1) gives 1 at every position, so 1 - it is exactly 0.
bool plane_off(const float p[4]) { return p[0] == 0.f && p[1] == 0.f && p[2] == 0.f && p[3] >= 1.f; }
}  // namespace

unsigned shader_reduce_idle_blocks() {
    float scene[4], fade0[4], proj[4], fade1[4], height1[4], fog[4];
    if (!program_env_known(true, 9, scene) || !program_env_known(true, 19, fade0) || !program_env_known(true, 22, proj) ||
        !program_env_known(true, 23, fade1) || !program_env_known(true, 25, height1) || !program_env_known(true, 11, fog))
        return 0;
    unsigned idle = 0;
    // A group darkens by 1 - density x fade x (1 - compare): 1 with a density or a fade of 0.
    const bool group0 = scene[0] == 0.f || plane_off(fade0);
    const bool group1 = scene[2] == 0.f || plane_off(fade1) || plane_off(height1);
    if (group1) idle |= SHADER_BLOCK_SHADOW1;
    if (group0 && group1) idle |= SHADER_BLOCK_SHADOWS;
    // The projector mixes in by (1 - saturate(plane . position)) x (1 - scene colour y).
    if (scene[1] == 1.f || plane_off(proj)) idle |= SHADER_BLOCK_PROJECTOR;
    if (fog[3] == 0.f) idle |= SHADER_BLOCK_FOG;  // mixed toward the fog colour by its alpha
    return idle;
}

unsigned shader_reduce_blocks_of(const std::string& text) {
    unsigned found = 0;
    each_line(text, [&](const char* line, size_t len, size_t, size_t) { found |= marker(line, len, '['); });
    return found;
}

std::string shader_reduce_text(const std::string& text, unsigned drop) {
    std::string out;
    out.reserve(text.size());
    unsigned inside = 0;  // dropped blocks open at this line
    each_line(text, [&](const char* line, size_t len, size_t at, size_t end) {
        if (const unsigned open = marker(line, len, '['); open & drop) {
            inside |= open;
            return;
        }
        if (const unsigned close = marker(line, len, ']'); close & inside) {
            inside &= ~close;
            return;
        }
        if (inside) return;
        out.append(text, at, end - at);
        if (end < text.size()) out += '\n';
    });
    return out;
}
