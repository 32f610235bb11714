// The game-point screen of the entry's touch panel.
#include "screens/entry/entry_sub_gp.h"

#include <cstdio>
#include <string>

#include "card/opsetting.h"
#include "card/prices.h"
#include "hud/overlay_env.h"
#include "input/input.h"
#include "screens/entry/entry_gp.h"
#include "ui2d/aet.h"
#include "render/spr.h"
#include "render/spr_queue.h"

namespace {

// Shows three game-point sizes and what the inserted credits can buy, then the plate of the size
// that was bought. begin() points the file-wide g_refs at the screen's own points, prices and
// bonuses, and update() refills those fields from the cost entries. Node callbacks print the
// numbers through g_refs, so begin() has to run before update() sets up plates that use them.
// update() also moves each slot through small states kept in steps, and draw() only draws the
// result plus the over-limit marks.
constexpr float kPrio = 7.0f;
constexpr uint32_t kFlagBonus = 0x10, kFlagNoAddStop = 0x8;
constexpr uint32_t kOverMark = 0x400141;
const char* const kSize = "sml";
// One row per size, S to L: x, y and scale of the mark that draw() places.
constexpr float kMarkPos[3][3] = {{162, 168, 0.5f}, {434, 155, 0.6f}, {730, 143, 0.7f}};


bool usable(AetObj* const* slot) { return slot && *slot && !(*slot)->failed; }
// The flags are set even when the setup fails, so later code has to check the object as well as
// the flags. Without loop, the animation runs once, which the flash, "to act" and refusal plates
// rely on.
void set_up(AetSlot& s, const char* comp, bool loop) {
    s.flags = 3;
    if (aet_obj_setup_comp(ENTRY_GP_LAYOUT, 0, &s.obj, comp, kPrio) && loop && s.obj) s.obj->flags |= AET_OBJ_LOOP;
}
std::string name_of(const char* fmt, int size) {
    char b[48];
    std::snprintf(b, sizeof b, fmt, kSize[size]);
    return b;
}
// Node names carry the size in upper case where composition names use lower case: size 1 turns
// "%c_gp_DM" into "M_gp_DM", while name_of turns "gp_btn_%c" into "gp_btn_m".
std::string node_of(const char* fmt, int size) {
    char b[48];
    std::snprintf(b, sizeof b, fmt, kSize[size] - 'a' + 'A');
    return b;
}

// A value right-aligned at the node with digit sprites (sprite of 0, advance per digit).
void draw_number(SprDraw* node, int32_t value, uint32_t sprite0, float advance) {
    if (!node) return;
    char text[16];
    const int len = std::snprintf(text, sizeof text, "%d", int(value < 0 ? 0 : value));
    // Walks from the last digit to the first, so a negative advance grows the number leftwards
    // from the node. With 300 and an advance of -28, the zeros land at 0 and -28 and the 3 at -56.
    // Negative values were already turned into 0.
    for (int i = len - 1, k = 0; i >= 0; --i, ++k) {
        // Each digit is a copy of the node's draw, with the list link and texture cleared so that
        // the sprite id alone picks the image.
        SprDraw r = *node;
        r.next = nullptr;
        r.texture = nullptr;
        r.flags &= ~uint32_t(SPR_RECT_BOUND);
        r.sprite_id = sprite0 + uint32_t(text[i] - '0');
        const float dx = advance * float(k);
        r.pos[0] += dx;
        // A draw that uses its matrix takes its position from there, so the shift has to go into
        // the x translation as well as pos.
        if (r.flags & SPR_USE_MATRIX) r.matrix[12] += dx;
        spr_draw(&r);
    }
}

struct NumberRef {
    const int32_t* value;
    int size;
};
NumberRef g_refs[3][3];  // kind x size, stable addresses for the node callbacks

// size matters only here: the S plate spaces its digits 28 apart, the other two 30.
bool cb_points(SprDraw* n, uintptr_t u) {
    const NumberRef* r = reinterpret_cast<const NumberRef*>(u);
    if (r && r->value) draw_number(n, *r->value, 0xD00A0, r->size == 0 ? -28.0f : -30.0f);
    return true;
}
bool cb_credits(SprDraw* n, uintptr_t u) {
    const NumberRef* r = reinterpret_cast<const NumberRef*>(u);
    if (r && r->value) draw_number(n, *r->value, 0xD0071, -30.0f);
    return true;
}
bool cb_bonus(SprDraw* n, uintptr_t u) {
    const NumberRef* r = reinterpret_cast<const NumberRef*>(u);
    if (r && r->value) draw_number(n, *r->value, 0xD0086, -18.0f);
    return true;
}

bool cb_help(SprDraw* n, uintptr_t main_text) {
    if (!n) return true;
    AetNode* node = aet_current_node();
    // Starts from the current node's own text parameters, or defaults when there is no node, and
    // overrides only what the help text needs.
    AetNodeParams p = node ? node->params : AetNodeParams{};
    p.font = 10;
    p.align = 0x1;  // centred horizontally
    if (main_text) {
        p.size = 14.0f;
        p.color = 0xFFFFC600u;
        p.spacing_y = 10.0f;
        aet_node_draw_text(&p,
                           "・ゲームをプレイするために必要なポイントです。\n・ゲーム中は1秒で1GPを消費します。\n"
                           "・GPがなくなるとゲームオーバーです。",
                           n);
    } else {
        p.size = 20.0f;
        p.color = 0xFF000000u;
        aet_node_draw_text(&p, "ゲームポイント(GP)とは", n);
    }
    return true;
}

}  // namespace


