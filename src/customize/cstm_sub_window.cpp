// The sub-monitor's detail windows (see cstm_sub_window.h).
#include "customize/chip_table.h"
#include "customize/cstm_sub_window.h"

#include <algorithm>
#include <cstdio>
#include <new>

#include "customize/robot_assembly.h"
#include "core/frametiming.h"
#include "customize/cstm_records.h"
#include "customize/cstm_nodes.h"
#include "customize/cstm_preview.h"
#include "customize/cstm_shared.h"
#include "customize/cstm_sub.h"
#include "customize/cstm_table.h"
#include "customize/custom_data.h"
#include "customize/item_work.h"
#include "hud/overlay_env.h"
#include "model/robmodel.h"

namespace {

constexpr uint32_t kLayout = 0x90006;
constexpr float kDepth = 19.0f;

// These values index the detail windows everywhere: table_of switches on them, while the
// constructors and cstm_detail_window_create pass the same numbers as plain literals 0 to 6.
// Reordering the list means changing those literals too.
enum { kParts, kArms, kChip, kReqArms, kShopParts, kShopArms, kDevChip };

// Set-up compositions by window (null: the slot is left empty); '*' first: starts hidden,
// '!' first: starts paused.
const char* const kParts_[17] = {"win_base_parts", "*win_base_bg_brand", "win_soubi_E", "win_soubi_E_buki_icon",
                                 "win_soubi_E_p1", "win_soubi_E_p2", "win_soubi_S", "win_soubi_S_buki_icon",
                                 "win_soubi_S_p1", "win_soubi_S_p2", nullptr, nullptr, nullptr, nullptr, nullptr,
                                 nullptr, "txt_right_base"};
// A position here is a slot number that update() uses directly. The nulls at 3, 5, 9 and 11 are
// filled by type_look for the two sides, and those at 14 to 17 by marks.
const char* const kArms_[19] = {"win_base_wep", "*win_base_bg_brand_w", "win_soubi_E", nullptr, "win_soubi_E_buki_icon",
                                nullptr, "win_soubi_E_arms1", "win_soubi_E_p2", "win_soubi_S", nullptr,
                                "win_soubi_S_buki_icon", nullptr, "win_soubi_S_arms1", "win_soubi_S_p2", nullptr,
                                nullptr, nullptr, nullptr, "txt_right_base"};
// Slots 2, 3 and 4 are the three alerts in the order shortage, system, action. update() lets at
// most one of them show.
const char* const kChip_[6] = {"win_base_chip", "win_soubi_chip", "chip_alert_shortage", "chip_alert_system",
                               "chip_alert_action", "txt_right_base"};
const char* const kReq_[5] = {"win_base_rqwep", "win_soubi_E_rqwep", "win_soubi_E_rqwep_arms", "win_soubi_E_rqwep_p",
                              "txt_right_base"};
const char* const kShopParts_[18] = {"win_base_parts", "win_base_parts_txt_num", "*win_base_bg_brand", "win_base_shop",
                                     "win_shop2", "win_shop2_k", "win_shop2_s", "win_shop2_cla_txt",
                                     "!win_shop2_gauge", "win_shop_buki_icon", "win_shop_kunsho2", "win_shop2_line",
                                     "win_shop2_line_cla_txt", "!win_shop2_line_gauge1", "!win_shop2_line_gauge2",
                                     "win_shop_p1", "win_shop_p2", "txt_right_base"};
// From slot 9 on this table departs from kShopParts_: a null for the type base comes before the
// icon and another for the type text after it. That puts the later slots two further on, so slot
// 10 there is slot 12 here.
const char* const kShopArms_[20] = {"win_base_wep", "win_base_wep_txt_num", "*win_base_bg_brand_w", "win_base_shop",
                                    "win_shop2", "win_shop2_k", "win_shop2_s", "win_shop2_cla_txt",
                                    "!win_shop2_gauge", nullptr, "win_shop_buki_icon", nullptr, "win_shop_kunsho2",
                                    "win_shop2_line", "win_shop2_line_cla_txt", "!win_shop2_line_gauge1",
                                    "!win_shop2_line_gauge2", "win_shop_arms1", "win_shop_p2", "txt_right_base"};
const char* const kDev_[6] = {"win_base_chip", "win_base_chip_txt_num", "win_shop_chip", "win_shop_chip_m",
                              "!win_shop_chip_m_g", "txt_right_base"};

struct Table {
    const char* const* comps;
    int count;
};
// The counts are written by hand and must equal the array lengths, since begin() walks them and
// the constructors take slot_count from them. A kind that is not listed falls to the chip table of
// kDevChip.
Table table_of(int kind) {
    switch (kind) {
    case kParts: return {kParts_, 17};
    case kArms: return {kArms_, 19};
    case kChip: return {kChip_, 6};
    case kReqArms: return {kReq_, 5};
    case kShopParts: return {kShopParts_, 18};
    case kShopArms: return {kShopArms_, 20};
    default: return {kDev_, 6};
    }
}

bool bit(uint32_t w, int b) { return (w >> b) & 1u; }
uintptr_t text(const char* t) { return reinterpret_cast<uintptr_t>(t); }
uintptr_t ptr(const void* p) { return reinterpret_cast<uintptr_t>(p); }
// The value travels as a bare integer, often a cast address. Whatever it points at has to stay
// alive as long as the node may be drawn, which is why update() binds members and sheet fields
// rather than its own locals.
void bind(AetSlot& s, const char* node, AetNodeDraw fn, uintptr_t v) { aet_node_set_callback(node, &s.obj, fn, v); }
void show(AetSlot& s, bool on) { aet_obj_set_visible(&s.obj, on); }
void set_loop(AetObj* o, bool on) {
    if (!o) return;
    if (on)
        o->flags |= AET_OBJ_LOOP;
    else
        o->flags &= ~AET_OBJ_LOOP;
}
// A set-up slot draws and updates (flag word 3), as every layout slot after set-up.
void setup(AetSlot& s, const char* comp) {
    aet_obj_setup_comp(kLayout, 0, &s.obj, comp, kDepth);
    set_loop(s.obj, true);
    aet_obj_set_visible(&s.obj, true);
    s.flags = 3;
}

void credit(AetSlot& s, uint32_t item) {
    // Item 0 and an item without a credit text both end in the blank callback, which also clears
    // the text left by the previous item.
    const char* c = item ? cstm_item_credit_text(item) : nullptr;
    bind(s, "txt_right_DM", c ? aet_node_text_callback : cstm_node_blank, text(c));
}
void genre(AetSlot& s, const ParamSheet& sh) {
    // Row 0 of a sheet holds the genre. For that reason the marks calls start at row 1.
    bind(s, "genre_tit_DM", aet_node_text_callback, text(sh.rows[0].label));
    bind(s, "genre_DM", aet_node_text_callback, text(sh.rows[0].text));
}

// Up and down marks of rows first..first + n - 1, on slots from `at`.
void marks(AetSlot* slots, int at, const ParamSheet& s, int first, int n, int name_from) {
    for (int i = 0; i < n; ++i) {
        AetSlot& slot = slots[at + i];
        const int mark = s.rows[first + i].mark;
        // A row without an up or down mark must stop what an earlier item started in this slot, or
        // the old arrow would stay on screen.
        if (mark != 0 && mark != 1) {
            if (aet_obj_is_active(&slot.obj)) aet_obj_stop(&slot.obj);
            continue;
        }
        // Sixteen bytes hold the longest name: "para_down" plus two digits and the terminator is
        // 12. For the arms window, row 1 with mark 0 goes to slot 14 as "para_up02", because its
        // names start at 2.
        char name[16];
        std::snprintf(name, sizeof name, "%s%02d", mark == 0 ? "para_up" : "para_down", name_from + i);
        setup(slot, name);
    }
}

// The type A / B look of a weapon with linked records.
void type_look(AetSlot& s, uint32_t item, bool a, const char* a_comp, const char* b_comp) {
    if (item && cstm_weapon_has_linked_arms(item)) {
        setup(s, a ? a_comp : b_comp);
    } else {
        show(s, false);
    }
}

void brand_bg(AetSlot& s, const CustomizeShared& sh) {
    // The background changes only in a frame that raises this event. In other frames it keeps its
    // state, which after begin() is hidden, so the restart does not repeat from frame to frame.
    if (!bit(sh.events[1], 15)) return;
    if (sh.list_active != 0) {
        aet_obj_restart(&s.obj);
        show(s, true);
    } else {
        show(s, false);
    }
}

bool owned(const CustomizeShared& sh, uint32_t item) { return sh.item_work && cstm_item_work_is_owned(sh.item_work, item); }
bool requested(const CustomizeShared& sh, uint32_t item) {
    // Item 0 is turned away before the search, as it would otherwise match a pair of zero bytes.
    if (!sh.requested_items || !item) return false;
    // The list is five item numbers stored low byte first: the bytes 0x34, 0x12 read as 0x1234.
    for (int i = 0; i < 5; ++i)
        if ((uint32_t(sh.requested_items[2 * i]) | uint32_t(sh.requested_items[2 * i + 1]) << 8) == item) return true;
    return false;
}

void chip_face(AetSlot& s, int chip) {
    CstmChipRow row;
    const char* name = chip_table_row(chip, &row) ? row.name : nullptr;
    bind(s, "name_DM", name ? aet_node_text_callback : cstm_node_blank, text(name));
    bind(s, "icon_DM", cstm_node_chip_type_icon, uint32_t(chip));
    bind(s, "star_DM", cstm_node_chip_stars, uint32_t(chip));
    bind(s, "txt_DM", cstm_node_chip_description, uint32_t(chip));
}

// Turns an item number into a chip number, or -1 when the item is out of range, not found, not of
// the chip kind, or has a chip number above 318. Chip number 0 is valid, so callers test for a
// negative result.
int chip_of(uint32_t item) {
    const CustomItem* it = item >= 1 && item <= 18526 ? cstm_get_item(item) : nullptr;
    return it && (it->kind_word & CSTM_KIND_MASK) == CSTM_KIND_CHIP && it->kind_value <= 318 ? int(it->kind_value) : -1;
}

// Looks up the model kind from the part and colour in slot 3. The answer depends on the record
// passed in: update() gives the saved one for the item under the cursor and the edited one for the
// item it is compared with.
int leg_type(const CustomData& cd) {
    const uint16_t pair[2] = {cd_part(cd, 3), cd_colour(cd, 3)};
    return rob_model_kind_of_items(pair);
}

// Places a gauge by moving its play head. The gauge compositions are paused in begin(), so the
// head stays where it is put; a ratio of 1.3 is held at 1.0, the end of the composition.
void ratio_head(AetSlot& s, float r) { aet_obj_set_frame_ratio(&s.obj, std::clamp(r, 0.0f, 1.0f)); }

}  // namespace

