// Node callbacks that read item data, the chip table, emblems, avatars and the windows'
// row records (see cstm_nodes.h), and the text style each text callback fixes.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "arms/armsparam.h"
#include "arms/armstable.h"
#include "core/strtbl.h"
#include "customize/chip_table.h"
#include "customize/cstm_records.h"
#include "customize/cstm_nodes.h"
#include "customize/cstm_nodes_internal.h"
#include "customize/cstm_shared.h"
#include "customize/cstm_sheet.h"
#include "customize/cstm_table.h"
#include "customize/shop.h"
#include "model/avatar.h"
#include "model/emblem.h"
#include "model/robparts.h"
#include "ui2d/spr_text.h"
#include "ui2d/txt.h"
#include "ui2d/aet_obj.h"
#include "render/spr.h"
#include "render/spr_queue.h"
#include "render/spr_shapes.h"

// Turns a node's 32-bit or pointer value into the text, icon or group of sprites drawn at that
// node. Text callbacks pass their kind to one shared drawing routine. For these kinds the string
// comes from a switch that looks up item, chip, emblem and row records, and a second switch
// supplies font, size and alignment. Sprite callbacks resolve the value to a sprite id or a row of
// offsets and draw at once. Lookups are bounds-checked first, and a value that resolves to nothing
// usually draws nothing. Temporary emblem and avatar instances are released within the call that
// obtained them.
#define ESC "\x1b"
// ESC and GS frame the inline codes placed inside a string. They are separate literals because a
// hex escape takes in every hex digit after it: "\x1b" written straight before a "C" would be read
// as one longer escape.
#define GS "\x1d"

namespace {

const char* const kParamNames[22] = {"重量",     "装甲",     "射撃補正", "索敵",     "ロックオン", "DEF回復",
                                     "ブースター", "SP供給率", "エリア移動", "DEF耐久", "反動吸収", "リロード",
                                     "武器変更", "予備弾数", "予備弾倉", "歩行",     "ダッシュ",   "通常移動",
                                     "高速移動", "加速",     "重量耐性", "チップ容量"};
// Indexed by a chip's action kind after clamping to 0..2.
const char* const kActions[3] = {"アクションボタン", "ジャンプボタン×2", "ダッシュボタン×2"};
// Indexed by a row's mark: 0 cyan, 1 red, 2 white. The white entry also serves larger marks, which
// are clamped to 2.
const uint32_t kRowColours[3] = {0xFF00F0FFu, 0xFFFF0000u, 0xFFFFFFFFu};

// Only the low 16 bits name the item, so a packed value can be passed whole. Returns null both for
// an unknown id and for an item of another kind, which lets callers read kind_value knowing which
// table it indexes.
const CustomItem* item_of_kind(uint32_t id, uint32_t kind) {
    const CustomItem* it = cstm_get_item(id & 0xFFFF);
    return it && (it->kind_word & CSTM_KIND_MASK) == kind ? it : nullptr;
}

// The robot part record of a part item (kind 1), null for others.
const RobPartRow* part_of(uintptr_t value) {
    // Null can also come from the part table itself, so callers test the record and not just the
    // item's kind.
    const CustomItem* it = item_of_kind(uint32_t(value), CSTM_KIND_PART);
    return it ? rob_parts_get(it->kind_value) : nullptr;
}

// The value is read as signed, so 0xFFFFFFFF becomes -1 and is refused before the table is
// touched. A row whose cost is 0 counts as no chip. By then the row may already have been filled,
// so `out` is meaningful only when this returns true.
bool chip_of(uintptr_t value, CstmChipRow* out) {
    const int chip = int(int32_t(uint32_t(value)));
    return chip >= 0 && chip <= 318 && chip_table_row(chip, out) && out->cost != 0;
}

// An emblem definition's display name: the text its fifth word names (its sprite name is
// only the layer's key into the emblem bank); null when it has none.
const char* emblem_name(const EmblemDef* d) { return emblem_def_name(d); }

// The first of the pair's two emblems whose definition is flagged 0x4 and named.
const CustomItem* pair_named(const EmblemItems* p, const char** name) {
    if (!p) return nullptr;
    // item_a is tried before item_b, so when both qualify the first one names the pair. The
    // kind_value check has to come before emblem_def_get, as it is the index into the definitions.
    for (uint16_t id : {p->item_a, p->item_b}) {
        const CustomItem* it = item_of_kind(id, CSTM_KIND_EMBLEM);
        const EmblemDef* d = it && it->kind_value < uint32_t(EMBLEM_DEFS) ? emblem_def_get(int(it->kind_value)) : nullptr;
        const char* n = d && (d->flags & 0x4) ? emblem_name(d) : nullptr;
        if (n) {
            // The name is optional: the rarity text wants only the item and passes null.
            if (name) *name = n;
            return it;
        }
    }
    return nullptr;
}

// A null text returns false and leaves `out` as it was, while an empty string counts as a text and
// returns true. Longer texts are cut to `cap` and still terminated.
bool put(char* out, size_t cap, const char* text) {
    if (!text) return false;
    std::snprintf(out, cap, "%s", text);
    return true;
}

// Wraps the text in codes that colour just this stretch, so differently coloured stretches can
// follow one another in one string. The colour is written as eight hex digits: 0xFFFF0000 becomes
// "C#0xffff0000".
void colour_span(char* out, size_t cap, uint32_t colour, const char* text) {
    std::snprintf(out, cap, ESC "C#0x%08x" ESC "?-1" GS "%s" ESC "?0" GS, colour, text);
}

}  // namespace

