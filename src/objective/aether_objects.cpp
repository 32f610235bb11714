// The placed field objects: crystals on their plants, sprinklers and transfer gates, and
// the crystals' respawns decided by the master player's cabinet.
#include <algorithm>
#include <cmath>

#include "base/log.h"
#include "base/rand.h"
#include "core/gamerule.h"
#include "effect/effect.h"
#include "field/item.h"
#include "hud/battle_hud.h"
#include "hud/hud_services.h"
#include "render/objdraw.h"
#include "render/objset.h"
#include "model/scnobj.h"
#include "objective/aether.h"
#include "objective/objective_internal.h"
#include "objective/plant.h"
#include "player/player.h"
#include "player/player_work.h"
#include "score/score.h"
#include "score/score_record.h"
#include "model/colworld.h"
#include "stgobj/stgobj.h"

using namespace objective_detail;

namespace {

constexpr float kSceneRange = 150.0f, kCueRange = 80.0f;

// Computed once in the constructor; a placed object does not move afterwards.
Mat4 placement_matrix(const AetherPlacement& p) {
    Mat4 m;
    mat_identity(m);
    mat_translate(m, p.pos.x, p.pos.y, p.pos.z);
    mat_rot_zyx(m, p.rot.x, p.rot.y, p.rot.z);
    return m;
}

// Bit 0 wins when both are set, so flags 3 give team 0; with neither bit the object belongs to no
// team, -1.
int team_of(uint32_t flags) { return (flags & 1u) ? 0 : (flags & 2u) ? 1 : -1; }

bool manager_hidden() {
    // Without a manager nothing counts as hidden.
    const AetherManager* m = aether_manager();
    return m && m->hidden;
}

// Changes only the draw bit and leaves the instance's other flags as they are; a model id of 0 or
// a vanished instance is ignored.
void set_model_hidden(uint32_t model, bool hidden) {
    if (OsoInstance* inst = model ? oso_get_instance(model) : nullptr) {
        if (hidden) inst->flags |= OSO_NO_TASK_DRAW;
        else inst->flags &= ~OSO_NO_TASK_DRAW;
    }
}

// The standing crystal's hit shape for the stage-object hit test: two weighted spheres
// (weight, centre, radius) in the crystal's frame, the upper one a weak point.
const StgHitShape kCrystalShape[2] = {
    {{2.5f, 0.4757060f, 4.9180899f, -0.4158430f, 1.0f}},
    {{1.0f, -0.3146240f, 1.6717850f, 0.0f, 3.0f}},
};

// The common base of the three placed kinds. It owns the model and the effect, either of which may
// be 0 when it could not be made, and borrows the placement from the manager. Subclasses stop
// their sounds in their own destructors, which run before this one.
class Placed : public AetherObj {
public:
    const AetherPlacement* placement;
    Mat4 matrix;
    uint32_t model = 0;
    EffectRef effect = 0;
    Placed(int32_t k, const AetherPlacement* p) : placement(p), matrix(placement_matrix(*p)) { key = k; }
    ~Placed() override {
        if (model) oso_destroy(&model);
        // Our effect has no owner word to lapse: letting it go ends it.
        if (effect) effect_kill(effect);
    }
    // The effect's second matrix is the model's effect node's; our models name none, so
    // both are the object's matrix.
    void spawn_effect(const Vec3& gate) {
        // Tried only once: if the effect system is not available at construction, the object stays
        // without an effect and fx_bits does nothing.
        if (efc_available()) effect = efc_spawn_aether_obj(matrix, matrix, gate);
    }
    void fx_bits(uint32_t bits) {
        if (effect && efc_available()) efc_aether_obj_bits(effect, bits);
    }
    bool get_position(Vec3& out) const override {
        out = placement->pos;
        return true;
    }
    void get_matrix(Mat4& out) const override { out = matrix; }
    // The owner written to the collision body ties a hit back to the object: the plant key for a
    // crystal, the handle aether_find_by_handle searches for with the other two kinds.
    void make_model(uint32_t id, const char* motion, int32_t owner) {
        model = oso_create_from_matrix(matrix, id);
        // Without a model the object lives on; the users of the id test it for 0 first.
        if (!model) return;
        oso_play_motion(motion, model, 1.0f);
        ColBody** slot = oso_get_collision_slot(model);
        if (slot && *slot) colbody_set_owner(slot, uint32_t(owner));
    }
};

// A crystal follows its plant record through five states: 0 dormant, 1 just set, 2 growing, 3
// standing, 4 shattered, then 0 again. The respawn code only sets the plant; update notices that
// and drives the rest, so every state change of a crystal happens in update.
class Crystal final : public Placed {
public:
    int32_t plant_key;
    // Serves two waits: the end of the growth in state 2 and the end of the pause after shattering
    // in state 4.
    int32_t phase_end = 0;
    uint8_t warned = 0;
    void* loop = nullptr;
    Crystal(int32_t k, const AetherPlacement* p) : Placed(k, p), plant_key(plant_crystal_key(k)) {
        spawn_effect({10, 10, 10});
        // The plant may not be targeted before the crystal stands; state 3 allows it.
        plant_set_targetable(plant_key, false);
    }
    ~Crystal() override { loop_stop(loop); }
    bool update(int32_t now) override {
        PlantRecord* plant = plant_find(plant_key);
        // Without a set plant the crystal rests: no state change, effect bits or sound this frame.
        // False keeps the object in its list.
        if (!plant || !(plant->flags & PLF_SET)) return false;
        // While the record still reads destroyed the crystal stays dormant, so the plant broken
        // last time does not start a new growth.
        if (state == 0 && !(plant->flags & PLF_DESTROYED)) state = 1;
        if (state == 1) {
            state = 2;
            // Counted from the plant's own set time, not from this frame, so noticing the plant
            // late does not delay the crystal. If the ten seconds are already over, states 1 to 3
            // are passed in this one call.
            phase_end = plant->set_time + 10000;
            plant_set_pose(plant, placement->rot, placement->pos);
            warned = 0;
        }
        if (state == 2) {
            fx_bits(1u);
            // Milliseconds to frames at 60 a second, cut to a whole number: 1016 ms gives 60.96,
            // so 60, and the warning begins.
            const int frames_left = int(float(phase_end - now) * 0.001f * 60.0f);
            if (frames_left <= 60) {
                fx_bits(4u);
                // The effect bit is sent on every frame of the last second, but the cue plays once
                // per growth; state 1 clears the flag for the next one.
                if (!warned) {
                    warned = 1;
                    play_cue(66915, placement->pos);
                }
            }
            // During a cutscene the loop is held back, and each later frame tries again until it
            // runs.
            if (!loop && !cutscene_playing()) loop = loop_start(66920, placement->pos, kCueRange, 1.0f);
            if (now - phase_end >= 0) {
                state = 3;
                materialise();
            }
        }
        if (state == 3) {
            plant_set_targetable(plant_key, true);
            // Sent every frame while the crystal stands, and before the destroyed flag is read
            // below.
            submit_hit_shape();
            fx_bits(2u);
            if (plant->flags & PLF_DESTROYED) {
                state = 4;
                // One second in state 4 before the crystal is dormant again and can be a respawn
                // candidate.
                phase_end = now + 1000;
                shatter();
                // Takes back the permission given at the top of this block, which was also given
                // on the frame the crystal breaks.
                plant_set_targetable(plant_key, false);
            }
        }
        if (state == 4 && now - phase_end >= 0) state = 0;
        const bool hidden = manager_hidden();
        if (hidden) fx_bits(0x80000000u);
        set_model_hidden(model, hidden);
        if (loop) loop_move(loop, placement->pos, kCueRange, 1.0f);
        return false;
    }
    // The model appears; items within reach of the crystal's middle (2 up its axis) go.
    void materialise() {
        make_model(0x3700100, "default0", plant_key);
        loop_stop(loop);
        Vec3 mid;
        // Going through the matrix keeps the point on the crystal's own axis when the placement is
        // tilted.
        mat_transform_point(matrix, {0.0f, 2.0f, 0.0f}, mid);
        item_remove_near(mid);
    }
    void shatter() {
        if (model) oso_destroy(&model);
        // With the id at 0, aether_crystal_node_matrix falls back to the placement's matrix and
        // set_model_hidden has nothing to touch.
        model = 0;
        item_remove_attached(uint32_t(plant_key), nullptr);
        fx_bits(8u);
        play_cue(66916, placement->pos);
    }
    // Hits of this frame's shock waves, beams and zones reach the crystal's plant.
    void submit_hit_shape() const {
        StgPollPacket p;
        p.owner_key = plant_key;
        // -1 is the value team_of gives for no team, so the shape is sent as neutral even for a
        // crystal placed for a team.
        p.team = -1;
        p.pos = placement->pos;
        p.rot = placement->rot;
        p.type = 0;
        p.count = 2;
        p.shapes = kCrystalShape;
        stgobj_poll_damage(p);
        stgobj_poll_attacks(p);
    }
    void draw() override {
        // In state 3 the model made by materialise stands here; in the other states this object is
        // drawn in its place.
        if (state == 3) return;
        constexpr int32_t kCrystalDraw = 0x6180001;
        // If the object is not loaded, a line is logged on each draw and nothing is put on screen.
        if (!objset_get_object(kCrystalDraw)) {
            const char* name = objset_get_object_name(kCrystalDraw);
            dbg_print("put_obj_immediate: invalid object(0x%08x:%s).\n", unsigned(kCrystalDraw), name ? name : "");
            return;
        }
        objdraw_set_matrix(matrix.m);
        put_obj_immediate(kCrystalDraw);
    }
    float get_vital() const override {
        const PlantRecord* p = plant_find(plant_key);
        // No plant record reads as no vitality; the ratio below also tests the maximum, so it
        // never divides by 0.
        return p ? p->vital : 0.0f;
    }
    float get_vital_ratio() const override {
        const PlantRecord* p = plant_find(plant_key);
        return p && p->vital_max > 0.0f ? p->vital / p->vital_max : 0.0f;
    }
    int32_t get_plant_key() const override { return plant_key; }
    int get_team() const override { return team_of(placement->flags); }
    bool is_dormant() const override { return state == 0; }
    bool is_active() const override { return state == 3; }
    bool is_pending() const override { return state == 2; }
};

// The states are 0 idle, 1 warning and 2 erupting. The wave runner sets the warning and ends it,
// but an eruption holds only as long as the runner raises erupting_now again before each update.
class Sprinkler final : public Placed {
public:
    int32_t handle;
    int32_t erupt_time = 0;
    uint8_t erupting_now = 0;
    // 3 is not a state in use, so the first update always counts as entering its state.
    int32_t prev_state = 3;
    void* warn_loop = nullptr;
    void* erupt_loop = nullptr;
    Sprinkler(int32_t k, const AetherPlacement* p) : Placed(k, p), handle(int32_t(0xC1000000u + uint32_t(k & 0xFFFF))) {
        // The model is there from the start, unlike the crystal's, which appears only when the
        // growth ends.
        make_model(0x3700000, "default0", handle);
        spawn_effect({10, 10, 10});
        TgifData t;
        t.scale = 1.0f;
        t.flags = 1;
        // Entered under the object's key and cleared in the destructor with the same pair.
        hud_target_set(16, key, t);
    }
    ~Sprinkler() override {
        hud_target_clear(16, key);
        loop_stop(warn_loop);
        loop_stop(erupt_loop);
    }
    bool update(int32_t now) override {
        // The flag wins over any state. Without it a warning stays until aether_sprinkler_idle
        // ends it, while an eruption drops to idle on the first frame the runner no longer raises
        // the flag.
        if (erupting_now) state = 2;
        else if (state != 1) state = 0;
        erupting_now = 0;
        const bool entered = state != prev_state;
        if (state == 1) {
            // With the 30 seconds from warning to eruption, bit 256 is sent for the first 20 and
            // bit 512 for the last 10.
            fx_bits(erupt_time - now < 10000 ? 512u : 256u);
            if (entered) warn_loop = loop_start(66921, placement->pos, kSceneRange, 1.0f);
        }
        if (state == 2) {
            fx_bits(0x400u);
            if (entered) {
                play_cue(66956, placement->pos);
                erupt_loop = loop_start(66955, placement->pos, kSceneRange, 1.0f);
            }
        }
        const bool hidden = manager_hidden();
        set_model_hidden(model, hidden);
        fx_bits(0x800u | (hidden ? 0x80000000u : 0u));
        if (state == 1) loop_move(warn_loop, placement->pos, kSceneRange, 1.0f);
        else loop_stop(warn_loop);
        if (state == 2) loop_move(erupt_loop, placement->pos, kSceneRange, 1.0f);
        else loop_stop(erupt_loop);
        // Stored last, because the entry tests above compare against the state of the previous
        // update.
        prev_state = state;
        return false;
    }
    int32_t get_handle() const override { return handle; }
    bool is_active() const override { return state == 2; }
    bool is_pending() const override { return state == 1; }
};

// The states are 0 closed, 1 standby and 2 open, set from outside by the gate events through
// aether_gate_set_state. Update turns them into motion, sound, the open amount, the collision body
// and the HUD target.
class Gate final : public Placed {
public:
    int32_t handle;
    float open_amount = 0;
    int32_t prev_state = 3;
    // -1 lies outside the range 0 to 1, so the first update always reaches the collision code and
    // a closed gate gets its body disabled.
    float applied_amount = -1;
    void* standby_loop = nullptr;
    void* open_loop = nullptr;
    void* inside_cue = nullptr;
    Gate(int32_t k, const AetherPlacement* p) : Placed(k, p), handle(int32_t(0xC0800000u + uint32_t(k & 0xFFFF))) {
        make_model(0x3700400, (p->flags & 8u) ? "land0" : "fly0", handle);
        // The effect receives the same radius and heights that contains_point tests with.
        spawn_effect({p->radius, p->height_above, p->height_below});
        TgifData t;
        t.scale = 1.0f;
        t.flags = 1;
        hud_target_set(18, key, t);
        // A gate with this flag starts open, and aether_build_gate_events leaves it out of its
        // candidates, so no event closes it.
        if (p->flags & 4u) state = 2;
    }
    ~Gate() override {
        loop_stop(standby_loop);
        loop_stop(open_loop);
        loop_stop(inside_cue);
    }
    // A player of this battle on the field, carrying Aether, inside the open gate.
    bool player_inside() const {
        for (int id = 0; id < 24; ++id) {
            // The player's work is fetched only for someone in this battle; the null result for
            // the others ends their check below.
            const PlayerWork* w = is_player_in_battle(id) ? get_player_work(id) : nullptr;
            const ScoreRecord* s = score_record(id);
            if (!w || !(w->flags & 0x200000u) || !s || s->aether <= 0) continue;
            Vec3 pos;
            if (get_player_position(id, pos) && contains_point(pos)) return true;
        }
        return false;
    }
    // The model's look and body follow how far the gate is open.
    void apply_open_amount(bool hidden) {
        OsoInstance* inst = model ? oso_get_instance(model) : nullptr;
        // A fully closed gate is not drawn at all, whatever the manager's hidden flag says.
        set_model_hidden(model, hidden || open_amount < 0.00001f);
        if (inst) {
            // The fade is set only strictly between closed and open; at either end it is taken off
            // again.
            if (open_amount >= 0.00001f && open_amount < 0.99999f) {
                OsoFade f;  // a fade of kind 8 held at the open amount
                f.requested = f.current = 8;
                f.level = 1.0f;
                f.output = open_amount;
                oso_set_fade(model, &f);
            } else {
                oso_set_fade(model, nullptr);
            }
        }
        // The collision body needs work only when the amount has changed since it was last
        // applied.
        if (std::fabs(open_amount - applied_amount) < 0.00001f) return;
        applied_amount = open_amount;
        ColBody** slot = model ? oso_get_collision_slot(model) : nullptr;
        if (!slot || !*slot) return;
        // The body is off only when the gate is fully closed; the first step of opening already
        // makes it solid, and it stays so until the closing fade ends.
        if (open_amount < 0.00001f) {
            colbody_set_flags(slot, COL_DISABLED);
            colbody_update_shapes(*slot, true);
        } else if ((*slot)->flags & COL_DISABLED) {
            colbody_clear_flags(COL_DISABLED, slot);
            colbody_update_shapes(*slot, true);
        }
    }
    bool update(int32_t) override {
        const bool entered = state != prev_state;
        const AetherManager* m = aether_manager();
        // One normal frame when there is no manager to give the frame step.
        const float step = m ? m->frame_step : 1.0f;
        const bool ground = (placement->flags & 8u) != 0;
        if (state == 0) {
            if (entered) {
                if (model) oso_play_motion(ground ? "land0" : "fly0", model, 1.0f);
                play_cue(67070, placement->pos);
            }
            // At a frame step of 1 the gate closes in 60 frames, one second. The value keeps
            // falling on later frames, and the clamp below holds it at 0.
            open_amount -= step / 60.0f;
        } else if (state == 1) {
            fx_bits(0x10000u);
            if (entered) standby_loop = loop_start(67069, placement->pos, kSceneRange, 1.0f);
            // The gate fades in during the first second of standby, and is then solid and visible
            // while it waits to open.
            open_amount += step / 60.0f;
        } else if (state == 2) {
            fx_bits(0x20000u);
            if (entered) {
                if (model) oso_play_motion(ground ? "landact0" : "flyact0", model, 1.0f);
                play_cue(67067, placement->pos);
                open_loop = loop_start(67068, placement->pos, kSceneRange, 1.0f);
            }
            const bool over = (battle_hud_work().flags & HUD_BATTLE_OVER) != 0;
            // Asked every frame, so the sound starts when a carrier steps in and stops when the
            // last one leaves, or when the battle is over.
            if (player_inside() && !over) {
                if (!inside_cue) inside_cue = loop_start(67071, placement->pos, kCueRange, 1.0f);
            } else {
                loop_stop(inside_cue);
            }
            // Set outright, so a gate opened without a standby phase shows fully at once.
            open_amount = 1.0f;
        }
        open_amount = std::clamp(open_amount, 0.0f, 1.0f);
        const bool hidden = manager_hidden();
        apply_open_amount(hidden);
        if (hidden) fx_bits(0x80000000u);
        TgifData t;
        t.scale = 1.0f;
        // The target is flagged 1 in standby and when open, and 0 when closed; the entry itself
        // stays until the destructor clears it.
        t.flags = state != 0 ? 1u : 0u;
        hud_target_update(18, key, t);
        if (state == 1) loop_move(standby_loop, placement->pos, kSceneRange, 1.0f);
        else loop_stop(standby_loop);
        if (state == 2) {
            loop_move(open_loop, placement->pos, kSceneRange, 1.0f);
            if (inside_cue) loop_move(inside_cue, placement->pos, kCueRange, 1.0f);
        } else {
            loop_stop(open_loop);
            loop_stop(inside_cue);
        }
        prev_state = state;
        return false;
    }
    int32_t get_handle() const override { return handle; }
    int get_team() const override { return team_of(placement->flags); }
    float get_radius() const override { return placement->radius; }
    float get_height_above() const override { return placement->height_above; }
    float get_height_below() const override { return placement->height_below; }
    const char* get_name() const override {
        static const char* const kNames[] = {"Ａｅ転送装置α", "Ａｅ転送装置β", "Ａｅ転送装置γ", "Ａｅ転送装置δ",
                                              "Ａｅ転送装置ε"};
        // Only serials 0 to 4 have a name with a letter; later gates share the plain one.
        const int serial = key & 0xFFFF;
        return serial < 5 ? kNames[serial] : "Ａｅ転送装置";
    }
    bool is_active() const override { return state == 2; }
    bool is_pending() const override { return state == 1; }
    bool is_always_open() const override { return (placement->flags & 4u) != 0; }
    bool contains_point(const Vec3& q) const override {
        const Vec3& p = placement->pos;
        // The zone is an upright cylinder that ignores the placement's rotation, with its borders
        // included. Squared distances spare the root: radius 5 with offsets 3 and 4 gives 25 <=
        // 25, inside.
        if (q.y > p.y + placement->height_above || q.y < p.y - placement->height_below) return false;
        const float dx = p.x - q.x, dz = p.z - q.z;
        return dx * dx + dz * dz <= placement->radius * placement->radius;
    }
};

}  // namespace

