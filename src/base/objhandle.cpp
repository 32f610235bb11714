// Object handle fields, kind masks and holders. The five composite formats are one
// table from which every field accessor reads.
#include "base/objhandle.h"

namespace {

struct CompositeFormat {
    uint32_t format;      // prefix value in bits 24..27 (as a 28-bit field value)
    int type_shift;
    uint32_t type_mask;   // after the shift
    uint32_t index_mask;
};

// Each further leading 1 in the prefix widens the type field and narrows the index, from 4 type
// bits and 23 index bits down to 16 and 8. format_of picks rows by position, so their order is
// fixed.
constexpr CompositeFormat FORMATS[] = {
    {0x0000000, 23, 0xF, 0x7FFFFF},
    {0x8000000, 21, 0x1F, 0x1FFFFF},
    {0xC000000, 16, 0x1FF, 0xFFFF},
    {0xE000000, 12, 0xFFF, 0xFFF},
    {0xF000000, 8, 0xFFFF, 0xFF},
};

// Prefix code in bits 27..24: 0xxx, 10xx, 110x, 1110, 1111.
const CompositeFormat& format_of(uint32_t word) {
    // Only bits 24..27 are read, so a whole handle and a bare 28-bit sub-kind both work here;
    // obj_handle_make_composite passes the latter.
    const uint32_t p = (word >> 24) & 0xF;
    if ((p & 0x8) == 0) return FORMATS[0];
    if ((p & 0xC) == 0x8) return FORMATS[1];
    if ((p & 0xE) == 0xC) return FORMATS[2];
    if (p == 0xE) return FORMATS[3];
    return FORMATS[4];
}

bool is_composite(uint32_t h) { return (h >> 28) == OBJ_KIND_COMPOSITE; }

}  // namespace

int32_t obj_handle_format(const ObjHandle& h) {
    if (h > 0xEFFFFFFFu || !is_composite(h)) return -1;
    return int32_t(format_of(h).format);
}

int32_t obj_handle_subkind(const ObjHandle& h) {
    if (h >= 0xF0000000u || !is_composite(h)) return -1;
    const CompositeFormat& f = format_of(h);
    // The type bits stay in place, so the result compares directly with the OBJ_SUB_ constants:
    // 0xC1800005 gives 0x1800000, while its subtype is 3 and its index 5.
    return int32_t(f.format | (h & (f.type_mask << f.type_shift)));
}

int32_t obj_handle_subtype(const ObjHandle& h) {
    if (h >= 0xF0000000u || !is_composite(h)) return -1;
    const CompositeFormat& f = format_of(h);
    return int32_t((h >> f.type_shift) & f.type_mask);
}

int32_t obj_handle_index(const ObjHandle& h) {
    if (h >= 0xF0000000u) return -1;
    // Kinds other than composite have no type field, so all 28 low bits are the index.
    if (!is_composite(h)) return int32_t(h & 0x0FFFFFFFu);
    return int32_t(h & format_of(h).index_mask);
}

uint32_t obj_handle_subtype_bit(const ObjHandle& h) {
    if (!is_composite(h)) return 0;
    const CompositeFormat& f = format_of(h);
    // Only these two formats have types of at most 5 bits, which fit a 32-bit mask; the wider ones
    // yield no bit.
    if (f.format != 0 && f.format != 0x8000000) return 0;
    return 1u << (((h >> f.type_shift) & f.type_mask) & 31);
}

// Gives the value under which the owner of a kind finds the object: the whole handle for some
// kinds, the bare index for others. Kinds 7 and 9 give key 0, which is not the same as
// OBJ_HANDLE_NONE.
uint32_t obj_handle_key(const ObjHandle& h) {
    switch (obj_handle_kind(h)) {
    case 1: case 2: case 3: case 11:
        return h;
    case 0: case 4: case 5: case 6: case 8:
        return uint32_t(obj_handle_index(h));
    case 7: case 9:
        return 0;
    case 12:
        switch (uint32_t(obj_handle_subkind(h))) {
        case OBJ_SUB_MARKER: case OBJ_SUB_FIELD_LIST3: case OBJ_SUB_FIELD_LIST2:
            return h;
        case OBJ_SUB_STAGE_INFO: case OBJ_SUB_STGOBJ_SPOT:
            return uint32_t(obj_handle_index(h));
        default:
            return OBJ_HANDLE_NONE;
        }
    default:  // 10, 13, 14, 15
        return OBJ_HANDLE_NONE;
    }
}

ObjHandle obj_handle_make_composite(uint32_t subkind, uint32_t index, ObjHandle* out) {
    // The index is cut to its field so that it cannot spill into the type: sub-kind 0x1800000 with
    // index 0x800005 gives 0xC1800005.
    const ObjHandle h =
        0xC0000000u | ((subkind | (index & format_of(subkind).index_mask)) & 0x0FFFFFFFu);
    if (out) *out = h;
    return h;
}

uint32_t obj_handle_hit_mask(uint32_t subkind) {
    const uint32_t t = uint32_t(obj_handle_subtype(obj_handle_make_composite(subkind, 0, nullptr)));
    // Bit 12 selects the composite kind and the upper half its subtype. OBJ_SUB_STAGE_INFO has
    // subtype 3, giving 0x81000, which obj_handle_matches_mask takes apart again.
    return 0x1000u | ((1u << (t & 31)) << 16);
}

int obj_kind_net_code(int kind) { return kind >= 1 && kind <= 4 ? kind : 0; }

bool obj_handle_matches_mask(const ObjHandle& h, uint32_t mask) {
    // A zero mask accepts even OBJ_HANDLE_NONE; any other mask rejects it.
    if (mask == 0) return true;
    const uint32_t kind = obj_handle_kind(h);
    if (kind == OBJ_KIND_NONE) return false;
    if ((mask & (1u << kind)) == 0) return false;
    const uint32_t upper = mask >> 16;
    // With an empty upper half, every composite passes on its kind bit alone; the other kinds
    // ignore the upper half.
    if (kind == OBJ_KIND_COMPOSITE && upper != 0) return (upper & obj_handle_subtype_bit(h)) != 0;
    return true;
}

void handle_ref_init(ObjHandle& holder) { holder = OBJ_HANDLE_NONE; }

void handle_pair_init(HandlePair& pair) { pair = {OBJ_HANDLE_NONE, 0}; }

void handle_list4_init(HandleList4& list) {
    list.count = 0;
    for (HandlePair& p : list.pairs) handle_pair_init(p);
}

bool handle_list4_add(HandleList4& list, ObjHandle h, uint32_t value) {
    // A refused add leaves the list as it was. Duplicates are not looked for.
    if (obj_handle_kind(h) == OBJ_KIND_NONE || list.count >= 4) return false;
    list.pairs[list.count] = {h, value};
    ++list.count;
    return true;
}

int table5_value(int index) {
    static const int TABLE[5] = {0, 0, 1, 2, 0};
    if (index < 0) index = 0;
    if (index > 4) index = 4;
    return TABLE[index];
}
