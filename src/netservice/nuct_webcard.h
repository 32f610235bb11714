// Merging what a player set on the web service into the save record of a card that is
// registered there (the card entry screen calls it after Cardinfo). The avatar presets are
// the avatar data's; the customise item table, a higher layer's, is reached through the
// network service's imports (without it no item is web-settable, so ownership stays as the
// save record holds it).
#pragma once
#include <cstdint>

struct NuplCardInfo;

constexpr uint32_t CSTM_ITEM_WEB_SETTABLE = 0x400000;  // item row flag
constexpr int CSTM_ITEM_LAST = 18526;                   // highest item id
constexpr int CSTM_OWNED_BYTES = 756;                   // item-ownership block
constexpr int AVATAR_PARTS = 6;
constexpr int AVATAR_CODE_MAX = 20;

// The web data of `info` merged into the 2260-byte save record. False without a save
// record, or when the web data is not newer than the save record's web date (then the
// customise block was not taken; names, avatar, the two nick-name parts and the
// web-settable ownership bits were merged all the same).
bool nuct_apply_web_card_data(const NuplCardInfo& info, uint8_t* save);
