// Our own art for the player record window, normal kind: layout bank 2 scene 21 (0x20015),
// a 1024 x 600 scene laid out where the window's code places things: this cabinet's team's
// plates in the left column, the other team's in the right, the results list in the table
// between them. It holds the table and its column index, the list rows of both teams, the
// team plates "blue", "red" and "green" (their name nodes), the friend and chat buttons, the
// empty-place plates, the medal plates, the MVP plate, the result banners and the details
// window, and its frame (the team's glow around the table, the plates' columns, the empty
// places' lower parts, the friends' count, this cabinet's team's tag), drawn with cells of sprite bank 64 (the results load it). romtool adds the scene to
// the common layout bank.
#pragma once
#include <cstdint>
#include <vector>

#include "ui2d/aet_write.h"
#include "render/spr_write.h"
#include "ui2d/text_art.h"

enum : uint32_t {
    GSRW_ART_TABLE = 0xFF202830u,
    GSRW_ART_INDEX = 0xFF3A4458u,
    GSRW_ART_ROW_BLUE = 0xFF142040u,
    GSRW_ART_ROW_RED = 0xFF401418u,
    GSRW_ART_BLUE = 0xFF3050C0u,
    GSRW_ART_RED = 0xFFC03030u,
    GSRW_ART_GREEN = 0xFF30A030u,
    GSRW_ART_FRIEND = 0xFFFFFF40u,
    GSRW_ART_MEDAL = 0xFFE0A010u,
    GSRW_ART_MVP = 0xFFE040E0u,
    GSRW_ART_WIN = 0xFF40E0E0u,
    GSRW_ART_LOSE = 0xFF707070u,
    GSRW_ART_EMPTY = 0xFF9098A0u,
    GSRW_ART_WINDOW = 0xFF283850u,
};
// The plate of place 0 of this cabinet's team and of the other team (the code moves place p
// by 130 to the side when odd and 92 down per pair); width and height. Twelve places a team
// end above the screen's bottom edge, the other team's last one above the end-play button
// in the bottom-right corner.
constexpr float GSRW_ART_OWN_X = 13, GSRW_ART_OTHER_X = 886, GSRW_ART_Y = 66, GSRW_ART_W = 126, GSRW_ART_H = 46;
// A plate's name: its cell, and the inset of its top-left corner in the plate.
constexpr float GSRW_ART_NAME_CELL = 12, GSRW_ART_NAME_INSET = 5;
// The medal plates sit in this cabinet's team's plates' lower corner towards the list and in
// the other team's top-left corner (its lower left holds the name); the MVP plate at the
// top between the banners; each team's result banner above its plates, in the screen's
// corner: this cabinet's ends left of the results' title plate (x 128 on).
constexpr float GSRW_ART_MEDAL_SIZE = 16, GSRW_ART_BANNER_Y = 14, GSRW_ART_BANNER_W = 112, GSRW_ART_BANNER_H = 40;
// The other team's banner ends left of the status icons in the screen's top-right corner
// (x 955 on), which cover any word under them.
constexpr float GSRW_ART_OTHER_BANNER_X = 836;
// The details window's weapon rows: a caption and the weapon's name node per slot (main,
// sub, extra, special, the fifth item), from the window's top left.
constexpr float GSRW_ART_WIN_X = 312, GSRW_ART_WIN_Y = 180, GSRW_ART_WIN_ROW_Y = 40, GSRW_ART_WIN_ROW_PITCH = 36;
constexpr float GSRW_ART_WIN_CAPTION_W = 110, GSRW_ART_WIN_NAME_X = 140, GSRW_ART_WIN_ROW_H = 28;
constexpr float GSRW_ART_MVP_X = 448, GSRW_ART_MVP_Y = 14, GSRW_ART_MVP_W = 128, GSRW_ART_MVP_H = 40;
// The table behind the results list (the code's list rows: x 278, 433 wide, 18 high, from
// y 93 for this cabinet's team and 343 for the other).
constexpr float GSRW_ART_TABLE_X = 272, GSRW_ART_TABLE_Y = 62, GSRW_ART_TABLE_W = 445, GSRW_ART_TABLE_H = 506;
// The scramble kinds' momentum marks (up to three bars 6 apart from here) in a list row's
// right end, past the score column.
constexpr float GSRW_ART_MOMENTUM_X = 692;

