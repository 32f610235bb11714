// The cockpit's defeat information window: while the own robot is down, who defeated it
// (name, title, class or rank, momentum) and with what (weapon name, icon, stars, type).
#include <algorithm>
#include <cstdio>

#include "core/gameflow.h"
#include "core/gamerule.h"
#include "hud/battle_hud.h"
#include "hud/cockpit.h"
#include "hud/cockpit_world.h"
#include "hud/feed_text.h"
#include "player/player.h"
#include "player/player_work.h"
#include "ui2d/aet_obj.h"
#include "render/spr.h"
#include "render/spr_queue.h"

namespace {
constexpr uint32_t kLayout = 0x20032;
constexpr float kPrio = 11.0f;
// Marks a defeat without a weapon in the slot memories. The weapon callbacks and lookups test for
// it before asking for a name, type or stars.
constexpr int kNoWeapon = 1011;

// Indexed by rank 0 to 9. The ids do not run on without gaps, so they cannot be computed from the
// first one.
const uint32_t kRankIcons[10] = {0x209F5, 0x209F6, 0x209F7, 0x20A07, 0x20A08,
                                 0x20A09, 0x20A0A, 0x20A0B, 0x20A0C, 0x20A06};

bool coop() { return game_flow().play_type == 7 || player_battle_kind() == kBattleKindCoop; }
bool rank_kind() {
    const int k = player_battle_kind();
    return is_aether_battle_kind(k);
}
bool intro(HudSlot& s, const char* comp) {
    // The opening segment ends at "loop_st" and runs once. On failure the slot's state is not
    // changed, so a slot in state 0 is tried again in the next update.
    if (!aet_obj_setup_segment(kLayout, AET_OBJ_SELECTED_ONLY, &s.obj, comp, nullptr, "loop_st", kPrio)) return false;
    s.obj->flags &= ~uint32_t(AET_OBJ_LOOP | AET_OBJ_PAUSED);
    s.state = 1;
    return true;
}
void loop_on(HudSlot& s) {
    // Carries a slot from its finished opening (1) to its loop (2). In other states it does
    // nothing, so it can be called in each update.
    if (s.state == 1 && s.obj && aet_obj_is_finished(&s.obj)) {
        aet_obj_set_segment(&s.obj, "loop_st", nullptr);
        s.obj->flags |= AET_OBJ_LOOP;
        s.state = 2;
    }
}
// Pauses and hides the objects but does not free them or reset their states. Callers set the
// states to 0 so that the window opens from the start next time.
void hide_all(CockpitHud* h) {
    for (HudSlot& s : h->defeat_slots) {
        if (s.obj) s.obj->flags = (s.obj->flags | AET_OBJ_PAUSED) & ~uint32_t(AET_OBJ_VISIBLE);
        s.flags &= ~1u;
    }
}
}  // namespace

bool cockpit_draw_defeat_rank(SprDraw* sprite, uintptr_t rank) {
    if (!sprite) return true;
    SprDraw d = *sprite;
    // A rank outside 0 to 9 takes the nearest icon instead of reading past the table.
    d.sprite_id = kRankIcons[std::max(0, std::min(9, int(int32_t(rank))))];
    spr_draw(&d);
    return true;
}

bool cockpit_draw_special_weapon_icon(SprDraw* sprite, uintptr_t) {
    if (!sprite) return true;
    SprDraw d = *sprite;
    d.sprite_id = 0x2027E;
    spr_draw(&d);
    return true;
}

// The weapon's stars: the star sprite once per star, centred on the node, a star's width apart.
bool cockpit_draw_weapon_stars(SprDraw* sprite, uintptr_t arms) {
    constexpr uint32_t kStar = 0x20290;
    // Besides the missing weapon, a star sprite without a width ends the drawing, since the
    // spacing is taken from it. With a width of 20 and three stars the offsets are 0, 20 and 40.
    if (!sprite || int(arms) == kNoWeapon) return true;
    const int width = spr_get_width(kStar);
    if (width <= 0) return true;
    const int n = ckw::arms_stars(int(arms));
    for (int i = 0; i < n; ++i) {
        const SprDraw at = spr_draw_moved(sprite, float(width * i), 0);
        aet_node_draw_sprite(nullptr, &at, kStar);
    }
    return true;
}

// The weapon's icon; a weapon without a picture of its own shows nothing here (its name is
// in the window already).
bool cockpit_draw_weapon_icon(SprDraw* sprite, uintptr_t arms) {
    if (!sprite) return true;
    const uint32_t icon = ckw::arms_icon(int(arms));
    // An id alone is not enough: the sprite must also report a width before it is drawn.
    if (icon && spr_get_width(icon) > 0) aet_node_draw_sprite(nullptr, sprite, icon);
    return true;
}

