// The class points page's further parts: the target glow, the gauge faces, the ace bonus
// and exemption plates, the class change overlay, and the sub-pages of the class-check
// mission (notice, result, progress, failure) and of the ace level change.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "base/log.h"
#include "card/card_services.h"
#include "card/pdata.h"
#include "core/genparam.h"
#include "hud/popup.h"
#include "result/results/rslt_frame.h"
#include "result/results/rslt_rank.h"
#include "result/results/rslt_task.h"
#include "core/strtbl.h"
#include "score/score_tables.h"
#include "render/spr.h"
#include "screens/screens_env.h"
#include "render/spr_queue.h"

namespace {

// The ace level change draws from the main layout like the page itself. The class change takes the
// overlay layout, and the mission lines, badges and failure plate take the mission layout.
constexpr uint32_t kLayoutMain = 0xA0001, kLayoutOverlay = 0xA0004, kLayoutMission = 0xA0005;
// Our sprite ids in the results' icon bank (12): the 46 large class icons of the change
// overlay, the 46 of the second class-icon table, and the badge parts (a letter per class
// group, a mark per class band, the number in the group).
constexpr uint32_t kLargeClassIcon0 = 0xC0200, kClassIcon2First = 0xC0230;
// The banks are packed without overlap: letters take 0xC0260 to 0xC0267, bands 0xC0268 to 0xC026C
// and numbers 0xC0270 to 0xC027A. The clamps in rslt_class_badge_sprites() keep ids inside these
// ranges.
constexpr uint32_t kBadgeLetter0 = 0xC0260, kBadgeGrade0 = 0xC0268, kBadgeNumber0 = 0xC0270;
// Slots of the sub-pages (the main page uses 0..26).
constexpr int kSlotAceLevel = 27, kSlotAceMask = 28, kSlotLine0 = 30, kSlotBadge0 = 34, kSlotFail = 44,
              kSlotFailInfo = 45;
// Badge slots run from kSlotBadge0 (34) to 43, so ten is exactly the room before kSlotFail (44). A
// larger limit would write over the failure slots.
constexpr int kMaxBadges = 10;

// An object can exist and still have failed or not be set up yet, so the pointer alone is not
// enough.
bool made(const AetSlot& s) { return s.obj && !s.obj->failed && (s.obj->flags & AET_OBJ_SETUP); }
// A slot that never came up counts as finished.
bool done(const AetSlot& s) { return !made(s) || aet_obj_is_finished(&s.obj); }

// Releases what the slot held before, so a slot can be filled again. Flag bits 1 and 2 are both
// set; the seed window tests bit 2 before updating a slot and bit 1 before drawing it.
void comp(AetSlot& s, uint32_t layout, const char* name, float prio) {
    aet_obj_release(&s.obj);
    aet_obj_setup_comp(layout, 0, &s.obj, name, prio);
    s.flags = 3;
}

// The popup hands back the pointer given at registration, so the text must outlive the popup. Null
// or empty text draws nothing.
void popup_text_cb(SprDraw* box, uintptr_t text) {
    const char* t = reinterpret_cast<const char*>(text);
    if (t && *t) rslt_cb_text(box, uintptr_t(t));
}

}  // namespace

// Classes outside 0..45 take the nearest end, so the id stays within the 46 icons of its bank.
uint32_t rslt_large_class_icon(int cls) { return kLargeClassIcon0 + uint32_t(std::clamp(cls, 0, 45)); }
uint32_t rslt_class_icon2_sprite(int cls) { return kClassIcon2First + uint32_t(std::clamp(cls, 0, 45)); }

// Fills out[] with two or three ids and returns how many. The letter and the number are always
// present; a band outside 0..4 is left out and the number moves up to out[1], so callers must go
// by the count and not by fixed places.
int rslt_class_badge_sprites(int cls, uint32_t out[3]) {
    cls = std::clamp(cls, 0, 45);
    int n = 0;
    out[n++] = kBadgeLetter0 + uint32_t(std::clamp(class_group(cls), 0, 7));
    const int band = class_grade_band(cls);
    if (band >= 0 && band <= 4) out[n++] = kBadgeGrade0 + uint32_t(band);
    out[n++] = kBadgeNumber0 + uint32_t(std::clamp(class_position_in_group(cls), 0, 10));
    return n;
}

