// The custom data loader (see custom_loader.h).
#include "customize/custom_loader.h"

#include "base/log.h"
#include "base/log_levels.h"
#include "arms/armstable.h"
#include "customize/cstm_table.h"
#include "customize/custom_data.h"
#include "customize/customize_imports.h"
#include "render/objset.h"
#include "model/props.h"
#include "model/robdata.h"
#include "model/robparts.h"
#include "player/pilot_robot.h"

namespace {

// Loads the object sets behind a stored CustomData one slot at a time. custom_loader_begin copies
// the data and marks it prepared, custom_loader_step starts the current slot and waits for it, and
// the state reaches 3 after the last slot or a timeout. Start, busy and free keep no list of what
// was loaded: they work it out again from the slot's ids, so the item tables must answer alike
// until the release. Begin does not rewind the slot counter, so a used loader is released or
// cleared first. Two static loaders serve the battle set-up.
uint32_t now() { return cstm_imports().clock_usec(); }

int part_model_resources(uint32_t part_value, uint32_t colour, CstmLoaderResource out[CSTM_LOADER_RESOURCES]);

// An arms id's object sets: those of the props row its record's model name gives.
int arms_objsets(int arms, int32_t out[CSTM_LOADER_RESOURCES]) {
    const char* name = get_arms_record(arms, false).block_a;
    const int row = name && name[0] ? rob_props_index(name) : 0;
    return row > 0 ? rob_props_model_list(row, out, CSTM_LOADER_RESOURCES) : 0;
}

// The resources named by a slot's ids (a robot part with its colour, or arms).
int slot_resources(const uint16_t ids[2], CstmLoaderResource out[CSTM_LOADER_RESOURCES]) {
    const CustomItem* it = cstm_get_item(ids[0]);
    if (!it) return 0;
    const uint32_t kind = it->kind_word & CSTM_KIND_MASK;
    int n = 0;
    if (kind == CSTM_KIND_PART) {
        const CustomItem* colour = cstm_get_item(ids[1]);
        n = part_model_resources(it->kind_value, colour ? colour->kind_value : 0, out);
    } else if (kind == CSTM_KIND_ARMS) {
        int32_t sets[CSTM_LOADER_RESOURCES];
        // A value above 1010 is looked up as arms 0 instead of being passed on.
        n = arms_objsets(it->kind_value <= 1010 ? int(it->kind_value) : 0, sets);
        // Cut before the copy, so the loop stays inside both arrays whatever count the list call
        // gives.
        if (n > CSTM_LOADER_RESOURCES) n = CSTM_LOADER_RESOURCES;
        for (int i = 0; i < n; ++i) out[i] = {0, sets[i]};
    }
    // An item of any other kind leaves n at 0, so its slot counts as ready at once.
    return n < 0 ? 0 : n > CSTM_LOADER_RESOURCES ? CSTM_LOADER_RESOURCES : n;
}

void go_next(CustomDataLoader* l) {
    ++l->slot;
    l->slot_started = 0;
}

}  // namespace

namespace {
// A robot part in its colour: the model the parts data gives for the pair (a leg's booster
// model too) and what the robot data lists for it: its object sets and sprite entries.
int part_model_resources(uint32_t part_value, uint32_t colour, CstmLoaderResource out[CSTM_LOADER_RESOURCES]) {
    RobResourceList list;
    // A colour too large for an int becomes -1 instead of wrapping to some other negative number.
    const int character = colour <= 0x7FFFFFFFu ? int(colour) : -1;
    const int32_t model = rob_parts_model_id(part_value, character, false);
    if (model == -1) return 0;
    const int slot = rob_part_slot(uint32_t(model));
    rob_part_resources(uint32_t(model), slot, &list);
    // The booster's resources go into the same list under slot 6, so the leg's start, busy and
    // free cover both models.
    if (slot == 3) {
        const int32_t booster = rob_parts_model_id(part_value, character, true);
        if (booster != -1) rob_part_resources(uint32_t(booster), 6, &list);
    }
    int n = 0;
    for (int i = 0; i < list.count && n < CSTM_LOADER_RESOURCES; ++i) out[n++] = {list.item[i].kind, list.item[i].value};
    return n;
}
}  // namespace

