// The name keyboard's character pages and the voicing marks: what the name-entry mode
// shows on the 60 keys of a page and how a mark changes the character before it.
#pragma once

constexpr int NAME_KEY_PAGES = 7;
constexpr int NAME_KEYS = 60;

// The 60 labels of page / variant (page 3: of the kanji of reading key `key`). page, key
// and variant are clamped in place (page 0..6, key 0..59, variant 0..count-1); the number
// of variants goes to *count when given. Empty labels are keys without a character.
const char* const* name_key_labels(int& page, int& key, int& variant, int* count);

// The character `ch` with the mark "゛" or "゜" applied, or null when there is no such form
// (or the mark is neither).
const char* name_combine_mark(const char* mark, const char* ch);