// Judges the item under the cursor against the saved record, not the edited one. With no list, a
// cursor outside it, or an item that is not a chip, the default alerts come back.
CstmChipAlerts cstm_chip_alerts(const CustomizeShared& sh) {
    CstmChipAlerts a;
    const ItemPager& p = sh.cursor_entry;
    if (!p.items || p.cursor < 0 || p.cursor >= p.count) return a;
    const uint32_t id = p.items[p.cursor] & 0xFFFF;
    if (chip_of(id) < 0) return a;
    uint16_t chips[16], units[8];
    for (int i = 0; i < 16; ++i) chips[i] = cd_chip(sh.saved, i);
    // The capacity check takes the four parts as part and colour pairs side by side, so unit 2
    // fills entries 4 and 5.
    for (int u = 0; u < 4; ++u) {
        units[2 * u] = cd_part(sh.saved, u);
        units[2 * u + 1] = cd_colour(sh.saved, u);
    }
    // A chip already in the list gets no alerts. Without this test it would find itself in the
    // searches for the same action and the same system.
    if (cstm_chip_index_in_list(id, chips) != -1) return a;
    a.shortage = cstm_chip_exceeds_capacity(id, chips, units);
    a.same_action = cstm_chip_same_action_in_list(id, chips) != -1;
    CstmChipRow row;
    a.same_system = chip_table_row(chip_of(id), &row) && cstm_chip_find_system(row.type, chips) != -1;
    return a;
}