// Frees nothing: clearing a loader that holds sets would lose the slot range the release needs.
void custom_loader_clear(CustomDataLoader* l) {
    if (!l) return;
    *l = CustomDataLoader();
}

// Returns how many ids the slot has, 0 for slot 0 or one out of range. Both outputs are zeroed
// first, so a one-id slot leaves out[1] at 0.
int custom_loader_slot_items(const CustomDataLoader* l, uint16_t out[2], int slot) {
    if (!out) return 0;
    out[0] = out[1] = 0;
    if (!l) return 0;
    if (slot >= 1 && slot <= 4) {
        out[0] = cd_part(l->custom, slot - 1);
        out[1] = cd_colour(l->custom, slot - 1);
        return 2;
    }
    if (slot >= 5 && slot <= 20) {
        // Two bytes per arms id: slot 5 reads ARMS + 0 and slot 20 reads ARMS + 30.
        out[0] = cd_u16(l->custom, cdoff::ARMS + 2 * size_t(slot - 5));
        return 1;
    }
    if (slot == 21) {
        out[0] = cd_u16(l->custom, cdoff::REQ_ARMS);
        return 1;
    }
    return 0;
}

bool custom_loader_slot_start(const uint16_t ids[2], bool immediate) {
    CstmLoaderResource res[CSTM_LOADER_RESOURCES];
    const int n = slot_resources(ids, res);
    // Object sets only: the sprite entries a part may list are not loaded here.
    for (int i = 0; i < n; ++i)
        if (res[i].type == 0) immediate ? objset_load(res[i].id) : objset_load_async(res[i].id);
    return true;
}

// Looks at the same type 0 entries that the start loads; a slot without any is not busy.
bool custom_loader_slot_busy(const uint16_t ids[2]) {
    CstmLoaderResource res[CSTM_LOADER_RESOURCES];
    const int n = slot_resources(ids, res);
    for (int i = 0; i < n; ++i)
        if (res[i].type == 0 && objset_is_loading(res[i].id)) return true;
    return false;
}

void custom_loader_slot_free(const uint16_t ids[2]) {
    CstmLoaderResource res[CSTM_LOADER_RESOURCES];
    const int n = slot_resources(ids, res);
    for (int i = 0; i < n; ++i)
        if (res[i].type == 0) objset_free(res[i].id);
}

// Loads nothing itself: it stores the copy and sets state 1, and the steps do the loading.
void custom_loader_load_sync(const CustomData* cd, CustomDataLoader* l) {
    if (!cd || !l) return;
    l->custom = *cd;
    l->state = 1;
}

bool custom_loader_begin(const CustomData* cd, CustomDataLoader* l) {
    if (!l) return false;
    // Without cd the stored data and state stay, so an idle loader stays idle.
    if (cd) custom_loader_load_sync(cd, l);
    l->slot_start_time = now();
    l->failed = 0;
    return true;
}

bool custom_loader_step(CustomDataLoader* l, bool immediate) {
    if (!l || l->state == 0 || l->state == 3) return false;
    l->state = 2;
    // The unsigned 32-bit difference survives the clock's wrap: from 0xFFFFFF00 to 0x100 is 0x200,
    // or 512 microseconds.
    double elapsed = double(uint32_t(now() - l->slot_start_time)) * 1e-6;
    uint16_t ids[2];
    // An empty slot still uses up a step, so a load that never waits takes 22 steps.
    if (l->slot >= CSTM_LOADER_SLOTS || custom_loader_slot_items(l, ids, l->slot) == 0 || ids[0] == 0) {
        go_next(l);
    } else {
        if (!l->slot_started) {
            // A slot's time runs from its own start, never from the one before.
            l->slot_start_time = now();
            elapsed = 0.0;
            custom_loader_slot_start(ids, immediate);
        }
        l->slot_started = 1;
        // Asked in the same step as the start, so sets that are already in let the slot finish at
        // once.
        if (!custom_loader_slot_busy(ids)) {
            go_next(l);
        } else if (elapsed > CSTM_LOADER_LIMIT_S) {
            dbg_print("warning: skip loading custom data. (%d)\n", l->slot);
            log_print(LOG_STAMP | LOG_SEV_ERROR, "customise: slot %d not ready after 20 s; the load ends here\n", l->slot);
            // The sets are freed here, and the bit makes custom_loader_release skip the slot;
            // without it they would be freed twice.
            l->failed |= 1u << l->slot;
            custom_loader_slot_free(ids);
            go_next(l);
            // Later slots are not started after a timeout.
            l->state = 3;
        }
    }
    if (l->slot >= CSTM_LOADER_SLOTS) l->state = 3;
    return l->state != 3;
}

