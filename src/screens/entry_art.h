// Our own art for the card entry, drawn in code: sprite bank 64 (flat cells named
// "entry_*", the mode titles and the seconds digits at the ids the frame draws), the
// sub-monitor's layout scene 0x120001 in layout bank 18 (frame, clock, header, seconds,
// title, operator, balloon, count-down stages, information button and windows, touch
// regions), a backdrop scene for each main-monitor layout bank (11, 12) and the touch-panel
// scenes. Every scene is 1024 x 600: the screens are drawn on a 320 x 240 design stretched
// onto the upper 1024 x 480 (x by ENTRY_ART_SX, y by ENTRY_ART_SY; texts keep the printer's
// size), the operator and her balloon stand in the strip below it in screen pixels. romtool
// writes them into rom/2d/; the screen tests write them into their own roots.
#pragma once
#include <cstdint>
#include <vector>

#include "ui2d/aet_write.h"
#include "render/spr_write.h"

// Colours, for tests that look at what was drawn.
enum : uint32_t {
    ENTRY_ART_WAKU = 0xFFB8C8E0u,
    ENTRY_ART_HEADER = 0xFF1A2A5Au,
    ENTRY_ART_TIME = 0xFF202020u,
    ENTRY_ART_TITLE = 0xFF2050A0u,
    ENTRY_ART_OPERATOR = 0xFF40A040u,
    ENTRY_ART_TALK = 0xFFFF8080u,
    ENTRY_ART_TOUCH = 0xFFFFFF00u,
    ENTRY_ART_BALLOON = 0xFFFFFFFFu,
    ENTRY_ART_CLOCK = 0xFF404040u,
    ENTRY_ART_INFO = 0xFF00C0C0u,
    ENTRY_ART_WINDOW = 0xFFE0E0FFu,
    ENTRY_ART_MAIN = 0xFF304050u,
};
// The count-down stages' bar colours (stage 0..3).
uint32_t entry_art_countdown_colour(int stage);
// The digits' colour (one for all, light on the dark plates) and whether cell (col 0..2, row 0..4) of digit d's 3 x 5 glyph
// is lit; each cell is 6 x 6 pixels from (3, 1) of the 24 x 32 digit sprite.
uint32_t entry_art_digit_colour(int d);
bool entry_art_digit_lit(int d, int col, int row);
// The title plate colour of mode m (0..9).

