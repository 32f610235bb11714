// Key-frame curves: the packed key tracks of layout banks and the 16-byte-key splines
// other modules keep for their own curve data. Evaluation only; no storage.
#pragma once
#include <cstdint>

// A layout key track after loading: n keys; for n == 1 one constant, for n >= 2 n
// ascending times followed by n (value, tangent) pairs.
struct AetTrack {
    uint32_t count = 0;
    const float* data = nullptr;
};

struct SplineKey {
    float time, value, in_tangent, out_tangent;
};
struct SplineCurve {
    int16_t count;
    const SplineKey* keys;
};

float aet_track_eval(const AetTrack& track, float t);
float spline_eval(const SplineCurve* curve, float t);
