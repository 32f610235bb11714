// Our own art for the target-info markers and the cockpit HUD: flat-coloured boxes in the
// compositions these pieces set up, so a drawn frame can be checked by its pixels. The
// marker scenes are 128 x 128 with their centre on the marker's anchor; the cockpit's
// scenes lie on the 1024 x 600 screen. romtool writes them; tests write their own.
#pragma once
#include <cstdint>
#include <vector>

#include "ui2d/aet_write.h"
#include "render/spr_write.h"

enum : uint32_t {
    TGIF_ART_BASE = 0xFF404040u,    // gauge bases
    TGIF_ART_ENEMY = 0xFFE02020u,   // other team's bars and marks
    TGIF_ART_FRIEND = 0xFF2080F0u,  // own team's bars and marks
    TGIF_ART_OTHERS = 0xFFE0C020u,  // objects' bars
    TGIF_ART_FLASH = 0xFFF0F0F0u,   // damage flashes
    TGIF_ART_LABEL = 0xFF20C060u,   // labels and pops
    TGIF_ART_SIGHT = 0xFFF08020u,   // sight, danger and scope marks
    TGIF_ART_OBJECTIVE = 0xFFC040C0u,
    TGIF_ART_COCKPIT = 0xFF30A0A0u,  // cockpit plates
    TGIF_ART_ARMOR = 0xFF40E0F0u,    // cockpit armour bar
    TGIF_ART_STAR = 0xFFF8D030u,     // a weapon's stars
};
// A marker bar spans 60 x 8 pixels centred kTgifArtBarDy below the anchor, under the name. The cockpit's places on the
// 1024 x 600 screen: the pilot's plate at the bottom between the touch panel's tabs and the
// map, with the name node and the armour bar in it; the boarding prompt under the sight;
// the warp and special buttons at the right under the status icons.
constexpr float kTgifArtBarW = 60, kTgifArtBarH = 8, kTgifArtBarDy = 13;
constexpr float kCockpitArtPlateX = 430, kCockpitArtPlateY = 536, kCockpitArtPlateW = 400, kCockpitArtPlateH = 60;
// The touch panel's large map (the sortie wait's and the size button's, its place the map
// console's) reaches down to y 533 from x 647: the plate, a low band under its foot, keeps
// clear of it whole. Its left half holds the avatar, the class icon and level, the name over
// the title; its right half the ribbon counters over the armour, barrier and boost bars, the
// emblem at its top right.
constexpr float kCockpitArtNameX = kCockpitArtPlateX + 90, kCockpitArtNameY = kCockpitArtPlateY + 3;
constexpr float kCockpitArtNamePx = 18, kCockpitArtTitlePx = 14, kCockpitArtNameW = 124;
constexpr float kCockpitArtTitleY = kCockpitArtNameY + kCockpitArtNamePx + 2;
constexpr float kCockpitArtEmblemX = kCockpitArtPlateX + 356, kCockpitArtEmblemY = kCockpitArtPlateY + 2,
                kCockpitArtEmblemPx = 20;
// The ribbon counters' row: at the top of the plate's right half, left of the emblem, over the
// armour bar; its icons start at the node.
constexpr float kCockpitArtRibbonX = kCockpitArtPlateX + 222, kCockpitArtRibbonY = kCockpitArtPlateY + 4,
                kCockpitArtRibbonPx = 16, kCockpitArtRibbonW = kCockpitArtEmblemX - 4 - kCockpitArtRibbonX;
// The pilot's avatar on the plate (and the killer's on the defeat window), this many pixels
// square at the plate's top-left, 6 pixels in (10 on the window).
constexpr float kCockpitArtAvatarPx = 48;
// The armour bar under the ribbons (the barrier's and the boost's bars under it, 6 pixels
// each), the repair marks right of it.
constexpr float kCockpitArtArmorX = kCockpitArtRibbonX, kCockpitArtArmorY = kCockpitArtPlateY + 24,
                kCockpitArtArmorW = 130, kCockpitArtArmorH = 10;
