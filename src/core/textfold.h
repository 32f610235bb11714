// The built-in prohibited-word list and the text-folding tables of the name filter.
// The filter (network-service side) owns the matching rules; this module only holds
// the start-up data and a helper that applies one table.
#pragma once
#include <string>

struct FoldPair {
    const char* from;
    const char* to;
};

struct FoldTable {
    const FoldPair* pairs;
    int count;
};

enum FoldTableId {
    FOLD_HALFWIDTH,
    FOLD_HIRAGANA,
    FOLD_UPPER,
    FOLD_DIGITS,
    FOLD_VOICED,
    FOLD_REMOVED,
    FOLD_DASHES,
    FOLD_TABLE_COUNT
};

extern const FoldTable fold_tables[FOLD_TABLE_COUNT];

// Replaces every occurrence of each entry's `from` by its `to`, scanning the text
// once from the left and trying the table's entries in order at each position.
std::string fold_apply(const FoldTable& table, const std::string& text);

// The built-in word list, copied in order into the filter's word set at start-up.
extern const char* const builtin_ng_words[];
extern const int builtin_ng_word_count;
extern const char* const ng_long_vowel_mark;  // "ー"
