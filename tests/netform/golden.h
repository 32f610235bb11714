// Test helpers for the per-kind golden images: a big-endian byte builder that
// writes the expected payload by hand, field by field, independent of the codec;
// and small accessors of a form's payload and dump text.
#pragma once
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "netform/forms.h"

namespace golden {

using Bytes = std::vector<uint8_t>;

struct Build {
    Bytes b;
    Build& u8(unsigned v) {
        b.push_back(uint8_t(v));
        return *this;
    }
    Build& u16(unsigned v) { return u8(v >> 8).u8(v); }
    Build& u32(uint32_t v) { return u16(v >> 16).u16(v & 0xFFFF); }
    Build& f32(float f) {
        uint32_t u;
        std::memcpy(&u, &f, 4);
        return u32(u);
    }
    Build& zeros(size_t n) {
        b.insert(b.end(), n, 0);
        return *this;
    }
    Build& text(const char* s, size_t width = 32) {
        size_t n = std::strlen(s);
        b.insert(b.end(), s, s + n);
        return zeros(width - n);
    }
    Build& raw(std::initializer_list<uint8_t> v) {
        b.insert(b.end(), v);
        return *this;
    }
};

inline Bytes payload(const AbstractNetForm& f) {
    Bytes b = net_form_to_bytes(f);
    return b.size() >= 11 ? Bytes(b.begin() + 11, b.end()) : Bytes();
}

inline Bytes header(const AbstractNetForm& f) {
    Bytes b = net_form_to_bytes(f);
    return Bytes(b.begin(), b.begin() + 11);
}

inline std::string dump_body(const AbstractNetForm& f) {
    FormDumpBuffer b;
    f.dump(b);
    return net_form_dump_body(b);
}

// Reads a whole image as kind F; null when it is not that kind or is cut.
template <class F>
std::unique_ptr<F> read_as(const Bytes& img) {
    std::unique_ptr<AbstractNetForm> f = net_form_read(img.data(), img.size());
    if (!f || f->kind() != F::KIND) return nullptr;
    return std::unique_ptr<F>(static_cast<F*>(f.release()));
}

// A header image followed by the given payload.
inline Bytes image(int kind, const Bytes& payload, uint8_t flag = 0x04) {
    Bytes b{uint8_t(kind), 0xFF, flag, 0, 0, 0, 0, 0, 0, 0, 0};
    b.insert(b.end(), payload.begin(), payload.end());
    return b;
}

}  // namespace golden
