// The one rewrite of every log line: the spellings of secrets it masks, what it leaves
// alone, control characters escaped, and every output of the log seeing only the result.
#include <gtest/gtest.h>

#include <string>

#include "base/base_imports.h"
#include "base/log.h"
#include "base/log_redact.h"
#include "support/scoped_imports.h"

namespace {

// Compares the log's rewriting functions with exact expected text, then sends whole lines through
// the log's outputs. A value after a PIN or password key is masked, and a long run of digits keeps
// only its last four, with or without a key. Each masked character becomes one star, so lengths
// and separators are preserved. The last tests call the print functions and check that the event
// log, stderr and the recent text hold only rewritten lines; the captured events and the recent
// text are shared state and are cleared before use.
TEST(LogRedact, SpellingsOfSecretsAreMasked) {
    // Escaping comes before masking, as the case with the leading control character shows: it
    // turns into the text \x01, whose two digits join the 18 that follow. The run is then 20 long
    // and gets 16 stars before its last four digits. Digits split by spaces, dashes, dots, slashes
    // or underscores count as one run in the same way, and the separators stay in place.
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"PIN=4711", "PIN=****"},
        {"Pin: 4711", "Pin: ****"},
        {"pincode=4711&x=1", "pincode=****&x=1"},
        {"pin_no=4711", "pin_no=****"},
        {"pin-code 4711", "pin-code ****"},
        {"set pin%3D4711%26next%3D2", "set pin%3D****%26next%3D2"},
        {"password=hunter2 user=bob", "password=******* user=bob"},
        {"Passwd: 's3cr3t'", "Passwd: '******'"},
        {"new pin is 4711", "new pin is ****"},
        {"PIN set to 0042.", "PIN set to *****"},
        {"{\"pin\":\"1234\",\"id\":5}", "{\"pin\":\"****\",\"id\":5}"},
        {"security_code=9876", "security_code=****"},
        {"access_code: 12345678901234567890", "access_code: ****************7890"},
        {"AccessCode=12345678901234567890", "AccessCode=****************7890"},
        {"sent 12345678901234567890 ok", "sent ****************7890 ok"},
        {"code 123456789012345678901 (21)", "code *****************8901 (21)"},
        {"split 1234567890 1234567890.", "split ********** ******7890."},
        {"1234-5678-9012-3456-7890", "****-****-****-****-7890"},
        {"name = 50 49 4c 4f 54 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00", "name = 50 49 4c 4f 54 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"},
        {"dashed 12345-67890-12345-67890", "dashed *****-*****-*****-*7890"},
        {"id=x12345678901234567890y", "id=x****************7890y"},
        {"\x01" "123456789012345678", "\\x****************5678"},
        // Further spellings: arrows and brackets, the key run into the digits, two-word
        // keys, short keys, double percent-encoding, the PIN screen's own word, a PIN in
        // single digits, access codes split in other ways, and a long prefix of one.
        {"pin => 4711", "pin => ****"},
        {"pin -> 4711", "pin -> ****"},
        {"pin(4711)", "pin(****)"},
        {"PIN[4711]", "PIN[****]"},
        {"PIN-4711", "PIN-****"},
        {"PIN4711", "PIN****"},
        {"pin_4711 ok", "pin_**** ok"},
        {"pin #4711", "pin #****"},
        {"pin number: 4711", "pin number: ****"},
        {"PIN no. 4711", "PIN no. ****"},
        {"security code 4711", "security code ****"},
        {"Security Code: 4711", "Security Code: ****"},
        {"pass=4711", "pass=****"},
        {"pw=4711", "pw=****"},
        {"PW: 4711", "PW: ****"},
        {"pin%253D4711", "pin%253D****"},
        {"pin%25253D4711", "pin%25253D****"},
        {"\xE6\x9A\x97\xE8\xA8\xBC\xE7\x95\xAA\xE5\x8F\xB7=4711", "\xE6\x9A\x97\xE8\xA8\xBC\xE7\x95\xAA\xE5\x8F\xB7=****"},
        {"\xE6\x9A\x97\xE8\xA8\xBC\xE7\x95\xAA\xE5\x8F\xB7\xEF\xBC\x9A 4711", "\xE6\x9A\x97\xE8\xA8\xBC\xE7\x95\xAA\xE5\x8F\xB7\xEF\xBC\x9A ****"},
        {"\xE6\x9A\x97\xE8\xA8\xBC\xE7\x95\xAA\xE5\x8F\xB7 4711", "\xE6\x9A\x97\xE8\xA8\xBC\xE7\x95\xAA\xE5\x8F\xB7 ****"},
        {"pin=4 7 1 1", "pin=* * * *"},
        {"pin: 47 11 then", "pin: ** ** then"},
        {"access code 12345678901234567890", "access code ****************7890"},
        {"access_code=1234 5678 9012 3456 7890", "access_code=**** **** **** **** 7890"},
        {"code 1234567890  1234567890", "code **********  ******7890"},
        {"code 12345/67890/12345/67890", "code *****/*****/*****/*7890"},
        {"code 12345.67890.12345.67890", "code *****.*****.*****.*7890"},
        {"code 12345_67890_12345_67890", "code *****_*****_*****_*7890"},
        {"code 12 34 56 78 90 12 34 56 78 90 ok", "code ** ** ** ** ** ** ** ** 78 90 ok"},
        {"code 1234567890123456789", "code ***************6789"},
        {"code 123456789012345678x", "code **************5678x"},
    };
    for (const auto& c : cases) EXPECT_EQ(log_redact(c.in), c.out) << c.in;
}

