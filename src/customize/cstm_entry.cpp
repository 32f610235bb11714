/*
 * Works out which customisation a player's robot is built from and hands it on as parts, colours,
 * arms or a whole record. The lookups prefer the pilot's player data, fall back on the entry
 * profile in PlayerWork, and use the starting set for a negative player number. The battle-side
 * calls first pass the player through cstm_player_owner, which turns a player with neither source
 * into -1, so they land on the starting set instead of an unfilled profile. Nothing is cached
 * here: a call reads the sources again.
 */
#include "customize/cstm_entry.h"

#include "arms/arms.h"
#include "arms/armstable.h"
#include "base/log.h"
#include "customize/bot_fill_custom.h"
#include "card/custom_fields.h"
#include "card/pdata.h"
#include "customize/cstm_table.h"
#include "customize/custom_data.h"
#include "customize/robot_assembly.h"
#include "enemy/ene_data.h"
#include "player/pilot_robot.h"
#include "player/player.h"
#include "player/player_work.h"

// The defaults go in first; the fix of wrong item kinds runs when bot_fill_custom reports that it
// filled the record for the ace.
void cstm_starting_custom_data(int player, CustomData* cd) {
    cstm_custom_data_init(cd);
    if (player == CSTM_ACE_OWNER && bot_fill_custom(ene_get_battle_enemy_mode(), cd)) cstm_custom_data_fix_kinds(cd);
}

int cstm_entry_shown_arms(int player, int slot) {
    if (slot < 0 || slot > 3) return ARMS_NONE;
    uint16_t item = 0;
    CustomData pilot{};
    if (pilot_custom_data(player, &pilot)) {
        item = cd_arms(pilot, 0, slot);
    } else if (player >= 0) {
        const PlayerWork* p = get_player_work(player);
        item = p ? p->entry.arms[0][slot] : 0;
    } else {
        CustomData cd{};
        cstm_starting_custom_data(player, &cd);
        item = cd_arms(cd, 0, slot);
    }
    const CustomItem* it = cstm_get_item(item);
    // The comparison is unsigned, so a value from ARMS_NONE up becomes ARMS_NONE and the cast to
    // int stays in range.
    return it && (it->kind_word & CSTM_KIND_ARMS) && it->kind_value < uint32_t(ARMS_NONE) ? int(it->kind_value)
                                                                                          : ARMS_NONE;
}

bool cstm_entry_custom_parts(int player, uint16_t items[4][2]) {
    CustomData pilot{};
    if (pilot_custom_data(player, &pilot)) {
        for (int k = 0; k < 4; ++k) {
            items[k][0] = cd_part(pilot, k);
            items[k][1] = cd_colour(pilot, k);
        }
        return true;
    }
    if (player >= 0) {
        const PlayerWork* p = get_player_work(player);
        if (!p) return false;
        for (int k = 0; k < 4; ++k) {
            // The profile interleaves part and colour: unit 2 has its part at index 4 and its
            // colour at 5.
            items[k][0] = p->entry.rob_parts[2 * k];
            items[k][1] = p->entry.rob_parts[2 * k + 1];
        }
        return true;
    }
    CustomData cd{};
    cstm_starting_custom_data(player, &cd);
    for (int k = 0; k < 4; ++k) {
        items[k][0] = cd_part(cd, k);
        items[k][1] = cd_colour(cd, k);
    }
    return true;
}

bool cstm_entry_custom_data(int player, CustomData* out) {
    if (!cstm_custom_data_init(out)) return false;
    if (player < 0) {
        cstm_starting_custom_data(player, out);
        return true;
    }
    if (pilot_custom_data(player, out)) return true;
    const PlayerWork* p = get_player_work(player);
    if (!p) return false;
    // The eight 16-bit words are the four part and colour pairs, laid over the record initialised
    // above. The arms follow as four slots per set: set 2, slot 1 is word 9, so 18 bytes past
    // ARMS.
    for (int k = 0; k < 8; ++k) cd_set_u16(*out, cdoff::UNITS + 2 * size_t(k), p->entry.rob_parts[k]);
    for (int set = 0; set < 4; ++set)
        for (int slot = 0; slot < 4; ++slot)
            cd_set_u16(*out, cdoff::ARMS + 2 * size_t(4 * set + slot), p->entry.arms[set][slot]);
    return true;
}

// The entry profile's owner when the profile is valid (remote players and bots set up), else
// no player (the starting set).
int cstm_player_owner(int player) {
    const PlayerWork* p = get_player_work(player);
    CustomData pilot{};
    return p && (p->entry.valid || pilot_custom_data(player, &pilot)) ? player : -1;
}

bool cstm_player_robot_parts(int player, uint16_t items[4][2]) {
    if (!cstm_entry_custom_parts(cstm_player_owner(player), items)) return false;
    if (player >= 0 && player == get_local_player_index()) {
        CustomData pilot{};
        // Pairs set apart by commas: eight numbers joined by single marks read to the log's
        // masking as an access code.
        log_print(13, "battle: the pilot's robot (player %d, %s): parts and colours %u/%u, %u/%u, %u/%u, %u/%u\n", player,
                  pilot_custom_data(player, &pilot) ? "player data" : "starting set", items[0][0], items[0][1],
                  items[1][0], items[1][1], items[2][0], items[2][1], items[3][0], items[3][1]);
    }
    return true;
}

bool cstm_player_robot_assembly(int player, RobotAssembly* out) {
    CustomData cd{};
    if (!out || !cstm_entry_custom_data(cstm_player_owner(player), &cd)) return false;
    robot_assembly_build_custom(cd, 0, out);
    return true;
}

bool cstm_player_robot_loadout(int player, ArmsLoadout& out) {
    const int owner = cstm_player_owner(player);
    out = ArmsLoadout{};
    out.count = 4;
    // A slot without a usable arms item holds ARMS_NONE, so the count stays 4 and positions keep
    // their meaning.
    for (int k = 0; k < 4; ++k) out.arms[k] = cstm_entry_shown_arms(owner, k);
    return true;
}
