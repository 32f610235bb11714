// Music and voice stream players: eight slots over the kit's stream players, the
// music table, the voice archive with its index, and the front-end operations.
#include "sound/stream.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "base/bytes.h"
#include "base/debugflags.h"
#include "base/file.h"
#include "base/heap.h"
#include "base/log.h"
#include "card/opsetting.h"
#include "core/frametiming.h"
#include "sound/aix.h"
#include "sound/kit.h"
#include "sound/snd_state.h"
#include "sound/sound.h"

using namespace bytes;

namespace {
// Plays music and voice lines on a fixed array of stream slots that every call here shares, named
// by slot number or by -1 for a search. A play call fills a slot through play_on, which settles
// the path, flags and levels and starts the kit stream. After that adx_step, run once a frame,
// carries the slot on: it retries, fades, restarts and finally frees it. The snd_ functions at the
// end add the request block, the volume scales and the current music slot from SoundState.
// adx_init has to run first, because it resets the slots and loads the track lengths and the
// archive index.
StreamPlayer g_slots[ADX_SLOTS];
// Holds music and voices under one key: a music track by its table index, a voice by its packed
// id. The letter in a voice id's top byte keeps it clear of the small music indices.
std::map<int32_t, TrackInfo> g_tracks;
std::map<std::string, int32_t> g_archive_index;
// Factor for outputs 2 and 3 of single-file players, held within 0..1 by
// adx_set_second_pair_level.
float g_pair2 = 1.f;
int g_last_slot = -1;
int32_t g_last_track = -1;
bool g_ready = false;

// Position is the track number, so an entry inserted or removed here shifts the tracks after it.
// These 57 names fill 0..56, and kRuns goes on at 57.
const char* const kMusicFixed[] = {
    "qvd_bgm01.adx", "qvd_bgm02.adx", "qvd_bgm03.adx", "qvd_bgm04.adx", "qvd_bgm05.adx", "qvd_bgm07.adx",
    "qvd_bgm08.adx", "qvd_bgm09.adx", "qvd_bgm11.adx", "qvd_bgm12.adx", "qvd_bgm13.adx", "qvd_bgm15.adx",
    "qvd_bgm16.adx", "qvd_bgm17.adx", "qvd_bgm18.adx", "qvd_bgm19.adx", "qvd_bgm20.adx", "qvd_bgm22.adx",
    "qvd_bgm23.adx", "qvd_bgm24re.adx", "qvd_bgm25.adx", "qvd_bgm26re.adx", "qvd_bgm27.adx", "qvd_bgm28.adx",
    "qvd_bgm30.adx", "qvd_bgm31.adx", "qvd_bgm32.adx", "qvd_bgm33.adx", "qvd_bgm34.adx", "qvd_bgm35.adx",
    "qvd_bgm36.adx", "qvd_bgm37.adx", "qvd_bgm39.adx", "qvd_bgm43.adx", "qvd_bgm44.adx", "qvd_bgm46.adx",
    "qvd_bgm47.adx", "qvd_bgm48.adx", "sh2_bgm02.adx", "sh2_bgm04.adx", "sh2_bgm06.adx", "sh2_bgm07.adx",
    "sh2_bgm10.adx", "sh2_bgm15.adx", "sh2_bgm18.adx", "sh2_bgm22.adx", "sh2_bgm23.adx", "sh25_bgm01.adx",
    "sh25_bgm02.adx", "sh25_bgm03.adx", "sh25_bgm04.adx", "sh25_bgm05.adx", "sh25_bgm06.adx", "sh27_bgm01.adx",
    "sh27_bgm02.adx", "sh27_bgm03.adx", "sh27_bgm04.adx"};

// The rest of the table follows numbered runs: {first index, prefix, first number, count}.
struct Run {
    int first;
    const char* fmt;
    int from, count;
};
// The runs must join without gap or overlap: 57 + 25 = 82, 82 + 7 = 89, and so on to 114 + 22 =
// 136, where build_music_table goes on by hand.
const Run kRuns[] = {{57, "sh3_bgm%02d.adx", 1, 25},  {82, "sh35_bgm%02d.adx", 1, 7},
                     {89, "sh4_bgm%02d.adx", 1, 11},  {100, "sh45_bgm%02d.adx", 1, 6},
                     {106, "sh47_bgm%02d.adx", 1, 8}, {114, "sh5_bgm%02d.adx", 1, 22}};

std::string g_music[ADX_MUSIC_COUNT];

void build_music_table() {
    // The first name doubles as the "already built" mark, so any function that needs the table can
    // call this cheaply.
    if (!g_music[0].empty()) return;
    int i = 0;
    for (const char* n : kMusicFixed) g_music[i++] = n;
    char b[64];
    for (const Run& r : kRuns)
        for (int k = 0; k < r.count; ++k) {
            std::snprintf(b, sizeof b, r.fmt, r.from + k);
            g_music[r.first + k] = b;
        }
    g_music[136] = "ib001_sh1_adv.adx";
    g_music[137] = "ib002_sh3_adv.adx";
    g_music[138] = "ib003_sh5_adv.adx";
    // Fills 139..157. With k = 0 the name is ib019_sh5_bgm23.adx, with k = 18 it is
    // ib037_sh5_bgm41.adx.
    for (int k = 0; k < 19; ++k) {
        std::snprintf(b, sizeof b, "ib%03d_sh5_bgm%02d.adx", 19 + k, 23 + k);
        g_music[139 + k] = b;
    }
    g_music[158] = "Surround.aix";
}

// Decides how a table track is played: a name without this ending goes to the interleaved
// two-track path in play_on. In the table that is entry 158.
bool ends_with_adx(const std::string& s) { return s.size() >= 4 && s.compare(s.size() - 4, 4, ".adx") == 0; }

// The pointer must point into g_slots; null gives -1.
int slot_number(const StreamPlayer* p) { return p ? int(p - g_slots) : -1; }

// Track 0 of a two-track file keeps the main pair, track 1 goes to the second pair only.
void route_two_tracks(KitStream* k) {
    // c & 1 feeds left to the even outputs and right to the odd ones. 0 is full level and -960
    // (-96 dB) is the same floor adx_level_tenth_db uses for silence.
    for (int c = 0; c < 4; ++c) kit_stream_route_track(k, 0, c & 1, c, c < 2 ? 0 : -960);
    for (int c = 0; c < 4; ++c) kit_stream_route_track(k, 1, c & 1, c, c < 2 ? -960 : 0);
}

// Picks one of three sources: a two-track file, an entry inside the open voice archive, or a plain
// file on the host. False means nothing was started, which start_or_mark turns into
// ADX_F_UNREADABLE.
bool start_kit(StreamPlayer* p) {
    const std::string host = fs_host_path(p->path);
    if (p->flags & ADX_F_INTERLEAVED) {
        AixTracks t;
        const bool ok = aix_read_tracks(host.c_str(), &t);
        const bool started = kit_stream_start_pair(p->player, host.c_str(), ok ? t.offset : nullptr, ok ? t.size : nullptr);
        // Routing waits until the pair has started; adx_apply_levels skips interleaved players, so
        // this is where their outputs are set.
        if (started) route_two_tracks(p->player);
        return started;
    }
    // An entry found in the index still falls through to the plain file when the archive is not
    // open.
    if (p->archive_entry >= 0 && kit_archive_ready()) {
        uint64_t off = 0, size = 0;
        if (!kit_archive_entry(p->archive_entry, &off, &size)) return false;
        return kit_stream_start(p->player, kit_archive_path(), off, size);
    }
    return kit_stream_start(p->player, host.c_str());
}

// A stream whose file cannot be started (the media layer logs why, once per file) plays
// nothing until another track is asked for, and is not retried every frame: a missing track
// had its file reopened once a frame for as long as it was asked to play.
void start_or_mark(StreamPlayer* p) {
    if (!start_kit(p)) p->flags |= ADX_F_UNREADABLE;
}

// Sends the slot's stored volume and pitch to the kit again after a start, so a stream restarted
// by adx_step keeps the values it had.
void apply_volume_pitch(int slot) {
    if (slot < 0 || slot >= ADX_SLOTS) return;
    const StreamPlayer* p = g_slots + slot;
    adx_set_player_volume(slot, p->volume);
    adx_set_player_pitch(slot, p->pitch);
}

// Volume for music: the factor scaled by the stream and master levels. Voices build the same
// product with voice_factor in snd_play_voice.
float stream_volume(float factor) {
    SoundState& s = snd_state();
    return s.stream_scale * s.master_scale * factor;
}
}  // namespace