// The class is held to 45 while still unsigned, so a negative class, which arrives as a huge
// value, also becomes 45 and not a negative index.
bool rslt_cb_class_badge(SprDraw* s, uintptr_t cls) {
    uint32_t ids[3];
    const int n = rslt_class_badge_sprites(int(std::min<uintptr_t>(cls, 45)), ids);
    int total = 0;
    // A negative width counts as 0, here and in the drawing loop, so the sum and the steps agree.
    // With a node 100 wide and parts of 30, 20 and 30, the row starts at (100 - 80) / 2 = 10 and
    // the parts stand at 10, 40 and 60.
    for (int i = 0; i < n; ++i) total += std::max(spr_get_width(ids[i]), 0);
    // A row centred on the node's own box; the copy keeps the node's opacity.
    float x = float(std::max(spr_get_width(s->sprite_id), 0) - total) * 0.5f;
    for (int i = 0; i < n; ++i) {
        rslt_draw_sprite_shifted(s, ids[i], x);
        x += float(std::max(spr_get_width(ids[i]), 0));
    }
    return true;
}

bool rslt_cb_class_icon2(SprDraw* s, uintptr_t cls) {
    rslt_draw_sprite_shifted(s, rslt_class_icon2_sprite(int(std::min<uintptr_t>(cls, 45))), 0);
    return true;
}

// Unpacks what make_mission_lines() packed: the line index in the low byte and the mission row
// above it. When no condition text is found, the node is left blank.
bool rslt_cb_score_text(SprDraw* s, uintptr_t v) {
    char text[128];
    if (!mission_condition_text(int(v & 0xFF), text, sizeof text, int(v >> 8))) return true;
    return rslt_cb_text(s, uintptr_t(text));
}

// The value travels as an unsigned word; going back through intptr_t restores a negative number's
// sign.
bool rslt_cb_num(SprDraw* s, uintptr_t v) {
    rslt_draw_digits(s, int(intptr_t(v)), "%d");
    return true;
}
// Negative means no value to show: the progress lines pass line_value through here, and a negative
// one leaves the node blank.
bool rslt_cb_num_nonneg(SprDraw* s, uintptr_t v) {
    if (intptr_t(v) >= 0) rslt_draw_digits(s, int(intptr_t(v)), "%d");
    return true;
}
// Our digit bank has one set of number sprites: both two-place forms use it.
bool rslt_cb_num2a(SprDraw* s, uintptr_t v) {
    // The clamp keeps the text at two digits: 7 shows as 07, and 130 minutes show as 99.
    rslt_draw_digits(s, std::clamp(int(intptr_t(v)), 0, 99), "%02d");
    return true;
}
bool rslt_cb_num2b(SprDraw* s, uintptr_t v) { return rslt_cb_num2a(s, v); }

// Picks a row by kind and sign, then a column by `two`. Kind 1 has a plus and a minus plate, kind
// 2 a plus plate alone. For example kind 1 with plus false and two true gives
// "adace_CP_bonus_minus2" and cue 0x1028F.
const char* rslt_ace_bonus_comp(int kind, bool plus, bool two, int32_t* cue) {
    static const char* kNames[3][2] = {{"adace_CP_bonus_plus", "adace_CP_bonus_plus2"},
                                       {"adace_CP_bonus_minus", "adace_CP_bonus_minus2"},
                                       {"adace2_CP_bonus_plus", "adace2_CP_bonus_plus2"}};
    int row = -1;
    if (kind == 1) row = plus ? 0 : 1;
    else if (kind == 2 && plus) row = 2;
    // With no plate for the combination the name is empty and *cue is left untouched, so callers
    // must test the name before they play the cue.
    if (row < 0) return "";
    if (cue) *cue = row == 1 ? 0x1028F : 0x10290;
    return kNames[row][two ? 1 : 0];
}