// A place's card (plate and the avatar part under it, as the code's touch rectangles), the
// backing of a team's two columns of cards, and the friends' count under the table.
constexpr float GSRW_ART_CARD_H = 91, GSRW_ART_COLUMNS_W = 264;
constexpr float GSRW_ART_GUIDE_X = 278, GSRW_ART_GUIDE_Y = 572, GSRW_ART_GUIDE_W = 260, GSRW_ART_GUIDE_H = 24;
// The list's column headers in the index bars (above this cabinet's team's rows and between
// the teams): place, pilot, the three sub-scores, kills, downs and the score, each centred
// over its column of the text layer.
constexpr int GSRW_ART_INDEX_Y[2] = {70, 318};
constexpr int GSRW_ART_INDEX_H = 18;
struct FitFont;
// The headers where index bar 0 shows them; the second bar's are GSRW_ART_INDEX_Y[1] -
// GSRW_ART_INDEX_Y[0] lower.
const std::vector<TextArtPlaced>& gsrw_art_headers();
// The result banners' words (win, crushing win, loss, crushing loss) on each team's banner.
const std::vector<TextArtPlaced>& gsrw_art_banners();
// The co-operative results' rematch difficulty and note plates (layout 0x20064), right of
// the rematch window's question over the table; appended to a finished record window scene.
constexpr float GSRW_ART_REMATCH_X = 560, GSRW_ART_REMATCH_Y = 196, GSRW_ART_REMATCH_W = 150, GSRW_ART_REMATCH_H = 26;
void gsrw_art_add_rematch_plates(AetWScene& scene);
// "あなたのチーム" on this cabinet's team's tag ("y_team_vova" / "y_team_ziv") above the table.
const TextArtPlaced& gsrw_art_team_tag();
// Appends the headers' words to the sprite bank; false without a font.
bool gsrw_art_add_labels(SprWriteBank& bank, FitFont* (*font_of)(int file));
// The plates' and buttons' words, each on its composition at place 0 (the window moves the
// composition to its place): "MVP" on the MVP plate, "＋" on the friend buttons and "済" on
// an existing friend's mark, "NO-ENTRY" under an empty place's dash, "×" on the details
// window's close button. gsrw_art_add_words appends their pictures (romtool: after every
// other sprite of the bank, so no id moves); false without a font.
struct GsrwArtWord {
    const char* comp;
    TextArtPlaced placed;
};
const std::vector<GsrwArtWord>& gsrw_art_words();
bool gsrw_art_add_words(SprWriteBank& bank, FitFont* (*font_of)(int file));
// The six medal kinds' pictures at the medal cell's sprite ids of the common sprite bank (a
// gold disc inside a ring of the kind's colour, a star on it), where no other art stands.
uint32_t gsrw_art_medal_ring(int kind);
void gsrw_art_add_medals(SprWriteBank& bank);

AetWScene gsrw_art_scene();
// The scramble kind's own scene (layout 0x20072, index 114): every pilot fights for himself,
// so its plates are this cabinet's player's large card (the code's 228 x 228 square at
// (150, 72)), the rivals' cards 1..9 in a row under it (regions "t_enemy_r1".."t_enemy_r9"),
// and the overall list of ten rows right of the own card ("t_list_r1".."t_list_r10", the
// momentum marks at each row's right end, "t_ikioi_r1".."t_ikioi_r10"). The code places each
// composition at its region's centre, so the cards, the list rows and the marks are drawn
// about their own centre; the rows and cards carry the name and figure nodes.
constexpr float GSRW_ART_SC_OWN_X = 150, GSRW_ART_SC_OWN_Y = 72, GSRW_ART_SC_OWN_S = 228;
constexpr float GSRW_ART_SC_LIST_X = 400, GSRW_ART_SC_LIST_Y = 112, GSRW_ART_SC_LIST_W = 600, GSRW_ART_SC_LIST_H = 22,
                GSRW_ART_SC_LIST_PITCH = 24;