const char* adx_music_name(int index) {
    build_music_table();
    return index >= 0 && index < ADX_MUSIC_COUNT ? g_music[index].c_str() : nullptr;
}

StreamPlayer* adx_slot(int n) { return n >= 0 && n < ADX_SLOTS ? &g_slots[n] : nullptr; }

// Picks a slot to play on. A number from 0 up names that slot even if it is busy, with values
// above 7 taken as 7. A negative number takes the first slot that is idle or already stopping, and
// gives null when all are in use.
StreamPlayer* adx_get_player(int n) {
    if (n >= 0) return &g_slots[n > 7 ? 7 : n];
    for (StreamPlayer& p : g_slots)
        if (!(p.flags & ADX_F_ACTIVE) || (p.flags & ADX_F_STOPPING)) return &p;
    return nullptr;
}

// Picks a slot to act on. A negative number finds the active slot with the fewest frames played,
// the lower index winning a tie. A slot named by number may be idle, which is why callers test
// ADX_F_ACTIVE on the result.
StreamPlayer* adx_get_newest_player(int n) {
    if (n >= 0) return &g_slots[n > 7 ? 7 : n];
    StreamPlayer* best = nullptr;
    for (StreamPlayer& p : g_slots)
        if ((p.flags & ADX_F_ACTIVE) && (!best || p.frames_played < best->frames_played)) best = &p;
    return best;
}

