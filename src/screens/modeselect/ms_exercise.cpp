// The exercise settings screen: the two panels' rule lists, their buttons, the notice
// before an exercise without CPU robots, and the rule the started panel writes.
#include "screens/modeselect/ms_exercise.h"

#include <cstdio>
#include <ctime>

#include "base/bytes.h"
#include "base/debugflags.h"
#include "base/log.h"
#include "base/log_levels.h"
#include "card/card_services.h"
#include "card/opsetting.h"
#include "core/battlesetup.h"
#include "core/gameflow.h"
#include "core/gamerule.h"
#include "core/genparam.h"
#include "hud/popup.h"
#include "platform/script.h"
#include "screens/modeselect/mode_select.h"
#include "screens/modeselect/ms_callbacks.h"
#include "screens/modeselect/ms_indicators.h"
#include "screens/screens_env.h"
#include "sound/sound.h"
#include "sound/stream.h"
#include "screens/screens_imports.h"
#include "ui2d/aet.h"
#include "ui2d/touch.h"

namespace {

// Layout of the two panels, their buttons and touch regions; kFrameLayout holds the surrounding
// frame, the clock and the operator's region.
constexpr uint32_t kPanelLayout = 0x40003;
constexpr uint32_t kFrameLayout = 0x120001;
// exercise_press() returns these cues as its result, so they must stay distinct: kCueRefused means
// the press did nothing, kCueChosen that the panel was started.
constexpr int32_t kCueRefused = 0x100BF, kCueChosen = 0x100CE, kCueArrow = 0x100DC;
constexpr int32_t kOperatorVoice = 0x4401571d;
// Updates between two steps of a rotating rule's stage.
constexpr int kRotationFrames = 180;
constexpr int kButtons = 15;
constexpr const char* kCpuOffNotice =
    "CPU出現がOFFの場合は報酬は獲得できません。\nまた、クラスB5未満限定のクラス評価も行いません。\n"
    "演習を開始してもよろしいですか？";

// Template flag bits: an exercise rule, a rule kept out of the exercise, requested weapons
// refused, special orders.
constexpr uint32_t kTplExercise = 0x10, kTplNotExercise = 0x20, kTplNoRequests = 0x40, kTplOrders = 0x80;

// The order is the button numbering used throughout: 0 to 6 the first panel, 7 to 13 the second,
// 14 the menu. Within a panel come start, rule back, rule on, strength or difficulty down, then
// up, and the two toggles. Button 11 is thus panel 1, button 4. kButtonComps follows the same
// order.
const char* const kRegions[kButtons] = {"t_kojin", "t_KL1",   "t_KR1", "t_KL2", "t_KR2",  "t_Ktg1", "t_Ktg2", "t_tennai",
                                        "t_TL1",   "t_TR1",   "t_TL2", "t_TR2", "t_Ttg1", "t_Ttg2", "t_menu"};

// The regions of the one exercise screen, kept beside it.
struct ExerciseRegions {
    // Tells which screen object the regions belong to; touched() and end() ignore them for any
    // other object.
    const ModeSelectExercise* owner = nullptr;
    TouchRegion* button[kButtons] = {};
    TouchRegion* op = nullptr;
};
ExerciseRegions g_regions;

bool touched(const ModeSelectExercise* m, int button) {
    return g_regions.owner == m && scr_region_pressed(g_regions.button[button]);
}

int clampi(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

// entry() returns a reference, so its answer for an empty list has to outlive the call.
const ExerciseEntry kNoEntry{};

}  // namespace

// Reads one rule template into the few facts the panels need. A rule number out of range is read
// as rule 0.
ExerciseEntry exercise_entry_of(int rule) {
    if (rule < 0 || rule >= GP_RULE_COUNT) rule = 0;
    const uint8_t* t = gen_param_rule(rule);
    const uint32_t flags = bytes::get_u32le(t);
    ExerciseEntry e;
    e.rule = int8_t(rule);
    // The byte is signed, so 0xFF reads as -1 and does not rotate.
    e.rotates = int8_t(t[30]) > 0;
    // Kinds 1 to 4 come straight from the template's byte 23. For other values the stage decides:
    // a listed stage gives 5, a non-zero word at offset 32 gives 6, and neither gives 0. Kinds 1
    // to 6 later select the plates 3 to 8, and kind 2 is the one set by difficulty instead of CPU
    // strength.
    switch (t[23]) {
    case 2: e.kind = 1; break;
    case 3: e.kind = 2; break;
    case 5: e.kind = 3; break;
    case 6: e.kind = 4; break;
    default:
        e.kind = rule_stage_is_listed(rule) ? 5 : (bytes::get_u16le(t + 32) != 0 ? 6 : 0);
        break;
    }
    e.requests = !(flags & kTplNoRequests);
    e.orders = (flags & kTplOrders) != 0;
    // The highest difficulty index of a kind 2 rule. Index 0 is AUTO, so a top of 4 offers four
    // fixed values and a top of 3 offers three.
    if (e.kind == 2) e.top = (bytes::get_u32le(t + 56) & 0x10000) ? 4 : 3;
    return e;
}

// Lists the templates marked for the exercise and not excluded from it, in rule order. When none
// qualifies it adds one fallback, so the list is never left empty and a panel has something to
// show.
void exercise_build_list(ExerciseList& out, int player_class) {
    out = ExerciseList{};
    for (int r = 0; r < GP_RULE_COUNT; ++r) {
        const uint32_t flags = bytes::get_u32le(gen_param_rule(r));
        if ((flags & kTplExercise) && !(flags & kTplNotExercise)) out.e[out.count++] = exercise_entry_of(r);
    }
    if (out.count == 0) {
        // The national battle's rule of the player's class; a bad index reads rule 0.
        const int rank = clampi(player_class, 0, 45);
        // Clamping the class to 45 keeps this read within the 46 bytes from GP_RANK_RULE_OFS. The
        // byte is signed, so 0xFF gives -1 and ends up as rule 0.
        const int rule = int8_t(gen_param_live()[GP_RANK_RULE_OFS + size_t(rank)]);
        out.e[out.count++] = exercise_entry_of(rule >= 0 && rule < GP_RULE_COUNT ? rule : 0);
    }
}

// Toggle 1 needs both a rule that accepts requests and a player who holds a requested item; toggle
// 2 depends on the rule alone.
bool exercise_toggle_available(const ExerciseEntry& e, bool holds_request, int toggle) {
    return toggle == 1 ? holds_request && e.requests : e.orders != 0;
}

// Applies one press to a panel's setting. The button is counted within the panel, 0 to 6, so
// callers take off 7 for the second panel. Starting changes no option here; update() acts on the
// returned cue.
int32_t exercise_press(ExerciseSetting& s, const ExerciseList& list, bool enabled, bool holds_request, int button) {
    if (!enabled || list.count <= 0) return kCueRefused;
    // The stored index may not fit the current list; it is put right before it is used to read an
    // entry.
    if (s.rule_entry < 0 || s.rule_entry >= list.count) s.rule_entry = 0;
    const ExerciseEntry* e = &list.e[s.rule_entry];
    switch (button) {
    case 0:
        return kCueChosen;
    case 1:
    case 2:
        if (list.count < 2) return kCueRefused;
        // Adding count - 1 steps back without going below zero: with 4 entries, entry 0 gives (0 +
        // 3) % 4 = 3.
        s.rule_entry = (s.rule_entry + (button == 2 ? 1 : list.count - 1)) % list.count;
        e = &list.e[s.rule_entry];
        // The new rule may have fewer difficulties: index 4 carried to a rule whose top is 3
        // becomes 3. The strength needs no such check, as its range is the same for each rule.
        if (e->kind == 2) s.difficulty = clampi(s.difficulty, 0, e->top);
        return kCueArrow;
    case 3:
    case 4: {
        const int step = button == 4 ? 1 : -1;
        // Both values wrap round at their ends. With a top of 3, stepping down from 0 gives 3 and
        // stepping up from 3 gives 0.
        if (e->kind == 2) {
            s.difficulty += step;
            if (s.difficulty < 0) s.difficulty = e->top;
            if (s.difficulty > e->top) s.difficulty = 0;
        } else {
            s.strength += step;
            if (s.strength < 0) s.strength = 4;
            if (s.strength > 4) s.strength = 0;
            // Strength 4 is the "no CPU robots" position, so cpu_on is renewed with each step;
            // stepping off 4 switches the robots on again.
            s.cpu_on = s.strength != 4;
        }
        return kCueArrow;
    }
    case 5:
    case 6: {
        // Buttons 5 and 6 are toggles 1 and 2.
        const int toggle = button - 4;
        if (!exercise_toggle_available(*e, holds_request, toggle)) return kCueRefused;
        uint8_t& v = toggle == 1 ? s.toggle1 : s.toggle2;
        v = !v;
        return kCueArrow;
    }
    default:
        return kCueRefused;
    }
}

// Starts from the rule's own template and lays the player's choices over it. The setting is not
// const: toggles the rule does not allow are cleared in it too, so they stay off after this call.
void exercise_make_rule(const ExerciseEntry& e, ExerciseSetting& s, int grade_band, GameRuleRecord* rule,
                        GameOptionRecord* option) {
    make_game_rule(e.rule, rule, nullptr);
    make_game_option(e.rule, option, nullptr);
    if (e.kind == 2) {
        // Turns the difficulty index into the rule's value: 1 to 4 become 0 to 3, and 0 becomes 4,
        // a marker for AUTO that the next lines replace with the player's band. Index 3, for
        // example, writes 2.
        static constexpr int kDifficulty[5] = {4, 0, 1, 2, 3};
        int v = kDifficulty[clampi(s.difficulty, 0, 4)];
        if (v == 4) v = grade_band;  // AUTO: the player's own band
        rule->difficulty = uint8_t(clampi(v, 0, 3));
    } else {
        // Strengths 0 to 3 pass through and the "off" position 4 writes level 0. What removes the
        // robots is max_bot, and that follows cpu_on.
        static constexpr uint8_t kStrength[5] = {0, 1, 2, 3, 0};
        if (!s.cpu_on) rule->max_bot = 0;
        rule->bot_level = kStrength[clampi(s.strength, 0, 4)];
    }
    if (!e.requests) s.toggle1 = 0;
    if (!e.orders) s.toggle2 = 0;
    // The bits have the opposite sense of the toggles: each is set when its toggle is off. A
    // toggle that is on leaves the template's bit as it was.
    if (!s.toggle1) rule->flags |= 0x40000;
    if (!s.toggle2) rule->flags |= 0x80000;
}

// The entry a panel currently shows. A stored index outside the list reads entry 0 without being
// changed, and an empty list gives kNoEntry.
const ExerciseEntry& ModeSelectExercise::entry(ModeSelectWork* w, int panel) {
    const ExerciseList& l = list[panel ? 1 : 0];
    const ExerciseSetting& s = setting(w, panel);
    if (l.count <= 0) return kNoEntry;
    return l.e[s.rule_entry >= 0 && s.rule_entry < l.count ? s.rule_entry : 0];
}

// The panels' openness, the held item and the rule lists must be settled before view_begin(),
// which reads them to choose plates, toggles and texts.
void ModeSelectExercise::begin(ModeSelectWork* w) {
    w->decided = 0;
    w->confirmed = 0;
    state = 0;
    chosen = -1;
    enabled[0] = !(app_ctrl_flags & 0x10);
    enabled[1] = in_shop_possible(w);
    // Reported here when the panel is open from the start; update() reports the same state if it
    // opens later.
    if (enabled[1]) plat_script_state_entered(mode_select_script_waits()[2].c_str());
    holds_request = pdata_has_selected_item();
    const int player_class = pdata_get_class();
    for (int p = 0; p < 2; ++p) {
        exercise_build_list(list[p], player_class);
        ExerciseSetting& s = setting(w, p);
        if (s.rule_entry < 0 || s.rule_entry >= list[p].count) s.rule_entry = 0;
        rotation[p] = 0;
        rotation_timer[p] = kRotationFrames;
    }
    g_regions = ExerciseRegions{};
    g_regions.owner = this;
    // A region's index is its button number, which is what touched() looks up.
    for (int b = 0; b < kButtons; ++b) touch_region_create(&g_regions.button[b], kPanelLayout, kRegions[b]);
    touch_region_create(&g_regions.op, kFrameLayout, "t_op");
    int voice_frames = 0;
    if (!scr_voice_muted()) {
        snd_play_voice_exclusive(kOperatorVoice);
        voice_frames = adx_get_voice_length(kOperatorVoice);
    }
    view_begin(w);
    // Set after view_begin(), which begins the frame. A muted voice, or a length that is not
    // positive, leaves 0.
    frame.voice_left = float(voice_frames > 0 ? voice_frames : 0);
}

// Checked again by update() while the panel is closed, since the network's answer can change after
// the page has opened.
bool ModeSelectExercise::in_shop_possible(const ModeSelectWork* w) const {
    return screens_imports().net_battle_possible() && !pdata_has_penalty() && !(app_ctrl_flags & 0x800) &&
           !(w->restrictions[0] & 0x10);
}

bool ModeSelectExercise::update(ModeSelectWork* w) {
    // The in-shop start lights once the network battle is possible (the matching server's
    // ping answered a moment after the page opened), as the event pages' joins do.
    if (!enabled[1] && state == 0 && in_shop_possible(w)) {
        // This goes one way: once open, the panel is not closed again while the screen runs. The
        // rebind brings back texts that bind_texts() had blanked for the closed panel.
        enabled[1] = 1;
        rebind[1] = true;
        log_print(LOG_SEV_NOTICE, "mode select: the in-shop start lit\n");
        plat_script_state_entered(mode_select_script_waits()[2].c_str());
    }
    // The rotation keeps running in every state, also under the notice. The timer is reloaded
    // whether or not the rule rotates, so changing the rule does not restart the wait.
    for (int p = 0; p < 2; ++p) {
        if (--rotation_timer[p] > 0) continue;
        rotation_timer[p] = kRotationFrames;
        const ExerciseEntry& e = entry(w, p);
        if (e.rotates) {
            rotation[p] = ms_rotation_next(rotation[p], gen_param_rule(e.rule) + 4);
            rebind[p] = true;
        }
    }
    // The button that took effect in this update, handed to view_update() for its animation; -1
    // for none.
    int pressed = -1;
    // State 0 takes presses and 1 sorts them. 2 opens the notice, 3 waits for its answer, and 4
    // (yes) and 5 (no) wait for it to close. 6 writes the rule, 7 reports the decision and 8 is
    // the rest state while the screen is left. The menu goes 0, 1, 8; a start without a notice
    // goes 0, 1, 6, 7, 8.
    switch (state) {
    case 0:
        // confirmed is set by a start or the menu, and cleared again when the notice is answered
        // with no.
        if (w->confirmed || w->paused) break;
        for (int b = 0; b < kButtons; ++b) {
            if (!touched(this, b)) continue;
            if (b == 14) {
                chosen = 14;
                pressed = 14;
                w->confirmed = 1;
                state = 1;
                scr_se(kCueChosen);
                break;
            }
            // Button 12, for example, is panel 1 and its button 5, the first toggle.
            const int p = b < 7 ? 0 : 1;
            const int k = b - 7 * p;
            ExerciseSetting& s = setting(w, p);
            const int before = s.rule_entry;
            const int32_t cue = exercise_press(s, list[p], enabled[p], holds_request, k);
            scr_se(cue);
            // A refused press gives its sound and nothing else. Otherwise the texts are bound
            // again, and a changed rule starts its rotation from 0, because the old position
            // belonged to the other rule's stages.
            if (cue != kCueRefused) {
                pressed = b;
                rebind[p] = true;
                if (s.rule_entry != before) rotation[p] = 0;
            }
            if (k == 0 && cue == kCueChosen) {
                chosen = b;
                w->confirmed = 1;
                // Holds the timer at once when no notice will follow. The test is the opposite of
                // the one state 1 uses to open the notice; on that path the timer is held only
                // after a yes. The two conditions have to be changed together.
                if (s.cpu_on || entry(w, p).kind == 2) w->timer_hold = 1;
                state = 1;
                break;
            }
        }
        break;
    case 1:
        if (chosen == 14) {
            // The way back to the menu: decided stays 0 and no rule is written.
            w->pending_screen = 0;
            w->wipe_request = 1;
            state = 8;
            break;
        }
        // Past the menu case chosen is 0 or 7, the two start buttons.
        w->exercise_list = chosen == 7 ? 1 : 0;
        // Kind 2 rules skip the notice whatever cpu_on says, since exercise_make_rule() does not
        // take their robots away.
        state = (!setting(w, w->exercise_list).cpu_on && entry(w, w->exercise_list).kind != 2) ? 2 : 6;
        break;
    case 2:
        if (popup_open(&w->popup, 8, 0x1206, 10.0f)) {
            popup_set_priority(&w->popup, 8.0f);
            popup_set_text(&w->popup, kCpuOffNotice);
        }
        // Moves on even if the popup did not open; state 3 then finds no popup and takes that as a
        // no.
        state = 3;
        break;
    case 3: {
        // A notice that cannot open counts as "no": nothing starts unconfirmed.
        const int result = w->popup ? popup_get_result(&w->popup) : POPUP_ANSWER_NO;
        if (result == POPUP_ANSWER_OK || result == POPUP_ANSWER_YES) {
            w->timer_hold = 1;
            state = 4;
        } else if (result == POPUP_ANSWER_NO) {
            // Undoes the start: confirmed is cleared so that state 0 takes presses again, but only
            // after state 5 has seen the notice close.
            w->exercise_list = -1;
            w->confirmed = 0;
            chosen = -1;
            state = 5;
        } else if (popup_is_timed_out(&w->popup)) {
            // A timeout moves the cursor and stays in state 3; the exercise still waits for a
            // result to be read.
            popup_set_cursor(&w->popup, 4);
        }
        break;
    }
    case 4:
    case 5:
        // The popup is let go only when it has finished closing. Then a yes (4) goes on to write
        // the rule and a no (5) returns to the panels.
        if (popup_is_closed(&w->popup)) {
            if (w->popup) popup_close(&w->popup);
            w->popup = nullptr;
            state = state == 4 ? 6 : 0;
        }
        break;
    case 6: {
        // The rule is written only once the operator's window has closed; until then this state
        // repeats.
        if (!ms_frame_operator_closed(frame)) break;
        const int p = w->exercise_list == 1 ? 1 : 0;
        GameRuleRecord rule;
        GameOptionRecord option;
        exercise_make_rule(entry(w, p), setting(w, p), ms_grade_band(), &rule, &option);
        setup_set_rule_and_option(&rule, &option);
        state = 7;
        break;
    }
    case 7:
        // Comes one update after the rule and option were handed over, so they are in place when
        // decided is seen.
        w->decided = 1;
        w->wipe_request = 1;
        state = 8;
        break;
    default:
        break;
    }
    // Runs in every state, so the pictures keep moving during the notice and while the screen is
    // left. The false returned below never changes; leaving is signalled through the fields of w.
    view_update(w, pressed);
    return false;
}

void ModeSelectExercise::end(ModeSelectWork*) {
    aet_obj_free_array(objects, EXERCISE_OBJECTS);
    for (auto& b : buttons) aet_obj_free_array(b, 3);
    frame = MsFrame{};
    // The regions are destroyed only by the screen that owns them, so ending another object leaves
    // the present screen's touch areas alone.
    if (g_regions.owner == this) {
        for (TouchRegion*& t : g_regions.button) touch_region_destroy(&t);
        touch_region_destroy(&g_regions.op);
        g_regions = ExerciseRegions{};
    }
    adx_stop_voices();
}

// ---- presentation ----

namespace {

// A plate's column is the k of exercise_plate_visible(), so a change of order here must be made
// there as well. Both panels use the same columns.
const char* const kPlates[2][EXERCISE_PANEL_OBJECTS] = {
    {"info_kojin", "info_kojin_union", "info_kojin_scramble", "kobo_K", "union_K", "scramble_K", "scramble_team_K",
     "squad_K", "conquest_K", "sel_mnv_txt_yousei_K", "sel_mnv_txt_yousei_off_K", "sel_mnv_txt_tokusyu_K",
     "sel_mnv_txt_tokusyu_off_K", "sel_mnv_txt_cpuset_K", "suitable_K", "black_K_all1", "black_K_all2"},
    {"info_tennai", "info_tennai_union", "info_tennai_scramble", "kobo_T", "union_T", "scramble_T", "scramble_team_T",
     "squad_T", "conquest_T", "sel_mnv_txt_yousei_T", "sel_mnv_txt_yousei_off_T", "sel_mnv_txt_tokusyu_T",
     "sel_mnv_txt_tokusyu_off_T", "sel_mnv_txt_cpuset_T", "suitable_T", "black_T_all1", "black_T_all2"}};

// Main, dark and closing compositions of each button (null: none).
const char* const kButtonComps[kButtons][3] = {
    {"btn_kojin", "black_kojin", "kojin_close"},
    {"btn_yaji_KL1", "black_yaji_KL1", nullptr},
    {"btn_yaji_KR1", "black_yaji_KR1", nullptr},
    {"btn_yaji_KL2", "black_yaji_KL2", nullptr},
    {"btn_yaji_KR2", "black_yaji_KR2", nullptr},
    {"btn_toggle_K_1", "black_toggle_K_1", nullptr},
    {"btn_toggle_K_2", "black_toggle_K_2", nullptr},
    {"btn_tennai", "black_tennai", "tennai_close"},
    {"btn_yaji_TL1", "black_yaji_TL1", nullptr},
    {"btn_yaji_TR1", "black_yaji_TR1", nullptr},
    {"btn_yaji_TL2", "black_yaji_TL2", nullptr},
    {"btn_yaji_TR2", "black_yaji_TR2", nullptr},
    {"btn_toggle_T_1", "black_toggle_T_1", nullptr},
    {"btn_toggle_T_2", "black_toggle_T_2", nullptr},
    {"btn_menu", nullptr, nullptr},
};
constexpr float kObjPriority = 7.0f;

void shown(AetSlot& s, bool on) {
    if (s.obj) aet_obj_set_visible(&s.obj, on);
}
// Sets a slot to loop from its first frame, without an intro. If the composition cannot be set up,
// the slot is released and loses its draw flag, and view_update() then passes over it.
void looping(AetSlot& s, uint32_t layout, const char* comp) {
    if (!aet_obj_setup_segment_loop(layout, 0, &s.obj, comp, "loop_st", "loop_end", "loop_st", "loop_end",
                                    kObjPriority)) {
        aet_obj_release(&s.obj);
        s.flags &= ~uint32_t(AET_SLOT_DRAW);
        return;
    }
    s.flags |= AET_SLOT_DRAW;
}
// With its intro first, then the loop.
void intro_loop(AetSlot& s, uint32_t layout, const char* comp) {
    if (!aet_obj_setup_segment_loop(layout, 0, &s.obj, comp, nullptr, "loop_st", "loop_st", "loop_end", kObjPriority)) {
        aet_obj_release(&s.obj);
        s.flags &= ~uint32_t(AET_SLOT_DRAW);
        return;
    }
    s.flags |= AET_SLOT_DRAW;
}
// Plays from the loop's end to the end of the composition, then falls back into the loop.
void pressed_part(AetSlot& s) {
    if (s.obj) aet_obj_set_segment_loop(&s.obj, "loop_end", nullptr, "loop_st", "loop_end");
}

bool clock_cb(SprDraw* s, uintptr_t) {
    if (!s) return true;
    const std::tm t = scr_local_time();
    // Static because the text callback is given a pointer to it. The limit of 60 lets a leap
    // second through.
    static char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", clampi(t.tm_hour, 0, 23), clampi(t.tm_min, 0, 59),
                  clampi(t.tm_sec, 0, 60));
    return aet_node_text_callback(s, uintptr_t(text));
}

// Has the signature of a node callback and draws strength index 0, whatever user value is bound.
bool auto_text_cb(SprDraw* s, uintptr_t) { return aet_cb_cpu_strength(s, 0); }

// The union rules' difficulty value shown by a difficulty index 1..4 (0 AUTO).
int shown_band(int difficulty) { return clampi(difficulty - 1, 0, 3); }

}  // namespace

