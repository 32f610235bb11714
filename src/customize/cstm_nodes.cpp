// Node draw callbacks of the customise layouts (see cstm_nodes.h).
#include "customize/chip_table.h"
#include "customize/cstm_nodes.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "arms/armstable.h"
#include "customize/cstm_demo_layout.h"
#include "customize/cstm_records.h"
#include "customize/cstm_nodes_internal.h"
#include "customize/cstm_shared.h"
#include "customize/cstm_table.h"
#include "customize/shop.h"
#include "ui2d/aet_obj.h"
#include "render/spr.h"
#include "render/spr_queue.h"
#include "render/spr_shapes.h"
#include "ui2d/spr_text.h"
#include "ui2d/txt.h"

namespace {

// Keeping the control bytes in macros of their own separates them from the next letter. In a
// single literal, "\x1bC" would read the C as a further hex digit and give a different character.
#define ESC "\x1b"
#define GS "\x1d"

const char* const kBalloons[14] = {
    "カスタマイズモードを選択してください。",
    "装備している武器・機体パーツの一覧だよ。\n変更したいものをタッチで選択してね。",
    "パーツを選択して「装備変更」をタッチすれば、\nパーツを切り替えることができるよ！",
    "武器を選択して「装備変更」をタッチすれば、\n武器を切り替えることができるよ！",
    "(仮)チップカスタマイズ時のメッセージ",
    "(仮)要請兵器カスタマイズ時のメッセージ",
    "購入したい武器、機体パーツの種類を選んでくれ。",
    "機体パーツを買いたければ、タッチでパーツを\n選択してから「購入」を押すんだ。",
    "武器を買いたければ、タッチで武器を選択してから\n「購入」を押すんだ。",
    "(仮)チップ開発時のメッセージ",
    "部位ごとに装着したいカラーを選んでね。\n決まったら「確定」をタッチ！",
    "部位ごとに装着するアイテムを選択してください。\n「確定」で選択中のアイテムを装着します。",
    "欲しいアイテムをタッチで選択して、\n「交換」を押してください。",
    "(仮)チップカスタマイズ時のメッセージ",
};
const char* const kPartBuy[4] = {"頭部パーツ購入", "胴体パーツ購入", "腕部パーツ購入", "脚部パーツ購入"};
const char* const kArmsBuy[4] = {"主武器購入", "副武器購入", "補助装備購入", "特別装備購入"};
const char* const kClassNames[4] = {"強襲兵装", "重火力兵装", "遊撃兵装", "支援兵装"};
// Indexed by the SetBonus value, which is clamped to 0..21, so the table must keep 22 entries.
const char* const kParamNames[22] = {"重量",     "装甲",     "射撃補正", "索敵",     "ロックオン", "DEF回復",
                                     "ブースター", "SP供給率", "エリア移動", "DEF耐久", "反動吸収", "リロード",
                                     "武器変更", "予備弾数", "予備弾倉", "歩行",     "ダッシュ",   "通常移動",
                                     "高速移動", "加速",     "重量耐性", "チップ容量"};
const char* const kGpNotices[2] = {"変更したエンブレムと\nペイントを確定させるには\n別途%dGPが必要です。",
                                   "変更したキャラクターアイテムを\n確定させるには別途%dGPが必要です。"};
const char* const kFamilies[4] = {"鋼材", "エネルギー", "希少金属", "集積回路"};
// A format string, not plain text: it needs exactly one int argument, the count shown inside the
// markup.
const char* const kBoxed = ESC "B!1.0f" ESC "b#0x7f000000" GS ESC "C#0xffffffff" ESC "?-1" GS "%d" ESC "?0" GS;

const uint32_t kCountDigits[11] = {0xB0161, 0xB0162, 0xB0163, 0xB0164, 0xB0165, 0xB0166,
                                   0xB0167, 0xB0168, 0xB0169, 0xB016A, 0xB00C2};

// Layout callbacks receive a single word, so many nodes pack two 16-bit values into it. For
// 0x00050002 the low half is 2 and the high half 5, which the Page kind prints as "2/5".
int lo16(uintptr_t v) { return int(uint32_t(v) & 0xFFFF); }
int hi16(uintptr_t v) { return int((uint32_t(v) >> 16) & 0xFFFF); }

// Rejects numbers outside 1..34 before the lookup. A false result means out must not be read.
bool counter(int m, CstmCounterInfo* out) {
    return m >= 1 && m <= 34 && cstm_counter_info_of_material(m, out);
}

// A count of zero is written plainly, any other count in the boxed markup. The second part is
// appended only if the label fitted, so the remaining size cannot wrap.
bool boxed_count(const char* label, int count, char* out, size_t cap) {
    if (count == 0) std::snprintf(out, cap, "%s×%d", label, count);
    else {
        const int n = std::snprintf(out, cap, "%s×", label);
        if (n > 0 && size_t(n) < cap) std::snprintf(out + n, cap - size_t(n), kBoxed, count);
    }
    return true;
}

bool draw_text(SprDraw* s, CstmText kind, uintptr_t value) { return cstm_node_draw_text(s, kind, value); }

bool swap(SprDraw* s, uint32_t sprite) { return spr_draw_swap_centred(s, sprite, 0.0f); }

}  // namespace

