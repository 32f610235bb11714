// The scouter probe: a reconnaissance probe a player launches. It climbs, cruises where its
// owner steers it, and scores every enemy player it detects once for its owner. The world
// it flies through (players, teams, the field, forms and effects) is asked through
// ScouterLinks; every link may be null (nothing found, nothing sent).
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

struct ScouterLinks {
    bool (*owner_here)(int owner) = nullptr;                 // the owner is simulated on this cabinet
    bool (*owner_shown)(int owner) = nullptr;                // the own or master player, simulated here
    // A player that may be detected (entered, alive for detection, not the owner, not on
    // the owner's team), with its position.
    bool (*detectable)(int owner, int player, float pos[3]) = nullptr;
    bool (*visible_from)(const float from[3], const float to[3]) = nullptr;  // kind 1
    bool (*is_friend)(int player) = nullptr;                 // a friend of this cabinet
    void (*place_body)(const Scouter& s) = nullptr;
    void (*release_body)(const Scouter& s) = nullptr;
    void (*end_effects)(const float pos[3]) = nullptr;       // shock wave 50 and impact 81
    void (*send)(const Scouter& s) = nullptr;
    float (*frame_seconds)() = nullptr;                      // null: 1/60
    // The owner's input (false: none this frame).
    bool (*read_input)(int owner, ScouterInput* out) = nullptr;
    // Whether a sphere touches the field (null: nothing is touched).
    bool (*field_touch)(const float pos[3], float radius) = nullptr;
    // Draws the probe's model at its position and angles (null: not drawn).
    void (*draw_model)(const Scouter& s) = nullptr;
};
void scouter_set_links(const ScouterLinks& links);

void scouter_update(Scouter* s);
void scouter_destroy(Scouter* s);
void scouter_move_and_detect(Scouter* s);
void scouter_move(Scouter* s);
void scouter_detect(Scouter* s);
bool scouter_apply_received(Scouter* s);
void scouter_send(Scouter* s);
// Applies the owner's input (owner's cabinet, flying and valid); a step into the field
// ends the flight.
void scouter_steer(Scouter* s);
// Draws the probe while it is active and flying.
void scouter_draw(const Scouter* s);
