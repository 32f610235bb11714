// Demo sound data: the cue sheets rom/sound/{AUTH,SE,TEST}.csb (generated tones and
// noise bursts), demo music rom/adx/*.adx, and the voice archive rom/adx/voice.afs
// with its table rom/adx/afsinfo.bin (generated tones standing in for voice lines), the
// two-track music file rom/adx/Surround.aix, the demo movie rom/movie/test.wmv
// (colour bars and a tone) and every other movie the program plays, captioned, over a
// flight along the demo arena.
// `romtool sound OUT_DIR` writes the same set by hand.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "base/bytes.h"
#include "attract/force_view.h"
#include "base/rand.h"
#include "hud/msg_db.h"
#include "platform/media.h"
#include "romtool.h"
#include "romtool_io.h"
#include "sound/aix.h"
#include "screens/entry_art.h"
#include "sound/cuesheet.h"
#include "sound/movie_task.h"
#include "sound/sound.h"
#include "sound/stream.h"
#include "ui2d/text_art.h"

namespace fs = std::filesystem;
using namespace bytes;

namespace {
uint32_t mix(uint32_t a, uint32_t b, float t) {
    t = t < 0 ? 0 : t > 1 ? 1 : t;
    uint32_t out = 0xFF000000u;
    for (int s = 0; s < 24; s += 8)
        out |= uint32_t(std::lround(float(a >> s & 0xFF) * (1 - t) + float(b >> s & 0xFF) * t)) << s;
    return out;
}

// The movies' backdrop, a flight along the demo arena: a sky over far ridges, the arena's
// towers with lit windows, the control points' beacons and the ground's lanes, `w` wide
// (the frames pan across it). `kind` 0 at dusk (the advertisements), 1 at night (the
// backgrounds), 2 in grey steel (the logos and the rest).
std::vector<uint32_t> arena_panorama(int w, int h, int kind) {
    static const uint32_t kTop[3] = {0xFF101C3Cu, 0xFF060A18u, 0xFF1A1E26u};
    static const uint32_t kHaze[3] = {0xFFD07A48u, 0xFF20386Au, 0xFF5A6472u};
    static const uint32_t kRidge[3] = {0xFF3A2A40u, 0xFF101828u, 0xFF30343Cu};
    static const uint32_t kTower[3] = {0xFF252A38u, 0xFF161C2Au, 0xFF3C424Cu};
    static const uint32_t kGround[3] = {0xFF3A3A2Cu, 0xFF1C2228u, 0xFF34383Cu};
    const int horizon = h * 62 / 100;
    std::vector<uint32_t> px(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint32_t c;
            if (y < horizon) {
                const float t = float(y) / float(horizon);
                c = mix(kTop[kind], kHaze[kind], t * t);
                const float ridge = float(horizon) - 44 - 26 * std::sin(float(x) * 0.004f + 1) - 14 * std::sin(float(x) * 0.011f) -
                                    7 * std::sin(float(x) * 0.031f);
                if (float(y) > ridge) c = mix(kRidge[kind], kHaze[kind], 0.25f * (float(horizon) - float(y)) / 60);
            } else {
                // Depth bands and lanes that close in toward the horizon.
                const float d = float(y - horizon + 6), z = float(h - horizon) / d;
                const bool band = int(z * 6) % 2 == 0;
                const float lane = std::fabs(std::fmod((float(x) - float(w) / 2) / d * 6, 8.0f));
                // Near the horizon the bands and lanes fade out rather than shimmer.
                const float near = std::min(1.0f, d / 48);
                c = mix(kGround[kind], 0xFF000000u, 0.5f - 0.5f * d / float(h - horizon));
                if (band) c = mix(c, 0xFFFFFFFFu, 0.05f * near);
                if (lane < 0.25f || lane > 7.75f) c = mix(c, 0xFFE0D080u, 0.35f * near);
            }
            px[size_t(y) * size_t(w) + size_t(x)] = c;
        }
    // Towers and cover along the horizon, each with its grid of windows, some lit.
    uint32_t seed = 0x5EED0000u + uint32_t(kind);
    auto next = [&seed](uint32_t n) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % n;
    };
    for (int x = int(next(40)); x < w;) {
        const int bw = 40 + int(next(90)), bh = 30 + int(next(170));
        const uint32_t tone = mix(kTower[kind], 0xFF000000u, float(next(40)) / 100);
        for (int y = horizon - bh; y < horizon + 4; ++y)
            for (int i = x; i < x + bw && i < w; ++i) {
                const int wx = (i - x) % 14, wy = (y - horizon + bh) % 16;
                uint32_t c = tone;
                if (wx >= 5 && wx < 11 && wy >= 5 && wy < 12 && y < horizon - 6 && i < x + bw - 4) {
                    const uint32_t cell = uint32_t((i - x) / 14 * 31 + (y - horizon + bh) / 16 * 17 + x);
                    c = (cell * 2654435761u >> 28) < 5 ? 0xFFF0D070u : mix(tone, 0xFF000000u, 0.4f);
                }
                px[size_t(y) * size_t(w) + size_t(i)] = c;
            }
        x += bw + 10 + int(next(70));
    }
    // The control points: a cyan beacon with its glow and a ring on the ground.
    for (int cx = 360; cx < w; cx += 720)
        for (int y = horizon - 220; y < h; ++y)
            for (int x = cx - 60; x < cx + 60; ++x) {
                if (x < 0 || x >= w || y < 0) continue;
                uint32_t& c = px[size_t(y) * size_t(w) + size_t(x)];
                const float dx = std::fabs(float(x - cx));
                if (y < horizon) {
                    const float glow = std::max(0.0f, 1 - dx / 60) * 0.6f * float(y - (horizon - 220)) / 220;
                    c = mix(c, 0xFF40F0FFu, dx < 5 ? 0.9f : glow * glow);
                } else {
                    const float ex = dx / 60, ey = float(y - horizon - 14) / 10;
                    const float r = std::sqrt(ex * ex + ey * ey);
                    if (r > 0.8f && r < 1.0f) c = mix(c, 0xFF40F0FFu, 0.8f);
                }
            }
    return px;
}

