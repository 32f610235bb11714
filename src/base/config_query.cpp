// Queries over a ConfigStore: entry lookup with the one-entry cursor cache,
// counts, depths and the value readers.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "base/config.h"

namespace {

// Shared by every config_reader_get_string call, so the text pointer one call returns holds only
// until the next.
ConfigValue g_reader_value;
// This buffer and g_string_at2 are separate, so a result of config_get_string_at survives a call
// to config_get_string_at2, but not another call to itself.
std::string g_string_at;
std::string g_string_at2;

// The caller owns va_start and va_end. The arguments must be at least n ints, as va_arg reads them
// unchecked; n of zero or less gives an empty list.
std::vector<int32_t> take_indexes(int n, va_list ap) {
    std::vector<int32_t> v;
    for (int i = 0; i < n; ++i) v.push_back(va_arg(ap, int));
    return v;
}

// An empty or null name stands for the name of the last entry found, which lets callers go on
// querying one key without repeating it.
const char* effective_name(const ConfigStore* s, const char* name) {
    return (name && *name) ? name : s->current_name.c_str();
}

// The list whose entry key is prefix + name + "{i}" for the first `used` indexes.
const std::vector<std::string>* lookup(ConfigStore* s, const char* prefix, const char* name,
                                       const std::vector<int32_t>& idx, size_t used) {
    // A null name stops here, before effective_name could replace it; only an empty one selects
    // the current name.
    if (!s || s->disabled || !name) return nullptr;
    // A copy is needed because name may point into s->current_name, which is assigned below.
    std::string nm = effective_name(s, name);
    std::string key = std::string(prefix) + nm;
    // With name "a", indexes {2, 5} and used = 1 the key becomes "a{2}"; the 5 is left for the
    // caller to apply to the list.
    for (size_t i = 0; i < used && i < idx.size(); ++i) {
        char b[24];
        std::snprintf(b, sizeof b, "{%d}", idx[i]);
        key += b;
    }
    // The end() test keeps a store that has found nothing yet from having its cursor dereferenced.
    if (key == s->last_key && s->cursor != s->entries.end()) return &s->cursor->second;
    auto it = s->entries.find(key);
    if (it == s->entries.end()) return nullptr;
    // Cursor, name and key move together and only on success, so a failed lookup leaves the
    // previous entry current. Queries therefore change the store even when they only read values.
    s->cursor = it;
    s->current_name = nm;
    s->last_key = key;
    return &it->second;
}

// Element idx[n-1] of the list addressed by the other indexes (element 0 when n is 0).
const std::string* element(ConfigStore* s, const char* name, const std::vector<int32_t>& idx) {
    // The last index picks within a list and the ones before it pick the list: {2, 5} on "a" is
    // element 5 of "a{2}". The result points into the store's own list, so callers copy it.
    const size_t n = idx.size();
    const auto* l = lookup(s, "", name, idx, n ? n - 1 : 0);
    const int32_t e = n ? idx[n - 1] : 0;
    if (!l || e < 0 || size_t(e) >= l->size()) return nullptr;
    return &(*l)[size_t(e)];
}

ConfigStore* store_of(ConfigStore** holder) { return holder ? *holder : nullptr; }

bool has_key(ConfigStore* s, const char* name, const std::vector<int32_t>& idx) {
    if (!s || s->disabled) return false;
    // Without indexes the test is for the "#" entry, the one that holds the key's depth sizes,
    // rather than for a value list.
    if (idx.empty()) return lookup(s, "#", name, idx, 0) != nullptr;
    const auto* l = lookup(s, "", name, idx, idx.size() - 1);
    const int32_t last = idx.back();
    return l && last >= 0 && size_t(last) < l->size();
}

int32_t value_count(ConfigStore* s, const char* name, const std::vector<int32_t>& idx) {
    if (!s) return 0;
    const int32_t depths = config_key_depths(s, name);
    const size_t n = idx.size();
    // An index for each depth would name a single value, so the last one is dropped and its list
    // is counted. With two depths, both {1} and {1, 3} count the list "a{1}".
    const size_t used = int32_t(n) < depths ? n : (n ? n - 1 : 0);
    const auto* l = lookup(s, "", name, idx, used);
    return l ? int32_t(l->size()) : 0;
}

void read_into(ConfigValue& v) {
    std::vector<int32_t> path = v.path;
    // An empty path reads element 0 of the named list. A path that leads nowhere gives empty text.
    const std::string* e = element(v.store, v.name.c_str(), path);
    v.text = e ? *e : std::string();
}

}  // namespace

bool config_has_key(ConfigStore** holder, const char* name, int n, ...) {
    va_list ap;
    va_start(ap, n);
    auto idx = take_indexes(n, ap);
    va_end(ap);
    return has_key(store_of(holder), name, idx);
}

