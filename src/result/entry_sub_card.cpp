// The check-card step's sub screen.
#include "result/entry_sub_card.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "base/bytes.h"
#include "base/version.h"
#include "card/card_services.h"
#include "card/pdata.h"
#include "core/genparam.h"
#include "customize/custom_data.h"
#include "customize/custom_loader.h"
#include "customize/item_work.h"
#include "model/robmodel.h"
#include "render/camera/camera.h"
#include "render/render_core.h"  // ViewportOverride
#include "render/screen.h"
#include "result/event/sevs_frame.h"
#include "result/results/rslt_frame.h"
#include "result/results/rslt_task.h"
#include "screens/entry/entry_sub.h"
#include "screens/entry_art.h"
#include "screens/gameseq/free_info.h"
#include "screens/modeselect/ms_indicators.h"
#include "screens/modeselect/ms_profile.h"
#include "customize/robot_preview.h"
#include "screens/screens_env.h"
#include "ui2d/aet.h"
#include "render/spr.h"
#include "ui2d/spr_text.h"
#include "ui2d/touch.h"

namespace {

constexpr uint32_t kMain = 0xB0001, kRank = 0x12000B, kVersion = 0x120001;
constexpr float kPrio = 7.0f;
constexpr int kSlots = 16, kGroups = 5, kTickets = 6;
constexpr uint32_t kRegionOff = TOUCH_ATTR_NO_HITS;

const char* const kPanel[8] = {"card_info_insert", "card_info_base",    "card_info_new",      "card_info_app",
                               "card_info_old",    "card_dataload_sta", "card_dataload_sta2", "card_info_unuse"};

// Indexed by card state through card_use_button_row. Row 1 is the only one with a second
// composition, the one whose day and week marks first_win_marks sets.
const CardUseRow kUseRows[8] = {
    {"card_use", nullptr, "card_use_black", "card_use_to_act", "card_btn_txt_use"},
    {"card_use", "first_win", "card_use_black", "card_use_to_act", "card_btn_txt_use"},
    {"card_use_reg", nullptr, "card_use_black", "card_use_to_act", "card_btn_txt_use_t"},
    {"card_use_reg", nullptr, "card_use_black", "card_use_to_act", "card_btn_txt_use_t"},
    {"card_orvix_reg", nullptr, "card_use_black", "card_use_to_act_y", "card_btn_txt_use_net"},
    {"card_use_app", nullptr, "card_use_black", "card_use_to_act_y", "card_btn_txt_use_app"},
    {"card_use", nullptr, "card_use_black", "card_use_to_act", "card_btn_txt_use"},  // 6: row 0
    {"card_use_inh", nullptr, "card_use_black", "card_use_to_act", "card_btn_txt_use_inh"},
};
const CardUseRow kNoCardRow = {"card_nouse", nullptr, "card_nouse_black", nullptr, "card_btn_txt_nouse"};
const CardUseRow kUpdateRow = {"card_update", nullptr, "card_update_black", "card_update_to_act", "card_btn_txt_update02"};

bool has(const AetSlot& s) { return s.obj && (s.obj->flags & AET_OBJ_SETUP); }
// A slot with nothing set up, or whose object failed, counts as finished, so a panel that cannot
// play never holds up the change to the next one in panel().
bool finished(AetSlot& s) { return !has(s) || s.obj->failed || aet_obj_is_finished(&s.obj); }
void draw_slot(AetSlot& s) {
    if ((s.flags & AET_SLOT_DRAW) && s.obj && !s.obj->failed) aet_obj_draw(s.obj);
}
// Bit 2 of the flags lets a slot advance, separately from the draw bit; the value 3 used
// throughout sets both.
void step_slot(AetSlot& s) {
    if ((s.flags & 2) && s.obj) aet_obj_update(s.obj);
}
void intro_loop(AetSlot& s, uint32_t layout, const char* comp) {
    aet_obj_setup_segment_loop(layout, AET_OBJ_LOOP, &s.obj, comp, nullptr, "loop_st", "loop_st", "loop_end", kPrio);
    s.flags = 3;
}
void play_out(AetSlot& s) { aet_obj_play_out(&s.obj, "loop_end", nullptr); }

// Node callbacks get only this address, so the string has to outlive the object it is attached to.
// That is why the name, ticket and version texts are members of the class and not locals.
uintptr_t text(const char* t) { return reinterpret_cast<uintptr_t>(t); }

// The group icon and the counter of a class group (value: group | at-limit << 8 | count << 16).
bool group_icon_cb(SprDraw* s, uintptr_t v) { return rslt_cb_band_icon(s, v & 0xFF); }
bool counter_cb(SprDraw* s, uintptr_t v) {
    char t[48];
    const int count = int(v >> 16);
    if ((v >> 8) & 1)
        std::snprintf(t, sizeof t, "\x1b" "c#0xffffea00\x1b?-1\x1d%d\x1b?0\x1d", count);
    else
        std::snprintf(t, sizeof t, "%d", count);
    // The text is on the stack and ends with this call, so its address must not be kept for a
    // later frame.
    return rslt_cb_text(s, uintptr_t(t));
}
bool version_cb(SprDraw* s, uintptr_t v) {
    spr_draw_text(10, reinterpret_cast<const char*>(v), s, 14, 0xFFFFFFFFu, 0, 0);
    return true;
}

// One button made of five layers, drawn in the order body, second, cover, plate, to_act. The cover
// lies over the body while the button is disabled.
struct ButtonGroup {
    AetSlot body{}, second{}, cover{}, plate{}, to_act{};
    uint8_t enabled = 0;
    uint8_t text_shown = 1;
    // Can be called again to change the row: the old objects are released first, and the cover is
    // set from the current enabled value, so a rebuilt button keeps its state. The to_act layer
    // starts hidden until set_enabled sees a change.
    void build(const CardUseRow& r) {
        for (AetSlot* s : {&body, &second, &cover, &plate, &to_act}) aet_obj_release(&s->obj);
        intro_loop(body, kMain, r.body);
        if (r.second) intro_loop(second, kMain, r.second);
        aet_obj_setup_comp(kMain, 0, &cover.obj, r.cover, kPrio);
        cover.flags = 3;
        aet_obj_set_visible(&cover.obj, !enabled);
        aet_obj_setup_comp(kMain, 0, &plate.obj, r.text, kPrio);
        plate.flags = 3;
        if (r.to_act) {
            aet_obj_setup_comp(kMain, 0, &to_act.obj, r.to_act, kPrio);
            to_act.flags = 3;
            aet_obj_set_visible(&to_act.obj, false);
        }
    }
    void set_enabled(bool on) {
        // update_buttons calls this every frame; without the early return the to_act animation and
        // the loops would restart each time and never get past their first frame.
        if (bool(enabled) == on) return;
        enabled = on;
        aet_obj_set_visible(&cover.obj, !on);
        aet_obj_set_visible(&to_act.obj, true);
        aet_obj_restart(&to_act.obj);
        for (AetSlot* s : {&body, &second}) aet_obj_play_loop(&s->obj, "loop_st", "loop_end", "loop_st", "loop_end");
    }
    // text_shown takes effect only here, so it has to be set before the step of the same frame.
    void step() {
        aet_obj_set_visible(&plate.obj, text_shown);
        for (AetSlot* s : {&body, &second, &cover, &plate, &to_act}) step_slot(*s);
    }
    void draw() {
        for (AetSlot* s : {&body, &second, &cover, &plate, &to_act}) draw_slot(*s);
    }
    void release() {
        for (AetSlot* s : {&body, &second, &cover, &plate, &to_act}) aet_obj_release(&s->obj);
    }
};

// Shows the card's state, the pilot's data and three buttons. Each update reduces the entry status
// to a panel kind from 0 to 7, and the rest follows from it: panel() swaps the main panel and
// fills or clears the pilot data, preview() loads or drops the robot, and update_buttons() picks
// the button rows. All objects are stepped after these changes, so a new one advances in the frame
// it appears. begin() must run before update(), and end() gives back the robot, the camera and the
// preview mode.
class EntrySubCheckCard : public EntrySubMode {
public:
    // By index: 0 the base, 1 the update notice, 2 the robot loading sign, 3 the main panel, 4 the
    // eject notice, 5 the class counters, 6 the details button, 7 the details window, 8 the own
    // group's limit mark, 9 to 13 the limit marks of the window's rows, 14 the ticket list, 15 the
    // version.
    AetSlot slots[kSlots] = {};
    AetSlot effects[12] = {};
    ButtonGroup buttons[3];
    TouchRegion* details_region = nullptr;
    uint8_t details_open = 0;
    char name[64] = {};
    char tickets[kTickets][256] = {};
    uint16_t counters[kGroups] = {};
    // Bit g is set when counters[g] has reached the band limit.
    uint16_t at_limit = 0;
    int32_t last_card_state = -1;
    // The panel now shown, -1 before the first one.
    int32_t kind = -1;
    char version[32] = {};
    // The turning preview of the pilot's robot, built in the background from its custom data.
    RobModel* robot = nullptr;
    CustomDataLoader loader;
    // 0 idle, 1 loader cleared, 2 loading, 3 loaded, 4 robot shown. Any value but 0 means
    // drop_preview has something to release.
    int32_t loader_state = 0;
    uint32_t arms_parts[4] = {};
    PreviewCameraSave camera;

