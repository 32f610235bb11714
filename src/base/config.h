// Configuration store: the parser of the game's text settings files (key = value,
// key = { lists, {nested lists}, label: value }, comments) and the cursor-style
// queries over the stored value texts. Numbers and booleans are converted when read.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

class ConfigStore {
public:
    using Map = std::map<std::string, std::vector<std::string>>;
    ConfigStore() : cursor(entries.end()) {}
    ConfigStore(const ConfigStore&) = delete;
    ConfigStore& operator=(const ConfigStore&) = delete;

    Map entries;
    Map::iterator cursor;
    std::string current_name;
    std::string last_key;
    std::string file_name;
    bool parsed = false;
    bool disabled = false;
};

struct ConfigValue {
    std::string text;
    ConfigStore* store = nullptr;
    std::string name;
    std::vector<int32_t> path;
};

// Store life. A holder is a pointer slot owning one store.
ConfigStore* config_store_reset(ConfigStore** holder);
void config_store_destroy(ConfigStore** holder);
ConfigStore** config_holder();  // the configuration file's store
bool config_load(const char* name);
bool config_load_file(const char* file_name, ConfigStore* store);
bool config_parse_text(const char* text, ConfigStore* store, size_t length);
// Counts the stores made, destroyed and parsed: a reader that keeps a value read from a
// store reads it again once this moves.
uint32_t config_revision();

// Value conversions (null text gives 0).
int32_t config_parse_int(const char* text);
float config_parse_float(const char* text);
bool config_parse_bool(const char* text);

// Queries. `n` index arguments (int) follow where the signature ends in n.
bool config_has_key(ConfigStore** holder, const char* name, int n, ...);
int32_t config_value_count(ConfigStore* store, const char* name, int n, ...);
int32_t config_value_count_h(ConfigStore** holder, const char* name, int n, ...);
int32_t config_key_depths(ConfigStore* store, const char* name);
int32_t config_depth_size(ConfigStore* store, const char* name, int32_t d);
void config_get_string(ConfigStore** holder, std::string& out, const char* name, int n, ...);
bool config_is_missing(ConfigStore** holder, const char* name, int n, ...);

void config_value_init(ConfigValue& v);
void config_value_destroy(ConfigValue& v);
void config_get_value(ConfigStore** holder, ConfigValue& out);
void config_reader_get(ConfigStore** holder, ConfigValue& out);
ConfigValue& config_value_at(int32_t index, ConfigValue& v);
const char* config_reader_get_string(ConfigStore** holder);
int32_t config_reader_get_int(ConfigStore** holder);
bool config_reader_get_bool(ConfigStore** holder);
const char* config_get_string_at(ConfigStore** holder, int32_t i);
int32_t config_get_int_at(ConfigStore** holder, int32_t i);
const char* config_get_string_at2(ConfigStore** holder, const char* name, int32_t a, int32_t b);