int32_t adx_volume_tenth_db(float volume) {
    // Near zero the formula below would give -400, which is still audible at -40 dB, so silence
    // gets its own value.
    if (std::fabs(volume) < 1e-5f) return -999;
    // Linear in decibels, not in amplitude: 1.0 gives 0, 0.5 gives -200 (-20 dB).
    return -400 + int32_t(400.f * volume);
}

// Converts an output level as an amplitude, unlike the volume curve above: 0.5 gives 200 *
// log10(0.5) = -60, or -6 dB. Zero and below are cut off first because the logarithm has no value
// there.
int32_t adx_level_tenth_db(float l) {
    if (l <= 0.f) return -960;
    if (l >= 1.f) return 0;
    return int32_t(200.f * std::log10(l));
}

void adx_set_player_volume(int slot, float volume) {
    StreamPlayer* p = adx_slot(slot);
    if (!p) return;
    kit_stream_set_out_vol(p->player, adx_volume_tenth_db(volume));
    // The plain factor is stored, not the decibel value, because fades in adx_step work out their
    // next step from it.
    p->volume = volume;
}

void adx_set_player_pitch(int slot, int32_t cents) {
    StreamPlayer* p = adx_slot(slot);
    if (!p) return;
    kit_stream_set_pitch(p->player, cents);
    p->pitch = cents;
}

// Turns the slot's four output levels into kit routes. Outputs 2 and 3 are also scaled by g_pair2,
// so this must run again whenever the levels or that factor change.
void adx_apply_levels(int slot) {
    StreamPlayer* p = adx_slot(slot);
    // A two-track player keeps its fixed routing: the levels belong to single-file players.
    if (!p || !p->player || (p->flags & ADX_F_INTERLEAVED)) return;
    int32_t db[4];
    for (int c = 0; c < 4; ++c) db[c] = adx_level_tenth_db(c >= 2 ? p->levels[c] * g_pair2 : p->levels[c]);
    for (int c = 0; c < 4; ++c) {
        // Odd outputs take the right source channel, except for a mono stream, whose channel 0
        // feeds all four outputs.
        const int src = (c & 1) && p->channels != 1 ? 1 : 0;
        kit_stream_route(p->player, src, c, db[c]);
    }
}

void adx_set_second_pair_level(float level) {
    const float v = level < 0.f ? 0.f : level > 1.f ? 1.f : level;
    // Compared after clamping, so repeated calls with the same level reroute nothing. Idle slots
    // need no update: play_on applies the current factor when they start.
    if (v == g_pair2) return;
    g_pair2 = v;
    for (int i = 0; i < ADX_SLOTS; ++i)
        if (g_slots[i].flags & ADX_F_ACTIVE) adx_apply_levels(i);
}

// Frees the slot at once, including its kit player, and so drops any pause or fade. adx_halt is
// the softer form.
int adx_stop(int slot) {
    StreamPlayer* p = adx_slot(slot);
    if (!p) return -1;
    kit_stream_stop(p->player);
    kit_stream_destroy(p->player);
    // play_on creates a kit player when this is null, so it must not keep the destroyed one.
    p->player = nullptr;
    // Track, name and path stay behind in the slot; the cleared ADX_F_ACTIVE is what tells readers
    // to ignore them.
    p->flags = 0;
    return slot;
}

// Stops the sound but keeps the kit player. ADX_F_STOPPING keeps adx_step from retrying the
// stopped stream and lets adx_get_player hand the slot out again.
int adx_halt(int n) {
    StreamPlayer* p = adx_get_newest_player(n);
    if (!p || !(p->flags & ADX_F_ACTIVE)) return -1;
    kit_stream_stop(p->player);
    p->flags |= ADX_F_STOPPING;
    return slot_number(p);
}

int adx_stop_all() {
    int n = 0;
    for (int i = 0; i < ADX_SLOTS; ++i)
        if (g_slots[i].flags & ADX_F_ACTIVE) {
            adx_stop(i);
            ++n;
        }
    return n;
}

// Stops the slots started with ADX_F_VOICE and leaves music running; returns how many it stopped.
int adx_stop_voices() {
    int n = 0;
    for (int i = 0; i < ADX_SLOTS; ++i)
        if ((g_slots[i].flags & ADX_F_ACTIVE) && (g_slots[i].flags & ADX_F_VOICE)) {
            adx_stop(i);
            ++n;
        }
    return n;
}

void adx_pause_toggle(int slot) {
    StreamPlayer* p = adx_slot(slot);
    if (!p) return;
    const bool paused = p->flags & ADX_F_PAUSED;
    kit_stream_pause(p->player, !paused);
    p->flags = paused ? p->flags & ~ADX_F_PAUSED : p->flags | ADX_F_PAUSED;
}

