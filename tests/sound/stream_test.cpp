#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "base/bytes.h"
#include "base/faillog.h"
#include "base/file.h"
#include "base/log.h"
#include "platform/media.h"
#include "sound/aix.h"
#include "sound/stream.h"
#include "sound_fixture.h"

namespace {
std::vector<int16_t> square(int frames, int channels, int16_t amp) {
    std::vector<int16_t> pcm(size_t(frames) * size_t(channels));
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            pcm[size_t(i) * size_t(channels) + size_t(c)] = int16_t(((i / 40) & 1) ? amp : -amp);
    return pcm;
}

// Mean absolute value of each output channel over a mix of `frames`.
std::array<float, 4> mix_level(int frames) {
    std::vector<float> buf(size_t(frames) * 4, 0.f);
    kit_mix(buf.data(), frames);
    std::array<float, 4> m{};
    for (int f = 0; f < frames; ++f)
        for (int c = 0; c < 4; ++c) m[size_t(c)] += std::fabs(buf[size_t(f) * 4 + size_t(c)]) / float(frames);
    return m;
}

class StreamFixture : public CueFixture {
protected:
    std::string dir;
    std::filesystem::path old_cwd;

    void SetUp() override {
        CueFixture::SetUp();
        char tmpl[] = "/tmp/qvd_sound_XXXXXX";
        dir = mkdtemp(tmpl);
        old_cwd = std::filesystem::current_path();
        std::filesystem::current_path(dir);
        fs_init(dir.c_str(), (dir + "/extend").c_str());
        std::filesystem::create_directories(dir + "/opt/rom/adx");
        // 0.25 s of stereo music and a 0.1 s voice line as a voice archive entry.
        std::vector<int16_t> music = square(8000, 2, 16000);
        ASSERT_TRUE(media_write_adx((dir + "/opt/rom/adx/qvd_bgm01.adx").c_str(), music.data(), 8000, 2, 32000));
        std::vector<int16_t> voice = square(3200, 1, 16000);
        const std::string vpath = dir + "/voice.adx";
        ASSERT_TRUE(media_write_adx(vpath.c_str(), voice.data(), 3200, 1, 32000));
        write_archive(vpath);
        adx_init();
        snd_set_master_volume(0.3f);  // the start-up's second-pair level
    }
    void TearDown() override {
        adx_exit();
        std::filesystem::current_path(old_cwd);
        std::filesystem::remove_all(dir);
        CueFixture::TearDown();
    }
    void write_archive(const std::string& entry_file) {
        std::ifstream in(entry_file, std::ios::binary);
        std::vector<uint8_t> blob((std::istreambuf_iterator<char>(in)), {});
        std::vector<uint8_t> afs(2048, 0);
        bytes::put_u32le(afs.data(), 0x00534641);
        bytes::put_u32le(afs.data() + 4, 1);
        bytes::put_u32le(afs.data() + 8, 2048);
        bytes::put_u32le(afs.data() + 12, uint32_t(blob.size()));
        afs.insert(afs.end(), blob.begin(), blob.end());
        write_file("rom/adx/voice.afs", afs);
        // Voice table naming the entry "voice/A001A002", 0.1 s long.
        std::vector<uint8_t> info(12 + 8 + 4, 0);
        bytes::put_u32le(info.data() + 4, 12);
        bytes::put_u32le(info.data() + 8, 20);
        bytes::put_u32le(info.data() + 12, uint32_t(info.size()));
        bytes::put_f32le(info.data() + 20, 0.1f);
        const char name[] = "voice/A001A002";
        info.insert(info.end(), name, name + sizeof name);
        write_file("rom/adx/afsinfo.bin", info);
    }
    void write_file(const std::string& rel, const std::vector<uint8_t>& b) {
        std::ofstream out(dir + "/opt/" + rel, std::ios::binary);
        out.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
    }
    // Runs the stream step and the kit's decoding, then mixes one frame's worth.
    static std::array<float, 4> frame() {
        adx_step();
        kit_stream_server();
        return mix_level(800);
    }
};
}  // namespace