// What `value` means depends on the kind: an item id, a chip or entry number, a packed pair or a
// pointer to a record. Nothing here can tell them apart, so a callback bound to the wrong kind
// would have an integer dereferenced as a pointer. `colour` may be null, and some kinds set it
// before they know whether there is a text, so it matters only when the result is true. Kinds
// without a case here return false.
bool cstm_node_text_items(CstmText kind, uintptr_t value, char* out, size_t cap, uint32_t* colour) {
    const int v = int(int32_t(uint32_t(value)));
    switch (kind) {
    case CstmText::PartName: {
        const RobPartRow* p = part_of(value);
        return p && put(out, cap, strtbl_get(uint32_t(p->name)));
    }
    case CstmText::PartSeriesName: {
        const RobPartRow* p = part_of(value);
        // The series indexes the name table, so an out-of-range one yields no text.
        if (!p || p->series >= ROB_SERIES) return false;
        return put(out, cap, rob_parts_series_name(p->series));
    }
    case CstmText::ArmsName: {
        const CustomItem* it = item_of_kind(uint32_t(value), CSTM_KIND_ARMS);
        // Value 1011 has no name to draw. Anything above it is clamped to 1010, the last record
        // asked for.
        if (!it || it->kind_value == 1011) return false;
        return put(out, cap, get_arms_name(int(std::min<uint32_t>(it->kind_value, 1010))));
    }
    case CstmText::ChipDescription: {
        CstmChipRow r;
        if (!chip_of(value, &r)) return false;
        char raw[512];
        // The description is assembled in `raw` first, because its codes are expanded into `out`
        // in a single pass at the end. snprintf returns the length it wanted, not what it wrote,
        // so after a cut `n` can be 512 or more.
        int n = std::snprintf(raw, sizeof raw, "%s", r.name ? r.name : "");
        // Appends one formatted line. Once `n` has reached the buffer size the guard skips further
        // lines; without it, `sizeof raw - n` would wrap to a huge size and the write would land
        // outside the buffer.
        auto add = [&](const char* fmt, auto x) {
            if (n >= 0 && size_t(n) < sizeof raw) n += std::snprintf(raw + n, sizeof raw - size_t(n), fmt, x);
        };
        // The operation line needs both the family bit 0x2 and an action kind other than -1.
        // Without the second test, -1 would be clamped to 0 and show the first action.
        if ((r.family & 0x2) && r.action_kind != -1) add("\n操作：%s", kActions[std::clamp(r.action_kind, 0, 2)]);
        double power = 0;
        // A source of -2 means the chip row holds its own power as a fraction: 0.05 shows as 500.
        // Any other source is an arms record number, and the power is the sum of that record's
        // attribute weights. The finite test keeps NaN and infinity out of the text.
        if (r.power_source == -2) {
            power = std::isfinite(r.power) && r.power > 0 ? double(r.power) * 10000.0 : 0.0;
        } else {
            const ArmsRecord& a = get_arms_record(std::clamp(r.power_source, 0, 1010), false);
            for (uint16_t w : a.attr_weight) power += w;
        }
        // A power of 0 leaves the line out altogether, and larger ones stop at five digits.
        if (power > 0) add("\n威力：%.0f", std::min(power, 99999.0));
        // The expander's 0 is taken as success, so a failed expansion draws nothing.
        return txt_expand_codes(raw, out, int(std::min<size_t>(cap, 512))) == 0;
    }
    case CstmText::ChipNameAlert: {
        CstmChipRow r;
        if (!chip_of(value, &r) || !r.name) return false;
        // Two coloured stretches in one string: a red cross, then the name in grey. The colours
        // are part of the text, so `colour` is left alone.
        std::snprintf(out, cap, ESC "C#0xffff0000" ESC "?-1" GS "×" ESC "?0" GS ESC "C#0xff5f5f5f" ESC "?-1" GS "%s" ESC "?0" GS,
                      r.name);
        return true;
    }
    case CstmText::ColourName: {
        const CustomItem* it = reinterpret_cast<const CustomItem*>(value);
        // The robot parts' colour table names no colours yet.
        (void)it;
        return false;
    }
    case CstmText::EmblemName: {
        const CustomItem* it = reinterpret_cast<const CustomItem*>(value);
        if (colour) *colour = 0xFFFFF400u;
        // A null item is a valid row here, the choice of wearing nothing, so it gets a text
        // instead of returning false.
        if (!it) return put(out, cap, "装備なし");
        if ((it->kind_word & CSTM_KIND_MASK) != CSTM_KIND_EMBLEM || it->kind_value >= uint32_t(EMBLEM_DEFS)) return false;
        const char* name = emblem_name(emblem_def_get(int(it->kind_value)));
        return name && put(out, cap, name);
    }
    case CstmText::EmblemPairName: {
        if (colour) *colour = 0xFFFFF400u;
        const char* name = nullptr;
        // This kind draws for every value: a null pair, or one with no named emblem, falls back to
        // the generic set title.
        return pair_named(reinterpret_cast<const EmblemItems*>(value), &name) ? put(out, cap, name)
                                                                               : put(out, cap, "セットエンブレム");
    }
    case CstmText::EmblemPairRarity: {
        const CustomItem* it = pair_named(reinterpret_cast<const EmblemItems*>(value), nullptr);
        // Unlike the pair's name there is no fallback, because the rank is read from the named
        // emblem's item.
        if (!it) return false;
        std::snprintf(out, cap, "レア：%d", int(it->sort_rank));
        return true;
    }
    case CstmText::Rarity:
    case CstmText::ItemRarity: {
        // Rarity receives an item pointer and ItemRarity an item id. They share the wording, but
        // only Rarity fixes a colour, opaque black.
        const CustomItem* it = kind == CstmText::Rarity ? reinterpret_cast<const CustomItem*>(value)
                                                        : cstm_get_item(uint32_t(value) & 0xFFFF);
        if (!it) return false;
        if (kind == CstmText::Rarity && colour) *colour = 0xFF000000u;
        std::snprintf(out, cap, "レア：%d", int(it->sort_rank));
        return true;
    }
    case CstmText::AvatarPartName: {
        const CustomItem* it = reinterpret_cast<const CustomItem*>(value);
        if (!it) return put(out, cap, "装備なし");
        // The avatar parts name no parts yet.
        return false;
    }
    case CstmText::VoiceName: {
        const CustomItem* it = reinterpret_cast<const CustomItem*>(value);
        // A null row stands for the standard voice and is drawn as such.
        if (!it) return put(out, cap, "ノーマル");
        if ((it->kind_word & CSTM_KIND_MASK) != CSTM_KIND_VOICE) return false;
        return put(out, cap, strtbl_get(it->text_id));
    }
    case CstmText::MaterialText: {
        CstmCounterInfo info;
        // Materials run from 1 to 34, and the range is tested before the lookup. The info is read
        // only once the lookup has succeeded.
        return v >= 1 && v <= 34 && cstm_counter_info_of_material(v, &info) && put(out, cap, info.text);
    }
    case CstmText::ClassName: {
        const CstmInfoRow* r = reinterpret_cast<const CstmInfoRow*>(value);
        if (!r) return false;
        const char* name = cstm_class_name(r->cls);
        // A class without a name shows a dash, so the node is not left empty.
        return put(out, cap, name ? name : "-");
    }
    case CstmText::MobilityDown: {
        const ParamSheet* s = reinterpret_cast<const ParamSheet*>(value);
        if (!s) return false;
        // The percent sign is the full-width character, which printf does not treat as a
        // conversion. An ASCII one would have to be doubled.
        std::snprintf(out, cap, "機動力%d％低下", s->mobility_down);
        return true;
    }
    case CstmText::Description: {
        const char* t = reinterpret_cast<const char*>(value);
        if (colour) *colour = 0xFFFFFFFFu;
        // The value is the text itself. The expander takes its size as an int, so a larger `cap`
        // is limited to the int maximum to keep it from turning negative.
        return t && txt_expand_codes(t, out, int(std::min<size_t>(cap, 0x7FFFFFFF))) == 0;
    }
    case CstmText::RowLabel:
    case CstmText::RowLabelColoured:
    case CstmText::RowLabelMarked: {
        const ParamTextRow* r = reinterpret_cast<const ParamTextRow*>(value);
        if (!r) return false;
        // Only marks 0 and 1 are highlighted; RowLabelMarked draws a row with any other mark like
        // a plain label.
        const bool marked = r->mark == 0 || r->mark == 1;
        if (kind == CstmText::RowLabelColoured) {
            // Here the colour goes out through `colour` and applies to the whole text, whereas the
            // marked form below writes it into the string as codes.
            if (colour) *colour = kRowColours[std::clamp(r->mark, 0, 2)];
            return put(out, cap, r->text);
        }
        if (kind == CstmText::RowLabelMarked && marked) colour_span(out, cap, kRowColours[r->mark], r->text);
        else put(out, cap, r->text);
        return true;
    }
    case CstmText::RowTextColoured: {
        const CstmInfoRow* r = reinterpret_cast<const CstmInfoRow*>(value);
        if (!r) return false;
        // The row's text is a fixed array that may be full to its last byte with no terminator.
        // The copy is one byte longer and zeroed, so it always ends.
        char text[sizeof r->text + 1] = {};
        std::memcpy(text, r->text, sizeof r->text);
        colour_span(out, cap, r->colour, text);
        return true;
    }
    case CstmText::MaterialNeed: {
        const CstmInfoRow* r = reinterpret_cast<const CstmInfoRow*>(value);
        if (!r) return false;
        // An owned material uses the node's normal colour; only the missing one takes the row's
        // colour.
        if (r->owned) put(out, cap, "所持済み");
        else colour_span(out, cap, r->colour, "未所持");
        return true;
    }
    case CstmText::RowName:
    case CstmText::RowCount:
    case CstmText::RowLevel:
    case CstmText::RowHave:
    case CstmText::RowHaveNext: {
        const CstmCountRow* r = reinterpret_cast<const CstmCountRow*>(value);
        if (!r) return false;
        // All five texts of a count row take the row's own colour, so one row reads as a unit.
        if (colour) *colour = r->colour;
        if (kind == CstmText::RowName) return put(out, cap, r->name);
        if (kind == CstmText::RowCount) std::snprintf(out, cap, "%d個", r->need);
        else if (kind == CstmText::RowLevel) std::snprintf(out, cap, "Lv.%d", r->need + 1);
        else std::snprintf(out, cap, "（%d）", kind == CstmText::RowHave ? r->have : r->have + 1);
        return true;
    }
    case CstmText::ExchangeQuestion: {
        const int type = cstm_exchange_type(v);
        // Types outside 1..4 have no question. Type 4 asks about spending GP, the other three
        // about spending seeds.
        if (type < 1 || type > 4) return false;
        return put(out, cap, type == 4 ? "GPを消費してシードを購入します。\nよろしいですか？"
                                       : "選択中のアイテムを交換します。\nシードを消費しますが、よろしいですか？");
    }
    case CstmText::DailyLimit:
        // Every count is drawn as it is, zero included.
        std::snprintf(out, cap, "本日の残り購入可能数：" ESC "c#0xffda0000" ESC "?-1" GS "%d" ESC "?0" GS, v);
        return true;
    case CstmText::ExchangeName: return put(out, cap, cstm_exchange_name(v));
    case CstmText::CounterName:
    case CstmText::CounterNameAmount: {
        // CounterName reads the whole value as the counter, CounterNameAmount only its low half:
        // 0x0005000C is counter 12 with amount 5. Clamping to 1..34 means a bad number shows the
        // nearest counter, 0 reading as counter 1.
        const int c = std::clamp(kind == CstmText::CounterName ? v : int(value & 0xFFFF), 1, 34);
        CstmCounterInfo info;
        if (!cstm_counter_info_of_material(c, &info) || !info.name) return false;
        if (kind == CstmText::CounterName) return put(out, cap, info.name);
        std::snprintf(out, cap, "%s×" ESC "c#0xffffd800" ESC "?-1" GS ESC "Z24" ESC "z24" GS ESC "Y-10" GS "%d" ESC "?0" GS,
                      info.name, int((uint32_t(value) >> 16) & 0xFFFF));
        return true;
    }
    case CstmText::ItemName: {
        const CustomItem* it = cstm_get_item(uint32_t(value) & 0xFFFF);
        // With no item the kind becomes 0, and the branches below read the item only after
        // matching a kind of their own.
        const uint32_t k = it ? it->kind_word & CSTM_KIND_MASK : 0;
        const char* name = nullptr;
        if (k == CSTM_KIND_EMBLEM && it->kind_value < uint32_t(EMBLEM_DEFS)) {
            name = emblem_name(emblem_def_get(int(it->kind_value)));
        } else if (k == CSTM_KIND_COLOUR || k == CSTM_KIND_AVATAR) {
            // Our colour table and avatar parts carry no names: such an item reads as the
            // item name table names it.
            const char* own = strtbl_get(it->text_id);
            // An empty table entry is treated as no name, so it shows the dashes and not a blank.
            // Items of other kinds show the dashes too.
            name = own && *own ? own : nullptr;
        }
        return put(out, cap, name ? name : "---");
    }
    case CstmText::WeaponName: return cstm_node_text_items(CstmText::ArmsName, value, out, cap, colour);
    default: return false;
    }
}

