// The demo customise layout bank (layout bank 9, "aet_customize"), for romtool and the
// tests: the compositions the main-monitor modes name (3 decide and back, 6 the robot
// screen with the sub-monitor's detail windows, 8 the menu, 9 the material and medal
// view), each with its touch-region nodes
// laid out on a grid of distinct cells and a little art, 1024x600; the menu's six regions
// are its buttons' plates (a row at y 200), each with its word.
#pragma once
#include <cstdint>
#include <vector>

#include "ui2d/aet_write.h"

struct SprWriteBank;
struct TextArtPlaced;
struct FitFont;

// The demo screens' colours (tests look for them): panels, the light plates of buttons with
// their dark words, the dark plates of the list's rows, covers, accents and windows.
enum : uint32_t {
    CSTM_DEMO_PANEL = 0xE0142238u,
    CSTM_DEMO_HEADER = 0xFF1A2A5Au,
    CSTM_DEMO_PLATE = 0xFFD8E0ECu,
    CSTM_DEMO_ROW = 0xFF34465Eu,
    CSTM_DEMO_COVER = 0xA0000000u,
    CSTM_DEMO_ACCENT = 0xFF2F8FD0u,
    CSTM_DEMO_WINDOW = 0xFF182840u,  // opaque: the category rows under the detail window showed through
    CSTM_DEMO_INK = 0xFF101828u,
};
// The frame's operator in her corner (left of the end-play button): our picture of her, the
// drawing's 100 x 190 units over this rectangle (screen pixels).
struct CstmDemoRect {
    float x, y, w, h;
};
constexpr CstmDemoRect CSTM_DEMO_OPERATOR_RECT = {884, 528, 34, 64};
constexpr float CSTM_DEMO_TEXT_CELL = 20;  // the text nodes' cell (layout units)
// The category select's chip gauge (a 128 x 8 bar) just above the chip slots (from y 440),
// and its figures' line above the bar, from x + 8 ("チップ容量 used/capacity", 12-pixel words).
constexpr float CSTM_DEMO_CHIP_GAUGE_X = 16, CSTM_DEMO_CHIP_GAUGE_Y = 428, CSTM_DEMO_GAUGE_LINE = 18;
// Its frames: the capacity in tenths (a byte, 0..25.5); the bar's green part grows with them.
constexpr float CSTM_DEMO_CHIP_GAUGE_FRAMES = 256;
constexpr float CSTM_DEMO_SWATCH_W = 40, CSTM_DEMO_SWATCH_H = 32;  // a colour's swatch

// The room the robot screen leaves the robot preview (screen pixels): the preview's viewport
// stands its robot about 300 px from the left, between the left column (chart, tabs,
// gauges, chips) and the category words, which start right of it.
constexpr CstmDemoRect CSTM_DEMO_ROBOT_RECT = {236, 40, 136, 480};

std::vector<AetWScene> cstm_demo_layout_scenes();
// The sub-monitor's detail window (beside the list, over the lower part of the category
// column, right of the robot's room) in screen pixels, its text nodes' cell, and the top left of a text node of one of
// its compositions (false when the composition has no such node).
constexpr CstmDemoRect CSTM_DEMO_WINDOW_RECT = {376, 244, 332, 272};
constexpr float CSTM_DEMO_WINDOW_TEXT_CELL = 16;
bool cstm_demo_window_node(const char* comp, const char* node, float* x, float* y);
// The Token mode's (composition 10) detail window over the weapon, left of the list (the
// weapon's viewport lowers it while the window shows), with the detail toggle under the
// weapon and the page and type switches on the window's header (screen pixels);
// cstm_demo_window_node(10, ...) answers its nodes, cstm_demo_label(10, composition) the
// first word of one of its compositions. CSTM_DEMO_TOKEN_WEAPON_RECT is where the weapon
// looked at stands while the window shows.
constexpr CstmDemoRect CSTM_DEMO_TOKEN_WINDOW_RECT = {24, 60, 572, 212};
constexpr CstmDemoRect CSTM_DEMO_TOKEN_TOGGLE_RECT = {24, 472, 150, 32};
constexpr CstmDemoRect CSTM_DEMO_TOKEN_PAGE_RECT = {24 + 572 - 84, 62, 78, 24};
constexpr CstmDemoRect CSTM_DEMO_TOKEN_TYPE_RECT = {24 + 572 - 176, 62, 86, 24};
constexpr CstmDemoRect CSTM_DEMO_TOKEN_WEAPON_RECT = {140, 290, 300, 150};
// The box window (a box of materials: its name, its two first materials in cells at the
// right, its contents' table of up to ten rows at the left) and the material window (the
// material's icon, name and text, then its family, rarity and the player's amount), both at
// the detail window's place; the box window reaches lower for its table.
constexpr CstmDemoRect CSTM_DEMO_TOKEN_BOX_RECT = {24, 60, 572, 300};
constexpr float CSTM_DEMO_TOKEN_BOX_TABLE_Y = 60 + 64, CSTM_DEMO_TOKEN_BOX_LINE = 20;
// A box of colours, emblems or character items ("win_color", "win_emblem", "win_ava") is one
// window, taller than the material box's: its two featured items in cells side by side under
// the box's name (cell 1 at the left; each the item's picture under a cover, its rarity and
// its name across the cell under them), then the contents' table of rarity and name.
constexpr CstmDemoRect CSTM_DEMO_TOKEN_ITEM_BOX_RECT = {24, 60, 572, 400};
constexpr float CSTM_DEMO_TOKEN_ITEM_BOX_CELLS_Y = 60 + 60, CSTM_DEMO_TOKEN_ITEM_BOX_CELL_W = 280,
                CSTM_DEMO_TOKEN_ITEM_BOX_CELL_H = 100, CSTM_DEMO_TOKEN_ITEM_BOX_TABLE_Y = 60 + 168;
