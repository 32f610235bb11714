// Our own art for the map, drawn in code: the icons the map layers draw (added to the
// common sprite bank), the demo stage's map bank with its two core pictures, and the map's
// layout scene (frames, own-robot marker, chat balloon, transfer, boss and radar rings).
// romtool writes them into rom/2d/; the map tests write them into their own roots.
#pragma once
#include <vector>

#include "ui2d/aet_write.h"
#include "render/spr_write.h"

constexpr int kMapArtStageBank = 0x23;  // spr_map_test02.bin: the demo stage's map
constexpr int kMapArtLayoutScene = 11;  // scene of layout bank 2 (0x2000B)
constexpr int kMapArtBriefScene = 16;   // the briefing map's scene (0x20010)
constexpr int kMapArtSize = 512;        // the demo map is 512 x 512 pixels
// The console's art in screen pixels: the small map's frame (178 square round the small
// map's centre), the zoom-out, zoom-in and size buttons under it, the bands, the ranking button by the
// large map and the zoom mark (16 wide at zoom 0, 32 and 48 at the next steps).
constexpr float kMapArtConsoleSmall[2] = {930.0f, 422.0f};
constexpr float kMapArtButtonX[3] = {845.0f, 905.0f, 965.0f};
constexpr float kMapArtButtonY = 520.0f, kMapArtButtonW = 56.0f, kMapArtButtonH = 32.0f;
constexpr float kMapArtRankButton[2] = {1030.0f, 160.0f};
constexpr float kMapArtZoomMark[2] = {1024.0f, 336.0f};
// The map's bands (stage name, large map, search, ranking): just above the large map,
// clear of the warp button at its right.
constexpr float kMapArtBand[2] = {717.0f, 123.0f};
constexpr float kMapArtBandW = 200.0f, kMapArtBandH = 24.0f;

// Colours of the demo art, for tests that look at what was drawn.
enum : uint32_t {
    MAP_ART_GROUND = 0xFF204020u,
    MAP_ART_ALLY = 0xFF3060FFu,
    MAP_ART_ENEMY = 0xFFFF3030u,
    MAP_ART_OWN = 0xFFFFFF00u,
    MAP_ART_MACHINE_OWN = 0xFF00FFFFu,
    MAP_ART_MACHINE_OTHER = 0xFFFF00FFu,
    MAP_ART_MACHINE_NEUTRAL = 0xFF00FF00u,
    MAP_ART_CORE0 = 0xFFFF8000u,
    MAP_ART_CORE1 = 0xFF8000FFu,
    MAP_ART_FRAME = 0xFFE0E0E0u,
    MAP_ART_POINT_OWN = 0xFF40C0FFu,
    MAP_ART_POINT_OTHER = 0xFFFF6060u,
    MAP_ART_POINT_NEUTRAL = 0xFFC0C0C0u,
    MAP_ART_OBJECTIVE_OWN = 0xFF2080FFu,
    MAP_ART_OBJECTIVE_OTHER = 0xFFFF2080u,
    MAP_ART_OBJECTIVE_NEUTRAL = 0xFFE0E0A0u,
    MAP_ART_INFO_OWN = 0xFF00A0FFu,
    MAP_ART_INFO_OTHER = 0xFFFF4000u,
    MAP_ART_INFO_NONE = 0xFFA0A0A0u,
    MAP_ART_STRIKE_OWN = 0xFFFFA000u,
    MAP_ART_STRIKE_OTHER = 0xFFFF0000u,
    MAP_ART_SENSOR_OWN = 0xFF60FF60u,
    MAP_ART_SENSOR_OTHER = 0xFFFF60FFu,
    MAP_ART_STRIKE_CIRCLE = 0xFFFF8040u,
    MAP_ART_SCOUTER = 0xFF40FF80u,
};

// Adds the icon texture and the map's sprite records (at their ids' indexes) to a bank
// written as bank 2; their names start with "map_".
void map_art_add_icons(SprWriteBank& bank);
// Sprite 0 the map, sprites 1 and 2 the core pictures of teams 0 and 1.
SprWriteBank map_art_stage_bank();
// The layout scene of the map's compositions, with the console's compositions and its
// button regions ("t_btn_b", "t_btn_c", "t_btn_size", "t_map_rank").
AetWScene map_art_layout_scene();
// The briefing map's compositions (objectives, control points, stage information).
AetWScene map_art_brief_scene();
// `scenes` padded with empty scenes so that the map's scenes land at indexes 11 and 16.
std::vector<AetWScene> map_art_layout_bank(std::vector<AetWScene> scenes);
