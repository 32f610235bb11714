// The event screens' shared frame: the operator who talks while a voice line plays, the
// speech balloon and title plate by screen number, the player's plate, ribbon marks and the
// next button with its dimming overlay, and the flag protocol between frame and screens.
#pragma once
#include <cstdint>

#include "ui2d/aet_obj.h"

struct EmblemInst;
struct SevsWork;
struct SprDraw;
struct TouchRegion;

// The flag protocol: set by the screen (S), by the frame (F).
enum : uint32_t {
    SEVS_F_START = 0x01,     // S: the button and overlay restart their loop
    SEVS_F_INACTIVE = 0x02,  // S/F: touches are ignored
    SEVS_F_DIM = 0x04,       // S: the overlay is drawn opaque
    SEVS_F_END = 0x08,       // S: the button leaves by itself
    SEVS_F_DONE = 0x10,      // F: the button's animation has finished (or there is none)
    SEVS_F_PRESSED = 0x40,   // F: pressed in this frame
    SEVS_F_ACCEPTED = 0x80,  // S: the screen has finished with the frame
    SEVS_F_LATCHED = 0x100,  // F: the press is latched until the next start
};

constexpr int SEVS_FRAME_PARTS = 9, SEVS_RIBBON_MARKS = 12;

struct SevsFrame {
    AetSlot parts[SEVS_FRAME_PARTS] = {};
    AetSlot ribbons[SEVS_RIBBON_MARKS] = {};
    AetSlot next = {}, black = {};
    TouchRegion* next_region = nullptr;  // "t_01"
    uint8_t enabled = 0;
    uint32_t flags = 0;
    uint16_t ribbon_counts[3] = {};
    EmblemInst* emblem = nullptr;  // counted reference to the owner's emblem
    TouchRegion* operator_region = nullptr;  // "t_op"
    char name[64] = {};
    char title[114] = {};
    int32_t shown_screen = -1;  // the speech balloon's screen number
};

void sevs_frame_construct(SevsFrame* f);
void sevs_frame_destruct(SevsFrame* f);
void sevs_frame_setup(SevsFrame* f, SevsWork* w);
void sevs_frame_update(SevsFrame* f, SevsWork* w);
void sevs_frame_draw(SevsFrame* f);
void sevs_frame_release(SevsFrame* f);
void sevs_plate_setup(SevsWork* w, AetSlot* part0, SevsFrame* f);
void sevs_plate_set_scramble_rank(AetSlot* part0, uint16_t rank, uint16_t sub_rank);
void sevs_frame_award_ribbons(const uint16_t counts[3], SevsFrame* f, bool play);

// The balloon's sentence and the title sprite of a screen number (below 0: entry 0, above
// 9: entry 9).
const char* sevs_speech_text(int screen);
uint32_t sevs_title_sprite_of(int screen);

// Node callbacks of the frame.
bool sevs_speech_node(SprDraw* s, uintptr_t screen);
bool sevs_title_sprite(SprDraw* s, uintptr_t sprite);
bool sevs_avatar_node(SprDraw* s, uintptr_t value);   // key low 16 bits, style upper word
bool sevs_emblem_node(SprDraw* s, uintptr_t frame);
bool sevs_class_icon_node(SprDraw* s, uintptr_t cls);
bool sevs_level_node(SprDraw* s, uintptr_t level);
bool sevs_difficulty_node(SprDraw* s, uintptr_t band);
bool sevs_rank_icon_node(SprDraw* s, uintptr_t value);
bool sevs_rank_icon_plain_node(SprDraw* s, uintptr_t value);
bool sevs_ribbon_counts_node(SprDraw* s, uintptr_t frame);
bool sevs_number_text(SprDraw* s, uintptr_t value);
// Its value points to a record: has icon, icon sprite, event name text.
struct SevsEventTitle {
    uint8_t has_icon = 0;
    int32_t icon = -1;
    const char* name = nullptr;
};
bool sevs_event_name_or_icon(SprDraw* s, uintptr_t title);
