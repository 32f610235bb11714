// Our demo item table: about a hundred sparse ids covering every kind, the starting set,
// shop, exchange, pool and milestone items, an unlock list, condition chains, credit
// lines and five boxes. Written by romtool into rom/cstm_item.bin and used by the tests.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "customize/cstm_table.h"

namespace {

struct Builder {
    CustomTableImage t;

    CustomItem& add(uint16_t id, uint32_t kind, uint32_t value, const char* family, uint32_t acquire = 0x1,
                    uint32_t unlock = 0x1) {
        CustomItem it;
        it.id = id;
        it.kind_word = kind;
        it.kind_value = value;
        it.text_id = (5u << 24) | uint32_t(id - 1);
        std::snprintf(it.name, sizeof(it.name), "CSTM_ITEM_%s_%05u", family, unsigned(id));
        it.code = id;
        it.cond.acquire = acquire;
        it.cond.unlock = unlock;
        if (kind & (CSTM_KIND_AVATAR | CSTM_KIND_COLOUR | CSTM_KIND_EMBLEM)) it.sort_rank = uint8_t(id % 10);
        t.items.push_back(it);
        return t.items.back();
    }
    CustomItem& avatar(uint16_t id, int chara, int part, uint32_t pool_index, uint32_t acquire = 0x1) {
        static const char* const kCat[6] = {"AV_BASE", "AV_HAIR", "AV_FACE", "AV_BODY", "AV_DECO", "AV_ACCS"};
        CustomItem& it = add(id, CSTM_KIND_AVATAR, pool_index, kCat[part % 6], acquire);
        it.own_index = uint16_t((chara << 11) | part);
        it.code = pool_index;
        return it;
    }
    int cond(const CustomCondition& c) {
        t.conditions.push_back(c);
        return int(t.conditions.size() - 1);
    }
    void unlock_row(CustomItem& it, uint16_t flags, uint32_t threshold, int8_t level, uint32_t version) {
        CustomUnlockRow u;
        u.item = uint16_t(it.id);
        u.flags = flags;
        u.threshold = threshold;
        u.level = level;
        u.version = version;
        it.kind_word |= CSTM_KIND_UNLOCK_LISTED;
        it.unlock_index = uint16_t(t.unlocks.size());
        t.unlocks.push_back(u);
    }
};

CustomCondition block(uint32_t acquire, uint32_t unlock = 0) {
    CustomCondition c;
    c.acquire = acquire;
    c.unlock = unlock;
    return c;
}

}  // namespace

