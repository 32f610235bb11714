// The sprite bank table: loading, reference counts, partial loads and lookups. Bank
// files are untrusted: the head, its tables and every record are checked against the
// file before anything is used, and the parsed records are kept instead of relocated
// offsets.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/bytes.h"
#include "base/dbhd.h"
#include "base/file.h"
#include "base/heap.h"
#include "base/log.h"
#include "render/render_thread.h"
#include "render/texture.h"
#include "render/spr.h"
#include "render/spr_bank_parse.h"
#include "render/spr_names.h"

using namespace bytes;

namespace {
struct Bank {
    int number = 0;
    bool loaded = false;
    std::vector<uint8_t> texset;  // kept only with keep_data
    Texture** textures = nullptr;
    int array_count = 0;          // length of the texture array
    int texture_count = 0;        // the header's count, bounded by the set's
    int32_t refs = 0;
    bool keep_data = false;
    int state = 0;                // 0 unloaded, 1 a texture read pending, 4 idle
    std::string path;             // custom path; empty: the name table
    bool partial = false;
    std::vector<int32_t> tex_refs;    // per texture, partial loads
    // Per texture of a partial load read at the frame swap: 0, or 1 << 32 | the kick after
    // which the render thread may draw it (the frame handed over then was built without it).
    std::vector<uint64_t> drawn_after;
    std::vector<uint32_t> directory;  // texture-set offsets, partial loads
    uint32_t file_size = 0;
    uint32_t head_size = 0;
    uint32_t flags = 0;
    std::vector<SprRec> sprites;
    // Freed (main thread's view), but the render thread still looks the bank's sprites up
    // in the frame in hand: the records stay until the frames queued before the free are
    // drawn, seen only by those (g_freed_at).
    bool clearing = false;
    uint32_t clear_serial = 0;  // which free's release may clear it
};

Bank g_banks[SPR_BANK_COUNT];
DbhdBundle* g_db = nullptr;
float g_fade = 1.f;
float g_second_factor = 1.f;
const int kResident[] = {2, 3, 8, 19, 1, 65, 66};

// Per bank, for the render thread: 0, or 1 << 32 | the frames handed over when it was freed.
std::atomic<uint64_t> g_freed_at[SPR_BANK_COUNT];
uint32_t g_clear_serial = 0;

bool valid_bank(int bank) { return bank >= 0 && bank < SPR_BANK_COUNT; }
// The bank's records as the caller may see them: a freed bank's only to the render thread's
// frames handed over before the free.
bool shown(const Bank& b) {
    if (!b.loaded) return false;
    if (!render_thread_is_current()) return !b.clearing;
    const uint64_t at = g_freed_at[b.number].load(std::memory_order_acquire);
    return !at || !render_thread_draws_kick_after(uint32_t(at));
}

std::string bank_path(const Bank& b) {
    if (!b.path.empty()) return b.path;
    char buf[512];
    std::snprintf(buf, sizeof buf, "rom/2d/%s", kSprBankNames[b.number]);
    return buf;
}

void release_textures(Bank& b) {
    if (b.textures) texture_release_array(b.textures, b.array_count);  // frees the array too
    b.textures = nullptr;
    b.array_count = 0;
}

void clear_bank(Bank& b) {
    release_textures(b);
    b.loaded = false;
    b.texset.clear();
    b.texset.shrink_to_fit();
    b.texture_count = 0;
    b.state = 0;
    b.partial = false;
    b.tex_refs.clear();
    b.drawn_after.clear();
    b.directory.clear();
    b.sprites.clear();
    b.file_size = b.head_size = 0;
    b.clearing = false;
    if (valid_bank(b.number)) g_freed_at[b.number].store(0, std::memory_order_release);
}

struct HeldClear {
    Bank* bank;
    uint32_t serial;
};
void clear_held(void* what) {
    const auto* h = static_cast<HeldClear*>(what);
    if (h->bank->clearing && h->bank->clear_serial == h->serial && h->bank->refs <= 0) clear_bank(*h->bank);
    delete h;
}
// A freed bank loaded again is cleared first, as its free would have done.
void settle(Bank& b) {
    if (!b.clearing) return;
    render_wait_frame();
    clear_bank(b);
}

bool read_whole(const std::string& path, std::vector<uint8_t>* out) {
    uint8_t* data = load_file(path.c_str());
    if (!data) return false;
    const uint32_t size = fs_state()->file_last_size;
    out->assign(data, data + size);
    mem_free(data);
    return true;
}

// Reads and checks the head; false (logged) for a bad or missing file.
bool load_head(Bank& b, const std::vector<uint8_t>& file) {
    SprBankHead head;
    const char* why = spr_bank_parse(file.data(), file.size(), &head);
    if (why) {
        log_print(3, "spr : %s refused: %s\n", bank_path(b).c_str(), why);
        return false;
    }
    b.flags = head.flags;
    b.head_size = head.head_size;
    b.file_size = uint32_t(file.size());
    b.sprites = std::move(head.sprites);
    b.texture_count = int(head.texture_count);
    return true;
}

void add_refs(Bank& b, const uint32_t* ids, int n) {
    for (int i = 0; ids && i < n; ++i) {
        if (spr_id_bank(ids[i]) != b.number) continue;
        int t = -1;
        if (spr_id_is_texture(ids[i])) {
            t = spr_id_index(ids[i]);
        } else if (size_t(spr_id_index(ids[i])) < b.sprites.size()) {
            t = b.sprites[size_t(spr_id_index(ids[i]))].texture;
        }
        if (t >= 0 && t < b.texture_count) b.tex_refs[size_t(t)] += 1;
    }
}

// The next texture a partial bank needs and does not have; -1 when none.
int next_needed(const Bank& b) {
    for (int i = 0; i < b.texture_count; ++i) {
        if (b.tex_refs[size_t(i)] > 0 && !(b.textures && b.textures[i])) return i;
    }
    return -1;
}

// Reads texture i of a partial bank from its file and creates it. A texture that cannot
// be read is marked as not needed, so the bank does not wait for it for ever.
void read_texture(Bank& b, int i) {
    const uint32_t start = b.head_size + b.directory[size_t(i)];
    const uint32_t end = size_t(i) + 1 < b.directory.size() ? b.head_size + b.directory[size_t(i) + 1] : b.file_size;
    std::vector<uint8_t> block(end > start ? end - start : 0);
    bool ok = !block.empty() && load_file_block(bank_path(b).c_str(), block.data(), uint32_t(block.size()), start);
    if (ok) {
        Texture** one = nullptr;
        ok = texture_create_one(block.data(), block.size(), &one, int32_t(spr_make_texture_id(b.number, i)), 0,
                                (b.flags & 1) != 0, 1);
        if (one) {
            b.textures[i] = one[0];
            mem_free(one);
        }
        ok = ok && b.textures[i];
    }
    if (!ok) {
        log_print(3, "spr : texture %d of %s could not be read\n", i, bank_path(b).c_str());
        b.tex_refs[size_t(i)] = 0;
    }
}

void create_needed(Bank& b) {
    for (int i = next_needed(b); i >= 0; i = next_needed(b)) read_texture(b, i);
}

// The kept set of a bank whose textures are gzip members is kept unpacked, so that its
// texels can be read; a member that does not unpack is kept as an empty texture.
std::vector<uint8_t> unpacked_set(const uint8_t* set, size_t size) {
    const uint32_t n = texture_set_count(set, size);
    if (n == 0) return std::vector<uint8_t>(set, set + size);
    std::vector<uint8_t> out(set, set + 12 + 4 * size_t(n));
    for (uint32_t i = 0; i < n; ++i) {
        const uint32_t off = get_u32le(set + 12 + 4 * i);
        const uint32_t end = i + 1 < n ? get_u32le(set + 12 + 4 * (i + 1)) : uint32_t(std::min<size_t>(size, UINT32_MAX));
        uint8_t* member = nullptr;
        size_t len = 0;
        if (off < end && end <= size) member = texture_unpack(set + off, end - off, &len);
        out.resize((out.size() + 3) & ~size_t(3));
        bytes::put_u32le(&out[12 + 4 * size_t(i)], uint32_t(out.size()));
        if (!member) continue;
        out.insert(out.end(), member, member + len);
        mem_free(member);
    }
    return out;
}

bool load_full(Bank& b) {
    std::vector<uint8_t> file;
    if (!read_whole(bank_path(b), &file) || !load_head(b, file)) {
        clear_bank(b);
        b.refs = 0;
        return false;
    }
    const uint8_t* set = file.data() + b.head_size;
    const size_t set_size = file.size() - b.head_size;
    const uint32_t n = texture_set_count(set, set_size);
    b.texture_count = std::min<int>(b.texture_count, int(n));
    std::vector<int32_t> ids(n);
    for (uint32_t i = 0; i < n; ++i) ids[i] = int32_t(spr_make_texture_id(b.number, int(i)));
    Texture** array = nullptr;
    if (!texture_set_create_all(set, &array, ids.data(), (b.flags & 1) != 0, set_size)) {
        log_print(3, "spr : textures of %s could not be made\n", bank_path(b).c_str());
    }
    b.textures = array;
    b.array_count = array ? int(n) : 0;
    if (!b.textures) b.texture_count = 0;
    if (b.keep_data) b.texset = (b.flags & 1) ? unpacked_set(set, set_size) : std::vector<uint8_t>(set, set + set_size);
    b.loaded = true;
    b.state = 4;
    return true;
}

bool load_partial(Bank& b, const uint32_t* ids, int n, bool immediate) {
    std::vector<uint8_t> file;
    if (!read_whole(bank_path(b), &file) || !load_head(b, file)) {
        clear_bank(b);
        b.refs = 0;
        return false;
    }
    const uint8_t* set = file.data() + b.head_size;
    const uint32_t count = texture_set_count(set, file.size() - b.head_size);
    b.texture_count = std::min<int>(b.texture_count, int(count));
    b.directory.resize(size_t(b.texture_count));
    for (int i = 0; i < b.texture_count; ++i) {
        b.directory[size_t(i)] = get_u32le(set + 12 + 4 * i);
        const uint64_t at = uint64_t(b.head_size) + b.directory[size_t(i)];
        if (at >= file.size()) b.directory[size_t(i)] = uint32_t(file.size() - b.head_size);  // read as empty
    }
    Texture** array = nullptr;
    texture_create_one(nullptr, 0, &array, -1, -1, false, b.texture_count);
    b.textures = array;
    b.array_count = array ? b.texture_count : 0;
    b.tex_refs.assign(size_t(b.texture_count), 0);
    b.drawn_after.assign(size_t(b.texture_count), 0);
    b.partial = true;
    b.loaded = true;
    if (!b.textures) b.texture_count = 0;
    add_refs(b, ids, n);
    if (immediate) {
        create_needed(b);
        b.state = 4;
    } else {
        b.state = next_needed(b) >= 0 ? 1 : 4;
    }
    return true;
}
}  // namespace

