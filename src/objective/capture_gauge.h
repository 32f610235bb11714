// The capture gauge of this cabinet's player: while he stands in a control point or a
// recon facility, eight layouts show the bar, its glow, the facility's owner badge, the
// change flash, the entry flourish, the capturing/captured caption and the check and
// lock marks; a beep run of 2..5 beeps at 200..80 ms follows the gain rate and a full
// gauge stops it. Main thread only.
#pragma once
#include <cstdint>

struct AetObj;
struct StageInfoTaskWork;

struct CaptureBeep {
    int32_t last_gain_ms = 0;
    int32_t beep_interval_ms = 0;
    int32_t next_beep_ms = 0;
    int32_t beeps_left = 0;
};

constexpr int CAPTURE_GAUGE_SLOTS = 8;
struct CaptureGaugeSlot {
    AetObj* layout = nullptr;
    int32_t step = 0;
    int32_t shown = 0;  // slot 2: the owner badged; slot 4: the flourish played
};

// Layout ids of the gauge compositions (battle kind 6 has its own).
constexpr uint32_t CAPTURE_GAUGE_LAYOUT = 0x20004, CAPTURE_GAUGE_LAYOUT_K6 = 0x20083;

// One update: `gain` is the gauge's move toward the player since the last update, `fill`
// the gauge toward the player (1 full), `now_ms` the network clock. True when a beep
// plays now (cue 67204 for a recon facility, 67198 for a control point).
bool capture_beep_step(CaptureBeep& b, float gain, float fill, int32_t now_ms);
// Reset on leaving the objective.
void capture_beep_reset(CaptureBeep& b);

void capture_gauge_setup(StageInfoTaskWork& w);
void capture_gauge_update(StageInfoTaskWork& w);
void capture_gauge_free(StageInfoTaskWork& w);
void capture_gauge_draw(StageInfoTaskWork& w);
// The marks: a point behind the attacker's front line (check) or beyond it on the
// defenders' side, or closed by the co-op rules (lock). False for anything but a point.
bool capture_check_blocked(int s);
bool capture_lock_blocked(int s);
