// Scene data: the per-stage rows, the load and release of a stage's resources, and the
// preload sets of scene-object ids.
#include "stage/scene.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/file.h"
#include "base/heap.h"
#include "base/log.h"
#include "core/gameflow.h"
#include "core/gamerule.h"
#include "render/objset.h"
#include "model/scnobj.h"
#include "model/fldcol.h"
#include "model/fldmap.h"
#include "stage/scene_stage.h"
#include "stage/stage_imports.h"
#include "ui2d/layout_file.h"
#include "render/spr.h"

namespace {

// Loads, polls and releases what one stage needs, following that stage's row of the scene table.
// load_scene_data takes the stage from the game flow, requests field slots, object sets and
// sprites, and then preloads the scene objects that the stage's layout lists call for. With imm 0
// the caller polls scn_data_pending until it is false. free_scene_data reads the same row again to
// undo the load, and must run before another stage can be loaded. The shared state holds the rows,
// the loaded stage and the two sets of preloaded ids.
struct State {
    std::vector<ScnRow> rows;
    int loaded = SCN_NONE;
    // Each id in a set stands for one load request, and the set is what the release walks to undo
    // them.
    std::vector<uint32_t> stage_set, enemy_set;
};
State s;
// Stands in for a missing row, so scn_row can return a reference in every case.
const ScnRow kEmpty{};

// Built byte by byte, so it works at any alignment and reads little-endian on any host.
uint32_t rd32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

// A slot number from the file: 1..164, anything else none (logged once per load).
int checked_slot(int32_t v, int stage) {
    // Zero is the normal way to say no slot, so it is not logged.
    if (v == 0) return 0;
    if (v < 1 || v >= FLDCOL_SLOTS) {
        log_print(11, "scene: stage %d names field slot %d (ignored)\n", stage, v);
        return 0;
    }
    return v;
}
int32_t checked_objset(int32_t v, int stage) {
    // Here -1 means none, and 0 is a valid object set.
    if (v == -1) return -1;
    if (v < 0 || v >= objset_count()) {
        log_print(11, "scene: stage %d names object set %d (ignored)\n", stage, v);
        return -1;
    }
    return v;
}
// The bank is in bits 16 to 27: reference 0x00120034 gives bank 0x12, which is 18. Twelve bits
// allow numbers up to 4095.
int sprite_bank(int32_t ref) { return (ref >> 16) & 0xfff; }

// The stage the game has selected now. It can differ from s.loaded once the selection moves on,
// which is why the release goes by s.loaded.
int links_stage() { return game_flow().stage_id; }

// Requests the load on the first sight of an id, so many entries with the same model cost one
// request. Zero is skipped, which lets lists use it as filler. The check covers this set alone: an
// id in both the stage and the enemy set, such as oso_id(6, 23), is requested twice and freed
// twice.
void insert(std::vector<uint32_t>& set, uint32_t id, int imm) {
    if (id == 0 || std::find(set.begin(), set.end(), id) != set.end()) return;
    set.push_back(id);
    oso_load_object_sets(id, imm != 0);
}

bool any_pending(const std::vector<uint32_t>& set) {
    for (uint32_t id : set)
        if (oso_object_sets_pending(id)) return true;
    return false;
}

int32_t word_at(const uint8_t* rec, uint32_t byte) { return int32_t(rd32(rec + byte)); }

const uint32_t kCommonEnemy[10] = {oso_id(6, 23), oso_id(6, 24), oso_id(6, 27), oso_id(6, 25), oso_id(6, 26),
                                   oso_id(6, 29), oso_id(40, 4), oso_id(40, 15), oso_id(40, 22), oso_id(40, 23)};
// The row is 2 * group + variant. The last two rows have 11 ids and end in a 0, which insert
// skips.
const uint32_t kEnemyLists[4][12] = {
    {oso_id(40, 0), oso_id(40, 1), oso_id(40, 2), oso_id(40, 3), oso_id(40, 5), oso_id(40, 6), oso_id(40, 8),
     oso_id(6, 10), oso_id(40, 16), oso_id(40, 20), oso_id(40, 24), oso_id(4, 576)},
    {oso_id(40, 25), oso_id(40, 28), oso_id(40, 29), oso_id(40, 27), oso_id(40, 37), oso_id(40, 26), oso_id(40, 8),
     oso_id(6, 10), oso_id(40, 16), oso_id(40, 20), oso_id(40, 24), oso_id(4, 576)},
    {oso_id(40, 7), oso_id(40, 12), oso_id(40, 13), oso_id(40, 19), oso_id(40, 17), oso_id(40, 11), oso_id(40, 9),
     oso_id(40, 10), oso_id(40, 18), oso_id(40, 14), oso_id(40, 21), 0},
    {oso_id(40, 30), oso_id(40, 35), oso_id(40, 36), oso_id(40, 33), oso_id(40, 32), oso_id(40, 34), oso_id(40, 31),
     oso_id(40, 10), oso_id(40, 18), oso_id(40, 14), oso_id(40, 21), 0},
};

// Forgets the old ids without freeing them, so scn_free_enemy_preload has to come first when any
// are held.
void fill_enemy_set(int imm) {
    s.enemy_set.clear();
    const int mode = scn_game_mode();
    GameRuleRecord rule{};
    get_game_rule(&rule);
    // Outside mode 7 and co-op battles the set stays empty, so nothing is pending or freed for it.
    if (mode != 7 && rule.battle_kind != kBattleKindCoop) return;
    int group = stage_imports().enemy_group(links_stage());
    // Any other answer becomes group 0, which keeps the row index below within 0..3. Group 1 with
    // variant 0 picks row 2.
    if (group != 0 && group != 1) group = 0;
    const int variant = stage_imports().enemy_variant() ? 1 : 0;
    for (uint32_t id : kCommonEnemy) insert(s.enemy_set, id, imm);
    for (uint32_t id : kEnemyLists[2 * group + variant]) insert(s.enemy_set, id, imm);
}

}  // namespace

