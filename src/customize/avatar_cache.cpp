// The sub-monitor's avatar sprite cache (see avatar_cache.h).
#include "customize/avatar_cache.h"

#include <algorithm>

#include "base/log.h"
#include "customize/cstm_modes.h"
#include "customize/cstm_shared.h"
#include "customize/cstm_table.h"
#include "customize/cstm_task.h"
#include "customize/item_work.h"
#include "model/avatar.h"
#include "render/spr.h"

namespace {

// Order in which the groups get their turn, used by load steps 4 to 9 and by
// avatar_cache_pick_next. It must name each group from 0 to 5 once; a group left out would miss
// its current-page step.
const int kOrder[AVC_GROUPS] = {1, 5, 2, 3, 0, 4};

// Gives null for an unknown id, an item that is not an avatar part, or a part index past the
// table, so callers can hand the result straight to add_record.
const AvatarPart* record_of(uint16_t id) {
    const CustomItem* it = cstm_get_item(id);
    if (!it || (it->kind_word & CSTM_KIND_MASK) != CSTM_KIND_AVATAR || int(it->kind_value) >= avatar_part_count())
        return nullptr;
    return avatar_part_get(int(it->kind_value));
}

// Appends to the set without clearing it, so several parts can share one set. Layers out of range
// or without a positive sprite id are skipped, and duplicates are kept.
void add_record(AvcSpriteSet& s, const AvatarPart* p) {
    const AvatarData* d = avatar_data();
    if (!p || !d) return;
    for (const auto& list : p->lists)
        for (int32_t layer : list)
            if (layer >= 0 && size_t(layer) < d->layers.size() && d->layers[size_t(layer)].sprite_id > 0)
                s.sprites.push_back(uint32_t(d->layers[size_t(layer)].sprite_id));
}

// Returns true only if the set was loaded or loading. The bank and sprite list say what to
// release, so call this before changing either. The flags end at 0 in both cases, which also lifts
// AVC_FAILED and lets the set be tried again.
bool set_release(AvcSpriteSet& s) {
    if (!(s.flags & (AVC_LOADED | AVC_LOADING))) {
        s.flags = 0;
        return false;
    }
    if (!s.sprites.empty()) spr_release_sprites(s.bank, s.sprites.data(), int(s.sprites.size()));
    s.flags = 0;
    return true;
}

bool set_start(AvcSpriteSet& s, bool immediate) {
    if (s.flags & AVC_LOADING) return false;
    // Nothing to request: the set counts as loaded at once, so an empty page cannot hold up the
    // step.
    if (s.sprites.empty() || s.bank < 0) {
        s.flags = AVC_LOADED;
        return true;
    }
    spr_load_bank_partial(s.bank, s.sprites.data(), int(s.sprites.size()), immediate);
    // An immediate load is flagged loaded before its sprites are confirmed; set_poll still asks
    // the bank for such a set.
    s.flags = immediate ? AVC_LOADED : AVC_LOADING;
    return true;
}

// Returns true while sprites are still outstanding, and turns AVC_LOADING into AVC_LOADED once the
// bank reports none.
bool set_poll(AvcSpriteSet& s) {
    if (!(s.flags & AVC_LOADING) || s.sprites.empty()) {
        // An immediate load is only done once every sprite is in.
        if ((s.flags & AVC_LOADED) && !s.sprites.empty() && spr_bank_is_loading(s.bank, s.sprites.data(), int(s.sprites.size())))
            return true;
        return false;
    }
    const bool pending = spr_bank_is_loading(s.bank, s.sprites.data(), int(s.sprites.size()));
    if (!pending) s.flags = AVC_LOADED;
    return pending;
}

// A set that was given up counts as loaded, so the pickers do not choose it again. A page out of
// range counts as not loaded.
bool loaded(const AvatarSpriteCache* c, int g, int n) {
    return g >= 0 && g < AVC_GROUPS && n >= 0 && n < AVC_PAGES && (c->pages[g][n].flags & (AVC_LOADED | AVC_FAILED));
}

// The set a load step works on (null: no set, the step passes).
AvcSpriteSet* step_set(AvatarSpriteCache* c) {
    // Steps 1 to 3 take the fixed sets, 4 to 9 the current page of each group in kOrder (step 5
    // takes group 5), and 10 whatever page c->next names. Step 0 has no set and just passes.
    if (c->step >= 1 && c->step <= 3) return &c->fixed[c->step - 1];
    if (c->step >= 4 && c->step <= 9) {
        const int g = kOrder[c->step - 4];
        const int n = c->windows[g].cur;
        return n >= 0 && n < AVC_PAGES ? &c->pages[g][n] : nullptr;
    }
    if (c->step == 10 && c->next) {
        const AvcPageEntry* e = c->next;
        return e->group >= 0 && e->group < AVC_GROUPS && e->page >= 0 && e->page < AVC_PAGES ? &c->pages[e->group][e->page]
                                                                                                : nullptr;
    }
    return nullptr;
}

// Tries the nearest missing page ahead, the nearest behind, then the far ends. With cur 2, last 6
// and only page 2 loaded, the bounds are ahead 3, back 1, high 6, low 0, and the pages come in
// that order. The bounds do not move as pages load; avatar_cache_windows has to run again for
// that.
const AvcPageEntry* window_next(const AvatarSpriteCache* c, int g) {
    const AvcPageWindow& w = c->windows[g];
    if (w.high >= w.ahead && !loaded(c, g, w.ahead)) return &w.pages[std::clamp(w.ahead, 0, AVC_PAGES - 1)];
    if (w.back >= w.low && !loaded(c, g, w.back)) return &w.pages[std::clamp(w.back, 0, AVC_PAGES - 1)];
    if (w.ahead < w.high && !loaded(c, g, w.high)) return &w.pages[std::clamp(w.high, 0, AVC_PAGES - 1)];
    if (w.low < w.back && !loaded(c, g, w.low)) return &w.pages[std::clamp(w.low, 0, AVC_PAGES - 1)];
    return nullptr;
}

}  // namespace

