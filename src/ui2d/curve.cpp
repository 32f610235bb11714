// Cubic Hermite evaluation of layout tracks and splines.
#include "ui2d/curve.h"

namespace {
// Evaluates key-frame curves as cubic Hermite segments. Both evaluators hold the end values
// outside the key range, bisect for the segment around t, and blend its two values and slopes.
// Tangents are slopes per unit of time, so they are scaled by the segment's length.
float hermite(float s, float v0, float v1, float d0, float d1) {
    const float s2 = s * s, s3 = s2 * s;
    return (2 * s3 - 3 * s2 + 1) * v0 + (3 * s2 - 2 * s3) * v1 + d0 * (s3 - 2 * s2 + s) + d1 * (s3 - s2);
}
}  // namespace

float aet_track_eval(const AetTrack& track, float t) {
    const uint32_t n = track.count;
    if (n == 0 || !track.data) return 0.f;
    if (n == 1) return track.data[0];
    const float* time = track.data;
    const float* vm = track.data + n;  // (value, tangent) pairs
    if (t <= time[0]) return vm[0];
    if (t >= time[n - 1]) return vm[2 * (n - 1)];
    uint32_t lo = 0, hi = n - 1;
    // Keeps time[lo] <= t < time[hi], which the two early returns establish, so the divisor d is
    // positive.
    while (hi - lo > 1) {
        const uint32_t mid = (lo + hi) / 2;
        if (time[mid] <= t) lo = mid;
        else hi = mid;
    }
    const float d = time[hi] - time[lo];
    const float s = (t - time[lo]) / d;
    return hermite(s, vm[2 * lo], vm[2 * hi], d * vm[2 * lo + 1], d * vm[2 * hi + 1]);
}

float spline_eval(const SplineCurve* curve, float t) {
    if (!curve || curve->count <= 0 || !curve->keys) return 0.f;  // no keys: nothing to follow
    const SplineKey* k = curve->keys;
    const int n = curve->count;
    if (t > k[n - 1].time) return k[n - 1].value;
    if (k[0].time > t) return k[0].value;
    int lo = 0, hi = n - 1;
    while (hi - lo > 1) {
        const int mid = (lo + hi) / 2;
        if (k[mid].time >= t) hi = mid;
        else lo = mid;
    }
    // Happens only with a single key, where there is no second key to blend with.
    if (lo == hi) return k[lo].value;
    const float b = t - k[lo].time;
    const float span = k[hi].time - k[lo].time;
    if (!(span > 0.f)) return k[lo].value;  // two keys at one time: no segment to cross
    const float s = b / span;
    // b equals s * span, so the tangent terms already carry the segment's length.
    return (2 * s * s * s - 3 * s * s + 1) * k[lo].value + (3 * s * s - 2 * s * s * s) * k[hi].value +
           b * (1 - s) * (1 - s) * k[lo].out_tangent + b * (s * s - s) * k[hi].in_tangent;
}
