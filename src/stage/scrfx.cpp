// Screen effects: which full-screen reaction plays (one at a time, by priority), its frame
// count, and the fog tint request of the fog event. The filter requests each kind makes
// are not built yet: the state steps as the table says and the level is kept.
#include <algorithm>

#include "core/frametiming.h"
#include "stage/scnenv_data.h"

namespace {

struct Kind {
    int priority;
    float seconds;
};
const Kind kKinds[11] = {{0, 0}, {1, 0}, {5, 0.5f}, {6, 0.5f}, {6, 0.5f}, {6, 0.5f},
                         {2, 0}, {2, 0}, {2, 0},    {4, 0},    {3, 0}};

struct State {
    int current = 0, pending = 0, prev_pending = 0;
    float remaining = 0, total = 1, level = 1;
    bool tint_set = false, tint_seen = false;
    float tint[4] = {0, 0, 0, 0};
};
State g;

int prio(int kind) { return kKinds[std::clamp(kind, 0, 10)].priority; }

}  // namespace

void scrfx_reset() { g = State(); }

void scrfx_request(int kind) {
    if (prio(kind) >= prio(g.current) && prio(kind) >= prio(g.pending)) g.pending = std::clamp(kind, 0, 10);
}

int scrfx_current_kind() { return g.current; }

void scrfx_update() {
    const int p = g.pending, c = g.current, q = g.prev_pending;
    bool restart = p == c ? (q == 0 && p != 0) : (p != 0 || g.remaining < 1e-5f);
    g.prev_pending = p;
    if (restart) {
        g.current = p;
        const float frames = kKinds[p].seconds * 60.0f;
        g.total = std::max(1.0f, float(int(frames)));
        g.remaining = float(int(frames));
    }
    if (p == 0) g.remaining = std::max(0.0f, g.remaining - frame_time_factor());
    g.pending = 0;
    const float o = g.remaining / g.total;
    g.level = std::max(0.01f, (g.current >= 2 && g.current <= 5) ? 1.0f - o : 1.0f);
    g.tint_seen = g.tint_set;
    g.tint_set = false;
}

void scrfx_request_fog_tint(const float rgb[3], float alpha) {
    for (int i = 0; i < 3; ++i) g.tint[i] = rgb[i];
    g.tint[3] = alpha;
    g.tint_set = true;
}

bool scrfx_fog_tint(float rgb[3], float* alpha) {
    const bool on = g.tint_set || g.tint_seen;
    if (on) {
        for (int i = 0; i < 3; ++i) rgb[i] = g.tint[i];
        if (alpha) *alpha = g.tint[3];
    }
    return on;
}
