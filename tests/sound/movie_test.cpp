/*
 * Exercises the movie player on real files, from opening through running to the end, and then its
 * format, packing and level helpers on hand-made data. Opening finishes in the background, so
 * tests poll the state before going on. Frames are pulled by repeated calls that report a new
 * picture, nothing new or a wrong buffer size, while a separate flag tells when the movie has
 * ended.
 */
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/media.h"
#include "sound/movie_player.h"

namespace {
// The demo movie is written once for the whole suite and shared, so tests must not change it; the
// broken copies get names of their own.
class MovieFixture : public ::testing::Test {
protected:
    static std::string dir;
    static void SetUpTestSuite() {
        char tmpl[] = "/tmp/qvd_movie_XXXXXX";
        dir = mkdtemp(tmpl);
        // Small frames keep the suite quick; the renderer takes any even size from 32.
        ASSERT_TRUE(media_write_demo_movie((dir + "/bars.wmv").c_str(), 128, 64, 12, 30, true));
    }
    static void TearDownTestSuite() { std::filesystem::remove_all(dir); }

    static int32_t wait_state(MoviePlayer* p, int32_t not_this, int ms = 5000) {
        // Polls every 5 ms, so the default 5000 gives 1000 tries. On a timeout it returns the
        // state still being waited out, and the caller's comparison then fails.
        for (int i = 0; i < ms / 5 && movie_player_state(p) == not_this; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return movie_player_state(p);
    }
};
std::string MovieFixture::dir;
}  // namespace

TEST_F(MovieFixture, PlaysThroughItsStatesWithTheBarColours) {
    MoviePlayer* p = movie_player_new();
    EXPECT_FALSE(movie_player_run(p));  // nothing opened
    ASSERT_TRUE(movie_player_open(p, (dir + "/bars.wmv").c_str()));
    EXPECT_FALSE(movie_player_open(p, (dir + "/bars.wmv").c_str()));  // still opening
    ASSERT_EQ(wait_state(p, MOVIE_OPENING), MOVIE_OPENED);
    MovieFrameInfo fi;
    ASSERT_TRUE(movie_player_frame_info(p, &fi));
    EXPECT_EQ(fi.width, 128);
    EXPECT_EQ(fi.chroma_height, 32);
    // 12 frames at 30 per second give 0.4 s.
    EXPECT_NEAR(movie_player_duration(p), 0.4, 0.1);

    std::vector<uint8_t> luma(128 * 64), chroma(64 * 32 * 2);
    bool ended = false;
    // The result is 0 for a new picture, 1 when there is none to hand over and -1 when the buffer
    // sizes don't match the movie.
    EXPECT_EQ(movie_player_frame(p, luma.data(), 128, 64, chroma.data(), 64, 32, &ended), 1);  // not running
    ASSERT_TRUE(movie_player_run(p));
    EXPECT_EQ(movie_player_state(p), MOVIE_RUNNING);
    EXPECT_EQ(movie_player_frame(p, luma.data(), 64, 64, chroma.data(), 64, 32, &ended), -1);  // wrong size

    int frames = 0;
    // 400 polls of 5 ms allow at least 2 s for a 0.4 s movie. Polls without a new picture are
    // normal, so only those returning 0 have their pixels checked.
    for (int i = 0; i < 400 && !ended; ++i) {
        const int r = movie_player_frame(p, luma.data(), 128, 64, chroma.data(), 64, 32, &ended);
        if (r == 0) {
            ++frames;
            // Bars from the left: white, black, red, blue (luma), and red's (U, V).
            const uint8_t want[4] = {235, 16, 81, 41};
            // Samples row 32 at the middle of each 32-pixel bar: b = 2 reads x = 80, inside red.
            // The tolerance absorbs what lossy encoding does to the colours.
            for (int b = 0; b < 4; ++b) EXPECT_NEAR(luma[size_t(32 * 128 + b * 32 + 16)], want[b], 14) << b;
            // Chroma is half size in both directions with U and V interleaved, so column 40 of row
            // 16 covers luma x = 80, and the + 1 picks V.
            EXPECT_NEAR(chroma[size_t((16 * 64 + 40) * 2 + 1)], 240, 16);  // V of red
            EXPECT_NEAR(chroma[size_t((16 * 64 + 56) * 2)], 240, 16);      // U of blue
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_TRUE(ended);
    EXPECT_GE(frames, 3);
    EXPECT_EQ(movie_player_state(p), MOVIE_FINISHED);
    EXPECT_TRUE(movie_player_run(p));  // a finished movie only turns running again
    EXPECT_EQ(movie_player_state(p), MOVIE_RUNNING);

    // Stop rewinds; the movie can play again.
    EXPECT_TRUE(movie_player_stop(p));
    EXPECT_EQ(movie_player_position(p), 0.0);
    EXPECT_TRUE(movie_player_run(p));
    // The flag is still true from the first pass and must be cleared before it is used again.
    ended = false;
    frames = 0;
    for (int i = 0; i < 400 && !frames; ++i) {
        // The comparison adds 1 only for a new picture, and the loop stops at the first one, hence
        // exactly 1 below.
        frames += movie_player_frame(p, luma.data(), 128, 64, chroma.data(), 64, 32, &ended) == 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(frames, 1);
    movie_player_close(p);
    EXPECT_EQ(movie_player_state(p), MOVIE_NONE);
    movie_player_release(p);
}

TEST_F(MovieFixture, BrokenFilesEndInTheNoneState) {
    std::ifstream in(dir + "/bars.wmv", std::ios::binary);
    std::vector<char> whole((std::istreambuf_iterator<char>(in)), {});
    struct Case {
        const char* name;
        size_t keep;
    } cases[] = {{"/short.wmv", whole.size() / 3}, {"/header_only.wmv", 200}, {"/empty.wmv", 0}};
    // One player serves all the cases, so each round closes it before the next open; an open
    // during another one is refused.
    MoviePlayer* p = movie_player_new();
    for (const Case& c : cases) {
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before the player opens it.
        std::ofstream(dir + c.name, std::ios::binary).write(whole.data(), std::streamsize(c.keep));
        ASSERT_TRUE(movie_player_open(p, (dir + c.name).c_str())) << c.name;
        const int32_t s = wait_state(p, MOVIE_OPENING);
        // A truncated movie may still open with the frames it has; it must then end.
        if (s == MOVIE_OPENED) {
            bool ended = false;
            std::vector<uint8_t> luma(128 * 64), chroma(64 * 32 * 2);
            movie_player_run(p);
            for (int i = 0; i < 400 && !ended; ++i) {
                movie_player_frame(p, luma.data(), 128, 64, chroma.data(), 64, 32, &ended);
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            EXPECT_TRUE(ended) << c.name;
        } else {
            EXPECT_EQ(s, MOVIE_NONE) << c.name;
        }
        movie_player_close(p);
    }
    // A missing file is accepted and fails later in the background, whereas an empty or
    // 300-character path is refused at once.
    EXPECT_TRUE(movie_player_open(p, (dir + "/missing.wmv").c_str()));
    EXPECT_EQ(wait_state(p, MOVIE_OPENING), MOVIE_NONE);
    EXPECT_FALSE(movie_player_open(p, ""));
    EXPECT_FALSE(movie_player_open(p, std::string(300, 'a').c_str()));
    movie_player_release(p);
}

TEST(MovieRenderer, FormatsPackingLevelsAndVolume) {
    MovieFrameInfo fi;
    // Format 1 needs one and a half bytes per pixel: 1024 × 600 × 1.5 = 921600. One byte more is
    // refused below.
    EXPECT_TRUE(movie_accept_video(1024, 600, 1, 921600, &fi));
    EXPECT_EQ(fi.chroma_width, 512);
    // The byte count fits this width (1023 × 600 × 1.5 = 1023 × 900), so only the odd width can
    // cause the refusal; likewise, 30 fails for being under 32.
    EXPECT_FALSE(movie_accept_video(1023, 600, 1, 1023 * 900, &fi));
    EXPECT_FALSE(movie_accept_video(30, 600, 1, 30 * 900, &fi));
    EXPECT_FALSE(movie_accept_video(1024, 600, 1, 921601, &fi));
    // Format 2 takes two bytes per pixel. This call has to come last, because the packing below
    // uses the 64 × 32 layout it leaves in fi.
    EXPECT_TRUE(movie_accept_video(64, 32, 2, 64 * 32 * 2, &fi));

    // YUY2: bytes 0 and 2 of each four are luma, 1 and 3 the (U, V) pair.
    std::vector<uint8_t> yuy2(64 * 32 * 2);
    for (size_t i = 0; i < yuy2.size(); i += 4) {
        yuy2[i] = 10;
        yuy2[i + 1] = 20;
        yuy2[i + 2] = 30;
        yuy2[i + 3] = 40;
    }
    std::vector<uint8_t> luma(64 * 32), chroma(32 * 32 * 2);
    movie_pack_frame(yuy2.data(), fi, luma.data(), chroma.data());
    EXPECT_EQ(luma[0], 10);
    EXPECT_EQ(luma[1], 30);
    EXPECT_EQ(chroma[0], 20);
    EXPECT_EQ(chroma[1], 40);

    // Stereo onto six channels: left on front left, centre and rear left.
    const int16_t st[2] = {1000, -2000};
    const float levels[6] = {1, 1, 0, 0, 0.3f, 0.3f};
    int16_t out[6];
    // Each output is the source sample times its channel's level: 1000 × 0.3 = 300 and -2000 × 0.3
    // = -600 at the rear.
    movie_spread_channels(st, 2, 1, levels, out);
    const int16_t want[6] = {1000, -2000, 0, 0, 300, -600};
    for (int c = 0; c < 6; ++c) EXPECT_EQ(out[c], want[c]) << c;

    // Silence has no finite decibel value, so zero maps to the floor of -10000, which is -100 dB.
    EXPECT_EQ(movie_volume_hundredth_db(0.f), -10000);
    EXPECT_EQ(movie_volume_hundredth_db(1.f), 0);
    // A plain amplitude conversion, 2000 × log10(0.5), would give about -602, so this value pins a
    // steeper curve.
    EXPECT_EQ(movie_volume_hundredth_db(0.5f), -694);
}