// Turns a value into text with cstm_node_text, then draws it in the style of its kind. The result
// tells the layout whether the node has been dealt with: true suppresses the placeholder, false
// lets the layout draw it.
bool cstm_node_draw_text(SprDraw* s, CstmText kind, uintptr_t value) {
    char text[512];
    uint32_t colour = 0;
    if (!cstm_node_text(kind, value, text, sizeof text, &colour)) {
        // Nothing to draw: these leave the placeholder to the layout, the others hide it.
        return !(kind == CstmText::MaterialName || kind == CstmText::MaterialFamily || kind == CstmText::MaterialValue ||
                 kind == CstmText::MaterialRarity || kind == CstmText::ExchangeDeadline ||
                 kind == CstmText::MaterialText || kind == CstmText::AvatarPartName || kind == CstmText::VoiceName);
    }
    const CstmTextStyle st = cstm_node_style(kind);
    // A negative reset_font leaves the current font and spacing alone. Otherwise both are set
    // before the draw below, which depends on them.
    if (st.reset_font >= 0) {
        txt_reset(st.reset_font);
        txt_set_spacing(st.spacing[0], st.spacing[1]);
    }
    // A colour chosen by cstm_node_text also forces this direct path, as the layout's own text
    // callback takes no colour. Zero stands for "not set" in both fields: font 0 becomes 10 and
    // colour 0 becomes the style's colour.
    if (st.explicit_text || colour) return spr_draw_text(st.font ? st.font : 10, text, s, st.size, colour ? colour : st.colour, st.align, 0);
    return aet_node_text_callback(s, reinterpret_cast<uintptr_t>(text));
}

// Converts frames at 60 per second to whole seconds, rounding down: 119 frames give 1. Negative
// counts give 0 and long ones stop at 99, which keeps the display to two figures.
int cstm_node_count_seconds(int32_t frames) {
    const int n = int(float(frames) * (1.0f / 60.0f));
    return std::clamp(n, 0, 99);
}

