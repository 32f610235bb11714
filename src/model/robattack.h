// Robot attack data (rom/rob_attack_data.bin: per-motion attack records for the part
// actions) and the attack-pose table built at start-up by playing the attack motions on a
// scratch model. Main thread only.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/mat.h"

constexpr size_t ROB_ATTACK_RECORD = 76;

struct RobAttackEntry {
    int32_t motion_id = -1;
    std::string name;
    std::vector<const uint8_t*> records;  // 76 bytes each, inside the held image
};

// The six pointer fields of a record (bytes 32, 40, ..., 72) as offsets into the image,
// each checked to lie inside it (0 = none).
bool rob_attack_parse(const uint8_t* data, size_t size, int32_t (*motion_of)(const char*),
                      std::vector<RobAttackEntry>& out, std::string& err);
bool rob_attack_data_load();
bool rob_attack_data_load_from(const uint8_t* data, size_t size, int32_t (*motion_of)(const char*));
void rob_attack_data_free();
const RobAttackEntry* rob_attack_find(uint32_t motion_id);  // binary search on the motion id
// Curve k (0..5: position x, y, z, rotation x, y, z) of a record of the held image at
// frame t; 0 when the curve has no keys or its keys do not lie inside the image.
float rob_attack_curve_eval(const uint8_t* record, int k, float t);

struct RobAttackPose {
    uint32_t motion;
    float frame;
    Vec3 pos, angles;
};
// Sorted by motion id ascending and, within one id, frame descending.
void rob_attack_pose_sort(std::vector<RobAttackPose>& table);
int rob_attack_pose_build();  // plays stance-B's attack motions; the table's size
bool rob_attack_pose_find(uint32_t motion, Vec3* pos, float frame, float* out_frame, Vec3* angles);
void rob_attack_pose_install(std::vector<RobAttackPose> table);  // tests
void rob_attack_pose_free();
