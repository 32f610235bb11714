#include <cmath>

#include "base/mat.h"
#include "sound_fixture.h"

namespace {
constexpr float kPi = 3.14159265f;

// Level of a half-scale cue on the main pair: sample × cue scale × master × output factor × level.
float main_level(float volume) { return 0.5f * std::min(1.f, 0.75f * volume) * 0.17f * 0.7f; }
}  // namespace

TEST_F(CueFixture, MergedRequestsStartOnePlayerAtTheLargerVolumeWithTheLatestPan) {
    SoundRequest* a = snd_se_request(0x10005, 0.4f, SND_MERGE, 0.f, 0.f);
    SoundRequest* b = snd_se_request(0x10005, 0.9f, SND_MERGE, kPi / 2, 0.f);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(snd_state().pending_count, 1);
    snd_flush_requests();
    EXPECT_EQ(players_in_use(), 1);
    EXPECT_EQ(b->player, a->player == nullptr ? b->player : a->player);
    auto out = mix_first();
    // Fully right: nothing on the left channels, √2 × level on the right of the main pair.
    EXPECT_NEAR(out[0], 0.f, 1e-6f);
    EXPECT_NEAR(out[1], main_level(0.9f) * 1.41421f, 1e-4f);
    EXPECT_NEAR(out[3], main_level(0.9f) * 1.41421f * 0.15f, 1e-4f);

    // A request of the same cue without the merge flag takes a second player.
    snd_se_request(0x10005, 0.5f, SND_MERGE, 0.f, 0.f);
    snd_se_request(0x10005, 0.5f, 0, 0.f, 0.f);
    snd_flush_requests();
    EXPECT_EQ(players_in_use(), 3);
}

TEST_F(CueFixture, PendingListAndPlayerLimits) {
    for (int i = 0; i < SND_PENDING; ++i) ASSERT_NE(snd_se_request(0x10000 + i, 1.f, 0, 0.f, 0.f), nullptr) << i;
    EXPECT_EQ(snd_se_request(0x10000 + SND_PENDING, 1.f, 0, 0.f, 0.f), nullptr);
    // Joining an entry that is already pending needs no new entry.
    EXPECT_NE(snd_se_request(0x10003, 1.f, SND_MERGE, 0.f, 0.f), nullptr);
    snd_flush_requests();
    // 80 players took the first 80 entries; the rest were dropped and their nodes freed.
    EXPECT_EQ(players_in_use(), SND_NORMAL_PLAYERS);
    EXPECT_EQ(snd_nodes_in_use(), SND_NORMAL_PLAYERS + 1);  // entry 3 holds two nodes

    EXPECT_NE(snd_se_request(0x10000 + 190, 1.f, 0, 0.f, 0.f), nullptr);
    EXPECT_TRUE(snd_se_request_system(0x10000 + 191));
    snd_flush_requests();
    EXPECT_FALSE(snd_state().players[SND_NORMAL_PLAYERS + 1].in_use);
    ASSERT_TRUE(snd_state().players[SND_NORMAL_PLAYERS].in_use);
    EXPECT_EQ(snd_state().players[SND_NORMAL_PLAYERS].cue, 0x10000 + 191);
    EXPECT_TRUE(snd_state().players[SND_NORMAL_PLAYERS].protect);

    // Stopping all but protected ones keeps the reserved player playing.
    snd_stop_all(false);
    EXPECT_EQ(players_in_use(), 1);
    EXPECT_EQ(snd_nodes_in_use(), 0);
}

TEST_F(CueFixture, RefusedRequests) {
    struct Case {
        const char* what;
        int32_t cue;
        float volume;
    } cases[] = {
        {"no cue", -1, 1.f},
        {"silent", 0x10001, 1e-6f},
        {"sheet outside 0..2", 0x30001, 1.f},
        {"sheet not loaded", 0x20001, 1.f},
        {"cue not in the sheet", 0x10000 + 300, 1.f},
    };
    for (const Case& c : cases) EXPECT_EQ(snd_se_request(c.cue, c.volume, 0, 0.f, 0.f), nullptr) << c.what;
    EXPECT_EQ(snd_nodes_in_use(), 0);

    snd_block_requests(true);
    EXPECT_EQ(snd_se_request(0x10001, 1.f, 0, 0.f, 0.f), nullptr);
    EXPECT_TRUE(snd_se_request_system(0x10001));
    EXPECT_TRUE(snd_state().flags & SND_ST_BLOCKED);
    snd_unblock_next_step();
    snd_step();
    EXPECT_NE(snd_se_request(0x10001, 1.f, 0, 0.f, 0.f), nullptr);
}

TEST_F(CueFixture, DelayedCuesAndFinishedPlayers) {
    EXPECT_TRUE(snd_se_request_delayed(0x10002, 0));
    EXPECT_TRUE(snd_se_request_delayed(0x10004, 3));
    snd_step();
    EXPECT_EQ(players_in_use(), 1);
    snd_step();
    snd_step();
    EXPECT_EQ(players_in_use(), 2);
    EXPECT_EQ(snd_state().delayed_count, 0);
    for (int i = 0; i < SND_DELAYED; ++i) EXPECT_TRUE(snd_se_request_delayed(0x10002, 100));
    EXPECT_FALSE(snd_se_request_delayed(0x10002, 100));
    EXPECT_EQ(snd_stop_by_key(0x10002), SND_DELAYED + 1);

    // A cue that has played out frees its player and its nodes at the next step.
    std::vector<float> buf(4800 * 4 + 400, 0.f);
    kit_mix(buf.data(), 4900);
    snd_step();
    EXPECT_EQ(players_in_use(), 0);
    EXPECT_EQ(snd_nodes_in_use(), 0);
}

