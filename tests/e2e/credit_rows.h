// What a card credit's battles change, by play type, checked on the card decoded before and
// after and on the Ends the stand-in title server took (the table in docs/decisions/score.md).
#pragma once
#include <string>
#include <vector>

#include "card/carddump.h"

// The row of a play type (1..7; for 6 the event's category, whose kinds 3 and 4 are counted).
struct CreditRow {
    bool counted = false;   // the play counters advance
    int row = -1;           // the lifetime row the battle is recorded in (0 general, 1 clan, 2 event, 3 team), -1 none
    bool rated = false;     // the rank points take the battle's logged change
    bool rewarded = false;  // the battle's reward is credited as experience
    bool coop = false;      // the co-operative page moves the experience and the level
};
CreditRow credit_row(int play_type, int event_kind = 0);

// The card's changes over `battles` battles of that row, `log` the program's: the play
// counters, each lifetime row's counters (only the recorded row moves, by one round a battle;
// every other row and, without a row, every row stays), the rank points (rated: the last
// logged "rank points now"; else kept), the experience (by the logged rewards, kept when not
// rewarded; the co-operative row leaves it to its own test) and the level (kept but by the
// co-operative page).
void expect_credit_row(const CreditRow& row, const std::vector<CardField>& before, const std::vector<CardField>& after,
                       int battles, const std::string& log);

// The Ends a stand-in title server recorded in `record_dir` (end.N.txt), in order; only those
// of `card_id` when it is given.
std::vector<std::string> recorded_ends(const std::string& record_dir, long card_id = -1);
// An End's card record by the card dump's names: numbers as they are, arrays as name[i]
// ("total_round[2]"), records inside it left out.
std::vector<CardField> end_card_fields(const std::string& end);
// The End carries the card's stats as the card holds them: every field the card dump and the
// End's card record both name (the per-mode totals, play times, rank points, experience,
// level, materials, honours, ...), compared as numbers.
void expect_end_carries_card(const std::string& end, const std::vector<CardField>& card);
// Whether an End carries a battle's round (its real start time and its score samples).
bool end_has_round(const std::string& end);
// The Ends of `credits` credits of one card with `battles` battles in all (in order): one at
// each card check without a round, exactly one with its round after each battle, the first
// (the first card check's) carrying the card as it was before and the last the card as it
// holds it after the credits.
void expect_credit_ends(const std::vector<std::string>& ends, int credits, int battles, const std::vector<CardField>& before,
                        const std::vector<CardField>& after);