// Starts the overlay in frame slot 12 and its marks in slots 13 to 15. The rest of the animation
// is driven later by sub-page 2, which ends in rslt_rank_change_finish().
void rslt_rank_change_show(RsltFrame* f, int new_class, int old_class, bool class_max, bool weapon_change) {
    if (!f) return;
    // The test is strict, so an unchanged class would play the "rankdown" animation.
    const bool rose = new_class > old_class;
    AetSlot& s12 = f->slots[12];
    aet_obj_release(&s12.obj);
    // A rise stops at "voice" and a fall at "point". Sub-page 2 relies on this: it plays "voice"
    // to "point" as an extra part for a rise and has nothing to add for a fall.
    aet_obj_setup_segment(kLayoutOverlay, 0, &s12.obj, rose ? "rankup" : "rankdown", nullptr, rose ? "voice" : "point",
                          21.0f);
    s12.flags = 3;
    aet_node_set_callback("rank_before_DM", &s12.obj, rslt_cb_sprite, uintptr_t(rslt_large_class_icon(old_class)));
    aet_node_set_callback("rank_after_DM", &s12.obj, rslt_cb_sprite, uintptr_t(rslt_large_class_icon(new_class)));
    scr_se(rose ? 0x10418 : 0x106AF);
    // The three marks are independent and can show together. A null entry leaves its slot as it
    // was.
    const char* marks[3] = {new_class > 35 ? "adace_class_max" : nullptr, class_max ? "class_max" : nullptr,
                            weapon_change ? "dwep_change" : nullptr};
    for (int i = 0; i < 3; ++i)
        if (marks[i]) comp(f->slots[13 + i], kLayoutOverlay, marks[i], 21.0f);
}

// Plays the closing part, from "point" to the end, for the overlay and the marks that came up.
// Slots without a usable object are passed over.
void rslt_rank_change_finish(RsltFrame* f) {
    if (!f) return;
    for (int i = 12; i <= 15; ++i) {
        AetSlot& s = f->slots[i];
        if (!made(s)) continue;
        aet_obj_set_segment(&s.obj, "point", nullptr);
        aet_obj_resume(&s.obj);
    }
}

// ---- the main page's further slots ----

void RsltModeRank::make_rest_slots() {
    // Runs once per page; a second call would release the gauge faces and start them again.
    if (rest_made) return;
    rest_made = 1;
    // The gauge faces (slots 2 and 3), shown until the page is skipped.
    if (gain < 0) comp(slots[2], kLayoutMain, "gauge_down", 7.0f);
    if (gain > 0) comp(slots[3], kLayoutMain, ace >= 1 ? "adace_gauge_up" : "gauge_up", 7.0f);
    aet_node_set_callback("rank_DM", &slots[4].obj, rslt_cb_class_badge, uintptr_t(cls));
    // The exemption plate (slot 17): the class below is protected.
    if (exempt) {
        aet_obj_setup_segment_loop(kLayoutMain, AET_OBJ_LOOP, &slots[17].obj, "border_exemp_tex", nullptr, "loop_st",
                                   "loop_st", "loop_end", 7.0f);
        slots[17].flags = 3;
        // The plate's icon takes index cls + 1, held to 45, so class 45 shows its own icon.
        aet_node_set_callback("rank_s_DM", &slots[17].obj, rslt_cb_class_icon2, uintptr_t(std::min(cls + 1, 45)));
    }
}

void RsltModeRank::step_glow() {
    // The glow at the target (slot 1): once the rising gauge stands at its target it fades
    // out; its end moves the page on when a class or ace level rises.
    if (gain <= 0 || moving || shown_points != target_points) return;
    if (!glow_made) {
        glow_made = 1;
        comp(slots[1], kLayoutMain, "border_base_hikari", 7.0f);
        // The frame ratio places the glow at the target's point on the gauge, and the pause keeps
        // it there while only its opacity changes.
        aet_obj_set_frame_ratio(&slots[1].obj, target_ratio);
        aet_obj_pause(&slots[1].obj);
        glow = 1.0f;
    }
    // Once faded, later calls leave here, so the skip below is raised a single time.
    if (glow <= 0.0f) return;
    // From 1.0 in steps of 0.05 the fade takes about twenty calls.
    glow = std::max(0.0f, glow - 0.05f);
    aet_obj_set_alpha(&slots[1].obj, glow);
    if (glow <= 0.0f) {
        aet_obj_set_visible(&slots[1].obj, false);
        if (rec.class_up || rec.ace_up) skip = 1;
    }
}