bool scn_table_load() {
    uint8_t* img = load_file("rom/scene_data.bin");
    if (!img) {
        log_print(11, "scene: cannot read rom/scene_data.bin (every stage has the empty row)\n");
        s.rows.clear();
        return false;
    }
    std::string err;
    // The size is that of the last file loaded, so it must be read before any other load.
    const bool ok = scn_table_parse(img, fs_state()->file_last_size, s.rows, err);
    mem_free(img);
    if (!ok) log_print(11, "scene: rom/scene_data.bin refused: %s\n", err.c_str());
    return ok;
}

// Not to be swapped while a stage is loaded: the release reads the row again and would undo the
// new row's contents instead of what was loaded.
void scn_table_set(const std::vector<ScnRow>& rows) { s.rows = rows; }
void scn_table_free() { s.rows.clear(); }

// The reference points into the table and is valid until the rows are replaced or cleared.
const ScnRow& scn_row(int stage) {
    if (stage < 0 || stage >= SCN_STAGES || size_t(stage) >= s.rows.size()) return kEmpty;
    return s.rows[size_t(stage)];
}

int scn_current_stage() { return links_stage(); }
int scn_game_mode() { return game_flow().mode; }
int scn_loaded_stage() { return s.loaded; }

// Returns false, with nothing loaded, when a stage is still loaded or the id is out of range. A
// bad slot or object set in the row does not stop it; that entry is dropped and the rest goes on.
bool load_scene_data(int imm) {
    const int stage = links_stage();
    log_print(14, "scene: load_scene_data(): imm %d, stage_id %d\n", imm, stage);
    if (s.loaded != SCN_NONE) return false;
    // An id outside the table is refused before anything is loaded or recorded: recording
    // it would make the release pick row 0 while the loaded id names no stage.
    if (stage < 0 || stage >= SCN_STAGES) {
        log_print(11, "scene: load_scene_data(): stage id %d out of range (refused)\n", stage);
        return false;
    }
    const ScnRow& row = scn_row(stage);
    fldmap_reset();
    // Tied to the same flag bit as the spr_free_bank(200) in the release; the two must stay in
    // step.
    if (row.flags & 2) spr_load_bank(200);
    scnstg_load(row.stage_set, 2);
    const int slots[3] = {checked_slot(row.fld_slot[0], stage), checked_slot(row.fld_slot[1], stage),
                          checked_slot(row.oso_fld_slot, stage)};
    for (int slot : slots)
        if (slot) {
            fldmap_load(slot);
            fldcol_slot_load(slot);
        }
    const int32_t sets[3] = {checked_objset(row.oso_objset, stage), checked_objset(row.objset[0], stage),
                             checked_objset(row.objset[1], stage)};
    // imm chooses between loading at once and queueing; queued sets show up in scn_data_pending.
    for (int32_t set : sets)
        if (set >= 0) imm ? objset_load(set) : objset_load_async(set);
    for (int32_t ref : row.sprite)
        if (ref != -1) {
            const uint32_t id = uint32_t(ref);
            // Asks for just this one sprite of the bank, so two references into one bank make two
            // requests.
            spr_load_bank_partial(sprite_bank(ref), &id, 1, imm != 0);
        }
    s.loaded = stage;  // before the preloads, which read the loaded stage's lists
    scn_preload_stage_objects(imm);
    return true;
}

