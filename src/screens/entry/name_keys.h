// The name keyboard's character pages and the voicing marks: what the name-entry mode
// shows on the 60 keys of a page and how a mark changes the character before it.
#pragma once
#include <cstdint>

constexpr int NAME_KEY_PAGES = 7;
constexpr int NAME_KEYS = 60;

// The 60 labels of page / variant (page 3: of the kanji of reading key `key`). page, key
// and variant are clamped in place (page 0..6, key 0..59, variant 0..count-1); the number
// of variants goes to *count when given. Empty labels are keys without a character.
const char* const* name_key_labels(int& page, int& key, int& variant, int* count);

// The character `ch` with the mark "゛" or "゜" applied, or null when there is no such form
// (or the mark is neither).
const char* name_combine_mark(const char* mark, const char* ch);

// The ten cells of a name being typed, the cursor and the length.
struct NameCells {
    const char* cells[10] = {};
    int cursor = 0;
    int length = 0;
};
// Inserts a key label at the cursor, or combines a voicing mark with the character before.
void name_insert_char(NameCells& n, const char* label);
void name_delete_char(NameCells& n);
// The name: the cells 0 .. length-1 that are not empty, joined (at most cap-1 bytes, cut
// before a character that does not fit).
void name_rebuild(char* out, int cap, const NameCells& n);
// The fourteen function keys' enable bytes for a page, variant and the cells.
void name_key_enables(uint8_t (&enables)[14], int page, int variant, int variant_count, const NameCells& n);
// The name a time-out registers: "Soldier" and a number 1..999 from the game generator.
void name_default(char* out, int cap);
