// Light effects: the definition file, the node pool and the per-frame fades.
#include "stage/light_efc.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/bytes.h"
#include "base/file.h"
#include "base/heap.h"
#include "base/log.h"
#include "core/frametiming.h"
#include "render/camera/camera.h"
#include "stage/lifecycle.h"
#include "render/scnlight.h"

namespace {

// Runs short-lived lights from a definition file: light_efc_start turns a request into a node,
// light_efc_update moves the node's colours through fade-in, fade-out and pulse and writes them
// into its scene light, and light_efc_draw puts the most important ones on the frame list. All of
// them share the one State behind st(), where order lists the active nodes and nodes point into
// the definitions of the loaded file. A node lives as long as something marks it changed between
// two updates. light_efc_task_open must come first; the next light_effects_step then runs the
// init, and each step updates before it draws.
constexpr size_t kDefSize = 44;
// Bounds the id count before anything is allocated; at 24 bytes per id the index table can take at
// most 1572864 bytes.
constexpr uint32_t kMaxIds = 65536;

struct State {
    bool running = false;
    // Nodes keep raw pointers into file.defs, so the vector must not change while any node is
    // active. Init and exit replace file and nodes together.
    LightEfcFile file;
    LightEfcNode nodes[LIGHT_EFC_NODES];
    int order[LIGHT_EFC_NODES];  // active nodes in list order
    int active = 0;
};
State& st() {
    static State s;
    return s;
}

// The offset is tested first, so size - off cannot wrap below zero however large the offset read
// from the file is.
bool fits(size_t size, uint64_t off, uint64_t len) { return off <= size && len <= size - off; }

void unlink(State& s, int node) {
    for (int i = 0; i < s.active; ++i)
        if (s.order[i] == node) {
            // Closes the gap and keeps the others in order: 7, 3, 9 without 3 becomes 7, 9. For
            // the last entry the length is 0 and nothing moves.
            std::memmove(&s.order[i], &s.order[i + 1], sizeof(int) * size_t(s.active - i - 1));
            --s.active;
            return;
        }
}

float clamp01(float v) { return v < 0 ? 0 : v > 1 ? 1 : v; }

// Gives the share of the remaining distance that is left after a step of a, so multiplying step by
// step yields a straight line. With length 4 and a = 1 the factors are 3/4, then 2/3, then 1/2:
// the product runs 0.75, 0.5, 0.25. A zero length or a spent timer gives 0, which finishes the
// fade at once.
float fade_factor(float timer, float length, float a) {
    if (length == 0) return 0;
    const float f = clamp01(timer / length), g = clamp01((timer - a) / length);
    return f > 1e-5f ? g / f : 0;
}

}  // namespace

// Copies everything it needs out of the image, so the caller may free the data afterwards. Each
// failing path leaves out empty and puts the reason in err.
bool light_efc_parse(const uint8_t* d, size_t size, LightEfcFile& out, std::string& err) {
    out = LightEfcFile{};
    if (size < 20) return err = "header past the end", false;
    const int32_t n = int32_t(bytes::get_u32le(d + 4));
    const uint32_t io = bytes::get_u32le(d + 8), dof = bytes::get_u32le(d + 16);
    // The sign is tested before the cast, since a negative count would turn into a huge unsigned
    // one.
    if (n < 0 || uint32_t(n) > kMaxIds) return err = "bad id count", false;
    if (io == 0) return true;  // no index table: no definitions
    if (!fits(size, io, uint64_t(n) * 24)) return err = "index table past the end", false;
    out.id_count = uint32_t(n);
    out.index.resize(size_t(n) * 12);
    // Number 0 means no definition, so a table of zeros leaves highest at 0 and the definition
    // array is not looked at.
    uint16_t highest = 0;
    for (size_t k = 0; k < out.index.size(); ++k) {
        out.index[k] = bytes::get_u16le(d + io + 2 * k);
        if (out.index[k] > highest) highest = out.index[k];
    }
    if (highest > 0) {
        // Definition number k is record k of the array; every number the index names must be there.
        if (dof == 0 || !fits(size, dof, (uint64_t(highest) + 1) * kDefSize)) {
            out = LightEfcFile{};
            return err = "definition past the end", false;
        }
        // Record 0 is read as well, to keep number k at defs[k]. A highest number of 3 therefore
        // needs 4 records, 176 bytes.
        out.defs.resize(size_t(highest) + 1);
        for (size_t k = 0; k <= highest; ++k) {
            const uint8_t* r = d + dof + kDefSize * k;
            LightEfcDef& def = out.defs[k];
            def.group = r[0];
            def.fade_in = int16_t(bytes::get_u16le(r + 2));
            def.fade_out = int16_t(bytes::get_u16le(r + 4));
            def.pulse_period = int16_t(bytes::get_u16le(r + 6));
            def.pulse_kind = int16_t(bytes::get_u16le(r + 8));
            def.mode = int16_t(bytes::get_u16le(r + 10));
            for (int i = 0; i < 8; ++i) def.target[i] = bytes::get_f32le(r + 12 + 4 * size_t(i));
        }
    }
    return true;
}