// Asks about object sets, sprites and preloads; field slots and the stage set are not part of the
// answer. With no stage loaded it is false.
bool scn_data_pending() {
    if (s.loaded == SCN_NONE) return false;
    const ScnRow& row = scn_row(s.loaded);
    // Tests the range by hand instead of using checked_objset, which would log a bad entry again
    // at each poll.
    const int32_t sets[3] = {row.oso_objset, row.objset[0], row.objset[1]};
    for (int32_t set : sets)
        if (set >= 0 && set < objset_count() && objset_is_pending(set)) return true;
    for (int32_t ref : row.sprite)
        if (ref != -1) {
            const uint32_t id = uint32_t(ref);
            if (spr_bank_is_loading(sprite_bank(ref), &id, 1)) return true;
        }
    return scn_preload_pending();
}

// Returns 1 after a release and 0 when no stage was loaded, so a second call is harmless.
int free_scene_data() {
    log_print(14, "scene: free_scene_data(): stage_id %d\n", s.loaded);
    if (s.loaded == SCN_NONE) return 0;
    const ScnRow& row = scn_row(s.loaded);
    scnstg_dest();
    if (row.flags & 2) spr_free_bank(200);
    // The same check as in the load, so a slot that was ignored there is not unloaded here.
    const int slots[3] = {checked_slot(row.fld_slot[0], s.loaded), checked_slot(row.fld_slot[1], s.loaded),
                          checked_slot(row.oso_fld_slot, s.loaded)};
    for (int slot : slots)
        if (slot) fldcol_slot_unload(slot);
    const int32_t sets[3] = {row.oso_objset, row.objset[0], row.objset[1]};
    for (int32_t set : sets)
        if (set >= 0 && set < objset_count()) objset_free(set);
    for (int32_t ref : row.sprite) {
        if (ref == -1) continue;
        const int bank = sprite_bank(ref);
        if (bank > 255) continue;
        const uint32_t id = uint32_t(ref);
        // While others still use the bank, just this sprite is given back; the last user frees the
        // whole bank.
        if (spr_bank_refs(bank) > 1)
            spr_release_sprites(bank, &id, 1);
        else
            spr_free_bank(bank);
    }
    scn_free_preloads();
    // Cleared at the end, since the steps above use it to find the row and to name the stage in
    // the log.
    s.loaded = SCN_NONE;
    return 1;
}

// The text belongs to the table row, so the pointer must not be kept across a table change.
const char* scn_stage_subtitle(int stage) {
    if (stage < 0 || stage >= SCN_STAGES) return "";
    return scn_row(stage).subtitle.c_str();
}