namespace {
// rewind: the player's stream has played this same track to its end and may start it again
// on the decoder it has open.
int play_on(int slot, int32_t track, const char* name, uint32_t flags, bool rewind) {
    build_music_table();
    StreamPlayer* p = adx_slot(slot);
    if (!p) return -1;
    // For a voice, track is a packed id far outside the table, so it may index g_music only after
    // this test. Without a valid index a name is required.
    const bool by_track = track >= 0 && track < ADX_MUSIC_COUNT;
    if (!by_track && !name) return -1;
    const bool interleaved = !(flags & ADX_F_BY_NAME) && by_track && !ends_with_adx(g_music[track]);
    // A kit player left in the slot is reused, which is also what makes a rewind possible.
    if (!p->player) p->player = kit_stream_create();
    if (!p->player) return -1;
    p->volume = 1.f;
    p->frames_played = 0;
    p->pitch = 0;
    p->archive_entry = -1;
    char game_path[160];
    if (interleaved) {
        // The interleaved path sets its own flags and does not take over the caller's.
        p->flags = ADX_F_INTERLEAVED | ADX_F_ACTIVE;
        p->track = track;
        p->channels = 2;
        std::snprintf(game_path, sizeof game_path, "rom/adx/%s", g_music[track].c_str());
        std::snprintf(p->name, sizeof p->name, "%s", g_music[track].c_str());
    } else {
        p->flags = flags | ADX_F_ACTIVE;
        p->track = track;
        p->channels = 2;
        if (flags & ADX_F_BY_NAME) {
            p->archive_entry = adx_find_archive_entry(name);
            // Archive entries are treated as mono, which makes adx_apply_levels send channel 0 to
            // every output.
            if (p->archive_entry >= 0) p->channels = 1;
        }
        if (name) {
            // A name given with ADX_F_BY_NAME is used as it stands, to match the archive index;
            // other names get the .adx ending here.
            std::snprintf(game_path, sizeof game_path, (flags & ADX_F_BY_NAME) ? "rom/adx/%s" : "rom/adx/%s.adx", name);
            std::snprintf(p->name, sizeof p->name, "%s", name);
        } else {
            std::snprintf(game_path, sizeof game_path, "rom/adx/%s", g_music[track].c_str());
            std::snprintf(p->name, sizeof p->name, "%s", g_music[track].c_str());
        }
    }
    char mapped[128];
    fs_map_path(game_path, mapped);
    // Must come before the next line overwrites p->path: the open decoder may be reused only if it
    // belongs to the same file.
    rewind = rewind && std::strcmp(p->path, mapped) == 0;
    std::snprintf(p->path, sizeof p->path, "%s", mapped);
    SoundState& s = snd_state();
    if (!interleaved && operator_settings().main_pair_only) {
        // With the main pair alone in use, the front outputs carry both boosts: boosts adding up
        // to 1.4 at a default level of 0.5 give 0.7 each. The sum is held within 0..1 and outputs
        // 2 and 3 get silence.
        float c = (s.boost_a + s.boost_b) * s.default_level;
        c = c < 0.f ? 0.f : c > 1.f ? 1.f : c;
        const float l[4] = {c, c, 0.f, 0.f};
        std::memcpy(p->levels, l, sizeof l);
    } else {
        for (float& l : p->levels) l = s.default_level;
    }
    adx_apply_levels(slot);
    // A rewind the kit refuses falls back to a full start.
    if (!(rewind && kit_stream_rewind(p->player))) start_or_mark(p);
    // Volume is back at 1 and pitch at 0 here, so callers set their own values after the play
    // call.
    apply_volume_pitch(slot);
    g_last_slot = slot;
    return slot;
}
}  // namespace

int adx_play(int slot, int32_t track, const char* name, uint32_t flags) {
    return play_on(slot, track, name, flags, false);
}

namespace {
// Starts track on player n, stopping what it plays first. A single-file track that has
// played to its end and is asked for again (the battle asks for its music whenever it is
// not playing, so a short track restarts at each end) starts over on its open decoder:
// reopening and probing the file cost about half a million instructions each time.
int restart_player(int n, int32_t track, uint32_t flags) {
    StreamPlayer* p = adx_get_player(n);
    if (!p) return -1;
    const int slot = slot_number(p);
    // Flags that rule out a rewind, with ADX_F_ACTIVE added. Comparing the masked flags with
    // ADX_F_ACTIVE alone demands an active slot with none of the others set; ADX_F_MUSIC is
    // outside the mask and does not matter.
    const uint32_t keep = ADX_F_ACTIVE | ADX_F_STOPPING | ADX_F_INTERLEAVED | ADX_F_UNREADABLE | ADX_F_BY_NAME;
    const bool again = (p->flags & keep) == ADX_F_ACTIVE && p->track == track && p->archive_entry < 0 &&
                       kit_stream_status(p->player) == KIT_STREAM_PLAYEND;
    // Skipped for a rewind, which needs the finished stream left as it is. The stopping flag set
    // here lasts until play_on writes new flags.
    if ((p->flags & ADX_F_ACTIVE) && !again) {
        kit_stream_stop(p->player);
        p->flags |= ADX_F_STOPPING;
    }
    g_last_track = track;
    play_on(slot, track, nullptr, flags, again);
    return slot;
}
}  // namespace

