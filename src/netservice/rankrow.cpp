// Ranking row readers.
#include "netservice/rankrow.h"

#include "base/bytes.h"
#include "netservice/nutext.h"

using namespace bytes;

namespace {

bool u16_at(iCsvStreamReader* csv, uint8_t* row, int ofs) {
    uint16_t v = 0;
    if (!csv->read_int16(&v)) return false;
    put_u16le(row + ofs, v);
    return true;
}

bool u32_at(iCsvStreamReader* csv, uint8_t* row, int ofs) {
    int32_t v = 0;
    if (!csv->read_int32(&v)) return false;
    put_u32le(row + ofs, uint32_t(v));
    return true;
}

bool u8_at(iCsvStreamReader* csv, uint8_t* row, int ofs) {
    uint16_t v = 0;
    if (!csv->read_int16(&v)) return false;
    row[ofs] = uint8_t(v);
    return true;
}

// The low byte of a 16-bit read, sign-extended into a 16-bit field.
bool s8_widened_at(iCsvStreamReader* csv, uint8_t* row, int ofs) {
    uint16_t v = 0;
    if (!csv->read_int16(&v)) return false;
    put_u16le(row + ofs, uint16_t(int16_t(int8_t(uint8_t(v)))));
    return true;
}

bool text_at(iCsvStreamReader* csv, uint8_t* row, int ofs, int cap) {
    return csv->read_field(reinterpret_cast<char*>(row + ofs), cap);
}

}  // namespace

bool ranking_row_read(iCsvStreamReader* csv, uint8_t row[RANKING_ROW_BYTES]) {
    if (!csv || !row) return false;
    if (!u16_at(csv, row, 0) || !u16_at(csv, row, 2) || !u32_at(csv, row, 4) || !u32_at(csv, row, 8)) return false;
    if (!text_at(csv, row, 12, 64)) return false;
    for (int ofs : {76, 78, 80, 82, 84})
        if (!u16_at(csv, row, ofs)) return false;
    if (!text_at(csv, row, 92, 82)) return false;
    if (!u16_at(csv, row, 248) || !u16_at(csv, row, 252)) return false;
    if (!u8_at(csv, row, 250) || !u8_at(csv, row, 254)) return false;
    for (int ofs : {86, 88, 90})
        if (!s8_widened_at(csv, row, ofs)) return false;
    return true;
}

bool ranking_row_read_top(iCsvStreamReader* csv, uint8_t row[RANKING_ROW_BYTES]) {
    if (!ranking_row_read(csv, row)) return false;
    for (int ofs = 174; ofs <= 208; ofs += 2)
        if (!u16_at(csv, row, ofs)) return false;
    if (!u32_at(csv, row, 212)) return false;
    for (int ofs = 216; ofs <= 246; ofs += 2)
        if (!u16_at(csv, row, ofs)) return false;
    return u16_at(csv, row, 256) && u16_at(csv, row, 258);
}
