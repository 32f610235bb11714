// Named-unit slots over the avatar and emblem pools.
#include "enemy/ene_slot_models.h"

#include "model/avatar.h"
#include "model/emblem.h"

namespace {

AvatarInst* g_avatars[ENE_SLOT_COUNT] = {};
EmblemInst* g_emblems[3] = {};

bool valid(int slot) { return slot >= 0 && slot < ENE_SLOT_COUNT; }

void setup(int slot, const EneNamedUnit& unit, int order, bool avatar) {
    if (!valid(slot)) return;
    avatar_release(&g_avatars[slot]);
    if (!avatar) return;
    const int key = order + 20;
    // The character's default set when the avatar data has one, else a bare instance
    // that still carries the slot's number.
    if (!avatar_create_from_default(unit.character, &g_avatars[slot], key)) g_avatars[slot] = avatar_create(key);
}

void emblem(int id) {
    const int c = id - 20;
    if (c < 0 || c >= 3 || g_emblems[c]) return;
    if (emblem_create_for(&g_emblems[c], id, EmblemItems{})) emblem_load(g_emblems[c], false);
}

bool step(int slot) {
    if (!valid(slot)) return true;
    AvatarInst* a = g_avatars[slot];
    return !a || !avatar_is_loading(a);
}

void release(int slot) {
    if (valid(slot)) avatar_release(&g_avatars[slot]);
}

int avatar_number(int slot) { return valid(slot) && g_avatars[slot] ? g_avatars[slot]->key : -1; }

void release_emblems() {
    for (EmblemInst*& e : g_emblems) emblem_release(&e);
}

}  // namespace

EneSlotLinks ene_slot_model_links() {
    EneSlotLinks l{};
    l.setup = setup;
    l.emblem = emblem;
    l.step = step;
    l.release = release;
    l.avatar_number = avatar_number;
    l.release_emblems = release_emblems;
    return l;
}