// ---- notices ----

bool RsltModeRank::open_notice(uint32_t text, uint32_t flags) {
    // One notice exists at a time, so an older one is closed before its pointer and text buffer
    // are used again.
    close_notice();
    const char* t = strtbl_get(text);
    // Both the return value and the pointer are checked. On failure notice is null again, and
    // callers pass on to their next step instead of waiting for an answer.
    if (!popup_open(&notice, 8, flags, 5.0f) || !notice) {
        log_print(11, "rslt: the class page's notice could not be opened\n");
        notice = nullptr;
        return false;
    }
    // The callback reads the text each time the popup draws, so it is copied to a member that
    // lives as long as the page. Text longer than the buffer is cut, and a missing string becomes
    // empty.
    std::snprintf(notice_text, sizeof notice_text, "%s", t ? t : "");
    popup_set_text_callback(&notice, popup_text_cb, uintptr_t(notice_text));
    popup_set_priority(&notice, 21.0f);
    return true;
}

// Returns 1 when no notice is open or it has just been closed, and 0 while it still needs calls.
int RsltModeRank::step_notice() {
    if (!notice) return 1;
    // A result of -1 means unanswered; testing it keeps a timeout from replacing an answer the
    // player already gave.
    if ((popup_is_timed_out(&notice) || rslt_is_time_up()) && notice->result == -1) {
        // The default button answers.
        const uint32_t o = notice->options;
        // The lowest set bit of 0x100, 0x200 and 0x400 names the default button 0, 1 or 2; with
        // none set it is button 0. Options holding 0x200 without 0x100 therefore answer 1.
        notice->result = notice->selected = (o & 0x100) ? 0 : (o & 0x200) ? 1 : (o & 0x400) ? 2 : 0;
        notice->flags |= POPUP_W_ANSWERED;
    }
    // An answer does not close the popup at once: it is kept until it reaches state 4.
    if (notice->state == 4) {
        popup_close(&notice);
        notice = nullptr;
        return 1;
    }
    return 0;
}

void RsltModeRank::close_notice() {
    if (!notice) return;
    // This close can come in the middle of the popup's life, before state 4, so its alive flag is
    // dropped first.
    notice->flags &= ~POPUP_W_ALIVE;
    popup_close(&notice);
    notice = nullptr;
}

// ---- the mission lines and badges ----

void RsltModeRank::make_mission_lines(bool result) {
    static const int32_t kResultDelay[3] = {310, 330, 350}, kProgressDelay[3] = {67, 87, 107};
    if (result) schedule(0x10069, 60);
    for (int i = 0; i < 3; ++i) {
        AetSlot& s = slots[kSlotLine0 + i];
        // An unmarked line gets no object here, and done() counts an empty slot as finished, so
        // lines_finished() does not wait for it.
        if (!rec.line_marked[i]) continue;
        char name[16];
        // The grade comes first and the line number, counted from 1, last: grade 3 on the first
        // line is "3get1".
        std::snprintf(name, sizeof name, "%dget%d", std::clamp(rec.line_grade[i], 1, 4), i + 1);
        comp(s, kLayoutMission, name, 8.0f);
        if (result) aet_node_set_callback("mission_txt_DM", &s.obj, rslt_cb_score_text,
                                          uintptr_t(i) | uintptr_t(std::clamp(rec.mission_row, 0, 255)) << 8);
        else aet_node_set_callback("mission_txt_DM", &s.obj, rslt_cb_num_nonneg, uintptr_t(intptr_t(rec.line_value[i])));
        schedule(result ? 0x1006C : 0x1006D, result ? kResultDelay[i] : kProgressDelay[i]);
    }
    // The first line also shows the mission time.
    AetSlot& first = slots[kSlotLine0];
    // 125 seconds split into 2 and 5, drawn as 02 and 05.
    const uintptr_t minutes = uintptr_t(rec.mission_seconds / 60), seconds = uintptr_t(rec.mission_seconds % 60);
    aet_node_set_callback(result ? "l_fun_DM" : "s_fun_DM", &first.obj, result ? rslt_cb_num2a : rslt_cb_num2b, minutes);
    aet_node_set_callback(result ? "l_byo_DM" : "s_byo_DM", &first.obj, result ? rslt_cb_num2a : rslt_cb_num2b, seconds);
}

