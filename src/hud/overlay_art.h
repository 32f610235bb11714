// Our own art for the HUD's widgets, drawn in code: flat coloured cells added to the
// common sprite bank (names "hud_*"), and the layout scenes of layout bank 2 that the
// message window and popups (0x2002C, 0x2003E), the closing notice (0x2003F), the
// target command menu (0x20029) and the overlay's credit panel (0x20011) set up, laid out
// for a 320 x 240 area (the closing notice for the whole 1024 x 600 screen). romtool writes
// them into rom/2d/; the widget tests write them into their own roots.
// The message window, the popups and the credit panel are drawn on that design stretched
// onto the 1024 x 600 screens as the card entry's frame is (x by POPUP_ART_SX, y by
// POPUP_ART_SY: the windows centred in the upper 1024 x 480, the credit panel in the top
// bar right of the centre; the dimmed cover takes the whole screen): frames, buttons and touch
// regions stretch, the texts keep the printer's size.
#pragma once
#include <cstdint>
#include <vector>

#include "ui2d/aet_write.h"
#include "render/spr_write.h"

// Colours of the demo art, for tests that look at what was drawn.
enum : uint32_t {
    HUD_ART_FRAME = 0xFFE0E0E0u,
    HUD_ART_PANEL = 0xFF203050u,
    HUD_ART_OK = 0xFF20C040u,
    HUD_ART_YES = 0xFF3070FFu,
    HUD_ART_NO = 0xFFFF3030u,
    HUD_ART_COVER = 0xFF404040u,
    HUD_ART_LAMP = 0xFFFFD000u,
    HUD_ART_ICON = 0xFFFF8000u,
    HUD_ART_CARD = 0xFF005A66u,  // dark: the card reminder prints white on it
    HUD_ART_TARGET = 0xFFFF40FFu,
    HUD_ART_CHOICE = 0xFF8080A0u,
};

constexpr float POPUP_ART_SX = 3.2f, POPUP_ART_SY = 2.0f;
// The popups without a size, in design units: the light body the text prints on (its
// top left + (4, 3), cells in pixels), the frame around it with the answers at y
// POPUP_ART_BUTTON_Y (where the players' hands and the scripts find them), the count-down's
// bar along the frame's top, the card reminder's strip under the frame.
struct HudArtRect {
    float x, y, w, h;
};
constexpr HudArtRect POPUP_ART_BODY = {78, 124, 164, 38}, POPUP_ART_FRAME = {72, 116, 176, 70},
                     POPUP_ART_COUNTDOWN = {78, 119, 164, 3}, POPUP_ART_CARD = {72, 188, 176, 12};
constexpr float POPUP_ART_BUTTON_Y = 166, POPUP_ART_TEXT_CELL = 16, POPUP_ART_CARD_CELL = 14;
// The coin prompt of the continue notice prints larger than the other windows' texts.
constexpr int POPUP_ART_PROMPT_SIZE = 24;
// The continue notice's game-point button in the frame's foot at its right, where no other
// answer of that window sits (region "t_gp_button", its word POPUP_ART_GP_WORD), and the
// lamp's line on a plate of its own left of it, both inside the frame, a margin from its
// body and edge.
constexpr HudArtRect POPUP_ART_GP_BUTTON = {196, 164, 46, 16}, POPUP_ART_LAMP_PLATE = {78, 164, 114, 16};
constexpr int POPUP_ART_LAMP_SIZE = 20, POPUP_ART_GP_WORD_SIZE = 20;
constexpr const char* POPUP_ART_GP_WORD = "ＧＰ購入";
// The hint's prompt button (0x20048 "btn_hinfo", region "t_hinfo"; that scene is in screen
// pixels): over the hint window's left end (the window spans 317..707 x 371..471), under the
// defeat window and left of the boarding prompt, the large map and the weapon panel's right.
constexpr float kHintArtPromptX = 317, kHintArtPromptY = 332, kHintArtPromptW = 90, kHintArtPromptH = 32;

// Where the closing notice's window lies on the 1024 x 600 screen: its left edge, width
// and bottom edge (the two sizes grow upward from it).
constexpr float CLOSING_ART_X = 302, CLOSING_ART_W = 420, CLOSING_ART_BOTTOM = 560;

// The overlay's status icons at the top right (sprites of the common bank the overlay
// draws by id): the title server, the network battle and the network link, each dark and lit.
enum : uint32_t {
    OVERLAY_ICON_TITLE_OFF = 0x200D4, OVERLAY_ICON_TITLE_ON = 0x200D5,
    OVERLAY_ICON_BATTLE_OFF = 0x200D6, OVERLAY_ICON_BATTLE_ON = 0x200D7,
    OVERLAY_ICON_NETWORK_OFF = 0x200D8, OVERLAY_ICON_NETWORK_ON = 0x200DB,
};
// A status icon is 24 x 24: a 2-pixel edge around a plate, lit or dark.
enum : uint32_t {
    HUD_ART_STATUS_ON_EDGE = 0xFF60E090u, HUD_ART_STATUS_ON_PLATE = 0xFF1C6A3Au,
    HUD_ART_STATUS_OFF_EDGE = 0xFF70707Au, HUD_ART_STATUS_OFF_PLATE = 0xFF3A3A40u,
};

void overlay_art_add_sprites(SprWriteBank& bank);
// The status icons at their ids (0x200D4..0x200DB), into records no other art holds; added
// last, so that no other sprite's id moves.
void overlay_art_add_status_icons(SprWriteBank& bank);
// The volume button's four pictures ("hud_volume_0".."3": muted, then one to three waves),
// named sprites appended to the bank.
constexpr int HUD_ART_VOLUME_ICON = 24;
constexpr uint32_t HUD_ART_VOLUME_EDGE = 0xFF8C9AB8u, HUD_ART_VOLUME_PLATE = 0xFF26324Au;
void overlay_art_add_volume_icons(SprWriteBank& bank);
// The widgets' text nodes' clear cell ("hud_text"), added after all other art of the bank
// so that no other sprite's id moves.
void overlay_art_add_text_cell(SprWriteBank& bank);
// `scenes` padded with empty scenes up to index 63, with the widget scenes at 17, 41,
// 44, 62 and 63 (the other scenes are kept).
std::vector<AetWScene> overlay_art_layout_bank(std::vector<AetWScene> scenes);
// Layout bank 8 ("aet_advertise.bin"): the information board's compositions in scene 1
// (0x80001), over a 320 x 240 area.
std::vector<AetWScene> overlay_art_advertise_bank();
