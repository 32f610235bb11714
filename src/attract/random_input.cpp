/*
 * Makes up one frame of input per call by random draws, with the last call's state kept in one
 * shared static record. random_input_generate draws the button and touch bits, moves the sticks
 * and the touch point, derives the touch's begin and end bits, fills the outputs whose pointers
 * are not null, then stores the bits for the next call. Without the debug switch the functions are
 * stubs.
 */
#include "attract/random_input.h"

#if QVD_DEBUG_SCREENS
#include <cmath>
#include <cstdlib>

#include "render/screen.h"

namespace {

// Chances per call as {start, stop}: rows 0 to 2 press the main buttons, 3 steers the first stick,
// 4 to 6 press the second buttons, 7 steers the second stick, 8 starts a touch, 9 a drag.
constexpr float kProb[10][2] = {{0.1f, 0.5f}, {0.1f, 0.5f}, {0.1f, 0.5f}, {0.1f, 0.05f}, {0.1f, 0.5f},
                                {0.1f, 0.5f}, {0.01f, 0.5f}, {0.005f, 0.03f}, {0.05f, 0.25f}, {0.1f, 0.25f}};

struct State {
    uint32_t main = 0, second = 0, touch = 0;
    float target1[2] = {0, 0}, stick1[2] = {0, 0}, stick2[2] = {0, 0};
    int16_t pos[2] = {0, 0}, drag[2] = {0, 0};
};
State g;

// Draws of 15 bits, the range the generator's scale factors are made for (the C library's
// RAND_MAX here is larger).
int rand15() { return std::rand() & 0x7FFF; }
float draw() { return float(rand15()) * (1.0f / 32767.0f); }
float draw_signed() { return float(rand15()) * (2.0f / 32767.0f) - 1.0f; }
int draw_range(int n) { return n > 0 ? std::rand() % n : 0; }

bool at_rest(const float v[2]) { return std::fabs(v[0]) < 0.00001f && std::fabs(v[1]) < 0.00001f; }

// Draws once per call: a resting vector starts with chance start, a moving one drops to zero with
// chance stop. At a stop of 0.05 a push lasts about 20 calls.
void wander(float v[2], float start, float stop) {
    const float r = draw();
    if (at_rest(v)) {
        if (r <= start) {
            v[0] = draw_signed();
            v[1] = draw_signed();
        }
    } else if (r <= stop) {
        v[0] = v[1] = 0.0f;
    }
}

int16_t clamp(int v, int hi) { return int16_t(v < 0 ? 0 : v > hi ? hi : v); }

}  // namespace

bool random_input_built() { return true; }

void random_input_reset() { g = State(); }

bool random_input_generate(RandomControls* main, RandomControls* second, RandomTouch* touch) {
    static const uint32_t kBits[3] = {0x200, 0x400, 0x800};
    uint32_t m = 0, s = 0, t = 0;
    // A bit set in the previous call is not drawn again, so a press lasts one call.
    for (int i = 0; i < 3; ++i)
        if (!(g.main & kBits[i]) && draw() <= kProb[i][0]) m |= kBits[i];
    for (int i = 0; i < 3; ++i)
        if (!(g.second & kBits[i]) && draw() <= kProb[4 + i][0]) s |= kBits[i];
    if (!(g.touch & 0x200) && draw() <= kProb[8][0]) t |= 0x200;

    wander(g.target1, kProb[3][0], kProb[3][1]);
    // Closes a fifth of the gap per call, so the stick glides: towards 1 it goes 0.2, 0.36, 0.488.
    for (int k = 0; k < 2; ++k) g.stick1[k] += (g.target1[k] - g.stick1[k]) * 0.2f;
    wander(g.stick2, kProb[7][0], kProb[7][1]);

    if (t & 0x200) {
        const int w = int(screen_width()), h = int(screen_height());
        if (!(g.touch & 0x200)) {
            g.pos[0] = int16_t(draw_range(w));
            g.pos[1] = int16_t(draw_range(h));
        }
        const float r = draw();
        if (g.drag[0] == 0 && g.drag[1] == 0) {
            if (r <= kProb[9][0]) {
                g.drag[0] = int16_t(draw_range(61) - 30);
                g.drag[1] = int16_t(draw_range(61) - 30);
            }
        } else if (r <= kProb[9][1]) {
            g.drag[0] = g.drag[1] = 0;
        }
        g.pos[0] = clamp(g.pos[0] + g.drag[0], w > 0 ? w - 1 : 0);
        g.pos[1] = clamp(g.pos[1] + g.drag[1], h > 0 ? h - 1 : 0);
    }
    uint32_t tw = t;
    if ((t & 0x200) && !(g.touch & 0x200)) tw |= 0x400;
    if (!(t & 0x200) && (g.touch & 0x200)) tw |= 0x800;

    if (main) {
        main->buttons = m;
        main->x = g.stick1[0];
        main->y = g.stick1[1];
    }
    if (second) {
        second->buttons = s;
        second->x = g.stick2[0];
        second->y = g.stick2[1];
        for (auto& p : second->pairs) {
            p[0] = int16_t(g.stick2[0] * 50.0f);
            p[1] = int16_t(g.stick2[1] * 30.0f);
        }
    }
    if (touch) {
        touch->word = tw;
        touch->x = g.pos[0];
        touch->y = g.pos[1];
    }
    g.main = m;
    g.second = s;
    g.touch = t;
    return true;
}

#else

bool random_input_built() { return false; }
void random_input_reset() {}
bool random_input_generate(RandomControls*, RandomControls*, RandomTouch*) { return false; }

#endif
