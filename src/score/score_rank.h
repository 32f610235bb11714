// The score ranking as the HUD and the result screens read it: the table rebuilt by the
// score task every frame, the places and grades, and the best player of a score kind.
// A small header on purpose (no score records).
#pragma once
#include <cstdint>

struct RankEntry {
    int8_t player = -1;
    int8_t place = 0;        // from 0; tied players share it
    int8_t human_place = -1; // from 0 among the human players; -1 for a computer player
    int8_t ties = 0;         // later-inserted players that compared equal to this one
};
struct RankList {
    int16_t count = 0, human_count = 0;
    RankEntry entries[24];
};
// Lists 0 and 1 are the teams, list 2 all players; best first.
struct RankTable {
    RankList lists[3];
};

// The table of the current frame (all lists empty while no battle runs).
const RankTable& score_rank_table();
bool score_copy_rank_table(RankTable* out);
// The best player of the battle in the overall ranking; -1 without one or when the first
// place is shared (no score yet counts as a tie of everyone).
int score_best_player();
// Place in the overall list / in the player's team list (0-based; -1 when not listed).
// Player ids: 0..23, -2 this cabinet's own player.
int score_overall_place(int id);
int score_team_place(int id);
// 0 S, 1 A, 2 B, 3 anything else (C, no grade, not listed).
int score_grade_of_player(int id);
// The best player of a team (0 or 1) in a score kind 0..5 above the kind's minimum, -1 none.
int score_best_of_team_kind(int team, int kind);
// 1 when a ranks before b, -1 after, 0 equal (criterion 0 normal, 1..4 a category, 5 aether).
int score_compare_players(int a, int b, int criterion);
int score_rank_build(RankTable& table, int criterion);
