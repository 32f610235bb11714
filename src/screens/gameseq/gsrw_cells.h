// The record window's cells: where a plate, a list row and a momentum row sit for each
// kind (normal, co-operative, scramble, team scramble), the texts and marks of a plate's
// nodes and the text layer of the list. Main thread only.
#pragma once
#include <cstddef>
#include <cstdint>

struct SprDraw;
struct GsrwWork;

// Region names of the scramble kinds: the plate, list and momentum region of a place
// (place + 1, held to the kind's range); false when the kind places by offsets instead.
bool gsrw_place_region(int kind, int team, int place, char* out, size_t cap);
bool gsrw_list_region(int kind, int team, int place, char* out, size_t cap);
bool gsrw_ikioi_region(int kind, int team, int place, char* out, size_t cap);
// Offsets of the normal and co-operative kinds (a scramble kind's region centre instead,
// found in `layout`; 0, 0 when the region is missing).
void gsrw_list_pos(int kind, int team, int place, uint32_t layout, float out[2]);
void gsrw_ikioi_pos(int kind, int team, int place, uint32_t layout, float out[2]);
void gsrw_place_pos_of(int kind, int team, int place, uint32_t layout, float out[2]);
// The list rectangle of a row in the normal kinds (x, y, w, h).
void gsrw_list_rect(int kind, int team, int place, float out[4]);

// Texts and marks.
uint32_t gsrw_name_colour(int team);   // own team 0xff00deff, other 0xffff4646
uint32_t gsrw_empty_colour(int team);  // 0xbb00aebb / 0xbbbb1616
bool gsrw_sub_score_marked(int value); // 50 or more
int gsrw_np_occupation(int stored);    // stored - 100, not below 0
void gsrw_npocc_text(int stored, char* out, size_t cap);               // "＋%d％"
void gsrw_friends_text(int count, bool extended, char* out, size_t cap);  // "(登録人数：%d/%d)"
int gsrw_ribbon_count(int count);      // 0..999

// A player's figures as the plate shows them (user value of the callbacks: the player id
// 0..23, -2 this cabinet's player).
struct GsrwFigures {
    int32_t cls = 0, robot_type = 0;
    int32_t sub[3] = {};  // battle, occupation, contribution
    int32_t kills = 0, deaths = 0, score = 0;
    int32_t ribbons = 0;
};
bool gsrw_figures(int player, GsrwFigures* out);

// Node callbacks of a plate.
bool gsrw_class_cb(SprDraw* s, uintptr_t player);
bool gsrw_type_cb(SprDraw* s, uintptr_t player);
bool gsrw_kill_cb(SprDraw* s, uintptr_t player);
bool gsrw_death_cb(SprDraw* s, uintptr_t player);
bool gsrw_sub_score_cb(SprDraw* s, uintptr_t packed);  // player | kind << 8 (0 battle, 1 occupation, 2 contribution)
bool gsrw_score_cb(SprDraw* s, uintptr_t player);
bool gsrw_ribbon_cb(SprDraw* s, uintptr_t player);
bool gsrw_coloured_name_cb(SprDraw* s, uintptr_t player);  // the name in its team's colour, size 10
bool gsrw_empty_place_cb(SprDraw* s, uintptr_t team);      // "―" in the team's empty colour
// The name of the arms in slot 0..3 (main, sub, extra, special) of the player's assembly for
// its robot type; "-" when the item is not an arms item, is the empty arms (1011) or the slot is
// outside our four. Returns the length.
int gsrw_weapon_name(int player, int slot, char* out, size_t cap);
bool gsrw_weapon_cb(SprDraw* s, uintptr_t packed);  // player | slot << 8
bool gsrw_avatar_cb(SprDraw* s, uintptr_t player);
bool gsrw_tag_cb(SprDraw* s, uintptr_t player);
// The friend mark (status 1, or 2 with the second mark) or "―".
bool gsrw_friend_cb(SprDraw* s, uintptr_t player);
bool gsrw_info_cb(SprDraw* s, uintptr_t);  // the player's registered friends
// Binds every cell callback of a listed player's plate.
struct AetObj;
void gsrw_bind_plate(AetObj** plate, int player);

