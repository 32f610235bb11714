// On-screen debug console: two 16 KB arenas of text records that main-thread code
// prints into with the attributes of text layer 1; the debug overlay draws one
// buffer (the console index) while the other (index + 1, modulo 2) fills, and
// swaps them once per frame. Printing never allocates; a full arena drops text.
// Prints only while the console is on (bit 1 of the debug flags).
#pragma once
#include <cstdarg>
#include <cstdint>

constexpr int CON_ARENA_BYTES = 16384;
constexpr int CON_RECORD_HEADER = 44;  // bytes before the text

// One record as the overlay reads it.
struct ConRecordView {
    float x, y;
    uint32_t color;
    float char_w, char_h;
    float scale_x, scale_y;
    uint32_t backdrop;
    uint8_t level, shadow;
    uint16_t font;
    uint32_t flags;
    const char* text;
    uint32_t bytes;  // record size in the arena
};

void con_init();
void con_free();  // frees both arenas (the program's end, after the log closes)
int con_puts(const char* text);
int con_printf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
int con_vprintf(const char* fmt, va_list ap);
void con_printf_at(float column, float row, const char* fmt, ...) __attribute__((format(printf, 3, 4)));
void con_locate_cell(float column, float row);
void con_locate_line(float line);
float con_get_x();
float con_get_y();
void con_set_color(uint32_t argb);
void con_get_char_size(float* w, float* h);
void con_set_font(int font);
void con_draw_backdrop();
// Rows of console text that the dark panel behind a console page covers (the text
// printer's panel reads it for its height). Negative or non-finite values read as 0.
float con_line_count();
void con_set_line_count(float lines);

// For the overlay: the index it draws, the records of a buffer, and the reset after
// drawing. The filled buffer is (con_get_index() + 1) % 2.
int con_get_index();
void con_set_index(int index);
// Reads the record at *pos of buffer b and advances *pos; false at the end.
bool con_next_record(int b, uint32_t* pos, ConRecordView* out);
void con_reset_buffer(int b);
uint32_t con_bytes_used(int b);
// The lowest level a record of buffer b needs to be drawn.
int con_threshold(int b);
// Copies the carried text state (sizes, scales, colours, flag bytes, font, threshold)
// of buffer `from` into buffer `to`, so printing continues where it left off.
void con_carry_state(int from, int to);
