// The team selection and entry wait screens of the client game setting.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/battlesetup.h"
#include "core/frametiming.h"
#include "core/gameflow.h"
#include "core/gamerule.h"
#include "gamenet/net_session.h"
#include "battle/gs_client_setting_internal.h"
#include "platform/script.h"
#include "battle/gs_lobby_client_internal.h"
#include "battle/gs_screen_links.h"
#include "player/player.h"
#include "sound/cue_ids.h"
#include "ui2d/aet.h"
#include "ui2d/aet_obj.h"
#include "render/spr.h"
#include "ui2d/spr_text.h"
#include "ui2d/touch.h"

namespace gmst {
namespace {

// Runs two steps of a battle's set-up on the client: choosing a side, then waiting for the entry
// to close. Each screen has the same life: begin loads the banks and holds the loading screen,
// update is called until it answers true, draw paints the parts and then the board, and end gives
// the resources back. Update takes the receiver's packets first, moves a small step counter and
// then works the layout parts. Node callbacks run with only a plain value as context, so the texts
// that change reach them through two file-wide views that update refills.
const uint32_t k21_1 = aet_make_id(21, 1);
const uint32_t k21_4 = aet_make_id(21, 4);
const uint32_t k21_6 = aet_make_id(21, 6);
const uint32_t k18_1 = aet_make_id(18, 1);
constexpr float kFrames = 60.0f;

// Frames that one update stands for, the unit voice_time and hold_time are counted down in; a zero
// or negative scale counts as one whole frame, so the countdowns cannot stall or run backwards.
float step_frames() { return frame_step_scale > 0.0f ? frame_step_scale : 1.0f; }

// The queued segment is the same as the first one, which is what makes the part repeat between
// loop_st and loop_end.
bool loop_comp(uint32_t id, AetObj** slot, const char* name, float prio = 7.0f) {
    return gsui::setup_segment_loop(id, 0, slot, name, "loop_st", "loop_end", "loop_st", "loop_end", prio);
}
// A region that was not created counts as untouched, so callers need no null check.
bool touched(TouchRegion* r) { return r && (r->state & TOUCH_PRESSED); }

// Whole seconds until a moment of the synchronised clock, cut down and held to 0..99 for the
// two-digit displays: 12700 ms left gives 12, 999 ms gives 0, 150000 ms gives 99. The subtraction
// is done in 64 signed bits because a moment already past would wrap to a huge value in uint32_t.
int seconds_left(uint32_t end_ms) {
    const int64_t left = int64_t(end_ms) - int64_t(net_get_sync_time());
    if (left < 1000) return 0;
    return int(std::min<int64_t>(left / 1000, 99));
}

// The user value is the text's address, kept until the node is drawn, so only strings that outlive
// the layout object may be bound; the caller here passes literals.
bool node_text(SprDraw* s, uintptr_t user) {
    spr_draw_text(13, reinterpret_cast<const char*>(user), s, 13.0f, 0xFF000000u, 0, 0);
    return true;
}
// The user value is a sprite id, and the picture takes its placement from the node being drawn.
bool node_sprite(SprDraw* s, uintptr_t user) {
    AetNode* n = aet_current_node();
    if (n) aet_node_draw_sprite(&n->params, s, uint32_t(user));
    return true;
}

// Remaining seconds and team lists of the selection screen, read by its node callbacks.
struct SelectTeamView {
    int seconds = 0;
    // One newline-separated list per column: 20 lines of up to 33 characters and a newline. The
    // copy in update is bounded by this size and cuts off what does not fit.
    char lists[2][20 * 34] = {};
};
// Written by update and read during draw, so the callbacks show the values of the last update.
SelectTeamView g_select_view;

// Two digits and the terminator fit the buffer because seconds_left caps the value at 99.
bool node_time(SprDraw* s, uintptr_t) {
    char text[8];
    std::snprintf(text, sizeof text, "%02d", g_select_view.seconds);
    spr_draw_text(10, text, s, 16.0f, 0xFFFFFFFFu, 1, 0);
    return true;
}
// The column is the value bound with the node, 0 for player_clan_team01_DM and 1 for
// player_clan_team02_DM, and indexes the lists directly.
bool node_list(SprDraw* s, uintptr_t column) {
    if (g_select_view.lists[column][0] != '\0') spr_draw_text(10, g_select_view.lists[column], s, 16.0f, 0xFFFFFFFFu, 0, 0);
    return true;
}

}  // namespace

// ---- team selection ----

bool GameSettingSelectTeam::short_text() const {
    const GameFlowState& g = game_flow();
    return (g.flags & 0x40) || g.play_type == 3 || g.play_type == 4;
}

void GameSettingSelectTeam::begin(GameSettingWork& w) {
    step = 0;
    request_flags = 0;
    voice_time = 0;
    // The timer counts microseconds and runs a minute past the selection time: 30 seconds of
    // selection gives 90000000.
    if (w.timer) net_timer_start(*w.timer, uint32_t(battle_const_select_team_time() + 60) * 1000000u);
    aet_load_bank(18);
    aet_load_bank(21);
    spr_load_bank(64);
    spr_load_bank(79);
    // The order is fixed by update, which reads the regions by index: 0 and 1 are the team buttons
    // by team number, 2 the reset, 3 the decision, 4 the operator.
    static const char* const kRegions[5] = {"t_btn_vova", "t_btn_ziv", "t_btn_reset", "t_btn_kakutei", "t_op"};
    for (int i = 0; i < 5; ++i) touch_region_create(&touch[i], k21_4, kRegions[i]);
    board.board_setup(20, 2);
    gsui::loading_hold();
}

// Reads 0 from step 2 on, when the result is in and the server's end time no longer matters.
int GameSettingSelectTeam::remaining_seconds(const GameSettingWork& w) const {
    if (step > 1) return 0;
    return seconds_left(w.status->current_end);
}

// A team can be pressed while nothing is decided (bit 2), the player is not in it already and the
// board lets it take one more. The black covers in update test the exact opposite; change both
// together.
bool GameSettingSelectTeam::button_enabled(int team) const {
    const int me = get_local_player_index();
    return !(request_flags & 2) && board.board_team_of(me) != team && board.board_may_choose(team);
}

// Only sends the wish and notes in bit 1 that one went out; the board is not touched here. Team -1
// asks to leave the present team, and `decided` marks the choice as final.
void GameSettingSelectTeam::request(int team, bool decided) {
    NetForm_GsmSelectTeamReq req;
    req.clear();
    req.pid = -1;
    req.hdr_flag = kNetFlagReliable;
    req.team = int8_t(team);
    req.flag = decided ? 1 : 0;
    net_send_form(req, net_get_my_player_id());
    request_flags |= 1;
}

// The step switch runs before the parts, so a part sees a step change in the same update. Steps: 1
// choosing, 2 result banner, 3 wipe, 4 done.
bool GameSettingSelectTeam::update(GameSettingWork& w) {
    PacketReceiver& r = *w.receiver;
    board.board_take_forms(r);
    const int me = get_local_player_index();
    switch (step) {
        case 0: step = 1; break;
        case 1:
            // Cleared once taken, so that one situation packet is applied a single time.
            if (r.has(20)) {
                r.clear(20);
                board.board_apply_situation(r.situation);
            }
            // The server's final teams. Values other than 0 and 1 leave the entry as it was; bit 2
            // then locks the buttons even for a player who decided nothing.
            if (r.has(21)) {
                for (int i = 0; i < 20; ++i) {
                    const int t = r.team_result.team[i];
                    if (t == 0 || t == 1) {
                        board.entries[i].team = t;
                        board.entries[i].flags |= 0x4;
                    }
                }
                request_flags |= 2;
                step = 2;
            }
            break;
        case 2:
            // The banner, once requested, has played (a layout without it goes on at once).
            if (part_state[18] >= 2 && aet_obj_is_finished(&parts[18])) step = 3;
            break;
        case 3:
            // The loading screen is let go only behind the covered screen, so the change between
            // them is not seen.
            if (gsui::wipe_cover(wipe_started, 0)) {
                gsui::loading_release();
                step = 4;
            }
            break;
        default: break;
    }
    // The two script states are each reported once, the board when there is a choice to make or a
    // team already, the chosen one when the player first has a team.
    if (!board_shown && (board.board_may_choose(0) || board.board_may_choose(1) || board.board_team_of(me) >= 0)) {
        plat_script_state_entered(kScriptTeamBoard);
        board_shown = true;
    }
    if (!team_shown && board.board_team_of(me) >= 0) {
        plat_script_state_entered(kScriptTeamChosen);
        team_shown = true;
    }
    const float dt = step_frames();
    if (voice_time > 0.0f) voice_time = std::max(0.0f, voice_time - dt);
    const bool st = short_text();
    const uint32_t head = st ? k18_1 : k21_1;
    // Each part is built on its first pass, when its state is still 0, and moves to 1; buttons use
    // 2 while their press plays out. The index order matters: a black cover reads the state of the
    // button just before it, already brought up to date in this pass. Index 17 has no part.
    for (int i = 0; i < 19; ++i) {
        AetObj*& o = parts[i];
        int& ps = part_state[i];
        const bool first = ps == 0;
        if (first) ps = 1;
        switch (i) {
            case 0:
                if (first) gsui::movie_start(6, 7);
                break;
            case 1:
                if (first) loop_comp(head, &o, "hedda_base");
                break;
            case 2: {
                if (first) {
                    gsui::setup_comp(k21_4, 0, &o, "info_base", 7.0f);
                    aet_node_set_callback("time_DM", &o, node_time, 0);
                    aet_node_set_callback("player_clan_team01_DM", &o, node_list, 0);
                    aet_node_set_callback("player_clan_team02_DM", &o, node_list, 1);
                }
                // The view is refilled on each pass, not just at set-up, because the time and the
                // players without a team keep changing.
                g_select_view.seconds = step >= 1 ? remaining_seconds(w) : 0;
                std::vector<const char*> cols[2];
                board.unteamed_columns(cols[0], cols[1]);
                for (int c = 0; c < 2; ++c) {
                    std::string text;
                    for (const char* n : cols[c]) {
                        char plain[34];
                        gsm::lobby_plain_text(n, 32, plain, sizeof plain);
                        text += plain;
                        text += '\n';
                    }
                    std::snprintf(g_select_view.lists[c], sizeof g_select_view.lists[c], "%s", text.c_str());
                }
                shown_seconds = g_select_view.seconds;
                break;
            }
            case 3:
            case 5: {
                const int team = i == 3 ? 0 : 1;
                if (first) loop_comp(k21_4, &o, team == 0 ? "btn_vova" : "btn_ziv");
                // Accepted only in state 1, so a second touch during the press animation sends
                // nothing. Once the part has finished, the loop is set up again and the button can
                // be pressed if still enabled.
                if (ps == 1 && touched(touch[team]) && button_enabled(team)) {
                    request(team, false);
                    gsui::setup_segment(k21_4, 0, &o, team == 0 ? "btn_vova" : "btn_ziv", "loop_end", "out", 7.0f);
                    gsui::cue(65726);
                    ps = 2;
                } else if (ps == 2 && aet_obj_is_finished(&o)) {
                    loop_comp(k21_4, &o, team == 0 ? "btn_vova" : "btn_ziv");
                    ps = 1;
                }
                break;
            }
            case 4:
            case 6: {
                const int team = i == 4 ? 0 : 1;
                if (first) gsui::setup_comp(k21_4, 0, &o, team == 0 ? "btn_vova_black" : "btn_ziv_black", 7.0f);
                const bool cover = (request_flags & 2) || board.board_team_of(me) == team || !board.board_may_choose(team);
                // The cover stays away while the button's press plays, even if the team has become
                // unavailable meanwhile, so the animation is seen to its end.
                aet_obj_set_visible(&o, cover && part_state[i - 1] != 2);
                break;
            }
            case 7: {
                if (first) loop_comp(k21_4, &o, "btn_reset");
                const bool enabled = board.board_team_of(me) >= 0 && !(request_flags & 2);
                // Needs a team to leave, and sends -1 as the request for none.
                if (ps == 1 && enabled && touched(touch[2])) {
                    request(-1, false);
                    gsui::setup_segment(k21_4, 0, &o, "btn_reset", "loop_end", "out", 7.0f);
                    gsui::cue(65726);
                    ps = 2;
                } else if (ps == 2 && aet_obj_is_finished(&o)) {
                    loop_comp(k21_4, &o, "btn_reset");
                    ps = 1;
                }
                break;
            }
            case 8: {
                if (first) gsui::setup_comp(k21_4, 0, &o, "btn_reset_black", 7.0f);
                const bool enabled = board.board_team_of(me) >= 0 && !(request_flags & 2);
                aet_obj_set_visible(&o, !enabled && part_state[7] != 2);
                break;
            }
            case 9: {
                if (first) loop_comp(k21_4, &o, "btn_kakutei");
                if (ps == 1 && !(request_flags & 2) && board.board_team_of(me) >= 0 && touched(touch[3])) {
                    gsui::setup_segment(k21_4, 0, &o, "btn_kakutei", "loop_end", "out", 7.0f);
                    // Locks the team and reset buttons at once, without waiting for the server's
                    // answer.
                    request_flags |= 2;
                    request(board.board_team_of(me), true);
                    gsui::cue(kCueWindowOpen);
                    ps = 2;
                } else if (ps == 2 && aet_obj_is_finished(&o)) {
                    loop_comp(k21_4, &o, "btn_kakutei");
                    // State 3 instead of 1: the decision is final, so the button does not become
                    // pressable again.
                    ps = 3;
                }
                break;
            }
            case 10: {
                if (first) gsui::setup_comp(k21_4, 0, &o, "btn_kakutei_black", 7.0f);
                // Unlike the other covers, this one comes up as soon as the decision is pressed
                // (state 2). A player index outside 0..19 has no entry on the board and keeps the
                // button covered.
                const bool hide_button = me < 0 || me > 19 || board.board_team_of(me) < 0 || part_state[9] >= 2;
                aet_obj_set_visible(&o, hide_button);
                break;
            }
            case 11:
                if (first) loop_comp(k21_1, &o, "ope01_loop");
                break;
            case 12:
                if (first) {
                    gsui::setup_comp(k21_1, 0, &o, "ope01_touch", 7.0f);
                    aet_obj_set_visible(&o, false);
                }
                // A new touch restarts the effect even in mid-play; it hides itself when finished.
                if (touched(touch[4])) {
                    aet_obj_restart(&o);
                    aet_obj_set_visible(&o, true);
                } else if (o && aet_obj_is_finished(&o)) {
                    aet_obj_set_visible(&o, false);
                }
                break;
            case 13:
                if (first) {
                    gsui::setup_comp(k21_1, 0, &o, "ope01_talk", 7.0f);
                    voice_time = gsui::voice_alone(st ? 0x440157ADu : 0x4401571Bu);
                }
                // The mouth moves for as long as the voice line lasts, counted down above in
                // frames.
                aet_obj_set_visible(&o, voice_time > 0.0f);
                break;
            case 14:
                if (first) {
                    loop_comp(k21_1, &o, st ? "hukidasi_g" : "hukidasi");
                    static const char* const kShort = "所属したい陣営をタッチで選択してください。";
                    static const char* const kFull =
                        "所属したい陣営をタッチで選択してください。\n人数差によっては陣営を選択できないことがあります。";
                    // The literals have static storage, which node_text needs since it reads the
                    // address at each draw.
                    aet_node_set_callback("hukidasi_DM", &o, node_text, reinterpret_cast<uintptr_t>(st ? kShort : kFull));
                }
                break;
            case 15:
                if (first) loop_comp(st ? k18_1 : k21_1, &o, "title_base");
                break;
            case 16:
                if (first) {
                    loop_comp(k21_1, &o, "title_text");
                    // Sprite 19 of bank 79 is the team selection's title word.
                    aet_node_set_callback("title_txt_DM", &o, node_sprite, spr_make_id(79, 19));
                }
                break;
            case 18:
                // Waits for the step and not for a press. The results were written to the board
                // earlier in this update, so the banner names the final team; state 2 lets step 2
                // begin to wait for its end.
                if (step >= 2 && ps == 1) {
                    gsui::setup_comp(k21_4, 0, &o, board.board_team_of(me) == 1 ? "trial_ziv" : "trial_vova", 7.0f);
                    gsui::cue(65563);
                    ps = 2;
                }
                break;
            default: break;
        }
        // Runs after the part's own work, so a part set up in this pass is advanced at once. The
        // slot is null where the layout lacks the name.
        if (o) aet_obj_update(o);
    }
    board.board_update();
    // Leaves before the hold below; otherwise the loading screen released in step 3 would be taken
    // again.
    if (step == 4) return true;
    gsui::loading_hold();
    return false;
}

void GameSettingSelectTeam::draw(GameSettingWork&) {
    for (AetObj* o : parts)
        if (o) aet_obj_draw(o);
    board.board_draw();
}

// Objects and touch regions go first because they were built from the banks freed after them.
void GameSettingSelectTeam::end(GameSettingWork&) {
    gsui::voice_stop_all();
    for (AetObj*& o : parts) aet_obj_release(&o);
    for (TouchRegion*& t : touch) touch_region_destroy(&t);
    board.board_clear();
    aet_free_bank(18);
    aet_free_bank(21);
    spr_free_bank(64);
    spr_free_bank(79);
    gsui::movie_stop();
}

// ---- entry wait ----

namespace {
struct WaitView {
    int seconds = 0;
    int count = 0;
    int minimum = 0;
    // 13 while entries are open, 11 when too few came, 12 when the members are fixed. 11 and 12
    // are also the indexes of their banner parts.
    int code = 13;
};
WaitView g_wait_view;

bool node_wait_time(SprDraw* s, uintptr_t) {
    char text[8];
    std::snprintf(text, sizeof text, "%02d", g_wait_view.seconds);
    spr_draw_text(10, text, s, 16.0f, 0xFFFFFFFFu, 1, 0);
    return true;
}
// The bound value picks the number: 0 the present entries, otherwise the minimum plus one, so a
// minimum of 5 is drawn as 6. The clamp to 0..24 keeps the text to two places.
bool node_count(SprDraw* s, uintptr_t which) {
    char text[8];
    std::snprintf(text, sizeof text, "%2d", std::clamp(which ? g_wait_view.minimum + 1 : g_wait_view.count, 0, 24));
    spr_draw_text(10, text, s, 16.0f, 0xFFFFFFFFu, 1, 0);
    return true;
}
bool node_balloon(SprDraw* s, uintptr_t) {
    const char* text = g_wait_view.code == 12   ? "出撃メンバーが確定しました。\n作戦を開始します。"
                       : g_wait_view.code == 11 ? "規定の作戦人数に達しませんでした。\nゲームモード選択画面に戻ります。"
                                                : "ただいまエントリー受付中です。\n作戦開始までしばらくお待ちください。";
    spr_draw_text(13, text, s, 13.0f, 0xFF000000u, 0, 0);
    return true;
}
}  // namespace

// Reads 0 as soon as a result is known, whatever is left until the deadline.
int GameSettingWaitEntry::remaining_seconds() const {
    if (result_code != 13) return 0;
    return seconds_left(deadline);
}

void GameSettingWaitEntry::begin(GameSettingWork& w) {
    const NetForm_GameServerStatus& st = *w.status;
    const uint32_t now = net_get_sync_time();
    deadline = st.current_end;
    if (st.current_mode == 3) {
        // The status word carries both limits in its upper bytes: 0x0A040000 gives capacity 10 and
        // minimum 4.
        capacity = int8_t(uint32_t(st.cparam) >> 24);
        minimum = int8_t(uint32_t(st.cparam) >> 16);
    } else {
        // In another mode the status has no entry deadline to offer, so the display starts at 0.
        deadline = now;
    }
    const int64_t left = int64_t(deadline) - int64_t(now);
    // Milliseconds to microseconds with 15 seconds of grace: 30000 ms left gives 45000000. A
    // deadline already past counts as 0 and leaves just the grace.
    if (w.timer) net_timer_start(*w.timer, uint32_t((left > 0 ? left : 0) + 15000) * 1000u);
    hold_time = voice_time = 0;
    step = 0;
    result_code = 13;
    aet_load_bank(21);
    spr_load_bank(79);
    static const char* const kParts[13] = {"title_base", "title_text", "hedda_base", "ope01_loop", "ope01_touch",
                                           "ope01_talk", "hukidasi", "base10", "base", "info_time",
                                           "info_entrynum", "info_l_member_non", "info_l_member_confi"};
    for (int i = 0; i < 13; ++i) {
        const uint32_t id = i < 7 ? k21_1 : k21_6;
        const bool loops = i <= 3 || i == 6;
        // 7 and 8 are alternative boards, of which one is chosen below; 11 and 12 wait for the
        // result.
        if (i == 7 || i == 8 || i >= 11) continue;  // set up when shown
        if (loops) loop_comp(id, &parts[i], kParts[i]);
        else gsui::setup_comp(id, 0, &parts[i], kParts[i], 7.0f);
    }
    aet_node_set_callback("title_txt_DM", &parts[1], node_sprite, spr_make_id(79, 181));
    aet_node_set_callback("hukidasi_DM", &parts[6], node_balloon, 0);
    aet_node_set_callback("time_DM", &parts[9], node_wait_time, 0);
    aet_node_set_callback("entrynum_DM", &parts[10], node_count, 0);
    aet_node_set_callback("entrynum_mini_DM", &parts[10], node_count, 1);
    aet_obj_set_visible(&parts[4], false);
    gsui::movie_start(6, 7);
    board.board_setup(capacity, 3);
    const int bk = battle_setup().rule.battle_kind;
    // Comes after board_setup because it reads the board's capacity; these battle kinds take the
    // ten-place board whatever the capacity.
    const bool ten = game_flow().play_type == 7 || bk == kBattleKindCoop || is_aether_battle_kind(bk) || board.capacity <= 10;
    gsui::setup_comp(k21_6, 0, &parts[ten ? 7 : 8], ten ? "base10" : "base", 7.0f);
    touch_region_create(&touch_op, k21_1, "t_op");
    gsui::loading_hold();
    voice_time = gsui::voice_alone(0x440157AEu);
    entry_count_shown = (game_flow().flags & cflag::SERVER_STATUS) != 0;
    // Hidden, not left out, so the part and its two callbacks exist either way.
    if (!entry_count_shown) aet_obj_set_visible(&parts[10], false);
}

// Steps: 0 waits for the result, 1 shows it, 2 is done and answers true.
bool GameSettingWaitEntry::update(GameSettingWork& w) {
    PacketReceiver& r = *w.receiver;
    board.board_take_forms(r);
    const float dt = step_frames();
    if (voice_time > 0.0f) voice_time = std::max(0.0f, voice_time - dt);
    if (step == 0) {
        // A result is taken only before the timer expires; a missing or disabled timer sets no
        // limit.
        const bool timed_out = w.timer && w.timer->m_enable && net_timer_expired(*w.timer);
        if (!timed_out && r.has(21)) {
            // Starts as too few; a single slot with a team other than -1 makes it a confirmed
            // sortie.
            result_code = 11;
            for (int8_t t : r.team_result.team)
                if (t != -1) result_code = 12;
            gsui::cue(65563);
            voice_time = gsui::voice_alone(result_code == 12 ? 0x440157AFu : 0x440157B1u);
            // Five seconds in frames, 300; at a step of 2 frames they pass in 150 updates.
            hold_time = 5.0f * kFrames;
            r.entry_closed = true;
            step = 1;
        }
    } else if (step == 1) {
        hold_time = std::max(0.0f, hold_time - dt);
        // The banner was set up further down in the update that entered step 1, so a null here
        // means the layout lacks it, and it does not hold up the screen.
        AetObj* shown = parts[result_code];
        const bool part_done = !shown || aet_obj_is_finished(&shown);
        // wipe_cover must stay last: its first call starts the wipe, and the conditions before it
        // keep that from happening until the hold, the voice and the banner are over.
        if (hold_time <= 0.0f && voice_time <= 0.0f && part_done && gsui::wipe_cover(wipe_started, 0)) {
            // Too few members ends the whole setting as an error, reported once the screen is
            // covered so that the balloon's explanation stays readable.
            if (result_code == 11) {
                w.finished = true;
                w.error = true;
                w.error_step = -1;
            }
            gsui::loading_release();
            step = 2;
        }
    }
    g_wait_view.seconds = remaining_seconds();
    g_wait_view.count = board.board_count();
    g_wait_view.minimum = minimum;
    g_wait_view.code = result_code;
    // A touch counts only while the effect is hidden, so repeated touches let it play to its end.
    if (touched(touch_op) && parts[4] && !(parts[4]->flags & AET_OBJ_VISIBLE)) {
        aet_obj_restart(&parts[4]);
        aet_obj_set_visible(&parts[4], true);
    } else if (parts[4] && aet_obj_is_finished(&parts[4])) {
        aet_obj_set_visible(&parts[4], false);
    }
    aet_obj_set_visible(&parts[5], voice_time > 0.0f);
    // The test for 11 and 12 also keeps the waiting code 13 from being used as an index, as the
    // part names end at 12.
    if ((result_code == 11 || result_code == 12) && part_state[result_code] == 0) {
        part_state[result_code] = 1;
        gsui::setup_comp(k21_6, 0, &parts[result_code], result_code == 11 ? "info_l_member_non" : "info_l_member_confi", 7.0f);
    }
    for (AetObj* o : parts)
        if (o) aet_obj_update(o);
    board.board_update();
    // As in the team selection, a finished screen must not take the loading hold again.
    if (step == 2) return true;
    gsui::loading_hold();
    return false;
}

void GameSettingWaitEntry::draw(GameSettingWork&) {
    for (AetObj* o : parts)
        if (o) aet_obj_draw(o);
    board.board_draw();
}

// The layout objects are released before bank 21, from which they were built.
void GameSettingWaitEntry::end(GameSettingWork&) {
    gsui::movie_stop();
    for (AetObj*& o : parts) aet_obj_release(&o);
    board.board_clear();
    aet_free_bank(21);
    spr_free_bank(79);
    touch_region_destroy(&touch_op);
}

}  // namespace gmst