// With prices 1, 2, 3 and 2 credits, m ends at 2 and only L is marked, giving mask 4. With 0
// credits the scan stops at once, m stays 0 and nothing is marked.
uint32_t entry_sub_gp_over_limit(int credits, const int (&price)[3]) {
    int m = 0;
    for (int s = 0; s < 3; ++s) {
        if (price[s] > credits) break;
        m = price[s];
    }
    uint32_t mask = 0;
    for (int s = 0; s < 3; ++s)
        if (m > 0 && m < price[s]) mask |= 1u << s;
    return mask;
}

EntrySubGP::~EntrySubGP() {
    for (AetSlot& s : slots) aet_obj_release(&s.obj);
}

void EntrySubGP::begin(EntrySubMonitor*) {
    for (int s = 0; s < 3; ++s) {
        set_up(slots[10 + s], name_of("gp_btn_%c_black2", s).c_str(), true);
        // Rows are the kind (points, price, bonus) and columns the size. The pointers lead into
        // this object, so a callback prints whatever update() stored last.
        for (int k = 0; k < 3; ++k) g_refs[k][s].size = s;
        g_refs[0][s].value = &points[s];
        g_refs[1][s].value = &prices[s];
        g_refs[2][s].value = &bonuses[s];
    }
    set_up(slots[16], "gp_add_stop", true);
    set_up(slots[17], "gp_info", true);
    if (slots[17].obj) {
        aet_node_set_callback("help_title_DM", &slots[17].obj, cb_help, 0);
        aet_node_set_callback("help_main_DM", &slots[17].obj, cb_help, 1);
    }
    for (int i = 0; i < 18; ++i) slots[i].flags = 3;
    // -1 equals neither affordable state (0 or 1), so the first update without a purchase sets up
    // all three buttons.
    for (int32_t& r : remembered) r = -1;
    over_limit = 0;
}

