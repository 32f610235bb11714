/*
 * Keeps one emitter on a node of a scene object, described by a 24-byte record. efc_oso_bind packs
 * a descriptor and hands it to the scene-object layer; efc_oso_link_spawn unpacks such a record
 * and spawns the effect, whose id travels back as an opaque pointer. The detach and enable calls
 * turn that pointer into the id again. In between, update moves the emitter to the node unless it
 * lives in the locator's space.
 */
#include "effect/efc_oso.h"

#include <cstring>

#include "effect/efc_callbacks.h"
#include "effect/emitter.h"

// The record is six floats in type only: the first slot holds an integer and the last one four
// flag bytes, so bits are copied, not converted. efc_oso_desc_write must keep the same layout.
void efc_oso_desc_read(const float record[6], EfcOsoDesc* out) {
    if (!record || !out) return;
    std::memcpy(&out->emitter, &record[0], 4);
    std::memcpy(out->dir, &record[1], 12);
    std::memcpy(&out->scale, &record[4], 4);
    uint8_t f[4];
    std::memcpy(f, &record[5], 4);
    out->own_locator = f[0];
    out->locator_space = f[1];
    out->has_direction = f[2];
    out->absolute = f[3];
}

void efc_oso_desc_write(const EfcOsoDesc& d, float record[6]) {
    std::memcpy(&record[0], &d.emitter, 4);
    std::memcpy(&record[1], d.dir, 12);
    std::memcpy(&record[4], &d.scale, 4);
    const uint8_t f[4] = {d.own_locator, d.locator_space, d.has_direction, d.absolute};
    std::memcpy(&record[5], f, 4);
}

uint32_t efc_oso_spawn(const EfcOsoSpawn& a) { return efc_spawn_effect(new EfcOso(a), a.attach); }

namespace {
// The emission direction now: the descriptor's (absolute) or turned by the node.
bool direction_now(const EfcOsoSpawn& a, const LocatorTriple& t, float out[3]) {
    if (a.desc.absolute) {
        std::memcpy(out, a.desc.dir, 12);
        return true;
    }
    return locator_triple_transform_dir(a.desc.dir, out, t);
}
LocatorTriple triple_of(const EfcOsoSpawn& a) {
    LocatorTriple t;
    t.callback = efc_cb_oso_node;
    t.first = a.object;
    t.second = uint32_t(a.node);
    return t;
}
}  // namespace

int EfcOso::start() {
    if (args.desc.emitter == 0) return 1;  // idle until ended
    args.attach = triple_of(args);
    EmitterParams p;
    emitter_params_init(&p, args.spawn_group & 3);
    p.scale = args.desc.scale;
    float pos[3], dir[3];
    if (args.desc.locator_space) {
        // In this mode no world position or direction is filled in, and update leaves the emitter
        // alone for the same reason.
        p.flags |= 1u;
    } else {
        if (locator_triple_position(pos, args.attach)) p.position = pos;
        if (args.desc.has_direction && direction_now(args, args.attach, dir)) p.direction = dir;
    }
    if (args.desc.own_locator) locator = locator_create(args.attach);
    emitter_spawn(&handle, args.desc.emitter, locator, p);
    return 1;
}

int EfcOso::update() {
    if (!handle || args.desc.locator_space) return 1;
    float pos[3], dir[3];
    if (locator_triple_position(pos, args.attach)) emitter_move(&handle, pos);
    if (args.desc.has_direction && direction_now(args, args.attach, dir)) emitter_set_direction(&handle, dir);
    return 1;
}

int EfcOso::finish() {
    emitter_detach(&handle);
    return 1;
}

void* efc_oso_link_spawn(OsoHandle h, int node, const float record[6], int value) {
    EfcOsoSpawn a;
    a.object = h;
    a.node = node;
    // A value of 0 selects group 2. start later keeps only the low two bits, so 5 acts as group 1.
    a.spawn_group = value ? value : 2;
    efc_oso_desc_read(record, &a.desc);
    // The pointer is the 32-bit id in another type and must not be dereferenced.
    return reinterpret_cast<void*>(uintptr_t(efc_oso_spawn(a)));
}
void efc_oso_link_detach(void* effect) {
    uint32_t id = uint32_t(reinterpret_cast<uintptr_t>(effect));
    effect_kill_ref(&id);
}
void efc_oso_link_enable(void* effect, bool on) {
    const uint32_t id = uint32_t(reinterpret_cast<uintptr_t>(effect));
    // If the id does not lead to an EfcOso the cast gives null and the call does nothing.
    if (auto* e = dynamic_cast<EfcOso*>(effect_from_id(id))) emitter_set_hidden(&e->handle, !on);
}

void efc_oso_bind(OsoHandle h, int node, const EfcOsoDesc& d, int group_word) {
    float rec[6];
    efc_oso_desc_write(d, rec);
    oso_set_effect_locator(node, h, rec, group_word);
}
