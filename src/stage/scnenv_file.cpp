// The scene environment file: header, entry offset table, entries and stage records, all
// bounded before they are copied out; and its writer.
#include <cstring>

#include "base/log.h"
#include "stage/scnenv_data.h"

namespace {

// Converts the environment file between its little-endian bytes and the parsed structure, whatever
// the host's byte order. Parsing reads four header words (entry count, entry table offset, stage
// count, stage table offset), checks each range before reading it and copies the contents out, so
// the caller may free the input afterwards. Writing lays the same sections out in one fixed order.
// The block accessors apply the same byte order to a parameter block in memory.
uint32_t rd32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
float rdf(const uint8_t* p) {
    float v;
    const uint32_t u = rd32(p);
    std::memcpy(&v, &u, 4);
    return v;
}
// Overwrites four bytes in place and does not grow the vector, so it must already be large enough.
void wr32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(v >> (8 * i));
}
uint32_t fbits(float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}

}  // namespace

// Offset 1196 is the last full word of the block; offset 1200 yields 0.
float scnenv_block_float(const uint8_t* block, uint32_t offset) { return offset + 4 <= SCNENV_BLOCK ? rdf(block + offset) : 0.0f; }
int32_t scnenv_block_int(const uint8_t* block, uint32_t offset) {
    return offset + 4 <= SCNENV_BLOCK ? int32_t(rd32(block + offset)) : 0;
}
// The block pointer may also be a light record inside a parameter block, so the offset is relative
// and keeping it in range is up to the caller.
void scnenv_block_set_float(uint8_t* block, uint32_t offset, float v) {
    const uint32_t u = fbits(v);
    for (int i = 0; i < 4; ++i) block[offset + uint32_t(i)] = uint8_t(u >> (8 * i));
}
void scnenv_block_set_int(uint8_t* block, uint32_t offset, int32_t v) {
    for (int i = 0; i < 4; ++i) block[offset + uint32_t(i)] = uint8_t(uint32_t(v) >> (8 * i));
}

// The output is emptied first and is left empty on every failure, with the reason in err.
bool scnenv_parse(const uint8_t* data, size_t size, ScnEnvFile& out, std::string& err) {
    out = ScnEnvFile();
    if (!data || size < 16) {
        err = "shorter than the header";
        return false;
    }
    const uint32_t n = rd32(data), table = rd32(data + 4), ns = rd32(data + 8), stages = rd32(data + 12);
    // The cap bounds the memory that a damaged header can ask for.
    if (n > 4096 || ns > 4096) {
        err = "entry or stage count above 4096";
        return false;
    }
    // Counts other than the expected ones are only logged; parsing goes on with the file's own
    // numbers.
    if (n != uint32_t(SCNENV_ID_MAX)) log_print(11, "ERROR!!! scnenv_data: num_of_env_tbl is not SCNENV_ID_MAX.\n");
    if (ns != uint32_t(SCNENV_STAGE_RECORDS))
        log_print(11, "ERROR!!! scnenv_data: num_of_stg_env_tbl is not STG_MAX + 1.\n");
    // Testing the offset first keeps the subtraction from wrapping. In a file of 1000 bytes, a
    // table at 900 with 30 entries needs 120 bytes but has 100, so it is refused. An empty table's
    // offset is not checked.
    if (n && (table > size || size - table < size_t(n) * 4)) {
        err = "entry offset table outside the file";
        return false;
    }
    if (ns && (stages > size || size - stages < size_t(ns) * 32)) {
        err = "stage table outside the file";
        return false;
    }
    out.entries.resize(n);
    out.present.assign(n, 0);
    for (uint32_t i = 0; i < n; ++i) {
        const uint32_t off = rd32(data + table + 4 * i);
        // An absent entry keeps its slot, so the positions of later entries still match their
        // indices.
        if (off == 0) continue;
        if (off > size || size - off < SCNENV_ENTRY) {
            err = "entry " + std::to_string(i) + " outside the file";
            // Drops the entries copied so far, so that no half-filled file is left.
            out = ScnEnvFile();
            return false;
        }
        ScnEnvEntry& e = out.entries[i];
        e.id = int32_t(rd32(data + off));
        e.flags = rd32(data + off + 4);
        std::memcpy(e.block, data + off + 8, SCNENV_BLOCK);
        out.present[i] = 1;
    }
    out.stages.resize(ns);
    for (uint32_t i = 0; i < ns; ++i) {
        const uint8_t* r = data + stages + 32 * size_t(i);
        ScnEnvStageRecord& st = out.stages[i];
        st.stage = int32_t(rd32(r));
        st.t1_start = rdf(r + 4);
        st.t1_end = rdf(r + 8);
        st.t2_start = rdf(r + 12);
        st.t2_end = rdf(r + 16);
        // The indices are taken over unchecked; entry_at bounds them when they are used.
        for (int k = 0; k < 3; ++k) st.entry[k] = int32_t(rd32(r + 20 + 4 * k));
    }
    return true;
}

// Sections follow in the order header, offset table, stage records, entries. Two entries and one
// stage put the table at 16, the stages at 24 and the entries at 56, in 2472 bytes. Each entry
// gets a non-zero offset, so none is written as absent.
std::vector<uint8_t> scnenv_write(const std::vector<ScnEnvEntry>& entries, const std::vector<ScnEnvStageRecord>& stages) {
    const size_t n = entries.size(), ns = stages.size();
    const size_t table = 16, stage_at = table + 4 * n, entry_at0 = stage_at + 32 * ns;
    std::vector<uint8_t> b(entry_at0 + SCNENV_ENTRY * n, 0);
    wr32(b, 0, uint32_t(n));
    wr32(b, 4, uint32_t(table));
    wr32(b, 8, uint32_t(ns));
    wr32(b, 12, uint32_t(stage_at));
    for (size_t i = 0; i < n; ++i) {
        const size_t at = entry_at0 + SCNENV_ENTRY * i;
        wr32(b, table + 4 * i, uint32_t(at));
        wr32(b, at, uint32_t(entries[i].id));
        wr32(b, at + 4, entries[i].flags);
        std::memcpy(b.data() + at + 8, entries[i].block, SCNENV_BLOCK);
    }
    for (size_t i = 0; i < ns; ++i) {
        const size_t at = stage_at + 32 * i;
        const ScnEnvStageRecord& r = stages[i];
        wr32(b, at, uint32_t(r.stage));
        wr32(b, at + 4, fbits(r.t1_start));
        wr32(b, at + 8, fbits(r.t1_end));
        wr32(b, at + 12, fbits(r.t2_start));
        wr32(b, at + 16, fbits(r.t2_end));
        for (int k = 0; k < 3; ++k) wr32(b, at + 20 + 4 * size_t(k), uint32_t(r.entry[k]));
    }
    return b;
}

