// The field objects of the Aether battles (kinds 5 and 6; task 24): one manager holding
// the crystals, sprinklers, transfer gates and coins in four kind lists, the eruption waves
// and gate events scheduled alike on every cabinet from one shared seed, the pick-up
// confirmations, and the coin and team-Aether forms. Main thread only.
#pragma once
#include <cstdint>
#include <list>
#include <vector>

#include "base/mat.h"
#include "netform/forms.h"
#include "objective/ctpt_data.h"

class BotNavi;

constexpr int AETHER_TID = 24;
enum AetherKind { AETHER_COIN = 0, AETHER_CRYSTAL = 1, AETHER_SPRINKLER = 2, AETHER_GATE = 3 };

class AetherObj {
public:
    int32_t key = -1;
    int32_t state = 0;
    virtual ~AetherObj() = default;
    virtual bool update(int32_t now) = 0;  // true: finished, the manager removes it
    virtual void draw() {}
    virtual bool get_position(Vec3& out) const = 0;
    virtual void get_matrix(Mat4& out) const = 0;
    virtual float get_vital() const { return 0; }
    virtual float get_vital_ratio() const { return 0; }
    virtual int32_t get_plant_key() const { return -1; }
    virtual int32_t get_handle() const { return -1; }
    virtual int32_t get_attached_handle() const { return -1; }
    virtual int get_value() const { return 0; }
    virtual int get_team() const { return -1; }
    virtual float get_radius() const { return 0; }
    virtual float get_height_above() const { return 0; }
    virtual float get_height_below() const { return 0; }
    virtual const char* get_name() const { return nullptr; }
    virtual bool is_dormant() const { return false; }
    virtual bool is_active() const { return false; }
    virtual bool is_pending() const { return false; }
    virtual bool is_landed() const { return false; }
    virtual bool is_always_open() const { return false; }
    virtual bool contains_point(const Vec3&) const { return false; }
};

struct AetherSpout {
    int32_t key = -1;
    int32_t time = 0;
    uint8_t type = 0;
    Vec3 pos{0, 0, 0}, dir{0, 0, 0};
};
constexpr int AETHER_SPOUTS = 64;
struct AetherWaveVent {
    AetherObj* sprinkler = nullptr;
    int32_t coin_count = 0;
    AetherSpout spouts[AETHER_SPOUTS];
    int32_t next = 0;
};
struct AetherWave {
    int32_t warn_time = 0, erupt_time = 0, end_time = 0;
    int32_t vent_count = 0;
    AetherWaveVent vents[3];
    int32_t state = 0;  // 0 pending, 1 warning, 2 erupting or over
};
struct AetherGateEvent {
    int32_t standby_time = 0, open_time = 0, close_time = 0;
    int32_t gate_count = 0;
    AetherObj* gates[3] = {};
    int32_t state = 0;  // 0 pending, 1 standby, 2 open, 3 closing soon, 4 closed
    int16_t points[2] = {0, 0}, bonus[2] = {0, 0};
    uint8_t settled = 0;
};
struct AetherTouch {
    int32_t player = -1, key = -1, expiry = 0;
};

constexpr int AETHER_MAX_COINS = 1024;  // coins alive at once (received forms cannot grow it further)
constexpr int AETHER_CRYSTAL_CANDIDATES = 128;

struct AetherManager {
    int32_t wave_count = 0;
    AetherWave waves[3];
    int32_t gate_event_count = 0;
    AetherGateEvent gate_events[15];
    int8_t current_gate_event = -1;
    uint8_t coin_request_serial = 0;
    int32_t serials[4] = {0, 0, 0, 0};
    std::list<AetherObj*> lists[4];
    std::list<AetherTouch> touches;
    int32_t crystal_timers[3] = {0, 0, 0};
    uint16_t next_coin_count = 0;
    int32_t crystal_max = 0, team_crystal_max = 0;
    int32_t wave_count_param = 0, wave_level = 0, coin_level = 1;
    uint8_t hidden = 0;
    float frame_step = 1;
    float transfer_frames[24] = {};  // frames inside an open gate since the last hand-over
    std::vector<AetherPlacement> placements;  // the stage's, kept for the objects' life
    // The stage's walking mesh as a navigation object, made once the bots have the mesh:
    // a drop outside the play area lands at the centre of its cell.
    BotNavi* bot_mesh = nullptr;
};

// The shared random step.
struct AetherRnd {
    uint32_t state = 0;
    int step();  // 0..0x7FFF
    int range(int a, int b);
    float rangef(float a, float b);
};

