// The pilot's robot from the player data.
#include "player/pilot_robot.h"

#include "card/custom_fields.h"
#include "card/card_services.h"
#include "card/pdata.h"
#include "netform/forms.h"
#include "player/player.h"

bool player_data_robot(CustomData* cd) {
    const PlayerData& pd = pdata_current();
    // Tested before the copy, so cd keeps its contents on failure.
    if (pd.state == 0 || cd_part(pd.custom, 0) == 0) return false;
    *cd = pd.custom;
    return true;
}

bool pilot_custom_data(int player, CustomData* cd) {
    // The local index is -1 when no player is set; the test for player >= 0 keeps an id of -1 from
    // matching it.
    return player >= 0 && player == get_local_player_index() && player_data_robot(cd);
}

bool player_pilot_profile(NetForm_GameIn5& f) {
    CustomData cd{};
    if (!player_data_robot(&cd)) return false;
    // Part in the low 16 bits, colour above: part 5 with colour 2 gives 0x00020005.
    for (int k = 0; k < 4; ++k) f.rob_parts[k] = uint32_t(cd_part(cd, k)) | uint32_t(cd_colour(cd, k)) << 16;
    for (int k = 0; k < 6; ++k) f.avatar[k] = cd_avatar(cd, k);
    for (int set = 0; set < 4; ++set)
        for (int slot = 0; slot < 4; ++slot) f.arms[set][slot] = cd_arms(cd, set, slot);
    for (int k = 0; k < 16; ++k) f.chip[k] = cd_chip(cd, k);
    return true;
}