std::vector<int16_t> tone(float hz, float seconds, int rate, float amp, int channels) {
    const int n = int(seconds * float(rate));
    std::vector<int16_t> out(size_t(n) * size_t(channels));
    for (int i = 0; i < n; ++i) {
        // A short fade at both ends keeps the demo tones free of clicks.
        const float env = std::min(1.f, std::min(float(i), float(n - 1 - i)) / (0.005f * float(rate)));
        const int16_t s = int16_t(std::lround(std::sin(6.2831853 * hz * i / rate) * amp * env * 32767.0));
        for (int c = 0; c < channels; ++c) out[size_t(i) * size_t(channels) + size_t(c)] = s;
    }
    return out;
}

std::vector<int16_t> noise(float seconds, int rate, float amp) {
    const int n = int(seconds * float(rate));
    std::vector<int16_t> out(static_cast<size_t>(n));
    uint32_t x = 0x12345678u;  // fixed xorshift so the data set is reproducible
    for (int i = 0; i < n; ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        const float decay = 1.f - float(i) / float(n);
        out[size_t(i)] = int16_t(float(int32_t(x >> 16) - 32768) * amp * decay);
    }
    return out;
}

std::vector<uint8_t> sheet(int count, float base_hz, const std::vector<int>& extra) {
    std::vector<CueData> cues;
    auto add = [&](int index, std::vector<int16_t> pcm) {
        CueData c;
        c.index = uint16_t(index);
        c.channels = 1;
        c.rate = 22050;
        c.pcm = std::move(pcm);
        cues.push_back(std::move(c));
    };
    for (int i = 0; i < count; ++i)
        add(i, i % 4 == 3 ? noise(0.15f, 22050, 0.4f) : tone(base_hz * (1.f + 0.125f * float(i)), 0.2f, 22050, 0.5f, 1));
    for (int id : extra)
        if (id >= count) add(id, tone(base_hz * 2.f, 0.25f, 22050, 0.5f, 1));  // lower ids are there already
    return cuesheet_write(cues);
}

