// Start-up: the real functions of the model layer's imports (model_imports.h).
#include <cmath>
#include <cstring>

#include "arms/arms.h"
#include "arms/armstable.h"
#include "attract/autoscene.h"
#include "base/imports_rows.h"
#include "customize/chip_table.h"
#include "customize/cstm_table.h"
#include "effect/efc_links.h"
#include "effect/efc_marks.h"
#include "effect/efc_oso.h"
#include "effect/efc_shot.h"
#include "effect/efc_tables.h"
#include "field/field_services_adapters.h"
#include "field/item.h"
#include "field/machine.h"
#include "model/model_imports.h"
#include "model/robact.h"
#include "player/player.h"
#include "player/player_work.h"
#include "stage/scnenv_data.h"
#include "stage/scnev.h"

namespace {

// A part action asks about a player record; a negative number is no player (never the
// master's id).
bool player_record_here(int player) { return player >= 0 && is_player_controlled_here(player); }
uint32_t player_record_flags(int player) {
    const PlayerWork* w = player >= 0 ? get_player_work(player) : nullptr;
    return w ? w->flags : 0;
}
bool player_weapon_block(int player, uint8_t out[8]) { return player >= 0 && player_current_weapon_block(player, out); }
bool player_in_machine(int player) { return player >= 0 && machine_of_player(player) >= 0; }

// Word w of a weapon-table row, as the record's bytes hold it (past the record: 0).
uint32_t weapon_bits(int row, int word) {
    if (word < 0 || size_t(word) * 4 + 4 > ARMS_RECORD_SIZE) return 0;
    const uint8_t* p = get_arms_record(row, false).raw + size_t(word) * 4;
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
float weapon_float(int row, int word) {
    const uint32_t bits = weapon_bits(row, word);
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return std::isfinite(f) ? f : 0.0f;
}
int32_t weapon_int(int row, int word) { return int32_t(weapon_bits(row, word)); }

// The effect table's words: word 2 is the effect a locator carries; the rows keep no other
// word the part actions read, and no row type.
int32_t effect_row_word(int effect_id, int word) { return word == 2 ? efc_lookup_row_param(effect_id) : 0; }
int effect_row_type(int) { return 0; }
// No state switch of a part action is drawn yet: the state effect takes another record
// (efc_state.h).
void effect_switch(const RobEffectSwitchRequest&, RobEffectState&) {}

void rows(ImportsRows& r) {
    ModelImports& t = r.table("model", model_imports());
    r.row("avatar_part", t.avatar_part, cstm_avatar_part);
    r.row("avatar_item", t.avatar_item, cstm_avatar_item);
    r.row("emblem_definition", t.emblem_definition, cstm_emblem_definition);
    r.row("part_of_item", t.part_of_item, cstm_part_of_item);
    r.row("oso_effect_spawn", t.oso_effect_spawn, efc_oso_link_spawn);
    r.row("oso_effect_detach", t.oso_effect_detach, efc_oso_link_detach);
    r.row("oso_effect_enable", t.oso_effect_enable, efc_oso_link_enable);
    r.row("chip_values", t.chip_values, chip_table_values);
    // The part actions: their players, weapon rows, effects (the drones' chains are effect
    // ids of the chain effect) and the cut-scene.
    r.row("effect_row_word", t.effect_row_word, effect_row_word);
    r.neutral_row("effect_row_type", t.effect_row_type, effect_row_type);
    r.row("effects_running", t.effects_running, efc_link_effects_running);
    r.row("spawn_cartridge", t.spawn_cartridge, efc_spawn_part_cartridge);
    r.neutral_row("effect_switch", t.effect_switch, effect_switch);
    r.row("chain_spawn", t.chain_spawn, efc_link_chain_spawn);
    r.row("chain_alive", t.chain_alive, efc_link_chain_alive);
    r.row("chain_finished", t.chain_finished, efc_link_chain_finished);
    r.row("chain_active", t.chain_active, efc_link_chain_active);
    r.row("chain_kill", t.chain_kill, efc_link_chain_kill);
    r.row("player_flags", t.player_flags, player_record_flags);
    r.row("player_firing", t.player_firing, player_weapon_firing);
    r.row("player_in_machine", t.player_in_machine, player_in_machine);
    r.row("player_here", t.player_here, player_record_here);
    r.row("player_weapon_block", t.player_weapon_block, player_weapon_block);
    r.row("weapon_float", t.weapon_float, weapon_float);
    r.row("weapon_int", t.weapon_int, weapon_int);
    // The gun units: a weapon unit of their own, the field equipment's target search.
    r.row("unit_create", t.unit_create, arms_gun_unit_create);
    r.row("unit_free", t.unit_free, arms_gun_unit_free);
    r.row("unit_target", t.unit_target, item_gun_unit_target);
    r.row("unit_fire", t.unit_fire, arms_gun_unit_fire);
    r.row("item_owner_player", t.item_owner_player, field_item_owner);
    r.row("effect_marks_remove", t.effect_marks_remove, efc_marks_remove_body);
    r.row("scene_event_add", t.scene_event_add, scnev_add_unit);
    r.row("env_anim_matrix_load", t.env_anim_matrix_load, scnenv_load_anim_matrix);
}

}  // namespace

void model_install() {
    ImportsRows r(ImportsRows::kInstall);
    rows(r);
}

void model_imports_check(ImportsRows& r) { rows(r); }
