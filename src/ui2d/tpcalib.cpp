// Touch calibration table, conversion and the end of a manual calibration.
#include "ui2d/tpcalib.h"

#include <cstring>

#include "base/bytes.h"
#include "base/log.h"

namespace {

// Maps raw touch panel readings to sub-monitor pixels through a live five-point table, with each
// axis interpolated on its own. Conversion, the finishing step and the log dump share that table,
// and the first two also depend on the screen maxima. tpc_finish_calibration works in place, so
// the measured table and the maxima must both be set before it runs. Encoding and decoding work on
// the caller's table and leave the live one alone.
const TPCalibrationData kDefault = {{
    {{326, 0}, {332, 0}},
    {{1174, 255}, {1176, 149}},
    {{2046, 511}, {1987, 299}},
    {{2941, 767}, {2808, 449}},
    {{3803, 1023}, {3641, 599}},
}};

TPCalibrationData g_live = kDefault;
int g_width = 1024, g_height = 600;
float g_max_x = 1023, g_max_y = 599;

TPCalibrationPair& pair(TPCalibrationPoint& p, int axis) { return axis == 0 ? p.x : p.y; }

float convert(int axis, float raw_f, float max) {
    const int16_t raw = int16_t(int(raw_f));
    // Starts from the two end points and narrows to the nearest table points on either side. With
    // the default table, raw x 760 falls between (326, 0) and (1174, 255) and gives 434 * 255 /
    // 848, pixel 130.
    TPCalibrationPair low = pair(g_live.point[0], axis), high = pair(g_live.point[4], axis);
    for (int i = 1; i <= 3; ++i) {
        const TPCalibrationPair p = pair(g_live.point[i], axis);
        if (p.raw > low.raw && p.raw < raw) low = p;
        if (p.raw < high.raw && p.raw > raw) high = p;
    }
    float screen = low.screen;
    // Equal raw values, as in a cleared table, would divide by zero; the low point's pixel stands
    // instead.
    if (high.raw != low.raw)
        screen = float(raw - low.raw) * float(high.screen - low.screen) / float(high.raw - low.raw) + float(low.screen);
    int v = int(int16_t(int(screen)));
    if (v < 0) v = 0;
    if (v > max) v = int(max);
    return float(v);
}

int16_t clamp_raw(float v) {
    int r = int(int16_t(int(v)));
    return int16_t(r < 0 ? 0 : (r > 4095 ? 4095 : r));
}

}  // namespace

void tpc_set_screen_size(int width, int height) {
    // The maxima keep their old values until tpc_update_screen_max runs; a size below 1 becomes 1,
    // so they cannot turn negative.
    g_width = width > 0 ? width : 1;
    g_height = height > 0 ? height : 1;
}
void tpc_update_screen_max() {
    g_max_x = float(g_width - 1);
    g_max_y = float(g_height - 1);
}
void tpc_get_screen_max(float* x, float* y) {
    if (x) *x = g_max_x;
    if (y) *y = g_max_y;
}
void tpc_clear_screen_max() { g_max_x = g_max_y = 0; }

void tpc_default_data(TPCalibrationData* out) {
    if (out) *out = kDefault;
}
void tpc_set_live(const TPCalibrationData* table) {
    if (table) g_live = *table;
}
void tpc_get_live(TPCalibrationData* out) {
    if (out) *out = g_live;
}
void tpc_clear_live() { std::memset(&g_live, 0, sizeof g_live); }

void tpc_raw_to_screen(float* out, const float* raw) {
    if (!out || !raw) return;
    out[0] = convert(0, raw[0], g_max_x);
    out[1] = convert(1, raw[1], g_max_y);
}

void tpc_finish_calibration() {
    for (int axis = 0; axis < 2; ++axis) {
        for (int i = 0; i < 4; ++i)
            for (int j = i + 1; j < 5; ++j) {
                TPCalibrationPair& a = pair(g_live.point[i], axis);
                TPCalibrationPair& b = pair(g_live.point[j], axis);
                // Swaps whole pairs of one axis, so a raw value keeps its pixel while x and y are
                // ordered separately.
                if (a.screen > b.screen) {
                    const TPCalibrationPair t = a;
                    a = b;
                    b = t;
                }
            }
        TPCalibrationPair& p0 = pair(g_live.point[0], axis);
        const TPCalibrationPair p1 = pair(g_live.point[1], axis);
        float r0 = p0.raw;
        // Follows the line through the two lowest points down to pixel 0: (400, 50) and (1200,
        // 250) give raw 200. Equal pixels would divide by zero and keep the raw value.
        if (p1.screen != p0.screen)
            r0 = float(p0.raw) + float(p1.raw - p0.raw) * float(0 - p0.screen) / float(p1.screen - p0.screen);
        p0 = {clamp_raw(r0), 0};
        const TPCalibrationPair p3 = pair(g_live.point[3], axis);
        TPCalibrationPair& p4 = pair(g_live.point[4], axis);
        const int max = int(axis == 0 ? g_max_x : g_max_y);
        float r4 = p3.raw;
        if (p4.screen != p3.screen)
            r4 = float(p3.raw) + float(max - p3.screen) * float(p4.raw - p3.raw) / float(p4.screen - p3.screen);
        p4 = {clamp_raw(r4), int16_t(max)};
    }
}

void tpc_dump_to_log() {
    log_print(5, "static const TPCalibrationData default_calib_data[TPC_POINT_MAX] = {\n");
    for (const TPCalibrationPoint& p : g_live.point)
        log_print(5, "\t{{0x%04x, 0x%04x}, {0x%04x, 0x%04x}},\n", unsigned(uint16_t(p.x.raw)),
                  unsigned(uint16_t(p.x.screen)), unsigned(uint16_t(p.y.raw)), unsigned(uint16_t(p.y.screen)));
    log_print(5, "};\n");
}

void tpc_encode(const TPCalibrationData& d, uint8_t out[40]) {
    for (int i = 0; i < TPC_POINT_MAX; ++i) {
        const TPCalibrationPoint& p = d.point[i];
        // Point i starts at byte 8 * i in this order, so y.raw of point 1 is at byte 12;
        // tpc_decode reads the same layout.
        const int16_t v[4] = {p.x.raw, p.x.screen, p.y.raw, p.y.screen};
        for (int k = 0; k < 4; ++k) bytes::put_u16le(out + 8 * i + 2 * k, uint16_t(v[k]));
    }
}

void tpc_decode(const uint8_t in[40], TPCalibrationData* d) {
    if (!d) return;
    for (int i = 0; i < TPC_POINT_MAX; ++i) {
        int16_t v[4];
        for (int k = 0; k < 4; ++k) v[k] = int16_t(bytes::get_u16le(in + 8 * i + 2 * k));
        d->point[i] = {{v[0], v[1]}, {v[2], v[3]}};
    }
}