    void begin(EntrySubMonitor*) override {
        aet_obj_setup_comp(kMain, 0, &slots[0].obj, "card_info_base", kPrio);
        aet_obj_pause(&slots[0].obj);
        slots[0].flags = 1;  // drawn only
        for (int i = 1; i < kSlots; ++i) aet_obj_ensure(&slots[i].obj), slots[i].flags = 3;
        // The game's version as its text (the packed number read as hundredths printed nonsense).
        const char* game = version_game_text();
        std::snprintf(version, sizeof version, "%s", game ? game : "");
        aet_obj_setup_comp(kVersion, 0, &slots[15].obj, "version", kPrio);
        slots[15].flags = 3;
        aet_node_set_callback("version_DM", &slots[15].obj, version_cb, text(version));
        if (!details_region) touch_region_create(&details_region, kRank, "t_syousai");
        buttons[0].build(card_use_button_row(0));
        buttons[1].build(kNoCardRow);
        buttons[2].build(kUpdateRow);
        // Row 0 has just been built for the use button, so state 0 counts as shown and
        // update_buttons rebuilds only for another state.
        last_card_state = 0;
        aet_obj_create_array(effects, 12);
        info_window_setup(kPrio);
        robot = rob_model_create();
        if (robot) {
            robot->view_class = 1;  // drawn through camera slot 4
            // The model stays hidden until preview() has given it parts and arms.
            robot->flags &= ~(RM_DRAWN | 0x4u);
            RobotPreviewView view{};
            menu_robot_preview_setup(&view, 0, nullptr, 0);
            menu_robot_preview_pose(robot, 0);
            const float display[5] = {0.5f, 1.0f, 3.0f, 0.0f, 0.5f};
            std::memcpy(robot->display, display, sizeof display);
            // The camera save filled here is what end() hands to entry_preview_restore, so both
            // belong to the same condition of a robot having been created.
            entry_preview_camera(&view, 0.0f, &camera);
            place_preview();
        }
        menu_preview_mode(true, 50.0f);
    }

