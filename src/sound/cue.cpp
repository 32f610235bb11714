// The sound cue layer: requests collected during a frame, merged when asked and
// started together by the sound step; positioned cues get a level from their
// distance to the camera and a pan from their direction.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "base/config.h"
#include "base/dbhd.h"
#include "base/faillog.h"
#include "base/file.h"
#include "base/geom_project.h"
#include "base/heap.h"
#include "base/log.h"
#include "core/frametiming.h"
#include "platform/audio.h"
#include "sound/kit.h"
#include "sound/snd_state.h"
#include "sound/sound.h"

namespace {
// The one state behind the functions here: node pool, pending entries, delayed cues, players and
// levels. snd_state() hands it out by reference, so other code can change it between calls.
SoundState g_snd;

// The distance rows in search order (first match wins).
const DistanceRow kRows[] = {
    {0x10072, 150, 0}, {0x10073, 150, 0}, {0x10074, 150, 0}, {0x100f8, 150, 0}, {0x100f9, 150, 0},
    {0x100fa, 150, 0}, {0x100fe, 150, 0}, {0x100fc, 150, 0}, {0x10009, 150, 0}, {0x100f3, 150, 0},
    {0x100ef, 150, 0}, {0x100f0, 150, 0}, {0x100f2, 150, 0}, {0x100f1, 150, 0}, {0x1017c, 150, 0},
    {0x1000c, 150, 0}, {0x1000f, 150, 0}, {0x1000e, 150, 0}, {0x1000d, 150, 0}, {0x10167, 150, 0},
    {0x1015b, 150, 0}, {0x10151, 150, 0}, {0x10180, 150, 0}, {0x10263, 150, 0}, {0x10264, 150, 0},
    {0x10265, 150, 0}, {0x10266, 150, 0}, {0x10269, 150, 0}, {0x10268, 150, 0}, {0x1026a, 150, 0},
    {0x1026c, 150, 0}, {0x10267, 150, 0}, {0x10295, 150, 0}, {0x10296, 150, 0}, {0x10297, 150, 0},
    {0x1027e, 150, 0}, {0x1027f, 150, 0}, {0x10280, 150, 0}, {0x104d7, 150, 0},
    {0x10015, 300, 0}, {0x10019, 300, 0}, {0x10111, 300, 0}, {0x10014, 300, 0}, {0x10018, 300, 0},
    {0x10017, 300, 0}, {0x10016, 300, 0}, {0x1052c, 300, 0}, {0x1074a, 300, 0}, {0x10557, 300, 0},
    {0x10378, 300, 0}, {0x10379, 300, 0}, {0x10226, 300, 0}, {0x103ff, 300, 0}, {0x10403, 300, 0},
    {0x10401, 300, 0}, {0x10400, 300, 0}, {0x10404, 300, 0}, {0x10402, 300, 0}, {0x1043c, 300, 0},
    {0x1043b, 300, 0}, {0x1043a, 300, 0}, {0x1042f, 300, 0}, {0x10505, 300, 0}, {0x105b4, 300, 0},
    {0x105b8, 300, 0}, {0x105bb, 300, 0}, {0x105ad, 300, 0}, {0x1062e, 300, 0}, {0x105ae, 300, 0},
    {0x105c1, 300, 0}, {0x105c2, 300, 0}, {0x105c3, 300, 0}, {0x105c7, 300, 0}, {0x10651, 300, 0},
    {0x10652, 300, 0}, {0x10639, 300, 0},
    {0x102ea, 80, 0}, {0x102eb, 80, 0}, {0x102ec, 80, 0}, {0x10645, 80, 0},
    {0x10240, 60, 0}, {0x10241, 60, 0}, {0x10380, 60, 0}, {0x10381, 60, 0},
    {0x10397, 50, 0}, {0x105c0, 50, 0}, {0x10698, 500, 0}, {0x106a0, 500, 0}, {0x10697, 800, 0},
    {0x10263, 150, 0.2f}, {0x10264, 150, 0.2f}, {0x10265, 150, 0.2f}, {0x10266, 150, 0.2f},
    {0x10269, 150, 0.2f}, {0x10268, 150, 0.2f}, {0x1026a, 150, 0.2f}, {0x1026c, 150, 0.2f},
    {0x10163, 150, 0.2f}, {0x10108, 150, 0.2f}, {0x10267, 150, 0.2f},
    {0x106cb, 200, 0},
    {-1, 0, 0},
};

constexpr float kSqrt2 = 1.41421f;
constexpr float kPi = 3.14159265f;

float clamp01(float v) { return v < 0.f ? 0.f : v > 1.f ? 1.f : v; }

// Requests naming a sheet outside 0..2, a sheet that is not loaded or a cue the
// sheet does not hold are refused here instead of being handed to a player.
bool cue_is_valid(int32_t cue) {
    // The high 16 bits of a cue id are the sheet, the low 16 the cue within it: 0x10072 is cue
    // 0x72 of sheet 1. The unsigned cast turns a negative id into a large sheet number, which the
    // range test refuses.
    const int sheet = int(uint32_t(cue) >> 16);
    if (sheet > 2 || !kit_cue_exists(sheet, cue & 0xffff)) {
        char name[24];
        std::snprintf(name, sizeof name, "cue 0x%x", unsigned(cue));
        fail_log(name, 3, "sound: cue 0x%x refused (no such cue or sheet)\n", unsigned(cue));
        return false;
    }
    return true;
}

// Only the first four of the eight levels carry sound; pair2 scales the third and fourth and
// leaves the main pair alone.
void send_levels(CuePlayer* p, const float l[4], float pair2) {
    float e[8] = {l[0], l[1], l[2] * pair2, l[3] * pair2, 0, 0, 0, 0};
    kit_player_set_levels(p->kit, e);
}

// A player's status from its kit player's: 0 playing (or no kit player), 1 stopped, 2 ended.
int32_t status_of(const KitCuePlayer* k, int32_t kit_status) {
    if (!k) return 0;
    return kit_status == KIT_CUE_STOPPED ? 1 : kit_status == KIT_CUE_PLAYEND ? 2 : 0;
}

int32_t kit_to_status(KitCuePlayer* k) { return k ? status_of(k, kit_player_status(k)) : 0; }

// Walks whole chains, not just heads, because merging puts newer requests in front of older ones.
// Nodes of a cancelled entry are found too, since they stay linked until the next flush.
PendingCue* pending_find_node(SoundRequest* node) {
    for (int i = 0; i < g_snd.pending_count; ++i)
        for (SoundRequest* n = g_snd.pending[i].head; n; n = n->next)
            if (n == node) return &g_snd.pending[i];
    return nullptr;
}

void eye_position(float out[3]) {
    // The last column of the inverse view matrix is the camera's position in world space.
    const Mat4& inv = geom_camera().inverse_view_matrix();
    out[0] = inv.m[3];
    out[1] = inv.m[7];
    out[2] = inv.m[11];
}
}  // namespace

