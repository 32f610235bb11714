// The lobby screen: title and background, the operator with a spoken line and a
// balloon, the countdown, one panel per member on a grid of places, the start button
// and the closing animation, all through the layout runtime and the text printer.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/frametiming.h"
#include "core/gameflow.h"
#include "core/battlesetup.h"
#include "core/gamerule.h"
#include "battle/gs_lobby_client.h"
#include "battle/gs_lobby_client_internal.h"
#include "battle/gs_screen_links.h"
#include "battle/gs_setting_art.h"
#include "platform/script.h"
#include "ui2d/txt.h"
#include "ui2d/aet.h"
#include "ui2d/aet_obj.h"
#include "render/spr.h"
#include "ui2d/spr_text.h"
#include "ui2d/touch.h"

namespace gsm {
namespace {

// Drives and draws the lobby screen from the lobby manager's state. screen_setup loads the art and
// touch regions, screen_update builds the pieces on its first pass at state 2 or later and then
// advances them, screen_draw draws them, and screen_release frees the objects before the art.
// Text, icons and digits go through node callbacks, which get a member record, the manager or a
// plain sprite id as their user value. Update and draw share the manager's display list, whose
// order decides who stands at which place. A finished start press leaves as flag 0x04 on the
// manager, and closing comes in as flag 0x10 and closing_started.
const uint32_t k21_1 = aet_make_id(21, 1);
const uint32_t k21_3 = aet_make_id(21, 3);
const uint32_t k18_1 = aet_make_id(18, 1);
constexpr float kFrames = 60.0f;
// The same bit as 0x10 in LobbyManager::flags; the two have to change together.
constexpr uint32_t kClosed = 0x10;
constexpr const char* kStartOffered = "lobby start offered";

// Set on entry to screen_draw and cleared at its end, because the member callbacks get just a
// record and still need the manager's blink phase and rank mode. While it is null they fall back
// to phase 0 and mode 0.
const LobbyManager* g_drawing = nullptr;  // the manager whose panels are being drawn

// Time passed in this update, counted in frames; a scale of zero or below counts as one frame, so
// the timers can't stall or run backwards.
float step_frames() { return frame_step_scale > 0.0f ? frame_step_scale : 1.0f; }

bool loop_comp(uint32_t id, AetObj** slot, const char* name, float priority = 7.0f) {
    return gsui::setup_segment_loop(id, 0, slot, name, "loop_st", "loop_end", "loop_st", "loop_end", priority);
}

// Player text goes through lobby_plain_text first, so control bytes in a name can't steer the
// printer. A text that comes out empty draws nothing and still returns true.
bool draw_plain(SprDraw* sprite, const char* text, size_t size, float char_size, uint32_t colour, uint32_t flags) {
    char plain[96];
    lobby_plain_text(text, size, plain, sizeof plain);
    if (plain[0] == '\0') return true;
    spr_draw_text(10, plain, sprite, char_size, colour, flags, 0);
    return true;
}

// The lobby's title: a sprite of its own at the node.
bool node_title(SprDraw* s, uintptr_t sprite) {
    // The user value is the sprite id itself, not a pointer.
    AetNode* n = aet_current_node();
    if (n) aet_node_draw_sprite(&n->params, s, uint32_t(sprite));
    return true;
}

const LobbyMemberRecord* rec_of(uintptr_t user) { return reinterpret_cast<const LobbyMemberRecord*>(user); }

bool node_name(SprDraw* s, uintptr_t user) {
    const LobbyMemberRecord* r = rec_of(user);
    return draw_plain(s, r->name, sizeof r->name, 10.0f, 0xFFFFFFFFu, 1);
}

bool node_second(SprDraw* s, uintptr_t user) {
    const LobbyMemberRecord* r = rec_of(user);
    const bool has_nick = r->nickname_text[0] != '\0';
    const bool has_clan = r->clanname[0] != '\0';
    const int phase = g_drawing ? g_drawing->blink_phase : 0;
    // With both texts present, the nickname shows in phase 0 and the clan name in phase 1. With
    // just one of them, that one shows in both phases, so the line doesn't blink to blank.
    if (has_nick && (phase == 0 || !has_clan))
        return draw_plain(s, r->nickname_text, sizeof r->nickname_text, 10.0f, r->nickname_colour, 0);
    if (has_clan) return draw_plain(s, r->clanname, sizeof r->clanname, 10.0f, 0xFF24FF00u, 0);
    return true;
}

bool node_area(SprDraw* s, uintptr_t user) {
    const LobbyMemberRecord* r = rec_of(user);
    return draw_plain(s, r->area, sizeof r->area, 10.0f, 0xFFFFFFFFu, 2);
}

bool node_rank(SprDraw* s, uintptr_t user) {
    const LobbyMemberRecord* r = rec_of(user);
    switch (g_drawing ? g_drawing->rank_mode : 0) {
        case 1: return gsui::draw_rank_icon(s, r->scrm_rank);
        case 2: {
            char text[16];
            // The stored level counts from zero: 41 prints as "Lv.42". The clamp keeps the number
            // within three digits, which fits the buffer and the wider of the two level
            // backgrounds.
            std::snprintf(text, sizeof text, "Lv.%d", std::clamp(r->level + 1, 1, 999));
            spr_draw_text(10, text, s, 10.0f, 0xFFF2DB34u, 0, 0);
            return true;
        }
        case 3: return gsui::draw_difficulty(s, r->difficulty);
        default: return gsui::draw_rank(s, std::clamp(int(r->rank), 0, 45), GSET_ART_PICTURE_PX);
    }
}

bool node_avatar(SprDraw* s, uintptr_t user) { return gsui::draw_avatar(s, rec_of(user)->avatar_inst, GSET_ART_PICTURE_PX); }

bool node_count(SprDraw* s, uintptr_t user) {
    const LobbyManager* m = reinterpret_cast<const LobbyManager*>(user);
    // Whole seconds, rounded down: 9,999 ms shows as 09. Closing forces 0 even when time is left,
    // as after an early start.
    int secs = int(std::clamp(m->remaining_ms() / 1000u, 0u, 999u));
    if (m->flags & kClosed) secs = 0;
    return gsui::draw_digits(s, secs, "%02d");
}

bool node_balloon(SprDraw* s, uintptr_t user) {
    const LobbyManager* m = reinterpret_cast<const LobbyManager*>(user);
    const char* text = m->kind == 0 ? "クランメンバーのエントリー受付中です。\nすぐにはじめる場合は「開始」を選択してください。"
                                    : "店内プレイヤーのエントリー受付中です。\nすぐにはじめる場合は「開始」を選択してください。";
    spr_draw_text(10, text, s, 13.0f, 0xFF000000u, 0, 0);
    return true;
}

void hide_node(AetObj** slot, const char* name, bool hide) { aet_node_set_visible_by_name(name, slot, !hide); }

}  // namespace

// Picks between the ten-place and twenty-place grids. The base picture and the place coordinates
// are fetched once, while the place count is asked again at each update and draw, so the answer
// has to stay the same for the life of the screen.
bool LobbyManager::uses_ten_places() const {
    const int bk = battle_setup().rule.battle_kind;
    return game_flow().play_type == 7 || bk == kBattleKindCoop || is_aether_battle_kind(bk);
}

void LobbyManager::screen_setup() {
    // The banks come first, since the touch regions are looked up in bank 21's layout.
    aet_load_bank(21);
    spr_load_bank(79);
    touch_region_create(&touch_start, k21_1, "t_02");
    touch_region_create(&touch_operator, k21_1, "t_op");
}

void LobbyManager::screen_release() {
    touch_region_destroy(&touch_start);
    touch_region_destroy(&touch_operator);
    for (LobbyElement& e : elements) aet_obj_release(&e.obj);
    for (AetObj*& o : noentry) aet_obj_release(&o);
    // The movie starts in the first full update, so a screen released before reaching state 2 has
    // none to stop.
    if (elements[1].built) gsui::movie_stop();
    // Freed last, after the regions and objects built from these banks are gone.
    aet_free_bank(21);
    spr_free_bank(79);
}

void LobbyManager::screen_update() {
    // Nothing is built before state 2, so the timers and the start button's delay begin with the
    // first update past this point.
    if (state < 2) return;
    const float dt = step_frames();
    const bool closed = (flags & kClosed) != 0;
    const uint32_t hub = kind == 1 || kind == 2 ? k18_1 : k21_1;
    const float secs_f = float(remaining_ms()) * 0.001f;
    for (int i = 0; i < 17; ++i) {
        LobbyElement& e = elements[i];
        const bool first = !e.built;
        // Marked before the switch, so each case sees "first" exactly once. The index also sets
        // the drawing order, as screen_draw walks the same array from 0 to 16.
        e.built = true;
        switch (i) {
            case 0:
                if (first) gsui::setup_comp(k21_3, 0, &e.obj, "team_friend", 7.0f);
                break;
            case 1:
                if (first) gsui::movie_start(6, 7);
                break;
            case 2:
                if (first) loop_comp(k21_1, &e.obj, "waku");
                break;
            case 3:
                if (first) loop_comp(hub, &e.obj, "hedda_base");
                break;
            case 4:
                if (first) gsui::setup_comp(k21_3, 0, &e.obj, uses_ten_places() ? "base10" : "base", 7.0f);
                break;
            case 5:
                if (first) loop_comp(k21_1, &e.obj, "ope01_loop");
                break;
            case 6:
                if (first) {
                    gsui::setup_comp(k21_1, 0, &e.obj, "ope01_touch", 7.0f);
                    aet_obj_pause(&e.obj);
                    aet_obj_set_visible(&e.obj, false);
                }
                // Each press replays the reaction from its start, even in the middle of a run;
                // once it has played out it is hidden again until the next press.
                if (touch_operator && (touch_operator->state & TOUCH_PRESSED)) {
                    aet_obj_restart(&e.obj);
                    aet_obj_resume(&e.obj);
                    aet_obj_set_visible(&e.obj, true);
                } else if (e.obj && aet_obj_is_finished(&e.obj)) {
                    aet_obj_set_visible(&e.obj, false);
                }
                break;
            case 7:
                if (first) {
                    gsui::setup_comp(k21_1, 0, &e.obj, "ope01_talk", 7.0f);
                    gsui::voice_stop_all();
                    // The returned length is counted down in frames after the loop, and the
                    // talking animation stays visible for as long as some of it is left.
                    voice_left = gsui::voice_alone(kind == 0 ? 0x4401571Au : 0x440157ACu);
                }
                aet_obj_set_visible(&e.obj, voice_left > 0.0f);
                break;
            case 8:
                if (first) {
                    gsui::setup_segment_loop(hub, 0, &e.obj, "hukidasi", nullptr, "loop_st", "loop_st", "loop_end", 7.0f);
                    aet_node_set_callback("hukidasi_DM", &e.obj, node_balloon, reinterpret_cast<uintptr_t>(this));
                }
                // The step makes the switch to the closing segment happen once, on the first
                // update after closing, and not again at every update.
                if (closed && e.step == 0) {
                    aet_obj_set_segment(&e.obj, nullptr, "loop_end");
                    e.step = 1;
                }
                break;
            case 9:
                if (first) {
                    loop_comp(k21_1, &e.obj, "time_base");
                    aet_node_set_callback("count_DM", &e.obj, node_count, reinterpret_cast<uintptr_t>(this));
                }
                if (closed && e.step == 0) {
                    aet_obj_set_segment(&e.obj, nullptr, "loop_end");
                    e.step = 1;
                }
                break;
            case 10: {
                static const char* const kCounts[4] = {"time_count_01", "time_count_02", "time_count_03", "time_count_04"};
                // Seconds at which each call is due. The last entry, 0, has no picture and just
                // ends the sequence.
                static const float kAt[5] = {10, 5, 3, 1, 0};
                // If the remaining time climbs back above the last call made, the calls end for
                // good: after the 10-second call, a jump to 12 seconds sets step 5.
                if (announcer_step < 5 && announcer_step > 0 && secs_f > kAt[announcer_step - 1]) announcer_step = 5;
                // At most one call per update, so a late start catches up in turn: with 4 seconds
                // left, the first update sets up the 10-second call, the next replaces it with the
                // 5-second one, and the third waits for 3 seconds.
                if (announcer_step < 5 && secs_f <= kAt[announcer_step]) {
                    if (announcer_step < 4) gsui::setup_comp(k18_1, 0, &e.obj, kCounts[announcer_step], 7.0f);
                    ++announcer_step;
                }
                aet_obj_set_visible(&e.obj, state == 2);
                const int a = std::clamp(int(secs_f), 0, 99);
                // One tick for each new whole second from 9 down to 0. last_tick is also kept
                // above ten, so staying within the same second makes no second sound.
                if (state == 2 && a < 10 && a != last_tick) gsui::cue(0x100E1);
                if (state == 2) last_tick = a;
                break;
            }
            case 11:
                if (first) loop_comp(hub, &e.obj, "title_base");
                break;
            case 12:
                if (first && loop_comp(k21_1, &e.obj, "title_text"))
                    aet_node_set_callback("title_txt_DM", &e.obj, node_title,
                                          spr_make_id(79, kind == 1 ? 182 : kind == 2 ? 17 : 18));
                break;
            case 13:
                if (is_coop_battle()) {
                    static const char* const kLv[4] = {"LV_normal", "LV_hard", "LV_veryhard", "LV_superhard"};
                    const int d = std::clamp(int(battle_setup().rule.difficulty), 0, 3);
                    // shown_difficulty starts at 4, outside the range 0 to 3, so the first pass
                    // always builds the label; after that it is rebuilt when the difficulty
                    // changes.
                    if (d != shown_difficulty) {
                        shown_difficulty = d;
                        gsui::setup_comp(k21_3, 0, &e.obj, kLv[d], 7.0f);
                    }
                }
                break;
            case 14:
                // Button steps: 1 waiting or usable, 3 press animation running, 4 closing, 5
                // closed. It is built paused and held back for 120 frames, two seconds at 60
                // frames a second.
                if (first) {
                    start_delay = 120.0f;
                    loop_comp(k21_1, &e.obj, "btn_start");
                    aet_obj_pause(&e.obj);
                    e.step = 1;
                }
                if (e.step == 1 || e.step == 2) {
                    // Closing is tested before the touch, so a press in the same update is
                    // ignored.
                    if (closed) {
                        e.step = 4;
                    } else if (e.step == 1 && state == 2 && start_delay <= 0.0f && touch_start &&
                               (touch_start->state & TOUCH_PRESSED)) {
                        gsui::setup_segment(k21_1, 0, &e.obj, "btn_start", "loop_end", "end", 7.0f);
                        gsui::cue(0x100CE);
                        start_delay = 0;
                        e.step = 3;
                    }
                } else if (e.step == 3) {
                    if (!e.obj || aet_obj_is_finished(&e.obj)) {
                        // The request is raised when the press animation has ended, not at the
                        // touch. The button then goes back to step 1 with a new 120-frame delay,
                        // so it can be pressed again if the lobby stays open.
                        flags |= 0x04;
                        start_delay = 120.0f;
                        loop_comp(k21_1, &e.obj, "btn_start");
                        aet_obj_pause(&e.obj);
                        e.step = 1;
                    }
                } else if (e.step == 4) {
                    gsui::setup_segment(k21_1, 0, &e.obj, "btn_start", "end", nullptr, 7.0f);
                    start_delay = 0;
                    e.step = 5;
                }
                if (start_delay > 0.0f) {
                    start_delay = std::max(0.0f, start_delay - dt);
                    if (start_delay <= 0.0f && e.step == 1) aet_obj_resume(&e.obj);
                }
                // Checked after the delay has been counted down, under the same conditions a press
                // needs. The press test ran earlier in this pass, so a touch counts from the next
                // update on.
                if (!start_offered && e.step == 1 && state == 2 && start_delay <= 0.0f) {
                    start_offered = true;
                    plat_script_state_entered(kStartOffered);
                }
                break;
            case 15:
                if (first) loop_comp(k21_1, &e.obj, "btn_black_start");
                // The dark button covers the real one while it can't be used. It reads the
                // start_delay that case 14 has just updated, so both change in the same pass.
                aet_obj_set_visible(&e.obj, !closed && (start_delay > 0.0f || state != 2));
                break;
            case 16:
                if (first) {
                    gsui::setup_comp(k21_1, 0, &e.obj, "trial_end", 8.0f);
                    aet_obj_pause(&e.obj);
                }
                if (closing_started && e.step == 0) {
                    aet_obj_resume(&e.obj);
                    e.step = 1;
                }
                break;
        }
        // Runs after the switch, so an object built or given a new segment in this pass also
        // advances in it.
        if (e.obj) aet_obj_update(e.obj);
    }
    if (voice_left > 0.0f) voice_left = std::max(0.0f, voice_left - dt);

    // Places and member panels.
    const int count = uses_ten_places() ? 10 : 20;
    if (!places_ready) {
        places_ready = true;
        for (int j = 0; j < count; ++j) {
            char name[24];
            // The two grids name their regions differently: the first place is t_position001 among
            // ten and t_position01 among twenty.
            std::snprintf(name, sizeof name, count == 10 ? "t_position%03d" : "t_position%02d", j + 1);
            int32_t at[2] = {0, 0};
            aet_get_region(at, k21_3, name, AET_OBJ_ANCHOR_CENTRE);
            places[j][0] = float(at[0]);
            places[j][1] = float(at[1]);
            gsui::setup_comp(k21_3, 0, &noentry[j], "orange_noentry", 7.0f);
            aet_obj_set_pos(&noentry[j], places[j][0], places[j][1], 0.0f);
            aet_obj_set_visible(&noentry[j], false);
        }
    }
    blink_left -= dt;
    if (blink_left <= 0.0f) {
        // One phase for the whole screen, flipped every 180 frames, so all panels swap nickname
        // and clan name together.
        blink_phase ^= 1;
        blink_left = 3.0f * kFrames;
    }
    bool built = false;
    for (LobbyMemberRecord& r : members) {
        // Skips free records and those whose panel exists. A record used again for another member
        // gets a new panel only if its 0x04 flag was cleared.
        if (r.index < 0 || (r.flags & 0x04)) continue;
        r.flags |= 0x04;
        built = true;
        const bool own = (r.flags & 0x01) != 0;
        // The callbacks keep this address, so a record must stay where it is while its panel
        // lives; members is a fixed array, which guarantees that.
        const uintptr_t u = reinterpret_cast<uintptr_t>(&r);
        gsui::setup_comp(k21_3, 0, &r.slots[1], own ? "green" : "orange", 7.0f);
        aet_node_set_callback(own ? "name_green_DM" : "name_orange_DM", &r.slots[1], node_name, u);
        aet_node_set_callback(own ? "name2nd_clan_green_DM" : "name2nd_clan_orange_DM", &r.slots[1], node_second, u);
        aet_node_set_callback(own ? "area_green_DM" : "area_orange_DM", &r.slots[1], node_area, u);
        aet_node_set_callback(own ? "rank_green_DM" : "rank_orange_DM", &r.slots[1], node_rank, u);
        aet_node_set_callback(own ? "chara_green_DM" : "chara_orange_DM", &r.slots[1], node_avatar, u);
        if (r.area[0] == '\0')
            hide_node(&r.slots[1], own ? "cnsl_rank_green_ken1.pic" : "clan_lobby_iw_orenge_ken1.pic", true);
        if (r.clanname[0] == '\0' && r.nickname_text[0] == '\0')
            hide_node(&r.slots[1], own ? "cnsl_rank_green_nickname.pic" : "clan_lobby_iw_orenge_nickname.pic", true);
        // Level 98 prints as 99 and takes the two-digit background, level 99 prints as 100 and
        // takes the three-digit one. This is set when the panel is built, while node_rank reads
        // rank_mode at every draw, so the mode has to be settled before then.
        const bool three = r.level + 1 >= 100;
        hide_node(&r.slots[1], "uni_lvbase_2keta", rank_mode != 2 || three);
        hide_node(&r.slots[1], "uni_lvbase_3keta", rank_mode != 2 || !three);
        if (own) gsui::setup_comp(k21_3, 0, &r.slots[0], "player_clan_lobby_avator", 7.0f);
        if (r.flags & 0x02) gsui::setup_comp(k21_3, 0, &r.slots[2], "team_friend", 7.0f);
    }
    // One sound per pass however many panels were added, and none while a screen wipe is running.
    if (built && !gsui::wipe_running()) gsui::cue(0x10054);
    int k = 0;
    bool taken[kLobbyMembers] = {};
    // Positions are set again at every update, so a change in the display list moves the panels by
    // itself. Members beyond the grid's count get no place and are not drawn either.
    for (LobbyMemberRecord* r : display_list) {
        if (k >= count) break;
        for (AetObj*& o : r->slots) {
            if (!o) continue;
            aet_obj_set_pos(&o, places[k][0], places[k][1], 0.0f);
            aet_obj_update(o);
        }
        taken[k++] = true;
    }
    for (int j = 0; j < count; ++j) {
        // The "no entry" picture fills exactly the places that no listed member took in this pass.
        aet_obj_set_visible(&noentry[j], !taken[j]);
        if (noentry[j]) aet_obj_update(noentry[j]);
    }
}

void LobbyManager::screen_draw() {
    g_drawing = this;
    for (LobbyElement& e : elements)
        if (e.obj) aet_obj_draw(e.obj);
    for (AetObj* o : noentry)
        if (o) aet_obj_draw(o);
    int k = 0;
    const int count = uses_ten_places() ? 10 : 20;
    for (LobbyMemberRecord* r : display_list) {
        // The same cut-off as in screen_update: with ten places the eleventh member ends the loop,
        // so no panel without a position is drawn.
        if (k++ >= count) break;
        for (AetObj* o : r->slots)
            if (o) aet_obj_draw(o);
    }
    // The notice on adjusted difficulty belongs to the sortie lobby alone and waits for state 2,
    // like the rest of the screen.
    if (kind == 2 && state >= 2) {
        txt_reset(10);
        txt_set_size(16.0f, 16.0f);
        txt_set_priority(8.0f);
        txt_set_color(0xFFFFFFFFu);
        txt_set_shadow(1.0f, 0xFF000000u);
        txt_set_edge_style(true);  // an outline all round, not only the diagonal copies
        txt_locate(430.0f, 160.0f);
        txt_print("※作戦難度は作戦適性の低い参加者に合わせて調整されます。\n");
    }
    // Cleared so that a callback run outside this method can't reach a manager that may be gone by
    // then.
    g_drawing = nullptr;
}

}  // namespace gsm

// The first name is the constant screen_update reports when the button becomes usable; sharing it
// keeps the list and the report the same.
std::vector<std::string> lobby_script_waits() { return {gsm::kStartOffered, gsm::kLobbyFailureShown}; }
