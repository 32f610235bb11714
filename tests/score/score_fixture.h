// Four players on the fake player services (0 and 1 on team 0, 2 and 3 on team 1;
// player 0 is this cabinet's own, 0 and 1 are simulated here). What scoring shows and
// plays is read back from the real HUD notice feed and the sound layer.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_player_services.h"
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

class ScorePlayers : public FakePlayerServices {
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
    uint32_t cpu_mask = 0;
    int grade[kPlayerCount] = {};
    int index(PlayerId id) const { return resolve_player_index(id, player_system().id_context()); }
    bool is_player_cpu(PlayerId id) override {
        const int i = index(id);
        return i >= 0 && ((cpu_mask >> i) & 1);
    }
    bool is_player_bot(PlayerId id) override { return is_player_cpu(id); }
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