// Writes the text of one node, reading value according to kind: a number, packed halves or bytes,
// float bits or a pointer. False means there is nothing to show. Colour is written by a few kinds
// alone, so the caller must set it to 0 beforehand.
bool cstm_node_text(CstmText kind, uintptr_t value, char* out, size_t cap, uint32_t* colour) {
    if (!out || cap == 0) return false;
    out[0] = 0;
    // Takes the low 32 bits as signed, so a word of 0xFFFFFFFF arrives as -1 and fails the range
    // checks below.
    const int v = int(int32_t(uint32_t(value)));
    switch (kind) {
    case CstmText::Balloon:
        if (v < 0 || v > 13) return false;
        std::snprintf(out, cap, "%s", kBalloons[v]);
        return true;
    case CstmText::PartBuyLabel:
    case CstmText::ArmsBuyLabel:
    case CstmText::WeaponClassName: {
        // One check serves three tables, so each of them must keep four entries.
        if (v < 0 || v > 3) return false;
        const char* const* t = kind == CstmText::PartBuyLabel ? kPartBuy : kind == CstmText::ArmsBuyLabel ? kArmsBuy : kClassNames;
        std::snprintf(out, cap, "%s", t[v]);
        return true;
    }
    case CstmText::Number: std::snprintf(out, cap, "%d", v); return true;
    case CstmText::Gp: std::snprintf(out, cap, "%dGP", v); return true;
    case CstmText::Percent: {
        float ratio;
        const uint32_t bits = uint32_t(value);
        // The word carries the bit pattern of a float, not a number to convert. For example
        // 0x3F000000 is 0.5 and prints as 50.0.
        std::memcpy(&ratio, &bits, sizeof ratio);
        std::snprintf(out, cap, "%.1f％", double(ratio) * 100.0);
        return true;
    }
    case CstmText::Page:
        std::snprintf(out, cap, "%d/%d", lo16(value), hi16(value));
        // Grey when there are fewer than two pages, as there is nowhere to turn to.
        if (colour) *colour = hi16(value) < 2 ? 0xFF888888u : 0xFFFFFFFFu;
        return true;
    case CstmText::StockCount:
    case CstmText::StockCountDev: {
        const int k = int16_t(lo16(value)), count = hi16(value);
        // Decides between a plain number of kinds and a boxed count. StockCount uses the plain
        // form for k 1 alone; StockCountDev uses the boxed form for 4 to 6 alone, with its own
        // label for 6. So k 5 with count 3 is boxed under StockCountDev, while k 2 gives "3種類".
        if (kind == CstmText::StockCount ? k == 1 : (k < 4 || k > 6)) {
            std::snprintf(out, cap, "%d種類", count);
            return true;
        }
        return boxed_count(kind == CstmText::StockCountDev && k == 6 ? "開発可" : "購入可", count, out, cap);
    }
    case CstmText::GpNotice:
        // The low half picks the sentence and the high half is the fee: 0x01F40001 gives the
        // second notice with 500GP. Any low half other than 1 uses the first.
        std::snprintf(out, cap, kGpNotices[lo16(value) == 1 ? 1 : 0], hi16(value));
        if (colour) *colour = 0xFFE151A9u;
        return true;
    case CstmText::SetBonus: {
        const int k = int16_t(lo16(value));
        // -1 marks an empty bonus slot. The false result makes cstm_node_draw_text hide the node,
        // since SetBonus is not among the kinds that keep their placeholder.
        if (k == -1) return false;
        std::snprintf(out, cap, hi16(value) == 0 ? "%sUP" : "%sUP＋", kParamNames[std::clamp(k, 0, 21)]);
        return true;
    }
    case CstmText::ChipCapacity: {
        // Three byte values in tenths: u is the cost in use, c the capacity and m the value that c
        // is compared with for its colour. 0x464132 holds 50, 65 and 70 and reads "5/6.5", with
        // the 6.5 in red because 65 is below 70.
        const int u = int(value & 0xFF), c = int((value >> 8) & 0xFF), m = int((value >> 16) & 0xFF);
        int n = std::snprintf(out, cap, "チップ容量 ");
        // Appends to out and adds the wanted length to n, so once the text has been cut, later
        // calls do nothing. Formats with fewer than two conversions ignore the spare arguments.
        auto add = [&](const char* fmt, int a, int b) {
            if (n >= 0 && size_t(n) < cap) n += std::snprintf(out + n, cap - size_t(n), fmt, a, b);
        };
        // The cost turns red when it exceeds the capacity. Its tenths are dropped by the division,
        // while the comparison uses the full values.
        add(c < u ? ESC "C#0xffff0000" ESC "?-1" GS "%d" ESC "?0" GS : "%d", u / 10, 0);
        add("/", 0, 0);
        if (c < m)
            add(ESC "C#0xffff0000" ESC "?-1" GS "%d" ESC "?0" GS ESC "Z9" ESC "z9" GS ESC "Y3" GS ESC "C#0xff7f0000" ESC
                    "?-1" GS ".%d" ESC "?0" GS,
                c / 10, c % 10);
        else
            add("%d" ESC "Z9" ESC "z9" GS ESC "Y3" GS ESC "C#0xff7f7f7f" ESC "?-1" GS ".%d" ESC "?0" GS, c / 10, c % 10);
        if (colour) *colour = 0xFFFFFFFFu;
        return true;
    }
    case CstmText::ChipProgress:
        std::snprintf(out, cap, "%d" ESC "C#0xffffffff" ESC "?-1" GS "/%d" ESC "?0" GS, lo16(value), hi16(value));
        return true;
    case CstmText::ChipCost: {
        CstmChipRow r;
        if (v < 0 || v > 318 || !chip_table_row(v, &r)) return false;
        std::snprintf(out, cap, "%d", r.cost);
        return true;
    }
    case CstmText::MaterialName:
    case CstmText::MaterialFamily:
    case CstmText::MaterialValue:
    case CstmText::MaterialRarity: {
        CstmCounterInfo info;
        if (!counter(v, &info)) return false;
        if (kind == CstmText::MaterialName) {
            if (!info.name) return false;
            std::snprintf(out, cap, "%s", info.name);
        } else if (kind == CstmText::MaterialFamily) {
            // Family -1 has a name of its own and must be tested before the clamp, which would
            // otherwise turn it into family 0.
            std::snprintf(out, cap, "%s系", info.family == -1 ? "シード" : kFamilies[std::clamp<int>(info.family, 0, 3)]);
        } else {
            std::snprintf(out, cap, kind == CstmText::MaterialValue ? "%d" : "レア：%d", int(info.rarity));
        }
        return true;
    }
    case CstmText::ExchangeDeadline: {
        const CstmExchangeEntry* e = cstm_exchange_entry(v);
        if (!e || e->expiry.year == 0) return false;
        // The month is stored from 0, so 11 prints as 12; the day is printed as stored. A year of
        // 0 was taken above as "no deadline".
        std::snprintf(out, cap, "交換期限：%d/%02d/%02d", int(e->expiry.year), int(e->expiry.month) + 1, int(e->expiry.day));
        return true;
    }
    case CstmText::Achievement: {
        // Unlike the other kinds here, value is a pointer to a float that must still be alive when
        // the node is drawn. Null is a valid input and prints the "none" text.
        const float* ratio = reinterpret_cast<const float*>(value);
        if (!ratio) {
            std::snprintf(out, cap, ESC "C#0xffffffff" ESC "?-1" GS "なし" ESC "?0" GS);
            return true;
        }
        const float pct = *ratio * 100.0f;
        // NaN and infinity are replaced by 0 because converting them to int is undefined. The
        // fraction is cut rather than rounded, so 0.995 shows 99 and does not get the colour kept
        // for a full 100.
        const int n = std::isfinite(pct) ? std::clamp(int(pct), 0, 100) : 0;
        if (n < 100) std::snprintf(out, cap, "%d" ESC "Z9" ESC "z9" GS ESC "Y3" GS ESC "?-1" GS "％" ESC "?0" GS, n);
        else std::snprintf(out, cap, ESC "C#0xff00ff18" ESC "?-1" GS "%d" ESC "Z9" ESC "z9" GS ESC "Y3" GS ESC "?-1" GS "％" ESC "?0" GS, n);
        return true;
    }
    default: return cstm_node_text_items(kind, value, out, cap, colour);
    }
}

