// The shape every title-server record (`Mvr*`, `CommandCommon`) shares. A record holds
// its fields as public data and lists them once in `fields`; the operations below are
// all derived from that list (field_engine.h).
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
    static void fields(Self& self, V& v);
