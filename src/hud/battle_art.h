// Our own art for the screens of the battle HUD module, drawn in code: the wipe's three
// compositions with their "point" marker, the touch cursor, the entry-wait layouts with
// the node names the battle HUD looks up, the gauge panel's bars and three logo
// compositions. romtool writes them into rom/2d/; the tests write them into their own roots.
#pragma once
#include <cstdint>
#include <vector>

#include "ui2d/aet_write.h"
#include "ui2d/spr_write.h"

constexpr int kBattleArtCursorScene = 23;  // layout bank 2 (0x20017)
constexpr int kBattleArtWipeScene = 29;    // layout bank 2 (0x2001D)
constexpr int kBattleArtWaitScene = 69;    // layout bank 2 (0x20045)
constexpr int kBattleArtGaugeScene = 25;   // layout bank 2 (0x20019): the team gauge panel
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
};

// Adds the art's texture and sprites (names "hud_...") to the bank written as bank 2.
void battle_art_add_sprites(SprWriteBank& bank);
AetWScene battle_art_wipe_scene();
AetWScene battle_art_cursor_scene();
AetWScene battle_art_wait_scene();
AetWScene battle_art_logo_scene();
// The gauge panel: "base" (a strip across the top, under the bars), "blue_g_main" and
// "red_g_main" (bars 512 x 32 at frame 0, shrinking to nothing at frame 100).
AetWScene battle_art_gauge_scene();
// `scenes` (layout bank 2) padded with empty scenes so that the cursor, wipe and entry-wait
// scenes land at their indexes; scenes already at those indexes are replaced.
std::vector<AetWScene> battle_art_common_bank(std::vector<AetWScene> scenes);
// Layout bank 3: `scenes` with the logo scene at index 0.
std::vector<AetWScene> battle_art_logo_bank(std::vector<AetWScene> scenes);
