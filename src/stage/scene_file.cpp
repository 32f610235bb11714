// The scene data file: "SCND", the row count and the rows; texts by offset. Checked before
// anything is taken from it.
#include <algorithm>
#include <cstring>

#include "stage/scene.h"

namespace {

// Reads and builds the scene table image. Both directions handle words byte by byte in
// little-endian order, so host byte order and alignment do not matter. The writer puts the fixed
// rows first, appends each text behind them and patches its offset into the row, and the parser
// follows those offsets back. The parser reports a refusal through its return value and the error
// text, leaving the output empty.
uint32_t rd32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
// Overwrites four bytes in place; the buffer must already reach at + 4, since nothing here grows
// it.
void wr32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(v >> (8 * i));
}

// Offset 0 can stand for an empty text because the header lies there. The NUL must come within 256
// bytes, so a text has at most 255 characters.
bool read_text(const uint8_t* data, size_t size, uint32_t off, std::string& out) {
    out.clear();
    if (off == 0) return true;
    if (off >= size) return false;
    const size_t max = std::min<size_t>(size - off, 256);
    const void* nul = std::memchr(data + off, 0, max);
    if (!nul) return false;
    out.assign(reinterpret_cast<const char*>(data + off), static_cast<const uint8_t*>(nul) - (data + off));
    return true;
}

}  // namespace

bool scn_table_parse(const uint8_t* data, size_t size, std::vector<ScnRow>& out, std::string& err) {
    out.clear();
    if (!data || size < 8 || std::memcmp(data, "SCND", 4) != 0) {
        err = "no SCND header";
        return false;
    }
    const uint32_t count = rd32(data + 4);
    if (count > uint32_t(SCN_STAGES)) {
        err = "row count above 237";
        return false;
    }
    // The size is at least 8 by now, so the subtraction cannot wrap. Extra bytes are accepted, as
    // the texts lie there.
    if (size - 8 < size_t(count) * SCN_ROW_WORDS * 4) {
        err = "rows run past the end";
        return false;
    }
    out.resize(count);
    for (uint32_t r = 0; r < count; ++r) {
        const uint8_t* w = data + 8 + size_t(r) * SCN_ROW_WORDS * 4;
        ScnRow& row = out[r];
        auto word = [&](int i) { return int32_t(rd32(w + 4 * i)); };
        row.objset[0] = word(0);
        row.objset[1] = word(1);
        row.fld_slot[0] = word(2);
        row.fld_slot[1] = word(3);
        row.stage_set[0] = word(4);
        row.stage_set[1] = word(5);
        row.oso_objset = word(6);
        row.oso_fld_slot = word(7);
        for (int i = 0; i < 3; ++i) row.sprite[i] = word(8 + i);
        std::string* texts[4] = {&row.name, &row.weather, &row.subtitle, &row.code};
        for (int i = 0; i < 4; ++i)
            if (!read_text(data, size, uint32_t(word(11 + i)), *texts[i])) {
                err = "row " + std::to_string(r) + ": text outside the file or unterminated";
                // Rows read before the bad text are dropped too, so a caller never gets half a
                // table.
                out.clear();
                return false;
            }
        row.flags = uint32_t(word(15));
    }
    return true;
}

std::vector<uint8_t> scn_table_write(const std::vector<ScnRow>& rows) {
    // Rows beyond 237 are left out, as the parser would refuse a larger count.
    const size_t n = std::min<size_t>(rows.size(), SCN_STAGES);
    std::vector<uint8_t> b(8 + n * SCN_ROW_WORDS * 4, 0);
    std::memcpy(b.data(), "SCND", 4);
    wr32(b, 4, uint32_t(n));
    for (size_t r = 0; r < n; ++r) {
        const ScnRow& row = rows[r];
        const size_t at = 8 + r * SCN_ROW_WORDS * 4;
        const int32_t words[11] = {row.objset[0],    row.objset[1],    row.fld_slot[0], row.fld_slot[1],
                                   row.stage_set[0], row.stage_set[1], row.oso_objset,  row.oso_fld_slot,
                                   row.sprite[0],    row.sprite[1],    row.sprite[2]};
        for (int i = 0; i < 11; ++i) wr32(b, at + 4 * size_t(i), uint32_t(words[i]));
        const std::string* texts[4] = {&row.name, &row.weather, &row.subtitle, &row.code};
        for (int i = 0; i < 4; ++i) {
            if (texts[i]->empty()) continue;
            // The offset is the buffer's size before the text is appended: with one row, the first
            // text starts at 8 + 64 = 72.
            wr32(b, at + 4 * size_t(11 + i), uint32_t(b.size()));
            // Cut to 255 characters so that text and NUL fit the reader's 256-byte window.
            b.insert(b.end(), texts[i]->begin(), texts[i]->begin() + std::min<size_t>(texts[i]->size(), 255));
            b.push_back(0);
        }
        wr32(b, at + 60, row.flags);
    }
    return b;
}

