// The texts the customise node callbacks draw, by value: packed pairs, clamps, the
// printer's colour spans and the values that draw nothing.
#include "customize/cstm_nodes.h"

#include <string>

#include "customize/shop.h"
#include "cstm_fixture.h"

namespace {

std::string text_of(CstmText k, uintptr_t v, uint32_t* colour = nullptr, bool* drawn = nullptr) {
    char out[512];
    const bool ok = cstm_node_text(k, v, out, sizeof out, colour);
    if (drawn) *drawn = ok;
    return ok ? std::string(out) : std::string("<none>");
}

constexpr uint32_t pack(int hi, int lo) { return uint32_t(hi) << 16 | (uint32_t(lo) & 0xFFFF); }

}  // namespace

TEST_F(CstmTest, NodeTextsByValue) {
    CstmLinks l;
    l.counter_info = [](int index, CstmCounterInfo* out) {
        out->name = "鋼材A";
        out->family = int8_t(index == 30 ? -1 : 7);
        out->rarity = 3;
        return true;
    };
    cstm_set_links(l);
    const float full = 1.0f, part = 0.456f;
    const struct {
        CstmText kind;
        uintptr_t value;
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
    for (const auto& c : cases) EXPECT_EQ(text_of(c.kind, c.value), c.want) << int(c.kind) << " " << c.value;
}

TEST(CstmNodes, PageGreyBelowTwoPagesAndNoticeColour) {
    uint32_t colour = 0;
    EXPECT_EQ(text_of(CstmText::Page, pack(1, 1), &colour), "1/1");
    EXPECT_EQ(colour, 0xFF888888u);
    EXPECT_EQ(text_of(CstmText::Page, pack(3, 2), &colour), "2/3");
    EXPECT_EQ(colour, 0xFFFFFFFFu);
    EXPECT_EQ(text_of(CstmText::GpNotice, pack(100, 1), &colour),
              "変更したキャラクターアイテムを\n確定させるには別途100GPが必要です。");
    EXPECT_EQ(colour, 0xFFE151A9u);
}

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
    ASSERT_TRUE(cstm_table_install(t));
    const struct {
        uint32_t item;
        int chara;
        int32_t sprite;
    } cases[] = {{18500, 0, 0xB0103}, {18500, 1, -1}, {18501, 10, 0xB0104}, {18502, 10, 0xB00FF},
                 {18503, 14, -1},     {18500, 21, -1}, {0, 0, -1}};
    for (const auto& c : cases) EXPECT_EQ(cstm_skin_mark_sprite(c.item, c.chara), c.sprite) << c.item << "/" << c.chara;
}
