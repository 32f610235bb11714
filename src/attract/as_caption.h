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
};

// The neighbours the captions read (null: the answer beside each).
struct CaptionLinks {
    // The rule and flow conditions of the seed-box row: rule flags (null: 0).
    uint32_t (*rule_flags)() = nullptr;
    int (*seed_boxes)(SeedBoxEntry* out, int cap) = nullptr;  // null: no list
    // A message line (kind 0 common, 1 team of this cabinet's player) with its text and
    // voice (-1 none); false when not found (null: the sortie line is never found).
    bool (*line)(int kind, int id, char* text, int cap, int32_t* voice) = nullptr;
    // The rest of the captions' inputs, over what the game flow and rule give (null: the
    // mission, tickets, happenings, event titles, stage and levels read as none).
    void (*inputs)(CaptionInputs* in) = nullptr;
    // Texts of other owners (null or null answer: nothing drawn): the event's name (or its
    // description), the stage's display name and this cabinet's battle music title.
    const char* (*event_text)(int32_t event_id, bool description) = nullptr;
    const char* (*stage_name)() = nullptr;
    const char* (*music_title)() = nullptr;
};
// The texts the caption nodes draw, by kind 0..30 (the user value).
bool as_caption_text(SprDraw* sprite, uintptr_t kind);
const AsCaptionBlock* caption_live_block();
void caption_set_links(const CaptionLinks& links);
const CaptionLinks& caption_links();

// Box i of n: its start countdown and its x.
int32_t caption_box_countdown(int i, int n);
int32_t caption_box_x(int i, int n);

void as_caption_init(AutoSceneWork* w);
void as_caption_exec(AutoSceneWork* w);
void as_caption_draw(AutoSceneWork* w);
void as_caption_exit(AutoSceneWork* w);
void caption_install_parts();
