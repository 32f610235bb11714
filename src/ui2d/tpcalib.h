// The touch panel's calibration: five points pairing raw panel coordinates (0..4095)
// with sub-monitor pixels, the live table the panel's device task converts with, and
// the finishing step of a manual calibration. Main thread only.
#pragma once
#include <cstdint>

constexpr int TPC_POINT_MAX = 5;
struct TPCalibrationPair {
    int16_t raw, screen;
};
struct TPCalibrationPoint {
    TPCalibrationPair x, y;
};
struct TPCalibrationData {
    TPCalibrationPoint point[TPC_POINT_MAX];
};

// The sub-monitor's size in pixels (1024 x 600 until told otherwise); the screen
// maxima are one less.
void tpc_set_screen_size(int width, int height);
void tpc_update_screen_max();
void tpc_get_screen_max(float* x, float* y);
void tpc_clear_screen_max();
void tpc_default_data(TPCalibrationData* out);
void tpc_set_live(const TPCalibrationData* table);
void tpc_get_live(TPCalibrationData* out);
void tpc_clear_live();
// raw: two floats; out: two floats in pixels, limited to 0..maximum.
void tpc_raw_to_screen(float* out, const float* raw);
// Sorts the live table by screen coordinate and extrapolates its end points to the
// screen edges.
void tpc_finish_calibration();
void tpc_dump_to_log();
// The 40-byte record form (operator setting bytes 68..107), little-endian.
void tpc_encode(const TPCalibrationData& d, uint8_t out[40]);
void tpc_decode(const uint8_t in[40], TPCalibrationData* d);
