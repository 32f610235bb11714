// PIN digests and tries, access codes, redaction.
#include "card/cardpin.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cctype>
#include <cstring>

#include "base/bytes.h"
#include "base/crc32.h"
#include "base/log.h"
#include "base/log_levels.h"
#include "card/cardrec.h"
#include "kulib/kulib.h"

using namespace bytes;

namespace {

constexpr int kIterations = 20000;
constexpr int kGuardEntries = 16;
constexpr size_t kGuardSize = 4 + kGuardEntries * 8;

constexpr size_t kSalt = cardofs::SAVE_PIN_SALT_LEN, kHash = cardofs::SAVE_PIN_HASH_LEN;

bool digest(uint32_t card_id, int pin, const uint8_t* salt, uint8_t out[kHash]) {
    uint8_t pw[8];
    put_u32le(pw, uint32_t(pin));
    put_u32le(pw + 4, card_id);
    int ok = PKCS5_PBKDF2_HMAC(reinterpret_cast<const char*>(pw), sizeof pw, salt, int(kSalt), kIterations, EVP_sha256(), int(kHash), out);
    OPENSSL_cleanse(pw, sizeof pw);
    return ok == 1;
}

// SRAM table of wrong tries: {card id, tries} by card, oldest replaced.
struct Guard {
    uint8_t b[kGuardSize] = {};
    void load() {
        size_t size = 0;
        if (ku_sram_read(BACKUP_ID_PIN_GUARD, b, sizeof b, &size) != 0 || size != sizeof b ||
            get_u32le(b) != calc_crc32(int64_t(sizeof b - 4), b + 4))
            std::memset(b, 0, sizeof b);
    }
    void save() {
        put_u32le(b, calc_crc32(int64_t(sizeof b - 4), b + 4));
        if (ku_sram_write(BACKUP_ID_PIN_GUARD, b, sizeof b) != 0) log_print(LOG_SEV_ERROR, "card: PIN guard not written\n");
    }
    uint8_t* find(uint32_t id) {
        for (int i = 0; i < kGuardEntries; ++i) {
            uint8_t* e = b + 4 + 8 * i;
            if (get_u32le(e + 4) && get_u32le(e) == id) return e;
        }
        return nullptr;
    }
    int tries(uint32_t id) {
        uint8_t* e = find(id);
        return e ? int(get_u32le(e + 4)) : 0;
    }
    void set(uint32_t id, int n) {
        uint8_t* e = find(id);
        if (!e && n > 0) {
            // A free entry, else the first one (entries move down to keep age order).
            for (int i = 0; i < kGuardEntries && !e; ++i)
                if (!get_u32le(b + 4 + 8 * i + 4)) e = b + 4 + 8 * i;
            if (!e) {
                std::memmove(b + 4, b + 12, (kGuardEntries - 1) * 8);
                e = b + 4 + 8 * (kGuardEntries - 1);
            }
        }
        if (!e) return;
        put_u32le(e, id);
        put_u32le(e + 4, uint32_t(n));
        save();
    }
};

void wipe(int digits[4]) { OPENSSL_cleanse(digits, sizeof(int) * 4); }

// A bijection of 32-bit ids so that consecutive cards get unrelated codes.
uint32_t mix(uint32_t x) {
    x ^= x >> 16; x *= 0x7FEB352Du; x ^= x >> 15; x *= 0x846CA68Bu; x ^= x >> 16;
    return x;
}
uint32_t unmix(uint32_t x) {
    x ^= x >> 16; x *= 0x43021123u; x ^= x >> 15 ^ x >> 30; x *= 0x1D69E2A5u; x ^= x >> 16;
    return x;
}
uint32_t check_word(uint32_t id) {
    uint8_t le[4];
    put_u32le(le, id ^ 0x51564458u);
    return calc_crc32(4, le);
}

}  // namespace

bool card_store_pin(PlayerSaveRecord& rec, uint32_t card_id, int pin) {
    std::memset(rec.b + cardofs::SAVE_PIN_SALT, 0, kSalt + kHash);
    rec.b[cardofs::SAVE_PIN_FLAGS] = 0;
    if (pin < 0 || pin > 9999) return false;
    if (pin != 0) {
        uint8_t salt[kSalt];
        if (RAND_bytes(salt, sizeof salt) != 1) return false;
        uint8_t h[kHash];
        if (!digest(card_id, pin, salt, h)) return false;
        std::memcpy(rec.b + cardofs::SAVE_PIN_SALT, salt, kSalt);
        std::memcpy(rec.b + cardofs::SAVE_PIN_HASH, h, kHash);
        OPENSSL_cleanse(h, sizeof h);
        rec.b[cardofs::SAVE_PIN_FLAGS] = 1;
    }
    Guard g;
    g.load();
    rec.b[cardofs::SAVE_PIN_TRIES] = uint8_t(g.tries(card_id));
    save_record_seal(rec);
    return true;
}

