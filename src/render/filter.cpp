// The filter task: requests, the once-per-frame merge and update of the game half, the
// frame swap's copy and the render thread's walk over the render half.
#include <cstring>

#include "base/log.h"
#include "base/task.h"
#include "base/task_open.h"
#include "render/filter.h"
#include "render/filter_internal.h"
#include "render/gl_api.h"
#include "render/render_thread.h"
#include "render/target.h"
#include "render/texture.h"

namespace {
// The main thread works on g_game and the render thread draws from g_render; the frame swap
// assigns one over the other. That assignment copies the noise texture and noise buffer pointers,
// not what they point at, so both halves share those objects.
FilterWork g_game;
FilterWork g_render;
uint8_t g_noise_buffer[1024];
Texture* g_white = nullptr;

void fill_entry(FilterEntry* e, const FilterRequest& r, const FilterWork& w) {
    std::memset(e, 0, sizeof *e);
    e->kind = r.kind;
    // A duration of 3 gives remaining 3, 2 and 1 after the first three merges, and the fourth
    // merge drops the entry, so it lives exactly total frames.
    e->total = r.duration < 1 ? 1 : r.duration;
    e->extra = r.extra;
    std::memcpy(e->params, r.params, sizeof e->params);
    e->remaining = e->total;
    if (r.kind >= 0 && r.kind < FILTER_KINDS) {
        for (int i = 0; i < 3; ++i) e->fragment[i] = w.programs[r.kind][i];
        e->vertex = w.programs[r.kind][3];
    }
}
}  // namespace

FilterWork* screen_filter_work() {
    const TaskInfo* t = find_task(FILTER_TASK_ID);
    return (t && (t->flags & (TASK_ACTIVE | TASK_INIT_PENDING))) ? &g_game : nullptr;
}

int screen_filter_request(const FilterRequest* request) {
    FilterWork* w = screen_filter_work();
    if (!w || !request || request->kind < 1 || request->kind > 39) return 0;
    FilterRequest r = *request;
    for (int i = 0; i < w->pending_count; ++i) {
        FilterEntry& p = w->pending[i];
        // A waiting 28 or 31 cuts the new request to one frame. It also skips the kind match
        // below, so a second 28 gets its own pending entry and the merge keeps the later one.
        if (p.kind == 28 || p.kind == 31) {
            r.duration = 1;
            continue;
        }
        if (p.kind == r.kind) {
            fill_entry(&p, r, *w);
            return 1;
        }
    }
    if (w->pending_count >= FILTER_MAX) return -1;
    fill_entry(&w->pending[w->pending_count++], r, *w);
    return 1;
}

// The flag holds for one merge, which moves it into the entry's skip field and clears it. To keep
// a filter hidden, call this again every frame; its duration runs on meanwhile.
void screen_filter_suppress(int kind) {
    if (FilterWork* w = screen_filter_work(); w && kind >= 0 && kind < FILTER_KINDS) w->suppress[kind] = 1;
}

void screen_filter_merge(FilterWork* w) {
    FilterEntry merged[FILTER_MAX];
    int n = 0;
    // Live entries age before the pending ones come in, so a filter that ends this frame frees its
    // place for a new kind even when eight were live.
    for (int i = 0; i < w->active_count && i < FILTER_MAX; ++i) {
        FilterEntry e = w->active[i];
        if (--e.remaining > 0) merged[n++] = e;
    }
    for (int i = 0; i < w->pending_count && i < FILTER_MAX; ++i) {
        const FilterEntry& p = w->pending[i];
        int same = -1;
        for (int j = 0; j < n; ++j)
            if (merged[j].kind == p.kind) same = j;
        // A restart of a live kind needs no room; only new kinds are dropped when full.
        if (same >= 0) merged[same] = p;
        else if (n < FILTER_MAX) merged[n++] = p;
    }
    w->pending_count = 0;
    int out = 0;
    // Going through the groups in ascending order and the entries in list order makes a stable
    // sort: within a group, filters draw in the order they hold in merged.
    for (int g = 0; g < 8; ++g)
        for (int j = 0; j < n; ++j)
            if (filter_kind(merged[j].kind).group == g) w->active[out++] = merged[j];
    w->active_count = out;
    for (int j = 0; j < out; ++j) {
        FilterEntry& e = w->active[j];
        e.skip = (e.kind >= 0 && e.kind < FILTER_KINDS) ? w->suppress[e.kind] : 0;
    }
    std::memset(w->suppress, 0, sizeof w->suppress);
}

void screen_filter_update() {
    FilterWork& w = g_game;
    if (++w.frame_counter >= 4) w.frame_counter = 0;
    screen_filter_merge(&w);
    if (w.active_count == 0) {
        FilterRequest none{};
        // With no filter live, a kind 0 entry fills the list. Its row has no draw or update, and
        // its total of 1 lets the next merge drop it.
        fill_entry(&w.active[0], none, w);
        w.active_count = 1;
    }
    for (int i = 0; i < w.active_count; ++i) {
        const FilterEntry& e = w.active[i];
        if (e.skip) continue;
        if (auto fn = filter_kind(e.kind).update) fn(w, e);
    }
}

