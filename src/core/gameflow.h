// The game-flow state of one credit (the game task's work), its flag words, play
// types, event codes and the predicates every subsystem asks of them.
#pragma once
#include <cstdint>

struct GameRuleRecord;
struct GameResultSummary;
struct BattleSetup;
struct Mat4;

using GameModeHandler = void (*)(struct GameFlowState* g);

// A cut-scene plays: the sounds, the HUD, the weapons' and the stage's effects hold back.
// The attract's cut-scene player answers (the core's imports); false without it.
bool game_cutscene_playing();
// The field objects are drawn: a cut-scene may hide them (true without one).
bool game_cutscene_objects_visible();
// The sortie screen is up: the HUD fades and the follow camera looks at the sortie points
// (false without the front end).
bool game_sortie_screen_open();
// This cabinet's team: its pilot's team word (-1 without a pilot here, or without the
// battle's players).
int game_own_team();
// The part matrix of the object a handle names (the battle's object accessors answer,
// field/objaccess.h): what the engine's attached scene objects follow.
// False without the battle or for an object that is not there.
bool game_object_part_matrix(uint32_t handle, int part, Mat4* out);

constexpr int GAME_ENTRY_RECORD_SIZE = 368;

struct GameFlowState {
    uint32_t flags;
    uint32_t flags2;
    int32_t mode;
    int32_t next_mode;
    int32_t phase;
    int32_t result;
    int32_t timer;
    int32_t play_type;
    int32_t play_source;  // 0 at game start; 1 while the tutorial's battle runs; 4 from the network view
    uint32_t shown;
    int32_t theme;
    GameModeHandler handler;
    int32_t stage_id;
    int32_t battle_end_time;
    uint32_t notice_mask;
    int32_t notice_kind;
    int32_t lobby_battles;
    BattleSetup* setup;
    GameRuleRecord* rule;
    GameResultSummary* game_result;
    uint8_t entry[GAME_ENTRY_RECORD_SIZE];
    int32_t local_server;
    int32_t master_state;
    int32_t master_state_prev;
    uint16_t master_flags;
    float master_seconds;
    int32_t entry_word;
    uint16_t event_code;
    int32_t event_team;
    int32_t event_value;
    uint16_t pending_event_code;
    int32_t pending_event_value;
    int32_t lobby_word;
    // The running category-5 event and its window, noted by the end-of-battle tally.
    uint16_t running_sub5_event;
    int32_t running_sub5_window;
    // The current game mode's sub-state and the mode select's select mode (no game mode
    // keeps them yet: 0), and the serial word of this cabinet's game entry.
    int32_t sub_state;
    int32_t select_mode;
    uint32_t serial;
    // Private to the game modes.
    int32_t player_id;
    bool multi_event;
};

// The credit flag word (GameFlowState::flags).
namespace cflag {
constexpr uint32_t STATS_ONE_SHOT = 1u << 2;    // the card's one-shot stats flag was taken at the credit's start
constexpr uint32_t CHOICE_MADE = 1u << 4;       // chosen at mode select: the play type's overrides hold
constexpr uint32_t PDATA_ACTIVE = 1u << 5;      // the player data's status allows play (every frame)
constexpr uint32_t SOLO = 1u << 6;              // a solo play
constexpr uint32_t BEGINNER_GROUP = 1u << 7;    // the beginners' fixed 12-player battle
constexpr uint32_t NET_ABORT = 1u << 8;         // the network task reported its abort; no bonuses
constexpr uint32_t SERVER_STATUS = 1u << 9;     // the game server's status form carried its flag
constexpr uint32_t IN_BATTLE = 1u << 10;        // the battle loop runs
constexpr uint32_t END_REQUESTED = 1u << 12;    // end of credit asked (errors); the game task ends it
constexpr uint32_t END_SEEN = 1u << 13;         // ... and the game task saw the request
constexpr uint32_t PLAY_STOPPED = 1u << 14;     // the end-play screen stopped the credit
constexpr uint32_t PLAY_STOPPED_ARG = 1u << 15; // its argument
constexpr uint32_t POINTS_OUT = 1u << 16;       // the game points ran out
constexpr uint32_t STOP_CONFIRMED = 1u << 17;   // the end-play screen's stop confirmed
constexpr uint32_t BATTLE_QUIT = 1u << 18;      // the player quit the battle
constexpr uint32_t BATTLE_END = 1u << 19;       // the battle's end asked by the HUD or the score
constexpr uint32_t BATTLE_END_ARG = 1u << 20;   // with BATTLE_END: the results are shown
constexpr uint32_t NO_REMATCH = 1u << 21;
constexpr uint32_t SESSION_JOINED = 1u << 22;   // a lobby or battle session is joined
constexpr uint32_t HAS_CARD = 1u << 24;         // a usable card is in the reader for this credit
constexpr uint32_t TUTORIAL_OFFER = 1u << 25;   // the tutorial may be offered (a low pilot rank)
constexpr uint32_t RANK_ZERO = 1u << 26;
constexpr uint32_t NO_CARD = 1u << 27;
constexpr uint32_t REMATCH = 1u << 28;          // the next setting keeps the last battle's players
constexpr uint32_t KEEP_BATTLE_DATA = 1u << 29; // the loaded battle data stays for the rematch
constexpr uint32_t MASTER_CHANGED = 1u << 30;   // the master state changed this frame
constexpr uint32_t LATE_NIGHT = 1u << 31;       // set up at a local hour of 2..6
}  // namespace cflag
// The second flag word (GameFlowState::flags2).
namespace cflag2 {
constexpr uint32_t COUNTED_PLAY = 1u << 1;     // the card's play counters advance
constexpr uint32_t NEW_INFO = 1u << 2;         // new information waits (its screen shows once)
constexpr uint32_t GROUP = 1u << 3;            // set by the mode select screen: a group play
constexpr uint32_t REMATCH_OFFERED = 1u << 5;
}  // namespace cflag2

