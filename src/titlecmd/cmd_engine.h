// The engine behind every command class: visitors over a command's own-field table for
// the text form (key=value pairs), the debug dump, and (through the record engine) the
// binary form, reset and size. Include only from the command .cpp files.
#pragma once
#include <map>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <string>

#include "titlecmd/netdata_cmd.h"
#include "titleproto/field_engine.h"

namespace cmd {

// Turns a command into text, a debug dump or binary and back by walking one field table,
// T::fields(), with a different visitor for each job. The functions handle the shared front part
// themselves (command name or enum, protocol version, command_common, then request or response
// header) and leave the command's own fields to the visitor. Binary layout follows the order of
// the table, so moving a field changes the format for both ends. Text parsing looks fields up by
// key and reports failure as -1, while the binary functions throw. QVD_NETDATA_DEFINE binds all of
// this to a command class, whose constructor starts with clear().
enum Flags : unsigned {
    // One flag word from the field table reaches whichever visitor is walking, so the values
    // defined here, 2 and 8, must not overlap the bits taken from mvr.
    kSecret = mvr::kSecret,  // credential: masked in dumps
    kEscapeOnly = 2,         // text travels escaped but not percent-encoded
    kContent = mvr::kContent,  // file contents: dumps show only the length
    kRestAllowed = 8,        // record list: a last element may lack its closing separators
};

// key=value&, one pair per own field.
struct TextBuilder {
    // Appends to the caller's string, which already holds the front part when to_text() creates
    // the builder.
    std::string& out;
    void pair(const char* k, const std::string& v) {
        out += k;
        out += '=';
        out += v;
        out += '&';
    }
    void i32(const char* k, const int32_t& v, unsigned = 0) { pair(k, netdata_int_text(v)); }
    void f32(const char* k, const float& v, unsigned = 0) { pair(k, netdata_float_text(v)); }
    void text(const char* k, const std::string& v, size_t, unsigned f = 0) {
        pair(k, (f & kEscapeOnly) ? netdata_escape_text(v) : netdata_encode_text(v));
    }
    template <size_t N> void i32s(const char* k, const int32_t (&a)[N]) { pair(k, netdata_int_array_block(int(N), a)); }
    template <size_t N> void f32s(const char* k, const float (&a)[N]) { pair(k, netdata_float_array_block(a, int(N))); }
    template <class R> void rec(const char* k, const R& r) { pair(k, r.build_text()); }
    template <class R, size_t N> void recs(const char* k, const R (&a)[N], unsigned = 0) {
        std::string v;
        // Each record is followed by "del", the last one too, so two records A and B give
        // "AdelBdel". TextParser::recs() relies on this joint being three characters long.
        for (const R& r : a) v += r.build_text() + "del";
        pair(k, v);
    }
};

// Reads every own key, in order; the first missing key or bad value fails the parse and
// leaves what was read before.
struct TextParser {
    // Held by reference, so the map must outlive the parser. The transparent std::less<> lets
    // find() look up a string_view without building a std::string.
    const std::map<std::string, std::string, std::less<>>& kv;
    bool ok = true;
    const std::string* find(const char* k) {
        // Once ok is false each later lookup returns null, so the remaining fields of the walk
        // keep their values.
        if (!ok) return nullptr;
        auto it = kv.find(std::string_view(k));
        if (it == kv.end()) {
            ok = false;
            return nullptr;
        }
        return &it->second;
    }
    void i32(const char* k, int32_t& v, unsigned = 0) {
        // Only a missing key clears ok here; whatever netdata_atoi() returns is stored.
        if (auto* s = find(k)) v = netdata_atoi(*s);
    }
    void f32(const char* k, float& v, unsigned = 0) {
        if (auto* s = find(k)) v = netdata_decode_float(*s);
    }
    void text(const char* k, std::string& v, size_t, unsigned f = 0) {
        if (auto* s = find(k)) v = (f & kEscapeOnly) ? netdata_unescape_text(*s) : netdata_decode_text(*s);
    }
    // Number arrays: split at every "del" (a final one opens no piece); exactly N pieces.
    template <class T, size_t N, class Conv> void numbers(const char* k, T (&a)[N], Conv conv) {
        auto* s = find(k);
        if (!s) return;
        auto pieces = split_to_shared_array(*s, "del");
        // The count is checked before the first assignment, so a wrong number of pieces leaves the
        // array as it was. With N = 3, "1del2del3del" gives three pieces and passes.
        if (pieces.size() != int32_t(N)) {
            ok = false;
            return;
        }
        for (size_t i = 0; i < N; ++i) a[i] = conv(pieces[int32_t(i)]);
    }
    template <size_t N> void i32s(const char* k, int32_t (&a)[N]) {
        numbers(k, a, [](const std::string& p) { return netdata_atoi(p); });
    }
    template <size_t N> void f32s(const char* k, float (&a)[N]) {
        numbers(k, a, [](const std::string& p) { return netdata_decode_float(p); });
    }
    // A single record: the whole raw value goes to its parser.
    template <class R> void rec(const char* k, R& r) {
        if (auto* s = find(k); s && r.parse_text(*s) != 0) ok = false;
    }
    // Record lists: element i ends just after separator (S+1)i + S of the value, counted
    // from its start; the joining "del" after it is stepped over unseen.
    template <class R, size_t N> void recs(const char* k, R (&a)[N], unsigned f = 0) {
        auto* s = find(k);
        if (!s) return;
        const std::string_view v(*s);
        // Separators inside one record. The joining "del" counts as one more, which gives the
        // stride S + 1: with S = 2, elements 0, 1 and 2 end at separators 2, 5 and 8.
        const int S = R::separator_count();
        size_t pos = 0;
        for (size_t i = 0; i < N; ++i) {
            // Catches a value that ran out before element i, since the step at the end of the loop
            // can move pos past the end and substr() would then throw.
            if (pos > v.size()) {
                ok = false;
                return;
            }
            int e = netdata_find_separator(int(i) * (S + 1) + S, v);
            std::string_view span;
            if (e >= 0 && size_t(e) >= pos) span = v.substr(pos, size_t(e) - pos);
            else if (e < 0 && (f & kRestAllowed)) span = v.substr(pos);
            else {
                ok = false;
                return;
            }
            // Elements parsed before a failing one keep their new values.
            if (a[i].parse_text(span) != 0) {
                ok = false;
                return;
            }
            // Steps over the three characters of "del": an element ending at 40 puts the next at
            // 43. After a rest element pos becomes size + 3, so a further element fails the check
            // at the top, and only the last one can use the rest.
            pos = size_t(e < 0 ? int(v.size()) : e) + 3;
        }
    }
};

// The debug dump is the record engine's: it masks secrets and hides file contents.
using Dumper = mvr::Dumper;

// Command-level binary visitors are the record engine's; they only need the flags
// parameter that command lists pass, which the record visitors accept and ignore.
using mvr::BinReader;
using mvr::BinWriter;
using mvr::Measure;
using mvr::Resetter;

template <class T> std::string to_text(const T& c) {
    // The version comes from netdata_protocol_version_text(), not from c.protocol_version, which
    // from_text() fills with the sender's.
    std::string out = "command=" + netdata_escape_text(c.commandName()) + "&protocol_version=" +
                      netdata_escape_text(netdata_protocol_version_text()) +
                      "&command_common=" + c.command_common.build_text() + "&";
    // if constexpr drops the other branch for each T, so a request needs no response_header member
    // and a response no request_header.
    if constexpr (T::kIsRequest) out += "request_header=" + c.request_header.build_text() + "&";
    else out += "response_header=" + c.response_header.build_text() + "&";
    TextBuilder b{out};
    T::fields(c, b);
    // Removes the final '&'. The front part already ends in one, so this holds for a command
    // without own fields too.
    out.pop_back();
    return out;
}

template <class T> int from_text(T& c, const std::string& text) {
    std::map<std::string, std::string, std::less<>> kv;
    auto items = split_to_shared_array(text, "&");
    for (int32_t i = 0; i < items.size(); ++i) {
        auto kvp = split_to_shared_array(items[i], "=");
        // An item must split into exactly a key and a value: "a=b=c" gives three pieces and
        // rejects the whole text. Nothing in c has changed by then.
        if (kvp.size() != 2) return -1;
        kv.emplace(kvp[0], kvp[1]);  // a repeated key keeps its first value
    }
    auto get = [&](const char* k) -> const std::string* {
        auto it = kv.find(std::string_view(k));
        return it == kv.end() ? nullptr : &it->second;
    };
    const std::string* v = get("command");
    // A text for another command is turned away before c is touched. Later failures can leave c
    // partly updated, so after -1 its contents should not be used.
    if (!v || netdata_decode_text(*v) != c.commandName()) return -1;
    if (!(v = get("protocol_version"))) return -1;
    c.protocol_version = netdata_decode_text(*v);
    if (!(v = get("command_common")) || c.command_common.parse_text(*v) != 0) return -1;
    if constexpr (T::kIsRequest) {
        if (!(v = get("request_header")) || c.request_header.parse_text(*v) != 0) return -1;
    } else {
        if (!(v = get("response_header")) || c.response_header.parse_text(*v) != 0) return -1;
    }
    // Own fields are found by key, so their order in the text is free, and keys that no lookup
    // asks for are ignored.
    TextParser p{kv};
    T::fields(c, p);
    return p.ok ? 0 : -1;
}

// Output for reading only: the name is quoted and the front records stand in brackets, a form
// from_text() does not take.
template <class T> std::ostream& dump(const T& c, std::ostream& os) {
    os << "command=\"" << c.commandName() << "\"&command_common=[";
    c.command_common.dump_text(os);
    if constexpr (T::kIsRequest) {
        os << "]&request_header=[";
        c.request_header.dump_text(os);
    } else {
        os << "]&response_header=[";
        c.response_header.dump_text(os);
    }
    os << "]&";
    Dumper d{os};
    T::fields(c, d);
    return os;
}

template <class T> void write_binary(const T& c, netdata::Serializer& s) {
    // These two words are the 8 bytes that measure() adds by hand; read_binary() must take the
    // same parts in the same order.
    s << netdata_protocol_word << T::kEnum;
    c.command_common.write_binary(s);
    if constexpr (T::kIsRequest) c.request_header.write_binary(s);
    else c.response_header.write_binary(s);
    BinWriter w{s};
    T::fields(c, w);
}

template <class T> void read_binary(T& c, netdata::Deserializer& d) {
    uint32_t word = 0, en = 0;
    d >> word;
    // Both checks come before the first write to c, so a foreign version or command leaves it
    // unchanged. An exception further on can leave it half read.
    if (word != netdata_protocol_word) throw std::runtime_error("invalid protocol version.");
    d >> en;
    if (en != T::kEnum) throw std::runtime_error("invalid command enum.");
    c.command_common.read_binary(d);
    if constexpr (T::kIsRequest) c.request_header.read_binary(d);
    else c.response_header.read_binary(d);
    BinReader r{d};
    T::fields(c, r);
}

template <class T> void clear(T& c) {
    c.command_common.reset();
    if constexpr (T::kIsRequest) c.request_header.reset();
    else c.response_header.reset();
    Resetter z;
    T::fields(c, z);
}

template <class T> uint32_t measure() {
    // Building the probe runs T's constructor and so clear(). As binary_size() calls this while
    // its own static is being initialised, clear() must not ask for the binary size, or that
    // initialisation would re-enter itself.
    static const T probe;
    Measure m;
    T::fields(probe, m);
    // The size is taken from a default object and cached by binary_size(), so it is one constant
    // per class: a field's binary width must not depend on its contents.
    return 8 + CommandCommon::binary_size() +
           (T::kIsRequest ? RequestHeader::binary_size() : ResponseHeader::binary_size()) + m.bytes;
}

template <class T> uint32_t to_binary(const T& c, void* buffer, uint32_t size) {
    const uint32_t n = c.binarySize();
    // A larger buffer is fine: with n = 100 and size = 128, 100 bytes are written and 100 is
    // returned.
    if (size < n) throw std::overflow_error(std::string(T::kClassName) + "::class2Binary()");
    netdata::Serializer s(buffer, size);
    c.writeBinary(s);
    // Compares what BinWriter and the header writers produced with what measure() counted. It runs
    // after writing, so the buffer is already filled when it throws.
    if (s.written() != n) throw std::overflow_error(std::string(T::kClassName) + "::class2Binary(1)");
    return n;
}

template <class T> uint32_t from_binary(T& c, const void* buffer, uint32_t size) {
    const uint32_t n = c.binarySize();
    // Bytes beyond n are left unread, and the returned n tells the caller how far to advance.
    if (size < n) throw std::underflow_error(std::string(T::kClassName) + "::Binary2Class()");
    netdata::Deserializer d(buffer, size);
    c.readBinary(d);
    // The matching check for reading; c has already been overwritten when it throws.
    if (d.consumed() != n) throw std::underflow_error(std::string(T::kClassName) + "::binary2Class(1)");
    return n;
}

}  // namespace cmd

