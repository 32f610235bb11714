// Our own art for the screens of the battle HUD module, drawn in code: the wipe's three
// compositions with their "point" marker, the touch cursor, the entry-wait layouts with
// the node names the battle HUD looks up, the gauge panel's bars and three logo
// compositions. romtool writes them into rom/2d/; the tests write them into their own roots.
#pragma once
#include <cstdint>
#include <vector>

#include "ui2d/aet_write.h"
#include "render/spr_write.h"

constexpr int kBattleArtCursorScene = 23;  // layout bank 2 (0x20017)
constexpr int kBattleArtWipeScene = 29;    // layout bank 2 (0x2001D)
constexpr int kBattleArtWaitScene = 69;    // layout bank 2 (0x20045)
constexpr int kBattleArtGaugeScene = 25;   // layout bank 2 (0x20019): the team gauge panel
// The gauge panel's layouts: team, point, co-op, free-for-all and kind-6 battles
// (0x20019, 0x20057, 0x2005F, 0x20070, 0x2007F), one art for all (the last two add their figures).
constexpr int kBattleArtGaugeScenes[5] = {25, 87, 95, 112, 127};
// Placements of the gauge art on the 1024 x 600 screen: bars 352 long either side of the
// clock's box (472..552), own from x 112, enemy from 560; rows: main bar 2..16, trail 16..21,
// under bar 21..26 over a dark strip 0..28 across the screen, all above the start's
// countdown line (its text from y 32, drawn under the HUD's sprites);
// team boxes beside the bars' outer ends, their warnings under them; plants from y 64.
constexpr float kGaugeArtWidth = 1024, kGaugeArtHeight = 600;
constexpr float kGaugeArtBarLength = 352, kGaugeArtOwnX = 112, kGaugeArtEnemyX = 560;
constexpr float kGaugeArtMainY = 2, kGaugeArtMainH = 14, kGaugeArtTrailY = 16, kGaugeArtUnderY = 21,
                kGaugeArtThinH = 5, kGaugeArtStripY = 0, kGaugeArtStripH = 28, kGaugeArtPlantY = 64;
// The point battle's tug gauge: a track of its own under the strip, clear of the clock; the
// marker (kGaugeArtTugW wide) runs from the own end to the enemy end.
constexpr float kGaugeArtTugY = 30, kGaugeArtTugH = 7, kGaugeArtTugW = 16, kGaugeArtTugStartX = kGaugeArtOwnX,
                kGaugeArtTugEndX = kGaugeArtEnemyX + kGaugeArtBarLength - kGaugeArtTugW;
constexpr float kGaugeArtOwnBoxX = 84, kGaugeArtEnemyBoxX = 916, kGaugeArtBoxY = 2, kGaugeArtBoxW = 24,
                kGaugeArtBoxH = 24, kGaugeArtWarnY = 36, kGaugeArtWarnH = 16;
// The team's core drawn in its box: a diamond of this diagonal's side (rotated square).
constexpr float kGaugeArtCoreSize = 12;
constexpr float kBattleArtWidth = 1280, kBattleArtHeight = 768;
constexpr float kWipePointFrame = 20;  // the "point" marker: the screen is covered
constexpr float kWipeEndFrame = 40;
constexpr float kLogoFrames = 90;

