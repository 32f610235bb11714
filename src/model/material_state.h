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
struct OsoScroll {
    float speed = 0;
    uint16_t u = 0, v = 0;
};
