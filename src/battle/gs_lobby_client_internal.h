// The lobby task's work, the lobby client's manager and its screen, for the lobby's files
// and the tests.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "gamenet/net_clock.h"
#include "netform/forms.h"
#include "netform/receiver.h"

class SenderIF;
struct GameFlowState;

struct AetObj;
struct AvatarInst;
struct TouchRegion;
class NetGameSetupImpl;

namespace gsm {

// The script wait that names the lobby's notice of a failed match, once it shows.
inline constexpr const char* kLobbyFailureShown = "lobby failure notice";

class LobbyManager;

// The lobby task's work block (a native record: it holds pointers).
struct LobbyTaskWork {
    int32_t delay;
    int32_t state;  // 1 choose, 3 connect only, 4 lobby, 5 finish
    int32_t step;
    AetObj* slots[4];
    NetGameSetupImpl* setup;
    bool failed;
    bool has_lobby;
    LobbyManager* manager;
    NetTimer timer;
    bool wipe_started;
};

// One step of the connection flow; false once it is done (see `failed`).
bool lobby_connect_step(LobbyTaskWork& w);
// Copies a text for drawing: control bytes (escape sequences, alignment and line codes
// of the text printer) become spaces, so names from other cabinets show as they are.
void lobby_plain_text(const char* in, size_t in_size, char* out, size_t out_size);

constexpr int kLobbyMembers = 20;

struct LobbyMemberRecord {
    uint32_t flags = 0;  // 0x01 this cabinet, 0x02 same clan, 0x04 panel built
    int32_t index = -1;
    uint32_t cli_spid = 0;
    char name[32] = {};
    char clanname[33] = {};
    int8_t rank = 0, scrm_rank = 0, team_scrm_rank = 0, difficulty = 0;
    int32_t level = 0;
    uint32_t place_id = 0, card_id = 0, clan = 0;
    uint16_t ribbon_gold = 0;
    uint16_t avatar[6] = {};
    char area[32] = {};
    char nickname_text[64] = {};
    uint32_t nickname_colour = 0xFFFFFFFFu;
    AetObj* slots[3] = {};  // own marker, panel, same-clan marker
    AvatarInst* avatar_inst = nullptr;  // from the six part ids, keyed lobby_avatar_key(index)
};

// A lobby member's avatar key: the member number under the lobby's mark, so it never shares
// a key with a pilot's or another screen's avatar.
constexpr int32_t lobby_avatar_key(int member) { return 0x4C420000 | (member & 0xFFFF); }  // "LB"

struct LobbyElement {
    AetObj* obj = nullptr;
    int32_t step = 0;
    bool built = false;
};

class LobbyManager : public ReceiverIF {
public:
    LobbyManager(int kind, LobbyTaskWork* work);
    ~LobbyManager() override;

    bool on_GameRule(NetSource source, NetForm_GameRule& form) override;
    bool on_NotifyLobby(NetSource source, NetForm_NotifyLobby& form) override;
    bool on_EnterLobbyExt(NetSource source, NetForm_EnterLobbyExt& form) override;
    bool on_LeaveLobby(NetSource source, NetForm_LeaveLobby& form) override;

    // One update; false once the lobby is over.
    bool step();
    uint32_t remaining_ms() const;
    int entry_seconds() const;
    void apply_pending();
    bool apply_entry(const NetForm_EnterLobbyExt& form);
    bool apply_leave(const NetForm_LeaveLobby& form);
    void free_record(LobbyMemberRecord& r);
    int member_count() const;

    // The screen (drawn by the lobby task while it is in its lobby state).
    void screen_setup();
    void screen_update();
    void screen_draw();
    void screen_release();
    bool uses_ten_places() const;

    int kind;
    int state = 0;
    uint32_t flags = 0;  // 0x01 own entry applied, 0x02 refused, 0x04 start pressed, 0x08 rule, 0x10 closed
    uint16_t battle_room_attr = 0;
    LobbyMemberRecord members[kLobbyMembers];
    std::vector<LobbyMemberRecord*> display_list;
    std::vector<NetForm_EnterLobbyExt> pending_entries;
    std::vector<NetForm_LeaveLobby> pending_leaves;
    int popup_step = 0;
    int confirm_popup = -1;
    int failure_popup = -1;
    LobbyTaskWork* work;
    bool join_wipe = false;

    // Screen fields.
    LobbyElement elements[17];
    float places[kLobbyMembers][2] = {};
    AetObj* noentry[kLobbyMembers] = {};
    TouchRegion* touch_start = nullptr;
    TouchRegion* touch_operator = nullptr;
    float start_delay = 0, voice_left = 0, blink_left = 180;
    int blink_phase = 0;
    int shown_seconds = -1;
    int shown_difficulty = 4;
    bool places_ready = false;
    int rank_mode = 0;
    int announcer_step = 0;
    int last_tick = -1;
    bool closing_started = false;
    bool start_offered = false;  // the start button became usable (told to an input script once)
    bool panels_built_this_pass = false;
};

// The battle-room join flow of the manager's state 6; false once done.
bool lobby_join_battle_room_step(LobbyTaskWork& w);
// Steps 1 and 2 of both matching connections: connect to matching server 0, then ask for
// the match once connected (a result that arrived with the connection needs no question).
void lobby_matching_connect_step(SenderIF* s, int& step);
LobbyManager* live_lobby_manager();
int lobby_kind_for(const ::GameFlowState& g);

}  // namespace gsm