    void update(EntrySubMonitor* sub) override {
        const EntryStatus& s = sub->status;
        FreeInfoWindow& info = free_info_window();
        int balloon = 0;
        // The information window decides between the two reading panels: kind 6 once it is open
        // with its object set up, kind 5 before that.
        const int k = entry_check_card_panel_kind(s, info.open && has(info.window), &balloon);
        sub->status.balloon = balloon;
        // The information window comes up while the card is read and goes with it.
        if (s.card_busy && !was_busy && !info.open) info.open_request = 1;
        // Both requests follow a change of card_busy against the last frame, so a window closed by
        // a press does not reopen while the same read goes on.
        if (!s.card_busy && was_busy && info.open) info.close_request = 1;
        if (s.pressed && info.open) info.close_request = 1;
        was_busy = s.card_busy;
        // Runs before class_slots, which needs the counters that enter_pilot loads from here.
        panel(k);
        flags_slots(s);
        // While the old panel still plays out, k is already 1 but the counters are zero, so
        // class_slots builds nothing until enter_pilot has run.
        if (k == 1) class_slots();
        preview(k);
        update_buttons(s, k);
        for (AetSlot& x : slots) step_slot(x);
        for (AetSlot& x : effects) step_slot(x);
        info_window_update();
    }

    void draw(EntrySubMonitor*) override {
        for (int i = 0; i < 3; ++i) draw_slot(slots[i]);
        for (ButtonGroup& b : buttons) b.draw();
        draw_slot(slots[3]);
        info_window_draw();
    }
    void draw_late(EntrySubMonitor*) override {
        // Slots 4 to 15 and the effect marks are drawn in this pass only.
        for (AetSlot& x : slots) draw_slot(x);
        for (AetSlot& x : effects) draw_slot(x);
    }
    void end(EntrySubMonitor*) override {
        // Has to come before the robot is destroyed, because it still clears a flag and pops a
        // part on the model.
        drop_preview();
        if (robot) {
            entry_preview_restore(camera);
            rob_model_destroy(robot);
            robot = nullptr;
        }
        menu_preview_mode(false, 0.0f);
        aet_obj_free_array(slots, kSlots);
        aet_obj_free_array(effects, 12);
        info_window_release();
        for (ButtonGroup& b : buttons) b.release();
        if (details_region) touch_region_destroy(&details_region);
        // Null again, so the destructor does not destroy the region twice and a later begin()
        // creates a new one.
        details_region = nullptr;
    }
    ~EntrySubCheckCard() override {
        aet_obj_free_array(slots, kSlots);
        aet_obj_free_array(effects, 12);
        for (ButtonGroup& b : buttons) b.release();
        if (details_region) touch_region_destroy(&details_region);
    }

private:
    int pending_kind = -1;
    uint8_t was_busy = 0;