SoundState& snd_state() { return g_snd; }

// ---- nodes

void snd_node_pool_init() {
    // Puts all nodes back on the free list, held or not. The players' chains and the pending
    // entries must be dropped by the caller, or they would point at nodes that are handed out
    // again.
    for (int i = 0; i < SND_NODES; ++i) {
        SoundRequest& n = g_snd.nodes[i];
        std::memset(&n, 0, sizeof n);
        n.pool_index = i;
        n.next = i + 1 < SND_NODES ? &g_snd.nodes[i + 1] : nullptr;
    }
    g_snd.free_head = &g_snd.nodes[0];
    g_snd.last_node = nullptr;
    g_snd.nodes_in_use = 0;
}

namespace {
SoundRequest* node_take() {
    SoundRequest* n = g_snd.free_head;
    if (!n) return nullptr;
    // The list moves on before the wipe below, which clears next. Only pool_index survives, so a
    // reused node starts with no holders, player or chain.
    g_snd.free_head = n->next;
    const int32_t idx = n->pool_index;
    std::memset(n, 0, sizeof *n);
    n->pool_index = idx;
    n->active = 1;
    ++g_snd.nodes_in_use;
    return n;
}
}  // namespace

void snd_node_free(SoundRequest* node) {
    // A node that is already free is left alone; linking it in twice would let two requests share
    // it.
    if (!node || !node->active) return;
    if (g_snd.last_node == node) g_snd.last_node = nullptr;
    const int32_t idx = node->pool_index;
    std::memset(node, 0, sizeof *node);
    node->pool_index = idx;
    node->next = g_snd.free_head;
    g_snd.free_head = node;
    --g_snd.nodes_in_use;
}