TEST_F(StreamFixture, MusicStartsPlaysAndStopsWithAFade) {
    EXPECT_TRUE(snd_bgm_play(0));
    const int slot = snd_state().music_slot;
    ASSERT_GE(slot, 0);
    EXPECT_EQ(snd_stream_get_track(slot), 0);
    EXPECT_EQ(adx_get_track_length(slot), 15);  // 0.25 s at 60 frames a second
    auto lv = frame();
    // Playing: the short file may already be decoded whole (status 4) while it sounds.
    EXPECT_TRUE(adx_get_status(slot) == KIT_STREAM_PLAYING || adx_get_status(slot) == KIT_STREAM_DECEND);
    // The square wave at half scale, through the music volume and the default levels.
    const float vol = std::pow(10.f, float(adx_volume_tenth_db(0.7f)) / 200.f);
    const float main = 0.488f * vol * std::pow(10.f, float(adx_level_tenth_db(0.7f)) / 200.f);
    EXPECT_NEAR(lv[0], main, 0.03f);
    EXPECT_NEAR(lv[1], main, 0.03f);
    EXPECT_LT(lv[2], lv[0]);  // the second pair carries the music at its own level
    EXPECT_GT(lv[2], 0.f);

    // snd_bgm_change to the same track changes nothing.
    EXPECT_TRUE(snd_bgm_change(0));
    EXPECT_EQ(snd_state().music_slot, slot);

    snd_bgm_stop(30);
    EXPECT_EQ(snd_state().music_slot, -1);
    float last = 1.f;
    int steps = 0;
    while (adx_slot(slot)->flags & ADX_F_ACTIVE) {
        frame();
        ASSERT_LE(adx_slot(slot)->volume, last);
        last = adx_slot(slot)->volume;
        ASSERT_LT(++steps, 40);
    }
    EXPECT_EQ(steps, 31);  // reaches 0 on its 30th step, stopped at the next
}

// A track whose file is missing (the demo data has no battle music) is tried once: it stays
// the music slot's, silent, and its file is not reopened frame after frame (the media
// layer counts each failed open of a path); asking for the same track again, to change to
// it or to play it, changes nothing.
TEST_F(StreamFixture, AMissingTrackIsTriedOnceAndStaysSilent) {
    log_attach_platform();  // the media layer's failures are counted by the log, as at start-up
    fail_log_reset();
    ASSERT_TRUE(snd_bgm_play(23));
    const int slot = snd_state().music_slot;
    ASSERT_GE(slot, 0);
    const std::string path = adx_slot(slot)->path;
    EXPECT_TRUE(adx_slot(slot)->flags & ADX_F_UNREADABLE);
    for (int i = 0; i < 120; ++i) {
        frame();
        EXPECT_TRUE(snd_bgm_change(23));
        // The battle asks to play its music on every frame it does not hear it.
        EXPECT_TRUE(snd_bgm_play(23));
    }
    EXPECT_EQ(fail_count(path.c_str()), 1u);
    EXPECT_EQ(snd_state().music_slot, slot);
    EXPECT_TRUE(adx_slot(slot)->flags & ADX_F_ACTIVE);
    const auto lv = frame();
    EXPECT_EQ(lv[0], 0.f);

    // A track that exists plays in its place.
    EXPECT_TRUE(snd_bgm_change(0));
    frame();
    EXPECT_FALSE(adx_slot(snd_state().music_slot)->flags & ADX_F_UNREADABLE);
    EXPECT_GT(frame()[0], 0.f);
}

TEST_F(StreamFixture, LoopingRestartsAndStopAtEndFrees) {
    const int slot = adx_play(2, 0, nullptr, ADX_F_RESTART_AT_END);
    ASSERT_EQ(slot, 2);
    int played = 0;
    for (int i = 0; i < 60; ++i) {
        frame();
        const int st = adx_get_status(slot);
        played += st == KIT_STREAM_PLAYING || st == KIT_STREAM_DECEND;
    }
    // Played past its length and still active: restarted at its end.
    EXPECT_TRUE(adx_slot(slot)->flags & ADX_F_ACTIVE);
    EXPECT_GT(played, 40);

    adx_play(3, 0, nullptr, ADX_F_STOP_AT_END);
    for (int i = 0; i < 60 && (adx_slot(3)->flags & ADX_F_ACTIVE); ++i) frame();
    EXPECT_FALSE(adx_slot(3)->flags & ADX_F_ACTIVE);
    EXPECT_EQ(snd_stream_stop(slot), slot);
    EXPECT_EQ(adx_get_status(slot), -1);
}