// Kinds without a case keep the defaults, which leaves explicit_text false and lets the text be
// drawn as the node's own. A new text kind needs an entry here only if it must differ from its
// placeholder.
CstmTextStyle cstm_node_style(CstmText kind) {
    CstmTextStyle s;
    // Every style that goes through here also turns on explicit_text, without which the font and
    // size would not be meant to apply.
    auto set = [&](int font, float size, uint32_t align, int reset, float a, float b) {
        s.font = font;
        s.size = size;
        s.align = align;
        s.reset_font = reset;
        s.spacing[0] = a;
        s.spacing[1] = b;
        s.explicit_text = true;
    };
    switch (kind) {
    case CstmText::Page: set(10, 14.0f, 0x1, -1, 0, 0); break;
    case CstmText::ChipCapacity: set(10, 12.0f, 0x0, -1, 0, 0); break;
    case CstmText::ColourName:
    case CstmText::EmblemName:
    case CstmText::EmblemPairName: set(10, 16.0f, 0x1, -1, 0, 0); break;
    case CstmText::Rarity: set(10, 12.0f, 0x1, -1, 0, 0); break;
    case CstmText::RowLabelColoured:
    case CstmText::RowCount:
    case CstmText::RowLevel:
    case CstmText::RowHave:
    case CstmText::RowHaveNext: set(10, 12.0f, 0x2, -1, 0, 0); break;
    case CstmText::RowName: set(10, 12.0f, 0x0, -1, 0, 0); break;
    // Font -1 means the printer's current font, so these styles also name the font the printer is
    // reset to first. Otherwise the text would inherit whatever was printed before it.
    case CstmText::Balloon:
        set(-1, 13.0f, 0x0, 10, 0, 4);
        s.colour = 0xFF000000u;
        break;
    case CstmText::GpNotice: set(-1, 12.0f, 0x0, 10, 0, 3); break;
    case CstmText::Description: set(-1, 13.0f, 0x0, 11, 1, 4); break;
    default: break;
    }
    return s;
}