// The count is capped at 20, the size with which the slot array is freed. The largest table,
// kShopArms_, uses all of it.
CstmDetailWindow::CstmDetailWindow(int k, int n) : kind(k), slot_count(std::min(n, 20)) {}

// Frees the same three arrays as end(), so a window destroyed without end() still gives its
// objects back.
CstmDetailWindow::~CstmDetailWindow() {
    aet_obj_free_array(slots, 20);
    aet_obj_free_array(damage_icons_e, 4);
    aet_obj_free_array(damage_icons_s, 4);
}

// Prepares the window before the first update(): clears the records, sets up the slots from the
// table for this kind, raises the priority of the credit text and arms the first refresh.
void CstmDetailWindow::begin(CustomizeSubImpl& sub, ParamSheet*) {
    conditions = CstmUnlockRecord{};
    materials = CstmMaterialRecord{};
    const Table t = table_of(kind);
    for (int i = 0; i < t.count && i < slot_count; ++i) {
        const char* c = t.comps[i];
        // Empty slots are created too, though nothing is set up in them here. Their flags are left
        // alone, and type_look or marks later turns them on through setup().
        aet_obj_create_array(&slots[i], 1);
        if (!c) continue;
        const bool hidden = c[0] == '*', paused = c[0] == '!';
        const char* name = hidden || paused ? c + 1 : c;
        aet_obj_setup_comp(kLayout, 0, &slots[i].obj, name, kDepth);
        set_loop(slots[i].obj, true);
        // Hiding touches just visibility. The slot still gets its draw and update flags below, so
        // a later show() is enough to bring it up.
        if (hidden) show(slots[i], false);
        if (paused) aet_obj_pause(&slots[i].obj);
        slots[i].r0 = 0;
        slots[i].flags = 3;  // drawn and updated: without it no window ever showed
    }
    AetParam p;
    // The last entry of each table is "txt_right_base", so this gives the credit text its own
    // priority whatever the kind.
    if (aet_obj_get_params(&p, &slots[slot_count - 1].obj)) {
        p.priority = 20.0f;
        aet_obj_set_params(&p, &slots[slot_count - 1].obj);
    }
    if (kind == kReqArms && aet_obj_get_params(&p, &slots[0].obj)) {
        p.priority = 7.0f;
        aet_obj_set_params(&p, &slots[0].obj);
    }
    aet_obj_create_array(damage_icons_e, 4);
    aet_obj_create_array(damage_icons_s, 4);
    // Parts and arms windows, in both the customize and shop forms, pick their own balloon; end()
    // puts back 1 or 6. The chip and request windows leave the index as it is.
    switch (kind) {
    case kParts: sub.balloon_index = 2; break;
    case kArms: sub.balloon_index = 3; break;
    case kShopParts: sub.balloon_index = 7; break;
    case kShopArms: sub.balloon_index = 8; break;
    default: break;
    }
    blink_on = false;
    // The timer counts frames. At a nominal 60 per second the first phase lasts 150 frames with
    // the blink off.
    blink_timer = int32_t(nominal_fps * 2.5f);
    first = true;
}

