// The texts the customise node callbacks draw, by value: packed pairs, clamps, the
// printer's colour spans and the values that draw nothing.
#include "customize/cstm_nodes.h"

#include <cstdio>
#include <string>

#include "customize/cstm_demo_layout.h"
#include "customize/cstm_records.h"
#include "customize/cstm_sheet.h"
#include "customize/shop.h"
#include "cstm_fixture.h"
#include "support/chip_rows.h"
#include "core/genparam.h"
#include "score/score_tables.h"
#include "render/spr_write.h"

namespace {

std::string text_of(CstmText k, uintptr_t v, uint32_t* colour = nullptr, bool* drawn = nullptr) {
    char out[512];
    const bool ok = cstm_node_text(k, v, out, sizeof out, colour);
    if (drawn) *drawn = ok;
    return ok ? std::string(out) : std::string("<none>");
}

// The mask keeps a negative low half from spilling into the high one: pack(0, -1) is 0x0000FFFF,
// not 0xFFFFFFFF. For the stock counts the high half is the number and the low half picks the
// wording, so pack(5, 1) draws five kinds and pack(0, 4) a purchasable count of zero.
constexpr uint32_t pack(int hi, int lo) { return uint32_t(hi) << 16 | (uint32_t(lo) & 0xFFFF); }

}  // namespace

TEST_F(CstmTest, NodeTextsByValue) {
    // Fills records 1 to 34 and leaves 0 alone, so MaterialName 35 below asks for the first index
    // past the filled ones. Record 30 alone gets the seed family, which is why the two
    // MaterialFamily cases differ.
    for (int i = 1; i < 35; ++i) {  // the counter records: the material records
        MaterialDesc& m = material(i);
        m.name = "鋼材A";
        m.family = i == 30 ? uint8_t(kFamSeed) : uint8_t(7);
        m.tier = 3;
    }
    // These must stay alive while the cases run, because the Achievement rows carry their
    // addresses. The share is cut, not rounded: 0.456 draws 45, and 1.0 draws 100 in a colour of
    // its own.
    const float full = 1.0f, part = 0.456f;
    const struct {
        CstmText kind;
        // A plain number, a packed pair or an address, depending on the kind. ChipCapacity packs
        // three fields of tenths: in 0x785064 the low 0x64 is 100, 10.0 used; 0x50 is 80, a
        // capacity of 8.0; 0x78 is 120, a limit of 12.0.
        uintptr_t value;
        // The literals are split after some escapes because a hex escape takes in every hex digit
        // that follows: without the split, the C of a colour span would become part of the \x1b
        // before it. Before ? or Z no split is needed, as neither is a hex digit.
        const char* want;
    } cases[] = {
        {CstmText::SetBonus, pack(0, 30), "チップ容量UP"},
        {CstmText::SetBonus, pack(1, 2), "射撃補正UP＋"},
        {CstmText::SetBonus, pack(0, 0xFFFF), "<none>"},
        {CstmText::Balloon, 14, "<none>"},
        {CstmText::PartBuyLabel, 3, "脚部パーツ購入"},
        {CstmText::WeaponClassName, 4, "<none>"},
        {CstmText::Gp, 300, "300GP"},
        {CstmText::Number, uint32_t(-5), "-5"},
        {CstmText::StockCount, pack(5, 1), "5種類"},
        {CstmText::StockCount, pack(0, 4), "購入可×0"},
        {CstmText::StockCount, pack(2, 4), "購入可×\x1b" "B!1.0f\x1b" "b#0x7f000000\x1d\x1b" "C#0xffffffff\x1b?-1\x1d" "2\x1b?0\x1d"},
        {CstmText::StockCountDev, pack(3, 2), "3種類"},
        {CstmText::StockCountDev, pack(0, 6), "開発可×0"},
        {CstmText::ChipProgress, pack(500, 120), "120\x1b" "C#0xffffffff\x1b?-1\x1d/500\x1b?0\x1d"},
        // used 10 over capacity 8, capacity under its limit 12
        {CstmText::ChipCapacity, 0x785064, "チップ容量 \x1b" "C#0xffff0000\x1b?-1\x1d" "10\x1b?0\x1d/\x1b" "C#0xffff0000\x1b?-1\x1d"
                                           "8\x1b?0\x1d\x1bZ9\x1bz9\x1d\x1bY3\x1d\x1b" "C#0xff7f0000\x1b?-1\x1d.0\x1b?0\x1d"},
        {CstmText::ChipCapacity, 0x50783C, "チップ容量 6/12\x1bZ9\x1bz9\x1d\x1bY3\x1d\x1b" "C#0xff7f7f7f\x1b?-1\x1d.0\x1b?0\x1d"},
        {CstmText::MaterialFamily, 2, "集積回路系"},
        {CstmText::MaterialFamily, 30, "シード系"},
        {CstmText::MaterialRarity, 2, "レア：3"},
        {CstmText::MaterialName, 35, "<none>"},
        {CstmText::Achievement, 0, "\x1b" "C#0xffffffff\x1b?-1\x1dなし\x1b?0\x1d"},
        {CstmText::Achievement, reinterpret_cast<uintptr_t>(&part), "45\x1bZ9\x1bz9\x1d\x1bY3\x1d\x1b?-1\x1d％\x1b?0\x1d"},
        {CstmText::Achievement, reinterpret_cast<uintptr_t>(&full),
         "\x1b" "C#0xff00ff18\x1b?-1\x1d" "100\x1bZ9\x1bz9\x1d\x1bY3\x1d\x1b?-1\x1d％\x1b?0\x1d"},
        {CstmText::ExchangeDeadline, 0, "<none>"},  // no entry (and entries without expiry) draw nothing
    };
    // The rows have no names, so a failure prints the kind's number and the value; for the pointer
    // kinds that value is an address.
    for (const auto& c : cases) EXPECT_EQ(text_of(c.kind, c.value), c.want) << int(c.kind) << " " << c.value;
}

