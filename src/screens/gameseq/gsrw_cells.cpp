// The record window's cells.
#include "screens/gameseq/gsrw_cells.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>

#include "arms/armsparam.h"
#include "card/card_services.h"
#include "core/gameflow.h"
#include "customize/cstm_table.h"
#include "enemy/boss/ene_boss.h"
#include "model/avatar.h"
#include "player/player.h"
#include "player/player_work.h"
#include "ui2d/txt.h"
#include "score/score.h"
#include "score/score_record.h"
#include "score/score_tables.h"
#include "screens/gameseq/gsrw.h"
#include "ui2d/aet_obj.h"
#include "render/spr_queue.h"
#include "render/spr_shapes.h"
#include "ui2d/spr_text.h"

namespace {

// Ours: the robot-type icons (four per team, then a team sprite per team) and the mark of a
// sub-score of 50 or more (one per team), in the shared icon bank.
constexpr uint32_t kTypeIcon0 = 0x20300, kTeamSprite0 = 0x20308, kScoreMark0 = 0x2030A;
// Added to the node's x by sprite_at, so the mark stands beside the figure drawn at the same node,
// not on it.
constexpr float kMarkShift = 13.0f;
constexpr uint32_t kTagSprite0 = 0x2030C;  // ours: the tag of each robot type
constexpr uint32_t kFriendMark0 = 0x20310;  // ours: the friend mark and the friend's second mark
// Ours, in the same bank: the six medal kinds, the ace mark, the list place sprites (12 per
// team) and the ten NP rank sprites.
constexpr uint32_t kMedal0 = 0x20312, kAceMark = 0x20318, kListPlace0 = 0x20320, kNpRank0 = 0x20338;

// Callback user values carry a player index as a signed number; -2 means this cabinet's player and
// is looked up again at draw time, so a binding made with -2 follows the index. Other values, -1
// included, pass through unchanged and are left to the callers' range checks.
int resolve(uintptr_t user) {
    const int id = int(intptr_t(user));
    return id == -2 ? get_local_player_index() : id;
}
// The side is relative to this cabinet: 0 for its own team, 1 for the other. A negative index on
// either hand also gives 0, so a colour or sprite offset built from it always has a valid side.
int team_side(int player) {
    const int own = get_local_player_index();
    return own >= 0 && player >= 0 && is_other_team(own, player) ? 1 : 0;
}
// Works on a copy, so the caller's node keeps its own sprite and position and can be drawn from
// again, as the sub-score cell does for its mark. The texture pointer is cleared because it went
// with the node's former picture, not with the id set here.
void sprite_at(const SprDraw* node, uint32_t id, float x) {
    SprDraw d = *node;
    d.sprite_id = id;
    d.texture = nullptr;
    d.pos[0] += x;
    spr_draw(&d);
}
bool text_cb(SprDraw* s, const char* text) { return aet_node_text_callback(s, uintptr_t(text)); }
// The text lives on this stack frame, so it serves only for the length of the callback call.
// Sixteen bytes hold any 32-bit figure: the longest, -2147483648, takes 11 characters and the
// terminator.
bool number_cb(SprDraw* s, int value) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    return text_cb(s, text);
}
// False means only that there is no buffer; a name too long for cap is cut and still returns true.
// The format may leave n unused, as the tag regions do.
bool fmt(char* out, size_t cap, const char* f, int n) {
    if (!out || cap == 0) return false;
    std::snprintf(out, cap, f, n);
    return true;
}

}  // namespace

// Places count from 0 and region names from 1, so place 2 of the other team in kind 3 is
// "t_enemy_r3". A place out of range shares the nearest end's region. False tells the caller that
// the kind has no named regions and its position must be computed.
bool gsrw_place_region(int kind, int team, int place, char* out, size_t cap) {
    if (kind == 2) return fmt(out, cap, "t_enemy_r%d", std::clamp(place + 1, 1, 9));
    if (kind == 3) return fmt(out, cap, team == 0 ? "t_team_b%d" : "t_enemy_r%d", std::clamp(place + 1, 1, team == 0 ? 5 : 9));
    return false;
}
// Kind 2 ignores the team because its ten rows form one overall list; kind 3 has five rows per
// side, so place 7 of side 0 stays on "t_list_b5".
bool gsrw_list_region(int kind, int team, int place, char* out, size_t cap) {
    if (kind == 2) return fmt(out, cap, "t_list_r%d", std::clamp(place + 1, 1, 10));
    if (kind == 3) return fmt(out, cap, team == 0 ? "t_list_b%d" : "t_list_r%d", std::clamp(place + 1, 1, 5));
    return false;
}
bool gsrw_ikioi_region(int kind, int, int place, char* out, size_t cap) {
    // The team scramble places its momentum rows as the normal kinds do.
    if (kind == 2) return fmt(out, cap, "t_ikioi_r%d", std::clamp(place + 1, 1, 10));
    return false;
}

