// The avatar test screen: entries are the avatar data's characters followed by its preset
// sets; one part per category is chosen, the composite avatar is rebuilt on every change
// and drawn with a free transform, or placed into the display test's layouts.
#include "testmenu/avttest.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "ui2d/debug_console.h"
#include "base/heap.h"
#include "base/task.h"
#include "input/pad_state.h"
#include "model/avatar.h"
#include "model/emblem.h"
#include "ui2d/txt.h"
#include "testmenu/dbg_menu.h"
#include "testmenu/dbg_screens.h"
#include "testmenu/tm_frame.h"
#include "render/spr.h"
#include "render/spr_queue.h"

namespace {

// Button bits as they appear in the pad's pressed, repeat and held words; avttest_step tests them
// one at a time.
enum : uint32_t {
    kU = 0x20, kD = 0x10, kL = 0x80, kR = 0x40, kSelect = 0x08, kStart = 0x01, kSankaku = 0x100, kMaru = 0x200,
    kBatsu = 0x400, kL2 = 0x1000, kR2 = 0x2000, kR1 = 0x8000,
};
constexpr uint32_t kFlip = 0x1, kEdgeLine = 0x10000000u, kFaceAltStyle = 0x10;
constexpr int kNoBank = 256;
constexpr int kCompositeKey = 6;
constexpr float kRadToDeg = 57.295776f;
const char* const kCategoryNames[AVT_CATEGORIES] = {"BASE", "HEAD", "FACE", "CLOTH", "DECO", "ACCESSORY"};

// The "no item" id is filtered out before the lookup, so callers can pass a category's item as it
// is; null means there is no part to show.
const AvatarPart* part_of(uint16_t id) { return id == AVT_NO_ITEM ? nullptr : avatar_part_get(id); }

void part_name(uint16_t id, char* out) {
    if (part_of(id)) std::snprintf(out, AVT_NAME, "PART%04u", unsigned(id));
    else out[0] = 0;
}

// Replaces the category's list with its own copy of n ids. The old list is freed first, so `ids`
// must not point into it. Empty input or a failed allocation both end as a null list with count 0,
// which keeps count and pointer in agreement.
void set_list(AvtCategory& c, const uint16_t* ids, int n) {
    delete[] c.list;
    c.list = n > 0 ? new (std::nothrow) uint16_t[size_t(n)] : nullptr;
    c.count = c.list ? n : 0;
    if (c.list) std::memcpy(c.list, ids, sizeof(uint16_t) * size_t(n));
}

AvatarTestWork& work_of(void* p) { return *static_cast<AvatarTestWork*>(p); }

// The transform refers to the work's draw record and holds no values of its own: callers step or
// reset a local one and drop it, and the change stays in w.draw.
DbgTransform transform_of(AvatarTestWork& w) {
    return DbgTransform{w.draw.trans, w.draw.pivot, w.draw.scale, &w.draw.rot};
}

// Meant for single steps: past one end it lands on the other and drops any further overshoot. An
// empty category has lo and hi both -1, so stepping to 0 or to -2 comes back to -1.
int wrap(int v, int lo, int hi) {
    if (v > hi) return lo;
    if (v < lo) return hi;
    return v;
}

void draw_info(const AvatarTestWork& w) {
    txt_reset(4);
    txt_set_scale(1.0f, 0.9f);
    txt_locate_cell(1, 2);
    // The second number is the last valid entry, not the count: with 12 entries the first shows as
    // [0/11].
    txt_printf("CHARA : [%d/%d] %s", int(w.entry), w.entry_count - 1, w.entry_name);
    if (w.preset) txt_printf(" (PRESET)");
    txt_printf("\n");
    txt_locate_cell(2, 3);
    for (int i = 0; i < AVT_CATEGORIES; ++i) {
        const AvtCategory& c = w.categories[i];
        txt_printf("%s%-8s[%d/%d] %s\n", i == w.category ? "> " : "  ", kCategoryNames[i], c.index, c.count - 1,
                   c.name);
    }
    // The transform is left out in the display test, where the layouts place the avatar and these
    // values are not used.
    if (w.display_test) return;
    con_locate_cell(1, 27);
    con_printf("trans  X : %0.0f\n", double(w.draw.trans[0]));
    con_printf("trans  Y : %0.0f\n", double(w.draw.trans[1]));
    con_printf("center X : %0.0f\n", double(w.draw.pivot[0]));
    con_printf("center Y : %0.0f\n", double(w.draw.pivot[1]));
    con_printf("scale  X : %0.2f\n", double(w.draw.scale[0]));
    con_printf("scale  Y : %0.2f\n", double(w.draw.scale[1]));
    con_printf("rot      : %0.0f\n", double(w.draw.rot * kRadToDeg));
    con_printf("flip     : %s\n", (w.draw.flags & kFlip) ? "ON" : "OFF");
}

void draw_help(const AvatarTestWork& w) {
    con_locate_cell(1, 5);
    con_printf("AVT TEST HELP\n");
    con_printf("CHANGE CHARA/SET : [LEFT or RIGHT]\n");
    con_printf("CHANGE CATEGORY  : [UP or DOWN]\n");
    con_printf("CHANGE ITEM      : [BATSU or MARU]\n");
    if (!w.display_test) {
        static const char* const kAdjust[] = {
            "TRANS            : [L1 + RIGHT STICK]\n", "XY SCALE         : [RIGHT STICK]\n",
            "SCALE            : [R1 + R2 + RIGHT STICK]\n", "CENTER           : [R1 + LEFT STICK]\n",
            "RESET CENTER     : [R1 + LEFT THUMB]\n", "ROT              : [R1 + RIGHT STICK]\n",
            "RESET ROT        : [R1 + RIGHT THUMB]\n", "RESET ALL        : [LEFT THUMB]\n",
            "FLIP             : [R1 + SANKAKU]\n", "DISP EDGELINE    : [L2]\n",
        };
        for (const char* s : kAdjust) con_printf("%s", s);
    }
    con_printf("CHANGE BGCOLOR   : [SELECT]\n");
    con_printf("CHANGE DISP TEST : [R2 + SANKAKU]\n");
    con_printf("CAPTURE          : [SHIKAKU * 2]\n");
    con_printf("\n");
}

}  // namespace

