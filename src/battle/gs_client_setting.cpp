// The client game setting: the task "GMST", its state machine, the receiver that
// collects the forms the states wait for, the start, map-vote and end states, and the
// fallback setting taken when the game server is lost.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "base/heap.h"
#include "base/log.h"
#include "base/log_levels.h"
#include "base/task.h"
#include "base/task_open.h"
#include "base/text.h"
#include "core/battlesetup.h"
#include "core/frametiming.h"
#include "core/gameflow.h"
#include "battle/gameforms.h"
#include "core/modes.h"
#include "core/gamerule.h"
#include "render/render_core.h"
#include "gamenet/net_sender.h"
#include "gamenet/net_session.h"
#include "gamenet/quarlet_wrapper.h"
#include "battle/gs_client_setting.h"
#include "battle/gs_client_setting_internal.h"
#include "battle/gs_screen_links.h"
#include "objective/stage_info.h"
#include "platform/script.h"
#include "player/player.h"
#include "ui2d/txt.h"

namespace gmst {
namespace {

// Runs one state object at a time: update_game_setting turns pending into a new object, updates it
// and, when it reports done, picks the next state, mostly from the server's status form. The
// network handlers fill PacketReceiver, whose has bits the states poll. States, timer, receiver
// and status copy are shared through GameSettingWork, which owns them from game_setting_init to
// game_setting_exit. A time-out or lost connection goes through the fallback rule, a popup and a
// wipe before task_update moves the game flow on and closes the task.
constexpr uint32_t kTag = make_tag("GMST");
constexpr int kFrameRate = 60;
constexpr const char* kFailureText = "\n通信に問題が発生したため、\nゲームモード選択に戻ります。";

template <class F>
void default_header(F& f) {
    f.pid = -1;
    f.hdr_flag = kNetFlagReliable;
}

int my_player_id() { return net_get_my_player_id(); }

// A negative index means no local player is set; it counts as player 0, so the result can be
// compared with a form's pid.
int own_player_index() {
    const int i = get_local_player_index();
    return i < 0 ? 0 : i;
}

void set_stage(int stage) {
    log_print(14, "--- game::set_stage_id(%d)\n", stage);
    game::set_stage_id(stage);
}

// The timer takes 32 bits of microseconds, so a longer time is held at the maximum instead of
// wrapping to a short one. The longest used here, 65000000, fits. Restarting it in begin gives
// each state its own time-out, which update_game_setting checks.
void start_timer(GameSettingWork& w, uint64_t us) {
    if (!w.timer) return;
    net_timer_start(*w.timer, uint32_t(us > 0xFFFFFFFFull ? 0xFFFFFFFFull : us));
}

// ---- states 0, 1 and 5 ----

class GameSettingStart : public GameSettingBase {
public:
    void begin(GameSettingWork& w) override {
        step = 1;
        start_timer(w, 10000000ull);
        display_left = 3.0f * kFrameRate;
        last_us = net_get_monotonic_usec();
    }
    bool update(GameSettingWork& w) override {
        // The minimum display is 3 s of the 10 s the start may take: a frame counts the
        // ticks it stands for, or the wall time it took when the program runs slower than
        // its frame rate, so a loaded machine does not spend the time-out on the display.
        const uint32_t now = net_get_monotonic_usec();
        // Microseconds become ticks: a frame of 50000 us gives 50000 * 60 / 1000000 = 3 ticks. The
        // unsigned difference stays right when the 32-bit clock wraps between two frames.
        const float wall_ticks = float(now - last_us) * (float(kFrameRate) / 1e6f);
        last_us = now;
        display_left -= std::max(frame_time_factor(), wall_ticks);
        // The forms go out once, on the first update. Without a network task nothing is sent, but
        // the step still moves on.
        if (step == 1) {
            if (net_get_task()) {
                net_start_time_sync();
                NetForm_GameRule rule;
                rule.clear();
                default_header(rule);
                fill_game_rule_form(&rule);
                net_send_form(rule, my_player_id());
                NetForm_GameOption option;
                option.clear();
                default_header(option);
                fill_game_option_form(&option);
                net_send_form(option, my_player_id());
                send_game_in(-1);
            }
            step = 2;
            return false;
        }
        // All four conditions must hold: the minimum display is over, the clock is synchronised,
        // and the entry answer (15) and the server status (27) are in. The status is needed
        // because the next state is chosen from its mode. The timer from begin keeps running, so a
        // missing answer ends as a time-out.
        if (display_left > 0.0f || !net_is_time_synced() || !w.receiver->has(15) || !w.receiver->has(27)) return false;
        const int mode = w.status->current_mode;
        // Modes 2 and 3 lead to the team selection and the entry wait, which take the loading
        // screen over behind a full wipe; with other modes it is simply released.
        if (mode != 2 && mode != 3) {
            gsui::loading_release();
            return true;
        }
        // Called again each frame until the wipe covers the screen; wipe_started keeps its
        // progress between calls.
        if (!gsui::wipe_cover(wipe_started, 0)) return false;
        gsui::loading_handover();
        return true;
    }

private:
    int step = 1;
    float display_left = 0;
    uint32_t last_us = 0;
    bool wipe_started = false;
};

// Step 0 chooses, step 1 waits for the result after the own vote is confirmed, step 2 has the
// result and step 3 is done. The result may come at any step, with or without a vote from this
// cabinet.
class GameSettingVoteMap : public GameSettingBase {
public:
    void begin(GameSettingWork& w) override {
        cursor = 0;
        step = 0;
        voted = false;
        start_timer(w, 65000000ull);
    }
    bool update(GameSettingWork& w) override {
        // voted lets the result force step 2 only once. The switch below then ends the state in
        // this same update.
        if (!voted && w.receiver->has(18)) {
            voted = true;
            step = 2;
        }
        switch (step) {
            case 0: {
                const uint32_t e = gsui::input_edges();
                // The cursor stops at 0 and 3 and does not wrap round.
                if (e & 0x20) cursor = cursor > 0 ? cursor - 1 : 0;
                if (e & 0x10) cursor = cursor < 3 ? cursor + 1 : 3;
                if (e & 0x100) {
                    NetForm_GsmMapVote vote;
                    vote.clear();
                    default_header(vote);
                    vote.stage = uint8_t(kCandidates[cursor]);
                    net_send_my_form(vote);
                }
                // Sending does not change the step: on_GsmMapVote sets 17 when a vote with this
                // cabinet's pid arrives. Until then the cursor stays live and another press sends
                // another vote.
                if (w.receiver->has(17)) step = 1;
                return false;
            }
            // Only the result form, tested above the switch, or the 65 s time-out leads out of
            // here.
            case 1: return false;
            case 2: step = 3; return true;
            default: return true;
        }
    }
    void draw(GameSettingWork&) override {
        txt_locate_cell(10, 5);
        txt_print("PLEASE VOTE A MAP.\n");
        txt_print("\n\n");
        if (step == 0) {
            for (int i = 0; i < 4; ++i) txt_printf("%s %d(%s)\n", i == cursor ? ">" : " ", i + 1, "");
        } else if (step == 1) {
            txt_printf("YOU VOTED FOR %d\n", cursor);
        } else {
            txt_printf("RESULT %d\n", 0);
        }
    }

private:
    static constexpr int kCandidates[4] = {0, 1, 2, 3};
    int cursor = 0;
    int step = 0;
    bool voted = false;
};

// Collects what the battle still needs in a fixed order: the rule first, then the stage, then this
// cabinet's stage info, then the remaining answers. The 5 s set in begin cover all of it.
class GameSettingEnd : public GameSettingBase {
public:
    void begin(GameSettingWork& w) override {
        step = 0;
        start_timer(w, 5000000ull);
    }
    bool update(GameSettingWork& w) override {
        PacketReceiver& r = *w.receiver;
        if (step == 0) {
            if (r.has(12)) step = 1;
            return false;
        }
        if (step == 1) {
            // on_GsmMapVoteResult sets 18 after it has set the stage, so the stage info is not
            // filled before the stage is known.
            if (!r.has(18)) return false;
            NetForm_StageInfo info;
            info.clear();
            default_header(info);
            // When the info cannot be filled yet the step stays 1, and the next frame tries again
            // with a cleared form.
            if (stage_info_fill_form(info)) {
                net_send_my_form(info);
                step = 2;
            }
            return false;
        }
        if (!r.has(12) || !r.has(26) || !r.has(23) || !r.has(21)) return false;
        // The extended situation (109) is waited for only in coop and team aether battles. Asking
        // for it in a plain battle could hold the state until the time-out.
        const bool plain = !is_coop_battle() && battle_setup().rule.battle_kind != kBattleKindTeamAether;
        return plain || r.has(109);
    }

private:
    int step = 0;
};

GameSettingWork* g_work = nullptr;

// Null for the states without a screen name. update_game_setting tests for it, and
// game_setting_script_waits asks only for 1 to 3.
const char* screen_name(int state) {
    switch (state) {
        case 1: return "game setting map vote";
        case 2: return "game setting team selection";
        case 3: return "game setting entry wait";
        default: return nullptr;
    }
}

}  // namespace

// ---- receiver ----

PacketReceiver::PacketReceiver() : ReceiverIF(0) {
    situation.clear();
    default_header(situation);
    team_result.clear();
    default_header(team_result);
    status.clear();
    default_header(status);
}

// The first rule wins: a repeated form is taken but not applied again. The bit is set after the
// apply, so a state that sees 12 can read the rule from the battle set-up.
bool PacketReceiver::on_GameRule(NetSource, NetForm_GameRule& form) {
    if (has(12)) return true;
    apply_battle_form(form);
    set(12);
    return true;
}

bool PacketReceiver::on_GameInResponse(NetSource, NetForm_GameInResponse& form) {
    // The answer names the cabinet it is meant for. One for another cabinet must not change this
    // cabinet's player id or entry word.
    if (has(15) || form.cli_spid != net_get_sender()->own_spid()) return true;
    net_set_player_id(form.pid);
    game_flow().entry_word = int32_t(form.serial);
    set(15);
    return true;
}

bool PacketReceiver::on_GsmMapVote(NetSource, NetForm_GsmMapVote& form) {
    // Votes of other players arrive here too; only this cabinet's own one confirms its vote.
    if (form.pid == own_player_index()) set(17);
    return true;
}

bool PacketReceiver::on_GsmMapVoteResult(NetSource, NetForm_GsmMapVoteResult& form) {
    if (has(18)) return true;
    set_stage(form.stage);
    set(18);
    return true;
}

bool PacketReceiver::on_GsmSelectTeamSitu(NetSource, NetForm_GsmSelectTeamSitu& form) {
    // Unlike the result below, each new situation replaces the last, so readers see the latest
    // one.
    situation = form;
    set(20);
    return true;
}

bool PacketReceiver::on_GsmSelectTeamResult(NetSource, NetForm_GsmSelectTeamResult& form) {
    if (has(21)) return true;
    team_result = form;
    set(21);
    return true;
}

bool PacketReceiver::on_StageInfoResponse(NetSource, NetForm_StageInfoResponse&) {
    set(23);
    return true;
}

bool PacketReceiver::on_Situation(NetSource, NetForm_Situation& form) {
    if (has(26)) return true;
    apply_battle_form(form);
    set(26);
    return true;
}

bool PacketReceiver::on_GameServerStatus(NetSource, NetForm_GameServerStatus& form) {
    // The latest status is kept. update_game_setting copies it into the work at the start of its
    // next run, so a state sees one mode throughout an update.
    status = form;
    set(27);
    return true;
}

bool PacketReceiver::on_GameResult(NetSource, NetForm_GameResult&) {
    set(28);
    return true;
}

bool PacketReceiver::on_LeavePlayer(NetSource, NetForm_LeavePlayer& form) {
    if (form.pid < 0 || form.pid > 19) return true;
    // The same leave may arrive more than once. pid and count together tell repeats from a later
    // leave of the same place: pid 3 with count 1 is kept once, while pid 3 with count 2 is added.
    for (const NetForm_LeavePlayer& l : leaves)
        if (l.pid == form.pid && l.count == form.count) return true;
    leaves.push_back(form);
    return true;
}

// Older entries are converted first, so range, repeat and closing checks are made in one place and
// entries holds a single type.
bool PacketReceiver::on_EntryPlayer4(NetSource source, NetForm_EntryPlayer4& form) {
    NetForm_EntryPlayer5 e;
    entry4_to_entry5(form, e);
    return on_EntryPlayer5(source, e);
}

bool PacketReceiver::on_EntryPlayer5(NetSource, NetForm_EntryPlayer5& form) {
    // Once entry_closed is set no entry is added, though leaves are still collected. Places run
    // from 0 to 19, the size of the member board.
    if (entry_closed || form.pid < 0 || form.pid > 19) return true;
    for (const NetForm_EntryPlayer5& e : entries)
        if (e.pid == form.pid && e.count == form.count) return true;
    entries.push_back(form);
    return true;
}

bool PacketReceiver::on_SituationExt(NetSource, NetForm_SituationExt& form) {
    // Kind 109 is bit 13 of word 3 in bits, since 109 = 3 * 32 + 13.
    if (has(109)) return true;
    apply_battle_form(form);
    set(109);
    return true;
}

void entry4_to_entry5(const NetForm_EntryPlayer4& in, NetForm_EntryPlayer5& out) {
    // Cleared first, so fields the older form has no value for stay cleared. The memcpy calls
    // below take their size from out, so these arrays must be at least as large in the older form.
    out.clear();
    out.reserved = in.reserved;
    out.pid = in.pid;
    out.hdr_flag = in.hdr_flag;
    out.src_spid = in.src_spid;
    out.time_stamp = in.time_stamp;
    copy_text_field(out.name, in.name, 31);
    copy_text_field(out.clanname, in.clanname, 31);
    out.place_id = in.place_id;
    out.clan = in.clan;
    std::memcpy(out.rob_parts, in.rob_parts, sizeof out.rob_parts);
    // The older form has one emblem pair, which becomes the first row; the other rows stay as
    // cleared.
    for (int i = 0; i < 2; ++i) out.emblem[0][i] = in.emblem[i];
    std::memcpy(out.nickname, in.nickname, sizeof out.nickname);
    std::memcpy(out.arms, in.arms, sizeof out.arms);
    out.team = in.team;
    out.rank = in.rank;
    out.count = in.count;
    // Five avatar ids become six, the last being 0. is_bot turns into flag value 1, whatever
    // non-zero value it held.
    for (int i = 0; i < 5; ++i) out.avatar[i] = in.avatar[i];
    out.avatar[5] = 0;
    out.flag = in.is_bot != 0 ? 1 : 0;
}

// ---- state objects ----

GameSettingBase::~GameSettingBase() = default;
void GameSettingBase::begin(GameSettingWork&) {}
// Done at once, so a state without an override passes straight on to the next.
bool GameSettingBase::update(GameSettingWork&) { return true; }
void GameSettingBase::end(GameSettingWork&) {}
void GameSettingBase::draw(GameSettingWork&) {}

// The caller owns the object and deletes it after calling end. An unlisted kind, such as 4, gets
// the base state, so the result is not null.
GameSettingBase* create_state(int kind) {
    switch (kind) {
        case 0: return new GameSettingStart;
        case 1: return new GameSettingVoteMap;
        case 2: return new GameSettingSelectTeam;
        case 3: return new GameSettingWaitEntry;
        case 5: return new GameSettingEnd;
        default: return new GameSettingBase;
    }
}

// Gives the battle a complete rule without any answer from the server. It must leave rule, team,
// stage and master all set, because the game flow goes on from here after a failure.
void apply_fallback_game_setting() {
    GameRuleRecord rec;
    make_game_rule(-1, &rec, nullptr);
    rec.time = 2700;
    rec.respawn_intvl = 5;
    const int own = get_local_player_index();
    player_set_team(own < 0 ? 0 : own, 0);
    // The battle starts 10 s ahead on the synchronised clock and lasts 2700000 ms, which matches
    // rec.time = 2700. At sync time 5000 it starts at 15000 and ends at 2715000.
    const uint32_t start = net_get_sync_time() + 10000u;
    rec.battle_start_time = int32_t(start);
    rec.battle_end_time = int32_t(start + 2700000u);
    battle_setup().rule = rec;
    set_stage(1);
    NetForm_Master m;
    m.clear();
    default_header(m);
    m.master = 0;
    m.flag = 4;
    apply_battle_form(m);
}

// ---- the task ----

void game_setting_init(GameSettingWork& w) {
    // Zeroing also makes object null and finished, error and error_step zero. It runs no
    // constructors, so GameSettingWork must stay a struct of plain values and pointers.
    std::memset(static_cast<void*>(&w), 0, sizeof w);
    w.state = 0;
    // State 0 is requested here but created by the first update, so begin already finds the timer,
    // receiver and status in place.
    w.pending = 0;
    w.popup = -1;
    w.timer = new NetTimer;
    w.timer->m_mode = 2;
    w.timer->clock = net_get_monotonic_usec;
    w.timer->m_time = 0;
    // The timer stays off until a state's begin starts it, so no time-out can fire before that.
    w.timer->m_enable = false;
    w.receiver = new PacketReceiver;
    w.status = new NetForm_GameServerStatus;
    w.status->clear();
    const float grey[4] = {127.0f / 255.0f, 127.0f / 255.0f, 127.0f / 255.0f, 0.0f};
    std::memcpy(game_display.clear_color, grey, sizeof grey);
}

void game_setting_exit(GameSettingWork& w) {
    // The state object ends first, because its end is handed the work and may still use the
    // receiver, timer and status deleted below.
    if (w.object) {
        w.object->end(w);
        delete w.object;
        w.object = nullptr;
    }
    delete w.timer;
    w.timer = nullptr;
    delete w.receiver;
    w.receiver = nullptr;
    delete w.status;
    w.status = nullptr;
    gsui::popup_close(w.popup);
}

void game_setting_draw(GameSettingWork& w) {
    if (w.object) w.object->draw(w);
}

void update_game_setting(GameSettingWork& w) {
    PacketReceiver& r = *w.receiver;
    // Copied before any state runs, so begin, update and the choice of the next state all read the
    // same status.
    if (r.has(27)) *w.status = r.status;
    // A change asked for in one frame is made at the start of the next; -1 means none is pending.
    // The old object gets end before the new one gets begin, and the new one is also updated in
    // this frame.
    if (w.pending != -1) {
        if (w.object) {
            w.object->end(w);
            delete w.object;
        }
        w.object = create_state(w.pending);
        w.state = w.pending;
        w.pending = -1;
        w.object->begin(w);
        // The start has covered the loading screen's hand-over: the screen shows from now.
        if (const char* name = screen_name(w.state)) plat_script_state_entered(name);
    }
    if (w.object && w.object->update(w)) {
        // The team selection and the entry wait both lead to the end state, whatever mode the
        // server reports. State 5 finishes the setting; the start and the map vote follow the
        // server's mode.
        if (w.state == 2 || w.state == 3) {
            w.pending = 5;
        } else if (w.state == 5) {
            w.finished = true;
        } else {
            switch (w.status->current_mode) {
                case 1: w.pending = 1; break;
                case 2: w.pending = 2; break;
                case 3: w.pending = 3; break;
                case 4: w.pending = 5; break;
                // With an unknown mode nothing is pending: the finished object stays and is asked
                // again each frame until the status names a known mode or the time runs out.
                default: break;
            }
        }
    }
    // Checked only while not finished, so a failure is handled once and the fallback is not
    // applied a second time.
    if (!w.finished) {
        if (r.has(28)) w.finished = true;
        try {
            if (w.timer && w.timer->m_enable && net_timer_expired(*w.timer))
                throw qulib::QuException("game setting timeout.", "game_setting", 2831);
            if (net_get_task() && net_is_fallback_active())
                throw qulib::QuException("disconnect network.", "game_setting", 2836);
        } catch (const qulib::QuException& e) {
            log_print(13, "QuException caught at %s: %s\n", "game_setting", e.what());
            log_print(LOG_STAMP | LOG_SEV_NOTICE,
                      "game setting: gave up in state %d (clock %s, the room's rule %s, the server's status %s)\n", w.state,
                      net_is_time_synced() ? "synchronised" : "not synchronised", r.has(15) ? "received" : "missing",
                      r.has(27) ? "received" : "missing");
            // The timer is stopped and the session left before the fallback is applied, so the
            // fallback has the last word on the rule and the stage.
            if (w.timer) w.timer->m_enable = false;
            net_leave_and_close(1, 0);
            apply_fallback_game_setting();
            w.finished = true;
            w.error = true;
        }
    }
    // After a failure error_step goes 0 (open the popup), 1 (wait for it to time out), 2 (cover
    // the screen) and -1 (done). game_setting_done holds the task open until -1.
    if (w.error) {
        if (w.error_step == 0) {
            w.popup = gsui::popup_open(8, 0x1000, 5.0f, 9.0f, kFailureText);
            w.error_step = 1;
        } else if (w.error_step == 1) {
            if (gsui::popup_timed_out(w.popup)) {
                gsui::popup_close(w.popup);
                w.error_step = 2;
            }
        } else if (w.error_step == 2) {
            if (gsui::wipe_cover(w.wipe_started, 0)) w.error_step = -1;
        }
    }
}

// Whether the task is done, and the step it moves the game mode by.
int game_setting_advance(const GameSettingWork& w) {
    int n = 1;
    // A normal end gives 1, a received game result 2 and a failure 3. The game result is tested
    // first, so it wins when both happened.
    if (w.receiver && w.receiver->has(28)) n += 1;
    else if (w.error) n += 2;
    return n;
}

bool game_setting_done(const GameSettingWork& w) { return w.finished && (!w.error || w.error_step == -1); }

GameSettingWork* game_setting_work() { return g_work; }

namespace {

void task_init(void* p) {
    GameSettingWork* w = static_cast<GameSettingWork*>(p);
    game_setting_init(*w);
    g_work = w;
}

void task_update(void* p) {
    GameSettingWork& w = *static_cast<GameSettingWork*>(p);
    update_game_setting(w);
    if (!game_setting_done(w)) return;
    GameFlowState& g = game_flow();
    // The result is moved only while the flow is still in this mode; if something else has changed
    // the mode, the task just closes.
    if (g.mode == GAME_SETTING) g.result += game_setting_advance(w);
    close_current_task();
}

void task_exit(void* p) {
    GameSettingWork* w = static_cast<GameSettingWork*>(p);
    game_setting_exit(*w);
    // Cleared only when it still points to this task's work, so a newer task's pointer is not
    // lost.
    if (g_work == w) g_work = nullptr;
}

void task_draw(void* p) { game_setting_draw(*static_cast<GameSettingWork*>(p)); }

}  // namespace
}  // namespace gmst

TaskInfo* game_setting_open() {
    TaskInfo* t = open_task_with(int(sizeof(gmst::GameSettingWork)), TASK_TID_TAGGED, int32_t(gmst::kTag), 6,
                                 {gmst::task_init, gmst::task_update, gmst::task_exit, gmst::task_draw},
                                 "game setting");
    // Null is passed on to the caller; no flag is touched without a task.
    if (!t) return nullptr;
    t->flags |= 0x200;
    return t;
}

std::vector<std::string> game_setting_script_waits() {
    std::vector<std::string> out;
    // Only states 1 to 3 have a name; screen_name returns null for others, and a std::string must
    // not be built from null.
    for (int s = 1; s <= 3; ++s) out.push_back(gmst::screen_name(s));
    out.push_back(gmst::kScriptTeamBoard);
    out.push_back(gmst::kScriptTeamChosen);
    return out;
}

bool game_setting_running() { return gmst::g_work != nullptr; }
