// Our own art for the results pages, drawn in code on a 320 x 240 design: cells added to
// sprite bank 64; the results' compositions added to the common select scene 0x120001
// (next, rematch and cancel buttons with their covers and regions "t_01", "t_04", "t_03",
// the rematch window and countdown plate, the error plate, the time-up banner and the
// rematch timer plate) and the footer scene 0x12000B; layout bank 10 with the class points
// page (0xA0001) and the gauge base, player plate and class-change overlays (0xA0004).
// romtool composes them with the card entry's banks.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "ui2d/aet_write.h"
#include "render/spr_write.h"
#include "ui2d/text_art.h"

enum : uint32_t {
    RSLT_ART_NEXT = 0xFF30C030u,
    RSLT_ART_COVER = 0xFF606060u,
    RSLT_ART_REMATCH = 0xFF2080FFu,
    RSLT_ART_CANCEL = 0xFFE04040u,
    RSLT_ART_WINDOW = 0xFF303060u,
    RSLT_ART_END = 0xFFFF8000u,
    RSLT_ART_GAUGE = 0xFFFFC000u,
    RSLT_ART_GAUGE_BG = 0xFF403000u,
    RSLT_ART_PLATE = 0xFF507090u,
    RSLT_ART_ERROR = 0xFF800000u,
};

// Where things sit on the 320 x 240 design. The design is stretched onto the screen as the
// card entry's frame the results share (x by RSLT_ART_SX, y by RSLT_ART_SY: the upper
// 1024 x 480, the operator's strip below): plates, frames, gauges and touch regions stretch,
// texts, numbers and icons keep their size and move with their places.
struct RsltArtRect {
    float x, y, w, h;
};
constexpr float RSLT_ART_SX = 3.2f, RSLT_ART_SY = 2.0f;
// The class points page's points figure (four places from its node) just right of its
// クラスポイント caption (design 140..190), and the ace level after it (design units).
constexpr float RSLT_ART_CLASS_POINTS_X = 194, RSLT_ART_CLASS_POINTS_Y = 90, RSLT_ART_ACE_LEVEL_X = 236;
// A design rectangle in screen pixels.
constexpr RsltArtRect rslt_art_px(RsltArtRect r) {
    return {r.x * RSLT_ART_SX, r.y * RSLT_ART_SY, r.w * RSLT_ART_SX, r.h * RSLT_ART_SY};
}
// The next button stands in the top bar left of the centre, on the title plate's right part:
// below it the record window's team tag (from y 38) and list and plates fill the screen, and
// the information overlay's credit panel holds the gap on the other side of the MVP plate.
constexpr RsltArtRect RSLT_ART_NEXT_RECT = {86, 2, 52, 16};
// The red plate of a room that cannot go on, in the top bar right of the next button.
constexpr RsltArtRect RSLT_ART_ERROR_RECT = {138.5f, 2, 42, 16};
// The rematch window is a question over the record window's table, answered or timed out
// within seconds; the list is read once it has closed.
constexpr RsltArtRect RSLT_ART_REMATCH_RECT = {90, 150, 62, 26};
constexpr RsltArtRect RSLT_ART_CANCEL_RECT = {158, 150, 62, 26};
constexpr RsltArtRect RSLT_ART_WINDOW_RECT = {85, 96, 140, 88};
// The countdown plate holds its two digits (24 x 32 pixels, 26 apart) centred in a rim.
constexpr RsltArtRect RSLT_ART_TIME_RECT = {160, 108, 24, 24};
// The window's question left of the countdown plate (two lines of 18-pixel words).
constexpr RsltArtRect RSLT_ART_REMATCH_QUESTION_RECT = {106, 106, 48, 28};
constexpr RsltArtRect RSLT_ART_END_RECT = {100, 60, 120, 24};
constexpr RsltArtRect RSLT_ART_GAUGE_RECT = {40, 120, 240, 16};
// The class marks' plate (compositions "cls_20".."cls_32", a marker per class "00".."35"):
// right of the player plate's grade word, it names the class, as the badge does ("D5").
constexpr RsltArtRect RSLT_ART_CLASS_MARK_RECT = {282, 64, 24, 12};
constexpr int RSLT_ART_CLASS_MARKS = 36;
std::string rslt_art_class_name(int cls);
struct TextArtPlaced;
const TextArtPlaced& rslt_art_class_mark(int cls);
struct SprWriteBank;
struct FitFont;
bool rslt_art_add_class_marks(SprWriteBank& bank, FitFont* (*font_of)(int file));
// The gauge's face at its right end (up or down, its arrow in white at this size) and its rim
// (RSLT_ART_PLATE) one unit out around the track.
constexpr RsltArtRect RSLT_ART_GAUGE_FACE_RECT = {284, 120, 12, 16};
constexpr int RSLT_ART_GAUGE_FACE_SIZE = 24;
// The player plate (design units) and its nodes' places: the avatar (drawn
// RSLT_ART_PLATE_AVATAR_PX square from its top-left), the emblem (RSLT_ART_PLATE_EMBLEM_PX),
// the name (the alias 12 lower), the ribbon counts, the class icon (the scramble rank 19
// lower), the level (the plate's figure 16 lower) and the grade band's word, centred.
struct RsltArtPoint {
    float x, y;
};
constexpr RsltArtRect RSLT_ART_PLATE_RECT = {16, 28, 288, 40};
constexpr RsltArtPoint RSLT_ART_PLATE_AVATAR = {19, 30}, RSLT_ART_PLATE_EMBLEM = {44, 30}, RSLT_ART_PLATE_NAME = {60, 31},
                       RSLT_ART_PLATE_RIBBON = {110, 53}, RSLT_ART_PLATE_CLASS = {176, 30},
                       RSLT_ART_PLATE_LEVEL = {196, 33}, RSLT_ART_PLATE_GRADE = {270, 44};
