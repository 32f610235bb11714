// The name keyboard of the entry's touch panel.
#include "screens/entry/entry_sub_name.h"

#include <cstdio>

#include "ui2d/txt.h"
#include "screens/entry/name_keys.h"
#include "ui2d/aet.h"

namespace {

// Draws the on-screen keyboard for entering a name: ten character cells with a cursor, fourteen
// function buttons and sixty character keys. begin() looks up the layout positions and sets up the
// parts that last. update() follows the entry's status, replaying pressed keys and switching
// buttons by keyboard page. Key labels reach the screen through g_labels, which update() refills
// and the node callbacks read, while draw() writes the name itself with the text functions.
constexpr float kPrio = 7.0f;
constexpr uint32_t kLayout = 0xC0002, kPortraitLayout = 0xC0000;

// The second entry of idle and lit is used by button 4 on page 3 alone, where btn_modoru replaces
// btn_kanji; the other rows repeat the same name. Buttons with no pages have null lit names, and
// the last one has no cover.
struct ButtonComps {
    const char* idle[2];
    const char* lit[2];
    // For example, 1u << 4 | 1u << 5 keeps btn_eng lit on pages 4 and 5.
    uint32_t pages;  // bit per page it is lit on
    const char* cover;
};
const ButtonComps kButtons[14] = {
    {{"btn_han", "btn_han"}, {"btn_han_act", "btn_han_act"}, 1u << 5, "btn_han_black"},
    {{"btn_zen", "btn_zen"}, {"btn_zen_act", "btn_zen_act"}, 1u << 4, "btn_zen_black"},
    {{"btn_h_kana", "btn_h_kana"}, {"btn_h_kana_act", "btn_h_kana_act"}, 1u << 0, "btn_h_kana_black"},
    {{"btn_k_kana", "btn_k_kana"}, {"btn_k_kana_act", "btn_k_kana_act"}, 1u << 1, "btn_k_kana_black"},
    {{"btn_kanji", "btn_modoru"}, {"btn_kanji_act", "btn_modoru_act"}, 1u << 2 | 1u << 3, "btn_kanji_black"},
    {{"btn_eng", "btn_eng"}, {"btn_eng_act", "btn_eng_act"}, 1u << 4 | 1u << 5, "btn_eng_black"},
    {{"btn_kigo", "btn_kigo"}, {"btn_kigo_act", "btn_kigo_act"}, 1u << 6, "btn_kigo_black"},
    {{"btn_delete", "btn_delete"}, {nullptr, nullptr}, 0, "btn_delete_black"},
    {{"btn_yaji_up", "btn_yaji_up"}, {nullptr, nullptr}, 0, "btn_up_black"},
    {{"btn_yaji_down", "btn_yaji_down"}, {nullptr, nullptr}, 0, "btn_down_black"},
    {{"btn_yaji_R", "btn_yaji_R"}, {nullptr, nullptr}, 0, "btn_yaji_R_black"},
    {{"btn_yaji_L", "btn_yaji_L"}, {nullptr, nullptr}, 0, "btn_yaji_L_black"},
    {{"btn_kettei", "btn_kettei"}, {nullptr, nullptr}, 0, "btn_kettei_black"},
    {{"btn_kojin", "btn_kojin"}, {nullptr, nullptr}, 0, nullptr},
};

bool usable(AetObj* const* slot) { return slot && *slot && !(*slot)->failed; }
void step(AetSlot& s) {
    if ((s.flags & 2) && usable(&s.obj)) aet_obj_update(s.obj);
}
void draw_slot(AetSlot& s) {
    if (s.obj) aet_obj_draw(s.obj);
}
// Returns false on a null name, which covers the button without a cover composition. Callers that
// go on to use the object have to check the result.
bool setup(AetSlot& s, uint32_t layout, const char* comp, bool loop, bool paused) {
    s.flags = 3;
    if (!comp || !aet_obj_setup_comp(layout, 0, &s.obj, comp, kPrio) || !s.obj) return false;
    if (loop) s.obj->flags |= AET_OBJ_LOOP;
    if (paused) aet_obj_pause(&s.obj);
    return true;
}

// A key's label centred on its node (1 pixel left, 3 up), white at size 24.
bool cb_key_label(SprDraw* node, uintptr_t label_slot) {
    // The user value is the address of a g_labels entry, not the text itself, so changing page
    // needs no new callback. A null or empty label draws nothing.
    const char* const* labels = reinterpret_cast<const char* const*>(label_slot);
    if (!node || !labels || !*labels || !**labels) return true;
    AetNode* n = aet_current_node();
    AetNodeParams p = n ? n->params : AetNodeParams{};
    p.font = 11;
    p.size = 24.0f;
    p.color = 0xFFFFFFFFu;
    p.align = 0x1;
    // The offset goes on a copy, leaving the node's own position alone.
    SprDraw at = *node;
    at.pos[0] -= 1.0f;
    at.pos[1] -= 3.0f;
    aet_node_draw_text(&p, *labels, &at);
    return true;
}

// The key labels the node callbacks read: one pointer per key, refreshed every update.
const char* g_labels[60] = {};

}  // namespace

