// Font objects, glyph rendering into cropped coverage bitmaps, and the glyph cache with
// its size classes and 512x512 texture pages.
//
// The cache is reached from the main thread (queued text) and the render thread
// (immediate text), so one lock guards the map, the classes, the pages and the font
// objects' rasterising state. No page changes under a frame that is drawing it: a cell
// the main thread fills while the render thread draws keeps its texels until the frame
// swap (fit_glyph_upload_pending, the render thread idle), before the frame that can draw
// it is handed over, so a new glyph does not wait for the frame in hand. The main thread
// still waits for that frame before it makes a page or frees cells (rare: a page holds
// hundreds of cells); it never holds the lock while it waits.
#include "ui2d/fonts/fit_cache.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <mutex>
#include <new>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "base/file.h"
#include "base/log.h"
#include "render/gl_api.h"
#include "render/render_thread.h"
#include "render/texture.h"
#include "ui2d/fonts/fit_font.h"
#include "ui2d/fonts/fit_outline.h"
#include "ui2d/fonts/fit_raster.h"
#include "ui2d/fonts/fit_scaler.h"
#include "render/spr_queue.h"

namespace {

struct Key {
    uint16_t code;
    uint8_t font, style, weight, smoothing;
    int16_t cell_w, cell_h;
    bool operator<(const Key& o) const {
        return std::tie(code, font, style, weight, smoothing, cell_w, cell_h) <
               std::tie(o.code, o.font, o.style, o.weight, o.smoothing, o.cell_w, o.cell_h);
    }
    bool operator==(const Key& o) const {
        return code == o.code && font == o.font && style == o.style && weight == o.weight && smoothing == o.smoothing &&
               cell_w == o.cell_w && cell_h == o.cell_h;
    }
};
struct KeyHash {
    size_t operator()(const Key& k) const {
        uint64_t v = uint64_t(k.code) | uint64_t(k.font) << 16 | uint64_t(k.style) << 24 | uint64_t(k.weight) << 32 |
                     uint64_t(k.smoothing) << 40 | uint64_t(uint16_t(k.cell_w)) << 48;
        v ^= uint64_t(uint16_t(k.cell_h)) * 0x9E3779B97F4A7C15ull;
        v ^= v >> 31;
        v *= 0xBF58476D1CE4E5B9ull;
        return size_t(v ^ (v >> 29));
    }
};

struct Page;
struct Slot {
    GlyphCell cell{};
    int corner_x = 0, corner_y = 0;  // the cell's place in the page
    Page* page = nullptr;
    Slot *prev = nullptr, *next = nullptr;  // free-list links
    bool used = false;
    bool pending = false;  // its texels wait in g_pending
};
struct Class;
struct Page {
    Texture* texture = nullptr;
    int used = 0;
    Class* cls = nullptr;
    std::vector<Slot> slots;
};
struct Class {
    int size = 0;
    int used = 0;
    std::vector<Page*> pages;
    Slot* free_head = nullptr;
};

std::mutex g_lock;
// Every glyph the text printer lays out is looked up here, every frame: a hash, not a tree.
// The cells that go together are freed in key order (free_matching), as the tree gave them.
std::unordered_map<Key, Slot*, KeyHash> g_map;
std::vector<Class*> g_classes;
// Without a GL context (a run with no window) no page can be made: a glyph's cell then
// keeps its metrics alone (no page), so text is laid out without rasterising its glyphs
// again every frame; nothing of it can be drawn. The first page made drops those cells.
bool g_no_context = false;
int g_unpaged = 0;

// Cells filled on the main thread while the render thread runs, with their texels.
struct PendingUpload {
    Slot* slot;
    std::vector<uint8_t> rgba;
};
std::vector<PendingUpload> g_pending;

Key key_of(const FitFont* f, uint32_t code) {
    return Key{uint16_t(code), f->font_index, f->style, f->weight, f->smoothing, f->cell_w, f->cell_h};
}

// ---- cells and pages -------------------------------------------------------------

void free_list_remove(Class* c, Slot* s) {
    if (s->prev) s->prev->next = s->next;
    else if (c->free_head == s) c->free_head = s->next;
    if (s->next) s->next->prev = s->prev;
    s->prev = s->next = nullptr;
}
void free_list_push(Class* c, Slot* s) {
    s->prev = nullptr;
    s->next = c->free_head;
    if (c->free_head) c->free_head->prev = s;
    c->free_head = s;
}

void drop_unpaged();

Page* page_create(Class* c) {
    GLuint name = 0;
    glGenTextures(1, &name);
    g_no_context = name == 0;
    if (!name) return nullptr;
    if (g_unpaged) drop_unpaged();
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_R, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, 1.f);
    gl_drain_errors();  // a driver without anisotropy reports it here, harmlessly
    std::vector<uint8_t> zero(size_t(FIT_PAGE_SIZE) * FIT_PAGE_SIZE * 4, 0);
    const int32_t id = texture_create_raw(nullptr, name, GL_TEXTURE_2D, GL_RGBA4, FIT_PAGE_SIZE, FIT_PAGE_SIZE, 1,
                                          GL_RGBA, GL_UNSIGNED_BYTE, zero.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    Texture* t = id >= 0 ? texture_find(uint32_t(id)) : nullptr;
    if (!t) {
        glDeleteTextures(1, &name);
        log_print(3, "font: no texture slot for a glyph page\n");
        return nullptr;
    }
    Page* p = new (std::nothrow) Page;
    if (!p) {
        texture_release(t);
        return nullptr;
    }
    p->texture = t;
    p->cls = c;
    const int per_row = FIT_PAGE_SIZE / c->size;
    p->slots.resize(size_t(per_row) * size_t(per_row));
    Slot* last = nullptr;
    for (int i = 0; i < per_row * per_row; ++i) {  // appended in row order
        Slot& s = p->slots[size_t(i)];
        s.page = p;
        s.corner_x = (i % per_row) * c->size;
        s.corner_y = (i / per_row) * c->size;
        s.cell.page = t;
        s.cell.size = c->size;
        s.prev = last;
        if (last) last->next = &s;
        last = &s;
    }
    if (last) {
        last->next = c->free_head;
        if (c->free_head) c->free_head->prev = last;
        c->free_head = &p->slots[0];
        p->slots[0].prev = nullptr;
    }
    c->pages.push_back(p);
    return p;
}

void page_destroy(Page* p) {
    Class* c = p->cls;
    for (Slot& s : p->slots) free_list_remove(c, &s);
    c->pages.erase(std::remove(c->pages.begin(), c->pages.end(), p), c->pages.end());
    texture_release(p->texture);
    delete p;
}

Slot* cell_alloc(int size) {
    Class* c = nullptr;
    for (Class* k : g_classes)
        if (k->size == size) c = k;
    if (!c) {
        c = new (std::nothrow) Class;
        if (!c) return nullptr;
        c->size = size;
        g_classes.push_back(c);
    }
    if (!c->free_head && !page_create(c)) {
        if (c->pages.empty()) {
            g_classes.erase(std::remove(g_classes.begin(), g_classes.end(), c), g_classes.end());
            delete c;
        }
        return nullptr;
    }
    Slot* s = c->free_head;
    free_list_remove(c, s);
    s->used = true;
    ++s->page->used;
    ++c->used;
    return s;
}

void drop_pending(Slot* s) {
    if (!s->pending) return;
    s->pending = false;
    g_pending.erase(std::remove_if(g_pending.begin(), g_pending.end(),
                                   [s](const PendingUpload& u) { return u.slot == s; }),
                    g_pending.end());
}

void cell_free(Slot* s) {
    drop_pending(s);
    if (!s->page) {  // metrics alone
        --g_unpaged;
        delete s;
        return;
    }
    Page* p = s->page;
    Class* c = p->cls;
    s->used = false;
    free_list_push(c, s);
    --p->used;
    --c->used;
    if (p->used < 1) page_destroy(p);
    if (c->pages.empty()) {
        g_classes.erase(std::remove(g_classes.begin(), g_classes.end(), c), g_classes.end());
        delete c;
    }
}

// Bumped whenever a cell is forgotten or a font's data changes: the advances remembered
// per thread (fit_glyph_advance) hold only while it stays.
std::atomic<uint32_t> g_generation{1};
void forget_advances() { g_generation.fetch_add(1, std::memory_order_relaxed); }

// Frees and forgets the cells `drop` picks, in key order (their free-list order).
template <typename Pick>
bool free_matching(Pick drop) {
    forget_advances();
    std::vector<std::pair<Key, Slot*>> picked;
    for (const auto& e : g_map)
        if (drop(*e.second)) picked.push_back(e);
    std::sort(picked.begin(), picked.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& e : picked) {
        cell_free(e.second);
        g_map.erase(e.first);
    }
    return !picked.empty();
}

void drop_unpaged() {
    free_matching([](const Slot& s) { return s.page == nullptr; });
}

// Uploads the whole cell: the glyph one texel in from the cell's corner as white with
// coverage as alpha, ringed by a copy of its own edge texels, and clear texels beyond.
// A scaled glyph's filtering reads one texel past its edges: the ring makes that read the
// glyph's own edge wherever the cell lies, so a glyph looks the same in any cell (before,
// glyphs in a page's first row kept their lowest row and all others lost part of it to
// their clear neighbour, so a text's look depended on what had been drawn before it).
std::vector<uint8_t> cell_texels(const Slot* s, const std::vector<uint8_t>& bitmap, int w, int h) {
    const int size = s->cell.size;
    std::vector<uint8_t> rgba(size_t(size) * size_t(size) * 4, 0);
    if (w > 0 && h > 0)
        for (int y = -1; y <= h && y + 1 < size; ++y)
            for (int x = -1; x <= w && x + 1 < size; ++x) {
                uint8_t* p = &rgba[(size_t(y + 1) * size_t(size) + size_t(x + 1)) * 4];
                p[0] = p[1] = p[2] = 255;
                p[3] = bitmap[size_t(std::clamp(y, 0, h - 1)) * size_t(w) + size_t(std::clamp(x, 0, w - 1))];
            }
    return rgba;
}

void put_texels(const Slot* s, const std::vector<uint8_t>& rgba) {
    const int size = s->cell.size;
    glBindTexture(GL_TEXTURE_2D, s->page->texture->gl_name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, s->corner_x, s->corner_y, size, size, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glBindTexture(GL_TEXTURE_2D, 0);
}

// ---- rendering one glyph --------------------------------------------------------

struct Cropped {
    std::vector<uint8_t> bitmap;  // row 0 is the glyph's lowest row
    int w = 0, h = 0, col_offset = 0, row_offset = 0, advance = 0;
};

int point_size(int w, int h, int self) {
    if (w && h) return int(float(self) * 72.f * 0.010416667f + 0.5f);
    return w + h;
}
int pixel_of_point(int p) { return int(float(p) * 96.f * 0.013888889f + 0.5f); }

// Session begin, render, crop and end for one character; false when there is no glyph.
bool render_bitmap(FitFont* f, uint32_t code, Cropped& out) {
    FitFontData* fd = f->data.get();
    if (!fd || !fd->file || !fd->scaler || f->font_index == 255) return false;
    const int w = f->cell_w, h = f->cell_h;
    if (w <= 0 && h <= 0) return false;
    if (w == 0 && h == 0) return false;
    const int pw = pixel_of_point(point_size(w, h, w)), ph = pixel_of_point(point_size(w, h, h));
    // Bitmaps are twice the pixel size; keep them to what a page can hold.
    if (pw <= 0 || ph <= 0 || pw > FIT_PAGE_SIZE || ph > FIT_PAGE_SIZE) return false;
    FontFile& file = *fd->file;
    GlyphScaler& sc = *fd->scaler;
    if (f->smoothing) sc.set_params(64, 32, 16);
    else sc.set_params(16, 16, 0);
    sc.set_size(pw, ph);
    const int32_t upem = fit_data_units_per_em(fd), ascent = fit_data_ascent(fd);
    const int bw = 2 * pw, bh = 2 * ph;
    std::vector<uint8_t> bitmap;
    try {
        bitmap.assign(size_t(bw) * size_t(bh), 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    const int asc_px = upem ? int(float(ascent) * float(ph) / float(upem) + 0.5f) : -1;
    const int origin_col = pw / 2, origin_row = 2 * ph - ph / 2 - asc_px;

    const uint16_t g = file.glyph_of_code(code, fd->code_kind);
    if (g == kFitNoGlyph) return false;
    GlyphOutline outline;
    StemHints hints;
    if (file.load_glyph(g, &hints, &outline) != 0) return false;
    if (sc.fit(&outline, nullptr, &hints) != 0) return false;
    FitArray<RasterCell> cells(4096, 4096);
    ByteSink sink;
    sink.bitmap = bitmap.data();
    sink.stride = sink.width = bw;
    sink.height = bh;
    sink.origin_row = origin_row;
    sink.origin_col = origin_col;
    sink.full = 255;
    static const FitSlant kSlants[4] = {{0}, {67}, {44}, {53}};
    FitEmbolden bold;
    bold.weight = 64;
    const int mode = f->smoothing ? 1 | kRenderSmooth : 1;
    if (glyph_rasterize(&cells, f->weight ? &bold : nullptr, &outline, &sink, mode,
                        f->style >= 1 && f->style <= 3 ? &kSlants[f->style] : nullptr) != 0)
        return false;
    out.advance = upem ? int(float(outline.advance >> 6) * float(pw) / float(upem) + 0.5f) : -1;

    int r0 = 0, r1 = 0, c0 = 0, c1 = 0;
    bool any = false;
    for (int y = 0; y < bh; ++y)
        for (int x = 0; x < bw; ++x)
            if (bitmap[size_t(y) * size_t(bw) + size_t(x)]) {
                if (!any) r0 = y;
                r1 = y;
                any = true;
                break;
            }
    if (any) {
        c0 = bw;
        c1 = 0;
        for (int y = r0; y <= r1; ++y)
            for (int x = 0; x < bw; ++x)
                if (bitmap[size_t(y) * size_t(bw) + size_t(x)]) {
                    c0 = std::min(c0, x);
                    c1 = std::max(c1, x);
                }
    }
    const int rt = std::min(std::max(r0 + ph - 1, r1), bh - 1);
    const int ct = std::min(std::max(c0 + pw - 1, c1), bw - 1);
    out.w = ct - c0 + 1;
    out.h = rt - r0 + 1;
    out.row_offset = r0 - origin_row;
    out.col_offset = c0 - origin_col;
    out.bitmap.assign(size_t(out.w) * size_t(out.h), 0);
    for (int y = 0; y < out.h; ++y)
        std::memcpy(&out.bitmap[size_t(y) * size_t(out.w)], &bitmap[size_t(r0 + y) * size_t(bw) + size_t(c0)],
                    size_t(out.w));
    return true;
}

// A cell the render thread is about to draw from goes up at once (its own context, or the
// render thread idle).
void upload_now(Slot* s) {
    if (!s->pending) return;
    for (auto it = g_pending.begin(); it != g_pending.end(); ++it)
        if (it->slot == s) {
            put_texels(s, it->rgba);
            g_pending.erase(it);
            break;
        }
    s->pending = false;
}

bool class_has_room(int size) {
    for (const Class* k : g_classes)
        if (k->size == size) return k->free_head != nullptr;
    return false;
}

enum class Got { no, yes, needs_page };

// Looks up, or renders and inserts, under the lock (held by the caller). With `defer` (the
// main thread while the render thread draws) the texels wait for the frame swap, and a
// glyph that needs a new page is not inserted: needs_page, for the caller to wait first.
Got get_locked(FitFont* f, uint32_t code, GlyphCell* out, bool defer) {
    const Key k = key_of(f, code);
    auto it = g_map.find(k);
    if (it != g_map.end()) {
        if (out) *out = it->second->cell;
        return Got::yes;
    }
    Cropped c;
    if (!render_bitmap(f, code, c)) return Got::no;
    const int size = fit_cell_size(c.w + 2, c.h + 2);
    if (!size) return Got::no;  // larger than a page
    if (defer && !g_no_context && !class_has_room(size)) return Got::needs_page;
    Slot* s = cell_alloc(size);
    if (!s && g_no_context) {
        s = new (std::nothrow) Slot;
        if (s) ++g_unpaged;
    }
    if (!s) return Got::no;
    s->cell.code = uint16_t(code);
    s->cell.width = uint16_t(c.w);
    s->cell.height = uint16_t(c.h);
    s->cell.advance = c.advance;
    s->cell.col_offset = c.col_offset;
    s->cell.row_offset = c.row_offset;
    s->cell.owner = f;
    s->cell.x = s->corner_x + 1;  // the glyph's texels, inside the ring of its edge copies
    s->cell.y = s->corner_y + 1;
    if (s->page) {
        if (defer) {
            g_pending.push_back({s, cell_texels(s, c.bitmap, c.w, c.h)});
            s->pending = true;
        } else {
            put_texels(s, cell_texels(s, c.bitmap, c.w, c.h));
        }
    }
    g_map.emplace(k, s);
    if (out) *out = s->cell;
    return Got::yes;
}

Slot* cached_locked(const FitFont* f, uint32_t code, GlyphCell* out) {
    auto it = g_map.find(key_of(f, code));
    if (it == g_map.end()) return nullptr;
    if (out) *out = it->second->cell;
    return it->second;
}

}  // namespace

FitFont::~FitFont() = default;

int fit_cell_size(int w, int h) {
    auto r8 = [](int v) { return (v + 7) & ~7; };
    const int s = std::max({r8(w), r8(h), 16});
    return s > FIT_PAGE_SIZE ? 0 : s;
}

int fit_pixel_size(int cell) { return pixel_of_point(point_size(cell, cell, cell)); }

FitFont* fit_font_create() {
    FitFont* f = new (std::nothrow) FitFont;
    if (!f) return nullptr;
    f->data.reset(new (std::nothrow) FitFontData);
    if (!f->data) {
        delete f;
        return nullptr;
    }
    return f;
}

namespace {
// Fonts whose file could not be read: tried once, logged once, never read again (the text
// printer asks on every reset, which is every frame for some screens).
bool g_font_failed[kFitFontNames] = {};

bool read_font_file(int index, FitFontData* fd) {
    if (g_font_failed[index]) return false;
    // The file layer's ordinary search: the patch and option roots first, then rom/ itself.
    std::string path;
    fs_resolve_path((std::string("rom/fit/") + fit_font_name(index) + ".fit").c_str(), path, false);
    if (fit_read_file(path.c_str(), fd) && fit_open_font(fd)) return true;
    fit_data_close(fd);
    g_font_failed[index] = true;
    return false;
}
}  // namespace

bool fit_font_load(FitFont* f, int index) {
    const char* name = fit_font_name(index);
    if (!f || !name) return false;
    if (!f->data) f->data.reset(new (std::nothrow) FitFontData);
    if (!f->data) return false;
    std::lock_guard<std::mutex> g(g_lock);
    forget_advances();
    const bool known = g_font_failed[index];
    if (read_font_file(index, f->data.get())) {
        f->font_index = uint8_t(index);
        return true;
    }
    // A missing font falls back to the first font file that exists, so its text still reads.
    for (int other = 0; other < kFitFontNames; ++other) {
        if (other == index || !read_font_file(other, f->data.get())) continue;
        if (!known) log_print(11, "font: %s is missing; its text uses %s\n", name, fit_font_name(other));
        f->font_index = uint8_t(index);
        return true;
    }
    if (!known) log_print(11, "font: %s is missing and no other font can stand in; its text stays blank\n", name);
    return false;
}

void fit_font_reset_failures() {
    std::lock_guard<std::mutex> g(g_lock);
    for (bool& b : g_font_failed) b = false;
}

bool fit_font_load_image(FitFont* f, int index, const uint8_t* data, size_t size) {
    if (!f || index < 0 || index >= kFitFontNames || !data) return false;
    if (!f->data) f->data.reset(new (std::nothrow) FitFontData);
    if (!f->data) return false;
    std::lock_guard<std::mutex> g(g_lock);
    forget_advances();
    if (!fit_open_image(f->data.get(), data, size)) return false;
    f->font_index = uint8_t(index);
    return true;
}

void fit_font_destroy(FitFont* f) {
    if (!f) return;
    std::lock_guard<std::mutex> g(g_lock);
    forget_advances();
    if (f->data) fit_data_close(f->data.get());
    f->data.reset();
}

bool fit_glyph_get(FitFont* f, uint32_t code, GlyphCell* out) {
    if (!f || code > 0xFFFF) return false;
    const bool on_render = render_thread_is_current();
    std::unique_lock<std::mutex> g(g_lock);
    if (Slot* s = cached_locked(f, code, out)) {
        // Filled on the main thread for the frame to come, drawn now by this thread (the
        // render thread, or a thread that draws with no render thread running).
        if (s->pending && (on_render || !render_thread_running())) upload_now(s);
        return true;
    }
    if (f->font_index == 255) return false;
    const bool defer = !on_render && render_thread_running();
    const Got got = get_locked(f, code, out, defer);
    if (got != Got::needs_page) return got == Got::yes;
    g.unlock();
    render_wait_frame();
    g.lock();
    return get_locked(f, code, out, false) == Got::yes;
}

int fit_glyph_upload_pending() {
    std::lock_guard<std::mutex> g(g_lock);
    const int n = int(g_pending.size());
    for (PendingUpload& u : g_pending) {
        put_texels(u.slot, u.rgba);
        u.slot->pending = false;
    }
    g_pending.clear();
    if (n) glFlush();  // the render context draws from them next
    return n;
}

bool fit_glyph_coverage(FitFont* f, uint32_t code, FitCoverage* out) {
    if (!f || !out || code > 0xFFFF) return false;
    Cropped c;
    {
        std::lock_guard<std::mutex> g(g_lock);
        if (!render_bitmap(f, code, c)) return false;
    }
    out->w = c.w;
    out->h = c.h;
    out->alpha.assign(size_t(c.w) * size_t(c.h), 0);
    for (int y = 0; y < c.h; ++y)  // the cropped rows run upward from the glyph's lowest
        std::memcpy(&out->alpha[size_t(c.h - 1 - y) * size_t(c.w)], &c.bitmap[size_t(y) * size_t(c.w)], size_t(c.w));
    out->left = c.col_offset;
    out->top = f->cell_h - c.row_offset - c.h;
    out->advance = c.advance;
    return true;
}

bool fit_glyph_to_sprite(SprDraw* r, FitFont* f, uint32_t code, float pen_x, float pen_y) {
    GlyphCell c;
    if (!r || !fit_glyph_get(f, code, &c) || !c.page) return false;
    spr_draw_init(r);
    r->pos[0] = pen_x + float(c.col_offset);
    r->pos[1] = pen_y - float(c.row_offset) - float(int(c.height) - f->cell_h);
    r->scale[0] = f->scale_x;
    r->scale[1] = f->scale_y;
    r->flags |= SPR_RECT_BOUND;
    r->u0 = float(c.x);
    r->v0 = float(FIT_PAGE_SIZE - (c.y + c.height));
    r->u1 = float(c.x + c.width);
    r->v1 = float(FIT_PAGE_SIZE - c.y);
    r->texture = c.page;
    r->color = f->color;
    r->target = f->target;
    r->blend = f->blend;
    return true;
}

namespace {
float draw_priority(const FitFont* f) {
    const float p = f->priority;
    if (!(p == p)) return 0.f;
    return float(std::clamp(int(std::max(-1.f, std::min(p, 32.f))), 0, 31));
}
}  // namespace

bool fit_glyph_draw(FitFont* f, uint32_t code, float pen_x, float pen_y) {
    SprDraw r;
    if (!fit_glyph_to_sprite(&r, f, code, pen_x, pen_y)) return false;
    r.priority = draw_priority(f);
    spr_draw(&r);
    return true;
}

bool fit_glyph_draw_now(FitFont* f, uint32_t code, float pen_x, float pen_y) {
    SprDraw r;
    if (!fit_glyph_to_sprite(&r, f, code, pen_x, pen_y)) return false;
    if (!render_thread_is_current() && render_thread_running()) {
        // Drawn at once on this thread: the cells filled for the frame to come go up first.
        render_wait_frame();
        fit_glyph_upload_pending();
    }
    r.priority = draw_priority(f);
    spr_render_gl(&r);
    return true;
}

namespace {
// A glyph's advance in pixels by its cell's key, remembered per thread while the cache's
// generation stays (a miss asks the cache, under its lock, as before); false: no glyph.
bool keyed_advance(FitFont* f, uint32_t code, uint32_t generation, int32_t* out) {
    struct Advance {
        Key key{};
        int32_t advance = 0;
        uint32_t generation = 0;
    };
    thread_local Advance memo[1024];
    const Key k = key_of(f, code);
    Advance& m = memo[KeyHash{}(k) % 1024];
    if (m.generation == generation && m.key == k) {
        *out = m.advance;
        return true;
    }
    GlyphCell c;
    if (!fit_glyph_get(f, code, &c)) return false;
    m = {k, c.advance, generation};
    *out = c.advance;
    return true;
}

// The printer lays out every string of every frame: a glyph's advance is remembered by its
// cell's key, without the lock and the map. What prints comes from a handful of font requests
// (font, style, weight, smoothing, cell size) and blocks of 128 codes (ASCII, the kana, ...):
// a row per request and block holds those advances, read without building and hashing the
// whole key.
struct AdvanceRow {
    uint64_t request = ~uint64_t(0);
    uint32_t generation = 0;
    uint32_t block = 0;
    uint64_t known[2] = {};
    int32_t advance[128] = {};
};

// A code the row does not know yet: asked by its key and kept in the row.
[[gnu::noinline]] float advance_miss(FitFont* f, uint32_t code, uint32_t generation, AdvanceRow& r) {
    int32_t advance = 0;
    if (!keyed_advance(f, code, generation, &advance)) return f->scale_x * float(f->cell_w);
    const uint32_t at = code & 127;
    r.advance[at] = advance;
    r.known[at >> 6] |= uint64_t(1) << (at & 63);
    return f->scale_x * float(advance);
}

[[gnu::noinline]] float advance_unkeyed(FitFont* f, uint32_t code) {
    GlyphCell c;
    if (fit_glyph_get(f, code, &c)) return f->scale_x * float(c.advance);
    return f->scale_x * float(f->cell_w);
}
}  // namespace

uint32_t fit_advances_generation() { return g_generation.load(std::memory_order_relaxed); }

float fit_glyph_advance(FitFont* f, uint32_t code) {
    if (!f) return 0.f;
    if (code > 0xFFFF || f->font_index == 255) return advance_unkeyed(f, code);
    thread_local AdvanceRow rows[32];
    const uint32_t generation = g_generation.load(std::memory_order_relaxed);
    const uint64_t request = uint64_t(f->font_index) | uint64_t(f->style) << 8 | uint64_t(f->weight) << 16 |
                             uint64_t(f->smoothing) << 24 | uint64_t(uint16_t(f->cell_w)) << 32 |
                             uint64_t(uint16_t(f->cell_h)) << 48;
    const uint32_t block = code >> 7, at = code & 127;
    AdvanceRow& r = rows[((request ^ uint64_t(block) << 40) * 0x9E3779B97F4A7C15ull) >> 59];
    if (r.request != request || r.block != block || r.generation != generation) {
        r.request = request;
        r.block = block;
        r.generation = generation;
        r.known[0] = r.known[1] = 0;
    }
    if (r.known[at >> 6] & (uint64_t(1) << (at & 63))) return f->scale_x * float(r.advance[at]);
    return advance_miss(f, code, generation, r);
}

bool fit_glyph_drop_font(const FitFont* f) {
    if (!f) return false;
    if (!render_thread_is_current()) render_wait_frame();
    std::lock_guard<std::mutex> g(g_lock);
    return free_matching([f](const Slot& s) { return s.cell.owner == f; });
}

int32_t fit_font_ascent(const FitFont* f) { return f ? fit_data_ascent(f->data.get()) : -1; }
int32_t fit_font_units_per_em(const FitFont* f) { return f ? fit_data_units_per_em(f->data.get()) : -1; }

FitCacheStats fit_cache_stats() {
    std::lock_guard<std::mutex> g(g_lock);
    FitCacheStats s{int(g_map.size()), int(g_classes.size()), 0, 0};
    for (const Class* c : g_classes) {
        s.pages += int(c->pages.size());
        s.cells_in_use += c->used;
    }
    return s;
}
