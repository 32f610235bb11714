// The battle HUD task (task 50) and its one process-wide record, BattleHudWork: the battle
// clock, the phase machine and the end decision, the team gauges and points, the pilot's
// HUD settings and the panels' order. Other subsystems read and write the record directly
// (team gauges, phase, the battle-over bit, counters); it is a singleton at a fixed place,
// never allocated per task. Main thread only.
#pragma once
#include <cstdint>

#include "core/gamerule.h"
#include "ui2d/aet_obj.h"

struct TaskInfo;

// HUD flag word bits.
enum : uint32_t {
    HUD_ONE_FRAME = 1u << 0,
    HUD_DRAWN = 1u << 1,
    HUD_BEFORE_START = 1u << 7,
    HUD_BATTLE_OVER = 1u << 8,
    HUD_LOSER_EMPTIED = 1u << 9,
    HUD_RUNNING = 1u << 12,
    HUD_INIT_DONE = 1u << 13,
    HUD_SORTIE_WAIT = 1u << 14,
    HUD_SORTIE_SHOWN = 1u << 15,
    HUD_SORTIE_LATE = 1u << 16,
    HUD_BATTLE_WINDOW = 1u << 17,
    HUD_CHAT_WINDOW = 1u << 18,
    HUD_INFO = 1u << 20,
    HUD_CUT_IN = 1u << 21,
    HUD_TUTORIAL = 1u << 22,
    HUD_REVERSE = 1u << 23,
    HUD_LIMIT_CHANGED = 1u << 24,
    HUD_COOP_STARTED = 1u << 25,
    HUD_GAUGE_REQ_A = 1u << 26,
    HUD_GAUGE_REQ_B = 1u << 27,
    HUD_NOT_TUTORIAL = 1u << 28,
};

enum BattlePhase { PHASE_PREPARING = 0, PHASE_WAITING = 1, PHASE_RUNNING = 2, PHASE_ENDING = 3, PHASE_ENDED = 4 };

struct HudTeamGauge {
    float gauge;     // 1.0 full
    int32_t points;
};

struct HudPointSnapshot {
    int32_t points[2];
    int32_t words[2];
    uint8_t byte;
};
struct HudPointGain {
    int32_t gained, gain_frames, quiet_frames;
};

// Panel records of the other HUD parts that this task clears, creates or reads.
struct HudQuickMsg {
    int32_t mode;  // 1: the window is kept open (saved as option bit 3)
    AetSlot slot;
};
struct HudPopupArea {
    int32_t words[5];  // the first: shown
    AetSlot slot;
};

struct BattleHudWork {
    uint32_t flags;
    int32_t phase;
    int32_t prev_phase;
    int32_t end_step;
    int32_t stage_id;
    int32_t frame_count;
    int32_t sortie_wait_frames;
    int32_t end_hold_frames;
    int32_t end_hold_ms;  // the same hold on the battle clock (a network battle)
    int32_t end_wait_frames, end_spare_frames;
    int32_t start_guard_frames;
    int32_t result_resend_frames;
    HudTeamGauge team_gauge[2];
    int32_t time_limit_frames;
    int32_t remain_frames;
    int32_t prev_remain_frames;
    int32_t elapsed_frames;
    int32_t prev_elapsed_frames;
    float event_remain_sec;
    float prev_event_remain_sec;
    uint32_t now_ms;
    uint32_t start_ms;
    uint32_t end_ms;
    uint32_t step_ms;
    float time_extension_sec;
    GameRuleRecord rule;
    int32_t winner_team;
    AetObj* end_obj;
    AetObj* wait_obj;
    int32_t bgm_state, bgm_id, bgm_late_id, item_bgm_frames;
    int32_t chat_limits[8];
    int32_t volume;
    int32_t mouse_speed;
    int32_t mouse_speed_repeat[3];
    AetObj* top_objs[4];
    uint32_t* effect_ref;  // flag word of a running effect: bits 1 and 2 stop and free it
    HudQuickMsg quick_msg;
    void* info_panel;    // the command-menu object (its first byte: open)
    HudPopupArea popup_area;
    int32_t announce[8];
    int32_t event_flags[4];
    void* gauge_panel;
    int32_t minute_frames;
    int32_t coop_clock_state, coop_clock_frames;
    // Kind-6 block.
    uint8_t snapshot_seen;
    HudPointSnapshot snapshot, prev_snapshot;
    HudPointGain gain[2];
    // The sortie screen was up at the last update (the HUD's fade level was lowered for it).
    uint8_t sortie_faded;
};

BattleHudWork& battle_hud_work();

constexpr int kBattleHudTaskId = 50;
constexpr uint32_t kEntryWaitLayout = 0x20045;  // layout bank 2 entry 69

TaskInfo* battle_hud_open();
void battle_hud_init(void* work);
void battle_hud_update(void* work);
void battle_hud_exit(void* work);
void battle_hud_draw(void* work);

// The panels of the other HUD parts, called in a fixed order.
enum HudPanelId {
    HUD_PANEL_GAUGE, HUD_PANEL_CAMPAIGN, HUD_PANEL_MILESTONES, HUD_PANEL_CONSOLE, HUD_PANEL_TABS,
    HUD_PANEL_RANKING_WINDOW, HUD_PANEL_OPTIONS, HUD_PANEL_QUICK_MSG, HUD_PANEL_BALLOON, HUD_PANEL_COMMAND_MENU,
    HUD_PANEL_RADIO, HUD_PANEL_NOTICE_FEED, HUD_PANEL_WAVE_RANKING, HUD_PANEL_TEAM_INFO, HUD_PANEL_INFO,
    HUD_PANEL_STATUS_BANNER, HUD_PANEL_COUNT
};
void hud_panels_init(BattleHudWork* w);
void hud_panels_update(BattleHudWork* w);
void hud_panels_exit(BattleHudWork* w);
void hud_panels_draw(BattleHudWork* w);

// The entry-wait layout's count node (user value: kind 0..4).
bool hud_entry_count_draw(struct SprDraw* sprite, uintptr_t kind);
// "%02d/%02d" of the entry count for a kind (0..4): total/capacity or a team's half.
void hud_entry_count_text(int kind, char out[16]);

// The pilot's HUD settings inside the customise block: mouse speed (u8, 255 unset),
// volume (u8, 255 unset), option flags (u16), voice pitch (u8).
constexpr int kCustomSettingOffset = 164;
