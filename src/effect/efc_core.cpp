/*
 * Drives two effects that the owning object steers through their ids: a core that shows damage and
 * a port that shows its vents. The write functions only store input, and the next update compares
 * it with the values kept from the previous one, so one-time reactions such as motions, emitter
 * spawns and bindings happen on a change. Placement, visibility and the following of nodes are
 * redone on every update instead. For that reason the previous values are stored last, after
 * everything that compares against them.
 */
#include "effect/efc_core.h"

#include <cmath>
#include <cstring>

#include "effect/efc_callbacks.h"
#include "effect/efc_env.h"
#include "effect/efc_impact.h"
#include "effect/efc_oso.h"
#include "effect/emitter.h"
#include "stage/light_efc.h"

namespace {
constexpr float kEps = 0.00001f;

// Two effect nodes of the core object and the emitters they get: kept is stored and follows its
// node, once is spawned and forgotten. 0 means no emitter.
struct NodeGroupDef {
    int32_t node[2];
    int32_t kept, once;
};
// The look of one damage stage; a null motion leaves the object's current motion alone.
struct StageRow {
    int32_t emitter;
    const char* motion;
    NodeGroupDef group[2];
};
constexpr NodeGroupDef kNoGroup{{0, 0}, 0, 0};
// Stage tables A (team cores), B and C (boss cores); stage 4 has none.
const StageRow kStages[3][4] = {
    {{127, nullptr, {kNoGroup, kNoGroup}},
     {128, "base1", {{{0, 1}, 132, 133}, kNoGroup}},
     {129, "base2", {{{0, 2}, 132, 133}, kNoGroup}},
     {130, "base3", {{{3, 4}, 132, 133}, kNoGroup}}},
    {{1614, nullptr, {kNoGroup, kNoGroup}},
     {1615, "base1", {{{6, 7}, 1621, 1638}, {{0, 1}, 1640, 1639}}},
     {1616, "base2", {{{8, 9}, 1621, 1638}, {{2, 3}, 1640, 1639}}},
     {1617, "base3", {{{10, 11}, 1621, 1638}, {{4, 5}, 1640, 1639}}}},
    {{1614, nullptr, {kNoGroup, kNoGroup}},
     {1615, "base1", {{{6, 7}, 1640, 1639}, {{0, 1}, 1640, 1639}}},
     {1616, "base2", {{{8, 9}, 1640, 1639}, {{2, 3}, 1640, 1639}}},
     {1617, "base3", {{{10, 11}, 1640, 1639}, {{4, 5}, 1640, 1639}}}},
};
// What differs between the core kinds. The object is picked by the variant, a light of 0 means
// none, and second_node is a further node of the object that is placed separately.
struct CoreKind {
    float pulse_top;
    const char* attach_node;  // null: node 0
    bool scale_target;        // the instance scale, else the "progcore" parameter
    int32_t explosion, light;
    uint32_t object[2];
    const char* second_node;
    int stage_table;
};
const CoreKind kKinds[4] = {
    {1.0f, "CORE", false, 131, 0, {0x300700, 0x300700}, nullptr, 0},
    {1.0f, "CORE", false, 131, 0, {0x304f00, 0x304f00}, nullptr, 0},
    {10.0f, nullptr, true, 1618, 1075, {0x2800600, 0x2801a00}, "UNDER", 1},
    {10.0f, nullptr, true, 1618, 1077, {0x2800900, 0x2801f00}, nullptr, 2},
};
// These names are looked up in both the owner's instance and the core object, so a leg node has to
// be named alike in the two.
const char* const kLegNodes[9] = {"EFC_BOTTOM",   "EFC_MOMO_L_F", "EFC_SUNE_L_F", "EFC_MOMO_R_F", "EFC_SUNE_R_F",
                                  "EFC_MOMO_L_B", "EFC_SUNE_L_B", "EFC_MOMO_R_B", "EFC_SUNE_R_B"};

Mat4 placement(const Vec3& pos, const Vec3& rot) {
    Mat4 m;
    mat_identity(m);
    mat_translate(m, pos.x, pos.y, pos.z);
    mat_rot_zyx(m, rot.x, rot.y, rot.z);
    return m;
}

// Bits 4 and 5 of the flags double as the group given to the init: 0x31 and 0x30 both give group
// 3.
void params(EmitterParams* p, uint32_t flags) {
    emitter_params_init(p, int((flags >> 4) & 3));
    p->flags = flags;
}
}  // namespace

