// Our own art for the sortie screen and the loading screen, in 320 x 240 scenes: the
// sortie screen's scene 16 of the common layout bank (0x20010: the frame, navigator,
// buttons, countdown, the type page's plates, type buttons and locks, the point page's map
// plate and information panel, the touch regions) and the loading screen's scene 0 of the
// operator banks 32..54 ("bg", "operator" with its "on" marker, "tips", "mouth", the
// ranking column and the touch regions). Both draw with flat cells added to the common
// sprite bank 2. romtool writes them; the drawing tests write them into their own roots.
#pragma once
#include <cstdint>
#include <vector>

#include "ui2d/aet_write.h"
#include "render/spr_write.h"

enum : uint32_t {
    SORTIE_ART_COVER = 0xFF101828u,
    SORTIE_ART_BASE = 0xFF30405Au,
    SORTIE_ART_TYPE_BG = 0xFF203848u,
    SORTIE_ART_WEAPON = 0xFF607080u,
    SORTIE_ART_TYPE_BUTTON = 0xFF2080C0u,
    SORTIE_ART_LOCK = 0xFF702020u,
    SORTIE_ART_LOCK2 = 0xFF905000u,
    SORTIE_ART_MAP_BG = 0xFF183020u,
    SORTIE_ART_MAP = 0xFF40704Au,
    SORTIE_ART_INFO = 0xFFD0D0C0u,
    SORTIE_ART_NAVI_A = 0xFF3050D0u,
    SORTIE_ART_NAVI_B = 0xFFD03040u,
    SORTIE_ART_NAVI_C = 0xFF30B040u,
    SORTIE_ART_TALK = 0xFFFF90A0u,
    SORTIE_ART_NEXT = 0xFF20A040u,
    SORTIE_ART_TOACT = 0xFFFFA020u,
    SORTIE_ART_BLACK = 0xFF404040u,
    SORTIE_ART_BACK = 0xFF8080B0u,
    SORTIE_ART_COUNT = 0xFFE0E040u,
    SORTIE_ART_COUNT_INK = 0xFFD8E0E8u,     // the mates' count on an idle type button
    SORTIE_ART_COUNT_ACTIVE = 0xFFFFE060u,  // and on the chosen one
    SORTIE_ART_GUN = 0xFFA8B4C0u,

    GSLD_ART_BG = 0xFF284060u,
    GSLD_ART_OPERATOR = 0xFF30506Eu,   // the operator picture's ground
    GSLD_ART_SKIN = 0xFFF2CDB0u,
    GSLD_ART_HAIR = 0xFF3A2430u,
    GSLD_ART_UNIFORM = 0xFF263A78u,
    GSLD_ART_TIPS = 0xFFE0E0D0u,
    GSLD_ART_MOUTH = 0xFFFF4060u,
    GSLD_ART_RANK_TITLE = 0xFF6070F0u,
    // The ranking panels: dark enough grounds for their dim words and white figures.
    GSLD_ART_PANEL = 0xFF286E6Eu,      // national
    GSLD_ART_PANEL_STORE = 0xFF6E6E28u,
    GSLD_ART_PANEL_EVENT = 0xFF6E286Eu,
    GSLD_ART_PANEL_UNIT = 0xFF286E28u,
    GSLD_ART_WORD_DIM = 0xFFB0B8C8u,   // a ranking panel's out-of-rank and no-data words
};

