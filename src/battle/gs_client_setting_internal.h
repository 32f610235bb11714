// The client game setting's work, receiver, state objects and member board, for the
// screens and the tests.
#pragma once
#include <cstdint>
#include <vector>

#include "gamenet/net_clock.h"
#include "netform/forms.h"
#include "netform/receiver.h"

struct AetObj;
struct AvatarInst;
struct TouchRegion;

namespace gmst {

struct GameSettingWork;

// Collects the forms the game-setting states wait for.
class PacketReceiver : public ReceiverIF {
public:
    PacketReceiver();
    bool has(int kind) const { return kind >= 0 && kind < 134 && (bits[kind >> 5] >> (kind & 31) & 1u); }
    void set(int kind) { bits[kind >> 5] |= 1u << (kind & 31); }
    void clear(int kind) { bits[kind >> 5] &= ~(1u << (kind & 31)); }

    bool on_GameRule(NetSource source, NetForm_GameRule& form) override;
    bool on_GameInResponse(NetSource source, NetForm_GameInResponse& form) override;
    bool on_GsmMapVote(NetSource source, NetForm_GsmMapVote& form) override;
    bool on_GsmMapVoteResult(NetSource source, NetForm_GsmMapVoteResult& form) override;
    bool on_GsmSelectTeamSitu(NetSource source, NetForm_GsmSelectTeamSitu& form) override;
    bool on_GsmSelectTeamResult(NetSource source, NetForm_GsmSelectTeamResult& form) override;
    bool on_StageInfoResponse(NetSource source, NetForm_StageInfoResponse& form) override;
    bool on_Situation(NetSource source, NetForm_Situation& form) override;
    bool on_GameServerStatus(NetSource source, NetForm_GameServerStatus& form) override;
    bool on_GameResult(NetSource source, NetForm_GameResult& form) override;
    bool on_LeavePlayer(NetSource source, NetForm_LeavePlayer& form) override;
    bool on_EntryPlayer4(NetSource source, NetForm_EntryPlayer4& form) override;
    bool on_EntryPlayer5(NetSource source, NetForm_EntryPlayer5& form) override;
    bool on_SituationExt(NetSource source, NetForm_SituationExt& form) override;

    uint32_t bits[5] = {};
    bool entry_closed = false;
    NetForm_GsmSelectTeamSitu situation;
    NetForm_GsmSelectTeamResult team_result;
    NetForm_GameServerStatus status;
    std::vector<NetForm_EntryPlayer5> entries;
    std::vector<NetForm_LeavePlayer> leaves;
};

// NetForm_EntryPlayer4 as the newer entry form.
void entry4_to_entry5(const NetForm_EntryPlayer4& in, NetForm_EntryPlayer5& out);

class GameSettingBase {
public:
    virtual ~GameSettingBase();
    virtual void begin(GameSettingWork& w);
    virtual bool update(GameSettingWork& w);  // true when done
    virtual void end(GameSettingWork& w);
    virtual void draw(GameSettingWork& w);
};

struct GameSettingWork {
    int32_t state;
    int32_t pending;
    bool finished;
    bool error;
    int32_t error_step;
    int32_t popup;
    NetTimer* timer;
    PacketReceiver* receiver;
    GameSettingBase* object;
    NetForm_GameServerStatus* status;
    bool wipe_started;
};

GameSettingBase* create_state(int kind);
// The task's update, exposed for the tests (they drive it without the task system).
void update_game_setting(GameSettingWork& w);
void game_setting_init(GameSettingWork& w);
void game_setting_exit(GameSettingWork& w);
void game_setting_draw(GameSettingWork& w);
void apply_fallback_game_setting();
GameSettingWork* game_setting_work();

// ---- member board ----

struct BoardEntry {
    uint32_t flags = 0;  // 0x1 own, 0x2 same clan, 0x4 decided, 0x8 panels built
    int32_t place = -1;
    int32_t team = -1;
    int32_t team_drawn = -1;
    int32_t rank = 0, scrm_rank = 0, team_scrm_rank = 0, general = 0;
    uint8_t count = 0;
    char name[32] = {};
    uint32_t clan = 0;
    char clanname[33] = {};
    uint16_t ribbon[3] = {};
    char region[32] = {};
    char nickname[64] = {};
    uint32_t nickname_colour = 0xFFFFFFFFu;
    AetObj* slots[3] = {};  // avatar part, panel, own-clan mark
    AvatarInst* avatar = nullptr;  // from the entry's avatar ids, keyed board_avatar_key(place)
};

// A board entry's avatar key: its place under the game setting's mark ("GS").
constexpr int32_t board_avatar_key(int place) { return 0x47530000 | (place & 0xFFFF); }

class MemberBoard {
public:
    MemberBoard();
    ~MemberBoard();
    void board_setup(int capacity, int mode);
    void board_take_forms(PacketReceiver& r);
    bool board_add_entry(const NetForm_EntryPlayer5& form);
    bool board_remove_entry(const NetForm_LeavePlayer& form);
    void board_apply_situation(const NetForm_GsmSelectTeamSitu& form);
    int board_team_of(int place) const;
    bool board_may_choose(int team) const;
    int board_count() const;
    void board_update();
    void board_draw();
    void board_clear();
    // The names without a team, alternately in two columns (team-selection lists).
    void unteamed_columns(std::vector<const char*>& left, std::vector<const char*>& right) const;

