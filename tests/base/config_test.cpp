// Configuration store: syntax cases (as tables of text -> stored entries), value
// conversions, and the cursor-style queries.
#include "base/config.h"

#include <sys/stat.h>

#include <cstring>

#include "base/file_test_util.h"

namespace {

using Entries = std::map<std::string, std::vector<std::string>>;

// Owns one ConfigStore for the length of a test, so that parsing, lookups and conversions each
// start from an empty store. The text constructor runs the default one first, because
// config_parse_text takes the store pointer itself and needs a store to be there already. The
// syntax tests then look straight into the entries map, while the query tests pass the address of
// s as a handle, since has_key leaves a cursor in the store that the reader calls use. Only the
// file test works on the shared store behind config_holder, and it destroys that store itself.
struct Store {
    ConfigStore* s = nullptr;
    Store() { config_store_reset(&s); }
    explicit Store(const std::string& text) : Store() { parse(text); }
    ~Store() { config_store_destroy(&s); }
    void parse(const std::string& text) { config_parse_text(text.data(), s, text.size()); }
};

// Only the entries named in `want` are compared; `absent` must not exist.
struct SyntaxCase {
    const char* what;
    // A std::string carries its own length, so a case can hold a NUL byte in the middle of the
    // text.
    std::string text;
    Entries want;
    std::vector<std::string> absent;
};

// Derived entries share the map with the values. "#" plus the key holds the element count per
// depth, "?" plus key and label holds the positions of that label, and a nested list is stored as
// "$" references to its rows. For M = { {1, 2}, {3, 4, 5} }, M holds "$M{0}" and "$M{1}", and #M
// holds 2 and 3. An empty element counts when a value follows it, but a trailing comma adds none:
// "{ , 1 }" has two elements and "{ 1, }" has one.
TEST(ConfigSyntax, StatementsListsLabelsAndComments) {
    const SyntaxCase cases[] = {
        {"repeated key appends", "A = 1\nA = 2\n", {{"A", {"1", "2"}}, {"#A", {"1"}}}, {}},
        {"nested lists", "M = { {1, 2}, {3, 4, 5} }",
         {{"M", {"$M{0}", "$M{1}"}}, {"M{0}", {"1", "2"}}, {"M{1}", {"3", "4", "5"}}, {"#M", {"2", "3"}},
          {"#M{0}", {"2"}}, {"#M{1}", {"3"}}}, {}},
        {"empty middle element", "L = { 1, , 3 }", {{"L", {"1", "", "3"}}}, {}},
        {"empty first element", "L = { , 1 }", {{"L", {"", "1"}}}, {}},
        {"trailing comma", "L = { 1, }", {{"L", {"1"}}, {"#L", {"1"}}}, {}},
        {"labels", "S = { red: 10, blue: 20 }", {{"S", {"10", "20"}}, {"?S.red", {"0"}}, {"?S.blue", {"1"}}}, {}},
        {"label in nested list", "T = { {x: 1, 2}, {3, x: 4} }",
         {{"?T.x", {"0", "1"}}, {"?T{0}.x", {"0"}}, {"?T{1}.x", {"1"}}, {"T{1}", {"3", "4"}}}, {}},
        {"quoted value keeps everything", "Q = \"a b/c // # d\"\n", {{"Q", {"a b/c // # d"}}}, {}},
        {"quoted value spans lines", "Q = \"one\ntwo\"", {{"Q", {"one\ntwo"}}}, {}},
        {"minus joins digits", "N = -12\nP = +3", {{"N", {"-12"}}, {"P", {"+3"}}}, {}},
        {"hex kept as written", "H = 0x1F", {{"H", {"0x1F"}}}, {}},
        {"last line without newline", "A = 1\nB = 2", {{"B", {"2"}}}, {}},
        {"block comment before key", "/* c */Key = 1", {{"Key", {"1"}}}, {"ey"}},
        {"line comments", "# top\nA = 1 // tail\nB = 2 # tail\n", {{"A", {"1"}}, {"B", {"2"}}}, {}},
        {"semicolon ends a list", "A = { 1, 2; B = 3", {{"A", {"1", "2"}}, {"B", {"3"}}}, {}},
        {"empty braces store the count only", "E = {}", {{"#E", {"0"}}}, {"E"}},
        {"no value", "V = }\nW = 1\nX =", {{"W", {"1"}}}, {"V", "X", "#V"}},
        {"value on the next line", "V =\n\n 3\nW = 4", {{"V", {"3"}}, {"W", {"4"}}}, {}},
        {"stray tokens dropped", "1 2 = 3\nA = 4", {{"A", {"4"}}}, {"1", "2"}},
        {"any token is the equals sign", "A : 5", {{"A", {"5"}}}, {}},
        {"identifiers with dots and @", "@opt.x = yes", {{"@opt.x", {"yes"}}}, {}},
        {"newlines inside lists", "A = {\n 1,\n 2\n}", {{"A", {"1", "2"}}}, {}},
        {"unterminated string dropped", "A = 1\nB = \"open", {{"A", {"1"}}}, {"B"}},
        {"lone bang ends the text", "A = 1\n!\nB = 2", {{"A", {"1"}}}, {"B"}},
        {"CR is skipped", "A = 1\r\nB = 2\r\n", {{"A", {"1"}}, {"B", {"2"}}}, {}},
        {"two-character operators as the equals sign", "A == 5\nB <= 6\nC != 7", {{"A", {"5"}}, {"B", {"6"}}, {"C", {"7"}}}, {}},
        {"characters that start nothing are skipped, NUL too",
         std::string("A = 1 \t\x01$`~\xff") + std::string(1, '\0') + "\nB =\x7f 2 \0x", {{"A", {"1"}}, {"B", {"2"}}}, {}},
    };
    for (const SyntaxCase& c : cases) {
        Store st(c.text);
        ASSERT_TRUE(st.s->parsed);
        for (const auto& [key, values] : c.want) {
            auto it = st.s->entries.find(key);
            // An assertion and not an expectation, because the next line reads through the
            // iterator.
            ASSERT_NE(it, st.s->entries.end()) << c.what << ": no " << key;
            EXPECT_EQ(it->second, values) << c.what << ": " << key;
        }
        // count() leaves the map as it is, whereas operator[] would create the very key that must
        // be absent.
        for (const auto& key : c.absent) EXPECT_EQ(st.s->entries.count(key), 0u) << c.what << ": " << key;
    }
}

// Nesting 100000 lists deep must neither exhaust the stack nor lose the statement after it, so the
// check is that B is still read.
TEST(ConfigSyntax, HostileTextEndsQuickly) {
    const std::string deep = "A = " + std::string(100000, '{') + "1" + std::string(100000, '}') + "\nB = 2";
    // Capturing only keeps messages about the deep nesting out of the test log; their text is not
    // compared.
    testing::internal::CaptureStderr();
    Store st(deep);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(st.s->entries["B"], std::vector<std::string>{"2"});
    Store big("S = \"" + std::string(2000, 'x') + "\"\nT = 1");
    // A quoted value keeps its first 511 characters. The rest is consumed up to the closing quote,
    // or T on the next line would not be found.
    EXPECT_EQ(big.s->entries["S"][0].size(), 511u);
    EXPECT_EQ(big.s->entries["T"], std::vector<std::string>{"1"});
}

// The prefix picks the base: "0x" is 16, "0b" is 2 and a leading zero is 8, so "017" is 8 + 7 =
// 15. An upper-case "0X" is no prefix, and reading stops after the 0. Of several signs the last
// one counts, so "--5" is -5 and "-+5" is 5. Too large a number stops at 2147483647.
TEST(ConfigValues, Conversions) {
    struct IntCase { const char* text; int32_t want; };
    const IntCase ints[] = {{"0x1F", 31}, {"0b101", 5}, {"017", 15}, {"17", 17}, {"07", 7}, {"--5", -5},
                            {"-+5", 5}, {"yes", 1}, {"No", 0}, {"0X1F", 0}, {"-0x10", -16}, {"abc", 0},
                            {"", 0}, {"NIL", 0}, {"12abc", 12}, {"99999999999", 2147483647}};
    for (const IntCase& c : ints) EXPECT_EQ(config_parse_int(c.text), c.want) << c.text;
    EXPECT_EQ(config_parse_int(nullptr), 0);

    struct BoolCase { const char* text; bool want; };
    // A number is true when it is not zero; a word that is not recognised, such as "x", is false.
    const BoolCase bools[] = {{"TRUE", true}, {"True", true}, {"2", true}, {"nil", false}, {"FALSE", false},
                              {"0", false}, {"yes", true}, {"x", false}};
    for (const BoolCase& c : bools) EXPECT_EQ(config_parse_bool(c.text), c.want) << c.text;

    struct FloatCase { const char* text; float want; };
    // The integer prefixes work here too, so "010" is 8, yet "0.5" is read as a decimal fraction.
    // "inf" and "nan" become 0, so callers get a finite number from them.
    const FloatCase floats[] = {{"1.5", 1.5f}, {"-2.25", -2.25f}, {"0.5", 0.5f}, {"0x10", 16.f}, {"0b11", 3.f},
                                {"010", 8.f}, {"yes", 1.f}, {"1e2", 100.f}, {"inf", 0.f}, {"nan", 0.f}, {"x", 0.f}};
    for (const FloatCase& c : floats) EXPECT_EQ(config_parse_float(c.text), c.want) << c.text;
}

// A successful config_has_key places the cursor, and the reader calls take their value from there.
// The number after the key tells how many indices follow, so ("List", 1, 2) asks for element 2
// with one index.
TEST(ConfigQueries, CursorAndReaders) {
    Store st("CabinetId = 12\nList = { a, b, c }\nGrid = { {1, 2}, {3, 4, 5} }\nEmpty = {}\n");
    ConfigStore** h = &st.s;
    EXPECT_TRUE(config_has_key(h, "CabinetId", 0));
    EXPECT_EQ(config_reader_get_int(h), 12);
    EXPECT_FALSE(config_has_key(h, "Missing", 0));
    EXPECT_EQ(config_reader_get_int(h), 12);  // a miss does not move the cursor

    EXPECT_TRUE(config_has_key(h, "List", 0));
    EXPECT_EQ(config_value_count(st.s, "List", 0), 3);
    EXPECT_STREQ(config_get_string_at(h, 0), "a");
    EXPECT_STREQ(config_get_string_at(h, 2), "c");
    // Past the last element the answer is an empty string and not null, so it can be compared or
    // copied directly.
    EXPECT_STREQ(config_get_string_at(h, 3), "");
    EXPECT_TRUE(config_has_key(h, "List", 1, 2));
    EXPECT_FALSE(config_has_key(h, "List", 1, 3));

    EXPECT_STREQ(config_get_string_at2(h, "Grid", 1, 0), "3");
    EXPECT_EQ(config_key_depths(st.s, "Grid"), 2);
    // Depth 0 is the number of rows and depth 1 the row size, 3 for this grid. Depth 2 lies below
    // the innermost list and gives 0.
    EXPECT_EQ(config_depth_size(st.s, "Grid", 0), 2);
    EXPECT_EQ(config_depth_size(st.s, "Grid", 1), 3);
    EXPECT_EQ(config_depth_size(st.s, "Grid", 2), 0);
    EXPECT_EQ(config_value_count(st.s, "Grid", 1, 1), 3);
    // With indices down to a single value the count is that of the row around it: element 0 of row
    // 1 still answers 3.
    EXPECT_EQ(config_value_count(st.s, "Grid", 2, 1, 0), 3);
    std::string s;
    config_get_string(h, s, "Grid", 2, 0, 1);
    EXPECT_EQ(s, "2");
    // The string still holds "2" from the call before, so this shows that a failed lookup clears
    // it.
    config_get_string(h, s, "Grid", 2, 5, 0);
    EXPECT_EQ(s, "");

    // Empty braces leave a count but no value, so the key exists and is missing at the same time.
    // Code that needs a value has to ask config_is_missing.
    EXPECT_TRUE(config_has_key(h, "Empty", 0));
    EXPECT_TRUE(config_is_missing(h, "Empty", 0));
    EXPECT_TRUE(config_is_missing(h, "Nothing", 0));
    EXPECT_FALSE(config_is_missing(h, "List", 0));

    // A ConfigValue walks a nested list one level at a time. It starts on the reference to row 0,
    // moves to row 1 with the first call and to element 2 of that row, "5", with the second.
    ConfigValue v;
    config_value_init(v);
    config_has_key(h, "Grid", 0);
    config_get_value(h, v);
    EXPECT_EQ(v.text, "$Grid{0}");
    config_value_at(1, v);
    config_value_at(2, v);
    EXPECT_EQ(v.text, "5");
    config_value_destroy(v);

    config_has_key(h, "CabinetId", 0);
    const char* first = config_reader_get_string(h);
    config_has_key(h, "List", 0);
    const char* second = config_reader_get_string(h);
    // This compares pointers and not text: both reads return the same buffer, so the first string
    // has been overwritten by "a". Copy the result if it must outlive the next read.
    EXPECT_EQ(first, second);
    EXPECT_STREQ(second, "a");

    ConfigStore* none = nullptr;
    EXPECT_FALSE(config_has_key(&none, "List", 0));
    // With no store both questions answer false, so a false from config_is_missing does not prove
    // that the key is there.
    EXPECT_FALSE(config_is_missing(&none, "List", 0));
    EXPECT_EQ(config_reader_get_int(&none), 0);
}

// The label "disable" with a true value inside @option turns the whole store off, and every query
// then answers as if the key were unknown.
TEST(ConfigQueries, DisabledStoreAnswersNothing) {
    Store st("@option = { disable: true }\nA = 5\n");
    ASSERT_TRUE(st.s->disabled);
    ConfigStore** h = &st.s;
    EXPECT_FALSE(config_has_key(h, "A", 0));
    EXPECT_EQ(config_value_count(st.s, "A", 0), 0);
    EXPECT_EQ(config_key_depths(st.s, "A"), 0);
    std::string s = "x";
    config_get_string(h, s, "A", 0);
    EXPECT_EQ(s, "");
    EXPECT_STREQ(config_get_string_at2(h, "A", 0, 0), "");
    // The label is found by name and its value is read as a bool, so "no" in second place keeps
    // the store on.
    Store on("@option = { verbose: 1, disable: no }\nA = 5\n");
    EXPECT_FALSE(on.s->disabled);
}

// config_load fills the one shared store, so the steps depend on their order: each load replaces
// what the one before left behind.
TEST(ConfigFiles, LoadingFiles) {
    const std::string dir = ftest::make_temp_dir();
    const std::string p = dir + "/qvd.conf";
    const std::string text = "CabinetId = 3\r\nAppArgs = \"-free -v2\"\r\n";
    ftest::write_file(p, std::vector<uint8_t>(text.begin(), text.end()));
    ASSERT_TRUE(config_load(p.c_str()));
    ConfigStore** h = config_holder();
    ASSERT_NE(*h, nullptr);
    EXPECT_EQ((*h)->file_name, p);
    EXPECT_TRUE(config_has_key(h, "AppArgs", 0));
    EXPECT_STREQ(config_reader_get_string(h), "-free -v2");
    ftest::write_file(dir + "/empty.conf", {});
    EXPECT_FALSE(config_load((dir + "/empty.conf").c_str()));
    // A failed load does not keep the old settings: the entries read from qvd.conf are gone,
    // though the store itself still exists.
    EXPECT_TRUE((*h)->entries.empty());
    EXPECT_FALSE(config_load((dir + "/none.conf").c_str()));
    // Not a regular file, or far too large: refused at once, memory stays bounded.
    ASSERT_EQ(mkfifo((dir + "/fifo.conf").c_str(), 0600), 0);
    // The fifo has no writer, so a plain blocking open would wait for ever; the next one,
    // /dev/zero, never reaches an end of file.
    EXPECT_FALSE(config_load((dir + "/fifo.conf").c_str()));
    EXPECT_FALSE(config_load("/dev/zero"));
    EXPECT_FALSE(config_load(dir.c_str()));
    {
        std::string huge = "A = 1\n";
        // Padding with spaces to 2 MiB keeps the text valid, so its size is the only ground for
        // refusing it.
        huge.resize(2u << 20, ' ');
        ftest::write_file(dir + "/huge.conf", std::vector<uint8_t>(huge.begin(), huge.end()));
    }
    testing::internal::CaptureStderr();
    EXPECT_FALSE(config_load((dir + "/huge.conf").c_str()));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("larger than"), std::string::npos);
    // Destroying through the holder also sets it to null, so no settings stay behind for tests
    // that run later in the same process.
    config_store_destroy(h);
    EXPECT_EQ(*h, nullptr);
    std::filesystem::remove_all(dir);
}

}  // namespace
