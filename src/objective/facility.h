// Recon facilities: up to eight capturable spheres of a stage, objectives 20..27 of the
// stage-information table. Each has a main model coloured by its owner, a ring tinted with
// the gauge, a burst when the gauge reaches a side, an owned loop and gain/loss cues, a
// target-info entry and a capture notice. They may ride on moving stage objects. The
// stage-information task owns the records and calls these. Main thread only.
#pragma once
#include <cstdint>

#include "base/mat.h"

constexpr int FACILITY_MAX = 8;

struct ReconFacility {
    int32_t objective = -1;  // 20 + n
    uint32_t handle = 0;     // 0xC1800000 | n
    uint32_t model = 0, ring_model = 0, burst_model = 0;
    float radius = 0;
    float shown_gauge = 0;
    int32_t shown_owner = -1;
    Vec3 pos{0, 0, 0}, rot{0, 0, 0};
    Vec3 base_pos{0, 0, 0}, base_rot{0, 0, 0};
    void* loop_sound = nullptr;
    int32_t attach_object = -1;  // id of the stage object ridden on, -1 none
};

struct StageInfoTaskWork;

constexpr uint32_t FACILITY_OBJ_MAIN = 0x602300;

void facility_build_all(StageInfoTaskWork& w);
void facility_create(int n, ReconFacility& f, int owner, float radius, const Vec3& pos, const Vec3& rot,
                     int32_t object);
void facility_update(ReconFacility& f);
void facility_free_all(StageInfoTaskWork& w);
ReconFacility* facility_get_record(int n);  // null without a live table or outside the facilities
int facility_first_occupant(const ReconFacility& f);
void facility_post_capture_notice(int n);
const char* facility_name(int n);
// The first facility whose sphere holds pos (strictly inside), -1 none.
int facility_at(const StageInfoTaskWork& w, const Vec3& pos);
