// Team information panel.
#include "hud/team_info.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "core/gameflow.h"
#include "core/gamerule.h"
#include "hud/battle_hud.h"
#include "hud/cockpit_world.h"
#include "hud/hud_imports.h"
#include "hud/overlay_env.h"
#include "hud/wave_rank.h"
#include "player/player.h"
#include "player/player_work.h"
#include "render/spr_queue.h"

namespace {
// Fills the panel in two stages: team_info_update copies the 24 player records, and team_info_show
// turns the copies into plates, with each TeamRow remembering what is already up. team_info_setup
// chooses the variant and the number of rows and has to come first; in mode -1 update, show and
// draw return at once. The two node callbacks defined here do not use the copies but read the
// player's record again when they run.
TeamInfo g_t;
char g_segment[8];

// The team-format byte is the rule's first stage id (byte 29 of the rule copy): the squad
// stages name the team formats.
int team_format() { return game_flow().rule ? int(game_flow().rule->stages[0]) : 0; }
int player_count() { return game_flow().rule ? int(game_flow().rule->max_player) : 0; }
const char* const kRegions[4] = {"t_teaminfo_a", "t_teaminfo_b", "t_teaminfo_c", "t_teaminfo_d"};

// Centres the object on the row's region, cutting off fractions: v of 100, 40, 201, 60 gives the
// position 200, 70. If the layer or region is not found, the position stays as it was. The row
// must be 0..3.
void place_at(AetObj** slot, int row) {
    const AetLayer* l = aet_find_comp_layer(TEAM_INFO_LAYOUT, "region");
    const AetLayer* r = l ? aet_layer_find(l, kRegions[row]) : nullptr;
    AetRegion g;
    if (!r || !aet_region_from_layer(r, &g)) return;
    aet_obj_set_pos(slot, float(int(g.v[0] + g.v[2] / 2)), float(int(g.v[1] + g.v[3] / 2)), 0);
}

bool mate_of(int player, TeamMate& m) {
    m = TeamMate{};
    return team_info_mate(player, m) && m.present;
}

// The plate's nodes follow the teammate shown.
void attach_plate_nodes(AetObj** slot, int player) {
    // The index goes through uint32_t so that it fills just the low 32 bits; the callbacks in this
    // file cast it back to int32_t the same way.
    const uintptr_t user = uintptr_t(uint32_t(player));
    // The console variant fills a member-number node as well; the team format instead uses the
    // "infonp" node for the sortie type.
    if (g_t.team_info_mode == 0) {
        aet_node_set_callback("player_cnsl_infonum_DM", slot, team_info_draw_number, user);
        aet_node_set_callback("player_cnsl_infonp_DM", slot, wave_rank_draw_np, user);
    } else {
        aet_node_set_callback("player_cnsl_infonp_DM", slot, team_info_draw_sortie_type, user);
    }
    aet_node_set_callback("player_cnsl_infoname_DM", slot, wave_rank_draw_name, user);
    aet_node_set_callback("avatar_DM", slot, wave_rank_draw_avatar, user);
}

// Puts up the empty plate. The -1 tells team_info_show that the teammate plate has to be started
// anew when the row is next filled.
void noentry(int row) {
    TeamRow& r = g_t.row[row];
    if (hud_loop_in(&r.slots[0], TEAM_INFO_LAYOUT, g_t.team_info_mode == 0 ? "cnsl_info_tsc_noentry" : "team_info_noentry", 11.0f))
        place_at(&r.slots[0], row);
    r.value[0] = -1;
}
}  // namespace