namespace {
// A failed lookup gives (0, 0) for certain, whatever the call may have left in p.
void region_centre_or_zero(uint32_t layout, const char* name, float out[2]) {
    int32_t p[2] = {0, 0};
    if (!aet_get_region(p, layout, name, AET_OBJ_ANCHOR_CENTRE)) p[0] = p[1] = 0;
    out[0] = float(p[0]);
    out[1] = float(p[1]);
}
}  // namespace

// Kinds with regions get the region's centre on the screen. The others get only an offset down the
// list, 18 a row: place 3 gives (0, 54), so the result is not a screen position there.
void gsrw_list_pos(int kind, int team, int place, uint32_t layout, float out[2]) {
    char name[32];
    if (gsrw_list_region(kind, team, place, name, sizeof name)) return region_centre_or_zero(layout, name, out);
    out[0] = 0;
    out[1] = float(std::max(place, 0)) * 18.0f;
}
// The region lookup is tried first and succeeds for kind 2 alone; kind 3 then borrows its list
// row's position, and the remaining kinds use the same 18-a-row offset as gsrw_list_pos.
void gsrw_ikioi_pos(int kind, int team, int place, uint32_t layout, float out[2]) {
    char name[32];
    if (gsrw_ikioi_region(kind, team, place, name, sizeof name)) return region_centre_or_zero(layout, name, out);
    // The team scramble's marks stand with their list row (its layout draws them at the row's end).
    if (kind == 3) return gsrw_list_pos(kind, team, place, layout, out);
    out[0] = 0;
    out[1] = float(std::max(place, 0)) * 18.0f;
}
// Kinds 2 and 3 are placed by the layout's regions; for the rest the position comes from
// gsrw_place_pos, which needs no layout.
void gsrw_place_pos_of(int kind, int team, int place, uint32_t layout, float out[2]) {
    char name[32];
    if (gsrw_place_region(kind, team, place, name, sizeof name)) return region_centre_or_zero(layout, name, out);
    gsrw_place_pos(team, place, out);
}
// Gives x, y, width and height in screen pixels. Team 0 is the upper list, so callers must pass a
// side and not a raw team number. Twelve rows from 93 end at 309, clear of the lower list, whose
// place 2 starts at 343 + 36 = 379.
void gsrw_list_rect(int kind, int team, int place, float out[4]) {
    out[0] = kind == 1 ? 287.0f : 278.0f;
    out[1] = (team == 0 ? 93.0f : 343.0f) + float(std::max(place, 0)) * 18.0f;
    out[2] = kind == 1 ? 461.0f : 433.0f;
    out[3] = 18.0f;
}

// Takes the side from team_side, not a raw team number: 0 is blue and 1 is red, so this cabinet's
// team is blue whichever team it plays for.
uint32_t gsrw_name_colour(int team) { return team == 0 ? 0xff00deffu : 0xffff4646u; }
uint32_t gsrw_empty_colour(int team) { return team == 0 ? 0xbb00aebbu : 0xbbbb1616u; }
bool gsrw_sub_score_marked(int value) { return value >= 50; }
// The stored rate is a percentage with 100 as its base, and only the gain is shown: 135 gives 35,
// while 100 or less gives 0.
int gsrw_np_occupation(int stored) { return std::max(stored - 100, 0); }
void gsrw_npocc_text(int stored, char* out, size_t cap) {
    // The percent sign in the text is the full-width character, not the ASCII one, so it needs no
    // doubling in the format; an ASCII sign put in its place would.
    if (out && cap) std::snprintf(out, cap, "＋%d％", gsrw_np_occupation(stored));
}
// The count is held to the capacity, so the text never reads more than full: 7 friends without the
// extension show as 4/4.
void gsrw_friends_text(int count, bool extended, char* out, size_t cap) {
    const int capacity = extended ? 10 : 4;
    if (out && cap) std::snprintf(out, cap, "(登録人数：%d/%d)", std::clamp(count, 0, capacity), capacity);
}
int gsrw_ribbon_count(int count) { return std::clamp(count, 0, 999); }