void cockpit_defeat_setup(CockpitHud* h) {
    h->killer_name[0] = h->killer_title[0] = h->weapon_name[0] = 0;
    h->killer_emblem = nullptr;
    // Flags start at 2, so the slots may advance but are not drawn until the visibility step turns
    // bit 0 on. Memory -1 in slot 0 means that no killer has been chosen. Objects still held must
    // be released before, as the pointers are overwritten.
    for (HudSlot& s : h->defeat_slots) s = HudSlot{nullptr, 0, 2u, -1};
    h->defeat_slots[4].memory = h->defeat_slots[6].memory = kNoWeapon;
}

void cockpit_defeat_update(CockpitHud* h) {
    const CockpitHudInput& in = h->input;
    HudSlot* s = h->defeat_slots;
    const bool down = in.state == 6 || in.state == 7;
    // 1. The killer and weapon are chosen once per defeat.
    if (down && int(int16_t(s[0].memory & 0xFFFF)) == -1 && s[0].state == 0) {
        // Defeat kinds 1 and 6 give a killer and a weapon, and kind 7 gives a killer only, its
        // weapon being handled as the bunker case below. Other kinds leave both unset.
        int killer = -1, weapon = kNoWeapon;
        const CockpitDefeat& d = in.defeat;
        if (d.defeat_kind == 1 || d.defeat_kind == 6)
            killer = d.killer, weapon = d.defeat_weapon;
        else if (d.defeat_kind == 7)
            killer = d.killer;
        // A hidden killer is treated like none. The stored -1 looks the same as "not chosen", so
        // it is the state, set to 1 by the opening below, that stops a second choice.
        if (killer < 0 || killer >= kPlayerCount || d.killer_hidden) killer = -1;
        s[0].memory = killer;
        s[4].memory = s[6].memory = weapon;
        s[0].state = 0;
    }
    // 2. Back from down: everything hidden at once.
    if (!down) {
        // This runs only on the first update after being down; memory and state are back at their
        // start values afterwards, ready for the next defeat.
        if (s[0].memory != -1 || s[0].state != 0) {
            hide_all(h);
            for (HudSlot& slot : h->defeat_slots) slot.state = 0;
            s[0].memory = -1;
        }
        return;
    }
    const int mode = ckw::defeat_display_mode();
    // The chosen killer stays in memory while another display mode is on. As the states go to 0,
    // the window plays its opening again when mode 1 returns.
    if (mode != 1) {
        hide_all(h);
        for (HudSlot& slot : h->defeat_slots) slot.state = 0;
        return;
    }
    const int killer = s[0].memory;
    const int weapon = s[4].memory;
    const bool bunker = in.defeat.defeat_kind == 7;
    // No weapon gives type -1, which keeps slots 5 and 7 empty and hidden.
    const int type = weapon != kNoWeapon ? ckw::arms_type(std::max(0, weapon)) : -1;
    // Without a (visible) killer the window shows without the killer's plate.
    const bool shown =
        killer < 0 ||
        (killer != in.player &&
         (is_player_targetable(killer) || player_is_state7(killer) ||
          (get_player_work(killer) && get_player_work(killer)->state == 6)));
    // 0: window with the killer's plate.
    if (s[0].state == 0 && intro(s[0], coop() ? "window2" : "window")) {
        const PlayerWork* k = killer >= 0 ? get_player_work(killer) : nullptr;
        if (k) {
            feed_clean_text(h->killer_name, k->entry.name, int(sizeof h->killer_name));
            // The callback receives the address of the buffer, not a copy, so the cleaned name has
            // to live in the HUD and not on the stack.
            aet_node_set_callback("name_DM", &s[0].obj, aet_node_text_callback, uintptr_t(h->killer_name));
            aet_node_set_callback("chara_DM", &s[0].obj, cockpit_draw_avatar, uintptr_t(uint32_t(killer)));
            if (!coop())
                aet_node_set_callback("kaikyu_DM", &s[0].obj,
                                      rank_kind() ? cockpit_draw_rank_icon : cockpit_draw_class_ribbons,
                                      uintptr_t(uint32_t(killer)));
        } else {
            // With no killer to show, the nodes are cleared so that none stays bound to the player
            // of an earlier defeat.
            aet_node_clear_callback("name_DM", &s[0].obj);
            aet_node_clear_callback("chara_DM", &s[0].obj);
            aet_node_clear_callback("kaikyu_DM", &s[0].obj);
            aet_node_clear_callback("torina_DM", &s[0].obj);
        }
    }
    loop_on(s[0]);
    // 1, 2: rank and momentum in battle kinds 5 and 6.
    if (rank_kind() && killer >= 0) {
        const int rank = ckw::killer_rank(killer);
        // Memory -1 differs from any valid rank, so the comparison below binds the icon at once.
        // Later it is bound again only when the rank changes.
        if (s[1].state == 0 && intro(s[1], "rank")) s[1].memory = -1;
        loop_on(s[1]);
        if (rank != s[1].memory) {
            if (rank < 0)
                aet_node_clear_callback("rank_DM", &s[1].obj);
            else
                aet_node_set_callback("rank_DM", &s[1].obj, cockpit_draw_defeat_rank, uintptr_t(rank));
            s[1].memory = rank;
        }
        const int m = ckw::killer_momentum(killer);
        // Momentum 3 and above share one picture, as do 1 and below.
        const char* comp = m <= 1 ? "ikioi_01" : m == 2 ? "ikioi_02" : "ikioi_03";
        if (s[2].state == 0) {
            if (intro(s[2], comp)) s[2].memory = m;
        } else if (m != s[2].memory) {
            // A change while the window is open skips the opening: the new picture goes straight
            // to its loop in state 2. Falling below 1 stops the object and frees the slot for a
            // new opening.
            if (m < 1)
                aet_obj_stop(&s[2].obj), s[2].state = 0;
            else if (aet_obj_setup_segment(kLayout, AET_OBJ_SELECTED_ONLY, &s[2].obj, comp, "loop_st", nullptr, kPrio))
                s[2].obj->flags |= AET_OBJ_LOOP, s[2].state = 2;
            s[2].memory = m;
        }
        loop_on(s[2]);
    }
    // 3: emblem (drawn only when it holds parts).
    if (s[3].state == 0) intro(s[3], "emblem");
    loop_on(s[3]);
    // 4, 6: weapon name and icon.
    const bool has_weapon = weapon != kNoWeapon || bunker;
    if (has_weapon && s[4].state == 0) {
        const char* name =
            bunker ? ((in.defeat.defeat_weapon == 2 || in.defeat.defeat_weapon == 3) ? "zodizozedR" : "zodizozed")
                   : ckw::arms_name(weapon);
        // A weapon without a name gives an empty text instead of a null pointer to the cleaning
        // function.
        feed_clean_text(h->weapon_name, name ? name : "", int(sizeof h->weapon_name));
        if (intro(s[4], "window_weapon"))
            aet_node_set_callback("weapon_name_DM", &s[4].obj, aet_node_text_callback, uintptr_t(h->weapon_name));
        s[4].memory = weapon;
    }
    loop_on(s[4]);
    if (has_weapon && s[6].state == 0 && intro(s[6], "window_weapon_icon")) {
        if (bunker) {
            // The bunker has no arms id to look up, so it takes the fixed icon and its star node
            // is cleared.
            aet_node_set_callback("weapon_DM", &s[6].obj, cockpit_draw_special_weapon_icon, 0);
            aet_node_clear_callback("star_DM", &s[6].obj);
        } else {
            aet_node_set_callback("weapon_DM", &s[6].obj, cockpit_draw_weapon_icon, uintptr_t(weapon));
            aet_node_set_callback("star_DM", &s[6].obj, cockpit_draw_weapon_stars, uintptr_t(weapon));
        }
        s[6].memory = weapon;
    }
    loop_on(s[6]);
    // 5, 7: weapon type.
    if (type >= 0) {
        // Type 0 takes the A pictures and any other type the B ones; base and text must choose by
        // the same test.
        if (s[5].state == 0) intro(s[5], type == 0 ? "typeA_base" : "typeB_base");
        if (s[7].state == 0) intro(s[7], type == 0 ? "typeA_txt" : "typeB_txt");
        loop_on(s[5]);
        loop_on(s[7]);
    }
    // 8: base.
    if (s[8].state == 0 && aet_obj_setup_comp(kLayout, AET_OBJ_SELECTED_ONLY, &s[8].obj, "base", kPrio)) {
        // The base has no opening: it loops from the start, and state 1 only says that it is
        // loaded.
        s[8].obj->flags = (s[8].obj->flags | AET_OBJ_LOOP) & ~uint32_t(AET_OBJ_PAUSED);
        s[8].state = 1;
    }
    // Visibility: the whole window only when the killer is worth showing.
    const bool momentum = ckw::killer_momentum(std::max(0, killer)) >= 1 &&
                          battle_hud_work().elapsed_frames >= 120 * 60;
    // Entry i belongs to slot i, so the order must match the numbering above. Momentum waits for
    // 7200 elapsed frames, two minutes at 60 a second, besides a value of at least 1.
    const bool want[9] = {true,
                          rank_kind() && killer >= 0,
                          rank_kind() && momentum,
                          killer >= 0,
                          has_weapon,
                          type >= 0,
                          has_weapon,
                          type >= 0,
                          true};
    for (int i = 0; i < 9; ++i) {
        // A killer who is the own player, or who is neither targetable nor in states 6 or 7, turns
        // all nine slots off at once. The objects advance all the same, so loop_on still sees
        // their openings end.
        const bool on = shown && want[i] && s[i].obj;
        s[i].flags = on ? s[i].flags | 1u : s[i].flags & ~1u;
        if ((s[i].flags & 2u) && s[i].obj && (s[i].obj->flags & AET_OBJ_SETUP)) aet_obj_update(s[i].obj);
    }
}
