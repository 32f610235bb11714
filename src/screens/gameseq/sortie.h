// The sortie screen "STSL": opened over the battle view when the pilot's robot (re)enters
// the battle. The pilot picks one of the four robot types on a rotating preview of the own
// robot, then touches a sortie point (an own control point or an own sortie marker) on the
// stage map; the choice goes into the pilot's sortie record and the task closes itself.
// The camera reads the chosen point while the screen runs. Main thread only.
#pragma once
#include <cstdint>
#include <functional>

#include "customize/robot_preview.h"
#include "ui2d/aet_obj.h"

struct TaskInfo;
struct TouchRegion;
struct MapHud;
struct SprDraw;
struct RobModel;
struct ViewportOverride;

constexpr uint32_t SORTIE_LAYOUT = 0x20010;
constexpr int32_t SORTIE_HINT_FRAMES = 180;    // "SELECT CONTROL POINT", 3 s
constexpr int32_t SORTIE_LIMIT_FRAMES = 600;   // rule kinds 5 and 6: 10 s to choose
constexpr int SORTIE_SLOTS = 50;
constexpr int SORTIE_MAX_POINTS = 20;
constexpr int SORTIE_MAX_MARKERS = 4;
constexpr int32_t SORTIE_NO_ARMS = 1011;

enum : int32_t { SORTIE_MAIN = 0, SORTIE_HEAVY = 1, SORTIE_SNIPE = 2, SORTIE_SUPPORT = 3 };
enum : int32_t { SORTIE_EXIT_BACK = 1, SORTIE_EXIT_TYPE = 2, SORTIE_EXIT_POINT = 3 };

// What the screen reads of this cabinet's pilot when it opens.
struct SortiePilot {
    bool present = false;       // false: no record (type mask 15, no requested weapon)
    int32_t index = 0;          // 0..23
    int32_t type = 0;           // current robot type 0..3
    uint32_t type_mask = 15;    // usable types, bits 0..3
    int32_t last_point = -1;    // previous sortie point, -1 none
    int32_t last_marker = -1;   // previous sortie marker key, -1 none
    int32_t requested_arms = SORTIE_NO_ARMS;
    int32_t team = 0;
    uint32_t arms_slot_mask = 15;  // usable weapon slots, bits 0..3
    uint16_t arms[16] = {};        // 4 arms item ids per type
    uint16_t chips[16] = {};       // the equipped chips' item ids as the entry carries them
};

// One sortie marker as the map shows it (the marker task's, placed on the map window).
struct SortieMarker {
    int32_t key = -1;   // a marker key (bit 31 set), -1 none
    int32_t team = -1;
    int32_t kind = 0;   // 1 sortie marker
    bool listed = true; // the sortie-marker table lets its kind show
    float map[2] = {};
};

// The pilot's sortie record: what the screen leaves behind.
struct SortieRecord {
    int32_t point = -1, marker = -1;
    int32_t type = 0, previous_type = -1;
};


struct SortieMarkerRegion {
    int32_t key = -1;   // a marker key (bit 31 set), -1 none
    int32_t team = -1;
    TouchRegion* region = nullptr;
    uint32_t colour = 0;  // 128 own team, 32 otherwise
    bool shown = false;
};

struct SortieWork {
    uint8_t done;
    int32_t type;
    int32_t tracked;
    int32_t point_count;
    int32_t last_point;
    int32_t chosen_point;
    int32_t enemy_point;
    int32_t chosen_marker;
    int32_t enemy_marker;
    uint8_t markers_allowed;
    uint8_t no_requested_weapon;
    int32_t hint_timer;
    float sortie_timer;
    MapHud* map;
    int32_t type_counts[4];
    TouchRegion* type_regions[4];
    TouchRegion* point_regions[SORTIE_MAX_POINTS];
    uint8_t point_usable[SORTIE_MAX_POINTS];
    SortieMarkerRegion marker_regions[SORTIE_MAX_MARKERS];
    TouchRegion* button_regions[3];  // "t_next", "t_back", "t_navi"
    TouchRegion* drag_region;
    float talk_time;
    float voice_offset;
    int32_t page;
    int32_t page_step;
    int32_t exit_kind;
    AetSlot slots[SORTIE_SLOTS];
    int32_t open_argument;
    RobotPreviewView view;
    PreviewCameraSave saved_view;
    // Beyond the record: the pilot as read at open, the page of the last frame, the rule.
    SortiePilot pilot;
    int32_t shown_page;
    int32_t rule_kind;
    uint32_t rule_flags;
    int32_t team;          // the navigator's column: 0, 1 or 2 (no team reported)
    int32_t voice;         // the last navigator line, 0 none
    uint8_t back_pressed;  // leaving the point page back to the type page
    const char* next_comp; // the next button's composition now playing
    char count_text[4][8]; // the type plate's team-mate counts
    const char* guide;     // the navigator's guide text now attached
    uint16_t chips[16];    // the chip plate: the equipped chips, packed
    int32_t chip_count;
    char stage_text[200];  // the point page's stage name: "name subtitle"
    const char* point_name;  // the point page's chosen point's name now attached
};