// Any v other than 1 picks the first variant, and a button outside 0..13 gives null.
const char* name_sub_button_idle(int b, int v) { return b >= 0 && b < 14 ? kButtons[b].idle[v == 1 ? 1 : 0] : nullptr; }
const char* name_sub_button_lit(int b, int v) { return b >= 0 && b < 14 ? kButtons[b].lit[v == 1 ? 1 : 0] : nullptr; }
bool name_sub_button_lit_on(int b, int page) {
    return b >= 0 && b < 14 && page >= 0 && page < 7 && (kButtons[b].pages >> page & 1u);
}
const char* name_sub_button_cover(int b) { return b >= 0 && b < 14 ? kButtons[b].cover : nullptr; }

EntrySubNameEntry::~EntrySubNameEntry() {
    for (AetSlot& s : frames) aet_obj_release(&s.obj);
    aet_obj_release(&cursor.obj);
    for (AetSlot& s : buttons) aet_obj_release(&s.obj);
    for (AetSlot& s : covers) aet_obj_release(&s.obj);
    for (AetSlot& s : keys) aet_obj_release(&s.obj);
}

void EntrySubNameEntry::begin(EntrySubMonitor* sub) {
    sub->portrait = {13, 1, 0};
    source = &sub->status;
    setup(frames[0], kPortraitLayout, "av_base", true, false);
    setup(frames[1], kLayout, "waku", true, false);
    setup(cursor, kLayout, "n_waku_act", true, false);
    for (int i = 0; i < 10; ++i) {
        char name[12];
        // Names run from t_waku01 to t_waku10; the region centres are kept for both the cursor and
        // the name's characters.
        std::snprintf(name, sizeof name, "t_waku%02d", i + 1);
        int32_t c[2] = {0, 0};
        aet_get_region(c, kLayout, name, AET_OBJ_ANCHOR_CENTRE);
        cell_x[i] = c[0];
        cell_y[i] = c[1];
    }
    for (int i = 0; i < 14; ++i) {
        buttons[i].flags = 3;
        setup(covers[i], kLayout, kButtons[i].cover, true, true);
        cover_pressed[i] = button_lit[i] = 0;
    }
    for (int k = 0; k < 60; ++k) {
        char region[8];
        // Five rows of twelve: key 0 is t_A01, key 13 is t_B02 and key 59 is t_E12.
        std::snprintf(region, sizeof region, "t_%c%02d", 'A' + k / 12, k % 12 + 1);
        int32_t c[2] = {0, 0};
        aet_get_region(c, kLayout, region, AET_OBJ_ANCHOR_CENTRE);
        // Keys start paused without looping, so each rests until update() restarts it for a press.
        if (setup(keys[k], kLayout, "btn_txt_base", false, true)) {
            aet_obj_set_pos(&keys[k].obj, float(c[0]), float(c[1]), 0.0f);
            aet_node_set_callback("txt_DM", &keys[k].obj, cb_key_label, uintptr_t(&g_labels[k]));
        }
    }
    // Pages run 0 to 6, so 7 differs from any of them and the first update sets up every button
    // for its page.
    prev_page = 7;
}

