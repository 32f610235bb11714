// The timed message list: lines age out, the list is bounded, and formatted text stays
// within a line's bytes.
#include <gtest/gtest.h>

#include <cstdarg>
#include <string>

#include "base/msglist.h"

// Formats text into a timed list and reads it back as strings. Adding a line with msglist_add_ex
// makes it the cursor line, which later appends and tail replacements change until it ages out. A
// successful append returns the last number given to msglist_add_ex, so 0 is the answer when there
// is no cursor. Lists are set up with msglist_init before use.
TEST(MessageList, LinesLiveTenSecondsAndTheListIsBounded) {
    MessageList list;
    msglist_init(list);
    EXPECT_EQ(msglist_append(&list, "%s", "x"), 0);  // no line yet: nothing
    EXPECT_TRUE(list.lines.empty());
    msglist_add_ex(&list, 7, 1, 2, 3, "%s took %s", "Player%s%n", "B");  // names are arguments
    EXPECT_STREQ(msglist_text_from_end(list, 1), "Player%s%n took B");
    EXPECT_EQ(msglist_append(&list, "!"), 3);
    EXPECT_STREQ(msglist_first_text(list), "Player%s%n took B!");
    // After 599 ticks the line is still there, and the 600th removes it: ten seconds at 60 ticks a
    // second.
    for (int i = 0; i < 599; ++i) msglist_tick(list);
    EXPECT_EQ(list.lines.size(), 1u);
    msglist_tick(list);
    EXPECT_TRUE(list.lines.empty());
    EXPECT_EQ(msglist_append(&list, "late"), 0);  // the cursor went with its line

    for (int i = 0; i < MSGLIST_MAX_LINES + 5; ++i) msglist_add_plain(&list, "%d", i);
    EXPECT_EQ(list.lines.size(), size_t(MSGLIST_MAX_LINES));
    EXPECT_STREQ(msglist_first_text(list), "5");  // the oldest went
    EXPECT_STREQ(msglist_text_from_end(list, 1), "68");
    EXPECT_EQ(msglist_text_from_end(list, MSGLIST_MAX_LINES + 1), nullptr);
    EXPECT_EQ(msglist_add_plain(nullptr, "x"), 0);
    msglist_free(list);
}

namespace {
// A caller that forwards its own arguments, as the HUD's notice feeds do.
int32_t forward_append(MessageList& list, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const int32_t extra = msglist_append_printf(args, list, format);
    va_end(args);
    return extra;
}
void forward_replace(MessageList& list, int position, const char* format, ...) {
    va_list args;
    va_start(args, format);
    msglist_replace_tail_printf(args, position, list, format);
    va_end(args);
}
}  // namespace

TEST(MessageList, ForwardedArgumentsFormatIntoTheCursorLineWithinItsBytes) {
    MessageList list;
    msglist_init(list);
    EXPECT_EQ(forward_append(list, "%d", 5), 0);  // no cursor: nothing
    forward_replace(list, 0, "%d", 5);
    EXPECT_TRUE(list.lines.empty());
    msglist_add_ex(&list, 1, 0, 0, 9, "%s", "Team 0");
    EXPECT_EQ(forward_append(list, " %s %d", "took", 3), 9);
    EXPECT_STREQ(msglist_text_from_end(list, 1), "Team 0 took 3");
    // Position -1 counts back from the end, so the final "3" is overwritten by "4!".
    forward_replace(list, -1, "%c%s", '4', "!");
    EXPECT_STREQ(msglist_text_from_end(list, 1), "Team 0 took 4!");
    const std::string longname(400, 'n');
    forward_append(list, "%s", longname.c_str());
    // The 400 characters are cut so that the text ends one byte short of the limit, which leaves
    // room for a terminator.
    EXPECT_EQ(list.lines.back().text.size(), size_t(MSGLIST_TEXT_BYTES - 1));
    msglist_free(list);
}

TEST(MessageList, ReplaceTailPositions) {
    // With six characters, 3 keeps "abc" and -2 keeps 6 - 2 = 4 of them. Position 10 is held to
    // the last character, so one is still replaced, and -10 is held to the start.
    const struct {
        int pos;
        const char* want;
    } cases[] = {{3, "abcXY"}, {-2, "abcdXY"}, {10, "abcdeXY"}, {-10, "XY"}};
    for (const auto& c : cases) {
        MessageLine line;
        line.text = "abcdef";
        msgline_replace_tail(line, c.pos, "XY");
        EXPECT_EQ(line.text, c.want) << c.pos;
    }
    MessageLine empty;
    msgline_replace_tail(empty, 3, "XY");
    EXPECT_EQ(empty.text, "XY");
    MessageList list;
    msglist_init(list);
    msglist_add_printf(&list, 1, "%s", "abcdef");
    msglist_replace_tail(3, &list, "%d", 42);
    EXPECT_STREQ(msglist_text_from_end(list, 1), "abc42");
}