int avttest_character_count() {
    const AvatarData* d = avatar_data();
    return d ? int(d->groups.size()) : 0;
}

int avttest_preset_count() {
    const AvatarData* d = avatar_data();
    return d ? int(d->defaults.size()) : 0;
}

// Builds the six part lists of one character by scanning the avatar data once per category. It
// sets indexes but no items, so avttest_refresh_items must run before the items are read.
void avttest_load_chara(AvatarTestWork* w, int chara) {
    if (chara >= 0 && chara < avttest_character_count()) std::snprintf(w->entry_name, AVT_NAME, "CHARA%02d", chara);
    else w->entry_name[0] = 0;
    const int n = avatar_part_count();
    // One scratch buffer large enough for all parts serves the six scans. If it cannot be
    // allocated the scans are skipped and the lists end up empty.
    uint16_t* ids = n > 0 ? new (std::nothrow) uint16_t[size_t(n)] : nullptr;
    for (int i = 0; i < AVT_CATEGORIES; ++i) {
        int count = 0;
        // Stopping below AVT_NO_ITEM keeps part numbers within 16 bits and apart from the "none"
        // value.
        for (int p = 0; ids && p < n && p < AVT_NO_ITEM; ++p) {
            const AvatarPart* part = avatar_part_get(p);
            if (part && part->kind == i && part->group == chara) ids[count++] = uint16_t(p);
        }
        AvtCategory& c = w->categories[i];
        set_list(c, ids, count);
        c.name[0] = 0;
        // A character starts with its first BASE part and nothing in the other categories.
        c.index = i == 0 ? 0 : -1;
    }
    delete[] ids;
}

