// Shared helpers of the marker files (not for other subsystems).
#pragma once
#include <list>

#include "field/field_links.h"
#include "field/marker.h"
#include "field/marker_links.h"

struct MarkerList {
    std::list<MarkerWork> records;  // stable addresses while others are added
};

namespace marker_detail {
inline bool player_ok(int p) { return p >= 0 && p < MARKER_PLAYERS; }
int my_player();           // this cabinet's player id, -1 none
bool here(int player);     // simulated here
int team_of(int player);   // -1 none
bool friendly_fire();
bool coop_battle();
float frames_of(float seconds);
void send(AbstractNetForm& form, int player_id);
void set_state(MarkerWork& m, int state);
MarkerTaskWork* work();
}  // namespace marker_detail