    // The sub-view moved onto the robot's part of the pilot panel (the look placed it for a
    // 640 x 480 screen: the robot came out small at the panel's lower edge, over the buttons).
    static void place_preview() {
        const Camera* c = camera_resolve(&camera_table, PREVIEW_CAMERA);
        // A missing camera or one without a positive aspect falls back to 4:3.
        const float aspect = c && c->aspect > 0.0f ? c->aspect : 4.0f / 3.0f;
        game_display.subview_viewport = entry_card_preview_viewport(aspect, screen_height());
    }

    // Kind 1 loads the pilot's robot and shows it; leaving kind 1 takes it down again.
    void preview(int k) {
        if (!robot) return;
        if (k != 1) {
            // Called on every frame of another kind; it returns at once when nothing was loaded.
            drop_preview();
            return;
        }
        switch (loader_state) {
        case 0:
            custom_loader_clear(&loader);
            loader_state = 1;
            break;
        case 1: {
            CustomData cd{};
            pdata_get_custom(cd);
            custom_loader_begin(&cd, &loader);
            intro_loop(slots[2], kMain, "robo_loading");
            loader_state = 2;
            break;
        }
        case 2:
            custom_loader_step(&loader, false);
            if (!custom_loader_is_loading(&loader)) {
                play_out(slots[2]);
                loader_state = 3;
            }
            break;
        case 3: {
            const CustomData& cd = loader.custom;
            uint16_t items[4][2];
            // Each of the four units gets a pair of part and colour.
            for (int u = 0; u < 4; ++u) items[u][0] = cd_part(cd, u), items[u][1] = cd_colour(cd, u);
            rob_model_setup_parts(robot, items);
            uint16_t arms[16];
            // Flattened to four arms per type: type 2, arm 3 lands at 2 * 4 + 3 = 11.
            for (int c = 0; c < 4; ++c)
                for (int a = 0; a < 4; ++a) arms[c * 4 + a] = cd_arms(cd, c, a);
            CustomItemWork work;
            pdata_copy_custom_block(work);
            const uint32_t flags = cstm_item_work_is_owned(&work, 7) ? 0u : uint32_t(PREVIEW_NO_EXTRA);
            // The type shown is the one used most (the first of equal counts).
            PlayerStats st;
            pdata_get_stats(st);
            uint8_t used[4];
            pdstats_type_use(st, used);
            const int type = ms_profile_loadout_type(used);
            RobotPreviewView view{};
            // Fills the view that the pose, the arms and the look below read, so it has to come
            // first.
            menu_robot_preview_setup(&view, type, arms, flags);
            rob_model_set_pose(robot, view.stance);  // the stance's paint set
            menu_robot_preview_pose(robot, type);
            entry_preview_set_arms(robot, arms, type, view.shown_slot, arms_parts);
            entry_preview_look(&view);
            // Must follow entry_preview_look, which sets the sub-view for its own layout; in the
            // other order the robot would be back at the wrong size and place.
            place_preview();
            robot->flags |= RM_DRAWN;
            loader_state = 4;
            break;
        }
        default:
            break;
        }
    }
    void drop_preview() {
        // Makes repeated calls harmless: preview() calls this each frame outside kind 1, and end()
        // calls it once more.
        if (loader_state == 0) return;
        if (robot) {
            robot->flags &= ~RM_DRAWN;
            rob_model_pop_part(robot);
        }
        std::memset(arms_parts, 0, sizeof arms_parts);
        custom_loader_release(&loader);
        loader_state = 0;
    }