constexpr float kCockpitArtPromptX = 362, kCockpitArtPromptY = 400, kCockpitArtPromptW = 300, kCockpitArtPromptH = 36;
constexpr float kWeaponArtPanelX = 72, kWeaponArtPanelY = 432, kWeaponArtPanelW = 236, kWeaponArtPanelH = 62;
constexpr float kWeaponArtNameX = kWeaponArtPanelX + 8, kWeaponArtNameY = kWeaponArtPanelY + 6;
constexpr float kWeaponArtRoundsX = kWeaponArtPanelX + 150, kWeaponArtRoundsY = kWeaponArtPanelY + 30;
constexpr float kWeaponArtStarsX = kWeaponArtPanelX + 8, kWeaponArtStarsY = kWeaponArtPanelY + 32;
// The damage ring (0x20001): its mark kCockpitArtRingR above the centre of the 1024 x 600
// composition, which the cockpit centres on the sight and turns towards the attacker; the
// side flashes at the screen's right and left edges; the red zone a border this thick round
// the screen.
constexpr float kCockpitArtRingR = 110, kCockpitArtSideW = 20, kCockpitArtRedzone = 8;
// The magazine bar under the sight's starting place (the screen's centre line, y 200).
constexpr float kWeaponArtMagX = 512 - 60, kWeaponArtMagY = 200 + 46, kWeaponArtMagW = 120, kWeaponArtMagH = 4;
// The hint's information window (0x2003D) over the hint task's touch rectangle (317, 371,
// 390 x 100) but for its right end, which the sortie wait's large map covers from x 647: the
// window and its edge stop 2 pixels left of the map. The hint centres its texts on their nodes.
constexpr float kInfoArtWindowX = 317, kInfoArtWindowY = 371, kInfoArtWindowW = 326, kInfoArtWindowH = 100;
constexpr float kInfoArtTitleX = kInfoArtWindowX + kInfoArtWindowW / 2, kInfoArtTitleY = kInfoArtWindowY + 4;
constexpr float kCockpitArtButtonW = 74, kCockpitArtButtonH = 60;
constexpr float kCockpitArtWarpX = 940, kCockpitArtWarpY = 120, kCockpitArtSpecialX = 940, kCockpitArtSpecialY = 200;
// The defeat information window (0x20032) while the own robot is down: over the screen's
// upper middle, clear of the warp countdown under it and left of the large map the sortie
// wait shows beside it (from x 648), right of the pilot rows; the killer's plate on top (avatar,
// class, name, title, emblem, rank and momentum), the weapon's name, icon and stars below.
constexpr float kDefeatArtX = 236, kDefeatArtY = 96, kDefeatArtW = 400, kDefeatArtH = 150;
constexpr float kDefeatArtNameX = kDefeatArtX + 92, kDefeatArtNameY = kDefeatArtY + 10;
constexpr float kDefeatArtWeaponX = kDefeatArtX + 12, kDefeatArtWeaponY = kDefeatArtY + 84;
constexpr float kDefeatArtStarsX = kDefeatArtWeaponX, kDefeatArtStarsY = kDefeatArtWeaponY + 30;

void tgif_art_add_sprites(SprWriteBank& bank);
// The sight's aim, lock and locked-on marks (32 x 32, drawn centred on the sight and on the
// lock point) and the weapon's star (16 x 16, the panels' stars) at their ids in the common
// bank, into records no other art holds; added after every other art so that no other
// sprite's id moves.
constexpr uint32_t kTgifArtSightSprites[3] = {0x20DA7, 0x20DA8, 0x20DA9};
constexpr uint32_t kTgifArtStarSprite = 0x20290;
void tgif_art_add_sight_sprites(SprWriteBank& bank);
// The rank icon of the pilot plates in battle kinds 5 and 6 (and wherever the rank icon's
// first style is drawn): eight class plates (24 x 24 squares from grey through green, blue,
// purple, red and bronze to silver and gold, ids 429..436 of the common bank), the digits
// 0..9 printed on them (label font at 14, white, one advance wide, ids 437..446) and the frame
// drawn over the plate (a dark 2-pixel edge, id 392). At their ids, into records no other art
// holds. False without a font.
struct FitFont;
constexpr int TGIF_ART_RANK_PX = 24, TGIF_ART_RANK_FIGURE = 14;
constexpr uint32_t kTgifArtRankPlates = 429, kTgifArtRankDigits = 437, kTgifArtRankFrame = 392;
extern const uint32_t kTgifArtRankColours[8];
bool tgif_art_add_rank_icons(SprWriteBank& bank, FitFont* (*font_of)(int file));
// The objective marks drawn over the stage's points (TGIF_ART_MARK_PX square, centred): a
// control point's ring (waiting) or disc (open) in its side's colour (own, enemy, neutral),
// the capture spots' pointers, the port's frame and its gate's five fills, the core's mark.
// At their ids of the common bank, into records no other art holds.
constexpr int TGIF_ART_MARK_PX = 40;
constexpr uint32_t TGIF_ART_MARK_OWN = 0xFF40A0FFu, TGIF_ART_MARK_ENEMY = 0xFFFF5050u, TGIF_ART_MARK_NEUTRAL = 0xFFE0E0E0u;
void tgif_art_add_objective_marks(SprWriteBank& bank);
// The request icons (every request's icon id of the common bank, one picture: a balloon
// with a "!"), into records no other art holds.
void tgif_art_add_request_icons(SprWriteBank& bank);
// `scenes` (layout bank 2) padded with empty scenes so that the marker scenes (15, 24, 53,
// 54, 55, 119), the standard sight (33), the hint's information window (61) and the cockpit scenes (5 status, 6 prompt, 8
// machine panel, 9 weapon panel, 1 damage ring, 27 hit markers and weapon gauges, 42 warp button, 50 defeat
// window, 102 special button) land at their indexes.
std::vector<AetWScene> tgif_art_layout_bank(std::vector<AetWScene> scenes);