// Says whether plate k of a panel is shown; k is the column in kPlates.
bool exercise_plate_visible(int k, bool enabled, const ExerciseEntry& e, bool holds_request) {
    switch (k) {
    // Plates 0 to 2 are three forms of one information panel, chosen by kind: 2 has its own, 3 and
    // 4 share one and the others use the plain form. On a closed panel none of them shows.
    case 0: return enabled && e.kind != 2 && e.kind != 3 && e.kind != 4;
    case 1: return enabled && e.kind == 2;
    case 2: return enabled && (e.kind == 3 || e.kind == 4);
    // Plate k belongs to kind k - 2, so plate 5 shows for kind 3. Kind 0 shows none of the six.
    case 3: case 4: case 5: case 6: case 7: case 8: return e.kind == k - 2;
    case 9: case 11: return true;  // the option captions; their "off" plates cover them
    // The exact opposite of toggle 1 being available in exercise_toggle_available(); plate 12 does
    // the same for toggle 2.
    case 10: return !holds_request || !e.requests;
    case 12: return !e.orders;
    case 13: return e.kind != 2;
    case 14: return e.kind == 2;
    case 15: case 16: return !enabled;
    default: return false;
    }
}

// Whether a button's dark variant lies over it. It mirrors the refusals of exercise_press(), so a
// button that would be refused also looks closed.
bool exercise_button_dark(int b, const bool enabled[2], const int counts[2], const bool toggles[2][2]) {
    if (b < 0 || b >= 14) return false;  // the menu button has no dark variant
    const int p = b < 7 ? 0 : 1, k = b - 7 * p;
    switch (k) {
    case 0: case 3: case 4: return !enabled[p];
    // The rule arrows are dark as well when there is no second rule to step to.
    case 1: case 2: return !enabled[p] || counts[p] < 2;
    default: return !enabled[p] || !toggles[p][k - 5];
    }
}

