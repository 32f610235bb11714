// The battle HUD's message-log widget: a short list of text lines, each shown for ten
// seconds and then dropped; a full log lets its oldest line go to take a new one. The
// event, chat and notice logs of the notice feed are three of them. Main thread only.
#pragma once
#include <cstdint>

constexpr int HUDLOG_LINES = 16;       // lines kept at most
constexpr int HUDLOG_TEXT = 256;       // bytes of a line, the terminator included
constexpr float HUDLOG_LINE_FRAMES = 600.0f;  // 10 s at 60 frames

struct HudLogLine {
    int32_t id;        // never 0
    int32_t ctx[4];    // the poster's context words
    float remain;      // frames left
    char text[HUDLOG_TEXT];
};

struct HudLog {
    HudLogLine lines[HUDLOG_LINES];  // oldest first
    int32_t count;
    int32_t next_id;
    int32_t cursor;    // the line iteration's next index
    int32_t capacity;  // 1..HUDLOG_LINES
};

// capacity 0 (or out of range) keeps HUDLOG_LINES.
void msglog_init(HudLog* log, int capacity = 0);
void msglog_free(HudLog* log);
// Subtracts `frames` from each line's time and removes the lines that ran out.
void msglog_step(HudLog* log, float frames);
// Adds a line at the newest end (cut at a character boundary); returns its id, 0 for a
// null log.
int32_t msglog_add_line(HudLog* log, const char* text);
int32_t msglog_add_line_ctx(HudLog* log, const char* text, int32_t a, int32_t b, int32_t c, int32_t d = 0);
// The text of the n-th newest line (the oldest when fewer), null for an empty log; then
// msglog_next_line walks to the newer lines, null at the end.
const char* msglog_first_line(HudLog* log, int n);
const char* msglog_next_line(HudLog* log);
// The index (0 oldest) of the line with that id, -1 when it has gone.
int msglog_find(const HudLog* log, int32_t id);