constexpr float RSLT_ART_PLATE_AVATAR_PX = 74, RSLT_ART_PLATE_EMBLEM_PX = 40;
// The grade band's words (sprites 0x400187, 0x400170, 0x4001B6 of bank 64: bands 0, 1 and
// 2 and up), each centred on its node; ids another art holds are kept; false without a font.
constexpr uint32_t RSLT_ART_GRADE_SPRITES[3] = {0x400187u, 0x400170u, 0x4001B6u};
const char* rslt_art_grade_word(int band);
std::string rslt_art_grade_sprite_name(uint32_t id);  // "rslt_grade_<id in hex>"
bool rslt_art_add_grade_words(SprWriteBank& bank, FitFont* (*font_of)(int file));
constexpr RsltArtRect RSLT_ART_DWEP_RECT = {100, 146, 120, 14};  // the weapon-change note
constexpr RsltArtRect RSLT_ART_EXEMPT_RECT = {20, 138, 60, 12};    // the class page's exemption plate
constexpr RsltArtRect RSLT_ART_ACE_LEVEL_RECT = {100, 56, 120, 20};
// The class-check mission (scene 5 of layout bank 10): line 0..2, badge 0..9, the failure plate.
RsltArtRect rslt_art_mission_line(int i);
RsltArtRect rslt_art_mission_badge(int i);
constexpr RsltArtRect RSLT_ART_MISSION_FAIL_RECT = {80, 170, 160, 20};
// The seed award window (scene 15 of layout bank 18): the small and large frames, the box pitch.
constexpr RsltArtRect RSLT_ART_SEED_SMALL_RECT = {40, 60, 240, 100};
constexpr RsltArtRect RSLT_ART_SEED_LARGE_RECT = {40, 40, 240, 140};
constexpr float RSLT_ART_SEED_PITCH = 36;
// The play-bonus window (footer scene 11 of bank 18): window, bonus frame, OK button.
constexpr RsltArtRect RSLT_ART_BONUS_WINDOW_RECT = {60, 50, 200, 140};
constexpr RsltArtRect RSLT_ART_BONUS_FRAME_RECT = {80, 80, 160, 60};
constexpr RsltArtRect RSLT_ART_BONUS_OK_RECT = {210, 166, 44, 18};

