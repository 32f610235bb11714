// The stage layer's imports with their working defaults: enemy group 0 without the variant;
// no effect system, no camera, no players, no cut-scene; the stage objects never quiet.
#include "stage/stage_imports.h"


namespace {

int group_0(int) { return 0; }
bool no_variant() { return false; }
bool no_effects() { return false; }
void* no_effect(int, uint32_t, int, int32_t, bool) { return nullptr; }
void effect_left(void*) {}
void effect_not_moved(void*, const Vec3&) {}
void effect_rate_left(void*, float, bool) {}
void effect_plane_left(void*, const float*) {}
bool eye_at_origin(Vec3* eye) {
    // The answer is false only when there is nowhere to write the position.
    if (eye) *eye = Vec3{0, 0, 0};
    return eye != nullptr;
}
bool no_camera(Mat4*) { return false; }
bool all_visible(const Vec3&, float) { return true; }
int32_t no_locator(uint32_t, int) { return 0; }
bool no_player(int, Vec3*) { return false; }
uint32_t no_model(int, int) { return 0; }
uint32_t no_prop_model(int) { return 0; }
int no_objective_ids(int, uint32_t[8]) { return 0; }
// Passes the test without writing the height, so a caller must set its own value beforehand.
bool no_decoration(const Vec3&, float*) { return true; }
void nothing() {}
bool not_muted() { return false; }
void nobody_told(int) {}
bool turrets_free() { return false; }
bool core_closed(int) { return false; }
// Writes eight floats, four ones then four zeros, so colour must have room for all of them; weight
// may be null.
void white_team(int, float colour[8], float* weight) {
    const float white[8] = {1, 1, 1, 1, 0, 0, 0, 0};
    for (int i = 0; i < 8; ++i) colour[i] = white[i];
    if (weight) *weight = 1.0f;
}

// Leaves all three outputs as they were; they mean nothing after a false.
bool no_scene_clock(uint32_t*, uint32_t*, int32_t*) { return false; }

StageImports make_defaults() {
    // Starts every entry as null. An import added to StageImports needs a line below, or calling
    // it before a real function is installed would go through a null pointer.
    StageImports t{};
    t.enemy_group = group_0;
    t.enemy_variant = no_variant;
    t.effects_running = no_effects;
    t.scene_effect_spawn = no_effect;
    t.scene_effect_stop = effect_left;
    t.scene_effect_move = effect_not_moved;
    t.scene_effect_rate = effect_rate_left;
    t.scene_effect_plane = effect_plane_left;
    t.camera_eye = eye_at_origin;
    t.camera_to_world = no_camera;
    t.sphere_visible = all_visible;
    t.node_locator = no_locator;
    t.player_entered_at = no_player;
    t.object_model = no_model;
    t.prop_model = no_prop_model;
    t.objective_object_ids = no_objective_ids;
    t.decoration_ground = no_decoration;
    t.core_open = core_closed;
    t.team_colour = white_team;
    t.refresh_markers = nothing;
    t.muted = not_muted;
    t.bot_notice_aimed = nobody_told;
    t.turrets_held = turrets_free;
    t.scene_clock = no_scene_clock;
    return t;
}

}  // namespace

// Made on first use: start-up and the tests may ask before static set-up is done.
const StageImports& stage_imports_defaults() {
    static const StageImports t = make_defaults();
    return t;
}

// A writable copy of the defaults, made on the first call. Replacing an entry here changes what
// every later caller gets but leaves stage_imports_defaults intact, so an entry can be restored
// from there.
StageImports& stage_imports() {
    static StageImports t = stage_imports_defaults();
    return t;
}
