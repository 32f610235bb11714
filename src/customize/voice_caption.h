// Captions of the spoken lines: the caption record of a packed voice id gives the
// string-table text shown under the line. A voice of the message database's lines takes
// that line's text; an installed table (a copy is kept) comes first, for voices the
// database does not speak. Main thread only.
#pragma once
#include <cstdint>

struct VoiceCaption {
    uint32_t voice = 0;    // packed voice id
    uint32_t text_id = 0;  // string-table id of the caption
};
constexpr int VOICE_CAPTION_MAX = 4096;

// Replaces the table (rows beyond VOICE_CAPTION_MAX are dropped and logged; null or 0 rows
// empties it). The first row of a voice wins.
void voice_caption_install(const VoiceCaption* rows, int count);
// Null: no caption. A record from the message database stays valid until the next call.
const VoiceCaption* voice_caption_find(uint32_t voice);
// The caption text of a voice (null: no record, or its text is missing).
const char* voice_caption_text(uint32_t voice);