// The design's stretch onto the screen, and a design point's screen pixel.
constexpr float ENTRY_ART_SX = 3.2f, ENTRY_ART_SY = 2.0f;
constexpr int entry_art_x(float design_x) { return int(design_x * ENTRY_ART_SX); }
constexpr int entry_art_y(float design_y) { return int(design_y * ENTRY_ART_SY); }
// Where the frame puts things (design units): the seconds' last digit at (x, y), digits
// 24 x 32 screen pixels advancing 33 to the left; the count-down bar (along the time
// plate's bottom edge, under the digits); the clock plate. The title and time plates, the
// count-down bar and the consumption notices sit in the header bar, above every screen's own
// buttons (the mode select's top row and its profile tabs lie under them).
constexpr float ENTRY_ART_DIGIT_X = 280, ENTRY_ART_DIGIT_Y = 4;
constexpr float ENTRY_ART_COUNT_CELL = 30;  // a count printed at the digits' node (screen pixels)
constexpr float ENTRY_ART_TIME_X = 228, ENTRY_ART_TIME_Y = 2, ENTRY_ART_TIME_W = 68, ENTRY_ART_TIME_H = 20;
constexpr const char* ENTRY_ART_TIME_LABEL = "entry_lbl_time";  // "残り時間" on the plate's left part
// The check-card sub screen's panel (160 x 100) and its three choice buttons (90 x 40).
constexpr float ENTRY_ART_CARD_PANEL_X = 60, ENTRY_ART_CARD_PANEL_Y = 76, ENTRY_ART_CARD_BUTTON_Y = 180;
// The no-card button's own word while the screen hides its plate (a card is in): this faint.
constexpr float ENTRY_ART_NOUSE_FAINT = 0.3f;
constexpr float ENTRY_ART_FIRST_WIN_X = 60, ENTRY_ART_FIRST_WIN_Y = 208;  // the day mark's colour from here (its word left), the week's 28 right
// The week mark ends at the "use" button's right edge (x 110; at 26 wide it stood 4 past it).
constexpr float ENTRY_ART_FIRST_WIN_WEEK_W = 22;
constexpr float ENTRY_ART_BAR_X = 228, ENTRY_ART_BAR_Y = 20.5f, ENTRY_ART_BAR_W = 68, ENTRY_ART_BAR_H = 1.5f;
// The consumption notices (free card time, game points): between the title plate and the
// game points' panel.
constexpr float ENTRY_ART_CONS_X = 152, ENTRY_ART_CONS_Y = 4, ENTRY_ART_CONS_W = 26, ENTRY_ART_CONS_H = 16;
constexpr float ENTRY_ART_CLOCK_X = 224, ENTRY_ART_CLOCK_Y = 220;
// The game points' help window, from x 20 to 4 short of the clock; its lines' dark inset
// from y ENTRY_ART_GP_HELP_INSET_Y to 2 above the window's foot.
constexpr float ENTRY_ART_GP_HELP_W = ENTRY_ART_CLOCK_X - 4 - 20, ENTRY_ART_GP_HELP_INSET_Y = 198;
constexpr float ENTRY_ART_VERSION_X = 4;  // the version plate, left on the clock's line
// The strip below the design area, and the operator and her balloon in it (screen pixels).
constexpr float ENTRY_ART_STRIP_Y = 480;
constexpr float ENTRY_ART_OPERATOR_X = 24, ENTRY_ART_OPERATOR_Y = 490;
// Her picture (the loading screen's drawing of her, 128 x 256 pixels, romtool appends it to
// bank 64 by this name) fills 52 x 100 of her 60 x 100 place, 4 in from its left; a point of
// the drawing's own 100 x 190 units lands at entry_art_operator_px. Her lips are the talk
// composition, which shows while she speaks.
constexpr const char* ENTRY_ART_OPERATOR_SPRITE = "entry_operator_art";
constexpr float ENTRY_ART_OPERATOR_PIC_X = ENTRY_ART_OPERATOR_X + 4, ENTRY_ART_OPERATOR_PIC_W = 52,
                ENTRY_ART_OPERATOR_PIC_H = 100;
constexpr int entry_art_operator_px_x(float u) { return int(ENTRY_ART_OPERATOR_PIC_X + u * ENTRY_ART_OPERATOR_PIC_W / 100); }
constexpr int entry_art_operator_px_y(float v) { return int(ENTRY_ART_OPERATOR_Y + v * ENTRY_ART_OPERATOR_PIC_H / 190); }
// Her picture and her lips for another screen's operator place (x, y, w, h in the design
// units of a scene stretched by sx, sy onto the screen): she fills its height, centred across
// it, as the entry frame draws her; `pic` the scene's picture of ENTRY_ART_OPERATOR_SPRITE
// (ENTRY_ART_OPERATOR_PICTURE), `lips` a cell for the mouth.
struct AetWLayer;
struct AetWPicture;
AetWPicture entry_art_operator_picture();
// Where entry_art_operator_in draws her on the screen (pixels: x, y, w, h).
struct EntryArtBox {
    float x, y, w, h;
};
EntryArtBox entry_art_operator_box(float x, float y, float w, float h, float sx, float sy);
void entry_art_operator_in(float x, float y, float w, float h, float sx, float sy, int pic, int lips, AetWLayer* body,
                           AetWLayer* mouth);
constexpr float ENTRY_ART_BALLOON_X = 100, ENTRY_ART_BALLOON_Y = 500, ENTRY_ART_BALLOON_W = 620, ENTRY_ART_BALLOON_H = 72;
constexpr float ENTRY_ART_TITLE_X = 44, ENTRY_ART_TITLE_Y = 3;

// The mode select's special-movie entry ("btn_sp", its shade "btn_sp_black" and region
// "t_btn_sp" of this layout, at the menu's eighth place, ms_art_entry_rect(7)): the plate
// and shade are the menu's own cells (sprite bank 5, by name), the word is this bank's.
constexpr const char* ENTRY_ART_SP_LABEL = "entry_lbl_sp";
constexpr const char* ENTRY_ART_SP_PLATE = "ms_button";
constexpr const char* ENTRY_ART_SP_SHADE = "ms_shade";

