// The NG-word filter: finds a prohibited word or reserved label in a typed or received
// text after folding width, kana, case, numerals, voicing marks, dashes and symbols,
// and returns the piece of the text as typed. The word list is the venue server's when
// one was fetched, else the built-in one.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

using NgWordList = std::vector<std::u16string>;

struct NgWordFilter;
NgWordFilter* ngword_filter_get();  // built on first use
void ngword_filter_destroy();

// The matched piece of `text` (UTF-8), empty when nothing matched. With a match and a
// range, range[0]/range[1] are the byte offsets of its first occurrence in `text`.
std::string ngword_find(const char* text, int32_t range[2]);
std::string ngword_find_in_list(const char* text, const NgWordList& words);
void ngword_fetched_words(NgWordList* out);
bool ngword_is_blank(const char* text);
std::string ngword_normalize_text(const char* text);

// The fetch of the venue server's list, once per frame from the network task.
void ngword_fetch_now();
void ngword_fetch_step();
// Replaces the fetched text (the list as the server sends it, without its version).
void ngword_set_fetched_text(const std::string& text);
void ngword_fetch_reset();
int ngword_fetch_state();
int ngword_fetch_status();

// UTF-16 helpers of the filter, exposed for the name screens and tests.
std::u16string ngword_utf16(const char* text, size_t max_units = 256);
std::string ngword_utf8(const std::u16string& text);
// Folds `text` through every table; `map` (when given) receives, per output unit, its
// position in `text`.
std::u16string ngword_normalize(const std::u16string& text, std::vector<uint16_t>* map);
