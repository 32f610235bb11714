// Pieces of the information board (part of the information overlay, layout bank 8
// "aet_advertise.bin"): the stage rotation of a battlefield row, the class lines, the
// ranked events' time windows, the advertising pictures' size class and the board's
// fade on the B button. Main thread only.
#pragma once
#include <cstdint>
#include <string>

constexpr uint32_t INFO_BOARD_LAYOUT = 0x80001;

// One slot of a battlefield row: four stage ids (237 and above: empty).
struct BoardSlot {
    uint8_t stages[4];
    uint8_t several;
    uint8_t flag_s;
    uint8_t flag_c;
};
struct BoardRow {
    BoardSlot slot[2];   // A, B
    uint8_t has_alt;
    uint8_t alternate;   // phase 2: switches between A and B
    uint8_t shown;       // 0 A, 1 B
    int32_t position;    // -1 before the first pick
};
// The next stage id of the row (255: keep the text as it is).
int info_board_next_stage(BoardRow& row);

// Class lines: "クラス" + the class name as a coloured span + "以上" (open-ended), or
// "クラス" + first + "〜" + second. Names and colour indexes come from the caller's class
// table; a position of 46 or more (or no name) is "-" in white.
struct BoardClass {
    const char* name;
    int colour;  // 0..7
};
std::string info_board_class_text(BoardClass first, const BoardClass* second);
uint32_t info_board_class_colour(int position, int colour_index);

// Ranked event windows: one line "%02d:%02d〜%02d:%02d\n" per set window (start >= 0),
// hour in the high byte and minute in the low byte; hours below 7 are shown plus 24.
std::string info_board_rank_windows(const int16_t windows[3][2]);
std::string info_board_rank_names(const int16_t windows[3][2]);

// Advertising pictures: size class by total height (0 none, 1 <= 138, 2 <= 276, 3 more),
// the composition name and which nodes (bottom, centre, top) get the pictures.
int info_board_ad_class(const int* heights, int count);
const char* info_board_ad_comp(int size_class);
void info_board_ad_nodes(int count, int out_node_of_picture[3]);  // 0 bottom, 1 centre, 2 top

// The fade on the B button: shown -> (held 1 s) fading -> hidden; after release the hide
// timer runs down and the board fades back in at 0.3 per second.
struct BoardFade {
    int state = 0;       // 0 shown, 1 fading, 2 hidden
    float opacity = 1.0f;
    float hold = 0;      // seconds the switch has been held while shown
    float hide_timer = 0;
};
void info_board_fade_step(BoardFade& f, bool held, float seconds);
