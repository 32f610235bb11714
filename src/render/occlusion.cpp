/*
 * Finds objects hidden behind the stage by drawing its occluder quads into a small depth target
 * and counting how many samples of each object box pass against them. Quads go from a game-side
 * buffer to a render-side one at the frame swap, then occlusion_boxes_begin draws them and
 * restarts the query numbers. Box drawing takes a number per query, and occlusion_is_hidden later
 * turns that number into an answer. Where no result can be had the answer is visible, so a failure
 * costs speed and not objects.
 */
#include "render/occlusion.h"

#include <cstring>

#include "base/log.h"
#include "base/heap.h"
#include "render/objdraw.h"
#include "render/gl_api.h"
#include "render/programs.h"
#include "render/render_core.h"
#include "render/target.h"

namespace {
struct OcclusionState {
    bool enabled = false;
    // Neither init nor free touches this switch, so a caller's choice outlives a restart.
    bool active = true;
    uint32_t programs[3] = {};
    // Counts vertices, not quads: 8 means two quads and 24 floats.
    int32_t occluder_count = 0;
    float* occluders = nullptr;  // render side, filled at the frame swap
    int32_t frame_count = 0;
    float* frame_occluders = nullptr;  // game side: the stage's quads of its last visibility pass
    // Slot 0 is never handed out, so 0 can stand for no query; 1023 slots remain.
    int32_t next_query = 1;
    uint32_t* queries = nullptr;
    uint32_t waits = 0;
    bool debug[2] = {};
};
OcclusionState g;
constexpr uint32_t kTag = make_tag('O', 'C', 'C', 'Q');
constexpr uint32_t kMaxPolls = 1u << 22;
}  // namespace

bool occlusion_init() {
    occlusion_free();
    // A program that does not compile would hide every object: no programs, no culling.
    if (!program_compile(&g.programs[0], GL_VERTEX_PROGRAM_ARB, kOcclusionVertexProgram) ||
        !program_compile(&g.programs[1], GL_FRAGMENT_PROGRAM_ARB, kOcclusionWhiteProgram) ||
        !program_compile(&g.programs[2], GL_FRAGMENT_PROGRAM_ARB, kOcclusionRedProgram) ||
        !gl_has(reinterpret_cast<const void*>(gle.GenQueries), "glGenQueries") || !gle.BeginQuery ||
        !gle.GetQueryObjectuiv) {
        log_print(4, "render: occlusion queries are off (no programs or queries)\n");
        occlusion_free();
        return false;
    }
    g.occluders = static_cast<float*>(mem_alloc_tagged(OCCLUSION_MAX_VERTICES * 3 * sizeof(float), kTag));
    g.frame_occluders = static_cast<float*>(mem_alloc_tagged(OCCLUSION_MAX_VERTICES * 3 * sizeof(float), kTag));
    g.queries = static_cast<uint32_t*>(mem_alloc_tagged(OCCLUSION_QUERIES * sizeof(uint32_t), kTag));
    if (!g.occluders || !g.frame_occluders || !g.queries) {
        occlusion_free();
        return false;
    }
    g.occluder_count = g.frame_count = 0;
    gle.GenQueries(OCCLUSION_QUERIES, g.queries);
    g.next_query = 1;
    g.enabled = true;
    return true;
}

void occlusion_free() {
    g.enabled = false;
    for (uint32_t& p : g.programs) {
        if (p && gle.DeleteProgramsARB) {
            GLuint n = p;
            gle.DeleteProgramsARB(1, &n);
        }
        // A zero name marks the slot as empty, so a repeated call does not delete the program
        // twice.
        p = 0;
    }
    if (g.occluders) mem_free(g.occluders);
    g.occluders = nullptr;
    if (g.frame_occluders) mem_free(g.frame_occluders);
    g.frame_occluders = nullptr;
    g.frame_count = 0;
    if (g.queries) {
        if (gle.DeleteQueries) gle.DeleteQueries(OCCLUSION_QUERIES, g.queries);
        mem_free(g.queries);
    }
    g.queries = nullptr;
    g.occluder_count = 0;
}

bool occlusion_enabled() { return g.enabled; }
void occlusion_set_active(bool on) { g.active = on; }
bool occlusion_cycle_ready() { return g.enabled && g.active && g.occluder_count > 0; }
int occlusion_occluder_count() { return g.occluder_count; }

// No lock guards the copy, so it belongs at the swap, when the box pass is not reading the buffer.
// The game side keeps its quads: without a new set the next swap copies the same ones again. A
// count of 0 empties the render side, and no box pass runs.
void occlusion_frame_swap_fill() {
    if (!g.enabled || !g.active) return;
    if (g.frame_count) std::memcpy(g.occluders, g.frame_occluders, size_t(g.frame_count) * 3 * sizeof(float));
    g.occluder_count = g.frame_count;
}

