// The input script of a networked credit: shared by the runs of several cabinets.
#pragma once
#include <string>

// Coins, the entry (without a card, or the card's check, "use the card", the stand-in title
// server's PIN of every test card and the game points), the tutorial offer's skip, the mode
// select; then the solo credit's script with the in-shop panel's start instead of the solo
// panel's, and the lobby's entry wait allowed for; with a team (0 or 1), the team selection's
// choice of it; with start_lobby, the lobby's start pressed and confirmed. Captures into `dir`
// as the solo credit's (the run is over at its attract.ppm).
std::string networked_credit_script(const std::string& dir, bool card, int team = -1, bool start_lobby = false);
