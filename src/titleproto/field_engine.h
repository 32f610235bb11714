// The one engine behind every title-server record (and command): `fields(self, visitor)`
// walks the record's field table (QVD_FIELDS_<T>, mvr_record.h), and each operation is a
// visitor: text block build and parse, debug dump, binary write and read, reset,
// separator count and binary size. Include only from .cpp files of the protocol modules.
#pragma once
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "titleproto/netdata_binary.h"
#include "titleproto/netdata_text.h"

namespace mvr {

enum FieldFlags : unsigned {
    kPlain = 0,
    kSecret = 1,  // credential: masked in the debug text
    kContent = 4, // file contents: the debug text shows only the length
};

// ---- Text block writer: every item followed by "del"; arrays and record arrays close
// with one more "del"; a member record is its block followed by "del".
struct TextBuilder {
    std::string out;
    void sep() { out += "del"; }
    void i32(const char*, const int32_t& v, unsigned = 0) { out += netdata_int_text(v); sep(); }
    void i64(const char*, const int64_t& v, unsigned = 0) { out += netdata_int64_text(v); sep(); }
    void f32(const char*, const float& v, unsigned = 0) { out += netdata_float_text(v); sep(); }
    void text(const char*, const std::string& v, size_t, unsigned = 0) { out += netdata_encode_text(v); sep(); }
    template <size_t N> void i32s(const char*, const int32_t (&a)[N]) {
        out += netdata_int_array_block(static_cast<int>(N), a);
        sep();
    }
    template <size_t N> void f32s(const char*, const float (&a)[N]) {
        out += netdata_float_array_block(a, static_cast<int>(N));
        sep();
    }
    template <class R> void rec(const char*, const R& r) { out += r.build_text(); sep(); }
    template <class R, size_t N> void recs(const char*, const R (&a)[N], unsigned = 0) {
        for (const R& r : a) rec(nullptr, r);
        sep();
    }
};

// ---- Text block reader: counts separators from the start of the block. Item k lies
// between separator k-1 and separator k; an array's closing (empty) item is stepped over
// by three characters unseen; a member record of C separators is handed the span up to
// the start of the (C+1)-th following separator. The first missing separator fails the
// parse; fields read before keep their new values.
class TextParser {
public:
    explicit TextParser(std::string_view block);
    bool ok() const { return ok_; }
    int result() const { return ok_ ? 0 : -1; }

    bool item(std::string_view& out);        // next single item
    bool span(int own_separators, std::string_view& out);  // next member record
    void skip_closing() {
        if (ok_) { ++s_; p_ += 3; }
    }