// Lays out what light_efc_parse reads: a 20-byte header, the index rows, then the definitions.
// defs[0] becomes record 0, which the index cannot name because 0 means none, so usable
// definitions start at defs[1].
std::vector<uint8_t> light_efc_write(const std::vector<std::vector<uint16_t>>& index,
                                     const std::vector<LightEfcDef>& defs) {
    std::vector<uint8_t> v(20, 0);
    bytes::put_u32le(v.data() + 4, uint32_t(index.size()));
    bytes::put_u32le(v.data() + 8, 20);
    for (const auto& row : index)
        for (int k = 0; k < 12; ++k) {
            uint8_t b[2];
            // A row shorter than 12 is filled with zeros, and numbers past the twelfth are
            // dropped.
            bytes::put_u16le(b, k < int(row.size()) ? row[size_t(k)] : 0);
            v.insert(v.end(), b, b + 2);
        }
    while (v.size() % 4) v.push_back(0);
    bytes::put_u32le(v.data() + 16, uint32_t(v.size()));
    for (const LightEfcDef& def : defs) {
        uint8_t r[kDefSize] = {};
        r[0] = def.group;
        bytes::put_u16le(r + 2, uint16_t(def.fade_in));
        bytes::put_u16le(r + 4, uint16_t(def.fade_out));
        bytes::put_u16le(r + 6, uint16_t(def.pulse_period));
        bytes::put_u16le(r + 8, uint16_t(def.pulse_kind));
        bytes::put_u16le(r + 10, uint16_t(def.mode));
        for (int i = 0; i < 8; ++i) bytes::put_f32le(r + 12 + 4 * i, def.target[i]);
        v.insert(v.end(), r, r + kDefSize);
    }
    return v;
}

void light_efc_init() {
    State& s = st();
    s = State{};
    for (int i = 0; i < LIGHT_EFC_NODES; ++i) {
        LightEfcNode& n = s.nodes[i];
        // The node number sits in the top 8 bits, which is enough for 207 nodes, and a serial in
        // the lower 24.
        n.handle = uint32_t(i) << 24 | 1u;
        // Each node keeps this light for its whole life; ending an effect switches the light off
        // but does not give it back.
        n.light = get_free_light();
        n.intensity = 1;
    }
    // The lights are taken even when the file is refused. running then stays false, and start,
    // update and draw do nothing.
    s.running = light_efc_load(s.file);
}

bool light_efc_load(LightEfcFile& out) {
    uint8_t* img = load_file("rom/light_efc.bin");
    if (!img) {
        log_print(2, "light effects: cannot read rom/light_efc.bin; no light effect is shown\n");
        return false;
    }
    std::string err;
    // The size comes from the file system's record of the last load, so no other file may be
    // loaded between load_file and this call.
    const bool ok = light_efc_parse(img, fs_state()->file_last_size, out, err);
    mem_free(img);
    if (!ok) log_print(2, "light effects: rom/light_efc.bin refused: %s\n", err.c_str());
    return ok;
}

// Clears running and the nodes but leaves g_started set, so the frame step does not start the
// effects again until the task is reopened.
void light_efc_exit() {
    light_release_owner(3);
    st() = State{};
}