// ---- sprite callbacks ----------------------------------------------------------------

bool cstm_node_hide(SprDraw*, uintptr_t) { return true; }
// The counterpart of cstm_node_hide: returning false leaves the node to the layout instead of
// suppressing it.
bool cstm_node_blank(SprDraw*, uintptr_t) { return false; }
bool cstm_node_sprite(SprDraw* s, uintptr_t id) { return swap(s, uint32_t(id)); }
bool cstm_node_sprite_plain(SprDraw* s, uintptr_t id) {
    if (!s) return false;
    // Works on a copy so that the caller's draw record keeps its own sprite id; position and the
    // other settings carry over unchanged.
    SprDraw copy = *s;
    copy.sprite_id = uint32_t(id);
    spr_draw(&copy);
    return true;
}
bool cstm_node_web_brand_icon(SprDraw* s, uintptr_t) { return swap(s, 0xB01A6); }
bool cstm_node_seed_brand_icon(SprDraw* s, uintptr_t) { return swap(s, 0xB01A7); }
bool cstm_node_new_mark(SprDraw* s, uintptr_t) { return cstm_node_sprite_plain(s, 0xB04C9); }
bool cstm_node_emblem_none(SprDraw* s, uintptr_t) { return swap(s, 0xB04FE); }

bool cstm_node_class_icon(SprDraw* s, uintptr_t value) {
    // 46 classes: the icon table runs in these descending and ascending stretches.
    static uint32_t icons[46];
    static bool made = false;
    if (!made) {
        // The stretches hold 5, 10, 5, 5, 5, 5 and 11 ids, 46 in all, and their order is the class
        // order: class 5 is 0x2013A and class 35 is 0x20126. Changing the length of one stretch
        // shifts the icon of each later class.
        int n = 0;
        for (uint32_t id : {0x20140u, 0x2013Fu, 0x2013Eu, 0x2013Du, 0x2013Cu}) icons[n++] = id;
        for (uint32_t id = 0x2013A; id >= 0x20131; --id) icons[n++] = id;
        for (uint32_t id = 0x20125; id >= 0x20121; --id) icons[n++] = id;
        for (uint32_t id = 0x2014C; id >= 0x20148; --id) icons[n++] = id;
        for (uint32_t id = 0x20151; id >= 0x2014D; --id) icons[n++] = id;
        for (uint32_t id = 0x20145; id >= 0x20141; --id) icons[n++] = id;
        for (uint32_t id = 0x20126; id <= 0x20130 && n < 46; ++id) icons[n++] = id;
        made = true;
    }
    // Values out of range take the nearest end: -1 draws the icon of class 0 and 50 that of class
    // 45.
    const int cls = std::clamp(int(int32_t(uint32_t(value))), 0, 45);
    return swap(s, icons[cls]);
}

