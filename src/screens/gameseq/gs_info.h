// The short tasks of a credit's start and of the battle: the gift of materials "GSOI"
// (INFORMATION), the covering wipe "GSWT" (GAME_START) and the conduct warning "GSHA".
// Tagged tasks (id 80). Main thread only.
#pragma once
#include <cstdint>

#include "ui2d/aet_obj.h"

struct TaskInfo;
struct TouchRegion;
struct PopupWindow;

constexpr uint32_t GSOI_FRAME_LAYOUT = 0x120001;
constexpr uint32_t GSOI_LAYOUT = 0x12000A;
constexpr int GSOI_ITEMS = 10;
constexpr int GSOI_MATERIALS = 35;

struct GsoiItem {
    int32_t material;  // -1 none
    AetSlot obj;
};
struct GsoiWork {
    int32_t state;  // 0..6
    int32_t timer;
    int32_t count;
    float spacing;
    AetSlot slots[7];
    AetSlot ok;
    TouchRegion* ok_region;
    GsoiItem items[GSOI_ITEMS];
    uint8_t timed_out;
    uint8_t wipe_started;
};

// The gift the card carries: how many materials (the screen shows up to 10) and the stage-set
// row 1..38 of the lottery. Nothing in the game flow hands one over yet, so a credit opens
// with no gift; whoever learns the gift pushes it here before INFORMATION opens.
void gsoi_set_gift(int count, int table);
void gsoi_gift_reset();  // no gift, row 1

// The cue of the highest rarity among the drawn materials (rarity 1 when none).
int32_t gsoi_rarity_cue(const int32_t* materials, int n);
// Adds one of each drawn material to the counters (caps: 9999, the 16-bit cap for 29..34;
// a counter at or above its cap stays).
void gsoi_add_materials(uint16_t (&counters)[GSOI_MATERIALS], const int32_t* materials, int n, int special_cap);
// The x position of item i of n.
float gsoi_item_x(float spacing, int i, int n);

TaskInfo* gsoi_open();
GsoiWork* gsoi_work();
void gsoi_init(void* work);
void gsoi_update(void* work);
void gsoi_exit(void* work);
void gsoi_draw(void* work);

TaskInfo* gswt_open();
void gswt_update(void* work);

struct GshaWork {
    int32_t state;
    PopupWindow* notice;
};
extern const char* const GSHA_TEXT;
TaskInfo* gsha_open();
void gsha_init(void* work);
void gsha_update(void* work);
void gsha_exit(void* work);