bool light_efc_running() { return st().running; }
int light_efc_active_count() { return st().active; }

// Falls back level by level while the entry is 0. Id 5, level 2, variant 1 reads entry 69, then
// 65, then 61. The result points into the loaded file and is null when no level has a definition;
// level 3, which the two request bits can hold, is refused too.
const LightEfcDef* light_efc_lookup(int level, int id, int variant) {
    const LightEfcFile& f = st().file;
    if (f.index.empty() || id <= 0 || uint32_t(id) >= f.id_count || level < 0 || level > 2 || variant < 0 ||
        variant > 3)
        return nullptr;
    uint16_t k = f.index[size_t(id) * 12 + size_t(level) * 4 + size_t(variant)];
    while (k == 0 && level > 0) k = f.index[size_t(id) * 12 + size_t(--level) * 4 + size_t(variant)];
    return k && k < f.defs.size() ? &f.defs[k] : nullptr;
}

// Compares the whole handle, so one kept from an effect that has ended does not match after its
// node is reused. Handle 0 finds nothing, because a started node's serial is at least 1.
const LightEfcNode* light_efc_find(uint32_t handle) {
    const uint32_t i = handle >> 24;
    if (i >= uint32_t(LIGHT_EFC_NODES)) return nullptr;
    const LightEfcNode& n = st().nodes[i];
    return (n.flags & 1) && n.handle == handle ? &n : nullptr;
}

uint32_t* light_efc_start(const LightEfcRequest& req, uint32_t* out, uint32_t previous) {
    State& s = st();
    // Cleared first, so each early return leaves the caller with a handle that finds nothing.
    if (out) *out = 0;
    if (!s.running || req.weapon_kind >= 1011) return out;
    const int32_t id = req.weapon_kind >= 0 ? req.weapon_kind + 2 : req.def_id;
    const LightEfcDef* def = light_efc_lookup(int((req.flags >> 18) & 3), id, req.variant);
    if (!def) return out;
    int node = -1;
    // A live previous handle keeps its node, which lets a caller refresh the same light again and
    // again; a stale one falls through to a new choice.
    if (light_efc_find(previous)) node = int(previous >> 24);
    if (node < 0) {
        // Classes 1 to 5 own fixed nodes: 0..19, 20..39, 40..51, 52 and 53. Class 3 with node
        // number 5 gets node 45, even when it is busy, and its handle then stays the same. Other
        // requests search the free nodes from 54 up.
        static const int kFirst[6] = {0, 0, 20, 40, 52, 53}, kSize[6] = {0, 20, 20, 12, 1, 1};
        const int within = int(req.flags & 0xff);
        if (req.cls >= 1 && req.cls <= 5 && within < kSize[req.cls]) {
            node = kFirst[req.cls] + within;
        } else if (s.active < LIGHT_EFC_NODES) {
            for (int i = 54; i < LIGHT_EFC_NODES && node < 0; ++i)
                if (!(s.nodes[i].flags & 1)) node = i;
        }
    }
    if (node < 0) return out;
    LightEfcNode& n = s.nodes[node];
    const bool fresh = !(n.flags & 1);
    if (fresh) {
        uint32_t serial = (n.handle & 0xffffffu) + 1;
        // Wraps to 1 rather than 0, so a handle of node 0 can never equal the empty handle 0.
        if (serial > 0xfffffeu) serial = 1;
        n.handle = uint32_t(node) << 24 | serial;
        n.flags = 1;
        // A node is appended only when it was not in use, so it appears once in the list and order
        // cannot overflow.
        s.order[s.active++] = node;
    }
    // Keeps the four state bits, marks the node changed so the next update does not drop it, and
    // rebuilds the rest from the request: bits 15, 16, 17 go to 4, 5, 6, bits 11..12 to 7..8, the
    // variant to 9..11 and bits 20..31 to 12..23.
    n.flags = (n.flags & 0xfu) | 2u | ((req.flags >> 15) & 1) << 4 | ((req.flags >> 16) & 1) << 5 |
              ((req.flags >> 17) & 1) << 6 | ((req.flags >> 11) & 3) << 7 | (uint32_t(req.variant) & 7) << 9 |
              (req.flags >> 20) << 12;
    // Must be compared before n.def is overwritten below.
    const bool def_changed = n.def != def;
    n.def_id = id;
    n.def = def;
    // No effect objects here: an attached position is used as it is.
    std::memcpy(n.position, req.position, sizeof n.position);
    if (req.flags & (3u << 16)) std::memcpy(n.direction, req.direction, sizeof n.direction);
    n.intensity = req.intensity;
    // A true restart goes back to black. Without one, a node that is fading out turns round from
    // its present colours, and a node still fading in just carries on with its timer.
    if (fresh || def_changed || (req.flags & (1u << 14))) {
        n.flags = (n.flags | 4) & ~8u;
        std::memset(n.current, 0, sizeof n.current);
        n.timer = def->fade_in;
        n.pulse_timer = def->pulse_period;
    } else if (n.flags & 8) {
        n.flags = (n.flags | 4) & ~8u;
        n.timer = def->fade_in;
    }
    if (out) *out = n.handle;
    return out;
}

