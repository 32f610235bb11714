// The short tasks of a credit's start and of the battle: the gift of materials "GSOI"
// (INFORMATION), the covering wipe "GSWT" (GAME_START) and the conduct warning "GSHA".
// Tagged tasks (id 80). Main thread only.
#pragma once
#include <cstdint>
#include <functional>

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

// The gift settings and the material table as the screen reads them (defaults: no gift,
// the customise counter records).
struct GsoiLinks {
    std::function<int()> gift_count;
    std::function<int()> gift_table;  // the stage-set row 1..38 of the lottery
    std::function<int(int material)> rarity;  // 1..7
    std::function<int(int table)> pick;       // a material of the lottery
};
GsoiLinks& gsoi_links();
void gsoi_links_reset();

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
