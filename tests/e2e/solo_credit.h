// The input script of a solo credit from the mode select on, and the cabinet's stored
// battle time it runs with: shared by the runs that play one with and without a card.
#pragma once
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/picture.h"

// The general parameters in the cabinet's backup memory, with the battle time of every rule
// template set and their stage the demo data's (the record the title server's download
// stores). Call before the program starts.
void store_battle_time(const std::string& storage_root, int seconds);
// Ends a fixture's writes to the cabinet's backup memory (committed, closed) and leaves the
// test process's own state as at its start, the general parameters at their defaults.
void close_cabinet_backup();

// From the mode select (the script's line `base wait-mode select ...` comes before): the
// solo battle's entry and start, the sortie onto the pilot's core (kSoloCoreSpot), the
// battle, the results, the mode select again, its end button and the dialog's yes, to the
// attract. Captures into `dir`: exercise, game_setting, sortie_type, sortie_map, battle, result, select, end_dialog
// and attract .ppm; the run is over when the log says "window: frame captured (<dir>/attract.ppm)".
// With `answer_rematch` (a credit whose first results page is the record list with the
// rematch question over it) the question is captured (rematch.ppm), its cancel touched and
// the list captured once the question has closed; else the results are captured as they open.
std::string solo_credit_script(const std::string& dir, long base, bool answer_rematch = false);

// The script's sortie touches both cores, the pilot's own becomes the choice: core k is the
// demo stage's control point k, with its spawn spot at x, z.
constexpr float kSoloCoreSpot[2][2] = {{4.5f, -81.0f}, {4.5f, 81.0f}};

// From the mode select (its wait at `base` comes before): the customise entry, the
// customise menu captured into `dir`/customise.ppm, its leave button, the mode select again,
// waited for at base + kCustomiseScriptLength; a card credit's only (customising needs a card).
constexpr long kCustomiseScriptLength = 215;
std::string customise_script(const std::string& dir, long base);

// The texts in the log in the order given.
testing::AssertionResult in_order(const std::string& log, const std::vector<std::string>& steps);

// The sortie's type page of a pilot on the starting set (a cardless credit's), the first
// type chosen: each of the type's four weapon plates and the requested weapon's plate names
// its weapon legibly where the page's layout puts it.
void expect_sortie_plates_show_the_starting_set(const Picture& type_page);
// The exercise page of a credit whose rules are the demo set's, its in-store panel closed:
// the solo panel's rule row names the rule and its CPU plate the strength (AUTO), legibly.
void expect_exercise_panel_reads(const Picture& exercise);
// The mode select's equipment tab of a pilot on the starting set (no card): the first type's
// four weapons named legibly on its plate.
void expect_equipment_shows_the_starting_set(const Picture& select);
// The game setting screen of a solo battle: the operator's caption under the tip panel reads.
void expect_loading_caption_reads(const Picture& game_setting);
// The loading screen's ranking column as its layout places it (the title over the panels
// listed, top down): each panel's ranking named at its left, its word (the out-of-rank or
// no-data word, "" none) and its total points readable where the panel puts them.
struct RankingPanelShown {
    const char* comp;   // "ranking_zenkoku", "ranking_tenpo", "ranking_eve", "ranking_uni", ...
    const char* word;   // "NO RANK", "NO DATA" or ""
    std::string total;  // the figures (or "---" without data)
};
testing::AssertionResult ranking_column_shows(const Picture& loading, const std::vector<RankingPanelShown>& panels);
// The results' rematch window asks its question, legibly left of its countdown.
testing::AssertionResult rematch_question_legible(const Picture& pic);

// The seconds the frame's time plate shows, each figure read legibly where the plate puts it
// (-1 when one does not read); and the seconds the results' rematch countdown shows,
// its two digits centred on their plate (-1 likewise).
int select_time_read(const Picture& pic);
int rematch_countdown_read(const Picture& pic);

// The rows of the results list that hold `name` legibly (both teams).
int legible_rows(const Picture& pic, const char* name);

// A row of the battle's tally as the log tells it at the battle's end: each team's first and
// the pilot ("battle: team T place N: player P "NAME"[ (the pilot)], score S, kills K, downed D").
struct TallyRow {
    int team = 0, place = 0, player = -1;  // place from 1
    std::string name;
    bool pilot = false;
    int score = 0, kills = 0, downed = 0;
};
std::vector<TallyRow> battle_tally(const std::string& log);
// The results list's row of the tally row's team and place shows its name (a bot's with the
// computer mark), score, kills and downs at their columns (`own_team`, the pilot's, on top).
testing::AssertionResult results_row_shows(const Picture& pic, const TallyRow& row, int own_team);
// The whole check of a credit's results list against its battle: both teams' firsts and the
// pilot are in the tally, the battle scored (a first with points), and the list shows each.
void expect_results_show_the_tally(const std::string& log, const Picture& results);
