// The plant registry (task 70): every destructible installation the room agrees on
// (stage installations, enemy parts, Aether crystals), keyed by 0x3FF00000 | type << 12 |
// serial. Each cabinet gathers the damage and repairs its players do and reports them;
// the game server applies them and relays the results, which are the only way a plant's
// vitality changes. Main thread only.
#pragma once
#include <cstdint>

#include "base/mat.h"

class AbstractNetForm;

constexpr int PLANT_TID = 70;
constexpr int PLANT_MAX = 2048;

enum : uint32_t {
    PLF_IN_USE = 1u << 0,
    PLF_REMOVE = 1u << 1,
    PLF_DESTROYED = 1u << 2,
    PLF_DESTROYED_BY_ME = 1u << 3,
    PLF_TYPE_BIT = 1u << 5,
    PLF_INVULNERABLE = 1u << 6,
    PLF_REPAIRED_PREV = 1u << 7,
    PLF_REPAIRED = 1u << 8,
    PLF_TARGETABLE = 1u << 9,
    PLF_SET = 1u << 10,
};

struct PlantReport {  // the last state report sent
    int32_t key = -1;
    float vital = 0;
    int8_t team = -1;
    uint8_t flag = 0;
    uint16_t action = 0;
    int8_t pid = -1;
};

struct StgPlant;

struct PlantRecord {
    uint32_t flags = 0;
    int32_t type = 0;
    int32_t frame_count = 0;
    int32_t key_high = 0;
    Vec3 pos{0, 0, 0}, rot{0, 0, 0};
    Mat4 matrix{};
    int32_t key = -1;
    float vital = 0, vital_max = 0;
    int32_t team = -1;
    float damage = 0;
    int32_t damage_block = 0;
    float splash = 0;
    int32_t splash_delay = 0;
    int32_t last_attacker = -1, destroyer = -1;
    int32_t update_requests = 0, update_cooldown = 0;
    int32_t repair_countdown = 0;
    float repair_amount = 0, repair_time = 0;
    int32_t repairer = -1;
    float action = 0;
    uint8_t action_flag = 0;
    int32_t set_time = 0;
    int32_t event_kind = -1;
    float damage_cap = 0;
    PlantReport last_report;
};

struct PlantIter {
    PlantRecord* record = nullptr;
    int index = 0;
};
struct PlantHandle {
    PlantRecord* record = nullptr;
    int32_t zero = 0;
};

void plant_task_open();
bool plant_task_live();

int32_t plant_make_key(int type, int serial);
bool plant_key_valid(int32_t key);  // kind 3 with 0xFF in bits 20..27
PlantRecord* plant_find(int32_t key);
bool plant_find_into(int32_t key, PlantRecord** out);
void plant_make_handle(int32_t key, PlantHandle& out);
int plant_handle_type(const PlantHandle& h);
int plant_get_type(int32_t key);
int plant_get_team(int32_t key);
int plant_count();
int32_t plant_key_at(int n);
PlantRecord* plant_at(int n);  // the n-th record in the list, null past its end
void plant_iter_first(PlantIter& it);
void plant_iter_next(PlantIter& it);
void plant_set_targetable(int32_t key, bool on);
void plant_set_pose(PlantRecord* record, const Vec3& angles, const Vec3& pos);
int32_t plant_crystal_key(int32_t crystal_key);
int plant_target_class(int type);
// The stage's own plants (the stage data's rows): set, and announced when `send`.
int plant_set_stage_plants(bool send);

// Damage, repair, activation and the forms.
bool plant_damage(int32_t key, float amount, int attacker, uint32_t flags);
// The player a plant's hits are credited to: its last attacker while its gathered damage
// waits for the frame's report, else, once it has fallen, the player whose damage result
// brought it down (the report clears the last attacker, so by the time the result comes
// back it names none); -1 for none or no plant.
int plant_credited_player(int32_t key);
bool plant_damage_by_target_class(int32_t key, float amount, int attacker, uint32_t flags);
bool plant_damage_by_arms(bool alt, int attacker, int32_t key, int arms_id, float factor, uint32_t flags);
bool plant_repair(int32_t key, int repairer, float strength, bool absolute);
int32_t plant_set(int type, int serial, int team, float vital, bool send);
bool plant_send_activate(int32_t key, int player);
bool plant_send_deactivate(int32_t key, int player);
// What the stage objects read of their field object: life, maximum life, the flags they
// test (bit 10 set, bit 7 and bit 5), the state byte as the door byte (bit 0 open: a player
// stands in its range) and the last repairer. False for a key no plant has.
bool plant_stage_view(int32_t key, StgPlant* out);
bool plant_on_form(AbstractNetForm& form);
int plant_send_status();
uint16_t plant_action_encode(float x);
float plant_action_decode(uint16_t v);
