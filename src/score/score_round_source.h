// The End upload's round result from the scoring tally's battle report.
#pragma once

class NuctRoundSource;

// The network-service controller takes the round through it (nuct_install_round_source).
NuctRoundSource& score_round_source();
