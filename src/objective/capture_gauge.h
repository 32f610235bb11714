// The capture beep of the capture gauge: while the shown objective's gauge gains toward
// this cabinet's player, a run of 2..5 beeps at 200..80 ms follows the gain rate; a full
// gauge stops it. Main thread only.
#pragma once
#include <cstdint>

struct CaptureBeep {
    int32_t last_gain_ms = 0;
    int32_t interval_ms = 0;
    int32_t next_ms = 0;
    int32_t left = 0;
};

// One update: `gain` is the gauge's move toward the player since the last update, `fill`
// the gauge toward the player (1 full), `now_ms` the network clock. True when a beep
// plays now (cue 67204 for a recon facility, 67198 for a control point).
bool capture_beep_step(CaptureBeep& b, float gain, float fill, int32_t now_ms);
// Reset on leaving the objective.
void capture_beep_reset(CaptureBeep& b);