// The battle asks for its music on every frame it does not hear it, so a short track starts
// again at each end: it starts over on the decoder it has open (the file, emptied once the
// track has looped, is not opened again), at the same level, ending and restarting on the
// same frames as a first play does; asked for while it plays, it is started anew.
TEST_F(StreamFixture, MusicAskedForAgainAtItsEndStartsOverWithoutReopening) {
    auto battle_frame = [](int32_t track, int* restarts) {
        if (adx_find_playing(track) < 0) {
            ++*restarts;
            snd_bgm_play(track);
        }
        return frame();
    };
    int restarts = 0;
    std::vector<int> ends_first;
    for (int i = 0; i < 60; ++i) {
        const int before = restarts;
        battle_frame(0, &restarts);
        if (restarts != before) ends_first.push_back(i);
    }
    const int slot = snd_state().music_slot;
    std::filesystem::resize_file(dir + "/opt/rom/adx/qvd_bgm01.adx", 0);
    std::vector<int> ends;
    float loud = 0.f;
    for (int i = 0; i < 60; ++i) {
        const int before = restarts;
        loud = std::max(loud, battle_frame(0, &restarts)[0]);
        if (restarts != before) ends.push_back(i);
    }
    ASSERT_GE(ends_first.size(), 3u);
    ASSERT_GE(ends.size(), 3u);
    const int pass = ends_first[1] - ends_first[0];
    EXPECT_GE(pass, 15) << "a 0.25-s track";
    for (const auto* e : {&ends_first, &ends})
        for (size_t k = 0; k + 1 < e->size(); ++k) EXPECT_EQ((*e)[k + 1] - (*e)[k], pass) << "the same length a pass";
    EXPECT_EQ(snd_state().music_slot, slot);
    EXPECT_FALSE(adx_slot(slot)->flags & ADX_F_UNREADABLE) << "the emptied file was not reopened";
    const float vol = std::pow(10.f, float(adx_volume_tenth_db(0.7f)) / 200.f);
    EXPECT_NEAR(loud, 0.488f * vol * std::pow(10.f, float(adx_level_tenth_db(0.7f)) / 200.f), 0.03f);
    // Asked for while it still plays, it starts anew from its file, as before: now empty.
    battle_frame(0, &restarts);
    ASSERT_GE(adx_find_playing(0), 0);
    EXPECT_TRUE(snd_bgm_play(0));
    EXPECT_TRUE(adx_slot(snd_state().music_slot)->flags & ADX_F_UNREADABLE);
}

TEST_F(StreamFixture, VoiceFromTheArchiveIsMonoOnAllFourOutputs) {
    const int32_t id = snd_voice_id_parse("A001A002");
    EXPECT_EQ(adx_get_voice_length(id), 6);
    EXPECT_EQ(adx_find_archive_entry("voice/A001A002"), 0);
    EXPECT_TRUE(snd_play_voice(id, false, 0, 0));
    StreamPlayer* p = adx_get_newest_player(-1);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->archive_entry, 0);
    EXPECT_EQ(p->channels, 1);
    snd_set_master_volume(2.f);  // second pair at full level
    auto lv = frame();
    EXPECT_GT(lv[0], 0.05f);
    EXPECT_NEAR(lv[1], lv[0], 1e-4f);
    EXPECT_NEAR(lv[2], lv[0], 1e-4f);
    // A voice line stops at its end.
    for (int i = 0; i < 30 && (p->flags & ADX_F_ACTIVE); ++i) frame();
    EXPECT_FALSE(p->flags & ADX_F_ACTIVE);
    // An unknown voice plays nothing but is not an error of the caller.
    EXPECT_TRUE(snd_play_voice(snd_voice_id_parse("Z999Z999"), false, 0, 0));
    EXPECT_FALSE(snd_play_voice(-1, false, 0, 0));
}

TEST_F(StreamFixture, TwoTrackMusicPlaysEachTrackOnItsPairAndLoops) {
    // Track 0 at half scale, track 1 at quarter scale, each 0.25 s of stereo.
    std::vector<uint8_t> tracks[2];
    const int16_t amp[2] = {16000, 8000};
    for (int t = 0; t < 2; ++t) {
        std::vector<int16_t> pcm = square(8000, 2, amp[t]);
        const std::string tmp = dir + "/track.adx";
        ASSERT_TRUE(media_write_adx(tmp.c_str(), pcm.data(), 8000, 2, 32000));
        std::ifstream in(tmp, std::ios::binary);
        tracks[t].assign(std::istreambuf_iterator<char>(in), {});
    }
    write_file("rom/adx/Surround.aix", aix_write(tracks[0], tracks[1]));
    const int slot = adx_play(1, 158, nullptr, 0);
    ASSERT_EQ(slot, 1);
    EXPECT_TRUE(adx_slot(slot)->flags & ADX_F_INTERLEAVED);
    auto lv = frame();
    // The fixture's second-pair level (0.3) does not reach the fixed routing.
    EXPECT_EQ(adx_get_status(slot), 3);
    EXPECT_NEAR(lv[0], 0.488f, 0.03f);
    EXPECT_NEAR(lv[1], 0.488f, 0.03f);
    EXPECT_NEAR(lv[2], 0.244f, 0.03f);
    EXPECT_NEAR(lv[3], 0.244f, 0.03f);
    // Past its end it starts again (no stop-at-end), still on both pairs.
    for (int i = 0; i < 30; ++i) frame();
    lv = frame();
    EXPECT_TRUE(adx_slot(slot)->flags & ADX_F_ACTIVE);
    EXPECT_GT(lv[0], 0.3f);
    EXPECT_GT(lv[2], 0.15f);
    EXPECT_EQ(snd_stream_stop(slot), slot);

    // A refused file is an error of the player, retried without sound.
    write_file("rom/adx/Surround.aix", std::vector<uint8_t>(AIX_HEADER_SIZE, 0));
    ASSERT_EQ(adx_play(1, 158, nullptr, 0), 1);
    lv = frame();
    EXPECT_EQ(adx_get_status(1), 6);
    EXPECT_EQ(lv[0] + lv[2], 0.f);
}