// Tells whether the sheets and bindings must be rebuilt this frame. The event bits differ by kind,
// and a new event that changes what a window shows has to be added here, or the window keeps its
// old contents until another refresh.
bool CstmDetailWindow::wants_refresh(const CustomizeShared& sh) const {
    if (first) return true;
    const uint32_t a = sh.events[0], b = sh.events[1], c = sh.events[2];
    switch (kind) {
    case kParts: return bit(a, 0) || bit(a, 7);
    case kArms:
    case kReqArms: return bit(a, 0) || bit(a, 7) || bit(b, 8) || bit(b, 9);
    case kChip:
        // The same events as for kDevChip below, plus bit 30 of the first word, which counts just
        // while chip group 3 is selected.
        return bit(c, 10) || bit(c, 11) || bit(a, 0) || bit(a, 12) || bit(a, 14) || bit(b, 1) || bit(b, 4) || bit(b, 7) ||
               (sh.chip_group == 3 && bit(a, 30));
    case kShopParts: return bit(a, 0) || bit(a, 9) || bit(a, 10) || bit(c, 15);
    case kShopArms: return bit(a, 0) || bit(a, 9) || bit(a, 10) || bit(b, 9) || bit(c, 15);
    default: return bit(a, 0) || bit(a, 12) || bit(a, 14) || bit(b, 1) || bit(b, 4) || bit(b, 7) || bit(c, 10) || bit(c, 11);
    }
}