bool RsltModeRank::lines_finished() const {
    for (int i = 0; i < 3; ++i)
        if (!done(slots[kSlotLine0 + i])) return false;
    return true;
}

// With `all` the remaining badges appear together in silence; otherwise one appears with its
// sound. badges_shown carries the progress between calls, so badges already up are not set up
// again.
void RsltModeRank::make_badges(bool all) {
    const int want = std::clamp(rec.mission_badges, 0, kMaxBadges);
    while (badges_shown < want) {
        char name[32];
        // Names count from 1 and slots from 0: "badge1" goes into slot 34.
        std::snprintf(name, sizeof name, "badge%d", badges_shown + 1);
        comp(slots[kSlotBadge0 + badges_shown], kLayoutMission, name, 8.0f);
        ++badges_shown;
        if (!all) {
            scr_se(0x1006A);
            return;
        }
    }
}

// The sub-pages after the main page; returns the next sub-page. `wipe` asks for the wipe.
int RsltModeRank::run_sub_page(RsltWork* w, bool& wipe) {
    // A case returns its own number while it still has work and another number to hand over. Each
    // case starts from step 0, and nothing here sets step back when the number changes.
    switch (sub_page) {
    case 1:  // the mission notice
        if (step == 0) {
            // If the notice cannot be opened, step 2 is taken at once and the class change follows
            // without a wait.
            step = open_notice(0x80000B7u, 0x401101u) ? 1 : 2;
        } else if (step == 1 && step_notice()) {
            step = 2;
        }
        return step == 2 ? 2 : 1;
    case 2:  // the class change overlay
        if (step == 0) {
            if (!finished_overlay(w)) return 2;
            AetSlot& s = w->frame.slots[12];
            // The rising overlay stands at "voice"; its second part is played once and then waited
            // for under step 1. A fall, or an overlay that did not come up, goes straight on.
            if (rose && !voice_played && made(s)) {
                voice_played = 1;
                aet_obj_set_segment(&s.obj, "voice", "point");
                aet_obj_resume(&s.obj);
                step = 1;
                return 2;
            }
            step = 1;
        }
        if (step == 1 && !finished_overlay(w)) return 2;
        // The order matters: the overlay starts its closing part before the plate is set up. The 7
        // returned has no case here, so the default branch hands it back unchanged.
        rslt_rank_change_finish(&w->frame);
        rslt_plate_setup(&w->frame);
        return 7;
    case 3: {  // the ace level change
        AetSlot& lv = slots[kSlotAceLevel];
        AetSlot& mask = slots[kSlotAceMask];
        if (step == 0) {
            comp(lv, kLayoutMain, ace > ace_before ? "adace_lv_up" : "adace_lv_down", 8.0f);
            aet_node_set_callback("adace_lv_DM", &lv.obj, rslt_cb_ace_level, uintptr_t(ace));
            aet_obj_release(&mask.obj);
            // The mask first plays to "skip" and waits there, so the gauge is changed at that
            // moment and the remainder of the mask plays afterwards.
            aet_obj_setup_segment(kLayoutMain, 0, &mask.obj, "adace_cp_mask", nullptr, "skip", 8.0f);
            mask.flags = 3;
            step = 1;
        } else if (step == 1 && done(mask)) {
            if (made(mask)) {
                aet_obj_set_segment(&mask.obj, "skip", nullptr);
                aet_obj_resume(&mask.obj);
            }
            // The gauge shows the new level's points.
            PlayerStats st;
            pdata_get_stats(st);
            // The points are four bytes, lowest first: E8 03 00 00 reads as 1000. The bytes are
            // widened to unsigned before shifting so the top one cannot overflow a signed int.
            const int32_t p = int32_t(uint32_t(st.b[rsltstats::CLASS_POINTS]) | uint32_t(st.b[rsltstats::CLASS_POINTS + 1]) << 8 |
                                      uint32_t(st.b[rsltstats::CLASS_POINTS + 2]) << 16 |
                                      uint32_t(st.b[rsltstats::CLASS_POINTS + 3]) << 24);
            // Shown and target values are set together, so the gauge stands at its new place with
            // no distance left to run.
            target_points = shown_points = std::clamp(p, lower, upper);
            // With lower 1000, a bar range of 500 and 1250 points the ratio is 250 / 500 = 0.5.
            target_ratio = shown_ratio = std::clamp(float(target_points - lower) / float(bar_range), 0.0f, 1.0f);
            aet_obj_set_frame_ratio(&slots[0].obj, shown_ratio);
            aet_node_set_callback("adace_lv_DM", &slots[4].obj, rslt_cb_ace_level, uintptr_t(ace));
            aet_node_set_callback("cls_point_DM", &slots[4].obj, rslt_cb_points4,
                                  uintptr_t(uint16_t(int16_t(shown_points))));
            step = 2;
        } else if (step == 2 && done(lv)) {
            rslt_frame_retire_next(&w->frame, w->lock_frames > 0);
            w->limit_frames = 0;
            wipe = true;
        }
        return 3;
    }
    case 4:  // the mission result
        if (step == 0) {
            make_mission_lines(true);
            step = 1;
        } else if (step == 1 && lines_finished()) {
            // The notice needs both its flag and a successful open; otherwise the page goes
            // straight to the button.
            step = notice_flag && open_notice(0x80000B6u, 0x1101u) ? 2 : 3;
        } else if (step == 2 && step_notice()) {
            step = 3;
        }
        if (step == 3) {
            w->lock_frames = 0;
            rslt_button_restart(&w->frame.next, 2);
            step = 4;
            // A skip made while the lines were running is dropped, so the page waits for a fresh
            // one before it asks for the wipe.
            skip = 0;
        } else if (step == 4 && skip) {
            wipe = true;
        }
        return 4;
    case 5:  // the mission progress
        if (step == 0) {
            make_mission_lines(false);
            step = 1;
        }
        // A skip ends the wait for the lines, and because it stays set, the step below then shows
        // the badges together.
        if (step == 1 && (skip || lines_finished())) step = 2;
        if (step == 2) {
            if (skip) make_badges(true);
            else if (badges_shown < std::clamp(rec.mission_badges, 0, kMaxBadges) && --badge_timer <= 0) {
                make_badges(false);
                badge_timer = 20;  // a third of a second
            }
            // Tested after the badges are made, so a mission without badges passes in the same
            // call. Result -1 leads to the failure page, 1 to the class change, and other values
            // end with the wipe.
            if (badges_shown >= std::clamp(rec.mission_badges, 0, kMaxBadges)) {
                if (rec.mission_result == -1) return 6;
                if (rec.mission_result == 1) return 2;
                wipe = true;
            }
        }
        return 5;
    case 6:  // the mission failed
        if (step == 0) {
            aet_obj_release(&slots[kSlotFail].obj);
            aet_obj_setup_segment_loop(kLayoutMission, AET_OBJ_LOOP, &slots[kSlotFail].obj, "m_fail", nullptr,
                                       "loop_st", "loop_st", "loop_end", 8.0f);
            slots[kSlotFail].flags = 3;
            scr_se(0x1006B);
            if (rec.mission_points > 0) comp(slots[kSlotFailInfo], kLayoutMission, "m_fai_info", 8.0f);
            step = 1;
        } else if (skip) {
            // The failure is committed on leaving the page, not when the plate appears.
            commit_mission_failed();
            wipe = true;
        }
        return 6;
    default:
        return sub_page;
    }
}