const char* spr_bank_name(int bank) { return valid_bank(bank) ? kSprBankNames[bank] : nullptr; }

bool spr_load_bank(int bank) {
    if (!valid_bank(bank)) return false;
    Bank& b = g_banks[bank];
    if (b.refs > 0) {
        if (b.partial) {
            const int32_t old = b.refs;
            b.refs = 1;
            spr_free_bank(bank);
            if (!spr_load_bank(bank)) return false;
            b.refs = old;
        }
        b.refs += 1;
        return true;
    }
    settle(b);
    render_wait_frame();
    b.refs = 1;
    return load_full(b);
}

bool spr_load_bank_partial(int bank, const uint32_t* ids, int n, bool immediate) {
    if (!valid_bank(bank)) return false;
    Bank& b = g_banks[bank];
    if (b.refs > 0) {
        if (b.partial) {
            add_refs(b, ids, n);
            if (immediate) {
                create_needed(b);
                b.state = 4;
            } else if (b.state == 4 && next_needed(b) >= 0) {
                b.state = 1;
            }
        }
        b.refs += 1;
        return true;
    }
    settle(b);
    b.refs = 1;
    return load_partial(b, ids, n, immediate);
}

bool spr_bank_is_loading(int bank, const uint32_t* ids, int n) {
    if (!valid_bank(bank) || n <= 0) return false;
    Bank& b = g_banks[bank];
    if (b.clearing) return false;
    if (!b.partial) return b.loaded && b.state != 4;
    bool missing = false;
    for (int i = 0; i < n; ++i) {
        if (spr_id_bank(ids[i]) != bank) continue;
        const Texture* t = spr_get_entry(ids[i]);
        int tex = spr_id_is_texture(ids[i]) ? spr_id_index(ids[i]) : -1;
        if (!spr_id_is_texture(ids[i]) && size_t(spr_id_index(ids[i])) < b.sprites.size())
            tex = b.sprites[size_t(spr_id_index(ids[i]))].texture;
        // A texture that failed to read is no longer needed and is not waited for.
        if (!t && tex >= 0 && tex < b.texture_count && b.tex_refs[size_t(tex)] > 0) missing = true;
    }
    if (missing && b.state == 4 && next_needed(b) >= 0) b.state = 1;
    return missing;
}