// Colours of the art, for tests that look at what was drawn.
enum : uint32_t {
    BATTLE_ART_WIPE01 = 0xFF1E3C78u,
    BATTLE_ART_KIRIKAE = 0xFF2A7A2Au,
    BATTLE_ART_KIRIKAE_CUST = 0xFF7A2A7Au,
    BATTLE_ART_CURSOR = 0xFFFFFFFFu,
    BATTLE_ART_PANEL = 0xFF404040u,
    BATTLE_ART_ZARN = 0xFFE03020u,
    BATTLE_ART_DV9 = 0xFF20C040u,
    BATTLE_ART_FONT = 0xFF2060E0u,
    BATTLE_ART_TRAIL = 0xFFF0F0F0u,
    BATTLE_ART_UNDER = 0xFFE08020u,
    BATTLE_ART_WARN = 0xFFE0E020u,
    BATTLE_ART_NP = 0xFF20C0C0u,
    BATTLE_ART_MARK = 0xFFC02080u,
    BATTLE_ART_BASE = 0xFF606090u,
    BATTLE_ART_YELLOW = 0xFFB09000u,
    // The place icons' discs: 1st, 2nd, 3rd, the others.
    BATTLE_ART_GOLD = 0xFFE8C040u,
    BATTLE_ART_SILVER = 0xFFC8C8D0u,
    BATTLE_ART_BRONZE = 0xFFC07840u,
    BATTLE_ART_PLACE = 0xFF909090u,
    // The difficulty icons' plates, the easiest first.
    BATTLE_ART_LEVEL0 = 0xFF70C870u,
    BATTLE_ART_LEVEL1 = 0xFF70B0F0u,
    BATTLE_ART_LEVEL2 = 0xFFF0B050u,
    BATTLE_ART_LEVEL3 = 0xFFF07070u,
};

// Adds the art's texture and sprites (names "hud_...") to the bank written as bank 2.
void battle_art_add_sprites(SprWriteBank& bank);
// The gauge panel's two digit sets ("0".."9", then the filler that ':' draws) at their ids
// in the common bank (0x204D7.. and 0x204E2..), cut from our outline font (the label font)
// at a kBattleArtDigitCell-pixel cell, white, each sprite one digit advance wide, so a
// number drawn digit after digit reads as a printed line. The filler is an unlit zero: the
// zero at kBattleArtFillerAlpha of 255. Into records no other art holds; added after the
// other arts, so no other sprite's id moves. Without a font the sets stay clear and the
// answer is false.
struct FitFont;
constexpr int kBattleArtDigitCell = 24;
constexpr uint32_t kBattleArtFillerAlpha = 72;
// The clock's digits in the centre box: the first digit's cell top-left (scene pixels).
constexpr float kBattleArtClockX = 476, kBattleArtClockY = 2;
// The free-for-all's kill rate window (kGaugeArtEnemyX, kGaugeArtBoxY; 120 x kGaugeArtBoxH):
// its figure's first cell this far in from the window's left edge.
constexpr float kBattleArtRateDX = 8;
// The free-for-all's NP count (large digits, padded to three places) near the strip's left
// end (clear of the corner's plate, x 0..28), left of the NP bar; kind 6's team points at the strip's two ends, the own points
// from kBattleArtOwnPointsX rightwards, the other team's ending at kBattleArtOtherPointsX
// (its last digit's cell starts there). Digits' tops at kBattleArtClockY.
constexpr float kBattleArtNpX = 40, kBattleArtOwnPointsX = 40, kBattleArtOtherPointsX = 924;
// Kind 6's pilot NP right of the clock's box: the count from kBattleArtTeamNpX, a slash,
// the maximum from kBattleArtTeamNpMaxX.
constexpr float kBattleArtTeamNpX = 572, kBattleArtTeamNpMaxX = 640;
bool battle_art_add_digits(SprWriteBank& bank, FitFont* (*font_of)(int file));
// The information panel's happenings: the count of a happening's time left (digits
// 0x2060C.., "0".."9", as the gauge panel's) and the happenings' icons (kinds 1..5 at the ids
// the panel draws them by, a disc kBattleArtHappeningIconPx across in the kind's colour with a
// white rim and bar), into records no other art holds, after the digits.
constexpr uint32_t kBattleArtHappeningDigits = 0x2060C;
constexpr int kBattleArtHappeningIconPx = 20;
constexpr uint32_t kBattleArtHappeningColours[5] = {0xFFD04040u, 0xFF40B060u, 0xFFD08020u, 0xFF4080E0u, 0xFFB050C0u};
void battle_art_add_happening_icons(SprWriteBank& bank);
// The free-for-all's place on the strip right of the momentum marks: the place icons
// (0x20D10.., places 1st..10th: a gold, silver, bronze or grey disc kBattleArtDigitCell
// across with the figure in black, label font at kBattleArtPlaceFigure) from
// kBattleArtPlaceX, and right of them the ordinal suffix ("st" 0x20D28, "nd" 0x20D25, "rd"
// 0x20D26, "th" 0x20D29, white, label font at kBattleArtSuffixPx, on the icon's foot) from
// kBattleArtSuffixX. Into records no other art holds, like the digits.
constexpr uint32_t kBattleArtPlaceIcons = 0x20D10;
constexpr float kBattleArtPlaceX = 792, kBattleArtSuffixX = 820;
constexpr int kBattleArtPlaceFigure = 16, kBattleArtSuffixPx = 16;
struct BattleArtSuffix {
    uint32_t id;
    const char* text;
};
constexpr BattleArtSuffix kBattleArtSuffixes[4] = {{0x20D28, "st"}, {0x20D25, "nd"}, {0x20D26, "rd"}, {0x20D29, "th"}};
bool battle_art_add_place_icons(SprWriteBank& bank, FitFont* (*font_of)(int file));
// The co-op strip's difficulty icon left of the own team's box: 0x20D2A + difficulty 0..3, a
// plate kBattleArtDifficultyW x kBattleArtDigitCell in the level's colour (BATTLE_ART_LEVEL0..3)
// with the level's word in black (label font at kBattleArtDifficultyPx), from
// kBattleArtDifficultyX. The plant icons over the points a team holds: 0x20D40 + the point's
// letter (A..H), the own team's eight then the other's, a disc kBattleArtPlantPx across in the
// team's bar colour (BATTLE_ART_WIPE01, BATTLE_ART_KIRIKAE_CUST) with a white rim and the letter
// in white (label font at kBattleArtPlantLetterPx). Into records no other art holds, like the
// digits.
constexpr uint32_t kBattleArtDifficultyIcons = 0x20D2A, kBattleArtPlantIcons = 0x20D40;
constexpr float kBattleArtDifficultyX = 31;
constexpr int kBattleArtDifficultyW = 46, kBattleArtDifficultyPx = 18, kBattleArtPlantPx = 16,
              kBattleArtPlantLetterPx = 12;