// An output nobody hears (the dummy driver) is not mixed, but its sounds move on as the mix
// moves them: a cue, a voice line, music stopping at its end and two-track music looping end
// and report their states on the same frames as with the samples mixed.
class UnheardStream : public StreamFixture, public ::testing::WithParamInterface<int> {};
INSTANTIATE_TEST_SUITE_P(Pieces, UnheardStream, ::testing::Values(0, 1));

TEST_P(UnheardStream, AnUnheardOutputEndsEachSoundOnTheFrameTheMixDoes) {
    std::vector<uint8_t> tracks[2];
    for (int t = 0; t < 2; ++t) {
        std::vector<int16_t> pcm = square(6000 + 2000 * t, 2, 8000);
        const std::string tmp = dir + "/track.adx";
        ASSERT_TRUE(media_write_adx(tmp.c_str(), pcm.data(), 6000 + 2000 * t, 2, 32000));
        std::ifstream in(tmp, std::ios::binary);
        tracks[t].assign(std::istreambuf_iterator<char>(in), {});
    }
    write_file("rom/adx/Surround.aix", aix_write(tracks[0], tracks[1]));
    // Each frame's 800 output frames in one call, or in uneven pieces (one frame alone, as a
    // driver may ask): the unheard output must move in one step what the mix moves frame by frame.
    const std::vector<int> pieces = GetParam() == 0 ? std::vector<int>{800} : std::vector<int>{1, 45, 511, 243};
    auto run = [&](bool heard) {
        snd_se_request(0x10005, 1.f, 0, 0.f, 0.f);
        snd_flush_requests();
        EXPECT_TRUE(snd_play_voice(snd_voice_id_parse("A001A002"), false, 0, 0));
        EXPECT_EQ(adx_play(3, 0, nullptr, ADX_F_STOP_AT_END), 3);
        EXPECT_EQ(adx_play(1, 158, nullptr, 0), 1);
        std::vector<std::string> trace;
        std::vector<float> buf(800 * 4);
        for (int i = 0; i < 50; ++i) {
            adx_step();
            kit_stream_server();
            for (int n : pieces) {
                if (heard) kit_mix(buf.data(), n);
                else kit_advance(n);
            }
            snd_step();
            std::string t = std::to_string(players_in_use());
            for (int slot = 0; slot < 8; ++slot)
                t += " " + std::to_string(adx_get_status(slot)) + ((adx_slot(slot)->flags & ADX_F_ACTIVE) ? "a" : "-") +
                     std::to_string(adx_slot(slot)->play_samples);
            trace.push_back(t);
        }
        snd_stop_all(true);
        for (int slot = 0; slot < 8; ++slot) snd_stream_stop(slot);
        return trace;
    };
    const std::vector<std::string> mixed = run(true);
    // The same start for the second run.
    TearDown();
    SetUp();
    write_file("rom/adx/Surround.aix", aix_write(tracks[0], tracks[1]));
    const std::vector<std::string> unheard = run(false);
    ASSERT_EQ(mixed.size(), unheard.size());
    for (size_t i = 0; i < mixed.size(); ++i) EXPECT_EQ(unheard[i], mixed[i]) << "frame " << i;
    // Not a still picture: the cue and the voice ended, the stopping music went, the loop stayed.
    EXPECT_NE(mixed.front(), mixed.back());
    EXPECT_EQ(mixed.back().substr(0, 2), "0 ");
    EXPECT_NE(mixed.back().find(" -1-"), std::string::npos);
}

TEST(StreamValues, TwoTrackHeadersAreChecked) {
    const std::vector<uint8_t> good = aix_write(std::vector<uint8_t>(100, 1), std::vector<uint8_t>(50, 2));
    AixTracks t{};
    ASSERT_TRUE(aix_parse_header(good.data(), good.size(), good.size(), &t, nullptr));
    EXPECT_EQ(t.offset[0], AIX_HEADER_SIZE);
    EXPECT_EQ(t.size[0], 100u);
    EXPECT_EQ(t.offset[1], AIX_HEADER_SIZE + 100);
    EXPECT_EQ(t.size[1], 50u);
    struct {
        size_t at;
        uint32_t value;
        uint64_t file_size;
        const char* what;
    } bad[] = {
        {0, 0x58494152, good.size(), "magic"},
        {4, 3, good.size(), "track count"},
        {8, 4, good.size(), "track inside the header"},
        {20, 0, good.size(), "empty track"},
        {20, 0xFFFFFFFF, good.size(), "track past the end"},
        {0, 0x58494151, good.size() - 1, "file shorter than its tracks"},
        {0, 0x58494151, 10, "file shorter than the header"},
    };
    for (const auto& b : bad) {
        std::vector<uint8_t> f = good;
        bytes::put_u32le(&f[b.at], b.value);
        const char* why = nullptr;
        EXPECT_FALSE(aix_parse_header(f.data(), f.size(), b.file_size, &t, &why)) << b.what;
        EXPECT_NE(why, nullptr) << b.what;
    }
}