    // 3: on a kind change the shown panel plays out, then the new one comes in.
    void panel(int k) {
        AetSlot& p = slots[3];
        // The test against pending_kind keeps the play-out from being started again on each frame
        // of the wait.
        if (k != kind && pending_kind != k) {
            pending_kind = k;
            if (has(p)) play_out(p);
            if (kind == 1) leave_pilot();
        }
        // With kind still -1 there is no panel to wait for, so the first one comes in at once.
        if (pending_kind >= 0 && (!has(p) || finished(p) || kind < 0)) {
            intro_loop(p, kMain, entry_check_card_panel_comp(pending_kind));
            kind = pending_kind;
            pending_kind = -1;
            // Only after intro_loop, since enter_pilot attaches its callbacks to the object just
            // set up in slot 3.
            if (kind == 1) enter_pilot();
        }
    }
    // Takes a snapshot of the pilot's data into the members and ties the panel's nodes to it. The
    // data is not read again while the panel stands, so a change shows only after kind 1 is left
    // and entered anew.
    void enter_pilot() {
        AetObj** o = &slots[3].obj;
        pdata_get_name(name, sizeof name);
        aet_node_set_callback("name_main_DM", o, aet_node_text_callback, text(name));
        aet_node_set_callback("name2_main_DM", o, rslt_cb_nothing, 0);
        PlayerStats st;
        pdata_get_stats(st);
        aet_node_set_callback("rank_DM", o, rslt_cb_class_icon, uintptr_t(std::min<int>(st.b[rsltstats::CLASS], 45)));
        aet_node_set_callback("lv_DM", o, rslt_cb_level, uintptr_t(bytes::get_u16le(st.b + rsltstats::LEVEL)));
        aet_node_set_callback("difficulty_DM", o, sevs_difficulty_node, uintptr_t(rslt_grade_band(st)));
        // Two bytes travel in one value, the first in the low 16 bits and the second above: 3 and
        // 12 give 3 + 12 * 65536 = 786435.
        aet_node_set_callback("scrank_DM", o, sevs_rank_icon_node,
                              uintptr_t(st.b[rsltstats::SCRM_RANK]) | uintptr_t(st.b[rsltstats::SCRM_RANK + 1]) << 16);
        // Going through int32_t before widening keeps the sign, so a stored -5 arrives as -5 and
        // not as a large positive number.
        aet_node_set_callback("score_DM", o, rslt_cb_number, uintptr_t(intptr_t(int32_t(bytes::get_u32le(st.b + rsltstats::PLATE_VALUE)))));
        const int limit = rslt_band_limit();
        at_limit = 0;
        for (int g = 0; g < kGroups; ++g) {
            // The counters are 16-bit little-endian values in a row: group 3 is read at BANDS + 6.
            counters[g] = bytes::get_u16le(st.b + rsltstats::BANDS + 2 * size_t(g));
            if (counters[g] >= limit) at_limit |= uint16_t(1u << g);
        }
        // The boost tickets held.
        MissionBlock mb;
        // A failed read counts as no entries, and the clamp keeps a bad stored count from running
        // past the entry array.
        const int n = pdata_get_mission_block(mb) >= 0 ? std::clamp(mb.boosts.count, 0, BOOST_ENTRIES) : 0;
        int lines = 0;
        for (int i = 0; i < n && lines < kTickets; ++i) {
            const BoostEntry& b = mb.boosts.e[i];
            // One byte longer than the stored name and zeroed, so a name that fills its whole
            // field is still terminated.
            char nm[sizeof b.name + 1] = {};
            std::memcpy(nm, b.name, sizeof b.name);
            entry_ticket_line(b.kind, nm, b.value, tickets[lines], int(sizeof tickets[lines]));
            ++lines;
        }
        // One effect mark per boost entry, by its kind, beside the main panel's centre.
        static const char* const kEffect[9] = {"effect_1",  "effect_1_big", "effect_5", "effect_10", "effect_20",
                                               "effect_50", "effect_100",   "effect_1", "effect_1_1"};
        int32_t centre[2] = {0, 0};
        aet_get_region(centre, kMain, "t_card_info", AET_OBJ_ANCHOR_CENTRE);
        for (int i = 0; i < n && i < 12; ++i) {
            // Kinds above 8 use the first mark. This local hides the member of the same name,
            // which holds the panel kind.
            const int kind = mb.boosts.e[i].kind <= 8 ? mb.boosts.e[i].kind : 0;
            aet_obj_setup_segment_loop(0x20088, AET_OBJ_LOOP | AET_OBJ_ANCHOR_CENTRE, &effects[i].obj, kEffect[kind], nullptr,
                                       nullptr, nullptr, nullptr, kPrio);
            effects[i].flags = 3;
            // The marks stand 14 units apart to the right: the third is at the centre plus 28.
            aet_obj_set_pos(&effects[i].obj, float(centre[0] + 14 * i), float(centre[1]), 0.0f);
        }
        if (lines > 0) {
            intro_loop(slots[14], kMain, "boost_ticket");
            for (int i = 0; i < lines; ++i) {
                char node[24];
                // Node names count from 1, so tickets[0] goes to "ticket01_DM".
                std::snprintf(node, sizeof node, "ticket%02d_DM", i + 1);
                aet_node_set_callback(node, &slots[14].obj, aet_node_text_callback, text(tickets[i]));
            }
        }
    }
    // Runs as soon as the play-out starts, not when it ends. The texts are emptied in place, so
    // callbacks that hold their addresses still point at valid strings.
    void leave_pilot() {
        name[0] = 0;
        for (auto& t : tickets) t[0] = 0;
        // Zero counters also keep class_slots from building anything before the next enter_pilot.
        std::memset(counters, 0, sizeof counters);
        at_limit = 0;
        for (int i : {5, 6, 7, 8, 9, 10, 11, 12, 13, 14}) aet_obj_stop(&slots[i].obj);
        for (AetSlot& x : effects) aet_obj_stop(&x.obj);
        details_open = 0;
    }
    // Each slot's r0 remembers what was last started, so a status that stays set for many frames
    // starts its animation once.
    void flags_slots(const EntryStatus& s) {
        AetSlot& upd = slots[1];
        if (s.update_possible && int(upd.r0) == 0) {
            intro_loop(upd, kMain, "card_update_newc");
            upd.r0 = 1;
        } else if (!s.update_possible && int(upd.r0) == 1) {
            play_out(upd);
            upd.r0 = 0;
        }
        AetSlot& ej = slots[4];
        if (s.card_settled && int(ej.r0) == 0) {
            intro_loop(ej, kMain, "card_eject");
            ej.r0 = 1;
        } else if (s.card_to_return && int(ej.r0) == 1) {
            play_out(ej);
            // The value 2 matches neither branch, so the eject notice does not come back while
            // card_settled is still set.
            ej.r0 = 2;
        }
    }
    void class_slots() {
        int listed = 0;
        // Counts the groups with a non-zero counter. One group gets the "A" layout; more get the
        // "B" layout and the button that opens the window.
        for (uint16_t c : counters) listed += c != 0;
        if (listed > 0 && int(slots[5].r0) == 0) {
            aet_obj_setup_segment_loop(kRank, 0, &slots[5].obj, listed == 1 ? "my_rank_A" : "my_rank_B", "in_st", "out_st",
                                       nullptr, nullptr, kPrio);
            slots[5].flags = 3;
            PlayerStats st;
            pdata_get_stats(st);
            const int own = rslt_class_band(st.b[rsltstats::CLASS]);
            // Group 2 at its limit with a count of 150 packs to 2 + 256 + 150 * 65536 = 9830658;
            // the two callbacks take the fields apart again.
            const uintptr_t v = uintptr_t(own) | uintptr_t((at_limit >> own) & 1) << 8 | uintptr_t(counters[own]) << 16;
            aet_node_set_callback("rank00_DM", &slots[5].obj, group_icon_cb, v);
            aet_node_set_callback("number00_DM", &slots[5].obj, counter_cb, v);
            slots[5].r0 = 1;
            intro_loop(slots[8], kRank, listed == 1 ? "icon_max_A" : "icon_max_B");
            // The mark is set up in either case and only hidden below the limit.
            aet_obj_set_visible(&slots[8].obj, (at_limit >> own) & 1);
            if (listed > 1) intro_loop(slots[6], kRank, "my_rank_btn");
        }
        // The region counts only with more than one group listed, as the button is not shown
        // otherwise.
        if (listed > 1 && details_region && !(details_region->attr & kRegionOff) && scr_region_pressed(details_region)) {
            details_open = !details_open;
            scr_se(0x100BE);
            if (details_open) open_details();
            else for (int i = 7; i <= 13; ++i) aet_obj_stop(&slots[i].obj);
        }
    }
    // The window lists every non-zero counter from group 4 down.
    void open_details() {
        intro_loop(slots[7], kRank, "my_rank_window");
        int row = 0;
        for (int g = kGroups - 1; g >= 0; --g) {
            if (!counters[g]) continue;
            ++row;
            const uintptr_t v = uintptr_t(g) | uintptr_t((at_limit >> g) & 1) << 8 | uintptr_t(counters[g]) << 16;
            char node[24];
            std::snprintf(node, sizeof node, "rank%02d_DM", row);
            aet_node_set_callback(node, &slots[7].obj, group_icon_cb, v);
            std::snprintf(node, sizeof node, "number%02d_DM", row);
            aet_node_set_callback(node, &slots[7].obj, counter_cb, v);
            if (row <= 5) {
                char comp[24];
                std::snprintf(comp, sizeof comp, "icon_max_B%02d", row);
                // Rows 1 to 5 use slots 9 to 13, which closing the window stops together with slot
                // 7.
                intro_loop(slots[8 + row], kRank, comp);
                aet_obj_set_visible(&slots[8 + row].obj, (at_limit >> g) & 1);
            }
        }
    }
    // "day_on" / "week_on" stand while that bonus cannot be had (its count is used up or the
    // general parameters offer none), "_off" while it can.
    static void first_win_marks(AetSlot& second) {
        // Rows without a second composition may leave no object here.
        if (!second.obj) return;
        PlayerStats st;
        pdata_get_stats(st);
        const MsFirstWin f = ms_first_win(st.b[rsltstats::FIRST_WIN], st.b[rsltstats::FIRST_WIN + 1], gen_param_live() + 0x68);
                aet_node_set_visible_by_name("day_on", &second.obj, !f.daily);
        aet_node_set_visible_by_name("day_off", &second.obj, f.daily);
        aet_node_set_visible_by_name("week_on", &second.obj, !f.weekly);
        aet_node_set_visible_by_name("week_off", &second.obj, f.weekly);
    }
    void update_buttons(const EntryStatus& s, int k) {
        ButtonGroup& use = buttons[0];
        // While an update is offered, the card is being read or an earlier game is unfinished, the
        // use button keeps its last row and state; a card state that changed meanwhile is picked
        // up afterwards.
        if (!(s.update_possible || s.card_busy || s.previous_unfinished)) {
            // Set before the row is rebuilt, because build() takes the cover's visibility from it.
            use.set_enabled(k >= 1 && k <= 4);
            if (s.card_state != last_card_state) {
                use.build(card_use_button_row(s.card_state));
                // The marks belong to the object build() has just made, so they are set again
                // after each rebuild to row 1.
                if (s.card_state == 1) first_win_marks(use.second);
                last_card_state = s.card_state;
            }
        }
        use.text_shown = k != 7 && !s.update_possible;
        ButtonGroup& nocard = buttons[1];
        nocard.set_enabled(true);
        nocard.text_shown = s.card_state == 0 && !s.card_busy;
        ButtonGroup& upd = buttons[2];
        upd.set_enabled(s.update_possible != 0);
        upd.text_shown = k != 7 && !s.card_busy;
        for (int b = 0; b < 3; ++b) {
            // Only the chosen button plays out, and before its step, so the motion starts in the
            // frame of the press.
            if (s.pressed && s.selected == b)
                for (AetSlot* x : {&buttons[b].body, &buttons[b].second}) play_out(*x);
            buttons[b].step();
        }
    }
};

}  // namespace