    void i32(const char*, int32_t& v, unsigned = 0) {
        std::string_view it;
        if (item(it)) v = netdata_atoi(it);
    }
    void i64(const char*, int64_t& v, unsigned = 0) {
        std::string_view it;
        bool ok = true;  // a malformed 64-bit item reads as 0 and does not fail the block
        if (item(it)) v = netdata_parse_int64(it, ok);
    }
    void f32(const char*, float& v, unsigned = 0) {
        std::string_view it;
        if (item(it)) v = netdata_decode_float(it);
    }
    void text(const char*, std::string& v, size_t, unsigned = 0) {
        std::string_view it;
        if (item(it)) v = netdata_decode_text(it);
    }
    template <size_t N> void i32s(const char*, int32_t (&a)[N]) {
        for (int32_t& x : a) i32(nullptr, x);
        skip_closing();
    }
    template <size_t N> void f32s(const char*, float (&a)[N]) {
        for (float& x : a) f32(nullptr, x);
        skip_closing();
    }
    template <class R> void rec(const char*, R& r) {
        std::string_view sp;
        if (span(R::separator_count(), sp) && r.parse_text(sp) != 0) ok_ = false;
    }
    template <class R, size_t N> void recs(const char*, R (&a)[N], unsigned = 0) {
        for (R& r : a) rec(nullptr, r);
        skip_closing();
    }

private:
    long end_of(long n) const;  // position just past separator n, -1 if missing
    std::string_view b_;
    std::vector<uint32_t> ends_;
    long s_ = 0;
    size_t p_ = 0;
    bool ok_ = true;
};

// ---- Debug text: key=value&, texts quoted raw, arrays {a,b,}, records [..].
struct Dumper {
    std::ostream& os;
    void i32(const char* k, const int32_t& v, unsigned f = 0) {
        os << k << '=';
        if (f & kSecret) os << netdata_mask_secret(std::to_string(v));
        else os << v;
        os << '&';
    }
    void i64(const char* k, const int64_t& v, unsigned = 0) { os << k << '=' << v << '&'; }
    void f32(const char* k, const float& v, unsigned = 0) { os << k << '=' << v << '&'; }
    void text(const char* k, const std::string& v, size_t, unsigned f = 0) {
        os << k << "=\"";
        if (f & kSecret) os << netdata_mask_secret(v);
        else if (f & kContent) os << '<' << v.size() << " bytes>";
        else os << v;
        os << "\"&";
    }
    template <size_t N> void i32s(const char* k, const int32_t (&a)[N]) {
        os << k << '=';
        netdata_dump_int_array(os, a, static_cast<int>(N));
        os << '&';
    }
    template <size_t N> void f32s(const char* k, const float (&a)[N]) {
        os << k << '=';
        netdata_dump_float_array(os, a, static_cast<int>(N));
        os << '&';
    }
    template <class R> void rec(const char* k, const R& r) {
        os << k << "=[";
        r.dump_text(os);
        os << "]&";
    }
    template <class R, size_t N> void recs(const char* k, const R (&a)[N], unsigned = 0) {
        os << k << '=';
        R::dump_text_array(os, a, N);
        os << '&';
    }
};

// ---- Binary form: big-endian numbers, fixed-width texts, everything inline.
struct BinWriter {
    netdata::Serializer& s;
    void i32(const char*, const int32_t& v, unsigned = 0) { s << v; }
    void i64(const char*, const int64_t& v, unsigned = 0) { s << v; }
    void f32(const char*, const float& v, unsigned = 0) { s << v; }
    void text(const char*, const std::string& v, size_t w, unsigned = 0) { netdata::serialize(s, v, w); }
    template <size_t N> void i32s(const char*, const int32_t (&a)[N]) { for (int32_t x : a) s << x; }
    template <size_t N> void f32s(const char*, const float (&a)[N]) { for (float x : a) s << x; }
    template <class R> void rec(const char*, const R& r) { r.write_binary(s); }
    template <class R, size_t N> void recs(const char*, const R (&a)[N], unsigned = 0) { for (const R& r : a) r.write_binary(s); }
};

struct BinReader {
    netdata::Deserializer& d;
    void i32(const char*, int32_t& v, unsigned = 0) { d >> v; }
    void i64(const char*, int64_t& v, unsigned = 0) { d >> v; }
    void f32(const char*, float& v, unsigned = 0) { d >> v; }
    void text(const char*, std::string& v, size_t w, unsigned = 0) { netdata::deserialize(d, v, w); }
    template <size_t N> void i32s(const char*, int32_t (&a)[N]) { for (int32_t& x : a) d >> x; }
    template <size_t N> void f32s(const char*, float (&a)[N]) { for (float& x : a) d >> x; }
    template <class R> void rec(const char*, R& r) { r.read_binary(d); }
    template <class R, size_t N> void recs(const char*, R (&a)[N], unsigned = 0) { for (R& r : a) r.read_binary(d); }
};

struct Resetter {
    void i32(const char*, int32_t& v, unsigned = 0) { v = 0; }
    void i64(const char*, int64_t& v, unsigned = 0) { v = 0; }
    void f32(const char*, float& v, unsigned = 0) { v = 0.0f; }
    void text(const char*, std::string& v, size_t, unsigned = 0) { v.clear(); }
    template <size_t N> void i32s(const char*, int32_t (&a)[N]) { for (int32_t& x : a) x = 0; }
    template <size_t N> void f32s(const char*, float (&a)[N]) { for (float& x : a) x = 0.0f; }
    template <class R> void rec(const char*, R& r) { r.reset(); }
    template <class R, size_t N> void recs(const char*, R (&a)[N], unsigned = 0) { for (R& r : a) r.reset(); }
};

// Separators of the block and bytes of the binary form, derived from the same list.
struct Measure {
    int separators = 0;
    uint32_t bytes = 0;
    void i32(const char*, const int32_t&, unsigned = 0) { separators += 1; bytes += 4; }
    void i64(const char*, const int64_t&, unsigned = 0) { separators += 1; bytes += 8; }
    void f32(const char*, const float&, unsigned = 0) { separators += 1; bytes += 4; }
    void text(const char*, const std::string&, size_t w, unsigned = 0) { separators += 1; bytes += uint32_t(w); }
    template <size_t N> void i32s(const char*, const int32_t (&)[N]) { separators += int(N) + 1; bytes += 4 * N; }
    template <size_t N> void f32s(const char*, const float (&)[N]) { separators += int(N) + 1; bytes += 4 * N; }
    template <class R> void rec(const char*, const R&) {
        separators += R::separator_count() + 1;
        bytes += R::binary_size();
    }
    template <class R, size_t N> void recs(const char*, const R (&)[N], unsigned = 0) {
        separators += int(N) * (R::separator_count() + 1) + 1;
        bytes += uint32_t(N) * R::binary_size();
    }
};

template <class R> int parse_record(R& r, std::string_view block) {
    TextParser p(block);
    R::fields(r, p);
    return p.result();
}
template <class R> std::string build_record(const R& r) {
    TextBuilder b;
    R::fields(r, b);
    return std::move(b.out);
}
template <class R> std::ostream& dump_record(const R& r, std::ostream& os) {
    Dumper d{os};
    R::fields(r, d);
    return os;
}
template <class R> void write_record(const R& r, netdata::Serializer& s) {
    BinWriter w{s};
    R::fields(r, w);
}
template <class R> void read_record(R& r, netdata::Deserializer& d) {
    BinReader rd{d};
    R::fields(r, rd);
}
template <class R> void reset_record(R& r) {
    Resetter z;
    R::fields(r, z);
}
template <class R> Measure measure_record() {
    static const R probe;
    Measure m;
    R::fields(probe, m);
    return m;
}

}  // namespace mvr

