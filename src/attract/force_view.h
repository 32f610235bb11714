// The faction standings page of the ranking board: the two factions' force points of a
// faction event, two gauges that fill over three seconds, then the verdict with a voice and a
// balloon text. Main thread only.
#pragma once
#include <cstdint>
#include <vector>

#include "attract/rank_view.h"
#include "core/genparam.h"

struct AetObj;
struct SoundRequest;
struct SprDraw;

constexpr int FORCE_ENTRIES = 24;

struct ForceView {
    int32_t state = 0;
    uint16_t event_id = 0;
    uint8_t final = 0;
    uint8_t record[GP_EVENT_SIZE] = {};
    int32_t vova = 0, ziv = 0;
    int32_t leader = 2, vova_result = 1, ziv_result = 1;
    int32_t gauge_timer = 0, gauge_length = 0;
    int32_t shown_vova = 0, shown_ziv = 0;
    float fill_vova = 0, fill_ziv = 0;
    int32_t result_voice = 0;
    float voice_time = 0;
    int32_t hold = 0;
    int32_t flash = 0;
    uint32_t signals = 0;     // bit 1 the intro has played, bit 3 "gau_fla_over" has played
    AetObj* entries[FORCE_ENTRIES] = {};
    EventTitleRec title;
    SoundRequest* gauge_cue = nullptr;
    uint8_t reactions_set = 0, results_shown = 0, balloon_on = 0, under_state = 0;
    int32_t voices_played = 0;  // read by the tests
};

enum : uint32_t { FORCE_SIGNAL_INTRO = 0x2, FORCE_SIGNAL_FLASH_OVER = 0x8 };
constexpr int32_t FORCE_GAUGE_CUE = 0x101A1;

// Node callbacks: the displayed points, and the balloon text (user: final in the low 16 bits,
// leader in the high 16 bits).
bool force_cb_vova(SprDraw* s, uintptr_t view);
bool force_cb_ziv(SprDraw* s, uintptr_t view);
bool force_cb_balloon(SprDraw* s, uintptr_t user);


void force_view_open(ForceView* v, uint16_t event_id);
bool force_view_step(ForceView* v);
bool force_view_gauge(ForceView* v);
void force_view_draw(ForceView* v);
void force_view_close(ForceView* v);
// The balloon text of final x 3 + leader (both clamped).
const char* force_balloon_text(int final, int leader);
// The voices the standings play: the opening lines (running, final) and the six verdicts.
std::vector<int32_t> force_view_voice_ids();
