// The random input generator: a development aid that plays the cabinet by itself when debug
// flag bit 32 is set. Random presses of six buttons, two wandering sticks and a random touch
// with dragging. Built only into debug builds; elsewhere it answers false and writes nothing.
#pragma once
#include <cstdint>

struct RandomControls {
    uint32_t buttons = 0;  // 0x200, 0x400, 0x800
    float x = 0, y = 0;
    int16_t pairs[2][2] = {};  // the second stick as x * 50, y * 30, twice
};
struct RandomTouch {
    uint32_t word = 0;  // 0x200 touching, 0x400 began, 0x800 ended
    int16_t x = 0, y = 0;
};

bool random_input_built();
bool random_input_generate(RandomControls* main, RandomControls* second, RandomTouch* touch);
void random_input_reset();