bool write_adx(const fs::path& p, float hz, float seconds, int channels, int rate = 32000) {
    fs::create_directories(p.parent_path());
    std::vector<int16_t> pcm = tone(hz, seconds, rate, 0.4f, channels);
    return media_write_adx(p.string().c_str(), pcm.data(), int(pcm.size()) / channels, channels, rate);
}

bool ends_with(const char* s, const char* tail) {
    const size_t n = std::strlen(s), t = std::strlen(tail);
    return n >= t && std::strcmp(s + n - t, tail) == 0;
}

// The voice archive: "AFS\0", count, {offset, size} per entry, entries 2048-aligned.
bool write_voices(const fs::path& adx) {
    struct Voice {
        std::string name;
        float hz;
        float seconds;
        int shared = -1;  // one of the shared tones (below), or -1: a tone of its own
    };
    std::vector<Voice> voices = {{"voice/A001A001", 440.f, 0.6f}, {"voice/A001A002", 494.f, 0.8f},
                                 {"voice_e/A001A001", 523.f, 0.6f}, {"voice/B002C003", 587.f, 0.5f}};
    // The lines the credit and the battle speak with the demo card's operator: the loading
    // screen's shared lines, the sortie's, the battle's announcements, the results' and the
    // token exchange's greeting, the event prize exchange's line.
    static const char* const kFlowVoices[] = {
        "A001A091", "A001W011", "A001W021", "A002A091", "A002W011", "A002W021", "B001B091", "C001B132",
        "D001H161", "D001V121", "D001V175", "D001W029", "D001W032", "D001W091", "D001W101", "D001W152",
        "D001W153", "D001W172", "D001W173", "D001W174", "D001W175", "D001W186", "D001W241", "D002W011",
        "D002W013", "D003W021", "D004W002",
        // the event prize exchange's, the stand-in raid's
        "D001S171", "C204Z091",
        // an operator line of the raid
        "D001W242",
        // the clan battle's lobby and team selection
        "D001W026", "D001W027"};
    for (size_t i = 0; i < std::size(kFlowVoices); ++i)
        voices.push_back({std::string("voice/") + kFlowVoices[i], 370.f + 11.f * float(i), 0.5f});
    for (int k = 6; k <= 21; ++k) {  // the loading screen's shared lines D001O006..D001O021
        char name[16];
        std::snprintf(name, sizeof name, "voice/D001O%03d", k);
        voices.push_back({name, 300.f + 9.f * float(k), 0.5f});
    }
    // The card entry's operator lines and character voices: short rising tones.
    const std::vector<int32_t> entry = entry_art_voice_ids();
    for (size_t i = 0; i < entry.size(); ++i) {
        char name[256];
        if (!snd_voice_id_name(entry[i], name)) continue;
        voices.push_back({std::string("voice/") + name, 330.f + 7.f * float(i % 64), 0.3f + 0.1f * float(i % 3)});
    }
    // Besides: the operator's lines of customise and the exercise select, and the battle lines
    // of every character voice set of the card entry (the list above holds two sets' few).
    static const char* const kOperatorLines[] = {"D001W112", "D003W001", "D003W003"};
    static const char* const kBattleLines[] = {"A%03uA091", "A%03uC001", "A%03uC011", "A%03uC081",
                                               "A%03uW011", "A%03uW021", "B%03uB091"};
    auto add_voice = [&voices](const std::string& name, float hz) {
        for (const Voice& v : voices)
            if (v.name == name) return;
        voices.push_back({name, hz, 0.4f});
    };
    for (const char* line : kOperatorLines) add_voice(std::string("voice/") + line, 392.f);
    for (int32_t id : force_view_voice_ids()) {  // the attract's standings of the two sides
        char name[256];
        if (snd_voice_id_name(id, name)) add_voice(std::string("voice/") + name, 349.f);
    }
    std::vector<uint32_t> sets;
    for (int32_t id : entry)
        if ((uint32_t(id) >> 24) == 'B' && std::find(sets.begin(), sets.end(), (uint32_t(id) >> 16) & 0xFF) == sets.end())
            sets.push_back((uint32_t(id) >> 16) & 0xFF);
    for (uint32_t set : sets)
        for (const char* line : kBattleLines) {
            char name[16];
            std::snprintf(name, sizeof name, line, set);
            add_voice(std::string("voice/") + name, 300.f + 10.f * float(set % 16));
        }
    // Every other line of the message tables (chat, operator, system, mechanic, loader) can
    // be voiced in a battle: each is an entry of the archive too, over a few shared tones, so
    // no line the HUD speaks is missing while the archive stays small.
    constexpr int kSharedTones = 8;
    constexpr float kSharedSeconds = 0.4f;
    std::set<std::string> named;
    for (const Voice& v : voices) named.insert(v.name);
    for (const MsgGroup* g : {&msgdb_chat_group(), &msgdb_operator_group(), &msgdb_system_group(),
                              &msgdb_mechanic_group(), &msgdb_loader_group()})
        for (int set = 0; g->sets && set < g->set_count; ++set) {
            const MsgRow* rows = g->sets[set];
            for (int r = 0; rows && r < g->row_count; ++r)
                for (int i = 0; rows[r].lines && i < rows[r].count; ++i) {
                    char name[256];
                    if (!snd_voice_id_name(int32_t(rows[r].lines[i].voice_id), name)) continue;
                    const std::string full = std::string("voice/") + name;
                    if (named.insert(full).second)
                        voices.push_back({full, 0.f, kSharedSeconds, int(named.size() % kSharedTones)});
                }
        }
    std::vector<std::vector<uint8_t>> blobs;
    std::vector<size_t> blob_of(voices.size());
    const fs::path tmp = adx / "voice_tmp.adx";
    auto encode = [&](float hz, float seconds) {
        std::vector<int16_t> pcm = tone(hz, seconds, 32000, 0.4f, 1);
        std::vector<uint8_t> b;
        if (!media_write_adx(tmp.string().c_str(), pcm.data(), int(pcm.size()), 1, 32000) || !romtool_read(tmp, b))
            return false;
        blobs.push_back(std::move(b));
        return true;
    };
    for (int k = 0; k < kSharedTones; ++k)
        if (!encode(349.f + 23.f * float(k), kSharedSeconds)) return false;
    for (size_t i = 0; i < voices.size(); ++i) {
        if (voices[i].shared >= 0) {
            blob_of[i] = size_t(voices[i].shared);
            continue;
        }
        if (!encode(voices[i].hz, voices[i].seconds)) return false;
        blob_of[i] = blobs.size() - 1;
    }
    fs::remove(tmp);
    std::vector<uint8_t> afs(8 + voices.size() * 8);
    put_u32le(afs.data(), 0x00534641);
    put_u32le(afs.data() + 4, uint32_t(voices.size()));
    std::vector<uint32_t> blob_at(blobs.size());
    for (size_t b = 0; b < blobs.size(); ++b) {
        afs.resize((afs.size() + 2047) / 2048 * 2048);
        blob_at[b] = uint32_t(afs.size());
        afs.insert(afs.end(), blobs[b].begin(), blobs[b].end());
    }
    for (size_t i = 0; i < voices.size(); ++i) {
        put_u32le(afs.data() + 8 + i * 8, blob_at[blob_of[i]]);
        put_u32le(afs.data() + 12 + i * 8, uint32_t(blobs[blob_of[i]].size()));
    }
    // afsinfo.bin: header of three words, the name-offset list (0-ended), the lengths, the names.
    const size_t n = voices.size();
    const uint32_t list = 12, lens = uint32_t(list + (n + 1) * 4);
    std::vector<uint8_t> info(lens + n * 4);
    put_u32le(info.data(), 1);
    put_u32le(info.data() + 4, list);
    put_u32le(info.data() + 8, lens);
    for (size_t i = 0; i < n; ++i) {
        put_u32le(info.data() + list + i * 4, uint32_t(info.size()));
        put_f32le(info.data() + lens + i * 4, voices[i].seconds);
        const std::string s = voices[i].name;
        info.insert(info.end(), s.begin(), s.end());
        info.push_back(0);
    }
    return romtool_write(adx / "voice.afs", afs) && romtool_write(adx / "afsinfo.bin", info);
}

