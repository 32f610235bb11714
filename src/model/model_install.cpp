// Start-up: the real functions of the model layer's imports (model_imports.h).
#include "attract/autoscene.h"
#include "base/imports_rows.h"
#include "customize/chip_table.h"
#include "customize/cstm_table.h"
#include "effect/efc_links.h"
#include "effect/efc_oso.h"
#include "effect/particle_draw.h"
#include "model/model_imports.h"
#include "model/robact.h"
#include "player/player.h"

namespace {

void rows(ImportsRows& r) {
    ModelImports& t = r.table("model", model_imports());
    r.row("effect_draw", t.effect_draw, particle_effect_draw);
    r.row("avatar_part", t.avatar_part, cstm_avatar_part);
    r.row("avatar_item", t.avatar_item, cstm_avatar_item);
    r.row("emblem_definition", t.emblem_definition, cstm_emblem_definition);
    r.row("part_of_item", t.part_of_item, cstm_part_of_item);
    r.row("oso_effect_spawn", t.oso_effect_spawn, efc_oso_link_spawn);
    r.row("oso_effect_detach", t.oso_effect_detach, efc_oso_link_detach);
    r.row("oso_effect_enable", t.oso_effect_enable, efc_oso_link_enable);
    r.row("chip_values", t.chip_values, chip_table_values);
}

// A part action asks about a player record; a negative number is no player (never the
// master's id).
bool player_record_here(int player) { return player >= 0 && is_player_controlled_here(player); }

// Part actions: the players they ask about, their effects (the drones' chains are effect
// ids of the chain effect), the cut-scene.
void install_part_actions() {
    RobActLinks acts;
    acts.player_here = player_record_here;
    acts.effects_running = efc_link_effects_running;
    acts.chain_spawn = efc_link_chain_spawn;
    acts.chain_alive = efc_link_chain_alive;
    acts.chain_finished = efc_link_chain_finished;
    acts.chain_active = efc_link_chain_active;
    acts.chain_kill = efc_link_chain_kill;
    acts.autoscene_playing = autoscene_is_playing;
    rob_act_set_links(acts);
}

}  // namespace

void model_install() {
    ImportsRows r(ImportsRows::kInstall);
    rows(r);
    install_part_actions();
}

void model_imports_check(ImportsRows& r) { rows(r); }