TEST(StreamValues, DecibelsSlotsAndVoiceIds) {
    struct {
        float v;
        int32_t vol, level;
    } rows[] = {{1.f, 0, 0}, {0.5f, -200, -60}, {1e-6f, -999, -1200}, {0.f, -999, -960}, {2.f, 400, 0}};
    for (auto& r : rows) {
        EXPECT_EQ(adx_volume_tenth_db(r.v), r.vol) << r.v;
        if (r.v > 1e-5f || r.v == 0.f) {
            EXPECT_EQ(adx_level_tenth_db(r.v), r.level) << r.v;
        }
    }
    EXPECT_EQ(adx_get_player(9), adx_slot(7));
    char name[256];
    EXPECT_TRUE(snd_voice_id_name(snd_voice_id_parse("A001A001"), name));
    EXPECT_STREQ(name, "A001A001");
    EXPECT_EQ(snd_voice_id_parse("B300C256"), snd_voice_id_parse("B044C000"));  // numbers modulo 256
    EXPECT_EQ(snd_voice_id_parse("A001"), -1);
    EXPECT_FALSE(snd_voice_id_name(0, name));
    EXPECT_STREQ(adx_music_name(57), "sh3_bgm01.adx");
    EXPECT_STREQ(adx_music_name(139), "ib019_sh5_bgm23.adx");
    EXPECT_STREQ(adx_music_name(157), "ib037_sh5_bgm41.adx");
    EXPECT_STREQ(adx_music_name(158), "Surround.aix");
    EXPECT_EQ(adx_music_name(159), nullptr);
}

TEST(StreamValues, MalformedVoiceTablesAreRefused) {
    std::vector<uint8_t> good(12 + 8 + 4, 0);
    bytes::put_u32le(good.data() + 4, 12);
    bytes::put_u32le(good.data() + 8, 20);
    bytes::put_u32le(good.data() + 12, 24);
    bytes::put_f32le(good.data() + 20, 1.f);
    const char name[] = "voice/C001C001";
    good.insert(good.end(), name, name + sizeof name);
    EXPECT_TRUE(adx_parse_voice_table(good.data(), uint32_t(good.size())));

    struct Case {
        const char* what;
        size_t at;
        uint32_t value;
    } cases[] = {
        {"list past the end", 4, 0xfffffff0u},
        {"lengths past the end", 8, 0x7fffffffu},
        {"name offset past the end", 12, 5000},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> b = good;
        bytes::put_u32le(b.data() + c.at, c.value);
        EXPECT_FALSE(adx_parse_voice_table(b.data(), uint32_t(b.size()))) << c.what;
    }
    std::vector<uint8_t> unterminated(good.begin(), good.end() - 1);
    EXPECT_FALSE(adx_parse_voice_table(unterminated.data(), uint32_t(unterminated.size())));
}

