// Where the play-end upload finds the round the player just finished. The scoring
// tally owns that record; until it installs its source no round was played, and the
// End says so. The controller reads the round for the send and clears it only once the
// title server acknowledged the End.
#pragma once

struct NuplRoundResult;

class NuctRoundSource {
public:
    virtual ~NuctRoundSource() = default;
    // False when no round was played since the last clear.
    virtual bool round_result(NuplRoundResult* out) = 0;
    virtual void clear_round_result() = 0;
};

NuctRoundSource& nuct_round_source();                // never null
void nuct_install_round_source(NuctRoundSource* s);  // start-up; null restores "no round"

// The controller's hooks, forwarding to the installed source.
bool nuct_round_result_hook(NuplRoundResult* out);
void nuct_round_clear_hook();