// Gathers a player's figures afresh on each call. The result is cleared before the player is
// checked, so after a false return it holds the defaults and not old figures; gsrw_text_lines
// relies on this. An index outside 0..23 or a player without work gives false; a player without a
// score record still gives true, with kills and deaths left at their defaults.
bool gsrw_figures(int player, GsrwFigures* out) {
    if (!out) return false;
    *out = GsrwFigures{};
    const PlayerWork* p = player >= 0 && player < 24 ? get_player_work(player) : nullptr;
    if (!p) return false;
    out->cls = std::clamp(int(p->rank), 0, 45);
    out->robot_type = get_player_class(player);
    out->sub[0] = score_get_battle_score(player);
    out->sub[1] = score_get_capture_score(player);
    out->sub[2] = score_get_contrib_score(player);
    out->score = score_get_points_sum(player);
    if (const ScoreRecord* r = score_record(player)) {
        // Kills of players and of enemy units together; a saturated sum stays in range.
        out->kills = int32_t(std::clamp<int64_t>(int64_t(r->kills) + r->enemy_kills, 0, 99999));
        out->deaths = std::max(r->downed, 0);
    }
    int total = 0;
    // A negative entry counts as zero, so it cannot take away from the other ribbons.
    for (int16_t c : p->entry.ribbon) total += std::max(int(c), 0);
    out->ribbons = gsrw_ribbon_count(total);
    return true;
}

// Without figures nothing is drawn, yet the result is still true; the other figure cells treat an
// empty place the same way.
bool gsrw_class_cb(SprDraw* s, uintptr_t user) {
    GsrwFigures f;
    if (gsrw_figures(resolve(user), &f)) sprite_at(s, uint32_t(class_emblem_sprite(f.cls)), 0);
    return true;
}
bool gsrw_type_cb(SprDraw* s, uintptr_t user) {
    const int id = resolve(user);
    GsrwFigures f;
    if (!gsrw_figures(id, &f)) return true;
    const int team = team_side(id);
    // Four icons per side follow one another: type 2 on the other side is 0x20300 + 1 * 4 + 2 =
    // 0x20306. A type outside 0..3 would run into another sprite's id, so it takes the side's team
    // sprite instead.
    const uint32_t sprite = f.robot_type >= 0 && f.robot_type <= 3 ? kTypeIcon0 + uint32_t(team * 4 + f.robot_type)
                                                                      : kTeamSprite0 + uint32_t(team);
    sprite_at(s, sprite, 0);
    return true;
}
bool gsrw_kill_cb(SprDraw* s, uintptr_t user) {
    GsrwFigures f;
    return gsrw_figures(resolve(user), &f) ? number_cb(s, f.kills) : true;
}
bool gsrw_death_cb(SprDraw* s, uintptr_t user) {
    GsrwFigures f;
    return gsrw_figures(resolve(user), &f) ? number_cb(s, f.deaths) : true;
}
bool gsrw_sub_score_cb(SprDraw* s, uintptr_t packed) {
    // The low byte is the player and the next one the sub-score. The player byte is read as signed
    // so that -2, packed as 0xFE, comes back as -2; resolve expects the full-width value and would
    // take it for 254.
    const int id = int(int8_t(packed & 0xFF)), kind = std::clamp(int((packed >> 8) & 0xFF), 0, 2);
    const int player = id == -2 ? get_local_player_index() : id;
    GsrwFigures f;
    if (!gsrw_figures(player, &f)) return true;
    number_cb(s, f.sub[kind]);
    // Drawn after the number from the same node, shifted right, in the colour of the player's
    // side.
    if (gsrw_sub_score_marked(f.sub[kind])) sprite_at(s, kScoreMark0 + uint32_t(team_side(player)), kMarkShift);
    return true;
}
bool gsrw_score_cb(SprDraw* s, uintptr_t user) {
    GsrwFigures f;
    return gsrw_figures(resolve(user), &f) ? number_cb(s, f.score) : true;
}
bool gsrw_ribbon_cb(SprDraw* s, uintptr_t user) {
    // Ribbons count in normal battles only.
    GsrwFigures f;
    if (is_normal_battle() && gsrw_figures(resolve(user), &f)) spr_draw_counter(0, s, f.ribbons, 0.0f);
    return true;
}
bool gsrw_coloured_name_cb(SprDraw* s, uintptr_t user) {
    const int id = resolve(user);
    const PlayerWork* p = id >= 0 && id < 24 ? get_player_work(id) : nullptr;
    if (!p) return true;
    char name[160];
    const bool cpu = is_player_cpu(id);
    gsrw_plain_name(p->name, sizeof p->name, cpu, name, sizeof name);
    return spr_draw_text(-1, name, s, 10.0f, gsrw_name_colour(team_side(id)), 0, 0);
}
// The user value here is a side (zero or not) and not a player index, since an empty place has no
// player.
bool gsrw_empty_place_cb(SprDraw* s, uintptr_t team) {
    return spr_draw_text(-1, "―", s, 10.0f, gsrw_empty_colour(team ? 1 : 0), 0, 0);
}

