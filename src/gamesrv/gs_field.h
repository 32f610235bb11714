// The battle mode's shared field objects: capture areas with their control points
// and detectors, the repair record every repairable object carries, items,
// markers, plants, happenings, machines, coins, team aether and the enemy side
// of a co-op battle. The battle mode (gs_battle.h) holds one BattleField; the
// operations on it are free functions over the battle mode. Main thread only.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "gamenet/net_clock.h"
#include "netform/forms.h"

namespace gsm {

class GsmBattle;

constexpr int kAreas = 32;
constexpr int kOccupantMax = 48;
constexpr int kControlPointMax = 16;
constexpr int kDetectorMax = 8;
constexpr int kDetectorAreaBase = 20;
constexpr int kSeatMax = 16;
constexpr int kPlaces = 24;
// Records one object table may hold; a client creating more is refused (every
// table used to grow without bound on request).
constexpr size_t kFieldTableMax = 2048;
constexpr size_t kNoticeMax = 256;
constexpr size_t kTermMax = 64;
constexpr size_t kTermObjectMax = 255;
constexpr size_t kRequestMax = 64;
// Status forms one destination gets per battle step while it catches up.
constexpr int kCatchUpPerStep = 48;

// ---- capture (control points and detectors) ----

struct Occupant {
    int32_t key = -1;  // a place for a player, an item id for an item
    int32_t place = -1;
    float weight = 0.0f;
    float start_gauge = 0.0f;
    bool item = false;  // keys of players and items never match each other
};

struct OccupantList {
    int32_t count = 0;
    Occupant entries[kOccupantMax];
};

struct ConquestArea {
    bool active = false;
    int32_t index = 0;
    int32_t team = -1;
    int32_t prev_team = -1;
    float gauge = 0.0f;
    OccupantList occupants[2];
    int32_t occupant_count = 0;
    uint32_t player_mask = 0;
    uint32_t item_mask = 0;
    NetForm_ConquestObject last_sent;
};

struct ControlPointRecord {
    int32_t area = 0;  // index into conquest_objects
    int32_t attr = 0;
    int32_t index = 0;
    float vital = 0.0f;
    float shield = 0.0f;
    bool hit_events[3] = {};
    bool attacked_once = false;
    NetForm_ControlPoint last_sent;
};

struct DetectorEntry {
    int32_t index = 0;
    int32_t attr = 0;
    int32_t area = 0;
};

struct CpParams {
    int32_t core_vital = 0;
    float conquer_speed = 0.0f;
    float multi_factor = 0.0f;
    int32_t multi_max = 0;
    int32_t player_core_damage = 0;
    float decisive_vital = 0.0f;
};

struct CaptureParams {
    float rate;
    float multi_factor;
    float multi_max;
    float extra;
};

// ---- repair ----

struct RepairEntry {
    bool active = false;
    float elapsed = 0.0f;
    float repair_rate = 0.0f;
    float revive_rate = 0.0f;
    float points = 0.0f;
    float window = 0.0f;
    int32_t window_end = 0;
};

struct RepairRecord {
    int32_t repairer_count = 0;
    RepairEntry repairers[kPlaces];
    float max_vital = 0.0f;
    float revive_progress = 0.0f;
    float revive_vital = 0.0f;
    float revive_charge_time = 0.0f;
    float revive_points_rate = 0.0f;
    float auto_revive_time = 0.0f;
    float damage_hold = 0.0f;
    float damage_hold_time = 0.0f;
    float repair_limit = 0.0f;
    int32_t object_kind = 0;  // 1 machine, 2 plant, 3 item, 5 marker
    int32_t object_id = 0;
};

// ---- items, markers, plants, happenings, machines, coins ----

struct ServerItem {
    uint32_t serial = 0;  // creation order, for the catch-up cursor
    int32_t id = 0;
    int32_t owner = -1;
    float vital = 0.0f, max_vital = 0.0f;
    uint32_t time = 0;
    float pos[3] = {}, dir[3] = {}, cparam[3] = {};
    uint8_t stat = 0;
    int32_t target = 0;
    uint8_t target_parts = 0;
    int32_t conquest_index = -1;
    float conquer_power = 0.0f;
    RepairRecord repair;
};

struct ServerMarker {
    uint32_t serial = 0;
    int32_t id = 0;
    float vital = 0.0f, max_vital = 0.0f;
    uint32_t time = 0;
    float pos[3] = {}, dir[3] = {};
    uint8_t stat = 0;
    int32_t locater = -1;
    int32_t carrier = -1;
    int32_t parent = 0;
    uint16_t parts = 0;
    int8_t team = -1;
    uint8_t flag = 0;
    bool disabled = false;
    uint32_t occupied = 0;
    RepairRecord repair;
};

struct ServerPlant {
    uint32_t serial = 0;
    int32_t id = 0;
    uint32_t set_time = 0;
    float vital = 0.0f, max_vital = 0.0f;
    int8_t team = 0;
    uint8_t flag = 0;
    int8_t type = 0;
    int16_t action = 0;
    RepairRecord repair;
    bool holders[kPlaces] = {};
    int32_t holder_count = 0;
};

struct HappeningNotice {
    int8_t id = 0;
    int8_t param = 0;
    int32_t owner = -1;
};

struct ServerHappening {
    uint32_t serial = 0;
    int8_t id = 0;
    int8_t kind = 0;
    uint16_t start = 0;
    uint8_t time = 0;
    uint8_t param = 0;
    bool finished = false;
    std::vector<HappeningNotice> notices;
    int32_t run_state = 0;  // 0 waiting, 1 running, 2 over
};

struct MachineSeat {
    int8_t pid = -1;
    float rot[2] = {};
    int32_t param = -1;  // the bullet count kept with the seat
};

struct ServerMachine {
    uint32_t serial = 0;
    int32_t id = 0;
    float vital = 0.0f, max_vital = 0.0f;
    float pos[3] = {}, rot[3] = {}, spd[3] = {};
    int8_t seat_count = 0;
    int8_t team = -1;
    uint8_t cflag = 0;
    MachineSeat seats[kSeatMax];
    RepairRecord repair;
    int32_t board_count = 0;
    uint32_t destroy_time = 0;  // sent as the last cparam word while destroyed
    int32_t machine_class = 0;
    int32_t seat_priority = 0;
    bool first_board = false;
    uint32_t in_use = 0;
    uint16_t charge_max = 0;
    float charge = 0.0f;
    uint8_t cooldown_time = 0;
    float cooldown = 0.0f;
    uint16_t consume_rate = 0, charge_rate = 0;
    float notify_timer = 0.0f;
    uint32_t last_in_use = 0;
    float last_charge = 0.0f, last_cooldown = 0.0f, last_notify_timer = 0.0f;
};

struct CoinRecord {
    int32_t id = 0;
    uint32_t expiry = 0;  // server ms
};

// ---- enemy side (battle kind 3) ----

struct EnemyRequest {
    int32_t eneid = -1;
    int32_t enemy_class = 0;
    int32_t state = 0;  // 1 pending, 2 running, 3 done
    uint32_t station = 0;
    int32_t host = -1;
    int32_t bot = -1;
    uint32_t cp = 0;
    int32_t conquest_id = -1;
    float vital = 0.0f, max_vital = 0.0f;
    int32_t alive = -1;
    uint8_t count = 0;
    NetTimer timeout;
};

struct EnemyObject {
    NetTimer resend_timer;
    uint32_t resend_mask = 0;
    NetForm_EneObj object;
    NetForm_EneDamage last_damage;
    uint16_t rerequests = 0;   // kind-4 re-requests answered (bounded)
};

// Kind-4 re-requests of one object answered at most this often in a battle.
constexpr int kEnemyObjectRerequestMax = 64;

struct EnemyTerm {
    NetForm_EneTerm term;
    std::vector<EnemyObject> objects;
    uint8_t last_objcnt = 0;
    int32_t downed = 0, downed_all = 0, downed_effective = 0;
};

struct EnemyBattleState {
    bool active = false;
    int32_t players_team = -1;
    int32_t enemy_team = -1;
    int32_t current_term = 0;
    uint8_t request_seq = 0;
    uint32_t kind3_cp_mask = 0, mask2 = 0;
    int32_t max_cost = 30, total_cost = 0;
    std::vector<EnemyTerm> terms;
    NetForm_EneBoss boss;
    std::vector<EnemyRequest> requests;
};

// ---- catch-up of a member asking for the object states ----

enum class CatchUpKind : uint8_t { machines, items, markers, plants, happenings };

struct CatchUpJob {
    int destination = -1;
    CatchUpKind kind = CatchUpKind::items;
    uint32_t after_serial = 0;  // records up to this serial are sent
    bool started = false;
};

// Everything of the battle mode that belongs to the field objects.
struct BattleField {
    std::vector<ServerItem> items;
    std::vector<ServerMarker> markers;
    std::vector<CoinRecord> coins;
    std::vector<ServerHappening> happenings;
    std::vector<ServerPlant> plants;
    std::vector<ServerMachine> machines;
    uint32_t next_serial = 1;
    uint16_t coin_serial = 0;