// The toggle's composition holds two loops, on and off, with a passage between them. This picks
// the passage into the wanted loop, from the start when intro is true and otherwise from the end
// of the other loop.
void ModeSelectExercise::toggle_play(int b, bool on, bool intro) {
    AetSlot& s = buttons[b][0];
    // On: the intro (or the switch from off) runs into the on loop; off: the fade-in (or the
    // switch from on) runs into the off loop.
    const char* start = on ? (intro ? nullptr : "loop_end_off") : (intro ? "fadein_st_off" : "loop_end_on");
    const char* end = on ? (intro ? "loop_st_on" : nullptr) : (intro ? "loop_st_off" : "fadein_st_off");
    const bool ok = aet_obj_setup_segment_loop(kPanelLayout, 0, &s.obj, kButtonComps[b][0], start, end,
                                               on ? "loop_st_on" : "loop_st_off", on ? "loop_end_on" : "loop_end_off",
                                               kObjPriority);
    if (ok) {
        s.flags |= AET_SLOT_DRAW;
    } else {
        aet_obj_release(&s.obj);
        s.flags &= ~uint32_t(AET_SLOT_DRAW);
    }
}

// Slots 1 to 3 are the frame, the clock and the panels' base, which carries the text nodes. The
// plates follow in 4 to 37 and the common frame's parts start at 38; draw() counts on these
// numbers.
void ModeSelectExercise::view_begin(ModeSelectWork* w) {
    aet_obj_free_array(objects, EXERCISE_OBJECTS);
    for (auto& b : buttons) aet_obj_free_array(b, 3);
    looping(objects[1], kFrameLayout, "waku");
    looping(objects[2], kFrameLayout, "time_server");
    if (objects[2].obj) aet_node_set_callback("time_server_DM", &objects[2].obj, clock_cb, 0);
    looping(objects[3], kPanelLayout, "base");
    for (int p = 0; p < 2; ++p)
        for (int k = 0; k < EXERCISE_PANEL_OBJECTS; ++k) looping(objects[exercise_panel_object(p, k)], kPanelLayout, kPlates[p][k]);
    ms_frame_begin(frame, &objects[38], w, 3, 0x4001a4, 0);
    // Buttons with their intro; the in-store start button is the venue's own variant when
    // the venue sets a store battle up.
    const uint32_t op = op_setting_flags();
    const uint16_t store_word = bytes::get_u16le(gen_param_live() + 0x58);
    for (int b = 0; b < kButtons; ++b) {
        const int p = b < 7 ? 0 : 1, k = b - 7 * p;
        if (b != 14 && (k == 5 || k == 6)) {
            const bool on = exercise_toggle_available(entry(w, p), holds_request, k - 4) &&
                            (k == 5 ? setting(w, p).toggle1 : setting(w, p).toggle2);
            toggle_play(b, on, true);
            // Remembered so that view_update() plays a switch only when the toggle really changes.
            toggle_shown_on[p][k - 5] = on;
        } else {
            // Only button 7 has this variant. It needs both the operator setting's bit 0x20 and a
            // word from 1 to 199; 0 or 200 keeps the usual button.
            const char* comp = b == 7 && (op & 0x20) && store_word >= 1 && store_word <= 199 ? "btn_tenpo" : kButtonComps[b][0];
            intro_loop(buttons[b][0], kPanelLayout, comp);
        }
        if (kButtonComps[b][1]) intro_loop(buttons[b][1], kPanelLayout, kButtonComps[b][1]);
        if (kButtonComps[b][2]) {
            // Prepared now but hidden; view_update() shows it when the start button is pressed.
            intro_loop(buttons[b][2], kPanelLayout, kButtonComps[b][2]);
            shown(buttons[b][2], false);
        }
    }
    for (int p = 0; p < 2; ++p) {
        rebind[p] = false;
        bind_texts(w, p);
    }
    // Sets the visibility of plates and dark covers once, before the first draw.
    view_update(w, -1);
}

