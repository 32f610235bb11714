// The status banner (down, dead, start, restart, recovery, win, lose, score-attack grades,
// the interception count after a co-operative event), the warning pulse of the last
// minute and the falling team gauge, the solo-battle quit button with its confirmation
// dialog, and the disconnection dialog. The battle HUD task runs them each frame; their
// state lives in HudBannerWork beside BattleHudWork. Main thread only.
#pragma once
#include <cstdint>

#include "ui2d/aet_obj.h"

struct BattleHudWork;
struct PopupWindow;
struct TouchRegion;

constexpr uint32_t kBannerLayout = 0x20003;
constexpr uint32_t kSoloQuitLayout = 0x2002F;
constexpr int kBannerKinds = 13;
constexpr uint32_t HUD_FLAGS4_RESULT_SHOWN = 0x80000;

struct HudBannerWork {
    AetObj* objs[4];
    int32_t state;          // 0 idle, 1 start, 2 showing
    int32_t kind;           // -1 none
    int32_t restart_frames;
    int32_t start_countdown;  // frames of the start countdown (kind 2)
    uint8_t interception_once;
    uint8_t released;        // the restart countdown let the objects play out
    uint32_t hold_mask;      // objects kept at their last frame
    uint32_t flags4;         // HUD flag word 4
    // Warning pulse.
    int32_t time_mark, prev_time_mark;
    int32_t gauge_level[2], prev_gauge_level[2];
    float pulse, ramp, strength;
    // Solo quit.
    uint8_t solo_enabled, solo_hidden, solo_done;
    int32_t solo_state;
    uint32_t solo_ms;
    AetSlot solo_button;
    TouchRegion* solo_region;  // "t_solo" of the quit button's layout
    // Disconnection.
    int32_t disc_state;
};
HudBannerWork& hud_banner_work();

// The enemy boss intro tells the banner while it hides the HUD: unforced banners are
// dropped meanwhile.
void hud_banner_set_boss_intro(bool hiding);

// Compositions and cue of a banner kind (0..12); null past the kind's objects.
const char* hud_banner_comp(int kind, int index);
int hud_banner_cue(int kind);

int hud_show_banner(int kind, bool force);
// The banner is up (set up or still playing).
bool hud_banner_showing();
void hud_banner_create(BattleHudWork* w);
void hud_banner_update(BattleHudWork* w);
void hud_banner_exit(BattleHudWork* w);
void hud_banner_draw(BattleHudWork* w);
void hud_warning_pulse_init();
void hud_warning_pulse_update(BattleHudWork* w);
void hud_solo_quit_init(BattleHudWork* w);
void hud_solo_quit_update(BattleHudWork* w);
void hud_solo_quit_exit(BattleHudWork* w);
void hud_disconnect_init(BattleHudWork* w);
void hud_disconnect_update(BattleHudWork* w);
// The two dialogs' windows while they are open (null otherwise).
PopupWindow* hud_solo_quit_popup();
PopupWindow* hud_disconnect_popup();
// The solo quit button is on screen (its touch area is reserved).
bool hud_solo_quit_button_shown();
// The counter node callbacks of the banner (restart countdown seconds and hundredths).
bool hud_banner_time_cb(struct SprDraw* sprite, uintptr_t user);