bool spr_bank_is_busy(int bank) { return valid_bank(bank) && shown(g_banks[bank]) && g_banks[bank].state != 4; }

namespace {
void stream_step(bool at_swap) {
    for (Bank& b : g_banks) {
        if (!b.partial || b.state != 1 || b.clearing) continue;
        const int i = next_needed(b);
        if (i >= 0) {
            render_wait_frame();  // at the swap the render thread is idle already
            read_texture(b, i);
            // The kick to come hands over a frame built before the texture was there: it
            // stays out of that frame's draw, as when it was read after the kick.
            if (at_swap && size_t(i) < b.drawn_after.size())
                b.drawn_after[size_t(i)] = uint64_t(1) << 32 | uint32_t(render_thread_kicks() + 1);
        }
        if (next_needed(b) < 0) b.state = 4;
    }
}
}  // namespace

void spr_bank_step() { stream_step(false); }
void spr_bank_step_at_swap() { stream_step(true); }

bool spr_free_bank(int bank) {
    if (!valid_bank(bank)) return false;
    Bank& b = g_banks[bank];
    b.refs -= 1;
    if (b.refs > 0) return true;
    b.refs = 0;
    if (b.clearing) return true;  // freed already
    if (!b.loaded && !b.textures) {
        clear_bank(b);  // nothing the render thread could look up
        return true;
    }
    // Cleared once the frames that may draw its sprites are drawn: the free does not wait
    // for the frame in hand.
    b.clearing = true;
    b.clear_serial = ++g_clear_serial;
    g_freed_at[b.number].store(uint64_t(1) << 32 | render_thread_kicks(), std::memory_order_release);
    render_release_later(clear_held, new HeldClear{&b, b.clear_serial});
    return true;
}

