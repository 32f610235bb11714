// Name dictionaries (DBHD): resource name <-> numeric id, in a hashed layout
// ("DBHD" magic, kind 1 or 2) or a table bucketed by first character. The image
// is kept as loaded and checked once; lookups resolve offsets on access.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

constexpr uint32_t DBHD_MAGIC = 0x44484244;  // "DBHD" read as a little-endian u32

struct DbhdBundle {
    uint8_t* image = nullptr;  // heap block tagged "FILE"
    uint32_t size = 0;
};

// Loads and checks a dictionary file; null (logged) when missing or malformed.
DbhdBundle* dbhd_load(const char* name);
// The same over bytes in memory (copied).
DbhdBundle* dbhd_from_memory(const uint8_t* data, size_t size);
void dbhd_free(DbhdBundle* b);

// Hashed lookup; def when absent or when the image is not a hashed dictionary.
int32_t dbhd_find(const DbhdBundle* b, const char* name, int32_t def);
// Bucketed lookup in the block at block_offset.
int32_t name_table_find(const DbhdBundle* b, uint32_t block_offset, const char* name, int32_t def);
// The readers' rule: hashed when magic and kind != 0, else the bucketed block.
int32_t dbhd_lookup(const DbhdBundle* b, const char* name, int32_t def);
// Reverse lookup: the first name (slot or array order) holding the value; null when none.
const char* dbhd_name_of(const DbhdBundle* b, int32_t value);

uint32_t dbhd_hash(uint32_t kind, const char* name);
// The probe sequence of a table of `slots` slots from `home` (shared with the writer).
std::vector<uint32_t> dbhd_probe_sequence(uint32_t home, uint32_t slots);

// Writers (romtool and tests). Names are sorted/placed by the writer.
using DbhdEntries = std::vector<std::pair<std::string, int32_t>>;
// Hashed layout of kind 1 or 2; slots 0 chooses a size. Empty on failure (a name
// that finds no free slot on its probe sequence).
std::vector<uint8_t> dbhd_write_hashed(const DbhdEntries& entries, uint32_t kind, uint32_t slots = 0);
// Bucketed layout; wrapped = a "DBHD" file of kind 0 around the block.
std::vector<uint8_t> dbhd_write_bucketed(const DbhdEntries& entries, bool wrapped);
