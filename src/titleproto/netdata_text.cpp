// Title-server text codec: the one implementation behind both spellings.
#include "titleproto/netdata_text.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <ostream>

namespace {

// Converts strings, numbers and arrays to and from the title server's text form. Strings pass
// through two layers: escaping puts a '0' after each plain 'd' or 'e', so the separator "del"
// can't occur inside a value, and percent-encoding then covers bytes outside the safe set.
// Decoding undoes the layers in reverse order. Array blocks join number texts with "del", and
// netdata_find_separator locates the pieces again. The only shared state is a few constant strings
// built on first use.
constexpr std::string_view kCommandNames[netdata_command_name_count] = {
    "advertiseinfo_request", "advertiseinfo_response", "attend_request",      "attend_response",
    "cap_request",           "cap_response",           "carddata_request",    "carddata_response",
    "cardinfo_request",      "cardinfo_response",      "delivinst_request",   "delivinst_response",
    "delivreport_request",   "delivreport_response",   "end_request",         "end_response",
    "eventinfo_request",     "eventinfo_response",     "event_rank_request",  "event_rank_response",
    "file_request",          "file_response",          "friend_request",      "friend_response",
    "image_request",         "image_response",         "imginfo_request",     "imginfo_response",
    "init_request",          "init_response",          "matchingstat_request", "matchingstat_response",
    "modein_request",        "modein_response",        "netentry_request",    "netentry_response",
    "ngword_request",        "ngword_response",        "nickname_request",    "nickname_response",
    "params_request",        "params_response",        "ping_request",        "ping_response",
    "places_request",        "places_response",        "purchace_request",    "purchace_response",
    "rank_request",          "rank_response",          "reissued_request",    "reissued_response",
    "seal_request",          "seal_response",          "start_request",       "start_response",
    "unlock_request",        "unlock_response",
};

// Explicit ranges keep the answer independent of the C locale, unlike isalnum. The set has to stay
// equal to netdata_url_safe_chars in the header.
bool is_safe(unsigned char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' ||
           c == ',' || c == '-' || c == '.' || c == '@';
}

// Length of the UTF-8 sequence led by `c` as the protocol classes lead bytes; 1 for a
// byte that leads nothing (ASCII, continuation bytes, 0xFC..0xFF).
size_t lead_length(unsigned char c) {
    // Each test masks off the payload bits and compares the length prefix: 0xE3 & 0xF0 is 0xE0, so
    // 0xE3 leads three bytes.
    if (c < 0x80) return 1;
    if ((c & 0xE0) == 0xC0) return 2;
    if ((c & 0xF0) == 0xE0) return 3;
    if ((c & 0xF8) == 0xF0) return 4;
    if ((c & 0xFC) == 0xF8) return 5;
    return 1;
}

// A multi-byte sequence is copied whole only when all its continuation bytes are there
// and are continuation bytes; otherwise the lead is an ordinary byte. Copying unexamined
// bytes after a fake lead (E0 'd' 'e' 'l') would let a separator into a value.
size_t valid_sequence(std::string_view t, size_t i) {
    size_t n = lead_length(static_cast<unsigned char>(t[i]));
    // The length test comes before the loop so that t[i + k] stays inside the view; a sequence cut
    // off by the end of the text is taken one byte at a time.
    if (n == 1 || i + n > t.size()) return 1;
    for (size_t k = 1; k < n; ++k)
        if ((static_cast<unsigned char>(t[i + k]) & 0xC0) != 0x80) return 1;
    return n;
}

int hex_value(unsigned char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return 0xFF;
}

bool is_c_space(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

}  // namespace

const std::string& netdata_protocol_version_key() {
    static const std::string s = "protocol_version";
    return s;
}

const std::string& netdata_protocol_version_text() {
    static const std::string s = "cf205b82";
    return s;
}

const std::string& netdata_command_name(int index) {
    // The array is built once and not freed, so returned references stay valid even during program
    // shutdown. Its extra last element stays empty and answers for indexes out of range.
    static const auto* names = [] {
        auto* a = new std::string[netdata_command_name_count + 1];
        for (int i = 0; i < netdata_command_name_count; ++i) a[i] = std::string(kCommandNames[i]);
        return a;
    }();
    if (index < 0 || index >= netdata_command_name_count) return names[netdata_command_name_count];
    return names[index];
}

// Exact, case-sensitive search, the inverse of netdata_command_name. Table position is the index:
// "cap_request" gives 4 and "cap_response" 5, so requests are even and responses odd. Inserting a
// pair shifts the indexes of all later names.
int netdata_command_index(std::string_view name) {
    for (int i = 0; i < netdata_command_name_count; ++i)
        if (kCommandNames[i] == name) return i;
    return -1;
}

// "model" becomes "mod0e0l" and "del" becomes "d0e0l". An empty text is written as a single "x",
// which can't be confused with a real "x" because that one is doubled to "xx".
std::string netdata_escape_text(std::string_view t) {
    if (t.empty()) return "x";
    std::string out;
    out.reserve(t.size() + t.size() / 4 + 2);
    for (size_t i = 0; i < t.size();) {
        size_t n = valid_sequence(t, i);
        if (n > 1) {
            out.append(t.substr(i, n));
            i += n;
            continue;
        }
        char c = t[i++];
        out += c;
        if (c == 'd' || c == 'e') out += '0';
        else if (c == 'x') out += 'x';
    }
    return out;
}

std::string netdata_unescape_text(std::string_view t) {
    // Must be tested before the loop, which would return a lone "x" as itself instead of the empty
    // text.
    if (t == "x") return {};
    std::string out;
    out.reserve(t.size());
    for (size_t i = 0; i < t.size();) {
        size_t n = valid_sequence(t, i);
        if (n > 1) {
            out.append(t.substr(i, n));
            i += n;
            continue;
        }
        char c = t[i];
        out += c;
        // Drops only the one marker after the letter, so "d00" gives back "d0". A 'd', 'e' or 'x'
        // without its marker is kept as it is.
        if (i + 1 < t.size() && (((c == 'd' || c == 'e') && t[i + 1] == '0') || (c == 'x' && t[i + 1] == 'x')))
            i += 2;
        else
            i += 1;
    }
    return out;
}

std::string netdata_url_encode(std::string_view t) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(t.size() * 3);
    // The unsigned type matters: a negative char would make c >> 4 a negative index into hex. Byte
    // 0xE3 gives "%E3", and '+' gives "%2B", which keeps it from being decoded as a space.
    for (unsigned char c : t) {
        if (is_safe(c)) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::string netdata_url_decode(std::string_view t) {
    std::string out;
    out.reserve(t.size());
    for (size_t i = 0; i < t.size(); ++i) {
        char c = t[i];
        if (c == '+') {
            out += ' ';
        } else if (c == '%' && i + 2 < t.size()) {
            // Two characters follow: a digit that is no hex digit counts as 0xFF.
            int hi = hex_value(static_cast<unsigned char>(t[i + 1]));
            int lo = hex_value(static_cast<unsigned char>(t[i + 2]));
            // The mask keeps one byte when a digit was invalid: "%G1" gives 0xFF0 | 1, cut down to
            // 0xF1.
            out += static_cast<char>(((hi << 4) | lo) & 0xFF);
            i += 2;
        } else {
            out += c;  // includes a '%' too near the end to carry two digits
        }
    }
    return out;
}

std::string netdata_encode_text(std::string_view t) { return netdata_url_encode(netdata_escape_text(t)); }
// Percent-decoding has to come first, since a peer may encode the escape letters too: "%640"
// becomes "d0" and then "d".
std::string netdata_decode_text(std::string_view t) { return netdata_unescape_text(netdata_url_decode(t)); }

std::string netdata_int_text(int32_t v) { return std::to_string(v); }
std::string netdata_int64_text(int64_t v) { return std::to_string(v); }

std::string netdata_float_text(float v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.7e", static_cast<double>(v));
    std::string s(buf);
    // The peers write at least three exponent digits ("e+000"); the C library writes two.
    size_t e = s.find('e');
    // e + 2 is the first exponent digit, after the 'e' and its sign. For 1.0, "1.0000000e+00" gets
    // one zero to become "1.0000000e+000", and url-encoding turns the '+' into "%2B". Infinities
    // and NaNs have no exponent and skip the padding.
    if (e != std::string::npos && e + 2 <= s.size()) {
        size_t digits = s.size() - (e + 2);
        if (digits < 3) s.insert(e + 2, 3 - digits, '0');
    }
    return netdata_url_encode(s);
}

int32_t netdata_atoi(std::string_view t) {
    size_t i = 0;
    while (i < t.size() && is_c_space(static_cast<unsigned char>(t[i]))) ++i;
    bool neg = false;
    if (i < t.size() && (t[i] == '-' || t[i] == '+')) neg = t[i++] == '-';
    int64_t v = 0;
    // The negative limit is one larger because int32 reaches -2147483648. Clamping after each
    // digit also keeps the 64-bit v far from overflow, however many digits follow.
    const int64_t limit = neg ? int64_t(2147483648LL) : int64_t(2147483647LL);
    for (; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i) {
        v = v * 10 + (t[i] - '0');
        if (v > limit) v = limit;  // saturate, keep scanning the digits
    }
    return static_cast<int32_t>(neg ? -v : v);
}

// Clears ok on a bad byte but does not set it, so the caller must start with ok true. An empty
// text or a lone sign returns 0 and leaves ok as it was.
int64_t netdata_parse_int64(std::string_view t, bool& ok) {
    size_t i = 0;
    bool neg = false;
    if (!t.empty() && (t[0] == '-' || t[0] == '+')) {
        neg = t[0] == '-';
        i = 1;
    }
    if (i >= t.size()) return 0;
    const uint64_t limit = neg ? uint64_t(1) << 63 : (uint64_t(1) << 63) - 1;
    uint64_t v = 0;
    for (; i < t.size(); ++i) {
        char c = t[i];
        if (c < '0' || c > '9') {
            ok = false;
            return 0;
        }
        uint64_t d = static_cast<uint64_t>(c - '0');
        // Tests before multiplying, so v * 10 + d can't pass the limit. With v at
        // 922337203685477580 and the positive limit, a 7 still fits and gives the int64 maximum,
        // while an 8 saturates.
        if (v > (limit - d) / 10)
            return neg ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
        v = v * 10 + d;
    }
    // The magnitude 2^63 has no positive int64 counterpart, so it can't be cast and then negated
    // like the others.
    if (neg) return v == (uint64_t(1) << 63) ? std::numeric_limits<int64_t>::min() : -static_cast<int64_t>(v);
    return static_cast<int64_t>(v);
}

float netdata_decode_float(std::string_view t) {
    std::string s = netdata_url_decode(t);
    double d = std::strtod(s.c_str(), nullptr);
    // Handled first because comparisons with NaN are false, so the range tests below would let it
    // through.
    if (std::isnan(d)) return std::numeric_limits<float>::quiet_NaN();
    // Round to nearest as the conversion does, with the overflow made explicit (a double
    // beyond float's range has no defined conversion). Magnitudes below FLT_MAX plus half
    // its last place round to FLT_MAX at most; that point itself ties to even, which is
    // away from FLT_MAX's odd mantissa, so from there on it is the infinity.
    constexpr double kOverflow = 0x1.ffffffp+127;
    constexpr float kMax = std::numeric_limits<float>::max();
    constexpr float kInf = std::numeric_limits<float>::infinity();
    const double a = std::fabs(d);
    if (a >= kOverflow) return d > 0 ? kInf : -kInf;
    if (a > kMax) return d > 0 ? kMax : -kMax;
    return static_cast<float>(d);
}

// For "1del2del", n = 1 gives 4 and n = 2 gives 8, the block's length. Piece k, counted from 0,
// therefore starts at the result for k and ends 3 bytes before the result for k + 1.
int netdata_find_separator(int n, std::string_view block) {
    size_t pos = 0;
    for (int k = 0; k < n; ++k) {
        size_t m = block.find("del", pos);
        if (m == std::string_view::npos) return -1;
        pos = m + 3;
    }
    return static_cast<int>(pos);
}

morvu_shared_array<std::string> split_to_shared_array(std::string_view text, std::string_view sep) {
    morvu_shared_array<std::string> out;
    if (sep.empty()) {  // nothing to cut at: the whole text is one piece
        out.push_back(std::string(text));
        return out;
    }
    size_t pos = 0;
    for (;;) {
        size_t m = text.find(sep, pos);
        if (m == std::string_view::npos) {
            out.push_back(std::string(text.substr(pos)));
            break;
        }
        out.push_back(std::string(text.substr(pos, m - pos)));
        pos = m + sep.size();
        // A separator at the very end adds no empty last piece: "a&b&" gives "a" and "b". Empty
        // pieces elsewhere are kept, as in "a&&b", and an empty text gives one empty piece.
        if (pos >= text.size()) break;
    }
    return out;
}

std::string netdata_int_array_block(int count, const int32_t* values) {
    std::string out;
    for (int i = 0; i < count; ++i) {
        out += netdata_int_text(values[i]);
        // The separator follows the last value too, so {1, -2} becomes "1del-2del" and the number
        // of separators equals the number of values.
        out += "del";
    }
    return out;
}

std::string netdata_float_array_block(const float* values, int count) {
    std::string out;
    for (int i = 0; i < count; ++i) {
        out += netdata_float_text(values[i]);
        out += "del";
    }
    return out;
}

// Prints for people, not for the peer: {1, 2} appears as "{1,2,}", with a comma after the last
// value.
std::ostream& netdata_dump_int_array(std::ostream& os, const int32_t* values, int count) {
    os << '{';
    for (int i = 0; i < count; ++i) os << values[i] << ',';
    return os << '}';
}

std::ostream& netdata_dump_float_array(std::ostream& os, const float* values, int count) {
    os << '{';
    for (int i = 0; i < count; ++i) os << values[i] << ',';
    return os << '}';
}

std::string netdata_mask_secret(std::string_view t) {
    // Texts under 16 bytes all give the same mask, which hides their length as well as their
    // content.
    if (t.size() >= 16) return "****" + std::string(t.substr(t.size() - 4));
    return "****";
}