void screen_filter_init() {
    // The wait must come before the work below, which clears the game half and ends by overwriting
    // the half the render thread reads.
    if (!render_thread_is_current()) render_wait_frame();
    std::memset(&g_game, 0, sizeof g_game);
    for (int k = 0; k < FILTER_KINDS; ++k) {
        const FilterKind& fk = filter_kind(k);
        for (int i = 0; i < 3; ++i)
            if (fk.fragment[i]) program_compile(&g_game.programs[k][i], GL_FRAGMENT_PROGRAM_ARB, fk.fragment[i]);
    }
    std::memset(g_noise_buffer, 0, sizeof g_noise_buffer);
    g_game.noise_buffer = g_noise_buffer;
    for (Texture*& t : g_game.noise) {
        t = texture_create_l8_32(nullptr, g_noise_buffer);
        if (!t || !t->gl_name) continue;
        glBindTexture(GL_TEXTURE_2D, t->gl_name);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    filter_set_blur_programs(g_game.programs[15][0], g_game.programs[11][1]);
    GLuint white = 0;
    glGenTextures(1, &white);
    glBindTexture(GL_TEXTURE_2D, white);
    // The texture has a single level, and OpenGL's default minifying filter expects mipmaps, so
    // without this setting it would be incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    const uint8_t texel[4] = {255, 255, 255, 255};
    const int32_t id = texture_create_raw(nullptr, white, GL_TEXTURE_2D, GL_RGBA8, 1, 1, 1, GL_RGBA,
                                          GL_UNSIGNED_BYTE, texel);
    glBindTexture(GL_TEXTURE_2D, 0);
    // A negative id means no texture record took the name, so it is deleted here.
    if (id < 0) glDeleteTextures(1, &white);
    g_white = id < 0 ? nullptr : texture_find(uint32_t(id));
    filter_set_white(g_white);
    // Gives the render half the compiled programs and textures at once, before the first frame
    // swap.
    g_render = g_game;
}

void screen_filter_exit() {
    if (!render_thread_is_current()) render_wait_frame();
    for (auto& row : g_game.programs)
        for (uint32_t& p : row) {
            if (p && gle.DeleteProgramsARB) {
                GLuint n = p;
                gle.DeleteProgramsARB(1, &n);
            }
            p = 0;
        }
    for (Texture*& t : g_game.noise) {
        texture_release(t);
        t = nullptr;
    }
    g_game.noise_buffer = nullptr;
    // The kind drawings hold borrowed copies of the white texture and the blur programs, so these
    // are cleared before g_white is released.
    filter_set_white(nullptr);
    filter_set_blur_programs(0, 0);
    texture_release(g_white);
    g_white = nullptr;
    g_game.active_count = g_game.pending_count = 0;
    // Without this copy the render half would keep entries that name deleted programs and released
    // textures.
    g_render = g_game;
}

void screen_filter_draw_2d() {
    for (int i = 0; i < g_game.active_count; ++i) {
        const FilterEntry& e = g_game.active[i];
        // Kind 33 is drawn here from the game half, and screen_filter_render passes over it, so it
        // is not drawn twice.
        if (e.kind == 33 && !e.skip) filter_kind(33).draw(g_game, e);
    }
}

void screen_filter_copy() { g_render = g_game; }

void screen_filter_render() {
    FilterWork& w = g_render;
    w.flags &= ~2u;
    const RenderTarget* acc = rt_get(RT_ACCUM_640X480);
    w.source = acc ? &acc->tex : nullptr;
    if (!acc) return;
    // The copy is taken before the first filter that draws and again after one that drew
    // over the screen; with none drawing (a kind whose settings draw nothing this frame does
    // not count) it is kept only for the copy's other readers.
    bool copied = false;
    for (int i = 0; i < w.active_count && i < FILTER_MAX; ++i) {
        const FilterEntry& e = w.active[i];
        if (e.skip || e.kind == 33) continue;
        const FilterKind& k = filter_kind(e.kind);
        if (!k.draw || (k.idle && k.idle(w, e))) continue;
        // Example: kinds 10, 8 and 1 in that order, none idle. A copy is taken before 10, none
        // before 8 because 10 does not draw over, and a new one before 1 because 8 does.
        if (!copied || (w.flags & 2u)) {
            screen_copy_keep();
            copied = true;
            w.flags &= ~2u;
        }
        k.draw(w, e);
        if (k.draws_over) w.flags |= 2u;
    }
    if (!copied) screen_copy_keep_if_read();
}

void screen_filter_task_open() {
    TaskInfo* t = open_task_with(0, FILTER_TASK_ID, FILTER_TASK_ID, 13,
                                 {[](void*) { screen_filter_init(); }, [](void*) { screen_filter_update(); },
                                  [](void*) { screen_filter_exit(); },
                                  [](void*) { screen_filter_draw_2d(); }}, "filter", 11);
    if (!t) return;
    t->work = &g_game;
}
