// The title-server text codec: value escaping, percent-encoding, number texts, the
// "del"-separated nested blocks, the "&"/"=" splitter, the protocol constants and the
// command names. Both the record layer and the command classes use these; the older and
// newer spellings of each function are thin aliases of one implementation.
// Nothing here throws for bad input: failures are -1 or a flag, numbers saturate.
#pragma once
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>

#include "titleproto/shared_array.h"

// ---- Constants -----------------------------------------------------------------------
inline const std::string netdata_block_separator = "del";
inline const std::string netdata_url_safe_chars =
    "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz_,-.@";
constexpr uint32_t netdata_protocol_word = 0xCF205B82u;

const std::string& netdata_protocol_version_key();   // "protocol_version"
const std::string& netdata_protocol_version_text();  // "cf205b82"

// The 58 command names, requests and responses in alphabetical pairs.
constexpr int netdata_command_name_count = 58;
const std::string& netdata_command_name(int index);  // empty for an index out of range
int netdata_command_index(std::string_view name);    // -1 when unknown

// ---- Escaping and percent-encoding -------------------------------------------------------
std::string netdata_escape_text(std::string_view text);    // d->d0, e->e0, x->xx, ""->"x"
std::string netdata_unescape_text(std::string_view text);
std::string netdata_url_encode(std::string_view text);     // outside the safe set: %XX
std::string netdata_url_decode(std::string_view text);     // '+' -> ' ', %XX -> byte
std::string netdata_encode_text(std::string_view text);    // escape, then url-encode
std::string netdata_decode_text(std::string_view text);    // url-decode, then unescape

// ---- Numbers ---------------------------------------------------------------------------
std::string netdata_int_text(int32_t v);
std::string netdata_int64_text(int64_t v);
std::string netdata_float_text(float v);  // "%.7e" with a 3-digit exponent, url-encoded
// Lenient: white space, sign, digits up to the first other byte; saturates to int32.
int32_t netdata_atoi(std::string_view text);
// Strict: sign then digits only; other bytes give 0 and clear `ok`; saturates to int64.
int64_t netdata_parse_int64(std::string_view text, bool& ok);
float netdata_decode_float(std::string_view text);  // url-decode, then strtod; never UB

// ---- Blocks and splitting ---------------------------------------------------------------
// Position just past the n-th "del" (each search starting after the previous), 0 for
// n <= 0, -1 when the block has fewer.
int netdata_find_separator(int n, std::string_view block);
morvu_shared_array<std::string> split_to_shared_array(std::string_view text, std::string_view separator);
std::string netdata_int_array_block(int count, const int32_t* values);
std::string netdata_float_array_block(const float* values, int count);
std::ostream& netdata_dump_int_array(std::ostream& os, const int32_t* values, int count);
std::ostream& netdata_dump_float_array(std::ostream& os, const float* values, int count);

// Credentials never reach a log in clear: everything masked except, for long texts
// (20-digit access codes), the last four characters.
std::string netdata_mask_secret(std::string_view text);

// ---- The same functions under the command classes' spellings --------------------------------
inline std::string netdata_escape_value(std::string_view t) { return netdata_escape_text(t); }
inline std::string netdata_unescape_value(std::string_view t) { return netdata_unescape_text(t); }
inline std::string netdata_percent_encode(std::string_view t) { return netdata_url_encode(t); }
inline std::string netdata_percent_decode(std::string_view t) { return netdata_url_decode(t); }
inline std::string netdata_string_to_text(std::string_view t) { return netdata_encode_text(t); }
inline std::string netdata_text_to_string(std::string_view t) { return netdata_decode_text(t); }
inline std::string netdata_int_to_text(int32_t v) { return netdata_int_text(v); }
inline std::string netdata_int64_to_text(int64_t v) { return netdata_int64_text(v); }
inline std::string netdata_float_to_text(float v) { return netdata_float_text(v); }
inline int32_t netdata_text_to_int(std::string_view t) { return netdata_atoi(t); }
inline int64_t netdata_text_to_int64(std::string_view t, bool& ok) { return netdata_parse_int64(t, ok); }
inline float netdata_text_to_float(std::string_view t) { return netdata_decode_float(t); }
inline int netdata_nth_separator_end(int n, std::string_view t) { return netdata_find_separator(n, t); }
inline std::string netdata_int_array_to_text(int count, const int32_t* v) { return netdata_int_array_block(count, v); }
inline std::string netdata_float_array_to_text(const float* v, int count) { return netdata_float_array_block(v, count); }