// The tests are in order of priority and the first match wins: during a read the result is 5 or 6
// whatever the card state says. The balloon is asked for only at the very end, when no card is
// there and nothing else is pending.
int entry_check_card_panel_kind(const EntryStatus& s, bool info_window_second, int* balloon) {
    if (balloon) *balloon = 0;
    if (s.card_busy) return info_window_second ? 6 : 5;
    if (s.card_watch_copy) return s.card_state == 2 ? 2 : s.card_state == 5 ? 3 : 1;
    if (s.update_possible) return 1;
    if (s.card_detected) return s.card_state == 7 ? 4 : 0;
    if (balloon) *balloon = 1;
    return 7;
}

// The clamp keeps the index inside the eight names: -1 gives the first, 9 the last.
const char* entry_check_card_panel_comp(int kind) { return kPanel[std::clamp(kind, 0, 7)]; }

const CardUseRow& card_use_button_row(int card_state) {
    return card_state >= 0 && card_state <= 7 ? kUseRows[card_state] : kUseRows[0];
}

// Kind 5 is a plain amount, so a value of 3 reads "＋3個". Other kinds hold a percentage on top of
// the normal rate: 50 becomes (50 + 100) * 0.01 and reads "×1.50倍", and 0 reads "×1.00倍". Text too
// long for the buffer is cut and stays terminated.
void entry_ticket_line(int kind, const char* name, int value, char* out, int size) {
    if (!out || size <= 0) return;
    if (kind == 5)
        std::snprintf(out, size_t(size), "%s＋%d個", name ? name : "", value);
    else
        std::snprintf(out, size_t(size), "%s×%.2f倍", name ? name : "", double(value + 100) * 0.01);
}

