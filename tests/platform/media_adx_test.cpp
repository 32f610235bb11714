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

// A decoder nobody hears takes the cheapest rate conversion: every read gives as many frames
// as the full filter's, to the same end, and again after a rewind.
TEST(MediaAdx, UnheardDecodesGiveTheHeardCounts) {
    char tmpl[] = "/tmp/qvd_adx_XXXXXX";
    const std::string dir = mkdtemp(tmpl);
    const struct {
        int channels, frames, rate, read;
    } cases[] = {
        {1, 16000, 16000, 4096},  // the demo's cues, three times the rate
        {1, 32000, 32000, 512},   // voice lines in the mixer's small reads
        {2, 70001, 32000, 1500},  // music, reads across the decoder's frames
        {1, 44100, 44100, 333},
        {2, 9000, 48000, 1024},   // no conversion at all
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.channels << " channels, " << c.frames << " frames at " << c.rate);
        std::vector<int16_t> pcm(size_t(c.frames) * size_t(c.channels));
        for (size_t i = 0; i < pcm.size(); ++i) pcm[i] = int16_t(std::lround(8000.0 * std::sin(0.03 * double(i))));
        const std::string path = dir + "/u.adx";
        ASSERT_TRUE(media_write_adx(path.c_str(), pcm.data(), c.frames, c.channels, c.rate));
        // The count of each read, two passes with a rewind between.
        auto counts = [&](bool heard, std::vector<int16_t>* first_pass) {
            std::vector<int> got;
            MediaAudio* m = media_audio_open(path.c_str(), 0, 0, 48000, heard);
            if (!m) return got;
            std::vector<int16_t> out(2 * size_t(c.read));
            for (int pass = 0; pass < 2; ++pass) {
                int n = 0;
                while ((n = media_audio_read(m, out.data(), c.read)) > 0) {
                    got.push_back(n);
                    if (pass == 0 && first_pass) first_pass->insert(first_pass->end(), out.begin(), out.begin() + 2 * n);
                }
                got.push_back(n);
                if (pass == 0) {
                    EXPECT_TRUE(media_audio_rewind(m));
                }
            }
            media_audio_close(m);
            return got;
        };
        std::vector<int16_t> heard_pcm, unheard_pcm;
        const std::vector<int> heard = counts(true, &heard_pcm);
        const std::vector<int> unheard = counts(false, &unheard_pcm);
        ASSERT_GT(heard.size(), 2u);
        EXPECT_EQ(unheard, heard);
        // A converted stream's samples are the cheap filter's; one at the output's rate is
        // copied either way.
        if (c.rate == 48000)
            EXPECT_EQ(unheard_pcm, heard_pcm);
        else
            EXPECT_NE(unheard_pcm, heard_pcm);
    }
    std::filesystem::remove_all(dir);
}

// Decodes the whole of path at rate; the source's channel count in *channels.
std::vector<int16_t> decode_all(const std::string& path, uint64_t offset, uint64_t size, int rate, int* channels) {
    std::vector<int16_t> all;
    MediaAudio* m = media_audio_open(path.c_str(), offset, size, rate);
    if (!m) return all;
    *channels = media_audio_source_channels(m);
    std::vector<int16_t> out(2 * 4096);
    int n = 0;
    while ((n = media_audio_read(m, out.data(), 4096)) > 0) all.insert(all.end(), out.begin(), out.begin() + 2 * n);
    media_audio_close(m);
    return all;
}

