/*
 * Runs the emitters, scene objects and glare lights of a field marker as one effect. The marker
 * code writes state, position, progress and events through efc_marker_write; update turns the
 * state into a feature mask, starts and stops things for the bits that changed, then refreshes
 * placement, visibility and fades. Events gather between updates and are cleared at the end of
 * each one. start has to fill the node table before update reads positions from it, and finish
 * releases what update left running.
 */
#include "effect/efc_marker.h"

#include <cmath>

#include "base/numeric.h"
#include "render/exposure.h"
#include "effect/efc_callbacks.h"
#include "effect/efc_env.h"
#include "effect/efc_impact.h"
#include "effect/emitter.h"
#include "model/scnobj.h"

namespace {
// Values up to this count as zero for the motion base, the area ramp and the warning times.
constexpr float kEps = 0.00001f;
// Indexed by EfcMarkerObject, so the order has to stay deploy, area core, area field, flash ring.
constexpr uint32_t kObjectId[EMO_COUNT] = {0x301b00, 0x301a00, 0x301800, 0x301900};

// Changes one flag bit on the root node and keeps the others; without a root nothing happens.
void hide(OsoHandle h, bool hidden) {
    OsoNode* root = oso_get_node(0, oso_get_instance(h));
    if (!root) return;
    if (hidden) root->flags |= OSON_HIDDEN;
    else root->flags &= ~uint32_t(OSON_HIDDEN);
}

// The translation goes in before the rotation, so the object turns about its own position and not
// about the world origin.
void place(OsoHandle h, const Vec3& pos, const Vec3& rot) {
    if (!oso_get_instance(h)) return;
    Mat4 m;
    mat_identity(m);
    mat_translate(m, pos.x, pos.y, pos.z);
    mat_rot_zyx(m, rot.x, rot.y, rot.z);
    oso_set_node_matrix(h, 0, m);
}

OsoHandle create(uint32_t id, const Vec3& pos, const Vec3& rot) { return oso_create(id, &pos, &rot); }
}  // namespace

// A state has at most one feature. States 3, 4 and 5 share bit 1, so moving between them leaves
// the active emitter running without a restart. States such as 0, 1 and 7 have none, which stops
// whatever ran before.
uint32_t efc_marker_features(int state) {
    switch (state) {
    case 2:
        return 1u << 0;
    case 3:
    case 4:
    case 5:
        return 1u << 1;
    case 6:
        return 1u << 2;
    case 8:
        return 1u << 3;
    case 9:
        return 1u << 4;
    default:
        return 0;
    }
}

uint32_t efc_marker_spawn(const EfcMarkerArgs& a) { return efc_spawn_effect(new EfcMarker(a), efc_triple(a.attach)); }

// Returns false when the id no longer leads to a marker effect, which tells the caller that its
// effect is gone.
bool efc_marker_write(uint32_t id, const EfcMarkerInput& in) {
    auto* e = dynamic_cast<EfcMarker*>(effect_from_id(id));
    if (!e) return false;
    // Events are merged with those not yet handled, so two writes before one update lose nothing:
    // 1 followed by 4 gives 5. For the other fields the latest write wins.
    const uint32_t events = e->in.events | in.events;
    e->in = in;
    // The state is held to 0 to 12: -3 becomes 0 and 20 becomes 12, and neither of those has a
    // feature.
    e->in.state = in.state < 0 ? 0 : in.state > 12 ? 12 : in.state;
    e->in.events = events;
    return true;
}

// Refuses to start without a model instance, because all four nodes are read from it.
int EfcMarker::start() {
    if (!args.instance) return 0;
    static const int kAttach[3] = {17, 18, 20};
    node[0].callback = efc_cb_oso_node;
    node[0].first = args.instance;
    for (int i = 0; i < 3; ++i) {
        node[i + 1].callback = efc_cb_oso_node;
        node[i + 1].first = args.instance;
        // The attach codes are turned into node indices once, here. From then on node[1] stands
        // for code 17, node[2] for 18 and node[3] for 20.
        node[i + 1].second = uint32_t(oso_get_indexed_node(args.instance, kAttach[i]));
    }
    // The factors are 1/30 and 1/40, so a radius_a of 60 gives a scale of 2 and a radius_b of 40
    // gives 1.
    scale_a = args.radius_a * 0.033333335f;
    scale_b = args.radius_b * 0.025f;
    return 1;
}

