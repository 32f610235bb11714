// The player record window "GSRW": one plate per player of both teams (up to 24), ranked
// by the current battle result, with class marks, names and the score columns. The battle
// HUD opens it in battle (chat-mute switches), the General results page after the battle
// (friend registration). Main thread only.
#pragma once
#include <cstddef>
#include <cstdint>

#include "ui2d/aet_obj.h"

struct TaskInfo;
struct TouchRegion;
struct SprDraw;

constexpr int GSRW_ROWS = 24;
constexpr float GSRW_PRIORITY = 20.0f;
constexpr uint32_t GSRW_CHAT_MUTE = 0x10000;  // bit of the player record's third flag word (ours)

// The checked battle result: per team a count and the listed player ids.
struct GsrwTeamList {
    int32_t count;
    int8_t ids[12];
};

struct GsrwRow {
    int32_t state, prev_state;  // 1 empty, 2 listed
    int32_t team;               // 0 this cabinet's team, 1 the other, 2 this cabinet's player
    int32_t list_team;          // the list (0 or 1) the player is in
    int32_t place;              // in its team list (scramble: the overall list's row), -1 none
    int32_t card;               // scramble: the rival's card 0..8, -1 none (this cabinet's player has its own)
    int32_t shown_place, shown_card;  // where its plate and regions were set up
    uint8_t human;              // not computer-driven
    uint8_t chat_on, same_unit;
    uint8_t has_chat_switch, has_friend_button;
    AetSlot plate, chat, friend_btn, table_btn;
    TouchRegion* card_region;
    TouchRegion* button_region;
    TouchRegion* button2_region;
    TouchRegion* table_region;  // the table button (in battle, players that may be inspected)
    TouchRegion* list_region;   // the list row
    char name[64];              // as shown (plain, bounded)
};

struct GsrwWork {
    int32_t kind;    // 0 normal, 1 co-operative, 2 scramble, 3 team scramble
    uint32_t layout;
    float priority;
    uint8_t in_battle;
    uint8_t request;
    uint8_t alternation;
    int32_t timer;
    int32_t own_player;
    int32_t selected;
    int32_t places;
    int32_t scramble_extra;
    GsrwTeamList teams[2];
    int32_t own_list;  // the list this cabinet's player is in (0 when not listed)
    // Scramble: this cabinet's player's place in the overall list (-1 not listed); its card
    // shows it when the place is past the list's rows.
    int32_t own_overall;
    AetSlot frame[13];
    GsrwRow rows[GSRW_ROWS];
    TouchRegion* close_region;
    int32_t clamps[3][3];
    // The "no_entry" plates of the empty places (per team and place: character and plate), and
    // the scramble kinds' selection highlight.
    AetSlot empty[2][12][2];
    AetSlot selection;
    // Results mode of a normal battle: per team the medal plates of the six medal kinds.
    AetSlot medals[2][6];
    int32_t medals_placed[2];
    // The co-operative kind's status texts of this cabinet's player (refreshed every update).
    char self_text[13][16];
    int32_t self_rank;
    uint8_t keep;
    uint8_t built;
    char selected_name[160];  // the details window's name
    // Per listed player: its list row (the place mark), and in the scramble kinds its momentum
    // row while the momentum is 1 or more (the momentum shown, the list row's packed place).
    AetSlot list_rows[GSRW_ROWS];
    AetSlot momentum_rows[GSRW_ROWS];
    int32_t momentum_shown[GSRW_ROWS];
    int32_t list_packed[GSRW_ROWS];
    uint8_t overflow_told;  // bit per team: its list's overflow is logged once a window
};
// The list row's and the momentum row's compositions (ours): "list_blue"/"list_red" by relation
// (this cabinet's player in its own team's colour), "ikioi_s_01".."ikioi_s_03" for a momentum of
// 1, 2, 3 or more (null below 1).
const char* gsrw_list_comp(int side);
const char* gsrw_momentum_comp(int momentum);

TaskInfo* gsrw_open(uint8_t in_battle);
void gsrw_close();
void gsrw_request();
GsrwWork* gsrw_work();

void gsrw_init(void* work);
void gsrw_update(void* work);
void gsrw_exit(void* work);
void gsrw_draw(void* work);

// The 13 frame slots: team effect, base (in battle), table, column index, class column, avatar
// column, MVP plate, friends guide (results), this cabinet's team banner, the two result banners
// (results), details window and its close button. The compositions of a kind and mode ("" none):
struct GsrwFrameChoice {
    const char* comps[13];
    bool loop0;  // the team effect loops
};
// own_team: this cabinet's team (0, 1; -1 none); winner: the battle result's winning team (255
// none); crushing: a decisive result; ending: the play ends after these results; any_mvp: a listed
// player holds an MVP mark; has_card: this cabinet's player has a card.
GsrwFrameChoice gsrw_frame_choice(int kind, bool in_battle, bool normal_battle, int own_team, int winner, bool crushing,
                                  bool ending, bool any_mvp, bool has_card);
// The table button of a robot type 0..3 ("btn_main", "btn_heavy", "btn_snipe", "btn_sup"; the
// "_on" form for the selected player); null for another type.
const char* gsrw_table_button(int robot_type, bool selected);

// The kind from the play type and the rule's battle kind.
int gsrw_kind();
// Places shown for a rule's player count: even (one more when odd) except in scramble,
// within 2..24.
int gsrw_places(int rule_places, int kind);
// Places per team list of a kind (12, 9 in scramble, 5 in team scramble); the scramble's
// nine are the rivals' cards, its list shows GSRW_SCRAMBLE_ROWS places.
int gsrw_team_places(int kind);
constexpr int GSRW_SCRAMBLE_ROWS = 10;
// Copies the ranking's team lists, keeping only ids 0..23 that appear once and at most
// the kind's places per team; false when nothing valid was listed. The scramble, where every
// pilot fights for himself, takes the overall list's first GSRW_SCRAMBLE_ROWS places into
// list 0 (list 1 empty) and this cabinet's player's overall place.
bool gsrw_take_result(GsrwWork* w);
// A received name as the window prints it: control and markup bytes dropped, at most 44
// characters, "【CPU】" in front for computer-driven players. Returns the length.
size_t gsrw_plain_name(const char* in, size_t in_cap, bool cpu, char* out, size_t cap);
// The name callback (user: player id 0..23, -2 this cabinet's player); the HUD uses it too.
bool gsrw_name_cb(SprDraw* s, uintptr_t player);
bool gsrw_can_inspect(int player);

// Plate positions of the record window's table for the normal and co-operative kinds.
void gsrw_place_pos(int team, int place, float out[2]);
void gsrw_card_rect(int kind, int team, int place, float out[4]);