// The supply window (scene 8 of layout bank 18): its window and OK button.
constexpr RsltArtRect RSLT_ART_SUPPLY_WINDOW_RECT = {50, 50, 220, 130};
constexpr RsltArtRect RSLT_ART_SUPPLY_OK_RECT = {214, 156, 48, 18};
constexpr RsltArtRect RSLT_ART_MSGWIN_ICON_RECT = {148, 34, 24, 24};  // the message windows' type icon

// The battle prize page (scene 0 of bank 10): the box's size around the screen's centre, and
// the region of cell 0..17 (three rows of six).
constexpr RsltArtRect RSLT_ART_PRIZE_BOX_RECT = {144, 104, 32, 32};
constexpr float RSLT_ART_PRIZE_ICON_TOP = 8;  // screen pixels from a box's top edge to its icon's
// The co-operative results' backdrop behind the record window (the frame's upper part).
constexpr RsltArtRect RSLT_ART_UNION_BACKDROP_RECT = {0, 14, 320, 226};
// The prize page's title over the boxes, its bonus plates and the scan bonus's plate in the
// band under the boxes (the counters stand at its right end, from x 250).
constexpr RsltArtRect RSLT_ART_PRIZE_TITLE_RECT = {110, 26, 100, 12};
constexpr RsltArtRect RSLT_ART_PRIZE_WINLOSE_RECT = {16, 194, 64, 10}, RSLT_ART_PRIZE_SCORE_RECT = {86, 194, 72, 10};
constexpr RsltArtRect RSLT_ART_PRIZE_SCAN_RECT = {16, 208, 200, 11};
RsltArtRect rslt_art_prize_cell(int i);

// The co-operative prize page (scene 5 of layout bank 23): the stamp card along the bottom,
// its ten slots, the banner strip and the twelve cells (two rows of six).
constexpr RsltArtRect RSLT_ART_COOP_CARD_RECT = {8, 196, 228, 28};
constexpr RsltArtRect RSLT_ART_COOP_BANNER_RECT = {40, 172, 240, 20};
RsltArtRect rslt_art_coop_cell(int i);
// The co-operative experience page (scene 4 of layout bank 23), under the player plate (design
// y 28..68) and left of the co-operative frame's operator (252, 196 on): its dark base band
// with the record plate, three rows of figures under their captions (difficulty, outcome,
// score, core break and the times; the four kill counts; the two order phases' times and
// counts), the experience gained, the level row with the experience gauge, and the
// difficulty gauge's panel below the band, on the frame's light panel.
constexpr RsltArtRect RSLT_ART_COOP_BASE_RECT = {0, 70, 320, 124};
constexpr RsltArtRect RSLT_ART_COOP_RECORD_RECT = {16, 79, 288, 63};
constexpr float RSLT_ART_COOP_RECORD_ROW_Y[3] = {89, 109, 129};             // figures; captions 9 above
constexpr float RSLT_ART_COOP_GETEXP_X = 120, RSLT_ART_COOP_GETEXP_Y = 146;  // five places 12 apart
constexpr RsltArtRect RSLT_ART_COOP_LEVEL_ROW_RECT = {16, 160, 288, 32};
constexpr float RSLT_ART_COOP_LEVEL_X = 52, RSLT_ART_COOP_NUMBERS_Y = 164;  // level (right of its caption), into, need
constexpr float RSLT_ART_COOP_INTO_X = 200, RSLT_ART_COOP_NEED_X = 260;
constexpr RsltArtRect RSLT_ART_COOP_EXP_GAUGE_RECT = {24, 180, 272, 8};
constexpr RsltArtRect RSLT_ART_COOP_SUITABLE_RECT = {16, 198, 228, 34};     // the difficulty gauge's panel
constexpr RsltArtRect RSLT_ART_COOP_DIFF_GAUGE_RECT = {66, 207, 170, 16};   // right of its caption
constexpr RsltArtRect RSLT_ART_COOP_LVUP_RECT = {76, 164, 60, 10};          // between the level and the experience
constexpr RsltArtRect RSLT_ART_COOP_LVUP_BONUS_RECT = {186, 146, 34, 10};   // right of the experience gained
constexpr RsltArtRect RSLT_ART_COOP_PRACTICE_RECT = {276, 82, 24, 8};
// A record node's place: its name and where it stands.
struct RsltArtCoopNode {
    const char* name;
    float x, y;
};
constexpr int RSLT_ART_COOP_RECORD_NODES = 18;
extern const RsltArtCoopNode rslt_art_coop_record_nodes[RSLT_ART_COOP_RECORD_NODES];
RsltArtRect rslt_art_coop_slot(int s);
// Layout bank 23 (the co-operative results): scene 4, the experience page; scene 5, the prize
// page; scenes 0..3 empty.
std::vector<AetWScene> rslt_art_union_layout_bank();

