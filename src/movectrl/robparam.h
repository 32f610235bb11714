// Robot parameters: rom/rob_param.bin (a common block and two rows: ordinary robots
// and robots of kind 3), its built-in defaults, the wider in-memory row, the per-frame
// effective values from a robot's assembly, damping, the five-frame prediction and the
// landing impact. Main thread.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct Vec3;

constexpr int ROBPARAM_COMMON_WORDS = 39;
constexpr size_t ROBPARAM_COMMON_SIZE = 156;
constexpr int ROBPARAM_ROW_VALUES = 111;
constexpr size_t ROBPARAM_ROW_SIZE = 444;
constexpr int32_t ROBPARAM_VERSION = 2;
constexpr size_t ROBPARAM_HEADER_SIZE = 0xA4;

// 39 little-endian words, f32 or i32 by offset; read with f() or i() at the byte offset.
struct RobParamCommon {
    uint32_t word[ROBPARAM_COMMON_WORDS];
    float f(size_t ofs) const;
    int32_t i(size_t ofs) const;
};

// A row in memory: the file row's values by byte offset (the four special factors of
// bytes 0x0B4..0x0C3 moved to special_mul, their room zero), then the derived values.
struct RobParam {
    float v[ROBPARAM_ROW_VALUES];
    float drag_keep[10];
    float turn_factor, soften_height, jump_speed, motion_speed_factor, min_ground_speed_factor, gravity_scale;
    float special_mul[4];
    float& at(size_t ofs) { return v[ofs / 4]; }
    float at(size_t ofs) const { return v[ofs / 4]; }
};

// A file row: 111 values by byte offset.
struct RobParamFileRow {
    float v[ROBPARAM_ROW_VALUES];
};

// The movement values of a robot's assembly that the effective row reads.
struct RobMoveAssembly {
    float capacity_bonus1 = 0, capacity_bonus2 = 0;
    float weight_factor = 1;  // load factor of the extra load
    float overload_penalty = 0;
    float posture_bonus1 = 0, posture_bonus2 = 0;
    float load = 0, speed_a = 1, speed_b = 1, capacity = 0;
    float drag_mult[3] = {1, 1, 1};
    float vert_mult[4] = {1, 1, 1, 1};
    float soften_bonus = 0;
};

// Built-in values used without a usable file.
const RobParamCommon& robparam_default_common();
const RobParamFileRow& robparam_default_row(int index);

// File codec. Parse refuses a short file, a version other than 2 or rows outside it.
bool robparam_parse(const uint8_t* data, size_t size, RobParamCommon& common, RobParamFileRow rows[2], std::string& err);
std::vector<uint8_t> robparam_write(const RobParamCommon& common, const RobParamFileRow rows[2]);

// Start-up and game-start steps, and the rows built.
void robparam_load();  // keeps the image of rom/rob_param.bin when it is usable
void robparam_release();
bool robparam_has_file();
void robparam_setup();  // rebuilds the common block and both rows
void robparam_install(const RobParamCommon& common, const RobParamFileRow rows[2]);  // tests
const RobParamCommon& robparam_common();
const RobParam& robparam_row(int index);  // 0 or 1

void robparam_convert_row(RobParam& dst, const RobParamFileRow& src, const RobParamCommon& common);

// Effective values of base row b for assembly a; extra_load is the carried and held load.
void robparam_effective(RobParam& dst, const RobParam& b, const RobMoveAssembly& a, float extra_load, bool lower_posture1);
// The effective update followed by the speed scaling; returns the new motion speed factor.
float robparam_scale(RobParam& dst, const RobParam& b, const RobMoveAssembly& a, float extra_load, bool lower_posture1,
                     float s, float v, float k);

void robparam_damp(int n, Vec3* out, const Vec3& v, float a, Vec3* disp);
void robparam_predict(const Vec3& v, Vec3* v_out, const Vec3& p, Vec3* p_out, bool falling_row);
float robparam_landing_impact(float fall_speed);
