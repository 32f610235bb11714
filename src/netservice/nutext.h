// Small stateless helpers of the title-server session and its command adapters: a
// bounded decimal parser, a capped Base64 decoder, the float-to-fixed conversion, the
// CSV field reader of the ranking rows, and the readers and writer of the title
// server's time texts. The title server speaks UTC+9; every conversion here is
// computed on 64-bit seconds and never asks the machine's zone.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

struct tm;

bool parse_decimal_n(const char* text, int max_chars, int32_t* out);
// Decodes at most `capacity` bytes of a Base64 text; returns the count written.
uint32_t base64_decode_capped(uint8_t* dst, const char* text, uint32_t length, uint32_t capacity);
int32_t fixed16_from_float(float value);

// "%Y-%m-%d %H:%M:%S.0" texts (the first 19 characters are read).
bool time_text_to_tm(const char* text, struct tm* out);
bool date_text_to_tm(const char* text, struct tm* out);  // the first 10 characters
bool time_text_to_utc(const char* text, int64_t* out);
bool date_text_to_utc(const char* text, int64_t* out);
bool time_text_to_month_hour(const char* text, uint8_t out[2]);
bool pair_text_to_u16(const char* text, uint16_t* out);
// Always true; a time before 1970-01-01 09:00 writes the text of 1900-01-01 00:00:00.
bool tm_to_time_text(const struct tm* in, char out[22]);
// The same text for 64-bit UTC seconds (shown as the title server's local time).
std::string utc_to_time_text(int64_t utc_seconds);

// Appends "name=value;" of bookkeeping counter `index` (the bit of the server's mask);
// false for an index without a counter.
bool bookkeep_text_append(std::string& text, int index);

// A text from the server made safe to show in a log or on screen: control bytes, DEL
// and backslash as \xNN, at most max_chars characters of input.
std::string nutext_printable(const char* text, size_t max_chars = 256);

// Calendar helpers on 64-bit seconds, the broken-down record read as UTC.
int64_t nutext_tm_to_seconds(struct tm* t);   // normalises t in place
void nutext_seconds_to_tm(int64_t seconds, struct tm* out);

// Reader of comma-separated fields over a text it does not own.
class iCsvStreamReader {
public:
    virtual ~iCsvStreamReader();
    virtual bool read_field(char* buf, int* cap) = 0;
    virtual bool read_field(char* buf, int cap) = 0;
    virtual bool read_number(int32_t* out) = 0;
    virtual bool read_int32(int32_t* out) = 0;
    virtual bool read_int16(int16_t* out) = 0;
    virtual bool read_int16(uint16_t* out) = 0;
    virtual bool read_int8(int8_t* out) = 0;
};

class csvStreamReader : public iCsvStreamReader {
public:
    csvStreamReader(const char* text, uint32_t size) : data_(text), size_(size), cursor_(text) {}
    bool read_field(char* buf, int* cap) override;
    bool read_field(char* buf, int cap) override;
    bool read_number(int32_t* out) override;
    bool read_int32(int32_t* out) override;
    bool read_int16(int16_t* out) override;
    bool read_int16(uint16_t* out) override;
    bool read_int8(int8_t* out) override;

private:
    const char* data_;
    uint32_t size_;
    const char* cursor_;
};

csvStreamReader* csv_reader_create(const char* text, uint32_t size);  // delete when done
