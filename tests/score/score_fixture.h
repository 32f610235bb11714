// Four players on the fake player services (0 and 1 on team 0, 2 and 3 on team 1;
// player 0 is this cabinet's own, 0 and 1 are simulated here) and the score links
// recorded for the assertions.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_player_services.h"
#include "score/score.h"
#include "score/score_env.h"
#include "score/score_events.h"

struct NoticeCall {
    int kind;  // -1 for a text notice
    std::string text;
    int player, value;
    uint32_t flags;
};

struct ScoreCalls {
    std::vector<NoticeCall> notices;
    std::vector<int> sounds;
    std::vector<int> messages;  // communication message ids
    std::vector<uint32_t> error_flags;
    std::vector<std::vector<int>> arise;  // player, kind, subject, object
    void clear() { *this = ScoreCalls(); }
};
ScoreCalls& score_calls();

class ScorePlayers : public FakePlayerServices {
public:
    uint32_t present_mask = 0xF;
    uint32_t cpu_mask = 0;
    int cls[kPlayerCount] = {};
    int grade[kPlayerCount] = {};
    int index(PlayerId id) const { return resolve_player_index(id, ctx); }
    bool is_player_present(PlayerId id) override {
        const int i = index(id);
        return i >= 0 && ((present_mask >> i) & 1);
    }
    bool is_player_cpu(PlayerId id) override {
        const int i = index(id);
        return i >= 0 && ((cpu_mask >> i) & 1);
    }
    bool is_player_bot(PlayerId id) override { return is_player_cpu(id); }
    int get_player_class(PlayerId id) override {
        const int i = index(id);
        return i < 0 ? 0 : cls[i];
    }
    int get_player_grade(PlayerId id, int) override {
        const int i = index(id);
        return i < 0 ? 0 : grade[i];
    }
};

class ScoreTest : public ::testing::Test {
protected:
    ScorePlayers players;
    void SetUp() override;
    void TearDown() override;
    // Sets up the four records again (after the environment changed).
    void setup_records();
    ScoreRecord& rec(int id) { return *score_record(id); }
};