// Lets go of a chain when its sound ends or its entry is dropped. A node that still has holders
// stays active with a null player, so its owner can see that nothing plays and must release it;
// the rest go back to the pool.
void snd_node_free_chain(SoundRequest* node) {
    while (node) {
        // Read first, because freeing reuses next for the free list.
        SoundRequest* next = node->next;
        node->player = nullptr;
        node->next = nullptr;
        if (node->holders <= 0) snd_node_free(node);
        node = next;
    }
}

// Withdraws one request from the pending entries. An entry shared with other requests still plays,
// at the loudest volume among those left: with 0.8 and 0.5 merged, cancelling the 0.8 leaves 0.5.
// The node itself stays linked, and the flush frees it with its chain. Returns how many entries
// were cancelled outright.
int snd_node_cancel(SoundRequest* node) {
    int cancelled = 0;
    for (int i = 0; i < g_snd.pending_count; ++i) {
        PendingCue& e = g_snd.pending[i];
        bool holds = false;
        for (SoundRequest* n = e.head; n; n = n->next) holds |= n == node;
        if (!holds) continue;
        bool others = false;
        float vmax = 0.f;
        for (SoundRequest* n = e.head; n; n = n->next)
            if (n != node) {
                vmax = others ? std::max(vmax, n->volume) : n->volume;
                others = true;
            }
        if (others) {
            e.volume = vmax;
        } else {
            e.cancelled = 1;
            ++cancelled;
        }
    }
    return cancelled;
}

// ---- levels and positions

void snd_calc_pan_levels(const float base[4], float out[4], float angle, float spread) {
    // The base levels are copied first, so they come out unchanged when panning is off or the
    // source is straight ahead.
    for (int i = 0; i < 4; ++i) out[i] = base[i];
    if (!g_snd.pan_enabled || angle == 0.f) return;
    while (angle < -kPi) angle += 2 * kPi;
    while (angle > kPi) angle -= 2 * kPi;
    // A source behind the listener is mirrored to the front on the same side, since the gains
    // below only tell one side from the other: 135 degrees becomes 45, and -135 becomes -45.
    if (angle < -kPi / 2) angle = -kPi - angle;
    else if (angle > kPi / 2) angle = kPi - angle;
    // Maps -90..90 degrees to 0..90 for the cosine and sine gains, with spread pulling the angle
    // towards the centre. Straight ahead gives 45 degrees and a gain of about 1 on both sides. At
    // 90 degrees with spread 0 the gains are 0 and 1.41; with spread 0.2, t is 81 degrees and they
    // are about 0.22 and 1.40.
    float t = ((1.f - spread) * angle + kPi / 2) * 0.5f;
    t = t < 0.f ? 0.f : t > kPi / 2 ? kPi / 2 : t;
    const float gl = std::cos(t) * kSqrt2, gr = std::sin(t) * kSqrt2;
    out[0] *= gl;
    out[1] *= gr;
    out[2] *= gl;
    out[3] *= gr;
}

// Full volume up to min, then a straight line down to 0 at max, measured from the camera. With min
// 50, max 150 and a distance of 100, half the volume is left. The range tests compare squares, so
// a root is needed only between the two limits.
float snd_calc_distance_volume(const float p[3], float max, float volume, float min) {
    if (max <= 0.f) return 0.f;
    float eye[3];
    eye_position(eye);
    const float dx = p[0] - eye[0], dy = p[1] - eye[1], dz = p[2] - eye[2];
    const float d2 = dx * dx + dy * dy + dz * dz;
    if (d2 > max * max) return 0.f;
    if (min < 0.f) min = 0.f;
    if (d2 <= min * min) return volume;
    const float range = std::fabs(max - min);
    if (range <= 0.f) return volume;
    // The last root is kept, so several cues at the same distance share one square root.
    if (d2 != g_snd.last_d2) {
        g_snd.last_d2 = d2;
        g_snd.last_d = std::sqrt(d2);
    }
    return (1.f - (g_snd.last_d - min) / range) * volume;
}

// Angle around the camera in radians: 0 straight ahead along -z, positive towards +x. A view
// position of (1, 0, -1) gives a quarter of pi. The last point and its angle are remembered for
// repeated calls.
float snd_calc_pan_angle(const float p[3]) {
    if (!g_snd.pan_enabled) return 0.f;
    Vec3 v;
    calc_view_position(Vec3{p[0], p[1], p[2]}, v);
    if (v.x == g_snd.last_view[0] && v.y == g_snd.last_view[1] && v.z == g_snd.last_view[2]) return g_snd.last_angle;
    g_snd.last_view[0] = v.x;
    g_snd.last_view[1] = v.y;
    g_snd.last_view[2] = v.z;
    g_snd.last_angle = float(std::atan2(double(v.x), -double(v.z)));
    return g_snd.last_angle;
}