void light_efc_update(float a) {
    State& s = st();
    if (!s.running) return;
    int i = 0;
    while (i < s.active) {
        const int idx = s.order[i];
        LightEfcNode& n = s.nodes[idx];
        const LightEfcDef& def = *n.def;
        if (n.flags & 4) {
            n.flags |= 2;
            const float d = fade_factor(n.timer, def.fade_in, a);
            // Shrinks the gap to the target. With target 1, fade_in 4 and a = 1 the value runs
            // 0.25, 0.5, 0.75, 1; the following update finds the timer at 0 and switches to the
            // fade-out.
            for (int k = 0; k < 8; ++k) n.current[k] = (n.current[k] - def.target[k]) * d + def.target[k];
            if (n.timer < 1e-5f) {
                n.flags = (n.flags & ~4u) | 8u;
                n.timer = def.fade_out;
            } else {
                n.timer -= a;
            }
        }
        // A fade-in that ended this frame goes on into its fade-out in the same update.
        if (n.flags & 8) {
            n.flags |= 2;
            const float d = fade_factor(n.timer, def.fade_out, a);
            // Mode 0 also shrinks the inner ratio and the radius; other modes fade just the six
            // colour values.
            for (int k = 0; k < (def.mode == 0 ? 8 : 6); ++k) n.current[k] *= d;
            if (n.timer < 1e-5f) n.flags &= ~8u;
            else n.timer -= a;
        }
        // Pulse and intensity work on this copy. Applied to current they would build up from frame
        // to frame and spoil the fades.
        std::memcpy(n.output, n.current, sizeof n.output);
        if (def.pulse_kind != 0) {
            const float g = def.pulse_period ? clamp01((n.pulse_timer - a) / def.pulse_period) : 0.f;
            // The phase shift puts the lowest point at both ends of the period and the peak in the
            // middle. Kind 2 swings between 0.75 and 1, kind 3 between 0.875 and 1, other kinds
            // between 0.5 and 1.
            const float sn = std::sin(2.f * 3.14159265f * g - 3.14159265f / 2.f);
            const float f = def.pulse_kind == 2 ? sn * 0.125f + 0.875f
                            : def.pulse_kind == 3 ? sn * 0.0625f + 0.9375f
                                                  : sn * 0.25f + 0.75f;
            for (int k = 0; k < 6; ++k) n.output[k] = n.current[k] * f;
            // Adding the period instead of setting it keeps the overshoot, so the rhythm does not
            // drift with the frame time.
            n.pulse_timer = n.pulse_timer < 1e-5f ? n.pulse_timer + def.pulse_period : n.pulse_timer - a;
        }
        for (int k = 0; k < 6; ++k) n.output[k] *= n.intensity;
        if (n.flags & 2) {
            // The mark has to be earned again before the next update by a running fade or a new
            // start. A node whose fade-out has just ended is still written this once and is
            // removed one update later.
            n.flags &= ~2u;
            LightRecord* l = light_get(n.light);
            if (l && n.light != SCNLIGHT_NONE) {
                light_set_active(n.light, true);
                light_set_params(n.output, n.light, n.flags, n.position, n.direction);
                if (def.mode == 0 || def.mode == 1) l->flags |= uint32_t(def.mode) << 20;
                if (n.flags & 0x10) l->flags |= SCNLIGHT_KEEP;
            }
            ++i;
        } else {
            if (n.light != SCNLIGHT_NONE) light_set_active(n.light, false);
            // From here on light_efc_find rejects the handle, and the node can be given out again.
            n.flags &= ~1u;
            unlink(s, idx);  // the next node moved into slot i
        }
    }
}

