// Merging what a player set on the web service into the save record of a card that is
// registered there (the card entry screen calls it after Cardinfo). The customise item
// table and the avatar presets belong to their own owners and are reached through one
// narrow seam each; until those are installed no item is web-settable and no preset
// exists, so ownership and avatar items stay as the save record holds them.
#pragma once
#include <cstdint>

struct NuplCardInfo;

constexpr uint32_t CSTM_ITEM_WEB_SETTABLE = 0x400000;  // item row flag
constexpr int CSTM_ITEM_LAST = 18526;                   // highest item id
constexpr int CSTM_OWNED_BYTES = 756;                   // item-ownership block
constexpr int AVATAR_PARTS = 6;
constexpr int AVATAR_CODE_MAX = 20;

class WebItemTable {
public:
    virtual ~WebItemTable() = default;
    virtual uint32_t item_flags(int id) = 0;  // 0 for an id without a row
    virtual bool item_is_owned(int id, const uint8_t (&block)[CSTM_OWNED_BYTES]) = 0;
    virtual void item_set_owned(int id, bool owned, uint8_t (&block)[CSTM_OWNED_BYTES]) = 0;
    // A preset's part codes as avatar item ids.
    virtual void avatar_parts_from_codes(const uint16_t (&codes)[AVATAR_PARTS], uint16_t (&ids)[AVATAR_PARTS]) = 0;
};

class AvatarPresetTable {
public:
    virtual ~AvatarPresetTable() = default;
    // The six part codes of avatar code 0..20; null when there is no such preset.
    virtual const uint16_t* avatar_preset_get(int code) = 0;
};

WebItemTable& web_item_table();                 // never null
void install_web_item_table(WebItemTable* t);   // start-up; null restores "no item flagged"
AvatarPresetTable& avatar_presets();            // never null
void install_avatar_presets(AvatarPresetTable* t);  // start-up; null restores "no preset"

// The web data of `info` merged into the 2260-byte save record. False without a save
// record, or when the web data is not newer than the save record's web date (then the
// customise block was not taken; names, avatar, the two nick-name parts and the
// web-settable ownership bits were merged all the same).
bool nuct_apply_web_card_data(const NuplCardInfo& info, uint8_t* save);