// The dash is written first, so the early returns below it leave a valid text. The result is the
// length in bytes of what out holds after any cut, and 0 only without a buffer or with an empty
// text.
int gsrw_weapon_name(int player, int slot, char* out, size_t cap) {
    if (!out || cap == 0) return 0;
    std::snprintf(out, cap, "-");
    const PlayerWork* p = player >= 0 && player < 24 ? get_player_work(player) : nullptr;
    const int type = p ? get_player_class(player) : -1;
    // Our assembly keeps four arms per robot type: a fifth slot shows the dash.
    if (!p || type < 0 || type > 3 || slot < 0 || slot > 3) return int(std::strlen(out));
    const CustomItem* it = cstm_get_item(p->entry.arms[type][slot]);
    // The dash stays for a missing item, for one that is not an arm, and for the values 0 and
    // 1011. The test for 1011 must come before the cap to 1010 below, which would otherwise turn
    // it into a real lookup.
    if (!it || !(it->kind_word & CSTM_KIND_ARMS) || it->kind_value == 1011 || it->kind_value == 0) return int(std::strlen(out));
    const char* name = get_arms_name(int(std::min<uint32_t>(it->kind_value, 1010)));
    if (name && *name) std::snprintf(out, cap, "%s", name);
    return int(std::strlen(out));
}

bool gsrw_weapon_cb(SprDraw* s, uintptr_t packed) {
    // Packed as for the sub-scores: signed player in the low byte, slot in the next. Slot 4, which
    // gsrw_bind_plate binds for the fifth row, comes out as the dash.
    const int id = int(int8_t(packed & 0xFF)), slot = int((packed >> 8) & 0xFF);
    char name[128];
    gsrw_weapon_name(id == -2 ? get_local_player_index() : id, slot, name, sizeof name);
    return text_cb(s, name);
}

bool gsrw_avatar_cb(SprDraw* s, uintptr_t user) {
    const int id = resolve(user);
    if (id < 0 || id >= 24) return true;
    // The instance found here is handed back by avatar_release after the draw; a new early return
    // between the two would have to release it as well.
    AvatarInst* a = avatar_find(get_player_avatar_key(id));
    if (!a) return true;
    // This cabinet's player in the scramble kinds is drawn with the other anchor.
    const int kind = gsrw_kind();
    const bool own_scramble = (kind == 2 || kind == 3) && id == get_local_player_index();
    avatar_draw(a, s, own_scramble ? 64u : 0x8000u);
    avatar_release(&a);
    return true;
}

bool gsrw_tag_cb(SprDraw* s, uintptr_t user) {
    GsrwFigures f;
    // Unlike the type icon there is no fallback sprite: a type outside 0..3 draws no tag.
    if (gsrw_figures(resolve(user), &f) && f.robot_type >= 0 && f.robot_type <= 3)
        sprite_at(s, kTagSprite0 + uint32_t(f.robot_type), 0);
    return true;
}

bool gsrw_info_cb(SprDraw* s, uintptr_t) {
    // Read when drawn: a registration in the window shows at once.
    char text[64];
    gsrw_friends_text(pdata_friend_count(), pdata_friend_capacity() > 4, text, sizeof text);
    return text_cb(s, text);
}