// Task and queries.
TaskInfo* sortie_task_create();
void sortie_screen_open(int argument);
void sortie_screen_close();
bool sortie_screen_is_open();
int sortie_screen_point();
int sortie_screen_marker();
// Both at once (either may be null).
void sortie_screen_selection(int* point, int* marker);
SortieWork* sortie_work();
// A pilot's sortie record (0..23; others read an empty record).
SortieRecord sortie_record(int player);
void sortie_records_reset();

void sortie_init(void* work);
void sortie_update(void* work);
void sortie_exit(void* work);
void sortie_draw(void* work);
int sortie_page_type(SortieWork* w);
int sortie_page_point(SortieWork* w);
void sortie_frame_update(SortieWork* w);

// The map window on the point page: the whole map sprite in our layout's map rectangle
// (sub-monitor pixels, where the touches arrive), briefing mode, objective layouts.
void sortie_map_place(MapHud* map);
// Where control point n stands on the screen's map window; false without the window or
// the point.
bool sortie_point_on_map(const SortieWork* w, int point, float out[2]);

// The default battle view of the point page (on) and of the exit (off).
void sortie_battle_view(bool on);
// The default preview robot (null while none is built) and the weapon parts it holds.
// The preview's model view on our screen: the look's view sized and moved so that the robot
// stands whole in the type page's window (SORTIE_ART_ROBOT_RECT); place sets it.
ViewportOverride sortie_preview_viewport(float screen_h);
void sortie_preview_place();
RobModel* sortie_preview_robot();
const uint32_t* sortie_preview_parts();

// Rules.
// The type the screen opens on: the current one when usable, else the next usable one
// after it (wrapping), type 0 when none is.
int sortie_open_type(int current, uint32_t usable);
// The nearest usable type below (dir -1) or above (dir +1); the type itself when none.
int sortie_step_type(int type, int dir, uint32_t usable);
// Usable types: the pilot's mask less the rule's locked types (rule flag bits 23..26).
uint32_t sortie_usable_types(uint32_t type_mask, uint32_t rule_flags);
// The navigator's voice by page and team column (0, 1, 2 = none reported); 0 none.
int32_t sortie_voice(int page, int team);
const char* sortie_guide_text(int page);
const char* sortie_objective_text(int rule_kind, bool coop, bool core_is_own);
// The team-mate count sprite for a node value (type in the upper half, highlight in the
// lower) and the count.
uint32_t sortie_type_count_sprite(int count, uint32_t node_value);

// The countdown's texts: whole seconds ("%d", a leading ':' pad below 10) and hundredths
// ("%02d") of the frames left.
void sortie_count_text(float frames, char (&seconds)[8], char (&hundredths)[8]);

// Node drawing shared with the customise screens and the HUD.
bool spr_draw_with_id(const SprDraw* rec, uint32_t sprite_id);
bool spr_draw_with_id_right(const SprDraw* rec, uint32_t sprite_id);
bool sortie_cb_weapon_stars(SprDraw* rec, uintptr_t arms_index);
bool sortie_cb_weapon_icon(SprDraw* rec, uintptr_t arms_index);  // the arms table's icon
bool sortie_cb_type_count(SprDraw* rec, uintptr_t node_value);
// The chip plate: the ids of `in` that are chips (is_chip; null: the customise table's chip
// flag), packed in their order; returns the count (0..16).
int sortie_equipped_chips(const uint16_t in[16], uint16_t out[16], const std::function<bool(uint32_t id)>& is_chip);
// A chip's name (nothing for an id that is no chip).
bool sortie_cb_chip_name(SprDraw* rec, uintptr_t chip_id);
// The name the chip plate shows for a chip item: the chip table's name of its chip number,
// or the item's name key where the table names none; null for an item that is no chip.
const char* sortie_chip_name(uint32_t chip_id);
// The chip plate's composition and its node of chip k (0..15): "chip_plate", "chip_01_DM"...
const char* sortie_chip_node(int k);
