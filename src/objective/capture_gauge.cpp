#include "objective/capture_gauge.h"

#include <cmath>

bool capture_beep_step(CaptureBeep& b, float gain, float fill, int32_t now_ms) {
    if (gain > 0.0f && std::isfinite(gain)) {
        // Signed difference: the clock may wrap; no time at all means the fastest rate.
        const int32_t elapsed = int32_t(uint32_t(now_ms) - uint32_t(b.last_gain_ms));
        int beeps = 5;
        if (elapsed > 0) {
            const float rate = gain / float(elapsed) * 1000.0f;
            beeps = rate < 0.15f ? 2 : rate < 0.2f ? 3 : rate < 0.25f ? 4 : 5;
        }
        b.last_gain_ms = now_ms;
        b.left = beeps;
        b.interval_ms = 400 / beeps;
    }
    if (fill >= 1.0f) b.left = 0;
    if (int32_t(uint32_t(now_ms) - uint32_t(b.next_ms)) >= 0 && b.left > 0) {
        --b.left;
        b.next_ms = now_ms + b.interval_ms;
        return true;
    }
    return false;
}

void capture_beep_reset(CaptureBeep& b) { b.interval_ms = 0; }
