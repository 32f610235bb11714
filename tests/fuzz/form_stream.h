// How the form-handler fuzz targets cut their input into received forms (at most 64).
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "netform/form.h"

// Records of a 16-bit little-endian length and that many bytes, from offset `at`; each is
// handed to `take` as the form it reads as (null when it reads as none).
template <class F>
void fuzz_forms_len16(const uint8_t* data, size_t size, size_t at, F take) {
    for (int forms = 0; at + 2 <= size && forms < 64; ++forms) {
        const size_t len = size_t(data[at]) | size_t(data[at + 1]) << 8;
        at += 2;
        if (len > size - at) break;
        std::unique_ptr<AbstractNetForm> f = net_form_read(data + at, len);
        at += len;
        take(f.get());
    }
}

// Records of a selector byte and a length byte (1..255): the record's kind byte is replaced
// by kinds[selector % count] so that most records reach a handler; `take` gets the forms
// that read.
template <class F>
void fuzz_forms_kinded(const uint8_t* data, size_t size, const uint8_t* kinds, size_t count, F take) {
    std::vector<uint8_t> buf;
    size_t at = 0;
    for (int forms = 0; at + 2 <= size && forms < 64; ++forms) {
        const uint8_t sel = data[at];
        const size_t len = data[at + 1];
        at += 2;
        if (len > size - at || len == 0) break;
        buf.assign(data + at, data + at + len);
        at += len;
        buf[0] = kinds[sel % count];
        std::unique_ptr<AbstractNetForm> f = net_form_read(buf.data(), buf.size());
        if (f) take(*f);
    }
}
