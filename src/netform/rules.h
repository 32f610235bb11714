// Per-kind hooks of the generated form classes, for the kinds that need them:
//   int nfk::rule(const NfStruct_<K>&)   validation (0 valid, -n the n-th checked
//                                        element out of range); default 0
//   void nfk::defaults(NfStruct_<K>&)    payload values other than zero, applied by
//                                        clear() and so by construction; default none
// A kind gets a hook by declaring it here and defining it beside its fields.
// Only netform's own sources include this file.
#pragma once
#include <cstdint>

#include "netform/forms.h"

namespace nfk {

// Counts checked elements in declaration order and remembers the first that is
// out of range, so a rule reads as a list of range checks.
class RuleCheck {
public:
    template <class T, class L>
    RuleCheck& range(T v, L lo, L hi) {
        ++n_;
        if (result_ == 0 && (v < T(lo) || v > T(hi))) result_ = -n_;
        return *this;
    }
    template <class T, size_t N, class L>
    RuleCheck& range(const T (&a)[N], L lo, L hi) {
        for (const T& e : a) range(e, lo, hi);
        return *this;
    }
    int result() const { return result_; }

private:
    int n_ = 0;
    int result_ = 0;
};

// Matching, game setting and game server (kinds 0..93).
int rule(const NfStruct_MatchReq& f);
int rule(const NfStruct_MatchReqExt& f);
int rule(const NfStruct_MatchReqExt2& f);
int rule(const NfStruct_MatchReqExt3& f);
int rule(const NfStruct_MatchResult& f);
int rule(const NfStruct_MatchServerPlayerInfo& f);
int rule(const NfStruct_GameRule& f);
int rule(const NfStruct_GsmSelectTeamReq& f);
int rule(const NfStruct_GsmSelectTeamSitu& f);
int rule(const NfStruct_GsmSelectTeamResult& f);
int rule(const NfStruct_Master& f);

// Lobby and matching (kinds 94..100): only the two matching forms check a field.
int rule(const NfStruct_MatchResult2& f);
int rule(const NfStruct_MatchReqExt4& f);

}  // namespace nfk
