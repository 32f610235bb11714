// What the map reads of the battle, as plain calls to the owners (mapw:: below): the rule,
// the players, machines, field objects, items, markers, the stage information and the
// stage-object sets, arms, the screen, camera, stage, cues, ranking, happenings, the boss
// and the enemies, the Aether field's collectibles, the control points and the clock.
#pragma once
#include <cstdint>

#include "base/mat.h"

struct MapRule {
    int battle_kind = 0;
    bool show_every_player = false;
    uint32_t flags = 0;   // bit 15: display rule 1, bit 16: display rule 3
    int cp_word = 0;      // control-point word; 0: no plant-state banner
    bool coop = false;
};

// One player slot as the map sees it.
struct MapPlayer {
    bool present = false;     // state word not 0 and entered
    bool extra_ok = true;     // flag word bit 5 clear, or second flag word bit 0 set
    int state = 0;            // 4 transfer, 5 active, 6 and 7 down
    bool down = false;
    bool bot = false;         // computer-driven
    int team = -1, team2 = -1;
    Vec3 pos{}, rot{}, aim{};  // rot / aim: the second component is the yaw
    int colour = 0;           // squad colour index 0..3
    bool chat = false;        // chat timer above 0
    bool seen = false;        // either spotted counter for the own team above 0
    float life_ratio = 1.0f;
    int32_t machine = -1;     // key of the ridden machine, -1 none
    int enemy_id = -1;
    int target_point = -1;    // control point picked as the player's target, -1 none
    uint32_t arrow_flags = 0; // arrow groups 0..2 in bits 0..2
};

// A marker of the marker task (objective markers).
struct MapMarker {
    int32_t id = -1;
    int type = 0;             // 0..9
    int fallback = 0;         // type word used by type 4 without a holder
    int holder = -1;          // player carrying it, -1 none
    int owner = -1;           // owner team, -1 neutral
    int timed = 0;            // 1: counts down
    Vec3 pos{};
    float start = 0, duration = 0;  // milliseconds of the battle clock
    bool stopped = false;
    float stop_time = 0;      // milliseconds
    int spotted = 0;
};

// A control point as the map reads it.
struct MapPoint {
    int owner = -1;           // owner team, -1 neutral
    bool core = false;
    int letter = 'A';
    bool hidden = false;      // not shown in the current battle kind
    Vec3 pos{};
    int stage_team = -1;      // owning team of its stage-information entry
    int core_state = 0;       // 3: down
    bool core_taken = false;  // a core the current battle kind counts as taken
};

// One object of the stage-information table ("CQOJ").
struct MapInfoObject {
    int entry = -1;           // owner entry 0..31
    Vec3 pos{}, rot{};        // rot: the second component is the yaw
    float size = 0;
};

// Sets of placed stage objects.
enum MapObjectSet { MAP_SET_UNITS, MAP_SET_HOV, MAP_SET_STE, MAP_SET_ROUTES, MAP_SET_SPOTS, MAP_SET_SPOTS2, MAP_SET_COUNT };
struct MapSetObject {
    int owner = -1;           // side word, -1 none
    Vec3 pos{}, rot{};        // rot: the second component is the yaw
    Vec3 end{};               // routes: the second end
    uint32_t flags = 0;       // hov: bit 0 enabled
    int effect = 0;           // hov, ste: effect state 0..2
    bool active = false, circle = false;  // units
    int kind = 0;             // second spot set: kind
};

// An item of the item task as the map reads it.
struct MapItem {
    int32_t key = -1;
    int kind = -1;            // item kind (type word)
    uint32_t type_bits = 0;   // bit 2: shown by the search option
    int usage = 0;
    int owner = -1;           // owner player
    uint32_t flags = 0;       // bit 0 team 0; 0x80000 active, 0x200000, 0x400000 alternate arms
    Vec3 pos{}, dir{}, gun{};
    int frame = 0, end_frame = 0;
    int arms = -1;
    bool deployed = false;
    Vec3 deployed_pos{}, deployed_dir{};
    float range = 0;
    bool spotted = false;     // by the other team's sensors
};

// What the map reads of an arms record.
struct MapArms {
    int range_kind = -1;
    float search_angle[2] = {0, 0};
    int kind_word = 0;        // 67: search arms
    int rate = 0;             // record word 2
    float delay = 0;          // the record's float at byte 188
    float strike_time = 0;    // seconds
};

struct MapHappening {
    int index = -1;
    bool active = false;
    Vec3 pos{};
};

struct MapCollectible {
    int32_t key = -1;
    Vec3 pos{};
    bool a = false, b = false;  // the two state predicates: active, pending
};

// What the map reads of the co-operative enemy requests for one control point.
struct MapCoopPoint {
    bool pending = false;     // a pending request for the point
    float due_ms = 0;         // its due time on the battle clock
    bool key_active = false;  // an active request key for the point
};

struct MapMachine {
    int32_t key = -1;
    bool hidden = false;
    int owner = -1;           // owner team, -1 neutral
    Vec3 pos{};
    float yaw = 0;
    bool has_extra_yaw = false;
    float extra_yaw = 0;
    float life_ratio = 0;
    bool rider_seen = false;
    bool ridden_by_own = false;
};

struct MapFieldObject {
    int32_t key = -1;         // -1: not valid
    int kind = -1;            // 0 radar, 1 shown as a field object
    int owner = -1;
    bool placed = false;      // has a stage-object placement
    Vec3 pos{};
    float yaw = 0;
    float life = 0, life_max = 0;
};

struct MapItemMark {
    Vec3 pos{};
    uint32_t flags = 0;       // bit 0: team 0; bit 31: shown on the map
    bool spotted = false;
};