// The chip development panel (scene 2 of layout bank 22): window, gauge, the six bonus plates
// (score, win, class, difficulty, rank, daily), the completion banner and the OK button.
constexpr RsltArtRect RSLT_ART_CHIP_WINDOW_RECT = {30, 40, 260, 150};
constexpr RsltArtRect RSLT_ART_CHIP_GAUGE_RECT = {40, 110, 240, 16};
constexpr RsltArtRect RSLT_ART_CHIP_COMPLETE_RECT = {100, 80, 120, 20};
constexpr RsltArtRect RSLT_ART_CHIP_OK_RECT = {230, 166, 50, 18};
RsltArtRect rslt_art_chip_bonus(int i);
std::vector<AetWScene> rslt_art_chip_layout_bank();
// The window's figures (design units): the points and the need on one line over the gauge, a
// slash between, the gain on a line under it; a figure a node, RSLT_ART_CHIP_DIGIT_PITCH apart.
constexpr float RSLT_ART_CHIP_FIGURES_Y = 96, RSLT_ART_CHIP_SLASH_X = 232, RSLT_ART_CHIP_DIGIT_PITCH = 4,
                RSLT_ART_CHIP_GAIN_X = 74, RSLT_ART_CHIP_GAIN_Y = 130;
constexpr int RSLT_ART_CHIP_DIGIT_W = 12;
// Their sprites in the chip bank (the panel's ids): the gain's digits and sign, the points',
// the need's.
constexpr uint32_t RSLT_ART_CHIP_GAIN_DIGITS = 0x7C0022u, RSLT_ART_CHIP_GAIN_SIGN = 0x7C002Cu,
                   RSLT_ART_CHIP_POINT_DIGITS = 0x7C002Du, RSLT_ART_CHIP_NEED_DIGITS = 0x7C0037u;
bool rslt_art_add_chip_figures(SprWriteBank& bank, FitFont* (*font_of)(int file));

