// The round source of the play-end upload and its "no round" default.
#include "netservice/nuct_round.h"

namespace {

class NoRound final : public NuctRoundSource {
public:
    bool round_result(NuplRoundResult*) override { return false; }
    void clear_round_result() override {}
};

NoRound g_none;
NuctRoundSource* g_source = &g_none;

}  // namespace

NuctRoundSource& nuct_round_source() { return *g_source; }
void nuct_install_round_source(NuctRoundSource* s) { g_source = s ? s : &g_none; }

bool nuct_round_result_hook(NuplRoundResult* out) { return out && g_source->round_result(out); }
void nuct_round_clear_hook() { g_source->clear_round_result(); }