bool gsrw_friend_cb(SprDraw* s, uintptr_t user) {
    const int id = resolve(user);
    const PlayerWork* p = id >= 0 && id < 24 ? get_player_work(id) : nullptr;
    // A player without work or with a zero card id is not looked up and counts as status 0. Status
    // 1 and 2 choose the two marks from 0x20310 on; anything else shows the dash in the dimmer
    // colour of the player's side.
    const int status = p && p->entry.card_id ? pdata_friend_status(p->entry.card_id) : 0;
    if (status == 1 || status == 2) sprite_at(s, kFriendMark0 + uint32_t(status - 1), 0);
    else spr_draw_text(-1, "―", s, 10.0f, gsrw_empty_colour(team_side(id)), 0, 0);
    return true;
}

// Ties a plate's nodes to one player. Only the index is stored, so the cells read current figures
// whenever they are drawn and the plate needs binding again only when its player changes. Passing
// -2 binds it to this cabinet's player.
void gsrw_bind_plate(AetObj** plate, int player) {
    // Goes through the signed type so that -2 is sign-extended and resolve can turn it back.
    const uintptr_t u = uintptr_t(intptr_t(player));
    for (const char* n : {"rank_DM", "rank_blue_DM", "rank_red_DM", "rank_green_DM", "scrank_DM"})
        aet_node_set_callback(n, plate, gsrw_class_cb, u);
    aet_node_set_callback("heisou_DM", plate, gsrw_type_cb, u);
    aet_node_set_callback("kill_DM", plate, gsrw_kill_cb, u);
    aet_node_set_callback("death_DM", plate, gsrw_death_cb, u);
    const char* const subs[3] = {"sentou_DM", "senkyo_DM", "kouken_DM"};
    for (int k = 0; k < 3; ++k)
        aet_node_set_callback(subs[k], plate, gsrw_sub_score_cb, (u & 0xFF) | uintptr_t(k) << 8);
    aet_node_set_callback("score_DM", plate, gsrw_score_cb, u);
    aet_node_set_callback("ribbon_DM", plate, gsrw_ribbon_cb, u);
    for (const char* n : {"chara_DM", "chara_blue_DM", "chara_red_DM", "chara_green_DM"})
        aet_node_set_callback(n, plate, gsrw_avatar_cb, u);
    aet_node_set_callback("win_tag_DM", plate, gsrw_tag_cb, u);
    aet_node_set_callback("friend_DM", plate, gsrw_friend_cb, u);
    aet_node_set_callback("adace_DM", plate, gsrw_ace_cb, u);
    aet_node_set_callback("np_DM", plate, gsrw_np_cb, u);
    aet_node_set_callback("npocc_DM", plate, gsrw_npocc_cb, u);
    const char* const weapons[5] = {"win_main_DM", "win_sub_DM", "win_extra_DM", "win_spe_DM", "win_ba_DM"};
    for (int k = 0; k < 5; ++k) aet_node_set_callback(weapons[k], plate, gsrw_weapon_cb, (u & 0xFF) | uintptr_t(k) << 8);
}

// Kinds 2 and 3 have no tag region, and kind 1 has one for team 0 only. The names hold no number,
// so the 0 passed to fmt goes unused.
bool gsrw_tag_region(int kind, int team, char* out, size_t cap) {
    if (kind == 2 || kind == 3 || (kind == 1 && team != 0)) return false;
    return fmt(out, cap, team == 0 ? "t_m_tag_b" : "t_m_tag_r", 0);
}
// Places run in pairs, two to a row, and the odd one steps towards the middle of the screen, hence
// the opposite signs. Place 5 of team 0 is at (130, 184), and of the other team at (-130, 184).
void gsrw_tag_offset(int team, int place, float out[2]) {
    const int p = std::max(place, 0);
    out[0] = (p & 1) ? (team == 0 ? 130.0f : -130.0f) : 0.0f;
    out[1] = float(p / 2) * 92.0f;
}
bool gsrw_button_region(int kind, int team, int place, char* out, size_t cap) {
    if (kind == 2 || kind == 3) return false;
    return fmt(out, cap, team == 0 ? "t_m_btn%02d" : "t_m_btn%d", std::clamp(place + 1, 1, 12));
}
// Place 0 gives "t_m_b01" or "t_m_r01", and places past 11 stay on number 12. Kinds 2 and 3 have
// no such regions.
bool gsrw_button2_region(int kind, int team, int place, char* out, size_t cap) {
    if (kind == 2 || kind == 3) return false;
    return fmt(out, cap, team == 0 ? "t_m_b%02d" : "t_m_r%02d", std::clamp(place + 1, 1, 12));
}