// Sprite bank 64 with the results' cells added after the card entry's sprites.
SprWriteBank rslt_art_sprite_bank(SprWriteBank base);
// The words where the screen shows them: the class points page's captions ("rslt_lbl_outcome",
// "_order", "_score", "_class", "_time", "_class_points"), and the next, rematch and cancel
// buttons' words, each on its face and grey on its cover ("rslt_lbl_next", "rslt_lbl_rematch",
// "rslt_lbl_cancel" and their "_off" forms).
// The evaluation stamps of the class points page (compositions "great1".."awful3": grade by
// name, line 1..3 left to right) carry their grade's word on their plate, sprites
// "rslt_lbl_<composition>".
const std::vector<TextArtPlaced>& rslt_art_labels();
const TextArtPlaced& rslt_art_label(const char* sprite);
constexpr const char* RSLT_ART_STAMP_GRADES[4] = {"great", "good", "bad", "awful"};
const char* rslt_art_stamp_word(int grade);  // 0 great .. 3 awful
RsltArtRect rslt_art_stamp_rect(int line);   // 1..3, design units
// Each stamp's caption over it (what the line grades), sprite "rslt_lbl_stamp_caption<line>".
RsltArtRect rslt_art_stamp_caption_rect(int line);
// Appends the words to sprite bank 64 (after every other sprite of it); false without a font.
bool rslt_art_add_labels(SprWriteBank& bank, FitFont* (*font_of)(int file));
// The class points page's outcome figure under its caption: a word per outcome sprite of
// bank 12 (a win, a decisive win, a loss, a decisive loss, no points), its box's top-left at
// the figure's node, drawn unscaled there. Sprites named "rslt_outcome_<id in hex>".
constexpr uint32_t RSLT_ART_OUTCOME_SPRITES[5] = {0xC0278u, 0xC0293u, 0xC0294u, 0xC02A3u, 0xC029Au};
const TextArtPlaced& rslt_art_outcome_plate(uint32_t sprite);
// Puts the words at their sprite ids in the bank (ids another art holds are kept); false
// without a font.
bool rslt_art_add_outcome_plates(SprWriteBank& bank, FitFont* (*font_of)(int file));
// The results' figures at their ids of bank 12, into records no other art holds: the prize
// page's remaining counts (digits 0xC01A0.., gold 0xC0196..), the class badge's group letters
// (0xC0260..), band stars (0xC0268..) and numbers (0xC0270..). False without a font.
bool rslt_art_add_badges_and_counters(SprWriteBank& bank, FitFont* (*font_of)(int file));
// The record list's red plate when the room does not go on: its words on each of the plate's
// icons (sprites 0x400149..0x400150 of bank 64, one per follow-up kind), their box's
// top-left at the plate's node, drawn unscaled; ids another art holds are kept.
constexpr uint32_t RSLT_ART_ERROR_ICON_FIRST = 0x400149u, RSLT_ART_ERROR_ICON_LAST = 0x400150u;
const TextArtPlaced& rslt_art_error_plate(uint32_t sprite);
bool rslt_art_add_error_plates(SprWriteBank& bank, FitFont* (*font_of)(int file));
// The co-operative experience page's figures and marks in its sprite bank, at the ids the
// page draws (digits, ':' and '-', the difficulty, outcome and core-break words): white
// glyphs on clear ground; the bank grows to hold them (its sprites below keep their ids).
constexpr int RSLT_ART_COOP_DIGIT_W = 16, RSLT_ART_COOP_DIGIT_H = 24, RSLT_ART_COOP_WORD_W = 72;
bool rslt_art_add_coop_glyphs(SprWriteBank& bank, FitFont* (*font_of)(int file));
// The picture text of a sprite index of that bank; null when the page draws none there.
const char* rslt_art_coop_glyph(int index);
// Layout bank 18 with the results' compositions added to scene 1 and the footer scene 11.
std::vector<AetWScene> rslt_art_cmn_layout_bank(std::vector<AetWScene> scenes);
// The ranking-battle panel (scene 10 of layout bank 10): its gauge.
constexpr RsltArtRect RSLT_ART_RANKING_GAUGE_RECT = {40, 110, 240, 16};
// Layout bank 10 (scenes 0, 1, 4, 5 and 10).
std::vector<AetWScene> rslt_art_result_layout_bank();

// Adds compositions (and regions) to a built scene; the layers' picture indexes count from
// the first of `pictures`, which are appended to the scene's pictures.
void aet_w_scene_append(AetWScene& scene, const std::vector<std::pair<std::string, std::vector<AetWLayer>>>& comps,
                        const std::vector<AetWLayer>& regions, const std::vector<AetWPicture>& pictures,
                        const std::vector<AetWMarker>& markers);