// The high half is the page count and the low half the current page, so pack(3, 2) draws 2/3. The
// colour comes back through the pointer instead of as a span in the text, and each check of it
// directly follows the call that set it.
TEST(CstmNodes, PageGreyBelowTwoPagesAndNoticeColour) {
    uint32_t colour = 0;
    EXPECT_EQ(text_of(CstmText::Page, pack(1, 1), &colour), "1/1");
    EXPECT_EQ(colour, 0xFF888888u);
    EXPECT_EQ(text_of(CstmText::Page, pack(3, 2), &colour), "2/3");
    EXPECT_EQ(colour, 0xFFFFFFFFu);
    // Here the high half is the fee named in the notice, 100.
    EXPECT_EQ(text_of(CstmText::GpNotice, pack(100, 1), &colour),
              "変更したキャラクターアイテムを\n確定させるには別途100GPが必要です。");
    EXPECT_EQ(colour, 0xFFE151A9u);
}

// Sixty frames make a second, and the part second is dropped: 59 frames give 0 and 5999 give 99.
// 6000 frames would be 100 seconds and are held at 99, and a negative count is held at 0, so the
// result fits two digits.
TEST(CstmNodes, CountDigitsClampToTwoDigits) {
    const struct {
        int32_t frames;
        int seconds;
    } cases[] = {{-60, 0}, {0, 0}, {59, 0}, {60, 1}, {5999, 99}, {6000, 99}, {60 * 500, 99}};
    for (const auto& c : cases) EXPECT_EQ(cstm_node_count_seconds(c.frames), c.seconds) << c.frames;
}