// The list's header bar stands below the event results' title plate (to y 76), and so does
// the own card's art (its square's top 8 pixels stay clear).
constexpr float GSRW_ART_SC_HEAD_Y = 88, GSRW_ART_SC_MOMENTUM_W = 40, GSRW_ART_SC_OWN_INSET = 8;
constexpr float GSRW_ART_SC_CARD_X = 24, GSRW_ART_SC_CARD_Y = 368, GSRW_ART_SC_CARD_W = 104, GSRW_ART_SC_CARD_H = 196,
                GSRW_ART_SC_CARD_PITCH = 109;
constexpr int GSRW_ART_SC_CARDS = 9, GSRW_ART_SC_ROWS = 10;
struct GsrwArtRect {
    float x, y, w, h;
};
// Rival card k (0..8), list row k (0..9) and its momentum mark, in screen pixels.
GsrwArtRect gsrw_art_sc_card(int k);
GsrwArtRect gsrw_art_sc_row(int k);
GsrwArtRect gsrw_art_sc_momentum(int k);
// The scene's fixed words (its list's column headers and place numbers, the own card's
// captions), where the screen shows them; and the cards' and rows' words, about their
// composition's centre (the code moves the composition to its region's centre).
const std::vector<TextArtPlaced>& gsrw_art_sc_labels();
const std::vector<GsrwArtWord>& gsrw_art_sc_moving_words();
AetWScene gsrw_art_scramble_scene();
// Appends the scramble scene's words to the sprite bank; false without a font.
bool gsrw_art_add_scramble_words(SprWriteBank& bank, FitFont* (*font_of)(int file));
// The team scramble's own scene (layout 0x20082, index 130): the window's code places this
// cabinet's team's five cards by the regions "t_team_b1".."t_team_b5" (a column on the left,
// this cabinet's pilot's card among them, in its colour), the other team's by
// "t_enemy_r1".."t_enemy_r5" (a column on the right, clear of the end-play button), and each
// team's five list rows by "t_list_b1".."5" and "t_list_r1".."5" in the table between them
// (this cabinet's team above, each list under its header bar). Cards and rows are drawn about
// their centre; a row's momentum mark stands at its right end, and the team tag あなたのチーム
// under this cabinet's team's column.
constexpr float GSRW_ART_TS_CARD_W = 228, GSRW_ART_TS_CARD_H = 88, GSRW_ART_TS_CARD_Y = 92, GSRW_ART_TS_CARD_PITCH = 96;
constexpr float GSRW_ART_TS_OWN_X = 20, GSRW_ART_TS_OTHER_X = 776;
constexpr float GSRW_ART_TS_LIST_X = 268, GSRW_ART_TS_LIST_W = 488, GSRW_ART_TS_ROW_H = 22, GSRW_ART_TS_ROW_PITCH = 24;
constexpr float GSRW_ART_TS_HEAD_Y[2] = {88, 250}, GSRW_ART_TS_HEAD_H = 20, GSRW_ART_TS_MOMENTUM_W = 40;
constexpr int GSRW_ART_TS_PLACES = 5;
// A card's pilot name: its node's top-left from the card's top-left corner, and its size.
constexpr float GSRW_ART_TS_NAME_X = 88, GSRW_ART_TS_NAME_Y = 12, GSRW_ART_TS_NAME_PX = 10;
// Card k (0..4) of this cabinet's team (side 0) or the other's (1), list row k of a side.
GsrwArtRect gsrw_art_ts_card(int side, int k);
GsrwArtRect gsrw_art_ts_row(int side, int k);
// The scene's fixed words (both header bars' column names, both lists' place numbers, the
// team tag), where the screen shows them; the cards' and buttons' words about their
// composition's centre, with the compositions that carry each.
const std::vector<TextArtPlaced>& gsrw_art_ts_labels();
struct GsrwArtWords {
    std::vector<const char*> comps;
    TextArtPlaced placed;
};
const std::vector<GsrwArtWords>& gsrw_art_ts_moving_words();
AetWScene gsrw_art_team_scramble_scene();
// Appends the team scramble scene's words to the sprite bank; false without a font.
bool gsrw_art_add_team_scramble_words(SprWriteBank& bank, FitFont* (*font_of)(int file));
// The common layout bank with the scene at index 21 (empty scenes pad the gap).
std::vector<AetWScene> gsrw_art_layout_bank(std::vector<AetWScene> scenes);
// Sprite bank 64 with the window's cells added.
SprWriteBank gsrw_art_sprite_bank(SprWriteBank bank);