bool avatar_cache_page_loaded(const AvatarSpriteCache* c, int group, int page) { return c && loaded(c, group, page); }

// Resets the sets without releasing their sprites, so a cache in use must go through
// avatar_cache_release first.
void avatar_cache_construct(AvatarSpriteCache* c) {
    if (!c) return;
    for (auto& row : c->pages)
        for (AvcSpriteSet& s : row) s = AvcSpriteSet{};
    for (AvcSpriteSet& s : c->fixed) s = AvcSpriteSet{};
}

void avatar_cache_destroy(AvatarSpriteCache* c) {
    if (!c) return;
    // Must come before avatar_cache_construct, which wipes the flags, banks and sprite lists the
    // release works from.
    if (c->state != 0) avatar_cache_release(c);
    c->next = nullptr;
    c->state = c->step = c->attempts = c->step_frames = c->restarts = 0;
    avatar_cache_construct(c);
    for (auto& l : c->lists) l.clear();
}

// Resets the machine and the windows but leaves the sprite sets alone. State 0 keeps
// avatar_cache_step idle until avatar_cache_setup has run.
void avatar_cache_init(AvatarSpriteCache* c) {
    if (!c) return;
    c->state = c->step = c->attempts = c->step_frames = c->restarts = 0;
    c->group = 1;
    for (int g = 0; g < AVC_GROUPS; ++g) {
        AvcPageWindow& w = c->windows[g];
        w.cur = w.last = w.back = w.ahead = w.low = w.high = 0;
        for (int n = 0; n < AVC_PAGES; ++n) w.pages[n] = {0, g, n};
    }
    c->next = nullptr;
}

