// The exercise settings screen: the two panels' rule lists, their buttons, the notice
// before an exercise without CPU robots, and the rule the started panel writes.
#include "screens/modeselect/ms_exercise.h"

#include "base/bytes.h"
#include "base/debugflags.h"
#include "card/card_services.h"
#include "core/battlesetup.h"
#include "core/gameflow.h"
#include "core/gamerule.h"
#include "core/genparam.h"
#include "hud/popup.h"
#include "screens/modeselect/ms_indicators.h"
#include "screens/screens_env.h"
#include "ui2d/touch.h"

namespace {

constexpr uint32_t kPanelLayout = 0x40003;
constexpr uint32_t kFrameLayout = 0x120001;
constexpr int32_t kCueRefused = 0x100BF, kCueChosen = 0x100CE, kCueArrow = 0x100DC;
constexpr int32_t kOperatorVoice = 0x4401571d;
constexpr int kRotationFrames = 180;
constexpr int kButtons = 15;
constexpr const char* kCpuOffNotice =
    "CPU出現がOFFの場合は報酬は獲得できません。\nまた、クラスB5未満限定のクラス評価も行いません。\n"
    "演習を開始してもよろしいですか？";

// Template flag bits: an exercise rule, a rule kept out of the exercise, requested weapons
// refused, special orders.
constexpr uint32_t kTplExercise = 0x10, kTplNotExercise = 0x20, kTplNoRequests = 0x40, kTplOrders = 0x80;

const char* const kRegions[kButtons] = {"t_kojin", "t_KL1",   "t_KR1", "t_KL2", "t_KR2",  "t_Ktg1", "t_Ktg2", "t_tennai",
                                        "t_TL1",   "t_TR1",   "t_TL2", "t_TR2", "t_Ttg1", "t_Ttg2", "t_menu"};

// The regions of the one exercise screen, kept beside it.
struct ExerciseRegions {
    const ModeSelectExercise* owner = nullptr;
    TouchRegion* button[kButtons] = {};
    TouchRegion* op = nullptr;
};
ExerciseRegions g_regions;

bool touched(const ModeSelectExercise* m, int button) {
    const ModeSelectLinks& l = mode_select_links();
    if (l.exercise_touched) return l.exercise_touched(button);
    return g_regions.owner == m && scr_region_pressed(g_regions.button[button]);
}

int clampi(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

const ExerciseEntry kNoEntry{};

}  // namespace

ExerciseEntry exercise_entry_of(int rule) {
    if (rule < 0 || rule >= GP_RULE_COUNT) rule = 0;
    const uint8_t* t = gen_param_rule(rule);
    const uint32_t flags = bytes::get_u32le(t);
    ExerciseEntry e;
    e.rule = int8_t(rule);
    e.rotates = int8_t(t[30]) > 0;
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
    if (e.kind == 2) e.top = (bytes::get_u32le(t + 56) & 0x10000) ? 4 : 3;
    return e;
}

void exercise_build_list(ExerciseList& out, int player_class) {
    out = ExerciseList{};
    for (int r = 0; r < GP_RULE_COUNT; ++r) {
        const uint32_t flags = bytes::get_u32le(gen_param_rule(r));
        if ((flags & kTplExercise) && !(flags & kTplNotExercise)) out.e[out.count++] = exercise_entry_of(r);
    }
    if (out.count == 0) {
        // The national battle's rule of the player's class; a bad index reads rule 0.
        const int rank = clampi(player_class, 0, 45);
        const int rule = int8_t(gen_param_live()[GP_RANK_RULE_OFS + size_t(rank)]);
        out.e[out.count++] = exercise_entry_of(rule >= 0 && rule < GP_RULE_COUNT ? rule : 0);
    }
}

bool exercise_toggle_available(const ExerciseEntry& e, bool holds_request, int toggle) {
    return toggle == 1 ? holds_request && e.requests : e.orders != 0;
}

int32_t exercise_press(ExerciseSetting& s, const ExerciseList& list, bool enabled, bool holds_request, int button) {
    if (!enabled || list.count <= 0) return kCueRefused;
    if (s.rule_entry < 0 || s.rule_entry >= list.count) s.rule_entry = 0;
    const ExerciseEntry* e = &list.e[s.rule_entry];
    switch (button) {
    case 0:
        return kCueChosen;
    case 1:
    case 2:
        if (list.count < 2) return kCueRefused;
        s.rule_entry = (s.rule_entry + (button == 2 ? 1 : list.count - 1)) % list.count;
        e = &list.e[s.rule_entry];
        if (e->kind == 2) s.difficulty = clampi(s.difficulty, 0, e->top);
        return kCueArrow;
    case 3:
    case 4: {
        const int step = button == 4 ? 1 : -1;
        if (e->kind == 2) {
            s.difficulty += step;
            if (s.difficulty < 0) s.difficulty = e->top;
            if (s.difficulty > e->top) s.difficulty = 0;
        } else {
            s.strength += step;
            if (s.strength < 0) s.strength = 4;
            if (s.strength > 4) s.strength = 0;
            s.cpu_on = s.strength != 4;
        }
        return kCueArrow;
    }
    case 5:
    case 6: {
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

void exercise_make_rule(const ExerciseEntry& e, ExerciseSetting& s, int grade_band, GameRuleRecord* rule,
                        GameOptionRecord* option) {
    make_game_rule(e.rule, rule, nullptr);
    make_game_option(e.rule, option, nullptr);
    if (e.kind == 2) {
        static constexpr int kDifficulty[5] = {4, 0, 1, 2, 3};
        int v = kDifficulty[clampi(s.difficulty, 0, 4)];
        if (v == 4) v = grade_band;  // AUTO: the player's own band
        rule->difficulty = uint8_t(clampi(v, 0, 3));
    } else {
        static constexpr uint8_t kStrength[5] = {0, 1, 2, 3, 0};
        if (!s.cpu_on) rule->max_bot = 0;
        rule->bot_level = kStrength[clampi(s.strength, 0, 4)];
    }
    if (!e.requests) s.toggle1 = 0;
    if (!e.orders) s.toggle2 = 0;
    if (!s.toggle1) rule->flags |= 0x40000;
    if (!s.toggle2) rule->flags |= 0x80000;
}

const ExerciseEntry& ModeSelectExercise::entry(ModeSelectWork* w, int panel) {
    const ExerciseList& l = list[panel ? 1 : 0];
    const ExerciseSetting& s = setting(w, panel);
    if (l.count <= 0) return kNoEntry;
    return l.e[s.rule_entry >= 0 && s.rule_entry < l.count ? s.rule_entry : 0];
}

void ModeSelectExercise::begin(ModeSelectWork* w) {
    const ModeSelectLinks& l = mode_select_links();
    w->decided = 0;
    w->confirmed = 0;
    state = 0;
    chosen = -1;
    enabled[0] = !(app_ctrl_flags & 0x10);
    enabled[1] = l.network_ok && l.network_ok() && !pdata_has_penalty() && !(app_ctrl_flags & 0x800) &&
                 !(w->restrictions[0] & 0x10);
    holds_request = pdata_has_selected_item();
    const int player_class = card_services().pdata_get_class();
    for (int p = 0; p < 2; ++p) {
        exercise_build_list(list[p], player_class);
        ExerciseSetting& s = setting(w, p);
        if (s.rule_entry < 0 || s.rule_entry >= list[p].count) s.rule_entry = 0;
        rotation[p] = 0;
        rotation_timer[p] = kRotationFrames;
    }
    g_regions = ExerciseRegions{};
    g_regions.owner = this;
    for (int b = 0; b < kButtons; ++b) touch_region_create(&g_regions.button[b], kPanelLayout, kRegions[b]);
    touch_region_create(&g_regions.op, kFrameLayout, "t_op");
    const ScreensEnv& e = screens_env();
    if (e.voice_exclusive) e.voice_exclusive(kOperatorVoice);
}

bool ModeSelectExercise::update(ModeSelectWork* w) {
    const ModeSelectLinks& l = mode_select_links();
    for (int p = 0; p < 2; ++p) {
        if (--rotation_timer[p] > 0) continue;
        rotation_timer[p] = kRotationFrames;
        const ExerciseEntry& e = entry(w, p);
        if (e.rotates) rotation[p] = ms_rotation_next(rotation[p], gen_param_rule(e.rule) + 4);
    }
    switch (state) {
    case 0:
        if (w->confirmed || w->paused) break;
        for (int b = 0; b < kButtons; ++b) {
            if (!touched(this, b)) continue;
            if (b == 14) {
                chosen = 14;
                w->confirmed = 1;
                state = 1;
                scr_se(kCueChosen);
                break;
            }
            const int p = b < 7 ? 0 : 1;
            const int k = b - 7 * p;
            ExerciseSetting& s = setting(w, p);
            const int32_t cue = exercise_press(s, list[p], enabled[p], holds_request, k);
            scr_se(cue);
            if (k == 0 && cue == kCueChosen) {
                chosen = b;
                w->confirmed = 1;
                if (s.cpu_on || entry(w, p).kind == 2) w->timer_hold = 1;
                state = 1;
                break;
            }
        }
        break;
    case 1:
        if (chosen == 14) {
            w->pending_screen = 0;
            w->wipe_request = 1;
            state = 8;
            break;
        }
        w->exercise_list = chosen == 7 ? 1 : 0;
        state = (!setting(w, w->exercise_list).cpu_on && entry(w, w->exercise_list).kind != 2) ? 2 : 6;
        break;
    case 2:
        if (popup_open(&w->popup, 8, 0x1206, 10.0f)) {
            popup_set_priority(&w->popup, 8.0f);
            popup_set_text(&w->popup, kCpuOffNotice);
        }
        state = 3;
        break;
    case 3: {
        // A notice that cannot open counts as "no": nothing starts unconfirmed.
        const int result = w->popup ? popup_get_result(&w->popup) : POPUP_ANSWER_NO;
        if (result == POPUP_ANSWER_OK || result == POPUP_ANSWER_YES) {
            w->timer_hold = 1;
            state = 4;
        } else if (result == POPUP_ANSWER_NO) {
            w->exercise_list = -1;
            w->confirmed = 0;
            chosen = -1;
            state = 5;
        } else if (popup_is_timed_out(&w->popup)) {
            popup_set_cursor(&w->popup, 4);
        }
        break;
    }
    case 4:
    case 5:
        if (popup_is_closed(&w->popup)) {
            if (w->popup) popup_close(&w->popup);
            w->popup = nullptr;
            state = state == 4 ? 6 : 0;
        }
        break;
    case 6: {
        if (l.operator_closed && !l.operator_closed()) break;
        const int p = w->exercise_list == 1 ? 1 : 0;
        GameRuleRecord rule;
        GameOptionRecord option;
        exercise_make_rule(entry(w, p), setting(w, p), l.grade_band ? l.grade_band() : 0, &rule, &option);
        setup_set_rule_and_option(&rule, &option);
        state = 7;
        break;
    }
    case 7:
        w->decided = 1;
        w->wipe_request = 1;
        state = 8;
        break;
    default:
        break;
    }
    return false;
}

void ModeSelectExercise::end(ModeSelectWork*) {
    if (g_regions.owner == this) {
        for (TouchRegion*& t : g_regions.button) touch_region_destroy(&t);
        touch_region_destroy(&g_regions.op);
        g_regions = ExerciseRegions{};
    }
    const ScreensEnv& e = screens_env();
    if (e.voices_stop) e.voices_stop();
}