// Binds a panel's text nodes on the shared base object; "k" and "t" in the node names tell the
// panels apart. Each path sets both the strength and the difficulty node, using aet_cb_nothing for
// the unused one, because a callback from an earlier binding would otherwise go on drawing.
void ModeSelectExercise::bind_texts(ModeSelectWork* w, int p) {
    AetSlot& base = objects[3];
    if (!base.obj) return;
    const ExerciseEntry& e = entry(w, p);
    const ExerciseSetting& s = setting(w, p);
    stage_value[p] = ms_stage_value(e.rule, rotation[p]);
    const char* const c = p ? "t" : "k";
    char node[32];
    auto bind = [&](const char* fmt, AetNodeDraw cb, uintptr_t user) {
        std::snprintf(node, sizeof node, fmt, c);
        aet_node_set_callback(node, &base.obj, cb, user);
    };
    bind("senjo_%s_DM", aet_cb_stage_name, stage_value[p]);
    bind("senjo_sub_%s_DM", aet_cb_stage_sub_icons, stage_value[p]);
    bind("cpuc_%s_DM", aet_cb_nothing, 0);
    if (!enabled[p]) {
        // A closed panel's cover hides its settings: the texts, drawn over the plates, too.
        bind("cpuo_%s_DM", aet_cb_nothing, 0);
        bind("suitable_%s_DM", aet_cb_nothing, 0);
    } else if (e.kind != 2) {
        bind("cpuo_%s_DM", aet_cb_cpu_strength, uintptr_t(clampi(s.strength, 0, 4)));
        bind("suitable_%s_DM", aet_cb_nothing, 0);
    } else if (s.difficulty > 0) {
        bind("cpuo_%s_DM", aet_cb_nothing, 0);
        // The index is shown as the value the rule will get: difficulty 3 shows 2, as kDifficulty
        // in exercise_make_rule() writes.
        bind("suitable_%s_DM", aet_cb_difficulty, uintptr_t(shown_band(s.difficulty)));
    } else {
        // Difficulty 0, AUTO, is drawn at the strength's node and the difficulty node stays blank.
        bind("cpuo_%s_DM", auto_text_cb, 0);
        bind("suitable_%s_DM", aet_cb_nothing, 0);
    }
}