AetherObj* aether_crystal_construct(int32_t key, const AetherPlacement* p) { return p ? new Crystal(key, p) : nullptr; }
AetherObj* aether_sprinkler_construct(int32_t key, const AetherPlacement* p) {
    return p ? new Sprinkler(key, p) : nullptr;
}
AetherObj* aether_gate_construct(int32_t key, const AetherPlacement* p) { return p ? new Gate(key, p) : nullptr; }

// The cast makes this and the setters below ignore null and objects of another kind.
void aether_sprinkler_warn(AetherObj* s, int32_t erupt_time) {
    if (auto* sp = dynamic_cast<Sprinkler*>(s)) {
        sp->state = 1;
        sp->erupt_time = erupt_time;
    }
}
void aether_sprinkler_idle(AetherObj* s) {
    if (auto* sp = dynamic_cast<Sprinkler*>(s)) sp->state = 0;
}
void aether_sprinkler_set_erupting(AetherObj* s) {
    // Holds for one update only, which clears it again.
    if (auto* sp = dynamic_cast<Sprinkler*>(s)) sp->erupting_now = 1;
}
void aether_gate_set_state(AetherObj* g, int state) {
    if (auto* gate = dynamic_cast<Gate*>(g)) gate->state = state;
}

void aether_respawn_crystals(AetherManager& m, int32_t now) {
    // Only the cabinet of the master player decides, so its choice may use the ordinary random
    // generator and not the shared one.
    if (!player_master_here() || m.lists[AETHER_CRYSTAL].empty()) return;
    const bool k5 = battle_kind() == kBattleKindSolo;
    const int teams[3] = {-1, 0, 1};
    // Seconds between attempts for neutral, team 0 and team 1 crystals.
    const int interval[3] = {k5 ? 1 : 5, k5 ? 1 : 10, k5 ? 1 : 10};
    // The neutral crystals get what the two team shares leave: of 10 with 2 for each team, 6.
    const int maximum[3] = {m.crystal_max - 2 * m.team_crystal_max, m.team_crystal_max, m.team_crystal_max};
    for (int i = 0; i < 3; ++i) {
        if (m.crystal_timers[i] - now >= 1) continue;
        // Set again before the search, so an attempt that finds no candidate or no room also waits
        // a full interval.
        m.crystal_timers[i] = now + interval[i] * 1000;
        // The candidates are bounded: dormant crystals beyond the array's room are not offered.
        AetherObj* candidates[AETHER_CRYSTAL_CANDIDATES];
        int n = 0, standing = 0;
        for (AetherObj* c : m.lists[AETHER_CRYSTAL]) {
            if (c->get_team() != teams[i]) continue;
            // Whatever is not dormant counts as standing, also a crystal still growing or just
            // shattered, so a new one cannot overshoot the maximum.
            if (c->is_dormant()) {
                if (n < AETHER_CRYSTAL_CANDIDATES) candidates[n++] = c;
            } else {
                ++standing;
            }
        }
        if (n == 0 || standing >= maximum[i]) continue;
        // At most one crystal per group and interval; with one candidate no random number is
        // drawn.
        aether_crystal_respawn(candidates[n == 1 ? 0 : game_rand() % n]);
    }
}

// Only the plant is set here. The crystal is still dormant afterwards and begins its growth when
// its own update sees the record.
void aether_crystal_respawn(AetherObj* crystal) {
    if (crystal) plant_set(7, crystal->key & 0xFFF, -1, 2000.0f, player_master_here());
}

bool aether_crystal_node_matrix(AetherObj* crystal, int node, Mat4& out) {
    auto* c = dynamic_cast<Crystal*>(crystal);
    if (!c) return false;
    // A crystal without a model, or without that node, still succeeds with its placement's matrix;
    // only an object that is not a crystal gives false.
    if (c->model && oso_copy_node_matrix(&out, node, c->model)) return true;
    out = c->matrix;
    return true;
}