// Returns the first row for the cue, or null. A second row for an id already listed has no effect
// unless it is placed before the first.
const DistanceRow* snd_distance_row_find(int32_t cue) {
    for (const DistanceRow& r : kRows) {
        if (r.cue == -1) break;
        if (r.cue == cue) return &r;
    }
    return nullptr;
}

// ---- requests

SoundRequest* snd_se_request(int32_t cue, float volume, uint32_t flags, float pan, float spread) {
    // A volume near zero is refused as well, which is how a positioned cue beyond its range gets
    // dropped: its distance volume is 0. Callers must therefore expect null in normal play.
    if ((g_snd.flags & SND_ST_BLOCKED) || cue == -1 || std::fabs(volume) < 1e-5f) return nullptr;
    if (!cue_is_valid(cue)) return nullptr;
    PendingCue* found = nullptr;
    // Merging makes equal cues of one frame start once, at the loudest volume: requests at 0.3 and
    // 0.7 give one start at 0.7. Cancelled entries are passed over, so a cue asked for again after
    // a cancel gets a new entry.
    if (flags & SND_MERGE) {
        for (int i = 0; i < g_snd.pending_count; ++i) {
            PendingCue& e = g_snd.pending[i];
            if (e.cue == cue && !e.cancelled) {
                found = &e;
                break;
            }
        }
        if (found && volume > found->volume) found->volume = volume;
    }
    // Checked before a node is taken, so a full list does not use one up. A merged request needs
    // no new entry and passes.
    if (!found && g_snd.pending_count >= SND_PENDING) return nullptr;
    SoundRequest* n = node_take();
    if (!n) return nullptr;
    n->cue = cue;
    n->volume = volume;
    n->flags = flags;
    n->pan = pan;
    n->spread = spread;
    for (float& b : n->base) b = g_snd.default_level;
    snd_calc_pan_levels(n->base, n->panned, pan, spread);
    if (found) {
        // The newest request becomes the head, and the flush takes flags and panned levels from
        // the head, so the last merged request decides both.
        n->next = found->head;
        found->head = n;
    } else {
        g_snd.pending[g_snd.pending_count++] = PendingCue{cue, volume, 0, n};
    }
    g_snd.last_node = n;
    return n;
}

SoundRequest* snd_last_request() { return g_snd.last_node; }

// Gets one request through even while requests are blocked. The block is lifted only for this
// call, and the protected flag lets the cue use the reserved players and survive a stop that
// spares them.
bool snd_se_request_system(int32_t cue) {
    const uint32_t keep = g_snd.flags & SND_ST_BLOCKED;
    g_snd.flags &= ~SND_ST_BLOCKED;
    SoundRequest* n = snd_se_request(cue, 1.f, SND_PROTECTED, 0.f, 0.f);
    g_snd.flags |= keep;
    return n != nullptr;
}

bool snd_se_request_fixed(int32_t cue) { return snd_se_request(cue, 1.f, SND_NO_MASTER_SCALE, 0.f, 0.f) != nullptr; }

// Takes the first slot whose cue is -1, the mark of an empty one. The cue id is not checked until
// the wait is over and the request is made.
bool snd_se_request_delayed(int32_t cue, int32_t frames) {
    if (g_snd.delayed_count >= SND_DELAYED) return false;
    for (DelayedCue& d : g_snd.delayed)
        if (d.cue == -1) {
            d = DelayedCue{cue, 1.f, frames};
            ++g_snd.delayed_count;
            return true;
        }
    return false;
}

namespace {
// Volume, angle and spread of a positioned request.
void positioned(int32_t cue, const Vec3* point, float max, float& volume, float min, bool pan, float& angle,
                float& spread, bool row_spread) {
    angle = 0.f;
    spread = 0.f;
    // Without a point the volume stays as given and the sound is centred.
    if (!point) return;
    // Exactly 80 and 0 count as "no distance given" and let the cue's row decide. Cue 0x10015 then
    // reaches 300, so at a distance of 150 it plays at half volume instead of being silent. Any
    // other limits passed in are kept.
    if (max == 80.f && min == 0.f) {
        if (const DistanceRow* r = snd_distance_row_find(cue)) {
            max = r->max_distance;
            // Moving a playing sound skips this, because the node keeps the spread it was
            // requested with.
            if (row_spread) spread = r->spread;
        }
    }
    const float p[3] = {point->x, point->y, point->z};
    volume = snd_calc_distance_volume(p, max, volume, min);
    if (pan && volume > 0.f) angle = snd_calc_pan_angle(p);
}
}  // namespace

