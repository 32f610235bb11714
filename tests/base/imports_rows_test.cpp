// The rows of an imports table: one list installs the real functions and checks them,
// naming each entry left at another function and a table whose rows miss an entry.
#include <gtest/gtest.h>

#include "base/imports_rows.h"

namespace {

int stand_in() { return 0; }
int real_a() { return 1; }
int real_b() { return 2; }

struct Table {
    int (*a)() = stand_in;
    int (*b)() = stand_in;
};

void rows(ImportsRows& r, Table& t, bool forget_b) {
    Table& x = r.table("demo", t);
    r.row("a", x.a, real_a);
    if (!forget_b) r.row("b", x.b, real_b);
}

}  // namespace

TEST(ImportsRows, InstallThenCheckNamesWhatIsNotReal) {
    Table t;
    {
        ImportsRows check(ImportsRows::kCheck);
        rows(check, t, false);
        check.close();
        EXPECT_EQ(check.entries(), 2);
        EXPECT_EQ(check.real(), 0);
        EXPECT_EQ(check.not_real(), (std::vector<std::string>{"demo.a", "demo.b"}));
    }
    ImportsRows install(ImportsRows::kInstall);
    rows(install, t, false);
    EXPECT_EQ(t.a(), 1);
    EXPECT_EQ(t.b(), 2);
    {
        ImportsRows check(ImportsRows::kCheck);
        rows(check, t, false);
        check.close();
        EXPECT_EQ(check.tables(), 1);
        EXPECT_EQ(check.real(), 2);
        EXPECT_TRUE(check.not_real().empty());
    }
    t.b = stand_in;  // put back by someone
    ImportsRows check(ImportsRows::kCheck);
    rows(check, t, true);  // and its row forgotten
    check.close();
    EXPECT_EQ(check.real(), 1);
    EXPECT_EQ(check.not_real(), (std::vector<std::string>{"demo: 2 entries, 1 rows"}));
}

// A neutral answer (no call of the owner's yet) is counted and named apart, never as
// real; replaced by something else it is named as not what it should be.
TEST(ImportsRows, NeutralAnswersAreCountedApartFromRealOnes) {
    Table t;
    auto rows_with_neutral = [](ImportsRows& r, Table& x) {
        Table& y = r.table("demo", x);
        r.row("a", y.a, real_a);
        r.neutral_row("b", y.b, stand_in);
    };
    ImportsRows install(ImportsRows::kInstall);
    rows_with_neutral(install, t);
    ImportsRows check(ImportsRows::kCheck);
    rows_with_neutral(check, t);
    check.close();
    EXPECT_EQ(check.entries(), 2);
    EXPECT_EQ(check.real(), 1);
    EXPECT_EQ(check.neutral(), 1);
    EXPECT_EQ(check.neutral_names(), (std::vector<std::string>{"demo.b"}));
    EXPECT_TRUE(check.not_real().empty());

    const Table defaults{real_a, stand_in};
    Table d = defaults;
    ImportsRows by_defaults(ImportsRows::kCheck);
    by_defaults.table_of_defaults("defaults", d, defaults, {{1, "b"}});
    d.b = real_b;   // a test left another function in the neutral entry
    ImportsRows changed(ImportsRows::kCheck);
    changed.table_of_defaults("defaults", d, defaults, {{1, "b"}});
    by_defaults.close();
    changed.close();
    EXPECT_EQ(by_defaults.real(), 1);
    EXPECT_EQ(by_defaults.neutral_names(), (std::vector<std::string>{"defaults.b"}));
    EXPECT_EQ(changed.neutral(), 0);
    EXPECT_EQ(changed.not_real(), (std::vector<std::string>{"defaults.b"}));
}
