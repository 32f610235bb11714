// Text parsers of the utility layer: dates, durations, date-times, the compact
// "####-##-##T##:##:##" form, URL decoding and splitting. None may crash or hang.
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <sstream>
#include <string>
#include <vector>

#include "base/datetime.h"
#include "base/localtime.h"
#include "base/util.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    DateTime a = datetime_from_text(text);
    DateTime b = datetime_from_text_compact(text);
    (void)datetime_to_text(a);
    (void)datetime_to_text_compact(b);
    (void)datetime_diff(a, b);
    (void)duration_to_text(duration_from_text(text));
    (void)duration_to_text_compact(duration_from_text_compact(text));
    (void)date_to_text(date_from_text(text));
    std::istringstream in(text);
    DateTime r;
    datetime_read(in, r);
    struct tm tm;
    std::string cstr = text.c_str();  // the C-string view the parser sees
    parse_iso_datetime(&tm, cstr.c_str());
    (void)atoi_n(cstr.c_str(), 12);
    std::string out;
    url_decode(text, out);
    url_encode(text, out);
    std::vector<std::string> pieces;
    string_split(text, pieces, ",");
    string_split_any(pieces, text, " \t");
    (void)string_to_ulong(cstr.c_str(), 0);
    return 0;
}