constexpr const char* kBattleArtDifficultyWords[4] = {"初級", "中級", "上級", "超級"};
// The co-op order plate's "remaining" label before its time: 0x2061D on a red plate in the
// last 20 seconds, 0x2061E on a light one before them (a black word, like the difficulty's).
constexpr uint32_t kBattleArtRemainingLabel = 0x2061D;
constexpr int kBattleArtRemainingW = 40, kBattleArtRemainingH = 20, kBattleArtRemainingPx = 16;
bool battle_art_add_gauge_icons(SprWriteBank& bank, FitFont* (*font_of)(int file));
// The co-op event's win count ("winnum", under the clock's box): its figure from here.
constexpr float kBattleArtWinX = 500, kBattleArtWinY = 104;
AetWScene battle_art_wipe_scene();
AetWScene battle_art_cursor_scene();
AetWScene battle_art_wait_scene();
AetWScene battle_art_logo_scene();
// The gauge panel: every composition the panel names. "base" is a strip under the bars;
// the team bars ("*_g_main", "*_g_white", "*_g_under") are full at frame 0 and shrink to
// nothing at frame 100, the NP bars grow over the same frames; the rest are flat boxes (with
// the node layers and markers the panel uses) beside and between the bars.
// `scene` is the layout's index in the bank: the free-for-all's (112) and kind 6's (127)
// carry their figures' nodes in "txt" as well.
AetWScene battle_art_gauge_scene(int scene = kBattleArtGaugeScene);
// `scenes` (layout bank 2) padded with empty scenes so that the cursor, wipe and entry-wait
// scenes land at their indexes; scenes already at those indexes are replaced.
std::vector<AetWScene> battle_art_common_bank(std::vector<AetWScene> scenes);
// Layout bank 3: `scenes` with the logo scene at index 0.
std::vector<AetWScene> battle_art_logo_bank(std::vector<AetWScene> scenes);