TEST_F(CstmTest, SkinMarksByCharacterRow) {
    // The demo table's avatar rows carry pool part numbers; a mark needs a row whose sub
    // value is listed for the character.
    CustomTableImage t = cstm_table_demo();
    // Appends an avatar row to the local copy of the demo table. The rows have to be in before the
    // install below, which is handed the finished table.
    auto add = [&](uint16_t id, uint32_t sub) {
        CustomItem it;
        it.kind_word = CSTM_KIND_AVATAR;
        it.kind_value = sub;
        it.id = id;
        std::snprintf(it.name, sizeof it.name, "AV_SKIN%u", id);
        t.items.push_back(it);
    };
    add(18500, 83);     // character 0, entry 4
    add(18501, 10486);  // character 10, entry 0: the row's own sprite
    add(18502, 10672);  // character 10, entry 5
    add(18503, 15149);  // character 14: not listed (its list ends after three)
    // Stops the test if the table is refused, since the lookups below would then run against other
    // rows.
    ASSERT_TRUE(cstm_table_install(t));
    const struct {
        uint32_t item;
        int chara;
        // The bank is in the upper half and the sprite's index in the lower, so 0xB0103 is sprite
        // 0x103 of bank 0xB; -1 means no mark. Item 18500 has a mark for character 0 but none for
        // character 1, so the answer depends on the pair and not on the item alone.
        int32_t sprite;
    } cases[] = {{18500, 0, 0xB0103}, {18500, 1, -1}, {18501, 10, 0xB0104}, {18502, 10, 0xB00FF},
                 {18503, 14, -1},     {18500, 21, -1}, {0, 0, -1}};
    for (const auto& c : cases) EXPECT_EQ(cstm_skin_mark_sprite(c.item, c.chara), c.sprite) << c.item << "/" << c.chara;
}

