// The model layer's imports with their working defaults: no effects drawn or started, no
// item names a part.
#include "model/model_imports.h"

namespace {

// Provides a callable default for each entry of the model layer's import table, so a call through
// the table finds a function even when nothing has been installed. Each default does nothing or
// reports an absence with 0, -1, null or false, except the one for effects_running, which answers
// true. make_defaults builds the table, model_imports_defaults keeps one constant copy, and
// model_imports hands out a separate writable copy that starts out equal to it.
int32_t no_part(uint16_t) { return -1; }
uint16_t no_item(int32_t) { return 0; }
// Returns false without writing the output, so a caller has to test the result before it reads the
// value.
bool no_part_item(uint32_t, uint32_t*) { return false; }
void* no_node_effect(uint32_t, int, const float*, int) { return nullptr; }
void node_effect_left(void*) {}
void node_effect_shown(void*, bool) {}
bool no_chip(int, float*, int*) { return false; }
int32_t no_row_word(int, int) { return 0; }
int no_row_type(int) { return 0; }
bool effects_run() { return true; }  // the part actions' effects keep their state while nothing says otherwise
void no_cartridge(const EfcCartridgeArgs&) {}
void no_switch(const RobEffectSwitchRequest&, RobEffectState&) {}
uint32_t no_chain(int, uint32_t, uint32_t, uint32_t) { return 0; }
bool no_effect_flag(uint32_t) { return false; }
void effect_left(uint32_t) {}
void effect_shown(uint32_t, bool) {}
uint32_t no_flags(int) { return 0; }
bool not_firing(int, int, bool) { return false; }
bool no_player(int) { return false; }
bool no_block(int, uint8_t*) { return false; }
float no_float(int, int) { return 0.0f; }
int32_t no_int(int, int) { return 0; }
uint32_t no_unit(int, int, uint32_t) { return 0; }
void unit_left(uint32_t) {}
bool no_target(int, const Mat4&, float, float, uint32_t, uint32_t, Vec3*) { return false; }
bool no_fire(uint32_t, const Vec3&) { return false; }
int no_owner(uint32_t) { return -1; }
bool no_scene_event(const OsoSceneEvent&) { return false; }
void matrix_left(int) {}
void no_marks(uint32_t) {}

ModelImports make_defaults() {
    // Value-initialised, so an entry added to the struct but not assigned below stays null, and a
    // call through it would crash.
    ModelImports t{};
    t.avatar_part = no_part;
    t.avatar_item = no_item;
    // Shares no_part with avatar_part: the signature is the same and -1 means "none" for both.
    t.emblem_definition = no_part;
    t.part_of_item = no_part_item;
    t.oso_effect_spawn = no_node_effect;
    t.oso_effect_detach = node_effect_left;
    t.oso_effect_enable = node_effect_shown;
    t.chip_values = no_chip;
    t.effect_row_word = no_row_word;
    t.effect_row_type = no_row_type;
    t.effects_running = effects_run;
    t.spawn_cartridge = no_cartridge;
    t.effect_switch = no_switch;
    t.chain_spawn = no_chain;
    t.chain_alive = no_effect_flag;
    t.chain_finished = no_effect_flag;
    t.chain_active = effect_shown;
    t.chain_kill = effect_left;
    t.player_flags = no_flags;
    t.player_firing = not_firing;
    t.player_in_machine = no_player;
    t.player_here = no_player;
    t.player_weapon_block = no_block;
    t.weapon_float = no_float;
    t.weapon_int = no_int;
    t.unit_create = no_unit;
    t.unit_free = unit_left;
    t.unit_target = no_target;
    t.unit_fire = no_fire;
    t.item_owner_player = no_owner;
    t.effect_marks_remove = no_marks;
    t.scene_event_add = no_scene_event;
    t.env_anim_matrix_load = matrix_left;
    return t;
}

}  // namespace

// Made on first use: start-up and the tests may ask before static set-up is done.
const ModelImports& model_imports_defaults() {
    static const ModelImports t = make_defaults();
    return t;
}

// The copy is made once, on the first call. Later writes change this table and leave the defaults
// intact, so an entry can be restored from model_imports_defaults.
ModelImports& model_imports() {
    static ModelImports t = model_imports_defaults();
    return t;
}
