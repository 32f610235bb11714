// Robot data file: checked parse, name resolution and the part lookups.
#include "model/robdata.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>

#include "base/bytes.h"
#include "base/file.h"
#include "base/heap.h"
#include "base/log.h"
#include "base/dbhd.h"
#include "model/motdata.h"
#include "render/objdraw.h"
#include "render/objset.h"
#include "model/scnobj.h"
#include "render/spr.h"

// Turns the robot data file into one checked image in memory and answers part lookups from it. The
// parse walks kind blocks, slot headers, entries, groups and swap items, resolving names to ids as
// it goes, so the dictionaries have to be loaded before it runs. Lookups split a packed part id
// into indices of that image, and the resource functions turn the group found into object sets and
// sprites to load, poll or free. Without an image the lookups find nothing and the resource lists
// stay empty.
const char* const kRobKindNames[ROB_KINDS] = {"CRW01", "CRW02", "RBA", "RBB", "RBC", "RBD"};
// The order is fixed by the file's slot headers and by the slot numbers in part ids; the words
// also go into the object names built in parse_entry.
const char* const kRobPartSlotNames[ROB_PART_SLOTS] = {"HEAD", "BODY", "ARMS", "LEGS", "HANDL", "HANDR", "BOOSTER"};

namespace {

// Record sizes in the file, used both as strides and as divisors in the bounds check, so they must
// cover every offset read: a locator's last angle ends at byte 28 of its 40.
constexpr size_t kSlotHeader = 16, kEntrySize = 32, kGroupSize = 16, kItemSize = 16, kLocatorSize = 40,
                 kBoosterSize = 20, kNameMax = 127;

// Replaced only after a whole parse has succeeded. Pointers from rob_part_entry and rob_part_group
// lead into it and dangle after rob_data_free or another successful load.
std::unique_ptr<RobDataImage> g_image;

struct Reader {
    const uint8_t* d;
    size_t n;
    std::string& err;
    // Does no bounds check of its own: the caller must have passed the enclosing record through
    // span, or checked the file size, first.
    uint32_t u32(size_t at) const { return bytes::get_u32le(d + at); }
    // A record of `size` bytes (times `count`) at `off`, inside the file and not at 0.
    bool span(uint32_t off, size_t size, uint64_t count, const char* what) const {
        // Dividing the room left, instead of multiplying count by size, keeps a huge count from
        // overflowing. With n 100, off 68 and size 32 a count of 1 passes and 2 fails.
        if (off != 0 && off < n && count <= (n - off) / size) return true;
        err = std::string("bad ") + what + " offset or count";
        return false;
    }
    bool name(uint32_t off, std::string& out, const char* what) const {
        if (off == 0 || off >= n) {
            err = std::string("bad ") + what + " name offset";
            return false;
        }
        // The terminator has to lie inside the file, since the assign below reads up to it; names
        // of up to 127 characters pass.
        const void* z = std::memchr(d + off, 0, n - off);
        if (!z || size_t(static_cast<const uint8_t*>(z) - (d + off)) > kNameMax) {
            err = std::string("unterminated or long ") + what + " name";
            return false;
        }
        out.assign(reinterpret_cast<const char*>(d + off));
        return true;
    }
};

std::string lower(std::string s) {
    // The cast matters: tolower is undefined for negative values, which a plain char above 0x7F
    // can have.
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}
std::string upper(std::string s) {
    for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Tries the sprite named for the part's own base first and falls back to the common one; -1 when
// neither exists.
int32_t sprite_of(const std::string& base, const std::string& suffix) {
    const std::string s = upper(suffix);
    int32_t n = spr_find_id(("ROB_" + base + "_" + s).c_str());
    if (n == -1) n = spr_find_id(("ROB_COMMON_" + s).c_str());
    if (n == -1) return -1;
    const uint32_t u = uint32_t(n);
    // Keeps the low 12 bits of the upper half and sets bit 28, so 0x00050003 becomes 0x10050003.
    // rob_part_resources masks that bit off again before the id goes to the sprite bank calls.
    return int32_t(((((u >> 16) & 0xFFFu) | 0x1000u) << 16) | (u & 0xFFFFu));
}

bool parse_items(const Reader& r, uint32_t off, uint32_t count, const std::string& base,
                 std::vector<RobSwapItem>& out) {
    // Offset 0 means no list and is valid whatever the count says; the list then stays empty.
    if (off == 0) return true;
    if (!r.span(off, kItemSize, count, "swap list")) return false;
    for (uint32_t i = 0; i < count; ++i) {
        const size_t at = off + i * kItemSize;
        RobSwapItem it;
        if (!r.name(r.u32(at), it.texture, "texture") || !r.name(r.u32(at + 4), it.suffix, "sprite suffix")) return false;
        it.texture_id = objset_find_texture_id(it.texture.c_str());
        it.sprite_id = sprite_of(base, it.suffix);
        out.push_back(std::move(it));
    }
    return true;
}

bool parse_entry(const Reader& r, size_t at, int kind, int slot, RobPartEntry& e) {
    if (!r.name(r.u32(at), e.name, "part")) return false;
    static const char* const kVariant[2] = {"c000", "c999"};
    for (int v = 0; v < 2; ++v) {
        char buf[kNameMax + 1];
        std::snprintf(buf, sizeof buf, "cha_%s_%s_%s_%s", kRobKindNames[kind], kRobPartSlotNames[slot], e.name.c_str(),
                      kVariant[v]);
        e.object[v] = objset_find_object_id(lower(buf).c_str());
    }
    const uint32_t group_count = r.u32(at + 12), group_off = r.u32(at + 16);
    if (group_off != 0) {
        if (!r.span(group_off, kGroupSize, group_count, "group")) return false;
        std::string base = e.name;
        // The sprite base is the part name up to its first digit, in upper case: "abc01x" gives
        // "ABC". A name without digits is used whole.
        const auto digit = std::find_if(base.begin(), base.end(), [](char c) { return c >= '0' && c <= '9'; });
        base = upper(std::string(base.begin(), digit));
        for (uint32_t g = 0; g < group_count; ++g) {
            const size_t ga = group_off + g * kGroupSize;
            RobSwapGroup grp;
            // Read before the lists because it holds their lengths: bits 0 to 3 for a, 4 to 7 for
            // b. A word of 0x132 means 2 items in a, 3 in b and variant 1.
            grp.word = r.u32(ga + 12);
            if (!r.name(r.u32(ga), grp.name, "group") ||
                !parse_items(r, r.u32(ga + 4), grp.word & 0xF, base, grp.a) ||
                !parse_items(r, r.u32(ga + 8), (grp.word >> 4) & 0xF, base, grp.b))
                return false;
            e.groups.push_back(std::move(grp));
        }
    }
    const uint32_t booster = r.u32(at + 20);
    if (booster != 0) {
        if (!r.span(booster, kBoosterSize, 1, "booster")) return false;
        // Set even when the record has no name; the four ids then keep their default 0.
        e.has_booster = true;
        if (r.u32(booster) != 0) {
            if (!r.name(r.u32(booster), e.booster_name, "booster")) return false;
            // Indexed as variant * 2 + which, so variant 0 uses the plain prop and variant 1 the
            // "_env" one, for either value of which.
            static const char* const kSuffix[4] = {"", "", "_env", "_env"};
            for (int k = 0; k < 4; ++k) {
                char buf[kNameMax + 1];
                std::snprintf(buf, sizeof buf, "osoprops_booster_%s%s", e.booster_name.c_str(), kSuffix[k]);
                e.booster_ids[k] = int32_t(oso_object_id_by_name(buf));
            }
        }
    }
    const uint32_t loc_count = r.u32(at + 24), loc_off = r.u32(at + 28);
    if (loc_off != 0) {
        if (!r.span(loc_off, kLocatorSize, loc_count, "locator")) return false;
        for (uint32_t k = 0; k < loc_count; ++k) {
            const uint8_t* p = r.d + loc_off + k * kLocatorSize;
            RobLocator l;
            l.type = int16_t(bytes::get_u16le(p));
            l.bone = int16_t(bytes::get_u16le(p + 2));
            for (int c = 0; c < 3; ++c) {
                l.pos[c] = bytes::get_f32le(p + 4 + 4 * c);
                l.angles[c] = bytes::get_f32le(p + 16 + 4 * c);
            }
            e.locators.push_back(l);
        }
    }
    return true;
}

}  // namespace

// Clears `out` first and stops at the first bad record with the reason in `err`. After a false
// return `out` may hold a partly filled image, so it must be dropped, as rob_data_load_from does.
bool rob_data_parse(const uint8_t* data, size_t size, RobDataImage& out, std::string& err) {
    out = RobDataImage{};
    if (!data || size < 4 * ROB_KINDS) {
        err = "file shorter than its header";
        return false;
    }
    const Reader r{data, size, err};
    for (int k = 0; k < ROB_KINDS; ++k) {
        const uint32_t block = r.u32(4 * size_t(k));
        // A zero offset marks a kind the file does not have; `present` stays false and
        // rob_part_entry answers null for it.
        if (block == 0) continue;
        if (!r.span(block, kSlotHeader, ROB_PART_SLOTS, "kind block")) return false;
        out.kinds[k].present = true;
        for (int s = 0; s < ROB_PART_SLOTS; ++s) {
            const size_t h = block + kSlotHeader * size_t(s);
            // Read as signed, so a count such as 0xFFFFFFFF is -1 and the slot is taken as empty
            // instead of being sized by it.
            const int32_t count = int32_t(r.u32(h + 4));
            const uint32_t off = r.u32(h + 12);
            if (off == 0 || count <= 0) continue;
            if (!r.span(off, kEntrySize, uint32_t(count), "entry")) return false;
            auto& list = out.kinds[k].slots[s];
            list.resize(size_t(count));
            for (int32_t i = 0; i < count; ++i)
                if (!parse_entry(r, off + kEntrySize * size_t(i), k, s, list[size_t(i)])) return false;
        }
    }
    return true;
}

bool rob_data_load_from(const uint8_t* data, size_t size) {
    auto img = std::make_unique<RobDataImage>();
    std::string err;
    if (!rob_data_parse(data, size, *img, err)) {
        log_print(1, "rob_data.bin refused: %s\n", err.c_str());
        return false;
    }
    g_image = std::move(img);
    return true;
}

bool rob_data_load() {
    // An image already in place is kept and the file is not read again; rereading it takes a
    // rob_data_free first.
    if (g_image) return true;
    uint8_t* data = load_file("rom/rob_data.bin");
    if (!data) return false;
    const bool ok = rob_data_load_from(data, fs_state()->file_last_size);
    // The buffer can go at once, even after a success, because the parse copied all names and
    // numbers into the records.
    mem_free(data);
    return ok;
}

void rob_data_free() { g_image.reset(); }
const RobDataImage* rob_data() { return g_image.get(); }

int rob_part_kind(uint32_t part) { return int(part >> 28); }
int rob_part_slot(uint32_t part) { return int((part >> 24) & 0xF); }

// The slot comes from the caller, not from the id's own slot bits. The ROB_NO_PART test also keeps
// the kind, the top four bits, at 5 or less and so inside `kinds`.
const RobPartEntry* rob_part_entry(int slot, uint32_t part) {
    if (!g_image || part >= ROB_NO_PART || slot < 0 || slot >= ROB_PART_SLOTS) return nullptr;
    const RobKindData& k = g_image->kinds[rob_part_kind(part)];
    if (!k.present) return nullptr;
    const size_t entry = (part >> 16) & 0xFF;
    return entry < k.slots[slot].size() ? &k.slots[slot][entry] : nullptr;
}

// Writes `entry` only on success, so callers must test the returned group before using it.
const RobSwapGroup* rob_part_group(int slot, uint32_t part, const RobPartEntry** entry) {
    const RobPartEntry* e = rob_part_entry(slot, part);
    const size_t g = part & 0xFFFF;
    if (!e || g >= e->groups.size()) return nullptr;
    if (entry) *entry = e;
    return &e->groups[g];
}

// Splits the text at underscores: the first token is ignored, the next four are kind, slot, part
// and group, and later ones are ignored too. Fewer than five give -1.
int32_t rob_part_id_from_name(const char* text) {
    if (!text || !g_image) return -1;
    std::string s = upper(std::string(text).substr(0, kNameMax));
    std::vector<std::string> tok;
    size_t from = 0;
    for (;;) {
        const size_t at = s.find('_', from);
        tok.push_back(s.substr(from, at == std::string::npos ? std::string::npos : at - from));
        if (at == std::string::npos) break;
        from = at + 1;
    }
    if (tok.size() < 5) return -1;
    static const char* const kLookup[ROB_KINDS] = {"CRW01_MAN", "CRW02_MAN", "RBA", "RBB", "RBB", "RBB"};
    int kind = -1, slot = -1;
    for (int k = 0; k < ROB_KINDS && kind < 0; ++k)
        if (tok[1] == kLookup[k]) kind = k;
    for (int k = 0; k < ROB_PART_SLOTS && slot < 0; ++k)
        if (tok[2] == kRobPartSlotNames[k]) slot = k;
    if (kind < 0 || slot < 0) return -1;
    const auto& list = g_image->kinds[kind].slots[slot];
    // A binary search, here and for the groups below: it relies on the file listing names in
    // ascending byte order, as the parse does not sort. The text was upper-cased, so stored names
    // match only in upper case.
    auto it = std::lower_bound(list.begin(), list.end(), tok[3],
                               [](const RobPartEntry& e, const std::string& n) { return e.name < n; });
    if (it == list.end() || it->name != tok[3]) return -1;
    auto gt = std::lower_bound(it->groups.begin(), it->groups.end(), tok[4],
                               [](const RobSwapGroup& g, const std::string& n) { return g.name < n; });
    if (gt == it->groups.end() || gt->name != tok[4]) return -1;
    const uint32_t entry = uint32_t(it - list.begin()), group = uint32_t(gt - it->groups.begin());
    // A larger entry would run into the slot bits and a larger group into the entry bits.
    if (entry > 0xFF || group > 0xFFFF) return -1;
    // Kind 2, slot 3, entry 5 and group 2 pack to 0x23050002, which rob_part_kind, rob_part_slot
    // and the lookups take apart again.
    return int32_t((((uint32_t(slot) << 8) | entry) | uint32_t(kind) << 12) << 16 | group);
}

void rob_part_swap_list(ObjTexOverride* list, int which, const RobSwapGroup* group) {
    if (!list || !group || which < 0 || which > 1) return;
    for (const RobSwapItem& it : which == 0 ? group->a : group->b)
        tex_override_add(list, uint32_t(it.texture_id), uint32_t(it.sprite_id));
}

int32_t rob_part_booster_id(uint32_t part, int slot, int which, ObjTexOverride* list) {
    const RobPartEntry* e = nullptr;
    const RobSwapGroup* g = rob_part_group(slot, part, &e);
    // Reset before the lookup result is tested, so an unknown part leaves the caller an empty
    // list, not old swaps. The group's first swaps are filled in even when the part has no
    // booster.
    if (list) *list = ObjTexOverride{};
    if (!g) return 0;
    rob_part_swap_list(list, 0, g);
    if (!e->has_booster || which < 0 || which > 1) return 0;
    return e->booster_ids[g->variant() * 2 + which];
}

// Duplicates are not looked for. Once ROB_RESOURCES_MAX items are in, it returns false and leaves
// the list as it is.
bool rob_resource_add(RobResourceList* list, int kind, int32_t value) {
    if (!list || list->count >= ROB_RESOURCES_MAX) return false;
    list->item[list->count++] = {kind, value};
    return true;
}

// Adds to what the list already holds and returns the new total, not the number added. Item kind 0
// is an object set, kind 1 a sprite.
int rob_part_resources(uint32_t part, int slot, RobResourceList* list) {
    if (!list) return 0;
    const int kind = rob_part_kind(part);
    if (part < ROB_NO_PART && kind <= 1) return list->count;  // crew figures use their object set
    if (slot == 4 || slot == 5) return list->count;            // hands come with the arms' sets
    const RobPartEntry* e = nullptr;
    const RobSwapGroup* g = rob_part_group(slot, part, &e);
    if (!g) return list->count;
    const int32_t obj = e->object[g->variant()];
    // The upper half of an object id is its set: 0x00120003 needs set 0x12.
    if (obj != -1) rob_resource_add(list, 0, obj >> 16);
    for (const auto* items : {&g->a, &g->b})
        for (const RobSwapItem& it : *items)
            if (it.sprite_id != -1) rob_resource_add(list, 1, int32_t(uint32_t(it.sprite_id) & 0x0FFFFFFFu));
    if (e->has_booster) {
        int32_t sets[8];
        int n = 0;
        oso_object_sets_of(uint32_t(e->booster_ids[g->variant() * 2]), &n, sets, 8);
        for (int i = 0; i < n; ++i) rob_resource_add(list, 0, sets[i]);
    }
    return list->count;
}

int rob_part_resources_of_item(int group, RobResourceList* list, const uint32_t pair[2]) {
    if (!list) return 0;
    *list = RobResourceList{};
    if (group < 0 || group > 3 || !pair) return 0;
    if (group == 3) rob_part_resources(pair[1], 6, list);
    // The booster's items are still in the list, so the count returned for group 3 covers both
    // parts.
    return rob_part_resources(pair[0], group, list);
}

int32_t rob_motion_id_by_name(const char* text) {
    const DbhdBundle* dict = motion_dictionary();
    return dict && text ? dbhd_lookup(dict, text, -1) : -1;
}

// True while at least one resource is unfinished. An object set counts as unfinished until its
// complete flag is set; a part with no resources, such as an unknown one, answers false.
bool rob_part_is_loading(int slot, uint32_t part) {
    RobResourceList list;
    rob_part_resources(part, slot, &list);
    for (int i = 0; i < list.count; ++i) {
        const auto& it = list.item[i];
        if (it.kind == 0 && !(objset_flags(it.value) & OBJSET_COMPLETE)) return true;
        if (it.kind == 1) {
            const uint32_t id = uint32_t(it.value);
            if (spr_bank_is_loading(spr_id_bank(id), &id, 1)) return true;
        }
    }
    return false;
}

void rob_common_part_load() {
    RobResourceList list;
    rob_part_resources(ROB_COMMON_PART, 1, &list);
    for (int i = 0; i < list.count; ++i) {
        const auto& it = list.item[i];
        if (it.kind == 0) objset_load_async(it.value);
        if (it.kind == 1) {
            const uint32_t id = uint32_t(it.value);
            spr_load_bank_partial(spr_id_bank(id), &id, 1, false);
        }
    }
}

void rob_common_part_free() {
    RobResourceList list;
    // The list is worked out anew from the loaded image, so this has to run before rob_data_free;
    // afterwards it would be empty and nothing would be released.
    rob_part_resources(ROB_COMMON_PART, 1, &list);
    for (int i = 0; i < list.count; ++i) {
        const auto& it = list.item[i];
        if (it.kind == 0) objset_free(it.value);
        if (it.kind == 1) {
            const uint32_t id = uint32_t(it.value);
            const int bank = spr_id_bank(id);
            if (bank > 255) continue;
            // The whole bank goes only when no more than one reference is left; otherwise just
            // this sprite is released and the bank stays for its other users.
            if (spr_bank_refs(bank) <= 1)
                spr_free_bank(bank);
            else
                spr_release_sprites(bank, &id, 1);
        }
    }
}
