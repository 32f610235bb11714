// Light effects: short-lived dynamic point or spot lights (muzzle flashes, blasts,
// thrusters) whose colour and range fade in, hold, pulse and fade out after a definition
// of rom/light_efc.bin. 207 nodes, each bound to one dynamic light of the scene-light
// pool; every frame the fades advance and the result is written into that light.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

constexpr int LIGHT_EFC_NODES = 207;

struct LightEfcDef {
    uint8_t group;
    int16_t fade_in, fade_out, pulse_period, pulse_kind, mode;
    float target[8];  // diffuse r, g, b, specular r, g, b, inner ratio, radius
};

struct LightEfcRequest {
    uint32_t flags;  // 0..7 node in class, 11..12 kept, 13 world position, 14 restart, 15 keep,
                     // 16 box light + direction, 17 spot + direction, 18..19 level, 20..31 object
    int32_t def_id;
    int32_t weapon_kind;  // 0..1010: id = kind + 2; negative: def_id
    int32_t variant;
    float position[3];
    float direction[3];
    int32_t cls;
    float intensity;
};

struct LightEfcNode {
    uint32_t handle;
    uint32_t flags;  // 0 in use, 1 changed, 2 fading in, 3 fading out, 4 keep, 5 box, 6 spot
    int32_t def_id;
    const LightEfcDef* def;
    int32_t light;
    float position[3], direction[3];
    float intensity;
    float timer, pulse_timer;
    float current[8], output[8];
};

// The file: checked when read; a bad one is refused with its reason.
struct LightEfcFile {
    uint32_t id_count = 0;
    std::vector<uint16_t> index;  // id_count x 12
    std::vector<LightEfcDef> defs;
};
bool light_efc_parse(const uint8_t* data, size_t size, LightEfcFile& out, std::string& err);
// Writer (tests and demo data): per id 12 definition numbers (3 levels x 4 variants).
std::vector<uint8_t> light_efc_write(const std::vector<std::vector<uint16_t>>& index, const std::vector<LightEfcDef>& defs);

void light_efc_task_open();  // the first frame step after it starts the effects
bool light_efc_load(LightEfcFile& out);  // reads and checks rom/light_efc.bin
void light_efc_init();   // loads the file, binds the nodes to dynamic lights
void light_efc_exit();
bool light_efc_running();
void light_efc_update(float frame_time);
void light_efc_draw();
uint32_t* light_efc_start(const LightEfcRequest& req, uint32_t* out, uint32_t previous);
const LightEfcNode* light_efc_find(uint32_t handle);
const LightEfcDef* light_efc_lookup(int level, int id, int variant);
int light_efc_active_count();
// The dynamic lights of the running effects whose group bit is in the mask.
int light_efc_group_lights(uint32_t group_mask, uint8_t* out, int max);
// The running light effects of the groups in `group_mask` (bit 1 << group), most
// important at `point` first: the first `count` fill the current set's empty extra slots
// (into_set) or join the frame list.
void light_select(const float point[3], uint32_t group_mask, int count, bool into_set);