void entry_sub_card_register() {
    entry_sub_register(0, [](int32_t) -> EntrySubMode* { return new EntrySubCheckCard(); });
}

// Works out the view's centre from the panel part, then its corner from the centre.
ViewportOverride entry_card_preview_viewport(float aspect, float screen_h) {
    // The framing puts the robot's feet a little below the view's middle and right of it,
    // and its head about 0.12 of the view's height above them: a view of 1140 pixels makes it
    // about 140 tall, so the whole robot (shoulders too) stands below the panel's name band
    // and its difficulty mark, its feet just above the part's foot; the view's centre goes
    // left of and below the part's middle.
    constexpr float kViewH = 1140.0f, kRight = 0.016f * kViewH, kUp = 0.057f * kViewH;
    // At 4:3 the view is 1520 wide, and the centre moves by about 18 to the left and 65 down.
    const float w = kViewH * (aspect > 0.0f ? aspect : 4.0f / 3.0f);
    const float cx = float(entry_art_x(ENTRY_CARD_PREVIEW_X + ENTRY_CARD_PREVIEW_W / 2)) - kRight;
    // The art's y grows downwards and the viewport's upwards, so the position is taken from the
    // screen height and subtracting kUp lowers the view.
    const float cy = screen_h - float(entry_art_y(ENTRY_CARD_PREVIEW_Y + ENTRY_CARD_PREVIEW_H / 2)) - kUp;
    // The view can be larger than the screen, so its corner may be negative: at 4:3 it lies 760
    // left of and 570 below the centre.
    return ViewportOverride{1, int32_t(cx - w / 2), int32_t(cy - kViewH / 2), int32_t(w), int32_t(kViewH)};
}
