// Our own art for the mode select's co-operative information page, drawn on the 320 x 240
// design and stretched as the main mode select is onto the sub-monitor (ms_art.h): layout
// bank 23's frame (scene 1 = 0x170001) and page (scene 7 = 0x170007) beside the co-operative
// results' scenes of the same bank, and sprite bank 135 with the page's cells, the buttons'
// labels and the title text sprite 0x87014B, their words printed into the pictures from our
// outline fonts. romtool writes them; the tests take the places from here.
#pragma once
#include <vector>

#include "screens/modeselect/ms_art.h"
#include "ui2d/aet_write.h"
#include "render/spr_write.h"

struct FitFont;

constexpr int MS_COOP_SPRITE_BANK = 135;
constexpr int MS_COOP_TITLE_SPRITE = 0x14B;  // index of the title text sprite in the bank
constexpr int MS_COOP_RESULT_TITLE_SPRITE = 0x14C;  // the co-operative results' header title, likewise
// The frame's title plate in the header band (design units), where the other screens' frame has
// it: right of the record list's outcome banner, its title clear of the next button; the
// title's node 4 in, 1 down.
constexpr MsArtRect MS_COOP_TITLE_RECT = {40, 2, 110, 17};

// The page's buttons (0 join, 1 in-store, 2 back) and their labels; the information rows
// (0 information, 1 period (two lines), 2 hours, 3 class, 4 map, 5 players): the titles at
// MS_COOP_INFO_X, the values at MS_COOP_VALUE_X, row k's top at ms_coop_art_info_y(k); the
// four rule lines at MS_COOP_RULE_X, MS_COOP_RULE_Y + k * MS_COOP_RULE_STEP; the event's
// name at MS_COOP_NAME_X, MS_COOP_NAME_Y. Design units; the texts' cell is screen pixels.
MsArtRect ms_coop_art_button(int button);
const char* ms_coop_art_label(int button);
float ms_coop_art_info_y(int row);
constexpr float MS_COOP_TEXT_CELL = 16;
constexpr float MS_COOP_INFO_X = 10, MS_COOP_VALUE_X = 62;
// The stage subtitle's centred node, in the middle of the values' column (the panel ends at 192).
constexpr float MS_COOP_SUB_X = (MS_COOP_VALUE_X + 190) / 2;
// The frame's consumption notices (between the credit panel and the time's plate) and the
// page's status plate left of the event's name; their words (ms_coop_art_word: the notices
// "cons_sst", "cons_gp", then the statuses "plan", "today", "now", "today_end") centred on
// them at MS_COOP_WORD_SIZE pixels.
constexpr MsArtRect MS_COOP_NOTICE_RECT = {220, 3, 35, 14}, MS_COOP_STATUS_RECT = {8, 44, 48, 12};
constexpr int MS_COOP_WORD_SIZE = 14;
// The frame's operator place (her picture in its middle, at its height).
constexpr MsArtRect MS_COOP_OPERATOR_RECT = {252, 196, 60, 42};
const char* ms_coop_art_word(int k);
constexpr float MS_COOP_RULE_X = 196, MS_COOP_RULE_Y = 52, MS_COOP_RULE_STEP = 12;
constexpr float MS_COOP_NAME_X = 60, MS_COOP_NAME_Y = 43;
const char* ms_coop_art_title();
const char* ms_coop_art_result_title();

// Bank 23 with the page's two scenes put at 1 and 7 (the others kept; padded up to 7).
std::vector<AetWScene> ms_coop_art_layout_bank(std::vector<AetWScene> bank23);
// Sprite bank 135: false when a label could not be printed (a character without a glyph).
bool ms_coop_art_sprite_bank(SprWriteBank& out, FitFont* (*font_of)(int file));
