// Our own art for the main mode-select screen, drawn on the card entry's 320 x 240 design and
// stretched as it is onto the sub-monitor's 1024 x 600 (x by MS_ART_SX, y by MS_ART_SY; the
// rectangles below are design units, ms_art_px gives their screen pixels): the menu layout
// (layout bank 4, scene 1 = 0x40001; scene 3 = 0x40003 the exercise page) with the entries' dark overlays, the bonus badge
// objects (each with its badge node and the two up-arrow nodes) and the entry regions, and
// sprite bank 5 with the badge sprites at the ids the badge nodes draw (0x5008B..0x50092)
// and the cells the scene draws with. romtool writes them; the drawing tests write them
// into their own roots.
#pragma once
#include <cstdint>
#include <vector>

#include "ui2d/aet_write.h"
#include "render/spr_write.h"

enum : uint32_t {
    MS_ART_BLACK = 0xFF303030u,
    MS_ART_BADGE_PLATE = 0xFF806020u,
    MS_ART_RULE_BADGE = 0xFFB02828u,  // the rule badges' plate
    MS_ART_UP1 = 0xFFFF3030u,
    MS_ART_UP2 = 0xFFFFC020u,
    // The profile strip.
    MS_ART_NO_FRIEND = 0xFF405060u,
    MS_ART_FRIEND = 0xFF40A0FFu,
    MS_ART_COMRADE = 0xFFFFA040u,
    MS_ART_TEXT = 0xFFF0F0F0u,
    MS_ART_LOADING = 0xFFFF40FFu,
    MS_ART_OTHER_CARD = 0xFFFFFF40u,
    MS_ART_INFO = 0xFFE04040u,
    MS_ART_SOBI_BASE = 0xFF204020u,
    MS_ART_SOBI_WEP = 0xFFC8E8C8u,  // light: the weapon names print dark or in green on it
    MS_ART_SOBI_LOCK = 0xFF808080u,
    MS_ART_RQWEP_LOCK = 0xFFA02060u,
    MS_ART_WINDOW = 0xFFD0D0D0u,
    MS_ART_YES = 0xFF2040E0u,
    MS_ART_NO = 0xFFE02020u,
    MS_ART_OK = 0xFF20E020u,
    MS_ART_OWN = 0xFF603080u,
    // The exercise page (scene 3).
    MS_ART_EX_PANEL = 0xFF304860u,
    MS_ART_EX_INFO = 0xFF5080B0u,
    MS_ART_EX_KIND = 0xFFE0A000u,   // the rule-kind plates (one per kind, all alike)
    MS_ART_EX_OFF = 0xFF606060u,    // an option's "off" plate
    MS_ART_EX_START = 0xFF20A040u,
    MS_ART_EX_ARROW = 0xFF80C0FFu,
    MS_ART_EX_TOGGLE = 0xFFFF80C0u,
    MS_ART_EX_MENU = 0xFFC0C040u,
    MS_ART_EX_CPUSET = 0xFF40E0E0u,
    // The main screen's entry buttons and the rule-kind icons (0x50072..0x50089).
    MS_ART_BUTTON = 0xFF6080A0u,
    MS_ART_END_BUTTON = 0xFFA06040u,
    MS_ART_RULE_KIND = 0xFFFF6000u,
    // The shade over an entry that cannot be chosen: its plate and name show through, dimmed.
    MS_ART_SHADE = 0xB0101010u,
};

// The bonus badge sprites 0x5008B..0x50092: a plate of MS_ART_BONUS_W x MS_ART_BONUS_H pixels
// in the badge's colour with its word in white. A badge node stacks them 12 pixels apart, so
// a column of the five a badge object counts at most fits an entry's height.
constexpr int MS_ART_BONUS_W = 72, MS_ART_BONUS_H = 12, MS_ART_BONUS_CELL = 11;
// The frame's select-time figures (sprites 0x500E8..0x500F1, drawn 33 pixels apart by the
// seconds' node): the label font at MS_ART_SECONDS_SIZE, widened by MS_ART_SECONDS_SCALE_X,
// in cells of MS_ART_SECONDS_W x MS_ART_SECONDS_H.
constexpr int MS_ART_SECONDS_SIZE = 34, MS_ART_SECONDS_W = 28, MS_ART_SECONDS_H = 36;
constexpr float MS_ART_SECONDS_SCALE_X = 1.4f;
uint32_t ms_art_badge_colour(uint32_t sprite_id);  // 0 for another sprite
const char* ms_art_badge_word(uint32_t sprite_id);  // null for another sprite
// The up arrows beside a column (12 x 12 pixels): "icon_up1" a double chevron in MS_ART_UP1,
// "icon_up2" a single one in MS_ART_UP2, on clear ground.
constexpr int MS_ART_UP_PX = 12;
// The co-operative entry's difficulty mark (node "difficulty_DM"): a plate of
// MS_ART_DIFFICULTY_W x MS_ART_DIFFICULTY_H pixels naming the grade band's level, its node at
// design x MS_ART_DIFFICULTY_X, 8 under the entry's top.
constexpr int MS_ART_DIFFICULTY_W = 40, MS_ART_DIFFICULTY_H = 20;
constexpr float MS_ART_DIFFICULTY_X = 164 + 150 - 2 - MS_ART_DIFFICULTY_W / 3.2f;

