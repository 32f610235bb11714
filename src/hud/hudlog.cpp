// Message-log lines: a small array kept oldest first.
#include "hud/hudlog.h"

#include <cstring>

#include "hud/feed_text.h"

void msglog_init(HudLog* log, int capacity) {
    if (!log) return;
    std::memset(log, 0, sizeof *log);
    log->next_id = 1;
    log->capacity = capacity >= 1 && capacity <= HUDLOG_LINES ? capacity : HUDLOG_LINES;
}

void msglog_free(HudLog* log) { msglog_init(log, log ? log->capacity : 0); }

// Survivors are copied down over expired lines in the same pass, which keeps them oldest first.
// The cursor is pulled back when the list shrinks below it, so msglog_next_line ends instead of
// reading a stale slot.
void msglog_step(HudLog* log, float frames) {
    if (!log) return;
    int kept = 0;
    for (int i = 0; i < log->count; ++i) {
        HudLogLine& l = log->lines[i];
        l.remain -= frames;
        if (l.remain <= 0) continue;
        if (kept != i) log->lines[kept] = l;
        ++kept;
    }
    log->count = kept;
    if (log->cursor > kept) log->cursor = kept;
}

int32_t msglog_add_line_ctx(HudLog* log, const char* text, int32_t a, int32_t b, int32_t c, int32_t d) {
    if (!log) return 0;
    const int cap = log->capacity >= 1 && log->capacity <= HUDLOG_LINES ? log->capacity : HUDLOG_LINES;
    if (log->count >= cap) {
        const int drop = log->count - cap + 1;
        std::memmove(&log->lines[0], &log->lines[drop], sizeof(HudLogLine) * size_t(log->count - drop));
        log->count -= drop;
    }
    HudLogLine& l = log->lines[log->count++];
    // Keeps 0 free as the "no line" id that msglog_find rejects. A log that is all zero bytes
    // works too: it starts at id 1 with the full capacity.
    if (log->next_id <= 0) log->next_id = 1;
    l.id = log->next_id++;
    l.ctx[0] = a;
    l.ctx[1] = b;
    l.ctx[2] = c;
    l.ctx[3] = d;
    l.remain = HUDLOG_LINE_FRAMES;
    feed_copy_cut(l.text, text ? text : "", HUDLOG_TEXT);
    return l.id;
}

int32_t msglog_add_line(HudLog* log, const char* text) { return msglog_add_line_ctx(log, text, 0, 0, 0, 0); }

const char* msglog_first_line(HudLog* log, int n) {
    if (!log || log->count == 0) return nullptr;
    if (n < 1) n = 1;
    log->cursor = n >= log->count ? 0 : log->count - n;
    return log->lines[log->cursor++].text;
}

const char* msglog_next_line(HudLog* log) {
    if (!log || log->cursor >= log->count) return nullptr;
    return log->lines[log->cursor++].text;
}

int msglog_find(const HudLog* log, int32_t id) {
    if (!log || id == 0) return -1;
    for (int i = 0; i < log->count; ++i)
        if (log->lines[i].id == id) return i;
    return -1;
}
