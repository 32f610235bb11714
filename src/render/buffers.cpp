/*
 * Creates and deletes GL buffer objects while keeping a running byte total and a peak for vertex
 * and for index data, and does the matrix work on boxes. The public create and free calls only
 * choose the GL target and the counters, then go through one shared create or destroy. Both wait
 * for the render thread's frame when called from another thread, before they touch GL. The
 * counters are plain shared integers, so they rely on that same wait. The box and inverse
 * functions use no shared state and read matrices row by row, with the translation in the fourth
 * column.
 */
#include "render/buffers.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "base/log.h"
#include "render/gl_api.h"
#include "render/render_thread.h"

namespace {
BufferStats g_stats;

// Returns 0, with the counters untouched, when the buffer entry points are not available. On the
// normal path the target is left unbound, so later client-array calls do not read from this buffer
// by accident.
uint32_t create(GLenum target, const void* data, int32_t size, int32_t& bytes, int32_t& peak) {
    if (size < 0) size = 0;
    if (!render_thread_is_current()) render_wait_frame();
    if (!gl_has(reinterpret_cast<const void*>(gle.GenBuffers), "glGenBuffers") || !gle.BindBuffer || !gle.BufferData)
        return 0;
    std::vector<uint8_t> zeros;
    // Without source data the buffer is filled with zeros instead of undefined contents. The
    // vector is declared outside this block because its memory must live until BufferData has
    // copied it.
    if (!data) {
        zeros.assign(size_t(size), 0);
        data = zeros.data();
    }
    GLuint name = 0;
    gle.GenBuffers(1, &name);
    gle.BindBuffer(target, name);
    gle.BufferData(target, size, data, GL_STATIC_DRAW);
    gl_empty_batch();
    gle.BindBuffer(target, 0);
    bytes += size;
    if (bytes > peak) peak = bytes;
    return name;
}

void destroy(GLenum target, uint32_t name, int32_t& bytes, const char* message) {
    if (!render_thread_is_current()) render_wait_frame();
    // IsBuffer is false for 0 and for a name that was never bound. Such a name is logged and
    // leaves the byte total alone.
    if (!gle.IsBuffer || !gle.IsBuffer(name)) {
        log_print(5, "%s", message);
        return;
    }
    GLint size = 0;
    gle.BindBuffer(target, name);
    // Callers pass only the name, so the size to subtract is read back from GL. This has to happen
    // before the delete.
    if (gle.GetBufferParameteriv) gle.GetBufferParameteriv(target, GL_BUFFER_SIZE, &size);
    gle.BindBuffer(target, 0);
    bytes -= size;
    GLuint n = name;
    gle.DeleteBuffers(1, &n);
}
}  // namespace

const BufferStats& buffer_stats() { return g_stats; }

uint32_t vb_create(const void* data, int32_t size) {
    return create(GL_ARRAY_BUFFER, data, size, g_stats.vb_bytes, g_stats.vb_peak);
}
uint32_t ib_create(const void* data, int32_t size) {
    return create(GL_ELEMENT_ARRAY_BUFFER, data, size, g_stats.ib_bytes, g_stats.ib_peak);
}
void free_vertex_buffer(uint32_t name) {
    destroy(GL_ARRAY_BUFFER, name, g_stats.vb_bytes, "free_vertex_buffer(): vb is not buffer object.\n");
}
void free_index_buffer(uint32_t name) {
    destroy(GL_ELEMENT_ARRAY_BUFFER, name, g_stats.ib_bytes, "free_index_buffer(): ib is not buffer object.\n");
}

// Finds the axis-aligned box around a transformed box without building its eight corners. The
// maximum comes before the minimum in both pairs of arguments. The outputs must not be the input
// arrays, because later rows still read the whole input box.
void aabb_transform(float out_max[3], float out_min[3], const float box_max[3], const float box_min[3],
                    const float m[12]) {
    for (int i = 0; i < 3; ++i) {
        out_min[i] = out_max[i] = m[4 * i + 3];
        for (int j = 0; j < 3; ++j) {
            // A negative matrix term swaps which end of the box gives the smaller product. With
            // term -2, translation 5 and a box from 1 to 3, the products are -2 and -6, so the
            // result runs from -1 to 3.
            const float a = m[4 * i + j] * box_min[j], b = m[4 * i + j] * box_max[j];
            out_min[i] += std::fmin(a, b);
            out_max[i] += std::fmax(a, b);
        }
    }
}

void box_corners(float out[8][3], const float c[3], const float e[3], const float m[12]) {
    for (int k = 0; k < 8; ++k) {
        // The bits of k choose the sides: bit 0 for x, bit 1 for y, bit 2 for z. Corner 5 is
        // therefore +x, -y, +z, and callers can rely on this order.
        const float p[3] = {c[0] + ((k & 1) ? e[0] : -e[0]), c[1] + ((k & 2) ? e[1] : -e[1]),
                            c[2] + ((k & 4) ? e[2] : -e[2])};
        for (int i = 0; i < 3; ++i) out[k][i] = m[4 * i] * p[0] + m[4 * i + 1] * p[1] + m[4 * i + 2] * p[2] + m[4 * i + 3];
    }
}

// Inverts in place by cofactors. They are gathered in a separate array because every one of them
// reads the original matrix.
bool mat4_inverse(float m[16]) {
    double inv[16];
    const float* a = m;
    inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] + a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
    inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14] - a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
    inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] + a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
    inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13] - a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
    inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14] - a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
    inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] + a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
    inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] - a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
    inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] + a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
    inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] + a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
    inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] - a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
    inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] + a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
    inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] - a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
    inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] - a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
    inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] + a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
    inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] - a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
    inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] + a[8] * a[1] * a[6] - a[8] * a[2] * a[5];
    const double det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
    // The limit is absolute, not relative to the matrix's scale: a pure scale of 0.01 on three
    // axes has determinant 0.000001 and is refused. On false the matrix is unchanged.
    if (std::fabs(det) < 0.00001) return false;
    for (int i = 0; i < 16; ++i) m[i] = float(inv[i] / det);
    return true;
}