// ---- sprites ----------------------------------------------------------------------------

namespace {
bool swap(SprDraw* s, uint32_t sprite) { return spr_draw_swap_centred(s, sprite, 0.0f); }
}  // namespace

// A value that is no part, and a series without a sprite, both return true with nothing drawn.
bool cstm_node_part_series_icon(SprDraw* s, uintptr_t item) {
    const CustomItem* it = item_of_kind(uint32_t(item), CSTM_KIND_PART);
    const RobSeriesRow* r = it ? rob_parts_series_params(it->kind_value) : nullptr;
    return r && r->sprite >= 0 ? swap(s, uint32_t(r->sprite)) : true;
}

int32_t cstm_chip_type_sprite(int type, bool small) {
    // -1 is the "no icon" result, and callers must test for it before the cast to an unsigned
    // sprite id.
    if (type < 0 || type > 141) return -1;
    // These five types share one sprite outside the chip bank, the same for both sizes.
    if (type == 1 || type == 10 || type == 24 || type == 99 || type == 100) return 0x21266;
    // Large icons of the chip bank (indexes 97..392); the small icon of a type lies 133
    // further on (5 for the last five types).
    int large = type == 0 ? 106 : type == 2 ? 132 : type < 137 ? 133 + type : 388 + (type - 137);
    // The last five types form a block of their own: type 137 gives index 388, so 0x7C0184 large
    // and 0x7C0189 small.
    return int32_t(0x7C0000 + large + (small ? (type < 137 ? 133 : 5) : 0));
}

namespace {
bool chip_icon(SprDraw* s, uintptr_t chip, bool small) {
    CstmChipRow r;
    if (!chip_of(chip, &r)) return true;
    // The sprite follows the icon type in the chip's row, not the chip number.
    const int32_t sprite = cstm_chip_type_sprite(r.icon_type, small);
    return sprite < 0 ? true : swap(s, uint32_t(sprite));
}
}  // namespace

bool cstm_node_chip_type_icon(SprDraw* s, uintptr_t chip) { return chip_icon(s, chip, false); }
bool cstm_node_chip_type_icon_small(SprDraw* s, uintptr_t chip) { return chip_icon(s, chip, true); }