struct MapBoss {
    int state = 0;            // above 2 active; 4 and 5 down
    int kind = 0;             // 0 or 1
    Vec3 pos{}, angles{};
};

struct MapZako {
    int state = 0;            // 0 and 5 skipped
    float alert = 0;
    Vec3 pos{};
    bool seen = false;        // its target entry spotted
};

struct MapEnemyObject {
    int type = 0;             // 1..4 drawn
    int subkind = 0;
    Mat4 matrix{};
    float life = 1;
    bool seen = false;
};

// The battle as the map reads it, each answer from its owner.
namespace mapw {
// The rule: the game flow's rule record (kind, flags, show-every-player byte, control-point
// word) and whether the battle is co-operative.
MapRule rule();
// Players: own id -1 when this cabinet has none; a slot from its player record.
int own_player();
bool player(int id, MapPlayer& out);
// While held (the map's update: nothing it calls changes a player record), each slot is read
// from its owners once and answered again from that copy.
void hold_players(bool on);
// The machine records.
int machine_count();
bool machine_at(int index, MapMachine& out);
// The field objects: the plant registry's records, placed by their stage objects.
int field_object_count();
bool field_object_at(int index, MapFieldObject& out);
bool field_object_by_key(int32_t key, MapFieldObject& out);
// The item markers: the items of kind 33.
int item_marks(MapItemMark* out, int max);
// Objective markers (the marker task), in order.
int markers(MapMarker* out, int max);
// The stage-information objects (the recon facilities): -1 without a live table.
int info_object_count();
bool info_object(int n, MapInfoObject& out);  // false: vanished
// Stage-object sets.
int set_count(int set);
bool set_object(int set, int n, MapSetObject& out);
// Items: of one key, or of one owner player (-1: every item); at most `max` written.
int items_of_key(int key, MapItem* out, int max);
int items_of_owner(int owner, MapItem* out, int max);
// `alt`: the alternate record the arms record names.
bool arms(int id, bool alt, MapArms& out);
// Enemies. Seconds until the first boss event waiting for its start, or a negative value
// when none waits; the zako list's units; the enemy-object list's objects.
float boss_revival_in();
int zako_units(MapZako* out, int max);
int enemy_objects(MapEnemyObject* out, int max);
}  // namespace mapw

// The screen, the camera and the stage, asked of their owners.
namespace mapw {
int stage_number();                    // the game flow's stage
void screen_size(float& w, float& h);  // the current screen row
float frame_step();                    // ticks the current frame stands for
bool camera_mode_8();                  // the camera-control task is in state 8
Vec3 camera_eye();
float camera_yaw();
bool view_follows_camera();            // debug camera, or the watch view's mode 1
bool tutorial_9();                     // the tutorial task runs tutorial 9
const char* stage_name(int stage, int which);  // 0 the name, 1 the subtitle
// Battle kind 5: the score's overall ranking, best first (rows the score task rebuilds
// every frame); a row outside it names player -1 and place -1.
int ranking_count();
int ranking_player(int row);
int ranking_place(int row);
// The happenings: the flags 1..5 of the happening state (1 radar jamming), and the units
// of the happenings of kind bit 16 or 32 (the drops), in the happening task's order.
bool jamming();
bool happening(int n);
int happenings(int kind, MapHappening* out, int max);
// The boss of a co-operative battle: its state (above 2 active, 4 and 5 down), kind and
// placement; false without a boss.
bool boss(MapBoss& out);
// Member questions for the icon kind of a computer-driven enemy robot (its enemy id).
bool enemy_member_ready(int enemy_id);
int enemy_display_code(int enemy_id);   // 10 for an id that names no member
bool enemy_member_special(int enemy_id);  // a special robot or the phase's robot
// Collectible groups 1..3 of the field-object manager: its crystals, sprinklers and
// transfer gates, each with its key, position and the two states A (active: standing,
// erupting, open) and B (pending: appearing, warning, on standby). A group exists while
// the manager does.
bool collectible_group(int g);
int collectibles(int g, MapCollectible* out, int max);
// Control points (count 0 without the task): each as the map reads it, the attacking side
// (-1 none), the team owning every ordinary point (-1 none; also the plant banner's
// control-point state team), the plants a team holds, whether a team may go for a point,
// and the owner of a stage-information entry (-1 none).
int point_count();
bool point_at(int n, MapPoint& out);
int point_front_side();
int point_owner_team();
int cp_state_team();
int plants_held(int team);
bool point_may_attack(int team, int n);
int info_owner(int entry);
// Co-operative battles: the enemies' phase word (1 opening, 2 main; -1 without a phase), and
// per control point the director's appearance waiting there (due on the battle clock) and
// whether a running appearance holds the point.
int coop_phase();
bool coop_point(int n, MapCoopPoint& out);
// The battle clock in milliseconds (the synchronised network time).
float battle_clock_ms();
// The control point the core of `team` stands on, -1 none (or no control-point task), and
// a point's position (false outside the points).
int core_point(int team);
bool point_position(int point, Vec3& out);
// The player layer's low-life threshold (level 1).
float low_life_threshold();
// This cabinet's player record: whether there is one, its side word (-1 without), whether
// it takes part (second flag bit 21, or state 6 or 7; record 0 without an own player) and
// its assembly's map options and strike visibility (positive: strikes of every team).
bool own_record_exists();
int own_side();
bool own_takes_part();
bool own_low_life_option();
bool own_destroyed_mark_option();
bool own_search_option();
bool own_sees_every_strike();
// The arms task's overhead warning: the arms task keeps no overhead-warning byte, so none.
bool overhead_warning();
// A sound cue at volume 1, merged with a pending request of the same cue.
bool play_cue(int32_t cue);
}  // namespace mapw