// Touch regions of a row's tag and buttons, by name in the layout: the tag region of the normal
// kinds ("t_m_tag_b" own team, "t_m_tag_r" other; the co-operative kind has none for the other
// team) is moved to the place's offset (x 0 or +/-130 by parity, y 92 per pair of places); the
// button region "t_m_btn%02d" (own team) or "t_m_btn%d" (other), the second button "t_m_b%02d" or
// "t_m_r%02d", numbered from place 1. False where the kind has no such region.
bool gsrw_tag_region(int kind, int team, char* out, size_t cap);
void gsrw_tag_offset(int team, int place, float out[2]);
bool gsrw_button_region(int kind, int team, int place, char* out, size_t cap);
bool gsrw_button2_region(int kind, int team, int place, char* out, size_t cap);

// Medals: bit k (0..5) when the player was the best of its team in end ranking kind k (the
// scoring's team-place marks). The medal cell draws the sprite of the kind in its user value.
int gsrw_medal_kinds(int player);
uint32_t gsrw_medal_sprite(int kind);
bool gsrw_medal_cb(SprDraw* s, uintptr_t kind);
// The ace mark: the player record's ace level is 1 or more.
bool gsrw_holds_ace(int player);
bool gsrw_ace_cb(SprDraw* s, uintptr_t player);
// NP: the player's aether count (0..999) and its occupation rate as stored (percent + 100).
int gsrw_np(int player);
int gsrw_np_rate(int player);
bool gsrw_np_cb(SprDraw* s, uintptr_t player);
bool gsrw_npocc_cb(SprDraw* s, uintptr_t player);
// The list row's place sprite: 12 per team (place held to 0..11).
uint32_t gsrw_list_place_sprite(int team, int place);
bool gsrw_list_place_cb(SprDraw* s, uintptr_t packed);  // place | team << 8

// This cabinet's player's status of the co-operative kind, each figure held by the window's
// clamp triples where one applies: NP, its maximum, the team's NP, the kill acquire rate, the NP
// rank (overall place 0..9), the four kill counts (aces, special units, other units, drones) and
// the five weapon scores: bytes 8..12 of the self record (the third the core-damage count, the
// fifth the down count), held by the weapon-score triple.
struct GsrwSelfStatus {
    int32_t np = 0, np_max = 0, np_team = 0, kill_rate = 100, np_rank = 0;
    int32_t kills[4] = {};
    int32_t weapons[5] = {};
};
GsrwSelfStatus gsrw_self_status(const int32_t clamps[3][3]);
// The texts the status nodes print ("self_np_DM" padded to its places, "%03d", "%04d", ":%d",
// the kill counts and weapon scores "%d"); index by GsrwSelfText.
enum GsrwSelfText {
    GSRW_SELF_NP, GSRW_SELF_NPMAX, GSRW_SELF_NPTEAM, GSRW_SELF_RATE, GSRW_SELF_KILL1,
    GSRW_SELF_WEP1 = GSRW_SELF_KILL1 + 4, GSRW_SELF_TEXTS = GSRW_SELF_WEP1 + 5
};
void gsrw_self_texts(const GsrwSelfStatus& s, char out[GSRW_SELF_TEXTS][16]);
uint32_t gsrw_np_rank_sprite(int rank);  // 10 entries
// Binds the status nodes on a frame object to the work's texts.
void gsrw_bind_self_status(AetObj** obj, GsrwWork* w);

// The text layer of kinds 0 and 1: per listed place a line of columns from the base x (291,
// 300 co-operative); an empty place prints "NO-ENTRY".
struct GsrwTextLine {
    float x, y;
    char text[48];
};
int gsrw_text_lines(const GsrwWork* w, GsrwTextLine* out, int cap);
void gsrw_text(const GsrwWork* w);