namespace {
// A star drawn smaller than this many pixels no longer reads as a star (the chip window's
// stars are 9.6).
constexpr float kLegibleStarPx = 9.6f;

// With a matrix, the scale is the length of its first axis, so a turned node still reports its
// true size. Otherwise the absolute value makes a mirrored node count as positive. Only the
// horizontal scale is measured.
float node_scale(const SprDraw* s) {
    return (s->flags & SPR_USE_MATRIX) ? std::hypot(s->matrix[0], s->matrix[1]) : std::fabs(s->scale[0]);
}

// Changes size without moving the node: only matrix elements 0, 1, 4 and 5 are multiplied and the
// position is left alone. It must branch on the same flag as node_scale, or a measured scale would
// be applied to fields that are not in use.
void scaled(SprDraw* d, float k) {
    if (d->flags & SPR_USE_MATRIX) {
        for (int i : {0, 1, 4, 5}) d->matrix[i] *= k;
    } else {
        d->scale[0] *= k;
        d->scale[1] *= k;
    }
}

// The count form of a node too small for its rows of stars (a fitted chip's slot): one star
// grown to the legible size where the rows would start, the count beside it, the pair centred
// on the rows' width.
void chip_stars_counted(const SprDraw* s, int stars, float width, float scale) {
    // Offsets are in the node's own units, so pixel sizes are divided by `scale`. A star 16 wide
    // at scale 0.3 covers 4.8 pixels, so `grow` is 2 and it comes out at 9.6. The caller
    // guarantees that width and scale are above zero.
    const float grow = kLegibleStarPx / (width * scale);
    const float text_px = kLegibleStarPx, gap = 1.0f / scale;
    // Holds "10" and its terminator; the caller clamps the count to 10.
    char count[4];
    std::snprintf(count, sizeof count, "%d", stars);
    // Each figure is reckoned as 0.6 of the text size wide. At scale 0.3 one figure takes 19.2
    // units and two take 38.4.
    const float text_w = float(std::strlen(count)) * text_px * 0.6f / scale;
    const float box = float(spr_get_width(s->sprite_id));
    // A row starts where one star would sit centred in the node's sprite, and its middle is two
    // and a half stars further on. With a box of 100 and stars of 16 that is 42 + 40 = 82.
    const float row_mid = (box - width) / 2 + 2.5f * width, pair = width * grow + gap + text_w;
    // The move comes before the growth, so the offset is counted at the node's scale and not at
    // the star's enlarged one.
    SprDraw star = spr_draw_moved(s, row_mid - pair / 2, 0.0f);
    star.sprite_id = 0x7C00E5;
    scaled(&star, grow);
    spr_draw(&star);
    // The figures' cell from a pixel above the star's top: their ink stands level with it.
    // Printed unscaled at their size (glyphs drawn at twice the size and halved blur).
    SprDraw text = spr_draw_moved(s, row_mid - pair / 2 + width * grow + gap, -1.0f / scale);
    // Cancels the node's scale, so the text size passed below is the size on screen.
    scaled(&text, 1.0f / scale);
    spr_draw_text(10, count, &text, text_px, 0xFFF8E070u, 0, 0);
}
}  // namespace

bool cstm_node_chip_stars(SprDraw* s, uintptr_t chip) {
    CstmChipRow r;
    if (!s || !chip_of(chip, &r)) return true;
    // Five to a row, the sixth on starts a second row under the first: ten in one row
    // would not fit the width of a chip slot at any size that still reads as stars.
    constexpr int kPerRow = 5;
    // The clamp bounds the drawing to two rows and the counted form to two figures.
    const int stars = std::clamp<int>(r.stars, 0, 10);
    const float width = float(spr_get_width(0x7C00E5)), height = float(spr_get_height(0x7C00E5));
    const float scale = node_scale(s);
    // The count form is chosen by size on screen: stars 16 wide at scale 0.5 cover 8 pixels and
    // become a count. The tests for zero also keep the divisions in that form valid.
    if (stars > 0 && width > 0 && scale > 0 && width * scale < kLegibleStarPx) {
        chip_stars_counted(s, stars, width, scale);
        return true;
    }
    for (int i = 0; i < stars; ++i) {
        // The integer division picks the row and the remainder the column, so the sixth star (i =
        // 5) goes to row 1, column 0. The division must happen before the cast, or the stars would
        // step down gradually.
        const SprDraw row = spr_draw_moved(s, 0.0f, height * float(i / kPerRow));
        spr_draw_swap_centred(&row, 0x7C00E5, width * float(i % kPerRow));
    }
    return true;
}

bool cstm_item_emblem_pair(uint32_t item, EmblemItems* pair) {
    const CustomItem* it = cstm_get_item(item & 0xFFFF);
    // Every failing path returns before `pair` is written, so the caller's record changes only on
    // success.
    if (!it || (it->kind_word & CSTM_KIND_MASK) != CSTM_KIND_EMBLEM || it->kind_value >= uint32_t(EMBLEM_DEFS)) return false;
    const EmblemDef* d = emblem_def_get(int(it->kind_value));
    if (!d || !(d->flags & 0x3)) return false;
    *pair = EmblemItems();
    // A definition with both flags goes into the first half only. The cast drops the high bits,
    // just as the lookup above did.
    if (d->flags & 0x1) pair->item_a = uint16_t(item);
    else pair->item_b = uint16_t(item);
    return true;
}

// Items that are neither a colour nor an emblem return false, as does an unknown id. An emblem
// flagged for neither half returns true with nothing drawn.
bool cstm_node_item_paint_icon(SprDraw* s, uintptr_t item) {
    const CustomItem* it = cstm_get_item(uint32_t(item) & 0xFFFF);
    if (!it) return false;
    const uint32_t kind = it->kind_word & CSTM_KIND_MASK;
    if (kind == CSTM_KIND_COLOUR) return cstm_node_colour_swatch(s, item);
    if (kind != CSTM_KIND_EMBLEM || it->kind_value >= uint32_t(EMBLEM_DEFS)) return false;
    EmblemItems pair;
    if (!cstm_item_emblem_pair(uint32_t(item), &pair)) return true;
    // The pair lives on this stack frame. Passing its address works because the callee builds,
    // draws and releases the emblem before it returns.
    return cstm_node_emblem(s, reinterpret_cast<uintptr_t>(&pair));
}