// Where the sortie art puts things (x, y, width, height) on its 320 x 240 design. The design
// is stretched onto the sub-monitor as the card entry's (x by SORTIE_ART_SX, y by
// SORTIE_ART_SY: the upper 1024 x 480): plates, frames, buttons and touch regions stretch,
// texts and icons keep their size at their nodes.
struct GameSeqArtRect {
    float x, y, w, h;
};
constexpr float SORTIE_ART_SX = 3.2f, SORTIE_ART_SY = 2.0f;
// A design rectangle of the sortie in sub-monitor pixels.
constexpr GameSeqArtRect sortie_art_px(GameSeqArtRect r) {
    return {r.x * SORTIE_ART_SX, r.y * SORTIE_ART_SY, r.w * SORTIE_ART_SX, r.h * SORTIE_ART_SY};
}
// The stage maps are square: the map rectangle is a 280-pixel square in the page's middle,
// so its rim hugs the picture (140 design units tall, 87.5 wide once stretched).
constexpr GameSeqArtRect SORTIE_ART_MAP_RECT = {116.25f, 40, 87.5f, 140};
// The bottom row keeps left of x 200: the credit panel of the information overlay (game
// points) holds the sub-monitor's bottom-right corner through the battle.
constexpr GameSeqArtRect SORTIE_ART_NEXT_RECT = {86, 200, 70, 30};
constexpr GameSeqArtRect SORTIE_ART_BACK_RECT = {8, 200, 70, 30};
constexpr GameSeqArtRect SORTIE_ART_NAVI_RECT = {160, 196, 36, 40};
// The type page's window onto the preview robot (the cover and the panel are open there),
// at the panel's left where the preview's view shows the robot; the type's words and the
// chip plate stand right of it, from SORTIE_ART_TYPE_TEXT_X.
constexpr GameSeqArtRect SORTIE_ART_ROBOT_RECT = {8, 38, 92, 140};
constexpr float SORTIE_ART_TYPE_TEXT_X = 104;
constexpr GameSeqArtRect SORTIE_ART_WEAPON_RECT = {212, 28, 100, 30};  // main; the others 34 lower each
constexpr GameSeqArtRect SORTIE_ART_TYPE_RECT = {8, 180, 46, 14};      // main; the others 50 right each
constexpr GameSeqArtRect SORTIE_ART_TITLE_RECT = {8, 24, 100, 12};      // the pages' title plates
constexpr GameSeqArtRect SORTIE_ART_INFO_RECT = {10, 42, 100, 44};       // the point page's panel, left of the map
// The point page's key to the map's marks, right of the map: its title, then a mark and its
// word a row (sortie_art_key_rect: -1 the title's plate, k mark k's square).
constexpr GameSeqArtRect SORTIE_ART_KEY_RECT = {214, 42, 94, 140};
GameSeqArtRect sortie_art_key_rect(int k);
constexpr int SORTIE_ART_KEY_COUNT = 6;
const char* sortie_art_key_sprite(int k);  // mark k's word ("stsl_lbl_key_*"); -1 the title's
// The loading art, drawn on a 320 x 240 design (the rectangles below) and stretched onto the
// main monitor's 1024 x 600 (x by GSLD_ART_SX, y by GSLD_ART_SY; the panels' words and
// numbers keep their size at their nodes).
constexpr float GSLD_ART_SX = 3.2f, GSLD_ART_SY = 2.5f;
constexpr GameSeqArtRect GSLD_ART_OPERATOR_RECT = {8, 40, 100, 190};
// The operator's picture in that rectangle (our own drawing: a headset, her face and her
// uniform), places in its own 100 x 190 units: the face's middle, the hair above it, the
// uniform's shoulder; her lips are the screen's "mouth" composition, which moves as she talks.
constexpr float GSLD_ART_FACE_U = 50, GSLD_ART_FACE_V = 67, GSLD_ART_HAIR_V = 30, GSLD_ART_UNIFORM_U = 32,
                GSLD_ART_UNIFORM_V = 150;
constexpr GameSeqArtRect GSLD_ART_MOUTH_RECT = {8 + 46, 40 + 73, 8, 2.4f};
// The tips box holds what it shows: the tip's title on the box's light top (centred), its
// white body on a dark inset, the operator's caption of her line on the light foot under it
// (two lines of 16 pixels); it was half again as tall, an empty light panel under the inset.
constexpr GameSeqArtRect GSLD_ART_TIPS_RECT = {120, 30, 190, 70};
constexpr GameSeqArtRect GSLD_ART_TIPS_BODY_RECT = {124, 50, 182, 30};
constexpr float GSLD_ART_CAPTION_Y = GSLD_ART_TIPS_BODY_RECT.y + GSLD_ART_TIPS_BODY_RECT.h + 3;
// Ranking regions "t_ranking_k": x, width and height fixed, top at GSLD_ART_RANK_Y0 -
// GSLD_ART_RANK_PITCH k; the column ends left of the end-play button in the bottom-right
// corner. Its frame, a strip of the title's colour left of the rows, runs from the title's
// top to under the last row.
constexpr float GSLD_ART_RANK_X = 120, GSLD_ART_RANK_W = 172, GSLD_ART_RANK_H = 14, GSLD_ART_RANK_Y0 = 236,
                GSLD_ART_RANK_PITCH = 18;
// A panel's words and figures from its top edge (design units: (35 - 14) / 2 pixels); its
// figures (the no-data and out-of-rank words first) start GSLD_ART_RANK_FIGURES_X in from its
// left edge, right of the ranking's name (GSLD_ART_CAPTION_PX pixels, at most
// GSLD_ART_CAPTION_W wide, 6 pixels in, in GSLD_ART_CAPTION_INK).
constexpr float GSLD_ART_RANK_WORD_DY = 4.2f, GSLD_ART_RANK_FIGURES_X = 25;
// The rank's unit (one word for every place, as the ranks are counted) right after the two
// digits a shown rank has at most.
constexpr float GSLD_ART_RANK_UNIT_X = 23;  // 80 pixels: words on whole pixels
constexpr int GSLD_ART_CAPTION_PX = 16, GSLD_ART_CAPTION_W = 68;
constexpr uint32_t GSLD_ART_CAPTION_INK = 0xFFF4DC80u;