TEST_F(CueFixture, HeldHandlesOutliveTheirPlayerUntilReleased) {
    SoundRequest* h = snd_se_play_at_held(0x10007, nullptr, 80.f, 1.f, 0.f);
    ASSERT_NE(h, nullptr);
    snd_flush_requests();
    ASSERT_NE(h->player, nullptr);
    EXPECT_TRUE(snd_handle_set_levels(h, 1.f, 0.f, 0.f, 0.f));
    auto out = mix_first();
    EXPECT_NEAR(out[0], 0.5f * 0.75f * 0.17f, 1e-4f);
    EXPECT_EQ(out[1], 0.f);

    SoundRequest* copy = h;
    EXPECT_TRUE(snd_handle_stop(&copy));
    EXPECT_EQ(copy, nullptr);
    EXPECT_EQ(players_in_use(), 0);
    EXPECT_EQ(snd_nodes_in_use(), 0);

    // A pending held request cancelled by its handle never plays.
    h = snd_se_play_at_held(0x10007, nullptr, 80.f, 1.f, 0.f);
    EXPECT_TRUE(snd_handle_release(&h));
    snd_flush_requests();
    EXPECT_EQ(players_in_use(), 0);
    EXPECT_EQ(snd_nodes_in_use(), 0);
}

TEST_F(CueFixture, MasterVolumeResendsTheSecondPair) {
    snd_se_request(0x10001, 1.f, 0, 0.f, 0.f);
    snd_flush_requests();
    snd_set_master_volume(1.0f);  // second pair 0.5
    auto out = mix_first();
    EXPECT_NEAR(out[2], main_level(1.f) * 0.5f, 1e-5f);
    EXPECT_NEAR(out[0], main_level(1.f), 1e-5f);
    // Ducking affects new cues only.
    EXPECT_FLOAT_EQ(snd_set_master_scale(0.5f), 1.f);
    snd_stop_all(true);
    snd_se_request(0x10001, 1.f, 0, 0.f, 0.f);
    snd_flush_requests();
    EXPECT_NEAR(mix_first()[0], main_level(0.5f), 1e-5f);
}

TEST(SoundPan, LevelsByAngleAndSpread) {
    snd_setup_core(true);
    const float base[4] = {1.f, 1.f, 1.f, 1.f};
    struct Case {
        float angle, spread, left, right;
    } cases[] = {
        {0.f, 0.f, 1.f, 1.f},
        {kPi / 2, 0.f, 0.f, 1.41421f},
        {-kPi / 2, 0.f, 1.41421f, 0.f},
        {kPi / 4, 0.f, 1.41421f * std::cos(3 * kPi / 8), 1.41421f * std::sin(3 * kPi / 8)},
        {3 * kPi / 4, 0.f, 1.41421f * std::cos(3 * kPi / 8), 1.41421f * std::sin(3 * kPi / 8)},
        {kPi / 4 + 2 * kPi, 0.f, 1.41421f * std::cos(3 * kPi / 8), 1.41421f * std::sin(3 * kPi / 8)},
        {kPi / 2, 1.f, 1.f, 1.f},
    };
    for (const Case& c : cases) {
        float out[4];
        snd_calc_pan_levels(base, out, c.angle, c.spread);
        EXPECT_NEAR(out[0], c.left, 1e-4f) << c.angle;
        EXPECT_NEAR(out[1], c.right, 1e-4f) << c.angle;
        EXPECT_NEAR(out[2], c.left, 1e-4f) << c.angle;
        EXPECT_NEAR(out[3], c.right, 1e-4f) << c.angle;
    }
    snd_setup_core(false);
    float out[4];
    snd_calc_pan_levels(base, out, kPi / 2, 0.f);
    EXPECT_EQ(out[0], 1.f);
    EXPECT_EQ(snd_calc_pan_angle(std::array<float, 3>{10.f, 0.f, 0.f}.data()), 0.f);
    snd_teardown_core();
}

TEST(SoundDistance, VolumeByDistanceAndTableRows) {
    snd_setup_core(true);
    struct Case {
        float x, max, min, want;
    } cases[] = {
        {0.f, 0.f, 0.f, 0.f},      // no range
        {100.f, 100.f, 0.f, 0.f},  // exactly at the far end
        {101.f, 100.f, 0.f, 0.f},  // beyond
        {5.f, 100.f, 10.f, 0.8f},  // inside the near distance: full volume
        {55.f, 100.f, 10.f, 0.4f},
        {30.f, 100.f, -5.f, 0.56f},  // a negative near distance counts as 0
        {20.f, 20.f, 20.f, 0.8f},    // no span: full volume
    };
    for (const Case& c : cases) {
        const float p[3] = {c.x, 0.f, 0.f};
        EXPECT_NEAR(snd_calc_distance_volume(p, c.max, 0.8f, c.min), c.want, 1e-5f) << c.x << " " << c.max;
    }
    const DistanceRow* r = snd_distance_row_find(0x10697);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->max_distance, 800.f);
    r = snd_distance_row_find(0x10163);
    ASSERT_NE(r, nullptr);
    EXPECT_FLOAT_EQ(r->spread, 0.2f);
    EXPECT_EQ(snd_distance_row_find(0x10263)->spread, 0.f);  // the earlier row wins
    EXPECT_EQ(snd_distance_row_find(-1), nullptr);
    snd_teardown_core();
}
