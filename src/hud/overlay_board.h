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

// ---- The board's task side: runs inside the information overlay's update and draw. ----
#include <cstddef>

// One stage entry of the title server's next schedule (12 bytes): four stage ids, a flag
// word (bit 6: flag S), a byte (bit 0: flag C).
struct BoardStageEntry {
    uint8_t stages[4];
    uint32_t flags;
    uint8_t c;
};
// The 60-byte next schedule: entries lower primary, upper primary, lower alternative,
// upper alternative; the change time (seconds since 1970 UTC); the next boundary; whether
// the upper band has its own alternative.
struct BoardNextSchedule {
    BoardStageEntry entry[4];
    int64_t change_time;
    uint16_t boundary;
    uint16_t upper_alt;
};
constexpr size_t BOARD_NEXT_SCHEDULE_SIZE = 60;
// Little-endian, field by field; false (and `out` cleared) when the record is short or its
// boundary lies outside 0..45.
bool info_board_parse_next(const uint8_t* bytes, size_t size, BoardNextSchedule& out);


void info_board_init();
void info_board_exit();
// One overlay update: the system mode, the frame ticks and the real seconds of the frame.
void info_board_update(int system_mode, int ticks, float seconds);
void info_board_draw();

// What the board shows, for tests and the overlay.
enum BoardNode {
    BN_MAP_NOW, BN_MAP_NOW2, BN_MAP_NEXT, BN_MAP_NEXT2, BN_MAP_DATE, BN_CLASS_NOW, BN_CLASS_NOW2,
    BN_CLASS_NEXT, BN_CLASS_NEXT2, BN_EVE_TXT01, BN_EVE_TXT02, BN_EVE_RANK1, BN_EVE_RANK2, BN_EVE_RANK3,
    BN_EVE_RANK4, BN_CHANGE, BN_EVENT_TITLE, BN_FREE_BOTTOM, BN_FREE_CENTER, BN_FREE_TOP, BN_COUNT
};
const std::string& info_board_text(BoardNode node);
int info_board_node_sprite(BoardNode node);
uint32_t info_board_mode_bits();
const char* info_board_slot_comp(int slot);  // the composition a slot shows, or null
int info_board_event_state();
uint16_t info_board_event_id();
float info_board_opacity();
int info_board_current_boundary();
