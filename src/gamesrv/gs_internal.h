// The battle server's records, shared by the files of this folder and by tests:
// the server object, its user table, the mode base and the recorder family. Other
// subsystems use gamesrv/gs_server.h. Main thread only.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "gamenet/net_bundle.h"
#include "gamenet/net_clock.h"
#include "netform/forms.h"
#include "netform/receiver.h"

class SenderIF;

namespace gsm {

class GsGame;
class PacketSaveBase;

constexpr int kSlots = 24;
constexpr int kPlayerSlots = 20;  // places the clients' screens show; bots may use the rest
constexpr int kUsers = 28;
constexpr int kWatchers = 4;
constexpr int kInboxMax = kUsers;

// The contract of every server mode: registered in receiver list 1 while it exists.
class GameModeBase : public ReceiverIF {
public:
    GameModeBase();
    ~GameModeBase() override;
    virtual void update() {}
    virtual uint32_t period_value() { return 0; }
    virtual void member_joined(int slot) { (void)slot; }
    virtual void member_left(int slot) { (void)slot; }
    // Battle mode answers (others: none).
    virtual int end_state() const { return 0; }
    virtual bool excludes_slot(int slot) const { return (void)slot, false; }
    virtual bool kind3_close_condition() const { return false; }

    uint32_t end_time = 0;
    bool finished = false;
    // Request fields filled by the battle mode's request handler.
    bool request2_pending = false;
    int8_t request_param8 = 0;
    int16_t request_param16 = 0;
    bool request8_pending = false;
    bool dump_requests[6] = {};
    bool breakup_requested = false;
    int requester_pid = -1;
};

GameModeBase* gs_create_mode(int mode_number);

struct OptionUser {
    bool present = false;
    NetForm_GameOption option;
    uint32_t spid() const { return option.src_spid; }
};

struct JoinedUser {
    bool present = false;
    int kind = 0;  // 0 none, 1 player, 2 watcher
    NetForm_GameIn5 entry;
    bool waiting = false;
    int target_slot = -1;
    int target_team = -1;
    uint32_t attempts = 0;
    NetTimer admit_timer;
    bool may_reenter = false;
    bool joined_in_progress = false;
    int last_team = -1;
    int loss_streak = 0;
    uint32_t spid() const { return entry.src_spid; }
};

struct BattleUser {
    bool present = false;
    int slot = 0;
    MultiFormQueue queue;
    uint32_t serial_base = 0;
    NetForm_GameIn5 entry;
    int state = 0;  // 0 player, 1 bot requested, 2 active, 3 moving, 4 removing, 5 removed
    bool is_bot = false;
    bool remove_mark = false;
    bool ready = false;
    bool left_by_gameout = false;
    bool timeout_active = true;
    int team = -1;
    int bots_hosted = 0;
    uint8_t entry_count = 0;
    NetTimer timeout_timer;
    uint32_t reported_rtt = 0;
    uint32_t last_ping_ms = 0;
    uint32_t last_report_ms = 0;
    uint32_t spid() const { return entry.src_spid; }
};

struct WatchUser {
    bool present = false;
    MultiFormQueue queue;
    NetForm_GameIn5 entry;
    uint32_t spid() const { return entry.src_spid; }
};

struct UserTable {
    int option_count = 0;
    OptionUser option_users[kUsers];
    int joined_count = 0;
    JoinedUser joined_users[kUsers];
    int member_count = 0;
    BattleUser members[kSlots];
    int watcher_count = 0;
    WatchUser watchers[kWatchers];
};

struct StageSubstitution {
    uint32_t kind_mask = 0, from_stage = 0, to_stage = 0, max_player = 0, max_client = 0;
};

struct GameSetting {
    bool valid = false;
    bool changed = false;
    NetForm_GameRule rule;
    std::vector<NetForm_GameRule> rule_inbox;
    NetForm_GameOption option;
    std::vector<NetForm_GameOption> option_inbox;
};

class GsGame : public ReceiverIF, public PacketSenderBase {
public:
    explicit GsGame(SenderIF* sender);
    ~GsGame() override;
    void update();
    void log_mode_members(const char* when) const;  // the mode and its pilots and bots, in the log

    // Stamping and sending.
    uint32_t server_time() const;
    void send_now(int destination, AbstractNetForm& form, int pid);
    void stamp_and_route(int destination, int pid, AbstractNetForm& form, uint32_t time_stamp, uint32_t src_spid);
    void queue(int destination, AbstractNetForm& form, int pid);
    void push_room(AbstractNetForm& form);  // into the room bundle its reliable bit names
    void flush_room();
    void flush_queues();
    void send_server_status(int destination, int pid);
    void send_master(int destination);
    void send_to_destination(int destination, AbstractNetForm& form) override;

    // The transport's identity of a form's sender: the delivering station, or the
    // form's own src_spid for an in-process delivery; 0 when the form claims to
    // come from another station than the one that delivered it.
    static uint32_t sender_spid(NetSource source, const AbstractNetForm& form);

