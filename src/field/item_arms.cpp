// The weapon code's requests to the items: placing the items of deployed arms, an owner's
// triggers and recalls by item class, and the vehicle an arms calls.
#include "field/item_arms.h"

#include "field/item.h"
#include "field/item_table.h"
#include "player/player.h"

// Copies the weapon's request field by field. The names do not line up: c.kind becomes the
// definition index, c.handle the key and c.target_key the request's handle.
uint32_t item_place_for_arms(const ArmsItemCreate& c) {
    ItemPlaceRequest r;
    r.key = c.handle;
    r.owner = c.owner;
    r.def_index = c.kind;
    r.handle = c.target_key;
    r.pos = c.position;
    r.dir = c.direction;
    r.speed = c.speed;
    r.life = c.life;
    // The angles count only when bit 0 of the flags is set; otherwise the request keeps its
    // default angles and goes without IPR_ANGLES.
    if (c.flags & 1u) r.flags |= IPR_ANGLES, r.angles = c.angles;
    r.alt_mode = c.variant ? 1 : 0;
    return item_place(r);
}

namespace {

struct OwnerMask {
    int owner;
    uint32_t mask;
    bool recall;
};

// Serves both owner calls below; `recall` chooses removal over triggering for every key collected.
void each_of_owner(int owner, uint32_t class_mask, bool recall) {
    // Collect first: triggering marks items dead while the list is walked.
    uint32_t keys[ITEM_LIST_MAX];
    int n = 0;
    struct Ctx {
        OwnerMask m;
        uint32_t* keys;
        int* n;
    } ctx{{owner, class_mask, recall}, keys, &n};
    item_for_each(
        [](ItemWork& it, void* u) {
            auto* c = static_cast<Ctx*>(u);
            // The kind must be tested against 32 before the shift, which is undefined for larger
            // counts on a 32-bit mask. A mask of 0x10000 picks kind 16 alone.
            if ((it.flags & IF_LIVE) && it.owner == c->m.owner && it.kind < 32 && ((c->m.mask >> it.kind) & 1u) &&
                *c->n < ITEM_LIST_MAX)
                c->keys[(*c->n)++] = it.key;
            return true;
        },
        &ctx);
    for (int i = 0; i < n; ++i) {
        if (recall) item_remove(keys[i]);
        else item_trigger(owner, ITEM_KEY_NONE, keys[i]);
    }
}

}  // namespace

void item_trigger_owner_kinds(int owner, uint32_t class_mask) { each_of_owner(owner, class_mask, false); }
void item_recall_owner_kinds(int owner, uint32_t class_mask) { each_of_owner(owner, class_mask, true); }

bool item_vehicle_ready(int arms_id) {
    struct Ctx {
        int kind;
        bool found;
    } c{item_kind_of_arms(arms_id), false};
    if (c.kind < 0) return false;
    item_for_each(
        [](ItemWork& it, void* u) {
            auto* x = static_cast<Ctx*>(u);
            if (!(it.flags & IF_LIVE) || (it.flags & IF_DEAD) || it.kind != x->kind) return true;
            // Returning true walks on to the next item; the first item to pass both tests ends the
            // walk with false.
            if (!is_local_player(it.owner) || it.state < 1 || it.state > 3) return true;
            x->found = true;
            return false;
        },
        &c);
    return c.found;
}
