// The counted credits' shared steps: a class-5 pilot's card, the credit's script from the
// attract back to the attract through one mode-select entry's battle, and the stand-ins'
// run of such credits with the card decoded before and after.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "card/carddump.h"
#include "e2e/program.h"

// A registered card (with a robot) whose record holds the given bytes (offset, value).
bool write_card_with(const std::string& card, uint32_t id, std::initializer_list<std::pair<size_t, uint8_t>> bytes);
// A registered card of a class-5 pilot (a rank-zero pilot's network battle would be the
// beginners' battle, offered the tutorial first).
bool write_class5_card(const std::string& card, uint32_t id);

// The text of a field of a recorded request: "{...}" for an array (the key ends in "={"),
// else the value up to the next separator.
std::string request_field(const std::string& text, const std::string& key);

// One credit of the card from the attract back to the attract, its frames moved by `base`:
// the mode select's entry `entry` (1 nationwide, 4 event: its page's join, 5 clan), the lobby and the set-up, the
// sortie onto the pilot's core, the battle to its results, the mode select again and the
// credit's end. Captures in `d`, tagged: select, lobby, battle, result, select_after, attract;
// with `result_pages`, that many more of the results 100 frames apart (result<tag>_1, _2, ...).
std::string counted_credit_script(const std::string& d, long base, const std::string& tag, int entry, int result_pages = 0);

// The stand-ins (matching servers, title server with its data, `cardinfo` its card
// information answer, --rule0 60) and the program with `script` for the card in `d`/pilot.card;
// the card goes in once the matching ping is answered and again for each further credit
// (`credits` in all, each ending at its attract capture). The requests are kept in
// `d`/nsrecord; the card's fields before are in `before`.
struct CountedRun {
    ProgramRun run;
    std::vector<CardField> before, after;
    std::string end;                // the last End the title server took
    std::vector<std::string> ends;  // every End it took, in order
};
// `cabinet`: the program's cabinet argument ("-pN"), a number no other test takes, so that
// the matching ping's fixed local port is free while other runs share the machine.
// `title_extra`: more of the stand-in title server's options; `attend_extra`: lines added to its
// attend answer's data.
CountedRun run_counted_credits(Program& p, const std::string& cabinet, const std::string& cardinfo, const std::string& script,
                               int credits, const std::vector<std::string>& title_extra = {},
                               const std::string& attend_extra = {});

// The battle rewards the tally credited as experience ("score: battle reward N"), and how many.
int logged_rewards(const std::string& log, int* count);