// Defines the thirteen operations of a command declared with QVD_NETDATA_COMMAND, from
// its field table.
#define QVD_NETDATA_DEFINE(T)                                                                 \
    QVD_FIELDS_WALK(T)                                                                        \
    T::T() { clear(); }                                                                       \
    T::~T() = default;                                                                        \
    int T::String2Class(const std::string& text) { return cmd::from_text(*this, text); }      \
    std::string T::class2String() const { return cmd::to_text(*this); }                       \
    std::string T::toString() const { return class2String(); }                                \
    void T::clear() { cmd::clear(*this); }                                                    \
    const std::string& T::commandName() const {                                               \
        static const std::string name = kCommandName;                                         \
        return name;                                                                          \
    }                                                                                         \
    void T::writeBinary(Serializer& out) const { cmd::write_binary(*this, out); }             \
    void T::readBinary(Deserializer& in) { cmd::read_binary(*this, in); }                     \
    uint32_t T::class2Binary(void* b, uint32_t n) const { return cmd::to_binary(*this, b, n); } \
    uint32_t T::Binary2Class(const void* b, uint32_t n) { return cmd::from_binary(*this, b, n); } \
    std::string T::dumpString() const {                                                       \
        std::ostringstream os;                                                                \
        dump(os);                                                                             \
        return os.str();                                                                      \
    }                                                                                         \
    std::ostream& T::dump(std::ostream& os) const { return cmd::dump(*this, os); }            \
    uint32_t T::binary_size() {                                                               \
        static const uint32_t n = cmd::measure<T>();                                          \
        return n;                                                                             \
    }                                                                                         \
    uint32_t T::binarySize() const { return binary_size(); }