bool EfcMarker::node_position(int which, float out[3]) const { return locator_triple_position(out, node[which]); }

int EfcMarker::update() {
    const float dt = efc_frame_time_scale();
    // The low two bits of the spawn group go into flag bits 4 and 5; group 2 gives 0x20.
    const uint32_t group = uint32_t(args.spawn_group & 3) << 4;
    const uint32_t ev = in.events;
    // Bits 1 and 3 hide the two sets of parts for this update. They are cleared with the other
    // events, so the marker code has to send them again for as long as the parts should stay
    // hidden.
    const bool hide_a = (ev & 2u) != 0, hide_b = (ev & 8u) != 0;
    // Starts an emitter on the effect's own locator, with flag bit 0 set.
    auto on_locator = [&](int which, int e, float scale = 1.0f) {
        EmitterParams p;
        emitter_params_init(&p, args.spawn_group & 3);
        p.flags = group | 1u;
        p.scale = scale;
        emitter_spawn(&emitter[which], e, locator, p);
    };
    // Starts an emitter at a given point instead, with no locator. The parameters hold a pointer
    // to the position, so it must stay valid through the spawn call.
    auto free_at = [&](int which, int e, const float* pos) {
        EmitterParams p;
        emitter_params_init(&p, args.spawn_group & 3);
        p.flags = group;
        p.position = pos;
        emitter_spawn(&emitter[which], e, 0, p);
    };
    // 1: feature changes.
    const uint32_t F = efc_marker_features(in.state);
    // Holds the bits that switched either way. Going from state 2 to state 3 changes the mask from
    // 1 to 2 and gives 3, so deploy stops and active starts in the same update.
    const uint32_t changed = F ^ features_prev;
    float at[3];
    if (changed & 1u) {
        if (F & 1u) {
            on_locator(EME_DEPLOY, 1562);
            if (object[EMO_DEPLOY]) oso_destroy(&object[EMO_DEPLOY]);
            object[EMO_DEPLOY] = create(kObjectId[EMO_DEPLOY], in.deploy, in.rot);
            // The motion base is a divisor, so a value near zero leaves the object without this
            // restart.
            if (object[EMO_DEPLOY] && args.motion_base > kEps)
                oso_restart_motion(object[EMO_DEPLOY], 5.0f / args.motion_base);
        } else {
            // Stops just the emitter. The deploy object plays its motion to the end and is
            // destroyed further down once it no longer plays.
            emitter_stop(&emitter[EME_DEPLOY]);
        }
    }
    if (changed & 2u) {
        if (F & 2u) {
            on_locator(EME_ACTIVE, 1563);
            // Puts the origin on the node of code 17; the same is done on every update below, so
            // it follows the model.
            if (node_position(1, at)) emitter_set_origin(&emitter[EME_ACTIVE], at);
        } else {
            emitter_stop(&emitter[EME_ACTIVE]);
        }
    }
    if (changed & 4u) {
        if (F & 4u) {
            // The spray needs the node's position and is left out when that fails; the glow starts
            // either way.
            if (node_position(3, at)) free_at(EME_SCAN_SPRAY, 1564, at);
            on_locator(EME_SCAN_GLOW, 1565);
        } else {
            emitter_stop(&emitter[EME_SCAN_SPRAY]);
            emitter_stop(&emitter[EME_SCAN_GLOW]);
        }
    }
    if (changed & 8u) {
        if (F & 8u) {
            if (object[EMO_AREA_CORE]) oso_destroy(&object[EMO_AREA_CORE]);
            object[EMO_AREA_CORE] = create(kObjectId[EMO_AREA_CORE], in.pos, in.rot);
            if (object[EMO_AREA_CORE]) oso_restart_motion(object[EMO_AREA_CORE], 0.0f);
            on_locator(EME_AREA_CORE, 1567);
        } else {
            // The core object goes at once, unlike the deploy object and the area field, which
            // finish first.
            if (object[EMO_AREA_CORE]) oso_destroy(&object[EMO_AREA_CORE]);
            emitter_stop(&emitter[EME_AREA_CORE]);
        }
    }
    if (changed & 16u) {
        if (F & 16u) {
            if (object[EMO_AREA_FIELD]) oso_destroy(&object[EMO_AREA_FIELD]);
            object[EMO_AREA_FIELD] = create(kObjectId[EMO_AREA_FIELD], in.pos, in.rot);
            if (object[EMO_AREA_FIELD]) oso_restart_motion(object[EMO_AREA_FIELD], 0.0f);
            on_locator(EME_AREA_FIELD, 1568, scale_a);
            const float p[3] = {in.pos.x, in.pos.y, in.pos.z};
            // An earlier glare is released before its handle is overwritten, as the slot could not
            // be reached afterwards.
            light_slot_release(&glare_field, gain_state().flashes);
            glare_field = light_slot_spawn(gain_state().flashes, 100000 * 60, p, args.radius_a);
        } else {
            // The field object is left in place here: the ramp below falls back to 0, shrinking
            // it, and it is destroyed at the end of that.
            emitter_stop(&emitter[EME_AREA_FIELD]);
            light_slot_release(&glare_field, gain_state().flashes);
        }
    }
    // 2: every update.
    emitter_set_hidden(&emitter[EME_DEPLOY], hide_a);
    if (object[EMO_DEPLOY]) {
        hide(object[EMO_DEPLOY], hide_a);
        if (!oso_is_motion_playing(object[EMO_DEPLOY])) oso_destroy(&object[EMO_DEPLOY]);
    }
    // The request is made before the fade is advanced, so it counts in this same update. The
    // result then goes to the marker's own model.
    if ((F & 1u) || in.fade) fade.requested = 6;
    efc_fade_update(&fade);
    oso_set_fade(args.instance, &fade);
    if (emitter[EME_ACTIVE] && node_position(1, at)) emitter_set_origin(&emitter[EME_ACTIVE], at);
    emitter_set_hidden(&emitter[EME_ACTIVE], hide_b);
    emitter_set_hidden(&emitter[EME_SCAN_SPRAY], hide_a);
    // The glow fades out as progress rises: 0.25 gives an alpha of 0.75.
    emitter_set_alpha(&emitter[EME_SCAN_GLOW], 1.0f - in.progress);
    emitter_set_hidden(&emitter[EME_SCAN_GLOW], hide_a);
    if (object[EMO_AREA_CORE]) {
        place(object[EMO_AREA_CORE], in.pos, in.rot);
        hide(object[EMO_AREA_CORE], hide_a);
    }
    emitter_set_hidden(&emitter[EME_AREA_CORE], hide_a);
    // 3: the area ramp and the nearest-marker record.
    area_ramp += (F & 16u) ? dt : -dt;
    // Clamping keeps a long stay in the area state from delaying the shrinking. With a frame scale
    // of 1, growing takes 30 updates and so does shrinking.
    area_ramp = area_ramp < 0.0f ? 0.0f : area_ramp > 30.0f ? 30.0f : area_ramp;
    if ((F & 16u) && !hide_b) {
        // The distance is measured on the ground plane, without height: offsets of 3 and 4 give 5.
        // A hidden field is not offered.
        const Vec3 eye = efc_camera_eye();
        const float dx = eye.x - in.pos.x, dz = eye.z - in.pos.z;
        efc_nearest_marker_offer(std::sqrt(dx * dx + dz * dz), args.radius_a);
    }
    // 4: the area field object.
    if (object[EMO_AREA_FIELD]) {
        // The ramp is advanced before this test, so a field created in this update is already
        // above zero and is not destroyed straight away.
        if (area_ramp <= kEps) {
            oso_destroy(&object[EMO_AREA_FIELD]);
        } else if (OsoInstance* inst = oso_get_instance(object[EMO_AREA_FIELD])) {
            // Halfway, at a ramp of 15, a scale_a of 2 gives a width of 1 and an extra value of
            // 0.5. The height keeps its scale of 1.
            const float s = scale_a * area_ramp / 30.0f;
            inst->placement.scale = Vec3{s, 1.0f, s};
            inst->extra_value = area_ramp / 30.0f;
            place(object[EMO_AREA_FIELD], in.pos, in.rot);
            hide(object[EMO_AREA_FIELD], hide_b);
            oso_draw(object[EMO_AREA_FIELD], -1.0f);
        }
    }
    emitter_set_hidden(&emitter[EME_AREA_FIELD], hide_b);
    if (glare_field) {
        const float p[3] = {in.pos.x, in.pos.y, in.pos.z};
        // Hiding switches the light off but keeps its slot, so it can come back when the hide bit
        // is gone.
        light_slot_set_active(glare_field, hide_b ? 0 : 1, gain_state().flashes);
        light_slot_move(glare_field, p, gain_state().flashes);
    }
    // 5: flash spray.
    if (ev & 4u) {
        // Stopping the previous spray first lets a repeated event start it anew.
        emitter_stop(&emitter[EME_FLASH_SPRAY]);
        if (node_position(3, at)) free_at(EME_FLASH_SPRAY, 1566, at);
    }
    emitter_set_hidden(&emitter[EME_FLASH_SPRAY], hide_b);
    // 6: flash ring.
    Mat4 m20;
    // The ring starts from the node of code 20. If its matrix cannot be read the event is dropped,
    // since events are cleared at the end of the update.
    if ((ev & 1u) && node[3].callback(node[3].first, node[3].second, m20.m)) {
        const Vec3 p{m20.m[3], m20.m[7], m20.m[11]};
        if (object[EMO_FLASH_RING]) oso_destroy(&object[EMO_FLASH_RING]);
        OsoDesc d;
        d.id = kObjectId[EMO_FLASH_RING];
        d.pos = p;
        d.scale = Vec3{scale_b, scale_b, scale_b};
        object[EMO_FLASH_RING] = oso_create_desc(d);
        if (object[EMO_FLASH_RING]) {
            oso_restart_motion(object[EMO_FLASH_RING], 0.0f);
            // From here the object releases itself when its motion ends, so the stored handle can
            // go stale and is checked below before use.
            oso_destroy_at_end(object[EMO_FLASH_RING]);
        }
        emitter_stop(&emitter[EME_FLASH_RING]);
        on_locator(EME_FLASH_RING, 1569, scale_b);
        const float pp[3] = {p.x, p.y, p.z};
        light_slot_release(&glare_flash, gain_state().flashes);
        glare_flash = light_slot_spawn(gain_state().flashes, 240 * 60, pp, args.radius_b);
    }
    if (object[EMO_FLASH_RING]) {
        if (!oso_get_instance(object[EMO_FLASH_RING])) {
            object[EMO_FLASH_RING] = 0;  // released itself at the end of its motion
        } else {
            place(object[EMO_FLASH_RING], in.pos, in.rot);
            hide(object[EMO_FLASH_RING], hide_b);
        }
    }
    emitter_set_hidden(&emitter[EME_FLASH_RING], hide_b);
    if (glare_flash) {
        const float p[3] = {in.pos.x, in.pos.y, in.pos.z};
        light_slot_set_active(glare_flash, hide_b ? 0 : 1, gain_state().flashes);
        light_slot_move(glare_flash, p, gain_state().flashes);
    }
    // 7: the warning while the time runs out (0.00001 < remaining < 5, both exclusive).
    const bool W = in.remaining > kEps && in.remaining < 5.0f;
    // warning still holds the value of the previous update, so the emitter is started or stopped
    // once per change.
    if (W != warning) {
        if (!W) emitter_stop(&emitter[EME_WARNING]);
        else on_locator(EME_WARNING, 1607);
    }
    if (emitter[EME_WARNING]) {
        // The rate rises as time runs out: 0.2 near 5 remaining, 0.4 at 2.5 and close to 0.6 just
        // before 0.
        emitter_set_rate(&emitter[EME_WARNING], (5.0f - in.remaining) * 0.08f + 0.2f);
        emitter_set_hidden(&emitter[EME_WARNING], hide_a);
    }
    if (warning) {
        // The timer starts at 0, so the first beep comes with the first pass through here. It is
        // reset even when field sounds are not audible, but not when the node's position fails, so
        // that case is tried again next update.
        warning_timer -= dt;
        if (warning_timer < kEps && node_position(3, at)) {
            const int32_t cue = 65650 + rand_range(0, 2);
            if (efc_field_sounds_audible()) efc_sound_play_at(cue, Vec3{at[0], at[1], at[2]});
            warning_timer = efc_frames(0.5f);
        }
    }
    // 8.
    warning = W;
    state_prev = in.state;
    events_prev = in.events;
    // Must come after the last use of the events. Clearing them makes a ring or spray event act
    // once.
    in.events = 0;
    features_prev = F;
    return 1;
}

// Also covers what update leaves to run out by itself, such as the deploy object or a shrinking
// area field, so the effect can end in the middle of a state.
int EfcMarker::finish() {
    for (uint32_t& h : emitter) emitter_kill(&h);
    for (uint32_t& o : object)
        if (o) oso_destroy(&o);
    light_slot_release(&glare_field, gain_state().flashes);
    light_slot_release(&glare_flash, gain_state().flashes);
    return 1;
}
