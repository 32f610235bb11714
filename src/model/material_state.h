// The material state records scene objects and robot models share: the fade/flash record,
// the colour pulse and the texture scroll.
#pragma once
#include <cstdint>

struct OsoFade {
    uint8_t requested = 0, current = 0, flag = 1, spare = 0;
    float timer = 0, level = 1, floor = 0, output = 1;
};
struct OsoColourAnim {
    float colour[4] = {1, 1, 1, 1};
    float speed = 0;
    float a[4] = {1, 1, 1, 1}, b[4] = {1, 1, 1, 1};
    float phase = 0;
};
// The side colour sets of a material override: strength and both colours (0 blue, the
// viewer's side; 1 red, the other side; 100 white; 101 yellow; any other plain with
// strength 0). The four factors and the last value are left as they are.
void core_get_team_colour(OsoColourAnim& rec, int set);
struct OsoScroll {
    float speed = 0;
    uint16_t u = 0, v = 0;
};
