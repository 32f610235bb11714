// What the target-info list reads of the battle: the points of the objects behind the
// handles, the machines, markers, items and control points, the own robot's factors and
// the happenings. Plain calls to the owners; the list's pieces share them.
#pragma once
#include <cstdint>

struct Vec3;
struct Mat4;

namespace tgw {
// 0 anchor, 1 base point, 3 capture marker point, 5 sight point of the object behind a handle.
bool handle_point(uint32_t handle, int kind, Vec3* out);
bool handle_part_matrix(uint32_t handle, int part, Mat4* out);
bool line_blocked(const Vec3& a, const Vec3& b, uint32_t ignore0, uint32_t ignore1, int mode);
bool fog_density(const Vec3& p, float* out);
bool weather_mode1();
bool tutorial_running();
float range_scale();
float item_sight();
uint8_t assembly_flag();
float view_scale();
bool happening_running(int type);
bool inside_coop_area();
bool sensor_condition();
int machine_seats(int key);
int machine_riding_count(int key);
int machine_driver(int key);
int machine_type_class(int key);
bool machine_aimable(int key);
int player_machine(int player);
bool field_marker_exists(int robot_id);
int field_object_kind(int id);
bool field_object_active(int id);
const char* enemy_name(int id);         // a zako unit's
const char* enemy_object_name(int id);  // an enemy object's
int enemy_object_state(int id);  // 3 when it cannot be found
const char* stage_info_name(int index);
int item_type(int id);
const char* arms_name(int type);
bool item_recyclable(int id);
int control_core_state(int id);
int control_point_letter(int id);
bool sight_offset(float out[2]);
int tag_level(int player);
int tag_points(int player);
int rank_byte(int player);
bool marker_timer(int id, int* seconds, int* cls);
int item_seconds(int id);
}  // namespace tgw
