// Fuzz target: the settings-file parser, the queries over what it stored, and
// the value conversions.
#include <cstdint>
#include <string>

#include "base/config.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ConfigStore* s = nullptr;
    config_store_reset(&s);
    config_parse_text(reinterpret_cast<const char*>(data), s, size);
    int seen = 0;
    for (const auto& [key, values] : s->entries) {
        // Entries 1 to 32 are queried and the 33rd ends the loop, so an input with many keys stays
        // quick.
        if (++seen > 32) break;
        const std::string k = key;  // queries move the cursor; keep our own copy
        config_has_key(&s, k.c_str(), 0);
        config_has_key(&s, k.c_str(), 2, 0, 1);
        config_value_count(s, k.c_str(), 1, 0);
        config_depth_size(s, k.c_str(), 1);
        config_is_missing(&s, k.c_str(), 0);
        // Takes no key, so it depends on the cursor as the queries above left it; reordering them
        // changes what is exercised.
        config_reader_get_int(&s);
        config_get_string_at2(&s, k.c_str(), 0, 0);
        ConfigValue v;
        config_get_value(&s, v);
        config_value_at(0, v);
        // Every stored text goes through all three conversions, whatever it looks like, so "abc"
        // reaches the number parsers too.
        for (const auto& text : values) {
            config_parse_int(text.c_str());
            config_parse_float(text.c_str());
            config_parse_bool(text.c_str());
        }
    }
    // The input has no terminator, so the copy supplies one; through c_str() the conversions see
    // only the bytes before the first zero.
    const std::string whole(reinterpret_cast<const char*>(data), size);
    config_parse_int(whole.c_str());
    config_parse_float(whole.c_str());
    config_store_destroy(&s);
    return 0;
}
