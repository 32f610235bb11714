// Cue ids of the sound data that several screens play for the same thing.
#pragma once
#include <cstdint>

constexpr int32_t kCueWindowOpen = 65742;   // a window, panel or tab opens (or grows)
constexpr int32_t kCueWindowClose = 65765;  // it closes (or shrinks back)
constexpr int32_t kCueZoom = 65750;         // a view zooms in or out one step
