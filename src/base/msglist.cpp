/*
 * Keeps timed text lines in order of arrival and drops each one when its frame count runs out. The
 * formatting adders build their text in a bounded buffer and all end in msglist_add, which stamps
 * a serial, takes over the pending extra values and points the cursor at the new line. The append
 * and replace calls edit that cursor line, so they belong after an add and do nothing once the
 * line has expired.
 */
#include "base/msglist.h"

#include <cstdarg>
#include <cstdio>

namespace {

// Cuts the result to 255 characters plus terminator; a null format gives an empty text. The caller
// keeps ownership of args and ends it.
std::string format_text(const char* format, va_list args) {
    char buf[MSGLIST_TEXT_BYTES];
    if (!format) return {};
    std::vsnprintf(buf, sizeof buf, format, args);
    return buf;
}

}  // namespace

void msglist_init(MessageList& list) { list = MessageList{}; }

// The serial counter and pending values stay, so a reused list goes on counting, whereas
// msglist_init starts again from 0.
void msglist_free(MessageList& list) {
    list.lines.clear();
    list.lines.shrink_to_fit();
    list.cursor = -1;
    list.read_pos = 0;
}

// Compacts in place: i reads and out writes. With A, B, C and B expired, C moves from slot 2 to 1
// and a cursor of 2 becomes 1.
void msglist_tick(MessageList& list, int frames) {
    size_t out = 0;
    for (size_t i = 0; i < list.lines.size(); ++i) {
        MessageLine& l = list.lines[i];
        l.frames_left -= frames;
        if (l.frames_left <= 0) {
            if (list.cursor == int(i)) list.cursor = -1;
            continue;
        }
        if (list.cursor == int(i)) list.cursor = int(out);
        if (out != i) list.lines[out] = std::move(l);
        ++out;
    }
    list.lines.resize(out);
    if (list.read_pos > out) list.read_pos = out;
}

int32_t msglist_add(const char* text, MessageList& list, int32_t id, int frame_rate) {
    if (++list.serial == 0) list.serial = 1;
    // The new line sets the cursor anyway, but read_pos must step back with the shift, so that the
    // reader's next line stays the same.
    if (list.lines.size() >= size_t(MSGLIST_MAX_LINES)) {
        list.lines.erase(list.lines.begin());
        if (list.read_pos > 0) --list.read_pos;
    }
    MessageLine line;
    line.id = id;
    // 600 frames at the default rate; ticks of 2 frames remove the line on the 300th.
    line.frames_left = frame_rate * 10;
    line.text = text ? text : "";
    for (int k = 0; k < 3; ++k) line.extra[k] = list.pending[k];
    line.serial = list.serial;
    list.lines.push_back(std::move(line));
    list.cursor = int(list.lines.size()) - 1;
    // The extras serve one add only; without this reset the next plain line would inherit them.
    list.pending[0] = -1;
    list.pending[1] = list.pending[2] = 0;
    return list.serial;
}

int32_t msglist_add_printf(MessageList* list, int32_t id, const char* format, ...) {
    if (!list) return 0;
    va_list args;
    va_start(args, format);
    const std::string text = format_text(format, args);
    va_end(args);
    return msglist_add(text.c_str(), *list, id);
}

int32_t msglist_add_ex(MessageList* list, int32_t id, int32_t e0, int32_t e1, int32_t e2, const char* format, ...) {
    if (!list) return 0;
    list->pending[0] = e0;
    list->pending[1] = e1;
    list->pending[2] = e2;
    va_list args;
    va_start(args, format);
    // The text is complete in its own string before the add can evict a line, so an argument may
    // point into the list's own texts.
    const std::string text = format_text(format, args);
    va_end(args);
    return msglist_add(text.c_str(), *list, id);
}

int32_t msglist_add_plain(MessageList* list, const char* format, ...) {
    if (!list) return 0;
    va_list args;
    va_start(args, format);
    const std::string text = format_text(format, args);
    va_end(args);
    return msglist_add(text.c_str(), *list, -1);
}

int32_t msglist_append_printf(va_list args, MessageList& list, const char* format) {
    if (list.cursor < 0 || list.cursor >= int(list.lines.size())) return 0;
    const std::string text = format_text(format, args);
    MessageLine& line = list.lines[size_t(list.cursor)];
    line.text += text;
    if (line.text.size() >= size_t(MSGLIST_TEXT_BYTES)) line.text.resize(MSGLIST_TEXT_BYTES - 1);
    return line.extra[2];
}

int32_t msglist_append(MessageList* list, const char* format, ...) {
    if (!list) return 0;
    va_list args;
    va_start(args, format);
    const int32_t extra = msglist_append_printf(args, *list, format);
    va_end(args);
    return extra;
}

// On "HP 10", position -2 becomes 3 and keeps "HP " before the new text. Positions beyond the end
// clamp to the last character, so a non-empty line always loses at least one.
void msgline_replace_tail(MessageLine& line, int position, const char* text) {
    const int len = int(line.text.size());
    if (len > 0) {
        int at = position;
        if (at < 0) at = len + at < 0 ? 0 : len + at;
        if (at > len - 1) at = len - 1;
        line.text.resize(size_t(at));
    }
    line.text += text ? text : "";
    if (line.text.size() >= size_t(MSGLIST_TEXT_BYTES)) line.text.resize(MSGLIST_TEXT_BYTES - 1);
}

void msglist_replace_tail_printf(va_list args, int position, MessageList& list, const char* format) {
    if (list.cursor < 0 || list.cursor >= int(list.lines.size())) return;
    const std::string text = format_text(format, args);
    msgline_replace_tail(list.lines[size_t(list.cursor)], position, text.c_str());
}

void msglist_replace_tail(int position, MessageList* list, const char* format, ...) {
    if (!list) return;
    va_list args;
    va_start(args, format);
    msglist_replace_tail_printf(args, position, *list, format);
    va_end(args);
}

const char* msglist_first_text(MessageList& list) {
    list.read_pos = 0;
    return msglist_next_text(list);
}

// The pointer belongs to the line's own string: use it before the next add, tick or edit of the
// list.
const char* msglist_next_text(MessageList& list) {
    if (list.read_pos >= list.lines.size()) return nullptr;
    return list.lines[list.read_pos++].text.c_str();
}

const char* msglist_text_from_end(const MessageList& list, int n) {
    if (n < 1 || size_t(n) > list.lines.size()) return nullptr;
    return list.lines[list.lines.size() - size_t(n)].text.c_str();
}