int gsrw_medal_kinds(int player) {
    // Only the six low bits are kept, as many as there are medal sprites; a player out of range
    // holds none.
    return player >= 0 && player < 24 ? score_get_team_place_bits(player) & 0x3F : 0;
}
uint32_t gsrw_medal_sprite(int kind) { return kMedal0 + uint32_t(std::clamp(kind, 0, 5)); }
bool gsrw_medal_cb(SprDraw* s, uintptr_t kind) {
    // The value is unsigned, so a negative kind cast into it is very large and is refused here
    // too, before gsrw_medal_sprite could clamp it to a wrong medal.
    if (kind < 6) sprite_at(s, gsrw_medal_sprite(int(kind)), 0);
    return true;
}
bool gsrw_holds_ace(int player) {
    const PlayerWork* p = player >= 0 && player < 24 ? get_player_work(player) : nullptr;
    return p && p->ace_level >= 1;
}
bool gsrw_ace_cb(SprDraw* s, uintptr_t user) {
    if (gsrw_holds_ace(resolve(user))) sprite_at(s, kAceMark, 0);
    return true;
}
int gsrw_np(int player) {
    return player >= 0 && player < 24 ? std::clamp(score_get_aether(player, nullptr), 0, 999) : 0;
}
// No record means the base rate of 100, which gsrw_npocc_text shows as a gain of 0.
int gsrw_np_rate(int player) {
    const ScoreRecord* r = player >= 0 && player < 24 ? score_record(player) : nullptr;
    return r ? std::clamp(r->aether_rate, 0, 999) : 100;
}
bool gsrw_np_cb(SprDraw* s, uintptr_t user) {
    const int id = resolve(user);
    // The index is checked here as well because gsrw_np answers 0 for a bad one, and an empty
    // place would then show a 0 as if someone stood there.
    return id >= 0 && id < 24 ? number_cb(s, gsrw_np(id)) : true;
}
bool gsrw_npocc_cb(SprDraw* s, uintptr_t user) {
    const int id = resolve(user);
    if (id < 0 || id >= 24) return true;
    char text[32];
    gsrw_npocc_text(gsrw_np_rate(id), text, sizeof text);
    return text_cb(s, text);
}
// Twelve sprites per side: place 3 of the other side is 0x20320 + 12 + 3 = 0x2032F. The place is
// clamped so that a larger one cannot spill into the next set.
uint32_t gsrw_list_place_sprite(int team, int place) {
    return kListPlace0 + uint32_t((team ? 1 : 0) * 12 + std::clamp(place, 0, 11));
}
bool gsrw_list_place_cb(SprDraw* s, uintptr_t packed) {
    // Place in the low byte and team in the next; neither is a player index, so -2 has no meaning
    // here.
    sprite_at(s, gsrw_list_place_sprite(int((packed >> 8) & 0xFF), int(packed & 0xFF)), 0);
    return true;
}

namespace {
// The triple is enabled flag, minimum, maximum. When it is enabled the minimum must not exceed the
// maximum, as std::clamp requires. The second clamp applies either way, so the narrowing to 32
// bits cannot overflow.
int32_t held(const int32_t c[3], int64_t v) {
    // An enabled triple holds the figure to its minimum and maximum.
    if (c && c[0]) v = std::clamp<int64_t>(v, c[1], c[2]);
    return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}
}  // namespace

