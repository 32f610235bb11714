#include "card/cardkey.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <cstdio>
#include <cstring>
#include <mutex>

#include "base/bytes.h"
#include "base/config.h"
#include "base/log.h"
#include "base/log_levels.h"
#include "kulib/kulib.h"

namespace {

struct Keys {
    bool ready = false;
    uint8_t pin[CARD_KEY_BYTES] = {};
    uint8_t code[CARD_KEY_BYTES] = {};
};
Keys g_keys;
std::mutex g_mutex;

// A secret that ships with the program is no secret: an operator's "CardSecret" equal to
// one of these is refused (the installation's own key is used instead).
constexpr const char* kBuiltInSecrets[] = {"qvd card access code", "qvd", "CardSecret", "secret"};

bool built_in(const std::string& secret) {
    for (const char* k : kBuiltInSecrets)
        if (secret == k) return true;
    return false;
}

void derive(const void* secret, size_t n, const char* label, uint8_t out[CARD_KEY_BYTES]) {
    unsigned len = CARD_KEY_BYTES;
    HMAC(EVP_sha256(), secret, int(n), reinterpret_cast<const unsigned char*>(label), std::strlen(label), out, &len);
}

// This cabinet's own random key: read from the EEPROM, made and kept there on first use.
// Without a readable EEPROM a key for this run only.
void cabinet_key(uint8_t out[CARD_KEY_BYTES]) {
    uint8_t stored[CARD_KEY_BYTES] = {};
    size_t size = 0;
    if (ku_eeprom_read(BACKUP_ID_CARD_KEY, stored, sizeof stored, &size) == KU_OK && size == sizeof stored) {
        std::memcpy(out, stored, sizeof stored);
        OPENSSL_cleanse(stored, sizeof stored);
        return;
    }
    if (RAND_bytes(out, int(CARD_KEY_BYTES)) != 1) {
        log_print(LOG_SEV_ERROR, "card: no random source for the card key\n");
        return;
    }
    if (ku_eeprom_write(BACKUP_ID_CARD_KEY, out, CARD_KEY_BYTES) != KU_OK)
        log_print(LOG_SEV_NOTICE, "card: the card key could not be kept in the EEPROM; PIN digests hold for this run\n");
}

void ensure_locked() {
    if (g_keys.ready) return;
    std::string secret;
    ConfigStore** h = config_holder();
    if (h && config_has_key(h, "CardSecret", 0)) config_get_string(h, secret, "CardSecret", 0);
    if (!secret.empty() && built_in(secret)) {
        log_print(LOG_SEV_ERROR, "card: the CardSecret setting is a built-in value and is refused; this cabinet's own "
                                 "key is used (set a secret of your own on every cabinet)\n");
        OPENSSL_cleanse(secret.data(), secret.size());
        secret.clear();
    }
    if (!secret.empty()) {
        derive(secret.data(), secret.size(), "qvd pin digest", g_keys.pin);
        derive(secret.data(), secret.size(), "qvd access code", g_keys.code);
        OPENSSL_cleanse(secret.data(), secret.size());
    } else {
        // This installation's own random key, made at its first start and kept in its
        // EEPROM: the access codes cannot be computed from a card id alone.
        uint8_t own[CARD_KEY_BYTES];
        cabinet_key(own);
        derive(own, sizeof own, "qvd pin digest", g_keys.pin);
        derive(own, sizeof own, "qvd access code", g_keys.code);
        OPENSSL_cleanse(own, sizeof own);
        log_print(LOG_SEV_NOTICE, "card: no CardSecret set; access codes use this cabinet's own key (set the same "
                                  "CardSecret on every cabinet of a venue for codes that hold on all of them)\n");
    }
    g_keys.ready = true;
}

}  // namespace

const uint8_t* card_pin_key() {
    std::lock_guard<std::mutex> lock(g_mutex);
    ensure_locked();
    return g_keys.pin;
}

const uint8_t* card_code_key() {
    std::lock_guard<std::mutex> lock(g_mutex);
    ensure_locked();
    return g_keys.code;
}

void card_key_mac(const uint8_t* key, const void* data, size_t size, uint8_t* out, size_t n) {
    uint8_t full[EVP_MAX_MD_SIZE];
    unsigned len = 0;
    HMAC(EVP_sha256(), key, int(CARD_KEY_BYTES), static_cast<const unsigned char*>(data), size, full, &len);
    std::memcpy(out, full, n < len ? n : len);
    OPENSSL_cleanse(full, sizeof full);
}

std::string card_log_id(uint32_t card_id) {
    uint8_t in[8];
    std::memcpy(in, "log", 4);
    bytes::put_u32le(in + 4, card_id);
    uint8_t h[4];
    card_key_mac(card_pin_key(), in, sizeof in, h, sizeof h);
    char text[16];
    std::snprintf(text, sizeof text, "#%02x%02x%02x%02x", h[0], h[1], h[2], h[3]);
    return text;
}

void card_keys_reset() {
    std::lock_guard<std::mutex> lock(g_mutex);
    OPENSSL_cleanse(&g_keys, sizeof g_keys);
    g_keys = Keys{};
}
