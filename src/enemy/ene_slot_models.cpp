// Named-unit slots over the avatar and emblem pools.
#include "enemy/ene_slot_models.h"

#include "model/avatar.h"
#include "model/emblem.h"

namespace {

AvatarInst* g_avatars[ENE_SLOT_COUNT] = {};
EmblemInst* g_emblems[3] = {};

bool valid(int slot) { return slot >= 0 && slot < ENE_SLOT_COUNT; }

}  // namespace

void ene_slot_model_setup(int slot, const EneNamedUnit& unit, int order, bool avatar) {
    if (!valid(slot)) return;
    avatar_release(&g_avatars[slot]);
    if (!avatar) return;
    const int key = order + 20;
    // The character's default set when the avatar data has one, else a bare instance
    // that still carries the slot's number.
    if (!avatar_create_from_default(unit.character, &g_avatars[slot], key)) g_avatars[slot] = avatar_create(key);
}

void ene_slot_model_emblem(int id) {
    const int c = id - 20;
    if (c < 0 || c >= 3 || g_emblems[c]) return;
    if (emblem_create_for(&g_emblems[c], id, EmblemItems{})) emblem_load(g_emblems[c], false);
}

bool ene_slot_model_step(int slot) {
    if (!valid(slot)) return true;
    AvatarInst* a = g_avatars[slot];
    return !a || !avatar_is_loading(a);
}

void ene_slot_model_release(int slot) {
    if (valid(slot)) avatar_release(&g_avatars[slot]);
}

int ene_slot_model_avatar_number(int slot) { return valid(slot) && g_avatars[slot] ? g_avatars[slot]->key : -1; }

void ene_slot_model_release_emblems() {
    for (EmblemInst*& e : g_emblems) emblem_release(&e);
}