// Reopening a file (a music track restarted when it ends) decodes the same sound; a file
// written again at the same path, in a form of the same byte size but another channel count
// and rate, decodes as what it now holds, and a byte range of a file as its own stream.
TEST(MediaAdx, ReopenedFilesDecodeWhatTheyHoldNow) {
    char tmpl[] = "/tmp/qvd_adx_XXXXXX";
    const std::string dir = mkdtemp(tmpl);
    const std::string path = dir + "/t.adx";
    const struct {
        int channels, frames, rate;
    } forms[] = {{1, 32000, 16000}, {2, 16000, 32000}, {1, 32000, 32000}};
    std::vector<std::vector<int16_t>> firsts;
    for (const auto& f : forms) {
        SCOPED_TRACE(testing::Message() << f.channels << " channels at " << f.rate);
        std::vector<int16_t> pcm(size_t(f.frames) * size_t(f.channels));
        for (size_t i = 0; i < pcm.size(); ++i)
            pcm[i] = int16_t(std::lround(6000.0 * std::sin(0.01 * double(f.rate / 1000 + f.channels) * double(i))));
        ASSERT_TRUE(media_write_adx(path.c_str(), pcm.data(), f.frames, f.channels, f.rate));
        int ch1 = 0, ch2 = 0;
        const std::vector<int16_t> a = decode_all(path, 0, 0, f.rate, &ch1);
        const std::vector<int16_t> b = decode_all(path, 0, 0, f.rate, &ch2);
        EXPECT_EQ(ch1, f.channels);
        EXPECT_EQ(ch2, f.channels);
        EXPECT_EQ(a.size() / 2, size_t(f.frames + 31) / 32 * 32) << "every written frame, at the file's own rate";
        EXPECT_TRUE(a == b) << "the reopened file decodes the same samples";
        for (const auto& earlier : firsts) EXPECT_FALSE(a == earlier) << "not an earlier form's sound";
        firsts.push_back(a);
    }
    // A byte range: the file behind a few bytes of something else decodes as the whole file did.
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string packed = dir + "/packed.bin";
    {
        std::ofstream out(packed, std::ios::binary);
        out.write("padding!", 8);
        out.write(bytes.data(), std::streamsize(bytes.size()));
    }
    int ch = 0;
    EXPECT_TRUE(decode_all(packed, 8, bytes.size(), forms[2].rate, &ch) == firsts.back());
    EXPECT_TRUE(decode_all(packed, 8, bytes.size(), forms[2].rate, &ch) == firsts.back());
    EXPECT_EQ(ch, 1);
    std::filesystem::remove_all(dir);
}

// A rewound stream (a music track that loops) decodes the same samples again from its first
// one, whether it had reached its end or stopped part-way, a byte range of a file included;
// the output rate differs from the file's so the resampler's state is part of the check.
TEST(MediaAdx, RewoundStreamsDecodeTheSameSamplesAgain) {
    char tmpl[] = "/tmp/qvd_adx_XXXXXX";
    const std::string dir = mkdtemp(tmpl);
    const struct {
        int channels, frames, rate;
        uint64_t pad;
    } cases[] = {{1, 16000, 16000, 0}, {2, 8000, 32000, 0}, {2, 50, 32000, 0}, {1, 6000, 32000, 2048}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.channels << " channels, " << c.frames << " frames, pad " << c.pad);
        std::vector<int16_t> pcm(size_t(c.frames) * size_t(c.channels));
        for (size_t i = 0; i < pcm.size(); ++i) pcm[i] = int16_t(std::lround(7000.0 * std::sin(0.03 * double(i))));
        const std::string one = dir + "/one.adx";
        ASSERT_TRUE(media_write_adx(one.c_str(), pcm.data(), c.frames, c.channels, c.rate));
        std::ifstream in(one, std::ios::binary);
        const std::vector<char> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const std::string path = dir + "/packed.bin";
        {
            std::ofstream out(path, std::ios::binary);
            out.write(std::string(size_t(c.pad), 'x').data(), std::streamsize(c.pad));
            out.write(b.data(), std::streamsize(b.size()));
            out.write("trailing", 8);
        }
        MediaAudio* m = media_audio_open(path.c_str(), c.pad, b.size(), 48000);
        ASSERT_NE(m, nullptr);
        auto pass = [&](int limit) {
            std::vector<int16_t> all, buf(2 * 1000);
            int n = 0;
            while (int(all.size() / 2) < limit && (n = media_audio_read(m, buf.data(), 1000)) > 0)
                all.insert(all.end(), buf.begin(), buf.begin() + 2 * n);
            EXPECT_GE(n, 0) << "no decode error";
            return all;
        };
        const std::vector<int16_t> first = pass(1 << 30);
        ASSERT_FALSE(first.empty());
        for (int limit : {1 << 30, 1000, 1 << 30}) {
            ASSERT_TRUE(media_audio_rewind(m));
            const std::vector<int16_t> again = pass(limit);
            if (limit == 1000) {
                ASSERT_LE(again.size(), first.size());
                EXPECT_TRUE(std::equal(again.begin(), again.end(), first.begin())) << "a part-way pass";
            } else {
                EXPECT_TRUE(again == first) << "a whole pass";
            }
        }
        media_audio_close(m);
    }
    EXPECT_FALSE(media_audio_rewind(nullptr));
    std::filesystem::remove_all(dir);
}

}  // namespace