bool cstm_node_emblem(SprDraw* s, uintptr_t pair) {
    const EmblemItems* p = reinterpret_cast<const EmblemItems*>(pair);
    if (!s || !p) return true;
    // Drawn from its layers, never composed: a canvas slot given back in the same call would
    // be composed over again by the next such node before the frame is shown. The layers'
    // sprites are in bank 94, which the customise task holds while it runs.
    EmblemInst* e = nullptr;
    // The instance starts null, and a null afterwards means there is nothing to draw or release.
    emblem_set(&e, *p);
    if (!e) return true;
    emblem_draw(e, s, 0);
    emblem_release(&e);
    return true;
}

bool cstm_node_emblem_held(SprDraw* s, uintptr_t emblem) {
    EmblemInst* e = reinterpret_cast<EmblemInst*>(emblem);
    // Drawn without a release: the instance stays the caller's, so it can be drawn again next
    // frame.
    if (s && e) emblem_draw(e, s, 0);
    return true;
}

namespace {
// Draws an avatar under a temporary set of draw flags. Returns false when the key finds no avatar,
// and each successful find is paired with one release.
bool avatar_at(SprDraw* s, int32_t key, uint32_t flag) {
    AvatarInst* a = avatar_find(key);
    if (!a) return false;
    const uint32_t saved = a->draw_flags;
    a->draw_flags = flag;
    avatar_draw(a, s, 0);
    // The old flags go back before the release, because the instance may be in use elsewhere and
    // the pointer must not be used afterwards.
    a->draw_flags = saved;
    avatar_release(&a);
    return true;
}
}  // namespace

bool cstm_node_avatar_portrait(SprDraw* s, uintptr_t value) {
    const int key = int(value & 0xFFFF), kind = int((value >> 16) & 0xFFFF);
    // Key 24 is tested first and so wins over the kind: 0x00040018 (kind 4, key 24) gets 0x4 here,
    // but 0x40 in the icon callback, which has no case for that key.
    return avatar_at(s, key, key == 24 ? 0x4u : kind == 4 ? 0x40u : 0x8000u);
}

bool cstm_node_avatar_icon(SprDraw* s, uintptr_t value) {
    const int key = int(value & 0xFFFF), kind = int((value >> 16) & 0xFFFF);
    return avatar_at(s, key, kind == 4 ? 0x40u : 0x8000u);
}

// Computes positions only and draws nothing. On failure `out` is left cleared, with no digits,
// unless it was null.
bool cstm_exchange_cost_layout(int index, CstmCostLayout* out) {
    if (!out) return false;
    *out = CstmCostLayout{};
    int amount = 0, token = -1;
    if (!cstm_exchange_entry_cost(&amount, index, &token)) return false;
    // Stays 1, the first badge, when the token is outside 1..34 or has no record.
    int rarity = 1;
    CstmCounterInfo info;
    if (token >= 1 && token <= 34 && cstm_counter_info_of_material(token, &info)) rarity = std::clamp<int>(info.rarity, 1, 6);
    // The badges are consecutive sprites, so rarity 3 gives 0xB044B.
    out->badge = 0xB0449u + uint32_t(rarity - 1);
    // Six digits is what the layout's arrays hold, so this clamp is what keeps the loop below
    // within them.
    amount = std::clamp(amount, 0, 999999);
    char digits[8];
    const int n = std::snprintf(digits, sizeof digits, "%d", amount);
    out->digits = n;
    const float badge_w = float(spr_get_width(out->badge)), mark_w = float(spr_get_width(0xB041B));
    const float digit_w = float(spr_get_width(0xB0410));
    // The group is centred on the node. With a badge of 30, a mark of 10 and two digits of 12, `w`
    // is 64: the badge starts at -32, the mark at -2, and the digits at 20 and then 8, just where
    // the mark ends. The total reckons every digit as wide as a zero.
    const float w = badge_w + mark_w + float(n) * digit_w;
    out->badge_x = std::trunc(-w / 2);
    out->mark_x = std::trunc(badge_w - w / 2);
    float x = w / 2;
    // Runs from the units leftwards, so entry 0 is the last digit. Only the stored offset is
    // truncated to a whole number; `x` keeps its fraction, so rounding does not add up across
    // digits.
    for (int i = n - 1, k = 0; i >= 0; --i, ++k) {
        out->digit[k] = digits[i] - '0';
        x -= float(spr_get_width(0xB0410u + uint32_t(out->digit[k])));
        out->digit_x[k] = std::trunc(x);
    }
    return true;
}

bool cstm_node_exchange_cost(SprDraw* s, uintptr_t index) {
    CstmCostLayout g;
    // An entry without a cost counts as handled: nothing is drawn and the result is true.
    if (!s || !cstm_exchange_cost_layout(int(index), &g)) return true;
    spr_draw_swap_centred(s, g.badge, g.badge_x);
    spr_draw_swap_centred(s, 0xB041B, g.mark_x);
    for (int k = 0; k < g.digits; ++k) spr_draw_swap_centred(s, 0xB0410u + uint32_t(g.digit[k]), g.digit_x[k]);
    return true;
}

bool cstm_node_row_icon(SprDraw* s, uintptr_t row) {
    const CstmCountRow* r = reinterpret_cast<const CstmCountRow*>(row);
    return r && r->icon >= 0 ? swap(s, uint32_t(r->icon)) : true;
}

