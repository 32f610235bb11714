// The member board: the panels of the players entered for the coming battle, by team
// on the team selection screen and as one list on the entry wait screen.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "base/base64.h"
#include "base/text.h"
#include "core/battlesetup.h"
#include "core/frametiming.h"
#include "core/gameflow.h"
#include "core/gamerule.h"
#include "battle/gs_client_setting_internal.h"
#include "battle/gs_lobby_client_internal.h"
#include "battle/gs_screen_links.h"
#include "battle/gs_setting_art.h"
#include "netservice/nickname.h"
#include "netservice/region_link.h"
#include "player/player.h"
#include "ui2d/aet.h"
#include "ui2d/aet_obj.h"
#include "ui2d/spr_text.h"

namespace gmst {
namespace {

const uint32_t k15_3 = aet_make_id(21, 3);
const uint32_t k15_4 = aet_make_id(21, 4);
const uint32_t k15_6 = aet_make_id(21, 6);

// The board being drawn, set only for the length of board_draw. The node callbacks receive just an
// entry's address and reach the board's mode, kind and blink phase through this; when it is null
// they use phase 0 and the team list's picture size.
const MemberBoard* g_drawing = nullptr;

bool draw_plain(SprDraw* s, const char* text, size_t size, float char_size, uint32_t colour) {
    char plain[96];
    gsm::lobby_plain_text(text, size, plain, sizeof plain);
    if (plain[0] != '\0') spr_draw_text(10, plain, s, char_size, colour, 0, 0);
    return true;
}
// The callback value is the address of the entry itself, handed over in build_panels, so an entry
// must not move while its panel exists.
const BoardEntry* entry_of(uintptr_t u) { return reinterpret_cast<const BoardEntry*>(u); }
bool node_name(SprDraw* s, uintptr_t u) { return draw_plain(s, entry_of(u)->name, sizeof entry_of(u)->name, 10.0f, 0xFFFFFFFFu); }
bool node_area(SprDraw* s, uintptr_t u) { return draw_plain(s, entry_of(u)->region, sizeof entry_of(u)->region, 10.0f, 0xFFFFFFFFu); }
// With both a clan name and a nickname the line alternates: the nickname in phase 0, the clan name
// in phase 1. With only one of them, that one stays up in both phases.
bool node_second(SprDraw* s, uintptr_t u) {
    const BoardEntry* e = entry_of(u);
    const bool clan = e->clanname[0] != '\0', nick = e->nickname[0] != '\0';
    const int phase = g_drawing ? g_drawing->blink_phase : 0;
    if (clan && (phase == 1 || !nick)) return draw_plain(s, e->clanname, sizeof e->clanname, 10.0f, 0xFF24FF00u);
    if (nick) return draw_plain(s, e->nickname, sizeof e->nickname, 10.0f, e->nickname_colour);
    return true;
}
bool node_rank(SprDraw* s, uintptr_t u) {
    const BoardEntry* e = entry_of(u);
    const bool wait = g_drawing && g_drawing->mode == 3;
    if (wait && g_drawing->board_kind == 2) {
        char text[16];
        // `general` counts from 0 and is shown from 1: a value of 41 reads "Lv.42". The clamp
        // keeps the text within three digits.
        std::snprintf(text, sizeof text, "Lv.%d", std::clamp(e->general + 1, 1, 999));
        spr_draw_text(10, text, s, 10.0f, 0xFFF2DB34u, 0, 0);
        return true;
    }
    if (wait && g_drawing->board_kind == 1) return gsui::draw_rank_icon(s, e->scrm_rank);
    // The team lists' rows are thinner than the entry wait's.
    return gsui::draw_rank(s, std::clamp(e->rank, 0, 45), wait ? GSET_ART_PICTURE_PX : GSET_ART_TEAM_PICTURE_PX);
}
bool node_avatar(SprDraw* s, uintptr_t u) {
    return gsui::draw_avatar(s, entry_of(u)->avatar, g_drawing && g_drawing->mode == 3 ? GSET_ART_PICTURE_PX : GSET_ART_TEAM_PICTURE_PX);
}

// The aether kinds are tested first, so they give 1 even under play type 7.
int board_kind_now() {
    const int bk = battle_setup().rule.battle_kind;
    if (is_aether_battle_kind(bk)) return 1;
    if (game_flow().play_type == 7 || bk == kBattleKindCoop) return 2;
    return 0;
}

}  // namespace

// Room for all 20 places, so adding a player never has to reallocate the list.
MemberBoard::MemberBoard() { order.reserve(20); }
MemberBoard::~MemberBoard() { board_clear(); }

// The pointer leaves `order` first, so the list never names an empty entry. The objects and the
// avatar are given back before the reset overwrites their only handles. A negative `place` is what
// marks an entry as free.
void MemberBoard::free_entry(BoardEntry& e) {
    order.erase(std::remove(order.begin(), order.end(), &e), order.end());
    for (AetObj*& o : e.slots) aet_obj_release(&o);
    gsui::avatar_drop(e.avatar);
    e = BoardEntry{};
}

void MemberBoard::board_clear() {
    order.clear();
    for (BoardEntry& e : entries) free_entry(e);
    for (AetObj*& o : markers) aet_obj_release(&o);
    aet_obj_release(&clan_mark);
}

void MemberBoard::board_setup(int wanted, int m) {
    mode = m;
    const int bk = battle_setup().rule.battle_kind;
    const bool small = game_flow().play_type == 7 || bk == kBattleKindCoop || is_aether_battle_kind(bk);
    // At most 20 places, and 10 for the small battles: a wanted 16 stays 16 in a normal battle but
    // becomes 10 in a cooperative one.
    capacity = std::clamp(wanted, 0, 20);
    if (small) capacity = std::min(capacity, 10);
    for (BoardEntry& e : entries) free_entry(e);
    blink_phase = 0;
    blink_left = 180;
    order.clear();
    gsui::setup_comp(mode == 2 ? k15_4 : k15_6, 0, &clan_mark, "team_friend", float(layer));
    aet_obj_set_visible(&clan_mark, false);
    if (mode == 2) {
        for (int i = 0; i < 20; ++i) {
            char name[32];
            // Indexes 0 to 9 are the first team's rows and 10 to 19 the second's, so 13 gives
            // "t_position_ziv04". board_update finds a centre by the same rule, team * 10 + row.
            std::snprintf(name, sizeof name, i < 10 ? "t_position_vova%02d" : "t_position_ziv%02d", i % 10 + 1);
            int32_t at[2] = {0, 0};
            aet_get_region(at, k15_4, name, AET_OBJ_ANCHOR_CENTRE);
            centres[i][0] = float(at[0]);
            centres[i][1] = float(at[1]);
            gsui::setup_comp(k15_4, 0, &markers[i], "no_entry_chara", float(layer));
            // Each row has two markers at one centre: the empty figure at i and its coloured base
            // at 20 + i. They are shown and hidden together.
            gsui::setup_comp(k15_4, 0, &markers[20 + i], i < 10 ? "yellow_noentry" : "purple_noentry", float(layer));
            aet_obj_set_pos(&markers[i], centres[i][0], centres[i][1], 0);
            aet_obj_set_pos(&markers[20 + i], centres[i][0], centres[i][1], 0);
        }
    } else {
        const bool ten = small || capacity <= 10;
        for (int i = 0; i < capacity; ++i) {
            char name[32];
            // The layout has two sets of positions, told apart by the digits in their names: the
            // first place is "t_position001" in the list of ten and "t_position01" in the longer
            // one.
            std::snprintf(name, sizeof name, ten ? "t_position%03d" : "t_position%02d", i + 1);
            int32_t at[2] = {0, 0};
            aet_get_region(at, k15_3, name, AET_OBJ_ANCHOR_CENTRE);
            centres[i][0] = float(at[0]);
            centres[i][1] = float(at[1]);
            gsui::setup_comp(k15_6, 0, &markers[i], "e_color_noentry", float(layer));
            aet_obj_set_pos(&markers[i], centres[i][0], centres[i][1], 0);
        }
    }
    // Taken once here and used by build_panels and the rank callback, so the battle rule has to be
    // set before the board is.
    board_kind = board_kind_now();
}

// Forms that are refused stay in the receiver for the next call. If place 3 leaves with count 1
// and is taken again with count 2 in one batch, the new entry is refused while the place is
// occupied, the leave then frees it, and the next call adds the new player.
void MemberBoard::board_take_forms(PacketReceiver& r) {
    for (size_t i = 0; i < r.entries.size();) {
        // After an erase the next form has moved to index i, so i advances only when nothing was
        // removed.
        if (board_add_entry(r.entries[i])) r.entries.erase(r.entries.begin() + long(i));
        else ++i;
    }
    for (size_t i = 0; i < r.leaves.size();) {
        if (board_remove_entry(r.leaves[i])) r.leaves.erase(r.leaves.begin() + long(i));
        else ++i;
    }
}

// Fills a free place, and returns false for a place outside 0 to 19 or one already taken. The
// panel is not built here; board_update does that on its next pass.
bool MemberBoard::board_add_entry(const NetForm_EntryPlayer5& f) {
    if (f.pid < 0 || f.pid > 19) return false;
    BoardEntry& e = entries[f.pid];
    if (e.place >= 0) return false;
    e = BoardEntry{};
    e.place = f.pid;
    e.team = -1;
    // Equal to `team`, so the team screen builds no panel until board_apply_situation gives the
    // player a team.
    e.team_drawn = -1;
    e.rank = f.rank;
    e.scrm_rank = f.scrm_rank;
    e.team_scrm_rank = f.team_scrm_rank;
    e.general = f.general;
    e.count = f.count;
    copy_text_field(e.name, f.name, 31);
    e.clan = f.clan;
    copy_text_field(e.clanname, f.clanname, 32);
    std::memcpy(e.ribbon, f.ribbon, sizeof e.ribbon);
    e.avatar = gsui::avatar_make(board_avatar_key(f.pid), f.avatar);
    // Bits of `flags`: 0x1 the cabinet's own player, 0x2 a member of the own clan, 0x4 ready, 0x8
    // panel built on the entry wait screen.
    const bool own = f.pid == get_local_player_index();
    if (own) e.flags |= 0x1;
    const uint32_t mine = gsui::own_clan();
    // Clan 0 means no clan; without the first test all players without one would be marked as clan
    // mates.
    if (mine != 0 && mine == f.clan) e.flags |= 0x2;
    if (own) get_region_name(-1, e.region, sizeof e.region);
    else if (f.place_id != 0xFFFFFFFFu) get_region_name(int32_t(f.place_id), e.region, sizeof e.region);
    nickname_get_text(f.nickname, e.nickname, sizeof e.nickname, &e.nickname_colour);
    // The own player goes to the front, which gives them the top row of the list and of whichever
    // team they join.
    if (own) order.insert(order.begin(), &e);
    else order.push_back(&e);
    if (!gsui::wipe_running()) gsui::cue(65620);
    return true;
}

bool MemberBoard::board_remove_entry(const NetForm_LeavePlayer& f) {
    if (f.pid < 0 || f.pid > 19) return false;
    BoardEntry& e = entries[f.pid];
    // The count ties a leave to one particular entry: a leave with count 1 does not remove a
    // player who has since taken the place with count 2.
    if (e.place < 0 || e.count != f.count) return false;
    free_entry(e);
    return true;
}

// Copies the team of all 20 places, occupied or not, which is why board_may_choose also tests
// `place`. Bit i of ready_flag belongs to place i: 0x5 marks places 0 and 2, provided they have a
// team.
void MemberBoard::board_apply_situation(const NetForm_GsmSelectTeamSitu& f) {
    for (int i = 0; i < 20; ++i) {
        BoardEntry& e = entries[i];
        e.team = f.team[i];
        if ((e.team == 0 || e.team == 1) && (f.ready_flag >> i & 1u)) e.flags |= 0x4;
    }
    places_per_team[0] = f.frame[0];
    places_per_team[1] = f.frame[1];
}

int MemberBoard::board_team_of(int place) const { return place < 0 || place > 19 ? -1 : entries[place].team; }

// True while the team has a seat left: with 5 places and 4 members it may be chosen, with 5
// members not. The own player is counted too if already in that team.
bool MemberBoard::board_may_choose(int team) const {
    if (team != 0 && team != 1) return false;
    int n = 0;
    for (const BoardEntry& e : entries) n += (e.place >= 0 && e.team == team) ? 1 : 0;
    return n < places_per_team[team];
}

int MemberBoard::board_count() const {
    int n = 0;
    for (const BoardEntry& e : entries) n += e.place >= 0 ? 1 : 0;
    return n;
}

// Deals the players without a team left and right in turn, in the list's order: five give three
// left and two right. It adds to the vectors without clearing them, and the pointers lead into the
// entries, so they hold only until an entry is freed.
void MemberBoard::unteamed_columns(std::vector<const char*>& left, std::vector<const char*>& right) const {
    int k = 0;
    for (const BoardEntry* e : order) {
        if (e->team == 0 || e->team == 1) continue;
        (k++ % 2 == 0 ? left : right).push_back(e->name);
    }
}

// Builds an entry's objects anew: slot 0 the own player's frame, slot 1 the panel, slot 2 the clan
// mark. They get no position here, so board_update has to place them afterwards.
void MemberBoard::build_panels(BoardEntry& e) {
    const bool own = e.flags & 0x1;
    const uintptr_t u = reinterpret_cast<uintptr_t>(&e);
    const float prio = float(layer);
    for (AetObj*& o : e.slots) aet_obj_release(&o);
    if (mode == 2) {
        // The own player is green in either team and others take the team's colour, so the name
        // node is "name_green_DM" for the own player and "name_yellow_DM" for another in team 0.
        // The own panel differs by side, but its node names do not.
        const int colour = own ? 0 : e.team == 0 ? 1 : 2;
        static const char* const kSuffix[3] = {"green", "yellow", "purple"};
        const char* panel = own ? (e.team == 0 ? "green_l" : "green_r") : e.team == 0 ? "yellow" : "purple";
        if (own) gsui::setup_comp(k15_4, 0, &e.slots[0], e.team == 0 ? "player_clan_team_avator_l" : "player_clan_team_avator_r", prio);
        gsui::setup_comp(k15_4, 0, &e.slots[1], panel, prio);
        char node[48];
        std::snprintf(node, sizeof node, "name_%s_DM", kSuffix[colour]);
        aet_node_set_callback(node, &e.slots[1], node_name, u);
        std::snprintf(node, sizeof node, "name2nd_clan_%s_DM", kSuffix[colour]);
        aet_node_set_callback(node, &e.slots[1], node_second, u);
        std::snprintf(node, sizeof node, "area_%s_DM", kSuffix[colour]);
        aet_node_set_callback(node, &e.slots[1], node_area, u);
        std::snprintf(node, sizeof node, "rank_%s_DM", kSuffix[colour]);
        aet_node_set_callback(node, &e.slots[1], node_rank, u);
        std::snprintf(node, sizeof node, "chara_%s_DM", kSuffix[colour]);
        aet_node_set_callback(node, &e.slots[1], node_avatar, u);
        static const char* const kKen[4] = {"ken_base_gl", "ken_base_gr", "ken_base_y", "ken_base_p"};
        static const char* const kNick[4] = {"nickname_base_gl", "nickname_base_gr", "nickname_base_y", "nickname_base_p"};
        const int pic = own ? (e.team == 0 ? 0 : 1) : (e.team == 0 ? 2 : 3);
        if (e.region[0] == '\0') aet_node_set_visible_by_name(kKen[pic], &e.slots[1], false);
        if (e.clanname[0] == '\0' && e.nickname[0] == '\0') aet_node_set_visible_by_name(kNick[pic], &e.slots[1], false);
    } else {
        if (own) gsui::setup_comp(k15_6, 0, &e.slots[0], "player_clan_entryinfo_avator", prio);
        gsui::setup_comp(k15_6, 0, &e.slots[1], own ? "green" : "e_color", prio);
        aet_node_set_callback(own ? "name_green_DM" : "name_e_color_DM", &e.slots[1], node_name, u);
        aet_node_set_callback(own ? "name2nd_clan_green_DM" : "name2nd_clan_orange_DM", &e.slots[1], node_second, u);
        aet_node_set_callback(own ? "area_green_DM" : "area_e_color_DM", &e.slots[1], node_area, u);
        aet_node_set_callback(own ? "rank_green_DM" : "rank_e_color_DM", &e.slots[1], node_rank, u);
        aet_node_set_callback(own ? "chara_green_DM" : "chara_e_color_DM", &e.slots[1], node_avatar, u);
        if (e.region[0] == '\0')
            aet_node_set_visible_by_name(own ? "cnsl_rank_green_ken1.pic" : "clan_entryinfo_e_color_ken1.pic", &e.slots[1], false);
        if (e.clanname[0] == '\0' && e.nickname[0] == '\0')
            aet_node_set_visible_by_name(own ? "cnsl_rank_green_nickname.pic" : "clan_entryinfo_e_color_nickname.pic", &e.slots[1], false);
        aet_node_set_visible_by_name("uni_lvbase_3keta", &e.slots[1], board_kind == 2 && e.general >= 100);
        aet_node_set_visible_by_name("uni_lvbase_2keta", &e.slots[1], board_kind == 2 && e.general < 100);
    }
    if (e.flags & 0x2) gsui::setup_comp(mode == 2 ? k15_4 : k15_6, 0, &e.slots[2], "team_friend", prio);
}

void MemberBoard::board_update() {
    // A step scale of 0 or less counts as 1, so the blink timer always runs down.
    const float dt = frame_step_scale > 0.0f ? frame_step_scale : 1.0f;
    blink_left -= dt;
    if (blink_left <= 0.0f) {
        blink_phase ^= 1;
        blink_left = 180.0f;
    }
    if (mode == 2) {
        for (BoardEntry& e : entries) {
            // A panel is rebuilt only when the team has changed since it was last drawn, as the
            // colours and node names depend on it. A player who goes back to no team keeps the
            // objects, hidden.
            if (e.place < 0 || e.team == e.team_drawn) continue;
            if (e.team == -1) {
                for (AetObj*& o : e.slots) aet_obj_set_visible(&o, false);
            } else {
                build_panels(e);
            }
            e.team_drawn = e.team;
        }
        int k[2] = {0, 0};
        for (BoardEntry* e : order) {
            if (e->team != 0 && e->team != 1) continue;
            // The third member of team 1 gets 1 * 10 + 2 = 12. The counter has already moved on,
            // so it reads 10 for the last row and 11 for a member too many, who is skipped before
            // `centres` is read.
            const int pos = e->team * 10 + k[e->team]++;
            if (k[e->team] > 10) continue;
            for (AetObj*& o : e->slots)
                if (o) aet_obj_set_pos(&o, centres[pos][0], centres[pos][1], 0);
        }
        for (int i = 0; i < 20; ++i) {
            // With 5 places per team, rows 0 to 4 of each side show their markers: index 13 is row
            // 3 of the second team and is shown, 15 is row 5 and is not.
            const bool show = i % 10 < places_per_team[i / 10];
            aet_obj_set_visible(&markers[i], show);
            aet_obj_set_visible(&markers[20 + i], show);
        }
    } else {
        for (BoardEntry& e : entries) {
            // A panel here does not change once built, so 0x8 limits it to one build per player.
            // free_entry clears the bit with the rest, and the next player at that place gets a
            // new panel.
            if (e.place < 0 || (e.flags & 0x8)) continue;
            e.flags |= 0x8;
            build_panels(e);
        }
        int k = 0;
        for (BoardEntry* e : order) {
            if (k >= capacity) break;
            for (AetObj*& o : e->slots)
                if (o) aet_obj_set_pos(&o, centres[k][0], centres[k][1], 0);
            ++k;
        }
        // Markers stand only for the rows left over: with 3 players and 10 places, markers 3 to 9
        // are visible.
        for (int i = 0; i < capacity; ++i) aet_obj_set_visible(&markers[i], i >= k);
    }
    for (AetObj* o : markers)
        if (o) aet_obj_update(o);
    for (BoardEntry& e : entries)
        for (AetObj* o : e.slots)
            if (o) aet_obj_update(o);
}

void MemberBoard::board_draw() {
    g_drawing = this;
    for (AetObj* o : markers)
        if (o) aet_obj_draw(o);
    for (BoardEntry* e : order)
        for (AetObj* o : e->slots)
            if (o) aet_obj_draw(o);
    g_drawing = nullptr;
}

}  // namespace gmst
