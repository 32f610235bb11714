// Field-table encode/decode: little-endian, one field at a time.
#include "card/fieldtab.h"

#include <cstring>

#include "base/bytes.h"

namespace backup {

namespace {

// Converts records between their in-memory struct and a little-endian stored image by walking a
// field table. Encode, decode and defaults share the element width given here to step through both
// sides, so a field's type, count and offsets must match the struct member. Values are moved by
// memcpy as raw bits, which lets signed and float fields use the unsigned byte helpers of the same
// width. None of the walks checks bounds; fields_layout_ok tests the image side of a table.
size_t elem_width(FieldType t) {
    switch (t) {
    case FieldType::U8: case FieldType::I8: case FieldType::Bytes: return 1;
    case FieldType::U16: case FieldType::I16: return 2;
    case FieldType::U32: case FieldType::I32: case FieldType::F32: return 4;
    case FieldType::I64: return 8;
    }
    return 0;
}

// A per-element list takes precedence over the single default and must hold f.count entries.
// Defaults are doubles, so each has to fit the field's type, and an I64 default is exact only up
// to 2^53.
void put_default(const Field& f, uint8_t* m, size_t j) {
    double d = f.defs ? f.defs[j] : f.def;
    switch (f.type) {
    case FieldType::U8: m[j] = uint8_t(d); break;
    case FieldType::I8: { int8_t v = int8_t(d); std::memcpy(m + j, &v, 1); break; }
    case FieldType::U16: { uint16_t v = uint16_t(d); std::memcpy(m + 2 * j, &v, 2); break; }
    case FieldType::I16: { int16_t v = int16_t(d); std::memcpy(m + 2 * j, &v, 2); break; }
    case FieldType::U32: { uint32_t v = uint32_t(d); std::memcpy(m + 4 * j, &v, 4); break; }
    case FieldType::I32: { int32_t v = int32_t(d); std::memcpy(m + 4 * j, &v, 4); break; }
    case FieldType::F32: { float v = float(d); std::memcpy(m + 4 * j, &v, 4); break; }
    case FieldType::I64: { int64_t v = int64_t(d); std::memcpy(m + 8 * j, &v, 8); break; }
    case FieldType::Bytes: m[j] = uint8_t(d); break;
    }
}

}  // namespace

size_t field_width(const Field& f) { return elem_width(f.type) * f.count; }

// The image must have room for t.image_size bytes. Element 3 of a U16 field at image offset 52
// lands at 52 + 3 * 2 = 58.
void fields_encode(const FieldTable& t, const void* rec, uint8_t* image) {
    std::memset(image, 0, t.image_size);  // gaps between fields are stored as zero
    const auto* base = static_cast<const uint8_t*>(rec);
    for (size_t i = 0; i < t.count; ++i) {
        const Field& f = t.fields[i];
        const uint8_t* m = base + f.member_offset;
        uint8_t* out = image + f.image_offset;
        size_t w = elem_width(f.type);
        for (size_t j = 0; j < f.count; ++j, out += w) {
            switch (w) {
            case 1: *out = m[j]; break;
            case 2: { uint16_t v; std::memcpy(&v, m + 2 * j, 2); bytes::put_u16le(out, v); break; }
            case 4: { uint32_t v; std::memcpy(&v, m + 4 * j, 4); bytes::put_u32le(out, v); break; }
            case 8: { uint64_t v; std::memcpy(&v, m + 8 * j, 8); bytes::put_u64le(out, v); break; }
            }
        }
    }
}

// Validates nothing, so the caller checks the image first. Struct members that no field names keep
// their old contents.
void fields_decode(const FieldTable& t, const uint8_t* image, void* rec) {
    auto* base = static_cast<uint8_t*>(rec);
    for (size_t i = 0; i < t.count; ++i) {
        const Field& f = t.fields[i];
        uint8_t* m = base + f.member_offset;
        const uint8_t* in = image + f.image_offset;
        size_t w = elem_width(f.type);
        for (size_t j = 0; j < f.count; ++j, in += w) {
            switch (w) {
            case 1: m[j] = *in; break;
            case 2: { uint16_t v = bytes::get_u16le(in); std::memcpy(m + 2 * j, &v, 2); break; }
            case 4: { uint32_t v = bytes::get_u32le(in); std::memcpy(m + 4 * j, &v, 4); break; }
            case 8: { uint64_t v = bytes::get_u64le(in); std::memcpy(m + 8 * j, &v, 8); break; }
            }
        }
    }
}

void fields_defaults(const FieldTable& t, void* rec) {
    auto* base = static_cast<uint8_t*>(rec);
    for (size_t i = 0; i < t.count; ++i) {
        const Field& f = t.fields[i];
        for (size_t j = 0; j < f.count; ++j) put_default(f, base + f.member_offset, j);
    }
}

// Each field must start at or after the end of the one before: 8 U16 at offset 52 end at 68, so
// the next may start at 68 but not at 67. Gaps are allowed, empty fields are not.
bool fields_layout_ok(const FieldTable& t) {
    size_t end = 0;
    for (size_t i = 0; i < t.count; ++i) {
        const Field& f = t.fields[i];
        if (f.image_offset < end || f.count == 0) return false;
        end = size_t(f.image_offset) + field_width(f);
        if (end > t.image_size) return false;
    }
    return true;
}

}  // namespace backup