bool cstm_node_voice_pitch_icon(SprDraw* s, uintptr_t item) {
    static const uint32_t kIcons[9] = {0xB00F8, 0xB00F7, 0xB00F6, 0xB00F5, 0xB00F4, 0xB00F9, 0xB00FA, 0xB00FB, 0xB00FC};
    const CustomItem* it = cstm_get_item(uint32_t(item) & 0xFFFF);
    // An unknown item or one that is not a voice returns true, so the node is hidden rather than
    // showing its placeholder icon.
    if (!it || (it->kind_word & CSTM_KIND_MASK) != CSTM_KIND_VOICE) return true;
    // The pitch level is signed, hence the cast before the clamp. Level -4 uses the first icon and
    // level 0 the fifth, so the table runs from lowest to highest.
    const int pitch = std::clamp(int(int32_t(it->kind_value)), -4, 4);
    return swap(s, kIcons[pitch + 4]);
}

bool cstm_node_material_icon(SprDraw* s, uintptr_t counter_index) {
    CstmCounterInfo info;
    // The range check runs first, so info.icon is read only after a successful lookup. A negative
    // icon means there is no sprite, and false leaves the node to the layout.
    if (!counter(int(counter_index), &info) || info.icon < 0) return false;
    return cstm_node_sprite_plain(s, uint32_t(info.icon));
}

bool cstm_node_exchange_icon(SprDraw* s, uintptr_t index) {
    // Entries of any type but 1 are hidden here; types 3 and 4 are drawn by
    // cstm_node_exchange_counter_icon.
    if (cstm_exchange_type(int(index)) != 1) return true;
    const int32_t icon = cstm_exchange_icon_sprite(int(index));
    return icon < 0 ? true : swap(s, uint32_t(icon));
}

// ---- number callbacks ----------------------------------------------------------------

bool cstm_node_count_digits(SprDraw* s, uintptr_t frames) {
    if (!s) return false;
    // The seconds come already limited to 0..99, which suits the two-figure format: 5 seconds are
    // written as "05".
    spr_draw_number(s, cstm_node_count_seconds(int32_t(uint32_t(frames))), "%02d", -33.0f, kCountDigits);
    return true;
}

bool cstm_node_weight_diff(SprDraw* s, uintptr_t value) {
    static const uint32_t kUp[11] = {0xB00B7, 0xB00B8, 0xB00B9, 0xB00BA, 0xB00BB, 0xB00BC, 0xB00BD, 0xB00BE, 0xB00BF, 0xB00C0, 0xB00B6};
    static const uint32_t kDown[11] = {0xB00C2, 0xB00C3, 0xB00C4, 0xB00C5, 0xB00C6, 0xB00C7, 0xB00C8, 0xB00C9, 0xB00CA, 0xB00CB, 0xB00C1};
    static const uint32_t kZero[11] = {0xB00C2, 0xB00C3, 0xB00C4, 0xB00C5, 0xB00C6, 0xB00C7, 0xB00C8, 0xB00C9, 0xB00CA, 0xB00CB, 0xB00CC};
    if (!s) return false;
    const int d = int32_t(uint32_t(value));
    // The digits stand a digit's width apart (with no advance they were all drawn on one spot).
    spr_draw_number(s, d < 0 ? -d : d, ":%d", CSTM_DEMO_WEIGHT_DIGIT_W, d > 0 ? kUp : d < 0 ? kDown : kZero);
    return true;
}

