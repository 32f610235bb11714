// The exercise settings (mode-select screen 3): two panels, the solo exercise (play type 3)
// and the in-store battle (play type 4), each with its rule list, CPU strength or
// difficulty and two rule options; starting a panel writes the adjusted rule into the
// battle setup. The settings live in the task's work and survive a visit to the main
// screen. Main thread only.
#pragma once
#include <cstdint>

#include "screens/modeselect/mode_select.h"
#include "screens/modeselect/ms_frame.h"
#include "ui2d/aet_obj.h"

struct GameRuleRecord;
struct GameOptionRecord;

// One selectable rule of a panel.
struct ExerciseEntry {
    int8_t rule = 0;        // rule index 0..15
    uint8_t rotates = 0;    // the rule rotates its stages
    uint8_t kind = 0;       // 1 attack and defence, 2 union, 3 scramble, 4 team scramble, 5 squad, 6 conquest, 0 other
    uint8_t requests = 0;   // requested weapons allowed
    uint8_t orders = 0;     // the rule has special orders
    uint8_t top = 0;        // union rules: the highest difficulty (3 or 4); 0 otherwise
};
constexpr int EXERCISE_LIST_MAX = 16;
struct ExerciseList {
    ExerciseEntry e[EXERCISE_LIST_MAX];
    int32_t count = 0;
};

ExerciseEntry exercise_entry_of(int rule);
// Every exercise rule of gen_param (flag 0x10 without 0x20) in rule order; when none is,
// the national battle's rule of the player's class.
void exercise_build_list(ExerciseList& out, int player_class);

// The panel buttons within a panel: 0 start, 1 previous rule, 2 next rule, 3 lower,
// 4 raise, 5 toggle 1, 6 toggle 2. Applies an allowed press to the setting; returns the
// cue to play (0x100bf when refused). Start is only checked here.
int32_t exercise_press(ExerciseSetting& s, const ExerciseList& list, bool enabled, bool holds_request, int button);
bool exercise_toggle_available(const ExerciseEntry& e, bool holds_request, int toggle);
// The rule and its companion record for a started panel; the toggles the entry does not
// offer are stored as off in the setting.
void exercise_make_rule(const ExerciseEntry& e, ExerciseSetting& s, int grade_band, GameRuleRecord* rule,
                        GameOptionRecord* option);

// The page's layout objects: 0 empty, 1 frame, 2 clock, 3 the panel texts, 4..20 the solo
// panel's plates, 21..37 the in-store panel's (the same seventeen in order), 38..48 the
// shared frame (header .. title text).
constexpr int EXERCISE_OBJECTS = 49;
constexpr int EXERCISE_PANEL_OBJECTS = 17;
constexpr int exercise_panel_object(int panel, int k) { return 4 + EXERCISE_PANEL_OBJECTS * panel + k; }
// Whether plate k (0..16) of a panel shows for its current entry.
bool exercise_plate_visible(int k, bool enabled, const ExerciseEntry& e, bool holds_request);
// Whether button b (0..14) shows its dark variant.
bool exercise_button_dark(int b, const bool enabled[2], const int counts[2], const bool toggles[2][2]);

class ModeSelectExercise : public ModeSelectBase {
public:
    void begin(ModeSelectWork* w) override;
    bool update(ModeSelectWork* w) override;
    void end(ModeSelectWork* w) override;
    void draw(ModeSelectWork* w) override;

    ExerciseSetting& setting(ModeSelectWork* w, int panel) { return panel ? w->store_setting : w->solo_setting; }
    const ExerciseEntry& entry(ModeSelectWork* w, int panel);

    uint8_t enabled[2] = {};
    int32_t rotation[2] = {};
    int32_t rotation_timer[2] = {};
    ExerciseList list[2];
    int32_t state = 0;   // 0 choosing, 1 chosen, 2..5 the CPU-off notice, 6 building, 7 deciding, 8 left
    int32_t chosen = -1; // the button (0 solo start, 7 in-store start, 14 menu)
    bool holds_request = false;

    // Presentation: layout objects, each button's main, dark and closing objects, the
    // shared frame, texts to bind again, the toggles' shown availability and state.
    AetSlot objects[EXERCISE_OBJECTS] = {};
    AetSlot buttons[15][3] = {};
    MsFrame frame{};
    bool rebind[2] = {};
    bool toggle_shown_on[2][2] = {};
    uint32_t stage_value[2] = {};

private:
    void view_begin(ModeSelectWork* w);
    void view_update(ModeSelectWork* w, int pressed);
    bool in_shop_possible(const ModeSelectWork* w) const;
    void bind_texts(ModeSelectWork* w, int panel);
    void toggle_play(int b, bool on, bool intro);
};
