// The boss effect of the co-operative events: the enemy code (or, in cut-scene mode, the
// cut-scene player) writes the boss's situation every frame through the effect id and the
// effect turns it into particles, lights, sounds, extra models, colour pulses, camera
// shakes and environment requests. In cut-scene mode the effect creates and animates the
// boss models itself.
#pragma once
#include <cstdint>

#include "base/mat.h"
#include "effect/effect_manager.h"
#include "effect/fade.h"
#include "model/scnobj.h"

struct SoundRequest;

// What the boss hands the scene environment (the renderer's own use of these values on screen
// is its business): the environment preset and anchor with the priority of the request that
// took them, the reference height, the shadow light record, the boss-dimming weight and the
// warning's environment level. The feature switch gates the preset requests.
struct EfcBossSceneEnv {
    bool feature_on = true;
    int32_t preset = 0;
    int32_t priority = -1;  // of the request that took the preset; -1 none yet
    Vec3 anchor{0, 0, 0}, anchor_angles{0, 0, 0};
    float reference_height = 0;
    bool shadow_light_used = false;
    Vec3 shadow_light_pos{0, 0, 0};
    int32_t shadow_light_kind = 0;
    float dimming = 0;  // 0..1, written every frame the boss effect runs
    int32_t level = 0;
    float level_weight = 0;
    Vec3 level_at{0, 0, 0};
};
EfcBossSceneEnv& efc_boss_scene_env();
void efc_boss_scene_env_reset();
// A preset (clamped to 0..3) with its anchor, taken when the feature is on and the priority is
// not below the current one; true when it took.
bool efc_boss_env_request(int preset, const Vec3& anchor, const Vec3& angles, int priority);

struct EfcEneBossArgs {
    LocatorTriple attach;
    int32_t spawn_group = 2;
    int32_t boss_type = 0;
    OsoHandle main = 0, second = 0, third = 0;
    float size = 30.0f;
    uint8_t cutscene = 0;
};
uint32_t efc_spawn_ene_boss(const EfcEneBossArgs& a);
// The visual bullet's muzzle callback: preset node n (0..7) of the model's muzzle table
// (table 0), entry 0 when n has none; false for n outside 0..7 or no such node.
bool efc_boss_muzzle_node(uint32_t model, uint8_t n, Mat4* out);

// What the driver writes (bits are ORed in; the others are copied).
struct EfcEneBossInput {
    int32_t phase = 0;
    uint32_t bits = 0;
    Vec3 pos{0, 0, 0}, angles{0, 0, 0};
    float glow = 0;
    int32_t piece_count = 0;  // with bit 15
    float muzzle_angle = 0;   // with bit 7
    Vec3 aim{0, 0, 0};
    bool impact = false;      // with bit 2: the impact matrix, countdown and total
    Mat4 impact_matrix;
    float impact_countdown = 0;
};
bool efc_ene_boss_write(uint32_t id, const EfcEneBossInput& in);
// Cut-scene mode: without a name the boss position and angles, with a name that part.
bool efc_boss_scene_set_transform(uint32_t id, const char* part, const Vec3& pos, const Vec3& angles);
bool efc_boss_set_fade_level(uint32_t id, float level);
void efc_attach_boss_flare(OsoHandle model);

struct EfcBossType {
    uint32_t main[2], second[2], third[2];
    uint8_t second_bottom;
    uint32_t weapon_a[2];
    const char* weapon_a_fmt;
    uint32_t weapon_b[2];
    const char* weapon_b_fmt;
    uint32_t third_att[2];
    const char* third_fmt;
    uint32_t aura;
    uint32_t muzzle[2];
    uint32_t leg;
    int32_t hatch_row;
    uint8_t motion_burst, aura_on, shadow_switch, inner_switch, camera_boxes;
    float shadow_height;
    int32_t shadow_kind;
    int32_t env_preset;
    float ref_height;
    const char* ring_node;
    int32_t beam, charge, impact;
    int32_t shot_arms;
    uint32_t flash;
    uint8_t impact_loop;
    int32_t impact_cue;
    float pieces_height;
    int32_t ring_rise;
    int32_t inside_light;
    int32_t beam_light;
    int32_t warning;
};
const EfcBossType& efc_boss_type(int type);  // clamped to 0..1

