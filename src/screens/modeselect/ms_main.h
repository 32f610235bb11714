// The main mode-select screen (screen 0): which of the eight play modes are offered, the
// default entry, how a touch becomes a choice, and the notice before the special movie.
#pragma once
#include <cstdint>

#include "screens/modeselect/mode_select.h"
#include "screens/modeselect/ms_callbacks.h"
#include "screens/modeselect/ms_frame.h"
#include "screens/modeselect/ms_indicators.h"
#include "screens/modeselect/ms_profile.h"
#include "ui2d/aet_obj.h"

struct AvatarInst;

// What the entry rules read.
struct MsEntryInputs {
    bool network = false;         // a network battle can start
    int second_schedule = 0;      // 0 none, 1 before, 2 within, 3 after its hours
    uint32_t app_ctrl = 0;        // "AppCtrlFlag"
    uint32_t op_flags = 0;        // operator-setting flags
    bool card_play = false;       // game-flow flag 0x1000000
    uint16_t regular_event = 0, coop_event = 0;
    int regular_state = -1, coop_state = -1;  // display states
    int regular_min_class = 0, coop_min_class = 0;
    int player_class = 0;
    bool movie_shown = false;     // player status 0x2000000
    uint8_t gen_flags = 0;        // general-parameter flag byte
    uint8_t restriction = 0;      // byte 0 of the restriction block
    bool penalty = false;         // the network bar
    bool title_link = false;
    int32_t team_word = 0;
    uint16_t store_word = 0;      // gen_param's 16-bit word at 0x58 (a store battle set up: 1..199)
    int event_button = 0;         // the event's rule: 0 plain, 1 attack and defence, 2 scramble, 3 squad, 4 conquest
};
struct MsEntryRules {
    bool enabled[8];
    bool locked[8];
    bool no_team;
    int default_choice;
    bool usable(int e) const { return e >= 0 && e < 8 && enabled[e] && !locked[e]; }
};
MsEntryRules ms_main_entry_rules(const MsEntryInputs& in);

// Which badge objects show (37, 40, 48, 58, 59) for the entry rules, the event display
// states, the second battle's schedule and the masks.
bool ms_badge_object_shown(int object, const MsEntryRules& rules, int regular_state, int coop_state,
                           int second_schedule, const MsBadgeMasks& m);

// The entry buttons (objects 18..26) and the information plates by the entry rules
// (35, 36, 39, 43, 44, 46, 47, 51, 52, 56, 57) and the event status plates (49, 60): the
// composition object `object` shows, null when it is hidden. `regular_state`/`coop_state`
// are the events' display states. No offline state is kept: an event counts as online.
const char* ms_main_object_comp(int object, const MsEntryRules& rules, const MsEntryInputs& in);
// The event button's variant by the regular event's rule template (null: plain).
int ms_event_button_of(const uint8_t* rule, bool squad_stage);
// Whether an entry button (18..25) keeps its loop (its entry is usable).
bool ms_main_button_loops(int object, const MsEntryRules& rules);

// Display state of an event from its schedule mask: 1 today before its hours, 0 announced,
// 3 today after its hours, 2 open now, -1 none.
int ms_event_display_state(uint32_t mask);

class ModeSelectMain : public ModeSelectBase {
public:
    void begin(ModeSelectWork* w) override;
    bool update(ModeSelectWork* w) override;
    void end(ModeSelectWork* w) override;
    void draw(ModeSelectWork* w) override;

    MsEntryRules rules{};
    int32_t state = 0;  // 0 start, 1 choosing, 2..4 movie notice, 5 leaving, 6 left
    int32_t tab = 0;
    int32_t rush_state_display = -1;
    // The layout objects built so far: the entries' dark overlays (27..34) and the bonus
    // badges (37, 40, 48, 58, 59) with the masks they show.
    AetSlot objects[72] = {};
    MsBadgeMasks badges{};
    // The profile panel (records 0..3 friends, 4 the player), the equipment tab, each
    // friend's five objects (base, text, other-card mark, loading mark, dark overlay) and
    // the friend window's five (select frame, window, yes, no, OK).
    MsFrame frame{};  // objects 61..71
    MsFriendPanel panel{};
    MsEquipmentView equipment{};
    AetSlot friend_objects[4][5] = {};
    AetSlot window_objects[5] = {};

    // The rule information: the national, second and clan rules (-1 none), their rotation
    // entries and stage values, the rotation timer; the entry inputs of `begin`; the button
    // playing its closing part (-1 none).
    int32_t info_rule[3] = {-1, -1, -1};
    int32_t info_rotation[3] = {};
    uint32_t info_stage[3] = {0x8000, 0x8000, 0x8000};
    int32_t rotation_timer = 180;
    MsEntryInputs inputs{};
    int32_t closing_button = -1;
    MsDayDate profile_days[5] = {};
    AetSlot effect_markers[12] = {};  // over the own profile's ribbon counters
    AvatarInst* avatars[5] = {};      // 0..3 the friends', 4 the player's
    bool avatar_rendered[5] = {};
    uint32_t avatar_keys[4] = {};     // the friend each friend avatar belongs to
    bool choice_closed = false;
    bool spinner_closing = false;  // the friend list arrived; the spinner plays to its end

    // The friend list again from the player data (animate: with the plates' intro).
    void build_friends(bool animate);
    // The panel showing these friend entries (the player data's keys, or entries with their
    // details where a caller has them), their avatars and plates.
    void show_friends(const MsFriendEntry (&entries)[4], int count, bool animate);

private:
    void panel_begin(ModeSelectWork* w, int regular_state, int coop_state);
    void panel_update(ModeSelectWork* w);
    void timers_update(ModeSelectWork* w);
    void show_tab();
    void place_friends(bool animate);
    void window_objects_open();
    void window_objects_close();
    void bind_profile(int record);  // 0..3 a friend's text object, 4 the own profile
    void avatar_make(int record, const uint16_t items[6]);
    void avatar_drop(int record);
    void extras_begin(ModeSelectWork* w, const MsEntryInputs& in);
    void extras_update(ModeSelectWork* w);
    void tabs_play(int from, int to);
};

// Which of the rule-information nodes' icons a rule shows: rotation, no requested weapons,
// no special orders (rule flag word bits 0x40 and 0x80, byte 30).
struct MsRuleIcons {
    bool rotates = false, no_requests = false, no_orders = false;
};
MsRuleIcons ms_rule_icons(const uint8_t* rule);
// The rush plates (41 without, 42 with a second battle): whether the plate is made.
bool ms_rush_plate_made(int object, const MsEntryRules& r, const MsEntryInputs& in, int rush_state, bool qualifies);
// The effect marker composition of a ribbon counter column (layout 0x20088).
const char* ms_effect_marker_comp(int column);
// The bonus badges' inputs as the game keeps them: the rank rules of the player's class (the
// second only while a second battle is scheduled), the co-operative event's rule, gen_param's
// bytes, the scoring's tuning value of kind 67, the events' records and the grade bytes. The
// stage bonus and co-operative rows have no owner yet: they count as 0. The hour stays 12.
MsBadgeInputs ms_badge_inputs_now(int second_schedule, uint16_t regular_event, uint16_t coop_event);
// The information texts' plates (45 event, 55 co-operative): whether the plate shows.
bool ms_info_text_shown(int object, const MsEntryRules& r, const MsEntryInputs& in);