// Entry e's place (0..7: two columns of four, 150 x 32) and the badge objects' plates.
struct MsArtRect {
    float x, y, w, h;
};
constexpr float MS_ART_SX = 3.2f, MS_ART_SY = 2.0f;
constexpr MsArtRect ms_art_px(MsArtRect r) { return {r.x * MS_ART_SX, r.y * MS_ART_SY, r.w * MS_ART_SX, r.h * MS_ART_SY}; }
// The end button of the main page and the exercise page's menu button, at the bottom centre
// (the sub-monitor's bottom-right corner holds the end-play overlay's button).
constexpr MsArtRect MS_ART_END_RECT = {146, 212, 50, 24};
MsArtRect ms_art_entry_rect(int entry);
// A badge object's column (37, 40, 48, 58: the badge node at its top left, five badges tall)
// and its up arrow; the shard badge's plate (59). The nationwide entries hold their column at
// the right end (their rule marks run along the foot, the hours and notes in the middle), the
// event and co-operative entries between the name and the status plate.
MsArtRect ms_art_badge_rect(int object);
MsArtRect ms_art_badge_up_rect(int object);
// Slot k (0..3) of the profile strip: friend k's plate, or loadout type k on the
// equipment tab ("t_friend_btn_%d" / "t_sobi_btn_%d"); the friend window opens below it.
MsArtRect ms_art_slot_rect(int k);
MsArtRect ms_art_tab_rect(int t);
MsArtRect ms_art_own_rect();   // the own profile's plate
MsArtRect ms_art_side_rect();  // the strip's right column: friend-list marks, requested weapon
// The strip's text nodes: cells in pixels; the part names start at x MS_ART_PARTS_X, rows
// y 25 and 31, columns 50 apart; a weapon plate's rows 7 apart from 14 above its centre.
constexpr float MS_ART_NAME_CELL = 16, MS_ART_LINE_CELL = 12, MS_ART_ITEM_CELL = 11, MS_ART_PARTS_X = 220;
constexpr uint32_t MS_ART_WEAPON_INK = 0xFF101828u;
MsArtRect ms_art_note_rect(int entry);
MsArtRect ms_art_rule_node_rect(int entry);
// Panel p (0 solo, 1 in-store) of the exercise page, its parts: the panel, the rule-kind
// plate, the two option captions, the CPU setting plate, the start button, the arrows and
// toggles (by button 1..6 of the panel), and the menu button.
MsArtRect ms_art_ex_panel(int p);
// The exercise panel's title line above it (design units from the panel's top left; cells in
// pixels): the stage's name from its left, the subtitle's node at MS_ART_EX_SUB_X (the
// subtitle starts half its badges' width left of it, the badges straight after it).
constexpr float MS_ART_EX_STAGE_X = 52, MS_ART_EX_STAGE_Y = -13, MS_ART_EX_STAGE_CELL = 14;
constexpr float MS_ART_EX_SUB_X = 97, MS_ART_EX_SUB_CELL = 12;
MsArtRect ms_art_ex_kind(int p);
MsArtRect ms_art_ex_option(int p, int option);  // 0 requested weapons, 1 special orders
MsArtRect ms_art_ex_cpuset(int p);
MsArtRect ms_art_ex_button(int b);  // 0..14 as the page numbers them

std::vector<AetWScene> ms_art_layout_bank();
SprWriteBank ms_art_sprite_bank();
// The buttons' words (sprites "ms_lbl_*") where the layouts show them, and their pictures
// appended to a bank (romtool appends them to bank 5 last; clear without a font).
struct TextArtPlaced;
struct FitFont;
const std::vector<TextArtPlaced>& ms_art_labels();
const TextArtPlaced& ms_art_label(const char* sprite);
// The word of exercise toggle `button` (5, 6, 12, 13) in its state: "ON" over the toggle's on
// part, "OFF" over its off part (a dark toggle shows "OFF" under its shade).
TextArtPlaced ms_art_toggle_word(int button, bool on);
// With the labels, the bonus badges, the up arrows and the shard badge are drawn (their cells
// stay plain without a font).
bool ms_art_add_labels(SprWriteBank& bank, FitFont* (*font_of)(int file));
// The shard badge's word where the co-operative entry shows it.
const TextArtPlaced& ms_art_shard_label();
// The rule badges of the entries' information at their ids of the common bank (romtool: bank
// 2), into records no other art holds: "no weapon requests" (0x200D0) and "no orders" (0x200D1),
// white words on a MS_ART_RULE_BADGE plate, MS_ART_BADGE_W x MS_ART_BADGE_H, MS_ART_BADGE_GAP clear
// columns left of it (the sprite is that much wider). False without a font.
constexpr int MS_ART_BADGE_W = 96, MS_ART_BADGE_H = 24, MS_ART_BADGE_GAP = 6;
bool ms_art_add_rule_badges(SprWriteBank& bank, FitFont* (*font_of)(int file));