// Runs once a frame in two layers. On a refresh it fills the sheets and rebinds the nodes; outside
// the refresh blocks it sets page visibility, backgrounds, counts and chip alerts, which can
// change without one. Last, it advances the objects.
void CstmDetailWindow::update(CustomizeSubImpl& sub, ParamSheet* sheets) {
    const CustomizeShared& sh = sub.shared;
    if (!sheets) return;
    // The first sheet describes the item in the edited record, the second the item under the
    // cursor. Windows with one item use the second.
    ParamSheet& E = sheets[0];
    ParamSheet& S = sheets[1];
    const uint32_t A = sh.events[0], B = sh.events[1];
    const uint32_t a = sh.cursor_item;
    // Chooses between two pages that share the same area: the value rows when the bit is set, the
    // description text when it is clear.
    const bool page_rows = bit(B, 12);
    bool refresh = wants_refresh(sh);
    if (kind == kArms) {
        bool toggled = false;
        blink_timer -= hud_frames_elapsed();
        if (blink_timer <= 0) {
            blink_on = !blink_on;
            // The on phase lasts 1.5 seconds and the off phase 2.5, so 90 and 150 frames at 60 per
            // second. A flip forces a refresh because blink_on is an input to sheet_fill_arms.
            blink_timer = int32_t(nominal_fps * (blink_on ? 1.5f : 2.5f));
            toggled = refresh = true;
        }
        // A refresh caused by an event starts the cycle again from the off phase, so a newly
        // chosen weapon gets the full 2.5 seconds. If the flip falls in the same frame, the flip
        // stands.
        if (refresh && !toggled && wants_refresh(sh)) {
            blink_on = false;
            blink_timer = int32_t(nominal_fps * 2.5f);
        }
    }
    window_header_bind(sh, &slots[0]);
    const int cls = std::clamp(sh.arms_class, 0, 3);
    switch (kind) {
    case kParts: {
        const uint32_t b = cd_part(sh.edited, std::clamp(sh.part_slot, 0, 3));
        if (refresh) {
            sheet_fill_part(a, &S, leg_type(sh.saved));
            sheet_fill_part(b, &E, leg_type(sh.edited));
            // Both sheets must be filled before they are compared, and the marks further down are
            // read from S after the comparison.
            sheet_compare(&E, &S);
            const uint32_t items[2] = {b, a};
            ParamSheet* sh2[2] = {&E, &S};
            for (int side = 0; side < 2; ++side) {
                // Four slots to a side: 2 to 5 for the edited part and 6 to 9 for the one under
                // the cursor, in the order name, icon, rows, description.
                AetSlot* base = &slots[2 + 4 * side];
                bind(base[0], "name_DM", cstm_node_part_name, items[side]);
                bind(base[0], "star_DM", cstm_node_blank, 0);
                genre(base[0], *sh2[side]);
                bind(base[1], "icon_DM", cstm_node_part_series_icon, items[side]);
                rows_bind_parts(&base[2], sh2[side]);
                bind(base[3], "txt_DM", cstm_node_description, ptr(sh2[side]->description));
            }
            marks(slots, 10, S, 1, 6, 1);
            credit(slots[16], a);
        }
        brand_bg(slots[1], sh);
        for (int side = 0; side < 2; ++side) {
            show(slots[4 + 4 * side], page_rows);
            show(slots[5 + 4 * side], !page_rows);
        }
        // This has to follow the refresh. marks() goes through setup(), which makes a slot
        // visible, so without this line the arrows would appear over the description page.
        for (int i = 10; i <= 15; ++i) show(slots[i], page_rows);
        break;
    }
    case kArms: {
        const uint32_t b = cd_arms(sh.edited, cls, std::clamp(sh.arms_slot, 0, 3));
        if (refresh) {
            // The weapon under the cursor is worked out on the saved machine and the edited weapon
            // on the edited one, both for the same class.
            RobotAssembly as{}, ae{};
            robot_assembly_build_custom(sh.saved, cls, &as);
            robot_assembly_build_custom(sh.edited, cls, &ae);
            sheet_fill_arms(a, &S, &as, bit(B, 11), blink_on);
            sheet_fill_arms(b, &E, &ae, bit(B, 10), blink_on);
            sheet_compare(&E, &S);
            // Holds the slot numbers and composition names of one side, so a single loop can bind
            // both. The numbers must agree with kArms_; the second side sits six slots after the
            // first.
            struct Side {
                uint32_t item;
                ParamSheet* sheet;
                int name, type_base, icon, type_txt, rows, desc;
                bool a;
                const char *base_a, *base_b, *txt_a, *txt_b;
            } sides[2] = {
                {b, &E, 2, 3, 4, 5, 6, 7, bit(B, 10), "typeA_base_soubi_E", "typeB_base_soubi_E", "typeA_txt_soubi_E",
                 "typeB_txt_soubi_E"},
                {a, &S, 8, 9, 10, 11, 12, 13, bit(B, 11), "typeA_base_soubi_S", "typeB_base_soubi_S", "typeA_txt_soubi_S",
                 "typeB_txt_soubi_S"},
            };
            for (const Side& s : sides) {
                bind(slots[s.name], "name_DM", cstm_node_arms_name, s.item);
                bind(slots[s.name], "star_DM", cstm_node_arms_stars, s.item);
                genre(slots[s.name], *s.sheet);
                type_look(slots[s.type_base], s.item, s.a, s.base_a, s.base_b);
                bind(slots[s.icon], "icon_DM", cstm_node_arms_icon, s.item);
                type_look(slots[s.type_txt], s.item, s.a, s.txt_a, s.txt_b);
                rows_bind_arms(&slots[s.rows], s.sheet);
                bind(slots[s.desc], "txt_DM", cstm_node_description, ptr(s.sheet->description));
            }
            marks(slots, 14, S, 1, 4, 2);
            credit(slots[18], a);
            // An event that concerns one side leaves the icons of the other as they are: bit 8 of
            // the second word skips the S icons, while bit 9, or bit 0 of the first word, skips
            // the E icons. A blink flip without these events sets both.
            if (!bit(A, 0) && !bit(B, 9)) category_icons_show(&E, 0, damage_icons_e);
            if (!bit(B, 8)) category_icons_show(&S, 1, damage_icons_s);
        }
        brand_bg(slots[1], sh);
        for (int i : {6, 12}) show(slots[i], page_rows);
        for (int i : {7, 13}) show(slots[i], !page_rows);
        for (int i = 14; i <= 17; ++i) show(slots[i], page_rows);
        for (int i = 0; i < 4; ++i) {
            show(damage_icons_e[i], page_rows);
            show(damage_icons_s[i], page_rows);
        }
        break;
    }
    case kChip:
    case kDevChip: {
        const int chip = chip_of(a);
        const bool dev = kind == kDevChip;
        AetSlot& face = slots[dev ? 2 : 1];
        if (refresh) {
            CstmChipRow row;
            // Once this holds, chip_of has already found an item for a, so the lookup of its key
            // value below needs no null check.
            const bool has = chip >= 0 && chip_table_row(chip, &row);
            sheet_fill_chip_cost(has ? &row : nullptr, chip, &S);
            rows_bind_chip(&face, &S);
            if (has) {
                chip_face(face, chip);
                if (dev) bind(face, "kaihatu_h_DM", cstm_node_number, cstm_get_item(a)->cond.key_value);
            }
            show(face, has);
            if (dev) {
                unlock_conditions_fill(a, &conditions, sh.stats, sh.item_work);
                AetSlot& m = slots[3];
                AetSlot& g = slots[4];
                if (has) {
                    // Placeholders go in first and the conditions found below replace them. An
                    // item with fewer conditions therefore doesn't keep lines from the item shown
                    // before; "なし" means "none".
                    bind(m, "mikaiho_con_DM", cstm_node_blank, 0);
                    bind(m, "mikaiho_per_DM", cstm_node_achievement, 0);
                    static const char* const kNone = "なし";
                    bind(m, "mikaiho_cla_DM", aet_node_text_callback, text(kNone));
                    bind(m, "mikaiho_chi_DM", aet_node_text_callback, text(kNone));
                    const CstmInfoRow* gauge = nullptr;
                    for (int i = 0; i < 2; ++i) {
                        // Taken by reference because the bindings keep the address of the entry
                        // and its ratio. They point into the conditions member, which outlives
                        // this call.
                        CstmInfoRow& e = conditions.entries[i];
                        if (e.kind == 2 || e.kind == 4) {
                            e.colour = 0xFFFFFFFFu;
                            bind(m, "mikaiho_con_DM", cstm_node_row_text_coloured, ptr(&e));
                            bind(m, "mikaiho_per_DM", cstm_node_achievement, ptr(&e.ratio));
                            if (!gauge) gauge = &e;
                        } else if (e.kind == 1024) {
                            bind(m, "mikaiho_cla_DM", cstm_node_class_name, ptr(&e));
                        }
                    }
                    CstmInfoRow& need = conditions.entries[2];
                    if (need.kind == 32) {
                        // White when the needed item is owned, dark grey when it is not.
                        need.colour = need.owned ? 0xFFFFFFFFu : 0xFF666666u;
                        bind(m, "mikaiho_chi_DM", cstm_node_row_text_coloured, ptr(&need));
                    }
                    show(m, !bit(A, 4));
                    if (gauge) ratio_head(g, gauge->ratio);
                    show(g, gauge && !bit(A, 4));
                } else {
                    show(m, false);
                    show(g, false);
                }
            }
            credit(slots[5], a);
        }
        if (dev) window_count_bind(sh, &slots[1]);
        if (!dev) {
            // Worked out each frame and shown by rank: same action first, then same system, then
            // shortage. A chip that is both over capacity and of a system already present shows
            // just the system alert.
            const CstmChipAlerts al = cstm_chip_alerts(sh);
            show(slots[2], al.shortage && !al.same_action && !al.same_system);
            show(slots[3], al.same_system && !al.same_action);
            show(slots[4], al.same_action);
        }
        break;
    }
    case kReqArms: {
        if (refresh) {
            // No assembly is passed and the blink is off, so this sheet describes the weapon by
            // itself, without a comparison.
            sheet_fill_arms(a, &S, nullptr, bit(B, 11), false);
            AetSlot& w = slots[1];
            bind(w, "icon_DM", cstm_node_arms_icon, a);
            bind(w, "name_DM", cstm_node_arms_name, a);
            bind(w, "star_DM", cstm_node_arms_stars, a);
            genre(w, S);
            // The test for a nonzero item keeps an empty cursor from matching an empty request.
            const bool chosen = a && a == cd_u16(sh.edited, cdoff::REQ_ARMS);
            bind(w, "select_icon_DM", chosen ? cstm_node_sprite : cstm_node_blank, 0xB01A4);
            bind(w, "select_icon2_DM", chosen ? cstm_node_sprite : cstm_node_blank, 0xB01A5);
            rows_bind_reqarms(&slots[2], &S, cls);
            bind(slots[3], "txt_DM", cstm_node_description, ptr(S.description));
            credit(slots[4], a);
            if (!bit(B, 8)) category_icons_show(&S, 2, damage_icons_s);
        }
        break;
    }
    default: {  // the shop windows
        const bool arms = kind == kShopArms;
        // For example, the rows are in slot 15 for parts and slot 17 for arms. Slots up to 8 have
        // the same number in both tables and take no offset.
        const int o = arms ? 2 : 0;  // arms slots from 9 on sit two further
        if (refresh) {
            if (arms)
                sheet_fill_arms(a, &S, nullptr, bit(B, 11), false);
            else
                sheet_fill_part(a, &S, leg_type(sh.saved));
            unlock_conditions_fill(a, &conditions, sh.stats, sh.item_work);
            AetSlot& w = slots[3];
            bind(w, "name_DM", arms ? cstm_node_arms_name : cstm_node_part_name, a);
            bind(w, "star_DM", arms ? cstm_node_arms_stars : cstm_node_blank, a);
            genre(w, S);
            // The mark is for an item that has been requested and is not yet owned; owning it
            // clears the mark at the next refresh.
            bind(w, "cart_icon_DM", !owned(sh, a) && requested(sh, a) ? cstm_node_new_mark : cstm_node_blank, 0);
            materials_fill(&w, &materials, sh.stats, a);
            // One event bit switches the lower area: when set, the condition slots are hidden and
            // the union level slot is bound instead.
            const bool hide = bit(A, 4);
            unlock_conditions_bind(&slots[4], &conditions);
            show(slots[4], !hide);
            const bool listed = cstm_item_is_unlock_listed(a);
            show(slots[5], !hide && !listed);
            show(slots[6], !hide && listed);
            // Kind 0 means no condition, 1024 is shown as class text and other kinds as a gauge.
            // One condition uses slots 7 and 8, two use the line slots from 12 + o. For parts with
            // kinds 1024 and 2, slots 7, 8 and 13 are hidden, slot 12 shows the class and slot 14
            // the second ratio.
            const int k0 = conditions.entries[0].kind, k1 = conditions.entries[1].kind;
            const bool two = k1 != 0;
            show(slots[7], k0 == 1024 && !two && !hide);
            const bool g1 = k0 != 0 && k0 != 1024 && !two;
            if (g1) ratio_head(slots[8], conditions.entries[0].ratio);
            show(slots[8], g1 && !hide);
            // The icon moves by one slot rather than by o, because in the arms table it lies
            // between the type base at 9 and the type text at 11.
            bind(slots[9 + (arms ? 1 : 0)], "icon_DM", arms ? cstm_node_arms_icon : cstm_node_part_series_icon, a);
            if (arms) {
                type_look(slots[9], a, bit(B, 11), "typeA_base_shop", "typeB_base_shop");
                type_look(slots[11], a, bit(B, 11), "typeA_txt_shop", "typeB_txt_shop");
            }
            if (hide)
                union_level_bind(&slots[10 + o], &materials, sh.stats, a);
            else
                show(slots[10 + o], false);
            if (!hide) two_conditions_bind(&slots[11 + o], &conditions);
            show(slots[11 + o], !hide);
            show(slots[12 + o], k0 == 1024 && two && !hide);
            const bool lg1 = k0 != 0 && k0 != 1024 && two;
            if (lg1) ratio_head(slots[13 + o], conditions.entries[0].ratio);
            show(slots[13 + o], lg1 && !hide);
            const bool lg2 = k1 != 0 && k1 != 1024;
            if (lg2) ratio_head(slots[14 + o], conditions.entries[1].ratio);
            show(slots[14 + o], lg2 && !hide);
            if (arms)
                rows_bind_arms(&slots[15 + o], &S);
            else
                rows_bind_parts(&slots[15 + o], &S);
            bind(slots[16 + o], "txt_DM", cstm_node_description, ptr(S.description));
            credit(slots[17 + o], a);
            if (arms) category_icons_show(&S, 0, damage_icons_s);
        }
        window_count_bind(sh, &slots[1]);
        brand_bg(slots[2], sh);
        show(slots[15 + o], page_rows);
        show(slots[16 + o], !page_rows);
        if (arms)
            for (AetSlot& i : damage_icons_s) show(i, page_rows);
        break;
    }
    }
    // Runs after the bindings and visibility are settled, so the objects advance with this frame's
    // state. Slots never set up lack the update flag and are passed over; the damage icons carry
    // no such test and need just an object.
    for (int i = 0; i < slot_count; ++i)
        if (slots[i].obj && (slots[i].flags & 0x2u)) aet_obj_update(slots[i].obj);
    for (AetSlot* g : {damage_icons_e, damage_icons_s})
        for (int i = 0; i < 4; ++i)
            if (g[i].obj) aet_obj_update(g[i].obj);
    // Cleared last, since wants_refresh reads it above. The early return for missing sheets leaves
    // it set, so the first update that has sheets still fills the window.
    first = false;
}