// Recomputes the search bounds around each group's current page from what is loaded now. With cur
// 2, last 6 and pages 2 and 3 loaded: ahead 4, back 1, high 6, low 0. A bound whose search does
// not apply or finds nothing may keep its earlier value, so the callers check again whether the
// page is loaded.
void avatar_cache_windows(AvatarSpriteCache* c) {
    for (int g = 0; g < AVC_GROUPS; ++g) {
        AvcPageWindow& w = c->windows[g];
        if (w.cur + 1 <= w.last) {
            w.ahead = w.last;
            for (int j = w.cur + 1; j <= w.last; ++j)
                if (!loaded(c, g, j)) {
                    w.ahead = j;
                    break;
                }
        }
        if (w.cur > 0) {
            w.back = 0;
            for (int j = w.cur - 1; j >= 0; --j)
                if (!loaded(c, g, j)) {
                    w.back = j;
                    break;
                }
        }
        for (int j = w.last; j >= w.ahead; --j)
            if (!loaded(c, g, j)) {
                w.high = j;
                break;
            }
        for (int j = 0; j <= w.back; ++j)
            if (!loaded(c, g, j)) {
                w.low = j;
                break;
            }
    }
}

// Picks the most urgent missing page: the shown group's current page, the other groups' current
// pages, pages holding recent items, then the window bounds. Null means nothing is left to pick,
// which ends the load machine.
const AvcPageEntry* avatar_cache_pick_next(const AvatarSpriteCache* c) {
    if (!c) return nullptr;
    auto entry = [c](int g, int n) { return &c->windows[g].pages[std::clamp(n, 0, AVC_PAGES - 1)]; };
    const int group = std::clamp<int>(c->group, 0, AVC_GROUPS - 1);
    if (!loaded(c, group, c->windows[group].cur)) return entry(group, c->windows[group].cur);
    for (int g : kOrder)
        if (g != group && !loaded(c, g, c->windows[g].cur)) return entry(g, c->windows[g].cur);
    // Bit 1 of a page's flags is set by avatar_cache_setup when the page holds a recent item;
    // these pages go ahead of plain neighbours, nearest first on each side.
    for (int g : kOrder) {
        const AvcPageWindow& w = c->windows[g];
        for (int j = w.cur + 1; j <= std::min(w.last, AVC_PAGES - 1); ++j)
            if (!loaded(c, g, j) && (w.pages[j].flags & 1)) return entry(g, j);
        for (int j = w.cur - 1; j >= 0; --j)
            if (!loaded(c, g, j) && (w.pages[j].flags & 1)) return entry(g, j);
    }
    if (const AvcPageEntry* e = window_next(c, group)) return e;
    for (int g : kOrder)
        if (g != group)
            if (const AvcPageEntry* e = window_next(c, g)) return e;
    return nullptr;
}

// The fixed sets: the worn parts, the character's unlisted parts, its preset parts.
void avatar_cache_fill_fixed(AvatarSpriteCache* c, int chara, const uint16_t parts[6]) {
    if (!c || !parts) return;
    const int bank = chara >= 0 && chara <= 20 ? avatar_bank_index(chara) : -1;
    for (AvcSpriteSet& s : c->fixed) {
        // Release first: it needs the old bank and sprite list, which the next lines replace.
        set_release(s);
        s.sprites.clear();
        s.bank = bank >= 0 && bank <= 255 ? bank : -1;
    }
    if (chara < 0 || chara > 20) return;
    for (int i = 0; i < 6; ++i) {
        const AvatarPart* p = record_of(parts[i]);
        if (p && p->group == chara) add_record(c->fixed[0], p);
    }
    for (int i = 0; i < avatar_part_count(); ++i) {
        const AvatarPart* p = avatar_part_get(i);
        // Parts with any of these bits are kept out of the lists in avatar_cache_setup, so no page
        // would bring in their sprites.
        if (p && p->group == chara && (p->flags & 0x7)) add_record(c->fixed[1], p);
    }
    if (const uint16_t* preset = avatar_group_defaults(chara))
        for (int i = 0; i < 6; ++i)
            if (preset[i] < avatar_part_count()) {
                const AvatarPart* p = avatar_part_get(preset[i]);
                if (p && p->group == chara) add_record(c->fixed[2], p);
            }
}