// Gives each category a list of one: the set's part, or AVT_NO_ITEM. Items and names are filled in
// here as well, so a preset needs no avttest_refresh_items afterwards.
void avttest_load_preset(AvatarTestWork* w, int set) {
    const AvatarData* d = avatar_data();
    std::snprintf(w->entry_name, AVT_NAME, "SET%02d", set);
    for (int i = 0; i < AVT_CATEGORIES; ++i) {
        AvtCategory& c = w->categories[i];
        uint16_t id = d && set >= 0 && size_t(set) < d->defaults.size() ? d->defaults[size_t(set)][size_t(i)]
                                                                         : AVT_NO_ITEM;
        // A part number the data does not know is treated like an empty category, so the rebuild
        // skips it.
        if (!part_of(id)) id = AVT_NO_ITEM;
        set_list(c, &id, 1);
        c.index = 0;
        c.item = id;
        part_name(id, c.name);
    }
}

// Turns the chosen indexes into items and names. Index -1, an index past the list and an unknown
// part all end as AVT_NO_ITEM with an empty name.
void avttest_refresh_items(AvatarTestWork* w) {
    for (AvtCategory& c : w->categories) {
        if (c.index < 0) {
            c.item = AVT_NO_ITEM;
            c.name[0] = 0;
            continue;
        }
        c.item = c.index < c.count && c.list ? c.list[c.index] : AVT_NO_ITEM;
        if (!part_of(c.item)) c.item = AVT_NO_ITEM;
        part_name(c.item, c.name);
    }
}

// Switches the part lists and the sprite bank to another entry. With 10 characters, entry 9 is the
// last character and entry 12 is preset set 2. The avatars are left alone, so the caller refreshes
// the items of a character and then rebuilds.
void avttest_select_entry(AvatarTestWork* w, int entry) {
    const int charas = avttest_character_count();
    w->entry = uint8_t(entry);
    w->preset = entry >= charas;
    if (!w->preset) avttest_load_chara(w, entry);
    else avttest_load_preset(w, entry - charas);
    // Keep the entry's sprite bank loaded (character 0's for a preset set).
    const int bank = avatar_bank_index(w->preset ? 0 : entry);
    const int want = bank >= 0 ? bank : kNoBank;
    // The bank is swapped when it differs, the old one being freed before the new one is loaded;
    // moving between preset sets keeps character 0's bank loaded.
    if (want != w->sprite_bank) {
        if (w->sprite_bank != kNoBank) spr_free_bank(w->sprite_bank);
        w->sprite_bank = want;
        if (want != kNoBank) spr_load_bank(want);
    }
}

// Recreates the single-part previews and the composite from the categories' current items. The old
// avatars are released first, which returns their places before new ones are asked for.
void avttest_rebuild_avatar(AvatarTestWork* w) {
    int32_t base = -1;
    // Room for five parts and the end mark, since BASE is passed separately.
    int32_t list[AVT_CATEGORIES];
    int n = 0;
    for (int i = 0; i < AVT_CATEGORIES; ++i) {
        avatar_release(&w->avatars[i]);
        const uint16_t id = w->categories[i].item;
        if (id == AVT_NO_ITEM) continue;
        if (i == 0) {
            base = id;
            continue;
        }
        list[n++] = id;
        // A single-part preview, when a customise item carries the part.
        if (const uint16_t item = avatar_part_item(id)) avatar_create_from_parts(&w->avatars[i], i, item, true, true);
    }
    // With HEAD and CLOTH chosen, n is 2, the mark goes to list[2] and the fill below is told 3
    // entries, the mark included.
    list[n] = AVATAR_LIST_END;
    // A reference to the slot itself: the display test's nodes are bound to its address and so
    // pick up the new avatar without being bound again.
    AvatarInst*& comp = w->avatars[AVT_CATEGORIES];
    avatar_release(&comp);
    comp = avatar_create(kCompositeKey);
    if (!comp) return;  // no free avatar in the pool: nothing composite to draw
    comp->flags |= AV_OWN_LOADS;
    avatar_fill_part_list(base, comp, list, n + 1);
    avatar_collect_sprites(comp);
    comp->key = kCompositeKey;
    // An avatar made of parts is drawn into its texture once, and its loaded parts can then be
    // dropped. If the load has not finished, the composing is skipped and AV_COMPOSED stays clear.
    if ((comp->flags & AV_PARTS) && !(comp->flags & AV_COMPOSED)) {
        avatar_load(comp, true);
        if (!avatar_is_loading(comp)) {
            avatar_render_to_texture(comp);
            avatar_unload(comp);
            comp->flags |= AV_COMPOSED;
        }
    }
}

