// Four players on the fake player services (0 and 1 on team 0, 2 and 3 on team 1;
// player 0 is this cabinet's own, 0 and 1 are simulated here). What scoring shows and
// plays is read back from the real HUD notice feed and the sound layer.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/test_players.h"
#include "score/score.h"
#include "score/score_env.h"
#include "score/score_events.h"

struct NoticeCall {
    int kind;          // the feed's notice kind (style)
    std::string text;  // the notice line as the feed composed it
    int player, value;
    uint32_t flags;
};

// The notices posted and the last cue requested since the last clear.
struct ScoreCalls {
    std::vector<NoticeCall> notices() const;
    bool noticed(const char* text) const;  // a posted line holds the text
    int last_sound() const;                // -1 none
    void clear();
};
ScoreCalls& score_calls();

class ScorePlayers : public TestPlayers {
public:
    // Records in the mask take part in the battle, the others are empty.
    void set_present(uint32_t mask) {
        for (int i = 0; i < kPlayerCount; ++i) {
            PlayerWork& w = records[size_t(i)];
            const bool on = (mask >> i) & 1u;
            w.state = on ? 5 : 0;
            w.flags = on ? (w.flags | pflag::ENTERED) : (w.flags & ~pflag::ENTERED);
        }
    }
    // Records in the mask are computer-driven bots (this cabinet's own pilot never counts as one).
    void set_cpu(uint32_t mask) {
        for (int i = 0; i < kPlayerCount; ++i) {
            PlayerWork& w = records[size_t(i)];
            const bool on = (mask >> i) & 1u;
            w.flags = on ? (w.flags | pflag::CPU) : (w.flags & ~pflag::CPU);
            w.bot_index = on ? i : -1;
        }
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