// Maps a class to its plate through a table built on the first call. The plates do not lie in
// class order, so the order of the loops is the mapping: class 0 is 0x20107, 5 is 0x20101, 15 is
// 0x200EC, 35 is 0x200ED and 45 is 0x200F7. Moving a loop renumbers every class after it. The
// table is built without a lock, which relies on the callbacks staying on one thread.
uint32_t cstm_class_plate_sprite(int cls) {
    static uint32_t plates[46];
    static bool made = false;
    if (!made) {
        int n = 0;
        for (uint32_t id = 0x20107; id >= 0x20103; --id) plates[n++] = id;
        for (uint32_t id = 0x20101; id >= 0x200F8; --id) plates[n++] = id;
        for (uint32_t id = 0x200EC; id >= 0x200E8; --id) plates[n++] = id;
        for (uint32_t id = 0x20113; id >= 0x2010F; --id) plates[n++] = id;
        for (uint32_t id = 0x20118; id >= 0x20114; --id) plates[n++] = id;
        for (uint32_t id = 0x2010C; id >= 0x20108; --id) plates[n++] = id;
        // The one range that counts upwards. The six before it fill 35 entries and this one the
        // remaining 11.
        for (uint32_t id = 0x200ED; id <= 0x200F7 && n < 46; ++id) plates[n++] = id;
        made = true;
    }
    // Classes outside the table take the first or last plate.
    return plates[std::clamp(cls, 0, 45)];
}

bool cstm_node_class_plate(SprDraw* s, uintptr_t row) {
    const CstmInfoRow* r = reinterpret_cast<const CstmInfoRow*>(row);
    return r ? cstm_node_sprite_plain(s, cstm_class_plate_sprite(r->cls)) : true;
}

// ---- texts ------------------------------------------------------------------------------

bool cstm_node_part_name(SprDraw* s, uintptr_t v) { return cstm_node_draw_text(s, CstmText::PartName, v); }
// A callback receives only the sprite and the value, so each kind needs a function of its own to
// carry the kind along. Text and style both follow from that kind.
bool cstm_node_part_series_name(SprDraw* s, uintptr_t v) { return cstm_node_draw_text(s, CstmText::PartSeriesName, v); }
bool cstm_node_arms_name(SprDraw* s, uintptr_t v) { return cstm_node_draw_text(s, CstmText::ArmsName, v); }
bool cstm_node_chip_description(SprDraw* s, uintptr_t v) { return cstm_node_draw_text(s, CstmText::ChipDescription, v); }
bool cstm_node_chip_name_alert(SprDraw* s, uintptr_t v) { return cstm_node_draw_text(s, CstmText::ChipNameAlert, v); }
bool cstm_node_colour_name(SprDraw* s, uintptr_t v) { return cstm_node_draw_text(s, CstmText::ColourName, v); }
bool cstm_node_emblem_name(SprDraw* s, uintptr_t v) { return cstm_node_draw_text(s, CstmText::EmblemName, v); }
bool cstm_node_emblem_pair_name(SprDraw* s, uintptr_t v) { return cstm_node_draw_text(s, CstmText::EmblemPairName, v); }
bool cstm_node_emblem_pair_rarity(SprDraw* s, uintptr_t v) { return cstm_node_draw_text(s, CstmText::EmblemPairRarity, v); }
bool cstm_node_rarity(SprDraw* s, uintptr_t v) { return cstm_node_draw_text(s, CstmText::Rarity, v); }
// Takes an item id, where cstm_node_rarity takes an item pointer; swapping the two would misread
// the value.
bool cstm_node_item_rarity(SprDraw* s, uintptr_t v) { return cstm_node_draw_text(s, CstmText::ItemRarity, v); }
bool cstm_node_avatar_part_name(SprDraw* s, uintptr_t v) { return cstm_node_draw_text(s, CstmText::AvatarPartName, v); }
bool cstm_node_voice_name(SprDraw* s, uintptr_t v) { return cstm_node_draw_text(s, CstmText::VoiceName, v); }
bool cstm_node_material_text(SprDraw* s, uintptr_t v) { return cstm_node_draw_text(s, CstmText::MaterialText, v); }
bool cstm_node_class_name(SprDraw* s, uintptr_t v) { return cstm_node_draw_text(s, CstmText::ClassName, v); }
bool cstm_node_mobility_down(SprDraw* s, uintptr_t v) { return cstm_node_draw_text(s, CstmText::MobilityDown, v); }
bool cstm_node_description(SprDraw* s, uintptr_t v) { return cstm_node_draw_text(s, CstmText::Description, v); }
bool cstm_node_row_label(SprDraw* s, uintptr_t v) { return cstm_node_draw_text(s, CstmText::RowLabel, v); }
bool cstm_node_row_label_coloured(SprDraw* s, uintptr_t v) { return cstm_node_draw_text(s, CstmText::RowLabelColoured, v); }
bool cstm_node_row_label_marked(SprDraw* s, uintptr_t v) { return cstm_node_draw_text(s, CstmText::RowLabelMarked, v); }
bool cstm_node_row_text_coloured(SprDraw* s, uintptr_t v) { return cstm_node_draw_text(s, CstmText::RowTextColoured, v); }
bool cstm_node_material_need(SprDraw* s, uintptr_t v) { return cstm_node_draw_text(s, CstmText::MaterialNeed, v); }
// This and the next four read the same CstmCountRow, so one row pointer can be given to all the
// nodes of a line.
bool cstm_node_row_name(SprDraw* s, uintptr_t v) { return cstm_node_draw_text(s, CstmText::RowName, v); }
bool cstm_node_row_count(SprDraw* s, uintptr_t v) { return cstm_node_draw_text(s, CstmText::RowCount, v); }
bool cstm_node_row_level(SprDraw* s, uintptr_t v) { return cstm_node_draw_text(s, CstmText::RowLevel, v); }
bool cstm_node_row_have(SprDraw* s, uintptr_t v) { return cstm_node_draw_text(s, CstmText::RowHave, v); }
bool cstm_node_row_have_next(SprDraw* s, uintptr_t v) { return cstm_node_draw_text(s, CstmText::RowHaveNext, v); }

// ---- the exchange window ----------------------------------------------------------------