    bool on_Ping(NetSource source, NetForm_Ping& form) override;
    bool on_QueryTime(NetSource source, NetForm_QueryTime& form) override;
    bool on_GameRule(NetSource source, NetForm_GameRule& form) override;
    bool on_GameOption(NetSource source, NetForm_GameOption& form) override;
    bool on_GameOut(NetSource source, NetForm_GameOut& form) override;
    bool on_Master(NetSource source, NetForm_Master& form) override;
    bool on_Message(NetSource source, NetForm_Message& form) override;
    bool on_GameServerRequest(NetSource source, NetForm_GameServerRequest& form) override;
    bool on_Multi(NetSource source, NetForm_Multi& form) override;
    bool on_UdpMulti(NetSource source, NetForm_UdpMulti& form) override;
    bool on_Ping2(NetSource source, NetForm_Ping2& form) override;
    bool on_GameIn4(NetSource source, NetForm_GameIn4& form) override;
    bool on_GameIn5(NetSource source, NetForm_GameIn5& form) override;

    // Mode sequence and game setting (gs_setting.cpp).
    void take_rule(const NetForm_GameRule& form);
    void take_option(const NetForm_GameOption& form);
    void pair_inboxes();
    void apply_game_setting();
    void get_deadlines(uint32_t* entry_close, uint32_t* mode_end) const;
    void end_round(int winner_team, int battle_end_state = 0);
    void start_battle();
    void send_game_rule(int destination);
    void send_map_vote_result(int destination);
    void send_select_team_result(int destination);
    void room_open_announce();
    void room_close_announce();
    void send_player_info(const JoinedUser& j);

    // Users (gs_users.cpp).
    void users_on_game_in(NetSource source, const NetForm_GameIn5& form);
    void users_admit_step(int j);
    void users_timeout_step(int slot);
    void users_on_game_out(NetSource source, const NetForm_GameOut& form);
    void users_leave(uint32_t spid);
    void users_end_round(int winner);
    void users_mark_participants();
    void reset_slot(int slot);
    void vacate_slot(int slot);
    void place_entrant(int j, int slot, int team);
    void remove_bot(int slot);
    void clear_joined(int j);
    int find_joined(uint32_t spid) const;
    int find_member(uint32_t spid) const;  // non-bot slot
    int team_count(int team) const;
    int player_entry_count() const;
    int watcher_entry_count() const;
    int bot_count() const;
    bool occupied(int slot) const { return slot >= 0 && slot < kSlots && users.members[slot].present; }
    void send_entry(int slot, int destination);
    void announce_entry(int slot);
    void send_leave(int slot);
    void send_game_in_refusal(uint32_t spid);
    bool watcher_admit(int j);
    void bot_report(const NetForm_EneNotify& form);

    // Teams and bots (gs_teams.cpp).
    int team_for_entry(int j);
    int balanced_team(int j);
    void assign_teams();
    bool add_bot_step();
    bool reduce_bot_step();
    bool shed_bot(int slot);
    bool remove_marked_bots();
    int add_kind3_bot(int eneid, int host_slot);
    void drop_kind3_bot(int slot);
    bool check_room_close(int team);
    void send_dispatch_bot(int host_slot, int bot_slot, int dispatch, int team);
    int slot_of_spid(uint32_t spid) const;  // any occupied non-bot slot of the station

    // Members (in the order their construction needs).
    SenderIF* sender;
    std::unique_ptr<GameModeBase> mode;
    uint32_t origin_ms = 0;
    uint32_t round_end_time = 0;
    uint32_t step_ms = 0;
    int32_t normal_time = 600;
    float normal_close_time = 0.2f;
    float normal_close_vital = 0.2f;
    int32_t anteroom_time = 300;
    float anteroom_close_time = 0.02f;
    float anteroom_close_vital = 0.05f;
    int num_cli_diff_end_room = 3;
    int max_cli_team_diff = 1;
    int start_delay = 5;
    uint32_t record_kinds = 0;
    uint8_t record_stage = 0xFF;
    uint32_t record_place_id = 0;
    bool skip_round_gap = false;
    bool seeded = false;
    StageSubstitution stage_substitutions[4];
    uint8_t stage = 0xFF;
    uint8_t entry_counter = 0;
    NetTimer member_left_timer;
    int kind1_team = -1;
    int kind3_team = -1;
    int mode_index = 0;
    int next_mode_index = 1;
    uint16_t room_attr = 0;
    uint32_t server_spid = 0, dist_spid = 0, lobby_spid = 0, room_spid = 0;
    bool room_registered = false, room_open = true, room_open_wanted = true, close_after_round = false,
         room_emptied = false, seeding = false, add_start_delay = false, battle_started = false,
         entry_may_close = false, teams_assigned = false;
    int phase_prev = 0, phase = 0;
    int master = -1;
    uint32_t master_flags = 0x154;
    uint32_t round_count = 0, normal_round_count = 0;
    int difficulty_base = 0;
    MultiFormQueue room_reliable;
    MultiFormQueue room_unreliable;
    GameSetting setting;
    std::unique_ptr<UserTable> users_ptr;
    UserTable& users;
    std::unique_ptr<PacketSaveBase> recorder;
    NetTimer master_resend, reliable_flush, unreliable_flush, queue_flush, player_info_timer, round_gap;
    // Battle situation values handed over during a take-over.
    std::vector<uint16_t> seeded_situation;

private:
    void master_step();
    void choose_master();
};

GsGame* gs_server();  // the running battle server or null
// Creates the process-wide server for a sender (when none exists) / deletes it;
// the task does this, tests call them directly.
GsGame* gs_server_install(SenderIF* sender);
void gs_server_remove();

// Rank rating of the team rules: rank clamped to 0..45.
int gs_rank_rating(int rank);
// The closing-time test: minutes from 2016-01-01 00:00 local time.
bool gs_time_reached(uint32_t minutes);
// Next-mode rule.
int gs_next_mode(int mode_number);

}  // namespace gsm