bool snd_se_play_at(int32_t cue, const Vec3* point, float max, float volume, float min, bool no_pan) {
    float angle, spread;
    positioned(cue, point, max, volume, min, !no_pan, angle, spread, true);
    return snd_se_request(cue, volume, SND_MERGE, angle, spread) != nullptr;
}

// Asks without SND_MERGE, so the request opens an entry of its own, and counts the caller as a
// holder. The node then outlives its sound and must be given back with snd_handle_release(). Null
// means nothing was requested.
SoundRequest* snd_se_play_at_held(int32_t cue, const Vec3* point, float max, float volume, float min) {
    float angle, spread;
    positioned(cue, point, max, volume, min, true, angle, spread, true);
    SoundRequest* n = snd_se_request(cue, volume, 0, angle, spread);
    if (n) ++n->holders;
    return n;
}

void snd_handle_hold(SoundRequest* node) {
    if (node && node->active) ++node->holders;
}

// A request that is still pending has no player yet, so it does not count as playing.
bool snd_handle_playing(const SoundRequest* node) { return node && node->active && node->player; }

// ---- players

bool snd_player_start(const float* levels, int32_t cue, float volume, uint32_t flags) {
    // Ordinary players are tried first. The reserved ones at the end are open only while the flush
    // has SND_ST_PROTECTED_START set, so ordinary cues cannot use them up.
    CuePlayer* p = nullptr;
    for (int i = 0; i < SND_NORMAL_PLAYERS && !p; ++i)
        if (!g_snd.players[i].in_use) p = &g_snd.players[i];
    if (!p && (g_snd.flags & SND_ST_PROTECTED_START))
        for (int i = SND_NORMAL_PLAYERS; i < SND_PLAYERS && !p; ++i)
            if (!g_snd.players[i].in_use) p = &g_snd.players[i];
    float v = g_snd.cue_volume_scale * volume;
    if (!(flags & SND_NO_MASTER_SCALE)) v *= g_snd.master_scale;
    // Clamped after all scales are multiplied in, so a scale above 1 can lift a quiet cue but not
    // push it past full volume.
    v = clamp01(v);
    if (!p) return false;
    float l[4];
    for (int i = 0; i < 4; ++i) l[i] = levels ? levels[i] : g_snd.default_level;
    const bool prot = flags & SND_PROTECTED;
    // Protected cues use a fixed 0.15 on the second pair, whatever the volume setting is.
    send_levels(p, l, prot ? 0.15f : g_snd.second_pair_level);
    const int sheet = int(uint32_t(cue) >> 16);
    if (sheet <= 3) kit_player_set_cue(p->kit, sheet, cue & 0xffff);
    kit_player_set_volume(p->kit, v * g_snd.cue_output_factor);
    // A handle may have changed the pitch of this player's previous cue, so it goes back to 0
    // before the start.
    kit_player_set_pitch(p->kit, 0.f);
    kit_player_update(p->kit);
    kit_player_start(p->kit);
    p->in_use = 1;
    p->status = kit_to_status(p->kit) == 0 ? 0 : kit_to_status(p->kit);
    // Stored without cue_output_factor, because snd_players_step() multiplies that in when it
    // restores volumes.
    p->volume = v;
    p->cue = cue;
    p->pitch = 0.f;
    p->protect = prot;
    ++g_snd.cues_started;
    return true;
}

// The player that a flush just started (the last one marked in use).
namespace {
CuePlayer* started_player = nullptr;
}

bool snd_player_stop(CuePlayer* p) {
    if (!p) return false;
    kit_player_stop(p->kit);
    if (p->in_use) {
        p->in_use = 0;
        p->attached = 0;
        SoundRequest* c = p->chain;
        // Detached before the nodes are freed, so the player no longer points at nodes that may be
        // reused.
        p->chain = nullptr;
        snd_node_free_chain(c);
    }
    return true;
}

