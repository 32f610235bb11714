// The scouter probe: a reconnaissance probe a player launches. It climbs, cruises where its
// owner steers it, and scores every enemy player it detects once for its owner. The player
// code owns one probe per player and calls its update each frame.
#pragma once
#include <cstdint>

struct ScouterReceived {
    float position[3] = {0, 0, 0};
    float angles[3] = {0, 0, 0};
    int32_t valid = 1;
    uint8_t state = 0;
    bool pending = false;
};

struct Scouter {
    int32_t active = 0;
    int32_t owner = -1;
    int32_t kind = 0;          // 0 range scouter, 1 line-of-sight scouter
    int32_t phase = 0;         // 0 launch, 1 climbing, 2 cruising
    int32_t lifetime = 0;      // frames
    uint8_t state = 0;         // 0 flying, 1 ending, 2 fading out
    int32_t valid = 1;
    uint32_t new_detections = 0;
    uint32_t detections = 0;
    float climb = 0;
    float range = 0;
    float position[3] = {0, 0, 0};
    float previous[3] = {0, 0, 0};
    float angles[3] = {0, 0, 0};  // pitch, yaw, roll
    float launch[3] = {0, 0, 0};
    float velocity[3] = {0, 0, 0};
    int32_t fade = 0;
    float climb_angle = 0;
    float speed = 0;
    int32_t missed_frames = 0;
    ScouterReceived received;
};

// The owner's steering input of one frame (stick and camera axes -1..1, buttons).
struct ScouterInput {
    float stick_x = 0, stick_y = 0;
    float camera_x = 0, camera_y = 0;
    bool up = false, down = false, forward = false;
};


void scouter_update(Scouter* s);
void scouter_destroy(Scouter* s);
void scouter_move_and_detect(Scouter* s);
void scouter_move(Scouter* s);
void scouter_detect(Scouter* s);
bool scouter_apply_received(Scouter* s);
// Applies the owner's input of this frame (owner's cabinet, flying and valid); a step
// into the field ends the flight.
void scouter_steer(Scouter* s, const ScouterInput& in);