void EntrySubNameEntry::update(EntrySubMonitor* sub) {
    const EntryStatus& st = sub->status;
    for (AetSlot& f : frames) step(f);
    const int cell = st.cursor >= 0 && st.cursor < 10 ? st.cursor : 0;
    aet_obj_set_pos(&cursor.obj, float(cell_x[cell]), float(cell_y[cell]), 0.0f);
    step(cursor);
    const int page = st.keyboard_page;
    for (int i = 0; i < 14; ++i) {
        const int v = (i == 4 && page == 3) ? 1 : 0;
        AetSlot& b = buttons[i];
        // A press wins over a page change in the same update. Since prev_page is then already
        // current, the button takes on its new page's look when the press animation ends or the
        // page changes again.
        if (st.function_key == i) {
            setup(b, kLayout, kButtons[i].idle[v], false, false);
            cover_pressed[i] = 1;
            button_lit[i] = 0;
        } else if (!b.obj || aet_obj_is_finished(&b.obj) || page != prev_page) {
            if (name_sub_button_lit_on(i, page)) {
                setup(b, kLayout, kButtons[i].lit[v], true, false);
                button_lit[i] = 1;
            } else {
                // The first variant is enough here: button 4 is lit on page 3, so its second
                // variant goes through the branch above.
                setup(b, kLayout, kButtons[i].idle[0], false, true);
                button_lit[i] = 0;
            }
            cover_pressed[i] = 0;
        }
        step(b);
        // A disabled button is covered, except while its own press animation plays; cover_pressed
        // is cleared when the button is set up again.
        aet_obj_set_visible(&covers[i].obj, !st.function_key_enables[i] && !cover_pressed[i]);
        step(covers[i]);
    }
    if (st.character_key >= 0 && st.character_key < 60 && usable(&keys[st.character_key].obj)) {
        // Restart alone is not enough, because a key at rest is paused; resume lets the press
        // animation run.
        aet_obj_restart(&keys[st.character_key].obj);
        aet_obj_resume(&keys[st.character_key].obj);
    }
    for (int k = 0; k < 60; ++k) {
        g_labels[k] = st.key_labels ? st.key_labels[k] : nullptr;
        // Parks a finished key again, so it waits for its next press.
        if (usable(&keys[k].obj) && aet_obj_is_finished(&keys[k].obj)) aet_obj_pause(&keys[k].obj);
        step(keys[k]);
    }
    prev_page = page;
}

void EntrySubNameEntry::draw(EntrySubMonitor* sub) {
    // Covers come after the buttons they sit on.
    for (AetSlot& f : frames) draw_slot(f);
    draw_slot(cursor);
    for (AetSlot& b : buttons) draw_slot(b);
    for (AetSlot& c : covers) draw_slot(c);
    for (AetSlot& k : keys) draw_slot(k);
    const EntryStatus& st = sub->status;
    // The name's own font and size at full scale, whatever the key labels left set.
    txt_reset(11);
    txt_set_scale(1, 1);
    txt_push_priority(kPrio);
    txt_set_size(24, 24);
    // The previous colour is kept so that it can be put back at the end, along with the pushed
    // priority.
    const uint32_t was = txt_set_color(0xFFFFFFFFu);
    for (int i = 0; i < 10; ++i) {
        const char* c = st.name_slots[i];
        if (!c || !*c) continue;
        int32_t r[4] = {0, 0, 0, 0};
        txt_measure(r, c);
        // Centres the measured text on its cell with the same 1 and 3 pixel offset as the key
        // labels: a 24 wide character in a cell at x 100 starts at 87.
        txt_locate(float(cell_x[i]) - 1.0f - float(r[2] - r[0]) * 0.5f, float(cell_y[i]) - 3.0f - float(r[3] - r[1]) * 0.5f);
        txt_printf("%s", c);
    }
    txt_set_color(was);
    txt_pop_priority();
}

void entry_sub_name_register() {
    entry_sub_register(3, [](int32_t) -> EntrySubMode* { return new EntrySubNameEntry(); });
}