bool cstm_node_seed_count(SprDraw* s, uintptr_t value) {
    static const uint32_t kSeed[11] = {0xB041D, 0xB041E, 0xB041F, 0xB0420, 0xB0421, 0xB0422, 0xB0423, 0xB0424, 0xB0425, 0xB0426, 0xB0427};
    static const uint32_t kSelected[11] = {0xB0410, 0xB0411, 0xB0412, 0xB0413, 0xB0414, 0xB0415, 0xB0416, 0xB0417, 0xB0418, 0xB0419, 0xB041B};
    if (!s) return false;
    // Each figure one digit's width on from the last, so "×12" reads as such.
    const uint32_t* set = hi16(value) ? kSelected : kSeed;
    // The step is the width of the set's first sprite, so the sprites of a set should be equally
    // wide. The low half is the signed count, and any non-zero high half selects the second set.
    spr_draw_number(s, int16_t(lo16(value)), ":%d", float(spr_get_width(set[0])), set);
    return true;
}

// ---- text callbacks -------------------------------------------------------------------

bool cstm_node_balloon(SprDraw* s, uintptr_t v) { return draw_text(s, CstmText::Balloon, v); }
// A layout callback gets just the draw record and one word, so the text kind cannot be passed in
// and each wrapper fixes it. The packing of the word is set by the matching case in
// cstm_node_text.
bool cstm_node_part_buy_label(SprDraw* s, uintptr_t v) { return draw_text(s, CstmText::PartBuyLabel, v); }
bool cstm_node_arms_buy_label(SprDraw* s, uintptr_t v) { return draw_text(s, CstmText::ArmsBuyLabel, v); }
bool cstm_node_weapon_class_name(SprDraw* s, uintptr_t v) { return draw_text(s, CstmText::WeaponClassName, v); }
bool cstm_node_number(SprDraw* s, uintptr_t v) { return draw_text(s, CstmText::Number, v); }
bool cstm_node_number2(SprDraw* s, uintptr_t v) { return draw_text(s, CstmText::Number, v); }
bool cstm_node_number3(SprDraw* s, uintptr_t v) { return draw_text(s, CstmText::Number, v); }
bool cstm_node_gp(SprDraw* s, uintptr_t v) { return draw_text(s, CstmText::Gp, v); }
bool cstm_node_percent(SprDraw* s, uintptr_t v) { return draw_text(s, CstmText::Percent, v); }
bool cstm_node_page(SprDraw* s, uintptr_t v) { return draw_text(s, CstmText::Page, v); }
bool cstm_node_stock_count(SprDraw* s, uintptr_t v) { return draw_text(s, CstmText::StockCount, v); }
bool cstm_node_stock_count_dev(SprDraw* s, uintptr_t v) { return draw_text(s, CstmText::StockCountDev, v); }
bool cstm_node_gp_notice(SprDraw* s, uintptr_t v) { return draw_text(s, CstmText::GpNotice, v); }
bool cstm_node_set_bonus(SprDraw* s, uintptr_t v) { return draw_text(s, CstmText::SetBonus, v); }
bool cstm_node_chip_capacity(SprDraw* s, uintptr_t v) { return draw_text(s, CstmText::ChipCapacity, v); }
bool cstm_node_chip_progress(SprDraw* s, uintptr_t v) { return draw_text(s, CstmText::ChipProgress, v); }
bool cstm_node_chip_cost(SprDraw* s, uintptr_t v) { return draw_text(s, CstmText::ChipCost, v); }
bool cstm_node_material_name(SprDraw* s, uintptr_t v) { return draw_text(s, CstmText::MaterialName, v); }
bool cstm_node_material_family(SprDraw* s, uintptr_t v) { return draw_text(s, CstmText::MaterialFamily, v); }
bool cstm_node_material_value(SprDraw* s, uintptr_t v) { return draw_text(s, CstmText::MaterialValue, v); }
bool cstm_node_material_rarity(SprDraw* s, uintptr_t v) { return draw_text(s, CstmText::MaterialRarity, v); }
bool cstm_node_exchange_deadline(SprDraw* s, uintptr_t v) { return draw_text(s, CstmText::ExchangeDeadline, v); }
bool cstm_node_achievement(SprDraw* s, uintptr_t v) { return draw_text(s, CstmText::Achievement, v); }

// ---- sprites from the arms table, colours, exchange counters, skin marks ------------------

