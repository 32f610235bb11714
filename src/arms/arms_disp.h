// The weapon display of this cabinet's pilot: the information panel of the weapon slots,
// the sight with its elements, weapon-name popup and type label, the aim and lock
// markers, the gauges around the sight and the enemy-direction element. Drawn with the
// layout runtime (bank 2 layouts) and sprites; the arms task fills an ArmsInformation for
// its display unit every frame. Main thread only.
#pragma once
#include <cstdint>

#include "base/mat.h"

struct AetObj;

struct ArmsInfoSlot {
    int32_t overheat_timer = 0, rounds = 0, total = 0, mags = 0, loose = 0;
    uint8_t not_reloading = 0, reloading = 0;
    int32_t arms_id = 1011, arms_class = 0, icon = 0;
    uint8_t refilled = 0;
    float spin = 0;
    int32_t mag_size = 0, mags_max = 0, reload_frames = 0, reload_progress = 0;
    float heat = 0;
    uint32_t flags = 0;
    float charge = 0;
    int32_t charge_level = 0;
    float charge_step2 = 0, charge_step3 = 0, charge_limit = 0;
    int32_t type_override = -1;
};

struct ArmsInformation {
    ArmsInfoSlot slots[4];
    float spread = 0, spread_ratio = 0;
    int32_t sight_handle = -1, sight_part = 0;
    uint8_t sight_see_through = 0;
    float hit_point_normal[6] = {};
    float sight_pos[2] = {}, sight_pos_z = 0;
    float lock_pos[2] = {};
    float zoom_value = 0;
    int32_t guidance = 0;
    uint32_t state_word = 0, hud_flags = 0;
    float special_gauge = 0;
    int32_t special_delay = 0, special_delay_len = 0;
    int32_t slot_count = 0, cur_slot = 0, prev_slot = 0;
    uint8_t motion_blocked = 0, task_flag_byte = 0;
    int32_t hand = 0;
    float task_point[3] = {};
    int32_t special_mode = 0;      // 1 or 2: a special-mode form
    uint32_t special_flags = 0;    // the special-mode flags
    float special_progress = 0;    // the special-mode progress ratio
    float limit_value = 0;
    uint8_t owner_here = 0;
    int32_t direction_target = -1;
    uint32_t status_word = 0;
};

// One layout element of the display: the object, a state word, spare words and the
// value it last showed.
struct DispElem {
    AetObj* obj = nullptr;
    int32_t state = 0;
    int32_t spare[3] = {};
    int32_t last = -1;
};

enum class SightHandler : uint8_t {
    None, Std, Repair, Area, Timer, Attack, Placed, AccuracyPlaced, State20, GaugeText, GaugeTextCue,
    TargetState, Heat, StatusMark, ZoomTarget, Lock, ExplodeText,
};

struct SightRow {
    SightHandler handler = SightHandler::None;
    uint8_t flag[4] = {};  // 0 aim and lock markers, 1 "batu", 2 roll, 3 rotation
    uint32_t layout = 0;
    uint8_t extra = 0;     // 0 none, 1 no magazine gauges, 2 zoom digits, 3 homing, 4 memory
    uint32_t display_word = 0;
};

struct SightBlock {
    uint32_t target_key = 0;
    int32_t target_kind = 15;
    int32_t relation = 2, last_relation = 2;
    uint8_t relation_changed = 0;
    int32_t group = 0;
    float priority = 10.0f;
    uint8_t special_prev = 0, special_now = 0, special_hold = 0;
    DispElem elems[7];
    DispElem special;
    // The aim and lock markers drawn last frame (0: none), for inspection.
    uint32_t aim_marker = 0, lock_marker = 0;
};

struct ArmsDispImpl {
    ArmsInformation info;
    SightBlock sight;
    DispElem panel[8];
    DispElem gauges[16];
    DispElem popup, label, enemy_dir;
    int32_t last_arms = 1011;
    uint8_t latch_slot3 = 0, style = 0, latch_bit5 = 0;
    float special_fade = 0, cannon_fade = 0;
    uint32_t arrow_obj = 0;
    float arrow_angle = 0;
    uint8_t arrow_active = 0;
};

bool get_arms_information(ArmsInformation& info, bool alt);
bool arms_disp_create(ArmsDispImpl** holder);
void arms_disp_reset(ArmsDispImpl& d);
void arms_disp_update(ArmsDispImpl** holder, const ArmsInformation* info);
void arms_disp_draw(ArmsDispImpl& d);
void arms_disp_destroy(ArmsDispImpl** holder);
void arms_holder_release(DispElem& e);

// Parts of the display exposed for their own tests.
int arms_info_type_ab(const ArmsInfoSlot& e);
// The limit counter's text: at most 999, dim leading zeros below 100 (font markup).
int panel_limit_text(float limit, bool counting, char* out, int size);
// The enemy-direction arrow's matrix: X turned toward dir, spun about its Y by angle,
// scaled by 0.12 and placed at at.
void arms_disp_arrow_matrix(const Vec3& at, const Vec3& dir, float angle, Mat4& out);

// ---- the sight ----
SightRow arms_sight_table_row(int arms_id);
SightRow arms_disp_sight_row(const SightBlock& block, const ArmsInformation& info);
void arms_disp_sight_reset(ArmsDispImpl& d);
void arms_disp_sight_free(ArmsDispImpl& d);
void arms_disp_sight_update(ArmsDispImpl& d, const ArmsInformation& info);
void arms_disp_sight_draw(ArmsDispImpl& d, const ArmsInformation& info);
bool sight_target_ratio(uint32_t handle, int kind, float* ratio, int* relation);
const char* sight_special_name(int mode);

constexpr uint32_t ARMS_SPR_AIM = 0x20da7, ARMS_SPR_LOCK_ON = 0x20da9, ARMS_SPR_LOCK = 0x20da8;
