// ADX writer round trip through the sound reader: every packet the demuxer hands on is
// whole (none flagged corrupt, as a short mono stream's last one was), the end block fills
// the stream's last read, and all the written sound decodes back.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <atomic>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" {
#include <libavutil/log.h>
}

#include "platform/media.h"

namespace {

std::atomic<int> g_corrupt{0};

void count_corrupt(void*, int, const char* fmt, va_list args) {
    char line[512];
    std::vsnprintf(line, sizeof line, fmt, args);
    if (std::strstr(line, "corrupt")) ++g_corrupt;
}

TEST(MediaAdx, WrittenStreamsDecodeWholeToTheirEnd) {
    char tmpl[] = "/tmp/qvd_adx_XXXXXX";
    const std::string dir = mkdtemp(tmpl);
    const struct {
        int channels, frames, rate;
    } cases[] = {
        {1, 16000, 16000},  // the demo's one-second mono cues
        {1, 3200, 32000},   // a short voice line
        {1, 2304 * 2, 32000},  // ends on a whole read
        {2, 64000, 32000},  // two seconds of screen music
        {2, 50, 32000},     // shorter than one read
    };
    av_log_set_callback(count_corrupt);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.channels << " channels, " << c.frames << " frames");
        std::vector<int16_t> pcm(size_t(c.frames) * size_t(c.channels));
        for (size_t i = 0; i < pcm.size(); ++i) pcm[i] = int16_t(std::lround(8000.0 * std::sin(0.05 * double(i))));
        const std::string path = dir + "/t.adx";
        ASSERT_TRUE(media_write_adx(path.c_str(), pcm.data(), c.frames, c.channels, c.rate));

        std::ifstream in(path, std::ios::binary);
        const std::vector<uint8_t> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_GT(b.size(), 4u);
        const size_t header = size_t(b[2] << 8 | b[3]) + 4;
        const size_t frame = 18 * size_t(c.channels);
        const size_t blocks = (size_t(c.frames) + 31) / 32;  // 32 samples a frame
        ASSERT_GE(b.size(), header + blocks * frame + 4);
        EXPECT_EQ((b.size() - header) % (128 * frame), 0u) << "the last read is whole";
        const size_t end = header + blocks * frame;
        EXPECT_EQ(b[end], 0x80);
        EXPECT_EQ(b[end + 1], 0x01);
        EXPECT_EQ(size_t(b[end + 2] << 8 | b[end + 3]), b.size() - end - 4) << "the end block's length";

        g_corrupt = 0;
        MediaAudio* m = media_audio_open(path.c_str(), 0, 0, c.rate);
        ASSERT_NE(m, nullptr);
        std::vector<int16_t> out(2 * 4096);
        int decoded = 0, n = 0;
        while ((n = media_audio_read(m, out.data(), 4096)) > 0) decoded += n;
        media_audio_close(m);
        EXPECT_EQ(n, 0) << "no decode error";
        EXPECT_EQ(decoded, int(blocks * 32));
        EXPECT_EQ(g_corrupt.load(), 0);
    }
    av_log_set_callback(av_log_default_callback);
    std::filesystem::remove_all(dir);
}

}  // namespace