// Collects the ids from the stage's layout lists. The second argument of layout_stage_list is the
// byte offset of the list word, four times its number: word 5 is 20. The set is emptied without
// freeing, so earlier preloads must have been released.
void scn_preload_stage_objects(int imm) {
    s.stage_set.clear();
    int stage = links_stage();
    if (stage < 0 || stage >= SCN_STAGES) stage = 0;
    // Vehicle spawns (list word 1): the objectives' ids for each spawn's value.
    LayoutList l = layout_stage_list(stage, 4);
    for (uint32_t i = 0; i < l.count; ++i) {
        uint32_t ids[8] = {};
        // The clamp keeps a bad count from running past the eight ids, and a negative one gives
        // none.
        const int n = std::clamp(stage_imports().objective_object_ids(word_at(l.entries + i * l.entry_size, 24), ids), 0, 8);
        for (int k = 0; k < n; ++k) insert(s.stage_set, ids[k], imm);
    }
    // Launchers (word 2).
    l = layout_stage_list(stage, 8);
    for (uint32_t i = 0; i < l.count; ++i) {
        const uint8_t* r = l.entries + i * l.entry_size;
        float first;
        std::memcpy(&first, r, 4);
        // A first value of nearly zero ends this list early, even if the count says there are more
        // entries.
        if (std::fabs(first) < 1e-5f) break;
        insert(s.stage_set, (rd32(r + 40) & 2) ? oso_id(6, 32) : oso_id(6, 8), imm);
    }
    // Stage-object set (word 3).
    l = layout_stage_list(stage, 12);
    for (uint32_t i = 0; i < l.count; ++i) {
        const uint8_t* r = l.entries + i * l.entry_size;
        insert(s.stage_set, stage_imports().object_model(word_at(r, 0), word_at(r, 32)), imm);
    }
    // Ports (word 5).
    l = layout_stage_list(stage, 20);
    for (uint32_t i = 0; i < l.count; ++i)
        insert(s.stage_set, (rd32(l.entries + i * l.entry_size + 24) & 1) ? oso_id(6, 14) : oso_id(6, 16), imm);
    // Marker posts (word 6).
    l = layout_stage_list(stage, 24);
    if (l.count > 0) {
        // Needed once for the whole list, whichever of the two models each post uses.
        insert(s.stage_set, oso_id(6, 23), imm);
        for (uint32_t i = 0; i < l.count; ++i)
            insert(s.stage_set, (rd32(l.entries + i * l.entry_size + 32) & 1) ? oso_id(6, 28) : oso_id(6, 22), imm);
    }
    // Spots (word 7).
    if (layout_stage_list(stage, 28).count > 0) insert(s.stage_set, oso_id(6, 34), imm);
    // Static props (word 8): the model of the prop's type 0..9.
    l = layout_stage_list(stage, 32);
    // Props sharing a type lead to the same id, which insert requests once; a model of 0 adds
    // nothing.
    for (uint32_t i = 0; i < l.count; ++i) insert(s.stage_set, stage_imports().prop_model(word_at(l.entries + i * l.entry_size, 24)), imm);
    // Line objects (word 0).
    if (layout_stage_list(stage, 0).count > 0) insert(s.stage_set, oso_id(6, 36), imm);
    const int mode = scn_game_mode();
    if (mode == 5 || mode == 6) insert(s.stage_set, oso_id(55, 0), imm);
    fill_enemy_set(imm);
}

bool scn_enemy_preload_pending() { return any_pending(s.enemy_set); }
const std::vector<uint32_t>& scn_enemy_preloads() { return s.enemy_set; }
bool scn_preload_pending() { return any_pending(s.stage_set) || any_pending(s.enemy_set); }

// Empties the set after freeing, so calling it twice does not free an id twice.
void scn_free_enemy_preload() {
    for (uint32_t id : s.enemy_set) oso_free_object_sets(id);
    s.enemy_set.clear();
}

void scn_free_preloads() {
    scn_free_enemy_preload();
    for (uint32_t id : s.stage_set) oso_free_object_sets(id);
    s.stage_set.clear();
}

// Works the ids out from the current mode, rule and stage and queues them without waiting;
// scn_enemy_preload_pending tells when they are in.
void scn_reset_enemy_preload() { fill_enemy_set(0); }

namespace {
const uint32_t kCommonIds[5] = {oso_id(6, 2), oso_id(6, 4), oso_id(6, 5), oso_id(6, 6), oso_id(6, 7)};
}

// These ids are kept outside both preload sets, so a stage release does not touch them. Each call
// needs its own scn_free_common_objects.
void scn_load_common_objects() {
    for (uint32_t id : kCommonIds) oso_load_object_sets(id, true);
    // Skipped when the object-set table is too short: with 1560 entries the last valid number is
    // 1559.
    if (1560 < objset_count()) objset_load(1560);
}

void scn_free_common_objects() {
    for (uint32_t id : kCommonIds) oso_free_object_sets(id);
    if (1560 < objset_count()) objset_free(1560);
}

void scn_preload_rule_objects(int list_count, int imm) {
    // Call it after load_scene_data, whose preload empties the stage set. The id is the one the
    // line-object list also asks for, so it is not requested twice, and it is freed with the
    // stage.
    if (list_count > 0) insert(s.stage_set, oso_id(6, 36), imm);
}

const std::vector<uint32_t>& scn_stage_preload() { return s.stage_set; }
const std::vector<uint32_t>& scn_enemy_preload() { return s.enemy_set; }
