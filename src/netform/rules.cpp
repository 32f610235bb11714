// Validation rules of the kinds that check their fields: each is the list of
// range checks in declaration order (see nfk::RuleCheck).
#include "netform/rules.h"

namespace nfk {

int rule(const NfStruct_MatchReq& f) { return RuleCheck().range(f.mode, 0, 1).result(); }
int rule(const NfStruct_MatchReqExt& f) { return RuleCheck().range(f.map_sel_mode, 0, 2).result(); }
int rule(const NfStruct_MatchReqExt2& f) { return RuleCheck().range(f.map_sel_mode, 0, 2).result(); }
int rule(const NfStruct_MatchReqExt3& f) { return RuleCheck().range(f.map_sel_mode, 0, 2).result(); }
int rule(const NfStruct_MatchResult& f) { return RuleCheck().range(f.map_sel_mode, 0, 2).result(); }
int rule(const NfStruct_MatchServerPlayerInfo& f) { return RuleCheck().range(f.match_mode, 0, 1).result(); }
int rule(const NfStruct_GameRule& f) { return RuleCheck().range(f.map_sel_mode, 0, 2).result(); }
int rule(const NfStruct_GsmSelectTeamReq& f) { return RuleCheck().range(f.team, -1, 1).result(); }
int rule(const NfStruct_GsmSelectTeamSitu& f) {
    return RuleCheck().range(f.team, -1, 1).range(f.frame, 0, 24).range(f.frame_not_decided, 0, 24).result();
}
int rule(const NfStruct_GsmSelectTeamResult& f) { return RuleCheck().range(f.team, -1, 1).result(); }
int rule(const NfStruct_Master& f) { return RuleCheck().range(f.master, 0, 23).result(); }
int rule(const NfStruct_MatchResult2& f) { return RuleCheck().range(f.map_sel_mode, 0, 2).result(); }
int rule(const NfStruct_MatchReqExt4& f) { return RuleCheck().range(f.map_sel_mode, 0, 2).result(); }

}  // namespace nfk
