// The effect services: the installed one, the null one and the real one over the effect
// manager. The real spawns create the impact, shock-wave, muzzle-flash, bullet, attack and
// node-emitter effects; the classes not built yet (chains, ports, stage, damage effects,
// the part actions' cartridge record) give 0 or null. Chains, ports, cores, markers and
// damage effects are reached through their ids only.
#include "effect/effect_services.h"

#include "effect/effect_manager.h"
#include "effect/efc_aether.h"
#include "effect/efc_chain.h"
#include "effect/efc_core.h"
#include "effect/efc_damage.h"
#include "effect/efc_enemy.h"
#include "effect/efc_impact.h"
#include "effect/efc_marker.h"
#include "effect/efc_marks.h"
#include "effect/efc_melee.h"
#include "effect/efc_oso.h"
#include "effect/efc_scene.h"
#include "effect/efc_shot.h"
#include "effect/efc_state.h"
#include "effect/effect_services_null.h"
#include "effect/locator.h"

namespace {
// Routes calls on the effects interface to whichever implementation is installed, and turns the
// real one's calls into calls on the effect manager and the effect classes. A caller goes through
// effect_services(), which reads this pointer on each call and falls back to the null object. The
// real object holds no state of its own: it copies the caller's arguments into the record a spawn
// function wants, and later commands reach the effect through its id. The pointer is not owned, so
// an installed object must stay alive until another one, or null, replaces it.
EffectServices* g_installed = nullptr;

// A method not overridden here keeps the do-nothing behaviour of the base, so a new interface
// method compiles without having any effect until it gets an override. Where a method shares its
// name with the free function it calls, the :: is required: the plain name would find the member,
// which then recurses or does not match the arguments.
class RealEffectServices : public NullEffectServices {
public:
    // Tested on each call, so this object can be installed before effect_manager_init and answers
    // false again as soon as exit starts.
    bool efc_available() override { return effect_manager != nullptr; }
    // An effect id has its generation in the high 16 bits, so from generation 0x8000 up it is
    // negative as an int. Callers must test for 0, not for a value above 0.
    int efc_spawn_shockwave(const EfcShockwaveArgs& a) override { return int(efc_shockwave_spawn(a)); }
    int efc_spawn_impact(const EfcImpactArgs& a) override { return int(efc_impact_spawn(a)); }
    int efc_spawn_muzzleflash(const EfcMuzzleflashArgs& a) override { return int(efc_muzzleflash_spawn(a)); }
    EffectRef efc_spawn_bullet(const EfcBulletArgs& a) override { return efc_bullet_spawn(a); }
    int efc_spawn_attack(const EfcAttackArgs& a) override { return int(efc_attack_spawn(a)); }
    EffectRef efc_spawn_oso(const EfcOsoArgs& a) override {
        EfcOsoSpawn s;
        s.object = a.object;
        s.node = a.node;
        s.spawn_group = a.value;
        s.desc.emitter = a.emitter;
        s.desc.dir[0] = a.dir.x, s.desc.dir[1] = a.dir.y, s.desc.dir[2] = a.dir.z;
        s.desc.scale = a.scale;
        s.desc.own_locator = a.own_locator;
        s.desc.locator_space = a.locator_space;
        s.desc.has_direction = a.has_direction;
        s.desc.absolute = a.absolute;
        return efc_oso_spawn(s);
    }
    EffectRef efc_spawn_chain(const EfcChainArgs& a) override { return efc_chain_spawn(a); }
    bool efc_chain_write(EffectRef e, bool hold, bool shown) override { return ::efc_chain_write(e, hold, shown); }
    bool efc_chain_retracted(EffectRef e) override { return ::efc_chain_retracted(e); }
    EffectRef efc_spawn_port(const EfcPortArgs& a) override { return efc_port_spawn(a); }
    bool efc_port_write(EffectRef e, int state, uint32_t sw) override { return ::efc_port_write(e, state, sw); }
    EffectRef efc_spawn_core(const EfcCoreArgs& a) override { return efc_core_spawn(a); }
    bool efc_core_write(EffectRef e, const EfcCoreInput& in) override { return ::efc_core_write(e, in); }
    void efc_core_set_life(EffectRef e, float life) override { ::efc_core_set_life(e, life); }
    EffectRef efc_spawn_marker(const EfcMarkerArgs& a) override { return efc_marker_spawn(a); }
    bool efc_marker_write(EffectRef e, const EfcMarkerInput& in) override { return ::efc_marker_write(e, in); }
    EffectRef efc_spawn_damage(const EfcDamageArgs& a) override { return efc_damage_spawn(a); }
    bool efc_damage_write(EffectRef e, const EfcDamageInput& in) override { return ::efc_damage_write(e, in); }
    void efc_state_request(EfcStateHolder* holder, const EfcStateRequest& r) override { efc_switch_state_effects(holder, r); }
    void effect_marks_remove(int body) override { efc_marks_remove_body(uint32_t(body)); }
    // Both ints are stored as unsigned words, so an instance of -1 becomes 0xFFFFFFFF in the
    // triple.
    int locator_create(EfcLocatorCallback cb, int instance, int node) override {
        LocatorTriple t;
        t.callback = cb;
        t.first = uint32_t(instance);
        t.second = uint32_t(node);
        return ::locator_create(t);
    }
    const Mat4& efc_object_matrix(EffectRef e, int n) override {
        // A stale id ends here, before the locator of a dead effect could be read.
        const Effect* fx = effect_from_id(e);
        if (!fx) return locator_identity();
        // Clamps rather than fails: n = 9 reads matrix 5 and n = -1 reads matrix 0.
        return locator_get_matrix(fx->locator, n < 0 ? 0 : n > 5 ? 5 : n);
    }
    void effect_kill(EffectRef& e) override { effect_kill_ref(&e); }
    EffectRef efc_spawn_vehicle(uint32_t body) override {
        if (!body) return 0;
        EfcVehicleArgs a;
        a.vehicle = body;
        return ::efc_spawn_vehicle(a);
    }
    void efc_vehicle_state(EffectRef e, const EfcVehicleState& s) override {
        // dynamic_cast gives null both for a null pointer and for an effect of another class, so
        // the one test below covers a dead id and an id of the wrong kind.
        auto* fx = dynamic_cast<EfcVehicle*>(effect_from_id(e));
        if (!fx) return;
        fx->active = s.visible ? 1 : 0;
        for (int k = 0; k < 9 && k < EFC_VEHICLE_SLOTS; ++k) fx->slots[k].state = s.levels[k];
        // The last slot carries the ground contact. It is written after the levels, so
        // EFC_VEHICLE_SLOTS must stay above 9 or this would overwrite a level.
        EfcVehicleSlot& g = fx->slots[EFC_VEHICLE_SLOTS - 1];
        g.state = s.ground ? 1 : 0;
        g.ground_hit = s.ground_hit;
        g.ground_point = s.ground_point;
    }
    void efc_aether_fly(int from, int to, int amount) override { efc_aether_fly_between(from, to, amount); }
    EffectRef efc_spawn_stage(const EfcStageArgs& a) override {
        EfcStageFields f;
        f.spawn_group = a.kind;
        f.instance = a.instance;
        f.node = a.node;
        f.emitter = a.effect_id;
        f.one_shot = a.one_shot ? 1 : 0;
        return ::efc_spawn_stage(f);
    }
    EffectRef efc_spawn_ene_zako(uint32_t model) override {
        EfcEneZakoArgs a;
        a.model = model;
        return ::efc_spawn_ene_zako(a);
    }
    bool efc_ene_zako_write(EffectRef e, const EfcEneZakoInput& in) override { return ::efc_ene_zako_write(e, in); }
    EffectRef efc_spawn_ene_obj(int sub_kind, uint32_t model) override {
        EfcEneObjArgs a;
        a.sub_kind = sub_kind;
        a.model = model;
        return ::efc_spawn_ene_obj(a);
    }
    void efc_ene_obj_bits(EffectRef e, uint32_t bits) override { efc_ene_obj_add_bits(e, bits); }
    // The result of the spawn is dropped, so the caller has no reference with which to change or
    // end this effect.
    void efc_boss_recover(int player, Vec3 source) override {
        EfcBossRecoverArgs a;
        a.player = player;
        a.source = source;
        efc_spawn_boss_recover(a);
    }
    void efc_aether_fly_to_point(int player, int value, Vec3 point) override {
        ::efc_aether_fly_to_point(player, value, point);
    }
    EffectRef efc_spawn_aether_obj(const Mat4& a, const Mat4& b, Vec3 gate) override {
        EfcAetherObjArgs r;
        r.a = a;
        r.b = b;
        // gate is three separate measures packed in a vector, not a position.
        r.width = gate.x, r.above = gate.y, r.below = gate.z;
        return ::efc_spawn_aether_obj(r);
    }
    void efc_aether_obj_bits(EffectRef e, uint32_t bits) override { efc_aether_obj_add_bits(e, bits); }
};
}  // namespace

const Mat4& NullEffectServices::efc_object_matrix(EffectRef, int) { return locator_identity(); }

// A function-local static is built on the first call, so this works even when called during
// another file's static initialisation.
EffectServices& effect_services_null() {
    static NullEffectServices s;
    return s;
}
EffectServices& effect_services_real() {
    static RealEffectServices s;
    return s;
}
EffectServices& effect_services() { return g_installed ? *g_installed : effect_services_null(); }
void install_effect_services(EffectServices* s) { g_installed = s; }