// The limits lie a hair above the quarters so that an exact quarter falls into the worse stage:
// 0.75 gives 1, 0.5 gives 2 and 0.25 gives 3.
int efc_core_stage_of(float life) {
    return life < 0.00001f ? 4 : life < 0.25001f ? 3 : life < 0.50001f ? 2 : life < 0.75001f ? 1 : 0;
}

uint32_t efc_core_spawn(const EfcCoreArgs& a) { return efc_spawn_effect(new EfcCore(a), efc_triple(a.attach)); }

// Replaces the whole input, so a caller has to fill in every switch each time. Without placed the
// last placement stays in force.
bool efc_core_write(uint32_t id, const EfcCoreInput& in) {
    auto* e = dynamic_cast<EfcCore*>(effect_from_id(id));
    if (!e) return false;
    e->in = in;
    if (in.placed) {
        e->place_pos = e->place2_pos = in.pos;
        e->place_rot = e->place2_rot = in.rot;
    }
    return true;
}

void efc_core_set_life(uint32_t id, float life) {
    auto* e = dynamic_cast<EfcCore*>(effect_from_id(id));
    if (!e) return;
    e->life = life;
    const int s = efc_core_stage_of(life);
    // Life itself may rise again but the stage may not: going from 0.2 to 0.9 keeps stage 3.
    if (s > e->stage) e->stage = s;
}

int EfcCore::start() {
    // The kind indexes kKinds on every update, so it is forced into 0..3 once here.
    args.kind = args.kind < 0 ? 0 : args.kind > 3 ? 3 : args.kind;
    variant = efc_variant_rule() ? 1 : 0;
    place_pos = args.pos_b;
    place_rot = args.rot;
    const uint32_t id = kKinds[args.kind].object[variant];
    if (id) object = oso_create(id, &place_pos, &place_rot);
    // Succeeds without an object too; update tests the handle before it uses it.
    return 1;
}

