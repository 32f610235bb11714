// Named units (aces, special and reinforced robots, the phase robots) and the 18 runtime
// slots that load their robot models, pilot avatars and emblems during a battle (the
// loading over the model code: ene_slot_models.h).
#pragma once
#include <cstddef>
#include <cstdint>

#include "base/enemy_id_fields.h"

constexpr int ENE_SLOT_COUNT = 18;
constexpr int ENE_SLOT_AVATAR_ORDERS = 11;   // set-ups after the 11th get no pilot avatar

struct EneNamedUnit {
    int32_t character;
    int32_t unit_class;   // 0 ace, 1 special, 2 reinforced
    const char* name;     // UTF-8
};

enum EneSlotState { ENE_SLOT_IDLE = 0, ENE_SLOT_SETUP = 1, ENE_SLOT_LOADING = 2, ENE_SLOT_READY = 3, ENE_SLOT_RELEASE = 4 };

struct EneSlot {
    int state = ENE_SLOT_IDLE;
    int index = 0;
    int order = 0;        // set-up order, 1 first; 0 not set up
    int unit_class = 0;
    bool has_avatar = false;
};


EneNamedUnit ene_named_unit(int slot);
const char* ene_get_named_unit_name(int slot, char* buffer, size_t size);

void ene_slots_reset();
void ene_slot_step(int slot);
void ene_slots_release();
const EneSlot* ene_slot(int slot);
int ene_slot_emblem_id(int unit_class);   // -1 none loaded
// The emblem key the cut-scenes' ace wears: the class emblem of the ace slot of the
// battle's enemy mode once that slot is ready and the emblem was made; -1 otherwise.
int ene_ace_emblem_key();
// The manager's pinch flag: even ace slots read as their pinch form.
void ene_slots_set_pinch(bool pinch);
EnemyId ene_get_slot_target_id(int slot);
