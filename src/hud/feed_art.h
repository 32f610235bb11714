// Our own art for the notice feed, the status banner, the information panel, the radio
// windows, the centre announcement and the quit button: flat-coloured boxes in the
// compositions and with the node names these panels look up, so a drawn frame can be
// checked by its pixels. romtool writes them into rom/2d/; tests write their own.
#pragma once
#include <cstdint>
#include <vector>

#include "ui2d/aet_write.h"
#include "render/spr_write.h"

// Colours of the art.
enum : uint32_t {
    FEED_ART_PLATE = 0xFF2050A0u,
    FEED_ART_MEDAL_PLATE = 0xFFC08030u,
    FEED_ART_EFFECT = 0xFFE0E020u,
    FEED_ART_LOG = 0xFF303060u,
    FEED_ART_DECO = 0xFFD0A000u,
    FEED_ART_BANNER = 0xFFB02020u,
    FEED_ART_BANNER_TEXT = 0xFFF0F0F0u,
    FEED_ART_INFO = 0xFF20A060u,
    FEED_ART_ANNOUNCE = 0xFF8040C0u,
    FEED_ART_RADIO = 0xFF20C0C0u,
};

// Places, in the 1280 x 768 screen, of what a test looks at: the notice plate (centred on
// its object), the banner band and its word, and the information panel's announcement.
constexpr float kFeedArtPlateW = 256, kFeedArtPlateH = 14;
constexpr float kFeedArtBannerY0 = 300, kFeedArtBannerY1 = 460;
constexpr float kFeedArtInfoX0 = 440, kFeedArtInfoX1 = 840, kFeedArtInfoY0 = 120, kFeedArtInfoY1 = 180;
// The battle's end message (layout 0x20003): a dark plate across the 1024 x 600 screen's
// upper middle, clear of the status banner's band that follows it, with the message's word
// centred on it (label font, FEED_ART_END_SIZE).
constexpr float kFeedArtEndX = 262, kFeedArtEndY = 200, kFeedArtEndW = 500, kFeedArtEndH = 80;
constexpr int FEED_ART_END_SIZE = 48;
constexpr float kFeedArtEndFrames = 180;  // as long as the end's wait, three seconds
struct FeedArtEndWord {
    const char* comp;
    const char* text;  // UTF-8
};
// The end messages of layout 0x20003 and their words.
const std::vector<FeedArtEndWord>& feed_art_end_words();
// The status banner's word plate, at the top of its band in the 1024 x 600 screen's middle,
// clear of the end message above and the hint window below, and the words of the battle's
// result (win, lose and their crushing forms) centred on it (label font, FEED_ART_BANNER_SIZE).
constexpr float kFeedArtBannerWordX = 412, kFeedArtBannerWordY = 300, kFeedArtBannerWordW = 200, kFeedArtBannerWordH = 60;
constexpr int FEED_ART_BANNER_SIZE = 40;
const std::vector<FeedArtEndWord>& feed_art_banner_words();
// The banner's other words on the same plate (down, destroyed, start, restart, recovery and
// the score-attack grades), at FEED_ART_STATUS_SIZE so the longest grade fits the plate.
constexpr int FEED_ART_STATUS_SIZE = 32;
const std::vector<FeedArtEndWord>& feed_art_status_words();
constexpr float kFeedArtLoopStart = 20, kFeedArtLoopEnd = 70, kFeedArtLoopFrames = 90;
// The field markers' deploy countdown: ten seconds, its play head at the seconds gone.
constexpr float kFeedArtCountdownFrames = 600;
// The teammates' rows (team information, up to four, the last row the first used) and the
// top three pilots' rows (wave ranking, free-for-all) at the 1024 x 600 screen's left, clear
// of the feed's logs above and the weapon panel below: row i's plate (kFeedArtRowW x
// kFeedArtRowH) is centred on its region's centre, with the pilot's avatar at its left and
// the name (13-pixel text) at kFeedArtRowNameDX from the plate's left edge.
constexpr float kFeedArtRowX = 8, kFeedArtRowY = 226, kFeedArtRowPitch = 46, kFeedArtRowW = 220, kFeedArtRowH = 42;
constexpr float kFeedArtRowNameDX = 48, kFeedArtRowNameDY = 3;
// The avatar: kFeedArtRowAvatarPx square, centred in the plate's first kFeedArtRowAvatarW
// pixels after a 4-pixel margin, and in its height.
constexpr float kFeedArtRowAvatarW = 40, kFeedArtRowAvatarPx = 36;
// The gauges lie under the NP count and end clear of the member-number icon at the plate's
// lower right.
constexpr float kFeedArtRowGaugeDX = 48, kFeedArtRowGaugeW = 144, kFeedArtRowArmourDY = 27, kFeedArtRowBarrierDY = 35;

// Adds the art's texture and sprites (names "hud_feed_...") to the bank written as bank 2.
void feed_art_add_sprites(SprWriteBank& bank);
// The pilot rows' icons at their own ids in the common bank: the places 1..10 (1st to 3rd
// on gold, silver and bronze discs: the wave ranking's and the defeat window's; 4th to 10th
// on grey) and the console teammates' member numbers 1..5 (on a light square), each
// FEED_ART_ICON_PX square with its figure (label font, black) centred. Into records no other
// art holds; added after the other arts, so no other sprite's id moves. False without a font.
struct FitFont;
constexpr int FEED_ART_ICON_PX = 18, FEED_ART_ICON_FIGURE = 14;
enum : uint32_t {
    FEED_ART_GOLD = 0xFFE8C040u,
    FEED_ART_SILVER = 0xFFC8C8D0u,
    FEED_ART_BRONZE = 0xFFC07840u,
    FEED_ART_PLACE = 0xFF909090u,
    FEED_ART_MEMBER = 0xFFE0F0FFu,
};
// The place icons' ids, 1st first, and the member numbers' first id.
extern const uint32_t kFeedArtPlaceIcons[10];
// The result scenes' own-team place icons from the 4th: 4th..9th, then the 10th (which
// stands for the places after it); the other team's are those of kFeedArtPlaceIcons.
extern const uint32_t kFeedArtOwnPlaceIcons[7];
constexpr uint32_t kFeedArtMemberIcons = 0x20514u;
bool feed_art_add_row_icons(SprWriteBank& bank, FitFont* (*font_of)(int file));
// `scenes` (layout bank 2) padded with empty scenes so that the feed (2), banner and
// information panel (3), announcement (14), radio (19) and quit button (47) scenes land at
// their indexes; scenes already there are replaced.
std::vector<AetWScene> feed_art_layout_bank(std::vector<AetWScene> scenes);