void avttest_step(AvatarTestWork* w, const PadState& pad) {
    const auto pressed = [&](uint32_t b) { return (pad.pressed & b) != 0; };
    const auto rep = [&](uint32_t b) { return (pad.repeat & b) != 0; };
    const auto held = [&](uint32_t b) { return (pad.held & b) != 0; };

    // Selection.
    bool changed = false;
    // Worked out on a local, so left and right pressed together cancel out and reload nothing.
    int entry = w->entry;
    if (pressed(kL)) --entry;
    if (pressed(kR)) ++entry;
    if (w->entry_count > 0 && entry != w->entry) {
        // With 12 entries, right from entry 11 gives 12 and wraps to 0. With a single entry the
        // wrap returns the current one, and the test below avoids a needless reload.
        entry = wrap(entry, 0, w->entry_count - 1);
        if (entry != w->entry) {
            avttest_select_entry(w, entry);
            changed = true;
        }
    }
    if (pressed(kU)) w->category = wrap(w->category - 1, 0, AVT_CATEGORIES - 1);
    if (pressed(kD)) w->category = wrap(w->category + 1, 0, AVT_CATEGORIES - 1);
    // Taken after the entry and category changes, so an item button in the same frame acts on the
    // new choice.
    AvtCategory& c = w->categories[w->category];
    int index = c.index;
    if (rep(kBatsu)) --index;
    if (rep(kMaru)) ++index;
    if (index != c.index) {
        // Characters include -1, no part, in the cycle: with 3 parts, stepping up from 2 gives -1
        // and down from -1 gives 2. A preset has one item per category, so its index returns to 0.
        c.index = wrap(index, w->preset ? 0 : -1, c.count - 1);
        changed = true;
    }
    if (changed) {
        // Presets are skipped because their items were set on loading and their index cannot leave
        // 0.
        if (!w->preset) avttest_refresh_items(w);
        avttest_rebuild_avatar(w);
    }

    // Adjustment, while the avatar is shown on its own.
    if (!w->display_test) {
        DbgTransform t = transform_of(*w);
        dbg_transform_step(t, pad, true);
        if (held(kR1) && pressed(kSankaku)) w->draw.flags ^= kFlip;
        if (pressed(kL2)) w->draw.flags ^= kEdgeLine;
    }
    // Toggled after the adjustment block, so in the frame of the switch the transform still
    // follows the old mode.
    if (held(kR2) && pressed(kSankaku)) w->display_test ^= 1;
    if (pressed(kStart)) w->view = (w->view + 1) % 3;
    if (pressed(kSelect)) {
        w->bg_index = (w->bg_index + 1) % 7;
        dbg_set_background(w->bg_index);
    }
}

void avttest_init(void* p) {
    AvatarTestWork& w = work_of(p);
    // Besides clearing the values, this makes the list, avatar and emblem pointers null, which the
    // later frees and releases rely on for their first call.
    std::memset(static_cast<void*>(&w), 0, sizeof w);
    w.entry_count = avttest_character_count() + avttest_preset_count();
    // Must precede avttest_select_entry, which would otherwise take the zeroed value for a loaded
    // bank 0 and free it.
    w.sprite_bank = kNoBank;
    for (AvtCategory& c : w.categories) {
        c.item = AVT_NO_ITEM;
        c.index = -1;
    }
    avttest_select_entry(&w, 0);
    avttest_refresh_items(&w);
    avttest_rebuild_avatar(&w);
    DbgTransform t = transform_of(w);
    // The memset left the draw record at 0, scale included; the reset gives it its starting
    // values.
    dbg_transform_reset(t);
    for (AetSlot& s : w.layouts) {
        s.obj = aet_obj_create();
        // Bit 1 of these flags is what avttest_update tests before it advances a slot.
        s.flags = 3;
    }
}