// Sprite bank 64.
SprWriteBank entry_art_sprite_bank();
// Appends the operator's picture by ENTRY_ART_OPERATOR_SPRITE (romtool: past every other
// sprite of bank 64, so no id moves).
void entry_art_add_operator(SprWriteBank& bank);
// The buttons' words (their sprites named "entry_lbl_*"), where the layouts show them, and
// their pictures appended to a bank (romtool appends them to bank 64 last; clear without a
// font). entry_art_label answers the first label for a name it does not know.
struct TextArtPlaced;
struct FitFont;
const std::vector<TextArtPlaced>& entry_art_labels();
const TextArtPlaced& entry_art_label(const char* sprite);
bool entry_art_add_labels(SprWriteBank& bank, FitFont* (*font_of)(int file));
// The mode select's titles (モード選択, 演習バトル: sprites 0x4001A5 and 0x4001A4, which its
// frame's title node draws) where the frame shows them; romtool appends their pictures
// and puts them at those ids (clear without a font).
constexpr uint32_t ENTRY_ART_TITLE_SELECT = 0x4001A5u, ENTRY_ART_TITLE_EXERCISE = 0x4001A4u;
constexpr uint32_t ENTRY_ART_TITLE_RESULT = 0x4001A7u;  // the results' header title (a battle's, not an event's)
constexpr int ENTRY_ART_RESULT_TITLE_MID = 200;        // its middle on the screen
TextArtPlaced entry_art_mode_title(uint32_t sprite);
bool entry_art_add_mode_titles(SprWriteBank& bank, FitFont* (*font_of)(int file));
// The lock mark (sprite 0x400141, ENTRY_ART_LOCK_SIZE square): drawn over a locked entry of
// the mode select and over a game-point size past its limit, scaled down by the screens. A
// dark disc in a red ring with a white padlock; romtool puts it at its id in bank 64.
constexpr uint32_t ENTRY_ART_LOCK_MARK = 0x400141u;
constexpr int ENTRY_ART_LOCK_SIZE = 160;
uint32_t entry_art_lock_texel(int x, int y);  // ARGB, y down
void entry_art_add_lock_mark(SprWriteBank& bank);
// Sprite banks 13 and 14 (the main-monitor banks): the backdrop cell.
SprWriteBank entry_art_main_sprite_bank();
// The game-point sizes' digits at the ids the sizes draw them with (0x71.. the credits,
// 0x86.. the bonus, 0xA0.. the points of bank 13): white digits edged dark, cut from the
// label font at these cells; clear without a font (false).
constexpr int ENTRY_ART_GP_DIGIT_CELL = 36, ENTRY_ART_GP_BONUS_CELL = 22;
bool entry_art_add_gp_digits(SprWriteBank& bank, FitFont* (*font_of)(int file));
// Layout bank 18: scene 0 unused, scene 1 the sub-monitor (0x120001).
std::vector<AetWScene> entry_art_sub_layout_bank();
// The voices the card entry plays, as packed ids: the operator's lines and the five
// voices of each of the thirteen characters (romtool writes a tone for each).
std::vector<int32_t> entry_art_voice_ids();
// Layout banks 11 and 12: scene 0 "entry_main" with the backdrop composition "bg".
std::vector<AetWScene> entry_art_main_layout_bank();
// Layout banks 11 and 12 with the entry's touch-panel scenes: 11 holds the card check's
// buttons (0xB0001) and the game-point sizes (0xB0002); 12 the character buttons, the name
// keyboard, the progress plates, the confirmation and the PIN keypad (0xC0001..0xC0005).
// Scene 0 of both is the backdrop with the portrait frame and the voice key.
std::vector<AetWScene> entry_art_touch_layout_bank(int bank);
// The PIN keypad's places (design units): the top-left key (7) and the column of correct,
// decide, cancel.
constexpr float ENTRY_ART_PIN_KEY_X = 60, ENTRY_ART_PIN_KEY_Y = 96;
constexpr float ENTRY_ART_PIN_FN_X = 236, ENTRY_ART_PIN_DECIDE_Y = 140;
// The name keyboard (design units): the name's ten 24 x 24 cells from (x, y); the top-left
// key's region (24 x 22) and the keys' pitch.
constexpr float ENTRY_ART_NAME_X = 4, ENTRY_ART_NAME_Y = 56;
constexpr float ENTRY_ART_KEY_X = 8, ENTRY_ART_KEY_Y = 84, ENTRY_ART_KEY_DX = 25.5f, ENTRY_ART_KEY_DY = 24;