// The sortie type is the robot type the pilot sortied with (-1 before a sortie). The member
// number is the pilot's place in its team, 1 and up in player-index order (the records
// keep none of their own).
bool team_info_mate(int player, TeamMate& m) {
    // Cleared first because team_info_update ignores the result: for a missing record it then
    // finds present false.
    m = TeamMate{};
    const PlayerWork* w = player >= 0 && player < kPlayerCount ? get_player_work(player) : nullptr;
    if (!w) return false;
    m.present = true;
    m.state = w->state;
    m.entered = player_has_entered(player);
    m.remote = !is_player_controlled_here(player);
    m.flags2 = w->flags2;
    m.friendly = is_friend_player(player);
    m.own = has_local_player() && get_local_player_index() == player;
    // A maximum of 0 gives 0 instead of a division by zero; a gauge of 30 out of 120 gives 0.25.
    m.barrier = w->field_gauge_max > 0 ? w->field_gauge / w->field_gauge_max : 0.0f;
    m.armour = w->life_max > 0 ? w->life / w->life_max : 0.0f;
    m.targetable = is_player_targetable(player);
    m.sortie_type = w->soldier;
    m.member = 1;
    // Counts the earlier players of the same team whose state is not 0. If players 1 and 3 are
    // such teammates, player 5 becomes member 3; the number drops when one of their records
    // empties.
    for (int p = 0; p < player; ++p) {
        const PlayerWork* o = get_player_work(p);
        if (o && o->state != 0 && o->team == w->team) ++m.member;
    }
    return true;
}

TeamInfo& team_info() { return g_t; }

int team_info_damage_kind(const TeamMate& m) {
    // Tested before the state, so the special kind wins when a teammate is down as well.
    if (m.flags2 & (1u << 16)) return 2;
    return m.state == 6 || m.state == 7 ? 1 : 0;
}

// Member 3 gives 0x20516. Numbers outside 1..5 take the nearest end: 0 gives 0x20514 and 9 gives
// 0x20518.
uint32_t team_info_number_icon(int member) { return 0x20514u + uint32_t(std::clamp(member, 1, 5) - 1); }

uint32_t team_info_sortie_icon(int type, bool out) {
    // The table steps over 0x204EE, which is the icon for types outside 0..3, such as the -1 held
    // before a sortie.
    static const uint32_t kIcons[4] = {0x204EC, 0x204ED, 0x204EF, 0x204F0};
    if (type < 0 || type > 3 || (out && type == -1)) return 0x204EE;
    return kIcons[type];
}

bool team_info_order(int a, int b) {
    TeamMate ma, mb;
    const int na = mate_of(a, ma) ? ma.member : 0, nb = mate_of(b, mb) ? mb.member : 0;
    return na < nb;
}

bool team_info_draw_number(SprDraw* sprite, uintptr_t v) {
    TeamMate m;
    if (!sprite || !mate_of(int(int32_t(uint32_t(v))), m)) return false;
    // Drawing from a copy leaves the caller's sprite with its own picture.
    SprDraw copy = *sprite;
    copy.sprite_id = team_info_number_icon(m.member);
    spr_draw(&copy);
    return true;
}

bool team_info_draw_sortie_type(SprDraw* sprite, uintptr_t v) {
    TeamMate m;
    if (!sprite || !mate_of(int(int32_t(uint32_t(v))), m)) return false;
    SprDraw copy = *sprite;
    copy.sprite_id = team_info_sortie_icon(m.sortie_type, !m.entered);
    spr_draw(&copy);
    return true;
}

