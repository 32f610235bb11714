// The shape every title-server record (`Mvr*`, `CommandCommon`) shares. A record's fields
// are declared once, in its table QVD_FIELDS_<Record>(F), one entry per field in the order
// of the text block, the debug text and the binary form:
//   F(i32, name[, flags])  F(i64, name)  F(f32, name)      numbers
//   F(text, name, width[, flags])                           text, `width` bytes in binary
//   F(i32s, name, count)  F(f32s, name, count)              number arrays
//   F(rec, name, Record)  F(recs, name, Record, count[, flags])   member records
// Flags: mvr::kSecret, mvr::kContent (field_engine.h) and the command flags (cmd_engine.h).
// The members come from the table (QVD_FIELD_DECL); every operation below is derived from
// the same table by one engine (field_engine.h).
#pragma once
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>

namespace netdata {
class Serializer;
class Deserializer;
}  // namespace netdata

#define QVD_FIELD_DECL(kind, ...) QVD_FIELD_DECL_##kind(__VA_ARGS__)
#define QVD_FIELD_DECL_i32(name, ...) int32_t name;
#define QVD_FIELD_DECL_i64(name, ...) int64_t name;
#define QVD_FIELD_DECL_f32(name, ...) float name;
#define QVD_FIELD_DECL_text(name, ...) std::string name;
#define QVD_FIELD_DECL_i32s(name, count) int32_t name[count];
#define QVD_FIELD_DECL_f32s(name, count) float name[count];
#define QVD_FIELD_DECL_rec(name, Record) Record name;
#define QVD_FIELD_DECL_recs(name, Record, count, ...) Record name[count];

#define QVD_MVR_RECORD(T)                                                                  \
public:                                                                                    \
    T();                                                                                   \
    virtual ~T();                                                                          \
    T(const T&) = default;                                                                 \
    T& operator=(const T&) = default;                                                      \
    /* 0 when read, -1 when a separator it needs is missing or a member record fails */   \
    int parse_text(std::string_view block);                                                \
    std::string build_text() const;                                                        \
    std::ostream& dump_text(std::ostream& os) const;                                       \
    void write_binary(netdata::Serializer& out) const;                                     \
    void read_binary(netdata::Deserializer& in);                                           \
    void reset();                                                                          \
    static int separator_count();                                                          \
    static uint32_t binary_size();                                                         \
    static std::string build_text_array(const T* a, size_t n);                             \
    static std::ostream& dump_text_array(std::ostream& os, const T* a, size_t n);          \
    static void write_binary_array(netdata::Serializer& out, const T* a, size_t n);        \
    static void read_binary_array(netdata::Deserializer& in, T* a, size_t n);              \
    template <class Self, class V>                                                         \
    static void fields(Self& self, V& v);                                                  \
    QVD_FIELDS_##T(QVD_FIELD_DECL)

// A record that is nothing but its table.
#define QVD_MVR_CLASS(T)  \
    class T {             \
        QVD_MVR_RECORD(T) \
    }