// The rows of clamps limit the weapon figures (0), the first three kill counts (1) and the fourth
// (2); a null pointer leaves them to the 32-bit range alone. Without a player of this cabinet the
// default status is returned.
GsrwSelfStatus gsrw_self_status(const int32_t clamps[3][3]) {
    GsrwSelfStatus s;
    const int own = get_local_player_index();
    if (own < 0 || own >= 24) return s;
    s.np = std::clamp(score_get_aether(own, nullptr), 0, 9999);
    s.np_max = std::clamp(int(aether_params().aether_max), 0, 999);
    int64_t team = 0;
    for (int i = 0; i < 24; ++i)
        if (get_player_work(i) && !is_other_team(own, i)) team += std::max(score_get_aether(i, nullptr), 0);
    s.np_team = int32_t(std::min<int64_t>(team, 9999));
    if (const PlayerWork* p = get_player_work(own)) s.kill_rate = std::clamp(p->kill_acquire_rate, 0, 9999);
    s.np_rank = std::clamp(score_overall_place(own), 0, 9);
    if (const ScoreRecord* r = score_record(own)) {
        // The third count is what remains of the linked kills once the first two are taken out: 10
        // linked, 3 ready and 2 special leave 5. The subtraction is done in 64 bits, and a
        // negative remainder becomes 0 below.
        const int64_t kills[4] = {r->linked_ready_kills, r->special_unit_kills,
                                  int64_t(r->linked_kills) - r->linked_ready_kills - r->special_unit_kills, r->drone_kills};
        for (int k = 0; k < 4; ++k) s.kills[k] = held(clamps ? clamps[k < 3 ? 1 : 2] : nullptr, std::max<int64_t>(kills[k], 0));
    }
    uint8_t rec[16] = {};
    if (ene_boss_self_record(rec))
        for (int k = 0; k < 5; ++k) s.weapons[k] = held(clamps ? clamps[0] : nullptr, rec[8 + k]);
    return s;
}

// The slots are indexed by the GSRW_SELF_ values, the same order in which gsrw_bind_self_status
// ties nodes to the work's texts, so the two must change together.
void gsrw_self_texts(const GsrwSelfStatus& s, char out[GSRW_SELF_TEXTS][16]) {
    // Leading places of the NP are blank; a count past 999 takes a fourth place.
    std::snprintf(out[GSRW_SELF_NP], 16, s.np > 999 ? "%4d" : "%3d", std::clamp(s.np, 0, 9999));
    std::snprintf(out[GSRW_SELF_NPMAX], 16, "%03d", std::clamp(s.np_max, 0, 999));
    std::snprintf(out[GSRW_SELF_NPTEAM], 16, "%04d", std::clamp(s.np_team, 0, 9999));
    std::snprintf(out[GSRW_SELF_RATE], 16, ":%d", s.kill_rate);
    for (int k = 0; k < 4; ++k) std::snprintf(out[GSRW_SELF_KILL1 + k], 16, "%d", s.kills[k]);
    for (int k = 0; k < 5; ++k) std::snprintf(out[GSRW_SELF_WEP1 + k], 16, "%d", s.weapons[k]);
}
uint32_t gsrw_np_rank_sprite(int rank) { return kNpRank0 + uint32_t(std::clamp(rank, 0, 9)); }

namespace {
// The user value is the address of the rank, not the rank itself, so that number must outlive the
// binding.
bool np_rank_cb(SprDraw* s, uintptr_t rank) {
    // Read when drawn: the place changes while the window is open.
    if (rank) sprite_at(s, gsrw_np_rank_sprite(*reinterpret_cast<const int32_t*>(rank)), 0);
    return true;
}
}  // namespace

// The nodes are given addresses inside w, not copies. Rewriting the texts or the rank there
// changes what is drawn without binding again, and w must neither move nor be freed while the
// object can still be drawn.
void gsrw_bind_self_status(AetObj** obj, GsrwWork* w) {
    static_assert(sizeof w->self_text / sizeof w->self_text[0] >= GSRW_SELF_TEXTS, "status texts");
    // Sized by GSRW_SELF_KILL1 and used with the same index as self_text, so the names must stand
    // in the order of the values before it.
    const char* const names[GSRW_SELF_KILL1] = {"self_np_DM", "self_npmax_DM", "self_npteam_DM",
                                               "self_kill_acquire_rate_DM"};
    for (int i = 0; i < GSRW_SELF_KILL1; ++i)
        aet_node_set_callback(names[i], obj, aet_node_text_callback, uintptr_t(w->self_text[i]));
    for (int k = 0; k < 4; ++k) {
        char name[32];
        std::snprintf(name, sizeof name, "kills_score_%02d_DM", k + 1);
        aet_node_set_callback(name, obj, aet_node_text_callback, uintptr_t(w->self_text[GSRW_SELF_KILL1 + k]));
    }
    // All five names are bound; a layout without one of them just has nothing to draw there.
    for (int k = 0; k < 5; ++k) {
        char name[32];
        std::snprintf(name, sizeof name, "wep_score_%02d_DM", k + 1);
        aet_node_set_callback(name, obj, aet_node_text_callback, uintptr_t(w->self_text[GSRW_SELF_WEP1 + k]));
    }
    aet_node_set_callback("self_nprank_DM", obj, np_rank_cb, uintptr_t(&w->self_rank));
}

