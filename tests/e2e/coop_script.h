// The co-operative credit's shared fixtures: the demo parameters in a cabinet's backup memory
// and the input script of the demo card's raid from the mode select's co-operative entry on.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "card/cardrec.h"
#include "e2e/card_script.h"
#include "screens/modeselect/ms_art.h"

// The demo general parameters (events, the co-operative rule) as the title server's
// download stores them, without the events of `dropped`, and with `edit`'s changes to the
// block before it is stored. While the program is not running.
void store_demo_parameters(const std::string& root, const std::vector<uint16_t>& dropped = {},
                           const std::function<void(uint8_t* block)>& edit = {});

// The rule a demo event's battles are played by, in a general parameter block.
uint8_t* demo_event_rule(uint8_t* block, uint16_t event_id);

// Removes the serial links a program run left under the storage root: their terminals are gone
// and may since belong to another program, so a reader started on them talks to a stranger.
// The next run makes its own.
void drop_serial_links(const std::string& root);

// A touch on a design rectangle of the mode select, at its centre.
std::string ms_touch(long frame, const MsArtRect& r);

// The card's check, "use the card", the PIN and the game points; on to the mode select, the
// co-operative entry, its information page captured (`d`/coop_info.ppm) and its join, and
// the wait for the battle (its sortie captured as sortie.ppm).
std::string coop_script(const std::string& d, const CardEntryOptions& entry = {});

constexpr int kCoopExpCaptures = 3;  // the experience page once counted, 4 frames apart

// The co-operative credit to its end: the join as above, the sortie onto the pilot's core,
// the raid captured twice (raid_K.ppm), its results (result_0.ppm), the experience page
// (coop_exp_K.ppm), the prize page (coop_prize.ppm) and the mode select after (after.ppm);
// each results page is waited for as it opens.
std::string raid_script(const std::string& d, const CardEntryOptions& entry = {});

// The battle reward the tally credited as plain experience (0 when it credited none): the
// card's co-operative experience grows by the experience page's gain plus this.
int logged_battle_reward(const std::string& log);

// The card's co-operative experience after a credit: the experience before, the results'
// gain less each level passed (a union level L takes 30 x (L + 7) points, levels from 0),
// then the tally's battle reward on top.
int64_t expected_card_experience(int32_t before, int level_before, int level_after, int gained, int reward);

// The pilot's co-operative experience on a card record, and its union level (from 0).
int32_t card_coop_experience(const CardRecord& card, int* level);
