// Field tables of the fixed-size records that subsystem 9 keeps in backup memory.
// A record is an in-memory struct plus one table naming each field's type, its
// byte offset in the stored little-endian image, its element count and its
// default; encode, decode, defaults and the layout check all derive from it.
#pragma once
#include <cstddef>
#include <cstdint>

namespace backup {

enum class FieldType : uint8_t { U8, I8, U16, I16, U32, I32, F32, I64, Bytes };

struct Field {
    const char* name;
    FieldType type;
    uint16_t image_offset;   // byte offset in the stored image
    uint16_t count;          // elements (Bytes: byte length)
    size_t member_offset;    // offsetof in the in-memory struct
    double def;              // default of every element (Bytes: fill byte)
    const double* defs;      // per-element defaults, or null
};

struct FieldTable {
    const Field* fields;
    size_t count;
    size_t image_size;
};

size_t field_width(const Field& f);
void fields_encode(const FieldTable& t, const void* rec, uint8_t* image);
void fields_decode(const FieldTable& t, const uint8_t* image, void* rec);
void fields_defaults(const FieldTable& t, void* rec);
// True when the fields lie inside the image, in order and without overlap.
bool fields_layout_ok(const FieldTable& t);

}  // namespace backup
