// The logo screen (task 15): in system mode 3 three logo compositions play one after the
// other (the maker's, the studio's, the font licence notice) with the board identity under
// the first; in system mode 5 the logo movie plays through the movie task. The mode
// handler polls logo_is_done. Main thread only.
#pragma once
#include <cstdint>

#include "ui2d/aet_obj.h"

struct LogoWork {
    int32_t form;  // 0 logo movie, 1 logo compositions
    int32_t busy;
    int32_t start;
    int32_t step;
    uint8_t maker_logo;
    int32_t countdown;
    AetObj* composition;
    int32_t start_timer;
};

constexpr int kLogoTaskId = 15;
constexpr uint32_t kLogoLayout = 0x30000;  // layout bank 3 entry 0
constexpr int kLogoLayoutBank = 3;
constexpr int kLogoSpriteBank = 4;
constexpr float kLogoLayer = 7.0f;
constexpr int kLogoMovie = 2;


void logo_task_open();
LogoWork* logo_start(int kind);
bool logo_is_done();
LogoWork* logo_work();

void logo_init(void* work);
void logo_update(void* work);
void logo_exit(void* work);
void logo_draw(void* work);
