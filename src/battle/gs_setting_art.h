// Our own art for the lobby and the game-setting screens, drawn on a 320 x 240 design and
// stretched onto the sub-monitor's 1024 x 600 (x by GSET_ART_SX, y by GSET_ART_SY): layout
// bank 21 with scene 1 (the shared header, operator, speech balloon, timer, start button and
// banner), scene 3 (the lobby's member places), scene 4 (team selection: the team, reset
// and decide buttons, the team lists and both teams' places) and scene 6 (entry wait: the
// time, the entry count and the announcements), and sprite bank 79 with the cells they draw
// and the two title plates at the ids the screens ask for (79:19 team selection, 79:181
// entry wait). Member panels are laid out around their place's centre; the buttons and
// banners carry their words, the title plates the screens' titles. romtool writes them.
#pragma once
#include <cstdint>
#include <vector>

#include "ui2d/aet_write.h"
#include "render/spr_write.h"

constexpr float GSET_ART_SX = 3.2f, GSET_ART_SY = 2.0f;
struct GsetArtRect {
    float x, y, w, h;
};
// Design units; a touch lands at (x + w / 2) * GSET_ART_SX, (y + h / 2) * GSET_ART_SY.
constexpr GsetArtRect GSET_ART_START = {236, 196, 80, 36};        // the lobby's start ("t_02")
constexpr GsetArtRect GSET_ART_OPERATOR = {2, 24, 22, 58};        // "t_op": her picture, upright
constexpr GsetArtRect GSET_ART_TEAM[2] = {{26, 60, 58, 36}, {236, 60, 58, 36}};  // "t_btn_vova", "t_btn_ziv"
constexpr GsetArtRect GSET_ART_RESET = {88, 200, 68, 32};         // "t_btn_reset"
constexpr GsetArtRect GSET_ART_DECIDE = {164, 200, 68, 32};       // "t_btn_kakutei"
// A member panel of the lobby and the entry wait from its place's centre (design units): a
// plate 12 units high (the twenty places' rows are 13 apart), the avatar at its left end and
// the rank right of it (a class plate, or "Lv.999"), both the plate's height from its top,
// then the name, centred in the space between the rank and the second line (from +10) in the
// lobby. The pictures' places are whole pixels on the screen, so their words stay sharp.
constexpr float GSET_ART_PANEL_HALF = 6, GSET_ART_PICTURE_PX = 2 * GSET_ART_PANEL_HALF * GSET_ART_SY;
constexpr float GSET_ART_AVATAR_X = -47.5f, GSET_ART_RANK_X = -37.5f;
constexpr float GSET_ART_NAME_LEFT = -26, GSET_ART_NAME_RIGHT = 8;
// The team lists' thinner panels (8 units) and their pictures (a pixel clear above and below).
constexpr float GSET_ART_TEAM_HALF = 4, GSET_ART_TEAM_PICTURE_PX = 2 * GSET_ART_TEAM_HALF * GSET_ART_SY - 2;
constexpr float GSET_ART_TEAM_HALF_W = 42;  // as wide as the team lists' places
constexpr float GSET_ART_NAME_MIDDLE = (GSET_ART_NAME_LEFT + GSET_ART_NAME_RIGHT) / 2;
// The lobby's member places ("t_position01".."20", or "001".."010" with ten): 20 in two
// columns of ten, or ten in two columns of five; a panel stands at its place's centre.
GsetArtRect gset_art_lobby_place(int index, bool ten);
// The lobby balloon's text node (its first line from here, font 10 at 13 pixels).
constexpr float GSET_ART_BALLOON_TEXT_X = 50, GSET_ART_BALLOON_TEXT_Y = 30;
constexpr int gset_art_touch_x(const GsetArtRect& r) { return int((r.x + r.w / 2) * GSET_ART_SX); }
constexpr int gset_art_touch_y(const GsetArtRect& r) { return int((r.y + r.h / 2) * GSET_ART_SY); }

// The screens' digits (sprite bank 79 from this index, "0".."9" in printer font 10 at
// GSET_ART_DIGIT_SIZE, each in a box as wide as the font's digit advance, so a number drawn
// digit by digit reads as the printed line) and the co-operative difficulty words (0..3).
constexpr int GSET_ART_DIGIT_FIRST = 150, GSET_ART_DIGIT_SIZE = 32;
constexpr int GSET_ART_DIFFICULTY_FIRST = 170, GSET_ART_DIFFICULTY_SIZE = 12;
// The lobby's countdown node ("count_DM" of the timer plate), design units.
constexpr float GSET_ART_COUNT_X = 258, GSET_ART_COUNT_Y = 28;

// The operator's picture by name: romtool appends it to sprite bank 79.
constexpr const char* GSET_ART_OPERATOR_SPRITE = "gset_operator_art";
constexpr uint16_t GSET_ART_OPERATOR_W = 128, GSET_ART_OPERATOR_H = 256;  // its pixels

std::vector<AetWScene> gset_art_layout_bank();
// The buttons' and banners' words where the layouts show them (relative to the
// composition's place: the screens' buttons and banners stand at the screen's origin).
struct TextArtPlaced;
const std::vector<TextArtPlaced>& gset_art_labels();
// The digit d's and the difficulty word's sprite art (their boxes; places play no part).
TextArtPlaced gset_art_digit(int d);
TextArtPlaced gset_art_difficulty(int difficulty);
// The title word the screens draw as sprite 79:index (17, 18, 182 the lobbies, 19 the team
// selection, 181 the entry wait), at its place on the screen.
TextArtPlaced gset_art_title(int index);
// The cells, the titles and the words (clear, and *words_ok false, without a font).
struct FitFont;
SprWriteBank gset_art_sprite_bank(FitFont* (*font_of)(int file) = nullptr, bool* words_ok = nullptr);