TEST_F(CstmTest, ChipAndRowTextsByValue) {
    // Chip 318 of the table, its name the table's; the other chips no chip.
    CstmChipRow builtin;
    // Read before the first chip_table_use below puts other rows in place. Those rows give no
    // name, yet the texts still begin with this one.
    ASSERT_TRUE(chip_table_row(318, &builtin));
    ASSERT_NE(builtin.name, nullptr);
    const std::string name = builtin.name;
    const struct {
        int32_t source;
        // Drawn times 10000 and capped at 99999: 0.003 gives 30, 12.5 would give 125000. Zero and
        // negative powers leave the line out.
        float power;
        uint8_t family;
        // Wider than the table's field and narrowed when the row is built; 0xFF survives that as
        // 255 and draws no operation line.
        int32_t action;
        const char* want;
    } chips[] = {
        {-2, 12.5f, 0, 0xFF, "\n威力：99999"},  // 125000 capped
        {-2, 0.0f, 0, 0xFF, ""},                // no power line
        {-2, -1.0f, 0x2, 1, "\n操作：ジャンプボタン×2"},
        {-2, 0.003f, 0x2, 0xFF, "\n威力：30"},  // a chip of no action kind names no action
        {-2, 0.0f, 0x2, 2, "\n操作：ダッシュボタン×2"},
    };
    for (const auto& c : chips) {
        // Each case puts in a table of one row, so the description can depend only on the values
        // of that case.
        chip_table_use({{.chip = 318, .cost = 3, .family = c.family, .action = uint8_t(c.action), .power_source = c.source,
                         .power = c.power}});
        EXPECT_EQ(text_of(CstmText::ChipDescription, 318), name + c.want) << c.power;
    }
    EXPECT_EQ(text_of(CstmText::ChipDescription, 317), "<none>");  // no row
    chip_table_use({{.chip = 318, .cost = 0}});
    EXPECT_EQ(text_of(CstmText::ChipNameAlert, 318), "<none>");  // a row without a cost is no chip
    // The same row as before except for the cost, so the cost alone decides whether the name is
    // drawn.
    chip_table_use({{.chip = 318, .cost = 1}});
    EXPECT_EQ(text_of(CstmText::ChipNameAlert, 318),
              "\x1b" "C#0xffff0000\x1b?-1\x1d×\x1b?0\x1d\x1b" "C#0xff5f5f5f\x1b?-1\x1d" + name + "\x1b?0\x1d");

    // One row serves several kinds: the 3 is drawn as the count and, plus one, as Lv.4; the 1 is
    // drawn as the number held and, plus one, as the number after the next.
    CstmCountRow count{"鋼材", 3, 1, -1, 0xFF666666u};
    CstmInfoRow info{};
    std::snprintf(info.text, sizeof info.text, "バトル時間");
    info.colour = 0xFF123456u;
    info.cls = 3;
    // Differs from info only in the class, so the dash expected for it comes from 46 having no
    // class name.
    CstmInfoRow bad_class = info;
    bad_class.cls = 46;
    // Both rows go through RowLabelMarked: mark 0 wraps the text in a colour span and mark 2
    // leaves it bare. RowLabel ignores the mark.
    ParamTextRow better{}, plain{};
    std::snprintf(better.text, sizeof better.text, "120");
    better.mark = 0;
    std::snprintf(plain.text, sizeof plain.text, "80");
    plain.mark = 2;
    ParamSheet sheet;
    sheet.mobility_down = 15;
    // The table below stores addresses of the locals above, so a later change to one of them is
    // seen by the next call.
    auto at = [](const void* p) { return reinterpret_cast<uintptr_t>(p); };
    uint32_t colour = 0;
    EXPECT_EQ(text_of(CstmText::RowCount, at(&count), &colour), "3個");
    EXPECT_EQ(colour, 0xFF666666u);
    const struct {
        CstmText kind;
        uintptr_t value;
        const char* want;
    } rows[] = {
        {CstmText::RowLevel, at(&count), "Lv.4"},
        {CstmText::RowHave, at(&count), "（1）"},
        {CstmText::RowHaveNext, at(&count), "（2）"},
        {CstmText::RowName, at(&count), "鋼材"},
        {CstmText::RowName, 0, "<none>"},
        {CstmText::RowTextColoured, at(&info), "\x1b" "C#0xff123456\x1b?-1\x1dバトル時間\x1b?0\x1d"},
        {CstmText::MaterialNeed, at(&info), "\x1b" "C#0xff123456\x1b?-1\x1d未所持\x1b?0\x1d"},
        {CstmText::ClassName, at(&info), class_row(3).name},  // the scoring's class table
        {CstmText::ClassName, at(&bad_class), "-"},
        {CstmText::RowLabelMarked, at(&better), "\x1b" "C#0xff00f0ff\x1b?-1\x1d" "120\x1b?0\x1d"},
        {CstmText::RowLabelMarked, at(&plain), "80"},
        {CstmText::RowLabel, at(&better), "120"},
        {CstmText::MobilityDown, at(&sheet), "機動力15％低下"},
        {CstmText::EmblemName, 0, "装備なし"},
        {CstmText::AvatarPartName, 0, "装備なし"},
        {CstmText::VoiceName, 0, "ノーマル"},
        {CstmText::ItemRarity, 0, "<none>"},
        {CstmText::ArmsName, 134, "<none>"},  // a part is no weapon
    };
    for (const auto& c : rows) EXPECT_EQ(text_of(c.kind, c.value), c.want) << int(c.kind);
    // Set only after the loop, whose MaterialNeed case needs the row not yet owned. Once owned,
    // the text loses its colour span although the row's colour is unchanged.
    info.owned = 1;
    EXPECT_EQ(text_of(CstmText::MaterialNeed, at(&info)), "所持済み");
    // Mark 1 gives red, but RowLabelColoured returns it through the colour pointer and leaves the
    // text free of spans.
    plain.mark = 1;
    EXPECT_EQ(text_of(CstmText::RowLabelColoured, at(&plain), &colour), "80");
    EXPECT_EQ(colour, 0xFFFF0000u);
}

