// The settings-text store as the key file needs it, over the configuration store:
// the key file has the same syntax as qvd.conf.
#include "base/config.h"
#include "base/debugkey.h"

struct DebugKeyStore {
    ConfigStore* store = nullptr;
};

DebugKeyStore* dk_store_new() {
    auto* s = new DebugKeyStore;
    config_store_reset(&s->store);
    return s;
}

void dk_store_free(DebugKeyStore* s) {
    if (!s) return;
    config_store_destroy(&s->store);
    delete s;
}

bool dk_store_parse(DebugKeyStore* s, const char* text, size_t len) {
    return s && text && config_parse_text(text, s->store, len);
}

bool dk_store_get(const DebugKeyStore* s, const char* key, std::string* value) {
    if (!s || !key) return false;
    ConfigStore* store = s->store;
    if (!config_has_key(&store, key, 0)) return false;
    std::string v;
    config_get_string(&store, v, key, 0);
    if (value) *value = v;
    return true;
}

int dk_value_int(const std::string& text) { return config_parse_int(text.c_str()); }
bool dk_value_bool(const std::string& text) { return config_parse_bool(text.c_str()); }