int32_t config_value_count(ConfigStore* store, const char* name, int n, ...) {
    va_list ap;
    va_start(ap, n);
    auto idx = take_indexes(n, ap);
    va_end(ap);
    return value_count(store, name, idx);
}

int32_t config_value_count_h(ConfigStore** holder, const char* name, int n, ...) {
    va_list ap;
    va_start(ap, n);
    auto idx = take_indexes(n, ap);
    va_end(ap);
    return value_count(store_of(holder), name, idx);
}

int32_t config_key_depths(ConfigStore* s, const char* name) {
    // The "#" entry has one element per depth, so its size is the answer; an unknown key gives 0.
    const auto* l = lookup(s, "#", name, {}, 0);
    return l ? int32_t(l->size()) : 0;
}

int32_t config_depth_size(ConfigStore* s, const char* name, int32_t d) {
    const auto* l = lookup(s, "#", name, {}, 0);
    if (!l || d < 0 || size_t(d) >= l->size()) return 0;
    // The sizes are stored as decimal text, like other values, and converted on each call.
    return int32_t(std::strtol((*l)[size_t(d)].c_str(), nullptr, 10));
}

void config_get_string(ConfigStore** holder, std::string& out, const char* name, int n, ...) {
    va_list ap;
    va_start(ap, n);
    auto idx = take_indexes(n, ap);
    va_end(ap);
    const std::string* e = element(store_of(holder), name, idx);
    out = e ? *e : std::string();
}

bool config_is_missing(ConfigStore** holder, const char* name, int n, ...) {
    ConfigStore* s = store_of(holder);
    // Without a store the answer is false: nothing is reported as missing.
    if (!s) return false;
    va_list ap;
    va_start(ap, n);
    auto idx = take_indexes(n, ap);
    va_end(ap);
    if (!has_key(s, name, idx)) return true;
    // With no index has_key looked only at the "#" entry, so the value list itself must also exist
    // and hold something.
    if (n == 0) {
        const auto* l = lookup(s, "", name, idx, 0);
        return !l || l->empty();
    }
    return false;
}

void config_value_init(ConfigValue& v) {
    v.text.clear();
    v.store = nullptr;
    v.name.clear();
    v.path.clear();
}

void config_value_destroy(ConfigValue& v) {
    config_value_init(v);
    v.text.shrink_to_fit();
    v.name.shrink_to_fit();
    v.path.shrink_to_fit();
}

void config_get_value(ConfigStore** holder, ConfigValue& out) {
    ConfigStore* s = store_of(holder);
    // The value keeps a plain pointer to the store, so it must not be used with config_value_at
    // after the store is destroyed.
    out.store = s;
    // The name is that of the last successful lookup, so an earlier query decides what is read
    // here.
    out.name = s ? s->current_name : std::string();
    out.path.clear();
    out.text.clear();
    if (s) read_into(out);
}

void config_reader_get(ConfigStore** holder, ConfigValue& out) { config_get_value(holder, out); }

ConfigValue& config_value_at(int32_t index, ConfigValue& v) {
    if (!v.store) return v;
    // The index is added to v itself, so chained calls go deeper: 2 and then 5 give the path {2,
    // 5}. The path grows even when nothing is found there.
    v.path.push_back(index);
    read_into(v);
    return v;
}

const char* config_reader_get_string(ConfigStore** holder) {
    config_get_value(holder, g_reader_value);
    return g_reader_value.text.c_str();
}

int32_t config_reader_get_int(ConfigStore** holder) {
    ConfigValue v;
    config_get_value(holder, v);
    return config_parse_int(v.text.c_str());
}

bool config_reader_get_bool(ConfigStore** holder) {
    ConfigValue v;
    config_get_value(holder, v);
    return config_parse_bool(v.text.c_str());
}

const char* config_get_string_at(ConfigStore** holder, int32_t i) {
    ConfigStore* s = store_of(holder);
    // The braces make a one-index path, so this reads element i of the current name's top list.
    const std::string* e = s ? element(s, s->current_name.c_str(), {i}) : nullptr;
    g_string_at = e ? *e : std::string();
    return g_string_at.c_str();
}

int32_t config_get_int_at(ConfigStore** holder, int32_t i) {
    ConfigStore* s = store_of(holder);
    const std::string* e = s ? element(s, s->current_name.c_str(), {i}) : nullptr;
    return config_parse_int(e ? e->c_str() : "");
}

const char* config_get_string_at2(ConfigStore** holder, const char* name, int32_t a, int32_t b) {
    const std::string* e = element(store_of(holder), name, {a, b});
    g_string_at2 = e ? *e : std::string();
    return g_string_at2.c_str();
}
