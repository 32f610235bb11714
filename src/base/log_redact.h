// The one rewrite every log line goes through before any output sees it (standard error,
// the event log, the log file, the debug text): secrets are masked and control characters
// escaped, so no PIN, password or access code reaches a log and no text from outside can
// drive a terminal or forge a line.
//
// Masked: the value after a secret's key (pin, pincode, pin_code, pin_no, pin_number,
// password, passwd, passcode, pwd, secret, security_code, access_code, ...; any case),
// whether it follows "=", ":", their percent-encoded forms, quotes, or words such as "is"
// ("new pin is 4711"); and every run of 20 or more digits, also split by single blanks or
// dashes (an access code). Access codes keep their last four digits. Escaped: bytes below
// 0x20 other than newline and tab, and 0x7F, as "\xNN".
#pragma once
#include <cstddef>
#include <string>

std::string log_redact(const std::string& line);
// The debug text (dbg_print): the same, but its column mark "\r" kept for the console.
std::string log_redact_debug(const std::string& text);
// The same as log_redact into a buffer (NUL-terminated, at most cap-1 characters).
void log_redact_line(const char* in, char* out, size_t cap);

// Text from outside (a name read from a card, from the network) as it is shown: control
// characters (line breaks and tabs too) written as "\xNN" as in the log, so no byte of it reaches a text printer's
// escape sequences or a terminal. Written into out (NUL-terminated, at most cap-1 bytes),
// never cutting an escape or a UTF-8 character in two.
void text_escape_controls(const char* in, char* out, size_t cap);
