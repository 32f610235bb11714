// The scoring seam: the null answers, the fake's record and the real dispatch.
#include <vector>

#include "fake_score_services.h"
#include "score/score_services.h"
#include "score_fixture.h"

// The scoring interface is checked in its three forms: null, fake and real. Installing nullptr
// selects the null object, so callers can use score_services() without testing a pointer. Player
// numbers outside the table must be harmless there.
TEST(ScoreServicesTest, NullAnswersWithGoodAndBadArguments) {
    install_score_services(nullptr);
    ScoreServices& s = score_services();
    EXPECT_EQ(&s, &score_services_null());
    for (int p : {0, -2, 24, -1}) {
        s.count_score(ScoreKind::kill, p, 1, 0);
        s.score_set_player_points(p, ScorePoints{});
        EXPECT_FALSE(s.score_check(p));
    }
    EXPECT_EQ(s.event_sched_find_active(0xFF, 0, 0), 0);
    EXPECT_EQ(s.rank_sprite(46), 0);
    EXPECT_EQ(s.difficulty_sprite(-1), 0);
}

TEST(ScoreServicesTest, FakeRecordsEveryKind) {
    FakeScoreServices fake;
    install_score_services(&fake);
    // The kind number is also passed as the first argument, so counts[5].a being 5 shows that
    // calls are kept in order with their own arguments.
    for (int k = 0; k < kScoreKindCount; ++k) score_services().count_score(ScoreKind(k), 3, k, 1);
    // The fake is a local object, so it must be uninstalled before the test returns or the global
    // would point to a dead object.
    install_score_services(nullptr);
    ASSERT_EQ(int(fake.counts.size()), kScoreKindCount);
    EXPECT_EQ(fake.counts[5].kind, ScoreKind::kill_machine_vehicle);
    EXPECT_EQ(fake.counts[5].a, 5);
}

TEST_F(ScoreTest, RealServicesDispatchToTheEvents) {
    ScoreServices& s = score_services_real();
    s.count_score(ScoreKind::kill, 0, 2, 1);
    EXPECT_EQ(rec(0).kills, 1);
    EXPECT_EQ(rec(0).headshots, 1);
    // Player -2 stands for the own player, so record 0 gets the count.
    s.count_score(ScoreKind::kill_support, -2);
    EXPECT_EQ(rec(0).kill_supports, 1);
    s.count_score(ScoreKind::kill, 24, 2, 0);  // refused
    s.count_score(ScoreKind(999), 0);           // no such kind
    ScorePoints pts;
    pts.battle = 10, pts.conquer = 20, pts.support = 30, pts.kill = 2;
    s.score_set_player_points(2, pts);
    EXPECT_EQ(rec(2).battle_score, 10);
    EXPECT_EQ(rec(2).capture_score, 20);
    EXPECT_EQ(rec(2).contrib_score, 30);
    s.score_set_player_points(0, pts);  // the own player's totals are counted here
    EXPECT_EQ(rec(0).contrib_score, 2);  // its own kill support, not the form's 30
    EXPECT_EQ(s.rank_sprite(-3), 131392);
    // Class 46 is past the last row and gets the sprite of class 45.
    EXPECT_EQ(s.rank_sprite(46), s.rank_sprite(45));
}
