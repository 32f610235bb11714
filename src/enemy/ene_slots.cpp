// Named-unit table and runtime slots.
#include "enemy/ene_slots.h"

#include <cstring>

#include "enemy/ene_data.h"
#include "enemy/ene_id.h"
#include "enemy/ene_slot_models.h"

namespace {

// Indexed by slot: 0 to 7 are ace pairs, two per enemy mode, 8 to 14 are set up in each battle,
// and 15 to 17 are picked by the phase slot. ene_slots_reset relies on this layout, so rows cannot
// be moved freely.
const EneNamedUnit kUnits[ENE_SLOT_COUNT] = {
    {45, 0, "【エース機】ホルカ"}, {46, 0, "【エース機】ホルカ"}, {57, 0, "【エース機】ミレト"},
    {58, 0, "【エース機】ミレト"}, {45, 0, "【エース機】ホルカ"}, {46, 0, "【エース機】ホルカ"},
    {57, 0, "【エース機】ミレト"}, {58, 0, "【エース機】ミレト"}, {47, 1, "特殊強化機兵"},
    {48, 1, "特殊強化機兵"},       {51, 2, "強化機兵"},           {52, 2, "強化機兵"},
    {53, 2, "強化機兵"},           {54, 2, "強化機兵"},           {56, 2, "強化機兵"},
    {59, 1, "カルデン"},           {60, 1, "オルテンザ"},         {69, 1, "Q/i－LU"},
};
const EneNamedUnit kModeZeroAce = {55, 0, "【エース機】ホルカ"};

EneSlot g_slots[ENE_SLOT_COUNT];
int g_counter = 0;
// Emblem id requested per unit class, -1 while none was; this is what limits a class shared by
// several slots to one request.
int g_emblems[3] = {-1, -1, -1};
bool g_pinch = false;

void setup_slot(EneSlot& s) {
    const EneNamedUnit unit = ene_named_unit(s.index);
    s.unit_class = unit.unit_class;
    // Numbers follow the sequence in which slots are stepped, not the slot index; the first set-up
    // gets 1 and so avatar key 21.
    s.order = ++g_counter;
    s.has_avatar = s.order <= ENE_SLOT_AVATAR_ORDERS;
    ene_slot_model_setup(s.index, unit, s.order, s.has_avatar);
    const int c = unit.unit_class >= 0 && unit.unit_class < 3 ? unit.unit_class : 0;
    if (g_emblems[c] == -1) {
        ene_slot_model_emblem(c + 20);
        // Noted as soon as the request is made, so an id here does not prove that the emblem has
        // finished loading.
        g_emblems[c] = c + 20;
    }
}

}  // namespace

EneNamedUnit ene_named_unit(int slot) {
    // A bad slot reads as the unit of slot 10, so callers get a usable name without checking.
    if (slot < 0 || slot >= ENE_SLOT_COUNT) return kUnits[10];
    if ((slot == 0 || slot == 4) && !ene_is_stage_mode_1()) return kModeZeroAce;
    return kUnits[slot];
}

// Returns the table's own string, uncut, whether or not a buffer is given; the buffer receives at
// most size - 1 bytes of it.
const char* ene_get_named_unit_name(int slot, char* buffer, size_t size) {
    const char* name = ene_named_unit(slot).name;
    if (buffer && size > 0) {
        std::strncpy(buffer, name, size - 1);
        buffer[size - 1] = '\0';
    }
    return name;
}

void ene_slots_reset() {
    for (int i = 0; i < ENE_SLOT_COUNT; ++i) {
        g_slots[i] = EneSlot{};
        g_slots[i].index = i;
    }
    g_counter = 0;
    for (int& e : g_emblems) e = -1;
    g_pinch = false;
    const int mode = ene_get_battle_enemy_mode();
    // Mode 2, for example, marks slots 4 and 5; a mode outside 0 to 3 leaves the ace slots idle.
    if (mode >= 0 && mode <= 3) g_slots[2 * mode].state = g_slots[2 * mode + 1].state = ENE_SLOT_SETUP;
    for (int i = 8; i <= 14; ++i) g_slots[i].state = ENE_SLOT_SETUP;
    const int phase = ene_get_phase_slot();
    if (phase >= 15 && phase <= 17) g_slots[phase].state = ENE_SLOT_SETUP;
}

// Advances a slot by one state at most per call, so a marked slot needs at least two calls to
// become ready.
void ene_slot_step(int slot) {
    if (slot < 0 || slot >= ENE_SLOT_COUNT) return;
    EneSlot& s = g_slots[slot];
    switch (s.state) {
    case ENE_SLOT_SETUP:
        setup_slot(s);
        s.state = ENE_SLOT_LOADING;
        break;
    case ENE_SLOT_LOADING:
        if (ene_slot_model_step(slot)) s.state = ENE_SLOT_READY;
        break;
    case ENE_SLOT_RELEASE:
        ene_slot_model_release(slot);
        s.state = ENE_SLOT_IDLE;
        break;
    default: break;
    }
}

void ene_slots_release() {
    for (int i = 0; i < ENE_SLOT_COUNT; ++i) {
        // A non-zero order means that set-up ran for this slot.
        if (g_slots[i].order != 0) ene_slot_model_release(i);
        g_slots[i].state = ENE_SLOT_IDLE;
        g_slots[i].order = 0;
        g_slots[i].has_avatar = false;
    }
    ene_slot_model_release_emblems();
    for (int& e : g_emblems) e = -1;
    g_counter = 0;
}

const EneSlot* ene_slot(int slot) { return slot >= 0 && slot < ENE_SLOT_COUNT ? &g_slots[slot] : nullptr; }

int ene_slot_emblem_id(int unit_class) { return unit_class >= 0 && unit_class < 3 ? g_emblems[unit_class] : -1; }

int ene_ace_emblem_key() {
    const int mode = ene_get_battle_enemy_mode();
    if (mode < 0 || mode > 3) return -1;
    const EneSlot& s = g_slots[2 * mode];
    return s.state == ENE_SLOT_READY ? ene_slot_emblem_id(s.unit_class) : -1;
}

void ene_slots_set_pinch(bool pinch) { g_pinch = pinch; }

EnemyId ene_get_slot_target_id(int slot) {
    if (slot < 0 || slot >= ENE_SLOT_COUNT) return ENEMY_ID_NONE;
    // With pinch set, slot 4 reads as 5; odd slots and those from 8 up stay as they are.
    if (g_pinch && slot <= 6 && slot % 2 == 0) ++slot;
    const EneSlot& s = g_slots[slot];
    if (s.state != ENE_SLOT_READY || !s.has_avatar) return ENEMY_ID_NONE;
    return ene_slot_model_avatar_number(slot);
}