namespace {
// A stereo sweep with its sides apart, so a frame out of place or a side swapped shows.
std::vector<int16_t> sweep(int frames) {
    std::vector<int16_t> pcm(size_t(frames) * 2);
    for (int i = 0; i < frames; ++i) {
        const double t = double(i) / 32000.0;
        pcm[size_t(i) * 2] = int16_t(12000.0 * std::sin(2 * M_PI * (200.0 + 400.0 * t) * t));
        pcm[size_t(i) * 2 + 1] = int16_t(9000.0 * std::sin(2 * M_PI * 330.0 * t + 1.0));
    }
    return pcm;
}

// The stream's sound as the mix gives it, 800 frames a step, to its play end, `rounds` times
// (rewound at each end); a step is mixed only once the ring holds it or the decoder has
// ended, so that the decoding side's timing leaves no gap. The status right after a rewind
// goes to `after_rewind`.
std::vector<float> play(KitStream* s, int rounds, std::vector<int32_t>* after_rewind = nullptr) {
    std::vector<float> all, buf(800 * 4);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (int r = 0; r < rounds; ++r) {
        if (r > 0) {
            EXPECT_TRUE(kit_stream_rewind(s));
            if (after_rewind) after_rewind->push_back(kit_stream_status(s));
        }
        for (;;) {
            kit_stream_server();
            const int32_t st = kit_stream_status(s);
            if (st == KIT_STREAM_PLAYEND || st == KIT_STREAM_ERROR || st == KIT_STREAM_STOP) break;
            if (kit_stream_queued(s) < 800 && st != KIT_STREAM_DECEND) {
                if (std::chrono::steady_clock::now() > deadline) {
                    ADD_FAILURE() << "the stream stopped coming";
                    return all;
                }
                std::this_thread::sleep_for(std::chrono::microseconds(200));
                continue;
            }
            std::fill(buf.begin(), buf.end(), 0.f);
            kit_mix(buf.data(), 800);
            all.insert(all.end(), buf.begin(), buf.end());
        }
    }
    return all;
}

class KitDecoding : public ::testing::Test {
protected:
    std::string dir, one, two, brief;
    uint64_t off[2] = {}, size[2] = {};
    void SetUp() override {
        char tmpl[] = "/tmp/qvd_kitdec_XXXXXX";
        dir = mkdtemp(tmpl);
        // 1.5 s at 32 kHz: three rings' worth at 48 kHz, so the ring is refilled as it drains.
        one = dir + "/sweep.adx";
        const std::vector<int16_t> pcm = sweep(48000);
        ASSERT_TRUE(media_write_adx(one.c_str(), pcm.data(), 48000, 2, 32000));
        // Most of a ring: decoded whole in one pass, ending there.
        brief = dir + "/brief.adx";
        ASSERT_TRUE(media_write_adx(brief.c_str(), pcm.data(), 15000, 2, 32000));
        // Two tracks in one file: the sweep, then a short square wave.
        std::string sq = dir + "/square.adx";
        const std::vector<int16_t> sqp = square(20000, 2, 8000);
        ASSERT_TRUE(media_write_adx(sq.c_str(), sqp.data(), 20000, 2, 32000));
        std::vector<char> joined;
        for (const std::string* f : {&one, &sq}) {
            std::ifstream in(*f, std::ios::binary);
            const std::vector<char> b((std::istreambuf_iterator<char>(in)), {});
            const int k = f == &one ? 0 : 1;
            off[k] = joined.size();
            size[k] = b.size();
            joined.insert(joined.end(), b.begin(), b.end());
        }
        two = dir + "/two.bin";
        std::ofstream(two, std::ios::binary).write(joined.data(), std::streamsize(joined.size()));
    }
    void TearDown() override {
        kit_stream_decoder_stop();
        std::filesystem::remove_all(dir);
    }
    // The sweep played twice (rewound once) and the two-track file once.
    void play_both(std::vector<float>* single, std::vector<float>* paired, std::vector<int32_t>* after_rewind) {
        KitStream* s = kit_stream_create();
        EXPECT_TRUE(kit_stream_start(s, one.c_str()));
        *single = play(s, 2, after_rewind);
        EXPECT_TRUE(kit_stream_start_pair(s, two.c_str(), off, size));
        EXPECT_FALSE(kit_stream_rewind(s)) << "two tracks start from their file";
        *paired = play(s, 1);
        kit_stream_destroy(s);
    }
};
}  // namespace

