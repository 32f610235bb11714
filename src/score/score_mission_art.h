// Our own art for the mission panel, drawn in code: flat coloured cells added to the
// common sprite bank (names "score_mission_*") and the panel's layout scene, placed at
// index 58 of layout bank 2 (0x2003A) over a 1280 x 768 area. romtool writes them into
// rom/2d/; the tests write them into their own roots.
#pragma once
#include <cstdint>
#include <vector>

#include "ui2d/aet_write.h"
#include "render/spr_write.h"

constexpr int kMissionArtScene = 58;
constexpr float kMissionArtPointFrame = 15, kMissionArtEnd = 40;

// Colours of the art, for tests that look at what was drawn.
enum : uint32_t {
    MISSION_ART_PANEL = 0xFF183050u,
    MISSION_ART_ITEM = 0xFF40A0FFu,
    MISSION_ART_GET = 0xFFFFD000u,
    MISSION_ART_LIMIT = 0xFFE02020u,
    MISSION_ART_SUCCESS = 0xFF20C040u,
    MISSION_ART_FAILURE = 0xFF808080u,
    MISSION_ART_LINKDEAD = 0xFFC020C0u,
};

void mission_art_add_sprites(SprWriteBank& bank);
AetWScene mission_art_scene();
// `scenes` (layout bank 2) padded with empty scenes so that the panel lands at its index.
std::vector<AetWScene> mission_art_layout_bank(std::vector<AetWScene> scenes);
