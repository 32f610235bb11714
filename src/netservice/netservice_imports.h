// The network service's imports: the play-end upload reads the round the scoring tally (in the
// battle layer above) kept of the last battle, and clears it once the title server took it.
// Defaults are the answers of a program without the battle: no round played. Start-up puts the
// real ones in (netservice_install.cpp). Tests replace them (tests/support/scoped_imports.h).
#pragma once

struct NuplRoundResult;

struct NetserviceImports {
    bool (*round_result)(NuplRoundResult* out);  // false: no round since the last clear
    void (*clear_round_result)();
};
NetserviceImports& netservice_imports();
const NetserviceImports& netservice_imports_defaults();

// Start-up: the check of each entry (netservice_install.cpp).
class ImportsRows;
void netservice_imports_check(ImportsRows& rows);
