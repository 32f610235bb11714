// Object handles: field packing, kind masks, holders and the records' initialisers.
#include <gtest/gtest.h>

#include <cstring>

#include "base/objhandle.h"
#include "base/objhandle_records.h"
#include "sample_handles.h"
#include "base/base_imports.h"
#include "support/scoped_imports.h"

namespace {

using namespace sample;

}  // namespace

// Checks the object-handle helpers by feeding them handles and comparing the results with fixed
// values. The top four bits of a handle give its kind, and kind 12, the composite kind, packs a
// format, sub-kind, subtype and index into the rest. The same fields return in the later tests:
// composites are built from them and selection masks test them. The record test fills structures
// with 0x5A before initialising them, so a checked field that an initialiser skipped would show up
// as a wrong value.
TEST(ObjHandleFields, PackingTable) {
    // Outside kind 12 the three composite fields are expected as -1 and the type bit as 0. The
    // index can still be read, except from the all-ones handle, which gives -1.
    struct Case { ObjHandle h; int32_t format, subkind, subtype, index; uint32_t bit, key; };
    const uint32_t NONE = 0xFFFFFFFFu;
    // The border between subtype and index moves with the format: 0xCC123456 has a 16-bit index
    // (0x3456), 0xCE123456 a 12-bit one (0x456) and 0xCF123456 an 8-bit one (0x56). The subtype is
    // the sub-kind without its format bits, shifted down by the index width, so 0xCA800007 gives
    // 0x2800000 >> 21 = 20 and the type bit 1 << 20. The last three formats have no type bit.
    const Case cases[] = {
        {CTPT7, -1, -1, -1, 7, 0, 7},
        {PLAYER3, -1, -1, -1, 3, 0, 3},
        {MACHINE, -1, -1, -1, 0x3001, 0, MACHINE},
        {ITEM_OF_9, -1, -1, -1, int32_t(ITEM_OF_9 & 0xFFFFFFF), 0, ITEM_OF_9},
        {0xFFFFFFFFu, -1, -1, -1, -1, 0, NONE},
        {0xD0000001u, -1, -1, -1, 1, 0, NONE},  // kind 13: index readable, no key
        {0x70000001u, -1, -1, -1, 1, 0, 0},     // kinds 7 and 9: key 0
        {0xA0000001u, -1, -1, -1, 1, 0, NONE},  // kind 10
        {MARKER9, 0, 0, 0, 9, 1, MARKER9},
        {LIST3_5, 0, 0x800000, 1, 5, 2, LIST3_5},
        {STAGE_INFO3, 0, 0x1800000, 3, 3, 8, 3},
        {SPOT4, 0, 0x2000000, 4, 4, 16, 4},
        {0xC3000001u, 0, 0x3000000, 6, 1, 64, NONE},  // an unused sub-kind has no key
        {0xC8A12345u, 0x8000000, 0x8A00000, 5, 0x12345, 0x20, NONE},
        {0xCA800007u, 0x8000000, 0xA800000, 20, 7, 0x100000, NONE},
        {0xCC123456u, 0xC000000, 0xC120000, 0x12, 0x3456, 0, NONE},
        {0xCE123456u, 0xE000000, 0xE123000, 0x123, 0x456, 0, NONE},
        {0xCF123456u, 0xF000000, 0xF123400, 0x1234, 0x56, 0, NONE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.h);
        EXPECT_EQ(obj_handle_format(c.h), c.format);
        EXPECT_EQ(obj_handle_subkind(c.h), c.subkind);
        EXPECT_EQ(obj_handle_subtype(c.h), c.subtype);
        EXPECT_EQ(obj_handle_index(c.h), c.index);
        EXPECT_EQ(obj_handle_subtype_bit(c.h), c.bit);
        EXPECT_EQ(obj_handle_key(c.h), c.key);
    }
}