int EfcCore::update() {
    // A disabled core stops here and leaves the previous values alone, so changes are still seen
    // if it is enabled later.
    if (!args.enabled) return 1;
    const CoreKind& K = kKinds[args.kind];
    const float dt = efc_frame_time_scale();
    // 1: the attach triple (the core instance's node by name, else node 0).
    LocatorTriple t;
    t.callback = efc_cb_oso_node;
    t.first = args.core_instance;
    int node = K.attach_node ? oso_find_node_exact(args.core_instance, K.attach_node) : 0;
    t.second = uint32_t(node > 0 ? node : 0);
    // Without a live core instance there is nothing to attach to, and the emitters and the light
    // get locator 0.
    const int32_t loc = oso_get_instance(args.core_instance) ? locator_create(t) : 0;
    // A life set before the first update is taken as the starting point, so a core spawned already
    // damaged shows no hit pulse.
    if (!started) {
        started = true;
        life_prev = life;
    }
    // 3, 4: the hit pulse.
    const float span = efc_frames(0.5f);
    // A hit is any drop in life since the last update; several drops between two updates count as
    // one. Every further hit before the pulse has faded lowers the second channel by 0.1, from 3
    // to 2.9, 2.8 and so on, down to 0 at least.
    if (life < life_prev - kEps) {
        hit_timer = span;
        pulse[0] = 40.0f;
        pulse[1] = pulse[1] - 0.1f > 0.0f ? pulse[1] - 0.1f : 0.0f;
    }
    float v[4] = {1, 1, 1, 1};
    if (hit_timer > 0.0f) {
        // Each channel fades linearly from its peak to 1: the first starts at 40 and stands at 1 +
        // 39 x 0.5 = 20.5 halfway. The fourth peak is 1, so that channel does not move.
        for (int k = 0; k < 4; ++k) v[k] = 1.0f + (pulse[k] - 1.0f) * (hit_timer / span);
        hit_timer -= dt;
    } else {
        // Only a fully faded pulse restores the second channel's peak to 3. This also runs before
        // the first hit.
        hit_timer = 0.0f;
        pulse[1] = 3.0f;
        pulse[2] = 1.0f;
    }
    // Written without a pulse as well, because the value 1 is what brings the instance back to
    // normal.
    if (OsoInstance* inst = oso_get_instance(args.core_instance)) {
        if (K.scale_target) inst->placement.scale = Vec3{v[0], v[1], v[2]};
        else oso_set_material_colour(args.core_instance, v, "progcore");
        // 5: the damage glow ((pulse top - 1) x (1 - life) + 1) goes to the shader's first
        // effect parameter, which the scene objects do not carry yet: not written.
    }
    // 6: the core object's placement.
    if (object) {
        // Kind 3 takes its pose node by node from the owner's instance and ignores the written
        // placement; a node missing on either side keeps its matrix.
        if (args.kind == 3) {
            for (const char* name : kLegNodes) {
                const int from = oso_find_node_exact(args.owner_instance, name);
                const int to = oso_find_node_exact(object, name);
                Mat4 m;
                if (from > 0 && to > 0 && oso_copy_node_matrix(&m, from, args.owner_instance))
                    oso_set_node_matrix(object, to, m);
            }
        } else {
            oso_set_node_matrix(object, 0, placement(place_pos, place_rot));
            if (K.second_node) {
                const int n2 = oso_find_node_exact(object, K.second_node);
                if (n2 > 0) oso_set_node_matrix(object, n2, placement(place2_pos, place2_rot));
            }
        }
        oso_draw(object, -1.0f);
    }
    // 7: the light.
    if (K.light) {
        LightEfcRequest q{};
        // The low 12 bits of the locator go into the top 12 bits of the flags: locator 0x123 gives
        // 0x1230A000.
        q.flags = uint32_t(loc & 0xFFF) << 20 | 0xA000u;
        q.def_id = K.light;
        q.weapon_kind = -1;
        q.direction[2] = 1.0f;
        q.intensity = 1.0f;
        // Called on every update with the handle from the last call, so the request carries the
        // current locator.
        light_efc_start(q, &light, light);
    }
    // 8: alert.
    if (in.alert != alert_prev) {
        alert_prev = in.alert;
        emitter_stop(&alert_emitter);
        if (in.alert) {
            EmitterParams p;
            params(&p, 0x31);
            emitter_spawn(&alert_emitter, 2005, loc, p);
        }
    }
    // 9: stage change (a jump of several stages plays only the new stage's look).
    const StageRow* S = stage < 4 ? &kStages[K.stage_table][stage] : nullptr;
    // stage_prev starts at 5, which is no stage, so the first update always counts as a change and
    // starts the look of the current stage, 0 included.
    if (stage != stage_prev) {
        emitter_stop(&state_emitter);
        if (S) {
            EmitterParams p;
            params(&p, 0x31);
            emitter_spawn(&state_emitter, S->emitter, loc, p);
            if (S->motion && object) oso_play_motion(S->motion, object, 0.0f);
            if (args.node_emitters && object) {
                for (int g = 0; g < 2; ++g) {
                    const NodeGroupDef& G = S->group[g];
                    // A group with neither emitter is skipped without looking up its nodes.
                    for (int k = 0; k < 2 && (G.kept || G.once); ++k) {
                        const int n = oso_get_named_node(object, G.node[k]);
                        Mat4 m;
                        if (!n || !oso_copy_node_matrix(&m, n, object)) continue;
                        // Column 3 of the node matrix is its position and column 2 its z axis,
                        // used as the direction. Both arrays must live until the two spawns below
                        // are done.
                        const float pos[3] = {m.m[3], m.m[7], m.m[11]}, dir[3] = {m.m[2], m.m[6], m.m[10]};
                        EmitterParams p;
                        params(&p, 0x30);
                        p.position = pos;
                        p.direction = dir;
                        NodeGroup& NG = group[g];
                        // Kept emitters of earlier stages stay and new ones are added. The stage
                        // only rises, so stages 1 to 3 add at most 3 x 2 = 6 per group and the 8
                        // places suffice.
                        if (NG.count < 8 && G.kept) {
                            NG.handle[NG.count] = 0;
                            emitter_spawn(&NG.handle[NG.count], G.kept, 0, p);
                            NG.node[NG.count++] = n;
                        }
                        if (G.once) emitter_spawn(nullptr, G.once, 0, p);
                    }
                }
            }
        }
    }
    // 10: the kept node emitters follow their nodes.
    for (NodeGroup& NG : group)
        for (int i = 0; i < NG.count; ++i) {
            Mat4 m;
            // Entries without an emitter or a readable node are passed over, the latter leaving
            // the emitter where it was.
            if (!NG.handle[i] || !oso_copy_node_matrix(&m, NG.node[i], object)) continue;
            const float pos[3] = {m.m[3], m.m[7], m.m[11]}, dir[3] = {m.m[2], m.m[6], m.m[10]};
            emitter_move(&NG.handle[i], pos);
            emitter_set_direction(&NG.handle[i], dir);
            emitter_set_paused(&NG.handle[i], in.nodes_paused);
        }
    // 11: three explosions a second apart once destroyed.
    if (stage == 4) {
        // The timer starts at 0 and must be below it, so the first explosion comes one update
        // after stage 4 is first seen. With 60 frames to the second and dt 1, the next one follows
        // 61 updates later.
        if (explosions < 3 && explosion_timer < 0.0f) {
            if (in.shown && in.nodes_shown) {
                EmitterParams p;
                params(&p, uint32_t((args.spawn_group & 3) << 4) | 1u);
                emitter_spawn(nullptr, K.explosion, loc, p);
                efc_sound_play_at(0x10019, args.pos_a);
            }
            // Counted even while the core is hidden: an explosion that falls into that time is
            // dropped, not put off.
            ++explosions;
            explosion_timer = efc_frames(1.0f);
        }
        explosion_timer -= dt;
    }
    // 12: visibility.
    const bool state_vis = in.shown && in.state_shown;
    emitter_set_hidden(&state_emitter, !state_vis);
    emitter_set_hidden(&alert_emitter, !state_vis);
    if (OsoInstance* inst = oso_get_instance(object)) {
        OsoNode* root = oso_get_node(0, inst);
        if (root) {
            if (in.shown && in.object_shown) root->flags &= ~uint32_t(OSON_HIDDEN);
            else root->flags |= OSON_HIDDEN;
        }
    }
    for (NodeGroup& NG : group)
        for (int i = 0; i < NG.count; ++i) emitter_set_hidden(&NG.handle[i], !(in.shown && in.nodes_shown));
    life_prev = life;
    stage_prev = stage;
    return 1;
}