int adx_play_index(int n, int32_t track) { return restart_player(n, track, 0); }

int adx_play_music(int n, int32_t track) { return restart_player(n, track, ADX_F_MUSIC); }

// Unpacks an id into letter, number, letter, number, one byte each: 0x41014202 becomes A001B002.
// Id 0 has no name, and the buffer must hold 256 bytes.
bool snd_voice_id_name(int32_t id, char* buf) {
    if (id == 0 || !buf) return false;
    const uint32_t u = uint32_t(id);
    std::snprintf(buf, 256, "%c%03u%c%03u", char(u >> 24), (u >> 16) & 0xff, char(u >> 8), u & 0xff);
    return true;
}

// The reverse of snd_voice_id_name: A001B002 gives 0x41014202. Just the first eight characters are
// read, so a caller with a folder in front passes the tail. Text that is too short gives -1.
int32_t snd_voice_id_parse(const char* t) {
    if (!t || std::strlen(t) < 8) return -1;
    auto num = [](const char* d) {
        int v = 0;
        // A character that is not a digit counts as 0, and the result is wrapped to one byte: 300
        // becomes 44.
        for (int i = 0; i < 3; ++i) v = v * 10 + (d[i] >= '0' && d[i] <= '9' ? d[i] - '0' : 0);
        return uint32_t(v % 256);
    };
    return int32_t(uint32_t(uint8_t(t[0])) << 24 | num(t + 1) << 16 | uint32_t(uint8_t(t[4])) << 8 | num(t + 5));
}

// Plays a voice by its file name, with the id stored as the slot's track so that length and track
// lookups work for voices too. ADX_F_STOP_AT_END makes adx_step free the slot when the line is
// over.
int adx_play_voice(int32_t voice_id, int n, bool english) {
    StreamPlayer* p = adx_get_player(n);
    if (!p) return -1;
    const int slot = slot_number(p);
    if (p->flags & ADX_F_ACTIVE) {
        kit_stream_stop(p->player);
        p->flags |= ADX_F_STOPPING;
    }
    char name[256];
    if (!snd_voice_id_name(voice_id, name)) return -1;
    TrackInfo ti{};
    // The English file is chosen only when load_voice_table found one in the archive; otherwise
    // the request quietly uses the normal voice folder.
    const bool en = english && adx_track_info(voice_id, &ti) && ti.english;
    char file[300];
    std::snprintf(file, sizeof file, en ? "voice_e/%s" : "voice/%s", name);
    g_last_track = voice_id;
    adx_play(slot, voice_id, file, ADX_F_BY_NAME | ADX_F_VOICE | ADX_F_STOP_AT_END);
    return slot;
}

void adx_set_voice_pan(int n, float angle) {
    StreamPlayer* p = adx_get_newest_player(n);
    if (!p || !(p->flags & ADX_F_ACTIVE)) return;
    // The panned levels replace the slot's own, so a further call starts from them; play_on sets
    // fresh ones for the next stream.
    snd_calc_pan_levels(p->levels, p->levels, angle, 0.f);
    adx_apply_levels(slot_number(p));
}

// Gives one scale for both player kinds: -1 for an idle slot, 0..5 as the kit reports, 6 for
// everything else. An interleaved player whose decoding has ended still reads as playing (3) until
// playback ends (5).
int adx_get_status(int n) {
    StreamPlayer* p = adx_get_newest_player(n);
    if (!p || !(p->flags & ADX_F_ACTIVE)) return -1;
    const int32_t s = kit_stream_status(p->player);
    if (p->flags & ADX_F_INTERLEAVED) {
        // The interleaved player's 0..3 as the plain player's statuses.
        return s == KIT_STREAM_STOP ? 0 : s == KIT_STREAM_PREP ? 2 : s == KIT_STREAM_PLAYING || s == KIT_STREAM_DECEND ? 3
               : s == KIT_STREAM_PLAYEND ? 5 : 6;
    }
    return s >= 0 && s <= 5 ? s : 6;
}

int adx_find_playing(int32_t track) {
    for (int i = 0; i < ADX_SLOTS; ++i)
        if ((g_slots[i].flags & ADX_F_ACTIVE) && g_slots[i].track == track) {
            const int s = adx_get_status(i);
            // Leaves out stopped (0), ended (5) and failed (6) streams, so a track that has run
            // out counts as not playing.
            if (s >= 1 && s <= 4) return i;
        }
    return -1;
}

bool adx_track_info(int32_t key, TrackInfo* out) {
    auto it = g_tracks.find(key);
    if (it == g_tracks.end()) return false;
    if (out) *out = it->second;
    return true;
}

int adx_get_track_length(int n) {
    StreamPlayer* p = adx_get_newest_player(n);
    TrackInfo ti;
    if (!p || !(p->flags & ADX_F_ACTIVE) || !adx_track_info(p->track, &ti)) return 0;
    // Seconds to frames: 2.5 s at a nominal_fps of 60 is 150 frames. 0 stands for an unknown
    // length as well as for no stream.
    return int(ti.length * nominal_fps);
}