void team_info_setup(BattleHudWork* w) {
    // Objects of an earlier setup must be released before the record is reset, or their pointers
    // would be lost.
    team_info_release(w);
    g_t = TeamInfo{};
    const int kind = w ? w->rule.battle_kind : 0;
    const int format = team_format();
    // Half of the players, less the pilot: 8 players give 3 teammates. Without a rule the count is
    // 0 and this becomes -1, which the clamp below still turns into one row.
    const int mates = player_count() / 2 - 1;
    static const int kFormats[] = {192, 193, 194, 202, 203, 204, 212};
    const bool listed = std::find(std::begin(kFormats), std::end(kFormats), format) != std::end(kFormats);
    // Battle kind 6 takes the console variant whatever the stage. The team format needs both a
    // listed stage and 1 to 4 teammates; otherwise there is no panel.
    g_t.team_info_mode = kind == 6 ? 0 : (listed && mates >= 1 && mates <= 4) ? 1 : -1;
    g_t.team_info_rows = std::clamp(mates, 1, 4);
    g_t.base = aet_obj_create();
    for (TeamRow& r : g_t.row)
        for (AetObj*& o : r.slots) o = aet_obj_create();
    if (g_t.team_info_mode < 0) return;
    if (aet_obj_setup_comp(TEAM_INFO_LAYOUT, 0, &g_t.base, g_t.team_info_mode == 0 ? "cnsl_info_tsc_bg.pic" : "team_info_bg", 11.0f)) {
        if (g_t.team_info_mode == 1) {
            // The row count names the background's segment: 3 rows give "03".
            std::snprintf(g_segment, sizeof g_segment, "%02d", g_t.team_info_rows);
            aet_obj_set_segment(&g_t.base, g_segment, g_segment);
        }
        aet_obj_pause(&g_t.base);
    }
    // The last rows are the ones used: with two rows these are indexes 2 and 3, placed at regions
    // c and d. team_info_show has to use the same range.
    for (int i = 4 - g_t.team_info_rows; i < 4; ++i) {
        noentry(i);
        TeamRow& r = g_t.row[i];
        // The transfer plate is set up once, hidden and paused; team_info_show then just shows,
        // restarts and hides it.
        if (g_t.team_info_mode == 1 && hud_loop_in(&r.slots[1], TEAM_INFO_LAYOUT, "team_info_transfer", 11.0f)) {
            aet_obj_set_visible(&r.slots[1], false);
            aet_obj_pause(&r.slots[1]);
            place_at(&r.slots[1], i);
        }
        r.value[2] = 0;
    }
}

void team_info_update(BattleHudWork* w) {
    if (g_t.team_info_mode < 0) return;
    TeamMate mates[24];
    for (int p = 0; p < 24; ++p) team_info_mate(p, mates[p]);
    team_info_show(w, mates);
}