GameFlowState& game_flow();

void game_flow_reset();

// The record of the current credit, read by the matching request: its matching
// type, the group flag (game-flow flag2 0x08) and the room a watcher asks for.
struct CreditRecord {
    uint32_t matching_type;
    bool group;
    uint8_t watch;
    uint16_t watch_room_attr;
};
const CreditRecord& credit_record();
// Builds a fresh record from the game-flow state and stores it as the current one.
void credit_record_store(uint32_t matching_type, bool watch, uint16_t watch_room_attr);
void set_credit_flags_from_player();
void commit_event_code();
void set_gsqt_stop(int arg);
void set_battle_end_flags(int arg);
bool set_rematch_offered(bool on);
void set_master_state(int32_t value);
void leave_session_if_joined();
void fill_entry_record(uint8_t* out);
void get_entry_record(uint8_t* out);

bool is_play_type_1_or_2();
bool is_play_type_3_or_solo_flag();
bool is_event_play();
bool is_play_type_7_sub_2();
bool is_play_type_1_2_sub_5();
bool is_coop_battle();
bool is_aether_battle();
bool is_plain_rule_battle();
bool is_normal_battle();
bool is_game_flow_locked();
bool is_unrated_battle();
bool rule_bonus_bc(bool strict);
bool rule_bonus_cc(bool strict);
bool rule_bonus_dc(bool strict);
bool rule_bonus_uc(bool strict);
bool rule_bonus_sb();
bool rule_has_team_flag(int team);
bool rule_accepts_rank(int rank);
bool rule_stage_is_listed(int index);
bool rule_has_cp_conquest_damage(int index);
bool is_pending_stage_current();
bool battle_time_is_up();

uint16_t event_play_code();
int32_t event_team_of_play();
uint16_t coop_event_code();
uint16_t nationwide_event_code();
float battle_seconds_left();
int coop_difficulty();
// hour and minute default to the local time; tests pass their own.
int opening_hours_phase(int rank, int hour = -1, int minute = -1);
// The battlefields by class: the first class position 2..45 whose primary stage set (rule
// template) differs from the position before it, 0 when every class plays one set; and
// whether a stage set's five happening slots can draw anything (a slot with a kind and a
// positive weight). A set index outside 0..15 reads set 0.
int stage_set_boundary();
bool stage_set_any_enabled(int set);
float rule_ratio_a();
float rule_ratio_b();
float rule_ratio_c();
// The pilot's rank move of the battle just tallied, as the score's record of this cabinet's
// pilot holds it: the rank the result started from (the class, or the battle kind's level in
// an Aether event), whether it rose or fell, the rank after a rise and after a fall, and the
// class-check mission the score table names for that rank (0 none).
struct BattleRankMove {
    bool rise = false, fall = false;
    int32_t rank = 0, after_rise = 0, after_fall = 0;
    int32_t rank_mission = 0;
};
int pick_after_battle_notice();

// What the network session asks of the game-mode control. No game mode keeps an event
// check, a match kind or a debug word of its own yet: each answers 0 / false.
bool game_event_check();         // the current play is an event's
int game_rule_match_kind();      // the current rule's match kind
uint32_t game_debug_flags();     // the game's own debug word

// The matching conditions of the current credit as the match requests carry them, and the
// matching result written back into the current rule.
class NetForm_MatchReq;
class NetForm_MatchReqExt4;
class NetForm_MatchResult2;
void matching_fill_request(NetForm_MatchReq& form);
void matching_fill_request_ext(NetForm_MatchReqExt4& form);
void matching_take_result(const NetForm_MatchResult2& form);