// One table entry as a visitor call; the flags, where given, go along.
#define QVD_FIELD_VISIT(kind, ...) QVD_FIELD_VISIT_##kind(__VA_ARGS__)
#define QVD_FIELD_VISIT_i32(name, ...) v.i32(#name, s.name __VA_OPT__(, ) __VA_ARGS__);
#define QVD_FIELD_VISIT_i64(name, ...) v.i64(#name, s.name __VA_OPT__(, ) __VA_ARGS__);
#define QVD_FIELD_VISIT_f32(name, ...) v.f32(#name, s.name __VA_OPT__(, ) __VA_ARGS__);
#define QVD_FIELD_VISIT_text(name, width, ...) v.text(#name, s.name, width __VA_OPT__(, ) __VA_ARGS__);
#define QVD_FIELD_VISIT_i32s(name, count) v.i32s(#name, s.name);
#define QVD_FIELD_VISIT_f32s(name, count) v.f32s(#name, s.name);
#define QVD_FIELD_VISIT_rec(name, Record) v.rec(#name, s.name);
#define QVD_FIELD_VISIT_recs(name, Record, count, ...) v.recs(#name, s.name __VA_OPT__(, ) __VA_ARGS__);

// The walk over a class's table.
#define QVD_FIELDS_WALK(T)                                   \
    template <class S, class V> void T::fields(S& s, V& v) { \
        (void)s;                                             \
        (void)v;                                             \
        QVD_FIELDS_##T(QVD_FIELD_VISIT)                      \
    }

// Defines the operations of a record declared with QVD_MVR_RECORD, from its table.
#define QVD_MVR_DEFINE(T)                                                                            \
    QVD_FIELDS_WALK(T)                                                                               \
    T::T() { reset(); }                                                                              \
    T::~T() = default;                                                                               \
    int T::parse_text(std::string_view block) { return mvr::parse_record(*this, block); }            \
    std::string T::build_text() const { return mvr::build_record(*this); }                           \
    std::ostream& T::dump_text(std::ostream& os) const { return mvr::dump_record(*this, os); }       \
    void T::write_binary(netdata::Serializer& out) const { mvr::write_record(*this, out); }          \
    void T::read_binary(netdata::Deserializer& in) { mvr::read_record(*this, in); }                  \
    void T::reset() { mvr::reset_record(*this); }                                                    \
    int T::separator_count() {                                                                       \
        static const int n = mvr::measure_record<T>().separators;                                    \
        return n;                                                                                    \
    }                                                                                                \
    uint32_t T::binary_size() {                                                                      \
        static const uint32_t n = mvr::measure_record<T>().bytes;                                    \
        return n;                                                                                    \
    }                                                                                                \
    std::string T::build_text_array(const T* a, size_t n) {                                          \
        std::string out;                                                                             \
        for (size_t i = 0; i < n; ++i) out += a[i].build_text() + "del";                             \
        return out;                                                                                  \
    }                                                                                                \
    std::ostream& T::dump_text_array(std::ostream& os, const T* a, size_t n) {                       \
        os << '{';                                                                                   \
        for (size_t i = 0; i < n; ++i) {                                                             \
            os << '[';                                                                               \
            a[i].dump_text(os);                                                                      \
            os << "],";                                                                              \
        }                                                                                            \
        return os << '}';                                                                            \
    }                                                                                                \
    void T::write_binary_array(netdata::Serializer& out, const T* a, size_t n) {                     \
        for (size_t i = 0; i < n; ++i) a[i].write_binary(out);                                       \
    }                                                                                                \
    void T::read_binary_array(netdata::Deserializer& in, T* a, size_t n) {                           \
        for (size_t i = 0; i < n; ++i) a[i].read_binary(in);                                         \
    }