namespace {

// The arms id of a weapon item (kind 0x40), -1 for other items and for "no arms" (1011).
int arms_of(uintptr_t value) {
    const CustomItem* it = cstm_get_item(uint32_t(value) & 0xFFFF);
    // Callers must test for -1 before using the result as an arms id. Besides other kinds of item,
    // 1011 is turned away here, ahead of the limit below that would make it 1010.
    if (!it || (it->kind_word & CSTM_KIND_MASK) != CSTM_KIND_ARMS || it->kind_value == 1011) return -1;
    return int(std::min<uint32_t>(it->kind_value, 1010));
}

// The first of four flag bits set (from `first` upwards), -1 when none.
int first_bit(uint32_t flags, uint32_t first) {
    // The lowest set bit wins if several are set: with first 0x10, flags 0x60 give 1.
    for (int i = 0; i < 4; ++i)
        if (flags & (first << i)) return i;
    return -1;
}

// Shared by the class and category icons: finds the weapon's bit in a group of four flags and
// draws the icon at that position. Items that are not weapons, and weapons with none of the four
// bits, return true and so show nothing.
bool arms_flag_icon(SprDraw* s, uintptr_t value, uint32_t first, const uint32_t icons[4]) {
    const int arms = arms_of(value);
    if (arms < 0) return true;
    const int k = first_bit(arms_info_flags(arms), first);
    return k < 0 ? true : swap(s, icons[k]);
}

// Skin marks: per avatar character, the sub values that carry a mark, in mark order.
const int32_t kSkinSubs[21][9] = {
    {0, 1, 2, 82, 83, 186, 267, 268, 269},
    {1165, 1166, 1167, 1247, 1248, 1351, 1432, 1433, 1434},
    {2330, 2331, 2332, 2412, 2413, 2516, 2597, 2598, 2599},
    {3495, 3496, 3497, 3577, 3578, 3681, 3762, 3763, 3764},
    {4660, 4661, 4662, 4742, 4743, 4846, 4927, 4928, 4929},
    {5825, -1, -1, -1, -1, -1, -1, -1, -1},
    {5826, 5827, 5828, 5908, 5909, 6012, 6093, 6094, 6095},
    {6991, 6992, 6993, 7073, 7074, 7177, 7258, 7259, 7260},
    {8156, 8157, 8158, 8238, 8239, 8342, 8423, 8424, 8425},
    {9321, 9322, 9323, 9403, 9404, 9507, 9588, 9589, 9590},
    {10486, 10487, 10488, 10568, 10569, 10672, 10753, 10754, 10755},
    {11651, 11652, 11653, 11733, 11734, 11837, 11918, 11919, 11920},
    {12816, 12817, 12818, 12898, 12899, 13002, 13083, 13084, 13085},
    {13981, 13982, 13983, 14063, 14064, 14167, 14248, 14249, 14250},
    {15146, 15147, 15148, -1, -1, -1, -1, -1, -1},
    {15150, 15151, 15152, 15153, -1, -1, -1, -1, -1},
    {15154, 15155, 15156, 15157, 15158, -1, -1, -1, -1},
    {15159, 15160, -1, -1, -1, -1, -1, -1, -1},
    {15162, -1, -1, -1, -1, -1, -1, -1, -1},
    {15163, -1, -1, -1, -1, -1, -1, -1, -1},
    {15164, -1, -1, -1, -1, -1, -1, -1, -1},
};

}  // namespace

// Finds the mark of an avatar item for one character, or -1 if it has none. The caller must pass
// the character the item belongs to, as just that row is searched.
int32_t cstm_skin_mark_sprite(uint32_t item, int chara) {
    const CustomItem* it = cstm_get_item(item);
    if (!it || chara < 0 || chara > 20) return -1;
    const int32_t sub = int32_t(it->kind_value);
    // The column found decides the sprite, so the order within a row matters as much as its
    // values: for character 0, value 82 is in column 3 and gives 0xB0102.
    for (int j = 0; j < 9; ++j) {
        const int32_t want = kSkinSubs[chara][j];
        if (want < 0) return -1;  // an empty entry ends the search
        if (want != sub) continue;
        // Characters 10 and 11 have the marks of columns 0 and 5 exchanged: column 0 takes
        // 0xB0104, which is the usual sprite of column 5, and column 5 takes 0xB00FF.
        if ((chara == 10 || chara == 11) && (j == 0 || j == 5)) return j == 0 ? 0xB0104 : 0xB00FF;
        return int32_t(0xB00FF + j);
    }
    return -1;
}

bool cstm_node_sprite_placed(SprDraw* s, uintptr_t id) { return cstm_node_sprite_plain(s, id); }
bool cstm_node_sprite_at_node(SprDraw* s, uintptr_t id) { return aet_node_draw_sprite(nullptr, s, uint32_t(id)); }

bool cstm_node_arms_icon(SprDraw* s, uintptr_t item) {
    const int arms = arms_of(item);
    return arms < 0 ? true : swap(s, arms_info_icon(arms));
}