TEST(CstmNodes, ChipTypeIconsAndClassPlates) {
    const struct {
        int type;
        int32_t large, small;
    } icons[] = {{0, 0x7C006A, 0x7C00EF}, {2, 0x7C0084, 0x7C0109}, {141, 0x7C0188, 0x7C018D},
                 {1, 0x21266, 0x21266},   {100, 0x21266, 0x21266}, {142, -1, -1}, {-1, -1, -1}};
    // Types run from 0 to 141. Types 1 and 100 have no icon of their own and share 0x21266 for
    // both sizes; 142 and -1 lie outside and give -1.
    for (const auto& c : icons) {
        EXPECT_EQ(cstm_chip_type_sprite(c.type, false), c.large) << c.type;
        EXPECT_EQ(cstm_chip_type_sprite(c.type, true), c.small) << c.type;
    }
    // Types share no large icon, and every icon lies in the chip bank's range.
    for (int a = 0; a <= 141; ++a) {
        const int32_t la = cstm_chip_type_sprite(a, false);
        // The shared icon is in another bank and would break both the range and the uniqueness
        // check. It needs no such skip in the inner loop, where it can never equal a large icon of
        // the chip bank.
        if (la == 0x21266) continue;
        EXPECT_GE(la & 0xFFFF, 97);
        // The bounds are on the large icon's index: type 141's 0x188 is 392, the upper end. A
        // stray -1 would fail here too, its low half being 65535.
        EXPECT_LE(la & 0xFFFF, 392);
        for (int b = a + 1; b <= 141; ++b) EXPECT_NE(la, cstm_chip_type_sprite(b, false)) << a << " " << b;
    }
    // The plates do not follow the class number in one run: from class 0 to 5 the id falls, from
    // 35 to 45 it rises by ten. Classes outside the range take the nearest end, so 99 draws the
    // plate of 45 and -3 that of 0.
    EXPECT_EQ(cstm_class_plate_sprite(0), 0x20107u);
    EXPECT_EQ(cstm_class_plate_sprite(5), 0x20101u);
    EXPECT_EQ(cstm_class_plate_sprite(35), 0x200EDu);
    EXPECT_EQ(cstm_class_plate_sprite(45), 0x200F7u);
    EXPECT_EQ(cstm_class_plate_sprite(99), 0x200F7u);
    EXPECT_EQ(cstm_class_plate_sprite(-3), 0x20107u);
}

namespace {
// Has static storage so that the import below, a lambda without captures, can hand out its
// address. The position in this array is the entry number the cases use: 4 is the token 30 trade.
const CstmTradeEntry kTrades[] = {{1, 3021, 0}, {2, 1, 0}, {2, 2, 0}, {3, 5, 0}, {4, 30, 0}};
}  // namespace

TEST_F(CstmTest, ExchangeWindowTextsAndKindIcons) {
    cstm_imports().trade_list = [](const CstmTradeEntry** out) {
        *out = kTrades;
        // Must equal the number of entries in kTrades, as the list's reader has no other way to
        // know its length.
        return 5;
    };
    gen_param_live()[109] = 31;  // the token limit
    for (int i = 1; i < 35; ++i) {  // the counter records: one of token 29 or 100 game points
        MaterialDesc& m = material(i);
        // Only the last record has a different name, so CounterName 99 shows that it was held at
        // 34.
        m.name = i == 34 ? "上級シード" : "鋼材";
        m.rank = 29;
        m.amount = 1;
        m.value = 100;
    }
    // Comes after the import, the limit and the records are in place, so that the list is built
    // from them. The count is asserted next because the cases index into the list.
    cstm_exchange_list_build();
    ASSERT_EQ(cstm_exchange_count(), 5);
    const struct {
        CstmText kind;
        uintptr_t value;
        const char* want;
    } cases[] = {
        {CstmText::ExchangeQuestion, 0, "選択中のアイテムを交換します。\nシードを消費しますが、よろしいですか？"},
        {CstmText::ExchangeQuestion, 4, "GPを消費してシードを購入します。\nよろしいですか？"},
        {CstmText::ExchangeQuestion, 9, "<none>"},
        {CstmText::DailyLimit, 3, "本日の残り購入可能数：\x1b" "c#0xffda0000\x1b?-1\x1d" "3\x1b?0\x1d"},
        {CstmText::CounterName, 99, "上級シード"},  // clamped to 34
        {CstmText::CounterNameAmount, pack(12, 5),
         "鋼材×\x1b" "c#0xffffd800\x1b?-1\x1d\x1bZ24\x1bz24\x1d\x1bY-10\x1d" "12\x1b?0\x1d"},
        {CstmText::ItemName, 134, "---"},  // a robot part has no such name
        {CstmText::ItemName, 0, "---"},
        {CstmText::ItemName, 221, "---"},  // a colour the item name table leaves unnamed
        {CstmText::WeaponName, 134, "<none>"},
    };
    for (const auto& c : cases) EXPECT_EQ(text_of(c.kind, c.value), c.want) << int(c.kind) << " " << c.value;
    EXPECT_EQ(cstm_exchange_kind_sprite(0), 0xB049B);
    EXPECT_EQ(cstm_exchange_kind_sprite(1), 0xB0497);  // box value 1
    EXPECT_EQ(cstm_exchange_kind_sprite(3), 0xB0497);  // counter 5 is no token
    EXPECT_EQ(cstm_exchange_kind_sprite(4), 0xB049C);  // token 30
    EXPECT_EQ(cstm_exchange_kind_sprite(7), -1);
}