// The decoder thread hands the mix the very samples the caller's own decoding does: the
// whole file, in order, on the main pair as the media layer decodes it, again after a rewind,
// and two tracks in step.
TEST_F(KitDecoding, TheThreadMixesTheSamplesTheCallerDecodes) {
    std::vector<int16_t> want;
    {
        MediaAudio* m = media_audio_open(one.c_str(), 0, 0, 48000);
        ASSERT_NE(m, nullptr);
        std::vector<int16_t> buf(4096 * 2);
        int n;
        while ((n = media_audio_read(m, buf.data(), 4096)) > 0) want.insert(want.end(), buf.begin(), buf.begin() + 2 * n);
        media_audio_close(m);
    }
    const size_t frames = want.size() / 2;
    ASSERT_GT(frames, size_t(70000));

    std::vector<float> here_one, here_two, thread_one, thread_two;
    std::vector<int32_t> rewound_here, rewound_thread;
    ASSERT_FALSE(kit_stream_decoder_running());
    play_both(&here_one, &here_two, &rewound_here);
    kit_stream_decoder_start();
    ASSERT_TRUE(kit_stream_decoder_running());
    play_both(&thread_one, &thread_two, &rewound_thread);

    // Each play is whole steps of 800 frames; the last one pads with silence.
    const size_t per_play = (frames + 799) / 800 * 800;
    ASSERT_EQ(here_one.size(), 2 * per_play * 4);
    for (size_t f = 0; f < frames; ++f) {
        for (int r = 0; r < 2; ++r) {
            const size_t at = (size_t(r) * per_play + f) * 4;
            ASSERT_EQ(here_one[at], float(want[f * 2]) / 32768.f) << "frame " << f << ", play " << r;
            ASSERT_EQ(here_one[at + 1], float(want[f * 2 + 1]) / 32768.f) << "frame " << f << ", play " << r;
            ASSERT_EQ(here_one[at + 2], 0.f);
        }
    }
    EXPECT_TRUE(thread_one == here_one) << "one track: the thread's mix differs";
    // Two tracks: the sweep on the main pair, the shorter square wave (30,000 frames at 48 kHz)
    // beside it on the second pair, then silence there.
    ASSERT_EQ(here_two.size(), per_play * 4);
    for (size_t f = 0; f < frames; ++f) ASSERT_EQ(here_two[f * 4], float(want[f * 2]) / 32768.f) << "frame " << f;
    EXPECT_GT(std::fabs(here_two[100 * 4 + 2]), 0.15f);
    EXPECT_EQ(here_two[31000 * 4 + 2], 0.f);
    EXPECT_TRUE(thread_two == here_two) << "two tracks: the thread's mix differs";
    // A rewound stream has nothing until the decoding side's seek: here, the next server call.
    EXPECT_EQ(rewound_here, std::vector<int32_t>{KIT_STREAM_PREP});
    ASSERT_EQ(rewound_thread.size(), 1u);
    EXPECT_TRUE(rewound_thread[0] == KIT_STREAM_PREP || rewound_thread[0] == KIT_STREAM_PLAYING);
}

// Starts, stops, rewinds and destroys while the thread decodes: the statuses the callers read
// at once, nothing freed under the thread, and a stream outliving the thread decoded by the
// caller after it.
TEST_F(KitDecoding, RequestsWhileTheThreadDecodes) {
    kit_stream_decoder_start();
    for (int i = 0; i < 40; ++i) {
        KitStream* s = kit_stream_create();
        ASSERT_TRUE(kit_stream_start(s, one.c_str()));
        const int32_t st = kit_stream_status(s);
        EXPECT_TRUE(st == KIT_STREAM_PREP || st == KIT_STREAM_PLAYING) << st;
        std::this_thread::sleep_for(std::chrono::microseconds(50 * (i % 7)));
        switch (i % 4) {
        case 0:
            kit_stream_stop(s);
            EXPECT_EQ(kit_stream_status(s), KIT_STREAM_STOP);
            EXPECT_EQ(kit_stream_queued(s), 0);
            break;
        case 1:
        {
            EXPECT_TRUE(kit_stream_rewind(s));
            const int32_t r = kit_stream_status(s);  // the thread may have refilled it already
            EXPECT_TRUE(r == KIT_STREAM_PREP || r == KIT_STREAM_PLAYING) << r;
            break;
        }
        case 2:
            EXPECT_FALSE(kit_stream_start(s, (dir + "/missing.adx").c_str()));
            EXPECT_EQ(kit_stream_status(s), KIT_STREAM_ERROR);
            break;
        default:
            EXPECT_TRUE(kit_stream_start_pair(s, two.c_str(), off, size));
            break;
        }
        kit_stream_destroy(s);
    }
    KitStream* kept = kit_stream_create();
    ASSERT_TRUE(kit_stream_start(kept, one.c_str()));
    kit_stream_decoder_stop();
    EXPECT_FALSE(kit_stream_decoder_running());
    std::vector<float> buf(800 * 4);
    kit_mix(buf.data(), 800);
    kit_stream_server();
    EXPECT_EQ(kit_stream_queued(kept), int(kit_rate() / 2)) << "the caller fills the ring again";
    EXPECT_EQ(kit_stream_status(kept), KIT_STREAM_PLAYING);
    kit_stream_destroy(kept);
}

// A stream taken out of the list while the thread decodes another one moves the rest of the
// list under the thread's pass: a start asked for before that pass is still served, even
// when no stream then has more to give (no timed wake to find it later). The thread starts
// after the requests, so its first pass is the one that finds them.
TEST_F(KitDecoding, AStartIsServedWhenAnEarlierStreamGoesDuringThePass) {
    for (int i = 0; i < 24; ++i) {
        KitStream* gone = kit_stream_create();
        KitStream* busy = kit_stream_create();
        KitStream* next = kit_stream_create();
        ASSERT_TRUE(kit_stream_start(busy, brief.c_str()));
        ASSERT_TRUE(kit_stream_start(next, brief.c_str()));
        kit_stream_decoder_start();
        std::this_thread::sleep_for(std::chrono::microseconds(150 * (i % 8)));
        kit_stream_destroy(gone);
        // Either may be the one the moved list hides from the pass.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        while ((kit_stream_status(busy) != KIT_STREAM_DECEND || kit_stream_status(next) != KIT_STREAM_DECEND) &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        EXPECT_EQ(kit_stream_status(busy), KIT_STREAM_DECEND) << "round " << i;
        EXPECT_EQ(kit_stream_status(next), KIT_STREAM_DECEND) << "round " << i;
        EXPECT_EQ(kit_stream_queued(next), kit_stream_queued(busy)) << "round " << i;
        kit_stream_decoder_stop();
        kit_stream_destroy(busy);
        kit_stream_destroy(next);
    }
}

