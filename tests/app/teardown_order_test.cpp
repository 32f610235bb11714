/*
 * Checks the order in which the start-up rows are undone, working on nothing but the row names
 * that the start-up code reports. One test walks a list of pairs whose first row has to go before
 * the second. The other reverses the start-up order, sets the named exceptions aside and expects
 * exactly the teardown order.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/startup.h"

namespace {

// The copies make find, count and == compare text; on the raw pointers they would compare
// addresses.
std::vector<std::string> strings(const std::vector<const char*>& names) { return {names.begin(), names.end()}; }

// Index of the row's first match, or -1 when the order lacks it, so a duplicate goes unnoticed
// here.
int position(const std::vector<std::string>& order, const std::string& row) {
    const auto it = std::find(order.begin(), order.end(), row);
    return it == order.end() ? -1 : int(it - order.begin());
}

}  // namespace

// What must be undone before what, whatever the table's order becomes: a row whose
// teardown uses or flushes what another holds goes first.
TEST(TeardownOrder, UndoesEachRowBeforeWhatItStillUses) {
    const std::vector<std::string> order = strings(startup_teardown_order());
    struct Case {
        const char* first;
        const char* then;
        const char* why;
    };
    const Case cases[] = {
        {"battle set-up", "start-up tasks", "the failed loading's notice is a window of the popup task"},
        {"battle set-up", "model", "the battle's robot loads hold object sets"},
        {"start-up tasks", "field collision", "the stage objects' exit destroys their collision bodies"},
        {"start-up tasks", "scene objects", "the stage objects' exit destroys their scene objects"},
        {"start-up tasks", "effect", "the effect tasks' exits still reach their particles"},
        {"start-up tasks", "sound", "a task's exit may still stop its cues"},
        {"start-up tasks", "bot", "the bots' tasks hold their scripts until they close"},
        {"start-up tasks", "card", "the records the tasks write on their exit are committed"},
        {"card", "board", "the last commit before the board closes the backup memory"},
        {"text", "window", "the text fonts' glyph caches are GL textures"},
        {"ui2d", "window", "the sprite programs and banks are GL objects"},
        {"model", "window", "the object sets' textures are GL objects"},
        {"render", "window", "the renderer's targets and programs are GL objects"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.first) + " before " + c.then + ": " + c.why);
        // A missing first row gives -1, which is below every index and would pass the comparison,
        // so both are asserted present beforehand.
        const int first = position(order, c.first), then = position(order, c.then);
        ASSERT_GE(first, 0);
        ASSERT_GE(then, 0);
        EXPECT_LT(first, then);
    }
}

// The teardown is the start-up backwards, every row with a teardown once, except the
// rows named as undone right after a later one.
TEST(TeardownOrder, IsTheStartUpBackwardsExceptTheNamedRows) {
    const std::vector<std::string> rows = strings(startup_row_names());
    const std::vector<std::string> order = strings(startup_teardown_order());
    struct Later {
        const char* row;
        const char* after;
    };
    const Later later[] = {{"field collision", "start-up tasks"}};

    // Counted separately because position() stops at the first match.
    for (const std::string& r : order) EXPECT_EQ(std::count(order.begin(), order.end(), r), 1) << r;
    for (const Later& l : later) {
        const int at = position(order, l.row);
        // Above 0, not just present: the next check reads the entry before it, and index 0 would
        // wrap round.
        ASSERT_GT(at, 0) << l.row;
        EXPECT_EQ(order[size_t(at) - 1], l.after) << l.row;
    }
    auto is_later = [&](const std::string& r) {
        return std::any_of(std::begin(later), std::end(later), [&](const Later& l) { return r == l.row; });
    };
    std::vector<std::string> backwards;
    // Rows without a teardown are in the start-up list only, so they are dropped here. With rows
    // field collision, X, start-up tasks and the order start-up tasks, field collision, X, both
    // lists become start-up tasks, X.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it)
        if (position(order, *it) >= 0 && !is_later(*it)) backwards.push_back(*it);
    std::vector<std::string> rest;
    for (const std::string& r : order)
        if (!is_later(r)) rest.push_back(r);
    EXPECT_EQ(rest, backwards);
    // Every row of the table that is undone is one of its rows.
    for (const std::string& r : order) EXPECT_GE(position(rows, r), 0) << r;
}
