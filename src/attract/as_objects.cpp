// AutoScene run entries, role names, models (node trees with animated transforms) and
// robot characters (their role, binding and transform chain).
#include <cstdlib>
#include <cstring>
#include <string>

#include "arms/armstable.h"
#include "attract/as_work.h"
#include "base/log.h"
#include "base/mtxstack.h"
#include "core/gamerule.h"
#include "customize/cstm_entry.h"
#include "effect/efc_boss.h"
#include "effect/efc_damage.h"
#include "effect/efc_rob.h"
#include "effect/effect.h"
#include "enemy/ene_data.h"
#include "enemy/ene_slots.h"
#include "model/emblem.h"
#include "render/objdraw.h"
#include "render/objset.h"
#include "model/props.h"
#include "model/robact.h"
#include "model/robbody.h"
#include "model/robmodel.h"
#include "objective/ctpt_model.h"
#include "player/player.h"
#include "player/player_work.h"
#include "render/camera/camera.h"
#include "render/texture.h"

namespace {

// The weapon's part model: the props row the arms record's first block names (0 none).
int weapon_props(int arms) {
    // An arms number outside 0..ARMS_NONE-1 gives 0 without a table read, and build_chara skips a
    // weapon whose props index is 0 or less.
    return arms < 0 || arms >= ARMS_NONE ? 0 : rob_props_index(get_arms_record(arms, false).block_a);
}


// The index is the character id: 0 and 1 are the crew members, 2 to 5 the body types that
// autoscene_role_excluded compares with body_type. Reordering the names changes both uses.
const char* const kCharaNames[6] = {"CRW01", "CRW02", "RBA", "RBB", "RBC", "RBD"};
// The index becomes AsRole::weapon, which autoscene_setup_chara compares with the variant number
// of the scene, so the order matters.
const char* const kWeapons[15] = {"ASR", "GGL", "SNR", "SHG", "SWD", "SPA", "ROD", "DSG",
                                  "BSW", "CLW", "NGN", "CHN", "SYT", "SBS", "DGR"};

// The whole token must match, so "RBA" gives 2 and "RBA1" gives -1. The callers in
// autoscene_parse_role turn -1 into character 0.
int chara_id_from_name(const std::string& s) {
    for (int i = 0; i < 6; ++i)
        if (s == kCharaNames[i]) return i;
    return -1;
}

constexpr int kCrewObjset = 47;  // crew members 0 and 1: object sets 47 and 48

int enemy_mode() { return ene_get_battle_enemy_mode(); }

int own_team() { return get_player_team(-2); }

// A character's body effect: a robot effect of the scene's spawn group that shows the
// weapons set on it.
EffectRef spawn_body_effect(RobModel* m) {
    EfcRobArgs s;
    s.spawn_group = 3;
    s.model = m;
    s.player = -1;
    s.show_weapon = 1;
    return efc_spawn_rob(s);
}

// The body type of a player's robot (or the starting set's): the kind of its body part.
int body_type(int player) {
    uint16_t items[4][2] = {};
    // With no customisation to read the result is -1, which equals none of the ids 2 to 5, so a
    // role that names a body type is then excluded.
    if (!cstm_entry_custom_parts(cstm_player_owner(player), items)) return -1;
    return rob_model_kind_of_items(items[1]);
}

EffectRef spawn_boss_effect(int boss) {
    EfcEneBossArgs a;
    a.spawn_group = 3;
    a.boss_type = boss;
    a.cutscene = 1;
    return efc_spawn_ene_boss(a);
}

// Bit 0 is added to the flags while the boss is not shown: flags 4 go out as 5 when hidden and as
// 4 when shown.
void boss_effect_write(EffectRef e, const AsBossState& s) {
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

// Channels 0-2 move, 3-5 rotate, 6-8 scale, 9 is visibility (above 0.5) and 10 is transparency, so
// a value of 0.25 gives alpha 0.75. An absent curve leaves the caller's value as it was, so the
// caller must fill in a starting value first. Alpha is not clamped here.
void channels_apply(const AsCurve* ch, float t, float tr[3], float rot[3], float sc[3], bool* visible, float* alpha) {
    float* dst[9] = {&tr[0], &tr[1], &tr[2], &rot[0], &rot[1], &rot[2], &sc[0], &sc[1], &sc[2]};
    for (int k = 0; k < 9; ++k)
        if (ch[k].present()) *dst[k] = ch[k].eval(t);
    if (ch[9].present() && visible) *visible = ch[9].eval(t) > 0.5f;
    if (ch[10].present() && alpha) *alpha = 1.0f - ch[10].eval(t);
}

// Works on the current top of the matrix stack, so callers push first. Translation, rotation,
// scale is the fixed order; a point is scaled first and moved last.
void transform_top(const float t[3], const float r[3], const float s[3]) {
    mtx_translate_vec(Vec3{t[0], t[1], t[2]});
    mtx_rotate_vec(Vec3{r[0], r[1], r[2]});  // Z, Y, X
    mtx_scale_xyz(s[0], s[1], s[2]);
}

// ---- models ----

}  // namespace

// Builds the run-time copy of the node tree: start transforms, object ids, hidden roles and the
// number of matrix slots needed. A model without nodes gets no record, and the update and draw
// loops then pass over its run.
void autoscene_setup_model(AutoSceneWork* w, AsRun& run) {
    const AsModel& m = run.item->model;
    if (m.node_count == 0 || m.nodes.empty()) return;
    auto rec = std::make_unique<AsModelRec>();
    const std::string& name = run.item->name;
    if (name == "smg001a") rec->flags |= 0x10000;
    // A boss model draws none of its own objects. Its nodes still carry the animation, and
    // write_boss hands the root's place to the effect spawned here.
    const bool boss = name == "as_enemy_boss_01" || name == "as_enemy_boss_02";
    if (boss) {
        rec->flags |= 0x400 | 0x1000000;
        rec->boss_no = name == "as_enemy_boss_01" ? 0 : 1;
        rec->boss = spawn_boss_effect(rec->boss_no);
    }
    // Record i belongs to file node i, so one index, including those in the children lists, serves
    // both arrays.
    rec->nodes.resize(m.nodes.size());
    int published = 0;
    for (size_t i = 0; i < m.nodes.size(); ++i) {
        const AsNode& n = m.nodes[i];
        AsNodeRec& r = rec->nodes[i];
        r.node = int(i);
        // Each node starts visible whatever the file flags say. Run-time bits share this word with
        // the file's bits, and update_node changes ASN_VISIBLE in it later.
        r.file_flags = n.flags | 0x100 | ASN_VISIBLE;
        if (i == 0) r.flags |= ASN_ROOT;
        if (boss) r.file_flags |= ASN_NO_OBJECT;
        // The start transform is copied because the curves write into the record; a component
        // without a curve keeps the copied value.
        std::memcpy(r.t, n.t, sizeof r.t);
        std::memcpy(r.r, n.r, sizeof r.r);
        std::memcpy(r.s, n.s, sizeof r.s);
        // Keeps the highest slot plus one as the table size: slots 3 and 7 give 8. Slots outside
        // 0..4095 do not enlarge the table.
        if (n.matrix_slot >= 0 && n.matrix_slot < 4096 && n.matrix_slot + 1 > published) published = n.matrix_slot + 1;
        // These nodes skip the object lookup, yet they stay in the tree because their children
        // inherit their transform.
        if (!n.has_name || (n.flags & ASN_FILE_NOT_OBJECT) || boss) continue;
        AsRole role;
        std::string rest;
        autoscene_parse_role(w, n.name.c_str(), &role, &rest);
        std::string whole = n.name;
        // The replacement names apply to a node without a role; with a resolved role the object
        // name is taken from rest instead.
        if (enemy_mode() == 2 || enemy_mode() == 3) {
            if (whole == "AS_DSG_091") whole = "AS_DSG_091B";
            else if (whole == "AS_ROL091_L") whole = "AS_ROL091B_L";
            else if (whole == "AS_ROL091_R") whole = "AS_ROL091B_R";
        }
        // The rest holds the tokens ahead of the role token: "AS_BOX_FRD1_RBA" looks up "AS_BOX".
        r.object_name = role.resolved ? rest : whole;
        r.object_id = objset_find_object_id(r.object_name.c_str());
        // In a result scene a role node is tied to the player at its rank, so FRD1 asks for rank
        // 0. The node is hidden when that player is excluded for the role; when no player is found
        // it stays visible.
        if (role.resolved && autoscene_result_scene(w)) {
            int player = -1, rank = -1;
            if (role.friend_no > 0) {
                rank = role.friend_no - 1;
                player = get_player_by_team_rank(own_team(), rank);
            } else if (role.enemy_no > 0) {
                rank = role.enemy_no - 1;
                player = get_player_by_team_rank(own_team() == 0 ? 1 : 0, rank);
            }
            if (player >= 0 && autoscene_role_excluded(w, role.chara_id, player, rank)) r.file_flags |= ASN_HIDDEN_ROLE;
        }
    }
    // The table is shared by the models of the scene and may only grow here. A model that needs
    // fewer slots must not cut off those of an earlier one.
    if (size_t(published) > w->matrix_slots.size()) w->matrix_slots.resize(size_t(published));
    run.model = std::move(rec);
}

namespace {

// The boss effect follows the root node: its place and facing, its alpha (the fade alpha
// while the root fades) and the state the boss actions left; one-frame flags go once.
void write_boss(AsModelRec& rec, bool shown) {
    AsBossState& s = rec.boss_state;
    const AsNodeRec& root = rec.nodes[0];
    s.shown = shown;
    // While hidden, the place, angles and alpha of the last shown frame stay in the state and are
    // sent again along with the hidden bit.
    if (shown) {
        const Mat4& m = rec.root_matrix;
        s.pos[0] = m.m[3], s.pos[1] = m.m[7], s.pos[2] = m.m[11];
        std::memcpy(s.angles, root.r, sizeof s.angles);
        s.alpha = (root.flags & ASN_FADING) ? root.fade_alpha : 1.0f;
    }
    boss_effect_write(rec.boss, s);
    s.flags = 0;
    s.clear_counter = false;
}

// Walks the tree depth first, with each node's matrix built on its parent's. The evaluated values
// stay in the record, where draw_node picks them up.
void update_node(AutoSceneWork* w, AsModelRec& rec, const AsModel& m, int index) {
    AsNodeRec& r = rec.nodes[size_t(index)];
    // Returning here leaves out the whole subtree, and the matrix slots below it are not written.
    if (r.file_flags & ASN_HIDDEN_ROLE) return;
    const AsNode& n = m.nodes[size_t(index)];
    bool visible = (r.file_flags & ASN_VISIBLE) != 0;
    if (n.has_channels) {
        // Visibility is passed in with its previous value, so a node whose channels include no
        // visibility curve keeps its state.
        channels_apply(n.ch, w->time, r.t, r.r, r.s, &visible, &r.alpha);
        if (visible) r.file_flags |= ASN_VISIBLE;
        else r.file_flags &= ~ASN_VISIBLE;
    }
    const bool boss_root = index == 0 && rec.boss;
    // An invisible node also stops its children. The boss effect lives outside the tree, so it has
    // to be told about the hiding before the return.
    if (!visible) {
        if (boss_root) write_boss(rec, false);
        return;
    }
    mtx_push();
    transform_top(r.t, r.r, r.s);
    // Published after the node's own transform. update_chara reads these slots for attached clips,
    // and runs are updated in item order, so a character sees this frame's matrix when its model
    // comes earlier in the list.
    if (n.matrix_slot >= 0 && size_t(n.matrix_slot) < w->matrix_slots.size())
        mtx_get_current(&w->matrix_slots[size_t(n.matrix_slot)]);
    // Must come before write_boss, which takes the boss position from this matrix.
    if (index == 0) mtx_get_current(&rec.root_matrix);
    if (boss_root) write_boss(rec, true);
    for (int c : n.children) update_node(w, rec, m, c);
    mtx_pop();
}

// Rebuilds the matrices from the transforms the last update left in the records; no curve is
// evaluated here, so drawing depends on update_node having run.
void draw_node(const AsModelRec& rec, const AsModel& m, int index) {
    const AsNodeRec& r = rec.nodes[size_t(index)];
    if ((r.file_flags & ASN_HIDDEN_ROLE) || !(r.file_flags & ASN_VISIBLE)) return;
    mtx_push();
    transform_top(r.t, r.r, r.s);
    // A node without an object of its own still goes on to its children below.
    if (!(r.file_flags & ASN_NO_OBJECT) && r.object_id >= 0) {
        Mat4 world;
        mtx_get_current(&world);
        objdraw_set_matrix(world.m);
        if (r.alpha < 1.0f) put_obj_trnsl(r.object_id, r.alpha);
        else put_obj_immediate(r.object_id);
    }
    for (int c : m.nodes[size_t(index)].children) draw_node(rec, m, c);
    mtx_pop();
}

// ---- characters ----

constexpr int kArmsNone = 1011;

// The test for a negative number keeps a character without a player from matching a local index
// that is itself negative.
bool own_player(int32_t player) { return player >= 0 && player == get_local_player_index(); }

// The robot model, its parts and weapons, and the body and damage effects of a character
// that takes part in the scene.
void build_chara(AutoSceneWork* w, const AsRun& run, AsCharaRec& c) {
    // A friend or enemy number takes precedence, so an ace is a role with an ace number and
    // neither of the others.
    c.ace = c.role.ace_no >= 0 && c.role.friend_no <= 0 && c.role.enemy_no <= 0;
    RobModel* m = rob_model_create();
    // The record stays without model and effects in this case. The update, label and lookup code
    // test for a null model and carry on.
    if (!m) {
        log_print(11, "autoscene: no robot model free for character %d\n", run.index);
        return;
    }
    c.model = m;
    rob_model_set_kind(m, c.chara_id);
    m->flags &= ~(RM_CULL | RM_OWN_ROBOT);
    m->flags |= RM_REQ_MODE | RM_FIXED_HANDS | 0x1000u;
    c.top_player = own_player(c.player) ? 1 : 0;
    if (c.top_player) m->flags |= RM_OWN_ROBOT | 0x10000000u;
    // The core colour of the side's set (r, g, b, and the set's strength as the scale).
    OsoColourAnim side;
    core_get_team_colour(side, c.enemy_mark ? 1 : 0);
    const float colour[4] = {side.a[0], side.a[1], side.a[2], side.speed};
    std::memcpy(m->colour, colour, sizeof colour);
    // Crew members have no customisation, so the parts, emblem and weapons are skipped for them.
    // They still get the body and damage effects at the end.
    if (!c.role.crew) {
        // An ace shows the bots' customisation of the battle's enemy mode; a player the
        // customisation its battle robot is built from (the starting set's while its entry
        // profile is not valid: a pilot's own entry in a test battle).
        const int owner = c.ace ? CSTM_ACE_OWNER : cstm_player_owner(c.player);
        // The customisation's models are loaded at once (a slot that stays busy is given up
        // after the loader's own limit; the step count is bounded).
        CustomData cd;
        if (cstm_entry_custom_data(owner, &cd)) {
            custom_loader_load_sync(&cd, &c.loader);
            for (int n = 0; n < 4 * CSTM_LOADER_SLOTS; ++n)
                if (!custom_loader_step(&c.loader, true)) break;
        }
        uint16_t items[4][2] = {};
        if (cstm_entry_custom_parts(owner, items)) {
            rob_model_setup_parts(m, items);
            rob_model_remove_part(m, 1);
        }
        // A player's robot wears the player's emblem (its pool emblem, keyed by player id).
        // An ace wears the emblem the enemy data names for it, when there is one.
        const int emblem_key = c.ace ? ene_ace_emblem_key() : c.player;
        // The emblem can be found before its texture exists. Part 7 is then 0, and update_chara
        // asks again on later frames until it is set.
        if (emblem_key >= 0 && emblem_find(emblem_key, &c.emblem) && c.emblem) {
            const Texture* t = emblem_get_texture(&c.emblem);
            m->parts[7] = t ? t->id : 0;
        }
        c.weapon_slot = autoscene_weapon_slot(w, c.rank_index);
        // The conditional yields a temporary string, and binding it to a const reference keeps it
        // alive to the end of the block.
        const std::string& scene = w->scene ? w->scene->name : std::string();
        // A friend in a scene named "L01" carries no weapon parts, while in "L09" the parts are
        // kept. A name shorter than three characters counts as not having the 9. For enemies a
        // first letter W is enough to drop the parts.
        const bool third_not_9 = !(scene.size() > 2 && scene[2] == '9');
        const bool no_parts = (c.role.friend_no > 0 && !scene.empty() && scene[0] == 'L' && third_not_9) ||
                              (c.role.enemy_no > 0 && !scene.empty() && scene[0] == 'W');
        for (int k = 0; k < 4; ++k) {
            const int arms = cstm_entry_shown_arms(owner, k);
            if (arms < 0 || arms >= kArmsNone) continue;
            // Stored before the parts are decided, because update_chara passes equip_arms[2] to
            // the body effect even when the scene shows no weapon parts.
            c.equip_arms[k] = arms;
            const int props = no_parts ? 0 : weapon_props(arms);
            if (props <= 0) continue;
            c.equip_part[k] = rob_model_push_part(m, props, -1);
            rob_act_update_motion(c.equip_part[k], false, 0.0f);
            rob_act_setup(c.equip_part[k], false, 0.0f);
        }
        // Each part was set up with false in the loop above, so the chosen slot has to be switched
        // to true afterwards. A slot outside 0..3 or without a part changes nothing.
        if (c.weapon_slot >= 0 && c.weapon_slot < 4 && c.equip_part[c.weapon_slot]) {
            rob_act_setup(c.equip_part[c.weapon_slot], true, 0.0f);
            rob_act_update_motion(c.equip_part[c.weapon_slot], true, 0.0f);
        }
        // An ace has its other weapon parts switched as well, not just the chosen slot, except for
        // the four arms numbers tested here.
        if (c.ace)
            for (int k = 0; k < 4; ++k) {
                const int a = c.equip_arms[k];
                if (!c.equip_part[k] || a == 378 || a == 517 || a == 664 || a == 669) continue;
                rob_act_setup(c.equip_part[k], true, 0.0f);
                rob_act_update_motion(c.equip_part[k], true, 0.0f);
            }
    }
    c.body_effect = spawn_body_effect(m);
    // The damage effect asks for its actor by run entry (autoscene_get_actor_matrix).
    EfcDamageArgs d;
    d.spawn_group = 3;
    d.owner_kind = 2;
    // The run index is the id that autoscene_get_actor_matrix turns back into this character's
    // model, so the index must stay the same while the effect lives.
    d.owner = run.index;
    c.damage_effect = efc_spawn_damage(d);
    // The effect starts counting the actor as present (state 1).
    if (c.damage_effect) autoscene_damage_effect_state(c.damage_effect, -1.0f, 0, 1);
}

}  // namespace

// Each argument has its own value for no change: a negative level, zero flags, a negative count.
// Callers can therefore update one aspect without touching the others.
void autoscene_damage_effect_state(EffectRef e, float level, uint32_t flags, int count) {
    if (level >= 0.0f) efc_damage_set_level(e, level);
    if (flags) efc_damage_add_events(e, flags);
    if (count >= 0) efc_damage_set_state(e, count);
}

// Turns the role into a rank and a player, decides whether the character takes part, and builds
// the robot only if it does. The record is kept even for a disabled or excluded character, so
// other code can read its role and flags.
void autoscene_setup_chara(AutoSceneWork* w, AsRun& run) {
    auto rec = std::make_unique<AsCharaRec>();
    const AsChara& body = run.item->chara;
    autoscene_parse_role(w, body.role.c_str(), &rec->role, nullptr);
    rec->chara_id = rec->role.chara_id;
    mat_identity(rec->matrix);
    // Clearing ASR_ACTIVE takes the run out of the event, update and label passes; the record has
    // no model or effects to free later.
    if (body.flags & 0x80000000u) {
        run.flags &= ~ASR_ACTIVE;
        run.chara = std::move(rec);
        return;
    }
    const bool result = autoscene_result_scene(w);
    const int kind = player_battle_kind();
    if (rec->role.friend_no > 0) {
        // Role numbers start at 1 and ranks at 0, so FRD1 is rank 0. The rank is also what the
        // team size limit is compared with.
        const int r = rec->role.friend_no - 1;
        rec->rank_index = r;
        // Result scenes pick the player by rank, with 2 in place of a team number in a solo
        // battle. In other scenes the first friend is the local player and further friends have no
        // player.
        if (result) {
            const int team = kind == kBattleKindSolo ? 2 : own_team();
            rec->player = team >= 0 ? get_player_by_team_rank(team, r) : -1;
        } else {
            rec->player = r == 0 ? get_local_player_index() : -1;
        }
        // For the first three ranks a role can name a weapon, and it is dropped unless that weapon
        // is the variant chosen for the rank: a role with SWD (4) stays only when the variant is
        // 4.
        if (r < 3 && rec->role.weapon >= 0 && rec->role.weapon != autoscene_weapon_variant(w, r, rec->player))
            rec->flags |= 8;
        // In a solo battle the other players are opponents, so even a friend role gets the enemy
        // colours unless it is the local player.
        if (kind == kBattleKindSolo && rec->player != get_local_player_index()) rec->enemy_mark = 1;
    } else if (rec->role.enemy_no > 0) {
        const int r = rec->role.enemy_no - 1;
        rec->rank_index = r;
        if (result) {
            const int team = kind == kBattleKindSolo ? 2 : (own_team() == 0 ? 1 : 0);
            rec->player = get_player_by_team_rank(team, r);
        } else {
            // Outside result scenes the enemy number leads straight to a player index: EMY3 is
            // player 2. The presence check below still applies to it.
            rec->player = r;
        }
        rec->enemy_mark = 1;
    } else if (rec->role.ace_no >= 0) {
        rec->enemy_mark = 1;
    }
    // An absent player is replaced by -1, which does not by itself drop the character. The
    // exclusion test after this must see the final value, because it compares body types by
    // player.
    if (rec->player >= 0) {
        if (!get_player_work(rec->player) || !is_player_present(rec->player) || !player_has_entered(rec->player))
            rec->player = -1;
    }
    if (autoscene_role_excluded(w, rec->chara_id, rec->player, rec->rank_index)) rec->flags |= 8;
    if (rec->flags & 8) {
        run.flags |= ASR_EXCLUDED;
    } else {
        rec->flags |= 1;
        build_chara(w, run, *rec);
    }
    run.chara = std::move(rec);
}

namespace {

// Chains the clips in list order, each on top of the ones before it, then hands the resulting
// matrix, visibility and alpha to the robot model.
void update_chara(AutoSceneWork* w, AsRun& run) {
    AsCharaRec& c = *run.chara;
    if (c.flags & 8) return;
    c.alpha = 1.0f;
    c.flags |= 1;
    mtx_push_load(w->scene_matrix);
    for (const AsClip& k : run.item->chara.clips) {
        // An attached clip replaces the matrix gathered so far with the model node's slot, so the
        // clips before it no longer affect the place. An unknown slot leaves the chain as it was.
        if (k.attached && k.attach_slot >= 0 && size_t(k.attach_slot) < w->matrix_slots.size()) {
            mtx_pop();
            mtx_push_load(w->matrix_slots[size_t(k.attach_slot)]);
        }
        // Working copies: each frame starts again from the clip's own transform, unlike model
        // nodes, whose values are kept from frame to frame.
        float t[3], r[3], s[3];
        std::memcpy(t, k.t, sizeof t);
        std::memcpy(r, k.r, sizeof r);
        std::memcpy(s, k.s, sizeof s);
        bool visible = true;
        if (k.has_channels) channels_apply(k.ch, w->time, t, r, s, &visible, &c.alpha);
        // One invisible clip hides the character, and no later clip can show it again in the same
        // frame.
        if (!visible) c.flags &= ~1u;
        // An attached clip without channels takes the node's matrix unchanged, and its own stored
        // transform is ignored.
        if (!(k.attached && !k.has_channels)) transform_top(t, r, s);
    }
    mtx_get_current(&c.matrix);
    mtx_pop();
    if (RobModel* m = c.model) {
        // A hidden robot is still updated each frame; just the drawing request is withdrawn.
        m->flags |= RM_REQ_UPDATE;
        if (c.flags & 1) m->flags |= RM_REQ_DRAWN;
        else m->flags &= ~RM_REQ_DRAWN;
        // The transparency curve may run past its ends: a value of -0.5 gives alpha 1.5, which is
        // held at 1.
        m->alpha = c.alpha < 0.0f ? 0.0f : c.alpha > 1.0f ? 1.0f : c.alpha;
        rob_model_set_matrix(m, &c.matrix);
        if (c.emblem && !m->parts[7]) {  // the emblem's texture once it is ready
            const Texture* t = emblem_get_texture(&c.emblem);
            m->parts[7] = t ? t->id : 0;
        }
        // Under a slowed game the robot keeps the scene's pace.
        if (w->game_speed_value > 0.0f && w->game_speed_value != 1.0f)
            rob_body_set_speed(m->body, c.motion_rate / w->game_speed_value);
    }
    if (c.body_effect) {
        efc_rob_set_held_arms(c.body_effect, c.equip_arms[2]);
        if (c.ace) efc_rob_set_flags(c.body_effect, 0x140, 0);
    }
    // autoscene_draw_chara_label skips a character while this bit is set, so clearing it after the
    // pose lets the label appear.
    c.flags &= ~0x10u;
}

}  // namespace

// Splits the name at underscores and reads role, character and weapon in that order:
// "FRD2_RBA_SWD" gives friend 2, character 2, weapon 4. Tokens ahead of the role are joined into
// remaining; those after the weapon are ignored.
void autoscene_parse_role(const AutoSceneWork* w, const char* name, AsRole* role, std::string* remaining) {
    AsRole r;
    std::string rest;
    int reader = 0;  // 0 role, 1 character, 2 weapon, 3 done
    const std::string s = name ? name : "";
    size_t at = 0;
    // After the last token the position is size + 1, which ends the loop. An empty name or a
    // trailing underscore gives one empty token, which is skipped below.
    while (at <= s.size()) {
        size_t end = s.find('_', at);
        if (end == std::string::npos) end = s.size();
        const std::string tok = s.substr(at, end - at);
        at = end + 1;
        if (tok.empty()) continue;
        if (reader == 0) {
            const std::string head = tok.substr(0, 3);
            // At least one character must follow the prefix, so a bare "FRD" is treated as part of
            // the object name.
            if (tok.size() >= 4 && (head == "FRD" || head == "EMY" || head == "ACE" || head == "CRW")) {
                const int n = std::atoi(tok.c_str() + 3);
                if (head == "FRD") {
                    r.friend_no = n;
                    if (w && autoscene_result_scene(w) && player_battle_kind() == kBattleKindTeamAether) {
                        // Ten friend numbers cover both teams here, five each. When the viewpoint
                        // is the own team, FRD7 becomes enemy 2 and FRD2 stays friend 2; otherwise
                        // FRD2 becomes enemy 2 and FRD7 becomes friend 2.
                        if (w->viewpoint_team == own_team()) {
                            if (n > 5) r.friend_no = -1, r.enemy_no = n - 5;
                        } else if (n <= 5) {
                            r.friend_no = -1, r.enemy_no = n;
                        } else {
                            r.friend_no = n - 5;
                        }
                    }
                } else if (head == "EMY") {
                    r.enemy_no = n;
                } else if (head == "ACE") {
                    r.ace_no = n;
                } else {
                    r.crew = 1;
                    // A crew token names role and character at once: CRW02 is character 1. The
                    // token after it is therefore passed over without a lookup.
                    const int id = chara_id_from_name(tok);
                    r.chara_id = id < 0 ? 0 : id;
                }
                r.resolved = 1;
                reader = 1;
            } else {
                if (!rest.empty()) rest += '_';
                rest += tok;
            }
        } else if (reader == 1) {
            if (!r.crew) {
                const int id = chara_id_from_name(tok);
                if (id < 0) dbg_print("AutoScene : cannot chara id resolved. '%s'\n", tok.c_str());
                r.chara_id = id < 0 ? 0 : id;
            }
            reader = 2;
        } else if (reader == 2) {
            // A token that is no known weapon leaves the weapon at its default, and reading still
            // ends there.
            for (int k = 0; k < 15; ++k)
                if (tok == kWeapons[k]) r.weapon = k;
            reader = 3;
        }
    }
    // Both outputs are optional and are written even when no role was found; callers look at
    // resolved to tell.
    if (role) *role = r;
    if (remaining) *remaining = rest;
}

bool autoscene_role_excluded(const AutoSceneWork* w, int32_t chara_id, int32_t player, int32_t rank_index) {
    // Only the ids 2 to 5 stand for a body type and must match the player's robot. Crew members, 0
    // and 1, skip this test.
    if (chara_id >= 2 && chara_id <= 5) {
        if (body_type(player) != chara_id) return true;
    }
    // A limit of 3 keeps ranks 0 to 2 and excludes 3 and up; a limit of 0 excludes nobody.
    return autoscene_result_scene(w) && w->team_size_limit > 0 && w->team_size_limit <= rank_index;
}

void autoscene_setup_runs(AutoSceneWork* w) {
    autoscene_free_runs(w);  // what a previous scene left
    const size_t n = w->scene->items.size();
    w->runs.resize(n);
    for (size_t i = 0; i < n; ++i) {
        AsRun& r = w->runs[i];
        r.index = int(i);
        // Points into the scene's own item list, so that list must stay in place and unchanged in
        // size while the runs exist.
        r.item = &w->scene->items[i];
        r.kind = r.item->kind;
        r.flags = ASR_ACTIVE;
        if (r.kind == AS_ITEM_CHARA || r.kind == AS_ITEM_EVENT_TRACK) r.flags |= ASR_CHARA_OR_TRACK;
        // Such a run stays active without a record, so the update loop handles its events and
        // nothing more.
        if (!r.item->has_body) continue;
        switch (r.kind) {
        case AS_ITEM_MODEL: autoscene_setup_model(w, r); break;
        case AS_ITEM_CHARA: autoscene_setup_chara(w, r); break;
        // The first speed track of the scene is used and later ones are ignored. This relies on
        // autoscene_free_runs having set the index back to -1.
        case AS_ITEM_SPEED: if (w->speed_run < 0) w->speed_run = int(i); break;
        case AS_ITEM_TRIGGER: r.trigger = std::make_unique<AsTriggerRec>(); break;
        default: break;
        }
    }
}

// The order carries data: camera first, then the runs in file order, so models publish matrix
// slots for the characters after them, and effects, fades and actions last, once the poses are
// final.
void autoscene_update_objects(AutoSceneWork* w) {
    autoscene_apply_camera(w);
    mtx_push_load(w->scene_matrix);
    for (AsRun& r : w->runs) {
        if (!(r.flags & ASR_ACTIVE)) continue;
        // Events run before the pose of the same run, so what they change is seen by this frame's
        // update.
        if (r.kind != AS_ITEM_SWITCH) autoscene_run_events(w, r);
        if (r.model) update_node(w, *r.model, r.item->model, 0);
        else if (r.chara) update_chara(w, r);
        else if (r.trigger) {
            // A slot set to 1 becomes 3 on this pass and 0 on the next one, so a trigger lasts
            // from one update to the following one and then clears itself.
            for (uint32_t& f : r.trigger->slot_flags) {
                if (f & 2) f &= ~3u;
                if (f & 1) f |= 2;
            }
        }
    }
    mtx_pop();
    autoscene_update_effects(w);
    autoscene_update_fades(w);
    autoscene_update_actions(w);
}

void autoscene_draw_objects(AutoSceneWork* w) {
    // The objects are queued (and culled) with the scene's camera current.
    const bool own_camera = w->camera_slot >= 0 && w->cam.count > 0 && camera_push(w->camera_slot);
    mtx_push_load(w->scene_matrix);
    // Just the models are drawn here. Characters ask for their drawing through the flags
    // update_chara sets on the robot model.
    for (const AsRun& r : w->runs)
        if ((r.flags & ASR_ACTIVE) && r.model) draw_node(*r.model, r.item->model, 0);
    mtx_pop();
    // Popped only when the push above succeeded, which keeps the camera stack balanced.
    if (own_camera) camera_pop();
}

void autoscene_load_chara_objsets(AutoSceneWork* w) {
    for (AsRun& r : w->runs)
        if (r.chara && r.chara->role.crew && r.chara->chara_id >= 0 && r.chara->chara_id <= 1 &&
            objset_load(kCrewObjset + r.chara->chara_id))
            r.flags |= ASR_OBJSET;
}

// Has to run before autoscene_free_runs, which clears the runs and with them the flags that tell
// which sets are held.
void autoscene_free_chara_objsets(AutoSceneWork* w) {
    for (AsRun& r : w->runs)
        if ((r.flags & ASR_OBJSET) && r.chara) {
            objset_free(kCrewObjset + r.chara->chara_id);
            r.flags &= ~ASR_OBJSET;
        }
}

// Returns null for an index out of range, a run without a character, an excluded character, or one
// for which no robot model was free.
RobModel* autoscene_get_chara_model(int32_t run_index) {
    AutoSceneWork* w = autoscene_work();
    if (!w || run_index < 0 || size_t(run_index) >= w->runs.size()) return nullptr;
    const AsRun& r = w->runs[size_t(run_index)];
    return r.chara && !(r.chara->flags & 8) ? r.chara->model : nullptr;
}

bool autoscene_get_actor_matrix(int32_t id, Mat4* out) {
    // Ids 0 to 0xFFFF are run indexes of characters; others are looked up as objects. On failure
    // in this branch out is left untouched.
    if (id >= 0 && id <= 0xFFFF) {
        const RobModel* m = autoscene_get_chara_model(id);
        if (!m || !out) return false;
        *out = m->root_matrix;
        return true;
    }
    return autoscene_get_object_matrix(id, out);
}

void autoscene_free_chara(AsRun& run) {
    if (!run.chara) return;
    AsCharaRec& c = *run.chara;
    // The effects go first because they refer to the robot: the body effect was given its pointer,
    // and the damage effect looks it up by run index.
    if (c.body_effect) effect_kill(c.body_effect);
    if (c.damage_effect) effect_kill(c.damage_effect);
    if (c.model) rob_model_destroy(c.model);
    c.model = nullptr;
    if (c.emblem) emblem_release(&c.emblem);
    custom_loader_release_if_used(&c.loader);
    // With the record gone a second call returns at once, so freeing twice does no harm.
    run.chara.reset();
}

void autoscene_free_model(AsRun& run) {
    if (!run.model) return;
    // The boss effect was spawned for this model and has to be ended here, since dropping the
    // record loses the handle to it.
    if (run.model->boss) effect_kill(run.model->boss);
    run.model.reset();
}

void autoscene_free_runs(AutoSceneWork* w) {
    for (AsRun& r : w->runs) {
        autoscene_free_chara(r);
        autoscene_free_model(r);
    }
    w->runs.clear();
    // Emptied so that the next scene sizes the table from its own models instead of inheriting old
    // matrices.
    w->matrix_slots.clear();
    w->speed_run = -1;
}
