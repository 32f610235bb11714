/*
 * Rebinds a part's node effects when its state changes, then refreshes lights and alpha on each
 * call. The holder carries the last state between calls, and comparing it with the request decides
 * whether any binding happens. Binding goes through efc_oso_bind, and the closing pass finds those
 * effects again through the nodes themselves, so no effect handle is stored here. Lights differ:
 * their handles live in the holder, which must therefore outlast the call.
 */
#include "effect/efc_state.h"

#include "effect/efc_callbacks.h"
#include "effect/efc_oso.h"
#include "effect/efc_tables.h"
#include "effect/emitter.h"
#include "model/scnobj.h"
#include "stage/light_efc.h"

namespace {
// Ids outside the range go to the nearest end, so 1500 reads row 1011; the holder and the lights
// still get the unclamped id.
int clamp_arms(int a) { return a < 0 ? 0 : a > 1011 ? 1011 : a; }

void unbind(uint32_t h, const EfcStateNode* list, int count) {
    for (int i = 0; i < count && list; ++i) {
        // Lists hold attach numbers, which are resolved per instance; a result of 0 means no node
        // and is skipped.
        const int n = oso_get_indexed_node(h, list[i].node);
        if (n) oso_set_effect_locator(n, h, nullptr, 0);
    }
}

// The effect bound to a node (an EfcOso), or null.
EfcOso* bound(uint32_t h, int n) {
    OsoInstance* inst = oso_get_instance(h);
    const OsoNode* node = n ? oso_get_node(n, inst) : nullptr;
    if (!node || !node->effect) return nullptr;
    // The node's effect field carries an effect id cast to a pointer, not an address, so it must
    // be looked up; an effect of another type gives null.
    return dynamic_cast<EfcOso*>(effect_from_id(uint32_t(reinterpret_cast<uintptr_t>(node->effect))));
}
}  // namespace

int efc_state_column(int state) { return state == 2 ? 1 : state == 3 ? 2 : 0; }

void efc_switch_state_effects(EfcStateHolder* holder, const EfcStateRequest& req) {
    if (!holder) return;
    const uint8_t state = uint8_t(req.state);
    // A fresh holder's word 0x0500 reads as state 5, which differs from 0..4, so the first such
    // request always binds.
    const uint8_t old = uint8_t(holder->word >> 8);
    // Going from state 1 to 2 with the flag set stores 0x10201.
    holder->word = (req.flag ? 0x10000u : 0u) | uint32_t(state) << 8 | old;
    holder->arms = req.arms;
    const int arms = clamp_arms(req.arms);
    const EfcArmsRow& row = efc_arms_row(arms);
    const int column = efc_state_column(state);
    const int group = req.layer_switch ? 0 : 1;
    const uint32_t h = req.instance;
    if (state != old) {
        if (state == 0) {
            unbind(h, req.list_a, req.count_a);
            unbind(h, req.list_b, req.count_b);
        } else if (state == 4) {
            unbind(h, req.list_a, req.count_a);
            EfcOsoDesc d;
            d.emitter = row.carried;
            d.dir[0] = 0, d.dir[1] = 0, d.dir[2] = 1;
            d.own_locator = 0;
            d.locator_space = 0;
            for (int i = 0; i < req.count_b && req.list_b; ++i) {
                const int n = oso_get_indexed_node(h, req.list_b[i].node);
                if (n) efc_oso_bind(h, n, d, group);
            }
        } else {
            // Unbinding comes first so that a node in both lists keeps its new effect.
            unbind(h, req.list_b, req.count_b);
            for (int i = 0; i < req.count_a && req.list_a; ++i) {
                EfcOsoDesc d;
                d.emitter = req.list_a[i].alternate ? efc_arms_node22_emitter(arms, column)
                                                    : efc_arms_row_value(arms, column);
                d.dir[0] = 0, d.dir[1] = 0, d.dir[2] = 1;
                d.own_locator = 1;
                d.locator_space = 1;
                const int n = oso_get_indexed_node(h, req.list_a[i].node);
                if (n) efc_oso_bind(h, n, d, group);
            }
        }
    }
    // Lights on list A's first nodes while a visible state 1..3 holds.
    if (state != 0 && state != 4 && !req.hidden) {
        const int lights = req.light_count > 1 ? 2 : req.light_count < 1 ? 0 : 1;
        for (int i = 0; i < lights && i < req.count_a && req.list_a; ++i) {
            LocatorTriple t;
            t.callback = efc_cb_oso_node;
            t.first = h;
            t.second = uint32_t(oso_get_indexed_node(h, req.list_a[i].node));
            LightEfcRequest q{};
            // The locator id is cut to 12 bits to fit above bit 20; the column sits in bits 18 and
            // 19.
            q.flags = uint32_t(locator_create(t) & 0xFFF) << 20 | 0x2000u | uint32_t(column & 3) << 18;
            q.def_id = 0;
            q.weapon_kind = holder->arms;
            q.variant = 3;
            q.direction[2] = 1.0f;
            q.intensity = 1.0f;
            light_efc_start(q, &holder->light[i], holder->light[i]);
        }
    }
    const bool keep_hidden = (row.flags & 0x10u) != 0;
    for (int i = 0; i < req.count_a && req.list_a; ++i) {
        const int n = oso_get_indexed_node(h, req.list_a[i].node);
        EfcOso* e = bound(h, n);
        if (!e) continue;
        // Row flag 0x10 lets effects outlive hiding, but not a kill. A dropped effect is bound
        // again here only after a state change.
        if ((req.hidden && !keep_hidden) || req.kill) {
            emitter_kill(&e->handle);
            oso_set_effect_locator(n, h, nullptr, 0);
            continue;
        }
        emitter_set_alpha(&e->handle, req.alpha);
    }
}