bool cstm_node_arms_stars(SprDraw* s, uintptr_t item) {
    const int arms = arms_of(item);
    if (arms < 0 || !s) return true;
    // Limits the rating to 0..10 copies whatever the record holds.
    const int stars = std::clamp<int>(get_arms_record(arms, false).stars, 0, 10);
    const float width = float(spr_get_width(0x20290));
    // The first star sits at the node's own place and each further one a sprite width along, so
    // three stars have offsets of 0, 1 and 2 widths.
    for (int i = 0; i < stars; ++i) spr_draw_swap_centred(s, 0x20290, width * float(i));
    return true;
}

bool cstm_node_arms_class_icon(SprDraw* s, uintptr_t item) {
    // In order of the flag bits 0x1, 0x2, 0x4 and 0x8.
    static const uint32_t k[4] = {0xB0434, 0xB0435, 0xB0436, 0xB0437};
    return arms_flag_icon(s, item, 0x1, k);
}
bool cstm_node_arms_class_label(SprDraw* s, uintptr_t item) {
    static const uint32_t k[4] = {0xB0438, 0xB0439, 0xB043A, 0xB043B};
    return arms_flag_icon(s, item, 0x1, k);
}
bool cstm_node_arms_category_en(SprDraw* s, uintptr_t item) {
    // In order of the flag bits 0x10, 0x20, 0x40 and 0x80. The sprite ids do not rise in that
    // order, so bit 0x40 takes the lowest id; do not sort them.
    static const uint32_t k[4] = {0xB043D, 0xB043F, 0xB043C, 0xB043E};
    return arms_flag_icon(s, item, 0x10, k);
}
bool cstm_node_arms_category_name(SprDraw* s, uintptr_t item) {
    static const uint32_t k[4] = {0xB0441, 0xB0443, 0xB0440, 0xB0442};
    return arms_flag_icon(s, item, 0x10, k);
}

bool cstm_node_colour_swatch(SprDraw* s, uintptr_t item) {
    const CustomItem* it = cstm_get_item(uint32_t(item) & 0xFFFF);
    // Colour values from 230 up are refused because the sprite id below is found by plain addition
    // and would run past the swatches. Colour 5 gives 0x4001BC.
    if (!it || (it->kind_word & CSTM_KIND_MASK) != CSTM_KIND_COLOUR || it->kind_value >= 230) return true;
    return cstm_node_sprite_plain(s, 0x4001B7u + it->kind_value);
}

bool cstm_node_exchange_counter_icon(SprDraw* s, uintptr_t index) {
    const int type = cstm_exchange_type(int(index));
    CstmCounterInfo info;
    // The order of the tests matters: info is filled by the counter lookup and must not be read
    // unless that succeeded. Whatever fails hides the node.
    if ((type != 3 && type != 4) || !counter(cstm_exchange_counter(int(index)), &info) || info.icon < 0) return true;
    return cstm_node_sprite_plain(s, uint32_t(info.icon));
}

bool cstm_node_avatar_slot_mark(SprDraw* s, uintptr_t value) {
    // The item id is in the high half and the character in the low half: 0x00120003 asks for item
    // 0x12 on character 3.
    const int32_t sprite = cstm_skin_mark_sprite(uint32_t(value >> 16) & 0xFFFF, int(value & 0xFFFF));
    // An item without a mark returns false, unlike the weapon icons above, so the node is left to
    // the layout.
    return sprite < 0 ? false : aet_node_draw_sprite(nullptr, s, uint32_t(sprite));
}

bool cstm_node_arms_type_icon(SprDraw* s, uintptr_t item) {
    const int arms = arms_of(item);
    // The arms id is tested before the record lookup, so -1 never reaches it. A null family, from
    // either source, leads to the hidden result below.
    const ArmsFamily* f = arms < 0 ? nullptr : arms_family(get_arms_record(arms, false).family);
    return f ? swap(s, f->icon) : true;
}

bool cstm_node_arms_type_name(SprDraw* s, uintptr_t item) {
    const int arms = arms_of(item);
    const ArmsFamily* f = arms < 0 ? nullptr : arms_family(get_arms_record(arms, false).family);
    // The callback gets the family's own name pointer, with no copy made. A family without a name
    // is treated like a missing one and hides the node.
    return f && f->name ? aet_node_text_callback(s, reinterpret_cast<uintptr_t>(f->name)) : true;
}