// Starts the frame's entries in the order they were requested, then empties the list. An entry
// that finds no free player is dropped with its chain, not tried again next frame.
void snd_flush_requests() {
    for (int i = 0; i < g_snd.pending_count; ++i) {
        PendingCue& e = g_snd.pending[i];
        if (e.cancelled) {
            snd_node_free_chain(e.head);
            continue;
        }
        SoundRequest* h = e.head;
        const bool prot = h->flags & SND_PROTECTED;
        // Set for this one start and cleared right after, so the next ordinary entry does not
        // reach the reserved players.
        if (prot) g_snd.flags |= SND_ST_PROTECTED_START;
        // Remember which players were free so the one taken can be found.
        bool was_free[SND_PLAYERS];
        for (int k = 0; k < SND_PLAYERS; ++k) was_free[k] = !g_snd.players[k].in_use;
        const bool ok = snd_player_start(h->panned, e.cue, e.volume, h->flags);
        g_snd.flags &= ~SND_ST_PROTECTED_START;
        started_player = nullptr;
        if (ok)
            for (int k = 0; k < SND_PLAYERS && !started_player; ++k)
                if (was_free[k] && g_snd.players[k].in_use) started_player = &g_snd.players[k];
        if (started_player) {
            CuePlayer* p = started_player;
            p->attached = 1;
            p->chain = h;
            // Only the head learns its player. Older merged nodes hang behind it and are let go
            // when the sound ends.
            h->player = p;
            h->played = 1;
            if (prot) p->protect = 1;
        } else {
            snd_node_free_chain(h);
        }
    }
    g_snd.pending_count = 0;
}

void snd_players_step() {
    // Every player's status a frame: read under one hold of the mixer's lock, not one each.
    KitCuePlayer* kits[SND_PLAYERS];
    int32_t kit_status[SND_PLAYERS];
    for (int i = 0; i < SND_PLAYERS; ++i) kits[i] = g_snd.players[i].kit;
    kit_players_status(kits, SND_PLAYERS, kit_status);
    for (int i = 0; i < SND_PLAYERS; ++i) {
        CuePlayer& p = g_snd.players[i];
        p.status = status_of(p.kit, kit_status[i]);
        if (!p.in_use) continue;
        // Stopped or ended: the player becomes free and its nodes return to the pool, apart from
        // those still held.
        if (p.status == 1 || p.status == 2) {
            p.in_use = 0;
            p.attached = 0;
            SoundRequest* c = p.chain;
            p.chain = nullptr;
            snd_node_free_chain(c);
        } else if (g_snd.flags & SND_ST_RESTORE) {
            // After a restore request the volume of each cue still playing is sent again with the
            // current output factor. The flag is cleared after the loop, so this happens once per
            // request.
            kit_player_set_volume(p.kit, p.volume * g_snd.cue_output_factor);
            kit_player_update(p.kit);
        }
    }
    g_snd.flags &= ~SND_ST_RESTORE;
}

void snd_players_stop_all(bool all) {
    for (CuePlayer& p : g_snd.players) {
        if (!p.in_use) continue;
        if (all || !p.protect) {
            snd_player_stop(&p);
        } else {
            // A spared player keeps sounding but loses its nodes. They are only unlinked here, not
            // freed, since both callers in this file go on to stop_tail(), which rebuilds the
            // whole pool.
            for (SoundRequest* n = p.chain; n;) {
                SoundRequest* next = n->next;
                n->player = nullptr;
                n->next = nullptr;
                n = next;
            }
            p.chain = nullptr;
        }
    }
}

// ---- delayed cues

void snd_delayed_step(float frame_delta) {
    if (g_snd.delayed_count <= 0) return;
    for (DelayedCue& d : g_snd.delayed) {
        if (d.cue == -1) continue;
        // Counts down in whole frames. With 3 frames to wait and a delta of 2 the count goes to 1,
        // then -1, and the cue is requested on the second step.
        d.frames -= int32_t(frame_delta);
        if (d.frames <= 0) {
            // The slot is emptied whether or not the request is accepted, so a refused cue is not
            // tried again.
            snd_se_request(d.cue, d.volume, SND_MERGE, 0.f, 0.f);
            d.cue = -1;
            --g_snd.delayed_count;
        }
    }
    if (g_snd.delayed_count < 0) g_snd.delayed_count = 0;
}

