// The event forms' score counts: each factor reaches its counter on the subject's record,
// version 4 reads its 32-bit value as a float where the count takes an amount, and the
// two factors every cabinet hears count only for the players run here.
#include <cstring>

#include "base/bytes.h"
#include "score_fixture.h"

namespace {

struct FormCase {
    const char* name;
    bool v4;
    int factor, object;
    int32_t param;
    int32_t ScoreRecord::*counter;
};

int32_t bits(float f) { return int32_t(bytes::f32_bits(f)); }

}  // namespace

TEST_F(ScoreTest, EventFormsReachTheirCounters) {
    const FormCase cases[] = {
        {"capture", false, 6, 0, 0, &ScoreRecord::captures},
        {"capture by the other", false, 7, 0, 0, &ScoreRecord::captures},
        {"shutdown", false, 8, 0, 0, &ScoreRecord::shutdowns},
        {"kill assist", false, 3, 2, 0, &ScoreRecord::assists},
        {"assist of a kind", false, 36, 2, 1, &ScoreRecord::assists},
        {"friend kill", false, 4, 1, 0, &ScoreRecord::friend_kills},
        {"plant defence", false, 10, 0, 0, &ScoreRecord::plant_defences},
        {"base defence", false, 10, 0, 1, &ScoreRecord::base_defences},
        {"back attack thwarted", false, 29, 0, 0, &ScoreRecord::backattack_thwarts},
        {"detector capture", false, 45, 0, 0, &ScoreRecord::detector_captures},
        {"detector shutdown", false, 48, 0, 0, &ScoreRecord::detector_shutdowns},
        {"reversal assist", false, 50, 0, 0, &ScoreRecord::reversal_assists},
        // 3.5 repair steps of 4000 as a float in the 32-bit value.
        {"repair amount", true, 2, 1, bits(3.5f * 4000), &ScoreRecord::repairs},
        {"revive", true, 1, 1, 0, &ScoreRecord::revives},
    };
    for (const FormCase& c : cases) {
        SCOPED_TRACE(c.name);
        setup_records();
        const int before = rec(0).*c.counter;
        if (c.v4) score_count_arise_event4(c.factor, 0, c.object, c.param);
        else score_count_arise_event(c.factor, 0, c.object, c.param);
        EXPECT_GT(rec(0).*c.counter, before);
    }
    // An integer read as the float would be a tiny amount: no repair step.
    setup_records();
    score_count_arise_event4(2, 0, 1, 14000);
    EXPECT_EQ(rec(0).repairs, 0);
}

TEST_F(ScoreTest, EventFormsHeardEverywhereCountOnlyForPlayersRunHere) {
    // Driving: the driver (object) and the passenger (subject) count where they are run.
    setup_records();
    score_count_arise_event(18, 2, 1, 0);  // player 2 runs on another cabinet
    EXPECT_EQ(rec(1).driver_supports, 1);
    EXPECT_EQ(rec(2).driver_bonuses, 0);
    // The stalemate breaker's team mates run here within 100 units get the bonus.
    for (float away : {100.0f, 100.01f}) {
        SCOPED_TRACE(away);
        setup_records();
        for (int i = 0; i < 4; ++i) players.records[size_t(i)].flags |= pflag::ENTERED;
        players.records[1].pos = Vec3{0, 0, 0};
        players.records[0].pos = Vec3{away, 0, 0};
        players.records[2].pos = Vec3{1, 0, 0};  // the other team
        score_count_arise_event(40, 1, 0, 2);
        EXPECT_EQ(rec(0).stalemate_bonus_pts, away <= 100.0f ? 3 : 0);
        EXPECT_EQ(rec(1).stalemate_bonus_pts, 0);  // not the breaker itself
        EXPECT_EQ(rec(2).stalemate_bonus_pts, 0);
    }
}