AetWScene sortie_art_scene();
AetWScene gsld_art_scene();
// Adds scene m's compositions, regions and pictures to scene e (roots last in both).
void gameseq_art_merge(AetWScene& e, const AetWScene& m);
// The common layout bank with the sortie art in scene 16, merged with what the scene
// already holds (the briefing map's compositions); empty scenes pad the gap.
std::vector<AetWScene> sortie_art_layout_bank(std::vector<AetWScene> scenes);
// An operator's layout bank (32..54): the loading scene at index 0.
std::vector<AetWScene> gsld_art_layout_bank();
// The screens' backdrop picture (drawn over the whole screen: the loading screen's as
// GAMESEQ_ART_BACKDROP_SPRITE, which romtool appends to the common bank last; the lobby's
// connection screen's by its own name in its bank), appended to a bank as sprite `name`.
constexpr const char* GAMESEQ_ART_BACKDROP_SPRITE = "gameseq_backdrop_art";
constexpr int GAMESEQ_ART_BACKDROP_W = 256, GAMESEQ_ART_BACKDROP_H = 150;
void gameseq_art_add_backdrop(SprWriteBank& bank, const char* name = GAMESEQ_ART_BACKDROP_SPRITE);
// The ranking column's title word on its plate (where the title stands on the title's
// region), and its picture appended to a bank (romtool: the common bank, last; false
// without a font).
struct TextArtPlaced;
struct FitFont;
TextArtPlaced gsld_art_ranking_title();
// Each ranking panel's name ("全国", "店内", "イベント", "ユニオン") by its composition, placed
// about the panel's centre (the screen draws a panel about its region's centre).
std::vector<std::pair<std::string, TextArtPlaced>> gsld_art_panel_captions();
bool gsld_art_add_labels(SprWriteBank& bank, FitFont* (*font_of)(int file));
// The sortie buttons' words (sprites "stsl_lbl_*") where the layout shows them, and their
// pictures appended to a bank (romtool appends them to the common bank last; clear without
// a font).
struct TextArtPlaced;
struct FitFont;
const std::vector<TextArtPlaced>& sortie_art_labels();
const TextArtPlaced& sortie_art_label(const char* sprite);
bool sortie_art_add_labels(SprWriteBank& bank, FitFont* (*font_of)(int file));
// The sprites the sortie's nodes draw by id, at those ids in the common bank (into records
// no other art holds; added after the other arts, so no other sprite's id moves): the type
// names (0x210BC..0x210BF, white, a SORTIE_ART_TYPE_NAME_CELL cell), the mates' counts
// (0x21035.. plain, 0x2103F.. chosen), the countdown's digits (0x21029..), the team icons
// (shields in the navigators' colours) and the weapons' icon (a rifle). Words and digits are
// cut from our outline font (the label font); without one their rows stay clear and the
// answer is false.
constexpr int SORTIE_ART_TYPE_NAME_CELL = 28, SORTIE_ART_COUNT_CELL = 20, SORTIE_ART_TIMER_CELL = 28;
constexpr int SORTIE_ART_TEAM_ICON = 24, SORTIE_ART_GUN_W = 64, SORTIE_ART_GUN_H = 24;
constexpr uint32_t SORTIE_ART_TEAM_ICON_ID = 0x2100D, SORTIE_ART_GUN_ID = 0x2027B;
bool sortie_art_add_id_sprites(SprWriteBank& bank, FitFont* (*font_of)(int file));
// The cells of both screens, added to the common sprite bank.
void gameseq_art_add_sprites(SprWriteBank& bank);
// The operator's picture (sprite "gsld_operator_art"), appended to a bank: romtool appends
// it to the common bank after every other art, so that no sprite's id moves.
void gameseq_art_add_operator(SprWriteBank& bank);
// The loading screen's ranking-panel sprites at their ids in the common bank (0x20DE4..
// 0x20E10: the digits of rank, total and change, the signs, the rank arrows, the unit and
// the out-of-rank words), into records no other art holds; added last, so that no other
// sprite's id moves. The words and numbers are cut from our outline font (the label font,
// a 14-pixel cell); without a font their rows stay clear and the answer is false.
bool gameseq_art_add_panel_sprites(SprWriteBank& bank, FitFont* (*font_of)(int file));