bool spr_release_sprites(int bank, const uint32_t* ids, int n) {
    if (!valid_bank(bank)) return false;
    Bank& b = g_banks[bank];
    if (b.refs - 1 <= 0 || !b.partial) return spr_free_bank(bank);
    b.refs -= 1;
    for (int i = 0; ids && i < n; ++i) {
        if (spr_id_bank(ids[i]) != bank) continue;
        int t = spr_id_is_texture(ids[i]) ? spr_id_index(ids[i]) : -1;
        if (!spr_id_is_texture(ids[i]) && size_t(spr_id_index(ids[i])) < b.sprites.size())
            t = b.sprites[size_t(spr_id_index(ids[i]))].texture;
        if (t < 0 || t >= b.texture_count || b.tex_refs[size_t(t)] <= 0) continue;
        if (--b.tex_refs[size_t(t)] == 0 && b.textures[t]) {
            render_wait_frame();
            texture_release(b.textures[t]);
            b.textures[t] = nullptr;
        }
    }
    return true;
}

bool spr_set_bank_path(int bank, const char* path) {
    if (!valid_bank(bank)) return false;
    if (!path) {
        g_banks[bank].path.clear();
        return true;
    }
    if (std::strlen(path) >= 128) return false;
    g_banks[bank].path = path;
    return true;
}

void spr_set_keep_data(int bank, bool keep) {
    if (valid_bank(bank)) g_banks[bank].keep_data = keep;
}

int32_t spr_bank_refs(int bank) { return valid_bank(bank) ? g_banks[bank].refs : 0; }
int spr_bank_sprite_count(int bank) {
    return valid_bank(bank) && shown(g_banks[bank]) ? int(g_banks[bank].sprites.size()) : 0;
}

