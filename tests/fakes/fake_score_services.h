// Score services for callers' tests: records every score event and total handed to
// scoring, and answers the schedule and sprite questions from writable values. Install
// with install_score_services(&fake) and uninstall with null.
#pragma once
#include <string>
#include <vector>

#include "score/score_services.h"

class FakeScoreServices : public NullScoreServices {
public:
    struct Call {
        ScoreKind kind;
        PlayerId player;
        int a, b;
    };
    std::vector<Call> counts;
    std::vector<std::string> calls;  // the other operations, by name
    int active_event = 0;            // answer of event_sched_find_active
    bool check = false;              // answer of score_check

    int event_sched_find_active(uint32_t, int, uint32_t) override { return active_event; }
    void score_set_player_points(PlayerId, const ScorePoints&) override { calls.push_back("score_set_player_points"); }
    void score_set_player_ext(PlayerId, const ScoreExt&) override { calls.push_back("score_set_player_ext"); }
    void score_count_destroy_event(PlayerId, uint32_t, int, int) override {
        calls.push_back("score_count_destroy_event");
    }
    void count_score(ScoreKind kind, PlayerId player, int a, int b) override { counts.push_back({kind, player, a, b}); }
    void count_score_team_aether(PlayerId, int) override { calls.push_back("count_score_team_aether"); }
    void count_score_distance(PlayerId, float, bool) override { calls.push_back("count_score_distance"); }
    void score_prepare_stalemate() override { calls.push_back("score_prepare_stalemate"); }
    bool score_check(PlayerId) override { return check; }
    int rank_sprite(int rank) override { return 131392 - (rank < 0 ? 0 : rank > 45 ? 45 : rank); }
};