TEST(LogRedact, OrdinaryTextStaysAsItIs) {
    // These lines come close to a rule without meeting it: "ping" merely begins with a key, "wrong
    // PIN (1 of 5)" has a lone digit after the word, and 17 digits are one fewer than the shortest
    // long run masked above.
    const char* const kSame[] = {
        "ping=250 mapping spin_pin=7 pin",
        "card #1a2b3c4d: wrong PIN (1 of 5)",
        "PIN guard not written",
        "2017-11-06 11:43:49 frame 1234567 at 127.0.0.1:39080",
        "id 12345678901234567 (17 digits)",
    };
    for (const char* s : kSame) EXPECT_EQ(log_redact(s), s);
}

TEST(LogRedact, ControlCharactersAreEscaped) {
    // Newline and tab pass through because they shape the log's layout. Other control characters,
    // carriage return and delete included, become \x and two capital hex digits.
    EXPECT_EQ(log_redact("name \x1b[31mred\x1b[0m\r\x07\x7f\n\tok"), "name \\x1B[31mred\\x1B[0m\\x0D\\x07\\x7F\n\tok");
    char small[8];
    // The line has eight characters and the buffer holds seven plus the terminator, so the last
    // star is lost. The shortened result must still be terminated and must not show a digit.
    log_redact_line("pin=1234", small, sizeof small);
    EXPECT_STREQ(small, "pin=***");
}

// Names from outside are shown with their control characters escaped, cut only between
// whole characters.
TEST(LogRedact, NamesAreShownEscapedAndCutWhole) {
    // The capacity includes the terminator. With 6, "ab" and a four-character escape would need 7
    // bytes, so the escape is dropped whole. Tab and newline are escaped here, unlike in a log
    // line. The literals are split after some escapes because a following letter such as c or B
    // would otherwise be read as another hex digit.
    const struct {
        const char* in;
        size_t cap;
        const char* out;
    } cases[] = {
        {"PILOT", 32, "PILOT"},
        {"A\x1b" "c#0xff0000ff\x1b?-1\x1d" "B", 64, "A\\x1Bc#0xff0000ff\\x1B?-1\\x1DB"},
        {"tab\there\n", 32, "tab\\x09here\\x0A"},
        {"ab\x1b", 6, "ab"},                       // the escape does not fit: not cut in two
        {"\xe3\x81\x82\xe3\x81\x84", 5, "\xe3\x81\x82"},  // nor a UTF-8 character
        {"", 1, ""},
    };
    for (const auto& c : cases) {
        char out[80];
        // The case's own capacity is passed, not the size of the array, which is larger than any
        // of them. A capacity of 1 leaves room for the terminator alone.
        text_escape_controls(c.in, out, c.cap);
        EXPECT_STREQ(out, c.out) << c.in;
    }
}

// The capture function is a plain function with no object to write to, so the text it receives is
// collected in a global.
std::string g_events;
bool capture(int, const char* text) {
    g_events += text;
    return true;
}
TEST(LogRedact, EveryOutputSeesTheRewrittenLine) {
    ScopedImports<BaseImports> imp(base_imports());
    imp->event_log_write = capture;
    g_events.clear();
    dbg_recent_clear();
    testing::internal::CaptureStderr();
    // The secrets arrive as arguments and the format string holds only their keys, so masking has
    // to work on the finished text. The name carries a terminal control sequence, which must come
    // out as visible characters.
    log_print(3, "upload access_code=%s pin=%d name=%s\n", "12345678901234567890", 4321, "\x1b]0;x\x07");
    dbg_print("Pin: %d\n", 4711);
    dbg_print("sync\r: %s\n", "1\x1b");  // the console's column mark stays, other controls do not
    const std::string err = testing::internal::GetCapturedStderr();
    // The cast gives both list elements the same type; otherwise one would be a pointer to a const
    // string and the other not, and the list would not compile.
    for (const std::string* out : {static_cast<const std::string*>(&g_events), &err}) {
        EXPECT_EQ(out->find("4321"), std::string::npos) << *out;
        EXPECT_EQ(out->find("1234567890123456"), std::string::npos) << *out;
        EXPECT_NE(out->find("****************7890"), std::string::npos) << *out;
        EXPECT_EQ(out->find('\x1b'), std::string::npos) << *out;
        EXPECT_NE(out->find("name=\\x1B]0;x\\x07"), std::string::npos) << *out;
    }
    // The recent text is compared as a whole, which also shows that it takes the lines of
    // dbg_print and not the one from log_print.
    EXPECT_EQ(dbg_recent_text(), "Pin: ****\nsync\r: 1\\x1B\n");
}

// A line printed again (the game task's, every frame) is masked each time like a new one.
TEST(LogRedact, ARepeatedDebugLineStaysMasked) {
    dbg_recent_clear();
    // Each value is printed twice in a row and then changes, so both a repeated line and a new one
    // after a repeat are covered. All four look the same once masked and must still appear as four
    // separate lines.
    for (int pin : {4711, 4711, 1234, 1234}) dbg_print("Pin: %d\n", pin);
    dbg_print("plain\n");
    dbg_print("plain\n");
    EXPECT_EQ(dbg_recent_text(), "Pin: ****\nPin: ****\nPin: ****\nPin: ****\nplain\nplain\n");
    dbg_recent_clear();
}

}  // namespace