int adx_get_voice_length(int32_t id) {
    TrackInfo ti;
    if (id == 0 || !adx_track_info(id, &ti)) return 0;
    return int(ti.length * nominal_fps);
}

// The match is exact, folder included, as in voice/A001B002. The result is the name's position in
// the voice table, with -1 for none.
int32_t adx_find_archive_entry(const char* name) {
    if (!name || g_archive_index.empty()) return -1;
    auto it = g_archive_index.find(name);
    return it == g_archive_index.end() ? -1 : it->second;
}

bool adx_header_length(const uint8_t* d, uint32_t size, float* seconds) {
    if (!d || size < 16 || d[0] != 0x80 || d[1] != 0x00) return false;
    // The ADX header is big-endian, unlike the voice table. 96000 samples at a rate of 48000 give
    // 2 seconds; a rate of 0 gives 0 instead of a division by zero.
    const uint32_t rate = get_u32be(d + 8), samples = get_u32be(d + 12);
    if (seconds) *seconds = rate > 0 ? float(samples) / float(rate) : 0.f;
    return true;
}

// Reads two parallel arrays: offsets of names, ended by a 0 word, and a float length for each
// name. Everything is gathered in local maps first, so a malformed file returns false with the
// shared tables untouched.
bool adx_parse_voice_table(const uint8_t* d, uint32_t size) {
    if (!d || size < 12) return false;
    const uint32_t list = get_u32le(d + 4), lens = get_u32le(d + 8);
    std::map<std::string, int32_t> index;
    std::map<int32_t, TrackInfo> lengths;
    for (uint32_t i = 0;; ++i) {
        // Worked out in 64 bits so that a large offset from the file cannot wrap round and pass
        // the size test.
        const uint64_t at = uint64_t(list) + uint64_t(i) * 4;
        if (at + 4 > size) return false;  // the list must end with a 0 word inside the file
        const uint32_t off = get_u32le(d + at);
        if (off == 0) break;
        if (off >= size) return false;
        // The name must end inside the file, or building the string below would read past the
        // buffer.
        const void* nul = std::memchr(d + off, 0, size - off);
        if (!nul) return false;
        std::string name(reinterpret_cast<const char*>(d + off));
        // emplace keeps the first position when a name occurs twice.
        index.emplace(name, int32_t(i));
        const uint64_t lat = uint64_t(lens) + uint64_t(i) * 4;
        if (lat + 4 > size) return false;
        const float len = get_f32le(d + lat);
        // The last eight characters hold the id, so voice/A001B002 and voice_e/A001B002 share one
        // entry and the later one with a positive length sets it. Names with no folder in front
        // get no length.
        if (name.size() > 8 && len > 0.f)
            lengths[snd_voice_id_parse(name.c_str() + name.size() - 8)] = TrackInfo{len, 0};
    }
    g_archive_index = std::move(index);
    // Merged rather than replaced, because g_tracks already holds the music lengths.
    for (auto& kv : lengths) g_tracks[kv.first] = kv.second;
    return true;
}

namespace {
void load_music_info() {
    build_music_table();
    for (int i = 0; i < ADX_MUSIC_COUNT; ++i) {
        // An interleaved file has no ADX header at its start, so it gets no length entry.
        if (!ends_with_adx(g_music[i])) continue;
        char game[160], mapped[128];
        std::snprintf(game, sizeof game, "rom/adx/%s", g_music[i].c_str());
        fs_map_path(game, mapped);
        std::FILE* f = std::fopen(fs_host_path(mapped).c_str(), "rb");
        // A missing file just leaves its track without a length; playing it is tried separately.
        if (!f) continue;
        uint8_t head[4096];
        const size_t n = std::fread(head, 1, sizeof head, f);
        std::fclose(f);
        float len;
        if (adx_header_length(head, uint32_t(n), &len)) g_tracks[i] = TrackInfo{len, 0};
    }
}

void load_voice_table() {
    uint8_t* img = load_file("rom/adx/afsinfo.bin");
    if (!img) return;
    if (!adx_parse_voice_table(img, fs_state()->file_last_size))
        log_print(3, "sound: rom/adx/afsinfo.bin is malformed; voice lengths are unknown\n");
    // The parser has copied the names and lengths by now, so the image is no longer needed.
    mem_free(img);
    // The English list: every voice named in the archive whose English file is there too.
    for (auto& kv : g_tracks) {
        // Music keys share this map and are not voice ids, so they must not be turned into names.
        if (kv.first < ADX_MUSIC_COUNT && kv.first >= 0) continue;
        char name[256], en[300];
        if (!snd_voice_id_name(kv.first, name)) continue;
        std::snprintf(en, sizeof en, "voice_e/%s", name);
        if (g_archive_index.count(en)) kv.second.english = 1;
    }
}
}  // namespace