void team_info_show(BattleHudWork*, const TeamMate mates[24]) {
    if (g_t.team_info_mode < 0) return;
    struct Entry {
        int player;
        TeamMate m;
    };
    std::vector<Entry> list;
    for (int p = 0; p < 24; ++p) {
        const TeamMate& m = mates[p];
        // Keeps friendly pilots other than the player's own who have entered and have a state
        // other than 0; a remote one also needs its ready bit.
        if (!m.present || m.state == 0 || !m.entered || (m.remote && !(m.flags2 & 1)) || !m.friendly || m.own) continue;
        list.push_back({p, m});
    }
    // The team format keeps the player-index order in which the list was built. Equal member
    // numbers keep it too, since the sort is stable.
    if (g_t.team_info_mode == 0)
        std::stable_sort(list.begin(), list.end(), [](const Entry& a, const Entry& b) { return a.m.member < b.m.member; });
    size_t next = 0;
    for (int i = 4 - g_t.team_info_rows; i < 4; ++i) {
        TeamRow& r = g_t.row[i];
        // Teammates beyond the last row are dropped, and rows beyond the end of the list get null
        // and fall back to the empty plate.
        const Entry* e = next < list.size() ? &list[next++] : nullptr;
        g_t.mate[i] = e ? e->player : -1;
        // Plate.
        if (e) {
            const char* barr = g_t.team_info_mode == 0 ? "cnsl_info_tsc_gauge_barr" : "team_info_gauge_barr";
            const char* arm = g_t.team_info_mode == 0 ? "cnsl_info_tsc_gauge_arm" : "team_info_gauge_arm";
            // The plate starts only when the row was empty. When the row passes from one teammate
            // to another it runs on, and just the node callbacks are exchanged below.
            if (r.value[0] == -1 &&
                hud_loop_in(&r.slots[0], TEAM_INFO_LAYOUT, g_t.team_info_mode == 0 ? "cnsl_info_tsc_base" : "team_info_base", 11.0f)) {
                place_at(&r.slots[0], i);
                // The gauges stand where the ratio puts them: they neither loop nor run on.
                for (const char* gauge : {barr, arm}) {
                    aet_node_set_flags(&r.slots[0], gauge, false);
                    aet_node_pause(&r.slots[0], gauge);
                }
            }
            // The gauge animations run from full to empty, so the ratio is turned round: a barrier
            // of 0.25 stands at 0.75. The clamp catches a gauge above its maximum.
            aet_node_set_frame_ratio(&r.slots[0], barr, std::clamp(1.0f - e->m.barrier, 0.0f, 1.0f));
            aet_node_set_frame_ratio(&r.slots[0], arm, std::clamp(1.0f - e->m.armour, 0.0f, 1.0f));
            // Has to be tested before value[0] is overwritten. The -1 of an empty row matches no
            // player, so a newly started plate gets its callbacks too.
            if (r.value[0] != e->player) attach_plate_nodes(&r.slots[0], e->player);
            r.value[0] = e->player;
        } else if (r.value[0] != -1) {
            noentry(i);
        }
        // Transfer plate: up while warping and targetable two updates in a row.
        if (e) {
            const bool warping = e->m.state == 4;
            if (r.state[1] == 0 && warping && e->m.targetable) {
                aet_obj_set_visible(&r.slots[1], true);
                aet_obj_restart(&r.slots[1]);
                aet_obj_resume(&r.slots[1]);
                r.state[1] = 1;
            }
            // value[1] still holds the flag of the previous update. In the first targetable update
            // the plate raised just above is therefore hidden again at once; from the second on it
            // stays. Storing the new flag before this test would lose that delay.
            if (r.state[1] == 1 && (!warping || !e->m.targetable || !r.value[1])) {
                aet_obj_set_visible(&r.slots[1], false);
                aet_obj_pause(&r.slots[1]);
                r.state[1] = 0;
            }
            r.value[1] = e->m.targetable;
        } else {
            if (r.state[1] == 1) {
                aet_obj_set_visible(&r.slots[1], false);
                aet_obj_pause(&r.slots[1]);
            }
            r.state[1] = 0;
            r.value[1] = 0;
        }
        // Damage plate.
        const int kind = e ? team_info_damage_kind(e->m) : 0;
        // state[2] is 0 for no plate, 1 for a plate up and 2 for one playing out, and value[2] is
        // the kind shown. When the kind goes from 1 to 2 the old plate first plays out, and a
        // later update brings up the new one. An emptied row has kind 0, so its plate leaves the
        // same way.
        switch (r.state[2]) {
        case 0:
            if (kind == 1 || kind == 2) {
                if (aet_obj_setup_segment_loop(TEAM_INFO_LAYOUT, 0, &r.slots[2],
                                               kind == 1 ? "team_info_damage_kou" : "team_info_damage_tai", nullptr,
                                               "loop_st", "loop_st", "loop_end", 11.0f)) {
                    r.slots[2]->flags |= AET_OBJ_LOOP;
                    place_at(&r.slots[2], i);
                }
                r.state[2] = 1;
                r.value[2] = kind;
            }
            break;
        case 1:
            if (kind != r.value[2]) {
                hud_play_out(&r.slots[2]);
                r.state[2] = 2;
            }
            break;
        default:
            if (hud_obj_done(&r.slots[2])) {
                aet_obj_stop(&r.slots[2]);
                r.state[2] = 0;
                r.value[2] = 0;
            }
            break;
        }
        // Comes last so that plates started or stopped above advance in this same update.
        for (AetObj* o : r.slots) aet_obj_update(o);
    }
}

void team_info_release(BattleHudWork*) {
    aet_obj_release(&g_t.base);
    for (TeamRow& r : g_t.row)
        for (AetObj*& o : r.slots) aet_obj_release(&o);
}

void team_info_draw(BattleHudWork*) {
    // Only the drawing stops here; team_info_update does not test these conditions, so the rows
    // are current when the panel comes back.
    if (g_t.team_info_mode < 0 || game_cutscene_playing() || ckw::quiet_level() >= 2) return;
    if (g_t.base && g_t.base->flags) aet_obj_draw(g_t.base);
    for (TeamRow& r : g_t.row)
        for (AetObj* o : r.slots)
            if (o && o->flags) aet_obj_draw(o);
}