// Lays out the list's text for kinds 0 and 1 without drawing it and returns the number of lines
// filled; other kinds, a null pointer or no room give 0. An occupied place takes nine lines and an
// empty one takes one.
int gsrw_text_lines(const GsrwWork* w, GsrwTextLine* out, int cap) {
    if (!w || !out || cap <= 0 || (w->kind != 0 && w->kind != 1)) return 0;
    // Columns from the base: place, level mark, name, the three sub-scores, kills, deaths, score.
    static const float kColumns[8] = {0, 20, 40, 200, 240, 280, 320, 350};
    const float base = w->kind == 1 ? 300.0f : 291.0f;
    int n = 0;
    auto put = [&](float x, float y, const char* text) {
        // Lines past cap are dropped, so a small buffer loses the end of the list but is never
        // overrun.
        if (n >= cap) return;
        out[n].x = x;
        out[n].y = y;
        std::snprintf(out[n].text, sizeof out[n].text, "%s", text);
        ++n;
    };
    // The places count both teams together, so half of them belong to each: 16 places give 8 rows
    // a side.
    const int per_team = std::clamp(w->places / 2, 0, 12);
    for (int t = 0; t < 2; ++t)
        for (int place = 0; place < per_team; ++place) {
            // In the rows of its side: this cabinet's team's list on top, in its colour, as
            // the list rows and plates are drawn.
            float rect[4];
            // The loop index is a raw team number while the rectangle wants a side. With own_list
            // 1, team 1 goes to the upper rows from y 93 and team 0 to the lower ones from 343.
            gsrw_list_rect(w->kind, t == w->own_list ? 0 : 1, place, rect);
            const float y = rect[1];
            const int count = std::clamp(int(w->teams[t].count), 0, 12);
            // Rows past the team's count get -1 and fall into the empty-place branch, so stale ids
            // beyond the count are never read.
            const int id = place < count ? w->teams[t].ids[place] : -1;
            if (id < 0 || id >= GSRW_ROWS) {
                put(base + kColumns[2], y, "NO-ENTRY");
                continue;
            }
            GsrwFigures f;
            // The result can be ignored because f is cleared on failure: a listed player without
            // work gets a row of default figures rather than leftovers.
            gsrw_figures(id, &f);
            char cell[48];
            std::snprintf(cell, sizeof cell, "%d", place + 1);
            put(base + kColumns[0], y, cell);
            put(base + kColumns[1], y, f.cls >= 35 ? "★" : "・");
            put(base + kColumns[2], y, w->rows[id].name);
            for (int k = 0; k < 3; ++k) {
                std::snprintf(cell, sizeof cell, "%d", f.sub[k]);
                put(base + kColumns[3 + k], y, cell);
            }
            std::snprintf(cell, sizeof cell, "%d", f.kills);
            put(base + kColumns[6], y, cell);
            std::snprintf(cell, sizeof cell, "%d", f.deaths);
            put(base + kColumns[7], y, cell);
            std::snprintf(cell, sizeof cell, "%d", f.score);
            // The score has no entry of its own in kColumns; it stands 30 to the right of the
            // deaths.
            put(base + kColumns[7] + 30.0f, y, cell);
        }
    return n;
}

void gsrw_text(const GsrwWork* w) {
    // Room for the worst case, 24 places with nine lines each, so nothing is dropped here.
    GsrwTextLine lines[24 * 9];
    const int n = gsrw_text_lines(w, lines, 24 * 9);
    // Leaves before the text state is touched when there is nothing to print. A null window also
    // ends here, since it gives no lines, which is why w can be read below without a check.
    if (n == 0) return;
    txt_reset(10);
    txt_set_size(10.0f, 10.0f);
    txt_set_priority(w->priority);  // over the window's table and list rows, drawn before it
    for (int i = 0; i < n; ++i) {
        txt_locate(lines[i].x, lines[i].y);
        txt_print(lines[i].text);
    }
}