    bool areas_ready = false;
    ConquestArea conquest_objects[kAreas];
    std::vector<DetectorEntry> detectors;
    std::vector<ControlPointRecord> control_points;
    CpParams cp_params;
    int32_t cores[2] = {-1, -1};  // index into control_points
    int32_t domination_team = -1;
    float domination_time = 0.0f;
    int32_t lead_team = -1;
    uint32_t lead_since = 0;
    int64_t last_damage_second = -1;
    int32_t one_way_total = 0, one_way_taken = 0;
    bool situation_requested = false;
    float happening_factor = 0.0f;

    int8_t gate_index = 0;
    bool gate_just_closed = false, aether_changed = false, aether_dirty = false;
    uint32_t aether_tick = 0;

    EnemyBattleState enemy_state;

    std::vector<CatchUpJob> catch_up;
};

// ---- shared helpers ----

// Gauge byte: 0, 100 and 200 mean exactly -1, 0 and +1.
uint8_t gauge_byte(float gauge);
float gauge_from_byte(uint8_t v);
// A relayed vital: its integer part, 0 < v < 1 going as 1.
float round_vital(float v);
// A float from a form: not finite gives 0.
float finite_or_zero(float v);
// Serial-number order of two 32-bit server times: true when a is at or after b.
inline bool time_reached(uint32_t now, uint32_t deadline) { return int32_t(now - deadline) >= 0; }
bool place_valid(int place);
// Server time (0 without a battle server).
uint32_t field_now();
// A form the battle mode builds, marked reliable, for every cabinet (pid as given).
void field_emit(AbstractNetForm& form, int pid = 255);
// The same for one destination (a place, a watcher or -5), through the queued routing.
void field_route(int destination, AbstractNetForm& form, int pid);
// pid for a form addressed to a destination: the destination when it fits a byte.
int pid_for(int destination);
// A relay of a client's form: server mark, the client's header, the room bundle
// its reliable bit names.
void field_relay(const AbstractNetForm& form);
// An answer built from a client's form: hdr_flag 0x06, the client's pid, src_spid
// and time_stamp, into the reliable room bundle.
void field_answer(AbstractNetForm& answer, const AbstractNetForm& from);

// ---- capture (gs_conquest.cpp) ----
void setup_areas(GsmBattle& b);
void setup_detectors(GsmBattle& b);
void setup_control_points(GsmBattle& b);
bool occupant_add(OccupantList& list, const Occupant& o);
bool occupant_remove(OccupantList& list, int32_t key, bool item);
bool area_advance(GsmBattle& b, ConquestArea& area, const CaptureParams& params);
void detector_step(GsmBattle& b);
void capture_step(GsmBattle& b);
void control_point_step(GsmBattle& b);
// The forms of a capture made since the last send go out before the result: the sends
// stop with the battle, and a point taken in its last fifth of a second was never told.
void control_point_flush(GsmBattle& b);
void area_enter(GsmBattle& b, int place, int area_index);
void area_leave(GsmBattle& b, int place);
void item_area_enter(GsmBattle& b, ServerItem& item, int area_index);
void item_area_leave(GsmBattle& b, ServerItem& item);
void send_situation(GsmBattle& b, int destination);
void send_stage_info_response(GsmBattle& b, int destination);
int lead_core_owner(const GsmBattle& b);
ControlPointRecord* core_of(GsmBattle& b, int team);
int core_side(const GsmBattle& b, const ControlPointRecord& cp);

// ---- repair (gs_repair.cpp) ----
void repair_reset(RepairRecord& r);
void repair_configure(RepairRecord& r, float max_vital, float auto_interval, int32_t object_id, int32_t object_kind,
                      float revive_ratio, float revive_charge_time);
float repair_step(GsmBattle& b, RepairRecord& r, float vital);
float repair_once(RepairRecord& r, float vital, float amount, float ms, float* out_points);
bool repairer_add(RepairRecord& r, int place, float factor, float rate);
bool repairer_remove(RepairRecord& r, int place);
bool repairer_window(RepairRecord& r, int place, float ms);
int repair_notify_revival(RepairRecord& r, uint32_t place_mask);
void repair_remove_place(GsmBattle& b, int place);

// ---- items and markers (gs_field_items.cpp) ----
ServerItem* item_find(GsmBattle& b, int32_t id);
ServerItem* item_get(GsmBattle& b, int32_t id);
bool item_remove(GsmBattle& b, int32_t id);
void item_clear_owner(GsmBattle& b, int place);
void send_item_status(GsmBattle& b, int destination);
void send_marker_status(GsmBattle& b, int destination);
void item_repair_step(GsmBattle& b);
void marker_repair_step(GsmBattle& b);
ServerMarker* marker_find(GsmBattle& b, int32_t id);
ServerMarker* marker_get(GsmBattle& b, int32_t id);
bool marker_action(GsmBattle& b, int place, int32_t id, int action);

// ---- plants and happenings (gs_field_plants.cpp) ----
ServerPlant* plant_find(GsmBattle& b, int32_t id);
ServerPlant* plant_get(GsmBattle& b, int32_t id);
int plant_set_holder(ServerPlant& p, int place, bool held);
void plant_release_place(GsmBattle& b, int place);
void plant_repair_step(GsmBattle& b);
void send_plant_status(GsmBattle& b, int destination);
ServerHappening* happening_find(GsmBattle& b, int8_t id);
ServerHappening* happening_get(GsmBattle& b, int8_t id);
void happening_step(GsmBattle& b);
void send_happenings(GsmBattle& b, int destination);

// ---- machines (gs_machines.cpp) ----
ServerMachine* machine_find(GsmBattle& b, int32_t id);
ServerMachine* machine_find_for_team(GsmBattle& b, int32_t id, int team);
ServerMachine* machine_set(GsmBattle& b, const NetForm_SetMachine& s, bool announce);
int machine_board(GsmBattle& b, int seat, int place, int32_t id, int32_t bullets, bool* first);
bool machine_leave(GsmBattle& b, int32_t bullets, int place, int32_t id);
NetForm_MachineStatus machine_status_form(const ServerMachine& m);
void send_machine_status(GsmBattle& b, int destination);
void machine_step(GsmBattle& b);
bool machine_charge_step(GsmBattle& b, ServerMachine& m, float dt);
bool machine_consume(ServerMachine& m, float amount);

// ---- team aether, gates, coins and events (gs_aether.cpp) ----
void aether_step(GsmBattle& b);
void gate_step(GsmBattle& b);
void send_team_aether_totals(GsmBattle& b);
void send_aether_situation(GsmBattle& b, int destination);
void coin_expiry_step(GsmBattle& b);
void send_arise_event(int factor, int subject, int object, int param);
void send_arise_event4(int subject, int32_t object_id);

// ---- enemy side (gs_enemy.cpp) ----
void enemy_request_reset(EnemyRequest& r);
void enemy_object_init(EnemyObject& o, const NetForm_EneObj& reported);
void enemy_term_init(EnemyTerm& t);
void ene_obj_copy(NetForm_EneObj& to, const NetForm_EneObj& from);
void send_ene_obj_notice(const EnemyObject& o, int destination);
void enemy_bot_report(GsmBattle& b, int32_t eneid, int value, bool active);
bool is_kind_5_or_6();
void enemy_activate(EnemyBattleState& e);
void enemy_step(GsmBattle& b);
void enemy_remove_place(GsmBattle& b, int place);
void send_enemy_situation(GsmBattle& b, int destination);
EnemyTerm* term_of_kind(GsmBattle& b, int kind);
EnemyTerm* term_find(GsmBattle& b, int number);
void send_term(GsmBattle& b, EnemyTerm& t, int destination);
int enemies_in_area(const GsmBattle& b, int area);
bool kind3_term_open(const GsmBattle& b, int cp);
bool bot_hosts_enemy(const GsmBattle& b, int bot);
bool first_kind1_term_ended();
int current_battle_phase();
void enemy_announce_running(GsmBattle& b, int destination);
bool enemy_replay_term(GsmBattle& b, const NetForm_EneTerm& f);
bool enemy_replay_request(GsmBattle& b, int32_t eneid, int host, int bot, uint32_t cp);
bool enemy_replay_notice(GsmBattle& b, const NetForm_EneNotify& notice, const NetForm_EneZako& zako);
bool enemy_replay_object(GsmBattle& b, int term, const NetForm_EneObj& f);

// One record's status forms for a destination; the number of forms sent.
int send_item_status_one(const ServerItem& r, int destination);
int send_marker_status_one(const ServerMarker& r, int destination);
int send_plant_status_one(const ServerPlant& r, int destination);
int send_happening_one(const ServerHappening& r, int destination);
int send_machine_status_one(const ServerMachine& r, int destination);

// ---- catch-up (gs_catchup.cpp) ----
// Queues the states of one table for a destination; the first batch goes at once.
void catch_up_request(GsmBattle& b, int destination, CatchUpKind kind);
// One battle step: at most kCatchUpPerStep forms per destination, then its flush.
void catch_up_step(GsmBattle& b);
void catch_up_drop(GsmBattle& b, int destination);

}  // namespace gsm