class EfcEneBoss : public Effect {
public:
    explicit EfcEneBoss(const EfcEneBossArgs& a) : args(a) {}
    int start() override;
    int update() override;
    int finish() override;

    EfcEneBossArgs args;
    uint8_t first_update = 1, hidden = 0, cam_inside = 0, cam_in_box = 0;
    float step = 0;
    int32_t phase = 0, prev_phase = 0;
    uint32_t bits = 0, prev_bits = 0, phase_word = 0;
    Vec3 pos{0, 0, 0}, angles{0, 0, 0};
    Mat4 body, bottom;
    Vec3 bottom_pos{0, 0, 0}, bottom_angles{0, 0, 0};
    Vec3 last_camera{0, 0, 0};
    struct Hatch {
        uint8_t state = 0;
        uint32_t emitter = 0, extra = 0;
    } hatch[16];
    const char* last_burst = nullptr;
    uint32_t burst[4] = {};
    float aura_level = 0;
    OsoHandle aura = 0;
    float ring_level = 0;
    uint8_t ring_shown = 0;
    OsoHandle ring = 0;
    uint32_t ring_emitter = 0, beam_emitter = 0, beam_light = 0;
    float beam_level = 0;
    uint32_t charge_emitter = 0;
    float charge_level = 0;
    OsoHandle flash = 0;
    uint32_t bullet = 0;  // the visual bullet's slot handle (0 none)
    uint32_t glare = 0;   // the main gun's glare point (0 none)
    uint32_t impact_emitter = 0;
    uint8_t shot_pending = 0;
    float impact_total = 0, impact_countdown = 0;
    Mat4 impact_matrix;
    SoundRequest* impact_sound = nullptr;
    Vec3 aim{0, 0, 0};
    uint32_t searchlight = 0, warning_emitter = 0, searchlight_light = 0, flash_light = 0;
    float warning_level = 0;
    OsoHandle muzzle[2] = {0, 0};
    float muzzle_angle = 0;
    OsoHandle leg = 0;
    struct Leg {
        uint32_t emitter = 0;
        float level = 0;
    } legs[4];
    float shake_timer = 0;
    Vec3 shake_pos{0, 0, 0};
    uint8_t strong_shake = 0;
    float swell_level = 0;
    OsoHandle pieces = 0;
    int32_t piece_count = 0;
    uint8_t piece_played[6] = {};
    float glow = 0;
    EfcColorPulse pulse[3];
    float inside_timer = 0, inside_weight = 0;
    float eye = 1.0f;
    OsoHandle weapon_a[20] = {}, weapon_b[4] = {}, third_att[4] = {};
    float fade_level = 1.0f;
    OsoHandle core_model = 0;
    uint32_t core_effect = 0;
    // What the last update handed on (tests and the debug view read it).
    EfcFade last_fade;
    bool fade_used = false;

    const EfcBossType& row() const { return efc_boss_type(args.boss_type); }
    bool rises(uint32_t bit) const { return (bits & bit) && !(prev_bits & bit); }

private:
    void efc_boss_frame_matrices();
    void efc_boss_camera_inside();
    void efc_boss_hatch_emitters();
    void efc_boss_motion_burst();
    void efc_boss_aura();
    void efc_boss_ring();
    void efc_boss_main_gun();
    void release_glare();
    void efc_boss_searchlight();
    void efc_boss_muzzle_models();
    void efc_boss_leg_glow();
    void efc_boss_hit_swell();
    void efc_boss_drop_pieces();
    void efc_boss_environment();
    void efc_boss_inside_environment();
    void efc_boss_scene_create();
    void efc_boss_scene_update();
    void efc_boss_scene_destroy();
    void efc_boss_place_model(OsoHandle h, const EfcFade* fade, const Mat4& m);
    void shake(float strength, int busy_from);
};