void EntrySubGP::update(EntrySubMonitor* sub) {
    const EntryStatus& st = sub->status;
    const int mode = gp_price_mode();
    const int credits = int(input_current_credits());
    const uint32_t flags = op_setting_flags();
    int entry[3];
    affordable = 0;
    for (int s = 0; s < 3; ++s) {
        entry[s] = entry_gp_cost_entry(mode, s);
        // Cleared before the lookup, so a size without a cost entry shows 0 rather than the
        // previous values.
        prices[s] = points[s] = bonuses[s] = 0;
        GpCostEntry e;
        if (gp_cost_entry(entry[s], e)) {
            prices[s] = e.credits;
            points[s] = e.game_points;
            bonuses[s] = e.bonus;
        }
        if (gp_cost_affordable(entry[s])) affordable |= 1u << s;
    }
    // Has to follow the loop above, which fills prices for this update.
    over_limit = entry_sub_gp_over_limit(credits, prices);
    const bool bought = st.pressed && !st.purchase_refused;
    const int sel = st.selected >= 0 && st.selected < 3 ? st.selected : 0;

    // The bought size's plate.
    if (steps[0] == 0 && bought) {
        set_up(slots[0], name_of("gp_btn_%c_ON", sel).c_str(), true);
        if (slots[0].obj) {
            aet_node_set_callback(node_of("%c_on_gp_DM", sel).c_str(), &slots[0].obj, cb_points, uintptr_t(&g_refs[0][sel]));
            aet_node_set_callback(node_of("%c_on_credit_DM", sel).c_str(), &slots[0].obj, cb_credits,
                                  uintptr_t(&g_refs[1][sel]));
        }
        // Set once and not reset here, so the bought plate stays up and the size buttons below are
        // no longer switched between lit and black.
        steps[0] = 1;
    }
    // Bonus plates of M and L.
    for (int s = 1; s < 3; ++s) {
        AetSlot& b = slots[s];
        if (steps[s] == 0) {
            set_up(b, name_of("gp_bonus_%c", s).c_str(), true);
            if (b.obj)
                aet_node_set_callback(node_of("%c_bonus_DM", s).c_str(), &b.obj, cb_bonus, uintptr_t(&g_refs[2][s]));
        }
        aet_obj_set_visible(&b.obj, (flags & kFlagBonus) != 0);
    }
    // The bought size's flash (M and L).
    if (steps[3] == 0 && steps[0] == 1 && sel > 0) {
        set_up(slots[3], name_of("gp_flash_%c", sel).c_str(), false);
        steps[3] = 1;
    }
    for (int s = 0; s < 3; ++s) {
        const bool can = (affordable >> s) & 1;
        AetSlot& btn = slots[4 + s];
        if (bought && sel == s) {
            aet_obj_stop(&btn.obj);
            // 2 is a third value beside lit and black, marking the button as replaced by the
            // bought plate.
            remembered[s] = 2;
        } else if (steps[0] == 0 && remembered[s] != int32_t(can)) {
            // The button is set up again only when its state flips; doing it every update would
            // keep restarting the looping animation.
            remembered[s] = can;
            if (can) {
                set_up(btn, name_of("gp_btn_%c", s).c_str(), true);
                if (btn.obj) {
                    aet_node_set_callback(node_of("%c_gp_DM", s).c_str(), &btn.obj, cb_points, uintptr_t(&g_refs[0][s]));
                    aet_node_set_callback(node_of("%c_credit_DM", s).c_str(), &btn.obj, cb_credits,
                                          uintptr_t(&g_refs[1][s]));
                }
            } else {
                set_up(btn, name_of("gp_btn_%c_black", s).c_str(), true);
                if (btn.obj) {
                    aet_node_set_callback(node_of("%c_b_gp_DM", s).c_str(), &btn.obj, cb_points, uintptr_t(&g_refs[0][s]));
                    aet_node_set_callback(node_of("%c_b_credit_DM", s).c_str(), &btn.obj, cb_credits,
                                          uintptr_t(&g_refs[1][s]));
                }
            }
        }
        // The size coming into reach plays its "to act" once; armed again when it leaves.
        AetSlot& act = slots[7 + s];
        // steps runs 0 armed, 1 playing, 2 played. Staying affordable keeps it at 2, so the
        // animation does not repeat until the size has gone out of reach and come back.
        if (can && steps[7 + s] == 0) {
            set_up(act, name_of("gp_btn_%c_to_act", s).c_str(), false);
            steps[7 + s] = 1;
        } else if (can && steps[7 + s] == 1 && hud_obj_done(&act.obj)) {
            aet_obj_stop(&act.obj);
            steps[7 + s] = 2;
        } else if (!can && steps[7 + s] != 0) {
            aet_obj_stop(&act.obj);
            steps[7 + s] = 0;
        }
        aet_obj_set_visible(&slots[10 + s].obj, (over_limit >> s) & 1);
        // Shortage plates.
        AetSlot& short_plate = slots[13 + s];
        if (bought) {
            // State 1 matches neither branch below, so after a purchase the shortage plate stays
            // hidden even once bought turns false.
            steps[13 + s] = 1;
            aet_obj_set_visible(&short_plate.obj, false);
        } else if (steps[13 + s] == 0) {
            // A refused purchase plays the plate once in state 2. Until it ends, the idle branch
            // cannot hide or replace it; then state 0 returns to the looping plate, shown while
            // the size is out of reach.
            if (st.purchase_refused && sel == s && !gp_cost_affordable(st.cost_kind)) {
                set_up(short_plate, name_of("gp_husoku_%c", s).c_str(), false);
                steps[13 + s] = 2;
            } else {
                if (!short_plate.obj) set_up(short_plate, name_of("gp_husoku_%c", s).c_str(), true);
                aet_obj_set_visible(&short_plate.obj, !can);
            }
        } else if (steps[13 + s] == 2 && hud_obj_done(&short_plate.obj)) {
            steps[13 + s] = 0;
        }
    }
    aet_obj_set_visible(&slots[16].obj, !(flags & kFlagNoAddStop));
    for (AetSlot& s : slots)
        if ((s.flags & 2) && usable(&s.obj)) aet_obj_update(s.obj);
}

void EntrySubGP::draw(EntrySubMonitor*) {
    for (AetSlot& s : slots)
        if (s.obj) aet_obj_draw(s.obj);
    // Uses the mask from the last update, so the marks agree with the plates made visible there.
    for (int s = 0; s < 3; ++s) {
        if (!((over_limit >> s) & 1)) continue;
        SprDraw r{};
        r.sprite_id = kOverMark;
        r.priority = kPrio;
        r.pos[0] = kMarkPos[s][0];
        r.pos[1] = kMarkPos[s][1];
        r.scale[0] = r.scale[1] = kMarkPos[s][2];
        r.scale[2] = 1.0f;
        r.color = 0xFFFFFFFFu;
        spr_draw(&r);
    }
}

void entry_sub_gp_register() {
    // Every call of the factory makes a fresh screen, with its steps back at 0.
    entry_sub_register(1, [](int32_t) -> EntrySubMode* { return new EntrySubGP(); });
}