// Emitters are killed here, while a change of stage or alert only stops them.
int EfcCore::finish() {
    emitter_kill(&state_emitter);
    emitter_kill(&alert_emitter);
    if (object) oso_destroy(&object);
    for (NodeGroup& NG : group)
        for (int i = 0; i < NG.count; ++i) emitter_kill(&NG.handle[i]);
    return 1;
}

// ---- ports ----

namespace {
// Sound cues by state and the emitter of the vents; a closing cue of -1 means closing is silent.
struct PortType {
    int32_t closing, opening, venting;
    int32_t vent;
};
const PortType kPorts[2] = {{66202, 66200, 66201, 1061}, {-1, 66382, 66383, 1570}};
constexpr int kVentNodes[4] = {17, 18, 20, 21};
constexpr int kLightNode = 22;

// Describes an emitter that points along +y in its node's space; the port's light node uses it as
// well.
EfcOsoDesc vent_desc(int emitter) {
    EfcOsoDesc d;
    d.emitter = emitter;
    d.dir[0] = 0, d.dir[1] = 1, d.dir[2] = 0;
    d.scale = 1.0f;
    d.own_locator = 1;
    d.locator_space = 1;
    d.has_direction = 1;
    d.absolute = 0;
    return d;
}
}  // namespace

uint32_t efc_port_spawn(const EfcPortArgs& a) { return efc_spawn_effect(new EfcPort(a), efc_triple(a.attach)); }