void adx_init() {
    g_pair2 = 1.f;
    for (int i = 0; i < ADX_SLOTS; ++i) {
        // This overwrites the kit player pointers without destroying what they point to, so
        // running streams must be stopped through adx_exit before another adx_init.
        g_slots[i] = StreamPlayer{};
        g_slots[i].slot = uint8_t(i);
        // 0 is a valid archive entry, so "none" has to be -1.
        g_slots[i].archive_entry = -1;
    }
    g_tracks.clear();
    g_archive_index.clear();
    load_music_info();
    char mapped[128];
    fs_map_path("rom/adx/voice.afs", mapped);
    kit_archive_open(fs_host_path(mapped).c_str());
    load_voice_table();
    g_ready = true;
}

void adx_exit() {
    adx_stop_all();
    kit_archive_close();
    g_tracks.clear();
    g_archive_index.clear();
    g_ready = false;
}

// Order matters within a slot: free a finished one, retry, fade, then read the status again to see
// whether the stream has ended. Call it once per frame, since fades and frames_played count calls.
void adx_step() {
    for (int i = 0; i < ADX_SLOTS; ++i) {
        StreamPlayer& p = g_slots[i];
        if (!(p.flags & ADX_F_ACTIVE)) continue;
        // Set by the previous step, so an ended stream keeps its slot for one more frame before it
        // is freed.
        if (p.flags & ADX_F_FINISHED) {
            adx_stop(i);
            continue;
        }
        const bool il = p.flags & ADX_F_INTERLEAVED;
        int32_t st = kit_stream_status(p.player);
        if (!(p.flags & (ADX_F_STOPPING | ADX_F_STOP_AT_END | ADX_F_UNREADABLE))) {
            // A stream that stopped without being asked is started again. For an interleaved
            // player the end of playback counts too, and that is how it loops.
            const bool retry = il ? (st == KIT_STREAM_PLAYEND || st == KIT_STREAM_ERROR || st == KIT_STREAM_STOP)
                                  : (st == KIT_STREAM_STOP || st == KIT_STREAM_ERROR);
            if (retry) {
                dbg_print(il ? "warning! retry aix (%d)\n" : p.archive_entry >= 0 ? "warning! retry afs (%d)\n"
                                                                                  : "warning! retry adx (%d)\n",
                          int(st));
                start_or_mark(&p);
                apply_volume_pitch(i);
            }
        }
        if (p.flags & ADX_F_FADE) {
            if (p.fade_delay <= 0) {
                // Reached one step after the target volume was set, so the final level is sent
                // before the slot is stopped or the fade cleared.
                if (p.volume == p.fade_target) {
                    if (p.flags & ADX_F_FADE_STOP) {
                        adx_stop(i);
                        continue;
                    }
                    p.flags &= ~(ADX_F_FADE | ADX_F_FADE_STOP);
                } else {
                    const int32_t left = p.fade_length - p.fade_done;
                    // Dividing what remains by the frames left gives even steps: 1.0 to 0 over 4
                    // frames runs 0.75, 0.5, 0.25, 0. With no frames left it takes the target
                    // itself, so the equality test above is met despite rounding.
                    const float v = left > 0 ? p.volume + (p.fade_target - p.volume) / float(left) : p.fade_target;
                    adx_set_player_volume(i, v);
                    ++p.fade_done;
                }
            } else {
                --p.fade_delay;
            }
        }
        p.play_samples = kit_stream_samples_played(p.player);
        // Read again because a retry above may have changed it.
        st = kit_stream_status(p.player);
        const bool ended = il ? (st == KIT_STREAM_PLAYEND || st == KIT_STREAM_ERROR)
                              : (st == KIT_STREAM_PLAYEND || st == KIT_STREAM_ERROR);
        // Stopping at the end wins over restarting when both flags are set. Interleaved players
        // are left out of the restart because the retry above handles them.
        if (ended && (p.flags & ADX_F_STOP_AT_END)) p.flags |= ADX_F_FINISHED;
        else if (ended && !il && (p.flags & ADX_F_RESTART_AT_END) && !(p.flags & ADX_F_UNREADABLE)) start_or_mark(&p);
        ++p.frames_played;
    }
}

// ---- front-ends

namespace {
bool blocked() { return snd_state().flags & SND_ST_BLOCKED; }
}  // namespace

// Starts a voice on a free slot, then sets volume, pitch and pan, in that order after the start
// because play_on resets all three. True means the request was not blocked, not that a slot was
// found.
bool snd_play_voice(int32_t id, bool english, int kind, int32_t pitch) {
    if (blocked() || id == -1) return false;
    const int slot = adx_play_voice(id, -1, english);
    if (slot >= 0) {
        SoundState& s = snd_state();
        adx_set_player_volume(slot, s.stream_scale * s.master_scale * s.voice_factor);
        if (pitch != 0) snd_stream_set_pitch(slot, pitch);
        // Kinds 1 and 2 turn the voice 0.3 pi (54 degrees) to either side; other kinds stay
        // unpanned.
        if (kind == 1) adx_set_voice_pan(slot, -0.3f * 3.14159265f);
        else if (kind == 2) adx_set_voice_pan(slot, 0.3f * 3.14159265f);
    }
    return true;
}

