// The battle-intro caption part of the "as_s*" scenes: the caption slots, the seed-box row
// with its staggered start and the sortie voice. Main thread only.
#pragma once
#include <cstdint>

#include "attract/as_caption_plan.h"

struct AetObj;
struct SprDraw;
struct AutoSceneWork;
struct SeedBoxEntry;

constexpr int CAPTION_SLOTS = 23, CAPTION_BOXES = 10;

struct AsCaptionBox {
    AetObj* obj = nullptr;
    int32_t state = 0;      // 0 waiting, 1 started
    int32_t countdown = 0;  // frames before the box starts
    float x = 0;
};
struct AsCaptionBlock {
    AetObj* captions[CAPTION_SLOTS] = {};
    AsCaptionBox boxes[CAPTION_BOXES];
    int32_t box_count = 0;
    int32_t voice_countdown = 0;
    uint8_t voice_done = 0;
    CaptionInputs inputs;                   // read once at init; the node texts draw from it
    char ticket_lines[CAPTION_TICKETS][160] = {};
    int32_t cues_scheduled = 0;             // read by the tests
    int32_t voice_slot = -1;                // the stream player of the sortie voice
    CaptionLine voice_line{-1, -1};         // the sortie line asked for (read by the tests)
};

// What the captions read of their owners (as_caption_inputs.cpp): the inputs beyond the game
// flow and rule (own side, ace mode, seed count, event titles, rank mission, tickets,
// happenings), and texts of other owners (null: nothing drawn): the event's name or its
// description, the stage's display name and this cabinet's battle music title.
void caption_read_inputs(CaptionInputs* in);
const char* caption_event_text(int32_t event_id, bool description);
const char* caption_stage_name();
const char* caption_music_title();
// A message line of this cabinet's player for the cut-scenes: kind 0 a common (system) line,
// 1 a line of the operator of the player's team, 2 the pilot's own chat line; its text and
// voice (-1 none); false when not found.
bool cabinet_message_line(int kind, int id, char* text, int cap, int32_t* voice);
// The texts the caption nodes draw, by kind 0..30 (the user value).
bool as_caption_text(SprDraw* sprite, uintptr_t kind);
const AsCaptionBlock* caption_live_block();

// Box i of n: its start countdown and its x.
int32_t caption_box_countdown(int i, int n);
int32_t caption_box_x(int i, int n);

void as_caption_init(AutoSceneWork* w);
void as_caption_exec(AutoSceneWork* w);
void as_caption_draw(AutoSceneWork* w);
void as_caption_exit(AutoSceneWork* w);
void caption_install_parts();