// The task and the manager.
void aether_task_open();
void aether_task_init(void* work);
void aether_task_update(void* work);
void aether_task_exit(void* work);
void aether_task_draw(void* work);
AetherManager* aether_manager();
AetherManager* aether_manager_create();  // from the current rule, stage and clock
void aether_manager_free(AetherManager* m);
void aether_manager_update(AetherManager& m, int32_t now);
void aether_place(AetherManager& m, const AetherPlacement& p);
int32_t aether_now();
uint32_t aether_seed();

// Lookup and iteration.
AetherObj* aether_list_find(AetherManager& m, int32_t key);
bool aether_next(AetherObj** cursor);
bool aether_get_position(AetherObj* const* cursor, Vec3& out);
bool aether_get_matrix(AetherObj* const* cursor, Mat4& out);
bool aether_get_top_point(Vec3& out, AetherObj* const* cursor);
AetherObj* aether_find_by_handle(AetherManager& m, int32_t handle);
bool aether_get_by_handle(int32_t handle, AetherObj** out);
// The transfer gates of the running battle's manager in the order they were placed (list 3):
// a gate's index there is how the team's orders and the bots name it. At most 256 counted;
// 0, null and -1 without a manager, out of range or for a key that is no gate.
int aether_gate_count();
AetherObj* aether_gate_at(int index);
int aether_gate_index(int32_t key);
// The world matrix of node n of the crystal's model whose plant key is given (false: none).
bool aether_crystal_part_matrix(Mat4& out, int32_t plant_key, int node);

// Waves, gate events, team Aether.
void aether_build_waves(AetherManager& m);
void aether_build_gate_events(AetherManager& m);
// Where the battle situation block keeps its kind-6 record (core/gameforms.cpp writes it).
constexpr int AETHER_SITUATION_OFFSET = 340;
// The current gate event and its points from the battle's situation block.
void aether_gate_event_from_situation(AetherManager& m);
void aether_run_waves(AetherManager& m, int32_t now, bool catch_up);
void aether_run_gate_events(AetherManager& m, int32_t now, bool catch_up);
float aether_gate_time_to_open(int32_t now);
float aether_gate_time_to_close(int32_t now);
struct AetherGatePoints {
    int points[2] = {0, 0}, bonus[2] = {0, 0};
    uint8_t settled = 0;
};
AetherGatePoints& aether_gate_points(AetherGatePoints& out);
bool aether_gate_find_open_at(const Vec3& point, Vec3& out);
// Battle kind 6: the hand-overs of the robots simulated here that stand in an open gate with
// Aether (NetForm_TeamAether kind 0 to the game server); the forms sent this frame.
int aether_transfer_step(AetherManager& m);
void aether_send_situation();
bool aether_fill_situation(NetForm_SituationExt& f);

// Coins.
struct AetherCoinType {
    int value;
    float pickup_radius, size, launch_speed, spin_speed;
    float colour[4];
    int pickup_cue;
};
extern const AetherCoinType aether_coin_types[3];
void aether_coin_launch(const Mat4& emitter, Vec3& pos, Vec3& vel, int type, const Vec3* offset, bool deterministic,
                        AetherRnd* rnd);
int aether_drop_coins(AetherManager& m, int player, const Mat4& at, int amount, const Vec3* offset);
int aether_drop_coins_at(const Vec3& pos, int player, const Vec3& vel, int amount);
int aether_drop_from_crystal(const Vec3& angles, const Vec3& pos, int destroyer);
AetherObj* aether_coin_create(int32_t key, AetherManager& m, const NetForm_AetherCoin& f);
bool aether_on_form(AbstractNetForm& form);
void aether_coins_drop_attached(AetherManager& m, int32_t handle);
int aether_coin_count(const AetherManager& m);
// Marks a coin collected by a player (a confirmed touch); false when it is not a coin in
// state 1.
bool aether_coin_confirm(AetherObj* obj, int player);

// The placed classes (aether_objects.cpp).
AetherObj* aether_crystal_construct(int32_t key, const AetherPlacement* p);
AetherObj* aether_sprinkler_construct(int32_t key, const AetherPlacement* p);
AetherObj* aether_gate_construct(int32_t key, const AetherPlacement* p);
void aether_sprinkler_warn(AetherObj* s, int32_t erupt_time);  // state 1 with the eruption time
void aether_sprinkler_idle(AetherObj* s);
void aether_sprinkler_set_erupting(AetherObj* s);
void aether_gate_set_state(AetherObj* g, int state);
void aether_respawn_crystals(AetherManager& m, int32_t now);
void aether_crystal_respawn(AetherObj* crystal);
bool aether_crystal_node_matrix(AetherObj* crystal, int node, Mat4& out);
void aether_play_pickup_sound(int type, const Vec3& pos);