    int mode = 2;
    int layer = 8;
    int blink_phase = 0;
    float blink_left = 180;
    int places_per_team[2] = {10, 10};
    BoardEntry entries[20];
    float centres[20][2] = {};
    AetObj* markers[40] = {};
    AetObj* clan_mark = nullptr;
    std::vector<BoardEntry*> order;
    int board_kind = 0;
    int capacity = 20;

private:
    void free_entry(BoardEntry& e);
    void build_panels(BoardEntry& e);
};

// Screen objects of states 2 and 3 (the tests reach their fields).
class GameSettingSelectTeam : public GameSettingBase {
public:
    void begin(GameSettingWork& w) override;
    bool update(GameSettingWork& w) override;
    void end(GameSettingWork& w) override;
    void draw(GameSettingWork& w) override;
    int remaining_seconds(const GameSettingWork& w) const;
    bool button_enabled(int team) const;
    bool short_text() const;
    void request(int team, bool decided);

    int32_t step = 0;
    uint32_t request_flags = 0;
    float voice_time = 0;
    MemberBoard board;
    AetObj* parts[19] = {};
    int32_t part_state[19] = {};
    TouchRegion* touch[5] = {};
    bool wipe_started = false;
    int shown_seconds = 0;
    bool board_shown = false;  // the server's first situation is on the board
    bool team_shown = false;   // this cabinet's pilot has a team on it
};

// An input script's waits on the team selection: the board holds the server's places (a team
// button can take a touch), and this cabinet's pilot has a team (the decision can be touched).
inline constexpr const char* kScriptTeamBoard = "game setting team board";
inline constexpr const char* kScriptTeamChosen = "game setting team chosen";

class GameSettingWaitEntry : public GameSettingBase {
public:
    void begin(GameSettingWork& w) override;
    bool update(GameSettingWork& w) override;
    void end(GameSettingWork& w) override;
    void draw(GameSettingWork& w) override;
    int remaining_seconds() const;

    int32_t step = 0;
    float hold_time = 0, voice_time = 0;
    uint32_t deadline = 0;
    AetObj* parts[13] = {};
    int32_t part_state[13] = {};
    int32_t result_code = 13;
    TouchRegion* touch_op = nullptr;
    MemberBoard board;
    int32_t capacity = 20;
    int32_t minimum = 12;
    bool wipe_started = false;
    bool entry_count_shown = true;
};

}  // namespace gmst