// A file that fails partway (a WAV file of ours cut inside a sample frame, whose last piece
// its decoder refuses) plays what came before the cut and then reports an error, on the thread
// as on the caller's decoding, after the ring has been refilled once.
TEST_F(KitDecoding, ADecoderThatFailsPartwayPlaysWhatCameAndReportsAnError) {
    const std::vector<int16_t> pcm = sweep(48000);
    const uint32_t data_bytes = uint32_t(pcm.size() * 2);
    std::vector<uint8_t> w(44);
    std::memcpy(w.data(), "RIFF", 4);
    bytes::put_u32le(w.data() + 4, 36 + data_bytes);
    std::memcpy(w.data() + 8, "WAVEfmt ", 8);
    bytes::put_u32le(w.data() + 16, 16);
    w[20] = 1;  // integer PCM, two channels of 16 bits at 32 kHz
    w[22] = 2;
    bytes::put_u32le(w.data() + 24, 32000);
    bytes::put_u32le(w.data() + 28, 32000 * 4);
    w[32] = 4;
    w[34] = 16;
    std::memcpy(w.data() + 36, "data", 4);
    bytes::put_u32le(w.data() + 40, data_bytes);
    // 20,480 frames (past one ring at 48 kHz) and half of the next one.
    const auto* from = reinterpret_cast<const uint8_t*>(pcm.data());
    w.insert(w.end(), from, from + 20480 * 4 + 2);
    const std::string broken = dir + "/broken.wav";
    std::ofstream(broken, std::ios::binary).write(reinterpret_cast<const char*>(w.data()), std::streamsize(w.size()));
    std::vector<float> mixed[2];
    for (int threaded = 0; threaded < 2; ++threaded) {
        if (threaded) kit_stream_decoder_start();
        KitStream* s = kit_stream_create();
        ASSERT_TRUE(kit_stream_start(s, broken.c_str()));
        mixed[threaded] = play(s, 1);
        EXPECT_EQ(kit_stream_status(s), KIT_STREAM_ERROR) << "threaded " << threaded;
        kit_stream_destroy(s);
    }
    EXPECT_GT(mixed[0].size() / 4, size_t(kit_rate() / 2) + 6000);
    EXPECT_GT(std::fabs(mixed[0][(30000 * 4)]), 0.f) << "the sound before the cut";
    EXPECT_TRUE(mixed[1] == mixed[0]) << "the thread's mix differs";
}

// A paused stream with a full ring lets the thread sleep; leaving the pause wakes it, so the
// ring is refilled as the mix drains it and the whole file still comes, in order.
TEST_F(KitDecoding, LeavingAPauseWakesTheThreadForTheRestOfTheFile) {
    KitStream* s = kit_stream_create();
    ASSERT_TRUE(kit_stream_start(s, one.c_str()));
    const std::vector<float> whole = play(s, 1);
    kit_stream_decoder_start();
    ASSERT_TRUE(kit_stream_start(s, one.c_str()));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (kit_stream_queued(s) < int(kit_rate() / 2) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(kit_stream_queued(s), int(kit_rate() / 2));
    kit_stream_pause(s, true);
    std::this_thread::sleep_for(std::chrono::milliseconds(60));  // past the thread's timed wakes
    kit_stream_pause(s, false);
    EXPECT_TRUE(play(s, 1) == whole);
    kit_stream_destroy(s);
}

// A program that ends without the sound shutdown, with the thread running and the output
// still mixing, ends as it asked: the thread is joined and the mix touches nothing of the
// kit's as it goes.
TEST(KitExit, AProgramEndingWithTheThreadAndTheOutputRunningEndsCleanly) {
    // A fresh process: a forked one would inherit the other suites' driver threads, which
    // its own exit handlers then wait for.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            kit_stream_decoder_start();
            static KitStream* s = kit_stream_create();  // held, so no leak check counts it
            kit_stream_open_feed(s);
            const std::vector<int16_t> pcm(48000 * 2, 1000);
            kit_stream_push(s, pcm.data(), 48000);
            std::thread([] {
                std::vector<float> out(512 * 4);
                for (;;) kit_mix(out.data(), 512);
            }).detach();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            std::exit(3);
        },
        ::testing::ExitedWithCode(3), "");
}