// The demo chip bank holds every type's icons where the chip nodes look for them, and the
// rarity star: a chip slot, a list row and the results' chip window draw pictures, not nothing.
TEST(CstmChipIcons, EveryTypesIconsAndTheStarAreInTheChipBank) {
    SprWriteBank bank = spr_demo_bank(CSTM_DEMO_CHIP_BANK);
    ASSERT_TRUE(cstm_demo_add_chip_icons(bank));
    // Gives null for an id of another bank, an index past the end or an empty record of zero
    // width, so that a non-null result means there is a picture to draw. The pointers stay valid
    // because nothing is added to the bank after this.
    auto record = [&](uint32_t id) -> const SprWriteSprite* {
        const size_t at = id & 0xFFFFu;
        return int(id >> 16) == CSTM_DEMO_CHIP_BANK && at < bank.sprites.size() && bank.sprites[at].width > 0 ? &bank.sprites[at]
                                                                                                          : nullptr;
    };
    const SprWriteSprite* star = record(CSTM_DEMO_CHIP_STAR);
    ASSERT_NE(star, nullptr);
    EXPECT_EQ(star->name, "cstm_chip_star");
    int small = 0, large = 0;
    for (int t = 0; t < 142; ++t)
        for (bool is_small : {true, false}) {
            const int32_t id = cstm_chip_type_sprite(t, is_small);
            // The sign is tested first, before the id is split as an unsigned value. The shared
            // icon 0x21266 has 2 in its upper half and is passed over here.
            if (id < 0 || int(uint32_t(id) >> 16) != CSTM_DEMO_CHIP_BANK) continue;  // the shared "no type" icon
            const SprWriteSprite* s = record(uint32_t(id));
            ASSERT_NE(s, nullptr) << "type " << t << (is_small ? " small" : " large");
            // Searching backwards from position 0 can match only at the start, so this tests the
            // prefix.
            EXPECT_EQ(s->name.rfind("cstm_chip_", 0), 0u) << t;
            // Its own picture unless an id it shares went to the star or a small icon first.
            char own[32];
            // Type 7 would be cstm_chip_s007 small and cstm_chip_l007 large.
            std::snprintf(own, sizeof own, "cstm_chip_%c%03d", is_small ? 's' : 'l', t);
            if (s->name == own) ++(is_small ? small : large);
        }
    // Lower bounds and not exact counts, because an id used twice holds one picture and the other
    // user is not counted.
    EXPECT_GE(small, 130) << "small icons of their own";
    EXPECT_GE(large, 100) << "large icons of their own";
}
