// Keys of qvd.conf: they override the command line for the same value; the
// debug-flag keys add to it.
#include "core/configkeys.h"

#include <string>
#include <list>
#include <vector>

#include "base/config.h"
#include "base/log.h"
#include "base/debugflags.h"
#include "core/launch.h"
#include "core/options.h"

namespace {
ConfigStore** store() { return config_holder(); }

bool has(const char* key) { return config_has_key(store(), key, 0); }

std::string get_string(const char* key) {
    std::string s;
    config_get_string(store(), s, key, 0);
    return s;
}

int get_int(const char* key) { return config_parse_int(get_string(key).c_str()); }

// The key's values in index order: a braced list gives its elements, a plain
// key its one value.
std::vector<std::string> values(const char* key) {
    std::vector<std::string> out;
    if (!config_has_key(store(), key, 0)) return out;
    const int n = config_value_count_h(store(), key, 0);
    for (int i = 0; i < n; ++i) {
        config_has_key(store(), key, 0);  // the element reader works on the last key looked up
        out.push_back(config_get_string_at(store(), i));
    }
    if (out.empty()) out.push_back(get_string(key));
    return out;
}
}  // namespace

void apply_config_keys() {
    if (has("CabinetId")) launch_block.cabinet_id = get_int("CabinetId");
    if (has("DebugLogLevel")) log_set_level(get_int("DebugLogLevel"));
    if (has("DebugLogMask")) log_set_mask(uint32_t(get_int("DebugLogMask")));
    if (has("DebugLogFile")) {
        std::string name = get_string("DebugLogFile");
        log_set_file_name(name.c_str(), false);
    }
    if (has("DebugLocalDir")) (void)get_string("DebugLocalDir");
    if (has("SetDebugFlag"))
        for (const auto& v : values("SetDebugFlag")) {
            int b = config_parse_int(v.c_str());
            if (b >= 0 && b <= 63) debug_flag_set(b);
        }
    if (has("ClrDebugFlag"))
        for (const auto& v : values("ClrDebugFlag")) {
            int b = config_parse_int(v.c_str());
            if (b >= 0 && b <= 63) debug_flag_clear(b);
        }
    if (has("AppCtrlFlag"))
        for (const auto& v : values("AppCtrlFlag")) {
            int b = config_parse_int(v.c_str());
            if (b >= 0 && b <= 31) app_ctrl_flags |= 1u << b;
        }
    if (has("AppArgs")) {
        // Each word is parsed as a command line of that one word.
        std::string text = get_string("AppArgs");
        static std::list<std::string> words;  // the parser keeps pointers into these texts
        size_t i = 0;
        while (i < text.size()) {
            while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
            size_t j = i;
            while (j < text.size() && text[j] != ' ' && text[j] != '\t') ++j;
            if (j > i) {
                words.push_back(text.substr(i, j - i));
                char* argv[1] = {words.back().data()};
                parse_command_line(1, argv);
            }
            i = j;
        }
    }
    if (has("ShowVerinfo")) {
        std::string v = get_string("ShowVerinfo");
        bool on = (v == "true" || v == "TRUE") ? true
                  : (v == "false" || v == "FALSE") ? false
                                                   : config_parse_int(v.c_str()) != 0;
        if (on) launch_block.launch_flags |= 1u << 5;
        else launch_block.launch_flags &= ~(1u << 5);
    }
}
