#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "base/bytes.h"
#include "base/faillog.h"
#include "base/file.h"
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