void avatar_cache_setup(AvatarSpriteCache* c, const uint16_t parts[6], const CustomItemWork* work) {
    if (!c || !parts) return;
    uint16_t items[6];
    std::copy(parts, parts + 6, items);
    const int chara = avatar_group_of_items(items);
    if (chara < 0 || chara > 20) return;  // no character: the cache stays as it is
    // Has to happen while the sets still hold the old character's banks and sprites; the page loop
    // below overwrites them.
    avatar_cache_release(c);
    const int bank = avatar_bank_index(chara);
    for (auto& l : c->lists) l.clear();
    for (uint32_t id = 1; id <= CSTM_ID_MAX; ++id) {
        if (cstm_item_kind(id) != CSTM_KIND_AVATAR) continue;
        const AvatarPart* p = record_of(uint16_t(id));
        if (!p || p->kind >= AVC_GROUPS || p->group != chara || (p->flags & 0x7)) continue;
        if (cstm_item_work_is_owned(work, id)) c->lists[p->kind].push_back(uint16_t(id));
    }
    c->group = 1;
    for (int g = 0; g < AVC_GROUPS; ++g) {
        std::vector<uint16_t>& list = c->lists[g];
        // These groups also list item 0. It adds an entry to the page count, and a worn value of 0
        // is then found in the list.
        if (g == 2 || g == 4 || g == 5) list.push_back(0);
        std::stable_sort(list.begin(), list.end(), [](uint16_t a, uint16_t b) { return cstm_cmp_item_code(a, b); });
        AvcPageWindow& w = c->windows[g];
        // Rounds up: one entry more than AVC_PAGE_ITEMS already needs two pages.
        const size_t pages_needed = (list.size() + AVC_PAGE_ITEMS - 1) / AVC_PAGE_ITEMS;
        if (pages_needed > size_t(AVC_PAGES))
            log_print(11, "cstm: %zu avatar parts of category %d do not fit in %d pages; the rest have no icons\n",
                      list.size(), g, AVC_PAGES);
        for (int n = 0; n < AVC_PAGES; ++n) {
            w.pages[n] = {0, g, n};
            AvcSpriteSet& s = c->pages[g][n];
            s.sprites.clear();
            s.bank = bank <= 255 ? bank : -1;
            for (size_t k = size_t(n) * AVC_PAGE_ITEMS; k < std::min(list.size(), size_t(n + 1) * AVC_PAGE_ITEMS); ++k) {
                const uint16_t id = list[k];
                if (id && work && cstm_item_work_is_recent(work, id)) w.pages[n].flags |= 1;
                add_record(s, record_of(id));
            }
        }
        const uint16_t worn = parts[g];
        const auto at = std::find(list.begin(), list.end(), worn);
        // Opens on the page holding the worn part, or on page 0 if it is not listed. The upper
        // clamp covers a part beyond the last page.
        w.cur = at == list.end() ? 0 : std::min(int(at - list.begin()) / AVC_PAGE_ITEMS, AVC_PAGES - 1);
        w.last = list.empty() ? 0 : std::min(int((list.size() - 1) / AVC_PAGE_ITEMS), AVC_PAGES - 1);
        // avatar_cache_windows leaves some bounds untouched, so values from the previous character
        // must not survive here.
        w.back = w.ahead = w.low = w.high = 0;
    }
    // Order matters: the windows read cur, last and the cleared flags, and the pick reads the
    // windows.
    avatar_cache_windows(c);
    c->next = avatar_cache_pick_next(c);
    avatar_cache_fill_fixed(c, chara, parts);
    c->state = 1;
    c->step = c->attempts = c->step_frames = c->restarts = 0;
}

// Covers steps 0 to 9, so it stays true until each group's current page has had its turn too, not
// just the fixed sets.
bool avatar_cache_fixed_pending(const AvatarSpriteCache* c) { return c && c->state != 0 && c->step < 10; }