void CstmDetailWindow::end(CustomizeSubImpl& sub, ParamSheet*) {
    aet_obj_free_array(slots, 20);
    aet_obj_free_array(damage_icons_e, 4);
    aet_obj_free_array(damage_icons_s, 4);
    // The kinds that show weapons or chips reset the weapon preview with -1 on leaving; the two
    // parts windows leave it untouched.
    if (kind == kArms || kind == kChip || kind == kReqArms || kind == kShopArms || kind == kDevChip)
        preview_arms_set(-1, -sub.robot_yaw);
    switch (kind) {
    case kParts:
    case kArms: sub.balloon_index = 1; break;
    case kShopParts:
    case kShopArms: sub.balloon_index = 6; break;
    default: break;
    }
}

// Submits the slots in table order and then the damage icons. Objects marked as failed are passed
// over, and a slot also needs its draw flag, which begin() or setup() sets.
void CstmDetailWindow::draw(CustomizeSubImpl&, ParamSheet*) {
    for (int i = 0; i < slot_count; ++i)
        if (slots[i].obj && !slots[i].obj->failed && (slots[i].flags & AET_SLOT_DRAW)) aet_obj_draw(slots[i].obj);
    for (AetSlot* g : {damage_icons_e, damage_icons_s})
        for (int i = 0; i < 4; ++i)
            if (g[i].obj && !g[i].obj->failed) aet_obj_draw(g[i].obj);
}

