// What the application core reads of the current player's data. The player-data
// module installs the real readers; until then (and in tests) these defaults or
// fakes stand in: no card, rank 0, empty blocks.
#pragma once
#include <cstdint>

struct PlayerDataSeam {
    int (*pilot_rank)();                      // byte 1 of word 1299 of the player data
    int (*stats_byte)(int offset);            // a byte of the stats block
    bool (*ranking_block)(int32_t words[24]); // the 96-byte ranking-battle block; false when none
    int (*status_word)();                     // the player data's status word
    int (*game_points)();                     // the current player's game points
    int (*grade_sum)();                       // sum of the pilot's five grade bytes
    uint32_t (*clan_flags)();                 // flags of the clan entry in force (0 when none)
};

void pdata_seam_install(const PlayerDataSeam& seam);
const PlayerDataSeam& pdata_seam();
