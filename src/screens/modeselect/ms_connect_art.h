// Our own art for the connection screen the lobby task shows while it joins a room (scene 0
// of the mode select's layout bank 4, over the lobby's background movie, 1024 x 600 screen
// pixels): "bg" a dark veil over the movie, "base" a rim round the screen with marked
// corners (the matching-server view prints its tables inside it, the watch screen its wait),
// and the three messages, each in a window in the middle with a titled header band:
// "txt_connect" (looped while the cabinet connects), "txt_success01" and "txt_failure_menu".
// The join screen of live watching shows them as the lobby does. Their cells and words go into the mode
// select's sprite bank 5, which the lobby task loads with the layout. romtool writes them.
#pragma once
#include <cstdint>
#include <vector>

#include "ui2d/aet_write.h"
#include "render/spr_write.h"

struct MsConnectArtRect {
    int x, y, w, h;
};
constexpr MsConnectArtRect MS_CONNECT_ART_WINDOW = {212, 200, 600, 200};
constexpr MsConnectArtRect MS_CONNECT_ART_BAND = {212, 200, 600, 44};
constexpr MsConnectArtRect MS_CONNECT_ART_RIM = {12, 12, 1000, 576};
// A message's sign, left of its centred lines; the connecting message's row of dots under them
// (MS_CONNECT_ART_DOT_COUNT squares h across, a gap of h between them, from x).
constexpr int MS_CONNECT_ART_ICON_PX = 64;
constexpr MsConnectArtRect MS_CONNECT_ART_ICON = {240, 268, MS_CONNECT_ART_ICON_PX, MS_CONNECT_ART_ICON_PX};
constexpr int MS_CONNECT_ART_DOT_COUNT = 5;
constexpr MsConnectArtRect MS_CONNECT_ART_DOTS = {512 - (2 * MS_CONNECT_ART_DOT_COUNT - 1) * 10 / 2, 374, 10, 10};
constexpr uint32_t MS_CONNECT_ART_OK = 0xFF2E9E4Cu, MS_CONNECT_ART_NG = 0xFFC8323Cu;
constexpr int MS_CONNECT_ART_RIM_T = 3, MS_CONNECT_ART_RIM_CORNER = 24;
constexpr uint32_t MS_CONNECT_ART_VEIL = 0xB0101828u, MS_CONNECT_ART_PANE = 0xFFE4E8F0u, MS_CONNECT_ART_HEAD = 0xFF1E3C78u;
constexpr uint32_t MS_CONNECT_ART_RIM_COLOUR = 0xFF5A7AB4u;

AetWScene ms_connect_art_scene();
// The screen's words where it shows them: the band's title and each message's two lines
// (sprites "msc_lbl_*").
struct TextArtPlaced;
const std::vector<TextArtPlaced>& ms_connect_art_labels();
const TextArtPlaced& ms_connect_art_label(const char* sprite);
// Appends the screen's cells and words to the bank; false when a word could not be drawn.
struct FitFont;
bool ms_connect_art_add(SprWriteBank& bank, FitFont* (*font_of)(int file));
