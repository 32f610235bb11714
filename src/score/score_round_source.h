// The End upload's round result from the scoring tally's battle report.
#pragma once

struct NuplRoundResult;

// False when no round was played since the last clear; a null out only asks.
bool score_round_result(NuplRoundResult* out);
void score_round_clear();
