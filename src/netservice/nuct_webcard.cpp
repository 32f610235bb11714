// Web card data merged into a save record.
#include "netservice/nuct_webcard.h"

#include <cstring>
#include <ctime>

#include "base/bytes.h"
#include "base/datetime.h"
#include "card/cardrec.h"
#include "model/avatar.h"
#include "netservice/netservice_imports.h"
#include "netservice/nupl_cardcmds.h"

using namespace bytes;

namespace {

constexpr int kTextBytes = 44;
// Save-record places of the customise data (the record's "custom" block).
constexpr int kRobotUnits = 276, kAvatarItems = 292, kSoldierArms = 304, kChipItems = 336, kEmblems = 368,
              kNickParts = 432, kRequestArms = 436, kMouse = 440, kVolume = 441, kPersonalFlag = 442;

void put_text(uint8_t* at, const std::string& s) {
    std::memset(at, 0, kTextBytes);
    std::memcpy(at, s.data(), s.size() < size_t(kTextBytes) ? s.size() : size_t(kTextBytes));
}

// The preset of `code` as the save record's six avatar items; false (items kept) when
// there is none.
bool avatar_from_preset(int code, uint8_t* save) {
    if (code < 0 || code > AVATAR_CODE_MAX) return false;
    const uint16_t* p = avatar_preset_get(code);
    if (!p) return false;
    uint16_t codes[AVATAR_PARTS], ids[AVATAR_PARTS];
    std::memcpy(codes, p, sizeof codes);
    netservice_imports().avatar_items_from_codes(codes, ids);
    for (int i = 0; i < AVATAR_PARTS; ++i) put_u16le(save + kAvatarItems + 2 * i, ids[i]);
    return true;
}

void copy_custom_block(const NuplCardInfo& in, uint8_t* save) {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 2; ++j) put_u16le(save + kRobotUnits + 4 * i + 2 * j, in.robot_units[i][j]);
    for (int i = 0; i < AVATAR_PARTS; ++i) put_u16le(save + kAvatarItems + 2 * i, in.avatar_items[i]);
    for (int k = 0; k < 4; ++k)
        for (int j = 0; j < 4; ++j) put_u16le(save + kSoldierArms + 8 * k + 2 * j, in.soldier_arms[k][j]);
    for (int i = 0; i < 16; ++i) put_u16le(save + kChipItems + 2 * i, in.chip_items[i]);
    auto put_part = [save](int m, const NuplEmblemPart& p) {
        put_u16le(save + kEmblems + 4 * m, p.id);
        save[kEmblems + 4 * m + 2] = p.a;
        save[kEmblems + 4 * m + 3] = p.b;
    };
    for (int e = 0; e < 7; ++e)
        for (int p = 0; p < 2; ++p) put_part(2 * e + p, in.emblem_parts[e][p]);
    if (in.clan_id != 0)  // the eighth emblem is the clan's
        for (int p = 0; p < 2; ++p) put_part(14 + p, in.clan_emblem[p]);
    for (int i = 0; i < 2; ++i) put_u16le(save + kNickParts + 2 * i, in.nick_name_parts[i]);
    put_u16le(save + kRequestArms, in.request_arms);
    save[kMouse] = in.personal_mouse;
    save[kVolume] = in.personal_volume;
    put_u16le(save + kPersonalFlag, in.personal_flag);
}

}  // namespace

bool nuct_apply_web_card_data(const NuplCardInfo& info, uint8_t* save) {
    if (!save) return false;
    put_text(save + cardofs::SAVE_NAME, info.name);
    put_text(save + cardofs::SAVE_NICK, info.nick_name);

    const uint8_t flags = uint8_t(info.merge_flag);
    const int8_t code = int8_t(save[cardofs::SAVE_AVATAR_CODE]);
    if (flags & 2) {
        if (avatar_from_preset(code, save)) save[cardofs::SAVE_AVATAR_BYTE] = 0;
    } else {
        // A negative setting keeps the current avatar.
        const int8_t want = int8_t(info.avatar_type);
        if (want >= 0 && want != code) {
            save[cardofs::SAVE_AVATAR_CODE] = uint8_t(want);
            avatar_from_preset(want, save);
            put_u32le(save + cardofs::SAVE_AVATAR_WORD, 0);
        }
    }
    if (flags & 1)
        for (int i = 0; i < 2; ++i)
            if (info.nick_name_parts[i] != 0) put_u16le(save + kNickParts + 2 * i, info.nick_name_parts[i]);

    // Only the items the web service may grant take the web's ownership bit.
    uint8_t web_owned[CSTM_OWNED_BYTES] = {};
    std::memcpy(web_owned, info.owned_items, sizeof info.owned_items);
    std::memcpy(web_owned + sizeof info.owned_items, info.owned_avatars, sizeof info.owned_avatars);
    uint8_t owned[CSTM_OWNED_BYTES];
    std::memcpy(owned, save + cardofs::SAVE_OWNED, sizeof owned);
    const NetserviceImports& items = netservice_imports();
    for (int id = 1; id <= CSTM_ITEM_LAST; ++id)
        if (items.item_flags(uint16_t(id)) & CSTM_ITEM_WEB_SETTABLE)
            items.item_set_owned(uint16_t(id), items.item_is_owned(uint16_t(id), web_owned), owned);
    std::memcpy(save + cardofs::SAVE_OWNED, owned, sizeof owned);

    // The web time is the title server's local time (UTC+9).
    const int64_t web_time = timegm_utc(info.web_time) - 9 * 3600;
    const int64_t saved_time = int32_t(get_u32le(save + cardofs::SAVE_WEB_DATE));
    if (web_time <= saved_time) return false;
    copy_custom_block(info, save);
    return true;
}