void occlusion_set_frame_occluders(const float* xyz, int n) {
    if (!g.enabled) return;
    if (!xyz || n < 0) n = 0;
    if (n > OCCLUSION_MAX_VERTICES) n = OCCLUSION_MAX_VERTICES;
    // Drops a trailing partial quad, as GL_QUADS takes four vertices at a time: 10 vertices become
    // 8.
    n -= n % 4;
    if (n) std::memcpy(g.frame_occluders, xyz, size_t(n) * 3 * sizeof(float));
    g.frame_count = n;
}

void occlusion_set_occluders(const float* xyz, int n) {
    if (!g.enabled) return;
    if (!xyz || n < 0) n = 0;
    if (n > OCCLUSION_MAX_VERTICES) n = OCCLUSION_MAX_VERTICES;
    n -= n % 4;
    if (n) std::memcpy(g.occluders, xyz, size_t(n) * 3 * sizeof(float));
    g.occluder_count = n;
}

void occlusion_draw_boxes(const float eye[3]) {
    (void)eye;  // the object pass reads the eye itself
    if (!occlusion_boxes_begin()) return;
    objdraw_occlusion_pass();
    occlusion_boxes_end();
}

bool occlusion_boxes_begin() {
    if (!occlusion_cycle_ready()) return false;
    RenderTarget* t = rt_get(RT_SCREEN_160X120);
    if (!t) return false;
    rt_set_current(t);
    glPushAttrib(GL_COLOR_BUFFER_BIT | GL_ENABLE_BIT | GL_DEPTH_BUFFER_BIT);
    // glClear obeys the colour mask, so the mask is opened for the clear and shut again for the
    // draws, which only need depth.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(0.5f, 0.5f, 0.5f, 0.f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_LIGHTING);
    glDisable(GL_FOG);
    glDisable(GL_CULL_FACE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Occluders move away by half their depth slope and boxes later move nearer by the same, so a
    // box face lying on an occluder is not lost to rounding. With units at 0, a face parallel to
    // the screen gets no shift.
    glPolygonOffset(0.5f, 0.f);
    glEnable(GL_VERTEX_PROGRAM_ARB);
    glEnable(GL_FRAGMENT_PROGRAM_ARB);
    gle.BindProgramARB(GL_VERTEX_PROGRAM_ARB, g.programs[0]);
    gle.BindProgramARB(GL_FRAGMENT_PROGRAM_ARB, g.programs[1]);
    // With a buffer still bound, GL would take the occluder pointer below as an offset into it.
    if (gle.BindBuffer) gle.BindBuffer(GL_ARRAY_BUFFER, 0);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, g.occluders);
    glDrawArrays(GL_QUADS, 0, g.occluder_count);
    // Boxes are tested against depth but do not write it, or one box would hide the next.
    glDepthMask(GL_FALSE);
    glPolygonOffset(-0.5f, 0.f);
    gle.BindProgramARB(GL_FRAGMENT_PROGRAM_ARB, g.programs[2]);
    // The last cycle's numbers end here, so their results must be read before this point.
    g.next_query = 1;
    return true;
}

void occlusion_boxes_end() {
    // The vertex array is client state, which glPushAttrib does not save, so it is switched off by
    // hand.
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisable(GL_VERTEX_PROGRAM_ARB);
    glDisable(GL_FRAGMENT_PROGRAM_ARB);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
    glPopAttrib();
}

bool occlusion_can_query() { return g.enabled && g.next_query < OCCLUSION_QUERIES; }

// Returns the number to keep for occlusion_is_hidden, or 0 when the slots are used up. GL allows
// one open sample query at a time, so end it before beginning another.
int occlusion_begin_query() {
    if (!occlusion_can_query()) return 0;
    const int i = g.next_query++;
    gle.BeginQuery(GL_SAMPLES_PASSED, g.queries[i]);
    return i;
}

void occlusion_end_query() {
    if (g.enabled && gle.EndQuery) gle.EndQuery(GL_SAMPLES_PASSED);
}

bool occlusion_is_hidden(int index) {
    // Only queries issued in the last cycle have a result; any other index is visible.
    if (!g.enabled || index <= 0 || index >= OCCLUSION_QUERIES || index >= g.next_query) return false;
    GLuint avail = 0;
    // Spins until the result arrives, for at most 4194304 polls, then reports visible so that a
    // late result cannot hang the frame. Failed polls add up in waits, which init does not reset.
    for (uint32_t polls = 0; polls < kMaxPolls; ++polls) {
        gle.GetQueryObjectuiv(g.queries[index], GL_QUERY_RESULT_AVAILABLE, &avail);
        if (avail) break;
        ++g.waits;
    }
    if (!avail) return false;
    GLuint samples = 0;
    gle.GetQueryObjectuiv(g.queries[index], GL_QUERY_RESULT, &samples);
    return samples == 0;
}

uint32_t occlusion_poll_waits() { return g.waits; }
void occlusion_set_debug_view(int which, bool on) {
    if (which >= 0 && which < 2) g.debug[which] = on;
}
bool occlusion_debug_view_on() { return g.enabled && g.active && (g.debug[0] || g.debug[1]); }
