// Speech balloons over robots: a communication message shows for three seconds above the
// sender's robot (in a fixed place for the own player). Each player record owns one
// SpeechBalloon; the player update advances it and registers it each frame with the list
// task (66), which draws the registered balloons farthest first. Main thread only.
#pragma once
#include <cstdint>
#include <vector>

#include "ui2d/aet_obj.h"

constexpr int kBalloonTaskId = 66;
constexpr uint32_t BALLOON_LAYOUT = 0x2001E;
constexpr int32_t BALLOON_CUE = 65603;

struct SpeechBalloon {
    int32_t player = -1;
    char text[128] = {};
    int32_t timer = 0;
    int32_t age = 0;
    float anchor[3] = {};
    float screen[3] = {};
    AetObj* balloon = nullptr;
    AetObj* flash = nullptr;
    int32_t variant = -1;  // -1 none, 0 near, 1 far, 2 own
    uint8_t own = 0;
    int32_t relation = 0;  // 0 friend, 1 enemy
    int32_t addressee = -1;
    float opacity = 1.0f, flash_opacity = 1.0f;
};

struct SpeechBalloonListWork {
    std::vector<SpeechBalloon*>* pending;
    std::vector<SpeechBalloon*>* drawing;
};

// The balloon's width for its text: the text printer's font 10 at 10 x 10.
float speech_balloon_text_width(const char* text);

bool speech_balloon_list_task_open();
void speech_balloon_list_init(void* work);
void speech_balloon_list_update(void* work);
void speech_balloon_list_exit(void* work);
void speech_balloon_list_draw(void* work);
const std::vector<SpeechBalloon*>* speech_balloon_drawing();  // null without the task

bool speech_balloon_create(SpeechBalloon** out, int player);
void speech_balloon_destroy(SpeechBalloon** record);
// The received text goes through the markup cleaning (control bytes and broken UTF-8
// dropped) and is cut to 127 bytes at a character boundary.
bool speech_balloon_set_text(const char* text, SpeechBalloon* b, int addressee);
void speech_balloon_update(SpeechBalloon* b, const float anchor[3], bool show);
bool speech_balloon_register(SpeechBalloon* b);
bool speech_balloon_unregister(SpeechBalloon* b);
void speech_balloon_draw(SpeechBalloon* b);
bool speech_balloon_farther(const SpeechBalloon* a, const SpeechBalloon* b);
// The balloon and flash compositions of a variant and relation (null when none).
const char* speech_balloon_comp(int variant, int relation, bool flash);
bool speech_balloon_cb_text(struct SprDraw* sprite, uintptr_t record);