void avttest_update(void* p) {
    AvatarTestWork& w = work_of(p);
    // Input goes first, so the frame that turns the display test on also opens and updates its
    // layouts, with any avatar change already in place.
    avttest_step(&w, tm_sys_pad());
    if (w.display_test) {
        // Opened on first use and kept until exit; switching the display test off and on again
        // does not set the layouts up twice.
        if (!w.layout_loaded) avttest_layout_open(&w);
        const AvatarPart* face = part_of(w.categories[2].item);
        const bool alt = face && (face->flags & kFaceAltStyle);
        // Slots 30 and 31 are two styles of the FACE button at the same position, so one of them
        // is shown at a time; with no face chosen it is slot 31.
        aet_obj_set_visible(&w.layouts[30].obj, alt);
        aet_obj_set_visible(&w.layouts[31].obj, !alt);
        for (AetSlot& s : w.layouts)
            if ((s.flags & 2) && s.obj) aet_obj_update(s.obj);
    }
    if (dbg_exit_pressed()) close_current_task();
}

void avttest_draw(void* p) {
    AvatarTestWork& w = work_of(p);
    if (w.display_test) {
        aet_obj_draw_array(w.layouts, AVT_LAYOUT_SLOTS);
    } else if (AvatarInst* a = w.avatars[AVT_CATEGORIES]) {
        SprDraw r;
        spr_draw_init(&r);
        r.pos[0] = w.draw.trans[0];
        r.pos[1] = w.draw.trans[1];
        r.pivot[0] = w.draw.pivot[0];
        r.pivot[1] = w.draw.pivot[1];
        // The flip is made by negating the horizontal scale, 1.5 becoming -1.5, so the stored
        // scale and its printout stay positive.
        r.scale[0] = (w.draw.flags & kFlip) ? -w.draw.scale[0] : w.draw.scale[0];
        r.scale[1] = w.draw.scale[1];
        r.rot[2] = w.draw.rot;
        // Just the edge-line bit goes through; the flip bit is already in the scale and belongs to
        // the screen's own flags.
        r.flags |= w.draw.flags & kEdgeLine;
        avatar_draw(a, &r, 4);
    }
    if (w.view == 0) draw_info(w);
    else if (w.view == 1) draw_help(w);
}

// Undoes init and the lazily opened layouts. The layout objects go before the emblem their nodes
// point to and before the bank they were set up from.
void avttest_exit(void* p) {
    AvatarTestWork& w = work_of(p);
    for (AvatarInst*& a : w.avatars) avatar_release(&a);
    aet_obj_free_array(w.layouts, AVT_LAYOUT_SLOTS);
    emblem_release(&w.emblem);
    // Closes just what this screen opened, which keeps the count of display test users balanced.
    if (w.layout_loaded) {
        avttest_layout_close();
        w.layout_loaded = 0;
    }
    if (w.sprite_bank != kNoBank) spr_free_bank(w.sprite_bank);
    w.sprite_bank = kNoBank;
    for (AvtCategory& c : w.categories) {
        delete[] c.list;
        c.list = nullptr;
        c.count = 0;
    }
    dbg_screen_wake_parent(p);
    dbg_reset_background();
}

TaskInfo* avt_test_open() {
    // The task's work area is sized for AvatarTestWork; the callbacks receive it as their void
    // pointer.
    return dbg_screen_open({int32_t(make_tag("AVTT")), 6, true, int(sizeof(AvatarTestWork)), avttest_init,
                            avttest_update, avttest_exit, avttest_draw});
}