// Changes nothing in the loader: past the limit it still answers true, and it takes a
// custom_loader_step to end the load.
bool custom_loader_is_loading(CustomDataLoader* l) {
    if (!l || l->state == 0) return false;
    if (l->state == 2) {
        const double elapsed = double(uint32_t(now() - l->slot_start_time)) * 1e-6;
        if (elapsed > CSTM_LOADER_LIMIT_S) {
            dbg_print("warning: skip loading custom data. (%d)\n", l->slot);
            return true;
        }
    }
    return l->state != 3;
}

bool custom_loader_finish(CustomDataLoader* l) {
    if (!l) return false;
    // Gives the slot in progress a fresh time limit before the blocking loop.
    l->slot_start_time = now();
    l->failed = 0;
    // Bounded: every step moves a slot on or waits on one that the time limit ends.
    while (custom_loader_is_loading(l)) custom_loader_step(l, true);
    return true;
}

void custom_loader_release(CustomDataLoader* l) {
    if (!l) return;
    // A started slot holds its sets even if still loading. With slot 7 started this covers 0 to 7,
    // otherwise 0 to 6; a full load stands at 22 and covers 0 to 21.
    const int last = l->slot_started ? l->slot : l->slot - 1;
    for (int s = 0; s <= last && s < CSTM_LOADER_SLOTS; ++s) {
        if (l->failed & (1u << s)) continue;
        uint16_t ids[2];
        if (custom_loader_slot_items(l, ids, s) == 0 || ids[0] == 0) continue;
        custom_loader_slot_free(ids);
    }
    l->state = 0;
    l->slot = 0;
    l->slot_started = 0;
    l->failed = 0;
}

void custom_loader_release_if_used(CustomDataLoader* l) {
    if (l && l->state != 0) custom_loader_release(l);
}

namespace {
CustomDataLoader g_battle_own, g_battle_default;
CustomDataLoader& battle_loader(bool own) { return own ? g_battle_own : g_battle_default; }
}  // namespace

void cstm_battle_loader_start(bool own) {
    CustomDataLoader& l = battle_loader(own);
    // Must come before the clear, which wipes the slot and failed bits the release reads.
    custom_loader_release_if_used(&l);
    custom_loader_clear(&l);
    CustomData cd{};
    // On failure the loader stays at state 0, so stepping it reports that nothing is loading.
    if (!cstm_custom_data_init(&cd)) return;
    const bool card = own && player_data_robot(&cd);
    log_print(13, "battle set-up: loading %s\n",
              card ? "the pilot's robot" : own ? "the pilot's robot (the starting set)" : "the starting robot");
    custom_loader_begin(&cd, &l);
}

bool cstm_battle_loader_step(bool own) {
    CustomDataLoader& l = battle_loader(own);
    custom_loader_step(&l, false);
    return custom_loader_is_loading(&l);
}

// Answers as soon as a load has begun; the models may still be coming in.
bool cstm_battle_loader_robot(CustomData* out) {
    const CustomDataLoader& l = battle_loader(true);
    if (!out || l.state == 0) return false;
    *out = l.custom;
    return true;
}

int cstm_battle_loaders_release() {
    // Counted first, because the release sets both states to 0.
    const int held = (g_battle_own.state != 0) + (g_battle_default.state != 0);
    custom_loader_release_if_used(&g_battle_own);
    custom_loader_release_if_used(&g_battle_default);
    return held;
}
