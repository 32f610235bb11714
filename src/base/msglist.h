// The timed message list: text lines that disappear ten seconds after they were added,
// read from the oldest or from the newest. The battle notices (the recon facilities'
// capture notices among them) keep their lines in one. Formats are constants; names and
// other texts go in as arguments. The list is bounded: a line beyond the limit drops the
// oldest. Main thread only.
#pragma once
#include <cstdarg>
#include <cstdint>
#include <string>
#include <vector>

#if defined(__GNUC__)
#define QVD_PRINTF(f, a) __attribute__((format(printf, f, a)))
#else
#define QVD_PRINTF(f, a)
#endif

constexpr int MSGLIST_MAX_LINES = 64;
constexpr int MSGLIST_TEXT_BYTES = 256;

struct MessageLine {
    int32_t id = -1;
    int32_t frames_left = 0;
    std::string text;
    int32_t extra[3] = {-1, 0, 0};
    int32_t serial = 0;
};

struct MessageList {
    std::vector<MessageLine> lines;  // oldest first
    int cursor = -1;                 // index of the last line added, -1 none
    int32_t pending[3] = {-1, 0, 0};
    int32_t serial = 0;
    size_t read_pos = 0;  // iteration from the oldest line
};

void msglist_init(MessageList& list);
void msglist_free(MessageList& list);
// Counts every line down by `frames` (the frame count of this update); lines at 0 or
// below go.
void msglist_tick(MessageList& list, int frames = 1);
// Adds a line (ten seconds at `frame_rate`); returns its serial (never 0).
int32_t msglist_add(const char* text, MessageList& list, int32_t id, int frame_rate = 60);
int32_t msglist_add_printf(MessageList* list, int32_t id, const char* format, ...) QVD_PRINTF(3, 4);
int32_t msglist_add_ex(MessageList* list, int32_t id, int32_t e0, int32_t e1, int32_t e2, const char* format, ...)
    QVD_PRINTF(6, 7);
int32_t msglist_add_plain(MessageList* list, const char* format, ...) QVD_PRINTF(2, 3);
// Appends to the cursor line; answers its third extra value (0 without a cursor).
int32_t msglist_append_printf(va_list args, MessageList& list, const char* format) QVD_PRINTF(3, 0);
int32_t msglist_append(MessageList* list, const char* format, ...) QVD_PRINTF(2, 3);
// In the cursor line, the text from `position` on (negative: from the end) is replaced.
void msglist_replace_tail_printf(va_list args, int position, MessageList& list, const char* format) QVD_PRINTF(4, 0);
void msglist_replace_tail(int position, MessageList* list, const char* format, ...) QVD_PRINTF(3, 4);
void msgline_replace_tail(MessageLine& line, int position, const char* text);
const char* msglist_first_text(MessageList& list);
const char* msglist_next_text(MessageList& list);
const char* msglist_text_from_end(const MessageList& list, int n);  // 1 = newest