bool efc_port_write(uint32_t id, int state, uint32_t switches) {
    auto* e = dynamic_cast<EfcPort*>(effect_from_id(id));
    if (!e) return false;
    e->state = state;
    // Switches are collected, not replaced, so several writes before one update add up, while the
    // last state written wins.
    e->switches |= switches;
    return true;
}

int EfcPort::start() {
    // The type indexes kPorts on every update, so an unknown one has to fail here.
    if (!args.instance || args.type < 0 || args.type > 1) return 0;
    // Counts vent nodes up to the first one missing, and later loops trust that count: with 17, 18
    // and 21 present but 20 absent, two vents are used.
    vent_count = 0;
    while (vent_count < 4 && oso_get_indexed_node(args.instance, kVentNodes[vent_count])) ++vent_count;
    return 1;
}

int EfcPort::update() {
    const PortType& P = kPorts[args.type];
    const OsoHandle h = args.instance;
    const bool audible = efc_field_sounds_audible();
    auto unbind = [&] {
        for (int i = 0; i < vent_count; ++i) oso_set_effect_locator(oso_get_indexed_node(h, kVentNodes[i]), h, nullptr, 0);
    };
    // state_prev starts at 0, so a port that begins closed plays neither the closing motion nor
    // its sound.
    if (state != state_prev) {
        efc_sound_release(&sound);
        sound_cue = -1;
        if (state == 0) {
            oso_play_motion("shoot2", h, oso_get_motion_speed(h));
            unbind();
            // Closing is a one-shot sound and is skipped while inaudible. The other two states
            // hold theirs at volume 0 instead, so it can become audible later without a restart.
            if (P.closing >= 0 && audible) efc_sound_play_at(P.closing, args.pos);
        } else if (state == 1) {
            oso_play_motion("shoot0", h, oso_get_motion_speed(h));
            unbind();
            sound_cue = P.opening;
        } else if (state == 2) {
            oso_play_motion("shoot4", h, oso_get_motion_speed(h));
            for (int i = 0; i < vent_count; ++i)
                efc_oso_bind(h, oso_get_indexed_node(h, kVentNodes[i]), vent_desc(P.vent), 2);
            sound_cue = P.venting;
        }
        if (sound_cue >= 0) sound = efc_sound_hold_at(sound_cue, args.pos, audible ? 1.0f : 0.0f);
    }
    // When the transition motion has run out, the idle motion of the state follows. A state
    // outside 0..2 gets neither.
    if (oso_get_instance(h) && !oso_is_motion_playing(h)) {
        static const char* const kIdle[3] = {"default0", "shoot1", "shoot3"};
        if (state >= 0 && state <= 2) oso_play_motion(kIdle[state], h, oso_get_motion_speed(h));
    }
    const int light_node = oso_get_indexed_node(h, kLightNode);
    // The light is bound or released only when bit 0 flips. A frame without a write reads as off
    // and releases it.
    if ((switches ^ switches_prev) & 1u) {
        if ((switches & 1u) && light_node) efc_oso_bind(h, light_node, vent_desc(1062), 2);
        else if (!(switches & 1u) && light_node) oso_set_effect_locator(light_node, h, nullptr, 0);
    }
    const bool hidden = (switches & 2u) != 0;
    for (int i = 0; i < vent_count; ++i) oso_enable_effect_locator(h, oso_get_indexed_node(h, kVentNodes[i]), !hidden);
    if (light_node) oso_enable_effect_locator(h, light_node, !hidden);
    if (sound) efc_sound_move(sound, args.pos, audible ? 1.0f : 0.0f);
    state_prev = state;
    // Must be saved before the clear below, or the next update would see bit 0 as newly set and
    // bind the light again.
    switches_prev = switches;
    switches = 0;
    return 1;
}

int EfcPort::finish() {
    efc_sound_release(&sound);
    return 1;
}