// Cancels the waiting entries of one cue, or of all cues when given -1, and returns how many there
// were.
int snd_delayed_cancel(int32_t cue) {
    int n = 0;
    for (DelayedCue& d : g_snd.delayed)
        if (d.cue != -1 && (cue == -1 || d.cue == cue)) {
            d.cue = -1;
            --g_snd.delayed_count;
            ++n;
        }
    if (g_snd.delayed_count < 0) g_snd.delayed_count = 0;
    return n;
}

// ---- handles

bool snd_handle_stop(SoundRequest** handle) {
    if (!handle || !*handle) return false;
    SoundRequest* n = *handle;
    // Stopping the player frees the chain except for held nodes, so the node is freed here
    // whatever its holder count. If the chain already freed it, the second call does nothing. A
    // pending request is only cancelled, and its node waits for the flush.
    if (n->player) {
        snd_player_stop(n->player);
        snd_node_free(n);
    } else {
        snd_node_cancel(n);
    }
    *handle = nullptr;
    return true;
}

bool snd_handle_release(SoundRequest** handle) {
    if (!handle) return false;
    SoundRequest* n = *handle;
    if (!n) return true;
    snd_handle_stop(handle);
    // After stopping a playing sound the node is already free and this is skipped. It is still
    // active if it was pending or had ended while held: one that ended with a single holder drops
    // to 0 and is freed here. A node in a pending chain is left to the flush, which still walks
    // it.
    if (n->active) {
        if (--n->holders <= 0) {
            n->holders = 0;
            if (!n->player && !pending_find_node(n)) snd_node_free(n);
        }
    }
    *handle = nullptr;
    return true;
}

bool snd_handle_set_volume_pan(SoundRequest* n, float volume, float pan) {
    if (!n) return false;
    volume = clamp01(volume);
    if (CuePlayer* p = n->player) {
        kit_player_set_volume(p->kit, g_snd.cue_volume_scale * g_snd.master_scale * g_snd.cue_output_factor * volume);
        kit_player_update(p->kit);
        // The levels are worked out and sent again only when the pan has changed.
        if (g_snd.pan_enabled && pan != n->pan) {
            snd_calc_pan_levels(n->base, n->panned, pan, n->spread);
            send_levels(p, n->panned, p->protect ? 0.15f : g_snd.second_pair_level);
            kit_player_update(p->kit);
        }
        n->pan = pan;
        p->volume = volume;
    } else if (PendingCue* e = pending_find_node(n)) {
        // A cue that has not started can only be made quieter: an entry at 0.5 stays there when
        // asked for 0.8 and drops to 0.3 when asked for 0.3. The pan goes to the head, whose
        // levels the flush sends.
        if (volume < e->volume) e->volume = volume;
        SoundRequest* h = e->head;
        if (g_snd.pan_enabled && pan != h->pan) {
            snd_calc_pan_levels(h->base, h->panned, pan, h->spread);
            h->pan = pan;
        }
    }
    return true;
}

// Beyond max the volume becomes 0 but the player runs on, so the sound is heard again when the
// point comes back into range. A new request at that distance would be refused instead.
bool snd_handle_set_position(const Vec3* point, float max, SoundRequest* n, float volume, float min) {
    if (!n) return false;
    float angle, spread;
    positioned(n->cue, point, max, volume, min, true, angle, spread, false);
    return snd_handle_set_volume_pan(n, volume, angle);
}

bool snd_handle_set_pitch(SoundRequest* n, float cents) {
    if (!n) return false;
    if (CuePlayer* p = n->player) {
        kit_player_set_pitch(p->kit, cents);
        kit_player_update(p->kit);
        p->pitch = cents;
    }
    return true;
}

bool snd_handle_set_levels(SoundRequest* n, float l0, float l1, float l2, float l3) {
    if (!n) return false;
    const float l[4] = {l0, l1, l2, l3};
    // The base levels are replaced too, so a later pan change works from these. A pending request
    // keeps them, but the call returns false because there is no player to send them to.
    for (int i = 0; i < 4; ++i) n->base[i] = n->panned[i] = l[i];
    if (!n->player) return false;
    send_levels(n->player, l, 1.f);
    kit_player_update(n->player->kit);
    return true;
}

// ---- stopping