// Each class differs from the base just in its kind and in the count, which comes from the table
// so that slot_count follows when a table grows.
CustomSubWindowParts::CustomSubWindowParts() : CstmDetailWindow(0, table_of(0).count) {}
CustomSubWindowArms::CustomSubWindowArms() : CstmDetailWindow(1, table_of(1).count) {}
CustomSubWindowChip::CustomSubWindowChip() : CstmDetailWindow(2, table_of(2).count) {}
CustomSubWindowReqArms::CustomSubWindowReqArms() : CstmDetailWindow(3, table_of(3).count) {}
CustomSubWindowShopParts::CustomSubWindowShopParts() : CstmDetailWindow(4, table_of(4).count) {}
CustomSubWindowShopArms::CustomSubWindowShopArms() : CstmDetailWindow(5, table_of(5).count) {}
CustomSubWindowDevelopChip::CustomSubWindowDevelopChip() : CstmDetailWindow(6, table_of(6).count) {}

// The caller owns the window and must be ready for null, which is returned both for an unknown
// kind and when memory runs out. begin() has to be called before the window has anything to draw.
CustomizeSubWindowBase* cstm_detail_window_create(int kind) {
    switch (kind) {
    case 0: return new (std::nothrow) CustomSubWindowParts;
    case 1: return new (std::nothrow) CustomSubWindowArms;
    case 2: return new (std::nothrow) CustomSubWindowChip;
    case 3: return new (std::nothrow) CustomSubWindowReqArms;
    case 4: return new (std::nothrow) CustomSubWindowShopParts;
    case 5: return new (std::nothrow) CustomSubWindowShopArms;
    case 6: return new (std::nothrow) CustomSubWindowDevelopChip;
    default: return nullptr;
    }
}
