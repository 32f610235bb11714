// Start-up: the cut-scene player's neighbours (the robots' entries, the scene, robot, damage
// and boss effects); the robot assembly's chip effects.
#include "attract/as_caption.h"
#include "attract/attract_install.h"
#include "attract/autoscene.h"
#include "attract/robot_assembly.h"
#include "customize/cstm_entry.h"
#include "effect/efc_boss.h"
#include "effect/efc_rob.h"
#include "effect/efc_scene.h"
#include "enemy/ene_slots.h"
#include "model/robmodel.h"
#include "player/player.h"
#include "screens/gameseq/gs_loading.h"

namespace {

EffectRef scene_spawn_body_effect(RobModel* m) {
    EfcRobArgs s;
    s.spawn_group = 3;
    s.model = m;
    s.player = -1;
    s.show_weapon = 1;
    return efc_spawn_rob(s);
}
void scene_body_effect_bits(EffectRef e, uint32_t low, uint32_t high) { efc_rob_set_flags(e, low, high); }

// The body type of a player's robot (or the starting set's): the kind of its body part.
int scene_body_type(int player) {
    uint16_t items[4][2] = {};
    if (!cstm_entry_custom_parts(player, items)) return -1;
    return rob_model_kind_of_items(items[1]);
}

EffectRef scene_spawn_boss_effect(int boss) {
    EfcEneBossArgs a;
    a.spawn_group = 3;
    a.boss_type = boss;
    a.cutscene = 1;
    return efc_spawn_ene_boss(a);
}

void scene_boss_effect_write(EffectRef e, const AsBossState& s) {
    const Vec3 pos{s.pos[0], s.pos[1], s.pos[2]}, angles{s.angles[0], s.angles[1], s.angles[2]};
    EfcEneBossInput in;
    in.phase = s.state;
    in.bits = s.flags | (s.shown ? 0u : 1u);  // bit 0: hidden
    in.pos = pos;
    in.angles = angles;
    in.glow = s.level1;
    efc_ene_boss_write(e, in);
    efc_boss_scene_set_transform(e, nullptr, pos, angles);
    efc_boss_set_fade_level(e, s.alpha);
}

void install_cutscenes() {
    AutoSceneLinks l;
    l.shown_arms = cstm_entry_shown_arms;
    l.custom_parts = cstm_entry_custom_parts;
    l.ace_emblem_key = ene_ace_emblem_key;
    l.custom_data = cstm_entry_custom_data;
    l.spawn_body_effect = scene_spawn_body_effect;
    l.body_effect_bits = scene_body_effect_bits;
    l.body_type = scene_body_type;
    l.spawn_boss_effect = scene_spawn_boss_effect;
    l.boss_effect_write = scene_boss_effect_write;
    autoscene_set_links(l);
}

}  // namespace

void attract_install() {
    install_cutscenes();
    // The robot assembly's chip effects: the rows of the customise chip table.
    robot_assembly_set_chip_source(robot_assembly_table_chip_effect);
}
