// The bot customisation of a preset set over a customise block.
#include "customize/bot_fill_custom.h"

#include "bot/bot_robot_preset.h"
#include "customize/custom_data.h"

bool bot_fill_custom(int set, CustomData* cd) {
    if (!cd || set < 0 || set >= BOT_CUSTOM_SETS) return false;
    // The ace of enemy mode k is the named unit of slot 2k, whose robot is that index's preset.
    BotRobotSetup b;
    bot_setup_robot_by_index(2 * set, &b);
    for (int k = 0; k < 4; ++k) {
        cd_set_u16(*cd, cdoff::UNITS + 4 * size_t(k), b.parts[k][0]);
        cd_set_u16(*cd, cdoff::UNITS + 4 * size_t(k) + 2, b.parts[k][1]);
    }
    for (int k = 0; k < 16; ++k) cd_set_u16(*cd, cdoff::ARMS + 2 * size_t(k), b.arms[k]);
    return true;
}