// The two-track music file (index 158): a low tone on the main pair, a higher one behind.
bool write_two_track(const fs::path& adx) {
    std::vector<uint8_t> tracks[2];
    const float hz[2] = {196.f, 294.f};
    const fs::path tmp = adx / "aix_tmp.adx";
    for (int t = 0; t < 2; ++t)
        if (!write_adx(tmp, hz[t], 2.0f, 2) || !romtool_read(tmp, tracks[t])) return false;
    fs::remove(tmp);
    return romtool_write(adx / "Surround.aix", aix_write(tracks[0], tracks[1]));
}

int write_all(const fs::path& rom) {
    const fs::path snd = rom / "sound";
    // SE holds a few ids of the positioned-cue table so the demo can place them, and the
    // cues of the screens outside the battle: the ranking pages, the information overlay,
    // card entry, the attract and the test menu.
    const std::vector<int> se_extra = {0x0009, 0x001F, 0x0045, 0x0046, 0x0047, 0x0048, 0x0049, 0x004E, 0x004F,
                                       0x0050, 0x0072, 0x00BE, 0x00BF, 0x00C0, 0x00C2, 0x00C3, 0x00C4, 0x00CB,
                                       0x00CC, 0x00CD, 0x00CE, 0x00CF, 0x00D0, 0x00D3, 0x00D4, 0x00D5, 0x00D7,
                                       0x00DC, 0x00E0, 0x00E1, 0x00E2, 0x00E4, 0x00E5, 0x00E7, 0x00E8, 0x00E9,
                                       0x00EA, 0x0163, 0x01A1, 0x01CF, 0x01D0, 0x01DE, 0x0697, 0x074F,
                                       // the sortie, the loading screen, the battle and the results
                                       0x0011, 0x0016, 0x001B, 0x0031, 0x0035, 0x003F, 0x0052, 0x0054,
                                       0x0056, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0068,
                                       0x00A9, 0x00BD, 0x00C5, 0x00DB, 0x00DD, 0x00DE, 0x00F8, 0x00F9,
                                       0x00FA, 0x013E, 0x0170, 0x0171, 0x0172, 0x017A, 0x017B, 0x017D,
                                       0x017C, 0x01D3, 0x03FD, 0x03FE, 0x041C, 0x043D, 0x0445, 0x0446, 0x0447,
                                       0x0449, 0x04AA, 0x0563, 0x0568, 0x0598, 0x059B, 0x05FB, 0x05FC,
                                       0x05FD, 0x05FE, 0x0602, 0x0630, 0x0631, 0x0632, 0x067E, 0x0681,
                                       0x0682, 0x0683, 0x0684,
                                       // a zako's jump off the ground (a robot's jump cue too)
                                       0x0086,
                                       // the Aether battles' cues (kinds 5 and 6)
                                       0x0566, 0x0569, 0x056A, 0x0587, 0x0588, 0x058B, 0x058C, 0x05FF,
                                       // the battle HUD's status banners
                                       0x0025, 0x0026, 0x0027, 0x0028, 0x0029, 0x002A, 0x002B, 0x002C,
                                       0x002D, 0x059C, 0x059D, 0x059E, 0x059F,
                                       // the medals, the own pilot's points, the map's plant frames
                                       0x01D1, 0x01D2, 0x01D4, 0x01D5, 0x01D6, 0x01D7,
                                       // the items' rank cues (prizes, bonuses, the token exchange)
                                       0x0055, 0x0057, 0x0059, 0x005A, 0x005C, 0x028D, 0x0692,
                                       // the rest the results' pages, the event results, customise,
                                       // the menus and the HUD ask for
                                       0x001C, 0x001D, 0x0058, 0x005B, 0x005F, 0x0060, 0x0067, 0x0069, 0x006A,
                                       0x006B, 0x006C, 0x006D, 0x00C1, 0x00C6, 0x00C7, 0x00C8, 0x00C9, 0x00DA,
                                       0x019B, 0x019C, 0x019D, 0x019E, 0x019F, 0x01A0, 0x01A2, 0x01A3, 0x01A4,
                                       0x01AA, 0x01AB, 0x01AC, 0x01AD, 0x01AE, 0x01D8, 0x01DC, 0x01DD, 0x028E,
                                       0x028F, 0x0290, 0x0291, 0x0292, 0x02B1, 0x0311, 0x0312, 0x0313, 0x0323,
                                       0x0418, 0x0448, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F, 0x0450,
                                       0x04E3, 0x04E4, 0x04E6, 0x04FC, 0x04FD, 0x04FE, 0x0507, 0x0508, 0x0509,
                                       0x050A, 0x054B, 0x0590, 0x0593, 0x0594, 0x0595, 0x0596, 0x05A0, 0x05A1,
                                       0x05A5, 0x0607, 0x06A3, 0x06A4, 0x06AA, 0x06AB, 0x06AC, 0x06AF, 0x06B1,
                                       0x06B2, 0x06E1, 0x06E2, 0x06E3, 0x06E5, 0x06E6, 0x06E7, 0x06E8, 0x06E9,
                                       0x06EB, 0x06ED, 0x06EE, 0x06EF, 0x06F0, 0x06F1, 0x06F2, 0x06F4, 0x06F5,
                                       0x06F6,
                                       // the co-operative raid's
                                       0x0013, 0x0014, 0x041E, 0x0421, 0x0422, 0x042D, 0x042E, 0x0430, 0x0432,
                                       0x0441, 0x0443, 0x04BE, 0x04CE,
                                       // the enemies' radio (their robots' calls; the own side's is 0x0031)
                                       0x0030,
                                       // the control points' and cores' alert loops
                                       0x0597, 0x0599,
                                       // the stand-in's raid
                                       0x001A, 0x041F,
                                       // the HUD's place rising (the gauge panel's rank-up)
                                       0x0592,
                                       // the information panel's happening display
                                       0x0546,
                                       // a held fire's loop (a zako holding its fire, a robot's other pose)
                                       0x0224,
                                       // a point taken over at its third state, the raid's last union message
                                       0x0426,
                                       // a robot's footsteps: on the ground, in deep and in shallow liquid
                                       0x00B3, 0x00BA, 0x01B2,
                                       // a dry weapon's click at its muzzle (and the turrets' turn)
                                       0x0108};
    if (!romtool_write(snd / "AUTH.csb", sheet(4, 330.f, {})) ||
        !romtool_write(snd / "SE.csb", sheet(16, 440.f, se_extra)) ||
        !romtool_write(snd / "TEST.csb", sheet(4, 660.f, {})))
        return 1;
    const fs::path adx = rom / "adx";
    // The music of the screens outside the battle, two-second stereo tones: the
    // advertisements' (tracks 14 and 27), the ranking board's (2 and 23) and card entry's
    // (114), and the first two tracks.
    struct Track {
        const char* name;
        float hz, seconds;
    };
    static const Track kScreenTracks[] = {{"qvd_bgm01.adx", 220.f, 2.0f}, {"qvd_bgm02.adx", 262.f, 1.5f},
                                          {"qvd_bgm18.adx", 294.f, 2.0f}, {"qvd_bgm33.adx", 330.f, 2.0f},
                                          {"qvd_bgm03.adx", 247.f, 2.0f}, {"qvd_bgm28.adx", 349.f, 2.0f},
                                          {"sh5_bgm01.adx", 392.f, 2.0f}};
    for (const Track& t : kScreenTracks)
        if (!write_adx(adx / t.name, t.hz, t.seconds, 2)) return 1;
    // Every other track of the music table (the battle picks by stage, kind, side and lead):
    // a short mono tone each, its pitch from its index, so a track is heard and told apart.
    for (int i = 0; i < ADX_MUSIC_COUNT; ++i) {
        const char* name = adx_music_name(i);
        if (!name || !ends_with(name, ".adx")) continue;
        bool screen = false;
        for (const Track& t : kScreenTracks) screen = screen || std::strcmp(t.name, name) == 0;
        if (!screen && !write_adx(adx / name, 196.f * std::pow(2.f, float(i % 24) / 12.f), 1.0f, 1, 16000)) return 1;
    }
    if (!write_voices(adx) || !write_two_track(adx)) return 1;
    // The demo movie: two seconds of colour bars with a tone, at the movie texture size.
    fs::create_directories(rom / "movie");
    if (!media_write_demo_movie((rom / "movie" / "test.wmv").string().c_str(), 1024, 600, 60, 30, true)) return 1;
    // Every other movie the program plays over the arena's backdrop, the advertisements and
    // the logo with their captions: the advertisements run eight seconds, the logo and the
    // backgrounds (behind the screens, no caption) two (15 frames a second).
    romtool_fonts_root(rom);
    bool ok = true;
    std::vector<uint32_t> panorama;
    int last_kind = -1;
    for (int index = 1; index < MOVIE_NAMES && ok; ++index) {
        const char* name = movie_name(index);
        std::vector<uint8_t> caption;
        if (movie_art_caption(name) && !movie_art_caption_mask(name, romtool_font, &caption)) {
            std::fprintf(stderr, "romtool sound: %s without its caption (no outline font under %s)\n", name,
                         (rom / "fit").c_str());
            caption.clear();
        }
        const bool advert = std::strncmp(name, "sh_adv_movie", 12) == 0;
        const int frames = advert ? 120 : 30, pan = 4;
        const int kind = advert ? 0 : std::strstr(name, "back") || std::strstr(name, "bg") ? 1 : 2;
        const int width = MOVIE_ART_W + frames * pan;
        if (kind != last_kind) panorama = arena_panorama(width + 120 * pan, MOVIE_ART_H, kind), last_kind = kind;
        MediaBackdrop backdrop;
        backdrop.argb = panorama.data();
        backdrop.width = width + 120 * pan;
        backdrop.pan = pan;
        ok = media_write_demo_movie((rom / "movie" / (std::string(name) + ".wmv")).string().c_str(), MOVIE_ART_W,
                                    MOVIE_ART_H, frames, 15, true, caption.empty() ? nullptr : caption.data(),
                                    MOVIE_ART_BAND_Y, MOVIE_ART_BAND_H, backdrop);
    }
    romtool_fonts_free();
    return ok ? 0 : 1;
}
}  // namespace

int sound_build(const fs::path&, const fs::path& rom) { return write_all(rom); }

int sound_run(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: romtool sound OUT_DIR\n");
        return 2;
    }
    return write_all(argv[1]);
}