CustomTableImage cstm_table_demo() {
    Builder b;
    // Classes and their equipment slots.
    for (uint16_t id = 1; id <= 4; ++id) {
        CustomItem& it = b.add(id, CSTM_KIND_CLASS, id - 1u, "SL", id == 1 ? 0x1 : 0x400);
        it.cond.level = uint8_t(id);
    }
    static const char* const kEq[4] = {"EQ_AS", "EQ_HV", "EQ_SN", "EQ_SP"};
    for (uint16_t id = 5; id <= 20; ++id) b.add(id, CSTM_KIND_EQUIP, (id - 5u) % 4, kEq[(id - 5) / 4]);

    // Arms of the starting set, the requested arms and the others.
    static const uint16_t kStartArms[16] = {21, 33, 40, 46, 47, 53, 65, 68, 80, 72, 111, 95, 97, 105, 114, 118};
    for (uint16_t id : kStartArms) b.add(id, CSTM_KIND_ARMS, id, "AM");
    b.add(9712, CSTM_KIND_ARMS, 90, "AM_REQ");
    // The bots' support sets' fixed gun and repair gun: items of no way of acquiring (only
    // the bot presets name them).
    for (uint16_t id : {352, 628}) b.add(id, CSTM_KIND_ARMS, id, "AM", 0);
    // The bots' recon sets' mine and sensor, likewise.
    for (uint16_t id : {54, 84}) b.add(id, CSTM_KIND_ARMS, id, "AM", 0);
    {
        CustomItem& a = b.add(25, CSTM_KIND_ARMS, 25, "AM", 0x400);
        a.cond.level = 5;
        b.unlock_row(a, 0x402, 1000, 5, 0);
        CustomItem& c = b.add(36, CSTM_KIND_ARMS, 36, "AM", 0x400);
        c.cond.level = 3;
        b.unlock_row(c, 0x400, 0, 3, 0x03000000);
    }
    {
        CustomCondition shop = block(0x800000 | 0x2000 | 0x800);
        shop.key_value = 3;
        shop.materials[0][0] = 1;
        shop.materials[0][1] = 5;
        shop.price = 500;
        CustomItem& a = b.add(3001, CSTM_KIND_ARMS, 301, "AM", 0x800 | 0x2, 0x2);
        a.cond.threshold1 = 100;
        a.cond.price = 500;
        a.cond.next = b.cond(shop);  // row 0
        CustomItem& x = b.add(3021, CSTM_KIND_ARMS, 321, "AM", 0x1000 | 0x4);
        x.cond.threshold2 = 10;
        x.cond.token_kind = 29;
        x.cond.token_count = 3;
        CustomItem& k = b.add(3024, CSTM_KIND_ARMS, 324, "AM", 0x800000);
        k.cond.key_value = 5;
        CustomItem& u = b.add(6296, CSTM_KIND_ARMS, 629, "AM", 0x400);
        u.cond.level = 20;
        b.unlock_row(u, 0x402, 5000, 20, 0x05000000);
    }

    // Robot parts: four slots of six robots, one part above the card's id limit.
    static const char* const kSlot[4] = {"RP_HD", "RP_BD", "RP_AM", "RP_LG"};
    auto part = [&](uint16_t id, int slot, int model, uint32_t acquire) -> CustomItem& {
        return b.add(id, CSTM_KIND_PART, uint32_t(slot << 13 | model), kSlot[slot], acquire);
    };
    for (int s = 0; s < 4; ++s) part(uint16_t(122 + s), s, 1, 0x1);
    {
        CustomItem& p134 = part(134, 0, 2, 0x400);
        p134.cond.level = 8;
        b.unlock_row(p134, 0x402, 300, 8, 0);
        CustomItem& p135 = part(135, 1, 2, 0x40 | 0x200);
        p135.cond.threshold1 = 200;
        CustomItem& p136 = part(136, 2, 2, 0x200000);
        p136.cond.unlock = 0x20;
        p136.cond.required[0] = 134;
        CustomItem& p137 = part(137, 3, 2, 0x1000000);
        p137.cond.level = 4;
        CustomCondition c = block(0x2000000);
        c.level = 6;
        CustomCondition d = block(0x4000000);
        d.level = 7;
        const int rd = b.cond(d);  // row 1
        c.next = rd;
        p137.cond.next = b.cond(c);  // row 2
    }
    {
        CustomItem& p146 = part(146, 0, 3, 0x2 | 0x4 | 0x8);
        p146.cond.threshold1 = 1000;
        p146.cond.threshold2 = 20;
        p146.cond.key_value = 2;
        CustomCondition lv = block(0x400);
        lv.level = 30;
        p146.cond.next = b.cond(lv);  // row 3
        CustomItem& p147 = part(147, 1, 3, 0x2000);
        p147.cond.materials[0][0] = 2;
        p147.cond.materials[0][1] = 10;
        p147.cond.materials[1][0] = 3;
        p147.cond.materials[1][1] = 5;
        CustomItem& p148 = part(148, 2, 3, 0x4000);
        p148.cond.medals[0][0] = 5;
        p148.cond.medals[0][1] = 2;
        CustomItem& p149 = part(149, 3, 3, 0x8000);
        p149.cond.medals[0][0] = 0x8001;
        p149.cond.medals[0][1] = 3;
    }
    for (int s = 0; s < 4; ++s) part(uint16_t(158 + s), s, 4, 0x400).cond.level = 10;
    for (int s = 0; s < 4; ++s) part(uint16_t(170 + s), s, 5, 0x400).cond.level = 15;
    {
        CustomCondition always = block(0x1);
        CustomCondition mat = block(0x800 | 0x2000);
        mat.materials[0][0] = 1;
        mat.materials[0][1] = 2;
        mat.price = 200;
        CustomCondition lvd = block(0x4000000);
        lvd.level = 9;
        CustomCondition lvb = block(0x1000000);
        lvb.level = 9;
        lvb.next = b.cond(lvd);  // row 4
        CustomCondition cls = block(0x800 | 0x800000);
        cls.key_value = 7;
        cls.price = 200;
        for (int s = 0; s < 4; ++s) {
            CustomItem& p = part(uint16_t(3080 + s), s, 6, 0x800 | 0x400);
            p.cond.level = 12;
            p.cond.price = 200;
        }
        b.t.items.back().cond.next = b.cond(always);  // row 5, 3083
        b.t.items[b.t.items.size() - 2].cond.next = b.cond(mat);  // row 6, 3082
        b.t.items[b.t.items.size() - 3].cond.next = b.cond(lvb);  // row 7, 3081
        b.t.items[b.t.items.size() - 4].cond.next = b.cond(cls);  // row 8, 3080
        CustomItem& hi = part(18322, 3, 9, 0x800 | 0x2);
        hi.cond.threshold1 = 10;
        hi.cond.price = 1000;
        CustomCondition med = block(0x800 | 0x4000);
        med.medals[0][0] = 4;
        med.medals[0][1] = 1;
        hi.cond.next = b.cond(med);  // row 9
    }

    // Colours: three starting ones, two draw-pool ones, a keyed-pool one and a shelf of
    // colours 5..19 that no condition grants: the demo card owns them, so its paint palette
    // has rows to choose from.
    for (uint16_t id = 218; id <= 220; ++id) b.add(id, CSTM_KIND_COLOUR, id - 218u, "RP_CL");
    for (uint16_t id = CSTM_DEMO_SHELF_COLOUR_FIRST; id <= CSTM_DEMO_SHELF_COLOUR_LAST; ++id)
        b.add(id, CSTM_KIND_COLOUR, id - CSTM_DEMO_SHELF_COLOUR_FIRST + 5u, "RP_CL", 0x400000);  // no grant, no pool
    {
        CustomItem& a = b.add(221, CSTM_KIND_COLOUR, 3, "RP_CL", 0x40000 | 0x2);
        a.cond.weight = 10;
        CustomItem& c = b.add(222, CSTM_KIND_COLOUR, 4, "RP_CL", 0x80000 | 0x2);
        c.cond.weight = 5;
        CustomItem& k = b.add(17327, CSTM_KIND_COLOUR, 228, "RP_CL", 0x100000 | 0x2);
        k.cond.pool_key = 1;
        k.cond.weight = 10;
    }

    // Chips, with their development costs (a battle of ten minutes brings ten points).
    auto chip = [&](uint16_t id, uint32_t index, const char* family, uint32_t cost, uint32_t acquire = 0x1) -> CustomItem& {
        CustomItem& c = b.add(id, CSTM_KIND_CHIP, index, family, acquire);
        c.code = index;
        c.cond.key_value = cost;
        return c;
    };
    chip(4459, 0, "CP_ABL", 20);
    chip(4503, 1, "CP_ABL", 30);
    {
        CustomItem& m = chip(4510, 2, "CP_ADV", 50, 0x2000);
        m.cond.materials[0][0] = 1;
        m.cond.materials[0][1] = 5;
        CustomCondition lv = block(0x400);
        lv.level = 25;
        m.cond.next = b.cond(lv);
        CustomItem& h = chip(18173, 318, "CP_ACT", 80, 0x4000);
        h.cond.medals[0][0] = 3;
        h.cond.medals[0][1] = 2;
    }

    // Emblems.
    b.add(4587, CSTM_KIND_EMBLEM, 227, "EM").code = 227;
    {
        CustomItem& p = b.add(4600, CSTM_KIND_EMBLEM, 228, "EM", 0x100000 | 0x2);
        p.cond.pool_key = 1;
        p.cond.weight = 30;
        CustomCondition alt = block(0x100000 | 0x400);
        alt.pool_key = 2;
        alt.level = 3;
        alt.weight = 5;
        p.cond.next = b.cond(alt);  // row 10
        CustomItem& q = b.add(4601, CSTM_KIND_EMBLEM, 229, "EM", 0x80000 | 0x2);
        q.cond.weight = 5;
        b.add(4602, CSTM_KIND_EMBLEM, 230, "EM", 0x400000);
        CustomItem& m = b.add(18163, CSTM_KIND_EMBLEM, 1193, "EM", 0x20000 | 0x2);
        m.cond.threshold1 = 100;
        m.cond.key_value = 100;
        m.cond.pool_key = 3;
        m.cond.weight = 1;
    }

    // Name halves: segment 0 (type 0), a type-1 segment name and one of segment 3.
    b.add(1950, CSTM_KIND_NAME, 0, "NM_HEAD");
    b.add(2206, CSTM_KIND_NAME, 256, "NM_BODY");
    {
        CustomItem& c = b.add(1960, CSTM_KIND_NAME, 10, "NM_HEAD", 0x8000);
        c.cond.medals[0][0] = 0x8002;
        c.cond.medals[0][1] = 1;
    }
    b.add(2210, CSTM_KIND_NAME, 260, "NM_BODY", 0x400).cond.level = 2;
    b.add(3000, CSTM_KIND_NAME, 600, "NM_HEAD");
    b.add(15996, CSTM_KIND_NAME, 1536, "NM_HEAD", 0x400).cond.level = 3;

    // Voice packs 1..8.
    for (uint16_t id = 9564; id <= 9571; ++id) b.add(id, CSTM_KIND_VOICE, id - 9563u, "VP", 0x400).cond.level = 1;

    // Avatar parts: two characters, six categories each.
    b.avatar(238, 0, 0, 0);
    b.avatar(242, 0, 1, 1);
    b.avatar(250, 0, 2, 2, 0x400).cond.level = 2;
    b.avatar(290, 0, 3, 3);
    {
        CustomItem& m = b.avatar(300, 0, 4, 4, 0x10000 | 0x2);
        m.cond.key_value = 50;
        m.cond.pool_key = 2;
        m.cond.weight = 1;
        CustomItem& p = b.avatar(310, 0, 5, 5, 0x100000 | 0x2);
        p.cond.pool_key = 1;
        p.cond.weight = 20;
    }
    b.avatar(15001, 1, 0, 6).credit = 1;
    b.avatar(15002, 1, 1, 7).credit = 2;
    {
        CustomItem& p = b.avatar(15003, 1, 2, 8, 0x100000 | 0x2);
        p.cond.pool_key = 1;
        p.cond.weight = 20;
    }
    b.avatar(15004, 1, 3, 9);
    b.avatar(15005, 1, 4, 10);
    {
        CustomItem& last = b.avatar(18526, 1, 5, 11, 0x400);
        last.cond.level = 1;
        last.credit = 3;
    }

    // The item boxes' pools, a kind each (keys 4..6): two colours, two emblem marks and two
    // of the first character's head parts (the demo avatar's hair, under two names).
    for (uint16_t k = 0; k < 2; ++k) {
        CustomItem& c = b.add(uint16_t(18401 + k), CSTM_KIND_COLOUR, 40u + 12u * k, "RP_CL", 0x100000 | 0x2);
        c.cond.pool_key = 4;
        c.cond.weight = 10;
        CustomItem& e = b.add(uint16_t(18403 + k), CSTM_KIND_EMBLEM, 300u + k, "EM", 0x100000 | 0x2);
        e.code = 300u + k;
        e.cond.pool_key = 5;
        e.cond.weight = 10;
        // Own bits past the other avatar rows' (13 and 14 read as hair and face by category).
        CustomItem& a = b.avatar(uint16_t(18405 + k), 0, 13 + k, 1, 0x100000 | 0x2);
        a.code = 12u + k;
        a.cond.pool_key = 6;
        a.cond.weight = 10;
    }

    // Ownership indices of the non-avatar rows, in id order.
    std::sort(b.t.items.begin(), b.t.items.end(), [](const CustomItem& x, const CustomItem& y) { return x.id < y.id; });
    uint16_t next_index = 1;
    for (auto& it : b.t.items)
        if ((it.kind_word & CSTM_KIND_MASK) != CSTM_KIND_AVATAR) it.own_index = next_index++;
    // Unlock rows point at the sorted rows by id, so their indices still hold.

    static const char* const kCredits[3] = {"(c) Demo Studio A", "(c) Demo Studio B / Demo Licensor",
                                            "(c) Demo Works"};
    for (const char* c : kCredits) {
        CustomCredit cr;
        std::snprintf(cr.text, sizeof(cr.text), "%s", c);
        b.t.credits.push_back(cr);
    }

    CstmBox contents;
    contents.token_index = 29;
    contents.token_amount = 2;
    // The boxes' names are in the item name table, at the rows of ids the demo table leaves
    // free just under its last (table 6 holds the battle messages, so a box named from it read
    // a message line; past the last item's row the table reads nothing).
    constexpr uint32_t kBoxNames = (5u << 24) | (CSTM_ID_MAX - 16u);
    contents.text_id = kBoxNames;
    contents.value = 1;
    contents.draw_count = 3;
    contents.content_count = 3;
    contents.contents[0] = {1, 10};
    contents.contents[1] = {2, 30};
    contents.contents[2] = {3, 60};
    CstmBox pool;
    pool.token_index = 30;
    pool.token_amount = 1;
    pool.text_id = kBoxNames + 1;
    pool.value = 5;
    pool.pool_key = 1;
    // A box a kind of pooled item: colours, emblems, character items (the window each shows).
    // Each costs one seed of the lowest rank, the one every cabinet's exchange offers, so the
    // three list under the box tab's first rank beside the materials box.
    std::vector<CstmBox> kinds;
    for (int k = 0; k < 3; ++k) {
        CstmBox box;
        box.token_index = 29;
        box.token_amount = 1;
        box.text_id = kBoxNames + 2u + uint32_t(k);
        box.value = uint16_t(5 + k);
        box.pool_key = uint8_t(4 + k);
        kinds.push_back(box);
    }
    b.t.boxes = {contents, pool, kinds[0], kinds[1], kinds[2]};
    return b.t;
}