bool card_has_pin(const PlayerSaveRecord& rec) { return rec.b[cardofs::SAVE_PIN_FLAGS] & 1; }

PinResult card_check_pin(PlayerSaveRecord& rec, uint32_t card_id, int digits[4]) {
    int pin = 0;
    bool well_formed = digits != nullptr;
    for (int i = 0; well_formed && i < 4; ++i) {
        if (digits[i] < 0 || digits[i] > 9) well_formed = false;
        else pin = pin * 10 + digits[i];
    }
    if (digits) wipe(digits);
    // Card PIN 0: any four digits pass.
    if (!card_has_pin(rec)) { pin = 0; return well_formed ? PinResult::NoPin : PinResult::Wrong; }
    Guard g;
    g.load();
    int tries = g.tries(card_id);
    if (tries >= PIN_MAX_TRIES) { pin = 0; return PinResult::Locked; }
    uint8_t h[kHash] = {};
    bool match = well_formed && digest(card_id, pin, rec.b + cardofs::SAVE_PIN_SALT, h) &&
                 CRYPTO_memcmp(h, rec.b + cardofs::SAVE_PIN_HASH, kHash) == 0;
    OPENSSL_cleanse(h, sizeof h);
    OPENSSL_cleanse(&pin, sizeof pin);
    tries = match ? 0 : tries + 1;
    g.set(card_id, tries);
    rec.b[cardofs::SAVE_PIN_TRIES] = uint8_t(tries);
    save_record_seal(rec);
    if (match) return PinResult::Ok;
    log_print(LOG_SEV_NOTICE, "card %u: wrong PIN (%d of %d)\n", unsigned(card_id), tries, PIN_MAX_TRIES);
    return tries >= PIN_MAX_TRIES ? PinResult::Locked : PinResult::Wrong;
}

int card_pin_tries(uint32_t card_id) {
    Guard g;
    g.load();
    return g.tries(card_id);
}

int card_pin_tries_left(uint32_t card_id) {
    int left = PIN_MAX_TRIES - card_pin_tries(card_id);
    return left > 0 ? left : 0;
}

void card_pin_unlock(uint32_t card_id) {
    Guard g;
    g.load();
    g.set(card_id, 0);
}

int card_make_access_code(uint32_t id, char (&out)[21]) {
    // Ten digits of the mixed id, then ten of a check word over the id.
    int n = std::snprintf(out, sizeof out, "%010u%010u", unsigned(mix(id)), unsigned(check_word(id)));
    if (n != 20) { out[0] = 0; return 1; }
    return 0;
}

int card_access_code_check(const char* code, uint32_t& id_out) {
    if (!code || strnlen(code, 21) != 20) return 2;
    uint64_t a = 0, c = 0;
    for (int i = 0; i < 20; ++i) {
        if (code[i] < '0' || code[i] > '9') return 2;
        (i < 10 ? a : c) = (i < 10 ? a : c) * 10 + uint64_t(code[i] - '0');
    }
    if (a > 0xFFFFFFFFull || c > 0xFFFFFFFFull) return 2;
    uint32_t id = unmix(uint32_t(a));
    if (check_word(id) != uint32_t(c)) return 2;
    id_out = id;
    return 0;
}

std::string card_redact(const std::string& text) {
    std::string s = text;
    static const char* const kKeys[] = {"access_code", "pin_code", "pin"};
    for (const char* key : kKeys) {
        size_t klen = std::strlen(key);
        for (size_t p = s.find(key); p != std::string::npos; p = s.find(key, p + klen)) {
            // Whole keys only: "ping", "mapping" or "spin_pin" are not PIN keys.
            if (p > 0 && (std::isalnum(static_cast<unsigned char>(s[p - 1])) || s[p - 1] == '_')) continue;
            size_t v = p + klen;
            const size_t key_end = v;
            while (v < s.size() && (s[v] == '"' || s[v] == ':' || s[v] == '=' || s[v] == ' ')) ++v;
            if (v == key_end) continue;
            size_t e = v;
            while (e < s.size() && std::isalnum(static_cast<unsigned char>(s[e]))) ++e;
            size_t keep = std::string_view(key) == "access_code" && e - v > 4 ? 4 : 0;
            for (size_t i = v; i + keep < e; ++i) s[i] = '*';
        }
    }
    // A bare run of 20 digits is an access code wherever it appears.
    size_t run = 0;
    for (size_t i = 0; i <= s.size(); ++i) {
        if (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) { ++run; continue; }
        if (run == 20)
            for (size_t j = i - 20; j < i - 4; ++j) s[j] = '*';
        run = 0;
    }
    return s;
}

void card_redact_line(const char* in, char* out, size_t cap) {
    if (!out || cap == 0) return;
    const std::string r = card_redact(in ? in : "");
    const size_t n = r.size() < cap - 1 ? r.size() : cap - 1;
    std::memcpy(out, r.data(), n);
    out[n] = 0;
}
