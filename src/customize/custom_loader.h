// The custom data loader: brings in the models of one CustomData slot by slot (22 slots:
// nothing, the four robot units, the 16 arms, the requested arms), one slot per step so
// screens keep animating (the object sets it loads are held by their references alone), gives a slot up after
// 20 seconds (and ends the load there), and releases exactly what it loaded.
#pragma once
#include <cstdint>

#include "card/pdata.h"

constexpr int CSTM_LOADER_SLOTS = 22;
constexpr float CSTM_LOADER_LIMIT_S = 20.0f;

struct CustomDataLoader {
    int32_t state = 0;  // 0 idle, 1 prepared, 2 loading, 3 finished
    CustomData custom;
    int32_t slot = 0;
    int32_t slot_started = 0;
    uint32_t slot_start_time = 0;  // microseconds
    uint32_t failed = 0;           // bit s: slot s was given up
};

// One resource of a slot: an object set or an entry of a sprite bank.
struct CstmLoaderResource {
    int32_t type = 0;  // 0 object set, 1 sprite-bank entry (bank in the low 12 bits of `id` >> 16 ...)
    int32_t id = 0;
};
constexpr int CSTM_LOADER_RESOURCES = 12;

// The loader's clock is customise's imports row `clock_usec`.
void custom_loader_clear(CustomDataLoader* l);
void custom_loader_load_sync(const CustomData* cd, CustomDataLoader* l);
bool custom_loader_begin(const CustomData* cd, CustomDataLoader* l);
bool custom_loader_step(CustomDataLoader* l, bool immediate);
bool custom_loader_is_loading(CustomDataLoader* l);
bool custom_loader_finish(CustomDataLoader* l);
void custom_loader_release(CustomDataLoader* l);
void custom_loader_release_if_used(CustomDataLoader* l);
int custom_loader_slot_items(const CustomDataLoader* l, uint16_t out[2], int slot);

bool custom_loader_slot_start(const uint16_t ids[2], bool immediate);
bool custom_loader_slot_busy(const uint16_t ids[2]);
void custom_loader_slot_free(const uint16_t ids[2]);

// The battle's robots draw from the object sets of two loads: this cabinet's pilot's robot
// (`own`: the card's, or the starting set without one) and the starting set, which bots and
// players without a robot of their own wear. The battle set-up starts and steps them while
// it loads and releases both with the battle's scene data.
void cstm_battle_loader_start(bool own);
bool cstm_battle_loader_step(bool own);  // true while loading
int cstm_battle_loaders_release();  // how many of the two held a load
// The robot the battle set-up loads for this cabinet's pilot (the starting set without a
// card, its colour drawn once); false when no load was started since the last release.
bool cstm_battle_loader_robot(CustomData* out);