TEST(ObjHandleFields, CompositesMasksAndNetCodes) {
    ObjHandle out = 0;
    EXPECT_EQ(obj_handle_make_composite(0x800000, 0xFFFFFFFF, &out), 0xC0FFFFFFu);
    EXPECT_EQ(out, 0xC0FFFFFFu);
    EXPECT_EQ(obj_handle_subkind(out), 0x800000);  // index kept to its 23 bits
    EXPECT_EQ(obj_handle_make_composite(0x1800000, 3, nullptr), STAGE_INFO3);
    // This format has room for eight index bits, so 0x1FF is cut to 0xFF and cannot spill into the
    // subtype. The output pointer may be null.
    EXPECT_EQ(obj_handle_make_composite(0xF123400, 0x1FF, nullptr), 0xCF1234FFu);

    // A hit mask is the bit of kind 12 (0x1000) plus the type bit moved to the upper half: type
    // bit 2 gives 0x20000, so the list mask is 0x21000.
    EXPECT_EQ(obj_handle_hit_mask(OBJ_SUB_MARKER), 0x11000u);
    EXPECT_EQ(obj_handle_hit_mask(OBJ_SUB_FIELD_LIST3), 0x21000u);
    EXPECT_EQ(obj_handle_hit_mask(OBJ_SUB_STGOBJ_SPOT), 0x101000u);

    // 0x9FE selects kinds 1 to 8 and 11. The composite part adds kind 12 for one type only, so
    // LIST3_5 passes while MARKER9 and SPOT4 fail on their type bits.
    const uint32_t mask = 0x9FE | obj_handle_hit_mask(OBJ_SUB_FIELD_LIST3);
    struct Case { ObjHandle h; bool selected; };
    const Case cases[] = {
        {PLAYER3, false}, {MACHINE, true},   {ITEM_OF_9, true}, {FIELD_OBJ, true}, {CTPT7, true},
        {STG_POINT2, true}, {STG_UNIT4, true}, {0x70000000u, true}, {CTPT_BASE1, true},
        {0x90000000u, false}, {ENEMY_ZAKO, true}, {LIST3_5, true}, {MARKER9, false},
        {SPOT4, false}, {0xFFFFFFFFu, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(obj_handle_matches_mask(c.h, mask), c.selected) << std::hex << c.h;
        EXPECT_TRUE(obj_handle_matches_mask(c.h, 0)) << std::hex << c.h;  // 0 selects all
    }
    // Kind 12 with no composite bits in the upper half: every composite.
    EXPECT_TRUE(obj_handle_matches_mask(MARKER9, 0x1000));
    EXPECT_TRUE(obj_handle_matches_mask(0xCF123456u, 0x1000));
    EXPECT_FALSE(obj_handle_matches_mask(0xCF123456u, 0xFFFF1000));  // format without a type bit
    // Kind 15 never matches a non-zero mask, its own bit included.
    EXPECT_FALSE(obj_handle_matches_mask(0xF0000001u, 0x8000));

    // The loop runs one step past each end of the four-bit kind range, since a kind outside it
    // must also give 0.
    for (int k = -1; k <= 16; ++k) EXPECT_EQ(obj_kind_net_code(k), (k >= 1 && k <= 4) ? k : 0);
}

TEST(ObjHandleFields, HoldersAndTable5) {
    ObjHandle holder = 0;
    handle_ref_init(holder);
    EXPECT_EQ(holder, OBJ_HANDLE_NONE);
    HandleList4 list;
    // A wrong count is planted so that the initialiser has something to reset.
    list.count = 77;
    handle_list4_init(list);
    EXPECT_EQ(list.count, 0u);
    for (const HandlePair& p : list.pairs) {
        EXPECT_EQ(p.handle, OBJ_HANDLE_NONE);
        EXPECT_EQ(p.value, 0u);
    }
    // The empty handle and a handle of kind 15 are both refused, and a refused add leaves the
    // count alone.
    EXPECT_FALSE(handle_list4_add(list, OBJ_HANDLE_NONE, 1));
    EXPECT_FALSE(handle_list4_add(list, 0xF0000005u, 1));
    EXPECT_EQ(list.count, 0u);
    for (uint32_t i = 0; i < 4; ++i) EXPECT_TRUE(handle_list4_add(list, PLAYER3 + i, 10 + i));
    // Four pairs fill the list. A fifth is refused, not swapped in, so the last pair keeps the
    // value 10 + 3 = 13.
    EXPECT_FALSE(handle_list4_add(list, CTPT7, 99));
    EXPECT_EQ(list.count, 4u);
    EXPECT_EQ(list.pairs[3].handle, PLAYER3 + 3);
    EXPECT_EQ(list.pairs[3].value, 13u);

    // Only 2 and 3 give a value other than 0; negative numbers and those past the table give 0
    // too.
    const int want[][2] = {{-3, 0}, {0, 0}, {1, 0}, {2, 1}, {3, 2}, {4, 0}, {9, 0}};
    for (const auto& w : want) EXPECT_EQ(table5_value(w[0]), w[1]) << w[0];
}

TEST(ObjHandleRecords, Initialisers) {
    ColQueryHit hit;
    std::memset(&hit, 0x5A, sizeof hit);
    colquery_hit_init(hit);
    EXPECT_EQ(hit.owner, OBJ_HANDLE_NONE);
    EXPECT_EQ(hit.scale, 1.0f);
    EXPECT_EQ(hit.words[1], 0u);
    EXPECT_EQ(hit.point[3], 0.0f);
    EXPECT_EQ(hit.shorts[1], 0);
    EXPECT_EQ(hit.tail[3], 0u);

    BulletState b;
    std::memset(&b, 0x5A, sizeof b);
    init_bullet_state(b);
    EXPECT_EQ(b.motion[8], 0.0f);
    EXPECT_EQ(b.handles[1], OBJ_HANDLE_NONE);
    EXPECT_EQ(b.hits.count, 0u);
    EXPECT_EQ(b.hits.pairs[3].handle, OBJ_HANDLE_NONE);
    EXPECT_EQ(b.links[2], OBJ_HANDLE_NONE);
    EXPECT_EQ(b.extra[2], 0.0f);

    // Without a field the references stay cleared.
    ItemRef item;
    std::memset(&item, 0x5A, sizeof item);
    init_item_ref(item, 5);
    EXPECT_EQ(item.object, nullptr);
    EXPECT_EQ(item.key, OBJ_HANDLE_NONE);
    EXPECT_EQ(item.aux, -1);
    EXPECT_EQ(item.flag, 0);
    {
        // The field finds key 5 only.
        static int record = 0;
        ScopedImports<BaseImports> imp(base_imports());
        // The record is static, so these lambdas can use its address without capturing it.
        imp->item_ref_find = [](uint32_t key, ItemRef* ref) {
            if (key != 5) return false;
            ref->object = &record;
            ref->key = key;
            return true;
        };
        imp->machine_ref_find = [](uint32_t key, MachineRef* ref) {
            if (key != 5) return false;
            *ref = {key, &record};
            return true;
        };
        init_item_ref(item, 5);
        EXPECT_EQ(item.object, &record);
        EXPECT_EQ(item.key, 5u);
        MachineRef m;
        init_machine_ref(m, 6);
        EXPECT_EQ(m.key, OBJ_HANDLE_NONE);
        EXPECT_EQ(m.record, nullptr);
        init_machine_ref(m, 5);
        EXPECT_EQ(m.record, &record);
        // Happenings are never looked up: their references stay cleared.
        HappeningRef h{&record, 9};
        init_happening_ref(h, 5);
        EXPECT_EQ(h.record, nullptr);
        EXPECT_EQ(h.key, 0u);
        h = {&record, 9};
        init_happening_ref_find(h, 0);
        EXPECT_EQ(h.record, nullptr);
    }
}