bool snd_play_voice_exclusive(int32_t id) {
    if (blocked() || id == -1) return false;
    // Comes after the block test, so a refused request leaves the current voice talking.
    adx_stop_voices();
    snd_play_voice(id, false, 0, 0);
    return true;
}

bool snd_bgm_play(int32_t track) {
    if (debug_flag_test(24) || blocked()) return false;
    SoundState& s = snd_state();
    // The track already tried and found unreadable is not opened again: callers that ask
    // for their music whenever it is not playing (the battle's) asked every frame, and every
    // ask reopened the missing file.
    if (const StreamPlayer* p = adx_slot(s.music_slot))
        if ((p->flags & ADX_F_ACTIVE) && (p->flags & ADX_F_UNREADABLE) && p->track == track) return true;
    // With no current music slot (-1) this takes a free one; otherwise the new track replaces the
    // old in the same slot.
    s.music_slot = adx_play_music(s.music_slot, track);
    if (s.music_slot >= 0) adx_set_player_volume(s.music_slot, stream_volume(s.music_volume_factor));
    return true;
}

bool snd_bgm_change(int32_t track) {
    SoundState& s = snd_state();
    // Asking for the running track leaves it alone. One that is fading out does not match, because
    // snd_bgm_stop has already given up the slot.
    if (StreamPlayer* p = adx_slot(s.music_slot))
        if ((p->flags & ADX_F_ACTIVE) && p->track == track) return true;
    return snd_bgm_play(track);
}

void snd_bgm_stop(int32_t frames) {
    SoundState& s = snd_state();
    StreamPlayer* p = adx_slot(s.music_slot);
    if (!p) return;
    if (frames > 0) {
        if (p->flags & ADX_F_ACTIVE) {
            p->fade_target = 0.f;
            p->fade_length = frames;
            p->fade_done = 0;
            p->fade_delay = 0;
            // adx_step does the rest: it lowers the volume frame by frame and frees the slot at
            // the end.
            p->flags |= ADX_F_FADE | ADX_F_FADE_STOP;
        }
    } else {
        snd_stream_stop(s.music_slot);
    }
    // Given up at once, even while the fade runs, so later music volume changes do not disturb the
    // fade and the next track gets a slot of its own.
    s.music_slot = -1;
}

void snd_bgm_switch(int32_t track) {
    SoundState& s = snd_state();
    // The old music fades over 15 frames even if no new track follows. A fading slot still counts
    // as busy, so the new track starts on another one and the two overlap.
    if (s.music_slot >= 0) snd_bgm_stop(15);
    if (debug_flag_test(24) || blocked() || track == -1) return;
    s.music_slot = adx_play_music(-1, track);
    if (s.music_slot >= 0) adx_set_player_volume(s.music_slot, stream_volume(s.music_volume_factor));
}

void snd_bgm_set_volume(float v) {
    SoundState& s = snd_state();
    // Remembered even with no music playing; the next snd_bgm_play or snd_bgm_switch applies it.
    s.music_volume_factor = v < 0.f ? 0.f : v > 1.f ? 1.f : v;
    StreamPlayer* p = adx_slot(s.music_slot);
    if (p && (p->flags & ADX_F_ACTIVE)) adx_set_player_volume(s.music_slot, stream_volume(s.music_volume_factor));
}

// As in the other snd_stream_ calls, a negative number means the most recently started active
// stream, be it music or voice.
int snd_stream_stop(int n) {
    StreamPlayer* p = adx_get_newest_player(n);
    if (!p || !(p->flags & ADX_F_ACTIVE)) return -1;
    return adx_stop(slot_number(p));
}

int snd_stream_pause_toggle(int n) {
    StreamPlayer* p = adx_get_newest_player(n);
    if (!p || !(p->flags & ADX_F_ACTIVE)) return -1;
    adx_pause_toggle(slot_number(p));
    return slot_number(p);
}

bool snd_stream_set_volume(int n, float v) {
    StreamPlayer* p = adx_get_newest_player(n);
    if (!p || !(p->flags & ADX_F_ACTIVE)) return false;
    // The value goes in as it is, without the stream and master scales that the music and voice
    // calls apply.
    adx_set_player_volume(slot_number(p), v);
    return true;
}

bool snd_stream_set_pitch(int n, int32_t cents) {
    StreamPlayer* p = adx_get_newest_player(n);
    if (!p || !(p->flags & ADX_F_ACTIVE)) return false;
    adx_set_player_pitch(slot_number(p), cents);
    return true;
}

int snd_stream_get_track(int n) {
    StreamPlayer* p = adx_get_newest_player(n);
    // For a voice this is its packed id, not a music index.
    return p && (p->flags & ADX_F_ACTIVE) ? p->track : -1;
}