const SprRec* spr_get_sprite_rec(uint32_t id) {
    if (spr_id_is_texture(id)) return nullptr;
    const int bank = spr_id_bank(id);
    if (!valid_bank(bank) || !shown(g_banks[bank])) return nullptr;
    const Bank& b = g_banks[bank];
    const size_t i = size_t(spr_id_index(id));
    return i < b.sprites.size() ? &b.sprites[i] : nullptr;
}

Texture* spr_get_entry(uint32_t id) {
    const int bank = spr_id_bank(id);
    if (!valid_bank(bank) || !shown(g_banks[bank]) || !g_banks[bank].textures) return nullptr;
    const Bank& b = g_banks[bank];
    int t = -1;
    if (spr_id_is_texture(id)) {
        t = spr_id_index(id);
    } else if (const SprRec* r = spr_get_sprite_rec(id)) {
        t = r->texture;
    }
    if (t < 0 || t >= b.texture_count) return nullptr;
    if (size_t(t) < b.drawn_after.size() && b.drawn_after[size_t(t)] && render_thread_is_current() &&
        !render_thread_draws_kick_after(uint32_t(b.drawn_after[size_t(t)])))
        return nullptr;
    return b.textures[t];
}

bool spr_get_info(uint32_t id, TexelView* view, int bounds[4]) {
    const int bank = spr_id_bank(id);
    if (!valid_bank(bank) || !shown(g_banks[bank]) || !g_banks[bank].keep_data || !view) return false;
    const Bank& b = g_banks[bank];
    int t = -1;
    const SprRec* r = spr_get_sprite_rec(id);
    if (spr_id_is_texture(id)) t = spr_id_index(id);
    else if (r) t = r->texture;
    if (t < 0 || t >= b.texture_count) return false;
    if (!texture_level_view(t, view, b.texset.data(), b.texset.size())) return false;
    if (r) {
        const int x = int(r->x), y = int(r->y);
        bounds[0] = x;
        bounds[1] = y;
        bounds[2] = x + int(r->width) - 1;
        bounds[3] = y + int(r->height) - 1;
    } else {
        bounds[0] = 0;
        bounds[1] = 0;
        bounds[2] = view->x_max;
        bounds[3] = view->y_max;
    }
    return true;
}

int spr_get_width(uint32_t id) {
    const SprRec* r = spr_get_sprite_rec(id);
    return r ? int(r->width) : 0;
}
int spr_get_height(uint32_t id) {
    const SprRec* r = spr_get_sprite_rec(id);
    return r ? int(r->height) : 0;
}

bool spr_db_load(const char* path) {
    spr_db_unload();
    g_db = dbhd_load(path);
    return g_db != nullptr;
}
void spr_db_unload() {
    if (g_db) dbhd_free(g_db);
    g_db = nullptr;
}
int32_t spr_find_id(const char* name) {
    if (!g_db || !name || !name[0]) return -1;
    return dbhd_lookup(g_db, name, -1);
}

uint32_t spr_texture_gl_name(int32_t id) {
    const Texture* t = id < 0 ? nullptr : spr_get_entry(uint32_t(id));
    return t ? t->gl_name : 0u;
}

uint32_t spr_texture_gl_name_of(const char* name) { return spr_texture_gl_name(spr_find_id(name)); }

uint32_t color_apply_fade(uint32_t argb) {
    const float a = float(argb >> 24) / 255.f * g_fade * 255.f;
    const uint32_t alpha = a <= 0.f ? 0u : a >= 255.f ? 255u : uint32_t(a);
    return (argb & 0x00FFFFFFu) | alpha << 24;
}
void spr_set_fade(float factor) { g_fade = factor; }
float spr_fade() { return g_fade; }

void spr_banks_reset() {
    for (int i = 0; i < SPR_BANK_COUNT; ++i) {
        clear_bank(g_banks[i]);
        g_banks[i] = Bank{};
        g_banks[i].number = i;
    }
}

void spr_banks_load_resident() {
    for (int bank : kResident) spr_load_bank(bank);
    spr_db_load("rom/2d/sprdb.bin");
    g_fade = 1.f;
    g_second_factor = 1.f;
}

void spr_banks_free_resident() {
    spr_db_unload();
    for (int bank : kResident) spr_free_bank(bank);
}