int snd_stop_by_key(int32_t cue) {
    // Looks in all three places a cue can be: playing, pending and delayed. Protected players are
    // stopped as well, and the result is the sum of all three.
    int count = 0;
    for (CuePlayer& p : g_snd.players)
        if (p.in_use && p.cue == cue) {
            snd_player_stop(&p);
            ++count;
        }
    for (int i = 0; i < g_snd.pending_count; ++i)
        if (g_snd.pending[i].cue == cue && !g_snd.pending[i].cancelled) {
            g_snd.pending[i].cancelled = 1;
            ++count;
        }
    return count + snd_delayed_cancel(cue);
}

int snd_stop_group() {
    int count = 0;
    for (CuePlayer& p : g_snd.players)
        if (p.in_use && p.chain && (p.chain->flags & SND_GROUP)) {
            snd_player_stop(&p);
            ++count;
        }
    for (int i = 0; i < g_snd.pending_count; ++i) {
        PendingCue& e = g_snd.pending[i];
        if (!e.cancelled && e.head && (e.head->flags & SND_GROUP)) {
            e.cancelled = 1;
            ++count;
        }
    }
    return count;
}

namespace {
// Must run after the players have dropped their chains, because it hands all nodes back to the
// pool. Handles still held elsewhere then refer to inactive nodes.
void stop_tail() {
    g_snd.pending_count = 0;
    snd_node_pool_init();
    g_snd.flags |= SND_ST_RESTORE;
    for (DelayedCue& d : g_snd.delayed) d.cue = -1;
    g_snd.delayed_count = 0;
}
}  // namespace

void snd_stop_all(bool all) {
    snd_players_stop_all(all);
    if (g_snd.music_slot >= 0) adx_stop(g_snd.music_slot);
    g_snd.music_slot = -1;
    adx_stop_all();
    stop_tail();
}

void snd_stop_cues_and_streams(bool voices_only) {
    snd_players_stop_all(false);
    if (voices_only) {
        // Leaves the music slot as it is, so only the voice streams are stopped.
        adx_stop_voices();
    } else {
        if (g_snd.music_slot >= 0) adx_stop(g_snd.music_slot);
        g_snd.music_slot = -1;
        adx_stop_all();
    }
    stop_tail();
}

// ---- levels

void snd_set_master_volume(float level) {
    // A level of 0..2 becomes 0..1, so 1 gives 0.5.
    const float v = clamp01(0.5f * level);
    adx_set_second_pair_level(v);
    if (v == g_snd.second_pair_level) return;
    g_snd.second_pair_level = v;
    // Players are reached through their nodes, which hold the panned levels to send again. Only a
    // chain's head has a player, so each one is updated once.
    for (SoundRequest& n : g_snd.nodes)
        if (n.active && n.player && n.player->kit) {
            send_levels(n.player, n.panned, n.player->protect ? 0.15f : v);
            kit_player_update(n.player->kit);
        }
}

// Returns the old scale so the caller can put it back. The music volume is sent again at once,
// while cues take the new scale when they start.
float snd_set_master_scale(float scale) {
    const float prev = g_snd.master_scale;
    g_snd.master_scale = scale;
    snd_bgm_set_volume(g_snd.music_volume_factor);
    return prev;
}

bool snd_restore_levels() {
    // Only leaves a mark; the volumes are sent by the next snd_players_step().
    g_snd.flags |= SND_ST_RESTORE;
    return false;
}

float snd_master_scale() { return g_snd.master_scale; }
float snd_voice_factor() { return g_snd.voice_factor; }
float snd_music_volume_factor() { return g_snd.music_volume_factor; }
float snd_second_pair_level() { return g_snd.second_pair_level; }
int32_t snd_nodes_in_use() { return g_snd.nodes_in_use; }
void snd_block_requests(bool on) {
    if (on) g_snd.flags |= SND_ST_BLOCKED;
    else g_snd.flags &= ~SND_ST_BLOCKED;
}
void snd_unblock_next_step() { g_snd.flags |= SND_ST_UNBLOCK; }
uint32_t snd_voice_off_bits() { return g_snd.flags & (0x1u | SND_ST_BLOCKED); }
bool snd_voices_muted() { return snd_voice_off_bits() != 0; }

int32_t snd_cue_find_or(const char* name, int32_t fallback) {
    const int32_t id = snd_cue_find(name);
    return id == -1 ? fallback : id;
}

// Gives -1 both for an unknown name and when no name table is loaded, so snd_cue_find_or() falls
// back in either case.
int32_t snd_cue_find(const char* name) {
    if (!g_snd.cue_db || !name) return -1;
    return dbhd_lookup(g_snd.cue_db, name, -1);
}