// Brings the pictures in line with the settings: plates and texts first, then toggles, the pressed
// button and the dark covers, and last the animation step of the slots.
void ModeSelectExercise::view_update(ModeSelectWork* w, int pressed) {
    const bool notice_open = state >= 2 && state <= 5;
    for (int p = 0; p < 2; ++p) {
        const ExerciseEntry& e = entry(w, p);
        for (int k = 0; k < EXERCISE_PANEL_OBJECTS; ++k)
            shown(objects[exercise_panel_object(p, k)], exercise_plate_visible(k, enabled[p], e, holds_request));
        if (rebind[p]) {
            rebind[p] = false;
            bind_texts(w, p);
        }
    }
    // Buttons: the pressed one plays its pressed part; toggles follow their state.
    bool avail[2][2];
    int counts[2];
    for (int p = 0; p < 2; ++p) {
        counts[p] = list[p].count;
        const ExerciseEntry& e = entry(w, p);
        const ExerciseSetting& s = setting(w, p);
        for (int t = 0; t < 2; ++t) {
            avail[p][t] = exercise_toggle_available(e, holds_request, t + 1);
            // What shows is the toggle's effect, not its stored value: moving to a rule that
            // refuses it switches the picture off while the setting stays 1, and moving back
            // switches it on again.
            const bool on = avail[p][t] && (t == 0 ? s.toggle1 : s.toggle2);
            const int b = 7 * p + 5 + t;
            if (on != toggle_shown_on[p][t]) {
                toggle_play(b, on, false);
                toggle_shown_on[p][t] = on;
            }
        }
    }
    if (pressed >= 0 && pressed < kButtons) {
        // The menu needs its own case because 14 % 7 is 0, which would make it pass for a start
        // button. Toggles are left out of the pressed part, as toggle_play() above has already
        // started their motion.
        const int k = pressed == 14 ? -1 : pressed % 7;
        if (k != 5 && k != 6) pressed_part(buttons[pressed][0]);
        if (k == 0) shown(buttons[pressed][2], true);
    }
    const bool on[2] = {enabled[0] != 0, enabled[1] != 0};
    for (int b = 0; b < kButtons; ++b) shown(buttons[b][1], exercise_button_dark(b, on, counts, avail));
    // A press on the operator counts only in state 0, not once a start or the menu has been taken.
    const bool op = g_regions.owner == this && scr_region_pressed(g_regions.op) && state == 0;
    ms_frame_update(frame, w, op, !notice_open);
    for (AetSlot& s : objects)
        if (s.obj && (s.flags & AET_SLOT_DRAW)) aet_obj_update(s.obj);
    for (auto& b : buttons)
        for (AetSlot& s : b)
            if (s.obj && (s.flags & AET_SLOT_DRAW)) aet_obj_update(s.obj);
}

void ModeSelectExercise::draw(ModeSelectWork*) {
    // The panel texts ("base") over the panels' plates (4..37): drawn in the list's order the
    // CPU plate covered the strength beside its caption.
    aet_obj_draw_array(objects, 3);
    // The 34 slots are two panels of 17 plates. A change of EXERCISE_PANEL_OBJECTS means changing
    // this count and the 38 below too.
    aet_obj_draw_array(objects + 4, 34);
    aet_obj_draw_array(objects + 3, 1);
    aet_obj_draw_array(objects + 38, EXERCISE_OBJECTS - 38);
    // The buttons come last, over the frame and the texts; within a button the face is drawn
    // first, then the dark cover and the closing part.
    for (auto& b : buttons) aet_obj_draw_array(b, 3);
}
