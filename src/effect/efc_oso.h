// The node-bound emitter: one particle emitter kept on a node of a scene object (a vent
// on a building, a glow on a weapon model, the trail of an impact object). The scene-object
// layer binds it through its effect links; the effect follows the node until the layer
// ends it by rebinding or destroying the node.
#pragma once
#include <cstdint>

#include "effect/effect_manager.h"
#include "model/scnobj.h"

// The descriptor callers hand to oso_set_effect_locator (24 bytes: emitter, direction,
// scale, four flag bytes).
struct EfcOsoDesc {
    int32_t emitter = 0;
    float dir[3] = {0, 1, 0};
    float scale = 1.0f;
    uint8_t own_locator = 1;
    uint8_t locator_space = 0;
    uint8_t has_direction = 1;
    uint8_t absolute = 0;
};
void efc_oso_desc_read(const float record[6], EfcOsoDesc* out);
void efc_oso_desc_write(const EfcOsoDesc& d, float record[6]);

struct EfcOsoSpawn {
    LocatorTriple attach;
    int32_t spawn_group = 2;
    OsoHandle object = 0;
    int32_t node = 0;
    EfcOsoDesc desc;
};
uint32_t efc_oso_spawn(const EfcOsoSpawn& a);

class EfcOso : public Effect {
public:
    explicit EfcOso(const EfcOsoSpawn& a) : args(a) {}
    int start() override;
    int update() override;
    int finish() override;
    EfcOsoSpawn args;
    uint32_t handle = 0;
};

// The scene objects' node effects (the model imports' oso_effect_*): an effect from a
// node's 24-byte locator record, kept by the node as an opaque pointer holding the effect
// id; its end; its emitter shown or hidden.
void* efc_oso_link_spawn(OsoHandle h, int node, const float record[6], int value);
void efc_oso_link_detach(void* effect);
void efc_oso_link_enable(void* effect, bool on);
// Binds the descriptor to node `node` of `h` through the scene-object layer.
void efc_oso_bind(OsoHandle h, int node, const EfcOsoDesc& d, int group_word);