void light_efc_draw() {
    State& s = st();
    if (!s.running) return;
    for (int i = 0; i < s.active; ++i) {
        const LightEfcNode& n = s.nodes[s.order[i]];
        LightRecord* l = light_get(n.light);
        if (!l || n.light == SCNLIGHT_NONE) continue;
        // Writes the place straight into the light record, without going through light_set_params
        // again.
        std::memcpy(l->p.position, n.position, sizeof n.position);
        if (n.flags & 0x60) std::memcpy(l->p.direction, n.direction, sizeof n.direction);
    }
    // The frame's lights around the eye.
    const Camera* cam = camera_table.current;
    const float origin[3] = {0, 0, 0};
    light_select(cam ? cam->eye : origin, 0xffffffffu, 120, false);
}

int light_efc_group_lights(uint32_t group_mask, uint8_t* out, int max) {
    State& s = st();
    int n = 0;
    for (int i = 0; i < s.active && n < max; ++i) {
        const LightEfcNode& node = s.nodes[s.order[i]];
        // Groups of 32 and more are left out even with a full mask: the shift would be undefined
        // for them.
        if (!node.def || node.def->group >= 32 || !(group_mask & (1u << node.def->group))) continue;
        if (node.light < 0 || node.light >= SCNLIGHT_NONE) continue;
        out[n++] = uint8_t(node.light);
    }
    return n;
}

void light_select(const float point[3], uint32_t group_mask, int count, bool into_set) {
    struct Pick {
        uint8_t light;
        float importance;
    };
    Pick picks[LIGHT_EFC_NODES];
    uint8_t lights[LIGHT_EFC_NODES];
    const int n = light_efc_group_lights(group_mask, lights, LIGHT_EFC_NODES);
    for (int i = 0; i < n; ++i) picks[i] = {lights[i], light_importance(lights[i], point)};
    std::sort(picks, picks + n, [](const Pick& a, const Pick& b) { return a.importance > b.importance; });
    // A negative count takes nothing, and a count above the number found is cut to it: 120 with 5
    // lights takes 5.
    const int take = count < n ? (count < 0 ? 0 : count) : n;
    for (int i = 0; i < take; ++i) {
        if (into_set) {
            // Read again on each turn, so the second pick sees the slot the first one filled. Once
            // both extra slots are taken, further picks change nothing.
            LightSet set = light_current_set();
            if (set.extra1 == SCNLIGHT_NONE) set.extra1 = picks[i].light;
            else if (set.extra2 == SCNLIGHT_NONE) set.extra2 = picks[i].light;
            light_set_current(set);
        } else {
            light_frame_push(picks[i].light);  // while the frame list holds fewer than its maximum
        }
    }
}

// Start-up and the frame step of the light-effect task. The task takes its dynamic
// lights from the scene-light pool, which start-up opens after it: the first step
// starts it.
namespace {
bool g_opened = false, g_started = false;
}
void light_efc_task_open() {
    g_opened = true;
    // Makes the next step run light_efc_init again, which drops the effects still running.
    g_started = false;
}
void light_effects_task_open() { light_efc_task_open(); }
// The light effects pick the frame's lights, then the scene lights cull them.
void light_effects_step(int arg) {
    (void)arg;
    if (g_opened) {
        if (!g_started) {
            light_efc_init();
            g_started = true;
        }
        light_efc_update(frame_time_factor());
        light_efc_draw();
    }
    // Runs even when the light-effect task was never opened.
    lights_task_draw();
}