// Advances the machine by at most one step per call and returns true while work remains. State 1
// is set up, 2 running, 3 done; done lasts until avatar_cache_setup starts a new run.
bool avatar_cache_step(AvatarSpriteCache* c, bool immediate) {
    if (!c || c->state == 0 || c->state == 3) return false;
    c->state = 2;
    AvcSpriteSet* s = step_set(c);
    // The attempts test matters: an immediate load is flagged loaded as soon as it starts, and
    // without the test the next call would pass it by before its sprites are in.
    if (s && (s->flags & (AVC_LOADED | AVC_FAILED)) && c->attempts == 0 && !(s->flags & AVC_LOADING)) {
        // Already in (or given up): nothing to load in this step.
        s = nullptr;
    }
    // An immediate load still pending on a later call is dropped and requested again; restarts
    // counts these so the limit below can end them.
    if (s && immediate && c->attempts > 0 && set_poll(*s)) {
        set_release(*s);
        c->attempts = 0;
        ++c->restarts;
    }
    if (s && c->attempts == 0) {
        set_start(*s, immediate);
        ++c->attempts;
    }
    bool pending = s && set_poll(*s);
    if (pending && (++c->step_frames > AVC_STEP_FRAMES || c->restarts >= AVC_STEP_ATTEMPTS)) {
        // A sprite that never arrives: the set is given up (its icons stay empty) and the
        // machine goes on instead of waiting for ever.
        log_print(11, "cstm: avatar sprites of bank %d did not arrive; step %d gives up\n", s->bank, c->step);
        set_release(*s);
        // Set after the release, which clears the flags; the mark then keeps the pickers off this
        // set.
        s->flags = AVC_FAILED;
        pending = false;
    }
    if (!pending) {
        // Step 10 repeats, one page at a time, until no page is left to pick; step 11 then ends
        // the run. Leaving step 9 picks afresh, since the pages just loaded may include the old
        // choice.
        if (c->step == 10) {
            c->next = avatar_cache_pick_next(c);
            if (!c->next) c->step = 11;
        } else {
            ++c->step;
            if (c->step == 10) c->next = avatar_cache_pick_next(c);
            if (c->step == 10 && !c->next) c->step = 11;
        }
        c->attempts = 0;
        c->step_frames = 0;
        c->restarts = 0;
    }
    if (c->step > 10) c->state = 3;
    return c->state != 3;
}

// Per-update entry: applies category and scroll changes to the load order first, then runs one
// non-blocking step.
void avatar_cache_drive(AvatarSpriteCache* c, const CustomizeShared& shared) {
    if (!c || shared.mode_id == 7) return;
    const uint32_t* ev = shared.events;
    if ((ev[2] & 0x200000) && shared.avatar.avatar_category >= 0 && shared.avatar.avatar_category < 6) {
        c->group = uint8_t(shared.avatar.avatar_category);
        avatar_cache_windows(c);
        c->next = avatar_cache_pick_next(c);
    }
    if ((ev[2] & (0x40000000u | 0x80000000u | 0x200000u)) || (ev[3] & 0x3)) {
        const int page = shared.avatar.avatar_list_top / AVC_PAGE_ITEMS;
        // Uses the group just set above, so a category change and its list position can be handled
        // in the same call.
        AvcPageWindow& w = c->windows[std::clamp<int>(c->group, 0, AVC_GROUPS - 1)];
        if (page >= 0 && page < w.last) {
            w.cur = page;
            avatar_cache_windows(c);
            c->next = avatar_cache_pick_next(c);
        }
    }
    if (c->state == 1 || c->state == 2) avatar_cache_step(c, false);
}

// Drops the sprites and flags but keeps the sprite lists, windows and state, so the same sets can
// be loaded again.
void avatar_cache_release(AvatarSpriteCache* c) {
    if (!c) return;
    for (auto& row : c->pages)
        for (AvcSpriteSet& s : row) set_release(s);
    for (AvcSpriteSet& s : c->fixed) set_release(s);
}