// The featured cells' covers in the customise sprite bank: a plate saying there is nothing to
// feature (0xB040D, 0xB040E, 0xB040F: character, emblem, colour box) and a veil saying the item
// is held already (0xB045D..0xB045F, likewise), CSTM_DEMO_BOX_COVER_W x _H over the picture
// (an emblem's size; a colour's swatch stands in its middle).
constexpr int CSTM_DEMO_BOX_COVER_W = 64, CSTM_DEMO_BOX_COVER_H = 64;
bool cstm_demo_add_box_covers(SprWriteBank& bank, FitFont* (*font_of)(int file));
bool cstm_demo_window_node(int scene, const char* comp, const char* node, float* x, float* y);
// The centre of a region node of a demo composition (false when the node is not there).
bool cstm_demo_region_centre(int scene, const char* node, float* x, float* y);
// The sub-monitor's own sprites in the customise sprite bank (11): the chart's dot and
// edge (0xB03BA, 0xB03BB), white, after empty records up to them.
constexpr int CSTM_SPRITE_BANK = 11;
void cstm_demo_sub_sprites(SprWriteBank& bank);
// The weight gauge's difference digits in the customise sprite bank (0xB00B6 .. 0xB00CC):
// three sets of "0".."9" and a sign, over capacity in red with "+", under it in white with
// "-", at capacity white with "±"; each digit CSTM_DEMO_WEIGHT_DIGIT_W wide.
constexpr float CSTM_DEMO_WEIGHT_DIGIT_W = 9, CSTM_DEMO_WEIGHT_DIGIT_CELL = 14;
bool cstm_demo_add_weight_digits(SprWriteBank& bank, FitFont* (*font_of)(int file));
// The sub-monitor frame's words at their ids of the customise bank: each mode's title (ids
// 0x15B..0x160, white on clear ground, CSTM_DEMO_TITLE_W x CSTM_DEMO_TITLE_H) and the time
// counter's digits 0..9 (ids 0x161..0x16A, white with a dark edge). False without a font.
constexpr int CSTM_DEMO_TITLE_W = 360, CSTM_DEMO_TITLE_H = 32, CSTM_DEMO_COUNT_CELL = 40;
bool cstm_demo_add_frame_words(SprWriteBank& bank, FitFont* (*font_of)(int file));
// The Token screen's figures in the customise sprite bank: "0".."9" and "×" bright
// (0xB0410.., 0xB041B: the selected rank's seeds, an exchange's cost) and grey (0xB041D..,
// 0xB0427: the other ranks' seeds), and a token's badge a rank (CSTM_DEMO_TOKEN_BADGE + rank - 1,
// a disc of the rank's colour).
constexpr float CSTM_DEMO_TOKEN_DIGIT_CELL = 14;
constexpr uint32_t CSTM_DEMO_TOKEN_BADGE = 0x449;
bool cstm_demo_add_token_figures(SprWriteBank& bank, FitFont* (*font_of)(int file));
// The detail window's weapon words in the customise sprite bank, 0xB0434 on: the class marks
// and names (assault, heavy, sniper, support), then the slots' English and Japanese names
// (extra, main, special, sub: the order the slot nodes name their records in).
constexpr float CSTM_DEMO_ARMS_WORD_CELL = 14;
constexpr uint32_t CSTM_DEMO_ARMS_CLASS_MARK = 0x434;
bool cstm_demo_add_arms_words(SprWriteBank& bank, FitFont* (*font_of)(int file));
// The menu button i's word (0..5: robot, shop, paint, character, tokens, back; sprites
// "cstm_lbl_menu_<i>") where the menu shows it, and the words' pictures appended to a bank
// (romtool appends them to the common bank last, where the layout's pictures find their
// names; clear without a font).
TextArtPlaced cstm_demo_menu_label(int i);
// The robot and paint screens' words (category buttons, class tabs, the list's buttons, the
// sub-monitor's detail windows) where they show them; cstm_demo_label answers the word of a
// region, list button or window composition by its name ("t_parts_leg", "btn_equip",
// "win_base_parts": its title; false when it has none). A list row's tag ("cart_icon_item",
// "btn_rqwep_alert_use", ...) is answered around the screen's centre (512, 300), where the
// row's centre lands.
const std::vector<TextArtPlaced>& cstm_demo_labels();
bool cstm_demo_label(int scene, const char* name, TextArtPlaced* out);
// The paint palette's swatches: sprite 0x1B7 + v of bank 64 for colour value v (0..229),
// a 40 x 32 block of cstm_demo_swatch_colour(v) with a light edge, into records no other
// art holds (the results' prize draw shows the same sprites).
uint32_t cstm_demo_swatch_colour(int v);
void cstm_demo_add_swatches(SprWriteBank& bank64);
// The materials' icons: sprite kMaterialIconFirst + m of bank 64 for material m (1..34), a
// CSTM_DEMO_MATERIAL_ICON square of cstm_demo_material_icon_colour(m) with a light edge, its
// family's mark above the middle and one pip a tier along its foot. False when another art
// already holds one of those records.
constexpr int CSTM_DEMO_MATERIAL_ICON = 32;
uint32_t cstm_demo_material_icon_colour(int material);
bool cstm_demo_add_material_icons(SprWriteBank& bank64);
// The chips' pictures in the chip bank (sprite bank CSTM_DEMO_CHIP_BANK): every type's large
// (32) and small (16) icon at the ids cstm_chip_type_sprite gives (a chip body in the type's
// own colour with pins along its sides and the type's pips in its middle) and the rarity star
// (CSTM_DEMO_CHIP_STAR and the next chip's CSTM_DEMO_CHIP_NEXT_STAR, CSTM_DEMO_CHIP_STAR_PX square, edged dark). Where two of those ids meet, the first kept is the star, then a
// small icon, then a large one. False when another art already holds one of them.
constexpr int CSTM_DEMO_CHIP_BANK = 124;
constexpr uint32_t CSTM_DEMO_CHIP_STAR = 0x7C00E5u, CSTM_DEMO_CHIP_NEXT_STAR = 0x7C016Au;  // the next chip's: silver
// The chip windows' stars at this scale of their size: two rows of them fit the name's row.
constexpr float CSTM_DEMO_CHIP_WINDOW_STAR_SCALE = 0.8f;
constexpr int CSTM_DEMO_CHIP_STAR_PX = 12;
bool cstm_demo_add_chip_icons(SprWriteBank& bank124);
// The robot screen's chart base ("cstm_chart_web", romtool adds it with the words): a
// CSTM_DEMO_CHART_WEB_SIZE square picture whose top left the chart's base stands at, the
// web's dark ground inside the chart's full pentagon, its rings at the half and full values
// and its five spokes out from the least value's pentagon.
constexpr int CSTM_DEMO_CHART_WEB_SIZE = 144;
void cstm_demo_chart_web_origin(float* x, float* y);
uint32_t cstm_demo_chart_web_texel(int x, int y);
// The fitted chips' names under the weight gauge (their text nodes' cell).
constexpr float CSTM_DEMO_CHIP_NAME_CELL = 14;
bool cstm_demo_add_labels(SprWriteBank& bank, FitFont* (*font_of)(int file));