bool cstm_node_exchange_question(SprDraw* s, uintptr_t v) { return cstm_node_draw_text(s, CstmText::ExchangeQuestion, v); }
bool cstm_node_daily_limit(SprDraw* s, uintptr_t v) { return cstm_node_draw_text(s, CstmText::DailyLimit, v); }
bool cstm_node_exchange_name(SprDraw* s, uintptr_t v) { return cstm_node_draw_text(s, CstmText::ExchangeName, v); }
bool cstm_node_counter_name(SprDraw* s, uintptr_t v) { return cstm_node_draw_text(s, CstmText::CounterName, v); }
// The value is packed, amount in the high half and counter in the low half, while
// cstm_node_counter_name takes the bare counter.
bool cstm_node_counter_name_amount(SprDraw* s, uintptr_t v) {
    return cstm_node_draw_text(s, CstmText::CounterNameAmount, v);
}
bool cstm_node_item_name(SprDraw* s, uintptr_t v) { return cstm_node_draw_text(s, CstmText::ItemName, v); }
bool cstm_node_weapon_name(SprDraw* s, uintptr_t v) { return cstm_node_draw_text(s, CstmText::WeaponName, v); }

bool cstm_node_weapon_icon(SprDraw* s, uintptr_t item) {
    const CustomItem* it = item_of_kind(uint32_t(item), CSTM_KIND_ARMS);
    // Follows the same limits as the arms name, so icon and name agree on the record: none for
    // 1011, and 1010 for anything above.
    if (!it || it->kind_value == 1011) return true;
    return swap(s, arms_info_icon(int(std::min<uint32_t>(it->kind_value, 1010))));
}

namespace {
// Digits of `amount` leftwards from the node's right edge, then further sprites leftwards;
// the x offset where the next sprite would go.
float digits_leftwards(SprDraw* s, int amount, uint32_t first_digit, float x) {
    char digits[12];
    const int n = std::snprintf(digits, sizeof digits, "%d", std::max(amount, 0));
    for (int i = n - 1; i >= 0; --i) {
        const uint32_t id = first_digit + uint32_t(digits[i] - '0');
        x -= float(spr_get_width(id));
        spr_draw_swap_centred(s, id, x);
    }
    return x;
}
}  // namespace

bool cstm_node_token_amount(SprDraw* s, uintptr_t value) {
    const int entry = int(value & 0xFFFF), amount = int((uint32_t(value) >> 16) & 0xFFFF);
    // An entry with its top bit set would be a negative 16-bit number and is refused before the
    // index check.
    if (!s || entry >= 0x8000 || cstm_exchange_index_invalid(entry)) return true;
    int amount_unused = 0, token = -1;
    // Only the token is wanted from the table; the amount shown is the one packed in the value.
    cstm_exchange_entry_cost(&amount_unused, entry, &token);
    int tier = 0;
    CstmCounterInfo info;
    // Counted from 0, so rarity 3 is tier 2 and picks the same badge as the cost layout does.
    if (token >= 1 && token <= 34 && cstm_counter_info_of_material(token, &info)) tier = std::clamp(info.rarity - 1, 0, 5);
    // Built from the right edge inwards: digits, then mark, then badge. On screen it reads badge,
    // mark, amount, and longer amounts push the first two further left.
    float x = digits_leftwards(s, amount, 0xB0410, 0.0f);
    x -= float(spr_get_width(0xB041B));
    spr_draw_swap_centred(s, 0xB041B, x);
    x -= float(spr_get_width(0xB0449u + uint32_t(tier)));
    spr_draw_swap_centred(s, 0xB0449u + uint32_t(tier), x);
    return true;
}

bool cstm_node_gp_amount(SprDraw* s, uintptr_t amount) {
    if (!s) return true;
    spr_draw_swap_centred(s, 0xB0433, 0.0f);
    // The second sprite ends where the first begins, and the digits carry on leftwards from it.
    // They come from a different digit set than the token amounts.
    float x = -float(spr_get_width(0xB0432));
    spr_draw_swap_centred(s, 0xB0432, x);
    digits_leftwards(s, int(int32_t(uint32_t(amount))), 0xB0428, x);
    return true;
}

bool cstm_node_digit(SprDraw* s, uintptr_t digit) {
    // Anything outside 0..9 shows the nearest digit; 7 gives 0xB0458.
    return swap(s, 0xB0451u + uint32_t(std::clamp(int(int32_t(uint32_t(digit))), 0, 9)));
}

bool cstm_node_box_icon(SprDraw* s, uintptr_t entry) {
    // Only entries of type 2 have a box icon.
    if (cstm_exchange_type(int(entry)) != 2) return true;
    const int32_t icon = cstm_exchange_icon_sprite(int(entry));
    return icon < 0 ? true : swap(s, uint32_t(icon));
}

int32_t cstm_exchange_kind_sprite(int entry) {
    switch (cstm_exchange_type(entry)) {
    case 1: return 0xB049B;
    case 2: {
        // The clamp keeps the value inside the eight-entry table. Value 0 has no icon, 1 to 4
        // share one, and 5 to 7 have one each.
        const int v = std::clamp(cstm_exchange_box_value(entry), 0, 7);
        static const int32_t kByValue[8] = {-1, 0xB0497, 0xB0497, 0xB0497, 0xB0497, 0xB0499, 0xB049A, 0xB0498};
        return kByValue[v];
    }
    case 3:
    case 4: {
        const int c = cstm_exchange_counter(entry);
        // Counters 29 to 34 have an icon of their own; the rest use the same one as box values 1
        // to 4.
        return c >= 29 && c <= 34 ? 0xB049C : 0xB0497;
    }
    default: return -1;
    }
}

bool cstm_node_exchange_kind_icon(SprDraw* s, uintptr_t entry) {
    const int32_t id = cstm_exchange_kind_sprite(int(entry));
    // The sign is tested before the cast, since -1 would otherwise become a huge sprite id.
    return id < 0 ? true : swap(s, uint32_t(id));
}
